// The check list box: a check box per row, toggled by a click on the box or
// Space on enabled rows, with a change notice to the parent.
#include <tk/controls.h>
#include <algorithm>

// Keeps a check state and an enabled flag for each row in m_rows, beside the strings held by the
// native list box. The handlers for adding, inserting, deleting and resetting let the list box act
// first and then change m_rows to match, so both stay in step by index. Clicks and Space end in
// Toggle, which flips the state through SetCheck and tells the parent; a direct SetCheck sends no
// notice. DrawItem reads both values back when a row is painted.
IMPLEMENT_DYNAMIC(CXTCheckListBox, CListBox)

BEGIN_MESSAGE_MAP(CXTCheckListBox, CListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_MESSAGE(LB_ADDSTRING, &CXTCheckListBox::OnAddString)
  ON_MESSAGE(LB_INSERTSTRING, &CXTCheckListBox::OnInsertString)
  ON_MESSAGE(LB_DELETESTRING, &CXTCheckListBox::OnDeleteString)
  ON_MESSAGE(LB_RESETCONTENT, &CXTCheckListBox::OnResetContent)
END_MESSAGE_MAP()

namespace {
const int kBox = 13;  // the check box's size
}

CXTCheckListBox::CXTCheckListBox() = default;
CXTCheckListBox::~CXTCheckListBox() = default;

BOOL CXTCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // DrawItem paints the box, so the list must be owner drawn, and LBS_HASSTRINGS keeps the text
  // where DrawItem's GetText can fetch it.
  style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY;
  style &= ~LBS_OWNERDRAWVARIABLE;
  return CListBox::Create(style, rect, parent, id);
}

void CXTCheckListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  DWORD style = GetStyle();
  if (!(style & LBS_OWNERDRAWFIXED) || !(style & LBS_HASSTRINGS))
    AfxTrace(L"check list %d: the list box needs LBS_OWNERDRAWFIXED and LBS_HASSTRINGS\n", GetDlgCtrlID());
  // Strings that were in the list before subclassing never passed through OnAddString, so each
  // gets an unchecked, enabled row here.
  Row fresh{0, TRUE};
  m_rows.RemoveAll();
  for (int i = 0, n = GetCount(); i < n; i++) m_rows.Add(fresh);
}

void CXTCheckListBox::SetCheck(int index, int check) {
  if (index < 0 || index >= m_rows.GetSize()) return;
  // Setting the same state again returns before any repaint.
  if (m_rows[index].check == check) return;
  m_rows[index].check = check;
  CRect r;
  if (m_hWnd && GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

// Returns -1 for an index out of range, which is distinct from the states 0, 1 and 2 that DrawItem
// handles.
int CXTCheckListBox::GetCheck(int index) const {
  if (index < 0 || index >= m_rows.GetSize()) return -1;
  return m_rows[index].check;
}

void CXTCheckListBox::Enable(int index, BOOL enabled) {
  if (index < 0 || index >= m_rows.GetSize()) return;
  m_rows[index].enabled = enabled;
  CRect r;
  if (m_hWnd && GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

BOOL CXTCheckListBox::IsEnabled(int index) const {
  if (index < 0 || index >= m_rows.GetSize()) return FALSE;
  return m_rows[index].enabled;
}

CRect CXTCheckListBox::GetCheckRect(int index) const {
  CRect r;
  if (!m_hWnd || GetItemRect(index, &r) == LB_ERR) return CRect(0, 0, 0, 0);
  // Centres the box in the row: in a row 17 high, (17 - 13) / 2 puts it 2 pixels down.
  int top = r.top + (r.Height() - kBox) / 2;
  return CRect(r.left + 2, top, r.left + 2 + kBox, top + kBox);
}

// IsEnabled is also FALSE for a bad index, so GetCheck's -1 is never taken for a checked row. Both
// 1 and 2 go to 0, and 0 goes to 1. The notice is sent after the change, so the parent reads the
// new state.
void CXTCheckListBox::Toggle(int index) {
  if (!IsEnabled(index)) return;
  SetCheck(index, GetCheck(index) ? 0 : 1);
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
}

void CXTCheckListBox::OnLButtonDown(UINT, CPoint pt) {
  Default();  // selection and focus as in any list box
  DWORD hit = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  if (HIWORD(hit)) return;  // below the last row
  int index = (int)LOWORD(hit);
  if (GetCheckRect(index).PtInRect(pt)) Toggle(index);
}

void CXTCheckListBox::OnLButtonDblClk(UINT flags, CPoint pt) {
  // A second quick click on the box toggles again, as two clicks would.
  OnLButtonDown(flags, pt);
}

void CXTCheckListBox::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_SPACE) {
    int index = GetCaretIndex();
    if (index >= 0) Toggle(index);
    return;
  }
  Default();
}

LRESULT CXTCheckListBox::OnAddString(WPARAM, LPARAM) {
  LRESULT index = Default();
  // In a sorted list the new string can land anywhere, so the row goes in at the returned index.
  // Negative results are errors and add no row.
  if (index >= 0) m_rows.InsertAt((INT_PTR)index, Row{0, TRUE});
  return index;
}

LRESULT CXTCheckListBox::OnInsertString(WPARAM, LPARAM) {
  LRESULT index = Default();
  if (index >= 0) m_rows.InsertAt((INT_PTR)index, Row{0, TRUE});
  return index;
}

LRESULT CXTCheckListBox::OnDeleteString(WPARAM wParam, LPARAM) {
  LRESULT left = Default();
  // wParam is the index of the deleted row; the result is the count left, so it serves only to
  // detect failure.
  if (left != LB_ERR && (INT_PTR)wParam < m_rows.GetSize()) m_rows.RemoveAt((INT_PTR)wParam);
  return left;
}

LRESULT CXTCheckListBox::OnResetContent(WPARAM, LPARAM) {
  LRESULT result = Default();
  m_rows.RemoveAll();
  return result;
}

void CXTCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  TEXTMETRICW tm{};
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = m_hWnd ? (HFONT)SendMessage(WM_GETFONT) : nullptr;
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::GetTextMetricsW(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // Leaves a pixel above and below the taller of text and box: a font 16 high gives 18, and a font
  // 10 high gives 15 from the box.
  mis->itemHeight = (UINT)std::max((int)tm.tmHeight + 2, kBox + 2);
}

void CXTCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect r(dis->rcItem);
  int index = (int)dis->itemID;
  if (index < 0 || index >= GetCount()) {  // an empty list with the focus
    if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&r);
    return;
  }
  BOOL enabled = IsEnabled(index) && IsWindowEnabled();
  BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
  CRect box = GetCheckRect(index);
  // Moves the box to the vertical centre of the rectangle being painted, keeping the horizontal
  // place from GetCheckRect.
  box.OffsetRect(0, r.top - box.top + (r.Height() - kBox) / 2);
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  int check = GetCheck(index);
  if (check == 1) state |= DFCS_CHECKED;
  if (check == 2) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (!enabled) state |= DFCS_INACTIVE;
  ::DrawFrameControl(dis->hDC, &box, DFC_BUTTON, state);

  CRect text = r;
  // The highlight starts after the box, which stays on the window colour. With the row at x = 0
  // the box spans 2 to 15, the highlight starts at 18 and the label at 20.
  text.left = box.right + 3;
  if (selected) dc->FillSolidRect(&text, ::GetSysColor(COLOR_HIGHLIGHT));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  CString label;
  GetText(index, label);
  CRect inner = text;
  inner.left += 2;
  dc->DrawText(label, &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&text);
}
