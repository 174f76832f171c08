// The project list and record: the fixture project and a generated list
// with a multi-device project, the Start XML hold (also against a second
// process), Start XML save, and the session file.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <qz/QzFile.h>
#include <qz/QzNet.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::ReadBytes;
using shelltest::TempFolder;
using shelltest::WriteBytes;

namespace {

const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"New\"><AppGroups/></ConnectGroup>\r\n";

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

struct ListFixture {
  TempFolder folder{L"nxd_model_list"};
  RecordingServices services{folder.str()};
  Qz_XmlDOM startTemplate;
  std::filesystem::path fixtureStart, d1Start, d2Start;

  ListFixture() {
    startTemplate.LoadXML(kTemplate, (int)strlen(kTemplate));
    services.startTemplate = &startTemplate;
    modeltest::CopyFixture(folder.path() / L"fixture");
    fixtureStart = folder.path() / L"fixture" / L"start.xml";
    d1Start = folder.path() / L"multi" / L"d1" / L"start.xml";
    d2Start = folder.path() / L"multi" / L"d2" / L"start.xml";
    std::wstring list = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<projectlist>\r\n"
                        L"<project name=\"Fixture\" desc=\"the shared project\" folder=\"" +
                        (folder.path() / L"fixture").wstring() +
                        L"\" charset=\"utf-8\" caption=\"0\" menu=\"1\" status=\"0\">"
                        L"<device name=\"PC\" width=\"800\" height=\"600\" work_width=\"800\" work_height=\"543\" cimain=\"" +
                        fixtureStart.wstring() +
                        L"\"/></project>\r\n"
                        L"<project name=\"Multi\" charset=\"euc-kr\">"
                        L"<device name=\"D1\" width=\"640\" cimain=\"" + d1Start.wstring() + L"\"/>"
                        L"<device name=\"D2\" cimain=\"" + d2Start.wstring() + L"\"/></project>\r\n"
                        L"<project name=\"Copy\"><device name=\"PC\" cimain=\"" + fixtureStart.wstring() +
                        L"\"/></project>\r\n"
                        L"<project name=\"Empty\"/>\r\n"
                        L"</projectlist>\r\n";
    WriteBytes(folder.path() / NXD_PROJECT_LIST_FILE, Utf8(list));
  }
};

TEST(ProjectList, LoadsTheFixtureAndAMultiDeviceProject) {
  ListFixture f;
  QzProjectList list;
  ASSERT_TRUE(list.LoadFromProgramFolder());
  ASSERT_EQ(3, list.GetCount());
  // The fixture's Start XML is parsed; its ConnectGroup's CodePage rules.
  ProjectRecord* fixture = list.GetAt(0);
  EXPECT_STREQ(L"Fixture", fixture->m_strName);
  ASSERT_NE(nullptr, fixture->GetStartXml());
  EXPECT_NE(nullptr, fixture->GetStartXml()->FindTagRecurs(L"AppGroups"));
  EXPECT_EQ(949u, fixture->GetCodePage());
  EXPECT_EQ(543, fixture->m_nWorkHeight);
  EXPECT_EQ(0, fixture->m_nCaption);
  EXPECT_FALSE(fixture->m_strStartXmlTime.IsEmpty());
  // The two devices become two records, both entered as split.
  ProjectRecord* d1 = list.GetAt(1);
  ProjectRecord* d2 = list.GetAt(2);
  EXPECT_STREQ(L"Multi - D1", d1->m_strName);
  EXPECT_STREQ(L"Multi - D2", d2->m_strName);
  EXPECT_EQ(640, d1->m_nWidth);
  EXPECT_EQ(640, d1->m_nWorkWidth);
  EXPECT_EQ(200, d2->m_nWidth);
  EXPECT_EQ(200, d2->m_nWorkHeight);
  EXPECT_EQ(1, d2->m_nCaption);
  EXPECT_EQ(1, d2->m_nStatus);
  EXPECT_STREQ(L"C:\\", d2->m_strFolder);
  EXPECT_EQ(949u, d2->GetCodePage());
  ASSERT_EQ(2u, f.services.split.size());
  EXPECT_STREQ(L"Multi - D1\n", f.services.split[0]);
  // Missing Start XML files are made from the template.
  EXPECT_TRUE(std::filesystem::exists(f.d1Start));
  EXPECT_TRUE(std::filesystem::exists(f.d2Start));
  // The second entry of the fixture's Start XML is refused with a warning.
  EXPECT_TRUE(f.services.Warned(L"Project \"Copy\" has the same start xml with the project \"Fixture\""));
  EXPECT_EQ(1, list.FindByName(L"multi - d1"));
  EXPECT_EQ(0, list.FindByStartXml(CString(f.fixtureStart.wstring().c_str()).MakeUpper()));

  // Saved one device per project; read back without the Start XML.
  ASSERT_TRUE(list.Save());
  std::string saved = ReadBytes(f.folder.path() / NXD_PROJECT_LIST_FILE);
  EXPECT_NE(std::string::npos, saved.find("<project name=\"Multi - D2\" folder="))
      << saved;
  EXPECT_NE(std::string::npos, saved.find("charset=\"euc-kr\" caption=\"1\" menu=\"1\" status=\"1\">")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("desc=\"\""));
  QzProjectList again;
  f.services.split.clear();
  ASSERT_TRUE(again.Load(CString((f.folder.path() / NXD_PROJECT_LIST_FILE).wstring().c_str()), FALSE));
  ASSERT_EQ(3, again.GetCount());
  EXPECT_STREQ(L"Multi - D2", again.GetAt(2)->m_strName);
  EXPECT_EQ(nullptr, again.GetAt(0)->GetStartXml());
  EXPECT_TRUE(f.services.split.empty());
  EXPECT_STREQ(L"the shared project", again.GetAt(0)->m_strDesc);
  EXPECT_STREQ(L"C:\\", again.GetAt(2)->m_strFolder);

  // Copies carry their own Start XML document.
  QzProjectList copy;
  copy.CopyFrom(list);
  ASSERT_EQ(3, copy.GetCount());
  ASSERT_NE(nullptr, copy.GetAt(0)->GetStartXml());
  EXPECT_NE(list.GetAt(0)->GetStartXml(), copy.GetAt(0)->GetStartXml());
  EXPECT_EQ(2, copy.RemoveAt(0));
  EXPECT_EQ(-1, copy.RemoveAt(5));
}

TEST(ProjectList, BadListsAndStartXmls) {
  TempFolder folder(L"nxd_model_bad");
  RecordingServices services(folder.str());
  std::filesystem::path listPath = folder.path() / L"list.xml";
  QzProjectList list;
  // Missing: empty, no message. Not XML: the message and an empty list.
  EXPECT_TRUE(list.Load(CString(listPath.wstring().c_str()), TRUE));
  EXPECT_TRUE(services.warnings.empty());
  WriteBytes(listPath, "<projectlist><project name=\"x\"></device></projectlist>");
  EXPECT_TRUE(list.Load(CString(listPath.wstring().c_str()), TRUE));
  EXPECT_EQ(0, list.GetCount());
  EXPECT_TRUE(services.Warned(L"[83BF0534] Invalid XML."));
  // A Start XML that does not parse: the entry stays without a document.
  std::filesystem::path start = folder.path() / L"broken.xml";
  WriteBytes(start, "<?xml version=\"1.0\"?><ConnectGroup><AppGroups></ConnectGroup>");
  WriteBytes(listPath, "<projectlist><project name=\"P\"><device name=\"PC\" cimain=\"" + start.string() +
                           "\"/></project></projectlist>");
  EXPECT_TRUE(list.Load(CString(listPath.wstring().c_str()), TRUE));
  ASSERT_EQ(1, list.GetCount());
  EXPECT_EQ(nullptr, list.GetAt(0)->GetStartXml());
  EXPECT_TRUE(services.Printed(L"Fail to load Project. Check Start XML contents:"));
  // A failed save is reported, not answered as success.
  std::filesystem::create_directories(folder.path() / NXD_PROJECT_LIST_FILE);
  EXPECT_FALSE(list.Save());
  EXPECT_TRUE(services.Printed(L"File save error : "));
}

TEST(ProjectRecord, CodePageCascade) {
  TempFolder folder(L"nxd_model_cp");
  RecordingServices services(folder.str());
  ProjectRecord r;
  EXPECT_EQ(949u, r.GetCodePage());  // the designer's default
  ASSERT_TRUE(r.SetStartXmlText(L"<?xml version=\"1.0\" encoding=\"utf-8\"?><ConnectGroup/>"));
  EXPECT_EQ(65001u, r.GetCodePage());
  r.m_nCodePage = 1252;
  EXPECT_EQ(1252u, r.GetCodePage());
}

TEST(ProjectRecord, AppliesTheStartXmlToTheRuntimeGlobal) {
  TempFolder folder(L"nxd_model_apply");
  RecordingServices services(folder.str());
  modeltest::CopyFixture(folder.path() / L"p");
  ProjectRecord r;
  r.m_strStartXml = (folder.path() / L"p" / L"start.xml").wstring().c_str();
  EXPECT_FALSE(r.ApplyStartXml());  // no global, no document
  Qz_PlatformGlobal global(r.m_strStartXml);
  r.m_pGlobal = &global;
  ASSERT_TRUE(r.SetStartXmlText(CString(ReadBytes(folder.path() / L"p" / L"start.xml").c_str())));
  Qz_AppGroup main;
  main.SetName(L"MAIN");
  ProjectGroupItem group;
  group.m_pAppGroup = &main;
  services.hasTree = true;
  services.groups = {&group};
  Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
  int scroll = mng->GetAboutScroll(), resize = mng->GetResize();
  mng->SetAboutScroll(0);
  mng->SetResize(0);
  ASSERT_TRUE(r.ApplyStartXml());
  EXPECT_EQ(1, mng->GetAboutScroll());  // present, whatever its value
  EXPECT_EQ(1, mng->GetResize());
  EXPECT_NE(nullptr, global.GetAppGroup(L"Web"));
  EXPECT_NE(nullptr, global.GetMenuElement());
  ASSERT_NE(nullptr, group.m_pElement);
  EXPECT_STREQ(L"Main forms", group.m_pElement->GetAttrStr(L"Title"));
  mng->SetAboutScroll(scroll);
  mng->SetResize(resize);
  // A Start XML without ConnectGroup is refused with a line.
  ASSERT_TRUE(r.SetStartXmlText(L"<?xml version=\"1.0\"?><Other/>"));
  EXPECT_FALSE(r.ApplyStartXml());
  EXPECT_TRUE(services.Printed(L"Invalid START XML format."));
}

// A Start XML whose AppGroups mixes the two kinds of group.
const char kMixedStart[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ConnectGroup Title=\"Mixed\" device=\"old\">"
    "<AppGroups><DataGroup Prefix=\"D1\"/><AppGroup Prefix=\"A1\"/><DataGroup Prefix=\"D2\"/>"
    "<AppGroup Prefix=\"A2\"/></AppGroups></ConnectGroup>\r\n";

TEST(ProjectRecord, HoldsAndSavesTheStartXml) {
  TempFolder folder(L"nxd_model_lock");
  RecordingServices services(folder.str());
  std::filesystem::path start = folder.path() / L"start.xml";
  WriteBytes(start, kMixedStart);
  ProjectRecord r;
  r.m_strStartXml = start.wstring().c_str();
  r.m_strDevice = L"Phone";
  r.m_nWidth = 480;
  r.m_nHeight = 800;
  r.m_nWorkWidth = 480;
  r.m_nWorkHeight = 760;
  ASSERT_TRUE(r.SetStartXmlText(CString(kMixedStart)));
  EXPECT_EQ(0, r.SaveStartXml());  // not held: nothing to write through
  EXPECT_EQ(0, r.LockStartXml());
  EXPECT_EQ(0, r.LockStartXml());
  EXPECT_EQ(0, r.SaveStartXml());  // two holds
  r.UnlockStartXml();
  EXPECT_TRUE(r.IsLockFileOpen());

  // A second designer process gets read only while the file is held.
  std::wstring probe = modeltest::ProbePath() + L" lock \"" + start.wstring() + L"\"";
  EXPECT_EQ(11u, shelltest::RunProgram(probe, 30000));

  EXPECT_EQ(1, r.SaveStartXml());
  std::string saved = ReadBytes(start);
  size_t a1 = saved.find("Prefix=\"A1\""), a2 = saved.find("Prefix=\"A2\""), d1 = saved.find("Prefix=\"D1\""),
         d2 = saved.find("Prefix=\"D2\"");
  ASSERT_NE(std::string::npos, d2) << saved;
  EXPECT_TRUE(a1 < a2 && a2 < d1 && d1 < d2) << saved;
  EXPECT_NE(std::string::npos, saved.find("device=\"Phone\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("work_height=\"760\"")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("device=\"old\""));
  // The document itself is left as it was.
  EXPECT_NE(nullptr, r.GetStartXml()->FindTagRecurs(L"DataGroup"));

  r.UnlockStartXml();
  EXPECT_FALSE(r.IsLockFileOpen());
  EXPECT_EQ(0, r.GetHoldCount());
  r.UnlockStartXml();  // never below zero
  EXPECT_EQ(0, r.GetHoldCount());
  EXPECT_EQ(10u, shelltest::RunProgram(probe, 30000));

  // A missing file: -1, with a hold counted for the caller to release.
  ProjectRecord missing;
  missing.m_strStartXml = (folder.path() / L"none.xml").wstring().c_str();
  EXPECT_EQ(-1, missing.LockStartXml());
  EXPECT_EQ(1, missing.GetHoldCount());
  missing.UnlockStartXml();
  EXPECT_EQ(0, missing.GetHoldCount());
}

// ---------------------------------------------------------------------------
// Session file

struct SessionFixture {
  TempFolder folder{L"nxd_model_session"};
  RecordingServices services{folder.str()};
  ProjectGroupItem forms, files;
  SessionFixture() {
    forms.m_strName = L"Main";
    forms.m_strType = L"Form";
    files.m_strName = L"Web";
    files.m_strType = L"file";
    services.groups = {&forms, &files};
  }
};


// The hold of a replaced Start XML is taken again: a second designer still
// gets read only, and a failed write leaves the old bytes and no temporary file.
TEST(ProjectRecord, AReplacedStartXmlStaysHeld) {
  TempFolder folder(L"nxd_model_rehold");
  RecordingServices services(folder.str());
  std::filesystem::path start = folder.path() / L"start.xml";
  WriteBytes(start, kMixedStart);
  ProjectRecord r;
  r.m_strStartXml = start.wstring().c_str();
  ASSERT_TRUE(r.SetStartXmlText(CString(kMixedStart)));
  ASSERT_EQ(0, r.LockStartXml());
  const std::wstring probe = modeltest::ProbePath() + L" lock \"" + start.wstring() + L"\"";
  for (int round = 0; round < 2; ++round) {
    r.m_nWidth = 100 + round;
    ASSERT_EQ(1, r.SaveStartXml()) << round;
    EXPECT_TRUE(r.IsHeldForWriting());
    EXPECT_EQ(11u, shelltest::RunProgram(probe, 30000)) << round;
  }
  EXPECT_NE(std::string::npos, ReadBytes(start).find("width=\"101\""));
  r.UnlockStartXml();
  EXPECT_EQ(10u, shelltest::RunProgram(probe, 30000));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.path() != start;
  EXPECT_EQ(0, files);
}

// A Start XML that another designer shows read only (its read handle keeps
// the file from being replaced) is still written, whole, through the hold;
// the other designer reads the new text and no temporary file is left.
TEST(ProjectRecord, AStartXmlReadElsewhereIsWrittenThroughTheHold) {
  TempFolder folder(L"nxd_model_readelse");
  RecordingServices services(folder.str());
  std::filesystem::path start = folder.path() / L"start.xml";
  WriteBytes(start, kMixedStart);
  ProjectRecord r;
  r.m_strStartXml = start.wstring().c_str();
  ASSERT_TRUE(r.SetStartXmlText(CString(kMixedStart)));
  ASSERT_EQ(0, r.LockStartXml());
  Qz_File reader;
  ASSERT_EQ(1, reader.Open(start.wstring().c_str(), Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 1));
  r.m_nWidth = 123;
  ASSERT_EQ(1, r.SaveStartXml());
  EXPECT_TRUE(r.IsHeldForWriting());
  const std::string saved = ReadBytes(start);
  EXPECT_NE(std::string::npos, saved.find("width=\"123\"")) << saved;
  std::string seen(saved.size() + 16, '\0');
  int count = (int)saved.size() + 8;
  ASSERT_EQ(0, reader.Seek(0, FILE_BEGIN));
  ASSERT_GE(reader.Read(&seen[0], count), 0);
  seen.resize(count);
  EXPECT_EQ(saved, seen);
  reader.Close();
  r.UnlockStartXml();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.path() != start;
  EXPECT_EQ(0, files);
}

// The held Start XML: a write that cannot finish leaves the old bytes.
TEST(ProjectRecord, AHeldStartXmlIsWholeAfterAFailedWrite) {
  TempFolder folder(L"nxd_model_whole");
  RecordingServices services(folder.str());
  std::filesystem::path start = folder.path() / L"start.xml";
  // The file holds more than the document writes (a long attribute the
  // document does not have): the write must cut it.
  std::string before = kMixedStart;
  before.insert(before.find(" device=\"old\""), " Note=\"" + std::string(4000, '-') + "\"");
  WriteBytes(start, before);
  ProjectRecord r;
  r.m_strStartXml = start.wstring().c_str();
  ASSERT_TRUE(r.SetStartXmlText(CString(kMixedStart)));
  ASSERT_EQ(0, r.LockStartXml());
  {
    shelltest::MappedView view(start);
    ASSERT_TRUE(view.ok());
    EXPECT_EQ(0, r.SaveStartXml());
  }
  EXPECT_EQ(before, ReadBytes(start));
  EXPECT_EQ(1, r.SaveStartXml());
  r.UnlockStartXml();
  const std::string after = ReadBytes(start);
  EXPECT_LT(after.size(), before.size());
  EXPECT_NE(std::string::npos, after.find("Prefix=\"D2\"")) << after;
}

TEST(ProjectSession, RoundTripOfListsAndLockMarks) {
  SessionFixture f;
  ProjectRecord r;
  EXPECT_FALSE(r.SaveSessionInfo());  // no Start XML path
  EXPECT_FALSE(r.LoadSessionInfo());
  r.m_strStartXml = (f.folder.path() / L"p1" / L"start.xml").wstring().c_str();
  EXPECT_FALSE(r.LoadSessionInfo());  // a new project has none
  // Empty lists still give the four sections.
  ASSERT_TRUE(r.SaveSessionInfo());
  for (const wchar_t* section : {L"bookmarks", L"bookmarkxml", L"breakpoints", L"expressions"}) {
    Qz_DOMElement* e = r.GetSessionDoc()->FindTagRecurs(section);
    ASSERT_NE(nullptr, e) << section;
    EXPECT_EQ(0, e->GetChildElementCount()) << section;
  }
  EXPECT_TRUE(r.m_bookmarks.Add(L"Form1", L"12"));
  EXPECT_FALSE(r.m_bookmarks.Add(L"FORM1", L"12"));
  r.m_bookmarks.Add(L"Form1", L"30");
  r.m_xmlBookmarks.Add(L"main.xml", L"4");
  r.m_breakpoints.Add(L"Main::main", L"7");
  r.m_watches = {L"a + 1", L"gUser"};
  // Without the Applications tree no LockFile section is written.
  ASSERT_TRUE(r.SaveSessionInfo());
  EXPECT_EQ(nullptr, r.GetSessionDoc()->FindTagRecurs(L"LockFile"));
  f.services.hasTree = true;
  f.forms.AddLockedFile(L"main.xml");
  f.forms.AddLockedFile(L"popup.xml");
  f.files.AddLockedFile(L"index.htm");  // not a form group: never stored
  ASSERT_TRUE(r.SaveSessionInfo());
  CString path = r.GetSessionPath();
  Qz_Buffer stored;
  ASSERT_GT(Qz_File::ReadFile(path, stored), 0);
  EXPECT_TRUE(Qz_Compress::IsCompressBuffer(stored));

  ProjectRecord back;
  back.m_strStartXml = r.m_strStartXml;
  ASSERT_TRUE(back.LoadSessionInfo());
  ASSERT_EQ(2, back.m_bookmarks.GetCount());
  EXPECT_STREQ(L"30", back.m_bookmarks.GetAt(1).line);
  EXPECT_EQ(1, back.m_xmlBookmarks.GetCount());
  EXPECT_STREQ(L"Main::main", back.m_breakpoints.GetAt(0).script);
  ASSERT_EQ(2u, back.m_watches.size());
  EXPECT_STREQ(L"gUser", back.m_watches[1]);
  ProjectGroupItem forms2, files2;
  forms2.m_strName = L"MAIN";
  forms2.m_strType = L"form";
  files2.m_strName = L"Web";
  files2.m_strType = L"file";
  f.services.groups = {&forms2, &files2};
  ASSERT_TRUE(back.ApplyLockFileList());
  ASSERT_EQ(2u, forms2.m_lockedFiles.size());
  EXPECT_TRUE(forms2.ContainsFile(L"POPUP.XML"));
  EXPECT_TRUE(files2.m_lockedFiles.empty());
  EXPECT_EQ(nullptr, back.GetSessionDoc()->FindTagRecurs(L"Web"));
}

// Group names that cannot be tags as they stand (blanks, a digit first,
// "xml", Hangul with a blank, a text that looks like an escape) keep their
// marks: each group gets its own back, and the file loads as binary XML
// whose tree the text form holds.
TEST(ProjectSession, LockMarksOfAnyGroupNameComeBack) {
  SessionFixture f;
  f.services.hasTree = true;
  const wchar_t* const names[] = {L"Main", L"My Forms", L"1st", L"xml", L"\uD3FC \uADF8\uB8F9", L"a_x0020_b", L"a b", L"x<y>&\"z\""};
  const int n = (int)(sizeof(names) / sizeof(names[0]));
  std::vector<ProjectGroupItem> groups(n);
  f.services.groups.clear();
  for (int i = 0; i < n; ++i) {
    groups[i].m_strName = names[i];
    groups[i].m_strType = L"Form";
    CString file;
    file.Format(L"form%d.xml", i);
    groups[i].AddLockedFile(file);
    f.services.groups.push_back(&groups[i]);
  }
  ProjectRecord r;
  r.m_strStartXml = (f.folder.path() / L"start.xml").wstring().c_str();
  ASSERT_TRUE(r.SaveSessionInfo());
  EXPECT_NE(nullptr, r.GetSessionDoc()->FindTagRecurs(L"Main"));
  EXPECT_NE(nullptr, r.GetSessionDoc()->FindTagRecurs(L"My_x0020_Forms"));
  Qz_Buffer stored, plain;
  ASSERT_GT(Qz_File::ReadFile(r.GetSessionPath(), stored), 0);
  ASSERT_EQ(0, Qz_Compress::Decode(stored, plain));
  Qz_XmlDOM strict;
  EXPECT_TRUE(strict.LoadBin(plain)) << strict.GetErrorText().GetString();

  std::vector<ProjectGroupItem> fresh(n);
  f.services.groups.clear();
  for (int i = 0; i < n; ++i) {
    fresh[i].m_strName = names[i];
    fresh[i].m_strType = L"Form";
    f.services.groups.push_back(&fresh[i]);
  }
  ProjectRecord back;
  back.m_strStartXml = r.m_strStartXml;
  ASSERT_TRUE(back.LoadSessionInfo());
  ASSERT_TRUE(back.ApplyLockFileList());
  for (int i = 0; i < n; ++i) {
    CString file;
    file.Format(L"form%d.xml", i);
    ASSERT_EQ(1u, fresh[i].m_lockedFiles.size()) << i;
    EXPECT_TRUE(fresh[i].ContainsFile(file)) << i;
  }
}

// A session file an older designer wrote with a group name as its tag still
// loads with its marks, and the next save writes a file that loads strictly;
// a file that cannot be read is said so and kept aside, not written over.
TEST(ProjectSession, OlderAndUnreadableFilesAreNotLost) {
  SessionFixture f;
  f.services.hasTree = true;
  ProjectGroupItem blank;
  blank.m_strName = L"My Forms";
  blank.m_strType = L"Form";
  f.services.groups = {&blank};
  ProjectRecord r;
  r.m_strStartXml = (f.folder.path() / L"start.xml").wstring().c_str();
  Qz_XmlDOM older(949);
  ASSERT_TRUE(older.LoadXML(L"<?xml version=\"1.0\"?><root><bookmarks><bookmark script=\"Form1\" line=\"3\"/>"
                            L"</bookmarks><LockFile><X/></LockFile></root>"));
  Qz_DOMElement* lockFile = older.FindTagRecurs(L"LockFile");
  lockFile->GetChildElement(0)->SetTag(Qz_WString(L"My Forms"));
  lockFile->GetChildElement(0)->SetType(QZ_NODE_ELEMENT);
  lockFile->GetChildElement(0)->AddChildElement(QZ_NODE_EMPTY, L"Form")->AddAttrStr(L"File", L"old.xml");
  Qz_Buffer plain;
  ASSERT_GT(older.SaveBin(plain), 0);
  ASSERT_GE(Qz_File::WriteFile(r.GetSessionPath(), plain), 0);
  ASSERT_TRUE(r.LoadSessionInfo());
  EXPECT_EQ(1, r.m_bookmarks.GetCount());
  ASSERT_TRUE(r.ApplyLockFileList());
  EXPECT_TRUE(blank.ContainsFile(L"old.xml"));
  ASSERT_TRUE(r.SaveSessionInfo());
  Qz_Buffer stored;
  ASSERT_GT(Qz_File::ReadFile(r.GetSessionPath(), stored), 0);
  ASSERT_EQ(0, Qz_Compress::Decode(stored, plain));
  Qz_XmlDOM strict;
  EXPECT_TRUE(strict.LoadBin(plain)) << strict.GetErrorText().GetString();

  const std::filesystem::path path(r.GetSessionPath().GetString());
  WriteBytes(path, "not a session");
  ProjectRecord damaged;
  damaged.m_strStartXml = r.m_strStartXml;
  EXPECT_FALSE(damaged.LoadSessionInfo());
  EXPECT_TRUE(f.services.Printed(L"could not be read"));
  std::filesystem::path kept = path;
  kept += L".unread";
  EXPECT_EQ("not a session", ReadBytes(kept.wstring()));
  damaged.m_bookmarks.Add(L"Form2", L"9");
  ASSERT_TRUE(damaged.SaveSessionInfo());
  EXPECT_EQ("not a session", ReadBytes(kept.wstring()));
  ProjectRecord again;
  again.m_strStartXml = r.m_strStartXml;
  ASSERT_TRUE(again.LoadSessionInfo());
  EXPECT_EQ(1, again.m_bookmarks.GetCount());
}

TEST(ProjectSession, ReadsPlainFilesAndDropsDuplicates) {
  SessionFixture f;
  ProjectRecord r;
  r.m_strStartXml = (f.folder.path() / L"start.xml").wstring().c_str();
  Qz_XmlDOM doc(949);
  const wchar_t* text =
      L"<?xml version=\"1.0\"?><root><bookmarks><bookmark script=\"Form1\" line=\"12\"/>"
      L"<bookmark script=\"FORM1\" line=\"12\"/></bookmarks><expressions><expression expr=\"x\"/>"
      L"<expression expr=\"x\"/></expressions></root>";
  ASSERT_TRUE(doc.LoadXML(text));
  Qz_Buffer plain;
  ASSERT_GT(doc.SaveBin(plain), 0);
  ASSERT_GE(Qz_File::WriteFile(r.GetSessionPath(), plain), 0);
  ASSERT_TRUE(r.LoadSessionInfo());
  EXPECT_EQ(1, r.m_bookmarks.GetCount());
  EXPECT_EQ(1u, r.m_watches.size());
  // Damaged content: FALSE, and the lists stay as they were.
  WriteBytes(std::filesystem::path(r.GetSessionPath().GetString()), "not a session");
  EXPECT_FALSE(r.LoadSessionInfo());
  EXPECT_EQ(1, r.m_bookmarks.GetCount());
}

TEST(ProjectSession, ProjectsWithTheSameStartXmlNameKeepTheirOwnFiles) {
  SessionFixture f;
  ProjectRecord a, b;
  a.m_strStartXml = (f.folder.path() / L"one" / L"start.xml").wstring().c_str();
  b.m_strStartXml = (f.folder.path() / L"two" / L"start.xml").wstring().c_str();
  EXPECT_NE(a.GetSessionPath(), b.GetSessionPath());
  EXPECT_EQ(0, a.GetSessionPath().Find(CString(f.folder.str().c_str())));
  EXPECT_EQ(a.GetSessionPath().Find(L"\\start_"), a.GetSessionPath().ReverseFind(L'\\'));
  a.m_bookmarks.Add(L"A", L"1");
  b.m_bookmarks.Add(L"B", L"2");
  ASSERT_TRUE(a.SaveSessionInfo());
  ASSERT_TRUE(b.SaveSessionInfo());
  ProjectRecord a2;
  a2.m_strStartXml = a.m_strStartXml;
  ASSERT_TRUE(a2.LoadSessionInfo());
  ASSERT_EQ(1, a2.m_bookmarks.GetCount());
  EXPECT_STREQ(L"A", a2.m_bookmarks.GetAt(0).script);
}

// A save of the lists the file holds already leaves the file as it is (its
// time too); a changed list, or a file changed since, is written.
TEST(ProjectSession, TheSameListsAreNotWrittenAgain) {
  SessionFixture f;
  ProjectRecord r;
  r.m_strStartXml = (f.folder.path() / L"start.xml").wstring().c_str();
  r.m_bookmarks.Add(L"Form1", L"3");
  ASSERT_TRUE(r.SaveSessionInfo());
  const std::filesystem::path file(r.GetSessionPath().GetString());
  const std::string written = ReadBytes(file);
  const auto dated = std::filesystem::last_write_time(file) - std::chrono::hours(48);
  std::filesystem::last_write_time(file, dated);
  EXPECT_TRUE(r.SaveSessionInfo());
  EXPECT_EQ(written, ReadBytes(file));
  EXPECT_TRUE(dated == std::filesystem::last_write_time(file)) << "an unchanged session was written again";

  r.m_bookmarks.Add(L"Form1", L"9");
  EXPECT_TRUE(r.SaveSessionInfo());
  EXPECT_NE(written, ReadBytes(file));
  ProjectRecord back;
  back.m_strStartXml = r.m_strStartXml;
  ASSERT_TRUE(back.LoadSessionInfo());
  EXPECT_EQ(2, back.m_bookmarks.GetCount());

  WriteBytes(file, "not a session");
  EXPECT_TRUE(r.SaveSessionInfo());
  ProjectRecord again;
  again.m_strStartXml = r.m_strStartXml;
  ASSERT_TRUE(again.LoadSessionInfo());
  EXPECT_EQ(2, again.m_bookmarks.GetCount());
}

TEST(ProjectSession, AnotherProcessWritingMakesTheSaveWaitAndFail) {
  SessionFixture f;
  ProjectRecord r;
  r.m_strStartXml = (f.folder.path() / L"start.xml").wstring().c_str();
  r.m_bookmarks.Add(L"Form1", L"3");
  r.SetSessionLockTimeout(300);
  std::wstring eventName = L"NxdModelTestReady" + std::to_wstring(GetCurrentProcessId());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  std::wstring cmd = modeltest::ProbePath() + L" holdsession \"" + std::wstring(r.GetSessionPath()) + L"\" " +
                     eventName + L" 3000";
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 20000));
  EXPECT_FALSE(r.SaveSessionInfo());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(r.GetSessionPath().GetString())));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 20000));
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(0u, code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(ready);
  EXPECT_TRUE(r.SaveSessionInfo());
}

}  // namespace

namespace {
// The lines of a text, line ends kept.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}
}  // namespace

// The fixture's Start XML (LF line ends, sections kept on one line), opened
// from the project list: saved unchanged it stays as it was; saved after one
// attribute of one style was changed it differs from the file in that line only.
TEST(ProjectRecord, ASaveChangesOnlyWhatWasEdited) {
  ListFixture f;
  QzProjectList list;
  ASSERT_TRUE(list.LoadFromProgramFolder());
  ProjectRecord* r = list.GetAt(0);
  ASSERT_NE(nullptr, r->GetStartXml());
  const std::string before = ReadBytes(f.fixtureStart);
  // Saved unchanged: the file stays byte for byte.
  ASSERT_EQ(0, r->LockStartXml());
  ASSERT_EQ(1, r->SaveStartXml());
  r->UnlockStartXml();
  ASSERT_EQ(before, ReadBytes(f.fixtureStart));
  Qz_DOMElement* style = r->GetStartXml()->FindTagRecurs(L"GlobalStyle")->GetChildElement(1);
  ASSERT_STREQ(L"Title", style->GetAttrStr(L"ID"));
  style->AddAttrStr(L"TextColor", L"maroon");
  ASSERT_EQ(0, r->LockStartXml());
  ASSERT_EQ(1, r->SaveStartXml());
  r->UnlockStartXml();
  const std::string after = ReadBytes(f.fixtureStart);
  std::vector<std::string> a = LinesOf(before), b = LinesOf(after);
  ASSERT_EQ(a.size(), b.size()) << after;
  int changed = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++changed;
    EXPECT_NE(std::string::npos, a[i].find("<style ID=\"Title\"")) << b[i];
    EXPECT_NE(std::string::npos, b[i].find("TextColor=\"maroon\"")) << b[i];
  }
  EXPECT_EQ(1, changed) << after;
}
