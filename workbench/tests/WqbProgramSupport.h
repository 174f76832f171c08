// The workbench program under test: a copy of WQB320U.exe in a fresh
// program folder, started and driven from a test program by messages and
// real mouse input.
#pragma once
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Copies the program into a folder of its own, starts it as a separate process and drives it from
// outside through its windows. The fixture makes the folder and a Workbench runs the copy in such
// a folder. The child lookups and commands all work from frame_, so Start or SetFrame has to come
// before them. Data that a control writes through a pointer is read from memory allocated in the
// program's process, because an address of the test process means nothing there.
const DWORD kStartMs = 30000, kCloseMs = 20000;
const wchar_t kTitle[] = L"WQB (Larkspan) V3.2.0 Unicode";
const wchar_t kSettingsKey[] = L"Software\\AppDataLow\\Software\\Orvantek\\WQB320U";

// Cuts the last path component twice, the file name and then its folder: C:\out\tests\t.exe gives
// C:\out, where the program to copy is expected.
[[maybe_unused]] std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  p = p.substr(0, p.find_last_of(L'\\'));
  return p.substr(0, p.find_last_of(L'\\'));
}

// Binary mode keeps the line ends as given. The temporary stream closes at the end of the
// statement, so the file is complete when the function returns.
[[maybe_unused]] void WriteText(const std::wstring& path, const char* text) { std::ofstream(std::filesystem::path(path), std::ios::binary) << text; }

// Carries the search and its result through the LPARAM of the enumeration, since a lambda used as
// a Windows callback cannot capture.
struct ChildFind {
  int id;
  const wchar_t* cls;
  HWND found;
};

// A child window of the parent by control id and class.
[[maybe_unused]] HWND ChildOf(HWND parent, int id, const wchar_t* cls) {
  ChildFind find{id, cls, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (ChildFind*)p;
        // The enumeration also descends into grandchildren, so the window may sit at any depth.
        // Ids can repeat between nested windows, hence the class check; the first match wins.
        if (::GetDlgCtrlID(w) == f->id && vqtest::ClassOf(w) == f->cls) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

// A running workbench.
class Workbench {
 public:
  explicit Workbench(const std::wstring& folder) : folder_(folder) {}
  // A null process handle means that nothing was launched. The wait of 0 ms only asks whether the
  // process still runs, so one that has ended by itself is not terminated, only its handles are
  // closed.
  ~Workbench() {
    if (pi_.hProcess) {
      if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi_.hProcess, 1);
      ::CloseHandle(pi_.hProcess);
      ::CloseHandle(pi_.hThread);
    }
  }
  bool Launch() {
    std::wstring exe = folder_ + L"\\WQB320U.exe";
    // The quotes keep a path with spaces together as one argument. CreateProcessW may write into
    // the command line, so it gets this string's own buffer and not a constant.
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{sizeof si};
    return ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi_) !=
           FALSE;
  }
  // Repeats FindTop until it finds a window or the time is up; w keeps the last result, so a
  // timeout gives null.
  HWND WaitTop(const wchar_t* cls, const wchar_t* caption, DWORD ms) {
    HWND w = nullptr;
    vqtest::PumpUntil([&] { return (w = FindTop(cls, caption)) != nullptr; }, ms);
    return w;
  }
  // A null class or caption matches anything, while an empty caption matches only a window without
  // text. Start uses both forms.
  HWND FindTop(const wchar_t* cls, const wchar_t* caption) {
    struct Find {
      DWORD pid;
      const wchar_t *cls, *caption;
      HWND found;
    } find{pi_.dwProcessId, cls, caption, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (Find*)p;
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          // The process id keeps out windows of other programs and of other running copies with
          // the same title; hidden windows are passed over too.
          if (pid == f->pid && ::IsWindowVisible(w) && (!f->cls || vqtest::ClassOf(w) == f->cls) &&
              (!f->caption || vqtest::WindowText(w) == f->caption)) {
            f->found = w;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&find);
    return find.found;
  }
  // Starts the program, closes the splash with a click when asked, and waits for the frame.
  bool Start(bool clickSplash) {
    if (!Launch()) return false;
    if (clickSplash) {
      // The splash is recognised as a dialog (#32770) with an empty caption, which also tells it
      // from the message boxes that AnswerBox looks for.
      HWND splash = WaitTop(L"#32770", L"", kStartMs);
      if (!splash) return false;
      RECT r;
      ::GetWindowRect(splash, &r);
      vqtest::SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    frame_ = WaitTop(nullptr, kTitle, kStartMs);
    return frame_ != nullptr;
  }
  HWND Child(int id, const wchar_t* cls) const { return ChildOf(frame_, id, cls); }
  HWND MessageEditor() const { return Child(1002, L"Scintilla320"); }
  // The frame's toolbar: the toolbar control with its 21 buttons and 6 separators.
  HWND Toolbar() const {
    ChildFind find{-1, TOOLBARCLASSNAMEW, nullptr};
    ::EnumChildWindows(
        frame_,
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (ChildFind*)p;
          // TB_BUTTONCOUNT counts separators as well, so 21 + 6 gives 27. The number singles out
          // this bar among other toolbars, and the message holds no pointer, so it works across
          // processes.
          if (vqtest::ClassOf(w) == f->cls && ::SendMessageW(w, TB_BUTTONCOUNT, 0, 0) == 27) {
            f->found = w;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&find);
    return find.found;
  }
  std::wstring MessageText() const {
    HWND e = MessageEditor();
    if (!e) return L"<no bar>";
    DWORD_PTR len = 0;
    ::SendMessageTimeoutW(e, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len);
    // WM_GETTEXT counts the closing null in its buffer size but not in its result: for 5
    // characters the buffer has 6 and is then cut to 5. Windows carries this text between
    // processes itself, so no remote memory is needed.
    std::wstring text(len + 1, L'\0');
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(e, WM_GETTEXT, len + 1, (LPARAM)&text[0], SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got);
    return text;
  }
  // Posted and not sent, so a command that opens a modal box does not hold up the test that has to
  // answer it.
  void Command(UINT id) { ::PostMessageW(frame_, WM_COMMAND, id, 0); }
  // True only when the process has ended within kCloseMs; a program that stays open, for example
  // behind a question, gives false.
  bool Close() {
    ::PostMessageW(frame_, WM_CLOSE, 0, 0);
    return ::WaitForSingleObject(pi_.hProcess, kCloseMs) == WAIT_OBJECT_0;
  }
  long ExitCode(DWORD ms) {
    DWORD code = 0;
    if (::WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    ::GetExitCodeProcess(pi_.hProcess, &code);
    return (long)code;
  }
  // The static texts of the process's first message box, then OK.
  std::wstring AnswerBox(UINT button = IDOK) {
    HWND box = WaitTop(L"#32770", WQB_CAPTION, kStartMs);
    if (!box) return L"<no box>";
    std::wstring text;
    // Walks only the direct children and joins their texts without a separator.
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (vqtest::ClassOf(c) == L"Static") text += vqtest::WindowText(c);
    ::PostMessageW(box, WM_COMMAND, button, 0);
    // Waits for the box to go, so that a following call does not find the same box again.
    vqtest::PumpUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); });
    return text;
  }
  HWND Frame() const { return frame_; }
  // Gives the lookups their frame when a test used Launch without Start.
  void SetFrame(HWND w) { frame_ = w; }
  HANDLE Process() const { return pi_.hProcess; }
  static constexpr const wchar_t* WQB_CAPTION = L"WQB320U";

 private:
  std::wstring folder_;
  PROCESS_INFORMATION pi_{};
  HWND frame_ = nullptr;
};

class WqbProgram : public ::testing::Test {
 protected:
  // The process id separates test runs going on at once and the counter separates the tests of one
  // run: the second test of process 4120 gets wqb_program_4120_2. The settings key is deleted so
  // that nothing saved earlier changes how the program starts.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"wqb_program_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
              std::to_wstring(++count_);
    ::SHCreateDirectoryExW(nullptr, (folder_ + L"\\template").c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"\\WQB320U.exe").c_str(), (folder_ + L"\\WQB320U.exe").c_str(), FALSE));
    WriteText(folder_ + L"\\template\\orvan_template.xml", "<templates><local/><server/></templates>");
    WriteText(folder_ + L"\\wqb_adaptor.xml",
              "<adaptors><item adaptor=\"HTTP\" moudle=\"WqAdaptHttp\" name=\"http\" id=\"1\" type=\"HTTP\" ver=\"1\"/>"
              "</adaptors>");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  }
  void TearDown() override {
    SHFILEOPSTRUCTW op{};
    // The shell reads pFrom as a list that ends with two nulls; c_str supplies one and this adds
    // the other.
    std::wstring from = folder_ + L'\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&op);
  }
  std::wstring File(const wchar_t* name) const { return folder_ + L"\\" + name; }
  std::wstring folder_;
  static int count_;
};
int WqbProgram::count_ = 0;

// A status bar pane's text, read through memory in the program's process.
[[maybe_unused]] std::wstring RemoteStatusText(HANDLE process, HWND bar, int pane) {
  // The 4096 bytes match the 2048 characters of the local buffer. Reading one character less
  // leaves its last null in place, so the text is terminated in every case.
  void* remote = ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return L"<no memory>";
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(bar, SB_GETTEXTW, pane, (LPARAM)remote, SMTO_ABORTIFHUNG, 5000, &ignored);
  wchar_t text[2048] = {0};
  SIZE_T done = 0;
  ::ReadProcessMemory(process, remote, text, sizeof text - sizeof(wchar_t), &done);
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

[[maybe_unused]] RECT ScreenRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// A click into the edit, its text selected with the keys and replaced by
// the typed text.
[[maybe_unused]] void TypeInto(HWND edit, const std::wstring& text) {
  RECT r = ScreenRect(edit);
  vqtest::SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  // Gives the other process time to take the click and the focus before keys arrive.
  vqtest::PumpFor(100);
  vqtest::SendKey(VK_END);
  vqtest::SendKey(VK_HOME, true);
  vqtest::SendText(text);
  vqtest::PumpFor(100);
}

// A click in the middle of the button.
[[maybe_unused]] void ClickButton(HWND button) {
  RECT r = ScreenRect(button);
  vqtest::SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The service window (MDI child) of that title, or null.
[[maybe_unused]] HWND ServiceWindow(HWND frame, const std::wstring& title) {
  struct Find {
    const std::wstring* title;
    HWND found;
  } find{&title, nullptr};
  ::EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = (Find*)p;
        // The extended style keeps out other child windows that happen to show the same text.
        if ((::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_MDICHILD) && vqtest::WindowText(w) == *f->title) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&find);
  return find.found;
}

// The screen rectangle of a tab of a tab control in the program's process.
[[maybe_unused]] RECT RemoteTabRect(HANDLE process, HWND tab, int index) {
  RECT r{};
  // The control fills in the rectangle in its own client coordinates; after the copy back,
  // MapWindowPoints turns its two corners into screen points.
  void* remote = ::VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return r;
  DWORD_PTR ok = 0;
  ::SendMessageTimeoutW(tab, TCM_GETITEMRECT, index, (LPARAM)remote, SMTO_ABORTIFHUNG, 5000, &ok);
  SIZE_T done = 0;
  ::ReadProcessMemory(process, remote, &r, sizeof r, &done);
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  ::MapWindowPoints(tab, nullptr, (POINT*)&r, 2);
  return r;
}

// The captions of a tab control's tabs in the program's process, in order.
[[maybe_unused]] std::vector<std::wstring> RemoteTabTexts(HANDLE process, HWND tab) {
  std::vector<std::wstring> out;
  const int count = (int)::SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  const SIZE_T textBytes = 256 * sizeof(wchar_t);
  // One block holds the TCITEMW and, right behind it, room for 256 characters. pszText must
  // therefore be the remote address, not a local one.
  char* remote = (char*)::VirtualAllocEx(process, nullptr, sizeof(TCITEMW) + textBytes, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return out;
  for (int i = 0; i < count; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = (wchar_t*)(remote + sizeof(TCITEMW));
    item.cchTextMax = 255;
    // Zeroed for each tab and copied over the remote text, so a query that fails gives an empty
    // caption and not the previous tab's.
    wchar_t text[256] = {0};
    SIZE_T done = 0;
    DWORD_PTR ok = 0;
    ::WriteProcessMemory(process, remote, &item, sizeof item, &done);
    ::WriteProcessMemory(process, remote + sizeof(TCITEMW), text, textBytes, &done);
    ::SendMessageTimeoutW(tab, TCM_GETITEMW, i, (LPARAM)remote, SMTO_ABORTIFHUNG, 5000, &ok);
    ::ReadProcessMemory(process, remote + sizeof(TCITEMW), text, textBytes - sizeof(wchar_t), &done);
    out.push_back(text);
  }
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return out;
}

[[maybe_unused]] POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace
