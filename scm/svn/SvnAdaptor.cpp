// The Subversion adaptor plug-in: its exports, the adaptor object, where
// svn.exe is, the stored credentials, the state of one path and the files
// the operations write.
#include "SvnAdaptor.h"
#include "SvnDialogs.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <tk/toolkit.h>

// The constructor sets this and the destructor clears it, so it is null before CreateAdaptor and
// after FreeAdaptor. Code that reaches the adaptor through it tests for null first.
CNxdSCMAdpSVN* g_pSvnAdaptor = nullptr;

namespace {

// AfxInitExtensionModule fills this at process attach, and SvnModule reads the handles from it.
AFX_EXTENSION_MODULE g_svnModule = {};

// RenameAside gives up after this many taken names.
constexpr int kMaxAsideNames = 10000;

// The registry splits key names at backslashes alone, so the forward slashes of a repository URL
// stay inside one sub-key name.
CString RepositoryKey(LPCWSTR repository) { return CString(kSvnSettingsKey) + L"\\" + repository; }
CString WorkDirKey(LPCWSTR repository) { return RepositoryKey(repository) + L"\\WorkDir"; }

}  // namespace

const wchar_t* ScmTempFilesFolderName() { return L"SVNTempFiles"; }

HINSTANCE SvnModule() {
  return g_svnModule.hResource ? (HINSTANCE)g_svnModule.hResource : (HINSTANCE)g_svnModule.hModule;
}


// Ties the DLL into MFC's chain of extension modules, so that its dialogs and other resources can
// be found. Returning FALSE at attach makes the load fail.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_svnModule, instance)) return FALSE;
    // MFC's module chain keeps this object, and AfxTermExtensionModule removes it at detach, so no
    // pointer is held here.
    new CDynLinkLibrary(g_svnModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_svnModule);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Exports

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  // The name is given even when the answer is 0, so a caller can tell which system is missing.
  if (name) *name = L"SVN";
  CString path;
  // A path found earlier is taken from the adaptor. Without one the registry is read, and in both
  // cases the file itself must exist for the answer 1.
  if (g_pSvnAdaptor && !g_pSvnAdaptor->SvnExePath.IsEmpty()) {
    path = g_pSvnAdaptor->SvnExePath;
  } else {
    CString folder;
    if (!LocateSvn(&folder)) return 0;
    path = ScmJoinPath(folder, L"svn.exe");
  }
  return ScmFileExists(path) ? 1 : 0;
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  // The name is compared without regard to case; for a different system the caller gets null.
  if (!systemName || _wcsicmp(systemName, L"SVN") != 0) return nullptr;
  return new CNxdSCMAdpSVN();
}

// The object came from new in this module, so it has to be deleted here too, with the same heap.
// The virtual destructor lets the base pointer suffice.
NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3201; }

// ---------------------------------------------------------------------------
// svn.exe, settings and credentials

int LocateSvn(CString* folder) {
  CString found;
  {
    CScmRegKey key(HKEY_CURRENT_USER, kSvnAppPathsKey, FALSE);
    found = ReadRegString(key, L"Path");
  }
  // "C:\svn\bin\svn.exe" becomes "C:\svn\bin", while a value that does not end in "exe" is taken
  // as the folder itself. A bare "svn.exe" has no backslash, becomes empty and counts as not
  // found.
  if (found.GetLength() >= 3 && found.Right(3).CompareNoCase(L"exe") == 0) {
    int backslash = found.ReverseFind(L'\\');
    found = backslash >= 0 ? found.Left(backslash) : CString();
  }
  if (found.IsEmpty()) return 0;
  if (folder) *folder = found;
  if (g_pSvnAdaptor) {
    g_pSvnAdaptor->SvnFolder = found;
    g_pSvnAdaptor->SvnExePath = ScmJoinPath(found, L"svn.exe");
  }
  return 1;
}

int ReadRepositoryCredentials(LPCWSTR repository, CString* user, CString* password) {
  if (!repository || !*repository) return 0;
  CScmRegKey key(HKEY_CURRENT_USER, RepositoryKey(repository), FALSE);
  if (!key.IsOpen()) return 0;
  // Once the key is open, both outputs are written even when the answer is 0, so a caller that
  // needs a complete pair must check the result. The password is read only when there is a user
  // name.
  CString name = ReadRegString(key, L"UserName");
  CString secret = name.IsEmpty() ? CString() : ReadProtectedRegString(key, L"PassWord");
  if (user) *user = name;
  if (password) *password = secret;
  return !name.IsEmpty() && !secret.IsEmpty() ? 1 : 0;
}

int SaveCredentials(LPCWSTR repository, LPCWSTR user, LPCWSTR password) {
  if (!repository || !*repository || !user || !*user || !password || !*password) return 0;
  {
    // The pair is written twice: below the repository's own key, where ReadRepositoryCredentials
    // finds it, and as the last used values in the settings key.
    CScmRegKey key(HKEY_CURRENT_USER, RepositoryKey(repository), TRUE);
    WriteRegString(key, REG_SZ, L"UserName", user);
    WriteProtectedRegString(key, L"PassWord", password);
  }
  CScmRegKey last(HKEY_CURRENT_USER, kSvnSettingsKey, TRUE);
  WriteRegString(last, REG_SZ, L"LastUserName", user);
  WriteProtectedRegString(last, L"LastPassWord", password);
  WriteRegString(last, REG_SZ, L"LastRepository", repository);
  return 1;
}

int TestConnection(LPCWSTR user, LPCWSTR password, LPCWSTR repository, CString* message) {
  if (!user || !*user || !password || !*password || !repository || !*repository) return 0;
  // The tool is a copy, so the user and password under test do not touch the adaptor's own until
  // the caller accepts them.
  SvnTool svn = g_pSvnAdaptor ? g_pSvnAdaptor->Tool() : SvnTool();
  svn.user = user;
  svn.password = password;
  CString output;
  BOOL ran = FALSE;
  // A password svn cannot be given is said as such, not as a failed login.
  std::string bytes;
  if (!SvnPasswordBytes(svn.password, bytes)) {
    if (message) *message = kSvnPasswordNotSent;
    return 0;
  }
  // The conversion was made only to see whether it succeeds; the clear-text bytes are wiped before
  // the buffer is freed. The password is not empty here, so bytes[0] exists.
  SecureZeroMemory(&bytes[0], bytes.size());
  int listed = RunSvn(svn, svncmd::List(svn, repository), &output, &ran);
  // The order matters: without a run there is no output to judge, so the message is emptied. Only
  // then is the output read for known errors, and last comes svn's own result.
  if (!ran) {
    if (message) message->Empty();
    return 0;
  }
  if (!SvnConnectionResult(output, repository, message)) return 0;
  if (listed) return 1;
  // svn failed without saying so in words that it is read by.
  if (message) *message = output;
  return 0;
}

CString ReadWorkingFolderMapping(LPCWSTR repository, LPCWSTR url) {
  if (!repository || !*repository || !url || !*url) return CString();
  CScmRegKey key(HKEY_CURRENT_USER, WorkDirKey(repository), FALSE);
  return ReadRegString(key, url);
}

int WriteWorkingFolderMapping(LPCWSTR repository, LPCWSTR url, LPCWSTR folder) {
  if (!repository || !*repository || !url || !*url) return 0;
  CScmRegKey key(HKEY_CURRENT_USER, WorkDirKey(repository), TRUE);
  return WriteRegString(key, REG_SZ, url, folder);
}

// ---------------------------------------------------------------------------
// Files

int RenameAside(LPCWSTR path, CString* newPath) {
  if (!newPath) return 0;
  newPath->Empty();
  // If "a.xml_0" exists, "a.xml_1" is tried. The first free name gets one attempt, because a file
  // that cannot be moved there, such as a locked one, would fail under the next name as well.
  // MoveFileW does not overwrite, so a name taken in between makes it fail.
  for (int n = 0; n < kMaxAsideNames; ++n) {
    CString candidate;
    candidate.Format(L"%s_%d", path, n);
    if (GetFileAttributesW(candidate) != INVALID_FILE_ATTRIBUTES) continue;
    if (MoveFileW(path, candidate)) *newPath = candidate;
    break;
  }
  return newPath->IsEmpty() ? 0 : 1;
}

CString WriteMessageFile(LPCWSTR comment) {
  // The name is fixed, so the file belongs to one command at a time; a second comment must wait
  // until the first command has ended.
  CString path = GetTempFilesFolder(1) + L"MessageFile";
  std::string bytes;
  if (!SvnMessageFileBytes(comment, bytes)) return CString();
  return ScmWriteFileBytes(path, bytes.data(), bytes.size()) ? path : CString();
}

BOOL SvnCommentCanBeWritten(LPCWSTR comment, CString* message) {
  return ScmCommentCanBeWritten(comment, L"The comment holds a character that cannot be written for svn. Nothing was sent.",
                                message, [](LPCWSTR text) { SvnMessageBox(text, MB_OK | MB_ICONERROR); });
}

// ---------------------------------------------------------------------------
// Dialog helpers

void SetDialogTheme(int on) {
  XTThemeManager().SetThemeStyle(on ? TK_THEME_FLAT : TK_THEME_OFFICE);
  XTThemeManager().SetButtonTheme(on ? TRUE : FALSE);
}

int SvnMessageBox(LPCWSTR text, UINT flags, CWnd* owner) {
  if (!owner) owner = AfxGetMainWnd();
  return ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, text, L"SVN", flags);
}

// ---------------------------------------------------------------------------
// The adaptor object

CNxdSCMAdpSVN::CNxdSCMAdpSVN() { g_pSvnAdaptor = this; }

// With two adaptors, deleting the older one leaves the pointer to the newer one in place.
CNxdSCMAdpSVN::~CNxdSCMAdpSVN() {
  // The dialogs and the exports must not reach a deleted adaptor.
  if (g_pSvnAdaptor == this) g_pSvnAdaptor = nullptr;
}

SvnTool CNxdSCMAdpSVN::Tool() const {
  SvnTool svn;
  svn.exe = SvnExePath;
  svn.user = CurrentUser;
  svn.password = CurrentPassword;
  return svn;
}

int CNxdSCMAdpSVN::Initialize() {
  if (!LocateSvn(nullptr)) return 0;
  // The lists are emptied first, so that a second call does not add the same repositories again.
  StoredUserNames.RemoveAll();
  StoredPasswords.RemoveAll();
  StoredRepositories.RemoveAll();
  CScmRegKey settings(HKEY_CURRENT_USER, kSvnSettingsKey, FALSE);
  // No settings key means that nothing was stored yet, which is no failure: svn.exe was found.
  if (!settings.IsOpen()) return 1;
  for (DWORD index = 0;; ++index) {
    wchar_t name[1024] = {};
    // RegEnumKeyExW overwrites length with the size of the name it read, so it is set again for
    // each key.
    DWORD length = (DWORD)std::size(name);
    if (RegEnumKeyExW(settings, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS || !*name)
      break;
    CString user, password;
    // Sub-keys without a complete pair are skipped before anything is added, which keeps the three
    // arrays parallel: index i means the same repository in each.
    if (!ReadRepositoryCredentials(name, &user, &password)) continue;
    StoredUserNames.Add(user);
    StoredPasswords.Add(password);
    StoredRepositories.Add(name);
  }
  return 1;
}

int CNxdSCMAdpSVN::SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) {
  CNxdScmAdp::SetProject(projectName, projectFolder, startXmlPath);
  // A complete set of credentials survives a change of project; otherwise the repository is taken
  // from the project's start file.
  if (!CurrentRepository.IsEmpty() && !CurrentUser.IsEmpty() && !CurrentPassword.IsEmpty()) return 1;
  SvnInfoRecord info;
  if (GetInfo(StartXmlPath, &info) == 1) {
    CurrentRepository = info.RepositoryRoot;
    // A failed read may leave a name without a password, or the values of another repository, so
    // both are emptied.
    if (!ReadRepositoryCredentials(CurrentRepository, &CurrentUser, &CurrentPassword)) {
      CurrentUser.Empty();
      CurrentPassword.Empty();
    }
  }
  return 1;
}

int CNxdSCMAdpSVN::Connect(LPCWSTR path, CString* user, CString* password, CString* repository) {
  if (!path || !*path) return 0;
  SvnInfoRecord info;
  // The result is not checked because the root only presets the dialog, where the user can enter a
  // repository.
  GetInfo(path, &info);
  CDlgConnect dialog;
  dialog.ConnectRepository = info.RepositoryRoot;
  if (dialog.RunModal() != IDOK) return 0;
  if (user) *user = dialog.ConnectUser;
  if (password) *password = dialog.ConnectPassword;
  if (repository) *repository = dialog.ConnectRepository;
  return 1;
}

BOOL CNxdSCMAdpSVN::EnsureCredentials(LPCWSTR path) {
  if (!CurrentUser.IsEmpty() && !CurrentPassword.IsEmpty() && !CurrentRepository.IsEmpty()) return TRUE;
  // Connect writes to its outputs only after OK, so cancelling leaves the current values as they
  // were.
  if (!Connect(path, &CurrentUser, &CurrentPassword, &CurrentRepository)) return FALSE;
  SaveCredentials(CurrentRepository, CurrentUser, CurrentPassword);
  return TRUE;
}

int CNxdSCMAdpSVN::GetInfo(LPCWSTR path, SvnInfoRecord* record, CString* failure) {
  if (!path || !*path || !record) return 0;
  SvnTool svn = Tool();
  CString output;
  BOOL ran = FALSE;
  const int done = RunSvn(svn, svncmd::Info(svn, path), &output, &ran);
  // Success needs three things: svn ended well, its text reports no error, and the text could be
  // parsed into the record.
  if (done && !SvnReportsError(output) && SvnParseInfo(output, record)) return 1;
  // Only svn's own words make a path unversioned: a run that failed or
  // ended without them tells nothing of the path.
  if (ran && !done && SvnSaysNotVersioned(output)) return 0;
  if (failure) {
    // failure is written only on this way out; for the answers 0 and 1 it keeps what it held.
    failure->Format(L"svn info of \"%s\" gave no answer", path);
    output.Trim();
    *failure += output.IsEmpty() ? CString(L".") : L":\r\n" + output;
  }
  return kSvnNoAnswer;
}

int CNxdSCMAdpSVN::IsCheckedOutByUser(LPCWSTR path) {
  SvnInfoRecord info;
  // A path that svn gave no answer for counts as not checked out, like an unversioned one.
  if (GetInfo(path, &info) != 1) return 0;
  return SvnIsCheckedOutBy(info, CurrentUser) ? 1 : 0;
}

int CNxdSCMAdpSVN::GetStatusCode(LPCWSTR path) {
  SvnTool svn = Tool();
  CString output;
  // 7 is answered whenever RunSvn reports no success, so also when svn ran and ended with an
  // error.
  if (!RunSvn(svn, svncmd::Status(svn, path), &output)) return 7;
  return SvnStatusCodeOfOutput(output);
}

int CNxdSCMAdpSVN::IsCheckedOut(CString path, int) { return IsCheckedOutByUser(path); }

int CNxdSCMAdpSVN::IsInSourceControl(CString path, CString* message) {
  if (path.IsEmpty()) return 0;
  SvnInfoRecord info;
  CString failure;
  // The answer can be -1, which is true in a plain condition, so callers have to compare with 1.
  const int state = GetInfo(path, &info, &failure);
  if (state == kSvnNoAnswer && message) *message = failure;
  return state;
}

int CNxdSCMAdpSVN::GetFileState(CString, CString*) { return 1; }

int CNxdSCMAdpSVN::GetFileAttribute(const wchar_t* path, int) {
  // One svn info answers both questions: under source control, and checked out.
  SvnInfoRecord info;
  // -1 covers both an unversioned path and a missing answer. Otherwise 0 means checked out by the
  // current user and 1 means not.
  if (GetInfo(path, &info) != 1) return -1;
  return SvnIsCheckedOutBy(info, CurrentUser) ? 0 : 1;
}

int CNxdSCMAdpSVN::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                   int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                   int* showHistory, int* showDifferences) {
  // The flags stand in the order of the parameters; the single 0, at index 6, is showVersionTree.
  static const int kFlags[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 0, 1, 1};
  return ScmFillCapabilities(kFlags, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}
