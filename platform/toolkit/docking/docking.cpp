// Docking panes: a split tree over the frame's centre. Every pane that was
// created keeps its leaf; a pane that is not docked takes no room, so a
// closed pane comes back in the cell it left.
#include <tk/docking.h>
#include <tk/commandbars.h>
#include "../commandbars/cbint.h"
#include <algorithm>
#include <windowsx.h>
#include <wchar.h>

namespace {

const int kSplitter = 4;     // width of a splitter bar
const int kMinCell = 24;     // no cell goes below this
const int kMinCentre = 50;   // the centre keeps at least this

}  // namespace

struct TkPaneNode {
  enum Kind { Centre, Leaf, Split };
  Kind kind = Centre;
  CTkDockingPane* pane = nullptr;
  int side = 0;   // TK_DOCK_*: where the first part lies
  int size = 0;   // width or height of the first part
  TkPaneNode* first = nullptr;
  TkPaneNode* second = nullptr;
  CRect rect{0, 0, 0, 0};
  ~TkPaneNode() {
    delete first;
    delete second;
  }
  BOOL Vertical() const { return side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT; }
};

namespace {

BOOL Visible(const TkPaneNode* n) {
  if (!n) return FALSE;
  if (n->kind == TkPaneNode::Centre) return TRUE;
  if (n->kind == TkPaneNode::Leaf) return n->pane->GetState() == TK_PANE_DOCKED;
  return Visible(n->first) || Visible(n->second);
}

BOOL HasCentre(const TkPaneNode* n) {
  if (!n) return FALSE;
  if (n->kind == TkPaneNode::Centre) return TRUE;
  return n->kind == TkPaneNode::Split && (HasCentre(n->first) || HasCentre(n->second));
}

// The bar between the two parts of a split; dragging it resizes the first part.
class CTkPaneSplitter : public CWnd {
 public:
  CXTPDockingPaneManager* manager = nullptr;
  TkPaneNode* node = nullptr;
  BOOL dragging = FALSE;
  CPoint grab{0, 0};
  int grabSize = 0;

  // Where the message says the mouse was, on the screen (the pointer may
  // have moved on since).
  CPoint ScreenPoint(LPARAM lParam) {
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ClientToScreen(&pt);
    return pt;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, node && node->Vertical() ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
      case WM_LBUTTONDOWN:
        if (!node) break;
        dragging = TRUE;
        grab = ScreenPoint(lParam);
        grabSize = node->size;
        SetCapture();
        return 0;
      case WM_MOUSEMOVE:
        if (dragging && node) {
          CPoint pt = ScreenPoint(lParam);
          int delta = node->Vertical() ? pt.x - grab.x : pt.y - grab.y;
          if (node->side == TK_DOCK_RIGHT || node->side == TK_DOCK_BOTTOM) delta = -delta;
          manager->OnSplitterMoved(node, grabSize + delta);
        }
        return 0;
      case WM_LBUTTONUP:
        if (dragging) ::ReleaseCapture();
        return 0;
      case WM_CAPTURECHANGED:
        dragging = FALSE;
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

LPCWSTR PaneClass() {
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
}

}  // namespace

// ---------------------------------------------------------------------------
// The pane window

IMPLEMENT_DYNAMIC(CTkPaneWnd, CWnd)

CTkPaneWnd::CTkPaneWnd() = default;
CTkPaneWnd::~CTkPaneWnd() {
  if (m_hWnd) DestroyWindow();
}

int CTkPaneWnd::CaptionHeight() {
  return std::max(18, tkcb::GuiFontHeight(m_hWnd) + 6);
}

CRect CTkPaneWnd::GetCaptionRect() {
  CRect r;
  GetClientRect(&r);
  r.bottom = std::min(r.bottom, r.top + CaptionHeight());
  return r;
}

CRect CTkPaneWnd::GetCloseRect() {
  CRect c = GetCaptionRect();
  int s = c.Height() - 4;
  return CRect(c.right - s - 2, c.top + 2, c.right - 2, c.top + 2 + s);
}

CRect CTkPaneWnd::GetChildRect() {
  CRect r;
  GetClientRect(&r);
  r.top = std::min(r.bottom, r.top + CaptionHeight());
  return r;
}

void CTkPaneWnd::Paint(CDC* dc) {
  CRect c = GetCaptionRect();
  BOOL active = m_pPane && m_pPane->GetManager()->GetActivePane() == m_pPane;
  COLORREF back = ::GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE);
  COLORREF text = ::GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_BTNTEXT);
  dc->FillSolidRect(&c, back);
  CRect line(c.left, c.bottom - 1, c.right, c.bottom);
  dc->FillSolidRect(&line, ::GetSysColor(COLOR_BTNSHADOW));
  int x = c.left + 3;
  if (m_pPane && m_pPane->GetManager()->GetImageManager()->Draw(dc, m_pPane->GetID(),
                                                                CPoint(x, c.top + (c.Height() - 16) / 2)))
    x += 19;
  CFont* oldFont = dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(text);
  CRect close = GetCloseRect();
  CRect t(x, c.top, close.left - 2, c.bottom - 1);
  if (m_pPane) dc->DrawText(m_pPane->GetTitle(), &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  dc->SelectObject(oldFont);
  tkcb::DrawCross(dc, close, text);
}

LRESULT CTkPaneWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = ::BeginPaint(m_hWnd, &ps);
      Paint(CDC::FromHandle(hdc));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE:
      if (m_pPane && m_pPane->GetChild()) {
        CRect r = GetChildRect();
        ::SetWindowPos(m_pPane->GetChild()->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
      }
      Invalidate(FALSE);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (!m_pPane) break;
      if (message == WM_LBUTTONDOWN && GetCloseRect().PtInRect(pt)) {
        m_bClosePressed = TRUE;
        SetCapture();
        return 0;
      }
      m_pPane->GetManager()->OnPaneClicked(m_pPane);
      return 0;
    case WM_LBUTTONUP:
      if (m_bClosePressed) {
        m_bClosePressed = FALSE;
        ::ReleaseCapture();
        if (m_pPane && GetCloseRect().PtInRect(pt)) m_pPane->GetManager()->OnCloseButton(m_pPane);
      }
      return 0;
    case WM_CAPTURECHANGED:
      m_bClosePressed = FALSE;
      break;
    case WM_PARENTNOTIFY: {
      UINT what = LOWORD(wParam);
      if (m_pPane && (what == WM_LBUTTONDOWN || what == WM_RBUTTONDOWN || what == WM_MBUTTONDOWN))
        m_pPane->GetManager()->OnPaneClicked(m_pPane);
      break;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Panes

CTkDockingPane::CTkDockingPane(CXTPDockingPaneManager* manager, UINT id) : m_pManager(manager), m_nID(id) {
  m_wnd.m_pPane = this;
}

CTkDockingPane::~CTkDockingPane() {
  m_wnd.m_pPane = nullptr;
  if (m_wnd.m_hWnd) m_wnd.DestroyWindow();
}

void CTkDockingPane::SetTitle(LPCWSTR title) {
  m_strTitle = title ? title : L"";
  if (m_wnd.m_hWnd) {
    m_wnd.SetWindowText(m_strTitle);
    m_wnd.Invalidate(FALSE);
  }
}

CWnd* CTkDockingPane::GetChild() const {
  return m_hChild && ::IsWindow(m_hChild) ? CWnd::FromHandle(m_hChild) : nullptr;
}

void CTkDockingPane::Attach(CWnd* window) {
  if (!window || !window->m_hWnd || !m_wnd.m_hWnd) return;
  if (m_hChild && m_hChild != window->m_hWnd && ::IsWindow(m_hChild)) ::ShowWindow(m_hChild, SW_HIDE);
  m_hChild = window->m_hWnd;
  window->ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_CHILD);
  window->SetParent(&m_wnd);
  CRect r = m_wnd.GetChildRect();
  ::SetWindowPos(m_hChild, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

CWnd* CTkDockingPane::Detach() {
  CWnd* child = GetChild();
  m_hChild = nullptr;
  if (child) {
    child->ShowWindow(SW_HIDE);
    if (m_pManager->GetSite()) child->SetParent(m_pManager->GetSite());
  }
  return child;
}

void CTkDockingPane::Select() { m_pManager->ShowPane(m_nID, TRUE); }

CRect CTkDockingPane::GetRect() const {
  if (m_nState != TK_PANE_DOCKED || !m_wnd.m_hWnd || !m_pManager->GetSite()) return CRect(0, 0, 0, 0);
  CRect r;
  ::GetWindowRect(m_wnd.m_hWnd, &r);
  ::MapWindowPoints(nullptr, m_pManager->GetSite()->m_hWnd, (LPPOINT)&r, 2);
  return r;
}

// ---------------------------------------------------------------------------
// The manager

IMPLEMENT_DYNAMIC(CXTPDockingPaneManager, CCmdTarget)

CXTPDockingPaneManager::CXTPDockingPaneManager() = default;

CXTPDockingPaneManager::~CXTPDockingPaneManager() {
  if (auto* frame = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, m_pSite))
    if (frame->GetDockingPaneManager() == this) frame->SetDockingPaneManager(nullptr);
  for (INT_PTR i = 0; i < m_splitters.GetSize(); ++i) delete m_splitters[i];
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) delete m_panes[i];
  delete m_pRoot;
}

void CXTPDockingPaneManager::OnFrameGone() { m_pSite = nullptr; }

BOOL CXTPDockingPaneManager::InstallDockingPanes(CFrameWnd* frame) {
  auto* site = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, frame);
  if (!site || !site->m_hWnd) return FALSE;
  m_pSite = site;
  if (!m_pRoot) m_pRoot = new TkPaneNode;
  site->SetDockingPaneManager(this);
  return TRUE;
}

LRESULT CXTPDockingPaneManager::Notify(WPARAM code, LPARAM lParam) {
  return m_pSite && m_pSite->m_hWnd ? m_pSite->SendMessage(TKWM_DOCKINGPANE_NOTIFY, code, lParam) : 0;
}

void CXTPDockingPaneManager::RecalcLayout() {
  if (m_pSite && m_pSite->m_hWnd) m_pSite->RecalcLayout();
}

CTkDockingPane* CXTPDockingPaneManager::FindPane(UINT id) const {
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    if (m_panes[i]->GetID() == id) return m_panes[i];
  return nullptr;
}

CTkDockingPane* CXTPDockingPaneManager::GetPaneAt(int index) const {
  return index >= 0 && index < GetPaneCount() ? m_panes[index] : nullptr;
}

TkPaneNode* CXTPDockingPaneManager::FindLeaf(TkPaneNode* node, UINT id) const {
  if (!node) return nullptr;
  if (node->kind == TkPaneNode::Leaf) return node->pane && node->pane->GetID() == id ? node : nullptr;
  if (node->kind != TkPaneNode::Split) return nullptr;
  TkPaneNode* found = FindLeaf(node->first, id);
  return found ? found : FindLeaf(node->second, id);
}

void CXTPDockingPaneManager::Insert(TkPaneNode*& root, CTkDockingPane* pane, int side, int size, UINT neighbour) {
  auto* leaf = new TkPaneNode;
  leaf->kind = TkPaneNode::Leaf;
  leaf->pane = pane;
  TkPaneNode* target = neighbour ? FindLeaf(root, neighbour) : nullptr;
  if (target) {
    // The neighbour's cell splits: the leaf turns into a split in place.
    auto* old = new TkPaneNode;
    old->kind = TkPaneNode::Leaf;
    old->pane = target->pane;
    target->kind = TkPaneNode::Split;
    target->pane = nullptr;
    target->side = side;
    target->size = size;
    target->first = leaf;
    target->second = old;
    return;
  }
  auto* split = new TkPaneNode;
  split->kind = TkPaneNode::Split;
  split->side = side;
  split->size = size;
  split->first = leaf;
  split->second = root;
  root = split;
}

CTkDockingPane* CXTPDockingPaneManager::CreatePane(UINT id, CRect rc, int dock, CTkDockingPane* neighbour) {
  if (!m_pSite || FindPane(id) || dock < TK_DOCK_LEFT || dock > TK_DOCK_BOTTOM) return nullptr;
  if (neighbour && neighbour->GetManager() != this) return nullptr;
  auto* pane = new CTkDockingPane(this, id);
  pane->m_strTitle = tkcb::TitleText(id);
  if (!pane->m_wnd.CreateEx(0, PaneClass(), pane->m_strTitle, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                            CRect(0, 0, 0, 0), m_pSite, 0)) {
    delete pane;
    return nullptr;
  }
  int size = (dock == TK_DOCK_LEFT || dock == TK_DOCK_RIGHT) ? rc.Width() : rc.Height();
  pane->m_nInitSide = dock;
  pane->m_nInitSize = std::max(kMinCell, size);
  pane->m_nInitNeighbour = neighbour ? neighbour->GetID() : 0;
  m_panes.Add(pane);
  Insert(m_pRoot, pane, dock, pane->m_nInitSize, pane->m_nInitNeighbour);
  RecalcLayout();
  return pane;
}

void CXTPDockingPaneManager::ApplyStates() {
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    CTkDockingPane* pane = m_panes[i];
    if (pane->m_nState != TK_PANE_DOCKED && pane->m_wnd.m_hWnd) pane->m_wnd.ShowWindow(SW_HIDE);
    if (pane->m_nState != TK_PANE_DOCKED && m_pActive == pane) SetActivePane(nullptr);
  }
}

void CXTPDockingPaneManager::ShowPane(UINT id, BOOL activate) {
  CTkDockingPane* pane = FindPane(id);
  if (!pane) return;
  Notify(TKDPN_SHOWWINDOW, (LPARAM)pane);
  if (!FindPane(id)) return;  // the frame's handler may have ended it
  pane->m_nState = TK_PANE_DOCKED;
  RecalcLayout();
  if (activate) SetActivePane(pane);
}

void CXTPDockingPaneManager::ClosePane(UINT id) {
  CTkDockingPane* pane = FindPane(id);
  if (!pane || pane->m_nState == TK_PANE_CLOSED) return;
  pane->m_nState = TK_PANE_CLOSED;
  ApplyStates();
  RecalcLayout();
  Notify(TKDPN_CLOSED, (LPARAM)pane);
}

void CXTPDockingPaneManager::HidePane(UINT id) {
  CTkDockingPane* pane = FindPane(id);
  if (!pane || pane->m_nState == TK_PANE_HIDDEN) return;
  pane->m_nState = TK_PANE_HIDDEN;
  ApplyStates();
  RecalcLayout();
}

BOOL CXTPDockingPaneManager::IsPaneClosed(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  return pane && pane->IsClosed();
}

BOOL CXTPDockingPaneManager::IsPaneHidden(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  return pane && pane->IsHidden();
}

BOOL CXTPDockingPaneManager::IsPaneVisible(UINT id) const {
  CTkDockingPane* pane = FindPane(id);
  return pane && pane->GetState() == TK_PANE_DOCKED;
}

void CXTPDockingPaneManager::SetActivePane(CTkDockingPane* pane) {
  if (pane == m_pActive) return;
  CTkDockingPane* old = m_pActive;
  m_pActive = pane;
  if (old && old->m_wnd.m_hWnd) old->m_wnd.Invalidate(FALSE);
  if (!pane) return;
  if (pane->m_wnd.m_hWnd) pane->m_wnd.Invalidate(FALSE);
  if (CWnd* child = pane->GetChild()) {
    HWND focus = ::GetFocus();
    if (focus != child->m_hWnd && !::IsChild(child->m_hWnd, focus)) child->SetFocus();
  }
  TkPaneAction action{pane, TK_PANEACTION_ACTIVATED};
  Notify(TKDPN_ACTION, (LPARAM)&action);
}

void CXTPDockingPaneManager::OnPaneClicked(CTkDockingPane* pane) { SetActivePane(pane); }

void CXTPDockingPaneManager::OnCloseButton(CTkDockingPane* pane) { ClosePane(pane->GetID()); }

BOOL CXTPDockingPaneManager::SetIcons(UINT bitmapId, const UINT* ids, int count, COLORREF mask) {
  BOOL ok = m_images.SetIcons(bitmapId, ids, count, mask);
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    if (m_panes[i]->m_wnd.m_hWnd) m_panes[i]->m_wnd.Invalidate(FALSE);
  return ok;
}

// ---------------------------------------------------------------------------
// Layout

CRect CXTPDockingPaneManager::Layout(const CRect& area) {
  CRect centre = area;
  int splitter = 0;
  if (m_pRoot) LayoutNode(m_pRoot, area, centre, splitter);
  for (INT_PTR i = splitter; i < m_splitters.GetSize(); ++i) m_splitters[i]->ShowWindow(SW_HIDE);
  return centre;
}

void CXTPDockingPaneManager::LayoutNode(TkPaneNode* node, const CRect& rect, CRect& centre, int& splitter) {
  node->rect = rect;
  if (node->kind == TkPaneNode::Centre) {
    centre = rect;
    return;
  }
  if (node->kind == TkPaneNode::Leaf) {
    if (node->pane->m_nState != TK_PANE_DOCKED) return;
    ::SetWindowPos(node->pane->m_wnd.m_hWnd, nullptr, rect.left, rect.top, std::max(0, rect.Width()),
                   std::max(0, rect.Height()), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return;
  }
  BOOL firstShown = Visible(node->first), secondShown = Visible(node->second);
  if (!firstShown || !secondShown) {
    if (firstShown) LayoutNode(node->first, rect, centre, splitter);
    else LayoutNode(node->second, rect, centre, splitter);
    return;
  }
  int extent = node->Vertical() ? rect.Width() : rect.Height();
  int avail = std::max(0, extent - kSplitter);
  int minOther = HasCentre(node->second) ? kMinCentre : kMinCell;
  int size = node->size;
  if (avail >= kMinCell + minOther) size = std::min(std::max(size, kMinCell), avail - minOther);
  else size = avail * size / std::max(1, size + minOther);  // too small: both shrink in proportion
  CRect a = rect, bar = rect, b = rect;
  switch (node->side) {
    case TK_DOCK_LEFT:
      a.right = rect.left + size;
      bar.left = a.right, bar.right = bar.left + kSplitter;
      b.left = bar.right;
      break;
    case TK_DOCK_RIGHT:
      a.left = rect.right - size;
      bar.right = a.left, bar.left = bar.right - kSplitter;
      b.right = bar.left;
      break;
    case TK_DOCK_TOP:
      a.bottom = rect.top + size;
      bar.top = a.bottom, bar.bottom = bar.top + kSplitter;
      b.top = bar.bottom;
      break;
    default:
      a.top = rect.bottom - size;
      bar.bottom = a.top, bar.top = bar.bottom - kSplitter;
      b.bottom = bar.top;
      break;
  }
  if (splitter >= m_splitters.GetSize()) {
    auto* s = new CTkPaneSplitter;
    s->manager = this;
    s->CreateEx(0, PaneClass(), nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), m_pSite, 0);
    m_splitters.Add(s);
  }
  auto* s = static_cast<CTkPaneSplitter*>(m_splitters[splitter++]);
  s->node = node;
  ::SetWindowPos(s->m_hWnd, nullptr, bar.left, bar.top, bar.Width(), bar.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  LayoutNode(node->first, a, centre, splitter);
  LayoutNode(node->second, b, centre, splitter);
}

CWnd* CXTPDockingPaneManager::GetSplitterAt(int index) const {
  return index >= 0 && index < GetSplitterCount() ? m_splitters[index] : nullptr;
}

void CXTPDockingPaneManager::OnSplitterMoved(TkPaneNode* node, int size) {
  int extent = node->Vertical() ? node->rect.Width() : node->rect.Height();
  int minOther = HasCentre(node->second) ? kMinCentre : kMinCell;
  size = std::min(size, extent - kSplitter - minOther);
  node->size = std::max(kMinCell, size);
  RecalcLayout();
  if (m_pSite) m_pSite->UpdateWindow();
}

// ---------------------------------------------------------------------------
// Saved layout: "TKDP 1" and the tree in prefix order:
//   "C" the centre, "P id state left top right bottom" a pane (the
//   rectangle: where it floats), "S side size" a split and its two parts.

namespace {

void Write(const TkPaneNode* n, CString& out) {
  CString t;
  if (n->kind == TkPaneNode::Centre) {
    out += L" C";
  } else if (n->kind == TkPaneNode::Leaf) {
    const CRect& f = n->pane->GetFloatingRect();
    t.Format(L" P %u %d %ld %ld %ld %ld", n->pane->GetID(), n->pane->GetState(), f.left, f.top, f.right, f.bottom);
    out += t;
  } else {
    t.Format(L" S %d %d", n->side, n->size);
    out += t;
    Write(n->first, out);
    Write(n->second, out);
  }
}

struct Reader {
  CStringArray tokens;
  int at = 0;
  BOOL Int(long& v) {
    if (at >= tokens.GetSize()) return FALSE;
    const CString& s = tokens[at++];
    wchar_t* end = nullptr;
    v = wcstol(s, &end, 10);
    return !s.IsEmpty() && end && *end == 0;
  }
};

struct ParsedPane {
  UINT id;
  int state;
  CRect floating;
};

// A node with every pane of the text as a leaf whose pane is still unknown:
// leaves carry the index into panes (in pane, as a number).
TkPaneNode* Parse(Reader& r, CArray<ParsedPane, const ParsedPane&>& panes, int depth) {
  if (depth > 64 || r.at >= r.tokens.GetSize()) return nullptr;
  CString kind = r.tokens[r.at++];
  auto* n = new TkPaneNode;
  if (kind == L"C") return n;
  if (kind == L"P") {
    long id, state, l, t, rr, b;
    if (!r.Int(id) || !r.Int(state) || !r.Int(l) || !r.Int(t) || !r.Int(rr) || !r.Int(b) || id <= 0 ||
        state < TK_PANE_DOCKED || state > TK_PANE_FLOATING) {
      delete n;
      return nullptr;
    }
    n->kind = TkPaneNode::Leaf;
    n->size = (int)panes.GetSize();
    panes.Add(ParsedPane{(UINT)id, (int)state, CRect(l, t, rr, b)});
    return n;
  }
  long side, size;
  if (kind != L"S" || !r.Int(side) || !r.Int(size) || side < TK_DOCK_LEFT || side > TK_DOCK_BOTTOM || size < 0 ||
      size > 100000) {
    delete n;
    return nullptr;
  }
  n->kind = TkPaneNode::Split;
  n->side = (int)side;
  n->size = (int)size;
  n->first = Parse(r, panes, depth + 1);
  n->second = n->first ? Parse(r, panes, depth + 1) : nullptr;
  if (!n->second) {
    delete n;
    return nullptr;
  }
  return n;
}

int CountCentres(const TkPaneNode* n) {
  if (!n) return 0;
  if (n->kind == TkPaneNode::Centre) return 1;
  return CountCentres(n->first) + CountCentres(n->second);
}

// Leaves whose pane is null go; a split left with one part becomes that part.
TkPaneNode* Prune(TkPaneNode* n) {
  if (n->kind == TkPaneNode::Centre) return n;
  if (n->kind == TkPaneNode::Leaf) {
    if (n->pane) return n;
    delete n;
    return nullptr;
  }
  n->first = Prune(n->first);
  n->second = Prune(n->second);
  if (n->first && n->second) return n;
  TkPaneNode* rest = n->first ? n->first : n->second;
  n->first = n->second = nullptr;
  delete n;
  return rest;
}

}  // namespace

CString CXTPDockingPaneManager::GetLayoutText() const {
  CString text = L"TKDP 1";
  if (m_pRoot) Write(m_pRoot, text);
  return text;
}

BOOL CXTPDockingPaneManager::SetLayoutText(const CString& text) {
  Reader r;
  for (int start = 0; start < text.GetLength();) {
    int sp = text.Find(L' ', start);
    if (sp < 0) sp = text.GetLength();
    if (sp > start) r.tokens.Add(text.Mid(start, sp - start));
    start = sp + 1;
  }
  if (r.tokens.GetSize() < 3 || r.tokens[0] != L"TKDP" || r.tokens[1] != L"1") return FALSE;
  r.at = 2;
  CArray<ParsedPane, const ParsedPane&> parsed;
  TkPaneNode* root = Parse(r, parsed, 0);
  if (!root || r.at != r.tokens.GetSize() || CountCentres(root) != 1) {
    delete root;
    return FALSE;
  }
  // Leaves get their panes; unknown ids are dropped, a pane named twice spoils the value.
  int known = 0;
  CArray<TkPaneNode*, TkPaneNode*> stack;
  stack.Add(root);
  BOOL twice = FALSE;
  CArray<UINT, UINT> seen;
  while (stack.GetSize()) {
    TkPaneNode* n = stack[stack.GetSize() - 1];
    stack.RemoveAt(stack.GetSize() - 1);
    if (n->kind == TkPaneNode::Split) {
      stack.Add(n->first);
      stack.Add(n->second);
    } else if (n->kind == TkPaneNode::Leaf) {
      const ParsedPane& p = parsed[n->size];
      n->size = 0;
      n->pane = FindPane(p.id);
      for (INT_PTR k = 0; k < seen.GetSize(); ++k) twice |= seen[k] == p.id;
      seen.Add(p.id);
      if (n->pane) ++known;
    }
  }
  if (twice || known == 0) {
    delete root;
    return FALSE;
  }
  root = Prune(root);
  // Apply: states and floating rectangles of the named panes.
  CArray<BOOL, BOOL> wasShown;
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) wasShown.Add(m_panes[i]->m_nState == TK_PANE_DOCKED);
  for (INT_PTR k = 0; k < parsed.GetSize(); ++k) {
    CTkDockingPane* pane = FindPane(parsed[k].id);
    if (!pane) continue;
    pane->m_nState = parsed[k].state;
    pane->m_rectFloating = parsed[k].floating;
  }
  // Panes the value leaves out keep the cells they were made in.
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i) {
    CTkDockingPane* pane = m_panes[i];
    if (!FindLeaf(root, pane->GetID()))
      Insert(root, pane, pane->m_nInitSide, pane->m_nInitSize, pane->m_nInitNeighbour);
  }
  delete m_pRoot;
  m_pRoot = root;
  ApplyStates();
  for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
    if (!wasShown[i] && m_panes[i]->m_nState == TK_PANE_DOCKED) Notify(TKDPN_SHOWWINDOW, (LPARAM)m_panes[i]);
  RecalcLayout();
  return TRUE;
}

BOOL CXTPDockingPaneManager::SaveState(LPCWSTR section) {
  if (!section || !*section) return FALSE;
  return CTkStateStore(section).WriteText(L"Layout", GetLayoutText());
}

BOOL CXTPDockingPaneManager::LoadState(LPCWSTR section) {
  CString text;
  if (!section || !CTkStateStore(section).ReadText(L"Layout", text)) return FALSE;
  return SetLayoutText(text);
}
