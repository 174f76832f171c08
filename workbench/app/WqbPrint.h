// Printing of editor text: the pages of a text range laid out by the
// editing component's range formatting, each with its "n / count" footer.
#pragma once
#include <windows.h>

#include <mfclayer.h>

// Lays out one page of a range: answers where the next page starts (the
// range's end when the text ran out). draw 0 only measures.
class RangeFormatter {
 public:
  virtual ~RangeFormatter() {}
  virtual long FormatPage(int draw, long start, long end) = 0;
  // Releases the formatter's cache (after the last page).
  virtual void Release() {}
};

// Where the pages go: a printer's document, or a test's recorder.
class PrintTarget {
 public:
  virtual ~PrintTarget() {}
  virtual int StartPage() = 0;  // 1 when the page was started
  virtual void DrawFooter(const CString& footer) = 0;
  virtual int EndPage() = 0;
};

// The number of pages the range fills.
int CountPages(RangeFormatter& f, long start, long end);
// 1 when the range is empty or its first page takes some of its text; 0 when
// the body holds not one line (margins that leave no room on the page).
int BodyTakesText(RangeFormatter& f, long start, long end);
// Prints pages firstPage..lastPage (1-based; 0, 0 for all) of the range. The
// footers count the whole range's pages, also when a page range is chosen.
// Answers the number of pages printed, -1 when a page could not be started,
// -2 when the body holds no text (no page is started).
int PrintPages(RangeFormatter& f, PrintTarget& target, long start, long end, int firstPage, int lastPage);
// "%d / %d".
CString PageFooter(int page, int count);

// A printer page in device pixels: pixels per inch, the physical page, the
// offset of the printable area on it and the printable area's size.
struct PrintGeometry {
  int dpiX, dpiY;
  int pageWidth, pageHeight;
  int offsetX, offsetY;
  int printableWidth, printableHeight;
};
// Page margins (left, top, right, bottom) in the user's measurement unit;
// all 0 = only the printer's unprintable border.
struct PrintMargins {
  int left, top, right, bottom;
};
// The measurement unit of the user's locale, per inch: 2540 (hundredths of
// millimetres) when metric, else 1000 (thousandths of inches).
int MarginUnitsPerInch();
// The page set-up's margins as the user types them: millimetres when the
// unit is 2540 per inch (hundredths of millimetres), else inches
// (thousandths), with "." or "," before the decimals.
// The name of the unit shown: "millimetres" or "inches".
CString MarginUnitName(int unitsPerInch);
// A margin as text: "25.4" (millimetres, up to two decimals), "1.25"
// (inches, up to three); trailing zeros dropped.
CString MarginText(int value, int unitsPerInch);
// The largest margin: 250 millimetres or 10 inches.
int MarginLimit(int unitsPerInch);
// Reads a typed margin into value (rounded to the unit): 1, or 0 for a text
// that is no number from 0 to the limit (value untouched).
int ParseMarginText(LPCWSTR text, int unitsPerInch, int& value);

// The body's rectangle in the device's coordinates (the printable area's
// corner is the origin): the printable area, or, when any margin is set, the
// margins from the page's edges where they exceed the unprintable border;
// the footer band is taken off its bottom.
RECT PrintBodyRect(const PrintGeometry& g, const PrintMargins& m, int unitsPerInch, int footerBand);

// The editing component's range formatting (SCI_FORMATRANGE) of an editor
// window onto a device context, into the body rectangle (device pixels).
class SciRangeFormatter : public RangeFormatter {
 public:
  SciRangeFormatter(HWND editor, HDC target, HDC measure, const RECT& body, const RECT& page);
  long FormatPage(int draw, long start, long end) override;
  void Release() override;

 private:
  HWND editor_;
  HDC target_, measure_;
  RECT body_, page_;
};

// A printer's pages on its device context: each page started and ended on
// the device, the footer right-aligned 5 pixels inside the right edge in bold
// 9-point Arial under a one-pixel line in the window-text colour.
class DcPrintTarget : public PrintTarget {
 public:
  // footerTop: the line's height on the page; right: the body's right edge.
  DcPrintTarget(HDC dc, int footerTop, int left, int right);
  ~DcPrintTarget() override;
  int StartPage() override;
  void DrawFooter(const CString& footer) override;
  int EndPage() override;
  // The footer band's height for the device (a line and half a line).
  static int FooterBand(HDC dc);

 private:
  HDC dc_;
  HFONT font_;
  int footerTop_, left_, right_;
};
