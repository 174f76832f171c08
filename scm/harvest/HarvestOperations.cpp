// The operations of the Harvest adaptor that change or show files: get the
// latest version, check out, check in, undo a check-out, add, remove and
// show the differences.
#include "HarvestAdaptor.h"
#include "HarvestDialogs.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"

#include <qz/QzFile.h>

#include <vector>

namespace {

// Appends a tool's output to the operation's message.
void AppendOutput(CString* message, const CString& output) {
  // Callers that want no text pass null, and the output is dropped.
  if (!message) return;
  *message += message->IsEmpty() ? L"\r\n" : L"\r\n\r\n";
  *message += output;
}

// The files of one folder that go into a single check-in command: items is the ready argument
// text, and firstFile is the path from which the repository path is resolved.
struct FolderGroup {
  CString folder;
  CString items;
  CString firstFile;
};

}  // namespace

// With strip set, a working folder of just "\" counts as none and leads to Connect. The leading
// backslash is removed from a copy, so the stored folder does not change.
BOOL CNxdScmAdpHarvest::HasWorkingDir(BOOL strip) {
  CString folder = WorkingDir();
  if (strip && folder.Left(1) == L"\\") folder = folder.Mid(1);
  if (!folder.IsEmpty()) return TRUE;
  return Connect() != 0;
}

// ---------------------------------------------------------------------------
// Get and check out

int CNxdScmAdpHarvest::CheckOutItems(CString items, CString viewPath, CString targetFolder, int update,
                                     CString* message) {
  // Runs one check-out command for files of one folder. It returns 1 when the tool ran, ended with
  // 0 and printed the success text; an empty item list gives 0 without running anything.
  items.Trim();
  if (items.IsEmpty()) return 0;
  CString process = HarvestProcessOption(update ? CheckOutProcess : BrowseProcess);
  CString command = harvestcmd::CheckOut(Context(), items + L" ", viewPath, process, targetFolder, update);
  // The folder is created before the command runs, because the tool is to write its files there.
  Qz_Dir::MakeDir(targetFolder, 1);
  CString output;
  DWORD code = 0;
  if (!RunCommand(command, &output, WorkFolder, 0, 1, &code)) return 0;
  AppendOutput(message, Masked(output));
  // A tool that ends with another code than 0 did not do it, whatever it printed.
  return code == 0 && output.Find(kHarvestCheckOutDone) >= 0 ? 1 : 0;
}

// Runs one command for each unbroken run of files in the same folder. Files in a, a, b need two
// commands, but a, b, a need three, so a list ordered by folder is cheaper.
int CNxdScmAdpHarvest::FetchByFolders(const CStringArray& files, BOOL update, CString* message, CStringArray* done) {
  CString folder, items;
  auto close = [&]() {
    // No folder has been gathered yet, as on the first file, so there is nothing to run and that
    // is no failure.
    if (folder.IsEmpty()) return TRUE;
    CString repo;
    GetRepositoryPath(&repo, folder, 1);
    // The first failing folder ends the whole operation; the folders after it are not fetched.
    if (!CheckOutItems(items, repo, folder, update, message)) return FALSE;
    // Runs after the fetch, so that the map file takes up the versions and users as the database
    // has them now.
    RefreshMapFile(folder);
    return TRUE;
  };
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    const CString& file = files[i];
    if (file.Find(L'\\') < 0) continue;
    CString fileFolder = ScmFolderPart(file);
    CString item = HarvestItemArgument(ScmNamePart(file));
    if (folder.IsEmpty() || fileFolder.CompareNoCase(folder) != 0) {
      if (!close()) return 0;
      folder = fileFolder;
      items.Empty();
    }
    items += item;
    if (done) done->Add(file);
  }
  // The loop runs a group when the next folder begins, so the last group is still waiting here.
  return close() ? 1 : 0;
}

// Replaces the folders in the list by the files named in their map files, lets the user choose,
// and fetches read-only. Subfolders are not entered, and a folder without a map file adds nothing.
int CNxdScmAdpHarvest::GetLatestVersion(CStringArray* paths, CString* message) {
  if (!paths || !HasWorkingDir(TRUE)) return SCM_NOT_SUPPORTED;
  CStringArray files;
  for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
    const CString& path = paths->GetAt(i);
    if (!ScmFolderExists(path)) {
      // A path that is no existing folder counts as a file if it has a dot after its first
      // character; others are left out.
      if (path.Find(L'.', 1) > 0) files.Add(path);
      continue;
    }
    CString mapPath = MapFilePath(path);
    if (!ScmFileExists(mapPath)) continue;
    CStringArray names;
    HarvestMapItemNames(ScmReadAnsiFile(mapPath), &names);
    for (INT_PTR k = 0; k < names.GetSize(); ++k) files.Add(ScmJoinPath(path, names[k]));
  }
  if (files.IsEmpty()) return SCM_NOT_SUPPORTED;
  CDlgCheckOut dialog;
  dialog.CheckOutMode = 0;
  dialog.Files.Copy(files);
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;

  CWaitCursor wait;
  ShowProgress(L"Get Last Verion");
  // Cleared only after the dialog was confirmed, so cancelling leaves the caller's list as it was.
  // FetchByFolders fills it again from the files chosen in the dialog.
  paths->RemoveAll();
  int fetched = FetchByFolders(dialog.Files, FALSE, message, paths);
  CloseProgress();
  return fetched ? SCM_DONE : SCM_NOT_SUPPORTED;
}

// Works like GetLatestVersion but with the update process, takes no folders apart, and first drops
// the files that are already reserved.
int CNxdScmAdpHarvest::CheckOut(CStringArray* paths, CString* message, int, int) {
  if (!paths || !HasWorkingDir(TRUE)) return SCM_NOT_SUPPORTED;
  CStringArray files;
  {
    // The test for reserved files can run the signature tool for each path. The inner block ends
    // the wait cursor before the dialog opens.
    CWaitCursor wait;
    for (INT_PTR i = 0; i < paths->GetSize(); ++i)
      if (!IsReservedBySignature(paths->GetAt(i), message)) files.Add(paths->GetAt(i));
  }
  if (files.IsEmpty()) return SCM_NOT_SUPPORTED;
  CDlgCheckOut dialog;
  dialog.CheckOutMode = 1;
  dialog.Files.Copy(files);
  if (dialog.RunModal() != IDOK) return SCM_NOT_SUPPORTED;

  CWaitCursor wait;
  ShowProgress(L"Check out");
  paths->RemoveAll();
  int fetched = FetchByFolders(dialog.Files, TRUE, message, paths);
  CloseProgress();
  return fetched ? SCM_DONE : SCM_NOT_SUPPORTED;
}

// ---------------------------------------------------------------------------
// Check in, undo, add

int CNxdScmAdpHarvest::CheckIn(CStringArray* paths, CString* message, int, int) {
  int option = 0;
  return CheckInGroup(paths, message, HARVEST_CHECK_IN, &option) ? SCM_DONE : SCM_NOT_SUPPORTED;
}

int CNxdScmAdpHarvest::UndoCheckOut(CStringArray* paths, CString* message, int, int) {
  int option = 0;
  return CheckInGroup(paths, message, HARVEST_UNDO, &option) ? SCM_DONE : SCM_NOT_SUPPORTED;
}

int CNxdScmAdpHarvest::AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int) {
  int option = 0;
  BOOL done = CheckInGroup(paths, message, HARVEST_ADD, &option);
  // The caller learns here whether the user chose to check the files out after adding; it is 0
  // when the dialog was not confirmed.
  if (checkedOut) *checkedOut = option;
  return done ? SCM_DONE : SCM_NOT_SUPPORTED;
}

// The common path of check-in, undo and add: a dialog gives the files, comment and option, the
// files are grouped by folder, and CheckInItems runs once for each group. It returns TRUE only if
// all groups succeeded.
BOOL CNxdScmAdpHarvest::CheckInGroup(CStringArray* paths, CString* message, int mode, int* option) {
  if (!HasWorkingDir(FALSE)) return FALSE;
  if (option) *option = 0;
  if (!paths) return FALSE;
  CString comment;
  CStringArray files;
  if (mode == HARVEST_ADD) {
    CDlgAddToSrc dialog;
    dialog.Files.Copy(*paths);
    if (dialog.RunModal() != IDOK || dialog.Files.IsEmpty()) return FALSE;
    comment = dialog.Description;
    if (option) *option = dialog.CheckOutAfterAdd;
    files.Copy(dialog.Files);
  } else {
    CDlgCheckIn dialog;
    // Undo uses the same dialog as check-in, with the mode set to 0.
    dialog.CheckInMode = mode == HARVEST_CHECK_IN ? 1 : 0;
    dialog.Files.Copy(*paths);
    if (dialog.RunModal() != IDOK || dialog.Files.IsEmpty()) return FALSE;
    comment = dialog.Description;
    if (option) *option = dialog.KeepOption ? 1 : 0;
    files.Copy(dialog.Files);
  }

  CWaitCursor wait;
  // Files of a folder are brought together even when they are scattered through the list, so a, b,
  // a gives two groups here. Folder names are compared without regard to case.
  std::vector<FolderGroup> groups;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) {
    CString folder = ScmFolderPart(files[i]);
    auto group = groups.begin();
    while (group != groups.end() && group->folder.CompareNoCase(folder) != 0) ++group;
    if (group == groups.end()) {
      groups.push_back(FolderGroup{folder, CString(), files[i]});
      // push_back may move the elements, which makes the old iterator invalid, so it is taken
      // anew.
      group = groups.end() - 1;
    }
    group->items += HarvestItemArgument(HarvestSignatureName(files[i]));
  }
  ShowProgress(L"Check In");
  BOOL all = TRUE;
  for (const FolderGroup& group : groups) {
    CString repo;
    GetRepositoryPath(&repo, group.firstFile, 1);
    // A failed folder does not stop the others; it only turns the overall result to FALSE, while
    // the message collects the output of the commands that ran.
    if (!CheckInItems(group.items, repo, group.folder, mode, comment, message, option ? *option : 0)) all = FALSE;
  }
  CloseProgress();
  return all;
}

// Runs one check-in, undo or add command for files of a single folder. Success needs both an exit
// code of 0 and the success text in the output.
int CNxdScmAdpHarvest::CheckInItems(CString items, CString repositoryPath, CString folder, int mode, CString comment,
                                    CString* message, int option) {
  items.Trim();
  if (items.IsEmpty()) return 0;
  // Undo gets -ro whatever the option is. For check-in and add, a set option gives -uk and a
  // cleared one -ur.
  CString switches = mode == HARVEST_UNDO ? L" -ro" : (option ? L" -uk" : L" -ur");
  if (mode == HARVEST_ADD) {
    // Below the project folder the switches are built from that folder and its repository path;
    // elsewhere from the working folder and Environment.
    BOOL inProject = ScmIsUnderFolder(folder, ProjectFolder);
    CString viewPath = Environment;
    if (inProject) GetRepositoryPath(&viewPath, ProjectFolder, 1);
    switches += harvestcmd::AddSwitches(inProject ? ProjectFolder : WorkingDir(), viewPath);
  }
  CString repo = repositoryPath;
  BOOL chosen = FALSE;
  // When an added file's own folder gave no repository path, the project folder's path is tried;
  // the other modes try the group's folder.
  if (repo.IsEmpty()) GetRepositoryPath(&repo, mode == HARVEST_ADD ? (LPCWSTR)ProjectFolder : (LPCWSTR)folder, 1);
  if (repo.IsEmpty() && mode == HARVEST_ADD) {
    // Declared before the dialog and therefore destroyed after it.
    CHarvestResources resources;
    CDlgAddToOption dialog;
    dialog.LocalPath = folder;
    if (dialog.DoModal() != IDOK) return 0;
    repo = dialog.ViewPath;
    chosen = TRUE;
  }
  CString command =
      harvestcmd::CheckIn(Context(), items + L" ", repo, CheckInProcess, folder, comment) + switches;
  CString output;
  DWORD code = 0;
  if (!RunCommand(command, &output, WorkFolder, 0, 1, &code)) return 0;
  AppendOutput(message, Masked(output));
  // Undo succeeds by the same text: a release that failed is no success.
  if (code != 0 || output.Find(kHarvestCheckInDone) < 0) return 0;
  // A repository path the user picked is stored only after the command succeeded. It is saved with
  // the path as name and the folder as data, the layout LookUpWorkDir searches, so the next call
  // need not ask.
  if (chosen) {
    CScmRegKey workDir(HKEY_CURRENT_USER, WorkDirKey(), TRUE);
    WriteRegString(workDir, REG_SZ, repo, folder);
  } else if (mode == HARVEST_UNDO && !option) {
    // After an undo without the keep option, the files are fetched again read-only. The undo
    // itself is done by then, so the outcome of this fetch does not change the result.
    CheckOutItems(items, repo, folder, 0, message);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Remove and differences

int CNxdScmAdpHarvest::RemoveFromSourceControl(CString path, CString* message, int, int) {
  CWaitCursor wait;
  CString local;
  // Lets the rest of the method write to text without testing whether the caller passed a message.
  CString& text = message ? *message : local;
  if (!IsInSourceControl(path, &text)) {
    text.Empty();
    return SCM_NOT_SUPPORTED;
  }
  CString repo;
  GetRepositoryPath(&repo, path, 1);
  CString output;
  DWORD code = 0;
  int ran = RunCommand(harvestcmd::Remove(Context(), ScmNamePart(path), repo), &output, WorkFolder, 0, 1, &code);
  text += Masked(output);
  // The local file and the map file stay untouched unless the tool ran and ended with 0.
  if (!ran || code != 0) return SCM_NOT_SUPPORTED;
  RefreshMapFile(ScmFolderPart(path));
  DeleteLocalFile(path, &text);
  return SCM_DONE;
}

// Fetches the latest version into the work folder and opens the comparison with a copy of the
// local file. SCM_NOT_SUPPORTED covers a missing id or version, a command that did not run and a
// failed copy; SCM_FAILED means that the fetch ran but brought no file.
int CNxdScmAdpHarvest::ShowDifferences(CString path, CString* message) {
  CWaitCursor wait;
  CString local;
  CString& text = message ? *message : local;
  CString idText, repo;
  GetItemId(&idText, path, 1);
  GetRepositoryPath(&repo, path, 1);
  int itemId = 0;
  CStringArray rows;
  // The order matters: the query needs the parsed id, and rows[0] below needs at least one row.
  if (!HarvestParseId(idText, &itemId) || !RunQuery(harvestsql::LatestVersion(itemId), &rows) || rows.IsEmpty())
    return SCM_NOT_SUPPORTED;
  CString version = GetRowValue(rows[0], L"VERSION");
  // MAX over no versions: nothing to compare with.
  if (version.IsEmpty()) return SCM_NOT_SUPPORTED;
  CString name = ScmNamePart(path);
  CString command = harvestcmd::CompareVersion(Context(), name, repo, version, HarvestProcessOption(BrowseProcess),
                                               WorkFolder);
  // A copy left by an earlier fetch is never compared in place of this one.
  CString fetched = WorkFile(name);
  DeleteLocalFile(fetched, &text);
  CString fetchOutput;
  DWORD code = 0;
  if (!RunCommand(command, &fetchOutput, WorkFolder, 0, 1, &code)) return SCM_NOT_SUPPORTED;
  // The exit code alone is not enough, since the comparison needs the file itself; the tool's
  // output goes to the message as the reason.
  if (code != 0 || !ScmFileExists(fetched)) {
    text += Masked(fetchOutput);
    return SCM_FAILED;
  }
  text.Empty();
  CString copy = CopyForCompare(path, &text);
  if (copy.IsEmpty()) return SCM_NOT_SUPPORTED;
  CString output;
  RunCommand(harvestcmd::Compare(WorkFile(name), copy), &output, WorkFolder, 0, 1);
  return SCM_DONE;
}

// The prefix lets the copy lie beside the fetched version in the same folder, as Copy_a.c next to
// a.c. CDlgHistory::Compare uses it too, and both callers stop on the empty text that a failed
// copy returns.
CString CNxdScmAdpHarvest::CopyForCompare(const CString& localFile, CString* message) {
  CString copy = WorkFile(L"Copy_" + ScmNamePart(localFile));
  // CopyFileW is told not to overwrite, so a copy from an earlier comparison would make it fail.
  DeleteLocalFile(copy, message);
  return CopyFileW(localFile, copy, TRUE) ? copy : CString();
}
