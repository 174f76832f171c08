// The Subversion adaptor's operations: the list operations with their
// dialogs, the import of a new project, the procedures for one item, the
// comparisons, and removal.
//
// A check-out is a lock: checking a file out brings the repository's latest
// version and locks it; checking it in commits it (which releases the lock)
// or, when nothing changed, unlocks it; undoing a check-out brings back the
// latest version and unlocks it.
#include "SvnAdaptor.h"
#include "SvnDialogs.h"
#include "ScmCompare.h"
#include "ScmPaths.h"

#include <memory>

namespace {

// The values index kErrorTexts, so the order here and there must stay the same: kCheckOut is 1 and
// picks the "lock error" text.
enum ListOperation { kUpdate, kCheckOut, kCheckIn, kUndoCheckOut, kAdd };

const wchar_t* const kErrorTexts[] = {
    L"update error : %s \r\n \"%s\"",
    L"lock error : %s \r\n \"%s\"",
    L"unlock error : %s \r\n \"%s\"",
    L"\r\n Unlock error : %s \r\n \"%s\"",
    L"\r\n Add to Sourcecontrol error : %s \r\n \"%s\"",
};

const wchar_t kCommentNotWritten[] = L"The comment could not be written to a file. Nothing was sent.";
const wchar_t kImportError[] = L"\r\nImport Project error : %s \r\n \"%s\"";
const wchar_t kRemoveError[] = L"\r\nRemove From SourceControl error : %s \r\n \"%s\"";
const wchar_t kCheckOutCritical[] = L"\r\n CheckOut critical Error!!! : Failed  to rename original file!!! [%s] >> [%s]";
const wchar_t kUndoCritical[] = L"\r\n Undo CheckOut critical Error!!! : Failed  to rename original file!!! [%s] >> [%s]";
const wchar_t kCopyNotStarted[] = L"\r\nShow Differences Error : Failed  to create the Temporary File.";
const wchar_t kCopyMissing[] = L"\r\nShow Differences Error : Failed  to create the Temporary File";
const wchar_t kCopyNotDeleted[] = L"\r\nShow Differences Error : Failed  to delete the Temporary File.";

#ifdef __FILE_NAME__
#define SVN_SOURCE_NAME __FILE_NAME__
#else
#define SVN_SOURCE_NAME "SvnOperations.cpp"
#endif

// The format must hold exactly two %s, as the arguments are not checked against it. The texts
// passed here take svn's answer and a path or URL, or the two paths of a failed rename.
CString Formatted(LPCWSTR format, LPCWSTR a, LPCWSTR b) {
  CString text;
  text.Format(format, a, b);
  return text;
}

std::unique_ptr<CSvnFileListDialog> DialogOf(int operation) {
  switch (operation) {
    case kUpdate: return std::make_unique<CDlgGetLastVersion>();
    case kCheckOut: return std::make_unique<CDlgCheckOut>();
    case kCheckIn: return std::make_unique<CDlgCheckIn>();
    case kUndoCheckOut: return std::make_unique<CDlgUndoCheckOut>();
    default: return std::make_unique<CDlgAddToSourceControl>();
  }
}

// A copy of path (beside it) with the prefix before its name.
CString CopyBeside(LPCWSTR path, const CString& prefix) {
  // The prefix goes before the name and not before the whole path: "C:\work\a.xml" with "Diff_"
  // gives "C:\work\Diff_a.xml". The copy thus lies in the same folder as the file.
  return ScmFolderPart(path) + L"\\" + prefix + ScmNamePart(path);
}

// svn wrote its text and the changed file is still (or again) there.
BOOL Replaced(int ran, const CString& output, LPCWSTR path) {
  return ran && !SvnReportsError(output) && ScmFileExists(path);
}

}  // namespace

// ---------------------------------------------------------------------------
// The list operations

int CNxdSCMAdpSVN::RunListOperation(int operation, CStringArray* paths, CString* message) {
  // Shared path of the list operations: filter the paths, let the user choose, write the comment
  // once, then handle the chosen items one after another.
  if (!paths || paths->IsEmpty()) return SCM_NOT_SUPPORTED;
  if (!EnsureCredentials(paths->GetAt(0))) return SCM_NOT_SUPPORTED;
  std::unique_ptr<CSvnFileListDialog> dialog = DialogOf(operation);
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    const CString& path = paths->GetAt(i);
    BOOL candidate = TRUE;
    // The answers are compared with exactly 0 or 1, so a file whose state is neither is offered
    // for no operation that depends on it. An update takes the paths unfiltered.
    if (operation == kCheckOut) candidate = IsCheckedOutByUser(path) == 0;
    if (operation == kCheckIn || operation == kUndoCheckOut) candidate = IsCheckedOutByUser(path) == 1;
    if (operation == kAdd) candidate = IsInSourceControl(path, nullptr) == 0;
    if (candidate) dialog->Items.Add(path);
  }
  // Only adding skips the dialog when nothing qualifies; the other operations open it with an
  // empty list.
  if (operation == kAdd && dialog->Items.IsEmpty()) return SCM_NOT_SUPPORTED;
  if (dialog->RunModal() != IDOK) return SCM_NOT_SUPPORTED;
  // Items now holds just the checked paths. Undoing with nothing checked counts as done, while the
  // other operations report that nothing happened.
  if (dialog->Items.IsEmpty()) return operation == kUndoCheckOut ? SCM_DONE : SCM_NOT_SUPPORTED;
  CString commentFile;
  if ((operation == kCheckOut || operation == kCheckIn) && !dialog->Comment.IsEmpty()) {
    if (!SvnCommentCanBeWritten(dialog->Comment, message)) return SCM_FAILED;
    // One file serves all the items, so it is deleted only after the loop. It is written before
    // the first svn command, and a failure here therefore leaves every item untouched.
    commentFile = WriteMessageFile(dialog->Comment);
    if (commentFile.IsEmpty()) {
      if (message) *message += kCommentNotWritten;
      return SCM_FAILED;
    }
  }
  int result = SCM_DONE;
  // Stops at the first item that fails; those before it stay done, since nothing is rolled back.
  // An item that returns 1 with a warning, such as a file locked by someone else, does not stop
  // the others.
  for (INT_PTR i = 0; i < dialog->Items.GetSize() && result == SCM_DONE; ++i) {
    const CString& path = dialog->Items[i];
    CString output;
    int done = 0;
    switch (operation) {
      case kUpdate: done = UpdateItem(path, &output, nullptr); break;
      case kCheckOut: done = CheckOutItem(path, commentFile, &output); break;
      case kCheckIn: done = CommitItem(path, commentFile, &output); break;
      case kUndoCheckOut: done = UndoCheckOutItem(path, &output); break;
      default: done = AddItem(path, &output); break;
    }
    if (!done) {
      if (message) *message += Formatted(kErrorTexts[operation], output, path);
      result = SCM_NOT_SUPPORTED;
    } else if (message) {
      *message += output;
    }
  }
  if (!commentFile.IsEmpty()) DeleteFileW(commentFile);
  return result;
}

int CNxdSCMAdpSVN::GetLatestVersion(CStringArray* paths, CString* message) {
  return RunListOperation(kUpdate, paths, message);
}

int CNxdSCMAdpSVN::CheckOut(CStringArray* paths, CString* message, int, int) {
  return RunListOperation(kCheckOut, paths, message);
}

int CNxdSCMAdpSVN::CheckIn(CStringArray* paths, CString* message, int, int) {
  return RunListOperation(kCheckIn, paths, message);
}

int CNxdSCMAdpSVN::UndoCheckOut(CStringArray* paths, CString* message, int, int) {
  return RunListOperation(kUndoCheckOut, paths, message);
}

int CNxdSCMAdpSVN::AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int) {
  if (!paths || paths->IsEmpty()) return SCM_NOT_SUPPORTED;
  if (!ImportOffered) {
    // Only the first call of the adaptor's life considers the import.
    CString failure;
    const int versioned = IsInSourceControl(StartXmlPath, &failure);
    // Without an answer ImportOffered stays unset, so the next call asks again.
    if (versioned == kSvnNoAnswer) {
      // Whether the project needs the import is not known: nothing is added.
      SvnMessageBox(failure, MB_OK | MB_ICONERROR);
      return 0;
    }
    // Set before the import runs, so a declined or failed import is not offered a second time.
    // This call then ends without adding anything.
    ImportOffered = 1;
    if (versioned == 0) {
      CString local;
      if (!ImportProject(StartXmlPath, &local)) {
        if (!local.IsEmpty()) SvnMessageBox(local, MB_OK | MB_ICONERROR);
        return SCM_NOT_SUPPORTED;
      }
    }
  }
  if (checkedOut) *checkedOut = 0;
  return RunListOperation(kAdd, paths, message);
}

int CNxdSCMAdpSVN::RemoveFromSourceControl(CString path, CString* message, int, int) {
  if (!EnsureCredentials(path)) return SCM_NOT_SUPPORTED;
  CString output;
  // Without force the removal is also committed, so it reaches the repository at once.
  int removed = RemoveItem(path, &output, 0);
  if (message) *message += output;
  return removed ? SCM_DONE : SCM_NOT_SUPPORTED;
}

int CNxdSCMAdpSVN::ShowDifferences(CString path, CString* message) {
  return ShowRevisionDifferences(path, message, L"HEAD");
}

// ---------------------------------------------------------------------------
// The import of a project that is not yet in the repository

int CNxdSCMAdpSVN::ImportProject(LPCWSTR path, CString* output) {
  // Three steps that build on each other: make the project's folder in the repository, check it
  // out over the local project folder, then add the project file. A failure ends the import but
  // does not undo the steps before it.
  if (!EnsureCredentials(path)) return 0;
  if (SvnMessageBox(L"This project does not exist in the SVN repository.\r\nDo you want import this project to SVN "
                    L"repository?",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  CDlgImport dialog;
  dialog.ImportUser = CurrentUser;
  dialog.ImportPassword = CurrentPassword;
  dialog.ImportUrl = CurrentRepository;
  if (dialog.RunModal() != IDOK) return 0;
  CString commentFile;
  if (!dialog.ImportComment.IsEmpty()) {
    if (!SvnCommentCanBeWritten(dialog.ImportComment, output)) return 0;
    commentFile = WriteMessageFile(dialog.ImportComment);
    // Never an import without the comment that the user gave.
    if (commentFile.IsEmpty()) {
      *output += kCommentNotWritten;
      return 0;
    }
  }
  CString projectUrl = dialog.ImportUrl + L"/" + SvnProjectFolderName(path);

  SvnTool svn = Tool();
  CString local;
  BOOL made = RunSvn(svn, svncmd::MakeFolder(svn, projectUrl, commentFile), &local);
  // The comment belongs to the making of the folder alone. Its file is deleted before the result
  // is looked at, so it goes on failure as well.
  if (!commentFile.IsEmpty()) DeleteFileW(commentFile);
  if (!made || SvnReportsError(local)) {
    *output = Formatted(kImportError, local, projectUrl);
    return 0;
  }
  *output += local;
  local.Empty();
  if (!CheckOutInto(projectUrl, ProjectFolder, &local)) {
    *output = Formatted(kImportError, local, path);
    return 0;
  }
  local.Empty();
  if (!AddItem(path, &local)) {
    *output = Formatted(kImportError, local, path);
    return 0;
  }
  // Recorded only after all steps succeeded, so a half-finished import leaves no mapping behind.
  if (!CurrentRepository.IsEmpty()) WriteWorkingFolderMapping(CurrentRepository, projectUrl, ProjectFolder);
  return 1;
}

// ---------------------------------------------------------------------------
// The procedures for one item

int CNxdSCMAdpSVN::UpdateItem(LPCWSTR path, CString* output, LPCWSTR revision) {
  // A null revision asks for the latest version. The output pointer must be valid, as it is read
  // and written without a test.
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnTool svn = Tool();
  CString previous = *output;
  if (RunSvn(svn, svncmd::Update(svn, path, revision), output)) {
    // svn counts an update that leaves conflicts as a success, so its text has to be examined as
    // well.
    if (!SvnUpdateLeftConflicts(*output)) return 1;
    // The file now holds both changes with conflict marks: not up to date.
    CString text = *output;
    output->Format(L"%hs(%d): update error : %s \r\n \"%s\"", SVN_SOURCE_NAME, __LINE__, (LPCWSTR)text, path);
    return 0;
  }
  output->Format(L"%hs(%d): update error : %s \r\n \"%s\"", SVN_SOURCE_NAME, __LINE__, (LPCWSTR)previous, path);
  return 0;
}

// Gives 1 only when svn ran well and printed no difference. A diff that failed gives 0 like a real
// difference, so callers treat 0 as "may differ".
int CNxdSCMAdpSVN::DiffWithHead(LPCWSTR path, CString* output) {
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnTool svn = Tool();
  return RunSvn(svn, svncmd::DiffWithHead(svn, path), output) && output->IsEmpty() ? 1 : 0;
}

// Moves the file away and lets the update bring it back, since svn restores a file missing from
// the working copy. The user's version exists only under the moved name until the update has
// proved itself.
int CNxdSCMAdpSVN::ReplaceByLatest(LPCWSTR path, CString* output, LPCWSTR criticalFormat, BOOL keepAside,
                                   CString* aside) {
  CString moved;
  if (!RenameAside(path, &moved)) return 0;
  CString local;
  int ran = UpdateItem(path, &local, nullptr);
  if (!Replaced(ran, local, path)) {
    // The latest version did not come: the user's file goes back in place.
    DeleteFileW(path);
    if (!MoveFileW(moved, path)) *output = Formatted(criticalFormat, moved, path);
    else *output = local;
    return 0;
  }
  // With keepAside the caller learns the kept file's name through aside; otherwise the old version
  // is deleted for good.
  if (keepAside) {
    if (aside) *aside = moved;
  } else {
    DeleteFileW(moved);
  }
  return 1;
}

// Brings the file to the latest version first and locks it last, because svn refuses to lock a
// file that is out of date.
int CNxdSCMAdpSVN::CheckOutItem(LPCWSTR path, LPCWSTR commentFile, CString* output) {
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnInfoRecord info;
  if (GetInfo(path, &info, output) != 1) return 0;
  // A lock held by someone else is a warning and returns 1, so that a list operation goes on with
  // its other files. The names are compared without regard to case.
  if (!info.LockOwner.IsEmpty() && info.LockOwner.CompareNoCase(CurrentUser) != 0) {
    output->Format(L" CheckOut Warning: <%s> is already Checkout by another user(%s)", path, (LPCWSTR)info.LockOwner);
    return 1;
  }
  CString note;
  SvnTool svn = Tool();
  if (!DiffWithHead(path, output)) {
    // A file that only lags behind is replaced as it is; one that is missing
    // holds nothing of the user's to ask about. Any other (changes of the
    // user's own, or a status svn did not give in the form read here) is
    // replaced only when the user agrees, and is kept.
    CString status;
    BOOL unchanged = RunSvn(svn, svncmd::Status(svn, path), &status) && SvnStatusShowsNoLocalChange(status);
    // TRUE only for an existing file that svn did not show as unchanged. If the status command
    // itself fails, the file counts as changed, and the user is asked.
    BOOL changed = !unchanged && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    if (changed) {
      CString question;
      question.Format(L"The file\r\n%s\r\nhas changes that are not in the repository.\r\nReplace it by the "
                      L"repository's latest version? Your file is kept beside it.",
                      path);
      if (SvnMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        output->Format(L" CheckOut Warning: <%s> has local changes and was not checked out", path);
        return 1;
      }
    }
    CString aside;
    if (!ReplaceByLatest(path, output, kCheckOutCritical, changed, &aside)) return 0;
    // Only a file that may hold the user's changes is kept, so aside is empty for one that was
    // merely outdated. The note is added after the lock, whose command also writes to output.
    if (!aside.IsEmpty()) note.Format(L"\r\n Your changed file is kept as <%s>", (LPCWSTR)aside);
  }
  if (!RunSvn(svn, svncmd::Lock(svn, path, commentFile), output) || SvnReportsError(*output)) return 0;
  *output += note;
  return 1;
}

// An empty answer from svn commit means that there was nothing to send. Since only a real commit
// releases the lock, an unchanged file needs the separate unlock.
int CNxdSCMAdpSVN::CommitItem(LPCWSTR path, LPCWSTR commentFile, CString* output) {
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnTool svn = Tool();
  if (!RunSvn(svn, svncmd::Commit(svn, path, commentFile), output) || SvnReportsError(*output)) return 0;
  if (!output->IsEmpty()) return 1;
  // Nothing was committed: the lock is given back on its own.
  return RunSvn(svn, svncmd::Unlock(svn, path), output) && !SvnReportsError(*output) ? 1 : 0;
}

int CNxdSCMAdpSVN::UndoCheckOutItem(LPCWSTR path, CString* output) {
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnInfoRecord info;
  if (GetInfo(path, &info, output) != 1) return 0;
  // A file that is only scheduled for addition has no repository version to return to. The warning
  // returns 1, so the rest of a list is still handled.
  if (info.Schedule.CompareNoCase(kSvnScheduleAdded) == 0) {
    output->Format(L" Undo CheckOut Warning: It's not allowed Undo Checkout to added file <%s>", path);
    return 1;
  }
  // A file equal to HEAD is left in place and only unlocked. Otherwise the latest version replaces
  // it and the user's edits are discarded, as keepAside is FALSE. If the replacement fails, the
  // lock stays.
  if (!DiffWithHead(path, output) && !ReplaceByLatest(path, output, kUndoCritical, FALSE, nullptr)) return 0;
  SvnTool svn = Tool();
  return RunSvn(svn, svncmd::Unlock(svn, path), output) && !SvnReportsError(*output) ? 1 : 0;
}

// Walks up from the path and collects folders until it meets one under source control, so the
// deepest comes first. For "C:\work\a\b\f.xml" with "C:\work" versioned it collects "C:\work\a\b"
// and then "C:\work\a", and returns 2. Without an answer from svn the result is kSvnNoAnswer, and
// the partly filled list must not be used.
int CNxdSCMAdpSVN::CollectUnversionedParents(LPCWSTR path, CStringArray* folders, CString* failure) {
  folders->RemoveAll();
  CString rest = path ? path : L"";
  for (int backslash = rest.ReverseFind(L'\\'); backslash > 0; backslash = rest.ReverseFind(L'\\')) {
    rest = rest.Left(backslash);
    const int versioned = IsInSourceControl(rest, failure);
    if (versioned == kSvnNoAnswer) return kSvnNoAnswer;
    if (versioned) break;
    folders->Add(rest);
  }
  return (int)folders->GetSize();
}

int CNxdSCMAdpSVN::AddItem(LPCWSTR path, CString* output) {
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnTool svn = Tool();
  CStringArray folders;
  if (CollectUnversionedParents(path, &folders, output) == kSvnNoAnswer) return 0;
  // Runs backwards to go from the outermost folder inwards, since svn can add a folder only below
  // one that is already versioned. Each folder is committed before the next, so a later failure
  // leaves the outer ones in the repository.
  for (INT_PTR i = folders.GetSize() - 1; i >= 0; --i) {
    CString local;
    if (!RunSvn(svn, svncmd::AddFolder(svn, folders[i]), &local) || !CommitItem(folders[i], nullptr, &local)) {
      *output = local;
      return 0;
    }
  }
  if (!RunSvn(svn, svncmd::Add(svn, path), output)) return 0;
  CString local;
  // Adding only schedules the file; the commit is what puts it into the repository.
  if (!CommitItem(path, nullptr, &local)) {
    *output = local;
    return 0;
  }
  *output += local;
  return 1;
}

// Takes the item out of source control, commits that and then deletes the local file.
int CNxdSCMAdpSVN::RemoveItem(LPCWSTR path, CString* output, int force) {
  if (!path || !*path || !EnsureCredentials(path)) return 0;
  SvnTool svn = Tool();
  CString local;
  if (!RunSvn(svn, svncmd::Remove(svn, path, force), &local)) {
    *output = Formatted(kRemoveError, local, path);
    return 0;
  }
  *output += local;
  // The local file goes only once svn has taken it out of source control.
  if (SvnReportsError(local)) return 0;
  // With force the commit is skipped. The comparisons use this to get rid of their temporary
  // copies without sending anything to the repository.
  if (!force) {
    local.Empty();
    if (!RunSvn(svn, svncmd::Commit(svn, path, nullptr), &local)) {
      *output = Formatted(kRemoveError, local, path);
      return 0;
    }
    *output += local;
    if (SvnReportsError(local)) return 0;
  }
  if (DeleteFileW(path)) return 1;
  *output = L"\r\nRemove From SourceControl Warning : Failed  to delete local file";
  return 0;
}

// On success svn's text is appended to output; on failure output is replaced by the formatted
// error.
int CNxdSCMAdpSVN::CheckOutInto(LPCWSTR url, LPCWSTR folder, CString* output) {
  if (!folder || !*folder || !EnsureCredentials(folder)) return 0;
  SvnTool svn = Tool();
  CString local;
  if (RunSvn(svn, svncmd::CheckOutInto(svn, url, folder, TRUE), &local) && !SvnReportsError(local)) {
    *output += local;
    return 1;
  }
  *output = Formatted(kImportError, local, folder);
  return 0;
}

// ---------------------------------------------------------------------------
// Comparisons

namespace {

// The copy of path at revision: 1 made, else 0 with the reason in output.
int MakeRevisionCopy(const SvnTool& svn, LPCWSTR path, LPCWSTR revision, LPCWSTR copy, CString* output) {
  CString local;
  BOOL ran = FALSE;
  // The last argument tells a command that could not be started from one that ran and failed,
  // which get different messages.
  int copied = RunSvn(svn, svncmd::CopyAtRevision(svn, revision, path, copy), &local, &ran);
  if (!ran) {
    *output = kCopyNotStarted;
    return 0;
  }
  // Success reported by svn is not enough; the copy must really be on disk, as the comparison
  // opens it next.
  if (!copied || !ScmFileExists(copy)) {
    *output = kCopyMissing;
    return 0;
  }
  return 1;
}

}  // namespace

int CNxdSCMAdpSVN::CompareRevisions(LPCWSTR path, CString* output, LPCWSTR firstRevision, LPCWSTR secondRevision) {
  if (!path || !*path) return 0;
  // Refused credentials leave output untouched. CDlgShowHistory relies on this to tell a cancelled
  // sign-in from a failure that has a reason to show.
  if (!EnsureCredentials(path)) return SCM_NOT_SUPPORTED;
  SvnTool svn = Tool();
  // The revision in the prefix keeps the two copies apart: revisions 12 and 15 of "a.xml" become
  // "R12_a.xml" and "R15_a.xml" in the file's own folder.
  CString first = CopyBeside(path, CString(L"R") + firstRevision + L"_");
  CString second = CopyBeside(path, CString(L"R") + secondRevision + L"_");
  if (!MakeRevisionCopy(svn, path, firstRevision, first, output)) return 0;
  if (!MakeRevisionCopy(svn, path, secondRevision, second, output)) {
    CString ignored;
    // The first copy is taken back when the second cannot be made. Its text goes to a separate
    // string, so the reason already in output survives.
    RemoveItem(first, &ignored, 1);
    return 0;
  }
  ScmShowComparison(first, second, nullptr, TRUE);
  CString local;
  // The copies are removed as soon as the comparison call returns, so nothing may need them after
  // that.
  if (!RemoveItem(first, &local, 1) || !RemoveItem(second, &local, 1)) {
    *output = kCopyNotDeleted;
    return 0;
  }
  return 1;
}

// Compares the working file itself with one temporary copy at the given revision. Unlike
// CompareRevisions, it reports with the SCM_ codes, and message may be null.
int CNxdSCMAdpSVN::ShowRevisionDifferences(CString path, CString* message, CString revision) {
  if (!EnsureCredentials(path)) return SCM_NOT_SUPPORTED;
  SvnTool svn = Tool();
  CString copy = CopyBeside(path, L"Diff_");
  CString text;
  if (!MakeRevisionCopy(svn, path, revision, copy, &text)) {
    if (message) *message = text;
    return SCM_NOT_SUPPORTED;
  }
  ScmShowComparison(path, copy, nullptr, TRUE);
  CString local;
  if (!RemoveItem(copy, &local, 1)) {
    if (message) *message = kCopyNotDeleted;
    return SCM_NOT_SUPPORTED;
  }
  return SCM_DONE;
}
