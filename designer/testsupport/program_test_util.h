// The designer program Nxd320U.exe started by a test: a copy in a fresh
// program folder, its windows found and driven from the test's process, and
// its tree views read through a buffer in the designer's memory.
#pragma once
#include <VqTestSupport.h>
#include <gtest/gtest.h>
#include <qz/QzFile.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace nxdprogram {

const DWORD kStartTimeoutMs = 30000, kCloseTimeoutMs = 20000;

inline std::wstring ProgramFolderOfTests() {
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  p = p.substr(0, p.find_last_of(L'\\'));  // tests
  return p.substr(0, p.find_last_of(L'\\'));
}

inline std::string ReadBytes(const std::wstring& path) {
  Qz_Buffer b;
  if (Qz_File::ReadFile(path.c_str(), b) <= 0) return std::string();
  return std::string(b.GetData(), b.GetLength());
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  ASSERT_GT(Qz_File::WriteFile(path.c_str(), Qz_Buffer(bytes.data(), (int)bytes.size())), 0);
}

// A running designer in its own program folder.
class Designer {
 public:
  explicit Designer(const std::wstring& folder) : m_folder(folder) {}
  ~Designer() {
    if (m_process.hProcess) {
      if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_process.hProcess, 1);
      ::CloseHandle(m_process.hProcess);
      ::CloseHandle(m_process.hThread);
    }
  }
  bool Launch() {
    std::wstring exe = m_folder + L"\\Nxd320U.exe";
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{sizeof si};
    if (::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, m_folder.c_str(), &si,
                         &m_process))
      return true;
    std::fprintf(stderr, "the designer did not start: error %lu\n", ::GetLastError());
    return false;
  }
  bool Start() {
    return Launch() && vqtest::PumpUntil([&] { return (m_frame = FindFrame()) != nullptr; }, kStartTimeoutMs);
  }
  // A message box of the process: its text, after which it is answered
  // (OK unless another button is given). The text is read until it is there:
  // a read of a busy designer's window times out and gives nothing.
  std::wstring AnswerBox(UINT answer = IDOK) {
    HWND box = nullptr;
    std::wstring text;
    vqtest::PumpUntil(
        [&] {
          box = FindTop(L"#32770", nullptr);
          text = box ? StaticTexts(box) : std::wstring();
          return !text.empty();
        },
        kStartTimeoutMs);
    if (!box) return L"<no box>";
    ::PostMessageW(box, WM_COMMAND, answer, 0);
    return text;
  }
  static std::wstring StaticTexts(HWND window) {
    std::wstring text;
    for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (vqtest::ClassOf(c) == L"Static") text += vqtest::WindowText(c);
    return text;
  }
  // The exit code once the process ended, or -1.
  long ExitCode(DWORD timeoutMs) {
    DWORD code = 0;
    if (::WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    ::GetExitCodeProcess(m_process.hProcess, &code);
    return (long)code;
  }
  // WM_CLOSE and the process's end.
  bool Close() {
    ::PostMessageW(m_frame, WM_CLOSE, 0, 0);
    bool ended = ::WaitForSingleObject(m_process.hProcess, kCloseTimeoutMs) == WAIT_OBJECT_0;
    m_frame = nullptr;
    return ended;
  }
  HWND Frame() const { return m_frame; }
  // The frame's active document window (its MDI child), or null.
  HWND ActiveDocument() const {
    HWND mdi = m_frame ? ::FindWindowExW(m_frame, nullptr, L"MDIClient", nullptr) : nullptr;
    DWORD_PTR active = 0;
    if (mdi) ::SendMessageTimeoutW(mdi, WM_MDIGETACTIVE, 0, 0, SMTO_ABORTIFHUNG, 5000, &active);
    return (HWND)active;
  }
  // Whether the active document's caption marks unsaved changes (" *").
  bool ActiveDocumentChanged() const {
    HWND document = ActiveDocument();
    const std::wstring caption = document ? vqtest::WindowText(document) : std::wstring();
    return caption.size() >= 2 && caption.compare(caption.size() - 2, 2, L" *") == 0;
  }
  // The active document's caption in UTF-8, for a failure's message.
  std::string ActiveDocumentCaption() const {
    HWND document = ActiveDocument();
    const std::wstring caption = document ? vqtest::WindowText(document) : std::wstring(L"<no document>");
    std::string text(caption.size() * 3 + 1, '\0');
    text.resize(::WideCharToMultiByte(CP_UTF8, 0, caption.c_str(), (int)caption.size(), &text[0],
                                      (int)text.size(), nullptr, nullptr));
    return text;
  }
  // File > Save of the active document, once its caption marks changes: the
  // designer enables Save only then and drops a Save posted before, as a
  // click on a greyed command does nothing. Answers true once the caption no
  // longer marks changes (the file is written); each wait failing adds a
  // failure that says which.
  bool SaveWhenChanged(DWORD timeoutMs) {
    const UINT kSaveCommand = 32069;
    if (!vqtest::PumpUntil([&] { return ActiveDocumentChanged(); }, timeoutMs)) {
      ADD_FAILURE() << "the active document never showed changes to save; its caption: \""
                    << ActiveDocumentCaption() << "\"";
      return false;
    }
    ::PostMessageW(m_frame, WM_COMMAND, kSaveCommand, 0);
    if (!vqtest::PumpUntil([&] { return !ActiveDocumentChanged(); }, timeoutMs)) {
      ADD_FAILURE() << "the save did not end: the caption still marks changes: \""
                    << ActiveDocumentCaption() << "\"";
      return false;
    }
    return true;
  }
  DWORD Pid() const { return m_process.dwProcessId; }
  HANDLE Process() const { return m_process.hProcess; }
  // A shown top-level window of the process with this caption, waited for.
  HWND WaitTop(const wchar_t* caption, DWORD timeoutMs) {
    HWND w = nullptr;
    vqtest::PumpUntil([&] { return (w = FindTop(nullptr, caption)) != nullptr; }, timeoutMs);
    return w;
  }
  // A child window of the frame by control id and class.
  HWND Child(int id, const wchar_t* cls) const {
    struct Find {
      int id;
      const wchar_t* cls;
      HWND found;
    } find{id, cls, nullptr};
    ::EnumChildWindows(
        m_frame,
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (Find*)p;
          if (::GetDlgCtrlID(w) == f->id && vqtest::ClassOf(w) == f->cls) {
            f->found = w;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&find);
    return find.found;
  }
  std::wstring PaneText(int editorId) const {
    HWND pane = Child(editorId, L"Scintilla320");
    if (!pane) return L"<no pane>";
    DWORD_PTR len = 0;
    ::SendMessageTimeoutW(pane, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len);
    std::wstring text(len + 1, L'\0');
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(pane, WM_GETTEXT, len + 1, (LPARAM)&text[0], SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got);
    return text;
  }
  // The splitter bars of the docking panes (thin frame children), in frame client coordinates.
  std::vector<RECT> VerticalSplitters() const {
    std::vector<RECT> bars;
    for (HWND w = ::GetWindow(m_frame, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
      RECT r;
      ::GetWindowRect(w, &r);
      if (::IsWindowVisible(w) && r.right - r.left == 4 && r.bottom - r.top > 40) bars.push_back(r);
    }
    return bars;
  }

 private:
  HWND FindFrame() { return FindTop(nullptr, L"Nxd320 Unicode"); }

 public:
  // A shown top-level window of the process by class or caption.
  HWND FindTop(const wchar_t* cls, const wchar_t* caption) {
    struct Find {
      DWORD pid;
      const wchar_t *cls, *caption;
      HWND found;
    } find{m_process.dwProcessId, cls, caption, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* f = (Find*)p;
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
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
  std::wstring m_folder;
  PROCESS_INFORMATION m_process{};
  HWND m_frame = nullptr;
};

// Messages to a window of the designer whose data go through a buffer in
// its memory, for reads of its trees and lists from this process.
class RemoteBuffer {
 public:
  explicit RemoteBuffer(HANDLE process) : m_process(process) {
    m_mem = ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (m_mem) ::VirtualFreeEx(m_process, m_mem, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  template <class T>
  LRESULT Send(HWND w, UINT message, WPARAM wParam, T& data, size_t at = 0) {
    SIZE_T done = 0;
    char* remote = (char*)m_mem + at;
    ::WriteProcessMemory(m_process, remote, &data, sizeof data, &done);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(w, message, wParam, (LPARAM)remote, SMTO_ABORTIFHUNG, 5000, &result);
    ::ReadProcessMemory(m_process, remote, &data, sizeof data, &done);
    return (LRESULT)result;
  }
  std::wstring Text(size_t at) {
    wchar_t text[501] = {0};
    SIZE_T done = 0;
    ::ReadProcessMemory(m_process, (char*)m_mem + at, text, 500 * sizeof(wchar_t), &done);
    return text;
  }
  LPWSTR RemoteText(size_t at) const { return (LPWSTR)((char*)m_mem + at); }

 private:
  HANDLE m_process;
  void* m_mem;
};

// A tree view of the designer read from this process: the item texts go
// through a buffer in the designer's memory.
class RemoteTree {
 public:
  RemoteTree(HWND tree, HANDLE process) : m_tree(tree), m_buffer(process) {}
  HTREEITEM Next(HTREEITEM item, UINT code) const { return (HTREEITEM)Send(TVM_GETNEXTITEM, code, (LPARAM)item); }
  HTREEITEM Child(HTREEITEM item) const { return Next(item, item ? TVGN_CHILD : TVGN_ROOT); }
  std::wstring Text(HTREEITEM item) const {
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = m_buffer.RemoteText(512);
    it.cchTextMax = 500;
    if (!m_buffer.Send(m_tree, TVM_GETITEMW, 0, it)) return L"?";
    return m_buffer.Text(512);
  }
  int Image(HTREEITEM item) const {
    TVITEMW it{};
    it.mask = TVIF_IMAGE | TVIF_HANDLE;
    it.hItem = item;
    if (!m_buffer.Send(m_tree, TVM_GETITEMW, 0, it)) return -1;
    return it.iImage;
  }
  // The first child of parent with this text, or null.
  HTREEITEM Find(HTREEITEM parent, const std::wstring& text) const {
    for (HTREEITEM c = Child(parent); c; c = Next(c, TVGN_NEXT))
      if (Text(c) == text) return c;
    return nullptr;
  }
  // "text" of each item below parent, its children in brackets, to depth.
  std::wstring Dump(HTREEITEM parent, int depth) const {
    std::wstring out;
    for (HTREEITEM c = Child(parent); c; c = Next(c, TVGN_NEXT)) {
      if (!out.empty()) out += L" ";
      out += Text(c);
      if (depth > 1 && Child(c)) out += L"[" + Dump(c, depth - 1) + L"]";
    }
    return out;
  }
  int Count() const { return (int)Send(TVM_GETCOUNT, 0, 0); }
  LRESULT Send(UINT message, WPARAM w, LPARAM l) const {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(m_tree, message, w, l, SMTO_ABORTIFHUNG, 5000, &result);
    return (LRESULT)result;
  }

 private:
  HWND m_tree;
  mutable RemoteBuffer m_buffer;
};

// The trees of the explorer bar: the views of its tab control, by tab.
inline std::vector<HWND> ExplorerTrees(const Designer& nxd) {
  std::vector<HWND> trees;
  HWND tabs = nxd.Child(11000, L"SysTabControl32");
  for (int i = 0; i < 4 && tabs; ++i) trees.push_back(::GetDlgItem(tabs, AFX_IDW_PANE_FIRST + i));
  return trees;
}

// File > Open Project with the list's only project, until the frame's title
// names it ("Fixture"). Callers check HasFatalFailure() after it.
inline void OpenFixtureProject(Designer& nxd) {
  ::PostMessageW(nxd.Frame(), WM_COMMAND, 32029, 0);  // File > Open Project
  HWND open = nxd.WaitTop(L"Open Project", kStartTimeoutMs);
  ASSERT_NE(open, nullptr);
  ::PostMessageW(open, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] { return vqtest::WindowText(nxd.Frame()).find(L"Fixture") != std::wstring::npos; }, kStartTimeoutMs));
}

// The fixture's form "main" in the group "Main" of the Applications tree,
// the group expanded; null (with a failure) when either is missing.
inline HTREEITEM FixtureMainForm(RemoteTree& apps) {
  HTREEITEM group = apps.Find(nullptr, L"Main");
  EXPECT_NE(group, nullptr);
  if (!group) return nullptr;
  apps.Send(TVM_EXPAND, TVE_EXPAND, (LPARAM)group);
  vqtest::PumpFor(300);
  HTREEITEM form = apps.Find(group, L"main");
  if (!form) {
    const std::wstring dump = apps.Dump(group, 1);
    ADD_FAILURE() << "no form main in the group: " << std::string(dump.begin(), dump.end());
  }
  return form;
}

}  // namespace nxdprogram
