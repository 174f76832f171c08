// The grid's items of component properties: choice lists filled from the
// project model (domains, datasets, columns, styles, input-method modes,
// images, data objects) and the adders that turn one property of a
// component into one item.
#include "PropertyGrid.h"
#include "mossglen/ComponentHelpers.h"

#include <qz/QzProject.h>

namespace {

// Adds text with data unless an entry of that text (any case) is there.
void AddOnce(CXTPPropertyGridItemConstraints* list, const wchar_t* text, DWORD data) {
  // A repeated text keeps the data of its first entry.
  if (list->FindConstraint(text, TRUE) < 0) list->AddConstraint(text, data);
}

// Dataset components of a container's list, by index.
Qz_DatasetComp* DatasetAt(Qz_PtrList* list, int i) { return static_cast<Qz_DatasetComp*>(list->GetItem(i)); }

// The dataset component of an id in the form's list, then the global's.
Qz_DatasetComp* FindDataset(Qz_Form* form, Qz_PlatformGlobal* global, const Qz_WString& id) {
  // The form comes first, so its dataset hides a global one with the same id. Either container may
  // be null.
  for (Qz_Container* c : {static_cast<Qz_Container*>(form), static_cast<Qz_Container*>(global)}) {
    if (!c) continue;
    Qz_PtrList* list = c->GetDatasetList();
    for (int i = 0; i < list->Count(); ++i)
      if (DatasetAt(list, i)->GetID().CompareNoCase(id) == 0) return DatasetAt(list, i);
  }
  return nullptr;
}

// GetProperty answers 0 on success; a failure gives an empty text, so callers treat an unreadable
// property like an empty one.
Qz_WString PropertyText(Qz_ExprObject* obj, const wchar_t* name) {
  Qz_Variant v;
  return obj->GetProperty(name, nullptr, v) == 0 ? v.ToString() : Qz_WString();
}

// Each entry's data is the index in its own variable list, so entries from different lists can
// carry the same number. A null list adds nothing.
void AddVariableIds(CXTPPropertyGridItemConstraints* list, const Qz_VariableList* vars) {
  for (int i = 0; vars && i < vars->Count(); ++i) AddOnce(list, vars->Id(i), (DWORD)i);
}

// The counter is shared by all calls that fill one list and advances only when an entry is added.
// If the form gives A and B the numbers 0 and 1, a global b is skipped and a global C gets 2.
void AddDataObjects(CXTPPropertyGridItemConstraints* list, Qz_Container* c, DWORD& n) {
  Qz_PtrList* objs = c->GetDataObjectList();
  for (int i = 0; i < objs->Count(); ++i) {
    Qz_WString id = static_cast<Qz_DataObject*>(objs->GetItem(i))->GetID();
    if (!id.IsEmpty() && list->FindConstraint(id, TRUE) < 0) list->AddConstraint(id, n++);
  }
}

// Dataset components without a data object of their own can be one.
void AddSourceDatasets(CXTPPropertyGridItemConstraints* list, Qz_Container* c, const Qz_WString& objectId,
                       DWORD& n) {
  Qz_PtrList* sets = c->GetDatasetList();
  for (int i = 0; i < sets->Count(); ++i) {
    Qz_DatasetComp* d = DatasetAt(sets, i);
    // A dataset that already names a data object is left out, and so is the object being edited,
    // which would otherwise be offered as its own source.
    if (!PropertyText(d, L"DataObject").IsEmpty() || d->GetID().CompareNoCase(objectId) == 0) continue;
    if (list->FindConstraint(d->GetID(), TRUE) < 0) list->AddConstraint(d->GetID(), n++);
  }
}

// Collects image ids once each, with the index in their own list.
void CollectImages(Qz_VariableList& ids, Qz_ImageItemList* images) {
  // The first list to supply an id wins. If the form has an image at 0 and a later list has the
  // same id at 4, the entry keeps 0.
  for (int i = 0; images && i < images->Count(); ++i) {
    Qz_ImageItem* item = images->GetAt(i);
    if (item && ids.FindId(item->GetID()) < 0) ids.Add(item->GetID(), Qz_Variant(i));
  }
}

// A null on either side counts as different, even when both are null.
bool SameNoCase(const wchar_t* a, const wchar_t* b) { return a && b && _wcsicmp(a, b) == 0; }

// The entry of the value (any case) becomes current; an empty value takes
// "default", else "none". Answers the text the item shows.
CString ShowEntry(CXTPPropertyGridItemConstraints* list, const Qz_WString& value) {
  int at = value.IsEmpty() ? -1 : list->FindConstraint(value, TRUE);
  if (at < 0 && value.IsEmpty()) {
    at = list->FindConstraint(L"default", TRUE);
    if (at < 0) at = list->FindConstraint(L"none", TRUE);
  }
  // A value missing from the list is shown as it is and the current entry is not changed, so an
  // unknown setting stays visible. An empty value ends here too when the list has neither
  // fallback.
  if (at < 0) return CString((const wchar_t*)value);
  list->SetCurrent(at);
  // Answers the entry's own spelling, which may differ in case from the stored value.
  return list->GetAt(at)->GetName();
}

}  // namespace

// ---------------------------------------------------------------------------
// Choice lists
// ---------------------------------------------------------------------------

void CPropertyGrid::SetDomainList(Qz_DomainElemList* elements, Qz_WStrList& names, Qz_WString prefix) {
  // Walks the tree depth first and adds each parent before its children, under a dotted path: an
  // element A with a child B gives "A" and "A.B". A null child list ends the recursion.
  for (int i = 0; elements && i < elements->Count(); ++i) {
    Qz_DomainElement* e = elements->GetAt(i);
    if (!e) continue;
    Qz_WString full = prefix;
    if (!full.IsEmpty()) full += L".";
    full += e->GetName();
    names.Add(full);
    SetDomainList(e->GetChildList(), names, full);
  }
}

BOOL CPropertyGrid::MakeDomainCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global) {
  if (!list || !global) return FALSE;
  // Read before RemoveAll, so that the selection can be put back after the rebuild.
  int current = list->GetCurrent();
  list->RemoveAll();
  Qz_WStrList names;
  SetDomainList(global->GetDomainList(), names, Qz_WString());
  for (int i = 0; i < names.Count(); ++i) list->AddConstraint(names.GetItemNN(i), (DWORD)i);
  // The selection is restored by position, not by name. With 3 names, a former index of 4 becomes
  // -1, meaning no current entry.
  list->SetCurrent(current < list->GetCount() ? current : -1);
  return TRUE;
}

// Lists the form's datasets before the global ones. Each entry's data is the index in its own
// container, except for __VARBIND__, whose data is the number of entries before it.
BOOL CPropertyGrid::MakeDatasetCombo(CXTPPropertyGridItemConstraints* list, QZ_VARTYPE type, Qz_Component* component,
                                     Qz_PlatformGlobal* global) {
  if (!list) return FALSE;
  list->RemoveAll();
  for (Qz_Container* c : {static_cast<Qz_Container*>(GetParentForm(component)), static_cast<Qz_Container*>(global)}) {
    if (!c) continue;
    Qz_PtrList* sets = c->GetDatasetList();
    for (int i = 0; i < sets->Count(); ++i) AddOnce(list, DatasetAt(sets, i)->GetID(), (DWORD)i);
  }
  // A bindable dataset may also be a variable binding, except for the
  // classes that bind whole datasets.
  if (type == QZ_VT_CHOICE11 && !(component && (component->GetTagID().CompareNoCase(L"Grid") == 0 ||
                                                component->GetTagID().CompareNoCase(L"TreeView") == 0)))
    list->AddConstraint(L"__VARBIND__", (DWORD)list->GetCount());
  return TRUE;
}

// Offers the columns of the dataset the component is bound to. It first finds the property that
// names the dataset, then reads its value, and fills the list from that dataset or, for a variable
// binding, from variable ids. TRUE does not promise any entries: an unbound component gets an
// empty list.
BOOL CPropertyGrid::MakeColumnCombo(CXTPPropertyGridItemConstraints* list, QZ_VARTYPE type, Qz_Component* component,
                                    Qz_AppGroup* group, Qz_PlatformGlobal* global) {
  if (!list || !component) return FALSE;
  list->RemoveAll();
  int rows = component->GetObjPropMapCount();
  const _EXPR_OBJPROP_INFO* map = component->GetObjPropertyMap();
  // The list has already been emptied at this point.
  if (!map) return FALSE;
  // The column type decides which kind of property names the dataset: QZ_VT_DATASET for
  // QZ_VT_DSCOLUMN2, and QZ_VT_CHOICE11 for the other column type.
  int datasetType = type == QZ_VT_DSCOLUMN2 ? QZ_VT_DATASET : QZ_VT_CHOICE11;
  const _EXPR_OBJPROP_INFO* row = nullptr;
  // Stops at the first row of that type; later rows of the same type are not looked at.
  for (int i = 0; i < rows && !row; ++i)
    if (map[i].type == datasetType) row = &map[i];
  Qz_Variant bound;
  if (!row || component->GetProperty(row->name, nullptr, bound) != 0) return TRUE;
  Qz_WString id = bound.ToString();
  Qz_Form* form = GetParentForm(component);
  if (id.CompareNoCase(L"__VARBIND__") == 0) {
    if (form) AddVariableIds(list, form->GetVariableList());
    // Group variables are offered only when the global object is given as well. The form's ids
    // went in first, so a later variable with the same id adds nothing.
    if (global) {
      if (group) AddVariableIds(list, group->GetVariableList());
      AddVariableIds(list, global->GetGlobalVarList());
      AddVariableIds(list, global->GetShareVarList());
    }
    return TRUE;
  }
  // An id found in neither container, or a component without data, leaves the list empty.
  Qz_DatasetComp* ds = FindDataset(form, global, id);
  Qz_Dataset* data = ds ? ds->GetDataset() : nullptr;
  for (int c = 0; data && c < data->GetColCount(); ++c) AddOnce(list, data->GetColID(c), (DWORD)c);
  return TRUE;
}

BOOL CPropertyGrid::MakeStyleCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global) {
  if (!list) return FALSE;
  list->RemoveAll();
  Qz_StyleTemplateList* styles = global ? global->GetStyleTemplateList() : nullptr;
  for (int i = 0; styles && i < styles->Count(); ++i) {
    Qz_StyleTemplate* s = styles->GetSafeItem(i);
    // Templates without an id are skipped but still count, so the data can have gaps: with the
    // second of three unnamed, the entries carry 0 and 2.
    if (s && !s->GetID().IsEmpty()) list->AddConstraint(s->GetID(), (DWORD)i);
  }
  return TRUE;
}

BOOL CPropertyGrid::MakeImeModeCombo(CXTPPropertyGridItemConstraints* list) {
  if (!list) return FALSE;
  // Several modes contain commas themselves, so the table holds whole strings instead of one text
  // to be split.
  static const wchar_t* const kModes[] = {
      L"none",          L"english",          L"native",           L"native,katakana",          L"english,full",
      L"native,full",   L"native,katakana,full", L"keep,english", L"keep,native",             L"keep,native,katakana",
      L"keep,english,full", L"keep,native,full", L"keep,native,katakana,full"};
  list->RemoveAll();
  // The data is the position in the table, 0 to 12, so inserting a mode in the middle renumbers
  // those after it.
  for (int i = 0; i < (int)(sizeof(kModes) / sizeof(kModes[0])); ++i) list->AddConstraint(kModes[i], (DWORD)i);
  return TRUE;
}

// Images are gathered from the form, then the group, then the global object, and an id found
// earlier hides later ones. The data is the index in the list the image came from, not the
// position in the combo.
BOOL CPropertyGrid::MakeImageCombo(CXTPPropertyGridItemConstraints* list, Qz_PlatformGlobal* global,
                                   Qz_AppGroup* group, Qz_Component* component) {
  if (!list) return FALSE;
  list->RemoveAll();
  Qz_VariableList ids;
  if (Qz_Form* form = GetParentForm(component)) CollectImages(ids, form->GetImageList());
  // The group's list is looked up by a key from the global cache manager, so both objects are
  // needed.
  if (group && global) CollectImages(ids, group->GetImageList(global->GetCacheMng()->GetImageListKey(group)));
  if (global) CollectImages(ids, global->GetImageList());
  for (int i = 0; i < ids.Count(); ++i) list->AddConstraint(ids.Id(i), (DWORD)ids.GetItem(i)->ToInteger());
  return TRUE;
}

// Real data objects of both containers come before datasets that can serve as one. An id already
// listed as an object is therefore not added again as a dataset.
BOOL CPropertyGrid::MakeDataObjectCombo(CXTPPropertyGridItemConstraints* list, Qz_Component* component,
                                        Qz_PlatformGlobal* global) {
  if (!list) return FALSE;
  list->RemoveAll();
  Qz_Form* form = GetParentForm(component);
  // One counter runs through all four calls, which numbers the entries without repeats.
  DWORD n = 0;
  if (form) AddDataObjects(list, form, n);
  if (global) AddDataObjects(list, global, n);
  if (form) AddSourceDatasets(list, form, m_strObjectID, n);
  if (global) AddSourceDatasets(list, global, m_strObjectID, n);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Component property items
// ---------------------------------------------------------------------------

void CPropertyGrid::FinishPropItem(CXTPPropertyGridItem* item, QZ_VARTYPE type, LPCWSTR description, int index) {
  // The whole grid being read-only has the same effect on an item as the read-only type.
  if (type == QZ_VT_READONLY || m_bReadOnly) item->SetReadOnly(TRUE);
  item->SetDescription(description);
  // Packs the type into the high 16 bits and the property index into the low 16: type 6 with index
  // 3 gives 0x60003. The mask keeps a negative or large index from spilling into the type.
  item->SetItemData(((DWORD)type << 16) | ((DWORD)index & 0xFFFF));
}

// Chooses the adder by type: list types become combos, fonts get their own item, and the rest goes
// to AddPropGen. The default value is passed to AddPropGen alone.
CXTPPropertyGridItem* CPropertyGrid::AddProp(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description, Qz_Variant value,
                                             CXTPPropertyGridItem* parent, int index, LPCWSTR enumText,
                                             Qz_Component* component, Qz_AppGroup* group, Qz_PlatformGlobal* global,
                                             Qz_Variant* defaultValue) {
  // In a Grid a domain is not offered as a combo; AddPropGen gives it an edit field with a button
  // instead.
  if (type == QZ_VT_DOMAIN && component && component->GetTagID().CompareNoCase(L"Grid") == 0)
    return AddPropGen(type, name, description, value, parent, index, component, group, global, defaultValue);
  switch (type) {
    case QZ_VT_IMAGEID:
    case QZ_VT_CHOICE11:
    case QZ_VT_DSCOLUMN:
    case QZ_VT_DATASET:
    case QZ_VT_DSCOLUMN2:
    case QZ_VT_CHOICE:
    case QZ_VT_STYLE:
    case QZ_VT_DOMAIN:
    case QZ_VT_CHOICE24:
      return AddPropEnum(type, name, description, value, parent, index, enumText, component, group, global);
    case QZ_VT_FONT:
      return AddPropFont(type, name, description, value, parent, index, component, group, global);
    default:
      return AddPropGen(type, name, description, value, parent, index, component, group, global, defaultValue);
  }
}

CXTPPropertyGridItem* CPropertyGrid::AddPropGen(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description,
                                                Qz_Variant value, CXTPPropertyGridItem* parent, int index,
                                                Qz_Component* component, Qz_AppGroup*, Qz_PlatformGlobal* global,
                                                Qz_Variant* defaultValue) {
  // Without a parent there is nowhere to put the item, so the caller has to expect null.
  if (!parent) return nullptr;
  Qz_WString text = value.ToString();
  CString shown((const wchar_t*)text);
  CXTPPropertyGridItem* item = nullptr;
  switch (type) {
    case QZ_VT_NUMBER:
      item = parent->AddChildItem(new CXTPPropertyGridItemNumber(name, value.ToInteger()));
      break;
    case QZ_VT_TEXT:
    case QZ_VT_TEXT16:
      // A text property of this name is shown as a combo of data objects instead of a plain field.
      if (SameNoCase(name, L"DataObject")) {
        item = parent->AddChildItem(new CXTPPropertyGridItem(name));
        item->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
        MakeDataObjectCombo(item->GetConstraints(), component, global);
        int at = item->GetConstraints()->FindConstraint(text, TRUE);
        // A known id is shown in the list's spelling; an unknown one that is not empty is kept as
        // stored.
        if (at >= 0) item->SetValue(item->GetConstraints()->GetAt(at)->GetName());
        else if (!text.IsEmpty()) item->SetValue(shown);
      } else {
        // Line feeds, tabs and backslashes escaped (the grid's one-line
        // form; GetItemValue gives the text back).
        item = parent->AddChildItem(
            new CXTPPropertyGridItem(name, type == QZ_VT_TEXT ? (LPCWSTR)PropertyTextEscape(shown) : (LPCWSTR)shown));
      }
      // Of the two text types only QZ_VT_TEXT is escaped; QZ_VT_TEXT16 goes in unchanged.
      break;
    case QZ_VT_BOOL: {
      CXTPPropertyGridItemBool* b = AddChildItemBool(parent, name, description);
      if (!b) return nullptr;
      b->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
      b->SetComboTextDelete(FALSE);
      // An empty text leaves the item with the value it was created with.
      if (!text.IsEmpty()) b->SetValue(shown);
      item = b;
      break;
    }
    case QZ_VT_READONLY:
      item = AddChildItemString(parent, name, description, shown);
      break;
    case QZ_VT_COLOR:
      item = AddColorProp(name, description, text, parent, component, global, defaultValue);
      break;
    case QZ_VT_FILE:
    case QZ_VT_FILE2:
      item = parent->AddChildItem(new CXTPPropertyGridItemFileBox(name, shown));
      break;
    case QZ_VT_CONTENTS:
    case QZ_VT_BUTTON:
      item = parent->AddChildItem(new CXTPPropertyGridItem(name, shown));
      // Without the edit flag the value can be changed through the button only.
      item->SetFlags(TK_PGI_EXPANDBUTTON);
      break;
    case QZ_VT_DECIMAL:
      item = parent->AddChildItem(new CXTPPropertyGridItemDouble(name, value.ToDouble()));
      break;
    case QZ_VT_TEXT3:
      item = parent->AddChildItem(new CXTPPropertyGridItem(name, shown));
      item->SetMultiLinesCount(3);
      break;
    case QZ_VT_DOMAIN:
      item = parent->AddChildItem(new CXTPPropertyGridItem(name));
      // Replaces the combo that AddPropEnum would show; the domain can be typed or picked through
      // the button.
      item->SetFlags(TK_PGI_EDIT | TK_PGI_EXPANDBUTTON);
      item->SetValue(shown);
      break;
    default:
      item = parent->AddChildItem(new CXTPPropertyGridItem(name, shown));
      break;
  }
  // Colour items can come back null, so the shared finishing is guarded here. It also makes
  // QZ_VT_READONLY items read-only.
  if (item) FinishPropItem(item, type, description, index);
  return item;
}

// Sets the current colour, then the one the property falls back to, and last an expression's text.
// Returns null when the grid gives no item.
CPropertyGridItemColorCombo* CPropertyGrid::AddColorProp(LPCWSTR name, LPCWSTR description, const Qz_WString& text,
                                                         CXTPPropertyGridItem* parent, Qz_Component* component,
                                                         Qz_PlatformGlobal* global, Qz_Variant* defaultValue) {
  CPropertyGridItemColorCombo* item = AddChildItemColorComboUserColor(parent, name, description, global);
  if (!item) return nullptr;
  DWORD colour = GetColorValue(text, 0, global);
  item->SetCurrentColor(colour);
  // The caller's default value has priority; without one, the component's own default for this
  // property is looked up by name.
  DWORD inherited = defaultValue ? GetColorValue(defaultValue->ToString(), 0, global) : GetCompDefColor(component, name);
  // The second argument is true when the text gave no colour of its own, which GetColorValue
  // reports as 0xFFFFFFFF.
  item->SetDefaultColor(inherited, colour == 0xFFFFFFFF);
  // An expression has to be set after the colours, so that its text is what the item ends up with.
  if (text.GetLength() >= 5 && text.Left(5).CompareNoCase(L"expr:") == 0) item->SetValue((const wchar_t*)text);
  return item;
}

// Creates the combo item, fills its list according to the type, and only then sets the value. The
// lists are built from the model at this moment, so changes made to it later do not show in them.
CXTPPropertyGridItem* CPropertyGrid::AddPropEnum(QZ_VARTYPE type, LPCWSTR name, LPCWSTR description,
                                                 Qz_Variant value, CXTPPropertyGridItem* parent, int index,
                                                 LPCWSTR enumText, Qz_Component* component, Qz_AppGroup* group,
                                                 Qz_PlatformGlobal* global) {
  if (!parent) return nullptr;
  CXTPPropertyGridItem* item = parent->AddChildItem(new CXTPPropertyGridItem(name));
  if (!item) return nullptr;
  FinishPropItem(item, type, description, index);
  if (type == QZ_VT_CHOICE || type == QZ_VT_CHOICE24) {
    item->SetComboTextDelete(FALSE);
    // DateFormat is the one choice list for which constraint editing is turned off.
    item->SetConstraintEdit(SameNoCase(name, L"DateFormat") ? FALSE : TRUE);
  }
  item->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
  CXTPPropertyGridItemConstraints* list = item->GetConstraints();
  switch (type) {
    case QZ_VT_IMAGEID:
      MakeImageCombo(list, global, group, component);
      break;
    case QZ_VT_CHOICE11:
    case QZ_VT_DATASET:
      MakeDatasetCombo(list, type, component, global);
      break;
    case QZ_VT_DSCOLUMN:
    case QZ_VT_DSCOLUMN2:
      MakeColumnCombo(list, type, component, group, global);
      break;
    case QZ_VT_CHOICE: {
      Qz_WString all(enumText ? enumText : L"");
      // An input-method list writes "text:text" when a colon follows its
      // first character.
      bool colons = SameNoCase(name, L"imemode") && all.Find(L':') > 0;
      // A colon at position 0 does not count: "none:english" has one at 4 and is split at colons,
      // while a text starting with a colon is split at commas. The colon form lets a mode contain
      // commas.
      Qz_WStrList parts;
      parts.Parse(all, colons ? L":" : L",", 0, 1, 1, 1, 1, 0);
      // The data is the position in the text, so the order of enumText gives the numbers.
      for (int i = 0; i < parts.Count(); ++i) list->AddConstraint(parts.GetItemNN(i), (DWORD)i);
      break;
    }
    case QZ_VT_STYLE:
      MakeStyleCombo(list, global);
      break;
    case QZ_VT_DOMAIN:
      MakeDomainCombo(list, global);
      break;
    case QZ_VT_CHOICE24:
      MakeImeModeCombo(list);
      break;
    default:
      break;
  }
  // Must follow the filling, since ShowEntry looks the value up in the list and makes its entry
  // current.
  item->SetValue(ShowEntry(list, value.ToString()));
  return item;
}

// Builds two fonts for the item: the one in force if the property were not set, and the property's
// own. The item needs the first so that its dialog's Default button has something to select.
CXTPPropertyGridItem* CPropertyGrid::AddPropFont(QZ_VARTYPE, LPCWSTR name, LPCWSTR description, Qz_Variant value,
                                                 CXTPPropertyGridItem* parent, int index, Qz_Component* component,
                                                 Qz_AppGroup*, Qz_PlatformGlobal*) {
  if (!component || !parent) return nullptr;
  // Only FixedFont is kind 0; every other font property is read as kind 1.
  int kind = SameNoCase(name, L"FixedFont") ? 0 : 1;
  // The font the property inherits: the style template's or the parent's
  // when the component sets this font itself, else what it shows now.
  Qz_FontInfo inherited;
  if (component->IsSettedFont(kind)) {
    // A component without a container is asked for its own font instead.
    Qz_Component* from = component->GetContainer() ? component->GetContainer() : component;
    from->GetFont(inherited, kind);
    if (Qz_StyleTemplate* style = component->GetStyleTemplate()) {
      // The template's parts, the rest as the container shows it.
      Qz_FontInfo base = inherited;
      // The container's font was saved first because this overwrites it, and ChangeSettedValue
      // then works from the saved copy.
      inherited = style->GetFont(kind);
      inherited.ChangeSettedValue(base);
    }
  } else {
    component->GetFont(inherited, kind);
  }
  LOGFONTW defaultFont, font;
  FontInfoToLogFont(inherited, &defaultFont);
  Qz_WString text = value.ToString();
  Qz_FontInfo info;
  info.SetStr(text);
  // A text that stands for the default takes the whole inherited font, so both fonts passed on are
  // equal.
  if (info.IsDefault()) font = defaultFont;
  else FontInfoToLogFont(info, &font);
  CPropertyGridItemFont* item = AddChildItemFont(parent, name, description, font, defaultFont);
  if (!item) return nullptr;
  if (m_bReadOnly) item->SetReadOnly(TRUE);
  item->SetDescription(description);
  // The same layout as in FinishPropItem, with 6 fixed as the type in the high word, whatever type
  // the caller passed.
  item->SetItemData(0x60000 | ((DWORD)index & 0xFFFF));
  // Spaces are removed for the comparison only; any other text is shown with its spaces.
  Qz_WString squeezed = text;
  squeezed.Remove(L' ');
  // Replaces the text the item made from its LOGFONTW with the property's stored one, so
  // expressions and unusual spellings stay visible. "Default,-1" becomes empty, the item's form
  // for the default font.
  item->SetValue(squeezed.CompareNoCase(L"Default,-1") == 0 ? CString() : CString((const wchar_t*)text));
  return item;
}
