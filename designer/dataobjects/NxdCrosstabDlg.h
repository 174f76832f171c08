// "Edit Pivot Dataset": the pivot and group dataset editor. The source's
// columns in the layout grid, the group keys as the columns of the grid at
// the bottom left, the pivot keys as the rows of the grid at the top right,
// and the preview of the computed rows. Keys are made by dragging layout
// rows onto the key grids, moved and removed by dragging them on. The
// dialog shows the model (NxdCrosstabModel) and hands it the user's edits;
// it returns the definition in its variables and changes no dataset.
#pragma once

#include <mfclayer.h>

#include <memory>
#include <vector>

#include <mossglen/SplitterBar.h>

#include "NxdCrossGrid.h"
#include "NxdCrosstabModel.h"

enum NxdCrosstabControl : UINT {
  kCtOk = 1252,
  kCtSource = 2005,
  kCtTarget = 1029,
  kCtPreviewBox = 2007,
  kCtShowAll = 2002,
  kCtGroupOnly = 2003,
  kCtPivotOnly = 2004,
  kCtGroupKeyEdit = 2010,
  kCtPivotKeyEdit = 2011,
  kCtLayoutGrid = 1283,
  kCtPivotGrid = 1284,
  kCtGroupGrid = 1285,
  kCtPreviewGrid = 1286,
  kCtGroupHint = 2009,
  kCtPivotHint = 2008,
  kCtMainSplitter = 1287,
  kCtPivotSplitter = 1289,
  kCtGroupSplitter = 1288,
  kCtGroupKeyLabel = 2012,
  kCtPivotKeyLabel = 2013,
};

class CDlgEditCrosstab : public CDialog, public INxdKeyGridOwner {
 public:
  explicit CDlgEditCrosstab(CWnd* parent = nullptr, int mode = kCrosstabPivot);
  NxdCrosstabModel& GetModel() { return m_model; }
  // The definition in and out ("Id", "DataObject", "DatasetType",
  // "GroupKey", "PivotKey").
  Qz_VariableList& GetVariables() { return m_vars; }
  // Prepares the model from the variables: the source named in DataObject,
  // the edited dataset's name (null when adding) and its key texts.
  void LoadDefinition(const wchar_t* editedName);
  INT_PTR DoModal() override;

  CCrossGridCtrl& GetLayoutGrid() { return m_layoutGrid; }
  CCrossGridCtrl& GetGroupGrid() { return m_groupGrid; }
  CCrossGridCtrl& GetPivotGrid() { return m_pivotGrid; }
  CCrossGridCtrl& GetPreviewGrid() { return m_previewGrid; }
  // The bars between the layout and the preview box, between the pivot-key
  // grid and the preview, and between the group-key grid and the preview.
  CSplitterBar& GetSplitter(UINT id) {
    return id == kCtMainSplitter ? m_mainSplitter : id == kCtPivotSplitter ? m_pivotSplitter : m_groupSplitter;
  }
  // The model shown again in every grid and edit.
  void ShowAll();

  // INxdKeyGridOwner
  void OnKeyDragOver(UINT gridId, int x, int y) override;
  void OnKeyDrop(UINT sourceId, UINT targetId, const CString& text, int x, int y) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg LRESULT OnShowLater(WPARAM, LPARAM);
  afx_msg LRESULT OnSplitterMoved(WPARAM bar, LPARAM distance);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateGrids();
  BOOL CreateSplitters();
  // Places every pane from the three split positions and the client size.
  void Layout();
  void PlaceForGroupMode();
  void ShowLayout();
  void ShowPreview();
  void AfterChange();
  void OnLayoutEndEdit(int row, int col, const wchar_t* text);
  void OnPreviewSelChanged(int row, int col);
  // The names a drag from a grid carries.
  std::vector<Qz_WString> DraggedNames(UINT sourceId, const CString& text);
  CCrossGridCtrl* GridOf(UINT id);

  NxdCrosstabModel m_model;
  Qz_VariableList m_vars;
  CCrossGridCtrl m_layoutGrid, m_groupGrid, m_pivotGrid, m_previewGrid;
  NxdCrosstabPreview m_preview;
  std::vector<WORD> m_template;
  BOOL m_bShowPending = FALSE;
  CSplitterBar m_mainSplitter, m_pivotSplitter, m_groupSplitter;
  // The split positions in client pixels: the main bar's y, the pivot bar's
  // distance below the preview box's top, the group bar's x.
  int m_splitMain = 0, m_splitPivot = 0, m_splitGroup = 0;
  CSize m_minSize{0, 0};
  BOOL m_bLaidOut = FALSE;
};
