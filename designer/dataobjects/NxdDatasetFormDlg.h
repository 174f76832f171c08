// The dataset editor window: the list of datasets on the left with its
// Import, Export, Add and Delete buttons; on the right the constant, column
// and row grids of the current dataset, each with its buttons. The window
// only shows the model's tables and hands the user's edits to the model
// (NxdDatasetModel), then shows the tables again.
#pragma once

#include <mfclayer.h>
#include <qz/QzGridWnd.h>

#include <functional>
#include <memory>
#include <vector>

#include "NxdDatasetModel.h"
#include "NxdDocTargets.h"

// Control ids of the editor's children.
enum NxdDatasetControl : UINT {
  kDsList = 1100,
  kDsImport = 1101,
  kDsExport = 1103,
  kDsAdd = 1105,
  kDsDelete = 1107,
  kDsViewSource = 1108,
  kDsColumnAdd = 1120,
  kDsColumnDelete = 1123,
  kDsConstAdd = 1124,
  kDsRowAdd = 1126,
  kDsRowDelete = 1128,
  kDsConstDelete = 1130,
  kDsConstLabel = 1135,
  kDsRowLabel = 1133,
  kDsColumnLabel = 1134,
  kDsRowGrid = 1116,
  kDsColumnGrid = 1113,
  kDsConstGrid = 1138,
  kDsRowInsert = 1141,
  kDsColumnInsert = 1142,
  kDsColumnEditXPath = 1146,
};

// A grid of the editor; its focus is told to the editor's owner, so that
// the main frame's Edit commands and their enabling come to it.
class CDatasetGrid : public QzGridWnd, public INxdDataGrid {
 public:
  std::function<void(CDatasetGrid*)> onFocus;
  HWND GetHwnd() const override;
  int GetSelectedCount() override { return QzGridWnd::GetSelectedCount(); }
  int GetRowCount() override { return QzGridWnd::GetRowCount() - GetFixedRowCount(); }

 protected:
  void OnSetFocusGrid() override;
};

class CDatasetFormDlg : public CWnd, public INxdDatasetEditor {
 public:
  CDatasetFormDlg();
  ~CDatasetFormDlg() override;

  // The editor as a child of parent, on the owner's datasets.
  BOOL CreateEditor(CWnd* parent, INxdDatasetOwner* owner);
  NxdDatasetModel* GetModel() { return m_model.get(); }
  // The list's view and order when a form opens and after Add (the
  // designer's options), and the image its items show from images (shared,
  // not freed by the list).
  void SetListOptions(BOOL bigIcons, BOOL byOrder) {
    m_bBigIcons = bigIcons;
    m_bByOrder = byOrder;
  }
  void SetListImages(HIMAGELIST images, int image) {
    m_hImages = images;
    m_nImage = image;
  }
  // View Source: the owner shows the named dataset in its XML source.
  void SetViewSourceHandler(std::function<void(const wchar_t*)> onViewSource) {
    m_onViewSource = std::move(onViewSource);
  }
  // Told after the list or the grids were shown again (a selection or an
  // edit), so that the owner's property bar follows them.
  void SetShownHandler(std::function<void()> onShown) { m_onShown = std::move(onShown); }
  // Ctrl+Page Up and Ctrl+Page Down: the owner's previous (-1) or next (1) page.
  void SetPageSwitcher(std::function<void(int)> showNeighbourPage) { m_showNeighbourPage = std::move(showNeighbourPage); }
  // Told when a grid or the list gets the focus (the main frame's Edit targets).
  void SetFocusHandlers(std::function<void(INxdDataGrid*)> onGrid, std::function<void(HWND)> onList) {
    m_onGridFocus = std::move(onGrid);
    m_onListFocus = std::move(onList);
  }
  QzGridWnd& GetConstGrid() { return m_constGrid; }
  QzGridWnd& GetColumnGrid() { return m_columnGrid; }
  QzGridWnd& GetRowGrid() { return m_rowGrid; }
  CListCtrl& GetList() { return m_list; }

  // The owner rebuilt its datasets (a load): the list and the grids again,
  // the history dropped.
  void ReloadDatasets();
  void SelectDataset(const wchar_t* name);
  void SetEditorReadOnly(BOOL readOnly);
  // The same while an edit of the page may be running: the grids follow
  // once the messages in hand are done.
  void SetEditorReadOnlyLater(BOOL readOnly);
  // A cell still being typed in counts as a change: the save and the close
  // question take it in.
  BOOL IsModified() const {
    return (m_model && m_model->IsModified()) || m_constGrid.IsEditing() || m_columnGrid.IsEditing() ||
           m_rowGrid.IsEditing();
  }
  void MarkSaved() {
    if (m_model) m_model->MarkSaved();
  }
  // Ends an open cell edit of the three grids, its text applied.
  void EndGridEditing();
  // The save's check: 0 with "dataset :: column", the dataset selected and
  // the column grid focused.
  int ValidateColumnIds(Qz_WString& message);
  // The list and the three grids from the model.
  void ShowAll();

  // The pivot and group editor's dialog, prepared on the selected dataset,
  // before it runs (a test drives it from here).
  void SetCrosstabHook(std::function<void(class CDlgEditCrosstab&)> hook) { m_crosstabHook = std::move(hook); }
  // Sources the pivot editor offers after the owner's own datasets (a form
  // window: the project's global datasets).
  void SetMoreCrosstabSources(std::function<std::vector<struct NxdCrosstabSource>()> sources) {
    m_moreSources = std::move(sources);
  }

  // The XPath map editor's sources: the web-service list's "WebService"
  // element and the data objects with their contents (the owner's).
  void SetXPathSources(std::function<const Qz_DOMElement*()> webServices,
                       std::function<std::vector<struct NxdXPathDataObject>()> dataObjects) {
    m_webServices = std::move(webServices);
    m_dataObjects = std::move(dataObjects);
  }
  void SetXPathHook(std::function<void(class CDlgEditXPath&)> hook) { m_xpathHook = std::move(hook); }
  // The contents editor of the owner (the property bar's): 1 when it
  // edited the text.
  void SetContentsEditor(std::function<int(Qz_NxdCompItem*, Qz_WString&)> editor) {
    m_contentsEditor = std::move(editor);
  }

  // Export and import without the file dialogs.
  int ExportTo(const wchar_t* path);
  int ImportFrom(const wchar_t* path);

  // INxdDatasetEditor
  void Copy() override;
  void Cut() override;
  void Delete() override;
  void Paste() override;
  void SelectAll() override;
  void Undo() override;
  void Redo() override;
  BOOL CanUndo() override { return m_model && m_model->CanUndo(); }
  BOOL CanRedo() override { return m_model && m_model->CanRedo(); }
  void ViewBigIcon() override;
  void ViewSmallIcon() override;
  void SortByOrder() override;
  void SortByName() override;
  void EditXPathMap() override;
  void EditPivotDataset(int add) override;
  void EditGroupDataset() override;
  // The selected dataset's Contents in the owner's contents editor; an
  // edited text is one undo step.
  void EditContents() override;
  BOOL HasCurrentDataset() override { return m_model && m_model->GetCurrent() != nullptr; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  DECLARE_MESSAGE_MAP()

 private:
  void CreateChildren();
  void Layout(int cx, int cy);
  void ShowList();
  void ShowGrids();
  void ShowConstants();
  void ShowColumns();
  void ShowRows();
  void EnableButtons();
  // The data rows (without the header row) holding a selected cell.
  std::vector<int> SelectedRows(QzGridWnd& grid) const;
  // The grid or list that has the focus: 0 list, 1 constants, 2 columns,
  // 3 rows, -1 none.
  int FocusedPart() const;
  int FocusRow(QzGridWnd& grid) const;
  void OnEndEdit(UINT gridId, int row, int col, const wchar_t* text);
  void OnListChanged();
  void ExportDatasets();
  // The list in the view and order of the options.
  void ApplyListOptions();
  void ViewSource();
  void ImportDatasets();
  void NotAvailable();
  void RunCrosstab(int add, int group);
  int PutOnClipboard(const wchar_t* format, const Qz_WString& text);
  // Copy with its result: 1 when the selection is on the clipboard.
  int CopySelection();

  std::unique_ptr<NxdDatasetModel> m_model;
  INxdDatasetOwner* m_pOwner = nullptr;
  CListCtrl m_list;
  CDatasetGrid m_constGrid, m_columnGrid, m_rowGrid;
  std::function<void(INxdDataGrid*)> m_onGridFocus;
  std::function<void(HWND)> m_onListFocus;
  std::function<void(int)> m_showNeighbourPage;
  std::function<void()> m_onShown;
  std::function<void(const wchar_t*)> m_onViewSource;
  std::function<void(class CDlgEditCrosstab&)> m_crosstabHook;
  std::function<void(class CDlgEditXPath&)> m_xpathHook;
  std::function<int(Qz_NxdCompItem*, Qz_WString&)> m_contentsEditor;
  std::function<std::vector<struct NxdCrosstabSource>()> m_moreSources;
  std::function<const Qz_DOMElement*()> m_webServices;
  std::function<std::vector<struct NxdXPathDataObject>()> m_dataObjects;
  BOOL m_bBigIcons = TRUE, m_bByOrder = TRUE;
  HIMAGELIST m_hImages = nullptr;
  int m_nImage = 0;
  std::vector<std::unique_ptr<CWnd>> m_children;
  BOOL m_bShowing = FALSE;
};
