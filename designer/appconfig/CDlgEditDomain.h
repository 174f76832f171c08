// "Domain": the project's domain as a tree (root "Domain", one item per
// domain item, labelled by its id) with the selected item's values in a
// property grid. Opened on a project it edits the domain file: OK writes
// the file when something changed, names a new file in the Start XML's
// "Domaininfo" and hands the domain to the project's runtime. In picker
// mode, which the property bar uses for properties of the domain kind, a
// double click on an item or OK ends the dialog with the item's dotted
// path (empty for the root); opened on a Start XML path alone it only
// picks.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <map>
#include <memory>

#include "NxdAppConfigRes.h"
#include "NxdDomainFile.h"

class CPropertyGrid;
class CSplitterBar;
class CXTPPropertyGridItem;
class ProjectRecord;

class CDlgEditDomain : public CXTResizeDialog {
 public:
  enum { IDD = IDD_EDIT_DOMAIN };
  // The domain of the project whose Start XML is startXml, in its code
  // page: a picker only (nothing is written).
  CDlgEditDomain(CWnd* parent, LPCWSTR startXml, UINT codePage);
  // The domain of the project, to edit (and pick from).
  CDlgEditDomain(CWnd* parent, ProjectRecord* project);
  ~CDlgEditDomain() override;

  BOOL m_bPicker = FALSE;  // set before the dialog runs
  CString m_strPicked;     // the picked path after IDOK in picker mode
  HICON m_hWindowIcon = nullptr, m_hAddIcon = nullptr, m_hDeleteIcon = nullptr;
  HIMAGELIST m_hTreeImages = nullptr;

  CPropertyGrid* GetGrid() const { return m_grid.get(); }
  CXTPPropertyGridItem* RowItem(int row) const { return m_rows[row]; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnTreeDblClk(NMHDR* nm, LRESULT* result);
  afx_msg void OnSelChanged(NMHDR* nm, LRESULT* result);
  afx_msg void OnAddItem();
  afx_msg void OnDeleteItem();
  afx_msg void OnFindNext();
  afx_msg void OnFindPrevious();
  afx_msg void OnShowText();
  afx_msg void OnDestroy();
  afx_msg void OnTreeRClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnSplitterMoved(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  HWND Tree() const { return ::GetDlgItem(m_hWnd, IDC_DOMAIN_TREE); }
  void FillItems(Qz_DOMElement* element, HTREEITEM parent, int depth);
  HTREEITEM InsertItem(HTREEITEM parent, Qz_DOMElement* element, int kind);
  BOOL CreateGrid();
  void AnchorPanes();
  CString LabelOf(const Qz_DOMElement* element) const;
  void RelabelItems(HTREEITEM from);
  void ShowItemValues();
  void StoreItem();
  CString RowValue(int row) const;
  Qz_DOMElement* ElementOf(HTREEITEM item) const;
  void Find(BOOL next);
  void Forget(HTREEITEM item);
  // The path of the selected item into m_strPicked; FALSE for the root.
  BOOL TakeSelectedPath();
  BOOL SaveChanges();
  void ReleaseHold();

  CString m_strStartXml;
  UINT m_nCodePage;
  ProjectRecord* m_pProject = nullptr;
  NxdDomainFile m_domain;
  int m_nLoaded = 0;  // what Load answered (-1: the file is not XML)
  CString m_strOpenedPath;
  std::map<HTREEITEM, Qz_DOMElement*> m_elements;
  std::unique_ptr<CPropertyGrid> m_grid;
  std::unique_ptr<CSplitterBar> m_splitter;
  CXTPPropertyGridItem* m_rows[8] = {};
  HTREEITEM m_root = nullptr, m_current = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bHeld = FALSE;
  BOOL m_bFilling = FALSE;
};
