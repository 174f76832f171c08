// "Application Groups" (template 32004) and "Data Groups" (template 5059):
// the groups of the current project listed at the left (Prefix, Type), the
// selected group's values in a property grid at the right, a splitter
// between them, Add and Delete; the application groups also have Apply.
// The dialogs are thin: NxdAppGroupEdit and NxdDataGroupEdit hold the
// working copies and write them. OK (and Apply) saves the Start XML through
// the project's hold; a save that fails is reported and keeps the dialog
// open (the file on disk stays whole). Placements "EditAppGrp" and
// "EditDataGroup".
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NxdAppConfigRes.h"
#include "NxdAppGroupEdit.h"
#include "NxdDataGroupEdit.h"

class ProjectRecord;
class CPropertyGrid;
class CSplitterBar;
class CXTPPropertyGridItem;

// What the opener hands the group dialogs.
struct NxdGroupEditorSetup {
  ProjectRecord* project = nullptr;
  INxdGroupEditHost* host = nullptr;
  std::vector<std::wstring> charsets;  // the CodePage choices
  std::wstring select;                 // the group to select at start
  HICON windowIcon = nullptr, addIcon = nullptr, deleteIcon = nullptr;
  // The variable editor of a group's variables (IDOK with the list
  // changed); without one the Variables button says it is not available.
  std::function<int(CWnd* parent, Qz_VariableList& vars)> editVariables;
  // The report switch of the name check (kNameMessageBox by default).
  UINT nameReport = 0x8;
};

// The two dialogs' common part: list, grid, splitter, the hold on the
// Start XML and the Enter key rule.
class CDlgGroupEditBase : public CXTResizeDialog {
 public:
  CDlgGroupEditBase(UINT id, CWnd* parent, const NxdGroupEditorSetup& setup);
  ~CDlgGroupEditBase() override;
  // The grid's item of a caption in a category (0 the first), null when none.
  CXTPPropertyGridItem* GridItem(int category, LPCWSTR caption) const;
  CPropertyGrid* Grid() const { return m_grid.get(); }
  int GetSelectedRow() const { return m_nCurRow; }
  BOOL IsReadOnly() const { return m_bReadOnly; }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnDestroy();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  afx_msg void OnAddGroup();
  afx_msg void OnDeleteGroup();
  afx_msg LRESULT OnSplitterMoved(WPARAM bar, LPARAM distance);
  DECLARE_MESSAGE_MAP()

  // The editor's own part.
  virtual void BuildGrid() = 0;
  virtual void LoadRows() = 0;
  virtual int RowCount() const = 0;
  virtual CString RowText(int row, int column) const = 0;
  virtual void ShowSelectedGroup() = 0;
  virtual void OnGridValueChanged(CXTPPropertyGridItem* item) = 0;
  virtual void OnInplaceButton(CXTPPropertyGridItem* item) {}
  virtual int AddGroup() = 0;          // the new row
  virtual BOOL DeleteGroup(int row) = 0;
  virtual void OnPendingChanged() {}

  // Opening: hold, read-only state, columns, grid, splitter, rows, anchors,
  // placement, the row to select.
  BOOL InitGroupDialog(LPCWSTR placement, LPCWSTR addTip);
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_GROUP_LIST); }
  void FillList();
  void SelectRow(int row);
  // The items of a category, in order.
  CXTPPropertyGridItem* AddItem(int category, CXTPPropertyGridItem* item);
  // Saves the Start XML through the project's hold; FALSE (reported) when it was not written.
  BOOL SaveStartXml();
  int Category(CXTPPropertyGridItem* item) const;

  NxdGroupEditorSetup m_setup;
  ProjectRecord* m_project;
  std::unique_ptr<CPropertyGrid> m_grid;
  std::unique_ptr<CSplitterBar> m_splitter;
  std::vector<CXTPPropertyGridItem*> m_categories;
  struct ItemOf {
    int category;
    CXTPPropertyGridItem* item;
  };
  std::vector<ItemOf> m_items;
  int m_nCurRow;
  BOOL m_bReadOnly;
  BOOL m_bHeld;
  BOOL m_bBusy;
  CString m_placement;

 private:
  void CreateGrid();
  void CreateSplitter();
  void AnchorPanes();
};

class CDlgEditAppGrp : public CDlgGroupEditBase {
 public:
  enum { IDD = IDD_EDIT_APP_GROUP };
  CDlgEditAppGrp(CWnd* parent, const NxdGroupEditorSetup& setup);
  NxdAppGroupEdit& Model() { return m_model; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnApply();
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  void BuildGrid() override;
  void LoadRows() override;
  int RowCount() const override { return m_model.Count(); }
  CString RowText(int row, int column) const override;
  void ShowSelectedGroup() override;
  void OnGridValueChanged(CXTPPropertyGridItem* item) override;
  void OnInplaceButton(CXTPPropertyGridItem* item) override;
  int AddGroup() override;
  BOOL DeleteGroup(int row) override;
  void OnPendingChanged() override;

 private:
  void ShowResourceState();
  BOOL WriteGroups();
  NxdAppGroupEdit m_model;
};

class CDlgEditDataGroup : public CDlgGroupEditBase {
 public:
  enum { IDD = IDD_EDIT_DATA_GROUP };
  CDlgEditDataGroup(CWnd* parent, const NxdGroupEditorSetup& setup);
  NxdDataGroupEdit& Model() { return m_model; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  void BuildGrid() override;
  void LoadRows() override;
  int RowCount() const override { return m_model.Count(); }
  CString RowText(int row, int column) const override;
  void ShowSelectedGroup() override;
  void OnGridValueChanged(CXTPPropertyGridItem* item) override;
  int AddGroup() override;
  BOOL DeleteGroup(int row) override;

 private:
  NxdDataGroupEdit m_model;
};
