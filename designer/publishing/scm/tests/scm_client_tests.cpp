// The source-control client on a real tree view: the result rules of the
// commands and the items' states after them against an adaptor whose answers
// each case sets, the client without a plug-in, the test plug-in loaded by
// its full path, and the CVS plug-in against the fixture repository behind a
// real cvs password server.
#include "NxdScmAdapter.h"

#include <gtest/gtest.h>

#include <NxdProject.h>
#include <NxdProjectItems.h>
#include <NxdTreeModel.h>

#include <set>
#include <string>
#include <vector>

#include "CvsAdaptor.h"
#include "CvsResource.h"
#include "ScmRegistry.h"
#include "cvs_test_support.h"
#include "views_test_util.h"

namespace {

class CClientTestApp : public CWinApp {
 public:
  CClientTestApp() : CWinApp(L"NxdScmClientTests") {}
};
CClientTestApp theApp;

// The trees' model: group records are ProjectGroupItem.
class GroupModel : public INxdTreeModel {
 public:
  CString GetGroupType(void* groupObject) override {
    return groupObject ? static_cast<ProjectGroupItem*>(groupObject)->m_strType : CString();
  }
  void FreeItemObject(int, void*) override {}
};

// An adaptor whose answers the test sets; it records the calls and takes
// the files of checkedOut as checked out.
class ScriptedAdaptor : public CNxdScmAdp {
 public:
  int answer = SCM_DONE;
  int addedOut = 0;
  std::set<std::wstring> dropped;  // paths it leaves out of the array
  std::set<std::wstring> checkedOut;
  std::vector<int> perFile;        // answers of Remove/Delete, in order
  std::vector<std::wstring> calls;
  CString text = L"adaptor text";

  int List(LPCWSTR op, CStringArray* paths, CString* message) {
    std::wstring call = op;
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) call += L" " + std::wstring(Name((*paths)[i]));
    calls.push_back(call);
    for (INT_PTR i = paths->GetSize() - 1; i >= 0; --i)
      if (dropped.count((LPCWSTR)(*paths)[i])) paths->RemoveAt(i);
    *message = text;
    return answer;
  }
  static CString Name(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }
  int GetLatestVersion(CStringArray* p, CString* m) override { return List(L"get", p, m); }
  int CheckOut(CStringArray* p, CString* m, int, int) override { return List(L"out", p, m); }
  int CheckIn(CStringArray* p, CString* m, int, int) override { return List(L"in", p, m); }
  int UndoCheckOut(CStringArray* p, CString* m, int, int) override { return List(L"undo", p, m); }
  int AddToSourceControl(CStringArray* p, CString* m, int* out, int) override {
    *out = addedOut;
    return List(L"add", p, m);
  }
  int PerFile(LPCWSTR op, const CString& path) {
    calls.push_back(std::wstring(op) + L" " + std::wstring(Name(path)));
    size_t n = 0;
    for (const std::wstring& c : calls) n += c.rfind(op, 0) == 0;
    return n <= perFile.size() ? perFile[n - 1] : SCM_DONE;
  }
  int RemoveFromSourceControl(CString path, CString*, int, int) override { return PerFile(L"remove", path); }
  int DeleteFromSourceControl(CString path, CString*, int, int) override { return PerFile(L"delete", path); }
  int IsCheckedOut(CString path, int) override { return checkedOut.count((LPCWSTR)path) ? 1 : 0; }
  int inControl = 1;
  int IsInSourceControl(CString, CString* message) override {
    *message = text;
    return inControl;
  }
};

class Host : public INxdScmClientHost {
 public:
  std::vector<CString> printed;
  std::vector<int> reloads;
  std::vector<HTREEITEM> reloaded;
  ProjectRecord* project = nullptr;
  void PrintScmMessage(LPCWSTR text) override { printed.push_back(text); }
  ProjectRecord* GetScmProject() override { return project; }
  void ReloadTreeItem(CNxdTreeView*, HTREEITEM item, int mode) override {
    reloads.push_back(mode);
    reloaded.push_back(item);
  }
  std::vector<int> ReloadsOf(HTREEITEM item) const {
    std::vector<int> modes;
    for (size_t i = 0; i < reloads.size(); ++i)
      if (reloaded[i] == item) modes.push_back(reloads[i]);
    return modes;
  }
};

std::wstring TempFolder(LPCWSTR name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\";
}

void Write(const std::wstring& path, const char* text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done = 0;
  WriteFile(f, text, (DWORD)strlen(text), &done, nullptr);
  CloseHandle(f);
}

void SetFileAge(const std::wstring& path, int secondsAgo) {
  HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= (ULONGLONG)secondsAgo * 10000000ULL;
  FILETIME when{t.LowPart, t.HighPart};
  SetFileTime(f, nullptr, nullptr, &when);
  CloseHandle(f);
}

// A frame with an Applications tree: one form group with the forms a.xml
// and b.xml and a kind-2 form c.xml with its script c.js.
struct Stand {
  viewtest::Stand views;
  GroupModel model;
  viewtest::TreeFrame<> frame{CRect(40, 40, 360, 320), L"Source control"};
  std::wstring folder = TempFolder(L"scmclient");
  ProjectGroupItem group;
  ProjectFormItem a{&group}, b{&group}, c{&group};
  HTREEITEM groupItem = nullptr, aItem = nullptr, bItem = nullptr, cItem = nullptr;
  Host host;
  ScriptedAdaptor adaptor;
  CNxdScmAdapter client{&host};

  Stand() {
    CNxdTreeView::SetModel(&model);
    group.m_strName = L"Main";
    group.m_strType = L"form";
    for (auto [form, name] : {std::pair{&a, L"a"}, {&b, L"b"}, {&c, L"c"}}) {
      form->m_strName = name;
      form->m_strPath = (folder + name + L".xml").c_str();
      Write((LPCWSTR)form->m_strPath, "<Form/>");
      form->m_strFormTime = NxdFileTimeText(form->m_strPath);
    }
    c.m_bScriptEmbedded = 0;
    c.m_strScriptPath = (folder + L"c.js").c_str();
    Write((LPCWSTR)c.m_strScriptPath, "function f() {}");
    c.m_strScriptTime = NxdFileTimeText(c.m_strScriptPath);
    CNxdTreeView& t = *frame.tree;
    t.SetTreeType(kTreeApplications);
    groupItem = t.InsertItem(L"Main", 0, 0, nullptr, nullptr, &group);
    aItem = t.InsertItem(L"a", kScmKindForm, 0, groupItem, nullptr, &a);
    bItem = t.InsertItem(L"b", kScmKindForm, 1, groupItem, nullptr, &b);
    cItem = t.InsertItem(L"c", kScmKindForm2, 2, groupItem, nullptr, &c);
    t.ExpandItem(groupItem, TRUE);
    client.AttachAdaptor(&adaptor);
  }
  ~Stand() {
    client.AttachAdaptor(nullptr);
    frame.tree->DeleteAllItems();
    for (LPCWSTR name : {L"a.xml", L"b.xml", L"c.xml", L"c.js"}) DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
  }
  CNxdTreeView* Tree() { return frame.tree; }
  int Image(HTREEITEM item) { return Tree()->GetItemRecord(item)->image; }
  std::wstring Path(LPCWSTR name) { return folder + name; }
};

}  // namespace

// The commands on one form (a) or on the group (a, b, c and c's script):
// what the client answers, the image of a afterwards and how it is re-read.
TEST(ScmClient, ListCommandsAnswerAndRefreshByTheirRules) {
  enum Op { kOut, kIn, kUndo, kGet, kAdd };
  struct Case {
    const char* name;
    Op op;
    bool onGroup;
    int answer;
    bool dropA;           // the adaptor leaves a out of the array
    bool aStaysOut;       // the adaptor still takes a as checked out afterwards
    int addedOut;
    int result;
    int imageOfA;
    std::vector<int> reloadsOfA;
  } cases[] = {
      {"check-out done", kOut, false, SCM_DONE, false, false, 0, SCM_DONE, kScmKindFormOut, {0}},
      {"check-out of one file left out", kOut, false, SCM_DONE, true, false, 0, SCM_NOT_SUPPORTED, kScmKindForm, {}},
      {"check-out of a group with a left out", kOut, true, SCM_DONE, true, false, 0, SCM_DONE, kScmKindForm, {1}},
      {"check-out failed", kOut, false, SCM_FAILED, false, false, 0, SCM_FAILED, kScmKindForm, {1}},
      {"check-out not supported", kOut, false, SCM_NOT_SUPPORTED, false, false, 0, SCM_NOT_SUPPORTED, kScmKindForm, {}},
      {"check-in done", kIn, false, SCM_DONE, false, false, 0, SCM_DONE, kScmKindForm, {1}},
      {"check-in failed, still out", kIn, false, SCM_FAILED, false, true, 0, SCM_FAILED, kScmKindFormOut, {0}},
      {"undo done re-reads always", kUndo, false, SCM_DONE, false, false, 0, SCM_DONE, kScmKindForm, {2}},
      {"undo failed, still out", kUndo, false, SCM_FAILED, false, true, 0, SCM_FAILED, kScmKindFormOut, {0}},
      {"get latest done", kGet, false, SCM_DONE, false, false, 0, SCM_DONE, kScmKindForm, {}},
      {"get latest of one file left out", kGet, false, SCM_DONE, true, false, 0, SCM_NOT_SUPPORTED, kScmKindForm, {}},
      {"get latest failed", kGet, false, SCM_FAILED, false, false, 0, SCM_FAILED, kScmKindForm, {}},
      {"add leaving files out", kAdd, false, SCM_DONE, false, true, 1, SCM_DONE, kScmKindFormOut, {0}},
      {"add leaving files in", kAdd, false, SCM_DONE, false, false, 0, SCM_DONE, kScmKindForm, {1}},
      {"add failed", kAdd, false, SCM_FAILED, false, false, 1, SCM_FAILED, kScmKindForm, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stand s;
    s.adaptor.answer = c.answer;
    s.adaptor.addedOut = c.addedOut;
    if (c.dropA) s.adaptor.dropped.insert(s.Path(L"a.xml"));
    if (c.aStaysOut) s.adaptor.checkedOut.insert(s.Path(L"a.xml"));
    HTREEITEM item = c.onGroup ? s.groupItem : s.aItem;
    CNxdTreeView* t = s.Tree();
    int result = c.op == kOut    ? s.client.CheckOut(t, item)
                 : c.op == kIn   ? s.client.CheckIn(t, item)
                 : c.op == kUndo ? s.client.UndoCheckOut(t, item)
                 : c.op == kGet  ? s.client.GetLatestVersion(t, item)
                                 : s.client.AddToSourceControl(t, item);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.imageOfA, s.Image(s.aItem));
    EXPECT_EQ(c.imageOfA == kScmKindFormOut ? 1 : 0, s.a.m_nScmState == 1 ? 1 : 0);
    EXPECT_EQ(c.reloadsOfA, s.host.ReloadsOf(s.aItem));
    ASSERT_EQ(1u, s.adaptor.calls.size());
    EXPECT_EQ(c.onGroup ? L"out a.xml b.xml c.xml c.js" : s.adaptor.calls[0].substr(0, s.adaptor.calls[0].find(L' ')) + L" a.xml",
              s.adaptor.calls[0]);
    ASSERT_EQ(1u, s.host.printed.size()) << "the adaptor's text is printed";
    EXPECT_STREQ(L"adaptor text", s.host.printed[0].GetString());
  }
}

// After a failed check-in or undo the states are the adaptor's answers, not
// what the command would have left: a form with its own script still out.
TEST(ScmClient, AfterAFailureTheStatesAreAsked) {
  for (bool undo : {false, true}) {
    Stand s;
    s.adaptor.answer = SCM_FAILED;
    s.adaptor.checkedOut.insert(s.Path(L"c.xml"));
    EXPECT_EQ(SCM_FAILED, undo ? s.client.UndoCheckOut(s.Tree(), s.cItem) : s.client.CheckIn(s.Tree(), s.cItem));
    EXPECT_EQ(kScmKindForm2Out, s.Image(s.cItem));
    EXPECT_EQ(1, s.c.m_nScmState);
    EXPECT_EQ(std::vector<int>{0}, s.host.reloads) << "its window stays writable";
  }
}

// A group check-out refreshes every item it handed over, a form with its
// script once; the group now holds controlled files.
TEST(ScmClient, AGroupCheckOutRefreshesEachItemOnce) {
  Stand s;
  EXPECT_EQ(SCM_DONE, s.client.CheckOut(s.Tree(), s.groupItem));
  EXPECT_EQ(kScmKindFormOut, s.Image(s.aItem));
  EXPECT_EQ(kScmKindFormOut, s.Image(s.bItem));
  EXPECT_EQ(kScmKindForm2Out, s.Image(s.cItem));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), s.host.reloads);
  EXPECT_EQ(2, s.group.m_nScmState);
  vqtest::PumpFor(100);
  vqtest::CaptureWindowPng(s.frame.hFrame, viewtest::TestFolder() + L"scm_client_states.png");
  // The kinds stay; only the images change.
  EXPECT_EQ(kScmKindForm, s.Tree()->GetItemKind(s.aItem));
  std::vector<HTREEITEM> expected{s.aItem, s.bItem, s.cItem};
  EXPECT_EQ(expected, s.client.CollectedItems());
}

// Under CVS the image follows the adaptor's answer, whatever the command said.
TEST(ScmClient, UnderCvsTheImageIsTheAdaptorsAnswer) {
  Stand s;
  NxdScmSettings settings;
  settings.type = L"cvs";
  s.client.SetSettings(settings);
  s.client.AttachAdaptor(&s.adaptor);
  EXPECT_EQ(SCM_DONE, s.client.CheckOut(s.Tree(), s.aItem));
  EXPECT_EQ(kScmKindForm, s.Image(s.aItem)) << "cvs does not take the unchanged file as checked out";
  s.adaptor.checkedOut.insert(s.Path(L"c.xml"));
  EXPECT_EQ(SCM_DONE, s.client.CheckIn(s.Tree(), s.cItem));
  EXPECT_EQ(kScmKindForm2Out, s.Image(s.cItem));
}

// Remove and Delete send one file at a time: the first "not supported"
// stops the run; a failure is reported after the last file.
TEST(ScmClient, RemoveAndDeleteGoFileByFile) {
  struct Case {
    bool deleteToo;
    std::vector<int> answers;
    int result;
    size_t calls;
  } cases[] = {
      {false, {SCM_DONE, SCM_NOT_SUPPORTED, SCM_DONE, SCM_DONE}, SCM_NOT_SUPPORTED, 2},
      {false, {SCM_DONE, SCM_FAILED, SCM_DONE, SCM_DONE}, SCM_FAILED, 4},
      {true, {SCM_DONE, SCM_DONE, SCM_DONE, SCM_DONE}, SCM_DONE, 4},
  };
  for (const Case& c : cases) {
    Stand s;
    s.adaptor.perFile = c.answers;
    EXPECT_EQ(c.result, c.deleteToo ? s.client.DeleteFromSourceControl(s.Tree(), s.groupItem)
                                    : s.client.RemoveFromSourceControl(s.Tree(), s.groupItem));
    EXPECT_EQ(c.calls, s.adaptor.calls.size());
    EXPECT_EQ(std::wstring(c.deleteToo ? L"delete" : L"remove") + L" a.xml", s.adaptor.calls[0]);
  }
}

// After a check-in a file's recorded time gives way to a newer one only.
TEST(ScmClient, ACheckInTakesOnlyNewerFileTimes) {
  Stand s;
  // The script was recorded an hour ahead (kept); the form file is always taken anew.
  SetFileAge(s.Path(L"c.js"), 0);
  SetFileAge(s.Path(L"c.xml"), 7200);
  __time64_t now = _time64(nullptr);
  const CString ahead = _wctime64(&(now += 3600));
  s.c.m_strScriptTime = ahead;
  s.c.m_strFormTime = L"Thu Jan 01 10:00:00 1998\n";
  EXPECT_EQ(SCM_DONE, s.client.CheckIn(s.Tree(), s.cItem));
  EXPECT_STREQ(ahead.GetString(), s.c.m_strScriptTime.GetString());
  EXPECT_STREQ(NxdFileTimeText(s.c.m_strPath).GetString(), s.c.m_strFormTime.GetString());
  // An older recorded time is replaced.
  s.c.m_strScriptTime = L"Thu Jan 01 10:00:00 1998\n";
  EXPECT_EQ(SCM_DONE, s.client.CheckIn(s.Tree(), s.cItem));
  EXPECT_STREQ(NxdFileTimeText(s.c.m_strScriptPath).GetString(), s.c.m_strScriptTime.GetString());
  EXPECT_EQ(0, CNxdScmAdapter::ParseTimeText(L"not a time"));
  EXPECT_NE(0, CNxdScmAdapter::ParseTimeText(L"Thu Jan 01 10:00:00 1998\n"));
}

// The questions pass the adaptor's yes or no on without its message; an
// adaptor that could not tell (its tool gave no answer) is no yes, and the
// user reads why.
TEST(ScmClient, AnAdaptorThatCannotTellIsNoYesAndItsReasonIsPrinted) {
  Stand s;
  for (int answer : {1, 0, -1}) {
    s.adaptor.inControl = answer;
    s.adaptor.text.Format(L"answer %d", answer);
    s.host.printed.clear();
    const int expected = answer < 0 ? 0 : answer;
    EXPECT_EQ(expected, s.client.IsFileInSourceControl(s.a.m_strPath)) << answer;
    EXPECT_EQ(expected, s.client.IsItemInSourceControl(s.Tree(), s.aItem)) << answer;
    ASSERT_EQ(answer < 0 ? 2u : 0u, s.host.printed.size()) << answer;
    for (const CString& text : s.host.printed) EXPECT_STREQ(s.adaptor.text.GetString(), text.GetString());
    EXPECT_EQ(expected, s.client.IsGroupInSourceControl(s.Tree(), s.groupItem)) << answer;
  }
}

// With a type whose plug-in cannot be loaded every command answers "not
// supported", the questions no, and nothing is printed.
TEST(ScmClient, WithoutAPlugInEveryCommandIsNotSupported) {
  Stand s;
  s.client.AttachAdaptor(nullptr);
  NxdScmSettings settings;
  settings.type = L"Missing";
  settings.moduleFolder = scmtest::ProgramFolder();
  settings.moduleFile = L"NxdSCMAdpNone320U.dll";
  s.client.SetSettings(settings);
  CNxdTreeView* t = s.Tree();
  for (int result : {s.client.CheckOut(t, s.aItem), s.client.CheckIn(t, s.aItem), s.client.UndoCheckOut(t, s.aItem),
                     s.client.GetLatestVersion(t, s.aItem), s.client.AddToSourceControl(t, s.aItem),
                     s.client.RemoveFromSourceControl(t, s.aItem), s.client.ShowHistory(t, s.aItem),
                     s.client.ShowDifferences(t, s.aItem)})
    EXPECT_EQ(SCM_NOT_SUPPORTED, result);
  EXPECT_EQ(0, s.client.IsItemCheckedOut(t, s.aItem));
  EXPECT_EQ(0, s.client.IsFileInSourceControl(s.a.m_strPath));
  EXPECT_EQ(-1, s.client.GetFileAttribute(s.a.m_strPath, 0));
  CStringArray asked, checkedOut;
  asked.Add(s.a.m_strPath);
  EXPECT_EQ(SCM_NOT_SUPPORTED, s.client.GetCheckedOutFiles(asked, checkedOut));
  EXPECT_EQ(0, checkedOut.GetSize()) << "no file is taken as checked out";
  EXPECT_TRUE(s.host.printed.empty());
  EXPECT_EQ(nullptr, s.client.Capabilities());
}

// The test plug-in, loaded by its full path: the registry key it gets ends
// in a backslash, its capabilities are read, and a new type unloads it.
TEST(ScmClient, LoadsThePlugInByItsPathAndHandsItTheKey) {
  NxdScmSettings settings;
  settings.type = L"TestSCM";
  settings.moduleFolder = viewtest::TestFolder().c_str();
  settings.moduleFile = L"ScmTestAdp320U.dll";
  settings.registryKey = L"Software\\VelquinTests\\ScmClient";
  CNxdScmAdapter client;
  client.SetSettings(settings);
  ASSERT_EQ(1, client.Load());
  ASSERT_NE(nullptr, client.Adaptor());
  EXPECT_STREQ(L"Software\\VelquinTests\\ScmClient\\", client.Adaptor()->RegistryKey.GetString());
  EXPECT_NE(nullptr, client.Capabilities());
  settings.type = L"Other";
  client.SetSettings(settings);
  EXPECT_EQ(nullptr, client.Adaptor());
  EXPECT_EQ(0, client.Load()) << "the plug-in makes no adaptor of another system";
  EXPECT_EQ(nullptr, client.Capabilities());
}

// ---------------------------------------------------------------------------
// The CVS plug-in against the fixture repository.

namespace {

const wchar_t kCvsKey[] = L"Software\\VelquinTests\\ScmClientCvs";

struct CvsStand {
  Stand s;
  CString work, project;
  CvsStand() {
    scmpeers::Use();
    RegDeleteTreeW(HKEY_CURRENT_USER, kCvsKey);
    {
      CScmRegKey designer(HKEY_CURRENT_USER, kCvsDesignerSettingKey, TRUE);
      WriteRegString(designer, REG_SZ, L"ExePath", cvstest::CvsExePath());
      CScmRegKey setting(HKEY_CURRENT_USER, CString(kCvsKey) + L"\\" + kCvsSettingKey, TRUE);
      WriteProtectedRegString(setting, L"CVSROOT", cvstest::AliceRoot());
    }
    work = scmtest::FreshFolder(L"client-");
    project = cvstest::CheckOutModule(L"proj", work + L"wc");
    s.a.m_strPath = project + L"\\forms\\main.xml";
    s.b.m_strPath = project + L"\\readme.txt";
    s.a.m_strFormTime = NxdFileTimeText(s.a.m_strPath);
    s.client.AttachAdaptor(nullptr);
    NxdScmSettings settings;
    settings.type = L"CVS";
    settings.moduleFolder = scmtest::ProgramFolder();
    settings.moduleFile = L"NxdSCMAdpCVS320U.dll";
    settings.registryKey = kCvsKey;
    s.client.SetSettings(settings);
    record.m_strName = L"proj";
    record.m_strFolder = project;
    record.m_strStartXml = project + L"\\app\\start.xml";
    s.host.project = &record;
    s.client.SetProject(&record);
  }
  ~CvsStand() {
    s.client.Unload();
    scmtest::RemoveTree(work);
    RegDeleteTreeW(HKEY_CURRENT_USER, kCvsKey);
  }
  std::string History() { return cvstest::RepositoryHistory(L"proj\\forms\\main.xml"); }
  // The form's head revision in the repository ("1.3"); empty when the file has none.
  std::string Head() {
    std::string history = History();
    if (history.compare(0, 4, "head") != 0) return std::string();
    size_t from = history.find_first_not_of(" \t\r\n", 4), end = history.find(';', 4);
    return from < end && end != std::string::npos ? history.substr(from, end - from) : std::string();
  }
  void AnswerCommit(const std::wstring& comment) {
    scmtest::OnWindow(L"Commit", [comment](HWND dialog) {
      scmtest::SetText(dialog, IDC_CVS_MESSAGE, comment);
      scmtest::Click(dialog, IDOK);
    });
  }
  ProjectRecord record;
};

}  // namespace

// A changed form shows checked out; a commit the server refuses answers 0
// with the server's words and leaves it so; a commit it takes checks it in.
TEST(ScmClientCvs, StatesFollowTheRepositoryThroughRefusedAndDoneCommits) {
  CvsStand c;
  Stand& s = c.s;
  scmtest::DialogWatchdog watchdog;
  ASSERT_NE(nullptr, s.client.Adaptor() ? s.client.Adaptor() : (s.client.Load(), s.client.Adaptor()));
  EXPECT_EQ(0, s.client.IsItemCheckedOut(s.Tree(), s.aItem));
  scmtest::WriteFileText(s.a.m_strPath, "<Form id=\"changed\"/>\n");
  EXPECT_EQ(1, s.client.IsItemCheckedOut(s.Tree(), s.aItem));
  const std::string before = c.Head();
  ASSERT_FALSE(before.empty()) << c.History();

  c.AnswerCommit(L"please refuse this");
  EXPECT_EQ(SCM_FAILED, s.client.CheckIn(s.Tree(), s.aItem));
  EXPECT_EQ(kScmKindFormOut, s.Image(s.aItem)) << "a refused commit leaves the form checked out";
  EXPECT_EQ(1, s.a.m_nScmState);
  EXPECT_EQ(std::vector<int>{0}, s.host.reloads);
  ASSERT_FALSE(s.host.printed.empty());
  EXPECT_NE(-1, s.host.printed.back().Find(L"Refused by the repository")) << s.host.printed.back().GetString();
  EXPECT_EQ(before, c.Head()) << c.History();
  EXPECT_EQ(std::string::npos, c.History().find("please refuse"));

  c.AnswerCommit(L"the form changed");
  EXPECT_EQ(SCM_DONE, s.client.CheckIn(s.Tree(), s.aItem));
  EXPECT_EQ(kScmKindForm, s.Image(s.aItem));
  EXPECT_EQ(0, s.a.m_nScmState);
  EXPECT_EQ((std::vector<int>{0, 1}), s.host.reloads);
  const std::string after = c.Head();
  EXPECT_FALSE(after.empty()) << c.History();
  EXPECT_NE(before, after);
  EXPECT_NE(std::string::npos, c.History().find("@the form changed")) << c.History();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(L"", scmtest::Missed());
}
