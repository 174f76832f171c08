/*
 * Keeps the pivot or group definition of a dataset in two forms, the two key texts and the layout
 * rows, and computes the preview from them. LoadDefinition takes over the names and key texts,
 * then OpenSource or ChooseSource builds the layout from the source's columns. Edits of layout
 * cells change the rows and rewrite the texts with KeysFromLayout; drops on the key grids change a
 * text and rebuild the rows with FillLayout. Each form is made from the other, so an edit has to
 * finish one before it derives the second.
 */
#include "NxdCrosstabModel.h"

#include "NxdDatasetTexts.h"

namespace {

const wchar_t* const kKeyTypeTexts[] = {L"", L"Group", L"Pivot"};

bool IsTrueText(const Qz_WString& text) { return text.CompareNoCase(L"true") == 0; }

bool ContainsNoCase(const std::vector<Qz_WString>& names, const Qz_WString& id) {
  for (const Qz_WString& name : names)
    if (name.CompareNoCase(id) == 0) return true;
  return false;
}

void Put(Qz_VariableList& vars, const wchar_t* name, const Qz_WString& value) {
  Qz_Variant* item = vars.GetItem(name);
  if (item)
    item->SetStr(value);
  else
    vars.AddStr(name, value);
}

// GetColumn answers 0 on success. An empty string alone cannot tell an empty value from a missing
// one, so found carries the difference; Preview shows a missing value as "#".
Qz_WString CellText(const Qz_Dataset& ds, int row, const wchar_t* id, int pivotCol, int* found = nullptr) {
  Qz_Variant v;
  const int answer = ds.GetColumn(row, id, v, pivotCol);
  if (found) *found = answer == 0;
  return answer == 0 ? v.ToString() : Qz_WString();
}

// Each run of equal cells keeps its first text and is then handled alone one column further in.
// The rows (A,x), (A,x), (B,x) become (A,x), (,), (B,x): the last x stays because it stands under
// a new B. The loop goes on to r == end to close the last run. All rows need the width of the
// first.
void BlankRange(std::vector<std::vector<Qz_WString>>& cells, size_t begin, size_t end, size_t col) {
  if (begin >= end || col >= cells[begin].size()) return;
  size_t runStart = begin;
  Qz_WString first = cells[begin][col];
  for (size_t r = begin + 1; r <= end; ++r) {
    if (r < end && cells[r][col].Compare(first) == 0) {
      cells[r][col] = Qz_WString();
      continue;
    }
    BlankRange(cells, runStart, r, col + 1);
    if (r < end) {
      runStart = r;
      first = cells[r][col];
    }
  }
}

std::vector<std::vector<Qz_WString>> Transposed(const std::vector<std::vector<Qz_WString>>& cells, size_t width) {
  std::vector<std::vector<Qz_WString>> out(width, std::vector<Qz_WString>(cells.size()));
  for (size_t r = 0; r < cells.size(); ++r)
    for (size_t c = 0; c < width && c < cells[r].size(); ++c) out[c][r] = cells[r][c];
  return out;
}

}  // namespace

const wchar_t* NxdKeyTypeText(int code) { return code >= 0 && code <= 2 ? kKeyTypeTexts[code] : L""; }

int NxdKeyTypeCode(const wchar_t* text) {
  Qz_WString t(text ? text : L"");
  if (t.CompareNoCase(L"GROUP") == 0) return kKeyGroup;
  if (t.CompareNoCase(L"PIVOT") == 0) return kKeyPivot;
  return kKeyNone;
}

void NxdBlankRepeats(std::vector<std::vector<Qz_WString>>& cells) { BlankRange(cells, 0, cells.size(), 0); }

// Needs SetSources and SetNameCheck beforehand: the source is looked up in m_sources, and without
// a name check the number 0 is taken unasked. Source "Orders" gives "OrdersPivot0", or
// "OrdersPivot1" when the first is taken. Without a DataObject item the model stays as it was.
void NxdCrosstabModel::LoadDefinition(const Qz_VariableList& vars, const wchar_t* editedName, const wchar_t* groupKey,
                                      const wchar_t* pivotKey) {
  if (vars.FindId(L"DataObject") < 0) return;
  m_sourceName = vars.GetSafeItem(L"DataObject").ToString();
  m_adding = editedName == nullptr;
  if (!m_adding) {
    m_target = editedName;
  } else {
    Qz_WString base = m_sourceName;
    base += L"Pivot";
    for (int n = 0;; ++n) {
      m_target.Format(L"%s%d", base.GetString(), n);
      if (!m_nameTaken || !m_nameTaken(m_target)) break;
    }
    m_target.Remove(L' ');
  }
  m_groupKey = groupKey ? groupKey : L"";
  m_pivotKey = pivotKey ? pivotKey : L"";
  m_sourceIndex = -1;
  for (size_t i = 0; i < m_sources.size(); ++i)
    if (m_sources[i].name.Compare(m_sourceName) == 0) m_sourceIndex = (int)i;
}

void NxdCrosstabModel::OpenSource() {
  FillLayout();
  KeysFromLayout();
}

int NxdCrosstabModel::ChooseSource(int index) {
  if (index < 0 || index >= (int)m_sources.size()) return 0;
  m_sourceIndex = index;
  m_sourceName = m_sources[index].name;
  FillLayout();
  KeysFromLayout();
  m_modified = 1;
  return 1;
}

const Qz_Dataset* NxdCrosstabModel::Source() const {
  return m_sourceIndex >= 0 ? m_sources[m_sourceIndex].dataset : nullptr;
}

int NxdCrosstabModel::FindLayoutRow(const wchar_t* id) const {
  for (size_t i = 0; i < m_layout.size(); ++i)
    if (m_layout[i].id.Compare(id) == 0) return (int)i;
  return -1;
}

// The layout from the source's columns and the key texts: a pivot key
// before a group key of the same id.
void NxdCrosstabModel::FillLayout() {
  const Qz_Dataset* source = Source();
  if (!source) return;
  const std::vector<NxdKeyEntry> pivots = NxdParseKeyList(m_pivotKey), groups = NxdParseKeyList(m_groupKey);
  m_layout.clear();
  for (int c = 0; c < source->GetNormalColCount(); ++c) {
    NxdLayoutRow row;
    row.id = source->GetColID(c);
    row.type = NxdColumnTypeText(source->GetColInfo(c)->GetType());
    // Stops at the first match and skips a row that already has a key type, which gives the pivot
    // keys their precedence. The priority is the place in the key text from 1: with keys A, X, B
    // and no column X, A gets 1 and B gets 3. KeysOfType only compares priorities, so the gap does
    // not alter the order.
    auto find = [&](const std::vector<NxdKeyEntry>& keys, int type) {
      for (size_t k = 0; k < keys.size() && row.keyType == kKeyNone; ++k) {
        if (keys[k].id.CompareNoCase(row.id) != 0) continue;
        row.keyType = type;
        row.priority = (int)k + 1;
        row.subSum = keys[k].subSum ? L"true" : L"false";
        row.subSumEditable = type == kKeyGroup;
        row.priorityEditable = 1;
      }
    };
    find(pivots, kKeyPivot);
    find(groups, kKeyGroup);
    m_layout.push_back(row);
  }
}

// The ids of the rows of one key type by priority (an exchange sort), each
// but the last flagged by its Sub-Sum.
Qz_WString NxdCrosstabModel::KeysOfType(int type) const {
  std::vector<const NxdLayoutRow*> rows;
  for (const NxdLayoutRow& row : m_layout)
    if (row.keyType == type) rows.push_back(&row);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j)
      if (rows[j]->priority < rows[i]->priority) std::swap(rows[i], rows[j]);
  std::vector<NxdKeyEntry> keys;
  for (const NxdLayoutRow* row : rows) keys.push_back({row->id, IsTrueText(row->subSum) ? 1 : 0});
  return NxdWriteKeyList(keys);
}

void NxdCrosstabModel::KeysFromLayout() {
  // An empty layout says nothing about the keys, so the texts are kept instead of being emptied.
  if (m_layout.empty()) return;
  m_groupKey = KeysOfType(kKeyGroup);
  m_pivotKey = KeysOfType(kKeyPivot);
}

int NxdCrosstabModel::MaxPriority(int type, int skipRow) const {
  int most = 0;
  for (size_t i = 0; i < m_layout.size(); ++i)
    if ((int)i != skipRow && m_layout[i].keyType == type && m_layout[i].priority > most) most = m_layout[i].priority;
  return most;
}

// The row leaves its old key list and goes to the end of the new one. With group keys A 1, B 2, C
// 3 and one pivot key, making B a pivot key moves C to 2 and gives B pivot priority 2. In group
// mode "Pivot" counts as no key, so it clears a group key.
int NxdCrosstabModel::ChangeKeyType(int row, const wchar_t* text) {
  if (row < 0 || row >= (int)m_layout.size()) return 0;
  int code = NxdKeyTypeCode(text);
  if (IsGroupMode() && code == kKeyPivot) code = kKeyNone;
  NxdLayoutRow& r = m_layout[row];
  const int old = r.keyType;
  if (code == old) return 0;
  // Closes the gap in the old list, which has to happen before r.priority is overwritten.
  if (old != kKeyNone)
    for (size_t i = 0; i < m_layout.size(); ++i)
      if ((int)i != row && m_layout[i].keyType == old && m_layout[i].priority > r.priority) --m_layout[i].priority;
  r.keyType = code;
  if (code != kKeyNone) {
    r.priority = MaxPriority(code, row) + 1;
    r.subSum = L"true";
    r.subSumEditable = code == kKeyGroup;
    r.priorityEditable = 1;
  } else {
    r.subSum = Qz_WString();
    r.priority = 0;
    r.subSumEditable = r.priorityEditable = 0;
  }
  KeysFromLayout();
  m_modified = 1;
  return 1;
}

// Moves a key within its list; the keys between the old and the new place shift by one. With A 1,
// B 2, C 3, giving A 3 makes B 1 and C 2; giving C 1 makes A 2 and B 3. A row without a key type
// is set to 0 and counts as unchanged.
int NxdCrosstabModel::ChangePriority(int row, int number) {
  if (row < 0 || row >= (int)m_layout.size()) return 0;
  NxdLayoutRow& r = m_layout[row];
  const int old = r.priority;
  if (r.keyType == kKeyNone) {
    r.priority = 0;
    return 0;
  }
  if (number <= 0 || number == old) return 0;
  // Taken before the shift below lowers the others: with A 1, B 2, C 3 and the number 9, A has to
  // end at 3, not 2.
  const int largest = std::max(MaxPriority(r.keyType, row), old);
  for (size_t i = 0; i < m_layout.size(); ++i) {
    NxdLayoutRow& other = m_layout[i];
    if ((int)i == row || other.keyType != r.keyType) continue;
    if (number > old && other.priority >= old && other.priority <= number) --other.priority;
    if (number < old && other.priority >= number && other.priority <= old) ++other.priority;
  }
  r.priority = number > largest ? largest : number;
  KeysFromLayout();
  m_modified = 1;
  return 1;
}

int NxdCrosstabModel::ChangeSubSum(int row, const wchar_t* text) {
  if (row < 0 || row >= (int)m_layout.size() || !m_layout[row].subSumEditable) return 0;
  Qz_WString t(text ? text : L"");
  m_layout[row].subSum = IsTrueText(t) ? L"true" : L"false";
  KeysFromLayout();
  m_modified = 1;
  return 1;
}

// fromGrids: the order of the key grids (names no layout row bears are left
// out, Sub-Sum "true" flags on); else a key grid filled from names (only
// Sub-Sum "false" flags off).
Qz_WString NxdCrosstabModel::KeyTextOf(const std::vector<Qz_WString>& names, bool fromGrids) const {
  std::vector<NxdKeyEntry> keys;
  for (const Qz_WString& name : names) {
    const int row = FindLayoutRow(name);
    if (fromGrids && row < 0) continue;
    // A column that was no key before has an empty Sub-Sum: it is flagged on when names fill a key
    // grid and off when names are inserted.
    const int on = fromGrids ? IsTrueText(m_layout[row].subSum) : !(row >= 0 && m_layout[row].subSum.Compare(L"false") == 0);
    keys.push_back({name, on});
  }
  return NxdWriteKeyList(keys);
}

void NxdCrosstabModel::ReplaceGroupKeys(const std::vector<Qz_WString>& names) {
  // The text is made first because it takes the Sub-Sum flags from the rows that FillLayout then
  // replaces.
  m_groupKey = KeyTextOf(names, false);
  FillLayout();
  m_modified = 1;
}

void NxdCrosstabModel::ReplacePivotKeys(const std::vector<Qz_WString>& names) {
  m_pivotKey = KeyTextOf(names, false);
  FillLayout();
  m_modified = 1;
}

// The names at key position at, in their order; their other places go.
void NxdCrosstabModel::InsertKeys(Qz_WString& text, const std::vector<Qz_WString>& names, int at) {
  // text is m_groupKey or m_pivotKey itself, so FillLayout sees the new keys. Inserting comes
  // before removing, so at still counts in the old list: A, B, C with A dropped at 2 becomes A, B,
  // A, C and then B, A, C.
  if (at < 0) return;
  std::vector<Qz_WString> keys = NxdKeyNames(text);
  if (at > (int)keys.size()) at = (int)keys.size();
  keys.insert(keys.begin() + at, names.begin(), names.end());
  const int runEnd = at + (int)names.size();
  // Goes from the back, so that erasing moves no key still to be looked at and leaves the inserted
  // run in place until the loop has passed it.
  for (int i = (int)keys.size() - 1; i >= 0; --i) {
    if (i >= at && i < runEnd) continue;
    for (const Qz_WString& name : names)
      if (keys[i].Compare(name) == 0) {
        keys.erase(keys.begin() + i);
        break;
      }
  }
  text = KeyTextOf(keys, true);
  FillLayout();
  m_modified = 1;
}

void NxdCrosstabModel::InsertGroupKeys(const std::vector<Qz_WString>& names, int at) { InsertKeys(m_groupKey, names, at); }
void NxdCrosstabModel::InsertPivotKeys(const std::vector<Qz_WString>& names, int at) { InsertKeys(m_pivotKey, names, at); }

// Each name's first token (without case) goes with the separator after it.
void NxdCrosstabModel::RemoveKeys(Qz_WString& text, const std::vector<Qz_WString>& names) {
  for (const Qz_WString& name : names) {
    int start = 0;
    while (start < text.GetLength()) {
      int end = start;
      while (end < text.GetLength() && text.GetAt(end) != L',' && text.GetAt(end) != L':') ++end;
      if (end > start && text.Mid(start, end - start).CompareNoCase(name) == 0) {
        const int cut = end < text.GetLength() ? end - start + 1 : end - start;
        text = text.Left(start) + text.Mid(start + cut);
        break;
      }
      start = end + 1;
    }
  }
  // The first pass reads the remaining keys and flags from the shortened text into the rows,
  // KeyTextOf writes the text anew with those flags, and the second pass sets the rows from the
  // final text.
  FillLayout();
  text = KeyTextOf(NxdKeyNames(text), false);
  FillLayout();
  m_modified = 1;
}

void NxdCrosstabModel::RemoveGroupKeys(const std::vector<Qz_WString>& names) { RemoveKeys(m_groupKey, names); }
void NxdCrosstabModel::RemovePivotKeys(const std::vector<Qz_WString>& names) { RemoveKeys(m_pivotKey, names); }

// Computes on a local derived dataset, so the model is not altered. Without a source, or when
// SetDerived refuses, what was gathered so far is returned without rows.
NxdCrosstabPreview NxdCrosstabModel::Preview() const {
  NxdCrosstabPreview p;
  p.groupNames = GroupNames();
  p.pivotNames = PivotNames();
  const Qz_Dataset* source = Source();
  if (!source) return p;
  for (int c = 0; c < source->GetNormalColCount(); ++c) {
    const Qz_WString& id = source->GetColID(c);
    if (!ContainsNoCase(p.groupNames, id) && !ContainsNoCase(p.pivotNames, id)) p.valueColumns.push_back(id);
  }
  Qz_Dataset result;
  if (!result.SetDerived(source, kCrosstabPivot, m_groupKey, m_pivotKey)) return p;
  const int rows = result.RecalcPivot();
  const int k = (int)p.groupNames.size();
  for (int r = 0; r < rows; ++r) {
    std::vector<Qz_WString> line;
    // The level tells how many key cells, counted from the last, read "SubSum". With three keys,
    // level 0 shows three values and level 1 shows two values and "SubSum" in the third cell.
    const int level = result.GetPivotRowLevel(r);
    for (int i = 0; i < k; ++i)
      line.push_back(level < k - i ? CellText(result, r, p.groupNames[i], -1) : Qz_WString(L"SubSum"));
    p.groupRows.push_back(line);
  }
  NxdBlankRepeats(p.groupRows);
  p.pivotColumnCount = result.GetPivotTableColCount();
  std::vector<std::vector<Qz_WString>> byColumn;
  // Row -1 with a pivot column asks for the key values heading that column. They are gathered one
  // row per pivot column because NxdBlankRepeats blanks down the rows; four pivot columns under
  // two keys make four rows of two, transposed to two rows of four.
  for (int col = 0; col < p.pivotColumnCount; ++col) {
    std::vector<Qz_WString> values;
    for (const Qz_WString& name : p.pivotNames) values.push_back(CellText(result, -1, name, col));
    byColumn.push_back(values);
  }
  NxdBlankRepeats(byColumn);
  p.pivotCells = Transposed(byColumn, p.pivotNames.size());
  const size_t m = p.valueColumns.size();
  for (int r = 0; r < rows; ++r) {
    std::vector<Qz_WString> line;
    // Value column j of block b lands at index b * m + j: with two value columns, the second one
    // of the third block is at 5.
    for (int b = 0; b < p.pivotColumnCount; ++b)
      for (size_t j = 0; j < m; ++j) {
        int found = 0;
        Qz_WString text = CellText(result, r, p.valueColumns[j], b, &found);
        line.push_back(found ? text : Qz_WString(L"#"));
      }
    p.cells.push_back(line);
  }
  return p;
}

int NxdCrosstabModel::CheckTargetName(Qz_WString& message) const {
  // The checks are for new names only; an edited dataset would find its own name taken.
  if (!m_adding) return 1;
  if (m_target.IsEmpty()) {
    message = L"Enter the name of the new dataset.";
    return 0;
  }
  if (m_nameTaken && m_nameTaken(m_target)) {
    message.Format(L"Dataset %s is already Exist.", m_target.GetString());
    return 0;
  }
  if (m_idAllowed && !m_idAllowed(m_target)) {
    message = L"";
    return 0;
  }
  return 1;
}

void NxdCrosstabModel::WriteResult(Qz_VariableList& vars) const {
  Put(vars, L"Id", m_target);
  Put(vars, L"DataObject", m_sourceName);
  Put(vars, L"DatasetType", IsGroupMode() ? Qz_WString(L"Group") : Qz_WString(L"Pivot"));
  Put(vars, L"GroupKey", m_groupKey);
  Put(vars, L"PivotKey", m_pivotKey);
}
