// Shared pieces of the frame, document and view tests: the application
// object, a log of the handlers reached, pumping through the layer.
#pragma once
#include <mfclayer.h>
#include <VqTestSupport.h>
#include "dlg_test_util.h"
#include "frame_test_ids.h"
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << CStringA(s).GetString() << '"'; }

namespace frametest {

using dlgtest::PumpLayerUntil;

// Who handled a command, in order.
extern std::vector<std::wstring> g_log;
// Who was asked for ID_R_NONE (the route with no handler), in order.
extern std::vector<std::wstring> g_asked;
void Note(const wchar_t* who);
// Notes who is asked for ID_R_NONE as a command (not an update, not a query).
void NoteAsked(const wchar_t* who, UINT id, int code, AFX_CMDHANDLERINFO* info);
// Removes the WM_QUIT that the end of a main window posts.
void DrainQuit();
// Runs the idle update once, as the message loop does.
void RunIdle();

class CFrameTestApp : public CWinApp {
 public:
  CFrameTestApp() : CWinApp(L"FrameTests") {}
  DWORD_PTR helpData = 0;
  UINT helpCommand = 0;
  int helpCalls = 0;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  // Records the help request instead of starting the help viewer.
  void WinHelp(DWORD_PTR data, UINT command) override {
    helpData = data;
    helpCommand = command;
    helpCalls++;
  }

 protected:
  afx_msg void OnApp() { Note(L"app"); }
  afx_msg BOOL OnCopy(UINT) {
    Note(L"app");
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

CFrameTestApp& App();

}  // namespace frametest
