#include "SimulatorAppMenu.h"

#include <algorithm>

#include "QzRuntimeHost.h"
#include "Qz_SelectWindowDialog.h"

#include <qz/QzRuntimeDispids.h>

using namespace QzRuntime;

// The first window is the active one until another is made active.
void SimulatorFormWindows::Add(HWND window, const std::wstring& caption) {
  m_windows.push_back({window, caption});
  if (!m_active) m_active = window;
}

void SimulatorFormWindows::Remove(HWND window) {
  m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(), [&](const Entry& e) { return e.window == window; }),
                  m_windows.end());
  if (m_active == window) m_active = nullptr;
}

void SimulatorFormWindows::SetCaption(HWND window, const std::wstring& caption) {
  for (Entry& e : m_windows)
    if (e.window == window) e.caption = caption;
}

void SimulatorFormWindows::Activate(HWND window) {
  QzWindowListSource::Activate(window);
  m_active = window;
}

bool SimulatorFormWindows::ChildById(UINT id, HWND& window, std::wstring& caption) {
  const UINT k = id - kWindowListFirstId;
  if (id < kWindowListFirstId || k >= m_windows.size() || !::IsWindow(m_windows[k].window)) return false;
  window = m_windows[k].window;
  caption = m_windows[k].caption;
  return true;
}

SimulatorAppMenu::~SimulatorAppMenu() {
  m_handler.Clear();
  if (m_element) m_element->Release();
}

void SimulatorAppMenu::Start(CFrameWnd* frame, CWnd* p, const CString& frameName) {
  m_frame = frame;
  m_p = p;
  m_frameName = frameName;
  VARIANT r;
  VariantInit(&r);
  if (p->InvokeHelper(kPElement, DISPATCH_METHOD, &r, L"Menu") == S_OK && r.vt == VT_DISPATCH) SetElement(r.pdispVal);
  VariantClear(&r);
  m_started = TRUE;
  Build();
}

void SimulatorAppMenu::SetElement(IDispatch* element) {
  if (m_element) m_element->Release();
  m_element = QzDispatchMenuElement(element);
}

BOOL SimulatorAppMenu::OnMenuChanged(IDispatch* element, LPCWSTR name, LPCWSTR text2) {
  const CString n = name ? name : L"";
  if (!m_frameName.IsEmpty() && n.CompareNoCase(m_frameName) != 0 && n.CompareNoCase(text2 ? text2 : L"") == 0)
    return FALSE;
  SetElement(element);
  if (!m_started) return FALSE;
  Build();
  return TRUE;
}

// The frame's own menu is taken off (the resource menu kept aside the first time).
void SimulatorAppMenu::RemoveWindowMenu() {
  HMENU current = ::GetMenu(m_frame->m_hWnd);
  if (!m_resourceKept) {
    m_resourceMenu = current;
    m_resourceKept = TRUE;
  }
  ::SetMenu(m_frame->m_hWnd, nullptr);
}

void SimulatorAppMenu::Build() {
  if (!m_frame || !m_element) return;
  m_built = FALSE;
  if (m_element->ChildCount() == 0) {
    RemoveWindowMenu();
    if (m_bar) m_bar->AttachBarMenu(nullptr, nullptr);
    m_handler.Clear();
    m_menu.Destroy();
    m_frame->DrawMenuBar();
    return;
  }
  m_handler.Clear();
  m_handler.SetSource(m_element);
  RemoveWindowMenu();
  if (m_bar) m_bar->AttachBarMenu(nullptr, nullptr);
  m_menu.Destroy();
  if (!m_menu.MakeMenu(0) || !m_handler.Build(&m_menu)) return;
  if (HMENU first = m_menu.PopupAt(0)) {
    Qz_Menu popup;
    popup.Attach(dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(first)));
    QzAddDefaultMenuEntries(&popup, (LPCWSTR)QzRtFrameAttribute(*m_p, m_frameName, L"UseDefaultMenu"), FALSE,
                            QzFirstPopupCommandTexts(m_element));
  }
  CMenuEx* windowMenu = nullptr;
  m_windowMenu = nullptr;
  if (m_bar && m_windowPopup)
    if (auto* popup = dynamic_cast<Qz_Menu*>(m_handler.AddWindowPopup(&m_menu))) windowMenu = popup->Menu();
  // The top level, the window popup's entry with it, is the bar's to draw:
  // plain entries with their texts.
  m_menu.Menu()->MakeTopLevelPlain();
  m_built = TRUE;
  m_windowMenu = windowMenu;
  if (m_bar) {
    m_bar->AttachBarMenu(m_menu.Menu(), windowMenu);
    return;
  }
  ::SetMenu(m_frame->m_hWnd, m_menu.Handle());
  m_frame->DrawMenuBar();
}

void SimulatorAppMenu::Detach() {
  if (m_bar && m_bar->m_hWnd) m_bar->AttachBarMenu(nullptr, nullptr);
  if (!m_frame || !m_frame->m_hWnd || !m_resourceKept) return;
  ::SetMenu(m_frame->m_hWnd, m_resourceMenu);
  m_resourceKept = FALSE;
}

BOOL SimulatorAppMenu::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (info || !m_frame) return FALSE;  // nothing is the menu's before the start
  const BOOL update = code == CN_UPDATE_COMMAND_UI;
  if (code != CN_COMMAND && !update) return FALSE;
  const int position = m_handler.PositionOf(id);
  if (position >= 0) {
    // A disabled command never runs, also when its id is posted.
    if (update)
      ((CCmdUI*)extra)->Enable(m_handler.CommandEnabled(position));
    else if (m_handler.CommandEnabled(position))
      // An entry that stands for a default entry left out does its job.
      if (const UINT standIn = QzStandInDefaultCommand(
              m_handler.CaptionOf(position), m_handler.ActionOf(position), FALSE,
              m_p ? (LPCWSTR)QzRtFrameAttribute(*m_p, m_frameName, L"UseDefaultMenu") : L"", FALSE))
        m_frame->PostMessage(WM_COMMAND, standIn);
      else
        RunAction(m_handler.ActionOf(position));
    return TRUE;
  }
  if (id == kMenuCommandExit) {
    if (update)
      ((CCmdUI*)extra)->Enable(TRUE);
    else
      m_frame->PostMessage(WM_CLOSE);
    return TRUE;
  }
  if (id == kWindowListMoreId || (id >= kWindowListFirstId && id < kWindowListMoreId)) {
    if (update)
      ((CCmdUI*)extra)->Enable(TRUE);
    else if (id == kWindowListMoreId)
      ChooseWindow();
    else
      ActivateWindow(id);
    return TRUE;
  }
  return FALSE;
}

BOOL SimulatorAppMenu::OnCommand(WPARAM wParam, LPARAM lParam) {
  return !lParam && LOWORD(wParam) >= 0xF000 && OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr, nullptr);
}

// Scripts go to the application (P 5); a form URL has no window of the
// frame's own to open in.
BOOL SimulatorAppMenu::RunAction(const std::wstring& action) {
  const QzMenuAction a = QzClassifyMenuAction(action);
  if (a.kind != QzMenuAction::kScript || !m_p) return FALSE;
  return QzRtCallBool(*m_p, kPRunScript, FALSE, (LPCWSTR)m_frameName, a.text.c_str());
}

// The chooser's ids are 0xFF00 plus the place in the window list.
void SimulatorAppMenu::ChooseWindow() {
  Qz_SelectWindowDialog dialog(m_frame, m_windowList);
  const INT_PTR id = dialog.DoModal();
  HWND window = nullptr;
  std::wstring caption;
  // Every listed window may be chosen, the tenth and later ones too.
  if (id >= kWindowListFirstId && m_windowList->ChildById((UINT)id, window, caption))
    m_windowList->Activate(window);
}

// An entry of the window popup stands for the window it was listed with.
void SimulatorAppMenu::ActivateWindow(UINT id) {
  HWND window = m_bar ? m_bar->ListedWindow(id) : nullptr;
  std::wstring caption;
  if (window) {
    if (::IsWindow(window)) m_windowList->Activate(window);
    return;
  }
  if (m_windowList->ChildById(id, window, caption)) m_windowList->Activate(window);
}
