// The property tables: every property once with its type, expression flag
// and description, and the row order of each table.
#include "QzGridCtsePropTables.h"

#include <qz/QzBaseLib.h>

#include <vector>

namespace {
// Builds the property tables that the panes show, from one master list and one ordered list of
// names per table. Build joins the two: it looks each name up in the master list without regard to
// letter case, copies the entry into a row, adjusts the few texts and types that differ between
// tables and closes the table with an all-zero row. Tables runs this once, on the first request,
// and keeps the result for the rest of the program. The functions after it hand out pointers into
// those kept rows, chosen by kind or by the band of a selection, and find the end of a table by
// its row without a name.
struct PropertyInfo {
  const wchar_t* name;
  int type;
  int expr;
  const wchar_t* description;
};

// The order here has no effect on a pane, as the row lists below give the order. A name used in a
// row list must have an entry here, because Build reads the entry it finds at once.
const PropertyInfo kProperties[] = {
    {L"Fix", PVT_CHOICE, 1, L"fix"},
    {L"Width", PVT_NUMBER, 0, L"cell width"},
    {L"Align", PVT_CHOICE, 1, L"cell content's align"},
    {L"AutoSizing", PVT_CHOICE, 0, L"indivisual cell's auto-sizing"},
    {L"BkColor", PVT_COLOR, 1, L"odd row's background color"},
    {L"BkColor2", PVT_COLOR, 1, L"even row's background color"},
    {L"BkImageAlign", PVT_CHOICE, 0, L"background image align"},
    {L"BkImageID", PVT_IMAGE, 1, L"background image id"},
    {L"Button3D", PVT_BOOL, 0, L"button diaplay type when no button image specified"},
    {L"CellType", PVT_CHOICE, 1, L"set band area of cell"},
    {L"CheckLength", PVT_CHOICE, 0, L"check the string length as"},
    {L"ClipMode", PVT_CHOICE, 0, L"IncludeSpace ExcludeSpace"},
    {L"Col", PVT_POSITION, 0, L"column index"},
    {L"ColId", PVT_DATASET_COLUMN, 0, L"dataset column id"},
    {L"Color", PVT_COLOR, 1, L"the color of the text"},
    {L"ColSpan", PVT_POSITION, 0, L"the number of columns this cell spans"},
    {L"ComboCol", PVT_COMBO_COLUMN, 0, L"?"},
    {L"ComboDataset", PVT_DATASET, 0, L"?"},
    {L"ComboDisplayNLText", PVT_BOOL, 0, L"?"},
    {L"ComboDisplayRowCnt", PVT_NUMBER, 0, L"?"},
    {L"ComboFilter", PVT_TEXT, 1, L"?"},
    {L"ComboSelText", PVT_TEXT, 0, L"?"},
    {L"ComboText", PVT_COMBO_COLUMN, 0, L"?"},
    {L"Cursor", PVT_CHOICE, 1, L"set mouse cursor"},
    {L"Display", PVT_CHOICE, 1, L"display style (number/text/checkbox/image)"},
    {L"DisplayMaskChar", PVT_TEXT, 0, L"mask format of numeric value"},
    {L"DomainID", PVT_DOMAIN, 0, L"domain id"},
    {L"Edit", PVT_CHOICE, 1,
     L"cell edit style (none/normal/integer/number/alpha/upper/lower/alnum/uppernum/lowernum/combo/date/checkbox/expand)"},
    {L"editfont", PVT_FONT, 1, L"edit mode text font"},
    {L"ExpandChar", PVT_TEXT, 1, L"expand character"},
    {L"ExpandColor", PVT_COLOR, 1, L""},
    {L"ExpandFont", PVT_FONT, 1, L""},
    {L"ExpandImage", PVT_IMAGE, 1, L"expand image id"},
    {L"ExpandShow", PVT_BOOL, 1, L"display expand image/character"},
    {L"ExpandSize", PVT_NUMBER, 0, L"expand image/character size"},
    {L"ExpDec", PVT_NUMBER, 0, L"exponent type's decimal point"},
    {L"Expr", PVT_EXPRESSION, 0, L"expr"},
    {L"Font", PVT_FONT, 1, L"text font"},
    {L"imemode", PVT_CHOICE, 0, L"ime mode"},
    {L"InputZeroTime", PVT_BOOL, 0, L"input zero time"},
    {L"layoutrtl", PVT_CHOICE, 1, L"default, false, true, language"},
    {L"Limit", PVT_NUMBER, 1, L"available text length"},
    {L"LimitDec", PVT_NUMBER, 1, L"Limit a number of decimal places"},
    {L"Mask", PVT_TEXT, 1, L"mask format of numeric value"},
    {L"MultiLine", PVT_BOOL, 0, L"?"},
    {L"RegExprFilter", PVT_TEXT, 1, L"RegExprFilter"},
    {L"Row", PVT_POSITION, 0, L"row index"},
    {L"Rowspan", PVT_POSITION, 0, L"the number of rows this cell spans"},
    {L"ScrollBar", PVT_CHOICE, 1, L"show scroll bar when multiline edit mode"},
    {L"SubCell", PVT_BUTTON, 0, L"sub cell count/edit sub cell"},
    {L"SubSumExpr", PVT_EXPRESSION, 0, L"subsum expr"},
    {L"SubSumText", PVT_TEXT, 0, L"subsum text value"},
    {L"Suppress", PVT_NUMBER, 0, L"body cell's suppress level"},
    {L"SuppressAlign", PVT_CHOICE, 1, L"cell content's Suppressvalign"},
    {L"Text", PVT_TEXT, 0, L"cell text value"},
    {L"TrimType", PVT_CHOICE, 0, L"Left Right Both None"},
    {L"UseIME", PVT_BOOL, 0, L"whether to use imemode"},
    {L"Valign", PVT_CHOICE, 1, L"cell content's valign"},
    {L"WordWrap", PVT_CHOICE, 0, L"wrap string by word"},
};

// Width stands in the cell tables too, so Build gives it a description of its own for this table.
const wchar_t* const kColumnRows[] = {L"Fix", L"Width"};

// Names are shown in this order. BkColor2, the even rows' color, is not among them; it belongs to
// the body table.
const wchar_t* const kHeadRows[] = {
    L"Align", L"AutoSizing", L"BkColor", L"BkImageAlign", L"BkImageID", L"Button3D", L"CellType", L"ClipMode",
    L"Col", L"ColId", L"Color", L"ColSpan", L"ComboCol", L"ComboDataset", L"ComboDisplayRowCnt", L"ComboText",
    L"Cursor", L"Display", L"DisplayMaskChar", L"DomainID", L"Edit", L"ExpandChar", L"ExpandColor",
    L"ExpandFont", L"ExpandImage", L"ExpandShow", L"ExpandSize", L"Font", L"editfont", L"layoutrtl", L"Limit",
    L"LimitDec", L"Expr", L"Mask", L"RegExprFilter", L"Row", L"Rowspan", L"ScrollBar", L"SubCell", L"Suppress",
    L"SuppressAlign", L"Text", L"TrimType", L"Width", L"WordWrap", L"Valign"};

// Holds every property of the master list except Fix, which belongs to columns. It also serves a
// selection that spans body and summary, see PanePropertyTable.
const wchar_t* const kBodyRows[] = {
    L"Align", L"AutoSizing", L"BkColor", L"BkColor2", L"BkImageAlign", L"BkImageID", L"Button3D", L"CellType",
    L"CheckLength", L"ClipMode", L"Col", L"ColId", L"Color", L"ColSpan", L"ComboCol", L"ComboDataset",
    L"ComboDisplayNLText", L"ComboDisplayRowCnt", L"ComboText", L"ComboFilter", L"ComboSelText", L"Cursor",
    L"Display", L"DisplayMaskChar", L"DomainID", L"Edit", L"ExpandChar", L"ExpandColor", L"ExpandFont",
    L"ExpandImage", L"ExpandShow", L"ExpandSize", L"ExpDec", L"Expr", L"Font", L"editfont", L"layoutrtl",
    L"imemode", L"InputZeroTime", L"Limit", L"LimitDec", L"Mask", L"MultiLine", L"RegExprFilter", L"Row",
    L"Rowspan", L"ScrollBar", L"SubCell", L"Suppress", L"SubSumText", L"SubSumExpr", L"SuppressAlign", L"Text",
    L"TrimType", L"UseIME", L"Width", L"WordWrap", L"Valign"};

// Differs from the head rows in that it takes ExpDec and leaves out Suppress, while SuppressAlign
// stays.
const wchar_t* const kSummaryRows[] = {
    L"Align", L"AutoSizing", L"BkColor", L"BkImageAlign", L"BkImageID", L"Button3D", L"CellType", L"ClipMode",
    L"Col", L"ColId", L"Color", L"ColSpan", L"ComboCol", L"ComboDataset", L"ComboDisplayRowCnt", L"ComboText",
    L"Cursor", L"Display", L"DisplayMaskChar", L"DomainID", L"Edit", L"ExpandChar", L"ExpandColor",
    L"ExpandFont", L"ExpandImage", L"ExpandShow", L"ExpandSize", L"Limit", L"LimitDec", L"ExpDec", L"Expr",
    L"Font", L"editfont", L"layoutrtl", L"Mask", L"RegExprFilter", L"Row", L"Rowspan", L"ScrollBar", L"SubCell",
    L"SuppressAlign", L"Text", L"TrimType", L"Width", L"WordWrap", L"Valign"};

// Sub cells have no rows for Width, SubCell, Edit or the limits, so a property added to the body
// rows does not appear here unless it is added to this list as well.
const wchar_t* const kSubCellBodyRows[] = {
    L"Align", L"AutoSizing", L"BkImageAlign", L"BkImageID", L"Button3D", L"CellType", L"ClipMode", L"Col",
    L"ColId", L"Color", L"ColSpan", L"ComboCol", L"ComboDataset", L"ComboDisplayNLText", L"ComboDisplayRowCnt",
    L"ComboText", L"ComboFilter", L"ComboSelText", L"Display", L"DisplayMaskChar", L"DomainID", L"ExpDec",
    L"ExpandChar", L"ExpandColor", L"ExpandFont", L"ExpandImage", L"ExpandShow", L"ExpandSize", L"Expr", L"Font",
    L"editfont", L"layoutrtl", L"imemode", L"InputZeroTime", L"Mask", L"MultiLine", L"Row", L"Rowspan",
    L"ScrollBar", L"Suppress", L"SubSumText", L"SubSumExpr", L"Text", L"TrimType", L"UseIME", L"WordWrap"};

// One list serves the sub cells of both head and summary cells, so a change here shows in both.
const wchar_t* const kSubCellHeadRows[] = {
    L"Align", L"AutoSizing", L"BkImageAlign", L"BkImageID", L"Button3D", L"CellType", L"CheckLength",
    L"ClipMode", L"Col", L"ColId", L"Color", L"ColSpan", L"ComboCol", L"ComboDataset", L"ComboDisplayRowCnt",
    L"ComboText", L"Display", L"DisplayMaskChar", L"DomainID", L"ExpandChar", L"ExpandColor", L"ExpandFont",
    L"ExpandImage", L"ExpandShow", L"ExpandSize", L"ExpDec", L"Expr", L"Font", L"editfont", L"layoutrtl",
    L"Mask", L"Row", L"Rowspan", L"ScrollBar", L"Text", L"TrimType", L"WordWrap"};

// Linear search that returns a pointer into the static array, valid for the whole run, or null for
// a name without an entry.
const PropertyInfo* Info(const wchar_t* name)
{
    for (const PropertyInfo& p : kProperties)
        if (qz_stricmp2W(p.name, name) == 0) return &p;
    return nullptr;
}

// The rows of one table in its order, with what differs between tables:
// the column table's width description, the head's expression
// description, and the domain id as plain text for sub cells.
template <size_t N>
std::vector<CellPropertyRow> Build(int kind, const wchar_t* const (&names)[N])
{
    // N is deduced from the array argument, so the loop covers the whole list and no count has to
    // be kept beside it.
    std::vector<CellPropertyRow> rows;
    for (const wchar_t* name : names) {
        const PropertyInfo* p = Info(name);
        // The row is a copy, so the changes below leave the master entry as it is for the other
        // tables. The name is taken from the master list and keeps the spelling used there.
        CellPropertyRow row = {p->name, p->type, 2, p->expr, p->description};
        if (kind == GPT_COLUMN && qz_stricmp2W(name, L"Width") == 0) row.description = L"column width";
        if (kind == GPT_HEAD && qz_stricmp2W(name, L"Expr") == 0) row.description = L"expression for text";
        const int subCell = kind == GPT_SUBCELL_BODY || kind == GPT_SUBCELL_HEAD_SUMMARY;
        // For example, DomainID has type 23 (PVT_DOMAIN) in the body table and 1 (PVT_TEXT) in
        // both sub-cell tables.
        if (subCell && qz_stricmp2W(name, L"DomainID") == 0) row.type = PVT_TEXT;
        rows.push_back(row);
    }
    // Must be the last row: CellPropertyTableRows and FindCellPropertyRow get no length and stop
    // at the null name.
    rows.push_back(CellPropertyRow{nullptr, 0, 0, 0, nullptr});
    return rows;
}

// The static array is built on the first call and not changed afterwards, so the row pointers
// handed out stay valid.
const std::vector<CellPropertyRow>* Tables()
{
    // The entries must stand in the order of GridPropTableKind, since the kind is used as the
    // index: GPT_SUMMARY is 3 and picks the fourth entry. A kind added to the enum without an
    // entry here would get an empty vector that lacks even the end row.
    static const std::vector<CellPropertyRow> tables[GPT_COUNT] = {
        Build(GPT_COLUMN, kColumnRows),       Build(GPT_HEAD, kHeadRows),
        Build(GPT_BODY, kBodyRows),           Build(GPT_SUMMARY, kSummaryRows),
        Build(GPT_SUBCELL_BODY, kSubCellBodyRows), Build(GPT_SUBCELL_HEAD_SUMMARY, kSubCellHeadRows)};
    return tables;
}
}  // namespace

const CellPropertyTable* GetCellPropertyTable(int kind)
{
    // The -1 that the two band functions below keep for an unknown band ends here as null.
    if (kind < 0 || kind >= GPT_COUNT) return nullptr;
    return Tables()[kind].data();
}

int CellPropertyTableRows(const CellPropertyTable* table)
{
    // A null table counts as 0 rows. The column table gives 2, for Fix and Width, without its end
    // row.
    int n = 0;
    while (table && table[n].name) ++n;
    return n;
}

const CellPropertyRow* FindCellPropertyRow(const CellPropertyTable* table, const wchar_t* name)
{
    // A null table or a null name ends the loop before anything is read. The pointer returned
    // points into the shared table, not to a copy.
    for (int i = 0; table && name && table[i].name; ++i)
        if (qz_stricmp2W(table[i].name, name) == 0) return &table[i];
    return nullptr;
}

const CellPropertyTable* PanePropertyTable(int band, int multiBand, const wchar_t** caption)
{
    const wchar_t* text = nullptr;
    // Stays -1 for a band without a table, which GetCellPropertyTable turns into null.
    int kind = -1;
    switch (band) {
    case 0: text = L"Column", kind = GPT_COLUMN; break;
    case 1: text = L"Head", kind = GPT_HEAD; break;
    // With multiBand set, bands 2 and 3 give the same caption and the same body table, so the pane
    // does not depend on which of the two is passed. Bands 0 and 1 ignore multiBand.
    case 2: text = multiBand ? L"Body / Summary" : L"Body", kind = GPT_BODY; break;
    case 3: text = multiBand ? L"Body / Summary" : L"Summary", kind = multiBand ? GPT_BODY : GPT_SUMMARY; break;
    default: break;
    }
    // The caption is optional. When asked for, it is written for an unknown band too, as null, so
    // the caller's variable does not keep an old text.
    if (caption) *caption = text;
    return GetCellPropertyTable(kind);
}

const CellPropertyTable* SubCellPropertyTable(int band, const wchar_t** caption)
{
    const wchar_t* text = nullptr;
    int kind = -1;
    switch (band) {
    // The columns of a sub-cell layout use the same table and caption as those of the format
    // itself.
    case 0: text = L"Column", kind = GPT_COLUMN; break;
    case 2: text = L"Subcell", kind = GPT_SUBCELL_BODY; break;
    // Shares the code of band 3.
    case 1:
    case 3: text = L"Subcell", kind = GPT_SUBCELL_HEAD_SUMMARY; break;
    default: break;
    }
    if (caption) *caption = text;
    return GetCellPropertyTable(kind);
}
