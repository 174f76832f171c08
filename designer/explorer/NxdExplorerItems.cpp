// The explorer's item records and the readers of forms, service layouts,
// protocols and the Global tree's Start XML branches.
#include "NxdExplorerItems.h"

#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>
#include <qz/QzVariant.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>

#include <algorithm>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"

namespace {

CString AttrText(const Qz_DOMElement* e, LPCWSTR name) { return CString(e->GetAttrStr(name).GetString()); }

CString IdOf(const Qz_DOMElement* e) { return AttrText(e, L"Id"); }

// Compares without regard to case, so every tag test in these readers accepts "div" as well as
// "Div".
BOOL TagIs(const Qz_DOMElement* e, LPCWSTR tag) { return e->GetTag().CompareNoCase(tag) == 0; }

BOOL IsContainerTag(const Qz_DOMElement* e) { return TagIs(e, L"Div") || TagIs(e, L"Tab"); }

// An element with at least one element child, else null.
const Qz_DOMElement* WithChildren(const Qz_DOMElement* e) { return e && e->GetChildElementCount() > 0 ? e : nullptr; }

// The Start XML's ConnectGroup (first at any depth) when it has children.
const Qz_DOMElement* ConnectGroup(const Qz_XmlDOM* doc) {
  // A ConnectGroup without element children counts as absent, so every section lookup built on it
  // then gives null.
  return doc ? WithChildren(doc->FindTagRecurs(L"ConnectGroup")) : nullptr;
}

// A section of ConnectGroup that has children, else null.
const Qz_DOMElement* StartXmlSection(const Qz_XmlDOM* doc, LPCWSTR tag) {
  const Qz_DOMElement* connect = ConnectGroup(doc);
  return connect ? WithChildren(connect->GetChildElement(tag)) : nullptr;
}

// Adds in document order, a parent before its descendants. The walk also goes below a colinfo, so
// a nested one is collected too.
void CollectColInfos(const Qz_DOMElement* e, std::vector<const Qz_DOMElement*>& out) {
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = e->GetChildElement(i);
    if (TagIs(child, L"colinfo")) out.push_back(child);
    CollectColInfos(child, out);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// NxdExplorerItem

NxdExplorerItem::NxdExplorerItem() {}
// (out of line: the owned records are complete types here)
NxdExplorerItem::~NxdExplorerItem() {
  // Both pointers must be set for the object to be freed. Borrowed objects (image lists, images,
  // styles) leave freeObject null. Whoever takes over an owned object has to clear one of the two
  // before this item is destroyed.
  if (object && freeObject) freeObject(object);
}

// A negative index, or one at or past the end, appends instead of failing. The returned pointer
// stays good while siblings are added, because the vector moves only the owning pointers and not
// the items themselves.
NxdExplorerItem* NxdExplorerItem::InsertAt(int index, LPCWSTR itemText, int itemKind, int itemValue) {
  std::unique_ptr<NxdExplorerItem> item(new NxdExplorerItem);
  item->text = itemText;
  item->kind = itemKind;
  item->value = itemValue;
  item->parent = this;
  // Taken before the move below, which leaves the unique_ptr empty.
  NxdExplorerItem* added = item.get();
  if (index < 0 || index >= (int)children.size()) children.push_back(std::move(item));
  else children.insert(children.begin() + index, std::move(item));
  return added;
}

NxdExplorerItem* NxdExplorerItem::Add(LPCWSTR itemText, int itemKind, int itemValue) {
  return InsertAt(-1, itemText, itemKind, itemValue);
}

// The item itself is not tested. The search finishes the whole subtree of one child before the
// next child, so a deep match under an earlier child wins over a direct child further on.
NxdExplorerItem* NxdExplorerItem::FindKindValue(int k, int v) const {
  for (const auto& child : children) {
    if (child->kind == k && child->value == v) return child.get();
    if (NxdExplorerItem* below = child->FindKindValue(k, v)) return below;
  }
  return nullptr;
}

NxdExplorerItem* NxdExplorerItem::FindKind(int k) const {
  for (const auto& child : children) {
    if (child->kind == k) return child.get();
    if (NxdExplorerItem* below = child->FindKind(k)) return below;
  }
  return nullptr;
}

// The text must match exactly, case included, and deeper levels are not searched.
NxdExplorerItem* NxdExplorerItem::FindChild(int k, LPCWSTR name) const {
  for (const auto& child : children)
    if (child->kind == k && child->text == name) return child.get();
  return nullptr;
}

NxdExplorerItem* NxdExplorerItem::FindAncestor(int k) const {
  for (NxdExplorerItem* p = parent; p; p = p->parent)
    if (p->kind == k) return p;
  return nullptr;
}

int NxdExplorerItem::IndexOf(const NxdExplorerItem* child) const {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].get() == child) return (int)i;
  return -1;
}

// Destroys the child with its whole subtree, so no pointer to it or to anything below it may be
// used afterwards. Only a direct child can be removed; a deeper item gives FALSE.
BOOL NxdExplorerItem::Remove(NxdExplorerItem* child) {
  int i = IndexOf(child);
  if (i < 0) return FALSE;
  children.erase(children.begin() + i);
  return TRUE;
}

// ---------------------------------------------------------------------------
// NxdFormReader

int NxdFormReader::FillIdFolder(NxdExplorerItem* parent, const Qz_DOMElement* element, LPCWSTR text, int folderKind,
                                int childKind, BOOL withColumns) {
  if (!parent) return 0;
  // Searches at any depth, so a folder of this kind nested further down is reused before a new one
  // is made directly under parent.
  NxdExplorerItem* folder = parent->FindKind(folderKind);
  if (!folder) folder = parent->Add(text, folderKind);
  folder->element = element;
  // Without an element the folder loses its source element but keeps the children it already had,
  // and the call still counts as done.
  if (!element) return 1;
  folder->Clear();
  for (int i = 0; i < element->GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = element->GetChildElement(i);
    // The Id is not checked, so every child element gets an item, whatever its tag.
    NxdExplorerItem* item = folder->Add(IdOf(child), childKind);
    if (withColumns) FillDatasetColumns(item, child);
  }
  return 1;
}

int NxdFormReader::FillFormDatasets(NxdExplorerItem* parent, const Qz_DOMElement* element) {
  return FillIdFolder(parent, element, L"Datasets", kExpDatasets, kExpDataset, TRUE);
}

int NxdFormReader::FillFormDataObjects(NxdExplorerItem* parent, const Qz_DOMElement* element) {
  return FillIdFolder(parent, element, L"DataObjects", kExpDataObjects, kExpDataObject, FALSE);
}

int NxdFormReader::FillFormServiceObjects(NxdExplorerItem* parent, const Qz_DOMElement* element) {
  return FillIdFolder(parent, element, L"ServiceObjects", kExpServiceObjects, kExpServiceObject, FALSE);
}

int NxdFormReader::FillDatasetColumns(NxdExplorerItem* dataset, const Qz_DOMElement* element) {
  if (!dataset || !element) return 0;
  // The ancestors exist only to build the warning text, so the item must already hang in its tree
  // when this is called. A kExpForm at any height is preferred to a nearer kExpForm2.
  NxdExplorerItem* form = dataset->FindAncestor(kExpForm);
  if (!form) form = dataset->FindAncestor(kExpForm2);
  NxdExplorerItem* group = form ? form->FindAncestor(kExpGroup) : nullptr;
  CString formName = form ? form->text : CString();
  // For group "Base", form "Main", dataset "dsList" and column "1st" the warning names
  // "Base::Main::dsList : 1st". With neither form nor group above, as for a global dataset, it
  // becomes "Global::dsList : 1st".
  CString groupName = group ? group->text : CString(L"Global");
  groupName += L"::";
  if (!formName.IsEmpty()) formName += L"::";
  dataset->Clear();
  std::vector<const Qz_DOMElement*> columns;
  CollectColInfos(element, columns);
  for (const Qz_DOMElement* col : columns) {
    CString id = IdOf(col);
    if (NxdIsInvalidColumnId(id))
      GetShellServices()->PrintMessage(NxdInvalidColumnText(groupName + formName + dataset->text + L" : " + id) + L"\n");
    dataset->Add(id, kExpColumn);
  }
  return 1;
}

// Appends without emptying parent, so the caller must clear it before a refill or the components
// are listed twice. It recurses through nested containers, giving each component an item below the
// one that holds it.
int NxdFormReader::FillComponents(NxdExplorerItem* parent, const Qz_DOMElement* element) {
  if (!parent || !element) return 0;
  // A container's components are held by its first child element.
  if (IsContainerTag(element) && FillComponents(parent, element->GetChildElement(0))) return 1;
  // Reached for an element that is no container, or for a container whose first-child call gave 0.
  // A first child that exists gives 1 even when it is empty, so its siblings are then not listed.
  // TabPage is no container here: its own children are listed directly.
  for (const Qz_DOMElement* child : NxdChildElements(element)) {
    NxdExplorerItem* item = parent->Add(IdOf(child), kExpComponent);
    // An unregistered tag, or a reader made without a registry, gives -1. The item then keeps its
    // kind's own image and its dataset attributes are not listed, but its contents still are.
    int registered = m_pImages ? m_pImages->FindComponentImage(child->GetTag().GetString()) : -1;
    if (registered >= 0) {
      // The registry answers with an index relative to the first component image. With a first
      // image of 60 and an answer of 5 the item gets image 65.
      item->image = m_pImages->GetFirstComponentImage() + registered;
      FillComponentDatasets(item, child, item->image);
    }
    if (IsContainerTag(child) || TagIs(child, L"TabPage")) FillComponents(item, child);
  }
  return 1;
}

void NxdFormReader::FillComponentDatasets(NxdExplorerItem* component, const Qz_DOMElement* element, int image) {
  if (!component || !element) return;
  // The order matters: index 0 is the bound dataset, which the duplicate test below skips.
  const wchar_t* attrs[] = {L"BindDataset", L"InnerDataset", L"MenuDataset"};
  // The bound dataset is always listed; the inner and menu datasets once
  // (an inner dataset that is also the bound one is listed twice).
  NxdExplorerItem listed;
  for (int i = 0; i < 3; ++i) {
    CString name = AttrText(element, attrs[i]);
    if (name.IsEmpty()) continue;
    // A component with at least one dataset shows the image one base list further on: 65 becomes
    // 265 with 200 base images. The sum starts from the image argument and not from
    // component->image, so a second attribute does not shift it again.
    component->image = image + (m_pImages ? m_pImages->GetBaseImageCount() : 0);
    // The bound name is never put into the scratch item. If all three attributes say "dsA", it is
    // listed for the bound and the inner one, and the menu one is skipped.
    if (i > 0) {
      if (listed.FindChild(kExpDataset, name)) continue;
      listed.Add(name, kExpDataset);
    }
    component->Add(name, kExpDataset);
  }
}

int NxdFormReader::FillProtocols(NxdExplorerItem* root, const Qz_XmlDOM* startXml) {
  if (!root) return 0;
  // The value -1 marks the folder itself; the protocols below it are numbered from 0.
  NxdExplorerItem* folder = root->FindKindValue(kExpProtocols, -1);
  if (!folder) folder = root->Add(L"Protocols", kExpProtocols, -1);
  // Emptied before the section is looked up, so a Start XML without protocols leaves an empty
  // folder and not the old entries.
  folder->Clear();
  const Qz_DOMElement* protocols = StartXmlSection(startXml, L"Protocols");
  if (!protocols) return 0;
  int count = 0;
  for (int i = 0; i < protocols->GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = protocols->GetChildElement(i);
    // Looks at the attribute's own name and not at its value, so this tests whether the attribute
    // is there.
    if (child->GetSafeAttrItem(L"Name").GetName().IsEmpty()) continue;  // no Name: not listed
    CString name = AttrText(child, L"Name");
    int kind = kExpProtocol;
    // CompareNoCase gives 0 on a match, hence the negations. The Name chooses the kind only; the
    // text shown is the Id.
    if (!name.CompareNoCase(L"QzHttpAdp") || !name.CompareNoCase(L"QzHttpAdp320")) kind = kExpHttpProtocol;
    else if (!name.CompareNoCase(L"VaZadoDUDiz") || !name.CompareNoCase(L"VaZadoDUDiz320")) kind = kExpLocalDbProtocol;
    // The counter moves only for listed protocols. If the second of three elements has no Name,
    // the other two get the values 0 and 1, so the value is not the element's index in the
    // section.
    folder->Add(IdOf(child), kind, count++);
  }
  return 1;
}

int NxdFormReader::FillServiceVariables(const Qz_DOMElement* element, NxdExplorerItem* parent) {
  if (!element || !parent) return 0;
  const Qz_DOMElement* vars = WithChildren(element->GetChildElement(L"Variables"));
  // A service without variables gets no folder, and that still counts as success.
  if (!vars) return 1;
  // Always makes a new folder, unlike the form folders, so parent must not hold one from an
  // earlier call.
  NxdExplorerItem* folder = parent->Add(L"variables", kExpVariables);
  for (int i = 0; i < vars->GetChildElementCount(); ++i) folder->Add(IdOf(vars->GetChildElement(i)), kExpVariable);
  return 1;
}

int NxdFormReader::FillServiceDatasets(const Qz_DOMElement* element, NxdExplorerItem* parent) {
  if (!element || !parent) return 0;
  // Both folders are made up front so that "input" stands before "output" whatever order the
  // datasets come in; one left empty is removed at the end.
  NxdExplorerItem* input = parent->Add(L"input", kExpDatasets);
  NxdExplorerItem* output = parent->Add(L"output", kExpDatasets);
  int inputs = 0, outputs = 0;
  for (int i = 0; i < element->GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = element->GetChildElement(i);
    if (!TagIs(child, L"Dataset")) continue;
    // Anything other than "input" in io puts the dataset under "output".
    BOOL isInput = child->GetAttrStr(L"io").CompareNoCase(L"input") == 0;
    CString id = IdOf(child);
    if (id.IsEmpty()) continue;
    std::unique_ptr<Qz_Dataset> data(new Qz_Dataset);
    // Loading comes before the item is made, so a failure leaves nothing to undo and the
    // unique_ptr frees the dataset.
    if (data->LoadDataXml(child, 1) != 1) continue;  // a dataset that does not load gets no item
    NxdExplorerItem* item = (isInput ? input : output)->Add(id, kExpDataset);
    // The item owns the dataset from here on. The counters below, raised only now, decide which
    // folder stays.
    item->dataset = std::move(data);
    ++(isInput ? inputs : outputs);
    FillServiceDatasetColumns(child, item);
  }
  // A folder that received nothing of its kind goes again.
  if (!outputs) parent->Remove(output);
  if (!inputs) parent->Remove(input);
  return 1;
}

int NxdFormReader::FillServiceDatasetColumns(const Qz_DOMElement* element, NxdExplorerItem* parent) {
  if (!element || !parent) return 0;
  // Takes each direct child element as a column, whatever its tag, where a form's dataset searches
  // for colinfo at any depth.
  for (int i = 0; i < element->GetChildElementCount(); ++i) parent->Add(IdOf(element->GetChildElement(i)), kExpColumn);
  return 1;
}

void NxdFormReader::FillScriptFunctions(NxdExplorerItem* item, const Qz_Script& script, BOOL sorted) {
  if (!item) return;
  // The caller may pass the script item or any item below it, such as one of its functions; the
  // list is always rebuilt on the script item.
  if (item->kind != kExpScript) item = item->FindAncestor(kExpScript);
  if (!item) return;
  std::vector<CString> names;
  const Qz_ScriptFuncList& funcs = script.GetFuncList();
  for (int i = 0; i < funcs.Count(); ++i) names.push_back(CString(funcs.GetItem(i)->name.GetString()));
  if (sorted) {
    // Both names are lowered in copies, so the text shown keeps its case. Names that differ only
    // in case stay in script order: "b", "A", "a" becomes "A", "a", "b".
    std::stable_sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
      CString la(a), lb(b);
      la.MakeLower();
      lb.MakeLower();
      return la.Compare(lb) < 0;
    });
  }
  // Destroys the old function items. If the caller passed one of them, its pointer is dead after
  // this.
  item->Clear();
  for (const CString& name : names) item->Add(name, kExpFunction);
}

NxdExplorerItem* NxdFormReader::AddFileItem(ProjectGroupItem* group, LPCWSTR fileName, NxdExplorerItem* parent) {
  if (!group || !group->m_pProject || !group->m_pAppGroup || !parent || !fileName || !*fileName) return nullptr;
  // The group's base URL may be relative, so it is resolved against the project's Start XML path.
  CString folder = NxdMakeAbsolutePath(group->m_pAppGroup->GetBaseURL(0, group->m_strName).GetString(),
                                       group->m_pProject->m_strStartXml);
  // An empty folder gets no backslash, so the path is then the bare file name and not one at the
  // root of the drive.
  if (!folder.IsEmpty() && folder.Right(1) != L"\\") folder += L"\\";
  CString name(fileName);
  // Cuts at the last dot only: "a.b.js" gives "a.b", and a name without a dot is kept whole.
  int dot = name.ReverseFind(L'.');
  CString bare = dot >= 0 ? name.Left(dot) : name;
  std::unique_ptr<ProjectFileItem> record(new ProjectFileItem(group));
  record->m_strPath = folder + name;
  Qz_Buffer bytes;
  // The bytes are dropped after the call; the read only proves that the file can be read. Since
  // the item is made later, a failure leaves the tree as it was and the record is freed on return.
  if (Qz_File::ReadFile(record->m_strPath, bytes) < 0) {
    CString line;
    line.Format(L"%s: file read error\n", (LPCWSTR)bare);
    GetShellServices()->PrintMessage(line);
    return nullptr;
  }
  record->m_strName = bare;
  record->m_strFileTime = NxdFileTimeText(record->m_strPath);
  // The item shows the name with its extension, while the record keeps it without.
  NxdExplorerItem* item = parent->Add(name, kExpScript);
  item->file = std::move(record);
  return item;
}

// ---------------------------------------------------------------------------
// NxdGlobalReader

int NxdGlobalReader::FillGlobalScript(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml, LPCWSTR startXmlPath) {
  if (!globalRoot) return 0;
  // The old script goes before any other check, so it is gone even when the call then returns 0. A
  // found item lies below globalRoot and therefore has a parent.
  if (NxdExplorerItem* old = globalRoot->FindKind(kExpScript)) old->parent->Remove(old);
  // The script is placed relative to this folder, so FillGlobalDatasets has to run first when the
  // tree is built.
  NxdExplorerItem* datasets = globalRoot->FindKind(kExpDatasets);
  if (!datasets || !startXml) return 0;
  NxdExplorerItem* owner = datasets->parent;
  // With the folder at index 0 of 3 the script goes to index 1. With the folder last, the index
  // equals the child count and InsertAt appends.
  NxdExplorerItem* item = owner->InsertAt(owner->IndexOf(datasets) + 1, L"script", kExpScript, 0);
  // Set before the Script element is looked for, so the item holds a script object, if only an
  // empty one, even when the result is 0.
  item->script.reset(new Qz_Script);
  const Qz_DOMElement* connect = ConnectGroup(startXml);
  const Qz_DOMElement* scriptElem = connect ? connect->GetChildElement(L"Script") : nullptr;
  if (!scriptElem) return 0;
  Qz_WString text = scriptElem->GetCDataText();
  item->script->Parse(text.GetString(), startXmlPath);
  const Qz_ScriptFuncList& funcs = item->script->GetFuncList();
  for (int i = 0; i < funcs.Count(); ++i) item->Add(funcs.GetItem(i)->name.GetString(), kExpFunction);
  return 1;
}

// Matches on kind and value -1, so an item of the same kind with another value is not mistaken for
// the folder. The children and the element are dropped at once, which keeps no pointers into an
// earlier document when the section is now missing.
NxdExplorerItem* NxdGlobalReader::FindOrAddFolder(NxdExplorerItem* root, LPCWSTR text, int kind) {
  if (!root) return nullptr;
  NxdExplorerItem* folder = root->FindKindValue(kind, -1);
  if (!folder) folder = root->Add(text, kind, -1);
  folder->Clear();
  folder->element = nullptr;
  return folder;
}

int NxdGlobalReader::FillMdiInfo(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml) {
  NxdExplorerItem* folder = FindOrAddFolder(globalRoot, L"MDI info.", kExpMdiInfo);
  if (!folder) return 0;
  const Qz_DOMElement* mdi = StartXmlSection(startXml, L"MDIInfo");
  if (!mdi) return 0;
  // This and the elements set below point into startXml, so the document must outlive the items or
  // the folder must be filled again.
  folder->element = mdi;
  NxdExplorerItem* formsItem = nullptr;
  if (const Qz_DOMElement* forms = mdi->GetChildElement(L"Forms")) {
    formsItem = folder->Add(L"Forms", kExpMdiForms, -1);
    formsItem->element = forms;
    for (int i = 0; i < forms->GetChildElementCount(); ++i) {
      const Qz_DOMElement* form = forms->GetChildElement(i);
      // An element with another tag or an empty Id is skipped without affecting the result.
      if (!TagIs(form, L"Form") || IdOf(form).IsEmpty()) continue;
      formsItem->Add(IdOf(form), kExpMdiForm, kExpMdiForm)->element = form;
    }
  }
  if (const Qz_DOMElement* shortcuts = mdi->GetChildElement(L"Shortcuts")) {
    // The folder was just emptied, so "Forms" is at 0 and this gives 1, the end of the list.
    // Without "Forms" the -1 appends as well. The order of the two elements in the XML does not
    // matter.
    int at = formsItem ? folder->IndexOf(formsItem) + 1 : -1;
    NxdExplorerItem* item = folder->InsertAt(at, L"Shortcuts", kExpShortcuts, -1);
    item->element = shortcuts;
    for (int i = 0; i < shortcuts->GetChildElementCount(); ++i) {
      const Qz_DOMElement* shortcut = shortcuts->GetChildElement(i);
      if (!TagIs(shortcut, L"Shortcut") || IdOf(shortcut).IsEmpty()) continue;
      NxdExplorerItem* sc = item->Add(IdOf(shortcut), kExpShortcut, -1);
      sc->element = shortcut;
      // The entries are read from the shortcut's first child element only. A shortcut without
      // children still gets its item, with nothing below it.
      const Qz_DOMElement* first = shortcut->GetChildElement(0);
      for (int k = 0; first && k < first->GetChildElementCount(); ++k)
        sc->Add(IdOf(first->GetChildElement(k)), kExpVariable, -1)->marker = kExpShortcutEntryMark;
    }
  }
  return 1;
}

int NxdGlobalReader::FillFrames(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml) {
  NxdExplorerItem* folder = FindOrAddFolder(globalRoot, L"Frames", kExpFrames);
  if (!folder) return 0;
  const Qz_DOMElement* bars = StartXmlSection(startXml, L"DockBars");
  if (!bars) return 0;
  folder->element = bars;
  for (int i = 0; i < bars->GetChildElementCount(); ++i) {
    const Qz_DOMElement* bar = bars->GetChildElement(i);
    // Only the folder carries a source element; the single frames are known by their Id alone.
    if (TagIs(bar, L"DockBar") && !IdOf(bar).IsEmpty()) folder->Add(IdOf(bar), kExpFrame, -1);
  }
  return 1;
}

int NxdGlobalReader::FillExtapis(NxdExplorerItem* globalRoot, const Qz_XmlDOM* startXml) {
  NxdExplorerItem* folder = FindOrAddFolder(globalRoot, L"EXTAPIS", kExpExtApis);
  if (!folder) return 0;
  const Qz_DOMElement* apis = StartXmlSection(startXml, L"EXTAPIS");
  if (!apis) return 0;
  for (int i = 0; i < apis->GetChildElementCount(); ++i) {
    const Qz_DOMElement* api = apis->GetChildElement(i);
    // Neither tag nor Name is checked, so each child gets an item. The element is kept on the item
    // here, while the folder's own stays null.
    folder->Add(AttrText(api, L"Name"), kExpExtApi, -1)->element = api;
  }
  return 1;
}

NxdExplorerItem* NxdGlobalReader::AddWebServiceOperationItem(NxdExplorerItem* parent, int kind,
                                                            const Qz_DOMElement* element) {
  if (!parent || !element) return nullptr;
  BOOL operation = kind == kExpOperation;
  CString text = AttrText(element, L"Name");
  if (operation) text += L" ()";
  NxdExplorerItem* item = parent->Add(text, kind);
  item->element = element;
  // For a type both stay the item itself, so its members hang directly below it; an operation
  // redirects them to its two folders.
  NxdExplorerItem* input = item;
  NxdExplorerItem* output = item;
  if (operation) {
    input = item->Add(L"input", kExpOpInput);
    output = item->Add(L"output", kExpOpOutput);
  } else if (_wtoi(AttrText(element, L"enum")) == 1) {
    // Only a type reaches this branch, and only the number 1 in enum selects the image; _wtoi
    // turns text that is no number into 0.
    item->image = kExpEnumImage;
  }
  for (int i = 0; i < element->GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = element->GetChildElement(i);
    // Name "count" with Type "int" and iotype 1 reads "count    int (i/o)". Such a parameter is
    // listed once, under the folder its tag selects: "output" for that tag, "input" for any other.
    CString line = AttrText(child, L"Name") + L"    " + AttrText(child, L"Type");
    if (_wtoi(AttrText(child, L"iotype")) == 1) line += L" (i/o)";
    int childKind = _wtoi(AttrText(child, L"complex")) != 0 ? kExpComplex : kExpParameter;
    (TagIs(child, L"output") ? output : input)->Add(line, childKind)->element = child;
  }
  return item;
}

int NxdGlobalReader::FillGlobalVariables(NxdExplorerItem* globalRoot, const Qz_VariableList* globals,
                                         const Qz_VariableList* shared) {
  NxdExplorerItem* folder = FindOrAddFolder(globalRoot, L"Global Variables", kExpVariables);
  if (!folder) return 0;
  const Qz_VariableList* lists[] = {globals, shared};
  const int marks[] = {kExpGlobalVariableMark, kExpSharedVariableMark};
  for (int l = 0; l < 2; ++l) {
    // A null list is passed over. With 3 global and 2 shared variables the values run 0, 1, 2, 0,
    // 1, so the marker is needed along with the value to tell which variable an item means.
    for (int i = 0; lists[l] && i < lists[l]->GetCount(); ++i)
      folder->Add(lists[l]->Id(i).GetString(), kExpVariable, i)->marker = marks[l];
  }
  return 1;
}

NxdExplorerItem* NxdGlobalReader::FindOrAddObjectFolder(NxdExplorerItem* root, LPCWSTR text, int kind,
                                                        const Qz_DOMElement* section) {
  if (!root) return nullptr;
  // Accepts a folder of the kind with any value, where FindOrAddFolder insists on -1. The folder
  // may sit at any depth.
  NxdExplorerItem* folder = root->FindKind(kind);
  if (!folder) folder = root->Add(text, kind, -1);
  folder->Clear();
  folder->element = section;
  return folder;
}

const Qz_DOMElement* NxdGlobalReader::GlobalSection(const Qz_XmlDOM* startXml, LPCWSTR tag) {
  // Takes the first ConnectGroup even if it has no children, unlike the ConnectGroup helper.
  const Qz_DOMElement* connect = startXml ? startXml->FindTagRecurs(L"ConnectGroup") : nullptr;
  return Qz_PlatformGlobal::FindGlobalSection(connect, tag);
}

int NxdGlobalReader::FillGlobalDatasets(NxdExplorerItem* globalRoot, Qz_Container* global,
                                        const Qz_DOMElement* section) {
  // The global is tested first, so without one an existing folder keeps its contents.
  NxdExplorerItem* folder = global ? FindOrAddObjectFolder(globalRoot, L"Global Datasets", kExpDatasets, section) : nullptr;
  if (!folder) return 0;
  // Needs no component images, since only the column reader is used.
  NxdFormReader columns;
  Qz_PtrList* list = global->GetDatasetList();
  for (int i = 0; i < list->Count(); ++i) {
    // The list hands out untyped entries, so the cast relies on this list holding nothing but
    // Qz_DatasetComp objects.
    Qz_DatasetComp* ds = static_cast<Qz_DatasetComp*>(list->GetItem(i));
    NxdExplorerItem* item = folder->Add(ds->GetID().GetString(), kExpDataset, i);
    // The columns of the dataset as it stands now.
    Qz_DOMElement written(QZ_NODE_ELEMENT, L"Datasets");
    // A dataset that does not save keeps its item, without columns. The column items take only
    // text from the written element and keep no pointer to it, so it may go at the end of each
    // pass.
    if (ds->SaveXML(&written) == 0 && written.GetChildElement(0)) columns.FillDatasetColumns(item, written.GetChildElement(0));
  }
  return section ? 1 : 0;
}

int NxdGlobalReader::FillDataObjects(NxdExplorerItem* globalRoot, Qz_Container* global, const Qz_DOMElement* section) {
  NxdExplorerItem* folder =
      global ? FindOrAddObjectFolder(globalRoot, L"Global DataObjects", kExpDataObjects, section) : nullptr;
  if (!folder) return 0;
  Qz_PtrList* list = global->GetDataObjectList();
  for (int i = 0; i < list->Count(); ++i)
    folder->Add(static_cast<Qz_DataObject*>(list->GetItem(i))->GetID().GetString(), kExpDataObject, i);
  // The result tells whether a section was given, not whether anything was listed.
  return section ? 1 : 0;
}

int NxdGlobalReader::FillServiceObjects(NxdExplorerItem* globalRoot, Qz_Container* global,
                                        const Qz_DOMElement* section) {
  NxdExplorerItem* folder =
      global ? FindOrAddObjectFolder(globalRoot, L"Global ServiceObjects", kExpServiceObjects, section) : nullptr;
  if (!folder) return 0;
  Qz_PtrList* list = global->GetWebSvcObjectList();
  for (int i = 0; i < list->Count(); ++i)
    folder->Add(static_cast<Qz_WebSvcObject*>(list->GetItem(i))->GetID().GetString(), kExpServiceObject, i);
  return section ? 1 : 0;
}

int NxdGlobalReader::FillImages(NxdExplorerItem* globalRoot, Qz_ImageItemList* images) {
  if (!globalRoot || !images) return 0;
  NxdExplorerItem* folder = globalRoot->FindKind(kExpImages);
  if (!folder) folder = globalRoot->Add(L"Images", kExpImages, -1);
  // Must be set before the call below, which reads the list back from the folder. This also lets
  // FillImageItems refresh the folder later on its own.
  folder->object = images;
  return FillImageItems(folder);
}

int NxdGlobalReader::FillImageItems(NxdExplorerItem* folder) {
  if (!folder) return 0;
  folder->Clear();
  // The object is an untyped pointer, so the folder passed in must be one whose object is an image
  // list or null; with null it ends up empty.
  Qz_ImageItemList* images = static_cast<Qz_ImageItemList*>(folder->object);
  if (!images) return 0;
  std::vector<Qz_ImageItem*> sorted;
  for (int i = 0; i < images->Count(); ++i) sorted.push_back(images->GetAt(i));
  // Sorts a copy of the pointers and leaves the list's own order alone.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Qz_ImageItem* a, const Qz_ImageItem* b) {
    return _wcsicmp(a->GetID().GetString(), b->GetID().GetString()) < 0;
  });
  // The value is the place in the sorted order, not the index in the image list: IDs "b" and "A"
  // give "A" the value 0 and "b" the value 1. Use the object to reach the image.
  for (size_t i = 0; i < sorted.size(); ++i) folder->Add(sorted[i]->GetID().GetString(), kExpImage, (int)i)->object = sorted[i];
  return 1;
}

int NxdGlobalReader::FillStyleTemplates(NxdExplorerItem* globalRoot, Qz_StyleTemplateList* styles) {
  NxdExplorerItem* folder = FindOrAddFolder(globalRoot, L"Style", kExpStyles);
  // Without a style list the folder is still made or emptied, and the result is 0.
  if (!folder || !styles) return 0;
  for (int i = 0; i < styles->Count(); ++i) {
    Qz_StyleTemplate* style = styles->GetSafeItem(i);
    // Here the value is the index in the list, as the styles are not sorted. The item only borrows
    // the style, so the folder has to be refilled when a style is deleted.
    folder->Add(style->GetID().GetString(), kExpStyle, i)->object = style;
  }
  return 1;
}
