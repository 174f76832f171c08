// The dataset's XML: column descriptions, constants and records.
#include "QzDataInternal.h"

#include <new>

// --- value texts -----------------------------------------------------------------

Qz_WString QzDataValueText(const Qz_Variant& v)
{
    // Binary values become base64, which is plain ASCII, so the conversion from code page 1252
    // maps every character to itself.
    if (v.GetType() != QZ_VT_BINARY) return v.ToString();
    Qz_AString b64;
    v.ToBuffer().EncodeBase64(b64);
    return Qz_WString(b64.GetString(), b64.GetLength(), 1252);
}

namespace {

// Writes v as two digits at o and returns the position after them, so that calls can be chained. v
// must be 0 to 99: 7 gives "07", while 100 would give a first character past "9". No terminator is
// written.
wchar_t* TwoDigits(wchar_t* o, int v)
{
    o[0] = static_cast<wchar_t>(L'0' + v / 10);
    o[1] = static_cast<wchar_t>(L'0' + v % 10);
    return o + 2;
}

// "%.15g" of a number that is a whole number of sixteenths below 1e10 in
// size, other than 0 (written exactly with at most fourteen digits, so that
// the fifteen digits of the format neither round nor turn to an exponent);
// 0 for any other, which the formatter writes.
int SixteenthsText(double d, Qz_WString& out)
{
    // Written so that NaN also fails, since each comparison with it but != is false. Zero goes to
    // the formatter too, because "%g" keeps the sign of a negative zero. The bound keeps the
    // scaled value far inside the range of long long.
    if (!(d != 0 && d > -1e10 && d < 1e10)) return 0;
    // Multiplying by 16 only changes the binary exponent, so it adds no rounding and a fraction
    // left over means that d is no whole number of sixteenths. 2.5 gives 40, and 40 * 625 = 25000
    // currency units, the text of 2.5. 0.1 gives 1.6, which the cast cuts to 1, so the comparison
    // fails and 0 is returned.
    const double scaled = d * 16;
    const long long m = static_cast<long long>(scaled);
    if (static_cast<double>(m) != scaled) return 0;
    // A sixteenth is 625 ten-thousandths: the text is that of as many
    // currency units (fewer than 1e14 of them).
    QzCurrencyText(m * 625, out);
    return 1;
}

// "yyyy-MM-dd HH:mm:ss[.fff]" of a date of the years 1 to 9999; 0 for any
// other, which Qz_DateTime::ToValueString writes.
int DateText(const Qz_DateTime& t, Qz_WString& out)
{
    SYSTEMTIME st;
    const int year = t.GetYear();
    // The text takes its year from GetYear and the other fields from st, so both conversions must
    // agree on the year. Otherwise the caller falls back to ToString.
    if (year < 1 || year > 9999 || !t.ToSystemTime(&st) || st.wYear != year) return 0;
    // The longest text, with milliseconds, has 23 characters. No terminator is needed, because Set
    // gets the length.
    wchar_t buf[24];
    // The year is written as two pairs, which pads it to four digits: 987 gives 9 and 87, thus
    // "0987".
    wchar_t* o = TwoDigits(TwoDigits(buf, year / 100), year % 100);
    *o++ = L'-';
    o = TwoDigits(o, st.wMonth);
    *o++ = L'-';
    o = TwoDigits(o, st.wDay);
    *o++ = L' ';
    o = TwoDigits(o, st.wHour);
    *o++ = L':';
    o = TwoDigits(o, st.wMinute);
    *o++ = L':';
    o = TwoDigits(o, st.wSecond);
    // Whole seconds get no fraction. Otherwise there are three digits, the hundreds apart from the
    // rest: 45 ms gives 0 and then "45", thus ".045".
    if (st.wMilliseconds) {
        *o++ = L'.';
        *o++ = static_cast<wchar_t>(L'0' + st.wMilliseconds / 100);
        o = TwoDigits(o, st.wMilliseconds % 100);
    }
    out.Set(buf, static_cast<int>(o - buf));
    return 1;
}

}  // namespace

// Gives the text of a value for the stream writer without making a new string for each cell. The
// result may be scratch itself, so it must be used before the next call with the same scratch, and
// the caller must not assume that scratch was filled: strings and empty values leave it as it was.
const Qz_WString& QzDataValueTextIn(const Qz_Variant& v, Qz_WString& scratch)
{
    switch (v.GetType()) {
    case QZ_VT_STRING: return v.GetStr();
    case QZ_VT_INT: QzIntText(v.ToInteger(), scratch); return scratch;
    case QZ_VT_DOUBLE:
        // Takes the numbers that SixteenthsText refuses, such as 0, 0.1 or 1e10. Both ways must
        // give the same text for the same number.
        if (!SixteenthsText(v.ToDouble(), scratch)) scratch.Format(L"%.15g", v.ToDouble());
        return scratch;
    case QZ_VT_CURRENCY: QzCurrencyText(v.GetCurrencyUnits(), scratch); return scratch;
    case QZ_VT_DATE:
        if (!DateText(v.ToDateTime(), scratch)) scratch = v.ToString();
        return scratch;
    case QZ_VT_EMPTY:
    case QZ_VT_NULL:
    case QZ_VT_OBJECT: return Qz_WString::EmptyString();
    // Binary values arrive here and get their base64 text from QzDataValueText.
    default: scratch = QzDataValueText(v); return scratch;
    }
}

void QzDataTextToCell(int colType, const Qz_WString& text, Qz_Variant& out)
{
    // Empty text gives an empty value for every column type, string columns included, so a
    // zero-length string that was written comes back as empty.
    if (text.IsEmpty()) {
        out.SetEmpty();
        return;
    }
    switch (colType) {
    case QZ_COL_INT: out.SetInt(text.ToInteger()); return;
    case QZ_COL_DECIMAL: out.SetDouble(text.ToDouble()); return;
    case QZ_COL_CURRENCY: out.SetCurrency(text.ToDouble()); return;
    case QZ_COL_DATE: {
        Qz_DateTime t;
        // Text that is no date is kept as a string rather than dropped, so a cell of a date column
        // can hold a string value.
        if (t.FromString(text)) out.SetDate(t);
        else out.SetStr(text);
        return;
    }
    case QZ_COL_BLOB: {
        Qz_AString narrow;
        Qz_WString(text).ToAString(narrow, 1252);
        Qz_Buffer bytes;
        // Base64 has ASCII characters only, so one other character rules it out. The test looks at
        // the wide text, because the narrowing to 1252 may already have replaced characters.
        bool ascii = true;
        for (int i = 0; i < text.GetLength() && ascii; ++i) ascii = text.GetString()[i] < 0x80;
        // A negative result of the decoder means that the text is no base64. Plain text that
        // happens to be valid base64 is decoded as well.
        if (ascii && bytes.DecodeBase64(narrow.GetString(), narrow.GetLength()) >= 0) {
            out.SetBinary(bytes);
        } else {
            // Text that is not base64 becomes the bytes of the text itself. It is narrowed again,
            // this time with code page 0 instead of 1252.
            Qz_AString a;
            Qz_WString(text).ToAString(a, 0);
            out.SetBinary(Qz_Buffer(a.GetString(), a.GetLength()));
        }
        return;
    }
    default: out.SetStr(text); return;
    }
}

bool QzDataIsElement(const Qz_DOMElement* e)
{
    // Null counts as no element, so callers can pass list items without a test of their own. The
    // reading loops use this to skip nodes that are not elements.
    if (!e) return false;
    int k = e->GetType();
    return k == QZ_NODE_ELEMENT || k == QZ_NODE_EMPTY || k == QZ_NODE_TEXTONLY || k == QZ_NODE_CDATAONLY;
}

// The result tells a missing attribute (false) from one that is present but empty (true); out is
// empty in both cases. A missing attribute clears out, so a variable reused for several attributes
// never keeps the text of the one before.
bool QzDataAttr(const Qz_DOMElement* e, const wchar_t* name, Qz_WString& out)
{
    const Qz_NamedStrList* attrs = e ? e->GetAttrList() : nullptr;
    // Relies on GetItem returning null for the index that FindId gives when the name is absent.
    const Qz_NamedStr* a = attrs ? attrs->GetItem(attrs->FindId(name)) : nullptr;
    if (!a) {
        out.Empty();
        return false;
    }
    out = a->GetValue();
    return true;
}

namespace {

// Whether the id can be written as an element name that every XML reader
// takes and code page cp holds: ASCII letters, digits, "_", "-" and "." (a
// letter or "_" first), and Hangul syllables where the code page holds them
// (the Korean code pages and UTF-8 or UTF-16). Any other id (a control
// character, U+FFFD for bytes that were not UTF-8, a character of another
// script) is written as the id attribute of a "col" element, whose value
// carries every character.
bool IsElementName(const Qz_WString& id, UINT cp)
{
    int n = id.GetLength();
    if (n == 0) return false;
    const wchar_t* s = id.GetString();
    const UINT active = qz_activecodepage(cp);
    const bool hangul = active == 949 || active == 65001 || active == 1200 || active == 1201;
    // 0xAC00 to 0xD7A3 is the Unicode block of the composed Hangul syllables. Single jamo lie
    // outside it and make the id go into the attribute.
    auto letter = [&](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' ||
               (hangul && c >= 0xAC00 && c <= 0xD7A3);
    };
    // Digits, "-" and "." are allowed from the second character on: "a-1" is a name, "1a" is not.
    if (!letter(s[0])) return false;
    for (int i = 1; i < n; ++i) {
        wchar_t c = s[i];
        if (!letter(c) && !(c >= L'0' && c <= L'9') && c != L'-' && c != L'.') return false;
    }
    return true;
}

// Appends an element with a text (kind 51), or an empty one written
// "<t></t>" (kind 48) for an empty text.
Qz_DOMElement* AddTextChild(Qz_DOMElement* parent, const wchar_t* tag, const Qz_WString& text)
{
    Qz_DOMElement* e = parent->AddChildElement(text.IsEmpty() ? QZ_NODE_ELEMENT : QZ_NODE_TEXTONLY, tag);
    if (e && !text.IsEmpty()) e->SetValue(text, text.GetLength());
    return e;
}

void AddIntAttr(Qz_DOMElement* e, const wchar_t* name, int v)
{
    Qz_WString s;
    s.Format(L"%d", v);
    e->AddAttrStr(name, s);
}

// The text of a cell or constant element.
Qz_WString ElementText(const Qz_DOMElement* e)
{
    // The caller must pass an element, not null.
    return e->GetType() == QZ_NODE_EMPTY ? Qz_WString() : e->GetText();
}

}  // namespace

// --- writing ---------------------------------------------------------------------

int Qz_Dataset::WriteXml(Qz_DOMElement* target, int withColInfo, int withRows, UINT cp) const
{
    // Counts the elements added: two columns, one constant and three rows give 2 + 1 + 3 * (1 + 2)
    // = 12. On -1 the elements added so far stay in target. The order matters to ReadChild, which
    // converts cells by the columns known at that time, so the column descriptions must come
    // before the records.
    int written = 0;
    int normal = GetNormalColCount();
    if (withColInfo) {
        for (int i = 0; i < normal; ++i) {
            const Qz_ColInfo* c = m_cols.GetItem(i);
            Qz_DOMElement* e = target->AddChildElement(QZ_NODE_EMPTY, L"colinfo");
            if (!e) return -1;
            e->AddAttrStr(L"id", c->GetId());
            AddIntAttr(e, L"size", c->GetSize());
            e->AddAttrStr(L"type", Qz_ColList::GetTypeStr(c->GetType()));
            // Zero or empty properties are left out. ReadChild starts from a fresh Qz_ColInfo and
            // sets just the attributes it finds.
            if (c->GetSumm()) AddIntAttr(e, L"summ", c->GetSumm());
            if (c->GetGroupSumm()) AddIntAttr(e, L"groupsumm", c->GetGroupSumm());
            if (!c->GetSumText().IsEmpty()) e->AddAttrStr(L"sumtext", c->GetSumText());
            if (!c->GetBindCol().IsEmpty()) e->AddAttrStr(L"bindcol", c->GetBindCol());
            if (!c->GetMapValue().IsEmpty()) e->AddAttrStr(L"mapvalue", c->GetMapValue());
            ++written;
        }
    }
    for (int i = 0, n = GetConstCount(); i < n; ++i) {
        // The constant columns follow the normal ones in the column index, so constant i is column
        // normal + i.
        const Qz_ColInfo* c = GetColInfo(normal + i);
        const Qz_Variant* v = GetConstValue(i);
        Qz_DOMElement* e = AddTextChild(target, L"const", QzDataValueText(*v));
        if (!e) return -1;
        e->AddAttrStr(L"id", c->GetId());
        // The type is that of the value, not of the column description; on reading it decides how
        // the text is converted back.
        e->AddAttrStr(L"type", v->GetTypeString());
        ++written;
    }
    if (!withRows) return written;
    // Element names of the columns (col with an id for ids that are no names).
    Qz_WStrList tags;
    // Runs parallel to tags. A non-null entry marks a column whose cells need the id attribute;
    // the pointer is a mere flag and must not be dereferenced.
    Qz_PtrList named;
    for (int i = 0; i < normal; ++i) {
        const Qz_WString& id = m_cols.GetItem(i)->GetId();
        bool ok = IsElementName(id, cp);
        tags.Add(ok ? id : Qz_WString(L"col"));
        named.Add(ok ? nullptr : (void*)1);
    }
    const Qz_Variant& none = Qz_Variant::EmptyVariant();
    for (int r = 0, rows = GetRowCount(); r < rows; ++r) {
        Qz_DOMElement* rec = target->AddChildElement(QZ_NODE_ELEMENT, L"record");
        if (!rec) return -1;
        ++written;
        for (int c = 0; c < normal; ++c) {
            // A cell without a stored value is still written, as an empty element. Each record
            // thus has one child per normal column in column order, which lets ReadChild find the
            // column by position.
            const Qz_Variant* v = PeekCell(r, c);
            Qz_DOMElement* cell = AddTextChild(rec, tags.GetItemNN(c), QzDataValueText(v ? *v : none));
            if (!cell) return -1;
            if (named.GetItem(c)) cell->AddAttrStr(L"id", m_cols.GetItem(c)->GetId());
            ++written;
        }
    }
    return written;
}

// With newElement the data goes into a new "Dataset" child that carries the id and counts as one
// more element. Without it the data goes straight into parent and the id is not written. After a
// failure the new child stays in parent.
int Qz_Dataset::SaveDataXml(Qz_DOMElement* parent, int newElement, int withColInfo) const
{
    if (!parent) return -1;
    Qz_DOMElement* target = parent;
    int extra = 0;
    if (newElement) {
        target = parent->AddChildElement(QZ_NODE_ELEMENT, L"Dataset");
        if (!target) return -1;
        if (!m_id.IsEmpty()) target->AddAttrStr(L"id", m_id);
        extra = 1;
    }
    int n = WriteXml(target, withColInfo, 1, m_cp);
    return n < 0 ? -1 : n + extra;
}

// The code page is the one of the stream, not of the dataset, as it decides which ids can serve as
// element names there.
int QzDataWriteStreamDataset(const Qz_Dataset& ds, Qz_DOMElement* e, UINT cp)
{
    return ds.WriteXml(e, 1, 1, cp);
}

namespace {

// The names the stream's dataset elements are written with, made once per
// stream.
struct PieceNames {
    Qz_WString colinfo{L"colinfo"}, constTag{L"const"}, record{L"record"}, col{L"col"};
    Qz_WString id{L"id"}, type{L"type"}, size{L"size"}, summ{L"summ"}, groupsumm{L"groupsumm"};
    Qz_WString sumtext{L"sumtext"}, bindcol{L"bindcol"}, mapvalue{L"mapvalue"};
};

// To be called between Open and the EndOpen or EndEmpty of the same element.
void IntAttr(QzXmlPieceWriter& w, const Qz_WString& name, int v)
{
    Qz_WString s;
    s.Format(L"%d", v);
    w.Attr(name, s);
}

}  // namespace

// Writes the same elements in the same order as WriteXml, but straight to the writer without
// building a tree. A change to the format must be made in both. depth is the level of the
// dataset's children; cells are one level deeper.
int QzDataWriteStreamPieces(const Qz_Dataset& ds, QzXmlPieceWriter& w, int depth, UINT cp)
{
    // Built on the first call and kept until the process ends, so no destructor runs at exit. The
    // initialization of a local static is thread-safe. If the allocation fails, the pointer stays
    // null and later calls return -1 too.
    static const PieceNames* const kNames = new (std::nothrow) PieceNames;
    if (!kNames) return -1;
    const PieceNames& k = *kNames;
    int written = 0;
    const int normal = ds.GetNormalColCount();
    for (int i = 0; i < normal; ++i) {
        const Qz_ColInfo* c = ds.GetColInfo(i);
        w.Open(depth, k.colinfo);
        w.Attr(k.id, c->GetId());
        IntAttr(w, k.size, c->GetSize());
        w.Attr(k.type, Qz_WString(Qz_ColList::GetTypeStr(c->GetType())));
        if (c->GetSumm()) IntAttr(w, k.summ, c->GetSumm());
        if (c->GetGroupSumm()) IntAttr(w, k.groupsumm, c->GetGroupSumm());
        if (!c->GetSumText().IsEmpty()) w.Attr(k.sumtext, c->GetSumText());
        if (!c->GetBindCol().IsEmpty()) w.Attr(k.bindcol, c->GetBindCol());
        if (!c->GetMapValue().IsEmpty()) w.Attr(k.mapvalue, c->GetMapValue());
        w.EndEmpty();
        ++written;
    }
    for (int i = 0, n = ds.GetConstCount(); i < n; ++i) {
        const Qz_ColInfo* c = ds.GetColInfo(normal + i);
        const Qz_Variant* v = ds.GetConstValue(i);
        w.Open(depth, k.constTag);
        w.Attr(k.id, c->GetId());
        w.Attr(k.type, Qz_WString(v->GetTypeString()));
        w.EndOpen();
        w.Text(QzDataValueText(*v));
        w.Close(depth, k.constTag, 0);
        ++written;
    }
    // Element names of the columns (col with an id for ids that are no names).
    Qz_WStrList tags;
    Qz_PtrList named;
    for (int i = 0; i < normal; ++i) {
        const Qz_WString& id = ds.GetColInfo(i)->GetId();
        bool ok = IsElementName(id, cp);
        tags.Add(ok ? id : k.col);
        named.Add(ok ? nullptr : (void*)1);
    }
    const Qz_Variant& none = Qz_Variant::EmptyVariant();
    // One string serves all cells. Its text must go to the writer before the next cell overwrites
    // it.
    Qz_WString scratch;
    for (int r = 0, rows = ds.GetRowCount(); r < rows; ++r) {
        w.Open(depth, k.record);
        w.EndOpen();
        ++written;
        for (int c = 0; c < normal; ++c) {
            const Qz_Variant* v = ds.PeekCell(r, c);
            const Qz_WString& tag = tags.GetItemNN(c);
            w.Open(depth + 1, tag);
            if (named.GetItem(c)) w.Attr(k.id, ds.GetColInfo(c)->GetId());
            w.EndOpen();
            w.Text(QzDataValueTextIn(v ? *v : none, scratch));
            w.Close(depth + 1, tag, 0);
            ++written;
        }
        // The last argument is nonzero when the record has cells; elements that hold only text
        // pass 0.
        w.Close(depth, k.record, normal > 0);
    }
    return written;
}

namespace {

// The declaration has to be added before the root element, as XML allows nothing ahead of it.
// Returns null if the root cannot be added, which the callers turn into -1.
Qz_DOMElement* BuildDocument(const Qz_Dataset& ds, Qz_XmlDOM& dom, int withDecl, const wchar_t* encoding)
{
    if (withDecl) dom.AddDeclaration(L"1.0", encoding);
    Qz_DOMElement* root = dom.GetRootList().AddElement(QZ_NODE_ELEMENT, L"dataset");
    if (root && !ds.GetId().IsEmpty()) root->AddAttrStr(L"id", ds.GetId());
    return root;
}

}  // namespace

int Qz_Dataset::SaveDataXml(Qz_Buffer& out, int withDecl, int withColInfo, int withRows, int compact) const
{
    out.Empty();
    Qz_XmlDOM dom(m_cp);
    // The same code page picks the encoding named in the declaration, the ids that can be element
    // names and the bytes written by SaveXML. These must stay in step, or readers would decode the
    // document wrongly.
    Qz_DOMElement* root = BuildDocument(*this, dom, withDecl, qz_findcharset(m_cp));
    if (!root || WriteXml(root, withColInfo, withRows, m_cp) < 0) return -1;
    int n = dom.SaveXML(out, compact ? 0 : 1, m_cp);
    return n > 0 ? n : -1;
}

int Qz_Dataset::SaveDataXml(Qz_WString& out, int withDecl, int withColInfo, int withRows, int compact) const
{
    out.Empty();
    Qz_XmlDOM dom(m_cp);
    Qz_DOMElement* root = BuildDocument(*this, dom, withDecl, nullptr);
    // Wide text can hold any character whatever m_cp is, so the ids are judged as for UTF-8 and
    // Hangul ids stay element names.
    if (!root || WriteXml(root, withColInfo, withRows, 65001) < 0) return -1;
    int n = dom.SaveXML(out, compact ? 0 : 1);
    return n > 0 ? n : -1;
}

// --- reading ---------------------------------------------------------------------

void Qz_Dataset::ReadElement(const Qz_DOMElement* e, int withRows)
{
    // Takes the children in document order and stops at the first one for which ReadChild returns
    // false.
    const Qz_DOMElemList* children = e->GetChildList();
    for (int i = 0, n = children ? children->Count() : 0; i < n; ++i)
        if (!ReadChild(children->GetItem(i), withRows)) return;
}

// Applies one child element to the dataset. Nodes that are no elements and unknown tags are
// skipped with true; false comes only from a row that could not be appended and tells the caller
// to stop. ReadElement and the stream reader share it, so both treat a child alike.
bool Qz_Dataset::ReadChild(const Qz_DOMElement* child, int withRows)
{
    Qz_WString id, text, type;
    {
        if (!QzDataIsElement(child)) return true;
        if (QzDataIsTag(child, L"colinfo")) {
            QzDataAttr(child, L"id", id);
            // Without type and size attributes the column is a string column of size 0.
            Qz_ColInfo info(id, QZ_COL_STRING, 0);
            if (QzDataAttr(child, L"type", type)) info.SetType(Qz_ColList::GetTypeNo(type));
            if (QzDataAttr(child, L"size", text)) info.SetSize(text.ToInteger());
            if (QzDataAttr(child, L"summ", text)) info.SetSumm(text.ToInteger());
            if (QzDataAttr(child, L"groupsumm", text)) info.SetGroupSumm(text.ToInteger());
            if (QzDataAttr(child, L"sumtext", text)) info.SetSumText(text);
            if (QzDataAttr(child, L"bindcol", text)) info.SetBindCol(text);
            if (QzDataAttr(child, L"mapvalue", text)) info.SetMapValue(text);
            int at = m_cols.Find(id);
            if (at >= 0) {
                // A repeated description replaces the existing column in place. Its m_orgIdx is
                // saved and put back, because the assignment overwrites it with that of the fresh
                // info.
                int org = m_cols.GetItem(at)->m_orgIdx;
                *m_cols.GetItem(at) = info;
                m_cols.GetItem(at)->m_orgIdx = org;
            } else {
                AddColumn(info);
            }
        } else if (QzDataIsTag(child, L"const") || QzDataIsTag(child, L"constcol") ||
                   QzDataIsTag(child, L"column")) {
            // A constant without an id is dropped, but reading goes on.
            if (!QzDataAttr(child, L"id", id) || id.IsEmpty()) return true;
            QzDataAttr(child, L"type", type);
            Qz_Variant v;
            QzDataTextToCell(Qz_ColList::GetTypeNo(type), ElementText(child), v);
            AddConstColumn(id, v);
        } else if (QzDataIsTag(child, L"record") && withRows) {
            // The row is appended before the cells are looked at, so a record without cells still
            // makes a row.
            int row = AppendRow();
            if (row < 0) return false;
            const Qz_DOMElemList* cells = child->GetChildList();
            // j runs over all nodes, k over the elements only, so that white space or comments
            // between the cells do not shift the position guess.
            for (int j = 0, k = 0, nCells = cells ? cells->Count() : 0; j < nCells; ++j) {
                const Qz_DOMElement* cell = cells->GetItem(j);
                if (!QzDataIsElement(cell)) continue;
                int guess = k++;
                const Qz_WString* name = &cell->GetTag();
                // A "col" element without an id attribute stands for a column whose id is "col",
                // which the writers produce because that id is a valid name. name may point to id,
                // so id must not change while the cell is read.
                if (QzDataIsTag(cell, L"col") && QzDataAttr(cell, L"id", id)) name = &id;
                // Tries the column at the cell's position first, which spares the search when the
                // cells are in column order. For columns a, b and cells b, a the guess fails on
                // the first cell and GetColIndex finds column 1.
                int col = guess < GetNormalColCount() && qz_stricmp2W(m_cols.GetItem(guess)->GetId(), *name) == 0
                              ? guess
                              : GetColIndex(*name);
                // A cell that matches no column adds a string column, so data without descriptions
                // can be read as well.
                if (col < 0) col = AddColumn(*name, QZ_COL_STRING, 255);
                if (col < 0) continue;
                Qz_WString value = ElementText(cell);
                // Empty cells are not written, so CellForWrite is not called for them and the new
                // row keeps its initial value there.
                Qz_Variant* target = value.IsEmpty() ? nullptr : CellForWrite(row, col);
                if (target) ConvertText(col, value, *target);
            }
        }
    }
    return true;
}

// Rows are always read here. The false of a failed append is passed on, so that the stream reader
// can stop.
bool QzDataReadStreamChild(Qz_Dataset& ds, const Qz_DOMElement* child) { return ds.ReadChild(child, 1); }

Qz_Variant* QzDataStreamCell(Qz_Dataset& ds, int row, int col) { return ds.CellForWrite(row, col); }

void QzDataStartStreamDataset(Qz_Dataset& ds, const Qz_DOMElement* e)
{
    // LoadDataXml up to the reading of the children (which the stream reader
    // hands over one by one; it leaves a dataset with "Contents" to the tree).
    ds.ClearAll();
    Qz_WString id;
    // Without the attribute ChangeId is not called; an attribute with an empty value does call it.
    if (QzDataAttr(e, L"id", id)) ds.ChangeId(id);
}

// Replaces the whole content. The dataset is cleared before the null test, so a failed load leaves
// it without the old data. Any element gives 1, even one without columns or records.
int Qz_Dataset::LoadDataXml(const Qz_DOMElement* e, int withRows)
{
    ClearAll();
    if (!e) return -1;
    Qz_WString id;
    bool hasId = QzDataAttr(e, L"id", id);
    const Qz_DOMElement* src = e;
    // The data may sit one level deeper, in "Contents". A column description directly below e
    // takes precedence, and then "Contents" is not looked for.
    if (!e->GetChildElement(L"colinfo")) {
        const Qz_DOMElement* contents = e->GetChildElement(L"Contents");
        if (contents) {
            src = contents;
            // The id of the outer element wins; that of "Contents" is used only when the outer one
            // has none.
            if (!hasId) hasId = QzDataAttr(contents, L"id", id);
        }
    }
    if (hasId) ChangeId(id);
    ReadElement(src, withRows);
    return 1;
}

namespace {

// Prefers a "dataset" element at any depth, then "Contents", then the first element at the top
// level, passing over the declaration and comments. Null, for a document without elements, makes
// LoadDataXml return -1. The result points into dom and must not outlive it.
const Qz_DOMElement* FindDatasetElement(const Qz_XmlDOM& dom)
{
    const Qz_DOMElement* e = dom.FindTagRecurs(L"dataset");
    if (!e) e = dom.FindTagRecurs(L"Contents");
    for (int i = 0, n = dom.GetRootList().Count(); !e && i < n; ++i) {
        const Qz_DOMElement* top = dom.GetRootList().GetItem(i);
        if (QzDataIsElement(top)) e = top;
    }
    return e;
}

}  // namespace

int Qz_Dataset::LoadDataXml(const wchar_t* text, int withRows)
{
    Qz_XmlDOM dom(m_cp);
    // Null is read as empty text. If parsing fails the dataset is cleared here, because the
    // overload that normally does it is not reached.
    if (!dom.LoadXML(text ? text : L"")) {
        ClearAll();
        return -1;
    }
    return LoadDataXml(FindDatasetElement(dom), withRows);
}

int Qz_Dataset::LoadDataXml(const Qz_Buffer& bytes, int withRows)
{
    Qz_XmlDOM dom(m_cp);
    if (!dom.LoadXML(bytes)) {
        ClearAll();
        return -1;
    }
    // dom is a local, so everything needed must be copied into the dataset before this call
    // returns.
    return LoadDataXml(FindDatasetElement(dom), withRows);
}
