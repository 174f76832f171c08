// The rules of the about box's scrolling text: the lines with their links,
// the scroll state that moves the text up one pixel per tick, and which line
// lies under the mouse.
#pragma once
#include <windows.h>

#include <string>

// A link is opened only when it is a web or mail address; the text comes
// from the running application, so files and programs are not started,
// and an address with blanks, quotes or control characters is refused.
bool QzIsOpenableLink(const std::wstring& link);

struct QzScrollLine {
  std::wstring text, link;
  int indent = 0;
  int flags = 0;  // kLineHot, kLineVisited
};
enum : int { kLineHot = 1, kLineVisited = 2 };
// indent: the indent text read as a whole number (0 when it is none).
QzScrollLine QzMakeScrollLine(const std::wstring& text, const std::wstring& link, const std::wstring& indent);

struct QzScrollColours {
  COLORREF link = RGB(0, 0, 255), visited = RGB(128, 0, 128), hot = RGB(255, 0, 0), text = RGB(0, 0, 0);
};
// Hot before visited before link; a line without link in the text colour.
COLORREF QzScrollLineColour(const QzScrollLine& line, const QzScrollColours& colours);

// The text enters with its top 10 pixels above the bottom edge, rises until
// it has left through the top, and starts again at the bottom.
struct QzScrollState {
  int running = 1;  // 0 while the mouse is over the text
  int phase = 0;
  int topGap = 0, scrollAmount = 0;

  // At the start of a paint of a client area height high.
  void Begin(int height);
  // The copy to the screen at the end of that paint (then one step when running).
  struct Copy {
    int destTop, height, sourceTop;
  };
  Copy End(int top, int height);
  // The line under y, or -1 above the text.
  int LineAt(int y, int lineHeight) const;
};
