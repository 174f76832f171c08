// The layout of a printed script: the printer's page geometry, the margins
// in device pixels, the text and page rectangles, the page range, the page
// labels "%d / %d", and the page loop that counts and prints the pages of a
// text range through a formatter (the editing component's format-range
// message) onto a page sink (the print document).
#pragma once
#include <windows.h>

#include <string>

// The printer's geometry in device pixels.
struct NxdPrinterGeometry {
  int dpiX = 0, dpiY = 0;
  int physWidth = 0, physHeight = 0;    // PHYSICALWIDTH, PHYSICALHEIGHT
  int offsetX = 0, offsetY = 0;         // PHYSICALOFFSETX, PHYSICALOFFSETY
  int printWidth = 0, printHeight = 0;  // HORZRES, VERTRES
};
NxdPrinterGeometry NxdReadPrinterGeometry(HDC dc);

struct NxdMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The margins the printer cannot print on.
NxdMargins NxdUnprintableMargins(const NxdPrinterGeometry& g);
// The margin options in device pixels (hundredths of a millimetre when
// metric, else thousandths of an inch), each at least the unprintable
// margin of its side; all four 0: the unprintable margins.
NxdMargins NxdMarginPixels(const NxdPrinterGeometry& g, const NxdMargins& options, BOOL metric);

// Where a page puts its text, header and footer.
struct NxdPageFrame {
  RECT text{};  // the text rectangle
  RECT page{};  // the printable page: 0,0 to the printable size minus one
  int headerLine = 0, footerLine = 0;
};
NxdPageFrame NxdPageFrameOf(const NxdPrinterGeometry& g, const NxdMargins& marginPixels, int headerLine,
                            int footerLine);

// The pages the user asked for (1-based, inclusive); none: all.
struct NxdPageRange {
  BOOL ranged = FALSE;
  int from = 1, to = 1;
};
BOOL NxdPageWanted(const NxdPageRange& range, int page);
// "%d / %d": page number and page count.
std::wstring NxdPageLabel(int page, int count);

// Formats text positions [start, end) onto one page; with draw the page is
// drawn. Answers the position after the last character that fitted.
class INxdPageFormatter {
 public:
  virtual ~INxdPageFormatter() = default;
  virtual long FormatPage(BOOL draw, long start, long end) = 0;
};

// The pages of the print document.
class INxdPageSink {
 public:
  virtual ~INxdPageSink() = default;
  virtual BOOL StartPage() = 0;
  // Before the text: the header; after it: the footer with the page label.
  virtual void DrawHeader() = 0;
  virtual void DrawFooter(const std::wstring& label) = 0;
  virtual BOOL EndPage() = 0;
};

// The number of pages of [start, end); with a range the count stops at the
// range's last page.
int NxdCountPages(INxdPageFormatter& formatter, long start, long end, const NxdPageRange& range);
// Formats every page in turn and draws those wanted, labelled with count;
// stops after the range's last page or when the text is used up. Answers
// the number of pages drawn, -1 when the sink failed.
int NxdPrintPages(INxdPageFormatter& formatter, INxdPageSink& sink, long start, long end,
                  const NxdPageRange& range, int count);

// The editing component's format-range message on an editor window, onto
// a device context with the page frame (in logical units).
class NxdEditorPageFormatter : public INxdPageFormatter {
 public:
  NxdEditorPageFormatter(HWND editor, HDC dc, const NxdPageFrame& frame) : m_editor(editor), m_dc(dc), m_frame(frame) {}
  // Releases the component's formatting cache.
  ~NxdEditorPageFormatter() override;
  long FormatPage(BOOL draw, long start, long end) override;

 private:
  HWND m_editor;
  HDC m_dc;
  NxdPageFrame m_frame;
};

// The page sink of a printer's device context: the pages of the document,
// the header (bottom-aligned, its line half a header line above the text
// and a rule a quarter line above it) and the footer's page label
// (right-aligned below the text, a rule a quarter line below it), both in
// black on white with the given font. The footer text drawn is also kept
// in footerText.
class NxdGdiPageSink : public INxdPageSink {
 public:
  NxdGdiPageSink(HDC dc, const NxdPageFrame& frame, HFONT headerFont, HFONT footerFont, const std::wstring& header,
                 std::wstring& footerText);
  ~NxdGdiPageSink() override;
  BOOL StartPage() override;
  BOOL EndPage() override;
  void DrawHeader() override;
  void DrawFooter(const std::wstring& label) override;

 private:
  void DrawLine(HFONT font, UINT align, int x, int y, const std::wstring& text);
  void Rule(int y);

  HDC m_dc;
  NxdPageFrame m_f;
  HFONT m_headerFont, m_footerFont;
  std::wstring m_header;
  std::wstring& m_footerText;
  HPEN m_pen;
};
