// What the adaptors' window tests share: answering an adaptor's modal
// dialogs from inside their loops, a watchdog that closes a dialog nobody
// answered, reading and driving dialog controls, and files and folders of
// the running test.
#pragma once
#include "ScmPaths.h"
#include "ScmTestFiles.h"
#include "ScmTestWindows.h"

#include <VqTestSupport.h>

#include <functional>
#include <string>

namespace scmtest {

// Runs fn on the first visible top-level window of this process with the
// caption, from whatever message loop runs then (a modal loop included).
// When none appears while this thread's loops waited timeoutMs
// (vqtest::WaitClock: a tool that runs before the dialog does not count),
// Missed() tells so.
void OnWindow(const std::wstring& caption, std::function<void(HWND)> fn, DWORD timeoutMs = 20000);
// The captions that OnWindow waited for in vain since the last call.
std::wstring Missed();

// Ends every dialog of this thread still open once its loops waited for
// timeoutMs (vqtest::WaitClock), and from then on every one that opens
// until the watchdog goes, so that a dialog nobody answered fails the test
// instead of hanging it.
class DialogWatchdog {
 public:
  explicit DialogWatchdog(DWORD timeoutMs = 60000);
  ~DialogWatchdog();
  bool Fired() const;

 private:
  int m_generation;
};

// Clicks the dialog's button with the mouse at its place, once it is on the
// screen there, and pumps until the button took the click (what the click
// starts has run then). A button missing, hidden, disabled or not on the
// screen fails the test.
void Click(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);
std::wstring Text(HWND dialog, int id);
// Selects an entry of a combo box and tells the dialog.
void SelectCombo(HWND dialog, int id, int index);

CString ProgramFolder();  // the program folder (of the plug-ins), with a trailing backslash
std::string FileBytes(const CString& path);
void WriteFileText(const CString& path, const std::string& bytes);
void RemoveTree(const CString& folder);
// An empty folder named prefix + the running test's name in the temporary-files folder.
CString FreshFolder(LPCWSTR prefix);

}  // namespace scmtest
