// The CVS adaptor's operations and the routines they share.
#include "CvsOperations.h"
#include "CvsAdaptor.h"
#include "CvsCommand.h"
#include "CvsDialogs.h"
#include "CvsOutput.h"
#include "ScmAutomation.h"
#include "ScmCompare.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"
#include "ScmRegistry.h"

#include <string>

namespace {

// CreateProject tries this many temporary folder names at most.
constexpr int kMaxTemporaryFolders = 100;

// Binds the current executable to a root. The operations build this once before their loops, so
// the commands for all files of one operation share the same executable and root.
CvsTool Tool(LPCWSTR root) { return CvsTool(CvsExe(), root); }

// System messages usually end in a line break; it is trimmed so that the text can stand inside a
// longer line.
CString SystemText(DWORD error) {
  CString result = ScmSystemErrorText((HRESULT)error);
  result.TrimRight();
  return result;
}

// Does nothing without a message. Both strings are passed to Format regardless, so a format with a
// single %s, as in AddPath, simply ignores the second.
void AppendFormatted(CString* message, LPCWSTR format, const CString& a, const CString& b) {
  if (!message) return;
  CString text;
  text.Format(format, (LPCWSTR)a, (LPCWSTR)b);
  *message += text;
}

// A file whose attributes cannot be read counts as read-only here. Callers that need the file to
// exist must also ask ScmFileExists, as EditFile does.
BOOL IsReadOnlyOrMissing(LPCWSTR path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
}

// What an update prints when it did not bring the file up to date.
BOOL UpdateFailed(const CString& output) {
  return output.Find(L"aborted]") >= 0 || output.Find(L"conflicts found in") >= 0;
}

// 1 when cvs committed (exit code 0); ran tells whether cvs ran at all.
int CommitWithComment(const CvsTool& cvs, LPCWSTR comment, LPCWSTR relativePath, LPCWSTR folder, CString* output,
                      BOOL* ran = nullptr) {
  // Cleared first, so that it is also FALSE when the comment file cannot be written and cvs is
  // never started.
  if (ran) *ran = FALSE;
  CString file = WriteCvsCommentFile(comment);
  if (file.IsEmpty()) {
    *output = L"The comment could not be written to a file.";
    return 0;
  }
  int committed = RunCvs(cvscmd::Commit(cvs, file, relativePath), folder, output, nullptr, ran);
  // The comment file is needed just for the run and is deleted whether or not the commit
  // succeeded.
  DeleteFileW(file);
  return committed;
}

// RemoveDirectoryW removes empty folders only, so a folder that still holds something is left in
// place.
void RemoveFolderIfThere(const CString& folder) {
  if (ScmFolderExists(folder)) RemoveDirectoryW(folder);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared routines

int FileStatus(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath) {
  CString output;
  if (!RunCvs(cvscmd::Status(Tool(root), relativePath), workingFolder, &output)) return CVS_STATUS_NOT_RUN;
  return CvsStatusOfOutput(output);
}

// Gives exactly 1 or 0, also when the status could not be obtained; CheckIn compares the result
// with 1.
int IsModified(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath) {
  return CvsStatusIsModified(FileStatus(root, workingFolder, relativePath)) ? 1 : 0;
}

// Answers from the local CVS\Entries file without running cvs. A folder is looked up in its own
// Entries, a file in that of its parent: for C:\work\app\main.c the name main.c is sought in
// C:\work\app\CVS\Entries.
int IsInEntries(LPCWSTR path) {
  BOOL folder = ScmFolderExists(path);
  CString target = ScmWithoutBackslash(path);
  CString entries = folder ? target + L"\\CVS\\Entries" : ScmJoinPath(ScmFolderPart(target), L"CVS\\Entries");
  DWORD error = 0;
  CString text = ScmReadUtf8OrAnsiFile(entries, &error);
  if (error) {
    CString line;
    // __FILE__ is a narrow string, so it needs %hs inside this wide format.
    line.Format(L"%hs(%d): Fail to open file: %s, %s.\n", __FILE__, __LINE__, (LPCWSTR)entries,
                (LPCWSTR)SystemText(error));
    OutputDebugStringW(line);
    return 0;
  }
  // For a folder it is enough that its Entries file could be read; no name is looked up.
  if (folder) return 1;
  text.TrimRight();
  return CvsEntriesHold(text, ScmNamePart(target)) ? 1 : 0;
}

// Looks for cvs's own phrase in the output. 0 stands both for a module that is not listed and for
// a run that failed.
int ModuleExists(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR module) {
  CString output;
  if (!RunCvs(cvscmd::ModuleExists(Tool(root), module), workingFolder, &output)) return 0;
  return output.Find(L"Listing module") >= 0 ? 1 : 0;
}

// The root is taken by value so that an empty one can be replaced by the stored setting without
// changing the caller's. The result is empty when cvs fails.
CString GetRevision(LPCWSTR relativePath, BOOL repository, LPCWSTR cvsExe, CString root, LPCWSTR workingFolder) {
  if (root.IsEmpty()) ReadCvsSettings(&root, nullptr);
  CString output;
  if (!RunCvs(cvscmd::RevisionQuery(CvsTool(cvsExe, root), relativePath), workingFolder, &output)) return CString();
  return CvsRevisionOfStatus(output, repository);
}

int FetchRevision(LPCWSTR cvsExe, LPCWSTR root, LPCWSTR workingFolder, LPCWSTR revision, LPCWSTR relativePath,
                  LPCWSTR path, CString* output) {
  CString text;
  int ran = RunCvs(cvscmd::OldRevision(CvsTool(cvsExe, root), revision, relativePath), workingFolder, &text, path);
  if (output) *output = text;
  // Both tests are needed: the run must succeed, and the messages must not report an abort by the
  // server. The output is handed over beforehand, so a caller gets cvs's words on failure too.
  return ran && text.Find(L"cvs [server aborted]") < 0;
}

int ShowFileDifferences(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath, CString* message) {
  CString exe = CvsExe();
  // The revision is asked for first because it goes into both the temporary file's name and the
  // fetch command. If the query fails it is empty, which is caught after the fetch.
  CString revision = GetRevision(relativePath, TRUE, exe, root, workingFolder);
  CString oldFile = GetTempFilesFolder(1) + L"Diff_" + revision + L"_" + ScmNamePart(relativePath);
  CString output;
  BOOL ran = FALSE;
  int fetched = RunCvs(cvscmd::OldRevision(CvsTool(exe, root), revision, relativePath), workingFolder, &output,
                       oldFile, &ran);
  // The fetch calls RunCvs directly because ran separates a cvs that never started, reported with
  // a heading, from one that refused, whose output is passed on unchanged.
  if (!ran) {
    if (message) message->Format(L"\r\nShow Differences Error : %s", (LPCWSTR)output);
    DeleteFileW(oldFile);
    return SCM_NOT_SUPPORTED;
  }
  if (!fetched || revision.IsEmpty() || output.Find(L"cvs [server aborted]") >= 0) {
    if (message) *message = output;
    DeleteFileW(oldFile);
    return SCM_NOT_SUPPORTED;
  }
  // Here the working file is the first side and the repository's revision the second; the history
  // dialog puts the fetched revision first.
  ScmShowComparison(ScmJoinPath(workingFolder, relativePath), oldFile, workingFolder, TRUE);
  DeleteFileW(oldFile);
  return SCM_DONE;
}

int EditFile(LPCWSTR root, BOOL edit, LPCWSTR workingFolder, LPCWSTR relativePath, CString* refusal) {
  CString folderPart = ScmFolderPart(relativePath);
  CString folder = ScmJoinPath(workingFolder, folderPart);
  CString name = ScmNamePart(relativePath);
  CString full = ScmJoinPath(folder, name);
  CString output;
  int ran = RunCvs(cvscmd::Edit(Tool(root), name, edit), folder, &output);
  if (refusal) *refusal = output;
  // An edit is done when cvs agreed and the file became writable; an unedit
  // when cvs said nothing and the file is read-only again.
  if (edit) return ran && ScmFileExists(full) && !IsReadOnlyOrMissing(full) ? 1 : 0;
  if (!ran || !output.IsEmpty()) return 0;
  // IsReadOnlyOrMissing is also true for a file that is gone, so its existence is checked
  // separately.
  return IsReadOnlyOrMissing(full) && ScmFileExists(full) ? 1 : 0;
}

// The names are resolved in the given folder, so they carry no path. Empty output means that there
// are no edits to show and gives 0, without a dialog or a message.
int ShowEditors(LPCWSTR root, LPCWSTR folder, const CStringArray& names, CString* message, CStringArray* result) {
  CString output;
  if (!RunCvs(cvscmd::Editors(Tool(root), names), folder, &output)) {
    if (message) *message += output;
    return 0;
  }
  if (output.IsEmpty()) return 0;
  return CvsShowEditorsDialog(output, result);
}

// Adds and commits one file or folder, after first adding those of its parent folders that cvs
// does not know yet. A path without a backslash is refused, which also ends the recursion: a
// top-level module comes into being through CreateProject, not here.
int AddPath(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath, CString* message, LPCWSTR comment) {
  CString relative = relativePath ? relativePath : L"";
  if (relative.Find(L'\\') < 0) return 0;
  CString folderPart = ScmFolderPart(relative);
  CString name = ScmNamePart(relative);
  CString folder = ScmJoinPath(workingFolder, folderPart);
  CString projectName = g_pCvsAdaptor ? g_pCvsAdaptor->ProjectName : CString();
  // With project "app" and path "app\src\main.c", a missing app\src\CVS\Entries leads to a call
  // for "app\src". Its parent is the project itself, so the recursion stops there, src is added,
  // and main.c follows.
  if (folderPart.CompareNoCase(projectName) != 0 && !ScmFileExists(folder + L"\\CVS\\Entries")) {
    if (!AddPath(root, workingFolder, folderPart, message, comment)) return 0;
  }
  if (!ScmFolderExists(folder)) return 0;
  CvsTool cvs = Tool(root);
  BOOL isFolder = ScmFolderExists(ScmJoinPath(folder, name));
  // cvs adds a folder to the repository at once but merely schedules a file until it is committed,
  // so the two report success in different words.
  LPCWSTR expected = isFolder ? L"added to the repository" : L"use 'cvs commit' to add this file permanently";
  CString output;
  if (RunCvs(cvscmd::Add(cvs, name), folder, &output) && output.Find(expected) >= 0) {
    CString addition;
    addition.Format(L"Added by NXD (%s)\r\n%s", (LPCWSTR)name, comment ? comment : L"");
    if (CommitWithComment(cvs, addition, name, folder, &output)) {
      // A commit on a folder has no file to check in, so silence or the "Examining" line counts as
      // success. A file must be reported as checked in.
      BOOL committed = isFolder ? (output.IsEmpty() || output.Find(L"cvs commit: Examining") >= 0)
                                : output.Find(L"Checking in") >= 0;
      if (committed) {
        AppendFormatted(message, L"Success Add To Src : %s\r\n", name, CString());
        return 1;
      }
    }
  }
  if (message) *message += output;
  return 0;
}

// Picks a name that is still free, so a file kept aside earlier is not overwritten:
// Removed_main.c, then Removed_main.c.1, then Removed_main.c.2. The number is put on base, not on
// the last try, so suffixes do not pile up.
CString CvsAsidePath(LPCWSTR path) {
  CString base = GetTempFilesFolder(1) + L"Removed_" + ScmNamePart(path);
  CString aside = base;
  for (int i = 1; GetFileAttributesW(aside) != INVALID_FILE_ATTRIBUTES; ++i) aside.Format(L"%s.%d", (LPCWSTR)base, i);
  return aside;
}

// ---------------------------------------------------------------------------
// The operations

int CNxdScmAdpCVS::GetLatestVersion(CStringArray* paths, CString* message) {
  CString root, folder;
  if (!paths || !Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  CDlgCheckOut dialog(0);
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) dialog.m_paths.Add(ScmRelativePath(paths->GetAt(i), folder));
  // Until the dialog is confirmed the caller's paths stay as they were. Afterwards the list is
  // rebuilt from the files that were really updated, also when a later file fails.
  if (dialog.m_paths.IsEmpty() || dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  // Has to come before Tool(root), which fixes the executable for the whole loop.
  if (CvsExePath.IsEmpty()) LocateCvsExe(nullptr);
  paths->RemoveAll();
  CvsTool cvs = Tool(root);
  for (INT_PTR i = 0; i < dialog.m_checked.GetSize(); ++i) {
    const CString& relative = dialog.m_checked[i];
    CString output;
    BOOL ran = FALSE;
    int updated = RunCvs(cvscmd::Update(cvs, relative), folder, &output, nullptr, &ran);
    // The return value alone is not enough: the output is also searched for an abort or for
    // conflicts.
    if (!updated || UpdateFailed(output)) {
      AppendFormatted(message, L"update error : %s \r\n \"%s\"", output, relative);
      // The first failure ends the loop. The code tells the caller whether cvs ran and failed or
      // could not be run at all.
      return ran ? SCM_FAILED : SCM_NOT_SUPPORTED;
    }
    if (message) *message += output;
    paths->Add(ScmJoinPath(folder, relative));
  }
  return SCM_DONE;
}

int CNxdScmAdpCVS::CheckOut(CStringArray* paths, CString* message, int, int) {
  CString root, folder;
  if (!paths || !Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  CDlgCheckOut dialog(1);
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    // Without a watch, only existing writable files are offered: GetFileAttribute gives 1 for a
    // read-only file and -1 for a missing one, and both are skipped. With a watch all paths are
    // offered.
    if (!Watched && GetFileAttribute(paths->GetAt(i), 0) != 0) continue;
    dialog.m_paths.Add(ScmRelativePath(paths->GetAt(i), folder));
  }
  if (dialog.m_paths.IsEmpty()) {
    if (message) *message = L"File(s) is(are) readolny.";
    return SCM_NOT_SUPPORTED;
  }
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  CvsTool cvs = Tool(root);
  CStringArray toEdit;
  for (INT_PTR i = 0; i < dialog.m_checked.GetSize(); ++i) {
    const CString& relative = dialog.m_checked[i];
    CString output;
    BOOL ran = FALSE;
    int fetched = RunCvs(cvscmd::CheckOutFile(cvs, relative), folder, &output, nullptr, &ran);
    if (!fetched || UpdateFailed(output)) {
      // A refusal or a conflict with the file's own changes: not checked out.
      AppendFormatted(message, L"Checkout error : %s \r\n \"%s\"", output, relative);
      return ran ? SCM_FAILED : SCM_NOT_SUPPORTED;
    }
    CString full = ScmJoinPath(folder, relative);
    // Under a watch a file still read-only after the fetch needs a cvs edit to become writable.
    // Such files are collected and edited once all fetches have succeeded.
    if (Watched && IsReadOnlyOrMissing(full))
      toEdit.Add(relative);
    else
      paths->Add(full);
  }
  if (!toEdit.IsEmpty()) {
    CStringArray names;
    for (INT_PTR i = 0; i < toEdit.GetSize(); ++i) {
      CString refusal;
      if (!EditFile(root, TRUE, folder, toEdit[i], &refusal)) {
        // A refused edit: not checked out, and the file read-only as the watch wants it.
        CString full = ScmJoinPath(folder, toEdit[i]);
        DWORD attributes = GetFileAttributesW(full);
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(full, attributes | FILE_ATTRIBUTE_READONLY);
        AppendFormatted(message, L"Checkout error : %s \r\n \"%s\"", refusal, toEdit[i]);
        return SCM_FAILED;
      }
      names.Add(ScmNamePart(toEdit[i]));
    }
    CString editorsFolder = ScmJoinPath(folder, ScmFolderPart(toEdit[0]));
    // Edited files were not added to paths in the loops above; paths is passed as the result list
    // so that the user's own edits are entered from cvs's answer.
    ShowEditors(root, editorsFolder, names, message, paths);
  }
  return SCM_DONE;
}

int CNxdScmAdpCVS::CheckIn(CStringArray* paths, CString* message, int, int) {
  CString root, folder;
  if (!paths || !Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  CDlgCheckIn dialog(1);
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    CString relative = ScmRelativePath(paths->GetAt(i), folder);
    // This runs cvs status once per file, and unmodified files are dropped without a message. If
    // none remain, the dialog is not shown.
    if (IsModified(root, folder, relative) == 1) dialog.m_paths.Add(relative);
  }
  if (dialog.m_paths.IsEmpty()) return SCM_NOT_SUPPORTED;
  dialog.m_root = root;
  dialog.m_workingFolder = folder;
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  if (message) message->Empty();
  // Checked before the first commit, so an unusable comment leaves the repository untouched.
  if (!CvsCommentCanBeWritten(dialog.m_comment, message)) return SCM_FAILED;
  CvsTool cvs = Tool(root);
  CDlgConflictList conflicts;
  BOOL failed = FALSE;
  for (INT_PTR i = 0; i < dialog.m_checked.GetSize(); ++i) {
    const CString& relative = dialog.m_checked[i];
    CString full = ScmJoinPath(folder, relative);
    CString output;
    BOOL ran = FALSE;
    BOOL committed = CommitWithComment(cvs, dialog.m_comment, relative, folder, &output, &ran);
    // A failure is only noted, and the loop goes on: the remaining files are still committed, and
    // the operation as a whole returns SCM_FAILED at the end.
    if (!committed) failed = TRUE;
    // Must be tested before the general failure branch, since a commit refused with this text can
    // also return 0 and would then never reach the conflict list.
    if (ran && output.Find(L"correct above errors first!") > 0) {
      if (message) *message += output;
      int status = FileStatus(root, folder, relative);
      if (status == 6 || status == 7) conflicts.m_paths.Add(relative);
    } else if (!committed) {
      // Not run, or refused by the server (a verification, a permission):
      // the file stays checked out and the server's words go to the user.
      AppendFormatted(message, L"commit error : %s \r\n \"%s\"", output, relative);
    } else {
      // Gives up the edit that CheckOut took. A file that is already read-only needs none, and the
      // result is not checked because the commit itself has succeeded.
      if (Watched && !IsReadOnlyOrMissing(full)) EditFile(root, FALSE, folder, relative);
      paths->Add(full);
    }
  }
  // Shown once after the loop, so the user sees all conflicts together and the other commits are
  // not held up.
  if (!conflicts.m_paths.IsEmpty()) {
    conflicts.m_root = root;
    conflicts.m_workingFolder = folder;
    conflicts.RunModal();
  }
  return failed ? SCM_FAILED : SCM_DONE;
}

int CNxdScmAdpCVS::AddToSourceControl(CStringArray* paths, CString* message, int*, int) {
  if (!paths) return SCM_NOT_SUPPORTED;
  // Prepare is not used here. The values in use come first, then the stored settings, and Connect
  // is asked only if the root or the folder is still empty; a stored folder never replaces one
  // already set.
  CString root = CvsRoot(), folder = WorkingFolder();
  if (root.IsEmpty()) {
    CString stored;
    if (ReadCvsSettings(&root, &stored) && folder.IsEmpty()) folder = stored;
  }
  if ((root.IsEmpty() || folder.IsEmpty()) && !Connect(&root, &folder)) return SCM_NOT_SUPPORTED;
  CDlgAddSource dialog;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i)
    if (!IsInEntries(paths->GetAt(i))) dialog.m_paths.Add(ScmRelativePath(paths->GetAt(i), folder));
  // All paths being under control already counts as success, not as an error.
  if (dialog.m_paths.IsEmpty()) return SCM_DONE;
  CString first = dialog.m_paths[0];
  int backslash = first.Find(L'\\');
  // The module is the first part of the relative path: "app\src\main.c" gives "app", and a path
  // without a backslash is taken whole.
  CString module = backslash > 0 ? first.Left(backslash) : first;
  // The module has to exist before anything can be added to it, so the project is created before
  // the file list is even shown.
  if (!ModuleExists(root, folder, module) && CreateProject(ProjectName, ProjectFolder, message) != SCM_DONE)
    return SCM_NOT_SUPPORTED;
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  paths->RemoveAll();
  if (!CvsCommentCanBeWritten(dialog.m_comment, message)) return SCM_FAILED;
  for (INT_PTR i = 0; i < dialog.m_checked.GetSize(); ++i) {
    // Stops at the first path that cannot be added; those added before it are already committed
    // and stay in paths.
    if (!AddPath(root, folder, dialog.m_checked[i], message, dialog.m_comment)) return SCM_NOT_SUPPORTED;
    paths->Add(ScmJoinPath(folder, dialog.m_checked[i]));
  }
  return SCM_DONE;
}

int CNxdScmAdpCVS::RemoveFromSourceControl(CString path, CString* message, int, int) {
  CString root, folder;
  if (!Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  // The file is kept aside until cvs has removed it, and comes back when cvs refuses.
  CString aside = CvsAsidePath(path);
  // By default cvs remove refuses a file that is still in the working folder, so it is moved away
  // first. Copying is allowed because the temporary folder may be on another volume, where a plain
  // rename fails.
  if (!MoveFileExW(path, aside, MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)) return SCM_NOT_SUPPORTED;
  CString relative = ScmRelativePath(path, folder);
  CvsTool cvs = Tool(root);
  CString output;
  BOOL scheduled = RunCvs(cvscmd::Remove(cvs, relative), folder, &output) &&
                   output.Find(L"cvs server: use 'cvs commit' to remove this file permanently") >= 0;
  if (scheduled) {
    CString removal;
    removal.Format(L"Removed by NXD (%s)", (LPCWSTR)relative);
    // Only a confirmed commit lets the copy go; until then it is what the file is restored from.
    if (CommitWithComment(cvs, removal, relative, folder, &output) && output.Find(L"Removing") >= 0) {
      DeleteFileW(aside);
      return SCM_DONE;
    }
  }
  if (message) *message += output;
  // The file is put back before the add below, so it is in its place again when cvs cancels the
  // scheduled removal.
  MoveFileExW(aside, path, MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
  if (scheduled) {
    // The removal was scheduled but not committed: take it back.
    CString undo;
    RunCvs(cvscmd::Add(cvs, relative), folder, &undo);
  }
  return SCM_NOT_SUPPORTED;
}

int CNxdScmAdpCVS::ShowDifferences(CString path, CString* message) {
  CString root, folder;
  if (!Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  return ShowFileDifferences(root, folder, ScmRelativePath(path, folder), message);
}

// A file counts as checked out when cvs reports it as modified; its read-only attribute plays no
// part. Without a root and folder the result is SCM_NOT_SUPPORTED instead of 1 or 0.
int CNxdScmAdpCVS::IsCheckedOut(CString path, int) {
  CString root, folder;
  if (!Prepare(root, folder)) return SCM_NOT_SUPPORTED;
  return IsModified(root, folder, ScmRelativePath(path, folder));
}

int CNxdScmAdpCVS::IsInSourceControl(CString path, CString*) { return IsInEntries(path); }

int CNxdScmAdpCVS::GetFileState(CString, CString*) { return 1; }

// 1 is read-only, 0 writable and -1 a null path or unreadable attributes, so callers must not
// treat a nonzero result as read-only.
int CNxdScmAdpCVS::GetFileAttribute(const wchar_t* path, int) {
  DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
}

// Creates the module by importing a newly made empty folder, then checks it out over the project
// folder. The project's own files are not imported; they are added one by one afterwards.
int CNxdScmAdpCVS::CreateProject(CString projectName, CString projectFolder, CString* message) {
  CString root, workingFolder;
  if (!Prepare(root, workingFolder)) return SCM_NOT_SUPPORTED;
  // For "C:\work\app\" the folder is "C:\work\app", the module "app", the parent "C:\work\" and
  // the base "C:\work\app\".
  CString folder = ScmWithoutBackslash(projectFolder);
  CString module = ScmNamePart(folder);
  CString parent = ScmWithBackslash(ScmFolderPart(folder));
  CString base = ScmWithBackslash(folder);

  {
    CScmRegKey setting(HKEY_CURRENT_USER, RegistryKey + kCvsSettingKey, TRUE);
    CString ask = ReadRegString(setting, L"ImportAsk");
    // A missing setting asks, just as FALSE does. The answer is stored only after the question is
    // confirmed, so cancelling leaves the setting alone.
    if (ask.IsEmpty() || ask.CompareNoCase(L"FALSE") == 0) {
      CDlgMsg question;
      question.m_module = module;
      if (question.RunModal() != IDOK) return SCM_NOT_SUPPORTED;
      WriteRegString(setting, REG_SZ, L"ImportAsk", question.m_dontAsk ? L"TRUE" : L"FALSE");
    }
  }

  CString temporary;
  for (int i = 0; i < kMaxTemporaryFolders && temporary.IsEmpty(); ++i) {
    CString candidate;
    candidate.Format(L"%sCVSTempFolder%d", (LPCWSTR)base, i);
    // A name already in use is passed over, so an existing folder is never imported or removed by
    // the clean-up. The loop ends at the first folder it can create.
    if (!ScmFolderExists(candidate) && CreateDirectoryW(candidate, nullptr)) temporary = candidate;
  }
  if (temporary.IsEmpty()) {
    if (message) *message += L"No temporary folder could be made for the import.";
    return SCM_NOT_SUPPORTED;
  }
  CString importFolder = ScmJoinPath(temporary, module);
  if (!CreateDirectoryW(importFolder, nullptr)) importFolder = temporary;
  auto cleanUp = [&]() {
    // The inner folder goes first, because the outer one can be removed only once it is empty.
    if (importFolder != temporary) RemoveFolderIfThere(importFolder);
    RemoveFolderIfThere(temporary);
  };

  CvsTool cvs = Tool(root);
  CString output;
  BOOL ran = FALSE;
  int imported = RunCvs(cvscmd::Import(cvs, module, TRUE), importFolder, &output, nullptr, &ran);
  if (!ran) {
    if (message) *message += output;
    cleanUp();
    return SCM_NOT_SUPPORTED;
  }
  if (message) *message = output;
  // A failed or aborted first import is tried once more with the last argument FALSE. The message
  // is assigned, not appended, so the second try's output replaces the first's.
  if (!imported || output.Find(L"cvs [import aborted]") >= 0) {
    imported = RunCvs(cvscmd::Import(cvs, module, FALSE), importFolder, &output, nullptr, &ran);
    if (!ran) {
      if (message) *message += output;
      cleanUp();
      return SCM_NOT_SUPPORTED;
    }
    if (message) *message = output;
    if (!imported || output.Find(L"cvs [import aborted]") >= 0) {
      cleanUp();
      return SCM_NOT_SUPPORTED;
    }
  }
  cleanUp();
  if (!RunCvs(cvscmd::CheckOutModule(cvs, module), parent, &output)) {
    if (message) *message += output;
    return SCM_NOT_SUPPORTED;
  }
  // The module was checked out below parent, so relative paths must now start there. The new
  // working folder is set for this session and stored under the project's name.
  if (parent.CompareNoCase(WorkingFolder()) != 0) {
    WorkingFolder() = parent;
    CScmRegKey workDir(HKEY_CURRENT_USER, RegistryKey + kCvsWorkDirKey, TRUE);
    WriteRegString(workDir, REG_SZ, projectName, parent);
  }
  return SCM_DONE;
}
