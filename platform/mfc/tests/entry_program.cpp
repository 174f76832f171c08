// A program on the exe entry library: its exit code reports what its
// application object saw at start-up (0 when all was right).
#include <mfclayer.h>
#include "mfclayer/wnd.h"
#include "test_ids.h"

namespace {

class CEntryApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    HINSTANCE self = reinterpret_cast<HINSTANCE>(&__ImageBase);
    if (AfxGetApp() != this) m_result |= 1;
    if (AfxGetModuleState() != AfxGetStaticModuleState() || AfxGetModuleState() != AfxGetAppModuleState())
      m_result |= 2;
    if (AfxGetInstanceHandle() != self || AfxGetResourceHandle() != self || m_hInstance != self) m_result |= 4;
    CString text;
    if (!text.LoadString(IDS_CLASH) || text != L"clash from the program") m_result |= 8;
    if (AfxFindResourceHandle(MAKEINTRESOURCEW(IDD_CLASH), RT_DIALOG) != self) m_result |= 16;
    return FALSE;  // ends the program with ExitInstance's code
  }
  int ExitInstance() override { return m_result; }

 private:
  int m_result = 0;
};

CEntryApp theApp;

}  // namespace
