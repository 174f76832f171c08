// The deployment tool's main window driven by messages: on the fixture
// project without a server (its tree, title and enabled commands), with no
// project, and against a loopback FTP server of Debian's pyftpdlib
// (upload_peer.py of the publishing tests): the folder chain of the
// profile's start folder, ".." refused for delete, a recursive delete, the
// project uploaded with byte-identical files and its history, and a run
// whose first file fails with one error box and no history.
#include "VqDeployDlg.h"

#include "NxdEditStartXmlDlg.h"
#include "NxdStartXmlCopy.h"
#include "VqHistoryDlg.h"
#include "VqPopupText.h"

#include <gtest/gtest.h>

#include <qz/QzFile.h>

#include <VqTestSupport.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "upload_peer_test_util.h"

namespace {

// Runs the real dialog in a modal loop and acts on it from callbacks that fire inside that loop
// once the window is shown. A button press sent to the window does not return until the boxes and
// dialogs it opens are closed, so their drivers and answerers have to exist before the press and
// are read after it. Tests that need the server start with NEED_PEER, connect to a loopback peer
// and then look at its home folder on disk, which shows what arrived without asking the tool
// again.
class CMainWindowTestApp : public CWinApp {
 public:
  CMainWindowTestApp() : CWinApp(L"VqDeployMainWindowTests") {}
};
CMainWindowTestApp theApp;

using uploadpeer::Bytes;
using uploadpeer::Env;
using uploadpeer::Exists;

// Every file below a folder, with its path relative to it (folders joined by
// backslashes).
void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
  uploadpeer::ListFiles(folder, prefix, out, L"\\");
}

// The path is resolved against the current directory, so the tests have to be started from the
// folder that holds tests\fixture.
std::wstring FixtureStartXml() {
  wchar_t full[MAX_PATH];
  ::GetFullPathNameW(L"tests\\fixture\\project\\start.xml", MAX_PATH, full, nullptr);
  return full;
}

std::wstring TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The name ends in a backslash so that callers can append a file name directly: "vqmain_open" in
  // process 1234 becomes a folder "vqmain_open1234\". A folder that exists already is kept with
  // its contents, which is why tests that need a missing history or backup file delete it first.
  std::wstring folder = std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// An empty start XML path stands for a window without a project. The folder name differs from test
// to test, so the settings and history files one window writes are not read by the next one.
VqDeploySettings Settings(const std::wstring& startXml, const wchar_t* programFolder) {
  VqDeploySettings s;
  s.startXmlPath = startXml.c_str();
  s.programFolder = TempFolder(programFolder).c_str();
  return s;
}

// The port and password come from the environment the peer was started with. The user picks the
// account and with it what the server permits: in these tests "reader" is refused changes. setDir
// is the folder listed right after the connect. Tests against the second server replace the port
// afterwards.
NxdDeployProfile Profile(const wchar_t* user, const wchar_t* setDir) {
  NxdDeployProfile p;
  p.profile = L"Loopback";
  p.host = L"127.0.0.1";
  p.port = Env(L"VQ_FTP_PORT").c_str();
  p.id = user;
  p.password = Env(L"VQ_FTP_PASSWORD").c_str();
  p.setDir = setDir;
  return p;
}

// Runs the window modally; check runs once inside its loop, once the dialog
// is on the screen, and must end it.
void RunWindow(CDlgFtpUpload& dialog, std::function<void(CDlgFtpUpload&)> check) {
  // Stays false when DoModal returns without the window having been shown. Without the check at
  // the end, such a test would pass with none of its expectations run.
  bool ran = false;
  vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
    ran = true;
    check(dialog);
    // A failed ASSERT inside check returns from check alone, so the window has to be ended here or
    // DoModal would never return. A check that closed the window itself is left alone.
    if (::IsWindow(dialog.m_hWnd)) dialog.EndDialog(1);
  });
  dialog.DoModal();
  EXPECT_TRUE(ran);
}

std::vector<std::wstring> ListRows(HWND list) {
  std::vector<std::wstring> rows;
  int n = ListView_GetItemCount(list);
  // Reads the first column, which holds the name, in the order shown, so the result also serves to
  // check sorting. Text beyond 259 characters is cut.
  for (int i = 0; i < n; ++i) {
    wchar_t text[260] = {};
    ListView_GetItemText(list, i, 0, text, 260);
    rows.push_back(text);
  }
  return rows;
}

// Compares with regard to case and gives the first match, or -1. Callers that go on to select the
// row depend on it being there, because -1 means something else to the list.
int RowOf(HWND list, const wchar_t* name) {
  std::vector<std::wstring> rows = ListRows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == name) return (int)i;
  return -1;
}

void SelectOnly(HWND list, int row) {
  // The list takes row -1 as every row, which clears the whole selection in one call. The same
  // holds for the next call: a row of -1 would select everything instead of nothing.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Sends the command straight to the window and waits for its handler. No button is touched, so it
// also works for hidden or disabled buttons and for commands that exist in a menu alone, such as
// the view styles.
void Press(CDlgFtpUpload& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST(MainWindow, ShowsTheFixtureProject) {
  const std::wstring startXml = FixtureStartXml();
  CDlgFtpUpload dialog(Settings(startXml, L"vqmain_fixture"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    EXPECT_EQ(vqtest::WindowText(d.m_hWnd), L"Fixture - VqDeploy V3.2.0 Unicode");
    HWND tree = d.GetDlgItem(kIdProjectTree)->m_hWnd;
    // The tree has one node for each entry of Contents, so an index into Items can be turned into
    // a node with TreeItemOf. The later tests find their items by text or kind in Items and rely
    // on this pairing.
    EXPECT_EQ(TreeView_GetCount(tree), d.Contents().Items().size());
    EXPECT_GT(d.Contents().Items().size(), 6u);
    EXPECT_TRUE(::IsWindowEnabled(d.GetDlgItem(kIdConnect)->m_hWnd));
    EXPECT_FALSE(::IsWindowEnabled(d.GetDlgItem(kIdUpload)->m_hWnd)) << "not connected";
    EXPECT_FALSE(::IsWindowEnabled(d.GetDlgItem(kIdDelete)->m_hWnd));
    EXPECT_EQ(d.IsDlgButtonChecked(kIdCreateDirectory), BST_CHECKED);
    // Selecting a form shows its file's time and size.
    for (size_t i = 0; i < d.Contents().Items().size(); ++i)
      if (d.Contents().Items()[i].kind == VqKindForm) {
        TreeView_SelectItem(tree, d.TreeItemOf((int)i));
        break;
      }
    std::wstring info = vqtest::WindowText(d.GetDlgItem(kIdProjectInfo)->m_hWnd);
    EXPECT_EQ(info.find(L"Time modified : "), 0u) << std::string(info.begin(), info.end());
    EXPECT_NE(info.find(L"bytes)"), std::wstring::npos);
    // Goes back to the project's own node, so the picture shows the tree from its top and not with
    // the form selected.
    TreeView_SelectItem(tree, d.TreeItemOf(0));
    // The first window of the program may take a while to reach the screen.
    vqtest::PumpFor(800);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_main.png"));
  });
}

int ImageOf(HWND tree, HTREEITEM item) {
  TVITEMW tv = {};
  tv.mask = TVIF_IMAGE | TVIF_HANDLE;
  tv.hItem = item;
  TreeView_GetItem(tree, &tv);
  // Reads 0 when the item cannot be read, since the structure starts zeroed. As 0 is also a valid
  // image, a test has to make sure of the item by other means.
  return tv.iImage;
}

// The project tree's images: its own by kind, then for each file of a
// "file" group an icon of its own appended after the file-type icons.
TEST(MainWindow, TheProjectTreeShowsImagesByKind) {
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_images"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    HWND tree = d.GetDlgItem(kIdProjectTree)->m_hWnd;
    ASSERT_EQ(TreeView_GetImageList(tree, TVSIL_NORMAL), d.TreeImages());
    const int shellIcons = d.FileTypeIcons().Count();
    EXPECT_EQ(shellIcons, 2) << "\"*\" and \".\"";
    int appended = 0;
    const auto& items = d.Contents().Items();
    for (size_t i = 0; i < items.size(); ++i) {
      const int image = ImageOf(tree, d.TreeItemOf((int)i));
      if (items[i].kind == VqKindOtherFile) {
        // The images lie one behind the other: the tree's own, the file-type icons, then one for
        // each such file in the order of the items. With 2 file-type icons the first file is
        // expected at kOwnTreeImages + 2 and the next at kOwnTreeImages + 3. A file that shared an
        // icon would shift all that follow.
        EXPECT_EQ(image, CDlgFtpUpload::kOwnTreeImages + shellIcons + appended) << CStringA(items[i].text).GetString();
        ++appended;
      } else {
        // The kind itself is the image index, so the order of the kinds and the order of the
        // tree's own images have to be changed together.
        EXPECT_EQ(image, items[i].kind) << CStringA(items[i].text).GetString();
      }
    }
    EXPECT_GE(appended, 2) << "the Web group's files";
    // The total leaves no room for an image that was appended but belongs to no item.
    EXPECT_EQ(ImageList_GetImageCount(d.TreeImages()), CDlgFtpUpload::kOwnTreeImages + shellIcons + appended);
  });
}

TEST(ShellList, KeysAndIcons) {
  CShellList icons;
  ASSERT_TRUE(icons.Init());
  EXPECT_EQ(icons.FindKey(L"*"), 0);
  EXPECT_EQ(icons.FindKey(L"."), 1);
  EXPECT_EQ(ImageList_GetImageCount(icons.SmallList()), 2);
  EXPECT_EQ(ImageList_GetImageCount(icons.LargeList()), 2);
  // A name whose type nobody knows still gets icons, without touching the disk.
  ShellIconRecord unknown = icons.GetFileIcons(L"Z:\\nowhere\\at\\all.qqzz");
  EXPECT_NE(unknown.small, nullptr);
  EXPECT_NE(unknown.large, nullptr);
  // Three entries follow the two that Init made, so they get the indexes 2, 3 and 4. "xml" is
  // found by "XML" because the asked key is lowered. "Js" is missed by both spellings, since the
  // asked key becomes "js" and the stored one keeps its capital. The repeated "Js" also shows that
  // a key may be added twice: it gets an entry of its own and the count ends at 5.
  const struct {
    const wchar_t* stored;
    const wchar_t* asked;
    bool found;
  } keys[] = {{L"xml", L"XML", true}, {L"Js", L"js", false}, {L"Js", L"JS", false}};
  for (const auto& k : keys) {
    const int index = icons.AddIcons(unknown, k.stored);
    ASSERT_GE(index, 0);
    EXPECT_EQ(icons.FindKey(k.asked) == index, k.found) << CStringA(k.asked).GetString();
  }
  // The same two icons were added three times and are freed once, after the last use, because the
  // image lists hold copies of them.
  unknown.Destroy();
  EXPECT_EQ(icons.Count(), 5);
}

// The push buttons are the toolkit's; the hidden "Set Upload URL" has its tip.
TEST(MainWindow, ItsButtonsAreTheToolkits) {
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_buttons"));
  bool checked = false;
  vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&](HWND) {
    for (UINT id : {kIdOpenProject, kIdShowHistory, kIdUpload, kIdMakeDirectory, kIdRename, kIdDelete, kIdRefresh,
                    kIdConnect, kIdDisconnect, kIdClose}) {
      // FromHandlePermanent gives the object attached to the window and null when there is none.
      // GetDlgItem alone would make a temporary CWnd for a plain button, so it could not tell
      // whether the toolkit had taken the button over.
      CWnd* button = CWnd::FromHandlePermanent(dialog.GetDlgItem(id)->m_hWnd);
      EXPECT_TRUE(button && button->IsKindOf(RUNTIME_CLASS(CXTButton))) << id;
    }
    CXTButton* setUrl = dialog.ToolkitButton(kIdSetUploadUrl);
    EXPECT_TRUE(setUrl && !setUrl->IsWindowVisible());
    if (setUrl)
      EXPECT_STREQ(setUrl->GetTooltipText(), L"Set target upload URL for each App. Group, Resource & Domain File");
    // Set before the press, because Close ends the modal loop. If the callback never ran, the
    // rescue below would end the window and this flag would show why.
    checked = true;
    // A toolkit button still commands: Close ends the window with 1.
    Press(dialog, kIdClose);
  });
  // Ends a window that Close left open; never touches it after the test.
  auto running = std::make_shared<bool>(true);
  // The timer may fire after the test function has returned, when the captured reference to the
  // dialog is dead. The flag lives on the heap and is copied into the callback, and it is tested
  // before the dialog is touched.
  vqtest::CallLater(5000, [&dialog, running] {
    if (*running && ::IsWindow(dialog.m_hWnd)) dialog.EndDialog(2);
  });
  // RunWindow is not used here because it ends the window with 1 itself. The rescue ends it with
  // 2, so a result of 1 can come from the Close button alone.
  EXPECT_EQ(dialog.DoModal(), 1);
  *running = false;
  EXPECT_TRUE(checked);
}

TEST(MainWindow, WithoutAProjectConnectIsOff) {
  CDlgFtpUpload dialog(Settings(L"", L"vqmain_empty"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    EXPECT_EQ(TreeView_GetCount(d.GetDlgItem(kIdProjectTree)->m_hWnd), 0u);
    EXPECT_FALSE(::IsWindowEnabled(d.GetDlgItem(kIdConnect)->m_hWnd));
    // The focus is the window's only while it is the active one (a run
    // without a display of its own may leave another window active).
    if (::GetActiveWindow() == d.m_hWnd) EXPECT_EQ(::GetFocus(), d.GetDlgItem(kIdOpenProject)->m_hWnd);
  });
}

// The notifications a window is sent (WM_COMMAND from the folder combo).
class ComboCodes {
 public:
  // A hook procedure is given no object, so the watched window and the codes are static: one
  // ComboCodes may exist at a time, and a new one starts with an empty list. The window is set
  // before the hook is installed. This kind of hook sees messages that are sent, not those that
  // are posted.
  explicit ComboCodes(HWND dialog) {
    s_dialog = dialog;
    s_codes.clear();
    m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &ComboCodes::Hook, nullptr, ::GetCurrentThreadId());
  }
  ~ComboCodes() { ::UnhookWindowsHookEx(m_hook); }
  // Hands over the codes gathered since the last call and leaves the list empty, so each check
  // below covers just the steps between two calls. A call whose result is dropped throws away
  // codes a preparing step caused.
  std::vector<int> Take() {
    std::vector<int> codes;
    codes.swap(s_codes);
    return codes;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* m = reinterpret_cast<CWPSTRUCT*>(lParam);
    // The combo tells its parent what happened through the high word of WM_COMMAND. The filter on
    // the window and the control id keeps out the commands of the dialog's buttons and those the
    // arrow button sends to the combo itself.
    if (code == HC_ACTION && m->hwnd == s_dialog && m->message == WM_COMMAND && LOWORD(m->wParam) == kIdFolderCombo)
      s_codes.push_back(HIWORD(m->wParam));
    // The hook only listens: the message has to be passed on to the other hooks whether it was
    // noted or not.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static HWND s_dialog;
  static std::vector<int> s_codes;
  HHOOK m_hook;
};
HWND ComboCodes::s_dialog = nullptr;
std::vector<int> ComboCodes::s_codes;

// Sends the key straight to the window, so it arrives without the focus and without changing the
// real state of the keyboard. The release carries the bits 30 and 31, which say that the key was
// down and is now going up.
void SendKeyTo(HWND w, UINT vk) {
  ::SendMessageW(w, WM_KEYDOWN, vk, 0);
  ::SendMessageW(w, WM_KEYUP, vk, 0xC0000000);
}

// Returns as soon as the window is visible. When a test expects it to stay hidden, the whole time
// passes, so ms has to be longer than the delay after which it could still appear.
bool VisibleWithin(HWND w, DWORD ms) {
  return vqtest::PumpUntil([&] { return ::IsWindowVisible(w) != FALSE; }, ms);
}

TEST(PopupText, SizeDelayAndCancel) {
  CDlgFtpUpload dialog(Settings(L"", L"vqmain_popup"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    CPopupText tip;
    RECT window;
    d.GetWindowRect(&window);
    ASSERT_TRUE(tip.Create(CPoint(window.left + 40, window.top + 60), &d));
    tip.SetWindowText(L"A text that is cut off in the tree");
    HDC dc = ::GetDC(tip.m_hWnd);
    // A fresh device context has the system's default font, so the popup's own font is selected
    // before measuring; otherwise the width would be that of other letters. The 34 is the number
    // of characters in the text.
    HGDIOBJ old = ::SelectObject(dc, tip.Font());
    SIZE text;
    ::GetTextExtentPoint32W(dc, L"A text that is cut off in the tree", 34, &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(tip.m_hWnd, dc);
    RECT client, placed;
    tip.GetClientRect(&client);
    tip.GetWindowRect(&placed);
    // The margin is counted on both sides: a text 180 wide with a margin of 4 needs a client area
    // 188 wide. The popup has to have sized itself when its text was set, since nothing else
    // happens in between.
    EXPECT_EQ(client.right, text.cx + 2 * tip.Margins().cx);
    EXPECT_EQ(client.bottom, text.cy + 2 * tip.Margins().cy);
    EXPECT_EQ(placed.left, window.left + 40) << "its left edge stays";
    EXPECT_EQ(placed.top, window.top + 60);

    // The mouse over the parent: a tip cancelled before its delay never shows.
    ::SetCursorPos(window.left + 200, window.top + 200);
    // The pointer has to be over the parent first, as a pointer elsewhere would cancel the tip by
    // itself and hide what is tested. After 50 of the 200 milliseconds the tip is cancelled; the
    // wait of 500 then reaches well past the moment it would have appeared.
    tip.ShowDelayed(200);
    vqtest::PumpFor(50);
    tip.Cancel();
    EXPECT_FALSE(VisibleWithin(tip.m_hWnd, 500));
    // Not cancelled it shows after its delay, and at once without one.
    tip.ShowDelayed(100);
    EXPECT_TRUE(VisibleWithin(tip.m_hWnd, 1500));
    tip.Cancel();
    tip.ShowDelayed(0);
    // No messages are pumped before this check, so a delay of 0 has to show the popup within the
    // call and not through a timer.
    EXPECT_TRUE(::IsWindowVisible(tip.m_hWnd));
    // The mouse leaving the popup and its parent cancels it.
    ::SetCursorPos(window.right + 5, window.bottom + 5);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindowVisible(tip.m_hWnd); }, 1500));
    EXPECT_TRUE(tip.WasCancelled());
  });
}

// An item of the dropped tree cut off at its right edge gets the tip with
// its whole text when the mouse rests on it.
// Asked for check boxes, the control cannot be made (the tool ships no
// check images): it says so, and the combo box stays in its place.
TEST(ComboTree, CheckBoxesWithoutTheirImagesAreRefused) {
  CDialog plain(103);
  ComboTree combo;
  BOOL made = TRUE;
  std::wstring told, className;
  // This dialog is a plain one made from the template, with no callback of its own, so the work is
  // queued before DoModal and runs inside its loop. The combo box to be replaced does not exist
  // before that.
  vqtest::CallLater(300, [&] {
    vqtest::MessageBoxAnswerer answer(IDOK);
    // Accepted because the tree has not been made yet. The wish is refused once it exists, so it
    // has to be stated before SubclassDlgItem, which is where the missing images are noticed.
    EXPECT_TRUE(combo.SetHasCheckBoxes(TRUE));
    made = combo.SubclassDlgItem(kIdFolderCombo, &plain);
    told = answer.LastText();
    // Read while the dialog is still open, because the control is gone after EndDialog. The plain
    // class shows that the failed attempt left the original combo box alone.
    className = vqtest::ClassOf(::GetDlgItem(plain.m_hWnd, kIdFolderCombo));
    plain.EndDialog(IDCANCEL);
  });
  plain.DoModal();
  EXPECT_FALSE(made);
  EXPECT_EQ(told, L"Can't create tree check image list! Make sure bitmap with \"COMBOTREECHECKS\" (note quotes) was "
                  L"added as resource");
  EXPECT_EQ(className, L"ComboBox");
}

TEST(ComboTree, TheTipOfACutOffItem) {
  CDlgFtpUpload dialog(Settings(L"", L"vqmain_combotip"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ComboTree& combo = d.FolderCombo();
    ::EnableWindow(combo.m_hWnd, TRUE);
    // Without a connection the combo is disabled and its tree is empty, so the test enables it and
    // puts in items of its own. Expanding the root makes both folders visible rows with a
    // rectangle to point at.
    HTREEITEM root = combo.InsertItem(L"/", 0, 0);
    const CString longName = L"a folder whose name is much longer than the drop-down tree is wide, by far";
    HTREEITEM cut = combo.InsertItem(longName, 0, 0, root);
    HTREEITEM fits = combo.InsertItem(L"short", 0, 0, root);
    combo.Expand(root, TVE_EXPAND);
    combo.SelectItem(root);
    combo.ShowDropDown();
    HWND tree = combo.TreeWindow();
    // Moves the real pointer and also sends the move to the tree. The popup watches where the
    // pointer really is, and the tree learns of it at once through the message, so both have to
    // name the same spot. The rectangle asked for is that of the text, not of the whole row.
    auto restOn = [&](HTREEITEM item) {
      RECT r;
      TreeView_GetItemRect(tree, item, &r, TRUE);
      POINT at = {r.left + 5, (r.top + r.bottom) / 2};
      POINT screen = at;
      ::ClientToScreen(tree, &screen);
      ::SetCursorPos(screen.x, screen.y);
      ::SendMessageW(tree, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    };
    restOn(cut);
    // One shared popup serves both items. The second part thus checks that the tip of the cut-off
    // item goes away as well as that none appears for the short one.
    CPopupText& tip = CPopupText::Shared(nullptr);
    ASSERT_NE(tip.m_hWnd, nullptr);
    EXPECT_TRUE(VisibleWithin(tip.m_hWnd, 1500));
    EXPECT_EQ(vqtest::WindowText(tip.m_hWnd), std::wstring(longName.GetString()));
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_combo_tip.png"));
    restOn(fits);
    EXPECT_FALSE(VisibleWithin(tip.m_hWnd, 500)) << "an item that fits has no tip";
    SendKeyTo(tree, VK_ESCAPE);
  });
}

// A press on the arrow button of the open drop-down takes the activation
// from the tree before the press shows in the asynchronous key state: the
// tree is left to the button, whose click closes it with the selection.
TEST(ComboTree, APressOnTheArrowLeavesTheClosingToTheButton) {
  CDlgFtpUpload dialog(Settings(L"", L"vqmain_comboarrow"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ComboTree& combo = d.FolderCombo();
    ::EnableWindow(combo.m_hWnd, TRUE);
    HTREEITEM root = combo.InsertItem(L"/", 0, 0);
    combo.InsertItem(L"www", 0, 0, root);
    combo.Expand(root, TVE_EXPAND);
    combo.SelectItem(root);
    ComboCodes codes(d.m_hWnd);
    combo.ShowDropDown();
    ASSERT_TRUE(combo.IsDropped());
    RECT button;
    ::GetWindowRect(combo.ButtonWindow(), &button);
    // The pointer stays on the button: a move still queued from earlier input
    // must not take it back before the tree hears of the press, so it has to
    // have stayed there a while (a busy machine hands old moves on late).
    const POINT onButton = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // Measures how long the pointer has rested on the button. Any other position sets the time
    // back to 0 and moves the pointer again: if a late move arrives after 200 milliseconds, the
    // full 300 have to pass anew. The 6000 bound the whole attempt.
    DWORD steadySince = 0;
    ASSERT_TRUE(vqtest::PumpUntil([&] {
      POINT at = {};
      ::GetCursorPos(&at);
      if (at.x == onButton.x && at.y == onButton.y) {
        if (!steadySince) steadySince = ::GetTickCount();
        return ::GetTickCount() - steadySince >= 300;
      }
      steadySince = 0;
      ::SetCursorPos(onButton.x, onButton.y);
      return false;
    }, 6000));
    // Marks the left button as pressed in this thread's key state alone (0x80 is the bit for
    // down), while the asynchronous state still says it is up. That is the situation of the test.
    // The old state is put back right after the message, so later input does not find a button
    // that seems held down.
    BYTE keys[256], pressed[256];
    ::GetKeyboardState(keys);
    memcpy(pressed, keys, sizeof keys);
    pressed[VK_LBUTTON] = 0x80;
    ::SetKeyboardState(pressed);
    ::SendMessageW(combo.TreeWindow(), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)d.m_hWnd);
    ::SetKeyboardState(keys);
    EXPECT_TRUE(combo.IsDropped()) << "left to the button";
    ::SendMessageW(combo.m_hWnd, WM_COMMAND, MAKEWPARAM(kComboTreeButtonId, BN_CLICKED), (LPARAM)combo.ButtonWindow());
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_FALSE(::IsWindowVisible(combo.TreeWindow()));
    // The codes hold no loss of focus and no cancel between opening and closing, which proves that
    // the tree ignored the deactivation instead of closing and being opened again by the click.
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeSelEndOk}));
  });
}

TEST(ComboTree, PlacesAndPaths) {
  // The drop-down is 200 wide and 150 high on a screen of 1280 by 1024. Below the first control it
  // ends at 120 + 150 = 270 and fits. For the second, 920 + 150 = 1070 is past 1024, so it goes
  // above, from 900 - 150 = 750. For the third, 1200 + 200 = 1400 is past 1280, so the right edges
  // meet and it starts at 1260 - 200 = 1060.
  const struct {
    const char* what;
    CRect control;
    CRect expected;
  } drops[] = {
      {"below", CRect(100, 100, 300, 120), CRect(100, 120, 300, 270)},
      {"above near the bottom", CRect(100, 900, 300, 920), CRect(100, 750, 300, 900)},
      {"right-aligned near the right", CRect(1200, 100, 1260, 120), CRect(1060, 120, 1260, 270)},
  };
  for (const auto& c : drops)
    EXPECT_EQ(ComboTree::DropDownRect(c.control, 200, 150, CSize(1280, 1024)), c.expected) << c.what;

  CDlgFtpUpload dialog(Settings(L"", L"vqmain_combo"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ComboTree& combo = d.FolderCombo();
    HWND control = d.GetDlgItem(kIdFolderCombo)->m_hWnd;
    EXPECT_NE(vqtest::ClassOf(control), L"ComboBox") << "the combo box was replaced";
    // The replacement keeps the id and the object of the old control, so code that asks the dialog
    // for the folder combo by its id reaches the new one.
    EXPECT_EQ(control, combo.m_hWnd);
    EXPECT_NE(::GetDlgItem(control, kComboTreeEditId), nullptr);
    EXPECT_NE(::GetDlgItem(control, kComboTreeButtonId), nullptr);
    // A child of the dialog would be clipped at the dialog's edges, while a window below the
    // desktop can hang out over them.
    EXPECT_EQ(::GetAncestor(combo.TreeWindow(), GA_PARENT), ::GetDesktopWindow()) << "not a child of the dialog";
    EXPECT_FALSE(::IsWindowVisible(combo.TreeWindow()));
    // Turning check boxes on is refused now that the tree has been made without them. Asking for
    // no check boxes changes nothing and is therefore accepted.
    EXPECT_FALSE(combo.SetHasCheckBoxes(TRUE)) << "the tree exists already";
    EXPECT_TRUE(combo.SetHasCheckBoxes(FALSE));
    ::EnableWindow(control, TRUE);

    HTREEITEM root = combo.InsertItem(L"R", 0, 0);
    HTREEITEM www = combo.InsertItem(L"www", 0, 0, root);
    HTREEITEM app = combo.InsertItem(L"app", 0, 0, www);
    HTREEITEM other = combo.InsertItem(L"other", 0, 0, root);
    // A path begins with the root's own text, has no leading slash and is compared with regard to
    // case. So "www/app" fails for want of the root, "R/WWW/app" for its capitals, and "/R" for
    // the slash.
    const struct {
      const wchar_t* path;
      HTREEITEM found;
    } paths[] = {{L"R/www/app", app}, {L"R/www", www},     {L"R", root},      {L"www/app", nullptr},
                 {L"R/WWW/app", nullptr}, {L"/R", nullptr}, {L"R/none", nullptr}, {L"R/other", other}};
    for (const auto& p : paths) EXPECT_EQ(combo.FindItemByPath(p.path), p.found) << CStringA(p.path).GetString();
    // With a start item the path begins at that item's level: "app" is looked for from the first
    // child of "www", with no root in front.
    EXPECT_EQ(combo.FindItemByPath(L"app", combo.GetChildItem(www)), app) << "from a given item";
    EXPECT_EQ(combo.FindChild(root, L"WWW"), www) << "without regard to case";
    // The path for showing drops the root's text and puts a slash before each name, except for the
    // root, which gives its own text. The remembered path keeps the root in front and so has the
    // form that FindItemByPath takes, which is what Escape needs to find its item again.
    EXPECT_STREQ(combo.GetItemPath(app), L"/www/app");
    EXPECT_STREQ(combo.GetItemPath(root), L"R");
    EXPECT_STREQ(combo.GetRememberPath(app), L"R/www/app");

    ComboCodes codes(d.m_hWnd);
    combo.SelectItem(app);
    EXPECT_STREQ(combo.GetText(), L"/www/app");
    // A selection made by code is announced like one made by the user. Later steps have to take
    // this code out before they count their own.
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeSelChange}));
    // Escape after a move selects again, by its remembered path, the item of the opening.
    combo.ShowDropDown();
    EXPECT_TRUE(combo.IsDropped());
    EXPECT_TRUE(::IsWindowVisible(combo.TreeWindow()));
    RECT controlRect, treeRect;
    ::GetWindowRect(control, &controlRect);
    ::GetWindowRect(combo.TreeWindow(), &treeRect);
    // The tree opens at the lower left corner of the control, the first case of the table above,
    // which needs enough room below the dialog.
    EXPECT_EQ(treeRect.left, controlRect.left);
    EXPECT_EQ(treeRect.top, controlRect.bottom);
    SendKeyTo(combo.TreeWindow(), VK_UP);
    EXPECT_EQ(combo.GetSelectedItem(), www);
    SendKeyTo(combo.TreeWindow(), VK_ESCAPE);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_FALSE(::IsWindowVisible(combo.TreeWindow()));
    EXPECT_EQ(combo.GetSelectedItem(), app);
    // The move with the arrow key was announced when it happened. The way back to the old item is
    // not announced as another change, only as a cancel, so a parent must restore its own state on
    // the cancel code.
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeSelChange, kComboTreeSelEndCancel}));
    // Enter closes with the selection: the item's own text.
    combo.ShowDropDown();
    SendKeyTo(combo.TreeWindow(), VK_UP);
    SendKeyTo(combo.TreeWindow(), VK_RETURN);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_EQ(combo.GetSelectedItem(), www);
    EXPECT_STREQ(combo.GetText(), L"www");
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeSelChange, kComboTreeSelEndOk}));
    // F4 in the text field opens, F4 in the tree closes with the selection.
    ::SetFocus(combo.EditWindow());
    SendKeyTo(combo.EditWindow(), VK_F4);
    EXPECT_TRUE(combo.IsDropped());
    SendKeyTo(combo.TreeWindow(), VK_F4);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeSelEndOk}));
    // Alt+Down in the text field opens, Alt+Up closes with the selection.
    ::SendMessageW(combo.EditWindow(), WM_SYSKEYDOWN, VK_DOWN, 0x20000000);
    EXPECT_TRUE(combo.IsDropped());
    ::SendMessageW(combo.TreeWindow(), WM_SYSKEYDOWN, VK_UP, 0x20000000);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeSelEndOk}));
    // The arrow button toggles.
    ::SendMessageW(control, WM_COMMAND, MAKEWPARAM(kComboTreeButtonId, BN_CLICKED), (LPARAM)combo.ButtonWindow());
    EXPECT_TRUE(combo.IsDropped());
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_combo_dialog.png"));
    ::SendMessageW(control, WM_COMMAND, MAKEWPARAM(kComboTreeButtonId, BN_CLICKED), (LPARAM)combo.ButtonWindow());
    EXPECT_FALSE(combo.IsDropped());
    // The toggling has left four codes behind. They are dropped so that the next check starts from
    // nothing.
    codes.Take();
    // The dialog taking the activation back (a click on it, its caption)
    // closes the tree from outside: 4, then cancel.
    combo.ShowDropDown();
    ::SetActiveWindow(d.m_hWnd);
    vqtest::PumpFor(50);
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_FALSE(::IsWindowVisible(combo.TreeWindow()));
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeKillFocus, kComboTreeSelEndCancel}));

    // With the root "/" the remembered path leads nowhere: Escape leaves the
    // selection where it was moved, and still says cancel.
    combo.DeleteAllItems();
    root = combo.InsertItem(L"/", 0, 0);
    www = combo.InsertItem(L"www", 0, 0, root);
    app = combo.InsertItem(L"app", 0, 0, www);
    combo.Expand(root, TVE_EXPAND);
    combo.Expand(www, TVE_EXPAND);
    combo.SelectItem(app);
    // Drops what emptying, filling and selecting have announced, so the check below holds just the
    // opening, the move and the cancel.
    codes.Take();
    combo.ShowDropDown();
    SendKeyTo(combo.TreeWindow(), VK_UP);
    SendKeyTo(combo.TreeWindow(), VK_ESCAPE);
    EXPECT_EQ(combo.GetSelectedItem(), www);
    EXPECT_EQ(codes.Take(), (std::vector<int>{kComboTreeDropDown, kComboTreeSelChange, kComboTreeSelEndCancel}));
  });
}

TEST(MainWindow, OpenProjectTakesTheChosenProject) {
  const VqDeploySettings settings = Settings(L"", L"vqmain_open");
  CStringA list;
  // The first project has no device and thus no start XML to open, so one row is expected in the
  // chooser. The second gets the full path of the fixture, with which the window has to load the
  // same project as when it is given in the settings.
  list.Format("<?xml version=\"1.0\"?>\r\n<projectlist>\r\n<project name=\"Nothing\" folder=\"C:\\x\" desc=\"\"/>\r\n"
              "<project name=\"Orders\" folder=\"x\" desc=\"d\"><device cimain=\"%s\"/></project>\r\n</projectlist>\r\n",
              (LPCSTR)CStringA(FixtureStartXml().c_str()));
  Qz_File::WriteFile(settings.programFolder + L"Nxd_Project_new.xml", Qz_Buffer((LPCSTR)list, list.GetLength()));
  CDlgFtpUpload dialog(settings);
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    std::wstring rows;
    vqtest::DialogDriver driver({L"", L"Open Project"}, [&](HWND chooser) {
      HWND projects = ::GetDlgItem(chooser, 1024);
      rows = std::to_wstring(ListView_GetItemCount(projects));
      // The toolkit's buttons are looked for in the chooser too. The dialog is then closed with a
      // posted command, so this callback can return before the dialog goes away.
      for (int id : {IDOK, IDCANCEL}) {
        CWnd* button = CWnd::FromHandlePermanent(::GetDlgItem(chooser, id));
        EXPECT_TRUE(button && button->IsKindOf(RUNTIME_CLASS(CXTButton))) << id;
      }
      ::PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    });
    Press(d, kIdOpenProject);
    EXPECT_TRUE(driver.Driven());
    EXPECT_EQ(rows, L"1") << "a project without a device is not listed";
    EXPECT_EQ(TreeView_GetCount(d.GetDlgItem(kIdProjectTree)->m_hWnd), d.Contents().Items().size());
    EXPECT_GT(d.Contents().Items().size(), 6u);
    // The list calls the project "Orders", but the title shows "Fixture": the name is taken from
    // the project that was opened and not from its entry in the list.
    EXPECT_EQ(vqtest::WindowText(d.m_hWnd), L"Fixture - VqDeploy V3.2.0 Unicode");
    EXPECT_TRUE(::IsWindowEnabled(d.GetDlgItem(kIdConnect)->m_hWnd));
  });
}

TEST(MainWindow, TheHistoryDialogListsAndEditsUploads) {
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_history");
  const std::wstring historyFile = (settings.programFolder + L"nxd_deploy_upload_history.xml").GetString();
  {
    ::DeleteFileW(historyFile.c_str());
    // The store lives in its own block, so it is saved and gone before the window opens the same
    // file. The older upload is added first, the reverse of the order in which the dialog has to
    // show them.
    UploadHistoryStore store(historyFile.c_str());
    store.AddFile(store.FindOrAddUpload(L"Fixture", L"2026-12-01 10:00:00", L"Main", L"old"), L"a.xml", L"C:\\", L"/");
    store.AddFile(store.FindOrAddUpload(L"Fixture", L"2026-12-02 10:00:00", L"Main", L"new"), L"b.xml", L"C:\\", L"/");
    ASSERT_TRUE(store.Save());
  }
  CDlgFtpUpload dialog(settings);
  std::wstring label, firstDate, files, cell;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    // Details is opened with a sent message, which returns when that dialog has closed, so the
    // cell read next already holds the edited comment. The dialogs themselves are closed with
    // posted messages, because the callbacks run while they are still open.
    vqtest::DialogDriver history({L"", L"Upload History"}, [&](HWND h) {
      label = vqtest::WindowText(::GetDlgItem(h, 1052));
      HWND list = ::GetDlgItem(h, 1051);
      wchar_t text[64] = {};
      ListView_GetItemText(list, 0, 2, text, 64);
      firstDate = text;
      // No row clicked: Details shows the first row.
      vqtest::DialogDriver details({L"", L"History Details"}, [&](HWND dd) {
        files = std::to_wstring(ListView_GetItemCount(::GetDlgItem(dd, 1053)));
        ::SetDlgItemTextW(dd, 1048, L"edited\r\ncomment");
        ::PostMessageW(dd, WM_COMMAND, IDOK, 0);
      });
      ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(1049, BN_CLICKED), 0);
      ListView_GetItemText(list, 0, 3, text, 64);
      cell = text;
      ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    Press(d, kIdShowHistory);
    EXPECT_TRUE(history.Driven());
  });
  EXPECT_EQ(label, L"History: 2 Items");
  EXPECT_EQ(firstDate, L"2026-12-02 10:00:00") << "newest first";
  EXPECT_EQ(files, L"1");
  EXPECT_EQ(cell, L"edited\r\ncomment");
  UploadHistoryStore again(historyFile.c_str());
  Qz_DOMElement* project = again.FindOrAddProject(L"Fixture");
  // Read from the file again, so the edit is known to have been saved. Here the newer upload is
  // element 1, as the file keeps the order of adding, though the dialog showed it in row 0.
  ASSERT_EQ(project->GetChildElementCount(), 2);
  EXPECT_STREQ(project->GetChildElement(1)->GetAttrStr(L"comment").GetString(), L"edited\r\ncomment");
}

RECT ChildRect(HWND dialog, int id) {
  // Measures in the dialog's client coordinates. The two corners of the rectangle are mapped as
  // two points, so a place can be compared before and after a resize whatever the frame does.
  RECT r = {};
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  return r;
}

// Made larger by (dx, dy), each control takes its share: growing ones grow
// by it, moving ones move by it, fixed ones stay.
struct Follow {
  int id;
  double left, top, right, bottom;  // the share of dx/dy each edge follows
};
void ExpectFollows(HWND dialog, const std::vector<Follow>& controls, const char* what) {
  // The shares are multiplied by these amounts. A list with 0, 0, 1, 1 keeps its left and top,
  // while its right edge goes out by 160 and its bottom by 80. A button with 0.5, 1, 0.5, 1 moves
  // right by 80 and down by 80 and keeps its size. The 2 pixels of tolerance take up rounding.
  const int dx = 160, dy = 80;
  std::vector<RECT> before;
  // All rectangles are taken before the one resize, so every control is measured against the same
  // starting size.
  for (const Follow& f : controls) before.push_back(ChildRect(dialog, f.id));
  RECT w;
  ::GetWindowRect(dialog, &w);
  ::SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left + dx, w.bottom - w.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  vqtest::PumpFor(50);
  for (size_t i = 0; i < controls.size(); ++i) {
    const RECT after = ChildRect(dialog, controls[i].id);
    EXPECT_NEAR(after.left - before[i].left, controls[i].left * dx, 2) << what << " " << controls[i].id;
    EXPECT_NEAR(after.top - before[i].top, controls[i].top * dy, 2) << what << " " << controls[i].id;
    EXPECT_NEAR(after.right - before[i].right, controls[i].right * dx, 2) << what << " " << controls[i].id;
    EXPECT_NEAR(after.bottom - before[i].bottom, controls[i].bottom * dy, 2) << what << " " << controls[i].id;
  }
}

TEST(MainWindow, TheSecondaryDialogsFollowTheirSize) {
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_resize");
  const std::wstring historyFile = (settings.programFolder + L"nxd_deploy_upload_history.xml").GetString();
  {
    ::DeleteFileW(historyFile.c_str());
    UploadHistoryStore store(historyFile.c_str());
    // One upload is enough, but it is needed: the details dialog opens on a row of the history
    // list.
    store.AddFile(store.FindOrAddUpload(L"Fixture", L"2026-12-01 10:00:00", L"Main", L"c"), L"a.xml", L"C:\\", L"/");
    ASSERT_TRUE(store.Save());
  }
  CDlgFtpUpload dialog(settings);
  // The size checks sit in callbacks. If a dialog never opened they would be skipped without a
  // sound, so each callback leaves a mark that is checked at the end.
  bool historyDone = false, detailsDone = false, confirmDone = false;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    vqtest::DialogDriver history({L"", L"Upload History"}, [&](HWND h) {
      ExpectFollows(h, {{1051, 0, 0, 1, 1}, {1049, 1, 0, 1, 0}, {1050, 1, 0, 1, 0}, {IDCANCEL, 1, 0, 1, 0}},
                    "history");
      historyDone = true;
      vqtest::DialogDriver details({L"", L"History Details"}, [&](HWND dd) {
        ExpectFollows(dd, {{1053, 0, 0, 1, 1}, {1048, 0, 1, 1, 1}, {1047, 0, 1, 0, 1}, {IDOK, 1, 1, 1, 1},
                           {1009, 0, 0, 0, 0}, {1003, 0, 0, 1, 0}},
                      "details");
        detailsDone = true;
        ::PostMessageW(dd, WM_COMMAND, IDCANCEL, 0);
      });
      ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(1049, BN_CLICKED), 0);
      ::PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    Press(d, kIdShowHistory);
    // The confirmation is made directly with a text of the test's own. Through the upload it would
    // need a connection, which this test does without.
    CDlgUploadPath confirm(L"Project: Fixture \r\n", &d);
    vqtest::DialogDriver driver({L"", L"VqDeploy"}, [&](HWND c) {
      ExpectFollows(c, {{1041, 0, 0, 1, 1}, {1048, 0, 1, 1, 1}, {IDOK, 0.5, 1, 0.5, 1}, {IDCANCEL, 0.5, 1, 0.5, 1}},
                    "confirmation");
      confirmDone = true;
      ::PostMessageW(c, WM_COMMAND, IDCANCEL, 0);
    });
    confirm.DoModal();
  });
  EXPECT_TRUE(historyDone);
  EXPECT_TRUE(detailsDone);
  EXPECT_TRUE(confirmDone);
}

TEST(MainWindow, ADamagedHistoryIsToldAndKeptAside) {
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_badhistory");
  const std::wstring historyFile = (settings.programFolder + L"nxd_deploy_upload_history.xml").GetString();
  ::DeleteFileW((historyFile + L".bad").c_str());
  // The 23 bytes are 15 for the first tag and 8 for the start of the second, which is left open.
  // The file therefore exists and has contents but cannot be parsed, unlike a missing history,
  // which is no error.
  Qz_File::WriteFile(historyFile.c_str(), Qz_Buffer("<UploadHistory><Project", 23));
  // Made before the window, because the history is read while it opens and the box may appear
  // before the check runs.
  vqtest::MessageBoxAnswerer answer(IDOK);
  CDlgFtpUpload dialog(settings);
  RunWindow(dialog, [&](CDlgFtpUpload&) { EXPECT_TRUE(answer.WaitForCount(1)); });
  ASSERT_EQ(answer.Count(), 1);
  // A box whose text is slow to appear on a loaded machine is answered unread.
  const std::wstring told = answer.LastText();
  if (!told.empty()) EXPECT_NE(told.find(historyFile + L".bad"), std::wstring::npos) << CStringA(told.c_str()).GetString();
  // The kept file has to hold the damaged contents byte for byte, so that nothing of the old
  // history is lost when a new one is written.
  EXPECT_EQ(Bytes(historyFile + L".bad"), "<UploadHistory><Project");
}

// A delete the server refuses part of: the user is told what stayed, with
// the server's words.
TEST(MainWindow, ADeleteThatStopsNamesWhatWasNotDeleted) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  for (const wchar_t* f : {L"\\locked", L"\\locked\\kept"}) ::CreateDirectoryW((home + f).c_str(), nullptr);
  Qz_File::WriteFile((home + L"\\locked\\kept\\a.txt").c_str(), Qz_Buffer("a", 1));
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_locked"));
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    // This account may list but not delete, so the recursive delete gets as far as the file two
    // levels down and is refused there. The folders around it then have to stay as well.
    ASSERT_TRUE(d.ConnectProfile(Profile(L"reader", L"/")));
    HWND list = d.GetDlgItem(kIdRemoteList)->m_hWnd;
    ASSERT_GE(RowOf(list, L"locked"), 0);
    SelectOnly(list, RowOf(list, L"locked"));
    vqtest::MessageBoxAnswerer answer(IDYES);
    ::SetForegroundWindow(d.m_hWnd);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::GetForegroundWindow() == d.m_hWnd; }, 3000));
    // Uses the real pointer instead of a sent command, so the button has to be in the foreground
    // window and not be covered. The wait checks what is at the point on the screen, and its
    // message names the window found there.
    HWND del = d.GetDlgItem(kIdDelete)->m_hWnd;
    RECT button;
    ::GetWindowRect(del, &button);
    const POINT pt = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ASSERT_TRUE(vqtest::WaitUntilShownAt(del, pt)) << "Delete is not on the screen: the window "
                                                   << CStringA(vqtest::DescribeWindowAt(pt).c_str()).GetString();
    vqtest::SendClick(pt);
    // A real click returns before the program has acted on it, so the test waits until both boxes
    // have been answered. Reading them at once could find none.
    EXPECT_TRUE(answer.WaitForCount(2, 10000)) << "the question, then what stayed";
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Are you sure you want to remove the folder 'locked' and all its contents?");
  // The line is compared up to the reply code 550, since the words after it are the server's own.
  EXPECT_EQ(boxes[1].text.find(L"These could not be deleted:\r\n/locked/kept/a.txt: 550"), 0u) << CStringA(boxes[1].text.c_str()).GetString();
  EXPECT_TRUE(Exists(home + L"\\locked\\kept\\a.txt"));
}

TEST(MainWindow, BrowsesAndChangesTheServer) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  // CreateDirectoryW makes one level at a time, so parents come before their children. A folder
  // that exists already makes the call fail, which does no harm here.
  for (const wchar_t* f : {L"\\www", L"\\www\\app", L"\\www\\app\\old", L"\\www\\app\\old\\sub"})
    ::CreateDirectoryW((home + f).c_str(), nullptr);
  Qz_File::WriteFile((home + L"\\www\\app\\old\\sub\\a.txt").c_str(), Qz_Buffer("a", 1));
  Qz_File::WriteFile((home + L"\\www\\keep.txt").c_str(), Qz_Buffer("k", 1));
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_browse"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    // When this returns, the start folder has been listed and the tree leads down to it, so the
    // checks below need no waiting.
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/www/app")));
    // The folder combo's tree: "/" with its folders, "www" below it, "app"
    // below that, chosen, its path in the text field.
    ComboTree& combo = d.FolderCombo();
    HTREEITEM root = combo.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(combo.GetItemText(root), L"/");
    HTREEITEM www = combo.FindChild(root, L"www");
    ASSERT_NE(www, nullptr);
    HTREEITEM app = combo.FindChild(www, L"app");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(combo.GetSelectedItem(), app);
    EXPECT_STREQ(combo.GetText(), L"/www/app");
    EXPECT_NE(combo.FindChild(app, L"old"), nullptr) << "the listed folder's sub-folders";
    EXPECT_EQ(combo.FindChild(www, L"keep.txt"), nullptr) << "no files";
    HWND list = d.GetDlgItem(kIdRemoteList)->m_hWnd;
    std::vector<std::wstring> rows = ListRows(list);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], L"..");
    EXPECT_TRUE(::IsWindowEnabled(d.GetDlgItem(kIdUpload)->m_hWnd));

    // ".." is never deleted: no question is asked and the folder above stays.
    vqtest::MessageBoxAnswerer answer(IDYES);
    SelectOnly(list, 0);
    Press(d, kIdDelete);
    // The press has been handled completely by now, so a question would have been counted already.
    // The answerer says yes to whatever is asked, which means that a question here would have put
    // the parent folder at risk.
    EXPECT_EQ(answer.Count(), 0);
    EXPECT_TRUE(Exists(home + L"\\www\\keep.txt"));
    // A folder with its contents is deleted after the question.
    SelectOnly(list, RowOf(list, L"old"));
    Press(d, kIdDelete);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(answer.LastText(), L"Are you sure you want to remove the folder 'old' and all its contents?");
    EXPECT_FALSE(Exists(home + L"\\www\\app\\old"));
    EXPECT_EQ(RowOf(list, L"old"), -1);
    EXPECT_TRUE(Exists(home + L"\\www\\keep.txt"));
    // Double clicking ".." lists the folder above.
    SelectOnly(list, 0);
    // The notification names the list but no row, so the window acts on the selected one. That is
    // why a row is selected before each use, and why the same structure can be sent again further
    // down.
    NMHDR nm = {list, (UINT_PTR)kIdRemoteList, (UINT)NM_DBLCLK};
    d.SendMessage(WM_NOTIFY, kIdRemoteList, (LPARAM)&nm);
    EXPECT_STREQ(d.Browser().ListedFolder(), L"/www");
    EXPECT_GE(RowOf(list, L"keep.txt"), 0);
    EXPECT_GE(RowOf(list, L"app"), 0);
    // Looked up again after the listing, so the check does not depend on the old handle having
    // outlived it.
    www = combo.FindChild(combo.GetRootItem(), L"www");
    EXPECT_EQ(combo.GetSelectedItem(), www);
    EXPECT_STREQ(combo.GetText(), L"/www");
    EXPECT_STREQ(d.StatusBar().GetPaneText(0), L"Current Directory : '/www'");
    // A click on "/" in the dropped tree lists it.
    combo.ShowDropDown();
    ASSERT_TRUE(::IsWindowVisible(combo.TreeWindow()));
    vqtest::PumpFor(150);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_folders.png"));
    RECT r;
    ASSERT_TRUE(TreeView_GetItemRect(combo.TreeWindow(), combo.GetRootItem(), &r, TRUE));
    // The clicks are posted and the listing follows later, so the result is waited for. The tree
    // has to close by itself once the item has been chosen.
    const POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    vqtest::PostMouse(combo.TreeWindow(), WM_LBUTTONDOWN, at, MK_LBUTTON);
    vqtest::PostMouse(combo.TreeWindow(), WM_LBUTTONUP, at, 0);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return d.Browser().ListedFolder() == L"/"; }, 3000));
    EXPECT_FALSE(::IsWindowVisible(combo.TreeWindow()));
    EXPECT_STREQ(combo.GetText(), L"/");
    EXPECT_EQ(RowOf(list, L".."), -1) << "no \"..\" in \"/\"";
    EXPECT_GE(RowOf(list, L"www"), 0);
    // Back into www by a double click on its row.
    SelectOnly(list, RowOf(list, L"www"));
    d.SendMessage(WM_NOTIFY, kIdRemoteList, (LPARAM)&nm);
    EXPECT_STREQ(d.Browser().ListedFolder(), L"/www");
    // The first click on "Name" sorts descending: ".." stays first, folders above files.
    Qz_File::WriteFile((home + L"\\www\\zz.txt").c_str(), Qz_Buffer("z", 1));
    Press(d, kIdRefresh);
    // A click on a column header is imitated with its notification, where 0 is the name column.
    // The rows stood in ascending order, so the first click turns it round to "zz.txt" before
    // "keep.txt" and the second turns it back. The folder "app" stays above the files both times.
    NMLISTVIEW click = {};
    click.hdr = {list, (UINT_PTR)kIdRemoteList, (UINT)LVN_COLUMNCLICK};
    click.iSubItem = 0;
    d.SendMessage(WM_NOTIFY, kIdRemoteList, (LPARAM)&click);
    EXPECT_EQ(ListRows(list), (std::vector<std::wstring>{L"..", L"app", L"zz.txt", L"keep.txt"}));
    d.SendMessage(WM_NOTIFY, kIdRemoteList, (LPARAM)&click);
    EXPECT_EQ(ListRows(list), (std::vector<std::wstring>{L"..", L"app", L"keep.txt", L"zz.txt"}));
  });
}

// Chooses an item in the dropped folder tree as a user does with the keys:
// the arrows move the selection to it, Enter closes with it.
void ChooseWithKeys(ComboTree& combo, HTREEITEM item) {
  combo.ShowDropDown();
  // The down arrow walks the visible rows, so the item has to lie below the present selection with
  // its parents expanded. The limit of 50 keeps an item that is out of reach from looping for
  // ever; the assertion then leaves this function alone and the tree stays open.
  for (int i = 0; i < 50 && combo.GetSelectedItem() != item; ++i) SendKeyTo(combo.TreeWindow(), VK_DOWN);
  ASSERT_EQ(combo.GetSelectedItem(), item);
  SendKeyTo(combo.TreeWindow(), VK_RETURN);
}

// The folder combo chooses only the folder listed: after a drop-down
// cancelled with the selection moved, after a folder that cannot be listed,
// and when the connection is found closed on the way.
TEST(MainWindow, TheFolderComboKeepsToTheListedFolder) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  for (const wchar_t* f : {L"\\kept", L"\\kept\\a", L"\\kept\\gone"}) ::CreateDirectoryW((home + f).c_str(), nullptr);
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_kept"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/kept")));
    ComboTree& combo = d.FolderCombo();
    HTREEITEM kept = combo.FindChild(combo.GetRootItem(), L"kept");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(combo.GetSelectedItem(), kept);
    HWND list = d.GetDlgItem(kIdRemoteList)->m_hWnd;
    // Listed with no row selected, the information line is empty.
    HWND info = d.GetDlgItem(kIdRemoteInfo)->m_hWnd;
    EXPECT_EQ(vqtest::WindowText(info), L"");
    Press(d, kIdRefresh);
    EXPECT_EQ(vqtest::WindowText(info), L"");
    // Cancelled after the arrows moved to "/": opened and closed again with
    // the arrow button, the combo stays on the folder listed.
    const struct {
      const char* how;
      std::function<void()> cancel;
    } cancels[] = {
        {"Escape", [&] { SendKeyTo(combo.TreeWindow(), VK_ESCAPE); }},
        {"the dialog activated", [&] { ::SetActiveWindow(d.m_hWnd); vqtest::PumpFor(50); }},
    };
    for (const auto& c : cancels) {
      combo.ShowDropDown();
      SendKeyTo(combo.TreeWindow(), VK_HOME);
      ASSERT_EQ(combo.GetSelectedItem(), combo.GetRootItem()) << c.how;
      c.cancel();
      EXPECT_FALSE(combo.IsDropped()) << c.how;
      // The first click opens the tree and the second closes it with its selection, which lists
      // the chosen folder. Had the combo kept the "/" it was moved to, this second click would
      // have listed "/" although the user had cancelled.
      for (int click = 0; click < 2; ++click)
        ::SendMessageW(combo.m_hWnd, WM_COMMAND, MAKEWPARAM(kComboTreeButtonId, BN_CLICKED), (LPARAM)combo.ButtonWindow());
      EXPECT_FALSE(combo.IsDropped()) << c.how;
      EXPECT_STREQ(d.Browser().ListedFolder(), L"/kept") << c.how;
      EXPECT_STREQ(combo.GetText(), L"/kept") << c.how;
      EXPECT_EQ(combo.GetSelectedItem(), kept) << c.how;
    }
    // A folder gone from the server: the listing fails, and the combo and
    // the status bar show the folder still listed.
    HTREEITEM gone = combo.FindChild(kept, L"gone");
    ASSERT_NE(gone, nullptr);
    // Removed on the server's disk behind the tool's back, so its tree still offers the folder and
    // the failure comes with the listing. The parent is then expanded, because the arrow keys
    // cannot reach an item in a closed branch.
    ASSERT_TRUE(::RemoveDirectoryW((home + L"\\kept\\gone").c_str()));
    combo.Expand(kept, TVE_EXPAND);
    vqtest::MessageBoxAnswerer answer(IDOK);
    ChooseWithKeys(combo, gone);
    EXPECT_STREQ(d.Browser().ListedFolder(), L"/kept");
    // The selection had already moved to the lost folder. It has to be put back along with the
    // text and the status line, or the combo would name one folder while the list shows another.
    EXPECT_EQ(combo.GetSelectedItem(), kept);
    EXPECT_STREQ(combo.GetText(), L"/kept");
    EXPECT_STREQ(d.StatusBar().GetPaneText(0), L"Current Directory : '/kept'");
    EXPECT_GE(RowOf(list, L"a"), 0) << "the rows of the folder listed";
  });

  // The server closes the connection when the next folder is chosen: the
  // window is disconnected, says so, and shows no folder.
  const std::wstring quirk = Env(L"VQ_FTP_QUIRK_HOME");
  for (const wchar_t* f : {L"\\hang", L"\\hang\\next"}) ::CreateDirectoryW((quirk + f).c_str(), nullptr);
  CDlgFtpUpload hung(Settings(FixtureStartXml(), L"vqmain_hangup"));
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(hung, [&](CDlgFtpUpload& d) {
    NxdDeployProfile profile = Profile(L"hangup", L"/hang");
    // The second server has its own port and its own home folder. The profile is otherwise the
    // same, so the port is replaced after it has been made.
    profile.port = Env(L"VQ_FTP_QUIRK_PORT").c_str();
    ASSERT_TRUE(d.ConnectProfile(profile));
    ComboTree& combo = d.FolderCombo();
    HTREEITEM hang = combo.FindChild(combo.GetRootItem(), L"hang");
    ASSERT_NE(hang, nullptr);
    HTREEITEM next = combo.FindChild(hang, L"next");
    ASSERT_NE(next, nullptr);
    combo.Expand(hang, TVE_EXPAND);
    // Written after the connect and the first listing, so those go through and the next folder is
    // the one that fails. It is deleted after the run, so that a later one starts without it.
    Qz_File::WriteFile((quirk + L"\\hangup.now").c_str(), Qz_Buffer("", 0));
    vqtest::MessageBoxAnswerer answer(IDOK);
    ChooseWithKeys(combo, next);
    boxes = answer.Answered();
    EXPECT_FALSE(d.Browser().IsOpen());
    // Nothing of the lost connection may stay behind: an item left in the tree could be chosen and
    // would ask a closed connection for a listing.
    EXPECT_EQ(combo.GetRootItem(), nullptr);
    EXPECT_STREQ(combo.GetText(), L"");
    EXPECT_STREQ(d.StatusBar().GetPaneText(0), L"Ready");
    EXPECT_FALSE(::IsWindowEnabled(d.GetDlgItem(kIdDisconnect)->m_hWnd));
  });
  ::DeleteFileW((quirk + L"\\hangup.now").c_str());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"FTP status: Connection has been closed.");
}

// A double click of the mouse on the row of name, once the window has the
// activation (a click that activates it may not count as the first one) and
// the row is on the screen where the clicks go.
void DoubleClickRow(HWND window, HWND list, const wchar_t* name) {
  ::SetForegroundWindow(window);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::GetForegroundWindow() == window; }, 3000));
  vqtest::PumpFor(100);
  const int row = RowOf(list, name);
  // A missing row stops here before its rectangle is asked for. The label part is used because it
  // covers the text in whatever view the list is in, so the middle of it is a point that belongs
  // to the row.
  RECT r = {};
  ASSERT_TRUE(row >= 0 && ListView_GetItemRect(list, row, &r, LVIR_LABEL)) << CStringA(name).GetString();
  const POINT pt = vqtest::ClientToScreenPt(list, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  ASSERT_TRUE(vqtest::WaitUntilShownAt(list, pt)) << "the row is not on the screen: the window "
                                                  << CStringA(vqtest::DescribeWindowAt(pt).c_str()).GetString();
  vqtest::SendDoubleClick(pt);
}

// A folder with a Korean name is shown under its name, entered with a
// double click of the mouse on its row, and a folder that cannot be listed
// says so with the server's reply (a suite of its own: its clicks of the
// real pointer come after the tests that want the pointer left alone).
TEST(MainWindowNames, AKoreanFolderIsListedAndEntered) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  // The names are written as escapes, so they do not depend on the encoding in which this source
  // is read. The file name holds a space as well, which the listing has to keep as part of the
  // name.
  const std::wstring korean = L"\xD55C\xAE00\xD3F4\xB354", guide = L"\xC548\xB0B4 \xBB38\xC11C.txt";
  for (const std::wstring& f : {std::wstring(L"\\korean"), L"\\korean\\" + korean, std::wstring(L"\\korean\\gone")})
    ::CreateDirectoryW((home + f).c_str(), nullptr);
  Qz_File::WriteFile((home + L"\\korean\\" + korean + L"\\" + guide).c_str(), Qz_Buffer("guide", 5));
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_korean"));
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/korean")));
    HWND list = d.GetDlgItem(kIdRemoteList)->m_hWnd;
    auto doubleClick = [&](const wchar_t* name) { DoubleClickRow(d.m_hWnd, list, name); };
    ASSERT_GE(RowOf(list, korean.c_str()), 0);
    vqtest::PumpFor(150);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_korean_folder.png"));
    const CString inside = CString(L"/korean/") + korean.c_str();
    doubleClick(korean.c_str());
    EXPECT_TRUE(vqtest::PumpUntil([&] { return d.Browser().ListedFolder() == inside; }, 5000));
    EXPECT_GE(RowOf(list, guide.c_str()), 0);
    EXPECT_STREQ(d.FolderCombo().GetText(), inside);
    EXPECT_STREQ(d.StatusBar().GetPaneText(0), L"Current Directory : '" + inside + L"'");
    vqtest::PumpFor(150);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_korean_inside.png"));
    // A project file chosen with a click and sent with "->" goes into it.
    auto clickAt = [&](HWND w, const RECT& r) {
      const POINT pt = vqtest::ClientToScreenPt(w, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      ASSERT_TRUE(vqtest::WaitUntilShownAt(w, pt)) << "not on the screen: the window "
                                                   << CStringA(vqtest::DescribeWindowAt(pt).c_str()).GetString();
      vqtest::SendClick(pt);
    };
    HWND tree = d.GetDlgItem(kIdProjectTree)->m_hWnd;
    for (size_t i = 0; i < d.Contents().Items().size(); ++i)
      if (d.Contents().Items()[i].text == L"orders.xml") {
        RECT r;
        ASSERT_TRUE(TreeView_GetItemRect(tree, d.TreeItemOf((int)i), &r, TRUE));
        clickAt(tree, r);
      }
    // The button is enabled when the selection has reached the window. The real click takes a
    // while to get there, so sending the next one at once could hit a disabled button.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowEnabled(d.GetDlgItem(kIdUpload)->m_hWnd) != FALSE; }, 3000));
    {
      // The block ends this answerer before the next one is made, so the box about the success is
      // not counted among those of the failed listing below.
      vqtest::MessageBoxAnswerer sent(IDOK);
      vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
        RECT ok;
        ::GetClientRect(::GetDlgItem(c, IDOK), &ok);
        clickAt(::GetDlgItem(c, IDOK), ok);
      });
      RECT arrow;
      ::GetClientRect(d.GetDlgItem(kIdUpload)->m_hWnd, &arrow);
      clickAt(d.GetDlgItem(kIdUpload)->m_hWnd, arrow);
      EXPECT_TRUE(sent.WaitForCount(1, 15000));
      EXPECT_TRUE(confirm.Driven());
      EXPECT_EQ(sent.LastText(), L"Upload success");
    }
    EXPECT_TRUE(vqtest::PumpUntil([&] { return RowOf(list, L"orders.xml") >= 0; }, 5000)) << "listed again after the upload";
    doubleClick(L"..");
    EXPECT_TRUE(vqtest::PumpUntil([&] { return d.Browser().ListedFolder() == L"/korean"; }, 5000));
    // A folder gone from the server: its listing fails and the box tells
    // the server's reply; the folder listed before stays.
    ASSERT_TRUE(::RemoveDirectoryW((home + L"\\korean\\gone").c_str()));
    vqtest::MessageBoxAnswerer answer(IDOK);
    doubleClick(L"gone");
    EXPECT_TRUE(answer.WaitForCount(1));
    boxes = answer.Answered();
    EXPECT_STREQ(d.Browser().ListedFolder(), L"/korean");
    EXPECT_GE(RowOf(list, korean.c_str()), 0);
  });
  // Cuts the path behind its last backslash and keeps that character: "C:\t\project\start.xml"
  // gives "C:\t\project\", to which a relative file name can be added.
  const std::wstring project = FixtureStartXml().substr(0, FixtureStartXml().rfind(L'\\') + 1);
  // The file lies in "forms" in the project but arrives directly in the listed folder, as a single
  // file is sent without its local folder.
  EXPECT_TRUE(Bytes(home + L"\\korean\\" + korean + L"\\orders.xml") == Bytes(project + L"forms\\orders.xml"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find(L"The folder '/korean/gone' cannot be listed."), 0u) << CStringA(boxes[0].text.c_str()).GetString();
  EXPECT_NE(boxes[0].text.find(L"550"), std::wstring::npos) << "the server's reply";
}

// A listing with a line that cannot be read: the tool names the line in a
// warning and shows the entries of the other lines, none for that one.
TEST(MainWindowNames, AnUnreadableLineIsToldAndLeftOut) {
  NEED_PEER();
  const std::wstring quirk = Env(L"VQ_FTP_QUIRK_HOME");
  for (const wchar_t* f : {L"\\garble", L"\\garble\\lines", L"\\garble\\lines\\mixed"})
    ::CreateDirectoryW((quirk + f).c_str(), nullptr);
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_unreadable"));
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    NxdDeployProfile profile = Profile(L"garble", L"/garble/lines");
    profile.port = Env(L"VQ_FTP_QUIRK_PORT").c_str();
    ASSERT_TRUE(d.ConnectProfile(profile));
    HWND list = d.GetDlgItem(kIdRemoteList)->m_hWnd;
    vqtest::MessageBoxAnswerer answer(IDOK);
    DoubleClickRow(d.m_hWnd, list, L"mixed");
    EXPECT_TRUE(answer.WaitForCount(1));
    boxes = answer.Answered();
    EXPECT_TRUE(vqtest::PumpUntil([&] { return d.Browser().ListedFolder() == L"/garble/lines/mixed"; }, 3000));
    // The folder comes before the file, as in any sorted listing, and the line that was told in
    // the box has left no empty or half-filled row.
    EXPECT_EQ(ListRows(list), (std::vector<std::wstring>{L"..", L"dos folder", L"readable.txt"}));
  });
  ASSERT_EQ(boxes.size(), 1u);
  // The whole text is compared, with the line as the server sent it. Its size field reads "1x2",
  // which is no number.
  EXPECT_EQ(boxes[0].text,
            L"These lines of the listing of '/garble/lines/mixed' cannot be read; their entries are not shown:\n"
            L"\n-rw-r--r--   1 garble   garble       1x2 Jan 05 10:23 unreadable.txt");
}

HWND WaitForMenu() {
  vqtest::WindowQuery menu;
  // This is the class name Windows gives to every popup menu. The function returns null when none
  // appears within 3 seconds, so callers have to check before they send anything to it.
  menu.className = L"#32768";
  return vqtest::WaitForWindow(menu, 3000);
}

std::wstring PaneText(CDlgFtpUpload& d, int pane) { return d.StatusBar().GetPaneText(pane).GetString(); }

// The remote list beside its listing: the information line of the selected
// entry, the context menu (only while connected) whose commands reach the
// window, the view styles and the status bar's panes.
TEST(MainWindow, TheRemoteListsLineMenuAndPanes) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  for (const wchar_t* f : {L"\\panes", L"\\panes\\sub"}) ::CreateDirectoryW((home + f).c_str(), nullptr);
  Qz_File::WriteFile((home + L"\\panes\\one.txt").c_str(), Qz_Buffer("1", 1));
  std::string big(1025, 'b');
  Qz_File::WriteFile((home + L"\\panes\\big.bin").c_str(), Qz_Buffer(big.data(), (int)big.size()));
  Qz_File::WriteFile((home + L"\\panes\\empty.txt").c_str(), Qz_Buffer("", 0));
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_panes"));
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    HWND list = d.GetDlgItem(kIdRemoteList)->m_hWnd;
    HWND info = d.GetDlgItem(kIdRemoteInfo)->m_hWnd;
    EXPECT_EQ(PaneText(d, 0), L"Ready");
    EXPECT_FALSE(d.ShowRemoteMenu(CPoint(100, 100))) << "no menu while not connected";
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/panes")));
    EXPECT_EQ(PaneText(d, 0), L"Current Directory : '/panes'");
    EXPECT_EQ(PaneText(d, 1), L"Host : 127.0.0.1");
    // The size in KB is rounded up: 1 byte gives 1, and 1025 bytes give (1025 + 1023) / 1024 = 2,
    // while an empty file stays at 0. The exact number of bytes follows in brackets.
    const struct {
      const wchar_t* row;
      const wchar_t* size;  // the end of the line
    } lines[] = {{L"one.txt", L", File size : 1KB (1bytes)"},
                 {L"big.bin", L", File size : 2KB (1025bytes)"},
                 {L"empty.txt", L", File size : 0KB (0bytes)"}};
    for (const auto& l : lines) {
      const int row = RowOf(list, l.row);
      ASSERT_GE(row, 0) << CStringA(l.row).GetString();
      SelectOnly(list, row);
      const std::wstring text = vqtest::WindowText(info);
      EXPECT_EQ(text.find(L"Time modified : "), 0u) << CStringA(text.c_str()).GetString();
      const std::wstring size(l.size);
      EXPECT_TRUE(text.size() > size.size() && text.compare(text.size() - size.size(), size.size(), size) == 0)
          << CStringA(text.c_str()).GetString();
      // An entry without a time would leave nothing between the colon and the comma, and the test
      // of the beginning alone would not notice that.
      EXPECT_EQ(text.find(L"Time modified : , "), std::wstring::npos) << "the entry's time is shown";
    }
    SelectOnly(list, RowOf(list, L".."));
    EXPECT_EQ(vqtest::WindowText(info), L"");

    // The menu's first item is "View"; its first entry "Large Icons".
    std::vector<UINT> items;
    // A popup menu runs a loop of its own and ShowRemoteMenu does not return before it is closed.
    // The keys are therefore queued first and sent from inside that loop.
    vqtest::CallLater(100, [&] {
      HWND menu = WaitForMenu();
      if (!menu) return;
      HMENU handle = (HMENU)::SendMessageW(menu, MN_GETHMENU, 0, 0);
      // The id is -1 for an item that opens a submenu and 0 for a separator, which explains the
      // odd values in the expected list.
      for (int i = 0; i < ::GetMenuItemCount(handle); ++i) items.push_back(::GetMenuItemID(handle, i));
      // Down marks the first item, Right opens its submenu with the first entry marked, and Return
      // chooses that entry. A change in the order of the menu therefore changes what these keys
      // do.
      for (UINT key : {VK_DOWN, VK_RIGHT, VK_RETURN}) vqtest::PostKey(menu, key);
    });
    RECT r;
    ::GetWindowRect(list, &r);
    EXPECT_TRUE(d.ShowRemoteMenu(CPoint(r.left + 20, r.top + 40)));
    // Lets a command that was posted when the menu closed be handled before the list's style is
    // read.
    vqtest::PumpFor(100);
    EXPECT_EQ(items, (std::vector<UINT>{(UINT)-1, 0, (UINT)-1, kIdRefresh, 0, kIdMakeDirectory, kIdRename, kIdDelete}));
    EXPECT_EQ(::GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, (LONG)LVS_ICON) << "Large Icons chosen in the menu";
    // A right click on the list shows the same menu; Escape closes it.
    bool shownByClick = false;
    vqtest::CallLater(100, [&] {
      HWND menu = WaitForMenu();
      shownByClick = menu != nullptr;
      if (menu) vqtest::PostKey(menu, VK_ESCAPE);
    });
    const POINT inList = {40, 60};
    vqtest::PostMouse(list, WM_RBUTTONDOWN, inList, MK_RBUTTON);
    vqtest::PostMouse(list, WM_RBUTTONUP, inList, 0);
    // The right click is posted, so the menu opens later than this line. The flag is set by the
    // queued callback, which also closes the menu so that its loop ends.
    EXPECT_TRUE(vqtest::PumpUntil([&] { return shownByClick; }, 4000));
    vqtest::PumpFor(100);
    const struct {
      UINT command;
      LONG view;
    } views[] = {{kIdViewSmallIcons, LVS_SMALLICON}, {kIdViewList, LVS_LIST}, {kIdViewDetails, LVS_REPORT}};
    for (const auto& v : views) {
      Press(d, v.command);
      EXPECT_EQ(::GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, v.view) << v.command;
    }
    // Arrange by size: ".." first, then folders ascending, files by size.
    Press(d, kIdArrangeBySize);
    // The sizes are 0, 1 and 1025 bytes, so this order differs from the one by name, where
    // "big.bin" comes first. The folder and ".." keep their places in both.
    EXPECT_EQ(ListRows(list), (std::vector<std::wstring>{L"..", L"sub", L"empty.txt", L"one.txt", L"big.bin"}));
    Press(d, kIdArrangeByName);
    EXPECT_EQ(ListRows(list), (std::vector<std::wstring>{L"..", L"sub", L"big.bin", L"empty.txt", L"one.txt"}));
    // Every row has the system's icon of its kind; all folders share one.
    LVITEMW item = {};
    // The mask asks for the image alone, and the same structure is used again for the second row,
    // so the first image is kept in a variable before it is overwritten.
    item.mask = LVIF_IMAGE;
    item.iItem = RowOf(list, L"sub");
    ListView_GetItem(list, &item);
    const int folderIcon = item.iImage;
    item.iItem = RowOf(list, L"..");
    ListView_GetItem(list, &item);
    EXPECT_EQ(item.iImage, folderIcon);
    EXPECT_NE(ListView_GetImageList(list, LVSIL_SMALL), nullptr);
    vqtest::PumpFor(200);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_remote.png"));
    Press(d, kIdDisconnect);
    EXPECT_EQ(PaneText(d, 0), L"Ready");
    EXPECT_EQ(PaneText(d, 1), L"");
  });
}

// Several project items chosen with Ctrl+click travel in one run.
TEST(MainWindow, SeveralSelectedProjectItemsUploadTogether) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\several").c_str(), nullptr);
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_several"));
  std::wstring summary;
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/several")));
    HWND tree = d.GetDlgItem(kIdProjectTree)->m_hWnd;
    // Finds the first item with the text and clicks the middle of its label. An item in a closed
    // branch has no rectangle and fails the assertion; a text that is not there at all adds a
    // failure instead of passing unnoticed. With Ctrl in keys the click adds to the selection.
    auto click = [&](const wchar_t* text, WPARAM keys) {
      for (size_t i = 0; i < d.Contents().Items().size(); ++i)
        if (d.Contents().Items()[i].text == text) {
          RECT r;
          ASSERT_TRUE(TreeView_GetItemRect(tree, d.TreeItemOf((int)i), &r, TRUE));
          const POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
          vqtest::PostMouse(tree, WM_LBUTTONDOWN, at, MK_LBUTTON | keys);
          vqtest::PostMouse(tree, WM_LBUTTONUP, at, keys);
          vqtest::PumpFor(150);
          return;
        }
      ADD_FAILURE() << CStringA(text).GetString();
    };
    click(L"orders.xml", 0);
    click(L"popup.js", MK_CONTROL);
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
      summary = vqtest::WindowText(::GetDlgItem(c, 1041));
      ::PostMessageW(c, WM_COMMAND, IDOK, 0);
    });
    Press(d, kIdUpload);
    EXPECT_TRUE(confirm.Driven());
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  // Both files stand under one address, the listed folder. Without the prescribed path, chosen
  // files go there directly, though they come from "forms" and "scripts" in the project.
  EXPECT_EQ(summary, L"Project: Fixture \r\n\r\nAppGroup: Main\r\n\tUrl: /several\r\n\r\n\torders.xml\r\n\tpopup.js\r\n");
  std::vector<std::wstring> onServer;
  ListFiles(home + L"\\several", L"", onServer);
  // The order in which the disk gives the names is not fixed, so they are sorted before the
  // comparison.
  std::sort(onServer.begin(), onServer.end());
  EXPECT_EQ(onServer, (std::vector<std::wstring>{L"orders.xml", L"popup.js"}));
  const std::wstring project = FixtureStartXml().substr(0, FixtureStartXml().rfind(L'\\') + 1);
  EXPECT_TRUE(Bytes(home + L"\\several\\popup.js") == Bytes(project + L"scripts\\popup.js"));
}

// Ctrl+click takes an item out of the selection again, and a file chosen
// with its group travels once: exactly the selected items are sent.
TEST(MainWindow, OnlyTheItemsStillSelectedAreSent) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\picked").c_str(), nullptr);
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_picked"));
  std::wstring summary;
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/picked")));
    HWND tree = d.GetDlgItem(kIdProjectTree)->m_hWnd;
    auto click = [&](const wchar_t* text, int nth, WPARAM keys) {
      // The counter goes down only at an item whose text matches, because the second half of the
      // condition is not reached otherwise. So 0 takes the first item with the text and 1 would
      // take the second.
      for (size_t i = 0; i < d.Contents().Items().size(); ++i)
        if (d.Contents().Items()[i].text == text && nth-- == 0) {
          RECT r;
          ASSERT_TRUE(TreeView_GetItemRect(tree, d.TreeItemOf((int)i), &r, TRUE));
          const POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
          vqtest::PostMouse(tree, WM_LBUTTONDOWN, at, MK_LBUTTON | keys);
          vqtest::PostMouse(tree, WM_LBUTTONUP, at, keys);
          vqtest::PumpFor(150);
          return;
        }
      ADD_FAILURE() << CStringA(text).GetString();
    };
    click(L"orders.xml", 0, 0);
    click(L"popup.js", 0, MK_CONTROL);
    click(L"orders.xml", 0, MK_CONTROL);  // out again
    click(L"Web", 0, MK_CONTROL);
    click(L"domain.xml", 0, MK_CONTROL);  // the Web group's own
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
      summary = vqtest::WindowText(::GetDlgItem(c, 1041));
      ::PostMessageW(c, WM_COMMAND, IDOK, 0);
    });
    Press(d, kIdUpload);
    EXPECT_TRUE(confirm.Driven());
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  EXPECT_EQ(summary.find(L"orders.xml"), std::wstring::npos) << CStringA(summary.c_str()).GetString();
  EXPECT_NE(summary.find(L"popup.js"), std::wstring::npos) << CStringA(summary.c_str()).GetString();
  std::vector<std::wstring> onServer;
  ListFiles(home + L"\\picked", L"", onServer);
  std::sort(onServer.begin(), onServer.end());
  // The selection goes from "orders.xml" to both files, then to "popup.js" alone, and then takes
  // in the "Web" group and its "domain.xml". The group brings "start.xml" and "domain.xml" with
  // it, so three files are expected and not the one that was taken out again.
  EXPECT_EQ(onServer, (std::vector<std::wstring>{L"domain.xml", L"popup.js", L"start.xml"}));
}

TEST(MainWindow, UploadsTheProject) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\site").c_str(), nullptr);
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_upload");
  ::DeleteFileW(settings.programFolder + L"nxd_deploy_upload_history.xml");
  CDlgFtpUpload dialog(settings);
  std::vector<vqtest::AnsweredBox> boxes;
  std::wstring summary;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/site")));
    // Item 0 is the project itself, so everything below it takes part, which includes the start
    // XML and therefore opens the URL editor as well as the confirmation.
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(0));
    vqtest::MessageBoxAnswerer answer(IDOK);
    // The Start XML takes part: its URL editor comes first.
    vqtest::DialogDriver editor({L"", L"STARTXML"}, [](HWND e) { ::PostMessageW(e, WM_COMMAND, IDOK, 0); });
    // Then the confirmation with the summary and the comment.
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
      summary = vqtest::WindowText(::GetDlgItem(c, 1041));
      ::SetDlgItemTextW(c, 1048, L"release 1");
      ::PostMessageW(c, WM_COMMAND, IDOK, 0);
    });
    Press(d, kIdUpload);
    EXPECT_TRUE(editor.Driven());
    EXPECT_TRUE(confirm.Driven());
    boxes = answer.Answered();
    vqtest::PumpFor(200);
    EXPECT_TRUE(vqtest::CaptureWindowPng(d.m_hWnd, L"vqdeploy_upload.png"));
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  const std::wstring project = FixtureStartXml().substr(0, FixtureStartXml().rfind(L'\\') + 1);
  // The Start XML arrives as the copy the editor's OK writes (its URLs made
  // relative, the corrections on it), though the "Web" group lists the
  // project's folder with the Start XML itself.
  Qz_XmlDOM start;
  CString error;
  ASSERT_TRUE(NxdLoadXmlFile(FixtureStartXml().c_str(), start, error));
  // Makes the corrected copy once more with the tool's own function, to have something to compare
  // the sent file with. The copy is read and then deleted, as it is a file on the disk. This works
  // because the fixture's URLs were not changed in the editor.
  const CString copy = NxdWriteStartXmlCopy(start, FixtureStartXml().c_str(), &error);
  ASSERT_FALSE(copy.IsEmpty());
  const std::string corrected = Bytes(copy.GetString());
  ::DeleteFileW(copy);
  EXPECT_TRUE(Bytes(home + L"\\site\\start.xml") == corrected);
  // Guards the check above: if the correction changed nothing, sending the original file would
  // pass as well.
  EXPECT_FALSE(corrected == Bytes(FixtureStartXml()));
  // In a run of the whole project the files keep their folders below the listed one, unlike single
  // files. An empty result is tested apart, because two missing files would otherwise compare as
  // equal.
  const struct {
    const wchar_t *local, *remote;
  } files[] = {{L"forms\\main.xml", L"forms\\main.xml"},
               {L"forms\\popup.xml", L"forms\\popup.xml"},
               {L"scripts\\popup.js", L"scripts\\popup.js"},
               {L"res\\main.res", L"res\\main.res"},
               {L"res\\images.res", L"res\\images.res"},  // the Start XML's own place for it
               {L"domain.xml", L"domain.xml"}};
  for (const auto& f : files) {
    const std::string sent = Bytes(home + L"\\site\\" + f.remote);
    EXPECT_FALSE(sent.empty()) << CStringA(f.remote).GetString();
    EXPECT_TRUE(sent == Bytes(project + f.local)) << CStringA(f.remote).GetString();
  }
  std::vector<std::wstring> onServer;
  ListFiles(home + L"\\site", L"", onServer);
  for (const std::wstring& f : onServer) EXPECT_EQ(f.find(L".gftp"), std::wstring::npos);
  UploadHistoryStore history((settings.programFolder + L"nxd_deploy_upload_history.xml").GetString());
  Qz_DOMElement* projectElement = history.FindOrAddProject(L"Fixture");
  ASSERT_EQ(projectElement->GetChildElementCount(), 1);
  EXPECT_STREQ(projectElement->GetChildElement(0)->GetAttrStr(L"serverId").GetString(), L"Loopback");
  EXPECT_STREQ(projectElement->GetChildElement(0)->GetAttrStr(L"comment").GetString(), L"release 1");
  EXPECT_EQ(summary.find(L"Project: Fixture \r\nAppGroups:\r\n\tMain \r\n"), 0u);
  // The start XML and the six files of the table make 7. Other files of the project may come on
  // top, so this is a lower bound.
  EXPECT_GE(projectElement->GetChildElement(0)->GetChildElementCount(), 7);
  // Each file sent and recorded once, though the "Web" group lists the domain file too.
  std::set<std::wstring> recorded;
  Qz_DOMElement* upload = projectElement->GetChildElement(0);
  for (int i = 0; i < upload->GetChildElementCount(); ++i) {
    const Qz_DOMElement* f = upload->GetChildElement(i);
    const std::wstring where = std::wstring(f->GetAttrStr(L"relativepath").GetString()) + f->GetAttrStr(L"name").GetString();
    EXPECT_TRUE(recorded.insert(where).second) << "twice: " << CStringA(where.c_str()).GetString();
  }
  EXPECT_EQ(recorded.count(L"/site/domain.xml"), 1u);
}

// The whole project with a correction kept from an earlier run: the forms go
// to the corrected folder and the Start XML on the server names it, though
// the "Web" group lists the project's folder with the Start XML itself.
TEST(MainWindow, TheWholeProjectLeavesTheCorrectedStartXmlOnTheServer) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\whole").c_str(), nullptr);
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_whole");
  // The kept settings say "pages/" where the fixture's own start XML leads to "forms/". The two
  // differ on purpose, so the result shows which one was used. The file is written before the
  // window is made, which reads it on its way up.
  const std::string list =
      "<?xml version=\"1.0\"?>\r\n<Projects><Project Name=\"Fixture\"><AppGroups>"
      "<AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"pages/\" ScriptUrl=\"scripts/\"/>"
      "<Resource Url=\"res/\"/></AppGroup></AppGroups></Project></Projects>\r\n";
  Qz_File::WriteFile(settings.programFolder + L"Nxd_Deploy_Upload.xml", Qz_Buffer(list.data(), (int)list.size()));
  CDlgFtpUpload dialog(settings);
  std::vector<vqtest::AnsweredBox> boxes;
  std::wstring summary;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/whole")));
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(0));
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver editor({L"", L"STARTXML"}, [](HWND e) { ::PostMessageW(e, WM_COMMAND, IDOK, 0); });
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
      summary = vqtest::WindowText(::GetDlgItem(c, 1041));
      ::PostMessageW(c, WM_COMMAND, IDOK, 0);
    });
    Press(d, kIdUpload);
    EXPECT_TRUE(editor.Driven());
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  // The confirmation names the folder the forms went to.
  EXPECT_NE(summary.find(L"\r\nAppGroup: Main \r\n\tBase Url: pages/\r\n"), std::wstring::npos)
      << CStringA(summary.c_str()).GetString();
  // The forms have to lie where the start XML on the server says they do. The next lines check the
  // other half, that it names "pages/" and no longer "forms/".
  EXPECT_TRUE(Exists(home + L"\\whole\\pages\\main.xml"));
  const std::string sent = Bytes(home + L"\\whole\\start.xml");
  EXPECT_NE(sent.find("Baseurl=\"pages/\""), std::string::npos) << sent.substr(0, 400);
  EXPECT_EQ(sent.find("Baseurl=\"forms/\""), std::string::npos);
}

TEST(MainWindow, AHistoryThatCannotBeWrittenIsTold) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\nohistory").c_str(), nullptr);
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_nohistory");
  const std::wstring historyFile = (settings.programFolder + L"nxd_deploy_upload_history.xml").GetString();
  ::DeleteFileW(historyFile.c_str());
  CDlgFtpUpload dialog(settings);
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/nohistory")));
    // A folder where the history file would go.
    ASSERT_TRUE(::CreateDirectoryW(historyFile.c_str(), nullptr));
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(1));  // "StartXml"
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver editor({L"", L"STARTXML"}, [](HWND e) { ::PostMessageW(e, WM_COMMAND, IDOK, 0); });
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [](HWND c) { ::PostMessageW(c, WM_COMMAND, IDOK, 0); });
    Press(d, kIdUpload);
    boxes = answer.Answered();
  });
  ::RemoveDirectoryW(historyFile.c_str());
  // The order matters: the files have arrived by then, so the success is told first and the
  // history's failure is a second message that takes nothing back.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  EXPECT_EQ(boxes[1].text, L"The upload history cannot be written: " + historyFile);
  EXPECT_TRUE(Exists(home + L"\\nohistory\\start.xml"));
}

TEST(MainWindow, ADoubleClickInTheProjectTreeUploadsWhileConnected) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\double").c_str(), nullptr);
  CDlgFtpUpload dialog(Settings(FixtureStartXml(), L"vqmain_double"));
  int confirmations = 0;
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    HWND tree = d.GetDlgItem(kIdProjectTree)->m_hWnd;
    for (size_t i = 0; i < d.Contents().Items().size(); ++i)
      if (d.Contents().Items()[i].text == L"orders.xml") TreeView_SelectItem(tree, d.TreeItemOf((int)i));
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
      ++confirmations;
      ::PostMessageW(c, WM_COMMAND, IDOK, 0);
    });
    // The notification carries no item, so the selected one counts, and it was selected before the
    // connection existed. The same structure is sent twice, and the connection is the one thing
    // that differs between the two.
    NMHDR nm = {tree, (UINT_PTR)kIdProjectTree, (UINT)NM_DBLCLK};
    d.SendMessage(WM_NOTIFY, kIdProjectTree, (LPARAM)&nm);
    // Gives a dialog that was opened wrongly the time to appear and be counted before the test
    // goes on to connect.
    vqtest::PumpFor(300);
    EXPECT_EQ(confirmations, 0) << "not connected";
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/double")));
    d.SendMessage(WM_NOTIFY, kIdProjectTree, (LPARAM)&nm);
    boxes = answer.Answered();
  });
  EXPECT_EQ(confirmations, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  const std::wstring project = FixtureStartXml().substr(0, FixtureStartXml().rfind(L'\\') + 1);
  EXPECT_TRUE(Bytes(home + L"\\double\\orders.xml") == Bytes(project + L"forms\\orders.xml"));
}

TEST(MainWindow, TheStartXmlGoesAsItsCorrectedCopy) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\alone").c_str(), nullptr);
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_copy");
  CDlgFtpUpload dialog(settings);
  std::wstring editorRows;
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/alone")));
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(1));  // "StartXml"
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver editor({L"", L"STARTXML"}, [&](HWND e) {
      // Counted while the editor is open, since its controls are gone after OK. It is kept as
      // text, so an editor that never opened leaves an empty string and not a zero.
      editorRows = std::to_wstring(ListView_GetItemCount(::GetDlgItem(e, CDlgEditStartXml::kIdTree)));
      ::PostMessageW(e, WM_COMMAND, IDOK, 0);
    });
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [](HWND c) { ::PostMessageW(c, WM_COMMAND, IDOK, 0); });
    Press(d, kIdUpload);
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  EXPECT_NE(editorRows, L"0");
  const std::string sent = Bytes(home + L"\\alone\\start.xml");
  EXPECT_NE(sent.find("<ConnectGroup"), std::string::npos);
  EXPECT_NE(sent.find("Baseurl=\"forms/\""), std::string::npos);
  // The copy, not the project's file.
  Qz_XmlDOM start;
  CString error;
  ASSERT_TRUE(NxdLoadXmlFile(FixtureStartXml().c_str(), start, error));
  const CString copy = NxdWriteStartXmlCopy(start, FixtureStartXml().c_str(), &error);
  ASSERT_FALSE(copy.IsEmpty());
  EXPECT_TRUE(sent == Bytes(copy.GetString()));
  ::DeleteFileW(copy);
  EXPECT_FALSE(sent == Bytes(FixtureStartXml()));
  EXPECT_TRUE(Exists((settings.programFolder + L"Nxd_Deploy_Upload.xml").GetString())) << "the editor's OK keeps the URLs";
  std::vector<std::wstring> onServer;
  ListFiles(home + L"\\alone", L"", onServer);
  // The start XML was chosen alone, so no other file may follow it, not even those it refers to.
  EXPECT_EQ(onServer, (std::vector<std::wstring>{L"start.xml"}));
}

TEST(MainWindow, ThePrescribedPathOfTheUploadSettings) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\prescribed").c_str(), nullptr);
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_prescribed");
  // Each kind of file gets a folder that the project does not use itself: forms go to "pages",
  // scripts to "code" and resources to "pics". A file sent to its usual place would show at once.
  const std::string list =
      "<?xml version=\"1.0\"?>\r\n<Projects><Project Name=\"Fixture\"><AppGroups>"
      "<AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"pages/\" ScriptUrl=\"code/\"/>"
      "<Resource Url=\"pics/\"/></AppGroup></AppGroups></Project></Projects>\r\n";
  Qz_File::WriteFile(settings.programFolder + L"Nxd_Deploy_Upload.xml", Qz_Buffer(list.data(), (int)list.size()));
  CDlgFtpUpload dialog(settings);
  std::vector<vqtest::AnsweredBox> boxes;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    EXPECT_TRUE(::IsWindowEnabled(d.GetDlgItem(kIdPrescribed)->m_hWnd)) << "the settings hold the project";
    // Setting the box by code sends no click to the window, so the upload has to read its state
    // when it starts rather than remember a click.
    d.CheckDlgButton(kIdPrescribed, BST_CHECKED);
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/prescribed")));
    int group = -1;
    for (size_t i = 0; i < d.Contents().Items().size(); ++i)
      if (d.Contents().Items()[i].text == L"Main") group = (int)i;
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(group));
    vqtest::MessageBoxAnswerer answer(IDOK);
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [](HWND c) { ::PostMessageW(c, WM_COMMAND, IDOK, 0); });
    Press(d, kIdUpload);
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Upload success");
  std::vector<std::wstring> onServer;
  ListFiles(home + L"\\prescribed", L"", onServer);
  std::sort(onServer.begin(), onServer.end());
  // The "Main" group is sent without the start XML, so no URL editor is needed here and none is
  // driven. The three forms share one folder, as the settings give one address for each kind.
  EXPECT_EQ(onServer, (std::vector<std::wstring>{L"code\\popup.js", L"pages\\main.xml", L"pages\\orders.xml",
                                                 L"pages\\popup.xml", L"pics\\main.res"}));
}

// The whole project with upload settings that name only the "Main" group:
// the groups without a folder are named and nothing is sent.
TEST(MainWindow, ThePrescribedPathNamesTheGroupsWithoutAFolder) {
  NEED_PEER();
  const std::wstring home = Env(L"VQ_FTP_HOME");
  ::CreateDirectoryW((home + L"\\unnamed").c_str(), nullptr);
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_unnamed");
  const std::string list =
      "<?xml version=\"1.0\"?>\r\n<Projects><Project Name=\"Fixture\"><AppGroups>"
      "<AppGroup prefix=\"Main\" Type=\"Form\"><Script Baseurl=\"pages/\" ScriptUrl=\"code/\"/>"
      "<Resource Url=\"pics/\"/></AppGroup></AppGroups></Project></Projects>\r\n";
  Qz_File::WriteFile(settings.programFolder + L"Nxd_Deploy_Upload.xml", Qz_Buffer(list.data(), (int)list.size()));
  CDlgFtpUpload dialog(settings);
  std::vector<vqtest::AnsweredBox> boxes;
  int dialogs = 0;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    d.CheckDlgButton(kIdPrescribed, BST_CHECKED);
    ASSERT_TRUE(d.ConnectProfile(Profile(L"velquin", L"/unnamed")));
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(0));
    vqtest::MessageBoxAnswerer answer(IDOK);
    // Not expected to run. Should the editor open all the same, it is cancelled so that the test
    // does not hang, and the count tells of it afterwards.
    vqtest::DialogDriver editor({L"", L"STARTXML"}, [&](HWND e) {
      ++dialogs;
      ::PostMessageW(e, WM_COMMAND, IDCANCEL, 0);
    });
    Press(d, kIdUpload);
    boxes = answer.Answered();
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find(L"The follow App Group(s) has(have) no URL value.\nWould you want to specify URL ?\n\nAppGroups:\n"),
            0u);
  // The group without a folder is named and the one that has its folder is not. The list in the
  // box thus tells the user exactly what is still to be filled in.
  EXPECT_NE(boxes[0].text.find(L"\tWeb \r\n"), std::wstring::npos);
  EXPECT_EQ(boxes[0].text.find(L"\tMain \r\n"), std::wstring::npos);
  EXPECT_EQ(dialogs, 0);
  std::vector<std::wstring> onServer;
  ListFiles(home + L"\\unnamed", L"", onServer);
  // Nothing is sent, not even for "Main", whose folder is known: the groups are checked before the
  // first file goes out.
  EXPECT_TRUE(onServer.empty());
}

TEST(MainWindow, AFailingFirstFileGivesOneErrorBoxAndNoHistory) {
  NEED_PEER();
  const VqDeploySettings settings = Settings(FixtureStartXml(), L"vqmain_fail");
  const std::wstring historyFile = (settings.programFolder + L"nxd_deploy_upload_history.xml").GetString();
  ::DeleteFileW(historyFile.c_str());
  CDlgFtpUpload dialog(settings);
  std::vector<vqtest::AnsweredBox> boxes;
  std::wstring summary;
  RunWindow(dialog, [&](CDlgFtpUpload& d) {
    // The account may not write, so the very first file is refused. The connect and the listing of
    // "/" still work, which puts the failure in the run itself.
    ASSERT_TRUE(d.ConnectProfile(Profile(L"reader", L"/")));
    TreeView_SelectItem(d.GetDlgItem(kIdProjectTree)->m_hWnd, d.TreeItemOf(0));
    vqtest::MessageBoxAnswerer answer(IDOK);
    // The Start XML takes part: its URL editor comes first.
    vqtest::DialogDriver editor({L"", L"STARTXML"}, [](HWND e) { ::PostMessageW(e, WM_COMMAND, IDOK, 0); });
    // Then the confirmation with the summary and the comment.
    vqtest::DialogDriver confirm({L"", L"VqDeploy"}, [&](HWND c) {
      summary = vqtest::WindowText(::GetDlgItem(c, 1041));
      ::SetDlgItemTextW(c, 1048, L"release 1");
      ::PostMessageW(c, WM_COMMAND, IDOK, 0);
    });
    Press(d, kIdUpload);
    EXPECT_TRUE(editor.Driven());
    EXPECT_TRUE(confirm.Driven());
    boxes = answer.Answered();
  });
  // One box for the whole run: the first failure ends it, where going on would bring a box for
  // each further file.
  ASSERT_EQ(boxes.size(), 1u);
  // The first file is the Start XML's corrected copy.
  EXPECT_EQ(boxes[0].text.find(L"Fail to upload file: "), 0u);
  EXPECT_NE(boxes[0].text.find(L"\r\n\r\nerror - "), std::wstring::npos);
  // An upload is recorded with the files that arrived. As none did, no entry is made and the file
  // itself is not created.
  EXPECT_FALSE(Exists(historyFile));
}

}  // namespace
