// The docking bar of a runtime control: a resizable bar whose client area
// is one X control running the form its dock-bar record names. It serves
// the control's requests as a form window does and answers the control's
// questions about the bar's place and size.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "CSizingControlBar.h"
#include "QzStartRecords.h"

class CMainFrame;

class QzVelquinXBar : public CSizingControlBarG {
  DECLARE_DYNAMIC(QzVelquinXBar)
 public:
  QzVelquinXBar(CMainFrame* frame, QzDockBar* record);
  // The record's sizes and settings; the window at the frame (id 10000 + n).
  BOOL CreateFor(UINT id);
  CWnd& Control() { return m_x; }
  QzDockBar* Record() const { return m_record; }
  BOOL IsLoaded() const { return m_loaded; }
  // Script events of the bar's form: 11 "OnFloat", 12 "OnDock", 13
  // "OnUiStateChanged" with ("visible", shown).
  void RaiseScriptEvent(int code, BOOL shown = FALSE);
  // Its modeless dialog forms first (the last opened first), then its form.
  BOOL CanClose();
  QzBarState State() const;
  // It docks only while the cursor lies inside the frame's window.
  BOOL MayDockAt(CPoint cursor) const override;
  void OnDockChanged(BOOL floating) override { RaiseScriptEvent(floating ? 11 : 12); }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnExitRequest(WPARAM, LPARAM);
  afx_msg LRESULT OnBarShowControl(WPARAM shown, LPARAM);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnMove(int x, int y);
  void PostNcDestroy() override {}

  void OnXTitle(IDispatch* form, LPCWSTR text);
  void OnXNewWindow(IDispatch* form, LPCWSTR id, LPCWSTR url, LPCWSTR vars, LPCWSTR options, long x, long y,
                    long w, long h, BOOL* handled, long* result);
  void OnXDialog(IDispatch* form, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top, long width,
                 long height, BOOL* handled, long* window);
  void OnXModalDialog(IDispatch* form, LPCWSTR id, LPCWSTR argument, LPCWSTR options, long left, long top,
                      long width, long height, VARIANT* result, BOOL* handled);
  void OnXClose(IDispatch* form, BOOL* handled);
  void OnXLoaded(IDispatch* form, LPCWSTR kind, LPCWSTR a, LPCWSTR b);
  void OnXTrace(IDispatch* form, LPCWSTR text);
  void OnXMenu(IDispatch* form, long button, long x, long y);
  void OnXError(IDispatch* form, long code, LPCWSTR text);
  void OnXNewWindowEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, LPCWSTR vars,
                      LPCWSTR options, long x, long y, long w, long h, BOOL* handled, long* result);
  void OnXEndApplication();
  void OnXArrange(IDispatch* form, LPCWSTR how);
  void OnXShow(BOOL show);
  void OnXGetPosition(LPCWSTR name, long* value);
  void OnXSetPosition(LPCWSTR name, long value);
  void OnXMove(long x, long y, long width, long height);
  void OnXInfo(LPCWSTR name, LPCWSTR unused, BSTR* answer);
  void OnXDragFrame(IDispatch* form, long button, long x, long y);
  void OnXGetTitle(BSTR* answer);
  void OnXSetTitle(LPCWSTR text) { OnXTitle(nullptr, text); }
  void OnXAddBar(IDispatch* form, LPCWSTR id, LPCWSTR url, long x, long y, long w, long h, LPCWSTR align,
                 long index, long subIndex, LPCWSTR style, BOOL* handled, long* result);
  void OnXAddBarEx(IDispatch* form, LPCWSTR id, LPCWSTR startXml, LPCWSTR session, LPCWSTR url, long x, long y,
                   long w, long h, LPCWSTR align, long index, long subIndex, LPCWSTR style, BOOL* handled,
                   long* result);
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  void StartControl();
  void FitControl();
  // The bar's rectangle: its small frame's on the screen when it floats,
  // else its own in the frame's client coordinates; FALSE when floating
  // in a frame of another kind.
  BOOL BarRect(CRect& rect);
  void ApplyRect(const CRect& rect);

  CMainFrame* m_frame;
  QzDockBar* m_record;
  CWnd m_x;
  BOOL m_loaded = FALSE;
  std::vector<HWND> m_dialogs;  // the modeless dialog form windows its form opened
};
