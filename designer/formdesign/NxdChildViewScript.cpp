// The form view's script side: binding handlers to events through the page
// that owns the object, appending a handler's skeleton to the script pane,
// keeping the parsed script in step with the pane, and what the selection
// canvas and the property bar ask of them.
#include "NxdChildView.h"

#include "NxdBarProperty.h"
#include "NxdChildFrm.h"
#include "NxdFormWindowHost.h"
#include "NxdProjectItems.h"

#include <qz/QzProject.h>

int CChildView::SetObjectEvent(int kind, const wchar_t* eventName, const wchar_t* handler, const wchar_t*) {
  if (!eventName) return 0;
  if (kind == NXD_OBJ_FORM || kind == NXD_OBJ_COMPONENT) {
    Qz_WString function(handler ? handler : L"");
    int done = m_design.SetComponentEvent(eventName, function, 0, 0, 1);
    UpdateFrameTitle();
    return done;
  }
  if (kind == NXD_OBJ_DATASET) return SetDatasetEvent(eventName, handler);
  // Data objects and service objects: their page binds its selection.
  CNxdObjectPage* page = ObjectPageOfKind(kind);
  if (!page) return 0;
  Qz_WString function(handler ? handler : L"");
  const int done = page->GetModel()->SetSelectedEventFunction(eventName, function);
  UpdateFrameTitle();
  return done;
}

void CChildView::AppendHandler(const wchar_t* function) {
  if (!function || !*function || !m_scriptPane.m_hWnd) return;
  ShowScriptPage();
  Qz_WString text;
  text.Format(L"\r\nfunction %s\r\n{\r\n\t\r\n}\r\n", function);
  m_scriptPane.AppendText(0, text);
  // The caret goes into the new body, after its tab (before "\r\n}\r\n").
  long caret = m_scriptPane.GetLength() - 5;
  m_scriptPane.GotoPosition(caret);
  m_scriptPane.EnsureCaretVisible();
  RefreshScriptFunctions(nullptr, 1);
  UpdateFrameTitle();
}

void CChildView::RefreshScriptFunctions(const wchar_t* text, int fromPane) {
  if (!m_pItem || !m_scriptPane.m_hWnd || !m_scriptPane.IsModified()) return;
  TakeScript(fromPane ? PaneText(m_scriptPane) : Qz_WString(text ? text : L""), FALSE);
  m_forgottenFunctions.RemoveAll();
}

void CChildView::TakeScript(const Qz_WString& text, BOOL relist) {
  if (!m_pItem) return;
  if (!m_pItem->m_pScript) {
    // A form without a script gets one when its pane has text.
    if (text.IsEmpty()) return;
    m_pItem->m_pScript = new Qz_Script;
    m_pItem->m_pScript->Parse(text.GetString(), nullptr, GetAppGroup());
  } else {
    m_pItem->m_pScript->SetSource(text.GetString());
  }
  INxdFormWindowHost* host = relist ? NxdGetFormWindowHost() : nullptr;
  if (host) host->RefreshFormFunctions(m_pItem);
}

int CChildView::HasScriptFunction(const wchar_t* name) {
  if (!name || !*name || !m_pItem || !m_pItem->m_pScript) return 0;
  return m_pItem->m_pScript->HasFunction(name) && m_forgottenFunctions.Find(name, 0) < 0;
}

int CChildView::HasGlobalFunction(const wchar_t* name) {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  Qz_Script* global = host ? host->GetGlobalScript() : nullptr;
  return name && *name && global && global->HasFunction(name);
}

void CChildView::ForgetScriptFunction(const wchar_t* name) {
  if (!name || !*name || !m_pItem || !m_pItem->m_pScript) return;
  const Qz_ScriptFuncList& funcs = m_pItem->m_pScript->GetFuncList();
  for (int i = 0; i < funcs.Count(); ++i) {
    const Qz_ScriptFunc* f = funcs.GetItem(i);
    if (!f || f->name.CompareNoCase(name) != 0) continue;
    if (m_forgottenFunctions.Find(f->name, 0) < 0) m_forgottenFunctions.Add(f->name);
    return;
  }
}

void* CChildView::GetSelectedObject() {
  // The script page shows the design page's selection too.
  if (m_nCurrentPage != kFormPageDesign && m_nCurrentPage != kFormPageScript) return nullptr;
  int count = m_design.GetSelectedCount();
  return count > 0 ? m_design.GetSelected(count - 1) : nullptr;
}

void CChildView::ActivateViewFrame() {
  if (m_pFrame && m_pFrame->m_hWnd) m_pFrame->Activate();
}

int CChildView::ShowGlobalFunction(const wchar_t* name) {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  return host && name && *name ? host->ShowGlobalFunction(name) : 0;
}

Qz_WString CChildView::GetEventPrefix() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  return host ? host->GetEventPrefix() : Qz_WString();
}

int CChildView::EditContents(Qz_NxdCompItem* entry, Qz_WString& text) {
  CBarProperty* bar = PropertyBar();
  return bar && entry ? bar->EditContents(entry, text) : 0;
}

void CChildView::ShowEventHandler(Qz_NxdCompItem* entry, const wchar_t* eventName, const wchar_t* handler) {
  if (CBarProperty* bar = BoundBar()) bar->ShowEventHandler(entry, eventName, handler ? handler : L"");
}

namespace {

// The handlers bound on an entry, each as its name and the event's
// parameter list ("Button0_OnClick(obj,nX,nY)"), added once.
void CollectHandlers(Qz_NxdCompItem* entry, Qz_WStrList& out) {
  _EXPR_OBJEVENT_INFO* rows = nullptr;
  int count = 0;
  if (!entry || !entry->GetEventTable(&rows, &count)) return;
  for (int i = 0; i < count; ++i) {
    if (NxdIsHiddenRowType(rows[i].type)) continue;
    Qz_WString handler = entry->GetEventFunction(rows[i].name);
    if (handler.IsEmpty()) continue;
    Qz_WString usage(rows[i].usage ? rows[i].usage : L"");
    int paren = usage.Find(L'(');
    handler += paren >= 0 ? usage.Mid(paren) : Qz_WString(L"()");
    if (out.Find(handler, 0) < 0) out.Add(handler);
  }
}

}  // namespace

int CChildView::GetEventFunction(Qz_NxdCompItem* entry, int i, Qz_WString& out) {
  Qz_WStrList handlers;
  if (entry) {
    CollectHandlers(entry, handlers);
  } else {
    for (int k = 0; k < m_objects.Count(); ++k)
      if (m_objects.GetAt(k)->Kind == NXD_OBJ_COMPONENT) CollectHandlers(m_objects.GetAt(k), handlers);
  }
  if (i < 0 || i >= handlers.Count()) return 0;
  out = handlers.GetItemNN(i);
  return 1;
}
