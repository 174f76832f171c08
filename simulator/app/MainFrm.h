// The simulator's main frame: the runtime's P control (the application,
// hidden) and the X control of the start form over the client area, the
// status bar, and the trace channel to the designer.
#pragma once
#include <mfclayer.h>

#include "CProgressBar.h"
#include "CMenuBar.h"
#include "QzFrameStart.h"
#include "QzFrameCaption.h"
#include "QzStartDefinition.h"
#include "SimulatorAppMenu.h"
#include "SimulatorDeviceFlags.h"
#include "SimulatorSettings.h"
#include "SimulatorTrace.h"
#include "VelquinSView.h"

// The arguments an "OnCopyData" handler takes for a WM_COPYDATA text.
SAFEARRAY* QzCopyDataArgs(const COPYDATASTRUCT& data);

class Qz_ChildDialog;
class Qz_UxTheme;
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
  // The application's language reads right to left: the frame, its dock
  // sites and its status bar are laid out mirrored, and so are its bars.
  BOOL IsRightToLeft() const { return m_rightToLeft; }
  BOOL HasCaption() const;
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
  void ShowFormSource(CWnd& x);
  int SourceViewCount() const;
  // The flags the form windows' Device popup shows and toggles.
  SimulatorDeviceFlags& DeviceFlags() { return m_deviceFlags; }
  SimulatorAppMenu& AppMenu() { return m_appMenu; }
  // The menu bar shows an active child's form menu, or the frame's own.
  BOOL MenuBarShows(const CMenuEx* menu) const;
  void ShowMenuOnBar(CMenuEx* menu, CMenuEx* windowMenu);
  void ShowFrameMenu();
  // A child's window state changed: its caption buttons come to or go from
  // the frame's caption and the menu bar.
  void SyncChildButtons();
  // The application's requests for further child form windows; the X
  // control window of the new child, or -1.
  long NewWindow(LPCWSTR id, LPCWSTR url, LPCWSTR variables, LPCWSTR options, long x, long y, long width,
                 long height);
  long NewWindowEx(LPCWSTR id, LPCWSTR startXml, LPCWSTR sessionUrl, LPCWSTR url, LPCWSTR variables,
                   LPCWSTR options, long x, long y, long width, long height);
  // The frame's own keys (its accelerators); TRUE when one was taken.
  BOOL TranslateFrameKey(MSG* msg);
  // The frame options of the start (HideFrame, BKColor, Border, SessionURL).
  const QzFrameStartOptions& StartOptions() const { return m_startOptions; }
  // The client view's background: BKColor, else the system's.
  COLORREF BackgroundColour() const;
  // The runtime reported the application loaded before the start ended.
  BOOL MainLoaded() const { return m_mainLoaded; }
  // Every modal dialog form window of the application, while it runs: the
  // frame does not go from under one (a close waits until they ended).
  void ModalDialogBegins(class Qz_PlatformDialog* dialog);
  void ModalDialogEnds(class Qz_PlatformDialog* dialog);
  // The window arrangement of the client view's children: "Cascade",
  // "HTile" or "VTile" (any case); any other text does nothing.
  void ArrangeChildren(LPCWSTR how);

  // The docking bars: made from a record (the X control's window, or -1),
  // added at the application's request, shown and hidden, their menu.
  long CreateBar(QzDockBar* record);
  long AddRuntimeDockBar(LPCWSTR id, LPCWSTR url, long x, long y, long width, long height, LPCWSTR align,
                         long index, long subIndex, LPCWSTR style);
  long AddRuntimeDockBarEx(LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y, long width,
                           long height, LPCWSTR align, long index, long subIndex, LPCWSTR style);
  // A form's request for a docking bar, answered for frame (none: -1): marks
  // it handled and gives the bar's answer.
  static void AnswerAddBar(CMainFrame* frame, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                           long index, long subIndex, LPCWSTR style, BOOL* handled, long* result);
  static void AnswerAddBarEx(CMainFrame* frame, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x,
                             long y, long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style,
                             BOOL* handled, long* result);
  void ShowDockBar(QzVelquinXBar* bar, BOOL show, BOOL delay);
  void ShowBarMenu(CWnd* owner, int x, int y, const CRect& rect);
  void DockBarLoaded(QzVelquinXBar* bar);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  afx_msg LRESULT OnDetectLaunching(WPARAM, LPARAM);
  afx_msg LRESULT OnFrameStart(WPARAM, LPARAM);
  afx_msg LRESULT OnExitRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  // The caption's buttons of a maximised child, and the size event.
  afx_msg void OnNcPaint();
  afx_msg BOOL OnNcActivate(BOOL active);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT hit, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* wnd);
  afx_msg void OnNcLButtonDblClk(UINT hit, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnCaptionText(WPARAM, LPARAM);
  afx_msg LRESULT OnIdleCaption(WPARAM, LPARAM);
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
  void OnPLoadFinished(IDispatch* element, LPCWSTR name, LPCWSTR a, LPCWSTR b);
  void OnPArrange(IDispatch* element, LPCWSTR how);
  void OnPCaption(IDispatch* element, BOOL caption);
  afx_msg void OnArrangeCommand(UINT id);
  afx_msg void OnUpdateArrange(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  BOOL StartApplication();
  // P 18 and P 11; a start that has not finished at once runs the start
  // dialog with the start image. FALSE when the application is not there.
  BOOL StartRuntime();
  // The frame object's start options; then SessionURL, run when no
  // AutoStart form opened (before the one form of single-form mode).
  // FALSE when the session ended the application.
  void ReadStartOptions();
  BOOL RunSession();
  // The frame shown the first time (maximised when the placement asks).
  void ShowFrame();
  // After an application's modal dialog: a hidden frame comes out.
  void ShowHiddenFrameAfterDialog();
  void SetFrameIcon();
  void ApplyResize();
  void ApplyLanguageLayout();
  void Refuse(LPCWSTR text, LPCWSTR caption);
  void ReadStartDefinition();
  BOOL StartClientView();
  int OpenStartForms();
  long OpenNewWindow(QzForm& form, const std::vector<std::pair<std::wstring, std::wstring>>& variables);
  BOOL ReactivateSingleInstance(const QzForm& form);
  void ForgetElements();
  // The flat menu bar over the client area, docked at the top.
  BOOL CreateMenuBar();
  void ShowMenuBarForAppMenu();
  void OnMenuFontText(LPCWSTR name, LPCWSTR text2, LPCWSTR fontText);
  void ApplyMenuFontText(const CString& text);
  void CloseSourceViews();
  // The simulator's own menu (resource 128) on the bar, and its keys.
  void LoadResourceMenu();
  CMenuEx* ResourceWindowPopup();
  // The Device commands from the bar or the keys: the active form's.
  BOOL OnDeviceCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  // The commands of the active child's own form menu, before the frame's.
  BOOL OnFormMenuCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  void RebuildChildMenus();

  // The caption's buttons of a maximised child (MainFrmCaption.cpp).
  struct CaptionLayout;
  void ReadCaptionOptions();
  Qz_ChildDialog* ActiveViewChild() const;
  bool ChildButtonsWanted();
  QzChildButtonRights ActiveChildRights() const;
  CaptionLayout LayOutCaption(Qz_UxTheme& theme);
  BOOL LayOutThemed(Qz_UxTheme& theme, const CRect& window, const QzCaptionMetrics& m, CaptionLayout& l);
  int ChildButtonAt(CPoint screen);
  void DrawChildButtons();
  void DrawChildButtonsIfShown();
  bool IsFixedMaximisedCaption(UINT hit);
  void PassCaptionPress();
  void ActOnChildButton(Qz_ChildDialog* child);
  RECT DoubleClickStrip();
  void RaiseSizeEvent(UINT type, int cx, int cy);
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
    QzChildButtonRights ChildButtonRights(HWND child) override;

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
  SimulatorTraceState m_traceState;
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
  CMenuEx m_resourceMenu;  // shown by the bar until the application's menu is built
  CMenuBar m_menuBar;
  SimulatorDeviceFlags m_deviceFlags;
  QzFrameCaptionState m_caption;
  std::vector<HWND> m_sourceViews;
  BarWindows m_barWindows{this};
  SimulatorAppMenu m_appMenu;
  SimulatorViewWindows m_viewWindows;
  QzFrameStartOptions m_startOptions;
  BOOL m_shown = FALSE;       // shown once
  BOOL m_endAtStart = FALSE;  // the start's session or start dialog ended the application
  BOOL m_mainLoaded = FALSE;
  BOOL m_modalRequested = FALSE;  // the application asked for a modal dialog (P 16)
  // While the start runs (Start), and the modal dialog it runs meanwhile
  // (the start dialog or the session dialog).
  BOOL m_inStart = FALSE;
  class Qz_PlatformDialog* m_startDialog = nullptr;
  std::vector<HWND> m_dialogs;  // the application's modeless dialog form windows  // the window list in multi-window mode
  HMENU m_barMenu = nullptr, m_barPopup = nullptr;  // the docking-bar menu and its "DockBar" popup
  int m_barCount = 0;                               // docking bars made
  BOOL m_rightToLeft = FALSE;
  BOOL m_destroying = FALSE;                        // bars are no longer shown or hidden
  std::vector<class Qz_PlatformDialog*> m_modalDialogs;  // running, the innermost last
  BOOL m_closeAfterModal = FALSE;  // the application ended while they ran
};
