// The call points of the start-up that the module-reading daemon, the crash
// report and the plug-in loading fill. Until they do, each does nothing.
#include "MainFrm.h"
#include "NxdApp.h"

// "-daemon" on the command line: ran is set and the result ends InitInstance.
BOOL CNxd320App::RunDaemonIfAsked(BOOL& ran) {
  ran = FALSE;
  return FALSE;
}

// The application receives the crash handler's reports.
void CNxd320App::InstallCrashReceiver() {}

void CNxd320App::ReportCrash(std::wstring) {}

// The protocol modules named by the options' adaptor list.
void CNxd320App::LoadProtocolModules() {}

// The source-control adaptors found in the program folder replace the list
// of the options.
void CMainFrame::ScanScmAdaptors() {}
