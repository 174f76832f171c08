// The module-reading daemon's worker and the reading dialog's state.
#include "NxdModuleDaemon.h"

#include <qz/QzFrameLib.h>
#include <qz/QzScriptLib.h>

#include <cwchar>

#include "NxdNames.h"

const wchar_t kDaemonReadingDialogTitle[] = L"Nxd Protocols Reading Dialog";
const wchar_t kDaemonDialogTitle[] = L"Nxd Read DLL Daemon Dialog";
const wchar_t kDaemonProgramFile[] = L"Nxd320U.exe";

namespace {

// The words of a command line, split as the system's argument rules do.
std::vector<std::wstring> Words(const wchar_t* commandLine) {
  std::vector<std::wstring> words;
  // For an empty string CommandLineToArgvW would return the path of the running program, hence the
  // early return.
  if (!commandLine || !*commandLine) return words;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
  if (!argv) return words;
  for (int i = 0; i < count; ++i) words.push_back(argv[i]);
  // The array and its strings are one block, freed by this single call.
  LocalFree(argv);
  return words;
}

}  // namespace

bool HasCommandLineWord(const wchar_t* commandLine, const wchar_t* word) {
  for (const std::wstring& w : Words(commandLine))
    if (w == word) return true;
  return false;
}

NxdDaemonCommandLine ParseDaemonCommandLine(const wchar_t* commandLine) {
  NxdDaemonCommandLine result;
  if (!commandLine) return result;
  const std::wstring line = commandLine;
  result.daemon = line.find(L"-daemon") != std::wstring::npos;
  size_t component = line.find(L"-component");
  result.component = component != std::wstring::npos && component > 0;
  std::vector<std::wstring> words = Words(commandLine);
  // The value is the word after "-dialog", so a "-dialog" at the very end is ignored. It must be a
  // decimal number to its last character and not 0: "12x" leaves the dialog unset.
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != L"-dialog") continue;
    wchar_t* end = nullptr;
    unsigned long long value = wcstoull(words[i + 1].c_str(), &end, 10);
    if (end && !*end && value) result.dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
  }
  return result;
}

std::wstring MakeDaemonCommandLine(const std::wstring& program, bool component, HWND dialog) {
  std::wstring line = L"\"" + program + L"\" -daemon";
  if (component) line += L" -component";
  // Written in decimal, the form ParseDaemonCommandLine reads back.
  if (dialog) line += L" -dialog " + std::to_wstring(reinterpret_cast<UINT_PTR>(dialog));
  return line;
}

bool ListDllNames(const std::wstring& folder, std::vector<std::wstring>& names) {
  names.clear();
  std::wstring base = folder;
  if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((base + L"*.dll").c_str(), &found);
  // A folder without DLLs is a success with an empty list; other errors, such as a missing folder,
  // give false.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

// Loads the module just long enough to create one object and ask it for its kind. A module that
// does not load or makes no object counts as no component. The object is freed before the local
// module goes out of scope.
bool NxdIsComponentModule(const std::wstring& folder, const std::wstring& name, UINT32 index) {
  Qz_Module module;
  if (module.LoadFrameModule(folder.c_str(), name.c_str(), QZ_FRAME_OBJECT_VERSION) != QZ_MODULE_LOADED) return false;
  wchar_t objectName[16];
  swprintf(objectName, 16, L"module%02u", static_cast<unsigned>(index));
  Qz_Object* object = static_cast<Qz_Object*>(module.CreateFrameObject(QZ_FRAME_PLATFORMCOMPONENT, objectName));
  if (!object) return false;
  const bool component = object->IsComponentObject() != 0;
  module.FreeFrameObject(objectName, object);
  return component;
}

// ---------------------------------------------------------------------------
// The worker
// ---------------------------------------------------------------------------

NxdModuleReader::~NxdModuleReader() {
  for (auto& kept : kept_) delete kept.first;  // frees its object and unloads
}

// True means the module is to be reported. One whose object is not a component stays loaded in
// kept_ until the reader is destroyed; a component is released at once and reported only in
// componentMode. A failed load or a missing object gives false.
bool NxdModuleReader::ReadOne(const std::wstring& folder, const std::wstring& name, UINT32 index,
                              bool componentMode) {
  // The platform's HTTP adaptor lies beside the program.
  const wchar_t* from = NameStartsNoCase(name, L"QzHttpAdp") ? L"" : folder.c_str();
  Qz_Module* module = new Qz_Module;
  if (module->LoadFrameModule(from, name.c_str(), QZ_FRAME_OBJECT_VERSION) != QZ_MODULE_LOADED) {
    delete module;
    return false;
  }
  wchar_t objectName[16];
  swprintf(objectName, 16, L"module%02u", static_cast<unsigned>(index));
  Qz_Object* object = static_cast<Qz_Object*>(module->CreateFrameObject(QZ_FRAME_PLATFORMCOMPONENT, objectName));
  if (!object) {
    delete module;
    return false;
  }
  if (object->IsComponentObject()) {
    module->FreeFrameObject(objectName, object);
    delete module;
    return componentMode;
  }
  kept_.emplace_back(module, object);
  return true;
}

// Goes through the list in order and reports each module before trying it. A folder that cannot be
// listed returns false without Finished. After a resume the indexes still count the whole list:
// resuming after the third of 5 names starts at index 3, shown as 80 percent.
bool NxdModuleReader::Read(const std::wstring& folder, bool componentMode, const std::wstring* resumeAfter,
                           INxdModuleReport& report) {
  report.ShowText(folder);
  std::vector<std::wstring> names;
  if (!ListDllNames(folder, names)) return false;
  const std::vector<std::wstring> list = DaemonModuleList(names);
  const UINT32 count = static_cast<UINT32>(list.size());
  for (size_t i = DaemonFirstIndex(list, resumeAfter); i < list.size(); ++i) {
    const UINT32 index = static_cast<UINT32>(i);
    report.ShowText(list[i]);
    // Must be sent before the load: the dialog keeps this name as current_, and if loading ends
    // the process, that is how it knows which module to name as failed and resume after.
    report.Progress(MakeDaemonRecord(count, index, 0, list[i]));
    if (ReadOne(folder, list[i], index, componentMode)) report.Component(MakeDaemonRecord(count, index, 1, list[i]));
  }
  report.Finished();
  return true;
}

// ---------------------------------------------------------------------------
// The reading dialog's state
// ---------------------------------------------------------------------------

std::wstring DaemonFailedModuleText(const std::wstring& name) {
  return L"Protocol : Fail to load a module : " + name + L"\n";
}

bool NxdReadingSession::StartDaemon() {
  daemonPid_ = host_.StartDaemon();
  // Forgetting the old window lets the new daemon's READY through, which OnCopyData refuses while
  // daemonReady_ is set.
  daemon_ = nullptr;
  daemonReady_ = false;
  if (!daemonPid_) {
    ended_ = true;
    host_.End(IDCANCEL);
    return false;
  }
  host_.SetStartTimer();
  return true;
}

void NxdReadingSession::Open() {
  answered_ = false;
  StartDaemon();
}

// Takes one message from the daemon and returns false for whatever does not fit the state: a wrong
// sender, a second READY, records before READY, a bad record or flag, or anything after the end.
// Refused messages change nothing in the session.
bool NxdReadingSession::OnCopyData(HWND sender, DWORD code, const void* data, DWORD size) {
  if (ended_ || !IsWindowOfProcess(sender, daemonPid_)) return false;
  // Once the daemon has said who it is, only its window speaks for it.
  if (daemonReady_ && sender != daemon_) return false;
  DaemonModuleRecord record;
  switch (code) {
    case DAEMONMSG_READY:
      if (daemonReady_ || size) return false;
      answered_ = true;
      daemon_ = sender;
      daemonReady_ = true;
      // After a restart the last module announced goes out ahead of the folder, and found_ keeps
      // what the earlier daemon reported; only a first start clears it.
      if (restart_) host_.Send(daemon_, DAEMONMSG_RESUME_AFTER, &current_);
      else found_.clear();
      host_.Send(daemon_, DAEMONMSG_SCAN_FOLDER, &folder_);
      host_.SetWatchTimer(true);
      break;
    case DAEMONMSG_PROGRESS:
      if (!daemonReady_ || !ReadDaemonRecord(data, size, record) || record.flag != 0) return false;
      answered_ = true;
      current_ = record.name;
      host_.ShowProgress(record.count, record.index, DaemonPercent(record.index, record.count), &current_);
      break;
    case DAEMONMSG_COMPONENT:
      if (!daemonReady_ || !ReadDaemonRecord(data, size, record) || record.flag != 1) return false;
      answered_ = true;
      // Passes index + 1 where PROGRESS passes index, since this module is now done; the
      // percentage is the same for both.
      host_.ShowProgress(record.count, record.index + 1, DaemonPercent(record.index, record.count), nullptr);
      found_.push_back(record.name);
      break;
    case DAEMONMSG_FINISHED:
      if (!daemonReady_ || size) return false;
      answered_ = true;
      current_.clear();
      host_.SetWatchTimer(false);
      host_.Send(daemon_, DAEMONMSG_FINISHED, nullptr);
      ended_ = true;
      host_.End(IDOK);
      break;
    default:
      return false;
  }
  // Reached only by accepted messages, so a READY that comes after one from an earlier daemon is
  // taken as a restart.
  restart_ = true;
  return true;
}

void NxdReadingSession::OnStartTimer() {
  host_.KillStartTimer();
  if (ended_ || daemonReady_) return;
  // Nothing from the first daemon: the caller keeps the folder's whole list.
  // A restarted daemon that never speaks ends the reading as a failure.
  ended_ = true;
  // answered_ is cleared in Open but not in StartDaemon, so it still tells whether an earlier
  // daemon spoke.
  host_.End(answered_ ? IDCANCEL : IDOK);
}

void NxdReadingSession::OnWatchTimer() {
  if (ended_ || host_.DaemonAlive(daemon_)) return;
  host_.SetWatchTimer(false);
  // The daemon ended before announcing any module, so there is no name to resume after and the
  // reading fails.
  if (current_.empty()) {
    ended_ = true;
    host_.End(IDCANCEL);
    return;
  }
  // If the daemon ends while "b.dll" is current, that name is printed as failed and the next
  // daemon is told to resume after it. StartDaemon ends the session itself when it cannot start
  // one, so its result is not needed here.
  host_.PrintMessage(DaemonFailedModuleText(current_));
  ++restarts_;
  StartDaemon();
}

void NxdReadingSession::Close() {
  // A daemon that is still running is told to finish, unless the session has already ended. ended_
  // is set last because this test reads it; from then on late messages and timers do nothing more
  // to the session.
  if (!ended_ && daemonReady_ && host_.DaemonAlive(daemon_)) host_.Send(daemon_, DAEMONMSG_FINISHED, nullptr);
  host_.SetWatchTimer(false);
  host_.KillStartTimer();
  ended_ = true;
}
