// The ClearCase adaptor plug-in: its exports, the adaptor object's core (the
// folder, the application object, the identity), the query operations, the
// ownership tests and the starts of the ClearCase programs.
#include "CcAdaptor.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <mfclayer/module.h>

namespace {

// Connects the host to ClearCase in two ways: queries go through the automation object in
// ClearCaseApp, and programs such as cleartool.exe are started through the command runner.
// CreateAdaptor makes the adaptor; SetProject stores the computer and user names, and Initialize
// finds the installation folder and creates the automation object, without which the version, view
// and ownership queries answer 0. The ownership tests read the check-out record through
// CheckOutRecord and compare it with the stored names, each with its own rule for onlyUser.
AFX_EXTENSION_MODULE g_ccModule = {};

const CLSID kCcApplicationClsid = {0xB22C7EFB, 0x5A5E, 0x11D3, {0xB1, 0xCD, 0x00, 0xC0, 0x4F, 0x8E, 0xCE, 0x2F}};

// At most 255 characters, as the provider keys hold them.
CString ReadShortValue(HKEY root, LPCWSTR path, LPCWSTR name, BOOL* ok) {
  CScmRegKey key(root, path, FALSE);
  *ok = key.IsOpen();
  if (!*ok) return CString();
  wchar_t text[256] = {};
  // The query may fill 510 of the 512 bytes, so the last character stays zero and ends the text
  // even when the stored value has no terminator. A longer value makes the query fail, and *ok
  // becomes FALSE instead of the text being cut.
  DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
  *ok = RegQueryValueExW(key, name, nullptr, &type, (BYTE*)text, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ);
  return *ok ? CString(text) : CString();
}

CString TextOf(const CScmDispatch& object, LPCWSTR member, HRESULT* hr) {
  CScmVariant value;
  *hr = object.Call(member, &value);
  return SUCCEEDED(*hr) ? value.AsText() : CString();
}

BOOL SameName(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

// The check-out record of the path's version: S_OK with *found FALSE when
// there is no version, it is not checked out or has no record.
HRESULT CheckOutRecord(const CScmDispatch& app, const CString& path, BOOL* found, CString* user, CString* host) {
  *found = FALSE;
  CScmDispatch version, record;
  BOOL checkedOut = FALSE;
  HRESULT hr = CcObject(app, L"Version", path, &version);
  if (FAILED(hr) || !version) return hr;
  hr = CcFlag(version, L"IsCheckedOut", &checkedOut);
  if (FAILED(hr) || !checkedOut) return hr;
  hr = CcObject(version, L"CheckedOutRecord", &record);
  if (FAILED(hr) || !record) return hr;
  *user = TextOf(record, L"User", &hr);
  // Host is asked for only after User succeeded; otherwise its result would overwrite the error in
  // hr.
  if (SUCCEEDED(hr)) *host = TextOf(record, L"Host", &hr);
  *found = SUCCEEDED(hr);
  return hr;
}

}  // namespace

const wchar_t* ScmTempFilesFolderName() { return L"CCTempFiles"; }

// Prefers the module that holds the resources and falls back to the plug-in itself when none is
// set.
HINSTANCE CcModule() { return g_ccModule.hResource ? (HINSTANCE)g_ccModule.hResource : (HINSTANCE)g_ccModule.hModule; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_ccModule, instance)) return FALSE;
    // Links the module into the framework's list, where resource searches find it;
    // AfxTermExtensionModule takes it out again at detach.
    new CDynLinkLibrary(g_ccModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_ccModule);
  }
  return TRUE;
}

// Follows two registry steps: the ClearCase value names a second key, and that key's SCCServerPath
// names a file whose folder is the result. C:\CC\bin\x.dll gives C:\CC\bin, without a trailing
// backslash. A path with no backslash gives an empty folder and FALSE.
BOOL FindClearCaseFolder(CString* folder) {
  BOOL ok = FALSE;
  CString provider = ReadShortValue(HKEY_LOCAL_MACHINE, kCcProvidersKey, L"ClearCase", &ok);
  if (!ok) return FALSE;
  CString server = ReadShortValue(HKEY_LOCAL_MACHINE, provider, L"SCCServerPath", &ok);
  if (!ok) return FALSE;
  int slash = server.ReverseFind(L'\\');
  *folder = slash < 0 ? CString() : server.Left(slash);
  return !folder->IsEmpty();
}

CScmDispatch CcCreateApplication() {
  CoInitialize(nullptr);
  IUnknown* unknown = nullptr;
  if (FAILED(CoCreateInstance(kCcApplicationClsid, nullptr, CLSCTX_ALL, IID_IUnknown, (void**)&unknown)))
    return CScmDispatch();
  IDispatch* app = nullptr;
  // OleRun brings the object into its running state before its IDispatch is asked for. If either
  // step fails, app stays null and the caller gets an empty object.
  if (SUCCEEDED(OleRun(unknown))) unknown->QueryInterface(IID_IDispatch, (void**)&app);
  unknown->Release();
  return CScmDispatch(app, false);
}

// ---------------------------------------------------------------------------
// Exports

NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  // The name is filled in even when the answer is 0. For 1, both the registry entries and
  // cleartool.exe on disk must be there, so entries left without the program do not count.
  if (name) *name = L"ClearCase";
  CString folder;
  return FindClearCaseFolder(&folder) && ScmFileExists(CNxdScmAdpCC::ClearCasePath(folder, L"cleartool.exe")) ? 1 : 0;
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  if (!systemName || _wcsicmp(systemName, L"ClearCase") != 0) return nullptr;
  return new CNxdScmAdpCC();
}

// The adaptor was allocated with new in this module, so it is handed back here to be deleted by
// the same module.
NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3101; }

// ---------------------------------------------------------------------------
// The automation calls

HRESULT CcObject(const CScmDispatch& from, LPCWSTR member, const CString& path, CScmDispatch* object) {
  // Releasing first means that a failed call leaves the caller with an empty object, not the one
  // from an earlier call. A call can also succeed and yield no object, so callers test both the
  // result and the object.
  object->Release();
  CScmVariant result;
  HRESULT hr = from ? from.Call(member, CScmVariant((LPCWSTR)path), &result) : E_POINTER;
  if (SUCCEEDED(hr)) *object = CScmDispatch(result.AsDispatch(), false);
  return hr;
}

HRESULT CcObject(const CScmDispatch& from, LPCWSTR member, CScmDispatch* object) {
  object->Release();
  CScmVariant result;
  HRESULT hr = from ? from.Call(member, &result) : E_POINTER;
  if (SUCCEEDED(hr)) *object = CScmDispatch(result.AsDispatch(), false);
  return hr;
}

// The value is FALSE after a failure too; only the returned HRESULT tells that from a real no.
HRESULT CcFlag(const CScmDispatch& object, LPCWSTR member, BOOL* value) {
  CScmVariant result;
  HRESULT hr = object ? object.Call(member, &result) : E_POINTER;
  *value = SUCCEEDED(hr) && result.AsLong() != 0;
  return hr;
}

HRESULT CcCheckOutVersion(const CScmDispatch& version, long state, LPCWSTR comment, long keepTime,
                          CScmDispatch* out) {
  if (!version) return E_POINTER;
  CScmVariant args[6] = {CScmVariant(state), CScmVariant(comment), CScmVariant(0L),
                         CScmVariant(0L),    CScmVariant(0L),      CScmVariant(keepTime)};
  CScmVariant result;
  HRESULT hr = version.Invoke(L"CheckOut", DISPATCH_METHOD, args, 6, &result);
  // The out object is touched only on success and may be null when the caller does not need the
  // checked-out version.
  if (SUCCEEDED(hr) && out) *out = CScmDispatch(result.AsDispatch(), false);
  return hr;
}

HRESULT CcCheckInFile(const CScmDispatch& file, LPCWSTR comment) {
  if (!file) return E_POINTER;
  CScmVariant args[4] = {CScmVariant(comment), CScmVariant(0L), CScmVariant(L""), CScmVariant(1L)};
  return file.Invoke(L"CheckIn", DISPATCH_METHOD, args, 4, nullptr);
}

CString CcErrorText() {
  CString text;
  ScmComErrorText(&text);
  return text;
}

// ---------------------------------------------------------------------------
// The programs

CString CNxdScmAdpCC::ClearCasePath(const CString& folder, LPCWSTR program) {
  return (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'\\' ? folder + L"\\" : folder) + program;
}

int CcRunProgram(const CString& programPath, const std::vector<CString>& args, CString* message, BOOL window) {
  CString commandLine = ScmQuoteArg(programPath);
  for (const CString& arg : args) commandLine += L" " + ScmQuoteArgIfNeeded(arg);
  CString output;
  ScmRunResult run;
  ScmRunCommand(commandLine, nullptr, &output, nullptr, window ? 1 : 0, ScmRunOptions(), &run);
  // An exit code counts only for a program that ended; a cancelled or timed-out run leaves it at 0
  // and must not pass as success.
  if (run.ended && run.exitCode == 0) return 1;
  CString line, name = ScmNamePart(programPath);
  output.Trim();
  // The order of the tests matters: ended is also FALSE for a program that did not start, so that
  // case has to be taken out first.
  if (!run.started)
    line.Format(L"%s could not be started: %s\r\n", (LPCWSTR)name, (LPCWSTR)ScmSystemErrorText(HRESULT_FROM_WIN32(GetLastError())));
  else if (!run.ended)
    line.Format(L"%s %s did not end: %s\r\n", (LPCWSTR)name, args.empty() ? L"" : (LPCWSTR)args.front(), (LPCWSTR)output);
  else
    line.Format(L"%s %s failed with exit code %lu: %s\r\n", (LPCWSTR)name, args.empty() ? L"" : (LPCWSTR)args.front(),
                run.exitCode, (LPCWSTR)output);
  // The line is appended, so that the failures of several calls can gather in one message.
  if (message) *message += line;
  return 0;
}

// The call returns only when the comparison ends, is cancelled or times out. Passing TRUE for
// window selects the long time-out for shown programs and leaves the program running after a
// cancel.
int CcShowDifferences(const CString& clearCaseFolder, const CString& path, CString* message) {
  return CcRunProgram(CNxdScmAdpCC::ClearCasePath(clearCaseFolder, L"cleartool.exe"),
                      {L"diff", L"-graphical", L"-pre", path}, message, TRUE);
}

// ---------------------------------------------------------------------------
// The adaptor object

CNxdScmAdpCC::~CNxdScmAdpCC() { ClearCaseApp.Release(); }

int CNxdScmAdpCC::SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) {
  CNxdScmAdp::SetProject(projectName, projectFolder, startXmlPath);
  wchar_t computer[16] = {};
  DWORD size = 16;
  // An empty computer name means that it is unknown, and the ownership tests then leave the host
  // out of their comparison. They rely on both names, so SetProject has to run before them.
  ComputerName() = GetComputerNameW(computer, &size) ? CString(computer) : CString();
  wchar_t user[128] = {};
  size = 128;
  CurrentUser() = GetUserNameW(user, &size) ? CString(user) : CString();
  return 1;
}

int CNxdScmAdpCC::Initialize() {
  CString folder;
  if (!FindClearCaseFolder(&folder)) return 0;
  ClearCaseFolder() = folder;
  CScmDispatch app = CcCreateApplication();
  // The member is replaced only by an object that was really created. A repeated Initialize that
  // cannot create one keeps the earlier object and still answers 1.
  if (app) ClearCaseApp = app;
  return ClearCaseApp ? 1 : 0;
}

int CNxdScmAdpCC::IsInSourceControl(CString path, CString* message) {
  if (path.IsEmpty() || !ClearCaseApp) return 0;
  CScmDispatch version;
  // A failed call and a path without a version both answer 0, but only the failure sets the
  // message, replacing what it held.
  if (FAILED(CcObject(ClearCaseApp, L"Version", path, &version))) {
    if (message) *message = CcErrorText();
    return 0;
  }
  return version ? 1 : 0;
}

int CNxdScmAdpCC::IsCheckedOut(CString path, int onlyUser) {
  CString scratch;
  return IsCheckedOutHere(path, &scratch, onlyUser);
}

int CNxdScmAdpCC::GetFileState(CString path, CString* message) {
  if (path.IsEmpty() || !ClearCaseApp) return 0;
  CScmDispatch view;
  BOOL snapshot = FALSE;
  HRESULT hr = CcObject(ClearCaseApp, L"View", path, &view);
  // A path without a view is turned into a failure, so that its 0 comes with an error text and
  // differs from the 0 of a view that is not a snapshot.
  if (SUCCEEDED(hr) && !view) hr = E_POINTER;
  if (SUCCEEDED(hr)) hr = CcFlag(view, L"IsSnapShot", &snapshot);
  if (FAILED(hr)) {
    if (message) *message = CcErrorText();
    return 0;
  }
  return snapshot ? 1 : 0;
}

int CNxdScmAdpCC::GetFileAttribute(const wchar_t*, int value) { return value == 0 ? 1 : 0; }

int CNxdScmAdpCC::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                  int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                  int* showHistory, int* showDifferences) {
  static const int kFlags[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  return ScmFillCapabilities(kFlags, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}

// ---------------------------------------------------------------------------
// Ownership

int CNxdScmAdpCC::IsCheckedOutHere(const CString& path, CString* message, int onlyUser, HRESULT* failed) {
  // Since 0 stands both for not checked out here and for a failed query, callers that must tell
  // them apart pass failed.
  if (failed) *failed = S_OK;
  if (!ClearCaseApp) return 0;
  BOOL found = FALSE;
  CString user, host;
  HRESULT hr = CheckOutRecord(ClearCaseApp, path, &found, &user, &host);
  if (FAILED(hr)) {
    if (failed) *failed = hr;
    // Not known to be checked out here: the caller must not take it for this user's.
    if (message) *message += CcErrorText() + L"\r\n";
    return 0;
  }
  if (!found) return 0;
  // With onlyUser 0, a matching host is enough, whoever the user is. For a record of USER1 on PC1,
  // asked by USER2 on PC1, the answer is 1; with onlyUser set it is 0 and a line naming USER1.
  if (!onlyUser && !ComputerName().IsEmpty() && SameName(host, ComputerName())) return 1;
  if (SameName(user, CurrentUser())) return 1;
  CString line;
  if (onlyUser) line.Format(L"Element %s has checked out by %s \r\n", (LPCWSTR)path, (LPCWSTR)user);
  else line.Format(L"Element %s has checked out by [%s]%s \r\n", (LPCWSTR)path, (LPCWSTR)host, (LPCWSTR)user);
  if (message) *message += line;
  return 0;
}

// Adds matching paths to out without emptying it first. Paths whose query fails are skipped
// silently, and 1 means only that the list was gone through, even if nothing was added.
int CNxdScmAdpCC::CollectCheckedOutHere(const CStringArray& paths, CStringArray* out, int onlyUser) {
  if (!ClearCaseApp || paths.GetSize() == 0) return 0;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    BOOL found = FALSE;
    CString user, host;
    if (FAILED(CheckOutRecord(ClearCaseApp, paths[i], &found, &user, &host)) || !found) continue;
    // Stricter than IsCheckedOutHere: with onlyUser 0 both host and user must match. The current
    // user's check-out on PC2, seen from PC1, is left out here but added when onlyUser is set.
    if (!onlyUser && !ComputerName().IsEmpty() && !SameName(host, ComputerName())) continue;
    if (SameName(user, CurrentUser())) out->Add(paths[i]);
  }
  return 1;
}

// Unlike the other ownership tests, this one writes to message without a null test, so the caller
// must supply it. A file that is not checked out answers 0 and adds no text.
int CNxdScmAdpCC::CanCheckIn(const CString& path, CString* message, int onlyUser) {
  if (!ClearCaseApp) return 0;
  BOOL found = FALSE;
  CString user, host, refusal;
  refusal.Format(L"Fail to check in file(s) : %s \n", (LPCWSTR)path);
  if (FAILED(CheckOutRecord(ClearCaseApp, path, &found, &user, &host))) {
    *message += refusal + CcErrorText() + L"\r\n";
    return 0;
  }
  if (!found) return 0;
  BOOL otherHost = !ComputerName().IsEmpty() && !SameName(host, ComputerName());
  // Another user's check-out is refused in both modes, and another host's only when onlyUser is 0.
  // An unknown computer name makes otherHost FALSE, so that the user alone decides.
  if ((!onlyUser && otherHost) || !SameName(user, CurrentUser())) {
    *message += refusal;
    return 0;
  }
  // What reaches this point is the current user's own check-out. If it was made on another
  // computer, the user decides in a box that blocks the call; any answer but Yes gives 0 without
  // adding to message.
  if (onlyUser && otherHost) {
    CString question;
    question.Format(L"File [%s] was checked out to [%s - %s]\r\nProceed anyway? ", (LPCWSTR)ScmNamePart(path),
                    (LPCWSTR)host, (LPCWSTR)user);
    return MessageBoxW(nullptr, question, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
  }
  return 1;
}
