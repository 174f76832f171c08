// The SourceSafe adaptor plug-in: its exports, the adaptor object's options,
// settings and connection, SSEXP.EXE as the client, and the path mapping.
#include "VssAdaptor.h"
#include "VssDialogs.h"
#include "VssText.h"
#include "ScmCommandLine.h"
#include "ScmCompare.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <qz/QzFile.h>

#include <shlobj.h>

// Offers SourceSafe to the host through exported functions and an adaptor object. CreateAdaptor
// constructs the object, which registers itself here for the dialogs; Initialize then loads the
// settings, and SetProject connects with them. The connection is VssDatabase, which stays null
// until OpenDatabase succeeds, called either by ConnectDatabase or by the login dialog. ItemOf
// turns a local path into a SourceSafe path and asks that database for the item. The options are
// shared by the whole process, and DesignFlag decides whether the settings are read from and
// written to the registry.
CNxdSCMAdpVSSApp* g_pVssAdaptor = nullptr;
int g_vssOptions[VSS_OPT_COUNT] = {};

namespace {

AFX_EXTENSION_MODULE g_vssModule = {};

// In the order of VssOption, because OptionIndex uses the position as the index into g_vssOptions.
const wchar_t* const kOptionNames[VSS_OPT_COUNT] = {L"Checking", L"Recursive", L"ShowDlg", L"DesignFlag"};

// Ignores case. A null or unknown name gives -1, which GetOption and SetOption test before they
// index.
int OptionIndex(const wchar_t* name) {
  for (int i = 0; i < VSS_OPT_COUNT; ++i)
    if (name && _wcsicmp(name, kOptionNames[i]) == 0) return i;
  return -1;
}

// SCCServerPath of SourceSafe's installation key; FALSE when the key does not open.
BOOL ServerPath(CString* path) {
  CScmRegKey key(HKEY_LOCAL_MACHINE, kVssInstallKey, FALSE);
  if (!key.IsOpen()) return FALSE;
  *path = ReadRegString(key, L"SCCServerPath");
  return TRUE;
}

}  // namespace

const wchar_t* ScmTempFilesFolderName() { return L"SourceSafe"; }

HINSTANCE VssModule() { return g_vssModule.hResource ? (HINSTANCE)g_vssModule.hResource : (HINSTANCE)g_vssModule.hModule; }


extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_vssModule, instance)) return FALSE;
    // The object links itself into MFC's chain of modules searched for resources, and
    // AfxTermExtensionModule deletes it, so no pointer is kept.
    new CDynLinkLibrary(g_vssModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_vssModule);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Exports

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  if (name) *name = L"SourceSafe";
  CString path;
  // The registry value alone is not enough: the file it names must exist. The name is filled in
  // either way.
  return ServerPath(&path) && !path.IsEmpty() && ScmFileExists(path) ? 1 : 0;
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  if (!systemName || _wcsicmp(systemName, L"SourceSafe") != 0) return nullptr;
  return new CNxdSCMAdpVSSApp();
}

// Deletes in the module that allocated the object, so that new and delete use the same heap.
NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3201; }

// ---------------------------------------------------------------------------
// The adaptor object

CNxdSCMAdpVSSApp::CNxdSCMAdpVSSApp() {
  g_pVssAdaptor = this;
  ModuleHandle = (HINSTANCE)g_vssModule.hModule;
  wchar_t file[1024] = {};
  GetModuleFileNameW(ModuleHandle, file, 1024);
  ModuleFolder() = ScmFolderPart(file);
  wchar_t templates[MAX_PATH] = {};
  // Both outcomes end with a backslash, as the dialogs append file names directly.
  TempCopyFolder = SHGetSpecialFolderPathW(nullptr, templates, CSIDL_TEMPLATES, FALSE) && *templates
                       ? ScmWithBackslash(templates)
                       : CString(L"\\");
}

CNxdSCMAdpVSSApp::~CNxdSCMAdpVSSApp() {
  SaveSettings();
  VssDatabase.Release();
  // A later adaptor may have registered itself since; its pointer must stay.
  if (g_pVssAdaptor == this) g_pVssAdaptor = nullptr;
}

int CNxdSCMAdpVSSApp::Initialize() {
  Disconnect();
  LoadSettings();
  return 1;
}

int CNxdSCMAdpVSSApp::SetProject(const wchar_t*, const wchar_t*, const wchar_t*) {
  // ConnectDatabase returns at once while a database is open, so the old one has to go first for
  // the current settings to take effect.
  Disconnect();
  return ConnectDatabase();
}

int CNxdSCMAdpVSSApp::RunClient(const wchar_t* clientProgram, CString* message) {
  // The base class tries first; SourceSafe's own client is used only when it answers 0.
  if (CNxdScmAdp::RunClient(clientProgram, message)) return 1;
  if (ExplorerPath.IsEmpty()) {
    CString server;
    if (!ServerPath(&server) || server.IsEmpty()) return 0;
    // Looked for beside the server file: C:\VSS\server.dll gives C:\VSS\SSEXP.EXE. The path is
    // kept for later calls.
    ExplorerPath = ScmFolderPart(server) + L"\\SSEXP.EXE";
  }
  // The program is the application name and stands quoted on its command
  // line, so that blanks in its folder cannot start another program.
  CString commandLine = ScmQuoteArg(ExplorerPath);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so it gets the string's buffer and not a
  // constant.
  if (CreateProcessW(ExplorerPath, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // Closing the handles does not end the program; it runs on without being waited for.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return 1;
}

int CNxdSCMAdpVSSApp::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                      int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                      int* showHistory, int* showDifferences) {
  // In the order of the parameters; the seventh, 0, stands in the place of showVersionTree.
  static const int kFlags[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 0, 1, 1};
  return ScmFillCapabilities(kFlags, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}

int CNxdSCMAdpVSSApp::GetOption(const wchar_t* optionName) {
  int i = OptionIndex(optionName);
  // An unknown option reads as 1, while SetOption ignores it.
  return i < 0 ? 1 : g_vssOptions[i];
}

void CNxdSCMAdpVSSApp::SetOption(const wchar_t* optionName, int value) {
  int i = OptionIndex(optionName);
  if (i >= 0) g_vssOptions[i] = value;
}

// ---------------------------------------------------------------------------
// Settings and connection

int CNxdSCMAdpVSSApp::LoadSettings() {
  // Without DesignFlag the strings keep what they hold, and this counts as success.
  if (!g_vssOptions[VSS_OPT_DESIGNFLAG]) return 1;
  CScmRegKey key(HKEY_CURRENT_USER, RegistryKey + kVssSettingKey, FALSE);
  if (!key.IsOpen()) return 0;
  UserName() = ReadRegString(key, L"UserName");
  Password() = ReadProtectedRegBinary(key, L"Password");
  DatabasePath() = ReadRegString(key, L"DataBase");
  WorkingFolder() = ReadRegString(key, L"WorkingFolder");
  return 1;
}

int CNxdSCMAdpVSSApp::SaveSettings() {
  if (!g_vssOptions[VSS_OPT_DESIGNFLAG]) return 1;
  CScmRegKey key(HKEY_CURRENT_USER, RegistryKey + kVssSettingKey, TRUE);
  if (!key.IsOpen()) return 0;
  WriteRegString(key, REG_SZ, L"UserName", UserName());
  // Has to match the ReadProtectedRegBinary call in LoadSettings, since the other values are plain
  // strings.
  WriteProtectedRegBinary(key, L"Password", Password());
  WriteRegString(key, REG_SZ, L"DataBase", DatabasePath());
  WriteRegString(key, REG_SZ, L"WorkingFolder", WorkingFolder());
  return 1;
}

int CNxdSCMAdpVSSApp::ConnectDatabase() {
  if (VssDatabase) return 1;
  if (!ScmFolderExists(WorkingFolder()) || DatabasePath().GetLength() < 5 || UserName().IsEmpty() ||
      Password().IsEmpty() || g_vssOptions[VSS_OPT_SHOWDLG]) {
    CDlgLogin dialog;
    if (dialog.RunModal() != IDOK) return 0;
    // The dialog's OnOK has already opened the database and stored the four texts, so only saving
    // them is left.
    SaveSettings();
    return 1;
  }
  CString message;
  if (OpenDatabase(UserName(), Password(), DatabasePath(), &message)) return 1;
  if (!message.IsEmpty()) MessageBoxW(nullptr, message, nullptr, MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

int CNxdSCMAdpVSSApp::OpenDatabase(const CString& user, const CString& password, const CString& ini,
                                   CString* message) {
  CoInitialize(nullptr);
  // Released before the attempt, so after a failure the adaptor is not connected, even if it was
  // before.
  VssDatabase.Release();
  CLSID clsid;
  IClassFactory* factory = nullptr;
  IDispatch* created = nullptr;
  // Clears an error left by earlier calls, so that a text read after a failure belongs to this
  // attempt.
  SetErrorInfo(0, nullptr);
  if (FAILED(CLSIDFromProgID(L"SourceSafe", &clsid)) ||
      FAILED(CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, (void**)&factory)) ||
      FAILED(factory->CreateInstance(nullptr, IID_IDispatch, (void**)&created))) {
    // The conditions stop at the first failure, so the factory exists only when CreateInstance was
    // the one that failed.
    if (factory) factory->Release();
    GetComErrorText(message);
    return 0;
  }
  factory->Release();
  CScmDispatch database(created, false);
  if (FAILED(database.Call(L"Open", CScmVariant(ini), CScmVariant(user), CScmVariant(password)))) {
    GetComErrorText(message);
    return 0;
  }
  // Assigned only after Open succeeded, so the other methods can take a non-null VssDatabase as an
  // open one.
  VssDatabase = database;
  return 1;
}

int GetComErrorText(CString* text) { return ScmComErrorText(text); }

void AppendComError(CString* message) {
  CString description;
  if (GetComErrorText(&description) && message) *message += description;
}

// ---------------------------------------------------------------------------
// Path mapping

CString CNxdSCMAdpVSSApp::MapToSpec(const CString& path) {
  CString spec;
  if (FindSpecInUserIni(path, &spec)) return spec;
  return VssMapToWorkingFolder(path, WorkingFolder());
}

BOOL CNxdSCMAdpVSSApp::FindSpecInUserIni(const CString& path, CString* spec) {
  CScmVariant ini;
  // The location of the user's ini is derived from the database's ini and UserName, so this needs
  // a connection. Without one the answer is FALSE and MapToSpec falls back.
  if (!VssDatabase || FAILED(VssDatabase.Call(L"SrcSafeIni", &ini))) return FALSE;
  CStringA host;
  if (!VssHostName(&host)) return FALSE;
  return VssFindSpecInIni(path, Qz_Dir::IsDir(path), VssUserIniPath(ini.AsText(), UserName()), VssHostKey(host),
                          spec);
}

BOOL CNxdSCMAdpVSSApp::ItemOf(const CString& path, CScmDispatch* item, CString* spec) {
  // Emptied first, so that after FALSE the caller does not hold an earlier item.
  item->Release();
  if (path.IsEmpty() || !VssDatabase) return FALSE;
  CString mapped = MapToSpec(path);
  // Set before the item is fetched, so the caller gets the mapped path even when VSSItem fails.
  if (spec) *spec = mapped;
  if (mapped.IsEmpty()) return FALSE;
  return SUCCEEDED(VssDatabase.Fetch(L"VSSItem", CScmVariant((LPCWSTR)mapped), CScmVariant(false), item));
}

int CNxdSCMAdpVSSApp::RunDiffProgram(const CString& first, const CString& second) {
  CString folder = ModuleFolder().IsEmpty() ? ScmHostProgramFolder() : ModuleFolder();
  ScmShowComparison(first, second, nullptr, FALSE, ScmWithBackslash(folder));
  return 1;
}
