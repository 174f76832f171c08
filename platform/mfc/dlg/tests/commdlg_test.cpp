// The common dialogs, opened by a test and answered from its message loop.
#include <gtest/gtest.h>
#include "dlg_test_util.h"
#include <dlgs.h>
#include <string>

namespace {

// The visible system dialog of this process, driven from inside its modal
// loop once it is shown. A common dialog can take seconds to come up on a
// loaded machine; one that never comes, or stays, is ended and fails the
// test instead of hanging the run.
const DWORD kSystemDialogMs = 30000;
vqtest::WindowQuery SystemDialog() { return {L"#32770", L""}; }

void PressOk(HWND dlg) { ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, IDOK)); }

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, buffer);
  return buffer;
}

TEST(FileDialog, FilterAndTheChosenPathComeBack) {
  dlgtest::OwnerWindow owner;
  std::wstring path = TempFolder() + L"vq_filedlg_test.xml";
  CFileDialog dlg(FALSE, L"xml", L"form", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  L"Form files (*.xml)|*.xml|Script files (*.js)|*.js||", &owner);
  // The filter reaches the system in its zero-separated form.
  const wchar_t* f = dlg.m_ofn.lpstrFilter;
  ASSERT_NE(nullptr, f);
  EXPECT_STREQ(L"Form files (*.xml)", f);
  f += wcslen(f) + 1;
  EXPECT_STREQ(L"*.xml", f);
  f += wcslen(f) + 1;
  EXPECT_STREQ(L"Script files (*.js)", f);
  f += wcslen(f) + 1;
  EXPECT_STREQ(L"*.js", f);
  f += wcslen(f) + 1;
  EXPECT_EQ(L'\0', *f);

  dlg.m_ofn.nFilterIndex = 2;
  HWND ownerSeen = nullptr;
  vqtest::DialogDriver driver(SystemDialog(), [&](HWND box) {
    ownerSeen = ::GetWindow(box, GW_OWNER);
    HWND name = ::GetDlgItem(box, cmb13);
    if (!name) name = ::GetDlgItem(box, edt1);
    ::SetWindowTextW(name, path.c_str());
    PressOk(box);
  }, kSystemDialogMs);
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(owner.m_hWnd, ownerSeen);
  EXPECT_EQ(path, std::wstring(dlg.GetPathName()));
  EXPECT_EQ(L"vq_filedlg_test.xml", std::wstring(dlg.GetFileName()));
  EXPECT_EQ(L"xml", std::wstring(dlg.GetFileExt()));
  EXPECT_EQ(L"vq_filedlg_test", std::wstring(dlg.GetFileTitle()));
  EXPECT_EQ(2u, dlg.m_ofn.nFilterIndex);
}

TEST(FileDialog, CancelAnswersCancel) {
  dlgtest::OwnerWindow owner;
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"All files (*.*)|*.*||", &owner);
  vqtest::DialogDriver driver(SystemDialog(), [&](HWND box) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(box, IDCANCEL));
  }, kSystemDialogMs);
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_FALSE(driver.TimedOut());
}

TEST(FileDialog, MultiSelectWalksEveryPath) {
  // The buffer as the system fills it for several files: folder, then names.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  const wchar_t several[] = L"C:\\forms\0a.xml\0b.xml\0\0";
  memcpy(dlg.m_ofn.lpstrFile, several, sizeof(several));
  POSITION pos = dlg.GetStartPosition();
  std::wstring got;
  while (pos) got += std::wstring(dlg.GetNextPathName(pos)) + L";";
  EXPECT_EQ(L"C:\\forms\\a.xml;C:\\forms\\b.xml;", got);
  const wchar_t one[] = L"C:\\forms\\only.xml\0\0";
  memcpy(dlg.m_ofn.lpstrFile, one, sizeof(one));
  pos = dlg.GetStartPosition();
  EXPECT_EQ(L"C:\\forms\\only.xml", std::wstring(dlg.GetNextPathName(pos)));
  EXPECT_EQ(nullptr, pos);
  EXPECT_EQ(L"C:\\forms\\only.xml", std::wstring(dlg.GetPathName()));
}

// The caller's hook adds a button to the font dialog when it opens.
const int kPreviewButton = 0x7A01;
int g_hookInits = 0;
UINT_PTR CALLBACK FontHook(HWND dlg, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_hookInits++;
    ::CreateWindowExW(0, L"Button", L"Preview", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 70, 22, dlg,
                      (HMENU)(UINT_PTR)kPreviewButton, nullptr, nullptr);
  }
  return 0;
}

// The first installed screen font face (the prefix has only a few).
int CALLBACK FirstFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM out) {
  if (lf->lfFaceName[0] == L'@' || !(type & TRUETYPE_FONTTYPE)) return 1;
  *(std::wstring*)out = lf->lfFaceName;
  return 0;
}

TEST(FontDialog, HookAddsAButtonAndTheFontComesBack) {
  dlgtest::OwnerWindow owner;
  std::wstring face;
  HDC screen = ::GetDC(nullptr);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesExW(screen, &all, &FirstFace, (LPARAM)&face, 0);
  ::ReleaseDC(nullptr, screen);
  ASSERT_FALSE(face.empty());
  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_ENABLEHOOK, nullptr, &owner);
  dlg.m_cf.lpfnHook = &FontHook;
  g_hookInits = 0;
  bool buttonThere = false;
  vqtest::DialogDriver driver(SystemDialog(), [&](HWND box) {
    buttonThere = ::GetDlgItem(box, kPreviewButton) != nullptr;
    PressOk(box);
  }, kSystemDialogMs);
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(1, g_hookInits);
  EXPECT_TRUE(buttonThere);
  EXPECT_EQ(AfxGetResourceHandle(), dlg.m_cf.hInstance);
  LOGFONTW got{};
  dlg.GetCurrentFont(&got);
  EXPECT_EQ(face, std::wstring(got.lfFaceName));
  EXPECT_FALSE(dlg.IsBold());
  EXPECT_EQ(face, std::wstring(dlg.GetFaceName()));
  EXPECT_GT(dlg.GetSize(), 0);
}

TEST(ColorDialog, TheInitialColourComesBackOnOk) {
  dlgtest::OwnerWindow owner;
  CColorDialog dlg(RGB(10, 120, 230), CC_FULLOPEN, &owner);
  HWND ownerSeen = nullptr;
  vqtest::DialogDriver driver(SystemDialog(), [&](HWND box) {
    ownerSeen = ::GetWindow(box, GW_OWNER);
    PressOk(box);
  }, kSystemDialogMs);
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(owner.m_hWnd, ownerSeen);
  EXPECT_EQ(RGB(10, 120, 230), dlg.GetColor());
  EXPECT_EQ(CColorDialog::GetSavedCustomColors(), dlg.m_cc.lpCustColors);
}

}  // namespace
