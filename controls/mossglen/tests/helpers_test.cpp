// Paths, file lists, the clipboard, message boxes and small tests of the
// control library's helpers.
#include <mossglen/Helpers.h>
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <string>

namespace {

// ShowBox answers IDCANCEL when there is no application object, so the tests need one; its name is
// the caption their message boxes carry.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"HelperTests") {}
};
CTestApp theApp;

TEST(Helpers, AbsolutePaths) {
  struct {
    const wchar_t *base, *path, *result;
  } rows[] = {
      {L"C:\\proj\\forms\\main.xml", L"..\\img\\a.png", L"C:\\proj\\img\\a.png"},
      {L"C:\\proj\\forms\\", L"img/a.png", L"C:\\proj\\forms\\img\\a.png"},
      {L"file://C:/proj/forms/main.xml", L".\\x\\..\\b.js", L"C:\\proj\\forms\\b.js"},
      {L"C:\\proj\\forms\\main.xml", L"D:/other/a.png", L"D:\\other\\a.png"},
      {L"C:\\proj\\forms\\main.xml", L"", L"C:\\proj\\forms\\main.xml"},
      {L"C:\\proj\\main.xml", L"..\\..\\..\\a.png", L"C:\\a.png"},
  };
  for (const auto& r : rows) {
    Qz_WString path(r.path);
    GetAbsPath(path, Qz_WString(r.base));
    EXPECT_STREQ(path.GetString(), r.result) << r.base << " + " << r.path;
  }
}

// The first two rows differ only in the base's trailing backslash: with it forms is a folder to
// climb out of, without it a name to drop.
TEST(Helpers, RelativePaths) {
  struct {
    const wchar_t *base, *path, *result;
    int answer;
  } rows[] = {
      {L"C:\\proj\\forms\\", L"C:\\proj\\img\\a.png", L"..\\img\\a.png", 0},
      {L"C:\\proj\\forms", L"C:\\proj\\img\\a.png", L"img\\a.png", 0},
      {L"C:\\proj\\forms\\", L"D:\\x.png", L"", -2},
      {L"c:\\proj\\forms\\", L"C:\\PROJ\\img\\a.png", L"..\\img\\a.png", 0},  // case ignored
      {L"C:\\proj\\forms\\", L".\\forms\\a.xml", L"forms\\a.xml", 0},
      {L"C:\\proj\\a.xml", L"C:\\proj\\a.xml", L"a.xml", 0},
      {L"C:/proj/forms/", L"C:/proj/img/a.png", L"../img/a.png", 0},
  };
  for (const auto& r : rows) {
    // result is new for each row, so the -2 row finds it still empty, as GetRelPath writes nothing
    // there.
    Qz_WString path(r.path), result;
    EXPECT_EQ(GetRelPath(Qz_WString(r.base), path, result), r.answer) << r.base << " / " << r.path;
    EXPECT_STREQ(result.GetString(), r.result) << r.base << " / " << r.path;
  }
}

TEST(Helpers, FileListsOverAFolderTree) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring root = std::wstring(tmp) + L"vq_helpers_tree";
  // Parents come before children, because CreateDirectoryW makes one level at a time.
  for (const wchar_t* d : {L"", L"\\a", L"\\a\\b", L"\\c"}) CreateDirectoryW((root + d).c_str(), nullptr);
  for (const wchar_t* f : {L"\\top.xml", L"\\a\\one.xml", L"\\a\\one.js", L"\\a\\b\\two.XML", L"\\c\\three.txt"}) {
    HANDLE h = CreateFileW((root + f).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
  }
  Qz_WStrList list;
  // These are top.xml, one.xml, one.js and two.XML: every level is searched and the extension's
  // case is ignored.
  EXPECT_EQ(GetFileList(list, root.c_str(), L"xml;js", 0), 4);
  // The same list goes on growing, and the answer is its full count, 4 + 1.
  EXPECT_EQ(GetFileList(list, root.c_str(), L"txt", 0), 5);
  Qz_WStrList flat;
  EXPECT_EQ(GetFileList(flat, (root + L"\\a").c_str(), L"*.xml"), 1);
  // With the backslash the full path comes out the same, so the file is found again but not added.
  EXPECT_EQ(GetFileList(flat, (root + L"\\a\\").c_str(), L"*.xml"), 1);
  ASSERT_EQ(flat.GetCount(), 1);  // not listed twice
  EXPECT_STREQ(flat.GetItemNN(0).GetString(), (root + L"\\a\\one.xml").c_str());
  Qz_WStrList sub;
  CString folder = root.c_str();
  EXPECT_EQ(GetDirList(sub, folder, L"*.xml"), 1);
  EXPECT_EQ(sub.GetCount(), 2);  // a\one.xml and a\b\two.XML, not top.xml
  // A junction back to the root is not entered: the walk ends.
  const std::wstring link = root + L"\\c\\loop";
  // Creating a link may need a privilege the test run lacks; this part is then skipped.
  if (CreateSymbolicLinkW(link.c_str(), root.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    Qz_WStrList again;
    // Still the five real files, none of them listed again through the link.
    EXPECT_EQ(GetFileList(again, root.c_str(), L"xml;js;txt", 0), 5);
    EXPECT_EQ(GetDirList(again, folder, L"*.xml"), 1);
    RemoveDirectoryW(link.c_str());
  }
  CString missing = (root + L"\\none").c_str();
  EXPECT_EQ(GetDirList(sub, missing, L"*.*"), 0);
}

TEST(Helpers, ClipboardTakesTextAndRefusesEmpty) {
  ASSERT_EQ(CopyToClipboard(CF_UNICODETEXT, L"first \uD55C\uAE00"), 1);
  EXPECT_EQ(CopyToClipboard(CF_UNICODETEXT, L""), 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ((const wchar_t*)GlobalLock(h), L"first \uD55C\uAE00");  // the empty text left it alone
  GlobalUnlock(h);
  CloseClipboard();
}

TEST(Helpers, MessageBoxesFromStrings) {
  vqtest::MessageBoxAnswerer answer(IDYES);
  // There is no string 59999, so IDCANCEL has to come from ShowBox itself; an answered box would
  // have given IDYES.
  EXPECT_EQ(ConfirmMsgBox(MB_YESNO, 59999), IDCANCEL);
  MsgBox(59999);
  vqtest::PumpFor(100);
  EXPECT_EQ(answer.Count(), 0);
  // The two values fill the placeholders of string 100 in the order given.
  EXPECT_EQ(ConfirmMsgBox(MB_YESNO | MB_ICONQUESTION, 100, L"main.xml", 3), IDYES);
  ASSERT_EQ(answer.Count(), 1);
  EXPECT_EQ(answer.LastText(), L"Saved main.xml in 3 files.");
  EXPECT_EQ(answer.Answered()[0].caption, std::wstring(theApp.m_pszAppName));
  MsgBox(100, L"b.js", 1);
  ASSERT_TRUE(answer.WaitForCount(2));
  EXPECT_EQ(answer.LastText(), L"Saved b.js in 1 files.");
}

TEST(Helpers, EditWindowsAndErrorTexts) {
  CWnd edit, rich, none;
  // Loading riched20.dll registers the RichEdit20W class, which the second window needs in order
  // to be created.
  LoadLibraryW(L"riched20.dll");
  ASSERT_TRUE(edit.CreateEx(0, L"EDIT", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(IsEditWnd(&edit), 1);
  if (rich.CreateEx(0, L"RichEdit20W", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) {
    EXPECT_EQ(IsEditWnd(&rich), 0);
  }
  // A CWnd with no window attached has no handle and must be turned down before its class is asked
  // for.
  EXPECT_EQ(IsEditWnd(&none), 0);
  EXPECT_EQ(IsEditWnd(nullptr), 0);
  // The cast makes the code negative, as callers holding an HRESULT have it, so this checks the
  // unsigned comparison too.
  EXPECT_STREQ(GetInetErrorString((long)0x800C000B).GetString(), L"The Internet connection has timed out.");
  EXPECT_STREQ(GetInetErrorString((long)0x800C0006).GetString(),
               L"File not found.\nThe file could not be found at the specified URL.\nPlease make sure the URL is correct.");
  EXPECT_STREQ(GetInetErrorString(0).GetString(), L"Unknown Error!");
  EXPECT_TRUE(Is_Win2000_SP1_or_Later());
  EXPECT_TRUE(Is_Win2000_ProfessionalXP());
  edit.DestroyWindow();
  if (rich.GetSafeHwnd()) rich.DestroyWindow();
}

}  // namespace
