// Shared pieces of the updater tests.
#include "updater_test_util.h"

#include <shellapi.h>

#include <VqTestSupport.h>

namespace updtest {

namespace {

// Gives a test its own folder with copied programs, runs them as child processes and reads back
// what they did. TempFolder makes the folder, InstallerChannel puts the paths of the log and the
// script into environment variables, and Child starts a program. The test then reads log files
// line by line or looks for windows by process id. The variables must be set before the child
// starts, because a process gets its copy of the environment at its start. The destructors undo
// the set-up, so the folder has to be declared before the children that run in it.
void RemoveTree(const std::wstring& path) {
  // SHFileOperationW takes a list of paths that ends with an empty one, so a second null must
  // follow the one c_str() gives.
  std::wstring from = path + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  // No questions and no error boxes: a test run must not stop at a dialog.
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&op);
}

// The program folder: the test programs lie in its tests/ folder.
std::wstring ProgramDir() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  // Two cuts, one per level: C:\p\tests\a.exe becomes C:\p\tests and then C:\p.
  path = path.substr(0, path.find_last_of(L'\\'));
  return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace

std::wstring ProgramDirectory() { return ProgramDir(); }

TempFolder::TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps test programs that run at the same time apart. A folder left behind under
  // the same name is removed before the new one is made.
  m_path = std::wstring(temp) + L"vqupd_" + name + L"_" + std::to_wstring(GetCurrentProcessId());
  RemoveTree(m_path);
  CreateDirectoryW(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(m_path); }

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  // An existing file is emptied first. A file that cannot be opened is left alone without a
  // report.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  CloseHandle(h);
}

std::string ReadBytes(const std::wstring& path) {
  // Sharing for writing lets a log be read while a child still holds it open. A missing file reads
  // as an empty string, which ReadLines turns into no lines.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string out;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n) out.append(buf, n);
  CloseHandle(h);
  return out;
}

std::vector<std::wstring> ReadLines(const std::wstring& path) {
  std::string bytes = ReadBytes(path);
  // The first call only measures: three bytes of UTF-8 for a euro sign give n = 1. An empty file
  // gives n = 0 and the loop below does not run.
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  std::wstring text(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), &text[0], n);
  std::vector<std::wstring> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(L'\n', at);
    // A last line without a line feed counts too, so "a\nb" and "a\nb\n" both give two lines.
    // Empty lines in between are kept.
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(at, end - at);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Utf8(const std::wstring& s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), &out[0], n, nullptr, nullptr);
  return out;
}

EnvVar::EnvVar(const wchar_t* name, const std::wstring& value) : m_name(name) {
  wchar_t old[4096] = {};
  // The length is 0 for an unset and for an empty variable, so both are removed again at the end.
  m_had = GetEnvironmentVariableW(name, old, 4096) > 0;
  m_old = old;
  // A null value removes the variable, so an empty string means "not set" to the children.
  SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

EnvVar::~EnvVar() { SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }

namespace {
const wchar_t kSettingsKey[] = L"SoftWare\\Orvantek\\Velquin310U\\Settings";
}

ComponentFolderSetting::ComponentFolderSetting(const std::wstring& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0) return;
  // The registry wants the size in bytes with the closing null: C:\a has 4 characters and is
  // stored as 10 bytes.
  if (folder.empty()) RegDeleteValueW(key, L"ComponentPath");
  else RegSetValueExW(key, L"ComponentPath", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)((folder.size() + 1) * 2));
  RegCloseKey(key);
}

ComponentFolderSetting::~ComponentFolderSetting() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_WRITE, &key) != 0) return;
  RegDeleteValueW(key, L"ComponentPath");
  RegCloseKey(key);
}

// Members are initialised in the order of their declaration, so both paths exist before the
// variables take them. Unscripted, the script variable is removed for the scope and no script file
// is written.
InstallerChannel::InstallerChannel(const TempFolder& folder, const std::vector<std::wstring>& script, bool scripted)
    : m_log(folder / L"installer.log"),
      m_script(folder / L"installer.script"),
      m_logVar(L"QZ_RUNTIME_LOG", m_log),
      m_scriptVar(L"QZ_INSTALLER_SCRIPT", scripted ? m_script : std::wstring()) {
  DeleteFileW(m_log.c_str());
  std::wstring text;
  for (const std::wstring& line : script) text += line + L"\n";
  if (scripted) WriteBytes(m_script, Utf8(text));
}

int InstallerChannel::Count(const std::wstring& line) const {
  int n = 0;
  for (const std::wstring& l : Log())
    if (l == line) ++n;
  return n;
}

std::vector<std::wstring> InstallerChannel::Lines(const std::wstring& prefix) const {
  std::vector<std::wstring> out;
  for (const std::wstring& line : Log())
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

ProgramFolder::ProgramFolder(const wchar_t* name) : TempFolder(name) {
  std::wstring bin = ProgramDir();
  CopyFileW((bin + L"\\NxdUpdater320U.exe").c_str(), Updater().c_str(), FALSE);
  CopyFileW((bin + L"\\Pellrond400.DLL").c_str(), (*this / L"Pellrond400.DLL").c_str(), FALSE);
  CopyFileW((bin + L"\\tests\\nxdstub\\Nxd320U.exe").c_str(), (*this / L"Nxd320U.exe").c_str(), FALSE);
}

int ProgramFolder::DesignerStarts() const {
  int n = 0;
  for (const std::wstring& line : ReadLines(*this / L"nxdstub.log"))
    if (line == L"start") ++n;
  return n;
}

bool ProgramFolder::WaitForStarts(int n, DWORD timeoutMs) const {
  return vqtest::PumpUntil([&] { return DesignerStarts() >= n; }, timeoutMs);
}

Child::Child(const std::wstring& program, const std::wstring& args, const std::wstring& folder) {
  // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
  // line, so it gets the string's own buffer and not a constant.
  std::wstring line = L"\"" + program + L"\"" + (args.empty() ? L"" : L" " + args);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &m_info))
    m_info = PROCESS_INFORMATION{};
}

Child::~Child() {
  if (!m_info.hProcess) return;
  // A killed process lets go of its files only once it has ended, so this waits up to five seconds
  // before the folder is removed.
  if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(m_info.hProcess, 99);
    WaitForSingleObject(m_info.hProcess, 5000);
  }
  CloseHandle(m_info.hThread);
  CloseHandle(m_info.hProcess);
}

DWORD Child::Wait(DWORD timeoutMs) {
  if (!m_info.hProcess) return (DWORD)-1;
  // Each poll asks with a zero time-out, so this thread's messages are handled between polls.
  vqtest::PumpUntil([&] { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(m_info.hProcess, &code);
  return code;
}

namespace {
struct WindowSearch {
  DWORD pid;
  const std::wstring* className;
  const std::wstring* caption;
  HWND found;
};
BOOL CALLBACK VisitWindow(HWND w, LPARAM lp) {
  auto* s = (WindowSearch*)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // TRUE goes on to the next window, FALSE ends the enumeration with the match in found.
  if (pid != s->pid || !IsWindowVisible(w)) return TRUE;
  if (!s->className->empty() && vqtest::ClassOf(w) != *s->className) return TRUE;
  if (!s->caption->empty() && vqtest::WindowText(w) != *s->caption) return TRUE;
  s->found = w;
  return FALSE;
}
}  // namespace

HWND WaitForProcessWindow(DWORD pid, const std::wstring& className, const std::wstring& caption, DWORD timeoutMs) {
  WindowSearch s{pid, &className, &caption, nullptr};
  vqtest::PumpUntil(
      [&] {
        EnumWindows(&VisitWindow, (LPARAM)&s);
        return s.found != nullptr;
      },
      timeoutMs);
  return s.found;
}

// 0xFFFF is the control id of the text in a standard message box.
std::wstring MessageBoxText(HWND box) { return vqtest::WindowText(GetDlgItem(box, 0xFFFF)); }

}  // namespace updtest
