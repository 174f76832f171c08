// What the adaptors' window tests share: answering an adaptor's modal
// dialogs from inside their loops, a watchdog that closes a dialog nobody
// answered, reading and driving dialog controls, and files and folders of
// the running test.
#pragma once
#include "ScmPaths.h"
#include "ScmTestFiles.h"

#include <VqTestSupport.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scmtest {

// Runs fn on the first visible top-level window of this process with the
// caption, from whatever message loop runs then (a modal loop included).
// When none appears within timeoutMs, Missed() tells so.
void OnWindow(const std::wstring& caption, std::function<void(HWND)> fn, DWORD timeoutMs = 20000);
// The captions that OnWindow waited for in vain since the last call.
std::wstring Missed();

// While it exists, answers every message box of this thread with the chosen
// button from inside the box's own loop (so that its text is complete when it
// is read), and keeps the boxes' texts in their order.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int button = IDOK);
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  void SetButton(int button);
  int Count() const { return (int)m_texts->size(); }
  const std::vector<std::wstring>& Texts() const { return *m_texts; }
  std::wstring LastText() const { return m_texts->empty() ? std::wstring() : m_texts->back(); }

 private:
  std::shared_ptr<int> m_button;
  std::shared_ptr<std::vector<std::wstring>> m_texts;
  std::shared_ptr<bool> m_alive;
};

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

CString ProgramFolder();  // the program folder (of the plug-ins), with a trailing backslash
std::string FileBytes(const CString& path);
void WriteFileText(const CString& path, const std::string& bytes);
void RemoveTree(const CString& folder);
// An empty folder named prefix + the running test's name in the temporary-files folder.
CString FreshFolder(LPCWSTR prefix);

}  // namespace scmtest
