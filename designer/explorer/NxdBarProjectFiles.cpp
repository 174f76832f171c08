// The project explorer bar: image resources of application groups and
// forms, Refresh, the source-control commands, Deploy and moving files
// between groups.
#include <NxdScmAdp.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>

#include <vector>

#include "NxdBarProject.h"
#include "NxdFileMover.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScmItems.h"

// ----- the host's defaults -----

int INxdBarHost::RunScmItemCommand(UINT command, CNxdTreeView* tree, HTREEITEM item, ProjectRecord* project) {
  // Without an adaptor the answer is SCM_NOT_SUPPORTED, which SaveAndOfferScmAdd reads as failure.
  // RemoveSelectedFromScm and TakeOverSource compare with SCM_DONE instead, so for them this
  // result counts as not removed.
  CNxdScmAdp* adaptor = GetScmAdaptor();
  if (!adaptor) return SCM_NOT_SUPPORTED;
  // The client prints the adaptor's text, sets the items' states and has
  // the host re-read the items that changed.
  return NxdScmItems(this, adaptor, project).Run(command, tree, item);
}

// With no adaptor nothing counts as checked out, so the result is 0.
int INxdBarHost::IsScmItemCheckedOut(CNxdTreeView* tree, HTREEITEM item, ProjectRecord* project) {
  CNxdScmAdp* adaptor = GetScmAdaptor();
  return adaptor ? NxdScmItems(this, adaptor, project).IsItemCheckedOut(tree, item) : 0;
}

// The documents are saved first, because source control takes the file from disk. FALSE means the
// save did not go through or there is no adaptor; every other result of the command counts as
// TRUE, even one that is not SCM_DONE.
BOOL INxdBarHost::SaveAndOfferScmAdd(CNxdTreeView* tree, HTREEITEM item, ProjectRecord* project) {
  if (!SaveTreeItemDocuments(tree, item)) return FALSE;
  return RunScmItemCommand(ID_NXD_SCM_ADD, tree, item, project) != SCM_NOT_SUPPORTED;
}

namespace {

const LPCWSTR kReloadDataset = L"You must reload the project in order to refresh Global Dataset";
const LPCWSTR kReloadScript = L"You must reload the project in order to refresh Global Script";
const LPCWSTR kReloadItem = L"You must reload the project in order to refresh the selected item.";
// A data group's service item.
const int kServiceKind = 19;

BOOL TypeIs(const CString& type, LPCWSTR name) { return type.CompareNoCase(name) == 0; }

BOOL IsFormKind(int kind) { return kind == kExpForm || kind == kExpForm2; }

// A directory of that name does not count, so a path that names a folder gives FALSE just like a
// missing one.
BOOL FileExists(LPCWSTR path) {
  DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The result has no trailing backslash: "C:\p\a.js" gives "C:\p", and a bare "a.js" gives an empty
// string. Pass it through NxdWithBackslash before comparing it with a GroupFolder result.
CString FolderOfFile(const CString& path) {
  int slash = path.ReverseFind(L'\\');
  return slash >= 0 ? path.Left(slash) : CString();
}

CString FileNameOf(const CString& path) {
  // Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole string is the name.
  int slash = path.ReverseFind(L'\\');
  return path.Mid(slash + 1);
}

// A group's folder of a file type made absolute against the Start XML.
CString GroupFolder(const ProjectGroupItem* group, int fileType) {
  // An empty result means that no folder is known for this file type. Callers test for it before
  // they compare folders or start a drop.
  if (!group || !group->m_pAppGroup) return CString();
  Qz_WString url = group->m_pAppGroup->GetBaseURL(fileType, group->m_strName);
  if (url.IsEmpty()) return CString();
  return NxdWithBackslash(
      NxdMakeAbsolutePath(url.GetString(), group->m_pProject ? (LPCWSTR)group->m_pProject->m_strStartXml : L""));
}

// Item objects are untyped pointers, so the kind is tested before the cast. A null item or an item
// of another kind gives null, which lets callers pass the result of a failed ancestor search
// straight in.
ProjectGroupItem* GroupRecord(CNxdTreeView* tree, HTREEITEM item) {
  return item && tree->GetItemKind(item) == kExpGroup ? static_cast<ProjectGroupItem*>(tree->GetItemObject(item))
                                                       : nullptr;
}

// The script groups whose folder is one of the two: a form's script that
// moved leaves the one and comes into the other.
std::vector<HTREEITEM> ScriptGroupsOn(CNxdTreeView* tree, const CString& a, const CString& b) {
  // The handles are collected first and the groups are reloaded by the caller afterwards, so the
  // walk over the root's children is not disturbed by items changing under it. A group is listed
  // once even when both folders are the same.
  std::vector<HTREEITEM> found;
  for (HTREEITEM g = tree->GetChildItem(TVI_ROOT); g; g = tree->GetSiblingItem(g, FALSE)) {
    ProjectGroupItem* group = GroupRecord(tree, g);
    if (!group || !TypeIs(group->m_strType, L"js")) continue;
    CString folder = GroupFolder(group, QZ_FILE_SCRIPT);
    if (!folder.IsEmpty() && (NxdFileMover::SamePath(folder, a) || NxdFileMover::SamePath(folder, b))) found.push_back(g);
  }
  return found;
}

// The AppGroup element of a prefix under ConnectGroup/AppGroups, or null.
Qz_DOMElement* AppGroupElement(Qz_DOMElement* connect, LPCWSTR prefix) {
  Qz_DOMElement* groups = connect ? connect->GetChildElement(L"AppGroups") : nullptr;
  // A null AppGroups element ends the loop before its first pass. The prefix is compared without
  // regard to case and the first match wins.
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = groups->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"AppGroup") == 0 && e->GetAttrStr(L"Prefix").CompareNoCase(prefix) == 0) return e;
  }
  return nullptr;
}

// What a drop asks the user and the source control, through the bar's host.
class BarDropHost : public INxdFileDropHost {
 public:
  // The pointers are borrowed for the length of one drop. The dragged item has to stay in the tree
  // while the mover runs, since the source-control calls below work on it; the drop methods delete
  // it only after the mover has returned.
  BarDropHost(INxdBarHost* host, CNxdTreeView* tree, HTREEITEM dragged, ProjectRecord* project)
      : m_host(host), m_tree(tree), m_dragged(dragged), m_project(project) {}
  BOOL ConfirmReplace(LPCWSTR destination) override {
    CString question;
    question.Format(L"The file %s already exists. Do you want to replace the existing file?", destination);
    return m_host->AskUser(question, MB_YESNO | MB_ICONWARNING) == IDYES;
  }
  void BeforeReplace(LPCWSTR) override {
    if (UsesScm() && !m_host->IsScmItemCheckedOut(m_tree, m_dragged, m_project))
      m_host->RunScmItemCommand(ID_NXD_SCM_CHECKOUT, m_tree, m_dragged, m_project);
  }
  // Without source control the answer is kSourceNotTaken. With it, SCM_DONE alone gives
  // kSourceTaken; a cancelled, failed or unsupported removal gives kSourceFailed.
  int TakeOverSource(LPCWSTR) override {
    if (!UsesScm()) return kSourceNotTaken;
    return m_host->RunScmItemCommand(ID_NXD_SCM_REMOVE, m_tree, m_dragged, m_project) == SCM_DONE ? kSourceTaken
                                                                                                : kSourceFailed;
  }
  void PrintLine(LPCWSTR line) override { m_host->PrintMessage(line); }

 private:
  // The project's setting and a present adaptor are both required, as either can be missing
  // without the other.
  BOOL UsesScm() { return m_host->IsUseScm() && m_host->GetScmAdaptor(); }
  INxdBarHost* m_host;
  CNxdTreeView* m_tree;
  HTREEITEM m_dragged;
  ProjectRecord* m_project;
};

}  // namespace

// ----- the Start XML edits -----

int CBarProject::BeginStartXmlEdit(BOOL* tookHold) {
  *tookHold = FALSE;
  ProjectRecord* record = m_pProject;
  // This case returns 0 without a message, unlike a refused lock, which is shown to the user.
  if (!record || !record->GetStartXml()) return 0;
  // The count is compared before and after the lock to learn whether this call added a hold of its
  // own. Going from 1 to 2 sets tookHold; staying at 1 leaves it FALSE, and then the edit must not
  // release a hold that belongs to someone else.
  int holds = record->GetHoldCount();
  int locked = record->LockStartXml();
  *tookHold = record->GetHoldCount() > holds;
  if (locked == 0) return 1;
  // A lock that failed may still have raised the count. That hold is given back here, so a caller
  // that gets 0 must not call EndStartXmlEdit.
  if (*tookHold) record->UnlockStartXml();
  *tookHold = FALSE;
  CString text;
  text.Format(L"The Start XML cannot be changed now (it is read only or in use): %s", (LPCWSTR)record->m_strStartXml);
  Host()->AskUser(text, MB_OK | MB_ICONINFORMATION);
  return 0;
}

// Call this once after BeginStartXmlEdit returned 1, with the tookHold it set. On 0 the document
// in memory still carries the edit, and the caller has to put the old state back.
int CBarProject::EndStartXmlEdit(BOOL tookHold) {
  ProjectRecord* record = m_pProject;
  if (!record) return 0;
  // The document is written through the one hold the open project keeps.
  if (tookHold && record->GetHoldCount() > 1) {
    // With a count of 2 the edit's own hold goes before the save and one remains; clearing
    // tookHold keeps the later line from releasing that one too. With a count of 1 the edit's hold
    // is the only one, so it lasts through the save and is released after it.
    record->UnlockStartXml();
    tookHold = FALSE;
  }
  int saved = record->SaveStartXml();
  if (tookHold) record->UnlockStartXml();
  if (saved) {
    record->UpdateStartXmlTime();
    return 1;
  }
  CString text;
  text.Format(L"Fail to write the Start XML: %s", (LPCWSTR)record->m_strStartXml);
  Host()->PrintMessage(text);
  return 0;
}

// ----- image resources -----

int CBarProject::AddImageResource(CNxdTreeView* tree, HTREEITEM groupItem) {
  ProjectGroupItem* group = tree ? GroupRecord(tree, groupItem) : nullptr;
  if (!group || !group->m_pAppGroup || !m_pProject) return 0;
  CString path;
  if (!Host()->ChooseOpenFile(L"Add / Create Image Resource", L"Nxd Resource (*.RES)\0*.RES\0\0",
                              FolderOfFile(m_pProject->m_strStartXml), path))
    return 0;
  // A new file is made and registered by the image resource dialog.
  BOOL createdFile = FALSE;
  if (!FileExists(path)) {
    // the runtime follows the file the dialog wrote, whose path the user may have changed
    CString written;
    if (!Host()->RunImageResourceDialog(tree, groupItem, group, path, nullptr, &written)) return 0;
    if (!written.IsEmpty()) path = written;
    createdFile = TRUE;
  }
  Qz_AppGroup* appGroup = group->m_pAppGroup;
  CString current = appGroup->GetBaseURL(QZ_FILE_RESOURCE, group->m_strName).GetString();
  // Choosing the file the group already uses is a success with nothing to do. The stored URL may
  // be relative to the Start XML, so the path is compared both with the text as stored and with
  // its absolute form. A file just created skips this test, because its contents are new even
  // under the old path.
  if (!createdFile && !current.IsEmpty() &&
      (current.CompareNoCase(path) == 0 ||
       NxdMakeAbsolutePath(current, m_pProject->m_strStartXml).CompareNoCase(path) == 0))
    return 1;
  // The Start XML first: when it may not be changed, nothing is.
  Qz_DOMElement* element =
      createdFile ? nullptr : AppGroupElement(m_pProject->GetStartXml()->FindTagRecurs(L"ConnectGroup"), group->m_strName);
  // The element is null for a file the dialog created and for a group with no AppGroup element. In
  // both cases the Start XML is left alone here and only the runtime and the tree are updated.
  if (element) {
    BOOL took = FALSE;
    if (!BeginStartXmlEdit(&took)) return 0;
    Qz_DOMElement* resource = element->GetChildElement(L"Resource");
    BOOL made = resource == nullptr;
    // This is a copy by value, because the attributes below are set on the element itself. It is
    // what a failed write is undone with.
    Qz_DOMElement before = made ? Qz_DOMElement() : *resource;
    if (made) resource = element->AddChildElement(QZ_NODE_ELEMENT, L"Resource");
    resource->AddAttrStr(L"Url", path);
    resource->AddAttrStr(L"Ext", L"res");
    resource->AddAttrStr(L"Version", L"1000");
    if (!EndStartXmlEdit(took)) {
      // A failed write undoes the edit in memory, or a later save of the Start XML would write it
      // after all. An element made here is removed; one that was there gets its old content back.
      if (made) element->RemoveChild(resource);
      else *resource = before;
      return 0;
    }
  }
  // The resource subgroup is reused when there is one, so that choosing another file changes its
  // URL instead of adding a second subgroup. ResetImageResources later reads the URL from this
  // subgroup.
  Qz_AppGroup* sub = appGroup->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, group->m_strName);
  if (!sub) sub = appGroup->AddAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, group->m_strName);
  if (sub) sub->SetURL(path);
  appGroup->ResetResourceInfo(m_pProject->m_pGlobal, group->m_strName, L"1000", path, appGroup->GetCacheLevel(), L"res");
  HTREEITEM images = nullptr;
  for (HTREEITEM c = tree->GetChildItem(groupItem); c && !images; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemKind(c) == kExpImages) images = c;
  // A group without an Images item gets one as its first child; otherwise the item found above is
  // filled again.
  if (!images) images = tree->InsertItem(L"Images", kExpImages, -1, groupItem, TVI_FIRST, nullptr);
  if (images) {
    tree->SetItemObject(images, appGroup->GetImageList());
    FillImageItems(tree, images);
  }
  return 1;
}

int CBarProject::NewImageResource(CNxdTreeView* tree, HTREEITEM formItem) {
  if (!tree || !m_pProject || !m_pProject->m_pGlobal) return 0;
  auto* record = IsFormKind(tree->GetItemKind(formItem)) ? static_cast<ProjectFormItem*>(tree->GetItemObject(formItem))
                                                         : nullptr;
  if (!record || !record->m_pDoc) return 0;
  // The dialog edits a copy of the form's images; the form keeps the ones it
  // had unless the dialog ends with OK.
  Qz_ImageItemList* previous = record->m_pImages;
  // A form without images gets an empty list, so the dialog has a list to work on in either case.
  record->m_pImages = previous ? new Qz_ImageItemList(*previous) : new Qz_ImageItemList;
  if (Host()->RunImageResourceDialog(tree, formItem, nullptr, nullptr, record->m_pImages, nullptr)) {
    // After OK the copy belongs to the form and the old list is freed, so pointers to the old list
    // are no longer valid. When the dialog is cancelled, the copy is freed and the old pointer
    // returns unchanged.
    delete previous;
    return 1;
  }
  delete record->m_pImages;
  record->m_pImages = previous;
  return 0;
}

int CBarProject::ResetImageResources(CNxdTreeView* tree, HTREEITEM item) {
  if (!m_pProject || !m_pProject->m_pGlobal) return 0;
  if (!tree || !tree->GetItemObject(item)) return 1;
  Qz_PlatformGlobal* global = m_pProject->m_pGlobal;
  // Only the applications tree has images that belong to a group. For an item outside a group, or
  // in another tree, the global resource is reset further down.
  HTREEITEM groupItem = tree->GetTreeType() == kTreeApplications ? tree->FindAncestorOfKind(item, kExpGroup) : nullptr;
  if (groupItem) {
    ProjectGroupItem* group = GroupRecord(tree, groupItem);
    if (!group || !group->m_pAppGroup) return 0;
    Qz_AppGroup* sub = group->m_pAppGroup->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, group->m_strName);
    // A group with no resource subgroup or an empty URL has nothing to load again, which still
    // counts as success.
    if (sub && !sub->GetURL().IsEmpty())
      group->m_pAppGroup->ResetResourceInfo(global, group->m_strName, L"1000", sub->GetURL().GetString(),
                                            group->m_pAppGroup->GetCacheLevel(), L"res");
    return 1;
  }
  Qz_WString url = global->GetResourceInfo()->GetURL(global);
  if (!url.IsEmpty()) global->ResetResourceInfo(L"", L"1000", url.GetString(), 3, L"res");
  return 1;
}

LRESULT CBarProject::OnRemoveImageResource(WPARAM kindAndTree, LPARAM itemParam) {
  HTREEITEM item = (HTREEITEM)itemParam;
  // The high word of the first parameter carries the item kind and the second carries the item
  // handle. The tree is not read from the message but found by asking which of the bar's trees
  // owns the item.
  int kind = HIWORD(kindAndTree);
  CNxdTreeView* tree = nullptr;
  for (CNxdTreeView* t : m_pTrees)
    if (t && item && t->IsItemOfTree(item)) tree = t;
  if (!tree || !m_pProject || !m_pProject->GetStartXml()) return 0;
  // For other kinds only the child items go; the Start XML is not touched and the result is 0.
  if (kind != kExpImages && kind != kExpImage) {
    tree->DeleteChildItems(item);
    return 0;
  }
  // The Start XML names a resource file, not single images. Removing one image therefore acts on
  // the whole Images item above it.
  HTREEITEM images = kind == kExpImages ? item : tree->FindAncestorOfKind(item, kExpImages);
  if (!images) return 0;
  HTREEITEM parent = tree->GetParentItem(images);
  ProjectGroupItem* group = GroupRecord(tree, parent);
  Qz_DOMElement* connect = m_pProject->GetStartXml()->FindTagRecurs(L"ConnectGroup");
  // Images under a group belong to that group's AppGroup element, all others to ConnectGroup
  // itself.
  Qz_DOMElement* owner = group ? AppGroupElement(connect, group->m_strName) : connect;
  Qz_DOMElement* resource = owner ? owner->GetChildElement(L"Resource") : nullptr;
  // The Start XML first: when it may not be changed, nothing is.
  BOOL took = FALSE;
  if (resource && !BeginStartXmlEdit(&took)) return 0;
  if (resource) {
    // The items stay in the tree until the Start XML without them is
    // written; a failed write puts the element back in its place.
    Qz_DOMElemList* nodes = owner->GetChildList();
    // The position is counted before the removal, since the pointer cannot be looked up
    // afterwards. If Resource is the third child, at ends as 2 and a failed write inserts the copy
    // at 2 again.
    int at = 0;
    while (nodes && at < nodes->Count() && nodes->GetItem(at) != resource) ++at;
    Qz_DOMElement removed(*resource);
    owner->RemoveChild(resource);
    if (!EndStartXmlEdit(took)) {
      owner->InsertChildElement(at, removed);
      return 0;
    }
  }
  tree->DeleteChildItems(item);
  if (group) {
    tree->DeleteItemTree(images);
  } else {
    // Outside a group the Images item itself stays, so its list is emptied and only the children
    // are deleted. In a group the whole item goes, and AddImageResource makes it again when
    // needed.
    if (auto* list = static_cast<Qz_ImageItemList*>(tree->GetItemObject(images))) list->Clear();
    tree->DeleteChildItems(images);
  }
  return 1;
}

// ----- refresh -----

void CBarProject::AskReloadProject(LPCWSTR question) {
  if (Host()->AskUser(question, MB_YESNO | MB_ICONWARNING) == IDYES) Host()->ReloadProject(nullptr);
}

void CBarProject::OnRefresh() {
  CNxdTreeView* tree = GetCurrentTree();
  HWND focus = ::GetFocus();
  // The command acts only while the tree or one of its child windows has the focus, so a refresh
  // meant for another window does not reload the selected item here.
  if (!tree || !tree->m_hWnd || (focus != tree->m_hWnd && !::IsChild(tree->m_hWnd, focus))) return;
  HTREEITEM item = tree->GetSelectedItem();
  if (!item) return;
  tree->SetRedraw(FALSE);
  RefreshItem(tree, item, tree->GetItemKind(item));
  tree->SetRedraw(TRUE);
  tree->Invalidate();
  // The window is tested again because RefreshItem can end in a reload of the project.
  if (tree->m_hWnd) tree->SetFocus();
}

int CBarProject::RefreshItem(CNxdTreeView* tree, HTREEITEM item, int kind) {
  BOOL global = tree->GetTreeType() == kTreeGlobal;
  switch (kind) {
    case kExpGroup: {
      BeginWait();
      int result = LoadAppGroupItems(item, TRUE, TRUE);
      EndWait();
      return result;
    }
    case kExpForm:
    case kExpForm2:
    case kExpDatasets: {
      // Global datasets are not re-read one by one; the user is offered a reload of the project.
      // The result is 1 whatever the answer.
      if (kind == kExpDatasets && global) {
        AskReloadProject(kReloadDataset);
        return 1;
      }
      // The ancestor search takes one kind at a time, so a datasets item is tried under both form
      // kinds. Without a form record in the applications tree there is nothing to refresh.
      HTREEITEM formItem = IsFormKind(kind) ? item : tree->FindAncestorOfKind(item, kExpForm);
      if (!formItem) formItem = tree->FindAncestorOfKind(item, kExpForm2);
      auto* record = formItem && tree->GetTreeType() == kTreeApplications
                         ? static_cast<ProjectFormItem*>(tree->GetItemObject(formItem))
                         : nullptr;
      if (!record) return 0;
      // An open form is saved and closed before its record is read again, and reopened afterwards.
      // If the save question is cancelled, the refresh stops with the form still open and
      // unchanged.
      BOOL wasOpen = record->m_hOpenFrame != nullptr;
      if (wasOpen) {
        if (!Host()->QuerySaveForm(record)) return 0;
        Host()->CloseForm(record);
      }
      int result = record->m_pDoc ? UpdateFormItem(record->m_pOwner, formItem, record, TRUE)
                                  : LoadFormItem(record, formItem, TRUE);
      // The kind is taken from the form item, because the parameter is kExpDatasets when the
      // refresh began on the datasets item. The form is reopened even when the reload returned 0.
      if (wasOpen) OpenForm(formItem, tree->GetItemKind(formItem), record, 0);
      return result;
    }
    case kExpScript: {
      if (global) {
        AskReloadProject(kReloadScript);
        return 1;
      }
      auto* record = static_cast<ProjectScriptItem*>(tree->GetItemObject(item));
      // The script must lie in a group of type js; scripts elsewhere, such as one below a form,
      // give 0.
      if (!record || !TypeIs(tree->GetGroupTypeOf(item), L"js")) return 0;
      BOOL wasOpen = Host()->IsScriptOpen(record);
      if (wasOpen) {
        if (!Host()->QuerySaveScript(record)) return 0;
        Host()->CloseScript(record);
      }
      int result = ReloadScript(item, record);
      if (wasOpen) OpenScript(tree, item, kExpScript, record);
      return result;
    }
    case kExpVariables:
    case kExpVariable:
      if (global) {
        AskReloadProject(kReloadDataset);
        return 1;
      }
      return FillGlobalVariables();
    case kExpImages: return ResetImageResources(tree, item);
    case kExpDataGroup: {
      BeginWait();
      int result = LoadServiceList(item, static_cast<ProjectGroupItem*>(tree->GetItemObject(item)), nullptr);
      EndWait();
      return result;
    }
    case kServiceKind: {
      BeginWait();
      int result = LoadServiceLayout(item);
      EndWait();
      return result;
    }
    // From every level of a web service the whole service is fetched again; RefreshWebService
    // climbs to the service item itself.
    case kExpWebService:
    case kExpWebServiceService:
    case kExpOperation:
    case kExpParameter:
    case kExpComplexTypes: return RefreshWebService(item);
    default:
      if (global) AskReloadProject(kReloadItem);
      return 0;
  }
}

int CBarProject::RefreshWebService(HTREEITEM item) {
  CNxdTreeView* tree = GetWebServiceTree();
  if (!tree || !item) return 0;
  HTREEITEM service = tree->GetItemKind(item) == kExpWebService ? item : tree->FindAncestorOfKind(item, kExpWebService);
  auto* element = service ? static_cast<Qz_DOMElement*>(tree->GetItemObject(service)) : nullptr;
  if (!element || !element->GetAttrItem(L"Url")) return 0;
  // The name and URL are held in strings of their own, so they do not depend on the old element
  // once AddWebService has run.
  CString name = tree->GetItemText(service);
  CString url = element->GetAttrStr(L"Url").GetString();
  const Qz_DOMElement* fresh = Host()->AddWebService(name, url);
  // On failure the item keeps its old element and children.
  if (!fresh) return 0;
  tree->SetItemObject(service, const_cast<Qz_DOMElement*>(fresh));
  return FillWebServiceItem(service, fresh);
}

// ----- deploy -----

void CBarProject::OnDeploy() {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (!item || !m_pProject) return;
  int kind = tree->GetItemKind(item);
  INxdBarHost* host = Host();
  if (kind == kExpGroup) {
    ProjectGroupItem* group = GroupRecord(tree, item);
    CString type = group ? group->m_strType : CString();
    // The group is re-read before the loop, so that the loop walks the items that are there now.
    if (TypeIs(type, L"form") || TypeIs(type, L"js")) RefreshItem(tree, item, kind);
    // Open documents are settled one after another before the deploy starts. The first refusal or
    // failed save ends the command with nothing deployed, though documents saved earlier in the
    // loop stay saved.
    for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetSiblingItem(c, FALSE)) {
      void* object = tree->GetItemObject(c);
      if (TypeIs(type, L"form") && IsFormKind(tree->GetItemKind(c)) && object &&
          static_cast<ProjectFormItem*>(object)->m_hOpenFrame && !host->QuerySaveForm((ProjectFormItem*)object))
        return;
      if (TypeIs(type, L"js") && tree->GetItemKind(c) == kExpScript && object &&
          host->IsScriptOpen((ProjectScriptItem*)object) && !host->SaveScript((ProjectScriptItem*)object))
        return;
    }
  } else if (kind == kExpScript) {
    // An open script is written before its file goes.
    auto* record = static_cast<ProjectScriptItem*>(tree->GetItemObject(item));
    if (record && host->IsScriptOpen(record) && !host->SaveScript(record)) return;
  } else if (IsFormKind(kind)) {
    auto* record = static_cast<ProjectFormItem*>(tree->GetItemObject(item));
    if (record && record->m_hOpenFrame && !host->QuerySaveForm(record)) return;
    // A form that was never loaded has no document yet, so it is loaded through the refresh before
    // it is deployed.
    if (record && !record->m_pDoc) RefreshItem(tree, item, kind);
  }
  host->DeployItem(tree, item, tree->GetItemText(item), kind == kExpGroup ? FALSE : TRUE);
}

// ----- source control -----

int CBarProject::RunScmStep(UINT command) {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (!item) return SCM_NOT_SUPPORTED;
  INxdBarHost* host = Host();
  switch (command) {
    case ID_NXD_SCM_CHECKIN:
    case ID_NXD_SCM_DIFF:
    case ID_NXD_SCM_ADD:
      // These three commands work with the file on disk, so unsaved edits would be missing from
      // the check-in, the comparison or the added file. The remaining commands run without a save.
      if (!host->SaveTreeItemDocuments(tree, item)) return SCM_NOT_SUPPORTED;
      return host->RunScmItemCommand(command, tree, item, m_pProject);
    default: return host->RunScmItemCommand(command, tree, item, m_pProject);
  }
}

void CBarProject::OnCheckOut() { RunScmStep(ID_NXD_SCM_CHECKOUT); }
void CBarProject::OnCheckIn() { RunScmStep(ID_NXD_SCM_CHECKIN); }
void CBarProject::OnUndoCheckOut() { RunScmStep(ID_NXD_SCM_UNDO_CHECKOUT); }
void CBarProject::OnShowVersionTree() { RunScmStep(ID_NXD_SCM_VERSION_TREE); }
void CBarProject::OnShowHistory() { RunScmStep(ID_NXD_SCM_HISTORY); }
void CBarProject::OnShowDifferences() { RunScmStep(ID_NXD_SCM_DIFF); }
void CBarProject::OnAddToSourceControl() { RunScmStep(ID_NXD_SCM_ADD); }

int CBarProject::RemoveSelectedFromScm(int deleteToo) {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (!item) return 0;
  int kind = tree->GetItemKind(item);
  void* object = tree->GetItemObject(item);
  // An open form is not removed: its window is brought to the front and the result is 0. An open
  // script stops the removal as well, but without showing its window.
  if (IsFormKind(kind) && object && static_cast<ProjectFormItem*>(object)->m_hOpenFrame) {
    ::BringWindowToTop(static_cast<ProjectFormItem*>(object)->m_hOpenFrame);
    return 0;
  }
  if (kind == kExpScript && object && Host()->IsScriptOpen(static_cast<ProjectScriptItem*>(object))) return 0;
  // The item leaves the tree only when every file left source control.
  if (Host()->RunScmItemCommand(deleteToo ? ID_NXD_SCM_DELETE : ID_NXD_SCM_REMOVE, tree, item, m_pProject) != SCM_DONE)
    return 0;
  tree->DeleteItemTree(item);
  return 1;
}

// ----- moving files between groups -----

int CBarProject::DropItem(HTREEITEM dragged, HTREEITEM target, int kind, BOOL move) {
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !dragged || !target || !tree->IsItemOfTree(dragged) || !tree->IsItemOfTree(target)) return 0;
  int targetKind = tree->GetItemKind(target);
  // A drop on a form or script counts as a drop on the group that holds it. Other targets leave
  // the group null, and the drop is refused below.
  HTREEITEM targetGroup = targetKind == kExpGroup ? target
                          : (IsFormKind(targetKind) || targetKind == kExpScript) ? tree->FindAncestorOfKind(target, kExpGroup)
                                                                                 : nullptr;
  HTREEITEM sourceGroup = tree->FindAncestorOfKind(dragged, kExpGroup);
  ProjectGroupItem* to = GroupRecord(tree, targetGroup);
  ProjectGroupItem* from = GroupRecord(tree, sourceGroup);
  // A drop inside the same group would copy a file onto itself, so it ends here.
  if (!to || !from || targetGroup == sourceGroup) return 0;
  if (TypeIs(to->m_strType, L"form") && TypeIs(from->m_strType, L"form") && IsFormKind(kind))
    return DropForm(tree, dragged, targetGroup, kind, move);
  if (TypeIs(to->m_strType, L"js") && TypeIs(from->m_strType, L"js") && kind == kExpScript)
    return DropScript(tree, dragged, targetGroup, move);
  return 0;
}

int CBarProject::DropScript(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM targetGroup, BOOL move) {
  auto* record = static_cast<ProjectScriptItem*>(tree->GetItemObject(dragged));
  ProjectGroupItem* to = GroupRecord(tree, targetGroup);
  if (!record || record->m_strPath.IsEmpty()) return 0;
  INxdBarHost* host = Host();
  // The file is what gets copied, so open edits are saved first. A move also closes the editor,
  // because its record goes with the dragged item; a copy leaves it open.
  if (host->IsScriptOpen(record)) {
    if (!host->QuerySaveScript(record)) return 0;
    if (move) host->CloseScript(record);
  }
  BarDropHost dropHost(host, tree, dragged, m_pProject);
  NxdFileMover mover(&dropHost);
  NxdFileDrop drop;
  drop.source = record->m_strPath;
  drop.folder = GroupFolder(to, QZ_FILE_SCRIPT);
  drop.move = move;
  if (drop.folder.IsEmpty() || mover.Drop(drop) != kDropDone) return 0;
  if (move && !mover.SourceKept()) tree->DeleteItemTree(dragged);
  HTREEITEM added = nullptr;
  // When a file was replaced, the group may already show an item of that name, so the group is
  // re-read instead of gaining a duplicate. In that case added stays null and OfferScmAdd does
  // nothing.
  if (mover.Replaced()) LoadScriptGroupItems(targetGroup);
  else added = AddScriptItem(targetGroup, to, FileNameOf(mover.LastDestination()));
  OfferScmAdd(tree, added);
  return 1;
}

int CBarProject::DropForm(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM targetGroup, int kind, BOOL move) {
  auto* record = static_cast<ProjectFormItem*>(tree->GetItemObject(dragged));
  ProjectGroupItem* to = GroupRecord(tree, targetGroup);
  if (!record) return 0;
  // The form has to be loaded before the next line, which reads from the record whether the script
  // is embedded. That answer overrides the kind passed in.
  if (!record->m_pDoc && !LoadFormItem(record, dragged, TRUE)) return 0;
  kind = record->m_bScriptEmbedded ? kExpForm : kExpForm2;
  INxdBarHost* host = Host();
  if (record->m_hOpenFrame) {
    if (!host->QuerySaveForm(record)) return 0;
    if (move) host->CloseForm(record);
  }
  // What the drop needs of the record, which goes with the dragged item.
  CString formPath = record->m_strPath;
  CString scriptPath = kind == kExpForm2 ? record->m_strScriptPath : CString();
  BarDropHost dropHost(host, tree, dragged, m_pProject);
  NxdFileMover mover(&dropHost);
  NxdFileDrop drop;
  drop.source = formPath;
  drop.folder = GroupFolder(to, QZ_FILE_FORM);
  drop.move = move;
  if (drop.folder.IsEmpty()) return 0;
  // The separate script travels with the form: both are copied before
  // either source goes; a different script of its name there is replaced
  // only after the question. A failed copy stops the drop: the source files
  // and the item stay.
  int result;
  // An embedded script has left scriptPath empty, and a separate script may be missing on disk. In
  // both cases the form file travels alone.
  if (!scriptPath.IsEmpty() && FileExists(scriptPath)) {
    NxdFileDrop script;
    script.source = scriptPath;
    script.folder = GroupFolder(to, QZ_FILE_SCRIPT);
    script.move = move;
    if (script.folder.IsEmpty()) return 0;
    result = mover.DropPair(drop, script);
    // Script groups on the source or target folder are re-read, since the script was copied or
    // moved without their items being touched.
    if (result == kDropDone)
      for (HTREEITEM g : ScriptGroupsOn(tree, NxdWithBackslash(FolderOfFile(scriptPath)), script.folder))
        LoadScriptGroupItems(g);
  } else {
    result = mover.Drop(drop);
  }
  if (result != kDropDone) return 0;
  BOOL replaced = mover.Replaced();
  BOOL keepItem = mover.SourceKept();
  CString destination = mover.LastDestination();
  // From here on the record must not be used after a move. The item stays when the mover reports
  // that the source file was kept, so the tree still shows a file that exists.
  if (move && !keepItem) tree->DeleteItemTree(dragged);
  HTREEITEM added = nullptr;
  if (replaced) LoadAppGroupItems(targetGroup, TRUE, FALSE);
  else added = AddFormItem(tree, targetGroup, to, FileNameOf(destination));
  OfferScmAdd(tree, added);
  return 1;
}

void CBarProject::OfferScmAdd(CNxdTreeView* tree, HTREEITEM added) {
  INxdBarHost* host = Host();
  // The offer needs a newly added item, an adaptor, source control in use and the setting to add
  // inserted files. A null item comes from a drop that replaced a file.
  if (added && host->GetScmAdaptor() && host->IsUseScm() && host->IsAddFileInsert())
    host->SaveAndOfferScmAdd(tree, added, m_pProject);
}
