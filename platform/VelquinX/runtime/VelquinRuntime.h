// Velquin320U.exe: the runtime program. One frame that hosts one P control
// (the application) and one X control (its form), started on a project's
// Start XML as a launch file starts it.
#pragma once
#include <mfclayer.h>

#include <string>
#include <vector>

// The switches that matter to the program; the others are kept to be
// logged and left alone.
struct VelquinLaunch {
  CString key;         // -K
  CString startXml;    // -X
  CString form;        // -I: single-form mode with this form
  int width = 0;       // -Wd (client width; 0: the application's or 800)
  int height = 0;      // -Ht
  CString debug;       // -D "event:hwnd" of a debugger
  CString env;         // -EV
  std::vector<CString> ignored;  // "switch value" of the others
};

// Reads "-Switch value" pairs (switches without regard to case); a switch
// without a value takes the empty text.
VelquinLaunch VelquinParseLaunch(const std::vector<CString>& args);

class CVelquinFrame : public CWnd {
 public:
  explicit CVelquinFrame(const VelquinLaunch& launch) : m_launch(launch) {}
  // Makes the window and both controls and starts the application; FALSE
  // (the reason already shown) when it cannot.
  BOOL Start();
  // The close checks: P 15, X 45, P 9; TRUE when the application may end.
  BOOL CanClose();

 protected:
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  void OnXTitle(IDispatch* form, LPCWSTR text);
  void OnXTitle39(LPCWSTR text);
  void OnXEndApplication();
  void OnXClose(IDispatch* form, BOOL* handled);
  void OnXError(IDispatch* form, long code, LPCWSTR text);
  void OnPExit();
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  CSize ClientSize();
  void Refuse(const CString& text);

  VelquinLaunch m_launch;
  CString m_frameName;  // P 12's answer (the key when it has none)
  CWnd m_p, m_x;
  IUnknown* m_shared = nullptr;
  BOOL m_closing = FALSE;
};
