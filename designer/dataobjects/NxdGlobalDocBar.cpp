// The Global document's view as the property bar's host: the bar is bound
// to the view while it is active and shows the selection of the current
// page (a dataset, a data object or a service object); its edits go back
// to that page, each as one undo step of the page, so that the document
// is modified and saved with the rest. The event rows list the global
// script's functions and bind, create and go to handlers in the Script
// page. The check of the event bindings at save lives here too.
#include "NxdGlobalDoc.h"

#include <qz/QzProject.h>

#include <algorithm>

#include "NxdBarProperty.h"
#include "NxdEditRouting.h"
#include "NxdFormWindowHost.h"
#include "NxdProject.h"
#include "NxdShellUtil.h"

namespace {

// Fetched anew at each call and tested for null by the callers, so without a host the view still
// works, only with no bar, status text or messages.
INxdFormWindowHost* Host() { return NxdGetFormWindowHost(); }

// The function name of a binding: the text before its "(" (trimmed).
Qz_WString FunctionNameOf(const Qz_WString& binding) {
  // A binding may carry arguments while the script is searched by bare name: "OnLoad(obj)" gives
  // "OnLoad", and a text without "(" is only trimmed. Because of the > 0 test a text that starts
  // with "(" is kept whole.
  Qz_WString name = binding;
  const int at = name.Find(L'(');
  if (at > 0) name = name.Left(at);
  name.Trim();
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Binding

CBarProperty* CGlobalView::BoundBar() {
  // Gives null when the view is closing, when there is no host or bar window, and when the bar is
  // bound to another view. Callers therefore test only for null and cannot change a bar that shows
  // another view's objects.
  CBarProperty* bar = m_bClosing || !Host() ? nullptr : Host()->GetPropertyBar();
  if (!bar || !bar->m_hWnd) return nullptr;
  return bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(this) ? bar : nullptr;
}

void CGlobalView::BindPropertyBar() {
  CBarProperty* bar = m_bClosing || !Host() ? nullptr : Host()->GetPropertyBar();
  // A bar that already belongs to this view is left alone, so activating the view again does not
  // add the selector's entries a second time.
  if (!bar || !bar->m_hWnd || bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(this)) return;
  bar->AttachGlobalView(this);
  // The selector lists the objects of the three pages.
  std::vector<Qz_NxdCompItem*> entries;
  GetAllEntries(entries);
  for (Qz_NxdCompItem* entry : entries) bar->AddObject(entry, 0);
}

// Does not go through BoundBar(), which gives null once the closing flag is set; the bar has to be
// released in that state too. Clear(1) is used for letting go of the view, while Clear(0)
// elsewhere only empties what is shown.
void CGlobalView::DetachPropertyBar() {
  CBarProperty* bar = Host() ? Host()->GetPropertyBar() : nullptr;
  if (bar && bar->m_hWnd && bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(this)) bar->Clear(1);
}

void CGlobalView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CNxdFormView::OnActivateView(activate, activateView, deactiveView);
  // Activation can arrive before the pages exist or while the view is going away; the targets and
  // the bar are then left as they are.
  if (!activate || m_bInitialising || m_bClosing || !m_bPagesMade) return;
  if (Host()) {
    Host()->SetDesignActive(FALSE);
    if (NxdEditTargets* targets = Host()->GetEditTargets())
      if (m_pFrame) targets->SetActiveGlobalFrame(m_pFrame, this);
  }
  // Binding comes first because ShowCurrentPage reaches the bar through BoundBar(), which is null
  // until the bar is bound to this view; in the other order the selection would not appear.
  BindPropertyBar();
  ShowCurrentPage();
}

// ---------------------------------------------------------------------------
// What the bar shows

void CGlobalView::ShowCurrentPage() {
  if (m_bInitialising || !m_bPagesMade) return;
  CBarProperty* bar = BoundBar();
  switch (m_nCurrentPage) {
    case kGlobalPageDataset: {
      // With none selected the first dataset is.
      NxdDatasetModel* model = m_datasetPage.GetModel();
      // Runs even when no bar is bound, so a page that has entries ends up with one selected and
      // GetSelectedObject has something to return.
      if (model && model->GetSelectedCount() == 0 && model->GetDatasetCount() > 0) {
        model->SelectOnly(0);
        m_datasetPage.ShowAll();
      }
      ShowDatasetSelection();
      break;
    }
    case kGlobalPageService:
    case kGlobalPageDataObject: {
      CNxdObjectPage& page = m_nCurrentPage == kGlobalPageService ? m_servicePage : m_dataObjectPage;
      NxdObjectPageModel* model = page.GetModel();
      if (model && model->GetSelectedCount() == 0 && model->GetCount() > 0) {
        model->SelectOnly(0);
        page.ShowList();
      }
      ShowObjectSelection(page);
      break;
    }
    default:
      // The script page has no object of its own.
      if (bar) bar->Clear(0);
      break;
  }
  // The empty status text matters as well: it removes a "Read only" left from an earlier call.
  if (bar) bar->SetReadOnly(m_bReadOnly);
  if (Host()) Host()->SetStatusText(m_bReadOnly ? L"Read only" : L"");
}

void CGlobalView::ShowDatasetSelection() {
  // A call made while another page is current does nothing, so a change in the datasets cannot
  // replace what the bar shows for that page.
  if (m_bInitialising || m_nCurrentPage != kGlobalPageDataset) return;
  CBarProperty* bar = BoundBar();
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!bar || !model) return;
  // Can be repeated on each call, since AddSelectorEntry skips entries the selector already has.
  for (int i = 0; i < model->GetDatasetCount(); ++i) AddSelectorEntry(model->GetEntry(i));
  if (model->GetSelectedCount() > 1) {
    // The rows stay while the same datasets are shown (an edit in the bar
    // comes back here while the bar holds the edited row).
    Qz_PtrList entries;
    GetSelectedDatasets(entries);
    const std::vector<Qz_NxdCompItem*>& shown = bar->GetSelectedObjects();
    bool same = (int)shown.size() == entries.Count();
    // Compared position by position. With A and B shown, selecting A and B again keeps the rows;
    // adding C makes the counts 2 and 3, so the rows are built anew.
    for (int i = 0; same && i < entries.Count(); ++i) same = shown[i] == entries.GetItem(i);
    if (!same) bar->ShowMultiSelection(NXD_OBJ_DATASET);
  } else if (Qz_NxdCompItem* entry = model->GetCurrentEntry()) {
    // The same single dataset only gets its values refreshed, which keeps its rows in place. The
    // size test covers a bar that still has several datasets selected, with this entry as its
    // current object: it needs the full rebuild.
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

void CGlobalView::ShowObjectSelection(CNxdObjectPage& page) {
  if (m_bInitialising) return;
  // The page is recognised by its address; whatever is not the service page counts as the data
  // object page, so only these two members may be passed.
  const int pageIndex = &page == &m_servicePage ? kGlobalPageService : kGlobalPageDataObject;
  CBarProperty* bar = BoundBar();
  NxdObjectPageModel* model = page.GetModel();
  if (m_nCurrentPage != pageIndex || !bar || !model) return;
  for (int i = 0; i < model->GetCount(); ++i) AddSelectorEntry(model->GetEntry(i));
  // The first selected entry in list order is taken, but it is used only when the selected count
  // is not above one.
  Qz_NxdCompItem* selected = nullptr;
  for (int i = 0; i < model->GetCount() && !selected; ++i)
    if (model->IsSelected(i)) selected = model->GetEntry(i);
  if (model->GetSelectedCount() > 1) {
    bar->Clear(0);  // several objects of a kind have no common rows
  } else if (selected) {
    if (bar->GetCurrentObject() == selected && bar->GetSelectedObjects().size() <= 1) {
      bar->RefreshValues();
    } else {
      bar->Clear(0);
      bar->SelectObject(selected, 1);
    }
  } else {
    bar->Clear(0);
  }
}

// Appends in the model's order without emptying the list first. ShowDatasetSelection compares the
// bar's objects in this same order.
void CGlobalView::GetSelectedDatasets(Qz_PtrList& entries) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  for (int i = 0; model && i < model->GetDatasetCount(); ++i)
    if (model->IsSelected(i)) entries.Add(model->GetEntry(i));
}

// The page is switched before the entry is selected by name, and the closing ShowCurrentPage then
// brings the bar in line with both. An entry of another kind, or one whose page is not ready,
// changes no page.
void CGlobalView::ShowObjectInPage(Qz_NxdCompItem* entry) {
  if (!entry) return;
  if (entry->Kind == NXD_OBJ_DATASET) {
    SetPage(kGlobalPageDataset);
    m_datasetPage.SelectDataset(entry->Name);
  } else if (CNxdObjectPage* page = ObjectPageOfKind(entry->Kind)) {
    SetPage(page == &m_servicePage ? kGlobalPageService : kGlobalPageDataObject);
    page->SelectObjectByName(entry->Name);
  }
  ShowCurrentPage();
}

// A page is returned only when its window and its model both exist, so callers use GetModel() on
// the result without a test.
CNxdObjectPage* CGlobalView::ObjectPageOfKind(int kind) {
  CNxdObjectPage* page = kind == NXD_OBJ_DATAOBJECT ? &m_dataObjectPage
                         : kind == NXD_OBJ_WEBSVCOBJECT ? &m_servicePage
                                                        : nullptr;
  return page && page->m_hWnd && page->GetModel() ? page : nullptr;
}

// Appends to the list. The pointers still belong to the pages' models and are valid only while the
// entries stay there. A page without a model adds nothing.
void CGlobalView::GetAllEntries(std::vector<Qz_NxdCompItem*>& entries) {
  if (NxdDatasetModel* model = m_datasetPage.GetModel())
    for (int i = 0; i < model->GetDatasetCount(); ++i) entries.push_back(model->GetEntry(i));
  for (CNxdObjectPage* page : {&m_dataObjectPage, &m_servicePage})
    if (NxdObjectPageModel* model = page->GetModel())
      for (int i = 0; i < model->GetCount(); ++i) entries.push_back(model->GetEntry(i));
}

// ---------------------------------------------------------------------------
// The bar's edits

int CGlobalView::SetObjectProperty(const wchar_t* name, Qz_WString& value, int, int, int) {
  // The current page decides which objects are edited; the page, kind and commit arguments are not
  // used.
  if (!name || m_bReadOnly) return 0;
  const int isId = Qz_WString(name).CompareNoCase(L"Id") == 0;
  // "Id" is matched without case, so "ID" is checked too. It is the only property whose text is
  // validated here before it reaches the model.
  if (isId && !ValidateNameText(value, m_datasetOwner.GetCodePage(), L"part of ID", kNameNoDigitFirst | kNameNoSpecial)) {
    // The grid shows the name the object keeps.
    CBarProperty* bar = BoundBar();
    // The value is also an output: a refused Id is overwritten with the object's present name.
    // Without a bound bar or a current object the typed text stays in it.
    if (Qz_NxdCompItem* shown = bar ? bar->GetCurrentObject() : nullptr) value = shown->Name;
    return 0;
  }
  int done = 1;
  switch (m_nCurrentPage) {
    case kGlobalPageDataset: {
      NxdDatasetModel* model = m_datasetPage.GetModel();
      if (!model) return 0;
      // An edit still open in the page's own grid is ended before the model changes beneath it.
      m_datasetPage.EndGridEditing();
      done = model->SetSelectedProperty(name, value, isId, 1, 0);
      m_datasetPage.ShowAll();
      break;
    }
    case kGlobalPageService:
    case kGlobalPageDataObject: {
      CNxdObjectPage& page = m_nCurrentPage == kGlobalPageService ? m_servicePage : m_dataObjectPage;
      if (!page.GetModel()) return 0;
      done = page.GetModel()->SetSelectedProperty(name, value, isId, 1);
      page.ShowList();
      break;
    }
    default: break;
  }
  NotifyModified();
  return done;
}

// Unlike SetObjectProperty, the kind picks the model here, not the current page. A null handler
// becomes an empty text, which is how a binding is removed.
int CGlobalView::SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t*) {
  if (!eventName || m_bReadOnly) return 0;
  Qz_WString function(handler ? handler : L"");
  int done = 0;
  if (kind == NXD_OBJ_DATASET) {
    NxdDatasetModel* model = m_datasetPage.GetModel();
    if (!model || model->GetSelectedCount() == 0) return 0;
    model->SetSelectedEventFunction(eventName, function, 1);
    done = 1;
  } else if (CNxdObjectPage* page = ObjectPageOfKind(kind)) {
    done = page->GetModel()->SetSelectedEventFunction(eventName, function);
  }
  NotifyModified();
  return done;
}

// The bare pointer does not tell its type, so the caller has to know the current page. For a
// dataset it is the entry's Object, not the entry itself. Null on the script page or when nothing
// is current.
void* CGlobalView::GetSelectedObject() {
  switch (m_nCurrentPage) {
    case kGlobalPageService: return m_servicePage.GetModel() ? m_servicePage.GetModel()->GetSelectedObject() : nullptr;
    case kGlobalPageDataObject:
      return m_dataObjectPage.GetModel() ? m_dataObjectPage.GetModel()->GetSelectedObject() : nullptr;
    case kGlobalPageDataset: {
      NxdDatasetModel* model = m_datasetPage.GetModel();
      Qz_NxdCompItem* entry = model ? model->GetCurrentEntry() : nullptr;
      return entry ? entry->Object : nullptr;
    }
    default: return nullptr;
  }
}

void CGlobalView::ReloadDataset(int) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  if (!model) return;
  model->LoadSelected();
  m_datasetPage.ShowAll();
}

// Both outputs are written only when TRUE is returned; without a project they keep the caller's
// values.
BOOL CGlobalView::GetDomainProject(Qz_WString& startXml, UINT& codePage) {
  if (!m_pProject) return FALSE;
  startXml = (LPCWSTR)m_pProject->m_strStartXml;
  codePage = m_pProject->GetCodePage();
  return TRUE;
}

Qz_WString CGlobalView::GetProjectCharset() {
  return m_pProject ? Qz_WString((LPCWSTR)m_pProject->m_strCharset) : Qz_WString();
}

// Without a project the result is 0, which the Windows conversion functions take as the system's
// ANSI code page.
UINT CGlobalView::GetFormCodePage() { return m_pProject ? m_pProject->GetCodePage() : 0; }

void CGlobalView::PrintMessage(const wchar_t* text) {
  if (Host() && text) Host()->PrintMessage(text);
}

Qz_WString CGlobalView::GetEventPrefix() { return Host() ? Host()->GetEventPrefix() : Qz_WString(); }

void CGlobalView::ActivateViewFrame() {
  if (m_pFrame) m_pFrame->Activate();
}

// ---------------------------------------------------------------------------
// The script side of the event rows

void CGlobalView::ReparseScript() {
  const Qz_WString text = ScriptText();
  // The early return saves a parse and also keeps the forgotten names. After "f" is forgotten it
  // stays hidden while the text is unchanged; the next edit leads to a new parse, empties the
  // list, and "f" is back if the script still defines it.
  if (text.Compare(m_parsedScript.GetSource()) == 0) return;
  m_parsedScript.Parse(text.GetString());
  m_forgottenFunctions.RemoveAll();
}

// Names already in the list are not added again, so a function defined twice appears once.
void CGlobalView::GetScriptFunctions(Qz_WStrList& names) {
  ReparseScript();
  const Qz_ScriptFuncList& funcs = m_parsedScript.GetFuncList();
  for (int i = 0; i < funcs.Count(); ++i)
    if (const Qz_ScriptFunc* f = funcs.GetItem(i))
      if (m_forgottenFunctions.Find(f->name, 0) < 0 && names.Find(f->name, 0) < 0) names.Add(f->name);
}

int CGlobalView::HasGlobalFunction(const wchar_t* name) {
  if (!name || !*name) return 0;
  // Must come before the test below, since a changed script brings a new function list and clears
  // the forgotten names.
  ReparseScript();
  return m_parsedScript.HasFunction(name) && m_forgottenFunctions.Find(name, 0) < 0;
}

// Only hides the name from the lists and from HasGlobalFunction; the script text is not touched.
void CGlobalView::ForgetScriptFunction(const wchar_t* name) {
  if (name && *name && m_forgottenFunctions.Find(name, 0) < 0) m_forgottenFunctions.Add(name);
}

void CGlobalView::AppendHandler(const wchar_t* function) {
  if (!function || !*function || !m_scriptPane.m_hWnd || m_bReadOnly) return;
  SetPage(kGlobalPageScript);
  Qz_WString text;
  // The text ends in "\r\n}\r\n", five characters, which is where the 5 below comes from. For "f"
  // the text has 23 characters and the caret lands after the 18th, the tab. Changing the end of
  // this format means changing that number.
  text.Format(L"\r\nfunction %s\r\n{\r\n\t\r\n}\r\n", function);
  m_scriptPane.AppendText(0, text);
  // The caret goes into the new body, after its tab (before "\r\n}\r\n").
  m_scriptPane.GotoPosition(m_scriptPane.GetLength() - 5);
  m_scriptPane.EnsureCaretVisible();
  NotifyModified();
}

// ---------------------------------------------------------------------------
// The event check at save

int CGlobalView::ClearUnknownHandlers(const Qz_WString& script, std::vector<ClearedBinding>& cleared) {
  // Parses the text it is given, not the copy kept for the bar, so the check matches the script
  // the caller passes and ignores the forgotten names.
  Qz_Script parsed;
  parsed.Parse(script.GetString());
  std::vector<Qz_NxdCompItem*> entries;
  GetAllEntries(entries);
  // The list may already hold bindings from the caller; only those added from here on are counted,
  // so 2 before and 5 after gives 3.
  const size_t before = cleared.size();
  for (Qz_NxdCompItem* entry : entries) {
    _EXPR_OBJEVENT_INFO* events = nullptr;
    int count = 0;
    if (!entry || !entry->GetEventTable(&events, &count)) continue;
    for (int e = 0; events && e < count; ++e) {
      const Qz_WString bound = entry->GetEventFunction(events[e].name);
      const Qz_WString name = FunctionNameOf(bound);
      // An event with no function has an empty name and is passed over.
      if (name.IsEmpty() || parsed.HasFunction(name)) continue;
      // The object answers 0 when it took the change.
      if (entry->SetEventFunction(events[e].name, L"") != 0) continue;
      // The full binding is kept, arguments included, so that RestoreHandlers puts back the exact
      // text. A change the object refused is not recorded and so never restored.
      cleared.push_back(ClearedBinding{entry, Qz_WString(events[e].name), bound});
    }
  }
  if (cleared.size() > before && !m_bClosing)
    if (CBarProperty* bar = BoundBar()) bar->RefreshEventValues();
  return (int)(cleared.size() - before);
}

// The entries are plain pointers, so no object may be removed from the pages between clearing and
// restoring.
void CGlobalView::RestoreHandlers(const std::vector<ClearedBinding>& cleared) {
  for (const ClearedBinding& b : cleared) b.entry->SetEventFunction(b.event, b.function);
  if (!cleared.empty() && !m_bClosing)
    if (CBarProperty* bar = BoundBar()) bar->RefreshEventValues();
}

void CGlobalView::ReportClearedHandlers(const std::vector<ClearedBinding>& cleared) {
  for (const ClearedBinding& b : cleared) {
    Qz_WString line;
    // With entry "ds1", event "OnLoad" and binding "load(a)" the line starts "Global::ds1.OnLoad"
    // and names the function "load", without its arguments.
    line.Format(L"Global::%s.%s : the function \"%s\" is not in the global script; the event is unbound.",
                b.entry->Name.GetString(), b.event.GetString(), FunctionNameOf(b.function).GetString());
    PrintMessage(line);
  }
}

// ---------------------------------------------------------------------------
// The pages' entries in the bar's selector

void CGlobalView::AddSelectorEntry(Qz_NxdCompItem* entry) {
  CBarProperty* bar = BoundBar();
  // The selector is searched by the entry's display text, not by pointer, so two entries with the
  // same text would count as one.
  if (bar && entry && bar->GetSelector().FindEntry(NxdSelectorEntryText(entry)) < 0) bar->AddObject(entry, 0);
}

void CGlobalView::RemoveSelectorEntry(Qz_NxdCompItem* entry) {
  // Also while the view closes: the bar never keeps an entry that goes.
  CBarProperty* bar = Host() ? Host()->GetPropertyBar() : nullptr;
  if (!bar || !bar->m_hWnd || !entry || bar->GetBoundView() != static_cast<INxdPropertyBarHost*>(this)) return;
  const std::vector<Qz_NxdCompItem*>& shown = bar->GetSelectedObjects();
  // The bar stops showing the entry before the selector drops it. A multiple selection that
  // contains the entry is cleared as a whole.
  if (bar->GetCurrentObject() == entry || std::find(shown.begin(), shown.end(), entry) != shown.end()) bar->Clear(0);
  // The selector text is built from the entry, so this has to run while the entry still exists and
  // has its listed name.
  bar->RemoveObject(NxdSelectorEntryText(entry), entry);
}

void CGlobalView::RenameSelectorEntry(Qz_NxdCompItem* entry, const wchar_t* newId) {
  if (!entry || !newId) return;
  // Does nothing while the bar is not bound here; BindPropertyBar reads the entries afresh at the
  // next binding.
  if (CBarProperty* bar = BoundBar()) bar->RenameObject(entry, newId);
}

// Both owners report to the one selector, so datasets, data objects and service objects appear
// there together whichever page is current.
void NxdGlobalDatasetOwner::OnEntryAdded(Qz_NxdCompItem* entry) { m_view->AddSelectorEntry(entry); }
void NxdGlobalDatasetOwner::OnEntryRemoving(Qz_NxdCompItem* entry) { m_view->RemoveSelectorEntry(entry); }
void NxdGlobalDatasetOwner::OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) {
  m_view->RenameSelectorEntry(entry, newId);
}
void NxdGlobalObjectOwner::OnEntryAdded(Qz_NxdCompItem* entry) { m_view->AddSelectorEntry(entry); }
void NxdGlobalObjectOwner::OnEntryRemoving(Qz_NxdCompItem* entry) { m_view->RemoveSelectorEntry(entry); }
void NxdGlobalObjectOwner::OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) {
  m_view->RenameSelectorEntry(entry, newId);
}
