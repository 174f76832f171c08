// Searching and replacing in the script editor control.
#include "scite_host.h"

using namespace scitetest;

namespace {

// Byte positions in the document, with end just past the last byte.
struct Sel {
  long start, end;
};
Sel Selection(CSciTE& s) { return {s.GetSelectionStart(), s.GetSelectionEnd()}; }

// The matches for "abc" are at 0, 8 and, in capitals, at 16. With match case the last one drops
// out, so a forward search from 9 wraps to 0 and a backward one from 0 wraps to 8.
TEST_F(SciTETest, SearchForwardAndBackwardWrap) {
  sci.SetText(L"abc xyz abc xyz ABC");
  struct Row {
    const char* what;
    int flags;
    long caret;  // caret (or selection start) before the search
    bool backward, wrap;
    BOOL found;
    Sel sel;
  } rows[] = {
      {"forward from the start", 0, 0, false, true, 1, {0, 3}},
      {"forward after the first", 0, 3, false, true, 1, {8, 11}},
      {"forward finds the other case", 0, 9, false, true, 1, {16, 19}},
      {"forward wraps with match case", SCFIND_MATCHCASE, 9, false, true, 1, {0, 3}},
      {"backward finds the match before", 0, 8, true, false, 1, {0, 3}},
      {"backward at the first without wrap", 0, 0, true, false, 0, {0, 0}},
      {"backward at the first with wrap", 0, 0, true, true, 1, {16, 19}},
      {"backward wraps with match case", SCFIND_MATCHCASE, 0, true, true, 1, {8, 11}},
  };
  for (const Row& r : rows) {
    sci.SetSearchflags(r.flags);
    sci.GotoPosition(r.caret);
    // Only the backward search takes the wrap value; the forward rows wrap without being told to.
    const BOOL found = r.backward ? sci.SearchBackward(L"abc", r.wrap) : sci.SearchForward(L"abc");
    EXPECT_EQ(found, r.found) << r.what;
    const Sel s = Selection(sci);
    // When nothing is found the caret must stay where the row put it.
    EXPECT_EQ(s.start, r.found ? r.sel.start : r.caret) << r.what;
    EXPECT_EQ(s.end, r.found ? r.sel.end : r.caret) << r.what;
  }
  // Searching does not reset the flags: those of the last row are still set.
  EXPECT_EQ(sci.GetSearchflags(), SCFIND_MATCHCASE);
  EXPECT_FALSE(sci.SearchForward(L""));
  EXPECT_FALSE(sci.SearchForward(nullptr));
  EXPECT_FALSE(sci.SearchBackward(L"", TRUE));
  EXPECT_FALSE(sci.SearchForward(L"nowhere"));
}

// The match at 0..1 ends exactly where the selection 1..2 begins and must still count as lying
// before it.
TEST_F(SciTETest, BackwardSearchFindsAnAdjacentMatch) {
  sci.SetText(L"xx");
  sci.SetSel(1, 2);
  EXPECT_TRUE(sci.SearchBackward(L"x", FALSE));
  EXPECT_EQ(sci.GetSelectionStart(), 0);
}

// The words start at 0, 4, 8 and 12, and differ in case so that each result shows which flags were
// in force.
TEST_F(SciTETest, FindNextFindTextAndLists) {
  CStringArray finds, replaces;
  EXPECT_FALSE(sci.SetFindList(nullptr));
  EXPECT_TRUE(sci.SetFindList(&finds));
  EXPECT_TRUE(sci.SetReplaceList(&replaces));
  sci.SetText(L"One two one TWO");
  sci.SetSearchflags(SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
  EXPECT_EQ(sci.FindTextW(L"two"), 4);
  EXPECT_EQ(sci.FindTextW(L"TWO"), 4);  // no flags
  EXPECT_EQ(sci.GetSelectionEnd(), 0);  // nothing selected by it
  EXPECT_EQ(sci.FindNext(L"TWO", 0, FALSE), 12);
  // Neither FindTextW nor FindNext with FALSE as its last argument has recorded a text.
  EXPECT_EQ(finds.GetSize(), 0);
  EXPECT_EQ(sci.FindNext(L"one", 0, TRUE), 8);
  EXPECT_EQ(sci.FindNext(L"one", TRUE), 8);  // from the caret: wraps
  // The only exact match is the one already selected, so without wrapping there is nothing further
  // on.
  EXPECT_EQ(sci.FindNext(L"one", FALSE), -1);
  EXPECT_EQ(sci.FindNext(L"", 0, TRUE), -1);
  // With no flags "ONE" also matches the other spellings: the first search wraps to 0 and the
  // second goes on to 8.
  sci.SetSearchflags(0);
  EXPECT_TRUE(sci.SearchForward(L"ONE"));
  EXPECT_TRUE(sci.SearchForward(L"one"));  // the same text in another case: listed once
  ASSERT_EQ(finds.GetSize(), 1);
  EXPECT_STREQ((LPCWSTR)finds[0], L"one");
  // Going back from 8 selects the "two" at 4, which is the match the next call replaces.
  sci.FindPrev(L"two", TRUE);
  ASSERT_EQ(finds.GetSize(), 2);
  EXPECT_STREQ((LPCWSTR)finds[1], L"two");
  sci.ReplaceSearchedText(L"2");
  EXPECT_EQ(Utf8Text(), "One 2 one TWO");
  EXPECT_EQ(replaces.GetSize(), 1);
  sci.ReplaceSelectedText(L"one", L"1");
  EXPECT_EQ(Utf8Text(), "1 2 one TWO");
}

// Each row replaces all matches in the document or in a selection, and the selection must then
// cover the changed text. Two "abc" becoming "defgh" add 2 bytes each, so 0..7 grows to 0..11; the
// three expression matches lose 1, 2 and 3, so 0..11 shrinks to 0..5.
TEST_F(SciTETest, ReplaceAllTable) {
  struct Row {
    const char* what;
    const wchar_t* text;
    const wchar_t* find;
    // Inserted text is not searched again, or "a" to "aa" would never end. In an expression \( and
    // \) mark a tagged part that \1 inserts, while bare parentheses are literal: f(x) becomes
    // g[x].
    const wchar_t* replace;
    int flags;
    Sel sel;  // {-1, -1}: the whole document
    // Empty matches count too: in "xab" with 1..3 selected, one is replaced before "a" and one
    // before "b", but none at the end of the selection.
    int count;
    const char* result;
    Sel after;  // the selection afterwards (in a selection)
  } rows[] = {
      {"whole document", L"a b a b", L"a", L"c", 0, {-1, -1}, 2, "c b c b", {}},
      {"replacement holds the text", L"a a a", L"a", L"aa", 0, {-1, -1}, 3, "aa aa aa", {}},
      {"match case", L"Var var VAR", L"var", L"x", SCFIND_MATCHCASE, {-1, -1}, 1, "Var x VAR", {}},
      {"longer in a selection", L"abc abc abc", L"abc", L"defgh", 0, {0, 7}, 2, "defgh defgh abc", {0, 11}},
      {"shorter in a selection", L"abc abc abc", L"abc", L"d", 0, {4, 11}, 2, "abc d d", {4, 7}},
      {"regex lengths in a selection", L"a1 a22 a333 a4", L"a[0-9]+", L"b", SCFIND_REGEXP, {0, 11}, 3,
       "b b b a4", {0, 5}},
      {"regex tagged parts", L"f(x) f(yy)", L"f(\\([a-z]+\\))", L"g[\\1]", SCFIND_REGEXP, {-1, -1}, 2,
       "g[x] g[yy]", {}},
      {"empty regex matches", L"ab\ncd", L"^", L"> ", SCFIND_REGEXP, {-1, -1}, 2, "> ab\n> cd", {}},
      {"empty matches in a selection", L"xab", L"z*", L"-", SCFIND_REGEXP, {1, 3}, 2, "x-a-b", {1, 5}},
      {"nothing found", L"abc", L"q", L"r", 0, {-1, -1}, 0, "abc", {}},
      {"Korean", L"\uAC00 x \uAC00", L"\uAC00", L"\uB098\uB098", 0, {-1, -1}, 2, "", {}},
  };
  for (const Row& r : rows) {
    sci.SetText(r.text);
    sci.SetSearchflags(r.flags);
    const bool inSel = r.sel.start >= 0;
    if (inSel) sci.SetSel(r.sel.start, r.sel.end);
    EXPECT_EQ(sci.ReplaceAll(r.find, r.replace, inSel), r.count) << r.what;
    // The Korean row has no result here. It has to stay last, because its text is read back as
    // UTF-16 after the loop.
    if (*r.result) {
      EXPECT_EQ(Utf8Text(), r.result) << r.what;
    }
    if (inSel) {
      EXPECT_EQ(sci.GetSelectionStart(), r.after.start) << r.what;
      EXPECT_EQ(sci.GetSelectionEnd(), r.after.end) << r.what;
    }
  }
  CString text;
  sci.GetText(text);
  EXPECT_STREQ((LPCWSTR)text, L"\uB098\uB098 x \uB098\uB098");
}

// Two replacements in one call still record each text once.
TEST_F(SciTETest, ReplaceAllRecordsBothTexts) {
  CStringArray finds, replaces;
  sci.SetFindList(&finds);
  sci.SetReplaceList(&replaces);
  sci.SetText(L"var a; var b;");
  EXPECT_EQ(sci.ReplaceAll(L"var", L"let", FALSE), 2);
  ASSERT_EQ(finds.GetSize(), 1);
  ASSERT_EQ(replaces.GetSize(), 1);
  EXPECT_STREQ((LPCWSTR)replaces[0], L"let");
}

}  // namespace
