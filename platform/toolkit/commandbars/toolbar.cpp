// Controls of bars and the toolbar: a native toolbar control whose buttons
// are made from the controls, with icons from the image manager, tool tips,
// and update of its buttons through its owner at idle time.
#include <tk/commandbars.h>
#include "cbint.h"
#include <commctrl.h>
#include <windowsx.h>

#ifndef RT_TOOLBAR
#define RT_TOOLBAR MAKEINTRESOURCEW(241)
#endif

// ---------------------------------------------------------------------------
// Controls

CTkControl::CTkControl(int type, UINT id, LPCWSTR caption) : m_nType(type), m_nID(id) {
  if (caption) m_strCaption = caption;
}

// The control owns its submenu handle, so a menu passed to SetSubMenu must not be destroyed by the
// caller.
CTkControl::~CTkControl() {
  if (m_hSubMenu) ::DestroyMenu(m_hSubMenu);
}

// A change travels from the control to its list and from there to the callback the bar has set,
// which rebuilds the native buttons. A control outside a list tells nobody.
void CTkControl::Changed() {
  if (m_pControls) m_pControls->Changed();
}

// An empty caption stands for the text of the command, looked up on each call. Id 0 has no
// command, so its empty caption is returned as it is.
CString CTkControl::GetCaption() const {
  if (!m_strCaption.IsEmpty() || m_nID == 0) return m_strCaption;
  return tkcb::CommandText(m_nID);
}

void CTkControl::SetCaption(LPCWSTR caption) {
  m_strCaption = caption ? caption : L"";
  Changed();
}

CString CTkControl::GetTooltip() const {
  if (!m_strTooltip.IsEmpty() || m_nID == 0) return m_strTooltip;
  return tkcb::CommandText(m_nID);
}

// Changed isn't called, because GetButtonTip reads the text when a tip is about to show and the
// buttons don't hold it.
void CTkControl::SetTooltip(LPCWSTR tip) { m_strTooltip = tip ? tip : L""; }

void CTkControl::SetVisible(BOOL visible) {
  // Setting the same state again returns early, which spares the bar a full rebuild.
  if (m_bVisible == (visible ? TRUE : FALSE)) return;
  m_bVisible = visible ? TRUE : FALSE;
  Changed();
}

void CTkControl::SetBeginGroup(BOOL begin) {
  m_bBeginGroup = begin ? TRUE : FALSE;
  Changed();
}

void CTkControl::SetStyle(int style) {
  m_nStyle = style;
  Changed();
}

// Takes ownership of the handle and destroys the former one, unless it is the same menu. Null just
// drops the current submenu.
void CTkControl::SetSubMenu(HMENU copy) {
  if (m_hSubMenu && m_hSubMenu != copy) ::DestroyMenu(m_hSubMenu);
  m_hSubMenu = copy;
}

CTkControls::CTkControls() = default;
CTkControls::~CTkControls() {
  // RemoveAll reports a change, so the callback is cleared first. Otherwise it would call into an
  // owner that is itself being destroyed.
  m_pfnChange = nullptr;
  RemoveAll();
}

void CTkControls::SetOnChange(void (*onChange)(void*), void* context) {
  m_pfnChange = onChange;
  m_pChangeContext = context;
}

// While an update is open the change is only noted, and EndUpdate reports it once. Adding 20
// buttons that way costs one rebuild instead of 20.
void CTkControls::Changed() {
  if (m_nUpdating > 0) m_bPending = TRUE;
  else if (m_pfnChange) m_pfnChange(m_pChangeContext);
}

void CTkControls::EndUpdate() {
  // Only the outermost EndUpdate reports: with a count of 2 the first call goes to 1 and stays
  // silent, the second reaches 0 and sends the pending change. An extra call at 0 does nothing.
  if (m_nUpdating > 0 && --m_nUpdating == 0 && m_bPending) {
    m_bPending = FALSE;
    Changed();
  }
}

// A position below 0 or at or past the end appends. The list owns the new control, and the
// returned pointer holds until Remove or RemoveAll. Outside an update the bar is rebuilt before
// this returns, and again for setters called on the result.
CTkControl* CTkControls::Add(int type, UINT id, LPCWSTR caption, int before) {
  CTkControl* control = new CTkControl(type, id, caption);
  control->m_pControls = this;
  if (before < 0 || before >= GetCount()) m_controls.Add(control);
  else m_controls.InsertAt(before, control);
  Changed();
  return control;
}

BOOL CTkControls::Remove(int index) {
  if (index < 0 || index >= GetCount()) return FALSE;
  delete m_controls[index];
  // The pointer must leave the array before Changed runs, because the rebuild walks the array and
  // would meet the deleted control.
  m_controls.RemoveAt(index);
  Changed();
  return TRUE;
}

void CTkControls::RemoveAll() {
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i) delete m_controls[i];
  m_controls.RemoveAll();
  Changed();
}

CTkControl* CTkControls::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_controls[index] : nullptr;
}

// With duplicate ids the first control in the list is found.
CTkControl* CTkControls::FindControl(UINT id) const {
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]->GetID() == id) return m_controls[i];
  return nullptr;
}

// ---------------------------------------------------------------------------
// Toolbar

IMPLEMENT_DYNAMIC(CTkToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CTkToolBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTkToolBar::CTkToolBar() {
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
  m_controls.SetOnChange(&CTkToolBar::OnControlsChanged, this);
}

CTkToolBar::~CTkToolBar() {
  // The callback goes first, since m_controls is destroyed after this body and must not reach a
  // half-destroyed bar. The window goes before the image list it draws from.
  m_controls.SetOnChange(nullptr, nullptr);
  if (m_hWnd) DestroyWindow();
  if (m_hImages) ImageList_Destroy(m_hImages);
  delete m_pOwnImages;
}

void CTkToolBar::OnControlsChanged(void* self) {
  auto* bar = static_cast<CTkToolBar*>(self);
  // Changes made before the window exists are not lost: CreateNative builds the buttons from the
  // controls once it is there.
  if (bar->m_hWnd) bar->RebuildButtons();
}

// A bar that belongs to command bars shares their image manager. Any other bar makes its own on
// first use, and only that one is deleted by the destructor.
CTkImageManager* CTkToolBar::GetImageManager() {
  if (m_pCommandBars) return m_pCommandBars->GetImageManager();
  if (!m_pOwnImages) m_pOwnImages = new CTkImageManager;
  return m_pOwnImages;
}

BOOL CTkToolBar::CreateNative(DWORD style, CWnd* parent, UINT id) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  m_dwStyle = style & CBRS_ALL;
  // The control-bar bits are kept in m_dwStyle and removed here, because the native control would
  // read the same low bits as toolbar styles. The CCS_ styles stop it from moving or sizing
  // itself, which is left to the bar layout.
  DWORD native = (style & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_LIST |
                 CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (!CWnd::Create(TOOLBARCLASSNAMEW, nullptr, native, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  // The control must know the structure size before any button is added, so this comes ahead of
  // RebuildButtons.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  // With TBSTYLE_LIST this shows text only on buttons that have BTNS_SHOWTEXT, which
  // RebuildButtons sets one by one.
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT));
  RebuildButtons();
  return TRUE;
}

BOOL CTkToolBar::CreateToolBar(DWORD style, CWnd* parent, UINT id) {
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  m_bVisible = (style & WS_VISIBLE) != 0;
  if (!CreateNative(style, parent, id)) return FALSE;
  SetOwner(parent);
  return TRUE;
}

// Reads the toolbar resource and appends a button control for each command id to those already
// there. The images must load before any control is added, so a failure leaves the controls as
// they were.
BOOL CTkToolBar::LoadToolBar(UINT id) {
  LPCWSTR name = MAKEINTRESOURCEW(id);
  HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
  HRSRC found = module ? ::FindResourceW(module, name, RT_TOOLBAR) : nullptr;
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const WORD* data = loaded ? (const WORD*)::LockResource(loaded) : nullptr;
  DWORD bytes = found ? ::SizeofResource(module, found) : 0;
  // version, width, height, count, then count ids (0: a separator)
  if (!data || bytes < 8 || data[0] != 1 || bytes < 8u + 2u * data[3]) return FALSE;
  if (!GetImageManager()->SetIcons(id)) return FALSE;
  // The cell size must be set before EndUpdate, whose rebuild sizes the image list by it.
  m_sizeCell = CSize(data[1], data[2]);
  m_controls.BeginUpdate();
  BOOL group = FALSE;
  for (int i = 0; i < data[3]; ++i) {
    UINT command = data[4 + i];
    if (command == 0) {
      group = TRUE;
      continue;
    }
    CTkControl* control = m_controls.Add(TK_CONTROL_BUTTON, command);
    // A separator isn't a control of its own but a mark on the next one. The ids 100, 0, 101 give
    // two controls, and the second begins a group. Separators in a row count as one, a trailing
    // one is dropped, and the first control of an empty bar gets none.
    control->SetBeginGroup(group && m_controls.GetCount() > 1);
    group = FALSE;
  }
  m_controls.EndUpdate();
  return TRUE;
}

// Large icons double the cell of the resource, so 16 by 15 becomes 32 by 30.
CSize CTkToolBar::GetIconSize() const {
  const BOOL large = m_pCommandBars && m_pCommandBars->GetCommandBarsOptions()->bLargeIcons;
  return large ? CSize(m_sizeCell.cx * 2, m_sizeCell.cy * 2) : m_sizeCell;
}

// Throws all native buttons away and makes them anew from the controls. Native positions don't
// match control indexes, since separators are added and window lists skipped, so other code should
// find buttons by command id. The enabled state starts out on and is corrected by the next
// OnUpdateCmdUI.
void CTkToolBar::RebuildButtons() {
  if (!m_hWnd) return;
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  CTkImageManager* images = GetImageManager();
  const CSize cell = GetIconSize();
  HIMAGELIST list = ImageList_Create(cell.cx, cell.cy, ILC_COLOR32 | ILC_MASK, m_controls.GetCount(), 4);
  CArray<TBBUTTON, const TBBUTTON&> buttons;
  CStringArray texts;
  // b.iString points into these strings, so they must live until TB_ADDBUTTONSW has been sent.
  texts.SetSize(m_controls.GetCount());
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    CTkControl* control = m_controls.GetAt(i);
    if (control->GetType() == TK_CONTROL_WINDOWLIST) continue;
    // The separator is hidden together with the control that begins the group. None is put before
    // the first button.
    if (control->GetBeginGroup() && buttons.GetSize() > 0) {
      TBBUTTON sep{};
      sep.iBitmap = 6;
      sep.fsStyle = BTNS_SEP;
      sep.fsState = control->IsVisible() ? 0 : TBSTATE_HIDDEN;
      buttons.Add(sep);
    }
    TBBUTTON b{};
    b.idCommand = (int)control->GetID();
    b.fsState = TBSTATE_ENABLED | (control->IsVisible() ? 0 : TBSTATE_HIDDEN);
    b.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    b.iBitmap = I_IMAGENONE;
    HICON icon = images->GetIcon(control->GetID());
    int style = control->GetStyle();
    BOOL showIcon = icon && style != TK_STYLE_CAPTION;
    // Without an icon the caption is shown whatever the style, so a button is never left blank for
    // lack of an image. With one, TK_STYLE_CAPTION shows text only and TK_STYLE_ICONANDCAPTION
    // both.
    BOOL showCaption = style == TK_STYLE_CAPTION || style == TK_STYLE_ICONANDCAPTION || !icon;
    if (showIcon) b.iBitmap = ImageList_AddIcon(list, icon);
    if (showCaption) {
      texts[i] = control->GetCaption();
      b.fsStyle |= BTNS_SHOWTEXT;
      b.iString = (INT_PTR)(LPCWSTR)texts[i];
    }
    buttons.Add(b);
  }
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(cell.cx, cell.cy));
  SendMessage(TB_SETIMAGELIST, 0, (LPARAM)list);
  // The former list is destroyed only after the control has been given the new one, so it never
  // holds a dead handle.
  if (m_hImages) ImageList_Destroy(m_hImages);
  m_hImages = list;
  if (buttons.GetSize()) SendMessage(TB_ADDBUTTONSW, (WPARAM)buttons.GetSize(), (LPARAM)buttons.GetData());
  SendMessage(TB_AUTOSIZE);
  if (m_pCommandBars) m_pCommandBars->RecalcLayout();
}

// The width is the largest right edge among the buttons that aren't hidden, and the height is that
// of one button, from the high word of TB_GETBUTTONSIZE. The requested length and mode are
// ignored, so the bar is measured as a single row.
CSize CTkToolBar::CalcDynamicLayout(int, DWORD) {
  if (!m_hWnd) return CSize(0, 0);
  int count = (int)SendMessage(TB_BUTTONCOUNT);
  DWORD size = (DWORD)SendMessage(TB_GETBUTTONSIZE);
  int right = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, i, (LPARAM)&b);
    if (b.fsState & TBSTATE_HIDDEN) continue;
    CRect r;
    if (SendMessage(TB_GETITEMRECT, i, (LPARAM)&r) && r.right > right) right = r.right;
  }
  return CSize(right + m_cxLeftBorder + m_cxRightBorder, HIWORD(size) + m_cyTopBorder + m_cyBottomBorder);
}

CSize CTkToolBar::CalcFixedLayout(BOOL, BOOL) { return CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK); }

void CTkToolBar::SetVisible(BOOL visible) {
  m_bVisible = visible ? TRUE : FALSE;
  if (m_hWnd) ShowWindow(m_bVisible ? SW_SHOWNA : SW_HIDE);
  if (m_pCommandBars) m_pCommandBars->RecalcLayout();
}

namespace {

// Updates one button: enabled and checked states of the native button.
class CTkButtonCmdUI : public CCmdUI {
 public:
  HWND bar = nullptr;
  void Enable(BOOL on) override {
    // CCmdUI::DoUpdate reads this flag. If it stayed FALSE, a command without a handler count as
    // untouched and could be disabled after an update handler had set its state.
    m_bEnableChanged = TRUE;
    BOOL now = (BOOL)::SendMessageW(bar, TB_ISBUTTONENABLED, m_nID, 0) != 0;
    // The state is sent only when it differs, which keeps the idle updates from redrawing the
    // button each time.
    if (now != (on != FALSE)) ::SendMessageW(bar, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? 1 : 0, 0));
  }
  void SetCheck(int check) override {
    BOOL now = (BOOL)::SendMessageW(bar, TB_ISBUTTONCHECKED, m_nID, 0) != 0;
    if (now != (check != 0)) ::SendMessageW(bar, TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? 1 : 0, 0));
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  // Captions come from the controls, so a text set by an update handler is ignored.
  void SetText(LPCWSTR) override {}
};

}  // namespace

void CTkToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  // A bar in a dialog is updated against the dialog that hosts it.
  CCmdTarget* route = m_pCommandBars ? UpdateTarget(target) : GetOwner();
  if (!route || !m_hWnd) return;
  CTkButtonCmdUI state;
  state.bar = m_hWnd;
  state.m_nIndexMax = (UINT)m_controls.GetCount();
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    CTkControl* control = m_controls.GetAt(i);
    // Hidden controls are left out and keep their last state until an update after they are shown
    // again.
    if (control->GetType() == TK_CONTROL_WINDOWLIST || !control->IsVisible()) continue;
    state.m_nIndex = (UINT)i;
    state.m_nID = control->GetID();
    state.DoUpdate(route, disableIfNoHandler);
  }
}

// The control's own tip comes first, then the text of the command, then the caption. The
// ampersands are removed and the shortcut is added, so a caption &Save with the key Ctrl+S gives
// Save (Ctrl+S). An empty result means no tip.
CString CTkToolBar::GetButtonTip(UINT id) {
  CTkCommandBarsOptions* options = m_pCommandBars ? m_pCommandBars->GetCommandBarsOptions() : nullptr;
  if (options && !options->bShowScreenTips) return CString();
  CTkControl* control = m_controls.FindControl(id);
  CString tip = control ? control->GetTooltip() : tkcb::CommandText(id);
  if (tip.IsEmpty() && control) tip = control->GetCaption();
  tip.Remove(L'&');
  if (m_pCommandBars && (!options || options->bShowShortcutsInTips)) {
    CString key = m_pCommandBars->GetShortcutManager()->GetKeyText(id);
    if (!key.IsEmpty() && !tip.IsEmpty()) tip += L" (" + key + L")";
  }
  return tip;
}

LRESULT CTkToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    auto* hdr = (NMHDR*)lParam;
    if (hdr->code == TTN_GETDISPINFOW) {
      auto* info = (NMTTDISPINFOW*)lParam;
      static CString tip;  // lives until the tool tip has copied it
      tip = GetButtonTip((UINT)hdr->idFrom);
      info->lpszText = const_cast<LPWSTR>((LPCWSTR)tip);
      info->hinst = nullptr;
      return 0;
    }
  }
  if (message == WM_CONTEXTMENU && m_pCommandBars) {
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // The point -1, -1 means the menu was asked for with the keyboard. It then opens at the bar's
    // top left corner, in screen coordinates as ShowContextMenu gets them for the mouse.
    if (pt.x == -1 && pt.y == -1) {
      CRect r;
      GetWindowRect(&r);
      pt = r.TopLeft();
    }
    m_pCommandBars->ShowContextMenu(pt);
    return 0;
  }
  // The native toolbar handles its own children's notifications.
  return CWnd::WindowProc(message, wParam, lParam);
}

// Default hands the message to the native toolbar, which draws the buttons; the painting of
// CControlBar is bypassed.
void CTkToolBar::OnPaint() { Default(); }
BOOL CTkToolBar::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

void CTkToolBar::OnDestroy() {
  // The image list belongs to this object, so the control gives it up before it goes.
  SendMessage(TB_SETIMAGELIST, 0, 0);
  Default();
}
