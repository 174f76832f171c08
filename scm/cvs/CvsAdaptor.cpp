// The CVS adaptor plug-in: its exports, the adaptor object's settings,
// connection and project, and where cvs.exe is.
#include "CvsAdaptor.h"
#include "CvsBrowser.h"
#include "CvsDialogs.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <string>

// Lets a host detect CVS, create an adaptor and set it up, while free functions and dialogs reach
// that adaptor through this pointer. The constructor sets the pointer; Initialize then fixes the
// settings root and looks for cvs.exe. SetProject derives the module, working folder and address
// from the project's CVS folder and the registry. Prepare hands out root and folder, and opens the
// Connect dialog when either is empty. The settings root stays set after an adaptor is deleted, so
// the free functions can still read settings without one.
CNxdScmAdpCVS* g_pCvsAdaptor = nullptr;

namespace {

AFX_EXTENSION_MODULE g_cvsModule = {};
CString g_settingsRoot;

CString RegValue(HKEY root, LPCWSTR path, LPCWSTR name, BOOL* opened) {
  CScmRegKey key(root, path, FALSE);
  *opened = key.IsOpen();
  return ReadRegString(key, name);
}

}  // namespace

const wchar_t* ScmTempFilesFolderName() { return L"CVSTempFiles"; }

HINSTANCE CvsModule() { return g_cvsModule.hResource ? (HINSTANCE)g_cvsModule.hResource : (HINSTANCE)g_cvsModule.hModule; }


extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_cvsModule, instance)) return FALSE;
    // The pointer is not kept: the constructor links the object into MFC's chain of modules
    // searched for resources, and AfxTermExtensionModule deletes it.
    new CDynLinkLibrary(g_cvsModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_cvsModule);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Exports

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  // The name is filled in before the search, so the caller gets it even when the answer is 0.
  if (name) *name = L"CVS";
  CString path;
  if (g_pCvsAdaptor && !g_pCvsAdaptor->CvsExePath.IsEmpty()) {
    path = g_pCvsAdaptor->CvsExePath;
  } else {
    CString folder;
    if (!LocateCvsExe(&folder)) return 0;
    path = ScmJoinPath(folder, L"cvs.exe");
  }
  // LocateCvsExe goes by registry text alone, so the file itself is tested here for both branches.
  return ScmFileExists(path) ? 1 : 0;
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  if (!systemName || _wcsicmp(systemName, L"CVS") != 0) return nullptr;
  return new CNxdScmAdpCVS();
}

// The object is deleted in the module that allocated it, and a null pointer does nothing.
NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3201; }

// ---------------------------------------------------------------------------
// Where cvs.exe is, and the settings

CString CvsRegistryKey() {
  // The root remembered by Initialize wins. Until the first Initialize, as in the first
  // constructor's LoadWatchSetting, the adaptor's own RegistryKey is used.
  if (!g_settingsRoot.IsEmpty()) return g_settingsRoot;
  return g_pCvsAdaptor ? g_pCvsAdaptor->RegistryKey : CString();
}

int LocateCvsExe(CString* folder) {
  // A source whose key holds no folder gives way to the next one.
  BOOL opened = FALSE;
  CString found = RegValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\CVS\\PServer", L"InstallPath", &opened);
  if (found.IsEmpty()) found = RegValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TortoiseCVS", L"RootDir", &opened);
  if (found.IsEmpty()) {
    found = RegValue(HKEY_CURRENT_USER, kCvsDesignerSettingKey, L"ExePath", &opened);
    // ExePath may name the program itself: "C:\cvs\cvs.exe" is cut to "C:\cvs", so that "cvs.exe"
    // can be joined on below like for the other sources.
    if (found.GetLength() >= 3 && found.Right(3).CompareNoCase(L"exe") == 0) found = ScmFolderPart(found);
  }
  if (found.IsEmpty()) return 0;
  if (folder) *folder = found;
  if (g_pCvsAdaptor) {
    g_pCvsAdaptor->CvsFolder() = found;
    g_pCvsAdaptor->CvsExePath = ScmJoinPath(found, L"cvs.exe");
  }
  return 1;
}

CString CvsExe() {
  if (g_pCvsAdaptor) {
    if (g_pCvsAdaptor->CvsExePath.IsEmpty()) LocateCvsExe(nullptr);
    return g_pCvsAdaptor->CvsExePath;
  }
  CString folder;
  return LocateCvsExe(&folder) ? ScmJoinPath(folder, L"cvs.exe") : CString();
}

int ReadCvsSettings(CString* root, CString* workingFolder) {
  CString base = CvsRegistryKey();
  CScmRegKey setting(HKEY_CURRENT_USER, base + kCvsSettingKey, FALSE);
  if (!setting.IsOpen()) return 0;
  // The address is filled in before the WorkDir key is opened. A return of 0 from that later step
  // therefore still leaves it set, and SetProject uses it.
  if (root) *root = ReadProtectedRegString(setting, L"CVSROOT");
  if (!workingFolder) return 1;
  // The text passed in selects the source: an empty string asks for "CurrentDir", while "app" asks
  // for the WorkDir value named "app" and is overwritten with its content.
  if (workingFolder->IsEmpty()) {
    *workingFolder = ReadRegString(setting, L"CurrentDir");
    return 1;
  }
  CScmRegKey workDir(HKEY_CURRENT_USER, base + kCvsWorkDirKey, TRUE);
  if (!workDir.IsOpen()) return 0;
  *workingFolder = ReadRegString(workDir, *workingFolder);
  return 1;
}

void LoadWatchSetting() {
  if (!g_pCvsAdaptor) return;
  // Reset first, so that a value that is missing or not "TRUE" switches watching off again.
  g_pCvsAdaptor->Watched = 0;
  CScmRegKey setting(HKEY_CURRENT_USER, CvsRegistryKey() + kCvsSettingKey, TRUE);
  if (ReadRegString(setting, L"IsWatched").CompareNoCase(L"TRUE") == 0) g_pCvsAdaptor->Watched = 1;
}

// ---------------------------------------------------------------------------
// The adaptor object

CNxdScmAdpCVS::CNxdScmAdpCVS() {
  g_pCvsAdaptor = this;
  LoadWatchSetting();
}

CNxdScmAdpCVS::~CNxdScmAdpCVS() {
  CloseProgress();
  // The free routines must not reach a deleted adaptor.
  if (g_pCvsAdaptor == this) g_pCvsAdaptor = nullptr;
}

int CNxdScmAdpCVS::Initialize() {
  // Must precede LoadWatchSetting, which finds its key through CvsRegistryKey. An earlier
  // adaptor's root would otherwise still be in force.
  g_settingsRoot = RegistryKey;
  if (!LocateCvsExe(nullptr)) return 0;
  LoadWatchSetting();
  return 1;
}

int CNxdScmAdpCVS::SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) {
  CNxdScmAdp::SetProject(projectName, projectFolder, startXmlPath);
  CString startFolder = ScmFolderPart(StartXmlPath);
  if (!startFolder.IsEmpty()) startFolder += L"\\";
  CString repository = ScmReadUtf8OrAnsiFile(startFolder + L"CVS\\Repository");
  repository.TrimRight();
  // The module is the first part of the repository path: "app/src" has its slash at 3 and gives
  // "app". A text without a slash is taken whole, and an empty one gives way to the project name.
  int slash = repository.Find(L'/');
  CString module = slash > 0 ? repository.Left(slash) : repository;
  if (module.IsEmpty()) module = ProjectName;

  // folder goes in as the module's name, which picks the WorkDir value, and comes out as the
  // stored path.
  CString root, folder = module;
  if (!ReadCvsSettings(&root, &folder)) folder.Empty();
  if (folder.IsEmpty()) {
    // The working folder is the one that holds the module's folder.
    CString component = L"\\" + module + L"\\";
    CString lowerStart = startFolder;
    lowerStart.MakeLower();
    component.MakeLower();
    int at = -1;
    // Keeps the last match, and steps by one character because neighbouring matches share a
    // backslash. For "C:\work\app\src\" and module "app" the match is at 7, and Left(8) gives
    // "C:\work\". Both strings are lowered for the comparison, but the result is cut from the
    // original text.
    for (int i = lowerStart.Find(component); i >= 0; i = lowerStart.Find(component, i + 1)) at = i;
    WorkingFolder() = at > 0 ? startFolder.Left(at + 1) : ProjectFolder;
    WorkingFolder() = ScmWithBackslash(WorkingFolder());
  } else {
    WorkingFolder() = folder;
  }
  CvsRoot() = root;
  CvsRootParts parts;
  ParseCvsRoot(root, parts);
  CvsUser() = parts.user;
  return 1;
}

int CNxdScmAdpCVS::Connect(CString* root, CString* workingFolder) {
  if (!root || !workingFolder) return 0;
  // Stored settings are read only when the caller brings no address; the dialog then opens with
  // whatever was found.
  if (root->IsEmpty()) ReadCvsSettings(root, workingFolder);
  CDlgConnect dialog;
  dialog.m_root = *root;
  dialog.m_registryKey = RegistryKey;
  if (dialog.RunModal() != IDOK) return 0;
  *root = dialog.m_root;
  CvsRoot() = *root;
  if (workingFolder->IsEmpty()) *workingFolder = ProjectFolder;
  return !root->IsEmpty() && !workingFolder->IsEmpty();
}

BOOL CNxdScmAdpCVS::Prepare(CString& root, CString& workingFolder) {
  root = CvsRoot();
  workingFolder = WorkingFolder();
  if (root.IsEmpty() || workingFolder.IsEmpty()) return Connect(&root, &workingFolder);
  return TRUE;
}

void CNxdScmAdpCVS::ShowProgress(LPCWSTR text, CWnd* parent) {
  // The first call creates the window; later calls only change its text and ignore parent. If
  // creation fails the pointer goes back to null, so the next call tries again.
  if (!ProgressWindow) {
    ProgressWindow = new CDlgMessage();
    if (!ProgressWindow->CreateWith(parent)) {
      delete ProgressWindow;
      ProgressWindow = nullptr;
      return;
    }
    ProgressWindow->SetProgressText(text);
    ProgressWindow->CenterWindow();
    ProgressWindow->ShowWindow(SW_SHOW);
    ProgressWindow->SetFocus();
    // Paints the window now instead of at the next turn of the message loop.
    ProgressWindow->UpdateWindow();
    return;
  }
  ProgressWindow->SetProgressText(text);
}

void CNxdScmAdpCVS::CloseProgress() {
  if (!ProgressWindow) return;
  // The window goes before its object. With no progress window the method returns at once, so it
  // can be called at any time, as the destructor does.
  if (ProgressWindow->GetSafeHwnd()) ProgressWindow->DestroyWindow();
  delete ProgressWindow;
  ProgressWindow = nullptr;
}

int CNxdScmAdpCVS::RunClient(const wchar_t* clientProgram, CString* message) {
  // The base class gets the first try with the given program; the built-in browser opens only when
  // that returns 0.
  if (CNxdScmAdp::RunClient(clientProgram, message)) return 1;
  CString root = CvsRoot(), folder = WorkingFolder();
  if (root.IsEmpty() || folder.IsEmpty()) {
    CString storedRoot, storedFolder;
    ReadCvsSettings(&storedRoot, &storedFolder);
    if (root.IsEmpty()) root = storedRoot;
    if (folder.IsEmpty()) folder = storedFolder;
  }
  // The drive root stands in only when an address is known. Without one the folder stays empty.
  if (!root.IsEmpty() && folder.IsEmpty()) folder = L"C:\\";
  CDlgCVS browser;
  browser.m_root = root;
  browser.m_workingFolder = folder;
  browser.m_registryKey = RegistryKey;
  browser.RunModal();
  return 1;
}

int CNxdScmAdpCVS::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                   int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                   int* showHistory, int* showDifferences) {
  // In the order of the parameters: the two zeros are undo check-out and version tree.
  static const int kFlags[SCM_CAP_COUNT] = {1, 1, 1, 0, 1, 1, 0, 1, 1};
  return ScmFillCapabilities(kFlags, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}
