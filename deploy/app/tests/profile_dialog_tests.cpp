// "Select FTP Server" driven by messages on real profile files: new names,
// removing one of two profiles of one name, Cancel leaving the file as it
// was, OK storing the password protected (an old plain one too), a file
// that does not read whole never written, a double click connecting
// with what was typed kept, and the login test on the
// profile's port against a loopback FTP server of Debian's pyftpdlib.
#include "VqProfileChooser.h"

#include <gtest/gtest.h>
#include <tk/controls.h>

#include <qz/QzFile.h>

#include <VqTestSupport.h>

#include <memory>
#include <functional>
#include <string>

namespace {

class CProfileTestApp : public CWinApp {
 public:
  CProfileTestApp() : CWinApp(L"VqDeployProfileTests") {}
};
// MFC expects one application object to exist before a dialog runs, and constructing it as a
// global registers it before the first test starts.
CProfileTestApp theApp;

std::wstring Env(const wchar_t* name) {
  // An unset variable gives a null pointer, which must not reach the wstring constructor; callers
  // see unset and empty alike.
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

std::string Bytes(const std::wstring& path) {
  Qz_Buffer b;
  // The length is passed explicitly so that zero bytes in the file do not cut the string short; a
  // read that yields nothing gives an empty string.
  return Qz_File::ReadFile(path.c_str(), b) > 0 ? std::string(b.GetData(), b.GetLength()) : std::string();
}

std::wstring ProfileFile(const wchar_t* name, const std::string& items) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps runs side by side apart, and the name keeps the tests of one run apart:
  // process 1234 with look.xml gives vqprofiles1234look.xml.
  const std::wstring path = std::wstring(temp) + L"vqprofiles" + std::to_wstring(::GetCurrentProcessId()) + name;
  // The items go in verbatim, so callers must pass well-formed XML with its values already
  // escaped.
  const std::string text = "<?xml version=\"1.0\"?>\r\n<UrlList>\r\n" + items + "</UrlList>\r\n";
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(text.data(), (int)text.size()));
  return path;
}

std::wstring Text(HWND dialog, int id) { return vqtest::WindowText(::GetDlgItem(dialog, id)); }

std::vector<std::wstring> TreeTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  HWND tree = ::GetDlgItem(dialog, 1034);
  // Only root items are walked, in the order shown; children of an item would not be listed.
  for (HTREEITEM h = TreeView_GetRoot(tree); h; h = TreeView_GetNextSibling(tree, h)) {
    wchar_t text[64] = {};
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = h;
    item.pszText = text;
    // The size counts the terminator, so a text longer than 63 characters comes back cut.
    item.cchTextMax = 64;
    TreeView_GetItem(tree, &item);
    texts.push_back(text);
  }
  return texts;
}

// Counts from zero, so 1 picks the second profile. The tree notifies the dialog during the call,
// so the edits can be read or filled right after it. An n past the end leaves h null, which clears
// the selection.
void SelectNth(HWND dialog, int n) {
  HWND tree = ::GetDlgItem(dialog, 1034);
  HTREEITEM h = TreeView_GetRoot(tree);
  while (h && n-- > 0) h = TreeView_GetNextSibling(tree, h);
  TreeView_SelectItem(tree, h);
}

// Runs the dialog; step runs inside its loop once the dialog is shown and
// must end it. Answers the result.
INT_PTR RunDialog(CDlgUrlManager& dialog, std::function<void(HWND)> step) {
  // Has to be set up before DoModal, which blocks until the dialog ends. The window handle is
  // asked for through a lambda because it does not exist yet at this point.
  vqtest::CallWhenShown([&] { return dialog.m_hWnd; }, [&, step](HWND) { step(dialog.m_hWnd); });
  return dialog.DoModal();
}

// Sent, not posted: the button's handler has finished when this returns, so a step can check the
// outcome on its next line. Steps post the final IDOK or IDCANCEL instead, so that they finish
// before the dialog closes.
void Press(HWND dialog, int id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST(ProfileDialog, NewProfilesTakeTheFirstFreeName) {
  const std::wstring path = ProfileFile(L"names.xml",
                                        "<item Profile=\"Url0\" Host=\"a\" Set_Dir=\"/\"/>\r\n"
                                        "<item Profile=\"url1\" Host=\"b\" Set_Dir=\"/\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  // Filled inside the step and compared after it, because the controls are gone once DoModal
  // returns.
  std::vector<std::wstring> tree;
  std::wstring name, dir;
  RunDialog(dialog, [&](HWND d) {
    Press(d, 1058);
    tree = TreeTexts(d);
    name = Text(d, 1001);
    dir = Text(d, 1016);
    ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  // Url0 is taken, and url1 blocks Url1 although its case differs, so the first free name is Url2.
  // The existing names keep their spelling.
  EXPECT_EQ(tree, (std::vector<std::wstring>{L"Url0", L"url1", L"Url2"}));
  EXPECT_EQ(name, L"Url2");
  EXPECT_EQ(dir, L"/");
}

// The edits are the toolkit's flat edits (the password one masked), the
// buttons the toolkit's buttons.
TEST(ProfileDialog, ItsEditsAndButtonsAreTheToolkits) {
  const std::wstring path = ProfileFile(L"look.xml", "<item Profile=\"Look\" Host=\"a\" Set_Dir=\"/\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  RunDialog(dialog, [&](HWND d) {
    for (int id : {1001, 1003, 1005, 1006, 1009, 1016}) {
      // Finds only windows that a lasting C++ object is attached to, so a control left as a plain
      // Windows one gives null and fails the check below.
      CWnd* edit = CWnd::FromHandlePermanent(::GetDlgItem(d, id));
      EXPECT_TRUE(edit && edit->IsKindOf(RUNTIME_CLASS(CXTFlatEdit))) << id;
    }
    EXPECT_NE(::GetWindowLongW(::GetDlgItem(d, 1006), GWL_STYLE) & ES_PASSWORD, 0);
    for (int id : {IDOK, IDCANCEL, 1015, 1058, 1059}) {
      CWnd* button = CWnd::FromHandlePermanent(::GetDlgItem(d, id));
      EXPECT_TRUE(button && button->IsKindOf(RUNTIME_CLASS(CXTButton))) << id;
    }
    ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST(ProfileDialog, RemovingOneOfTwoOfOneNameRemovesThatOne) {
  const std::wstring path = ProfileFile(L"same.xml",
                                        "<item Profile=\"Same\" Host=\"first.host\" Set_Dir=\"/\"/>\r\n"
                                        "<item Profile=\"Same\" Host=\"second.host\" Set_Dir=\"/\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  std::wstring shown;
  EXPECT_EQ(RunDialog(dialog, [&](HWND d) {
              // Picks second.host. Removal that went by name alone would hit first.host, the
              // earlier entry, and the checks on the host would show it.
              SelectNth(d, 1);
              Press(d, 1059);
              shown = Text(d, 1003);
              ::PostMessageW(d, WM_COMMAND, IDOK, 0);
            }),
            IDOK);
  EXPECT_EQ(shown, L"first.host");
  // Loaded afresh from disk, so the checks see what OK stored and not what the dialog held in
  // memory.
  NxdDeployProfileFile file;
  ASSERT_TRUE(file.Load(path.c_str()));
  ASSERT_EQ(file.Profiles().size(), 1u);
  EXPECT_STREQ(file.Profiles()[0].host, L"first.host");
}

TEST(ProfileDialog, CancelLeavesTheFileAsItWas) {
  const std::wstring path = ProfileFile(L"cancel.xml", "<item Profile=\"Main\" Host=\"a.host\" Set_Dir=\"/\"/>\r\n");
  const std::string before = Bytes(path);
  CDlgUrlManager dialog(path.c_str(), nullptr);
  EXPECT_EQ(RunDialog(dialog, [&](HWND d) {
              ::SetDlgItemTextW(d, 1003, L"changed.host");
              // Leaves two kinds of pending change, an edited host and an added profile, and
              // Cancel has to drop both.
              Press(d, 1058);
              ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            }),
            IDCANCEL);
  EXPECT_EQ(Bytes(path), before);
}

TEST(ProfileDialog, OkStoresThePasswordProtected) {
  const std::wstring path = ProfileFile(L"password.xml",
                                        "<item Profile=\"Old\" Host=\"old.host\" Id=\"me\" Password=\"plain-Pw-1\" Set_Dir=\"/\"/>\r\n"
                                        "<item Profile=\"New\" Host=\"new.host\" Set_Dir=\"/www\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  std::wstring shownOld;
  ASSERT_EQ(RunDialog(dialog, [&](HWND d) {
              shownOld = Text(d, 1006);
              // Moves away from Old before typing, so the old password gets stored without anyone
              // having edited it.
              SelectNth(d, 1);
              ::SetDlgItemTextW(d, 1005, L"deployer");
              ::SetDlgItemTextW(d, 1006, L"Typed-Pw-2");
              ::SetDlgItemTextW(d, 1009, L"2121");
              ::PostMessageW(d, WM_COMMAND, IDOK, 0);
            }),
            IDOK);
  EXPECT_EQ(shownOld, L"plain-Pw-1") << "an old plain password is read";
  // The result is the profile selected when OK came, here New with the values just typed.
  EXPECT_STREQ(dialog.Result().password, L"Typed-Pw-2");
  EXPECT_STREQ(dialog.Result().port, L"2121");
  const std::string text = Bytes(path);
  // Searches the raw bytes of the file, since loading it would give the readable password back.
  EXPECT_EQ(text.find("Typed-Pw-2"), std::string::npos) << text;
  EXPECT_EQ(text.find("plain-Pw-1"), std::string::npos) << "written back protected";
  NxdDeployProfileFile file;
  ASSERT_TRUE(file.Load(path.c_str()));
  ASSERT_EQ(file.Profiles().size(), 2u);
  // Protection has to be reversible: both passwords load as they were, the untouched one included.
  EXPECT_STREQ(file.Profiles()[0].password, L"plain-Pw-1");
  EXPECT_STREQ(file.Profiles()[1].password, L"Typed-Pw-2");
  EXPECT_STREQ(file.Profiles()[1].id, L"deployer");
}

// Double-clicks at a point of target once the dialog is shown there (a busy
// machine maps it late); cancels the dialog when it neither came there nor
// ended after the double click within the time-out.
void DoubleClickWhenUnderPointer(HWND dialog, HWND target, POINT at, std::shared_ptr<vqtest::WaitClock> clock,
                                 bool sent = false) {
  // The double click may have closed the dialog since the last call; returning here ends the chain
  // of calls.
  if (!::IsWindow(dialog))
    return;
  // All calls of the chain share one clock, so the limit covers the whole wait and does not start
  // again with each call.
  if (clock->Tick() >= 10000) {
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // Mouse input goes to whatever window lies under the point, so nothing is sent until the tree is
  // there. The flag keeps later calls from double-clicking again.
  if (!sent && ::WindowFromPoint(at) == target) {
    vqtest::SendDoubleClick(at);
    sent = true;
  }
  // Captures by value because this call has returned by the time the next one runs. Waiting this
  // way leaves the dialog's message loop free to draw and to handle the click.
  vqtest::CallLater(50, [=] { DoubleClickWhenUnderPointer(dialog, target, at, clock, sent); });
}

// A double click on a profile connects to it as OK does: the dialog ends
// with that profile, and what was typed into another profile is kept.
TEST(ProfileDialog, ADoubleClickOnAProfileConnectsToItAndKeepsWhatWasTyped) {
  const std::wstring path = ProfileFile(L"dblclick.xml",
                                        "<item Profile=\"First\" Host=\"first.host\" Set_Dir=\"/\"/>\r\n"
                                        "<item Profile=\"Second\" Host=\"second.host\" Set_Dir=\"/www\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  EXPECT_EQ(RunDialog(dialog, [&](HWND d) {
              ::SetDlgItemTextW(d, 1003, L"typed.host");
              HWND tree = ::GetDlgItem(d, 1034);
              HTREEITEM second = TreeView_GetNextSibling(tree, TreeView_GetRoot(tree));
              RECT r = {};
              // TRUE asks for the rectangle of the text alone, so its middle lies on the label and
              // not on empty space beside it.
              TreeView_GetItemRect(tree, second, &r, TRUE);
              const POINT at = vqtest::ClientToScreenPt(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
              // Second is not selected beforehand, so the double click has to do that too. If it
              // has no effect, the time-out cancels the dialog and the comparison with IDOK fails.
              DoubleClickWhenUnderPointer(d, tree, at, std::make_shared<vqtest::WaitClock>());
            }),
            IDOK);
  EXPECT_STREQ(dialog.Result().host, L"second.host");
  EXPECT_STREQ(dialog.Result().setDir, L"/www");
  NxdDeployProfileFile file;
  ASSERT_TRUE(file.Load(path.c_str()));
  ASSERT_EQ(file.Profiles().size(), 2u);
  // First was left by the double click alone, so its typed host must have been taken over when the
  // selection moved.
  EXPECT_STREQ(file.Profiles()[0].host, L"typed.host");
}

TEST(ProfileDialog, AFileThatDoesNotReadWholeIsNeverWritten) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"vqprofiles_broken" + std::to_wstring(::GetCurrentProcessId()) + L".xml";
  // Breaks off before the value of Host, with the item and the list left open, so no parser can
  // read it to the end.
  const std::string broken = "<?xml version=\"1.0\"?>\r\n<UrlList><item Profile=\"Main\" Host=";
  Qz_File::WriteFile(path.c_str(), Qz_Buffer(broken.data(), (int)broken.size()));
  CDlgUrlManager dialog(path.c_str(), nullptr);
  // Must exist before the dialog runs: a message box is modal and would otherwise hold up the
  // test.
  vqtest::MessageBoxAnswerer answer(IDOK);
  RunDialog(dialog, [&](HWND d) {
    Press(d, 1058);
    ::PostMessageW(d, WM_COMMAND, IDOK, 0);
    // Lets the posted OK be handled, along with any message box it brings, before Cancel is queued
    // to end the dialog.
    vqtest::PumpFor(300);
    ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Bytes(path), broken);
  EXPECT_GE(answer.Count(), 1);
}

TEST(ProfileDialog, TheLoginTestUsesTheProfilesPort) {
  // Without a port in the environment there is no server to log in to, so the test is skipped and
  // does not fail.
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  const std::string port = CStringA(Env(L"VQ_FTP_PORT").c_str()).GetString();
  const std::wstring path = ProfileFile(L"login.xml", "<item Profile=\"Loop\" Host=\"127.0.0.1\" Port=\"" + port +
                                                          "\" Id=\"velquin\" Set_Dir=\"/\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  vqtest::MessageBoxAnswerer answer(IDOK);
  RunDialog(dialog, [&](HWND d) {
    ::SetDlgItemTextW(d, 1006, Env(L"VQ_FTP_PASSWORD").c_str());
    // Returns only after the login and its message box are done, so the first box belongs to the
    // right password and the second to the wrong one.
    Press(d, 1015);
    ::SetDlgItemTextW(d, 1006, L"Wrong-Pw-9");
    Press(d, 1015);
    ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  auto boxes = answer.Answered();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Connect Success!");
  EXPECT_EQ(boxes[1].text, L"Connect Fail!");
}

// The login test logs in as the tool's connection does: a password that is
// not ASCII goes in UTF-8, as the server reads it.
TEST(ProfileDialog, TheLoginTestSendsThePasswordAsTheToolDoes) {
  if (Env(L"VQ_FTP_PORT").empty()) GTEST_SKIP() << "run by upload_peer.py";
  const std::string port = CStringA(Env(L"VQ_FTP_PORT").c_str()).GetString();
  const std::wstring path = ProfileFile(L"umlaut.xml", "<item Profile=\"Umlaut\" Host=\"127.0.0.1\" Port=\"" + port +
                                                           "\" Id=\"umlaut\" Set_Dir=\"/\"/>\r\n");
  CDlgUrlManager dialog(path.c_str(), nullptr);
  vqtest::MessageBoxAnswerer answer(IDOK);
  // Both characters need several bytes in UTF-8: U+00E4 becomes C3 A4 and U+D55C becomes ED 95 9C.
  // A password sent in another encoding would not match.
  const std::wstring password = L"P\x00E4sswort-\xD55C";
  RunDialog(dialog, [&](HWND d) {
    auto click = [&](int id) {
      RECT r;
      ::GetClientRect(::GetDlgItem(d, id), &r);
      // A client rectangle starts at 0,0, so half of right and bottom is the middle: 200 by 24
      // gives 100,12.
      vqtest::SendClick(vqtest::ClientToScreenPt(::GetDlgItem(d, id), {r.right / 2, r.bottom / 2}));
    };
    ::SetForegroundWindow(d);
    // Typed input goes to the foreground window and its focused control, so each stage is awaited
    // before the next. These are EXPECTs so that the step still reaches the Cancel that ends the
    // dialog.
    EXPECT_TRUE(vqtest::PumpUntil([&] { return ::GetForegroundWindow() == d; }, 3000));
    click(1006);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return ::GetFocus() == ::GetDlgItem(d, 1006); }, 3000));
    vqtest::SendText(password);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return Text(d, 1006) == password; }, 3000));
    click(1015);
    // Unlike Press, a simulated click returns before the button has acted, so the answered box is
    // awaited before Cancel is posted.
    EXPECT_TRUE(answer.WaitForCount(1, 20000));
    ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  auto boxes = answer.Answered();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Connect Success!");
}

}  // namespace
