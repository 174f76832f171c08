// The "Query" tab of a SAP BW service: the service's queries, the five
// sections of the chosen one in a grid that takes drops from the BW
// explorer, and the query's MDX text in a read-only editor. The sections'
// datasets and the text are the core's (WqbSapExplorer).
#pragma once
#include <mossglen/SciTE.h>
#include <qz/QzDataset.h>
#include <qz/QzGridWnd.h>
#include <tk/toolkit.h>

#include "WqbHelperRes.h"

class CChildView;
class CDlgGenQuery;
class ServiceModel;

// The private clipboard format of a drag from the BW tree.
#define WQB_CF_TREELIST_ITEM 513

// The section grid: its drag-and-drop virtuals go to the pane.
class CQueryGrid : public QzGridWnd {
 public:
  explicit CQueryGrid(CDlgGenQuery* pane) : m_pane(pane) {}
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

 private:
  CDlgGenQuery* m_pane;
};

class CDlgGenQuery : public CWnd {
 public:
  CDlgGenQuery();
  BOOL CreatePane(CWnd* parent, CChildView* view);
  // The service's queries (member variables of type "Query"); the first
  // is chosen and its section shown.
  void SetModel(ServiceModel* model);
  void BuildQueryText();
  void ShowSection();
  // The rows of an exchange dataset into the current section: 0, or -1
  // when no query is chosen (nothing is added).
  int AddRows(const Qz_Dataset& rows);
  void PasteFromClipboard();
  void DeleteSelectedRow();
  void MoveRowUp() { MoveRow(1); }
  void MoveRowDown() { MoveRow(0); }
  void ClearSection();
  BOOL HasSelectedRow() const;
  // Paste from Clipboard, Delete Row and Clear All are offered while the
  // grid has the focus: with text on the clipboard, with a selected row,
  // with rows.
  BOOL CommandEnabled(UINT id) const;
  void DeleteQuerySections(const wchar_t* query);
  CSciTE& Editor() { return m_editor; }
  void ApplyEditorStyles();

  // The grid's drag and drop.
  DROPEFFECT DragOver(COleDataObject* data);
  void DragLeave();
  BOOL Drop(COleDataObject* data);

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnQueryChange();
  afx_msg void OnSectionChange();
  afx_msg void OnDeleteButton() { DeleteSelectedRow(); }
  afx_msg void OnUpButton() { MoveRowUp(); }
  afx_msg void OnDownButton() { MoveRowDown(); }
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  DECLARE_MESSAGE_MAP()

 private:
  CString Query() const;
  CString Section() const;
  void MoveRow(int up);
  void RefillGrid();
  // After every change of a section: the text again, the service modified.
  void SectionChanged();
  void UpdateButtons();
  void Highlight(BOOL on);
  CRect HighlightRect() const;
  void Layout();
  CChildView* m_view = nullptr;
  ServiceModel* m_model = nullptr;
  CStatic m_queryLabel, m_sectionLabel;
  CComboBox m_queries, m_sections;
  CSciTE m_editor;
  CQueryGrid m_grid;
  CButton m_delete, m_up, m_down;
  CImageList m_icons;
  HICON m_buttonIcons[3] = {nullptr, nullptr, nullptr};
  BOOL m_highlight = FALSE;
};
