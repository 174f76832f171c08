// The form view's Dataset page with the designer around it: the page's
// selection in the property bar and the bar's edits back to the page, and
// the explorer's dataset items in step with the page's edits.
#include "NxdChildView.h"

#include "NxdBarProperty.h"
#include "NxdBindServiceDlg.h"
#include "NxdFormDlg.h"
#include "NxdProjectItems.h"
#include "NxdShellUtil.h"
#include "NxdTreeView.h"

#include <algorithm>
#include <vector>

namespace {

// The explorer's item kinds of a form's datasets.
const int kTreeDatasetsFolder = 3;
const int kTreeDataset = 4;
const int kTreeColumn = 20;

// The handles are gathered before the caller acts, so items can be deleted or inserted under the
// parent without walking a sibling chain that is changing. Only direct children count, in the
// order the tree holds them.
std::vector<HTREEITEM> ChildrenOfKind(CNxdTreeView* tree, HTREEITEM parent, int kind) {
  std::vector<HTREEITEM> items;
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE))
    if (tree->GetItemKind(c) == kind) items.push_back(c);
  return items;
}

// The column ids of a dataset, in order (constants are no column items).
std::vector<CString> ColumnIds(Qz_DatasetComp* comp) {
  std::vector<CString> ids;
  const Qz_Dataset* ds = comp ? comp->GetDataset() : nullptr;
  // A missing component or a component without a dataset gives an empty list, which makes
  // FillColumnItems remove the column items still shown.
  for (int c = 0; ds && c < ds->GetNormalColCount(); ++c) ids.push_back(ds->GetColID(c).GetString());
  return ids;
}

// The column items of a dataset item; TRUE when they were made anew.
BOOL FillColumnItems(CNxdTreeView* tree, HTREEITEM item, const std::vector<CString>& ids) {
  std::vector<HTREEITEM> shown = ChildrenOfKind(tree, item, kTreeColumn);
  bool same = shown.size() == ids.size();
  // Texts are compared by position and with case, so a mere reorder counts as a change: A, B shown
  // against B, A refills the item.
  for (size_t i = 0; same && i < ids.size(); ++i) same = tree->GetItemText(shown[i]) == ids[i];
  if (same) return FALSE;
  tree->DeleteChildItems(item);
  for (const CString& id : ids) tree->InsertItem(id, kTreeColumn, 0, item, TVI_LAST, nullptr);
  // The result also decides whether SyncDatasetTreeItems reports invalid column ids, so an edit
  // that leaves the columns alone does not print the messages again.
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// The property bar

void CChildView::GetSelectedDatasets(Qz_PtrList& entries) {
  // Entries are appended in model order and the list is not emptied first, so the caller passes an
  // empty one. ShowDatasetSelection compares that order with the bar's.
  NxdDatasetModel* model = m_datasetPage.GetModel();
  for (int i = 0; model && i < model->GetDatasetCount(); ++i)
    if (model->IsSelected(i)) entries.Add(model->GetEntry(i));
}

// Can be called again and again: an entry whose text the selector already holds is skipped.
// ShowDatasetSelection relies on this, as it calls here on each selection change.
void CChildView::AddDatasetSelectorEntries() {
  CBarProperty* bar = BoundBar();
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!bar || !model) return;
  for (int i = 0; i < model->GetDatasetCount(); ++i)
    if (bar->GetSelector().FindEntry(NxdSelectorEntryText(model->GetEntry(i))) < 0) bar->AddObject(model->GetEntry(i), 0);
}

void CChildView::RemoveDatasetSelectorEntries() {
  CBarProperty* bar = BoundBar();
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!bar || !model) return;
  for (int i = 0; i < model->GetDatasetCount(); ++i)
    bar->RemoveObject(NxdSelectorEntryText(model->GetEntry(i)), model->GetEntry(i));
}

// Several selected datasets show their common rows, a single one shows its own, and none leaves
// the bar empty. Nothing happens while another page is current, because the bar then shows that
// page's selection.
void CChildView::ShowDatasetSelection() {
  if (m_nCurrentPage != kFormPageDataset) return;
  CBarProperty* bar = BoundBar();
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!bar || !model) return;
  AddDatasetSelectorEntries();
  const int selected = model->GetSelectedCount();
  if (selected > 1) {
    // The rows stay while the same datasets are shown: an edit made in the
    // bar comes here while the bar still holds the edited row.
    Qz_PtrList entries;
    GetSelectedDatasets(entries);
    const std::vector<Qz_NxdCompItem*>& shown = bar->GetSelectedObjects();
    bool same = (int)shown.size() == entries.Count();
    for (int i = 0; same && i < entries.Count(); ++i) same = shown[i] == entries.GetItem(i);
    // The call passes only the kind; the entries collected above serve the comparison alone.
    if (!same) bar->ShowMultiSelection(NXD_OBJ_DATASET);
  } else if (Qz_NxdCompItem* entry = model->GetCurrentEntry()) {
    // The same single entry gets only fresh values, which keeps its rows. The size test matters
    // when a multi-selection shrinks to one: the current object may already be that entry, yet the
    // rows still belong to several and must be built anew.
    if (bar->GetCurrentObject() == entry && bar->GetSelectedObjects().size() <= 1) {
      bar->RefreshValues();
    } else {
      bar->Clear(0);
      bar->SelectObject(entry, 1);
    }
  } else {
    bar->Clear(0);
  }
}

// The number passed in is ignored; what is loaded again is the model's current selection.
void CChildView::ReloadDataset(int) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!model) return;
  model->LoadSelected();
  m_datasetPage.ShowAll();
}

int CChildView::SetDatasetProperty(const wchar_t* name, Qz_WString& value, int isId, int commit) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!model || GetReadOnlyState()) return 0;
  // An open cell edit has to end before the model changes, since ShowAll afterwards redraws the
  // grid that holds the cell.
  m_datasetPage.EndGridEditing();
  const int done = model->SetSelectedProperty(name, value, isId, commit, 0);
  m_datasetPage.ShowAll();
  UpdateFrameTitle();
  return done;
}

int CChildView::SetDatasetEvent(const wchar_t* eventName, const wchar_t* handler) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  // With nothing selected the answer is 0. Past this point it is 1, as the model's own result is
  // not looked at. A null handler becomes an empty function name.
  if (!model || GetReadOnlyState() || model->GetSelectedCount() == 0) return 0;
  Qz_WString function(handler ? handler : L"");
  model->SetSelectedEventFunction(eventName, function, 1);
  UpdateFrameTitle();
  return 1;
}

void CChildView::ShowDatasetSource(const wchar_t* name) {
  if (!name || !*name) return;
  Qz_WString text;
  // The closing quote keeps a search for ds_1 from stopping at ds_10. The frame comes forward only
  // when the text is found.
  text.Format(L"Id=\"%s\"", name);
  if (FindInSourcePage(text, 0) >= 0) ActivateViewFrame();
}

// ---------------------------------------------------------------------------
// The explorer

HTREEITEM CChildView::DatasetsTreeFolder(BOOL make) {
  CNxdTreeView* tree = GetAppTree();
  HTREEITEM form = GetFormTreeItem();
  // The form's stored item is checked against the tree before its children are read, so a handle
  // the tree no longer knows ends here with nullptr.
  if (!tree || !tree->m_hWnd || !form || !tree->IsItemOfTree(form)) return nullptr;
  std::vector<HTREEITEM> folders = ChildrenOfKind(tree, form, kTreeDatasetsFolder);
  if (!folders.empty()) return folders.front();
  // Without make this is a pure lookup. With it, a missing folder is inserted ahead of the form's
  // other children.
  return make ? tree->InsertItem(L"Datasets", kTreeDatasetsFolder, 0, form, TVI_FIRST, nullptr) : nullptr;
}

// The lookup never creates the folder, and a folder that is found proves the tree exists, so the
// tree needs no test of its own. Names must match in case.
HTREEITEM CChildView::FindDatasetTreeItem(const wchar_t* name) {
  HTREEITEM folder = DatasetsTreeFolder(FALSE);
  if (!folder || !name) return nullptr;
  CNxdTreeView* tree = GetAppTree();
  for (HTREEITEM item : ChildrenOfKind(tree, folder, kTreeDataset))
    if (tree->GetItemText(item).Compare(name) == 0) return item;
  return nullptr;
}

// Works in two steps: the dataset items are matched to the owner's list, then each item's columns
// to its dataset. Both compare first and rebuild only on a difference, so calling this after every
// edit leaves unchanged items alone. An empty dataset list still gets its folder.
void CChildView::SyncDatasetTreeItems() {
  Qz_PtrList* list = m_datasetOwner.GetDatasetList();
  HTREEITEM folder = list ? DatasetsTreeFolder(TRUE) : nullptr;
  if (!folder) return;
  CNxdTreeView* tree = GetAppTree();
  std::vector<HTREEITEM> items = ChildrenOfKind(tree, folder, kTreeDataset);
  bool same = (int)items.size() == list->Count();
  for (int i = 0; same && i < list->Count(); ++i)
    same = tree->GetItemText(items[i]).Compare(((Qz_DatasetComp*)list->GetItem(i))->GetID().GetString()) == 0;
  if (!same) {
    tree->DeleteChildItems(folder);
    // The old handles are dead after the deletion. The vector is refilled in list order, so
    // items[i] belongs to list entry i below whether or not a rebuild took place.
    items.clear();
    for (int i = 0; i < list->Count(); ++i)
      items.push_back(tree->InsertItem(((Qz_DatasetComp*)list->GetItem(i))->GetID().GetString(), kTreeDataset, 0,
                                       folder, TVI_LAST, nullptr));
  }
  for (int i = 0; i < list->Count(); ++i) {
    const std::vector<CString> ids = ColumnIds((Qz_DatasetComp*)list->GetItem(i));
    // An insert that failed left a null handle, which is skipped. A dataset item made anew has no
    // columns yet, so after a rebuild each dataset with columns passes here and has its ids
    // checked again.
    if (!items[i] || !FillColumnItems(tree, items[i], ids)) continue;
    // As the explorer says it when it reads a form.
    for (const CString& id : ids) {
      if (!NxdIsInvalidColumnId(id)) continue;
      CString name;
      // Group G, form F, dataset D and column C read as "G::F::D : C".
      name.Format(L"%s::%s::%s : %s", (LPCWSTR)GroupName(), m_pItem ? (LPCWSTR)m_pItem->m_strName : L"",
                  ((Qz_DatasetComp*)list->GetItem(i))->GetID().GetString(), (LPCWSTR)id);
      PrintMessage(NxdInvalidColumnText(name) + L"\n");
    }
  }
}

// ---------------------------------------------------------------------------
// The Dataset page's owner: its entries in the bar and the explorer

void NxdFormDatasetOwner::NotifyModified() {
  m_view->UpdateFrameTitle();
  m_view->SyncDatasetTreeItems();
}

// The form view's own check-out of its read-only form (the design page's too).
int NxdFormDatasetOwner::CheckOutForEdit() { return m_view->CheckOutForEdit(); }
int NxdFormDatasetOwner::IsCheckOutOnEdit() { return m_view->IsCheckOutOnEdit(); }

void NxdFormDatasetOwner::OnEntryAdded(Qz_NxdCompItem* entry) {
  // On another page the entry is not added now; ShowDatasetSelection brings it in when the Dataset
  // page next shows its selection.
  CBarProperty* bar = m_view->m_nCurrentPage == kFormPageDataset ? m_view->BoundBar() : nullptr;
  if (bar && entry) bar->AddObject(entry, 0);
}

void NxdFormDatasetOwner::OnEntryRemoving(Qz_NxdCompItem* entry) {
  // Also while the view closes: the bar never keeps an entry that goes.
  CBarProperty* bar = m_view->PropertyBar();
  // The bar may be bound to another view by now, whose entries must stay. The cast gives the
  // view's address as the bar's interface, which can differ from the address of the view itself.
  if (!bar || !entry || bar->GetBoundView() != static_cast<INxdPropertyBarHost*>(m_view)) return;
  const std::vector<Qz_NxdCompItem*>& shown = bar->GetSelectedObjects();
  // The rows go before the selector entry, because they may still refer to the entry, either as
  // the current object or as one of several selected.
  if (bar->GetCurrentObject() == entry || std::find(shown.begin(), shown.end(), entry) != shown.end()) bar->Clear(0);
  bar->RemoveObject(NxdSelectorEntryText(entry), entry);
}

void NxdFormDatasetOwner::OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) {
  if (!entry || !newId) return;
  // Must run while the entry still carries its old name, as that name finds the tree item.
  // Changing the text in place keeps the item and its columns, and a later sync then finds the
  // names equal.
  if (HTREEITEM item = m_view->FindDatasetTreeItem(entry->Name)) m_view->GetAppTree()->SetItemTextOnly(item, newId);
  if (CBarProperty* bar = m_view->BoundBar()) bar->RenameObject(entry, newId);
}

// ---------------------------------------------------------------------------
// Service datasets of the Data tree

BOOL CChildView::ServiceOfItem(CNxdTreeView* tree, HTREEITEM item, Qz_Dataset& dataset, Qz_WString& serviceId,
                               Qz_WString& serviceName) {
  // The item may lie below the dataset, such as a column, because the nodes are looked up among
  // its ancestors. The output arguments count only when TRUE is returned.
  if (!tree || !item || tree->GetTreeType() != kTreeData) return FALSE;
  HTREEITEM groupNode = tree->FindAncestorOfKind(item, kTreeKindDataGroup);
  HTREEITEM serviceNode = tree->FindAncestorOfKind(item, 19);
  HTREEITEM datasetNode = tree->FindAncestorOfKind(item, kTreeKindDataset);
  if (!groupNode || !serviceNode || !datasetNode) return FALSE;
  const CString datasetId = tree->GetItemText(datasetNode);
  // A dataset node with its own object is the direct source; otherwise the definition is read from
  // the service's XML element by the node's text.
  if (auto* copy = static_cast<const Qz_Dataset*>(tree->GetItemObject(datasetNode))) {
    dataset.Assign(*copy, 0);
  } else {
    // The layout's datasets are kept in the service's element.
    auto* element = static_cast<const Qz_DOMElement*>(tree->GetItemObject(serviceNode));
    const Qz_DOMElement* found = nullptr;
    for (int i = 0; element && !found && i < element->GetChildElementCount(); ++i) {
      const Qz_DOMElement* e = element->GetChildElement(i);
      // Tag and id are matched without regard to case, and the first match ends the loop.
      if (e->GetTag().CompareNoCase(L"Dataset") == 0 && e->GetAttrStr(L"id").CompareNoCase(datasetId) == 0) found = e;
    }
    if (!found || dataset.LoadDataXml(found, 0) < 0) return FALSE;
  }
  // Set after loading, so the id has the spelling shown in the tree even if the source spells it
  // in another case.
  dataset.SetId(datasetId);
  auto* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(groupNode));
  const Qz_WString ext(group && group->m_pAppGroup ? group->m_pAppGroup->GetExt() : Qz_WString());
  serviceName = (LPCWSTR)tree->GetItemText(serviceNode);
  serviceId = NxdServiceIdentifier(tree->GetItemText(groupNode), serviceName, group ? (LPCWSTR)group->m_strType : L"",
                                   ext);
  return TRUE;
}

int CChildView::BindServiceDataset(CNxdTreeView* tree, HTREEITEM item, const wchar_t* target) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  Qz_Dataset dataset;
  Qz_WString serviceId, serviceName;
  if (!model || GetReadOnlyState() || !ServiceOfItem(tree, item, dataset, serviceId, serviceName)) return 0;
  CDlgBindService dialog(this);
  dialog.Prepare(dataset, serviceId, target, serviceName);
  // Nothing in the form has changed up to here, so cancelling just returns 0 without a message. A
  // failed binding also returns 0 but prints one.
  if (dialog.DoModal() != IDOK) return 0;
  const int bound = model->BindService(dialog.GetBinding());
  m_datasetPage.ShowAll();
  if (!bound) PrintMessage(L"The service dataset could not be bound.");
  return bound;
}

// Binds without the dialog: the layout name serves both as the new dataset's id and as the id on
// the service side. The untyped dataset pointer must point to a Qz_Dataset.
Qz_NxdCompItem* CChildView::AddServiceDataset(const wchar_t* serviceId, const wchar_t* layout, void* dataset) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!model || !dataset || GetReadOnlyState()) return nullptr;
  NxdServiceBinding binding;
  binding.createNew = 1;
  binding.newId = layout;
  binding.layout.Assign(*static_cast<const Qz_Dataset*>(dataset), 0);
  binding.serviceId = serviceId;
  binding.serviceDatasetId = layout;
  if (!model->BindService(binding)) return nullptr;
  m_datasetPage.ShowAll();
  // The new entry is taken from the model's current one, so this relies on BindService leaving the
  // dataset it made current.
  return model->GetCurrentEntry();
}
