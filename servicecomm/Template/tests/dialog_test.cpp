// The file and folder dialogs of the library, answered from the test's loop.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <dlgs.h>
#include <qzwqinfo/WQFile.h>
#include <string>

namespace {

HWND WaitForDialog() { return vqtest::WaitForWindow({L"#32770", L""}, 5000); }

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
  vqtest::CallLater(200, [&] {
    HWND box = WaitForDialog();
    HWND name = GetDlgItem(box, cmb13);
    if (!name) name = GetDlgItem(box, edt1);
    SetWindowTextW(name, typed.c_str());
    Press(box, IDOK);
  });
  CString file = L"stale";
  EXPECT_EQ(IDOK, qz_GetSaveDlgFileName(file, L"Service", L"svc", 1));
  EXPECT_EQ(typed + L".svc", std::wstring(file.GetString()));
}

TEST(LibraryDialogs, CancelledDialogsLeaveNothingChosen) {
  vqtest::CallLater(200, [&] { Press(WaitForDialog(), IDCANCEL); });
  CString file = L"stale";
  EXPECT_EQ(IDCANCEL, qz_GetOpenDlgFileName(file, L"Service", L"svc", 0));
  EXPECT_TRUE(file.IsEmpty());

  vqtest::CallLater(200, [&] { Press(WaitForDialog(), IDCANCEL); });
  EXPECT_EQ(0, qz_SelectFilename(file, L"Service XML(*.sxml)|*.sxml||"));
  EXPECT_TRUE(file.IsEmpty());

  std::wstring start = TempFolder();
  CString folder = start.c_str();
  vqtest::CallLater(300, [&] { Press(WaitForDialog(), IDCANCEL); });
  EXPECT_EQ(0, qz_SelectFolder(nullptr, folder, L"Choose the service folder"));
  EXPECT_EQ(start, std::wstring(folder.GetString()));
}

} // namespace
