// Installs from a real HTTP server on 127.0.0.1 through the installer
// control: the items and their SHA-256 digests, the local version record that
// the designer's update check reads, a missing update list, and a whole run
// of the updater program.
#include <gtest/gtest.h>

#include <qz/QzClassLib.h>

#include "UpdaterStartup.h"
#include "update_server_files.h"
#include "updater_dialog_run.h"

#include <VqTestSupport.h>

namespace {

using updtest::InstallerChannel;
using updtest::ProgramFolder;
using updtest::RecordedVersion;
using updtest::Serve;
using updtest::ServerPort;
using updtest::ServerUrl;

// The test environment: an application object and the language library as
// the resource module, as the updater has them.
class CUpdaterTestApp : public CWinApp {
 public:
  CUpdaterTestApp() : CWinApp(L"UpdaterTests") {}
};
// MFC expects one application object, built before any of its windows, so it is a global.
CUpdaterTestApp theApp;

// SetUp runs once before the first test and TearDown once after the last, so the tests share one
// loaded language library.
class UpdaterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Without this call an MFC dialog cannot host the installer control.
    AfxEnableControlContainer();
    m_library = updater::LoadResourceLibrary(L"Pellrond400");
    ASSERT_NE(m_library, nullptr);
    // From here on MFC takes dialogs and strings from the language library, so this has to come
    // before the first dialog is created.
    AfxSetResourceHandle(m_library);
    CLSID clsid;
    // Stops at the start with a hint about registration; otherwise the tests would fail one by one
    // with less telling results.
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"VqInstaller.Control320U", &clsid))
        << "the installer control is not registered in this Wine prefix (tools/register-controls.sh)";
  }
  void TearDown() override {
    // The resource handle goes back to the program first, so that MFC does not keep pointing at a
    // library that is then unloaded.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    FreeLibrary(m_library);
  }

 private:
  HMODULE m_library = nullptr;
};
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new UpdaterEnvironment);

// Gives the digest as 64 capital hex digits, or an empty text if one of the calls fails.
// Configuration leaves the digest out of a record whose text is empty.
std::string Sha256(const std::string& bytes) {
  // An independent digest: the system's CryptoAPI, not the control's.
  HCRYPTPROV prov = 0;
  // Both handles start at zero so that the clean-up can tell which of them were really created.
  HCRYPTHASH hash = 0;
  BYTE digest[32];
  // On the way in this is the size of the buffer, on the way out the length of the digest, 32
  // bytes for SHA-256.
  DWORD n = sizeof(digest);
  std::string hex;
  // The calls are chained so that the first failure skips the rest. CRYPT_VERIFYCONTEXT asks for a
  // provider without a stored key, which is enough for hashing.
  if (CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
      CryptCreateHash(prov, CALG_SHA_256, 0, 0, &hash) &&
      CryptHashData(hash, (const BYTE*)bytes.data(), (DWORD)bytes.size(), 0) &&
      CryptGetHashParam(hash, HP_HASHVAL, digest, &n, 0)) {
    static const char kHex[] = "0123456789ABCDEF";
    for (DWORD i = 0; i < n; ++i) {
      // The high half comes first: the byte 0xC0 becomes "C0".
      hex += kHex[digest[i] >> 4];
      hex += kHex[digest[i] & 15];
    }
  }
  // The hash belongs to the provider, so it is destroyed before the provider is released.
  if (hash) CryptDestroyHash(hash);
  if (prov) CryptReleaseContext(prov, 0);
  return hex;
}

struct Record {
  const char* device;
  // Relative to the folder of the list: "bin/b.bin" in upd/config.xml is the file served as
  // upd/bin/b.bin.
  std::string source;
  std::string sha256;
};

// An update configuration in the platform's stream layout.
std::string Configuration(const char* version, const std::vector<Record>& records) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n <params>\r\n"
                    "  <param id=\"VERSION\" type=\"string\">" + std::string(version) + "</param>\r\n"
                    "  <param id=\"Config\" type=\"string\">True</param>\r\n </params>\r\n"
                    " <dataset Id=\"win32\">\r\n"
                    "  <colinfo Id=\"SOURCE\" type=\"string\" size=\"256\"/>\r\n"
                    "  <colinfo Id=\"DEVICE\" type=\"string\" size=\"256\"/>\r\n"
                    "  <colinfo Id=\"VERSION\" type=\"string\" size=\"256\"/>\r\n"
                    "  <colinfo Id=\"STATUS\" type=\"string\" size=\"2\"/>\r\n"
                    "  <colinfo Id=\"SHA256\" type=\"string\" size=\"64\"/>\r\n";
  for (const Record& r : records) {
    // The texts go in as they are, without XML escaping, so a device or source must not contain &
    // or <.
    xml += "  <record><DEVICE>" + std::string(r.device) + "</DEVICE><SOURCE>" + r.source + "</SOURCE>";
    // A record without a digest gets no SHA256 element at all, rather than an empty one.
    if (!r.sha256.empty()) xml += "<SHA256>" + r.sha256 + "</SHA256>";
    xml += "</record>\r\n";
  }
  return xml + " </dataset>\r\n</root>\r\n";
}

// The launch flag is "false" unless a test asks for more, so most of these runs leave the designer
// alone. EP receives the program folder.
Qz_RunnerHelper Switches(const std::wstring& url, const ProgramFolder& folder, const wchar_t* launch = L"false") {
  Qz_RunnerHelper sw;
  updater::SetLauncherDefaults(sw);
  sw.Set(Qz_RunnerHelper::U, url.c_str());
  sw.Set(Qz_RunnerHelper::L, launch);
  sw.Set(Qz_RunnerHelper::EP, folder.Path().c_str());
  return sw;
}

const std::string kItemA = "first item\r\nwith two lines\r\n";
// The length 17 is given because the text starts with a zero byte, at which a plain literal would
// end. The added 70000 bytes bring the item to 70017, more than 64 KB, so it also covers a larger
// download.
const std::string kItemB = std::string("\x00\x01\x02 binary item \xff", 17) + std::string(70000, 'x');

// Runs the same list twice in one folder. The first run has to install and record the version; the
// second must find that version recorded and leave method 2 alone, yet still count as completed.
TEST(UpdaterInstall, ItemsFromTheServerAreCheckedInstalledAndRecorded) {
  ProgramFolder folder(L"http");
  const std::wstring component = folder / L"Component";
  updtest::ComponentFolderSetting setting(component);
  Serve(L"upd/a.txt", kItemA);
  Serve(L"upd/bin/b.bin", kItemB);
  // The rows differ on purpose: "Win32" and "win32" must both be taken and "CE" passed over. The
  // subfolder in bin/b.bin belongs to the address only; the file lands directly in the component
  // folder.
  Serve(L"upd/config.xml", Configuration("3.2.0.7", {{"Win32", "a.txt", Sha256(kItemA)},
                                                      {"CE", "ce.cab", ""},
                                                      {"win32", "bin/b.bin", Sha256(kItemB)}}));
  const std::wstring url = ServerUrl(L"upd/config.xml");
  {
    // With an empty script and false as the last argument the control does its real work, and the
    // channel serves to read the log.
    InstallerChannel channel(folder, {}, false);
    updtest::DialogRun run(Switches(url, folder), folder);
    EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? L"" : run.boxes[0].text);
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(kItemA, updtest::ReadBytes(component + L"\\a.txt"));
    EXPECT_EQ(kItemB, updtest::ReadBytes(component + L"\\b.bin"));
    EXPECT_FALSE(updtest::Exists(component + L"\\ce.cab"));
    // The record's name: the address up to its last dot without / \ : . and blanks.
    std::wstring record = folder / (L"Ver\\http127001" + std::to_wstring(ServerPort()) + L"updconfig.xml");
    EXPECT_EQ(L"3.2.0.7", RecordedVersion(record));
    EXPECT_TRUE(run.Showed(L"\nAll installations are completed."));
    // The end event, with i:-1, carries the list's address and must come exactly once.
    EXPECT_EQ(1u, channel.Lines(L"I E3(s:" + url + L",s:,i:1,i:-1,i:0)").size());
    std::vector<std::wstring> requests = updtest::ReadLines(UPDATE_SERVER_DIR L"\\requests.log");
    // The server's own log shows that the item was really fetched from it with status 200.
    EXPECT_NE(std::find(requests.begin(), requests.end(), L"GET /upd/bin/b.bin 200"), requests.end());
  }
  // The same version again: nothing to install.
  InstallerChannel again(folder, {}, false);
  updtest::DialogRun second(Switches(url, folder), folder);
  EXPECT_TRUE(second.boxes.empty());
  EXPECT_EQ(0, again.Count(L"I M2"));
  EXPECT_TRUE(second.completed);
}

// The steps build on each other: each one is compared with the version the steps before it left in
// the record. They therefore share one folder and must keep their order.
TEST(UpdaterInstall, AListIsNewerOnlyWhenItsVersionIsByItsNumbers) {
  ProgramFolder folder(L"order");
  const std::wstring component = folder / L"Component";
  updtest::ComponentFolderSetting setting(component);
  Serve(L"order/a.txt", kItemA);
  const std::wstring url = ServerUrl(L"order/config.xml");
  const std::wstring record = folder / (L"Ver\\http127001" + std::to_wstring(ServerPort()) + L"orderconfig.xml");
  // In turn: the list's version, whether it is installed, the version recorded after it.
  struct Step {
    const char* offered;
    bool installs;
    // When nothing is installed, this is still the version from an earlier step.
    const wchar_t* recorded;
  } steps[] = {
      {"3.9", true, L"3.9"},     {"3.10", true, L"3.10"},  {"3.9", false, L"3.10"},
      {"3.10.0", false, L"3.10"}, {"3.010", false, L"3.10"}, {"10.0", true, L"10.0"},
  };
  // After 3.9, the list 3.10 is newer because 10 > 9, although as text it sorts lower. Going back
  // to 3.9 installs nothing. 3.10.0 and 3.010 equal 3.10, so the record keeps its old spelling.
  // 10.0 is newer again because 10 > 3.
  for (const Step& step : steps) {
    // The new list replaces the old one at the same address, which keeps the name of the record
    // the same.
    Serve(L"order/config.xml", Configuration(step.offered, {{"Win32", "a.txt", Sha256(kItemA)}}));
    InstallerChannel channel(folder, {}, false);
    updtest::DialogRun run(Switches(url, folder), folder);
    EXPECT_TRUE(run.completed) << step.offered;
    EXPECT_EQ(step.installs ? 1 : 0, channel.Count(L"I M2")) << step.offered;
    EXPECT_EQ(step.recorded, RecordedVersion(record)) << step.offered;
  }
}

// The list carries the digest of kItemB while the server sends longer contents, so the check has
// to fail for b.bin although a.txt matches.
TEST(UpdaterInstall, AnItemWhoseDigestDiffersIsRefused) {
  ProgramFolder folder(L"digest");
  const std::wstring component = folder / L"Component";
  updtest::ComponentFolderSetting setting(component);
  Serve(L"bad/a.txt", kItemA);
  Serve(L"bad/b.bin", kItemB + "tampered");
  Serve(L"bad/config.xml", Configuration("3.2.0.8", {{"Win32", "a.txt", Sha256(kItemA)},
                                                      {"Win32", "b.bin", Sha256(kItemB)}}));
  InstallerChannel channel(folder, {}, false);
  updtest::DialogRun run(Switches(ServerUrl(L"bad/config.xml"), folder, L"true"), folder);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ(L"Error", run.boxes[0].caption);
  EXPECT_EQ(L"FileName [b.bin] \nErrorMsg [The SHA-256 digest of b.bin does not match the update list; it is not "
            L"installed.]\n",
            run.boxes[0].text);
  EXPECT_FALSE(updtest::Exists(component + L"\\b.bin"));
  // No version may be recorded after a refused item; otherwise the next run would take the list as
  // already installed.
  EXPECT_FALSE(updtest::Exists(folder / L"Ver"));
  EXPECT_EQ(1, run.designerStarts);  // the designer still comes back, once
}

// Nothing is served under this address, so the server's real answer has to lead to the same text
// that the scripted not-found event gives in the dialog tests.
TEST(UpdaterInstall, AMissingUpdateListIsReportedAndTheRunFinishesOnce) {
  ProgramFolder folder(L"missing");
  InstallerChannel channel(folder, {}, false);
  const std::wstring url = ServerUrl(L"nowhere/config.xml");
  updtest::DialogRun run(Switches(url, folder, L"true"), folder);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ(L"FileName [" + url +
                L"] \nErrorMsg [The file was not found. \nURL that file shows does not exist.  Please check the URL "
                L"properly.]\n",
            run.boxes[0].text);
  EXPECT_EQ(1, run.designerStarts);
  EXPECT_EQ(0, channel.Count(L"I M2"));
}

// The pending renames of the next start, kept and put back by the test.
class PendingRenames {
 public:
  // Keeps the value as it was, and whether it existed at all, before a test lets the installer add
  // to it.
  PendingRenames() { m_had = Read(m_old); }
  // Also runs when an assertion leaves the test early. An existing value is written back byte for
  // byte, with its closing zeros; one that did not exist is deleted.
  ~PendingRenames() {
    HKEY key = Open();
    if (!key) return;
    if (m_had) RegSetValueExW(key, kValue, 0, REG_MULTI_SZ, (const BYTE*)m_old.data(), (DWORD)m_old.size());
    else RegDeleteValueW(key, kValue);
    RegCloseKey(key);
  }
  // The value is a list of texts separated by zeros. They become bars so that the list can be
  // searched and printed as one text: a, zero, b, zero, zero reads a|b||.
  std::wstring Text() const {
    std::string bytes;
    Read(bytes);
    std::wstring text((const wchar_t*)bytes.data(), bytes.size() / 2);
    std::replace(text.begin(), text.end(), L'\0', L'|');
    return text;
  }

 private:
  static constexpr const wchar_t* kValue = L"PendingFileRenameOperations";
  // Gives null when the key cannot be opened, for example without the rights to write there.
  // Whoever gets a key has to close it.
  static HKEY Open() {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                  KEY_READ | KEY_WRITE, &key);
    return key;
  }
  // Asks for the size first, then reads that many bytes. The result tells a missing value (false)
  // from an empty one (true), which the destructor needs to choose between deleting and writing
  // back.
  static bool Read(std::string& out) {
    HKEY key = Open();
    if (!key) return false;
    DWORD size = 0, type = 0;
    bool had = RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    out.assign(size, '\0');
    if (had && size) RegQueryValueExW(key, kValue, nullptr, &type, (LPBYTE)&out[0], &size);
    RegCloseKey(key);
    return had;
  }
  std::string m_old;
  bool m_had = false;
};

// The control has to ask, get the reply b:1 and then leave the old file untouched, with the new
// contents beside it as a.txt.new and a rename noted for the next start. The run still counts as
// completed.
TEST(UpdaterInstall, AnItemInUseIsReplacedAtTheNextStartWhenTheUserAgrees) {
  ProgramFolder folder(L"inuse");
  const std::wstring component = folder / L"Component";
  CreateDirectoryW(component.c_str(), nullptr);
  updtest::ComponentFolderSetting setting(component);
  updtest::WriteBytes(component + L"\\a.txt", "old contents");
  Serve(L"busy/a.txt", kItemA);
  Serve(L"busy/config.xml", Configuration("3.2.0.9", {{"Win32", "a.txt", Sha256(kItemA)}}));
  // Created before the run so that it holds the value from before the installer's change.
  PendingRenames pending;
  // The installed file is open elsewhere: it can be neither replaced nor deleted now.
  HANDLE busy = CreateFileW((component + L"\\a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  InstallerChannel channel(folder, {}, false);
  updtest::DialogRun run(Switches(ServerUrl(L"busy/config.xml"), folder), folder, IDOK);
  // Held open for the whole run, and released before the assertions that could leave the test
  // early.
  CloseHandle(busy);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ(L"Confirm", run.boxes[0].caption) << run.boxes[0].text;
  EXPECT_EQ(1, channel.Count(L"I E4(b:1,b:1)"));
  EXPECT_EQ("old contents", updtest::ReadBytes(component + L"\\a.txt"));
  EXPECT_EQ(kItemA, updtest::ReadBytes(component + L"\\a.txt.new"));
  EXPECT_NE(pending.Text().find(L"a.txt.new"), std::wstring::npos) << pending.Text();
  EXPECT_TRUE(run.completed);
}

// Starts the updater as a separate process, so the command line, the start-up and the restart of
// the designer are covered together.
TEST(UpdaterInstall, TheUpdaterProgramInstallsAndStartsTheDesignerAgain) {
  ProgramFolder folder(L"program");
  const std::wstring component = folder / L"Component";
  updtest::ComponentFolderSetting setting(component);
  Serve(L"prog/a.txt", kItemA);
  Serve(L"prog/config.xml", Configuration("3.2.1.0", {{"Win32", "a.txt", Sha256(kItemA)}}));
  InstallerChannel channel(folder, {}, false);
  const std::wstring url = ServerUrl(L"prog/config.xml");
  updtest::Child updater(folder.Updater(), L"-U \"" + url + L"\" -L \"true\"", folder.Path());
  ASSERT_TRUE(updater.Started());
  // STILL_ACTIVE here would mean that the program had not ended within the 30000 allowed.
  EXPECT_NE((DWORD)STILL_ACTIVE, updater.Wait(30000));
  EXPECT_EQ(kItemA, updtest::ReadBytes(component + L"\\a.txt"));
  EXPECT_EQ(L"3.2.1.0", RecordedVersion(folder / (L"Ver\\http127001" + std::to_wstring(ServerPort()) +
                                                  L"progconfig.xml")));
  EXPECT_TRUE(folder.WaitForStarts(1));
  // Time for a mistaken second start to show before the count is taken.
  vqtest::PumpFor(300);
  EXPECT_EQ(1, folder.DesignerStarts());
  // The program folder went to the control as -EP.
  EXPECT_EQ(1u, channel.Lines(L"I P34=s:" + folder.Path()).size());
}

}  // namespace
