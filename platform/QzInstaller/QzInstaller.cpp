// QzInstaller320U.ocx: the stand-in of the platform's installer control, and
// the small mark control of the updater's dialog.
//
// The installer takes its settings as properties, checks an update list and
// installs its items:
//   check (29): downloads the update configuration named by property 19 (the
//     XML stream layout: VERSION and the dataset "win32" with DEVICE, SOURCE
//     and an optional SHA256 per record) and answers whether a Win32 item is
//     to be installed (none when the local version record already carries
//     the configuration's version or a newer one, compared part by part as
//     numbers, QzVersionOrder.h); event 2 reports the reading.
//   run (2): downloads each item (SOURCE, relative to the configuration's
//     address unless absolute), refuses one whose SHA-256 digest differs from
//     the record's, writes it into the component folder (property 20) through
//     a temporary file, asks through event 4 when the target is in use, and
//     at the end writes the local version record under the program folder
//     (property 34); events 2 and 3 report the progress, event 1 a failure,
//     which stops the run.
// Every call, property put and event goes to the call log (QZ_RUNTIME_LOG).
// With QZ_INSTALLER_SCRIPT naming a file, methods do what its lines say
// instead ("<dispid>|answer|<value>", "<dispid>|fire|<event>|<value>|...",
// "<dispid>|pump|<ms>"; a value "r:<value>" is passed by reference).
#include <qz/QzAxKit.h>
#include <qz/QzClassLib.h>
#include <qz/QzDataset.h>
#include <qz/QzHttpLib.h>
#include <qz/QzRuntimeIds.h>

#include <bcrypt.h>

#include "QzVersionOrder.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Events.
enum { kEvError = 1, kEvReading = 2, kEvInstalling = 3, kEvInUse = 4 };
// Methods and properties (put and get).
enum {
  // The numbers are the dispatch ids that callers, the script lines and the call log use, so they
  // must not change.
  kRun = 2, kStop = 6, kCheck = 29, kLogged = 22,
  kUpdateUrl = 19, kComponentFolder = 20, kProgramFolder = 34, kLaunch = 23
};

// Several names may share one id: "Run" and "StartDownload" both lead to 2, "#19" and "UpdateURL"
// both to 19. OnInvoke sees only the id.
const QzAxMember kMembers[] = {
    {L"Run", kRun}, {L"Stop", kStop}, {L"Check", kCheck}, {L"Note", kLogged},
    {L"#8", 8}, {L"#9", 9}, {L"#10", 10}, {L"#11", 11}, {L"#13", 13}, {L"#14", 14}, {L"#15", 15}, {L"#17", 17},
    {L"#19", kUpdateUrl}, {L"#20", kComponentFolder}, {L"#23", kLaunch}, {L"#24", 24}, {L"#25", 25},
    {L"#32", 32}, {L"#33", 33}, {L"#34", kProgramFolder}, {L"#36", 36}, {L"#37", 37}, {L"#39", 39},
    // The names the update page calls.
    {L"Version", 17}, {L"UpdateURL", kUpdateUrl}, {L"StartDownload", kRun}, {L"ExistVersionUpCnt", kCheck},
    {L"MakeShortCut", kLogged}, {L"IsElevatedProcess", 39}, {L"IsUACEnabled", 40},
};

// The system's URL-moniker codes for download failures.
const long kInvalidUrl = (long)0x800C0002;
const long kCannotConnect = (long)0x800C0004;
// Used for files that cannot be read as well as for the statuses 404 and 410.
const long kNotFound = (long)0x800C0005;
const long kDownloadFailed = (long)0x800C0008;
const long kAuthRequired = (long)0x800C0009;
const long kSecurityProblem = (long)0x800C000E;

// One file to install. Check fills these and RunInstall works through them, so a run installs what
// the last check left.
struct Item {
  std::wstring source;  // as the record names it
  std::wstring url;     // resolved
  std::wstring name;    // the file name in the component folder
  std::wstring sha256;  // lower-case hex, or empty
};

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = (wchar_t)towlower(c);
  return s;
}

// Text of blanks alone gives an empty string; the test on a keeps substr from being called with
// npos.
std::wstring Trim(const std::wstring& s) {
  size_t a = s.find_first_not_of(L" \t\r\n"), b = s.find_last_not_of(L" \t\r\n");
  return a == std::wstring::npos ? std::wstring() : s.substr(a, b - a + 1);
}

// The name of the local version record: the update address up to its last
// ".", without "/", "\", ":", "." and blanks.
std::wstring VersionRecordName(const std::wstring& url) {
  size_t dot = url.rfind(L'.');
  std::wstring head = dot == std::wstring::npos ? url : url.substr(0, dot);
  std::wstring name;
  for (wchar_t c : head)
    if (c != L'/' && c != L'\\' && c != L':' && c != L'.' && c != L' ') name += c;
  return name + L".xml";
}

// An empty folder stays empty, since a lone backslash would mean the root of the drive.
std::wstring WithSlash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

std::wstring ResolveUrl(const std::wstring& base, const std::wstring& source) {
  if (source.find(L"://") != std::wstring::npos || (source.size() > 1 && source[1] == L':')) return source;
  size_t cut = base.find_last_of(L"/\\");
  return (cut == std::wstring::npos ? std::wstring() : base.substr(0, cut + 1)) + source;
}

std::wstring FileNameOf(const std::wstring& source) {
  // The query goes first, as it may contain slashes of its own: "bin/a.dll?v=1/2" gives "a.dll".
  // The folders of the source are dropped too, so items with equal file names share one target.
  std::wstring s = source.substr(0, source.find_first_of(L"?#"));
  size_t cut = s.find_last_of(L"/\\");
  return cut == std::wstring::npos ? s : s.substr(cut + 1);
}

// Answers lower-case hex, the form in which Check stores the record's digest. A failure gives an
// empty string, which never equals a digest that is set, so the item is refused.
std::wstring Sha256Hex(const Qz_Buffer& data) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  UCHAR digest[32] = {};
  std::wstring hex;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return hex;
  if (BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
      BCryptHashData(hash, (PUCHAR)data.GetData(), (ULONG)data.GetLength(), 0) == 0 &&
      BCryptFinishHash(hash, digest, sizeof(digest), 0) == 0) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    for (UCHAR b : digest) {
      // High half first: the byte 0xA5 becomes "a5".
      hex += kHex[b >> 4];
      hex += kHex[b & 15];
    }
  }
  // The hash object goes before the provider it was made from.
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  return hex;
}

std::wstring SystemText(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, (LPWSTR)&text, 0, nullptr);
  // Trim takes off the line break with which system messages end. A code without a message leaves
  // text null, and LocalFree accepts that.
  std::wstring s = text ? Trim(text) : L"error " + std::to_wstring(code);
  LocalFree(text);
  return s;
}

// Downloads a whole body: http(s) by the HTTP client (its status decides),
// file paths and "file://" by the data reader. Answers 0 or the event code,
// with a text for the error event.
long Download(const std::wstring& url, Qz_Buffer& out, std::wstring* why) {
  std::wstring lower = Lower(url);
  if (lower.rfind(L"http://", 0) != 0 && lower.rfind(L"https://", 0) != 0) {
    if (Qz_HttpData::Download(url.c_str(), out, 30) == QZ_HTTP_OK) return 0;
    *why = L"The file cannot be read.";
    return kNotFound;
  }
  Qz_HttpSet set;
  set.GetSend().SetDefault();
  if (set.GetSend().ParseUrl(url.c_str()) != 0) {
    *why = L"The address is not valid.";
    return kInvalidUrl;
  }
  int r = set.HttpCall(L"GET", 30, nullptr, nullptr, 0, 2);
  // This result covers only the exchange itself. An answer with any status passes here and is
  // judged below.
  if (r != QZ_HTTP_OK) {
    *why = set.GetErrorText().GetString();
    if (r == QZ_HTTP_CONNECT) return kCannotConnect;
    if (r == QZ_HTTP_CERTIFICATE) return kSecurityProblem;
    return kDownloadFailed;
  }
  int status = set.GetRecv().GetReturnCode();
  // Only 200 counts as a body to use; even another success status such as 204 ends as a failed
  // download.
  if (status != 200) {
    *why = L"HTTP " + std::to_wstring(status) + L" " + set.GetRecv().GetStatusText().GetString();
    if (status == 404 || status == 410) return kNotFound;
    if (status == 401 || status == 403) return kAuthRequired;
    return kDownloadFailed;
  }
  out = set.GetRecv().GetContents();
  return 0;
}

// A column that cannot be read gives an empty text, the same as a blank cell. That is what makes
// SHA256 optional.
std::wstring CellText(const Qz_Dataset& ds, int row, const wchar_t* column) {
  Qz_Variant v;
  if (ds.GetColumn(row, column, v) != 0) return std::wstring();
  return Trim(v.ToString().GetString());
}

// ---------------------------------------------------------------------------

class Installer : public QzAxControl {
 public:
  Installer()
      : QzAxControl(CLSID_QzInstaller320U, DIID_QzInstallerEvents320U, kMembers,
                    (int)(sizeof(kMembers) / sizeof(kMembers[0]))) {
    QzAxLog(L"I new");
  }

 protected:
  // Serves property puts first and then methods and gets by id. Run and Check do their work before
  // the call returns and still answer S_OK when it fails; the caller learns of a failure through
  // event 1.
  HRESULT OnInvoke(DISPID id, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring*) override {
    if (flags & DISPATCH_PROPERTYPUT) {
      // In a property put the new value is the last argument.
      VARIANT* v = args.At(args.Count() - 1);
      if (!v) return DISP_E_BADPARAMCOUNT;
      VARIANT copy;
      VariantInit(&copy);
      // Follows a value passed by reference to the value itself, so that the log shows the
      // content.
      VariantCopyInd(&copy, v);
      QzAxLog(L"I P%ld=%s", (long)id, QzAxValueText(copy).c_str());
      // The id alone decides which map takes the value; the sender's type does not matter.
      if (id == kLaunch || id == 24 || id == 32) m_bools[id] = args.Bool(args.Count() - 1);
      else m_texts[id] = args.Text(args.Count() - 1);
      VariantClear(&copy);
      return S_OK;
    }
    switch (id) {
      case kRun:
        QzAxLog(L"I M2");
        if (!Scripted(kRun, result)) RunInstall();
        return S_OK;
      case kStop:
        QzAxLog(L"I M6");
        // Only sets a flag, which RunInstall looks at before each item and after the last.
        m_stopped = true;
        return S_OK;
      case kCheck: {
        QzAxLog(L"I M29");
        result->vt = VT_BOOL;
        // False is set before the script runs, so a script without an "answer" line for this
        // method leaves a valid False.
        result->boolVal = VARIANT_FALSE;
        if (!Scripted(kCheck, result)) result->boolVal = Check() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      }
      case kLogged:
        QzAxLog(L"I M22(%s)", args.Text(0).c_str());
        return S_OK;
      case kLaunch:
      case 24:
      case 39:
      case 40:
        result->vt = VT_BOOL;
        // An id that was never put is created as false by the map's index operator.
        result->boolVal = m_bools[id] ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      default:
        result->vt = VT_BSTR;
        // A text that was never put comes back as an empty string. The new BSTR passes to the
        // caller, who frees it.
        result->bstrVal = SysAllocString(m_texts[id].c_str());
        return S_OK;
    }
  }

 private:
  // Fires first and logs after the handlers have returned, so the log holds the event behind
  // whatever the handlers logged themselves. The arguments still belong to the caller.
  int Fire(DISPID event, std::vector<VARIANT>& args) {
    int n = FireEvent(event, args.data(), (int)args.size());
    std::wstring line = L"I E" + std::to_wstring(event) + L"(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? L"," : L"") + QzAxValueText(args[i]);
    QzAxLog(L"%s)", line.c_str());
    return n;
  }

  // The string is allocated here and freed by Clear once the event has been fired.
  static VARIANT Text(const std::wstring& s) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s.c_str());
    return v;
  }
  static VARIANT Long(long x) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = x;
    return v;
  }
  // By-reference values are left out, since they point into storage that belongs to others: the
  // local answer in AskInUse or the slots of a script line.
  static void Clear(std::vector<VARIANT>& args) {
    for (VARIANT& v : args)
      if (!(v.vt & VT_BYREF)) VariantClear(&v);
  }

  void FireError(const std::wstring& file, long code, const std::wstring& message) {
    std::vector<VARIANT> a{Text(file), Long(code), Text(message)};
    Fire(kEvError, a);
    Clear(a);
  }
  // The type tells the step. With event 2 it is 1 for the list, 2 for an item found, 3 before its
  // download and 4 after it; with event 3 it is 4 for an item in place and 1 for the end of the
  // run.
  void FireProgress(DISPID event, const std::wstring& file, const std::wstring& text, long type, long total,
                    long current) {
    std::vector<VARIANT> a{Text(file), Text(text), Long(type), Long(total), Long(current)};
    Fire(event, a);
    Clear(a);
  }
  bool AskInUse() {
    // The handler answers by writing into this variable through the second argument. It starts as
    // False, so with no handler the target in use is not replaced.
    VARIANT_BOOL answer = VARIANT_FALSE;
    VARIANT ask;
    ask.vt = VT_BOOL;
    ask.boolVal = VARIANT_TRUE;
    VARIANT ref;
    ref.vt = VT_BOOL | VT_BYREF;
    ref.pboolVal = &answer;
    std::vector<VARIANT> a{ask, ref};
    Fire(kEvInUse, a);
    return answer != VARIANT_FALSE;
  }

  // --- the test script

  bool Scripted(DISPID method, VARIANT* result) {
    wchar_t file[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QZ_INSTALLER_SCRIPT", file, MAX_PATH) || !file[0]) return false;
    Qz_Buffer bytes;
    // A script that is named but cannot be read still counts as scripted, so the real work does
    // not start by accident.
    if (Qz_File::ReadFile(file, bytes) < 0) return true;
    Qz_WString all(bytes.GetData(), bytes.GetLength(), CP_UTF8);
    std::wstring text = all.GetString();
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(L'\n', at);
      if (end == std::wstring::npos) end = text.size();
      // Trim also removes the carriage return of Windows line ends, which would otherwise stick to
      // the last value.
      std::wstring line = Trim(text.substr(at, end - at));
      at = end + 1;
      std::vector<std::wstring> parts;
      // Running while p equals the length keeps an empty last part: "2|fire|1|" gives four parts.
      // An empty line gives one part and is skipped below.
      for (size_t p = 0; p <= line.size();) {
        size_t bar = line.find(L'|', p);
        if (bar == std::wstring::npos) bar = line.size();
        parts.push_back(line.substr(p, bar - p));
        p = bar + 1;
      }
      // Lines for other methods are passed over, and so is text that does not start with a number,
      // because _wtoi gives 0 for it.
      if (parts.size() < 2 || _wtoi(parts[0].c_str()) != method) continue;
      RunScriptLine(parts, result);
    }
    return true;
  }

  void RunScriptLine(const std::vector<std::wstring>& parts, VARIANT* result) {
    const std::wstring& what = parts[1];
    if (what == L"answer" && parts.size() > 2 && result) {
      // The result may already hold a value, the False from OnInvoke or an earlier answer, so it
      // is released before being overwritten.
      VariantClear(result);
      QzAxParseValue(parts[2], result);
    } else if (what == L"pump" && parts.size() > 2) {
      DWORD until = GetTickCount() + (DWORD)_wtoi(parts[2].c_str());
      MSG msg;
      // Taking the difference as a signed number keeps the loop right when the tick counter wraps.
      // Messages are handled meanwhile, so other calls can reach the control during the pause.
      while ((long)(until - GetTickCount()) > 0) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        // Wakes for a message or after 20 ms, so that the end time is checked even when nothing
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      }
    } else if (what == L"fire" && parts.size() > 2) {
      std::vector<VARIANT> args;
      // Sized once and never grown, because the arguments hold addresses into it. The elements
      // start zeroed, that is VT_EMPTY, so clearing the unused ones is harmless.
      std::vector<VARIANT> slots(parts.size());  // the referenced values
      for (size_t i = 3; i < parts.size(); ++i) {
        VARIANT v;
        bool byRef = parts[i].rfind(L"r:", 0) == 0;
        // A value that cannot be parsed is left out, and those after it move up one place.
        if (!QzAxParseValue(byRef ? parts[i].substr(2) : parts[i], &v)) continue;
        if (byRef) {
          slots[i] = v;
          VARIANT ref;
          ref.vt = (VARTYPE)(v.vt | VT_BYREF);
          // The members of a VARIANT's union share one address, so the address of lVal also serves
          // for a Boolean.
          ref.byref = v.vt == VT_BSTR ? (void*)&slots[i].bstrVal : (void*)&slots[i].lVal;
          args.push_back(ref);
        } else {
          args.push_back(v);
        }
      }
      Fire(_wtoi(parts[2].c_str()), args);
      Clear(args);
      // The slots are released last, after the handlers have had the chance to write into them.
      for (VARIANT& s : slots) VariantClear(&s);
    }
  }

  // --- the real work

  bool Check() {
    // The old list goes first, so a check that fails leaves a later run nothing to install.
    m_items.clear();
    m_version.clear();
    std::wstring url = m_texts[kUpdateUrl];
    FireProgress(kEvReading, url, L"", 1, 0, 0);
    Qz_Buffer bytes;
    std::wstring why;
    if (long code = Download(url, bytes, &why)) {
      FireError(url, code, why);
      return false;
    }
    Qz_VariableList vars;
    Qz_DatasetList sets;
    UINT cp = 65001;
    // A list that parses but has no "win32" dataset counts as unreadable and not as an empty
    // update.
    if (QzXmlStreamLoad(bytes, &vars, &sets, &cp) < 0 || !sets.GetSafeItem(L"win32")) {
      FireError(url, ERROR_INVALID_DATA, L"The update list cannot be read.");
      return false;
    }
    m_version = Trim(vars.GetSafeItem(L"VERSION").ToString().GetString());
    const Qz_Dataset& ds = *sets.GetSafeItem(L"win32");
    for (int row = 0; row < ds.GetRowCount(); ++row) {
      if (Lower(CellText(ds, row, L"DEVICE")) != L"win32") continue;
      Item item;
      item.source = CellText(ds, row, L"SOURCE");
      // Records without a source are passed over in silence and do not count in the total.
      if (item.source.empty()) continue;
      item.url = ResolveUrl(url, item.source);
      item.name = FileNameOf(item.source);
      item.sha256 = Lower(CellText(ds, row, L"SHA256"));
      m_items.push_back(item);
    }
    long total = (long)m_items.size();
    // Every item is reported even if the version test below then empties the list, so these events
    // alone do not mean that something will be installed.
    for (long i = 0; i < total; ++i) FireProgress(kEvReading, m_items[i].source, m_items[i].name, 2, total, i + 1);
    // Nothing to do unless the list's version is newer than the installed one.
    std::wstring installed = InstalledVersion();
    // List 3.2.1 against installed 3.2.1 compares as 0 and leaves nothing to do. When either
    // version is empty there is nothing to compare, and all items stay.
    if (!m_version.empty() && !installed.empty() && qzversion::CompareVersions(m_version, installed) <= 0)
      m_items.clear();
    return !m_items.empty();
  }

  // Reading and writing the record both use this path. It contains the update address, so another
  // address means another record and its own installed version.
  std::wstring RecordPath() {
    std::wstring folder = m_texts[kProgramFolder];
    if (folder.empty()) {
      wchar_t self[MAX_PATH] = {};
      // A null module means the program that loaded the control, so the default folder is that
      // program's and not the control's own.
      GetModuleFileNameW(nullptr, self, MAX_PATH);
      folder = self;
      folder = folder.substr(0, folder.find_last_of(L'\\'));
    }
    return WithSlash(folder) + L"Ver\\" + VersionRecordName(m_texts[kUpdateUrl]);
  }

  std::wstring InstalledVersion() {
    Qz_Buffer bytes;
    // A missing, empty or unreadable record gives no version, which Check takes as not installed
    // yet.
    if (Qz_File::ReadFile(RecordPath().c_str(), bytes) <= 0) return std::wstring();
    Qz_VariableList vars;
    UINT cp = 65001;
    if (QzXmlStreamLoad(bytes, &vars, nullptr, &cp) < 0) return std::wstring();
    return Trim(vars.GetSafeItem(L"VERSION").ToString().GetString());
  }

  bool WriteVersionRecord() {
    std::wstring path = RecordPath();
    // The "Ver" folder may not exist before the first install.
    Qz_Dir::MakeDir(path.substr(0, path.find_last_of(L'\\')).c_str(), 1);
    Qz_VariableList vars;
    vars.AddStr(L"VERSION", m_version.c_str());
    Qz_Buffer out;
    if (QzXmlStreamSave(out, &vars, nullptr, 65001) < 0 || Qz_File::WriteFile(path.c_str(), out) < 0) {
      FireError(path, (long)GetLastError(), SystemText(GetLastError()));
      return false;
    }
    return true;
  }

  // Writes one item into place; a target in use is replaced at the next start
  // when event 4 says so.
  bool Place(const Item& item, const std::wstring& target, const Qz_Buffer& data) {
    if (Qz_File::WriteFile(target.c_str(), data) >= 0) return true;
    // Read at once, because the attribute query below can overwrite the last error.
    DWORD err = GetLastError();
    DWORD attr = GetFileAttributesW(target.c_str());
    // Windows also refuses access to a program file that is running. Access denied therefore
    // counts as in use, but only if the target exists and is not read-only, since asking would not
    // help in those cases.
    bool inUse = err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION ||
                 (err == ERROR_ACCESS_DENIED && attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_READONLY));
    if (inUse && AskInUse()) {
      // The new file waits beside its target, as a move put off to the next start cannot cross
      // volumes. Success here means that the move is registered; the old file stays until then.
      std::wstring staged = target + L".new";
      if (Qz_File::WriteFile(staged.c_str(), data) >= 0 &&
          MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT))
        return true;
      // From here the error is that of the staging, and the event reports it. When the handler
      // declines, the first error is reported instead.
      err = GetLastError();
      Qz_File::Delete(staged.c_str());
    }
    FireError(target, (long)err, SystemText(err));
    return false;
  }

  // Installs the items of the last check one by one. The first failure ends the run: items already
  // in place stay, but no version record is written, so the next check can offer the update again.
  void RunInstall() {
    m_stopped = false;
    std::wstring url = m_texts[kUpdateUrl];
    std::wstring folder = m_texts[kComponentFolder];
    long total = (long)m_items.size();
    if (total > 0) {
      if (folder.empty()) {
        FireError(L"", ERROR_PATH_NOT_FOUND, L"No component folder is set.");
        return;
      }
      // MakeDir may also fail because the folder is already there, so only a folder that still
      // does not exist is an error.
      if (!Qz_Dir::MakeDir(folder.c_str(), 1) && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD err = GetLastError();
        FireError(folder, (long)err, SystemText(err));
        return;
      }
    }
    for (long i = 0; i < total && !m_stopped; ++i) {
      const Item& item = m_items[i];
      FireProgress(kEvReading, item.source, item.name, 3, total, i + 1);
      Qz_Buffer data;
      std::wstring why;
      if (long code = Download(item.url, data, &why)) {
        FireError(item.url, code, why);
        return;
      }
      // The digest is checked on the bytes in memory before anything is written. An item without
      // one is installed unchecked.
      if (!item.sha256.empty() && Sha256Hex(data) != item.sha256) {
        FireError(item.name, ERROR_INVALID_DATA,
                  L"The SHA-256 digest of " + item.name + L" does not match the update list; it is not installed.");
        return;
      }
      FireProgress(kEvReading, item.source, item.name, 4, total, i + 1);
      if (!Place(item, WithSlash(folder) + item.name, data)) return;
      FireProgress(kEvInstalling, item.source, item.name, 4, total, i + 1);
    }
    // A stopped run ends without the version record and without the closing event, even if the
    // stop came during the last item.
    if (m_stopped) return;
    // The record comes before the closing event, so a listener that hears of the end finds it
    // written, and a failed record suppresses that event.
    if (total > 0 && !m_version.empty() && !WriteVersionRecord()) return;
    // A total of -1 tells the end of the run from the item events. It is fired for an empty list
    // too.
    FireProgress(kEvInstalling, url, L"", 1, -1, 0);
  }

  // Puts to ids without any behaviour here are kept as well, so a later get returns them.
  std::map<DISPID, std::wstring> m_texts;
  std::map<DISPID, bool> m_bools;
  std::vector<Item> m_items;
  std::wstring m_version;
  // Set by method 6 and cleared when a run starts, so a stop before the run has no effect on it.
  bool m_stopped = false;
};

// The second control of the updater's dialog: shown, never called.
const QzAxMember kMarkMembers[] = {{L"#0", 0}};
// Answers every call with S_OK and leaves the result untouched, which is enough for a control that
// is only displayed.
class Mark : public QzAxControl {
 public:
  Mark()
      : QzAxControl(CLSID_QzInstallerMark320U, DIID_QzInstallerMarkEvents320U, kMarkMembers, 1) {}

 protected:
  HRESULT OnInvoke(DISPID, WORD, const QzAxArgs&, VARIANT*, std::wstring*) override { return S_OK; }
};

// Each call makes a new control and hands it to the caller; nothing here keeps a pointer to it.
QzAxControl* MakeInstaller() { return new Installer; }
QzAxControl* MakeMark() { return new Mark; }

// Pairs each class id with its program id, its description and the function that makes it. A
// further control needs a row here.
const QzAxClass kClasses[] = {
    {&CLSID_QzInstaller320U, QZ_PROGID_INSTALLER, L"Velquin installer control 3.2", &MakeInstaller},
    {&CLSID_QzInstallerMark320U, QZ_PROGID_INSTALLER_MARK, L"Velquin installer mark 3.2", &MakeMark},
};

}  // namespace

QZAX_DEFINE_SERVER(kClasses)
