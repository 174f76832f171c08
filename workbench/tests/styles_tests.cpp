// The editor style table applied to an editor: style numbers per editor
// kind, the caret in the inverted background, token rows in the base face
// and size, brace styles in the operator colours.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "WqbEditorStyles.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

struct StyleState {
  std::wstring face;
  int height = -1, bold = -1, italic = -1, underline = -1, strike = -1;
  COLORREF fore = 0xFFFFFFFF, back = 0xFFFFFFFF;
};

class RecordingEditor : public EditorStyleTarget {
 public:
  void ClearAllStyles() override { ++clears; styles.clear(); }
  void SendEditorMessage(UINT m, WPARAM w, LPARAM l) override { messages.push_back({m, (long long)w, (long long)l}); }
  void SetFontname(int s, const wchar_t* n) override { styles[s].face = n; }
  void SetFontheight(int s, int p) override { styles[s].height = p; }
  void SetBold(int s, int w) override { styles[s].bold = w; }
  void SetItalic(int s, int on) override { styles[s].italic = on; }
  void SetUnderline(int s, int on) override { styles[s].underline = on; }
  void SetStrikeOut(int s, int on) override { styles[s].strike = on; }
  void SetForeground(int s, COLORREF c) override { styles[s].fore = c; }
  void SetBackground(int s, COLORREF c) override { styles[s].back = c; }
  long long Message(UINT m) const
  {
    for (auto& x : messages)
      if (x[0] == m) return x[1];
    return -1;
  }
  int clears = 0;
  std::map<int, StyleState> styles;
  std::vector<std::array<long long, 3>> messages;
};

void SetRow(WqbSettings& s, int row, const wchar_t* face, const wchar_t* size, const wchar_t* bold,
            const wchar_t* fore, const wchar_t* back)
{
  s.styles.SetColumn(row, kStyleName, face);
  s.styles.SetColumn(row, kStyleSize, size);
  s.styles.SetColumn(row, kStyleBold, bold);
  s.styles.SetColumn(row, kStyleForecolor, fore);
  s.styles.SetColumn(row, kStyleBackcolor, back);
}

}  // namespace

TEST(WqbEditorStyles, SqlEditor)
{
  WqbSettings s;
  SetRow(s, 8, L"Consolas", L"11", L"0", L"#102030", L"#F0E0D0");       // Sql
  SetRow(s, 9, L"Arial", L"20", L"700", L"#0000FF", L"#F0E0D0");        // SqlKeyword
  SetRow(s, 12, L"Other", L"", L"0", L"#800080", L"#F0E0D0");           // SqlString without a size
  SetRow(s, 13, L"Other", L"30", L"0", L"#010203", L"#0A0B0C");         // SqlOperator
  s.styles.SetColumn(8, kStyleIndentGuide, L"1");
  s.styles.SetColumn(8, kStyleAutoIndent, L"0");
  RecordingEditor e;
  ApplySqlEditorStyles(s, e);
  EXPECT_EQ(1, e.clears);
  COLORREF back = RGB(0xF0, 0xE0, 0xD0);
  COLORREF inverted = RGB(0x0F, 0x1F, 0x2F);
  EXPECT_EQ((long long)inverted, e.Message(2069));
  EXPECT_EQ((long long)inverted, e.Message(2067));
  EXPECT_EQ(1, e.Message(2132));
  EXPECT_EQ(0, e.Message(20003));
  EXPECT_EQ(back, e.styles[32].back);
  EXPECT_EQ(inverted, e.styles[37].fore);
  for (int st : {0, 11}) {
    EXPECT_EQ(L"Consolas", e.styles[st].face) << st;
    EXPECT_EQ(11, e.styles[st].height);
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), e.styles[st].fore);
  }
  for (int st : {5, 9}) {
    EXPECT_EQ(L"Consolas", e.styles[st].face) << "token rows take the base face";
    EXPECT_EQ(11, e.styles[st].height);
    EXPECT_EQ(700, e.styles[st].bold) << "but keep their own weight";
    EXPECT_EQ(RGB(0, 0, 0xFF), e.styles[st].fore);
  }
  for (int st : {6, 7, 12}) EXPECT_EQ(11, e.styles[st].height) << "a string row without a size shows in the base size";
  for (int st : {1, 3, 2, 15, 4, 10}) EXPECT_EQ(1u, e.styles.count(st)) << st;
  for (int st : {34, 35}) {
    EXPECT_EQ(FW_BOLD, e.styles[st].bold);
    EXPECT_EQ(L"Consolas", e.styles[st].face);
    EXPECT_EQ(RGB(1, 2, 3), e.styles[st].fore) << "the operator row's colours";
    EXPECT_EQ(RGB(10, 11, 12), e.styles[st].back);
  }
  EXPECT_EQ(0u, e.styles.count(8)) << "no style of the source lexers";
}

TEST(WqbEditorStyles, SourceAndAspNumbers)
{
  WqbSettings s;
  SetRow(s, 2, L"Mono", L"9", L"0", L"black", L"white");
  RecordingEditor cpp, asp;
  ApplySourceEditorStyles(s, cpp, 0);
  ApplySourceEditorStyles(s, asp, 1);
  std::vector<int> cppStyles, aspStyles;
  for (auto& p : cpp.styles) cppStyles.push_back(p.first);
  for (auto& p : asp.styles) aspStyles.push_back(p.first);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 15, 32, 34, 35, 37}), cppStyles);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 6, 7, 9, 32, 34, 35, 37}), aspStyles);
  EXPECT_EQ(RGB(0, 0, 255), asp.styles[3].fore) << "the keyword row on the ASP keyword style";
  EXPECT_EQ(0, asp.Message(2069)) << "a white background gives a black caret";
  EXPECT_EQ(L"Mono", asp.styles[7].face);
}
