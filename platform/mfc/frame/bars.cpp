// Control bars: their part of the frame layout, idle update, delayed show and
// hide, commands to the owner; the status bar over the system control.
#include "mfclayer/frame.h"
#include "mfclayer/dock.h"
#include <algorithm>
#include <vector>

// Gives control bars their common behaviour and builds the status bar on it. In a layout pass the
// parent sends WM_SIZEPARENT, and a visible bar cuts its strip from the rectangle that is left.
// DelayShow only records a wish, which layout already honours through IsVisible and the next idle
// update carries out on the window. That idle pass then lets a visible bar refresh its items
// through OnUpdateCmdUI. CStatusBar keeps its panes in an array of its own and pushes widths and
// texts from there to the system control.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

namespace {
// DrawGripper's lines are 3 pixels thick and start at offsets 1 and 4, so they cover pixels 1 to 6
// and end within these 7.
const int kGripperRoom = 7;  // what a gripper of two lines takes from the inside
}
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

// ---------------------------------------------------------------------------
// CControlBar

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

// The dock bar and the frame both hold plain pointers to this bar, so it leaves both before its
// memory goes.
CControlBar::~CControlBar() {
  if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  delete m_pDockContext;
  m_pDockContext = nullptr;
}

// A dock site set earlier is kept. Otherwise the direct parent is taken if it is a frame, else the
// nearest parent frame, which is also the choice for a bar without a window. The docking context
// is made once and survives a later call with style 0.
void CControlBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle;
  if (!m_pDockSite) {
    CWnd* parent = m_hWnd ? GetParent() : nullptr;
    m_pDockSite = (parent && parent->IsFrameWnd()) ? static_cast<CFrameWnd*>(parent) : GetParentFrame();
  }
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  if (dockStyle && !m_pDockContext) m_pDockContext = new CDockContext(this);
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }

BOOL CControlBar::IsDockBar() const { return FALSE; }

void CControlBar::OnBarStyleChange(DWORD, DWORD) {
  if (m_hWnd) Invalidate();
}

void CControlBar::DrawGripper(CDC* dc, const CRect& rect) {
  if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating()) return;
  COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  // A bar along the top or bottom gets upright lines at its left end; one at a side gets level
  // lines at its top.
  BOOL horz = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  for (int line = 0; line < 2; line++) {
    int at = 1 + line * 3;  // both lines within the gripper's room
    CRect r = horz ? CRect(rect.left + at, rect.top + 2, rect.left + at + 3, rect.bottom - 2)
                   : CRect(rect.left + 2, rect.top + at, rect.right - 2, rect.top + at + 3);
    dc->Draw3dRect(&r, light, dark);
  }
}

// Dragging needs both a docking context and a dock site; without either the click gets default
// handling.
void CControlBar::OnLButtonDown(UINT, CPoint point) {
  if (!m_pDockContext || !m_pDockSite) {
    Default();
    return;
  }
  // StartDrag gets screen coordinates here, as it does from a mini frame's caption.
  ClientToScreen(&point);
  m_pDockContext->StartDrag(point);
}

void CControlBar::OnLButtonDblClk(UINT, CPoint) {
  if (!m_pDockContext || !m_pDockSite) {
    Default();
    return;
  }
  m_pDockContext->ToggleDocking();
}

// Leaves the dock bar while the window handle still exists. The frame's list keeps the bar until
// the destructor runs.
void CControlBar::OnDestroy() {
  if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
  Default();
}

void CControlBar::SetBarStyle(DWORD style) {
  if (m_dwStyle == style) return;
  DWORD old = m_dwStyle;
  // The new style is stored before the hook runs, so an override that reads m_dwStyle sees the new
  // value.
  m_dwStyle = style;
  OnBarStyleChange(old, style);
}

void CControlBar::SetBorders(int left, int top, int right, int bottom) {
  m_cxLeftBorder = left;
  m_cyTopBorder = top;
  m_cxRightBorder = right;
  m_cyBottomBorder = bottom;
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  if (m_pDockSite) return m_pDockSite;
  CWnd* owner = GetOwner();
  if (owner && owner->IsFrameWnd()) return static_cast<CFrameWnd*>(owner);
  return GetParentFrame();
}

// A pending request outranks the window's real state: a bar waiting to be hidden counts as hidden
// though it is still on screen.
BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE);
}

void CControlBar::DelayShow(BOOL show) {
  // Clearing both flags first lets the last request win. Asking to show a bar that is visible but
  // waiting to hide just cancels the hide.
  m_nStateFlags &= ~(delayHide | delayShow);
  BOOL visible = m_hWnd && (GetStyle() & WS_VISIBLE);
  if (show && !visible) m_nStateFlags |= delayShow;
  else if (!show && visible) m_nStateFlags |= delayHide;
  if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
}

// The base size is the borders alone. The 32767 stands for as long as possible, and OnSizeParent
// cuts it down to the room there is.
CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize size(m_cxLeftBorder + m_cxRightBorder, m_cyTopBorder + m_cyBottomBorder);
  if (stretch) {
    if (horz) size.cx = 32767;
    else size.cy = 32767;
  }
  return size;
}

// The length is ignored here; a bar that can wrap or resize has to override this.
CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

CCmdTarget* CControlBar::UpdateTarget(CFrameWnd* target) {
  if (target) return target;
  return GetOwner();
}

// Shrinks the rectangle in place. With a left border of 2, a docked horizontal bar with a gripper
// starts its content at 2 + 7 = 9.
void CControlBar::CalcInsideRect(CRect& rect, BOOL horz) const {
  rect.left += m_cxLeftBorder;
  rect.top += m_cyTopBorder;
  rect.right -= m_cxRightBorder;
  rect.bottom -= m_cyBottomBorder;
  // A docked bar's gripper takes the leading edge.
  if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating()) {
    if (horz) rect.left += kGripperRoom;
    else rect.top += kGripperRoom;
  }
}

void CControlBar::DrawBorders(CDC* dc, CRect& rect) {
  UINT sides = 0;
  if (m_dwStyle & CBRS_BORDER_LEFT) sides |= BF_LEFT;
  if (m_dwStyle & CBRS_BORDER_TOP) sides |= BF_TOP;
  if (m_dwStyle & CBRS_BORDER_RIGHT) sides |= BF_RIGHT;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) sides |= BF_BOTTOM;
  // BF_ADJUST makes DrawEdge shrink the rectangle past the edges it drew, so DoPaint's gripper
  // lands inside them.
  if (sides) dc->DrawEdge(&rect, (m_dwStyle & CBRS_BORDER_3D) ? EDGE_ETCHED : BDR_SUNKENOUTER, sides | BF_ADJUST);
}

void CControlBar::DoPaint(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  DrawBorders(dc, r);
  DrawGripper(dc, r);
}

void CControlBar::OnPaint() {
  CPaintDC dc(this);
  DoPaint(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

// Takes this bar's strip from layout->rect and leaves the rest to the bars asked after it, so
// their order decides who gets the corners. From (0, 0, 800, 600) a top bar 30 high takes (0, 0,
// 800, 30), and the next bar starts at top 30.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = (AFX_SIZEPARENTPARAMS*)lParam;
  DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
  if (!layout || !align || !IsVisible()) return 0;  // a hidden bar takes no room
  BOOL horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  CRect avail(layout->rect);
  // A length of -1 asks for no particular length; the mode bits carry the direction and the
  // stretch.
  CSize size = (m_dwStyle & CBRS_SIZE_DYNAMIC)
                   ? CalcDynamicLayout(-1, (horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK) |
                                               (layout->bStretch ? LM_STRETCH : 0))
                   : CalcFixedLayout(layout->bStretch, horz);
  // Cuts a stretched 32767 to the width or height available, and gives 0 when the rectangle has
  // already been used up.
  size.cx = std::max(0L, std::min(size.cx, (LONG)avail.Width()));
  size.cy = std::max(0L, std::min(size.cy, (LONG)avail.Height()));
  CRect r = avail;
  if (align & CBRS_ALIGN_TOP) {
    r.bottom = r.top + size.cy;
    layout->rect.top += size.cy;
  } else if (align & CBRS_ALIGN_BOTTOM) {
    r.top = r.bottom - size.cy;
    layout->rect.bottom -= size.cy;
  } else if (align & CBRS_ALIGN_LEFT) {
    r.right = r.left + size.cx;
    layout->rect.left += size.cx;
  } else {
    r.left = r.right - size.cx;
    layout->rect.right -= size.cx;
  }
  // Bars along one direction stack, so their thickness adds up, while the longest one sets the
  // other extent.
  if (horz) {
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
  } else {
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
  }
  // Without a deferred-position handle the pass only measures: rect and sizeTotal are updated but
  // no window moves.
  if (layout->hDWP) AfxRepositionWindow(layout, m_hWnd, &r);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // A delayed show or hide takes effect now; the frame has laid out for it.
  BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
  UINT swp = 0;
  if ((m_nStateFlags & delayHide) && visible) swp = SWP_HIDEWINDOW;
  else if ((m_nStateFlags & delayShow) && !visible) swp = SWP_SHOWWINDOW;
  // Cleared before the window changes, so IsVisible goes by the real window style during the
  // messages that SetWindowPos sends.
  m_nStateFlags &= ~(delayHide | delayShow);
  if (swp) SetWindowPos(nullptr, 0, 0, 0, 0, swp | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The style is read again because the show or hide above may have changed it; hidden bars skip
  // the update.
  if (GetStyle() & WS_VISIBLE) {
    // The owning frame's route; a bar in a dialog asks its owner (UpdateTarget).
    CWnd* owner = GetOwner();
    CFrameWnd* target = (owner && owner->IsFrameWnd()) ? static_cast<CFrameWnd*>(owner) : nullptr;
    OnUpdateCmdUI(target, (BOOL)wParam);
  }
  return 0;
}

// The bar's own message map goes first. Unhandled commands and notifications go to the owner,
// whose answer is returned to the sender.
LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result)) return result;
  // What the bar's own map leaves of its children's commands goes to the owner.
  if (message == WM_COMMAND || message == WM_NOTIFY) {
    CWnd* owner = GetOwner();
    // An owner that is the bar itself would send the message straight back here without end.
    if (owner && owner->m_hWnd && owner->m_hWnd != m_hWnd) return owner->SendMessage(message, wParam, lParam);
  }
  return DefWindowProc(message, wParam, lParam);
}

// With m_bAutoDelete set the object must come from new, and nothing may touch it after its window
// is gone.
void CControlBar::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

// ---------------------------------------------------------------------------
// CStatusBar

namespace {

// Updates one pane: a disabled pane shows no text; a checked one pops out.
class CStatusCmdUI : public CCmdUI {
 public:
  // Must be set before DoUpdate runs, since the overrides below use it unchecked. m_nIndex selects
  // the pane.
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    // Marks that a handler has decided the state, so DoUpdate does not disable the pane for want
    // of one.
    m_bEnableChanged = TRUE;
    UINT style = bar->GetPaneStyle((int)m_nIndex);
    UINT wanted = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
    if (wanted != style) bar->SetPaneStyle((int)m_nIndex, wanted);
  }
  void SetCheck(int check) override {
    UINT style = bar->GetPaneStyle((int)m_nIndex);
    UINT wanted = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
    if (wanted != style) bar->SetPaneStyle((int)m_nIndex, wanted);
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(LPCWSTR text) override { bar->SetPaneText((int)m_nIndex, text); }
};

}  // namespace

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
  ON_MESSAGE(WM_GETTEXT, &CStatusBar::OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, &CStatusBar::OnGetTextLength)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() {
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = m_cyBottomBorder = 2;
}

CStatusBar::~CStatusBar() {
  // The window goes first, while this is still a CStatusBar and m_pData is valid, because messages
  // sent during destruction can still read the panes.
  if (m_hWnd) DestroyWindow();
  delete[] m_pData;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  // The CBRS bits describe the bar to the layout and are kept apart; they overlap other window
  // style bits, so they are masked out of the window style below.
  m_dwStyle = style & CBRS_ALL;
  // The bar is placed by its parent's layout, not by the control itself.
  DWORD windowStyle = (style & ~CBRS_ALL) | ctrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                      CCS_NORESIZE;
  // A grip makes sense only when the parent itself can be resized.
  if (parent && (parent->GetStyle() & WS_THICKFRAME)) windowStyle |= SBARS_SIZEGRIP;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  return CWnd::Create(STATUSCLASSNAMEW, nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id);
}

BOOL CStatusBar::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

// Replaces all panes. A missing string makes the result FALSE, but that pane stays with empty text
// and zero text width, and the rest are still set up. With ids null each pane gets id 0.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  delete[] m_pData;
  m_pData = nullptr;
  m_nCount = 0;
  if (count <= 0) return TRUE;
  m_pData = new AFX_STATUSPANE[count];
  m_nCount = count;
  BOOL ok = TRUE;
  // Before the window exists, texts are measured on the screen's device context with its default
  // font.
  CClientDC dc(m_hWnd ? this : nullptr);
  HFONT font = m_hWnd ? (HFONT)SendMessage(WM_GETFONT) : nullptr;
  HGDIOBJ old = font ? dc.SelectObject((HGDIOBJ)font) : nullptr;
  for (int i = 0; i < count; i++) {
    AFX_STATUSPANE& pane = m_pData[i];
    pane.nID = ids ? ids[i] : 0;
    pane.nStyle = SBPS_NORMAL;
    pane.cxText = 0;
    // Separators have no text of their own; they share the width that the other panes leave.
    if (pane.nID == ID_SEPARATOR) {
      pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
      continue;
    }
    if (!pane.strText.LoadString(pane.nID)) {
      AfxTrace(L"status bar: no string for indicator %u\n", pane.nID);
      ok = FALSE;
      continue;
    }
    // The width is fixed by the indicator's string. SetPaneText does not measure again, so longer
    // text will not widen the pane.
    pane.cxText = dc.GetTextExtent(pane.strText).cx;
  }
  if (old) dc.SelectObject(old);
  UpdateParts();
  return ok;
}

// Answers the first match, so an id shared by several panes, such as separators, finds the
// leftmost.
int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < m_nCount; i++)
    if (m_pData[i].nID == id) return i;
  return -1;
}

UINT CStatusBar::GetItemID(int index) const {
  const AFX_STATUSPANE* pane = Pane(index);
  return pane ? pane->nID : 0;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
  ::SetRectEmpty(rect);
  if (m_hWnd && Pane(index)) SendMessage(SB_GETRECT, index, (LPARAM)rect);
}

CString CStatusBar::GetPaneText(int index) const {
  const AFX_STATUSPANE* pane = Pane(index);
  return pane ? pane->strText : CString();
}

// Null text is stored as empty. Unchanged text succeeds without a message to the control, which
// spares a redraw on idle updates.
BOOL CStatusBar::SetPaneText(int index, LPCWSTR text, BOOL) {
  AFX_STATUSPANE* pane = Pane(index);
  if (!pane) return FALSE;
  CString value(text ? text : L"");
  if (pane->strText == value) return TRUE;
  pane->strText = value;
  ShowPaneText(index);
  return TRUE;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  const AFX_STATUSPANE* pane = Pane(index);
  id = pane ? pane->nID : 0;
  style = pane ? pane->nStyle : 0;
  width = pane ? pane->cxText : 0;
}

// The width is that of the text alone; UpdateParts adds the pane border.
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  AFX_STATUSPANE* pane = Pane(index);
  if (!pane) return;
  pane->nID = id;
  pane->nStyle = style;
  pane->cxText = width;
  UpdateParts();
}

UINT CStatusBar::GetPaneStyle(int index) const {
  const AFX_STATUSPANE* pane = Pane(index);
  return pane ? pane->nStyle : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
  AFX_STATUSPANE* pane = Pane(index);
  if (!pane || pane->nStyle == style) return;
  // Only the stretch bit affects the pane edges; other changes travel with the text that
  // ShowPaneText sends.
  BOOL layoutChanged = (pane->nStyle & SBPS_STRETCH) != (style & SBPS_STRETCH);
  pane->nStyle = style;
  if (layoutChanged) UpdateParts();
  else ShowPaneText(index);
}

void CStatusBar::ShowPaneText(int index) {
  AFX_STATUSPANE* pane = Pane(index);
  if (!m_hWnd || !pane) return;
  // A disabled pane is shown blank but keeps strText, so enabling it brings the text back.
  LPCWSTR text = (pane->nStyle & SBPS_DISABLED) ? L"" : (LPCWSTR)pane->strText;
  UINT flags = pane->nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
  // SB_SETTEXT takes the pane index in the low byte and the drawing flags in the bits above it.
  SendMessage(SB_SETTEXTW, (WPARAM)(index | flags), (LPARAM)text);
}

// Turns pane widths into the right edges the control wants. In a client 403 wide with fixed panes
// of 60 and 40, borders included, two stretching panes share 303 as 151 and 152. In the order
// stretch, 60, stretch, 40 the edges are 151, 211, 363 and -1.
void CStatusBar::UpdateParts() {
  if (!m_hWnd || m_nCount == 0) return;
  CRect client;
  GetClientRect(&client);
  int fixed = 0, stretching = 0;
  for (int i = 0; i < m_nCount; i++) {
    if (m_pData[i].nStyle & SBPS_STRETCH) stretching++;
    else fixed += m_pData[i].cxText + m_cxPaneBorder;
  }
  // When the fixed panes need more than the client has, stretching panes shrink to zero rather
  // than go negative.
  int extra = std::max(0, (int)client.Width() - fixed);
  std::vector<int> edges((size_t)m_nCount);
  int x = 0, stretchSeen = 0;
  for (int i = 0; i < m_nCount; i++) {
    const AFX_STATUSPANE& pane = m_pData[i];
    int width;
    if (pane.nStyle & SBPS_STRETCH) {
      stretchSeen++;
      // The last stretching pane takes the remainder of the division, so no pixel is lost.
      width = stretchSeen == stretching ? extra - (extra / stretching) * (stretching - 1) : extra / stretching;
    } else {
      width = pane.cxText + m_cxPaneBorder;
    }
    x += width;
    edges[(size_t)i] = x;
  }
  edges[(size_t)m_nCount - 1] = -1;  // the last pane runs to the end
  SendMessage(SB_SETPARTS, (WPARAM)m_nCount, (LPARAM)edges.data());
  // Sends the texts again so that each part shows its pane's current text and flags.
  for (int i = 0; i < m_nCount; i++) ShowPaneText(i);
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  CSize size = CControlBar::CalcFixedLayout(stretch, horz);
  TEXTMETRICW tm{};
  if (m_hWnd) {
    CClientDC dc(this);
    HFONT font = (HFONT)SendMessage(WM_GETFONT);
    HGDIOBJ old = font ? dc.SelectObject((HGDIOBJ)font) : nullptr;
    ::GetTextMetricsW(dc.m_hDC, &tm);
    if (old) dc.SelectObject(old);
  }
  // These defaults stand in until there is a window to ask. Without one the text height is 0 and
  // the bar is 0 + 4 + 6 = 10 high; a font 16 high with the same borders gives 26.
  int borders[3] = {0, 2, 2};
  if (m_hWnd) SendMessage(SB_GETBORDERS, 0, (LPARAM)borders);
  size.cy = std::max((LONG)(tm.tmHeight + 2 * borders[1] + 6), size.cy);
  return size;
}

// Walks the panes with m_nIndex as both loop counter and pane number, so a handler's SetText or
// Enable reaches the pane whose id is being updated.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CCmdTarget* route = UpdateTarget(target);
  if (!route) return;
  CStatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_nCount;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = m_pData[state.m_nIndex].nID;
    state.DoUpdate(route, disableIfNoHandler);
  }
}

void CStatusBar::OnSize(UINT, int, int) {
  // The control handles its new size first; then the panes are spread over the new width.
  Default();
  UpdateParts();
}

// The system control draws itself. Without this handler and the next, the base class would paint
// its own borders and background instead.
void CStatusBar::OnPaint() { Default(); }
BOOL CStatusBar::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

// Once there are panes, the window text means the text of pane 0; with none, the control keeps its
// own.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  if (m_nCount == 0) return Default();
  return SetPaneText(0, (LPCWSTR)lParam);
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  if (m_nCount == 0) return Default();
  int max = (int)wParam;
  if (max <= 0 || !lParam) return 0;
  const CString& text = m_pData[0].strText;
  // The buffer size counts the terminator: with room for 4, "Ready" is copied as "Rea" and the
  // result is 3.
  int n = std::min(max - 1, text.GetLength());
  memcpy((LPWSTR)lParam, (LPCWSTR)text, (size_t)n * sizeof(wchar_t));
  ((LPWSTR)lParam)[n] = 0;
  return n;
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  if (m_nCount == 0) return Default();
  return m_pData[0].strText.GetLength();
}
