/*
 * Decides which links may be opened, how a line is coloured and where the scrolling text stands.
 * Each paint calls Begin, which switches phase when an edge is reached, and then End, which
 * reports the copy and moves one pixel. In phase 1 topGap shrinks to 0 as the text rises; in phase
 * 0 scrollAmount grows until the text has left.
 */
#include "QzScrollText.h"

#include <cwchar>

bool QzIsOpenableLink(const std::wstring& link) {
  // A blank or a quote would let the text reach the handler's command line
  // as more than the one address.
  for (wchar_t c : link)
    if (c <= L' ' || c == L'"' || c == 0x7F) return false;
  for (const wchar_t* scheme : {L"http://", L"https://", L"mailto:"}) {
    const size_t n = wcslen(scheme);
    // The length test refuses a bare scheme with no address after it.
    if (link.size() > n && _wcsnicmp(link.c_str(), scheme, n) == 0) return true;
  }
  return false;
}

QzScrollLine QzMakeScrollLine(const std::wstring& text, const std::wstring& link, const std::wstring& indent) {
  QzScrollLine line;
  line.text = text;
  line.link = link;
  line.indent = _wtoi(indent.c_str());
  return line;
}

COLORREF QzScrollLineColour(const QzScrollLine& line, const QzScrollColours& c) {
  if (line.link.empty()) return c.text;
  if (line.flags & kLineHot) return c.hot;
  if (line.flags & kLineVisited) return c.visited;
  return c.link;
}

void QzScrollState::Begin(int height) {
  if (phase == 0 && topGap == 0 && scrollAmount == 0) {
    // At height 100 the first gap is 90, so 10 pixels of text show at once. Later rounds start
    // with the full height as gap.
    topGap = height - 10;
    phase = 1;
  } else if (phase == 1 && topGap == 0) {
    phase = 0;
    scrollAmount = 0;
  } else if (phase == 0 && scrollAmount == height) {
    scrollAmount = 0;
    topGap = height;
    phase = 1;
  }
}

QzScrollState::Copy QzScrollState::End(int top, int height) {
  Copy c;
  c.destTop = top + topGap;
  // The copy gets shorter by the gap while entering and by the scrolled part while leaving, so it
  // ends at the bottom edge.
  c.height = height - top - (phase == 1 ? topGap : scrollAmount);
  c.sourceTop = top + scrollAmount;
  if (running) {
    if (phase == 1 && topGap > 0)
      --topGap;
    else if (phase == 0)
      ++scrollAmount;
  }
  return c;
}

int QzScrollState::LineAt(int y, int lineHeight) const {
  if (lineHeight <= 0) return -1;
  const int at = y + scrollAmount - topGap;
  return at < 0 ? -1 : at / lineHeight;
}
