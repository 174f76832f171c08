// The simulator's main frame: the runtime's P control (the application,
// hidden) and the X control of the start form over the client area, the
// status bar, and the trace channel to the designer.
#pragma once
#include <mfclayer.h>

#include "CProgressBar.h"
#include "CMenuBar.h"
#include "QzStartDefinition.h"
#include "SimulatorAppMenu.h"
#include "SimulatorSettings.h"
#include "VelquinSView.h"

// The arguments an "OnCopyData" handler takes for a WM_COPYDATA text.
SAFEARRAY* QzCopyDataArgs(const COPYDATASTRUCT& data);

class QzVelquinXBar;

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
  QzStartDefinition& Records() { return m_definition; }

  // What the form windows take from the frame.
  const SimulatorSettings& Settings() const { return m_settings; }
  const CString& StartXml() const { return m_startXml; }
  IUnknown* SharedObject() const { return m_shared; }
  HICON SubIcon();
  // Multi-window mode: the forms open as child windows of the client view
  // (the start definition has forms or shortcuts and no -I form was given).
  BOOL IsMultiWindowMode() const { return m_multiWindow; }
  CVelquinSView* View() const { return m_view; }
  const CString& StoredTitle() const { return m_storedTitle; }
  CWnd& PControl() { return m_p; }
  const CString& FrameName() const { return m_frameName; }
  // The caption: the application's title, with the active child's (in
  // brackets while it is maximised). Mode 1: text is the application's title.
  void UpdateFrameCaption(const CString& text, int mode);
  // A form's text in a read-only window of its own (none for a binary form).
  void ShowSourceView(const CString& title, const CString& text);
  void ShowActiveFormSource();
  int SourceViewCount() const;
  // The application's requests for further child form windows; the X
  // control window of the new child, or -1.
  long NewWindow(LPCWSTR id, LPCWSTR url, LPCWSTR variables, LPCWSTR options, long x, long y, long width,
                 long height);
  long NewWindowEx(LPCWSTR id, LPCWSTR startXml, LPCWSTR sessionUrl, LPCWSTR url, LPCWSTR variables,
                   LPCWSTR options, long x, long y, long width, long height);

  // The docking bars: made from a record (the X control's window, or -1),
  // added at the application's request, shown and hidden, their menu.
  long CreateBar(QzDockBar* record);
  long AddRuntimeDockBar(LPCWSTR id, LPCWSTR url, long x, long y, long width, long height, LPCWSTR align,
                         long index, long subIndex, LPCWSTR style);
  long AddRuntimeDockBarEx(LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y, long width,
                           long height, LPCWSTR align, long index, long subIndex, LPCWSTR style);
  void ShowDockBar(QzVelquinXBar* bar, BOOL show, BOOL delay);
  void ShowBarMenu(CWnd* owner, int x, int y, const CRect& rect);
  void DockBarLoaded(QzVelquinXBar* bar);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  afx_msg LRESULT OnFrameStart(WPARAM, LPARAM);
  afx_msg LRESULT OnExitRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  BOOL PreTranslateMessage(MSG* msg) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnPTrace(IDispatch* source, LPCWSTR text);
  void OnPError(IDispatch* source, long code, LPCWSTR text);
  void OnPExit();
  void OnPMDIElement(IDispatch* element);
  void OnPNewWindow(IDispatch* form, LPCWSTR id, LPCWSTR url, LPCWSTR vars, LPCWSTR options, long x, long y, long w,
                    long h, BOOL* handled, long* result);
  void OnPDialog(IDispatch* form, LPCWSTR url, LPCWSTR argument, LPCWSTR style, long x, long y, long w, long h,
                 BOOL* handled, long* result);
  void OnPModalDialog(IDispatch* form, LPCWSTR url, LPCWSTR argument, LPCWSTR style, long x, long y, long w, long h,
                      VARIANT* result, BOOL* handled);
  void OnPNewWindowEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, LPCWSTR vars,
                      LPCWSTR options, long x, long y, long w, long h, BOOL* handled, long* result);
  void OnPDockBarsElement(IDispatch* element);
  afx_msg LRESULT OnFrameAddDockBar(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnFrameBarClosed(WPARAM wParam, LPARAM);
  void OnPAddBar(IDispatch* form, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align, long index,
                 long subIndex, LPCWSTR style, BOOL* handled, long* result);
  void OnPAddBarEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y,
                   long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style, BOOL* handled,
                   long* result);
  void OnPMenu(IDispatch* element, LPCWSTR name, LPCWSTR text2, LPCWSTR font);
  void OnXTitle(IDispatch* form, LPCWSTR text);
  void OnXClose(IDispatch* form, BOOL* handled);
  void OnXTrace(IDispatch* form, LPCWSTR text);
  void OnXError(IDispatch* form, long code, LPCWSTR text);
  void OnXEndApplication();
  void OnPBusy(IDispatch* element, BOOL busy);
  void OnXStatusText(IDispatch* form, LPCWSTR text);
  void OnXWindowProperty(LPCWSTR name, LPCWSTR value);
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  BOOL StartApplication();
  void SetFrameIcon();
  void ApplyResize();
  void Refuse(LPCWSTR text, LPCWSTR caption);
  void ReadStartDefinition();
  BOOL StartClientView();
  void OpenStartForms();
  long OpenNewWindow(QzForm& form, const std::vector<std::pair<std::wstring, std::wstring>>& variables);
  BOOL ReactivateSingleInstance(const QzForm& form);
  void ForgetElements();
  // The flat menu bar over the client area, docked at the top.
  BOOL CreateMenuBar();
  void CloseSourceViews();
  void CreateAllBars();
  void CreateAllBarMenu();
  void DestroyBars();
  BOOL BarsCanClose();
  BOOL OnBarCommand(UINT id);
  long AddDockBarRecord(QzDockBar* record);

  // The window popup lists the client view's child form windows.
  class BarWindows : public QzMenuBarWindows {
   public:
    explicit BarWindows(CMainFrame* frame) : m_frame(frame) {}
    void Collect(std::vector<QzWindowListWindow>& zOrder, std::vector<QzWindowListEntry>& list,
                 HWND& active) override;
    HWND ActiveChild() override;

   private:
    CMainFrame* m_frame;
  };

  SimulatorSettings m_settings;
  CString m_frameName;  // P 12's answer (the key when it has none)
  CStatusBar m_status;
  CProgressBar m_progress;  // in the status bar's second pane while the application is busy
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
  CString m_startXml;     // the Start XML as the controls were given it
  CString m_storedTitle;  // the application's title
  BOOL m_multiWindow = FALSE;
  BOOL m_subTitleText = TRUE;
  CVelquinSView* m_view = nullptr;
  HICON m_subIcon = nullptr;
  BOOL m_subIconLoaded = FALSE;
  CMenuBar m_menuBar;
  std::vector<HWND> m_sourceViews;
  BarWindows m_barWindows{this};
  SimulatorAppMenu m_appMenu;
  SimulatorViewWindows m_viewWindows;
  std::vector<HWND> m_dialogs;  // the application's modeless dialog form windows  // the window list in multi-window mode
  HMENU m_barMenu = nullptr, m_barPopup = nullptr;  // the docking-bar menu and its "DockBar" popup
  int m_barCount = 0;                               // docking bars made
  BOOL m_destroying = FALSE;                        // bars are no longer shown or hidden
};
