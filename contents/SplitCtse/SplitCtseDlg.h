// qzSplitCtseDlg: the split contents editor's dialog. Two grids hold the
// bindings of the two sides; Save writes them into the working document,
// Close asks to save unsaved changes.
#pragma once

#include <tk/toolkit.h>

#include "SplitContents.h"

// The editor module (its icon and bitmap).
HINSTANCE SplitCtseInstance();

class qzSplitCtseDlg : public CXTResizeDialog {
 public:
  explicit qzSplitCtseDlg(CWnd* parent = nullptr);
  ~qzSplitCtseDlg() override;

  void SetComponentList(Qz_NxdCompList* list) { m_pCompList = list; }
  void SetComponentItem(Qz_NxdCompItem* item) { m_pCompItem = item; }
  // The contents to edit, before the dialog runs.
  void LoadContents(const wchar_t* xml);
  // The working document's text (what Save wrote last, else what was loaded).
  Qz_WString GetContentsXml() const;
  BOOL IsSaved() const { return m_bSaved; }
  BOOL IsModified() const { return m_bModified; }

 protected:
  BOOL OnInitDialog() override;
  // Enter in a grid does not close the editor.
  void OnOK() override {}
  // Close, Escape and the close box.
  void OnCancel() override;
  afx_msg void OnSave();
  afx_msg void OnAddLeft() { AddRowByCommand(m_gridLeft); }
  afx_msg void OnAddRight() { AddRowByCommand(m_gridRight); }
  afx_msg void OnDeleteLeft() { DeleteSelectedRows(m_gridLeft); }
  afx_msg void OnDeleteRight() { DeleteSelectedRows(m_gridRight); }
  afx_msg LRESULT OnCellChanged(WPARAM cell, LPARAM grid);
  DECLARE_MESSAGE_MAP()

 private:
  bool CreateGrid(QzGridWnd& grid, UINT id);
  void SetUpButton(CXTButton& button, UINT id, int image, const wchar_t* tip);
  void FillGrid(QzGridWnd& grid, const wchar_t* side);
  int AddRow(QzGridWnd& grid);
  void AddRowByCommand(QzGridWnd& grid);
  void DeleteSelectedRows(QzGridWnd& grid);
  std::vector<splitctse::BindRow> GridRows(QzGridWnd& grid);
  QzGridWnd* GridOf(HWND wnd);
  void EndEditing();
  void Save();

  QzGridWnd m_gridLeft;
  QzGridWnd m_gridRight;
  Qz_XmlDOM m_doc;
  CImageList m_images;
  CXTButton m_btnClose, m_btnSave, m_btnAddLeft, m_btnAddRight, m_btnDeleteLeft, m_btnDeleteRight;
  Qz_NxdCompList* m_pCompList = nullptr;  // not owned
  Qz_NxdCompItem* m_pCompItem = nullptr;  // not owned
  BOOL m_bSaved = FALSE;
  BOOL m_bModified = FALSE;
  HICON m_hIconBig = nullptr;
  HICON m_hIconSmall = nullptr;
};
