// Cell properties by name, as text: the table of names and text forms, the
// getter, and the setter that writes the former value into the undo record.
#include "QzGridCtseForm.h"
#include "QzGridCtseProps.h"

#include <qz/QzValue.h>

namespace {
// Reads and writes the properties of a grid cell by name, with their values as text. The table
// kProps maps a name to a value slot and to one of these types, and the type decides how
// ParseValue turns text into a value, how SameValue compares two values and how ValueText turns a
// value back into text. QzGridCellProps works on a single cell and reports whether something
// changed. The QzGridCtseForm methods at the end find the cell by band and index, handle the
// width, which the format works out, and write the former text into the undo record after a
// change. A new type needs a look at all three of those functions, since their default branches
// accept it without a word.
enum PropType {
  P_POS, P_COLOR, P_TEXT, P_TEXT_NOCASE, P_CONTENT_TEXT, P_CONTENT_EXPR, P_COLID, P_COMBOCOL,
  P_WORDS, P_DISPLAY, P_EDIT, P_INT, P_BOOL, P_FONT, P_IME, P_CHAR, P_WIDTH, P_SUBCELL
};

// Unknown codes of a word property read as their number, or as empty text.
enum { W_ONLY = 0, W_OR_INT = 1, W_OR_INT_READ_EMPTY = 2 };

// In this and the following word lists the position of a word is the code kept in the cell, so
// "right" is 3. Inserting or reordering words would change the meaning of codes already held. The
// first word is also what an unknown text becomes.
const wchar_t* const kAlign[] = {L"default", L"left", L"center", L"right"};
const wchar_t* const kValign[] = {L"default", L"Top", L"Center", L"Bottom"};
const wchar_t* const kSuppressAlign[] = {L"default", L"First", L"Middle", L"Last"};
const wchar_t* const kWordWrap[] = {L"none", L"word", L"exchar", L"allchar"};
const wchar_t* const kCellType[] = {L"default", L"head", L"body", L"summary"};
const wchar_t* const kScrollBar[] = {L"none", L"horz", L"vert", L"both"};
const wchar_t* const kCursor[] = {L"arrow", L"cross", L"hand", L"help", L"no", L"uparrow", L"ibeam", L"wait"};
const wchar_t* const kImageAlign[] = {L"center", L"stretch", L"left", L"right"};
// The empty first word keeps code 0 for "nothing set": ParseWord passes over it, and WordText
// gives it back as empty text.
const wchar_t* const kClipMode[] = {L"", L"ExcludeSpace", L"IncludeSpace"};
const wchar_t* const kTrimType[] = {L"None", L"Left", L"Right", L"Both"};
const wchar_t* const kLayoutRtl[] = {L"", L"false", L"true", L"language"};
// Codes beyond this list can be set as numbers but read as empty text, by the mode that kProps
// gives autosizing.
const wchar_t* const kAutoSizing[] = {L"auto", L"none", L"keep"};

// One row describes one property; words, wordCount and wordMode matter for P_WORDS rows alone.
struct PropDef {
  const wchar_t* name;
  // A second name that FindProp accepts, as "ComboData" for "ComboCol", or null.
  const wchar_t* alt;
  int id;  // the value slot, or for P_POS 0 col, 1 colspan, 2 row, 3 rowspan
  int type;
  // When 0, a text starting with "expr:" is not taken as an expression but parsed like any other
  // text of the type.
  int expr;
  const wchar_t* const* words;
  int wordCount;
  int wordMode;
};

// Fills two fields at once, words and wordCount. The argument must be the array itself, as sizeof
// on a pointer would give a wrong count.
#define WORDS(w) w, (int)(sizeof(w) / sizeof(w[0]))

// The Width and SubCell rows carry 0 as a mere filler for the slot. Code that reads Value(p->id)
// must first turn away P_WIDTH, P_SUBCELL and P_POS, or it would touch the slot of another
// property.
const PropDef kProps[] = {
    {L"col", nullptr, 0, P_POS, 0, nullptr, 0, 0},
    {L"colspan", nullptr, 1, P_POS, 0, nullptr, 0, 0},
    {L"row", nullptr, 2, P_POS, 0, nullptr, 0, 0},
    {L"rowspan", nullptr, 3, P_POS, 0, nullptr, 0, 0},
    {L"bkcolor", nullptr, QZ_GP_BKCOLOR, P_COLOR, 1, nullptr, 0, 0},
    {L"bkcolor2", nullptr, QZ_GP_BKCOLOR2, P_COLOR, 1, nullptr, 0, 0},
    {L"color", nullptr, QZ_GP_COLOR, P_COLOR, 1, nullptr, 0, 0},
    {L"text", L"value", QZ_GP_TEXT, P_CONTENT_TEXT, 0, nullptr, 0, 0},
    {L"expr", nullptr, QZ_GP_EXPR, P_CONTENT_EXPR, 0, nullptr, 0, 0},
    {L"colid", nullptr, QZ_GP_COLID, P_COLID, 0, nullptr, 0, 0},
    {L"align", nullptr, QZ_GP_ALIGN, P_WORDS, 1, WORDS(kAlign), W_ONLY},
    {L"Valign", nullptr, QZ_GP_VALIGN, P_WORDS, 1, WORDS(kValign), W_ONLY},
    {L"SuppressAlign", nullptr, QZ_GP_SUPPRESSALIGN, P_WORDS, 1, WORDS(kSuppressAlign), W_ONLY},
    {L"wordwrap", nullptr, QZ_GP_WORDWRAP, P_WORDS, 0, WORDS(kWordWrap), W_ONLY},
    {L"celltype", nullptr, QZ_GP_CELLTYPE, P_WORDS, 1, WORDS(kCellType), W_ONLY},
    {L"scrollbar", nullptr, QZ_GP_SCROLLBAR, P_WORDS, 1, WORDS(kScrollBar), W_ONLY},
    {L"cursor", nullptr, QZ_GP_CURSOR, P_WORDS, 1, WORDS(kCursor), W_ONLY},
    {L"display", nullptr, QZ_GP_DISPLAY, P_DISPLAY, 1, nullptr, 0, 0},
    {L"Edit", nullptr, QZ_GP_EDIT, P_EDIT, 1, nullptr, 0, 0},
    {L"expdec", nullptr, QZ_GP_EXPDEC, P_INT, 0, nullptr, 0, 0},
    {L"domainid", nullptr, QZ_GP_DOMAINID, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"limit", nullptr, QZ_GP_LIMIT, P_INT, 1, nullptr, 0, 0},
    {L"LimitDec", nullptr, QZ_GP_LIMITDEC, P_INT, 1, nullptr, 0, 0},
    {L"Font", nullptr, QZ_GP_FONT, P_FONT, 1, nullptr, 0, 0},
    {L"editfont", nullptr, QZ_GP_EDITFONT, P_FONT, 1, nullptr, 0, 0},
    {L"Mask", nullptr, QZ_GP_MASK, P_TEXT, 1, nullptr, 0, 0},
    {L"imemode", nullptr, QZ_GP_IMEMODE, P_IME, 0, nullptr, 0, 0},
    {L"ComboDataset", nullptr, QZ_GP_COMBODATASET, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"ComboCol", L"ComboData", QZ_GP_COMBOCOL, P_COMBOCOL, 0, nullptr, 0, 0},
    {L"ComboText", nullptr, QZ_GP_COMBOTEXT, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"ComboFilter", nullptr, QZ_GP_COMBOFILTER, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"ComboSelText", nullptr, QZ_GP_COMBOSELTEXT, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"combodisplayrowcnt", nullptr, QZ_GP_COMBOROWS, P_INT, 0, nullptr, 0, 0},
    {L"multiline", nullptr, QZ_GP_MULTILINE, P_BOOL, 0, nullptr, 0, 0},
    {L"checklength", nullptr, QZ_GP_CHECKLENGTH, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"combodisplaynltext", nullptr, QZ_GP_COMBONLTEXT, P_BOOL, 0, nullptr, 0, 0},
    {L"InputZeroTime", nullptr, QZ_GP_INPUTZEROTIME, P_BOOL, 0, nullptr, 0, 0},
    {L"useime", nullptr, QZ_GP_USEIME, P_BOOL, 0, nullptr, 0, 0},
    {L"suppress", nullptr, QZ_GP_SUPPRESS, P_INT, 0, nullptr, 0, 0},
    {L"Width", nullptr, 0, P_WIDTH, 0, nullptr, 0, 0},
    {L"SubCell", nullptr, 0, P_SUBCELL, 0, nullptr, 0, 0},
    {L"subsumtext", nullptr, QZ_GP_SUBSUMTEXT, P_TEXT_NOCASE, 0, nullptr, 0, 0},
    {L"subsumexpr", nullptr, QZ_GP_SUBSUMEXPR, P_TEXT, 0, nullptr, 0, 0},
    {L"bkimageid", nullptr, QZ_GP_BKIMAGEID, P_TEXT_NOCASE, 1, nullptr, 0, 0},
    {L"button3d", nullptr, QZ_GP_BUTTON3D, P_BOOL, 0, nullptr, 0, 0},
    {L"bkimagealign", nullptr, QZ_GP_BKIMAGEALIGN, P_WORDS, 0, WORDS(kImageAlign), W_ONLY},
    {L"ClipMode", nullptr, QZ_GP_CLIPMODE, P_WORDS, 0, WORDS(kClipMode), W_OR_INT},
    {L"TrimType", nullptr, QZ_GP_TRIMTYPE, P_WORDS, 0, WORDS(kTrimType), W_OR_INT},
    {L"layoutrtl", nullptr, QZ_GP_LAYOUTRTL, P_WORDS, 1, WORDS(kLayoutRtl), W_ONLY},
    {L"autosizing", nullptr, QZ_GP_AUTOSIZING, P_WORDS, 0, WORDS(kAutoSizing), W_OR_INT_READ_EMPTY},
    {L"expandchar", nullptr, QZ_GP_EXPANDCHAR, P_TEXT_NOCASE, 1, nullptr, 0, 0},
    {L"expandimage", nullptr, QZ_GP_EXPANDIMAGE, P_TEXT_NOCASE, 1, nullptr, 0, 0},
    {L"expandshow", nullptr, QZ_GP_EXPANDSHOW, P_BOOL, 1, nullptr, 0, 0},
    {L"expandfont", nullptr, QZ_GP_EXPANDFONT, P_FONT, 1, nullptr, 0, 0},
    {L"expandcolor", nullptr, QZ_GP_EXPANDCOLOR, P_COLOR, 1, nullptr, 0, 0},
    {L"expandsize", nullptr, QZ_GP_EXPANDSIZE, P_INT, 0, nullptr, 0, 0},
    {L"displaymaskchar", nullptr, QZ_GP_DISPLAYMASKCHAR, P_CHAR, 0, nullptr, 0, 0},
    {L"RegExprFilter", nullptr, QZ_GP_REGEXPRFILTER, P_TEXT, 1, nullptr, 0, 0},
};

struct CodeWord {
  int code;
  const wchar_t* word;
};

// The first entry doubles as the word for codes that are not listed, see WordOf, so "normal" has
// to stay first.
const CodeWord kDisplayTypes[] = {
    {16, L"normal"}, {17, L"number"}, {18, L"text"}, {19, L"exponent"}, {20, L"date"},
    {21, L"currency"}, {22, L"numberexp"}, {32, L"checkbox"}, {33, L"combo"}, {34, L"button"},
    {48, L"image"}, {49, L"bar"}, {50, L"bar_notext"}, {153, L"null"}};

// "none" has to stay first for the same reason, and its code 0 is also what ParseEditType returns
// for an unknown word.
const CodeWord kEditTypes[] = {
    {0, L"none"}, {1, L"normal"}, {2, L"integer"}, {4, L"number"}, {16, L"numchar"}, {17, L"mask"},
    {18, L"maskinteger"}, {20, L"masknumber"}, {21, L"uppernumchar"}, {22, L"lowernumchar"},
    {23, L"upperchar"}, {24, L"lowerchar"}, {32, L"upper"}, {48, L"uppernum"}, {64, L"lower"},
    {80, L"lowernum"}, {96, L"alpha"}, {112, L"alnum"}, {128, L"date"}, {256, L"combo"},
    {512, L"checkbox"}, {768, L"expand"}, {1026, L"button"}, {1281, L"regexpr"},
    {1282, L"regexprupper"}, {1283, L"regexprlower"}};

// Codes that mark a display or edit type given by an expression. Each must stay out of its own
// table: 128 is free among the display types, but it means "date" among the edit types, so the two
// cannot share one marker.
const int kDisplayExpr = 128;
const int kEditExpr = 2048;

// Ignores letter case. The caller chooses the code for an unknown word: 16 ("normal") for display
// types, 0 ("none") for edit types.
template <size_t N>
int CodeOf(const CodeWord (&table)[N], const wchar_t* text, int fallback)
{
    for (const CodeWord& cw : table)
        if (qz_stricmp2W(cw.word, text) == 0) return cw.code;
    return fallback;
}

// A code that is not listed gives the first word, so display code 40 reads as "normal".
template <size_t N>
const wchar_t* WordOf(const CodeWord (&table)[N], int code)
{
    for (const CodeWord& cw : table)
        if (cw.code == code) return cw.word;
    return table[0].word;
}

// Matches either name without regard to letter case. The row found is the property's identity from
// here on, and its name is the main one even when the second name was asked for.
const PropDef* FindProp(const wchar_t* name)
{
    for (const PropDef& p : kProps)
        if (qz_stricmp2W(p.name, name) == 0 || (p.alt && qz_stricmp2W(p.alt, name) == 0)) return &p;
    return nullptr;
}

// The order of the array must match the ids of the P_POS rows in kProps: 0 col, 1 colspan, 2 row,
// 3 rowspan. The id is not checked, so it may come from such a row only. The pointer leads into
// the cell, and writing through it changes the cell.
int* PositionField(Qz_GridCell& c, int id)
{
    int* fields[] = {&c.col, &c.colspan, &c.row, &c.rowspan};
    return fields[id];
}

// The prefix counts in any letter case, and "expr:" with nothing after it is an expression too,
// with empty text.
int IsExprText(const Qz_WString& text) { return text.GetLength() >= 5 && qz_strnicmpW(text, L"expr:", 5) == 0; }

Qz_WString ExprText(const Qz_GridValue& v) { return Qz_WString(L"expr:") + v.text; }

int ParseWord(const PropDef& p, const Qz_WString& text)
{
    // The test for an empty word skips the placeholder at the head of some lists.
    for (int i = 0; i < p.wordCount; ++i)
        if (*p.words[i] && text.CompareNoCase(p.words[i]) == 0) return i;
    // With the words of ClipMode, "IncludeSpace" gives 2 and "7" gives 7. For align, whose mode is
    // W_ONLY, "7" falls through to 0.
    if (p.wordMode != W_ONLY && text.IsNumber()) return text.ToInteger();
    return 0;
}

Qz_WString WordText(const PropDef& p, int code)
{
    if (code >= 0 && code < p.wordCount) return p.words[code];
    // Code 7 reads as "7" for ClipMode and as empty text for autosizing or align.
    return p.wordMode == W_OR_INT ? QzGridNumberText(code) : Qz_WString();
}

// "TRUE", "1" and "-1" are all true.
int ParseBool(const Qz_WString& text) { return text.CompareNoCase(L"true") == 0 || text.ToInteger() != 0; }

// Passes the text through Qz_FontInfo so that fonts are kept in the form GetStr writes, which is
// the form SameValue compares. An empty text skips SetStr and yields the text of a newly made font
// object.
Qz_WString FontText(const Qz_WString& text)
{
    Qz_FontInfo font;
    if (!text.IsEmpty()) font.SetStr(text);
    return font.GetStr();
}

// The number kept beside an expression's text. Types without a marker of their own get 0, and
// there isExpr alone tells an expression from a constant.
int ExprMarker(const PropDef& p)
{
    if (p.type == P_COLOR) return (int)QZ_GRID_EXPR_COLOR;
    if (p.type == P_DISPLAY) return kDisplayExpr;
    if (p.type == P_EDIT) return kEditExpr;
    if (p.type == P_WORDS) return QZ_GRID_EXPR_CODE;
    return 0;
}

// The new value that a text gives a property (not for positions and the
// computed rows).
Qz_GridValue ParseValue(const PropDef& p, const Qz_WString& text)
{
    Qz_GridValue v;
    // Must come before the switch, because the parsers below know nothing of the prefix.
    // "expr:a+b" on color becomes the text "a+b" with the color marker as its number.
    if (p.expr && IsExprText(text)) {
        v.isExpr = 1;
        v.num = ExprMarker(p);
        v.text = text.Mid(5);
        return v;
    }
    switch (p.type) {
    case P_COLOR: v.num = (int)GetColorValue(text); break;
    case P_WORDS: v.num = ParseWord(p, text); break;
    case P_DISPLAY: v.num = ParseDisplayType(text); break;
    case P_EDIT: v.num = ParseEditType(text); break;
    case P_INT: v.num = text.ToInteger(); break;
    case P_BOOL: v.num = ParseBool(text); break;
    case P_FONT: v.text = FontText(text); break;
    case P_IME: v.num = ParseImeMode(text); break;
    // Only the first character counts, so "*#" gives '*', and an empty text gives the underscore.
    case P_CHAR: v.num = text.IsEmpty() ? L'_' : text.GetAt(0); break;
    // Text types, the column id and the combo column keep the text exactly as given.
    default: v.text = text; break;
    }
    return v;
}

// Decides for Set whether a new value is a change at all. What counts as equal here is neither
// written nor recorded for undo.
int SameValue(const PropDef& p, const Qz_GridValue& a, const Qz_GridValue& b)
{
    // An expression and a constant differ even when their texts or numbers agree.
    if (a.isExpr != b.isExpr) return 0;
    if (a.isExpr) return a.num == b.num && a.text.Compare(b.text) == 0;
    switch (p.type) {
    case P_TEXT:
    case P_CONTENT_TEXT:
    case P_CONTENT_EXPR:
    case P_FONT: return a.text.Compare(b.text) == 0;
    // For these types a new spelling that differs in letter case alone is no change, so the cell
    // keeps the old one.
    case P_TEXT_NOCASE:
    case P_COLID:
    case P_COMBOCOL: return a.text.CompareNoCase(b.text) == 0;
    default: return a.num == b.num;
    }
}

// Used by Get to compare the two background colors. Unlike SameValue it ignores letter case in
// expressions and leaves the marker out.
int SameColor(const Qz_GridValue& a, const Qz_GridValue& b)
{
    if (a.isExpr != b.isExpr) return 0;
    return a.isExpr ? a.text.CompareNoCase(b.text) == 0 : a.num == b.num;
}

Qz_WString ValueText(const PropDef& p, const Qz_GridValue& v)
{
    // Display and edit types go before the general expression branch because their functions give
    // empty text for an empty expression, where ExprText would give a bare "expr:".
    if (p.type == P_DISPLAY) return DisplayTypeText(v.isExpr ? kDisplayExpr : v.num, v.text);
    if (p.type == P_EDIT) return EditTypeText(v.isExpr ? kEditExpr : v.num, v.text);
    if (v.isExpr) return ExprText(v);
    switch (p.type) {
    // -1 stands for no color and reads as empty text.
    case P_COLOR: return v.num == -1 ? Qz_WString() : GetRGBColorValue((DWORD)v.num);
    case P_WORDS: return WordText(p, v.num);
    case P_INT: return QzGridNumberText(v.num);
    case P_BOOL: return v.num ? L"true" : L"false";
    case P_IME: return ImeModeText(v.num);
    case P_CHAR: return Qz_WString(L"") + (wchar_t)v.num;
    default: return v.text;
    }
}

// The column id is left out on purpose of the result: Set gives a cell the column kind only when
// it has none yet. Set uses the result as a condition, so QZ_GRIDCONTENT_NONE has to be zero.
int ContentKindOf(int type)
{
    if (type == P_CONTENT_TEXT) return QZ_GRIDCONTENT_TEXT;
    if (type == P_CONTENT_EXPR) return QZ_GRIDCONTENT_EXPR;
    return QZ_GRIDCONTENT_NONE;
}
}  // namespace

// ---------------------------------------------------------------------------
// Type codes and input-method texts
// ---------------------------------------------------------------------------

int ParseDisplayType(const wchar_t* text) { return CodeOf(kDisplayTypes, text, 16); }

Qz_WString DisplayTypeText(int code, const wchar_t* expr)
{
    // The expression matters for the marker code alone; with a null or empty one the result is
    // empty text. Other codes ignore it.
    if (code == kDisplayExpr) return expr && *expr ? Qz_WString(L"expr:") + expr : Qz_WString();
    return WordOf(kDisplayTypes, code);
}

// Does not know the "expr:" prefix; ParseValue takes expressions out before it calls this.
int ParseEditType(const wchar_t* text) { return CodeOf(kEditTypes, text, 0); }

Qz_WString EditTypeText(int code, const wchar_t* expr)
{
    if (code == kEditExpr) return expr && *expr ? Qz_WString(L"expr:") + expr : Qz_WString();
    return WordOf(kEditTypes, code);
}

int ParseImeMode(const wchar_t* text)
{
    Qz_WString t(text);
    t.Trim();
    if (t.IsEmpty() || t.CompareNoCase(L"none") == 0) return -1;
    // Accepted as the whole text only. Within a list "english" adds no flag, which comes to the
    // same, since 0 is the mode without flags.
    if (t.CompareNoCase(L"eng") == 0 || t.CompareNoCase(L"english") == 0) return 0;
    int mode = 0;
    // Walks the items between commas. After the last item comma equals the length, so start
    // becomes length + 1 and the loop ends. "native, full" gives the items "native" and "full" and
    // sets both flags.
    for (int start = 0; start <= t.GetLength();) {
        int comma = t.Find(L',', start);
        if (comma < 0) comma = t.GetLength();
        Qz_WString item = t.Mid(start, comma - start);
        item.Trim();
        // Five words lead to the same flag, so the word that was read is not kept and ImeModeText
        // writes "native" for each.
        for (const wchar_t* native : {L"native", L"hangul", L"hanguel", L"chinese", L"japanese"})
            if (item.CompareNoCase(native) == 0) mode |= QZ_IME_NATIVE;
        if (item.CompareNoCase(L"katakana") == 0) mode |= QZ_IME_KATAKANA;
        if (item.CompareNoCase(L"full") == 0) mode |= QZ_IME_FULL;
        if (item.CompareNoCase(L"keep") == 0) mode |= QZ_IME_KEEP;
        start = comma + 1;
    }
    // Unknown items add nothing, so a text made up of them gives 0, which reads as "english", and
    // not -1.
    return mode;
}

Qz_WString ImeModeText(int mode)
{
    if (mode < 0) return Qz_WString();
    Qz_WString s;
    if (mode & QZ_IME_KEEP) s += L"keep,";
    // Katakana wins over native and is written with "native" before it. With neither flag
    // "english" is written, so keep and full alone give "keep,english,full", which ParseImeMode
    // reads back to the same flags.
    s += (mode & QZ_IME_KATAKANA) ? L"native,katakana" : (mode & QZ_IME_NATIVE) ? L"native" : L"english";
    if (mode & QZ_IME_FULL) s += L",full";
    return s;
}

// ---------------------------------------------------------------------------
// Cell properties of one cell
// ---------------------------------------------------------------------------

int QzGridCellProps::IsKnown(const wchar_t* name) { return FindProp(name) != nullptr; }

int QzGridCellProps::Get(const Qz_GridCell& c, const wchar_t* name, Qz_WString& text)
{
    // Returns 0 with text untouched when there is nothing to read. Width is refused because a cell
    // alone does not know it; QzGridCtseForm::GetCellProperty answers it.
    const PropDef* p = FindProp(name);
    // "value" is a second name for setting the text only.
    if (!p || p->type == P_WIDTH || qz_stricmp2W(name, L"value") == 0) return 0;
    if (p->type == P_POS) {
        // The cast is there because PositionField hands out a writable pointer; the cell is only
        // read here.
        text = QzGridNumberText(*PositionField(const_cast<Qz_GridCell&>(c), p->id));
    } else if (p->type == P_SUBCELL) {
        // Worked out from the spans and not stored: a cell of 1 by 1 gives 0, one of 2 columns by
        // 3 rows gives 6.
        text = QzGridNumberText(c.colspan == 1 && c.rowspan == 1 ? 0 : c.colspan * c.rowspan);
    } else if (p->id == QZ_GP_BKCOLOR2 && SameColor(c.Value(QZ_GP_BKCOLOR2), c.Value(QZ_GP_BKCOLOR))) {
        // An even-row color equal to the odd-row color reads as empty.
        text.Empty();
    } else {
        text = ValueText(*p, c.Value(p->id));
    }
    return 1;
}

// Returns 1 only when the cell changed, and fills former only then. An unknown name, a computed
// property and an equal value all give 0.
int QzGridCellProps::Set(Qz_GridCell& c, const wchar_t* name, const wchar_t* text, Qz_WString* former)
{
    const PropDef* p = FindProp(name);
    if (!p || p->type == P_WIDTH || p->type == P_SUBCELL) return 0;
    const Qz_WString t(text);
    if (p->type == P_POS) {
        int* field = PositionField(c, p->id);
        const int value = t.ToInteger();
        if (*field == value) return 0;
        // The former text has to be taken before the field is overwritten.
        if (former) *former = QzGridNumberText(*field);
        *field = value;
        return 1;
    }
    const Qz_GridValue v = ParseValue(*p, t);
    Qz_GridValue& current = c.Value(p->id);
    // Giving a column id to a cell without content also makes it a column cell. That is a change
    // even when the id is the one already held, so it must get past the comparison below.
    const int setsKind = p->type == P_COLID && c.kind == QZ_GRIDCONTENT_NONE;
    if (SameValue(*p, current, v) && !setsKind) return 0;
    // Asks by the table's name, not the caller's, because Get refuses "value". It must run before
    // the assignment below, as current refers to the cell's own slot.
    if (former) Get(c, p->name, *former);
    current = v;
    // Setting the text or the expression decides what the cell shows, whatever its kind was
    // before.
    if (ContentKindOf(p->type)) c.kind = ContentKindOf(p->type);
    if (setsKind) c.kind = QZ_GRIDCONTENT_COLUMN;
    return 1;
}

// Gives the main name of a property that the cell itself stores: "VALUE" gives "text" and
// "ComboData" gives "ComboCol". Unknown names, Width and SubCell give null.
const wchar_t* QzGridCellProps::ValueName(const wchar_t* name)
{
    const PropDef* p = FindProp(name);
    return p && p->type != P_WIDTH && p->type != P_SUBCELL ? p->name : nullptr;
}

// Compares what two cells hold, without the tolerance of SameValue: letter case counts, and
// number, expression flag and text must all agree. The content kind is not part of it. Names
// without a stored value give 0, the same as a difference.
int QzGridCellProps::SameHeld(const Qz_GridCell& a, const Qz_GridCell& b, const wchar_t* name)
{
    const PropDef* p = FindProp(name);
    if (!p || p->type == P_WIDTH || p->type == P_SUBCELL) return 0;
    if (p->type == P_POS)
        return *PositionField(const_cast<Qz_GridCell&>(a), p->id) == *PositionField(const_cast<Qz_GridCell&>(b), p->id);
    const Qz_GridValue &x = a.Value(p->id), &y = b.Value(p->id);
    return x.num == y.num && x.isExpr == y.isExpr && x.text.Compare(y.text) == 0;
}

// ---------------------------------------------------------------------------
// Cell properties of the format
// ---------------------------------------------------------------------------

int QzGridCtseForm::GetCellProperty(int band, int index, const wchar_t* name, Qz_WString& text) const
{
    const Qz_GridCell* c = GetCell(band, index);
    if (!c) return 0;
    // Answered here and not in QzGridCellProps, since the width depends on the cell's place in the
    // format.
    if (qz_stricmp2W(name, L"Width") == 0) {
        text = QzGridNumberText(GetCellWidth(band, index));
        return 1;
    }
    return QzGridCellProps::Get(*c, name, text);
}

int QzGridCtseForm::SetCellProperty(qgcUndoItem* undo, int band, int index, const wchar_t* name, const wchar_t* text,
                                    int noUndo)
{
    Qz_GridCell* c = GetCellSafe(band, index);
    if (!c) return 0;
    // SetCellWidth has no noUndo argument, so a null undo record carries that wish.
    if (qz_stricmp2W(name, L"Width") == 0) return SetCellWidth(Undoing(undo, noUndo) ? undo : nullptr, band, index, Qz_WString(text).ToInteger());
    Qz_WString former;
    // Remembered for the combo column step at the end.
    const int wasComboTextEmpty = c->Value(QZ_GP_COMBOTEXT).text.IsEmpty();
    if (!QzGridCellProps::Set(*c, name, text, &former)) return 0;
    // Reached only after a real change, so setting an equal value leaves no undo element behind.
    if (Undoing(undo, noUndo)) undo->AddBandPropertyAction(GUA_CELL_PROPERTY, band, index, name, former);
    // Cannot be null here, because Set has already found the same name.
    const PropDef* p = FindProp(name);
    // A combo column set while the combo text is empty fills that in as well: "code" for ComboCol
    // also becomes the ComboText, with an undo element of its own. The call goes one level deep,
    // as ComboText is not of type P_COMBOCOL.
    if (p->type == P_COMBOCOL && wasComboTextEmpty) SetCellProperty(undo, band, index, L"ComboText", text, noUndo);
    return 1;
}
