// The editor style table applied to an editor: style numbers per editor
// kind, the caret in the inverted background, token rows in the base face
// and size, brace styles in the operator colours.
#include <gtest/gtest.h>

#include <qz/QzValue.h>

#include <array>
#include <map>
#include <vector>

#include "WqbEditorStyles.h"
#include "WqbOptionsPage.h"
#include "WqbSettings.h"
#include "WqbTestUtil.h"

using namespace wqbtest;

namespace {

// The starting values are ones no test expects: -1 for the numbers, and a colour with its top byte
// set, which RGB() never yields. An attribute that was not applied therefore fails its comparison.
struct StyleState {
  std::wstring face;
  int height = -1, bold = -1, italic = -1, underline = -1, strike = -1;
  COLORREF fore = 0xFFFFFFFF, back = 0xFFFFFFFF;
};

// Stands in for an editor and keeps what is sent to it. A setter creates the entry for its style
// number, so the keys of the map are exactly the styles touched since the last clear.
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
  // Gives the first value sent with message m, or -1 if it was never sent. A later message with
  // the same number is not seen.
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

// Fills the main columns of one row as text, the way the table holds them; the other columns keep
// their defaults.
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

// Row 8 is the base row of the SQL editor and rows 9 to 13 its token rows. The token rows get
// other faces and sizes on purpose, to show which attributes are taken from the base and which are
// their own.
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
  // Each part is 0xFF less the background's: F0, E0, D0 become 0F, 1F, 2F.
  COLORREF inverted = RGB(0x0F, 0x1F, 0x2F);
  EXPECT_EQ((long long)inverted, e.Message(2069));
  EXPECT_EQ((long long)inverted, e.Message(2067));
  // The indent guide was set to 1 and auto indent to 0 above, so mixing up the two flags would
  // show.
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
  // Uses count() because styles[st] would create the missing entry and so hide that a style was
  // never set.
  for (int st : {1, 3, 2, 15, 4, 10}) EXPECT_EQ(1u, e.styles.count(st)) << st;
  for (int st : {34, 35}) {
    // Row 13 asks for normal weight and the face "Other"; brace styles are bold in the base face
    // all the same and take only its colours.
    EXPECT_EQ(FW_BOLD, e.styles[st].bold);
    EXPECT_EQ(L"Consolas", e.styles[st].face);
    EXPECT_EQ(RGB(1, 2, 3), e.styles[st].fore) << "the operator row's colours";
    EXPECT_EQ(RGB(10, 11, 12), e.styles[st].back);
  }
  EXPECT_EQ(0u, e.styles.count(8)) << "no style of the source lexers";
}

// The last argument chooses the numbering: 0 for source code, 1 for ASP. Both editors are filled
// from the same rows.
TEST(WqbEditorStyles, SourceAndAspNumbers)
{
  WqbSettings s;
  SetRow(s, 2, L"Mono", L"9", L"0", L"black", L"white");
  RecordingEditor cpp, asp;
  ApplySourceEditorStyles(s, cpp, 0);
  ApplySourceEditorStyles(s, asp, 1);
  std::vector<int> cppStyles, aspStyles;
  // The map is sorted by number, so the lists can be compared as they are.
  for (auto& p : cpp.styles) cppStyles.push_back(p.first);
  for (auto& p : asp.styles) aspStyles.push_back(p.first);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 15, 32, 34, 35, 37}), cppStyles);
  // The ASP set lacks 5, 10, 11, 12 and 15; the shared numbers 32, 34, 35 and 37 are set in both.
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 6, 7, 9, 32, 34, 35, 37}), aspStyles);
  EXPECT_EQ(RGB(0, 0, 255), asp.styles[3].fore) << "the keyword row on the ASP keyword style";
  EXPECT_EQ(0, asp.Message(2069)) << "a white background gives a black caret";
  EXPECT_EQ(L"Mono", asp.styles[7].face);
}

// ---------------------------------------------------------------------------
// The options page's copy of the style table.

namespace {

std::wstring Cell(const OptionsPageModel& m, int row, int col) { return W(m.Cell(row, col)); }

}  // namespace

// A row is read together with its parent: font name, size and script come from the parent,
// emphasis and colours from the row itself. Storing follows the same split.
TEST(WqbOptionsPage, ATokenRowShowsItsParentsFontAndKeepsItsOwnEmphasisAndColours)
{
  WqbSettings s;
  s.styles.SetColumn(8, kStyleName, L"Courier New");
  s.styles.SetColumn(8, kStyleSize, L"10");
  s.styles.SetColumn(8, kStyleScript, L"129");
  // Face and size that differ from the parent's row 8, so reading them from the wrong row would
  // show.
  s.styles.SetColumn(9, kStyleName, L"Stale Face");
  s.styles.SetColumn(9, kStyleSize, L"30");
  s.styles.SetColumn(9, kStyleBold, L"700");
  s.styles.SetColumn(9, kStyleForecolor, L"");
  OptionsPageModel m;
  m.Take(s);
  struct Case {
    int row, parent;
  };
  // Rows 0, 1, 2 and 8 are their own parents. The cases at both ends of each group, 3 and 7, then
  // 9 and 13, lead to 2 and 8.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}, {8, 8}, {9, 8}, {13, 8}};
  for (const Case& c : cases) EXPECT_EQ(c.parent, OptionsPageModel::ParentRow(c.row)) << c.row;

  StyleChoice k = m.Read(9);  // the SQL keyword style
  EXPECT_EQ(L"Courier New", W(k.fontName));
  EXPECT_EQ(10, k.size);
  EXPECT_EQ(129, k.script);
  EXPECT_EQ(1, k.bold) << "a weight counts as bold";
  EXPECT_EQ((DWORD)(QZ_COLOR_SYSTEM | COLOR_WINDOWTEXT), k.fore) << "a missing colour is the window text";
  EXPECT_EQ(GetColorValue(L"WINDOW"), k.back);

  // A change on the token row writes the parent's font name, whatever the
  // controls held; the editing flags belong to rows 1, 2 and 8 only.
  k.fontName = L"Other Face";
  k.italic = 1;
  k.fore = GetColorValue(L"blue");
  k.indentGuide = 1;
  m.Store(9, k);
  EXPECT_EQ(L"Courier New", Cell(m, 9, kStyleName));
  // The parent's 10 has replaced the 30 the row held before.
  EXPECT_EQ(L"10", Cell(m, 9, kStyleSize));
  EXPECT_EQ(L"1", Cell(m, 9, kStyleItalic));
  // The row held the weight 700; after reading and storing it is the plain flag 1.
  EXPECT_EQ(L"1", Cell(m, 9, kStyleBold));
  // Compared as colours, since the stored text may spell blue in another way.
  EXPECT_EQ(GetColorValue(L"blue"), GetColorValue(m.Cell(9, kStyleForecolor)));
  EXPECT_EQ(L"", Cell(m, 9, kStyleIndentGuide));
  Qz_Variant before;
  s.styles.GetColumn(9, kStyleName, before);
  EXPECT_EQ(L"Stale Face", W(before.ToString())) << "the application's table is not touched before OK";

  // Row 8 is its own parent, so here the new font name is kept, and the editing flags are written
  // too, one as 0 and one as 1.
  StyleChoice sql = m.Read(8);
  sql.fontName = L"Lucida Console";
  sql.indentGuide = 0;
  sql.autoIndent = 1;
  m.Store(8, sql);
  EXPECT_EQ(L"Lucida Console", Cell(m, 8, kStyleName));
  EXPECT_EQ(L"0", Cell(m, 8, kStyleIndentGuide));
  EXPECT_EQ(L"1", Cell(m, 8, kStyleAutoIndent));
}

TEST(WqbOptionsPage, SetGeneralCopiesTheFontAndColoursButNotTheEditingFlags)
{
  WqbSettings s;
  s.styles.SetColumn(0, kStyleName, L"Consolas");
  s.styles.SetColumn(0, kStyleSize, L"9");
  s.styles.SetColumn(0, kStyleItalic, L"1");
  s.styles.SetColumn(0, kStyleForecolor, L"darkred");
  // Set to 0 here while row 8 keeps its default 1; both must come through SetGeneral unchanged.
  s.styles.SetColumn(2, kStyleIndentGuide, L"0");
  OptionsPageModel m;
  m.Take(s);
  m.SetGeneral();
  for (int r = 1; r < WQB_STYLE_ROWS; ++r) {
    for (int c = kStyleName; c <= kStyleBackcolor; ++c) EXPECT_EQ(Cell(m, 0, c), Cell(m, r, c)) << r << "," << c;
    // The id names the row and must stay its own, or every row would become a copy of row 0 in
    // name too.
    EXPECT_EQ(EditorStyleId(r), Cell(m, r, kStyleId));
  }
  EXPECT_EQ(L"0", Cell(m, 2, kStyleIndentGuide));
  EXPECT_EQ(L"1", Cell(m, 8, kStyleIndentGuide));
}

TEST(WqbOptionsPage, TheDefaultsOfARowWithoutAFont)
{
  struct Case {
    std::vector<int> sizes;
    int index;
  };
  // The answer is the position of the last size not above 12: 8, 10, 13, 15 gives 1, since 13 is
  // already too large. With no such size, or an empty list, it is 0.
  const Case cases[] = {
      {{8, 9, 10, 11, 12, 14, 16}, 4}, {{8, 10, 13, 15}, 1}, {{14, 16}, 0}, {{}, 0}, {{6, 7}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.index, OptionsPageModel::DefaultSizeIndex(c.sizes)) << c.sizes.size();
  StyleChoice d = OptionsPageModel::DefaultChoice(L"Fixedsys", 12);
  EXPECT_EQ(L"Fixedsys", W(d.fontName));
  EXPECT_EQ(0, d.bold + d.italic + d.underline + d.strikeout);
  EXPECT_EQ(GetColorValue(L"WINDOW"), d.back);
  // Only the first ten characters, the length of WINDOWTEXT, are compared.
  EXPECT_EQ(L"WINDOWTEXT", W(GetRGBColorValue(d.fore)).substr(0, 10));
}

TEST(WqbOptionsPage, ApplyHandsTheOptionsToTheSettingsAndWritesTheFile)
{
  // Collects the message boxes, so the test can tell a silent success from a reported failure.
  RecordingSink sink;
  ScratchFolder dir{L"wqb_optionspage"};
  WqbSettings s;
  // The options file is written to and read from this folder, which keeps the test out of the real
  // settings.
  s.programFolder = dir.Path().c_str();
  OptionsPageModel m;
  m.Take(s);
  m.flags[kOptAccess] = 1;
  m.flags[kOptError] = 1;
  StyleChoice c = m.Read(4);
  c.underline = 1;
  c.fore = GetColorValue(L"#102030");
  m.Store(4, c);
  EXPECT_EQ(0, s.access) << "nothing reaches the settings before apply";
  EXPECT_EQ(1, m.Differs(s));
  // ApplyTo has three answers: 0 for changed and written, 1 for nothing to change, -1 for a file
  // that could not be written.
  ASSERT_EQ(0, m.ApplyTo(s));
  EXPECT_EQ(0, m.Differs(s));
  EXPECT_EQ(1, s.access);
  EXPECT_EQ(1, s.error);
  // A second settings object sees only what is in the file, so the values checked below were
  // really saved.
  WqbSettings back;
  back.programFolder = s.programFolder;
  ASSERT_EQ(0, back.LoadOptions());
  EXPECT_EQ(1, back.access);
  EXPECT_EQ(0, back.general);
  LOGFONTW font{};
  COLORREF fore = 0, back_ = 0;
  // Row 4, changed above, is the style called "Comment".
  back.GetEditorStyle(L"Comment", &font, &fore, &back_, nullptr, nullptr, 0);
  EXPECT_EQ(1, font.lfUnderline);
  EXPECT_EQ(RGB(0x10, 0x20, 0x30), GetRGBColor(fore));
  EXPECT_TRUE(sink.boxes.empty());

  // Nothing changed: nothing written, so a file the program did not take
  // in whole stays as it is.
  dir.Write(L"wqb_options.xml", "<options><appinfo");
  OptionsPageModel unchanged;
  unchanged.Take(s);
  EXPECT_EQ(1, unchanged.ApplyTo(s));
  EXPECT_EQ("<options><appinfo", dir.Read(L"wqb_options.xml"));
  struct Change {
    const char* what;
    void (*make)(OptionsPageModel&);
  };
  const Change changes[] = {
      {"a flag", [](OptionsPageModel& p) { p.flags[kOptAutoOpen] = 1; }},
      {"a style", [](OptionsPageModel& p) { p.styles.SetColumn(13, kStyleStrikeout, L"1"); }},
  };
  // Each change is made alone on a fresh copy, so a difference in the flags and one in the styles
  // are each noticed by themselves.
  for (const Change& c : changes) {
    OptionsPageModel changed;
    changed.Take(s);
    c.make(changed);
    EXPECT_EQ(1, changed.Differs(s)) << c.what;
  }

  // A file that cannot be written is said, and the failure answered.
  m.flags[kOptGeneral] = 1;
  ::DeleteFileW(dir.File(L"wqb_options.xml").c_str());
  ASSERT_TRUE(::CreateDirectoryW(dir.File(L"wqb_options.xml").c_str(), nullptr));  // the file's name is a folder now
  EXPECT_EQ(-1, m.ApplyTo(s));
  // No box had come up before this, so the one counted here belongs to the failed write.
  ASSERT_EQ(1u, sink.boxes.size());
  EXPECT_NE(std::wstring::npos, sink.boxes[0].find(L"wqb_options.xml"));
}
