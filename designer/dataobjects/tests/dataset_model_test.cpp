// The dataset editor's model: type and summary texts against their codes,
// column, constant and row edits turned into the Contents, each edit one
// undo step that restores all three tables, the save's column check, the
// clipboard documents, and ".dts" export and import.
#include <gtest/gtest.h>
#include <qz/QzXml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "NxdDatasetModel.h"
#include "NxdShellUtil.h"
#include "model_test_util.h"

namespace {

namespace fs = std::filesystem;

// The document that owns the datasets: a list of dataset components, the
// form's other component names, and what the editor told the user.
class FakeOwner : public INxdDatasetOwner {
 public:
  ~FakeOwner() override {
    for (int i = 0; i < datasets.Count(); ++i) delete (Qz_DatasetComp*)datasets.GetItem(i);
  }
  Qz_PtrList* GetDatasetList() override { return &datasets; }
  Qz_DatasetComp* CreateDataset(const wchar_t* name) override {
    if (refuseCreate) return nullptr;
    Qz_DatasetComp* ds = new Qz_DatasetComp;
    ds->set_Id(nullptr, Qz_Variant(name));
    datasets.Add(ds);
    return ds;
  }
  int RemoveDataset(Qz_DatasetComp* ds) override {
    const int i = datasets.Find(ds);
    if (i < 0) return 0;
    datasets.Delete(i);
    delete ds;
    return 1;
  }
  int IsNameTaken(const wchar_t* name, const Qz_DatasetComp* except) override {
    for (const std::wstring& c : components)
      if (Qz_WString(c.c_str()).CompareNoCase(name) == 0) return 1;
    for (int i = 0; i < datasets.Count(); ++i) {
      Qz_DatasetComp* ds = (Qz_DatasetComp*)datasets.GetItem(i);
      if (ds != except && ds->GetID().CompareNoCase(name) == 0) return 1;
    }
    return 0;
  }
  int CheckDatasetId(const wchar_t* id) override {
    return ValidateNameText(id, 0, L"component ID", kNameNoDigitFirst | kNameNoSpecial);
  }
  int IsDatasetIdAllowed(const wchar_t* id) override {
    return ValidateNameText(id, 0, nullptr, kNameNoDigitFirst | kNameNoSpecial | kNameQuiet);
  }
  int CheckColumnId(const wchar_t* id) override {
    return ValidateNameText(id, 0, L"column ID", kNameNoDigitFirst | kNameNoSpecial);
  }
  void PrintMessage(const wchar_t* text) override { printed.push_back(text); }
  void Beep() override { ++beeps; }
  void NotifyModified() override { ++notified; }
  UINT GetCodePage() override { return 65001; }
  UINT GetDefaultCodePage() override { return 65001; }
  int GetUndoLimit() override { return undoLimit; }
  LCID GetLocale() override { return lcid; }
  void GetExportPlace(Qz_WString& folder, Qz_WString& name) override {
    folder.Empty();
    name.Empty();
  }
  int CheckOutForEdit() override {
    ++checkOuts;
    return checkOutAnswer;
  }
  int IsCheckOutOnEdit() override { return 0; }
  // The entries as the owner was told of them ("+name", "-name", "name>new").
  void OnEntryAdded(Qz_NxdCompItem* entry) override {
    live.push_back(entry);
    told.push_back(L"+" + std::wstring(entry->Name.GetString()));
  }
  void OnEntryRemoving(Qz_NxdCompItem* entry) override {
    EXPECT_NE(live.end(), std::find(live.begin(), live.end(), entry)) << "an entry never told of";
    live.erase(std::remove(live.begin(), live.end(), entry), live.end());
    told.push_back(L"-" + std::wstring(entry->Name.GetString()));
  }
  void OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) override {
    told.push_back(std::wstring(entry->Name.GetString()) + L">" + newId);
  }

  Qz_DatasetComp* Add(const wchar_t* name, const wchar_t* contents = nullptr) {
    Qz_DatasetComp* ds = CreateDataset(name);
    if (contents) EXPECT_EQ(0, ds->set_Contents(nullptr, Qz_Variant(contents)));
    return ds;
  }
  Qz_WString Contents(int i) {
    Qz_Variant v;
    ((Qz_DatasetComp*)datasets.GetItem(i))->get_Contents(nullptr, v);
    return v.ToString();
  }

  Qz_PtrList datasets;
  std::vector<std::wstring> components;
  std::vector<std::wstring> printed;
  std::vector<Qz_NxdCompItem*> live;
  std::vector<std::wstring> told;
  int beeps = 0, notified = 0, undoLimit = -1, checkOuts = 0, checkOutAnswer = 0;
  bool refuseCreate = false;
  LCID lcid = 0x409;
};

class DatasetModel : public ::testing::Test {
 protected:
  DatasetModel() : services_(fs::current_path().wstring()) {}
  modeltest::RecordingServices services_;
};

std::vector<std::wstring> ColumnIds(const NxdDatasetModel& m) {
  std::vector<std::wstring> ids;
  for (const NxdColumnRow& c : m.Columns()) ids.push_back(c.cells[kColCellId].GetString());
  return ids;
}

// What the three tables hold, as one text to compare whole states.
std::wstring Tables(const NxdDatasetModel& m) {
  std::wstring s;
  for (const NxdConstRow& c : m.Constants())
    s += std::wstring(L"K:") + c.cells[0].GetString() + L"/" + c.cells[1].GetString() + L"/" + c.cells[2].GetString() + L";";
  for (const NxdColumnRow& c : m.Columns()) {
    s += L"C:";
    for (const Qz_WString& cell : c.cells) s += std::wstring(cell.GetString()) + L"/";
    s += L";";
  }
  for (const auto& r : m.Rows()) {
    s += L"R:";
    for (const Qz_WString& cell : r) s += std::wstring(cell.GetString()) + L"/";
    s += L";";
  }
  return s;
}

// A dataset's property as the dataset itself answers it.
Qz_WString PropertyOf(FakeOwner& owner, int i, const wchar_t* name) {
  Qz_Variant v;
  ((Qz_DatasetComp*)owner.datasets.GetItem(i))->GetProperty(name, nullptr, v);
  return v.ToString();
}

// Makes ds a group dataset of the source's rows by the key.
void MakeGroup(Qz_DatasetComp* ds, const wchar_t* key, const wchar_t* source) {
  ds->set_DatasetType(nullptr, Qz_Variant(L"Group"));
  ds->set_GroupKey(nullptr, Qz_Variant(key));
  ds->set_DataObject(nullptr, Qz_Variant(source));
}

const wchar_t kOrders[] =
    L"<Contents><colinfo id=\"code\" size=\"10\" type=\"STRING\"/><colinfo id=\"qty\" size=\"4\" type=\"INT\"/>"
    L"<colinfo id=\"price\" size=\"8\" type=\"DECIMAL\"/>"
    L"<const id=\"Region\" type=\"STRING\">North</const>"
    L"<record><code>A1</code><qty>3</qty><price>1.5</price></record>"
    L"<record><code>B2</code><qty>7</qty><price>2.25</price></record></Contents>";

// ---------------------------------------------------------------------------

TEST_F(DatasetModel, TypeAndSummaryTextsAgainstTheirCodes) {
  struct TypeCase {
    const wchar_t* name;
    int number;
  };
  const TypeCase types[] = {{L"STRING", 1}, {L"INT", 2},       {L"DECIMAL", 4}, {L"DATE", 8},      {L"BLOB", 9},
                            {L"URL", 10},   {L"LONGTEXT", 11}, {L"CHAR", 12},   {L"CURRENCY", 6}};
  ASSERT_EQ((int)(sizeof(types) / sizeof(types[0])), NxdColumnTypeCount());
  for (int i = 0; i < NxdColumnTypeCount(); ++i) {
    SCOPED_TRACE(types[i].name);
    EXPECT_STREQ(types[i].name, NxdColumnTypeName(i));
    EXPECT_EQ(types[i].number, NxdColumnTypeNumber(i));
    EXPECT_EQ(types[i].number, NxdColumnTypeFromText(types[i].name));
    EXPECT_STREQ(types[i].name, NxdColumnTypeText(types[i].number).GetString());
  }
  // A new column's type (number 0) and "LONG" as the platform names it.
  EXPECT_STREQ(L"STRING", NxdColumnTypeText(0).GetString());
  EXPECT_EQ(11, NxdColumnTypeFromText(L"long"));

  struct SumCase {
    const wchar_t* text;
    int group;
    int code;
    const wchar_t* shown;  // the choice the code shows
  };
  const SumCase sums[] = {
      {L"Count", 0, 0x10, L"Count"}, {L"sum", 0, 0x20, L"Sum"},     {L"Max", 0, 0x30, L"Max"},
      {L"MIN", 0, 0x40, L"Min"},     {L"Avg", 0, 0x50, L"Avg"},     {L"Text", 0, 0x60, L"Text"},
      {L"Texts", 0, 0x60, L"Text"},  {L"", 0, 0, L""},              {L"CountNN", 0, 0, L""},
      {L"Default", 1, 0, L"Default"}, {L"Count", 1, 0x10, L"Count"}, {L"CountNN", 1, 0x80, L"CountNN"},
      {L"Sum", 1, 0x20, L"Sum"},     {L" Avg ", 1, 0x50, L"Avg"},   {L"Text", 1, 0x60, L"Text"},
  };
  for (const SumCase& c : sums) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.code, NxdSumCode(c.text, c.group));
    EXPECT_STREQ(c.shown, NxdSumText(c.code, c.group).GetString());
  }
  // An ordinary column's flags are 1 plus the code: the code shows.
  EXPECT_STREQ(L"Sum", NxdSumText(0x21, 0).GetString());
  EXPECT_EQ(7, NxdSumChoiceCount(0));
  EXPECT_EQ(8, NxdSumChoiceCount(1));

  const wchar_t* constTypes[] = {L"STRING", L"INTEGER", L"DECIMAL", L"DATE", L"BLOB"};
  const int valueTypes[] = {8, 3, 5, 7, 13};
  ASSERT_EQ(5, NxdConstTypeCount());
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(constTypes[i], NxdConstTypeName(i));
    EXPECT_EQ(valueTypes[i], NxdConstTypeValueType(i));
    EXPECT_STREQ(constTypes[i], Qz_Variant::GetTypeString(valueTypes[i]));
  }
}

TEST_F(DatasetModel, DecimalTextsOfEitherLocale) {
  // What a DECIMAL cell holds after a typed text (nullptr: refused with a
  // beep, the cell keeps its value) and after its column is retyped from
  // STRING to DECIMAL with the text in it.
  struct Case {
    LCID lcid;
    const wchar_t* text;
    const wchar_t* typed;
    const wchar_t* retyped;
  };
  const LCID us = 0x409, de = 0x407;
  const Case cases[] = {
      {us, L"1.5", L"1.5", L"1.5"},           {us, L"1,250", L"1,250", L"1,250"},
      {us, L"1,234.5", L"1,234.5", L"1,234.5"}, {us, L"-12", L"-12", L"-12"},
      {us, L"1,5", nullptr, L"1,5"},          {us, L"1,2,3", nullptr, L"1,2,3"},
      {us, L"12,34.5", nullptr, L"12,34.5"},  {us, L"abc", nullptr, L"abc"},
      {us, L"", L"", L""},                    {de, L"1,5", L"1.5", L"1.5"},
      {de, L"1.234,5", L"1234.5", L"1.234,5"}, {de, L"1,250", L"1.250", L"1.250"},
      {de, L"1.5", L"1.5", L"1.5"},
  };
  ASSERT_EQ(1, QzChkLCID(de));
  ASSERT_EQ(0, QzChkLCID(us));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.lcid << " " << std::wstring(c.text).c_str());
    FakeOwner owner;
    owner.lcid = c.lcid;
    owner.Add(L"orders", kOrders);
    NxdDatasetModel m(&owner);
    m.SelectOnly(0);
    const int priceCol = 2;
    ASSERT_STREQ(L"DECIMAL", m.Columns()[priceCol].cells[kColCellType].GetString());
    const Qz_WString old = m.Rows()[0][priceCol];
    const int beeps = owner.beeps;
    m.EditRowCell(0, priceCol, c.text);
    EXPECT_STREQ(c.typed ? c.typed : old.GetString(), m.Rows()[0][priceCol].GetString());
    EXPECT_EQ(c.typed ? beeps : beeps + 1, owner.beeps);

    ASSERT_EQ(1, m.EditColumnCell(priceCol, kColCellType, L"STRING"));
    m.EditRowCell(0, priceCol, c.text);
    ASSERT_STREQ(c.text, m.Rows()[0][priceCol].GetString());
    ASSERT_EQ(1, m.EditColumnCell(priceCol, kColCellType, L"DECIMAL"));
    EXPECT_STREQ(c.retyped, m.Rows()[0][priceCol].GetString());
  }
}

// A clipboard block is read up to its first zero or its end, never past it:
// the blocks sit at the end of a page followed by one that cannot be read.
TEST_F(DatasetModel, BlockTextsStayInsideTheirBlock) {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  char* pages = (char*)::VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(nullptr, pages);
  DWORD kept;
  ASSERT_TRUE(::VirtualProtect(pages + page, page, PAGE_NOACCESS, &kept));
  struct Case {
    std::wstring block;
    size_t bytes;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"<a/>", 8, L"<a/>"},
      {L"<a/>x", 9, L"<a/>"},  // half a character at the end
      {L"<a/>", 6, L"<a/"},
      {std::wstring(L"ab\0cd", 5), 10, L"ab"},
      {L"", 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    char* at = pages + page - c.bytes;
    memcpy(at, c.block.data(), c.bytes);
    EXPECT_STREQ(c.text, NxdBlockText((const wchar_t*)at, c.bytes).GetString());
  }
  ::VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(DatasetModel, AddInsertRenameAndRetypeColumns) {
  FakeOwner owner;
  owner.Add(L"ds");
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  ASSERT_TRUE(m.GetCurrent());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1, m.AddColumn());
  EXPECT_EQ((std::vector<std::wstring>{L"column0", L"column1", L"column2"}), ColumnIds(m));
  EXPECT_STREQ(L"STRING", m.Columns()[0].cells[kColCellType].GetString());
  EXPECT_STREQ(L"256", m.Columns()[0].cells[kColCellSize].GetString());
  EXPECT_EQ(3u, m.RowHeaders().size());

  // The Contents is rebuilt with a colinfo per column.
  Qz_WString contents = owner.Contents(0);
  EXPECT_EQ(0, contents.Find(L"<Contents>"));
  EXPECT_GE(contents.Find(L"<colinfo id=\"column2\" size=\"256\" type=\"STRING\""), 0) << contents.GetString();

  // Insert at row 2 lands at index 2; rows get a cell at the same place.
  ASSERT_EQ(1, m.AddRow());
  ASSERT_EQ(1, m.EditRowCell(0, 2, L"c2"));
  ASSERT_EQ(1, m.InsertColumn(2));
  EXPECT_EQ((std::vector<std::wstring>{L"column0", L"column1", L"column3", L"column2"}), ColumnIds(m));
  EXPECT_STREQ(L"", m.Rows()[0][2].GetString());
  EXPECT_STREQ(L"c2", m.Rows()[0][3].GetString());

  // Renames: another column's id in any case beeps; a digit first or a blank
  // is refused by the name check; the own id in other case is stored.
  struct Rename {
    const wchar_t* text;
    int accepted;
    const wchar_t* id;
  };
  const Rename renames[] = {{L"COLUMN1", 0, L"column0"}, {L"", 0, L"column0"},      {L"1col", 0, L"column0"},
                            {L"my col", 0, L"column0"},  {L"Column0", 1, L"Column0"}, {L" amount ", 1, L"amount"}};
  for (const Rename& r : renames) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.accepted, m.EditColumnCell(0, kColCellId, r.text));
    EXPECT_STREQ(r.id, m.Columns()[0].cells[kColCellId].GetString());
  }
  EXPECT_EQ(2, owner.beeps);
  EXPECT_TRUE(services_.Printed(L"No numeric characters are allowed as the first character of column ID"));
  EXPECT_TRUE(services_.Printed(L"No special characters"));
  EXPECT_STREQ(L"amount", m.RowHeaders()[0].GetString());

  // Retyping goes into the Contents.
  ASSERT_EQ(1, m.EditColumnCell(0, kColCellType, L"DECIMAL"));
  EXPECT_GE(owner.Contents(0).Find(L"<colinfo id=\"amount\" size=\"256\" type=\"DECIMAL\""), 0);
  // The data reads back: a fresh model shows the same tables.
  const std::wstring before = Tables(m);
  NxdDatasetModel again(&owner);
  again.SelectOnly(0);
  EXPECT_EQ(before, Tables(again));
}

TEST_F(DatasetModel, EachEditIsOneUndoStepRestoringAllTables) {
  FakeOwner owner;
  owner.Add(L"orders", kOrders);
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  std::vector<std::wstring> states{Tables(m)};
  std::vector<std::wstring> contents{owner.Contents(0).GetString()};
  ASSERT_EQ(1, m.AddColumn());
  states.push_back(Tables(m));
  ASSERT_EQ(1, m.EditRowCell(1, 1, L"70"));
  states.push_back(Tables(m));
  ASSERT_EQ(1, m.DeleteColumns({0}));
  states.push_back(Tables(m));
  ASSERT_EQ(1, m.AddConstant());
  states.push_back(Tables(m));
  EXPECT_EQ(4, owner.notified);

  for (int i = (int)states.size() - 2; i >= 0; --i) {
    ASSERT_EQ(1, m.Undo()) << i;
    EXPECT_EQ(states[i], Tables(m)) << i;
  }
  EXPECT_EQ(contents[0], owner.Contents(0).GetString());
  EXPECT_FALSE(m.CanUndo());
  EXPECT_EQ(0, m.Undo());
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_EQ(1, m.Redo()) << i;
    EXPECT_EQ(states[i], Tables(m)) << i;
  }
  EXPECT_EQ(0, m.Redo());
}

TEST_F(DatasetModel, ModifiedFollowsTheStateNotTheCount) {
  FakeOwner owner;
  owner.Add(L"ds", kOrders);
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  EXPECT_FALSE(m.IsModified());
  ASSERT_EQ(1, m.AddColumn());
  EXPECT_TRUE(m.IsModified());
  m.MarkSaved();
  EXPECT_FALSE(m.IsModified());
  // Save, then Undo: the page differs from the file.
  ASSERT_EQ(1, m.Undo());
  EXPECT_TRUE(m.IsModified());
  ASSERT_EQ(1, m.Redo());
  EXPECT_FALSE(m.IsModified());
  // Undo, then a different edit: modified, and the old redo is gone (it
  // would write the older whole Contents over the newer edit).
  ASSERT_EQ(1, m.Undo());
  ASSERT_EQ(1, m.AddConstant());
  EXPECT_TRUE(m.IsModified());
  EXPECT_FALSE(m.CanRedo());
  ASSERT_EQ(1, m.Undo());
  EXPECT_EQ(1u, m.Constants().size());  // only Region
  EXPECT_TRUE(m.IsModified());  // the saved state had column3
}

TEST_F(DatasetModel, ColumnIdWithADigitFirstBlocksTheSave) {
  FakeOwner owner;
  owner.Add(L"first", kOrders);
  owner.Add(L"ds", L"<Contents><colinfo id=\"ok\" size=\"4\" type=\"STRING\"/>"
                   L"<colinfo id=\"1col\" size=\"4\" type=\"STRING\"/><const id=\"9const\" type=\"STRING\">x</const>"
                   L"</Contents>");
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  Qz_WString message;
  EXPECT_EQ(0, m.ValidateColumnIds(message));
  EXPECT_STREQ(L"ds :: 1col", message.GetString());
  EXPECT_EQ(1, m.IsSelected(1));
  EXPECT_EQ(0, m.IsSelected(0));
  // Renamed, the save may go on; constants are not examined.
  ASSERT_EQ(1, m.EditColumnCell(1, kColCellId, L"col1"));
  message.Empty();
  EXPECT_EQ(1, m.ValidateColumnIds(message));
}

TEST_F(DatasetModel, ConstantsAndTheirBlobBytes) {
  FakeOwner owner;
  Qz_DatasetComp* ds = owner.Add(L"ds");
  const char raw[] = {'a', 0, '\xff', '\x80', 'z', 0};
  Qz_Dataset data;
  data.AddColumn(L"c", QZ_COL_STRING, 4);
  Qz_Variant blob;
  blob.SetBinary(Qz_Buffer(raw, sizeof(raw)));
  data.AddConstColumn(L"Pic", blob);
  data.SetId(L"ds");
  *ds->GetDataset() = data;
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  ASSERT_EQ(1u, m.Constants().size());
  EXPECT_STREQ(L"BLOB", m.Constants()[0].cells[kConstCellType].GetString());
  EXPECT_STREQ(L"YQD/gHoA", m.Constants()[0].cells[kConstCellValue].GetString());

  // Two new constants, then an unrelated edit: the BLOB keeps its bytes and
  // the rate its value.
  ASSERT_EQ(1, m.AddConstant());
  ASSERT_EQ(1, m.AddConstant());
  EXPECT_STREQ(L"Const0", m.Constants()[1].cells[kConstCellId].GetString());
  EXPECT_STREQ(L"Const1", m.Constants()[2].cells[kConstCellId].GetString());
  EXPECT_STREQ(L"", m.Constants()[2].cells[kConstCellValue].GetString());
  EXPECT_EQ(0, m.EditConstCell(1, kConstCellValue, L""));  // unchanged: nothing to do
  ASSERT_EQ(1, m.EditConstCell(1, kConstCellType, L"INTEGER"));
  ASSERT_EQ(1, m.EditConstCell(1, kConstCellValue, L"42"));
  const Qz_Variant* kept = ds->GetDataset()->GetConstValue(0);
  ASSERT_TRUE(kept);
  ASSERT_EQ(QZ_VT_BINARY, kept->GetType());
  EXPECT_TRUE(kept->ToBuffer() == Qz_Buffer(raw, sizeof(raw)));
  EXPECT_EQ(42, ds->GetDataset()->GetConstValue(1)->ToInteger());
  EXPECT_EQ(QZ_VT_INT, ds->GetDataset()->GetConstValue(1)->GetType());

  // An edited BLOB text is read as Base64.
  ASSERT_EQ(1, m.EditConstCell(0, kConstCellValue, L"AAEC"));
  const char three[] = {0, 1, 2};
  EXPECT_TRUE(ds->GetDataset()->GetConstValue(0)->ToBuffer() == Qz_Buffer(three, 3));

  // Empty or taken ids beep and keep the id.
  EXPECT_EQ(0, m.EditConstCell(1, kConstCellId, L""));
  EXPECT_EQ(0, m.EditConstCell(1, kConstCellId, L"CONST1"));
  EXPECT_EQ(2, owner.beeps);
  EXPECT_STREQ(L"Const0", m.Constants()[1].cells[kConstCellId].GetString());

  // Copy and paste: a taken id gets the first free number.
  Qz_WString text = m.CopyConstants({1});
  EXPECT_GE(text.Find(L"<_Nxd_DS_COPYCONST_>"), 0) << text.GetString();
  EXPECT_GE(text.Find(L"<Column Id=\"Const0\" Type=\"INTEGER\">42</Column>"), 0) << text.GetString();
  ASSERT_EQ(1, m.PasteText(NXD_CLIP_CONST, text));
  EXPECT_STREQ(L"Const00", m.Constants()[3].cells[kConstCellId].GetString());
  EXPECT_STREQ(L"42", m.Constants()[3].cells[kConstCellValue].GetString());
  ASSERT_EQ(1, m.DeleteConstants({3, 1}));
  EXPECT_EQ(2u, m.Constants().size());
}

TEST_F(DatasetModel, RowsAndTheirClipboard) {
  FakeOwner owner;
  owner.Add(L"empty");
  owner.Add(L"orders", kOrders);
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  EXPECT_EQ(0, m.AddRow());  // no columns, no row
  EXPECT_FALSE(m.CanUndo());

  m.SelectOnly(1);
  ASSERT_EQ(2u, m.Rows().size());
  EXPECT_STREQ(L"2.25", m.Rows()[1][2].GetString());
  Qz_WString text = m.CopyRows({1});
  EXPECT_GE(text.Find(L"<record code=\"B2\" qty=\"7\" price=\"2.25\"/>"), 0) << text.GetString();

  // A record from another designer: a comma decimal, a column we lack,
  // columns in another case.
  ASSERT_EQ(1, m.PasteText(NXD_CLIP_ROW,
                           L"<_Nxd_DS_COPYROWS_><record CODE=\"C3\" price=\"3,75\" colour=\"red\"/></_Nxd_DS_COPYROWS_>"));
  ASSERT_EQ(3u, m.Rows().size());
  EXPECT_STREQ(L"C3", m.Rows()[2][0].GetString());
  EXPECT_STREQ(L"", m.Rows()[2][1].GetString());
  // Under a point locale the comma is not read as a decimal point.
  EXPECT_STREQ(L"3,75", m.Rows()[2][2].GetString());

  // Under a comma locale a typed "4,5" is stored 4.5 as well.
  owner.lcid = 0x407;
  ASSERT_EQ(1, m.EditRowCell(0, 2, L"4,5"));
  EXPECT_STREQ(L"4.5", m.Rows()[0][2].GetString());

  ASSERT_EQ(1, m.InsertRow(0));
  EXPECT_EQ(4u, m.Rows().size());
  EXPECT_STREQ(L"", m.Rows()[0][0].GetString());
  ASSERT_EQ(1, m.DeleteRows({0, 3}));
  EXPECT_EQ(2u, m.Rows().size());
  EXPECT_STREQ(L"A1", m.Rows()[0][0].GetString());

  // A paste without its root changes nothing.
  const std::wstring before = Tables(m);
  EXPECT_EQ(1, m.PasteText(NXD_CLIP_ROW, L"<other/>"));
  EXPECT_EQ(before, Tables(m));
}

TEST_F(DatasetModel, ColumnClipboardAndNumberedIds) {
  FakeOwner owner;
  owner.Add(L"ds", L"<Contents><colinfo id=\"amount\" size=\"8\" type=\"DECIMAL\" summ=\"33\"/>"
                   L"<colinfo id=\"amount0\" size=\"4\" type=\"STRING\"/></Contents>");
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  EXPECT_STREQ(L"Sum", m.Columns()[0].cells[kColCellSum].GetString());
  Qz_WString text = m.CopyColumns({0});
  EXPECT_GE(text.Find(L"<colinfo Id=\"amount\" BindCol=\"\" Type=\"DECIMAL\" Size=\"8\" SumType=\"Sum\" SumTxt=\"\" "
                      L"MapValue=\"\"/>"),
            0)
      << text.GetString();
  ASSERT_EQ(1, m.PasteText(NXD_CLIP_COLUMN, text));
  EXPECT_EQ((std::vector<std::wstring>{L"amount", L"amount0", L"amount1"}), ColumnIds(m));
  EXPECT_STREQ(L"DECIMAL", m.Columns()[2].cells[kColCellType].GetString());
  EXPECT_GE(owner.Contents(0).Find(L"<colinfo id=\"amount1\" size=\"8\" type=\"DECIMAL\" summ=\"33\""), 0)
      << owner.Contents(0).GetString();
}

TEST_F(DatasetModel, DatasetIdsAndTheirRefusals) {
  FakeOwner owner;
  owner.components = {L"Button0"};
  owner.Add(L"a");
  owner.Add(L"b");
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  struct Case {
    const wchar_t* id;
    int accepted;
    const wchar_t* shown;
  };
  const Case cases[] = {{L"button0", 0, L"a"}, {L"B", 0, L"a"}, {L"2x", 0, L"a"}, {L"", 0, L"a"}, {L"Sales", 1, L"Sales"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Qz_WString value(c.id);
    EXPECT_EQ(c.accepted, m.SetSelectedProperty(L"Id", value, 1, 1, 0));
    EXPECT_STREQ(c.shown, value.GetString());
    EXPECT_STREQ(c.shown, m.GetEntry(0)->Name.GetString());
  }
  EXPECT_EQ(L"The component name \"button0\"is already exist.", owner.printed.at(0));
  EXPECT_EQ(0, ((Qz_DatasetComp*)owner.datasets.GetItem(0))->GetID().Compare(L"Sales"));
  ASSERT_EQ(1, m.Undo());
  EXPECT_STREQ(L"a", m.GetEntry(0)->Name.GetString());
  EXPECT_EQ(0, ((Qz_DatasetComp*)owner.datasets.GetItem(0))->GetID().Compare(L"a"));
}

TEST_F(DatasetModel, GroupDatasetCellRules) {
  FakeOwner owner;
  Qz_DatasetComp* group = owner.Add(L"g", L"<Contents><colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/>"
                                          L"<colinfo id=\"qty\" size=\"4\" type=\"INT\" groupsumm=\"32\" summ=\"33\"/>"
                                          L"</Contents>");
  MakeGroup(group, L"ITEM", L"src");
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  ASSERT_TRUE(m.IsGroupDataset());
  // A group key shows itself as its bind column; the group summary shows.
  EXPECT_STREQ(L"ITEM", m.Columns()[0].cells[kColCellBindCol].GetString());
  EXPECT_STREQ(L"Sum", m.Columns()[1].cells[kColCellSum].GetString());
  // Avg on an INT column makes it DECIMAL.
  ASSERT_EQ(1, m.EditColumnCell(1, kColCellSum, L"Avg"));
  EXPECT_STREQ(L"DECIMAL", m.Columns()[1].cells[kColCellType].GetString());
  // Only ID, BindCol and Sum count; Sum-Text only while Sum reads Text.
  EXPECT_EQ(0, m.EditColumnCell(1, kColCellSize, L"9"));
  EXPECT_EQ(0, m.EditColumnCell(1, kColCellSumText, L"total"));
  ASSERT_EQ(1, m.EditColumnCell(1, kColCellSum, L"Text"));
  ASSERT_EQ(1, m.EditColumnCell(1, kColCellSumText, L"total"));
  EXPECT_GE(owner.Contents(0).Find(L"groupsumm=\"96\""), 0) << owner.Contents(0).GetString();
  // A new column counts; the group key column is not deleted; no rows.
  ASSERT_EQ(1, m.AddColumn());
  EXPECT_STREQ(L"Count", m.Columns()[2].cells[kColCellSum].GetString());
  ASSERT_EQ(1, m.DeleteColumns({0, 2}));
  EXPECT_EQ((std::vector<std::wstring>{L"ITEM", L"qty"}), ColumnIds(m));
  EXPECT_EQ(0, m.AddRow());
}

// A group dataset shows the rows its source gives (computed on a copy: its
// own Contents keeps none), and a bind column chosen takes over the source
// column's type, size, summary text and map value.
TEST_F(DatasetModel, GroupDatasetRowsAndBindColumns) {
  FakeOwner owner;
  owner.Add(L"src", L"<Contents><colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/>"
                    L"<colinfo id=\"qty\" size=\"4\" type=\"INT\"/>"
                    L"<colinfo id=\"note\" size=\"77\" type=\"STRING\" summ=\"97\" sumtext=\"notes\" "
                    L"mapvalue=\"&lt;this&gt;.Note\"/>"
                    L"<record><ITEM>Pen</ITEM><qty>3</qty></record><record><ITEM>Ink</ITEM><qty>2</qty></record>"
                    L"<record><ITEM>Pen</ITEM><qty>4</qty></record></Contents>");
  Qz_DatasetComp* group = owner.Add(L"g", L"<Contents><colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/>"
                                          L"<colinfo id=\"total\" size=\"4\" type=\"INT\" bindcol=\"qty\" "
                                          L"groupsumm=\"32\" summ=\"33\"/>"
                                          L"<colinfo id=\"label\" size=\"4\" type=\"INT\" groupsumm=\"96\" "
                                          L"summ=\"97\" sumtext=\"all\"/></Contents>");
  MakeGroup(group, L"ITEM", L"src");
  const Qz_WString contents = owner.Contents(1);
  NxdDatasetModel m(&owner);
  m.SelectOnly(1);
  ASSERT_TRUE(m.IsGroupDataset());
  // One row per ITEM in order, then the grand total; a Text summary of an
  // INT column shows "0".
  ASSERT_EQ(3u, m.Rows().size());
  EXPECT_EQ((std::vector<Qz_WString>{L"Ink", L"2", L"0"}), m.Rows()[0]);
  EXPECT_EQ((std::vector<Qz_WString>{L"Pen", L"7", L"0"}), m.Rows()[1]);
  EXPECT_EQ(L"9", m.Rows()[2][1]);
  EXPECT_EQ(contents, owner.Contents(1));

  // The bind column of "label" becomes "note": it takes note's cells.
  ASSERT_EQ(1, m.EditColumnCell(2, kColCellBindCol, L"note"));
  const NxdColumnRow& label = m.Columns()[2];
  EXPECT_STREQ(L"STRING", label.cells[kColCellType].GetString());
  EXPECT_STREQ(L"77", label.cells[kColCellSize].GetString());
  EXPECT_STREQ(L"notes", label.cells[kColCellSumText].GetString());
  EXPECT_STREQ(L"<this>.Note", label.cells[kColCellMapValue].GetString());
  EXPECT_GE(owner.Contents(1).Find(L"bindcol=\"note\""), 0) << owner.Contents(1).GetString();
  // The rows follow at once: a Text summary of a text column shows its text.
  EXPECT_EQ(L"notes", m.Rows()[0][2]);
  // A bind column the source lacks (or names in another case) copies nothing.
  ASSERT_EQ(1, m.EditColumnCell(1, kColCellBindCol, L"QTY"));
  EXPECT_STREQ(L"INT", m.Columns()[1].cells[kColCellType].GetString());
  EXPECT_STREQ(L"4", m.Columns()[1].cells[kColCellSize].GetString());
  // Undo brings the Contents back whole, and the rows with it.
  ASSERT_EQ(1, m.Undo());
  ASSERT_EQ(1, m.Undo());
  EXPECT_EQ(contents, owner.Contents(1));
  m.SelectOnly(1);
  EXPECT_EQ(L"0", m.Rows()[0][2]);
}

// The owner hears of every entry made, renamed and freed, each before it is
// gone: what shows entries never holds a freed one.
TEST_F(DatasetModel, TheOwnerIsToldOfEntriesAsTheyComeAndGo) {
  FakeOwner owner;
  owner.Add(L"a", kOrders);
  owner.Add(L"b");
  {
    NxdDatasetModel m(&owner);
    EXPECT_EQ((std::vector<std::wstring>{L"+a", L"+b"}), owner.told);
    owner.told.clear();
    m.SelectOnly(0);
    Qz_WString id(L"orders");
    ASSERT_EQ(1, m.SetSelectedProperty(L"Id", id, 1, 1, 0));
    ASSERT_EQ(1, m.DeleteSelectedDatasets(1));
    ASSERT_EQ(1, m.AddNewDataset());
    ASSERT_EQ(1, m.Undo());  // the add
    ASSERT_EQ(1, m.Undo());  // the delete: "orders" again
    m.ReloadList();
    EXPECT_EQ((std::vector<std::wstring>{L"a>orders", L"-orders", L"+Dataset0", L"-Dataset0", L"+orders", L"-b",
                                         L"-orders", L"+b", L"+orders"}),
              owner.told);
    EXPECT_EQ(2u, owner.live.size());
    // A refused Id is not told.
    owner.told.clear();
    m.SelectOnly(0);
    Qz_WString bad(L"1x");
    EXPECT_EQ(0, m.SetSelectedProperty(L"Id", bad, 1, 1, 0));
    EXPECT_TRUE(owner.told.empty());
  }
}

// A value the dataset refuses is no change: no undo step, not modified,
// the text given back is the dataset's own value.
TEST_F(DatasetModel, APropertyValueTheDatasetRefusesChangesNothing) {
  FakeOwner owner;
  owner.Add(L"orders", kOrders);
  const Qz_WString before = owner.Contents(0);
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } cases[] = {{L"DatasetType", L"Sideways"}, {L"Contents", L"<Contents><colinfo id="}, {L"UseClientLayout", L"maybe"}};
  for (const auto& c : cases) {
    const Qz_WString own = PropertyOf(owner, 0, c.name);
    Qz_WString value(c.value);
    EXPECT_EQ(0, m.SetSelectedProperty(c.name, value, 0, 1, 0)) << c.name;
    EXPECT_STREQ(own.GetString(), value.GetString()) << c.name;
    EXPECT_FALSE(m.CanUndo()) << c.name;
    EXPECT_FALSE(m.IsModified()) << c.name;
  }
  EXPECT_EQ(before, owner.Contents(0));
  EXPECT_EQ(2u, m.Rows().size());
}

// A group dataset's rows follow its GroupKey, also when the key is undone.
TEST_F(DatasetModel, GroupRowsFollowTheGroupKeyAndItsUndo) {
  FakeOwner owner;
  owner.Add(L"src", L"<Contents><colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/>"
                    L"<colinfo id=\"qty\" size=\"4\" type=\"INT\"/><colinfo id=\"color\" size=\"8\" type=\"STRING\"/>"
                    L"<record><ITEM>Pen</ITEM><qty>3</qty><color>red</color></record>"
                    L"<record><ITEM>Ink</ITEM><qty>2</qty><color>red</color></record>"
                    L"<record><ITEM>Pen</ITEM><qty>4</qty><color>blue</color></record></Contents>");
  Qz_DatasetComp* group = owner.Add(L"g", L"<Contents><colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/>"
                                          L"<colinfo id=\"color\" size=\"8\" type=\"STRING\"/>"
                                          L"<colinfo id=\"total\" size=\"4\" type=\"INT\" bindcol=\"qty\" "
                                          L"groupsumm=\"32\" summ=\"33\"/></Contents>");
  MakeGroup(group, L"ITEM", L"src");
  NxdDatasetModel m(&owner);
  m.SelectOnly(1);
  ASSERT_TRUE(m.IsGroupDataset());
  const std::wstring byItem = Tables(m);
  Qz_WString key(L"color");
  ASSERT_EQ(1, m.SetSelectedProperty(L"GroupKey", key, 0, 1, 0));
  const std::wstring byColor = Tables(m);
  EXPECT_NE(byItem, byColor);
  m.SelectOnly(1);
  EXPECT_EQ(byColor, Tables(m));
  ASSERT_EQ(1, m.Undo());
  EXPECT_EQ(byItem, Tables(m));
  ASSERT_EQ(1, m.Redo());
  EXPECT_EQ(byColor, Tables(m));
}

TEST_F(DatasetModel, DerivedDatasetsRefuseTheirContents) {
  FakeOwner owner;
  Qz_DatasetComp* pivot = owner.Add(L"p", kOrders);
  pivot->set_DatasetType(nullptr, Qz_Variant(L"Pivot"));
  NxdDatasetModel m(&owner);
  m.SelectOnly(0);
  EXPECT_EQ(0, m.AddColumn());
  Qz_WString text(L"");
  EXPECT_EQ(0, m.SetSelectedProperty(L"Contents", text, 0, 1, 0));
  EXPECT_GE(owner.Contents(0).Find(L"price"), 0);
  // A read-only page refuses every edit.
  pivot->set_DatasetType(nullptr, Qz_Variant(L"Normal"));
  m.SelectOnly(0);
  m.SetReadOnly(1);
  EXPECT_EQ(0, m.AddColumn());
  EXPECT_EQ(0, m.AddConstant());
  EXPECT_EQ(0, m.EditRowCell(0, 0, L"x"));
  EXPECT_EQ(0, m.DeleteSelectedDatasets(1));
  EXPECT_FALSE(m.CanUndo());
}

// An edit of a read-only page first asks for a check-out: refused, the
// page stays read-only and nothing changes; granted, the edit goes through
// and the page is writable. An edit refused for another reason (a pivot
// dataset) asks nothing.
TEST_F(DatasetModel, AnEditOfAReadOnlyPageChecksItOut) {
  FakeOwner owner;
  owner.Add(L"orders", kOrders);
  Qz_DatasetComp* pivot = owner.Add(L"p", kOrders);
  pivot->set_DatasetType(nullptr, Qz_Variant(L"Pivot"));
  NxdDatasetModel m(&owner);
  m.SetReadOnly(1);
  m.SelectOnly(1);
  EXPECT_EQ(0, m.AddColumn());
  EXPECT_EQ(0, owner.checkOuts);
  m.SelectOnly(0);
  const Qz_WString before = owner.Contents(0);
  EXPECT_EQ(0, m.EditRowCell(0, 0, L"Z9"));
  EXPECT_EQ(1, owner.checkOuts);
  EXPECT_EQ(1, m.IsReadOnly());
  EXPECT_EQ(before, owner.Contents(0));
  EXPECT_EQ(0, m.AddNewDataset());
  EXPECT_EQ(2, owner.checkOuts);
  owner.checkOutAnswer = 1;
  EXPECT_EQ(1, m.EditRowCell(0, 0, L"Z9"));
  EXPECT_EQ(3, owner.checkOuts);
  EXPECT_EQ(0, m.IsReadOnly());
  EXPECT_GE(owner.Contents(0).Find(L"<code>Z9</code>"), 0);
  // Writable now: no more asking.
  EXPECT_EQ(1, m.AddConstant());
  EXPECT_EQ(3, owner.checkOuts);
}

TEST_F(DatasetModel, ExportAndImportDtsFiles) {
  const fs::path folder = fs::temp_directory_path() / L"nxd_dts_test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / L"two.dts";

  FakeOwner from;
  Qz_DatasetComp* orders = from.Add(L"orders", kOrders);
  orders->set_XPath(nullptr, Qz_Variant(L"//*/Items/Item"));
  from.Add(L"empty");
  from.Add(L"third");
  NxdDatasetModel source(&from);
  source.SelectAll(0);
  source.SetSelected(0, 1);
  source.SetSelected(1, 1);
  ASSERT_EQ(1, source.ExportDatasets(file.wstring().c_str()));
  EXPECT_FALSE(fs::exists(file.wstring() + L".tmp~"));

  FakeOwner to;
  to.components = {L"empty"};
  NxdDatasetModel target(&to);
  ASSERT_EQ(1, target.ImportDatasets(file.wstring().c_str()));
  ASSERT_EQ(2, to.datasets.Count());
  EXPECT_STREQ(L"orders", target.GetEntry(0)->Name.GetString());
  EXPECT_STREQ(L"empty_0", target.GetEntry(1)->Name.GetString());  // a component has that name
  EXPECT_EQ(from.Contents(0), to.Contents(0));
  Qz_Variant xpath;
  ((Qz_DatasetComp*)to.datasets.GetItem(0))->get_XPath(nullptr, xpath);
  EXPECT_STREQ(L"//*/Items/Item", xpath.ToString().GetString());
  target.SelectOnly(0);
  source.SelectOnly(0);
  EXPECT_EQ(Tables(source), Tables(target));
  // A second import never overwrites: "_0" copies, the first ones unchanged.
  ASSERT_EQ(1, target.ImportDatasets(file.wstring().c_str()));
  ASSERT_EQ(4, to.datasets.Count());
  EXPECT_STREQ(L"orders_0", target.GetEntry(2)->Name.GetString());
  EXPECT_STREQ(L"empty_1", target.GetEntry(3)->Name.GetString());
  EXPECT_EQ(from.Contents(0), to.Contents(2));
  EXPECT_EQ(1, target.IsSelected(3));  // the last pasted
  // One undo step removes the whole import.
  ASSERT_EQ(1, target.Undo());
  EXPECT_EQ(2, to.datasets.Count());

  // Top-level Dataset elements, and a first child that is not Contents.
  const fs::path loose = folder / L"loose.dts";
  {
    FILE* f = _wfopen(loose.wstring().c_str(), L"wb");
    fputs("<Dataset Id=\"loose\"><colinfo id=\"x\" size=\"3\" type=\"INT\"/><record><x>5</x></record></Dataset>", f);
    fclose(f);
  }
  ASSERT_EQ(1, target.ImportDatasets(loose.wstring().c_str()));
  ASSERT_EQ(3, to.datasets.Count());
  target.SelectDataset(L"loose");
  ASSERT_EQ(1u, target.Rows().size());
  EXPECT_STREQ(L"5", target.Rows()[0][0].GetString());

  // Ids the form would refuse, from a file or the clipboard, become the
  // first free "Dataset<n>", and nothing is said about them.
  const fs::path odd = folder / L"odd.dts";
  {
    FILE* f = _wfopen(odd.wstring().c_str(), L"wb");
    fputs("<Datasets><Dataset Id=\"a b&lt;\"/><Dataset Id=\"1st\"/><Dataset Id=\"fine\"/></Datasets>", f);
    fclose(f);
  }
  ASSERT_EQ(1, target.ImportDatasets(odd.wstring().c_str()));
  ASSERT_EQ(6, to.datasets.Count());
  EXPECT_STREQ(L"Dataset0", target.GetEntry(3)->Name.GetString());
  EXPECT_STREQ(L"Dataset1", target.GetEntry(4)->Name.GetString());
  EXPECT_STREQ(L"fine", target.GetEntry(5)->Name.GetString());
  EXPECT_STREQ(L"Dataset1", ((Qz_DatasetComp*)to.datasets.GetItem(4))->GetID().GetString());
  ASSERT_EQ(1, target.PasteText(NXD_CLIP_DATASET, L"<Datasets><Dataset Id=\"x:y\"/></Datasets>"));
  ASSERT_EQ(7, to.datasets.Count());
  EXPECT_STREQ(L"Dataset2", target.GetEntry(6)->Name.GetString());
  EXPECT_FALSE(services_.Printed(L"No special characters"));
  EXPECT_FALSE(services_.Printed(L"No numeric characters"));

  // A write that cannot finish leaves what was there and no half file.
  const fs::path blocked = folder / L"blocked.dts";
  fs::create_directories(blocked);
  EXPECT_EQ(0, source.ExportDatasets(blocked.wstring().c_str()));
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_FALSE(fs::exists(blocked.wstring() + L".tmp~"));
  EXPECT_EQ(0, source.ExportDatasets((folder / L"missing" / L"x.dts").wstring().c_str()));
  // A file that is not XML is refused.
  EXPECT_EQ(0, target.ImportDatasets(blocked.wstring().c_str()));
  fs::remove_all(folder);
}

TEST_F(DatasetModel, DeleteAndAddThroughUndo) {
  FakeOwner owner;
  owner.Add(L"orders", kOrders);
  owner.Add(L"other");
  NxdDatasetModel m(&owner);
  const Qz_WString contents = owner.Contents(0);
  m.SelectOnly(0);
  ASSERT_EQ(1, m.DeleteSelectedDatasets(1));
  ASSERT_EQ(1, owner.datasets.Count());
  EXPECT_EQ(1, m.IsSelected(0));  // the item now at the deleted index
  ASSERT_EQ(1, m.Undo());
  ASSERT_EQ(2, owner.datasets.Count());
  EXPECT_EQ(contents, owner.Contents(1));
  ASSERT_EQ(1, m.Redo());
  EXPECT_EQ(1, owner.datasets.Count());

  ASSERT_EQ(1, m.AddNewDataset());
  EXPECT_STREQ(L"Dataset0", m.GetEntry(1)->Name.GetString());
  EXPECT_EQ(1, m.IsSelected(1));
  ASSERT_EQ(1, m.Undo());
  EXPECT_EQ(1, owner.datasets.Count());

  // Sort by name, then back to the order of insertion.
  owner.Add(L"Alpha");
  owner.Add(L"beta");
  m.ReloadList();
  m.SortByName();
  EXPECT_STREQ(L"Alpha", m.GetEntry(0)->Name.GetString());
  EXPECT_STREQ(L"other", m.GetEntry(2)->Name.GetString());
  m.SortByOrder();
  EXPECT_STREQ(L"other", m.GetEntry(0)->Name.GetString());
}

// A service dataset dropped on the editor: the dataset, its Contents from
// the chosen columns and its ServiceID and ServiceDSetID are one undo step.
TEST_F(DatasetModel, AServiceBindingIsOneUndoStep) {
  FakeOwner owner;
  owner.Add(L"orders", kOrders);
  NxdDatasetModel m(&owner);
  m.ReloadList();
  NxdServiceBinding b;
  b.layout.SetId(L"out1");
  b.layout.AddColumn(L"id", 2, 10);
  b.layout.AddColumn(L"total", 4, 18);
  b.serviceId = L"Svc::orders.jsp";
  b.serviceDatasetId = L"out1";

  // Create-new with an id that is taken: "orders_0".
  b.createNew = 1;
  b.newId = L"orders";
  ASSERT_EQ(1, m.BindService(b));
  ASSERT_EQ(2, owner.datasets.Count());
  EXPECT_EQ(std::wstring(L"orders_0"), PropertyOf(owner, 1, L"Id").GetString());
  EXPECT_EQ(std::wstring(L"Svc::orders.jsp"), PropertyOf(owner, 1, L"ServiceID").GetString());
  EXPECT_EQ(std::wstring(L"out1"), PropertyOf(owner, 1, L"ServiceDSetID").GetString());
  EXPECT_EQ(std::vector<std::wstring>({L"id", L"total"}), ColumnIds(m));
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(1, owner.datasets.Count());
  ASSERT_TRUE(m.Redo());
  ASSERT_EQ(2, owner.datasets.Count());
  EXPECT_EQ(std::wstring(L"Svc::orders.jsp"), PropertyOf(owner, 1, L"ServiceID").GetString());

  // Onto the existing dataset: its layout and identity change, and one
  // undo gives back its Contents and an empty identity.
  const std::wstring before = owner.Contents(0).GetString();
  b.createNew = 0;
  b.target = L"orders";
  ASSERT_EQ(1, m.BindService(b));
  EXPECT_EQ(2, owner.datasets.Count());
  EXPECT_EQ(std::wstring(L"Svc::orders.jsp"), PropertyOf(owner, 0, L"ServiceID").GetString());
  EXPECT_EQ(std::vector<std::wstring>({L"id", L"total"}), ColumnIds(m));
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(before, owner.Contents(0).GetString());
  EXPECT_EQ(std::wstring(L""), PropertyOf(owner, 0, L"ServiceID").GetString());
  EXPECT_EQ(std::wstring(L""), PropertyOf(owner, 0, L"ServiceDSetID").GetString());

  // Binding only (no layout copy) leaves the columns.
  b.copyLayout = 0;
  ASSERT_EQ(1, m.BindService(b));
  EXPECT_EQ(before, owner.Contents(0).GetString());
  EXPECT_EQ(std::wstring(L"out1"), PropertyOf(owner, 0, L"ServiceDSetID").GetString());

  // Refused: an unknown target, a new id the name check refuses.
  NxdServiceBinding bad = b;
  bad.target = L"missing";
  EXPECT_EQ(0, m.BindService(bad));
  bad.createNew = 1;
  bad.newId = L"1st";
  EXPECT_EQ(0, m.BindService(bad));
  EXPECT_EQ(2, owner.datasets.Count());
}

}  // namespace
