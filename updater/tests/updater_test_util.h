// Shared pieces of the updater tests: temporary program folders with copies
// of the updater and the stand-in designer, the installer's call log and
// test script, child processes and their windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace updtest {

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  explicit TempFolder(const wchar_t* name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& Path() const { return m_path; }
  std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

 private:
  std::wstring m_path;
};

void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// The lines of a UTF-8 text file (CR LF removed); none when it is missing.
std::vector<std::wstring> ReadLines(const std::wstring& path);
bool Exists(const std::wstring& path);
std::string Utf8(const std::wstring& s);

// Sets an environment variable for the scope (the old value comes back).
class EnvVar {
 public:
  EnvVar(const wchar_t* name, const std::wstring& value);
  ~EnvVar();

 private:
  std::wstring m_name, m_old;
  bool m_had;
};

// The component folder of the runtime's settings for the scope (empty: no value).
class ComponentFolderSetting {
 public:
  explicit ComponentFolderSetting(const std::wstring& folder);
  ~ComponentFolderSetting();
};

// The installer's call log and test script for the scope of one run.
class InstallerChannel {
 public:
  // script: the lines of QZ_INSTALLER_SCRIPT; none: the installer works for real.
  InstallerChannel(const TempFolder& folder, const std::vector<std::wstring>& script, bool scripted = true);
  std::vector<std::wstring> Log() const { return ReadLines(m_log); }
  // How often the log holds exactly this line.
  int Count(const std::wstring& line) const;
  // The log's lines that start with prefix.
  std::vector<std::wstring> Lines(const std::wstring& prefix) const;

 private:
  std::wstring m_log, m_script;
  EnvVar m_logVar;
  EnvVar m_scriptVar;
};

// The program folder (the test programs lie in its tests/ folder).
std::wstring ProgramDirectory();

// A program folder with copies of the updater, its language library and the
// stand-in designer (as Nxd320U.exe).
class ProgramFolder : public TempFolder {
 public:
  explicit ProgramFolder(const wchar_t* name);
  std::wstring Updater() const { return *this / L"NxdUpdater320U.exe"; }
  // The stand-in designer's "start" lines.
  int DesignerStarts() const;
  // Waits until the designer started at least n times, at most timeoutMs.
  bool WaitForStarts(int n, DWORD timeoutMs = 10000) const;
};

// A child process; terminated when still running at the end of the scope.
class Child {
 public:
  Child(const std::wstring& program, const std::wstring& args, const std::wstring& folder);
  ~Child();
  bool Started() const { return m_info.hProcess != nullptr; }
  DWORD Id() const { return m_info.dwProcessId; }
  // The exit code, or STILL_ACTIVE after the time-out.
  DWORD Wait(DWORD timeoutMs);

 private:
  PROCESS_INFORMATION m_info{};
};

// A top-level window of the process (class and caption may be empty), waited
// for while this thread's messages are pumped.
HWND WaitForProcessWindow(DWORD pid, const std::wstring& className, const std::wstring& caption, DWORD timeoutMs);
// The text of a message box of another process (its static text).
std::wstring MessageBoxText(HWND box);

}  // namespace updtest
