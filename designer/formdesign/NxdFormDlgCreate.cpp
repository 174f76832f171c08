// The design page's component operations: creating components from the
// toolbox and from XML, property and event changes with their undo
// elements, deleting components and the explorer nodes that show them.
#include "NxdFormDlg.h"

#include "CDlgCompSize.h"
#include "NxdCompTemplateList.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellUtil.h"
#include "NxdTreeView.h"
#include "QzRegCompList.h"

#include <qz/QzProject.h>

namespace {

bool IsTabType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0;
}

bool IsDivType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzDiv") == 0 || type.CompareNoCase(L"qzPopupDiv") == 0;
}

// Types whose components have entries of their own in the object list. These entries must be
// removed and registered again whenever the container's contents are replaced.
bool IsContainerType(const Qz_WString& type) { return IsTabType(type) || IsDivType(type); }

bool NameIn(const wchar_t* name, std::initializer_list<const wchar_t*> names)
{
  for (const wchar_t* n : names)
    if (Qz_WString(name).CompareNoCase(n) == 0) return true;
  return false;
}

bool Succeeded(int rc) { return rc == 0 || rc == 9999; }

// The "%s" text of the property bar's selector entry of an object.
Qz_WString SelectorText(Qz_NxdCompItem* e)
{
  Qz_WString t;
  t.Format(L"%s %s", e->GetPath().GetString(), e->TypeName.GetString());
  return t;
}

// The property row of a name (without case), or null.
const _EXPR_OBJPROP_INFO* FindPropertyRow(Qz_NxdCompItem* e, const wchar_t* name)
{
  // The result points into the entry's own property table and is not a copy.
  _EXPR_OBJPROP_INFO* rows = nullptr;
  int count = 0;
  if (!e->GetPropertyTable(&rows, &count)) return nullptr;
  for (int i = 0; i < count; ++i)
    if (rows[i].name && Qz_WString(rows[i].name).CompareNoCase(name) == 0) return &rows[i];
  return nullptr;
}

int TabCountOf(Qz_Component* c)
{
  // Pages are numbered from 0 without holes, so the first index that yields no page is the count.
  int n = 0;
  while (NxdGetContainerPage(c, n)) ++n;
  return n;
}

// While a component is made, its form's window is marked hidden. A child of
// a shown window costs the window server, at every step of its making (its
// creation, showing, restyling, restacking, its text), visible regions,
// exposures on the form and erasing done at once; the form also collects an
// update region of every new child's area, which each later step has to work
// through. Behind a hidden form none of that happens, and, unlike a redraw
// switched off, what waited to be painted elsewhere keeps waiting.
// Invalidations made meanwhile are dropped: Show invalidates the new
// component once, as its showing would have.
class FormHiddenWhileMaking {
 public:
  // Clears just the style bit and does not hide the window through the window manager. With no
  // window, or with a form that is already hidden, m_form stays null and the later calls do
  // nothing.
  explicit FormHiddenWhileMaking(HWND form)
  {
    const LONG_PTR style = form ? ::GetWindowLongPtrW(form, GWL_STYLE) : 0;
    if (!(style & WS_VISIBLE)) return;
    m_form = form;
    ::SetWindowLongPtrW(form, GWL_STYLE, style & ~WS_VISIBLE);
  }
  // Covers the early returns of the creating code, which would otherwise leave the form marked
  // hidden.
  ~FormHiddenWhileMaking() { Restore(); }

  // Shows the form again and has the component paint: its window whole (the
  // frame, its own children), or the form's area of one drawn by the form.
  void Show(Qz_NxdFormDlg& page, Qz_ComponentWrapper* made)
  {
    // Does nothing more when the form was not hidden by this object, since the component's own
    // showing has then invalidated it as usual.
    if (!Restore() || !made) return;
    Qz_Component* c = made->GetComponent();
    HWND own = c ? c->GetHandle() : nullptr;
    if (own && ::IsWindow(own)) ::RedrawWindow(own, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    else page.InvalidateComponent(made);
  }

 private:
  // Clears m_form first, so the destructor does nothing after Show has run. The style is read anew
  // when the bit is put back, which keeps other style changes made in the meantime. Returns 1 only
  // when it really restored the form.
  int Restore()
  {
    HWND form = m_form;
    m_form = nullptr;
    if (!form || !::IsWindow(form)) return 0;
    ::SetWindowLongPtrW(form, GWL_STYLE, ::GetWindowLongPtrW(form, GWL_STYLE) | WS_VISIBLE);
    return 1;
  }
  HWND m_form = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Creating
// ---------------------------------------------------------------------------

Qz_Container* Qz_NxdFormDlg::GetHolderOf(Qz_NxdCompItem* entry)
{
  // An entry without a parent lies on the form itself. A page index of 0 or more means a tab page
  // of the parent, and below 0 the parent is the holder. The result is null if that object is not
  // a container, so callers check it.
  Qz_NxdCompItem* parent = entry ? entry->Parent : nullptr;
  if (!parent) return &m_mainForm;
  Qz_Component* pc = parent->GetComponent();
  if (entry->PageIndex >= 0) return dynamic_cast<Qz_Container*>(NxdGetContainerPage(pc, entry->PageIndex));
  return dynamic_cast<Qz_Container*>(pc);
}

// Makes the component of the current toolbox command in a rectangle given in design coordinates:
// find the registry entry, choose the holder, settle the size, create, register, apply the
// template, select, and record the undo step. The selection is emptied even when nothing is made.
Qz_NxdCompItem* Qz_NxdFormDlg::CreateComponentAt(int x1, int y1, int x2, int y2, Qz_NxdCompItem* container)
{
  m_selection.RemoveAll();
  Qz_NxdCompList* list = GetObjectList();
  Qz_RegCompList* registry = m_pView ? m_pView->GetComponentRegistry() : nullptr;
  if (!list || !registry) return nullptr;
  const UINT cmd = (UINT)m_pView->GetToolboxCommand();
  CString regId;
  registry->GetIdByCommand(cmd, regId);
  Qz_RegComp* entry = regId.IsEmpty() ? nullptr : registry->FindById(regId);
  ComponentTemplate* tpl = nullptr;
  if (!entry) {
    // Commands up to this bound are the pointer or registered components, so one without a
    // registry entry creates nothing. Higher ones index the templates, after the registered
    // components are counted off.
    if ((int)cmd <= NXD_TOOL_POINTER + registry->Count()) return nullptr;
    Qz_NxdCompTemplateList* templates = m_pView->GetComponentTemplates();
    tpl = templates ? templates->GetAt((int)cmd - registry->Count() - NXD_COMPONENT_CMD_FIRST) : nullptr;
    // A template is based on a registered component, which supplies the size and type; the
    // template's properties are laid over it later.
    entry = tpl ? registry->FindById(tpl->component) : nullptr;
    if (!entry) return nullptr;
  }

  // The form the component goes into and its page.
  Qz_Container* holder = &m_mainForm;
  int page = -1;
  if (container) {
    RECT inner = container->GetContainerClientRect();
    // From design coordinates to those of the container's client area: with inner.left 40, an x1
    // of 100 becomes 60.
    x1 -= inner.left, x2 -= inner.left, y1 -= inner.top, y2 -= inner.top;
    Qz_ComponentWrapper* cw = container->GetWrapper();
    Qz_Component* cc = container->GetComponent();
    if (cw && IsTabType(cw->GetType())) {
      // On a tab the component goes to the page being shown, and the page index is kept for
      // registration and for counting siblings.
      page = CurrentPageIndex(container);
      holder = dynamic_cast<Qz_Container*>(NxdGetContainerPage(cc, page));
    } else {
      holder = dynamic_cast<Qz_Container*>(cc);
    }
    if (!holder) return nullptr;
  }

  // Puts the corners in order, so a drag towards the upper left gives the same rectangle as one
  // towards the lower right.
  RECT r = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // Both sides must be small to count as a click, which takes the registered size. A long thin
  // drag, such as for a line, keeps the size that was drawn.
  if (r.right - r.left < NXD_CLICK_SIZE && r.bottom - r.top < NXD_CLICK_SIZE) {
    if (entry->width < NXD_CLICK_SIZE || entry->height < NXD_CLICK_SIZE) {
      CDlgCompSize dlg(this);
      if (dlg.DoModal() != IDOK) return nullptr;
      // Kept in the registry entry, so the next click with this tool does not ask again. Saving it
      // as the project's default is a separate choice of the user.
      entry->width = dlg.m_nWidth;
      entry->height = dlg.m_nHeight;
      if (dlg.m_bSaveDefault)
        Qz_NxdMainForm::RememberComponentSize(m_pView->GetCurrentProject(), entry->id, entry->height, entry->width);
    }
    r.right = r.left + entry->width;
    r.bottom = r.top + entry->height;
  }

  // Counted before the component exists, hence the + 1: after three siblings the new one gets 4.
  const int tabIndex = list->CountChildren(container, page) + 1;
  Qz_WString idBase;
  // The template's Id serves only as the base for naming the new component. ApplyTemplate leaves
  // it out, or a second use of the template would repeat the Id.
  for (size_t i = 0; tpl && i < tpl->properties.size(); ++i)
    if (tpl->properties[i].first.CompareNoCase(L"Id") == 0) idBase = (LPCWSTR)tpl->properties[i].second;
  // Set up after the size dialog, so the form is not marked hidden while the user is being asked.
  FormHiddenWhileMaking hidden(m_mainForm.GetHandle());
  Qz_ComponentWrapper* w = m_mainForm.CreateDesignComponent(holder, entry, r.left, r.top, r.right, r.bottom,
                                                            idBase.IsEmpty() ? nullptr : idBase.GetString());
  if (!w) return nullptr;

  // A component on the form may already have been registered while it was made, so the list is
  // asked first to avoid a second entry.
  if (container) m_mainForm.RegisterComponent(w, container, page);
  else if (!list->FindByObject(w)) m_mainForm.RegisterComponent(w, nullptr, -1);
  m_selection.RemoveAll();
  m_selection.Add(w);
  Qz_NxdCompItem* made = list->FindByObject(w);
  Qz_Component* c = w->GetComponent();
  // A new component shows its Id as its text. Images are left out, as are components with no Text
  // row or with one of type 4.
  if (made && c && w->GetType().CompareNoCase(L"qzImage") != 0) {
    const _EXPR_OBJPROP_INFO* text = FindPropertyRow(made, L"Text");
    if (text && text->type != 4) c->SetProperty(L"Text", nullptr, Qz_Variant(w->GetID().GetString()));
  }
  w->SetTabIndex(tabIndex);

  // Applied after the default text, so that a Text in the template wins.
  if (tpl && c) ApplyTemplate(tpl, made, w);
  hidden.Show(*this, w);

  // Fetched again, because applying the template may have changed the object list since the first
  // lookup.
  made = list->FindByObject(w);
  if (!made) return nullptr;
  m_pView->SelectObject(made, 1);
  // Recorded last, under the final path, so a creation that failed earlier leaves no undo element.
  m_pendingUndo.AddAction(NXD_AREA_DESIGN, NXD_UNDO_CREATED, made->GetPath());
  CommitUndoStep();
  return made;
}

// Sets the plain properties first and the contents last. Contents are set just for a component
// that takes contents XML and has an entry to hang the children on.
void Qz_NxdFormDlg::ApplyTemplate(ComponentTemplate* tpl, Qz_NxdCompItem* made, Qz_ComponentWrapper* w)
{
  Qz_Component* c = w->GetComponent();
  for (auto& p : tpl->properties) {
    if (p.first.CompareNoCase(L"Id") == 0) continue;
    c->SetProperty(p.first, nullptr, Qz_Variant((LPCWSTR)p.second));
  }
  if (!made || !Qz_NxdMainForm::HasContentsXml(w) || !tpl->contents) return;
  Qz_XmlDOM doc;
  doc.GetRootList().Insert(0, *tpl->contents);
  Qz_WString text;
  doc.SaveXML(text, 1);
  text.TrimLeft();
  if (text.IsEmpty()) return;
  // The 21 characters are the length of an empty Contents element. Such a template keeps the
  // contents the component already has.
  if (text.GetLength() >= 21 && text.Left(21).CompareNoCase(L"<Contents></Contents>") == 0) return;
  // The old children have to go first, while the holder's wrapper list still leads to their
  // entries. Once the contents are replaced, the new children are registered from the component.
  RemoveContainerChildren(made, -1);
  c->SetProperty(L"Contents", nullptr, Qz_Variant(text.GetString()));
  RegisterContainerChildren(made);
}

void Qz_NxdFormDlg::RegisterContainerChildren(Qz_NxdCompItem* entry)
{
  // Gives the components inside a container their entries in the object list: directly for a div,
  // page by page with the page index for a tab. A div or page filled from a URL is passed over, as
  // its children do not belong to this form.
  Qz_ComponentWrapper* w = entry ? entry->GetWrapper() : nullptr;
  Qz_Component* c = w ? w->GetComponent() : nullptr;
  if (!c) return;
  if (IsDivType(w->GetType())) {
    if (!Qz_NxdMainForm::IsCompositeWithUrl(c)) m_mainForm.RegisterChildren(entry, nullptr, -1);
  } else if (IsTabType(w->GetType())) {
    const int count = TabCountOf(c);
    for (int i = 0; i < count; ++i) {
      Qz_Component* pageForm = NxdGetContainerPage(c, i);
      if (pageForm && !Qz_NxdMainForm::IsCompositeWithUrl(pageForm))
        m_mainForm.RegisterChildren(entry, dynamic_cast<Qz_Container*>(pageForm), i);
    }
  }
}

// Makes a component from its XML record and returns its entry. Two helper attributes in the record
// tell the parent's path and the tab page. It records no undo element and selects nothing; that is
// left to the caller.
Qz_NxdCompItem* Qz_NxdFormDlg::CreateComponentFromXml(Qz_DOMElement* element, const wchar_t* typeName)
{
  Qz_NxdCompList* list = GetObjectList();
  if (!element || !list || !element->GetAttrItem(L"Id")) return nullptr;
  Qz_NxdCompItem* parent = nullptr;
  int page = -1;
  if (Qz_NamedStr* p = element->GetAttrItem(L"_nxdcompparent_")) {
    // A path that no longer leads to an entry leaves parent null, and the component then goes onto
    // the form.
    parent = list->FindByPath(p->GetValue());
    Qz_NamedStr* t = element->GetAttrItem(L"_nxdcomptabindex_");
    if (parent && t) page = t->GetValue().ToInteger();
  }
  // These attributes belong to the record and not to the component, so they are taken out before
  // the element is used to create it.
  element->RemoveAttr(L"_nxdcompparent_");
  element->RemoveAttr(L"_nxdcomptabindex_");
  Qz_Container* holder = &m_mainForm;
  if (parent) {
    Qz_Component* pc = parent->GetComponent();
    holder = dynamic_cast<Qz_Container*>(page >= 0 ? NxdGetContainerPage(pc, page) : pc);
  } else {
    page = -1;
  }
  Qz_WString id(element->GetAttrItemNN(L"Id"));
  // Also the check for a null holder, which occurs when the parent is not a container or the page
  // is gone. The Id may be replaced here, so it is written back to the element and used to find
  // the component after creation.
  if (!MakeUniqueId(holder, typeName, id)) return nullptr;
  element->AddAttrStr(L"Id", id);
  Qz_ComponentWrapper* made = nullptr;
  // A record written under the component's class name is read back under
  // its registry Id.
  Qz_RegCompList* registry = m_pView ? m_pView->GetComponentRegistry() : nullptr;
  if (registry && !registry->FindById(element->GetTag())) {
    if (Qz_RegComp* byClass = registry->FindByName(element->GetTag())) element->SetTag(byClass->id);
  }
  if (holder->CreateComponentFromXml(element, &made) != 0) return nullptr;
  Qz_ComponentWrapper* w = holder->FindComponent(id);
  if (!w) return nullptr;
  if (parent) m_mainForm.RegisterComponent(w, parent, page);
  else if (!list->FindByObject(w)) m_mainForm.RegisterComponent(w, nullptr, -1);
  // Counted after registration, so the new component is included: with three siblings it gets 4,
  // the same as in CreateComponentAt.
  w->SetTabIndex(list->CountChildren(parent, page));
  return list->FindByObject(w);
}

// Keeps an Id that is still free in the container and otherwise replaces it with one derived from
// the type name. Uniqueness holds per container, so the same Id may occur in two of them. Returns
// 0 only without a container.
int Qz_NxdFormDlg::MakeUniqueId(Qz_Container* container, const wchar_t* typeName, Qz_WString& id)
{
  if (!container) return 0;
  if (!id.IsEmpty() && !container->FindComponent(id)) return 1;
  id = Qz_NxdMainForm::FreeComponentId(container, typeName ? typeName : L"");
  return 1;
}

// ---------------------------------------------------------------------------
// Property changes
// ---------------------------------------------------------------------------

int Qz_NxdFormDlg::SetComponentProperty(const wchar_t* name, Qz_WString& value, int idFlag, int onPage, int commit)
{
  // Changes one property on the selected components, or on the form when nothing is selected.
  // value goes both ways: a refused change puts the old text there, so callers must not pass one
  // they still need. With commit 0 the undo elements stay pending and the caller closes the step.
  if (!m_pView) return 0;
  Qz_NxdCompList* list = GetObjectList();
  if (!list) return 0;
  // The three flags exclude one another and stay false for an Id change. They decide which checks,
  // repaints and refreshes follow.
  bool appearance = false, position = false, size = false;
  if (!idFlag) {
    appearance = NameIn(name, {L"bkcolor", L"Style"});
    position = !appearance && NameIn(name, {L"left", L"top"});
    size = !appearance && !position &&
           NameIn(name, {L"DaySpacingHeight", L"DaySpacingWidth", L"MonthOnly", L"linewidth", L"width", L"height",
                         L"right", L"bottom"});
    if (!appearance && !position && NameIn(name, {L"Font", L"FixedFont"})) {
      value.Trim();
      // An emptied font becomes the default font, since an empty value would name none.
      if (value.IsEmpty()) value = L"Default,-1";
    }
  }
  if (!CheckValueCharacters(value, idFlag, appearance || position || size)) return 0;

  int result = 1;
  if (m_selection.Count() == 0) {
    result = SetFormProperty(name, value, idFlag, size, appearance);
  } else {
    // A copy, so the loop is not affected if the selection changes while components are being
    // updated.
    Qz_PtrList selected(m_selection);
    for (int i = 0; i < selected.Count(); ++i) {
      Qz_NxdCompItem* e = list->FindByObject(selected.GetItem(i));
      if (!e) continue;
      const int rc = SetOneComponentProperty(e, name, value, idFlag, onPage, position || size, selected.Count());
      // Below 0 ends the whole change. A 0 merely means that this component was skipped, for
      // example for lack of the property, and the others still get the value.
      if (rc < 0) {
        result = 0;
        break;
      }
    }
  }
  // Components changed before a refusal keep their change as one step.
  if (m_pendingUndo.GetCount() > 0 && commit) CommitUndoStep();
  if (!result) return 0;
  // The components repaint themselves under the transparent selection
  // canvas, over the handles it drew: the handles are drawn again after them.
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.Invalidate(FALSE);
  if (position || size) m_pView->RefreshPositionValues();
  else if (Qz_WString(name).CompareNoCase(L"tabindex") == 0) m_pView->RefreshPropertyBar();
  return 1;
}

// Refuses characters above 255 in an Id, and just warns about other values that the form's code
// page cannot keep. Returning 0 ends the change.
int Qz_NxdFormDlg::CheckValueCharacters(Qz_WString& value, int idFlag, bool geometryOrLook)
{
  if (value.IsEmpty() || geometryOrLook) return 1;
  const UINT cp = m_pFormItem ? m_pFormItem->GetCodePage() : 0;
  // Code page 65001 is UTF-8 and can hold any character. Ids are checked all the same.
  if (!idFlag && cp == 65001) return 1;
  for (int i = 0; i < value.GetLength(); ++i) {
    const wchar_t ch = value.GetAt(i);
    if (ch <= 255) continue;
    if (idFlag) {
      m_pView->PrintMessage(L"No double-byte characters are allowed as a part of ID.");
      Qz_NxdCompList* list = GetObjectList();
      Qz_NxdCompItem* first = list ? list->FindByObject(GetFirstSelected()) : nullptr;
      // Puts the present name back into the caller's value, so that the property bar does not keep
      // the refused text.
      if (first) value = first->GetName();
      return 0;
    }
    const int charCp = GetCharCodePage(ch);
    bool differs = charCp >= 0 && charCp != (int)cp;
    if (charCp < 0) {
      // Without the system's code-page service: whether the form's code
      // page can hold the character.
      wchar_t one[2] = {ch, 0};
      char bytes[8];
      BOOL lost = FALSE;
      // Best-fit mapping is switched off so that a similar letter is not silently put in its
      // place; a character the code page lacks is then reported through lost.
      const int n = ::WideCharToMultiByte(cp ? cp : CP_ACP, WC_NO_BEST_FIT_CHARS, one, 1, bytes, sizeof(bytes),
                                          nullptr, cp == 65001 ? nullptr : &lost);
      differs = n <= 0 || lost;
    }
    if (differs) {
      Qz_WString text;
      text.Format(L"Property value \"%s\" contains characters in Unicode format. It will be lost if you save this "
                  L"file with current codepage. To keep this, change Codepage of Project or Application Group as "
                  L"UTF-8.",
                  value.GetString());
      m_pView->PrintMessage(text);
      // One warning is enough for the value, and the change itself goes on.
      break;
    }
  }
  return 1;
}

// Answers 1 done, 0 skipped, -1 refused (the whole change ends).
int Qz_NxdFormDlg::SetOneComponentProperty(Qz_NxdCompItem* e, const wchar_t* name, Qz_WString& value, int idFlag,
                                            int onPage, bool geometry, int selectedCount)
{
  Qz_Variant old;
  // In a mixed selection, components that do not know the property are skipped without an error.
  if (!Succeeded(e->GetProperty(name, nullptr, old, onPage))) return 0;
  Qz_WString oldText(old.ToString());
  // Compared with case, so a change from "ok" to "OK" is still written and recorded.
  if (oldText.Compare(value) == 0) return 0;
  Qz_ComponentWrapper* w = e->GetWrapper();
  Qz_Component* c = e->GetComponent();
  if (!w || !c) return 0;
  // The area is invalidated while the component is still at its old place; after the write that
  // place is no longer known here.
  if (geometry) InvalidateComponent(w);
  // Taken before an Id change can alter it, so the undo element carries the path that was valid
  // before the change.
  const Qz_WString path(e->GetPath());
  if (idFlag) return SetComponentId(e, value, onPage, oldText);

  Qz_WString keptContents;
  // Writing Contents or Url replaces what is inside a container. The entries of the old children
  // are therefore removed beforehand, and for a Url the old Contents is read first so that undo
  // can bring it back.
  if (IsContainerType(w->GetType())) {
    if (Qz_WString(name).CompareNoCase(L"Contents") == 0) {
      RemoveContainerChildren(e, -1);
    } else if (Qz_WString(name).CompareNoCase(L"Url") == 0 && !value.IsEmpty()) {
      Qz_Variant contents;
      if (Succeeded(e->GetProperty(L"Contents", nullptr, contents, 0))) keptContents = contents.ToString();
      RemoveContainerChildren(e, IsTabType(w->GetType()) ? CurrentPageIndex(e) : -1);
    }
  }
  if (Qz_WString(name).CompareNoCase(L"TabOrder") == 0) {
    // Tab order concerns the siblings as well, so it is changed through the object list for the
    // parent and page and not written to the component.
    GetObjectList()->MoveTabIndex(e, value.ToInteger(), e->Parent, e->PageIndex);
  } else if (!Succeeded(e->SetProperty(name, nullptr, Qz_Variant(value.GetString()), onPage))) {
    // The old value is written back in case the failed call took effect in part. With a single
    // component the caller gets the old text and a refusal; in a larger selection the component is
    // skipped.
    e->SetProperty(name, nullptr, old, onPage);
    if (selectedCount == 1) {
      value = oldText;
      return -1;
    }
    return 0;
  }

  if (Qz_WString(name).CompareNoCase(L"Url") == 0 && !value.IsEmpty() && !keptContents.IsEmpty()) {
    // The kept Contents is recorded just before the Url, so both belong to the same undo step.
    RecordProperty(path, L"Contents", keptContents);
  } else if (Qz_WString(name).CompareNoCase(L"BindDataset") == 0) {
    UpdateBindTreeItem(path, oldText, value);
  }
  // Recorded after the write has succeeded, so a refused value leaves nothing to undo.
  RecordProperty(path, name, oldText);

  // The new contents brought new components, which need entries before they can be selected. A
  // component of style 1 gets none and is simply repainted.
  if (Qz_WString(name).CompareNoCase(L"Contents") == 0) {
    if (c->GetComponentStyle() == 1) InvalidateComponent(w);
    else RegisterContainerChildren(e);
    if (IsTabType(w->GetType())) c->Redraw(1);
  }
  Qz_Variant transparent;
  if (c->GetProperty(L"Transparent", nullptr, transparent) == 0 && transparent.ToString().ToInteger() == 1)
    InvalidateComponent(w);
  if (c->GetComponentStyle() != 1 && (geometry || Qz_WString(name).CompareNoCase(L"Contents") == 0)) {
    // In a batch, fitting and scrolling are only marked as pending, and the rectangle of the last
    // component changed is the one kept. Doing both for each component would lay out the surface
    // again and again.
    if (IsSurfaceBatch()) {
      m_bFitPending = m_bShowPending = TRUE;
      m_rectShowPending = e->GetDesignRect();
    } else {
      FitCanvasToComponents();
      RECT r = e->GetDesignRect();
      EnsureRectVisible(r.left, r.top, r.right, r.bottom);
      InvalidateComponent(w);
    }
  }
  // A child that moved or grew can change how far its container has to scroll.
  if (geometry && e->Parent) {
    if (Qz_Form* holder = dynamic_cast<Qz_Form*>(GetHolderOf(e))) holder->ResizeScroll();
  }
  return 1;
}

// Renames a component or, with onPage, the tab page being shown. A refusal restores value and
// returns -1, which ends the change for the whole selection.
int Qz_NxdFormDlg::SetComponentId(Qz_NxdCompItem* e, Qz_WString& value, int onPage, const Qz_WString& oldText)
{
  value.Trim();
  if (value.IsEmpty() || value.Find(L' ') >= 0 || !m_pView->IsValidComponentId(value) ||
      !m_pView->CheckComponentId(value)) {
    value = oldText;
    return -1;
  }
  Qz_Container* siblings = GetHolderOf(e);
  const Qz_WString path(e->GetPath());
  if (onPage) {
    Qz_Component* c = e->GetComponent();
    const int current = CurrentPageIndex(e);
    for (int i = 0; IsTabType(e->GetWrapper()->GetType()) && NxdGetContainerPage(c, i); ++i) {
      // The current page is left out of the search, since finding its own name would be no clash.
      if (i == current) continue;
      Qz_Variant pid;
      NxdGetContainerPage(c, i)->GetProperty(L"Id", nullptr, pid);
      if (pid.ToString().CompareNoCase(value) == 0) {
        Qz_WString text;
        text.Format(L"The tabPage name \"%s\" is already exist.", value.GetString());
        m_pView->PrintMessage(text);
        value = oldText;
        return -1;
      }
    }
    e->SetID(value, 1);
    m_pView->RenameChildEntries(e);
    RecordProperty(path, L"Id", oldText);
    return 1;
  }
  Qz_ComponentWrapper* same = siblings ? siblings->FindComponent(value) : nullptr;
  // Finding the component itself under the new name is not a clash.
  if (same && same != e->GetWrapper()) {
    Qz_WString text;
    text.Format(L"The component name \"%s\" is already exist.", value.GetString());
    m_pView->PrintMessage(text);
    value = oldText;
    return -1;
  }
  HTREEITEM node = nullptr;
  CNxdTreeView* tree = m_pView->GetAppTree();
  // The node has to be found now, by the old path; after the rename that path no longer matches.
  if (tree && tree->GetSafeHwnd()) node = WalkTreePath(tree, path);
  if (m_pView->RenameObject(e, value)) {
    e->SetID(value, 0);
    RecordProperty(path, L"Id", oldText);
  }
  // Uses the entry's present name, so the node is right whether or not RenameObject accepted the
  // new one.
  if (node) tree->SetItemTextOnly(node, e->GetName());
  return 1;
}

// The form's counterpart of SetOneComponentProperty, with other results: 0 means refused, and 1
// means done or nothing to do.
int Qz_NxdFormDlg::SetFormProperty(const wchar_t* name, Qz_WString& value, int idFlag, int kindSize,
                                   int kindAppearance)
{
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* form = list->FindForm();
  if (!form) return 1;
  Qz_Variant old;
  if (!Succeeded(form->GetProperty(name, nullptr, old, 0))) return 1;
  const Qz_WString oldText(old.ToString());
  if (oldText.Compare(value) == 0) return 1;
  if (idFlag) {
    value.Trim();
    if (value.IsEmpty()) {
      value = form->GetName();
      return 0;
    }
    if (list->IsNameUsedByOther(form->Object, value)) {
      Qz_WString text;
      text.Format(L"The component name \"%s\"is already exist.", value.GetString());
      m_pView->PrintMessage(text);
      value = form->GetName();
      return 0;
    }
    // The object, its undo element and the project's form item each hold the name, and they change
    // together once the rename is accepted.
    if (m_pView->RenameObject(form, value)) {
      form->SetID(value, 0);
      RecordProperty(form->GetPath(), L"Id", oldText);
      if (m_pFormItem) m_pFormItem->m_strId = value.GetString();
    }
    return 1;
  }
  if (kindSize) {
    // A size below 0 is refused. Text that is not a number is judged by what ToInteger makes of
    // it.
    if (value.ToInteger() < 0) {
      // The refused value leaves no undo element behind.
      value = oldText;
      return 0;
    }
    RecordProperty(form->GetPath(), name, oldText);
    // Width and Height also go to the design form itself, whose rectangle ApplyFormSize reads
    // back. Other size names go through SetProperty alone.
    if (Qz_WString(name).CompareNoCase(L"Height") == 0) m_mainForm.SetNxdHeight(value.ToInteger());
    else if (Qz_WString(name).CompareNoCase(L"Width") == 0) m_mainForm.SetNxdWidth(value.ToInteger());
    // The form file keeps the size in the form's own Width and Height.
    form->SetProperty(name, nullptr, Qz_Variant(value.GetString()), 0);
    ApplyFormSize();
    m_mainForm.Redraw(1);
    return 1;
  }
  RecordProperty(form->GetPath(), name, oldText);
  form->SetProperty(name, nullptr, Qz_Variant(value.GetString()), 0);
  // Writing the form's place or size moves its window: it goes back to the
  // surface's place.
  PlaceSurfaceWindows(TRUE);
  if (kindAppearance) m_mainForm.Redraw(1);
  if (Qz_WString(name).CompareNoCase(L"Title") == 0 && m_pView->GetOptions().showTreeTitle && m_pFormItem) {
    m_pFormItem->m_strTitle = value.GetString();
    // The tree shows the file name without its folders, then the title: forms\login.frm with the
    // title "Sign in" reads "login.frm - Sign in".
    CString file = m_pFormItem->m_strPath;
    const int slash = file.ReverseFind(L'\\');
    if (slash >= 0) file = file.Mid(slash + 1);
    m_pView->SetFormTreeText(file + L" - " + value.GetString());
  }
  return 1;
}

// Takes over the form's actual rectangle as its design size and enlarges the surface when the form
// no longer fits on it. The surface is not made smaller here.
void Qz_NxdFormDlg::ApplyFormSize()
{
  NxdFormExtent& ext = m_pView->GetExtent();
  const RECT own = m_mainForm.GetRect();
  const int w = own.right - own.left, h = own.bottom - own.top;
  m_mainForm.SetNxdWidth(w);
  m_mainForm.SetNxdHeight(h);
  ext.formWidth = w;
  ext.formHeight = h;
  bool grew = false;
  if (ext.largeWidth < w) {
    // Half as much again as the form needs, so the next small enlargement does not lay out the
    // surface anew: a width of 1000 on a surface of 800 makes it 1500.
    ext.largeWidth = (int)(w * 1.5);
    grew = true;
  }
  if (ext.largeHeight < h) {
    ext.largeHeight = (int)(h * 1.5);
    grew = true;
  }
  SetFormFrameRect(RECT{0, 0, w, h});
  // Before the page has a window just the numbers are updated; there is nothing to place or
  // scroll.
  if (!GetSafeHwnd()) return;
  if (!grew) {
    PlaceSurfaceWindows(TRUE);
    return;
  }
  ext.width = ext.largeWidth;
  ext.height = ext.largeHeight;
  // The scroll positions are saved before the layout and set again after UpdateScrollBars, when
  // the new ranges are in force. Drawing is off in between, so the Invalidate at the end is needed
  // to show the result.
  const int x = ::GetScrollPos(m_hWnd, SB_HORZ), y = ::GetScrollPos(m_hWnd, SB_VERT);
  SetRedraw(FALSE);
  PlaceSurfaceWindows(FALSE);
  UpdateScrollBars();
  ScrollPage(SB_HORZ, SB_THUMBPOSITION, x);
  ScrollPage(SB_VERT, SB_THUMBPOSITION, y);
  SetRedraw(TRUE);
  Invalidate();
}

// Adds the old value to the pending undo step but does not close it. The caller has to call
// CommitUndoStep, which is how several changes become one step.
void Qz_NxdFormDlg::RecordProperty(const wchar_t* path, const wchar_t* name, const Qz_WString& oldValue)
{
  Qz_Variable var;
  var.name = name;
  var.value = Qz_Variant(oldValue.GetString());
  m_pendingUndo.AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, path, var);
}

// ---------------------------------------------------------------------------
// Event handlers
// ---------------------------------------------------------------------------

int Qz_NxdFormDlg::SetComponentEvent(const wchar_t* eventName, Qz_WString& function, int, int, int commit)
{
  // Keeps the bare function name: "OnSave(a, b)" becomes "OnSave". The caller's text is shortened
  // too.
  const int paren = function.Find(L'(');
  if (paren >= 0) function = function.Left(paren);
  Qz_NxdCompList* list = GetObjectList();
  Qz_PtrList targets;
  if (m_selection.Count() == 0) {
    // With nothing selected, the handler goes to the object shown in the property bar's selector,
    // which can be the form.
    if (Qz_NxdCompItem* e = m_pView ? m_pView->GetSelectorObject() : nullptr) targets.Add(e);
  } else {
    for (int i = 0; list && i < m_selection.Count(); ++i)
      if (Qz_NxdCompItem* e = list->FindByObject(m_selection.GetItem(i))) targets.Add(e);
  }
  for (int i = 0; i < targets.Count(); ++i) {
    Qz_NxdCompItem* e = (Qz_NxdCompItem*)targets.GetItem(i);
    const Qz_WString old(e->GetEventFunction(eventName));
    // Compared without case, so a new spelling that differs in case alone is not written.
    if (old.CompareNoCase(function) == 0) continue;
    if (!Succeeded(e->SetEventFunction(eventName, function))) {
      // The targets already changed are committed even if the caller asked for no commit, so they
      // can be undone; the remaining ones stay as they were.
      if (m_pendingUndo.GetCount() > 0) CommitUndoStep();
      if (m_pView) m_pView->RefreshEventValues();
      return 0;
    }
    Qz_Variable var;
    var.name = eventName;
    var.value = Qz_Variant(old.GetString());
    m_pendingUndo.AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_EVENT, e->GetPath(), var);
  }
  if (m_pendingUndo.GetCount() > 0 && commit) CommitUndoStep();
  return 1;
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------

void Qz_NxdFormDlg::DropEntry(Qz_NxdCompItem* entry)
{
  // Takes one component out of the places that know it: selection, tracker, selector, explorer,
  // object list and holder. Rectangle, path, Id and holder are read first, since they come from
  // the entry or its component. Children must be dropped before their container, because their
  // holder is reached through the parent.
  Qz_NxdCompList* list = GetObjectList();
  Qz_ComponentWrapper* w = entry->GetWrapper();
  const RECT r = entry->GetDesignRect();
  const Qz_WString path(entry->GetPath()), id(w ? w->GetID() : Qz_WString());
  Qz_Container* holder = GetHolderOf(entry);
  const int at = m_selection.Find(w);
  if (at >= 0) m_selection.Delete(at);
  if (m_foreCanvas.GetSafeHwnd() && w) m_foreCanvas.RemoveTracker(w);
  if (m_pView) m_pView->RemoveSelectorEntry(SelectorText(entry));
  RemoveTreeItemByPath(path);
  // The entry leaves the list before the component is destroyed, so the list never leads to a
  // component that is gone.
  list->RemoveByObject(entry->Object);
  if (holder) holder->DestroyComponent(id);
  m_mainForm.RedrawAround(r);
}

// Deletes a component with what it contains and leaves the undo element pending, so that a caller
// can delete several in one step. Returns 0 for an entry that is not a component.
int Qz_NxdFormDlg::DeleteComponent(Qz_NxdCompItem* entry)
{
  Qz_NxdCompList* list = GetObjectList();
  if (!list || !entry || entry->Kind != NXD_OBJ_COMPONENT || !entry->Object) return 0;
  // The XML is taken first, while the component, its children and its place are still intact.
  const int at = m_pendingUndo.AddObjectXml(NXD_AREA_DESIGN, NXD_UNDO_DELETED, entry->GetPath(), entry, list->Find(entry));
  Qz_ComponentWrapper* w = entry->GetWrapper();
  // Where the component stood among its container's components and in its
  // tab order, for the undo to put it back there.
  if (Qz_DOMElement* u = m_pendingUndo.GetSafeElement(at)) {
    Qz_Container* holder = GetHolderOf(entry);
    Qz_ComponentWrapperList* wrappers = holder ? holder->GetWrapperList() : nullptr;
    Qz_WString place, order;
    // -1 stands for a place or tab index that could not be determined.
    place.Format(L"%d", wrappers && w ? wrappers->IndexOf(w) : -1);
    order.Format(L"%d", w ? w->GetTabIndex() : -1);
    u->AddAttrStr(L"_nxdcompplace_", place);
    u->AddAttrStr(L"_nxdcomptaborder_", order);
  }
  if (w && IsContainerType(w->GetType())) RemoveContainerChildren(entry, -1);
  // Moved behind its siblings first, so that taking it away leaves no gap in their tab order.
  list->MoveTabIndex(entry, list->CountChildren(entry->Parent, entry->PageIndex), entry->Parent, entry->PageIndex);
  DropEntry(entry);
  return 1;
}

// Drops the components inside a div or tab, nested ones included. For a tab, a page below 0 means
// all pages, otherwise that page alone. The container itself stays.
int Qz_NxdFormDlg::RemoveContainerChildren(Qz_NxdCompItem* container, int page)
{
  Qz_NxdCompList* list = GetObjectList();
  Qz_ComponentWrapper* cw = container ? container->GetWrapper() : nullptr;
  if (!list || !cw || container->Kind != NXD_OBJ_COMPONENT) return 0;
  Qz_Component* c = cw->GetComponent();
  Qz_PtrList holders;  // Qz_Container*
  if (IsDivType(cw->GetType())) {
    if (Qz_Container* own = dynamic_cast<Qz_Container*>(c)) holders.Add(own);
  } else if (IsTabType(cw->GetType())) {
    for (int i = 0; NxdGetContainerPage(c, i); ++i)
      if (page < 0 || i == page) holders.Add(dynamic_cast<Qz_Container*>(NxdGetContainerPage(c, i)));
  }
  for (int h = holders.Count() - 1; h >= 0; --h) {
    Qz_Container* holder = (Qz_Container*)holders.GetItem(h);
    Qz_ComponentWrapperList* wrappers = holder ? holder->GetWrapperList() : nullptr;
    // Runs backwards because DropEntry destroys the component in this holder, and a forward walk
    // would then step over the next one.
    for (int i = wrappers ? wrappers->Count() - 1 : -1; i >= 0; --i) {
      Qz_NxdCompItem* e = list->FindByObject(wrappers->GetAt(i));
      if (!e) continue;
      Qz_ComponentWrapper* ew = e->GetWrapper();
      // Inner containers are emptied first, as the holder of their children can be found only
      // while the container exists.
      if (ew && IsContainerType(ew->GetType())) RemoveContainerChildren(e, -1);
      DropEntry(e);
    }
  }
  if (page >= 0) {
    for (int i = 0; i < list->Count(); ++i) {
      Qz_NxdCompItem* e = list->GetAt(i);
      if (e->Parent == container && e->PageIndex > page) --e->PageIndex;
    }
    Qz_Variant pid;
    if (Qz_Component* pc = NxdGetContainerPage(c, page)) pc->GetProperty(L"Id", nullptr, pid);
    RemoveTreeItemByPath(container->GetPath() + L"::" + pid.ToString());
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Explorer nodes
// ---------------------------------------------------------------------------

HTREEITEM Qz_NxdFormDlg::FindComponentsFolder(CNxdTreeView* tree)
{
  // Looks through the direct children of the form's node for the folder of kind 5. Null when the
  // page has no form node or the folder is not there.
  HTREEITEM formNode = m_pView ? m_pView->GetFormTreeItem() : nullptr;
  for (HTREEITEM i = formNode ? tree->GetChildItem(formNode) : nullptr; i; i = tree->GetSiblingItem(i, FALSE)) {
    if (tree->GetItemKind(i) == 5) return i;
  }
  return nullptr;
}

// Follows a path such as "Div1::Btn1" one level at a time below the components folder, comparing
// names without case. The result is null unless the whole path is matched.
HTREEITEM Qz_NxdFormDlg::WalkTreePath(CNxdTreeView* tree, const wchar_t* path)
{
  HTREEITEM folder = FindComponentsFolder(tree);
  HTREEITEM node = folder ? tree->GetChildItem(folder) : nullptr, found = nullptr;
  Qz_WString rest(path);
  while (node && !rest.IsEmpty()) {
    const int cut = rest.Find(L"::");
    // For "Div1::Btn1" the cut is at 4, so part is "Div1" and rest, from character 6 on, is
    // "Btn1".
    Qz_WString part = cut >= 0 ? rest.Left(cut) : rest;
    rest = cut >= 0 ? rest.Mid(cut + 2) : Qz_WString();
    while (node && part.CompareNoCase((LPCWSTR)tree->GetItemText(node)) != 0) node = tree->GetSiblingItem(node, FALSE);
    if (!node) return nullptr;
    found = node;
    if (!rest.IsEmpty()) node = tree->GetChildItem(node);
  }
  // A rest that is not empty means the last matched node had no children to go on with; that node
  // is not the one asked for.
  return rest.IsEmpty() ? found : nullptr;
}

// Returns 0 only for an empty path. Having no tree or no matching node counts as done, so
// components can be deleted without the explorer.
int Qz_NxdFormDlg::RemoveTreeItemByPath(const wchar_t* path)
{
  if (!path || !*path) return 0;
  CNxdTreeView* tree = m_pView ? m_pView->GetAppTree() : nullptr;
  if (!tree || !tree->GetSafeHwnd()) return 1;
  if (HTREEITEM node = WalkTreePath(tree, path)) tree->DeleteItemTree(node);
  return 1;
}

// Keeps the dataset node under a component in step with its BindDataset value: renamed when the
// dataset changes, deleted when the binding is cleared, added when there was none. A component
// without a node is passed over.
void Qz_NxdFormDlg::UpdateBindTreeItem(const wchar_t* path, const wchar_t* oldDataset, const wchar_t* newDataset)
{
  CNxdTreeView* tree = m_pView ? m_pView->GetAppTree() : nullptr;
  if (!tree || !tree->GetSafeHwnd()) return;
  HTREEITEM node = WalkTreePath(tree, path);
  if (!node) return;
  for (HTREEITEM c = tree->GetChildItem(node); c; c = tree->GetSiblingItem(c, FALSE)) {
    if (tree->GetItemKind(c) != 4 || Qz_WString(oldDataset).CompareNoCase((LPCWSTR)tree->GetItemText(c)) != 0)
      continue;
    if (newDataset && *newDataset) tree->SetItemTextOnly(c, newDataset);
    else tree->DeleteItemTree(c);
    // One node matches the old name, so the search ends here and no second node is added below.
    return;
  }
  if (!newDataset || !*newDataset) return;
  tree->InsertItem(newDataset, 4, -1, node, TVI_LAST, nullptr);
  tree->ExpandItem(node, TRUE);
  tree->ExpandItem(node, FALSE);
}
