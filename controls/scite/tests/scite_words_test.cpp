// Word lookup, completion, member lists, call tips and brace matching.
#include "scite_host.h"
#include <VqTestSupport.h>

using namespace scitetest;

namespace {

// The lookup returns the position where the word starts and fills in the word. Spaces after a word
// belong to it, so position 1 in "abc def" gives start 0 and "abc " with four characters.
TEST_F(SciTETest, GetWordTable) {
  struct Row {
    const wchar_t* text;
    long pos;
    long direction;  // 0: the word around pos
    long result;
    const wchar_t* word;
  } rows[] = {
      {L"abc def", 1, 0, 0, L"abc "},
      {L"abc def", 5, 0, 4, L"def"},
      {L"x  abc", 2, 0, 3, L"abc"},   // between two spaces: the word after them
      {L"abc", 0, 0, 0, L"abc"},      // at the document start
      {L"f(abc)", 3, 0, 2, L"abc"},
      {L"obj.", 4, -1, 3, L"obj"},    // after a dot just typed
      {L"abc def", 0, 1, 4, L"abc "},
      {L"", 0, 0, -1, L"unchanged"},
  };
  for (const Row& r : rows) {
    sci.SetText(r.text);
    // The preset shows whether the lookup wrote to the string: on empty text it returns -1 and
    // must leave the string alone.
    CString word = L"unchanged";
    const long got = r.direction ? sci.GetWord(word, r.pos, r.direction) : sci.GetWord(word, r.pos);
    EXPECT_EQ(got, r.result) << r.text << " @" << r.pos;
    EXPECT_STREQ((LPCWSTR)word, r.word) << r.text << " @" << r.pos;
  }
}

TEST_F(SciTETest, AutoCompleteWordListsDistinctWordsInOrder) {
  sci.SetText(L"Count = Coco + Co; count(co");
  const long pos = sci.GetLength();
  // Of the five words in the text two come back, in text order. Co and the final co add nothing to
  // the prefix, and count repeats Count but for its case.
  Qz_WStrList words = sci.AutoCompleteWord(L"co", pos, false);
  ASSERT_EQ(words.GetCount(), 2);
  EXPECT_STREQ(words.GetItemNN(0).GetString(), L"Count");
  EXPECT_STREQ(words.GetItemNN(1).GetString(), L"Coco");
  EXPECT_EQ(sci.AutoCompleteWord(L"", pos, false).GetCount(), 0);
  // Positions count UTF-8 bytes, three to a syllable here, so the word being typed starts at 9 + 1
  // + 6 + 1 = 17.
  sci.SetText(L"\uD55C\uAE00\uC774 \uD55C\uAE00 \uD55C");
  words = sci.AutoCompleteWord(L"\uD55C", sci.GetLength(), false);
  ASSERT_EQ(words.GetCount(), 2);  // the one being typed at the end is left out
  EXPECT_STREQ(words.GetItemNN(0).GetString(), L"\uD55C\uAE00\uC774");
  EXPECT_STREQ(words.GetItemNN(1).GetString(), L"\uD55C\uAE00");
}

TEST_F(SciTETest, MatchBraceMovesOrSelects) {
  // The outer braces are the characters at 1 and 7. From caret 1 the match puts the caret after
  // the closing brace, at 8, and from 8 it goes back to 1. Caret 0 touches no brace, so nothing
  // moves, yet the result is 0 there too.
  sci.SetText(L"f(a(b)c)x");
  struct {
    long caret;
    bool select;
    long start, end;
  } rows[] = {{1, false, 8, 8}, {8, false, 1, 1}, {1, true, 1, 8}, {8, true, 1, 8}, {0, false, 0, 0}};
  for (const auto& r : rows) {
    sci.GotoPosition(r.caret);
    EXPECT_EQ(sci.MatchBrace(r.select), 0);
    EXPECT_EQ(sci.GetSelectionStart(), r.start) << r.caret;
    EXPECT_EQ(sci.GetSelectionEnd(), r.end) << r.caret;
  }
}

TEST_F(SciTETest, MemberListShownAndChosen) {
  sci.SetText(L"obj.");
  sci.GotoPosition(4);
  // A space separates the items, so beta has index 1 below.
  CString items = L"alpha beta";
  sci.ShowMemberList(items);
  ASSERT_TRUE(sci.Send(SCI_AUTOCACTIVE));
  sci.Send(SCI_AUTOCSELECT, 0, (LPARAM) "beta");
  EXPECT_EQ(sci.Send(SCI_AUTOCGETCURRENT), 1);
  sci.Send(SCI_AUTOCCOMPLETE);  // list type 0: the choice goes in at the caret
  EXPECT_FALSE(sci.Send(SCI_AUTOCACTIVE));
  EXPECT_EQ(Utf8Text(), "obj.beta");
}

TEST_F(SciTETest, CallTipShownAtTheCaret) {
  sci.SetText(L"f(");
  sci.GotoPosition(2);
  CString tip = L"f(int \uAC12)";
  sci.ShowToolTipParam(tip);
  EXPECT_TRUE(sci.Send(SCI_CALLTIPACTIVE));
  EXPECT_EQ(sci.Send(SCI_CALLTIPPOSSTART), 2);
  HWND tipWnd = vqtest::WaitForWindow({L"CallTip320", L"", -1, nullptr, true}, 3000);
  EXPECT_NE(tipWnd, nullptr);
  sci.Send(SCI_CALLTIPCANCEL);
  EXPECT_FALSE(sci.Send(SCI_CALLTIPACTIVE));
}

}  // namespace
