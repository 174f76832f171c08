// The runtime program Velquin320U.exe as a user starts it: on the fixture
// project's Start XML it shows the start form with its components, a click
// on a button runs the button's handler, and closing asks the application;
// the shell link and command line the designer's launch files write start
// it the same way; its updater RuVuvoduv321.exe logs its command line.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <NxdLaunchFiles.h>

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"VelquinProgramTests") {}
};
CTestApp theApp;

std::wstring TestFolder() { return vqtest::TestProgramFolder(); }
std::wstring ProgramFolder() { return vqtest::FolderAboveTestProgram(); }
std::wstring StartXml() { return TestFolder() + L"fixture\\project\\start.xml"; }
std::wstring LogPath() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + L"velquin_program_" + std::to_wstring(GetCurrentProcessId()) + L".log";
}
std::string ReadLog() { return vqtest::ReadFileBytes(LogPath()); }

using vqtest::ChildByText;
using vqtest::TopWindowOf;

HWND WaitTop(DWORD pid, const std::wstring& caption, const std::wstring& cls = L"", DWORD ms = 15000) {
  HWND w = nullptr;
  vqtest::PumpUntil([&] { return (w = TopWindowOf(pid, caption, cls)) != nullptr; }, ms);
  return w;
}

class Program {
 public:
  explicit Program(const std::wstring& commandLine, const std::wstring& exe = L"Velquin320U.exe") {
    std::wstring path = ProgramFolder() + exe;
    std::wstring line = L"\"" + path + L"\" " + commandLine;
    STARTUPINFOW si{sizeof(si)};
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    started = CreateProcessW(path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(),
                             &si, &pi) != 0;
  }
  ~Program() {
    if (!started) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  // The exit code after the process ended within ms; -1000 when it did not.
  int Ended(DWORD ms = 15000) {
    DWORD code = 0;
    bool done = vqtest::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, ms);
    if (!done || !GetExitCodeProcess(pi.hProcess, &code)) return -1000;
    return (int)code;
  }
  bool started = false;
  PROCESS_INFORMATION pi{};
};

class RuntimeProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", LogPath().c_str());
    CoInitialize(nullptr);
  }
  void SetUp() override { DeleteFileW(LogPath().c_str()); }

  // The fixture's start form in a running program: the button clicked runs
  // its handler (an alert "clicked"), then the frame is closed.
  void ClickAndClose(Program& program, const wchar_t* shot) {
    ASSERT_TRUE(program.started);
    HWND frame = WaitTop(program.pi.dwProcessId, L"Fixture");
    ASSERT_NE(frame, nullptr) << "no frame titled with the application's Title";
    HWND edit = nullptr, button = nullptr;
    ASSERT_TRUE(vqtest::PumpUntil([&] { return (edit = ChildByText(frame, L"loaded")) != nullptr; }, 15000))
        << "the start form's OnLoad handler did not run";
    button = ChildByText(frame, L"OK");
    ASSERT_NE(button, nullptr);
    RECT r;
    GetClientRect(frame, &r);
    EXPECT_EQ(800, r.right) << "the application's width";
    EXPECT_EQ(600, r.bottom);
    vqtest::PumpFor(300);
    if (shot) EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + shot));

    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    HWND box = WaitTop(program.pi.dwProcessId, L"", L"#32770", 10000);
    ASSERT_NE(box, nullptr) << "the handler's alert did not show";
    EXPECT_NE(ChildByText(box, L"clicked"), nullptr);
    if (shot) {
      std::wstring withBox = std::wstring(shot);
      withBox.insert(withBox.size() - 4, L"_clicked");
      vqtest::PumpFor(200);
      RECT fr;
      GetWindowRect(frame, &fr);
      EXPECT_TRUE(vqtest::CaptureWindowPng(frame, TestFolder() + withBox));
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, program.Ended());
  }
};

}  // namespace

TEST_F(RuntimeProgram, TheStartFormRunsAndAButtonRunsItsHandler) {
  Program program(L"-K Fixture -X \"" + StartXml() + L"\" -G none.bmp");
  ClickAndClose(program, L"velquin_runtime.png");
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find("Velquin320U ignores -G none.bmp")) << log;
  EXPECT_NE(std::string::npos, log.find("P M11(s:Fixture,s:")) << log;
  EXPECT_NE(std::string::npos, log.find("X#1000 M31()")) << log;
  // Closing asked the application (its OnClosing handler answered 1) and the form.
  EXPECT_NE(std::string::npos, log.find("P M15(s:Fixture) -> b:1")) << log;
  EXPECT_NE(std::string::npos, log.find("X#1000 M45() -> b:1")) << log;
}

// Single-form mode with a form of its own and a client size of the command line.
TEST_F(RuntimeProgram, TheFormAndSizeOfTheCommandLineAreTaken) {
  Program program(L"-K OrdersKey -X \"" + StartXml() + L"\" -I Main::orders -Wd 500 -Ht 300");
  ASSERT_TRUE(program.started);
  HWND frame = WaitTop(program.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  RECT r;
  GetClientRect(frame, &r);
  EXPECT_EQ(500, r.right);
  EXPECT_EQ(300, r.bottom);
  EXPECT_TRUE(vqtest::PumpUntil([] { return ReadLog().find("X#1000 E11(o:form:") != std::string::npos; }, 15000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, program.Ended());
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find("X#1000 PUT3(s:Main::orders)")) << log;
  EXPECT_NE(std::string::npos, log.find("X#1000 PUT24(b:1)")) << log;
  EXPECT_NE(std::string::npos, log.find("orders.xml")) << log;
  // The key starts the application; its members are then asked by the frame
  // object's name (the ConnectGroup's Title).
  EXPECT_NE(std::string::npos, log.find("P M11(s:OrdersKey,s:")) << log;
  EXPECT_NE(std::string::npos, log.find("X#1000 PUT1(s:OrdersKey)")) << log;
  EXPECT_NE(std::string::npos, log.find("P M15(s:Fixture) -> b:1")) << log;
  EXPECT_NE(std::string::npos, log.find("P M9(s:Fixture) -> b:1")) << log;
}

TEST_F(RuntimeProgram, AStartXmlThatIsNotThereIsSaidAndTheProgramEndsWithAFailure) {
  Program program(L"-K Fixture -X \"" + TestFolder() + L"fixture\\project\\missing.xml\"");
  ASSERT_TRUE(program.started);
  HWND box = WaitTop(program.pi.dwProcessId, L"Velquin", L"#32770");
  ASSERT_NE(box, nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, program.Ended());
}

// A Start XML cut off in the middle is refused as a whole: the message names
// the application that could not be started, and the program ends with 1.
TEST_F(RuntimeProgram, AStartXmlThatDoesNotReadWholeIsRefused) {
  std::wstring broken = TestFolder() + L"fixture\\project\\start_cut.xml";
  {
    std::string text;
    FILE* in = _wfopen(StartXml().c_str(), L"rb");
    ASSERT_NE(in, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0) text.append(buf, n);
    fclose(in);
    FILE* out = _wfopen(broken.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(text.data(), 1, text.size() / 2, out);
    fclose(out);
  }
  Program program(L"-K Fixture -X \"" + broken + L"\"");
  ASSERT_TRUE(program.started);
  HWND box = WaitTop(program.pi.dwProcessId, L"Velquin", L"#32770");
  ASSERT_NE(box, nullptr);
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND w, LPARAM lp) -> BOOL {
        *(std::wstring*)lp += vqtest::WindowText(w) + L"\n";
        return TRUE;
      },
      (LPARAM)&text);
  EXPECT_NE(std::wstring::npos, text.find(L"could not be started")) << CStringA(text.c_str()).GetString();
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, program.Ended());
  DeleteFileW(broken.c_str());
  EXPECT_NE(std::string::npos, ReadLog().find("start_cut.xml) -> b:0")) << ReadLog();
}

// The Make Shortcut files for the runtime target: the command line and the
// shell link the designer writes start the program on the project.
TEST_F(RuntimeProgram, TheDesignersShortcutStartsTheProgram) {
  NxdMakeShortcutLaunch launch;
  launch.runtimeTarget = TRUE;
  launch.values[kLaunchDeviceType] = L"Win32U";
  launch.values[kLaunchKey] = L"Fixture";
  launch.values[kLaunchStartXml] = StartXml().c_str();
  launch.values[kLaunchWidth] = L"800";
  launch.values[kLaunchHeight] = L"600";
  ASSERT_EQ(kTargetRuntime, launch.Target());
  CString arguments = launch.BuildArguments(kTargetRuntime);
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  CString link, error;
  std::wstring target = ProgramFolder() + NxdLaunchProgramName(kTargetRuntime);
  ASSERT_TRUE(NxdCreateShortcut(target.c_str(), arguments, tmp, L"FixtureRuntime", L"", link, error))
      << CStringA(error).GetString();

  // What the link starts, read back as the shell reads it.
  IShellLinkW* shell = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&shell));
  IPersistFile* file = nullptr;
  ASSERT_EQ(S_OK, shell->QueryInterface(IID_IPersistFile, (void**)&file));
  ASSERT_EQ(S_OK, file->Load(link, STGM_READ));
  wchar_t path[MAX_PATH] = {}, args[2048] = {};
  shell->GetPath(path, MAX_PATH, nullptr, 0);
  shell->GetArguments(args, 2048);
  file->Release();
  shell->Release();
  DeleteFileW(link);
  EXPECT_EQ(0, _wcsicmp(path, target.c_str())) << CStringA(path).GetString();

  Program program(args);
  ClickAndClose(program, nullptr);
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find("P M11(s:Fixture,s:")) << log;
}

TEST_F(RuntimeProgram, TheUpdaterLogsItsCommandLineAndEndsWithZero) {
  Program updater(L"-K Fixture -U http://127.0.0.1:1/update.xml", L"RuVuvoduv321.exe");
  ASSERT_TRUE(updater.started);
  EXPECT_EQ(0, updater.Ended());
  std::string log = ReadLog();
  EXPECT_NE(std::string::npos, log.find("RuVuvoduv321 ")) << log;
  EXPECT_NE(std::string::npos, log.find("-K Fixture -U http://127.0.0.1:1/update.xml")) << log;
}

namespace {
std::wstring AllText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND w, LPARAM lp) -> BOOL {
        *(std::wstring*)lp += vqtest::WindowText(w) + L"\n";
        return TRUE;
      },
      (LPARAM)&text);
  return text;
}
POINT CentreOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
}  // namespace

// The Korean fixture project (EUC-KR, CRLF): the frame takes the Korean
// Title, the form's statics, buttons, the Edit bound to the dataset and the
// text of its script are Korean as written; a handler that fails shows the
// error box with its message, source and line.
TEST_F(RuntimeProgram, TheKoreanProjectShowsItsTextsAndAScriptErrorBox) {
  const std::wstring start = TestFolder() + L"fixture\\korean\\start.xml";
  Program program(L"-K Korean -X \"" + start + L"\"");
  ASSERT_TRUE(program.started);
  HWND frame = WaitTop(program.pi.dwProcessId, L"한글 주문");
  ASSERT_NE(frame, nullptr) << "no frame titled with the application's Korean Title";
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"2건") != nullptr; }, 15000))
      << "the form's OnLoad handler did not write its Korean text";
  for (const wchar_t* text : {L"고객 주문", L"행 추가", L"인사", L"오류 내기"})
    EXPECT_NE(ChildByText(frame, text), nullptr) << CStringA(text).GetString();

  vqtest::SendClick(CentreOf(ChildByText(frame, L"오류 내기")));
  HWND box = WaitTop(program.pi.dwProcessId, L"Script Error", L"#32770", 10000);
  ASSERT_NE(box, nullptr) << "no error box";
  const std::wstring shown = AllText(box);
  for (const wchar_t* part : {L"noSuchName", L"Source: ", L"main.xml", L"Line: "})
    EXPECT_NE(shown.find(part), std::wstring::npos) << CStringA(shown.c_str()).GetString();
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(box, TestFolder() + L"velquin_runtime_korean_error.png"));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(box); }, 5000));
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, program.Ended());
}

// A runaway handler in the runtime program: the user's Esc asks whether to
// stop the script, Yes stops it long before the time limit, and the program
// answers its close again.
TEST_F(RuntimeProgram, ARunawayHandlerIsStoppedWhenTheUserSaysSo) {
  namespace fs = std::filesystem;
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const fs::path project = fs::path(tmp) / (L"velquin_runaway_" + std::to_wstring(GetCurrentProcessId()));
  std::error_code ec;
  fs::remove_all(project, ec);
  fs::copy(TestFolder() + L"fixture\\project", project, fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  const fs::path form = project / L"forms" / L"main.xml";
  std::string text = vqtest::ReadFileBytes(form.wstring());
  const std::string was = "\talert(\"clicked\");\n}";
  const size_t at = text.find(was);
  ASSERT_NE(std::string::npos, at);
  // Each round writes a component's property: the loop runs for seconds
  // before its statement budget ends it, long enough for the user's Esc.
  text.replace(at, was.size(), "\tdo { Static0.Text = \"running\"; } while (1);\n}");
  {
    std::ofstream out(form, std::ios::binary | std::ios::trunc);
    out << text;
  }

  Program program(L"-K Fixture -X \"" + (project / L"start.xml").wstring() + L"\"");
  ASSERT_TRUE(program.started);
  HWND frame = WaitTop(program.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
  HWND button = ChildByText(frame, L"OK");
  ASSERT_NE(button, nullptr);
  // Esc goes to the active window: the frame is active before the click.
  ::SetForegroundWindow(frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::GetForegroundWindow() == frame; }, 5000));
  const DWORD start = GetTickCount();
  vqtest::SendClick(CentreOf(button));
  vqtest::PumpFor(500);
  vqtest::SendKey(VK_ESCAPE);
  HWND ask = WaitTop(program.pi.dwProcessId, L"Script", L"#32770", 10000);
  ASSERT_NE(ask, nullptr) << "Esc asked nothing while the handler ran";
  EXPECT_NE(AllText(ask).find(L"Stop the script?"), std::wstring::npos);
  HWND yes = ChildByText(ask, L"&Yes");
  ASSERT_NE(yes, nullptr);
  vqtest::SendClick(CentreOf(yes));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !IsWindow(ask); }, 5000));
  // No error box for a run the user stopped; the frame closes as asked.
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, program.Ended(10000));
  EXPECT_LT(GetTickCount() - start, 20000u) << "the script ran to its time limit";
  fs::remove_all(project, ec);
}

namespace {
// A copy of the fixture project whose start form's text replaced was with
// now; empty when was is not there.
std::filesystem::path ProjectWithMainForm(const wchar_t* name, const std::vector<std::pair<std::string, std::string>>& edits) {
  namespace fs = std::filesystem;
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const fs::path project = fs::path(tmp) / (name + std::to_wstring(GetCurrentProcessId()));
  std::error_code ec;
  fs::remove_all(project, ec);
  fs::copy(TestFolder() + L"fixture\\project", project, fs::copy_options::recursive, ec);
  if (ec) return {};
  const fs::path form = project / L"forms" / L"main.xml";
  std::string text = vqtest::ReadFileBytes(form.wstring());
  for (const auto& e : edits) {
    const size_t at = text.find(e.first);
    if (at == std::string::npos) return {};
    text.replace(at, e.first.size(), e.second);
  }
  std::ofstream out(form, std::ios::binary | std::ios::trunc);
  out << text;
  return project;
}

// The child window whose text begins with prefix, or null.
HWND ChildStartingWith(HWND parent, const std::wstring& prefix) {
  struct Find {
    const std::wstring* prefix;
    HWND found;
  } find = {&prefix, nullptr};
  EnumChildWindows(parent, [](HWND w, LPARAM lp) -> BOOL {
    Find& f = *(Find*)lp;
    if (vqtest::WindowText(w).compare(0, f.prefix->size(), *f.prefix) == 0) f.found = w;
    return f.found == nullptr;
  }, (LPARAM)&find);
  return find.found;
}

// A point of the frame's caption where it answers hit (a caption button).
POINT CaptionPoint(HWND frame, LRESULT hit) {
  RECT r;
  GetWindowRect(frame, &r);
  RECT found = {r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.top + 40; y += 2)
    for (int x = r.right - 1; x > r.left; x -= 2)
      if (SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) {
        found.left = std::min<LONG>(found.left, x), found.right = std::max<LONG>(found.right, x);
        found.top = std::min<LONG>(found.top, y), found.bottom = std::max<LONG>(found.bottom, y);
      }
  if (found.left > found.right) return {-1, -1};
  return {(found.left + found.right) / 2, (found.top + found.bottom) / 2};
}
}  // namespace

// The start form, designed at 640 by 400, is shown in a frame of another
// size: once it has loaded, its OnSize handler gets the form and the size it
// has. The user then resizes the frame: OnSize gets the new size, once a
// size (a move or the same size again reports nothing).
TEST_F(RuntimeProgram, ResizingTheFrameRunsTheFormsOnSize) {
  const std::filesystem::path project = ProjectWithMainForm(
      L"velquin_onsize_",
      {{"OnLoad=\"main_OnLoad\"", "OnLoad=\"main_OnLoad\" OnSize=\"main_OnSize\""},
       {"function main_OnLoad(obj) {",
        "var nSizes = 0;\nfunction main_OnSize(obj, nCx, nCy) {\n\tnSizes += 1;\n"
        "\tStatic0.Text = \"size \" + obj.Id + \" \" + nCx + \" \" + nCy + \" #\" + nSizes;\n}\n"
        "function main_OnLoad(obj) {"}});
  ASSERT_FALSE(project.empty());
  Program program(L"-K Fixture -X \"" + (project / L"start.xml").wstring() + L"\"");
  ASSERT_TRUE(program.started);
  HWND frame = WaitTop(program.pi.dwProcessId, L"Fixture");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ChildByText(frame, L"loaded") != nullptr; }, 15000));
  HWND label = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil([&] { return (label = ChildStartingWith(frame, L"size main ")) != nullptr; }, 5000))
      << "the form shown at a size not its own was not told it";
  auto sized = [&](int n) {
    RECT c;
    GetClientRect(frame, &c);
    return L"size main " + std::to_wstring(c.right) + L" " + std::to_wstring(c.bottom) + L" #" + std::to_wstring(n);
  };
  EXPECT_NE(L"size main 640 400 #1", vqtest::WindowText(label));
  EXPECT_EQ(sized(1), vqtest::WindowText(label));
  // The frame is the active window before its button is clicked, as it is
  // for a user who clicks it.
  ::SetForegroundWindow(frame);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::GetForegroundWindow() == frame; }, 5000));
  const POINT max = CaptionPoint(frame, HTMAXBUTTON);
  ASSERT_NE(-1, max.x) << "no maximise button";
  vqtest::SendClick(max);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return IsZoomed(frame) != FALSE; }, 5000));
  // The zoomed frame's client size may still be the old one for a moment:
  // the size wanted is read again on each look.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return vqtest::WindowText(label) == sized(2); }, 5000))
      << CStringA(vqtest::WindowText(label).c_str()).GetString() << " instead of " << CStringA(sized(2).c_str()).GetString();
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, program.Ended());
  std::error_code ec;
  std::filesystem::remove_all(project, ec);
}
