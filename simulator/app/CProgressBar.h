// A progress control over one pane of its owner's status bar: shown while
// the owner's runtime control is busy, then the pane gets its text back.
#pragma once
#include <mfclayer.h>

class CProgressBar : public CProgressCtrl {
 public:
  ~CProgressBar() override;
  // The owner's status bar (its descendant with the status-bar id) must be
  // a CStatusBar; FALSE without one.
  BOOL ShowInPane(CWnd* owner, LPCWSTR message, int size, int maximum, BOOL smooth, int pane);
  void SetRange(int lower, int upper, int step);
  int SetPos(int position);
  int SetStep(int step);
  int StepIt();
  // Hidden when the time has passed, and the pane's text given back.
  void HideAfter(UINT milliseconds);
  void Relayout();
  // Hidden, and the pane's text given back.
  void Dismiss();
  CStatusBar* StatusBar() const;

  // While the owner's runtime control is busy: shown at 0 in pane 1 of the
  // owner's status bar and stepped every 100 ms; at the end full, then
  // hidden 20 ms later. A counting owner (a form window) acts only on the
  // first begin and the last end; FALSE when there is no status bar.
  BOOL BeginBusy(CWnd* owner, BOOL counting);
  void EndBusy();
  int BusyDepth() const { return m_busy; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL GiveTextBack();

  int m_size = 100, m_pane = 1;
  CString m_message, m_previousText;
  CRect m_last;
  CWnd* m_owner = nullptr;
  int m_busy = 0;
  BOOL m_counting = FALSE;
};
