// Shared pieces of the Harvest adaptor's tests: the stand-in tools' rules
// and their record of calls, the adaptor loaded through the host, a fresh
// work area, and driving the adaptor's dialogs.
#pragma once
#include "HarvestAdaptor.h"
#include "ScmHost.h"
#include "ScmDialogTests.h"
#include "ScmTestWindows.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hvtest {

// One rule of the stand-in: tool, pattern, exit code, output, log, options.
// Texts are literal (written with the stand-in's escapes).
struct Rule {
  std::string tool;
  std::string pattern;
  int exit = 0;
  std::string output;
  std::string log;
  std::string options;
};

// One recorded call.
struct Call {
  std::string tool;
  std::string args;
  std::string cwd;
  std::string rule;
  std::string sql;
};

// hsql's records: "COLUMN = value" lines, an empty line after each record.
using Record = std::vector<std::pair<std::string, std::string>>;
std::string Rows(std::initializer_list<Record> records);
// hsigget -t for one file or folder: the 14-field line (7th the repository
// path, 10th the version id), then one line per entry: tab, name, tab, status.
std::string Signature(const std::string& repositoryPath, const std::string& versionId,
                      std::initializer_list<std::pair<std::string, std::string>> entries = {});

std::string Utf8(const CString& text);
CString Wide(const std::string& text);
bool Contains(const std::string& text, const std::string& part);
size_t Count(const std::string& text, const std::string& part);

// The calls of one tool (all when empty).
std::vector<Call> CallsOf(const std::vector<Call>& calls, const std::string& tool = std::string());
std::string Describe(const std::vector<Call>& calls);

// The fixture: a fresh stand-in folder and work area, HARVESTHOME on the
// stand-in's client home, the adaptor loaded through the host with a
// settings key of the tests, every message box answered with OK.
class HarvestTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the rules (a catch-all that answers nothing comes last unless
  // strict).
  void SetRules(const std::vector<Rule>& rules, bool strict = false);
  std::vector<Call> Calls() const;
  // The passwords that the tools read after -pw, one per call with one.
  std::vector<std::string> LoginPasswords() const;
  void ClearCalls() const;

  // Scans the program folder and loads the adaptor; the login and context
  // preset so that no dialog asks for them.
  CNxdScmAdpHarvest* Load(bool withContext = true);
  void Unload();

  // A folder of the work area (created), with a signature file when asked.
  CString Folder(LPCWSTR relative, bool signature = true);
  CString WriteFile(LPCWSTR relative, const std::string& bytes, bool readOnly = false);
  std::string ReadFile(LPCWSTR relative) const;
  bool Exists(LPCWSTR relative) const;

  CString SettingsKey() const;  // the adaptor's "Setting" key
  CString ReadSetting(LPCWSTR name) const;

  CScmHost host;
  CNxdScmAdpHarvest* adaptor = nullptr;
  CString work;         // the work area, with a trailing backslash
  CString standinDir;   // QZ_STANDIN_DIR
  std::unique_ptr<vqtest::MessageBoxAnswerer> boxes;
};

extern const wchar_t kTestKey[];  // the tests' settings root below HKEY_CURRENT_USER

// A path of the program folder's tests folder.
CString TestFolder();
using scmtest::RemoveTree;

// Drives the dialog with the caption once it is up (ending it after the
// time-out), from inside whatever modal loop runs then.
std::unique_ptr<vqtest::DialogDriver> Drive(const std::wstring& caption, std::function<void(HWND)> step,
                                            DWORD timeoutMs = 20000);
void Click(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);
std::wstring Text(HWND dialog, int id);
// The entries of a combo box, "|" after each.
std::wstring ComboEntries(HWND dialog, int id);
// Selects the entry with the text and tells the dialog the choice is made.
void ChooseCombo(HWND dialog, int id, const std::wstring& text);
using scmtest::ListRows;
void SelectRows(HWND list, std::initializer_list<int> rows);
// The tree's items depth first as "path|", children indented by their path.
std::wstring TreePaths(HWND tree);
HTREEITEM FindTreeItem(HWND tree, const std::wstring& path);
// Paints the window now and writes its image to the tests' folder.
bool Capture(HWND window, LPCWSTR fileName);
// Whether a process of this name (like "haccess.exe") runs.
bool ProcessRuns(const wchar_t* exeName);

}  // namespace hvtest
