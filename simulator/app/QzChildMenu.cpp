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
  DropMenu();
  if (m_source) m_source->Release();
  m_source = nullptr;
}

// The bar never keeps a menu that is going.
void QzChildMenu::DropMenu() {
  if (m_frame && m_built && m_frame->MenuBarShows(m_menu.Menu())) m_frame->ShowFrameMenu();
  m_built = FALSE;
  m_windowMenu = nullptr;
  m_handler.Clear();
  m_menu.Destroy();
}

// The commands numbered and recorded into an owner-drawn menu, with the
// default entries at the end of its first popup and, in multi-window mode,
// the window popup at its end.
void QzChildMenu::Build(QzMenuElement* source, CMainFrame* frame) {
  m_frame = frame;
  DropMenu();
  if (!source || source->ChildCount() == 0 || !frame) return;
  m_handler.SetSource(source);
  if (!m_menu.MakeMenu(0) || !m_handler.Build(&m_menu)) return;
  if (HMENU first = m_menu.PopupAt(0)) {
    Qz_Menu popup;
    popup.Attach(dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(first)));
    QzAddDefaultMenuEntries(&popup,
                            (LPCWSTR)QzRtFrameAttribute(frame->PControl(), frame->FrameName(), L"UseDefaultMenu"),
                            FALSE, QzFirstPopupCommandTexts(source));
  }
  if (frame->IsMultiWindowMode())
    if (auto* popup = dynamic_cast<Qz_Menu*>(m_handler.AddWindowPopup(&m_menu))) m_windowMenu = popup->Menu();
  m_menu.Menu()->MakeTopLevelPlain();  // the bar draws the top level
  m_built = TRUE;
}

void QzChildMenu::OnFormMenu(CMainFrame* frame, CWnd& x, BOOL active) {
  if (m_source || !frame) return;
  if (QzMenuElement* kept = frame->AppMenu().Element()) {
    kept->AddRef();
    m_source = kept;
    Build(m_source, frame);
    if (active && m_built) ShowOnBar(frame);
    return;
  }
  // The form's own application's menu, built without being kept.
  VARIANT r;
  VariantInit(&r);
  const CString startXml = TextProperty(x, kXStartXml);
  if (frame->PControl().InvokeHelper(kPElement, DISPATCH_METHOD, &r, (LPCWSTR)startXml) == S_OK &&
      r.vt == VT_DISPATCH)
    if (QzMenuElement* element = QzDispatchMenuElement(r.pdispVal)) {
      Build(element, frame);
      element->Release();
    }
  VariantClear(&r);
  if (active && m_built) ShowOnBar(frame);
}

void QzChildMenu::Rebuild(CMainFrame* frame, BOOL active) {
  m_frame = frame;
  Clear();
  QzMenuElement* kept = frame ? frame->AppMenu().Element() : nullptr;
  if (!kept) return;
  kept->AddRef();
  m_source = kept;
  Build(m_source, frame);
  if (active) ShowOnBar(frame);
}

void QzChildMenu::ShowOnBar(CMainFrame* frame) {
  if (!frame) return;
  if (m_built) frame->ShowMenuOnBar(m_menu.Menu(), m_windowMenu);
  else frame->ShowFrameMenu();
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
  if (!m_handler.CommandEnabled(position)) return TRUE;
  // An entry that stands for a default entry left out does its job.
  if (const UINT standIn = QzStandInDefaultCommand(
          m_handler.CaptionOf(position), m_handler.ActionOf(position), TRUE,
          (LPCWSTR)QzRtFrameAttribute(frame->PControl(), frame->FrameName(), L"UseDefaultMenu"), FALSE))
    frame->PostMessage(WM_COMMAND, standIn);
  else
    RunAction(m_handler.ActionOf(position), frame, x);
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

BOOL CMainFrame::MenuBarShows(const CMenuEx* menu) const { return menu && m_menuBar.Menu() == menu; }

// A child's form menu on the bar while the child is the active one.
void CMainFrame::ShowMenuOnBar(CMenuEx* menu, CMenuEx* windowMenu) {
  if (!menu || !::IsWindow(m_menuBar.m_hWnd) || m_menuBar.Menu() == menu) return;
  m_menuBar.AttachBarMenu(menu, windowMenu);
}

// The frame's own menu back on the bar: the application's menu (none when
// its element gave none), else the simulator's own.
void CMainFrame::ShowFrameMenu() {
  if (!::IsWindow(m_menuBar.m_hWnd)) return;
  CMenuEx* menu = m_appMenu.HasElement() ? m_appMenu.BarMenu() : &m_resourceMenu;
  CMenuEx* windowMenu = m_appMenu.HasElement() ? m_appMenu.BarWindowMenu() : ResourceWindowPopup();
  if (m_menuBar.Menu() == menu) return;
  m_menuBar.AttachBarMenu(menu, windowMenu);
}
