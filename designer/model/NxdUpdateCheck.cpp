/*
 * Decides whether a newer designer is on offer and, once the user agrees, starts the updater
 * program. NxdStartupUpdate::Run drives the sequence: the options gate it, CheckForUpdate
 * downloads the update information and compares it with the locally recorded version, and
 * StartUpdater builds the command and opens it. The program folder and update URL given to the
 * constructor serve both halves, so the address checked is also the one handed to the updater.
 * Download, opening, failure report and question are virtual, so a derived class can replace each
 * without changing the decisions.
 */
#include "NxdUpdateCheck.h"

#include <shellapi.h>

#include <qz/QzBaseLib.h>
#include <qz/QzDataset.h>
#include <qz/QzFile.h>
#include <qz/QzVariant.h>

#include "NxdOptions.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"

// The header's extern declaration gives this constant external linkage; without it a
// namespace-scope const would be private to this source file.
const wchar_t kUpdateQuestion[] =
    L"There are some update items. Would you like to install them?\n"
    L"(Nxd will stop the startup proc and go on update. And then Nxd will be invoked again.)";

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// One dot-separated part: its number (digits without leading zeros) and the
// text after the digits.
struct VersionPart {
  std::wstring digits, rest;
};

// Moves the caller's pointer past the part and its dot, so repeated calls walk the version.
// "007b.2" yields digits "7" and rest "b", leaving p at "2"; at the end of the text both fields
// come back empty.
VersionPart ReadPart(LPCWSTR& p) {
  VersionPart part;
  while (*p == L'0' && IsDigit(p[1])) ++p;
  while (IsDigit(*p)) part.digits += *p++;
  while (*p && *p != L'.') part.rest += *p++;
  if (*p == L'.') ++p;
  // A lone zero becomes the same empty digits as a missing part, which makes "3.2" and "3.2.0"
  // equal.
  if (part.digits == L"0") part.digits.clear();
  return part;
}

int ComparePart(const VersionPart& a, const VersionPart& b) {
  // Without leading zeros the longer digit string is the larger number, so "10" beats "9" although
  // it sorts before it as text. No conversion to an integer takes place, so long numbers cannot
  // overflow.
  if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size() ? -1 : 1;
  int c = a.digits.compare(b.digits);
  if (c) return c < 0 ? -1 : 1;
  c = a.rest.compare(b.rest);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::wstring WithBackslash(const std::wstring& folder) {
  if (!folder.empty() && folder.back() != L'\\') return folder + L"\\";
  return folder;
}

std::wstring ColumnText(const Qz_Dataset& ds, int row, LPCWSTR column) {
  Qz_Variant v;
  // A column that cannot be read gives the same empty text as an empty one; CountWin32Items skips
  // such rows.
  if (ds.GetColumn(row, column, v) != 0) return L"";
  return v.GetStr().GetString();
}

}  // namespace

int CompareVersionNumbers(LPCWSTR a, LPCWSTR b) {
  if (!a) a = L"";
  if (!b) b = L"";
  // Runs until both texts are used up; the shorter one keeps yielding empty parts, which compare
  // as zero.
  while (*a || *b) {
    int c = ComparePart(ReadPart(a), ReadPart(b));
    if (c) return c;
  }
  return 0;
}

std::wstring LocalVersionRecordPath(const std::wstring& programFolder, const std::wstring& updateUrl) {
  // Only the part before the last dot names the record: "a/b.c:d.xml" is cut to "a/b.c:d" and
  // becomes "Ver\abcd.xml".
  size_t dot = updateUrl.rfind(L'.');
  std::wstring stem = dot == std::wstring::npos ? updateUrl : updateUrl.substr(0, dot);
  std::wstring name;
  for (wchar_t c : stem)
    if (!wcschr(L"/\\:. ", c)) name += c;
  return WithBackslash(programFolder) + L"Ver\\" + name + L".xml";
}

BOOL BuildUpdaterCommand(const std::wstring& programFolder, const std::wstring& updateUrl, std::wstring& program,
                         std::wstring& parameters, std::wstring& error) {
  if (updateUrl.find(L'"') != std::wstring::npos) {
    error = L"The update URL must not contain '\"'.";
    return FALSE;
  }
  // Inside quotes, backslashes count only before a quote: those that end
  // the address are doubled so that the closing quote stays one.
  std::wstring quoted = updateUrl;
  size_t trailing = quoted.size() - (quoted.find_last_not_of(L'\\') + 1);
  quoted.append(trailing, L'\\');
  program = WithBackslash(programFolder) + L"NxdUpdater320U.exe";
  parameters = L"-U \"" + quoted + L"\" -L \"true\"";
  return TRUE;
}

// ---------------------------------------------------------------------------

NxdUpdateCheck::NxdUpdateCheck(const std::wstring& programFolder, const std::wstring& updateUrl)
    : m_programFolder(programFolder), m_updateUrl(updateUrl) {}

NxdUpdateCheck::~NxdUpdateCheck() {}

BOOL NxdUpdateCheck::Download(LPCWSTR url, Qz_VariableList* vars, Qz_DatasetList* datasets) {
  return DownloadUpdateInfo(url, vars, datasets);
}

BOOL NxdUpdateCheck::ReadLocalVersion(std::wstring& version) {
  Qz_Buffer bytes;
  // An empty file is treated like an unreadable one, hence the test for <= 0.
  if (Qz_File::ReadFile(LocalVersionRecordPath(m_programFolder, m_updateUrl).c_str(), bytes) <= 0) return FALSE;
  Qz_VariableList vars;
  UINT cp = GetShellServices()->GetDefaultCodePage();
  // VERSION is looked up before it is read, so a record lacking it is told apart from one whose
  // value is empty; the latter still answers TRUE.
  if (QzXmlStreamLoad(bytes, &vars, nullptr, &cp) < 0 || vars.FindId(L"VERSION") < 0) return FALSE;
  version = vars.GetSafeItem(L"VERSION").GetStr().GetString();
  return TRUE;
}

// Each fitting row's SOURCE is itself the address of an item list, so this makes one further
// download per row. A list that fails to load adds nothing and does not stop the count, and only
// the first dataset of each list is counted.
int NxdUpdateCheck::CountWin32Items(const Qz_DatasetList& info) {
  const Qz_Dataset* win32 = info.GetSafeItem(L"Win32");
  int total = 0;
  for (int row = 0; win32 && row < win32->GetRowCount(); ++row) {
    std::wstring source = ColumnText(*win32, row, L"SOURCE");
    if (_wcsicmp(ColumnText(*win32, row, L"DEVICE").c_str(), L"Win32") != 0 || source.empty()) continue;
    Qz_VariableList vars;
    Qz_DatasetList items;
    if (Download(source.c_str(), &vars, &items) && items.GetCount() > 0) total += items.GetItem(0)->GetRowCount();
  }
  return total;
}

BOOL NxdUpdateCheck::CheckForUpdate() {
  Qz_VariableList vars;
  Qz_DatasetList info;
  // No datasets, or a "Win32" dataset without rows, means no update, whatever VERSION says.
  if (!Download(m_updateUrl.c_str(), &vars, &info) || info.GetCount() == 0) return FALSE;
  const Qz_Dataset* win32 = info.GetSafeItem(L"Win32");
  if (!win32 || win32->GetRowCount() == 0) return FALSE;
  std::wstring offered = vars.GetSafeItem(L"VERSION").GetStr().GetString(), installed;
  // With both versions known the comparison alone decides, and equal or older offers answer FALSE.
  // Otherwise the item lists are downloaded and counted, the slower route.
  if (!offered.empty() && ReadLocalVersion(installed))
    return CompareVersionNumbers(offered.c_str(), installed.c_str()) > 0 ? TRUE : FALSE;
  return CountWin32Items(info) > 0 ? TRUE : FALSE;
}

BOOL NxdUpdateCheck::Open(const std::wstring& program, const std::wstring& parameters, std::wstring& error) {
  HINSTANCE h = ::ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a value above 32 on success; smaller values are error codes, used below
  // when the thread's last error is zero.
  if ((INT_PTR)h > 32) return TRUE;
  DWORD code = ::GetLastError();
  if (!code) code = (DWORD)(INT_PTR)h;
  error = QzSysErrorStr(code).GetString();
  if (error.empty()) error = L"error " + std::to_wstring(code);
  return FALSE;
}

void NxdUpdateCheck::ReportStartFailure(const std::wstring& error) {
  GetShellServices()->PrintMessage((L"Execute Nxd Updater: Fail - " + error + L".").c_str());
  GetShellServices()->ShowWarning(error.c_str());
}

BOOL NxdUpdateCheck::StartUpdater() {
  std::wstring program, parameters, error;
  // The command must be built before it can be opened; whichever step fails first fills error, and
  // the report below shows that reason.
  if (BuildUpdaterCommand(m_programFolder, m_updateUrl, program, parameters, error) &&
      Open(program, parameters, error))
    return TRUE;
  ReportStartFailure(error);
  return FALSE;
}

// ---------------------------------------------------------------------------

BOOL NxdStartupUpdate::AskInstall(LPCWSTR question) {
  return ::MessageBoxW(nullptr, question, L"", MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
}

BOOL NxdStartupUpdate::Run(const NxdOptions& options, NxdUpdateCheck& check) {
  if (!options.updatechk) return FALSE;
  ShowProgress(L"check update ...");
  // The check runs before updateask is looked at, so with that option off the download still
  // happens but no question follows.
  if (!check.CheckForUpdate() || !options.updateask) return FALSE;
  if (!AskInstall(kUpdateQuestion)) return FALSE;
  return check.StartUpdater();
}
