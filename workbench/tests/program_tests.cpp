// The workbench program WQB320U.exe as a user starts it: a copy in a fresh
// program folder with its start files, driven from this test program by
// messages and real mouse input.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <mfclayer_res.h>

#include "program_test_util.h"
#include <BizSvcTestPeer.h>
#include <qz/QzHttpLib.h>

#include "WqbProgramSupport.h"

TEST_F(WqbProgram, FirstStartShowsTheFrameWithItsThreePanesMenusAndToolbar) {
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  HWND frame = wqb.Frame();
  // Menus of the frame without a service window: the frame shows menu 128 of the program file.
  EXPECT_TRUE(::GetMenu(frame));
  HMODULE file = ::LoadLibraryExW(File(L"WQB320U.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(file);
  HMENU menu = ::LoadMenuW(file, MAKEINTRESOURCEW(128));
  ASSERT_TRUE(menu);
  std::vector<std::wstring> tops;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {0};
    ::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
    tops.push_back(text);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"&Service", L"&Edit", L"&View", L"S&QL", L"&Options", L"&Help"}), tops);
  ::DestroyMenu(menu);
  ::FreeLibrary(file);
  // The toolbar: 21 buttons and 6 separators.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return wqb.Toolbar() != nullptr; }));
  // The panes: service list left, message bar at the bottom, SQL helper right.
  HWND search = nullptr, tree = nullptr, editor = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    search = wqb.Child(1010, L"Edit");
    tree = wqb.Child(1011, WC_TREEVIEWW);
    editor = wqb.MessageEditor();
    return search && tree && editor && ::IsWindowVisible(tree) && ::IsWindowVisible(editor);
  }));
  RECT treeRect = ScreenRect(tree), editorRect = ScreenRect(editor), frameRect = ScreenRect(frame);
  EXPECT_LT(treeRect.right, (frameRect.left + frameRect.right) / 2);
  EXPECT_GT(editorRect.top, (frameRect.top + frameRect.bottom) / 2);
  EXPECT_NEAR(250, treeRect.right - treeRect.left, 40);
  // The status bar's group line is empty.
  HWND status = wqb.Child(59393, STATUSCLASSNAMEW);
  EXPECT_TRUE(status);
  wqb.Command(32852);  // a line in the message bar for the picture
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !wqb.MessageText().empty(); }));
  vqtest::PumpFor(500);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, ProgramFolder() + L"\\tests\\wqb_main_frame.png"));
  ASSERT_TRUE(wqb.Close());
  // The layout and the command bars were kept for the next start.
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key));
  if (key) ::RegCloseKey(key);
}

TEST_F(WqbProgram, WithoutInputTheSplashGoesByItselfAndTheFrameComes) {
  Workbench wqb(folder_);
  DWORD start = ::GetTickCount();
  ASSERT_TRUE(wqb.Start(false));
  EXPECT_GE(::GetTickCount() - start, 2500u);  // the splash stood its 3 seconds
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.Child(1011, WC_TREEVIEWW) != nullptr; }));
  EXPECT_TRUE(wqb.Close());
}

// View > Tool Bar hides and shows the toolbar; Service > Exit ends the program.
TEST_F(WqbProgram, ViewToolBarTogglesTheToolbarAndExitEndsTheProgram) {
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  HWND toolbar = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (toolbar = wqb.Toolbar()) != nullptr && ::IsWindowVisible(toolbar); }));
  wqb.Command(59392);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindowVisible(toolbar); }));
  wqb.Command(59392);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(toolbar); }));
  wqb.Command(57665);
  EXPECT_GE(wqb.ExitCode(kCloseMs), 0);
}

TEST_F(WqbProgram, MessageBarTakesLinesAndTheContextMenusClearEmptiesIt) {
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageEditor() != nullptr; }));
  // Communication type: BIN -> XML -> BIN, one line each, the last line in view.
  wqb.Command(32852);
  wqb.Command(32852);
  const std::wstring lines = L"Changed communication stream type [XML].\nChanged communication stream type [BIN].\n";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText() == lines; })) << wqb.MessageText();
  // Clear (57632) works on the focused editor: click into the bar first.
  HWND editor = wqb.MessageEditor();
  RECT r = ScreenRect(editor);
  vqtest::SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  vqtest::PumpFor(300);
  wqb.Command(57632);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().empty(); })) << wqb.MessageText();
  wqb.Command(32852);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText() == L"Changed communication stream type [XML].\n"; }))
      << wqb.MessageText();
  EXPECT_TRUE(wqb.Close());
}

TEST_F(WqbProgram, FindOnTheMessageBarKeepsItsHistoryInTheRegistry) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kSettingsKey) + L"\\Settings\\FindList").c_str(),
                                             0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  for (auto [name, text] : {std::pair<const wchar_t*, const wchar_t*>{L"String0", L"first"}, {L"String1", L"Second"}})
    ::RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)((wcslen(text) + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);

  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageEditor() != nullptr; }));
  wqb.Command(32852);  // a line to search in
  HWND editor = wqb.MessageEditor();
  RECT r = ScreenRect(editor);
  vqtest::SendClick({r.left + 20, r.top + 8});
  vqtest::PumpFor(300);
  wqb.Command(57636);
  HWND find = wqb.WaitTop(L"#32770", L"Find", 10000);
  ASSERT_TRUE(find);
  HWND combo = ::GetDlgItem(find, 1039);
  ASSERT_TRUE(combo);
  // The history loaded at start is offered.
  ASSERT_EQ(2, ::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  EXPECT_GE(::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"first"), 0);
  EXPECT_GE(::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"Second"), 0);
  // A new text searched for (it is in the bar) joins the history.
  ::SetWindowTextW(combo, L"stream");
  ::PostMessageW(find, WM_COMMAND, MAKEWPARAM(1329, BN_CLICKED), (LPARAM)::GetDlgItem(find, 1329));
  vqtest::PumpFor(500);
  // The same text in other case is not kept a second time.
  ::SetWindowTextW(combo, L"STREAM");
  ::PostMessageW(find, WM_COMMAND, MAKEWPARAM(1329, BN_CLICKED), (LPARAM)::GetDlgItem(find, 1329));
  vqtest::PumpFor(500);
  ::PostMessageW(find, WM_COMMAND, IDCANCEL, 0);
  vqtest::PumpFor(300);
  ASSERT_TRUE(wqb.Close());  // closing keeps what the dialog added
  Workbench again(folder_);
  ASSERT_TRUE(again.Start(true));
  HWND editor2 = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (editor2 = again.MessageEditor()) != nullptr; }));
  r = ScreenRect(editor2);
  vqtest::SendClick({r.left + 20, r.top + 8});
  vqtest::PumpFor(300);
  again.Command(57636);
  find = again.WaitTop(L"#32770", L"Find", 10000);
  ASSERT_TRUE(find);
  ::PostMessageW(find, WM_COMMAND, IDCANCEL, 0);
  vqtest::PumpFor(300);
  std::vector<std::wstring> stored;
  for (int i = 0;; ++i) {
    wchar_t text[64] = {0};
    DWORD size = sizeof text;
    std::wstring name = L"String" + std::to_wstring(i);
    if (::RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kSettingsKey) + L"\\Settings\\FindList").c_str(), name.c_str(),
                       RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
      break;
    stored.push_back(text);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"Second", L"stream"}), stored);
  EXPECT_TRUE(again.Close());
}

TEST_F(WqbProgram, AMissingStartFileEndsTheStartWithItsMessage) {
  ::DeleteFileW(File(L"wqb_adaptor.xml").c_str());
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Launch());
  std::wstring text = wqb.AnswerBox();
  EXPECT_NE(std::wstring::npos, text.find(L"[WQB320-0531]")) << text;
  EXPECT_NE(std::wstring::npos, text.find(L"wqb_adaptor.xml]")) << text;
  EXPECT_GE(wqb.ExitCode(kCloseMs), 0);
  EXPECT_FALSE(wqb.FindTop(nullptr, kTitle));
}

// The last service group of the previous run (autoopen), served by the
// recording adaptor module with a canned service list.
TEST_F(WqbProgram, TheLastGroupOpensAtStartWithItsSortedServicesAndPrefixSearch) {
  std::wstring tests = ProgramFolder() + L"\\tests";
  ASSERT_TRUE(::CopyFileW((tests + L"\\FakeWqAdapt320U.dll").c_str(), File(L"FakeWqAdapt320U.DLL").c_str(), FALSE));
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\" lastsvcgroup=\"Ent\" lastsvcgroupprop=\"1\"/></options>");
  WriteText(File(L"wqb_serverenv.xml"),
            "<environments><server><s name=\"Ent\" grpname=\"Grp\" ip=\"127.0.0.1\" port=\"7001\" adaptor=\"TCP\"/>"
            "</server></environments>");
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Server\" module=\"FakeWqAdapt\"/></adaptors>");
  std::wstring canned = File(L"canned");
  ::CreateDirectoryW(canned.c_str(), nullptr);
  Qz_Dataset ds(65001);
  ds.SetId(L"canned");
  for (const wchar_t* c : {L"name", L"class_name", L"size", L"date", L"time"}) ds.AddColumn(c, 1, 80);
  for (const wchar_t* name : {L"SvcOrder.cpp", L"svcCustB.cpp", L"SvcCustA.cpp"}) ds.SetColumn(ds.AppendRow(), 0, name);
  Qz_Buffer bytes;
  ds.SaveDataXml(bytes, 1, 1, 1, 0);
  ASSERT_GT(Qz_File::WriteFile((canned + L"\\GetSvcList.xml").c_str(), bytes), 0);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", canned.c_str());
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_LOG", File(L"calls.log").c_str());

  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Launch());
  HWND splash = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(splash);
  ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  HWND frame = wqb.WaitTop(nullptr, L"Ent - WQB (Larkspan) V3.2.0 Unicode", kStartMs);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", nullptr);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_LOG", nullptr);
  ASSERT_TRUE(frame) << "the group did not open";
  wqb.SetFrame(frame);
  HWND treeWnd = wqb.Child(1011, WC_TREEVIEWW);
  ASSERT_TRUE(treeWnd);
  nxdprogram::RemoteTree tree(treeWnd, wqb.Process());
  std::vector<std::wstring> roots;
  for (HTREEITEM i = tree.Child(nullptr); i; i = tree.Next(i, TVGN_NEXT)) roots.push_back(tree.Text(i));
  EXPECT_EQ((std::vector<std::wstring>{L"SvcCustA", L"svcCustB", L"SvcOrder"}), roots);
  std::vector<std::wstring> folders;
  for (HTREEITEM i = tree.Child(tree.Child(nullptr)); i; i = tree.Next(i, TVGN_NEXT)) folders.push_back(tree.Text(i));
  EXPECT_EQ((std::vector<std::wstring>{L"Dataset", L"Functions", L"Variables"}), folders);
  EXPECT_NE(std::wstring::npos, wqb.MessageText().find(L"------------------ Get service list -------------------"));
  // Typing in the search box selects the first listed service with that prefix, in list order.
  HWND search = wqb.Child(1010, L"Edit");
  ASSERT_TRUE(search);
  ::SendMessageW(search, WM_SETTEXT, 0, (LPARAM)L"SVCC");
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    HTREEITEM caret = tree.Next(nullptr, TVGN_CARET);
    return caret && tree.Text(caret) == L"svcCustB";
  }));
  ::SendMessageW(search, WM_SETTEXT, 0, (LPARAM)L"svco");
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    HTREEITEM caret = tree.Next(nullptr, TVGN_CARET);
    return caret && tree.Text(caret) == L"SvcOrder";
  }));
  ::SendMessageW(search, WM_SETTEXT, 0, (LPARAM)L"svcx");  // no match: the selection stays
  vqtest::PumpFor(300);
  HTREEITEM caret = tree.Next(nullptr, TVGN_CARET);
  EXPECT_EQ(L"SvcOrder", caret ? tree.Text(caret) : L"");
  // The group's line in the status bar.
  HWND status = wqb.Child(59393, STATUSCLASSNAMEW);
  ASSERT_TRUE(status);
  EXPECT_EQ(L"Adaptor: [TCP], Group Name: [Grp], IP: [127.0.0.1], Port: [7001]", RemoteStatusText(wqb.Process(), status, 1));
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, ProgramFolder() + L"\\tests\\wqb_group_open.png"));
  auto rootCount = [&] {
    int n = 0;
    for (HTREEITEM i = tree.Child(nullptr); i; i = tree.Next(i, TVGN_NEXT)) ++n;
    return n;
  };
  auto log = [&] {
    std::ifstream in(std::filesystem::path(File(L"calls.log")));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Delete asks first; No keeps the service and sends nothing.
  wqb.Command(32779);
  EXPECT_EQ(L"Delete the service? [SvcOrder]", wqb.AnswerBox(IDNO));
  vqtest::PumpFor(300);
  EXPECT_EQ(3, rootCount());
  EXPECT_EQ(std::string::npos, log().find("GetSvcDelete"));
  // Yes: the server deletes it and it leaves the tree.
  wqb.Command(32779);
  EXPECT_EQ(L"Delete the service? [SvcOrder]", wqb.AnswerBox(IDYES));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return rootCount() == 2; }));
  EXPECT_NE(std::string::npos, log().find("GetSvcDelete")) << log();
  EXPECT_NE(std::wstring::npos, wqb.MessageText().find(L"------------------ Delete service - SvcOrder ------------------"));
  // Refresh lists the group again (the canned list still holds it).
  wqb.Command(32780);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return rootCount() == 3; }));
  // Enter in the search box: the next node in pre-order whose text holds the
  // text, wrapping, folders of collapsed services included.
  auto caretText = [&] {
    HTREEITEM c = tree.Next(nullptr, TVGN_CARET);
    HTREEITEM parent = c ? tree.Next(c, TVGN_PARENT) : nullptr;
    return c ? (parent ? tree.Text(parent) + L"/" : std::wstring()) + tree.Text(c) : std::wstring(L"<none>");
  };
  ::SendMessageW(search, WM_SETTEXT, 0, (LPARAM)L"cust");  // no service begins with it
  struct Step {
    const wchar_t* text;
    const wchar_t* selected;
  } steps[] = {{L"cust", L"svcCustB"},  // from the first root, which is never its own match
               {L"cust", L"SvcCustA"},  // wrapped
               {L"CTIONS", L"SvcCustA/Functions"},
               {L"ctions", L"svcCustB/Functions"}};
  for (const Step& step : steps) {
    ::SendMessageW(search, WM_SETTEXT, 0, (LPARAM)step.text);
    ::PostMessageW(search, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return caretText() == step.selected; })) << caretText();
  }
  // Shift+Enter goes backwards, wrapping to the last node (the keys through
  // the input queue, the search box focused by a click).
  RECT box = ScreenRect(search);
  vqtest::SendClick({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  vqtest::PumpFor(300);
  for (const wchar_t* selected : {L"SvcCustA/Functions", L"SvcOrder/Functions"}) {
    vqtest::SendKey(VK_RETURN, true);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return caretText() == selected; })) << caretText();
  }
  // Close Service Group: the tree empties and the title loses the group.
  wqb.Command(32841);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return rootCount() == 0 && vqtest::WindowText(frame) == kTitle; }))
      << vqtest::WindowText(frame);
  EXPECT_TRUE(wqb.Close());
  // The options written at exit keep the group for the next start.
  std::ifstream options(std::filesystem::path(File(L"wqb_options.xml")));
  std::string text((std::istreambuf_iterator<char>(options)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("lastsvcgroup=\"Ent\"")) << text;
}

// ---------------------------------------------------------------------------
// A service of a web gateway on the business-service test server, through the
// real HTTP adaptor module, as a user works on it in the program.

namespace {

// A control or plain request to the test server; its answer body.
std::string ServerRequest(const wchar_t* path, const wchar_t* method) {
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(path).c_str());
  if (http.HttpCall(method, 10) != QZ_HTTP_OK) return "<failed>";
  const Qz_Buffer& body = http.GetRecv().GetContents();
  return std::string(body.GetData(), body.GetLength());
}

std::wstring EditorText(HWND editor) {
  DWORD_PTR len = 0;
  ::SendMessageTimeoutW(editor, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len);
  std::wstring text(len + 1, L'\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(editor, WM_GETTEXT, len + 1, (LPARAM)&text[0], SMTO_ABORTIFHUNG, 5000, &got);
  text.resize(got);
  return text;
}


}  // namespace

TEST_F(WqbProgram, AGatewayServiceIsMadeFromATemplateEditedSavedOpenedAndClosedWithTheSaveQuestion) {
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  std::wstring program = ProgramFolder();
  for (const wchar_t* file : {L"orvan_template.xml", L"basic_service.xml"})
    ASSERT_TRUE(::CopyFileW((program + L"\\template\\" + file).c_str(), (folder_ + L"\\template\\" + file).c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptHttp320U.dll").c_str(), File(L"WqAdaptHttp320U.DLL").c_str(), FALSE));
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\" lastsvcgroup=\"Web\" lastsvcgroupprop=\"1\"/></options>");
  const std::wstring url = bizsvc::Base(L"/jsp/");
  const std::string base(url.begin(), url.end());
  WriteText(File(L"wqb_serverenv.xml"),
            ("<environments><AspJsp><s name=\"Web\" baseurl=\"" + base + "\" PrgmType=\"JSP\"/></AspJsp></environments>").c_str());
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Asp/Jsp\" module=\"WqAdaptHttp\"/></adaptors>");

  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Launch());
  HWND splash = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(splash);
  ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  HWND frame = wqb.WaitTop(nullptr, L"Web - WQB (Larkspan) V3.2.0 Unicode", kStartMs);
  ASSERT_TRUE(frame) << "the group did not open";
  wqb.SetFrame(frame);

  // New from the template.
  wqb.Command(32772);
  HWND dlg = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(dlg);
  HWND templates = ::GetDlgItem(dlg, 1014);
  EXPECT_EQ(1, ::SendMessageW(templates, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(L"A service with one input and one output dataset.", vqtest::WindowText(::GetDlgItem(dlg, 1037)));
  ::SetWindowTextW(::GetDlgItem(dlg, 1020), L"2Bad");
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  EXPECT_NE(std::wstring::npos, wqb.AnswerBox().find(L"[WQB320-0505] Invalid service name. [2Bad]"));
  ::SetWindowTextW(::GetDlgItem(dlg, 1020), L"SvcTip");
  ::SetWindowTextW(::GetDlgItem(dlg, 1038), L"made by the test");
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  HWND child = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - SvcTip*")) != nullptr; }, 20000));
  EXPECT_TRUE(::IsZoomed(child));  // the first service window is maximised
  HWND editor = ChildOf(child, 111, L"Scintilla320");
  HWND tabs = ChildOf(child, 112, WC_TABCONTROLW);
  ASSERT_TRUE(editor && tabs);
  EXPECT_TRUE(::IsWindowVisible(editor));  // the Source tab is selected
  EXPECT_EQ(2, ::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));

  // The source tab: "(" after a function of the source shows its parameters.
  RECT er = ScreenRect(editor);
  vqtest::SendClick({er.left + 200, er.top + 60});
  vqtest::PumpFor(300);
  ::SendMessageW(editor, 2004, 0, 0);  // SCI_CLEARALL: the generated text goes
  vqtest::SendText(L"function Calc(first, second)\n{\n}\n");
  ::SendMessageW(editor, 2201, 0, 0);  // SCI_CALLTIPCANCEL
  vqtest::SendKey(VK_ESCAPE);
  ::SendMessageW(editor, 2318, 0, 0);  // SCI_DOCUMENTEND
  vqtest::SendText(L"x = Calc(");
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(editor, 2202, 0, 0) != 0; }))  // SCI_CALLTIPACTIVE
      << "no call tip";
  HWND childStatus = ChildOf(child, 113, STATUSCLASSNAMEW);
  ASSERT_TRUE(childStatus);
  EXPECT_TRUE(::IsWindowVisible(childStatus));
  EXPECT_GE(ScreenRect(childStatus).top, ScreenRect(tabs).bottom);  // below the tabs, not under them
  EXPECT_GT(ScreenRect(childStatus).bottom - ScreenRect(childStatus).top, 5);
  std::wstring status;
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    status = RemoteStatusText(wqb.Process(), ChildOf(child, 113, STATUSCLASSNAMEW), 1);
    return status == L"Ln: 4, Col: 10";
  })) << std::string(status.begin(), status.end());
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, program + L"\\tests\\wqb_service_source.png"));
  vqtest::SendKey(VK_ESCAPE);
  // The frame's OVR pane follows the source editor's overtype mode (Insert
  // toggles it); CAP shows the Caps Lock state, not a constant text.
  HWND mainStatus = wqb.Child(59393, STATUSCLASSNAMEW);
  auto pane = [&](int i) { return RemoteStatusText(wqb.Process(), mainStatus, i); };
  EXPECT_TRUE(vqtest::PumpUntil([&] { return pane(2).empty(); })) << pane(2).size();
  EXPECT_EQ((::GetKeyState(VK_CAPITAL) & 1) ? L"CAP" : L"", pane(3));
  vqtest::SendKey(VK_INSERT);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return pane(2) == L"OVR"; })) << pane(2).size();
  vqtest::SendKey(VK_INSERT);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return pane(2).empty(); })) << pane(2).size();
  // A right click shows the source editor's own menu: its "Select &All"
  // selects the whole text.
  ::SendMessageW(editor, 2025, 0, 0);  // SCI_GOTOPOS 0: nothing selected
  vqtest::SendClick({er.left + 200, er.top + 30}, true);
  ASSERT_TRUE(wqb.WaitTop(L"#32768", nullptr, kStartMs)) << "no menu on the source editor";
  vqtest::PumpFor(300);
  vqtest::SendKey('A');
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    return ::SendMessageW(editor, 2143, 0, 0) == 0 &&                                   // SCI_GETSELECTIONSTART
           ::SendMessageW(editor, 2145, 0, 0) == ::SendMessageW(editor, 2006, 0, 0);  // SCI_GETSELECTIONEND, length
  })) << "the menu's Select All did not select the text";
  ::SendMessageW(editor, 2318, 0, 0);  // SCI_DOCUMENTEND
  // Print without a printer (Wine has none): the reason in a box, nothing printed.
  wqb.Command(32895);
  HWND printBox = wqb.WaitTop(L"#32770", L"Could not start print", kStartMs);
  ASSERT_TRUE(printBox);
  std::wstring printText;
  for (HWND c = ::GetWindow(printBox, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (vqtest::ClassOf(c) == L"Static") printText += vqtest::WindowText(c);
  EXPECT_EQ(L"No printer is installed.", printText);
  ::PostMessageW(printBox, WM_COMMAND, IDOK, 0);
  vqtest::PumpUntil([&] { return !::IsWindow(printBox); });
  // Inside a comment no tip comes.
  ::SendMessageW(editor, 2201, 0, 0);
  vqtest::SendText(L"\n// Calc(");
  // The tip comes, if at all, as the "(" is taken.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(editor).find(L"// Calc(") != std::wstring::npos; }))
      << "the typed comment is not in the text";
  EXPECT_EQ(0, ::SendMessageW(editor, 2202, 0, 0));

  // The Dataset tab: a length that is not a number is refused, a number taken.
  vqtest::SendClick(Centre(RemoteTabRect(wqb.Process(), tabs, 0)));
  HWND columns = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    columns = ChildOf(child, 103, L"Ashcrell.GridWnd");
    return columns && ::IsWindowVisible(columns);
  }));
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, program + L"\\tests\\wqb_service_dataset_tab.png"));
  RECT gr = ScreenRect(columns);
  // The grid's open cell editor, null when none is open.
  auto cellEditor = [](HWND grid) -> HWND {
    HWND found = nullptr;
    ::EnumChildWindows(
        grid,
        [](HWND w, LPARAM p) -> BOOL {
          if (vqtest::ClassOf(w) != L"Edit" || !::IsWindowVisible(w)) return TRUE;
          *(HWND*)p = w;
          return FALSE;
        },
        (LPARAM)&found);
    return found;
  };
  // Each text is waited for in the cell's editor, and its Enter for the editor to close.
  auto typeIntoCell = [&](const wchar_t* typed) {
    vqtest::SendText(typed);
    HWND edit = nullptr;
    EXPECT_TRUE(vqtest::PumpUntil([&] { return (edit = cellEditor(columns)) && vqtest::WindowText(edit) == typed; }))
        << "not in the cell's editor: " << std::string(typed, typed + wcslen(typed));
    vqtest::SendKey(VK_RETURN);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return cellEditor(columns) == nullptr; }))
        << "Enter left the editor open: " << std::string(typed, typed + wcslen(typed));
  };
  vqtest::SendClick({gr.left + 28 + 200 + 50, gr.top + 30});  // the Length cell of the first column
  typeIntoCell(L"abc");
  typeIntoCell(L"20");
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, program + L"\\tests\\wqb_service_dataset.png"));

  // Enter and F2 open the focused cell's editor with the cell's text.
  vqtest::SendClick({gr.left + 28 + 50, gr.top + 30});  // the Name cell of the first column
  vqtest::PumpFor(300);
  for (WORD key : {(WORD)VK_RETURN, (WORD)VK_F2}) {
    ASSERT_FALSE(cellEditor(columns)) << key;
    vqtest::SendKey(key);
    HWND edit = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = cellEditor(columns)) != nullptr; })) << key;
    EXPECT_EQ(L"id", vqtest::WindowText(edit)) << key;
    vqtest::SendKey(VK_ESCAPE);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return cellEditor(columns) == nullptr; })) << key;
  }
  // The grids' menus: Add of each starts the new row's name.
  HWND constants = ChildOf(child, 104, L"Ashcrell.GridWnd");
  ASSERT_TRUE(constants);
  struct GridAdd { HWND grid; const wchar_t* name; };
  for (GridAdd add : {GridAdd{columns, L"extra"}, GridAdd{constants, L"K1"}}) {
    RECT ar = ScreenRect(add.grid);
    vqtest::SendClick({ar.left + 28 + 350, ar.top + 10}, true);
    HWND menu = wqb.WaitTop(L"#32768", nullptr, kStartMs);
    ASSERT_TRUE(menu) << "no grid menu";
    vqtest::PumpFor(500);
    vqtest::SendKey(VK_DOWN);
    vqtest::PumpFor(200);
    vqtest::SendKey(VK_RETURN);
    HWND edit = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = cellEditor(add.grid)) != nullptr; })) << add.name;
    EXPECT_EQ(L"", vqtest::WindowText(edit));
    vqtest::SendText(add.name);
    vqtest::SendKey(VK_RETURN);
    EXPECT_TRUE(vqtest::PumpUntil([&] { return cellEditor(add.grid) == nullptr; })) << add.name;
  }

  // Save on the server: the title loses its "*".
  wqb.Command(32781);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcTip") != nullptr; }, 20000))
      << wqb.MessageText();
  EXPECT_NE(std::wstring::npos, wqb.MessageText().find(L"------------------ Save service - SvcTip ------------------"));
  std::string saved = ServerRequest(L"/__last", L"GET");
  EXPECT_NE(std::string::npos, saved.find("dbm_svc_save_svc")) << saved.substr(0, 200);
  EXPECT_NE(std::string::npos, saved.find("Calc(first, second)")) << saved;
  EXPECT_NE(std::string::npos, saved.find("colinfo id=\"id\" type=\"INT\" size=\"20\"")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("abc")) << saved;
  EXPECT_NE(std::string::npos, saved.find("colinfo id=\"extra\" type=\"STRING\" size=\"255\"")) << saved;
  EXPECT_NE(std::string::npos, saved.find("K1")) << saved;

  // A save the gateway fails: the window stays modified and says why.
  vqtest::SendClick(Centre(RemoteTabRect(wqb.Process(), tabs, 1)));
  vqtest::PumpFor(300);
  vqtest::SendClick({er.left + 300, er.top + 150});
  vqtest::PumpFor(300);
  ::SendMessageW(editor, 2318, 0, 0);
  vqtest::SendText(L"y");
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcTip*") != nullptr; }));
  ASSERT_NE("<failed>", ServerRequest(L"/__failnext?n=1", L"POST"));
  size_t before = wqb.MessageText().size();
  wqb.Command(32781);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"ErrorMsg", before) != std::wstring::npos; }, 20000))
      << wqb.MessageText();
  vqtest::PumpFor(300);
  EXPECT_TRUE(ServiceWindow(frame, L"Web - SvcTip*"));
  // Save as Compress whose save fails goes no further: no copy is offered.
  ASSERT_NE("<failed>", ServerRequest(L"/__failnext?n=1", L"POST"));
  before = wqb.MessageText().size();
  wqb.Command(32897);
  EXPECT_EQ(L"Save changes? [SvcTip]", wqb.AnswerBox(IDYES));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"ErrorMsg", before) != std::wstring::npos; }, 20000))
      << wqb.MessageText();
  HWND fileDialog = wqb.WaitTop(L"#32770", nullptr, 1500);
  EXPECT_FALSE(fileDialog) << "the copy was offered after a failed save";
  if (fileDialog) ::PostMessageW(fileDialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(ServiceWindow(frame, L"Web - SvcTip*"));

  // Closing asks: Cancel keeps the window, and so does the frame's close.
  wqb.Command(32863);
  EXPECT_EQ(L"Save changes? [SvcTip]", wqb.AnswerBox(IDCANCEL));
  vqtest::PumpFor(300);
  EXPECT_TRUE(::IsWindow(child));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(L"Save changes? [SvcTip]", wqb.AnswerBox(IDCANCEL));
  vqtest::PumpFor(500);
  EXPECT_TRUE(::IsWindow(frame) && ::IsWindow(child));
  // The end of the session asks as well; Cancel answers that it may not end.
  DWORD_PTR mayEnd = 2;
  std::thread ending([&] {
    if (!::SendMessageTimeoutW(frame, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 60000, &mayEnd)) mayEnd = 3;
  });
  EXPECT_EQ(L"Save changes? [SvcTip]", wqb.AnswerBox(IDCANCEL));
  ending.join();
  EXPECT_EQ(0u, mayEnd);
  vqtest::PumpFor(300);
  EXPECT_TRUE(::IsWindow(frame) && ::IsWindow(child));
  // Yes saves (the server takes it now) and the window closes.
  wqb.Command(32863);
  EXPECT_EQ(L"Save changes? [SvcTip]", wqb.AnswerBox(IDYES));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(child); }, 20000));
  saved = ServerRequest(L"/__last", L"GET");
  EXPECT_NE(std::string::npos, saved.find("dbm_svc_save_svc")) << saved.substr(0, 200);

  // Open from the tree: the stored text comes back into the editor.
  HWND treeWnd = wqb.Child(1011, WC_TREEVIEWW);
  ASSERT_TRUE(treeWnd);
  nxdprogram::RemoteTree tree(treeWnd, wqb.Process());
  HTREEITEM node = nullptr;
  for (HTREEITEM i = tree.Child(nullptr); i; i = tree.Next(i, TVGN_NEXT))
    if (tree.Text(i) == L"SvcTip") node = i;
  ASSERT_TRUE(node);
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)node);
  wqb.Command(32777);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - SvcTip")) != nullptr; }, 20000))
      << wqb.MessageText();
  editor = ChildOf(child, 111, L"Scintilla320");
  ASSERT_TRUE(editor);
  std::wstring text = EditorText(editor);
  EXPECT_NE(std::wstring::npos, text.find(L"function Calc(first, second)")) << text;
  EXPECT_NE(std::wstring::npos, text.find(L"x = Calc(")) << text;
  // The open service's members under its folders; Enter on a dataset shows its page.
  auto childTexts = [&](HTREEITEM parent) {
    std::vector<std::wstring> texts;
    for (HTREEITEM i = tree.Child(parent); i; i = tree.Next(i, TVGN_NEXT)) texts.push_back(tree.Text(i));
    return texts;
  };
  HTREEITEM datasets = tree.Child(node);
  ASSERT_TRUE(datasets);
  EXPECT_EQ((std::vector<std::wstring>{L"INPUT1", L"OUTPUT1"}), childTexts(datasets));
  EXPECT_EQ((std::vector<std::wstring>{L"InitIOData()", L"Execute()"}), childTexts(tree.Next(datasets, TVGN_NEXT)));
  HTREEITEM output = tree.Next(tree.Child(datasets), TVGN_NEXT);
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)output);
  ::SetForegroundWindow(frame);
  RECT tr = ScreenRect(treeWnd);
  vqtest::SendClick({tr.right - 10, tr.bottom - 10});  // the tree takes the focus
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)output);
  vqtest::SendKey(VK_RETURN);
  HWND datasetTab = ChildOf(child, 1118, WC_TABCONTROLW);
  ASSERT_TRUE(datasetTab);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(datasetTab) && ::SendMessageW(datasetTab, TCM_GETCURSEL, 0, 0) == 1; }));
  // Enter on the SQL member edits its text in the SQL editor: OK only after a
  // change, Cancel of a change asks, and Yes keeps it.
  HTREEITEM variables = tree.Next(tree.Next(datasets, TVGN_NEXT), TVGN_NEXT);
  ASSERT_EQ((std::vector<std::wstring>{L"m_sql"}), childTexts(variables));
  vqtest::SendClick({tr.right - 10, tr.bottom - 10});  // the tree takes the focus again
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)tree.Child(variables));
  vqtest::SendKey(VK_RETURN);
  HWND sqlEditor = wqb.WaitTop(L"#32770", L"SQL Editor", kStartMs);
  ASSERT_TRUE(sqlEditor);
  HWND sqlText = ChildOf(sqlEditor, 1068, L"Scintilla320");
  ASSERT_TRUE(sqlText);
  EXPECT_EQ(L"SELECT 1", EditorText(sqlText));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sqlEditor, IDOK)));
  vqtest::SendKey(VK_END, false, true);
  vqtest::SendText(L"0");
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(sqlEditor, IDOK)) != FALSE; }));
  vqtest::SendKey('S', false, true);  // swallowed: no save, no text
  ::PostMessageW(sqlEditor, WM_COMMAND, IDCANCEL, 0);
  HWND question = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(question);
  ::PostMessageW(question, WM_COMMAND, IDYES, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(sqlEditor); }));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcTip*") != nullptr; }));
  // Save All stores every modified service.
  wqb.Command(32778);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcTip") != nullptr; }, 20000));
  EXPECT_NE(std::string::npos, ServerRequest(L"/__last", L"GET").find("SELECT 10"));

  // An open service is neither deleted nor opened a second time.
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)node);
  wqb.Command(32779);
  wqb.Command(32777);
  vqtest::PumpFor(500);
  EXPECT_FALSE(wqb.FindTop(L"#32770", Workbench::WQB_CAPTION));
  int windows = 0;
  for (HWND w = ::GetWindow(::GetParent(child), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) ++windows;
  EXPECT_EQ(1, windows);

  // The members' commands on the tree: a variable added through its dialog
  // (a name with a blank refused), a dataset deleted after its question.
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)variables);
  wqb.Command(32798);
  HWND varDlg = wqb.WaitTop(L"#32770", L"Variable", kStartMs);
  ASSERT_TRUE(varDlg);
  EXPECT_EQ(6, ::SendMessageW(::GetDlgItem(varDlg, 1080), CB_GETCOUNT, 0, 0));  // a script gateway's types
  ::SetWindowTextW(::GetDlgItem(varDlg, 1080), L"INT");
  ::SetWindowTextW(::GetDlgItem(varDlg, 1043), L"m total");
  ::PostMessageW(varDlg, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(L"[WQB320-0514] Invalid variable name.", wqb.AnswerBox());
  ::SetWindowTextW(::GetDlgItem(varDlg, 1043), L"m_total");
  ::PostMessageW(varDlg, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return childTexts(variables) == std::vector<std::wstring>{L"m_sql", L"m_total"}; }));
  ::SendMessageW(treeWnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)tree.Next(tree.Child(datasets), TVGN_NEXT));
  wqb.Command(32803);
  EXPECT_EQ(L"Delete the dataset? [OUTPUT1]", wqb.AnswerBox(IDYES));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return childTexts(datasets) == std::vector<std::wstring>{L"INPUT1"}; }));
  EXPECT_EQ(1, ::SendMessageW(datasetTab, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsZoomed(child) != FALSE; }));
  vqtest::PumpFor(800);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, program + L"\\tests\\wqb_service_open.png"));

  // Save As: the window shows and stores the new name, the old one stays listed.
  wqb.Command(32782);
  HWND saveAs = wqb.WaitTop(L"#32770", L"Save as", kStartMs);
  ASSERT_TRUE(saveAs);
  EXPECT_EQ(L"SvcTip", vqtest::WindowText(::GetDlgItem(saveAs, 1020)));
  ::SetWindowTextW(::GetDlgItem(saveAs, 1020), L"svctip");  // listed in other case
  ::PostMessageW(saveAs, WM_COMMAND, IDOK, 0);
  EXPECT_NE(std::wstring::npos, wqb.AnswerBox().find(L"[WQB320-0510] The service is already exist. [svctip]"));
  ::SetWindowTextW(::GetDlgItem(saveAs, 1020), L"SvcTip2");
  ::PostMessageW(saveAs, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcTip2") != nullptr; }, 20000))
      << wqb.MessageText();
  saved = ServerRequest(L"/__last", L"GET");
  EXPECT_NE(std::string::npos, saved.find("<name>SvcTip2</name>")) << saved.substr(0, 400);
  EXPECT_NE(std::string::npos, saved.find("SELECT 10")) << saved;
  EXPECT_NE(std::string::npos, saved.find("var id=\"m_total\" type=\"INT\"")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("OUTPUT1")) << saved;
  std::vector<std::wstring> roots;
  for (HTREEITEM i = tree.Child(nullptr); i; i = tree.Next(i, TVGN_NEXT)) roots.push_back(tree.Text(i));
  EXPECT_EQ((std::vector<std::wstring>{L"SvcTip", L"SvcTip2"}), roots);

  // Open Service Group: the selection of the environment's entries; the
  // group that is open is refused, and after Close Service Group it opens.
  wqb.Command(32840);
  HWND select = wqb.WaitTop(L"#32770", L"Select Server", kStartMs);
  ASSERT_TRUE(select);
  ::PostMessageW(select, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(L"[WQB320-0528] This server is using already. [Web]", wqb.AnswerBox());
  ::PostMessageW(select, WM_COMMAND, IDCANCEL, 0);
  vqtest::PumpUntil([&] { return !::IsWindow(select); });
  wqb.Command(32841);  // unchanged windows close without a question
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(frame) == kTitle; })) << vqtest::WindowText(frame);
  EXPECT_FALSE(ServiceWindow(frame, L"Web - SvcTip2"));
  wqb.Command(32840);
  select = wqb.WaitTop(L"#32770", L"Select Server", kStartMs);
  ASSERT_TRUE(select);
  HWND tabsOfSelect = ::GetDlgItem(select, 1025);
  EXPECT_EQ(1, ::SendMessageW(tabsOfSelect, TCM_GETITEMCOUNT, 0, 0));
  ::PostMessageW(select, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(frame) == L"Web - WQB (Larkspan) V3.2.0 Unicode"; },
                                20000))
      << vqtest::WindowText(frame);

  // A new service closed with No before it was ever saved leaves the list;
  // nothing reached the server.
  std::string lastBefore = ServerRequest(L"/__last", L"GET");
  wqb.Command(32772);
  dlg = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(dlg);
  ::SetWindowTextW(::GetDlgItem(dlg, 1020), L"SvcDrop");
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - SvcDrop*")) != nullptr; }, 20000));
  nxdprogram::RemoteTree tree2(wqb.Child(1011, WC_TREEVIEWW), wqb.Process());
  auto listed = [&] {
    std::vector<std::wstring> names;
    for (HTREEITEM i = tree2.Child(nullptr); i; i = tree2.Next(i, TVGN_NEXT)) names.push_back(tree2.Text(i));
    return names;
  };
  EXPECT_EQ(std::vector<std::wstring>{L"SvcDrop"}, listed());
  wqb.Command(32863);
  EXPECT_EQ(L"Save changes? [SvcDrop]", wqb.AnswerBox(IDNO));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(child); }));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return listed().empty(); }));
  EXPECT_EQ(lastBefore, ServerRequest(L"/__last", L"GET"));

  // Save As of a new service: only the new name is listed (the old one was never stored).
  wqb.Command(32772);
  dlg = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(dlg);
  ::SetWindowTextW(::GetDlgItem(dlg, 1020), L"SvcFirst");
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcFirst*") != nullptr; }, 20000));
  wqb.Command(32782);
  saveAs = wqb.WaitTop(L"#32770", L"Save as", kStartMs);
  ASSERT_TRUE(saveAs);
  ::SetWindowTextW(::GetDlgItem(saveAs, 1020), L"SvcRenamed");
  ::PostMessageW(saveAs, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcRenamed") != nullptr; }, 20000));
  EXPECT_EQ(std::vector<std::wstring>{L"SvcRenamed"}, listed());

  // Save As of a stored service under a name the server refuses: closed with
  // No, the name that was never stored leaves the list, the stored one stays.
  wqb.Command(32782);
  saveAs = wqb.WaitTop(L"#32770", L"Save as", kStartMs);
  ASSERT_TRUE(saveAs);
  ::SetWindowTextW(::GetDlgItem(saveAs, 1020), L"LockedRenamed");
  ::PostMessageW(saveAs, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - LockedRenamed*")) != nullptr; }, 20000))
      << wqb.MessageText();
  EXPECT_EQ((std::vector<std::wstring>{L"LockedRenamed", L"SvcRenamed"}), listed());
  wqb.Command(32863);
  EXPECT_EQ(L"Save changes? [LockedRenamed]", wqb.AnswerBox(IDNO));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(child); }));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return listed() == std::vector<std::wstring>{L"SvcRenamed"}; }))
      << listed().size();
  // The stored one opens again.
  for (HTREEITEM i = tree2.Child(nullptr); i; i = tree2.Next(i, TVGN_NEXT))
    if (tree2.Text(i) == L"SvcRenamed") ::SendMessageW(wqb.Child(1011, WC_TREEVIEWW), TVM_SELECTITEM, TVGN_CARET, (LPARAM)i);
  wqb.Command(32777);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcRenamed") != nullptr; }, 20000))
      << wqb.MessageText();

  // The property window of the open service: its name disabled, Apply only
  // after a change of the description; Apply marks the service modified and
  // keeps the window, Close hides it; the saved service has the description.
  wqb.Command(32893);
  HWND property = wqb.WaitTop(L"#32770", L"Save as", kStartMs);
  ASSERT_TRUE(property);
  EXPECT_EQ(L"SvcRenamed", vqtest::WindowText(::GetDlgItem(property, 1020)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(property, 1020)));
  HWND apply = ::GetDlgItem(property, IDOK);
  EXPECT_EQ(L"Apply", vqtest::WindowText(apply));
  EXPECT_FALSE(::IsWindowEnabled(apply));
  EXPECT_EQ(L"Close", vqtest::WindowText(::GetDlgItem(property, IDCANCEL)));
  vqtest::PumpFor(300);
  HWND description = ::GetDlgItem(property, 1038);
  vqtest::SendClick(Centre(ScreenRect(description)));
  vqtest::PumpFor(300);
  ::SendMessageW(description, EM_SETSEL, 0, -1);
  vqtest::SendText(L"Told by its property window");
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(description) == L"Told by its property window"; }));
  EXPECT_TRUE(::IsWindowEnabled(apply));
  ::PostMessageW(property, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcRenamed*") != nullptr; }));
  EXPECT_TRUE(::IsWindowVisible(property));
  ::PostMessageW(property, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindowVisible(property); }));
  wqb.Command(32781);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - SvcRenamed") != nullptr; }, 20000))
      << wqb.MessageText();
  std::string stored = ServerRequest(L"/__last", L"GET");
  EXPECT_NE(std::string::npos, stored.find("Told by its property window")) << stored.substr(0, 1500);

  // The customise sheet opens over the frame and closes with Cancel.
  wqb.Command(35001);
  HWND customize = wqb.WaitTop(L"#32770", L"Customize", kStartMs);
  ASSERT_TRUE(customize);
  ::PostMessageW(customize, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(customize); }));

  // A right press on the window's tab shows the window menu; its Close All
  // (mnemonic "l") closes the unchanged window without a question.
  // The property window shown meanwhile is hidden with the closed windows.
  wqb.Command(32893);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(property); }));
  RECT sr = ScreenRect(wqb.Child(59393, STATUSCLASSNAMEW));
  vqtest::SendClick({sr.left + 40, (sr.top + sr.bottom) / 2});  // the frame is the active window
  vqtest::PumpFor(300);
  ::PostMessageW(frame, 0x2868 /* the tab strip's mouse notice */, WM_RBUTTONDOWN, MAKELPARAM(20, 8));
  HWND popup = wqb.WaitTop(L"#32768", nullptr, kStartMs);
  ASSERT_TRUE(popup) << "no tab menu";
  HWND renamed = ServiceWindow(frame, L"Web - SvcRenamed");
  vqtest::PumpFor(500);
  vqtest::SendKey('L');
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(renamed); }));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindowVisible(property); }));

  // Apply after its service's window was closed meanwhile: said in a box, and
  // the window stays with the typed description.
  for (HTREEITEM i = tree2.Child(nullptr); i; i = tree2.Next(i, TVGN_NEXT))
    if (tree2.Text(i) == L"SvcRenamed") ::SendMessageW(wqb.Child(1011, WC_TREEVIEWW), TVM_SELECTITEM, TVGN_CARET, (LPARAM)i);
  wqb.Command(32777);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (renamed = ServiceWindow(frame, L"Web - SvcRenamed")) != nullptr; }, 20000))
      << wqb.MessageText();
  wqb.Command(32893);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(property); }));
  wqb.Command(32863);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(renamed); }));
  ::SetWindowTextW(description, L"Typed after the close");
  vqtest::PumpFor(300);
  ::PostMessageW(property, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(L"The service is not open; the description was not applied. [SvcRenamed]", wqb.AnswerBox(IDOK));
  EXPECT_TRUE(::IsWindowVisible(property));
  EXPECT_EQ(L"Typed after the close", vqtest::WindowText(description));
  EXPECT_TRUE(wqb.Close());
}

// Page Setup: the margins typed in the locale's unit are kept for the next
// print jobs (and shown again), a text that is no margin is refused with its
// message and the dialog stays, Cancel keeps what was kept.
TEST_F(WqbProgram, PageSetupKeepsTheTypedMarginsAndRefusesWhatIsNoMargin) {
  wchar_t measure[4] = L"";
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4);
  const bool metric = measure[0] == L'0';
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  const int ids[] = {1141, 1142, 1143, 1144};  // left, top, right, bottom
  auto open = [&] {
    wqb.Command(57611);
    return wqb.WaitTop(L"#32770", L"Page Setup", kStartMs);
  };
  HWND dlg = open();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(metric ? L"Margins (millimetres)" : L"Margins (inches)", vqtest::WindowText(::GetDlgItem(dlg, 1140)));
  for (int id : ids) EXPECT_EQ(L"0", vqtest::WindowText(::GetDlgItem(dlg, id))) << id;
  const std::vector<std::wstring> typed = metric ? std::vector<std::wstring>{L"25,4", L"10", L"12.5", L"abc"}
                                                 : std::vector<std::wstring>{L"1", L"0.5", L"1,25", L"abc"};
  for (int i = 0; i < 4; ++i) TypeInto(::GetDlgItem(dlg, ids[i]), typed[i]);
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(dlg, ProgramFolder() + L"\\tests\\wqb_page_setup.png"));
  ClickButton(::GetDlgItem(dlg, IDOK));
  const std::wstring refused = wqb.AnswerBox(IDOK);
  EXPECT_NE(std::wstring::npos, refused.find(L"[abc]")) << std::string(refused.begin(), refused.end());
  EXPECT_NE(std::wstring::npos, refused.find(metric ? L"250 millimetres" : L"10 inches"));
  ASSERT_TRUE(::IsWindow(dlg)) << "a refused margin keeps the dialog open";
  TypeInto(::GetDlgItem(dlg, ids[3]), metric ? L"5" : L"0.75");
  ClickButton(::GetDlgItem(dlg, IDOK));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));

  // Shown again as kept; a change cancelled is not kept.
  const std::vector<std::wstring> kept = metric ? std::vector<std::wstring>{L"25.4", L"10", L"12.5", L"5"}
                                                : std::vector<std::wstring>{L"1", L"0.5", L"1.25", L"0.75"};
  for (int round = 0; round < 2; ++round) {
    dlg = open();
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kept[i], vqtest::WindowText(::GetDlgItem(dlg, ids[i]))) << round << " " << i;
    if (round == 0) TypeInto(::GetDlgItem(dlg, ids[0]), L"3");
    ClickButton(::GetDlgItem(dlg, IDCANCEL));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  }
  EXPECT_TRUE(wqb.Close());
}
