// The frame's application menu: built from the application's Menu element
// (ids from 257, owner-drawn popups), its commands routed to the
// application's scripts, and the window list ("More windows..." and the
// window-list ids) over the frame's form windows.
#pragma once
#include <mfclayer.h>

#include <string>
#include <vector>

#include "CMenuBar.h"
#include "QzMenu.h"
#include "QzMenuBuild.h"
#include "QzWindowList.h"

// The form windows of a frame that has no client view yet: whoever opens
// them adds them here in window-list order.
class SimulatorFormWindows : public QzWindowListSource {
 public:
  void Add(HWND window, const std::wstring& caption);
  void Remove(HWND window);
  void SetCaption(HWND window, const std::wstring& caption);
  void SetActive(HWND window) { m_active = window; }
  int ChildCount() override { return (int)m_windows.size(); }
  bool ChildById(UINT id, HWND& window, std::wstring& caption) override;
  HWND ActiveChild() override { return m_active; }
  void Activate(HWND window) override;

 private:
  struct Entry {
    HWND window;
    std::wstring caption;
  };
  std::vector<Entry> m_windows;
  HWND m_active = nullptr;
};

class SimulatorAppMenu {
 public:
  ~SimulatorAppMenu();
  // The frame's P control and frame object name; the menu element is P 1
  // "Menu". Builds and shows the menu (none when the element has no items).
  void Start(CFrameWnd* frame, CWnd* p, const CString& frameName);
  // P event 7: the application gave another menu element. TRUE when the
  // menu was built from it (the element was this frame's, after the start).
  BOOL OnMenuChanged(IDispatch* element, LPCWSTR name, LPCWSTR text2);
  // Before the framework's routing: TRUE when the command was the menu's.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  // Before the framework's WM_COMMAND: the window list's ids lie above
  // 0xF000, where the framework routes nothing.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // The frame's window is going: the resource menu goes back.
  void Detach();
  // The application has a menu element, and a menu was built from it.
  BOOL HasElement() const { return m_element != nullptr; }
  BOOL HasMenu() const { return m_built; }

  SimulatorFormWindows& Windows() { return m_windows; }
  void SetWindowList(QzWindowListSource* source) { m_windowList = source; }
  // The frame's menu bar shows the menu; with windowPopup the menu ends in
  // the window popup, which lists the child form windows as it opens.
  void SetMenuBar(CMenuBar* bar, BOOL windowPopup) {
    m_bar = bar;
    m_windowPopup = windowPopup;
  }
  Qz_MenuHandler& Handler() { return m_handler; }
  // The application's menu element (null before it gave one).
  QzMenuElement* Element() const { return m_element; }
  HMENU MenuHandle() const { return m_menu.Handle(); }
  // The menu the bar shows for the frame and its window popup (null when
  // the last build gave no menu).
  CMenuEx* BarMenu() const { return m_built ? m_menu.Menu() : nullptr; }
  CMenuEx* BarWindowMenu() const { return m_built ? m_windowMenu : nullptr; }

 private:
  void Build();
  void SetElement(IDispatch* element);
  void RemoveWindowMenu();
  BOOL RunAction(const std::wstring& action);
  void ChooseWindow();
  void ActivateWindow(UINT id);

  CFrameWnd* m_frame = nullptr;
  CWnd* m_p = nullptr;
  CString m_frameName;
  BOOL m_started = FALSE;
  QzMenuElement* m_element = nullptr;
  Qz_Menu m_menu;
  Qz_MenuHandler m_handler;
  CMenuBar* m_bar = nullptr;
  BOOL m_windowPopup = FALSE;
  HMENU m_resourceMenu = nullptr;
  BOOL m_resourceKept = FALSE;
  SimulatorFormWindows m_windows;
  QzWindowListSource* m_windowList = &m_windows;
  BOOL m_built = FALSE;  // the last build gave an application menu
  CMenuEx* m_windowMenu = nullptr;
};
