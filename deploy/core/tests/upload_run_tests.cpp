// The upload run against loopback FTP servers of Debian's pyftpdlib
// (upload_peer.py of the publishing tests), checked on the server's own
// folder: the target folders of the URLs, byte-identical files under their
// final names with no ".gftp" left, compiled and compressed copies made
// outside the project, a run whose first file fails with nothing recorded,
// and the history of a run.
#include "VqUploadRun.h"

#include "VqFtpListClient.h"

#include "NxdStartXmlEditor.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>
#include <qz/QzNet.h>

#include <string>
#include <vector>

#include "upload_peer_test_util.h"

namespace {

// MFC expects one application object per program. CInternetSession, used below without an agent
// name, asks MFC for the application's name.
class CUploadRunTestApp : public CWinApp {
 public:
  CUploadRunTestApp() : CWinApp(L"VqDeployUploadTests") {}
};
// Being global, the object is constructed before main starts, and so before the first test runs.
CUploadRunTestApp theApp;

using uploadpeer::Bytes;
using uploadpeer::Env;
using uploadpeer::Exists;
using uploadpeer::ListFiles;

// CreateDirectoryW makes one level at a time, so the parents are created from left to right. The
// search starts at index 3, behind "C:\": for "C:\a\b\c.txt" it makes "C:\a" and then "C:\a\b".
// Folders that exist already just make the call fail, which does no harm here. The path has to be
// absolute and start with a drive.
void Put(const std::wstring& path, const std::string& bytes) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes.data(), (int)bytes.size()));
}

// Port and password come from the environment that describes the running server. Tests vary the
// result instead of building their own: one passes another user, one replaces the port.
NxdDeployProfile Profile(const wchar_t* user = L"velquin") {
  NxdDeployProfile p;
  p.profile = L"Loopback";
  p.host = L"127.0.0.1";
  p.port = Env(L"VQ_FTP_PORT").c_str();
  p.id = user;
  p.password = Env(L"VQ_FTP_PASSWORD").c_str();
  return p;
}

// The rows fix how a URL joins the current folder. A URL already below that folder is kept, with
// case ignored in the comparison ("/WWW/app/" under "/www/"). Any other is appended, even with a
// leading slash: "/other/" becomes "/www/other/". A last part with a dot, like "start.xml", is a
// file name and is cut off, while "app" counts as a folder. Results start and end with a slash.
TEST(UploadTargets, FoldersOfTheUrls) {
  struct {
    const wchar_t *current, *url, *target;
  } cases[] = {
      {L"/www", L"app/form/", L"/www/app/form/"},
      {L"/www", L"/other/", L"/www/other/"},
      {L"/www", L"/www/app/start.xml", L"/www/app/"},
      {L"/www/", L"/WWW/app/", L"/WWW/app/"},
      {L"/www", L"", L"/www/"},
      {L"/www", L"start.xml", L"/www/"},
      {L"/", L"app", L"/app/"},
      {L"/www", L"app\\js\\", L"/www/app/js/"},
  };
  for (const auto& c : cases) {
    CString target;
    EXPECT_TRUE(VqTargetFolder(c.current, c.url, target)) << CStringA(c.url).GetString();
    EXPECT_STREQ(target, c.target) << CStringA(c.url).GetString();
  }
  // Refused are parts made of dots alone, wherever they stand, as well as drive letters and a
  // leading double slash. "/www/../" is refused although it begins with the current folder.
  const wchar_t* refused[] = {L"../x/", L"app/../../etc/", L"..", L"/www/../", L"app/.../", L"C:/x/", L"//host/x/"};
  for (const wchar_t* url : refused) {
    // The value set beforehand proves that a refusal clears the target, so a caller that ignores
    // the result is not left with an old folder.
    CString target = L"x";
    EXPECT_FALSE(VqTargetFolder(L"/www", url, target)) << CStringA(url).GetString();
    EXPECT_TRUE(target.IsEmpty());
  }
  // A current folder that leads out of the server's tree refuses every URL.
  const wchar_t* outside[] = {L"/www/../", L"..", L"C:/www/", L"//host/www/", L"/www\r\n"};
  // The last of these ends in CR LF, which is also what ends a command on an FTP control
  // connection, so such a folder could not be sent as one argument.
  for (const wchar_t* current : outside) {
    CString target = L"x";
    EXPECT_FALSE(VqTargetFolder(current, L"app/", target)) << CStringA(current).GetString();
    EXPECT_TRUE(target.IsEmpty());
  }
}

// A small project on disk, in a temporary folder named after the test and the process id. The
// constructor writes five files, a number the test of the compiled copies counts again. The folder
// is not removed afterwards, so tests that keep a history in it delete that file before they
// start.
struct Project {
  std::wstring folder, form, script, image, start, broken;
  const std::string formText = "<?xml version=\"1.0\"?>\r\n<Window id=\"w\">\r\n\t<Form Id=\"Main\"/>\r\n</Window>\r\n";
  // Bare LF and CR LF are mixed on purpose: a transfer in text mode could convert the line ends,
  // and the byte comparison would then fail.
  const std::string scriptText = "function f() {\n  return 1;\r\n}\n";
  // The length of 15 is needed because the bytes contain nulls. Without it the string would end at
  // the first one, after 8 bytes.
  const std::string imageBytes = std::string("\x89PNG\r\n\x1a\n\0\0\r\n\n\r\xff", 15);
  const std::string startText = "<?xml version=\"1.0\"?>\r\n<StartXML/>\r\n";
  explicit Project(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    form = folder + L"forms\\Main.xml";
    script = folder + L"js\\util.js";
    image = folder + L"images\\logo.png";
    start = folder + L"start.xml";
    broken = folder + L"forms\\Broken.xml";
    Put(form, formText);
    Put(script, scriptText);
    Put(image, imageBytes);
    Put(start, startText);
    // The Form element is never closed, so this file cannot be parsed. Entries() leaves it out,
    // and the test of failing runs puts it in by hand.
    Put(broken, "<Window><Form></Window>");
  }
  // The order matters to the tests, which pick entries by index and expect targets and history in
  // the same order: form, script, image, Start XML. The empty second value lets a file keep its
  // local name. A later test sets it to "start.xml" so that a .tmp copy arrives under that name.
  std::vector<VqUploadEntry> Entries() const {
    return {{form.c_str(), L"", L"app/form/", L"Main", kUploadRoleBase},
            {script.c_str(), L"", L"app/js/", L"Main", kUploadRoleScript},
            {image.c_str(), L"", L"app/res/", L"", kUploadRoleNone},
            {start.c_str(), L"", L"", L"", kUploadRoleStartXml}};
  }
};

// The date is fixed, so two runs carry the same second and can be told apart by their comments.
VqUploadRunInfo Info(LPCWSTR comment = L"release") {
  VqUploadRunInfo info;
  info.project = L"Shop";
  info.serverId = L"Loopback";
  info.comment = comment;
  info.date = L"2026-12-19 10:23:05";
  return info;
}

TEST(UploadRun, FilesArriveByteIdenticalUnderTheirFinalNames) {
  NEED_PEER();
  Project project(L"uprun_plain");
  // The server shows its home folder as "/", so "/plain/www" in the run is "plain\www" on disk. A
  // subfolder for this test keeps other tests' files out of the count below.
  const std::wstring home = Env(L"VQ_FTP_HOME") + L"\\plain";
  // The old form has to be replaced. Put creates just www\app\form on the way, which leaves app\js
  // and app\res for the run to make.
  Put(home + L"\\www\\app\\form\\Main.xml", "old form");
  const std::wstring historyPath = project.folder + L"history.xml";
  ::DeleteFileW(historyPath.c_str());  // a folder of an earlier run of the same process id
  UploadHistoryStore history(historyPath.c_str());
  VqFilePreparer preparer;
  CInternetSession session;
  VqUploadRun run(session, preparer, &history);
  // Run returns 1 when the whole list went through and 0 when a file failed. FailureText() then
  // names that file.
  ASSERT_EQ(run.Run(Profile(), project.Entries(), L"/plain/www", VqPrepareOptions(), Info()), 1)
      << CStringA(run.FailureText()).GetString();

  EXPECT_EQ(Bytes(home + L"\\www\\app\\form\\Main.xml"), project.formText);
  EXPECT_EQ(Bytes(home + L"\\www\\app\\js\\util.js"), project.scriptText);
  EXPECT_EQ(Bytes(home + L"\\www\\app\\res\\logo.png"), project.imageBytes);
  EXPECT_EQ(Bytes(home + L"\\www\\start.xml"), project.startText);
  std::vector<std::wstring> files;
  ListFiles(home, L"", files);
  // Four entries, four files: the new form took the old one's place and did not land beside it.
  EXPECT_EQ(files.size(), 4u);
  for (const std::wstring& f : files)
    EXPECT_EQ(f.find(L".gftp"), std::wstring::npos) << CStringA(f.c_str()).GetString();
  ASSERT_EQ(run.SentTargets().size(), 4u);
  EXPECT_STREQ(run.SentTargets()[0], L"/plain/www/app/form/Main.xml");

  // One Upload record for the run, its files in upload order, saved.
  UploadHistoryStore again(historyPath.c_str());
  // The run recorded "Shop", and the lookup uses "shop". If case mattered, a new project without
  // records would be added here and the count of 1 below would fail. Reading through a second
  // store shows that the record reached the disk.
  Qz_DOMElement* projectElement = again.FindOrAddProject(L"shop");
  ASSERT_EQ(projectElement->GetChildElementCount(), 1);
  Qz_DOMElement* upload = projectElement->GetChildElement(0);
  EXPECT_STREQ(upload->GetAttrStr(L"serverId").GetString(), L"Loopback");
  EXPECT_STREQ(upload->GetAttrStr(L"comment").GetString(), L"release");
  ASSERT_EQ(upload->GetChildElementCount(), 4);
  EXPECT_STREQ(upload->GetChildElement(0)->GetAttrStr(L"name").GetString(), L"Main.xml");
  // relativepath is the folder on the server and originalpath the local one. Both end with their
  // separator and leave out the file name.
  EXPECT_STREQ(upload->GetChildElement(0)->GetAttrStr(L"relativepath").GetString(), L"/plain/www/app/form/");
  EXPECT_STREQ(upload->GetChildElement(0)->GetAttrStr(L"originalpath").GetString(), (project.folder + L"forms\\").c_str());
  EXPECT_STREQ(upload->GetChildElement(3)->GetAttrStr(L"name").GetString(), L"start.xml");

  // A second run in the same second is a record of its own with its comment.
  VqUploadRun second(session, preparer, &again);
  std::vector<VqUploadEntry> one(1, project.Entries()[1]);
  ASSERT_EQ(second.Run(Profile(), one, L"/plain/www", VqPrepareOptions(), Info(L"hotfix")), 1);
  ASSERT_EQ(projectElement->GetChildElementCount(), 2);
  EXPECT_STREQ(projectElement->GetChildElement(1)->GetAttrStr(L"comment").GetString(), L"hotfix");
}

// The tool's own connection names folders and files in the encoding agreed
// with the server: a run into a folder with a Korean name (with a blank)
// puts its files there, the old one replaced, nothing left beside them.
TEST(UploadRun, FilesGoIntoAFolderWithAKoreanName) {
  NEED_PEER();
  Project project(L"uprun_korean");
  const std::wstring korean = L"\xD55C\xAE00\xD3F4\xB354 \xD558\xB098";  // 한글폴더 하나
  const std::wstring home = Env(L"VQ_FTP_HOME") + L"\\korean\\" + korean;
  Put(home + L"\\app\\form\\Main.xml", "old form");
  VqFilePreparer preparer;
  // The tool's own session takes the place of CInternetSession, and the run is used in the same
  // way with either.
  VqFtpSession session;
  // Without a history store the run works the same and records nothing.
  VqUploadRun run(session, preparer, nullptr);
  ASSERT_EQ(run.Run(Profile(), project.Entries(), (L"/korean/" + korean).c_str(), VqPrepareOptions(), Info()), 1)
      << CStringA(run.FailureText()).GetString();
  EXPECT_EQ(Bytes(home + L"\\app\\form\\Main.xml"), project.formText);
  EXPECT_EQ(Bytes(home + L"\\app\\js\\util.js"), project.scriptText);
  EXPECT_EQ(Bytes(home + L"\\app\\res\\logo.png"), project.imageBytes);
  EXPECT_EQ(Bytes(home + L"\\start.xml"), project.startText);
  std::vector<std::wstring> files;
  // The listing starts one level above the Korean folder. Had a file gone to a folder with a
  // wrongly encoded name, that folder would lie beside the right one and raise the count above 4.
  ListFiles(Env(L"VQ_FTP_HOME") + L"\\korean", L"", files);
  EXPECT_EQ(files.size(), 4u);
  // The short ".g" also catches a leftover whose temporary ending is not spelled ".gftp".
  for (const std::wstring& f : files) EXPECT_EQ(f.find(L".g"), std::wstring::npos) << CStringA(f.c_str()).GetString();
}

// A group that lists the project's own folder holds the uncorrected Start
// XML: sent after the corrected copy it would take the copy's place.
TEST(UploadRun, NothingIsSentOverTheCorrectedStartXml) {
  NEED_PEER();
  Project project(L"uprun_startxml");
  const std::wstring home = Env(L"VQ_FTP_HOME") + L"\\startxml";
  const std::wstring copy = project.folder + L"corrected.tmp";
  const std::string corrected = "<?xml version=\"1.0\"?>\r\n<StartXML corrected=\"1\"/>\r\n";
  Put(copy, corrected);
  const std::wstring historyPath = project.folder + L"history.xml";
  ::DeleteFileW(historyPath.c_str());
  UploadHistoryStore history(historyPath.c_str());
  VqFilePreparer preparer;
  CInternetSession session;
  VqUploadRun run(session, preparer, &history);
  // What counts as the same file is the target on the server, and the first entry for a target
  // wins. The third entry would go to "/startxml/start.xml" like the first and is skipped, as the
  // fifth is after the second. The fourth sends the same local file to "old/", a new target, and
  // stays. Skipping is no failure, and three files remain.
  const std::vector<VqUploadEntry> entries = {
      {copy.c_str(), L"start.xml", L"", L"", kUploadRoleStartXml},
      project.Entries()[0],
      {project.start.c_str(), L"", L"", L"Web", kUploadRoleBase},
      {project.start.c_str(), L"", L"old/", L"Web", kUploadRoleBase},
      // The same file named twice (alone and in its group) goes once.
      {project.form.c_str(), L"", L"app/form/", L"Web", kUploadRoleBase},
  };
  ASSERT_EQ(run.Run(Profile(), entries, L"/startxml", VqPrepareOptions(), Info()), 1)
      << CStringA(run.FailureText()).GetString();
  EXPECT_EQ(Bytes(home + L"\\start.xml"), corrected);
  EXPECT_EQ(Bytes(home + L"\\app\\form\\Main.xml"), project.formText);
  EXPECT_EQ(Bytes(home + L"\\old\\start.xml"), project.startText) << "another folder is another file";
  std::vector<std::wstring> files;
  ListFiles(home, L"", files);
  EXPECT_EQ(files.size(), 3u);
  // What was not sent is not in the history.
  UploadHistoryStore again(historyPath.c_str());
  Qz_DOMElement* projectElement = again.FindOrAddProject(L"Shop");
  ASSERT_EQ(projectElement->GetChildElementCount(), 1);
  EXPECT_EQ(projectElement->GetChildElement(0)->GetChildElementCount(), 3);
  EXPECT_EQ(run.SentTargets().size(), 3u);
}

// A connection the server drops in the middle of a file: the run fails with
// that file, and its temporary copy is gone from the server afterwards.
TEST(UploadRun, ADroppedConnectionLeavesNoTemporaryFile) {
  NEED_PEER();
  Project project(L"uprun_drop");
  const std::wstring big = project.folder + L"big.res";
  std::string large(300 * 1024, 'x');
  // Each seventh byte gets the low byte of its index: at 259, for example, 259 & 0xFF gives 3.
  // Over 300 KB this yields every byte value, nulls and line ends included. The size matters too,
  // since the connection has to break while the file is still on its way.
  for (size_t i = 0; i < large.size(); i += 7) large[i] = (char)(i & 0xFF);
  Put(big, large);
  VqFilePreparer preparer;
  CInternetSession session;
  VqUploadRun run(session, preparer, nullptr);
  NxdDeployProfile dropping = Profile();
  // The server that drops connections has a port and a home folder of its own, so the listing
  // below sees nothing of the other tests.
  dropping.port = Env(L"VQ_FTP_DROP_PORT").c_str();
  const std::vector<VqUploadEntry> entries = {{big.c_str(), L"", L"drop/", L"", kUploadRoleNone}};
  EXPECT_EQ(run.Run(dropping, entries, L"/", VqPrepareOptions(), Info()), 0);
  // The message has to begin with this text and the local path. The reason that follows is not
  // compared.
  EXPECT_EQ(run.FailureText().Find(L"Fail to upload file: " + CString(big.c_str())), 0)
      << CStringA(run.FailureText()).GetString();
  std::vector<std::wstring> files;
  ListFiles(Env(L"VQ_FTP_DROP_HOME"), L"", files);
  EXPECT_TRUE(files.empty()) << CStringA(files.empty() ? L"" : files[0].c_str()).GetString();
}

TEST(UploadRun, CompiledFormsAndCompressedFilesAreMadeOutsideTheProject) {
  NEED_PEER();
  Project project(L"uprun_compiled");
  const std::wstring home = Env(L"VQ_FTP_HOME") + L"\\compiled";
  VqFilePreparer preparer;
  CInternetSession session;
  VqUploadRun run(session, preparer, nullptr);
  VqPrepareOptions options;
  options.compileXml = TRUE;
  std::vector<VqUploadEntry> entries = project.Entries();
  // Cuts off the Start XML, which is sent by itself further down.
  entries.resize(3);
  ASSERT_EQ(run.Run(Profile(), entries, L"/compiled", options, Info()), 1) << CStringA(run.FailureText()).GetString();

  const std::string form = Bytes(home + L"\\app\\form\\Main.xml");
  EXPECT_TRUE(Qz_XmlDOM::IsBin(form.data(), (int)form.size())) << "uncompressed binary form without Compress";
  Qz_XmlDOM back;
  EXPECT_GT(back.LoadBin(form.data(), (int)form.size()), 0);
  EXPECT_TRUE(back.FindTagRecurs(L"Form"));
  // Compress is not set in the options, yet script and image arrive packed when compileXml is on.
  // The form alone goes unpacked in its binary form. Decode returns 0 on success, and the unpacked
  // bytes must equal the originals.
  for (const auto& f : {std::make_pair(home + L"\\app\\js\\util.js", project.scriptText),
                        std::make_pair(home + L"\\app\\res\\logo.png", project.imageBytes)}) {
    const std::string sent = Bytes(f.first);
    Qz_Buffer unpacked;
    ASSERT_EQ(Qz_Compress::Decode(sent.data(), (int)sent.size(), unpacked), 0) << CStringA(f.first.c_str()).GetString();
    EXPECT_EQ(std::string(unpacked.GetData(), unpacked.GetLength()), f.second);
  }
  // Nothing was written beside the project's files.
  std::vector<std::wstring> files;
  ListFiles(project.folder, L"", files);
  EXPECT_EQ(files.size(), 5u);
  // Files() lists the copies the preparer made. -1 means that the project folder does not occur in
  // the path.
  for (const CString& made : preparer.Files()) EXPECT_EQ(made.Find(CString(project.folder.c_str())), -1);

  // The Start XML's corrected copy (a temporary file of another extension)
  // is compiled as the form it stands for.
  const std::wstring copy = project.folder + L"nxd1234.tmp";
  Put(copy, project.startText);
  // The name for the server decides how the file is treated: as "start.xml" it is compiled,
  // although the local copy ends in ".tmp". The name of the compiled file is built from it as
  // well.
  std::vector<VqUploadEntry> start(1, VqUploadEntry{copy.c_str(), L"start.xml", L"", L"", kUploadRoleStartXml});
  ASSERT_EQ(run.Run(Profile(), start, L"/compiled", options, Info()), 1) << CStringA(run.FailureText()).GetString();
  const std::string sentStart = Bytes(home + L"\\start.xml");
  EXPECT_TRUE(Qz_XmlDOM::IsBin(sentStart.data(), (int)sentStart.size()));
  // The preparer is shared by the runs of this test, so its list goes on growing and the newest
  // copy is the last one.
  EXPECT_STREQ(preparer.Files().back().Mid(preparer.Files().back().ReverseFind(L'\\') + 1), L"start_~CompileXml.xml");
  ::DeleteFileW(copy.c_str());

  // With Compress the form goes compressed.
  options.compress = TRUE;
  std::vector<VqUploadEntry> formOnly(1, project.Entries()[0]);
  ASSERT_EQ(run.Run(Profile(), formOnly, L"/compiled", options, Info()), 1);
  const std::string packed = Bytes(home + L"\\app\\form\\Main.xml");
  Qz_Buffer unpacked;
  // Unpacking first and finding the binary form inside shows the order of the steps: the form is
  // compiled, then compressed.
  ASSERT_EQ(Qz_Compress::Decode(packed.data(), (int)packed.size(), unpacked), 0);
  EXPECT_TRUE(Qz_XmlDOM::IsBin(unpacked));
}

TEST(UploadRun, AFailingFileStopsTheRunAndIsNotRecorded) {
  NEED_PEER();
  Project project(L"uprun_fail");
  const std::wstring home = Env(L"VQ_FTP_HOME") + L"\\fail";
  // This file must survive each case below, which shows that a failing upload does not touch the
  // file already on the server.
  Put(home + L"\\app\\form\\Main.xml", "old form");
  const std::wstring historyPath = project.folder + L"history.xml";
  ::DeleteFileW(historyPath.c_str());
  VqFilePreparer preparer;
  CInternetSession session;
  struct {
    const char* what;
    const wchar_t* user;
    VqUploadEntry first;
    BOOL compile;
  } cases[] = {
      {"the server refuses the put", L"reader", project.Entries()[0], FALSE},
      {"a form that is not well formed", L"velquin", {project.broken.c_str(), L"Main.xml", L"app/form/", L"", TRUE}, TRUE},
      {"a folder above the current one", L"velquin", {project.form.c_str(), L"", L"../../", L"", TRUE}, FALSE},
      {"a missing local file", L"velquin", {(project.folder + L"gone.xml").c_str(), L"", L"app/form/", L"", TRUE}, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh store for each case, so a record left in memory by one case cannot hide in the next.
    UploadHistoryStore history(historyPath.c_str());
    VqUploadRun run(session, preparer, &history);
    std::vector<VqUploadEntry> entries = project.Entries();
    // Just the first entry is made to fail. The other three stay valid, so util.js missing on the
    // server shows that the run ended there and did not go on to the next file.
    entries[0] = c.first;
    VqPrepareOptions options;
    // Compiling is on for the malformed form alone, since that is the step that has to parse it.
    options.compileXml = c.compile;
    EXPECT_EQ(run.Run(Profile(c.user), entries, L"/fail", options, Info()), 0);
    EXPECT_EQ(run.FailureText().Find(L"Fail to upload file: " + c.first.localPath + L"\r\n\r\nerror - "), 0)
        << CStringA(run.FailureText()).GetString();
    EXPECT_TRUE(run.SentTargets().empty());
    EXPECT_EQ(Bytes(home + L"\\app\\form\\Main.xml"), "old form");
    EXPECT_FALSE(Exists(home + L"\\app\\js\\util.js")) << "the run stopped at its first file";
    EXPECT_FALSE(Exists(historyPath)) << "no history for a run that sent nothing";
    // Neither the file nor the store in memory may have a record, otherwise a later save would
    // write a run that sent nothing.
    EXPECT_FALSE(history.FindRoot()->IsHaveChild());
  }
  std::vector<std::wstring> files;
  // This lists the server's whole home folder, so leftovers of earlier tests in the same program
  // are found too.
  ListFiles(Env(L"VQ_FTP_HOME"), L"", files);
  for (const std::wstring& f : files) EXPECT_EQ(f.find(L".gftp"), std::wstring::npos) << CStringA(f.c_str()).GetString();
}

}  // namespace
