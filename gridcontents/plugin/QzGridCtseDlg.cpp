// qzGridCtseDlg: start-up, the format and view tabs, the layout window's
// notifications, the property pane, the status bar, Save and Close.
#include "QzGridCtseDlg.h"

#include <commctrl.h>

#include <algorithm>

#include "QzGridCtseChoiceDlg.h"
#include "QzGridCtseDlgRes.h"
#include "QzGridCtseSubDlg.h"

#include <qz/QzPlatform.h>
#include <qz/QzScriptLib.h>

namespace {

const wchar_t kSaveChangesText[] = L"Save changes ?";
const wchar_t kSaveChangesCaption[] = L"Save Change";
// The id given to the format RebuildFormatTabs makes when the contents hold none, and the one id a
// sole format may have without a check in WarnFormatId.
const wchar_t kDefaultFormat[] = L"Default";

// The status bar's panes: their sizing texts; the last one stretches.
const wchar_t* const kPaneSizing[] = {L"Col: xx", L"Row: xx", L"Width: xxxx", L"ColSpan: x", L"RowSpan: x"};
// One more than the sizing texts: CreateStatusBar measures a text for every pane but the last, and
// SetPanes takes an array of exactly this length, so a new pane needs a sizing text as well.
enum { kPaneCount = 6 };

}  // namespace

// Both tab controls share OnTabChange, which tells them apart by the control id. A source command
// must have an id inside one of the three ranges to reach OnSourceCommand.
BEGIN_MESSAGE_MAP(qzGridCtseDlg, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_QZGRID_SAVE, &qzGridCtseDlg::OnSave)
  ON_COMMAND(ID_QZGRID_FORMAT_RENAME, &qzGridCtseDlg::OnFormatRename)
  ON_COMMAND(ID_QZGRID_FORMAT_ADDNEW, &qzGridCtseDlg::OnFormatAddNew)
  ON_COMMAND(ID_QZGRID_FORMAT_DELETE, &qzGridCtseDlg::OnFormatDelete)
  ON_COMMAND(ID_QZGRID_FORMAT_COPYADD, &qzGridCtseDlg::OnFormatCopyAdd)
  ON_WM_CONTEXTMENU()
  ON_COMMAND_RANGE(ID_QZGRID_SRC_FINDNEXT, ID_QZGRID_SRC_TOGGLEBOOKMARK, &qzGridCtseDlg::OnSourceCommand)
  ON_COMMAND_RANGE(ID_QZGRID_SRC_FINDWORD, ID_QZGRID_SRC_FINDWORD, &qzGridCtseDlg::OnSourceCommand)
  ON_COMMAND_RANGE(ID_QZGRID_SRC_COPY, ID_QZGRID_SRC_REDO, &qzGridCtseDlg::OnSourceCommand)
  ON_NOTIFY(GNC_SELECTION, IDC_QZGRID_LAYOUT, &qzGridCtseDlg::OnLayoutNotify)
  ON_NOTIFY(GNC_SIZING, IDC_QZGRID_LAYOUT, &qzGridCtseDlg::OnLayoutNotify)
  ON_NOTIFY(GNC_EDIT_PROPERTIES, IDC_QZGRID_LAYOUT, &qzGridCtseDlg::OnLayoutNotify)
  ON_NOTIFY(TCN_SELCHANGE, IDC_QZGRID_FORMTABS, &qzGridCtseDlg::OnTabChange)
  ON_NOTIFY(TCN_SELCHANGE, IDC_QZGRID_VIEWTABS, &qzGridCtseDlg::OnTabChange)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &qzGridCtseDlg::OnPropertyGridNotify)
  ON_MESSAGE(WM_SPLITTER_MOVED, &qzGridCtseDlg::OnSplitterMoved)
END_MESSAGE_MAP()

qzGridCtseDlg::qzGridCtseDlg(CWnd* parent) : CXTResizeDialog(IDD_QZGRID_CTSE, parent) {}

qzGridCtseDlg::~qzGridCtseDlg() = default;

// ---------------------------------------------------------------- start

BOOL qzGridCtseDlg::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  // PreTranslateMessage uses the accelerators only when both tables were loaded; with either one
  // missing, neither view has any.
  m_layoutAccel = ::LoadAcceleratorsW(GridCtseInstance(), MAKEINTRESOURCEW(1005));
  m_sourceAccel = ::LoadAcceleratorsW(GridCtseInstance(), MAKEINTRESOURCEW(IDR_QZGRID_SOURCE_ACCEL));
  // EndDialog called from here makes DoModal return before the window is shown. The answer is "not
  // saved", so Run puts the given contents back into the service.
  if (!CreateWindows()) {
    EndDialog(QZCE_RUN_NOT_SAVED);
    return TRUE;
  }
  // Contents that do not load whole are not edited: a Save would replace
  // them with what little was read.
  const Qz_WString given = m_service ? m_service->GetXmlText() : Qz_WString();
  // Empty contents pass without the check: they are a grid with nothing in it yet, and
  // RebuildFormatTabs supplies its first format.
  if (!given.IsEmpty() && !SourceTextLoadsWhole(given)) {
    MessageBox(L"The grid contents could not be read whole; they are left as they are.", L"Grid Contents Editor",
               MB_OK | MB_ICONEXCLAMATION);
    EndDialog(QZCE_RUN_NOT_SAVED);
    return TRUE;
  }
  // The loaded text must not count as an edit. Without clearing the undo buffer, Undo could take
  // the text away again; without the save point, HasUnsavedChanges could be true before the user
  // did anything.
  m_source.SetText(given);
  m_source.ClearUndoBuffer();
  m_source.SetSavePoint();
  // The order matters from here on. The anchors come first so that FitToGrid's resizing carries
  // the controls along, and the component's settings come before FitToGrid because they supply the
  // width and height it fits to. KeepOnScreen corrects the place CenterWindow chose.
  SetAnchors();
  ApplyComponentSettings();
  FitToGrid();
  m_pane.ShowHelp(FALSE);
  m_pane.SetPropertySort(TK_SORT_ALPHABETICAL);
  CenterWindow();
  KeepOnScreen();
  // Run loaded the contents before DoModal, when there were no tabs yet; here they get their tabs
  // and the first format goes to the layout window.
  RebuildFormatTabs();
  UpdateStatusBar();
  m_layout.SetFocus();
  // Set last: until then OnTabChange and OnPropertyGridNotify ignore what the controls send while
  // they are being filled, and the Save button is not touched.
  m_bReady = 1;
  m_bSavedOnce = 0;
  // FALSE keeps the focus on the layout window; TRUE would let the dialog manager give it to the
  // first control.
  return FALSE;
}

// The rectangle of a control from the dialog template, in the dialog's client coordinates, which
// is what creating a child window takes. It is empty when the template has no such control.
CRect qzGridCtseDlg::PlaceOf(UINT id) const
{
  CRect rect;
  HWND place = ::GetDlgItem(m_hWnd, id);
  if (!place) return rect;
  ::GetWindowRect(place, &rect);
  ScreenToClient(&rect);
  return rect;
}

// Makes a tab control over a template control's place. Returns null on failure, which
// CreateWindows tests for both tab controls together.
HWND qzGridCtseDlg::CreateTabs(UINT id, UINT place, DWORD style)
{
  const CRect r = PlaceOf(place);
  HWND tabs = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, r.left,
                                r.top, r.Width(), r.Height(), m_hWnd, (HMENU)(UINT_PTR)id, AfxGetInstanceHandle(),
                                nullptr);
  // A window made with CreateWindowEx starts with the system font, so it is given the dialog's
  // own.
  if (tabs) ::SendMessageW(tabs, WM_SETFONT, (WPARAM)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), TRUE);
  return tabs;
}

int qzGridCtseDlg::CreateStatusBar()
{
  // No size is needed: a status bar places itself along the bottom of its parent, and does so
  // again at each WM_SIZE that OnSize passes on.
  m_status = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                               (HMENU)(UINT_PTR)IDC_QZGRID_STATUS, AfxGetInstanceHandle(), nullptr);
  if (!m_status) return 0;
  HDC dc = ::GetDC(m_status);
  // Text is measured with the font selected into the device context, so the bar's own font goes in
  // first; otherwise the panes would be sized for another font.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageW(m_status, WM_GETFONT, 0, 0));
  int edges[kPaneCount];
  int x = 0;
  for (int i = 0; i < kPaneCount - 1; ++i) {
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, kPaneSizing[i], lstrlenW(kPaneSizing[i]), &size);
    // The control wants the right edge of each pane, not its width, so the widths add up. Texts 40
    // and 44 pixels wide give the edges 52 and 108.
    x += size.cx + 12;
    edges[i] = x;
  }
  edges[kPaneCount - 1] = -1;
  ::SelectObject(dc, old);
  ::ReleaseDC(m_status, dc);
  ::SendMessageW(m_status, SB_SETPARTS, kPaneCount, (LPARAM)edges);
  return 1;
}

// Makes the child windows in order of need and stops with 0 at the first that fails, on which
// OnInitDialog ends the dialog. The splitter needs the layout and the pane, and the styles and
// source commands need the source view.
int qzGridCtseDlg::CreateWindows()
{
  if (!CreateStatusBar()) return 0;
  if (!m_pane.Create(PlaceOf(IDC_QZGRID_PANE_PLACE), this, IDC_QZGRID_PANE)) return 0;
  m_pane.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  m_layout.SetOwnerDialog(this);
  if (!m_layout.Create(PlaceOf(IDC_QZGRID_LAYOUT_PLACE), this, IDC_QZGRID_LAYOUT)) return 0;
  Qz_Component* component = m_service ? m_service->GetComponent() : nullptr;
  // Cells preview the first record of the grid's dataset and run their
  // expressions with the form's script; a font expression is completed
  // from the grid's own font.
  m_previewForm.SetComponent(component);
  m_layout.SetPreviewForm(&m_previewForm);
  if (component) {
    Qz_FontInfo font;
    component->GetFont(font, 0);
    m_layout.Preview().SetBaseFont(font);
  }
  m_paneView = std::make_unique<QzGridCtsePaneView>(m_pane, component, m_run.pAppGroup, m_run.pGlobal);
  // The source view spans from the top left of the format tabs to the bottom right of the pane.
  // With tabs at (10,10)-(400,30) and a pane at (410,40)-(600,300) it gets (10,10)-(600,300). It
  // thus covers the windows SwitchView hides when the source is shown.
  CRect sourceRect = PlaceOf(IDC_QZGRID_FORMTAB_PLACE);
  sourceRect.BottomRight() = PlaceOf(IDC_QZGRID_PANE_PLACE).BottomRight();
  // Without a service the text is taken to be in the system's ANSI code page.
  const int codePage = m_service ? (int)m_service->GetCodePage() : (int)::GetACP();
  if (!CSciTE::RegisterClasses() || !CreateSourceView(m_source, this, sourceRect, codePage)) return 0;
  ReadStyles();
  m_sourceCommands = std::make_unique<QzGridSourceCommands>(m_source);
  if (!CreateSplitter()) return 0;
  m_formTabs = CreateTabs(IDC_QZGRID_FORMTABS, IDC_QZGRID_FORMTAB_PLACE, 0);
  m_viewTabs = CreateTabs(IDC_QZGRID_VIEWTABS, IDC_QZGRID_VIEWTAB_PLACE, TCS_BOTTOM);
  if (!m_formTabs || !m_viewTabs) return 0;
  // The position in this list is the view number SwitchView works with: 0 for the layout, 1 for
  // the source. Reordering the names would swap the views.
  const wchar_t* views[] = {L"Contents", L"Design Source"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(views[i]);
    ::SendMessageW(m_viewTabs, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  // Attaches the objects to buttons the template already made. PreTranslateMessage enables and
  // disables Save only while this object has a window.
  m_btnSave.SubclassDlgItem(IDC_QZGRID_SAVE, this);
  m_btnClose.SubclassDlgItem(IDCANCEL, this);
  return 1;
}

int qzGridCtseDlg::CreateSplitter()
{
  if (!m_layout.GetSafeHwnd() || !m_pane.GetSafeHwnd()) return 0;
  if (!m_splitter.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_QZGRID_SPLITTER)) return 0;
  m_splitter.SetPanes(&m_layout, &m_pane);
  CRect layout, pane;
  m_layout.GetWindowRect(&layout);
  m_pane.GetWindowRect(&pane);
  ScreenToClient(&layout);
  ScreenToClient(&pane);
  // The bar stops 60 pixels short of either outer edge, so neither window can be dragged away. A
  // layout starting at 10 and a pane ending at 600 give the limits 70 and 540.
  m_splitter.SetPanesLimit(layout.left + 60, pane.right - 60);
  return 1;
}

// After a drag: the format tabs end where the layout window ends, and the
// moved windows keep their new places when the window is resized.
LRESULT qzGridCtseDlg::OnSplitterMoved(WPARAM, LPARAM)
{
  if (!m_layout.GetSafeHwnd() || !m_splitter.GetSafeHwnd() || !m_pane.GetSafeHwnd()) return 0;
  CRect tabs, layout;
  ::GetWindowRect(m_formTabs, &tabs);
  m_layout.GetWindowRect(&layout);
  // MoveWindow places a child in its parent's client coordinates, hence the conversion. With the
  // layout's right edge at 400 and the tabs' left edge at 10, the tabs become 389 wide and end at
  // 399.
  ScreenToClient(&tabs);
  ScreenToClient(&layout);
  ::MoveWindow(m_formTabs, tabs.left, tabs.top, layout.right - 1 - tabs.left, tabs.Height(), TRUE);
  SetResize(IDC_QZGRID_LAYOUT, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_SPLITTER, TkAnchor::TopRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_PANE, TkAnchor::TopRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_FORMTABS, TkAnchor::TopLeft, TkAnchor::TopRight);
  return 0;
}

// The source view takes its font and colours from the designer's options
// file beside the program.
void qzGridCtseDlg::ReadStyles()
{
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // Cuts the path after its last backslash: "C:\App\prog.exe" becomes "C:\App\". The null module
  // above stands for the running program, not for this library.
  if (wchar_t* slash = wcsrchr(path, L'\\')) *(slash + 1) = 0;
  Qz_WString file = path;
  file += L"nxd_options.xml";
  // When the file cannot be read, the source view simply keeps the styles it was created with.
  if (m_styles.ReadOptionsFile(file)) ApplySourceStyles(m_source, m_styles);
}

// The layout takes up all growth in width, while the pane and the splitter keep their widths and
// move with the right edge. OnSplitterMoved sets four of these anchors again, so a change here
// must be made there too.
void qzGridCtseDlg::SetAnchors()
{
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_SAVE, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_PANE, TkAnchor::TopRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_SPLITTER, TkAnchor::TopRight, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_LAYOUT, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_SOURCE, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_QZGRID_FORMTABS, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_QZGRID_VIEWTABS, TkAnchor::BottomLeft, TkAnchor::BottomRight);
}

// GetProperty answers 0 for success. The result is also 0 when there is no service, no component,
// or a component that is not a Qz_ExprObject; callers use the value only after a nonzero result.
int qzGridCtseDlg::ReadComponentProperty(const wchar_t* name, Qz_Variant& value) const
{
  Qz_ExprObject* component = m_service ? dynamic_cast<Qz_ExprObject*>(m_service->GetComponent()) : nullptr;
  return component && component->GetProperty(name, nullptr, value) == 0;
}

// Passes the component's own look to the layout window. A property that cannot be read leaves the
// setting as it was, so a component with only some of these properties still works.
void qzGridCtseDlg::ApplyComponentSettings()
{
  if (!m_service || !m_service->GetComponent()) return;
  GridLayoutSettings& settings = m_layout.Settings();
  // The border used when HeadBorder is missing or empty. A text that is present is compared
  // without regard to case: "Flat" gives 1, and a word not in the list gives 3.
  m_layout.SetHeadBorder(2);
  Qz_Variant v;
  if (ReadComponentProperty(L"BoldHead", v)) m_layout.SetBoldHead(v.ToInteger() != 0);
  if (ReadComponentProperty(L"HeadHeight", v)) settings.headRowHeight = v.ToInteger();
  if (ReadComponentProperty(L"HeadBorder", v)) {
    const Qz_WString style = v.ToString();
    if (!style.IsEmpty())
      m_layout.SetHeadBorder(style.CompareNoCase(L"flat") == 0     ? 1
                             : style.CompareNoCase(L"raised") == 0 ? 2
                             : style.CompareNoCase(L"none") == 0   ? 0
                                                                   : 3);
  }
  if (ReadComponentProperty(L"RowHeight", v)) settings.bodyRowHeight = v.ToInteger();
  if (ReadComponentProperty(L"UseSelColor", v)) m_layout.SetUseSelColor(v.ToInteger() != 0);
  if (ReadComponentProperty(L"LineColor", v)) {
    const int color = v.ToInteger();
    // -1 stands for the system's colour. Any other number is taken as a COLORREF, with red in the
    // lowest byte, so 255 is pure red.
    m_layout.SetLineColor(color == -1 ? ::GetSysColor(COLOR_ACTIVEBORDER) : (COLORREF)color);
  }
  if (ReadComponentProperty(L"width", v)) settings.componentWidth = v.ToInteger();
  if (ReadComponentProperty(L"height", v)) settings.componentHeight = v.ToInteger();
  // These two come from the service rather than the component, and may be null. They must follow
  // the reading of width and height, whose values they copy; when they are absent or zero, the fit
  // sizes are not set here.
  const Qz_Variant* fitWidth = m_service->GetBasicProperty(L"AutoFitGridWidth");
  if (fitWidth && fitWidth->ToInteger() != 0) m_autoFitWidth = settings.componentWidth;
  const Qz_Variant* fitHeight = m_service->GetBasicProperty(L"AutoFitGridHeight");
  if (fitHeight && fitHeight->ToInteger() != 0) m_autoFitHeight = settings.componentHeight;
}

// Centred over a small owner near the screen's edge, the window would
// reach past it, its buttons out of reach: it is moved into the work area.
void qzGridCtseDlg::KeepOnScreen()
{
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT& area = info.rcWork;
  CRect rect;
  GetWindowRect(&rect);
  // The right and bottom limits are applied first, the left and top ones last, so the top left
  // corner wins when the window is too big. In a work area from 0 to 1920, a window 800 wide at
  // 1500 moves to 1120; one 2000 wide would get -80 and is put at 0.
  int x = std::min<int>(rect.left, area.right - rect.Width());
  int y = std::min<int>(rect.top, area.bottom - rect.Height());
  x = std::max<int>(x, area.left);
  y = std::max<int>(y, area.top);
  if (x != rect.left || y != rect.top) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void qzGridCtseDlg::FitToGrid()
{
  // Without a width to fit, the window keeps its size, in height as well.
  if (m_autoFitWidth <= 0) return;
  CRect desk, grid, rect;
  ::GetWindowRect(::GetDesktopWindow(), &desk);
  m_layout.GetWindowRect(&grid);
  GetWindowRect(&rect);
  if (m_autoFitWidth + 88 > grid.Width()) {
    // The dialog grows by what the layout window lacks, and the anchors pass the growth on. For a
    // width of 600 and a layout 500 wide, grow is 188; a dialog 900 wide on a desktop of 1920 then
    // runs from 416 to 1504, centred and 1088 wide.
    const int grow = m_autoFitWidth + 88 - grid.Width();
    if (rect.Width() + grow < desk.Width()) {
      rect.left = (desk.Width() - rect.Width() - grow) / 2;
      rect.right = desk.right - rect.left - desk.left;
    } else {
      rect.left = 0;
      rect.right = desk.right;
    }
    MoveWindow(&rect);
  }
  if (m_autoFitHeight + 40 > grid.Height()) {
    const int grow = m_autoFitHeight + 40 - grid.Height();
    GetWindowRect(&rect);
    if (rect.Height() + grow < desk.Height()) {
      rect.top = (desk.Height() - rect.Height() - grow) / 2;
      rect.bottom = desk.bottom - rect.top - desk.top;
    } else {
      rect.top = 0;
      rect.bottom = desk.bottom - 34;
    }
    MoveWindow(&rect);
  }
}

void qzGridCtseDlg::OnSize(UINT type, int cx, int cy)
{
  CXTResizeDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive while the dialog is still being created, before the bar and the splitter
  // exist, hence the tests. The bar works out its own size, so zeros will do.
  if (type != SIZE_MINIMIZED && m_status) ::SendMessageW(m_status, WM_SIZE, 0, 0);
  if (type != SIZE_MINIMIZED && m_splitter.GetSafeHwnd()) {
    // Comes after the base class has moved the anchored windows, as the splitter has to follow the
    // new places of its two panes.
    m_splitter.ResetPanesPos();
    m_splitter.RedrawWindow();
  }
  Invalidate();
}

void qzGridCtseDlg::OnDestroy()
{
  // The helpers work on the pane and the source view, so they go while those windows still exist.
  // The layout lets go of its form before DeleteAllFormats, or it would be left pointing at a
  // deleted one.
  m_paneView.reset();
  m_sourceCommands.reset();
  if (m_layout.GetSafeHwnd()) m_layout.SetForm(nullptr);
  CXTResizeDialog::OnDestroy();
  m_contents.DeleteAllFormats();
}

// ---------------------------------------------------------------- formats

void qzGridCtseDlg::RebuildFormatTabs()
{
  // The editor needs at least one format to show. DeleteCurrentFormat keeps to the same rule by
  // refusing to remove the last one.
  if (m_contents.GetFormatCount() == 0) {
    Qz_XmlDOM doc;
    doc.LoadXML(L"<format id=\"Default\"/>");
    if (const Qz_DOMElement* e = doc.FindTagRecurs(L"format")) m_contents.AddFormat(kDefaultFormat, *e);
  }
  ::SendMessageW(m_formTabs, TCM_DELETEALLITEMS, 0, 0);
  // Tab i belongs to format i. The other methods rely on this when they use a tab's index to fetch
  // a form, so tabs and formats must be added and removed together.
  for (int i = 0; i < m_contents.GetFormatCount(); ++i) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>((const wchar_t*)m_contents.GetFormat(i)->GetId());
    ::SendMessageW(m_formTabs, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  ::SendMessageW(m_formTabs, TCM_SETCURSEL, 0, 0);
  // Selecting a tab by message sends no TCN_SELCHANGE, so the format has to be shown by an
  // explicit call.
  ShowFormat(0);
}

// -1 when there is no tab control or no tab is selected. Callers hand the result to GetFormat and
// test the form they get.
int qzGridCtseDlg::GetCurrentFormatIndex() const
{
  return m_formTabs ? (int)::SendMessageW(m_formTabs, TCM_GETCURSEL, 0, 0) : -1;
}

// The one way to bring a format into view: it brings the current index, the tab, the layout
// window, the pane and the status bar into step. An index without a format changes nothing.
void qzGridCtseDlg::ShowFormat(int index)
{
  QzGridCtseForm* form = m_contents.GetFormat(index);
  if (!form) return;
  m_currentTab = index;
  if (GetCurrentFormatIndex() != index) ::SendMessageW(m_formTabs, TCM_SETCURSEL, index, 0);
  m_layout.SetForm(form);
  RedrawLayout();
  // -1 tells the pane that no band is selected.
  ShowProperties(form->GetSelectedCount() > 0 ? m_layout.GetAnchorBand() : -1);
  UpdateStatusBar();
}

// Returns the form whose id matches exactly, or null. The format is shown anew only when its tab
// is not already the selected one.
QzGridCtseForm* qzGridCtseDlg::SelectFormatById(const wchar_t* id)
{
  for (int i = 0; i < m_contents.GetFormatCount(); ++i)
    if (m_contents.GetFormat(i)->GetId().Compare(id) == 0) {
      m_currentTab = i;
      if (GetCurrentFormatIndex() != i) ShowFormat(i);
      return m_contents.GetFormat(i);
    }
  return nullptr;
}

// The form is made with nothrow, so callers must test for null. It belongs to no contents until
// AppendFormat is called with it.
QzGridCtseForm* qzGridCtseDlg::NewFormat(const wchar_t* id)
{
  QzGridCtseForm* form = new (std::nothrow) QzGridCtseForm(m_service ? m_service->GetComponent() : nullptr);
  if (form) form->SetId(id);
  return form;
}

// Adds the tab at the end, just as AppendFormat adds the form at the end; the two calls go
// together to keep their indexes equal.
void qzGridCtseDlg::AppendFormatTab(QzGridCtseForm* form)
{
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>((const wchar_t*)form->GetId());
  const int count = (int)::SendMessageW(m_formTabs, TCM_GETITEMCOUNT, 0, 0);
  ::SendMessageW(m_formTabs, TCM_INSERTITEMW, count, (LPARAM)&item);
}

// Undo and redo rename formats behind the tabs' back: the tabs follow.
void qzGridCtseDlg::SyncTabTexts()
{
  for (int i = 0; i < m_contents.GetFormatCount(); ++i) {
    wchar_t text[256] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    ::SendMessageW(m_formTabs, TCM_GETITEMW, i, (LPARAM)&item);
    const Qz_WString& id = m_contents.GetFormat(i)->GetId();
    // Tabs whose text is already right are not set again, which spares them a redraw.
    if (id.Compare(text) == 0) continue;
    item.pszText = const_cast<wchar_t*>((const wchar_t*)id);
    ::SendMessageW(m_formTabs, TCM_SETITEMW, i, (LPARAM)&item);
  }
}

QzGridCtseForm* qzGridCtseDlg::DeleteCurrentFormat(qgcUndoItem* undo)
{
  const int cur = m_currentTab;
  QzGridCtseForm* form = m_contents.GetFormat(cur);
  // Tested before anything is recorded, so a refused delete leaves the pending undo step
  // untouched.
  if (!form || m_contents.GetFormatCount() < 2) return nullptr;
  // The format is written out while it still exists: this element is what the undo step keeps of
  // it.
  Qz_DOMElement element;
  element.SetTag(L"format");
  element.AddAttrStr(L"id", form->GetId());
  form->WriteXml(element);
  if (undo) {
    if (!undo->GetRoot().GetAttrItem(L"form")) undo->GetRoot().AddAttrStr(L"form", form->GetId());
    undo->AddXmlAction(GUA_FORMAT_DELETED, element);
  }
  ::SendMessageW(m_formTabs, TCM_DELETEITEM, cur, 0);
  // The layout window must drop the form before it is removed from the contents. ShowFormat then
  // gives it a neighbour: deleting format 2 shows 1, and deleting 0 shows the one that moved up to
  // 0.
  m_layout.SetForm(nullptr);
  m_contents.RemoveFormat(cur);
  m_currentTab = cur > 0 ? cur - 1 : 0;
  ShowFormat(m_currentTab);
  return m_contents.GetFormat(m_currentTab);
}

QzGridCtseForm* qzGridCtseDlg::AddFormatFromElement(const wchar_t* id, const Qz_DOMElement& format, qgcUndoItem* undo)
{
  QzGridCtseForm* form = NewFormat(id);
  if (!form) return nullptr;
  form->ReadXml(nullptr, &format, 1);
  m_contents.AppendFormat(form);
  AppendFormatTab(form);
  m_currentTab = m_contents.GetFormatCount() - 1;
  ShowFormat(m_currentTab);
  // The action is only added to the step; the caller commits it. A null undo adds the format
  // without recording it.
  if (undo) undo->AddAction(GUA_FORMAT_ADDED);
  return form;
}

// The format at index skip is left out, so that a rename is not refused because of the format's
// own name. -1 leaves none out.
int qzGridCtseDlg::IsFormatNameUsed(const wchar_t* name, int skip) const
{
  for (int i = 0; i < m_contents.GetFormatCount(); ++i)
    if (i != skip && qz_stricmp2W(m_contents.GetFormat(i)->GetId(), name) == 0) return 1;
  return 0;
}

// Counts up from 0 until a name is free: with "Format0" and "Format1" taken it gives "Format2",
// and a first copy of "Default" becomes "Default0". The loop ends because there are only so many
// formats.
Qz_WString qzGridCtseDlg::MakeUniqueFormatName(const wchar_t* name) const
{
  Qz_WString unique;
  for (int n = 0;; ++n) {
    unique.Format(L"%s%d", name, n);
    if (!IsFormatNameUsed(unique, -1)) return unique;
  }
}

void qzGridCtseDlg::ShowFormatMenu(CPoint point, UINT message)
{
  // PreTranslateMessage passes the press of the button as well as its release; the menu opens on
  // the release.
  if (message != WM_RBUTTONUP) return;
  TCHITTESTINFO hit = {{point.x, point.y}, 0};
  const int tab = (int)::SendMessageW(m_formTabs, TCM_HITTEST, 0, (LPARAM)&hit);
  // A right click on a tab selects it first, so that the menu's commands act on the tab under the
  // mouse. Beside the tabs the hit test gives -1 and the current format stays.
  if (tab >= 0) {
    m_currentTab = tab;
    ShowFormat(tab);
  }
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, ID_QZGRID_FORMAT_RENAME, L"Rename");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, ID_QZGRID_FORMAT_ADDNEW, L"Add New");
  ::AppendMenuW(menu, MF_STRING, ID_QZGRID_FORMAT_DELETE, L"Delete");
  ::AppendMenuW(menu, MF_STRING, ID_QZGRID_FORMAT_COPYADD, L"Copy && Add");
  if (m_currentTab >= 0 && m_contents.GetFormatCount() == 1) ::EnableMenuItem(menu, ID_QZGRID_FORMAT_DELETE, MF_GRAYED);
  if (m_currentTab < 0) ::EnableMenuItem(menu, ID_QZGRID_FORMAT_RENAME, MF_GRAYED);
  // The hit test took the tab control's client coordinates, but TrackPopupMenu wants screen
  // coordinates. The choice comes back to the dialog as a WM_COMMAND, through the message map.
  POINT screen = point;
  ::ClientToScreen(m_formTabs, &screen);
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

void qzGridCtseDlg::OnFormatRename()
{
  QzGridCtseForm* form = m_contents.GetFormat(m_currentTab);
  if (!form) return;
  QzStringEditDlg dlg(this);
  dlg.m_strCaption = L"Rename Format";
  dlg.m_strText = (const wchar_t*)form->GetId();
  if (dlg.DoModal() != IDOK) return;
  const Qz_WString name = (LPCWSTR)dlg.m_strText;
  if (!QzGridCtseContents::IsUsableFormatId(name) || IsFormatNameUsed(name, m_currentTab)) {
    ::MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The old id is recorded before SetId replaces it; afterwards it would be lost to the undo step.
  m_layout.Editor().Pending().AddIdAction(GUA_FORMAT_RENAMED, form->GetId());
  form->SetId(name);
  m_layout.Editor().CommitUndoStep();
  SyncTabTexts();
}

void qzGridCtseDlg::OnFormatAddNew()
{
  QzGridCtseForm* form = NewFormat(MakeUniqueFormatName(L"Format"));
  if (!form) return;
  m_contents.AppendFormat(form);
  AppendFormatTab(form);
  m_currentTab = m_contents.GetFormatCount() - 1;
  ShowFormat(m_currentTab);
  m_layout.Editor().Pending().AddAction(GUA_FORMAT_ADDED);
  m_layout.Editor().CommitUndoStep();
}

void qzGridCtseDlg::OnFormatDelete()
{
  // The delete and its undo data make one step. When the delete was refused there is nothing to
  // commit.
  if (DeleteCurrentFormat(&m_layout.Editor().Pending())) m_layout.Editor().CommitUndoStep();
}

void qzGridCtseDlg::OnFormatCopyAdd()
{
  const int cur = m_currentTab >= 0 ? m_currentTab : 0;
  QzGridCtseForm* form = m_contents.GetFormat(cur);
  if (!form) return;
  // The copy is made by way of XML: the form is written to an element and a new form is read from
  // it. The new id is passed separately, since the copy may not share its source's name.
  Qz_DOMElement element;
  element.SetTag(L"format");
  if (!form->WriteXml(element)) return;
  if (AddFormatFromElement(MakeUniqueFormatName(form->GetId()), element, &m_layout.Editor().Pending()))
    m_layout.Editor().CommitUndoStep();
}

void qzGridCtseDlg::OnTabChange(NMHDR* hdr, LRESULT* result)
{
  *result = 0;
  if (!m_bReady) return;
  if (hdr->idFrom == IDC_QZGRID_FORMTABS) {
    // The notification comes after the control has changed its selection, so the index read here
    // is already the new one.
    m_currentTab = GetCurrentFormatIndex();
    ShowFormat(m_currentTab);
    return;
  }
  SwitchView((int)::SendMessageW(m_viewTabs, TCM_GETCURSEL, 0, 0));
}

// ---------------------------------------------------------------- views

int qzGridCtseDlg::SaveFromSource(void* dialog, const Qz_WString& text)
{
  qzGridCtseDlg* self = static_cast<qzGridCtseDlg*>(dialog);
  return self->SaveText(text);
}

void qzGridCtseDlg::SwitchView(int view)
{
  if (view == 1 && !m_bSourceShown) {
    // If the source cannot be shown, the view tab goes back to the layout and no window has been
    // hidden yet.
    if (!SwitchToSource(m_source, m_contents)) {
      ::SendMessageW(m_viewTabs, TCM_SETCURSEL, 0, 0);
      return;
    }
    m_bSourceShown = 1;
    m_layout.ShowWindow(SW_HIDE);
    m_pane.ShowWindow(SW_HIDE);
    ::ShowWindow(m_formTabs, SW_HIDE);
    return;
  }
  if (view != 0 || !m_bSourceShown) return;
  const int step = SwitchToLayout(m_source, m_contents, m_bSavedOnce, &qzGridCtseDlg::SaveFromSource, this);
  // The user stays in the source view, so only the tab is set back. Doing that by message sends no
  // notification and does not lead back here.
  if (step == SBS_STAY) {
    ::SendMessageW(m_viewTabs, TCM_SETCURSEL, 1, 0);
    return;
  }
  m_bSourceShown = 0;
  if (step == SBS_SAVE_AND_RELOAD || step == SBS_RELOAD) {
    // A reload of the layout's own text keeps its unsaved edits and their undo.
    if (step == SBS_SAVE_AND_RELOAD || !m_layout.IsModified()) m_layout.ClearUndo();
    RebuildFormatTabs();
  }
  ::ShowWindow(m_formTabs, SW_SHOW);
  m_layout.ShowWindow(SW_SHOW);
  m_pane.ShowWindow(SW_SHOW);
  m_layout.SetFocus();
}

// ---------------------------------------------------------------- layout

void qzGridCtseDlg::RedrawLayout()
{
  if (!m_layout.GetSafeHwnd()) return;
  // The scroll ranges are brought up to date before the repaint, so that the layout is drawn at a
  // valid scroll position.
  m_layout.UpdateHorzScroll();
  m_layout.UpdateVertScroll();
  m_layout.Invalidate();
}

void qzGridCtseDlg::OnLayoutNotify(NMHDR* hdr, LRESULT* result)
{
  *result = 0;
  const GridLayoutNotify* n = reinterpret_cast<const GridLayoutNotify*>(hdr);
  if (hdr->code == GNC_EDIT_PROPERTIES) {
    m_pane.SetFocus();
    return;
  }
  if (hdr->code == GNC_SIZING) {
    // While a column is being dragged only the status bar follows; the return below spares the
    // pane a refill at each mouse move. Without such a column the panes are blanked.
    QzGridCtseForm* form = m_contents.GetFormat(GetCurrentFormatIndex());
    const Qz_GridUnit* column = form ? form->GetColumn(n->index) : nullptr;
    SetPanes(column ? SubCellsResizingTexts(n->index, column->width, n->value) : std::array<Qz_WString, kPaneCount>{});
    return;
  }
  SyncTabTexts();
  CXTPPropertyGridItem* selected = m_pane.GetSelectedItem();
  if ((n->value & 2) && selected && selected->IsSelected()) m_pane.SetFocus();
  ShowProperties(m_layout.GetSelectedCount() >= 1 ? n->band : -1);
  m_layout.Invalidate();
  UpdateStatusBar();
}

// Returns the message box's own answer, IDYES, IDNO or IDCANCEL, so the caller has three cases to
// handle.
int qzGridCtseDlg::AskRetainMergedCells()
{
  return MessageBox(L"The selected cells have some attribute which value is not same as default.\r\n"
                    L"Would you like to save the information of these cells?",
                    AfxGetAppName(), MB_YESNOCANCEL | MB_ICONINFORMATION);
}

int qzGridCtseDlg::ChooseEditMode(int command, int columnsEnabled, int rowsEnabled)
{
  QzSelectModeDlg dlg(this);
  dlg.m_nMode = command;
  dlg.EnableModes(columnsEnabled, rowsEnabled);
  return dlg.DoModal() == IDOK ? dlg.m_nMode : GMC_CANCEL;
}

int qzGridCtseDlg::ChoosePasteMode()
{
  QzSelectPasteModeDlg dlg(this);
  return dlg.DoModal() == IDOK ? dlg.m_nMode : GMC_CANCEL;
}

void qzGridCtseDlg::ShowInformation(const wchar_t* text)
{
  MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- property pane

void qzGridCtseDlg::ShowProperties(int band)
{
  if (!m_paneView) return;
  // Filling the pane may raise notifications that look like edits, and OnPropertyGridNotify
  // ignores them while m_bReady is 0. The old value is put back rather than 1, because during
  // start-up it must stay 0.
  const int ready = m_bReady;
  m_bReady = 0;
  m_paneView->ShowProperties(m_target, band);
  m_bReady = ready;
}

LRESULT qzGridCtseDlg::OnPropertyGridNotify(WPARAM code, LPARAM item)
{
  if (!m_paneView || !m_bReady) return 0;
  CXTPPropertyGridItem* button = (CXTPPropertyGridItem*)item;
  if (code == TKPGN_INPLACEBUTTON && button) {
    Qz_WString name = (LPCWSTR)button->GetCaption();
    // A caption may carry an addition in brackets: "SubCell (2)" is cut to "SubCell" before the
    // comparison. That one button opens the sub-cell editor; everything else goes to the pane
    // view.
    const int marker = name.Find(L" (");
    if (marker >= 0) name = name.Left(marker);
    if (name.CompareNoCase(L"SubCell") == 0) {
      EditSubCells();
      return 0;
    }
  }
  const LRESULT answer = m_paneView->OnPropertyGridNotify(m_target, code, (CXTPPropertyGridItem*)item);
  RedrawLayout();
  UpdateStatusBar();
  return answer;
}

int qzGridCtseDlg::EditSubCells()
{
  QzGridCtseForm* form = m_contents.GetFormat(GetCurrentFormatIndex());
  const int band = m_layout.GetAnchorBand(), index = m_layout.GetAnchorIndex();
  if (!form || band < 0 || index < 0) return 0;
  // The sub-cells are edited on a form of their own. The real form changes only when that dialog
  // was saved and ApplySubCells accepts the result, and then as a single undo step.
  QzGridCtseForm work(m_service ? m_service->GetComponent() : nullptr);
  if (!PrepareSubCells(*form, band, index, work)) return 0;
  QzGridCtseSubDlg dlg(this, this, &work, m_service, m_layout);
  if (dlg.DoModal() == QZCE_RUN_SAVED &&
      ApplySubCells(*form, &m_layout.Editor().Pending(), band, index, dlg.Result()))
    m_layout.Editor().CommitUndoStep();
  RedrawLayout();
  UpdateStatusBar();
  // 1 means that the editor was opened, even if the user cancelled it; 0 means there was no cell
  // to edit.
  return 1;
}

// ---------------------------------------------------------------- status bar

void qzGridCtseDlg::SetPane(int pane, const wchar_t* text)
{
  if (m_status) ::SendMessageW(m_status, SB_SETTEXTW, pane, (LPARAM)text);
}

void qzGridCtseDlg::SetPanes(const std::array<Qz_WString, kPaneCount>& texts)
{
  for (int i = 0; i < kPaneCount; ++i) SetPane(i, (const wchar_t*)texts[i]);
}

void qzGridCtseDlg::UpdateStatusBar()
{
  const QzGridCtseForm* form = m_contents.GetFormat(GetCurrentFormatIndex());
  if (!m_layout.GetSafeHwnd() || !form) {
    SetPanes({});
    return;
  }
  SetPanes(SubCellsStatusTexts(SubCellsStatusOf(*form)));
}

// ---------------------------------------------------------------- save and close

int qzGridCtseDlg::HasUnsavedChanges()
{
  return (m_source.GetSafeHwnd() && m_source.IsModified()) || m_layout.IsModified();
}

// The way to the service for both views. Nothing is marked as saved unless SetXml accepted the
// text. The layout's own mark is left to OnSave.
int qzGridCtseDlg::SaveText(const Qz_WString& text)
{
  if (!m_service || !m_service->SetXml(text)) return 0;
  m_source.SetSavePoint();
  m_bSavedOnce = 1;
  return 1;
}

// Only warns; the save goes on whatever the user reads. A sole format "Format0" passes quietly
// when the component's "format" property names it too, while several formats are not checked at
// all.
void qzGridCtseDlg::WarnFormatId()
{
  if (m_contents.GetFormatCount() != 1) return;
  const Qz_WString& id = m_contents.GetFormat(0)->GetId();
  if (qz_stricmp2W(id, kDefaultFormat) == 0) return;
  Qz_WString property;
  Qz_ExprObject* component = m_service ? dynamic_cast<Qz_ExprObject*>(m_service->GetComponent()) : nullptr;
  Qz_Variant value;
  if (m_run.pCompItem && component && component->GetProperty(L"format", nullptr, value) == 0)
    property = value.ToString();
  if (!property.IsEmpty() && qz_stricmp2W(property, id) == 0) return;
  MessageBox(L"This grid contents has only one format,\nbut its ID is not \"Default\" or the \"format\" property of the "
             L"grid component has a different value or not specified.\nSince the reason, the grid component would be "
             L"not loading properly contents at runtime.",
             L"No \"Default\" format exist", MB_OK | MB_ICONEXCLAMATION);
}

// Only a save that reached the service counts as saved: a refused text
// leaves the run's answer as it was.
void qzGridCtseDlg::OnSave()
{
  if (!m_service) return;
  Qz_WString text;
  if (m_bSourceShown) {
    CString sourceText;
    m_source.GetText(sourceText);
    text = (LPCWSTR)sourceText;
    // A text that does not load whole is not saved: the grid would lose
    // what the editor cannot read.
    if (!SourceTextLoadsWhole(text)) {
      MessageBox(L"The contents text is not valid grid contents; nothing is saved.", L"Grid Contents Editor",
                 MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // The layout takes over the text being saved, so both views hold the same contents. Its undo
    // steps belong to the forms just replaced and are dropped. The format id is checked only
    // afterwards, because WarnFormatId looks at the loaded formats.
    m_contents.LoadContentsXml(text);
    m_layout.ClearUndo();
    RebuildFormatTabs();
    WarnFormatId();
  } else {
    WarnFormatId();
    if (!m_contents.GetContentsXml(text)) return;
  }
  // The layout counts as saved only once the service took the text.
  if (!SaveText(text) || m_bSourceShown) return;
  // Reached only from the layout view; in the source view the layout window is hidden and could
  // not take the focus.
  m_layout.MarkSaved();
  m_layout.SetFocus();
}

void qzGridCtseDlg::OnCancel()
{
  if (HasUnsavedChanges()) {
    const int answer = MessageBox(kSaveChangesText, kSaveChangesCaption, MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      OnSave();
      if (HasUnsavedChanges()) return;  // the save was refused: the editor stays open
      EndDialog(QZCE_RUN_SAVED);
      return;
    }
  }
  // Discarding the latest edits does not take back an earlier Save: the service still holds that
  // text, so the answer remains "saved".
  EndDialog(m_bSavedOnce ? QZCE_RUN_SAVED : QZCE_RUN_NOT_SAVED);
}

// ---------------------------------------------------------------- messages

BOOL qzGridCtseDlg::PreTranslateMessage(MSG* msg)
{
  if (QzGridPaneSelectAll(m_pane.GetSafeHwnd(), *msg)) return TRUE;
  if (m_layoutAccel && m_sourceAccel) {
    // In the source view the accelerators work for the whole dialog. In the layout view they work
    // only while the layout has the focus, so that keys typed in the property pane stay there.
    if (m_bSourceShown) {
      if (::TranslateAcceleratorW(m_hWnd, m_sourceAccel, msg)) return TRUE;
    } else if (::GetFocus() == m_layout.GetSafeHwnd()) {
      if (::TranslateAcceleratorW(m_layout.GetSafeHwnd(), m_layoutAccel, msg)) return TRUE;
    }
  }
  // The key codes from VK_PRIOR to VK_DOWN are Page Up, Page Down, End, Home and the four arrows.
  // They are caught here because the dialog manager would otherwise use the arrows to move the
  // focus.
  if (msg->message == WM_KEYDOWN && !m_bSourceShown && ::GetFocus() == m_layout.GetSafeHwnd() &&
      msg->wParam >= VK_PRIOR && msg->wParam <= VK_DOWN)
    return m_layout.OnNavigationKey((UINT)msg->wParam);
  if ((msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP) && msg->hwnd == m_formTabs &&
      !m_bSourceShown)
    ShowFormatMenu(CPoint((short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam)), msg->message);
  if (m_bReady && m_btnSave.GetSafeHwnd()) {
    // Looked at with each message, so no edit has to report itself. The button is touched only
    // when its state must change, which avoids needless repainting.
    const BOOL enable = HasUnsavedChanges() ? TRUE : FALSE;
    if (m_btnSave.IsWindowEnabled() != enable) m_btnSave.EnableWindow(enable);
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void qzGridCtseDlg::OnContextMenu(CWnd* wnd, CPoint point)
{
  if (m_bSourceShown && wnd && wnd->GetSafeHwnd() == m_source.GetSafeHwnd() && m_sourceCommands)
    TrackSourceContextMenu(*m_sourceCommands, this, point, GridCtseInstance());
}

void qzGridCtseDlg::OnSourceCommand(UINT id)
{
  // A source command that arrives while the layout is shown is ignored, so it cannot change the
  // hidden text.
  if (m_bSourceShown && m_sourceCommands) m_sourceCommands->OnCommand(id);
}
