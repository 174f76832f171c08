// "Upload History": every recorded upload, newest first per project, its
// details with an editable comment, and the report workbook.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "VqHistoryReport.h"

class CDlgUploadHistory : public CDialog {
 public:
  CDlgUploadHistory(UploadHistoryStore& store, const CString& profileFile, CWnd* parent)
      : CDialog(133, parent), m_store(store), m_profileFile(profileFile) {}

 protected:
  BOOL OnInitDialog() override;
  void OnDetails();
  void OnReport();
  void OnItemChanged(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  UploadHistoryStore& m_store;
  CString m_profileFile;
  std::vector<VqHistoryRow> m_rows;
  CListCtrl m_list;
  int m_selected = 0;
};

class CDlgHistoryDetails : public CDialog {
 public:
  CDlgHistoryDetails(Qz_DOMElement* upload, const CString& profileFile, CWnd* parent)
      : CDialog(134, parent), m_pUpload(upload), m_profileFile(profileFile) {}
  const CString& Comment() const { return m_comment; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  Qz_DOMElement* m_pUpload;
  CString m_profileFile, m_comment;
  CListCtrl m_files;
};

// The upload confirmation: the summary of what goes where, and the comment
// the upload history keeps for the run.
class CDlgUploadPath : public CDialog {
 public:
  CDlgUploadPath(const CString& summary, CWnd* parent) : CDialog(105, parent), m_summary(summary) {}
  const CString& Comment() const { return m_comment; }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(1041, m_summary);
    return TRUE;
  }
  void OnOK() override {
    GetDlgItemText(1048, m_comment);
    CDialog::OnOK();
  }

 private:
  CString m_summary, m_comment;
};
