// Cell and column properties by name as text: every property set on a new
// cell and read back, the former value in the undo element, equal values
// that write nothing, and the rules between properties.
#include "gridctse_test_util.h"

#include <gtest/gtest.h>

namespace {

// The starting point for nearly every test here: two columns, 50 and 30 wide, and one body cell in
// column 0 with no other attribute. Everything else on the cell reads as its default, so a case
// can name the former value without setting it first.
std::unique_ptr<QzGridCtseForm> OneCell()
{
    return FormatFromXml(
        L"<format><columns><col width=\"50\"/><col width=\"30\"/></columns><body><cell col=\"0\"/></body></format>");
}

// One set on a new cell. text goes in, and readBack is what the property reads afterwards, which
// differs from text where the value is normalised, as with "hangul,full" reading "native,full".
struct PropCase {
  const wchar_t* name;
  const wchar_t* text;
  const wchar_t* readBack;
  const wchar_t* former;  // the undo element's val; null: the set answers 0
};

TEST(GridCtseProps, EveryPropertySetsReadsBackAndRecordsItsFormerValue)
{
    // Refused words keep the default: align "sideways" answers 0 and still reads "default". Two
    // rows are easy to misread. autosizing "9" counts as a change although it reads back empty,
    // and displaymaskchar "*x" keeps just the first character. A name may occur in several rows,
    // one for each kind of input.
    const PropCase cases[] = {
        {L"col", L"1", L"1", L"0"},
        {L"colspan", L"2", L"2", L"1"},
        {L"row", L"3", L"3", L"0"},
        {L"rowspan", L"2", L"2", L"1"},
        {L"bkcolor", L"#102030", L"#102030", L""},
        {L"bkcolor", L"expr:iif(a,1,2)", L"expr:iif(a,1,2)", L""},
        {L"bkcolor2", L"red", L"red", L""},
        {L"color", L"WINDOWTEXT", L"WINDOWTEXT", L""},
        {L"text", L"Amount", L"Amount", L""},
        {L"value", L"Amount", L"<none>", L""},
        {L"expr", L"a+b", L"a+b", L""},
        {L"colid", L"CODE", L"CODE", L""},
        {L"align", L"Center", L"center", L"default"},
        {L"align", L"expr:x", L"expr:x", L"default"},
        {L"align", L"sideways", L"default", nullptr},
        {L"Valign", L"bottom", L"Bottom", L"default"},
        {L"SuppressAlign", L"middle", L"Middle", L"default"},
        {L"wordwrap", L"exchar", L"exchar", L"none"},
        {L"wordwrap", L"expr:x", L"none", nullptr},
        {L"celltype", L"summary", L"summary", L"default"},
        {L"scrollbar", L"both", L"both", L"none"},
        {L"cursor", L"hand", L"hand", L"arrow"},
        {L"display", L"number", L"number", L"normal"},
        {L"display", L"expr:iif(a,'text','number')", L"expr:iif(a,'text','number')", L"normal"},
        {L"display", L"unknown", L"normal", nullptr},
        {L"Edit", L"masknumber", L"masknumber", L"none"},
        {L"Edit", L"expr:e", L"expr:e", L"none"},
        {L"expdec", L"3", L"3", L"-1"},
        {L"domainid", L"Code", L"Code", L""},
        {L"limit", L"10", L"10", L"0"},
        {L"limit", L"expr:len", L"expr:len", L"0"},
        {L"LimitDec", L"2", L"2", L"-1"},
        {L"Font", L"Arial,9,Bold", L"Arial,9,Bold", L"Default,-1"},
        {L"Font", L"", L"Default,-1", nullptr},
        {L"editfont", L"expr:f", L"expr:f", L"Default,-1"},
        {L"Mask", L"###-##", L"###-##", L""},
        {L"imemode", L"hangul,full", L"native,full", L""},
        {L"imemode", L"keep,katakana", L"keep,native,katakana", L""},
        {L"imemode", L"eng", L"english", L""},
        {L"imemode", L"none", L"", nullptr},
        {L"ComboDataset", L"dsCodes", L"dsCodes", L""},
        {L"ComboText", L"NAME", L"NAME", L""},
        {L"ComboFilter", L"A>1", L"A>1", L""},
        {L"ComboSelText", L"pick", L"pick", L""},
        {L"combodisplayrowcnt", L"8", L"8", L"5"},
        {L"multiline", L"true", L"true", L"false"},
        {L"multiline", L"1", L"true", L"false"},
        {L"multiline", L"yes", L"false", nullptr},
        {L"checklength", L"Byte", L"Byte", L"Char"},
        {L"checklength", L"char", L"Char", nullptr},
        {L"combodisplaynltext", L"true", L"true", L"false"},
        {L"InputZeroTime", L"true", L"true", L"false"},
        {L"useime", L"false", L"false", L"true"},
        {L"suppress", L"2", L"2", L"0"},
        {L"SubCell", L"6", L"0", nullptr},
        {L"subsumtext", L"Total", L"Total", L""},
        {L"subsumexpr", L"sum(a)", L"sum(a)", L""},
        {L"bkimageid", L"LOGO", L"LOGO", L""},
        {L"bkimageid", L"expr:img", L"expr:img", L""},
        {L"button3d", L"false", L"false", L"true"},
        {L"bkimagealign", L"stretch", L"stretch", L"center"},
        {L"ClipMode", L"IncludeSpace", L"IncludeSpace", L""},
        {L"ClipMode", L"7", L"7", L""},
        {L"TrimType", L"Both", L"Both", L"None"},
        {L"layoutrtl", L"language", L"language", L""},
        {L"layoutrtl", L"default", L"", nullptr},
        {L"autosizing", L"keep", L"keep", L"auto"},
        {L"autosizing", L"9", L"", L"auto"},
        {L"expandchar", L"+", L"+", L""},
        {L"expandimage", L"expr:i", L"expr:i", L""},
        {L"expandshow", L"true", L"true", L"false"},
        {L"expandfont", L"Tahoma,8", L"Tahoma,8", L"Default,-1"},
        {L"expandcolor", L"blue", L"blue", L""},
        {L"expandsize", L"20", L"20", L"16"},
        {L"displaymaskchar", L"*x", L"*", L"_"},
        {L"RegExprFilter", L"[0-9]+", L"[0-9]+", L""},
        {L"NoSuchProperty", L"1", L"<none>", nullptr},
    };
    for (const PropCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.text);
        // A new form for each row, because rows share names and the expected former values are the
        // defaults. On a reused form, the second bkcolor row would find "#102030" as its former
        // value instead of empty text.
        auto f = OneCell();
        qgcUndoItem undo;
        // The answer tells whether the set changed the cell, so a row without a former value has
        // to answer 0.
        EXPECT_EQ(c.former ? 1 : 0, f->SetCellProperty(&undo, GB_BODY, 0, c.name, c.text, 0));
        EXPECT_EQ(c.readBack, CellProp(*f, GB_BODY, 0, c.name));
        if (c.former) {
            // An ASSERT, since the element fetched next is dereferenced and exists only if exactly
            // one was written.
            ASSERT_EQ(1, undo.GetCount());
            Qz_DOMElement* e = undo.GetElement(0);
            EXPECT_EQ(L"5", W(e->GetAttrStr(L"action")));
            EXPECT_EQ(L"2", W(e->GetAttrStr(L"type")));
            EXPECT_EQ(L"0", W(e->GetAttrStr(L"idx")));
            // The id holds the name in the caller's spelling, for example "Valign" and not a
            // lower-case form, as this comparison is exact about letter case.
            EXPECT_EQ(c.name, W(e->GetAttrStr(L"id")));
            EXPECT_EQ(c.former, W(e->GetAttrStr(L"val")));
            // Setting the recorded former value back restores the default.
            f->SetCellProperty(nullptr, GB_BODY, 0, c.name, c.former, 1);
            EXPECT_EQ(CellProp(*OneCell(), GB_BODY, 0, c.name), CellProp(*f, GB_BODY, 0, c.name));
            // The same value again changes nothing and writes nothing.
            if (std::wstring(c.name) != L"value") {
                // The restore above put the default back, so the text is set once more here
                // without an undo item. Only the call after this one is the repeat under test.
                f->SetCellProperty(nullptr, GB_BODY, 0, c.name, c.text, 1);
                qgcUndoItem again;
                // The repeat is judged after normalising, not by the raw text: "*x" must count as
                // equal to the "*" already held, and "hangul,full" to "native,full". autosizing
                // "9" must also answer 0, even though it reads back as empty text.
                EXPECT_EQ(0, f->SetCellProperty(&again, GB_BODY, 0, c.name, c.text, 0));
                EXPECT_EQ(0, again.GetCount());
            }
        } else {
            // A refused set must leave the undo item empty, or undoing would replay a change that
            // never took place.
            EXPECT_EQ(0, undo.GetCount());
        }
    }
}

// The second text differs from the first only in letter case. Choice words, column ids, dataset
// names and image ids count as equal and write nothing, while text, masks, filters and expressions
// count as changed. bkcolor is tested with an expression, so its row speaks for expressions and
// not for colour words.
TEST(GridCtseProps, EqualityFollowsTheLetterCaseRules)
{
    struct {
      const wchar_t* name;
      const wchar_t* first;
      const wchar_t* second;
      // Serves as both the expected answer and the expected number of undo elements, since a
      // single changed property writes one element.
      int changes;
    } cases[] = {
        {L"align", L"center", L"CENTER", 0},
        {L"colid", L"CODE", L"code", 0},
        {L"ComboDataset", L"ds", L"DS", 0},
        {L"bkimageid", L"logo", L"LOGO", 0},
        {L"text", L"abc", L"ABC", 1},
        {L"Mask", L"aa", L"AA", 1},
        {L"RegExprFilter", L"x", L"X", 1},
        {L"expr", L"a", L"A", 1},
        {L"bkcolor", L"expr:a", L"expr:A", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = OneCell();
        // Passes no undo item, so that the count below comes from the second set alone.
        f->SetCellProperty(nullptr, GB_BODY, 0, c.name, c.first, 1);
        qgcUndoItem undo;
        EXPECT_EQ(c.changes, f->SetCellProperty(&undo, GB_BODY, 0, c.name, c.second, 0));
        EXPECT_EQ(c.changes, undo.GetCount());
    }
}

// The kind depends on the order of the sets. On a new cell colid makes it a column cell, and text
// then makes it a text cell. A later colid is stored but no longer changes the kind, while expr
// still does.
TEST(GridCtseProps, ContentKindFollowsTextExpressionAndColumn)
{
    auto f = OneCell();
    EXPECT_EQ(1, f->SetCellProperty(nullptr, GB_BODY, 0, L"colid", L"CODE", 1));
    EXPECT_EQ(QZ_GRIDCONTENT_COLUMN, f->GetCell(GB_BODY, 0)->kind);
    f->SetCellProperty(nullptr, GB_BODY, 0, L"text", L"t", 1);
    EXPECT_EQ(QZ_GRIDCONTENT_TEXT, f->GetCell(GB_BODY, 0)->kind);
    // The cell already has text here, so the new id must be readable while the kind stays text.
    // Letting colid win would silently replace what the cell shows.
    f->SetCellProperty(nullptr, GB_BODY, 0, L"colid", L"NAME", 1);
    EXPECT_EQ(QZ_GRIDCONTENT_TEXT, f->GetCell(GB_BODY, 0)->kind);
    EXPECT_EQ(L"NAME", CellProp(*f, GB_BODY, 0, L"colid"));
    f->SetCellProperty(nullptr, GB_BODY, 0, L"expr", L"a", 1);
    EXPECT_EQ(QZ_GRIDCONTENT_EXPR, f->GetCell(GB_BODY, 0)->kind);
}

// Setting ComboCol also fills ComboText if that is empty, so one call answers 1 but writes two
// undo elements. A caller must not take the answer for the number of elements.
TEST(GridCtseProps, ComboColumnFillsAnEmptyComboText)
{
    auto f = OneCell();
    qgcUndoItem undo;
    EXPECT_EQ(1, f->SetCellProperty(&undo, GB_BODY, 0, L"ComboCol", L"CODE", 0));
    EXPECT_EQ(L"CODE", CellProp(*f, GB_BODY, 0, L"ComboText"));
    EXPECT_EQ(2, undo.GetCount());
    // ComboData writes the property that ComboCol reads. ComboText already holds "CODE" from the
    // first set, so it is not filled again and keeps that text while the column becomes "KEY".
    EXPECT_EQ(1, f->SetCellProperty(nullptr, GB_BODY, 0, L"ComboData", L"KEY", 1));
    EXPECT_EQ(L"KEY", CellProp(*f, GB_BODY, 0, L"ComboCol"));
    EXPECT_EQ(L"CODE", CellProp(*f, GB_BODY, 0, L"ComboText"));
}

// With both colours "red" the second reads as empty text, and a different colour such as "blue"
// reads normally. Code that reads bkcolor2 therefore can't take empty text to mean that it was
// never set.
TEST(GridCtseProps, SecondBackgroundEqualToTheFirstReadsEmpty)
{
    auto f = OneCell();
    f->SetCellProperty(nullptr, GB_BODY, 0, L"bkcolor", L"red", 1);
    f->SetCellProperty(nullptr, GB_BODY, 0, L"bkcolor2", L"red", 1);
    EXPECT_EQ(L"", CellProp(*f, GB_BODY, 0, L"bkcolor2"));
    f->SetCellProperty(nullptr, GB_BODY, 0, L"bkcolor2", L"blue", 1);
    EXPECT_EQ(L"blue", CellProp(*f, GB_BODY, 0, L"bkcolor2"));
}

// A cell of 2 columns by 3 rows reads 2 * 3 = 6 units, while the single-unit cell in the first
// test reads 0, not 1. Width is the sum of the spanned columns, 50 + 30 = 80.
TEST(GridCtseProps, SubCellCountsUnitsOfSpanningCells)
{
    auto f = OneCell();
    f->SetCellProperty(nullptr, GB_BODY, 0, L"colspan", L"2", 1);
    f->SetCellProperty(nullptr, GB_BODY, 0, L"rowspan", L"3", 1);
    EXPECT_EQ(L"6", CellProp(*f, GB_BODY, 0, L"SubCell"));
    EXPECT_EQ(L"80", CellProp(*f, GB_BODY, 0, L"Width"));
}

// fix and style are two views of one setting, so each row sets one and reads both. fix "True" and
// style "fix" both end as "Left" with the style "fix". An unknown word or name answers 0 and
// leaves "None" and an empty style.
TEST(GridCtseProps, ColumnPropertiesByName)
{
    struct {
      const wchar_t* name;
      const wchar_t* text;
      int answer;
      const wchar_t* fix;
      const wchar_t* style;
    } cases[] = {
        {L"fix", L"True", 1, L"Left", L"fix"},
        {L"fix", L"right", 1, L"Right", L"fix"},
        {L"fix", L"sideways", 0, L"None", L""},
        {L"style", L"fix", 1, L"Left", L"fix"},
        {L"style", L"other", 0, L"None", L""},
        {L"colour", L"red", 0, L"None", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.text);
        auto f = OneCell();
        EXPECT_EQ(c.answer, f->SetColumnProperty(nullptr, 1, c.name, c.text, 1));
        Qz_WString text;
        // Reads "FIX" although the rows set "fix", so column names are matched without regard to
        // letter case. The ASSERT keeps a failed read from comparing old text.
        ASSERT_TRUE(f->GetColumnProperty(1, L"FIX", text));
        EXPECT_EQ(c.fix, W(text));
        ASSERT_TRUE(f->GetColumnProperty(1, L"style", text));
        EXPECT_EQ(c.style, W(text));
    }
    auto f = OneCell();
    Qz_WString text;
    // The form has columns 0 and 1, so index 2 is the first one out of range and must answer 0.
    EXPECT_EQ(0, f->GetColumnProperty(2, L"width", text));
    EXPECT_EQ(1, f->SetColumnProperty(nullptr, 0, L"Width", L"75", 1));
    ASSERT_TRUE(f->GetColumnProperty(0, L"width", text));
    EXPECT_EQ(L"75", W(text));
}

// Each direction has its own fallback. Empty display text gives 16, an unknown edit word gives 0,
// and codes without a word, display 99 and edit 3, give "normal" and "none". The second argument
// supplies the expression: edit 2048 with "x" gives "expr:x", while display 128 with an empty one
// gives empty text.
TEST(GridCtseProps, TypeCodesAndTheirWords)
{
    EXPECT_EQ(16, ParseDisplayType(L""));
    EXPECT_EQ(50, ParseDisplayType(L"BAR_NOTEXT"));
    EXPECT_EQ(153, ParseDisplayType(L"null"));
    EXPECT_EQ(L"normal", W(DisplayTypeText(99, L"")));
    EXPECT_EQ(L"", W(DisplayTypeText(128, L"")));
    EXPECT_EQ(1283, ParseEditType(L"regexprlower"));
    EXPECT_EQ(0, ParseEditType(L"bogus"));
    EXPECT_EQ(L"button", W(EditTypeText(1026, L"")));
    EXPECT_EQ(L"expr:x", W(EditTypeText(2048, L"x")));
    EXPECT_EQ(L"none", W(EditTypeText(3, L"")));
}

}  // namespace
