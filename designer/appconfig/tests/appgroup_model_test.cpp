// The application and data group editors' models on a copy of the fixture
// project: the AppGroups section after scripted edits compared whole
// (attribute order, session and log never written, Language removed for
// -1, "Local DB" stored as LDB), the pending changes, refused names, and
// the files: a folder change that moves the group's files, a move that
// would meet a file of the target (nothing moves, nothing is written),
// scripts rewritten with the byte-order mark of UTF-8, and "file" groups
// left alone.
#include <gtest/gtest.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <map>
#include <memory>

#include "NxdAppGroupEdit.h"
#include "NxdDataGroupEdit.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellUtil.h"
#include "NxdStartXml.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace fs = std::filesystem;

namespace {

// Serialises one element by copying it into a list of its own and saving that, so a section can be
// compared as a single string. A null element leaves the list empty instead of being dereferenced.
std::wstring Xml(const Qz_DOMElement* e) {
  Qz_DOMElemList one;
  if (e) one.Insert(0, *e);
  Qz_WString text;
  one.Save(text, 0, 1);
  return text.GetString();
}

// The explorer as records: one per AppGroup entry, the data tree as names.
class FakeHost : public INxdGroupEditHost {
 public:
  // The host owns the records and scripts and hands out raw pointers to them. These stay valid
  // when a vector grows, since only the unique_ptrs move, but a record's pointer dies with
  // DeleteAppGroupItem.
  std::vector<std::unique_ptr<ProjectGroupItem>> records;
  std::vector<std::unique_ptr<ProjectScriptItem>> scripts;
  // Apart from dataItems, which stands for the data tree, these are logs in call order that the
  // tests read to check what was asked, printed and reloaded.
  std::vector<std::wstring> dataItems, asked, printed, reloaded;
  // Given to every question until a test changes it, so by default each confirmation goes through.
  int answer = IDYES;
  // Setting one of these to FALSE plays windows or documents that refuse to close, which must stop
  // a save before it writes.
  BOOL closeWindows = TRUE, closeAll = TRUE;
  std::map<std::wstring, std::wstring> descriptions;

  std::vector<ProjectGroupItem*> GetAppGroupRecords() override {
    std::vector<ProjectGroupItem*> out;
    for (auto& r : records) out.push_back(r.get());
    return out;
  }
  void SetAppGroupItemText(ProjectGroupItem*, LPCWSTR) override {}
  void SetAppGroupItemImage(ProjectGroupItem*, int) override {}
  // Erasing destroys the record, so the caller's pointer dangles afterwards. The loop runs on and
  // skips the entry that slides into the freed slot, which is harmless because a record is held by
  // one entry at most.
  void DeleteAppGroupItem(ProjectGroupItem* record) override {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].get() == record) records.erase(records.begin() + i);
  }
  // Takes ownership of the raw pointer, so the record must come from new and the caller must not
  // delete it.
  void AddAppGroupItem(ProjectGroupItem* record) override { records.emplace_back(record); }
  void ReloadAppGroupItems(ProjectGroupItem* record) override { reloaded.push_back((LPCWSTR)record->m_strName); }
  std::vector<std::wstring> images;
  // Logs each call as the group's name plus a sign, for example "Main+" with a resource and "Web-"
  // without one, so one vector comparison checks names, flags and order together.
  void UpdateAppGroupImages(ProjectGroupItem* record, BOOL withResource) override {
    images.push_back(std::wstring(record->m_strName) + (withResource ? L"+" : L"-"));
  }
  void SortAppGroupItems() override {}
  std::vector<std::unique_ptr<ProjectFormItem>> forms;
  std::vector<ProjectFormItem*> GetGroupForms(ProjectGroupItem* record) override {
    std::vector<ProjectFormItem*> out;
    for (auto& f : forms)
      if (f->m_pOwner == record) out.push_back(f.get());
    return out;
  }
  std::vector<ProjectScriptItem*> GetGroupScripts(ProjectGroupItem* record) override {
    std::vector<ProjectScriptItem*> out;
    for (auto& s : scripts)
      if (s->m_pOwner == record) out.push_back(s.get());
    return out;
  }
  // Scripts count as closed throughout, so no test here reaches the handling of an open script; an
  // open form is played through m_hOpenFrame instead.
  BOOL IsScriptOpen(ProjectScriptItem*) override { return FALSE; }
  BOOL CloseGroupWindows(ProjectGroupItem*) override { return closeWindows; }
  BOOL CloseAllDocuments() override { return closeAll; }
  BOOL LoadForm(ProjectFormItem*) override { return FALSE; }
  // Renames the first entry that matches without regard to case and keeps its position, which lets
  // a test check the order of the tree. FALSE means no entry had the old name.
  BOOL RenameDataGroupItem(LPCWSTR oldName, LPCWSTR newName, LPCWSTR) override {
    for (auto& d : dataItems)
      if (_wcsicmp(d.c_str(), oldName) == 0) {
        d = newName;
        return TRUE;
      }
    return FALSE;
  }
  void DeleteDataGroupItem(LPCWSTR name) override {
    for (size_t i = 0; i < dataItems.size(); ++i)
      if (_wcsicmp(dataItems[i].c_str(), name) == 0) dataItems.erase(dataItems.begin() + i);
  }
  void AddDataGroupItem(Qz_AppGroup* live, LPCWSTR) override { dataItems.push_back(live->GetName().GetString()); }
  // Looking up a name that has no description inserts an empty one, so the map also grows by
  // reading; tests should compare single entries and not its size.
  CString GetDescription(BOOL, LPCWSTR name) override { return descriptions[name].c_str(); }
  BOOL SetDescription(BOOL, LPCWSTR name, LPCWSTR text) override {
    descriptions[name] = text;
    return TRUE;
  }
  int Ask(LPCWSTR text, UINT) override {
    asked.push_back(text);
    return answer;
  }
  void PrintMessage(LPCWSTR text) override { printed.push_back(text); }
};

// A copy of the fixture with its Start XML read and its runtime groups.
struct Project {
  // The declaration order matters: dir is built from folder, so folder must come first.
  // Destruction runs in reverse, so the host's records, which point into the document and the
  // runtime, go before either of them.
  shelltest::TempFolder folder{L"appgroup_model"};
  fs::path dir = folder.path() / L"project";
  ProjectRecord record;
  std::unique_ptr<Qz_PlatformGlobal> global;
  FakeHost host;

  Project() {
    // The copy must exist before the paths below are used. The same Start XML is then read twice,
    // once as the document of the record and once by the runtime, so tests check both after a
    // save.
    modeltest::CopyFixture(dir);
    record.m_strName = L"Fixture";
    record.m_strStartXml = (dir / L"start.xml").wstring().c_str();
    record.m_strFolder = dir.wstring().c_str();
    record.m_strDevice = L"PC";
    EXPECT_TRUE(LoadProjectStartXml(&record));
    global.reset(new Qz_PlatformGlobal(record.m_strStartXml));
    EXPECT_EQ(0, global->LoadStartXml());
    record.m_pGlobal = global.get();
    Qz_DOMElement* groups = Groups();
    // EXPECT does not leave the constructor, so a failed load gets this far with no section; the
    // null test then yields an empty host instead of a crash.
    for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
      Qz_DOMElement* e = groups->GetChildElement(i);
      CString prefix = e->GetAttrStr(L"Prefix").GetString();
      if (e->GetTag().CompareNoCase(L"DataGroup") == 0) {
        // Data groups are only names in the fake tree. Application groups get a full record below,
        // tied to their element in the document and to the runtime group of the same prefix.
        host.dataItems.push_back((LPCWSTR)prefix);
        continue;
      }
      auto r = std::make_unique<ProjectGroupItem>();
      r->m_strName = prefix;
      r->m_strType = e->GetAttrStr(L"Type").GetString();
      r->m_strCharset = e->GetAttrStr(L"CodePage").GetString();
      r->m_pElement = e;
      r->m_pProject = &record;
      r->m_pAppGroup = global->GetAppGroupList()->GetItem(prefix);
      host.records.push_back(std::move(r));
    }
  }
  // The runtime is destroyed before the record because it is declared after it, so the pointer is
  // cleared first and the record never holds a freed one.
  ~Project() { record.m_pGlobal = nullptr; }
  // Searches the document anew on each call, so a comparison after a save sees the section as it
  // is then and not a pointer kept from before. The result is null when there is no section.
  Qz_DOMElement* Groups() { return record.GetStartXml()->GetRootList().FindTagRecurs(L"AppGroups"); }
  ProjectGroupItem* Record(LPCWSTR name) {
    for (auto& r : host.records)
      if (r->m_strName.CompareNoCase(name) == 0) return r.get();
    return nullptr;
  }
  std::wstring Dir() const { return dir.wstring(); }
};

}  // namespace

TEST(AppGroupModel, FolderNormalisation) {
  // The rule behind the cases: text starting with a scheme is kept whole, otherwise the kind of
  // the last separator is appended unless it already ends the text. So "a/b\c" gains a backslash,
  // and "grp", which has no separator, stays as it is.
  struct Case {
    const wchar_t *in, *out;
  } cases[] = {
      {L"", L""},
      {L"http://host/app", L"http://host/app"},
      {L"HTTPS://host/app", L"HTTPS://host/app"},
      {L"ftp://host/app", L"ftp://host/app"},
      {L"C:\\apps\\grp", L"C:\\apps\\grp\\"},
      {L"D:\\a\\b\\", L"D:\\a\\b\\"},
      {L"apps/grp", L"apps/grp/"},
      {L"a/b\\c", L"a/b\\c\\"},
      {L"grp", L"grp"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::wstring(c.out), (LPCWSTR)NormalizeFolderUrl(c.in)) << c.in;
}

TEST(AppGroupModel, LanguageAndCacheLevelTexts) {
  // 0x430 is 1072. The table accepts more than one name for it: "sutu" is understood on input, in
  // any case, while the name shown is "Sesotho". An unknown name gives -1, and -1 shows as empty
  // text.
  EXPECT_EQ(L"Sesotho", std::wstring(NxdLanguageNameOf(0x430)));
  EXPECT_EQ(0x430, NxdLanguageLcidOf(L"sutu"));
  EXPECT_EQ(-1, NxdLanguageLcidOf(L"Klingon"));
  EXPECT_EQ(L"", std::wstring(NxdLanguageNameOf(-1)));
  EXPECT_EQ(172u, NxdLanguageNames().size());
  // Level 1 has an empty text of its own, and a level out of range, such as 7, is shown as empty
  // too, so empty text alone does not tell the two apart.
  const wchar_t* texts[] = {L"none", L"", L"static", L"session", L"dynamic"};
  for (int level = 0; level <= 4; ++level) EXPECT_EQ(std::wstring(texts[level]), (LPCWSTR)NxdCacheLevelText(level));
  EXPECT_EQ(L"", std::wstring(NxdCacheLevelText(7)));
  EXPECT_EQ(2, NxdCacheLevelOfText(L"Static"));
}

// Scripted edits of the fixture's groups, the section compared whole.
TEST(AppGroupModel, ScriptedEditsWriteTheAppGroupsSection) {
  // The editor works through pointers to the record and the host, so the project must be declared
  // first and outlive it.
  Project p;
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  ASSERT_EQ(2, edit.Count());
  EXPECT_FALSE(edit.HasPendingChanges());
  int main = edit.Find(L"Main");
  ASSERT_GE(main, 0);
  EXPECT_EQ(L"Main forms", std::wstring(edit.ShowValue(main, NxdAppGroupEdit::kBasic, L"Title")));
  EXPECT_EQ(L"forms/", std::wstring(edit.ShowValue(main, NxdAppGroupEdit::kScript, L"Base URL")));
  // The cell lists only the identifiers joined by commas; the values "Orders" and "100" appear
  // again in the XML below.
  EXPECT_EQ(L"gMainTitle,gMainLimit", std::wstring(edit.ShowValue(main, NxdAppGroupEdit::kVariables, L"Variables")));
  EXPECT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Title", L"Main screens"));
  EXPECT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Cache Level", L"none"));
  EXPECT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Language", L"Sutu"));
  // The same property name exists on several pages and each page writes to its own element: kBasic
  // to AppGroup, kScript to Script, kResource to Resource. That is why the three cache levels can
  // differ.
  EXPECT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kScript, L"Cache Level", L"dynamic"));
  // The resource had "static" before. Session is stored by leaving the attribute out, so the
  // expected Resource element has no CacheLevel at all.
  EXPECT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kResource, L"Cache Level", L"session"));
  EXPECT_FALSE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Extension", L"LOG"));
  // names: another row's (any case), a digit first, a blank
  EXPECT_FALSE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Prefix", L"web"));
  EXPECT_FALSE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Prefix", L"1main"));
  EXPECT_FALSE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Prefix", L"ma in"));
  EXPECT_TRUE(edit.HasPendingChanges());
  // the Web group gets no CodePage of its own ... and a language not in the table
  int web = edit.Find(L"Web");
  // An unknown language is accepted as -1 and an unknown charset is accepted as well. Neither
  // reaches the file: the expected Web element has no Language and no CodePage.
  EXPECT_TRUE(edit.SetValue(web, NxdAppGroupEdit::kBasic, L"Language", L"Klingon"));
  EXPECT_TRUE(edit.SetValue(web, NxdAppGroupEdit::kBasic, L"CodePage", L"no-such-charset"));
  // two new groups, the second deleted again; the third takes its number
  int first = edit.AddNewGroup();
  EXPECT_EQ(L"appgrp0", std::wstring(edit.Row(first)->group->GetName().GetString()));
  int second = edit.AddNewGroup();
  EXPECT_EQ(L"appgrp1", std::wstring(edit.Row(second)->group->GetName().GetString()));
  EXPECT_TRUE(edit.DeleteGroup(edit.Find(L"appgrp1")));
  EXPECT_EQ(L"appgrp1", std::wstring(edit.Row(edit.AddNewGroup())->group->GetName().GetString()));
  EXPECT_TRUE(edit.DeleteGroup(edit.Find(L"appgrp1")));
  // The row is looked up by name again because rows have been added and deleted since its index
  // was returned.
  int added = edit.Find(L"appgrp0");
  // Typed without a final slash, the two folders are stored as "apps/new/" and "apps/new/js/",
  // following the rule for separators tested above.
  EXPECT_TRUE(edit.SetValue(added, NxdAppGroupEdit::kScript, L"Base URL", L"apps/new"));
  EXPECT_TRUE(edit.SetValue(added, NxdAppGroupEdit::kScript, L"Script URL", L"apps/new/js"));
  EXPECT_TRUE(edit.SetValue(added, NxdAppGroupEdit::kBasic, L"Language", L"Korean"));
  EXPECT_TRUE(edit.SetValue(added, NxdAppGroupEdit::kBasic, L"CodePage", L"utf-8"));
  EXPECT_TRUE(edit.SetValue(added, NxdAppGroupEdit::kBasic, L"Description", L"new screens"));
  Qz_VariableList vars;
  vars.AddStr(L"gNew", L"7");
  edit.SetVariables(added, vars);
  ASSERT_TRUE(edit.Save());
  EXPECT_FALSE(edit.HasPendingChanges());
  // Saving gives the Web group its default base folder. The expected text asks the model for that
  // folder instead of spelling it out, and the trailing backslash is then cut off and replaced by
  // its reference.
  CString webBase = NxdAppGroupEdit::DefaultBaseFolder(&p.record, L"Web");
  // the XML writer writes a backslash before the closing quote as a reference
  std::wstring webAttr = std::wstring(webBase).substr(0, webBase.GetLength() - 1) + L"&#92;";
  // Comparing the whole section also covers what must not change: the two DataGroup elements come
  // out untouched by this editor, and the new group is appended after them. Its description is
  // missing here because it is kept by the host and not in the XML.
  std::wstring expected =
      L"<AppGroups>"
      L"<AppGroup Prefix=\"Main\" Title=\"Main screens\" Type=\"Form\" CacheLevel=\"none\" Ext=\"xml\" Version=\"1000\" "
      L"Language=\"1072\" CodePage=\"949\">"
      L"<Script Baseurl=\"forms/\" ScriptUrl=\"scripts/\" CacheLevel=\"dynamic\" Ext=\"js\"/>"
      L"<Resource Url=\"res/main.res\" Ext=\"res\"/>"
      L"<Variables><Var Id=\"gMainTitle\" Value=\"Orders\"/><Var Id=\"gMainLimit\" Value=\"100\"/></Variables>"
      L"</AppGroup>"
      L"<AppGroup Prefix=\"Web\" Title=\"Web pages\" Type=\"file\" CacheLevel=\"none\" Ext=\"htm\" Version=\"1000\">"
      L"<Script Baseurl=\"" + webAttr + L"\"/>"
      L"</AppGroup>"
      L"<DataGroup Prefix=\"Svc\" Baseurl=\"http://127.0.0.1:18080/svc/\" CacheLevel=\"none\" Ext=\"jsp\" Version=\"1000\" "
      L"CodePage=\"949\" Language=\"ko\" Type=\"JSP\" TrMethod=\"post\" Streamver=\"3100\"/>"
      L"<DataGroup Prefix=\"Local\" Baseurl=\"lite://Local::\" CacheLevel=\"none\" Ext=\"\" Version=\"1000\" CodePage=\"949\" "
      L"Type=\"LDB\"/>"
      L"<AppGroup Prefix=\"appgrp0\" Type=\"form\" Version=\"1000\" Language=\"1042\" CodePage=\"utf-8\">"
      L"<Script Baseurl=\"apps/new/\" ScriptUrl=\"apps/new/js/\"/>"
      L"<Variables><Var Id=\"gNew\" Value=\"7\"/></Variables>"
      L"</AppGroup>"
      L"</AppGroups>";
  EXPECT_EQ(expected, Xml(p.Groups()));
  // the folders exist, the runtime and the tree know the new group, its description is stored
  EXPECT_TRUE(fs::is_directory(p.dir / L"apps" / L"new" / L"js"));
  EXPECT_TRUE(fs::is_directory(std::wstring(webBase)));
  ASSERT_NE(nullptr, p.global->GetAppGroupList()->GetItem(L"appgrp0"));
  EXPECT_NE(nullptr, p.Record(L"appgrp0"));
  EXPECT_EQ(L"new screens", p.host.descriptions[L"appgrp0"]);
  // The runtime group already has the new language (1072, typed as "Sutu"), so a save updates the
  // live object without reloading the file.
  EXPECT_EQ(1072, p.global->GetAppGroupList()->GetItem(L"Main")->GetLCID());
  EXPECT_TRUE(p.host.asked.empty()) << "no folder of an existing group changed";
  // The new group comes first, then the existing rows in their order. Only Main has a Resource
  // element, hence the single plus sign.
  EXPECT_EQ((std::vector<std::wstring>{L"appgrp0-", L"Main+", L"Web-"}), p.host.images);
  // a second write of the same rows changes nothing
  ASSERT_TRUE(edit.Save());
  EXPECT_EQ(expected, Xml(p.Groups()));
}

TEST(AppGroupModel, RenameTypeChangeDeleteAndCheckBeforeChange) {
  Project p;
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  int main = edit.Find(L"Main");
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"Prefix", L"Front"));
  // Find goes by the edited names, so the row answers to "Front" from here on, before anything has
  // been saved.
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Front"), NxdAppGroupEdit::kBasic, L"Type", L"js"));
  ASSERT_TRUE(edit.DeleteGroup(edit.Find(L"Web")));
  // the documents refuse to close: nothing at all is written, the deletion included
  std::wstring before = Xml(p.Groups());
  p.host.closeAll = FALSE;
  EXPECT_FALSE(edit.Save());
  EXPECT_EQ(before, Xml(p.Groups()));
  // DeleteGroup only marks the deletion. The record and the runtime group are removed during Save,
  // so a refused save leaves both usable.
  EXPECT_NE(nullptr, p.Record(L"Web"));
  EXPECT_NE(nullptr, p.global->GetAppGroupList()->GetItem(L"Web"));
  p.host.closeAll = TRUE;
  // The same editor is saved again without repeating the edits: a failed save keeps the rename,
  // the type change and the deletion pending.
  ASSERT_TRUE(edit.Save());
  std::wstring after = Xml(p.Groups());
  EXPECT_NE(std::wstring::npos, after.find(L"<AppGroup Prefix=\"Front\" Title=\"Main forms\" Type=\"js\""));
  EXPECT_NE(std::wstring::npos, after.find(L"<Script Baseurl=\"forms/\" Ext=\"js\"/>")) << after << L": no ScriptUrl for js";
  EXPECT_NE(std::wstring::npos, after.find(L"<Resource Url=\"res/main.res\" CacheLevel=\"static\" Ext=\"res\"/>"));
  EXPECT_EQ(std::wstring::npos, after.find(L"Prefix=\"Web\""));
  EXPECT_EQ(nullptr, p.Record(L"Web"));
  EXPECT_EQ(nullptr, p.global->GetAppGroupList()->GetItem(L"Web"));
  ASSERT_NE(nullptr, p.Record(L"Front"));
  EXPECT_EQ(L"js", std::wstring(p.Record(L"Front")->m_strType));
  EXPECT_TRUE(fs::exists(p.dir / L"forms" / L"main.xml")) << "a rename moves no file";
}

TEST(AppGroupModel, BaseFolderChangeMovesTheFilesOnRequest) {
  Project p;
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  int main = edit.Find(L"Main");
  // only the letter case: nothing asked
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kScript, L"Base URL", L"FORMS/"));
  ASSERT_TRUE(edit.Save());
  EXPECT_TRUE(p.host.asked.empty());
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kScript, L"Base URL", L"screens/"));
  // Two folders of one group change in one save, which must lead to one question naming both and
  // not to two questions.
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kScript, L"Script URL", L"screens/js"));
  ASSERT_TRUE(edit.Save());
  ASSERT_EQ(1u, p.host.asked.size());
  EXPECT_EQ(L"Base URL, Script URL of \"Main\" has been changed. \nWould you like to move the files to the Base URL, Script URL?",
            p.host.asked[0]);
  for (const wchar_t* f : {L"main.xml", L"orders.xml", L"popup.xml"}) {
    EXPECT_TRUE(fs::exists(p.dir / L"screens" / f)) << f;
    EXPECT_FALSE(fs::exists(p.dir / L"forms" / f)) << f;
  }
  EXPECT_TRUE(fs::exists(p.dir / L"screens" / L"js" / L"common.js"));
  EXPECT_FALSE(fs::exists(p.dir / L"scripts" / L"common.js"));
  EXPECT_NE(std::wstring::npos, Xml(p.Groups()).find(L"<Script Baseurl=\"screens/\" ScriptUrl=\"screens/js/\""));
  EXPECT_EQ(L"screens/", std::wstring(p.global->GetAppGroupList()->GetItem(L"Main")->GetBaseURL(0).GetString()));
  // The log spans both saves, so the change of case and the move of two folders together cause a
  // single reload of the group.
  EXPECT_EQ(1u, std::count(p.host.reloaded.begin(), p.host.reloaded.end(), std::wstring(L"Main")));
}

TEST(AppGroupModel, AMoveThatMeetsAFileMovesNothingAndWritesNothing) {
  Project p;
  fs::create_directories(p.dir / L"screens");
  // Only orders.xml is in the way; main.xml and popup.xml would find their places free. They must
  // stay all the same, since a partial move would split the group over two folders.
  shelltest::WriteBytes(p.dir / L"screens" / L"orders.xml", "mine");
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  int main = edit.Find(L"Main");
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kScript, L"Base URL", L"screens/"));
  std::wstring before = Xml(p.Groups());
  EXPECT_FALSE(edit.Save());
  EXPECT_EQ(before, Xml(p.Groups()));
  // The file in the target keeps its content, so a conflict never ends in an overwrite, even
  // though the user answered Yes to the move.
  EXPECT_EQ("mine", shelltest::ReadBytes(p.dir / L"screens" / L"orders.xml"));
  EXPECT_FALSE(fs::exists(p.dir / L"screens" / L"main.xml"));
  EXPECT_TRUE(fs::exists(p.dir / L"forms" / L"main.xml"));
  EXPECT_TRUE(fs::exists(p.dir / L"forms" / L"orders.xml"));
  ASSERT_EQ(1u, p.host.printed.size());
  // The message names the file by its source path and not by the one it collides with.
  EXPECT_EQ(L"File Copy Error - " + (p.dir / L"forms" / L"orders.xml").wstring(), p.host.printed[0]);
  // answered No, the folder is written and the files stay
  p.host.answer = IDNO;
  ASSERT_TRUE(edit.Save());
  EXPECT_NE(std::wstring::npos, Xml(p.Groups()).find(L"<Script Baseurl=\"screens/\""));
  EXPECT_TRUE(fs::exists(p.dir / L"forms" / L"main.xml"));
}

TEST(AppGroupModel, CodePageChangeRewritesScriptsButNeverAFileGroup) {
  Project p;
  // a Korean script of the Main group (code page 949) and a file of the Web group
  const std::string hangul = "// \xC7\xD1\n";  // U+D55C in 949
  shelltest::WriteBytes(p.dir / L"scripts" / L"ko.js", hangul);
  shelltest::WriteBytes(p.dir / L"web.htm", hangul);
  // The owner given here is what GetGroupScripts filters by, so it decides whose code page change
  // reaches the file.
  auto script = std::make_unique<ProjectScriptItem>(p.Record(L"Main"));
  script->m_strPath = (p.dir / L"scripts" / L"ko.js").wstring().c_str();
  // The record tells which code page the bytes on disk are in, and it has to match what was
  // written above for the conversion to read them correctly.
  script->m_nCodePage = 949;
  p.host.scripts.push_back(std::move(script));
  auto webFile = std::make_unique<ProjectScriptItem>(p.Record(L"Web"));
  webFile->m_strPath = (p.dir / L"web.htm").wstring().c_str();
  webFile->m_nCodePage = 949;
  p.host.scripts.push_back(std::move(webFile));
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Main"), NxdAppGroupEdit::kBasic, L"CodePage", L"utf-8"));
  // The Web group's code page really changes too, so its untouched file shows that the type "file"
  // is what prevents the rewrite.
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Web"), NxdAppGroupEdit::kBasic, L"CodePage", L"euc-kr"));
  ASSERT_TRUE(edit.Save());
  // EF BB BF is the byte-order mark. The two bytes C7 D1 become U+D55C, which UTF-8 writes as the
  // three bytes ED 95 9C; the ASCII part stays the same.
  EXPECT_EQ("\xEF\xBB\xBF// \xED\x95\x9C\n", shelltest::ReadBytes(p.dir / L"scripts" / L"ko.js"));
  // The record must follow the file, or the next change of code page would read UTF-8 bytes as
  // 949.
  EXPECT_EQ(65001u, p.host.scripts[0]->m_nCodePage);
  EXPECT_EQ(hangul, shelltest::ReadBytes(p.dir / L"web.htm")) << "a file group is never rewritten";
}

TEST(AppGroupModel, RewriteTextForms) {
  shelltest::TempFolder folder(L"appgroup_rewrite");
  FakeHost host;
  fs::path file = folder.path() / L"a.js";
  // A result of 1 means the file was rewritten and 0 that it was left alone. In the third case the
  // file starts with a UTF-8 mark although the caller says 1252, and the mark wins. In the last
  // case C7 is a lead byte of 949 with nothing after it.
  struct Case {
    std::string in;
    UINT from, to;
    int answer, result;
    // The UTF-16 text contains zero bytes, so it is built with an explicit length: two for the
    // mark and two for each letter make 6. Elsewhere a literal is split before "ab", because those
    // letters would be read as further digits of the hex escape.
    std::string out;
  } cases[] = {
      {"ab\xC7\xD1", 949, 65001, IDYES, 1, "\xEF\xBB\xBF" "ab\xED\x95\x9C"},
      {"ab", 1252, 1200, IDYES, 1, std::string("\xFF\xFE" "a\0b\0", 6)},
      {"\xEF\xBB\xBF" "ab\xED\x95\x9C", 1252, 949, IDYES, 1, "ab\xC7\xD1"},
      // a character the new code page cannot keep: asked, and No keeps the file
      {"\xEF\xBB\xBF\xED\x95\x9C", 65001, 1252, IDNO, 0, "\xEF\xBB\xBF\xED\x95\x9C"},
      // bytes that are no text of the code page they are said to be in stay as they are
      {"ab\xC7", 949, 65001, IDYES, 0, "ab\xC7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    shelltest::WriteBytes(file, c.in);
    host.answer = c.answer;
    EXPECT_EQ(c.result, NxdGroupFiles::RewriteText(file.wstring().c_str(), c.from, c.to, &host));
    EXPECT_EQ(c.out, shelltest::ReadBytes(file));
  }
  // The single entry counted is the script itself, so anything a rewrite leaves beside it would
  // raise the number.
  EXPECT_EQ(1u, std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator())) << "no temporary left";
  // a read-only script (not checked out) stays as it is, and the user is told
  shelltest::WriteBytes(file, "ab");
  ASSERT_TRUE(::SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  host.printed.clear();
  EXPECT_EQ(0, NxdGroupFiles::RewriteText(file.wstring().c_str(), 1252, 65001, &host));
  ::SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ("ab", shelltest::ReadBytes(file));
  ASSERT_EQ(1u, host.printed.size());
  // Only the start of the message is fixed, up to and including the path; whatever follows it is
  // left open.
  EXPECT_EQ(0u, host.printed[0].find(L"File save error : " + file.wstring())) << host.printed[0];
  EXPECT_EQ(1u, std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator())) << "no temporary left";
}

TEST(DataGroupModel, ScriptedEditsWriteTheDataGroups) {
  Project p;
  NxdDataGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  ASSERT_EQ(2, edit.Count());
  int svc = edit.Find(L"Svc");
  EXPECT_EQ(L"JSP", std::wstring(edit.ShowValue(svc, L"Type")));
  // The fixture stores "post" here, which is shown as "normal"; the raw value stays in the file
  // until the data groups are saved.
  EXPECT_EQ(L"normal", std::wstring(edit.ShowValue(svc, L"TrMethod")));
  EXPECT_EQ(L"Local DB", std::wstring(edit.ShowValue(edit.Find(L"Local"), L"Type")));
  EXPECT_TRUE(edit.SetValue(svc, L"Type", L"Local DB"));
  // Data groups treat an unknown language differently from application groups: the -1 is written
  // as Language="-1" instead of the attribute being dropped.
  EXPECT_TRUE(edit.SetValue(svc, L"Language", L"Klingon"));
  EXPECT_TRUE(edit.SetValue(svc, L"TrMethod", L"update"));
  EXPECT_TRUE(edit.SetValue(svc, L"Cache Level", L"session"));
  EXPECT_FALSE(edit.SetValue(svc, L"Extension", L"log"));
  // The name clashes with the row "Local", since prefixes are compared without regard to case.
  EXPECT_FALSE(edit.SetValue(svc, L"Prefix", L"LOCAL"));
  EXPECT_TRUE(edit.SetValue(svc, L"Prefix", L"Orders"));
  EXPECT_TRUE(edit.SetValue(svc, L"Description", L"order services"));
  int added = edit.AddNewGroup();
  EXPECT_EQ(L"datagrp0", std::wstring(edit.Row(added)->name));
  // A row that is added and deleted before any save leaves no trace in the XML, the tree or the
  // runtime.
  edit.DeleteGroup(edit.AddNewGroup());
  ASSERT_TRUE(edit.Save());
  // Saving replaces the number 949 by the charset's name. The test asks the library for that name
  // instead of assuming its spelling.
  CString charset = qz_findcharset(949);
  std::wstring ks = (LPCWSTR)charset;
  // Existing attributes keep their order and missing ones are appended, as with Language, TrMethod
  // and Streamver on Local. The empty Ext of Local and the session level of Orders are left out.
  std::wstring expected =
      L"<DataGroup Prefix=\"Orders\" Baseurl=\"http://127.0.0.1:18080/svc/\" Ext=\"jsp\" Version=\"1000\" CodePage=\"" + ks +
      L"\" Language=\"-1\" Type=\"LDB\" TrMethod=\"update\" Streamver=\"3100\"/>"
      L"<DataGroup Prefix=\"Local\" Baseurl=\"lite://Local::\" CacheLevel=\"none\" Version=\"1000\" CodePage=\"" + ks +
      L"\" Type=\"LDB\" Language=\"1042\" TrMethod=\"normal\" Streamver=\"0\"/>"
      L"<DataGroup Prefix=\"datagrp0\" Version=\"1000\" CodePage=\"" + ks +
      L"\" Language=\"-1\" Type=\"ASP\" TrMethod=\"normal\" Streamver=\"0\"/>";
  std::wstring all = Xml(p.Groups());
  // The cut runs from the first DataGroup to the closing tag of the section. It works because the
  // fixture has no AppGroup after its data groups and new ones are appended at the end.
  std::wstring data = all.substr(all.find(L"<DataGroup"));
  data = data.substr(0, data.rfind(L"</AppGroups>"));
  EXPECT_EQ(expected, data);
  EXPECT_EQ((std::vector<std::wstring>{L"Orders", L"Local", L"datagrp0"}), p.host.dataItems);
  EXPECT_NE(nullptr, p.global->GetDataGroupList()->GetItem(L"Orders"));
  EXPECT_EQ(nullptr, p.global->GetDataGroupList()->GetItem(L"Svc"));
  EXPECT_NE(nullptr, p.global->GetDataGroupList()->GetItem(L"datagrp0"));
  // The description is filed under the new prefix, although the row was still called Svc when the
  // section was loaded.
  EXPECT_EQ(L"order services", p.host.descriptions[L"Orders"]);
  // reopened: the stored LDB shows as Local DB
  NxdDataGroupEdit again(&p.record, &p.host, kNameQuiet);
  again.Load();
  EXPECT_EQ(L"Local DB", std::wstring(again.ShowValue(again.Find(L"Orders"), L"Type")));
}

TEST(DataGroupModel, AMissingCodePageChangesNothing) {
  Project p;
  NxdDataGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  edit.DeleteGroup(edit.Find(L"Local"));
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Svc"), L"Version", L"2000"));
  // The number is put straight into the row, past the check that SetValue makes on typed text, so
  // that Save itself has to find it.
  edit.Row(edit.AddNewGroup())->codePage = 59999;  // a code page the system does not have
  std::wstring before = Xml(p.Groups());
  // One bad row stops the whole save. The deletion of Local and the new version of Svc are valid
  // by themselves but must not be written without the rest.
  EXPECT_FALSE(edit.Save());
  EXPECT_EQ(before, Xml(p.Groups()));
  EXPECT_EQ((std::vector<std::wstring>{L"Svc", L"Local"}), p.host.dataItems);
  EXPECT_NE(nullptr, p.global->GetDataGroupList()->GetItem(L"Local"));
  ASSERT_EQ(1u, p.host.asked.size());
  EXPECT_NE(std::wstring::npos, p.host.asked[0].find(L"(59999) is not installed in this system."));
  // an unknown charset typed: code page 0, the line printed, no CodePage written
  int row = edit.Find(L"datagrp0");
  ASSERT_TRUE(edit.SetValue(row, L"CodePage", L"no-such-charset"));
  ASSERT_FALSE(p.host.printed.empty());
  EXPECT_EQ(L"Charset \"no-such-charset\" (0) is not installed in this system. To use it, Open Regional and Language "
            L"Options in Control Panel, and Select a proper Language & Codepage on the Advanced tab.",
            p.host.printed.back());
  // With the bad code page gone, the retry also carries out the deletion that was pending from the
  // first attempt.
  ASSERT_TRUE(edit.Save());
  std::wstring after = Xml(p.Groups());
  // CodePage would stand between Version and Language, as in the new group of the previous test,
  // so finding these two side by side shows that it was not written.
  EXPECT_NE(std::wstring::npos, after.find(L"<DataGroup Prefix=\"datagrp0\" Version=\"1000\" Language=\"-1\""));
  EXPECT_EQ(std::wstring::npos, after.find(L"Prefix=\"Local\""));
}

TEST(AppGroupModel, OpenFilesKeepAGroupAndItsFiles) {
  Project p;
  auto form = std::make_unique<ProjectFormItem>(p.Record(L"Main"));
  // The value is not a real window; being non-null is enough for DeleteGroup to refuse.
  form->m_hOpenFrame = (HWND)1;  // the form's window is open
  p.host.forms.push_back(std::move(form));
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  EXPECT_FALSE(edit.DeleteGroup(edit.Find(L"Main")));
  ASSERT_EQ(1u, p.host.asked.size());
  EXPECT_EQ(L"Unabled to delete the appgroup since file belonged to it was opened.", p.host.asked[0]);
  EXPECT_EQ(2, edit.Count());
  // The refusal comes before the row is touched, so the editor is left with nothing to save.
  EXPECT_FALSE(edit.HasPendingChanges());
  // a code page change whose windows do not close writes nothing
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Main"), NxdAppGroupEdit::kBasic, L"CodePage", L"utf-8"));
  p.host.closeWindows = FALSE;
  std::wstring before = Xml(p.Groups());
  EXPECT_FALSE(edit.Save());
  EXPECT_EQ(before, Xml(p.Groups()));
  // Both obstacles are removed before the retry: the open form would block the deletion further
  // down, the refused closing blocks the save.
  p.host.forms[0]->m_hOpenFrame = nullptr;
  p.host.closeWindows = TRUE;
  EXPECT_TRUE(edit.Save());
  EXPECT_NE(std::wstring::npos, Xml(p.Groups()).find(L"CodePage=\"utf-8\""));
  EXPECT_TRUE(edit.DeleteGroup(edit.Find(L"Main")));
  EXPECT_TRUE(edit.HasPendingChanges());
}

TEST(DataGroupModel, AnEntryWithoutALiveGroupIsNotListedAndStays) {
  Project p;
  // The entry goes into the document after the runtime has read the file, so the runtime has no
  // group for it.
  Qz_DOMElement* orphan = p.Groups()->AddChildElement(QZ_NODE_EMPTY, L"DataGroup");
  orphan->AddAttrStr(L"Prefix", L"Orphan");
  orphan->AddAttrStr(L"CacheLevel", L"session");
  orphan->AddAttrStr(L"Type", L"Local DB");
  NxdDataGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  EXPECT_EQ(-1, edit.Find(L"Orphan"));
  EXPECT_EQ(2, edit.Count());
  ASSERT_TRUE(edit.Save());
  std::wstring all = Xml(p.Groups());
  // The element comes back exactly as added. On a listed row, "session" would have been dropped
  // and "Local DB" turned into LDB, so this shows that the save did not process it.
  EXPECT_NE(std::wstring::npos, all.find(L"<DataGroup Prefix=\"Orphan\" CacheLevel=\"session\" Type=\"Local DB\"/>")) << all;
}

TEST(AppGroupModel, AMoveThatFailsKeepsTheOldFolder) {
  Project p;
  // A file named like the target folder keeps that folder from being created, so the move fails
  // while running and not in the check for files that are already there.
  shelltest::WriteBytes(p.dir / L"blocked", "a file where the folder would go");
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Main"), NxdAppGroupEdit::kScript, L"Base URL", L"blocked/"));
  // Unlike a collision, this failure does not make Save fail: the rest is written and only the
  // folder stays at its old value, so that the XML still names the place where the files are.
  ASSERT_TRUE(edit.Save());
  EXPECT_NE(std::wstring::npos, Xml(p.Groups()).find(L"<Script Baseurl=\"forms/\"")) << Xml(p.Groups());
  for (const wchar_t* f : {L"main.xml", L"orders.xml", L"popup.xml"}) EXPECT_TRUE(fs::exists(p.dir / L"forms" / f)) << f;
  // The first line reports the copy error, the second that the group keeps its old folder.
  ASSERT_EQ(2u, p.host.printed.size());
  EXPECT_EQ(0u, p.host.printed[0].find(L"File Copy Error - ")) << p.host.printed[0];
  EXPECT_NE(std::wstring::npos, p.host.printed[1].find(L"which stays its Base URL")) << p.host.printed[1];
}

// The Start XML on disk could not be saved after a move: the moved files go
// back to the folder the file still names, and only those (a file that was
// in the new folder before stays there); the document and the runtime name
// the old folder again; the next write asks again and moves them.
TEST(AppGroupModel, MovedFilesGoBackWhenTheStartXmlIsNotSaved) {
  Project p;
  fs::create_directories(p.dir / L"screens");
  shelltest::WriteBytes(p.dir / L"screens" / L"other.xml", "was here");
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  ASSERT_TRUE(edit.SetValue(edit.Find(L"Main"), NxdAppGroupEdit::kScript, L"Base URL", L"screens/"));
  ASSERT_TRUE(edit.Save());
  ASSERT_TRUE(fs::exists(p.dir / L"screens" / L"main.xml"));
  // Cleared so that the check further down counts only the reload caused by TakeBackMoves and not
  // the one from the save.
  p.host.reloaded.clear();
  // Called here directly, in the place of a caller whose write of the Start XML to disk has failed
  // after a successful Save.
  edit.TakeBackMoves();
  for (const wchar_t* f : {L"main.xml", L"orders.xml", L"popup.xml"}) {
    EXPECT_TRUE(fs::exists(p.dir / L"forms" / f)) << f;
    EXPECT_FALSE(fs::exists(p.dir / L"screens" / f)) << f;
  }
  EXPECT_EQ("was here", shelltest::ReadBytes(p.dir / L"screens" / L"other.xml"));
  EXPECT_FALSE(fs::exists(p.dir / L"forms" / L"other.xml"));
  EXPECT_NE(std::wstring::npos, Xml(p.Groups()).find(L"<Script Baseurl=\"forms/\"")) << Xml(p.Groups());
  EXPECT_EQ(L"forms/", std::wstring(p.global->GetAppGroupList()->GetItem(L"Main")->GetBaseURL(0).GetString()));
  EXPECT_EQ((std::vector<std::wstring>{L"Main"}), p.host.reloaded);
  ASSERT_FALSE(p.host.printed.empty());
  EXPECT_NE(std::wstring::npos, p.host.printed.back().find(L"are back in")) << p.host.printed.back();
  // the row still has the new folder: the next write asks and moves again
  const size_t asked = p.host.asked.size();
  ASSERT_TRUE(edit.Save());
  EXPECT_EQ(asked + 1, p.host.asked.size());
  EXPECT_TRUE(fs::exists(p.dir / L"screens" / L"main.xml"));
  EXPECT_NE(std::wstring::npos, Xml(p.Groups()).find(L"<Script Baseurl=\"screens/\"")) << Xml(p.Groups());
  // a later write that moved nothing takes nothing back
  ASSERT_TRUE(edit.Save());
  // The list of moves belongs to the latest save. Were it kept from the earlier one, this call
  // would pull the files out of the folder that the document now names.
  edit.TakeBackMoves();
  EXPECT_TRUE(fs::exists(p.dir / L"screens" / L"main.xml"));
}

// A folder change and a new code page in one write: the scripts are
// rewritten where they were moved to, and nothing is written in the old
// folder.
TEST(AppGroupModel, AMovedGroupIsRewrittenInItsNewFolder) {
  Project p;
  shelltest::WriteBytes(p.dir / L"scripts" / L"ko.js", "// \xC7\xD1\n");  // U+D55C in 949
  auto script = std::make_unique<ProjectScriptItem>(p.Record(L"Main"));
  script->m_strPath = (p.dir / L"scripts" / L"ko.js").wstring().c_str();
  script->m_nCodePage = 949;
  p.host.scripts.push_back(std::move(script));
  NxdAppGroupEdit edit(&p.record, &p.host, kNameQuiet);
  edit.Load();
  int main = edit.Find(L"Main");
  // Only the script folder changes, so the forms stay put, and the target "screens/js/" does not
  // exist before the save.
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kScript, L"Script URL", L"screens/js/"));
  ASSERT_TRUE(edit.SetValue(main, NxdAppGroupEdit::kBasic, L"CodePage", L"utf-8"));
  ASSERT_TRUE(edit.Save());
  EXPECT_EQ("\xEF\xBB\xBF// \xED\x95\x9C\n", shelltest::ReadBytes(p.dir / L"screens" / L"js" / L"ko.js"));
  EXPECT_FALSE(fs::exists(p.dir / L"scripts" / L"ko.js")) << "nothing is written in the old folder";
  // The record's path has to follow the move before the text is converted. With the old path the
  // rewrite would miss the file or create a second copy in the old folder.
  EXPECT_EQ((p.dir / L"screens" / L"js" / L"ko.js").wstring(), std::wstring(p.host.scripts[0]->m_strPath));
  EXPECT_EQ(65001u, p.host.scripts[0]->m_nCodePage);
}
