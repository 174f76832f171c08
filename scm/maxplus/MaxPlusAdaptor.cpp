// The MaxPlus adaptor plug-in: its exports, the adaptor object, its
// operations and the map files.
#include "MaxPlusAdaptor.h"
#include "MaxPlusBrowser.h"
#include "MaxPlusDialogs.h"
#include "ScmPaths.h"

// Connects a host program to a MaxPlus content server: exported functions create the adaptor, and
// its operations turn lists of local paths into server requests and file transfers. A typical
// operation filters the host's paths into a dialog, then handles each confirmed path and hands
// back those that succeeded. Content ids and versions come from the map file in the path's folder,
// while lock answers come from LockedList, which is changed locally after a server action.
// Failures leave their reason in LastError, which NoteFailure copies into the host's message
// before a later step can replace it.
CNxdScmAdpMaxPlus* g_pMaxPlusAdaptor = nullptr;

namespace {

// Filled in by AfxInitExtensionModule in DllMain and used until the DLL is unloaded, so it has to
// be static storage.
AFX_EXTENSION_MODULE g_maxPlusModule = {};

// The paths for which keep answers TRUE, in their order.
template <typename Keep>
void Offer(const CStringArray& paths, CStringArray& offered, Keep keep) {
  // Each path is tested exactly once, which matters because some tests also append lock messages.
  // The target must be another array than the source, since it grows during the loop.
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (keep(paths[i])) offered.Add(paths[i]);
}

}  // namespace

// The base's runner is not used; its work folder would be this one.
const wchar_t* ScmTempFilesFolderName() { return L"MaxPlusTempFiles"; }

HINSTANCE MaxPlusModule() {
  // Falls back to the module itself when no separate resource handle is set.
  return g_maxPlusModule.hResource ? (HINSTANCE)g_maxPlusModule.hResource : (HINSTANCE)g_maxPlusModule.hModule;
}


extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    // Returning FALSE on attach makes the load of the DLL fail, so no export runs with an
    // uninitialized module.
    if (!AfxInitExtensionModule(g_maxPlusModule, instance)) return FALSE;
    // The object is not leaked: its constructor links it into MFC's resource chain, and
    // AfxTermExtensionModule deletes it on detach.
    new CDynLinkLibrary(g_maxPlusModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_maxPlusModule);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Exports

// The server needs no program of its own on this machine.
NXDSCM_EXPORT int IsSCMEnvironment(CString* name) {
  if (name) *name = L"MaxPlus";
  return 1;
}

NXDSCM_EXPORT CNxdScmAdp* CreateAdaptor(const wchar_t* systemName) {
  // The name is compared without regard to case, so "MaxPlus" and "MAXPLUS" both match; null or
  // any other name gives no adaptor.
  if (!systemName || _wcsicmp(systemName, L"MAXPLUS") != 0) return nullptr;
  return new CNxdScmAdpMaxPlus();
}

// The adaptor is deleted in the module that allocated it, so new and delete use the same heap.
// Null is accepted, as delete ignores it.
NXDSCM_EXPORT void FreeAdaptor(CNxdScmAdp* adaptor) { delete adaptor; }

NXDSCM_EXPORT int GetAdaptorVersion() { return 3101; }

// ---------------------------------------------------------------------------
// The adaptor object

CNxdScmAdpMaxPlus::CNxdScmAdpMaxPlus() { g_pMaxPlusAdaptor = this; }

CNxdScmAdpMaxPlus::~CNxdScmAdpMaxPlus() {
  // Clears the pointer only when it still refers to this object; a later adaptor may have taken it
  // over and must stay reachable for the dialogs.
  if (g_pMaxPlusAdaptor == this) g_pMaxPlusAdaptor = nullptr;
}

BOOL CNxdScmAdpMaxPlus::PromptLogin() {
  CDlgLogin dialog;
  return dialog.RunModal() == IDOK;
}

// Answers 1 whatever the two calls return, so missing settings or an unreachable server do not
// stop the host here.
int CNxdScmAdpMaxPlus::Initialize() {
  ReadSettings();
  RefreshLockedList();
  return 1;
}

int CNxdScmAdpMaxPlus::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                       int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                       int* showHistory, int* showDifferences) {
  // In the order of the parameters: get latest, check out, check in, undo and add are offered;
  // remove, version tree, history and differences are not.
  static const int kFlags[SCM_CAP_COUNT] = {1, 1, 1, 1, 1, 0, 0, 0, 0};
  return ScmFillCapabilities(kFlags, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}

int CNxdScmAdpMaxPlus::GetFileAttribute(const wchar_t*, int value) { return value == 0 ? 1 : 0; }

// Ignores the path and uses the call as an occasion to reload the locks, so later IsCheckedOut
// answers rest on a fresh list.
int CNxdScmAdpMaxPlus::GetFileState(CString, CString*) {
  RefreshLockedList();
  return 1;
}

// Answers from LockedList as last loaded or changed; onlyUser makes no difference.
int CNxdScmAdpMaxPlus::IsCheckedOut(CString path, int) { return IsCheckedOutByMe(path, nullptr); }

// Decided by the local map file alone, without a server request. A folder whose map file cannot be
// read counts as not controlled.
int CNxdScmAdpMaxPlus::IsInSourceControl(CString path, CString*) {
  CStringArray lines;
  if (!MaxPlusReadMapFile(MaxPlusMapFileOf(path), lines)) return 0;
  return MaxPlusMapHasFile(lines, ScmNamePart(path)) ? 1 : 0;
}

int CNxdScmAdpMaxPlus::GetCheckedOutFiles(CStringArray* paths) {
  // With no known locks the host's array is left untouched, so the caller must look at the result
  // before using the paths.
  if (LockedList.IsEmpty()) return SCM_NOT_SUPPORTED;
  // The designer's paths that the current login holds.
  if (!paths) return SCM_DONE;
  CStringArray checkedOut;
  // Collected in a second array because the source is still being read; Copy then replaces the
  // host's list.
  Offer(*paths, checkedOut, [&](const CString& path) { return IsCheckedOutByMe(path, nullptr) == 1; });
  paths->Copy(checkedOut);
  return SCM_DONE;
}

int CNxdScmAdpMaxPlus::RunClient(const wchar_t* clientProgram, CString* message) {
  // The browser window opens only when the base did not handle the call. Cancelling it keeps the
  // old working folder but still answers 1.
  if (CNxdScmAdp::RunClient(clientProgram, message)) return 1;
  CDlgMaxPlus browser;
  browser.EditedFolder = WorkingFolder();
  if (browser.RunModal() == IDOK) WorkingFolder() = browser.EditedFolder;
  return 1;
}

// ---------------------------------------------------------------------------
// Locks and map files

CString CNxdScmAdpMaxPlus::ServerPath(LPCWSTR path) const {
  return MaxPlusServerPath(path, WorkingFolder());
}

int CNxdScmAdpMaxPlus::IsCheckedOutByMe(LPCWSTR path, CString* messages) {
  return MaxPlusCheckedOutBy(LockedList, ServerPath(path), LoginId, path, messages);
}

// Keeps LockedList in step with the server without another request. An existing entry is not added
// twice, and removing an absent path changes nothing.
int CNxdScmAdpMaxPlus::RecordCheckOut(LPCWSTR path, int remove) {
  CString serverPath = ServerPath(path);
  for (INT_PTR i = 0; i < LockedList.GetSize(); ++i) {
    // Only the path part of an entry is compared, ignoring case. The loop ends right after
    // RemoveAt, so the shifted indexes do no harm.
    if (MaxPlusLockPath(LockedList[i]).CompareNoCase(serverPath) != 0) continue;
    if (remove) LockedList.RemoveAt(i);
    return 1;
  }
  // For server path P and login lee the new entry reads "P[lee/lee]". An empty server path is not
  // recorded.
  if (!remove && !serverPath.IsEmpty()) LockedList.Add(serverPath + L"[" + LoginId + L"/" + LoginId + L"]");
  return 1;
}

// Both results are emptied first, so a failed read leaves no old values. The 1 tells that the map
// was read, not that the file was found in it.
int CNxdScmAdpMaxPlus::LookupContent(LPCWSTR path, CString* contentId, CString* version) {
  contentId->Empty();
  version->Empty();
  CStringArray lines;
  if (!MaxPlusReadMapFile(MaxPlusMapFileOf(path), lines)) {
    LastError = L"The folder has no map file " + MaxPlusMapFileOf(path) + L".";
    return 0;
  }
  MaxPlusMapLookup(lines, ScmNamePart(path), contentId, version);
  return 1;
}

int CNxdScmAdpMaxPlus::GetFolderCategory(LPCWSTR path, CString* categoryId) {
  categoryId->Empty();
  CStringArray lines;
  if (!MaxPlusReadMapFile(MaxPlusMapFileOf(path), lines)) return 0;
  *categoryId = MaxPlusMapCategory(lines);
  return 1;
}

int CNxdScmAdpMaxPlus::RefreshMapFile(LPCWSTR path) {
  CString mapFile = MaxPlusMapFileOf(path);
  CStringArray lines;
  if (!MaxPlusReadMapFile(mapFile, lines)) {
    LastError = L"The folder has no map file " + mapFile + L".";
    return 0;
  }
  CString text;
  // Keeps the lines before the first empty one unless they start with F or f. Lines starting C, F,
  // f, then an empty line and another C leave only the first C line. Stopping at the empty line
  // also keeps the [0] access valid.
  for (INT_PTR i = 0; i < lines.GetSize() && !lines[i].IsEmpty(); ++i)
    if (lines[i][0] != L'F' && lines[i][0] != L'f') text += lines[i] + L"\r\n";
  CString category;
  GetFolderCategory(path, &category);
  CString reply;
  // The request comes before any write, so a failed exchange leaves the existing map file as it
  // was.
  if (MaxPlusExchange(maxplusreq::Contents(SiteId, category), &reply) != 1) return 0;
  for (const MaxPlusContent& content : MaxPlusParseContents(reply))
    if (MaxPlusSafeName(content.fileName) && MaxPlusFieldOk(content.id) && content.id.Find(L'/') < 0)
      text += MaxPlusContentLine(category, content, 0);
  DWORD error = 0;
  if (!MaxPlusWriteTextFile(mapFile, text, &error)) {
    LastError.Format(L"The map file %s cannot be written (error %u).", (LPCWSTR)mapFile, (unsigned)error);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Single files

int CNxdScmAdpMaxPlus::CheckOutContent(LPCWSTR path) {
  CString contentId, version;
  if (!LookupContent(path, &contentId, &version)) return 0;
  CString text = path;
  // Splits "C:\work\a.prt" into the drive "C" and "\work\a.prt"; the colon is dropped. The path
  // therefore has to begin with a drive letter.
  CString drive = text.Left(1);
  CString dataPath = text.Mid(2);
  CString reply;
  if (MaxPlusExchange(maxplusreq::CheckOut(contentId, version, drive, dataPath), &reply) != 1) return 0;
  // An exchange that worked can still carry a refusal, so the reply text is searched as well.
  if (reply.Find(kMaxPlusError) >= 0) {
    LastError = L"The MaxPlus server answered: " + MaxPlusReplyLine(reply);
    return 0;
  }
  if (!MaxPlusDownloadContent(contentId, path, 1)) return 0;
  RecordCheckOut(path, 0);
  return 1;
}

// The server is told first, and the file is uploaded only if it did not answer with an error.
// LockedList is left alone here; callers drop the entry after a 1.
int CNxdScmAdpMaxPlus::CheckInContent(LPCWSTR path, LPCWSTR comment) {
  CString contentId, version;
  if (!LookupContent(path, &contentId, &version)) return 0;
  CString reply;
  if (MaxPlusExchange(maxplusreq::CheckIn(contentId, version, comment, ScmNamePart(path)), &reply) != 1) return 0;
  if (reply.Find(kMaxPlusError) >= 0) {
    LastError = L"The MaxPlus server answered: " + MaxPlusReplyLine(reply);
    return 0;
  }
  return MaxPlusUploadFile(path);
}

// Appends, so one message collects the failures of a whole batch. Call it before another request
// can overwrite LastError.
void CNxdScmAdpMaxPlus::NoteFailure(CString* message, LPCWSTR what, LPCWSTR path) const {
  if (!message) return;
  CString line;
  line.Format(L"%s %s failed: %s\r\n", what, path, (LPCWSTR)LastError);
  *message += line;
}

// ---------------------------------------------------------------------------
// Operations

int CNxdScmAdpMaxPlus::GetLatestVersion(CStringArray* paths, CString* message) {
  if (!paths) return SCM_NOT_SUPPORTED;
  CDlgCheckOut dialog(0);
  Offer(*paths, dialog.Paths, [&](const CString& path) { return IsInSourceControl(path, nullptr) == 1; });
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  // From here the host's array is rebuilt to hold only the paths that were really fetched.
  paths->RemoveAll();
  for (INT_PTR i = 0; i < dialog.Paths.GetSize(); ++i) {
    const CString& path = dialog.Paths[i];
    CString contentId, version;
    if (!LookupContent(path, &contentId, &version)) continue;
    if (MaxPlusDownloadContent(contentId, path, 0))
      paths->Add(path);
    else
      NoteFailure(message, L"Get latest version of", path);
  }
  return SCM_DONE;
}

int CNxdScmAdpMaxPlus::CheckOut(CStringArray* paths, CString* message, int, int) {
  if (!paths) return SCM_NOT_SUPPORTED;
  // The filter below reads LockedList, so it is reloaded first to show locks taken elsewhere
  // since.
  RefreshLockedList();
  CDlgCheckOut dialog(1);
  // Paths locked by others are still offered, with their locks noted in message; the server
  // decides when the lock is requested.
  Offer(*paths, dialog.Paths, [&](const CString& path) { return !IsCheckedOutByMe(path, message); });
  if (dialog.Paths.IsEmpty()) return SCM_NOT_SUPPORTED;
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  for (INT_PTR i = 0; i < dialog.Paths.GetSize(); ++i) {
    if (CheckOutContent(dialog.Paths[i]))
      paths->Add(dialog.Paths[i]);
    else
      NoteFailure(message, L"Check out of", dialog.Paths[i]);
  }
  return SCM_DONE;
}

int CNxdScmAdpMaxPlus::CheckIn(CStringArray* paths, CString* message, int, int) {
  if (!paths) return SCM_NOT_SUPPORTED;
  CDlgCheckIn dialog(1);
  Offer(*paths, dialog.Paths, [&](const CString& path) { return IsCheckedOutByMe(path, message) == 1; });
  if (dialog.Paths.IsEmpty()) return SCM_NOT_SUPPORTED;
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  for (INT_PTR i = 0; i < dialog.Paths.GetSize(); ++i) {
    const CString& path = dialog.Paths[i];
    if (CheckInContent(path, dialog.Comment)) {
      // The server released the lock with the check-in.
      RecordCheckOut(path, 1);
      paths->Add(path);
    } else {
      NoteFailure(message, L"Check in of", path);
    }
  }
  // Uses the dialog's list because paths may be empty after failures. A failed refresh is only
  // noted, since the check-ins themselves are done.
  if (!dialog.Paths.IsEmpty() && !RefreshMapFile(dialog.Paths[0])) NoteFailure(message, L"Refreshing the map of", dialog.Paths[0]);
  return SCM_DONE;
}

int CNxdScmAdpMaxPlus::UndoCheckOut(CStringArray* paths, CString* message, int, int) {
  if (!paths) return SCM_NOT_SUPPORTED;
  CDlgCheckIn dialog(0);
  Offer(*paths, dialog.Paths, [&](const CString& path) { return IsCheckedOutByMe(path, message) == 1; });
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  for (INT_PTR i = 0; i < dialog.Paths.GetSize(); ++i) {
    const CString& path = dialog.Paths[i];
    CString contentId, version;
    if (!LookupContent(path, &contentId, &version)) {
      NoteFailure(message, L"Undo check out of", path);
      // Ends the whole batch; paths then holds the locks released so far, and the remaining files
      // are not tried.
      return SCM_FAILED;
    }
    CString reply;
    // A completed exchange is not enough: the lock is dropped locally only when the reply confirms
    // the command. The local file is not touched.
    if (MaxPlusExchange(maxplusreq::ReleaseLock(contentId), &reply) == 1 && reply.Find(kMaxPlusCommandTrue) >= 0) {
      RecordCheckOut(path, 1);
      paths->Add(path);
    } else {
      if (reply.Find(kMaxPlusError) >= 0) LastError = L"The MaxPlus server answered: " + MaxPlusReplyLine(reply);
      NoteFailure(message, L"Undo check out of", path);
    }
  }
  return SCM_DONE;
}

int CNxdScmAdpMaxPlus::AddOne(LPCWSTR path) {
  CString folder = ScmFolderPart(path);
  // The server folder is derived from the position below the working folder, so a file outside it
  // has no place on the server.
  if (!ScmIsUnderFolder(folder, WorkingFolder())) {
    LastError = L"The file is not below the working folder " + WorkingFolder() + L".";
    return 0;
  }
  CString reply;
  CString request = maxplusreq::InsertContent(ScmNamePart(path), MaxPlusServerPath(folder, WorkingFolder()), SiteId);
  if (MaxPlusExchange(request, &reply) != 1) return 0;
  if (reply.Find(kMaxPlusError) >= 0) {
    LastError = L"The MaxPlus server answered: " + MaxPlusReplyLine(reply);
    return 0;
  }
  return MaxPlusUploadFile(path);
}

int CNxdScmAdpMaxPlus::AddToSourceControl(CStringArray* paths, CString* message, int*, int) {
  if (!paths) return SCM_NOT_SUPPORTED;
  // Without a working folder no server path can be formed, so the browser window is opened first
  // to let the user choose one.
  if (WorkingFolder().IsEmpty()) RunClient(L"", message);
  CDlgAddSource dialog;
  Offer(*paths, dialog.Paths, [&](const CString& path) { return !IsInSourceControl(path, nullptr); });
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  for (INT_PTR i = 0; i < dialog.Paths.GetSize(); ++i) {
    const CString& path = dialog.Paths[i];
    // A bare name has no folder to derive a category from, so it is skipped.
    if (path.Find(L'\\') < 0) continue;
    if (!AddOne(path)) NoteFailure(message, L"Adding", path);
  }
  if (!dialog.Paths.IsEmpty() && !RefreshMapFile(dialog.Paths[0])) NoteFailure(message, L"Refreshing the map of", dialog.Paths[0]);
  return SCM_DONE;
}
