// The design page's clipboard, keyboard and tab-order operations.
#include "NxdFormDlg.h"

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTabOrderDlg.h"

#include <mossglen/Helpers.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Carries out the user's edits on the selected components: copy, cut, paste, delete, keyboard
// moves and sizes, and choosing the tab order. PreTranslateMessage turns keys into calls of these
// operations, which look up the component entry behind each selected wrapper. Copy writes
// components to the clipboard as XML, and paste builds new ones from that XML beside or inside the
// first selected component. The operations share the selection, the trackers of the front canvas
// and the pending undo actions, which an edit gathers first and then commits as one step.
// Tab-order mode keeps its container and page on the back canvas.
bool IsTabType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0;
}

bool IsDivType(const Qz_WString& type)
{
  return type.CompareNoCase(L"qzDiv") == 0 || type.CompareNoCase(L"qzPopupDiv") == 0;
}

// Null entries and entries without a wrapper answer false, so callers can pass the result of a
// failed lookup straight in.
bool IsTabEntry(const Qz_NxdCompItem* e) { return e && e->GetWrapper() && IsTabType(e->GetWrapper()->GetType()); }
bool IsDivEntry(const Qz_NxdCompItem* e) { return e && e->GetWrapper() && IsDivType(e->GetWrapper()->GetType()); }

// The designer's clipboard format of components.
UINT ComponentFormat()
{
  // Windows gives the same number to every process that registers the same name, which is what
  // lets one running designer paste what another copied. The static keeps it to one registration
  // per run.
  static const UINT format = ::RegisterClipboardFormatW(L"_Nxd_Copy_Clip_Comp_");
  return format;
}

// This run of the designer: the process id and the process's start time, so
// that another designer started from the same program is told apart.
const Qz_WString& InstanceText()
{
  static Qz_WString text;
  if (text.IsEmpty()) {
    // The creation time starts as zero, so if the call fails the text still has a defined value,
    // the process id followed by ".0".
    FILETIME created = {}, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    // A FILETIME comes as two 32-bit halves. The cast before the shift is needed, because shifting
    // the 32-bit high half by 32 would not be valid. High 1 and low 5 give 4294967301.
    const unsigned long long start = ((unsigned long long)created.dwHighDateTime << 32) | created.dwLowDateTime;
    text.Format(L"%lu.%llu", (unsigned long)::GetCurrentProcessId(), start);
  }
  return text;
}

Qz_WString IntText(int n)
{
  Qz_WString t;
  t.Format(L"%d", n);
  return t;
}

// The clipboard's text of a format, empty when there is none.
Qz_WString ReadClipboardText(HWND owner, UINT format)
{
  Qz_WString text;
  // The format is tested before opening, so the clipboard is not held for nothing. When another
  // window has it open, OpenClipboard fails and the caller sees the same empty text as for a
  // missing format.
  if (!::IsClipboardFormatAvailable(format) || !::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(format)) {
    if (const wchar_t* p = (const wchar_t*)::GlobalLock(data)) {
      // The block may be larger than its text or lack a terminator, so the scan below stops at the
      // first zero character or at the end of the block, whichever comes first. The handle stays
      // the clipboard's own and is not freed here; the text is copied out before the unlock.
      const size_t max = ::GlobalSize(data) / sizeof(wchar_t);
      size_t n = 0;
      while (n < max && p[n]) ++n;
      text = Qz_WString(p, (int)n);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// The high bit of the state means the key is down; the low bit is only the toggle state.
// GetKeyState answers for the moment of the message being handled, so the modifiers match the key
// press.
bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Whether an ancestor entry of e has its wrapper in the selection.
bool HasSelectedAncestor(const Qz_NxdFormDlg& page, const Qz_NxdCompItem* e)
{
  // The walk starts at the parent, so an entry that is itself selected does not count as its own
  // ancestor. A null entry or a top-level one answers false.
  for (const Qz_NxdCompItem* p = e ? e->Parent : nullptr; p; p = p->Parent)
    if (page.IsSelected(p->GetWrapper())) return true;
  return false;
}

// The page's edits of a read-only form first ask for a check-out; a refusal
// is told on the status bar.
bool MayEdit(Qz_NxdFormDlg& page)
{
  // Only the answer 1 from the view counts as a check-out. The page then drops its read-only
  // state, so later edits pass at once. Without a view a read-only page refuses silently.
  if (!page.IsReadOnly()) return true;
  INxdFormViewServices* view = page.GetOwnerView();
  if (view && view->CheckOutForEdit() == 1) {
    page.SetReadOnly(0);
    return true;
  }
  if (view) view->SetStatusText(L"Read only");
  return false;
}

// Called after a component has been moved or sized, so that its tracker follows the new rectangle.
// Does nothing when the canvas has no window or the component has no tracker.
void TakeTrackerRect(Qz_TrackerCanvas& canvas, Qz_ComponentWrapper* w)
{
  if (!canvas.GetSafeHwnd()) return;
  if (CTracker* t = canvas.FindTracker(w)) t->TakeEntryRect();
}

}  // namespace

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

int Qz_NxdFormDlg::CopySelection()
{
  Qz_NxdCompList* list = GetObjectList();
  if (!list || m_selection.Count() == 0) return 0;
  Qz_XmlDOM doc(0);
  ProjectRecord* project = m_pView ? m_pView->GetCurrentProject() : nullptr;
  // An empty charset, or no current project, is passed on as null rather than as an empty string.
  const CString charset = project ? project->m_strCharset : CString();
  doc.SetCharSet(0, charset.IsEmpty() ? nullptr : (LPCWSTR)charset, 1);
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Form");
  if (!root) return 0;
  int copied = 0;
  for (int i = 0; i < m_selection.Count(); ++i) {
    Qz_ComponentWrapper* w = GetSelected(i);
    Qz_NxdCompItem* e = list->FindByObject(w);
    Qz_Component* c = w ? w->GetComponent() : nullptr;
    // A component inside a copied container goes with the container.
    if (!e || !c || HasSelectedAncestor(*this, e)) continue;
    // The component writes itself as a new child of the root, so the last child is then the
    // element just written, and the attributes below go onto that one.
    c->SaveXML(root, c->GetTagID());
    Qz_DOMElement* el = root->GetChildElement(root->GetChildElementCount() - 1);
    if (!el) continue;
    // These attributes exist for the paste: the type tells it which component to create, and the
    // instance tells it whether this same run made the copy. They are removed from the working
    // element before a component is created from it.
    el->AddAttrStr(L"_nxdtag_", c->GetTagID());
    el->AddAttrStr(L"_nxdtag_instance_", InstanceText());
    if (e->Parent) {
      el->AddAttrStr(L"_nxdcompparent_", e->Parent->GetPath());
      el->AddAttrStr(L"_nxdcomptabindex_", IntText(e->PageIndex));
    }
    ++copied;
  }
  // With nothing written the function leaves before touching the clipboard, so its former content
  // survives.
  if (!copied) return 0;
  Qz_WString text;
  doc.SaveXML(text, 1);
  // The result is that of the clipboard write. CutSelection depends on it, since it deletes only
  // after a copy that succeeded.
  return CopyToClipboard(ComponentFormat(), text);
}

// Creates a component for each copied element, shifted by the grid or, with atCopiedPosition, at
// its copied place. Answers 0 when there is nothing usable on the clipboard or the paste count
// cannot be written back, NXD_EDIT_REFUSED when the form may not be edited, and otherwise 1.
int Qz_NxdFormDlg::PasteComponents(int atCopiedPosition)
{
  Qz_NxdCompList* list = GetObjectList();
  const Qz_WString text = ReadClipboardText(m_hWnd, ComponentFormat());
  if (!list || text.IsEmpty()) return 0;
  if (!MayEdit(*this)) return NXD_EDIT_REFUSED;
  Qz_XmlDOM doc(m_pFormItem ? m_pFormItem->GetCodePage() : 0);
  if (!doc.LoadXML(text.GetString(), text.GetLength())) return 0;
  Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"Form");
  if (!root) return 0;
  if (root->GetChildElementCount() > 0 && m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
  FocusCanvas();
  // The first selected component decides where the paste goes, so it must be read before the
  // selection is emptied to receive the new components.
  Qz_ComponentWrapper* target = GetFirstSelected();
  m_selection.RemoveAll();

  const int grid = m_pView ? m_pView->GetOptions().gridSize : 8;
  bool own = false;
  int pasted = 0;
  std::vector<std::pair<int, Qz_NxdCompItem*>> byTabOrder;  // the copied TabOrder, the entry
  Qz_NxdCompItem* last = nullptr;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* original = root->GetChildElement(i);
    if (!original || original->GetAttrCount() == 0) continue;
    Qz_WString type(L"noname");
    if (Qz_NamedStr* tag = original->GetAttrItem(L"_nxdtag_")) type = tag->GetValue();
    int t = 1;
    // The stored count makes repeated pastes step away from each other. With a grid of 8 and a
    // copied Left of 40, the first paste has t = 1 and lands at 48, the second t = 2 and lands at
    // 56. A paste at the copied position takes back the added 1, so it leaves an existing count as
    // it was.
    if (Qz_NamedStr* p = original->GetAttrItem(L"_nxdtag_paste_")) t = p->GetValue().ToInteger() + 1 - (atCopiedPosition ? 1 : 0);
    const Qz_WString instance(original->GetAttrItemNN(L"_nxdtag_instance_"));
    const bool fromHere = instance == InstanceText();
    // A count left by another run says nothing about pastes made here, so the shift starts again
    // at one grid step. An empty instance or "0" names no run, and its count is kept.
    if (!instance.IsEmpty() && instance != L"0" && !fromHere) t = 1;
    own = own || fromHere;

    // The component is made from a copy: the clipboard keeps the copied
    // place and Id, so every paste starts from there again.
    Qz_DOMElement element(*original);
    element.RemoveAttr(L"_nxdtag_");
    element.RemoveAttr(L"_nxdtag_paste_");
    element.RemoveAttr(L"_nxdtag_instance_");
    for (const wchar_t* edge : {L"Left", L"Top"}) {
      const int v = element.GetAttrItem(edge) ? element.GetAttrItemNN(edge).ToInteger() : 0;
      // The copied place can only be kept for an edge that the element really has. A missing Left
      // or Top counts as 0 and is shifted even for a paste at the copied position.
      const bool keep = atCopiedPosition && element.GetAttrItem(edge);
      element.AddAttrStr(edge, IntText(keep ? v : v + t * grid));
    }
    // Taken before the component is created, because its own tab index may differ afterwards. An
    // element without TabOrder gets -1 and so sorts ahead of those numbered from 0.
    const int tabOrder = element.GetAttrItem(L"TabOrder") ? element.GetAttrItemNN(L"TabOrder").ToInteger() : -1;
    SetPasteParent(&element, target);
    if (Qz_NxdCompItem* made = CreateComponentFromXml(&element, type)) {
      // Only recorded here; the commit after the loop joins all created components into one undo
      // step.
      m_pendingUndo.AddAction(NXD_AREA_DESIGN, NXD_UNDO_CREATED, made->GetPath());
      SetComponentSelected(made, TRUE);
      if (m_foreCanvas.GetSafeHwnd() && !m_foreCanvas.FindTracker(made->GetWrapper())) m_foreCanvas.AddTracker(made);
      byTabOrder.emplace_back(tabOrder, made);
      last = made;
      ++pasted;
    }
    // The count goes onto the element of the document, not onto the working copy, because the
    // document is what is written back to the clipboard. Components copied by another run get no
    // count.
    if (fromHere) original->AddAttrStr(L"_nxdtag_paste_", IntText(t));
  }

  // The pasted components follow each other in the tab order, from the
  // first one's place, in the order they had where they were copied.
  if (!byTabOrder.empty()) {
    Qz_ComponentWrapper* first = byTabOrder.front().second->GetWrapper();
    // The starting index belongs to the component created first, so it must be read before the
    // sort changes the order. If copied orders 5, 2 and 9 are pasted and the first one made has
    // index 12, then 2 gets 12, 5 gets 13 and 9 gets 14. A negative index leaves all of them
    // unchanged.
    const int from = first ? first->GetTabIndex() : -1;
    std::stable_sort(byTabOrder.begin(), byTabOrder.end(),
                     [](const std::pair<int, Qz_NxdCompItem*>& a, const std::pair<int, Qz_NxdCompItem*>& b) {
                       return a.first < b.first;
                     });
    for (size_t k = 0; from >= 0 && k < byTabOrder.size(); ++k)
      if (Qz_ComponentWrapper* w = byTabOrder[k].second->GetWrapper()) w->SetTabIndex(from + (int)k);
  }
  // The components already made stay one step, even when the clipboard
  // cannot be written back.
  CommitUndoStep();
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.Invalidate();
  if (own) {
    Qz_WString back;
    doc.SaveXML(back, 1);
    if (!CopyToClipboard(ComponentFormat(), back)) return 0;
  }
  if (pasted == 1 && m_selection.Count() == 1 && last) SelectObject(last);
  else if (pasted > 1 && m_pView) m_pView->ShowMultiSelection(NXD_OBJ_COMPONENT);
  return 1;
}

// Rewrites the parent attributes of an element about to be created, so that the selection at paste
// time decides the parent and not the place it was copied from. A selected Div takes the component
// in, a tab takes it on its current page, and any other component shares its own parent and page.
void Qz_NxdFormDlg::SetPasteParent(Qz_DOMElement* element, Qz_ComponentWrapper* target)
{
  if (!element) return;
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* entry = list && target ? list->FindByObject(target) : nullptr;
  Qz_NxdCompItem* container = nullptr;
  int page = -1;
  if (IsDivEntry(entry)) {
    container = entry;
  } else if (IsTabEntry(entry)) {
    container = entry;
    page = CurrentPageIndex(entry);
  } else if (entry) {
    container = entry->Parent;
    page = entry->PageIndex;
  }
  Qz_Component* cc = container ? container->GetComponent() : nullptr;
  // For a tab the page component is what holds the new one, so an index with no page behind it
  // counts as no container. Without a usable container, or when it or its page is a composite with
  // a URL, both parent attributes are dropped.
  Qz_Component* holder = cc && page >= 0 ? NxdGetContainerPage(cc, page) : cc;
  if (!cc || !holder || Qz_NxdMainForm::IsCompositeWithUrl(cc) || Qz_NxdMainForm::IsCompositeWithUrl(holder)) {
    element->RemoveAttr(L"_nxdcompparent_");
    element->RemoveAttr(L"_nxdcomptabindex_");
    return;
  }
  element->AddAttrStr(L"_nxdcompparent_", container->GetPath());
  element->AddAttrStr(L"_nxdcomptabindex_", IntText(page));
}

int Qz_NxdFormDlg::DeleteSelection()
{
  Qz_NxdCompList* list = GetObjectList();
  if (!list || m_selection.Count() == 0) return 0;
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
  if (m_pView) m_pView->ShowNothing();
  // A component inside a deleted container goes with it.
  Qz_PtrList doomed;
  // The list is complete before the first deletion, because the ancestor test needs the selection
  // and the parent entries intact. With a Div and a button inside it both selected, only the Div
  // is listed.
  for (int i = 0; i < m_selection.Count(); ++i) {
    Qz_NxdCompItem* e = list->FindByObject(GetSelected(i));
    if (e && !HasSelectedAncestor(*this, e)) doomed.Add(e);
  }
  for (int i = 0; i < doomed.Count(); ++i) {
    Qz_NxdCompItem* e = (Qz_NxdCompItem*)doomed.GetItem(i);
    // The holder is looked up while the entry still exists, since it cannot be asked for its
    // parent after the deletion. Holders that are not a Qz_Form have no scroll range to update
    // here.
    Qz_Form* holder = e->Parent ? dynamic_cast<Qz_Form*>(GetHolderOf(e)) : nullptr;
    if (DeleteComponent(e) && holder) holder->ResizeScroll();
  }
  CommitUndoStep();
  m_selection.RemoveAll();
  ShowCurrentSelection();
  return 1;
}

int Qz_NxdFormDlg::CutSelection()
{
  if (m_selection.Count() == 0) return 0;
  // Asked before the copy, so a refused cut leaves the clipboard as it was.
  if (!MayEdit(*this)) return NXD_EDIT_REFUSED;
  // A failed copy ends the cut, otherwise the components would be deleted with no copy to paste
  // back.
  if (!CopySelection()) return 0;
  return DeleteSelection();
}

// ---------------------------------------------------------------------------
// Keyboard moves and sizes
// ---------------------------------------------------------------------------

int Qz_NxdFormDlg::MoveSelectionBy(int step, int direction)
{
  // The directions are 0 left, 1 right, 2 up and 3 down, so the values below 2 are horizontal and
  // the even ones negative. Step 8 with direction 2 gives d = -8 on the vertical axis.
  if (!MayEdit(*this)) return NXD_EDIT_REFUSED;
  Qz_NxdCompList* list = GetObjectList();
  if (!list || direction < 0 || direction > 3) return 0;
  const bool horizontal = direction < 2;
  const int d = direction == 0 || direction == 2 ? -step : step;
  bool recorded = false;
  for (int i = 0; i < m_selection.Count(); ++i) {
    Qz_ComponentWrapper* w = GetSelected(i);
    Qz_NxdCompItem* e = list->FindByObject(w);
    Qz_Component* c = w ? w->GetComponent() : nullptr;
    // A component inside a moved container moves with it.
    if (!e || !c || HasSelectedAncestor(*this, e)) continue;
    RECT r = c->GetRect();
    // The old value must be recorded before the window moves, since undo restores it. Only the
    // axis that changes is recorded.
    RecordProperty(e->GetPath(), horizontal ? L"Left" : L"Top", IntText(horizontal ? r.left : r.top));
    recorded = true;
    // Uses the rectangle from before the move, so the place the component leaves is painted again.
    m_mainForm.RedrawAround(e->GetDesignRect());
    ::OffsetRect(&r, horizontal ? d : 0, horizontal ? 0 : d);
    w->MoveWindow(r);
    TakeTrackerRect(m_foreCanvas, w);
    FocusCanvas();
  }
  if (recorded) {
    CommitUndoStep();
    if (m_pView) m_pView->RefreshPositionValues();
  }
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.Invalidate();
  return 1;
}

// Moves the right or bottom edge and leaves Left and Top alone; the directions are those of
// MoveSelectionBy. Unlike there, a component inside a selected container is handled too, because
// resizing the container does not resize what it holds. Entries with StyleTwo are left out.
int Qz_NxdFormDlg::ResizeSelectionBy(int step, int direction)
{
  if (!MayEdit(*this)) return NXD_EDIT_REFUSED;
  Qz_NxdCompList* list = GetObjectList();
  if (!list || direction < 0 || direction > 3) return 0;
  const bool horizontal = direction < 2;
  const int d = direction == 0 || direction == 2 ? -step : step;
  bool recorded = false;
  for (int i = 0; i < m_selection.Count(); ++i) {
    Qz_ComponentWrapper* w = GetSelected(i);
    Qz_NxdCompItem* e = list->FindByObject(w);
    Qz_Component* c = w ? w->GetComponent() : nullptr;
    if (!e || !c || e->StyleTwo) continue;
    RECT r = c->GetRect();
    // Right and Bottom cannot be written: the undo element holds the size.
    RecordProperty(e->GetPath(), horizontal ? L"Width" : L"Height",
                   IntText(horizontal ? r.right - r.left : r.bottom - r.top));
    recorded = true;
    if (horizontal) r.right += d;
    else r.bottom += d;
    // A size of zero is allowed but a negative one is not. A width of 5 narrowed by 8 would be -3,
    // so that component keeps its rectangle.
    if (r.right - r.left < 0 || r.bottom - r.top < 0) continue;
    m_mainForm.RedrawAround(e->GetDesignRect());
    w->MoveWindow(r);
    TakeTrackerRect(m_foreCanvas, w);
    FocusCanvas();
  }
  if (recorded) {
    CommitUndoStep();
    if (m_pView) m_pView->RefreshPositionValues();
  }
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.Invalidate();
  return 1;
}

// ---------------------------------------------------------------------------
// Tab order
// ---------------------------------------------------------------------------

void Qz_NxdFormDlg::SelectNextInTabOrder(BOOL backward)
{
  Qz_NxdCompList* list = GetObjectList();
  if (!list) return;
  // Starts from the highest tab index in the selection; 0 stands for nothing selected. The indexes
  // must be read before the selection is emptied.
  int highest = 0;
  for (int i = 0; i < m_selection.Count(); ++i)
    if (GetSelected(i)) highest = std::max(highest, GetSelected(i)->GetTabIndex());
  m_selection.RemoveAll();
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
  const int count = list->CountTopLevelComponents();
  // Going past either end selects nothing, and the next key enters from the other side. With three
  // components, Tab gives 1, 2, 3, none, 1; backward from none, index -1 becomes 3.
  if ((!backward && highest >= count) || (backward && highest == 1)) {
    ShowCurrentSelection();
    return;
  }
  int index = highest + (backward ? -1 : 1);
  if (index < 0) index = count;
  for (int i = 0; i < list->Count(); ++i) {
    Qz_NxdCompItem* e = list->GetAt(i);
    Qz_ComponentWrapper* w = e->GetWrapper();
    // Only top-level components take part, to match the count above. When none has the wanted
    // index, the selection stays empty.
    if (e->Kind != NXD_OBJ_COMPONENT || e->Parent || e->StyleTwo || !w || w->GetTabIndex() != index) continue;
    SetComponentSelected(e, TRUE);
    return;
  }
}

BOOL Qz_NxdFormDlg::HasTabOrderProperty(Qz_NxdCompItem* entry)
{
  _EXPR_OBJPROP_INFO* rows = nullptr;
  int count = 0;
  if (!entry || !entry->GetPropertyTable(&rows, &count)) return FALSE;
  for (int i = 0; i < count; ++i) {
    if (Qz_WString(rows[i].name).CompareNoCase(L"TabOrder") != 0) continue;
    // A hidden TabOrder row does not count, but the search goes on in case a visible row of the
    // same name follows.
    if (rows[i].type != QZ_VT_HIDDEN && rows[i].type != QZ_VT_HIDDENCONTENTS) return TRUE;
  }
  return FALSE;
}

BOOL Qz_NxdFormDlg::ContainerHasTabOrder()
{
  // Looks at the container and page now set on the back canvas, so tab-order mode must be switched
  // on before asking. A null container with page -1 means the form itself.
  Qz_NxdCompList* list = GetObjectList();
  for (int i = 0; list && i < list->Count(); ++i) {
    Qz_NxdCompItem* e = list->GetAt(i);
    if (e->Kind != NXD_OBJ_COMPONENT || e->StyleTwo || e->Parent != m_backCanvas.m_pTabOrderContainer ||
        e->PageIndex != m_backCanvas.m_nTabOrderPage)
      continue;
    if (HasTabOrderProperty(e)) return TRUE;
  }
  return FALSE;
}

namespace {

// The tab-order container that the first selected component gives: a Div
// (no page) or a tab (its current page); null for anything else.
Qz_NxdCompItem* SelectedContainer(Qz_NxdFormDlg& page, int& pageIndex)
{
  Qz_NxdCompList* list = page.GetObjectList();
  Qz_NxdCompItem* e = list ? list->FindByObject(page.GetFirstSelected()) : nullptr;
  pageIndex = -1;
  if (IsDivEntry(e)) return e;
  if (IsTabEntry(e)) {
    pageIndex = page.CurrentPageIndex(e);
    return e;
  }
  return nullptr;
}

}  // namespace

// Turns tab-order mode on for a container (null: the form) or off; answers
// the former container.
static Qz_NxdCompItem* SwitchTabOrderMode(Qz_NxdFormDlg& page, BOOL on, Qz_NxdCompItem* container, int pageIndex)
{
  Qz_DrawCanvas& back = page.GetDrawCanvas();
  // Read before it is overwritten, because ToggleTabOrderMode selects the former container again
  // when the mode ends.
  Qz_NxdCompItem* former = back.m_pTabOrderContainer;
  page.m_bTabOrderMode = on;
  page.m_nTabOrderNext = 1;
  back.m_pTabOrderContainer = on ? container : nullptr;
  back.m_nTabOrderPage = on ? pageIndex : -1;
  if (!on) {
    // Changes gathered while the mode was on become one undo step here, and an empty step is not
    // committed.
    if (page.GetPendingUndo().GetCount() > 0) page.CommitUndoStep();
    return former;
  }
  Qz_TrackerCanvas& fore = page.GetTrackerCanvas();
  if (fore.GetSafeHwnd()) {
    fore.ResetPrimaryTracker();
    fore.RemoveAllTrackers(TRUE);
  }
  // Entering the mode empties the selection, so callers must work out the container from the
  // selection beforehand.
  page.ClearSelection();
  return former;
}

static void RedrawTabOrderNumbers(Qz_NxdFormDlg& page)
{
  if (HWND form = page.GetMainForm().GetHandle()) ::RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  if (page.GetDrawCanvas().GetSafeHwnd()) page.GetDrawCanvas().Invalidate();
}

void Qz_NxdFormDlg::ToggleTabOrderMode()
{
  if (m_pView) m_pView->ResetToolboxPointer();
  const BOOL on = !m_bTabOrderMode;
  int pageIndex = -1;
  Qz_NxdCompItem* container = on ? SelectedContainer(*this, pageIndex) : nullptr;
  Qz_NxdCompItem* former = SwitchTabOrderMode(*this, on, container, pageIndex);
  m_mainForm.Redraw(1);
  // This can only be tested after the switch, since the test reads the container from the back
  // canvas. When no component there shows a TabOrder property, the mode is switched off again.
  if (on && !ContainerHasTabOrder()) {
    SwitchTabOrderMode(*this, FALSE, nullptr, -1);
    return;
  }
  RedrawTabOrderNumbers(*this);
  if (on) {
    if (m_pView) m_pView->ShowNothing();
  } else if (former) {
    SelectObject(former);
  } else {
    ShowCurrentSelection();
  }
}

void Qz_NxdFormDlg::ToggleContainerTabOrder()
{
  const BOOL on = !m_bTabOrderMode;
  int pageIndex = -1;
  Qz_NxdCompItem* container = on ? SelectedContainer(*this, pageIndex) : nullptr;
  // Needs a Div or a tab as the first selected component, whereas ToggleTabOrderMode falls back to
  // the form. Leaving the mode needs no container.
  if (on && !container) return;
  if (m_pView) m_pView->ResetToolboxPointer();
  SwitchTabOrderMode(*this, on, container, pageIndex);
  m_mainForm.Redraw(1);
  RedrawTabOrderNumbers(*this);
  if (on && m_pView) m_pView->ShowNothing();
  ShowCurrentSelection();
}

void Qz_NxdFormDlg::OnCancelMode()
{
  // Cancelling works in two stages: a chosen toolbox tool is dropped first and tab-order mode
  // stays on; only a cancel with the pointer active ends the mode.
  if (m_pView && m_pView->GetToolboxCommand() != NXD_TOOL_POINTER) {
    m_pView->ResetToolboxPointer();
    return;
  }
  CXTResizeDialog::OnCancelMode();
  if (!m_bTabOrderMode) return;
  // Must be read before the switch below, which sets it to null.
  Qz_NxdCompItem* container = m_backCanvas.m_pTabOrderContainer;
  if (container) m_mainForm.RedrawAround(container->GetDesignRect());
  else m_mainForm.Redraw(1);
  SwitchTabOrderMode(*this, FALSE, nullptr, -1);
  if (m_backCanvas.GetSafeHwnd()) m_backCanvas.Invalidate();
}

void Qz_NxdFormDlg::SelectAllInContainer()
{
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* container = nullptr;
  // Takes the first selected wrapper that has an entry, and does so before the selection is
  // emptied.
  for (int i = 0; list && !container && i < m_selection.Count(); ++i) container = list->FindByObject(GetSelected(i));
  if (!container) return;
  // For a tab only the components of its current page are selected. Anything else uses -1, the
  // same page value that SetPasteParent writes for a Div.
  const int page = IsTabEntry(container) ? CurrentPageIndex(container) : -1;
  m_selection.RemoveAll();
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.RemoveAllTrackers(TRUE);
  Qz_PtrList entries;
  for (int i = 0; i < list->Count(); ++i) {
    Qz_NxdCompItem* e = list->GetAt(i);
    if (e->Kind != NXD_OBJ_COMPONENT || e->Parent != container || e->PageIndex != page || !e->GetWrapper()) continue;
    m_selection.Add(e->GetWrapper());
    entries.Add(e);
  }
  if (m_foreCanvas.GetSafeHwnd()) {
    m_foreCanvas.AddTrackers(entries);
    m_foreCanvas.Invalidate();
  }
}

void Qz_NxdFormDlg::EditTabOrder()
{
  Qz_NxdCompList* list = GetObjectList();
  Qz_NxdCompItem* e = list ? list->FindByObject(GetFirstSelected()) : nullptr;
  Qz_NxdCompItem* container = nullptr;
  int page = -1;
  if (IsDivEntry(e)) {
    container = e;
  } else if (IsTabEntry(e)) {
    container = e;
    page = CurrentPageIndex(e);
  } else if (e && e->Parent) {
    // A component that is no container opens the dialog on the container and page it lies in; a
    // top-level one leaves the container null.
    container = e->Parent;
    page = e->PageIndex;
  }
  CDlgEditTabOrder dlg(this);
  dlg.SetObjectList(list);
  dlg.m_pPage = this;
  dlg.m_pView = m_pView;
  dlg.m_pContainer = container;
  dlg.m_nPage = page;
  dlg.DoModal();
}

void Qz_NxdFormDlg::ShowObjectByPath(const wchar_t* path)
{
  Qz_NxdCompList* list = GetObjectList();
  if (!list || !path) return;
  if (Qz_NxdCompItem* e = list->FindByPath(path)) {
    SelectObject(e);
    return;
  }
  const Qz_WString text(path);
  // "Div0::Tab0::tab2": the container's path and the page's Id.
  const int colon = text.ReverseFind(L':');
  if (colon < 0) return;
  // Cuts before both characters of a double colon. In the example the last colon is at 11 and the
  // cut at 10, giving the container "Div0::Tab0" and the page Id "tab2". A single colon is cut at
  // its own position.
  const int cut = colon > 0 && text.GetAt(colon - 1) == L':' ? colon - 1 : colon;
  Qz_NxdCompItem* container = list->FindByPath(text.Left(cut));
  if (!container) return;
  const Qz_WString pageId(text.Mid(colon + 1));
  if (IsTabEntry(container)) {
    Qz_Component* c = container->GetComponent();
    // The pages are asked for by rising index until none is returned, so no page count is needed.
    // If no Id matches, the tab keeps its page and is still selected below.
    for (int i = 0; Qz_Component* pc = NxdGetContainerPage(c, i); ++i) {
      Qz_Variant id;
      if (pc->GetProperty(L"Id", nullptr, id) != 0 || id.ToString().CompareNoCase(pageId) != 0) continue;
      Qz_Variant index(i);
      // A non-zero result means DesignIndex was not accepted, and TabIndex is then tried instead.
      if (c->SetProperty(L"DesignIndex", nullptr, index) != 0) c->SetProperty(L"TabIndex", nullptr, index);
      c->Redraw(1);
      break;
    }
  }
  SelectObject(container);
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

BOOL Qz_NxdFormDlg::PreTranslateMessage(MSG* msg)
{
  HWND canvas = m_foreCanvas.GetSafeHwnd();
  const bool ours = msg->hwnd == m_hWnd || (canvas && msg->hwnd == canvas);
  if (msg->message == WM_KEYDOWN && ours) {
    const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
    const int grid = m_pView ? m_pView->GetOptions().gridSize : 8;
    int direction = -1;
    switch (msg->wParam) {
    case VK_TAB:
      // Leaving the switch with no direction set lets Ctrl+Tab go on to the accelerators below.
      if (ctrl) break;
      SelectNextInTabOrder(shift);
      return TRUE;
    case VK_ESCAPE:
      // Escape takes the same way as any other cancel and ends up in OnCancelMode.
      SendMessage(WM_CANCELMODE);
      return TRUE;
    case VK_RETURN:
      // Plain Enter stops here, as the dialog would otherwise treat it as its default button.
      // Ctrl+Shift+Enter goes on to the accelerators.
      if (ctrl && shift) break;
      return TRUE;
    case VK_PRIOR:
    case VK_NEXT: {
      const bool up = msg->wParam == VK_PRIOR;
      if (ctrl) {
        if (m_pView) m_pView->ShowNeighbourPage(up ? -1 : 1);
      } else {
        ScrollPage(SB_VERT, up ? SB_PAGEUP : SB_PAGEDOWN, 0);
      }
      return TRUE;
    }
    case VK_END:
    case VK_HOME:
      if (!ctrl) break;
      ScrollPage(SB_VERT, msg->wParam == VK_END ? SB_BOTTOM : SB_TOP, 0);
      return TRUE;
    case VK_LEFT: direction = 0; break;
    case VK_RIGHT: direction = 1; break;
    case VK_UP: direction = 2; break;
    case VK_DOWN: direction = 3; break;
    case VK_F2:
      // Goes straight to the base class and so skips the accelerator table.
      return CXTResizeDialog::PreTranslateMessage(msg);
    default:
      break;
    }
    if (direction >= 0) {
      // Shift chooses sizing over moving, and Ctrl chooses single steps over grid steps. The key
      // counts as handled even when the edit is refused, so it does not reach the accelerators.
      if (ctrl && shift) ResizeSelectionBy(1, direction);
      else if (shift) ResizeSelectionBy(grid, direction);
      else if (ctrl) MoveSelectionBy(1, direction);
      else MoveSelectionBy(grid, direction);
      return TRUE;
    }
  }
  // The wheel is passed on: the page's own wheel handler scrolls the line
  // (scrolling here as well would scroll two).
  if (ours) {
    CWnd* frame = AfxGetMainWnd();
    if (m_hAccel && frame && frame->GetSafeHwnd() && ::TranslateAcceleratorW(frame->GetSafeHwnd(), m_hAccel, msg))
      return TRUE;
  } else if (msg->hwnd && ::IsChild(m_hWnd, msg->hwnd) && !(canvas && ::IsChild(canvas, msg->hwnd))) {
    // The live form's components get no input while they are designed.
    const UINT m = msg->message;
    // Returning TRUE keeps the message from being dispatched. Child windows of the front canvas
    // are excluded by the condition above and still get their input.
    if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_SETFOCUS || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST))
      return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}
