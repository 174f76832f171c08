// The form script the debugger's tests run, in the designer's own debug
// route and through the simulator, and the main frame's debug state they read.
#pragma once
#include <VqTestSupport.h>

#include <string>
#include <utility>
#include <vector>

#include "MainFrm.h"
#include "NxdBarMessage.h"
#include "NxdDebugControl.h"
#include "NxdTreeView.h"

namespace debugtest {

// The form's script; the comments give the line numbers the test uses.
inline constexpr char kScript[] =
    "var g = 7;\n"                          // 1
    "trace('start');\n"                     // 2
    "function inner(n) {\n"                 // 3
    "  var k = n * 2;\n"                    // 4
    "  return k + 1;\n"                     // 5
    "}\n"                                   // 6
    "function outer(x, y) {\n"              // 7
    "  var a = 5;\n"                        // 8
    "  var r = inner(x);\n"                 // 9
    "  trace('r is ' + r);\n"               // 10
    "  return inner(r) + a;\n"              // 11
    "}\n"                                   // 12
    "var total = outer(1, 'two');\n"        // 13
    "trace('total is ' + total);\n"         // 14
    "Edit0.Text = 'total ' + total;\n"      // 15
    "trace(Edit0.Text);\n";                 // 16

// The main frame's debug run as the tests drive and read it.
struct FrameDebug {
  static CNxdTreeView* Tree() { return g_pMainFrame->GetProjectBar().GetApplicationsTree(); }
  static NxdFrameDebug& Debug() { return g_pMainFrame->GetDebug(); }
  static void Command(UINT id) { g_pMainFrame->SendMessage(WM_COMMAND, id); }
  static bool WaitStop(int line) {
    return vqtest::PumpUntil(
        [&] { return Debug().GetLinkState() == QZDEBUG_STATE_STOPPED && g_pMainFrame->GetDebugRunState() == 200 &&
                     Debug().GetStopLine() == line; },
        30000);
  }
  static bool WaitEnd() {
    return vqtest::PumpUntil([] { return Debug().GetLinkState() == 0 && g_pMainFrame->GetDebugRunState() == 0; },
                             30000);
  }
  static std::vector<std::pair<std::wstring, std::wstring>> Rows(CNxdGridWnd& grid) {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
      rows.push_back({grid.GetCellText(r, 0).GetString(), grid.GetCellText(r, 1).GetString()});
    return rows;
  }
  static std::wstring Pane(int index) {
    CString text;
    g_pMainFrame->GetOutputBar()->GetPane(index)->GetText(text);
    return std::wstring(text.GetString());
  }
};

}  // namespace debugtest
