// The design page's tree drops: a dataset, a column or a variable of the
// project explorer dropped on a component binds it (BindDataset and Column,
// or the component's own rules for tree views and grids), and a service
// layout of the data tree binds it through a form dataset made for that
// layout. Every binding is one undo step.
#include "NxdBindDialogs.h"
#include "NxdFormDlg.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"

namespace {

// Written to BindDataset in place of a dataset name when a variable is bound; Column then carries
// the variable's text.
const wchar_t kVariableBinding[] = L"__VARBIND__";
// A service of a data group in the data tree.
const int kServiceKind = 19;
// The "Datasets" folder of a form's node.
const int kDatasetsFolderKind = 3;

// Property calls report success with 0 or with 9999, so a plain test against 0 would take some
// successful calls for failures.
bool Succeeded(int rc) { return rc == 0 || rc == 9999; }

// Null counts as empty text, so a null and an empty string are equal here.
bool SameNoCase(const wchar_t* a, const wchar_t* b) { return Qz_WString(a ? a : L"").CompareNoCase(b ? b : L"") == 0; }

// A failed read gives empty text, just like a property that is empty. Callers that must tell the
// two apart, for instance before recording an undo value, pass ok.
Qz_WString ReadProperty(Qz_NxdCompItem* entry, const wchar_t* name, bool* ok = nullptr)
{
  Qz_Variant v;
  const bool read = Succeeded(entry->GetProperty(name, nullptr, v, 0));
  if (ok) *ok = read;
  return read ? Qz_WString(v.ToString()) : Qz_WString();
}

Qz_WString ClassOf(Qz_NxdCompItem* entry)
{
  Qz_ComponentWrapper* w = entry ? entry->GetWrapper() : nullptr;
  return w ? w->GetType() : Qz_WString();
}

Qz_WString TextOf(CNxdTreeView* tree, HTREEITEM item) { return Qz_WString((LPCWSTR)tree->GetItemText(item)); }

// The extension a data group's type gives the service identifier: the
// group's own for ASP and JSP (their default when it is empty or "log"),
// only a set one (not "log") for SAP, none for the others.
Qz_WString ServiceExtension(const wchar_t* type, const wchar_t* ext)
{
  // A null extension is treated as empty, and "log" is refused in any letter case.
  const Qz_WString own(ext ? ext : L"");
  const bool usable = !own.IsEmpty() && own.CompareNoCase(L"log") != 0;
  if (SameNoCase(type, L"ASP")) return usable ? own : Qz_WString(L"asp");
  if (SameNoCase(type, L"JSP")) return usable ? own : Qz_WString(L"jsp");
  if (SameNoCase(type, L"SAP")) return usable ? own : Qz_WString();
  return Qz_WString();
}

}  // namespace

// Builds "group::service" with the extension, if there is one, after a dot. Group "Orders" with
// service "list" and type JSP gives "Orders::list.jsp" when ext is empty, while type SAP with ext
// "log" gives plain "Orders::list". BindServiceLayout compares the result with the ServiceID of
// the form's datasets.
Qz_WString NxdServiceIdentifier(const wchar_t* group, const wchar_t* service, const wchar_t* type, const wchar_t* ext)
{
  Qz_WString id;
  id.Format(L"%s::%s", group ? group : L"", service ? service : L"");
  const Qz_WString extension = ServiceExtension(type, ext);
  if (!extension.IsEmpty()) {
    id += L".";
    id += extension;
  }
  return id;
}

// A chooser set on the page takes the place of the default one, so the binding code asks its
// questions through this call and not through dialogs directly.
INxdBindChooser* Qz_NxdFormDlg::BindChooser() { return m_pBindChooser ? m_pBindChooser : NxdDefaultBindChooser(); }

// ---------------------------------------------------------------------------
// The drop

LRESULT Qz_NxdFormDlg::OnTreeItemDrop(WPARAM wParam, LPARAM)
{
  // Taken over and emptied first, so that none of the early returns below leaves the text behind
  // for a later drop.
  const Qz_WString text(m_strDropText);
  m_strDropText.Empty();
  // The drop is posted: the entry must still be one of the list's.
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* entry = list ? list->FindByObject((void*)wParam, 0, 1) : nullptr;
  if (!entry || entry->Kind != NXD_OBJ_COMPONENT || m_nReadOnly) return 0;
  TreeDragSource source;
  if (text.GetLength() != TreeItemDragText::kLength || !CNxdTreeView::ResolveDragText(text, source)) return 0;

  // The target becomes the whole selection. The tree view and grid bindings depend on this,
  // because they write BindDataset through SetComponentProperty, which changes whatever is
  // selected.
  ClearSelection();
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
  SetComponentSelected(entry, TRUE);

  switch (source.view->GetTreeType()) {
  case kTreeApplications:
  case kTreeGlobal:
    BindDatasetFromTree(entry, source.view, source.item, source.kind);
    break;
  case kTreeData:
    BindServiceLayout(entry, source.view, source.item, source.kind);
    break;
  default:
    break;
  }
  // Reached whether or not the binding went through, so the page's frame comes to the front after
  // a cancelled choice too.
  CWnd* view = m_pView ? CWnd::FromHandle(m_pView->GetViewHwnd()) : nullptr;
  if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr) frame->ActivateFrame();
  return 0;
}

// The component decides which way it is bound. BindServiceLayout ends here as well, with a node of
// the application tree in place of the one that was dropped.
BOOL Qz_NxdFormDlg::BindDatasetFromTree(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind)
{
  Qz_Component* c = entry ? entry->GetComponent() : nullptr;
  if (!c || !tree || !item) return FALSE;
  return c->GetUseDefaultBind() ? BindDatasetColumn(entry, tree, item, kind)
                                : BindDatasetToComponent(entry, tree, item, kind);
}

// ---------------------------------------------------------------------------
// The default binding: BindDataset and Column

BOOL Qz_NxdFormDlg::BindDatasetColumn(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind)
{
  // Works out a dataset and column pair first and writes it afterwards, so leaving early,
  // including a cancelled choice, changes nothing on the component.
  if (!entry || !tree || !item) return FALSE;
  Qz_WString dataset, column;
  if (kind == kTreeKindVariable) {
    dataset = kVariableBinding;
    column = TextOf(tree, item);
  } else {
    HTREEITEM node = tree->FindAncestorOfKind(item, kTreeKindDataset);
    if (!node) return FALSE;
    dataset = TextOf(tree, node);
    if (kind == kTreeKindColumn) {
      column = TextOf(tree, item);
    } else {
      // The drop named a dataset but no column, so the user picks one.
      CString chosen;
      if (BindChooser()->ChooseBindColumn(this, tree, item, chosen) != IDOK) return FALSE;
      column = (LPCWSTR)chosen;
    }
  }
  const Qz_WString path(entry->GetPath());
  // Read before the loop overwrites it: UpdateBindTreeItem finds the component's dataset node by
  // this old name.
  const Qz_WString oldDataset(ReadProperty(entry, L"BindDataset"));
  int written = 0;
  const wchar_t* names[] = {L"BindDataset", L"Column"};
  const Qz_WString* values[] = {&dataset, &column};
  // The two properties are written independently. One that cannot be read or set is skipped and
  // leaves no undo element; the binding fails only when neither could be written.
  for (int i = 0; i < 2; ++i) {
    bool read = false;
    const Qz_WString old(ReadProperty(entry, names[i], &read));
    if (!read || !Succeeded(entry->SetProperty(names[i], nullptr, Qz_Variant(values[i]->GetString()), 0))) continue;
    RecordProperty(path, names[i], old);
    ++written;
  }
  if (!written) return FALSE;
  if (m_pendingUndo.GetCount() > 0) CommitUndoStep();
  if (m_pView) m_pView->RefreshPropertyBar();
  // The property is read back so that the explorer shows what the component holds now, even if
  // BindDataset refused the value and just Column was written.
  UpdateBindTreeItem(path, oldDataset, ReadProperty(entry, L"BindDataset"));
  return TRUE;
}

// ---------------------------------------------------------------------------
// Tree views and grids

BOOL Qz_NxdFormDlg::BindDatasetToComponent(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind)
{
  // A variable has no dataset above it, so these components do not take one.
  if (!entry || !tree || !item || kind == kTreeKindVariable) return FALSE;
  HTREEITEM node = tree->FindAncestorOfKind(item, kTreeKindDataset);
  if (!node) return FALSE;
  const Qz_WString dataset(TextOf(tree, node));
  const Qz_WString type(ClassOf(entry));
  BOOL result = TRUE;
  if (type.CompareNoCase(L"QzTreeView") == 0) result = BindTreeViewColumns(entry, tree, node, dataset);
  else if (type.CompareNoCase(L"QzGrid") == 0) result = BindGridDataset(entry, dataset);
  // Closes the step for the tree view, whose changes are still pending here. The grid has
  // committed its own by now, which the count check allows for.
  if (m_pendingUndo.GetCount() > 0) CommitUndoStep();
  return result;
}

// Puts the dropped dataset and the present values of the column properties into pairs, lets the
// chooser edit them, and writes the result back. The undo elements stay pending for
// BindDatasetToComponent to commit as one step.
BOOL Qz_NxdFormDlg::BindTreeViewColumns(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM node,
                                        const Qz_WString& dataset)
{
  _EXPR_OBJPROP_INFO* rows = nullptr;
  int count = 0;
  if (!entry->GetPropertyTable(&rows, &count)) return FALSE;
  NxdBindPairs pairs(1, NxdBindPair{L"BindDataset", dataset.GetString()});
  for (int i = 0; i < count; ++i)
    if (rows[i].type == QZ_VT_DSCOLUMN)
      pairs.push_back(NxdBindPair{rows[i].name, ReadProperty(entry, rows[i].name).GetString()});
  // A cancelled choice returns TRUE with the component untouched.
  if (BindChooser()->BindColumnTree(this, NxdDatasetColumns(tree, node), pairs) != IDOK) return TRUE;
  const Qz_WString path(entry->GetPath());
  for (const NxdBindPair& pair : pairs) {
    // A copy, because SetComponentProperty takes its value by reference and may rewrite it.
    Qz_WString value((LPCWSTR)pair.value);
    if (pair.name.CompareNoCase(L"BindDataset") == 0) {
      // Through the page's property change: its undo element and the
      // component's binding node.
      SetComponentProperty(L"BindDataset", value, 0, 0, 0);
      continue;
    }
    bool read = false;
    // Values the user left alone are neither written nor recorded, so the undo step holds real
    // changes only.
    const Qz_WString old(ReadProperty(entry, pair.name, &read));
    if (read && old.Compare(value) != 0 &&
        Succeeded(entry->SetProperty(pair.name, nullptr, Qz_Variant(value.GetString()), 0)))
      RecordProperty(path, pair.name, old);
  }
  if (m_pView) m_pView->RefreshPropertyBar();
  return TRUE;
}

// Binds the grid and then has it rebuild its contents by calling its own CreateFormat method. The
// old contents are read before the binding, because they are needed for the undo step.
BOOL Qz_NxdFormDlg::BindGridDataset(Qz_NxdCompItem* entry, const Qz_WString& dataset)
{
  Qz_ExprObject* object = entry->GetExprObject();
  _EXPR_OBJMETHOD_INFO* methods = nullptr;
  int count = 0;
  const wchar_t* createFormat = nullptr;
  if (object && entry->GetMethodTable(&methods, &count))
    for (int i = 0; i < count && !createFormat; ++i)
      if (SameNoCase(methods[i].name, L"CreateFormat")) createFormat = methods[i].name;
  // A grid that cannot rebuild its contents is left as it is.
  if (!createFormat) return FALSE;
  bool readable = false;
  const Qz_WString contents(ReadProperty(entry, L"Contents", &readable));
  Qz_WString lower(contents);
  lower.MakeLower();
  // Contents that mention "cell" in any letter case would be replaced, so the user is asked first.
  // IDCANCEL is the one answer that stops; the others go on.
  if (!contents.IsEmpty() && lower.Find(L"cell") >= 0 && BindChooser()->BindColumnGrid(this) == IDCANCEL) return FALSE;
  Qz_WString value(dataset);
  // The last argument holds back the commit, so that the old Contents recorded next joins the same
  // undo step.
  SetComponentProperty(L"BindDataset", value, 0, 0, 0);
  if (readable) RecordProperty(entry->GetPath(), L"Contents", contents);
  // The step is closed before CreateFormat runs, so what that call changes is covered by the
  // Contents value already recorded.
  CommitUndoStep();
  Qz_Variant ignored;
  object->CallMethod(createFormat, nullptr, ignored);
  if (m_pView) {
    if (m_pView->GetSelectorObject() == entry) m_pView->RefreshPropertyBar();
    else m_pView->SelectObject(entry, 1);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Service layouts of the data tree

BOOL Qz_NxdFormDlg::BindServiceLayout(Qz_NxdCompItem* entry, CNxdTreeView* tree, HTREEITEM item, int kind)
{
  // Binding goes through a form dataset: find or make one for the service and layout, locate its
  // node in the application tree, then bind from that node as if it had been dropped.
  if (!entry || !tree || !item) return FALSE;
  HTREEITEM groupNode = tree->FindAncestorOfKind(item, kTreeKindDataGroup);
  HTREEITEM serviceNode = tree->FindAncestorOfKind(item, kServiceKind);
  HTREEITEM layoutNode = tree->FindAncestorOfKind(item, kTreeKindDataset);
  if (!groupNode || !serviceNode || !layoutNode) return FALSE;
  const Qz_WString layout(TextOf(tree, layoutNode));
  const Qz_WString column(kind == kTreeKindColumn ? TextOf(tree, item) : Qz_WString());
  // Without a group object both type and extension are empty, and the identifier gets no
  // extension.
  ProjectGroupItem* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(groupNode));
  const Qz_WString ext(group && group->m_pAppGroup ? group->m_pAppGroup->GetExt() : Qz_WString());
  const Qz_WString serviceId(NxdServiceIdentifier(TextOf(tree, groupNode), TextOf(tree, serviceNode),
                                                  group ? (LPCWSTR)group->m_strType : L"", ext));

  // Form datasets that already stand for this service and layout, compared without case, are
  // offered for reuse.
  std::vector<CString> names;
  Qz_NxdCompList* list = GetObjectList();
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_NxdCompItem* e = list->GetAt(i);
    if (e->Kind == NXD_OBJ_DATASET && ReadProperty(e, L"ServiceID").CompareNoCase(serviceId) == 0 &&
        ReadProperty(e, L"ServiceDSetID").CompareNoCase(layout) == 0)
      names.push_back(e->GetName().GetString());
  }
  CNxdTreeView* appTree = m_pView ? m_pView->GetAppTree() : nullptr;
  HTREEITEM formNode = m_pView ? m_pView->GetFormTreeItem() : nullptr;
  Qz_WString chosen;
  if (!names.empty()) {
    CString name;
    const int answer = BindChooser()->SelectBindDataset(this, names, name);
    // Three outcomes: IDCANCEL ends the drop, IDOK reuses the named dataset, and another answer
    // leaves chosen empty so that a new one is made below.
    if (answer == IDCANCEL) return FALSE;
    if (answer == IDOK) chosen = (LPCWSTR)name;
  }
  if (chosen.IsEmpty()) {
    // A new form dataset for the layout (its own undo step).
    Qz_NxdCompItem* made = m_pView ? m_pView->AddServiceDataset(serviceId, layout, tree->GetItemObject(layoutNode))
                                   : nullptr;
    if (!made) {
      // Elements left pending by the failed attempt are dropped, or they would end up in the next
      // undo step.
      m_pendingUndo.Clear();
      return FALSE;
    }
    // Committed apart from the binding, so after such a drop the first undo takes back the binding
    // and the second the dataset.
    if (m_pendingUndo.GetCount() > 0) CommitUndoStep();
    chosen = made->GetName();
  }
  if (!appTree || !formNode) return FALSE;
  // The form's own dataset node (components list the datasets they use
  // under their nodes too).
  HTREEITEM folder = appTree->GetChildItem(formNode);
  while (folder && appTree->GetItemKind(folder) != kDatasetsFolderKind) folder = appTree->GetSiblingItem(folder, FALSE);
  HTREEITEM datasetNode = appTree->FindItem(folder ? folder : formNode, kTreeKindDataset, chosen, FALSE);
  if (datasetNode && !column.IsEmpty()) {
    HTREEITEM columnNode = appTree->FindItem(datasetNode, kTreeKindColumn, column, FALSE);
    // The form's dataset has no such column, so nothing is bound; a dataset made above remains.
    if (!columnNode) return FALSE;
    return BindDatasetFromTree(entry, appTree, columnNode, kTreeKindColumn);
  }
  // The original kind is passed on. For a dropped layout it is not a column, so the default
  // binding asks the user for one.
  return datasetNode ? BindDatasetFromTree(entry, appTree, datasetNode, kind) : FALSE;
}
