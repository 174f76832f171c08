// "Upload History": every recorded upload, newest first per project, its
// details with an editable comment, and the report workbook.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "VqHistoryReport.h"
#include "VqToolkitControls.h"

// Declares the list of uploads, the details of one upload and the confirmation asked before a run.
// The list keeps a reference to the caller's store and passes a plain element pointer from a row
// on to the details, so the store and its elements must outlive the dialogs using them. Details
// and confirmation both copy control 1048 into m_comment in OnOK, so Comment() can be read once
// the window is gone and is empty after Cancel.
class CDlgUploadHistory : public CXTResizeDialog {
 public:
  CDlgUploadHistory(UploadHistoryStore& store, const CString& profileFile, CWnd* parent)
      : CXTResizeDialog(133, parent), m_store(store), m_profileFile(profileFile) {}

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
  VqToolkitControls m_skinned;
  // Index into m_rows. It starts at the first row, so the details can be opened before anything
  // was selected.
  int m_selected = 0;
};

class CDlgHistoryDetails : public CXTResizeDialog {
 public:
  CDlgHistoryDetails(Qz_DOMElement* upload, const CString& profileFile, CWnd* parent)
      : CXTResizeDialog(134, parent), m_pUpload(upload), m_profileFile(profileFile) {}
  const CString& Comment() const { return m_comment; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  // Borrowed from the caller: the dialog reads its attributes and children, and leaves it to the
  // caller to store the new comment.
  Qz_DOMElement* m_pUpload;
  CString m_profileFile, m_comment;
  CListCtrl m_files;
  VqToolkitControls m_skinned;
  CXTResizeGroupBox m_server, m_fileList;
};

// The upload confirmation: the summary of what goes where, and the comment
// the upload history keeps for the run.
class CDlgUploadPath : public CXTResizeDialog {
 public:
  CDlgUploadPath(const CString& summary, CWnd* parent) : CXTResizeDialog(105, parent), m_summary(summary) {}
  const CString& Comment() const { return m_comment; }

 protected:
  BOOL OnInitDialog() override {
    CXTResizeDialog::OnInitDialog();
    SetDlgItemText(1041, m_summary);
    SetResize(1041, TkAnchor(0, 0), TkAnchor(1, 1));
    SetResize(1047, TkAnchor(0, 1), TkAnchor(0, 1));
    SetResize(1048, TkAnchor(0, 1), TkAnchor(1, 1));
    SetResize(IDOK, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
    SetResize(IDCANCEL, TkAnchor(0.5, 1), TkAnchor(0.5, 1));
    return TRUE;
  }
  void OnOK() override {
    GetDlgItemText(1048, m_comment);
    CXTResizeDialog::OnOK();
  }

 private:
  CString m_summary, m_comment;
};
