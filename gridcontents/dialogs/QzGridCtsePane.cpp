/*
 * Turns the selection's band into a list of property rows and writes edited values back through
 * QzGridPaneTarget. Show picks the property table and reads a value for each table row; MakeRow
 * derives the caption, choices and colours from it. The two Apply methods find the table row from
 * the item's caption, set the value and rebuild that row from what the target then reports. The
 * rows point into the property table, and everything is tied to m_band, so Show must run before
 * values are applied.
 */
#include "QzGridCtsePane.h"

#include <qz/QzValue.h>

namespace {
struct ChoiceList {
  const wchar_t* name;
  const wchar_t* choices;
};

// Names are matched without regard to letter case, and the first match wins. A list split over
// several literals needs the comma at the end of each piece, or two choices would run together.
const ChoiceList kChoiceLists[] = {
    {L"checklength", L"Byte,Char"},
    {L"Fix", L"None,Left,Right"},
    {L"Align", L"default,left,center,right"},
    {L"display", L"normal,number,numberexp,text,date,exponent,currency,checkbox,combo,image,bar,bar_notext,button,null"},
    {L"Edit", L"normal,integer,number,numchar,upper,uppernum,upperchar,uppernumchar,lower,lowernum,lowerchar,"
              L"lowernumchar,mask,maskinteger,masknumber,alpha,alnum,date,combo,checkbox,expand,button,regexpr,"
              L"regexprupper,regexprlower,none"},
    {L"Cursor", L"arrow,cross,hand,help,no,uparrow,ibeam,wait"},
    {L"imemode", L"none:english:native:native,katakana:english,full:native,full:native,katakana,full:keep,english:"
                 L"keep,native:keep,native,katakana:keep,english,full:keep,native,full:keep,native,katakana,full"},
    {L"celltype", L"default,head,body,summary"},
    {L"scrollbar", L"none,horz,vert,both"},
    {L"wordwrap", L"none,word,exchar,allchar"},
    {L"bkimagealign", L"center,left,right,stretch"},
    {L"Valign", L"default,Top,Center,Bottom"},
    {L"SuppressAlign", L"default,First,Middle,Last"},
    {L"ClipMode", L"IncludeSpace,ExcludeSpace"},
    {L"TrimType", L"Left,Right,Both,None"},
    {L"layoutrtl", L"default,false,true,language"},
    {L"autosizing", L"auto,none,keep"},
};

// The cast to int makes the all-ones colour value print as "-1" and not as 4294967295.
Qz_WString Decimal(DWORD v)
{
    Qz_WString s;
    s.Format(L"%d", (int)v);
    return s;
}
}  // namespace

QzGridPaneTarget::~QzGridPaneTarget() {}

QzGridColumnSource::~QzGridColumnSource() {}

Qz_WString GetChoiceList(const wchar_t* name, int type)
{
    if (type != PVT_CHOICE || !name) return Qz_WString();
    for (const ChoiceList& c : kChoiceLists)
        if (qz_stricmp2W(c.name, name) == 0) return c.choices;
    return Qz_WString();
}

Qz_WString PropertyNameOfCaption(const wchar_t* caption)
{
    Qz_WString c(caption);
    // For "Align (E)" the match is at 5, which leaves "Align"; a caption without the suffix comes
    // back whole.
    const int at = c.FindNoCase(L" (e)");
    return at < 0 ? c : c.Left(at);
}

int StartsWithExpr(const wchar_t* value) { return value && qz_strnicmpW(value, L"expr:", 5) == 0; }

// Reading value[5] is within the text because five characters have matched; for "expr:" alone it
// is the terminator, so the result is 0.
int IsExpressionValue(const wchar_t* value) { return StartsWithExpr(value) && value[5] != 0; }

Qz_WString PaneCaption(const CellPropertyRow& row, const wchar_t* value)
{
    Qz_WString caption(row.name);
    if (row.expr) caption += StartsWithExpr(value) ? L" (E)" : L" (e)";
    return caption;
}

// Builds the whole row from the value, so caption, isExpr and colour cannot disagree. The braces
// follow the field order of QzGridPaneRow and must change with it.
QzGridPaneRow QzGridPaneModel::MakeRow(const CellPropertyRow& row, const Qz_WString& value,
                                       const QzGridPaneTarget& target) const
{
    QzGridPaneRow r{&row, PaneCaption(row, value), value, GetChoiceList(row.name, row.type), 0, 0, (DWORD)-1};
    if (row.type == PVT_COLOR) r.defaultColor = target.GetDefaultColor(row.name);
    r.isExpr = row.expr && StartsWithExpr(value);
    if (row.type == PVT_COLOR) {
        r.color = GetColorValue(value, 1, m_global);
        // A plain colour is replaced by its number, while an expression stays whole because its
        // text is what the user edits.
        if (!r.isExpr) r.value = Decimal(r.color);
    }
    return r;
}

int QzGridPaneModel::Show(const QzGridPaneTarget& target, int band)
{
    // A band without a table leaves m_table null, so it goes through the full path again and
    // returns 1.
    if (band == m_band && m_table) {
        RefreshValues(target);
        return 0;
    }
    Clear();
    m_band = band;
    m_table = PanePropertyTable(band, target.IsMultiBandSelection(), &m_category);
    // A null name ends the table; a band without a table gives no rows.
    for (int i = 0; m_table && m_table[i].name; ++i)
        m_rows.push_back(MakeRow(m_table[i], target.GetSelectionProperty(band, m_table[i].name), target));
    return 1;
}

void QzGridPaneModel::Clear()
{
    m_band = -1;
    m_category = nullptr;
    m_table = nullptr;
    m_rows.clear();
}

void QzGridPaneModel::RefreshValues(const QzGridPaneTarget& target)
{
    // Rows are replaced in place, so their number, order and addresses stay the same; only the
    // contents change.
    for (QzGridPaneRow& r : m_rows) r = MakeRow(*r.row, target.GetSelectionProperty(m_band, r.row->name), target);
}

// The pointer holds until Show rebuilds the rows or Clear drops them. Null when the shown band has
// no such property.
const QzGridPaneRow* QzGridPaneModel::FindRow(const wchar_t* name) const
{
    for (const QzGridPaneRow& r : m_rows)
        if (qz_stricmp2W(r.row->name, name) == 0) return &r;
    return nullptr;
}

int QzGridPaneModel::ApplyItemValue(QzGridPaneTarget& target, const wchar_t* caption, const wchar_t* value,
                                    DWORD itemColor)
{
    const Qz_WString name = PropertyNameOfCaption(caption);
    Qz_WString v(value);
    const CellPropertyRow* row = FindCellPropertyRow(m_table, name);
    if (!row) return 0;
    // For a colour the item's colour decides and its text is ignored, unless the text is an
    // expression. A bare "expr:" does not count as one, so the colour replaces it.
    if (!IsExpressionValue(v) && row->type == PVT_COLOR)
        v = itemColor == (DWORD)-1 ? Qz_WString(L"-1") : GetRGBColorValue(itemColor);
    // A Width of -5 never reaches the target. The 0 returned here makes the view put the old value
    // back in the item.
    if (name.CompareNoCase(L"Width") == 0 && v.ToInteger() < 0) {
        RefreshValues(target);
        return 0;
    }
    if (!target.SetSelectionProperty(m_band, name, v)) return 0;
    // Rows are matched by table address, and the value is read again instead of using v, so the
    // row shows what the selection really holds.
    for (QzGridPaneRow& r : m_rows)
        if (r.row == row) r = MakeRow(*row, target.GetSelectionProperty(m_band, row->name), target);
    return 1;
}

Qz_WString QzGridPaneModel::ExpressionEditText(const wchar_t* value, int prefixed)
{
    if (!prefixed) return value;
    // "expr:a+b" starts the editor with "a+b", while a plain value such as "left" starts it empty.
    return StartsWithExpr(value) ? Qz_WString(value + 5) : Qz_WString();
}

Qz_WString QzGridPaneModel::ExpressionEditValue(const wchar_t* name, const wchar_t* text, int prefixed)
{
    // Confirming an empty text clears the property, except for "edit", which becomes "none".
    // Otherwise "a+b" gives "expr:a+b" when prefixed and "a+b" when not.
    if (!text || !*text) return qz_stricmp2W(name, L"edit") == 0 ? Qz_WString(L"none") : Qz_WString();
    return prefixed ? Qz_WString(L"expr:") + text : Qz_WString(text);
}

int QzGridPaneModel::ApplyExpression(QzGridPaneTarget& target, const wchar_t* caption, const wchar_t* text,
                                     int prefixed)
{
    const Qz_WString name = PropertyNameOfCaption(caption);
    const CellPropertyRow* row = FindCellPropertyRow(m_table, name);
    if (!row || !target.SetSelectionProperty(m_band, name, ExpressionEditValue(name, text, prefixed))) return 0;
    for (QzGridPaneRow& r : m_rows)
        if (r.row == row) r = MakeRow(*row, target.GetSelectionProperty(m_band, row->name), target);
    return 1;
}

std::vector<Qz_WString> QzGridPaneModel::ColumnChoices(int type, const QzGridColumnSource& source) const
{
    Qz_WString dataset;
    if (type == PVT_COMBO_COLUMN) {
        // The name comes from the row held by the model, so the rows must be current. Without that
        // row the dataset name stays empty.
        if (const QzGridPaneRow* combo = FindRow(L"ComboDataset")) dataset = combo->value;
    } else if (type == PVT_DATASET_COLUMN) {
        dataset = source.GetBindDataset();
    } else {
        return {};
    }
    std::vector<Qz_WString> names, choices;
    if (dataset.CompareNoCase(L"__VARBIND__") == 0 || !source.HasObjectList()) {
        // Form names come first, then group and project, and this order carries over to the
        // choices.
        for (int scope = 0; scope < 3; ++scope)
            for (const Qz_WString& n : source.GetVariableNames(scope)) names.push_back(n);
    } else {
        names = source.GetDatasetColumns(dataset);
    }
    for (const Qz_WString& n : names) {
        // The first occurrence keeps its place and empty names are dropped: "id", "name", "id"
        // gives "id", "name".
        bool seen = false;
        for (const Qz_WString& c : choices) seen = seen || c.Compare(n) == 0;
        if (!seen && !n.IsEmpty()) choices.push_back(n);
    }
    return choices;
}
