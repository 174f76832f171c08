// The XML and binary streams of variable and dataset lists.
#include "QzDataInternal.h"

#include <new>
#include <objbase.h>
#include <string.h>
#include <wchar.h>

namespace {

// Datasets read but not yet handed to the caller.
class PendingDatasets {
 public:
  ~PendingDatasets() {
    for (int i = 0, n = m_items.Count(); i < n; ++i) delete static_cast<Qz_Dataset*>(m_items.GetItem(i));
  }
  Qz_Dataset* New(UINT cp) {
    Qz_Dataset* ds = new (std::nothrow) Qz_Dataset(cp);
    if (ds && m_items.Add(ds) < 0) {
      delete ds;
      ds = nullptr;
    }
    return ds;
  }
  int Count() const { return m_items.Count(); }
  // Moves the datasets to the list (or frees them without one).
  void HandTo(Qz_DatasetList* dss) {
    for (int i = 0, n = m_items.Count(); i < n; ++i) {
      Qz_Dataset* ds = static_cast<Qz_Dataset*>(m_items.GetItem(i));
      if (!dss || dss->Attach(ds) < 0) delete ds;
    }
    m_items.Clear();
  }

 private:
  Qz_PtrList m_items;
};

void HandVariables(const Qz_VariableList& read, Qz_VariableList* vars)
{
  if (!vars) return;
  // An empty list of the same kind takes the read names as they are (they
  // are unique already).
  if (vars->Count() == 0 && vars->IsSorted() == read.IsSorted()) {
    vars->Assign(read);
    return;
  }
  for (int i = 0, n = read.Count(); i < n; ++i) vars->Add(read.Id(i), *read.GetItem(i));
}

// --- XML stream ------------------------------------------------------------------

const wchar_t* StreamTypeName(int type)
{
  switch (type) {
  case QZ_VT_EMPTY: return L"empty";
  case QZ_VT_NULL: return L"null";
  case QZ_VT_INT: return L"int";
  case QZ_VT_DOUBLE: return L"decimal";
  case QZ_VT_CURRENCY: return L"currency";
  case QZ_VT_DATE: return L"date";
  case QZ_VT_BINARY: return L"blob";
  default: return L"string";
  }
}

void StreamValue(const Qz_WString& type, const Qz_WString& text, Qz_Variant& out)
{
  auto is = [&](const wchar_t* name) { return qz_stricmp2W(type, name) == 0; };
  if (is(L"empty")) out.SetEmpty();
  else if (is(L"null")) out.SetNull();
  else if (is(L"int") || is(L"integer") || is(L"number")) out.SetInt(text.ToInteger());
  else if (is(L"decimal") || is(L"double")) out.SetDouble(text.ToDouble());
  else if (is(L"currency")) out.SetCurrency(text.ToDouble());
  else if (is(L"date")) {
    Qz_DateTime t;
    if (t.FromString(text)) out.SetDate(t);
    else out.SetStr(text);
  } else if (is(L"blob") || is(L"binary")) {
    QzDataTextToCell(QZ_COL_BLOB, text, out);
    if (out.IsEmpty()) out.SetBinary(Qz_Buffer());
  } else out.SetStr(text);
}

// Whether bytes in an 8-bit layout begin (after a byte-order mark, blanks,
// instructions and comments, read as the XML reader reads them) with the
// complete start tag of an element other than "root": such bytes are XML
// but no stream, and they need not be decoded and parsed whole to say so.
// Whatever cannot be told from the first bytes answers false.
bool StartsWithAnotherElement(const char* bytes, int len)
{
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  int skip = 0;
  if (len >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) skip = 3;
  else if (len >= 2 && (b[0] == 0xFF || b[0] == 0xFE || b[0] == 0 || b[1] == 0)) return false;
  const int n = len - skip < 65536 ? len - skip : 65536;
  if (n <= 0) return false;
  Qz_WString window;
  wchar_t* w = window.GetBuffer(n);
  if (!w) return false;
  for (int i = 0; i < n; ++i) w[i] = b[skip + i];
  window.ReleaseBuffer(n);
  const wchar_t* s = window.GetString();
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
  int i = 0;
  for (;;) {
    while (i < n && blank(s[i])) ++i;
    if (i + 1 >= n || s[i] != L'<') return false;
    if (i + 3 < n && wmemcmp(s + i, L"<!--", 4) == 0) {
      int e = i + 4;
      while (e + 2 < n && wmemcmp(s + e, L"-->", 3) != 0) ++e;
      if (e + 2 >= n) return false;
      i = e + 3;
      continue;
    }
    int from = i + 1, q = from;
    if (s[q] == L'?') ++q;
    else if (s[q] == L'!' || s[q] == L'/' || (s[q] >= L'0' && s[q] <= L'9')) return false;
    while (q < n && !QzXmlEndsName(s[q])) ++q;
    if (q == from || (s[from] == L'?' && q == from + 1)) return false;
    int gt = QzXmlTagEnd(s, q, n);
    if (gt < 0) return false;
    if (s[from] == L'?') {  // an instruction or the declaration
      i = gt + 1;
      continue;
    }
    // An element named "xml" is no element to the stream reader: it looks on.
    if (q - from == 3 && wmemcmp(s + from, L"xml", 3) == 0) return false;
    return !(q - from == 4 && _wcsnicmp(s + from, L"root", 4) == 0);
  }
}

}  // namespace

namespace {

// The stream written straight from the lists, byte for byte as the tree of
// its elements is saved (see QzXmlStreamSave). Answers the bytes, -1, or -2
// when direct UTF-8 writing met a text to convert otherwise.
int WriteXmlStream(Qz_Buffer& out, const Qz_VariableList* vars, const Qz_DatasetList* dss, UINT cp, int direct)
{
  QzXmlPieceWriter w(out, cp, direct);
  const Qz_WString root(L"root"), params(L"params"), param(L"param"), dataset(L"dataset");
  const Qz_WString id(L"id"), type(L"type");
  w.Declaration();
  w.Open(0, root);
  w.EndOpen();
  w.Open(1, params);
  w.EndOpen();
  const int nVars = vars ? vars->Count() : 0;
  for (int i = 0; i < nVars; ++i) {
    const Qz_Variant& v = vars->GetSafeItem(i);
    w.Open(2, param);
    w.Attr(id, vars->Id(i));
    w.Attr(type, Qz_WString(StreamTypeName(v.GetType())));
    w.EndOpen();
    if (v.GetType() != QZ_VT_OBJECT) w.Text(QzDataValueText(v));
    w.Close(2, param, 0);
  }
  w.Close(1, params, nVars > 0);
  for (int i = 0, n = dss ? dss->Count() : 0; i < n; ++i) {
    const Qz_Dataset* ds = dss->GetItem(i);
    w.Open(1, dataset);
    if (!ds->GetId().IsEmpty()) w.Attr(id, ds->GetId());
    w.EndOpen();
    int kids = QzDataWriteStreamPieces(*ds, w, 2, cp);
    if (kids < 0) return -1;
    w.Close(1, dataset, kids > 0);
  }
  w.Close(0, root, 1);
  return w.Finish();
}

}  // namespace

int QzXmlStreamSave(Qz_Buffer& out, const Qz_VariableList* vars, const Qz_DatasetList* dss, UINT cp,
                    const wchar_t* encName, int)
{
  // The declaration names the code page the stream is written in, whatever
  // encName says (as the saved tree's declaration does).
  (void)encName;
  int bytes = WriteXmlStream(out, vars, dss, cp, 1);
  if (bytes == -2) bytes = WriteXmlStream(out, vars, dss, cp, 0);
  if (bytes <= 0) out.Empty();
  return bytes > 0 ? bytes : -1;
}

namespace {

// A param element of the stream into the read variables; -1 when the list
// cannot take it.
int ReadParam(const Qz_DOMElement* p, Qz_VariableList& readVars)
{
  if (!QzDataIsElement(p) || !QzDataIsTag(p, L"param")) return 0;
  Qz_WString id, type;
  if (!QzDataAttr(p, L"id", id) || id.IsEmpty()) return 0;
  QzDataAttr(p, L"type", type);
  Qz_Variant v;
  StreamValue(type, p->GetType() == QZ_NODE_EMPTY ? Qz_WString() : p->GetText(), v);
  return readVars.Add(id, v) < 0 ? -1 : 0;
}

// Whether a name given by the parser is the tag (without case, as
// QzDataIsTag compares).
bool IsTag(const wchar_t* name, int len, const wchar_t* tag)
{
  if ((int)wcslen(tag) != len) return false;
  if (wmemcmp(name, tag, (size_t)len) == 0) return true;  // as written, the usual case
  return qz_stricmp2W(Qz_WString(name, len), tag) == 0;
}

bool IsXmlName(const wchar_t* name, int len) { return len == 3 && wmemcmp(name, L"xml", 3) == 0; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the n bytes at a and b are the same (short names: inline).
bool SameBytes(const char* a, const char* b, int n)
{
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long x, y;
    memcpy(&x, a + i, sizeof x);
    memcpy(&y, b + i, sizeof y);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A cell's name as the record before had it, with the column it names.
struct SeenName {
  const char* bytes;
  int len;
  int col;
};

// A cell of a record as it lies in the document's bytes.
struct CellBytes {
  const char* name;
  int nameLen;
  const char* text;  // without the blanks around it; null for none
  int textLen;
  bool empty;  // written as an empty element
  bool plain;  // the text holds no reference
  bool seen;   // named as the same cell of the record before
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The position after a reference written "&letters;" (ASCII letters and
// digits, a letter first), "&#digits;" or "&#xhex;" whose "&" is at amp, or
// -1 for anything else (which the parser then reads itself).
int SimpleReferenceEnd(const char* s, int amp, int end)
{
  int k = amp + 1;
  if (k < end && s[k] == '#') {
    const bool hex = ++k < end && s[k] == 'x';
    const int first = k += hex;
    while (k < end && (hex ? IsHexDigit(s[k]) : IsDigit(s[k]))) ++k;
    if (k == first) return -1;
  } else {
    if (k >= end || !IsAsciiLetter(s[k])) return -1;
    while (k < end && (IsAsciiLetter(s[k]) || IsDigit(s[k]))) ++k;
  }
  return k < end && s[k] == ';' ? k + 1 : -1;
}

// The cells of a record read from its bytes, from just after its start tag:
// blanks, then cells written "<name>text</name>" or "<name/>" (no
// attributes, no blanks inside the tags, no markup in the text and only
// references of the plain kinds),
// then the record's end tag written "</" name ">". Answers the position
// after that end tag, or -1 for a record written otherwise (or of more than
// most cells, or with a text of more than textMost bytes), which the parser
// then reads as it reads any element. The names of the cells of the record
// before (seenCount of them) are looked for first.
int ScanPlainRecord(const char* s, int from, int end, const char* name, int nameLen, const SeenName* seen,
                    int seenCount, CellBytes* cells, int most, int textMost, int& count)
{
  count = 0;
  for (int p = from;;) {
    while (p < end && IsBlank(s[p])) ++p;
    if (p + 1 >= end || s[p] != '<') return -1;
    const char first = s[p + 1];
    if (first == '/') {
      const int gt = p + 2 + nameLen;
      if (gt >= end || s[gt] != '>' || !SameBytes(s + p + 2, name, nameLen)) return -1;
      return gt + 1;
    }
    // A name as the parser scans it; one that starts with a digit, "?" or
    // "!" is no cell's.
    if ((first >= '0' && first <= '9') || first == '?' || first == '!' || count == most) return -1;
    // The name of the record before, where its bytes stand before a "/" or
    // ">" (which end it); else the name as scanned.
    const SeenName* hint = count < seenCount ? &seen[count] : nullptr;
    int q = p + 1 + (hint ? hint->len : 0);
    const bool same = hint && q < end && (s[q] == '>' || s[q] == '/') && SameBytes(s + p + 1, hint->bytes, hint->len);
    if (!same) {
      q = p + 1;
      while (q < end && !QzXmlEndsName(static_cast<wchar_t>(static_cast<unsigned char>(s[q])))) ++q;
    }
    if (q == p + 1 || q + 1 >= end) return -1;
    CellBytes& c = cells[count++];
    c.seen = same;
    c.name = s + p + 1;
    c.nameLen = q - (p + 1);
    c.text = nullptr;
    c.textLen = 0;
    c.empty = s[q] == '/';
    c.plain = true;
    if (c.empty) {
      if (s[q + 1] != '>') return -1;
      p = q + 2;
      continue;
    }
    if (s[q] != '>') return -1;
    int t = q + 1, lt = t;
    for (;;) {
      lt = QzFindOneOfBytes(s, lt, end, '<', '&', '&');
      if (lt < 0) return -1;
      if (s[lt] == '<') break;
      lt = SimpleReferenceEnd(s, lt, end);
      if (lt < 0) return -1;
      c.plain = false;
    }
    const int gt = lt + 2 + c.nameLen;
    if (gt >= end || s[lt + 1] != '/' || s[gt] != '>' || !SameBytes(s + lt + 2, c.name, c.nameLen)) return -1;
    int e = lt;
    while (t < e && IsBlank(s[t])) ++t;
    while (e > t && IsBlank(s[e - 1])) --e;
    if (e - t > textMost) return -1;
    if (e > t) {
      c.text = s + t;
      c.textLen = e - t;
    }
    p = gt + 1;
  }
}

// A record of a dataset read straight into a row while it is plain: cells
// of the dataset's columns without attributes, each with one text at most,
// between blanks. The cells wait for the record's end (the dataset reads a
// record whole); whatever makes the record other than plain is left to the
// tree builder, which the cells read so far are given to (Replay). A record
// the parser hands over whole is read from its bytes (TakeBytes).
class StraightRecord {
 public:
  StraightRecord() = default;
  ~StraightRecord() { free(m_wide); }

  void Begin(Qz_Dataset* ds) {
    if (ds != m_ds || m_colsKnown < 0) KnowColumns(ds);
    m_ds = ds;
    m_count = 0;
    m_open = false;
  }
  // The dataset's columns may have changed (a child read by the tree, a
  // new dataset): they are looked up again at the next record.
  void ForgetColumns() { m_colsKnown = -1; }
  // A cell's start tag (or empty element); false when the record is no
  // longer plain.
  bool Start(const wchar_t* name, int len, int attrLen, bool empty) {
    if (m_open || attrLen > 0 || m_count == kMostCells || IsXmlName(name, len)) return false;
    int col = Column(name, len, m_count);
    if (col < 0) return false;
    Add(col, empty);
    return true;
  }
  // The text of the open cell (references unresolved, or decoded as given).
  bool Text(const wchar_t* text, int len) {
    if (!m_open || m_cells[m_count - 1].has) return false;
    Put(text, len, !QzFindUnit(text, L'&', len));
    return true;
  }
  bool Decoded(const Qz_WString& value) {
    if (!m_open || m_cells[m_count - 1].has) return false;
    m_cells[m_count - 1].value = value;
    m_cells[m_count - 1].has = true;
    return true;
  }
  void EndCell() { m_open = false; }
  // The cells of the record read from its bytes (see ScanPlainRecord), as
  // their events would give them, pieces decoded as the parser decodes
  // them; false, with nothing taken, when one of them would make the
  // record other than plain.
  bool TakeBytes(const CellBytes* cells, int count, UINT cp, int asciiAsIs) {
    if (m_open || m_count + count > kMostCells) return false;
    int cols[kMostCells];
    int room = 0;
    for (int i = 0; i < count; ++i) {
      cols[i] = ColumnOfBytes(m_count + i, cells[i], cp, asciiAsIs);
      if (cols[i] < 0) return false;
      if (cells[i].textLen > room) room = cells[i].textLen;
    }
    if (!Room(room)) return false;
    for (int i = 0; i < count; ++i) {
      Add(cols[i], cells[i].empty);
      if (cells[i].text) PutBytes(cells[i], cp, asciiAsIs);
      m_open = false;
    }
    return true;
  }
  // The names of the cells of the last record read from bytes.
  const SeenName* Seen(int& count) const {
    count = m_seenCount;
    return m_seen;
  }
  // The record's end: the row as the dataset reads the record; false when
  // no row could be added.
  bool End() {
    int row = m_ds->AppendRow();
    if (row < 0) return false;
    // The new row's cells lie one after another; a constant's name takes
    // the constant's value, as SetColumn would.
    const int normal = m_ds->GetNormalColCount();
    Qz_Variant* cells = normal > 0 ? QzDataStreamCell(*m_ds, row, 0) : nullptr;
    for (int i = 0; i < m_count; ++i) {
      const Cell& c = m_cells[i];
      if (!c.has || c.value.IsEmpty()) continue;
      Qz_Variant* target = c.col < normal ? (cells ? cells + c.col : nullptr) : QzDataStreamCell(*m_ds, row, c.col);
      if (target) QzDataTextToCell(c.type, c.value, *target);
    }
    return true;
  }
  // The record read so far, given to the tree builder as its events: the
  // cells under their columns' names (which the dataset finds them by).
  void Replay(Qz_XmlDOMCtxHandler& sub) {
    int stop = 0;
    sub.StartElement(L"record", 6, L"", 0);
    for (int i = 0; i < m_count; ++i) {
      const Qz_WString& id = m_ds->GetColInfo(m_cells[i].col)->GetId();
      sub.StartElement(id.GetString(), id.GetLength(), L"", 0);
      if (m_cells[i].has && !m_cells[i].value.IsEmpty()) sub.AddDecodedText(m_cells[i].value, 0);
      if (i < m_count - 1 || !m_open) sub.EndElement(id.GetString(), id.GetLength(), stop);
    }
  }

 private:
  StraightRecord(const StraightRecord&) = delete;
  StraightRecord& operator=(const StraightRecord&) = delete;
  enum { kMostCells = 256, kInternSlots = 256, kShareMost = 32, kByteSlots = 256 };
  struct Cell {
    int col;
    int type;  // the column's
    bool has;  // a text was read
    Qz_WString value;
  };
  // Columns whose cells keep a value read from the text, not the text.
  static bool ReadAsNumber(int type) {
    return type == QZ_COL_INT || type == QZ_COL_DECIMAL || type == QZ_COL_CURRENCY || type == QZ_COL_DATE;
  }
  // A cell of the column opened (open: it may take a text).
  void Add(int col, bool empty) {
    Cell& c = m_cells[m_count++];
    c.col = col;
    if (col < m_colsKnown) {
      c.type = m_cols[col].type;
    } else {
      const Qz_ColInfo* info = m_ds->GetColInfo(col);
      c.type = info ? info->GetType() : QZ_COL_STRING;
    }
    c.has = false;
    m_open = !empty;
  }
  // The open cell's text; plain: it holds no reference.
  void Put(const wchar_t* text, int len, bool plain) {
    Cell& c = m_cells[m_count - 1];
    c.has = true;
    if (plain && ReadAsNumber(c.type)) {
      // Only its value is kept: the text goes where the cell's last one was.
      c.value.Set(text, len);
    } else if (plain && len <= kShareMost) {
      // The names and notes that repeat down a column share one text.
      QzInternText(m_intern, kInternSlots, text, len, c.value);
    } else {
      c.value.SetXmlText(text, len);
    }
  }
  // The open cell's text from its bytes: a short plain text of a column of
  // texts whose bytes were met before takes the text they gave (the same
  // bytes give the same text), without decoding them again.
  void PutBytes(const CellBytes& cell, UINT cp, int asciiAsIs) {
    const bool share = cell.plain && cell.textLen <= kShareMost && !ReadAsNumber(m_cells[m_count - 1].type);
    ByteSlot* slot = nullptr;
    if (share) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(cell.text);
      const int n = cell.textLen;
      slot = &m_byteSlots[((unsigned)n * 31u + b[0] * 7u + b[n - 1] * 3u + b[n / 2]) & (kByteSlots - 1)];
      if (slot->len == n && SameBytes(slot->bytes, cell.text, n)) {
        m_cells[m_count - 1].has = true;
        m_cells[m_count - 1].value = slot->text;
        return;
      }
    }
    Put(m_wide, QzXmlWidenBytes(cp, asciiAsIs, cell.text, cell.textLen, m_wide), cell.plain);
    if (slot) {
      slot->bytes = cell.text;
      slot->len = cell.textLen;
      slot->text = m_cells[m_count - 1].value;
    }
  }
  // The column of the k-th cell as the dataset finds it (the k-th column
  // first); -1 for a name no column has.
  int Column(const wchar_t* name, int len, int guess) const {
    if (guess < m_colsKnown) {
      const KnownCol& k = m_cols[guess];
      if (k.len == len && wmemcmp(k.id, name, (size_t)len) == 0) return guess;
    } else if (guess < m_ds->GetNormalColCount()) {
      const Qz_WString& id = m_ds->GetColInfo(guess)->GetId();
      if (id.GetLength() == len && wmemcmp(id.GetString(), name, len) == 0) return guess;
    }
    Qz_WString named(name, len);
    if (guess < m_ds->GetNormalColCount() && qz_stricmp2W(m_ds->GetColInfo(guess)->GetId(), named) == 0)
      return guess;
    return m_ds->GetColIndex(named);
  }
  // The column of the k-th cell named by bytes: the k-th cell of the last
  // record read from bytes had the same name (the usual case), or the name
  // is decoded and looked up; -1 as for Start.
  int ColumnOfBytes(int k, const CellBytes& cell, UINT cp, int asciiAsIs) {
    if (cell.seen && k < m_seenCount) return m_seen[k].col;
    if (!Room(cell.nameLen)) return -1;
    const int n = QzXmlWidenBytes(cp, asciiAsIs, cell.name, cell.nameLen, m_wide);
    if (IsXmlName(m_wide, n)) return -1;
    const int col = Column(m_wide, n, k);
    if (col >= 0 && k <= m_seenCount) {
      m_seen[k].bytes = cell.name;
      m_seen[k].len = cell.nameLen;
      m_seen[k].col = col;
      if (k == m_seenCount) ++m_seenCount;
    }
    return col;
  }
  // Room for n units in the decoding buffer.
  bool Room(int n) {
    if (n < m_wideCap) return true;
    int cap = m_wideCap ? m_wideCap : 256;
    while (cap <= n) cap *= 2;
    wchar_t* p = static_cast<wchar_t*>(realloc(m_wide, sizeof(wchar_t) * (size_t)cap));
    if (!p) return false;
    m_wide = p;
    m_wideCap = cap;
    return true;
  }

  // The ids and types of the first columns, as the dataset had them when
  // they were looked up (m_colsKnown of them; -1: to be looked up again).
  struct KnownCol {
    const wchar_t* id;
    int len;
    int type;
  };
  void KnowColumns(const Qz_Dataset* ds) {
    m_seenCount = 0;
    int n = ds ? ds->GetNormalColCount() : 0;
    if (n > kMostCells) n = kMostCells;
    for (int i = 0; i < n; ++i) {
      const Qz_ColInfo* info = ds->GetColInfo(i);
      m_cols[i].id = info->GetId().GetString();
      m_cols[i].len = info->GetId().GetLength();
      m_cols[i].type = info->GetType();
    }
    m_colsKnown = n;
  }

  Qz_Dataset* m_ds = nullptr;
  KnownCol m_cols[kMostCells];
  int m_colsKnown = -1;
  Cell m_cells[kMostCells];
  int m_count = 0;
  bool m_open = false;
  Qz_WString m_intern[kInternSlots];
  // The names of the cells of the last record read from bytes (they lie in
  // the document being read) with their columns; forgotten with the
  // columns.
  SeenName m_seen[kMostCells];
  // Short texts by their bytes (in the document being read).
  struct ByteSlot {
    const char* bytes = nullptr;
    int len = -1;
    Qz_WString text;
  };
  ByteSlot m_byteSlots[kByteSlots];
  int m_seenCount = 0;
  wchar_t* m_wide = nullptr;  // decoded names and texts
  int m_wideCap = 0;
};

// Reads a stream straight from the parser's events into variables and
// datasets, without a tree of the whole stream: each param and each child
// of a dataset is built as a small tree of its own (by the tree builder, so
// that it reads as it would in the whole tree), handed over and dropped; a
// plain record goes straight into its row (StraightRecord), read from its
// bytes where the parser hands it over (ReadContent).
// What the tree of the whole stream would read otherwise (no root first, a
// dataset of "Contents", an element named "xml" outside those children, a
// failed parse) marks the reading failed, and the caller reads the tree.
class StreamReader : public Qz_XmlDOMCtxHandler, public QzXmlByteContent {
 public:
  // cp: the document's code page, known once the parse has begun.
  StreamReader(Qz_VariableList& vars, PendingDatasets& sets, const UINT* cp)
      : Qz_XmlDOMCtxHandler(nullptr, 0), m_vars(vars), m_sets(sets), m_cp(cp), m_sub(&m_scratch, 0) {}

  // Failed too when the builder of a captured element lost a piece of it.
  bool Failed() const { return m_failed || m_sub.HasLost(); }
  bool SawRoot() const { return m_rootSeen; }
  // The parse ended: an element still open is read as the tree holds it.
  void End() {
    if (m_failed || m_capture < 0) return;
    if (m_straight) Unstraight();
    Hand();
  }

  int StartElement(const wchar_t* name, int len, const wchar_t* attrs, int attrLen) override {
    if (m_failed) return 0;
    if (m_straight && !m_record.Start(name, len, attrLen, false)) Unstraight();
    if (m_straight) {
      ++m_depth;
      return 0;
    }
    if (m_capture >= 0) {
      m_sub.StartElement(name, len, attrs, attrLen);
    } else {
      Level level = Open(name, len, attrs, attrLen, false);
      // A captured element keeps no level: its end goes to the builder.
      if (!m_failed && m_capture < 0 && m_levels.Add((void*)(INT_PTR)level) < 0) m_failed = true;
    }
    ++m_depth;
    // A record just begun plain: its cells are read from its bytes.
    return m_straight ? kQzXmlOwnContent : 0;
  }
  int ReadContent(const char* s, int from, int end, const char* name, int nameLen, UINT cp, int asciiAsIs) override {
    if (m_failed || !m_straight) return -1;
    int count = 0, seenCount = 0;
    const SeenName* seen = m_record.Seen(seenCount);
    int after =
        ScanPlainRecord(s, from, end, name, nameLen, seen, seenCount, m_cellBytes, kMostCellBytes, kTextMost, count);
    return after >= 0 && m_record.TakeBytes(m_cellBytes, count, cp, asciiAsIs) ? after : -1;
  }
  int EmptyElement(const wchar_t* name, int len, const wchar_t* attrs, int attrLen) override {
    if (m_failed) return 0;
    if (m_straight && !m_record.Start(name, len, attrLen, true)) Unstraight();
    if (m_straight) return 0;
    if (m_capture >= 0) m_sub.EmptyElement(name, len, attrs, attrLen);
    else Open(name, len, attrs, attrLen, true);
    return 0;
  }
  int EndElement(const wchar_t* name, int len, int& stop) override {
    if (m_failed) return 0;
    --m_depth;
    if (m_straight) {
      if (m_depth > m_capture) {
        m_record.EndCell();
        return 0;
      }
      m_straight = false;
      if (!m_dsStopped && !m_record.End()) m_dsStopped = true;
      m_capture = -1;
      return 0;
    }
    if (m_capture >= 0) {
      m_sub.EndElement(name, len, stop);
      if (m_depth == m_capture) Hand();
      return 0;
    }
    int n = m_levels.Count();
    if (n > 0) {
      if ((Level)(INT_PTR)m_levels.GetItem(n - 1) == kRoot) m_rootDone = true;
      m_levels.Delete(n - 1, 1);
    }
    return 0;
  }
  int Characters(const wchar_t* text, int len) override {
    if (m_straight && !m_record.Text(text, len)) Unstraight();
    if (!m_straight && !m_failed && m_capture >= 0) m_sub.Characters(text, len);
    return 0;
  }
  int CData(const wchar_t* text, int len) override {
    if (m_straight) Unstraight();
    if (!m_failed && m_capture >= 0) m_sub.CData(text, len);
    return 0;
  }
  void AddDecodedText(const Qz_WString& value, int cdata) override {
    if (m_straight && (cdata || !m_record.Decoded(value))) Unstraight();
    if (!m_straight && !m_failed && m_capture >= 0) m_sub.AddDecodedText(value, cdata);
  }
  // Blanks between the cells of a plain record and around their texts are
  // nothing to the tree builder, which keeps none.
  int Whitespace(const wchar_t* text, int len) override {
    if (!m_straight && !m_failed && m_capture >= 0) m_sub.Whitespace(text, len);
    return 0;
  }
  int Comment(const wchar_t* text, int len) override {
    if (m_straight) Unstraight();
    if (!m_failed && m_capture >= 0) m_sub.Comment(text, len);
    return 0;
  }
  // The tree looks a dataset's parts up among children of every kind, so a
  // dataset holding an instruction or a declaration is left to the tree.
  int ProcessingInstruction(const wchar_t* name, int len, const wchar_t* attrs, int attrLen) override {
    if (m_failed) return 0;
    if (m_straight) Unstraight();
    if (m_capture >= 0) m_sub.ProcessingInstruction(name, len, attrs, attrLen);
    else if (Parent() == kDataset) m_failed = true;
    return 0;
  }
  int Declaration(const wchar_t* name, int len, const wchar_t* text, int textLen) override {
    if (m_failed) return 0;
    if (m_straight) Unstraight();
    if (m_capture >= 0) m_sub.Declaration(name, len, text, textLen);
    else if (Parent() == kDataset) m_failed = true;
    return 0;
  }

 private:
  // As many cells as a plain record holds; a text as long as the parser
  // gives in one piece.
  enum { kMostCellBytes = 256, kTextMost = 4096 };
  enum Level { kSkip, kRoot, kParams, kDataset };
  enum What { kParam, kDatasetChild };

  Level Parent() const {
    int n = m_levels.Count();
    return n > 0 ? (Level)(INT_PTR)m_levels.GetItem(n - 1) : kSkip;
  }
  // A start tag (or an empty element) outside the captured elements:
  // answers what the level it opens is.
  Level Open(const wchar_t* name, int len, const wchar_t* attrs, int attrLen, bool empty) {
    if (m_depth == 0) {
      if (m_rootDone) return kSkip;  // the tree reads the first element only
      if (IsXmlName(name, len) || !IsTag(name, len, L"root")) {
        m_failed = true;
        return kSkip;
      }
      m_rootSeen = true;
      if (empty) m_rootDone = true;
      return kRoot;
    }
    switch (Parent()) {
    case kRoot:
      if (IsXmlName(name, len)) return kSkip;
      if (IsTag(name, len, L"params")) return kParams;
      if (IsTag(name, len, L"dataset")) {
        StartDataset(name, len, attrs, attrLen);
        return kDataset;
      }
      return kSkip;
    case kParams:
      if (IsXmlName(name, len) || !IsTag(name, len, L"param")) return kSkip;
      Capture(kParam, name, len, attrs, attrLen, empty);
      return kSkip;
    case kDataset:
      if (IsTag(name, len, L"Contents")) {
        m_failed = true;
        return kSkip;
      }
      Capture(kDatasetChild, name, len, attrs, attrLen, empty);
      return kSkip;
    default:
      return kSkip;
    }
  }
  void StartDataset(const wchar_t* name, int len, const wchar_t* attrs, int attrLen) {
    m_ds = m_sets.New(*m_cp);
    m_dsStopped = false;
    if (!m_ds) {
      m_failed = true;
      return;
    }
    // The element itself (its attributes) as the tree builder makes it.
    int stop = 0;
    m_sub.StartElement(name, len, attrs, attrLen);
    m_sub.EndElement(name, len, stop);
    QzDataStartStreamDataset(*m_ds, m_scratch.GetItem(0));
    m_record.ForgetColumns();
    m_scratch.RemoveAll();
  }
  void Capture(What kind, const wchar_t* name, int len, const wchar_t* attrs, int attrLen, bool empty) {
    m_kind = kind;
    if (kind == kDatasetChild && !empty && m_ds && !m_dsStopped && IsTag(name, len, L"record")) {
      m_record.Begin(m_ds);
      m_straight = true;
      m_capture = m_depth;
      return;
    }
    if (empty) {
      m_sub.EmptyElement(name, len, attrs, attrLen);
      m_capture = m_depth;
      Hand();
      return;
    }
    m_sub.StartElement(name, len, attrs, attrLen);
    m_capture = m_depth;
  }
  // The record is no longer plain: the tree builder takes it over.
  void Unstraight() {
    m_straight = false;
    m_record.Replay(m_sub);
  }
  // The captured element is read and dropped.
  void Hand() {
    const Qz_DOMElement* e = m_scratch.GetItem(0);
    if (m_kind == kParam) {
      if (ReadParam(e, m_vars) < 0) m_failed = true;
    } else if (m_ds && !m_dsStopped && !QzDataReadStreamChild(*m_ds, e)) {
      m_dsStopped = true;
    }
    // A child read by the tree may add or change columns.
    if (m_kind != kParam) m_record.ForgetColumns();
    m_scratch.RemoveAll();
    m_capture = -1;
  }

  Qz_VariableList& m_vars;
  PendingDatasets& m_sets;
  const UINT* m_cp;
  Qz_DOMElemList m_scratch;
  Qz_XmlDOMCtxHandler m_sub;
  Qz_PtrList m_levels;  // Level of each open element outside the captured ones
  int m_depth = 0;
  int m_capture = -1;  // depth of the captured element, or -1
  bool m_straight = false;  // the captured element is a plain record so far
  StraightRecord m_record;
  CellBytes m_cellBytes[kMostCellBytes];
  What m_kind = kParam;
  Qz_Dataset* m_ds = nullptr;
  bool m_dsStopped = false;
  bool m_rootSeen = false;
  bool m_rootDone = false;
  bool m_failed = false;
};

// The stream read straight from its bytes; -3 when the tree must read it.
int ReadStreamStraight(const char* bytes, int len, Qz_VariableList* vars, Qz_DatasetList* dss, UINT* cp)
{
  UINT docCp = cp ? *cp : 0;
  Qz_VariableList readVars;
  PendingDatasets readSets;
  StreamReader reader(readVars, readSets, &docCp);
  // The reader, like the tree builder it drives, keeps no blanks and needs
  // no end tag's name.
  if (QzXmlParseDocument(bytes, len, docCp, &reader, 0, &reader) != 1 || reader.Failed()) return -3;
  reader.End();
  if (reader.Failed() || !reader.SawRoot()) return -3;
  int count = readVars.Count() + readSets.Count();
  HandVariables(readVars, vars);
  readSets.HandTo(dss);
  if (cp) *cp = docCp;
  return count;
}

}  // namespace

int QzXmlStreamLoad(const Qz_Buffer& in, Qz_VariableList* vars, Qz_DatasetList* dss, UINT* cp)
{
  return QzXmlStreamLoad(in.GetData(), in.GetLength(), vars, dss, cp);
}

int QzXmlStreamLoad(const char* bytes, int len, Qz_VariableList* vars, Qz_DatasetList* dss, UINT* cp)
{
  if (bytes && len < 0) len = (int)strlen(bytes);
  if (!bytes || len <= 0) return -1;
  // An HTML page or another document: known from its first element.
  if (StartsWithAnotherElement(bytes, len)) return -2;
  int straight = ReadStreamStraight(bytes, len, vars, dss, cp);
  if (straight != -3) return straight;
  Qz_XmlDOM dom(cp ? *cp : 0);
  int parsed = dom.LoadXML(bytes, len);
  const Qz_DOMElement* root = nullptr;
  for (int i = 0, n = dom.GetRootList().Count(); !root && i < n; ++i) {
    const Qz_DOMElement* top = dom.GetRootList().GetItem(i);
    if (QzDataIsElement(top)) root = top;
  }
  // A page whose first element is not root (an HTML error page, say) is
  // XML of another kind, even when it does not parse to the end.
  if (!root) return -1;
  if (!QzDataIsTag(root, L"root")) return -2;
  if (!parsed) return -1;

  Qz_VariableList readVars;
  PendingDatasets readSets;
  const Qz_DOMElemList* children = root->GetChildList();
  for (int i = 0, n = children ? children->Count() : 0; i < n; ++i) {
    const Qz_DOMElement* child = children->GetItem(i);
    if (!QzDataIsElement(child)) continue;
    if (QzDataIsTag(child, L"params")) {
      const Qz_DOMElemList* ps = child->GetChildList();
      for (int k = 0, m = ps ? ps->Count() : 0; k < m; ++k)
        if (ReadParam(ps->GetItem(k), readVars) < 0) return -1;
    } else if (QzDataIsTag(child, L"dataset")) {
      Qz_Dataset* ds = readSets.New(dom.GetCodePage());
      if (!ds || ds->LoadDataXml(child, 1) < 0) return -1;
    }
  }
  int count = readVars.Count() + readSets.Count();
  HandVariables(readVars, vars);
  readSets.HandTo(dss);
  if (cp) *cp = dom.GetCodePage();
  return count;
}

// --- binary stream ---------------------------------------------------------------

namespace {

const char kMagic[4] = {'Q', 'z', 'B', 'S'};
const UINT32 kVersion = 3100;

// A growing byte array, written straight into the caller's buffer; every
// field is written little endian (UTF-16 units as they lie in memory, on
// this little-endian machine).
class Writer {
 public:
  explicit Writer(Qz_Buffer& out) : m_out(out) {}
  bool Failed() const { return m_failed; }
  int Length() const { return (int)m_len; }
  // The buffer ends at what was written; answers its length, or -1.
  int End() {
    // What was written is the buffer's length also when it is dropped, so
    // that the release clears it.
    m_out.ReleaseBuffer((int)m_len);
    if (m_failed) {
      m_out.Empty();
      return -1;
    }
    return m_out.GetLength() == (int)m_len ? (int)m_len : -1;
  }

  void Bytes(const void* p, size_t n) {
    if (n == 0) return;
    char* at = Room(n);
    if (!at) return;
    memcpy(at, p, n);
    m_len += n;
  }
  void U16(unsigned v) {
    unsigned char* b = (unsigned char*)Room(2);
    if (!b) return;
    b[0] = (unsigned char)v;
    b[1] = (unsigned char)(v >> 8);
    m_len += 2;
  }
  void U32(UINT32 v) {
    unsigned char* b = (unsigned char*)Room(4);
    if (!b) return;
    b[0] = (unsigned char)v;
    b[1] = (unsigned char)(v >> 8);
    b[2] = (unsigned char)(v >> 16);
    b[3] = (unsigned char)(v >> 24);
    m_len += 4;
  }
  void U64(UINT64 v) {
    U32((UINT32)v);
    U32((UINT32)(v >> 32));
  }
  void F64(double d) {
    UINT64 v;
    memcpy(&v, &d, 8);
    U64(v);
  }
  void Str(const Qz_WString& s) {
    int n = s.GetLength();
    U32((UINT32)n);
    Bytes(s.GetString(), (size_t)n * 2);
  }
  void Variant(const Qz_Variant& v) {
    int type = v.GetType();
    U16((unsigned)type);
    switch (type) {
    case QZ_VT_INT: U32((UINT32)v.ToInteger()); break;
    case QZ_VT_DOUBLE: F64(v.ToDouble()); break;
    case QZ_VT_CURRENCY: U64((UINT64)v.GetCurrencyUnits()); break;
    case QZ_VT_DATE: F64(v.ToDateTime().GetVariantTime()); break;
    case QZ_VT_STRING: Str(v.GetStr()); break;
    case QZ_VT_BINARY: {
      Qz_Buffer b = v.ToBuffer();
      U32((UINT32)b.GetLength());
      Bytes(b.GetData(), (size_t)b.GetLength());
      break;
    }
    default: break;  // empty, null and objects carry no payload
    }
  }

 private:
  // Room for n more bytes, or null (the writer has failed).
  char* Room(size_t n) {
    if (m_failed) return nullptr;
    if (m_len + n > m_cap) {
      if (m_len + n > (size_t)0x7FFFFF00) {
        m_failed = true;
        return nullptr;
      }
      size_t cap = m_cap ? m_cap * 2 : 65536;
      while (cap < m_len + n) cap *= 2;
      if (cap > (size_t)0x7FFFFF00) cap = 0x7FFFFF00;
      // Only what was written moves into the larger block, and the block
      // given back clears it.
      if (m_data) m_out.ReleaseBuffer((int)m_len);
      m_data = m_out.GetRawBuffer((int)cap);
      if (!m_data) {
        m_failed = true;
        return nullptr;
      }
      // A large block comes with more room than asked: all of it is used,
      // so that the buffer is moved (copied into new memory) less often.
      size_t room = (size_t)QzBlockHeader(m_data)->capacity;
      if (room > cap && room <= (size_t)0x7FFFFF00 && m_out.GetRawBuffer((int)room)) cap = room;
      m_cap = cap;
    }
    return m_data + m_len;
  }

  Qz_Buffer& m_out;
  char* m_data = nullptr;
  size_t m_len = 0;
  size_t m_cap = 0;
  bool m_failed = false;
};

// Reads fields one by one; any read past the end sets the failure.
class Reader {
 public:
  Reader(const unsigned char* p, size_t n) : m_p(p), m_n(n), m_at(0), m_failed(false) {}
  bool Failed() const { return m_failed; }
  size_t Left() const { return m_n - m_at; }
  bool Take(size_t n) {
    if (m_failed || n > Left()) {
      m_failed = true;
      return false;
    }
    return true;
  }
  unsigned U16() {
    if (!Take(2)) return 0;
    unsigned v = m_p[m_at] | (unsigned)m_p[m_at + 1] << 8;
    m_at += 2;
    return v;
  }
  UINT32 U32() {
    if (!Take(4)) return 0;
    UINT32 v = m_p[m_at] | (UINT32)m_p[m_at + 1] << 8 | (UINT32)m_p[m_at + 2] << 16 | (UINT32)m_p[m_at + 3] << 24;
    m_at += 4;
    return v;
  }
  UINT64 U64() {
    UINT64 lo = U32();
    return lo | (UINT64)U32() << 32;
  }
  double F64() {
    UINT64 v = U64();
    double d;
    memcpy(&d, &v, 8);
    return d;
  }
  // A count whose items take at least minSize bytes each.
  UINT32 Count(size_t minSize) {
    UINT32 n = U32();
    if (!m_failed && (UINT64)n * minSize > Left()) m_failed = true;
    return m_failed ? 0 : n;
  }
  void Str(Qz_WString& out) {
    out.Empty();
    UINT32 n = U32();
    if (m_failed || (UINT64)n * 2 > Left()) {
      m_failed = true;
      return;
    }
    if (n == 0) return;
    wchar_t* w = out.GetBuffer((int)n);
    if (!w) {
      m_failed = true;
      return;
    }
    memcpy(w, m_p + m_at, (size_t)n * 2);
    out.ReleaseBuffer((int)n);
    m_at += (size_t)n * 2;
  }
  // Steps over an empty value; false (nothing read) for any other.
  bool SkipEmpty() {
    if (m_failed || Left() < 2 || m_p[m_at] != QZ_VT_EMPTY || m_p[m_at + 1] != 0) return false;
    m_at += 2;
    return true;
  }
  void Variant(Qz_Variant& out) {
    unsigned type = U16();
    if (m_failed) return;
    switch (type) {
    case QZ_VT_EMPTY:
    case QZ_VT_OBJECT: out.SetEmpty(); break;
    case QZ_VT_NULL: out.SetNull(); break;
    case QZ_VT_INT: out.SetInt((int)U32()); break;
    case QZ_VT_DOUBLE: out.SetDouble(F64()); break;
    case QZ_VT_CURRENCY: out.SetCurrencyUnits((INT64)U64()); break;
    case QZ_VT_DATE: {
      Qz_DateTime t;
      double d = F64();
      if (m_failed || !t.SetVariantTime(d)) m_failed = true;
      else out.SetDate(t);
      break;
    }
    case QZ_VT_STRING: {
      // A text the block size can hold goes from the bytes straight into
      // the value; a short one is shared with an equal text read shortly
      // before (the names and codes that repeat down a column).
      if (Left() >= 4) {
        const UINT32 n = m_p[m_at] | (UINT32)m_p[m_at + 1] << 8 | (UINT32)m_p[m_at + 2] << 16 |
                         (UINT32)m_p[m_at + 3] << 24;
        if (n > 0 && n <= (UINT32)(QZ_BLOCK_MAX / 2) && (UINT64)n * 2 <= Left() - 4) {
          const wchar_t* text = reinterpret_cast<const wchar_t*>(m_p + m_at + 4);
          if (n <= (UINT32)kShareMost) {
            out.SetStr(Recent(text, (int)n));
          } else {
            out.SetStr(text, (int)n);
          }
          if (out.GetStr().GetLength() != (int)n) m_failed = true;
          m_at += 4 + (size_t)n * 2;
          break;
        }
      }
      Qz_WString s;
      Str(s);
      out.SetStr(s);  // shared, not copied
      break;
    }
    case QZ_VT_BINARY: {
      UINT32 n = U32();
      if (!Take(n)) break;
      out.SetBinary(Qz_Buffer(m_p + m_at, (int)n));
      m_at += n;
      break;
    }
    default: m_failed = true; break;
    }
  }

 private:
  // The recent short texts, by a hash of their units (see QzInternText):
  // the slot of the text, which holds it from now on.
  enum { kRecentSlots = 256, kShareMost = 32 };
  const Qz_WString& Recent(const wchar_t* text, int n) { return QzInternSlot(m_recent, kRecentSlots, text, n); }
  const unsigned char* m_p;
  size_t m_n;
  size_t m_at;
  bool m_failed;
  Qz_WString m_recent[kRecentSlots];
};

// Least bytes of an item: a variable (name, type), a dataset (id and three
// counts), a column description, a constant.
const size_t kMinVar = 6, kMinDataset = 16, kMinCol = 30, kMinConst = 6;

void WriteDataset(Writer& w, const Qz_Dataset& ds)
{
  w.Str(ds.GetId());
  int normal = ds.GetNormalColCount();
  w.U32((UINT32)normal);
  for (int c = 0; c < normal; ++c) {
    const Qz_ColInfo* info = ds.GetColInfo(c);
    w.Str(info->GetId());
    w.U16((unsigned)info->GetType());
    w.U32((UINT32)info->GetSize());
    w.U32((UINT32)info->GetSumm());
    w.U32((UINT32)info->GetGroupSumm());
    w.Str(info->GetSumText());
    w.Str(info->GetBindCol());
    w.Str(info->GetMapValue());
  }
  w.U32((UINT32)ds.GetConstCount());
  for (int i = 0; i < ds.GetConstCount(); ++i) {
    w.Str(ds.GetColID(normal + i));
    w.Variant(*ds.GetConstValue(i));
  }
  // Rows without columns hold nothing, so a dataset without columns carries none.
  int rows = normal > 0 ? ds.GetRowCount() : 0;
  w.U32((UINT32)rows);
  const Qz_Variant& none = Qz_Variant::EmptyVariant();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < normal; ++c) {
      const Qz_Variant* v = ds.PeekCell(r, c);
      w.Variant(v ? *v : none);
    }
}

bool ReadDataset(Reader& rd, Qz_Dataset& ds)
{
  Qz_WString id, text;
  rd.Str(id);
  ds.SetId(id);
  UINT32 nCols = rd.Count(kMinCol);
  for (UINT32 c = 0; c < nCols && !rd.Failed(); ++c) {
    Qz_ColInfo info;
    rd.Str(text);
    info.SetId(text);
    info.SetType((int)rd.U16());
    info.SetSize((int)rd.U32());
    info.SetSumm((int)rd.U32());
    info.SetGroupSumm((int)rd.U32());
    rd.Str(text);
    info.SetSumText(text);
    rd.Str(text);
    info.SetBindCol(text);
    rd.Str(text);
    info.SetMapValue(text);
    // Ids are unique and not empty in every stream we write.
    if (rd.Failed() || !QzDataIsKnownColType(info.GetType()) || ds.GetColIndex(info.GetId()) >= 0 ||
        ds.AddColumn(info) != (int)c)
      return false;
  }
  UINT32 nConst = rd.Count(kMinConst);
  for (UINT32 i = 0; i < nConst && !rd.Failed(); ++i) {
    rd.Str(text);
    Qz_Variant v;
    rd.Variant(v);
    if (rd.Failed() || ds.GetColIndex(text) >= 0 || ds.AddConstColumn(text, v) < 0) return false;
  }
  UINT32 nRows = rd.U32();
  if (rd.Failed() || (nCols == 0 && nRows != 0) || (UINT64)nRows * nCols * 2 > rd.Left()) return false;
  for (UINT32 r = 0; r < nRows; ++r) {
    int row = ds.AppendRow();
    if (row < 0) return false;
    // The new row's cells, one for each column, one after another.
    Qz_Variant* cells = nCols > 0 ? QzDataStreamCell(ds, row, 0) : nullptr;
    if (nCols > 0 && !cells) return false;
    for (UINT32 c = 0; c < nCols; ++c) {
      // An empty value leaves its cell as it is; any other is read
      // straight into its cell.
      if (rd.SkipEmpty()) continue;
      rd.Variant(cells[c]);
      if (rd.Failed()) return false;
    }
  }
  return !rd.Failed();
}

}  // namespace

int QzBinStreamSave(Qz_Buffer& out, const Qz_VariableList* vars, const Qz_DatasetList* dss, UINT cp, int version,
                    int flag)
{
  // A buffer that alone holds its block keeps its room: writing into a
  // buffer used before neither clears and frees the old block nor grows a
  // new one step by step.
  if (out.GetRefCount() == 1) out.ReleaseBuffer(0);
  else out.Empty();
  if (version != (int)kVersion) return -1;
  Writer w(out);
  w.Bytes(kMagic, 4);
  w.U32(kVersion);
  w.U32(cp);
  w.U32((UINT32)flag);
  int nVars = vars ? vars->Count() : 0;
  w.U32((UINT32)nVars);
  for (int i = 0; i < nVars; ++i) {
    w.Str(vars->Id(i));
    w.Variant(vars->GetSafeItem(i));
  }
  int nSets = dss ? dss->Count() : 0;
  w.U32((UINT32)nSets);
  for (int i = 0; i < nSets; ++i) WriteDataset(w, *dss->GetItem(i));
  return w.End();
}

int QzBinStreamLoad(const Qz_Buffer& in, Qz_VariableList* vars, Qz_DatasetList* dss, UINT cp)
{
  return QzBinStreamLoad(in.GetData(), in.GetLength(), vars, dss, cp);
}

int QzBinStreamLoad(const char* bytes, int len, Qz_VariableList* vars, Qz_DatasetList* dss, UINT cp)
{
  if (!bytes || len < 4 || memcmp(bytes, kMagic, 4) != 0) return -2;
  Reader rd(reinterpret_cast<const unsigned char*>(bytes) + 4, (size_t)len - 4);
  UINT32 version = rd.U32();
  if (rd.Failed()) return -3;
  if (version != kVersion) return -2;
  UINT32 streamCp = rd.U32();
  rd.U32();  // the writer's flag
  UINT32 nVars = rd.Count(kMinVar);
  Qz_VariableList readVars;
  Qz_WString name;
  for (UINT32 i = 0; i < nVars && !rd.Failed(); ++i) {
    rd.Str(name);
    Qz_Variant v;
    rd.Variant(v);
    if (rd.Failed() || name.IsEmpty() || readVars.FindId(name) >= 0 || readVars.Add(name, v) < 0) return -3;
  }
  UINT32 nSets = rd.Count(kMinDataset);
  PendingDatasets readSets;
  for (UINT32 i = 0; i < nSets && !rd.Failed(); ++i) {
    Qz_Dataset* ds = readSets.New(cp ? cp : streamCp);
    if (!ds || !ReadDataset(rd, *ds)) return -3;
  }
  if (rd.Failed() || rd.Left() != 0) return -3;
  int count = readVars.Count() + readSets.Count();
  HandVariables(readVars, vars);
  readSets.HandTo(dss);
  return count;
}
