// "MDI" and "Frames": the application's multiple-document frame (session
// flags, child forms, shortcuts and their variables) or its dock bars, as
// a tree with the selected node's attributes in a property grid, on a copy
// of the Start XML. A node's attributes are written from its property
// table when the selection leaves it; OK puts the section of the mode in
// place and saves the Start XML.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <memory>
#include <vector>

#include "NxdAppConfigRes.h"
#include "NxdMdiEdit.h"

class CPropertyGrid;
class CSplitterBar;
class CXTPPropertyGridItem;
class ProjectRecord;

class CDlgEditMdi : public CXTResizeDialog {
 public:
  enum { IDD = IDD_EDIT_MDI };
  CDlgEditMdi(CWnd* parent, ProjectRecord* project);
  ~CDlgEditMdi() override;

  // Set by the opener: the kind of the item opened on (29 or 30 open the
  // frames) and the text of the node to select (empty: none).
  int m_nModeKind = kMdiInfo;
  CString m_strSelect;
  HIMAGELIST m_hTreeImages = nullptr;  // the designer's tree images
  HICON m_hWindowIcon = nullptr, m_hAddIcon = nullptr, m_hDeleteIcon = nullptr;

  BOOL IsFramesMode() const { return m_nModeKind == kMdiFrames || m_nModeKind == kMdiDockBar; }
  CPropertyGrid* GetGrid() const { return m_grid.get(); }
  // The grid's item of a row of the current node's table (null: none).
  CXTPPropertyGridItem* RowItem(LPCWSTR name) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnSelChanging(NMHDR* header, LRESULT* result);
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnDestroy();
  afx_msg void OnTreeRClick(NMHDR* header, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnAddItem();
  afx_msg void OnDeleteItem();
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnSplitterMoved(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  HWND Tree() const { return ::GetDlgItem(m_hWnd, IDC_MDI_TREE); }
  HTREEITEM Insert(HTREEITEM parent, LPCWSTR text, int kind, Qz_DOMElement* element);
  void FillMdiTree();
  void FillFramesTree();
  void SelectInitialNode();
  BOOL CreateGrid();
  void AnchorPanes();
  int KindOf(HTREEITEM item) const;
  Qz_DOMElement* ElementOf(HTREEITEM item) const;
  CString TextOf(HTREEITEM item) const;
  void FillGrid(HTREEITEM item);
  CString ItemValueText(size_t row, BOOL* emptyId) const;
  BOOL StoreNode(HTREEITEM item);
  void AddChildNode(HTREEITEM parent);
  void DeleteNode(HTREEITEM item);
  void OnIdChanged(CXTPPropertyGridItem* item);
  void UpdateButtons(int kind);
  static BOOL CanAddItem(int kind);
  static BOOL CanDeleteItem(int kind);
  void ReleaseHold();

  ProjectRecord* m_pProject;
  NxdMdiEdit m_edit;
  std::unique_ptr<CPropertyGrid> m_grid;
  std::unique_ptr<CSplitterBar> m_splitter;
  std::vector<CXTPPropertyGridItem*> m_rowItems;  // one per row of the current node's table
  HTREEITEM m_current = nullptr;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bHeld = FALSE;
  BOOL m_bFilling = FALSE;
};
