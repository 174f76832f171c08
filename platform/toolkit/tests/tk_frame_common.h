// Shared pieces of the toolkit's frame tests: the application, documents,
// children and a frame with command bars, panes and document tabs.
#pragma once
#include <tk/toolkit.h>
#include <VqTestSupport.h>
#include "tk_frame_ids.h"
#include <functional>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace tkframe {

// Pumps through the framework (pre-translation included) until cond holds.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs = 3000);
// The idle update, as the message loop runs it.
void RunIdle();
void UseTestProfile();

// One recorded notification of the panes, the tab strip or the task panel.
struct Note {
  UINT message;
  WPARAM code;
  UINT id;  // the pane's id, the tab message's mouse message, ...
};

class CTestChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CTestChild)
 public:
  CString tabText;  // answered to the tab text message when not empty
 protected:
  afx_msg LRESULT OnTabText(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

// The test frame: menu 300 with its hook, toolbars "Main" (300) and
// "Second" (301), keys 300, the status bar; panes and tabs when asked.
class CTestFrame : public CXTPMDIFrameWnd {
  DECLARE_DYNCREATE(CTestFrame)
 public:
  static BOOL withBars;   // command bars and status bar at creation
  std::vector<UINT> commands;  // handled commands in order
  std::vector<Note> notes;
  LRESULT tabMouseAnswer = 0;  // the answer to the tab strip's mouse message
  int barsMade = 0;            // windows made for panes on show-window
  CXTPDockingPaneManager panes;
  CXTPTabClientWnd tabs;
  CXTPStatusBar status;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void CreateSixPanes();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg LRESULT OnCreateControl(WPARAM, LPARAM);
  afx_msg LRESULT OnPaneNotify(WPARAM, LPARAM);
  afx_msg LRESULT OnTabMouse(WPARAM, LPARAM);
  afx_msg LRESULT OnTaskPanel(WPARAM, LPARAM);
  afx_msg void OnUpdateNew(CCmdUI* ui) { ui->Enable(FALSE); }
  afx_msg void OnUpdateSave(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetCheck(1);
  }
  afx_msg void OnNothing() {}
  DECLARE_MESSAGE_MAP()
};

// Makes a frame (shown, client size cx by cy) as the main window.
CTestFrame* MakeFrame(int cx = 900, int cy = 640);
// Closes it and forgets it as the main window.
void EndFrame(CTestFrame*& frame);
// A child of the document template id (IDR_TKDOC or IDR_TKOTHERDOC), titled.
CMDIChildWnd* OpenChild(UINT templateId, LPCWSTR title);

}  // namespace tkframe
