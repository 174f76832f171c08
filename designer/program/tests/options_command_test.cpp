// Tools > Options sent to the real main frame: Cancel leaves the options
// file as it was, OK stores the values and writes the file.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDlgOptionsRes.h"
#include "resource.h"

namespace {

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened puts nothing into the stream, so a missing file reads as an empty
  // string, the same as an empty one.
  s << in.rdbuf();
  return s.str();
}

// Keeps a file of the program folder and puts it back afterwards.
struct KeptFile {
  std::filesystem::path path;
  // Tells a missing file from an empty one, as bytes is empty for both; the destructor removes the
  // first and rewrites the second.
  bool existed;
  std::string bytes;
  explicit KeptFile(const std::filesystem::path& p) : path(p), existed(std::filesystem::exists(p)), bytes(Bytes(p)) {}
  ~KeptFile() {
    std::error_code ec;
    if (existed)
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    else
      std::filesystem::remove(path, ec);
  }
};

TEST(OptionsCommand, CancelKeepsTheFileAndOkWritesIt) {
  if (!g_pMainFrame) ASSERT_TRUE(theApp.InitInstance());
  ASSERT_NE(g_pMainFrame, nullptr);
  std::filesystem::path folder(theApp.m_programFolder);
  // Taken before the first save, so the destructors put both files back even when a later ASSERT
  // leaves the test early.
  KeptFile options(folder / L"nxd_options.xml"), profiles(folder / L"Nxd_Deploy.xml");
  int undo = theApp.m_options.undomax;
  // Brings the file in line with the values in memory, so that a difference after Cancel can only
  // come from the command.
  ASSERT_TRUE(theApp.SaveOptions());
  std::string before = Bytes(options.path);
  // Cancel runs first: OK leaves 77 in memory and in the file, after which undo and before would
  // no longer match.
  for (int ok : {0, 1}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    vqtest::DialogDriver driver({L"", L"Options"}, [&](HWND w) {
      HWND tab = ::GetDlgItem(w, IDC_OPTIONS_TAB);
      HWND general = ::FindWindowExW(tab, nullptr, nullptr, nullptr);
      ::SetDlgItemTextW(general, IDC_GEN_MAX_UNDO, L"77");
      ::PostMessageW(w, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_OPTIONS);
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(ok ? 77 : undo, theApp.m_options.undomax);
    std::string after = Bytes(options.path);
    if (ok)
      EXPECT_NE(std::string::npos, after.find("undomax=\"77\"")) << after;
    else
      EXPECT_EQ(before, after);
  }
  theApp.m_options.undomax = undo;
}

}  // namespace
