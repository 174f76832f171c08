// The dialog of Find in Files: what to find, where and how. It keeps the
// two search histories "FindList" and "FindFolder" and hands its fields to
// the main frame, which searches and prints the hits.
#pragma once
#include <mfclayer.h>

#include "NxdViewsRes.h"

// The main frame's search histories as the dialog uses them; entries are
// oldest first, newest last. The dialog lists them newest first.
class INxdSearchHistory {
 public:
  virtual ~INxdSearchHistory() = default;
  virtual void Load(LPCWSTR name, CStringArray& entries) = 0;
  // Puts text into the history made of entries as the newest, and stores it when store is set.
  virtual void Add(LPCWSTR name, LPCWSTR text, CStringArray& entries, BOOL store) = 0;
};

// The histories of the registry (Search histories of the designer).
class NxdRegistrySearchHistory : public INxdSearchHistory {
 public:
  void Load(LPCWSTR name, CStringArray& entries) override;
  void Add(LPCWSTR name, LPCWSTR text, CStringArray& entries, BOOL store) override;
};

class CDlgFindInFiles : public CDialog {
  DECLARE_DYNAMIC(CDlgFindInFiles)
 public:
  enum { IDD = IDD_FIND_IN_FILES };
  CDlgFindInFiles(CWnd* parent, INxdSearchHistory* history);

  // Set before the dialog runs (initial texts); read after it ended with IDOK.
  CString m_findText;
  CString m_folder;
  CString m_fileTypes;
  int m_subfolders = 0;
  int m_matchCase = 0;
  int m_wholeWords = 0;
  int m_outputPane2 = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnFind();
  afx_msg void OnCancelButton();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  void FillFromHistory(UINT comboId, LPCWSTR name);
  void HistoryOfCombo(UINT comboId, CStringArray& entries);
  CString ComboText(UINT comboId);
  INxdSearchHistory* m_history;
};
