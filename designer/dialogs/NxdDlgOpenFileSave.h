// "Save File List": the open documents with unsaved changes, each with a
// check box; the ticked ones are to be saved.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "NxdShellDialogsRes.h"

class CDlgOpenFileSave : public CXTResizeDialog {
 public:
  enum { IDD = IDD_OPEN_FILE_SAVE };
  explicit CDlgOpenFileSave(CWnd* parent = nullptr);

  // A document of the project tree: its row reads "parent::item", or the
  // item's text alone when it has no parent; data comes back after OK.
  void AddTreeItem(LPCWSTR parentText, LPCWSTR itemText, DWORD_PTR data);
  // The Global document, listed last as "Global Dataset/Script".
  void SetGlobalDocument(void* document) { m_pGlobalDoc = document; }

  // The rows' text as the list shows it.
  static CString RowText(LPCWSTR parentText, LPCWSTR itemText);

  // Whether the rows start ticked (they start clear otherwise).
  BOOL m_bStartTicked = FALSE;

  // After OK: the data of the ticked tree items in list order, and the
  // Global document when its row was ticked (null otherwise). Cancel leaves
  // both as they were given.
  std::vector<DWORD_PTR> m_items;
  void* m_pGlobalDoc = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  struct Row {
    CString text;
    DWORD_PTR data;
  };
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_OPEN_FILE_SAVE_LIST); }
  std::vector<Row> m_rows;
  // Set while the dialog itself changes check states.
  BOOL m_bSyncing = FALSE;
};
