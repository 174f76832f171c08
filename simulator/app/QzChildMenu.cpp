#include "QzChildMenu.h"

#include <qz/QzRuntimeDispids.h>

#include "MainFrm.h"
#include "QzChildDialog.h"
#include "VelquinSView.h"
#include "QzRuntimeHost.h"

using namespace QzRuntime;

namespace {
CString TextProperty(CWnd& x, DISPID id) {
  VARIANT v;
  VariantInit(&v);
  CString text;
  if (x.m_hWnd && SUCCEEDED(x.GetProperty(id, VT_VARIANT, &v)) && v.vt == VT_BSTR && v.bstrVal) text = v.bstrVal;
  VariantClear(&v);
  return text;
}
}  // namespace

void QzChildMenu::Clear() {
  m_handler.Clear();
  if (m_source) m_source->Release();
  m_source = nullptr;
}

// The commands are numbered and recorded; the frame's bar keeps showing the
// frame's menu, built from the same source.
void QzChildMenu::Build(QzMenuElement* source) {
  m_handler.Clear();
  if (!source || source->ChildCount() == 0) return;
  m_handler.SetSource(source);
  m_handler.Build(nullptr);
}

void QzChildMenu::OnFormMenu(CMainFrame* frame, CWnd& x) {
  if (m_source || !frame) return;
  if (QzMenuElement* kept = frame->AppMenu().Element()) {
    kept->AddRef();
    m_source = kept;
    Build(m_source);
    return;
  }
  // The form's own application's menu, built without being kept.
  VARIANT r;
  VariantInit(&r);
  const CString startXml = TextProperty(x, kXStartXml);
  if (frame->PControl().InvokeHelper(kPElement, DISPATCH_METHOD, &r, (LPCWSTR)startXml) == S_OK &&
      r.vt == VT_DISPATCH)
    if (QzMenuElement* element = QzDispatchMenuElement(r.pdispVal)) {
      Build(element);
      element->Release();
    }
  VariantClear(&r);
}

void QzChildMenu::Rebuild(CMainFrame* frame) {
  Clear();
  QzMenuElement* kept = frame ? frame->AppMenu().Element() : nullptr;
  if (!kept) return;
  kept->AddRef();
  m_source = kept;
  Build(m_source);
}

BOOL QzChildMenu::OnCmdMsg(UINT id, int code, void* extra, CMainFrame* frame, CWnd& x) {
  const int position = m_handler.PositionOf(id);
  if (position < 0 || !frame) return FALSE;
  if (code == CN_UPDATE_COMMAND_UI) {
    ((CCmdUI*)extra)->Enable(m_handler.CommandEnabled(position));
    return TRUE;
  }
  if (code != CN_COMMAND) return FALSE;
  // A disabled command never runs, also when its id is posted.
  if (m_handler.CommandEnabled(position)) RunAction(m_handler.ActionOf(position), frame, x);
  return TRUE;
}

void QzChildMenu::RunAction(const std::wstring& action, CMainFrame* frame, CWnd& x) {
  const QzMenuAction a = QzClassifyMenuAction(action);
  if (a.kind == QzMenuAction::kNone || !x.m_hWnd) return;
  if (a.kind == QzMenuAction::kScript) {
    if (TextProperty(x, kXStartXml).CompareNoCase(frame->FrameName()) == 0)
      x.InvokeHelper(kXRunScript, DISPATCH_METHOD, nullptr, a.text.c_str());
    else
      QzRtCallBool(frame->PControl(), kPRunScript, FALSE, (LPCWSTR)frame->FrameName(), a.text.c_str());
    return;
  }
  if (IUnknown* shared = frame->SharedObject()) x.SetProperty(kXShared, VT_UNKNOWN, shared);
  x.SetProperty(kXFormUrl, VT_BSTR, a.text.c_str());
  x.InvokeHelper(kXStart, DISPATCH_METHOD, nullptr);
  if (CWnd* window = x.GetParent()) window->SetFocus();
}

// A command goes to the active child's own menu first: its commands are
// its form's.
BOOL CMainFrame::OnFormMenuCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (info || (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI)) return FALSE;
  Qz_ChildDialog* child = m_view && m_view->m_hWnd ? m_view->GetActiveChild() : nullptr;
  if (!child || !child->FormMenu().HasCommands()) return FALSE;
  return child->FormMenu().OnCmdMsg(id, code, extra, this, child->Control());
}

// The application's menu changed: every child builds its own again.
void CMainFrame::RebuildChildMenus() {
  if (!m_view || !m_view->m_hWnd) return;
  for (int i = 0; i < m_view->ChildCount(); ++i)
    if (Qz_ChildDialog* child = m_view->ChildAt(i))
      if (child->m_hWnd) child->SendMessage(WM_CHILD_REBUILD_MENU);
}
