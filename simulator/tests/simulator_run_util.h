// Helpers of the simulator's window tests: the real simulator's process,
// the trace texts a stand-in designer window gets from it, copies of the
// fixture project with an edited start definition, its frame, windows and
// bars, the real mouse, what the screen shows; and, where the test builds
// the menu bar in, a frame's flat menu bar.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <VqTestProcessWindows.h>
#include <VqTestSupport.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatorTrace.h"

namespace simtest {

// VqSimulator320U.exe of the program folder (the one above the tests'),
// started with commandLine; ended by force if it is still running when
// the object goes. With a log path, the controls' call log and test channel
// go to that file (QZ_RUNTIME_LOG), deleted before the start and at the end;
// the environment variables env (name, value) are set for the start alone.
class SimulatorProcess {
 public:
  explicit SimulatorProcess(const std::wstring& commandLine, const std::wstring& log = L"",
                            const std::vector<std::pair<std::wstring, std::wstring>>& env = {})
      : log_(log) {
    const std::wstring folder = vqtest::FolderAboveTestProgram();
    const std::wstring path = folder + L"VqSimulator320U.exe";
    const std::wstring line = L"\"" + path + L"\" " + commandLine;
    STARTUPINFOW si{sizeof(si)};
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(0);
    if (!log_.empty()) DeleteFileW(log_.c_str()), SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", log_.c_str());
    for (const auto& e : env) SetEnvironmentVariableW(e.first.c_str(), e.second.c_str());
    // A start the system refuses keeps its error in startError, also said
    // on the error output for the failure's log.
    started = CreateProcessW(path.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                             &pi) != 0;
    if (!started) {
      startError = GetLastError();
      fprintf(stderr, "The start of %ls was refused: error %lu\n", path.c_str(), startError);
    }
    if (!log_.empty()) SetEnvironmentVariableW(L"QZ_RUNTIME_LOG", nullptr);
    for (const auto& e : env) SetEnvironmentVariableW(e.first.c_str(), nullptr);
  }
  ~SimulatorProcess() {
    if (!started) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (!log_.empty()) DeleteFileW(log_.c_str());
  }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;
  bool Ended(DWORD ms = 15000) {
    return vqtest::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, ms);
  }
  DWORD ExitCode() {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
  bool started = false;
  DWORD startError = 0;
  PROCESS_INFORMATION pi{};

 private:
  std::wstring log_;
};

// A file of the temporary folder by its name.
inline std::wstring TempFile(const std::wstring& name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + name;
}

// The first visible top-level window of the process pid with the caption
// (and class) given, waited for up to ms; null when none came.
inline HWND WaitForTopWindow(DWORD pid, const std::wstring& caption, const std::wstring& cls = L"", DWORD ms = 10000) {
  HWND w = nullptr;
  vqtest::PumpUntil([&] { return (w = vqtest::TopWindowOf(pid, caption, cls)) != nullptr; }, ms);
  return w;
}

// The whole trace texts a window made by MakeTraceSink was sent (a text
// longer than one record comes in several).
inline std::vector<std::wstring>& TraceTexts() {
  static std::vector<std::wstring> texts;
  return texts;
}
// The start of a text whose last record has not come yet.
inline std::wstring& TracePending() {
  static std::wstring pending;
  return pending;
}
// What a test does with each whole trace text the moment it comes, while
// the simulator still waits for its delivery (nothing when empty).
inline std::function<void(const std::wstring&)>& TraceArrived() {
  static std::function<void(const std::wstring&)> arrived;
  return arrived;
}
inline LRESULT CALLBACK TraceSinkProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  std::wstring& pending = TracePending();
  if (msg == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = (const COPYDATASTRUCT*)lp;
    if (cds->cbData == 4628) {
      const wchar_t* text = (const wchar_t*)((const BYTE*)cds->lpData + 532);
      for (size_t n = 0; n < 2048 && text[n]; ++n) pending += text[n];
      if (cds->dwData == TraceCopyDataEnd) {
        TraceTexts().push_back(pending);
        pending.clear();
        if (TraceArrived()) TraceArrived()(TraceTexts().back());
      }
    }
    return TRUE;
  }
  return DefWindowProcW(w, msg, wp, lp);
}
// A hidden window of this thread for the simulator's -Q switch.
inline HWND MakeTraceSink() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = TraceSinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SimulatorTestTraceSink";
  RegisterClassW(&wc);
  return CreateWindowW(wc.lpszClassName, L"sink", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                       nullptr);
}

// The visible top-level windows of pid that hold the script editor (the
// editing component's window class).
inline std::vector<HWND> SourceViews(DWORD pid) {
  struct Q {
    DWORD pid;
    std::vector<HWND> found;
  } q{pid, {}};
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        Q* q = (Q*)lp;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == q->pid && IsWindowVisible(w) && FindWindowExW(w, nullptr, L"Scintilla320", nullptr))
          q->found.push_back(w);
        return TRUE;
      },
      (LPARAM)&q);
  return q.found;
}
inline size_t SourceViewCount(DWORD pid) { return SourceViews(pid).size(); }

// A letter with Alt held, as a user types it.
inline void SendAltKey(WORD vk) {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = VK_MENU;
  in[1].ki.wVk = vk;
  in[2].ki.wVk = vk;
  in[2].ki.dwFlags = KEYEVENTF_KEYUP;
  in[3].ki.wVk = VK_MENU;
  in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof(INPUT));
  Sleep(5);
}

// The frame's client view (the list view of the shortcuts that holds the
// child form windows).
inline HWND ViewOf(HWND frame) { return FindWindowExW(frame, nullptr, L"SysListView32", nullptr); }
// The child form windows of the view, top of the z-order first.
inline std::vector<HWND> ViewChildren(HWND view) {
  std::vector<HWND> out;
  for (HWND w = view ? GetWindow(view, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
    if (vqtest::ClassOf(w) != L"SysHeader32") out.push_back(w);
  return out;
}
// The view's child form window titled title; null when there is none.
inline HWND ChildTitled(HWND view, const std::wstring& title) {
  for (HWND w : ViewChildren(view))
    if (vqtest::WindowText(w) == title) return w;
  return nullptr;
}

// Takes the fixture's docking bars out of a Start XML text: the controls
// of windows opened later are then numbered right after the start form's.
inline void DropDockBars(std::string& s) {
  const size_t bars = s.find("<DockBars>"), barsEnd = s.find("</DockBars>");
  if (bars != std::string::npos && barsEnd != std::string::npos) s.erase(bars, barsEnd + 11 - bars);
}

// Puts with in place of the element name (from its start tag to its end
// tag) of a Start XML text; false when the text has no such element.
inline bool ReplaceElement(std::string& s, const std::string& name, const std::string& with) {
  const std::string end = "</" + name + ">";
  const size_t a = s.find("<" + name + ">"), b = s.find(end);
  if (a == std::string::npos || b == std::string::npos) return false;
  s.replace(a, b + end.size() - a, with);
  return true;
}

// Writes the form files given (name, text) into the forms folder of the
// project whose start definition is start.
inline void WriteForms(const std::wstring& start, const std::vector<std::pair<std::wstring, std::string>>& forms) {
  const std::filesystem::path folder = std::filesystem::path(start).parent_path() / L"forms";
  for (const auto& f : forms) std::ofstream(folder / f.first, std::ios::binary | std::ios::trunc) << f.second;
}

// A fresh copy of the tests' fixture project in the temporary folder (its
// folder named prefix + the process id), its start definition's text then
// changed by edit; the copy's start.xml, or "" when the copy failed or edit
// did not apply.
inline std::wstring CopyFixtureProject(const std::wstring& prefix, const std::function<bool(std::string&)>& edit) {
  namespace fs = std::filesystem;
  wchar_t tmp[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, tmp)) return L"";
  const fs::path to = fs::path(tmp) / (prefix + std::to_wstring(GetCurrentProcessId()));
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::copy(fs::path(vqtest::TestProgramFolder()) / L"fixture" / L"project", to, fs::copy_options::recursive, ec);
  if (ec) return L"";
  const fs::path start = to / L"start.xml";
  std::ifstream in(start, std::ios::binary);
  if (!in) return L"";
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  if (!edit(s)) return L"";
  std::ofstream out(start, std::ios::binary | std::ios::trunc);
  out << s;
  out.close();
  return out ? start.wstring() : L"";
}

// The frame's menu bar (a window named "MenuBar"), in its dock site or
// floating in a small frame of the frame's thread; null when there is none.
inline HWND MenuBarWindow(HWND frame) {
  struct Find {
    HWND found = nullptr;
    static BOOL CALLBACK Visit(HWND w, LPARAM lp) {
      if (vqtest::WindowText(w) != L"MenuBar") return TRUE;
      ((Find*)lp)->found = w;
      return FALSE;
    }
  } find;
  EnumChildWindows(frame, &Find::Visit, (LPARAM)&find);
  if (find.found) return find.found;
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(frame, &pid);
  EnumThreadWindows(thread, [](HWND w, LPARAM lp) -> BOOL {
    EnumChildWindows(w, &Find::Visit, lp);
    return ((Find*)lp)->found == nullptr;
  }, (LPARAM)&find);
  return find.found;
}

// A caption button of the menu bar's maximised child on the screen: 0 close,
// 1 restore, 2 minimise. Close lies at the right end of the bar's client
// area, restore 2 pixels left of it, minimise next to restore, all at the
// client area's bottom (the bar's borders lie outside its client area).
inline RECT MenuBarCaptionButton(HWND frame, int which) {
  HWND bar = MenuBarWindow(frame);
  RECT c = {0, 0, 0, 0};
  GetClientRect(bar, &c);
  const int bw = GetSystemMetrics(SM_CYMENU) - 4, bh = GetSystemMetrics(SM_CYMENU) - 8;
  const int closeX = c.right - bw, restoreX = closeX - 2 - bw, minX = restoreX - bw;
  const int x[] = {closeX, restoreX, minX};
  RECT r = {x[which], c.bottom - bh, x[which] + bw, c.bottom};
  MapWindowPoints(bar, nullptr, (POINT*)&r, 2);
  return r;
}

// The whole text of a file; "" when it cannot be read.
inline std::string FileText(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The frame of the simulator pid: the visible top-level window that holds
// the client view, waited for up to ms; null when none came.
inline HWND FrameOf(DWORD pid, DWORD ms = 20000) {
  struct Q {
    DWORD pid;
    HWND found;
  } q{pid, nullptr};
  vqtest::PumpUntil([&] {
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
          Q* q = (Q*)lp;
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner == q->pid && IsWindowVisible(w) && ViewOf(w)) q->found = w;
          return q->found == nullptr;
        },
        (LPARAM)&q);
    return q.found != nullptr;
  }, ms);
  return q.found;
}

// The view's visible child form window titled title, waited for up to 10 s;
// null when it did not come.
inline HWND WaitForChild(HWND view, const std::wstring& title) {
  HWND w = nullptr;
  vqtest::PumpUntil([&] { return (w = ChildTitled(view, title)) != nullptr && IsWindowVisible(w); }, 10000);
  return w;
}

// The bar of control id in the frame's dock bar of side.
inline HWND BarAt(HWND frame, UINT side, UINT id) {
  HWND dock = GetDlgItem(frame, side);
  return dock ? GetDlgItem(dock, id) : nullptr;
}

inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }
inline POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// The window's rectangle and its client area on the screen.
inline RECT ScreenRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}
inline RECT ScreenClient(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  MapWindowPoints(w, nullptr, (POINT*)&r, 2);
  return r;
}
// A user's click on a button of another process: the real mouse at the
// middle of the button as its window stands on the screen. False (and no
// click) when something else is under that point, e.g. a button outside
// its too small window.
inline bool ClickButton(HWND button) {
  if (!button || !IsWindowVisible(button)) return false;
  RECT r = ScreenRect(button);
  const POINT at = Middle(r);
  HWND under = WindowFromPoint(at);
  if (under != button && !IsChild(button, under)) return false;
  vqtest::SendClick(at);
  return true;
}

// "left,top-right,bottom", for comparing places and a failure's message.
inline std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The window tree under w down to maxDepth levels below it, a line a window
// (class, id, text, place on the screen, hidden), for a failure's message.
inline std::string Tree(HWND w, int maxDepth = 7, int depth = 0) {
  std::wstring line(depth * 2, L' ');
  const RECT r = ScreenRect(w);
  line += vqtest::ClassOf(w) + L" #" + std::to_wstring(GetDlgCtrlID(w)) + L" '" + vqtest::WindowText(w) + L"' " +
          std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " + std::to_wstring(Width(r)) + L"x" +
          std::to_wstring(Height(r)) + (IsWindowVisible(w) ? L"" : L" hidden") + L"\n";
  std::string out(line.begin(), line.end());
  if (depth < maxDepth)
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out += Tree(c, maxDepth, depth + 1);
  return out;
}

// A mouse button event of the real mouse where the pointer is.
inline void Mouse(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}
// A press at from, moves in steps to to, and the release, with the real mouse.
inline void Drag(POINT from, POINT to) {
  SetCursorPos(from.x, from.y);
  vqtest::PumpFor(100);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  vqtest::PumpFor(150);
  for (int step = 1; step <= 5; ++step) {
    SetCursorPos(from.x + (to.x - from.x) * step / 5, from.y + (to.y - from.y) * step / 5);
    vqtest::PumpFor(80);
  }
  Mouse(MOUSEEVENTF_LEFTUP);
  vqtest::PumpFor(400);
}

// How many dark (text or glyph) pixels the screen shows in r.
inline int DarkPixels(const RECT& r) {
  const vqtest::ScreenImage image = vqtest::GrabScreen(r);
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const COLORREF c = image.At(x, y);
      n += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
    }
  return n;
}

// Puts the attribute name="value" on the root element of a Start XML text;
// false when the text has no root element.
inline bool SetRootAttribute(std::string& s, const std::string& name, const std::string& value) {
  const size_t root = s.find("<ConnectGroup ");
  if (root == std::string::npos) return false;
  s.insert(root + 13, " " + name + "=\"" + value + "\"");
  return true;
}

// A point of w's window on the screen where w answers WM_NCHITTEST with hit
// (a caption button, say), looked for in the window's top 40 pixels;
// {-1, -1} when there is none.
inline POINT NonClientPointOf(HWND w, LRESULT hit) {
  const RECT r = ScreenRect(w);
  for (LONG y = r.top; y < r.bottom && y < r.top + 40; y += 2)
    for (LONG x = r.left; x < r.right; x += 2) {
      DWORD_PTR answer = HTNOWHERE;
      SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 2000, &answer);
      if ((LRESULT)answer == hit) return POINT{x + 1, y + 1};
    }
  return POINT{-1, -1};
}

// The list view's items' bounds (LVIR_BOUNDS, in its client coordinates),
// asked through memory of the list view's own process.
inline std::vector<RECT> ListItemBounds(HWND list) {
  std::vector<RECT> bounds;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return bounds;
  if (void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE)) {
    const int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      RECT r = {LVIR_BOUNDS, 0, 0, 0};
      if (!WriteProcessMemory(process, remote, &r, sizeof r, nullptr) ||
          !SendMessageW(list, LVM_GETITEMRECT, i, (LPARAM)remote) ||
          !ReadProcessMemory(process, remote, &r, sizeof r, nullptr))
        r = RECT{0, 0, 0, 0};
      bounds.push_back(r);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return bounds;
}

// How many dark (text or glyph) pixels the screen shows in the client area
// of view outside its visible child windows.
inline int DarkPixelsOutsideChildren(HWND view) {
  const RECT client = ScreenClient(view);
  std::vector<RECT> children;
  for (HWND w = GetWindow(view, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) children.push_back(ScreenRect(w));
  const vqtest::ScreenImage image = vqtest::GrabScreen(client);
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const POINT at = {client.left + x, client.top + y};
      bool covered = false;
      for (const RECT& c : children) covered = covered || PtInRect(&c, at);
      const COLORREF c = image.At(x, y);
      n += !covered && GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
    }
  return n;
}

// How many pixels of w's window on the screen change when the window is
// drawn again whole (its frame and every child, backgrounds erased): the
// pieces an earlier drawing left behind, or failed to draw.
inline int PixelsChangedByARepaint(HWND w, DWORD settleMs = 800) {
  const RECT r = ScreenRect(w);
  const vqtest::ScreenImage before = vqtest::GrabScreen(r);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  vqtest::PumpFor(settleMs);
  const vqtest::ScreenImage after = vqtest::GrabScreen(r);
  if (before.width != after.width || before.height != after.height) return before.width * before.height;
  int changed = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) changed += before.At(x, y) != after.At(x, y);
  return changed;
}

// The popup of the frame's menu bar that Alt and letter open, measured
// (its height on the screen) and, with a path, captured with the frame,
// then closed again; 0 when none opened.
inline int BarPopupHeight(DWORD pid, HWND frame, WORD letter, const std::wstring& png = L"") {
  SetForegroundWindow(frame);
  vqtest::PumpFor(300);
  SendAltKey(letter);
  HWND popup = nullptr;
  if (!vqtest::PumpUntil(
          [&] { return (popup = vqtest::TopWindowOf(pid, L"", L"#32768")) != nullptr && IsWindowVisible(popup); },
          5000))
    return 0;
  vqtest::PumpFor(300);
  const int height = Height(ScreenRect(popup));
  if (!png.empty()) vqtest::CaptureWindowPng(frame, png);
  vqtest::SendKey(VK_ESCAPE);
  vqtest::SendKey(VK_ESCAPE);
  vqtest::PumpUntil([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }, 5000);
  vqtest::PumpFor(200);
  return height;
}

}  // namespace simtest

#if __has_include("CMenuBar.h")
#include "CMenuBar.h"
#include "CMenuEx.h"

namespace simtest {

// The flat menu bar of a frame of the test, made in its OnCreate: a popup
// of one entry (command 300) for each text of popups, the frame's four flat
// dock sites, the bar docked at the top; windows, when given, tell the bar
// the frame's child windows. False when the bar could not be made.
inline bool MakeFlatMenuBar(CFrameWnd* frame, CMenuBar& bar, CMenuEx& menu,
                            std::initializer_list<const wchar_t*> popups, QzMenuBarWindows* windows = nullptr) {
  if (!bar.CreateBar(frame, 0x51402804, CRect(0, 0, 0, 0), 0xE806)) return false;
  menu.NewMenu();
  for (const wchar_t* text : popups)
    if (CMenuEx* popup = menu.AddSubMenu(MF_STRING, text)) popup->AddItem(MF_STRING, 300, L"&Entry");
  menu.MakeTopLevelPlain();
  bar.AttachBarMenu(&menu, nullptr);
  if (windows) bar.SetWindowSource(windows);
  bar.EnableFlatDocking(CBRS_ALIGN_ANY);
  CMenuBar::CreateFlatDockSites(frame, CBRS_ALIGN_ANY);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  return true;
}

}  // namespace simtest
#endif
