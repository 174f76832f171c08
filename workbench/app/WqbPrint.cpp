// Printing of editor text.
#include "WqbPrint.h"

#include <algorithm>

namespace {

const UINT kFormatRange = 2151;  // SCI_FORMATRANGE

struct SciCharacterRange {
  LONG cpMin, cpMax;
};
struct SciRangeToFormat {
  HDC hdc, hdcTarget;
  RECT rc, rcPage;
  SciCharacterRange chrg;
};

}  // namespace

CString PageFooter(int page, int count) {
  CString footer;
  footer.Format(L"%d / %d", page, count);
  return footer;
}

int MarginUnitsPerInch() {
  // The buffer starts empty, so a failed lookup falls through to inches. Windows answers "0" for
  // metric and "1" for the U.S. system.
  wchar_t measure[4] = L"";
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4);
  return measure[0] == L'0' ? 2540 : 1000;
}

namespace {

bool Metric(int unitsPerInch) { return unitsPerInch == 2540; }
// Hundredths in a millimetre, thousandths in an inch.
int UnitsPerShown(int unitsPerInch) { return Metric(unitsPerInch) ? 100 : 1000; }

}  // namespace

CString MarginUnitName(int unitsPerInch) { return Metric(unitsPerInch) ? L"millimetres" : L"inches"; }

int MarginLimit(int unitsPerInch) { return Metric(unitsPerInch) ? 25000 : 10000; }

CString MarginText(int value, int unitsPerInch) {
  const int per = UnitsPerShown(unitsPerInch);
  CString text;
  text.Format(Metric(unitsPerInch) ? L"%d.%02d" : L"%d.%03d", value / per, value % per);
  // Zeros go first and the point second: 2540 metric becomes "25.40" and then "25.4", while 1000
  // becomes "10.00", "10." and "10". The point stops the zero trimming, so the zeros of the whole
  // number survive.
  text.TrimRight(L'0');
  text.TrimRight(L'.');
  return text;
}

int ParseMarginText(LPCWSTR text, int unitsPerInch, int& value) {
  CString t(text ? text : L"");
  t.Trim();
  t.Replace(L',', L'.');
  if (t.IsEmpty()) return 0;
  // Digits with at most one point; no sign, no exponent.
  int points = 0;
  for (int i = 0; i < t.GetLength(); ++i) {
    if (t[i] == L'.') {
      if (++points > 1) return 0;
    } else if (t[i] < L'0' || t[i] > L'9') {
      return 0;
    }
  }
  if (t == L".") return 0;
  const double shown = _wtof(t);
  // The added half makes the later cast round to the nearest unit: 25.406 millimetres gives 2540.6
  // + 0.5 = 2541.1, stored as 2541.
  const double units = shown * UnitsPerShown(unitsPerInch) + 0.5;
  // The limit carries the same half, so 250 millimetres (25000.5) still passes. Comparing as
  // double before the cast keeps a long row of digits from overflowing the int.
  if (units > MarginLimit(unitsPerInch) + 0.5) return 0;
  value = (int)units;
  return 1;
}

RECT PrintBodyRect(const PrintGeometry& g, const PrintMargins& m, int unitsPerInch, int footerBand) {
  // Physical page coordinates first, then moved to the printable area's.
  int left = g.offsetX, top = g.offsetY;
  int right = g.offsetX + g.printableWidth, bottom = g.offsetY + g.printableHeight;
  if ((m.left || m.top || m.right || m.bottom) && unitsPerInch > 0) {
    // Margins count from the paper's edge, and the larger of margin and unprintable border wins. A
    // margin of 2540 at 600 dpi is 600 pixels; with an offset of 100 the body starts at 600 on the
    // page and at 500 in device coordinates.
    left = std::max(left, ::MulDiv(m.left, g.dpiX, unitsPerInch));
    top = std::max(top, ::MulDiv(m.top, g.dpiY, unitsPerInch));
    right = std::min(right, g.pageWidth - ::MulDiv(m.right, g.dpiX, unitsPerInch));
    bottom = std::min(bottom, g.pageHeight - ::MulDiv(m.bottom, g.dpiY, unitsPerInch));
  }
  RECT body{left - g.offsetX, top - g.offsetY, right - g.offsetX, bottom - g.offsetY - footerBand};
  // Margins that cross collapse the rectangle to zero size. FormatPage then takes no text, and
  // PrintPages answers -2 for a range that has some.
  if (body.right < body.left) body.right = body.left;
  if (body.bottom < body.top) body.bottom = body.top;
  return body;
}

int CountPages(RangeFormatter& f, long start, long end) {
  int pages = 0;
  for (long at = start; at < end; ++pages) {
    long next = f.FormatPage(0, at, end);
    if (next <= at) {  // nothing fits: the rest is one page
      ++pages;
      break;
    }
    at = next;
  }
  return pages;
}

int BodyTakesText(RangeFormatter& f, long start, long end) { return start >= end || f.FormatPage(0, start, end) > start; }

int PrintPages(RangeFormatter& f, PrintTarget& target, long start, long end, int firstPage, int lastPage) {
  if (!BodyTakesText(f, start, end)) {
    f.Release();
    return -2;
  }
  const int count = CountPages(f, start, end);
  // 0, 0 on five pages becomes 1..5, and 2, 9 becomes 2..5. An empty range has a count of 0, so
  // the loop does not run and the answer is 0.
  if (lastPage <= 0 || lastPage > count) lastPage = count;
  if (firstPage <= 0) firstPage = 1;
  int printed = 0;
  long at = start;
  for (int page = 1; page <= lastPage && at < end; ++page) {
    if (page < firstPage) {
      // Skipped pages are still measured, since a page's start is known only from where the page
      // before it ended.
      long next = f.FormatPage(0, at, end);
      at = next > at ? next : end;
      continue;
    }
    if (!target.StartPage()) {
      f.Release();
      return -1;
    }
    long next = f.FormatPage(1, at, end);
    // Without progress the rest counts as printed, the same rule as in CountPages, so the loop
    // ends and the footer's total agrees.
    at = next > at ? next : end;
    target.DrawFooter(PageFooter(page, count));
    if (!target.EndPage()) {
      f.Release();
      return -1;
    }
    ++printed;
  }
  f.Release();
  return printed;
}

SciRangeFormatter::SciRangeFormatter(HWND editor, HDC target, HDC measure, const RECT& body, const RECT& page)
    : editor_(editor), target_(target), measure_(measure), body_(body), page_(page) {}

long SciRangeFormatter::FormatPage(int draw, long start, long end) {
  // A body without width or height takes no text (the editing component
  // would lay lines out into it, clipped away).
  if (body_.right <= body_.left || body_.bottom <= body_.top) return start;
  SciRangeToFormat r{};
  r.hdc = target_;
  r.hdcTarget = measure_;
  r.rc = body_;
  r.rcPage = page_;
  r.chrg.cpMin = start;
  r.chrg.cpMax = end;
  return (long)::SendMessageW(editor_, kFormatRange, draw ? 1 : 0, (LPARAM)&r);
}

// A null range makes Scintilla drop the layout data it cached between pages. PrintPages calls this
// on each way out.
void SciRangeFormatter::Release() { ::SendMessageW(editor_, kFormatRange, 0, 0); }

namespace {

HFONT FooterFont(HDC dc) {
  // Nine points at 600 dpi are 9 * 600 / 72 = 75 pixels. The negative sign below asks for
  // character height instead of cell height. The caller must delete the font.
  int height = 9 * ::GetDeviceCaps(dc, LOGPIXELSY) / 72;
  return ::CreateFontW(-height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, L"Arial");
}

}  // namespace

DcPrintTarget::DcPrintTarget(HDC dc, int footerTop, int left, int right)
    : dc_(dc), font_(FooterFont(dc)), footerTop_(footerTop), left_(left), right_(right) {}

DcPrintTarget::~DcPrintTarget() { ::DeleteObject(font_); }

int DcPrintTarget::FooterBand(HDC dc) {
  HFONT font = FooterFont(dc);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  return tm.tmHeight + tm.tmHeight / 2;
}

int DcPrintTarget::StartPage() { return ::StartPage(dc_) > 0; }

void DcPrintTarget::DrawFooter(const CString& footer) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldPen = ::SelectObject(dc_, pen);
  ::MoveToEx(dc_, left_, footerTop_, nullptr);
  ::LineTo(dc_, right_, footerTop_);
  ::SelectObject(dc_, oldPen);
  ::DeleteObject(pen);
  HGDIOBJ oldFont = ::SelectObject(dc_, font_);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc_, &tm);
  // The text starts half a line under the rule and is one line high, so it ends at the bottom of
  // FooterBand: with a text height of 80 it covers 40 to 120 of the 120 pixels.
  RECT band{left_, footerTop_ + tm.tmHeight / 2, right_ - 5, footerTop_ + tm.tmHeight / 2 + tm.tmHeight};
  ::SetBkMode(dc_, TRANSPARENT);
  ::DrawTextW(dc_, footer, footer.GetLength(), &band, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc_, oldFont);
}

int DcPrintTarget::EndPage() { return ::EndPage(dc_) > 0; }
