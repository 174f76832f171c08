/*
 * Collects the columns an SQL statement yields, lets the caller pick some and appends the picks to
 * a dataset's column table. Two tables carry the state: the offered columns, which GetColumns
 * refills, and the picked ones, which stay until they are unpicked or Init runs again. Init comes
 * first, then GetColumns and Pick as often as needed, and Apply last. Callers address offered
 * columns by list item, which ListOffered maps to table rows.
 */
#include "WqbColumnGen.h"

#include <algorithm>

#include "WqbHelpers.h"
#include "WqbMessages.h"
#include "WqbRoutes.h"
#include "WqbSnippets.h"
#include "WqbSqlHelper.h"

void ResetOfferedColumns(Qz_Dataset& offered)
{
  offered.ClearAll();
  for (const wchar_t* c : {L"VAR_NAME", L"VAR_TYPE", L"VAR_LEN"}) offered.AddColumn(c, QZ_COL_STRING, 255);
}

void OfferColumns(const wchar_t* sql, int callResult, const Qz_DatasetList& answer, Qz_Dataset& offered)
{
  ResetOfferedColumns(offered);
  Qz_PtrList args;
  CollectSqlArguments(sql, args);
  const Qz_Dataset* output = callResult == 0 ? answer.GetSafeItem(L"output") : nullptr;
  // Assign replaces the layout as well as the rows, so the three columns are checked again and
  // added where the answer lacks them.
  if (output) {
    offered.Assign(*output);
    for (const wchar_t* c : {L"VAR_NAME", L"VAR_TYPE", L"VAR_LEN"})
      if (offered.GetColIndex(c) < 0) offered.AddColumn(c, QZ_COL_STRING, 255);
  }
  for (int i = 0; i < args.Count(); ++i) {
    const ExecVarItem* arg = (const ExecVarItem*)args.GetItem(i);
    // Rows appended here are seen by later rounds, so an argument used twice is offered once. With
    // "ID" in the output and arguments id and dept, only dept is added.
    if (FindDatasetRow(offered, L"VAR_NAME", arg->name, 0) >= 0) continue;
    const int row = offered.AppendRow();
    offered.SetColumn(row, L"VAR_NAME", arg->name.GetString());
    offered.SetColumn(row, L"VAR_TYPE", arg->type.GetString());
    offered.SetColumn(row, L"VAR_LEN", L"255");
  }
  FreeArgumentList(args);
}

ColumnGenerator::ColumnGenerator(int codePage, const wchar_t* streamType)
    : m_codePage(codePage), m_stream(streamType), m_offered(65001), m_picked(65001)
{
  ResetOfferedColumns(m_offered);
  ResetColumnInfoLayout(m_picked);
}

// A cell that can't be read comes back as empty text, the same as an empty cell.
Qz_WString ColumnGenerator::Cell(const Qz_Dataset& ds, int row, const wchar_t* column)
{
  Qz_Variant v;
  if (ds.GetColumn(row, column, v) != 0) return Qz_WString();
  return v.ToString();
}

void ColumnGenerator::Init(const ServiceModel& model, const wchar_t* currentDataset)
{
  m_sqlMembers.clear();
  m_datasets.clear();
  for (const auto& v : model.variables)
    if (v->type == L"Sql") m_sqlMembers.push_back(v->id);
  for (const auto& ds : model.datasets) m_datasets.push_back(ds->id);
  // -1 means the model has no datasets; otherwise the first stays chosen unless the name matches
  // one.
  m_chosen = m_datasets.empty() ? -1 : 0;
  for (int i = 0; i < (int)m_datasets.size(); ++i) {
    if (currentDataset && m_datasets[i].CompareNoCase(currentDataset) == 0) {
      m_chosen = i;
      break;
    }
  }
  ResetOfferedColumns(m_offered);
  m_offeredRows.clear();
  ResetColumnInfoLayout(m_picked);
}

int ColumnGenerator::GetColumns(SERVER_INFO* entry, const ServiceModel& model, const wchar_t* sqlMember)
{
  const ServiceVariable* member = nullptr;
  for (const auto& v : model.variables)
    if (v->type == L"Sql" && sqlMember && v->id == sqlMember) member = v.get();
  if (!member) return -1;
  const Qz_WString sql = member->value;
  if (sql.IsEmpty()) {
    ShowMessageBox(535, L"");
    return 535;
  }
  Qz_DatasetList dss;
  BuildPlainSqlRequest(sql, &dss);
  m_answer.RemoveAll();
  Qz_WString stream = m_stream;
  // Stays -1 when there is no entry or a remote one is of a gateway type; OfferColumns then takes
  // nothing from the answer and offers just the SQL's arguments.
  int r = -1;
  if (entry && !entry->remote) {
    r = CallLocalService(entry, m_codePage, Qz_WString(L"dbm_svc_get_varinfo"), &m_answer, &dss, &stream);
  } else if (entry && !IsGatewayType(entry)) {
    r = CallServerService(entry, m_codePage, Qz_WString(L"dbm_svc_get_varinfo"), &m_answer, &dss, &stream);
  }
  Qz_PtrList args;
  const int argCount = CollectSqlArguments(sql, args);
  FreeArgumentList(args);
  if (r != 0 && argCount > 0) PrintVariables(m_answer);
  // The list that carried the request is also where the "output" dataset is looked up after the
  // call. As arguments are offered even when the call failed, the result can be 0 without an
  // answer from the server.
  OfferColumns(sql, r, dss, m_offered);
  ListOffered();
  return m_offered.GetRowCount() > 0 ? 0 : 1;
}

// Must run after each change to the offered table. With names "ID", "" and "NAME" in rows 0 to 2
// the list holds 0 and 2, so item 1 reads row 2.
void ColumnGenerator::ListOffered()
{
  m_offeredRows.clear();
  for (int row = 0; row < m_offered.GetRowCount(); ++row)
    if (!Cell(m_offered, row, L"VAR_NAME").IsEmpty()) m_offeredRows.push_back(row);
}

int ColumnGenerator::Pick(const std::vector<int>& items)
{
  int picked = 0;
  for (int item : items) {
    // The Offered getters index the list unchecked, so items out of range are dropped here first.
    if (item < 0 || item >= OfferedCount()) continue;
    const Qz_WString name = OfferedName(item);
    if (FindDatasetRow(m_picked, L"name", name, 0) >= 0) continue;
    const int row = m_picked.AppendRow();
    m_picked.SetColumn(row, L"name", name.GetString());
    m_picked.SetColumn(row, L"type", OfferedType(item).GetString());
    m_picked.SetColumn(row, L"size", OfferedSize(item).GetString());
    ++picked;
  }
  return picked;
}

int ColumnGenerator::PickAll()
{
  std::vector<int> all;
  for (int i = 0; i < OfferedCount(); ++i) all.push_back(i);
  return Pick(all);
}

void ColumnGenerator::Unpick(const std::vector<int>& items)
{
  std::vector<int> sorted(items);
  std::sort(sorted.begin(), sorted.end());
  // Deletes from the highest index down, so the remaining indexes still fit: for 1 and 3, removing
  // 1 first would move row 3 to 2. A repeated index is skipped, as it would delete the row that
  // moved into its place.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    if (*it >= 0 && *it < m_picked.GetRowCount() && (it == sorted.rbegin() || *it != *(it - 1))) m_picked.DeleteRow(*it);
}

void ColumnGenerator::UnpickAll() { m_picked.DeleteAllRows(); }

int ColumnGenerator::Apply(ServiceModel& model, const wchar_t* target) const
{
  int added = 0;
  for (auto& ds : model.datasets) {
    if (!target || ds->id != target) continue;
    for (int i = 0; i < m_picked.GetRowCount(); ++i) {
      const Qz_WString name = PickedName(i);
      // Exact here, while Pick ignores case: a picked "ID" is still appended beside an existing
      // "Id". The picks are left in place, and applying them again to the same dataset adds
      // nothing.
      if (FindDatasetRowExact(ds->table, L"name", name) >= 0) continue;
      const int row = ds->table.AppendRow();
      ds->table.SetColumn(row, L"name", name.GetString());
      ds->table.SetColumn(row, L"type", PickedType(i).GetString());
      ds->table.SetColumn(row, L"size", PickedSize(i).GetString());
      ds->table.SetColumn(row, L"comment", L"");
      ++added;
    }
  }
  return added;
}
