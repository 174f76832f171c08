// The main frame's bookkeeping of the document windows: the open frames in
// opening order, the closing-all state, Close All with the user's consent,
// Save and Save All, finding a window by file, read-only during a debug
// session, the drop-target questions and the debug line.
#pragma once
#include "NxdEditRouting.h"

#include <map>
#include <vector>

// The document template of the application that matches a file of the
// extension best ("a." + extension); a template that answers the highest
// confidence ends the search. Null when none matches at all.
CDocTemplate* NxdFindDocTemplate(LPCWSTR extension);

class NxdDocumentWindows {
 public:
  explicit NxdDocumentWindows(NxdEditTargets& targets) : m_t(targets) {}

  void AddChildFrame(INxdDocFrame* frame);
  // Removes the first entry equal to the frame; an active form, Global or
  // script frame is cleared from its slots.
  void RemoveChildFrame(INxdDocFrame* frame);
  const std::vector<INxdDocFrame*>& OpenFrames() const { return m_frames; }

  void SetClosingAll(BOOL closing);
  BOOL IsClosingAll() const { return m_t.m_closing; }
  // 1 when every window closed, 0 when one refused (it is active again).
  int CloseAllDocuments();

  // Save of the active child; the saved file's path (empty when none).
  CString Save();
  BOOL CanSave();
  // Saves every open document; FALSE when a changed one was not written.
  BOOL SaveAll();
  // Rename and Save As: a document, or the project tree with a form or script selected.
  BOOL CanRename();

  INxdDocFrame* FindOpenFrame(LPCWSTR path);
  // TRUE (a debug run starts): every window read-only, each window's own
  // state kept; FALSE (the run ended): each window back to its own state.
  void SetAllReadOnly(BOOL readOnly);
  BOOL IsDatasetDropTarget();
  BOOL IsObjectDropTarget();

  // The state of the debug control: 0 none, 100 or 500 running, 200 stopped.
  void SetDebugState(int state) { m_debugState = state; }
  int GetDebugState() const { return m_debugState; }
  // A window opened now is read-only while a debug session runs.
  void ApplyDebugReadOnly(INxdDocView* view);

  // The first visible line when a debug line is scrolled into view: three
  // lines above it, the first line for lines 1 to 4.
  static int DebugTopLine(int line);
  // Shows the debug line in the frame's view: the page (form 3, Global 1),
  // read-only, the old mark removed, the new one set. Null for other frames.
  INxdDocView* ShowDebugLineIn(INxdDocFrame* frame, int line);
  INxdDocView* GetDebugLineView() const { return m_debugView; }
  int GetDebugLine() const { return m_debugLine; }

 private:
  NxdEditTargets& m_t;
  // A window made read-only for the debug run, its own state kept to
  // restore at the end of the run.
  void MakeDebugReadOnly(INxdDocView* view);
  void KeepActiveChild();

  std::vector<INxdDocFrame*> m_frames;
  std::map<INxdDocView*, BOOL> m_ownReadOnly;
  int m_debugState = 0;
  INxdDocView* m_debugView = nullptr;
  int m_debugLine = -1;
};
