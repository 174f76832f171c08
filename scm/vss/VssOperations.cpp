// The source-control operations of the SourceSafe adaptor, each on the
// database's automation objects, and the status records.
#include "VssAdaptor.h"
#include "VssDialogs.h"
#include "VssText.h"
#include "ScmPaths.h"

namespace {

// Removes, from the last entry to the first, the paths that keep refuses.
template <class Keep>
void FilterPaths(CStringArray* paths, Keep keep) {
  // Runs backwards because RemoveAt moves the later entries down; a rising index would step over
  // the entry after each removed one.
  for (INT_PTR i = paths->GetSize() - 1; i >= 0; --i)
    if (!keep(paths->GetAt(i))) paths->RemoveAt(i);
}

// The selection dialog with the paths; on OK the paths become the checked
// ones. FALSE when cancelled.
BOOL Select(CVssFileList& dialog, CStringArray* paths) {
  // The dialog works on its own copy, so a cancel leaves the caller's array as it was passed in.
  dialog.m_paths.Copy(*paths);
  if (dialog.RunModal() != IDOK) return FALSE;
  paths->Copy(dialog.m_paths);
  return TRUE;
}

// The recursive flag needs VSS_OPT_CHECKING off and VSS_OPT_RECURSIVE on. While the selection
// dialogs are on, a get is never recursive, whatever VSS_OPT_RECURSIVE says.
long GetFlag() {
  return !g_vssOptions[VSS_OPT_CHECKING] && g_vssOptions[VSS_OPT_RECURSIVE] ? kVssFlagRecursYes : kVssFlagGetYes;
}

// Lets a batch test a call and record its failure in one expression: the error text goes into the
// message, and the FALSE keeps the path out of the caller's list of finished ones.
BOOL Succeeded(HRESULT hr, CString* message) {
  if (SUCCEEDED(hr)) return TRUE;
  AppendComError(message);
  return FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries

int CNxdSCMAdpVSSApp::IsInSourceControl(CString path, CString*) {
  // No connection gives the same 0 as an unknown path. The list operations therefore connect
  // before they filter; otherwise AddToSourceControl would take every path for a new one.
  if (!ConnectDatabase()) return 0;
  CScmDispatch item;
  return ItemOf(path, &item) ? 1 : 0;
}

int CNxdSCMAdpVSSApp::GetFileState(CString path, CString* message) { return IsInSourceControl(path, message); }

// Returns 1 for the state kVssCheckedOutMe alone. Any other state gives 0, as do a missing item
// and a failed call, so 0 does not prove that the file is free.
int CNxdSCMAdpVSSApp::IsCheckedOut(CString path, int) {
  if (!ConnectDatabase()) return 0;
  CScmDispatch item;
  CScmVariant state;
  if (!ItemOf(path, &item) || FAILED(item.Call(L"IsCheckedOut", &state))) return 0;
  return state.AsLong() == kVssCheckedOutMe ? 1 : 0;
}

// Looks at the local disk and not at the database: -1 when the attributes can't be read, 1 for
// read-only, 0 for writable.
int CNxdSCMAdpVSSApp::GetFileAttribute(const wchar_t* path, int) {
  DWORD attributes = GetFileAttributesW(path ? path : L"");
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The list operations

int CNxdSCMAdpVSSApp::GetLatestVersion(CStringArray* paths, CString* message) {
  if (!paths || !ConnectDatabase()) return SCM_NOT_SUPPORTED;
  FilterPaths(paths, [&](const CString& path) { return IsInSourceControl(path, nullptr) != 0; });
  CDlgGet dialog;
  // With VSS_OPT_CHECKING off no dialog appears and every path that passed the filter is fetched.
  if (g_vssOptions[VSS_OPT_CHECKING] && !Select(dialog, paths)) return SCM_NOT_SUPPORTED;
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CString text;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    CString path = paths->GetAt(i), spec;
    CScmDispatch item;
    BOOL found = ItemOf(path, &item, &spec);
    // The spec is tested apart from the result of ItemOf: a path that maps to a spec but has no
    // item is still listed in the text, while one without a spec leaves no trace.
    if (spec.IsEmpty()) continue;
    text.AppendFormat(L"- %s\n", (LPCWSTR)spec);
    if (!found) continue;
    HRESULT hr = S_OK;
    VssGetCopy(item, path, GetFlag(), &hr);
    if (FAILED(hr)) {
      // Clears the thread's COM error object, so that this failure can't be taken for the error of
      // a later call. The loop goes on, and the operation still ends in SCM_DONE with the failure
      // told in the text.
      SetErrorInfo(0, nullptr);
      text.AppendFormat(L"%s: unable to get last version, 0x%08x, %s\n", (LPCWSTR)path, (unsigned)hr,
                        (LPCWSTR)ScmSystemErrorText(hr));
    }
  }
  if (message) *message = text;
  return SCM_DONE;
}

int CNxdSCMAdpVSSApp::CheckOut(CStringArray* paths, CString* message, int, int) {
  if (!paths || !ConnectDatabase()) return SCM_NOT_SUPPORTED;
  // Drops files this user already has checked out, so the dialog offers only those where a
  // check-out can change something.
  FilterPaths(paths, [&](const CString& path) {
    return IsInSourceControl(path, nullptr) == 1 && IsCheckedOut(path, 0) == 0;
  });
  CDlgCheckOut dialog;
  if (g_vssOptions[VSS_OPT_CHECKING] && !Select(dialog, paths)) return SCM_NOT_SUPPORTED;
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  // Must follow Select, which fills m_message. The lambda captures both values by reference, so
  // every item gets the same comment and flag.
  CScmVariant comment((LPCWSTR)dialog.m_message), flag(GetFlag());
  return ForEachItem(paths, message, [&](const CScmDispatch& item, const CString& path) {
    return item.Call(L"CheckOut", comment, CScmVariant((LPCWSTR)path), flag);
  });
}

int CNxdSCMAdpVSSApp::CheckIn(CStringArray* paths, CString* message, int, int) {
  return CheckInOrUndo(paths, message, 1);
}

int CNxdSCMAdpVSSApp::UndoCheckOut(CStringArray* paths, CString* message, int, int) {
  return CheckInOrUndo(paths, message, 0);
}

// The shared body of CheckIn and UndoCheckOut. checkIn picks the dialog's caption as well as the
// automation method, and the dialog appears even when VSS_OPT_CHECKING is off, unlike in CheckOut.
int CNxdSCMAdpVSSApp::CheckInOrUndo(CStringArray* paths, CString* message, int checkIn) {
  if (!paths || !ConnectDatabase()) return SCM_NOT_SUPPORTED;
  FilterPaths(paths, [&](const CString& path) {
    return IsInSourceControl(path, nullptr) == 1 && IsCheckedOut(path, 0) == 1;
  });
  CDlgCheckIn dialog(checkIn);
  if (!Select(dialog, paths) || paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CScmVariant comment((LPCWSTR)dialog.m_message), none(0L);
  return ForEachItem(paths, message, [&](const CScmDispatch& item, const CString& path) {
    // The argument lists differ: CheckIn takes the comment before the local path, UndoCheckout
    // takes no comment.
    if (checkIn) return item.Call(L"CheckIn", comment, CScmVariant((LPCWSTR)path), none);
    return item.Call(L"UndoCheckout", CScmVariant((LPCWSTR)path), none);
  });
}

// Narrows paths to the items whose call succeeded and gathers the errors of the others. If the
// second of three calls fails, paths keeps the first and third and message holds the second's
// error. The result is SCM_DONE even if all fail, so callers must look at paths.
int CNxdSCMAdpVSSApp::ForEachItem(CStringArray* paths, CString* message,
                                  const std::function<HRESULT(const CScmDispatch&, const CString&)>& call) {
  CString text;
  // Collected apart from paths, which is still being read by index in the loop.
  CStringArray done;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    CScmDispatch item;
    if (ItemOf(paths->GetAt(i), &item) && Succeeded(call(item, paths->GetAt(i)), &text)) done.Add(paths->GetAt(i));
  }
  paths->Copy(done);
  if (message) *message = text;
  return SCM_DONE;
}

int CNxdSCMAdpVSSApp::AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int) {
  if (!paths || !ConnectDatabase()) return SCM_NOT_SUPPORTED;
  FilterPaths(paths, [&](const CString& path) { return IsInSourceControl(path, nullptr) != 1; });
  CDlgAddSource dialog;
  if (!Select(dialog, paths)) return SCM_NOT_SUPPORTED;
  // Set as soon as the dialog is confirmed, before any file is added; it tells what the user
  // chose, not what succeeded.
  if (checkedOut) *checkedOut = dialog.m_checkOutAfterAdd;
  if (paths->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CString text;
  CStringArray done;
  CString previousFolder;
  CScmDispatch project;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    CString path = paths->GetAt(i);
    if (path.Find(L'\\') < 0) continue;
    CString folder = ScmFolderPart(path);
    // Neighbouring files of one folder share the project object. The order of the list doesn't
    // affect the result, but a list grouped by folder saves lookups.
    if (folder.CompareNoCase(previousFolder) != 0) {
      previousFolder = folder;
      // Released before the new lookup, so that a folder without a spec leaves project null. The
      // IsNull test below then skips the remaining files of that folder instead of adding them to
      // the previous folder's project.
      project.Release();
      CString projectSpec = MapToSpec(folder);
      if (projectSpec.IsEmpty()) continue;
      // The project is looked up first and created only if that fails. When creation fails too,
      // the whole operation stops here instead of moving on to the next folder.
      if (FAILED(VssDatabase.Fetch(L"VSSItem", CScmVariant((LPCWSTR)projectSpec), CScmVariant(false), &project)) &&
          !CreateProjectPath(folder, &project, &text)) {
        if (message) *message = text;
        return SCM_NOT_SUPPORTED;
      }
    } else if (project.IsNull()) {
      continue;
    }
    CScmVariant added;
    if (!Succeeded(project.Call(L"Add", CScmVariant((LPCWSTR)path), CScmVariant((LPCWSTR)dialog.m_message),
                                CScmVariant(0L), &added),
                   &text))
      continue;
    // Counted as added before the optional check-out, whose failure does not take the path off the
    // list.
    done.Add(path);
    if (dialog.m_checkOutAfterAdd) {
      CScmDispatch item(added.AsDispatch(), false);
      item.Call(L"CheckOut", CScmVariant((LPCWSTR)dialog.m_message), CScmVariant((LPCWSTR)path), CScmVariant(0L));
      // The result of the check-out is ignored, so its error object is cleared lest a later call
      // report it.
      SetErrorInfo(0, nullptr);
    }
  }
  paths->Copy(done);
  if (message) *message = text;
  return SCM_DONE;
}

// Creates the project of a folder together with its missing parents, from the top down. If C:\work
// is the deepest folder that has a project, C:\work\a\b first recurses for C:\work\a, which
// creates a, and then creates b inside it. On success *project is the project of the folder asked
// for.
int CNxdSCMAdpVSSApp::CreateProjectPath(const CString& folder, CScmDispatch* project, CString* message) {
  CString name = ScmNamePart(folder);
  CString parent = ScmFolderPart(folder);
  // Together with the empty spec below this ends the recursion, which climbs one folder per call:
  // it stops at a parent that is not on disk or lies outside the mapping.
  if (!ScmFolderExists(parent)) return 0;
  CString parentSpec = MapToSpec(parent);
  if (parentSpec.IsEmpty()) return 0;
  // Here *project serves as the parent, either found or made by the recursion. After a failure it
  // may still hold that parent, so callers must go by the return value.
  if (FAILED(VssDatabase.Fetch(L"VSSItem", CScmVariant((LPCWSTR)parentSpec), CScmVariant(false), project)) &&
      !CreateProjectPath(parent, project, message))
    return 0;
  CString comment;
  comment.Format(L"Add Project %s", (LPCWSTR)name);
  // A separate object, because the parent in *project is the one being called; it is replaced only
  // after the call has succeeded.
  CScmDispatch created;
  if (FAILED(project->Fetch(L"NewSubproject", CScmVariant((LPCWSTR)name), CScmVariant((LPCWSTR)comment),
                                &created))) {
    AppendComError(message);
    return 0;
  }
  *project = created;
  return 1;
}

int CNxdSCMAdpVSSApp::RemoveFromSourceControl(CString path, CString* message, int, int) {
  if (!ConnectDatabase()) return SCM_NOT_SUPPORTED;
  CString question;
  question.Format(L"Delete all specified item[%s] ?", (LPCWSTR)path);
  // Asked on every call, whatever the options say; any answer but Yes leaves the database
  // unchanged.
  if (MessageBoxW(nullptr, question, L"Information", MB_YESNO | MB_ICONINFORMATION) != IDYES) return SCM_NOT_SUPPORTED;
  CString text;
  CScmDispatch item;
  HRESULT hr = S_OK;
  if (!ItemOf(path, &item)) {
    GetComErrorText(&text);
    // ItemOf gives no HRESULT, so a failure is set by hand; with the initial S_OK the method would
    // return SCM_DONE.
    hr = E_FAIL;
  } else if (FAILED(hr = item.Put(L"Deleted", CScmVariant(true)))) {
    // Setting the Deleted property is SourceSafe's recoverable delete; the item is not destroyed.
    GetComErrorText(&text);
  }
  if (message) *message = text;
  return SUCCEEDED(hr) ? SCM_DONE : SCM_NOT_SUPPORTED;
}

// ---------------------------------------------------------------------------
// Comparison and history

int CNxdSCMAdpVSSApp::ShowDifferences(CString path, CString* message) {
  if (!ConnectDatabase()) return SCM_NOT_SUPPORTED;
  CScmDispatch item;
  CScmVariant different;
  if (!ItemOf(path, &item) || FAILED(item.Call(L"IsDifferent", CScmVariant((LPCWSTR)path), &different)))
    return SCM_NOT_SUPPORTED;
  if (!different.AsLong(1)) {
    MessageBoxW(nullptr, L"The files are identical", L"Show Difference", MB_OK | MB_ICONINFORMATION);
    return SCM_DONE;
  }
  CScmVariant name;
  item.Call(L"Name", &name);
  // The copy goes to the temporary folder under the item's repository name, so the user's working
  // file is not overwritten by the version it is to be compared with.
  CString copy = VssGetCopy(item, TempCopyFolder + name.AsText(), 0);
  if (copy.IsEmpty()) {
    // Without the repository's copy there is nothing to compare with: the
    // comparison would show an empty name, or an older copy of that name.
    if (message) GetComErrorText(message);
    return SCM_NOT_SUPPORTED;
  }
  RunDiffProgram(path, copy);
  return SCM_DONE;
}

int CNxdSCMAdpVSSApp::ShowHistory(CString path, CString* message) {
  if (!ConnectDatabase()) return SCM_NOT_SUPPORTED;
  CDlgHistory history;
  // A path without an item ends here, before either dialog is shown.
  if (!ItemOf(path, &history.m_item, &history.m_spec)) return SCM_DONE;
  CDlgHistoryOption options;
  // The adaptor remembers the label choice between calls: it is the starting value here and is
  // written back only after OK, so a cancel keeps the old one.
  options.m_filter.includeLabels = IncludeLabels;
  if (options.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  IncludeLabels = options.m_filter.includeLabels;
  LabelsOnly = options.m_filter.labelsOnly;
  history.m_filter = options.m_filter;
  history.m_localPath = path;
  history.RunModal();
  if (message) *message = history.m_resultText;
  return SCM_DONE;
}

// ---------------------------------------------------------------------------
// Status records

namespace {

// Travels through Enumerate as the untyped context: what to look for, where to write it, and
// whether it has been found.
struct VersionPick {
  CString* fields;
  BOOL checkedInOnly;
  BOOL found;
};

// Called for each version in turn. The first one that qualifies fills the fields; the callback
// can't stop the enumeration, so found makes the remaining calls return at once.
void ReadVersionFields(const CScmDispatch& version, void* context) {
  VersionPick* pick = static_cast<VersionPick*>(context);
  if (pick->found) return;
  CScmVariant value;
  BOOL actionOk = SUCCEEDED(version.Call(L"Action", &value));
  CString action = actionOk ? value.AsText() : CString();
  // Compares prefixes, 10 characters for "Checked in" and 7 for "Created", so an action that goes
  // on with a path still matches. A version whose action can't be read counts as neither and is
  // passed over.
  if (pick->checkedInOnly &&
      !(action.Left(10).CompareNoCase(L"Checked in") == 0 || action.Left(7).CompareNoCase(L"Created") == 0))
    return;
  pick->found = TRUE;
  CString* f = pick->fields;
  if (actionOk) f[4] = action;
  // Each property is read on its own; one that fails leaves its field as the caller set it, which
  // is "?" after VssDefaultFields.
  if (SUCCEEDED(version.Call(L"Comment", &value))) f[5] = value.AsText();
  if (SUCCEEDED(version.Call(L"Date", &value))) f[6] = FormatVssDate(value.AsDate());
  if (SUCCEEDED(version.Call(L"Label", &value))) f[7] = value.AsText();
  if (SUCCEEDED(version.Call(L"LabelComment", &value))) f[8] = value.AsText();
  if (SUCCEEDED(version.Call(L"Username", &value))) f[9] = value.AsText();
  if (SUCCEEDED(version.Call(L"VersionNumber", &value))) f[10].Format(L"%ld", value.AsLong());
}

}  // namespace

// Overwrites only what it can read, so VssDefaultFields must have run on the same array first.
void CNxdSCMAdpVSSApp::FillRecord(const CScmDispatch& item, CString fields[], BOOL checkedInOnly, BOOL* found) {
  CScmVariant value;
  if (SUCCEEDED(item.Call(L"Type", &value)) && value.AsLong(1) == 0) fields[2] = L"Project";
  // Any state but zero counts as checked out here, whereas IsCheckedOut accepts kVssCheckedOutMe
  // alone.
  if (SUCCEEDED(item.Call(L"IsCheckedOut", &value)) && value.AsLong() != 0) fields[3] = L"True";
  VersionPick pick = {fields, checkedInOnly, FALSE};
  CScmDispatch versions;
  if (SUCCEEDED(item.Fetch(L"Versions", CScmVariant(kVssFlagRecursNo), &versions)))
    versions.Enumerate(ReadVersionFields, &pick);
  if (found) *found = pick.found;
}

// Appends the records of a project's items, those of subprojects first. A project with a.c and a
// subproject S holding b.c yields b.c, then a.c and S, because own is appended after the loop has
// recursed.
int CNxdSCMAdpVSSApp::ListProjectItems(const CScmDispatch& project, CStringArray* list) {
  CScmDispatch items;
  CScmVariant count;
  if (FAILED(project.Fetch(L"Items", CScmVariant(false), &items)) || FAILED(items.Call(L"Count", &count))) return 0;
  CStringArray own;
  // Automation collections count from 1, so the last index equals Count.
  for (long i = 1; i <= count.AsLong(); ++i) {
    CScmDispatch item;
    if (FAILED(items.Fetch(L"Item", CScmVariant(i), &item))) continue;
    CScmVariant local;
    CString localPath = SUCCEEDED(item.Call(L"LocalSpec", &local)) ? local.AsText() : CString();
    CString fields[kVssStatusFields];
    VssDefaultFields(fields, localPath, localPath.IsEmpty() ? CString() : MapToSpec(localPath));
    FillRecord(item, fields, FALSE, nullptr);
    own.Add(VssStatusRecord(fields));
    // Called for files too; where the Items or Count call fails, it returns 0 and adds nothing,
    // and that result is ignored.
    if (g_vssOptions[VSS_OPT_RECURSIVE]) ListProjectItems(item, list);
  }
  list->Append(own);
  return 1;
}

// The list is both input and output: paths come in, status records go out, and paths without an
// item are dropped.
int CNxdSCMAdpVSSApp::GetItemStatusList(CString*, CStringArray* list) {
  if (!list || !ConnectDatabase() || list->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CStringArray records;
  BOOL single = list->GetSize() == 1;
  for (INT_PTR i = 0; i < list->GetSize(); ++i) {
    CString path = list->GetAt(i), spec;
    CScmDispatch item;
    if (path.IsEmpty() || !ItemOf(path, &item, &spec)) continue;
    // With the dialogs off, a single path is taken as a project to be listed, and its contents
    // replace the list. The path itself gets no record.
    if (single && !g_vssOptions[VSS_OPT_CHECKING]) {
      list->RemoveAll();
      return ListProjectItems(item, list);
    }
    CString fields[kVssStatusFields];
    VssDefaultFields(fields, path, spec);
    FillRecord(item, fields, FALSE, nullptr);
    records.Add(VssStatusRecord(fields));
  }
  list->Copy(records);
  return SCM_DONE;
}

// Works like GetItemStatusList, but describes the first version enumerated that was checked in or
// created, and leaves out items that have none. With no record at all the list ends up empty and
// the result is SCM_NOT_SUPPORTED.
int CNxdSCMAdpVSSApp::GetItemVersionList(CString*, CStringArray* list) {
  if (!list || !ConnectDatabase() || list->GetSize() == 0) return SCM_NOT_SUPPORTED;
  CStringArray records;
  for (INT_PTR i = 0; i < list->GetSize(); ++i) {
    CString path = list->GetAt(i), spec;
    CScmDispatch item;
    if (path.IsEmpty() || !ItemOf(path, &item, &spec)) continue;
    CString fields[kVssStatusFields];
    VssDefaultFields(fields, path, spec);
    BOOL found = FALSE;
    FillRecord(item, fields, TRUE, &found);
    if (found) records.Add(VssStatusRecord(fields));
  }
  list->Copy(records);
  return records.GetSize() ? SCM_DONE : SCM_NOT_SUPPORTED;
}
