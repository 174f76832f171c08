// The dataset editor's model: list and selection, the three tables, the
// Contents they give, property changes and the undo history.
#include "NxdDatasetModel.h"

#include <qz/QzFile.h>

#include "NxdShellUtil.h"

#include <algorithm>

namespace {

// Goes back through the base class that AddEntry stored the pointer as, so that the static_cast
// can find the derived object. The cast is unchecked: the entry's object must be a dataset. A null
// entry gives null.
Qz_DatasetComp* AsDataset(const Qz_NxdCompItem* entry) {
  return entry ? static_cast<Qz_DatasetComp*>((Qz_ExprObject*)entry->Object) : nullptr;
}

Qz_WString IntText(int n) {
  Qz_WString t;
  t.Format(L"%d", n);
  return t;
}

// Null counts as empty text here, so null and "" are the same name.
bool SameNoCase(const wchar_t* a, const wchar_t* b) { return Qz_WString(a ? a : L"").CompareNoCase(b ? b : L"") == 0; }

// A cell's value as the grids show it: binary bytes as Base64, so that
// every byte survives the text.
Qz_WString ValueText(const Qz_Variant& v) {
  // Every other type is shown by its own text. Code page 20127 is US-ASCII, which covers the whole
  // Base64 alphabet, so the widening loses nothing. ConstValue decodes the text again for an
  // edited BLOB constant.
  if (v.GetType() != QZ_VT_BINARY) return v.ToString();
  Qz_AString encoded;
  v.ToBuffer().EncodeBase64(encoded);
  return Qz_WString(encoded.GetString(), encoded.GetLength(), 20127);
}

Qz_WString ElementText(const Qz_DOMElement& e) {
  Qz_DOMElemList list;
  list.Add(e);
  Qz_WString text;
  list.Save(text, 0, 1);
  return text;
}

// Prepares row numbers for erasing one by one. From the highest down, an erase does not shift the
// rows still to come, and without duplicates it does not hit a neighbour: {1, 3, 3} becomes 3, 1.
void SortDescendingUnique(std::vector<int>& rows) {
  std::sort(rows.begin(), rows.end(), [](int a, int b) { return a > b; });
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

const wchar_t* const kIdAttr = L"Id";

}  // namespace

// The owner must not be null and must be ready for calls: ReloadList already asks it for its
// datasets and tells it of each entry while the model is still being built.
NxdDatasetModel::NxdDatasetModel(INxdDatasetOwner* owner) : m_owner(owner) {
  m_pending.SetCodePage(owner->GetCodePage());
  ReloadList();
}

NxdDatasetModel::~NxdDatasetModel() { m_entries.RemoveAll(); }

// ---------------------------------------------------------------------------
// The list and the selection

void NxdDatasetModel::ReloadList() {
  // The current entry lies in m_entries, so it is let go before the entries are removed. The owner
  // hears of each entry while that entry is still in the list.
  SetCurrent(nullptr);
  for (int i = 0; i < m_entries.Count(); ++i) m_owner->OnEntryRemoving(m_entries.GetAt(i));
  m_entries.RemoveAll();
  m_selected.clear();
  m_order.clear();
  Qz_PtrList* list = m_owner->GetDatasetList();
  // A null list from the owner leaves the model empty. After a reload nothing is selected and the
  // tables are empty. The undo history is not touched here; ClearUndo does that.
  for (int i = 0; list && i < list->Count(); ++i) AddEntry((Qz_DatasetComp*)list->GetItem(i));
  ClearTables();
}

// Adds one dataset to the three parallel lists m_entries, m_selected and m_order, where the same
// index means the same dataset, so they must grow and shrink together. The new entry is unselected
// and gets the next order number. No undo action is recorded here; the callers that create a
// dataset add it.
Qz_NxdCompItem* NxdDatasetModel::AddEntry(Qz_DatasetComp* ds) {
  if (!ds) return nullptr;
  Qz_NxdCompItem* entry = m_entries.Add(static_cast<Qz_ExprObject*>(ds), NXD_OBJ_DATASET, false);
  if (!entry) return nullptr;
  entry->Name = ds->GetID();
  entry->TypeName = L"Dataset";
  m_selected.push_back(0);
  m_order.push_back(++m_nextOrder);
  // Told last, when the entry has its name and its place in all three lists.
  m_owner->OnEntryAdded(entry);
  return entry;
}

// Takes entry i out of the three parallel lists. The index must be valid, since the erases do not
// check it. The current entry is let go first, so that m_current does not point to a removed
// entry. The dataset itself stays with the owner until DeleteDatasetAt has it removed.
void NxdDatasetModel::RemoveEntry(int i) {
  if (GetEntry(i) == m_current) SetCurrent(nullptr);
  m_owner->OnEntryRemoving(GetEntry(i));
  m_entries.RemoveAt(i, 1);
  m_selected.erase(m_selected.begin() + i);
  m_order.erase(m_order.begin() + i);
}

Qz_DatasetComp* NxdDatasetModel::GetDataset(int i) const { return AsDataset(GetEntry(i)); }

// Looks without regard to case, as the checks for taken names do. FindEntry compares exactly, so
// "ds1" finds "DS1" here but not there.
int NxdDatasetModel::FindDatasetIndex(const wchar_t* name) const {
  for (int i = 0; i < GetDatasetCount(); ++i)
    if (SameNoCase(GetEntry(i)->Name, name)) return i;
  return -1;
}

// The exact match matters to GroupSource: a DataObject text that differs from the dataset's name
// in case alone gives no source. A null name gives null.
Qz_NxdCompItem* NxdDatasetModel::FindEntry(const wchar_t* name) const {
  for (int i = 0; name && i < GetDatasetCount(); ++i)
    if (GetEntry(i)->Name.Compare(name) == 0) return GetEntry(i);
  return nullptr;
}

int NxdDatasetModel::IsSelected(int i) const { return i >= 0 && i < (int)m_selected.size() && m_selected[i]; }

// Counting the value 1 works because the setters store a selection as 0 or 1, whatever nonzero
// value they were given.
int NxdDatasetModel::GetSelectedCount() const { return (int)std::count(m_selected.begin(), m_selected.end(), 1); }

// An index out of range changes no mark, but the tables are still loaded again. SelectOnly(-1)
// therefore clears the selection and empties the tables.
void NxdDatasetModel::SetSelected(int i, int selected) {
  if (i >= 0 && i < (int)m_selected.size()) m_selected[i] = selected ? 1 : 0;
  LoadSelected();
}

// The marks are cleared directly, without a load, so that the tables are read just once, in
// SetSelected.
void NxdDatasetModel::SelectOnly(int i) {
  std::fill(m_selected.begin(), m_selected.end(), 0);
  SetSelected(i, 1);
}

void NxdDatasetModel::SelectAll(int select) {
  std::fill(m_selected.begin(), m_selected.end(), select ? 1 : 0);
  LoadSelected();
}

// An unknown name returns 0 and leaves the selection as it was.
int NxdDatasetModel::SelectDataset(const wchar_t* name) {
  const int i = FindDatasetIndex(name);
  if (i < 0) return 0;
  SelectOnly(i);
  return 1;
}

// An entry without an object counts as no current dataset, so code that has a current entry can
// rely on its object.
void NxdDatasetModel::SetCurrent(Qz_NxdCompItem* entry) { m_current = entry && entry->Object ? entry : nullptr; }

// Makes the current dataset and its tables follow the selection. There is a current dataset just
// when exactly one is selected; with none or several the tables stay empty, and the pane edits are
// refused because MayEdit finds no current dataset. The current entry is set before the loaders
// run, since they read its properties.
void NxdDatasetModel::LoadSelected() {
  Qz_NxdCompItem* one = nullptr;
  if (GetSelectedCount() == 1)
    for (int i = 0; i < GetDatasetCount(); ++i)
      if (m_selected[i]) one = GetEntry(i);
  SetCurrent(one);
  // The loaders append to the tables, so these must be empty before a load.
  ClearTables();
  Qz_DatasetComp* comp = GetCurrent();
  const Qz_Dataset* ds = comp ? comp->GetDataset() : nullptr;
  if (!ds) return;
  LoadConstants(*ds);
  LoadColumns(*ds);
  LoadRows(*ds);
}

void NxdDatasetModel::ClearTables() {
  m_consts.clear();
  m_columns.clear();
  m_rows.clear();
}

// ---------------------------------------------------------------------------
// Kinds

Qz_WString NxdDatasetModel::PropertyText(Qz_NxdCompItem* entry, const wchar_t* name) const {
  // A missing entry, a property that cannot be read and an empty property all give the same empty
  // text; a caller cannot tell them apart.
  Qz_Variant v;
  if (!entry || entry->GetProperty(name, nullptr, v, 0) != 0) return Qz_WString();
  return v.ToString();
}

// Kind codes above 32 are the derived datasets, and 35 among them is the group dataset.
// CrosstabSources takes the codes below 32.
int NxdDatasetModel::IsDerived() const {
  Qz_DatasetComp* ds = GetCurrent();
  return ds && ds->GetKindCode() > 32;
}

int NxdDatasetModel::IsGroupDataset() const {
  Qz_DatasetComp* ds = GetCurrent();
  return ds && ds->GetKindCode() == 35;
}

int NxdDatasetModel::HasDataObject() const { return !PropertyText(m_current, L"DataObject").IsEmpty(); }

// Tells whether an edit is possible right now, without side effects. CanTryEdit also says yes for
// a read-only model whose owner can check out on edit, and MayEdit does that check-out.
int NxdDatasetModel::CanEdit() const { return GetCurrent() && !m_readOnly && AreColumnsEditable(); }

int NxdDatasetModel::CanTryEdit() const {
  return GetCurrent() && AreColumnsEditable() && (!m_readOnly || m_owner->IsCheckOutOnEdit());
}

// Makes a read-only model writable by asking the owner to check out. Nothing but the answer 1
// clears m_readOnly; the edits after that go on without asking again. This can have effects
// outside the model, so it belongs at the start of a real edit and not in a test that merely
// enables a button.
int NxdDatasetModel::EnsureWritable() {
  if (!m_readOnly) return 1;
  if (m_owner->CheckOutForEdit() != 1) return 0;
  m_readOnly = 0;
  return 1;
}

// The check-out comes last in the condition, so that the owner is not asked for an edit that would
// be refused anyway for want of a current dataset or editable columns.
int NxdDatasetModel::MayEdit() { return GetCurrent() && AreColumnsEditable() && EnsureWritable(); }

// ---------------------------------------------------------------------------
// Loading the tables

void NxdDatasetModel::LoadConstants(const Qz_Dataset& ds) {
  // The dataset numbers its constants after the normal columns: with three normal columns,
  // constant 0 has its id at column index 3.
  const int normal = ds.GetNormalColCount();
  for (int i = 0; i < ds.GetConstCount(); ++i) {
    const Qz_Variant* v = ds.GetConstValue(i);
    NxdConstRow row;
    row.cells[kConstCellId] = ds.GetColID(normal + i);
    row.cells[kConstCellType] = v ? v->GetTypeString() : L"STRING";
    row.cells[kConstCellValue] = v ? ValueText(*v) : Qz_WString();
    // The value as read is kept beside the text shown for it. ConstValue compares the two later
    // and gives back the original value when neither text nor type was edited.
    if (v) row.read = *v;
    row.shown = row.cells[kConstCellValue];
    row.hasRead = v != nullptr;
    m_consts.push_back(row);
  }
}

// Tells whether the id is one of the columns in the GroupKey property. Colons and commas separate
// alike: "a:b, c" is read as "a", "b" and "c", with spaces trimmed and case ignored.
int NxdDatasetModel::IsGroupKeyColumn(const wchar_t* id) const {
  Qz_WString keys = PropertyText(m_current, L"GroupKey");
  keys.Replace(L':', L',');
  int start = 0;
  // The comparison is <= so that the text after the last separator is looked at too. For "a:b" the
  // start goes 0, 2, 4; at 4 it is past the length 3 and the loop ends. An empty GroupKey gives
  // one empty piece, which is skipped.
  while (start <= keys.GetLength()) {
    int end = keys.Find(L',', start);
    if (end < 0) end = keys.GetLength();
    Qz_WString piece = keys.Mid(start, end - start);
    if (!piece.IsEmpty() && SameNoCase(piece.Trim(), id)) return 1;
    start = end + 1;
  }
  return 0;
}

// Fills the column table from the dataset's column infos, as text. BuildContents turns the same
// cells back into column infos, so a cell added here needs its counterpart there.
void NxdDatasetModel::LoadColumns(const Qz_Dataset& ds) {
  const int group = IsGroupDataset();
  for (int i = 0; i < ds.GetNormalColCount(); ++i) {
    const Qz_ColInfo* c = ds.GetColInfo(i);
    NxdColumnRow row;
    row.cells[kColCellId] = c->GetId();
    row.cells[kColCellBindCol] = c->GetBindCol();
    // A key column of a group dataset with no bind column is shown as bound to its own id. The
    // next pane edit writes this shown value into the Contents.
    if (group && row.cells[kColCellBindCol].IsEmpty() && IsGroupKeyColumn(c->GetId()))
      row.cells[kColCellBindCol] = c->GetId();
    row.cells[kColCellType] = NxdColumnTypeText(c->GetType());
    row.cells[kColCellSize] = IntText(c->GetSize());
    // A group dataset shows the group summary when one is set; without one it falls back to the
    // ordinary summary, like other datasets.
    if (group && c->GetGroupSumm()) {
      row.cells[kColCellSum] = NxdSumText(c->GetGroupSumm(), 1);
      if (c->GetGroupSumm() == 0x60) row.cells[kColCellSumText] = c->GetSumText();
    } else {
      row.cells[kColCellSum] = NxdSumText(c->GetSumm(), 0);
      // The low digit is masked off because BuildContents sets the ordinary summary as 1 plus the
      // code's high bits: code 0x60 is set as 0x61, and 0x61 & 0xF0 is 0x60 again. The group
      // summary above holds the whole code, so it is compared directly.
      if ((c->GetSumm() & 0xF0) == 0x60) row.cells[kColCellSumText] = c->GetSumText();
    }
    row.cells[kColCellMapValue] = c->GetMapValue();
    m_columns.push_back(row);
  }
}

// The dataset named by the current one's DataObject, or null. A dataset that names itself gives
// null, so that a group is not computed from itself.
const Qz_Dataset* NxdDatasetModel::GroupSource() const {
  Qz_NxdCompItem* source = FindEntry(PropertyText(m_current, L"DataObject"));
  Qz_DatasetComp* comp = source && source != m_current ? AsDataset(source) : nullptr;
  return comp ? comp->GetDataset() : nullptr;
}

// Computes the rows of the current group dataset from its source. They are appended to m_rows, so
// the caller must have emptied it. Without a source, or when the source and keys cannot be set, no
// rows are added.
void NxdDatasetModel::LoadGroupRows(const Qz_Dataset& ds) {
  const Qz_Dataset* source = GroupSource();
  if (!source) return;
  // The grouping runs on a copy, so that setting the source and counting the groups do not alter
  // the dataset that is being edited.
  Qz_Dataset groups(ds);
  if (!groups.SetDerived(source, 35, PropertyText(m_current, L"GroupKey"), L"")) return;
  const int count = groups.RecalcGroupLoc();
  const LCID lcid = m_owner->GetLocale();
  const int normal = groups.GetNormalColCount();
  for (int r = 0; r < count; ++r) {
    std::vector<Qz_WString> cells;
    for (int c = 0; c < normal; ++c) {
      const Qz_ColInfo* info = groups.GetColInfo(c);
      Qz_Variant v;
      groups.GetColumn(r, groups.GetColID(c).GetString(), v);
      Qz_WString text = ValueText(v);
      const int type = info->GetType();
      // A column with group summary 0x60 shows "0" when its type is not STRING, URL or CHAR,
      // whatever value was computed for it.
      if (info->GetGroupSumm() == 0x60 && type != QZ_COL_STRING && type != QZ_COL_URL && type != QZ_COL_CHAR)
        text = L"0";
      if (type == QZ_COL_DECIMAL && QzChkLCID(lcid)) text.Replace(L',', L'.');
      cells.push_back(text);
    }
    m_rows.push_back(cells);
  }
}

// The source's column ids to choose a bind column from. The list is empty for a dataset that is
// not a group or whose source is not found.
std::vector<Qz_WString> NxdDatasetModel::BindColumnChoices() const {
  std::vector<Qz_WString> ids;
  const Qz_Dataset* source = IsGroupDataset() ? GroupSource() : nullptr;
  for (int c = 0; source && c < source->GetNormalColCount(); ++c) ids.push_back(source->GetColID(c));
  return ids;
}

// Takes type, size, summary text and map value from the source column named in the row's bind
// cell, which must therefore be stored before the call. The summary cell itself stays. When no
// source column has exactly that id, the row is left as it is.
void NxdDatasetModel::CopyBoundColumn(NxdColumnRow& row) const {
  const Qz_Dataset* source = GroupSource();
  for (int c = 0; source && c < source->GetNormalColCount(); ++c) {
    if (source->GetColID(c).Compare(row.cells[kColCellBindCol]) != 0) continue;
    const Qz_ColInfo* info = source->GetColInfo(c);
    row.cells[kColCellType] = NxdColumnTypeText(info->GetType());
    row.cells[kColCellSize] = IntText(info->GetSize());
    row.cells[kColCellSumText] = info->GetSumText();
    row.cells[kColCellMapValue] = info->GetMapValue();
    return;
  }
}

void NxdDatasetModel::LoadRows(const Qz_Dataset& ds) {
  // Rows are computed only from a source; without one the stored rows stay.
  if (IsGroupDataset() && GroupSource()) {
    LoadGroupRows(ds);
    return;
  }
  // A dataset with a DataObject shows no stored rows, even when the name finds no dataset.
  // BuildContents leaves the rows out by the same test, so the two must stay in step.
  if (HasDataObject()) return;
  const LCID lcid = m_owner->GetLocale();
  const int normal = ds.GetNormalColCount();
  for (int r = 0; r < ds.GetRowCountNF(); ++r) {
    std::vector<Qz_WString> cells;
    for (int c = 0; c < normal; ++c) {
      Qz_Variant v;
      ds.GetColumnNF(r, c, v);
      Qz_WString text = ValueText(v);
      // For the locales that QzChkLCID picks out, a decimal's comma is shown as a point: "1,5"
      // becomes "1.5".
      if (ds.GetColInfo(c)->GetType() == QZ_COL_DECIMAL && QzChkLCID(lcid)) text.Replace(L',', L'.');
      cells.push_back(text);
    }
    m_rows.push_back(cells);
  }
}

std::vector<Qz_WString> NxdDatasetModel::RowHeaders() const {
  std::vector<Qz_WString> headers;
  for (const NxdColumnRow& c : m_columns) headers.push_back(c.cells[kColCellId]);
  return headers;
}

// ---------------------------------------------------------------------------
// Names

int NxdDatasetModel::IsColumnIdTaken(const wchar_t* id, int skipRow) const {
  // skipRow is the row being edited, which must not clash with its own id; -1 checks all rows. Ids
  // that differ in case alone count as the same.
  for (int i = 0; i < (int)m_columns.size(); ++i)
    if (i != skipRow && SameNoCase(m_columns[i].cells[kColCellId], id)) return 1;
  return 0;
}

int NxdDatasetModel::IsConstIdTaken(const wchar_t* id, int skipRow) const {
  for (int i = 0; i < (int)m_consts.size(); ++i)
    if (i != skipRow && SameNoCase(m_consts[i].cells[kConstCellId], id)) return 1;
  return 0;
}

// base followed by the first number from firstNumber on that the table's
// first column does not hold (table 0 columns, 1 constants).
Qz_WString NxdDatasetModel::UniqueCellName(const wchar_t* base, int firstNumber, int, int table) const {
  // With columns "column0" and "Column1" in the table, base "column" gives "column2", since case
  // is ignored. The loop needs no upper bound, because a finite table cannot hold all the numbers.
  for (int n = firstNumber;; ++n) {
    Qz_WString name(base);
    name += IntText(n);
    if (!(table == 0 ? IsColumnIdTaken(name, -1) : IsConstIdTaken(name, -1))) return name;
  }
}

// ---------------------------------------------------------------------------
// The column pane

NxdColumnRow NxdDatasetModel::NewColumnRow(const wchar_t* id) const {
  // The defaults for a new column. In a group dataset it also needs a summary, which goes by the
  // default type: Sum for INT, Count for the others.
  NxdColumnRow row;
  row.cells[kColCellId] = id;
  row.cells[kColCellType] = NxdColumnTypeText(QZ_COL_NEW);
  row.cells[kColCellSize] = L"256";
  if (IsGroupDataset()) row.cells[kColCellSum] = SameNoCase(row.cells[kColCellType], L"INT") ? L"Sum" : L"Count";
  return row;
}

int NxdDatasetModel::AddColumn() { return InsertColumn((int)m_columns.size()); }

// Puts a new column at the given place; a place outside the table means the end. The table and the
// rows are changed first, then ApplyPanesToContents makes the Contents and the undo step from
// them.
int NxdDatasetModel::InsertColumn(int at) {
  if (!MayEdit()) return 0;
  if (at < 0 || at > (int)m_columns.size()) at = (int)m_columns.size();
  const Qz_WString id = UniqueCellName(L"column", 0, kColCellId, 0);
  m_columns.insert(m_columns.begin() + at, NewColumnRow(id));
  // Cell c of a row belongs to column c, so each row gets an empty cell at the same place. Without
  // it, the values from there on would be written under the wrong columns.
  for (auto& cells : m_rows) cells.insert(cells.begin() + at, Qz_WString());
  return ApplyPanesToContents(1);
}

// Removes the given columns and the matching cell in each row. Numbers outside the table are
// ignored. When nothing was removed the result is still 1, but no undo step is made.
int NxdDatasetModel::DeleteColumns(std::vector<int> rows) {
  if (!MayEdit()) return 0;
  SortDescendingUnique(rows);
  int removed = 0;
  for (int r : rows) {
    if (r < 0 || r >= (int)m_columns.size()) continue;
    // The key columns of a group dataset stay, as its rows are grouped by them; they are passed
    // over without a message.
    if (IsGroupDataset() && IsGroupKeyColumn(m_columns[r].cells[kColCellId])) continue;
    m_columns.erase(m_columns.begin() + r);
    for (auto& cells : m_rows)
      if (r < (int)cells.size()) cells.erase(cells.begin() + r);
    ++removed;
  }
  // Rows without columns hold nothing, and InsertRow does not allow them either.
  if (m_columns.empty()) m_rows.clear();
  return removed ? ApplyPanesToContents(1) : 1;
}

// An average of whole numbers need not be whole: 1 and 2 give 1.5. So an INT column summed by Avg
// becomes DECIMAL.
void NxdDatasetModel::ApplyGroupRules(NxdColumnRow& row) const {
  if (SameNoCase(row.cells[kColCellSum], L"Avg") && SameNoCase(row.cells[kColCellType], L"INT"))
    row.cells[kColCellType] = L"DECIMAL";
}

// Applies one typed cell of the column grid. The result is 0 both for a refused text and for one
// that changes nothing; neither makes an undo step. The order matters: the cell is stored, then
// the group rules may change other cells of the row, then the row values follow the final type,
// and last the Contents are built.
int NxdDatasetModel::EditColumnCell(int row, int cell, const wchar_t* text) {
  if (!MayEdit() || row < 0 || row >= (int)m_columns.size() || cell < 0 || cell >= kColCellCount) return 0;
  NxdColumnRow& r = m_columns[row];
  const int group = IsGroupDataset();
  if (group) {
    // In a group dataset the user may edit the id, the bind column and the summary, and the
    // summary text while the summary is Text. The other cells follow the bound source column.
    const bool counts = cell == kColCellId || cell == kColCellBindCol || cell == kColCellSum ||
                        (cell == kColCellSumText && SameNoCase(r.cells[kColCellSum], L"Text"));
    if (!counts) return 0;
  }
  Qz_WString value(text ? text : L"");
  if (cell == kColCellId) {
    value.Trim();
    const Qz_WString old = r.cells[kColCellId];
    if (value.IsEmpty()) {
      m_owner->Beep();
      return 0;
    }
    if (value.Compare(old) == 0) return 0;
    // A change of case alone, such as "qty" to "Qty", is the same name, so it skips the owner's
    // check and the search for duplicates.
    if (!SameNoCase(value, old)) {
      if (!m_owner->CheckColumnId(value)) return 0;
      if (IsColumnIdTaken(value, row)) {
        m_owner->Beep();
        return 0;
      }
    }
  }
  if (r.cells[cell].Compare(value) == 0) return 0;
  r.cells[cell] = value;
  if (group && cell == kColCellBindCol) CopyBoundColumn(r);
  if (group) ApplyGroupRules(r);
  // A summary edit counts here as well, because ApplyGroupRules may just have turned INT into
  // DECIMAL; ColumnType reads the type after that. The row number in the column table is also the
  // index of the column's cell in each data row.
  if (cell == kColCellType || cell == kColCellSum)
    if (ColumnType(row) == QZ_COL_DECIMAL || ColumnType(row) == QZ_COL_CURRENCY)
      for (auto& cells : m_rows) cells[row] = NxdRetypedDecimalText(cells[row], m_owner->GetLocale());
  return ApplyPanesToContents(1);
}

// A column out of range counts as a string, the type that needs no number handling.
int NxdDatasetModel::ColumnType(int column) const {
  if (column < 0 || column >= (int)m_columns.size()) return QZ_COL_STRING;
  return NxdColumnTypeFromText(m_columns[column].cells[kColCellType]);
}

// ---------------------------------------------------------------------------
// The constant pane

int NxdDatasetModel::AddConstant() {
  // The new constant is an empty string named with the first free number, so the first one in an
  // empty table is "Const0".
  if (!MayEdit()) return 0;
  NxdConstRow row;
  row.cells[kConstCellId] = UniqueCellName(L"Const", 0, kConstCellId, 1);
  row.cells[kConstCellType] = Qz_Variant::GetTypeString(QZ_VT_STRING);
  m_consts.push_back(row);
  return ApplyPanesToContents(1);
}

int NxdDatasetModel::DeleteConstants(std::vector<int> rows) {
  if (!MayEdit()) return 0;
  SortDescendingUnique(rows);
  int removed = 0;
  for (int r : rows)
    if (r >= 0 && r < (int)m_consts.size()) {
      m_consts.erase(m_consts.begin() + r);
      ++removed;
    }
  return removed ? ApplyPanesToContents(1) : 1;
}

// Applies one typed cell of the constant grid. An empty or taken id beeps and is refused; changing
// just the case of the row's own id passes, since its own row is left out of the search. After a
// change of type, ConstValue reads the value text anew by the new type.
int NxdDatasetModel::EditConstCell(int row, int cell, const wchar_t* text) {
  if (!MayEdit() || row < 0 || row >= (int)m_consts.size() || cell < 0 || cell >= kConstCellCount) return 0;
  Qz_WString value(text ? text : L"");
  if (cell == kConstCellId && (value.IsEmpty() || IsConstIdTaken(value, row))) {
    m_owner->Beep();
    return 0;
  }
  if (m_consts[row].cells[cell].Compare(value) == 0) return 0;
  m_consts[row].cells[cell] = value;
  return ApplyPanesToContents(1);
}

// ---------------------------------------------------------------------------
// The row pane

int NxdDatasetModel::AddRow() { return InsertRow((int)m_rows.size()); }

// Puts an empty row at the given place, or at the end for a place outside the table. A group
// dataset's rows are computed, so they cannot be added by hand. These tests come before MayEdit,
// so that a hopeless edit does not cause a check-out.
int NxdDatasetModel::InsertRow(int at) {
  if (m_columns.empty() || IsGroupDataset() || !MayEdit()) return 0;
  if (at < 0 || at > (int)m_rows.size()) at = (int)m_rows.size();
  // The row gets one empty cell per column, so that cells and columns match by index from the
  // start.
  m_rows.insert(m_rows.begin() + at, std::vector<Qz_WString>(m_columns.size()));
  return ApplyPanesToContents(1);
}

int NxdDatasetModel::DeleteRows(std::vector<int> rows) {
  if (IsGroupDataset() || !MayEdit()) return 0;
  SortDescendingUnique(rows);
  int removed = 0;
  for (int r : rows)
    if (r >= 0 && r < (int)m_rows.size()) {
      m_rows.erase(m_rows.begin() + r);
      ++removed;
    }
  return removed ? ApplyPanesToContents(1) : 1;
}

// Applies one typed cell of the row grid. Decimal and currency text is checked and converted
// first; the other types are stored as typed.
int NxdDatasetModel::EditRowCell(int row, int column, const wchar_t* text) {
  if (IsGroupDataset() || !MayEdit() || row < 0 || row >= (int)m_rows.size() || column < 0 ||
      column >= (int)m_columns.size())
    return 0;
  Qz_WString value(text ? text : L"");
  const int type = ColumnType(column);
  if (type == QZ_COL_DECIMAL || type == QZ_COL_CURRENCY) {
    const LCID lcid = m_owner->GetLocale();
    // For a locale that QzChkLCID does not pick out, the text must be a number written in that
    // locale, otherwise it beeps and nothing changes.
    if (!QzChkLCID(lcid) && !NxdIsLocaleNumber(value, lcid)) {
      m_owner->Beep();
      return 0;
    }
    // Converted before the comparison below, so that typing the stored number again in the
    // locale's own notation does not count as a change.
    value = NxdDecimalText(value, lcid);
  }
  if (m_rows[row][column].Compare(value) == 0) return 0;
  m_rows[row][column] = value;
  return ApplyPanesToContents(1);
}

// ---------------------------------------------------------------------------
// The Contents

namespace {

// Turns a constant's type and value cells back into a value. BLOB, DECIMAL, INTEGER and DATE have
// their own handling; an edited constant of another type becomes a string.
Qz_Variant ConstValue(const NxdConstRow& row, LCID lcid) {
  const Qz_WString& type = row.cells[kConstCellType];
  const Qz_WString& text = row.cells[kConstCellValue];
  // An unedited value keeps what was read (binary bytes as they were).
  if (row.hasRead && text.Compare(row.shown) == 0 && type.CompareNoCase(row.read.GetTypeString()) == 0)
    return row.read;
  Qz_Variant v;
  if (type.CompareNoCase(L"BLOB") == 0) {
    Qz_AString narrow(text.GetString(), text.GetLength(), 20127);
    Qz_Buffer bytes;
    // BLOB text is taken as Base64, the form in which ValueText shows it. Text that is empty, does
    // not decode or gives no bytes is handed on as it is, with the type BLOB.
    if (!text.IsEmpty() && bytes.DecodeBase64(narrow.GetString(), narrow.GetLength()) >= 0 && !bytes.IsEmpty())
      v.SetBinary(bytes);
    else
      v.SetTyped(L"BLOB", text);
    return v;
  }
  if (type.CompareNoCase(L"DECIMAL") == 0) {
    v.SetTyped(type, NxdDecimalText(text, lcid));
    return v;
  }
  if (type.CompareNoCase(L"INTEGER") == 0 || type.CompareNoCase(L"DATE") == 0) {
    v.SetTyped(type, text);
    return v;
  }
  v.SetStr(text);
  return v;
}

}  // namespace

// The reverse of the loaders: builds a fresh dataset from the three tables and returns its
// Contents element as text. The columns are added before the rows, because the row values are set
// by column id. The dataset being edited is not touched; the caller sets the text on it.
Qz_WString NxdDatasetModel::BuildContents() const {
  Qz_Dataset ds(m_owner->GetCodePage());
  const int group = IsGroupDataset();
  for (const NxdColumnRow& row : m_columns) {
    Qz_ColInfo info(row.cells[kColCellId], NxdColumnTypeFromText(row.cells[kColCellType]),
                    row.cells[kColCellSize].ToInteger());
    info.SetBindCol(row.cells[kColCellBindCol]);
    info.SetSumText(row.cells[kColCellSumText]);
    info.SetMapValue(row.cells[kColCellMapValue]);
    Qz_WString sum = row.cells[kColCellSum];
    sum.Trim();
    if (!sum.IsEmpty()) {
      const int code = NxdSumCode(sum, group);
      // Bits outside 0x70 are dropped and 1 is added, so code 0x60 gives 0x61. LoadColumns masks
      // the low digit when it reads this back. A group dataset gets the whole code in addition.
      info.SetSumm(1 + (code & 0x70));
      if (group) info.SetGroupSumm(code);
    }
    ds.AddColumn(info);
  }
  const LCID lcid = m_owner->GetLocale();
  for (const NxdConstRow& row : m_consts) ds.AddConstColumn(row.cells[kConstCellId], ConstValue(row, lcid));
  // With a DataObject the rows come from elsewhere, so they are not written; LoadRows does not
  // show them either.
  if (!HasDataObject()) {
    for (const auto& cells : m_rows) {
      const int r = ds.AppendRow();
      for (int c = 0; c < (int)m_columns.size() && c < (int)cells.size(); ++c)
        ds.SetColumn(r, m_columns[c].cells[kColCellId].GetString(), cells[c].GetString());
    }
  }
  // Without columns the result is an empty text, not an empty Contents element.
  if (ds.GetColCount() == 0) return Qz_WString();
  Qz_DOMElement contents(QZ_NODE_ELEMENT, L"Contents");
  ds.SaveDataXml(&contents, 0, 1);
  return ElementText(contents);
}

// The common end of every pane edit: the tables, already changed, are turned into the Contents
// text and set on the current dataset, with one undo step when commit is set. The panes are named
// as the source, so that SetProperty does not load the tables again from what they just gave.
int NxdDatasetModel::ApplyPanesToContents(int commit) {
  if (!GetCurrent()) return 0;
  Qz_WString text = BuildContents();
  bool hasMap = false;
  for (const NxdColumnRow& c : m_columns) hasMap = hasMap || !c.cells[kColCellMapValue].IsEmpty();
  // Once no column has a map value and the XPath is empty, the SchemaInfo has nothing left to
  // describe and is emptied. It is set directly on the entry, so it is not among the changes that
  // SetProperty records.
  if (!hasMap && PropertyText(m_current, L"XPath").IsEmpty() && !PropertyText(m_current, L"SchemaInfo").IsEmpty())
    m_current->SetProperty(L"SchemaInfo", nullptr, Qz_Variant(L""), 0);
  const int done = SetSelectedProperty(L"Contents", text, 0, commit, 1);
  // A group dataset's rows follow its columns (their bind columns and summaries).
  if (done && IsGroupDataset() && GroupSource() && GetCurrent()->GetDataset()) {
    // LoadGroupRows appends, so the old computed rows go first.
    m_rows.clear();
    LoadGroupRows(*GetCurrent()->GetDataset());
  }
  return done;
}

// ---------------------------------------------------------------------------
// Properties

int NxdDatasetModel::SetProperty(Qz_NxdCompItem* entry, const wchar_t* name, Qz_WString& value, int isId,
                                 int fromPanes) {
  // Sets one property on one entry and records the old value in m_pending, without committing. The
  // text goes both ways: after a refusal it holds the value still in force, after a rename the
  // trimmed id. An unchanged value returns 1 and records nothing.
  const Qz_WString current = PropertyText(entry, name);
  if (current.Compare(value) == 0) return 1;
  if (isId) {
    Qz_WString id = value;
    id.Trim();
    const Qz_WString old = entry->Name;
    bool refused = id.IsEmpty() || !m_owner->CheckDatasetId(id);
    // The entry's own dataset is passed along, so that a change in the case of its own name does
    // not count as taken.
    if (!refused && m_owner->IsNameTaken(id, AsDataset(entry))) {
      Qz_WString message;
      message.Format(L"The component name \"%s\"is already exist.", id.GetString());
      m_owner->PrintMessage(message);
      refused = true;
    }
    if (refused) {
      value = old;
      return 0;
    }
    // The owner is told before the rename, while the entry still has its old name.
    m_owner->OnEntryRenaming(entry, id);
    if (entry->Name.Compare(id) != 0) entry->SetID(id, 0);
    Qz_Variable var;
    var.name = kIdAttr;
    var.value.SetStr(old);
    // The record goes under the new id, because undo looks the dataset up by the name it has then.
    // Renaming A to B records id B with the old value A; undo finds B and sets its Id back to A.
    m_pending.AddPropertyChange(NXD_AREA_DATASET, NXD_UNDO_PROPERTY, id, var);
    value = id;
    return 1;
  }
  // A value the dataset refuses (a Contents text that does not read, a
  // DatasetType outside its choices) changes nothing and is no undo step.
  if (entry->SetProperty(name, nullptr, Qz_Variant(value.GetString()), 0) != 0) {
    value = current;
    return 0;
  }
  Qz_Variable var;
  // The old value is what undo sets back. Doing that comes through here again and records the
  // value of that moment, which is how redo gets its record.
  var.name = name;
  var.value.SetStr(current);
  m_pending.AddPropertyChange(NXD_AREA_DATASET, NXD_UNDO_PROPERTY, entry->Name, var);
  // Contents set from outside the panes must be read into the tables. When the panes gave the
  // text, the tables already hold it.
  if (SameNoCase(name, L"Contents") && !fromPanes && entry == m_current) LoadSelected();
  // The tables follow the dataset's kind, its source and a group's keys.
  if (SameNoCase(name, L"DataObject") || SameNoCase(name, L"DatasetType") || SameNoCase(name, L"GroupKey"))
    LoadSelected();
  return 1;
}

// Sets a property on every selected dataset, in list order, stopping with 0 at the first refusal.
// With commit set, the changes to all of them become one undo step. With commit 0 they wait in
// m_pending, so that callers such as BindService can join several properties into one step.
int NxdDatasetModel::SetSelectedProperty(const wchar_t* name, Qz_WString& value, int isId, int commit,
                                         int fromPanes) {
  if (SameNoCase(name, L"Contents") && GetCurrent() && !AreColumnsEditable()) return 0;
  for (int i = 0; i < GetDatasetCount(); ++i) {
    if (!IsSelected(i)) continue;
    Qz_NxdCompItem* entry = GetEntry(i);
    if (!entry || !entry->Object) return 0;
    // Just a notice: if B already has A as its DataObject and A now gets one as well, the message
    // names both, and the change still goes on.
    if (!value.IsEmpty() && SameNoCase(name, L"DataObject"))
      for (int k = 0; k < GetDatasetCount(); ++k)
        if (SameNoCase(PropertyText(GetEntry(k), L"DataObject"), entry->Name)) {
          Qz_WString message;
          message.Format(L"Dataset \"%s\" has been connected with dataset \"%s\" as the DataObject property already.",
                         entry->Name.GetString(), GetEntry(k)->Name.GetString());
          m_owner->PrintMessage(message);
        }
    if (!SetProperty(entry, name, value, isId, fromPanes)) return 0;
  }
  if (commit && m_pending.GetCount() > 0) CommitUndo();
  return 1;
}

// Sets an event's function on all selected datasets. An entry that has the function already or
// refuses it is passed over, and the others still get it. The caller gets back the name that was
// set.
int NxdDatasetModel::SetSelectedEventFunction(const wchar_t* eventName, Qz_WString& function, int commit) {
  Qz_WString fn = function;
  const int paren = fn.Find(L'(');
  // Cuts a parameter list off: "OnLoad(obj)" becomes "OnLoad". Text that starts with the
  // parenthesis has no name before it and stays whole.
  if (paren > 0) fn = fn.Left(paren);
  for (int i = 0; i < GetDatasetCount(); ++i) {
    if (!IsSelected(i)) continue;
    Qz_NxdCompItem* entry = GetEntry(i);
    Qz_ExprObject* o = entry ? entry->GetExprObject() : nullptr;
    if (!o) continue;
    const Qz_WString old = o->GetEventFunction(eventName);
    if (old.CompareNoCase(function) == 0) continue;
    if (o->SetEventFunction(eventName, fn) != 0) continue;
    Qz_Variable var;
    var.name = eventName;
    var.value.SetStr(old);
    m_pending.AddPropertyChange(NXD_AREA_DATASET, NXD_UNDO_EVENT, entry->Name, var);
  }
  if (commit && m_pending.GetCount() > 0) CommitUndo();
  function = fn;
  return 1;
}

// ---------------------------------------------------------------------------
// Undo

int NxdDatasetModel::CommitUndo() {
  // Makes one undo step of all that was gathered in m_pending since the last commit. With nothing
  // pending it returns 0, and the owner is not told of a change.
  if (m_pending.GetCount() == 0) return 0;
  std::unique_ptr<nxdUndoList>& target = m_applyingUndo ? m_redo : m_undo;
  if (!target) target.reset(new nxdUndoList(m_owner->GetUndoLimit(), m_owner->GetCodePage()));
  if (!m_applyingUndo) {
    // A new edit: the record leads back to the state before it, and what
    // was undone before can no longer be redone over it.
    m_pending.SetReturnState(m_state);
    if (m_redo) m_redo->Delete(0, m_redo->Count());
    // Each edit gets a new state number, and its record holds the number before it. The first edit
    // takes state 0 to 1 and its record leads back to 0.
    m_state = ++m_nextState;
  }
  if (target->Add(m_pending) < 0) return 0;
  m_pending.Clear();
  m_owner->NotifyModified();
  return 1;
}

// Undo and redo are the same operation with the lists swapped. The last record of source is
// applied through the ordinary property, delete and paste methods, which gather the opposite
// changes in m_pending; these become the new record in target.
int NxdDatasetModel::UndoRedo(std::unique_ptr<nxdUndoList>& source, std::unique_ptr<nxdUndoList>& target, int undo) {
  if (!source || source->Count() == 0) return 0;
  nxdUndoItem record;
  // A copy, because the record is deleted from its list before it is applied.
  record.CopyFrom(*source->GetRecord(source->Count() - 1));
  source->Delete(source->Count() - 1, 1);
  // Leftover changes would otherwise end up in the opposite record.
  m_pending.Clear();
  ApplyUndoRecord(record);
  const int stateBefore = m_state;
  m_state = record.GetReturnState();
  if (m_pending.GetCount() > 0) {
    if (!target) target.reset(new nxdUndoList(m_owner->GetUndoLimit(), m_owner->GetCodePage()));
    // The opposite record leads back to the state just left. After one edit (state 0 to 1), undo
    // returns to 0 and the redo record holds 1, so redo arrives at 1 again and not at a new
    // number.
    m_pending.SetReturnState(stateBefore);
    target->Add(m_pending);
    m_pending.Clear();
  }
  (void)undo;
  m_owner->NotifyModified();
  return 1;
}

int NxdDatasetModel::Undo() { return UndoRedo(m_undo, m_redo, 1); }
int NxdDatasetModel::Redo() { return UndoRedo(m_redo, m_undo, 0); }

// Applies a record's actions from the last to the first, since later ones build on earlier ones:
// for "created, Contents set, ServiceID set", the two properties are put back before the dataset
// is deleted. Nothing is committed here; UndoRedo takes the gathered changes.
void NxdDatasetModel::ApplyUndoRecord(const nxdUndoItem& record) {
  m_applyingUndo = true;
  for (int i = record.GetCount() - 1; i >= 0; --i) {
    const Qz_DOMElement* e = record.GetElement(i);
    const int action = e->GetAttrItemNN(L"action").ToInteger();
    const Qz_WString id = e->GetAttrItemNN(L"id");
    // Datasets are found by name, not by position, since the list may have been sorted or changed
    // in between. If the name is gone, a created or property action is skipped.
    const int at = FindDatasetIndex(id);
    switch (action) {
      case NXD_UNDO_CREATED:
        // The deletion records the dataset's full XML, so that redo can paste it back.
        if (at >= 0) DeleteDatasetAt(at);
        break;
      case NXD_UNDO_DELETED: {
        Qz_WString last;
        if (const Qz_DOMElement* saved = e->GetChildElement(0)) PasteDatasetElement(saved, last);
        if (!last.IsEmpty()) SelectDataset(last);
        break;
      }
      case NXD_UNDO_PROPERTY:
      case NXD_UNDO_EVENT: {
        if (at < 0) break;
        // The setters below work on the selection, so the dataset must be the sole selected one.
        // Undo therefore moves the user's selection to the dataset it changes.
        SelectOnly(at);
        Qz_WString value = e->GetAttrItemNN(L"val");
        const Qz_WString attr = e->GetAttrItemNN(L"attr");
        if (action == NXD_UNDO_EVENT)
          SetSelectedEventFunction(attr, value, 0);
        else
          SetSelectedProperty(attr, value, SameNoCase(attr, kIdAttr), 0, 0);
        if (SameNoCase(attr, L"Contents")) LoadSelected();
        break;
      }
      default:
        break;
    }
  }
  m_applyingUndo = false;
}

// Drops both lists and the uncommitted changes, and sets the current and the saved state to the
// same number.
void NxdDatasetModel::ClearUndo() {
  m_undo.reset();
  m_redo.reset();
  m_pending.Clear();
  m_state = m_savedState = 0;
}

// ---------------------------------------------------------------------------
// The save's check

int NxdDatasetModel::ValidateColumnIds(Qz_WString& message) {
  // Looks for the first column id that is not valid, in list order. It selects that dataset, so
  // the user sees it, and gives the text "dataset :: column". Constants are not checked, as the
  // loop ends at the normal columns.
  for (int i = 0; i < GetDatasetCount(); ++i) {
    Qz_DatasetComp* comp = GetDataset(i);
    const Qz_Dataset* ds = comp ? comp->GetDataset() : nullptr;
    if (!ds) continue;
    for (int c = 0; c < ds->GetNormalColCount(); ++c) {
      const Qz_WString& id = ds->GetColID(c);
      if (!NxdIsInvalidColumnId(id.GetString())) continue;
      message.Format(L"%s :: %s", GetEntry(i)->Name.GetString(), id.GetString());
      SelectOnly(i);
      return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Clipboard documents

namespace {

Qz_WString SaveRoot(const Qz_DOMElement& root) { return ElementText(root); }

// The root element with this tag, in any case, or null. Processing instructions such as the XML
// declaration are passed over. The pointer leads into doc, so doc must outlive its use.
const Qz_DOMElement* FindRoot(const Qz_XmlDOM& doc, const wchar_t* tag) {
  const Qz_DOMElemList& list = doc.GetRootList();
  for (int i = 0; i < list.Count(); ++i) {
    const Qz_DOMElement* e = list.GetItem(i);
    if (e && e->GetType() != QZ_NODE_PI && SameNoCase(e->GetTag(), tag)) return e;
  }
  return nullptr;
}

}  // namespace

// The chosen constants as a clipboard document, which PasteConstants reads: id and type as
// attributes, the value as the element's text. Row numbers outside the table are skipped, and
// without a valid row the result is an empty text.
Qz_WString NxdDatasetModel::CopyConstants(const std::vector<int>& rows) const {
  Qz_DOMElement root(QZ_NODE_ELEMENT, L"_Nxd_DS_COPYCONST_");
  for (int r : rows) {
    if (r < 0 || r >= (int)m_consts.size()) continue;
    Qz_DOMElement* e = root.AddChildElement(QZ_NODE_ELEMENT, L"Column");
    e->AddAttrStr(L"Id", m_consts[r].cells[kConstCellId]);
    e->AddAttrStr(L"Type", m_consts[r].cells[kConstCellType]);
    e->SetText(m_consts[r].cells[kConstCellValue]);
  }
  return root.GetChildElementCount() ? SaveRoot(root) : Qz_WString();
}

Qz_WString NxdDatasetModel::CopyColumns(const std::vector<int>& rows) const {
  // The names stand in the order of the column cells, because the cell number is the index.
  // PasteColumns has the same table; a new or moved cell must be changed in both.
  static const wchar_t* const kAttrs[kColCellCount] = {L"Id",     L"BindCol", L"Type",    L"Size",
                                                      L"SumType", L"SumTxt", L"MapValue"};
  Qz_DOMElement root(QZ_NODE_ELEMENT, L"_Nxd_DS_COPYCOLS_");
  for (int r : rows) {
    if (r < 0 || r >= (int)m_columns.size()) continue;
    Qz_DOMElement* e = root.AddChildElement(QZ_NODE_EMPTY, L"colinfo");
    for (int c = 0; c < kColCellCount; ++c) e->AddAttrStr(kAttrs[c], m_columns[r].cells[c]);
  }
  return root.GetChildElementCount() ? SaveRoot(root) : Qz_WString();
}

// Each value is an attribute named by its column's id, so that PasteRows can match by name and the
// target may have its columns in another order.
Qz_WString NxdDatasetModel::CopyRows(const std::vector<int>& rows) const {
  Qz_DOMElement root(QZ_NODE_ELEMENT, L"_Nxd_DS_COPYROWS_");
  for (int r : rows) {
    if (r < 0 || r >= (int)m_rows.size()) continue;
    Qz_DOMElement* e = root.AddChildElement(QZ_NODE_EMPTY, L"record");
    for (int c = 0; c < (int)m_columns.size(); ++c) e->AddAttrStr(m_columns[c].cells[kColCellId], m_rows[r][c]);
  }
  return root.GetChildElementCount() ? SaveRoot(root) : Qz_WString();
}

int NxdDatasetModel::PasteConstants(const Qz_XmlDOM& doc) {
  // Tests with CanEdit and not MayEdit, so a paste does not ask the owner for a check-out. Exactly
  // one dataset must be selected, since the tables show just one.
  if (GetSelectedCount() != 1 || !CanEdit()) return 0;
  const Qz_DOMElement* root = FindRoot(doc, L"_Nxd_DS_COPYCONST_");
  // A document of another kind pastes nothing and still counts as done.
  if (!root) return 1;
  int pasted = 0;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = root->GetChildElement(i);
    if (!SameNoCase(e->GetTag(), L"Column")) continue;
    NxdConstRow row;
    Qz_WString id = e->GetAttrItemNN(L"Id");
    if (id.IsEmpty()) continue;
    // A taken id gets a number appended: "Const0" becomes "Const00". As each pasted row joins the
    // table at once, two equal ids within the clipboard are told apart as well.
    if (IsConstIdTaken(id, -1)) id = UniqueCellName(id, 0, kConstCellId, 1);
    row.cells[kConstCellId] = id;
    row.cells[kConstCellType] = e->GetAttrItemNN(L"Type");
    row.cells[kConstCellValue] = e->GetText();
    m_consts.push_back(row);
    ++pasted;
  }
  return pasted ? ApplyPanesToContents(1) : 1;
}

int NxdDatasetModel::PasteColumns(const Qz_XmlDOM& doc) {
  if (GetSelectedCount() != 1 || !CanEdit()) return 0;
  const Qz_DOMElement* root = FindRoot(doc, L"_Nxd_DS_COPYCOLS_");
  if (!root) return 1;
  static const wchar_t* const kAttrs[kColCellCount] = {L"Id",     L"BindCol", L"Type",    L"Size",
                                                      L"SumType", L"SumTxt", L"MapValue"};
  int pasted = 0;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = root->GetChildElement(i);
    if (!SameNoCase(e->GetTag(), L"colinfo")) continue;
    NxdColumnRow row;
    for (int c = 0; c < kColCellCount; ++c) row.cells[c] = e->GetAttrItemNN(kAttrs[c]);
    if (row.cells[kColCellId].IsEmpty()) continue;
    if (IsColumnIdTaken(row.cells[kColCellId], -1))
      row.cells[kColCellId] = UniqueCellName(row.cells[kColCellId], 0, kColCellId, 0);
    m_columns.push_back(row);
    // The pasted column is last, so each row gets one more empty cell at its end.
    for (auto& cells : m_rows) cells.push_back(Qz_WString());
    ++pasted;
  }
  return pasted ? ApplyPanesToContents(1) : 1;
}

int NxdDatasetModel::PasteRows(const Qz_XmlDOM& doc) {
  // A group dataset's rows are computed from its source, so none can be pasted into it.
  if (GetSelectedCount() != 1 || !CanEdit() || IsGroupDataset()) return 0;
  const Qz_DOMElement* root = FindRoot(doc, L"_Nxd_DS_COPYROWS_");
  if (!root) return 1;
  const LCID lcid = m_owner->GetLocale();
  int pasted = 0;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = root->GetChildElement(i);
    if (!SameNoCase(e->GetTag(), L"record")) continue;
    // Starts with an empty cell for each column. Columns that the record does not name stay empty,
    // and attributes that match no column are dropped.
    std::vector<Qz_WString> cells(m_columns.size());
    const Qz_NamedStrList* attrs = e->GetAttrList();
    for (int a = 0; attrs && a < attrs->Count(); ++a) {
      const Qz_NamedStr* pair = attrs->GetItem(a);
      for (int c = 0; c < (int)m_columns.size(); ++c) {
        if (!SameNoCase(m_columns[c].cells[kColCellId], pair->name)) continue;
        const int type = ColumnType(c);
        cells[c] = (type == QZ_COL_DECIMAL || type == QZ_COL_CURRENCY) ? NxdDecimalText(pair->value, lcid)
                                                                        : Qz_WString(pair->value);
      }
    }
    m_rows.push_back(cells);
    ++pasted;
  }
  return pasted ? ApplyPanesToContents(1) : 1;
}

// A null text gives an empty document, in which FindRoot finds nothing, so that the paste changes
// nothing.
Qz_XmlDOM NxdDatasetModel::ParseText(const wchar_t* text) const {
  Qz_XmlDOM doc(m_owner->GetCodePage());
  if (text) doc.LoadXML(text);
  return doc;
}

// The clipboard format decides which table or list receives the text. A read-only model pastes
// nothing but returns 1; a format that is not one of the four returns 0.
int NxdDatasetModel::PasteText(const wchar_t* format, const wchar_t* text) {
  if (m_readOnly) return 1;
  Qz_XmlDOM doc = ParseText(text);
  if (SameNoCase(format, NXD_CLIP_DATASET)) return PasteDatasets(doc, 1);
  if (SameNoCase(format, NXD_CLIP_CONST)) return PasteConstants(doc);
  if (SameNoCase(format, NXD_CLIP_COLUMN)) return PasteColumns(doc);
  if (SameNoCase(format, NXD_CLIP_ROW)) return PasteRows(doc);
  return 0;
}

// ---------------------------------------------------------------------------
// Datasets XML, files

int NxdDatasetModel::BuildDatasetsXml(Qz_WString& text) const {
  // Without a selection the result is 1 and text is left untouched, which ExportDatasets relies on
  // when it tests for an empty text.
  if (GetSelectedCount() == 0) return 1;
  Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
  doc.SetCharSet(m_owner->GetDefaultCodePage(), nullptr, 1);
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Datasets");
  for (int i = 0; i < GetDatasetCount(); ++i) {
    if (!IsSelected(i)) continue;
    // A dataset saves itself as a child of the element it is given. The scratch parent catches
    // that, and its Dataset child is then copied under the real root.
    Qz_DOMElement scratch(QZ_NODE_ELEMENT, L"scratch");
    if (GetDataset(i)->SaveXML(&scratch) != 0) return 0;
    if (const Qz_DOMElement* own = scratch.GetChildElement(L"Dataset")) root->AddChildElement(*own);
  }
  return doc.SaveXML(text, 1) > 0;
}

// Creates a dataset from one Dataset element and records the creation, without committing. The
// name settled here is handed back in lastName, so that the caller can select the new dataset.
int NxdDatasetModel::PasteDatasetElement(const Qz_DOMElement* element, Qz_WString& lastName) {
  // An Id the form would refuse gives way to the first free "Dataset<n>".
  Qz_WString base = element->GetAttrItemNN(kIdAttr);
  Qz_WString name = base;
  if (base.IsEmpty() || !m_owner->IsDatasetIdAllowed(base)) {
    name = FreeDatasetName();
  } else {
    // A taken name gets a numbered suffix on the original base: with "Orders" and "Orders_0" in
    // use, the result is "Orders_1".
    for (int n = 0; IsDatasetNameTaken(name); ++n) {
      name = base;
      name += L"_";
      name += IntText(n);
    }
  }
  Qz_DatasetComp* ds = m_owner->CreateDataset(name);
  if (!ds) return 0;
  Qz_NxdCompItem* entry = AddEntry(ds);
  m_pending.AddAction(NXD_AREA_DATASET, NXD_UNDO_CREATED, name);
  // The element read as the dataset's own, under the new name.
  Qz_DOMElement copy(*element);
  // The copy gets the new name before it is read, so that loading does not bring back the
  // element's own Id, which may be taken.
  copy.AddAttrStr(kIdAttr, name);
  Qz_DOMElement* first = copy.GetChildElement(0);
  // Also accepts a Dataset element that holds the Contents' children directly. They are moved into
  // a new Contents element without attributes, while the Dataset's attributes stay on the outer
  // copy.
  if (first && !SameNoCase(first->GetTag(), L"Contents")) {
    Qz_DOMElement contents(*element);
    contents.SetTag(L"Contents");
    contents.ClearAttrList();
    copy.ClearChildList();
    copy.AddChildElement(contents);
  }
  ds->LoadXML(&copy);
  entry->Name = name;
  lastName = name;
  return 1;
}

// Accepts a Datasets root with Dataset children, or Dataset elements as roots themselves. At the
// first one that cannot be created it stops and returns 0; those pasted before it stay and form
// one undo step.
int NxdDatasetModel::PasteDatasets(const Qz_XmlDOM& doc, int commit) {
  std::vector<const Qz_DOMElement*> elements;
  if (const Qz_DOMElement* root = FindRoot(doc, L"Datasets")) {
    for (int i = 0; i < root->GetChildElementCount(); ++i)
      if (SameNoCase(root->GetChildElement(i)->GetTag(), L"Dataset")) elements.push_back(root->GetChildElement(i));
  } else {
    const Qz_DOMElemList& list = doc.GetRootList();
    for (int i = 0; i < list.Count(); ++i)
      if (list.GetItem(i)->GetType() != QZ_NODE_PI && SameNoCase(list.GetItem(i)->GetTag(), L"Dataset"))
        elements.push_back(list.GetItem(i));
  }
  if (elements.empty()) return 1;
  int result = 1;
  Qz_WString last;
  for (const Qz_DOMElement* e : elements)
    if (!PasteDatasetElement(e, last)) {
      result = 0;
      break;
    }
  if (!last.IsEmpty()) SelectDataset(last);
  if (commit && m_pending.GetCount() > 0) CommitUndo();
  return result;
}

// The order matters: the XML for undo is saved while the dataset is whole, then the entry leaves
// the list, and last the owner removes the dataset, so that no entry is left pointing to it.
int NxdDatasetModel::DeleteDatasetAt(int i) {
  Qz_NxdCompItem* entry = GetEntry(i);
  Qz_DatasetComp* ds = AsDataset(entry);
  if (!ds) return 0;
  m_pending.AddObjectXml(NXD_AREA_DATASET, NXD_UNDO_DELETED, entry->Name, entry, i);
  RemoveEntry(i);
  m_owner->RemoveDataset(ds);
  return 1;
}

int NxdDatasetModel::DeleteSelectedDatasets(int commit) {
  if (!EnsureWritable()) return 0;
  int last = -1;
  // Goes downwards so that a deletion does not move the indexes still to be looked at; last ends
  // as the lowest deleted index.
  for (int i = GetDatasetCount() - 1; i >= 0; --i)
    if (IsSelected(i)) {
      DeleteDatasetAt(i);
      last = i;
    }
  if (GetDatasetCount() == 0)
    LoadSelected();
  else if (last >= 0)
    SelectOnly(std::min(last, GetDatasetCount() - 1));
  if (commit && m_pending.GetCount() > 0) CommitUndo();
  return 1;
}

// The owner knows names beyond this list, so both are asked; a name is free when neither has it.
int NxdDatasetModel::IsDatasetNameTaken(const wchar_t* name) const {
  return m_owner->IsNameTaken(name, nullptr) || FindDatasetIndex(name) >= 0;
}

Qz_WString NxdDatasetModel::FreeDatasetName() const {
  Qz_WString name;
  for (int n = 0;; ++n) {
    name = L"Dataset";
    name += IntText(n);
    if (!IsDatasetNameTaken(name)) return name;
  }
}

// The creation is an undo step of its own, and the new dataset becomes the only selected one.
int NxdDatasetModel::AddNewDataset() {
  if (!EnsureWritable()) return 0;
  const Qz_WString name = FreeDatasetName();
  Qz_DatasetComp* ds = m_owner->CreateDataset(name);
  if (!ds) return 0;
  AddEntry(ds);
  m_pending.AddAction(NXD_AREA_DATASET, NXD_UNDO_CREATED, name);
  CommitUndo();
  SelectDataset(name);
  return 1;
}

Qz_WString NxdDatasetModel::LayoutContents(const Qz_Dataset& layout) {
  Qz_Dataset columns;
  columns.Assign(layout, 0);
  Qz_DOMElemList holder;
  Qz_DOMElement* contents = holder.AddElement(QZ_NODE_ELEMENT, L"Contents");
  columns.SaveDataXml(contents, 0, 1);
  Qz_WString text;
  holder.Save(text, 0, 1);
  return text;
}

// Binds a service to a dataset, new or existing, and can copy its column layout. The parts are set
// without committing and committed together, so one undo takes back the whole binding, including a
// newly created dataset.
int NxdDatasetModel::BindService(const NxdServiceBinding& binding) {
  if (!EnsureWritable()) return 0;
  const int createNew = binding.createNew || binding.target.IsEmpty();
  Qz_WString name = binding.target;
  if (createNew) {
    Qz_WString base = binding.newId;
    base.Trim();
    // An id that is empty or not allowed ends the call here, whereas a paste would take a free
    // "Dataset<n>" name.
    if (base.IsEmpty() || !m_owner->IsDatasetIdAllowed(base)) return 0;
    name = base;
    for (int n = 0; IsDatasetNameTaken(name); ++n) {
      name = base;
      name += L"_";
      name += IntText(n);
    }
    Qz_DatasetComp* ds = m_owner->CreateDataset(name);
    if (!ds) return 0;
    AddEntry(ds);
    m_pending.AddAction(NXD_AREA_DATASET, NXD_UNDO_CREATED, name);
  } else if (FindDatasetIndex(name) < 0) {
    return 0;
  }
  // SetSelectedProperty works on the selection, so the target must be the one selected dataset
  // before the properties are set.
  SelectOnly(FindDatasetIndex(name));
  if (binding.copyLayout) {
    Qz_WString contents = LayoutContents(binding.layout);
    SetSelectedProperty(L"Contents", contents, 0, 0, 0);
  }
  if (binding.bindService) {
    Qz_WString id = binding.serviceId, set = binding.serviceDatasetId;
    SetSelectedProperty(L"ServiceID", id, 0, 0, 0);
    SetSelectedProperty(L"ServiceDSetID", set, 0, 0, 0);
  }
  if (m_pending.GetCount() > 0) CommitUndo();
  LoadSelected();
  return 1;
}

// Collects what the pivot and group editor starts from, out of the first selected dataset. To add
// a new one, that dataset is simply offered as the DataObject. To change one, its own properties
// are given, leaving out those that cannot be read. The group editor needs a dataset of kind 35.
int NxdDatasetModel::GetCrosstabDefinition(Qz_VariableList& vars, int add, int group) const {
  int first = -1;
  for (int i = 0; i < GetDatasetCount() && first < 0; ++i)
    if (IsSelected(i)) first = i;
  Qz_NxdCompItem* entry = first >= 0 ? GetEntry(first) : nullptr;
  Qz_DatasetComp* ds = entry ? AsDataset(entry) : nullptr;
  if (!ds || (group && ds->GetKindCode() != 35)) return 0;
  if (add) {
    vars.AddStr(L"DataObject", entry->Name);
    return 1;
  }
  for (const wchar_t* name : {L"Id", L"DataObject", L"DatasetType", L"GroupKey", L"PivotKey"}) {
    if (group && SameNoCase(name, L"PivotKey")) continue;
    Qz_Variant v;
    if (entry->GetProperty(name, nullptr, v, 0) == 0) vars.AddStr(name, v.ToString());
  }
  return 1;
}

// Offers datasets with kind codes below 32 that have data, so a derived dataset is not itself
// offered as a source.
std::vector<NxdCrosstabSource> NxdDatasetModel::CrosstabSources() const {
  std::vector<NxdCrosstabSource> sources;
  for (int i = 0; i < GetDatasetCount(); ++i) {
    Qz_DatasetComp* ds = GetDataset(i);
    if (ds && ds->GetKindCode() < 32 && ds->GetDataset()) sources.push_back({GetEntry(i)->Name, ds->GetDataset()});
  }
  return sources;
}

int NxdDatasetModel::ApplyCrosstab(const Qz_VariableList& result, int add, int group) {
  if (!EnsureWritable()) return 0;
  Qz_NxdCompItem* target = nullptr;
  if (add) {
    Qz_WString name = result.GetSafeItem(L"Id").ToString();
    name.Trim();
    // The name is the user's choice in the editor, so a taken one is refused and not given a
    // suffix.
    if (name.IsEmpty() || IsDatasetNameTaken(name) || !m_owner->IsDatasetIdAllowed(name)) return 0;
    Qz_DatasetComp* ds = m_owner->CreateDataset(name);
    if (!ds) return 0;
    target = AddEntry(ds);
    m_pending.AddAction(NXD_AREA_DATASET, NXD_UNDO_CREATED, name);
  } else {
    for (int i = 0; i < GetDatasetCount() && !target; ++i)
      if (IsSelected(i)) target = GetEntry(i);
  }
  if (!target) {
    m_pending.Clear();
    return 0;
  }
  for (const wchar_t* name : {L"DataObject", L"DatasetType", L"GroupKey", L"PivotKey"}) {
    if (group && SameNoCase(name, L"PivotKey")) continue;
    // A property that the result does not hold keeps its present value, instead of being emptied.
    if (result.FindId(name) < 0) continue;
    Qz_WString value = result.GetSafeItem(name).ToString();
    // Set directly on the target and not through the selection, since a newly created dataset is
    // not selected yet.
    SetProperty(target, name, value, 0, 0);
  }
  if (m_pending.GetCount() > 0) CommitUndo();
  SelectOnly(FindDatasetIndex(target->Name));
  LoadSelected();
  return 1;
}

int NxdDatasetModel::ApplyXPathMap(const wchar_t* editedName, int createNew, const wchar_t* newName,
                                   const Qz_Dataset& columns, const wchar_t* schemaInfo, const wchar_t* nameSpaceInfo,
                                   const wchar_t* dataObject, const wchar_t* xpath) {
  if (!EnsureWritable()) return 0;
  Qz_NxdCompItem* target = nullptr;
  if (createNew) {
    // A new dataset starts under a free name and is renamed further down through the Id property,
    // so that the new name passes the same checks as a rename by the user.
    const Qz_WString name = FreeDatasetName();
    Qz_DatasetComp* ds = m_owner->CreateDataset(name);
    if (!ds) return 0;
    target = AddEntry(ds);
    m_pending.AddAction(NXD_AREA_DATASET, NXD_UNDO_CREATED, name);
  } else {
    const int i = FindDatasetIndex(editedName);
    target = i >= 0 ? GetEntry(i) : nullptr;
  }
  if (!target) return 0;
  SelectOnly(FindDatasetIndex(target->Name));
  Qz_WString contents = LayoutContents(columns);
  SetSelectedProperty(L"Contents", contents, 0, 0, 0);
  const Qz_WString given(editedName ? editedName : L"");
  if (newName && *newName && given.CompareNoCase(newName) != 0) {
    Qz_WString id(newName);
    SetSelectedProperty(L"Id", id, 1, 0, 0);
  }
  Qz_WString ns(nameSpaceInfo ? nameSpaceInfo : L""), schema(schemaInfo ? schemaInfo : L""), path(xpath ? xpath : L"");
  // The namespace text is set just when there is one, while SchemaInfo and XPath are set even when
  // empty and so replace old values.
  if (!ns.IsEmpty()) SetSelectedProperty(L"NameSpaceInfo", ns, 0, 0, 0);
  SetSelectedProperty(L"SchemaInfo", schema, 0, 0, 0);
  // "DataObject:orders" makes "orders" the DataObject; plain "DataObject" takes the name from the
  // dataObject argument. Text with "::" is of another form and leaves the property alone.
  if (schema.Find(L"::") < 0 && schema.Left(10).CompareNoCase(L"DataObject") == 0) {
    const int colon = schema.Find(L':');
    Qz_WString object = colon >= 0 ? schema.Mid(colon + 1) : Qz_WString(dataObject ? dataObject : L"");
    SetSelectedProperty(L"DataObject", object, 0, 0, 0);
  }
  SetSelectedProperty(L"XPath", path, 0, 0, 0);
  if (m_pending.GetCount() > 0) CommitUndo();
  LoadSelected();
  return 1;
}

int NxdDatasetModel::ExportDatasets(const wchar_t* path) {
  Qz_WString text;
  if (!path || !*path || !BuildDatasetsXml(text)) return 0;
  Qz_XmlDOM doc(m_owner->GetDefaultCodePage());
  // The text is parsed again so that it can be saved as bytes in the default code page. With
  // nothing selected the text is empty, both steps are skipped and an empty file is written.
  if (!text.IsEmpty() && !doc.LoadXML(text.GetString())) return 0;
  Qz_Buffer bytes;
  if (!text.IsEmpty() && doc.SaveXML(bytes, 1, m_owner->GetDefaultCodePage()) <= 0) return 0;
  return Qz_File::WriteFile(path, bytes) < 0 ? 0 : 1;
}

int NxdDatasetModel::ImportDatasets(const wchar_t* path) {
  if (!path || !EnsureWritable()) return 0;
  HANDLE h = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  Qz_Buffer bytes;
  // Files of 64 MiB or more are refused, which also keeps the size within the int and DWORD casts
  // below.
  BOOL ok = ::GetFileSizeEx(h, &size) && size.QuadPart < (64LL << 20);
  DWORD read = 0;
  if (ok && size.QuadPart > 0) {
    char* p = bytes.GetBuffer((int)size.QuadPart);
    // A short read counts as a failure, so that a truncated document is not parsed.
    ok = p && ::ReadFile(h, p, (DWORD)size.QuadPart, &read, nullptr) && read == (DWORD)size.QuadPart;
    bytes.ReleaseBuffer(ok ? (int)read : 0);
  }
  ::CloseHandle(h);
  if (!ok || bytes.IsEmpty()) return 0;
  Qz_XmlDOM doc(m_owner->GetCodePage());
  if (!doc.LoadXML(bytes)) return 0;
  return PasteDatasets(doc, 1);
}

// ---------------------------------------------------------------------------
// Sorting

namespace {
template <class Less>
void SortParallel(Qz_NxdCompList& entries, std::vector<int>& selected, std::vector<int>& order, Less less) {
  // Sorts indexes first and then moves all three lists by them, so that they stay parallel: names
  // C, A, B give 1, 2, 0. The comparison gets old indexes and reads the lists themselves, so
  // nothing may be moved until the sort is done. Equal entries keep their order.
  std::vector<int> idx(entries.Count());
  for (int i = 0; i < (int)idx.size(); ++i) idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), less);
  std::vector<void*> e;
  std::vector<int> s, o;
  for (int i : idx) {
    e.push_back(entries.GetItem(i));
    s.push_back(selected[i]);
    o.push_back(order[i]);
  }
  // The same entries are put in new places, so the selection marks stay with their datasets and
  // the tables need no reload.
  for (int i = 0; i < (int)idx.size(); ++i) entries.SetAt(i, e[i]);
  selected = s;
  order = o;
}
}  // namespace

// Compares with regard to case, unlike the search for taken names.
void NxdDatasetModel::SortByName() {
  SortParallel(m_entries, m_selected, m_order,
               [this](int a, int b) { return GetEntry(a)->Name.Compare(GetEntry(b)->Name) < 0; });
}

// Returns to the order in which the entries were added, by the numbers from AddEntry. These move
// along in each sort, so the order is not lost after sorting by name.
void NxdDatasetModel::SortByOrder() {
  SortParallel(m_entries, m_selected, m_order, [this](int a, int b) { return m_order[a] < m_order[b]; });
}
