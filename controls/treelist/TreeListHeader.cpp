// The tree list's header: painting, column resizing and column reordering.
#include "TreeListHeader.h"
#include "TreeListDC.h"
#include "TreeListRes.h"
#include <initializer_list>

// Draws a header strip above a tree list and lets the mouse resize and reorder its columns. The
// column data belongs to the owner: m_arShows lists column indices in display order and
// m_arColumns holds the widths and formats, so painting and hit testing walk m_arShows and add up
// widths from minus the scroll position. A left press starts either a resize or a drag, mouse
// moves update it, and the release writes a new width or a new order into the owner. m_iCol holds
// the column index in both modes and is -1 otherwise. Create must store the owner before the
// window exists, because the handlers use it without a check.
static const wchar_t kHeaderClass[] = L"Quadrel.TreeListHeaderCtrl";

BEGIN_MESSAGE_MAP(CTreeListHeaderCtrl, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_CANCELMODE()
  ON_MESSAGE(HDM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

CTreeListHeaderCtrl::CTreeListHeaderCtrl()
    : m_pOwner(nullptr), m_nHeight(20), m_dwStyle(0), m_bResizing(FALSE), m_bDragging(FALSE), m_bDragShown(FALSE),
      m_iCol(-1), m_pDragWnd(nullptr), m_pDropWnd(nullptr) {
  CTreeListResource res;
  WNDCLASSW wc{};
  // Every header shares this window class, so it is registered just once; later constructors find
  // it and skip the block.
  if (!::GetClassInfoW(MossglenInstance(), kHeaderClass, &wc)) {
    // CS_DBLCLKS is what makes Windows send the double-click messages that the message map
    // handles; without it a second press would arrive as a plain button-down.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = MossglenInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHeaderClass;
    if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  }
  m_Font.CreateStockObject(SYSTEM_FIXED_FONT);
  m_hResize = TreeListLoadCursor(IDC_TL_RESIZE);
  m_hResizeZero = TreeListLoadCursor(IDC_TL_RESIZEZERO);
}

CTreeListHeaderCtrl::~CTreeListHeaderCtrl() {
  // The popups go first because they keep a pointer to this header and draw through it.
  DestroyDragWindows();
  if (GetSafeHwnd()) DestroyWindow();
  for (HCURSOR c : {m_hResize, m_hResizeZero})
    if (c) ::DestroyCursor(c);
}

// The sort arrows and the column images of the library's resources.
BOOL CTreeListHeaderCtrl::MakeImageLists() {
  CTreeListResource res;
  // The handle test makes repeated calls harmless: Create builds the lists, and PreSubclassWindow
  // then finds them in place while the window is being created.
  if (!m_imgSort.GetSafeHandle() && !TreeListLoadImages(m_imgSort, IDB_TL_SORT, 8, 4, RGB(255, 0, 255))) return FALSE;
  if (!m_imgColumn.GetSafeHandle() && !TreeListLoadImages(m_imgColumn, IDB_TL_COLUMN, 16, 4, RGB(255, 0, 255)))
    return FALSE;
  return TRUE;
}

void CTreeListHeaderCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  // A header made by its owner has its lists already; one of a template gets them here.
  if (!MakeImageLists()) AfxThrowMemoryException();
}

// The face of the header and of a column: button face with a raised edge.
static void Face(HDC dc, const RECT& r) {
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  // DrawEdge takes a non-const rectangle, so it gets a copy.
  RECT e = r;
  ::DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
}

namespace {

const wchar_t kHDragClass[] = L"Quadrel.TLHDragWnd";
const wchar_t kHDropClass[] = L"Quadrel.TLHDropWnd";

}  // namespace

// The popups of a column drag: translucent (constant alpha 160) where
// layered windows exist.
class CTLHPopup : public CWnd {
 public:
  // m_bLayered is computed from m_fn, which works because m_fn is declared before it and members
  // are initialised in declaration order.
  explicit CTLHPopup(CTreeListHeaderCtrl* owner)
      : m_pOwner(owner), m_fn(TreeListLayeredFunctions()), m_bLayered(m_fn.Available()) {}
  BOOL Make(LPCWSTR cls, const CRect& r) {
    TreeListRegisterPopupClass(cls);
    // The popup starts hidden, as WS_VISIBLE is left out, and the caller shows it without
    // activating it. WS_DISABLED keeps it from taking mouse input while it floats under the
    // cursor.
    DWORD ex = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | (m_bLayered ? WS_EX_LAYERED : 0);
    if (!CreateEx(ex, cls, L"", WS_POPUP | WS_DISABLED, r.left, r.top, r.Width(), r.Height(), m_pOwner->GetSafeHwnd(),
                  nullptr))
      return FALSE;
    if (m_bLayered) m_fn.attributes(m_hWnd, 0, 160, LWA_ALPHA);
    return TRUE;
  }
  // WM_PAINT is caught here instead of in a message map, so a derived popup only has to supply
  // Paint.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Paint(&dc, r);
    return 0;
  }
  virtual void Paint(CDC* dc, CRect client) = 0;

 protected:
  CTreeListHeaderCtrl* m_pOwner;
  TreeListLayered m_fn;
  BOOL m_bLayered;
};

// The image of the dragged column: its sort arrow, image and caption.
class CTLHDragWnd : public CTLHPopup {
 public:
  CTLHDragWnd(CTreeListHeaderCtrl* owner, int col) : CTLHPopup(owner), m_iCol(col) {}
  BOOL Make(const CRect& screen) { return CTLHPopup::Make(kHDragClass, screen); }
  void Paint(CDC* dc, CRect r) override {
    CTreeListDC off(dc);
    // A translucent popup gets a flat shadow colour; an opaque one looks like a normal raised
    // header button.
    if (m_bLayered) ::FillRect(off.m_hDC, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
    else Face(off.m_hDC, r);
    m_pOwner->DrawColumnContent(&off, CRect(r.left + 2, r.top, r.right - 3, r.bottom), m_iCol);
  }

 private:
  int m_iCol;
};

// The red double arrow whose tips point at the header's top and bottom
// edges at the place where the column would land.
class CTLHDropWnd : public CTLHPopup {
 public:
  explicit CTLHDropWnd(CTreeListHeaderCtrl* owner) : CTLHPopup(owner) {}
  BOOL Make(int headerHeight) {
    if (!CTLHPopup::Make(kHDropClass, CRect(0, 0, 80, 80))) return FALSE;
    // The tip of the upper arrow is at (6, 9) and that of the lower one at (6, headerHeight + 11).
    // ShowDropMarker places the window 6 pixels left of and 11 above the boundary, so with a
    // 20-pixel header the tips land at header heights -2 and 20. Change these points and that
    // offset together.
    POINT down[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    int dy = 21 + headerHeight;
    POINT up[] = {{8, dy}, {8, dy - 4}, {12, dy - 4}, {6, dy - 10}, {0, dy - 4}, {4, dy - 4}, {4, dy}};
    // The two polygons are merged into a, which the system owns once SetWindowRgn has accepted it;
    // that is why only b is deleted.
    HRGN a = ::CreatePolygonRgn(down, 7, WINDING);
    HRGN b = ::CreatePolygonRgn(up, 7, WINDING);
    ::CombineRgn(a, a, b, RGN_OR);
    ::DeleteObject(b);
    ::SetWindowRgn(m_hWnd, a, FALSE);
    return TRUE;
  }
  void Paint(CDC* dc, CRect r) override {
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc->m_hDC, &r, red);
    ::DeleteObject(red);
  }
};


TreeListLayered TreeListLayeredFunctions() {
  TreeListLayered fn{};
  HMODULE user = ::GetModuleHandleW(L"user32.dll");
  if (!user) return fn;
  fn.update = (decltype(fn.update))(void*)::GetProcAddress(user, "UpdateLayeredWindow");
  fn.attributes = (decltype(fn.attributes))(void*)::GetProcAddress(user, "SetLayeredWindowAttributes");
  // The two functions are offered as a pair: if either is absent both pointers are cleared, so
  // callers never see half a set.
  if (!fn.update || !fn.attributes) fn = TreeListLayered{};
  return fn;
}

BOOL TreeListRegisterPopupClass(LPCWSTR name) {
  CTreeListResource res;
  WNDCLASSW wc{};
  // A class that is already registered counts as success, so each popup can call this before it is
  // created.
  if (::GetClassInfoW(MossglenInstance(), name, &wc)) return TRUE;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = MossglenInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return AfxRegisterClass(&wc);
}

void CTreeListHeaderCtrl::DestroyDragWindows() {
  // The loop runs over the addresses of the members so that each pointer is also reset to null.
  // ShowDropMarker relies on that null to build a new marker in the next drag.
  for (CWnd** w : {&m_pDragWnd, &m_pDropWnd}) {
    if (*w) {
      if ((*w)->GetSafeHwnd()) (*w)->DestroyWindow();
      delete *w;
      *w = nullptr;
    }
  }
}

// Gives the column's rectangle in client coordinates, or an empty one if the column is not shown.
// With widths 50 and 80 and a scroll position of 30, the second column starts at -30 + 50 = 20 and
// ends at 100.
CRect CTreeListHeaderCtrl::ColumnRect(int col) const {
  int x = -ScrollX();
  for (INT_PTR i = 0; i < m_pOwner->m_arShows.GetSize(); i++) {
    int c = m_pOwner->m_arShows[i];
    int w = m_pOwner->m_arColumns[c]->m_nWidth;
    if (c == col) return CRect(x, 0, x + w, m_nHeight);
    x += w;
  }
  return CRect(0, 0, 0, 0);
}

// The marker's arrows point at the header's top and bottom edges at the
// boundary of the place.
void CTreeListHeaderCtrl::ShowDropMarker(int place) {
  // A negative place, which DropPlace returns when the cursor is too far away, hides the marker
  // but keeps its window for the rest of the drag.
  if (place < 0) {
    if (m_pDropWnd && m_pDropWnd->GetSafeHwnd()) m_pDropWnd->ShowWindow(SW_HIDE);
    return;
  }
  int x = 0;
  // The place equals the number of columns in front of the boundary, so their widths add up to its
  // position.
  for (int i = 0; i < place && i < m_pOwner->m_arShows.GetSize(); i++) x += m_pOwner->m_arColumns[m_pOwner->m_arShows[i]]->m_nWidth;
  CPoint p(x - ScrollX(), 0);
  ClientToScreen(&p);
  // The marker is made on first use and its shape is fixed to the header height of that moment.
  // EndDrag destroys it, so the next drag picks up a changed height.
  if (!m_pDropWnd) {
    CTLHDropWnd* drop = new CTLHDropWnd(this);
    m_pDropWnd = drop;
    drop->Make(m_nHeight);
  }
  if (m_pDropWnd->GetSafeHwnd())
    ::SetWindowPos(m_pDropWnd->m_hWnd, HWND_TOPMOST, p.x - 6, p.y - 11, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

BOOL CTreeListHeaderCtrl::Create(CTreeListCtrl* owner) {
  m_pOwner = owner;
  // Loading the images before the window is created lets a failure come back as FALSE; in
  // PreSubclassWindow the same failure would throw.
  if (!MakeImageLists()) return FALSE;
  return CWnd::CreateEx(0, kHeaderClass, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), owner, 0);
}

// Makes the header's own font from the description of the given one, so the header does not depend
// on the lifetime of the caller's font. If the description can't be read, font and height stay as
// they were.
void CTreeListHeaderCtrl::SetOwnerFont(CFont* font) {
  LOGFONTW lf{};
  if (!::GetObjectW((HFONT)font->GetSafeHandle(), sizeof(lf), &lf)) return;
  m_Font.DeleteObject();
  m_Font.Attach(::CreateFontIndirectW(&lf));
  int h = lf.lfHeight;
  // Leaves 6 pixels around the text. A negative lfHeight is a character height, so -13 gives 19; a
  // positive one, such as 16, gives 22; zero, the default size, falls back to 20.
  m_nHeight = h == 0 ? 20 : h < 0 ? 6 - h : h + 6;
}

LRESULT CTreeListHeaderCtrl::OnLayout(WPARAM, LPARAM lParam) {
  // Here lParam points straight at a RECT, unlike the HDLAYOUT structure that the common header
  // control expects with this message. The header takes its strip from the top of that rectangle
  // and writes the reduced bottom back to the sender.
  RECT* r = (RECT*)lParam;
  if (!r) return FALSE;
  int h = GetVisibleHeight();
  if (r->bottom - r->top >= h) r->bottom = r->top + h;
  CRect now;
  GetWindowRect(&now);
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), (POINT*)&now, 2);
  // The window is moved only when its place in the parent really changes, which spares a repaint
  // on each layout that alters nothing.
  if (now != CRect(*r)) MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, TRUE);
  return TRUE;
}

int CTreeListHeaderCtrl::ScrollX() const { return m_pOwner->GetScrollPos(SB_HORZ); }

// Reports the background as erased because OnPaint fills the entire client area itself; erasing
// first would only add flicker.
BOOL CTreeListHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTreeListHeaderCtrl::OnPaint() {
  CPaintDC paint(this);
  CTreeListDC dc(&paint);
  HDC h = dc.m_hDC;
  CRect client;
  GetClientRect(&client);
  if (m_pOwner->GetStyle() & TLSTYLE_BKCOLOR) {
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    ::FillRect(h, &client, grey);
    ::DeleteObject(grey);
  } else {
    Face(h, client);
  }
  int total = m_pOwner->GetWidth();
  int x = -ScrollX();
  // One raised face is drawn under all the columns together. It supplies the outermost edges,
  // which DrawColumn leaves out.
  if (total > 0) Face(h, CRect(x, 0, x + total, m_nHeight));
  HGDIOBJ oldFont = ::SelectObject(h, m_Font.GetSafeHandle());
  ::SetBkMode(h, TRANSPARENT);
  for (INT_PTR i = 0; i < m_pOwner->m_arShows.GetSize(); i++) {
    int col = m_pOwner->m_arShows[i];
    int w = m_pOwner->m_arColumns[col]->m_nWidth;
    CRect r(x, 0, x + w, m_nHeight);
    // x moves on before the visibility test, so that columns skipped as empty or scrolled out
    // still push the following ones to their right place.
    x += w;
    if (w <= 0 || r.right < client.left || r.left > client.right) continue;
    DrawColumn(&dc, r, col, m_bDragging && col == m_iCol);
  }
  ::SelectObject(h, oldFont);
}

void CTreeListHeaderCtrl::DrawColumn(CDC* dc, CRect r, int col, BOOL dragged) {
  HDC h = dc->m_hDC;
  if (dragged) {
    HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FrameRect(h, &r, blue);
    ::DeleteObject(blue);
  } else if (r.Height() >= 5) {
    CRect e(r.left, r.top + 2, r.right, r.bottom - 2);
    UINT sides = 0;
    // The first and last shown columns get no line on their outer side, since the face below
    // already has an edge there. A single column therefore gets no lines.
    if (col != m_pOwner->m_arShows[0]) sides |= BF_LEFT;
    if (col != m_pOwner->m_arShows[m_pOwner->m_arShows.GetSize() - 1]) sides |= BF_RIGHT;
    if (sides) ::DrawEdge(h, &e, BDR_RAISEDINNER, sides);
  }
  // The content is inset from the column. A column from 0 to 100 gets content from 2 to 96, while
  // a dragged one is shifted by a pixel right and down to look pressed.
  CRect c = r;
  if (dragged) c.OffsetRect(1, 1);
  else {
    c.bottom--;
    c.right--;
  }
  c.left += 2;
  c.right -= 3;
  if (c.IsRectEmpty()) return;
  DrawColumnContent(dc, c, col);
}

// The sort arrow image of a sortable column: 1 or 2 for the primary sort
// column, 3 or 4 for the others in the sort list, 0 when not in it.
static int SortImage(const CArray<int, int>& sorts, int col, DWORD format) {
  bool asc = (format & COLFMT_SORTASC) != 0;
  for (INT_PTR i = 0; i < sorts.GetSize(); i++)
    if (sorts[i] == col) return i == 0 ? (asc ? 1 : 2) : (asc ? 3 : 4);
  return 0;
}

// The 16-pixel slot of the column image in the content, and the content
// left for the caption (empty for a centred image).
static CRect ImageSlot(CRect& content, DWORD format) {
  // Splits content in place, so the caller goes on with what remains. With content from 2 to 96, a
  // left image takes 2 to 18 and a right one 80 to 96. Left wins if several flags are set and is
  // also the default. A centred image keeps the full width as its slot and leaves a content width
  // of zero, which suppresses the caption.
  CRect slot = content;
  if ((format & COLFMT_IMAGELEFT) || !(format & (COLFMT_IMAGERIGHT | COLFMT_IMAGECENTER))) {
    slot.right = slot.left + 16;
    content.left = slot.right;
  } else if (format & COLFMT_IMAGERIGHT) {
    slot.left = slot.right - 16;
    content.right = slot.left;
  } else {
    content.right = content.left;
  }
  return slot;
}

static void DrawImageIn(HDC h, CImageList* list, int image, CRect slot, int size, int x) {
  if (!list || !list->GetSafeHandle() || slot.IsRectEmpty()) return;
  // SaveDC and RestoreDC bracket the clipping, so that the slot's clip region does not affect
  // later drawing.
  int saved = ::SaveDC(h);
  ::IntersectClipRect(h, slot.left, slot.top, slot.right, slot.bottom);
  // Centres the image vertically with the given size: an 8-pixel arrow in a 19-pixel slot starts
  // (19 - 8) / 2 = 5 pixels down.
  ImageList_Draw(list->GetSafeHandle(), image, h, x, slot.top + (slot.Height() - size) / 2, ILD_TRANSPARENT);
  ::RestoreDC(h, saved);
}

void CTreeListHeaderCtrl::DrawColumnContent(CDC* dc, CRect c, int col) {
  HDC h = dc->m_hDC;
  CTreeListColumnInfo* info = m_pOwner->m_arColumns[col];
  HGDIOBJ oldFont = ::SelectObject(h, m_Font.GetSafeHandle());
  ::SetBkMode(h, TRANSPARENT);
  // As soon as the owner sorts by anything, each sortable column reserves 8 pixels at its right
  // end, even if it is not in the sort list itself. ColumnHit applies the same test and must stay
  // in step.
  if ((info->m_dwFormat & COLFMT_SORTABLE) && m_pOwner->m_arSorts.GetSize()) {
    CRect slot(c.right - 8, c.top, c.right, c.bottom);
    // In content narrower than 8 pixels the slot shrinks to what is there and the arrow is
    // clipped. Subtracting 8 can then make the width negative, which the Width() > 0 tests below
    // catch.
    slot.IntersectRect(slot, c);
    DrawImageIn(h, &m_imgSort, SortImage(m_pOwner->m_arSorts, col, info->m_dwFormat), slot, 8, c.right - 8);
    c.right -= 8;
  }
  if ((info->m_dwFormat & COLFMT_IMAGE) && info->m_nImage >= 0 && c.Width() > 0) {
    CRect slot = ImageSlot(c, info->m_dwFormat);
    DrawImageIn(h, &m_imgColumn, info->m_nImage, slot, 16, slot.left + (slot.Width() - 16) / 2);
  }
  if ((info->m_dwFormat & COLFMT_CAPTION) && c.Width() > 0) {
    CRect t = c;
    t.DeflateRect(1, 1);
    ::SetTextColor(h, ::GetSysColor(COLOR_BTNTEXT));
    // DT_NOPREFIX shows an ampersand in a caption as it is instead of turning it into an
    // underline.
    dc->DrawText(info->m_strCaption, -1, &t, info->GetCaptionFormat() | DT_NOPREFIX);
  }
  ::SelectObject(h, oldFont);
}

// The parts of a column under a press: 1 outside the content, 2 the sort
// arrow, 4 the image, 8 the caption.
int CTreeListHeaderCtrl::ColumnHit(CPoint pt, int* flags) const {
  *flags = 0;
  // ColumnAt yields a display position, and that is what this method returns too; callers must
  // look it up in m_arShows to get the column index. EdgeHit, by contrast, returns the column
  // index directly.
  int at = ColumnAt(pt);
  if (at < 0) return -1;
  int col = m_pOwner->m_arShows[at];
  CTreeListColumnInfo* info = m_pOwner->m_arColumns[col];
  CRect r = ColumnRect(col);
  CRect c(r.left + 2, r.top, r.right - 3, r.bottom);
  if (!c.PtInRect(pt)) {
    *flags = 1;
    return at;
  }
  if ((info->m_dwFormat & COLFMT_SORTABLE) && m_pOwner->m_arSorts.GetSize()) {
    if (pt.x >= c.right - 8) {
      *flags = 2;
      return at;
    }
    c.right -= 8;
  }
  if (info->m_dwFormat & COLFMT_IMAGE) {
    // ImageSlot also cuts the image's share out of c, so the caption test below covers only the
    // remaining part.
    CRect slot = ImageSlot(c, info->m_dwFormat);
    if (slot.PtInRect(pt)) {
      *flags = 4;
      return at;
    }
  }
  if ((info->m_dwFormat & COLFMT_CAPTION) && c.PtInRect(pt)) *flags = 8;
  return at;
}

// Finds the resizable column whose right edge is nearest, from 3 pixels left of the edge to 2
// pixels right of it, and returns its column index or -1. zeroWidth may be null, and is written
// only on a hit.
int CTreeListHeaderCtrl::EdgeHit(CPoint pt, BOOL* zeroWidth) const {
  int scroll = ScrollX();
  int total = m_pOwner->GetWidth();
  if (pt.x < -scroll || pt.x > total + 2 - scroll || pt.y < 0 || pt.y >= m_nHeight) return -1;
  int xs = pt.x + scroll;
  int best = -1, bestDist = 0x7FFFFFFF;
  int right = 0;
  for (INT_PTR i = 0; i < m_pOwner->m_arShows.GetSize(); i++) {
    CTreeListColumnInfo* info = m_pOwner->m_arColumns[m_pOwner->m_arShows[i]];
    right += info->m_nWidth;
    // The width has already been added, so a fixed column can't be grabbed but still shifts the
    // edges after it.
    if (info->m_dwFormat & COLFMT_FIXEDWIDTH) continue;
    if (xs >= right - 3 && xs < right) {
      // The strict comparison here and the <= on the right side decide between edges at the same
      // spot. With widths 50 and 0 both edges lie at 50: position 49 picks the first column,
      // position 51 the hidden second one, which can so be pulled open again.
      int d = right - xs;
      if (d < bestDist) {
        bestDist = d;
        best = (int)i;
      }
    } else if (xs >= right && xs <= right + 2) {
      int d = xs - right;
      if (d <= bestDist) {
        bestDist = d;
        best = (int)i;
      }
    }
  }
  if (best < 0) return -1;
  int col = m_pOwner->m_arShows[best];
  if (zeroWidth) *zeroWidth = m_pOwner->m_arColumns[col]->m_nWidth == 0;
  return col;
}

int CTreeListHeaderCtrl::ColumnAt(CPoint pt) const {
  if (pt.y < 0 || pt.y >= m_nHeight) return -1;
  int x = -ScrollX();
  for (INT_PTR i = 0; i < m_pOwner->m_arShows.GetSize(); i++) {
    int w = m_pOwner->m_arColumns[m_pOwner->m_arShows[i]]->m_nWidth;
    // Columns of zero width are never hit. Each column includes its left border and excludes its
    // right one, so neighbours do not overlap.
    if (w > 0 && pt.x >= x && pt.x < x + w) return (int)i;
    x += w;
  }
  return -1;
}

// The display position the dragged column goes before: 0 for the place
// before the first column, i + 1 for the place after column i.
int CTreeListHeaderCtrl::DropPlace(CPoint pt) const {
  int scroll = ScrollX();
  int total = m_pOwner->GetWidth();
  const CArray<int, int>& shows = m_pOwner->m_arShows;
  if (shows.GetSize() == 0) return -1;
  // Up to 16 pixels beyond either end still count, but vertically the cursor has to be on the
  // header. A release elsewhere yields -1 and leaves the order alone.
  if (pt.x < -scroll - 16 || pt.x > total + 16 - scroll || pt.y < 0 || pt.y >= m_nHeight) return -1;
  int xs = pt.x + scroll;
  int best = -1, bestDist = 0x7FFFFFFF;
  int firstW = m_pOwner->m_arColumns[shows[0]]->m_nWidth;
  // The front place reaches to half of the first column, or 16 pixels if that is more. With a
  // first column of 100, position 40 gives place 0 and position 60 gives place 1, as 60 is only 40
  // away from the right edge.
  if (xs >= -16 && xs <= (firstW / 2 > 16 ? firstW / 2 : 16)) {
    best = 0;
    bestDist = xs < 0 ? -xs : xs;
  }
  int right = 0;
  for (INT_PTR i = 0; i < shows.GetSize(); i++) {
    int w = m_pOwner->m_arColumns[shows[i]]->m_nWidth;
    right += w;
    // Each boundary attracts the cursor over half of the column on either side, with a minimum of
    // 16 pixels so that narrow or hidden columns still have a usable target. Where ranges overlap,
    // the smaller distance wins.
    int half = w / 2 > 16 ? w / 2 : 16;
    int nextHalf = 16;
    if (i + 1 < shows.GetSize()) {
      int nw = m_pOwner->m_arColumns[shows[i + 1]]->m_nWidth;
      nextHalf = nw / 2 > 16 ? nw / 2 : 16;
    }
    if (xs >= right - half && xs < right) {
      if (right - xs < bestDist) {
        bestDist = right - xs;
        best = (int)i + 1;
      }
    } else if (xs >= right && xs <= right + nextHalf) {
      if (xs - right <= bestDist) {
        bestDist = xs - right;
        best = (int)i + 1;
      }
    }
  }
  return best;
}

void CTreeListHeaderCtrl::OnMouseMove(UINT, CPoint pt) {
  if (m_bResizing) {
    TrackTo(pt);
    return;
  }
  if (m_bDragging) {
    // The drag becomes visible only after the cursor has left the system's drag threshold, so a
    // click with a slight tremble does not move a column.
    if (!m_bDragShown && (abs(pt.x - m_ptPress.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                          abs(pt.y - m_ptPress.y) > ::GetSystemMetrics(SM_CYDRAG))) {
      m_bDragShown = TRUE;
      CRect r = ColumnRect(m_iCol);
      // The offset from the press to the column's corner keeps the grabbed spot under the cursor.
      // A column at 100 pressed at 130 gives -30, so a cursor at 200 puts the image at 170.
      m_ptDragOffset = CPoint(r.left - m_ptPress.x, r.top - m_ptPress.y);
      ClientToScreen(&r);
      CTLHDragWnd* drag = new CTLHDragWnd(this, m_iCol);
      m_pDragWnd = drag;
      if (drag->Make(r)) ::ShowWindow(drag->m_hWnd, SW_SHOWNOACTIVATE);
    }
    if (m_bDragShown) {
      if (m_pDragWnd && m_pDragWnd->GetSafeHwnd()) {
        // Without HDRSTYLE_FREEDRAG the image slides only sideways, level with the header's top.
        CPoint at(pt.x + m_ptDragOffset.x, (m_dwStyle & HDRSTYLE_FREEDRAG) ? pt.y + m_ptDragOffset.y : 0);
        ClientToScreen(&at);
        ::SetWindowPos(m_pDragWnd->m_hWnd, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      }
      ShowDropMarker(DropPlace(pt));
    }
    return;
  }
  BOOL zero = FALSE;
  if (EdgeHit(pt, &zero) >= 0) ::SetCursor(zero ? m_hResizeZero : m_hResize);
  Default();
}

void CTreeListHeaderCtrl::TrackTo(CPoint pt) {
  CTreeListColumnInfo* info = m_pOwner->m_arColumns[m_iCol];
  // Both positions include the scroll offset, so scrolling during the resize counts as movement. A
  // width of 100 grabbed at position 118 becomes 132 when the cursor reaches 150.
  int w = info->m_nTrackWidth + (pt.x + ScrollX() - info->m_nTrackPos);
  if (w < info->m_nMinWidth) w = info->m_nMinWidth;
  // A maximum of 0 means no limit. As it is applied after the minimum, the maximum wins if the two
  // conflict.
  if (info->m_nMaxWidth && w > info->m_nMaxWidth) w = info->m_nMaxWidth;
  if (w < 0) w = 0;
  info->m_nWidth = w;
  m_pOwner->SetAllScroll();
  m_pOwner->Invalidate();
  Invalidate();
  // Painting at once keeps list and header in step with the cursor, instead of waiting until the
  // message queue is empty.
  m_pOwner->UpdateWindow();
  UpdateWindow();
}

void CTreeListHeaderCtrl::OnLButtonDown(UINT, CPoint pt) {
  m_pOwner->SetFocus();
  BOOL zero = FALSE;
  // Edges are tested before columns, so a press in the grip zone resizes even though it also lies
  // inside a column.
  int edge = EdgeHit(pt, &zero);
  if (edge >= 0) {
    m_bResizing = TRUE;
    m_iCol = edge;
    SetCapture();
    ::SetCursor(zero ? m_hResizeZero : m_hResize);
    CTreeListColumnInfo* info = m_pOwner->m_arColumns[edge];
    // The starting width and position stay fixed during the resize; TrackTo computes every width
    // from them, so clamping at a limit does not build up an error.
    info->m_nTrackWidth = info->m_nWidth;
    info->m_nTrackPos = pt.x + ScrollX();
    return;
  }
  int parts = 0;
  int at = ColumnHit(pt, &parts);
  if (at >= 0 && parts && (m_dwStyle & (HDRSTYLE_DRAG | HDRSTYLE_FREEDRAG))) {
    m_bDragging = TRUE;
    m_bDragShown = FALSE;
    m_iCol = m_pOwner->m_arShows[at];
    m_ptPress = pt;
    SetCapture();
    Invalidate();
    UpdateWindow();
  }
}

void CTreeListHeaderCtrl::EndDrag(CPoint pt) {
  m_bDragging = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // The place must be read before m_bDragShown is cleared. A press that never became a visible
  // drag gives -1 and changes nothing.
  int place = m_bDragShown ? DropPlace(pt) : -1;
  m_bDragShown = FALSE;
  DestroyDragWindows();
  CArray<int, int>& shows = m_pOwner->m_arShows;
  if (place >= 0) {
    int from = -1;
    for (INT_PTR i = 0; i < shows.GetSize(); i++)
      if (shows[i] == m_iCol) from = (int)i;
    // The place names the column it follows (or the front); landing next to
    // itself changes nothing.
    if (from >= 0 && place != from && place != from + 1) {
      shows.RemoveAt(from);
      // Removing the column moves all later ones forward by one, so a place behind it shrinks too.
      // Moving A in A B C D to place 3 leaves B C D, inserts at 2 and gives B C A D.
      if (place > from) place--;
      shows.InsertAt(place, m_iCol);
    }
  }
  m_iCol = -1;
  Invalidate();
  m_pOwner->Invalidate();
}

void CTreeListHeaderCtrl::OnLButtonUp(UINT, CPoint pt) {
  if (m_bResizing) {
    // Applies the release position as well, since the last mouse move may have been elsewhere.
    TrackTo(pt);
    CTreeListColumnInfo* info = m_pOwner->m_arColumns[m_iCol];
    info->m_nTrackWidth = info->m_nTrackPos = 0;
    m_bResizing = FALSE;
    m_iCol = -1;
    ::ReleaseCapture();
    // The owner's full layout waits for the end of the resize; during it TrackTo only refreshes
    // the scrolling and repaints.
    m_pOwner->Layout();
    return;
  }
  if (m_bDragging) {
    EndDrag(pt);
    return;
  }
  Default();
}

void CTreeListHeaderCtrl::OnCancelMode() {
  // This message carries no position, so the cursor is read from the system and converted before
  // going through the button-up path, which releases the capture and resets the state.
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  if (m_bResizing || m_bDragging) OnLButtonUp(0, pt);
  Default();
}

// The second press of a double click comes here rather than to OnLButtonDown, so it starts no
// resize. Away from a column edge it does nothing.
void CTreeListHeaderCtrl::OnLButtonDblClk(UINT, CPoint pt) {
  int edge = EdgeHit(pt, nullptr);
  if (edge >= 0) m_pOwner->SetColumnWidth(edge, -2, 0, 0);
}

void CTreeListHeaderCtrl::OnRButtonDown(UINT, CPoint) {
  m_pOwner->SetFocus();
  Default();
}

// Works on the same edges as the left double click, but hands SetColumnWidth -1 instead of -2.
void CTreeListHeaderCtrl::OnRButtonDblClk(UINT, CPoint pt) {
  int edge = EdgeHit(pt, nullptr);
  if (edge >= 0) m_pOwner->SetColumnWidth(edge, -1, 0, 0);
}
