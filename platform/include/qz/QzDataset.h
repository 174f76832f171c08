// Datasets of QzClassLib320U: column descriptions, datasets with normal and
// constant columns, lists of datasets, and the XML and binary streams of
// variable and dataset lists.
//
// Datasets are copied by value and every copy is independent. Column and
// dataset ids are compared without regard to letter case and keep the case
// they were given.
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>
#include <qz/QzVariant.h>
#include <qz/QzXml.h>

// Column type numbers.
enum {
  QZ_COL_NEW = 0,  // a new column, read as STRING
  QZ_COL_STRING = 1,
  QZ_COL_INT = 2,
  QZ_COL_DECIMAL = 4,
  QZ_COL_CURRENCY = 6,
  QZ_COL_DATE = 8,
  QZ_COL_BLOB = 9,
  QZ_COL_URL = 10,
  QZ_COL_LONG = 11,
  QZ_COL_CHAR = 12
};

// ---------------------------------------------------------------------------
// Qz_ColInfo: the description of one column
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_ColInfo {
 public:
  Qz_ColInfo();
  Qz_ColInfo(const wchar_t* id, int type, int size);
  Qz_ColInfo(const Qz_ColInfo& other) = default;
  // Copies every field, except that a column of a list keeps its position
  // there; a column of a list that gets another id this way is noticed by
  // the list as SetId is.
  Qz_ColInfo& operator=(const Qz_ColInfo& other);

  const Qz_WString& GetId() const { return m_id; }
  void SetId(const wchar_t* id);
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  int GetSize() const { return m_size; }
  void SetSize(int size) { m_size = size; }
  // Summary flags: 1 plus a code (0x10 count, 0x20 sum, 0x30 max, 0x40 min,
  // 0x50 average, 0x60 text); 0 for none.
  int GetSumm() const { return m_summ; }
  void SetSumm(int v) { m_summ = v; }
  // The same codes plus 0x80 (count of non-empty values); 0 by default.
  int GetGroupSumm() const { return m_groupSumm; }
  void SetGroupSumm(int v) { m_groupSumm = v; }
  const Qz_WString& GetSumText() const { return m_sumText; }
  void SetSumText(const wchar_t* t) { m_sumText.Set(t); }
  const Qz_WString& GetBindCol() const { return m_bindCol; }
  void SetBindCol(const wchar_t* t) { m_bindCol.Set(t); }
  const Qz_WString& GetMapValue() const { return m_mapValue; }
  void SetMapValue(const wchar_t* t) { m_mapValue.Set(t); }
  // The column's position among all columns of its dataset (-1 when it
  // belongs to none).
  int GetOrgIdx() const { return m_orgIdx; }

  bool operator==(const Qz_ColInfo& o) const;
  bool operator!=(const Qz_ColInfo& o) const { return !(*this == o); }

 private:
  friend class Qz_ColList;
  friend class Qz_Dataset;
  Qz_WString m_id;
  int m_type;
  int m_size;
  int m_summ;
  int m_groupSumm;
  Qz_WString m_sumText;
  Qz_WString m_bindCol;
  Qz_WString m_mapValue;
  int m_orgIdx;
};

// An ordered list of column descriptions with unique ids (without case).
// Past a few columns the ids are found through a hash index; a column's id
// changed through its SetId or an assignment is noticed (the index is made
// again).
class QZCLASS_API Qz_ColList {
 public:
  Qz_ColList();
  Qz_ColList(const Qz_ColList& other);
  Qz_ColList& operator=(const Qz_ColList& other);
  ~Qz_ColList();

  int Count() const { return m_items.Count(); }
  // Null outside the list.
  Qz_ColInfo* GetItem(int i) const;
  // The index of the id, or -1.
  int Find(const wchar_t* id) const;
  // Appends a copy (an existing id is replaced in place); answers the index,
  // -1 for an empty id or a failed allocation.
  int Add(const Qz_ColInfo& info);
  int Delete(int i);
  void RemoveAll();

  // STRING, INT, DECIMAL, CURRENCY, DATE, BLOB, URL, LONG, CHAR; STRING for 0
  // and for unknown numbers.
  static const wchar_t* GetTypeStr(int no);
  // The number of a type name (without case; TEXT, INTEGER, NUMBER, DOUBLE,
  // BINARY and LONGTEXT are accepted too); 1 for unknown names.
  static int GetTypeNo(const wchar_t* name);

 private:
  void IndexIds();
  Qz_PtrList m_items;  // Qz_ColInfo*
  Qz_NameIndex m_index;
};

// ---------------------------------------------------------------------------
// Qz_Dataset
// ---------------------------------------------------------------------------

// A table of variants. The columns are the normal columns followed by the
// constant columns: the column at index GetNormalColCount() + i is constant i.
// Constants hold one value for every row; rows hold the normal columns.
class QZCLASS_API Qz_Dataset {
 public:
  explicit Qz_Dataset(UINT cp = 0);
  Qz_Dataset(const Qz_Dataset& other);
  Qz_Dataset& operator=(const Qz_Dataset& other);
  ~Qz_Dataset();

  void SetId(const wchar_t* id);
  const Qz_WString& GetId() const { return m_id; }
  void SetCodePage(UINT cp) { m_cp = cp; }
  UINT GetCodePage() const { return m_cp; }

  // Columns. AddColumn answers the column's index; an existing id gets its
  // type and size replaced when replace is set, and answers -1 otherwise.
  // An empty id, or the id of a constant, answers -1.
  int AddColumn(const wchar_t* id, int type, int size, int replace = 1);
  int AddColumn(const Qz_ColInfo& info, int replace = 1);
  // Answers the constant's index (normal count + i); an existing constant
  // gets the new value. -1 for an empty id or the id of a normal column.
  int AddConstColumn(const wchar_t* id, const Qz_Variant& v);

  int GetColCount() const { return m_cols.Count() + m_consts.Count(); }
  int GetNormalColCount() const { return m_cols.Count(); }
  int GetConstCount() const { return m_consts.Count(); }
  // The shared empty text outside the columns.
  const Qz_WString& GetColID(int i) const;
  // -1 when absent.
  int GetColIndex(const wchar_t* id) const;
  // Null outside the columns.
  const Qz_ColInfo* GetColInfo(int i) const;
  const Qz_ColInfo* GetColInfo(const wchar_t* id) const;
  // Columns are never reordered: k for 0 <= k < count, else -1.
  int GetColIdxByOrder(int k) const { return k >= 0 && k < GetColCount() ? k : -1; }
  const Qz_ColList& GetColList() const { return m_cols; }
  // The value of constant i, or null.
  const Qz_Variant* GetConstValue(int i) const;

  // Rows.
  int GetRowCount() const { return m_rows.Count(); }
  int GetRowCountNF() const { return GetRowCount(); }
  // Answer the new row's index, -1 on failure.
  int AppendRow();
  int InsertRow(int i);
  // Answer 1, or 0 for a bad index.
  int DeleteRow(int i);
  int MoveRow(int from, int to);
  void DeleteAllRows();
  void ClearRows() { DeleteAllRows(); }

  // Cells. The value is stored as it is; a text is converted by the column
  // type (INT to an integer, DECIMAL and CURRENCY to numbers, DATE to a date
  // when it reads, BLOB to the Base64-decoded bytes when it decodes, else the
  // text's bytes; other types keep the text); an empty text gives an empty
  // value. A constant's id or index sets the constant, whatever the row.
  // Answer 0, or -1 for a bad row or column, or a NaN or infinity given to
  // an INT column.
  int SetColumn(int row, int col, const Qz_Variant& v);
  int SetColumn(int row, const wchar_t* id, const Qz_Variant& v);
  int SetColumn(int row, int col, const wchar_t* text);
  int SetColumn(int row, const wchar_t* id, const wchar_t* text);
  // Answer 0, or -1 with out emptied. For a computed pivot dataset a
  // pivotCol of 0 or more reads the value column's value of that pivot
  // column (a group key's value is the same in every pivot column), and row
  // -1 with a pivot key's id reads that key's value of the pivot column.
  int GetColumn(int row, int col, Qz_Variant& out, int pivotCol = -1) const;
  int GetColumn(int row, const wchar_t* id, Qz_Variant& out, int pivotCol = -1) const;
  int GetColumnNF(int row, int col, Qz_Variant& out) const { return GetColumn(row, col, out); }
  int GetColumnNF(int row, const wchar_t* id, Qz_Variant& out) const { return GetColumn(row, id, out); }
  // The stored cell (null for a bad row or column, or a cell never set).
  const Qz_Variant* PeekCell(int row, int col) const;

  // Removes columns, constants and rows, and the results of a pivot or
  // group computation; the id, the code page and such a definition stay.
  void ClearAll();
  // Copies the id, code page, columns and constants, and the rows when
  // withRows is set.
  void Assign(const Qz_Dataset& other, int withRows = 1);

  // Equal ids, columns, constants and cells (empty equals null).
  bool operator==(const Qz_Dataset& o) const;
  bool operator!=(const Qz_Dataset& o) const { return !(*this == o); }

  // The dataset's XML. The element form appends one "Dataset" element to
  // parent (newElement) or writes into parent itself: column descriptions
  // (withColInfo), constants and records. Answers the number of elements
  // written, or -1 for a null parent.
  int SaveDataXml(Qz_DOMElement* parent, int newElement = 1, int withColInfo = 1) const;
  // The buffer form: a top-level "dataset" element in the dataset's code
  // page, with a declaration naming it when withDecl is set; compact leaves
  // out line breaks and indentation. Answers the byte count, or -1.
  int SaveDataXml(Qz_Buffer& out, int withDecl, int withColInfo, int withRows, int compact) const;
  // The text form with the same flags (the declaration names no encoding).
  int SaveDataXml(Qz_WString& out, int withDecl, int withColInfo, int withRows, int compact) const;
  // Replaces the contents by the data of the element (its id attribute, when
  // present, becomes the dataset's id). Answers 1, or -1 (the dataset left
  // empty) for a null element or text that does not parse.
  int LoadDataXml(const Qz_DOMElement* e, int withRows = 1);
  // The text and byte forms read the first "dataset" element at any depth,
  // else the first "Contents" element, else the first top-level element.
  // Bytes are read in their declared encoding, else the dataset's code page.
  int LoadDataXml(const wchar_t* text, int withRows = 1);
  int LoadDataXml(const Qz_Buffer& bytes, int withRows = 1);

  // The CSV text of the normal columns: "," between fields and CR LF after
  // every line, with a first line of column ids when header is set. A field
  // that holds ",", a double quote, CR or LF is quoted with its quotes
  // doubled (every field, with quoteAll), and a line of one empty field is
  // written "" so that it still reads as a field. Values are their value
  // texts; the bytes are in cp (0: the dataset's code page, then the ANSI
  // one) without a byte-order mark. Answers the byte count (0 for no
  // lines), or -1 (out left empty), also when a character has no place in
  // the code page and would be written as another.
  int SaveCSV(Qz_Buffer& out, int header, int quoteAll, UINT cp = 0) const;

  // The cell of textCol in the first row whose codeCol cell has the value's
  // text (compared with case); null when no row has, or a column is missing.
  const Qz_Variant* LookupDataText(const wchar_t* codeCol, const Qz_Variant& value, const wchar_t* textCol) const;

  // Derived datasets. A pivot (kind 33) or group (kind 35) dataset computes
  // its rows from a copy of source taken here (a later change of the source
  // is seen after the next SetDerived): groupKey and pivotKey list source
  // column ids, each but the last followed by "," (Sub-Sum on) or ":" (off);
  // the last key has Sub-Sum on. Ids are matched without case; ids that name
  // no normal column are left out (the last key left has Sub-Sum on), and a
  // column is a key once (a group key before a pivot key). A null source or
  // another kind clears the definition. Answers 1, or 0 when it was cleared.
  int SetDerived(const Qz_Dataset* source, int kind, const wchar_t* groupKey, const wchar_t* pivotKey);
  // 33, 35, or 0 for an ordinary dataset.
  int GetDerivedKind() const;
  // Compute the rows. A pivot dataset's columns are replaced by the computed
  // ones: the group keys in key order, then the value columns (every other
  // normal column of the source, in source order); its constants are
  // dropped and the source's are not carried. A group dataset keeps its own
  // columns and constants and gets only new rows (see below).
  // One row per distinct combination of group-key values, in ascending
  // order key by key (empty values first, then values of number types
  // compared as numbers, then other values as texts with case) (level 0). After the rows
  // of each value of a key with Sub-Sum on, other than the last, a subtotal
  // row follows (level 1 for the key before the last, up to k - 1 for the
  // first of k keys), and a grand total row (level k) always ends the
  // table. A row of level L holds the values of the first k - L keys only.
  // Value cells of INT, DECIMAL and CURRENCY columns are sums (empty when no
  // value was summed; an INT sum beyond 32 bits becomes a double), those of
  // other columns the count of their non-empty values.
  // A column of a group dataset takes its source column from its BindCol,
  // or its own id when that id is a group key: a group key's column shows
  // the key value, another its summary over the row's source rows by the
  // column's group summary code: 0 as above, 0x10 the number of rows, 0x80
  // the number of non-empty values, 0x20 the sum, 0x30 and 0x40 the
  // greatest and the least value (in the order above), 0x50 the average of
  // the non-empty values (a double), 0x60 the column's summary text. A
  // summary over no non-empty value (other than the counts and the text) is
  // empty. A column whose BindCol names no source column, or that has no
  // BindCol and an id that is no group key, stays empty.
  // RecalcPivot also splits the values by the distinct combinations of the
  // pivot-key values (the pivot columns, in ascending order key by key; one
  // column when there is no pivot key; read with GetColumn's pivotCol); a
  // combination without rows gives empty values.
  // A group dataset has no pivot keys; RecalcGroupLoc ignores them in any
  // kind. The levels and pivot cells are dropped by any row change but an
  // append. Answer the row count, or -1 without a definition.
  int RecalcPivot();
  int RecalcGroupLoc();
  // The level of a computed row (0 for the rows of other datasets); -1 for a
  // bad row.
  int GetPivotRowLevel(int row) const;
  // The number of pivot columns of the last computation (0 for other datasets).
  int GetPivotTableColCount() const;

 private:
  // Writes into target; cp is the code page the document will be written in.
  int WriteXml(Qz_DOMElement* target, int withColInfo, int withRows, UINT cp) const;
  friend int QzDataWriteStreamDataset(const Qz_Dataset& ds, Qz_DOMElement* e, UINT cp);
  struct Row;
  struct RowBlock;
  struct ConstCol;
  Row* GetRow(int row) const;
  // A new row of the current column count, carved from the current row
  // block (a fresh block when it is full or holds rows of another count);
  // null when there is no memory.
  Row* NewRow();
  // The dataset carves no more rows from its current block.
  void DropRowBlock();
  Qz_Variant* CellForWrite(int row, int col);
  void ConvertText(int col, const Qz_WString& text, Qz_Variant& out) const;
  int FindConst(const wchar_t* id) const;
  void IndexConsts();
  void ReadElement(const Qz_DOMElement* e, int withRows);
  // One child of the element ReadElement reads; false when no row could be
  // added (the reading stops there).
  bool ReadChild(const Qz_DOMElement* child, int withRows);
  // A stream reader that hands each dataset child over as it is read.
  friend bool QzDataReadStreamChild(Qz_Dataset& ds, const Qz_DOMElement* child);
  friend void QzDataStartStreamDataset(Qz_Dataset& ds, const Qz_DOMElement* e);
  friend Qz_Variant* QzDataStreamCell(Qz_Dataset& ds, int row, int col);
  void FreeRows();
  void FreeConsts();
  void Renumber();
  void RenumberConsts();
  void ChangeId(const Qz_WString& id);
  struct Derived;
  int Recalc(int withPivot);
  void FreeDerived();
  void CopyDerived(const Qz_Dataset& other, int withResults);
  void ClearDerivedResults();
  int GetDerivedColumn(int row, int col, const wchar_t* id, Qz_Variant& out, int pivotCol) const;

  friend class Qz_DatasetList;
  Qz_WString m_id;
  UINT m_cp;
  Qz_ColList m_cols;
  Qz_PtrList m_consts;  // ConstCol*
  Qz_PtrList m_rows;    // Row*
  RowBlock* m_rowBlock;  // the block new rows are carved from, or null
  Qz_NameIndex m_constIndex;
  int m_nListed;  // owned by a dataset list, whose index its id is in
  Derived* m_derived;  // the pivot or group definition and its results, or null
};

// ---------------------------------------------------------------------------
// Qz_DatasetList
// ---------------------------------------------------------------------------

// An ordered list of datasets with unique ids (without case); it owns them.
// Past a few datasets the ids are found through a hash index; a member's id
// changed (SetId, an assignment, a load) is noticed.
class QZCLASS_API Qz_DatasetList {
 public:
  Qz_DatasetList();
  Qz_DatasetList(const Qz_DatasetList& other);
  Qz_DatasetList& operator=(const Qz_DatasetList& other);
  ~Qz_DatasetList();

  // Adds a copy whose id becomes name when one is given; a dataset of the
  // same id is replaced in place. Answers the index, -1 on failure.
  int AddDataset(const Qz_Dataset& ds, const wchar_t* name = nullptr);
  // Takes ownership (an existing id is replaced and freed). Answers the
  // index; -1 for null (nothing is taken).
  int Attach(Qz_Dataset* ds);

  int Count() const { return m_items.Count(); }
  int GetCount() const { return Count(); }
  // Null outside the list.
  Qz_Dataset* GetItem(int i) const;
  // Null when absent.
  Qz_Dataset* GetSafeItem(const wchar_t* name) const;
  int FindId(const wchar_t* name) const;
  int Delete(int i);
  void RemoveAll();
  void Assign(const Qz_DatasetList& other);

  bool operator==(const Qz_DatasetList& o) const;
  bool operator!=(const Qz_DatasetList& o) const { return !(*this == o); }

 private:
  void IndexIds();
  Qz_PtrList m_items;  // Qz_Dataset*
  Qz_NameIndex m_index;
};

// ---------------------------------------------------------------------------
// Streams of variable and dataset lists
// ---------------------------------------------------------------------------

// The XML stream: a "root" element holding "params" (one "param" per
// variable, with id and type) and one "dataset" element per dataset, in
// code page cp (0 = the ANSI code page) with a declaration naming it. Null
// lists count as empty; flag is reserved. Answers the byte count, or -1.
QZCLASS_API int QzXmlStreamSave(Qz_Buffer& out, const Qz_VariableList* vars, const Qz_DatasetList* dss,
                                UINT cp, const wchar_t* encName = nullptr, int flag = 0);
// Appends the stream's variables and datasets to the lists (null lists are
// skipped). *cp (may be null) is the code page of a stream without a
// byte-order mark or declaration; on return it holds the code page the
// stream declared. Answers the number of variables and datasets read, -1
// when the bytes are not XML and -2 when the XML is not a stream. After a
// failure nothing has been added.
QZCLASS_API int QzXmlStreamLoad(const Qz_Buffer& in, Qz_VariableList* vars, Qz_DatasetList* dss, UINT* cp);
QZCLASS_API int QzXmlStreamLoad(const char* bytes, int len, Qz_VariableList* vars, Qz_DatasetList* dss,
                                UINT* cp);

// The binary stream: "QzBS", version, code page, flag, the variables and the
// datasets, every integer little endian and every text UTF-16LE. Rows of a
// dataset without normal columns hold nothing and are not written. Answers
// the byte count, or -1 (a version other than 3100 is refused).
QZCLASS_API int QzBinStreamSave(Qz_Buffer& out, const Qz_VariableList* vars, const Qz_DatasetList* dss,
                                UINT cp, int version = 3100, int flag = 0);
// Appends the stream's variables and datasets; datasets get code page cp
// (0 = the stream's). Answers the number read, -2 for a bad magic or
// version and -3 for truncated or corrupt data; after a failure nothing
// has been added.
QZCLASS_API int QzBinStreamLoad(const Qz_Buffer& in, Qz_VariableList* vars, Qz_DatasetList* dss, UINT cp);
QZCLASS_API int QzBinStreamLoad(const char* bytes, int len, Qz_VariableList* vars, Qz_DatasetList* dss,
                                UINT cp);
