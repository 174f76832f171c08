// The grid contents XML: golden files read and written back byte for byte,
// the "written when" rules, the reading rules, and the grids of the form
// fixtures through the model.
#include "QzGridCtseProps.h"
#include "gridctse_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

// Opens in binary mode, so line ends arrive as stored, which the byte for byte comparisons depend
// on. A file that cannot be opened gives an empty string and no failure, so the callers have to
// check for that themselves. The paths are relative, so the tests need the directory above "tests"
// as their working directory.
std::string ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Widens each byte to one character on its own, without decoding. That is right for ASCII only: a
// byte order mark or a multi-byte character would turn into several wrong characters, so the
// golden files read through here have to stay plain ASCII.
std::wstring ReadAsciiText(const char* path)
{
    std::string bytes = ReadBytes(path);
    return std::wstring(bytes.begin(), bytes.end());
}

// Uses EXPECT and not ASSERT, because the fatal macros return without a value and so compile only
// in void functions. After a failed write the caller still gets whatever text there is, and its
// own comparison runs too.
std::wstring ContentsXml(const QzGridCtseContents& contents)
{
    Qz_WString text;
    EXPECT_EQ(1, contents.GetContentsXml(text));
    return W(text);
}

TEST(GridCtseXml, GoldenContentsAreWrittenBackByteForByte)
{
    // The expected text differs from the input only for the contents without a format element; the
    // other three files are their own expected result. Both names are still given, so that a case
    // can be changed without touching the loop.
    struct {
      const char* in;
      const char* out;
    } cases[] = {
        {"tests\\gridctse_golden\\contents_rules.xml", "tests\\gridctse_golden\\contents_rules.xml"},
        {"tests\\gridctse_golden\\contents_noformat_in.xml", "tests\\gridctse_golden\\contents_noformat_out.xml"},
        {"tests\\gridctse_golden\\contents_kept.xml", "tests\\gridctse_golden\\contents_kept.xml"},
        {"tests\\gridctse_golden\\contents_unknown.xml", "tests\\gridctse_golden\\contents_unknown.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::wstring in = ReadAsciiText(c.in), expected = ReadAsciiText(c.out);
        // A golden file that is not found reads as an empty text; stopping here shows that cause
        // instead of a refused load. As a fatal check it ends the whole test, so the cases after
        // it do not run.
        ASSERT_FALSE(in.empty());
        QzGridCtseContents contents;
        ASSERT_EQ(1, contents.LoadContentsXml(in.c_str()));
        EXPECT_EQ(expected, ContentsXml(contents));
    }
}

// Checks the model behind the golden text and not the text itself: a reader that merely kept the
// source could pass the byte comparison and still hold wrong columns, rows or cells.
TEST(GridCtseXml, GoldenFormatsHoldWhatTheyDescribe)
{
    QzGridCtseContents contents;
    ASSERT_EQ(1, contents.LoadContentsXml(ReadAsciiText("tests\\gridctse_golden\\contents_rules.xml").c_str()));
    ASSERT_EQ(2, contents.GetFormatCount());
    QzGridCtseForm* f = contents.FindFormat(L"default");
    ASSERT_TRUE(f);
    // One letter for each column in order: the first is fixed left, the second is free and the
    // last is fixed right.
    EXPECT_EQ(L"LNR", Sides(*f));
    EXPECT_EQ(1, f->GetRowCount(GB_HEAD));
    EXPECT_EQ(2, f->GetRowCount(GB_BODY));
    // The second sub cell of this body cell holds a sub cell of its own, so this covers nesting
    // two levels deep and the kind that such a cell must take.
    const Qz_GridCell* sub = f->GetCell(GB_BODY, 1)->subCells.GetItem(1);
    ASSERT_TRUE(sub);
    EXPECT_EQ(QZ_GRIDCONTENT_SUBCELLS, sub->kind);
    EXPECT_EQ(1, sub->subCells.Count());
    Qz_WString text;
    QzGridCellProps::Get(*f->GetCell(GB_BODY, 1)->subCells.GetItem(0), L"SuppressAlign", text);
    EXPECT_EQ(L"Middle", W(text));
    QzGridCellProps::Get(*f->GetCell(GB_BODY, 1)->subCells.GetItem(0), L"suppress", text);
    EXPECT_EQ(L"2", W(text));
    // A format that has no columns still counts as a format; it is one of the two counted above.
    EXPECT_EQ(0, contents.FindFormat(L"Empty")->GetColumnCount());
}

// One cell of the given band, set up by properties, written alone.
std::wstring WrittenCell(int band, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& props)
{
    // Starts from a fresh form for each case, so the only properties on the cell are the defaults
    // and those the case sets. The column comes first to give the cell a place, which is the col=0
    // that every expected text begins with.
    QzGridCtseForm f;
    f.AddNewColumn(nullptr, 0, 1);
    // Sub cells are not a band of the form that a cell can be added to. The cell is made in the
    // body and only the band handed to the writer is GB_SUBCELLS, so that case shows the writing
    // rules of sub cells and not a different way of setting the values.
    const int cellBand = band == GB_SUBCELLS ? GB_BODY : band;
    int i = f.AddNewCell(nullptr, cellBand, 0, 1);
    for (const auto& p : props) f.SetCellProperty(nullptr, cellBand, i, p.first, p.second, 1);
    Qz_DOMElement e;
    f.WriteCellXml(e, band, f.GetCell(cellBand, i));
    // The attributes are joined in the order in which they were written, so a changed order fails
    // as well as a changed value. Each one is followed by a space, hence the space at the end of
    // every expected text.
    std::wstring s;
    for (int a = 0; a < e.GetAttrCount(); ++a) {
        const Qz_NamedStr* attr = e.GetAttrItem(a);
        s += W(attr->GetName()) + L"=" + W(attr->GetValue()) + L" ";
    }
    return s;
}

TEST(GridCtseXml, WrittenWhenRules)
{
    // Display is written even at its default, and so is the filter when empty, except for a sub
    // cell, which gets no filter. Other values depend on their context: expdec=3 appears with
    // display=exponent but not with number, imemode in the body but not in the head, and limit at
    // -1 but not at 0. A checklength set to the empty text is still written, so it differs from
    // one never set. A sub cell given a bkcolor and a cursor writes neither.
    struct {
      const wchar_t* what;
      int band;
      std::vector<std::pair<const wchar_t*, const wchar_t*>> props;
      const wchar_t* written;
    } cases[] = {
        {L"a default cell", GB_HEAD, {}, L"col=0 display=normal RegExprFilter= "},
        {L"spans of one and row 0", GB_HEAD, {{L"colspan", L"1"}, {L"rowspan", L"1"}}, L"col=0 display=normal RegExprFilter= "},
        {L"imemode in the body", GB_BODY, {{L"imemode", L"native"}}, L"col=0 display=normal imemode=native RegExprFilter= "},
        {L"imemode in the head", GB_HEAD, {{L"imemode", L"native"}}, L"col=0 display=normal RegExprFilter= "},
        {L"expdec of a number", GB_BODY, {{L"display", L"number"}, {L"expdec", L"3"}}, L"col=0 display=number RegExprFilter= "},
        {L"expdec of an exponent", GB_BODY, {{L"display", L"exponent"}, {L"expdec", L"3"}}, L"col=0 display=exponent expdec=3 RegExprFilter= "},
        {L"limit 0", GB_BODY, {{L"limit", L"0"}}, L"col=0 display=normal RegExprFilter= "},
        {L"limit -1", GB_BODY, {{L"limit", L"-1"}}, L"col=0 display=normal limit=-1 RegExprFilter= "},
        {L"stretch and keep", GB_BODY, {{L"bkimagealign", L"stretch"}, {L"autosizing", L"keep"}},
         L"col=0 display=normal bkimagealign=stretch autosizing=keep RegExprFilter= "},
        {L"mask char and filter", GB_BODY, {{L"displaymaskchar", L"#"}, {L"RegExprFilter", L"[a-z]"}},
         L"col=0 display=normal displaymaskchar=# RegExprFilter=[a-z] "},
        {L"second colour equal to the first", GB_BODY, {{L"bkcolor", L"red"}, {L"bkcolor2", L"red"}},
         L"col=0 bkcolor=red display=normal RegExprFilter= "},
        {L"empty expressions", GB_BODY, {{L"Font", L"expr:"}, {L"editfont", L"expr:"}, {L"bkimageid", L"expr:"}},
         L"col=0 editfont=expr: display=normal bkimageid=expr: RegExprFilter= "},
        {L"sub-cell band", GB_SUBCELLS, {{L"bkcolor", L"red"}, {L"cursor", L"hand"}, {L"text", L"t"}},
         L"col=0 text=t display=normal "},
        {L"check length empty", GB_BODY, {{L"checklength", L""}}, L"col=0 display=normal checklength= RegExprFilter= "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, WrittenCell(c.band, c.props));
    }
}

TEST(GridCtseXml, ReadingRules)
{
    // A refused text must leave no formats at all, even when one of them was good: with a
    // head-only format "A" next to a valid "B" the count is 0, not 1. Ids and band tags are
    // compared without regard to case, so "A" and "a" are one format under the first spelling,
    // while body and BODY are a duplicate that refuses the text. Contents without a format element
    // become one format named "Default".
    struct {
      const wchar_t* what;
      const wchar_t* text;
      int answer, formats;
      const wchar_t* firstId;
    } cases[] = {
        {L"contents without formats", L"<contents><columns><col width=\"9\"/></columns></contents>", 1, 1, L"Default"},
        {L"a format without children", L"<contents><format id=\"A\"/></contents>", 1, 1, L"A"},
        {L"a format of only a head refuses the text", L"<contents><format id=\"A\"><head/></format><format id=\"B\"/></contents>", 0, 0, nullptr},
        {L"a duplicate columns element refuses the text",
         L"<contents><format id=\"A\"><columns><col/></columns><columns><col/></columns></format></contents>", 0, 0, nullptr},
        {L"a duplicate band refuses the text",
         L"<contents><format id=\"A\"><columns><col/></columns><body/><BODY/></format></contents>", 0, 0, nullptr},
        {L"a duplicate id is one format", L"<contents><format id=\"A\"/><format id=\"a\"><columns/></format></contents>", 1, 1, L"A"},
        {L"a Contents property", L"<Contents><format id=\"Z\"/></Contents>", 1, 1, L"Z"},
        {L"no contents element", L"<grid/>", 0, 0, nullptr},
        {L"text that does not load whole", L"<contents><format id=\"A\"></contents>", 0, 0, nullptr},
        {L"a truncated text", L"<contents><format id=\"A\"/>", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QzGridCtseContents contents;
        EXPECT_EQ(c.answer, contents.LoadContentsXml(c.text));
        // Fatal, because the next line reads the first format and may do so only when the count is
        // known to be right. A null firstId marks the cases that expect no format.
        ASSERT_EQ(c.formats, contents.GetFormatCount());
        if (c.firstId) EXPECT_EQ(c.firstId, W(contents.GetFormat(0)->GetId()));
    }
}

TEST(GridCtseXml, NumbersBeyondTheGridsBoundsRefuseTheText)
{
    // The first case sits exactly on the limits, 1024 for positions and spans and 8192 for a
    // width, and must load; a row span of 1025 is already refused. In the overflow case column 1
    // plus a span of 2147483647 does not fit a 32-bit int, so a check that first added the two
    // would be fooled.
    struct {
      const wchar_t* what;
      const wchar_t* cell;
      const wchar_t* width;
      int answer;
    } cases[] = {
        {L"positions and spans at the bounds", L"<cell col=\"1024\" row=\"1024\" colspan=\"1024\" rowspan=\"1024\"/>", L"8192", 1},
        {L"a row far below the grid", L"<cell col=\"0\" row=\"2000000000\"/>", L"80", 0},
        {L"a column span that overflows", L"<cell col=\"1\" colspan=\"2147483647\"/>", L"80", 0},
        {L"a row span beyond the bound", L"<cell col=\"0\" rowspan=\"1025\"/>", L"80", 0},
        {L"a negative column", L"<cell col=\"-1\"/>", L"80", 0},
        {L"a sub cell far to the right", L"<cell col=\"0\" colspan=\"2\"><cell col=\"99999\"/></cell>", L"80", 0},
        {L"a column width that overflows", L"<cell col=\"0\"/>", L"2000000000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same columns and body go in by three ways below: inside a named format, directly
        // under contents, and through the form's own ReadXml. The bounds have to hold on each of
        // them, since a limit checked on one way alone would leave the others open.
        const std::wstring format = std::wstring(L"<format id=\"A\"><columns><col width=\"") + c.width +
                                    L"\"/><col width=\"60\"/></columns><body>" + c.cell + L"</body></format>";
        QzGridCtseContents contents;
        EXPECT_EQ(c.answer, contents.LoadContentsXml((L"<contents>" + format + L"</contents>").c_str()));
        // The text describes a single format, so the answer, 1 or 0, is also the number of formats
        // expected afterwards.
        EXPECT_EQ(c.answer, contents.GetFormatCount());
        QzGridCtseContents plain;
        // Cuts the format's own tags away: the piece starts at the columns element and drops the
        // last 9 characters, the length of the closing format tag. Changing how the format string
        // is built means changing this count as well.
        EXPECT_EQ(c.answer, plain.LoadContentsXml((L"<contents>" + format.substr(format.find(L"<columns>"), format.size() - format.find(L"<columns>") - 9) + L"</contents>").c_str()));
        // FormatFromXml returns null when the text or the format is refused, so the comparison
        // gives true or false and is matched against 1 or 0.
        EXPECT_EQ(c.answer, FormatFromXml(format.c_str()) != nullptr);
    }
}

// The counterpart of the bounds test: a word or number that cannot be understood does not refuse
// the text but gives way to a usable value.
TEST(GridCtseXml, UnknownWordsAndNumbersFallBack)
{
    // A width without leading digits reads as 0, while "7px" keeps its 7. The col "x" becomes 0
    // and the span of -3 becomes 1, unlike a negative col, which the bounds test expects to be
    // refused. The unknown attribute does no harm to the load.
    auto f = FormatFromXml(
        L"<format><columns><col width=\"abc\"/><col fix=\"Sideways\" width=\"7px\"/></columns><body>"
        L"<cell col=\"x\" colspan=\"-3\" align=\"sideways\" display=\"bogus\" unknown=\"1\"/></body></format>");
    ASSERT_TRUE(f);
    EXPECT_EQ(0, f->GetColumn(0)->width);
    EXPECT_EQ(7, f->GetColumn(1)->width);
    EXPECT_EQ(QZ_GRIDFIX_NONE, f->GetColumn(1)->fix);
    const Qz_GridCell* c = f->GetCell(GB_BODY, 0);
    EXPECT_EQ(0, c->col);
    EXPECT_EQ(1, c->colspan);
    EXPECT_EQ(L"default", CellProp(*f, GB_BODY, 0, L"align"));
    EXPECT_EQ(L"normal", CellProp(*f, GB_BODY, 0, L"display"));
}

// Each grid of a form file: its Contents element.
std::vector<Qz_DOMElement> GridContents(const char* path)
{
    // The elements are collected by value, because doc ends with this function and pointers into
    // it could not be handed out.
    std::vector<Qz_DOMElement> out;
    std::string bytes = ReadBytes(path);
    // The raw bytes go to the parser with their length, not widened first as in ReadAsciiText, so
    // these fixtures are not bound to ASCII by this code.
    Qz_XmlDOM doc;
    EXPECT_EQ(1, doc.LoadXML(bytes.data(), (int)bytes.size()));
    // Asks for the first, second, third Grid and so on until none is found. A grid without a
    // Contents child is passed over, so the result can be shorter than the number of grids in the
    // file.
    for (int n = 0;; ++n) {
        Qz_DOMElement* grid = doc.FindTagRecurs(L"Grid", n);
        if (!grid) break;
        if (Qz_DOMElement* contents = grid->GetChildElement(L"Contents")) out.push_back(*contents);
    }
    return out;
}

// The attributes of every element, by its path of tags and sibling indexes.
using Tree = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

// Builds keys such as "/columns[0]/col[1]", where the index counts all siblings and not only those
// of the same tag. An element that is lost, added or moved therefore shows up as a different key.
void Collect(const Qz_DOMElement& e, const std::wstring& here, Tree& out)
{
    // Makes the entry before any attribute is looked at, so an element without attributes is in
    // the tree too and its loss would be noticed.
    auto& attrs = out[here];
    // The cast only serves to call the attribute getters on a const element; nothing is changed
    // through it.
    Qz_DOMElement& el = const_cast<Qz_DOMElement&>(e);
    for (int a = 0; a < el.GetAttrCount(); ++a) {
        // Names are put in lower case and the inner map sorts them, so neither the spelling of a
        // name nor the order of the attributes counts here. CollectOrdered is the strict
        // comparison.
        Qz_WString name(el.GetAttrItem(a)->GetName());
        attrs[W(name.MakeLower())] = W(el.GetAttrItem(a)->GetValue());
    }
    for (int i = 0; i < e.GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = e.GetChildElement(i);
        Collect(*c, here + L"/" + W(c->GetTag()) + L"[" + std::to_wstring(i) + L"]", out);
    }
}

// Leaves out the element itself and starts at its children, since the fixture's root is "Contents"
// and the written one is "contents", and its tag is not under test.
void CollectChildren(const Qz_DOMElement& e, Tree& out)
{
    for (int i = 0; i < e.GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = e.GetChildElement(i);
        Collect(*c, L"/" + W(c->GetTag()) + L"[" + std::to_wstring(i) + L"]", out);
    }
}

// Compares twice: the fixture with what was written, as trees without order, and then the written
// text with a second writing of it, character for character.
TEST(GridCtseXml, TheFormFixturesGridsRoundTripThroughTheModel)
{
    int grids = 0;
    for (const char* path : {"tests\\formdesign_golden\\containers_in.xml", "tests\\formdesign_golden\\roundtrip_containers.xml"}) {
        SCOPED_TRACE(path);
        for (const Qz_DOMElement& element : GridContents(path)) {
            ++grids;
            QzGridCtseContents contents;
            ASSERT_EQ(1, contents.ReadContents(element));
            Qz_WString written;
            ASSERT_EQ(1, contents.GetContentsXml(written));
            Qz_XmlDOM back;
            ASSERT_EQ(1, back.LoadXML(written.GetString()));
            // Every element and attribute of the fixture comes back with its
            // value; the writer adds only the filter that it always writes.
            Tree before, after;
            CollectChildren(element, before);
            const Qz_DOMElement* root = back.FindTagRecurs(L"contents");
            ASSERT_TRUE(root);
            CollectChildren(*root, after);
            // The lookup with [] adds an empty filter where a cell has none, and the erase removes
            // it again at once, so a missing and an empty filter end up the same. Only the written
            // side is treated this way, so a fixture cell must not carry an empty filter of its
            // own. The path test also takes in sub cells, whose paths contain "/cell" as well.
            for (auto& entry : after)
                if (entry.first.find(L"/cell") != std::wstring::npos && entry.second[L"regexprfilter"].empty())
                    entry.second.erase(L"regexprfilter");
            EXPECT_EQ(before, after);
            // And what the model writes it reads back to the same text.
            QzGridCtseContents again;
            ASSERT_EQ(1, again.LoadContentsXml(written.GetString()));
            EXPECT_EQ(W(written), ContentsXml(again));
        }
    }
    // Without this the test would pass having checked nothing if the fixtures were missing their
    // grids.
    EXPECT_GE(grids, 2);
}

// Contents read and written again keep what the user did not change: the
// attribute order and texts of every element as read, attributes that read
// as their defaults and attributes that the reader does not take. An edit
// changes only the attribute of the edited value.
TEST(GridCtseXml, AnEditChangesOnlyTheEditedAttribute)
{
    const std::wstring golden = ReadAsciiText("tests\\gridctse_golden\\contents_kept.xml");
    ASSERT_FALSE(golden.empty());
    // The new text must equal the golden one with "before" replaced by "after", so each case also
    // proves that the rest stayed as it was. Setting red on a colour read as #FF0000 leaves
    // #FF0000 in place, because the value is the same; going back to a default removes the
    // attribute together with the space before it. A new text goes in at the end, behind the
    // unknown note attribute, but a new span goes in right after col.
    struct {
      const wchar_t* what;
      int column, band, index;  // a column edit when band is -1
      const wchar_t* name;
      const wchar_t* value;
      const wchar_t* before;
      const wchar_t* after;
    } cases[] = {
        {L"a text on a cell that shows its column", 0, GB_BODY, 0, L"text", L"Hi",
         L"<cell col=\"0\" colid=\"CODE\" display=\"text\" row=\"0\" RegExprFilter=\"\" note=\"kept\"/>",
         L"<cell col=\"0\" colid=\"CODE\" display=\"text\" row=\"0\" RegExprFilter=\"\" note=\"kept\" text=\"Hi\"/>"},
        {L"a colour changed", 0, GB_HEAD, 0, L"bkcolor", L"#123456",
         L"bkcolor=\"#FF0000\"", L"bkcolor=\"#123456\""},
        {L"a colour set again to its own value", 0, GB_HEAD, 0, L"bkcolor", L"red", L"bkcolor=\"#FF0000\"", L"bkcolor=\"#FF0000\""},
        {L"an alignment back to its default", 0, GB_HEAD, 1, L"align", L"default", L" align=\"CENTER\"", L""},
        {L"an alignment in other letters", 0, GB_HEAD, 1, L"align", L"center", L"align=\"CENTER\"", L"align=\"CENTER\""},
        {L"a second value after the source's", 0, GB_BODY, 1, L"ComboText", L"NAME", L"combodata=\"CODE\"/>",
         L"combodata=\"CODE\" combotext=\"NAME\"/>"},
        {L"a row read as 0 moved down", 0, GB_BODY, 0, L"row", L"1", L"row=\"0\"", L"row=\"1\""},
        {L"a span given to a cell read without one goes in after its column", 0, GB_HEAD, 0, L"colspan", L"2",
         L"col=\"0\" text=\"Code\"", L"col=\"0\" colspan=\"2\" text=\"Code\""},
        {L"a row given to a cell read with a span goes in between its column and span", 0, GB_BODY, 2, L"row", L"3",
         L"col=\"2\" colspan=\"1\"", L"col=\"2\" row=\"3\" colspan=\"1\""},
        {L"a column width", 0, -1, 0, L"width", L"70", L"<col width=\"60\" style=\"fix\"/>", L"<col width=\"70\" style=\"fix\"/>"},
        {L"a right column unfixed", 2, -1, 0, L"fix", L"None", L"<col fix=\"right\" width=\"40\" tag=\"r\"/>",
         L"<col width=\"40\" tag=\"r\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QzGridCtseContents contents;
        ASSERT_EQ(1, contents.LoadContentsXml(golden.c_str()));
        QzGridCtseForm* f = contents.GetFormat(0);
        // A column edit uses only the column number and a cell edit only band and index; the other
        // numbers in the case are fillers.
        if (c.band < 0) f->SetColumnProperty(nullptr, c.column, c.name, c.value, 1);
        else f->SetCellProperty(nullptr, c.band, c.index, c.name, c.value, 1);
        std::wstring expected = golden;
        // Finds the first occurrence only, so "before" has to be long enough to hit the edited
        // element and not an earlier one that looks alike. A fragment that is no longer in the
        // golden file stops the test in the check that follows.
        const size_t at = expected.find(c.before);
        ASSERT_NE(std::wstring::npos, at);
        expected.replace(at, wcslen(c.before), c.after);
        EXPECT_EQ(expected, ContentsXml(contents));
    }
}

// Elements made by the user have no text that was read, so they follow the writer's defaults even
// inside contents whose other elements are kept as read.
TEST(GridCtseXml, NewCellsAndColumnsAreWrittenInTheWritersForm)
{
    QzGridCtseContents contents;
    ASSERT_EQ(1, contents.LoadContentsXml(ReadAsciiText("tests\\gridctse_golden\\contents_kept.xml").c_str()));
    QzGridCtseForm* f = contents.GetFormat(0);
    f->AddNewColumn(nullptr, 0, 1);
    // The inner call adds the cell and returns its index, which the outer call then uses. The
    // summary band comes into being with this first cell.
    f->SetCellProperty(nullptr, GB_SUMMARY, f->AddNewCell(nullptr, GB_SUMMARY, 0, 1), L"bkcolor", L"#FF0000", 1);
    const std::wstring written = ContentsXml(contents);
    // The closing tag is part of the searched text, so this also shows that the new column is the
    // last one, with the default width of 80 and the writer's indentation.
    EXPECT_NE(std::wstring::npos, written.find(L"\t\t\t<col width=\"80\"/>\r\n\t\t</columns>"));
    // The colour was given as #FF0000 and is written as "red": with no source spelling to keep,
    // the writer chooses its own name for it.
    EXPECT_NE(std::wstring::npos, written.find(L"<summary>\r\n\t\t\t<cell col=\"0\" bkcolor=\"red\" display=\"normal\" RegExprFilter=\"\"/>"));
}

// What a cell shows comes from the last of its text and expression in the
// element; writing keeps it whichever way the cell came to hold both.
TEST(GridCtseXml, ACellKeepsShowingItsTextOrItsExpression)
{
    // Where a case has fewer than two edits, the remaining pairs are null and are skipped in the
    // loop, so the first two cases test the reading alone.
    struct {
      const wchar_t* what;
      const wchar_t* cell;
      const wchar_t* edits[2][2];
      int kind;
    } cases[] = {
        {L"read text last", L"<cell col=\"0\" expr=\"a\" text=\"b\"/>", {{nullptr, nullptr}}, QZ_GRIDCONTENT_TEXT},
        {L"read expression last", L"<cell col=\"0\" text=\"b\" expr=\"a\"/>", {{nullptr, nullptr}}, QZ_GRIDCONTENT_EXPR},
        {L"a text set after the expression", L"<cell col=\"0\"/>", {{L"expr", L"a"}, {L"text", L"b"}}, QZ_GRIDCONTENT_TEXT},
        {L"an expression set after the text", L"<cell col=\"0\"/>", {{L"text", L"b"}, {L"expr", L"a"}}, QZ_GRIDCONTENT_EXPR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = FormatFromXml((std::wstring(L"<format><columns><col/></columns><body>") + c.cell + L"</body></format>").c_str());
        ASSERT_TRUE(f);
        for (const auto& e : c.edits)
            if (e[0]) f->SetCellProperty(nullptr, GB_BODY, 0, e[0], e[1], 1);
        ASSERT_EQ(c.kind, f->GetCell(GB_BODY, 0)->kind);
        // The first pass writes the cell as it was read or edited, the second writes what came
        // from the first pass's own text. An order that changed on every writing would slip
        // through a single pass.
        for (int pass = 0; pass < 2; ++pass) {
            Qz_DOMElement format;
            f->WriteXml(format);
            Qz_WString text;
            // Saves only the children of the bare element, so the format tag has to be put around
            // them again before the text can be read.
            format.GetChildList()->Save(text, 1, 1, 0);
            // Replaces the format under test with the one just read, which is what makes the
            // second pass start from written text.
            f = FormatFromXml((L"<format>" + W(text) + L"</format>").c_str());
            ASSERT_TRUE(f);
            EXPECT_EQ(c.kind, f->GetCell(GB_BODY, 0)->kind);
        }
    }
}

// The attributes of each element in order, names as written.
void CollectOrdered(const Qz_DOMElement& e, std::vector<std::wstring>& out)
{
    // Parents come before their children and siblings in their order, one line of text for each
    // element. Names keep their letters and attributes their order, so this sees differences that
    // Collect deliberately ignores.
    std::wstring s = W(e.GetTag());
    Qz_DOMElement& el = const_cast<Qz_DOMElement&>(e);
    for (int a = 0; a < el.GetAttrCount(); ++a)
        s += L" " + W(el.GetAttrItem(a)->GetName()) + L"=" + W(el.GetAttrItem(a)->GetValue());
    out.push_back(s);
    for (int i = 0; i < e.GetChildElementCount(); ++i) CollectOrdered(*e.GetChildElement(i), out);
}

// Stricter than the round trip through trees: no filter is taken out before comparing, so a cell
// read without one must come back without one, and attribute order and spelling must survive too.
TEST(GridCtseXml, TheFormFixturesGridsComeBackUnchanged)
{
    int grids = 0;
    for (const char* path : {"tests\\formdesign_golden\\containers_in.xml", "tests\\formdesign_golden\\roundtrip_containers.xml"}) {
        SCOPED_TRACE(path);
        for (const Qz_DOMElement& element : GridContents(path)) {
            ++grids;
            QzGridCtseContents contents;
            ASSERT_EQ(1, contents.ReadContents(element));
            Qz_WString written;
            ASSERT_EQ(1, contents.GetContentsXml(written));
            Qz_XmlDOM back;
            ASSERT_EQ(1, back.LoadXML(written.GetString()));
            const Qz_DOMElement* root = back.FindTagRecurs(L"contents");
            ASSERT_TRUE(root);
            std::vector<std::wstring> before, after;
            for (int i = 0; i < element.GetChildElementCount(); ++i) CollectOrdered(*element.GetChildElement(i), before);
            for (int i = 0; i < root->GetChildElementCount(); ++i) CollectOrdered(*root->GetChildElement(i), after);
            EXPECT_EQ(before, after);
        }
    }
    EXPECT_GE(grids, 2);
}

}  // namespace

namespace {
// An edit recorded and then set back from its undo elements (the former
// values, last first) writes the contents exactly as read.
TEST(GridCtseXml, AnUndoneEditWritesTheTextAsRead)
{
    const std::wstring golden = ReadAsciiText("tests\\gridctse_golden\\contents_kept.xml");
    ASSERT_FALSE(golden.empty());
    // The values are chosen to differ from what the golden file holds, which the check after the
    // edit enforces for each case. They cover changed, newly added and emptied attributes, since
    // undo has to restore the place of an attribute as well as its value.
    struct {
      int band, index;
      const wchar_t* name;
      const wchar_t* value;
    } cases[] = {
        {GB_HEAD, 0, L"bkcolor", L"#123456"}, {GB_HEAD, 0, L"Color", L"-1"}, {GB_HEAD, 0, L"display", L"number"},
        {GB_HEAD, 1, L"align", L"left"}, {GB_HEAD, 1, L"font", L"Tahoma,10"}, {GB_HEAD, 1, L"text", L"Other"},
        {GB_HEAD, 1, L"colspan", L"1"}, {GB_BODY, 0, L"row", L"1"}, {GB_BODY, 0, L"RegExprFilter", L"[a-z]"},
        {GB_BODY, 0, L"colid", L""}, {GB_BODY, 1, L"combocol", L"X"}, {GB_BODY, 1, L"text", L"c"},
        {GB_BODY, 2, L"text", L"w"}, {GB_BODY, 2, L"bkcolor", L"red"},
        {GB_BODY, 2, L"colspan", L"2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.value);
        QzGridCtseContents contents;
        ASSERT_EQ(1, contents.LoadContentsXml(golden.c_str()));
        QzGridCtseForm* f = contents.GetFormat(0);
        qgcUndoItem undo;
        ASSERT_EQ(1, f->SetCellProperty(&undo, c.band, c.index, c.name, c.value, 0));
        // Shows that the edit did reach the text. Otherwise the comparison at the end would hold
        // without any undo.
        ASSERT_NE(golden, ContentsXml(contents));
        // One edit may record more than one element. Going from the last to the first ends on the
        // oldest value should the same property occur twice.
        for (int i = undo.GetCount() - 1; i >= 0; --i) {
            Qz_DOMElement* e = undo.GetElement(i);
            // The undo element carries all that is needed to repeat the call: type is the band,
            // idx the cell index, id the property name and val its former value. The replay passes
            // null for the undo item, so the list being walked does not grow.
            f->SetCellProperty(nullptr, e->GetAttrStr(L"type").ToInteger(), e->GetAttrStr(L"idx").ToInteger(),
                               e->GetAttrStr(L"id"), e->GetAttrStr(L"val"), 1);
        }
        EXPECT_EQ(golden, ContentsXml(contents));
    }
}

// A cell or column deleted and put back from its saved element, as undo
// does, is written as it was read, its sub cells and unknown attributes too.
TEST(GridCtseXml, ADeletionUndoneWritesTheTextAsRead)
{
    const std::wstring golden = ReadAsciiText("tests\\gridctse_golden\\contents_kept.xml");
    ASSERT_FALSE(golden.empty());
    // Band -1 stands for the columns, as in the table of edits above; the casts give the list a
    // single element type.
    for (int band : {-1, (int)GB_HEAD, (int)GB_BODY}) {
        for (int index = 0; index < 3; ++index) {
            // One number names the case: column 1, for example, is -10 + 1 = -9.
            SCOPED_TRACE(band * 10 + index);
            QzGridCtseContents contents;
            ASSERT_EQ(1, contents.LoadContentsXml(golden.c_str()));
            QzGridCtseForm* f = contents.GetFormat(0);
            // Not every band has three cells; an index past the last one is no case.
            if (band > 0 && !f->GetCell(band, index)) continue;
            // (The right column is reached by a head cell; fixing it again
            // while that cell is there is refused, as for any column.)
            if (band < 0 && index == 2) continue;
            qgcUndoItem undo;
            if (band < 0) f->DeleteColumn(&undo, index);
            else f->DeleteCell(&undo, band, index);
            ASSERT_EQ(1, undo.GetCount());
            // The saved column or cell is the first child of the undo element and is read through
            // this pointer below, so the undo item has to live until the element has been put
            // back.
            const Qz_DOMElement* saved = undo.GetElement(0)->GetChildElement(0);
            ASSERT_TRUE(saved);
            if (band < 0) {
                // Putting back takes two steps, for a column as for a cell: a default one is
                // inserted at the old index to make room, then it is filled from the saved
                // element. Filling without the insert would overwrite the neighbour that moved up.
                f->InsertColumn(nullptr, Qz_GridUnit(), index, 0);
                f->SetColumnFromXml(index, *saved);
            } else {
                f->InsertCell(nullptr, Qz_GridCell(), band, index, 0);
                f->SetCellFromXml(nullptr, band, index, *saved, 1);
            }
            EXPECT_EQ(golden, ContentsXml(contents));
        }
    }
}

// A cell read with a width sets its columns' width; the width kept on the
// cell must not set a column back that the user widened since.
TEST(GridCtseXml, AWidthReadOnACellFollowsTheColumns)
{
    const struct {
      const wchar_t* what;
      int columnWidth;  // set on the column after reading; 0 none
      int expected;  // the column's width when the written text is read
    } cases[] = {{L"unchanged", 0, 100}, {L"the column widened", 120, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = FormatFromXml(L"<format><columns><col width=\"80\"/></columns><body><cell col=\"0\" width=\"100\"/></body></format>");
        ASSERT_TRUE(f);
        // The cell's width of 100 wins over the 80 of the column element on reading; the test
        // relies on this start.
        ASSERT_EQ(100, f->GetColumn(0)->width);
        if (c.columnWidth) f->SetColumnWidth(nullptr, 0, c.columnWidth, 1);
        Qz_DOMElement format;
        f->WriteXml(format);
        Qz_WString text;
        format.GetChildList()->Save(text, 1, 1, 0);
        // Reading the written text again is the real check. Had the cell still carried its 100
        // after the column was set to 120, this reading would bring the column back to 100.
        auto back = FormatFromXml((L"<format>" + W(text) + L"</format>").c_str());
        ASSERT_TRUE(back);
        EXPECT_EQ(c.expected, back->GetColumn(0)->width) << W(text);
    }
}

// Elements the reader does not take come back with the format; the
// clipboard's own marker element is not taken for one of them.
// Every format that loads is written so that it loads again the same: an
// empty columns element stays with what else the format holds.
TEST(GridCtseXml, AFormatWithoutColumnsIsWrittenSoThatItLoadsAgain)
{
    // The texts combine an empty columns element, in its short and long form, with an unknown
    // element, an empty band, and a second format without children, plus one ordinary format for
    // comparison.
    const wchar_t* const texts[] = {
        L"<contents><format id=\"A\"><columns/><note a=\"1\"/></format></contents>",
        L"<contents><format id=\"A\"><columns></columns><summary/><note a=\"1\"/></format><format id=\"B\"/></contents>",
        L"<contents><format id=\"A\"><columns><col width=\"20\"/></columns></format></contents>",
        L"<contents><format id=\"A\"><columns/></format><format id=\"B\"/></contents>",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(W(text));
        QzGridCtseContents first;
        ASSERT_EQ(1, first.LoadContentsXml(text));
        const std::wstring written = ContentsXml(first);
        QzGridCtseContents second;
        ASSERT_EQ(1, second.LoadContentsXml(written.c_str())) << W(written.c_str());
        EXPECT_EQ(first.GetFormatCount(), second.GetFormatCount());
        EXPECT_EQ(written, ContentsXml(second));
        // Both sides are yes or no: the note must be in the written text exactly when it was in
        // the source.
        EXPECT_EQ(std::wstring(text).find(L"note") != std::wstring::npos, written.find(L"<note a=\"1\"/>") != std::wstring::npos)
            << written;
        // Searched without its closing bracket, so that the empty and the filled form both match.
        // The element matters because a format that has other content but no columns can be
        // refused on loading, as the head-only case in ReadingRules shows.
        EXPECT_NE(std::wstring::npos, written.find(L"<columns")) << "the columns element is gone: " << W(written.c_str());
        EXPECT_EQ(std::wstring(text).find(L"id=\"B\"") != std::wstring::npos,
                  written.find(L"<format id=\"B\"/>") != std::wstring::npos) << W(written.c_str());
    }
}

TEST(GridCtseXml, AFormatKeepsTheElementsItDoesNotRead)
{
    auto f = FormatFromXml(L"<format><columns><col/></columns><note a=\"1\"/><clibboarded cb_ct=\"1\"/></format>");
    ASSERT_TRUE(f);
    // Writes from a copy and not from the format that was read, so the kept elements have to
    // travel with CopyFrom as well.
    QzGridCtseForm copy;
    copy.CopyFrom(*f);
    Qz_DOMElement format;
    copy.WriteXml(format);
    Qz_WString text;
    format.GetChildList()->Save(text, 1, 1, 0);
    EXPECT_NE(std::wstring::npos, W(text).find(L"<note a=\"1\"/>"));
    EXPECT_EQ(std::wstring::npos, W(text).find(L"clibboarded"));
}

// Drops the source of the cell and of all sub cells below it. Each holds its own, so one that was
// left would still be written as it was read, in the middle of the writer's form.
void ForgetWhatWasRead(Qz_GridCell& cell)
{
    cell.source.reset();
    for (int i = 0; i < cell.subCells.Count(); ++i) ForgetWhatWasRead(*cell.subCells.GetItem(i));
}

// Without what the elements were read from, the formats are written in the
// writer's own form: the golden files hold it.
TEST(GridCtseXml, GoldenContentsInTheWritersOwnForm)
{
    // The contents without a format have a different expected file here than in the byte for byte
    // test, because there the kept source shapes the result. The rules file is already in the
    // writer's form and gives the same text either way.
    struct {
      const char* in;
      const char* out;
    } cases[] = {
        {"tests\\gridctse_golden\\contents_rules.xml", "tests\\gridctse_golden\\contents_rules.xml"},
        {"tests\\gridctse_golden\\contents_noformat_in.xml", "tests\\gridctse_golden\\contents_noformat_written.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const std::wstring in = ReadAsciiText(c.in), expected = ReadAsciiText(c.out);
        ASSERT_FALSE(expected.empty());
        QzGridCtseContents contents;
        ASSERT_EQ(1, contents.LoadContentsXml(in.c_str()));
        for (int i = 0; i < contents.GetFormatCount(); ++i) {
            QzGridCtseForm* f = contents.GetFormat(i);
            // GetColumn hands out const columns; the cast is needed to clear the source, and no
            // other value is touched.
            for (int col = 0; col < f->GetColumnCount(); ++col) const_cast<Qz_GridUnit*>(f->GetColumn(col))->source.reset();
            // Relies on the bands from GB_HEAD to GB_SUMMARY being consecutive numbers.
            // GetCellSafe gives null past the last cell, which ends the inner loop and also covers
            // a band that has no cells.
            for (int band = GB_HEAD; band <= GB_SUMMARY; ++band)
                for (int k = 0; f->GetCellSafe(band, k); ++k) ForgetWhatWasRead(*f->GetCellSafe(band, k));
        }
        EXPECT_EQ(expected, ContentsXml(contents));
    }
}
}  // namespace
