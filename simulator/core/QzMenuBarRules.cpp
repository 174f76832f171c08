/*
 * Decides what a key does on the menu bar, which lines the window list shows and where a maximised
 * child's caption buttons stand, all from plain values. The key filter changes nothing but the
 * ignore-Alt-up flag and describes the rest in an action whose consumed flag tells the caller
 * whether the key ends there. Its arrow steps go through the cyclic search for a selectable item,
 * and its mnemonics are compared with upper-case letters.
 */
#include "QzMenuBarRules.h"

#include <cwctype>

#include "QzWindowList.h"

wchar_t QzMenuMnemonic(const std::wstring& text) {
  const size_t at = text.find(L'&');
  if (at == std::wstring::npos || at + 1 >= text.size()) return 0;
  return (wchar_t)std::towupper(text[at + 1]);
}

int QzNextSelectable(const std::vector<QzBarItemKeys>& items, int start, int direction) {
  const int n = (int)items.size();
  if (n == 0) return -1;
  // With no start item, a forward walk begins at -1 so that its first step reaches item 0, and a
  // backward one at 0 so that it reaches the last item.
  int i = start < 0 ? (direction > 0 ? -1 : 0) : start;
  for (int step = 0; step < n; ++step) {
    // The remainder of a negative number is negative in C++, hence the added n: from 0 backwards
    // with 4 items, -1 becomes 3. After n steps the walk is back at start, so a lone selectable
    // item finds itself.
    i = ((i + direction) % n + n) % n;
    if (items[i].selectable && !items[i].hidden) return i;
  }
  return -1;
}

namespace {
QzBarKeyAction SetState(QzTrackState s, int index, bool consumed) {
  QzBarKeyAction a;
  a.kind = QzBarKeyAction::kSetState;
  a.state = s;
  a.index = index;
  a.consumed = consumed;
  return a;
}
QzBarKeyAction Popup(int index) {
  QzBarKeyAction a;
  a.kind = QzBarKeyAction::kPopupLoop;
  a.index = index;
  a.consumed = true;
  return a;
}
QzBarKeyAction Pass(bool consumed) {
  QzBarKeyAction a;
  a.consumed = consumed;
  return a;
}
// A step to another item; none found leaves the state as it is.
QzBarKeyAction StepTo(const std::vector<QzBarItemKeys>& items, int from, int direction) {
  const int next = QzNextSelectable(items, from, direction);
  return next < 0 ? Pass(true) : SetState(TrackButton, next, true);
}
bool IsLetterOrDigit(UINT key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }
}  // namespace

QzBarKeyAction QzFilterBarKey(QzBarKeyState& st, const std::vector<QzBarItemKeys>& items, const QzBarKey& k,
                              bool vertical) {
  if (k.message != WM_SYSKEYDOWN && k.message != WM_SYSKEYUP && k.message != WM_KEYDOWN) return Pass(false);
  const bool f10 = k.key == VK_F10 && !k.shift && !k.ctrl && !k.alt;
  if (k.key == VK_MENU || f10) {
    // The bar acts on the release, so the press only has to be swallowed or, for F10 as
    // WM_SYSKEYDOWN, passed on.
    if (k.message != WM_SYSKEYUP) return Pass(!(k.key == VK_F10 && k.message == WM_SYSKEYDOWN));
    if (st.state == TrackNone) {
      if (st.ignoreAltUp) {
        // The flag swallows one release only; the next one opens the bar again.
        st.ignoreAltUp = false;
        return Pass(true);
      }
      const int first = QzNextSelectable(items, 0, +1);
      return first < 0 ? Pass(true) : SetState(TrackButton, first, true);
    }
    if (st.state == TrackButton) return SetState(TrackNone, -1, true);
    return Pass(true);
  }
  if (k.message == WM_SYSKEYUP) return Pass(false);
  if (st.state == TrackButton) {
    switch (k.key) {
      case VK_ESCAPE: return SetState(TrackNone, -1, true);
      case VK_SPACE: return Popup(st.hot);
      case VK_DOWN: return vertical ? StepTo(items, st.hot, +1) : Popup(st.hot);
      case VK_UP: return vertical ? StepTo(items, st.hot, -1) : Popup(st.hot);
      case VK_RIGHT: return vertical ? Popup(st.hot) : StepTo(items, st.hot, +1);
      case VK_LEFT: return vertical ? Popup(st.hot) : StepTo(items, st.hot, -1);
      default: break;
    }
  }
  if (IsLetterOrDigit(k.key) && (k.alt || st.state == TrackButton)) {
    for (int i = 0; i < (int)items.size(); ++i)
      if (items[i].mnemonic && items[i].mnemonic == (wchar_t)k.key && !items[i].hidden) return Popup(i);
    // Without a match, a plain letter is swallowed while a button is tracked, but an Alt
    // combination goes on to others.
    return Pass(st.state == TrackButton && !k.alt);
  }
  // Any other key ends the tracking yet is not consumed, so it still has its usual effect.
  if (st.state == TrackButton || st.state == TrackPopup) return SetState(TrackNone, -1, false);
  return Pass(false);
}

std::vector<QzWindowMenuLine> QzPlanWindowMenu(const std::vector<QzWindowListWindow>& zOrder,
                                               const std::vector<QzWindowListEntry>& list, HWND active) {
  std::vector<QzWindowMenuLine> lines;
  UINT next = kWindowListFirstId;
  bool full = false;
  auto add = [&](HWND w, bool checked) {
    if (lines.size() == 9) {
      lines.push_back({nullptr, kWindowListMoreId, L"", false});
      full = true;
      return;
    }
    lines.push_back({w, next++, L"&" + std::to_wstring(lines.size() + 1), checked});
  };
  size_t steps = 0;
  for (const QzWindowListWindow& w : zOrder) {
    // Child forms are counted whether shown or not, and the walk stops once as many were met as
    // the list has entries.
    if (full || steps >= list.size()) break;
    if (!w.childForm) continue;
    ++steps;
    if (!w.shown) continue;
    add(w.window, w.window == active);
  }
  for (size_t i = list.size(); i-- > 0 && !full;)
    if (list[i].window && list[i].minimised) add(list[i].window, false);
  return lines;
}

QzCaptionButtons QzLayoutCaptionButtons(int width, int height, int menuHeight, bool doubled, bool vertical) {
  QzCaptionButtons b;
  // A menu height of 20 gives a button of 16 by 12, or 18 by 16 when doubled.
  LONG w = menuHeight - 4, h = menuHeight - 8;
  if (doubled) w += 2, h += 4;
  b.button = {w < 5 ? 4 : w, h < 5 ? 4 : h};
  if (vertical) {
    const LONG left = width - b.button.cx, closeY = height - b.button.cy;
    const LONG restoreY = closeY - 2 - b.button.cy, minY = restoreY - b.button.cy;
    b.close = {left, closeY, width, height};
    b.restore = {left, restoreY, width, restoreY + b.button.cy};
    b.minimise = {left, minY, width, minY + b.button.cy};
    return b;
  }
  const LONG top = height - b.button.cy;
  // In a width of 200 with buttons of 16, close starts at 184, restore at 166 and minimise at 150.
  const LONG closeX = width - b.button.cx, restoreX = closeX - 2 - b.button.cx, minX = restoreX - b.button.cx;
  b.close = {closeX, top, closeX + b.button.cx, height};
  b.restore = {restoreX, top, restoreX + b.button.cx, height};
  b.minimise = {minX, top, minX + b.button.cx, height};
  return b;
}
