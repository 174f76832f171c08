// The Project Manager's list work on real files: deleting saves the list
// at once and leaves the project's files, Add Exist takes Start XML files
// and project lists with their refusals, OK merges by the key name.
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NxdGeneralPage.h"
#include "NxdProject.h"
#include "NxdProjectManager.h"
#include "NxdStartXml.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::TempFolder;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF pairs as they are on disk, so tests can compare a file byte for byte. A
// file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// An output stream does not create folders, so the parent folder is made first. An existing file
// is replaced, and the stream closes on return, so the bytes are on disk before the model reads
// them.
void WriteText(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}
// Each wide character is cast to a single char, so only a path of plain ASCII characters comes
// through unchanged. The result goes into the list's XML and into the narrow paths the tests widen
// again with CString.
std::string Narrow(const fs::path& p) {
  std::string s;
  for (wchar_t c : p.wstring()) s += (char)c;
  return s;
}

// The members are built in the order they are declared: the services and the list path both take
// their folder from temp. Models keep working on app, so a test declares its model after the
// fixture and the model goes first.
struct ManagerFixture {
  TempFolder temp{L"nxd_project_manager"};
  RecordingServices services{temp.str()};
  QzProjectList app;
  fs::path listPath = temp.path() / L"Nxd_Project_new.xml";

  // Writes <temp>/<name>/start.xml and gives back its path. A second call with the same name
  // overwrites the file, so a test that needs two files with the same Title uses two folder names.
  std::string StartXml(const wchar_t* name, const std::string& connectGroup) {
    fs::path file = temp.path() / name / L"start.xml";
    WriteText(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + connectGroup + "\r\n");
    return Narrow(file);
  }
  // The name and the path go into the attributes as they are, without XML escaping, so callers
  // pass only text that needs none. The entry records no file time, and its device is PC, which
  // the device list test relies on.
  std::string ListEntry(const char* name, const std::string& startXml) {
    return std::string("<project name=\"") + name + "\"><device name=\"PC\" cimain=\"" + startXml + "\"/></project>";
  }
  void WriteList(const fs::path& path, const std::string& entries) {
    WriteText(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>" + entries + "</projectlist>\r\n");
  }
  // The StartXml calls run while the argument is built, so both Start XML files exist before the
  // list naming them is loaded. Alpha is entry 0 and Beta entry 1, and the tests below use these
  // indexes directly.
  ManagerFixture() {
    WriteList(listPath, ListEntry("Alpha", StartXml(L"Alpha", "<ConnectGroup Title=\"Alpha\"/>")) +
                            ListEntry("Beta", StartXml(L"Beta", "<ConnectGroup Title=\"Beta\"/>")));
    app.Load(listPath.wstring().c_str(), FALSE);
  }
  // The names come in list order, so comparing the result checks the order of the entries as well
  // as their presence.
  std::vector<std::wstring> Names(const QzProjectList& list) const {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back((LPCWSTR)list.GetAt(i)->m_strName);
    return out;
  }
};

using Names = std::vector<std::wstring>;

TEST(ProjectManagerModel, DeletingSavesTheListAtOnceAndLeavesTheFiles) {
  ManagerFixture f;
  ASSERT_EQ(f.app.GetCount(), 2);
  // 65001 is the Windows code page number of UTF-8, the encoding the fixture's list file declares.
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  // Fills the working list from the application's list. Rows given to the model count in this
  // working list.
  model.CopyProjectList();
  // Row 5 is past the two entries, so the call reports it and removes nothing: the next call still
  // finds Alpha at row 0.
  EXPECT_EQ(model.DeleteProject(5), NxdProjectManagerModel::kDeleteNoRow);
  EXPECT_EQ(model.DeleteProject(0), NxdProjectManagerModel::kDeleted);
  // The deletion must show in three places without a Commit: the working list, the application's
  // list and the list file, which is read back into a fresh list.
  EXPECT_EQ(f.Names(model.Working()), Names{L"Beta"});
  EXPECT_EQ(f.Names(f.app), Names{L"Beta"});
  QzProjectList reread;
  reread.Load(f.listPath.wstring().c_str(), FALSE);
  EXPECT_EQ(f.Names(reread), Names{L"Beta"});
  EXPECT_TRUE(fs::exists(f.temp.path() / L"Alpha" / L"start.xml"));

  // An open project is not deleted.
  f.app.GetAt(0)->m_pGlobal = reinterpret_cast<Qz_PlatformGlobal*>(&f);
  // The working list is taken again after the runtime pointer is set, so that it comes from an
  // application list whose only project is now open.
  model.CopyProjectList();
  EXPECT_EQ(model.DeleteProject(0), NxdProjectManagerModel::kDeleteOpen);
  EXPECT_EQ(f.Names(f.app), Names{L"Beta"});
  // Cleared before the fixture goes, so the list is not destroyed with an entry still marked open.
  f.app.GetAt(0)->m_pGlobal = nullptr;
}

TEST(ProjectManagerModel, AddExistTakesStartXmlFilesWithUniqueNames) {
  ManagerFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  std::vector<CString> messages;
  // Both files carry the Title Alpha, which the list already has. The first becomes Alpha0; with
  // Alpha and Alpha0 both taken, the second becomes Alpha1.
  std::string again1 = f.StartXml(L"Again1", "<ConnectGroup Title=\"Alpha\" titlebar=\"TRUE\" device=\"POZ X301(KTF)\" width=\"240\"><Menu/></ConnectGroup>");
  std::string again2 = f.StartXml(L"Again2", "<ConnectGroup Title=\"Alpha\"/>");
  // This group has no Title, so the name comes from the file name without its extension: Main.XML
  // gives Main. The capital extension is accepted like .xml.
  fs::path upper = f.temp.path() / L"Upper" / L"Main.XML";
  WriteText(upper, "<ConnectGroup/>");
  EXPECT_EQ(model.AddExisting(CString(again1.c_str()), messages), 1);
  EXPECT_EQ(model.AddExisting(CString(again2.c_str()), messages), 1);
  EXPECT_EQ(model.AddExisting(upper.wstring().c_str(), messages), 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(f.Names(model.Working()), (Names{L"Alpha", L"Beta", L"Alpha0", L"Alpha1", L"Main"}));
  ProjectRecord* added = model.Working().GetAt(2);
  // The caption flag comes from titlebar="TRUE", so the value is read whatever its case. The menu
  // flag comes from the Menu child, and the status flag is 0 because nothing in the file asks for
  // a status bar.
  EXPECT_EQ(added->m_nCaption, 1);
  EXPECT_EQ(added->m_nMenu, 1);
  EXPECT_EQ(added->m_nStatus, 0);
  EXPECT_EQ(added->m_strDevice, L"POZ X301(KTF)");
  EXPECT_EQ(added->m_nWidth, 240);
  // The file gives a width but no height, so the width is the file's 240 and the height falls back
  // to 600.
  EXPECT_EQ(added->m_nHeight, 600);
  EXPECT_EQ(model.KeyName(2), L"Alpha0");
  // Nothing reaches the application's list before OK.
  EXPECT_EQ(f.app.GetCount(), 2);
  CString message;
  // Commit carries the working entries into the application's list and writes the list file.
  // Reading that file back gives the same five names in the same order.
  EXPECT_TRUE(model.Commit(message));
  QzProjectList reread;
  reread.Load(f.listPath.wstring().c_str(), FALSE);
  EXPECT_EQ(f.Names(reread), (Names{L"Alpha", L"Beta", L"Alpha0", L"Alpha1", L"Main"}));
}

TEST(ProjectManagerModel, AddExistRefusals) {
  ManagerFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  // The bytes are the same as those of Main.XML, which the test above adds without a message, so
  // it is the file's name that is refused here, not its content.
  fs::path text = f.temp.path() / L"notes.txt";
  WriteText(text, "<ConnectGroup/>");
  // Three ways for a readable .xml file to fail: well formed but without a ConnectGroup, not well
  // formed because its tags do not match, and a Title that would lead out of the project's folder
  // once used in a path.
  std::string noGroup = f.StartXml(L"NoGroup", "<Other Title=\"X\"/>");
  std::string broken = f.StartXml(L"Broken", "<ConnectGroup><a></b></ConnectGroup>");
  std::string evil = f.StartXml(L"Evil", "<ConnectGroup Title=\"..\\..\\Windows\\evil\"/>");
  // The message is a part to look for, not the whole text, since the full messages can also name
  // the file.
  struct Case {
    std::wstring path;
    const wchar_t* message;
  } cases[] = {
      {text.wstring(), L"The specified file is not a proper project file (start xml):\n"},
      {(f.temp.path() / L"Alpha" / L"start.xml").wstring(), L": the project \"Alpha\" has the same start xml path."},
      {CString(noGroup.c_str()).GetString(), L"start.xml is not proper start xml!"},
      {CString(broken.c_str()).GetString(), L"Fail to load the project configuration."},
      {CString(evil.c_str()).GetString(), L"cannot name the project's files and registry key: it holds a path separator."},
      {(f.temp.path() / L"Missing" / L"start.xml").wstring(), L"Fail to read START XML."},
  };
  for (const Case& c : cases) {
    // A new vector for each case, so the count of one message belongs to this file alone.
    std::vector<CString> messages;
    EXPECT_EQ(model.AddExisting(c.path.c_str(), messages), 0) << c.path;
    ASSERT_EQ(messages.size(), 1u) << c.path;
    EXPECT_NE(messages[0].Find(c.message), -1) << (LPCWSTR)messages[0];
  }
  // After all six refusals the working list still holds just Alpha and Beta.
  EXPECT_EQ(model.Working().GetCount(), 2);
}

TEST(ProjectManagerModel, AProjectListFileAddsItsNewProjects) {
  ManagerFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  fs::path other = f.temp.path() / L"elsewhere" / L"NXD_PROJECT_other.xml";
  // The first entry has the same Start XML path as the Alpha already listed, so it is refused with
  // one message while the other two are still added. Those take the Titles Gamma and Delta as
  // names, not the G and D of the list entries.
  f.WriteList(other, f.ListEntry("Alpha", Narrow(f.temp.path() / L"Alpha" / L"start.xml")) +
                         f.ListEntry("G", f.StartXml(L"Gamma", "<ConnectGroup Title=\"Gamma\"/>")) +
                         f.ListEntry("D", f.StartXml(L"Delta", "<ConnectGroup Title=\"Delta\"/>")));
  std::vector<CString> messages;
  // The return value counts the projects added, so a list file can give both a count and messages
  // for the entries it left out.
  EXPECT_EQ(model.AddExisting(other.wstring().c_str(), messages), 2);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(f.Names(model.Working()), (Names{L"Alpha", L"Beta", L"Gamma", L"Delta"}));
  // A project list is told by the beginning of its file name, whatever its case:
  // nxd_project_new.xml has it, Nxd_Proj.xml is cut too short. The folder does not matter.
  EXPECT_TRUE(NxdIsProjectListFile(L"C:\\x\\nxd_project_new.xml"));
  EXPECT_FALSE(NxdIsProjectListFile(L"C:\\x\\Nxd_Proj.xml"));
}

// Another designer's hold: the file opened for writing, shared for reading.
struct OtherHolder {
  // INVALID_HANDLE_VALUE when the open was refused or the hold was given back. Tests read it to
  // learn whether the file could be opened for writing.
  HANDLE file;
  // Sharing only reading lets others read the file but makes any further open for writing fail. It
  // works the other way too: if someone already has the file open for writing, this open fails,
  // which is how tests detect the manager's own hold.
  explicit OtherHolder(const fs::path& path)
      : file(::CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherHolder() { Release(); }
  // The handle is reset after closing, so the destructor does nothing when a test has already
  // released the hold.
  void Release() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
};

// Changes the document in memory only; the caller must still call MarkChanged for Commit to write
// it. A failed ASSERT leaves this function but not the calling test. An existing Title is
// replaced, not doubled.
void SetTitle(ProjectRecord& entry, const wchar_t* title) {
  ASSERT_TRUE(entry.GetStartXml());
  Qz_DOMElement* root = entry.GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(root, nullptr);
  root->AddAttrStr(L"Title", title);
}

// Each working entry holds its Start XML until OK: one another designer
// holds is read-only and OK does not write it; the others are written
// through the hold, which OK then gives back.
TEST(ProjectManagerModel, AStartXmlHeldElsewhereIsReadOnlyAndKeptOnOk) {
  ManagerFixture f;
  const fs::path alpha = f.temp.path() / L"Alpha" / L"start.xml", beta = f.temp.path() / L"Beta" / L"start.xml";
  const std::string alphaBefore = ReadText(alpha);
  // Taken before the model exists, because CopyProjectList is where the working entries try to get
  // their own holds.
  OtherHolder other(alpha);
  ASSERT_NE(other.file, INVALID_HANDLE_VALUE);
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  EXPECT_FALSE(model.IsEditable(0));
  EXPECT_TRUE(model.IsEditable(1));
  // The manager's hold keeps a second writer of Beta out.
  EXPECT_EQ(OtherHolder(beta).file, INVALID_HANDLE_VALUE);
  // Alpha is changed and marked as well, although it is read-only, to show that Commit itself
  // keeps the change from the file.
  SetTitle(*model.Working().GetAt(0), L"Alpha Changed");
  SetTitle(*model.Working().GetAt(1), L"Beta Changed");
  model.MarkChanged(0);
  model.MarkChanged(1);
  CString message;
  std::vector<CString> notices;
  // Commit still succeeds when an entry is read-only: the entry left out is told through a notice,
  // and Beta is written all the same.
  ASSERT_TRUE(model.Commit(message, nullptr, &notices)) << (LPCWSTR)message;
  other.Release();
  EXPECT_EQ(ReadText(alpha), alphaBefore);
  EXPECT_NE(ReadText(beta).find("Title=\"Beta Changed\""), std::string::npos) << ReadText(beta);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].Find(L"is held by another designer: the changes of project \"Alpha\" are not saved."), -1)
      << (LPCWSTR)notices[0];
  // The model is still alive here, so it was Commit that gave Beta's hold back, not the model's
  // destructor.
  EXPECT_NE(OtherHolder(beta).file, INVALID_HANDLE_VALUE);
}

// An open project: the explorer's hold is the designer's own, so the entry
// is editable and OK writes through that hold and names the project for
// applying again; a second hold of the designer's (an editor) makes it
// read-only.
TEST(ProjectManagerModel, AnOpenProjectIsWrittenThroughTheExplorersHold) {
  ManagerFixture f;
  const fs::path alpha = f.temp.path() / L"Alpha" / L"start.xml";
  ProjectRecord* open = f.app.GetAt(0);
  // LockStartXml returns 0 when the hold is taken. This one belongs to the application's entry and
  // is there before the model copies the list.
  ASSERT_EQ(open->LockStartXml(), 0);
  open->m_pGlobal = reinterpret_cast<Qz_PlatformGlobal*>(&f);
  {
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    // Compare with the test above: there a hold from outside made the entry read-only, while one
    // hold taken by the application's own record does not.
    EXPECT_TRUE(model.IsEditable(0));
    SetTitle(*model.Working().GetAt(0), L"Alpha Open");
    model.MarkChanged(0);
    CString message;
    std::vector<NxdReapplyProject> merged;
    ASSERT_TRUE(model.Commit(message, nullptr, nullptr, &merged)) << (LPCWSTR)message;
    EXPECT_NE(ReadText(alpha).find("Title=\"Alpha Open\""), std::string::npos) << ReadText(alpha);
    ASSERT_EQ(merged.size(), 1u);
    // The record to apply again is the application's own entry, not the working copy, so the
    // pointer stays valid after the model is gone. The old path comes with it, here the same as
    // the new one.
    EXPECT_EQ(merged[0].record, open);
    EXPECT_EQ(merged[0].oldStartXml, CString(alpha.wstring().c_str()));
    // The count is back at the explorer's single hold, and that hold can still write: Commit
    // neither released it nor left one of its own behind.
    EXPECT_EQ(open->GetHoldCount(), 1);
    EXPECT_TRUE(open->IsHeldForWriting());
  }
  // Raises the count from 1 to 2, which is what makes the entry read-only in the next model.
  open->LockStartXml();
  {
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    EXPECT_FALSE(model.IsEditable(0));
  }
  // Two releases for the two holds taken above. The count has to be balanced before the runtime
  // pointer is cleared and the fixture goes.
  open->UnlockStartXml();
  open->UnlockStartXml();
  open->m_pGlobal = nullptr;
}

// A Start XML changed on disk since its time was taken is told; reading it
// again takes the new text, keeping the time only takes the time.
TEST(ProjectManagerModel, AStartXmlChangedOnDiskIsOfferedForReading) {
  ManagerFixture f;
  const fs::path beta = f.temp.path() / L"Beta" / L"start.xml";
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  // The list file records no times, and both files were written just before loading, so neither
  // entry counts as changed at first.
  EXPECT_FALSE(model.IsStartXmlModified(0));
  EXPECT_FALSE(model.IsStartXmlModified(1));
  // A time that cannot match the files just written. It is set on the application's entries, so
  // the list has to be copied again for the working entries to carry it.
  f.app.GetAt(0)->m_strStartXmlTime = L"Mon Jan 01 00:00:00 2001";
  f.app.GetAt(1)->m_strStartXmlTime = L"Mon Jan 01 00:00:00 2001";
  model.CopyProjectList();
  ASSERT_TRUE(model.IsStartXmlModified(0));
  ASSERT_TRUE(model.IsStartXmlModified(1));
  // Entry 0 takes the way that only accepts the file's present time; entry 1 below takes the way
  // that reads the file.
  model.KeepStartXmlTime(0);
  EXPECT_FALSE(model.IsStartXmlModified(0));
  // Reading again replaces the entry's document by the file's text.
  ASSERT_TRUE(model.Working().GetAt(1)->SetStartXmlText(L"<?xml version=\"1.0\"?>\r\n<ConnectGroup Title=\"Stale\"/>\r\n"));
  // The document now says Stale while the file still says Beta, so finding Beta afterwards proves
  // the text came from disk. Reloading also takes the file's time, so the entry no longer counts
  // as changed.
  ASSERT_TRUE(model.ReloadStartXml(1));
  EXPECT_FALSE(model.IsStartXmlModified(1));
  ASSERT_TRUE(model.Working().GetAt(1)->GetStartXml());
  Qz_DOMElement* root = model.Working().GetAt(1)->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::wstring(root->GetAttrItemNN(L"Title")), L"Beta");
  // A file that cannot be examined is not offered.
  model.Working().GetAt(0)->m_strStartXml = (f.temp.path() / L"Gone" / L"start.xml").wstring().c_str();
  // The path names a folder that does not exist, so there is no file time to compare and the
  // answer is FALSE instead of an offer that could only fail.
  EXPECT_FALSE(model.IsStartXmlModified(0));
}

// A project of the list open in the explorer: its document loaded, its
// Start XML held and a runtime object set (never called by the model),
// all given back at the end.
struct OpenInExplorer {
  // Not owned: the record belongs to the application's list, so this object has to be declared
  // after the fixture and go before it.
  ProjectRecord* record;
  // The checks are EXPECT because the ASSERT macros return from the function and cannot be used in
  // a constructor. A failure is therefore reported, but the object is still built.
  OpenInExplorer(ProjectRecord* r, void* runtime) : record(r) {
    EXPECT_TRUE(LoadProjectStartXml(record));
    EXPECT_EQ(record->LockStartXml(), 0);
    record->m_pGlobal = reinterpret_cast<Qz_PlatformGlobal*>(runtime);
  }
  // Gives back exactly the one hold the constructor took, so a test that takes more holds has to
  // release those itself.
  ~OpenInExplorer() {
    record->UnlockStartXml();
    record->m_pGlobal = nullptr;
  }
};

// Reading again a Start XML that no longer reads whole keeps the document
// the entry had; an open project keeps a document for its runtime at OK.
TEST(ProjectManagerModel, AStartXmlThatNoLongerReadsKeepsTheDocument) {
  ManagerFixture f;
  const fs::path alpha = f.temp.path() / L"Alpha" / L"start.xml";
  OpenInExplorer explorer(f.app.GetAt(0), &f);
  ProjectRecord* open = explorer.record;
  {
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    const char half[] = "<ConnectGroup Title=\"Half";
    // The text breaks off inside the Title's value, so it cannot be parsed. It is written through
    // the explorer's hold, since that hold keeps other writers out. The length leaves out the
    // terminating zero of the array.
    ASSERT_TRUE(open->WriteHeldStartXml(half, (int)sizeof half - 1, 65001));
    // The failed read must not cost the entry its document: the Title below is still Alpha, from
    // before the file was cut.
    EXPECT_FALSE(model.ReloadStartXml(0));
    ProjectRecord* entry = model.Working().GetAt(0);
    ASSERT_TRUE(entry->GetStartXml());
    Qz_DOMElement* root = entry->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::wstring(root->GetAttrItemNN(L"Title")), L"Alpha");
    // Even an entry left without a document gives the open project none.
    entry->FreeStartXml();
    CString message;
    std::vector<NxdReapplyProject> merged;
    // The working entry has no document at this point. Commit still succeeds and names the project
    // for applying again, and the open record keeps its earlier document with the Title Alpha.
    ASSERT_TRUE(model.Commit(message, nullptr, nullptr, &merged)) << (LPCWSTR)message;
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_TRUE(open->GetStartXml());
    root = open->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::wstring(root->GetAttrItemNN(L"Title")), L"Alpha");
  }
}

// OK writes a changed Start XML as the file stood, but for what changed:
// its line ends, indents and comments stay, the held file and the open
// project's file alike.
// Add Exist takes the Title as the name (Korean with blanks too); only what
// cannot name a file or a registry key is refused, with the reason.
TEST(ProjectManagerModel, AddExistTakesTheTitleUnlessItCannotNameAFile) {
  ManagerFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  // An EUC-KR Start XML with CRLF line ends: "판매 현황 보기".
  const std::string korean = "\xC6\xC7\xB8\xC5 \xC7\xF6\xC8\xB2 \xBA\xB8\xB1\xE2";
  const fs::path sales = f.temp.path() / L"Sales" / L"start.xml";
  // The Title's bytes are in the encoding the declaration names, so the name is right only if the
  // file is decoded as EUC-KR.
  WriteText(sales, "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ConnectGroup Title=\"" + korean +
                       "\" CodePage=\"euc-kr\">\r\n</ConnectGroup>\r\n");
  std::vector<CString> messages;
  ASSERT_EQ(model.AddExisting(sales.wstring().c_str(), messages), 1) << (messages.empty() ? L"" : (LPCWSTR)messages[0]);
  // Entry 2 comes after Alpha and Beta. The name is compared as Unicode, and the charset and code
  // page 949 show that the entry also remembers the file's encoding.
  EXPECT_EQ(model.Working().GetAt(2)->m_strName, CString(L"\uD310\uB9E4 \uD604\uD669 \uBCF4\uAE30"));
  EXPECT_EQ(model.Working().GetAt(2)->m_strCharset, L"euc-kr");
  EXPECT_EQ(model.Working().GetAt(2)->m_nCodePage, 949u);
  // The reason is the end of the message; its common beginning is checked apart in the loop. In
  // the tab case the XML holds a character reference, which the parser turns into a real tab
  // before the name is checked.
  struct Case {
    const char* title;
    const wchar_t* reason;
  } cases[] = {
      {"a\\b", L"it holds a path separator."},   {"a/b", L"it holds a path separator."},
      {"tab&#9;here", L"it holds a control character."}, {"x..y", L"it holds \"..\"."},
      {"a:b", L"it holds \":\", which a file name may not hold."}, {"what?", L"it holds \"?\", which a file name may not hold."},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a folder of its own, Refused0, Refused1 and so on, so no case overwrites the
    // file of another.
    const std::string path = f.StartXml((L"Refused" + std::to_wstring(n++)).c_str(),
                                        std::string("<ConnectGroup Title=\"") + c.title + "\"/>");
    messages.clear();
    EXPECT_EQ(model.AddExisting(CString(path.c_str()), messages), 0) << c.title;
    ASSERT_EQ(messages.size(), 1u) << c.title;
    EXPECT_NE(messages[0].Find(L"cannot name the project's files and registry key: "), -1) << (LPCWSTR)messages[0];
    EXPECT_NE(messages[0].Find(c.reason), -1) << (LPCWSTR)messages[0];
  }
  // Alpha, Beta and the Korean project; none of the refused files left an entry behind.
  EXPECT_EQ(model.Working().GetCount(), 3);
}

// A Start XML the designer wrote with its device keeps the device when the
// Project Manager's OK writes a change, and Add Exist reads it back.
TEST(ProjectManagerModel, OkKeepsTheDeviceOfTheStartXmlAndAddExistReadsIt) {
  ManagerFixture f;
  const fs::path alpha = f.temp.path() / L"Alpha" / L"start.xml";
  WriteText(alpha, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Alpha\">\r\n\t<AppGroups/>\r\n"
                   "</ConnectGroup>\r\n");
  ProjectRecord* app = f.app.GetAt(0);
  ASSERT_TRUE(LoadProjectStartXml(app));
  // The device and sizes are set on the record, not in the file. SaveStartXml is what turns them
  // into attributes of the ConnectGroup.
  app->m_strDevice = L"TRITON";
  app->m_nWidth = 240;
  app->m_nHeight = 320;
  app->m_nWorkWidth = 240;
  app->m_nWorkHeight = 300;
  // The record takes its hold before it saves and gives it back afterwards, so the model below can
  // take its own hold on the same file.
  ASSERT_EQ(app->LockStartXml(), 0);
  ASSERT_EQ(app->SaveStartXml(), 1);
  app->UnlockStartXml();
  // Searched for once after the record's own save and again after the manager's, so both the
  // values and the order of the attributes have to survive Commit.
  const char* device = "device=\"TRITON\" width=\"240\" height=\"320\" work_width=\"240\" work_height=\"300\"";
  ASSERT_NE(ReadText(alpha).find(device), std::string::npos) << ReadText(alpha);
  {
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    // The Title stays the same; the change Commit has to write is the ActiveX element added below.
    SetTitle(*model.Working().GetAt(0), L"Alpha");
    Qz_DOMElement* root = model.Working().GetAt(0)->GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
    root->AddChildElement(QZ_NODE_EMPTY, L"ActiveX");
    model.MarkChanged(0);
    CString message;
    ASSERT_TRUE(model.Commit(message)) << (LPCWSTR)message;
  }
  const std::string written = ReadText(alpha);
  EXPECT_NE(written.find(device), std::string::npos) << written;
  EXPECT_NE(written.find("<ActiveX/>"), std::string::npos) << written;
  // Added to a designer that does not list it, it comes with its device.
  QzProjectList none;
  const fs::path otherList = f.temp.path() / L"other" / L"Nxd_Project_new.xml";
  // This model starts from an empty list and its list file has not been written. With no entry for
  // Alpha's path, the file is not refused as a duplicate.
  NxdProjectManagerModel other(none, otherList.wstring().c_str(), 65001);
  other.CopyProjectList();
  std::vector<CString> messages;
  ASSERT_EQ(other.AddExisting(alpha.wstring().c_str(), messages), 1);
  const ProjectRecord* added = other.Working().GetAt(0);
  EXPECT_EQ(added->m_strDevice, L"TRITON");
  EXPECT_EQ(added->m_nWidth, 240);
  EXPECT_EQ(added->m_nHeight, 320);
  // Taken from work_height, which differs from the height of 320, so mixing up the two attributes
  // would show.
  EXPECT_EQ(added->m_nWorkHeight, 300);
}

TEST(ProjectManagerModel, OkKeepsTheLayoutOfTheStartXml) {
  ManagerFixture f;
  // Bare LF line ends, a comment and two-blank indents: a layout that writing the document out
  // afresh would be likely to lose.
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- kept -->\n";
  const std::string body = "\n  <AppGroups>\n    <AppGroup Prefix=\"Main\"/>\n  </AppGroups>\n</ConnectGroup>\n";
  const fs::path alpha = f.temp.path() / L"Alpha" / L"start.xml", beta = f.temp.path() / L"Beta" / L"start.xml";
  for (const fs::path& p : {alpha, beta}) WriteText(p, head + "<ConnectGroup Title=\"Old\">" + body);
  // The entries get the charset the rewritten files declare, so the Title is the only difference
  // Commit has to write.
  for (int i = 0; i < 2; ++i) {
    f.app.GetAt(i)->m_strCharset = L"utf-8";
    f.app.GetAt(i)->m_nCodePage = 65001;
  }
  // Beta is open and Alpha is not, so one Commit covers both ways of writing: through the
  // manager's hold and through the explorer's.
  OpenInExplorer explorer(f.app.GetAt(1), &f);
  {
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    for (int i = 0; i < 2; ++i) {
      // An entry may come without a document; only then is it loaded here, before SetTitle needs
      // it.
      ASSERT_TRUE(model.Working().GetAt(i)->GetStartXml() || LoadProjectStartXml(model.Working().GetAt(i)));
      SetTitle(*model.Working().GetAt(i), L"New");
      model.MarkChanged(i);
    }
    CString message;
    ASSERT_TRUE(model.Commit(message)) << (LPCWSTR)message;
  }
  // The whole file is compared: apart from Old becoming New, every byte has to be as before.
  for (const fs::path& p : {alpha, beta}) EXPECT_EQ(ReadText(p), head + "<ConnectGroup Title=\"New\">" + body) << Narrow(p);
}

// OK tells each project whose device the device list does not hold.
TEST(ProjectManagerModel, OkTellsADeviceMissingFromTheDeviceList) {
  ManagerFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  // This is the beginning of the listed "Win32 (800x600)", which is enough for the device to count
  // as known. Alpha keeps the PC of its list entry, which begins no listed name, so Alpha alone
  // gets a notice.
  model.Working().GetAt(1)->m_strDevice = L"Win32 (800";
  std::vector<CString> devices = {L"Win32 (800x600)", L"TRITON"}, notices;
  CString message;
  ASSERT_TRUE(model.Commit(message, &devices, &notices)) << (LPCWSTR)message;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], L"\"PC\" has been set as the device of project \"Alpha\", but \"PC\" is not exist in device list.");
}

// Source control lets every entry be edited without a hold, so two entries
// of one Start XML are both editable.
struct ScmServices : RecordingServices {
  using RecordingServices::RecordingServices;
  // Source control is on and has an adaptor, and every file reports the attribute 0 whatever its
  // path.
  int IsUseScm() override { return 1; }
  int HasScmAdaptor() override { return 1; }
  int GetScmFileAttribute(LPCWSTR, int) override { return 0; }
};

// Two entries of the list with one Start XML: the entry that changed it
// writes it, whichever comes first; when both changed OK merges and writes
// nothing and names both.
TEST(ProjectManagerModel, TwoEntriesOfOneStartXml) {
  struct Case {
    // Which of the two entries is changed and marked, and whether Commit should then succeed. The
    // title is what the shared file must hold afterwards; when both changed, that is the Alpha it
    // began with.
    bool changeFirst, changeSecond, ok;
    const char* title;
  } cases[] = {
      {false, true, true, "Title=\"Second\""},
      {true, false, true, "Title=\"First\""},
      {true, true, false, "Title=\"Alpha\""},
  };
  for (const Case& c : cases) {
    ManagerFixture f;
    ScmServices scm(f.temp.str());
    const std::string alpha = f.StartXml(L"Alpha", "<ConnectGroup Title=\"Alpha\"/>");
    f.WriteList(f.listPath, f.ListEntry("Alpha", alpha) + f.ListEntry("Twin", alpha));
    // The fixture already loaded Alpha and Beta, so the list is emptied before the rewritten file
    // is read. The two entries are then Alpha and Twin.
    f.app.RemoveAll();
    f.app.Load(f.listPath.wstring().c_str(), FALSE);
    ASSERT_EQ(f.app.GetCount(), 2);
    const std::string listBefore = ReadText(f.listPath);
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    if (c.changeFirst) {
      SetTitle(*model.Working().GetAt(0), L"First");
      model.MarkChanged(0);
    }
    if (c.changeSecond) {
      SetTitle(*model.Working().GetAt(1), L"Second");
      model.MarkChanged(1);
    }
    // A change to the list entry only, made in each case. In the refused case it shows that the
    // application's list took nothing over, not even fields that have no part in the conflict.
    model.Working().GetAt(1)->m_strDesc = L"renamed";
    CString message;
    // Commit returns a BOOL, so it is compared with FALSE to get a bool that matches the expected
    // value.
    EXPECT_EQ(c.ok, model.Commit(message) != FALSE) << (LPCWSTR)message;
    const std::string text = ReadText(f.temp.path() / L"Alpha" / L"start.xml");
    EXPECT_NE(text.find(c.title), std::string::npos) << c.title << " " << text;
    if (c.ok) continue;
    EXPECT_NE(message.Find(L"\"Alpha\" and \"Twin\" have the same start xml"), -1) << (LPCWSTR)message;
    EXPECT_EQ(ReadText(f.listPath), listBefore) << "nothing merged";
    EXPECT_EQ(f.app.GetAt(1)->m_strDesc, CString());
  }
}

// A Start XML path typed on the General page whose file another designer
// holds: OK merges and writes nothing and says why; once the file is free
// OK writes it.
TEST(ProjectManagerModel, ATypedStartXmlThatAnotherDesignerHoldsKeepsOkFromMerging) {
  ManagerFixture f;
  const fs::path gamma = fs::path(f.StartXml(L"Gamma", "<ConnectGroup Title=\"Gamma\"/>"));
  const std::string gammaBefore = ReadText(gamma);
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  ProjectRecord* beta = model.Working().GetAt(1);
  // Only the path changes; the entry keeps the document read from Beta's file. Commit would
  // therefore write Beta's document over Gamma's file.
  beta->m_strStartXml = gamma.wstring().c_str();
  SetTitle(*beta, L"Beta There");
  model.MarkChanged(1);
  CString message;
  {
    OtherHolder other(gamma);
    ASSERT_NE(other.file, INVALID_HANDLE_VALUE);
    // A read-only entry that was held elsewhere from the start only gives a notice. Here the
    // change has nowhere to go, so the whole Commit fails and the application's list keeps the old
    // path.
    EXPECT_FALSE(model.Commit(message));
    EXPECT_NE(message.Find(L"is held by another designer: the changes of project \"Beta\" cannot be saved"), -1)
        << (LPCWSTR)message;
    EXPECT_EQ(f.app.GetAt(1)->m_strStartXml.Find(L"Gamma"), -1) << "nothing merged";
  }
  EXPECT_EQ(ReadText(gamma), gammaBefore);
  // The same model is used again without marking the change a second time: the failed Commit left
  // the working entry and its change in place.
  ASSERT_TRUE(model.Commit(message)) << (LPCWSTR)message;
  EXPECT_NE(ReadText(gamma).find("Title=\"Beta There\""), std::string::npos) << ReadText(gamma);
  EXPECT_NE(f.app.GetAt(1)->m_strStartXml.Find(L"Gamma"), -1);
}

// The number starts as 0xFFFFFFFF and keeps that value when the key or the value does not exist,
// so the tests read 0xFFFFFFFF as "nothing was stored".
DWORD RegistryNumber(LPCWSTR project, LPCWSTR value) {
  DWORD number = 0xFFFFFFFF, size = sizeof number;
  ::RegGetValueW(HKEY_CURRENT_USER, NxdProjectSettingsKey(project), value, RRF_RT_REG_DWORD, nullptr, &number, &size);
  return number;
}

struct GeneralFixture : ManagerFixture {
  // Runs parallel to pages: the code page of a charset stands at the same index, so "utf-8" at
  // index 2 has 65001. Both vectors must be changed together.
  std::vector<CString> names{L"euc-kr", L"us-ascii", L"utf-8", L"utf8"};
  std::vector<UINT> pages{949, 1252, 65001, 65001};
  // The settings live in the user's real registry and outlast a test run, so leftovers are deleted
  // first; otherwise the defaults the tests expect would not show. The file is rewritten after the
  // base class has loaded the list.
  GeneralFixture() {
    for (const wchar_t* p : {L"Alpha", L"Alpha2"}) ::RegDeleteTreeW(HKEY_CURRENT_USER, NxdProjectSettingsKey(p));
    WriteText(temp.path() / L"Alpha" / L"start.xml",
              "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ConnectGroup Title=\"Alpha\" Version=\"1.0\">\r\n"
              "\t<AppGroups/>\r\n</ConnectGroup>\r\n");
  }
  // A failed ASSERT returns from the test, so this still runs and the keys do not stay behind. A
  // test that uses any other project name has to delete that key itself.
  ~GeneralFixture() {
    for (const wchar_t* p : {L"Alpha", L"Alpha2"}) ::RegDeleteTreeW(HKEY_CURRENT_USER, NxdProjectSettingsKey(p));
  }
};

TEST(GeneralPage, AppliedFieldsReachTheStartXmlAndTheRegistry) {
  GeneralFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  ProjectRecord& alpha = *model.Working().GetAt(0);
  CString message;
  NxdGeneralFields fields = NxdShowGeneral(alpha, message);
  EXPECT_TRUE(fields.documentShown);
  // The fixture removed Alpha's key, so these are the values shown when the registry holds none: 2
  // retries and a timeout of 30.
  EXPECT_EQ(fields.retry, L"2");
  EXPECT_EQ(fields.timeout, L"30");
  EXPECT_EQ(fields.title, L"Alpha");
  EXPECT_EQ(fields.charsetSelected, L"euc-kr");
  fields.title = L"Alpha App";
  fields.version = L"2.0";
  fields.initUrl = L"Main::main";
  // With nothing selected, the typed text decides. "utf" is the beginning of both utf-8 and utf8,
  // and the first one in the list is taken.
  fields.charsetSelected = L"";
  fields.charsetTyped = L"utf";
  fields.retry = L"5";
  fields.timeout = L"60";
  int focus = 0;
  // Applying stores the settings in the registry at once, while the document changes stay in
  // memory until Commit writes the file.
  ASSERT_EQ(NxdApplyGeneral(alpha, fields, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;
  EXPECT_EQ(RegistryNumber(L"Alpha", L"Retry"), 5u);
  EXPECT_EQ(RegistryNumber(L"Alpha", L"Timeout"), 60u);
  EXPECT_EQ(alpha.m_strCharset, L"utf-8");
  model.MarkChanged(0);
  ASSERT_TRUE(model.Commit(message)) << (LPCWSTR)message;
  // The declaration follows the new charset, Title and Version change in place, and Initurl is
  // added as the last attribute. The tab and the line ends in between stay as they were.
  EXPECT_EQ(ReadText(f.temp.path() / L"Alpha" / L"start.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Alpha App\" Version=\"2.0\" "
            "Initurl=\"Main::main\">\r\n\t<AppGroups/>\r\n</ConnectGroup>\r\n");
  // A renamed project keeps its settings under the new name; the old key stays.
  fields = NxdShowGeneral(alpha, message);
  fields.name = L"Alpha2";
  fields.retry = L"7";
  ASSERT_EQ(NxdApplyGeneral(alpha, fields, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;
  EXPECT_EQ(RegistryNumber(L"Alpha2", L"Retry"), 7u);
  // Only the retry was edited. The 60 was read from the old key when the fields were shown and is
  // stored under the new name along with them.
  EXPECT_EQ(RegistryNumber(L"Alpha2", L"Timeout"), 60u);
  EXPECT_EQ(RegistryNumber(L"Alpha", L"Retry"), 5u);
}

TEST(GeneralPage, RefusalsWriteNoSettings) {
  struct Case {
    const wchar_t *name, *typed, *message;
    // The number that comes back through the focus argument: 1032 with a refused name, 1037 with a
    // refused charset.
    int focus;
  } cases[] = {
      {L"", L"utf-8", L"Project Name is Empty.", 1032},
      {L"My Proj", L"utf-8", L"You can't use a special character as a part of Project Name\"Alpha\"", 1032},
      {L"A.b", L"utf-8", L"You can't use a special character", 1032},
      {L"Alpha", L"latin", L"[Alpha] Charset was not seleted!", 1037},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so the settings key is deleted again and the missing Retry
    // below is the result of this case alone.
    GeneralFixture f;
    NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
    model.CopyProjectList();
    CString message;
    NxdGeneralFields fields = NxdShowGeneral(*model.Working().GetAt(0), message);
    fields.name = c.name;
    fields.charsetSelected = L"";
    fields.charsetTyped = c.typed;
    int focus = 0;
    EXPECT_EQ(NxdApplyGeneral(*model.Working().GetAt(0), fields, f.names, f.pages, message, &focus), 0) << c.name;
    // Find gives 0 only when the message begins with the expected text. In the "My Proj" case the
    // quoted name is Alpha, the one the entry has, not the one typed.
    EXPECT_EQ(message.Find(c.message), 0) << (LPCWSTR)message;
    EXPECT_EQ(focus, c.focus) << c.name;
    EXPECT_EQ(RegistryNumber(L"Alpha", L"Retry"), 0xFFFFFFFFu) << c.name;
  }
  // Hyphens and underscores are allowed.
  GeneralFixture f;
  NxdProjectManagerModel model(f.app, f.listPath.wstring().c_str(), 65001);
  model.CopyProjectList();
  CString message;
  NxdGeneralFields fields = NxdShowGeneral(*model.Working().GetAt(0), message);
  fields.name = L"Alpha-1_b";
  int focus = 0;
  EXPECT_EQ(NxdApplyGeneral(*model.Working().GetAt(0), fields, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;
  ::RegDeleteTreeW(HKEY_CURRENT_USER, NxdProjectSettingsKey(L"Alpha-1_b"));
  // A name the entry has (Add Exist took it from a Title with blanks) stays
  // when another field is applied.
  const CString korean = L"\uD310\uB9E4 \uD604\uD669 \uBCF4\uAE30";
  // A name with blanks is refused when typed, as with "My Proj" above. Here it is set on the entry
  // before the fields are shown, so applying finds the name unchanged and lets it pass.
  model.Working().GetAt(0)->m_strName = korean;
  fields = NxdShowGeneral(*model.Working().GetAt(0), message);
  fields.version = L"2.0";
  EXPECT_EQ(NxdApplyGeneral(*model.Working().GetAt(0), fields, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;
  EXPECT_EQ(model.Working().GetAt(0)->m_strName, korean);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, NxdProjectSettingsKey(korean));
}

TEST(GeneralPage, AProjectShownWithoutItsDocumentKeepsTheDocumentsAndRegistrysValues) {
  GeneralFixture f;
  // The record stands outside any list and has only a name and a path, so no document is loaded
  // when the page is shown.
  ProjectRecord record;
  record.m_strName = L"Alpha";
  record.m_strStartXml = (f.temp.path() / L"Alpha" / L"start.xml").wstring().c_str();
  CString message;
  NxdGeneralFields fields = NxdShowGeneral(record, message);
  EXPECT_FALSE(fields.documentShown);
  EXPECT_EQ(message.Find(L"Project \"Alpha\" has no configuration contents."), 0) << (LPCWSTR)message;
  fields.desc = L"described";
  int focus = 0;
  // Applying loads the document by itself, which is why GetStartXml succeeds afterwards. The
  // fields were shown without it, so their Title and Version do not replace those of the file, and
  // no Retry is stored.
  ASSERT_EQ(NxdApplyGeneral(record, fields, f.names, f.pages, message, &focus), 1) << (LPCWSTR)message;
  EXPECT_EQ(record.m_strDesc, L"described");
  ASSERT_TRUE(record.GetStartXml());
  Qz_DOMElement* root = record.GetStartXml()->GetRootList().GetSafeItem(L"ConnectGroup");
  EXPECT_EQ(std::wstring(root->GetAttrItemNN(L"Title")), L"Alpha");
  EXPECT_EQ(std::wstring(root->GetAttrItemNN(L"Version")), L"1.0");
  EXPECT_EQ(RegistryNumber(L"Alpha", L"Retry"), 0xFFFFFFFFu);
}

}  // namespace

// The Device page's boxes for fixed and free devices of a device list.
TEST(DevicePage, BoxesFollowTheDevicesHeights) {
  Qz_XmlDOM list(CP_UTF8);
  const char xml[] =
      "<devicelist>"
      "<device name=\"TRITON\" fixed=\"1\" caption=\"20\" menu=\"26\" status=\"0\"/>"
      "<device name=\"Free\" fixed=\"0\" caption=\"20\" menu=\"20\" status=\"18\"/>"
      "<device name=\"NoStatus\" fixed=\"0\" caption=\"20\" menu=\"20\" status=\"0\"/>"
      "</devicelist>";
  ASSERT_TRUE(list.LoadXML(xml, (int)sizeof xml - 1));
  Qz_DOMElement* devices = list.GetRootList().GetSafeItem(L"devicelist");
  ASSERT_NE(devices, nullptr);
  struct Row {
    int device;
    BOOL readOnly;
    // The boxes stand in the order caption, menu, status. A fixed device enables none and checks
    // those with a height: 20, 26 and 0 give checked, checked, clear. A free device checks none
    // and enables caption and status where their height is not 0; its menu box stays off even with
    // a height of 20. Read-only disables all three.
    BOOL enabled[3], checked[3];
  } rows[] = {
      {0, FALSE, {FALSE, FALSE, FALSE}, {TRUE, TRUE, FALSE}},
      {1, FALSE, {TRUE, FALSE, TRUE}, {FALSE, FALSE, FALSE}},
      {1, TRUE, {FALSE, FALSE, FALSE}, {FALSE, FALSE, FALSE}},
      {2, FALSE, {TRUE, FALSE, FALSE}, {FALSE, FALSE, FALSE}},
  };
  for (const Row& r : rows) {
    NxdDeviceBoxes b = NxdDevicePageBoxes(devices->GetChildElement(r.device), r.readOnly);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(b.enabled[i], r.enabled[i]) << "device " << r.device << " box " << i;
      EXPECT_EQ(b.checked[i], r.checked[i]) << "device " << r.device << " box " << i;
    }
  }
  // With no device there is nothing to choose, so all three boxes are disabled and clear.
  NxdDeviceBoxes none = NxdDevicePageBoxes(nullptr, FALSE);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(none.enabled[i] || none.checked[i]);
}

// Applying writes titlebar and Statusbar into the first ConnectGroup, no
// menu attribute; an empty device name keeps the project's, an empty edit
// is 0, and a project without its document is refused.
TEST(DevicePage, ApplyWritesTheFirstConnectGroupAndTheRecord) {
  ProjectRecord record;
  record.m_strDevice = L"Odd Device";
  record.m_nWorkWidth = 640;
  record.m_nWidth = 777;
  NxdDeviceFields fields;
  fields.caption = TRUE;
  fields.menu = TRUE;
  fields.width = L"480";
  // The record has no document yet, so the call returns 0 before it changes anything: the width
  // stays 777 although the field says 480.
  EXPECT_EQ(NxdApplyDevicePage(record, fields), 0);
  EXPECT_EQ(record.m_nWidth, 777);
  EXPECT_EQ(record.m_strDevice, L"Odd Device");
  // Two groups inside a Root element, the first with a titlebar already, to show which group is
  // written and that its old value is replaced.
  ASSERT_TRUE(record.SetStartXmlText(
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root><ConnectGroup Title=\"A\" titlebar=\"false\"/>"
      L"<ConnectGroup Title=\"B\"/></Root>\r\n"));
  ASSERT_EQ(NxdApplyDevicePage(record, fields), 1);
  EXPECT_EQ(record.m_strDevice, L"Odd Device");
  EXPECT_EQ(record.m_nCaption, 1);
  EXPECT_EQ(record.m_nMenu, 1);
  EXPECT_EQ(record.m_nStatus, 0);
  EXPECT_EQ(record.m_nWidth, 480);
  // The height field was left empty, which gives 0 and not the old value. The work width stays at
  // 640, since applying does not touch it.
  EXPECT_EQ(record.m_nHeight, 0);
  EXPECT_EQ(record.m_nWorkWidth, 640);
  Qz_WString text;
  record.GetStartXml()->SaveXML(text, 1);
  // In the first group titlebar turns from false to true in place and Statusbar is added after it;
  // the second group has neither attribute.
  EXPECT_EQ(std::wstring(text.GetString()),
            L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n\t<ConnectGroup Title=\"A\" titlebar=\"true\" "
            L"Statusbar=\"false\"/>\r\n\t<ConnectGroup Title=\"B\"/>\r\n</Root>\r\n");
  fields.device = L"TRITON";
  fields.caption = FALSE;
  fields.status = TRUE;
  ASSERT_EQ(NxdApplyDevicePage(record, fields), 1);
  EXPECT_EQ(record.m_strDevice, L"TRITON");
  record.GetStartXml()->SaveXML(text, 1);
  EXPECT_NE(std::wstring(text.GetString()).find(L"titlebar=\"false\" Statusbar=\"true\""), std::wstring::npos);
  // The menu field is still TRUE, yet it reaches only the record's m_nMenu and never the document.
  EXPECT_EQ(std::wstring(text.GetString()).find(L"menu"), std::wstring::npos);
  record.FreeStartXml();
}

// Add Exist's device check: a known beginning, a family of two words, a
// name without a blank compared whole, and nothing similar.
TEST(DevicePage, DeviceCandidatesComeFromTheFamily) {
  // The names differ in case, and Win32CE has no blank after the family word; the expected indexes
  // below depend on this order.
  std::vector<CString> names = {L"Win32 (640x480)", L"TRITON", L"win32 (800x600)", L"Win32CE", L"PPC 2003"};
  std::vector<int> c;
  // "WIN32 (800" is the beginning of "win32 (800x600)" when case is ignored, so the device counts
  // as known and no candidates are given.
  EXPECT_TRUE(NxdFindDeviceCandidates(names, L"WIN32 (800", c));
  EXPECT_TRUE(c.empty());
  // No listed name begins with this text, so the family Win32 is searched instead. It matches
  // entries 0 and 2, and also Win32CE at 3, because a name only has to begin with the family.
  EXPECT_FALSE(NxdFindDeviceCandidates(names, L"Win32 (999x999)", c));
  EXPECT_EQ(c, (std::vector<int>{0, 2, 3}));
  // Without a blank the whole text is the family, and TRITON does not begin with TRITON2. The
  // vector still held three indexes from the call before, so finding it empty shows that each
  // search starts it afresh.
  EXPECT_FALSE(NxdFindDeviceCandidates(names, L"TRITON2", c));
  EXPECT_TRUE(c.empty());
  // The leading blank is not skipped, so "PPC 2003" is neither recognised nor offered.
  EXPECT_FALSE(NxdFindDeviceCandidates(names, L" PPC", c));
  EXPECT_TRUE(c.empty());
  EXPECT_FALSE(NxdFindDeviceCandidates(names, L"Nothing Like", c));
  EXPECT_TRUE(c.empty());
}
