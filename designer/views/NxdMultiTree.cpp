/*
 * Adds multiple selection to the single-selection tree control. Several items may carry
 * TVIS_SELECTED, while the control's own selected item serves as the caret, which may itself be
 * unselected. Mouse, key and collapse handlers change the selection through SetItemStateMulti,
 * which tells the parent about changes the control does not report. A button press runs its own
 * message loop under mouse capture, either TrackClick on an item or RubberBand on empty space. The
 * drop source at the end shows or hides the drag image as the cursor crosses the bounding window.
 */
#include "NxdMultiTree.h"

#include "NxdTreeView.h"

#include <windowsx.h>

#include <cstdlib>

namespace {
const UINT_PTR kBandTimer = 1;
const UINT kDropCaretMessage = WM_APP + 0x51;

// Movement beyond the system's drag distance on either axis is enough to turn a press into a drag.
bool Beyond(CPoint a, CPoint b) {
  return std::abs(a.x - b.x) > ::GetSystemMetrics(SM_CXDRAG) || std::abs(a.y - b.y) > ::GetSystemMetrics(SM_CYDRAG);
}

// Takes the next message of the thread; false when the program is to end
// (the quit message is put back for the outer loop).
bool NextMessage(MSG& msg) {
  if (::GetMessageW(&msg, nullptr, 0, 0)) return true;
  ::PostQuitMessage((int)msg.wParam);
  return false;
}
}  // namespace

IMPLEMENT_DYNAMIC(CMultiTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(CMultiTree, CTreeCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDINGW, &CMultiTree::OnItemExpanding)
  ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDEDW, &CMultiTree::OnItemExpanded)
  ON_MESSAGE(kDropCaretMessage, &CMultiTree::OnDropCaret)
END_MESSAGE_MAP()

CMultiTree::CMultiTree() = default;

// ---------------------------------------------------------------------------
// States

BOOL CMultiTree::SendSelNotify(UINT code, HTREEITEM item, BOOL selecting) {
  // The item goes into itemNew when it is being selected and into itemOld when it is being
  // deselected; the other side stays zero. A non-zero answer from the parent means refusal, and
  // without a parent nothing is refused.
  NMTREEVIEWW nm = {};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.hdr.code = code;
  nm.action = TVC_UNKNOWN;
  TVITEMW& tv = selecting ? nm.itemNew : nm.itemOld;
  tv.mask = TVIF_HANDLE | TVIF_PARAM;
  tv.hItem = item;
  tv.lParam = (LPARAM)GetItemData(item);
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return FALSE;
  // Raised just for the time the parent handles the message.
  m_notifying = TRUE;
  LRESULT answer = ::SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
  m_notifying = FALSE;
  return answer != 0;
}

// Works in three steps: the caret, then the selection with its notifications, then the remaining
// state bits. Each step removes its bit from mask so that the next does not apply it again. FALSE
// means a null item, a caret move or selection change that was refused, or, without multiple
// selection, a failed SetItemState.
BOOL CMultiTree::SetItemStateMulti(HTREEITEM item, UINT state, UINT mask) {
  if (!item) return FALSE;
  if (!m_multi) return SetItemState(item, state, mask);
  HTREEITEM caret = GetSelectedItem();
  if (mask & TVIS_FOCUSED) {
    BOOL wasSelected = IsSelected(item);
    if (state & TVIS_FOCUSED) {
      BOOL wasCaret = caret == item;
      // Moving the control's selection would deselect the old caret item, so the caret is first
      // dropped and the item's selected state put back.
      if (caret && !wasCaret && IsSelected(caret)) {
        SelectItem(nullptr);
        SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
      }
      if (!wasCaret && !SelectItem(item)) return FALSE;
      if (mask & TVIS_SELECTED) {
        // SelectItem has already selected the item, or it was selected before. The bit stays in
        // mask just for a caret item that was unselected, which the step below then selects with
        // notifications.
        if ((state & TVIS_SELECTED) && !(wasCaret && !wasSelected)) mask &= ~TVIS_SELECTED;
      } else if (!wasSelected) {
        // Only the caret was asked for, but SelectItem also selected the item, so the step below
        // is made to deselect it. With A selected and holding the caret, moving the caret to
        // unselected B leaves A selected and B as a bare caret.
        mask |= TVIS_SELECTED;
        state &= ~TVIS_SELECTED;
      }
    } else if (caret == item) {
      // Taking the caret away also clears the item's highlight, so a selection that is to stay is
      // restored afterwards.
      SelectItem(nullptr);
      if (!(mask & TVIS_SELECTED)) {
        if (wasSelected) SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
      } else if (state & TVIS_SELECTED) {
        if (wasSelected) SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
        mask &= ~TVIS_SELECTED;
      }
    }
    mask &= ~TVIS_FOCUSED;
  }
  if (mask & TVIS_SELECTED) {
    BOOL select = (state & TVIS_SELECTED) != 0;
    // Notifications go out for real changes alone, and the parent can refuse before the state is
    // touched.
    if (select != IsSelected(item)) {
      if (SendSelNotify(TVN_SELCHANGINGW, item, select)) return FALSE;
      SetItemState(item, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
      SendSelNotify(TVN_SELCHANGEDW, item, select);
    }
    mask &= ~TVIS_SELECTED;
  }
  if (mask) SetItemState(item, state, mask);
  return TRUE;
}

UINT CMultiTree::GetItemStateMulti(HTREEITEM item, UINT mask) const {
  if (!item) return 0;
  UINT state = GetItemState(item, mask & ~TVIS_FOCUSED);
  // The focused bit is worked out from the control's selected item, which is the caret here, and
  // not read from the item state.
  if ((mask & TVIS_FOCUSED) && GetSelectedItem() == item) state |= TVIS_FOCUSED;
  return state & mask;
}

HTREEITEM CMultiTree::GetFirstSelectedItem() const {
  // The walk follows the expanded branches from the root, so items below a collapsed parent are
  // not found. DeselectDescendants clears the selection there when a branch collapses.
  for (HTREEITEM it = GetRootItem(); it; it = GetNextVisibleItem(it))
    if (IsSelected(it)) return it;
  return nullptr;
}

HTREEITEM CMultiTree::GetNextSelectedItem(HTREEITEM item) const {
  for (HTREEITEM it = item ? GetNextVisibleItem(item) : nullptr; it; it = GetNextVisibleItem(it))
    if (IsSelected(it)) return it;
  return nullptr;
}

UINT CMultiTree::GetSelectedCount() const {
  UINT n = 0;
  for (HTREEITEM it = GetFirstSelectedItem(); it; it = GetNextSelectedItem(it)) n++;
  return n;
}

void CMultiTree::GetSelectedList(CPtrList& list) const {
  list.RemoveAll();
  for (HTREEITEM it = GetFirstSelectedItem(); it; it = GetNextSelectedItem(it)) list.AddTail(it);
}

void CMultiTree::SelectAll(BOOL select) { SelectAllExcept(select, nullptr); }

// The excepted item keeps whatever state it has. The caret does not move, because the mask holds
// no focused bit.
void CMultiTree::SelectAllExcept(BOOL select, HTREEITEM except) {
  for (HTREEITEM it = GetRootItem(); it; it = GetNextVisibleItem(it))
    if (it != except) SetItemStateMulti(it, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void CMultiTree::SelectRange(HTREEITEM first, HTREEITEM last, BOOL clearOutside) {
  HTREEITEM end = nullptr;
  bool inside = false;
  for (HTREEITEM it = GetRootItem(); it; it = GetNextVisibleItem(it)) {
    // The two ends may come in either order: the one met first opens the range and the other
    // becomes its end. For first D and last B the walk opens at B and closes at D, selecting B, C
    // and D. If both are the same item, the range closes at once.
    bool startsHere = !inside && !end && (it == first || it == last);
    if (startsHere) {
      inside = true;
      end = (it == first) ? last : first;
    }
    if (inside) {
      SetItemStateMulti(it, TVIS_SELECTED, TVIS_SELECTED);
      if (it == end) inside = false;
    } else if (clearOutside) {
      SetItemStateMulti(it, 0, TVIS_SELECTED);
    }
  }
}

// ---------------------------------------------------------------------------
// Mouse

void CMultiTree::OnLButtonDown(UINT flags, CPoint point) { OnButtonDown(TRUE, flags, point); }
void CMultiTree::OnRButtonDown(UINT flags, CPoint point) { OnButtonDown(FALSE, flags, point); }

void CMultiTree::OnButtonDown(BOOL left, UINT flags, CPoint point) {
  if (!m_multi) {
    Default();
    return;
  }
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  bool checkBoxes = (GetStyle() & TVS_CHECKBOXES) != 0;
  // Expand buttons, and check boxes under the left button, are left to the control's own handling.
  if ((hit & TVHT_ONITEMBUTTON) || (left && checkBoxes && (hit & TVHT_ONITEMSTATEICON))) {
    Default();
    return;
  }
  // SelectOnButtonDown must run first, because TrackClick blocks until the button is released, the
  // mouse is dragged or the capture is lost.
  if (item && (hit & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) {
    SelectOnButtonDown(left, flags, item);
    TrackClick(left, flags, item, point);
  } else {
    RubberBand(left, flags, point);
  }
}

void CMultiTree::SelectOnButtonDown(BOOL left, UINT flags, HTREEITEM item) {
  BOOL shift = (flags & MK_SHIFT) != 0, ctrl = (flags & MK_CONTROL) != 0;
  if (!left) {
    // A right press with Shift changes nothing, and with Ctrl it just sets the anchor for a later
    // range.
    if (shift) return;
    if (ctrl) {
      m_anchor = item;
      return;
    }
  }
  if (left && shift) {
    if (!m_anchor) m_anchor = GetSelectedItem();
    // The range runs from the anchor, or from the caret if there is none, and Ctrl keeps what is
    // selected outside it. The anchor survives the return, so further Shift clicks pivot on the
    // same item.
    SelectRange(m_anchor ? m_anchor : item, item, !ctrl);
    SetItemStateMulti(item, TVIS_FOCUSED, TVIS_FOCUSED);
    return;
  }
  if (!ctrl) {
    // A press on an item that is already selected keeps the others, so that a drag can carry them
    // all; TrackClick reduces the selection on release. A left press with Ctrl also waits for the
    // release.
    if (!IsSelected(item)) SelectAllExcept(FALSE, item);
    SetItemStateMulti(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
  }
  m_anchor = nullptr;
}

// Sent by hand, since presses handled here do not reach the control's own click handling.
void CMultiTree::SendClick(BOOL left) {
  NMHDR nm = {m_hWnd, (UINT_PTR)GetDlgCtrlID(), (UINT)(left ? NM_CLICK : NM_RCLICK)};
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

void CMultiTree::TrackClick(BOOL left, UINT flags, HTREEITEM item, CPoint point) {
  SetCapture();
  bool drag = false, click = false;
  MSG msg;
  // Losing the capture, for instance to a window opened by a dispatched message, ends the loop
  // with neither a click nor a drag.
  while (::GetCapture() == m_hWnd) {
    if (!NextMessage(msg)) break;
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == m_hWnd) {
      if (Beyond(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)), point)) {
        drag = true;
        break;
      }
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
      click = true;
      break;
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (click) {
    // The part of the selection put off at the press: Ctrl toggles the item and gives it the
    // caret, while a plain click leaves it alone selected. Shift clicks and right clicks were
    // settled at the press.
    if (left && !(flags & MK_SHIFT)) {
      if (flags & MK_CONTROL)
        SetItemStateMulti(item, TVIS_FOCUSED | (IsSelected(item) ? 0 : TVIS_SELECTED), TVIS_FOCUSED | TVIS_SELECTED);
      else {
        SelectAllExcept(FALSE, item);
        SetItemStateMulti(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
      }
    }
    SetFocus();
    SendClick(left);
  } else if (drag) {
    // The dragged item must be part of the selection, which a Ctrl press had not yet changed.
    SetItemStateMulti(item, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
    if (!(GetStyle() & TVS_DISABLEDRAGDROP)) {
      NMTREEVIEWW nm = {};
      nm.hdr.hwndFrom = m_hWnd;
      nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
      nm.hdr.code = left ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW;
      nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
      nm.itemNew.hItem = item;
      nm.itemNew.lParam = (LPARAM)GetItemData(item);
      nm.itemNew.state = GetItemState(item, 0xFFFF);
      // The drag starts at the point of the press, not where the threshold was passed.
      nm.ptDrag = point;
      if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
    }
  }
}

// The remembered items are those selected before a band with Ctrl or Shift. Inside the band Ctrl
// deselects them, and outside they are selected again. If B is remembered and a Ctrl band covers A
// and B, A is selected and B is not; once the band shrinks to A, B comes back.
void CMultiTree::UpdateBandSelection(const CRect& band, std::set<HTREEITEM>& remembered, BOOL ctrl, BOOL shift) {
  for (HTREEITEM it = GetRootItem(); it; it = GetNextVisibleItem(it)) {
    CRect r;
    // m_bandLabel chooses between the rectangle of the label and that of the whole line.
    if (!GetItemRect(it, &r, m_bandLabel)) continue;
    CRect common;
    bool inside = common.IntersectRect(&r, &band) != 0;
    bool known = remembered.count(it) != 0;
    if (inside) {
      if (!known && !IsSelected(it)) SetItemStateMulti(it, TVIS_SELECTED, TVIS_SELECTED);
      else if (known && ctrl) SetItemStateMulti(it, 0, TVIS_SELECTED);
      else if (known && shift) remembered.erase(it);
    } else if (known) {
      SetItemStateMulti(it, TVIS_SELECTED, TVIS_SELECTED);
    } else if (IsSelected(it)) {
      SetItemStateMulti(it, 0, TVIS_SELECTED);
    }
  }
}

void CMultiTree::RubberBand(BOOL left, UINT flags, CPoint start) {
  SetFocus();
  SetCapture();
  BOOL ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
  std::set<HTREEITEM> remembered;
  if (ctrl || shift)
    for (HTREEITEM it = GetFirstSelectedItem(); it; it = GetNextSelectedItem(it)) remembered.insert(it);
  // The timer keeps the scrolling going while the pointer rests outside the window and sends no
  // moves.
  SetTimer(kBandTimer, 75, nullptr);
  bool banding = false, drawn = false;
  CRect shown;
  int scrolledX = 0, scrolledLines = 0;
  // DrawFocusRect inverts pixels, so drawing the same rectangle again removes it. That has to
  // happen before scrolling or repainting changes what lies beneath.
  auto erase = [&]() {
    if (!drawn) return;
    CClientDC dc(this);
    dc.DrawFocusRect(&shown);
    drawn = false;
  };
  auto move = [&](CPoint p) {
    if (!banding) {
      if (!Beyond(p, start)) return;
      banding = true;
      // Without Ctrl or Shift the old selection goes as soon as the band starts.
      if (!ctrl && !shift) SelectAll(FALSE);
    }
    erase();
    CRect client;
    GetClientRect(&client);
    HTREEITEM firstRoot = GetRootItem();
    CRect rootRect;
    int lineHeight = (firstRoot && GetItemRect(firstRoot, &rootRect, FALSE)) ? rootRect.Height() : GetItemHeight();
    if (p.y < client.top && SendMessageW(WM_VSCROLL, SB_LINEUP) == 0) scrolledLines++;
    if (p.y > client.bottom && SendMessageW(WM_VSCROLL, SB_LINEDOWN) == 0) scrolledLines--;
    if (p.x < client.left) {
      SendMessageW(WM_HSCROLL, SB_LINELEFT);
      scrolledX += 1;
    }
    if (p.x > client.right) {
      SendMessageW(WM_HSCROLL, SB_LINERIGHT);
      scrolledX -= 1;
    }
    CPoint origin(start.x + scrolledX, start.y + scrolledLines * lineHeight);
    CRect band(origin, p);
    band.NormalizeRect();
    UpdateBandSelection(band, remembered, ctrl, shift);
    CClientDC dc(this);
    dc.DrawFocusRect(&band);
    shown = band;
    drawn = true;
  };
  bool everDrawn = false;
  MSG msg;
  while (::GetCapture() == m_hWnd) {
    if (!NextMessage(msg)) break;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      erase();
      // Escape clears the whole selection, remembered items included; the clean-up after the loop
      // still runs.
      SelectAll(FALSE);
      break;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) break;
    if (msg.message == WM_TIMER && msg.hwnd == m_hWnd && msg.wParam == kBandTimer) {
      CPoint p;
      ::GetCursorPos(&p);
      ScreenToClient(&p);
      CRect client;
      GetClientRect(&client);
      if (!client.PtInRect(p)) move(p);
    } else if (msg.message == WM_MOUSEMOVE && msg.hwnd == m_hWnd) {
      move(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // erase resets drawn, so a separate flag records that a band has appeared.
    everDrawn = everDrawn || drawn;
  }
  KillTimer(kBandTimer);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  erase();
  // A plain click on empty space, with no band drawn, deselects everything.
  if (!everDrawn && !ctrl && !shift) SelectAll(FALSE);
  SendClick(left);
}

// ---------------------------------------------------------------------------
// Keys, collapse and focus

void CMultiTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (!m_multi || (key != VK_UP && key != VK_DOWN)) {
    CTreeCtrl::OnKeyDown(key, repeat, flags);
    return;
  }
  HTREEITEM old = GetSelectedItem();
  // The anchor is fixed before the caret moves. With the caret on item 3, Shift+Down selects 3 to
  // 4, again 3 to 5, and Shift+Up returns to 3 to 4.
  if (!m_anchor) m_anchor = old;
  BOOL shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (!ctrl && !shift) {
    m_anchor = nullptr;
    SelectAll(FALSE);
  }
  Default();
  // The target is counted from the caret held before Default, so it does not depend on what the
  // control did with the key. At either end of the list it stays on the old item.
  HTREEITEM target = old;
  if (old) {
    HTREEITEM next = key == VK_UP ? GetPrevVisibleItem(old) : GetNextVisibleItem(old);
    if (next) target = next;
  }
  if (!target) return;
  if (shift) SelectRange(m_anchor ? m_anchor : target, target, TRUE);
  else if (ctrl) SetItemStateMulti(target, TVIS_FOCUSED, TVIS_FOCUSED);
}

void CMultiTree::DeselectDescendants(HTREEITEM item, BOOL& hadCaret) {
  HTREEITEM caret = GetSelectedItem();
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
    // Noted so that OnItemExpanding knows the control will move the caret to the collapsed item.
    if (child == caret) hadCaret = TRUE;
    SetItemStateMulti(child, 0, TVIS_SELECTED);
    if (GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED) DeselectDescendants(child, hadCaret);
  }
}

BOOL CMultiTree::OnItemExpanding(NMHDR* nm, LRESULT* result) {
  *result = 0;
  NMTREEVIEWW* tv = reinterpret_cast<NMTREEVIEWW*>(nm);
  if (m_multi && (tv->action & TVE_COLLAPSE)) {
    HTREEITEM item = tv->itemNew.hItem;
    BOOL hadCaret = FALSE;
    // Selected items must not vanish into a closed branch, where the selection walks would miss
    // them.
    DeselectDescendants(item, hadCaret);
    // The control moves the caret onto the collapsed item; it is taken away
    // again once the collapse is done.
    m_caretlessAfter = (hadCaret && !IsSelected(item)) ? item : nullptr;
  }
  // FALSE lets the parent receive the reflected notification as well.
  return FALSE;
}

BOOL CMultiTree::OnItemExpanded(NMHDR* nm, LRESULT* result) {
  *result = 0;
  NMTREEVIEWW* tv = reinterpret_cast<NMTREEVIEWW*>(nm);
  if (m_caretlessAfter && m_caretlessAfter == tv->itemNew.hItem) {
    // Cleared at once, so that a later expansion of the same item posts nothing.
    m_caretlessAfter = nullptr;
    PostMessageW(kDropCaretMessage, (WPARAM)tv->itemNew.hItem, 0);
  }
  return FALSE;
}

// After the control has finished a collapse that moved the caret onto the
// collapsed (unselected) item.
LRESULT CMultiTree::OnDropCaret(WPARAM wParam, LPARAM) {
  HTREEITEM item = (HTREEITEM)wParam;
  // The message was posted, so the caret may have moved on in the meantime; then nothing is done.
  if (item && GetSelectedItem() == item) {
    SelectItem(nullptr);
    SetItemState(item, 0, TVIS_SELECTED);
  }
  return 0;
}

// Selected items look different with and without the focus, so all of those on display are
// repainted when it changes.
void CMultiTree::RedrawSelected() {
  for (HTREEITEM it = GetFirstSelectedItem(); it; it = GetNextSelectedItem(it)) {
    CRect r;
    if (GetItemRect(it, &r, FALSE)) InvalidateRect(&r);
  }
}

void CMultiTree::OnSetFocus(CWnd* old) {
  CTreeCtrl::OnSetFocus(old);
  RedrawSelected();
}

void CMultiTree::OnKillFocus(CWnd* next) {
  CTreeCtrl::OnKillFocus(next);
  RedrawSelected();
}

// ---------------------------------------------------------------------------
// Drop source

IMPLEMENT_DYNAMIC(CNxdDropSource, COleDropSource)

CNxdDropSource::CNxdDropSource() = default;

SCODE CNxdDropSource::GiveFeedback(DROPEFFECT) {
  NxdDragImageState* state = m_state;
  // Without a state of its own the source uses the one shared through the tree view's frame, and
  // without a bounding window the whole desktop counts.
  if (!state && CNxdTreeView::Frame()) state = &CNxdTreeView::Frame()->DragImage();
  CWnd* bound = m_bound ? m_bound : CWnd::GetDesktopWindow();
  if (state && bound) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect inside;
    bound->GetWindowRect(&inside);
    inside.left += 1;
    inside.top += 1;
    inside.bottom -= 1;
    if (inside.PtInRect(cursor)) {
      bool shown = true;
      // The hidden flag makes DragEnter and DragLeave run once per crossing and not at each call.
      if (state->hidden) {
        state->hidden = FALSE;
        if (state->image) CImageList::DragEnter(CWnd::GetDesktopWindow(), cursor);
        else shown = false;
      }
      if (shown && state->image) CImageList::DragMove(cursor);
    } else if (!state->hidden) {
      state->hidden = TRUE;
      if (state->image) CImageList::DragLeave(CWnd::GetDesktopWindow());
    }
  }
  // Once the drag has started OLE shows its standard cursors; before that the cursor is left as it
  // is.
  return m_bDragStarted ? DRAGDROP_S_USEDEFAULTCURSORS : S_OK;
}
