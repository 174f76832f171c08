// Text exchange, lines, margins, markers, folding, braces, lexing and the
// added messages of the script editor control.
#include "scite_host.h"
#include <VqTestSupport.h>
#include <mossglen/Tokenizer.h>

using namespace scitetest;

namespace {

// What WM_KILLFOCUS records, read from the control's protected members.
struct SelectionRecord : CSciTE {
  static long Start(const CSciTE& s) { return s.*(&SelectionRecord::m_nSelStart); }
  static long End(const CSciTE& s) { return s.*(&SelectionRecord::m_nSelEnd); }
  static long Caret(const CSciTE& s) { return s.*(&SelectionRecord::m_nCaret); }
};

const wchar_t kKorean[] = L"// \uC548\uB155\uD558\uC138\uC694\r\nvar a = \"\uC138\uACC4\";\r\n";

TEST_F(SciTETest, KoreanTextRoundTripsThroughUtf8) {
  sci.SetText(kKorean);
  EXPECT_EQ(Utf8Text(), ToUtf8(kKorean));
  CString back;
  sci.GetText(back);
  EXPECT_STREQ((LPCWSTR)back, kKorean);
  // Text put in as UTF-8 comes out as the same UTF-16.
  SetUtf8(ToUtf8(L"\uD55C\uAE00 text"));
  sci.GetText(back);
  EXPECT_STREQ((LPCWSTR)back, L"\uD55C\uAE00 text");
  EXPECT_STREQ((LPCWSTR)sci.GetLine(0), L"\uD55C\uAE00 tex");
  sci.SetSel(0, 6);  // the two Hangul syllables, three bytes each
  EXPECT_STREQ((LPCWSTR)sci.GetSelectedText(), L"\uD55C\uAE00");
  EXPECT_STREQ((LPCWSTR)sci.AnsiToUnicode(L"\uD55C\uAE00", 0), L"\uD55C\uAE00");
  // A zero byte in the document is text too: all of it comes out.
  sci.SetText(L"");
  sci.Send(SCI_ADDTEXT, 5, (LPARAM) "ab\0cd");
  sci.GetText(back);
  ASSERT_EQ(back.GetLength(), 5);
  EXPECT_EQ(std::wstring((LPCWSTR)back, 5), std::wstring(L"ab\0cd", 5));
}

TEST_F(SciTETest, GetLineDropsTheLastByte) {
  sci.SetText(L"ab\r\ncd");
  struct {
    long line;
    const wchar_t* text;
    long length;
  } rows[] = {{0, L"ab\r", 4}, {1, L"c", 2}, {2, L"", 0}, {-1, L"", 0}};
  for (const auto& r : rows) {
    EXPECT_STREQ((LPCWSTR)sci.GetLine(r.line), r.text) << r.line;
    EXPECT_EQ(sci.GetLineLength(r.line), r.length) << r.line;
  }
}

TEST_F(SciTETest, SetTextKeepsReadOnlyAndPutsTheCaretAtTheStart) {
  sci.SetText(L"first text");
  sci.GotoPosition(5);
  sci.SetReadOnly(TRUE);
  sci.SetText(L"second");
  EXPECT_TRUE(sci.GetReadOnly());
  EXPECT_EQ(Utf8Text(), "second");
  EXPECT_EQ(sci.GetCurrentPosition(), 0);
  EXPECT_EQ(sci.AppendText(0, L"\r\nmore"), 2);
  EXPECT_TRUE(sci.GetReadOnly());
  EXPECT_EQ(Utf8Text(), "second\r\nmore");
  for (LPCWSTR empty : {L"", (LPCWSTR) nullptr}) {
    sci.SetText(empty);
    EXPECT_EQ(sci.GetLength(), 0);
    EXPECT_EQ(sci.GetLineCount(), 1);
  }
}

TEST_F(SciTETest, ScrollWidthFollowsTheLongestLine) {
  // Where the line's text ends in the window, margins included.
  const auto endOf = [this](long line) {
    return (long)sci.SendMessage(SCI_POINTXFROMPOSITION, 0, sci.SendMessage(SCI_GETLINEENDPOSITION, line));
  };
  // Short lines: the least width.
  sci.SetText(L"a\r\nbb\r\nccc");
  EXPECT_EQ(sci.SendMessage(SCI_GETSCROLLWIDTH), 2000);
  // The longest of many lines, wherever it stands.
  std::wstring text;
  for (int i = 0; i < 3000; ++i) text += i == 1700 ? std::wstring(400, L'm') + L"\r\n" : L"line\r\n";
  sci.SetText(text.c_str());
  const long wide = endOf(1700);
  ASSERT_GT(wide, 2000);
  EXPECT_EQ(sci.SendMessage(SCI_GETSCROLLWIDTH), wide);
  // An appended line that is longer still.
  sci.AppendText(0, (std::wstring(600, L'm') + L"\r\n").c_str());
  EXPECT_EQ(sci.SendMessage(SCI_GETSCROLLWIDTH), endOf(3000));
  EXPECT_GT(endOf(3000), wide);
  // Lines end as the component ends them: CR, LF and CR LF alike.
  const std::wstring m250(250, L'm'), m300(300, L'm');
  const struct {
    std::wstring text;
    long longest;
  } cases[] = {
      {L"x\ry\r\n" + m300 + L"\r\nz", 2},
      {L"a\nb\n" + m250 + L"\r\n" + m300 + L"\r\n", 3},
      {m250 + L"\rq\r" + m250 + L"\r\n" + m300 + L"\r\n\r\n", 3},
      {m300 + L"\r\n" + m250 + L"m\r\n", 0},
      // Line ends across the eight-byte steps of the scan: a CR LF split
      // between two steps, a CR alone at a step's end, a run of LFs.
      {L"abcdefg\r\n" + m300 + L"\r\n" + m250, 1},
      {L"abcdefg\rx\r\n" + m300 + L"\r\n", 2},
      {L"\n\n\n\n\n\n\n\n\n" + m250 + L"\r\nz", 9},
      {L"abcdef\r\r\n" + m300 + L"\r\n" + m250, 2},
      // The longest line ends in LF, in a lone CR, or with the text.
      {L"ab\r\n" + m300 + L"\n" + m250 + L"\r\n", 1},
      {m250 + L"\r\n" + m300 + L"\rq\r\n", 1},
      {L"ab\r\n" + m250 + L"\r\n" + m300, 2},
      {m300, 0},
  };
  for (const auto& c : cases) {
    sci.SetText(c.text.c_str());
    EXPECT_EQ(sci.SendMessage(SCI_GETSCROLLWIDTH), endOf(c.longest)) << c.longest;
  }
  // Each line end at every byte of an eight-byte step, after two-byte
  // characters (lead bytes in all), the longest line ending the same way.
  for (LPCWSTR end : {L"\r\n", L"\n", L"\r"}) {
    for (int lead = 0; lead < 17; ++lead) {
      const std::wstring first = std::wstring(lead / 2, L'\u00E9') + (lead % 2 ? L"a" : L"");
      sci.SetText((first + end + m300 + end + L"z").c_str());
      EXPECT_EQ(sci.SendMessage(SCI_GETSCROLLWIDTH), endOf(1)) << lead << " " << ToUtf8(end);
    }
  }
}

TEST_F(SciTETest, TextGoesToTheComponentAsTheSystemConvertsIt) {
  // ASCII, two- and three-byte characters, a surrogate pair, lone surrogates.
  const wchar_t* const texts[] = {L"plain",         L"caf\u00E9 \u00FF",  L"\uD55C\uAE00 \u4E00",
                                  L"a\U0001F600b", L"x\xD800y \xDC00z", L"end \xD83D"};
  for (const wchar_t* text : texts) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string system(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &system[0], n, nullptr, nullptr);
    sci.SetText(text);
    EXPECT_EQ(Utf8Text(), system) << ToUtf8(text);
    sci.SetText(L"");
    sci.AppendText(0, text);
    EXPECT_EQ(Utf8Text(), system) << ToUtf8(text);
  }
}

TEST_F(SciTETest, LineNumberMarginUsesTheComponentsWidth) {
  const int nine = (int)sci.Send(SCI_TEXTWIDTH, STYLE_LINENUMBER, (LPARAM) "9");
  struct {
    const wchar_t* text;
    int chars;
  } rows[] = {{L"1\n2\n3\n4\n5\n6\n7\n8\n9", 2}, {L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 3}};
  for (const auto& r : rows) {
    sci.SetText(r.text);
    EXPECT_EQ(sci.GetLinenumberChars(), r.chars);
    EXPECT_EQ(sci.GetLinenumberWidth(), (r.chars - 1) * nine);
    EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 0), (r.chars - 1) * nine + 4);
  }
  EXPECT_TRUE(sci.GetDisplayLinenumbers());
  sci.SetDisplayLinenumbers(0);
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 0), 0);
  sci.SetText(L"a\nb");  // the hidden margin stays hidden
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 0), 0);
  sci.SetDisplayLinenumbers(1);
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 0), nine + 4);
  sci.SetDisplayLinenumbers(1);
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 0), nine + 4);
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 1), 16);
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 2), 16);
  sci.SetDisplayFolding(0);
  EXPECT_EQ(sci.Send(SCI_GETMARGINWIDTHN, 2), 0);
}

TEST_F(SciTETest, VisibleLineCountFollowsTheEditorsLineHeight) {
  std::wstring text;
  for (int i = 0; i < 200; ++i) text += L"line\r\n";
  sci.SetText(text.c_str());
  const int small = sci.GetVisibleLineCount();
  sci.SetFontheight(STYLE_DEFAULT, 24);
  sci.StyleClearAll();
  Pump();
  const int large = sci.GetVisibleLineCount();
  EXPECT_GT(small, large);
  const int height = (int)sci.Send(SCI_TEXTHEIGHT, 0);
  CRect rc;
  sci.GetClientRect(&rc);
  EXPECT_NEAR(large, rc.Height() / height, 1);
  sci.SetTop(50);
  EXPECT_EQ(sci.GetTop(), 50);
  EXPECT_TRUE(sci.GetLineVisible(50 + large));
  EXPECT_FALSE(sci.GetLineVisible(51 + large));
  EXPECT_FALSE(sci.GetLineVisible(49));
}

TEST_F(SciTETest, MarkersBookmarksAndBreakpoints) {
  sci.SetText(L"1\n2\n3\n4\n5\n6\n7\n8");
  EXPECT_TRUE(sci.ToggleBreakpoint(5));
  EXPECT_EQ(sci.HasBookmark(5, MARKER_BREAKPOINT), 2);
  EXPECT_EQ(sci.HasBookmark(5, MARKER_BOOKMARK), 0);
  EXPECT_EQ(sci.HasBookmark(5, (_marker_)7), 0);
  EXPECT_TRUE(sci.ToggleBreakpoint(3));
  EXPECT_FALSE(sci.ToggleBreakpoint(3));
  EXPECT_EQ(sci.HasBookmark(3, MARKER_BREAKPOINT), 0);
  EXPECT_TRUE(sci.MarkAsDebugLine(4, true));
  EXPECT_EQ(sci.HasBookmark(4, MARKER_DEBUGLINE), 4);
  EXPECT_FALSE(sci.MarkAsDebugLine(4, false));
  EXPECT_EQ(sci.HasBookmark(4, MARKER_DEBUGLINE), 0);
  EXPECT_TRUE(sci.ToggleCallStack(6));
  EXPECT_EQ(sci.HasBookmark(6, MARKER_CALLSTACK), 8);

  sci.AddBookmark(2);
  sci.AddBookmark(6);
  sci.GotoLine(6);
  sci.FindNextBookmark();  // none below line 6: wraps to the first
  EXPECT_EQ(sci.GetCurrentLine(), 2);
  sci.FindNextBookmark();
  EXPECT_EQ(sci.GetCurrentLine(), 6);
  sci.GotoLine(2);
  sci.FindPrevBookmark();  // none above line 2: wraps to the last
  EXPECT_EQ(sci.GetCurrentLine(), 6);
  sci.GotoLine(1);
  EXPECT_TRUE(sci.ToggleBookmark());
  EXPECT_EQ(sci.HasBookmark(1, MARKER_BOOKMARK), 1);
  sci.DeleteBookmark(1);
  EXPECT_EQ(sci.HasBookmark(1, MARKER_BOOKMARK), 0);
  sci.ClearBookmark();
  sci.ClearBreakpoint();
  EXPECT_EQ(sci.HasBookmark(2, MARKER_BOOKMARK) + sci.HasBookmark(5, MARKER_BREAKPOINT), 0);
  EXPECT_EQ(sci.HasBookmark(6, MARKER_CALLSTACK), 8);
}

TEST_F(SciTETest, LexerColoursAScriptWithKeywordsGivenBeforeIt) {
  static const char words[] = "var function return";
  sci.SetKeyWords((LONG_PTR)words);  // before the lexer exists
  sci.SetLexer(sci.GetFormatFromExtension(L"js"));
  sci.SetText(L"var x = \"s\"; // note\r\nfunction f() {\r\n  return 1;\r\n}\r\n");
  sci.Refresh();
  struct {
    long pos;
    int style;
  } rows[] = {{0, 5}, {4, 11}, {8, 6}, {13, 2}, {22, 5}, {32, 10}};
  for (const auto& r : rows) EXPECT_EQ(sci.Send(SCI_GETSTYLEAT, r.pos), r.style) << r.pos;
  // Folding set up by Init reached the lexer: the body is one level deeper.
  sci.GotoPosition(40);
  EXPECT_EQ(sci.GetCurrentFoldinglevel(), 1);
  sci.GotoPosition(0);
  EXPECT_EQ(sci.GetCurrentFoldinglevel(), 0);
  // A new lexer gets them again.
  sci.SetLexer(0);
  sci.Send(SCI_CLEARDOCUMENTSTYLE);
  sci.SetLexer(3);
  sci.Refresh();
  EXPECT_EQ(sci.Send(SCI_GETSTYLEAT, 22), 5);
  // The old set-lexer message sent by an owner goes the same way, and so do
  // keyword lists the owner sends to the window itself.
  sci.Send(SCI_SETKEYWORDS, 0, (LPARAM) "x");
  ::SendMessageW(sci.GetSafeHwnd(), 4001, 3, 0);
  sci.Send(SCI_CLEARDOCUMENTSTYLE);
  sci.Refresh();
  EXPECT_EQ(sci.Send(SCI_GETSTYLEAT, 4), 5);
  EXPECT_EQ(sci.Send(SCI_GETSTYLEAT, 0), 11);
  // A lexer number without a lexer gives plain text.
  sci.SetLexer(9999);
  EXPECT_EQ(sci.Send(SCI_GETLEXER), 1);  // the plain-text lexer
}

TEST_F(SciTETest, FoldMarginClickFoldsTheBlock) {
  sci.SetLexer(3);
  sci.SetText(L"if (a) {\r\n  b();\r\n}\r\n");
  sci.Refresh();
  SCNotification n{};
  n.nmhdr.hwndFrom = sci.GetSafeHwnd();
  n.nmhdr.code = SCN_MARGINCLICK;
  n.margin = 1;  // the marker margin does nothing
  LRESULT r = 0;
  EXPECT_TRUE(sci.NotifyProc(0, (LPARAM)&n, &r));
  EXPECT_TRUE(sci.Send(SCI_GETFOLDEXPANDED, 0));
  n.margin = 2;
  EXPECT_TRUE(sci.NotifyProc(0, (LPARAM)&n, &r));
  EXPECT_FALSE(sci.Send(SCI_GETFOLDEXPANDED, 0));
  EXPECT_FALSE(sci.Send(SCI_GETLINEVISIBLE, 1));
  n.nmhdr.hwndFrom = host.GetSafeHwnd();
  EXPECT_FALSE(sci.NotifyProc(0, (LPARAM)&n, &r));
  EXPECT_FALSE(sci.NotifyProc(0, 0, &r));
}

TEST_F(SciTETest, BraceBeforeTheCaretIsHighlighted) {
  const COLORREF red = RGB(255, 0, 0);
  sci.Send(SCI_STYLESETBACK, STYLE_BRACELIGHT, red);
  sci.SetText(L"f(a, b)");
  auto reds = [&] {
    Pump();
    int n = 0;
    for (COLORREF c : Capture()) n += c == red;
    return n;
  };
  sci.GotoPosition(7);  // after ")": the update notification highlights both braces
  ASSERT_TRUE(vqtest::PumpUntil([&] { return reds() > 0; }, 3000));
  sci.GotoPosition(3);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return reds() == 0; }, 3000));
}

TEST_F(SciTETest, FontNamesGoAsUtf8AndStylesApply) {
  sci.SetFontname(STYLE_DEFAULT, L"\uAD74\uB9BC");
  char face[64] = {};
  sci.Send(SCI_STYLEGETFONT, STYLE_DEFAULT, (LPARAM)face);
  EXPECT_EQ(std::string(face), ToUtf8(L"\uAD74\uB9BC"));
  sci.SetBold(5, TRUE);
  sci.SetItalic(5, TRUE);
  sci.SetUnderline(5, TRUE);
  sci.SetForeground(5, RGB(1, 2, 3));
  sci.SetBackground(5, RGB(4, 5, 6));
  sci.SetFontheight(5, 13);
  EXPECT_TRUE(sci.Send(SCI_STYLEGETBOLD, 5) && sci.Send(SCI_STYLEGETITALIC, 5) && sci.Send(SCI_STYLEGETUNDERLINE, 5));
  EXPECT_EQ(sci.Send(SCI_STYLEGETFORE, 5), (LRESULT)RGB(1, 2, 3));
  EXPECT_EQ(sci.Send(SCI_STYLEGETBACK, 5), (LRESULT)RGB(4, 5, 6));
  EXPECT_EQ(sci.Send(SCI_STYLEGETSIZE, 5), 13);
}

TEST_F(SciTETest, StrikeOutDrawsALineAndAutoIndentCopiesTheIndentation) {
  // Plain text in style 0, large enough to tell a struck line from one that is not.
  sci.Send(SCI_SETILEXER, 0, 0);
  sci.SetFontheight(STYLE_DEFAULT, 20);
  sci.Send(SCI_STYLECLEARALL);
  sci.SetText(L"mmmmmmmm");
  auto ink = [&] {
    Pump();
    int n = 0;
    for (COLORREF c : Capture()) n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
    return n;
  };
  const int plain = ink();
  ASSERT_GT(plain, 0);
  sci.SetStrikeOut(0, TRUE);
  EXPECT_GT(ink(), plain);
  sci.SetStrikeOut(0, FALSE);
  EXPECT_EQ(ink(), plain);

  const std::string indent = "\t  ";
  for (bool on : {false, true}) {
    sci.SetAutoIndent(on);
    sci.SetText(L"\t  abc");
    sci.Send(SCI_DOCUMENTEND);
    sci.Send(SCI_NEWLINE);
    const std::string text = Utf8Text();
    const bool indented = text.size() > indent.size() && text.compare(text.size() - indent.size(), indent.size(), indent) == 0;
    EXPECT_EQ(indented, on) << text;
  }
}

TEST_F(SciTETest, AddedMessagesAnswer) {
  sci.SetText(L"ab\r\ncd\r\nef");
  EXPECT_EQ(sci.Send(SCI_GETLINESTART, 1), 4);
  EXPECT_EQ(sci.Send(SCI_GETLINESTART, 99), sci.GetLength());
  sci.GotoLineSeleted(2);
  EXPECT_EQ(sci.Send(SCI_GETSELECTIONMODE), SC_SEL_LINES);
  EXPECT_EQ(sci.GetSelectionStart(), 4);
  EXPECT_EQ(sci.Send(SCI_NEXTWORDSTART, 0, 1), 2);
  // Code page questions: any text fits UTF-8; Hangul does not fit 1252.
  sci.SetText(L"plain text");
  sci.SetCodePage(1252);
  EXPECT_EQ(sci.GetCompositUse(), 0);
  sci.SetText(L"\uD55C\uAE00");
  EXPECT_EQ(sci.GetCompositUse(), 1);
  sci.SetCodePage(65001);
  EXPECT_EQ(sci.GetCompositUse(), 0);
  EXPECT_EQ(sci.GetCodePage(), 65001);
  EXPECT_EQ(sci.Send(SCI_GETCODEPAGE), SC_CP_UTF8);
}

TEST(SciTEStatic, TheLibraryExportsItsTokenizer) {
  CTokenizer t(L"js|xml||", L"|");
  EXPECT_STREQ(t.NextToken(), L"js");
  EXPECT_STREQ(t.NextToken(), L"xml");
  EXPECT_STREQ(t.NextToken(), L"");
  EXPECT_FALSE(t.HasMoreTokens());
}

TEST(SciTEStatic, ActiveCodePageTable) {
  struct {
    UINT in, out;
  } rows[] = {{20866, 1251}, {437, 1252}, {708, 1256}, {50220, 932}, {52936, 936}, {51949, 949},
              {1201, 65001}, {28592, 1250}, {38598, 1255}, {28594, 1257}, {1258, 1258}, {0, 1252}};
  for (const auto& r : rows) EXPECT_EQ(CSciTE::Activecodepage(r.in), r.out) << r.in;
}

TEST_F(SciTETest, EditingOperationsAndDialogCode) {
  sci.SetText(L"hello");
  EXPECT_FALSE(sci.CanCopy());
  sci.SetSel(0, 5);
  EXPECT_TRUE(sci.CanCopy());
  sci.Cut();
  EXPECT_EQ(sci.GetLength(), 0);
  EXPECT_TRUE(sci.CanUndo());
  sci.Undo();
  EXPECT_EQ(Utf8Text(), "hello");
  EXPECT_TRUE(sci.CanRedo());
  sci.SetOverstrike(TRUE);
  EXPECT_TRUE(sci.GetOverstrike());
  EXPECT_TRUE(sci.IsModified());
  sci.SetSavePoint();
  EXPECT_FALSE(sci.IsModified());
  EXPECT_TRUE(::SendMessageW(sci.GetSafeHwnd(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  sci.SetSel(1, 3);
  ::SetFocus(sci.GetSafeHwnd());
  ASSERT_EQ(::GetFocus(), sci.GetSafeHwnd());
  // A selection made without SetSel is what losing the focus records.
  sci.Send(SCI_SETSEL, 4, 2);
  ::SetFocus(host.GetSafeHwnd());
  EXPECT_EQ(SelectionRecord::Start(sci), 2);
  EXPECT_EQ(SelectionRecord::End(sci), 4);
  EXPECT_EQ(SelectionRecord::Caret(sci), 2);
  sci.GotoPosition(4);
  sci.SetTabSize(8);
  EXPECT_EQ(sci.Send(SCI_GETTABWIDTH), 8);
}

}  // namespace
