// A child form window: one form of the running application in a window of
// the client view, hosting one runtime X control over its client area. It
// behaves as an MDI child: minimised (the view shows its icon), maximised
// over the view and restored.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "CProgressBar.h"
#include "QzChildMenu.h"
#include "QzChildStateStyles.h"
#include "QzStartRecords.h"
#include "SimulatorViewLayout.h"

class CMainFrame;
class CVelquinSView;
struct QzChildFrame;

class Qz_ChildDialog : public CWnd {
 public:
  // The height the window's status bar adds below the form (0 without one).
  int StatusBarHeight() const { return m_status.m_hWnd ? kStatusHeight : 0; }
  Qz_ChildDialog(CMainFrame* frame, CVelquinSView* view) : m_frame(frame), m_view(view) {}
  // The window (hidden) with its X control, in the view at rect.
  BOOL Create(const CRect& rect);
  // Fixed: no sizing border, no maximise.
  void SetFixed(BOOL fixed);
  // The caption, border and sizing frame its form asks for, as restored.
  void ApplyFrameStyles();
  // Takes the form's window flags and position, and with an icon record
  // starts the form in the X control; FALSE when it does not start.
  BOOL ApplyForm(QzICon* icon, const QzForm& form);

  int WindowState() const;
  QzICon* IconRecord() const { return m_icon; }
  const QzForm& Form() const { return m_form; }
  // Maximised, it is fitted to the view's client area again.
  void FitMaximised();
  CWnd& Control() { return m_x; }
  // The form's own close checks (its X control's can-close).
  BOOL CanClose();
  BOOL IsLoaded() const { return m_loaded; }
  // Its own form menu, whose commands the frame routes here first.
  QzChildMenu& FormMenu() { return m_formMenu; }
  int m_openState = 2;  // written by the view: 0 min, 1 max, 2 normal, 3 fixed
  // A key pressed in this window or its form, on its way there: TRUE when
  // the view, the frame or the form's control took it.
  BOOL TranslateKey(MSG* msg);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSysCommand(UINT id, LPARAM lp);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnExitRequest(WPARAM, LPARAM);
  void PostNcDestroy() override { delete this; }

  void OnXSize(IDispatch* form, long width, long height, BOOL* handled);
  void OnXTitle(IDispatch* form, LPCWSTR text);
  void OnXNewWindow(IDispatch* form, LPCWSTR id, LPCWSTR url, LPCWSTR vars, LPCWSTR options, long x, long y,
                    long w, long h, BOOL* handled, long* result);
  void OnXClose(IDispatch* form, BOOL* handled);
  void OnXDialog(IDispatch* form, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top, long width,
                 long height, BOOL* handled, long* window);
  void OnXModalDialog(IDispatch* form, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                      long width, long height, VARIANT* result, BOOL* handled);
  void OnXLoaded(IDispatch* form, LPCWSTR kind, LPCWSTR a, LPCWSTR b);
  void OnXTrace(IDispatch* form, LPCWSTR text);
  void OnXHostWindow(long* window);
  void OnXError(IDispatch* form, long code, LPCWSTR text);
  void OnXNewWindowEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, LPCWSTR vars,
                      LPCWSTR options, long x, long y, long w, long h, BOOL* handled, long* result);
  void OnXEndApplication();
  void OnXGetPosition(LPCWSTR name, long* value);
  void OnXSetPosition(LPCWSTR name, long value);
  void OnXMove(long x, long y, long width, long height);
  void OnXCanClose(BOOL* canClose);
  void OnXStatusText(IDispatch* form, LPCWSTR text);
  void OnXBusy(IDispatch* form, BOOL busy);
  void OnXWindowProperty(LPCWSTR name, LPCWSTR value);
  void OnXDrag(IDispatch* form, long button, long x, long y);
  // The Device popup at the point of a right click, and its commands.
  void OnXContextMenu(IDispatch* form, long x, long y, long);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  void OnXFormMenu(IDispatch* form);
  afx_msg LRESULT OnRebuildMenu(WPARAM, LPARAM);
  void OnXAddBar(IDispatch* form, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                 long index, long subIndex, LPCWSTR style, BOOL* handled, long* result);
  void OnXAddBarEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y,
                   long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style, BOOL* handled,
                   long* result);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  SimulatorMaximisedPlace MaximisedPlace(POINT track) const;
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg void OnNcPaint();
  afx_msg LRESULT OnFocusBack(WPARAM window, LPARAM round);
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  void ApplyWindowFlags();
  void LayoutControl();
  void StartForm();
  BOOL RefusedBySystemCommand(UINT command);
  void MakeStatusBar();
  void SetMinimisedMark(BOOL on);
  void ApplyWindowState(LPCWSTR state);
  BOOL TranslateControlKey(MSG* msg);
  QzChildFrame FrameState() const;
  // Window states with their frame styles (QzChildDialogState.cpp).
  QzChildFrameWish FrameWish() const;
  void ChangeFrameStyles(const QzChildStyleChange& change);
  void FrameChanged();
  void DropLentCaptions();
  void RefreshFrameCaption();
  void Minimise(UINT id, LPARAM lp);
  void Restore(UINT id, LPARAM lp);
  void Maximise(UINT id, LPARAM lp);

  static const int kStatusHeight = 19;

  CMainFrame* m_frame;
  CVelquinSView* m_view;
  CWnd m_x;
  QzForm m_form;
  QzICon* m_icon = nullptr;
  int m_savedLeft = 0, m_savedTop = 0;
  BOOL m_centreX = FALSE, m_centreY = FALSE;
  BOOL m_loaded = FALSE;
  BOOL m_fixed = FALSE;  // OpenStyle "Fixed": never sized
  std::vector<HWND> m_dialogs;  // the modeless dialog form windows it opened
  int m_state = 2;
  CStatusBar m_status;     // made when the form asks for one
  CProgressBar m_progress;  // in the status bar's second pane while busy
  QzChildMenu m_formMenu;
};
