// The updater program on an update configuration written by the designer's
// generator: served from the loopback update server, its Win32 rows are
// installed, the CE row and the row without a source are not, and its
// version is recorded.
#include <mfclayer.h>

#include <gtest/gtest.h>

#include "NxdUpdateConfig.h"
#include "update_server_files.h"
#include "updater_test_util.h"

#include <VqTestSupport.h>

namespace {

class CGeneratedConfigApp : public CWinApp {
 public:
  CGeneratedConfigApp() : CWinApp(L"UpdaterGeneratedConfigTests") {}
};
CGeneratedConfigApp theApp;

const std::string kItemA = "first item\r\n";
const std::string kItemB = std::string("\x00\x01 second item \xff", 16);

TEST(UpdaterGeneratedConfig, TheUpdaterInstallsWhatTheGeneratorWrote) {
  CLSID clsid;
  ASSERT_EQ(S_OK, CLSIDFromProgID(L"VqInstaller.Control320U", &clsid))
      << "the installer control is not registered in this Wine prefix (tools/register-controls.sh)";
  updtest::ProgramFolder folder(L"generated");
  const std::wstring component = folder / L"Component";
  updtest::ComponentFolderSetting setting(component);
  updtest::Serve(L"gen/a.txt", kItemA);
  updtest::Serve(L"gen/bin/b.bin", kItemB);

  NxdUpdateConfig config;
  config.version = L"3.2.0.11";
  config.rows.resize(4);
  config.rows[0].source = L"a.txt";
  config.rows[0].version = L"1.0";
  config.rows[1].device = L"CE";
  config.rows[1].source = L"ce.cab";
  config.rows[2].source = L"bin/b.bin";
  config.rows[3].version = L"2.0";  // no source: not written
  CString error;
  ASSERT_TRUE(config.Write(updtest::ServerFile(L"gen/config.xml").c_str(), 949, error)) << error.GetString();

  updtest::InstallerChannel channel(folder, {}, false);
  const std::wstring url = updtest::ServerUrl(L"gen/config.xml");
  updtest::Child updater(folder.Updater(), L"-U \"" + url + L"\" -L \"false\"", folder.Path());
  ASSERT_TRUE(updater.Started());
  EXPECT_NE((DWORD)STILL_ACTIVE, updater.Wait(30000));
  EXPECT_EQ(kItemA, updtest::ReadBytes(component + L"\\a.txt"));
  EXPECT_EQ(kItemB, updtest::ReadBytes(component + L"\\b.bin"));
  EXPECT_FALSE(updtest::Exists(component + L"\\ce.cab"));
  EXPECT_EQ(L"3.2.0.11", updtest::RecordedVersion(folder / (L"Ver\\http127001" +
                                                            std::to_wstring(updtest::ServerPort()) +
                                                            L"genconfig.xml")));
}

}  // namespace
