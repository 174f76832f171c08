// The Harvest adaptor plug-in: its exports, the adaptor object, where the
// client is installed, the settings, the login and project, the progress
// window.
#include "HarvestAdaptor.h"
#include "HarvestBrowser.h"
#include "HarvestDialogs.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <qz/QzFile.h>

// Connects the host to a Harvest client: the exports look for an installed client and hand out an
// adaptor, which keeps its login and project settings in the registry. Initialize has to run
// before SetProject, because it completes RegistryKey and loads the stored user, and SetProject
// opens the login when there is none. Connect asks for login and project and writes back the
// values that Initialize reads. g_pHarvestAdaptor points to the adaptor created last; it is null
// before the first one and after that one is destroyed.
CNxdScmAdpHarvest* g_pHarvestAdaptor = nullptr;

namespace {

// Filled in by AfxInitExtensionModule when the DLL is attached; until then its handles are null,
// and so is the answer of HarvestModule.
AFX_EXTENSION_MODULE g_harvestModule = {};

const wchar_t kProviderKey[] = L"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";
// The data of this value is itself a registry path below HKEY_LOCAL_MACHINE, and the client's home
// is then looked up there.
const wchar_t kProviderValue[] = L"AllFusion Harvest";
const wchar_t kMachineEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t kUserEnvironmentKey[] = L"Environment";
// In order of preference: the second name is read only when the first gives an empty text.
const wchar_t* const kHomeNames[] = {L"HARVESTHOME", L"CA_SCM_HOME"};

// The home named in an opened key; clears RegisteredClient when there is none.
CString HomeInKey(HKEY root, LPCWSTR path, CNxdScmAdpHarvest* adaptor) {
  CScmRegKey key(root, path, FALSE);
  // A key that cannot be opened leaves RegisteredClient as it was; only an opened key without a
  // home clears it.
  if (!key.IsOpen()) return CString();
  CString home;
  for (LPCWSTR name : kHomeNames)
    if (home.IsEmpty()) home = ReadRegString(key, name);
  if (home.IsEmpty() && adaptor) adaptor->RegisteredClient = 0;
  return home;
}

CString EnvironmentValue(LPCWSTR name) {
  // The first call counts the closing null and the second does not: for "C:\hv" n is 6 and got is
  // 5. If the variable grew in between, got is the larger size needed and the buffer is not valid,
  // so the result is empty.
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (!n) return CString();
  CString value;
  DWORD got = GetEnvironmentVariableW(name, value.GetBuffer(n), n);
  value.ReleaseBuffer(got < n ? (int)got : 0);
  return value;
}

// The name is added without a separator, so the host's folder has to end with a backslash.
CString HostWorkFolder() { return ScmHostProgramFolder() + L"Harvest"; }

// The password, kept protected as a binary value (a string value stored in
// the clear by an earlier installation is read as it stands).
const wchar_t kPasswordValue[] = L"Password";

// Windows before 5.0, or a Personal edition, gets no log options.
int ClassifyLegacyWindows() {
  OSVERSIONINFOEXW extended = {};
  // The size tells GetVersionExW which of the two structures it was given, so it must be set
  // before the call.
  extended.dwOSVersionInfoSize = sizeof(extended);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (GetVersionExW((OSVERSIONINFOW*)&extended))
    return extended.dwMajorVersion < 5 || (extended.wSuiteMask & VER_SUITE_PERSONAL) ? 1 : 0;
  // Reached only when the extended structure was refused. Old versions of Windows know just the
  // basic one, so success here means 1; if both calls fail, the answer is 0.
  OSVERSIONINFOW basic = {};
  basic.dwOSVersionInfoSize = sizeof(basic);
  if (GetVersionExW(&basic)) return 1;
#pragma GCC diagnostic pop
  return 0;
}

}  // namespace

const wchar_t* ScmTempFilesFolderName() { return L"Harvest"; }

HINSTANCE HarvestModule() {
  return g_harvestModule.hResource ? (HINSTANCE)g_harvestModule.hResource : (HINSTANCE)g_harvestModule.hModule;
}


extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_harvestModule, instance)) return FALSE;
    // Not a leak: the object enters itself in MFC's list of libraries, which makes the resources
    // here findable, and AfxTermExtensionModule deletes it.
    new CDynLinkLibrary(g_harvestModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_harvestModule);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Exports

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  // The name is given whether or not a client is found; only the return value tells that.
  if (name) *name = L"Harvest";
  CString home;
  return FindClientHome(&home, nullptr);
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  // The name is compared without regard to case, and any other system gets null. The caller owns
  // the adaptor and gives it back through FreeAdaptor, so that it is deleted by the module that
  // allocated it.
  if (!systemName || _wcsicmp(systemName, L"Harvest") != 0) return nullptr;
  return new CNxdScmAdpHarvest();
}

NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3101; }

// ---------------------------------------------------------------------------
// The client

int FindClientHome(CString* home, CNxdScmAdpHarvest* adaptor) {
  // Searches the machine key, then the user's environment key, then the environment of this
  // process, and stops at the first home found. At each place both names are tried before the next
  // place. Both arguments may be null; a given home is set to empty when the answer is 0.
  CString found;
  CString machineKey;
  {
    CScmRegKey provider(HKEY_LOCAL_MACHINE, kProviderKey, FALSE);
    machineKey = ReadRegString(provider, kProviderValue);
  }
  // Without a registered provider, the machine's environment variables are read from the registry
  // instead.
  if (machineKey.IsEmpty()) machineKey = kMachineEnvironmentKey;
  found = HomeInKey(HKEY_LOCAL_MACHINE, machineKey, adaptor);
  if (found.IsEmpty()) found = HomeInKey(HKEY_CURRENT_USER, kUserEnvironmentKey, adaptor);
  for (LPCWSTR name : kHomeNames)
    if (found.IsEmpty()) found = EnvironmentValue(name);
  if (home) *home = found;
  if (found.IsEmpty()) {
    if (adaptor) adaptor->RegisteredClient = 0;
    return 0;
  }
  return 1;
}

CString HarvestToolPath(LPCWSTR tool) {
  CString home;
  if (!tool || !*tool || !FindClientHome(&home, nullptr)) return CString();
  CString program = CString(tool) + L".exe";
  // For a home C:\hv and a tool named x this tries C:\hv\bin\x.exe, then C:\hv\x.exe. If neither
  // exists, the result is empty.
  for (LPCWSTR sub : {L"bin\\", L""}) {
    CString path = ScmWithBackslash(home) + sub + program;
    if (ScmFileExists(path)) return path;
  }
  return CString();
}

// ---------------------------------------------------------------------------
// The adaptor object

CNxdScmAdpHarvest::CNxdScmAdpHarvest() {
  g_pHarvestAdaptor = this;
  CString home;
  // Called for its effect on RegisteredClient; the path is not kept, and HarvestToolPath searches
  // again at each call.
  FindClientHome(&home, this);
  WorkFolder = HostWorkFolder();
  Qz_Dir::MakeDir(WorkFolder, 1);
}

CNxdScmAdpHarvest::~CNxdScmAdpHarvest() {
  // The window was given addresses of members of this object, so it has to close before they go
  // away.
  CloseProgress();
  DeleteFileW(WorkFile(kHarvestPasswordFile));
  // A newer adaptor may have taken the pointer over, and it must keep it.
  if (g_pHarvestAdaptor == this) g_pHarvestAdaptor = nullptr;
}

// Built from RegistryKey as it stands, so the result differs before and after Initialize, which
// extends that key.
CString CNxdScmAdpHarvest::WorkDirKey() const { return ScmWithBackslash(RegistryKey) + kHarvestWorkDirKeyName; }

int CNxdScmAdpHarvest::Initialize() {
  // RegistryKey is extended in place, first by the Harvest key and then by "\Setting". A second
  // call would add both again, so Initialize may run only once for an adaptor.
  if (RegistryKey.GetLength() > 1 && RegistryKey[RegistryKey.GetLength() - 1] != L'\\') RegistryKey += L'\\';
  RegistryKey += kHarvestKeyName;
  {
    CScmRegKey harvest(HKEY_CURRENT_USER, RegistryKey, TRUE);
    if (!harvest.IsOpen()) return 0;
  }
  RegistryKey += L"\\Setting";
  CString saved;
  {
    CScmRegKey setting(HKEY_CURRENT_USER, RegistryKey, FALSE);
    // Without stored settings, as on a first start, the members keep their values and the defaults
    // below apply.
    if (setting.IsOpen()) {
      User = ReadRegString(setting, L"User");
      Password = ReadProtectedRegBinary(setting, kPasswordValue);
      BrokerName = ReadRegString(setting, L"Broker Name");
      saved = ReadRegString(setting, L"Pw Saved");
      WorkingDir() = ReadRegString(setting, L"Working Dir");
      Environment = ReadRegString(setting, L"Project");
      State = ReadRegString(setting, L"State");
      Package = ReadRegString(setting, L"Package");
      View = ReadRegString(setting, L"View");
      ViewIds = ReadRegString(setting, L"View ID");
      Repository = ReadRegString(setting, L"Repository");
      RepositoryId = ReadRegString(setting, L"REP_ID");
      CheckInProcess = ReadRegString(setting, L"CheckinProc");
      CheckOutProcess = ReadRegString(setting, L"CheckoutProc");
      BrowseProcess = ReadRegString(setting, L"CheckoutProc4Browse");
    }
  }
  if (CheckInProcess.IsEmpty()) CheckInProcess = kHarvestDefaultCheckIn;
  // Only the text TRUE, in upper or lower case, counts; a missing value gives 0.
  PasswordSaved = saved.CompareNoCase(L"TRUE") == 0 ? 1 : 0;
  WorkFolder = HostWorkFolder();
  Qz_Dir::MakeDir(WorkFolder, 1);
  LegacyWindows = ClassifyLegacyWindows();
  return 1;
}

int CNxdScmAdpHarvest::SetProject(const wchar_t* projectName, const wchar_t* projectFolder,
                                  const wchar_t* startXmlPath) {
  ProjectName = projectName ? projectName : L"";
  // An empty name is refused before the folder and start file are touched and before a login can
  // open.
  if (ProjectName.IsEmpty()) return 0;
  ProjectFolder = ScmWithoutBackslash(projectFolder ? projectFolder : L"");
  StartXmlPath = startXmlPath ? startXmlPath : L"";
  // A stored user is enough to skip the dialogs. The answer of Connect is not used, so a cancelled
  // login still gives 1.
  if (User.IsEmpty()) Connect();
  return 1;
}

int CNxdScmAdpHarvest::Connect() {
  CString viewIds;
  {
    CHarvestResources resources;
    CDlgLogin login;
    // Cancelling either dialog leaves before anything is written to the registry.
    if (login.DoModal() != IDOK) return 0;
    CDlgProjectInfo project;
    if (project.DoModal() != IDOK) return 0;
    // Copied out because the dialog object ends with this block, before the value is stored.
    viewIds = project.ViewIdList;
  }
  RepositoryId.Format(L"%d", FindItemId(0, Environment, 0));
  ViewIds = viewIds;
  CScmRegKey setting(HKEY_CURRENT_USER, SettingsKey(), TRUE);
  // The login still counts when the settings cannot be stored. The value names below have to match
  // those read in Initialize, or a setting is lost at the next start.
  if (!setting.IsOpen()) return 1;
  WriteRegString(setting, REG_SZ, L"User", User);
  WriteRegString(setting, REG_SZ, L"Broker Name", BrokerName);
  WriteProtectedRegBinary(setting, kPasswordValue, Password);
  WriteRegString(setting, REG_SZ, L"Pw Saved", PasswordSaved ? L"TRUE" : L"FALSE");
  WriteRegString(setting, REG_SZ, L"Working Dir", WorkingDir());
  WriteRegString(setting, REG_SZ, L"Project", Environment);
  WriteRegString(setting, REG_SZ, L"State", State);
  WriteRegString(setting, REG_SZ, L"Package", Package);
  WriteRegString(setting, REG_SZ, L"View", View);
  WriteRegString(setting, REG_SZ, L"View ID", ViewIds);
  WriteRegString(setting, REG_SZ, L"Repository", Repository);
  WriteRegString(setting, REG_SZ, L"REP_ID", RepositoryId);
  WriteRegString(setting, REG_SZ, L"CheckinProc", CheckInProcess);
  WriteRegString(setting, REG_SZ, L"CheckoutProc", CheckOutProcess);
  WriteRegString(setting, REG_SZ, L"CheckoutProc4Browse", BrowseProcess);
  return 1;
}

int CNxdScmAdpHarvest::RunClient(const wchar_t* clientProgram, CString* message) {
  // The adaptor's own browser opens only when the base class could not run the client, and the
  // answer is 1 either way.
  if (CNxdScmAdp::RunClient(clientProgram, message)) return 1;
  CHarvestResources resources;
  CDlgHarvest browser;
  browser.DoModal();
  return 1;
}

int CNxdScmAdpHarvest::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                       int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                       int* showHistory, int* showDifferences) {
  // The flags follow the order of the parameters; the one 0, in seventh place, is showVersionTree.
  static const int kFlags[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 0, 1, 1};
  return ScmFillCapabilities(kFlags, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}

int CNxdScmAdpHarvest::GetFileState(CString, CString*) { return 1; }

int CNxdScmAdpHarvest::GetFileAttribute(const wchar_t* path, int) {
  // A null path is asked for as an empty one, which has no attributes and so gives -1, as a
  // missing file does. Otherwise 1 means read-only and 0 writable.
  DWORD attributes = GetFileAttributesW(path ? path : L"");
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The progress window

void CNxdScmAdpHarvest::ShowProgress(CString operation) {
  // Cleared for each operation, so a cancel of the one before does not stop the new one. An open
  // window is used again and only gets the new text.
  ProgressCancelled = 0;
  if (!ProgressWindow) {
    CHarvestResources resources;
    ProgressWindow = CDlgMessage::Open(operation, &ProgressCancelled, &ProgressWindow);
    return;
  }
  ProgressWindow->SetOperation(operation);
}

void CNxdScmAdpHarvest::CloseProgress() {
  if (!ProgressWindow) return;
  CDlgMessage* window = ProgressWindow;
  // Cleared before Close, so that a call arriving here while the window closes finds none and does
  // not close it twice.
  ProgressWindow = nullptr;
  window->Close();
}

void CNxdScmAdpHarvest::PumpProgress() {
  // Without a window this does nothing, so callers need not check whether one is open.
  if (ProgressWindow) ProgressWindow->Pump();
}
