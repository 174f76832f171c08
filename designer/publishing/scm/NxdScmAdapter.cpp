// The designer's source-control client.
#include "NxdScmAdapter.h"

#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <time.h>

#include <algorithm>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"

namespace {

enum ListCommand { kGetLatest, kCheckOut, kCheckIn, kUndoCheckOut, kAdd };
enum ShowCommand { kHistory, kVersionTree, kDifferences };

// Adds a path unless it is empty or already present in any letter case. The first spelling wins:
// after "C:\App\Main.js", adding "c:\app\main.js" changes nothing, so the adaptor is not handed
// the same file twice.
void AddOnce(CStringArray& paths, const CString& path) {
  if (path.IsEmpty()) return;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (paths[i].CompareNoCase(path) == 0) return;
  paths.Add(path);
}

// Ignores case as AddOnce does, so a path that comes back from the adaptor in other letter case
// still matches the one that was sent.
BOOL Contains(const CStringArray& paths, const CString& path) {
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (paths[i].CompareNoCase(path) == 0) return TRUE;
  return FALSE;
}

// Takes off one trailing backslash at most, and leaves an empty string alone. The folder is passed
// by value, so the caller's string is not changed.
CString WithoutTrailingBackslash(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') folder.Truncate(folder.GetLength() - 1);
  return folder;
}

// A "Url" attribute of a child of the Start XML's ConnectGroup, made
// absolute against the Start XML's folder.
CString StartXmlUrl(ProjectRecord* project, LPCWSTR child) {
  // Gives an empty string when the project, its Start XML, the ConnectGroup, the child or its Url
  // is absent. AddOnce ignores empty paths, so callers can pass the result on without a test.
  if (!project || !project->GetStartXml()) return CString();
  Qz_DOMElement* connect = project->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  Qz_DOMElement* element = connect ? connect->GetChildElement(child) : nullptr;
  CString url = element ? CString(element->GetAttrStr(L"Url").GetString()) : CString();
  return url.IsEmpty() ? url : NxdMakeAbsolutePath(url, project->m_strStartXml);
}

// Null when the item is null or has no group above it, so callers must test the result.
ProjectGroupItem* GroupOf(CNxdTreeView* tree, HTREEITEM item) {
  HTREEITEM group = item ? tree->FindAncestorOfKind(item, kScmKindGroup) : nullptr;
  return group ? static_cast<ProjectGroupItem*>(tree->GetItemObject(group)) : nullptr;
}

// Modification time in seconds. 0 stands for an empty path or a file that cannot be queried, and
// callers read it as "no time known".
__time64_t FileTime(const CString& path) {
  struct _stat64 st;
  return !path.IsEmpty() && _wstat64(path, &st) == 0 ? st.st_mtime : 0;
}

// A recorded time replaced by the file's when the file is newer.
void TakeNewerTime(const CString& path, CString& recorded) {
  // A missing file gives 0 and leaves the recorded text as it is. Recorded text that cannot be
  // parsed also counts as 0, so an existing file's time replaces it.
  __time64_t now = FileTime(path);
  if (now && now > CNxdScmAdapter::ParseTimeText(recorded)) recorded = NxdFileTimeText(path);
}

}  // namespace

CNxdScmAdapter::CNxdScmAdapter(INxdScmClientHost* host) : m_pHost(host) {}

CNxdScmAdapter::~CNxdScmAdapter() { Unload(); }

// The loaded adaptor was made from the old settings, so it is dropped here and the next Ready()
// loads one from the new ones. An attached adaptor is let go as well and must be attached again.
void CNxdScmAdapter::SetSettings(const NxdScmSettings& settings) {
  Unload();
  m_settings = settings;
}

// Uses an adaptor supplied by the caller in place of a loaded one. Unload() clears m_pAttached, so
// it has to run before the assignment. The pointer is merely forgotten later, not deleted, so the
// caller keeps ownership. Passing null just detaches.
void CNxdScmAdapter::AttachAdaptor(CNxdScmAdp* adaptor) {
  Unload();
  m_pAttached = adaptor;
  if (!adaptor) return;
  int* f = m_attachedCapabilities;
  // Zeroed first so that a capability the adaptor does not write reads as 0. The addresses are
  // positional: f[0] to f[8] must stay in the order of GetCapabilities' parameters.
  for (int i = 0; i < SCM_CAP_COUNT; ++i) f[i] = 0;
  adaptor->GetCapabilities(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]);
}

// Returns 1 or 0. The module has to be named before m_host.Load, and the Unload() at the top means
// that a direct call also drops an attached adaptor.
int CNxdScmAdapter::Load() {
  Unload();
  m_host.UseModule(m_settings.moduleFolder, m_settings.moduleFile);
  return m_host.Load(m_settings.type, m_settings.registryKey) ? 1 : 0;
}

void CNxdScmAdapter::Unload() {
  m_host.Unload();
  m_pAttached = nullptr;
}

// Does not load anything. An attached adaptor's flags, copied when it was attached, take
// precedence over those of the module host.
const int* CNxdScmAdapter::Capabilities() const {
  return m_pAttached ? m_attachedCapabilities : m_host.Capabilities();
}

// Loads on first use. The public commands and questions call this before they touch Adaptor().
// Nothing remembers a failed load, so the next call tries again.
BOOL CNxdScmAdapter::Ready() { return Adaptor() || Load(); }

void CNxdScmAdapter::Print(const CString& text) {
  if (!text.IsEmpty() && m_pHost) m_pHost->PrintScmMessage(text);
}

BOOL CNxdScmAdapter::Ask(const CString& path) {
  // An adaptor that cannot tell (2) is taken as yes, as the base class answers.
  return Adaptor() && Adaptor()->IsCheckedOut(path, m_settings.onlyUser) != 0;
}

void CNxdScmAdapter::SetProject(ProjectRecord* project) {
  if (!Ready() || !project) return;
  // The adaptor needs all three values, so a project with one of them still empty is not announced
  // at all.
  if (project->m_strName.IsEmpty() || project->m_strFolder.IsEmpty() || project->m_strStartXml.IsEmpty()) return;
  Adaptor()->SetProject(project->m_strName, project->m_strFolder, project->m_strStartXml);
}

// ----- the files of an item -----

int CNxdScmAdapter::BaseKind(int kind) {
  // Folds each "Out" kind onto its plain kind. A tree item's kind changes with its check-out
  // state, so code that switches on a kind must pass it through here first or it would miss
  // checked-out items.
  switch (kind) {
    case kScmKindFormOut: return kScmKindForm;
    case kScmKindForm2Out: return kScmKindForm2;
    case kScmKindScriptOut: return kScmKindScript;
    case kScmKindImagesOut: return kScmKindImages;
    case kScmKindDomainOut: return kScmKindDomain;
    case kScmKindProjectOut: return kScmKindProject;
    default: return kind;
  }
}

// The reverse of BaseKind: the kind values also serve as image indexes. Plain files have no image
// pair of their own here and borrow the script's. Kinds without a pair, such as a group, give -1.
int CNxdScmAdapter::ImageFor(int kind, BOOL checkedOut) {
  switch (BaseKind(kind)) {
    case kScmKindForm: return checkedOut ? kScmKindFormOut : kScmKindForm;
    case kScmKindForm2: return checkedOut ? kScmKindForm2Out : kScmKindForm2;
    case kScmKindScript:
    case kScmKindFile: return checkedOut ? kScmKindScriptOut : kScmKindScript;
    case kScmKindImages: return checkedOut ? kScmKindImagesOut : kScmKindImages;
    case kScmKindDomain: return checkedOut ? kScmKindDomainOut : kScmKindDomain;
    case kScmKindProject: return checkedOut ? kScmKindProjectOut : kScmKindProject;
    default: return -1;
  }
}

// The resource folder of an item. In the Applications tree it comes from the base URL of the
// item's group, in the Global tree from the Start XML's Resource element. Other trees, and a
// missing group or URL, give an empty string.
CString CNxdScmAdapter::GetItemFolder(CNxdTreeView* tree, HTREEITEM item) {
  ProjectRecord* project = m_pHost ? m_pHost->GetScmProject() : nullptr;
  if (!tree || !item || !project) return CString();
  if (tree->GetTreeType() == kTreeApplications) {
    HTREEITEM groupItem = tree->FindAncestorOfKind(item, kScmKindGroup);
    auto* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
    if (!group || !group->m_pAppGroup) return CString();
    CString url = group->m_pAppGroup->GetBaseURL(QZ_FILE_RESOURCE, group->m_strName).GetString();
    return url.IsEmpty() ? url : NxdMakeAbsolutePath(url, project->m_strStartXml);
  }
  return tree->GetTreeType() == kTreeGlobal ? StartXmlUrl(project, L"Resource") : CString();
}

// Appends the files that stand for one item, possibly none. Both collecting and refreshing go
// through this mapping, which is how RefreshStatus finds its way back from a path to an item, so a
// change here affects both.
void CNxdScmAdapter::ItemFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& files) {
  ProjectRecord* project = m_pHost ? m_pHost->GetScmProject() : nullptr;
  int kind = BaseKind(tree->GetItemKind(item));
  void* object = tree->GetItemObject(item);
  switch (kind) {
    case kScmKindForm:
    case kScmKindForm2: {
      auto* form = static_cast<ProjectFormItem*>(object);
      // A form without a path yields nothing, not even its script.
      if (!form || form->m_strPath.IsEmpty()) return;
      AddOnce(files, form->m_strPath);
      // A form of this kind may keep its script in a separate file, which then has to travel with
      // the form. An embedded script adds no second path.
      if (kind == kScmKindForm2 && !form->m_bScriptEmbedded) AddOnce(files, form->m_strScriptPath);
      return;
    }
    case kScmKindScript:
      if (tree->GetItemKind(tree->GetParentItem(item)) == kScmKindGroup) {
        if (auto* script = static_cast<ProjectScriptItem*>(object)) AddOnce(files, script->m_strPath);
      } else if (tree->GetTreeType() == kTreeGlobal && project) {
        AddOnce(files, project->m_strStartXml);  // the global script lives in the Start XML
      }
      return;
    case kScmKindImages: AddOnce(files, GetItemFolder(tree, item)); return;
    case kScmKindDomain: AddOnce(files, StartXmlUrl(project, L"Domaininfo")); return;
    case kScmKindFile:
      if (tree->GetTreeType() == kTreeApplications)
        if (auto* file = static_cast<ProjectFileItem*>(object)) AddOnce(files, file->m_strPath);
      return;
    default:
      // Outside the Applications tree, whatever has no case of its own is stored in the Start XML,
      // so that file stands for it.
      if (tree->GetTreeType() != kTreeApplications && project) AddOnce(files, project->m_strStartXml);
      return;
  }
}

// Adds the item's files and remembers the item in m_items for the later refresh. In the
// Applications tree an item that brings no new path is not remembered: if two items name the same
// file, the first one represents it. In other trees many items share the Start XML, so there a
// repeated path does not keep an item out.
void CNxdScmAdapter::AddItemFiles(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths) {
  CStringArray files;
  ItemFiles(tree, item, files);
  INT_PTR before = paths.GetSize();
  for (INT_PTR i = 0; i < files.GetSize(); ++i) AddOnce(paths, files[i]);
  if (files.GetSize() && (paths.GetSize() > before || tree->GetTreeType() != kTreeApplications))
    m_items.push_back(item);
}

// Collects folders instead of files for a group: forms, scripts, then the group's own resources.
// The order matters to GetItemState, which asks about the first one. No item is put in m_items, so
// a RefreshStatus after this would find nothing to update.
void CNxdScmAdapter::AddGroupFolders(CNxdTreeView* tree, HTREEITEM item, CStringArray& paths) {
  ProjectRecord* project = m_pHost ? m_pHost->GetScmProject() : nullptr;
  auto* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(item));
  if (!project || !group || !group->m_pAppGroup) return;
  auto folder = [&](int fileType, LPCWSTR name) {
    CString url = group->m_pAppGroup->GetBaseURL(fileType, name).GetString();
    // A file type without a base URL is skipped. Otherwise an empty URL would be resolved against
    // the Start XML as if it were a folder of the group.
    if (url.IsEmpty()) return;
    AddOnce(paths, WithoutTrailingBackslash(NxdMakeAbsolutePath(url, project->m_strStartXml)));
  };
  folder(QZ_FILE_FORM, nullptr);
  folder(QZ_FILE_SCRIPT, nullptr);
  folder(QZ_FILE_RESOURCE, group->m_strName);
}

// Starts every command and every question about an item. It replaces m_items, and RefreshStatus
// relies on m_items matching the paths just operated on, so no other collection may run between
// the two. folderMode matters for groups only.
void CNxdScmAdapter::CollectFiles(CNxdTreeView* tree, HTREEITEM item, BOOL folderMode, CStringArray& paths) {
  m_items.clear();
  paths.RemoveAll();
  if (!tree || !item) return;
  if (tree->GetItemKind(item) != kScmKindGroup) {
    AddItemFiles(tree, item, paths);
    return;
  }
  if (folderMode) {
    AddGroupFolders(tree, item, paths);
    return;
  }
  // Only direct children are visited, and only forms, scripts and files. An images item under the
  // group is left out and has to be handled by itself.
  for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetSiblingItem(c, FALSE)) {
    int kind = BaseKind(tree->GetItemKind(c));
    if (kind == kScmKindForm || kind == kScmKindForm2 || kind == kScmKindScript || kind == kScmKindFile)
      AddItemFiles(tree, c, paths);
  }
}

// ----- the commands -----

int CNxdScmAdapter::RunListCommand(int which, CNxdTreeView* tree, HTREEITEM item) {
  // Shared path of the five list commands: collect the files, call the adaptor, print its message,
  // then bring the tree up to date. Having nothing to work on is reported as SCM_NOT_SUPPORTED,
  // like a missing adaptor.
  if (!Ready()) return SCM_NOT_SUPPORTED;
  CStringArray paths;
  CollectFiles(tree, item, which == kGetLatest && IsType(L"ClearCase"), paths);
  if (paths.GetSize() == 0) return SCM_NOT_SUPPORTED;
  // The adaptor gets a copy because it may take out files it did not handle. paths keeps the full
  // request, and comparing the two shows what was left out.
  CStringArray handled;
  handled.Copy(paths);
  CString message;
  CNxdScmAdp* a = Adaptor();
  const int cq = m_settings.useCq, user = m_settings.onlyUser;
  int answer = SCM_NOT_SUPPORTED, addedOut = 0;
  switch (which) {
    case kGetLatest: answer = a->GetLatestVersion(&handled, &message); break;
    case kCheckOut: answer = a->CheckOut(&handled, &message, cq, user); break;
    case kCheckIn: answer = a->CheckIn(&handled, &message, cq, user); break;
    case kUndoCheckOut: answer = a->UndoCheckOut(&handled, &message, cq, user); break;
    case kAdd: answer = a->AddToSourceControl(&handled, &message, &addedOut, cq); break;
  }
  // Printed before the answer is looked at, so the adaptor's explanation reaches the user even
  // when the command failed or was not supported.
  Print(message);
  if (answer == SCM_NOT_SUPPORTED) return SCM_NOT_SUPPORTED;
  switch (which) {
    case kGetLatest:
      // A single file that is no longer in the list was not fetched, so this is not reported as
      // done. Getting the latest version leaves check-out states alone, hence no refresh here.
      if (paths.GetSize() == 1 && handled.GetSize() != 1) return SCM_NOT_SUPPORTED;
      return answer == SCM_FAILED ? SCM_FAILED : SCM_DONE;
    case kCheckOut: {
      // A single file the adaptor left out (its dialog was cancelled) changes nothing.
      if (paths.GetSize() == 1 && handled.GetSize() != 1) return SCM_NOT_SUPPORTED;
      CStringArray kept, dropped;
      // With A, B and C requested and A and C left in handled, A and C are refreshed as checked
      // out. B goes to dropped, and its state is asked from the adaptor because the command says
      // nothing about it.
      for (INT_PTR i = 0; i < paths.GetSize(); ++i) (Contains(handled, paths[i]) ? kept : dropped).Add(paths[i]);
      RefreshStatus(kept, 1, tree, FALSE, answer == SCM_FAILED);
      if (dropped.GetSize()) RefreshStatus(dropped, 0, tree, FALSE, TRUE);
      return answer == SCM_FAILED ? SCM_FAILED : SCM_DONE;
    }
    // Both commands aim at a checked-in state, so 0 is passed. Only undo sets forced, because it
    // can put older content back on disk: the item is then reloaded with kScmReloadAlways unless
    // it is still checked out.
    case kCheckIn:
    case kUndoCheckOut:
      // After a failure the states are asked, never assumed.
      RefreshStatus(paths, 0, tree, which == kUndoCheckOut, answer == SCM_FAILED);
      return answer == SCM_FAILED ? SCM_FAILED : SCM_DONE;
    default:
      // Some adaptors leave added files checked out and report it through addedOut, which decides
      // the state shown. Any answer other than SCM_DONE leaves the tree as it was.
      if (answer == SCM_DONE) RefreshStatus(paths, addedOut ? 1 : 0, tree, FALSE);
      return answer;
  }
}

int CNxdScmAdapter::GetLatestVersion(CNxdTreeView* tree, HTREEITEM item) { return RunListCommand(kGetLatest, tree, item); }
int CNxdScmAdapter::CheckOut(CNxdTreeView* tree, HTREEITEM item) { return RunListCommand(kCheckOut, tree, item); }
int CNxdScmAdapter::CheckIn(CNxdTreeView* tree, HTREEITEM item) { return RunListCommand(kCheckIn, tree, item); }
int CNxdScmAdapter::UndoCheckOut(CNxdTreeView* tree, HTREEITEM item) {
  return RunListCommand(kUndoCheckOut, tree, item);
}
int CNxdScmAdapter::AddToSourceControl(CNxdTreeView* tree, HTREEITEM item) { return RunListCommand(kAdd, tree, item); }

// Remove and delete take one path per call. A failure is remembered and the loop goes on: if the
// second of three files fails, the third is still tried and the result is SCM_FAILED.
// SCM_NOT_SUPPORTED ends the loop at once. The tree's states are not refreshed here.
int CNxdScmAdapter::RunPerFile(BOOL deleteToo, CNxdTreeView* tree, HTREEITEM item) {
  if (!Ready()) return SCM_NOT_SUPPORTED;
  CStringArray paths;
  CollectFiles(tree, item, FALSE, paths);
  if (paths.GetSize() == 0) return SCM_NOT_SUPPORTED;
  CString message;
  BOOL failed = FALSE;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    int answer = deleteToo ? Adaptor()->DeleteFromSourceControl(paths[i], &message, m_settings.useCq, m_settings.onlyUser)
                           : Adaptor()->RemoveFromSourceControl(paths[i], &message, m_settings.useCq, m_settings.onlyUser);
    Print(message);
    if (answer == SCM_NOT_SUPPORTED) return SCM_NOT_SUPPORTED;
    if (answer == SCM_FAILED) failed = TRUE;
  }
  return failed ? SCM_FAILED : SCM_DONE;
}

int CNxdScmAdapter::RemoveFromSourceControl(CNxdTreeView* tree, HTREEITEM item) { return RunPerFile(FALSE, tree, item); }
int CNxdScmAdapter::DeleteFromSourceControl(CNxdTreeView* tree, HTREEITEM item) { return RunPerFile(TRUE, tree, item); }

// Shows one file only, the first collected: for a form with a separate script that is the form,
// for a group the first file among its children.
int CNxdScmAdapter::RunShow(int which, CNxdTreeView* tree, HTREEITEM item) {
  if (!Ready()) return SCM_NOT_SUPPORTED;
  CStringArray paths;
  CollectFiles(tree, item, FALSE, paths);
  if (paths.GetSize() == 0) return SCM_NOT_SUPPORTED;
  CString message;
  int answer = which == kHistory       ? Adaptor()->ShowHistory(paths[0], &message)
               : which == kVersionTree ? Adaptor()->ShowVersionTree(paths[0], &message)
                                       : Adaptor()->ShowDifferences(paths[0], &message);
  Print(message);
  return answer;
}

int CNxdScmAdapter::ShowHistory(CNxdTreeView* tree, HTREEITEM item) { return RunShow(kHistory, tree, item); }
int CNxdScmAdapter::ShowVersionTree(CNxdTreeView* tree, HTREEITEM item) { return RunShow(kVersionTree, tree, item); }
int CNxdScmAdapter::ShowDifferences(CNxdTreeView* tree, HTREEITEM item) { return RunShow(kDifferences, tree, item); }

// For callers that have paths but no tree item, so no item is refreshed. The adaptor works
// directly on the caller's array and may change it.
int CNxdScmAdapter::AddFiles(CStringArray& paths, int* checkedOut) {
  int out = 0;
  // Set before the Ready() test so that the caller reads a defined value on every return.
  if (checkedOut) *checkedOut = 0;
  if (!Ready()) return SCM_NOT_SUPPORTED;
  CString message;
  int answer = Adaptor()->AddToSourceControl(&paths, &message, &out, m_settings.useCq);
  Print(message);
  if (checkedOut) *checkedOut = out;
  return answer;
}

int CNxdScmAdapter::AddFile(LPCWSTR path, int* checkedOut) {
  CStringArray paths;
  paths.Add(path);
  return AddFiles(paths, checkedOut);
}

// Like AddFiles, this hands over the caller's own array and refreshes no tree item. A caller that
// needs the original list afterwards must keep a copy.
int CNxdScmAdapter::CheckInFiles(CStringArray& paths) {
  if (!Ready()) return SCM_NOT_SUPPORTED;
  CString message;
  int answer = Adaptor()->CheckIn(&paths, &message, m_settings.useCq, m_settings.onlyUser);
  Print(message);
  return answer;
}

// The adaptor works on a copy of paths, and what remains in result is the answer. An empty result
// returns SCM_NOT_SUPPORTED, so that value can also mean that none of the files is checked out.
int CNxdScmAdapter::GetCheckedOutFiles(const CStringArray& paths, CStringArray& result) {
  result.RemoveAll();
  if (!Ready()) return SCM_NOT_SUPPORTED;
  result.Copy(paths);
  int answer = Adaptor()->GetCheckedOutFiles(&result);
  return answer != SCM_NOT_SUPPORTED && result.GetSize() ? SCM_DONE : SCM_NOT_SUPPORTED;
}

// ----- questions -----

int CNxdScmAdapter::IsItemCheckedOut(CNxdTreeView* tree, HTREEITEM item) {
  // The first file speaks for the whole item. The adaptor's number is passed through unchanged,
  // including the 2 for "cannot tell", so callers should not treat it as a plain yes or no.
  if (!Ready()) return 0;
  CStringArray paths;
  CollectFiles(tree, item, FALSE, paths);
  return paths.GetSize() ? Adaptor()->IsCheckedOut(paths[0], m_settings.onlyUser) : 0;
}

int CNxdScmAdapter::IsFileCheckedOut(LPCWSTR path) {
  return Ready() ? Adaptor()->IsCheckedOut(path, m_settings.onlyUser) : 0;
}

int CNxdScmAdapter::IsItemInSourceControl(CNxdTreeView* tree, HTREEITEM item) {
  if (!Ready()) return 0;
  CStringArray paths;
  CollectFiles(tree, item, FALSE, paths);
  return paths.GetSize() ? AskInSourceControl(paths[0]) : 0;
}

int CNxdScmAdapter::IsFileInSourceControl(LPCWSTR path) { return Ready() ? AskInSourceControl(path) : 0; }

// Callers must have seen Ready() succeed, since the adaptor is used here without a test. The
// message is printed only for a negative answer.
int CNxdScmAdapter::AskInSourceControl(LPCWSTR path) {
  CString message;
  const int answer = Adaptor()->IsInSourceControl(path, &message);
  if (answer >= 0) return answer;
  // The adaptor could not tell (its tool gave no answer): the path is not
  // taken for one under source control, and the user sees why.
  Print(message);
  return 0;
}

// One file under source control is enough for the group, and the search stops there. Only an
// answer of exactly 1 counts, so a negative "could not tell" moves on to the next file. Messages
// are printed along the way.
int CNxdScmAdapter::IsGroupInSourceControl(CNxdTreeView* tree, HTREEITEM group) {
  if (!Ready()) return 0;
  CStringArray paths;
  CollectFiles(tree, group, FALSE, paths);
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    CString message;
    if (Adaptor()->IsInSourceControl(paths[i], &message) == 1) {
      Print(message);
      return 1;
    }
    Print(message);
  }
  return 0;
}

// The message is dropped, so this can be called for many files without filling the output.
// GetItemState prints it.
int CNxdScmAdapter::GetFileState(LPCWSTR path) {
  CString discarded;
  return Ready() ? Adaptor()->GetFileState(path, &discarded) : 0;
}

int CNxdScmAdapter::GetItemState(CNxdTreeView* tree, HTREEITEM item) {
  if (!Ready()) return 0;
  CStringArray paths;
  // Collected in folder mode, so a group is judged by its first folder with a base URL rather than
  // by a child file. Other items are judged by their first file.
  CollectFiles(tree, item, TRUE, paths);
  CString message;
  int state = paths.GetSize() ? Adaptor()->GetFileState(paths[0], &message) : 0;
  Print(message);
  return state;
}

// -1 means that no adaptor could be loaded. It is not 0, so a caller can tell it from an attribute
// value of 0.
int CNxdScmAdapter::GetFileAttribute(LPCWSTR path, int checkedOut) {
  return Ready() ? Adaptor()->GetFileAttribute(path, checkedOut) : -1;
}

void CNxdScmAdapter::RunScmClient() {
  if (!Ready()) return;
  CString discarded;
  Adaptor()->RunClient(m_settings.runExe, &discarded);
}

// ----- the status refresh -----

__time64_t CNxdScmAdapter::ParseTimeText(const CString& text) {
  // Reads text such as "Tue Mar 05 14:07:09 2024" as local time. "Mar" is found at offset 6, and 6
  // / 3 gives month 2, counted from 0. The year becomes 124. Text that does not fit gives 0, the
  // value FileTime uses for "no time", so it compares as older than any real file.
  static const wchar_t* kMonths = L"JanFebMarAprMayJunJulAugSepOctNovDec";
  wchar_t weekday[4] = {0}, month[4] = {0};
  int day = 0, hour = 0, minute = 0, second = 0, year = 0;
  if (swscanf(text, L"%3ls %3ls %d %d:%d:%d %d", weekday, month, &day, &hour, &minute, &second, &year) != 7) return 0;
  const wchar_t* at = wcsstr(kMonths, month);
  // The offset must be a multiple of 3, or letters spanning two names would pass as a month: "anF"
  // is found at offset 1 and is refused.
  if (!at || (at - kMonths) % 3) return 0;
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = (int)(at - kMonths) / 3;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets the runtime decide whether daylight saving time applied on that date. A fixed 0 would
  // put summer times an hour off and make the comparison with the file time wrong.
  t.tm_isdst = -1;
  __time64_t when = _mktime64(&t);
  // _mktime64 gives -1 for a date it cannot represent, which is folded into the same 0 as
  // unreadable text.
  return when < 0 ? 0 : when;
}

// Items that stand for the Start XML (the Global tree's root, the global
// script and the other items outside the Applications tree).
static BOOL IsStartXmlItem(CNxdTreeView* tree, HTREEITEM item) {
  int kind = CNxdScmAdapter::BaseKind(tree->GetItemKind(item));
  if (kind == kScmKindProject) return TRUE;
  return tree->GetTreeType() != kTreeApplications && kind != kScmKindImages && kind != kScmKindDomain;
}

void CNxdScmAdapter::RefreshStatus(const CStringArray& paths, int checkedOut, CNxdTreeView* tree, BOOL forced,
                                   BOOL ask) {
  // Works on m_items as left by the last CollectFiles, so paths must come from that same
  // collection. With ask set, the adaptor is queried and checkedOut does not decide the state.
  // forced carries an undo through to the reload.
  if (!tree || paths.GetSize() == 0) return;
  // The Start XML's items take the operation's state without a path compared.
  for (HTREEITEM item : m_items)
    if (IsStartXmlItem(tree, item)) RefreshItem(tree, item, paths[0], checkedOut, forced, ask);
  // Each path updates the first collected item it belongs to; an item with
  // two files (a form and its script) is refreshed once.
  std::vector<HTREEITEM> done;
  // For a form with main.xfdl and main.js, the first path refreshes the item and puts it in done.
  // The second path then skips it, so the form is not reloaded twice.
  for (INT_PTR p = 0; p < paths.GetSize(); ++p) {
    for (HTREEITEM item : m_items) {
      if (IsStartXmlItem(tree, item)) continue;
      if (std::find(done.begin(), done.end(), item) != done.end()) continue;
      CStringArray files;
      ItemFiles(tree, item, files);
      if (!Contains(files, paths[p])) continue;
      RefreshItem(tree, item, paths[p], checkedOut, forced, ask);
      done.push_back(item);
      break;
    }
  }
}

void CNxdScmAdapter::RefreshItem(CNxdTreeView* tree, HTREEITEM item, const CString& path, int checkedOut,
                                 BOOL forced, BOOL ask) {
  ProjectRecord* project = m_pHost ? m_pHost->GetScmProject() : nullptr;
  int kind = BaseKind(tree->GetItemKind(item));
  void* object = tree->GetItemObject(item);
  switch (kind) {
    case kScmKindForm:
    case kScmKindForm2: RefreshForm(tree, item, kind, checkedOut, forced, ask); return;
    case kScmKindScript:
      // In the Applications tree a script is a file of its own. In other trees it leaves the
      // switch and is handled below as part of the Start XML.
      if (tree->GetTreeType() == kTreeApplications) {
        if (auto* script = static_cast<ProjectScriptItem*>(object))
          UpdateItemStatus(tree, item, path, script->m_strFileTime, script->m_nScmState, checkedOut, forced, ask);
        return;
      }
      break;
    case kScmKindFile:
      if (auto* file = static_cast<ProjectFileItem*>(object))
        UpdateItemStatus(tree, item, path, file->m_strFileTime, file->m_nScmState, checkedOut, forced, ask);
      return;
    case kScmKindImages:
    case kScmKindDomain: {
      // A reported check-in is shown without a query, while a reported check-out still has to be
      // confirmed by the adaptor before the checked-out image appears.
      BOOL out = ask ? Ask(path) : (checkedOut && Ask(path));
      tree->SetItemImage(item, ImageFor(kind, out), ImageFor(kind, out));
      int state = ask ? (out ? 1 : 0) : checkedOut;
      if (kind == kScmKindDomain) {
        if (project) project->m_nDomainScmState = state;
      } else if (tree->GetTreeType() == kTreeApplications) {
        // Each group keeps the state of its own images folder. In the other trees the images
        // belong to the project as a whole.
        if (ProjectGroupItem* group = GroupOf(tree, item)) group->m_nImagesScmState = state;
      } else if (project) {
        project->m_nImagesScmState = state;
      }
      return;
    }
    default: break;
  }
  // The Start XML: the project's flag and the Global tree's root image.
  BOOL out = ask ? (project && Ask(project->m_strStartXml)) : checkedOut != 0;
  if (project) project->m_nScmState = out ? 1 : 0;
  // Only the Global tree's root shows the project's state, so in another tree just the flag
  // changes.
  HTREEITEM root = tree->GetRootItem();
  if (root && tree->GetTreeType() == kTreeGlobal) tree->SetItemImage(root, ImageFor(kScmKindProject, out),
                                                                     ImageFor(kScmKindProject, out));
}

void CNxdScmAdapter::RefreshForm(CNxdTreeView* tree, HTREEITEM item, int kind, int checkedOut, BOOL forced,
                                 BOOL ask) {
  // Updates the image, the state flag and the recorded times before the reload, because
  // FinishRefresh hands the item to the host, which should find them current.
  auto* form = static_cast<ProjectFormItem*>(tree->GetItemObject(item));
  if (!form) return;
  BOOL out;
  // With CVS the adaptor is asked whatever the command reported. Otherwise the first form kind
  // trusts a reported check-out but verifies a check-in, and the second kind takes the reported
  // state both ways.
  if (ask || IsType(L"CVS")) out = Ask(form->m_strPath);
  else if (kind == kScmKindForm) out = checkedOut ? TRUE : Ask(form->m_strPath);
  else out = checkedOut != 0;
  tree->SetItemImage(item, ImageFor(kind, out), ImageFor(kind, out));
  form->m_nScmState = out ? 1 : 0;
  if (kind == kScmKindForm && !checkedOut && !forced) form->m_strFormTime = NxdFileTimeText(form->m_strPath);
  if (kind == kScmKindForm2) form->m_strFormTime = NxdFileTimeText(form->m_strPath);
  // For a form that is checked in and not forced, times only move forward: a script recorded at
  // 10:00 becomes 10:05 if the file says so, but stays at 10:00 if the file says 9:55.
  if (!out && !forced) {
    TakeNewerTime(form->m_strPath, form->m_strFormTime);
    if (kind == kScmKindForm2) TakeNewerTime(form->m_strScriptPath, form->m_strScriptTime);
  }
  FinishRefresh(tree, item, out, forced);
}

void CNxdScmAdapter::UpdateItemStatus(CNxdTreeView* tree, HTREEITEM item, const CString& path, CString& time,
                                      int& flag, int checkedOut, BOOL forced, BOOL ask) {
  // time and flag refer to the item's own fields, so both are stored in place. A file that cannot
  // be queried keeps its old recorded time.
  if (FileTime(path)) time = NxdFileTimeText(path);
  BOOL out = ask || IsType(L"CVS") ? Ask(path) : checkedOut != 0;
  // Scripts and plain files both come through here and share the script's image pair.
  tree->SetItemImage(item, ImageFor(kScmKindScript, out), ImageFor(kScmKindScript, out));
  flag = out ? 1 : 0;
  FinishRefresh(tree, item, out, forced);
}

void CNxdScmAdapter::FinishRefresh(CNxdTreeView* tree, HTREEITEM item, BOOL nowOut, BOOL forced) {
  HTREEITEM parent = tree->GetParentItem(item);
  // A parent group whose state is -1 moves to 2 once one of its items has been refreshed. Any
  // other state is kept.
  if (parent && tree->GetItemKind(parent) == kScmKindGroup)
    if (auto* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(parent)))
      if (group->m_nScmState == -1) group->m_nScmState = 2;
  // Being checked out outranks forced: if a file is still out after an undo, the host is told
  // kScmReloadCheckedOut, not kScmReloadAlways.
  int mode = nowOut ? kScmReloadCheckedOut : forced ? kScmReloadAlways : kScmReloadCheckedIn;
  if (m_pHost) m_pHost->ReloadTreeItem(tree, item, mode);
}
