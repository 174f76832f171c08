// The tree list control: construction, creation, style, colours and font.
#include "mossglen/TreeListCtrl.h"
#include "TreeListHeader.h"
#include "TreeListTip.h"
#include "TreeListRes.h"
#include <initializer_list>

// Builds and tears down the tree list control and keeps its style, state, colour and font
// settings. A window arrives either through Create() with a style and parent or by subclassing an
// existing window. Both ways end in the parameterless Create(), which makes the header, tip, image
// lists and editors. The setters store a value and then lay out or repaint, and the painting code
// reads the stored members later. The window class is registered in the constructor, so it exists
// before a window can be made, and the destructor destroys the window before it frees what the
// message handlers use.
IMPLEMENT_DYNCREATE(CTreeListCtrl, CWnd)

static const wchar_t kTreeListClass[] = L"Quadrel.TreeListCtrl";

// Slots of m_crColors, in the order of kDefaultColors. The painting code declares the same list
// again, so a slot added or moved here must change there too. The selection fills in slots 8 to 11
// are followed by their text colours in the same order, because painting finds a text colour as
// fill slot plus 4.
enum {
  CLR_CUSTOMBK, CLR_BK, CLR_ODD, CLR_EVEN, CLR_DIS_CUSTOMBK, CLR_DIS_BK, CLR_DIS_ODD, CLR_DIS_EVEN,
  CLR_OTHERSEL, CLR_SEL, CLR_SELCELL, CLR_UNFOCUSSEL, CLR_OTHERSEL_TEXT, CLR_SEL_TEXT, CLR_SELCELL_TEXT,
  CLR_UNFOCUSSEL_TEXT, CLR_TEXT, CLR_GRID, CLR_TREELINE
};

static const COLORREF kDefaultColors[19] = {
    RGB(224, 255, 255), RGB(252, 252, 252), RGB(240, 240, 240), RGB(248, 248, 248), RGB(128, 192, 192),
    RGB(204, 204, 204), RGB(192, 192, 192), RGB(200, 200, 200), RGB(128, 128, 192), RGB(0, 0, 160),
    RGB(0, 0, 208),     RGB(160, 160, 208), RGB(232, 232, 232), RGB(240, 240, 240), RGB(255, 255, 255),
    RGB(224, 224, 224), RGB(0, 0, 0),       RGB(208, 208, 208), RGB(128, 128, 128)};

static BOOL RegisterTreeListClass() {
  CTreeListResource res;
  WNDCLASSW wc{};
  // A class that is already registered counts as success, so later controls share it.
  if (::GetClassInfoW(MossglenInstance(), kTreeListClass, &wc)) return TRUE;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  // This is just the class default. MFC hooks the window during its creation and installs its own
  // procedure, which serves the message map.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = MossglenInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kTreeListClass;
  return AfxRegisterClass(&wc);
}

BEGIN_MESSAGE_MAP(CTreeListCtrl, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_ENABLE()
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
  ON_WM_CANCELMODE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CTreeListCtrl::CTreeListCtrl()
    : m_dwStyle(0), m_dwState(CTRLSTATE_BUFFERED), m_pHeader(nullptr), m_pTip(nullptr), m_pImageList(nullptr), m_iSelCol(-1),
      m_nItemHeight(20), m_pRootItem(nullptr), m_pFocusItem(nullptr), m_iModifyCol(-1), m_pModifyItem(nullptr),
      m_pTargetItem(nullptr), m_pHoverItem(nullptr), m_nWheelRest(0), m_pStaticCtrl(nullptr), m_pEditCtrl(nullptr),
      m_pComboCtrl(nullptr), m_pUpdateItem(nullptr), m_pDragWnd(nullptr), m_pDropWnd(nullptr), m_ptOffset(-160, -160),
      m_pTargetCtrl(nullptr), m_nHoverRow(-1), m_bDrawDrag(FALSE) {
  for (int i = 0; i < 19; i++) m_crColors[i] = kDefaultColors[i];
  if (!RegisterTreeListClass()) AfxThrowResourceException();
  // Stock objects give font and palette usable handles before there is a window. SetFont()
  // replaces the font once a parent can supply one.
  m_Font.CreateStockObject(SYSTEM_FIXED_FONT);
  m_Palette.CreateStockObject(DEFAULT_PALETTE);
  {
    CTreeListResource res;
    const UINT ids[5] = {IDC_TL_BUTTON, IDC_TL_CHECK, IDC_TL_LOCK, IDC_TL_DROP, IDC_TL_NODROP};
    for (int i = 0; i < 5; i++) m_hCursors[i] = TreeListLoadCursor(ids[i]);
  }
  // Slot 5 is the shared system arrow, not a loaded copy, so the destructor frees slots 0 to 4
  // alone.
  m_hCursors[5] = ::LoadCursorW(nullptr, IDC_ARROW);
  m_pRootItem = new CTreeListItem(1);
  m_pRootItem->SetState(ITEMSTATE_EXPANDED, 0);
}

CTreeListCtrl::~CTreeListCtrl() {
  // The window goes first, because its WM_DESTROY runs OnDestroy(), which still works on the item
  // tree and needs the root item alive.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pHeader;
  m_pHeader = nullptr;
  delete m_pTip;
  m_pTip = nullptr;
  delete m_pStaticCtrl;
  delete m_pEditCtrl;
  delete m_pComboCtrl;
  delete m_pUpdateItem;
  delete m_pDragWnd;
  delete m_pDropWnd;
  for (int i = 0; i < 5; i++)
    if (m_hCursors[i]) ::DestroyCursor(m_hCursors[i]);
  for (INT_PTR i = 0; i < m_arColumns.GetSize(); i++) delete m_arColumns[i];
  m_arColumns.RemoveAll();
  // Items left when no window was ever made.
  while (m_pRootItem->m_pChild) {
    // The child is unlinked before it is deleted, so the loop test reads the next sibling and not
    // a freed item.
    CTreeListItem* c = m_pRootItem->m_pChild;
    m_pRootItem->m_pChild = c->m_pNext;
    DeleteItemFast(c);
  }
  delete m_pRootItem;
}

BOOL CTreeListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  CTreeListResource res;
  // Set before CreateEx(), since MFC calls PreSubclassWindow() while the window is being created.
  // With the flag set that method skips its own Create() call, and the set-up runs once, after
  // CreateEx() returns. A window subclassed from a dialog has no flag yet and is set up there
  // instead.
  SetState(CTRLSTATE_CREATED, 0);
  DWORD exStyle = 0;
  // A plain border is traded for the client edge. OnNcCalcSize() and OnNcPaint() test the same
  // extended style to decide whether the control draws its own frame.
  if (style & WS_BORDER) {
    style &= ~WS_BORDER;
    exStyle |= WS_EX_CLIENTEDGE;
  }
  if (!CWnd::CreateEx(exStyle, kTreeListClass, L"", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  return Create();
}

void CTreeListCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  if (!GetState(CTRLSTATE_CREATED) && !Create()) AfxThrowMemoryException();
}

HCURSOR TreeListLoadCursor(UINT id) {
  // Loaded without LR_SHARED, so the caller owns the cursor and has to destroy it.
  return (HCURSOR)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR);
}

BOOL TreeListLoadImages(CImageList& list, UINT id, int cx, int grow, COLORREF mask) {
  return list.Attach(ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), cx, grow, mask, IMAGE_BITMAP,
                                          LR_CREATEDIBSECTION));
}

static void LoadBitmapOnce(CBitmap& bmp, UINT id) {
  if (!bmp.GetSafeHandle()) bmp.Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

BOOL CTreeListCtrl::Create() {
  CTreeListResource res;
  LoadBitmapOnce(m_bmpBkgnd, IDB_TL_BKGND);
  LoadBitmapOnce(m_bmpBkDisable, IDB_TL_BKDISABLE);
  // Header, tip and image lists are made only where they are absent, so a repeated call keeps what
  // an earlier one finished.
  if (!m_pHeader) m_pHeader = new CTreeListHeaderCtrl;
  if (!m_pHeader->GetSafeHwnd() && !m_pHeader->Create(this)) return FALSE;
  if (!m_pTip) m_pTip = new CTreeListTipCtrl;
  if (!m_pTip->GetSafeHwnd() && !m_pTip->Create(this)) return FALSE;
  const COLORREF magenta = RGB(255, 0, 255), white = RGB(255, 255, 255);
  if (!m_imgCheck.GetSafeHandle() && !TreeListLoadImages(m_imgCheck, IDB_TL_CHECK, 16, 3, magenta)) return FALSE;
  if (!m_imgLock.GetSafeHandle() && !TreeListLoadImages(m_imgLock, IDB_TL_LOCK, 8, 3, magenta)) return FALSE;
  if (!m_imgTree.GetSafeHandle() && !TreeListLoadImages(m_imgTree, IDB_TL_ITEMS, 16, 3, white)) return FALSE;
  m_pImageList = &m_imgTree;
  if (!CreateEditors()) return FALSE;
  // The font must come before SetItemHeight(-1), which derives the row height from it. SetFont()
  // returns early when the parent reports no font, so header, tip and editors are handed m_Font
  // explicitly below, whichever font it holds.
  SetFont();
  SetItemHeight(-1);
  m_pHeader->SetOwnerFont(&m_Font);
  m_pTip->SetTipFont(&m_Font);
  for (CWnd* w : {m_pStaticCtrl, m_pEditCtrl, m_pComboCtrl}) w->SendMessage(WM_SETFONT, (WPARAM)m_Font.GetSafeHandle(), FALSE);
  m_pHeader->SetHeaderStyle((m_dwStyle & TLSTYLE_HEADER ? HDRSTYLE_SHOWN : 0) |
                            (m_dwStyle & TLSTYLE_HEADERDRAG ? HDRSTYLE_DRAG : 0) |
                            (m_dwStyle & TLSTYLE_HEADERFREEDRAG ? HDRSTYLE_FREEDRAG : 0));
  Layout();
  return TRUE;
}

void CTreeListCtrl::SetFont() {
  if (!GetSafeHwnd()) return;
  HWND parent = ::GetParent(m_hWnd);
  HFONT f = parent ? (HFONT)::SendMessageW(parent, WM_GETFONT, 0, 0) : nullptr;
  if (!f) return;
  // Copies the parent's font through its description, so m_Font owns a handle that stays valid
  // when the parent drops its own.
  LOGFONTW lf{};
  if (!::GetObjectW(f, sizeof(lf), &lf)) return;
  m_Font.DeleteObject();
  m_Font.Attach(::CreateFontIndirectW(&lf));
  if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->SetOwnerFont(&m_Font);
}

CFont* CTreeListCtrl::GetFont() { return &m_Font; }
CTreeListHeaderCtrl* CTreeListCtrl::GetHeaderCtrl() { return m_pHeader; }

CImageList* CTreeListCtrl::SetImageList(CImageList* list) {
  // The list is neither copied nor freed here. The returned pointer can be the control's own
  // m_imgTree, which the caller must not delete.
  CImageList* old = m_pImageList;
  m_pImageList = list;
  RepaintAll();
  return old;
}

CImageList* CTreeListCtrl::GetImageList() { return m_pImageList; }

int CTreeListCtrl::SetItemHeight(int height) {
  int old = m_nItemHeight;
  if (height == -1) {
    LOGFONTW lf{};
    ::GetObjectW((HFONT)m_Font.GetSafeHandle(), sizeof(lf), &lf);
    // A negative lfHeight is a character height, a positive one a cell height; both get 5 pixels
    // added. A height of -12 gives 17, rounded up to 18 below; a height of 0 falls back to 20.
    int h = lf.lfHeight;
    height = h < 0 ? 5 - h : h > 0 ? h + 5 : 20;
  }
  // Heights are kept even. The dotted tree lines step by 2 pixels from the middle of a row, so an
  // odd height would break the pattern between neighbouring rows.
  if (height & 1) height++;
  m_nItemHeight = height;
  Layout();
  RepaintAll();
  return old;
}

COLORREF CTreeListCtrl::SetBkColor(COLORREF c, int index) {
  // Index 0 is the plain background, 1 and 2 the odd and even rows, and any other value the custom
  // background. GetBkColor() uses the same mapping.
  int slot = index == 0 ? CLR_BK : index == 1 ? CLR_ODD : index == 2 ? CLR_EVEN : CLR_CUSTOMBK;
  COLORREF old = m_crColors[slot];
  m_crColors[slot] = c;
  RepaintAll();
  return old;
}

COLORREF CTreeListCtrl::GetBkColor(int index) const {
  int slot = index == 0 ? CLR_BK : index == 1 ? CLR_ODD : index == 2 ? CLR_EVEN : CLR_CUSTOMBK;
  return m_crColors[slot];
}

COLORREF CTreeListCtrl::SetTextColor(COLORREF c) {
  m_crColors[CLR_TEXT] = c;
  RepaintAll();
  return c;
}

COLORREF CTreeListCtrl::GetTextColor() const { return m_crColors[CLR_TEXT]; }

int CTreeListCtrl::GetStringWidth(LPCWSTR text) {
  HDC dc = ::GetDC(GetSafeHwnd());
  HGDIOBJ old = ::SelectObject(dc, m_Font.GetSafeHandle());
  SIZE size{};
  if (text) ::GetTextExtentPoint32W(dc, text, (int)wcslen(text), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(GetSafeHwnd(), dc);
  // The 6 extra pixels cover the text margins used in painting, 2 on the left and 3 on the right.
  // A null text therefore yields 6.
  return size.cx + 6;
}

DWORD CTreeListCtrl::SetStyle(DWORD style) {
  DWORD old = m_dwStyle;
  // Drops flags whose base style is missing, so the painting code can test a dependent flag alone.
  // TLSTYLE_BUTTONS without TLSTYLE_TREE, for example, is never stored.
  if (!(style & TLSTYLE_TREE)) style &= ~(TLSTYLE_LINES | TLSTYLE_ROOTLINES | TLSTYLE_BUTTONS);
  if (!(style & TLSTYLE_HGRID)) style &= ~(TLSTYLE_TREEGRID | TLSTYLE_HGRIDEMPTY | TLSTYLE_HGRIDFULL);
  if (!(style & TLSTYLE_VGRID)) style &= ~TLSTYLE_VGRIDEMPTY;
  // With both grids on, the empty area gets both kinds of line or neither. If just one of the two
  // flags is given, both are cleared.
  if ((style & TLSTYLE_HGRID) && (style & TLSTYLE_VGRID) &&
      (((style & TLSTYLE_HGRIDEMPTY) != 0) != ((style & TLSTYLE_VGRIDEMPTY) != 0)))
    style &= ~(TLSTYLE_HGRIDEMPTY | TLSTYLE_VGRIDEMPTY);
  if (!(style & TLSTYLE_HEADER)) style &= ~(TLSTYLE_HEADERDRAG | TLSTYLE_HEADERFREEDRAG);
  m_dwStyle = style;
  if (m_pHeader)
    m_pHeader->SetHeaderStyle((style & TLSTYLE_HEADER ? HDRSTYLE_SHOWN : 0) |
                              (style & TLSTYLE_HEADERDRAG ? HDRSTYLE_DRAG : 0) |
                              (style & TLSTYLE_HEADERFREEDRAG ? HDRSTYLE_FREEDRAG : 0));
  Layout();
  RepaintAll();
  return old;
}

DWORD CTreeListCtrl::SetState(DWORD add, DWORD remove) {
  // Removal is applied last, so a bit named in both arguments ends up cleared. The result is the
  // new state, whereas SetStyle() returns the old style.
  m_dwState = (m_dwState | add) & ~remove;
  return m_dwState;
}

void CTreeListCtrl::OnDestroy() {
  m_arShows.RemoveAll();
  m_arSorts.RemoveAll();
  DeleteItem(ITEM_ROOT);
  CWnd::OnDestroy();
}

void CTreeListCtrl::OnEnable(BOOL enable) {
  if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->EnableWindow(enable);
  if (m_pTip && m_pTip->GetSafeHwnd()) m_pTip->EnableWindow(enable);
  Invalidate();
}

// Without the client edge the control draws its own one-pixel frame.
void CTreeListCtrl::OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params) {
  Default();
  // Reserves one pixel on each side for the frame that OnNcPaint() draws. Both methods must keep
  // testing the same extended style, or the frame and the client area would disagree.
  if (!(::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) ::InflateRect(&params->rgrc[0], -1, -1);
  (void)calcValid;
}

void CTreeListCtrl::OnNcPaint() {
  Default();
  if (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) return;
  HDC dc = ::GetWindowDC(m_hWnd);
  CRect r;
  GetWindowRect(&r);
  r.OffsetRect(-r.left, -r.top);
  HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // One path goes round the frame: dark up the left side and along the top, then light down the
  // right side and back along the bottom, which makes the control look sunken.
  HGDIOBJ old = ::SelectObject(dc, dark);
  ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  ::LineTo(dc, r.left, r.top);
  ::LineTo(dc, r.right - 1, r.top);
  ::SelectObject(dc, light);
  ::LineTo(dc, r.right - 1, r.bottom - 1);
  ::LineTo(dc, r.left, r.bottom - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(dark);
  ::DeleteObject(light);
  ::ReleaseDC(m_hWnd, dc);
}
