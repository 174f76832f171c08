// qzGridCtseDlg: the grid contents editor's window. The formats are tabs
// above the layout window of the current format; the property pane beside
// it shows the selection's properties; the second view shows the contents
// as XML text. Save hands the contents to the service at once; Close asks
// about unsaved changes.
#pragma once

#include <tk/toolkit.h>
#include <mossglen/SciTE.h>
#include <mossglen/SplitterBar.h>
#include <propgrid/PropertyGrid.h>

#include <array>
#include <memory>

#include "QzCeWrapper.h"
#include "QzGridCtseContents.h"
#include "QzGridCtseLayoutTarget.h"
#include "QzGridCtseOwner.h"
#include "QzGridCtsePane.h"
#include "QzGridCtsePaneView.h"
#include "QzGridCtseSource.h"
#include "QzGridCtseWnd.h"

// The editor module (templates, accelerators, menus).
HINSTANCE GridCtseInstance();

// Control ids of the editor's window.
enum GridCtseDlgIds {
  IDD_QZGRID_CTSE = 1001,
  IDC_QZGRID_FORMTAB_PLACE = 1002,
  IDC_QZGRID_VIEWTAB_PLACE = 1003,
  IDC_QZGRID_LAYOUT_PLACE = 1004,
  IDC_QZGRID_PANE_PLACE = 1005,
  IDC_QZGRID_SOURCE = 1006,
  IDC_QZGRID_SAVE = 1008,
  IDC_QZGRID_FORMTABS = 1102,
  IDC_QZGRID_VIEWTABS = 1103,
  IDC_QZGRID_LAYOUT = 1104,
  IDC_QZGRID_PANE = 1105,
  IDC_QZGRID_STATUS = 1107,
  IDC_QZGRID_SPLITTER = 2008
};

// The format menu's commands.
enum GridCtseFormatCommands {
  ID_QZGRID_FORMAT_ADDNEW = 32783,
  ID_QZGRID_FORMAT_DELETE = 32784,
  ID_QZGRID_FORMAT_COPYADD = 32786,
  ID_QZGRID_FORMAT_RENAME = 32787
};

class qzGridCtseDlg : public CXTResizeDialog, private QzGridCtseOwner {
 public:
  explicit qzGridCtseDlg(CWnd* parent = nullptr);
  ~qzGridCtseDlg() override;

  void SetService(QzCeService* service) { m_service = service; }
  void SetRunParams(const CeRunParams& params) { m_run = params; }
  // Loads the formats from the text; 0 when it does not load whole (the
  // formats are then gone).
  int LoadContentsXml(const wchar_t* text) { return m_contents.LoadContentsXml(text); }
  int GetContentsXml(Qz_WString& text) const { return m_contents.GetContentsXml(text); }
  int IsSavedOnce() const { return m_bSavedOnce; }
  // Whether the layout or the source text holds changes not saved.
  int HasUnsavedChanges();

  // The formats as tabs: one tab per format, labelled with its id; a
  // contents without formats gets "Default".
  void RebuildFormatTabs();
  int GetCurrentFormatIndex() const;
  void ShowFormat(int index);
  // 0 the layout, 1 the source view.
  void SwitchView(int view);
  void ShowProperties(int band);
  // The sub-cells window for the anchor cell; 1 when it was shown (only
  // spanning cells have sub cells).
  int EditSubCells();
  void UpdateStatusBar();
  // The format menu of the tabs at a point of the tab window (the right
  // button's release acts).
  void ShowFormatMenu(CPoint point, UINT message);
  int IsFormatNameUsed(const wchar_t* name, int skip) const;
  // The name followed by the first number that no tab carries.
  Qz_WString MakeUniqueFormatName(const wchar_t* name) const;
  int GetCurrentTab() const { return m_currentTab; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSave();
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnSourceCommand(UINT id);
  afx_msg void OnLayoutNotify(NMHDR* hdr, LRESULT* result);
  afx_msg void OnTabChange(NMHDR* hdr, LRESULT* result);
  afx_msg LRESULT OnPropertyGridNotify(WPARAM code, LPARAM item);
  afx_msg LRESULT OnSplitterMoved(WPARAM, LPARAM);
  afx_msg void OnFormatRename();
  afx_msg void OnFormatAddNew();
  afx_msg void OnFormatDelete();
  afx_msg void OnFormatCopyAdd();
  DECLARE_MESSAGE_MAP()

 private:
  // The layout's questions and the formats of undo steps.
  int AskRetainMergedCells() override;
  int ChooseEditMode(int command, int columnsEnabled, int rowsEnabled) override;
  int ChoosePasteMode() override;
  void ShowInformation(const wchar_t* text) override;
  void Notify(int, int, int, int) override {}
  void Redraw() override {}
  QzGridCtseForm* SelectFormatById(const wchar_t* id) override;
  QzGridCtseForm* DeleteCurrentFormat(qgcUndoItem* undo) override;
  QzGridCtseForm* AddFormatFromElement(const wchar_t* id, const Qz_DOMElement& format, qgcUndoItem* undo) override;

  int CreateWindows();
  CRect PlaceOf(UINT id) const;
  HWND CreateTabs(UINT id, UINT place, DWORD style);
  int CreateStatusBar();
  int CreateSplitter();
  void SetAnchors();
  // The grid component's sizes and colours reach the layout; the auto-fit
  // sizes are taken when the designer asks for them.
  void ApplyComponentSettings();
  int ReadComponentProperty(const wchar_t* name, Qz_Variant& value) const;
  // Widens and heightens the window to the auto-fit sizes, within the desktop.
  void FitToGrid();
  void KeepOnScreen();
  void ReadStyles();
  int SaveText(const Qz_WString& text);
  static int SaveFromSource(void* dialog, const Qz_WString& text);
  void WarnFormatId();
  void SetPane(int pane, const wchar_t* text);
  void SetPanes(const std::array<Qz_WString, 6>& texts);
  void AppendFormatTab(QzGridCtseForm* form);
  void SyncTabTexts();
  QzGridCtseForm* NewFormat(const wchar_t* id);
  void RedrawLayout();

  QzCeService* m_service = nullptr;  // not owned
  CeRunParams m_run = {};
  QzGridCtseContents m_contents;
  QzGridComponentPreviewForm m_previewForm;  // the grid's form, for the cell preview
  QzGridCtseWnd m_layout;
  // The property pane's view of the layout's selection.
  QzGridLayoutTarget m_target{m_layout};
  CPropertyGrid m_pane;
  std::unique_ptr<QzGridCtsePaneView> m_paneView;
  CSciTE m_source;
  CSplitterBar m_splitter;
  std::unique_ptr<QzGridSourceCommands> m_sourceCommands;
  SourceStyleTable m_styles;
  HWND m_formTabs = nullptr;
  HWND m_viewTabs = nullptr;
  HWND m_status = nullptr;
  CXTButton m_btnSave, m_btnClose;
  HACCEL m_layoutAccel = nullptr;
  HACCEL m_sourceAccel = nullptr;
  int m_bReady = 0;
  int m_currentTab = -1;
  int m_autoFitWidth = -1;
  int m_autoFitHeight = -1;
  int m_bSourceShown = 0;
  int m_bSavedOnce = 0;
};
