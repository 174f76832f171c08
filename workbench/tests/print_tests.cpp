// Printing of editor text: page counts and footers, on a counting
// formatter and on the editing component laying out pages on metafiles.
#include <gtest/gtest.h>

#include <mossglen/SciTE.h>

#include <string>
#include <vector>

#include "WqbPrint.h"

namespace {

// Fixed characters per page.
class FixedFormatter : public RangeFormatter {
 public:
  explicit FixedFormatter(long perPage) : perPage_(perPage) {}
  // The answer is where the next page starts, cut to the end of the range. With 100 per page and a
  // range of 0 to 250 the calls answer 100, 200 and 250. With 0 per page the answer is the start
  // itself, so no text fits; the test of margins without room relies on that.
  long FormatPage(int draw, long start, long end) override {
    // Measuring calls pass draw as 0 and leave no trace, so drawn lists the starts of the pages
    // that were really printed.
    if (draw) drawn.push_back(start);
    long next = start + perPage_;
    return next < end ? next : end;
  }
  void Release() override { ++released; }
  std::vector<long> drawn;
  int released = 0;

 private:
  long perPage_;
};

class RecordingTarget : public PrintTarget {
 public:
  // Zero is the refusal of a page, which PrintPages turns into -1.
  int StartPage() override { return refuse ? 0 : 1; }
  void DrawFooter(const CString& footer) override { footers.push_back((LPCWSTR)footer); }
  int EndPage() override { return 1; }
  std::vector<std::wstring> footers;
  bool refuse = false;
};

// One enhanced metafile per page; the footer is drawn as text on it.
class MetafileTarget : public PrintTarget {
 public:
  explicit MetafileTarget(HDC reference) : reference_(reference) {}
  // The target owns the closed metafiles and frees them here; the reference DC belongs to the
  // caller.
  ~MetafileTarget() override {
    for (HENHMETAFILE m : pages) ::DeleteEnhMetaFile(m);
  }
  int StartPage() override {
    dc = ::CreateEnhMetaFileW(reference_, nullptr, nullptr, nullptr);
    return dc != nullptr;
  }
  void DrawFooter(const CString& footer) override {
    footers.push_back((LPCWSTR)footer);
    ::TextOutW(dc, 10, 10, footer, footer.GetLength());
  }
  int EndPage() override {
    // Closing turns the page's DC into a metafile handle and ends the DC, so dc goes back to null;
    // PerPage below reads dc to tell whether a page is open.
    pages.push_back(::CloseEnhMetaFile(dc));
    dc = nullptr;
    return 1;
  }
  HDC dc = nullptr;
  std::vector<HENHMETAFILE> pages;
  std::vector<std::wstring> footers;

 private:
  HDC reference_;
};

}  // namespace

TEST(WqbPrint, ThreePagesPrintedWholeCountThree) {
  FixedFormatter f(100);
  RecordingTarget t;
  EXPECT_EQ(3, CountPages(f, 0, 250));
  EXPECT_EQ(3, PrintPages(f, t, 0, 250, 0, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"1 / 3", L"2 / 3", L"3 / 3"}), t.footers);
  // drawn holds three starts although CountPages ran first, so the counting passes did not draw.
  EXPECT_EQ((std::vector<long>{0, 100, 200}), f.drawn);
  // One release for both calls together: CountPages leaves it to PrintPages.
  EXPECT_EQ(1, f.released);
}

TEST(WqbPrint, APageRangeStillCountsTheWholeText) {
  struct Case {
    int first, last;
    std::vector<std::wstring> footers;
    std::vector<long> drawn;
  } cases[] = {{2, 2, {L"2 / 5"}, {100}},
               {1, 2, {L"1 / 5", L"2 / 5"}, {0, 100}},
               {4, 9, {L"4 / 5", L"5 / 5"}, {300, 400}}};
  // 450 characters at 100 a page make five pages, the last with 50. The range is clipped to that:
  // 4 to 9 prints pages 4 and 5, which start at 300 and 400.
  for (const Case& c : cases) {
    FixedFormatter f(100);
    RecordingTarget t;
    // The answer is the number of pages printed, not the number of the last page.
    EXPECT_EQ((int)c.footers.size(), PrintPages(f, t, 0, 450, c.first, c.last));
    EXPECT_EQ(c.footers, t.footers) << c.first << "-" << c.last;
    EXPECT_EQ(c.drawn, f.drawn) << c.first << "-" << c.last;
  }
}

TEST(WqbPrint, EmptyTextPrintsNothingAndARefusedPageEndsTheJob) {
  FixedFormatter f(100);
  RecordingTarget t;
  EXPECT_EQ(0, PrintPages(f, t, 0, 0, 0, 0));
  EXPECT_TRUE(t.footers.empty());
  t.refuse = true;
  // A refused page is an error, -1, unlike the 0 of an empty text. The formatter is released in
  // both cases, which makes the two releases below.
  EXPECT_EQ(-1, PrintPages(f, t, 0, 250, 0, 0));
  EXPECT_EQ(2, f.released);
}

TEST(WqbPrint, TheEditingComponentLaysOutPagesOnMetafiles) {
  ASSERT_TRUE(CSciTE::RegisterClasses());
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
  CSciTE editor;
  ASSERT_TRUE(editor.Create(L"src", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 280), &host, 100));
  editor.Init(0);
  CString text;
  for (int i = 1; i <= 150; ++i) {
    CString line;
    line.Format(L"int line%d = %d;\n", i, i);
    text += line;
  }
  editor.SetText(text);
  HDC screen = ::GetDC(nullptr);
  // A page of 1000 x 1200 pixels of the screen, a body band of 1100.
  RECT page{0, 0, 1000, 1200}, body{0, 0, 1000, 1100};
  MetafileTarget target(screen);
  SciRangeFormatter measure(editor.m_hWnd, screen, screen, body, page);
  long length = editor.GetLength();
  int count = CountPages(measure, 0, length);
  ASSERT_GE(count, 2) << "150 lines fill more than one page of 1100 pixels";
  // The pages are drawn on each page's own metafile.
  class PerPage : public RangeFormatter {
   public:
    PerPage(HWND e, MetafileTarget& t, HDC ref, RECT b, RECT p) : e_(e), t_(t), ref_(ref), b_(b), p_(p) {}
    long FormatPage(int draw, long start, long end) override {
      // StartPage gives the target a new DC for each page, so one fixed formatter could not draw
      // them all. One is built per call: on the open page's metafile when drawing, on the
      // reference DC when measuring. t_ is a reference so that the current dc is read at the time
      // of the call.
      SciRangeFormatter f(e_, draw && t_.dc ? t_.dc : ref_, ref_, b_, p_);
      return f.FormatPage(draw, start, end);
    }
    // The formatters made in FormatPage are gone by now, so the release goes straight to the
    // editor window.
    void Release() override { ::SendMessageW(e_, 2151, 0, 0); }

   private:
    HWND e_;
    MetafileTarget& t_;
    HDC ref_;
    RECT b_, p_;
  } perPage(editor.m_hWnd, target, screen, body, page);
  EXPECT_EQ(count, PrintPages(perPage, target, 0, length, 0, 0));
  ASSERT_EQ((size_t)count, target.pages.size());
  EXPECT_EQ(PageFooter(count, count), CString(target.footers.back().c_str()));
  for (HENHMETAFILE m : target.pages) {
    ENHMETAHEADER header{};
    ASSERT_TRUE(::GetEnhMetaFileHeader(m, sizeof header, &header));
    EXPECT_GT(header.nRecords, 10u);  // text was drawn, not only the footer
  }
  ::ReleaseDC(nullptr, screen);
  editor.DestroyWindow();
  host.DestroyWindow();
}

namespace {

struct FooterRecords {
  std::vector<std::wstring> texts;
  std::vector<int> textRights;
  int lines = 0;
};

int CALLBACK CollectFooter(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
  auto* out = (FooterRecords*)p;
  if (r->iType == EMR_EXTTEXTOUTW) {
    auto* t = (const EMREXTTEXTOUTW*)r;
    // offString counts bytes from the start of the record, hence the byte pointer, and nChars
    // gives the length, so no terminator is needed. texts and textRights grow together, one entry
    // each per text record.
    out->texts.emplace_back((const wchar_t*)((const BYTE*)r + t->emrtext.offString), t->emrtext.nChars);
    out->textRights.push_back(t->rclBounds.right);
  } else if (r->iType == EMR_LINETO) {
    ++out->lines;
  }
  // A non-zero answer continues the enumeration; 0 would end it at this record.
  return 1;
}

}  // namespace

// The printer's footer: the page count right-aligned inside the right edge,
// under a line across the body.
TEST(WqbPrint, ThePrintersFooterIsDrawnRightAlignedUnderALine) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dc);
  {
    DcPrintTarget target(dc, 900, 50, 950);
    target.DrawFooter(PageFooter(2, 3));
  }
  HENHMETAFILE page = ::CloseEnhMetaFile(dc);
  FooterRecords records;
  ::EnumEnhMetaFile(nullptr, page, CollectFooter, &records, nullptr);
  ::DeleteEnhMetaFile(page);
  EXPECT_GT(DcPrintTarget::FooterBand(screen), 0);
  ::ReleaseDC(nullptr, screen);
  // This has to stop the test on a mismatch, since textRights[0] below exists only when a text was
  // recorded.
  ASSERT_EQ(std::vector<std::wstring>{L"2 / 3"}, records.texts);
  EXPECT_EQ(1, records.lines);
  EXPECT_LE(records.textRights[0], 946);  // 5 pixels inside the right edge
  EXPECT_GT(records.textRights[0], 850);  // aligned to the right, not the left
}

// A 600-dpi page of 5100 x 6600 pixels with a 100-pixel unprintable border
// on every side.
const PrintGeometry kLetter600{600, 600, 5100, 6600, 100, 100, 4900, 6400};

TEST(WqbPrint, WithoutMarginsTheBodyIsThePrintableAreaLessTheFooter) {
  // The rectangle counts from the corner of the printable area, so left 0 is pixel 100 of the
  // paper. The last argument, 150, is the footer's height taken from the bottom.
  RECT body = PrintBodyRect(kLetter600, {0, 0, 0, 0}, 2540, 150);
  EXPECT_EQ(0, body.left);
  EXPECT_EQ(0, body.top);
  EXPECT_EQ(4900, body.right);
  EXPECT_EQ(6400 - 150, body.bottom);
}

TEST(WqbPrint, MetricMarginsBeyondTheBorderAreTakenFromThePageEdges) {
  // 2540 hundredths of a millimetre are an inch: 600 pixels from each edge.
  RECT body = PrintBodyRect(kLetter600, {2540, 1270, 2540, 2540}, 2540, 150);
  EXPECT_EQ(600 - 100, body.left);
  EXPECT_EQ(300 - 100, body.top);
  // The margin is measured from the paper's edge and then shifted by the border: 5100 - 600 is
  // 4500 on the paper, 4400 in the printable area.
  EXPECT_EQ(5100 - 600 - 100, body.right);
  EXPECT_EQ(6600 - 600 - 100 - 150, body.bottom);
}

TEST(WqbPrint, MarginsInsideTheBorderKeepTheBorderAndInchesCountAThousand) {
  // 100 thousandths of an inch = 60 pixels, inside the 100-pixel border;
  // 500 = 300 pixels beyond it.
  RECT body = PrintBodyRect(kLetter600, {100, 500, 100, 100}, 1000, 0);
  // 60 - 100 would be -40, outside the printable area; the edge stays at 0.
  EXPECT_EQ(0, body.left);
  EXPECT_EQ(300 - 100, body.top);
  EXPECT_EQ(4900, body.right);
  EXPECT_EQ(6400, body.bottom);
}

TEST(WqbPrint, TheMarginUnitFollowsTheLocalesMeasurementSystem) {
  wchar_t measure[4] = L"";
  // GetLocaleInfoW answers the number of characters written, 0 on failure. "0" stands for metric;
  // another value gives thousandths of an inch.
  ASSERT_GT(::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4), 0);
  EXPECT_EQ(measure[0] == L'0' ? 2540 : 1000, MarginUnitsPerInch());
}

// The page set-up's margins as typed and shown, in both units: a number
// from 0 to the limit, "." or "," before the decimals, rounded to the unit.
TEST(WqbPrint, TypedMarginsReadInTheLocalesUnitAndShowAgainTheSame) {
  struct Case {
    int units;
    const wchar_t* typed;
    int ok;
    int value;
    const wchar_t* shown;
  };
  // 0.004 mm is 0.4 hundredths and becomes 0, while 0.005 is 0.5 and becomes 1. The limits are
  // inclusive: 250 mm and 10 inches pass, 250.01 and 10.001 do not.
  const Case cases[] = {
      {2540, L"25.4", 1, 2540, L"25.4"},   {2540, L" 10 ", 1, 1000, L"10"},    {2540, L"12,5", 1, 1250, L"12.5"},
      {2540, L"0", 1, 0, L"0"},            {2540, L"0.004", 1, 0, L"0"},       {2540, L"0.005", 1, 1, L"0.01"},
      {2540, L"250", 1, 25000, L"250"},    {2540, L"250.01", 0, 0, nullptr},   {2540, L"-1", 0, 0, nullptr},
      {2540, L"", 0, 0, nullptr},          {2540, L"1.2.3", 0, 0, nullptr},    {2540, L"1e3", 0, 0, nullptr},
      {2540, L"abc", 0, 0, nullptr},       {2540, L".", 0, 0, nullptr},        {1000, L"1", 1, 1000, L"1"},
      {1000, L"0.75", 1, 750, L"0.75"},    {1000, L"1,125", 1, 1125, L"1.125"}, {1000, L".5", 1, 500, L"0.5"},
      {1000, L"10", 1, 10000, L"10"},      {1000, L"10.001", 0, 0, nullptr},   {1000, L"2 in", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // A value no case expects, so a refused text can be shown to leave the output untouched.
    int value = -7;
    EXPECT_EQ(c.ok, ParseMarginText(c.typed, c.units, value)) << c.units << " " << std::string(c.typed, c.typed + wcslen(c.typed));
    if (!c.ok) {
      EXPECT_EQ(-7, value);
      continue;
    }
    EXPECT_EQ(c.value, value) << std::string(c.typed, c.typed + wcslen(c.typed));
    EXPECT_EQ(std::wstring(c.shown), std::wstring(MarginText(value, c.units))) << std::string(c.typed, c.typed + wcslen(c.typed));
  }
  EXPECT_EQ(std::wstring(L"millimetres"), std::wstring(MarginUnitName(2540)));
  EXPECT_EQ(std::wstring(L"inches"), std::wstring(MarginUnitName(1000)));
}

// Margins that leave the body no room for a line (250 mm on each side of a
// letter page) print nothing: no blank page with a footer is printed and
// reported as done, and no page is started.
TEST(WqbPrint, MarginsThatLeaveNoRoomPrintNoPage) {
  FixedFormatter none(0);
  RecordingTarget t;
  // -2 tells a body without room from the -1 of a refused page.
  EXPECT_EQ(-2, PrintPages(none, t, 0, 250, 0, 0));
  EXPECT_TRUE(t.footers.empty());
  EXPECT_EQ(1, none.released);
  EXPECT_EQ(1, BodyTakesText(none, 5, 5)) << "an empty range needs no room";

  ASSERT_TRUE(CSciTE::RegisterClasses());
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
  CSciTE editor;
  ASSERT_TRUE(editor.Create(L"src", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 280), &host, 100));
  editor.Init(0);
  editor.SetText(L"int a = 1;\nint b = 2;\n");
  HDC screen = ::GetDC(nullptr);
  const RECT page{0, 0, kLetter600.pageWidth, kLetter600.pageHeight};
  struct Case {
    PrintMargins margins;
    int room;
  } cases[] = {{{25000, 0, 25000, 0}, 0}, {{0, 25000, 0, 25000}, 0}, {{2540, 2540, 2540, 2540}, 1}};
  // 25000 hundredths of a millimetre are about 5906 pixels at 600 dpi; two such margins exceed
  // both the width of 5100 and the height of 6600. One-inch margins take 600 pixels a side and
  // leave room.
  for (const Case& c : cases) {
    const RECT body = PrintBodyRect(kLetter600, c.margins, 2540, 150);
    SciRangeFormatter f(editor.m_hWnd, screen, screen, body, page);
    EXPECT_EQ(c.room, BodyTakesText(f, 0, editor.GetLength())) << c.margins.left << "," << c.margins.top;
    // Measured only: the recorder starts the pages the printer would.
    struct Measure : RangeFormatter {
      explicit Measure(RangeFormatter& f) : f_(f) {}
      // The draw flag is dropped so that nothing is painted on the screen DC, while the page
      // breaks still come from the real formatter.
      long FormatPage(int, long start, long end) override { return f_.FormatPage(0, start, end); }
      void Release() override { f_.Release(); }
      RangeFormatter& f_;
    } measure(f);
    RecordingTarget target;
    EXPECT_EQ(c.room ? 1 : -2, PrintPages(measure, target, 0, editor.GetLength(), 0, 0)) << c.margins.left;
    EXPECT_EQ(c.room ? 1u : 0u, target.footers.size());
  }
  ::ReleaseDC(nullptr, screen);
  editor.DestroyWindow();
  host.DestroyWindow();
}
