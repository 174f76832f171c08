/*
 * Builds dialog templates in memory as a run of 16-bit words, and measures and sizes windows for
 * the tests. The constructor writes the header, caption and font, then each control, with Align
 * and Str adding the padding and terminators the format asks for.
 */
#include "tk_test_common.h"

namespace tktest {

void Template::Align() {
  // Items start on a DWORD boundary; the buffer starts on one.
  if (words_.size() % 2) words_.push_back(0);
}

void Template::Str(const wchar_t* s) {
  for (; *s; ++s) words_.push_back((WORD)*s);
  words_.push_back(0);
}

Template::Template(const wchar_t* caption, short cx, short cy, DWORD style, const std::vector<Item>& items) {
  DLGTEMPLATE head{};
  head.style = style | DS_SETFONT;
  head.cdit = (WORD)items.size();
  head.cx = cx;
  head.cy = cy;
  const WORD* p = (const WORD*)&head;
  words_.assign(p, p + sizeof head / 2);
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the default class
  Str(caption);
  // Point size and face name are expected here only because DS_SETFONT was added above.
  words_.push_back(8);
  Str(L"MS Shell Dlg");
  for (const Item& it : items) {
    Align();
    DLGITEMTEMPLATE t{};
    t.style = it.style | WS_CHILD | WS_VISIBLE;
    t.x = it.x;
    t.y = it.y;
    t.cx = it.cx;
    t.cy = it.cy;
    t.id = it.id;
    const WORD* q = (const WORD*)&t;
    words_.insert(words_.end(), q, q + sizeof t / 2);
    Str(it.cls);
    Str(it.text);
    words_.push_back(0);  // no creation data
  }
}

CRect ChildRect(HWND dlg, int id) {
  CRect r;
  HWND c = ::GetDlgItem(dlg, id);
  ::GetWindowRect(c, &r);
  ::MapWindowPoints(nullptr, dlg, (LPPOINT)&r, 2);
  return r;
}

CSize Client(HWND w) {
  RECT r;
  ::GetClientRect(w, &r);
  return CSize(r.right, r.bottom);
}

void SetClientSize(HWND w, int cx, int cy) {
  CRect win;
  ::GetWindowRect(w, &win);
  // Borders and caption keep their size, so the window grows by the client difference: 200 to 250
  // adds 50.
  CSize now = Client(w);
  ::SetWindowPos(w, nullptr, 0, 0, win.Width() + cx - now.cx, win.Height() + cy - now.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tktest
