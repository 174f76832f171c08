// The rules of the editor's dialogs without a window: the property pane's
// rows, captions, choices and changes; the source view's styles, switch
// and find seed; the sub-cells dialog's answer and status texts; the small
// dialogs' choices.
#include "QzGridCtseChoiceDlg.h"
#include "QzGridCtsePane.h"
#include "QzGridCtseSource.h"
#include "QzGridCtseSubCells.h"
#include "QzGridCtseProps.h"
#include "gridctse_pane_target.h"

#include <gtest/gtest.h>

#include <qz/QzValue.h>

#include <memory>
#include <string>

namespace {

std::wstring W(const Qz_WString& s) { return s.GetString(); }

// Null when the text does not parse or the form refuses the format element, so a test that
// dereferences the result checks it first. The DOM is local and is gone on return; the form has to
// hold what it read by then.
std::unique_ptr<QzGridCtseForm> Format(const wchar_t* xml)
{
    auto f = std::make_unique<QzGridCtseForm>();
    Qz_XmlDOM doc;
    if (doc.LoadXML(xml) <= 0 || !f->ReadXml(nullptr, doc.FindTagRecurs(L"format"), 1)) return nullptr;
    return f;
}

// The two body cells differ on purpose. Cell 0 has an expression in Align and in Text, while cell
// 1 has a plain Align and a named colour, so one selection change shows both kinds of value. The
// column widths 60 and 40 come back in the width tests, and 60 is the value that a refused width
// has to leave in place.
const wchar_t* const kFormat =
    L"<format id=\"A\"><columns><col width=\"60\"/><col width=\"40\"/></columns>"
    L"<head><cell col=\"0\" text=\"Code\"/></head>"
    L"<body><cell col=\"0\" text=\"expr:col1+1\" align=\"expr:iif(a,1,2)\" bkcolor=\"#FF0000\"/>"
    L"<cell col=\"1\" colid=\"NAME\" align=\"right\" bkcolor=\"blue\"/></body>"
    L"<summary><cell col=\"0\" colspan=\"2\" text=\"Sum\"/></summary></format>";

// ---------------------------------------------------------------------------
// Property pane
// ---------------------------------------------------------------------------

TEST(GridCtsePane, TheBandOfTheSelectionChoosesCategoryAndRows)
{
    auto f = Format(kFormat);
    ASSERT_TRUE(f);
    FormTarget t(*f);
    QzGridPaneModel pane;
    // The steps run in order on one pane, so each rebuilt value depends on the step before it.
    // Body after Body answers 0. Body to "Body / Summary" answers 1 although both have 58 rows,
    // because the category changed. The bands -1 and 4 have neither category nor rows, and still
    // answer 1 when one follows the other.
    const struct {
      int band, multiBand;
      const wchar_t* category;
      int rows, rebuilt;
    } steps[] = {{0, 0, L"Column", 2, 1}, {2, 0, L"Body", 58, 1}, {2, 0, L"Body", 58, 0},
                 {3, 1, L"Body / Summary", 58, 1}, {1, 0, L"Head", 46, 1}, {3, 0, L"Summary", 46, 1},
                 {-1, 0, nullptr, 0, 1}, {4, 0, nullptr, 0, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_wstring(s.band) + L"/" + std::to_wstring(s.multiBand));
        t.band = s.band;
        t.multiBand = s.multiBand;
        EXPECT_EQ(s.rebuilt, pane.Show(t, s.band));
        // GetCategory is null for a band without rows, and a std::wstring cannot be built from a
        // null pointer, so both sides replace null with the same word before they are compared.
        EXPECT_EQ(s.category ? std::wstring(s.category) : L"<none>", pane.GetCategory() ? std::wstring(pane.GetCategory()) : L"<none>");
        EXPECT_EQ(s.rows, (int)pane.GetRows().size());
    }
}

TEST(GridCtsePane, CaptionsMarkRowsThatTakeExpressions)
{
    auto f = Format(kFormat);
    FormTarget t(*f);
    QzGridPaneModel pane;
    pane.Show(t, 2);
    // The mark has two forms: (E) where the value is an expression now, (e) where the row could
    // take one. Text shows that the value alone does not decide it: it holds "expr:col1+1" and has
    // no mark. BkColor has no expected value here because its text is computed and compared after
    // the loop.
    const struct {
      const wchar_t* name;
      const wchar_t* caption;
      const wchar_t* value;
    } rows[] = {{L"Align", L"Align (E)", L"expr:iif(a,1,2)"}, {L"Col", L"Col", L"0"},
                {L"Text", L"Text", L"expr:col1+1"}, {L"Display", L"Display (e)", L"normal"},
                {L"BkColor", L"BkColor (e)", nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QzGridPaneRow* row = pane.FindRow(r.name);
        ASSERT_TRUE(row);
        EXPECT_EQ(r.caption, W(row->caption));
        if (r.value) EXPECT_EQ(r.value, W(row->value));
    }
    // A colour shows as the decimal text of its colour value.
    EXPECT_EQ(std::to_wstring((int)GetColorValue(L"#FF0000", 1)), W(pane.FindRow(L"BkColor")->value));
    // The second cell: another value, same rows.
    t.selected = {1};
    // Show answers 0 because the category and its rows stay as they were, yet the captions and
    // values still have to change to those of the other cell. A caller must not read 0 as "nothing
    // to redraw".
    EXPECT_EQ(0, pane.Show(t, 2));
    EXPECT_EQ(L"Align (e)", W(pane.FindRow(L"Align")->caption));
    EXPECT_EQ(L"right", W(pane.FindRow(L"Align")->value));
    // Both cells: what they do not share reads empty.
    t.selected = {0, 1};
    pane.RefreshValues(t);
    EXPECT_EQ(L"", W(pane.FindRow(L"Align")->value));
    // Both cells lie in row 0, so Row keeps its value while Align, an expression in one cell and
    // "right" in the other, reads empty. Together the two checks tell a differing value from one
    // that was lost in the refresh.
    EXPECT_EQ(L"0", W(pane.FindRow(L"Row")->value));
}

TEST(GridCtsePane, CaptionsGiveBackTheirNames)
{
    // Marks are taken off the end until none is left, so "Text (e) (E)" gives "Text" and not "Text
    // (e)". Callers hand the pane captions rather than names, which makes this the step that finds
    // the row again after its mark has changed.
    const struct {
      const wchar_t* caption;
      const wchar_t* name;
    } cases[] = {{L"Align (E)", L"Align"}, {L"Align (e)", L"Align"}, {L"Col", L"Col"}, {L"Text (e) (E)", L"Text"}, {L"", L""}};
    for (const auto& c : cases) EXPECT_EQ(c.name, W(PropertyNameOfCaption(c.caption)));
}

TEST(GridCtsePane, ChoiceLists)
{
    // A list belongs to the name and the type together: Cursor as PVT_TEXT and Text as PVT_CHOICE
    // both give an empty list. The words of imemode contain commas themselves, as in
    // "native,katakana", so that list is separated by colons.
    const struct {
      const wchar_t* name;
      int type;
      const wchar_t* choices;
    } cases[] = {
        {L"Cursor", PVT_CHOICE, L"arrow,cross,hand,help,no,uparrow,ibeam,wait"},
        {L"fix", PVT_CHOICE, L"None,Left,Right"},
        {L"CheckLength", PVT_CHOICE, L"Byte,Char"},
        {L"Display", PVT_CHOICE, L"normal,number,numberexp,text,date,exponent,currency,checkbox,combo,image,bar,bar_notext,button,null"},
        {L"layoutrtl", PVT_CHOICE, L"default,false,true,language"},
        {L"TrimType", PVT_CHOICE, L"Left,Right,Both,None"},
        {L"imemode", PVT_CHOICE, L"none:english:native:native,katakana:english,full:native,full:native,katakana,full:keep,english:keep,native:keep,native,katakana:keep,english,full:keep,native,full:keep,native,katakana,full"},
        {L"Cursor", PVT_TEXT, L""},
        {L"Text", PVT_CHOICE, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.choices, W(GetChoiceList(c.name, c.type)));
    }
    // Every word of every list is one that its property takes back.
    QzGridCtseForm f;
    // One column and one body cell are enough for the round trip below: each word is written to
    // cell 0 and read back from it before the next one overwrites it.
    f.AddNewColumn(nullptr, 0, 1);
    f.AddNewCell(nullptr, GB_BODY, 0, 1);
    const CellPropertyTable* body = GetCellPropertyTable(GPT_BODY);
    // The table has no count; an entry whose name is null ends it.
    for (int i = 0; body[i].name; ++i) {
        const std::wstring list = W(GetChoiceList(body[i].name, body[i].type));
        if (list.empty()) continue;
        // Splitting imemode at commas would cut "native,katakana" into two words and test values
        // that the list does not offer.
        const wchar_t sep = qz_stricmp2W(body[i].name, L"imemode") == 0 ? L':' : L',';
        // The last word has no separator after it, so its end is set to the list's length and the
        // next start lies one past that, which ends the loop. For "None,Left,Right", 15 characters
        // long, the words start at 0, 5 and 10, and the next start is 16. Because of the <=, a
        // separator at the very end would give an empty word that is checked too.
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(sep, at);
            if (end == std::wstring::npos) end = list.size();
            const std::wstring word = list.substr(at, end - at);
            f.SetCellProperty(nullptr, GB_BODY, 0, body[i].name, word.c_str(), 1);
            Qz_WString back;
            f.GetCellProperty(GB_BODY, 0, body[i].name, back);
            // No input-method mode and the default layout read as empty text.
            const int readsEmpty = (word == L"none" && qz_stricmp2W(body[i].name, L"imemode") == 0) ||
                                   (word == L"default" && qz_stricmp2W(body[i].name, L"layoutrtl") == 0);
            // Two words are stored but not given back as written, so they are excepted by word and
            // property together. "None" of another property, such as fix, still has to read back
            // as itself.
            const std::wstring expected = readsEmpty ? L"" : word;
            EXPECT_EQ(expected, W(back)) << body[i].name;
            at = end + 1;
        }
    }
}

TEST(GridCtsePane, ChangedValues)
{
    // The colour column counts for a picked entry: -1 stands for the default and is stored as
    // empty text, and RGB(0, 0, 255) is stored as "blue". Text typed as an expression is kept in a
    // colour row as well. The answer is 1 just when the selection changed, so the same value, a
    // negative width and an unknown caption all give 0.
    const struct {
      const wchar_t* what;
      int band;
      const wchar_t* caption;
      const wchar_t* typed;
      DWORD color;
      int answer;
      const wchar_t* name;
      const wchar_t* after;
      const wchar_t* caption2;
    } cases[] = {
        {L"a text for an expression", 2, L"Align (E)", L"center", 0, 1, L"align", L"center", L"Align (e)"},
        {L"an expression for a word", 2, L"Display (e)", L"expr:x", 0, 1, L"display", L"expr:x", L"Display (E)"},
        {L"the default colour entry", 2, L"BkColor (e)", L"", (DWORD)-1, 1, L"bkcolor", L"", L"BkColor (e)"},
        {L"a colour entry", 2, L"Color (e)", L"", RGB(0, 0, 255), 1, L"color", L"blue", L"Color (e)"},
        {L"a colour typed as an expression", 2, L"BkColor (e)", L"expr:c", 0, 1, L"bkcolor", L"expr:c", L"BkColor (E)"},
        {L"a negative width", 2, L"Width", L"-5", 0, 0, L"Width", L"60", L"Width"},
        {L"a width", 2, L"Width", L"70", 0, 1, L"Width", L"70", L"Width"},
        {L"a column width", 0, L"Width", L"45", 0, 1, L"width", L"45", L"Width"},
        {L"the same value", 2, L"Align (E)", L"expr:iif(a,1,2)", 0, 0, L"align", L"expr:iif(a,1,2)", L"Align (E)"},
        {L"a name no row has", 2, L"Nothing", L"1", 0, 0, L"align", L"expr:iif(a,1,2)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form, target and pane for each case keep one change from being the starting value
        // of the next, and let the undo count below start at nothing.
        auto f = Format(kFormat);
        FormTarget t(*f);
        t.band = c.band;
        QzGridPaneModel pane;
        pane.Show(t, c.band);
        EXPECT_EQ(c.answer, pane.ApplyItemValue(t, c.caption, c.typed, c.color));
        EXPECT_EQ(c.after, W(t.GetSelectionProperty(c.band, c.name)));
        // The row is looked up by name, since the caption passed in may no longer be the one it
        // has: "Align (E)" becomes "Align (e)" once a plain word replaces the expression.
        if (c.caption2) EXPECT_EQ(c.caption2, W(pane.FindRow(PropertyNameOfCaption(c.caption))->caption));
        // One undo element per change, none for a refusal.
        EXPECT_EQ(c.answer ? 1 : 0, t.undo.GetCount() > 0 ? 1 : 0);
    }
}

TEST(GridCtsePane, TheExpressionEditor)
{
    // The last argument tells whether the property marks its expressions with "expr:". With 1 the
    // prefix is taken off for editing and a plain value gives an empty editor; with 0 the text is
    // the expression itself and passes unchanged. ExpressionEditValue goes the other way and does
    // not put a prefix before an empty text, which would leave a bare "expr:" in the cell.
    EXPECT_EQ(L"col1+1", W(QzGridPaneModel::ExpressionEditText(L"expr:col1+1", 1)));
    EXPECT_EQ(L"", W(QzGridPaneModel::ExpressionEditText(L"plain", 1)));
    EXPECT_EQ(L"a+b", W(QzGridPaneModel::ExpressionEditText(L"a+b", 0)));
    EXPECT_EQ(L"expr:x", W(QzGridPaneModel::ExpressionEditValue(L"Text", L"x", 1)));
    EXPECT_EQ(L"x", W(QzGridPaneModel::ExpressionEditValue(L"Expr", L"x", 0)));
    EXPECT_EQ(L"", W(QzGridPaneModel::ExpressionEditValue(L"Text", L"", 1)));
    EXPECT_EQ(L"none", W(QzGridPaneModel::ExpressionEditValue(L"Edit", L"", 1)));

    auto f = Format(kFormat);
    FormTarget t(*f);
    QzGridPaneModel pane;
    pane.Show(t, 2);
    // An empty text clears an expression, except for Edit, which becomes "none".
    f->SetCellProperty(nullptr, GB_BODY, 0, L"Edit", L"expr:e", 1);
    EXPECT_EQ(1, pane.ApplyExpression(t, L"Align (E)", L"", 1));
    // The cleared Align reads back as "default" and not as empty text, so the selection's value
    // after clearing is not always the text that was applied.
    EXPECT_EQ(L"default", W(t.GetSelectionProperty(2, L"align")));
    EXPECT_EQ(1, pane.ApplyExpression(t, L"Edit (E)", L"", 1));
    EXPECT_EQ(L"none", W(t.GetSelectionProperty(2, L"Edit")));
    // Expr is an expression by itself, hence the 0: "a*2" is stored as typed, where 1 would have
    // put "expr:" before it.
    EXPECT_EQ(1, pane.ApplyExpression(t, L"Expr", L"a*2", 0));
    EXPECT_EQ(L"a*2", W(t.GetSelectionProperty(2, L"Expr")));
}

TEST(GridCtsePane, DefaultColoursOfTheColourRows)
{
    auto f = Format(kFormat);
    FormTarget t(*f);
    QzGridPaneModel pane;
    pane.Show(t, 2);
    // Color falls back to the target's text colour and the other three rows to its back colour. A
    // row that is no colour has -1, which as a DWORD has its high byte set and so cannot be
    // mistaken for an RGB value.
    EXPECT_EQ(t.textColor, pane.FindRow(L"Color")->defaultColor);
    for (const wchar_t* name : {L"BkColor", L"BkColor2", L"ExpandColor"}) EXPECT_EQ(t.backColor, pane.FindRow(name)->defaultColor);
    EXPECT_EQ((DWORD)-1, pane.FindRow(L"Align")->defaultColor);
}

TEST(GridCtsePane, ColumnChoices)
{
    auto f = Format(kFormat);
    // The combo dataset's name has to be in the cell before Show. ColumnChoices gets just a type
    // and a column source, so it can know "dsCodes" only from what the pane was shown.
    f->SetCellProperty(nullptr, GB_BODY, 0, L"ComboDataset", L"dsCodes", 1);
    FormTarget t(*f);
    QzGridPaneModel pane;
    pane.Show(t, 2);
    // Each name is followed by a semicolon, so a list with one empty name reads ";" and stays
    // distinct from an empty list.
    auto joined = [](const std::vector<Qz_WString>& v) {
        std::wstring s;
        for (const Qz_WString& n : v) s += W(n) + L";";
        return s;
    };
    // Variables replace the columns in two cases: when the bound name is the __VARBIND__ word,
    // here in small letters to show that case does not matter, and when the source has no object
    // list, even for a combo column. An unknown dataset or another row type gives no choices at
    // all.
    const struct {
      const wchar_t* what;
      int type, objectList;
      const wchar_t* bound;
      const wchar_t* choices;
    } cases[] = {
        {L"the bound dataset's columns, each once", PVT_DATASET_COLUMN, 1, L"dsItems", L"a;b;"},
        {L"the combo dataset's columns", PVT_COMBO_COLUMN, 1, L"dsItems", L"CODE;NAME;"},
        {L"variables for __VARBIND__", PVT_DATASET_COLUMN, 1, L"__varbind__", L"vForm;vShared;vGroup;vProject;"},
        {L"variables without the object list", PVT_COMBO_COLUMN, 0, L"dsItems", L"vForm;vShared;vGroup;vProject;"},
        {L"a dataset not found", PVT_DATASET_COLUMN, 1, L"dsNone", L""},
        {L"another type", PVT_TEXT, 1, L"dsItems", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Columns source;
        source.objectList = c.objectList;
        source.bound = c.bound;
        EXPECT_EQ(c.choices, joined(pane.ColumnChoices(c.type, source)));
    }
}

// ---------------------------------------------------------------------------
// Source view
// ---------------------------------------------------------------------------

TEST(GridCtseSource, TheDesignersOptionsFileStylesTheText)
{
    // The path is relative, so the tests have to be started in the folder that holds "tests"; from
    // elsewhere the read answers 0 and the ASSERT ends the test here.
    SourceStyleTable styles;
    ASSERT_EQ(1, styles.ReadOptionsFile(L"tests\\gridctse_dialogs\\nxd_options.xml"));
    EXPECT_EQ(4, styles.tabSize);
    EXPECT_EQ(0, styles.indentSize);
    EXPECT_EQ(1, styles.useTab);
    const std::vector<SourceStyleStep> steps = styles.StyleSteps();
    // Steps are carried out in order, so a later one for the same style overrides an earlier one.
    // The lookup therefore returns the last step that sets a font, and null when a style has none.
    // The pointers go into the steps vector, which has to stay unchanged while they are used.
    auto stepOf = [&](int style) -> const SourceStyleStep* {
        const SourceStyleStep* last = nullptr;
        for (const SourceStyleStep& s : steps)
            if (s.style == style && s.setsFont) last = &s;
        return last;
    };
    // The colour and the slant differ from style to style, while the face and size are the same
    // Fixedsys 12 for each style in the list. Styles 0 and 32 expect the system colour WINDOWTEXT
    // instead of a fixed one.
    const struct {
      int style;
      const wchar_t* color;
      int italic;
    } cases[] = {{1, L"blue", 0},   {9, L"darkolivegreen", 1}, {3, L"mediumslateblue", 0}, {6, L"darkred", 0},
                 {19, L"darkred", 0}, {0, L"WINDOWTEXT", 0},   {32, L"WINDOWTEXT", 0},     {17, L"blue", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const SourceStyleStep* s = stepOf(c.style);
        ASSERT_TRUE(s);
        EXPECT_EQ(GetColorValue(c.color, 1), s->font.fore);
        EXPECT_EQ(c.italic, s->font.italic);
        EXPECT_EQ(L"Fixedsys", W(s->font.face));
        EXPECT_EQ(12, s->font.size);
    }
    const SourceStyleStep* unmatched = stepOf(35);
    ASSERT_TRUE(unmatched);
    EXPECT_EQ(RGB(255, 0, 0), unmatched->font.fore);
    EXPECT_GE(stepOf(34)->font.weight, FW_BOLD);
    // The expected caret is the inverse of the system's window colour, channel by channel, so a
    // white window of 255, 255, 255 gives a black caret of 0, 0, 0. Taking the colour from the
    // system lets the test pass under any colour scheme.
    const DWORD window = GetColorValue(L"WINDOW", 1);
    EXPECT_EQ(RGB(255 - GetRValue(window), 255 - GetGValue(window), 255 - GetBValue(window)), styles.CaretColor());
}

TEST(GridCtseSource, OptionsTexts)
{
    // Well-formed text answers 1 even without options in it, and the defaults of 4, 0 and 1 stay.
    // Text that does not parse answers 0 and leaves the same defaults, so the table is usable
    // after a failed read. The row is written "Xml" and asked for as "xml", which shows that its
    // name is matched without regard to case.
    const struct {
      const wchar_t* what;
      const wchar_t* text;
      int answer, tab, indent, useTab;
      const wchar_t* xmlFace;
    } cases[] = {
        {L"tab settings of the Xml row", L"<options><font_info><Xml name=\"Courier\" size=\"9\" tabsize=\"2\" usetab=\"0\"/></font_info></options>", 1, 2, 0, 0, L"Courier"},
        {L"no font_info", L"<options/>", 1, 4, 0, 1, L""},
        {L"no options", L"<other/>", 1, 4, 0, 1, L""},
        {L"not XML", L"<options><font_info>", 0, 4, 0, 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SourceStyleTable styles;
        EXPECT_EQ(c.answer, styles.ReadOptions(c.text));
        EXPECT_EQ(c.tab, styles.tabSize);
        EXPECT_EQ(c.indent, styles.indentSize);
        EXPECT_EQ(c.useTab, styles.useTab);
        EXPECT_EQ(c.xmlFace, W(styles.GetText(L"xml", L"name")));
    }
    SourceStyleTable none;
    EXPECT_EQ(0, none.ReadOptionsFile(L"tests\\gridctse_dialogs\\missing.xml"));
    SourceStyleFont f;
    // An empty name and an unknown one are both answered with 0, also by a table whose file could
    // not be read.
    EXPECT_EQ(0, none.GetSourceStyle(L"", f, 0));
    EXPECT_EQ(0, none.GetSourceStyle(L"Nothing", f, 0));
}

TEST(GridCtseSource, TheSwitchBackToTheLayout)
{
    // Both conditions are needed: text that is marked modified but has nothing to undo, or the
    // reverse, goes back without a question.
    EXPECT_EQ(0, SourceBackAsks(0, 1));
    EXPECT_EQ(0, SourceBackAsks(1, 0));
    EXPECT_EQ(1, SourceBackAsks(1, 1));
    // Once the user was asked, the answer alone picks the step. When nothing was asked the answer
    // is ignored and savedOnce decides: after an earlier save the formats are reloaded, otherwise
    // the layout is just shown again.
    const struct {
      int asked, answer, savedOnce, step;
    } cases[] = {{1, IDCANCEL, 0, SBS_STAY}, {1, IDYES, 0, SBS_SAVE_AND_RELOAD}, {1, IDNO, 1, SBS_REBUILD_SOURCE},
                 {0, 0, 1, SBS_RELOAD},       {0, 0, 0, SBS_SHOW_LAYOUT}};
    for (const auto& c : cases) EXPECT_EQ(c.step, SourceBackStepFor(c.asked, c.answer, c.savedOnce));
}

TEST(GridCtseSource, TheFindTextSeed)
{
    // The first text wins when something is left after trimming, so "  cell " gives "cell".
    // Otherwise the second one is used, trimmed as well, and a second text of blanks gives an
    // empty seed.
    EXPECT_EQ(L"cell", W(SourceFindSeed(L"  cell ", L"word")));
    EXPECT_EQ(L"word", W(SourceFindSeed(L"", L"word")));
    EXPECT_EQ(L"", W(SourceFindSeed(L"", L"  ")));
}

// ---------------------------------------------------------------------------
// Sub-cells dialog
// ---------------------------------------------------------------------------

std::wstring BodyTexts(const QzGridCtseForm& f)
{
    std::wstring s;
    // The loop has no count and relies on GetCell giving null for the first index past the last
    // cell.
    for (int i = 0; f.GetCell(GB_BODY, i); ++i) {
        Qz_WString t;
        f.GetCellProperty(GB_BODY, i, L"text", t);
        s += W(t) + L";";
    }
    return s;
}

TEST(GridCtseSubCells, TheAnswerOfClose)
{
    // Take "saved, changed, then No": Save copies the format with a and b, the change then turns b
    // into x in the working format alone, and No leaves the copy, so the result is 1 with "a;b;".
    // With Yes, Close saves once more and the copy reads "a;x;". Where the cell takes nothing, the
    // cells are null and Result is not compared.
    const struct {
      const wchar_t* what;
      int saveFirst, changeAfter, modified, answer;
      int result;
      const wchar_t* cells;
    } cases[] = {
        {L"closed without changes", 0, 0, 0, 0, 2, nullptr},
        {L"changed, then No", 0, 1, 1, IDNO, 2, nullptr},
        {L"changed, then Yes", 0, 1, 1, IDYES, 1, L"a;x;"},
        {L"changed, then Cancel", 0, 1, 1, IDCANCEL, -1, nullptr},
        {L"saved and closed", 1, 0, 0, 0, 1, L"a;b;"},
        // The last change after Save is the user's No: the cell gets what
        // Save kept.
        {L"saved, changed, then No", 1, 1, 1, IDNO, 1, L"a;b;"},
        {L"saved, changed, then Yes", 1, 1, 1, IDYES, 1, L"a;x;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = Format(L"<format><columns><col/><col/></columns><body><cell col=\"0\" text=\"a\"/><cell col=\"1\" text=\"b\"/></body></format>");
        // The session keeps a pointer to the form, so the form is declared first and outlives it.
        // That pointer is also why a change made to the form directly, after the session was
        // built, is seen by a later save.
        QzGridSubCellsSession session(f.get());
        if (c.saveFirst) session.Save();
        if (c.changeAfter) f->SetCellProperty(nullptr, GB_BODY, 1, L"text", L"x", 1);
        EXPECT_EQ(c.result, session.Close(c.modified, c.answer));
        if (c.cells) EXPECT_EQ(c.cells, BodyTexts(session.Result()));
    }
}

TEST(GridCtseSubCells, TheWorkingFormatAndItsResult)
{
    // The three body cells cover the cases: cell 0 has one column and one row and is refused, cell
    // 1 spans two by two without sub cells, and cell 2 spans columns 0 and 1 and has two sub cells
    // already. Index 9 is no cell.
    auto f = Format(L"<format><columns><col width=\"30\"/><col width=\"50\"/><col width=\"70\"/></columns><body>"
                    L"<cell col=\"0\" text=\"one\"/><cell col=\"1\" colspan=\"2\" rowspan=\"2\" text=\"big\" align=\"right\"/>"
                    L"<cell col=\"0\" row=\"1\" colspan=\"2\"><cell col=\"0\" text=\"s1\"/><cell col=\"1\" text=\"s2\"/></cell></body></format>");
    ASSERT_TRUE(f);
    QzGridCtseForm work;
    EXPECT_EQ(0, PrepareSubCells(*f, GB_BODY, 0, work));
    EXPECT_EQ(0, PrepareSubCells(*f, GB_BODY, 9, work));
    // A spanning cell without sub cells starts from a copy of itself per unit.
    ASSERT_EQ(1, PrepareSubCells(*f, GB_BODY, 1, work));
    // Cell 1 starts at column 1 and spans two, so the working format gets the columns of width 50
    // and 70 and renumbers them from 0.
    ASSERT_EQ(2, work.GetColumnCount());
    EXPECT_EQ(50, work.GetColumn(0)->width);
    EXPECT_EQ(70, work.GetColumn(1)->width);
    // Two columns by two rows make four units.
    ASSERT_EQ(4, work.GetBandCells(GB_BODY)->Count());
    EXPECT_EQ(2, work.GetRowCount(GB_BODY));
    std::wstring units;
    for (int i = 0; i < 4; ++i) {
        const Qz_GridCell* u = work.GetCell(GB_BODY, i);
        units += std::to_wstring(u->col) + L"," + std::to_wstring(u->row) + L"," + std::to_wstring(u->colspan) + L";";
        Qz_WString text, align;
        work.GetCellProperty(GB_BODY, i, L"text", text);
        work.GetCellProperty(GB_BODY, i, L"align", align);
        EXPECT_EQ(L"big", W(text));
        EXPECT_EQ(L"right", W(align));
    }
    // Each group is column, row and column span. The units run along a row before the next row
    // starts, so index 3 is the unit at column 1, row 1, which is the one changed below.
    EXPECT_EQ(L"0,0,1;1,0,1;0,1,1;1,1,1;", units);
    // Its result: the sub cells of the cell, with the cell as it was in the undo record.
    work.SetCellProperty(nullptr, GB_BODY, 3, L"text", L"changed", 1);
    qgcUndoItem undo;
    ASSERT_EQ(1, ApplySubCells(*f, &undo, GB_BODY, 1, work));
    ASSERT_EQ(4, f->GetCell(GB_BODY, 1)->subCells.Count());
    Qz_WString last;
    QzGridCellProps::Get(*f->GetCell(GB_BODY, 1)->subCells.GetItem(3), L"text", last);
    EXPECT_EQ(L"changed", W(last));
    ASSERT_EQ(1, undo.GetCount());
    // The cell as it was, and beside it what it was read from.
    ASSERT_EQ(2, undo.GetElement(0)->GetChildElementCount());
    const Qz_DOMElement* before = undo.GetElement(0)->GetChildElement(0);
    EXPECT_EQ(L"big", W(before->GetAttrStr(L"text")));
    // The cell had no sub cells before the result was applied, so its record has no children. The
    // four new ones must not show up in it, or undoing would bring them back.
    EXPECT_EQ(0, before->GetChildElementCount());
    Qz_DOMElement* read = undo.GetElement(0)->GetChildElement(1);
    EXPECT_EQ(L"read", W(read->GetTag()));
    // The five are the attributes that the cell has in the XML above: col, colspan, rowspan, text
    // and align.
    EXPECT_EQ(5, read->GetAttrCount());
    EXPECT_EQ(L"big", W(read->GetAttrStr(L"text")));
    EXPECT_EQ(L"right", W(read->GetAttrStr(L"align")));
    EXPECT_EQ(0, read->GetChildElementCount());
    // A cell with sub cells starts from them.
    ASSERT_EQ(1, PrepareSubCells(*f, GB_BODY, 2, work));
    // The same working format is used again, so preparing it has to replace the four units from
    // before; two cells remain, not six.
    ASSERT_EQ(2, work.GetBandCells(GB_BODY)->Count());
    Qz_WString s2;
    work.GetCellProperty(GB_BODY, 1, L"text", s2);
    EXPECT_EQ(L"s2", W(s2));
    // Cell 2 starts at column 0, so the first width is 30 here, where cell 1 gave 50.
    EXPECT_EQ(30, work.GetColumn(0)->width);
}

TEST(GridCtseSubCells, StatusTexts)
{
    Qz_GridCell cell;
    cell.col = 1;
    cell.row = 2;
    cell.colspan = 2;
    cell.rowspan = 3;
    SubCellsStatus one;
    one.cell = &cell;
    one.cellWidth = 120;
    one.selected = 1;
    SubCellsStatus column;
    column.anchorColumn = 3;
    column.columnWidth = 80;
    // The column counts as one of the four selected items, and the last pane takes it off again: 4
    // less 1 reads "3 cells selected".
    column.selected = 4;
    column.selectedColumns = 1;
    SubCellsStatus none;
    const struct {
      const SubCellsStatus* s;
      std::array<const wchar_t*, 6> panes;
    } cases[] = {
        {&one, {L"Col: 1", L"Row: 2", L"Width: 120", L"ColSpan: 2", L"RowSpan: 3", L""}},
        {&column, {L"Col: 3", L"", L"Width: 80", L"", L"", L"3 cells selected"}},
        {&none, {L"", L"", L"", L"", L"", L"0 cells selected"}},
    };
    for (const auto& c : cases) {
        const auto panes = SubCellsStatusTexts(*c.s);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.panes[i], W(panes[i])) << i;
    }
    // The Width pane keeps the column's present width of 60 during the drag, and the 75 under the
    // mouse appears in the last pane alone.
    const auto resizing = SubCellsResizingTexts(2, 60, 75);
    EXPECT_EQ(L"Col: 2", W(resizing[0]));
    EXPECT_EQ(L"Width: 60", W(resizing[2]));
    EXPECT_EQ(L"resizing width: 75", W(resizing[5]));
}

// The status of a format's selection as both windows show it: one cell,
// two cells, a column and nothing.
TEST(GridCtseSubCells, StatusOfASelection)
{
    // The width of the spanning cell is the sum of its columns, 50 and 70. A selected column
    // leaves the last pane empty, whereas no selection at all reads "0 cells selected".
    const struct {
        const char* what;
        std::vector<int> cells;  // body cells selected, the first the anchor
        int column;              // a column selected, -1 none
        std::array<const wchar_t*, 6> panes;
    } cases[] = {
        {"one spanning cell", {1}, -1, {L"Col: 1", L"Row: 0", L"Width: 120", L"ColSpan: 2", L"RowSpan: 2", L""}},
        {"two cells", {0, 1}, -1, {L"", L"", L"", L"", L"", L"2 cells selected"}},
        {"nothing", {}, -1, {L"", L"", L"", L"", L"", L"0 cells selected"}},
        {"a column", {}, 1, {L"Col: 1", L"", L"Width: 50", L"", L"", L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = Format(L"<format><columns><col width=\"30\"/><col width=\"50\"/><col width=\"70\"/></columns><body>"
                        L"<cell col=\"0\" text=\"one\"/><cell col=\"1\" colspan=\"2\" rowspan=\"2\" text=\"big\"/></body></format>");
        ASSERT_TRUE(f);
        int headerClick = 0;
        // The last argument is 1 for the first cell and 0 for the next, which adds to the
        // selection; with 1 on both, the two-cell case could not count two.
        for (size_t i = 0; i < c.cells.size(); ++i) f->SelectItem(GB_BODY, c.cells[i], 1, headerClick, i == 0);
        if (c.column >= 0) f->SelectItem(GB_COLUMNS, c.column, 1, headerClick, 1);
        const auto panes = SubCellsStatusTexts(SubCellsStatusOf(*f));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.panes[i], W(panes[i])) << i;
    }
}

// ---------------------------------------------------------------------------
// Small dialogs
// ---------------------------------------------------------------------------

TEST(GridCtseChoice, CommandsAndFirstChoices)
{
    EXPECT_EQ(L"Insert", std::wstring(QzSelectModeDlg::CommandWord(ID_QZGRID_INSERT)));
    EXPECT_EQ(L"Delete", std::wstring(QzSelectModeDlg::CommandWord(ID_QZGRID_DELETE)));
    EXPECT_EQ(L"Add", std::wstring(QzSelectModeDlg::CommandWord(ID_QZGRID_ADD)));
    EXPECT_EQ(L"Cut", std::wstring(QzSelectModeDlg::CommandWord(ID_QZGRID_CUT)));
    // An unknown command gives a null pointer, not an empty word, so callers have to test for it
    // before using the text.
    EXPECT_EQ(nullptr, QzSelectModeDlg::CommandWord(32780));
    // Columns are preferred when both can be chosen, rows come next, and 0 means that there is
    // nothing to preselect.
    EXPECT_EQ(IDC_QZGRID_MODE_COLUMNS, QzSelectModeDlg::FirstChoice(1, 1));
    EXPECT_EQ(IDC_QZGRID_MODE_ROWS, QzSelectModeDlg::FirstChoice(0, 1));
    EXPECT_EQ(0, QzSelectModeDlg::FirstChoice(0, 0));
    // Unchanged text is accepted just when the first argument is 1; changed text is accepted with
    // the flag clear too.
    EXPECT_EQ(0, QzStringEditDlg::TakesText(0, L"a", L"a"));
    EXPECT_EQ(1, QzStringEditDlg::TakesText(1, L"a", L"a"));
    EXPECT_EQ(1, QzStringEditDlg::TakesText(0, L"a", L"b"));
}

}  // namespace
