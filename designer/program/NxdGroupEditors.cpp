/*
 * Connects the modal group editors to the running designer. An adapter answers an editor's
 * requests by reading and changing the explorer bar's trees, the open windows and the description
 * store, while a template function fills the setup, runs the dialog and frees the window icon it
 * made. Both public entry points go through that template and differ in the dialog class and the
 * icon. The adapter looks group items up again on each call, by record pointer or by name, and
 * keeps no tree handle of its own. Adapter and setup live on the template function's stack, so
 * they are valid just while the dialog runs.
 */
#include "NxdGroupEditors.h"

#include <qz/QzProject.h>

#include "CDlgEditAppGrp.h"
#include "CDlgNewGlobalVar.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdDlgOptionsRules.h"
#include "NxdExplorerItems.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdProjectTrees.h"
#include "NxdTreeView.h"

namespace {

// The group editors' view of the running designer: the explorer bar's trees
// and the windows its host opened.
class FrameGroupHost : public INxdGroupEditHost {
 public:
  explicit FrameGroupHost(CBarProject& bar) : m_bar(bar) {}

  // The kind is tested before the cast because GetItemObject's pointer carries no type. Without a
  // tree the result is empty.
  std::vector<ProjectGroupItem*> GetAppGroupRecords() override {
    std::vector<ProjectGroupItem*> out;
    CNxdTreeView* tree = m_bar.GetApplicationsTree();
    for (HTREEITEM i = tree ? tree->GetRootItem() : nullptr; i; i = tree->GetSiblingItem(i, FALSE))
      if (tree->GetItemKind(i) == kExpGroup && tree->GetItemObject(i))
        out.push_back(static_cast<ProjectGroupItem*>(tree->GetItemObject(i)));
    return out;
  }
  // ItemOf gives null when there is no tree, so a found item also proves that GetApplicationsTree
  // can be used. The next methods rely on the same rule.
  void SetAppGroupItemText(ProjectGroupItem* record, LPCWSTR text) override {
    if (HTREEITEM item = ItemOf(record)) m_bar.GetApplicationsTree()->SetItemTextOnly(item, text);
  }
  void SetAppGroupItemImage(ProjectGroupItem* record, int image) override {
    if (HTREEITEM item = ItemOf(record)) m_bar.GetApplicationsTree()->SetItemImage(item, image, image);
  }
  void DeleteAppGroupItem(ProjectGroupItem* record) override {
    if (HTREEITEM item = ItemOf(record)) m_bar.GetApplicationsTree()->DeleteItemTree(item);
  }
  void AddAppGroupItem(ProjectGroupItem* record) override { m_bar.AddAppGroupItem(record, TVI_LAST); }
  void ReloadAppGroupItems(ProjectGroupItem* record) override {
    if (HTREEITEM item = ItemOf(record)) m_bar.LoadAppGroupItems(item, 1, 0);
  }
  // Brings the group's "Images" child in line with its runtime list: removed when there is no
  // list, reused when present, otherwise created.
  void UpdateAppGroupImages(ProjectGroupItem* record, BOOL withResource) override {
    CNxdTreeView* tree = m_bar.GetApplicationsTree();
    HTREEITEM item = ItemOf(record);
    if (!item) return;
    HTREEITEM images = nullptr;
    for (HTREEITEM c = tree->GetChildItem(item); c && !images; c = tree->GetSiblingItem(c, FALSE))
      if (tree->GetItemKind(c) == kExpImages) images = c;
    Qz_ImageItemList* list = withResource && record->m_pAppGroup ? record->m_pAppGroup->GetImageList() : nullptr;
    if (!list) {
      // the item never keeps a list the runtime group no longer has
      if (images) tree->DeleteItemTree(images);
      return;
    }
    // An existing item is kept, so repeated calls do not add a second "Images" child.
    if (!images) images = tree->InsertItem(L"Images", kExpImages, -1, item, TVI_FIRST, nullptr);
    if (!images) return;
    // The list is attached first, since FillImageItems is handed just the tree and the item.
    tree->SetItemObject(images, list);
    m_bar.FillImageItems(tree, images);
  }
  void SortAppGroupItems() override {
    if (CNxdTreeView* tree = m_bar.GetApplicationsTree()) tree->SortChildren(TVI_ROOT);
  }
  // Two item kinds count as forms, and both carry a ProjectFormItem.
  std::vector<ProjectFormItem*> GetGroupForms(ProjectGroupItem* record) override {
    std::vector<ProjectFormItem*> out;
    for (const auto& c : Children(record))
      if ((c.first == kExpForm || c.first == kExpForm2) && c.second) out.push_back(static_cast<ProjectFormItem*>(c.second));
    return out;
  }
  std::vector<ProjectScriptItem*> GetGroupScripts(ProjectGroupItem* record) override {
    std::vector<ProjectScriptItem*> out;
    for (const auto& c : Children(record))
      if (c.first == kExpScript && c.second) out.push_back(static_cast<ProjectScriptItem*>(c.second));
    return out;
  }
  BOOL IsScriptOpen(ProjectScriptItem* script) override { return Host() && Host()->IsScriptOpen(script); }
  // Stops at the first refusal, and windows closed before it stay closed. With three open forms
  // and a refusal at the second, the first is gone, the other two remain and no script has been
  // asked about yet.
  BOOL CloseGroupWindows(ProjectGroupItem* record) override {
    INxdBarHost* host = Host();
    if (!host) return FALSE;
    for (ProjectFormItem* form : GetGroupForms(record)) {
      if (!form->m_hOpenFrame) continue;
      if (!host->QuerySaveForm(form)) return FALSE;
      host->CloseForm(form);
    }
    for (ProjectScriptItem* script : GetGroupScripts(record)) {
      if (!host->IsScriptOpen(script)) continue;
      if (!host->QuerySaveScript(script)) return FALSE;
      host->CloseScript(script);
    }
    return TRUE;
  }
  BOOL CloseAllDocuments() override { return Host() && Host()->CloseAllDocuments(); }
  BOOL LoadForm(ProjectFormItem* form) override {
    return form && m_bar.LoadFormItem(form, (HTREEITEM)form->m_hTreeItem, TRUE) != 0;
  }
  // The lookup goes by the old name, so it must come before the text changes. An item without a
  // record is still renamed and counts as success.
  BOOL RenameDataGroupItem(LPCWSTR oldName, LPCWSTR newName, LPCWSTR type) override {
    CNxdTreeView* tree = m_bar.GetDataTree();
    HTREEITEM item = DataGroupItem(oldName);
    if (!item) return FALSE;
    tree->SetItemTextOnly(item, newName);
    if (auto* record = static_cast<ProjectGroupItem*>(tree->GetItemObject(item))) {
      record->m_strName = newName;
      record->m_strType = type;
    }
    return TRUE;
  }
  void DeleteDataGroupItem(LPCWSTR name) override {
    if (HTREEITEM item = DataGroupItem(name)) m_bar.GetDataTree()->DeleteItemTree(item);
  }
  void AddDataGroupItem(Qz_AppGroup* live, LPCWSTR type) override { m_bar.AddDataGroupItem(nullptr, live, type); }
  // Without a main frame the text stays empty.
  CString GetDescription(BOOL dataGroup, LPCWSTR name) override {
    CString text;
    if (g_pMainFrame && dataGroup) g_pMainFrame->GetDescriptions().GetDataGroupDescription(name, text);
    else if (g_pMainFrame) g_pMainFrame->GetDescriptions().GetAppGroupDescription(name, text);
    return text;
  }
  BOOL SetDescription(BOOL dataGroup, LPCWSTR name, LPCWSTR text) override {
    if (!g_pMainFrame) return FALSE;
    CProjectDescriptions& store = g_pMainFrame->GetDescriptions();
    BOOL written = dataGroup ? store.SetDataGroupDescription(name, text) : store.SetAppGroupDescription(name, text);
    if (!written) theApp.PrintMessage(L"The description of \"%s\" could not be written.", name);
    return written;
  }
  // The active window, normally the open editor, owns the box and is blocked until it is answered.
  int Ask(LPCWSTR text, UINT type) override {
    return ::MessageBoxW(::GetActiveWindow(), text, theApp.ProductText(), type);
  }
  // Passing the text through "%s" keeps percent signs in it from being read as format codes.
  void PrintMessage(LPCWSTR text) override { theApp.PrintMessage(L"%s", text); }

 private:
  INxdBarHost* Host() { return m_bar.Host(); }
  // Compares record pointers over the top-level items, so two groups with equal names are still
  // told apart.
  HTREEITEM ItemOf(ProjectGroupItem* record) {
    CNxdTreeView* tree = m_bar.GetApplicationsTree();
    for (HTREEITEM i = tree ? tree->GetRootItem() : nullptr; i; i = tree->GetSiblingItem(i, FALSE))
      if (tree->GetItemObject(i) == record) return i;
    return nullptr;
  }
  // Copies kinds and objects out before a caller acts on them, so closing windows cannot disturb
  // the walk over the siblings.
  std::vector<std::pair<int, void*>> Children(ProjectGroupItem* record) {
    std::vector<std::pair<int, void*>> out;
    CNxdTreeView* tree = m_bar.GetApplicationsTree();
    HTREEITEM item = ItemOf(record);
    for (HTREEITEM c = item ? tree->GetChildItem(item) : nullptr; c; c = tree->GetSiblingItem(c, FALSE))
      out.emplace_back(tree->GetItemKind(c), tree->GetItemObject(c));
    return out;
  }
  // Finds the folder first and then the name inside it, so an equal name elsewhere in the Data
  // tree is not taken.
  HTREEITEM DataGroupItem(LPCWSTR name) {
    CNxdTreeView* tree = m_bar.GetDataTree();
    HTREEITEM folder = tree ? tree->FindItem(TVI_ROOT, kExpDataGroups, nullptr, FALSE) : nullptr;
    return folder ? tree->FindItem(folder, kExpDataGroup, name, FALSE) : nullptr;
  }
  CBarProject& m_bar;
};

std::vector<std::wstring> CharsetNames() {
  int count = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&count);
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) names.push_back(table[i].name);
  return names;
}

// Returns IDCANCEL without opening anything when the project or the main frame is missing.
template <class Dialog>
int RunGroupEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select, int treeImage) {
  if (!project || !g_pMainFrame) return IDCANCEL;
  FrameGroupHost host(g_pMainFrame->GetProjectBar());
  NxdGroupEditorSetup setup;
  setup.project = project;
  setup.host = &host;
  setup.charsets = CharsetNames();
  setup.select = select ? select : L"";
  // ImageList_GetIcon creates a new icon that the caller owns, hence the DestroyIcon after
  // DoModal. The two button icons come from theApp and are not destroyed here.
  HIMAGELIST tree = theApp.m_treeImages.GetSafeHandle();
  setup.windowIcon = tree ? ImageList_GetIcon(tree, treeImage, ILD_NORMAL) : nullptr;
  setup.addIcon = theApp.GetButtonIcon(0);
  setup.deleteIcon = theApp.GetButtonIcon(1);
  // a group's Variables: the variable editor on the group's own list
  // (its window shows the variables image, as it does on the Start XML)
  setup.editVariables = [project, &setup, tree](CWnd* owner, Qz_VariableList& vars) {
    CDlgNewGlobalVar editor(owner, project);
    editor.m_bListMode = 1;
    // The editor works on its own list, and the group's list is assigned again only on IDOK, so
    // Cancel leaves it as it was.
    editor.m_varList.Assign(vars);
    HICON icon = tree ? ImageList_GetIcon(tree, kExpVariables, ILD_NORMAL) : nullptr;
    editor.m_hWindowIcon = icon;
    editor.m_hAddIcon = setup.addIcon;
    editor.m_hDeleteIcon = setup.deleteIcon;
    int answer = (int)editor.DoModal();
    // Destroyed only now, since the editor's window uses the icon while it is open.
    if (icon) ::DestroyIcon(icon);
    if (answer == IDOK) vars.Assign(editor.m_varList);
    return answer;
  };
  Dialog dialog(parent ? parent : g_pMainFrame, setup);
  int answer = (int)dialog.DoModal();
  if (setup.windowIcon) ::DestroyIcon(setup.windowIcon);
  return answer;
}

}  // namespace

int NxdRunAppGroupEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select) {
  return RunGroupEditor<CDlgEditAppGrp>(parent, project, select, kExpGroup);
}

int NxdRunDataGroupEditor(CWnd* parent, ProjectRecord* project, LPCWSTR select) {
  // The window shows the image of the data groups folder, not that of a single data group.
  return RunGroupEditor<CDlgEditDataGroup>(parent, project, select, kExpDataGroups);
}
