// The tables of the container components, row by row against the tables
// the classes must answer.
#include "container_test_support.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

// Works on its own copy, one character at a time. Two jobs rest on it: comparing values without
// regard to case in BoolOf, Same and OtherValue, and giving the table lookups an all-lower
// spelling that must find the same row.
std::wstring Lower(std::wstring s)
{
    for (auto& c : s) c = (wchar_t)towlower(c);
    return s;
}
// Counterpart of Lower for the lookup checks: a row asked for as "TABINDEX" has to come back as
// the same pointer as "TabIndex".
std::wstring Upper(std::wstring s)
{
    for (auto& c : s) c = (wchar_t)towupper(c);
    return s;
}

// One row of the shared property table: the first columns, how values of
// the row compare ('n' number, 'b' truth value, 'c' colour, 'f' font, 't'
// text, 'i' text without case, 'N' font name, 'S' font size, 'x' contents)
// and each class's column: "yes", "-" or changes ("t=2;d=...;c=...;e=...;ro;own").
struct SpecRow {
    // Compared exactly with the name the class holds, although the lookups themselves ignore case.
    const wchar_t* name;
    int type;
    const wchar_t* def;
    // Comma-separated, or empty when the row offers no fixed choices. For kind 'i', OtherValue
    // picks its test value from this list, so the order of the entries decides which one gets
    // written.
    const wchar_t* choices;
    int cat;
    const wchar_t* desc;  // null: the name and " Property"
    char kind;
    // Indexed by the cls argument of RowsOf and CheckProperties: 0, 1 and 2 in the order named
    // here. A "-" means the class must not count the row at all.
    const wchar_t* cls[3];  // MultiLineTab, MultiLineTabPage, TabPage
};

// Every text here is compared character for character, so spellings such as "WrokArea Property" or
// "BKColor Property" are part of what the classes must answer. Adding or removing a row for a
// class also changes the count passed by that class's test (55, 52 and 53).
const SpecRow kRows[] = {
    {L"ID", 1, L"", L"", 5, nullptr, 't', {L"yes", L"yes", L"yes"}},
    {L"Color", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"BkColor", 7, L"-1", L"", 2, L"BKColor Property", 'c', {L"yes", L"yes", L"yes"}},
    {L"DisableColor", 7, L"-1", L"", 2, L"DISABLECOLOR Property", 'c', {L"yes", L"-", L"-"}},
    {L"DisableBkColor", 7, L"-1", L"", 2, nullptr, 'c', {L"e=DISABLEBKCOLOR Property", L"yes", L"yes"}},
    {L"DkShadowColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"Hilight3dColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"HilightColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"HilightTextColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"ShadowColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"Face3dColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"Light3dColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"ArrowColor", 5, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"ScrollbarColor", 5, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"Visible", 5, L"TRUE", L"", 1, nullptr, 'b', {L"t=2;e=VISIBLE Property", L"yes", L"yes"}},
    {L"Enable", 2, L"TRUE", L"", 1, nullptr, 'b', {L"e=ENABLE Property", L"yes", L"yes"}},
    {L"Left", 5, L"0", L"", 3, nullptr, 'n', {L"t=0;e=LEFT Property", L"yes", L"yes"}},
    {L"Top", 5, L"0", L"", 3, nullptr, 'n', {L"t=0;e=TOP Property", L"yes", L"yes"}},
    {L"Right", 5, L"0", L"", 3, nullptr, 'n', {L"t=0;e=RIGHT Property", L"yes", L"yes"}},
    {L"Bottom", 5, L"0", L"", 3, nullptr, 'n', {L"t=0;e=BOTTOM Property", L"yes", L"yes"}},
    {L"Width", 5, L"0", L"", 3, nullptr, 'n', {L"t=0;e=WIDTH Property", L"yes", L"yes"}},
    {L"Height", 5, L"0", L"", 3, nullptr, 'n', {L"t=0;e=HEIGHT Property", L"yes", L"yes"}},
    {L"FontName", 5, L"Default", L"", 0, nullptr, 'N', {L"d=;e=FONTNAME Property", L"yes", L"yes"}},
    {L"FontSize", 5, L"-1", L"", 0, nullptr, 'S', {L"d=;e=FONTSIZE Property", L"yes", L"yes"}},
    {L"DisplayFontName", 4, L"", L"", 0, nullptr, 't', {L"ro", L"ro", L"ro"}},
    {L"DisplayFontSize", 4, L"", L"", 0, nullptr, 't', {L"ro", L"ro", L"ro"}},
    {L"FixedFont", 6, L"", L"", 0, L"Fixed FONT Property", 'f', {L"yes", L"yes", L"yes"}},
    {L"ToolTipText", 5, L"", L"", 5, nullptr, 't', {L"t=1", L"yes", L"yes"}},
    {L"Style", 21, L"", L"", 5, nullptr, 't', {L"yes", L"yes", L"yes"}},
    {L"BorderColor", 7, L"-1", L"", 2, L"BORDERCOLOR Property", 'c', {L"yes", L"-", L"t=5;d=0;e=BorderColor Property"}},
    {L"UserData", 1, L"", L"", 5, nullptr, 't', {L"yes", L"yes", L"yes"}},
    {L"TabOrder", 5, L"", L"", 5, nullptr, 'n', {L"t=0", L"yes", L"yes"}},
    {L"TabStop", 2, L"TRUE", L"", 1, nullptr, 'b', {L"yes", L"-", L"-"}},
    {L"DropMode", 2, L"FALSE", L"", 1, nullptr, 'b', {L"yes", L"-", L"-"}},
    {L"DragMode", 2, L"FALSE", L"", 1, nullptr, 'b', {L"yes", L"-", L"-"}},
    {L"DragImageID", 3, L"", L"", 1, nullptr, 't', {L"yes", L"-", L"-"}},
    {L"LayoutRtl", 15, L"Language", L"Language,False,True", 2, nullptr, 'i', {L"yes", L"-", L"yes"}},
    {L"WindowColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"ButtonColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"EditColor", 7, L"-1", L"", 2, nullptr, 'c', {L"yes", L"yes", L"yes"}},
    {L"Border", 5, L"SUNKEN", L"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", 2, nullptr, 'i',
     {L"t=15;d=DEFAULT;c=Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default;e=BORDER Property", L"yes", L"yes"}},
    {L"Font", 6, L"Default,-1", L"", 0, nullptr, 'f', {L"d=;e=FONT Property", L"yes", L"yes"}},
    {L"BKSelColor", 7, L"-1", L"", 2, L"BKSELCOLOR Property", 'c', {L"yes", L"-", L"-"}},
    {L"SelColor", 7, L"", L"", 2, L"SELCOLOR Property", 'c', {L"yes", L"-", L"-"}},
    {L"MouseOverColor", 7, L"", L"", 2, L"MOUSEOVERCOLOR Property", 'c', {L"yes", L"-", L"-"}},
    {L"TabIndex", 0, L"0", L"", 5, L"TABINDEX Property", 'n', {L"yes", L"-", L"-"}},
    {L"PreLoad", 2, L"FALSE", L"", 1, L"PRELOAD Property", 'b', {L"yes", L"-", L"-"}},
    {L"Contents", 10, L"", L"", 1, nullptr, 'x', {L"t=25;k=5", L"yes", L"yes"}},
    {L"FixedImage", 2, L"TRUE", L"", 1, nullptr, 'b', {L"yes", L"-", L"-"}},
    {L"SelectFont", 6, L"", L"", 1, nullptr, 'f', {L"yes", L"-", L"-"}},
    {L"TabCount", 4, L"", L"", 5, nullptr, 'n', {L"ro", L"-", L"-"}},
    {L"TabButtonBorder", 15, L"DEFAULT", L"Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default", 2, nullptr, 'i',
     {L"yes", L"-", L"-"}},
    {L"TabButtonLocation", 15, L"DEFAULT", L"Default,Top,Left,Right,Bottom", 2, nullptr, 'i', {L"yes", L"-", L"-"}},
    {L"MultiLine", 2, L"TRUE", L"", 1, nullptr, 'b', {L"yes", L"-", L"-"}},
    {L"KeepHoriz", 2, L"TRUE", L"", 1, nullptr, 'b', {L"yes", L"-", L"-"}},
    {L"DomainID", 23, L"", L"", 1, nullptr, 't', {L"-", L"yes", L"yes"}},
    {L"Scroll", 2, L"FALSE", L"", 1, nullptr, 'b', {L"-", L"yes", L"yes"}},
    {L"Status", 5, L"", L"", 5, nullptr, 't', {L"-", L"yes", L"yes"}},
    {L"Ver", 5, L"", L"", 5, L"Version Property", 't', {L"-", L"yes", L"yes"}},
    {L"SyncContents", 2, L"FALSE", L"", 5, nullptr, 'b', {L"-", L"yes", L"yes"}},
    {L"NxdAttrib", 5, L"7", L"", 5, nullptr, 't', {L"-", L"yes", L"yes"}},
    {L"WorkArea", 5, L"FALSE", L"", 5, L"WrokArea Property", 't', {L"-", L"yes", L"yes"}},
    {L"ToolTipFont", 6, L"Default,-1", L"", 0, L"TooltipFont Property", 'f', {L"-", L"yes", L"yes"}},
    {L"Expr", 1, L"", L"", 1, nullptr, 't', {L"-", L"yes", L"yes"}},
    {L"Url", 1, L"", L"", 1, nullptr, 't', {L"-", L"yes", L"t=8"}},
    {L"Text", 1, L"", L"", 1, nullptr, 't', {L"-", L"yes", L"yes"}},
    {L"ImageID", 3, L"", L"", 1, nullptr, 't', {L"-", L"yes", L"yes"}},
    {L"ImageEdgeWidth", 0, L"0", L"", 1, nullptr, 'n', {L"-", L"yes", L"yes"}},
    {L"ImageEdgeHeight", 0, L"0", L"", 1, nullptr, 'n', {L"-", L"yes", L"-"}},
    {L"Selected", 5, L"FALSE", L"", 1, nullptr, 'b', {L"-", L"yes", L"yes"}},
    {L"Title", 5, L"", L"", 5, nullptr, 't', {L"-", L"yes", L"yes"}},
};

// A row as one class has it.
struct ClassRow {
    std::wstring name, def, choices, desc;
    int type, cat;
    bool readOnly;
    char kind;
};

// Turns the shared table into the expected rows of one class: takes the common columns, then lays
// the class's own changes over them. Rows marked "-" are left out, so the size of the result is
// the number of properties the class should have.
std::vector<ClassRow> RowsOf(int cls)
{
    std::vector<ClassRow> out;
    for (const SpecRow& s : kRows) {
        std::wstring col = s.cls[cls];
        if (col == L"-") continue;
        // A null description is replaced here by the row's name plus " Property", so "Color" gives
        // "Color Property". An e= change below can still override it, as "LEFT Property" does for
        // Left in the first class.
        ClassRow r{s.name, s.def, s.choices, s.desc ? s.desc : std::wstring(s.name) + L" Property", s.type, s.cat,
                   false, s.kind};
        if (col != L"yes") {
            size_t at = 0;
            // Cuts the column at semicolons only, because a c= list holds commas of its own. For
            // Contents in the first class, "t=25;k=5" gives the parts "t=25" and "k=5", so the
            // type becomes 25 and the category 5, while default and description stay as in the
            // shared columns.
            while (at <= col.size()) {
                size_t semi = col.find(L';', at);
                std::wstring part = col.substr(at, semi == std::wstring::npos ? std::wstring::npos : semi - at);
                // A bare "d=" is a real change, not a missing one: substr(2) of a two-character
                // part is the empty string, so FontName's "Default" becomes an empty default for
                // the first class.
                if (part == L"ro") r.readOnly = true;
                else if (part.rfind(L"t=", 0) == 0) r.type = _wtoi(part.c_str() + 2);
                else if (part.rfind(L"k=", 0) == 0) r.cat = _wtoi(part.c_str() + 2);
                else if (part.rfind(L"d=", 0) == 0) r.def = part.substr(2);
                else if (part.rfind(L"c=", 0) == 0) r.choices = part.substr(2);
                else if (part.rfind(L"e=", 0) == 0) r.desc = part.substr(2);
                // No further semicolon means the last part has been handled. Without this exit,
                // the next start would be computed from npos.
                if (semi == std::wstring::npos) break;
                at = semi + 1;
            }
        }
        out.push_back(r);
    }
    return out;
}

// Only "true" in any case and "1" count as true. Any other text, including an empty one, reads as
// false.
bool BoolOf(const std::wstring& t) { return Lower(t) == L"true" || t == L"1"; }

// Tells whether the text read back means the same as the text written. A property may answer in
// another spelling than it was given, so each kind has its own notion of equal.
bool Same(char kind, const std::wstring& got, const std::wstring& set)
{
    switch (kind) {
    // _wtoi gives 0 for an empty text, so a TabOrder written with its empty default may come back
    // as "" or as "0".
    case 'n': return _wtoi(got.c_str()) == _wtoi(set.c_str());
    case 'b': return BoolOf(got) == BoolOf(set);
    case 'c': return GetColorValue(got.c_str()) == GetColorValue(set.c_str());
    // Both texts go through Qz_FontInfo first, so two spellings of one font compare equal when the
    // class writes them the same way.
    case 'f': {
        Qz_FontInfo a, b;
        a.SetStr(got.c_str());
        b.SetStr(set.c_str());
        return std::wstring(a.GetStr()) == std::wstring(b.GetStr());
    }
    case 'i': return Lower(got) == Lower(set);
    // An empty font name and "default" are the same answer. This lets the first class, whose
    // FontName default is empty, and the pages, whose default is "Default", share one rule.
    case 'N': return Lower(got.empty() ? L"default" : got) == Lower(set.empty() ? L"default" : set);
    // The same idea for sizes: empty stands for -1, so "" and "-1" match while "" and "0" do not.
    case 'S': return _wtoi(got.empty() ? L"-1" : got.c_str()) == _wtoi(set.empty() ? L"-1" : set.c_str());
    // Contents is only checked for accepting the write and answering the read. Its text is looked
    // at in ContentsBeforeCreationReadBackAsGiven.
    case 'x': return true;
    default: return got == set;
    }
}

// Gives a value to write that differs from the row's default under the rules of Same. If the two
// compared equal, a setter that stores nothing could pass the round trip. Contents is the
// exception: it gets an empty text, since Same accepts whatever comes back for it.
std::wstring OtherValue(const ClassRow& r)
{
    switch (r.kind) {
    case 'n': return L"17";
    case 'b': return BoolOf(r.def) ? L"FALSE" : L"TRUE";
    case 'c': return L"#102030";
    case 'f': return L"Arial,12,Bold,Italic";
    case 'N': return L"Arial";
    case 'S': return L"12";
    case 'x': return L"";
    case 'i': {
        // The added comma ends the last choice too, so the loop needs no special case for it. For
        // LayoutRtl, "Language" equals the default and is skipped, and "False" is returned. For
        // TabButtonLocation, "Default" matches DEFAULT without case, so the answer is "Top".
        std::wstring all = r.choices + L",";
        for (size_t at = 0, c; (c = all.find(L',', at)) != std::wstring::npos; at = c + 1) {
            std::wstring choice = all.substr(at, c - at);
            if (Lower(choice) != Lower(r.def)) return choice;
        }
        // Reached only when no choice differs from the default; the round trip then writes the
        // same value three times.
        return r.def;
    }
    // A row of the file type gets a text shaped like a path instead of free text; Url of the
    // single-line page is such a row.
    default: return r.type == QZ_VT_FILE ? L"forms/other.xml" : L"some text";
    }
}

// Cuts each character down to a char for gtest messages, which is enough for the plain ASCII names
// and values of these tables.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Checks one object against its expected rows in three ways: the fixed columns of each row, a
// write and read round trip through the object, and the order of the whole map. A failing ASSERT
// leaves only this function, so the calling test still goes on to methods and events.
void CheckProperties(Qz_ExprObject& obj, int cls, int expectedCount)
{
    std::vector<ClassRow> rows = RowsOf(cls);
    // First checks the expected table itself against the number written in the test, then the
    // object against the same number. As each expected row must also be found below, equal counts
    // leave no room for an extra property in the class.
    ASSERT_EQ((int)rows.size(), expectedCount);
    ASSERT_EQ(obj.GetObjPropMapCount(), expectedCount);
    for (const ClassRow& r : rows) {
        SCOPED_TRACE(Narrow(r.name));
        const _EXPR_OBJPROP_INFO* row = obj.FindObjPropInfo(r.name.c_str());
        ASSERT_NE(row, nullptr);
        // The lookup has to ignore case and lead to the very same row, so pointers are compared
        // rather than contents.
        EXPECT_EQ(obj.FindObjPropInfo(Lower(r.name).c_str()), row);
        EXPECT_EQ(obj.FindObjPropInfo(Upper(r.name).c_str()), row);
        EXPECT_EQ(std::wstring(row->name), r.name);
        EXPECT_EQ(row->type, r.type);
        EXPECT_EQ(std::wstring(row->defText), r.def);
        EXPECT_EQ(std::wstring(row->enumText), r.choices);
        EXPECT_EQ(std::wstring(row->desc), r.desc);
        EXPECT_EQ(row->category, r.cat);
        EXPECT_EQ(row->n72, -1);
        EXPECT_EQ(row->n76 | row->n80 | row->n96, 0);
        ASSERT_NE(row->get, nullptr);
        // The setter is missing exactly on the read-only rows: the two font display rows, and
        // TabCount for the first class.
        EXPECT_EQ(row->set == nullptr, r.readOnly);
        Qz_Variant v;
        // A write must be refused with QZ_ERR_READONLY, yet reading still succeeds. The value is
        // not compared, since it is computed by the object and has no default to hold it to. The
        // continue keeps such rows out of the round trip.
        if (r.readOnly) {
            EXPECT_EQ(obj.SetProperty(r.name.c_str(), nullptr, Qz_Variant(L"1")), (int)QZ_ERR_READONLY);
            EXPECT_EQ(obj.GetProperty(r.name.c_str(), nullptr, v), 0);
            continue;
        }
        // Default, another value, default again: the middle write shows that the setter really
        // stores, and the last one that the property can be brought back. For Visible this writes
        // TRUE, FALSE, TRUE.
        for (const std::wstring& value : {r.def, OtherValue(r), r.def}) {
            int rc = obj.SetProperty(r.name.c_str(), nullptr, Qz_Variant(value.c_str()));
            // QZ_PROP_UNCHANGED is as good as 0 here, because a write may repeat the value the
            // object already holds; the read that follows decides whether the value is right.
            EXPECT_TRUE(rc == 0 || rc == (int)QZ_PROP_UNCHANGED) << Narrow(value) << " rc " << std::hex << rc;
            ASSERT_EQ(obj.GetProperty(r.name.c_str(), nullptr, v), 0);
            std::wstring got = v.ToString().GetString();
            EXPECT_TRUE(Same(r.kind, got, value)) << "set " << Narrow(value) << " got " << Narrow(got);
        }
    }
    // The rows are sorted in place, once: the map stays the same array.
    _EXPR_OBJPROP_INFO* map = obj.GetObjPropertyMap();
    // Strictly less, so this proves two things at once: the names ascend under
    // QzCompareTableNames, and no name occurs twice.
    for (int i = 1; i < expectedCount; ++i) EXPECT_LT(QzCompareTableNames(map[i - 1].name, map[i].name), 0);
    EXPECT_EQ(obj.GetObjPropertyMap(), map);
}

struct SpecMethod {
    const wchar_t* name;
    // argc counts the optional arguments too: InsertTab has 5, although its usage text puts four
    // of them in brackets.
    int argc, n76;
    const wchar_t* usage;
    // Say who has the method: the tab itself, or the pages, where both page classes share one
    // flag.
    bool tab, pages;
};
const SpecMethod kMethods[] = {
    {L"Click", 0, 0, L"Click()", true, true},
    {L"IsComposite", 0, 1, L"IsComposite()", true, true},
    {L"SetFocus", 0, 0, L"SetFocus()", true, true},
    {L"SetFont", 3, 0, L"SetFont(strFontName,nFontSize,strType)", true, true},
    {L"MoveWindow", 4, 0, L"MoveWindow(nLeft,nTop,nWidth,nHeight)", true, true},
    {L"GetForm", 0, 1, L"GetForm()", true, true},
    {L"IsExistVar", 2, 1, L"IsExistVar(strVarID[,bSearchAllFlag])", false, true},
    {L"IsExistFunc", 2, 1, L"IsExistFunc(strFuncID[,bSearchAllFlag])", false, true},
    {L"ResizeScroll", 0, 0, L"ResizeScroll()", false, true},
    {L"DeleteTab", 1, 0, L"DeleteTab(nIdx)", true, false},
    {L"InsertTab", 5, 0, L"InsertTab(strID[,nIdx[,strURL[,strText[,strImage]]]])", true, false},
    {L"GetIndex", 2, 1, L"GetIndex(nXPos,nYPos)", true, false},
    {L"GetItem", 1, 1, L"GetItem(nIdx)", true, false},
    {L"MoveTab", 2, 1, L"MoveTab(nFromIdx,nToIdx)", true, false},
};

// Looks up every listed method, including those the object must not have. The tab has to answer 11
// of them and a page 9.
void CheckMethods(Qz_ExprObject& obj, bool isTab)
{
    int expected = 0;
    for (const SpecMethod& m : kMethods) {
        SCOPED_TRACE(Narrow(m.name));
        bool has = isTab ? m.tab : m.pages;
        const _EXPR_OBJMETHOD_INFO* row = obj.FindObjMethodInfo(Lower(m.name).c_str());
        // A method of the other kind of object must not be found, so DeleteTab is unknown to a
        // page and ResizeScroll to the tab.
        if (!has) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ++expected;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(obj.FindObjMethodInfo(Upper(m.name).c_str()), row);
        EXPECT_EQ(obj.FindObjMethodInfo(m.name), row);
        EXPECT_EQ(row->n68, -1);
        EXPECT_EQ(row->argc, m.argc);
        EXPECT_EQ(row->n76, m.n76);
        EXPECT_EQ(std::wstring(row->usage), m.usage);
        EXPECT_NE(row->fn, nullptr);
    }
    // Comparing the total with the rows found catches a method that the class has but this table
    // does not list.
    EXPECT_EQ(obj.GetObjMethodMapCount(), expected);
}

struct SpecEvent {
    const wchar_t* name;
    int id, n68, n72;
    // The mark is cut off before the text is compared; it only selects the row type that
    // CheckEvents expects.
    const wchar_t* tabUsage;  // null: none; a leading '!' marks a hidden row
    const wchar_t* pageUsage;
};
// Usage texts are matched exactly, including "Oninit(obj)" for the pages and the blank at the end
// of the tab's OnMouseDown. Tidying a text here without changing the class makes the test fail.
const SpecEvent kEvents[] = {
    {L"OnActivate", 99922, 0, 0, L"OnActivate(obj)", L"OnActivate(obj)"},
    {L"OnChanging", 99912, 0, 2, L"OnChanging(obj,nOldIndex,nNewIndex)", nullptr},
    {L"OnChanged", 99903, 0, 2, L"OnChanged(obj,nOldIndex,nNewindex)", nullptr},
    {L"OnClick", 99907, 0, 0, L"OnClick(obj,nButton,nX,nY)", L"OnClick(obj,nX,nY)"},
    {L"OnFocus", 99905, 0, 0, L"OnFocus(obj)", L"OnFocus(obj)"},
    {L"OnKillFocus", 99906, 0, 0, L"OnKillFocus(obj)", L"OnKillFocus(obj)"},
    {L"OnInit", 0, 0, 0, L"!OnInit(obj)", L"Oninit(obj)"},
    {L"OnLoadCompleted", 1, 0, 0, L"!OnLoadCompleted(obj)", L"OnLoadCompleted(obj)"},
    {L"OnError", 2, 0, 0, L"!OnError(obj,nErrorCode,strErrorMsg)", L"OnError(obj,nErrorCode,strErrorMsg)"},
    {L"OnUnloadCompleted", 3, 0, 0, L"!OnUnloadCompleted(obj)", L"OnUnloadCompleted(obj)"},
    {L"OnDeactivate", 99923, 0, 0, L"OnDeactivate(obj)", L"OnDeactivate(obj)"},
    {L"OnKeyDown", 99904, 0, 0, L"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)",
     L"OnKeyDown(obj,objSender,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)"},
    {L"OnRButtonDown", 99926, 0, 0, L"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)", L"OnRButtonDown(obj,nPosX,nPosY)"},
    {L"OnRButtonUp", 99933, 0, 0, L"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)", L"OnRButtonUp(obj,nPosX,nPosY)"},
    {L"OnMouseDown", 99918, 0, 0, L"OnMouseDown(obj,nButton,nX,nY) ", L"OnMouseDown(obj,nButton,nX,nY)"},
    {L"OnMouseUp", 99919, 0, 0, L"OnMouseUp(obj,nButton,nX,nY)", L"OnMouseUp(obj,nButton,nX,nY)"},
    {L"OnSize", 99921, 0, 0, L"OnSize(obj,nCx,nCy)", L"OnSize(obj,nCx,nCy)"},
    {L"OnMouseOver", 99931, 0, 0, L"OnMouseOver(obj,nX,nY)", L"OnMouseOver(obj,nX,nY)"},
    {L"OnMouseOut", 99932, 0, 0, L"OnMouseOut(obj,objSenderObj)", L"OnMouseOut(obj)"},
    {L"OnDrag", 99935, 0, 0, L"OnDrag(obj,nX,nY,varKeyState,nIndex)", nullptr},
    {L"OnDrop", 99936, 0, 0, L"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState,nIndex)", nullptr},
    {L"OnDragOver", 99937, 0, 0, L"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nIndex)", nullptr},
    {L"OnDragLeave", 99939, 0, 0, L"OnDragLeave(obj,objDragObj)", nullptr},
    {L"OnDragEnter", 99938, 0, 0, L"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nIndex)", nullptr},
    {L"OnTimer", 5, 0, 0, nullptr, L"OnTimer(obj,strEventid)"},
    {L"OnHScroll", 99945, 2, 1, nullptr, L"OnHScroll(obj,strType,nPos)"},
    {L"OnVScroll", 99946, 2, 1, nullptr, L"OnVScroll(obj,strType,nPos)"},
    {L"OnMove", 99924, 0, 0, nullptr, L"OnMove(obj,nX,nY)"},
};

// Works like CheckMethods, but keeps two totals. For the tab, 24 events must be found, four of
// them hidden, which leaves the 20 passed as listed. The pages have 21 and hide none.
void CheckEvents(Qz_ExprObject& obj, bool isTab, int listed)
{
    int expected = 0, shown = 0;
    for (const SpecEvent& e : kEvents) {
        SCOPED_TRACE(Narrow(e.name));
        const wchar_t* usage = isTab ? e.tabUsage : e.pageUsage;
        const _EXPR_OBJEVENT_INFO* row = obj.FindObjEventInfo(Upper(e.name).c_str());
        if (!usage) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ++expected;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(obj.FindObjEventInfo(Lower(e.name).c_str()), row);
        EXPECT_EQ(obj.FindObjEventInfo(e.name), row);
        bool hidden = usage[0] == L'!';
        // Steps over the '!' so that only the real usage text is compared.
        EXPECT_EQ(std::wstring(row->usage), std::wstring(hidden ? usage + 1 : usage));
        EXPECT_EQ(row->id, e.id);
        EXPECT_EQ(row->n68, e.n68);
        EXPECT_EQ(row->n72, e.n72);
        // A hidden event is still found by name and still counted in the map; only its type, 5
        // instead of 1, sets it apart.
        EXPECT_EQ(row->type, hidden ? 5 : 1);
        shown += !hidden;
    }
    EXPECT_EQ(obj.GetObjEventMapCount(), expected);
    EXPECT_EQ(shown, listed);
}

}  // namespace

// Runs the three table checks on a tab that was never created as a window, so properties, methods
// and events must answer without one. Url and Title belong to the pages, and the tab must not know
// them.
TEST(ContainerTables, TheMultiLineTabAnswersItsRows)
{
    ctest::RecordingTab tab;
    CheckProperties(tab, 0, 55);
    CheckMethods(tab, true);
    CheckEvents(tab, true, 20);
    EXPECT_EQ(tab.FindObjPropInfo(L"Url"), nullptr);
    EXPECT_EQ(tab.FindObjPropInfo(L"Title"), nullptr);
}

// The page is built with a null owner, so its tables and the property round trip must work without
// a tab around it. The last two lines pin down where it differs from the single-line page: it has
// ImageEdgeHeight, and its Url is plain text.
TEST(ContainerTables, TheMultiLineTabPageAnswersItsRows)
{
    QzMultiLineTabPage page(nullptr);
    CheckProperties(page, 1, 52);
    CheckMethods(page, false);
    CheckEvents(page, false, 21);
    EXPECT_EQ(page.FindObjPropInfo(L"ImageEdgeHeight")->type, QZ_VT_NUMBER);
    EXPECT_EQ(page.FindObjPropInfo(L"Url")->type, QZ_VT_TEXT);
}

// One row more than the multi-line page: BorderColor and LayoutRtl are added and ImageEdgeHeight
// is gone, which makes 52 + 2 - 1 = 53.
TEST(ContainerTables, TheSingleLineTabPageAnswersItsRows)
{
    QzTabPage page(nullptr);
    CheckProperties(page, 2, 53);
    CheckMethods(page, false);
    CheckEvents(page, false, 21);
    EXPECT_EQ(page.FindObjPropInfo(L"ImageEdgeHeight"), nullptr);
    EXPECT_EQ(page.FindObjPropInfo(L"Url")->type, QZ_VT_FILE);
}

// Checks which attributes OnReqCache adds for a page, in which order and in which spelling.
TEST(ContainerPages, TheDivAttributesOfASave)
{
    QzMultiLineTabPage page(nullptr);
    Qz_NamedStrList attrs;
    page.OnReqCache(attrs);
    EXPECT_EQ(attrs.Count(), 0) << "a page starts without a border and saves none";
    // "none" is not the SUNKEN of the property table, yet it must not appear among the saved
    // attributes: it is what the page starts with, and that decides.
    page.SetProperty(L"Border", nullptr, Qz_Variant(L"none"));
    page.SetProperty(L"ToolTipFont", nullptr, Qz_Variant(L"Arial,10,Italic,Bold"));
    page.SetProperty(L"Url", nullptr, Qz_Variant(L"grp::sub"));
    page.SetProperty(L"ImageEdgeWidth", nullptr, Qz_Variant(L"-3"));
    page.SetProperty(L"Expr", nullptr, Qz_Variant(L"ds.name"));
    // The same list is used again; it was still empty after the first call, so all it holds now
    // comes from this one.
    page.OnReqCache(attrs);
    std::vector<std::wstring> got;
    for (int i = 0; i < attrs.Count(); ++i)
        got.push_back(std::wstring(attrs.GetItem(i)->name) + L"=" + std::wstring(attrs.GetItem(i)->value));
    // The order is that of the save, not of the writes above: ToolTipFont was set before Url but
    // comes last. Its styles come back as Bold,Italic although they were given the other way
    // round, and the negative edge width is kept as it is.
    EXPECT_EQ(got, (std::vector<std::wstring>{L"ImageEdgeWidth=-3", L"Expr=ds.name", L"Url=grp::sub",
                                              L"ToolTipFont=Arial,10,Bold,Italic"}));
}

// Contents written before there is a window must be kept as text and be readable, while no page
// object exists yet.
TEST(ContainerPages, ContentsBeforeCreationReadBackAsGiven)
{
    ctest::RecordingTab tab;
    const wchar_t* text = L"<Contents><TabPage Id='p1' Text='One'/></Contents>";
    EXPECT_EQ(tab.SetProperty(L"Contents", nullptr, Qz_Variant(text)), 0);
    Qz_Variant v;
    tab.GetProperty(L"Contents", nullptr, v);
    // Looks only for the page's id, so the check does not depend on how quotes or blanks are
    // written in the answer.
    EXPECT_NE(std::wstring(v.ToString().GetString()).find(L"p1"), std::wstring::npos);
    EXPECT_EQ(tab.GetPages().Count(), 0) << "the pages come with the window";
}
