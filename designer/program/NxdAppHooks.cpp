// The call points of the start-up that the module-reading daemon, the crash
// report and the plug-in loading fill.
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdCrashDialog.h"
#include "NxdDaemonDialogs.h"
#include "NxdProtocolModules.h"

// "-daemon" on the command line: ran is set, the daemon dialog has run, and
// the program ends without a main window.
BOOL CNxd320App::RunDaemonIfAsked(BOOL& ran) {
  ran = ::RunDaemonIfAsked(m_lpCmdLine) ? TRUE : FALSE;
  return FALSE;
}

// The application receives the crash handler's reports.
void CNxd320App::InstallCrashReceiver() { CExceptionHandler::SetReceiver(this); }

void CNxd320App::ReportCrash(std::wstring report) { NxdReportCrash(report); }

// Protocol modules are loaded when a project opens (the explorer asks the
// frame, NxdFrameBarHost::LoadProtocolModules, for the project's Protocols);
// nothing is loaded at start-up.
void CNxd320App::LoadProtocolModules() {}

// The source-control adaptors found in the program folder replace the list
// of the options.
void CMainFrame::ScanScmAdaptors() { ScanScmAdaptorsAtStart(theApp.m_options); }
