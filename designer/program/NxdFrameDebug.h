// The main frame's debug commands and the debug run of the current project.
#pragma once
#include <mfclayer.h>

#include "NxdBarDebug.h"
#include "NxdDebugControl.h"

class CMainFrame;
class INxdDocView;
class CSciTE;

class NxdFrameDebug : public CCmdTarget, public INxdDebugHost, public INxdDebugBarHost {
 public:
  explicit NxdFrameDebug(CMainFrame* frame) : m_pFrame(frame) {}
  ~NxdFrameDebug() override;

  // Ends the debug run (also when a project closes): the program is ended,
  // the control goes, the panes close and the windows can be edited again.
  void EndDebug();
  // A debug control exists and its program has not ended.
  BOOL IsDebugging() const;
  Qz_NxdDebugControl* GetControl() const { return m_pControl; }
  // The link state (0 without a control).
  int GetLinkState() const;

  // Start Debug (F5): starts the current project's run, or continues a stopped one.
  void StartOrContinue();
  // The form view's debug run with its arguments: a stopped run goes on, an
  // idle one starts; 1 when something was started or continued.
  int RunForm(LPCWSTR args);
  // The debug panes shown (on) or closed (off), see the Algorithms.
  void ShowDebugBars(BOOL show);
  // The line of the source in its window (opened from the explorer when
  // needed); the view, or null when it cannot be shown.
  INxdDocView* ShowLine(ProjectRecord* project, LPCWSTR path, int line);
  // The program's last stop (empty, 0 when none).
  const CString& GetStopSource() const { return m_strStopSource; }
  int GetStopLine() const { return m_nStopLine; }

  // The name under which a view's script is known to the debugger: a
  // form's separate script file, else the view's file.
  static CString SourceNameOf(INxdDocView* view);

  // INxdDebugHost
  ProjectRecord* GetDebugProject() override;
  void PrintDebugText(LPCWSTR text) override;
  void OnDebugBreak(LPCWSTR source, int line) override;
  void ShowCallStack(Qz_DebugControl* control) override;
  void OnDebugEnd() override;
  // INxdDebugBarHost
  void ShowDebugLine(ProjectRecord* project, LPCWSTR script, int line) override { ShowLine(project, script, line); }
  HWND GetAcceleratorWindow() override;

 protected:
  afx_msg void OnStartDebug();
  afx_msg void OnUpdateStartDebug(CCmdUI* ui);
  afx_msg void OnDebugForm();
  afx_msg void OnUpdateDebugForm(CCmdUI* ui);
  afx_msg void OnStopDebug();
  afx_msg void OnUpdateStopDebug(CCmdUI* ui);
  afx_msg void OnDebugStep(UINT id);
  afx_msg void OnDebugStepTo();
  afx_msg void OnUpdateStep(CCmdUI* ui);
  afx_msg void OnToggleBreakpoint();
  afx_msg void OnUpdateToggleBreakpoint(CCmdUI* ui);
  afx_msg void OnDeleteAllBreakpoints();
  afx_msg void OnUpdateDeleteAllBreakpoints(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  // The control, made when there is none (null when that failed, reported).
  Qz_NxdDebugControl* EnsureControl();
  // The program a run starts: the "simulator" option, or the program folder's simulator.
  static CString DebugProgram();
  // Starts the program with the arguments on a cleared control; a failed
  // start is reported and ends the run. 1 started.
  int StartRun(ProjectRecord* project, LPCWSTR args);
  void SetRunState(int state);
  void ContinueRun();
  void SelectDebugOutput();
  // The breakpoint markers of the view go into the project's session.
  void SaveBreakpoints(INxdDocView* view, ProjectRecord* project);
  // The view whose script editor is the focused window, or null.
  INxdDocView* FocusedScriptView(CSciTE** editor);
  void ClearLineMark();

  CMainFrame* m_pFrame;
  Qz_NxdDebugControl* m_pControl = nullptr;
  CString m_strStopSource;
  int m_nStopLine = 0;
  // The view (its window) that shows the debug line, and the line.
  HWND m_hLineView = nullptr;
  int m_nMarkedLine = -1;
};
