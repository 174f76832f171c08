// The update configuration on real files: the written text against its
// golden form, the file read back (the "System::" prefix only at the start,
// rows appended), an unreadable file changing nothing, and the designer's
// own update check reading a written file from a loopback HTTP server.
#include "NxdUpdateConfig.h"

#include <gtest/gtest.h>

#include <NxdUpdateCheck.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>

#include <filesystem>
#include <string>

#include "model_test_util.h"

namespace {

// Checks the configuration's file form from both sides. Sample() builds one fixed configuration
// that the golden test compares byte for byte and the read test loads back, so a change to it must
// be matched in kGolden and in the expected rows. The prefix test works on strings alone. The
// server test writes a configuration into a served folder and lets the update check fetch it over
// HTTP; it is skipped unless the environment names both the folder and its address.
class CUpdateTestApp : public CWinApp {
 public:
  CUpdateTestApp() : CWinApp(L"NxdUpdateConfigTests") {}
};
CUpdateTestApp theApp;

// Gives an empty string when the file cannot be read, which no comparison with the golden text can
// match.
std::string ReadBytes(const std::wstring& path) {
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return std::string();
  return std::string(b.GetData(), b.GetLength());
}

// The call returns 0 for an unset variable and the needed size when the buffer is too small, so
// the value counts only for 0 < n < 1024; an overlong one is treated as unset rather than cut.
std::wstring Env(LPCWSTR name) {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(name, buf, 1024);
  return n > 0 && n < 1024 ? std::wstring(buf) : std::wstring();
}

// The three rows cover a basic row with a version, a row that must be left out and a row with a
// full path and no version.
NxdUpdateConfig Sample() {
  NxdUpdateConfig c;
  c.version = L"3.2.1";
  c.system = TRUE;
  c.rows.resize(3);
  c.rows[0].basic = TRUE;
  c.rows[0].source = L"compo_basic.xml";
  c.rows[0].version = L"3.2.1";
  c.rows[1].device = L"CE";  // no source: not written
  c.rows[1].version = L"1";
  c.rows[2].source = L"C:\\lists\\compo_ext.xml";
  return c;
}

// Rows 0 and 2 of Sample() set no device, so Win32 here is the default. The empty version of the
// last row leaves out the whole VERSION element, and STATUS is declared as a column but has no
// value in either record.
const char kGolden[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<root>\r\n"
    "\t<params>\r\n"
    "\t\t<param id=\"VERSION\" type=\"string\">System::3.2.1</param>\r\n"
    "\t\t<param id=\"Config\" type=\"string\">True</param>\r\n"
    "\t</params>\r\n"
    "\t<dataset Id=\"win32\">\r\n"
    "\t\t<colinfo Id=\"SOURCE\" type=\"string\" size=\"256\"/>\r\n"
    "\t\t<colinfo Id=\"DEVICE\" type=\"string\" size=\"256\"/>\r\n"
    "\t\t<colinfo Id=\"VERSION\" type=\"string\" size=\"256\"/>\r\n"
    "\t\t<colinfo Id=\"STATUS\" type=\"string\" size=\"2\"/>\r\n"
    "\t\t<record>\r\n"
    "\t\t\t<DEVICE>Win32</DEVICE>\r\n"
    "\t\t\t<SOURCE>compo_basic.xml</SOURCE>\r\n"
    "\t\t\t<VERSION>3.2.1</VERSION>\r\n"
    "\t\t</record>\r\n"
    "\t\t<record>\r\n"
    "\t\t\t<DEVICE>Win32</DEVICE>\r\n"
    "\t\t\t<SOURCE>C:\\lists\\compo_ext.xml</SOURCE>\r\n"
    "\t\t</record>\r\n"
    "\t</dataset>\r\n"
    "</root>\r\n";

TEST(UpdateConfig, WrittenTextEqualsTheGoldenText) {
  shelltest::TempFolder dir(L"update_config_golden");
  std::wstring path = dir.str() + L"\\update.xml";
  CString error;
  ASSERT_TRUE(Sample().Write(path.c_str(), 65001, error)) << error.GetString();
  EXPECT_EQ(std::string(kGolden), ReadBytes(path));
  // The project's code page is declared.
  ASSERT_TRUE(Sample().Write(path.c_str(), 949, error));
  EXPECT_NE(std::string::npos, ReadBytes(path).find("encoding=\"euc-kr\""));
  // A folder that is not there: the reason, and no file.
  EXPECT_FALSE(Sample().Write((dir.str() + L"\\none\\u.xml").c_str(), 65001, error));
  // The error text must carry the path that failed, so the user can see which file was meant.
  EXPECT_NE(-1, error.Find(L"none\\u.xml"));
}

TEST(UpdateConfig, ReadBackKeepsVersionAndRowsAndAppends) {
  shelltest::TempFolder dir(L"update_config_read");
  std::wstring path = dir.str() + L"\\update.xml";
  CString error;
  ASSERT_TRUE(Sample().Write(path.c_str(), 949, error));
  NxdUpdateConfig back;
  // A row present before the read shows that Read adds to the rows: 1 kept + 2 from the file = 3,
  // as the row without a source was not written.
  back.rows.resize(1);
  back.rows[0].source = L"kept.xml";
  ASSERT_TRUE(back.Read(path.c_str(), error)) << error.GetString();
  // The file holds System::3.2.1; reading splits it into the bare version and the system flag.
  EXPECT_STREQ(L"3.2.1", back.version);
  EXPECT_TRUE(back.system);
  ASSERT_EQ(3u, back.rows.size());
  EXPECT_STREQ(L"kept.xml", back.rows[0].source);
  EXPECT_STREQ(L"compo_basic.xml", back.rows[1].source);
  EXPECT_STREQ(L"3.2.1", back.rows[1].version);
  EXPECT_FALSE(back.rows[1].basic);  // not kept in the file
  EXPECT_STREQ(L"Win32", back.rows[2].device);
  EXPECT_STREQ(L"C:\\lists\\compo_ext.xml", back.rows[2].source);
  EXPECT_STREQ(L"", back.rows[2].version);

  // A file that does not read whole changes nothing.
  std::wstring broken = dir.str() + L"\\broken.xml";
  // Neither element is closed, so the parser fails after it has already seen a valid start.
  ASSERT_GE(Qz_File::WriteFile(broken.c_str(), L"<root><params>", -1, 65001), 0);
  EXPECT_FALSE(back.Read(broken.c_str(), error));
  // Still the three rows and the version of the good read above, so a failed read left nothing
  // half done.
  EXPECT_EQ(3u, back.rows.size());
  EXPECT_STREQ(L"3.2.1", back.version);
  EXPECT_FALSE(back.Read((dir.str() + L"\\absent.xml").c_str(), error));
}

TEST(UpdateConfig, SystemPrefixOnlyAtTheStart) {
  struct Case {
    LPCWSTR text, version;
    BOOL system;
  } cases[] = {{L"System::3.2", L"3.2", TRUE},
               {L"SYSTEM::3.2", L"3.2", TRUE},
               {L"3.2 system::x", L"3.2 system::x", FALSE},
               {L"System:3.2", L"System:3.2", FALSE},
               {L"System::", L"", TRUE},
               {L"", L"", FALSE}};
  for (const Case& c : cases) {
    // The function cuts the prefix from its argument in place, so each case works on its own copy.
    CString v = c.text;
    // The result says whether a prefix was there, not whether a version is left: "System::" alone
    // gives TRUE and an empty string.
    EXPECT_EQ(c.system, NxdStripSystemPrefix(v)) << c.text;
    EXPECT_STREQ(c.version, v) << c.text;
  }
}

// The designer's update check reads a written configuration from the
// server and compares its version with the local record.
TEST(UpdateConfigServer, TheDesignersUpdateCheckReadsTheVersion) {
  std::wstring url = Env(L"VQ_UPDATE_URL"), home = Env(L"VQ_UPDATE_HOME");
  // Both are needed: home is where the file is written, url is where the same file is fetched.
  if (url.empty() || home.empty()) GTEST_SKIP() << "no update server (run through update_peer.py)";
  shelltest::TempFolder folder(L"update_config_check");
  modeltest::RecordingServices services(folder.str());
  NxdUpdateConfig config;
  config.version = L"3.2.0.10";
  config.rows.resize(1);
  config.rows[0].source = (url + L"compo.xml").c_str();
  CString error;
  std::wstring served = home + L"\\generated_update.xml";
  ASSERT_TRUE(config.Write(served.c_str(), 949, error)) << error.GetString();
  const std::wstring updateUrl = url + L"generated_update.xml";
  // The record's place depends on the update address, so it must be worked out from the same
  // updateUrl that the check gets.
  const std::wstring record = LocalVersionRecordPath(folder.str(), updateUrl);
  std::filesystem::create_directories(std::filesystem::path(record).parent_path());
  // The second round overwrites the record of the first, going from an older local version to one
  // equal to the served 3.2.0.10.
  for (LPCWSTR local : {L"3.2.0.9", L"3.2.0.10"}) {
    Qz_VariableList vars;
    vars.AddStr(L"VERSION", local);
    Qz_Buffer bytes;
    ASSERT_GT(QzXmlStreamSave(bytes, &vars, nullptr, 65001), 0);
    ASSERT_GE(Qz_File::WriteFile(record.c_str(), bytes), 0);
    NxdUpdateCheck check(folder.str(), updateUrl);
    EXPECT_EQ(wcscmp(local, L"3.2.0.9") == 0 ? TRUE : FALSE, check.CheckForUpdate()) << local;
  }
}

}  // namespace
