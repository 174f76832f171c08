// The file and folder dialogs of the library, answered from the test's loop.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <dlgs.h>
#include <qzwqinfo/WQFile.h>
#include <string>

namespace {

// Drives the next shown dialog; a dialog that does not come or does not close
// is ended after the driver's time-out and fails the test.
const vqtest::WindowQuery kDialog{L"#32770", L""};

void Press(HWND dlg, int id) { PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg, id)); }

std::wstring TempFolder()
{
  wchar_t buffer[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, buffer);
  return buffer;
}

TEST(LibraryDialogs, SaveDialogGivesTheFullPathWithTheExtension) {
  std::wstring typed = TempFolder() + L"wqinfo_dialog_service";
  std::wstring filter;
  vqtest::DialogDriver driver(kDialog, [&](HWND box) {
    HWND name = GetDlgItem(box, cmb13);
    if (!name) name = GetDlgItem(box, edt1);
    SetWindowTextW(name, typed.c_str());
    Press(box, IDOK);
  });
  CString file = L"stale";
  EXPECT_EQ(IDOK, qz_GetSaveDlgFileName(file, L"Service", L"svc", 1));
  EXPECT_EQ(typed + L".svc", std::wstring(file.GetString()));
  EXPECT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());
}

TEST(LibraryDialogs, CancelledDialogsLeaveNothingChosen) {
  auto cancel = [](HWND box) { Press(box, IDCANCEL); };
  CString file = L"stale";
  {
    vqtest::DialogDriver driver(kDialog, cancel);
    EXPECT_EQ(IDCANCEL, qz_GetOpenDlgFileName(file, L"Service", L"svc", 0));
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
  }
  EXPECT_TRUE(file.IsEmpty());
  {
    vqtest::DialogDriver driver(kDialog, cancel);
    EXPECT_EQ(0, qz_SelectFilename(file, L"Service XML(*.sxml)|*.sxml||"));
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
  }
  EXPECT_TRUE(file.IsEmpty());

  std::wstring start = TempFolder();
  CString folder = start.c_str();
  {
    vqtest::DialogDriver driver(kDialog, cancel);
    EXPECT_EQ(0, qz_SelectFolder(nullptr, folder, L"Choose the service folder"));
    EXPECT_TRUE(driver.Driven() && !driver.TimedOut());
  }
  EXPECT_EQ(start, std::wstring(folder.GetString()));
}

} // namespace
