// Shared pieces of the Harvest adaptor's tests.
#include "harvest_test_support.h"
#include "ScmPaths.h"
#include "ScmRegistry.h"
#include "ScmTestFiles.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

// The runner's report file of the test program goes here.
const wchar_t* ScmTempFilesFolderName() { return L"HarvestTestFiles"; }

namespace hvtest {

// Root of the tests' settings. SetUp and TearDown delete this key with everything below it, so it
// must never name a key that holds anything else. Load hands it to the host as the registry key,
// and SettingsKey appends the part below it.
const wchar_t kTestKey[] = L"Software\\VelquinTests\\Harvest";

namespace {

// Doubles the backslash as well, so that Unescape can tell a tab (written as a backslash and t)
// from text that really holds a backslash followed by a t. No raw tab or line end is left to break
// up a tab-separated line.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// An empty text becomes "-" and any other gets a leading "=", so a text that is itself "-" goes
// out as "=-" and cannot be taken for an empty one.
std::string Field(const std::string& text) { return text.empty() ? std::string("-") : "=" + Escape(text); }

// Reverses Escape. A backslash before any other character yields that character, and a lone
// backslash at the very end is kept as it is.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits first and unescapes each field afterwards, so an escaped tab inside a field does not
// separate. Empty fields are kept: two tabs in a row give an empty field between them, and an
// empty line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Works only while a test is running, since GoogleTest has no current test info outside one. The
// result serves as a folder name, as in "HarvestTest-Name".
CString TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return Wide(std::string(info->test_suite_name()) + "-" + info->name());
}

}  // namespace

// The empty line after the last record matters too: HarvestSplitRows takes a record without one
// for unfinished and drops it. One record of A=1 and B=2 gives "A = 1", "B = 2" and an empty line.
std::string Rows(std::initializer_list<Record> records) {
  std::string text;
  for (const Record& record : records) {
    for (const auto& column : record) text += column.first + " = " + column.second + "\n";
    text += "\n";
  }
  return text;
}

// The fields that do not matter are filled with "f1", "f2" and so on, which makes a mix-up of
// positions show in a failed comparison. The closing line keeps the output at two lines or more
// even without entries, because HarvestSignatureHeader refuses a header line that stands alone.
std::string Signature(const std::string& repositoryPath, const std::string& versionId,
                      std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string first;
  for (int field = 1; field <= 14; ++field) {
    if (field > 1) first += "\t";
    first += field == 7 ? repositoryPath : field == 10 ? versionId : "f" + std::to_string(field);
  }
  std::string text = first + "\n";
  for (const auto& entry : entries) text += "\t" + entry.first + "\t" + entry.second + "\n";
  return text + "end of signature\n";
}

// The first call only measures. The length is passed explicitly, so no terminating null is counted
// or written into the result.
std::string Utf8(const CString& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  if (n) WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), &out[0], n, nullptr, nullptr);
  return out;
}

// The counterpart of Utf8. ReleaseBuffer gets the length because the conversion writes no
// terminating null that it could search for.
CString Wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
  CString out;
  wchar_t* buffer = out.GetBuffer(n);
  if (n) MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), buffer, n);
  out.ReleaseBuffer(n);
  return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". The part must not be
// empty, because the search moves on by its length.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::vector<Call> CallsOf(const std::vector<Call>& calls, const std::string& tool) {
  std::vector<Call> out;
  for (const Call& call : calls)
    if (tool.empty() || call.tool == tool) out.push_back(call);
  return out;
}

std::string Describe(const std::vector<Call>& calls) {
  std::string text;
  for (const Call& call : calls) text += "\n  " + call.tool + " " + call.args + (call.sql.empty() ? "" : " {" + call.sql + "}");
  return text;
}

// Callers append names directly, so the folder has to end with a backslash.
CString TestFolder() { return ScmHostProgramFolder(); }

// ---------------------------------------------------------------------------
// The fixture

void HarvestTest::SetUp() {
  // TearDown does this too, but a run that was broken off leaves its key behind.
  RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
  work = ScmWithBackslash(TestFolder() + L"harvest-work\\" + TestName());
  RemoveTree(work);
  SHCreateDirectory(nullptr, work);
  // Unlike the work area, this folder is the same for every test, so tests of one program folder
  // must not run at the same time: each would replace the other's rules and logs.
  standinDir = TestFolder() + L"harvest-standin";
  RemoveTree(standinDir);
  // CreateDirectoryW makes one level at a time, so the parent comes first. SetRules below needs
  // the inner folder to exist.
  CreateDirectoryW(standinDir, nullptr);
  CreateDirectoryW(standinDir + L"\\harvest", nullptr);
  // Set in this process's own environment, from which the child processes it starts inherit by
  // default.
  SetEnvironmentVariableW(L"QZ_STANDIN_DIR", standinDir);
  SetEnvironmentVariableW(L"HARVESTHOME", TestFolder() + L"harvest-home");
  SetRules({});
  boxes = std::make_unique<vqtest::MessageBoxAnswerer>(IDOK);
}

// The adaptor goes first, while message boxes are still being answered, so a box shown during
// unloading cannot hang the run. The key is deleted once no adaptor is left to write to it.
void HarvestTest::TearDown() {
  Unload();
  boxes.reset();
  RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
}

// Writes the whole file anew, one tab-separated line per rule. A rule for hco with pattern "*",
// exit 1, no output and log "x" becomes the fields hco, *, 1, - and =x. Only output and log are
// escaped, so the other texts must hold no raw tab or line end.
void HarvestTest::SetRules(const std::vector<Rule>& rules, bool strict) {
  std::string text = "# rules of " + Utf8(TestName()) + "\n";
  for (const Rule& r : rules) {
    text += r.tool + "\t" + r.pattern + "\t" + std::to_string(r.exit) + "\t" + Field(r.output) + "\t" + Field(r.log);
    if (!r.options.empty()) text += "\t" + r.options;
    text += "\n";
  }
  if (!strict) text += "*\t*\t0\t-\t-\n";
  scmtest::WriteBytes(standinDir + L"\\harvest\\rules.tsv", text);
}

// The tab-separated lines of one of the stand-in's logs (none when it is missing).
static std::vector<std::vector<std::string>> LogLines(const CString& path) {
  std::vector<std::vector<std::string>> lines;
  std::string text = scmtest::ReadBytes(path);
  // ReadBytes reports an absent file with this text. A log that was not written yet means no
  // calls, not an error.
  if (text == "<missing>") return lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // On a last line without a line end the length is far too large, and substr then cuts it to
    // the rest of the text.
    lines.push_back(SplitTabs(text.substr(start, end - start)));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The fields of a log line are tool, arguments, working folder, matched rule and, for some calls,
// the SQL text. Lines with fewer than four fields are skipped.
std::vector<Call> HarvestTest::Calls() const {
  std::vector<Call> calls;
  for (const std::vector<std::string>& f : LogLines(standinDir + L"\\harvest\\calls.log"))
    if (f.size() >= 4) calls.push_back(Call{f[0], f[1], f[2], f[3], f.size() > 4 ? f[4] : std::string()});
  return calls;
}

std::vector<std::string> HarvestTest::LoginPasswords() const {
  std::vector<std::string> passwords;
  for (const std::vector<std::string>& f : LogLines(standinDir + L"\\harvest\\logins.log"))
    if (f.size() == 2) passwords.push_back(f[1]);
  return passwords;
}

// Leaves the rules in place, so a test can look at the calls of one step alone. A log that does
// not exist yet makes DeleteFileW fail, which does not matter here.
void HarvestTest::ClearCalls() const {
  DeleteFileW(standinDir + L"\\harvest\\calls.log");
  DeleteFileW(standinDir + L"\\harvest\\logins.log");
}

CString HarvestTest::SettingsKey() const { return CString(kTestKey) + L"\\Harvest\\Setting"; }

CString HarvestTest::ReadSetting(LPCWSTR name) const {
  CScmRegKey key(HKEY_CURRENT_USER, SettingsKey(), FALSE);
  return ReadRegString(key, name);
}

// The settings are written before the host loads the plug-in, because host.Load also runs
// Initialize. Without context the key stays as SetUp left it, deleted. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; after a failed load the result
// is null.
CNxdScmAdpHarvest* HarvestTest::Load(bool withContext) {
  if (withContext) {
    CScmRegKey setting(HKEY_CURRENT_USER, SettingsKey(), TRUE);
    WriteRegString(setting, REG_SZ, L"User", L"alice");
    WriteProtectedRegBinary(setting, L"Password", L"s3cret-pw");
    WriteRegString(setting, REG_SZ, L"Broker Name", L"broker1");
    WriteRegString(setting, REG_SZ, L"Pw Saved", L"TRUE");
    WriteRegString(setting, REG_SZ, L"Working Dir", ScmWithoutBackslash(work + L"ws"));
    WriteRegString(setting, REG_SZ, L"Project", L"Env");
    WriteRegString(setting, REG_SZ, L"State", L"Development");
    WriteRegString(setting, REG_SZ, L"Package", L"PKG-1");
    WriteRegString(setting, REG_SZ, L"View", L"Dev View");
    WriteRegString(setting, REG_SZ, L"View ID", L" 10 , 21 ");
    WriteRegString(setting, REG_SZ, L"REP_ID", L"100");
    WriteRegString(setting, REG_SZ, L"CheckoutProc", L"Check Out for Update");
    WriteRegString(setting, REG_SZ, L"CheckoutProc4Browse", L"Check Out for Browse");
    CreateDirectoryW(work + L"ws", nullptr);
  }
  // The plug-ins are looked for one level above the test program's folder.
  EXPECT_TRUE(host.Scan(ScmWithoutBackslash(TestFolder() + L".."), L"Harvest"));
  EXPECT_TRUE(host.Load(L"Harvest", kTestKey));
  adaptor = static_cast<CNxdScmAdpHarvest*>(host.Adaptor());
  return adaptor;
}

// The host frees the adaptor, so the fixture's pointer is cleared with it. A second call, as from
// TearDown after a test's own, does nothing more.
void HarvestTest::Unload() {
  host.Unload();
  adaptor = nullptr;
}

CString HarvestTest::Folder(LPCWSTR relative, bool signature) {
  CString folder = ScmWithoutBackslash(work + relative);
  SHCreateDirectory(nullptr, folder);
  if (signature) scmtest::WriteBytes(folder + L"\\harvest.sig", "signature\r\n");
  return folder;
}

// The read-only attribute comes last, since a read-only file cannot be opened for writing.
CString HarvestTest::WriteFile(LPCWSTR relative, const std::string& bytes, bool readOnly) {
  CString path = work + relative;
  SHCreateDirectory(nullptr, ScmFolderPart(path));
  scmtest::WriteBytes(path, bytes);
  if (readOnly) SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY);
  return path;
}

std::string HarvestTest::ReadFile(LPCWSTR relative) const { return scmtest::ReadBytes(work + relative); }

// True for folders as well as files.
bool HarvestTest::Exists(LPCWSTR relative) const {
  return GetFileAttributesW(work + relative) != INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------------------
// Windows

std::unique_ptr<vqtest::DialogDriver> Drive(const std::wstring& caption, std::function<void(HWND)> step,
                                            DWORD timeoutMs) {
  vqtest::WindowQuery query;
  query.caption = caption;
  // The window class of standard Windows dialogs, which keeps other windows with the same caption
  // from matching.
  query.className = L"#32770";
  return std::make_unique<vqtest::DialogDriver>(query, std::move(step), timeoutMs);
}

void Click(HWND dialog, int id) { scmtest::Click(dialog, id); }

void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

std::wstring Text(HWND dialog, int id) { return vqtest::WindowText(GetDlgItem(dialog, id)); }

std::wstring ComboEntries(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  std::wstring all;
  int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT is not told the size of the buffer, so entries must stay shorter than 512
    // characters.
    wchar_t text[512] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
    all += text;
    all += L"|";
  }
  return all;
}

// CB_SETCURSEL sends no notification to the parent, so the dialog would not notice the choice
// without the WM_COMMAND sent by hand. When no entry has the text, the index is -1: the selection
// is cleared and the dialog is still notified.
void ChooseCombo(HWND dialog, int id, const std::wstring& text) {
  HWND combo = GetDlgItem(dialog, id);
  int index = (int)SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
  SendMessageW(combo, CB_SETCURSEL, index, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), (LPARAM)combo);
}

void SelectRows(HWND list, std::initializer_list<int> rows) {
  // Index -1 addresses all rows, so an earlier selection does not add to the new one. With an
  // empty list of rows this leaves nothing selected.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (int row : rows) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

namespace {

std::wstring ItemPath(HWND tree, HTREEITEM item, const std::wstring& prefix) {
  std::wstring text = scmtest::TreeItemText(tree, item);
  return prefix.empty() ? text : prefix + L"\\" + text;
}

// Goes through the siblings in a loop and into the children by recursion, writing a parent before
// its children: "Env|Env\src|Env\src\a.xml|".
void Walk(HWND tree, HTREEITEM item, const std::wstring& prefix, std::wstring& out) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    std::wstring path = ItemPath(tree, item, prefix);
    out += path + L"|";
    Walk(tree, TreeView_GetChild(tree, item), path, out);
  }
}

// Walks in the same order as Walk and builds paths the same way, so a path printed by TreePaths
// can be looked up here. Case counts, and of several equal paths the first is returned.
HTREEITEM Find(HWND tree, HTREEITEM item, const std::wstring& prefix, const std::wstring& wanted) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    std::wstring path = ItemPath(tree, item, prefix);
    if (path == wanted) return item;
    if (HTREEITEM found = Find(tree, TreeView_GetChild(tree, item), path, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

std::wstring TreePaths(HWND tree) {
  std::wstring out;
  Walk(tree, TreeView_GetRoot(tree), L"", out);
  return out;
}

HTREEITEM FindTreeItem(HWND tree, const std::wstring& path) { return Find(tree, TreeView_GetRoot(tree), L"", path); }

bool Capture(HWND window, LPCWSTR fileName) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The screen shows what was drawn once the thread's messages ran.
  vqtest::PumpFor(200);
  return vqtest::CaptureWindowPng(window, (TestFolder() + fileName).GetString());
}

// Compares the file name without a folder, in any case. False also when the process list cannot be
// read.
bool ProcessRuns(const wchar_t* exeName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    found = _wcsicmp(entry.szExeFile, exeName) == 0;
  CloseHandle(snapshot);
  return found;
}

}  // namespace hvtest
