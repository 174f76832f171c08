// Shared pieces of the CVS adaptor's tests: answering the adaptor's modal
// dialogs from inside their loops, a watchdog that closes a dialog nobody
// answered, and working copies made with the host's cvs through the relay.
#pragma once
#include "ScmPaths.h"
#include "ScmPeers.h"
#include "ScmPipeRunner.h"

#include <VqTestSupport.h>

#include <functional>
#include <string>

namespace cvstest {

// Runs fn on the first visible top-level window of this process with the
// caption, from whatever message loop runs then (a modal loop included).
// When none appears within timeoutMs, Missed() tells so.
void OnWindow(const std::wstring& caption, std::function<void(HWND)> fn, DWORD timeoutMs = 20000);
// The captions that OnWindow waited for in vain since the last call.
std::wstring Missed();

// Ends every dialog of this thread still open after the time-out, so that a
// dialog nobody answered fails the test instead of hanging it.
class DialogWatchdog {
 public:
  explicit DialogWatchdog(DWORD timeoutMs = 60000);
  ~DialogWatchdog();
  bool Fired() const;

 private:
  int m_generation;
};

void Click(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);
std::wstring Text(HWND dialog, int id);
// Selects an entry of a combo box and tells the dialog.
void SelectCombo(HWND dialog, int id, int index);
// A list view's rows, "|" after each first-column text.
std::wstring ListRows(HWND list);

// The repository's address for alice, with or without her password.
CString AliceRoot(bool withPassword = true);
// Runs the host's cvs (through the relay) in folder: "cvs -d <root> " + arguments.
// With a password in the root, the login comes first.
CString RunHostCvs(const CString& arguments, LPCWSTR folder, const CString& root = AliceRoot(false));
// cvs's login for alice (once per process).
void LoginAlice();
// A fresh checkout of module under folder (created); answers folder\module.
CString CheckOutModule(LPCWSTR module, const CString& folder);

CString CvsExePath();  // cvs.exe of the program folder
CString ProgramFolder();  // the program folder, with a trailing backslash
std::string FileBytes(const CString& path);
void WriteFileText(const CString& path, const std::string& bytes);
void RemoveTree(const CString& folder);
// An empty folder named prefix + the running test's name in the temporary-files folder.
CString FreshFolder(LPCWSTR prefix);

}  // namespace cvstest
