// The rules of the script editor commands over stand-ins of the document
// views and real editor windows (the text a search starts from, print
// titles, the help file's name, the enable rules), and the print layout:
// margins, the page frame, and the page count and labels of a real editor's
// text formatted by the editing component onto a memory device context.
#include <gtest/gtest.h>

#include <NxdPrintLayout.h>
#include <NxdScriptCommands.h>
#include <VqTestSupport.h>
#include <mossglen/SciTE.h>

#include <string>
#include <vector>

#include "doc_fakes.h"

using namespace docfakes;

namespace {

// A selection decides the seed whenever it is not empty, even if trimming leaves nothing: with "
// " selected and "alpha" under the caret the seed is empty, not "alpha". NxdTakeFindText returns 1
// and overwrites the last text only for a text that is neither empty nor identical to it.
TEST(ScriptSearchText, SelectionElseWordTrimmedAndOnlyANewTextReplacesTheLast) {
  struct Case {
    LPCWSTR selected, word, seed;
  } cases[] = {
      {L"", L"alpha", L"alpha"},
      {L" beta\t", L"alpha", L"beta"},
      {L"   ", L"alpha", L""},  // blanks only: no text
      {L"", L"", L""},
  };
  // The CString wrapper makes the check compare characters; two plain LPCWSTR values would be
  // compared as pointers.
  for (const Case& c : cases) EXPECT_EQ(CString(c.seed), NxdSearchSeed(c.selected, c.word)) << c.selected;

  CString last = L"Alpha";
  // These checks form a chain on one variable, so each depends on what the previous call left in
  // it: the empty text and the repeated text both have to leave "Alpha" in place before "alpha"
  // replaces it.
  EXPECT_EQ(0, NxdTakeFindText(last, L""));
  EXPECT_EQ(CString(L"Alpha"), last);
  EXPECT_EQ(0, NxdTakeFindText(last, L"Alpha"));
  EXPECT_EQ(1, NxdTakeFindText(last, L"alpha"));  // letter case counts
  EXPECT_EQ(CString(L"alpha"), last);
}

// Only pages that show source text have a title: pages 2 and 3 of a form, page 1 of the global
// document, page 0 of a script. The others answer an empty text.
TEST(ScriptPrintTitle, ByViewAndPage) {
  struct Case {
    int kind, page;
    LPCWSTR title;
  } cases[] = {
      {kDocForm, 3, L"C:\\p\\forms\\main.xml :: Script"},
      {kDocForm, 2, L"C:\\p\\forms\\main.xml :: Design Source"},
      {kDocForm, 0, L""},
      {kDocForm, 1, L""},
      {kDocGlobal, 1, L"Shop :: Global Source"},
      {kDocGlobal, 0, L""},
      {kDocScript, 0, L"common.js :: Script Source"},
  };
  // Each row gets the same form path, project name and script name, so the kind and the page alone
  // choose which of the three appears in the title.
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.title),
              NxdPrintTitle(c.kind, c.page, L"C:\\p\\forms\\main.xml", NxdProjectNameOfCaption(L"Shop - Nxd320 Unicode"),
                            L"common.js"))
        << c.kind << "/" << c.page;
  // A caption without " - " comes back whole. With several separators the cut is at the first one,
  // so "A - B - C" gives "A" and not "A - B".
  EXPECT_EQ(CString(L"Nxd320 Unicode"), NxdProjectNameOfCaption(L"Nxd320 Unicode"));
  EXPECT_EQ(CString(L"A"), NxdProjectNameOfCaption(L"A - B - C"));
}

// Code 82 keeps the given name and 81 adds _JPN. Any other row, the empty code included, falls to
// _ENG. The suffix goes in front of the extension.
TEST(HelpFile, NameByCountryCode) {
  struct Case {
    LPCWSTR country, name;
  } cases[] = {
      {L"82", L"Velquin_Manual.chm"},
      {L"81", L"Velquin_Manual_JPN.chm"},
      {L"1", L"Velquin_Manual_ENG.chm"},
      {L"49", L"Velquin_Manual_ENG.chm"},
      {L"", L"Velquin_Manual_ENG.chm"},
  };
  for (const Case& c : cases) EXPECT_EQ(CString(c.name), NxdHelpFileName(L"Velquin_Manual.chm", c.country)) << c.country;
}

// Real editors and a plain edit in one window; stand-in views whose
// window is the host (so that they count as open).
struct RuleSurfaces {
  CWnd host;
  CSciTE editor;
  CEdit edit;
  FakeShell shell;
  // Members are initialized in the order of declaration. The targets are built from the shell and
  // the rules from the targets, so these three lines must keep their order.
  NxdEditTargets targets{&shell};
  NxdScriptCommandRules rules{targets};
  FakeView form{kDocForm, nullptr}, global{kDocGlobal, nullptr}, script{kDocScript, nullptr};
  FakeDocFrame formFrame{&shell, &form}, globalFrame{&shell, &global}, scriptFrame{&shell, &script};
  RuleSurfaces() {
    // The editor's window class has to exist before its Create below can succeed.
    CSciTE::RegisterClasses();
    host.CreateEx(0, AfxRegisterWndClass(0), L"Rules", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr,
                  nullptr);
    editor.Create(L"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 240, 100), &host, 100);
    editor.Init(0);
    edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(250, 5, 380, 30), &host, 101);
    // The handle is copied here because it exists only after CreateEx; set any earlier, the views
    // would hold null and count as closed.
    form.hwnd = global.hwnd = script.hwnd = host.m_hWnd;
    vqtest::PumpFor(50);
  }
  ~RuleSurfaces() {
    // Destroying the host destroys its child windows too, so the editor and the edit need no call
    // of their own. It happens here, while all the C++ members still exist.
    host.DestroyWindow();
    // MFC keeps temporary wrapper objects for handles it met; this drops the ones made for windows
    // that are gone by now.
    AfxDeleteTempMaps();
  }
  // Empties all six slots, then fills the frame and view pair that belongs to the given view. A
  // null view matches none of the three members, so Only(nullptr, nullptr) leaves the state in
  // which no document is open.
  void Only(FakeDocFrame* frame, FakeView* view) {
    targets.m_formFrame = targets.m_globalFrame = targets.m_scriptFrame = nullptr;
    targets.m_formView = targets.m_globalView = targets.m_scriptView = nullptr;
    if (view == &form) targets.m_formFrame = frame, targets.m_formView = view;
    if (view == &global) targets.m_globalFrame = frame, targets.m_globalView = view;
    if (view == &script) targets.m_scriptFrame = frame, targets.m_scriptView = view;
  }
};

// The rules take the focused window and a flag that the frame is closing. The editor rule needs
// the focused window to be the one in the active editor slot; the replace rule also needs that
// editor to be writable.
TEST(ScriptCommandRules, EditorAndReplaceNeedTheFocusedEditorAndTheSlot) {
  RuleSurfaces s;
  HWND sci = s.editor.m_hWnd, edit = s.edit.m_hWnd;
  EXPECT_FALSE(s.rules.EditorRule(sci, FALSE));  // the slot is empty
  s.targets.SetActiveEditor(&s.editor);
  EXPECT_TRUE(s.rules.EditorRule(sci, FALSE));
  EXPECT_FALSE(s.rules.EditorRule(sci, TRUE));  // the frame closes
  // The slot is still filled here, so the refusal comes from the focus being in the plain edit.
  EXPECT_FALSE(s.rules.EditorRule(edit, FALSE));
  EXPECT_TRUE(s.rules.ReplaceRule(sci, FALSE));
  // Read-only is where the two rules part: editor commands stay enabled, replacing does not.
  s.editor.SetReadOnly(TRUE);
  EXPECT_TRUE(s.rules.EditorRule(sci, FALSE));
  EXPECT_FALSE(s.rules.ReplaceRule(sci, FALSE));
}

// Printing reaches further than the script page rule: page 2 of a form can be printed and set up,
// although it does not count as a script page.
TEST(ScriptCommandRules, ScriptPagePrintAndPageSetupByViewAndPage) {
  RuleSurfaces s;
  HWND sci = s.editor.m_hWnd;
  struct Case {
    int which, page;  // 0 form, 1 Global, 2 script, 3 none
    BOOL scriptPage, print, pageSetup;
  } cases[] = {
      {0, 0, FALSE, FALSE, FALSE}, {0, 1, FALSE, FALSE, FALSE}, {0, 2, FALSE, TRUE, TRUE},
      {0, 3, TRUE, TRUE, TRUE},    {1, 0, FALSE, FALSE, FALSE}, {1, 1, TRUE, TRUE, TRUE},
      {2, 0, TRUE, TRUE, TRUE},    {3, 0, FALSE, FALSE, FALSE},
  };
  // The index of both arrays is the row's "which" value, so their order must match it. The null at
  // index 3 stands for no open document.
  FakeView* views[] = {&s.form, &s.global, &s.script, nullptr};
  FakeDocFrame* frames[] = {&s.formFrame, &s.globalFrame, &s.scriptFrame, nullptr};
  for (const Case& c : cases) {
    s.Only(frames[c.which], views[c.which]);
    // The row without a view has no page to set. A page left over from an earlier row does no
    // harm, since each row sets the page of the view it uses.
    if (views[c.which]) views[c.which]->page = c.page;
    EXPECT_EQ(c.scriptPage, s.rules.ScriptPageRule(sci, FALSE)) << c.which << "/" << c.page;
    EXPECT_EQ(c.print, s.rules.PrintRule(FALSE)) << c.which << "/" << c.page;
    EXPECT_EQ(c.pageSetup, s.rules.PageSetupRule()) << c.which << "/" << c.page;
    // These two checks run for each row, because the wrong focus and a closing frame refuse the
    // command whatever view and page are shown.
    EXPECT_FALSE(s.rules.ScriptPageRule(s.edit.m_hWnd, FALSE));
    EXPECT_FALSE(s.rules.PrintRule(TRUE));
  }
  // A closing view does not count.
  s.Only(&s.scriptFrame, &s.script);
  // The script view passed both rules in the table, so the closing flag alone makes the difference
  // below.
  s.script.closing = TRUE;
  EXPECT_FALSE(s.rules.ScriptPageRule(sci, FALSE));
  EXPECT_FALSE(s.rules.PrintRule(FALSE));
}

// The rule needs three things at once: a view whose file is read-only, a first argument of 0 and a
// second of FALSE. Each refusal below breaks one of them.
TEST(ScriptCommandRules, RefreshFileStatusOnlyForReadOnlyFilesOutsideADebugRun) {
  RuleSurfaces s;
  s.Only(&s.scriptFrame, &s.script);
  EXPECT_FALSE(s.rules.ReadOnlyRule(0, FALSE));  // writable
  s.script.readOnly = TRUE;
  EXPECT_TRUE(s.rules.ReadOnlyRule(0, FALSE));
  EXPECT_FALSE(s.rules.ReadOnlyRule(100, FALSE));  // running
  EXPECT_FALSE(s.rules.ReadOnlyRule(0, TRUE));
  // The script view keeps its read-only mark; it is refused because no slot leads to it any more.
  s.Only(nullptr, nullptr);
  EXPECT_FALSE(s.rules.ReadOnlyRule(0, FALSE));
}

// A form counts as a service view only on page 3. The file status action depends on the kind of
// the child: a form is reloaded, while the global and script documents are locked again.
TEST(ScriptCommandRules, ServiceViewAndFileStatusOfTheActiveChild) {
  RuleSurfaces s;
  s.form.page = 2;
  EXPECT_EQ(nullptr, NxdScriptServiceView(&s.formFrame));
  s.form.page = 3;
  EXPECT_EQ(&s.form, NxdScriptServiceView(&s.formFrame));
  s.global.page = 1;
  EXPECT_EQ(&s.global, NxdScriptServiceView(&s.globalFrame));
  EXPECT_EQ(&s.script, NxdScriptServiceView(&s.scriptFrame));
  EXPECT_EQ(nullptr, NxdScriptServiceView(nullptr));

  EXPECT_EQ(kFileStatusNothing, NxdFileStatusActionOf(FALSE, nullptr));
  // TRUE with a null frame means there is an active child, but not one of the document frames.
  // That differs from the line above, where no child is active.
  EXPECT_EQ(kFileStatusOtherChild, NxdFileStatusActionOf(TRUE, nullptr));
  EXPECT_EQ(kFileStatusReloadForm, NxdFileStatusActionOf(TRUE, &s.formFrame));
  EXPECT_EQ(kFileStatusRelock, NxdFileStatusActionOf(TRUE, &s.globalFrame));
  EXPECT_EQ(kFileStatusRelock, NxdFileStatusActionOf(TRUE, &s.scriptFrame));
}

// ---------------------------------------------------------------------------
// Print layout

// 600 dpi, 0.17 in unprintable on the left and right, 0.2 in at top and bottom.
NxdPrinterGeometry Printer() {
  NxdPrinterGeometry g;
  g.dpiX = g.dpiY = 600;
  g.physWidth = 5100;
  g.physHeight = 6600;
  g.offsetX = 100;
  g.offsetY = 120;
  // The right and bottom borders are not stored but follow from the sizes: 5100 - 100 - 4900 = 100
  // and 6600 - 120 - 6360 = 120 pixels.
  g.printWidth = 4900;
  g.printHeight = 6360;
  return g;
}

// Options are thousandths of an inch, or hundredths of a millimetre when metric: 500 gives 500 *
// 600 / 1000 = 300 pixels and 2540 gives 600. Each side is raised to the printer's border on its
// own, so {500, 0, 0, 2000} becomes 300, 120, 100, 1200.
TEST(PrintLayout, MarginsAreAtLeastTheUnprintableOnes) {
  const NxdPrinterGeometry g = Printer();
  struct Case {
    NxdMargins options;
    BOOL metric;
    NxdMargins pixels;
  } cases[] = {
      {{0, 0, 0, 0}, FALSE, {100, 120, 100, 120}},        // all 0: the printer's own
      {{0, 0, 0, 0}, TRUE, {100, 120, 100, 120}},
      {{1000, 1000, 1000, 1000}, FALSE, {600, 600, 600, 600}},  // one inch
      {{2540, 2540, 2540, 2540}, TRUE, {600, 600, 600, 600}},   // 25.4 mm
      {{10, 0, 0, 0}, FALSE, {100, 120, 100, 120}},        // 6 pixels: too small
      {{500, 0, 0, 2000}, FALSE, {300, 120, 100, 1200}},
  };
  for (const Case& c : cases) {
    const NxdMargins m = NxdMarginPixels(g, c.options, c.metric);
    EXPECT_EQ(c.pixels.left, m.left) << c.options.left;
    EXPECT_EQ(c.pixels.top, m.top) << c.options.top;
    EXPECT_EQ(c.pixels.right, m.right) << c.options.right;
    EXPECT_EQ(c.pixels.bottom, m.bottom) << c.options.bottom;
  }
}

// Margins count from the edge of the sheet, but the result counts from the printable area, hence
// the subtracted offsets of 100 and 120.
TEST(PrintLayout, TextRectangleLeavesRoomForHeaderAndFooter) {
  const NxdPageFrame f = NxdPageFrameOf(Printer(), {600, 600, 600, 600}, 40, 60);
  EXPECT_EQ(500, f.text.left);
  // The header height of 40 takes one and a half times its size: 600 - 120 + 60 = 540. The footer
  // height of 60 takes 90 in the same way, so the text ends at 5790.
  EXPECT_EQ(600 - 120 + 60, f.text.top);
  EXPECT_EQ(5100 - 600 - 100, f.text.right);
  EXPECT_EQ(6600 - 600 - 120 - 90, f.text.bottom);
  EXPECT_EQ(0, f.page.left);
  // The page rectangle holds the last pixel inside the printable area, so a width of 4900 gives
  // 4899.
  EXPECT_EQ(4899, f.page.right);
  EXPECT_EQ(6359, f.page.bottom);
}

// Records the pages a print draws.
class RecordingSink : public INxdPageSink {
 public:
  int started = 0, headers = 0;
  std::vector<std::wstring> labels;
  BOOL failStart = FALSE;
  BOOL StartPage() override {
    // Counted before the answer, so a start that is refused shows up in the count as well.
    ++started;
    return !failStart;
  }
  void DrawHeader() override { ++headers; }
  void DrawFooter(const std::wstring& label) override { labels.push_back(label); }
  BOOL EndPage() override { return TRUE; }
};

// A long script in a real editor, formatted onto a memory device context
// the size of a small page.
struct PrintBench {
  CWnd host;
  CSciTE editor;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // GDI does not delete a bitmap that is selected into a device context, so the context's first
  // bitmap is kept and put back before the deletion.
  HGDIOBJ oldBitmap = nullptr;
  NxdPageFrame frame;
  PrintBench() {
    CSciTE::RegisterClasses();
    host.CreateEx(0, AfxRegisterWndClass(0), L"Print", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr);
    editor.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 180), &host, 100);
    editor.Init(0);
    CString text;
    // The script must be long enough for at least four pages, which the counting test asserts
    // before it relies on pages 2 and 3.
    for (int i = 1; i <= 400; i++) text.AppendFormat(L"var line%d = %d;\r\n", i, i);
    editor.SetText(text);
    dc = ::CreateCompatibleDC(nullptr);
    HDC screen = ::GetDC(nullptr);
    // The bitmap is made from the screen's context, because a new memory context holds a
    // monochrome bitmap and would give another one of that kind.
    bitmap = ::CreateCompatibleBitmap(screen, 600, 800);
    ::ReleaseDC(nullptr, screen);
    oldBitmap = ::SelectObject(dc, bitmap);
    NxdPrinterGeometry g;
    g.dpiX = g.dpiY = 96;
    // The sheet and the printable area are the same size, so margins of 0 leave the full width of
    // 600 to the text.
    g.physWidth = g.printWidth = 600;
    g.physHeight = g.printHeight = 800;
    frame = NxdPageFrameOf(g, NxdMarginPixels(g, {}, FALSE), 16, 16);
  }
  ~PrintBench() {
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    host.DestroyWindow();
    AfxDeleteTempMaps();
  }
};

// Counting comes before printing, because each label needs the total. Both passes use the same
// formatter and range of text, so they break the pages at the same places.
TEST(PrintLayout, PagesOfARealEditorAreCountedAndLabelledWithinTheRange) {
  PrintBench b;
  const long end = b.editor.GetLength();
  NxdEditorPageFormatter formatter(b.editor.m_hWnd, b.dc, b.frame);

  const int all = NxdCountPages(formatter, 0, end, NxdPageRange{});
  // An assertion that stops the test, since the ranges below expect a count equal to their last
  // page and a shorter text would end before it.
  ASSERT_GE(all, 4) << "the text fills several pages";
  RecordingSink whole;
  EXPECT_EQ(all, NxdPrintPages(formatter, whole, 0, end, NxdPageRange{}, all));
  ASSERT_EQ((size_t)all, whole.labels.size());
  EXPECT_EQ(L"1 / " + std::to_wstring(all), whole.labels.front());
  EXPECT_EQ(std::to_wstring(all) + L" / " + std::to_wstring(all), whole.labels.back());

  struct Case {
    int from, to;
    std::vector<std::wstring> labels;
  } cases[] = {
      {1, 2, {L"1 / 2", L"2 / 2"}},  // the count stops at the range's last page
      {2, 3, {L"2 / 3", L"3 / 3"}},
      {3, 3, {L"3 / 3"}},
  };
  // For pages 2 to 3 the count is 3, since page 1 is counted too. The print then skips page 1
  // without starting it in the sink, so two pages are started and labelled "2 / 3" and "3 / 3".
  for (const Case& c : cases) {
    const NxdPageRange range{TRUE, c.from, c.to};
    const int count = NxdCountPages(formatter, 0, end, range);
    EXPECT_EQ(c.to, count);
    RecordingSink sink;
    EXPECT_EQ((int)c.labels.size(), NxdPrintPages(formatter, sink, 0, end, range, count));
    EXPECT_EQ(c.labels, sink.labels) << c.from << "-" << c.to;
    EXPECT_EQ((int)c.labels.size(), sink.started);
    EXPECT_EQ(sink.started, sink.headers);
  }

  // A short selection is one page; a failing page ends the print.
  EXPECT_EQ(1, NxdCountPages(formatter, 0, 40, NxdPageRange{}));
  RecordingSink failing;
  failing.failStart = TRUE;
  // A refused start gives -1 instead of a number of pages, and no second page is tried.
  EXPECT_EQ(-1, NxdPrintPages(formatter, failing, 0, end, NxdPageRange{}, all));
  EXPECT_EQ(1, failing.started);
}

// The rightmost dark pixel's column in a band of rows (-1: none), and
// whether any pixel left of x is dark.
int RightmostDark(HDC dc, int top, int bottom, int width) {
  // Only pure black counts as dark, and the row "bottom" is not part of the band. GetPixel answers
  // CLR_INVALID outside the bitmap, which the mask turns into white, so such points are never
  // taken for dark.
  int right = -1;
  for (int y = top; y < bottom; y++)
    for (int x = 0; x < width; x++)
      if ((::GetPixel(dc, x, y) & 0xFFFFFF) == 0 && x > right) right = x;
  return right;
}
// Goes column by column, so the first hit is already the leftmost one and the search can stop
// there.
int LeftmostDark(HDC dc, int top, int bottom, int width) {
  for (int x = 0; x < width; x++)
    for (int y = top; y < bottom; y++)
      if ((::GetPixel(dc, x, y) & 0xFFFFFF) == 0) return x;
  return -1;
}

TEST(PrintLayout, HeaderAndFooterAreDrawnAroundTheTextRectangle) {
  PrintBench b;
  NxdPrinterGeometry g;
  g.dpiX = g.dpiY = 96;
  g.physWidth = g.printWidth = 600;
  g.physHeight = g.printHeight = 800;
  const NxdPageFrame f = NxdPageFrameOf(g, {50, 50, 50, 50}, 16, 16);  // text 50,74 to 550,726
  // Without smoothing the glyphs are drawn in pure black, the only colour the pixel searches
  // accept; grey edges would be missed.
  HFONT font = ::CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, L"Arial");
  const RECT all{0, 0, 600, 800};
  // Starts with another text so that the check after DrawFooter proves the label was written into
  // it.
  std::wstring footer = L"old";
  for (const wchar_t* header : {L"", L"HEADER"}) {
    ::FillRect(b.dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    NxdGdiPageSink sink(b.dc, f, font, font, header, footer);
    sink.DrawHeader();
    const int left = LeftmostDark(b.dc, 0, f.text.top, 600);
    if (!*header) {
      EXPECT_EQ(-1, left) << "no header, no rule";
      continue;
    }
    EXPECT_GE(left, 50);  // the rule starts at the text's left edge
    // The band ends at row 66, above the rule at row 70. The rule starts at column 50 and would
    // otherwise be found instead of the text.
    EXPECT_GE(LeftmostDark(b.dc, 0, f.text.top - 8, 600), 55) << "the header text, 5 right of the edge";
    EXPECT_EQ(0u, ::GetPixel(b.dc, 300, f.text.top - 4) & 0xFFFFFF) << "the rule";
    EXPECT_EQ(-1, RightmostDark(b.dc, f.text.top - 3, f.text.top, 600)) << "nothing over the text";
  }
  ::FillRect(b.dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  {
    NxdGdiPageSink sink(b.dc, f, font, font, L"", footer);
    sink.DrawFooter(L"3 / 5");
  }
  EXPECT_EQ(L"3 / 5", footer);
  // Starts 8 rows below the text, past the rule at 4, because the rule reaches further right than
  // the label. The label should end near 550 - 5 = 545; the 10 columns of play allow for blank
  // space at the side of the last glyph.
  const int right = RightmostDark(b.dc, f.text.bottom + 8, 800, 600);
  EXPECT_LE(right, 545);
  EXPECT_GE(right, 535) << "right-aligned 5 left of the text's right edge";
  EXPECT_EQ(0u, ::GetPixel(b.dc, 300, f.text.bottom + 4) & 0xFFFFFF) << "the rule";
  EXPECT_EQ(-1, RightmostDark(b.dc, 0, f.text.bottom, 600)) << "nothing above the footer";
  ::DeleteObject(font);
}

// The first printed page of the long script drawn into a bitmap and shown in
// a window, for a person to look at (screens/print_page.png beside the
// program folder): the header with its rule, the text, the page label.
TEST(PrintLayout, ScreenshotOfAPrintedPage) {
  // Starting and ending a page in GDI belong to a print job, which a memory context does not have.
  // Both answer success here, while header, text and footer are still drawn by the real sink.
  struct PreviewSink : NxdGdiPageSink {
    using NxdGdiPageSink::NxdGdiPageSink;
    BOOL StartPage() override { return TRUE; }
    BOOL EndPage() override { return TRUE; }
  };
  PrintBench b;
  const RECT all{0, 0, 600, 800};
  ::FillRect(b.dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  NxdPrinterGeometry g;
  g.dpiX = g.dpiY = 96;
  g.physWidth = g.printWidth = 600;
  g.physHeight = g.printHeight = 800;
  // The text rectangle is 40,54 to 560,746, other than the bench's own frame, so the formatter and
  // the sink must both get this one.
  const NxdPageFrame f = NxdPageFrameOf(g, {40, 30, 40, 30}, 16, 16);
  HFONT font = ::CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, L"Arial");
  std::wstring footer;
  NxdEditorPageFormatter formatter(b.editor.m_hWnd, b.dc, f);
  const long end = b.editor.GetLength();
  const int count = NxdCountPages(formatter, 0, end, NxdPageRange{});
  PreviewSink sink(b.dc, f, font, font, L"C:\\project\\libs\\long.js :: Script Source", footer);
  // The range prints page 1 only, but the count was taken over the whole text, so the label shows
  // the full number of pages.
  EXPECT_EQ(1, NxdPrintPages(formatter, sink, 0, end, NxdPageRange{TRUE, 1, 1}, count));
  EXPECT_EQ(L"1 / " + std::to_wstring(count), footer);

  // A static control shows a copy of the page.
  HBITMAP copy = (HBITMAP)::CopyImage(b.bitmap, IMAGE_BITMAP, 0, 0, 0);
  // The control gets a copy because a bitmap can be selected into one device context at a time and
  // the bench still holds the original. The border adds one pixel on each side, so 602 by 802
  // shows all 600 by 800.
  HWND shown = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_BORDER | SS_BITMAP, 20, 20, 602, 802,
                                 nullptr, nullptr, nullptr, nullptr);
  ::SendMessageW(shown, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)copy);
  ::SetWindowPos(shown, HWND_TOPMOST, 20, 20, 602, 802, SWP_SHOWWINDOW);
  // The control paints only while messages are handled, so this has to come before the capture.
  vqtest::PumpFor(300);
  ::CreateDirectoryW(L"..\\screens", nullptr);
  EXPECT_TRUE(vqtest::CaptureWindowPng(shown, L"..\\screens\\print_page.png"));
  ::DestroyWindow(shown);
  ::DeleteObject(copy);
  ::DeleteObject(font);
}

}  // namespace
