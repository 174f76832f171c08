// The dataset column generator without windows: the columns an SQL member
// of the service returns, asked of the group's server, with the SQL's own
// ":name" arguments; the columns picked from them; and the picked ones
// appended to the column information of a dataset of the service.
#pragma once
#include <qz/QzDataset.h>
#include <qzwqinfo/WQConfig.h>

#include <vector>

#include "ServiceModel.h"

// Empties the offered columns and gives them the text columns VAR_NAME,
// VAR_TYPE and VAR_LEN.
void ResetOfferedColumns(Qz_Dataset& offered);
// The offered columns after a call: the answer's "output" when the call
// succeeded (result 0), then every argument of the SQL that no offered row
// names (ignoring case), as type "STRING" and length "255".
void OfferColumns(const wchar_t* sql, int callResult, const Qz_DatasetList& answer, Qz_Dataset& offered);

class ColumnGenerator {
 public:
  ColumnGenerator(int codePage, const wchar_t* streamType);

  // The SQL members (type "Sql", exact) and the datasets of the model in
  // model order; the dataset of that name (ignoring case) is chosen, else
  // the first one.
  void Init(const ServiceModel& model, const wchar_t* currentDataset);
  const std::vector<Qz_WString>& SqlMembers() const { return m_sqlMembers; }
  const std::vector<Qz_WString>& Datasets() const { return m_datasets; }
  int ChosenDataset() const { return m_chosen; }

  // Asks the entry's server for the columns of the SQL member of that name
  // (exact): a local entry by the local route, a remote one by the
  // application-server route; an "ASP" or "JSP" entry is never asked (the
  // attempt fails). 0 when columns are offered; 1 when none are (the
  // caller's box "No data service binded"); -1 for no such member; 535 for
  // an empty SQL text (the message shown, nothing sent).
  int GetColumns(SERVER_INFO* entry, const ServiceModel& model, const wchar_t* sqlMember);

  // The list of offered columns: every row with a name, in order.
  int OfferedCount() const { return (int)m_offeredRows.size(); }
  Qz_WString OfferedName(int item) const { return Cell(m_offered, m_offeredRows[item], L"VAR_NAME"); }
  Qz_WString OfferedType(int item) const { return Cell(m_offered, m_offeredRows[item], L"VAR_TYPE"); }
  Qz_WString OfferedSize(int item) const { return Cell(m_offered, m_offeredRows[item], L"VAR_LEN"); }
  const Qz_Dataset& Offered() const { return m_offered; }

  // Picks the offered items (list indexes, in list order); a name picked
  // already (ignoring case) is not picked again. Answers the number picked.
  int Pick(const std::vector<int>& items);
  int PickAll();
  // Drops the picked items of those indexes.
  void Unpick(const std::vector<int>& items);
  void UnpickAll();
  // Rows of the column-information layout: name, type, size, comment.
  const Qz_Dataset& Picked() const { return m_picked; }
  int PickedCount() const { return m_picked.GetRowCount(); }
  Qz_WString PickedName(int i) const { return Cell(m_picked, i, L"name"); }
  Qz_WString PickedType(int i) const { return Cell(m_picked, i, L"type"); }
  Qz_WString PickedSize(int i) const { return Cell(m_picked, i, L"size"); }

  // OK: every picked column that the dataset of that name (exact) does not
  // hold yet (exact name) is appended to its column information, the
  // comment empty. Answers the number of columns appended.
  int Apply(ServiceModel& model, const wchar_t* target) const;

  const Qz_VariableList& Answer() const { return m_answer; }

 private:
  static Qz_WString Cell(const Qz_Dataset& ds, int row, const wchar_t* column);
  void ListOffered();
  int m_codePage;
  Qz_WString m_stream;
  std::vector<Qz_WString> m_sqlMembers;
  std::vector<Qz_WString> m_datasets;
  int m_chosen = -1;
  Qz_Dataset m_offered;
  std::vector<int> m_offeredRows;
  Qz_Dataset m_picked;
  Qz_VariableList m_answer;
};
