// The application object of the frame tests and the shared helpers.
#include "frame_test_util.h"

namespace frametest {

std::vector<std::wstring> g_log;
std::vector<std::wstring> g_asked;

void Note(const wchar_t* who) { g_log.push_back(who); }

void NoteAsked(const wchar_t* who, UINT id, int code, AFX_CMDHANDLERINFO* info) {
  if (id == ID_R_NONE && code == CN_COMMAND && !info) g_asked.push_back(who);
}

void DrainQuit() {
  MSG msg;
  // The filter from WM_QUIT to WM_QUIT leaves other messages in the queue; the loop ends when no
  // quit message is left.
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void RunIdle() {
  // A count of 0 marks the first idle step, the one in which the framework updates bars and
  // frames.
  App().OnIdle(0);
}

BEGIN_MESSAGE_MAP(CFrameTestApp, CWinApp)
  ON_COMMAND(ID_R_APP, &CFrameTestApp::OnApp)
  ON_COMMAND(ID_R_ALL, &CFrameTestApp::OnApp)
  ON_COMMAND(ID_R_DOC_CHILD_APP, &CFrameTestApp::OnApp)
  ON_COMMAND(ID_R_FRAME_APP, &CFrameTestApp::OnApp)
  ON_COMMAND_EX(ID_EDIT_COPY, &CFrameTestApp::OnCopy)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CFrameTestApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // Noted before the base class looks for a handler, so g_asked holds the order of entry.
  NoteAsked(L"app", id, code, info);
  return CWinApp::OnCmdMsg(id, code, extra, info);
}

CFrameTestApp theApp;
CFrameTestApp& App() { return theApp; }

}  // namespace frametest
