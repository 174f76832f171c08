// A child form window's own form menu: built when its form says it has a
// menu (X event 21), from the frame's application menu source (or, without
// one, from the source the P control gives for the form's start
// definition), and again when the frame's menu changes. The frame routes
// the commands to the active child's menu first: a script runs in the
// form when the form runs the frame's own application object, else in the
// application (P 5); a form URL opens in that child.
#pragma once
#include <mfclayer.h>

#include "QzMenuBuild.h"

class CMainFrame;

// frame -> child form windows: the frame's application menu changed.
const UINT WM_CHILD_REBUILD_MENU = WM_USER + 9;

class QzChildMenu {
 public:
  ~QzChildMenu() { Clear(); }
  // X event 21: builds when there is no source yet.
  void OnFormMenu(CMainFrame* frame, CWnd& x);
  // The frame's source again.
  void Rebuild(CMainFrame* frame);
  // A command or its update for the child whose form runs in x; FALSE
  // when the id is none of the menu's.
  BOOL OnCmdMsg(UINT id, int code, void* extra, CMainFrame* frame, CWnd& x);
  BOOL HasCommands() const { return m_handler.ItemCount() > 0; }
  void Clear();

 private:
  void Build(QzMenuElement* source);
  void RunAction(const std::wstring& action, CMainFrame* frame, CWnd& x);

  Qz_MenuHandler m_handler;
  QzMenuElement* m_source = nullptr;  // the frame's source, kept
};
