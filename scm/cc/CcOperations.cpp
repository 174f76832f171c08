// The operations of the ClearCase adaptor: the check-outs (list, check out,
// check in, undo), add, remove and delete, and the program launches (update,
// history, version tree, differences, the explorer). The editing operations
// work through "cleardlg.exe" when useCQ is set, else through the automation
// application; a program counts as done only when it ends with exit code 0.
#include "CcAdaptor.h"
#include "CcDialogs.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"

namespace {

// The format must hold exactly one %s, which the path fills.
CString Line(LPCWSTR format, const CString& path) {
  CString text;
  text.Format(format, (LPCWSTR)path);
  return text;
}

// The description of the failed call on a line of its own after the text.
void AppendFailure(CString* message, const CString& text) { *message += text + CcErrorText() + L"\r\n"; }

// The answer of a removal that ConfirmRemovalOfCheckOut stopped: a failed
// call's description replaces the message and answers 2, as a refusal does;
// a failed program answers 0.
int RemovalStopped(int go, HRESULT hr, CString* message) {
  // A failed call and a failed program both arrive with go at 0, and hr alone tells them apart, so
  // it is tested first.
  if (FAILED(hr)) {
    *message = CcErrorText();
    return SCM_NOT_SUPPORTED;
  }
  return go == SCM_NOT_SUPPORTED ? SCM_NOT_SUPPORTED : SCM_FAILED;
}

}  // namespace

BOOL CNxdScmAdpCC::StillCheckedOutHere(const CString& path, int onlyUser) {
  CString scratch;
  HRESULT failed = S_OK;
  // An unanswered question counts as still checked out, so a check-in or undo is reported as done
  // only when a call succeeded and denied the check-out. The error text goes to scratch and leaves
  // the caller's message alone.
  return IsCheckedOutHere(path, &scratch, onlyUser, &failed) || FAILED(failed);
}

// ---------------------------------------------------------------------------
// Check-outs

int CNxdScmAdpCC::GetCheckedOutFiles(CStringArray* paths) {
  // paths names the places to search and then receives the check-outs found there. The results
  // gather in a separate array because the loop is still reading paths.
  if (!ClearCaseApp) return SCM_NOT_SUPPORTED;
  CScmDispatch query;
  if (FAILED(CcObject(ClearCaseApp, L"CreateCheckedOutFileQuery", &query)) || !query) return SCM_FAILED;
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CStringArray found;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    // Each path gets its own run of the query with a one-element array. A path whose query fails
    // is skipped and the others still count, so SCM_DONE can come with a partial or empty list.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!array) continue;
    CScmVariant element((LPCWSTR)paths->GetAt(i));
    LONG index = 0;
    // SafeArrayPutElement stores a copy of the variant, so element goes on owning its string and
    // frees it itself.
    SafeArrayPutElement(array, &index, &element);
    CScmVariant pathArray;
    pathArray.vt = VT_ARRAY | VT_VARIANT;
    pathArray.parray = array;  // freed with the variant
    CScmDispatch items;
    long count = 0;
    CScmVariant countValue;
    if (FAILED(query.Put(L"PathArray", pathArray)) || FAILED(query.Put(L"User", CScmVariant((LPCWSTR)CurrentUser()))) ||
        FAILED(query.Put(L"PathSelect", CScmVariant(0L))) || FAILED(query.Put(L"OwnerOnly", CScmVariant(1L))) ||
        FAILED(CcObject(query, L"Apply", &items)) || !items || FAILED(items.Call(L"Count", &countValue)))
      continue;
    count = countValue.AsLong();
    // Item counts from 1: a count of 3 fetches items 1, 2 and 3. A failed fetch ends this path's
    // list but keeps the items already found.
    for (long n = 1; n <= count; ++n) {
      CScmDispatch item;
      CScmVariant itemPath;
      if (FAILED(items.Fetch(L"Item", CScmVariant(n), &item)) || FAILED(item.Call(L"Path", &itemPath))) break;
      found.Add(itemPath.AsText());
    }
  }
  paths->Copy(found);
  return SCM_DONE;
}

// On success paths shrinks to the files that this call checked out. A file that fails is left out,
// with any error text in message, and the loop goes on, so callers must look at the list and not
// just at SCM_DONE. A cancel leaves paths as given.
int CNxdScmAdpCC::CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) {
  message->Empty();
  CDlgCheckOut dialog;
  dialog.m_paths.Copy(*paths);
  dialog.m_useCQ = useCQ;
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->Copy(dialog.m_paths);
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  long state = dialog.m_reserve;  // 0 reserved, 1 unreserved, 2 unreserved if already reserved
  CString reserveSwitch = state == 1 ? L"/unreserved" : L"/reserved";
  if (!ClearCaseApp) return SCM_NOT_SUPPORTED;
  CStringArray result;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    const CString path = paths->GetAt(i);
    // A file already checked out here is skipped and not reported, so the result holds new
    // check-outs. A failed query also answers 0, and the check-out is then still tried.
    if (IsCheckedOutHere(path, message, onlyUser)) continue;
    if (useCQ) {
      // The space added to the comment means that this argument is never empty. The last argument
      // makes the program run with a window and this call waits for it.
      if (!CcRunProgram(ProgramPath(L"cleardlg.exe"),
                        {L"/checkout", L"/comment", dialog.m_comment + L" ", reserveSwitch, L"/ptime", path}, message,
                        TRUE))
        continue;
    } else {
      CScmDispatch version;
      HRESULT hr = CcObject(ClearCaseApp, L"Version", path, &version);
      if (SUCCEEDED(hr) && !version) continue;
      if (SUCCEEDED(hr)) hr = CcCheckOutVersion(version, state, dialog.m_comment, 1);
      if (FAILED(hr)) {
        AppendFailure(message, L"");
        continue;
      }
    }
    CString scratch;
    // The exit code or call result is not taken as proof: the path is reported once ClearCase
    // itself says that it is checked out here.
    if (IsCheckedOutHere(path, &scratch, onlyUser)) result.Add(path);
  }
  paths->Copy(result);
  return SCM_DONE;
}

int CNxdScmAdpCC::CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser) {
  return CheckInOrUndo(paths, message, useCQ, onlyUser, TRUE);
}

int CNxdScmAdpCC::UndoCheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) {
  return CheckInOrUndo(paths, message, useCQ, onlyUser, FALSE);
}

// The shared course of check-in and undo: narrow the paths to this user's check-outs, let the user
// choose, then handle each file by itself. With three files ticked and one failing, paths returns
// the other two and the answer is still SCM_DONE. An early return leaves paths untouched.
int CNxdScmAdpCC::CheckInOrUndo(CStringArray* paths, CString* message, int useCQ, int onlyUser, BOOL checkIn) {
  message->Empty();
  if (!ClearCaseApp) return SCM_NOT_SUPPORTED;
  CStringArray candidates;
  if (!CollectCheckedOutHere(*paths, &candidates, onlyUser) || candidates.GetSize() == 0) return SCM_NOT_SUPPORTED;
  CDlgCheckIn dialog(checkIn ? 1 : 0);
  dialog.m_paths.Copy(candidates);
  // The dialog starts the comparison program itself and needs the folder for it before it opens.
  dialog.m_clearCaseFolder = ClearCaseFolder();
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  if (dialog.m_paths.GetSize() == 0) return SCM_NOT_SUPPORTED;
  CStringArray result;
  for (INT_PTR i = 0; i < dialog.m_paths.GetSize(); ++i) {
    const CString path = dialog.m_paths[i];
    int done = checkIn ? CheckInOne(path, dialog.m_comment, dialog.m_keepTime, useCQ, onlyUser, message)
                       : UndoOne(path, dialog.m_keep, useCQ, onlyUser, message);
    if (done) result.Add(path);
  }
  paths->Copy(result);
  return SCM_DONE;
}

// Answers nonzero only when the file was checked in, or undone because it had no changes, and is
// no longer checked out here afterwards. A failure affects this file alone, since the caller goes
// on with the next.
int CNxdScmAdpCC::CheckInOne(const CString& path, const CString& comment, BOOL keepTime, int useCQ, int onlyUser,
                             CString* message) {
  const CString refusal = Line(L"Fail to check in file(s) : %s \n", path);
  CScmDispatch version, file;
  BOOL checkedOut = FALSE, changed = FALSE;
  HRESULT hr = CcObject(ClearCaseApp, L"Version", path, &version);
  // Each call runs only if the one before succeeded and gave what it needs, so hr keeps the first
  // failure. A missing version or a file not checked out leaves file null without an error.
  if (SUCCEEDED(hr) && version) hr = CcFlag(version, L"IsCheckedOut", &checkedOut);
  if (SUCCEEDED(hr) && checkedOut) hr = CcObject(ClearCaseApp, L"CheckedOutFile", path, &file);
  if (SUCCEEDED(hr) && file) hr = CcFlag(file, L"IsDifferent", &changed);
  if (FAILED(hr)) {
    AppendFailure(message, refusal);
    return 0;
  }
  // A null file ends here without any text in message, unlike the failed call above.
  if (!file || !CanCheckIn(path, message, onlyUser)) return 0;
  BOOL done = TRUE;
  if (useCQ) {
    // An unchanged file is undone with /remove whatever keepTime says, so no identical version
    // arises. A changed file is checked in, with /ptime added when keepTime is set.
    std::vector<CString> args = !changed ? std::vector<CString>{L"/uncheckout", L"/remove", path}
                                : keepTime ? std::vector<CString>{L"/checkin", L"/ptime", L"/comment", comment + L" ", path}
                                           : std::vector<CString>{L"/checkin", L"/comment", comment + L" ", path};
    done = CcRunProgram(ProgramPath(L"cleardlg.exe"), args, message, TRUE);
  } else if (changed && keepTime) {
    // CcCheckInFile has no argument for the file time, so a check-in that preserves it goes
    // through cleartool's -ptime even without useCQ.
    done = CcRunProgram(ProgramPath(L"cleartool.exe"), {L"checkin", L"-ptime", L"-rm", L"-comment", comment + L" ", path},
                        message);
  } else {
    // The 1 discards the local copy, the counterpart of /remove above; UndoOne passes 0 to keep
    // it.
    hr = changed ? CcCheckInFile(file, comment) : file.Call(L"UnCheckOut", CScmVariant(1L));
    if (FAILED(hr)) {
      AppendFailure(message, refusal);
      done = FALSE;
    }
  }
  // Both objects were fetched before the check-in, so they are let go before the state is asked
  // afresh below.
  file.Release();
  version.Release();
  return done && !StillCheckedOutHere(path, onlyUser);
}

int CNxdScmAdpCC::UndoOne(const CString& path, BOOL keep, int useCQ, int onlyUser, CString* message) {
  CScmDispatch version;
  BOOL checkedOut = FALSE;
  HRESULT hr = CcObject(ClearCaseApp, L"Version", path, &version);
  if (SUCCEEDED(hr) && version) hr = CcFlag(version, L"IsCheckedOut", &checkedOut);
  if (FAILED(hr)) {
    AppendFailure(message, Line(L"%s \r\n", path));
    return 0;
  }
  // checkedOut also stays FALSE when there is no version object, so this one test covers both
  // cases.
  if (!checkedOut || !CanCheckIn(path, message, onlyUser)) return 0;
  if (useCQ) {
    // keep has the same meaning on both routes: /keep or /remove for the program, 0 or 1 for the
    // automation call below. A keep of 1 therefore gives /keep or 0.
    if (!CcRunProgram(ProgramPath(L"cleardlg.exe"), {L"/uncheckout", keep ? L"/keep" : L"/remove", path}, message, TRUE))
      return 0;
  } else {
    CScmDispatch file;
    hr = CcObject(ClearCaseApp, L"CheckedOutFile", path, &file);
    if (SUCCEEDED(hr) && !file) return 0;
    if (SUCCEEDED(hr)) hr = file.Call(L"UnCheckOut", CScmVariant(keep ? 0L : 1L));
    if (FAILED(hr)) {
      AppendFailure(message, Line(L"%s \r\n", path));
      return 0;
    }
  }
  // Only what was undone is reported.
  return !StillCheckedOutHere(path, onlyUser);
}

// ---------------------------------------------------------------------------
// Add, remove, delete

int CNxdScmAdpCC::AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ) {
  // Preset for the early returns: the caller sees 1 unless the user confirms the dialog, whose
  // choice then replaces it. The pointer may be null.
  if (checkedOut) *checkedOut = 1;
  // Runs backwards because RemoveAt moves the later paths down by one. Going forwards, removing
  // index 1 would put the old index 2 in its place and the next step would pass over it.
  for (INT_PTR i = paths->GetSize() - 1; i >= 0; --i) {
    CString scratch;
    if (IsInSourceControl(paths->GetAt(i), &scratch) == 1) paths->RemoveAt(i);
  }
  // The paths already under source control are gone from the caller's list by now, even if the
  // user cancels the dialog.
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CDlgAddSource dialog;
  dialog.m_paths.Copy(*paths);
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->Copy(dialog.m_paths);
  if (checkedOut) *checkedOut = dialog.m_checkOutAfterAdd;
  return useCQ ? AddWithDialogs(paths, message, dialog.m_checkOutAfterAdd, dialog.m_onePerFile)
               : AddWithAutomation(paths, message, dialog.m_checkOutAfterAdd, dialog.m_onePerFile);
}

// The exit code of /addtosrc does not decide the outcome. After the program has ended, afterAdd
// asks ClearCase about each path, and paths returns those it confirms.
int CNxdScmAdpCC::AddWithDialogs(CStringArray* paths, CString* message, int checkedOut, int onePerFile) {
  const CString cleardlg = ProgramPath(L"cleardlg.exe");
  CStringArray result;
  auto afterAdd = [&](const CString& path) {
    CString scratch;
    if (IsInSourceControl(path, &scratch) != 1) {
      *message += scratch.IsEmpty() ? Line(L"%s was not added\r\n", path) : scratch + L"\r\n";
      return;
    }
    // The path counts as added before the optional check-out, so a failure of that leaves it in
    // the result and shows up in message alone.
    result.Add(path);
    if (checkedOut) CcRunProgram(cleardlg, {L"/checkout", L"/comment", L"", L"/reserved", L"/ptime", path}, message, TRUE);
  };
  // Three files mean three runs with a comment each when onePerFile is set, else a single run
  // whose comment has three lines, followed by the three paths.
  if (onePerFile) {
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
      CcRunProgram(cleardlg, {L"/addtosrc", L"/comment", L"Add to Src - " + ScmNamePart(paths->GetAt(i)), paths->GetAt(i)},
                   message, TRUE);
      afterAdd(paths->GetAt(i));
    }
  } else {
    CString comment;
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) comment += Line(L"Add to Src - %s \r\n", ScmNamePart(paths->GetAt(i)));
    std::vector<CString> args = {L"/addtosrc", L"/comment", comment};
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) args.push_back(paths->GetAt(i));
    CcRunProgram(cleardlg, args, message, TRUE);
    // The single run adds the files together, so none of them can be tested before it has ended.
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) afterAdd(paths->GetAt(i));
  }
  paths->Copy(result);
  return SCM_DONE;
}

// Adds each file through its folder. The array folders remembers which folders were checked out on
// the way, so that one check-in at the end can serve several files.
int CNxdScmAdpCC::AddWithAutomation(CStringArray* paths, CString* message, int checkedOut, int onePerFile) {
  if (!ClearCaseApp) return SCM_NOT_SUPPORTED;
  CStringArray result, folders;
  CString comment;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    const CString path = paths->GetAt(i), folder = ScmFolderPart(path);
    CString scratch;
    if (IsInSourceControl(path, &scratch)) continue;
    BOOL stop = FALSE;
    // A controlled folder can be checked out and given the new name. Otherwise the folder has to
    // become an element first, which mkelem does with -mkpath.
    HRESULT hr = IsInSourceControl(folder, &scratch)
                     ? AddUnderControlledFolder(path, folder, checkedOut, onePerFile, &folders, &comment, &stop)
                     : AddWithMkelem(path, folder, checkedOut, onePerFile, message, &comment);
    if (stop) return SCM_NOT_SUPPORTED;
    if (FAILED(hr)) AppendFailure(message, L"");
    // SUCCEEDED would be too wide here: S_FALSE also passes it, but means that the file was not
    // added.
    if (hr == S_OK) result.Add(path);
  }
  // With three files in one folder, the first checks the folder out and records it, the next two
  // find it checked out, and it is checked in once here. With onePerFile the check-in was made
  // after each file instead.
  if (!onePerFile) {
    for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
      CScmDispatch version, file;
      BOOL folderOut = FALSE;
      HRESULT hr = CcObject(ClearCaseApp, L"Version", folders[i], &version);
      if (SUCCEEDED(hr) && version) hr = CcFlag(version, L"IsCheckedOut", &folderOut);
      if (SUCCEEDED(hr) && folderOut) hr = CcObject(ClearCaseApp, L"CheckedOutFile", folders[i], &file);
      if (SUCCEEDED(hr) && file) hr = CcCheckInFile(file, comment);
      if (FAILED(hr)) AppendFailure(message, Line(L"Fail to check in file(s) : %s \n", folders[i]));
    }
  }
  paths->Copy(result);
  return SCM_DONE;
}

// The folder must be checked out before CreateElement, because a new name changes the folder's own
// version. A missing object that is no failed call sets *stop, which ends the caller's whole
// operation.
HRESULT CNxdScmAdpCC::AddUnderControlledFolder(const CString& path, const CString& folder, int checkedOut,
                                               int onePerFile, CStringArray* folders, CString* comment, BOOL* stop) {
  CScmDispatch version, folderFile, created;
  BOOL folderOut = FALSE;
  HRESULT hr = CcObject(ClearCaseApp, L"Version", folder, &version);
  if (SUCCEEDED(hr) && !version) return *stop = TRUE, S_FALSE;
  if (SUCCEEDED(hr)) hr = CcFlag(version, L"IsCheckedOut", &folderOut);
  if (SUCCEEDED(hr) && !folderOut) {
    hr = CcCheckOutVersion(version, 1, L"NXD Add To Source Contorls", 0, &folderFile);
    // Just the folders checked out here are recorded, so without onePerFile a folder that was
    // checked out beforehand stays checked out.
    if (SUCCEEDED(hr)) folders->Add(folder);
  } else if (SUCCEEDED(hr)) {
    hr = CcObject(ClearCaseApp, L"CheckedOutFile", folder, &folderFile);
  }
  if (FAILED(hr)) return hr;
  if (!folderFile) return *stop = TRUE, S_FALSE;
  CScmVariant args[4] = {CScmVariant((LPCWSTR)path), CScmVariant(L"NXD Add To Source Contorl"), CScmVariant(0L),
                         CScmVariant::Missing()};
  CScmVariant answer;
  hr = ClearCaseApp.Invoke(L"CreateElement", DISPATCH_METHOD, args, 4, &answer);
  if (FAILED(hr)) return hr;
  created = CScmDispatch(answer.AsDispatch(), false);
  if (!created) return *stop = TRUE, S_FALSE;
  comment->Format(L"Add To Sourcecontrol - %s", (LPCWSTR)path);
  // The new element arrives checked out. It is checked in first to store the file's contents, and
  // only then checked out again, reserved and with its time kept, if the user asked for that.
  hr = CcCheckInFile(created, *comment);
  if (SUCCEEDED(hr) && checkedOut) hr = CcCheckOutVersion(created, 0, L"", 1);
  if (SUCCEEDED(hr) && onePerFile) hr = CcCheckInFile(folderFile, *comment);
  // Other success codes become S_OK, since the caller counts nothing else as added.
  return FAILED(hr) ? hr : S_OK;
}

// Creates the element and its missing parent folders with cleartool, then checks in the folders
// left checked out. S_FALSE tells the caller that a program failed and has already put its text in
// message, so nothing more is appended.
HRESULT CNxdScmAdpCC::AddWithMkelem(const CString& path, const CString& folder, int checkedOut, int onePerFile,
                                    CString* message, CString* comment) {
  const CString cleartool = ProgramPath(L"cleartool.exe");
  comment->Format(L"Add To Sourcecontrol - %s", (LPCWSTR)path);
  // The check-in runs only if mkelem ended well. The element is made without a comment; the
  // check-in supplies it.
  if (!CcRunProgram(cleartool, {L"mkelem", L"-nc", L"-mkpath", path}, message) ||
      !CcRunProgram(cleartool, {L"checkin", L"-c", *comment, path}, message))
    return S_FALSE;  // the program's failure is in the message
  CString scratch;
  // The result of this check-out is not used: the file counts as added either way.
  if (checkedOut && IsInSourceControl(path, &scratch) == 1)
    CcRunProgram(cleartool, {L"checkout", L"-reserved", L"-c", L"checkouted", path}, message);
  // The folders that mkelem left checked out, nearest first, up to the first
  // one that is not checked out (or not an element of a view).
  CString current = onePerFile ? ScmFolderPart(folder) : folder;
  while (!current.IsEmpty()) {
    CScmDispatch version, file;
    BOOL folderOut = FALSE;
    // Reaching a folder that ClearCase does not know is the normal end of the climb, not an error,
    // so the answer is still S_OK.
    if (FAILED(CcObject(ClearCaseApp, L"Version", current, &version)) || !version) break;
    HRESULT hr = CcFlag(version, L"IsCheckedOut", &folderOut);
    if (FAILED(hr)) return hr;
    if (!folderOut) break;
    hr = CcObject(ClearCaseApp, L"CheckedOutFile", current, &file);
    if (SUCCEEDED(hr) && file) {
      comment->Format(L"Add To Sourcecontrol - %s", (LPCWSTR)current);
      hr = CcCheckInFile(file, *comment);
    }
    if (FAILED(hr)) return hr;
    // A path without a backslash after its first character, such as C: or \views, becomes empty
    // and ends the loop.
    current = current.Find(L'\\', 1) > 0 ? ScmFolderPart(current) : CString();
  }
  return S_OK;
}

int CNxdScmAdpCC::ConfirmRemovalOfCheckOut(const CString& path, CString* message, int useCQ, int onlyUser,
                                           HRESULT* hr) {
  *hr = S_OK;
  // Without a check-out by this user there is nothing to ask and the removal goes on. A failed
  // query gives 0 instead, with its result in *hr, so an unknown state stops the removal.
  if (!IsCheckedOutHere(path, message, onlyUser, hr)) return FAILED(*hr) ? 0 : 1;
  CString question = Line(L"Element %s currenttly has checked out\r\nDelete anyway?", path);
  if (MessageBoxW(nullptr, question, nullptr, MB_YESNO | MB_ICONINFORMATION) != IDYES) return SCM_NOT_SUPPORTED;
  // The program's 1 or 0 fits this method's answers directly. *hr stays S_OK, by which
  // RemovalStopped recognises a failed program. Both routes keep the user's edited copy.
  if (useCQ) return CcRunProgram(ProgramPath(L"cleardlg.exe"), {L"/uncheckout", L"/keep", path}, message, TRUE);
  CScmDispatch file;
  *hr = CcObject(ClearCaseApp, L"CheckedOutFile", path, &file);
  // A missing object is turned into a failure, so it cannot pass for a finished undo.
  if (SUCCEEDED(*hr)) *hr = file ? file.Call(L"UnCheckOut", CScmVariant(0L)) : E_POINTER;
  return SUCCEEDED(*hr) ? 1 : 0;
}

// Takes the name out of its folder; the element and its older versions remain in ClearCase, unlike
// with DeleteFromSourceControl. The removal changes the folder, so the work is framed by a
// check-out and a check-in of that folder.
int CNxdScmAdpCC::RemoveFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) {
  if (!ClearCaseApp) return SCM_NOT_SUPPORTED;
  message->Empty();
  HRESULT hr = S_OK;
  int go = ConfirmRemovalOfCheckOut(path, message, useCQ, onlyUser, &hr);
  if (go != 1) return RemovalStopped(go, hr, message);
  const CString folder = ScmFolderPart(path), comment = L"remove element " + ScmNamePart(path);
  if (useCQ) {
    const CString cleardlg = ProgramPath(L"cleardlg.exe");
    // The order matters, and && stops at the first failure: the name is not removed unless the
    // folder could be checked out, and the folder is not checked in unless the name was removed.
    BOOL done = CcRunProgram(cleardlg, {L"/checkout", L"/reserved", L"/comment", comment, folder}, message, TRUE) &&
                CcRunProgram(ProgramPath(L"cleartool.exe"), {L"rmname", path}, message) &&
                CcRunProgram(cleardlg, {L"/checkin", L"/remove", L"/comment", comment, folder}, message, TRUE);
    return done ? SCM_DONE : SCM_FAILED;
  }
  CScmDispatch version, folderFile, element;
  BOOL folderOut = FALSE;
  hr = CcObject(ClearCaseApp, L"Version", folder, &version);
  if (SUCCEEDED(hr)) hr = version ? CcFlag(version, L"IsCheckedOut", &folderOut) : E_POINTER;
  // A folder that is already checked out is used as it stands; otherwise it is checked out
  // unreserved (state 1).
  if (SUCCEEDED(hr))
    hr = !folderOut ? CcCheckOutVersion(version, 1, L"NXD Remove Form Source Contorls", 0, &folderFile)
                    : CcObject(ClearCaseApp, L"CheckedOutFile", folder, &folderFile);
  if (SUCCEEDED(hr)) hr = CcObject(ClearCaseApp, L"Element", path, &element);
  if (SUCCEEDED(hr))
    hr = element ? element.Call(L"RemoveName", CScmVariant(L"Remove Form SourceControl"), CScmVariant(1L)) : E_POINTER;
  if (SUCCEEDED(hr)) hr = CcCheckInFile(folderFile, comment);
  // No further call is made after the first failed one, so the error text still belongs to the
  // step that failed.
  if (FAILED(hr)) {
    *message = CcErrorText();
    return SCM_NOT_SUPPORTED;
  }
  return SCM_DONE;
}

// Destroys the element itself with its versions, so unlike the removal of a name it does not check
// the folder out first. The check-out is settled before, with the same question to the user.
int CNxdScmAdpCC::DeleteFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) {
  if (!ClearCaseApp) return SCM_NOT_SUPPORTED;
  HRESULT hr = S_OK;
  int go = ConfirmRemovalOfCheckOut(path, message, useCQ, onlyUser, &hr);
  if (go != 1) return RemovalStopped(go, hr, message);
  if (useCQ)
    return CcRunProgram(ProgramPath(L"cleartool.exe"), {L"rmelem", L"-nco", L"-force", path}, message) ? SCM_DONE
                                                                                                       : SCM_FAILED;
  CScmDispatch element;
  hr = CcObject(ClearCaseApp, L"Element", path, &element);
  if (SUCCEEDED(hr)) hr = element ? element.Call(L"RemoveElement", CScmVariant(L"Remove Form SourceControl")) : E_POINTER;
  if (FAILED(hr)) {
    *message = CcErrorText();
    return SCM_NOT_SUPPORTED;
  }
  return SCM_DONE;
}

// ---------------------------------------------------------------------------
// Update, history, version tree, differences, explorer

int CNxdScmAdpCC::GetLatestVersion(CStringArray* paths, CString* message) {
  message->Empty();
  CDlgUpdate dialog;
  // Must be set before RunModal, as the dialog uses the adaptor to pick the files it offers.
  dialog.m_adaptor = this;
  dialog.m_paths.Copy(*paths);
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->Copy(dialog.m_paths);
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  BOOL all = TRUE;
  // The program call stands left of && so that it runs even after a failure. If the second of
  // three paths fails, the third is still updated and the answer is SCM_FAILED.
  for (INT_PTR i = 0; i < paths->GetSize(); ++i)
    all = CcRunProgram(ProgramPath(L"cleartool.exe"), {L"update", L"-g", paths->GetAt(i)}, message) && all;
  // After the updates paths comes back empty whatever the outcome; callers learn the result from
  // the return value and message.
  paths->RemoveAll();
  return all ? SCM_DONE : SCM_FAILED;
}

// Does not wait for the program: SCM_DONE means that it was started, not that it did its work.
int CNxdScmAdpCC::StartDetached(LPCWSTR program, const CString& path, LPCWSTR errorFormat, CString* message) {
  const CString programPath = ProgramPath(program);
  // The program is the application name and stands quoted, like the path.
  CString commandLine = ScmQuoteArg(programPath);
  if (!path.IsEmpty()) commandLine += L" " + ScmQuoteArg(path);
  // CreateProcessW may write into the command line it is given, so it gets a writable copy and
  // commandLine stays intact for the error text.
  CString buffer = commandLine;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(programPath, buffer.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // The error code is read before any other system call can replace it.
    CString text = ScmSystemErrorText(HRESULT_FROM_WIN32(GetLastError()));
    // The format takes three strings in this order: command line, program path, system error. A
    // null format or message makes a failed start silent.
    if (errorFormat && message) message->Format(errorFormat, (LPCWSTR)commandLine, (LPCWSTR)programPath, (LPCWSTR)text);
    return SCM_FAILED;
  }
  // Closing the handles does not end the program; it releases this process's hold on it, which
  // would otherwise leak with each start.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return SCM_DONE;
}

int CNxdScmAdpCC::ShowHistory(CString path, CString* message) {
  if (path.IsEmpty()) return message->Empty(), SCM_NOT_SUPPORTED;
  return StartDetached(L"clearhistory.exe", path, L"Show History Error : %s, %s, %s", message);
}

int CNxdScmAdpCC::ShowVersionTree(CString path, CString* message) {
  if (path.IsEmpty()) return message->Empty(), SCM_NOT_SUPPORTED;
  return StartDetached(L"clearvtree.exe", path, L"Show Version Tree Error : %s, %s, %s", message);
}

int CNxdScmAdpCC::ShowDifferences(CString path, CString* message) {
  if (path.IsEmpty()) return message->Empty(), SCM_NOT_SUPPORTED;
  // Unlike the two launches above, this answer depends on the result of the comparison and not
  // just on a successful start.
  return CcShowDifferences(ClearCaseFolder(), path, message) ? SCM_DONE : SCM_FAILED;
}

int CNxdScmAdpCC::RunClient(const wchar_t* clientProgram, CString* message) {
  // The base gets the first try with the given client program, and the explorer is started only
  // when that answers 0. The nulls passed below mean that a failed start of the explorer is not
  // reported.
  if (CNxdScmAdp::RunClient(clientProgram, message)) return SCM_DONE;
  StartDetached(L"clearexplorer.exe", CString(), nullptr, nullptr);
  return SCM_DONE;
}
