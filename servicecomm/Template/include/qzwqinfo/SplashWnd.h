// QzSplashWnd: the start-up splash, a borderless popup with a bitmap and one
// status line, which pumps the thread's messages itself.
#pragma once
#include <mfclayer.h>
#include "qzwqinfo/export.h"

class QZWQINFO_API QzSplashWnd : public CWnd {
 public:
  QzSplashWnd();
  QzSplashWnd(CWnd* parent, UINT bitmapId);
  virtual ~QzSplashWnd();

  static BOOL RegisterSplashWndClass();
  BOOL Create(CWnd* parent, UINT bitmapId);
  // A new text waits until the one before has been up for kStepShownMs;
  // so does DestroyWindow for the last one.
  void SetStatusText(LPCWSTR text);
  static constexpr DWORD kStepShownMs = 100;
  // Processes the waiting messages; with idle also the application's idle work.
  void PassMsgLoop(BOOL idle);
  virtual BOOL DestroyWindow() override;

  const CString& GetStatusText() const { return m_strStatus; }
  int GetBitmapWidth() const { return m_nWidth; }
  int GetBitmapHeight() const { return m_nHeight; }

 protected:
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  afx_msg void OnPaint();
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnClose();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  CBitmap m_bitmap;
  int m_nWidth = 0;
  int m_nHeight = 0;
  CString m_strStatus;
  ULONGLONG m_stepShownAt = 0;  // performance counter when the status text now up was shown; 0: none

 private:
  void WaitForStepShown();
};
