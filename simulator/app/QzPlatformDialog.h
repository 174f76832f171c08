// A dialog form window: a form of the running application in a modal or
// modeless dialog of its own, hosting one runtime X control over its
// client area. It sizes itself from the client size and its option text,
// centres on its owner when asked, and hands its form's result back.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "CProgressBar.h"
#include "QzStartDefinition.h"
#include "StartImagePicture.h"

class CMainFrame;

class Qz_PlatformDialog : public CDialog {
 public:
  Qz_PlatformDialog(CMainFrame* frame, CWnd* parent)
      : m_frame(frame), m_parent(parent), m_parentWindow(parent ? parent->GetSafeHwnd() : nullptr) {}
  ~Qz_PlatformDialog() override;

  // What the opener gives before the dialog runs.
  void Prepare(LPCWSTR formId, LPCWSTR argument, LPCWSTR options, long left, long top, long width, long height,
               BOOL modal, CWnd* openerControl, const CString& startXml);
  // The frame's start dialog: the start image (the -G file, else the
  // program's own) on the screen while the application starts, its X
  // control starting the application without a form; no title, no session.
  void SetStartImageMode(const CString& startImage);
  BOOL InStartImageMode() const { return m_startImageMode; }
  // The session dialog of the start (the frame object's SessionURL).
  void SetSessionDialog() { m_sessionDialog = TRUE; }
  // Modal: runs it; the code it ended with (-2: the application is to end).
  INT_PTR RunModal();
  // Modeless: made and shown; FALSE when it cannot be made or its form
  // closed while it loaded, and then the object is deleted. It deletes
  // itself when its window goes.
  BOOL OpenModeless();
  // The form's result (its X control's property 12 when it closed).
  const VARIANT& ReturnValue() const { return m_return; }
  CWnd& Control() { return m_x; }
  const QzDialogOptions& Options() const { return m_options; }
  // Its own modeless dialog forms (the last first), then its form (X 45),
  // agree to close.
  BOOL CanClose();
  // The modeless dialog form windows of one opener, asked the last first;
  // the ones gone meanwhile are dropped.
  static BOOL CanCloseAll(std::vector<HWND>& dialogs);

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSysCommand(UINT id, LPARAM lp);
  afx_msg void OnClose();
  afx_msg BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data);
  afx_msg LRESULT OnExitRequest(WPARAM code, LPARAM);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnPaint();

  void OnXSize(IDispatch* form, long width, long height, BOOL* handled);
  void OnXTitle(IDispatch* form, LPCWSTR text);
  void OnXClose(IDispatch* form, BOOL* handled);
  void OnXLoaded(IDispatch* form, LPCWSTR kind, LPCWSTR a, LPCWSTR b);
  void OnXTrace(IDispatch* form, LPCWSTR text);
  void OnXError(IDispatch* form, long code, LPCWSTR text);
  void OnXEndApplication();
  void OnXDialog(IDispatch* form, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top, long width,
                 long height, BOOL* handled, long* window);
  void OnXModalDialog(IDispatch* form, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                      long width, long height, VARIANT* result, BOOL* handled);
  void OnXCanClose(BOOL* canClose);
  void OnXWindowProperty(LPCWSTR name, LPCWSTR value);
  void OnXStatusText(IDispatch* form, LPCWSTR text);
  void OnXBusy(IDispatch* form, BOOL busy);
  void OnXGetPosition(LPCWSTR name, long* value);
  void OnXSetPosition(LPCWSTR name, long value);
  void OnXMove(long x, long y, long width, long height);
  // The Device popup at the point of a right click, and its commands.
  void OnXContextMenu(IDispatch* form, long x, long y, long);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  // A form without a caption drags its window (unless "nomove").
  void OnXDrag(IDispatch* form, long button, long x, long y);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  void OnXAddBar(IDispatch* form, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                 long index, long subIndex, LPCWSTR style, BOOL* handled, long* result);
  void OnXAddBarEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y,
                   long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style, BOOL* handled,
                   long* result);
  DECLARE_EVENTSINK_MAP()

 private:
  void ApplyStyles();
  void StartForm();
  void ApplySize(long width, long height);
  void ApplyFormSize();
  void LayoutControl();
  void End(INT_PTR code);
  void TakeReturnValue();
  const DLGTEMPLATE* Template();

  CMainFrame* m_frame;
  CWnd* m_parent;  // only while the dialog is made: the opener may close first
  HWND m_parentWindow;
  // The opener's window while it is there, else the frame's.
  HWND OpenerOrFrame() const;
  CWnd m_x;
  CWnd* m_opener = nullptr;
  CString m_formId, m_argument, m_startXml, m_running;
  long m_left = -1, m_top = -1;
  BOOL m_centreX = FALSE, m_centreY = FALSE;
  BOOL m_modal = TRUE, m_exiting = FALSE;
  BOOL m_sizeOfForm = FALSE;  // a side asked as 0 waits for the form's own size
  BOOL m_opening = FALSE, m_closeWhenOpen = FALSE;
  BOOL m_closedByForm = FALSE;  // a modeless one its form closed  // a modeless one while it is made
  bool* m_goneFlag = nullptr;                       // set when it is deleted while it is made
  QzDialogOptions m_options;
  VARIANT m_return = {};
  std::vector<WORD> m_template;
  std::vector<HWND> m_dialogs;  // the modeless dialog form windows its form opened
  BOOL m_startImageMode = FALSE, m_sessionDialog = FALSE;
  CString m_startImagePath;
  StartImagePicture m_startImage;
  CStatusBar m_status;      // with the "status" option
  CProgressBar m_progress;  // in the status bar's second pane while busy
};
