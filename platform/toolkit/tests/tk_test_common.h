// Shared pieces of the toolkit's window tests: dialog templates in memory
// and the test application.
#pragma once
#include <tk/toolkit.h>
#include <vector>
#include <string>
#include <ostream>

// Rectangles and sizes in test failures.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
inline void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << "x" << s.cy; }

namespace tktest {

// One control of a template; size and place in dialog units.
struct Item {
  WORD id;
  const wchar_t* cls;  // window class name
  const wchar_t* text;
  DWORD style;
  short x, y, cx, cy;
};

// Builds a dialog template (modeless, visible, MS Shell Dlg 8).
class Template {
 public:
  Template(const wchar_t* caption, short cx, short cy, DWORD style, const std::vector<Item>& items);
  LPCDLGTEMPLATEW Get() const { return (LPCDLGTEMPLATEW)words_.data(); }

 private:
  void Align();
  void Str(const wchar_t* s);
  std::vector<WORD> words_;
};

CRect ChildRect(HWND dlg, int id);
CSize Client(HWND w);
// The window size that gives a client area of cx by cy.
void SetClientSize(HWND w, int cx, int cy);

}  // namespace tktest
