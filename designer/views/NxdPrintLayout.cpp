/*
 * Turns a printer's device metrics into margins and page rectangles, and runs the loops that split
 * a text range into pages. The margins are measured from the paper's edge, the page frame from the
 * corner of the printable area. Both loops move through the text by the position the formatter
 * returns, so counting and printing agree on the pages only when their formatters work with the
 * same frame and device. The count has to be known before printing, because each footer label
 * shows it.
 */
#include "NxdPrintLayout.h"

#include <Scintilla.h>

#include <algorithm>

NxdPrinterGeometry NxdReadPrinterGeometry(HDC dc) {
  NxdPrinterGeometry g;
  g.dpiX = ::GetDeviceCaps(dc, LOGPIXELSX);
  g.dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  g.physWidth = ::GetDeviceCaps(dc, PHYSICALWIDTH);
  g.physHeight = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
  g.offsetX = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
  g.offsetY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
  g.printWidth = ::GetDeviceCaps(dc, HORZRES);
  g.printHeight = ::GetDeviceCaps(dc, VERTRES);
  // A device without a paper size (a screen) prints on its whole surface.
  if (g.physWidth <= 0) g.physWidth = g.printWidth + g.offsetX;
  if (g.physHeight <= 0) g.physHeight = g.printHeight + g.offsetY;
  return g;
}

NxdMargins NxdUnprintableMargins(const NxdPrinterGeometry& g) {
  NxdMargins m;
  m.left = g.offsetX;
  m.top = g.offsetY;
  // What remains of the paper after the left offset and the printable width: paper 5100, offset
  // 100 and printable 4900 leave 100.
  m.right = g.physWidth - g.offsetX - g.printWidth;
  m.bottom = g.physHeight - g.offsetY - g.printHeight;
  return m;
}

NxdMargins NxdMarginPixels(const NxdPrinterGeometry& g, const NxdMargins& options, BOOL metric) {
  const NxdMargins least = NxdUnprintableMargins(g);
  // One side other than 0 is enough to go past this; sides that are 0 then scale to 0 and are
  // raised to the least margin below.
  if (!options.left && !options.top && !options.right && !options.bottom) return least;
  // Units of the options in one inch. A metric 1000 (10 mm) at 600 dpi gives 1000 * 600 / 2540,
  // which MulDiv rounds to 236 pixels.
  const int unitsPerInch = metric ? 2540 : 1000;
  NxdMargins m;
  m.left = std::max(::MulDiv(options.left, g.dpiX, unitsPerInch), least.left);
  m.right = std::max(::MulDiv(options.right, g.dpiX, unitsPerInch), least.right);
  m.top = std::max(::MulDiv(options.top, g.dpiY, unitsPerInch), least.top);
  m.bottom = std::max(::MulDiv(options.bottom, g.dpiY, unitsPerInch), least.bottom);
  return m;
}

NxdPageFrame NxdPageFrameOf(const NxdPrinterGeometry& g, const NxdMargins& px, int headerLine, int footerLine) {
  NxdPageFrame f;
  f.headerLine = headerLine;
  f.footerLine = footerLine;
  // The device context has its origin at the printable corner, not at the paper's, so the offset
  // is taken off; a margin equal to the offset gives 0.
  f.text.left = px.left - g.offsetX;
  f.text.top = px.top - g.offsetY + headerLine * 3 / 2;
  f.text.right = g.physWidth - px.right - g.offsetX;
  f.text.bottom = g.physHeight - px.bottom - g.offsetY - footerLine * 3 / 2;
  f.page.left = 0;
  f.page.top = 0;
  f.page.right = g.printWidth - 1;
  f.page.bottom = g.printHeight - 1;
  return f;
}

BOOL NxdPageWanted(const NxdPageRange& range, int page) {
  return !range.ranged || (page >= range.from && page <= range.to);
}

std::wstring NxdPageLabel(int page, int count) {
  wchar_t text[32];
  swprintf(text, 32, L"%d / %d", page, count);
  return text;
}

int NxdCountPages(INxdPageFormatter& formatter, long start, long end, const NxdPageRange& range) {
  int count = 0;
  for (long pos = start; pos < end;) {
    // FALSE only measures; the answer is where the next page begins.
    const long next = formatter.FormatPage(FALSE, pos, end);
    ++count;
    if (range.ranged && count >= range.to) break;
    if (next <= pos) break;  // nothing fitted: no endless loop
    pos = next;
  }
  return count;
}

int NxdPrintPages(INxdPageFormatter& formatter, INxdPageSink& sink, long start, long end,
                  const NxdPageRange& range, int count) {
  int drawn = 0;
  int page = 1;
  for (long pos = start; pos < end; ++page) {
    // Pages outside the range are still formatted, without drawing, because a page's start is
    // known only from the end of the one before. For the range 3 to 4, pages 1 and 2 are only
    // measured.
    const BOOL wanted = NxdPageWanted(range, page);
    if (wanted) {
      if (!sink.StartPage()) return -1;
      sink.DrawHeader();
    }
    const long next = formatter.FormatPage(wanted, pos, end);
    if (wanted) {
      sink.DrawFooter(NxdPageLabel(page, count));
      if (!sink.EndPage()) return -1;
      ++drawn;
    }
    // Tested after EndPage, so the last page of the range is complete when the loop stops.
    if (range.ranged && page >= range.to) break;
    // A page on which nothing fitted ends the printing; it has been drawn and counted by then.
    if (next <= pos) break;
    pos = next;
  }
  return drawn;
}

NxdEditorPageFormatter::~NxdEditorPageFormatter() {
  // With a null range the message formats nothing and only frees. The window may have been
  // destroyed before this object, hence the test.
  if (::IsWindow(m_editor)) ::SendMessageW(m_editor, SCI_FORMATRANGE, FALSE, 0);
}

long NxdEditorPageFormatter::FormatPage(BOOL draw, long start, long end) {
  Sci_RangeToFormat format{};
  format.hdc = m_dc;
  // Measuring and drawing use the same context, so the lines break by the printer's own font
  // metrics in both cases.
  format.hdcTarget = m_dc;
  format.rc = {m_frame.text.left, m_frame.text.top, m_frame.text.right, m_frame.text.bottom};
  format.rcPage = {m_frame.page.left, m_frame.page.top, m_frame.page.right, m_frame.page.bottom};
  format.chrg.cpMin = start;
  format.chrg.cpMax = end;
  return (long)::SendMessageW(m_editor, SCI_FORMATRANGE, draw ? TRUE : FALSE, (LPARAM)&format);
}

// The footer text is held by reference and must outlive the sink. The fonts are only selected and
// stay the caller's; the pen is made here and deleted by the destructor.
NxdGdiPageSink::NxdGdiPageSink(HDC dc, const NxdPageFrame& frame, HFONT headerFont, HFONT footerFont,
                               const std::wstring& header, std::wstring& footerText)
    : m_dc(dc), m_f(frame), m_headerFont(headerFont), m_footerFont(footerFont), m_header(header),
      m_footerText(footerText), m_pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT))) {}

NxdGdiPageSink::~NxdGdiPageSink() { ::DeleteObject(m_pen); }

// The leading :: reaches the GDI function; without it the method would call itself. GDI reports
// failure with 0 or less.
BOOL NxdGdiPageSink::StartPage() { return ::StartPage(m_dc) > 0; }
BOOL NxdGdiPageSink::EndPage() { return ::EndPage(m_dc) > 0; }

void NxdGdiPageSink::DrawHeader() {
  // Without a header the rule is left out too, but the frame still keeps the space free.
  if (m_header.empty()) return;
  DrawLine(m_headerFont, TA_BOTTOM | TA_LEFT, m_f.text.left + 5, m_f.text.top - m_f.headerLine / 2, m_header);
  Rule(m_f.text.top - m_f.headerLine / 4);
}

void NxdGdiPageSink::DrawFooter(const std::wstring& label) {
  m_footerText = label;
  // For a footer line of 80 the rule lies 20 below the text and the label runs from 40 to 120,
  // which is the 80 * 3 / 2 the frame reserved.
  DrawLine(m_footerFont, TA_TOP | TA_RIGHT, m_f.text.right - 5, m_f.text.bottom + m_f.footerLine / 2, label);
  Rule(m_f.text.bottom + m_f.footerLine / 4);
}

void NxdGdiPageSink::DrawLine(HFONT font, UINT align, int x, int y, const std::wstring& text) {
  HGDIOBJ old = ::SelectObject(m_dc, font);
  ::SetTextColor(m_dc, RGB(0, 0, 0));
  ::SetBkColor(m_dc, RGB(255, 255, 255));
  // The alignment and the font are put back afterwards, so later output on this context does not
  // inherit them.
  const UINT oldAlign = ::SetTextAlign(m_dc, align);
  ::TextOutW(m_dc, x, y, text.c_str(), (int)text.size());
  ::SetTextAlign(m_dc, oldAlign);
  ::SelectObject(m_dc, old);
}

void NxdGdiPageSink::Rule(int y) {
  HGDIOBJ old = ::SelectObject(m_dc, m_pen);
  ::MoveToEx(m_dc, m_f.text.left, y, nullptr);
  ::LineTo(m_dc, m_f.text.right, y);
  ::SelectObject(m_dc, old);
}
