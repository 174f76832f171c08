// The pivot and group dataset editor without windows: the key texts, the
// proposed name and the refused duplicate, the layout's key types and
// priorities, the key operations of the drops, and the preview of a sales
// table with its subtotal rows and blanked repeats.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "NxdCrosstabModel.h"

namespace {

Qz_Dataset SalesTable() {
  Qz_Dataset ds;
  ds.SetId(L"SALES");
  ds.AddColumn(L"DEPT", QZ_COL_STRING, 20);
  ds.AddColumn(L"TEAM", QZ_COL_STRING, 20);
  ds.AddColumn(L"YEAR", QZ_COL_INT, 4);
  ds.AddColumn(L"AMOUNT", QZ_COL_INT, 8);
  ds.AddColumn(L"NOTE", QZ_COL_STRING, 20);
  const wchar_t* rows[][5] = {
      {L"Sales", L"East", L"2024", L"100", L"a"}, {L"Sales", L"West", L"2024", L"200", L"b"},
      {L"Sales", L"East", L"2025", L"50", L"c"},  {L"Admin", L"Core", L"2025", L"70", L"d"},
  };
  for (const auto& row : rows) {
    int r = ds.AppendRow();
    for (int c = 0; c < 5; ++c) ds.SetColumn(r, c, row[c]);
  }
  return ds;
}

std::wstring Joined(const std::vector<Qz_WString>& cells) {
  std::wstring out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i ? L"|" : L"") + std::wstring(cells[i].GetString());
  return out;
}

class Crosstab : public ::testing::Test {
 protected:
  // The editor on SALES with the definition given; adding when edited is null.
  void Open(const wchar_t* edited, const wchar_t* groupKey, const wchar_t* pivotKey, int mode = kCrosstabPivot) {
    model = NxdCrosstabModel(mode);
    model.SetSources({{L"SALES", &sales}});
    model.SetNameCheck([this](const wchar_t* name) { return taken.count(Qz_WString(name).GetString()) ? 1 : 0; });
    Qz_VariableList vars;
    vars.AddStr(L"DataObject", L"SALES");
    model.LoadDefinition(vars, edited, groupKey, pivotKey);
    model.OpenSource();
  }
  int Row(const wchar_t* id) { return model.FindLayoutRow(id); }
  int Priority(const wchar_t* id) { return model.Layout()[Row(id)].priority; }

  Qz_Dataset sales = SalesTable();
  std::set<std::wstring> taken;
  NxdCrosstabModel model;
};

}  // namespace

TEST(NxdKeyList, ReadsAndWritesTheKeyText) {
  const struct {
    const wchar_t* text;
    const wchar_t* keys;  // id=flag, the flag read
    const wchar_t* written;
  } cases[] = {
      {L"A,B:C", L"A=1 B=0 C=1", L"A,B:C"},
      {L"DEPT,TEAM:YEAR", L"DEPT=1 TEAM=0 YEAR=1", L"DEPT,TEAM:YEAR"},
      {L"A:B:", L"A=0 B=1", L"A:B"},
      {L"A:", L"A=1", L"A"},
      {L",,A,,B", L"A=1 B=1", L"A,B"},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    std::wstring read;
    const std::vector<NxdKeyEntry> keys = NxdParseKeyList(c.text);
    for (const NxdKeyEntry& k : keys) read += (read.empty() ? L"" : L" ") + std::wstring(k.id.GetString()) + L"=" + std::to_wstring(k.subSum);
    EXPECT_EQ(std::wstring(c.keys), read) << c.text;
    EXPECT_EQ(std::wstring(c.written), std::wstring(NxdWriteKeyList(keys).GetString())) << c.text;
  }
}

TEST_F(Crosstab, ProposesSourcePivotAndANumberNoObjectBears) {
  Open(nullptr, L"", L"");
  EXPECT_EQ(Qz_WString(L"SALESPivot0"), model.GetTargetName());
  Qz_WString message;
  EXPECT_EQ(1, model.CheckTargetName(message));
  taken = {L"SALESPivot0"};
  Open(nullptr, L"", L"");
  EXPECT_EQ(Qz_WString(L"SALESPivot1"), model.GetTargetName());
}

TEST_F(Crosstab, CreateRefusesANameAnObjectBears) {
  Open(nullptr, L"DEPT", L"YEAR");
  taken = {L"Totals"};
  model.SetTargetName(L"Totals");
  Qz_WString message;
  EXPECT_EQ(0, model.CheckTargetName(message));
  EXPECT_EQ(Qz_WString(L"Dataset Totals is already Exist."), message);
  // Blanks around a taken name do not make it free, and no name is no name.
  model.SetTargetName(L"  Totals ");
  EXPECT_EQ(Qz_WString(L"Totals"), model.GetTargetName());
  EXPECT_EQ(0, model.CheckTargetName(message));
  EXPECT_EQ(Qz_WString(L"Dataset Totals is already Exist."), message);
  for (const wchar_t* empty : {L"", L"   "}) {
    model.SetTargetName(empty);
    message = L"";
    EXPECT_EQ(0, model.CheckTargetName(message)) << empty;
    EXPECT_FALSE(message.IsEmpty()) << empty;
  }
  // A name the new dataset may not bear is refused (the check says why itself).
  int asked = 0;
  model.SetIdCheck([&asked](const wchar_t* name) { return ++asked, Qz_WString(name).Find(L'-') < 0 ? 1 : 0; });
  model.SetTargetName(L"Sum-1");
  EXPECT_EQ(0, model.CheckTargetName(message));
  EXPECT_EQ(1, asked);
  model.SetTargetName(L"Sum1");
  EXPECT_EQ(1, model.CheckTargetName(message));
  model.SetIdCheck(nullptr);
  // Editing keeps its own name: nothing to refuse.
  Open(L"Totals", L"DEPT", L"YEAR");
  EXPECT_EQ(1, model.CheckTargetName(message));
}

TEST_F(Crosstab, LayoutShowsKeysWithTheirPriorityAndSubSum) {
  Open(L"P", L"TEAM:DEPT", L"YEAR");
  ASSERT_EQ(5u, model.Layout().size());
  const NxdLayoutRow& team = model.Layout()[Row(L"TEAM")];
  EXPECT_EQ(kKeyGroup, team.keyType);
  EXPECT_EQ(1, team.priority);
  EXPECT_EQ(Qz_WString(L"false"), team.subSum);
  EXPECT_EQ(1, team.subSumEditable);
  const NxdLayoutRow& year = model.Layout()[Row(L"YEAR")];
  EXPECT_EQ(kKeyPivot, year.keyType);
  EXPECT_EQ(0, year.subSumEditable);
  const NxdLayoutRow& amount = model.Layout()[Row(L"AMOUNT")];
  EXPECT_EQ(kKeyNone, amount.keyType);
  EXPECT_EQ(0, amount.priority);
  EXPECT_EQ(Qz_WString(L"INT"), amount.type);
  // Keys the source lacks go once the layout gives the texts.
  Open(L"P", L"GONE,DEPT", L"");
  EXPECT_EQ(Qz_WString(L"DEPT"), model.GroupKeyText());
}

TEST_F(Crosstab, KeyTypeChangesRenumberTheOtherKeys) {
  Open(L"P", L"DEPT,TEAM", L"");
  ASSERT_EQ(1, model.ChangeKeyType(Row(L"YEAR"), L"Group"));
  EXPECT_EQ(3, Priority(L"YEAR"));
  EXPECT_EQ(Qz_WString(L"true"), model.Layout()[Row(L"YEAR")].subSum);
  EXPECT_EQ(Qz_WString(L"DEPT,TEAM,YEAR"), model.GroupKeyText());
  // The first key leaves the group keys: the later ones move up.
  ASSERT_EQ(1, model.ChangeKeyType(Row(L"DEPT"), L""));
  EXPECT_EQ(1, Priority(L"TEAM"));
  EXPECT_EQ(2, Priority(L"YEAR"));
  EXPECT_EQ(Qz_WString(), model.Layout()[Row(L"DEPT")].subSum);
  EXPECT_EQ(Qz_WString(L"TEAM,YEAR"), model.GroupKeyText());
  // A pivot key has Sub-Sum true and read-only.
  ASSERT_EQ(1, model.ChangeKeyType(Row(L"DEPT"), L"PIVOT"));
  EXPECT_EQ(0, model.Layout()[Row(L"DEPT")].subSumEditable);
  EXPECT_EQ(Qz_WString(L"DEPT"), model.PivotKeyText());
  EXPECT_EQ(1, model.IsModified());
}

TEST_F(Crosstab, PriorityChangesMoveTheKeysBetween) {
  const struct {
    const wchar_t* row;
    int number;
    const wchar_t* keys;
  } cases[] = {
      {L"DEPT", 2, L"TEAM,DEPT,YEAR,NOTE"},  // the former second key gets 1
      {L"DEPT", 9, L"TEAM,YEAR,NOTE,DEPT"},  // beyond the last: the last place
      {L"NOTE", 1, L"NOTE,DEPT,TEAM,YEAR"},
      {L"TEAM", 0, L"DEPT,TEAM,YEAR,NOTE"},  // 0 or less keeps the old number
      {L"TEAM", 2, L"DEPT,TEAM,YEAR,NOTE"},
  };
  for (const auto& c : cases) {
    Open(L"P", L"DEPT,TEAM,YEAR,NOTE", L"");
    model.ChangePriority(Row(c.row), c.number);
    EXPECT_EQ(Qz_WString(c.keys), model.GroupKeyText()) << c.row << " " << c.number;
    std::set<int> numbers;
    for (const wchar_t* id : {L"DEPT", L"TEAM", L"YEAR", L"NOTE"}) numbers.insert(Priority(id));
    EXPECT_EQ((std::set<int>{1, 2, 3, 4}), numbers) << c.row << " " << c.number;
  }
  Open(L"P", L"DEPT", L"");
  EXPECT_EQ(0, model.ChangePriority(Row(L"AMOUNT"), 2)) << "no key";
  EXPECT_EQ(0, Priority(L"AMOUNT"));
}

TEST_F(Crosstab, DropsInsertMoveReplaceAndRemoveKeys) {
  Open(L"P", L"DEPT,TEAM", L"YEAR");
  model.InsertGroupKeys({L"NOTE"}, 0);  // a new key's Sub-Sum is not yet "true"
  EXPECT_EQ(Qz_WString(L"NOTE:DEPT,TEAM"), model.GroupKeyText());
  model.InsertGroupKeys({L"TEAM"}, 0);  // a move: the old place goes
  EXPECT_EQ(Qz_WString(L"TEAM,NOTE:DEPT"), model.GroupKeyText());
  model.InsertGroupKeys({L"DEPT"}, 3);
  EXPECT_EQ(Qz_WString(L"TEAM,NOTE:DEPT"), model.GroupKeyText());
  model.RemovePivotKeys({L"YEAR"});
  model.ReplaceGroupKeys({L"YEAR", L"AMOUNT"});
  EXPECT_EQ(Qz_WString(L"YEAR,AMOUNT"), model.GroupKeyText());
  EXPECT_EQ(Qz_WString(), model.PivotKeyText());
  model.InsertPivotKeys({L"DEPT"}, 0);
  EXPECT_EQ(Qz_WString(L"DEPT"), model.PivotKeyText());
  EXPECT_EQ(kKeyPivot, model.Layout()[Row(L"DEPT")].keyType);
  // Removing the last key leaves the first without its separator.
  model.RemoveGroupKeys({L"amount"});
  EXPECT_EQ(Qz_WString(L"YEAR"), model.GroupKeyText());
  EXPECT_EQ(kKeyNone, model.Layout()[Row(L"AMOUNT")].keyType);
}

TEST(NxdBlankRepeats, ShowsAValueOncePerRunOfTheOuterKeys) {
  std::vector<std::vector<Qz_WString>> cells = {
      {L"a", L"x", L"p"}, {L"a", L"y", L"p"}, {L"a", L"y", L"q"}, {L"b", L"y", L"q"}};
  NxdBlankRepeats(cells);
  std::vector<std::wstring> lines;
  for (const auto& row : cells) lines.push_back(Joined(row));
  EXPECT_EQ((std::vector<std::wstring>{L"a|x|p", L"|y|p", L"||q", L"b|y|q"}), lines);
}

TEST_F(Crosstab, PreviewShowsSubSumRowsBlankedRepeatsAndPivotBlocks) {
  Open(nullptr, L"DEPT,TEAM", L"YEAR");
  const NxdCrosstabPreview p = model.Preview();
  EXPECT_EQ((std::vector<Qz_WString>{L"AMOUNT", L"NOTE"}), p.valueColumns);
  std::vector<std::wstring> groups;
  for (const auto& row : p.groupRows) groups.push_back(Joined(row));
  EXPECT_EQ((std::vector<std::wstring>{L"Admin|Core", L"|SubSum", L"Sales|East", L"|West", L"|SubSum",
                                       L"SubSum|SubSum"}),
            groups);
  ASSERT_EQ(2, p.pivotColumnCount);
  ASSERT_EQ(1u, p.pivotCells.size());
  EXPECT_EQ(L"2024|2025", Joined(p.pivotCells[0]));
  ASSERT_EQ(6u, p.cells.size());
  // AMOUNT and NOTE (a count) for 2024, then for 2025.
  EXPECT_EQ(L"||70|1", Joined(p.cells[0]));  // no Admin row in 2024: empty values
  EXPECT_EQ(L"100|1|50|1", Joined(p.cells[2]));
  EXPECT_EQ(L"300|2|120|2", Joined(p.cells[5]));
}

TEST_F(Crosstab, GroupModeOffersNoPivotKeysAndAnswersGroup) {
  Open(L"G", L"DEPT", L"", kCrosstabGroup);
  EXPECT_EQ(0, model.ChangeKeyType(Row(L"YEAR"), L"Pivot"));
  EXPECT_EQ(kKeyNone, model.Layout()[Row(L"YEAR")].keyType);
  Qz_VariableList vars;
  model.WriteResult(vars);
  EXPECT_EQ(Qz_WString(L"Group"), vars.GetSafeItem(L"DatasetType").ToString());
  EXPECT_EQ(Qz_WString(L"G"), vars.GetSafeItem(L"Id").ToString());
  EXPECT_EQ(Qz_WString(L"SALES"), vars.GetSafeItem(L"DataObject").ToString());
  EXPECT_EQ(Qz_WString(L"DEPT"), vars.GetSafeItem(L"GroupKey").ToString());
}
