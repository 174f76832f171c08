// A child form window's own form menu: built when its form says it has a
// menu (X event 21), from the frame's application menu source (or, without
// one, from the source the P control gives for the form's start
// definition), and again when the frame's menu changes. It is an
// owner-drawn menu with the default entries and, in multi-window mode, the
// window popup; the frame's menu bar shows it while its child is the
// active one. The frame routes the commands to the active child's menu
// first: a script runs in the form when the form runs the frame's own
// application object, else in the application (P 5); a form URL opens in
// that child.
#pragma once
#include <mfclayer.h>

#include "QzMenu.h"
#include "QzMenuBuild.h"

class CMainFrame;

// frame -> child form windows: the frame's application menu changed.
const UINT WM_CHILD_REBUILD_MENU = WM_USER + 9;

class QzChildMenu {
 public:
  ~QzChildMenu() { Clear(); }
  // X event 21: builds when there is no source yet; shown on the bar when
  // active (the child holding x is the view's active child).
  void OnFormMenu(CMainFrame* frame, CWnd& x, BOOL active);
  // The frame's source again; shown on the bar when active.
  void Rebuild(CMainFrame* frame, BOOL active);
  // The child became the active one: the bar shows its menu, or the
  // frame's own menu when it has none.
  void ShowOnBar(CMainFrame* frame);
  // The built menu and its window popup (null when none was built).
  CMenuEx* Menu() const { return m_built ? m_menu.Menu() : nullptr; }
  CMenuEx* WindowMenu() const { return m_built ? m_windowMenu : nullptr; }
  // A command or its update for the child whose form runs in x; FALSE
  // when the id is none of the menu's.
  BOOL OnCmdMsg(UINT id, int code, void* extra, CMainFrame* frame, CWnd& x);
  BOOL HasCommands() const { return m_handler.ItemCount() > 0; }
  // The menu goes; a bar that shows it gets the frame's own menu first.
  void Clear();

 private:
  void Build(QzMenuElement* source, CMainFrame* frame);
  void DropMenu();
  void RunAction(const std::wstring& action, CMainFrame* frame, CWnd& x);

  CMainFrame* m_frame = nullptr;
  Qz_MenuHandler m_handler;
  QzMenuElement* m_source = nullptr;  // the frame's source, kept
  Qz_Menu m_menu;
  CMenuEx* m_windowMenu = nullptr;  // the window popup inside m_menu
  BOOL m_built = FALSE;
};
