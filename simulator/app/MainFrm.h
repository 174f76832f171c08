// The simulator's main frame: the runtime's P control (the application,
// hidden) and the X control of the start form over the client area, the
// status bar, and the trace channel to the designer.
#pragma once
#include <mfclayer.h>

#include "QzStartDefinition.h"
#include "SimulatorSettings.h"

class CMainFrame : public CFrameWnd {
 public:
  explicit CMainFrame(const SimulatorSettings& settings) : m_settings(settings) {}
  // Makes the window and both controls and starts the application; FALSE
  // (the reason already shown) when it cannot. The frame deletes itself
  // when its window goes.
  BOOL Start();

  // Every trace text and runtime error of the simulator leaves here: to the
  // debugger under -D, else to the -Q window.
  void SendTraceText(const CString& text);
  void ReportError(IDispatch* source, long code, LPCWSTR text);

  // The start definition's records (empty with -I: one form alone).
  const QzStartDefinition& Definition() const { return m_definition; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  void RecalcLayout(BOOL notify = TRUE) override;

  void OnPTrace(IDispatch* source, LPCWSTR text);
  void OnPError(IDispatch* source, long code, LPCWSTR text);
  void OnPExit();
  void OnPMDIElement(IDispatch* element);
  void OnPDockBarsElement(IDispatch* element);
  void OnXTitle(IDispatch* form, LPCWSTR text);
  void OnXClose(IDispatch* form, BOOL* handled);
  void OnXTrace(IDispatch* form, LPCWSTR text);
  void OnXError(IDispatch* form, long code, LPCWSTR text);
  void OnXEndApplication();
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  BOOL StartApplication();
  void SetFrameIcon();
  void ApplyResize();
  void Refuse(LPCWSTR text, LPCWSTR caption);
  void ReadStartDefinition();
  void ForgetElements();

  SimulatorSettings m_settings;
  CString m_frameName;  // P 12's answer (the key when it has none)
  CStatusBar m_status;
  CWnd m_p, m_x;
  IUnknown* m_shared = nullptr;
  HWND m_traceTarget = nullptr;
  CString m_traceTitle;
  BOOL m_debug = FALSE;
  BOOL m_closing = FALSE;
  // The MDI and DockBars elements the P control hands over while the
  // application starts; read into m_definition, then let go.
  IDispatch* m_mdiElement = nullptr;
  IDispatch* m_dockBarsElement = nullptr;
  QzStartDefinition m_definition;
};
