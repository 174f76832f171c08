/*
 * Shows completion candidates in a popup list over a script pane and writes the chosen one into
 * the pane's text. CreateList makes the window once, still hidden; Prepare then stores the pane,
 * anchor and context for each showing, and InsertEntry fills the rows. InsertSelection combines
 * that stored state with the typed text to work out the edit. Each list item carries an index into
 * m_rows, where its kind and uncut text are kept, so the two must be filled and emptied together.
 */
#include "NxdListIntelligent.h"

#include <Scintilla.h>

#include "NxdCompletion.h"

namespace {

// The glyph of a kind on dc (16 x 16): a small box for names and
// properties, a diamond for callables.
void DrawGlyph(HDC dc, bool callable, COLORREF fillColor, COLORREF lineColor) {
  HBRUSH fill = ::CreateSolidBrush(fillColor);
  HPEN pen = ::CreatePen(PS_SOLID, 1, lineColor);
  HGDIOBJ oldBrush = ::SelectObject(dc, fill), oldPen = ::SelectObject(dc, pen);
  if (callable) {
    POINT diamond[] = {{8, 2}, {14, 8}, {8, 14}, {2, 8}};
    ::Polygon(dc, diamond, 4);
  } else {
    ::Rectangle(dc, 3, 4, 13, 12);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(fill);
  ::DeleteObject(pen);
}

// The image and its mask (white where the row shows through).
void MakeGlyph(HDC screen, bool callable, HBITMAP& image, HBITMAP& mask) {
  RECT all = {0, 0, 16, 16};
  HDC dc = ::CreateCompatibleDC(screen);
  image = ::CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = ::SelectObject(dc, image);
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  DrawGlyph(dc, callable, callable ? RGB(128, 64, 192) : RGB(0, 128, 192), RGB(32, 32, 64));
  mask = ::CreateBitmap(16, 16, 1, 1, nullptr);
  ::SelectObject(dc, mask);
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  // The same shape in black on the white mask marks exactly the glyph's pixels as opaque.
  DrawGlyph(dc, callable, RGB(0, 0, 0), RGB(0, 0, 0));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}

}  // namespace

BOOL NxdMakeCompletionImages(CImageList& images) {
  // A filled image list is kept, so repeated calls cost nothing.
  if (images.GetSafeHandle()) return TRUE;
  if (!images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 10, 0)) return FALSE;
  ImageList_SetBkColor(images.GetSafeHandle(), CLR_NONE);
  HDC screen = ::GetDC(nullptr);
  HBITMAP first, firstMask, second, secondMask;
  MakeGlyph(screen, false, first, firstMask);
  MakeGlyph(screen, true, second, secondMask);
  ::ReleaseDC(nullptr, screen);
  // Ten entries let a row's kind serve directly as image index: 0, 2, 4, 6 and 8 give the box, 1,
  // 3, 5, 7 and 9 the diamond.
  for (int i = 0; i < 10; ++i)
    ImageList_Add(images.GetSafeHandle(), i % 2 ? second : first, i % 2 ? secondMask : firstMask);
  // ImageList_Add copies the bitmaps, so the originals are still ours to delete.
  for (HBITMAP b : {first, firstMask, second, secondMask}) ::DeleteObject(b);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CListIntelligent, CListCtrl)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CListIntelligent::CListIntelligent() = default;
CListIntelligent::~CListIntelligent() = default;

BOOL CListIntelligent::CreateList(CSciTE* pane, const CRect& rect, CImageList* images) {
  // An existing window is kept as it is; the new pane, rect and images are then ignored.
  if (m_hWnd) return TRUE;
  if (!pane || !pane->m_hWnd) return FALSE;
  DWORD style = WS_CHILD | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED | LVS_SINGLESEL |
                LVS_SHOWSELALWAYS;
  if (!CreateEx(0, WC_LISTVIEWW, L"", style, rect.left, rect.top, rect.Width(), rect.Height(), pane->m_hWnd,
                (HMENU)(UINT_PTR)NXD_IDC_COMPLETION_LIST))
    return FALSE;
  m_pPane = pane;
  InsertColumn(0, L"Intelligent", LVCFMT_LEFT, rect.Width() - 4);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_pImages = images;
  if (images && images->GetSafeHandle()) SetImageList(images, LVSIL_SMALL);
  return TRUE;
}

void CListIntelligent::Prepare(CSciTE* pane, long anchor, const std::wstring& context) {
  m_pPane = pane;
  m_nAnchor = anchor;
  m_strContext = context;
  // Kept apart from the text's own length because Scintilla positions count bytes, not wide
  // characters.
  m_nContextLength = NxdByteLength(context);
  m_nTipShown = 0;
}

int CListIntelligent::InsertEntry(int row, const std::wstring& text, int image, const std::wstring& fullText) {
  // A text of 266 characters is cut to 265, while one of 265 stays whole.
  std::wstring shown = (int)text.size() >= NXD_COMPLETION_TEXT_LIMIT ? text.substr(0, NXD_COMPLETION_TEXT_LIMIT - 1)
                                                                     : text;
  // The item data is the index the new m_rows entry will get, so it stays right wherever the item
  // lands in the list. A failed insert adds no entry, which keeps later indexes in step.
  int at = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, shown.c_str(), 0, 0, image, (LPARAM)m_rows.size());
  if (at >= 0) m_rows.push_back(Row{fullText, image});
  return at;
}

void CListIntelligent::DeleteRows() {
  if (m_hWnd) DeleteAllItems();
  m_rows.clear();
}

int CListIntelligent::GetRowKind(int row) const {
  // A negative row or a missing window yields m_rows.size(), which fails the range test below and
  // gives kind 0.
  size_t i = row >= 0 && m_hWnd ? (size_t)GetItemData(row) : m_rows.size();
  return i < m_rows.size() ? m_rows[i].kind : 0;
}

std::wstring CListIntelligent::GetRowFullText(int row) const {
  size_t i = row >= 0 && m_hWnd ? (size_t)GetItemData(row) : m_rows.size();
  return i < m_rows.size() ? m_rows[i].fullText : std::wstring();
}

// NxdComputeInsertion decides where to edit, what to search for, what to insert and where the
// caret ends; this method only carries that out on the pane. The result 1 means that a row was
// selected and a pane was there.
int CListIntelligent::InsertSelection() {
  int row = m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row < 0 || !m_pPane || !m_pPane->m_hWnd) return 0;
  CString text = GetItemText(row, 0);
  const int kind = GetRowKind(row);
  NxdInsertion ins = NxdComputeInsertion(std::wstring((LPCWSTR)text, (size_t)text.GetLength()), kind, m_strContext,
                                         m_strTyped, m_nAnchor, m_nContextLength);
  CSciTE& pane = *m_pPane;
  const long position = ins.position < 0 ? 0 : ins.position;
  pane.GotoPosition(position);
  const std::string insert = NxdUtf8(ins.insert);
  if (ins.search.empty()) {
    // Nothing typed to replace: the text goes in at the position.
    pane.Send(SCI_INSERTTEXT, position, (LPARAM)insert.c_str());
  } else {
    // Forward from the position, matching case (the pane's own search
    // options and history stay as they are).
    const std::string search = NxdUtf8(ins.search);
    Sci_TextToFind find{};
    find.chrg.cpMin = position;
    // The search runs to the end of the text, and the first match at or after the position is
    // taken.
    find.chrg.cpMax = pane.GetLength();
    find.lpstrText = search.c_str();
    long hit = (long)pane.Send(SCI_FINDTEXT, SCFIND_MATCHCASE, (LPARAM)&find);
    if (hit >= 0) {
      // Scintilla has put the end of the match in chrgText. Replacing through the target leaves
      // the selection out of the edit, and the length is passed in UTF-8 bytes.
      pane.Send(SCI_SETTARGETRANGE, hit, find.chrgText.cpMax);
      pane.Send(SCI_REPLACETARGET, (WPARAM)insert.size(), (LPARAM)insert.c_str());
    }
  }
  pane.GotoPosition(ins.caret < 0 ? 0 : ins.caret);
  if (ins.showTip) {
    // The tip uses the candidate's full text, since the visible row may have been cut.
    CString tip(GetRowFullText(row).c_str());
    pane.ShowToolTipParam(tip);
    m_nTipShown = 1;
  }
  return 1;
}

void CListIntelligent::DrawItem(LPDRAWITEMSTRUCT dis) {
  // An itemID of (UINT)-1 means no row and turns negative as an int.
  if (!dis || (int)dis->itemID < 0) return;
  HDC dc = dis->hDC;
  RECT rc = dis->rcItem;
  const int row = (int)dis->itemID;
  const int kind = GetRowKind(row);
  const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  ::FillRect(dc, &rc, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Unselected rows are coloured by kind, odd ones light blue and even ones red; a selected row
  // takes the system's highlight text colour.
  COLORREF color = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : (kind % 2 ? RGB(128, 128, 255) : RGB(255, 0, 0));
  if (m_pImages && m_pImages->GetSafeHandle())
    ImageList_DrawEx(m_pImages->GetSafeHandle(), kind, dc, rc.left + 2, rc.top + (rc.bottom - rc.top - 16) / 2, 16, 16, CLR_NONE, CLR_NONE,
                   ILD_TRANSPARENT);
  CString text = GetItemText(row, 0);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = ::SetTextColor(dc, color);
  RECT textRect = rc;
  // Leaves room for the 2 pixel margin, the 16 pixel icon and a 2 pixel gap.
  textRect.left += 20;
  ::DrawTextW(dc, text, text.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
}

// A font 20 pixels high gives rows of 22; a font of 13, or no window yet, gives 18 because the
// icon sets the minimum.
int CListIntelligent::GetRowHeight() {
  int height = 16;
  if (m_hWnd)
    if (HDC dc = ::GetDC(m_hWnd)) {
      HGDIOBJ old = ::SelectObject(dc, (HFONT)SendMessage(WM_GETFONT));
      TEXTMETRICW tm{};
      if (::GetTextMetricsW(dc, &tm) && tm.tmHeight > height) height = tm.tmHeight;
      ::SelectObject(dc, old);
      ::ReleaseDC(m_hWnd, dc);
    }
  return height + 2;
}

BOOL CListIntelligent::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // An owner-drawn list asks its parent for the row height, and MFC reflects that message back
  // here. Answering TRUE marks it as handled, so the parent does not set a height of its own.
  if (message == WM_MEASUREITEM) {
    auto* measure = (LPMEASUREITEMSTRUCT)lParam;
    if (measure) measure->itemHeight = (UINT)GetRowHeight();
    if (result) *result = TRUE;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CListIntelligent::OnKillFocus(CWnd* next) {
  CListCtrl::OnKillFocus(next);
  // The window is only hidden, so it and its rows remain for the next showing.
  if (m_hWnd && IsWindowVisible()) ShowWindow(SW_HIDE);
}
