// The workbench program as a user drives it: Execute of a service on the
// test server's web gateway (the save and compile before it, the execute
// dialog, the result window) and the preferences that write the server
// environments file.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qzwqinfo/WQConfig.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <mfclayer_res.h>

#include "program_test_util.h"
#include <BizSvcTestPeer.h>
#include <qz/QzHttpLib.h>
#include <qz/QzValue.h>

#include "WqbProgramSupport.h"

namespace {

// An MDI child whose title begins with the text.
HWND ChildTitled(HWND frame, const std::wstring& prefix) {
  // EnumChildWindows takes a plain function pointer, so the callback cannot capture; the prefix
  // and the result travel through its LPARAM.
  struct Find {
    const std::wstring* prefix;
    HWND found;
  } find{&prefix, nullptr};
  ::EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        // rfind with position 0 compares at the start of the title alone. The extended style keeps
        // out the controls inside the MDI children, since EnumChildWindows also walks nested
        // windows.
        if ((::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_MDICHILD) && vqtest::WindowText(w).rfind(*f->prefix, 0) == 0) {
          f->found = w;
          // FALSE ends the walk, so the first match is the answer; without one, found stays null.
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

std::string FileText(const std::wstring& path) { return nxdprogram::ReadBytes(path); }

std::string Ascii(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The centre of a value cell of a grid with a header row and rows of 20
// pixels: field row k from 1, the value column right of the 130-pixel one.
POINT ValueCell(HWND grid, int k) {
  // Rows are 20 pixels high below a header of the same height: k = 3 gives y = 70, the middle of
  // the row from 60 to 79. The 40 pixels lead past the start of the value column.
  RECT r = ScreenRect(grid);
  return {r.left + 130 + 40, r.top + 20 * k + 10};
}

// The grid's cell editor while one is open.
HWND CellEditor(HWND grid) {
  HWND found = nullptr;
  ::EnumChildWindows(
      grid,
      [](HWND w, LPARAM p) -> BOOL {
        // A hidden Edit window does not count as open; TypeIntoCell takes the null answer as the
        // sign that the edit has ended.
        if (vqtest::ClassOf(w) != L"Edit" || !::IsWindowVisible(w)) return TRUE;
        *(HWND*)p = w;
        return FALSE;
      },
      (LPARAM)&found);
  return found;
}

// Types text into the focused cell of grid (typing opens its editor) and
// waits until the editor shows all of it; with end, Enter then ends the
// edit and the editor is gone before this returns.
void TypeIntoCell(HWND grid, const std::wstring& text, bool end = true) {
  vqtest::SendText(text);
  HWND edit = nullptr;
  // The keys are handled by another process at its own pace, so Enter must wait until the whole
  // text is shown, or it could end the edit on a part of it. edit is set inside the condition so
  // that the failure message can use it.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return (edit = CellEditor(grid)) && vqtest::WindowText(edit) == text; }))
      << "the cell's editor does not show " << Ascii(text) << ": " << Ascii(edit ? vqtest::WindowText(edit) : L"none");
  // With end false the editor stays open and its text is not yet taken over, the state in which
  // one test then chooses another entry.
  if (!end) return;
  vqtest::SendKey(VK_RETURN);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return CellEditor(grid) == nullptr; })) << "Enter left the editor open";
}

// The test server's web gateway as the last group, opened at start.
void StartOnTheGateway(const std::wstring& folder, Workbench& wqb, HWND& frame) {
  // An ASSERT here returns from this function alone, so each caller checks HasFatalFailure before
  // it uses frame. The files must be in place before Launch, because the program opens the group
  // while it starts.
  std::wstring program = ProgramFolder();
  for (const wchar_t* file : {L"orvan_template.xml", L"basic_service.xml"})
    ASSERT_TRUE(::CopyFileW((program + L"\\template\\" + file).c_str(), (folder + L"\\template\\" + file).c_str(), FALSE));
  // The adaptor is found by its module name plus a suffix: the module "WqAdaptHttp" of
  // wqb_environment.xml is the file WqAdaptHttp320U.DLL in the test folder.
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptHttp320U.dll").c_str(), (folder + L"\\WqAdaptHttp320U.DLL").c_str(), FALSE));
  // autoopen="1" makes the program open the group lastsvcgroup at start. The name must be that of
  // an entry in wqb_serverenv.xml, here "Web", and comes back as the start of the frame's title.
  WriteText(folder + L"\\wqb_options.xml",
            "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\" lastsvcgroup=\"Web\" lastsvcgroupprop=\"1\"/></options>");
  const std::wstring url = bizsvc::Base(L"/jsp/");
  const std::string base(url.begin(), url.end());
  // The base address is known only at run time, so the file is put together here. The temporary
  // string lives until WriteText returns, which keeps its c_str() valid.
  WriteText(folder + L"\\wqb_serverenv.xml",
            ("<environments><AspJsp><s name=\"Web\" baseurl=\"" + base + "\" PrgmType=\"JSP\"/></AspJsp></environments>").c_str());
  WriteText(folder + L"\\wqb_environment.xml", "<adaptors><item name=\"Asp/Jsp\" module=\"WqAdaptHttp\"/></adaptors>");
  ASSERT_TRUE(wqb.Launch());
  HWND splash = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(splash);
  ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  frame = wqb.WaitTop(nullptr, L"Web - WQB (Larkspan) V3.2.0 Unicode", kStartMs);
  ASSERT_TRUE(frame) << "the group did not open";
  wqb.SetFrame(frame);
}

// The test server's application server over TCP as the last group, opened
// at start (the C++ entry "App" of the group "Grp").
void StartOnTheAppServer(const std::wstring& folder, Workbench& wqb, HWND& frame) {
  // The same steps as in StartOnTheGateway with another adaptor: the entry sits under "server"
  // with an address and a port instead of under "AspJsp" with a base URL, and the environment is
  // named "Server".
  std::wstring program = ProgramFolder();
  for (const wchar_t* file : {L"orvan_template.xml", L"basic_service.xml"})
    ASSERT_TRUE(::CopyFileW((program + L"\\template\\" + file).c_str(), (folder + L"\\template\\" + file).c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), (folder + L"\\WqAdaptVqServer320U.DLL").c_str(),
                          FALSE));
  WriteText(folder + L"\\wqb_options.xml",
            "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\" lastsvcgroup=\"App\" lastsvcgroupprop=\"1\"/></options>");
  // The port is asked of the test server, not fixed, so the entry has to be written for this run.
  const std::string port = std::to_string(bizsvc::TcpPort());
  WriteText(folder + L"\\wqb_serverenv.xml",
            ("<environments><server><s name=\"App\" grpname=\"Grp\" ip=\"127.0.0.1\" port=\"" + port +
             "\" adaptor=\"TCP\" PrgmType=\"C++\" TimeOut=\"30\"/></server></environments>").c_str());
  WriteText(folder + L"\\wqb_environment.xml", "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/></adaptors>");
  ASSERT_TRUE(wqb.Launch());
  HWND splash = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(splash);
  ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  frame = wqb.WaitTop(nullptr, L"App - WQB (Larkspan) V3.2.0 Unicode", kStartMs);
  ASSERT_TRUE(frame) << "the group did not open: " << Ascii(wqb.MessageText());
  wqb.SetFrame(frame);
}

// The names of the templates the shipped list offers application servers
// (its section "server"), in file order.
std::vector<std::wstring> ShippedServerTemplates() {
  const std::string list = FileText(ProgramFolder() + L"\\template\\orvan_template.xml");
  // A plain text search for the first section from <server> to </server>. Without the section the
  // list is empty, which the calling test takes as a failure.
  const size_t from = list.find("<server>"), to = list.find("</server>");
  std::vector<std::wstring> names;
  if (from == std::string::npos || to == std::string::npos) return names;
  const std::string section = list.substr(from, to - from);
  // The pattern with its leading blank and its quote is 7 characters long, so the value starts at
  // at + 7 and runs to the next quote. The blank keeps attributes such as classname=" from
  // matching.
  for (size_t at = section.find(" name=\""); at != std::string::npos; at = section.find(" name=\"", at + 1)) {
    const size_t start = at + 7, end = section.find('"', start);
    names.emplace_back(section.begin() + start, section.begin() + end);
  }
  return names;
}

// The test server's answer to a control request.
std::string ServerRequest(const wchar_t* path) {
  Qz_HttpSet http;
  http.GetSend().SetDefault();
  http.GetSend().ParseUrl(bizsvc::Base(path).c_str());
  // A failed request answers a text of its own, which tells it from an empty body.
  if (http.HttpCall(L"GET", 10) != QZ_HTTP_OK) return "<failed>";
  const Qz_Buffer& body = http.GetRecv().GetContents();
  return std::string(body.GetData(), body.GetLength());
}

// A top-level window of the program other than except that holds a direct
// child of that id.
HWND TopWithChild(Workbench& wqb, int id, HWND except, DWORD ms) {
  struct Find {
    // EnumWindows lists the windows of all processes on the desktop; the process id keeps out a
    // foreign window that has a child with the same id.
    DWORD pid;
    int id;
    HWND except;
    HWND found;
  } find{::GetProcessId(wqb.Process()), id, except, nullptr};
  vqtest::PumpUntil(
      [&] {
        ::EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
              auto* f = (Find*)p;
              DWORD pid = 0;
              ::GetWindowThreadProcessId(w, &pid);
              // except leaves out the dialog the new window was opened from, which may hold a
              // control of that id too: the execute dialog has a button 6, and IDYES is also 6.
              if (pid == f->pid && w != f->except && ::IsWindowVisible(w) && ::GetDlgItem(w, f->id)) {
                f->found = w;
                return FALSE;
              }
              return TRUE;
            },
            (LPARAM)&find);
        // The walk is repeated until a window is found or the time runs out; in that case found is
        // still null.
        return find.found != nullptr;
      },
      ms);
  return find.found;
}

}  // namespace

TEST_F(WqbProgram, AServiceIsExecutedFromItsWindowAndTheResultWindowShowsTheServersRowsOnTheOutputPage) {
  // Port 0 means that the test server is not running, so the test stops before it starts the
  // program.
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  std::wstring program = ProgramFolder();
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheGateway(folder_, wqb, frame);
  // An ASSERT that failed in the helper ended the helper alone; without this check the test would
  // go on with a null frame.
  if (HasFatalFailure()) return;

  // A new service of the name the test server answers rows for.
  wqb.Command(32772);
  // The dialog belongs to another process. Its name field is set directly and OK is posted, so the
  // test is not held up while the program handles the button.
  HWND dlg = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(dlg);
  ::SetWindowTextW(::GetDlgItem(dlg, 1020), L"order_list");
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  HWND child = nullptr;
  // The star at the end of the title marks a service with unsaved changes; it is gone once the
  // service is stored.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - order_list*")) != nullptr; }, 20000));

  // Execute of the modified service asks, saves and compiles first.
  wqb.Command(32771);
  // IDYES lets the save and the compile run, and the execute dialog opens after them. The message
  // bar, read below once that dialog is there, therefore already holds the compiler's lines.
  EXPECT_EQ(L"Save and Complie changes? [order_list]", wqb.AnswerBox(IDYES));
  HWND exec = wqb.WaitTop(L"#32770", L"Execute service", kStartMs);
  ASSERT_TRUE(exec) << "no execute dialog";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - order_list") != nullptr; }))
      << "the service was not saved";
  std::wstring bar = wqb.MessageText();
  EXPECT_NE(std::wstring::npos, bar.find(L"------------------ Service Compiling - order_list ------------------"));
  // The stored gateway text is no C++: the compiler's message with its line.
  EXPECT_NE(std::wstring::npos, bar.find(L"service.cpp:1:")) << std::string(bar.begin(), bar.end());
  HWND tabs = ChildOf(exec, 1049, WC_TABCONTROLW);
  ASSERT_TRUE(tabs);
  EXPECT_LE(1, ::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));  // Parameter, then the input datasets
  HWND params = ChildOf(exec, 125, L"Ashcrell.GridWnd");
  ASSERT_TRUE(params);
  EXPECT_TRUE(::IsWindowVisible(params));
  // A parameter row: its Value starts "[null]", its Type "STRING"; a name typed.
  ::SendMessageW(exec, WM_COMMAND, 3, 0);
  RECT pr = ScreenRect(params);
  // This is the first row below the 20-pixel header, 8 pixels from its left edge; the click puts
  // the focus there, so that the typed name goes into that row.
  vqtest::SendClick({pr.left + 8, pr.top + 20 + 10});
  vqtest::PumpFor(200);
  TypeIntoCell(params, L"min_id");
  EXPECT_TRUE(vqtest::CaptureWindowPng(exec, program + L"\\tests\\wqb_execute_dialog.png"));
  ::PostMessageW(exec, WM_COMMAND, IDOK, 0);

  HWND result = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (result = ChildTitled(frame, L"Result [order_list]")) != nullptr; }, 20000))
      << "no result window";
  HWND pages = ChildOf(result, 1071, WC_TABCONTROLW);
  ASSERT_TRUE(pages);
  // The pages may be filled in after the window appears, so their count is waited for. Index 1,
  // checked next, is the second of the three.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return ::SendMessageW(pages, TCM_GETITEMCOUNT, 0, 0) == 3; }));
  EXPECT_EQ(1, ::SendMessageW(pages, TCM_GETCURSEL, 0, 0)) << "the OUTPUT page is chosen";
  HWND output = ChildOf(result, 2101, L"Ashcrell.GridWnd");
  ASSERT_TRUE(output);
  EXPECT_TRUE(::IsWindowVisible(output));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"Success!!") != std::wstring::npos; }));
  bar = wqb.MessageText();
  EXPECT_NE(std::wstring::npos, bar.find(L"------------------ Execute service - order_list -------------------"));
  // A double click on the second row's first cell names it.
  RECT g = ScreenRect(output);
  // The header and the first row take 40 pixels, and 10 more reach the middle of the second row, y
  // = 50.
  POINT cell{g.left + 45, g.top + 20 * 2 + 10};  // the name column
  // Two clicks on the same point, about 100 ms apart, fall within the usual double-click time and
  // arrive as a double click.
  vqtest::SendClick(cell);
  vqtest::PumpFor(100);
  vqtest::SendClick(cell);
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] { return wqb.MessageText().find(L"Column: [name], Row: [2] -> second") != std::wstring::npos; }))
      << "no cell line";
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(frame, program + L"\\tests\\wqb_execute_result.png"));

  // Execute in the result window repeats the call with the same inputs.
  ::SendMessageW(::GetParent(result), WM_MDIACTIVATE, (WPARAM)result, 0);
  // This is the same command number that executed the service. With the result window active it
  // repeats the call without a dialog, which is why that window is activated first.
  wqb.Command(32771);
  EXPECT_TRUE(vqtest::PumpUntil([&] {
    std::wstring t = wqb.MessageText();
    // The first and the last occurrence differ once the line stands in the message bar twice.
    return t.find(L"Execute service - order_list") != t.rfind(L"Execute service - order_list");
  })) << "not repeated";
}

TEST_F(WqbProgram, ThePreferencesWriteTheServerEntriesThatTheInformationLibraryReadsBack) {
  std::wstring program = ProgramFolder();
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptHttp320U.dll").c_str(), File(L"WqAdaptHttp320U.DLL").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), File(L"WqAdaptVqServer320U.DLL").c_str(),
                          FALSE));
  // The Local environment's module is missing: its stored entry stays.
  WriteText(File(L"wqb_serverenv.xml"),
            "<environments><local><info name=\"KeptLocal\" connection_str=\"DSN=k\" svc_forder=\"C:\\kept\"/></local>"
            "</environments>");
  WriteText(File(L"wqb_environment.xml"),
            "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/><item name=\"Local\" module=\"NoSuchAdapt\"/>"
            "<item name=\"Asp/Jsp\" module=\"WqAdaptHttp\"/></adaptors>");
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));

  wqb.Command(32842);
  // A module that cannot be loaded is reported before the dialog opens, so this box has to be
  // answered first. Its environment still gets a tab.
  EXPECT_EQ(L"[83BF0525] The File is not found or the path is not valid. [NoSuchAdapt320U.DLL]", wqb.AnswerBox());
  HWND dlg = wqb.WaitTop(L"#32770", L"Preference", kStartMs);
  ASSERT_TRUE(dlg);
  HWND tabs = ChildOf(dlg, 1026, WC_TABCONTROLW);
  ASSERT_TRUE(tabs);
  // The three environments, then "Option".
  EXPECT_EQ((std::vector<std::wstring>{L"Server Environment", L"Local Environment", L"Asp/Jsp Environment", L"Option"}),
            RemoteTabTexts(wqb.Process(), tabs));
  const std::wstring env = File(L"wqb_serverenv.xml");
  // The command is sent, not posted: the call returns after the program has handled it, so the
  // file can be read at once. The new entries are numbered from 0 in the order they are made.
  for (const char* name : {"Server0", "Server1", "Server2"}) {
    ::SendMessageW(dlg, WM_COMMAND, 1025, 0);  // New Service: written at once
    std::string text = FileText(env);
    EXPECT_NE(std::string::npos, text.find(std::string("name=\"") + name + "\"")) << text;
  }
  // Three writes for another environment have left the entry of the one that did not load in the
  // file.
  EXPECT_NE(std::string::npos, FileText(env).find("KeptLocal"));

  // The newest entry is selected; its address and password typed in the grid.
  HWND grid = ChildOf(dlg, 1083, L"Ashcrell.GridWnd");
  ASSERT_TRUE(grid);
  EXPECT_TRUE(::IsWindowEnabled(grid));
  ::SetForegroundWindow(dlg);
  vqtest::SendClick(ValueCell(grid, 3));
  vqtest::PumpFor(200);
  // The text is sent without TypeIntoCell, which would also demand that Enter closes the editor;
  // here the refusal in the message bar is what counts.
  vqtest::SendText(L"1.2.3");
  vqtest::SendKey(VK_RETURN);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"1.2.3 is not valid IP adress.") != std::wstring::npos; }))
      << std::string(wqb.MessageText().begin(), wqb.MessageText().end());
  vqtest::SendClick(ValueCell(grid, 3));
  vqtest::PumpFor(200);
  TypeIntoCell(grid, L"10.0.0.7");
  vqtest::SendClick(ValueCell(grid, 4));
  vqtest::PumpFor(200);
  // Digits followed by a letter are refused too, so the port is checked as a whole and not up to
  // the first letter.
  vqtest::SendText(L"80a");
  vqtest::SendKey(VK_RETURN);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"80a is not valid PORT number.") != std::wstring::npos; }));
  vqtest::SendClick(ValueCell(grid, 6));
  vqtest::PumpFor(200);
  vqtest::SendText(L"Pw-7731x");
  vqtest::SendKey(VK_RETURN);
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(dlg, program + L"\\tests\\wqb_preferences.png"));
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);  // OK writes the edits
  // The file is read after the dialog is gone, since OK writes the edits before it closes.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));

  std::string text = FileText(env);
  // The typed password is looked for in the raw file, while the library's reader below has to give
  // it back unchanged. Both together show that the stored form is encoded and can be turned back.
  EXPECT_EQ(std::string::npos, text.find("Pw-7731x")) << "the password is never written in clear";
  EXPECT_NE(std::string::npos, text.find("ip=\"10.0.0.7\"")) << text;
  EXPECT_NE(std::string::npos, text.find("KeptLocal")) << "an environment that did not load keeps its entries";
  // From here the information library runs in the test process and is pointed at the folder the
  // program wrote to.
  qz_SetWorkingDir(folder_.c_str());
  Qz_PtrList servers;
  ASSERT_TRUE(qz_ReadServerList(servers));
  ASSERT_EQ(3, servers.Count());
  // The entries keep the order in which they were made, so index 2 is Server2. last points into
  // the list and must not be used after qz_ClearServerInformation.
  auto* last = (SERVER_INFO*)servers.GetItem(2);
  EXPECT_EQ(L"Server2", std::wstring(last->name.GetString()));
  EXPECT_EQ(L"10.0.0.7", std::wstring(last->ip.GetString()));
  EXPECT_EQ(L"Pw-7731x", std::wstring(last->DBPass.GetString())) << "read back in clear by the library";
  qz_ClearServerInformation(servers);
  qz_SetWorkingDir(L"");
  EXPECT_TRUE(wqb.Close());
}

TEST_F(WqbProgram, BatchCompileCompilesTheSelectedServicesOfTheGroupInTheirSortedOrder) {
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheGateway(folder_, wqb, frame);
  if (HasFatalFailure()) return;
  // Three services made and saved in the group, in another order than sorted.
  for (const wchar_t* name : {L"SvcBatchC", L"SvcBatchA", L"SvcBatchB"}) {
    wqb.Command(32772);
    HWND made = wqb.WaitTop(L"#32770", L"New", kStartMs);
    ASSERT_TRUE(made);
    ::SetWindowTextW(::GetDlgItem(made, 1020), name);
    ::PostMessageW(made, WM_COMMAND, IDOK, 0);
    HWND child = nullptr;
    // Save is sent once the new window is there, and the next service is begun once the star has
    // left the title; otherwise the commands could overtake the work they depend on.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - " + std::wstring(name) + L"*")) != nullptr; },
                                  20000));
    wqb.Command(32781);  // Save
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - " + std::wstring(name)) != nullptr; }, 20000));
  }
  wqb.Command(32856);
  HWND dlg = wqb.WaitTop(L"#32770", L"Batch Compile", kStartMs);
  ASSERT_TRUE(dlg);
  HWND list = ::GetDlgItem(dlg, 1073);
  ASSERT_TRUE(list);
  EXPECT_EQ(3, ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  ::SendMessageW(dlg, WM_COMMAND, 1074, 0);  // nothing selected: nothing compiled
  // A sent command has been handled when the call returns, so the missing text is final and needs
  // no waiting.
  EXPECT_EQ(std::wstring::npos, wqb.MessageText().find(L"Service Compiling"));
  ::SendMessageW(dlg, WM_COMMAND, 1075, 0);  // Select All
  ::SendMessageW(dlg, WM_COMMAND, 1074, 0);  // Compile
  std::wstring bar = wqb.MessageText();
  size_t a = bar.find(L"Service Compiling - SvcBatchA"), b = bar.find(L"Service Compiling - SvcBatchB"),
         c = bar.find(L"Service Compiling - SvcBatchC");
  // npos is the largest size_t, so a missing B fails at b < c, and a missing C at the searches
  // below, which then start past the end and find nothing.
  ASSERT_NE(std::wstring::npos, a) << std::string(bar.begin(), bar.end());
  EXPECT_LT(a, b) << "in the list's sorted order: " << std::string(bar.begin(), bar.end());
  EXPECT_LT(b, c);
  // A gateway's stored text is no C++: each compile answers the compiler's
  // messages, and a failure does not stop the next one.
  for (size_t at : {a, b, c}) EXPECT_NE(std::wstring::npos, bar.find(L"service.cpp:1:", at));
  // The search starts at c, so the last compile too is shown to have ended with an error.
  EXPECT_NE(std::wstring::npos, bar.find(L"ErrorCode: -1", c));
  // 250 is the width before any change; 180 is set so that the kept width can be told from the
  // first one when the dialog opens again.
  EXPECT_EQ(250, ::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
  ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 180);
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  // The column keeps the width it was given when the dialog opens again.
  wqb.Command(32856);
  dlg = wqb.WaitTop(L"#32770", L"Batch Compile", kStartMs);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(180, ::SendMessageW(::GetDlgItem(dlg, 1073), LVM_GETCOLUMNWIDTH, 0, 0));
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
}

TEST_F(WqbProgram, ExecuteStopsWhenTheSaveBeforeItFails) {
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheGateway(folder_, wqb, frame);
  if (HasFatalFailure()) return;
  wqb.Command(32772);
  HWND made = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(made);
  ::SetWindowTextW(::GetDlgItem(made, 1020), L"LockedExec");  // the server refuses to store it
  ::PostMessageW(made, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"Web - LockedExec*") != nullptr; }, 20000));
  wqb.Command(32771);
  EXPECT_EQ(L"Save and Complie changes? [LockedExec]", wqb.AnswerBox(IDYES));
  // The server refuses the store after the question has been answered, so its message is waited
  // for.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"Service LockedExec is locked.") != std::wstring::npos; }))
      << std::string(wqb.MessageText().begin(), wqb.MessageText().end());
  // The absence of a window can only be shown by waiting: a second gives a wrongly opened dialog
  // time to appear.
  vqtest::PumpFor(1000);
  EXPECT_FALSE(wqb.FindTop(L"#32770", L"Execute service")) << "nothing runs on a text the server did not store";
  EXPECT_EQ(std::wstring::npos, wqb.MessageText().find(L"Service Compiling - LockedExec"));
  EXPECT_TRUE(ServiceWindow(frame, L"Web - LockedExec*")) << "the service stays modified";
}

TEST_F(WqbProgram, SaveAllCompressWritesCompressedCopiesOfTheChosenServices) {
  std::wstring tests = ProgramFolder() + L"\\tests";
  // This adaptor comes from the tests folder and answers from prepared files instead of a server.
  // wqb_environment.xml names it in the same way as a shipped one.
  ASSERT_TRUE(::CopyFileW((tests + L"\\FakeWqAdapt320U.dll").c_str(), File(L"FakeWqAdapt320U.DLL").c_str(), FALSE));
  const std::wstring svc = File(L"svc");
  ::CreateDirectoryW(svc.c_str(), nullptr);
  // Two model files are written for a list that will name three. SvcGone.xml has none, which puts
  // a service that cannot be read among two that can.
  WriteText(svc + L"\\SvcOne.xml", "<class2 classname=\"S\"><svcdesc>one</svcdesc></class2>");
  WriteText(svc + L"\\SvcTwo.xml", "<class2 classname=\"S\"><svcdesc>two</svcdesc></class2>");
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\" lastsvcgroup=\"Loc\" lastsvcgroupprop=\"0\"/></options>");
  std::string folder(svc.begin(), svc.end());
  WriteText(File(L"wqb_serverenv.xml"),
            ("<environments><local><info name=\"Loc\" connection_str=\"DSN=x\" svc_forder=\"" + folder +
             "\"/></local></environments>").c_str());
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Local\" module=\"FakeWqAdapt\"/></adaptors>");
  std::wstring canned = File(L"canned");
  ::CreateDirectoryW(canned.c_str(), nullptr);
  Qz_Dataset ds(65001);
  ds.SetId(L"output");
  ds.AddColumn(L"name", 1, 80);
  for (const wchar_t* name : {L"SvcTwo.xml", L"SvcOne.xml", L"SvcGone.xml"}) ds.SetColumn(ds.AppendRow(), 0, name);
  Qz_Buffer bytes;
  ds.SaveDataXml(bytes, 1, 1, 1, 0);
  // The prepared answer is stored in the folder that an environment variable names to the adaptor.
  // The variable has to be set before Launch, since a process gets its copy of the environment
  // when it is created.
  ASSERT_GT(Qz_File::WriteFile((canned + L"\\GetSvcList.xml").c_str(), bytes), 0);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", canned.c_str());
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Launch());
  HWND splash = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(splash);
  ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // Once the wait for the frame is over, the variable is cleared in the test process; the running
  // program keeps its own copy.
  HWND frame = wqb.WaitTop(nullptr, L"Loc - WQB (Larkspan) V3.2.0 Unicode", kStartMs);
  ::SetEnvironmentVariableW(L"WQ_FAKE_ADAPT_FIXTURES", nullptr);
  ASSERT_TRUE(frame) << "the group did not open";
  wqb.SetFrame(frame);

  wqb.Command(32898);
  HWND dlg = wqb.WaitTop(L"#32770", L"Compress Save", kStartMs);
  ASSERT_TRUE(dlg);
  // The folder offered is Compress below the services' folder, so the compressed copies do not
  // replace the models.
  EXPECT_EQ(svc + L"\\Compress", vqtest::WindowText(::GetDlgItem(dlg, 1110)));
  HWND list = ::GetDlgItem(dlg, 1081);
  ASSERT_TRUE(list);
  EXPECT_EQ(3, ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);  // nothing selected: the dialog stays
  vqtest::PumpFor(500);
  EXPECT_TRUE(::IsWindow(dlg));
  // Every row chosen: SvcGone has no model file, the others are copied.
  RECT r = ScreenRect(list);
  ::SetForegroundWindow(dlg);
  // The click lands on the first row, 30 pixels down and past the header, and End with the
  // modifier key extends the selection from there to the last row.
  vqtest::SendClick({r.left + 40, r.top + 30});
  vqtest::PumpFor(200);
  vqtest::SendKey(VK_END, true);
  vqtest::PumpFor(200);
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  // The failure of SvcGone does not end the pass: the two others are still reported as done, and
  // the dialog closes.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }, 10000)) << "the dialog closes after the pass";
  std::wstring bar = wqb.MessageText();
  EXPECT_NE(std::wstring::npos, bar.find(L"------------------ Save services ------------------"));
  EXPECT_NE(std::wstring::npos, bar.find(L"Fail to read file - " + svc + L"\\SvcGone.xml")) << std::string(bar.begin(), bar.end());
  EXPECT_NE(std::wstring::npos, bar.find(L"Complete to compress - [SvcOne]"));
  EXPECT_NE(std::wstring::npos, bar.find(L"Complete to compress - [SvcTwo]"));
  Qz_Buffer packed;
  ASSERT_GT(Qz_File::ReadFile((svc + L"\\Compress\\SvcOne.xml").c_str(), packed), 0);
  // A plain copy of the model would begin with "<class", as written above.
  EXPECT_NE(std::string(packed.GetData(), 6), "<class") << "the copy is compressed";
}

TEST_F(WqbProgram, DeletedParameterRowsComeBackAfterCancelAndAFailedSaveOfThePageIsSaid) {
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheGateway(folder_, wqb, frame);
  if (HasFatalFailure()) return;
  wqb.Command(32772);
  HWND made = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(made);
  ::SetWindowTextW(::GetDlgItem(made, 1020), L"order_list");
  ::PostMessageW(made, WM_COMMAND, IDOK, 0);
  HWND child = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - order_list*")) != nullptr; }, 20000));
  wqb.Command(32781);  // Save
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - order_list")) != nullptr; }, 20000));

  // One execution of the service from its window; the dialog, after its
  // parameter page was worked on by act, is ended with the button.
  auto execute = [&](const std::function<void(HWND exec, HWND params)>& act, UINT button) {
    ::SendMessageW(::GetParent(child), WM_MDIACTIVATE, (WPARAM)child, 0);
    // The service's window is made active first, because after an execution the result window may
    // be in front, and there the execute command repeats the old call without a dialog.
    vqtest::PumpFor(200);
    wqb.Command(32771);
    HWND exec = wqb.WaitTop(L"#32770", L"Execute service", kStartMs);
    if (!exec) return false;
    HWND params = ChildOf(exec, 125, L"Ashcrell.GridWnd");
    if (!params) return false;
    ::SetForegroundWindow(exec);
    act(exec, params);
    ServerRequest(L"/__echo");  // the last request is no longer the previous execution's
    // before now holds the echo request. Two executions with the same parameters could look alike,
    // so without the echo in between the second might not be told from the first.
    std::string before = ServerRequest(L"/__last");
    ::PostMessageW(exec, WM_COMMAND, button, 0);
    // For OK the function then answers true once /__last has changed, within 20 seconds; for
    // another button it is done when the dialog is gone.
    if (!vqtest::PumpUntil([&] { return !::IsWindow(exec); }, 10000)) return false;
    // An execution sent its request; a cancelled dialog sends none.
    return button != IDOK || vqtest::PumpUntil([&] { return ServerRequest(L"/__last") != before; }, 20000);
  };
  auto clickName = [](HWND params) {
    // The click puts the focus in the first parameter row, the one that typing fills and that
    // Delete removes.
    RECT pr = ScreenRect(params);
    vqtest::SendClick({pr.left + 8, pr.top + 20 + 10});
    vqtest::PumpFor(200);
  };
  ASSERT_TRUE(execute(
      [&](HWND exec, HWND params) {
        ::SendMessageW(exec, WM_COMMAND, 3, 0);  // Add
        clickName(params);
        // TypeIntoCell ends the edit with Enter, so the name is in the row before OK is posted.
        TypeIntoCell(params, L"min_id");
      },
      IDOK));
  ASSERT_NE(std::string::npos, ServerRequest(L"/__last").find("min_id")) << "the parameter row was not sent";

  // Delete, then Cancel: the row is offered and sent again next time.
  ASSERT_TRUE(execute(
      [&](HWND exec, HWND params) {
        clickName(params);
        ::SendMessageW(exec, WM_COMMAND, 4, 0);  // Delete
        vqtest::PumpFor(200);
      },
      IDCANCEL));
  // Nothing is touched in this run: what the dialog offers by itself is what is sent.
  ASSERT_TRUE(execute([](HWND, HWND) {}, IDOK));
  EXPECT_NE(std::string::npos, ServerRequest(L"/__last").find("min_id")) << "Cancel lost the deleted row";

  // A page saved over a file that cannot be written says so.
  const std::wstring blocked = File(L"blocked.var");
  WriteText(blocked, "kept");
  // The read-only attribute makes the write fail after the file dialog has accepted the name, and
  // that is the failure the program has to report.
  ASSERT_TRUE(::SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_READONLY));
  std::wstring said;
  ASSERT_TRUE(execute(
      [&](HWND exec, HWND) {
        ::PostMessageW(exec, WM_COMMAND, 6, 0);  // Save ...
        // The Save button opens a modal dialog, so its command was posted; a sent one would not
        // return until that dialog was closed.
        HWND save = TopWithChild(wqb, 1148, exec, kStartMs);
        // An ASSERT here leaves this inner function alone; execute goes on and still ends the
        // dialog with Cancel.
        ASSERT_TRUE(save) << "no file dialog";
        ::SendMessageW(::GetDlgItem(save, 1148), WM_SETTEXT, 0, (LPARAM)blocked.c_str());
        ::PostMessageW(save, WM_COMMAND, IDOK, 0);
        // The file exists: the dialog asks whether to replace it (the execute
        // dialog's own button 6 is Save).
        HWND replace = TopWithChild(wqb, IDYES, exec, kStartMs);
        ASSERT_TRUE(replace) << "no replace question";
        ::PostMessageW(replace, WM_COMMAND, IDYES, 0);
        said = wqb.AnswerBox();
      },
      IDCANCEL));
  EXPECT_NE(std::wstring::npos, said.find(L"could not be written")) << std::string(said.begin(), said.end());
  ::SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The failed save has left the old content whole.
  EXPECT_EQ("kept", FileText(blocked));

  // Delete, then OK: the row is gone from the request.
  ASSERT_TRUE(execute(
      [&](HWND exec, HWND params) {
        clickName(params);
        ::SendMessageW(exec, WM_COMMAND, 4, 0);
        vqtest::PumpFor(200);
      },
      IDOK));
  // The same steps as in the cancelled run, now ended with OK: the request no longer names the
  // parameter.
  EXPECT_EQ(std::string::npos, ServerRequest(L"/__last").find("min_id")) << "Delete removed nothing";
}

TEST_F(WqbProgram, AnEnvironmentWhoseEntriesDidNotAllReadIsShownButNeverWritten) {
  std::wstring program = ProgramFolder();
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), File(L"WqAdaptVqServer320U.DLL").c_str(),
                          FALSE));
  // The reader refuses the second entry (its port is no number) and stops.
  const char stored[] =
      "<environments><server><info name=\"Good\" ip=\"1.2.3.4\" port=\"80\"/>"
      "<info name=\"Hand\" ip=\"1.2.3.5\" port=\"80x\"/><info name=\"Last\" ip=\"1.2.3.6\"/></server>"
      "</environments>";
  // The text is kept in stored for the comparisons below, where any byte rewritten by the program
  // would show.
  WriteText(File(L"wqb_serverenv.xml"), stored);
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/></adaptors>");
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  wqb.Command(32842);
  std::wstring said = wqb.AnswerBox();
  EXPECT_NE(std::wstring::npos, said.find(L"could not all be read")) << std::string(said.begin(), said.end());
  HWND dlg = wqb.WaitTop(L"#32770", L"Preference", kStartMs);
  ASSERT_TRUE(dlg);
  HWND list = ChildOf(dlg, 1017, WC_LISTVIEWW);
  ASSERT_TRUE(list);
  // Of three entries one is listed: the reader stops at "Hand" and does not reach "Last". A write
  // of the list as shown would lose both, so this environment has to stay unwritten.
  EXPECT_EQ(1, ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) << "the entry read is shown";
  HWND grid = ChildOf(dlg, 1083, L"Ashcrell.GridWnd");
  ASSERT_TRUE(grid);
  // The grid is locked, so the entry that is shown cannot be edited either.
  EXPECT_FALSE(::IsWindowEnabled(grid));
  ::PostMessageW(dlg, WM_COMMAND, 1025, 0);  // New Service
  ::PostMessageW(dlg, WM_COMMAND, 1027, 0);  // Delete Service
  // New and Delete were posted and ought to do nothing, so the file is compared after a second's
  // wait.
  vqtest::PumpFor(1000);
  EXPECT_EQ(stored, FileText(File(L"wqb_serverenv.xml"))) << "the stored entries were rewritten";
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);  // OK
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  // OK must leave the file alone as well, although it otherwise writes the edits.
  EXPECT_EQ(stored, FileText(File(L"wqb_serverenv.xml")));
  EXPECT_TRUE(wqb.Close());
}

TEST_F(WqbProgram, AnEntryWhoseWriteFailedIsWrittenAgainByOkAndTheDialogStaysOpenUntilItIs) {
  std::wstring program = ProgramFolder();
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), File(L"WqAdaptVqServer320U.DLL").c_str(),
                          FALSE));
  const std::wstring env = File(L"wqb_serverenv.xml");
  // The list is valid but empty and is then made read-only: the program can read it and fails when
  // it writes.
  WriteText(env, "<environments/>");
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/></adaptors>");
  ASSERT_TRUE(::SetFileAttributesW(env.c_str(), FILE_ATTRIBUTE_READONLY));
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  wqb.Command(32842);
  HWND dlg = wqb.WaitTop(L"#32770", L"Preference", kStartMs);
  ASSERT_TRUE(dlg);
  ::PostMessageW(dlg, WM_COMMAND, 1025, 0);  // New Service: its write fails
  // The failed write opens a message box inside the command, so the command was posted; a sent one
  // would block the test before the box could be answered.
  std::wstring said = wqb.AnswerBox();
  EXPECT_NE(std::wstring::npos, said.find(L"could not be written")) << std::string(said.begin(), said.end());
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);  // OK tries again and fails again
  // That OK fails again shows that the unwritten entry is remembered; a dialog that had forgotten
  // it would simply close.
  said = wqb.AnswerBox();
  EXPECT_NE(std::wstring::npos, said.find(L"could not be written")) << std::string(said.begin(), said.end());
  vqtest::PumpFor(500);
  EXPECT_TRUE(::IsWindow(dlg)) << "OK closed the dialog over an entry that was never written";
  ::SetFileAttributesW(env.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);  // now written
  // With the file writable again the same button succeeds, and the entry found in the file is the
  // one made at the beginning.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  EXPECT_NE(std::string::npos, FileText(env).find("name=\"Server0\""));
  EXPECT_TRUE(wqb.Close());
}

TEST_F(WqbProgram, AValueBeingTypedWhenAnotherEntryIsChosenGoesToTheEntryItWasTypedFor) {
  std::wstring program = ProgramFolder();
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), File(L"WqAdaptVqServer320U.DLL").c_str(),
                          FALSE));
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/></adaptors>");
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  wqb.Command(32842);
  HWND dlg = wqb.WaitTop(L"#32770", L"Preference", kStartMs);
  ASSERT_TRUE(dlg);
  ::SendMessageW(dlg, WM_COMMAND, 1025, 0);  // Server0
  ::SendMessageW(dlg, WM_COMMAND, 1025, 0);  // Server1, selected
  HWND grid = ChildOf(dlg, 1083, L"Ashcrell.GridWnd");
  HWND list = ChildOf(dlg, 1017, WC_LISTVIEWW);
  ASSERT_TRUE(grid && list);
  ::SetForegroundWindow(dlg);
  vqtest::SendClick(ValueCell(grid, 4));  // the port, typed but not ended
  vqtest::PumpFor(200);
  // The editor stays open over the port of Server1, with 8080 typed in it and not yet stored.
  TypeIntoCell(grid, L"8080", false);
  // The first row of the list: below the header, at the left.
  RECT lr = ScreenRect(list);
  // The list gives the handle of its header, and 6 pixels below the header's lower edge lies the
  // first row, Server0.
  HWND header = (HWND)::SendMessageW(list, LVM_GETHEADER, 0, 0);
  RECT hr = ScreenRect(header);
  // Choosing that row ends the typing while the grid changes to another entry. The value has to be
  // stored before the grid is filled anew, or it would land in Server0.
  vqtest::SendClick({lr.left + 20, hr.bottom + 6});
  vqtest::PumpFor(500);
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);  // OK
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  qz_SetWorkingDir(folder_.c_str());
  Qz_PtrList servers;
  ASSERT_TRUE(qz_ReadServerList(servers));
  ASSERT_EQ(2, servers.Count());
  auto* first = (SERVER_INFO*)servers.GetItem(0);
  auto* second = (SERVER_INFO*)servers.GetItem(1);
  EXPECT_EQ(L"Server0", std::wstring(first->name.GetString()));
  // Both entries are checked: the port is empty in Server0 and 8080 in Server1, so the value was
  // neither lost nor copied.
  EXPECT_EQ(L"", std::wstring(first->port.GetString())) << "the other entry took the value";
  EXPECT_EQ(L"Server1", std::wstring(second->name.GetString()));
  EXPECT_EQ(L"8080", std::wstring(second->port.GetString()));
  qz_ClearServerInformation(servers);
  qz_SetWorkingDir(L"");
  EXPECT_TRUE(wqb.Close());
}

// The log viewer on an application server reached by the server adaptor over
// TCP: a service saved, compiled and executed there (its request recorded),
// then the request's chosen logs fetched as tabs.
TEST_F(WqbProgram, TheLogViewerShowsTheChosenLogsOfARequestExecutedOnTheApplicationServer) {
  ASSERT_NE(0, bizsvc::TcpPort()) << "the test server did not start";
  std::wstring program = ProgramFolder();
  Workbench wqb(folder_);
  // These are the steps of StartOnTheAppServer written out: templates and adaptor copied, the
  // entry "App" opened through autoopen.
  for (const wchar_t* file : {L"orvan_template.xml", L"basic_service.xml"})
    ASSERT_TRUE(::CopyFileW((program + L"\\template\\" + file).c_str(), File((L"template\\" + std::wstring(file)).c_str()).c_str(), FALSE));
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptVqServer320U.dll").c_str(), File(L"WqAdaptVqServer320U.DLL").c_str(), FALSE));
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"1\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\" lastsvcgroup=\"App\" lastsvcgroupprop=\"1\"/></options>");
  const std::string port = std::to_string(bizsvc::TcpPort());
  WriteText(File(L"wqb_serverenv.xml"),
            ("<environments><server><s name=\"App\" grpname=\"Grp\" ip=\"127.0.0.1\" port=\"" + port +
             "\" adaptor=\"TCP\" PrgmType=\"C++\" TimeOut=\"30\"/></server></environments>").c_str());
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Server\" module=\"WqAdaptVqServer\"/></adaptors>");
  ASSERT_TRUE(wqb.Launch());
  HWND splash = wqb.WaitTop(L"#32770", L"", kStartMs);
  ASSERT_TRUE(splash);
  ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  HWND frame = wqb.WaitTop(nullptr, L"App - WQB (Larkspan) V3.2.0 Unicode", kStartMs);
  ASSERT_TRUE(frame) << "the group did not open: " << Ascii(wqb.MessageText());
  wqb.SetFrame(frame);

  wqb.Command(32772);
  HWND dlg = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(dlg);
  ::SetWindowTextW(::GetDlgItem(dlg, 1020), L"echo");
  ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"App - echo*") != nullptr; }, 20000))
      << Ascii(wqb.MessageText());
  wqb.Command(32771);  // Execute: saved (in the binary stream) and compiled first
  EXPECT_EQ(L"Save and Complie changes? [echo]", wqb.AnswerBox(IDYES));
  // The limit is a minute, because the save and a compile on the server come before the dialog.
  HWND exec = wqb.WaitTop(L"#32770", L"Execute service", 60000);
  ASSERT_TRUE(exec) << "no execute dialog: " << Ascii(wqb.MessageText());
  EXPECT_TRUE(ServiceWindow(frame, L"App - echo") != nullptr) << "the service was not saved";
  ::PostMessageW(exec, WM_COMMAND, IDOK, 0);
  // The log viewer needs a request that has been carried out, so the success line is waited for
  // before it is opened.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"Success!!") != std::wstring::npos; }, 20000))
      << Ascii(wqb.MessageText());

  wqb.Command(32851);
  HWND viewer = wqb.WaitTop(L"#32770", L"Log Viewer", kStartMs);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(L"App", vqtest::WindowText(::GetDlgItem(viewer, 1061)));
  // The text names the service and then, in brackets, the request, whose last part is the
  // listener's number; both ends are checked below.
  const std::wstring request = vqtest::WindowText(::GetDlgItem(viewer, 1064));
  EXPECT_EQ(0u, request.rfind(L"echo [", 0)) << Ascii(request);
  EXPECT_NE(std::wstring::npos, request.find(L"_7]")) << "the listener's number: " << Ascii(request);
  HWND tabs = ChildOf(viewer, 1066, WC_TABCONTROLW);
  ASSERT_TRUE(tabs);

  // Every log chosen: six tabs in the fetching order, each with its grid.
  for (int box : {1108, 1058, 1060, 1070, 1063, 1059}) ::SendMessageW(::GetDlgItem(viewer, box), BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageW(viewer, WM_COMMAND, 1067, 0);
  const std::vector<std::wstring> all{L"Service", L"Access", L"General", L"Send Packet", L"Recv Packet", L"Error"};
  EXPECT_EQ(all, RemoteTabTexts(wqb.Process(), tabs)) << Ascii(wqb.MessageText());
  // There is one grid per log, numbered from 2501 in the order of the six tabs.
  for (int id = 2501; id <= 2506; ++id) EXPECT_TRUE(ChildOf(viewer, id, L"Ashcrell.GridWnd")) << id;
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(viewer, program + L"\\tests\\wqb_log_viewer.png"));

  // A second View Log replaces every tab of the first.
  for (int box : {1108, 1060, 1070, 1063}) ::SendMessageW(::GetDlgItem(viewer, box), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessageW(viewer, WM_COMMAND, 1067, 0);
  EXPECT_EQ((std::vector<std::wstring>{L"Access", L"Error"}), RemoteTabTexts(wqb.Process(), tabs));
  // A grid's number belongs to its kind of log and not to its place: Access is now the first tab
  // and still has 2502, while 2501, that of the service log, is gone.
  EXPECT_FALSE(ChildOf(viewer, 2501, L"Ashcrell.GridWnd"));
  EXPECT_TRUE(ChildOf(viewer, 2502, L"Ashcrell.GridWnd"));
  ::PostMessageW(viewer, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(viewer); }));
}

namespace {

// The text of an element's attribute in an XML text written by the program
// (the first element of that name).
std::string AttributeOf(const std::string& xml, const std::string& element, const std::string& attribute) {
  // The blank after the name keeps "Sql" from finding "<SqlKeyword". A missing element or
  // attribute answers a text of its own, which none of the expected values equals.
  size_t at = xml.find("<" + element + " ");
  if (at == std::string::npos) return "<no element>";
  size_t end = xml.find('>', at);
  size_t a = xml.find(" " + attribute + "=\"", at);
  // An attribute beyond the element's ">" belongs to a later element and does not count.
  if (a == std::string::npos || a > end) return "<no attribute>";
  // The blank, the equals sign and the quote are the 3 characters besides the name: for "bold" the
  // value starts 7 after the match.
  a += attribute.size() + 3;
  return xml.substr(a, xml.find('"', a) - a);
}

// Opens the preferences and shows their last tab, "Option".
HWND OpenOptionTab(Workbench& wqb) {
  wqb.Command(32842);
  HWND dlg = wqb.WaitTop(L"#32770", L"Preference", kStartMs);
  if (!dlg) return nullptr;
  HWND tabs = ChildOf(dlg, 1026, WC_TABCONTROLW);
  // The tab is found by being the last, whatever the number of environments before it.
  const int last = (int)::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) - 1;
  ::SetForegroundWindow(dlg);
  // A real click is used, because TCM_SETCURSEL changes the tab without the notification by which
  // a dialog learns that it has to show another page.
  vqtest::SendClick(Centre(RemoteTabRect(wqb.Process(), tabs, last)));
  vqtest::PumpUntil([&] { return (int)::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == last; });
  return dlg;
}

// A change of a page's control as the user makes it: the selection, then
// the notification its page gets.
void ChooseEntry(HWND box, int index, UINT selectMessage, UINT notification) {
  ::SendMessageW(box, selectMessage, index, 0);
  ::SendMessageW(::GetParent(box), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(box), notification), (LPARAM)box);
}

}  // namespace

TEST_F(WqbProgram, TheOptionTabWritesTheStylesAndLogOptionsOnOkAndNothingOnCancel) {
  std::wstring program = ProgramFolder();
  ASSERT_TRUE(::CopyFileW((program + L"\\WqAdaptHttp320U.dll").c_str(), File(L"WqAdaptHttp320U.DLL").c_str(), FALSE));
  WriteText(File(L"wqb_environment.xml"), "<adaptors><item name=\"Asp/Jsp\" module=\"WqAdaptHttp\"/></adaptors>");
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"0\" access=\"0\" error=\"0\" general=\"0\" sendpacket=\"0\" recvpacket=\"0\" "
            "servicelog=\"0\"/><font_info>"
            "<General name=\"Tahoma\" size=\"10\" script=\"0\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"gray\" backcolor=\"WINDOW\"/>"
            "<Sql name=\"Tahoma\" size=\"12\" script=\"0\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"gray\" backcolor=\"WINDOW\" viewindentationguide=\"1\" autoinentation=\"1\"/>"
            "</font_info></options>");
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  const UINT kStyleGetUnderline = 2488;
  ASSERT_TRUE(wqb.MessageEditor());
  // Style 0 is not underlined yet, so the same question after OK shows the change.
  EXPECT_EQ(0, ::SendMessageW(wqb.MessageEditor(), kStyleGetUnderline, 0, 0));

  HWND dlg = OpenOptionTab(wqb);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, 1025))) << "New Service on the Option tab";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, 1027))) << "Delete Service on the Option tab";
  HWND styles = ChildOf(dlg, 1124, L"ListBox");
  ASSERT_TRUE(styles);
  EXPECT_EQ(14, ::SendMessageW(styles, LB_GETCOUNT, 0, 0));
  // The controls of the page are children of the page and not of the dialog, so its handle is
  // taken from the list box's parent.
  HWND page = ::GetParent(styles);

  // Set General first: the General row's font into every row.
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(1138, BN_CLICKED), (LPARAM)::GetDlgItem(page, 1138));
  // The message bar's style underlined.
  ChooseEntry(styles, 1, LB_SETCURSEL, LBN_SELCHANGE);
  ::SendMessageW(::GetDlgItem(page, 1136), BM_CLICK, 0, 0);
  // The SQL keyword style: the SQL style's font greyed, size and script off.
  ChooseEntry(styles, 9, LB_SETCURSEL, LBN_SELCHANGE);
  // The font name has two controls: a greyed one for an inherited font, shown with six blanks
  // before the name, and the usual one. One of them is visible at a time.
  HWND inherited = ::GetDlgItem(page, 1131), font = ::GetDlgItem(page, 1117);
  EXPECT_TRUE(::IsWindowVisible(inherited));
  EXPECT_FALSE(::IsWindowEnabled(inherited));
  EXPECT_EQ(L"      Tahoma", vqtest::WindowText(inherited));
  EXPECT_FALSE(::IsWindowVisible(font));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1129)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1130)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, 1227))) << "the editing flags belong to Source and SQL";
  ::SendMessageW(::GetDlgItem(page, 1133), BM_CLICK, 0, 0);  // Bold
  HWND fore = ::GetDlgItem(page, 1125), back = ::GetDlgItem(page, 1128);
  const int count = (int)::SendMessageW(fore, CB_GETCOUNT, 0, 0);
  ASSERT_LT(100, count);
  const int chosen = count - 10;  // one of the named colours
  // CB_SETCURSEL sends no notification to the parent, so ChooseEntry sends it as well; without it
  // the page would not learn of the choice.
  ChooseEntry(fore, chosen, CB_SETCURSEL, CBN_SELCHANGE);
  // The entry's item data is its colour value, which is compared later with the colour read from
  // the file.
  const DWORD chosenValue = (DWORD)::SendMessageW(fore, CB_GETITEMDATA, chosen, 0);
  // "Custom..." chosen without its dialog giving a colour stores nothing.
  ChooseEntry(back, (int)::SendMessageW(back, CB_GETCOUNT, 0, 0) - 1, CB_SETCURSEL, CBN_SELCHANGE);
  for (int box : {1058, 1059}) ::SendMessageW(::GetDlgItem(page, box), BM_CLICK, 0, 0);  // Access, Error
  vqtest::PumpFor(300);
  EXPECT_TRUE(vqtest::CaptureWindowPng(dlg, program + L"\\tests\\wqb_preferences_option.png"));
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));

  // The text is kept to the end of the test: after Cancel the file has to equal it.
  std::string text = FileText(File(L"wqb_options.xml"));
  EXPECT_EQ("1", AttributeOf(text, "appinfo", "access")) << text;
  EXPECT_EQ("1", AttributeOf(text, "appinfo", "error"));
  EXPECT_EQ("0", AttributeOf(text, "appinfo", "general"));
  // The file had no Message row at the start. Set General gave it Tahoma 10, and the underline
  // clicked afterwards came on top of that, so the order of the two steps matters.
  EXPECT_EQ("Tahoma", AttributeOf(text, "Message", "name")) << "Set General";
  EXPECT_EQ("10", AttributeOf(text, "Message", "size"));
  EXPECT_EQ("1", AttributeOf(text, "Sql", "viewindentationguide")) << "not copied by Set General";
  EXPECT_EQ("1", AttributeOf(text, "Message", "underline"));
  EXPECT_EQ(1, ::SendMessageW(wqb.MessageEditor(), kStyleGetUnderline, 0, 0)) << "the message bar restyled";
  EXPECT_EQ("Tahoma", AttributeOf(text, "SqlKeyword", "name"));
  EXPECT_EQ("1", AttributeOf(text, "SqlKeyword", "bold"));
  EXPECT_EQ("0", AttributeOf(text, "SqlKeyword", "italic"));
  const std::string foreText = AttributeOf(text, "SqlKeyword", "forecolor");
  // The colours are compared by value, so the form in which the file writes the colour does not
  // matter.
  EXPECT_EQ(chosenValue, GetColorValue(std::wstring(foreText.begin(), foreText.end()).c_str())) << foreText;
  EXPECT_EQ("WINDOW", AttributeOf(text, "SqlKeyword", "backcolor")) << "Custom... without a colour";

  // Cancel drops what the page changed.
  dlg = OpenOptionTab(wqb);
  ASSERT_TRUE(dlg);
  styles = ChildOf(dlg, 1124, L"ListBox");
  page = ::GetParent(styles);
  // The General style is the base itself: its font and size can be changed, unlike those of the
  // keyword style above.
  ChooseEntry(styles, 0, LB_SETCURSEL, LBN_SELCHANGE);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, 1117)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 1129)));
  EXPECT_EQ(BST_CHECKED, ::SendMessageW(::GetDlgItem(page, 1058), BM_GETCHECK, 0, 0)) << "the options as stored";
  ::SendMessageW(::GetDlgItem(page, 1134), BM_CLICK, 0, 0);  // Italic
  ::SendMessageW(::GetDlgItem(page, 1060), BM_CLICK, 0, 0);  // General
  ::PostMessageW(dlg, WM_COMMAND, 1036, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  // Italic and the general log were switched on in the page, yet the file is the same to the byte.
  EXPECT_EQ(text, FileText(File(L"wqb_options.xml")));
  EXPECT_TRUE(wqb.Close());
  // The options taken by OK are those the program writes at its end.
  std::string atExit = FileText(File(L"wqb_options.xml"));
  EXPECT_EQ("1", AttributeOf(atExit, "SqlKeyword", "bold"));
  EXPECT_EQ("0", AttributeOf(atExit, "General", "italic"));
  EXPECT_EQ("0", AttributeOf(atExit, "appinfo", "general"));
}

// OK on the Option tab restyles the open editors: the SQL editor of the
// group's SQL helper and the source of an open service window.
TEST_F(WqbProgram, TheOptionTabRestylesTheSqlEditorAndTheOpenServiceSource) {
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheGateway(folder_, wqb, frame);
  if (HasFatalFailure()) return;
  wqb.Command(32772);
  HWND made = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(made);
  ::SetWindowTextW(::GetDlgItem(made, 1020), L"SvcStyled");
  ::PostMessageW(made, WM_COMMAND, IDOK, 0);
  HWND child = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - SvcStyled*")) != nullptr; }, 20000));
  // The SQL editor is looked up below the frame, the source below the service's own window.
  HWND sql = ChildOf(frame, 120, L"Scintilla320"), source = ChildOf(child, 111, L"Scintilla320");
  ASSERT_TRUE(sql);
  ASSERT_TRUE(source);
  const UINT kStyleGetBold = 2483, kStyleGetItalic = 2484;
  const int keywordStyle = 5;  // of both lexers
  // Both editors start out plain, so a non-zero answer after OK comes from the change made here.
  EXPECT_EQ(0, ::SendMessageW(sql, kStyleGetBold, keywordStyle, 0));
  EXPECT_EQ(0, ::SendMessageW(source, kStyleGetItalic, keywordStyle, 0));

  HWND dlg = OpenOptionTab(wqb);
  ASSERT_TRUE(dlg);
  HWND styles = ChildOf(dlg, 1124, L"ListBox");
  ASSERT_TRUE(styles);
  HWND page = ::GetParent(styles);
  ChooseEntry(styles, 9, LB_SETCURSEL, LBN_SELCHANGE);  // SQL keyword
  ::SendMessageW(::GetDlgItem(page, 1133), BM_CLICK, 0, 0);
  // Two different flags go to two styles: bold to the SQL keyword, italic to the source keyword.
  // The last check, that the source is not bold, shows that the SQL change did not spill over.
  ChooseEntry(styles, 3, LB_SETCURSEL, LBN_SELCHANGE);  // source keyword
  ::SendMessageW(::GetDlgItem(page, 1134), BM_CLICK, 0, 0);
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  EXPECT_NE(0, ::SendMessageW(sql, kStyleGetBold, keywordStyle, 0)) << "the SQL editor restyled";
  EXPECT_NE(0, ::SendMessageW(source, kStyleGetItalic, keywordStyle, 0)) << "the service source restyled";
  EXPECT_EQ(0, ::SendMessageW(source, kStyleGetBold, keywordStyle, 0));
}

// A style without a font name gets the general font's defaults, written into
// its row as soon as it is shown.
TEST_F(WqbProgram, AStyleWithoutAFontGetsTheGeneralFontsDefaultsAtOnce) {
  // With no adaptors the preferences open without a module to load, so no error box has to be
  // answered first.
  WriteText(File(L"wqb_environment.xml"), "<adaptors/>");
  // The Message row has no font name, but a size of 30, bold, italic and blue on black. All of
  // these differ from the defaults, so a value that was left over would show.
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"0\"/><font_info>"
            "<General name=\"Tahoma\" size=\"10\" script=\"0\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"gray\" backcolor=\"WINDOW\"/>"
            "<Message name=\"\" size=\"30\" script=\"0\" bold=\"1\" italic=\"1\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"blue\" backcolor=\"black\" viewindentationguide=\"1\" autoinentation=\"1\"/>"
            "</font_info></options>");
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  HWND dlg = OpenOptionTab(wqb);
  ASSERT_TRUE(dlg);
  HWND styles = ChildOf(dlg, 1124, L"ListBox");
  ASSERT_TRUE(styles);
  HWND page = ::GetParent(styles);
  ChooseEntry(styles, 1, LB_SETCURSEL, LBN_SELCHANGE);
  EXPECT_EQ(L"Tahoma", vqtest::WindowText(::GetDlgItem(page, 1117)));
  // 12 is neither the row's own 30 nor the 10 of the General row: the defaults are fixed values
  // and not a copy of General.
  EXPECT_EQ(L"12", vqtest::WindowText(::GetDlgItem(page, 1129)));
  EXPECT_EQ(BST_UNCHECKED, ::SendMessageW(::GetDlgItem(page, 1133), BM_GETCHECK, 0, 0));
  EXPECT_EQ(BST_UNCHECKED, ::SendMessageW(::GetDlgItem(page, 1134), BM_GETCHECK, 0, 0));
  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  const std::string text = FileText(File(L"wqb_options.xml"));
  EXPECT_EQ("Tahoma", AttributeOf(text, "Message", "name")) << text;
  EXPECT_EQ("12", AttributeOf(text, "Message", "size"));
  EXPECT_EQ("0", AttributeOf(text, "Message", "bold"));
  EXPECT_EQ("0", AttributeOf(text, "Message", "italic"));
  const std::string fore = AttributeOf(text, "Message", "forecolor"), back = AttributeOf(text, "Message", "backcolor");
  // The high bit marks a system colour and the low part is its index, so the default is window
  // text on window.
  EXPECT_EQ((DWORD)(0x80000000u | COLOR_WINDOWTEXT), GetColorValue(std::wstring(fore.begin(), fore.end()).c_str())) << fore;
  EXPECT_EQ((DWORD)(0x80000000u | COLOR_WINDOW), GetColorValue(std::wstring(back.begin(), back.end()).c_str())) << back;
  EXPECT_TRUE(wqb.Close());
}

// "Custom..." opens the colour dialog; its Cancel leaves the style's colour
// as it was, also after the colour box was used on another style, and a
// later change of the style keeps that colour; its OK is the style's colour,
// also when the dialog gives the colour the entry already held.
TEST_F(WqbProgram, TheCustomColourDialogsAnswerDecidesTheStylesColour) {
  WriteText(File(L"wqb_environment.xml"), "<adaptors/>");
  // The two styles differ in kind: Message has a named colour, so the box shows its entry; Source
  // has #123456, which has no name and shows as "Custom...", the last entry.
  WriteText(File(L"wqb_options.xml"),
            "<options><appinfo autoopen=\"0\"/><font_info>"
            "<General name=\"Tahoma\" size=\"10\" script=\"0\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"gray\" backcolor=\"WINDOW\"/>"
            "<Message name=\"Tahoma\" size=\"10\" script=\"0\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"blue\" backcolor=\"WINDOW\" viewindentationguide=\"1\" autoinentation=\"1\"/>"
            "<Source name=\"Tahoma\" size=\"10\" script=\"0\" bold=\"0\" italic=\"0\" underline=\"0\" strikeout=\"0\" "
            "forecolor=\"#123456\" backcolor=\"WINDOW\" viewindentationguide=\"1\" autoinentation=\"1\"/>"
            "</font_info></options>");
  Workbench wqb(folder_);
  ASSERT_TRUE(wqb.Start(true));
  HWND dlg = OpenOptionTab(wqb);
  ASSERT_TRUE(dlg);
  HWND styles = ChildOf(dlg, 1124, L"ListBox");
  ASSERT_TRUE(styles);
  HWND page = ::GetParent(styles), fore = ::GetDlgItem(page, 1125);
  const int count = (int)::SendMessageW(fore, CB_GETCOUNT, 0, 0);
  ASSERT_LT(100, count);
  // The General style takes a named colour, chosen in the box's list.
  ChooseEntry(styles, 0, LB_SETCURSEL, LBN_SELCHANGE);
  // CBN_SELCHANGE tells of a changed selection, CBN_SELENDOK of a final choice; the test sends
  // both, as the box does for a user.
  ChooseEntry(fore, count - 10, CB_SETCURSEL, CBN_SELCHANGE);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(1125, CBN_SELENDOK), (LPARAM)fore);
  // On the Message style, "Custom..." and the colour dialog's Cancel.
  ChooseEntry(styles, 1, LB_SETCURSEL, LBN_SELCHANGE);
  const int shown = (int)::SendMessageW(fore, CB_GETCURSEL, 0, 0);
  ::SendMessageW(fore, CB_SETCURSEL, count - 1, 0);
  ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(1125, CBN_SELENDOK), (LPARAM)fore);
  // The colour dialog is modal, so CBN_SELENDOK was posted; a sent one would hold the test until
  // the dialog was closed.
  HWND colour = wqb.WaitTop(L"#32770", L"Color", kStartMs);
  ASSERT_TRUE(colour) << "no colour dialog";
  ::PostMessageW(colour, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(colour); }));
  vqtest::PumpFor(200);
  // If the box stayed on "Custom...", the Bold click below could store a wrong colour together
  // with the row.
  EXPECT_EQ(shown, (int)::SendMessageW(fore, CB_GETCURSEL, 0, 0)) << "the box shows the style's colour again";
  ::SendMessageW(::GetDlgItem(page, 1133), BM_CLICK, 0, 0);  // Bold

  // The Source style's own colour is no named one: after a named colour,
  // "Custom..." and the dialog's OK on that same colour bring it back.
  ChooseEntry(styles, 2, LB_SETCURSEL, LBN_SELCHANGE);
  EXPECT_EQ(count - 1, (int)::SendMessageW(fore, CB_GETCURSEL, 0, 0));
  // A named colour is chosen first, so the style has changed by the time the dialog opens. The
  // dialog's OK then has to count as an answer although nothing is altered in it: it gives the
  // #123456 that "Custom..." held, which must replace the named colour.
  ChooseEntry(fore, count - 20, CB_SETCURSEL, CBN_SELCHANGE);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(1125, CBN_SELENDOK), (LPARAM)fore);
  ChooseEntry(fore, count - 1, CB_SETCURSEL, CBN_SELCHANGE);
  ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(1125, CBN_SELENDOK), (LPARAM)fore);
  colour = wqb.WaitTop(L"#32770", L"Color", kStartMs);
  ASSERT_TRUE(colour) << "no colour dialog";
  ::PostMessageW(colour, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(colour); }));
  vqtest::PumpFor(200);

  ::PostMessageW(dlg, WM_COMMAND, 1030, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg); }));
  const std::string text = FileText(File(L"wqb_options.xml"));
  EXPECT_EQ("1", AttributeOf(text, "Message", "bold")) << text;
  const std::string foreText = AttributeOf(text, "Message", "forecolor");
  EXPECT_EQ(GetColorValue(L"blue"), GetColorValue(std::wstring(foreText.begin(), foreText.end()).c_str())) << foreText;
  const std::string sourceFore = AttributeOf(text, "Source", "forecolor");
  EXPECT_EQ(GetColorValue(L"#123456"), GetColorValue(std::wstring(sourceFore.begin(), sourceFore.end()).c_str()))
      << sourceFore;
  EXPECT_TRUE(wqb.Close());
}

// A service made with New from each template the shipped list offers an
// application server derives from the class its template names: it
// compiles on the test server and runs there (built with the service's own
// source), answering the output dataset the template declares.
TEST_F(WqbProgram, ANewServiceFromEachShippedTemplateCompilesAndRunsOnTheServer) {
  ASSERT_NE(0, bizsvc::TcpPort()) << "the test server did not start";
  // The names are read from the shipped list, so a template added there is tested without a change
  // here; an empty list fails at once instead of passing without a run.
  const std::vector<std::wstring> templates = ShippedServerTemplates();
  ASSERT_FALSE(templates.empty());
  std::wstring program = ProgramFolder();
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheAppServer(folder_, wqb, frame);
  if (HasFatalFailure()) return;
  for (size_t t = 0; t < templates.size(); ++t) {
    // A separate name for each round keeps the searches for titles and messages apart from those
    // of earlier rounds.
    const std::wstring name = L"AudSvc" + std::to_wstring(t);
    SCOPED_TRACE(Ascii(templates[t]));
    wqb.Command(32772);
    HWND dlg = wqb.WaitTop(L"#32770", L"New", kStartMs);
    ASSERT_TRUE(dlg);
    // The template picked from the list with the keys, the name typed, OK clicked.
    HWND combo = ::GetDlgItem(dlg, 1014);
    ClickButton(combo);
    vqtest::PumpFor(200);
    // Home selects the first entry and t steps down reach template number t: for t = 2, two Down
    // keys lead to the third. This needs the box to list them in the file's order, which the
    // comparison below confirms.
    vqtest::SendKey(VK_HOME);
    for (size_t k = 0; k < t; ++k) vqtest::SendKey(VK_DOWN);
    vqtest::SendKey(VK_RETURN);
    vqtest::PumpFor(200);
    EXPECT_EQ(templates[t], vqtest::WindowText(combo));
    TypeInto(::GetDlgItem(dlg, 1020), name);
    ClickButton(::GetDlgItem(dlg, IDOK));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ServiceWindow(frame, L"App - " + name + L"*") != nullptr; }, 20000))
        << Ascii(wqb.MessageText());
    // Compile (F7) of the modified service asks, saves and compiles.
    wqb.Command(32804);
    wqb.AnswerBox(IDYES);
    // The line contains the service's name, so the result of an earlier round cannot satisfy the
    // search.
    const std::wstring compiled = L"Compiled " + name + L": 0 error(s).";
    EXPECT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(compiled) != std::wstring::npos; }, 60000))
        << Ascii(wqb.MessageText());
    EXPECT_TRUE(ServiceWindow(frame, L"App - " + name) != nullptr) << "the service was not saved";
    vqtest::PumpFor(300);
    if (t == 0) {
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, program + L"\\tests\\wqb_new_service_compiled.png"));
    }

    // The compile has already saved the service, so Execute opens its dialog without the question.
    wqb.Command(32771);
    HWND exec = wqb.WaitTop(L"#32770", L"Execute service", 60000);
    ASSERT_TRUE(exec) << "no execute dialog: " << Ascii(wqb.MessageText());
    // The message bar still holds the "Success!!" of earlier rounds; the search below starts at
    // the length the text had before OK.
    const size_t before = wqb.MessageText().size();
    ClickButton(::GetDlgItem(exec, IDOK));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return wqb.MessageText().find(L"Success!!", before) != std::wstring::npos; }, 60000))
        << Ascii(wqb.MessageText());
    HWND result = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (result = ChildTitled(frame, L"Result [" + name + L"]")) != nullptr; }, 20000))
        << "no result window";
    // The template's output dataset, as the running service declared it.
    HWND pages = ChildOf(result, 1071, WC_TABCONTROLW);
    ASSERT_TRUE(pages);
    EXPECT_TRUE(vqtest::PumpUntil([&] {
      const std::vector<std::wstring> tabs = RemoteTabTexts(wqb.Process(), pages);
      return std::find(tabs.begin(), tabs.end(), L"OUTPUT1") != tabs.end();
    })) << Ascii(wqb.MessageText());
    ::SendMessageW(::GetParent(result), WM_MDIDESTROY, (WPARAM)result, 0);
  }
  EXPECT_TRUE(wqb.Close());
}

// Replace All in a service's source and Close: the dialog adds its find and
// replace texts to the histories again as it closes; Find and Replace
// afterwards offer each text once.
TEST_F(WqbProgram, AfterAReplaceTheHistoriesOfferEachTextOnce) {
  ASSERT_NE(0, bizsvc::Port()) << "the test server did not start";
  Workbench wqb(folder_);
  HWND frame = nullptr;
  StartOnTheGateway(folder_, wqb, frame);
  if (HasFatalFailure()) return;
  wqb.Command(32772);
  HWND made = wqb.WaitTop(L"#32770", L"New", kStartMs);
  ASSERT_TRUE(made);
  TypeInto(::GetDlgItem(made, 1020), L"svc_find");
  ClickButton(::GetDlgItem(made, IDOK));
  HWND child = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (child = ServiceWindow(frame, L"Web - svc_find*")) != nullptr; }, 20000));
  HWND editor = ChildOf(child, 111, L"Scintilla320");
  ASSERT_TRUE(editor);
  RECT r = ScreenRect(editor);
  vqtest::SendClick({r.left + 60, r.top + 10});
  vqtest::PumpFor(200);
  // The caret goes to the start of the text, so the typed line stands in front of what the new
  // service already contains.
  vqtest::SendKey(VK_HOME, false, true);  // Ctrl+Home
  vqtest::SendText(L"zeta zeta\n");
  // Every typed key in the text before the dialog opens.
  ASSERT_TRUE(vqtest::PumpUntil([&] {
    const std::wstring text = vqtest::WindowText(editor);
    // The typed line end may be stored as LF or as CR and LF; both are accepted.
    return text.find(L"zeta zeta\n") != std::wstring::npos || text.find(L"zeta zeta\r\n") != std::wstring::npos;
  })) << Ascii(vqtest::WindowText(editor));

  wqb.Command(57641);
  HWND dlg = wqb.WaitTop(L"#32770", L"Find and replace", kStartMs);
  ASSERT_TRUE(dlg);
  TypeInto(::GetDlgItem(dlg, 1039), L"zeta");
  TypeInto(::GetDlgItem(dlg, 1029), L"eta");
  ClickButton(::GetDlgItem(dlg, 1060));  // Replace All
  // "zeta zeta" itself does not contain "eta eta", so the search succeeds only after the
  // replacement.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(editor).find(L"eta eta") != std::wstring::npos; }))
      << Ascii(vqtest::WindowText(editor));
  ClickButton(::GetDlgItem(dlg, IDCANCEL));
  // The dialog may be destroyed or just hidden when it closes; both are accepted.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); }));

  auto listed = [](HWND combo) {
    std::vector<std::wstring> texts;
    const int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      // CB_GETLBTEXT is given no buffer size; the histories here hold short texts, well within 128
      // characters.
      wchar_t text[128] = {0};
      ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
      texts.push_back(text);
    }
    return texts;
  };
  vqtest::SendClick({r.left + 60, r.top + 10});
  vqtest::PumpFor(200);
  wqb.Command(57641);
  dlg = wqb.WaitTop(L"#32770", L"Find and replace", kStartMs);
  ASSERT_TRUE(dlg);
  // Exactly one entry is expected: closing the dialog added the text a second time, so a history
  // that did not look for duplicates would list it twice.
  EXPECT_EQ(std::vector<std::wstring>{L"zeta"}, listed(::GetDlgItem(dlg, 1039)));
  EXPECT_EQ(std::vector<std::wstring>{L"eta"}, listed(::GetDlgItem(dlg, 1029)));
  ClickButton(::GetDlgItem(dlg, IDCANCEL));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); }));
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  // The close was posted because it opens a question. IDNO drops the service, which was made and
  // changed but not saved, and lets the program end.
  wqb.AnswerBox(IDNO);  // the new service is not kept
  EXPECT_TRUE(wqb.Close());
}
