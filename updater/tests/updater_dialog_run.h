// One modal run of the updater dialog in the test process, with every
// message box answered and recorded, a time-out that ends a hung run, and
// the texts the dialog showed on the way.
#pragma once

#include <gtest/gtest.h>

#include "NxdUpdaterDlg.h"
#include "updater_test_util.h"

#include <VqTestSupport.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace updtest {

// The folder of the test programs (screenshots go there).
inline std::wstring TestProgramFolder() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L'\\'));
}

// Notes every status text that the dialog shows.
class RecordingDlg : public CNxdUpdaterDlg {
 public:
  using CNxdUpdaterDlg::CNxdUpdaterDlg;
  std::vector<std::wstring> statuses;

 protected:
  void UpdateControls() override {
    if (statuses.empty() || statuses.back() != (LPCWSTR)GetStatusText()) statuses.push_back((LPCWSTR)GetStatusText());
    CNxdUpdaterDlg::UpdateControls();
  }
};

struct DialogRun {
  // button answers every message box; closeRounds bounds the WM_CLOSE rounds;
  // during(dialog) runs once, delayMs into the run; cwd is the current folder
  // for the run when not empty.
  DialogRun(const Qz_RunnerHelper& switches, const ProgramFolder& folder, int button = IDOK, int closeRounds = 50,
            std::function<void(CNxdUpdaterDlg&)> during = nullptr, DWORD delayMs = 0, const std::wstring& cwd = L"") {
    wchar_t oldCwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, oldCwd);
    if (!cwd.empty()) SetCurrentDirectoryW(cwd.c_str());
    vqtest::MessageBoxAnswerer answerer(button);
    RecordingDlg dlg(switches, folder.Path().c_str());
    dlg.SetCloseRounds(closeRounds);
    auto alive = std::make_shared<CNxdUpdaterDlg*>(&dlg);
    auto timedOut = std::make_shared<bool>(false);
    vqtest::CallLater(60000, [alive, timedOut] {
      if (*alive && (*alive)->m_hWnd) {
        *timedOut = true;
        (*alive)->EndDialog(-5);
      }
    });
    if (during)
      vqtest::CallLater(delayMs, [alive, during] {
        if (*alive && (*alive)->m_hWnd) during(**alive);
      });
    result = dlg.DoModal();
    *alive = nullptr;
    if (!cwd.empty()) SetCurrentDirectoryW(oldCwd);
    EXPECT_FALSE(*timedOut) << "the updater dialog did not end";
    boxes = answerer.Answered();
    status = (LPCWSTR)dlg.GetStatusText();
    statuses = dlg.statuses;
    completed = dlg.IsCompleted() != FALSE;
    finished = dlg.IsFinished() != FALSE;
    errorSeen = dlg.IsErrorSeen() != FALSE;
    designerStarts = dlg.GetDesignerStarts();
    splashLoaded = dlg.GetSplash().IsLoaded() != FALSE;
    splashPixels = dlg.GetSplash().GetPixelSize();
    splashPath = dlg.GetSplash().GetPath();
  }
  bool Showed(const std::wstring& text) const {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  }

  INT_PTR result = -1;
  std::vector<vqtest::AnsweredBox> boxes;
  std::wstring status;
  std::vector<std::wstring> statuses;
  bool completed = false, finished = false, errorSeen = false, splashLoaded = false;
  int designerStarts = 0;
  CSize splashPixels;
  CString splashPath;
};

}  // namespace updtest
