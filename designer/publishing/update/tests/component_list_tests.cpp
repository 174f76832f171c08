// Component update lists on real files: the basic and the extended list
// against their golden texts, read back (the "System::" prefix only at the
// start), the module names and types, and the version of a component module
// built by the project's own compiler.
#include "NxdComponentList.h"

#include <gtest/gtest.h>

#include <qz/QzRuntimeIds.h>

#include <qz/QzFile.h>

#include <filesystem>
#include <string>

#include <msi.h>
#include <msiquery.h>

#include "cab_test_util.h"
#include "shell_test_util.h"

namespace {

// Runs the component list functions on files made in temporary folders and compares the results
// with fixed texts. BasicList builds the shared sample, and its expected file is kHead followed by
// kBasicRecords; the extended test keeps the sample's header, replaces its rows and expects kHead
// followed by kExtendedRecords. The sample takes one version from a fixture module that must lie
// beside the test program. Packages and cabinets are made on the spot, so those tests need no
// stored binaries.
class CComponentListApp : public CWinApp {
 public:
  CComponentListApp() : CWinApp(L"NxdComponentListTests") {}
};
// Constructed during static initialisation, so that an application object exists before the tests
// run.
CComponentListApp theApp;

// The bytes are compared undecoded, so line ends and encoding count as well. A file that cannot be
// read gives an empty string and fails against the expected text.
std::string ReadBytes(const std::wstring& path) {
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) < 0) return std::string();
  return std::string(b.GetData(), b.GetLength());
}

// Built from the executable's own path, not the working directory: a test program in "C:\out"
// looks for "C:\out\compo_fixture\nxd_compo_fixture.dll".
std::wstring FixtureModule() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder = self;
  return folder.substr(0, folder.find_last_of(L'\\')) + L"\\compo_fixture\\nxd_compo_fixture.dll";
}

// Stops inside the open dataset; each of the record texts below closes dataset and root. DEVICE,
// ACTION and STATUS are not set by BasicList, so their values here pin the header's defaults, and
// the empty FILENAME shows that an empty parameter is still written.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<root>\r\n"
    "\t<params>\r\n"
    "\t\t<param Id=\"DEVICE\" type=\"string\">Win32</param>\r\n"
    "\t\t<param Id=\"SOURCE\" type=\"string\">http://127.0.0.1/compo/</param>\r\n"
    "\t\t<param Id=\"TARGET\" type=\"string\">%COMPONENT%</param>\r\n"
    "\t\t<param Id=\"FILENAME\" type=\"string\"></param>\r\n"
    "\t\t<param Id=\"VERSION\" type=\"string\">System::3.2.0.41</param>\r\n"
    "\t\t<param Id=\"ACTION\" type=\"string\">DOWN</param>\r\n"
    "\t\t<param Id=\"STATUS\" type=\"string\">0</param>\r\n"
    "\t</params>\r\n"
    "\t<dataset Id=\"win32\">\r\n"
    "\t\t<colinfo Id=\"DEVICE\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"ACTION\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"SOURCE\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"TARGET\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"FILENAME\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"VERSION\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"ARGUMENT\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"STATUS\" type=\"string\" size=\"2\"/>\r\n"
    "\t\t<colinfo Id=\"OLDVERSION\" type=\"string\" size=\"255\"/>\r\n"
    "\t\t<colinfo Id=\"PATCHFILENAME\" type=\"string\" size=\"255\"/>\r\n";

// A basic record has no DEVICE even though the row has a default one. The row without a version
// loses the whole VERSION element, and the unticked QzSign320U.dll has no record at all.
const char kBasicRecords[] =
    "\t\t<record>\r\n"
    "\t\t\t<FILENAME>QzGrid320U.dll</FILENAME>\r\n"
    "\t\t\t<VERSION>System::3.2.0.41</VERSION>\r\n"
    "\t\t\t<ACTION>DOWN</ACTION>\r\n"
    "\t\t</record>\r\n"
    "\t\t<record>\r\n"
    "\t\t\t<FILENAME>QzSplit320U.dll</FILENAME>\r\n"
    "\t\t\t<ACTION>DOWNREG</ACTION>\r\n"
    "\t\t</record>\r\n"
    "\t</dataset>\r\n"
    "</root>\r\n";

// Elements follow this fixed order, which is not that of the colinfo lines. Empty fields are left
// out, so the second record has two elements. "Win32" in the first comes from the row's default,
// as the test sets no device there.
const char kExtendedRecords[] =
    "\t\t<record>\r\n"
    "\t\t\t<DEVICE>Win32</DEVICE>\r\n"
    "\t\t\t<ACTION>MSI</ACTION>\r\n"
    "\t\t\t<TARGET>{11111111-2222-3333-4444-555555555555}</TARGET>\r\n"
    "\t\t\t<FILENAME>base.msi</FILENAME>\r\n"
    "\t\t\t<VERSION>System::3.2.0.1</VERSION>\r\n"
    "\t\t\t<SOURCE>http://127.0.0.1/msi/</SOURCE>\r\n"
    "\t\t\t<ARGUMENT>/qb</ARGUMENT>\r\n"
    "\t\t\t<OLDVERSION>3.1.0.9</OLDVERSION>\r\n"
    "\t\t\t<PATCHFILENAME>fix.msp</PATCHFILENAME>\r\n"
    "\t\t</record>\r\n"
    "\t\t<record>\r\n"
    "\t\t\t<DEVICE>Sim</DEVICE>\r\n"
    "\t\t\t<ACTION>DELETE</ACTION>\r\n"
    "\t\t</record>\r\n"
    "\t</dataset>\r\n"
    "</root>\r\n";

NxdComponentList BasicList() {
  NxdComponentList list;
  list.basic = TRUE;
  list.header.source = L"http://127.0.0.1/compo/";
  list.header.target = L"%COMPONENT%";
  list.header.version = L"3.2.0.41";
  list.header.system = TRUE;
  NxdComponentRow grid;
  grid.fileName = L"QzGrid320U.dll";
  grid.version = NxdFileVersionText(FixtureModule().c_str());
  grid.system = TRUE;
  NxdComponentRow unticked;
  unticked.written = FALSE;
  unticked.fileName = L"QzSign320U.dll";
  unticked.version = L"3.2.0.1";
  NxdComponentRow split;
  split.fileName = L"QzSplit320U.dll";
  split.action = L"DOWNREG";
  split.system = TRUE;  // no version: no "System::" alone
  list.rows = {grid, unticked, split};
  return list;
}

TEST(ComponentList, BasicListEqualsTheGoldenText) {
  shelltest::TempFolder dir(L"component_basic");
  // Checked first because the sample's first row depends on it: a missing or wrongly built fixture
  // stops the test here and not as a puzzling text difference.
  ASSERT_EQ(L"3.2.0.41", std::wstring(NxdFileVersionText(FixtureModule().c_str()).GetString()));
  std::wstring path = dir.str() + L"\\compo_basic.xml";
  CString error;
  // 65001 is the UTF-8 code page, in keeping with the encoding named in the first line of kHead.
  ASSERT_TRUE(BasicList().Write(path.c_str(), 65001, error)) << error.GetString();
  EXPECT_EQ(std::string(kHead) + kBasicRecords, ReadBytes(path));
  // Blanks in a typed version are left out.
  NxdComponentList spaced = BasicList();
  spaced.rows[0].version = L"3, 2, 0, 41";
  ASSERT_TRUE(spaced.Write(path.c_str(), 65001, error));
  EXPECT_NE(std::string::npos, ReadBytes(path).find("<VERSION>System::3,2,0,41</VERSION>"));
}

TEST(ComponentList, ExtendedListEqualsTheGoldenTextAndReadsBack) {
  shelltest::TempFolder dir(L"component_extended");
  NxdComponentList list = BasicList();
  list.basic = FALSE;
  // Only the rows go; the header stays as BasicList set it, so kHead still applies.
  list.rows.clear();
  NxdComponentRow msi;
  msi.action = L"MSI";
  msi.target = L"{11111111-2222-3333-4444-555555555555}";
  msi.fileName = L"base.msi";
  msi.version = L"3.2.0.1";
  msi.system = TRUE;
  msi.source = L"http://127.0.0.1/msi/";
  msi.argument = L"/qb";
  msi.oldVersion = L"3.1.0.9";
  msi.patchFileName = L"fix.msp";
  NxdComponentRow bare;  // only a device and an action: still written
  bare.device = L"Sim";
  bare.action = L"DELETE";
  list.rows = {msi, bare};
  std::wstring path = dir.str() + L"\\compo_ext.xml";
  CString error;
  ASSERT_TRUE(list.Write(path.c_str(), 65001, error)) << error.GetString();
  EXPECT_EQ(std::string(kHead) + kExtendedRecords, ReadBytes(path));

  NxdComponentList back;
  // Set before Read, since the head of the file is the same for both kinds of list and does not
  // tell them apart.
  back.basic = FALSE;
  ASSERT_TRUE(back.Read(path.c_str(), error)) << error.GetString();
  EXPECT_STREQ(L"3.2.0.41", back.header.version);
  EXPECT_TRUE(back.header.system);
  EXPECT_STREQ(L"%COMPONENT%", back.header.target);
  EXPECT_STREQ(L"http://127.0.0.1/compo/", back.header.source);
  ASSERT_EQ(2u, back.rows.size());
  EXPECT_STREQ(L"3.2.0.1", back.rows[0].version);
  EXPECT_TRUE(back.rows[0].system);
  EXPECT_STREQ(L"3.1.0.9", back.rows[0].oldVersion);
  EXPECT_FALSE(back.rows[0].oldSystem);
  EXPECT_STREQ(L"fix.msp", back.rows[0].patchFileName);
  EXPECT_STREQ(L"{11111111-2222-3333-4444-555555555555}", back.rows[0].target);
  EXPECT_STREQ(L"Sim", back.rows[1].device);
  EXPECT_STREQ(L"", back.rows[1].fileName);
  // Written again, the same text.
  std::wstring again = dir.str() + L"\\again.xml";
  ASSERT_TRUE(back.Write(again.c_str(), 65001, error));
  EXPECT_EQ(ReadBytes(path), ReadBytes(again));

  // A version that only holds the word elsewhere keeps its text and no tick.
  list.rows[0].version = L"3.2 System build";
  list.rows[0].system = FALSE;
  ASSERT_TRUE(list.Write(path.c_str(), 65001, error));
  NxdComponentList word;
  ASSERT_TRUE(word.Read(path.c_str(), error));
  EXPECT_STREQ(L"3.2 System build", word.rows[0].version);
  EXPECT_FALSE(word.rows[0].system);
  // A file that does not read whole changes nothing.
  ASSERT_GE(Qz_File::WriteFile(path.c_str(), L"<root><params>", -1, 65001), 0);
  // The list still holds the two rows of the read before, which is what the count after this call
  // proves.
  EXPECT_FALSE(word.Read(path.c_str(), error));
  EXPECT_EQ(2u, word.rows.size());
}

// The cases pin the rules: the ending "320U.dll" or "U.dll" goes while the letter case of the rest
// stays, a lone "U" is kept as the name, and a file that is no DLL passes unchanged. The type is
// found from the base name without regard to case, so "qzgrid" still gives "Grid".
TEST(ComponentList, ModuleNamesAndTypes) {
  struct Case {
    LPCWSTR file, base, type;
  } cases[] = {{L"QzGrid320U.dll", L"QzGrid", L"Grid"},
               {L"qzgrid330u.DLL", L"qzgrid", L"Grid"},
               {L"QzCalendarExU.dll", L"QzCalendarEx", L"Calendar"},
               {L"QzSplit320U.dll", L"QzSplit", L"Split"},
               {L"QzTreeView.dll", L"QzTreeView", L"Treeview"},
               {L"Other320U.dll", L"Other", L""},
               {L"U.dll", L"U", L""},
               {L"readme.txt", L"readme.txt", L""}};
  for (const Case& c : cases) {
    CString base = NxdModuleBaseName(c.file);
    EXPECT_STREQ(c.base, base) << c.file;
    EXPECT_STREQ(c.type, NxdModuleComponentType(base)) << c.file;
  }
  EXPECT_EQ(9u, NxdComponentActions().size());
  EXPECT_STREQ(L"DOWN", NxdComponentActions()[0]);
  EXPECT_STREQ(L"", NxdFileVersionText(L"C:\\no\\such.dll"));
}

// A small installer package made with the Windows Installer's own database
// calls: the summary information and a Property table.
bool MakePackage(const std::wstring& path, LPCWSTR version, LPCWSTR code) {
  MSIHANDLE db = 0;
  if (MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_CREATE, &db) != ERROR_SUCCESS) return false;
  bool ok = true;
  // The flag ok latches: after one failure the later statements are skipped. The view is closed
  // even when executing it failed.
  auto run = [&](const std::wstring& sql) {
    MSIHANDLE view = 0;
    ok = ok && MsiDatabaseOpenViewW(db, sql.c_str(), &view) == ERROR_SUCCESS && MsiViewExecute(view, 0) == ERROR_SUCCESS;
    if (view) MsiCloseHandle(view);
  };
  run(L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` LONGCHAR NOT NULL PRIMARY KEY `Property`)");
  run(L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductVersion', '" + std::wstring(version) + L"')");
  run(L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductCode', '" + std::wstring(code) + L"')");
  run(L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductName', 'Fixture')");
  MSIHANDLE info = 0;
  // The 20 is the number of summary values that may be changed; with 0 the information would open
  // read-only.
  if (ok && MsiGetSummaryInformationW(db, nullptr, 20, &info) == ERROR_SUCCESS) {
    MsiSummaryInfoSetPropertyW(info, 7, VT_LPSTR, 0, nullptr, L"x64;1033");  // template
    MsiSummaryInfoSetPropertyW(info, 9, VT_LPSTR, 0, nullptr, L"{AAAAAAAA-1111-2222-3333-444444444444}");
    MsiSummaryInfoSetPropertyW(info, 14, VT_I4, 200, nullptr, nullptr);  // page count
    MsiSummaryInfoSetPropertyW(info, 15, VT_I4, 2, nullptr, nullptr);    // word count
    // Persist puts the summary values into the database, and the commit below puts the database on
    // disk, so the order matters.
    ok = MsiSummaryInfoPersist(info) == ERROR_SUCCESS;
    MsiCloseHandle(info);
  }
  ok = ok && MsiDatabaseCommit(db) == ERROR_SUCCESS;
  MsiCloseHandle(db);
  return ok;
}

TEST(ComponentList, PackageVersionAndProductCode) {
  shelltest::TempFolder dir(L"component_msi");
  const std::wstring path = dir.str() + L"\\base.msi";
  ASSERT_TRUE(MakePackage(path, L"3.2.0.7", L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
  CString version, code;
  ASSERT_TRUE(NxdReadPackageInfo(path.c_str(), version, code));
  EXPECT_STREQ(L"3.2.0.7", version);
  EXPECT_STREQ(L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", code);
  // A file that is no package: nothing, and said so.
  const std::wstring other = dir.str() + L"\\other.msi";
  ASSERT_GE(Qz_File::WriteFile(other.c_str(), L"not a package", -1, 65001), 0);
  // The variables still hold the values of the good package, so the two checks that follow show
  // that a failed read clears them.
  EXPECT_FALSE(NxdReadPackageInfo(other.c_str(), version, code));
  EXPECT_STREQ(L"", version);
  EXPECT_STREQ(L"", code);
  EXPECT_FALSE(NxdReadPackageInfo((dir.str() + L"\\absent.msi").c_str(), version, code));
}

TEST(ComponentList, CabinetClassIdsAndVersions) {
  shelltest::TempFolder dir(L"component_cab");
  // The same folder in two forms: cab::Make is given narrow paths, the functions under test wide
  // ones.
  const std::string base = std::filesystem::path(dir.str()).string() + "\\";
  const std::wstring wbase = dir.str() + L"\\";
  ASSERT_GE(Qz_File::WriteFile((wbase + L"setup.inf").c_str(),
                               L"[Add.Code]\r\n[Updater]\r\nclsid={0F0E0D0C-1111-2222-3333-444455556666}\r\n"
                               L"FileVersion=3,2,0,9\r\n[Other]\r\nclsid={0F0E0D0C-1111-2222-3333-777777777777}\r\n"
                               L"FileVersion=1,0,0,1\r\n",
                               -1, 1252),
            0);
  ASSERT_GE(Qz_File::WriteFile((wbase + L"readme.txt").c_str(), L"no setup information", -1, 1252), 0);
  ASSERT_TRUE(cab::Make(base, "pkg.cab", {{base + "setup.inf", "setup.inf"}}));
  // This cabinet and other.cab hold the same readme, so the differing results below can come from
  // the file name alone.
  ASSERT_TRUE(cab::Make(base, "divirized320_x.cab", {{base + "readme.txt", "readme.txt"}}));
  ASSERT_TRUE(cab::Make(base, "other.cab", {{base + "readme.txt", "readme.txt"}}));

  std::vector<CString> ids = NxdCabinetClassIds((wbase + L"pkg.cab").c_str());
  ASSERT_EQ(2u, ids.size());
  EXPECT_STREQ(L"{0F0E0D0C-1111-2222-3333-444455556666}", ids[0]);
  // The id is given in lower case and still matches. The next check asks for the second id and
  // gets 1,0,0,1, so the version is taken from the section that names the class id, not from the
  // first one found.
  EXPECT_STREQ(L"3,2,0,9", NxdCabinetVersionFor((wbase + L"pkg.cab").c_str(), L"{0f0e0d0c-1111-2222-3333-444455556666}"));
  EXPECT_STREQ(L"1,0,0,1", NxdCabinetVersionFor((wbase + L"pkg.cab").c_str(), ids[1]));
  EXPECT_STREQ(L"", NxdCabinetVersionFor((wbase + L"pkg.cab").c_str(), L"{none}"));
  // No class id in the cabinet: the updater control's by the name's prefix, in any case.
  std::vector<CString> updater = NxdCabinetClassIds((wbase + L"divirized320_x.cab").c_str());
  ASSERT_EQ(1u, updater.size());
  // The updater control the update page hosts is the installer control.
  EXPECT_STREQ(L"" QZ_CLSID_TEXT_INSTALLER, updater[0]);
  EXPECT_TRUE(NxdCabinetClassIds((wbase + L"other.cab").c_str()).empty());
  EXPECT_TRUE(NxdCabinetClassIds((wbase + L"absent.cab").c_str()).empty());
  // The test creates no such file: the ids are found from the control's name, whatever its folder
  // or letter case.
  ASSERT_EQ(1u, NxdControlClassIds(L"C:\\x\\velquinx320u.ocx").size());
  EXPECT_STREQ(L"" QZ_CLSID_TEXT_VELQUIN_X, NxdControlClassIds(L"C:\\x\\velquinx320u.ocx")[0]);
  EXPECT_NE(NxdControlClassIds(L"VelquinX320U.ocx")[0], NxdControlClassIds(L"VelquinMX320U.ocx")[0]);
  EXPECT_TRUE(NxdControlClassIds(L"Other.ocx").empty());
}

}  // namespace
