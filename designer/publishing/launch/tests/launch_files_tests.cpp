// The launch files on real files and real peers: the option files read back
// through the platform document, the registry scripts imported by the
// prefix's own regedit and read back with reg query, the command lines split
// by the system's CommandLineToArgvW, and the shell links read back through
// IShellLinkW.
#include "NxdLaunchFiles.h"
#include "NxdXmlNodes.h"

#include <gtest/gtest.h>

#include "../../tests/publishing_temp_folder.h"

#include <QzVqpConfiguration.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

// Builds the launch files from sample values, writes them to a temp folder and lets independent
// readers take them apart: an XML document, regedit, CommandLineToArgvW and the shell link object.
// The expected values are those put in, so a mistake in escaping or quoting shows as a changed
// value. Helpers at the top run programs, read the registry and load links; two sample builders
// supply complete launches that each test alters in a few fields. Tests that import a script hold
// a cleanup object for their registry key, because the import changes the current user's real
// registry.
class CLaunchTestApp : public CWinApp {
 public:
  CLaunchTestApp() : CWinApp(L"NxdLaunchFilesTests") {}
};
CLaunchTestApp theApp;

struct TempFolder : NxdTempFolder {
  TempFolder() : NxdTempFolder(L"launchfiles") {}
};

// A file that cannot be read gives the same empty string as an empty file. The length is passed
// on, so zero bytes inside the content are kept.
std::string ReadBytes(const std::wstring& path) {
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return std::string();
  return std::string(b.GetData(), b.GetLength());
}

// Runs a program of the prefix and answers its exit code and its output.
DWORD RunProgram(const std::wstring& commandLine, std::string* output = nullptr) {
  // The handles are made inheritable so that the child can write into the pipe; the read end is
  // then taken out again, as it belongs to this side alone.
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  CreatePipe(&readEnd, &writeEnd, &sa, 0);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si = {sizeof(si)};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::wstring cmd = commandLine;
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    // Stands for a program that did not start. Callers compare with 0, so it counts as a failure
    // like any other code.
    return 0xFFFFFFFF;
  }
  // This process must give up its own copy of the write end. As long as one is open, ReadFile
  // would not report the end of the pipe and the loop below would not finish.
  CloseHandle(writeEnd);
  // The output is drained before the wait for the process. In the other order a child that fills
  // the pipe would block on its write while this side waits for it to end.
  std::string out;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof(buf), &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(readEnd);
  WaitForSingleObject(pi.hProcess, 30000);
  // A process still running after the wait reports STILL_ACTIVE, 259, which the callers also take
  // as a failure.
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (output) *output = out;
  return code;
}

// Restricting the type to REG_SZ means that a value of another type reads as "<missing>" too. An
// existing empty value gives "", which is how the tests tell an emptied value from one that was
// not written.
std::wstring RegValue(const std::wstring& key, LPCWSTR name) {
  wchar_t data[1024] = L"";
  DWORD size = sizeof(data);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return data;
}

// A key that cannot be opened gives an empty list, so a count of names also fails when the key is
// missing.
std::vector<std::wstring> ValueNames(const std::wstring& key) {
  std::vector<std::wstring> names;
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    // Set anew in every round, because RegEnumValueW replaces it with the length of the name just
    // read. Left alone, a short name would make the buffer look too small for the next, longer
    // one.
    DWORD n = 256;
    if (RegEnumValueW(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  RegCloseKey(h);
  return names;
}

// Counts the direct subkeys; a key that cannot be opened counts as 0.
DWORD SubKeyCount(const std::wstring& key) {
  HKEY h = nullptr;
  DWORD count = 0;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
  RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(h);
  return count;
}

std::vector<std::wstring> SplitArguments(const CString& line) {
  std::vector<std::wstring> out;
  int n = 0;
  // The program name comes first, as a link's target does.
  std::wstring full = L"prog.exe " + std::wstring(line.GetString());
  // CommandLineToArgvW treats the first word by rules of its own, without the backslash escapes of
  // the later ones. The made-up program name takes that place, so the real arguments are all split
  // by the ordinary rules, and index 0 is left out.
  LPWSTR* argv = CommandLineToArgvW(full.c_str(), &n);
  for (int i = 1; argv && i < n; ++i) out.push_back(argv[i]);
  LocalFree(argv);
  return out;
}

// The value after a switch in a split command line, "<none>" when absent.
std::wstring After(const std::vector<std::wstring>& args, LPCWSTR option) {
  // Stops one short of the end, as a switch in last place has no value. Writing i + 1 < size
  // instead of i < size - 1 also holds for an empty list, where the subtraction would wrap round.
  // The whole word is compared with case, so "-L" does not find "-Lf".
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  return L"<none>";
}

struct LinkInfo {
  std::wstring target, arguments, folder;
};
bool ReadLink(const std::wstring& path, LinkInfo& info) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  // Becomes true once the link file has been loaded, so a failure at an earlier step still passes
  // through the releases below and returns false.
  bool ok = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        wchar_t buf[2048];
        link->GetPath(buf, 2048, nullptr, SLGP_RAWPATH);
        info.target = buf;
        link->GetArguments(buf, 2048);
        info.arguments = buf;
        link->GetWorkingDirectory(buf, 2048);
        info.folder = buf;
        ok = true;
      }
      file->Release();
    }
    link->Release();
  }
  // Comes after both interfaces are released, as they may not be used once COM is closed for the
  // thread.
  CoUninitialize();
  return ok;
}

struct RegKeyCleanup {
  std::wstring key;
  // Clears the key on construction, so values of an earlier run cannot satisfy a test, and again
  // on destruction, which also happens when an assertion leaves the test early. The key is given
  // relative to HKEY_CURRENT_USER.
  explicit RegKeyCleanup(std::wstring k) : key(std::move(k)) { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
  ~RegKeyCleanup() { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
};

// Goes by regedit's exit code; the tests read the values back afterwards to see what was really
// stored.
bool Import(const std::wstring& regFile) { return RunProgram(L"regedit.exe /S \"" + regFile + L"\"") == 0; }

// Left, top and version are not set here. Tests that expect "3.1" therefore check the version the
// struct starts with, and those about positions fill in left or top themselves.
NxdUpdaterLaunch SampleUpdater() {
  NxdUpdaterLaunch l;
  l.key = L"LaunchTestProject";
  l.startXml = L"C:\\proj\\new folder\\start.xml";
  l.updateUrl = L"http://127.0.0.1/update.xml";
  l.device = L"WIN32";
  l.width = 1024;
  l.height = 768;
  l.launch = TRUE;
  l.reinstall = FALSE;
  return l;
}

// ----- the option table -----

TEST(LaunchOptionTable, RowsFlagsAndChoices) {
  int mpl2 = 0, reg = 0, ce = 0, notRuntime = 0;
  for (int i = 0; i < kLaunchOptionCount; ++i) {
    const NxdLaunchOption& o = NxdLaunchOptionAt(i);
    // Looking up each row by its own name must lead back to the same index, which fails as soon as
    // two rows share a name.
    EXPECT_EQ(i, NxdFindLaunchOption(o.name)) << o.name;
    EXPECT_TRUE(o.flags & kLaunchOnCommandLine) << o.name;
    mpl2 += (o.flags & kLaunchInMpl2) ? 1 : 0;
    reg += (o.flags & kLaunchInReg) ? 1 : 0;
    ce += (o.flags & kLaunchCeOnly) ? 1 : 0;
    notRuntime += (o.flags & kLaunchNotForRuntime) ? 1 : 0;
    // The device row is the one whose label differs from its name; it is checked as "Dataset"
    // after the loop.
    if (i != kLaunchDeviceType) {
      EXPECT_STREQ(o.name, o.label);
    }
  }
  EXPECT_STREQ(L"Dataset", NxdLaunchOptionAt(kLaunchDeviceType).label);
  EXPECT_EQ(26, mpl2);
  EXPECT_EQ(5, ce);
  EXPECT_EQ(5, notRuntime);
  // The lookup ignores case: "key" finds the row named Key.
  EXPECT_EQ(kLaunchKey, NxdFindLaunchOption(L"key"));
  for (LPCWSTR name : {L"DeviceType", L"ReqMemSize", L"ErrMsg", L"KillVelquin", L"ConfirmMsgBox",
                       L"ReCheckAfterUpdate"})
    EXPECT_FALSE(NxdLaunchOptionAt(NxdFindLaunchOption(name)).flags & kLaunchInMpl2) << name;
  std::vector<CString> versions = NxdLaunchChoices(kLaunchVersion);
  // An assertion, so that the index in the next line stays within the list.
  ASSERT_EQ(5u, versions.size());
  EXPECT_STREQ(L"3.1L", versions[1]);
  EXPECT_EQ(3u, NxdLaunchChoices(kLaunchDeviceType).size());
  EXPECT_TRUE(NxdLaunchChoices(kLaunchWidth).empty());
}

// ----- the shortcut dialog's files -----

TEST(UpdaterLaunch, MplFileHoldsElevenColumnsInOrder) {
  TempFolder dir;
  NxdUpdaterLaunch l = SampleUpdater();
  // The two positions cover both cases: the empty left comes out as "-1", while top passes through
  // as "20".
  l.left = L"";
  l.top = L"20";
  Qz_XmlDOM doc;
  // The code page decides the encoding named in the XML declaration: 949 gives euc-kr. The same
  // number goes to the writer, so that the declaration and the bytes agree.
  l.BuildMpl(doc, 949);
  CString error;
  std::wstring path = dir.path + L"LaunchTestProject.mpl";
  ASSERT_TRUE(NxdWriteLaunchXml(path.c_str(), doc, 949, error)) << error.GetString();
  std::string bytes = ReadBytes(path);
  EXPECT_NE(std::string::npos, bytes.find("encoding=\"euc-kr\"")) << bytes;

  Qz_XmlDOM back;
  ASSERT_TRUE(back.LoadXML(bytes.data(), (int)bytes.size()));
  Qz_DOMElement* set = back.FindTagRecurs(L"DATASET");
  ASSERT_TRUE(set);
  EXPECT_STREQ(L"WIN32", set->GetAttrStr(L"ID"));
  const wchar_t* names[] = {L"KEY", L"UPDATEURL", L"STARTXML", L"RESOURCE", L"LEFT", L"TOP",
                            L"WIDTH", L"HEIGHT", L"LAUNCH", L"REINSTALL", L"VERSION"};
  // Matched by position with the names above. RESOURCE is empty and VERSION is "3.1" although the
  // sample sets neither, and the two flags are written out as TRUE and FALSE.
  const wchar_t* values[] = {L"LaunchTestProject", L"http://127.0.0.1/update.xml", L"C:\\proj\\new folder\\start.xml",
                             L"", L"-1", L"20", L"1024", L"768", L"TRUE", L"FALSE", L"3.1"};
  // Only element nodes are gathered, since children of other kinds would upset the count and the
  // positions.
  std::vector<Qz_DOMElement*> columns;
  for (int i = 0; i < set->GetChildElementCount(); ++i)
    if (nxdxml::IsElement(set->GetChildElement(i))) columns.push_back(set->GetChildElement(i));
  ASSERT_EQ(11u, columns.size());
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_STREQ(L"COLUMN", columns[i]->GetTag());
    EXPECT_STREQ(names[i], columns[i]->GetAttrStr(L"ID"));
    EXPECT_STREQ(values[i], columns[i]->GetText()) << names[i];
  }
}

TEST(UpdaterLaunch, RegScriptImportsIntoTheOlderRuntimeKey) {
  TempFolder dir;
  const std::wstring key = L"Software\\Orvantek\\Velquin320U\\LaunchTestProject";
  RegKeyCleanup cleanup(key);
  NxdUpdaterLaunch l = SampleUpdater();
  l.updateUrl = L"(null)";
  CString text, error;
  ASSERT_TRUE(l.BuildReg(text, error));
  std::wstring path = dir.path + L"LaunchTestProject.reg";
  ASSERT_TRUE(NxdWriteRegScript(path.c_str(), text, error)) << error.GetString();
  std::string bytes = ReadBytes(path);
  // Position 0 means that nothing precedes the header. REGEDIT4 marks the ANSI form of a script,
  // in which the header is followed by a blank line and the key; the next check rules out a UTF-8
  // byte order mark.
  EXPECT_EQ(0u, bytes.find("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvantek\\Velquin320U\\LaunchTestProject]\r\n"));
  EXPECT_EQ(std::string::npos, bytes.find("\xEF\xBB\xBF"));

  ASSERT_TRUE(Import(path));
  EXPECT_EQ(L"C:\\proj\\new folder\\start.xml", RegValue(key, L"STARTXML"));
  EXPECT_EQ(L"WIN32", RegValue(key, L"DEVICE"));
  EXPECT_EQ(L"1024", RegValue(key, L"WIDTH"));
  EXPECT_EQ(L"768", RegValue(key, L"HEIGHT"));
  EXPECT_EQ(L"TRUE", RegValue(key, L"LAUNCH"));
  EXPECT_EQ(L"FALSE", RegValue(key, L"REINSTALL"));
  EXPECT_EQ(L"3.1", RegValue(key, L"VERSION"));
  EXPECT_EQ(L"", RegValue(key, L"UPDATEURL"));  // "(NULL)" is written empty
  // Empty Left and Top give no lines.
  EXPECT_EQ(L"<missing>", RegValue(key, L"LEFT"));
  EXPECT_EQ(L"<missing>", RegValue(key, L"TOP"));
  // The eight are STARTXML, DEVICE, WIDTH, HEIGHT, LAUNCH, REINSTALL, VERSION and UPDATEURL, so
  // nothing beyond the values read above was written. An emptied UPDATEURL still counts, unlike an
  // empty position.
  EXPECT_EQ(8u, ValueNames(key).size());

  // reg query of the prefix shows the same value.
  std::string out;
  ASSERT_EQ(0u, RunProgram(L"reg.exe query \"HKCU\\" + key + L"\" /v STARTXML", &out));
  EXPECT_NE(std::string::npos, out.find("C:\\proj\\new folder\\start.xml")) << out;
}

TEST(UpdaterLaunch, ArgumentsSplitIntoTheirValues) {
  NxdUpdaterLaunch l = SampleUpdater();
  // Chosen for the two hard cases of quoting: quotes inside a value, and a backslash right before
  // the closing quote. Unless that backslash is doubled, the quote after it is taken as text and
  // the following switches run into the path.
  l.key = L"My \"quoted\" project";
  l.startXml = L"C:\\proj dir\\";
  l.top = L"5";
  CString line = l.BuildArguments();
  EXPECT_EQ(0, line.Find(L"-D WIN32 -R FALSE -K ")) << line.GetString();
  std::vector<std::wstring> args = SplitArguments(line);
  // Eight switches with one value each: -D, -R, -K, -X, -L, -V, -U and -Tp. Left is empty and
  // gives no switch.
  ASSERT_EQ(16u, args.size()) << line.GetString();
  EXPECT_EQ(L"My \"quoted\" project", After(args, L"-K"));
  EXPECT_EQ(L"C:\\proj dir\\", After(args, L"-X"));
  EXPECT_EQ(L"TRUE", After(args, L"-L"));
  EXPECT_EQ(L"3.1", After(args, L"-V"));
  EXPECT_EQ(L"http://127.0.0.1/update.xml", After(args, L"-U"));
  EXPECT_EQ(L"<none>", After(args, L"-Lf"));
  EXPECT_EQ(L"5", After(args, L"-Tp"));
  l.updateUrl.Empty();
  l.top.Empty();
  // Without the update URL and the top position two pairs fall away, leaving 12 of the 16 words.
  EXPECT_EQ(12u, SplitArguments(l.BuildArguments()).size());
}

// A value cannot end its line or add a key or value of its own; a line
// break is refused.
TEST(UpdaterLaunch, RegValuesCannotAddKeysOrValues) {
  TempFolder dir;
  const std::wstring key = L"Software\\Orvantek\\Velquin320U\\LaunchTestInject";
  RegKeyCleanup cleanup(key);
  NxdUpdaterLaunch l = SampleUpdater();
  l.key = L"LaunchTestInject";
  // The carriage return at the end is what makes this value unacceptable; the error has to name
  // the value concerned.
  l.startXml = L"C:\\a\\\"=\"\"\r";
  CString text, error;
  EXPECT_FALSE(l.BuildReg(text, error));
  EXPECT_NE(-1, error.Find(L"STARTXML"));
  // Quotes, an equals sign and a bracketed key are legal in a value as long as they are escaped.
  // The whole text must come back as one STARTXML, with no value EVIL beside it.
  l.startXml = L"C:\\x\\\" \"EVIL\"=\"1\" [HKEY_CURRENT_USER\\Software\\LaunchTestEvil]";
  ASSERT_TRUE(l.BuildReg(text, error));
  std::wstring path = dir.path + L"inject.reg";
  ASSERT_TRUE(NxdWriteRegScript(path.c_str(), text, error));
  ASSERT_TRUE(Import(path));
  EXPECT_EQ(std::wstring(l.startXml.GetString()), RegValue(key, L"STARTXML"));
  EXPECT_EQ(L"<missing>", RegValue(key, L"EVIL"));
  EXPECT_EQ(0u, SubKeyCount(L"Software\\LaunchTestEvil"));
  // A key with a backslash would name another key.
  l.key = L"..\\Other";
  EXPECT_FALSE(l.BuildReg(text, error));
}

TEST(LaunchFiles, RegScriptRefusesWhatTheCodePageCannotHold) {
  TempFolder dir;
  CString error;
  std::wstring path = dir.path + L"hangul.reg";
  UINT acp = GetACP();
  // Code page 949 can hold the Hangul character used below, so the refusal could not be provoked
  // there. GTEST_SKIP leaves the test at this point.
  if (acp == 949) GTEST_SKIP() << "the code page holds Hangul";
  EXPECT_FALSE(NxdWriteRegScript(path.c_str(), L"REGEDIT4\r\n\r\n\"A\"=\"\xD55C\"\r\n", error));
  // A refused text must not leave a file behind, not even an empty one.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
  EXPECT_NE(-1, error.Find(L"code page"));
  // A character the code page only approximates ("\x0101" would become "a")
  // is refused as well: the value would name another path.
  if (acp == 1252) {
    // A hex escape in a C++ literal runs on as long as hex digits follow. It ends here because "i"
    // is none; a letter from a to f in that place would become part of the character.
    EXPECT_FALSE(NxdWriteRegScript(path.c_str(), L"REGEDIT4\r\n\r\n\"A\"=\"C:\\\\m\x0101in\"\r\n", error));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
  }
  // A folder that is not there fails with the reason and leaves nothing.
  EXPECT_FALSE(NxdWriteRegScript((dir.path + L"none\\a.reg").c_str(), L"REGEDIT4\r\n", error));
  // The error names the full path that failed, which is what the user gets to see.
  EXPECT_NE(-1, error.Find(L"none\\a.reg"));
}

// ----- the Make Shortcut dialog's files -----

NxdMakeShortcutLaunch SampleMakeShortcut(Qz_VqpConfiguration* locator) {
  NxdMakeShortcutLaunch l;
  for (int i = 0; i < kLaunchOptionCount; ++i) {
    const NxdLaunchOption& o = NxdLaunchOptionAt(i);
    // Number rows start as "0" so that they count as filled; text rows stay empty unless set
    // below. Width and Height are overwritten afterwards, so this loop has to come first.
    if (o.kind == kLaunchNumber) l.values[i] = L"0";
  }
  l.values[kLaunchDeviceType] = L"Win32U";
  l.values[kLaunchReInstall] = L"false";
  l.values[kLaunchKey] = L"LaunchTestShort";
  l.values[kLaunchLaunch] = L"true";
  l.values[kLaunchStartXml] = L"C:\\proj\\start.xml";
  l.values[kLaunchVersion] = L"3.2";
  // Holds a placeholder that some outputs replace with the real component folder and others pass
  // on untouched; the tests below check which does what.
  l.values[kLaunchComponentPath] = L"%COMPONENT%extra";
  l.values[kLaunchWidth] = L"800";
  l.values[kLaunchHeight] = L"600";
  l.values[NxdFindLaunchOption(L"ErrMsg")] = L"Say \"no\"";
  l.values[NxdFindLaunchOption(L"GlobalVal")] = L"a=1";
  l.values[NxdFindLaunchOption(L"UpdateKillVqp")] = L"Kill";
  l.shortcutName = L"LaunchTestShort";
  // Only the pointer is kept here, so the locator has to outlive the launch. The tests declare it
  // first.
  l.locator = locator;
  return l;
}

TEST(MakeShortcutLaunch, Mpl2HoldsFlaggedFilledRows) {
  TempFolder dir;
  Qz_VqpConfiguration locator(false);
  NxdMakeShortcutLaunch l = SampleMakeShortcut(&locator);
  Qz_XmlDOM doc;
  l.BuildMpl2(doc, 65001);
  CString error;
  std::wstring path = dir.path + L"LaunchTestShort.mpl2";
  ASSERT_TRUE(NxdWriteLaunchXml(path.c_str(), doc, 65001, error));
  std::string bytes = ReadBytes(path);
  Qz_XmlDOM back;
  ASSERT_TRUE(back.LoadXML(bytes.data(), (int)bytes.size()));
  Qz_DOMElement* set = back.FindTagRecurs(L"Dataset");
  ASSERT_TRUE(set);
  EXPECT_STREQ(L"Win32U", set->GetAttrStr(L"Id"));
  std::vector<std::wstring> ids;
  for (int i = 0; i < set->GetChildElementCount(); ++i) {
    Qz_DOMElement* c = set->GetChildElement(i);
    // Nodes other than elements are passed over, so that the list holds the columns alone.
    if (!nxdxml::IsElement(c)) continue;
    EXPECT_STREQ(L"Column", c->GetTag());
    ids.push_back(c->GetAttrStr(L"Id").GetString());
  }
  // The rows that are both flagged for this file and filled, in this order. ErrMsg is filled but
  // lacks the flag, the device stands in the Dataset's Id instead of a column, and Left, Top,
  // Retry and TimeOut appear because "0" counts as filled.
  const std::vector<std::wstring> expected = {L"ReInstall", L"Key",   L"Launch", L"StartXML", L"Version",
                                              L"ComponentPath", L"Left", L"Top", L"Width", L"Height",
                                              L"GlobalVal", L"Retry", L"TimeOut", L"UpdateKillVqp"};
  EXPECT_EQ(expected, ids);
}

TEST(MakeShortcutLaunch, RegScriptImportsIntoTheRuntimeKey) {
  TempFolder dir;
  const std::wstring key = L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\LaunchTestShort";
  RegKeyCleanup cleanup(key);
  Qz_VqpConfiguration locator(false);
  NxdMakeShortcutLaunch l = SampleMakeShortcut(&locator);
  CString text, error;
  ASSERT_TRUE(l.BuildReg(text, error));
  EXPECT_NE(-1, text.Find(L"\"StartXML\"=\"C:\\\\proj\\\\start.xml\"\r\n"));
  std::wstring path = dir.path + L"LaunchTestShort.reg";
  ASSERT_TRUE(NxdWriteRegScript(path.c_str(), text, error));
  ASSERT_TRUE(Import(path));
  EXPECT_EQ(L"C:\\proj\\start.xml", RegValue(key, L"StartXML"));
  // The placeholder is resolved in the script: what is stored is the component folder followed by
  // "extra".
  EXPECT_EQ(locator.ComponentFolder(99) + L"extra", RegValue(key, L"ComponentPath"));
  EXPECT_EQ(L"0", RegValue(key, L"ReqMemSize"));  // always, whatever the device
  EXPECT_EQ(L"Say \"no\"", RegValue(key, L"ErrMsg"));
  EXPECT_EQ(L"800", RegValue(key, L"Width"));
  EXPECT_EQ(L"<missing>", RegValue(key, L"Key"));  // the key line names it
  EXPECT_EQ(L"<missing>", RegValue(key, L"Launch"));
  // Filled in the sample and present in the .mpl2 file, but not part of the script; the two
  // outputs take different sets of rows.
  EXPECT_EQ(L"<missing>", RegValue(key, L"UpdateKillVqp"));
}

TEST(MakeShortcutLaunch, ArgumentsByTargetAndDevice) {
  Qz_VqpConfiguration locator(false);
  NxdMakeShortcutLaunch l = SampleMakeShortcut(&locator);
  const std::wstring component = locator.ComponentFolder(99) + L"extra";
  // One row for each kind of target plus a CE device. The third row asks for the runtime and still
  // expects the simulator, so the device takes precedence over the flag. The component path is
  // expected resolved for the runtime only, and as the placeholder elsewhere.
  struct Case {
    LPCWSTR device;
    BOOL runtime;
    int target;
    LPCWSTR componentPath;
    bool ce, notForRuntime;
  } cases[] = {
      {L"Win32U", FALSE, kTargetUpdater, L"%COMPONENT%extra", false, true},
      {L"Win32U", TRUE, kTargetRuntime, component.c_str(), false, false},
      {L"SimU", TRUE, kTargetSimulator, L"%COMPONENT%extra", false, true},
      {L"ce", FALSE, kTargetUpdater, L"%COMPONENT%extra", true, true},
  };
  for (const Case& c : cases) {
    // The device is held twice, as a field and as a row of the values, and both are set so that
    // they agree.
    l.deviceType = c.device;
    l.values[kLaunchDeviceType] = c.device;
    l.runtimeTarget = c.runtime;
    ASSERT_EQ(c.target, l.Target()) << c.device;
    CString line = l.BuildArguments(l.Target());
    EXPECT_EQ(L' ', line[line.GetLength() - 1]);
    std::vector<std::wstring> args = SplitArguments(line);
    EXPECT_EQ(L"C:\\proj\\start.xml", After(args, L"-X")) << line.GetString();
    EXPECT_EQ(std::wstring(c.componentPath), After(args, L"-C")) << line.GetString();
    // The CE-only switches appear for the device "ce" alone, although the values behind them are
    // filled in every case.
    EXPECT_EQ(c.ce ? L"0" : L"<none>", After(args, L"-MS")) << c.device;
    EXPECT_EQ(c.ce ? L"Say \"no\"" : L"<none>", After(args, L"-MG")) << c.device;
    // The switches flagged as not for the runtime are left out in the second case only.
    EXPECT_EQ(c.notForRuntime ? L"a=1" : L"<none>", After(args, L"-GV")) << c.device;
    EXPECT_EQ(c.notForRuntime ? L"Kill" : L"<none>", After(args, L"-UKM")) << c.device;
    EXPECT_EQ(L"LaunchTestShort", After(args, L"-K"));
    // The Start XML is quoted even though this path has no blank in it; the split above would not
    // show that.
    EXPECT_NE(-1, line.Find(L"-X \"C:\\proj\\start.xml\" "));
  }
  EXPECT_STREQ(L"VqSimulator320U.exe", NxdLaunchProgramName(kTargetSimulator));
  EXPECT_STREQ(L"Velquin320U.exe", NxdLaunchProgramName(kTargetRuntime));
  EXPECT_STREQ(L"RuVuvoduv321.exe", NxdLaunchProgramName(kTargetUpdater));
}

// ----- shell links -----

TEST(LaunchFiles, ShortcutReadsBackThroughTheShellLink) {
  TempFolder dir;
  CString target = NxdSystemFolder() + NxdLaunchProgramName(kTargetUpdater);
  NxdUpdaterLaunch l = SampleUpdater();
  CString args = l.BuildArguments(), link, error;
  // A name the ANSI code page cannot hold keeps its characters.
  const std::wstring name = L"Proj\xD55C\xAE00";
  ASSERT_TRUE(NxdCreateShortcut(target, args, dir.path.c_str(), name.c_str(), L"", link, error)) << error.GetString();
  EXPECT_EQ(dir.path + name + L".lnk", std::wstring(link.GetString()));
  LinkInfo info;
  ASSERT_TRUE(ReadLink(link.GetString(), info));
  EXPECT_EQ(0, _wcsicmp(target, info.target.c_str())) << info.target;
  EXPECT_EQ(std::wstring(args.GetString()), info.arguments);
  std::wstring folder = NxdSystemFolder().GetString();
  // The system folder ends with a backslash, but the shell may hand the working directory back
  // without it. Both forms are accepted, and case is ignored as it is for Windows paths.
  EXPECT_TRUE(_wcsicmp(folder.c_str(), info.folder.c_str()) == 0 ||
              _wcsicmp(folder.substr(0, folder.size() - 1).c_str(), info.folder.c_str()) == 0)
      << info.folder;

  // Without a name the target's title names the link.
  ASSERT_TRUE(NxdCreateShortcut(target, args, dir.path.c_str(), L"", L"", link, error));
  EXPECT_EQ(dir.path + L"RuVuvoduv321.lnk", std::wstring(link.GetString()));
  // A folder that is not there: the save fails and says so.
  EXPECT_FALSE(NxdCreateShortcut(target, args, (dir.path + L"missing").c_str(), L"x", L"", link, error));
  // The message carries the full path of the link that could not be saved, made from the folder,
  // the name and the extension.
  EXPECT_NE(-1, error.Find(L"missing\\x.lnk"));
}

TEST(LaunchFiles, RuntimeFolderIsBelowLocalAppData) {
  CString folder = NxdRuntimeFolder();
  wchar_t local[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local)));
  // The folder comes with a closing backslash, so a file name can be put straight behind it.
  EXPECT_EQ(std::wstring(local) + L"\\ORVANTEK\\Velquin320U\\", std::wstring(folder.GetString()));
}

// ----- what the Make Shortcut dialog's OK asks, in order -----

TEST(MakeShortcutCheck, FirstMissingFieldInOrder) {
  struct Case {
    LPCWSTR what;
    // A row index empties that value, -1 empties the path, and any other negative number, here -9,
    // leaves everything filled.
    int emptyRow;  // -1: the path
    LPCWSTR device;
    BOOL shortcut, runtime, mpl, reg;
    LPCWSTR message;
    // What the check reports for the focus: the row of the missing value, -1 for the path or -2
    // when no target is chosen. The 0 in the rows that pass is not compared.
    int field;
  } cases[] = {
      {L"all there", -9, L"Win32U", TRUE, FALSE, FALSE, FALSE, L"", 0},
      {L"path", -1, L"Win32U", TRUE, FALSE, FALSE, FALSE, L"Path is null! Enter Path Please", -1},
      {L"start xml", kLaunchStartXml, L"Win32U", TRUE, FALSE, FALSE, FALSE, L"Startxml is null! Enter Startxml Please",
       kLaunchStartXml},
      {L"height", kLaunchHeight, L"Win32U", TRUE, FALSE, FALSE, FALSE, L"Height is null! Enter Height Please",
       kLaunchHeight},
      {L"width", kLaunchWidth, L"Win32U", TRUE, FALSE, FALSE, FALSE, L"Width is null! Enter Width Please", kLaunchWidth},
      {L"device", kLaunchDeviceType, L"", TRUE, FALSE, FALSE, FALSE, L"DeviceType is null! Enter DeviceType Please",
       kLaunchDeviceType},
      {L"launch", kLaunchLaunch, L"Win32U", TRUE, FALSE, FALSE, FALSE, L"Launch is null! Enter Launch Please",
       kLaunchLaunch},
      {L"key", kLaunchKey, L"Win32U", FALSE, FALSE, TRUE, FALSE, L"Key is null! Enter Key Please", kLaunchKey},
      {L"reinstall, updater", kLaunchReInstall, L"Win32U", TRUE, FALSE, FALSE, FALSE,
       L"ReInstall is null! Enter ReInstall Please", kLaunchReInstall},
      {L"version, updater", kLaunchVersion, L"Win32U", TRUE, FALSE, FALSE, FALSE,
       L"Version is null! Enter Version Please", kLaunchVersion},
      {L"version, simulator", kLaunchVersion, L"SimU", TRUE, FALSE, FALSE, FALSE, L"", 0},
      {L"version, runtime", kLaunchVersion, L"Win32U", TRUE, TRUE, FALSE, FALSE, L"", 0},
      {L"reinstall, no shortcut", kLaunchReInstall, L"Win32U", FALSE, FALSE, FALSE, TRUE, L"", 0},
      {L"nothing chosen", -9, L"Win32U", FALSE, FALSE, FALSE, FALSE, L"Choose one or more target object.", -2},
  };
  // The launch and the choice are built anew for each row, so an emptied value does not carry over
  // into the next case.
  for (const Case& c : cases) {
    Qz_VqpConfiguration locator(false);
    NxdMakeShortcutLaunch l = SampleMakeShortcut(&locator);
    NxdMakeShortcutChoice choice;
    choice.path = L"C:\\out";
    choice.shortcut = c.shortcut;
    choice.mpl = c.mpl;
    choice.reg = c.reg;
    l.runtimeTarget = c.runtime;
    l.deviceType = c.device;
    // An empty device is not copied into the values here; for that row emptyRow names the device,
    // and the line below empties it.
    if (*c.device) l.values[kLaunchDeviceType] = c.device;
    if (c.emptyRow == -1) choice.path.Empty();
    else if (c.emptyRow >= 0) l.values[c.emptyRow].Empty();
    CString message;
    int field = 0;
    BOOL ok = NxdCheckMakeShortcut(l, choice, message, field);
    // An empty message in the table stands for a launch that passes. The returned flag and the
    // message are both checked, so they cannot disagree unnoticed.
    EXPECT_EQ(*c.message == 0, ok != FALSE) << c.what;
    EXPECT_STREQ(c.message, message) << c.what;
    if (!ok) {
      EXPECT_EQ(c.field, field) << c.what;
    }
  }
}

}  // namespace
