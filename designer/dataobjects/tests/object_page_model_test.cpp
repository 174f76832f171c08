// The data-object and web-service-object pages' model: default names, the
// Id checks, deletion and its undo, the modified state across save, undo
// and redo, pasted names, and ".dto" files that come back whole.
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <string>
#include <vector>

#include "NxdObjectPageModel.h"
#include "NxdShellUtil.h"

namespace {

namespace fs = std::filesystem;

class FakeObjectOwner : public INxdObjectOwner {
 public:
  ~FakeObjectOwner() override {
    for (int i = 0; i < dataObjects.Count(); ++i) delete (Qz_DataObject*)dataObjects.GetItem(i);
    for (int i = 0; i < services.Count(); ++i) delete (Qz_WebSvcObject*)services.GetItem(i);
  }
  Qz_PtrList* GetObjectList(int kind) override { return kind == kPageDataObjects ? &dataObjects : &services; }
  Qz_ExprObject* CreateObject(int kind, const wchar_t* name) override {
    Qz_ExprObject* o = kind == kPageDataObjects ? (Qz_ExprObject*)new Qz_DataObject : new Qz_WebSvcObject;
    o->SetProperty(L"Id", nullptr, Qz_Variant(name));
    GetObjectList(kind)->Add(o);
    return o;
  }
  int RemoveObject(int kind, Qz_ExprObject* o) override {
    Qz_PtrList* list = GetObjectList(kind);
    int i = list->Find(o);
    if (i < 0) return 0;
    list->Delete(i);
    if (kind == kPageDataObjects) delete (Qz_DataObject*)o;
    else delete (Qz_WebSvcObject*)o;
    return 1;
  }
  int IsNameTaken(const wchar_t* name, const Qz_ExprObject*) override {
    for (const std::wstring& c : others)
      if (Qz_WString(c.c_str()).CompareNoCase(name) == 0) return 1;
    return 0;
  }
  int CheckObjectId(const wchar_t* id) override {
    return ValidateNameText(id, 0, nullptr, kNameNoDigitFirst | kNameNoSpecial | kNameQuiet);
  }
  void PrintMessage(const wchar_t* text) override { printed.push_back(text); }
  void NotifyModified() override { ++notified; }
  UINT GetDefaultCodePage() override { return 65001; }
  int GetUndoLimit() override { return 1024; }

  Qz_PtrList dataObjects, services;
  std::vector<std::wstring> others, printed;
  int notified = 0;
};

std::vector<std::wstring> Names(const NxdObjectPageModel& m) {
  std::vector<std::wstring> out;
  for (int i = 0; i < m.GetCount(); ++i) out.push_back(m.GetEntry(i)->Name.GetString());
  return out;
}

using Names_ = std::vector<std::wstring>;

TEST(ObjectPageModel, NewObjectsTakeTheFirstFreeNameOfTheirKind) {
  FakeObjectOwner owner;
  owner.others = {L"DataObject1"};
  NxdObjectPageModel data(&owner, kPageDataObjects), services(&owner, kPageServiceObjects);
  EXPECT_EQ(std::wstring(L"DataObject0"), data.AddObject().GetString());
  EXPECT_EQ(std::wstring(L"DataObject2"), data.AddObject().GetString());
  EXPECT_EQ(std::wstring(L"ServiceObject0"), services.AddObject().GetString());
  EXPECT_EQ(Names_({L"DataObject0", L"DataObject2"}), Names(data));
  EXPECT_TRUE(data.IsSelected(1));
  EXPECT_EQ(2, owner.dataObjects.Count());
  EXPECT_EQ(1, owner.services.Count());
}

TEST(ObjectPageModel, RenamingChecksTheIdAndPutsTheOldNameBack) {
  FakeObjectOwner owner;
  owner.others = {L"dsOrders"};
  NxdObjectPageModel m(&owner, kPageDataObjects);
  m.AddObject();
  m.AddObject();
  struct Case {
    const wchar_t* typed;
    int accepted;
    const wchar_t* after;
  } cases[] = {
      {L"  orders  ", 1, L"orders"},  // trimmed
      {L"DataObject1", 0, L"orders"}, // another object's name
      {L"DSORDERS", 0, L"orders"},    // a dataset's name, other case
      {L"", 0, L"orders"},            // empty
      {L"1abc", 0, L"orders"},        // refused by the name check
      {L"Orders", 1, L"Orders"},      // its own name in another case
  };
  for (const Case& c : cases) {
    m.SelectOnly(0);
    Qz_WString value(c.typed);
    EXPECT_EQ(c.accepted, m.SetSelectedProperty(L"Id", value, 1, 1)) << c.typed;
    EXPECT_EQ(std::wstring(c.after), m.GetEntry(0)->Name.GetString()) << c.typed;
    EXPECT_EQ(std::wstring(c.after), value.GetString()) << c.typed;
    Qz_Variant id;
    m.GetObject(0)->GetProperty(L"Id", nullptr, id);
    EXPECT_EQ(std::wstring(c.after), id.ToString().GetString()) << c.typed;
  }
  EXPECT_FALSE(owner.printed.empty());
  EXPECT_EQ(std::wstring(L"The component name \"DataObject1\"is already exist."), owner.printed[0]);
}

TEST(ObjectPageModel, UndoOfADeletionBringsTheObjectBackWithItsContents) {
  FakeObjectOwner owner;
  Qz_XmlDOM doc(65001);
  ASSERT_TRUE(doc.LoadXML(L"<DataObject ID=\"gdo1\"><Contents><items><item code=\"1\"/></items></Contents></DataObject>"));
  auto* read = new Qz_DataObject;
  read->LoadXML(doc.GetRootList().GetItem(0));
  owner.dataObjects.Add(read);
  NxdObjectPageModel m(&owner, kPageDataObjects);
  m.ReloadList();
  const std::wstring before = static_cast<Qz_DataObject*>(m.GetObject(0))->GetContents().GetString();
  m.SelectOnly(0);
  ASSERT_TRUE(m.DeleteSelected());
  EXPECT_EQ(0, m.GetCount());
  ASSERT_TRUE(m.Undo());
  ASSERT_EQ(Names_({L"gdo1"}), Names(m));
  EXPECT_EQ(before, static_cast<Qz_DataObject*>(m.GetObject(0))->GetContents().GetString());
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(0, m.GetCount());
  EXPECT_EQ(0, owner.dataObjects.Count());
}

// The page is modified while its state differs from the saved one, so an
// undo after a save is a change, and undo then redo is none.
TEST(ObjectPageModel, ModifiedFollowsTheStateNotTheNumberOfSteps) {
  FakeObjectOwner owner;
  NxdObjectPageModel m(&owner, kPageDataObjects);
  EXPECT_FALSE(m.IsModified());
  m.AddObject();
  EXPECT_TRUE(m.IsModified());
  m.MarkSaved();
  EXPECT_FALSE(m.IsModified());
  ASSERT_TRUE(m.Undo());
  EXPECT_TRUE(m.IsModified());
  ASSERT_TRUE(m.Redo());
  EXPECT_FALSE(m.IsModified());
  // A new step empties the redo list.
  ASSERT_TRUE(m.Undo());
  m.AddObject();
  EXPECT_FALSE(m.CanRedo());
  EXPECT_GT(owner.notified, 0);
}

TEST(ObjectPageModel, PastedNamesThatAreTakenGetANumberAndOnlyTheLastIsSelected) {
  FakeObjectOwner owner;
  NxdObjectPageModel m(&owner, kPageDataObjects);
  struct Case {
    const wchar_t* doc;
    Names_ after;
  } cases[] = {
      {L"<DataObjects><DataObject ID=\"A\"/><DataObject Id=\"B\"/></DataObjects>", {L"A", L"B"}},
      {L"<DataObjects><DataObject id=\"A\"/></DataObjects>", {L"A", L"B", L"A_0"}},
      {L"<DataObject ID=\"A\"/>", {L"A", L"B", L"A_0", L"A_1"}},  // no root: the top level
      {L"<Other/>", {L"A", L"B", L"A_0", L"A_1"}},                // nothing to paste
  };
  for (const Case& c : cases) {
    EXPECT_EQ(1, m.PasteText(c.doc)) << c.doc;
    EXPECT_EQ(c.after, Names(m)) << c.doc;
  }
  EXPECT_EQ(1, m.GetSelectedCount());
  EXPECT_TRUE(m.IsSelected(3));
  EXPECT_EQ(0, m.PasteText(L"<DataObjects>"));  // not XML
}

// A ".dto" file holds the objects as they write themselves, so what comes
// back has the contents the exported objects had.
TEST(ObjectPageModel, DtoFileRoundTripsIdsAndContents) {
  const fs::path folder = fs::temp_directory_path() / L"nxd_dto_roundtrip";
  fs::remove_all(folder);
  fs::create_directories(folder);
  FakeObjectOwner owner;
  NxdObjectPageModel m(&owner, kPageDataObjects);
  ASSERT_EQ(1, m.PasteText(L"<DataObjects><DataObject ID=\"gdo1\"><Contents><items><item code=\"1\"/>"
                           L"<item code=\"\xD55C\"/></items></Contents></DataObject>"
                           L"<DataObject ID=\"gdo2\"/></DataObjects>"));
  for (int i = 0; i < m.GetCount(); ++i) m.SetSelected(i, 1);
  const std::wstring contents1 = static_cast<Qz_DataObject*>(m.GetObject(0))->GetContents().GetString();
  ASSERT_NE(std::wstring::npos, contents1.find(L"\xD55C"));
  const fs::path file = folder / L"objects";  // no extension: ".dto" is added
  ASSERT_EQ(1, m.ExportTo(file.wstring().c_str()));
  ASSERT_TRUE(fs::exists(folder / L"objects.dto"));

  FakeObjectOwner other;
  NxdObjectPageModel back(&other, kPageDataObjects);
  ASSERT_EQ(1, back.ImportFrom((folder / L"objects.dto").wstring().c_str()));
  ASSERT_EQ(Names_({L"gdo1", L"gdo2"}), Names(back));
  EXPECT_EQ(contents1, static_cast<Qz_DataObject*>(back.GetObject(0))->GetContents().GetString());
  // Imported again into the same page: new names, nothing replaced.
  ASSERT_EQ(1, back.ImportFrom((folder / L"objects.dto").wstring().c_str()));
  EXPECT_EQ(Names_({L"gdo1", L"gdo2", L"gdo1_0", L"gdo2_0"}), Names(back));
  EXPECT_EQ(0, back.ImportFrom((folder / L"missing.dto").wstring().c_str()));
  fs::remove_all(folder);
}

TEST(ObjectPageModel, ReadOnlyPagesChangeNothing) {
  FakeObjectOwner owner;
  NxdObjectPageModel m(&owner, kPageServiceObjects);
  m.AddObject();
  m.SetReadOnly(1);
  m.SelectOnly(0);
  EXPECT_TRUE(m.AddObject().IsEmpty());
  EXPECT_EQ(0, m.DeleteSelected());
  EXPECT_EQ(0, m.Undo());
  EXPECT_EQ(1, m.PasteText(L"<ServiceObjects><ServiceObject ID=\"x\"/></ServiceObjects>"));
  EXPECT_EQ(Names_({L"ServiceObject0"}), Names(m));
}

TEST(ObjectPageModel, ListingAnObjectTwicePrintsTheDuplicateMessage) {
  FakeObjectOwner owner;
  owner.CreateObject(kPageServiceObjects, L"ws");
  owner.CreateObject(kPageServiceObjects, L"WS");
  NxdObjectPageModel m(&owner, kPageServiceObjects);
  m.ReloadList();
  EXPECT_EQ(Names_({L"ws"}), Names(m));
  ASSERT_EQ(1u, owner.printed.size());
  EXPECT_EQ(std::wstring(L"WebSvcObject \"WS\" is already exist."), owner.printed[0]);
}

TEST(ObjectPageModel, AnEventBindingIsOneUndoStep) {
  FakeObjectOwner owner;
  NxdObjectPageModel m(&owner, kPageDataObjects);
  m.AddObject();
  m.SelectOnly(0);
  Qz_WString function(L"loaded(obj)");
  ASSERT_EQ(1, m.SetSelectedEventFunction(L"OnLoadCompleted", function));
  EXPECT_EQ(std::wstring(L"loaded"), function.GetString());  // cut at its "("
  EXPECT_EQ(std::wstring(L"loaded"), m.GetEntry(0)->GetEventFunction(L"OnLoadCompleted").GetString());
  m.MarkSaved();
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(std::wstring(L""), m.GetEntry(0)->GetEventFunction(L"OnLoadCompleted").GetString());
  EXPECT_TRUE(m.IsModified());
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(std::wstring(L"loaded"), m.GetEntry(0)->GetEventFunction(L"OnLoadCompleted").GetString());
  EXPECT_FALSE(m.IsModified());
}

// A registered web service dropped on the web-service page: a new object
// of its name takes its address (one undo step that Undo takes back
// whole); dropped again on that object the address is refreshed; a name
// that is listed elsewhere or borne by another object makes nothing.
TEST(ObjectPageModel, ADroppedWebServiceMakesOrUpdatesItsObjectWithTheWsdl) {
  FakeObjectOwner owner;
  owner.others = {L"dsTaken"};
  NxdObjectPageModel m(&owner, kPageServiceObjects);
  ASSERT_EQ(std::wstring(L"ServiceObject0"), m.AddObject().GetString());
  const std::vector<NxdObjectPageModel::RegisteredService> registered = {
      {L"Calc", L"http://127.0.0.1:18080/calc.asmx?WSDL"}, {L"dsTaken", L"http://127.0.0.1:18080/t?WSDL"}};
  auto wsdl = [&](const wchar_t* name) {
    const int i = m.FindIndex(name);
    Qz_Variant v;
    if (i >= 0) m.GetEntry(i)->GetProperty(L"WSDL", nullptr, v, 0);
    return std::wstring(i < 0 ? L"<none>" : v.ToString().GetString());
  };
  struct Case {
    const wchar_t* name;
    int hit;
    int result;
    Names_ listed;
    const wchar_t* message;  // the last printed line, or null
  } cases[] = {
      {L"Calc", -1, 1, {L"ServiceObject0", L"Calc"}, nullptr},
      // Listed already, dropped on another object: nothing to take.
      {L"CALC", 0, 1, {L"ServiceObject0", L"Calc"}, L"WebSvcObject \"CALC\" is already exist."},
      {L"Calc", -1, 0, {L"ServiceObject0", L"Calc"}, L"WebSvcObject \"Calc\" is already exist."},
      {L"dsTaken", -1, 0, {L"ServiceObject0", L"Calc"}, L"The component name \"dsTaken\"is already exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.printed.clear();
    EXPECT_EQ(c.result, m.DropWebService(c.name, c.hit, registered));
    EXPECT_EQ(c.listed, Names(m));
    if (c.message) {
      ASSERT_FALSE(owner.printed.empty());
      EXPECT_EQ(std::wstring(c.message), owner.printed.back());
    } else {
      EXPECT_TRUE(owner.printed.empty());
    }
  }
  EXPECT_EQ(L"http://127.0.0.1:18080/calc.asmx?WSDL", wsdl(L"Calc"));
  EXPECT_EQ(L"", wsdl(L"ServiceObject0"));
  EXPECT_TRUE(m.IsSelected(0));  // the object under the last drop point
  // Dropped on its own object after the address changed: refreshed.
  m.SelectOnly(1);
  Qz_WString other(L"http://127.0.0.1:18080/old?WSDL");
  ASSERT_EQ(1, m.SetSelectedProperty(L"WSDL", other, 0, 1));
  EXPECT_EQ(1, m.DropWebService(L"Calc", 1, registered));
  EXPECT_EQ(L"http://127.0.0.1:18080/calc.asmx?WSDL", wsdl(L"Calc"));
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(L"http://127.0.0.1:18080/old?WSDL", wsdl(L"Calc"));
  ASSERT_TRUE(m.Undo());
  ASSERT_TRUE(m.Undo());  // the first drop: the object and its address go together
  EXPECT_EQ(Names_({L"ServiceObject0"}), Names(m));
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(L"http://127.0.0.1:18080/calc.asmx?WSDL", wsdl(L"Calc"));
  // The data-object page takes no web services.
  NxdObjectPageModel data(&owner, kPageDataObjects);
  EXPECT_EQ(0, data.DropWebService(L"Calc", -1, registered));
  EXPECT_EQ(0, data.GetCount());
}

}  // namespace
