// QzCannedTool: the stand-in of the Harvest client tools (hco, hci, hri,
// hsql, hsigget, haccess, hrepedit, vdiff2). One program, copied under each
// tool's name into a client home's "bin" folder; it answers from rules
// instead of a broker.
//
// Everything lives in the folder "harvest" of QZ_STANDIN_DIR:
// - rules.tsv: one rule a line (blank lines and lines starting "#" are
//   skipped), fields separated by tabs:
//     tool  pattern  exit  output  log  [options]
//   tool is the tool's name or "*". The pattern is a wildcard pattern ("*"
//   any text, "?" one character) over the arguments as the log shows them,
//   or, for hsql, over the SQL text of its -f file with every run of white
//   space made one blank. The first rule that matches answers: output goes
//   to standard output; log goes to the file named by -o, or after output
//   when there is no -o; exit is the exit code. Texts are "-" (nothing),
//   "=" followed by the text (\n, \r, \t and \\ escaped) or the name of a
//   file in the folder. Options, separated by blanks:
//     delay=MS      wait that long before answering
//     until=NAME    wait, up to a minute, until the file NAME is in the
//                   folder before answering (a test makes it once it did
//                   what has to happen while the tool runs)
//     password=PW   match only when the login's password is PW (from -pw)
//     cwd=PATTERN   match only in a current folder like this (case ignored)
//     nofiles       hco writes no files
//     nolog         no file is written for -o (the log is dropped then)
// - calls.log: one line per call, fields separated by tabs: the tool, its
//   arguments as given (the value after -pw masked), the current folder,
//   the number of the rule that answered ("-" for none) and, for hsql, the
//   SQL text as it was matched. Line breaks, tabs and backslashes inside a
//   field are written as \n, \r, \t and \\.
// - logins.log: one line per call with -pw: the tool, a tab and the
//   password as the tool read it (escaped as above), so that a test can
//   check what the tools got without the adaptor's masking in between.
//
// hco, when a rule with exit code 0 answers, also writes each item named
// before its first option into the folder of -cp: a text that names the
// item, the version (-vn) and the mode, read-only for -br.
// Without a matching rule the tool prints "QzCannedTool: no rule" and ends
// with the exit code 9.
#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "../StandinProgram.h"

namespace {

const wchar_t kMask[] = L"********";
constexpr int kNoRule = 9;

std::wstring Env(const wchar_t* name) {
  std::vector<wchar_t> value(32768);
  DWORD n = GetEnvironmentVariableW(name, value.data(), (DWORD)value.size());
  return n && n < value.size() ? std::wstring(value.data(), n) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring FromCodePage(const std::string& bytes, UINT cp) {
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(cp, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(cp, 0, bytes.data(), (int)bytes.size(), &out[0], n);
  return out;
}

std::string ReadBytes(const std::wstring& path, bool* ok = nullptr) {
  std::string bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (ok) *ok = h != INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buffer[8192];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  CloseHandle(h);
  return ok && n == bytes.size();
}

void AppendLine(const std::wstring& path, const std::string& line) {
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole = {};
  LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  std::string text = line + "\n";
  DWORD n = 0;
  WriteFile(h, text.data(), (DWORD)text.size(), &n, nullptr);
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(h);
}

void WriteOut(const std::string& bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  const char* data = bytes.data();
  DWORD left = (DWORD)bytes.size();
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(out, data, left, &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

// The command line after the program's own name.
std::wstring ArgumentText() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv && i < argc; ++i) args.push_back(argv[i]);
  if (argv) LocalFree(argv);
  return args;
}

std::wstring OptionValue(const std::vector<std::wstring>& args, const wchar_t* option) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (_wcsicmp(args[i].c_str(), option) == 0) return args[i + 1];
  return std::wstring();
}

bool HasOption(const std::vector<std::wstring>& args, const wchar_t* option) {
  for (const std::wstring& a : args)
    if (_wcsicmp(a.c_str(), option) == 0) return true;
  return false;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& what, const std::wstring& with) {
  if (what.empty()) return text;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The password of the login: the value after -pw.
std::wstring LoginPassword(const std::vector<std::wstring>& args) {
  return HasOption(args, L"-pw") ? OptionValue(args, L"-pw") : std::wstring();
}

std::string Escaped(const std::string& text) {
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

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 't') out += '\t';
    else out += c;
  }
  return out;
}

std::string NormalizedSql(const std::string& sql) {
  std::string out;
  bool blank = false;
  for (char c : sql) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

bool Matches(const char* pattern, const char* text, bool ignoreCase) {
  const char* star = nullptr;
  const char* resume = nullptr;
  auto same = [ignoreCase](char a, char b) {
    return ignoreCase ? tolower((unsigned char)a) == tolower((unsigned char)b) : a == b;
  };
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' || (*pattern && same(*pattern, *text))) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The longest wait of a rule's "until".
const DWORD kUntilMs = 60000;

void WaitForFile(const std::wstring& path, DWORD timeoutMs) {
  for (DWORD waited = 0; GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && waited < timeoutMs;
       waited += 20)
    Sleep(20);
}

struct Rule {
  int number = 0;
  std::string tool, pattern, output, log, password, cwd, until;
  int exitCode = 0;
  DWORD delayMs = 0;
  bool hasPassword = false;
  bool noFiles = false;
  bool noLog = false;
};

std::vector<Rule> ReadRules(const std::wstring& path) {
  std::vector<Rule> rules;
  std::string text = ReadBytes(path);
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 5) continue;
    Rule rule;
    rule.number = number;
    rule.tool = f[0];
    rule.pattern = f[1];
    rule.exitCode = atoi(f[2].c_str());
    rule.output = f[3];
    rule.log = f[4];
    if (f.size() > 5) {
      std::string options = f[5] + " ";
      size_t at = 0;
      while (at < options.size()) {
        size_t blank = options.find(' ', at);
        std::string option = options.substr(at, blank - at);
        at = blank + 1;
        if (option.rfind("delay=", 0) == 0) rule.delayMs = (DWORD)atoi(option.c_str() + 6);
        else if (option.rfind("password=", 0) == 0) rule.password = option.substr(9), rule.hasPassword = true;
        else if (option.rfind("cwd=", 0) == 0) rule.cwd = option.substr(4);
        else if (option.rfind("until=", 0) == 0) rule.until = option.substr(6);
        else if (option == "nofiles") rule.noFiles = true;
        else if (option == "nolog") rule.noLog = true;
      }
    }
    rules.push_back(rule);
  }
  return rules;
}

// A rule's text: nothing, an inline text, or a fixture file's bytes.
std::string RuleText(const std::string& field, const std::wstring& folder) {
  if (field.empty() || field == "-") return std::string();
  if (field[0] == '=') return Unescaped(field.substr(1));
  return ReadBytes(folder + FromCodePage(field, CP_UTF8));
}

// What hco fetches: each item named before the first option, into -cp.
void FetchItems(const std::vector<std::wstring>& args) {
  std::wstring folder = OptionValue(args, L"-cp");
  if (folder.empty()) return;
  if (folder.back() != L'\\') folder += L'\\';
  std::wstring version = OptionValue(args, L"-vn");
  bool browse = HasOption(args, L"-br");
  for (const std::wstring& item : args) {
    if (!item.empty() && item[0] == L'-') break;
    std::wstring path = folder + item;
    std::string text = "fetched " + Utf8(item) + " version " + (version.empty() ? "latest" : Utf8(version)) +
                       (browse ? " browse" : " update") + "\r\n";
    WriteBytes(path, text);
    if (browse) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  }
}

}  // namespace

int wmain() {
  std::wstring tool = StandinToolName();
  std::vector<std::wstring> args = Arguments();
  std::wstring argumentText = ArgumentText();
  std::wstring secret = HasOption(args, L"-pw") ? OptionValue(args, L"-pw") : std::wstring();
  std::wstring shown = ReplaceAll(argumentText, secret, kMask);
  std::wstring password = LoginPassword(args);

  wchar_t cwd[MAX_PATH * 4] = {};
  GetCurrentDirectoryW((DWORD)std::size(cwd), cwd);

  std::wstring folder = Env(L"QZ_STANDIN_DIR");
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  folder += L"harvest\\";

  // hsql is matched on its SQL text, every other tool on its arguments.
  std::string sql;
  std::string subject = Utf8(shown);
  if (tool == L"hsql") {
    std::wstring file = OptionValue(args, L"-f");
    sql = NormalizedSql(ReadBytes(file));
    subject = sql;
  }

  const Rule* chosen = nullptr;
  std::vector<Rule> rules = ReadRules(folder + L"rules.tsv");
  std::string toolUtf8 = Utf8(tool);
  for (const Rule& rule : rules) {
    if (rule.tool != "*" && rule.tool != toolUtf8) continue;
    if (!Matches(rule.pattern.c_str(), subject.c_str(), false)) continue;
    if (rule.hasPassword && Utf8(password) != rule.password) continue;
    if (!rule.cwd.empty() && !Matches(rule.cwd.c_str(), Utf8(cwd).c_str(), true)) continue;
    chosen = &rule;
    break;
  }

  std::string line = toolUtf8 + "\t" + Escaped(Utf8(shown)) + "\t" + Escaped(Utf8(cwd)) + "\t" +
                     (chosen ? std::to_string(chosen->number) : std::string("-"));
  if (tool == L"hsql") line += "\t" + Escaped(sql);
  AppendLine(folder + L"calls.log", line);
  if (HasOption(args, L"-pw")) AppendLine(folder + L"logins.log", toolUtf8 + "\t" + Escaped(Utf8(password)));

  if (!chosen) {
    WriteOut("QzCannedTool: no rule for " + toolUtf8 + " " + subject + "\n");
    return kNoRule;
  }
  if (chosen->delayMs) Sleep(chosen->delayMs);
  if (!chosen->until.empty()) WaitForFile(folder + FromCodePage(chosen->until, CP_UTF8), kUntilMs);
  std::string output = RuleText(chosen->output, folder);
  std::string log = RuleText(chosen->log, folder);
  std::wstring logFile = OptionValue(args, L"-o");
  if (!logFile.empty()) {
    if (!chosen->noLog) WriteBytes(logFile, log);
  } else {
    output += log;
  }
  WriteOut(output);
  if (tool == L"hco" && chosen->exitCode == 0 && !chosen->noFiles) FetchItems(args);
  return chosen->exitCode;
}
