// The runner of the Harvest tools and the SQL queries through hsql.
#include "HarvestAdaptor.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

namespace {

// The command line to start: a tool named by its plain name is started
// from the client home when it is there.
CString ProgramCommandLine(const CString& commandLine) {
  // Only the first word is looked at. For "hco -b x" the blank is at 3, the tool is "hco", and
  // Mid(3) keeps that blank in front of the unchanged arguments.
  int blank = commandLine.Find(L' ');
  CString tool = blank < 0 ? commandLine : commandLine.Left(blank);
  // A tool already given with a path, a drive or quotes is started as written.
  if (tool.IsEmpty() || tool.FindOneOf(L"\\/:\"") >= 0) return commandLine;
  CString program = HarvestToolPath(tool);
  if (program.IsEmpty()) return commandLine;
  return ScmQuoteArg(program) + (blank < 0 ? CString() : commandLine.Mid(blank));
}

// The first conversion only measures. ReleaseBuffer gets the length because the converted bytes
// bring no terminating null with them.
CString AnsiText(const std::string& bytes) {
  if (bytes.empty()) return CString();
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  CString text;
  wchar_t* buffer = text.GetBuffer(n);
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), buffer, n);
  text.ReleaseBuffer(n);
  return text;
}

// Appends to bytes. TRUE with nothing appended is an empty file, FALSE one that could not be
// opened, and RunQuery treats the two differently. The wide sharing lets the file be read while a
// tool still has it open.
BOOL ReadWholeFile(LPCWSTR path, std::string* bytes) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  char buffer[8192];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes->append(buffer, got);
  CloseHandle(h);
  return TRUE;
}

}  // namespace

HarvestLogin CNxdScmAdpHarvest::Login() const {
  HarvestLogin login;
  login.broker = BrokerName;
  login.user = User;
  login.password = Password;
  return login;
}

HarvestContext CNxdScmAdpHarvest::Context() const {
  HarvestContext context;
  // Assigns just the login part of the derived struct, so the fields below must be set separately.
  static_cast<HarvestLogin&>(context) = Login();
  context.environment = Environment;
  context.state = State;
  context.package = Package;
  return context;
}

CString CNxdScmAdpHarvest::WorkFile(LPCWSTR name) const { return ScmJoinPath(WorkFolder, name); }

CString CNxdScmAdpHarvest::Masked(const CString& text) const { return ScmMaskSecret(text, Password); }

// Answers 1 when the program ended, whatever its exit code, and also for a quick run that timed
// out. A caller that needs success must look at exitCode too, which is left untouched when the
// program did not start.
int CNxdScmAdpHarvest::RunCommand(LPCWSTR commandLine, CString* output, LPCWSTR folder, int quick, int withLog,
                                  DWORD* exitCode, LPCWSTR password) {
  CString current = folder && *folder ? CString(folder) : WorkFolder;
  CString command = commandLine ? commandLine : L"";
  CString resultFile = WorkFile(kHarvestResultFile);
  // A command with its own log option keeps it. The blank in the searched text keeps "-op pc" from
  // counting as one.
  if (withLog && !LegacyWindows && command.Find(L"-o ") < 0) command += harvestcmd::LogOption(resultFile);
  // Without this, ReadResultFile below could return the log of an earlier run.
  DeleteFileW(resultFile);

  // The password on the command line is never shown: the login dialog's own
  // one (password) or the adaptor's.
  CString secret = password ? password : (LPCWSTR)Password;
  ScmRunOptions options;
  if (quick) options.timeoutMs = QuickWaitMs;
  ScmRunResult run;
  CString text;
  ScmRunCommand(ProgramCommandLine(command), current, &text, nullptr, 0, options, &run);
  if (!run.started) {
    OutputDebugStringW(L"CreateProcess? failed.\n");
    return 0;
  }
  BOOL noAnswer = quick && run.timedOut;
  if (output) {
    *output += text;
    if (noAnswer) *output += kHarvestNoResponse;
  }
  // A quick run that was ended counts as still running.
  DWORD code = run.ended ? run.exitCode : STILL_ACTIVE;
  if (exitCode) *exitCode = code;
  // Codes 0 and 3 pass without a message; any other code of an ended run is shown, with the secret
  // masked.
  if (run.ended && code != 0 && code != 3 && code != STILL_ACTIVE) {
    CString box;
    box.Format(L"\"%s\":\nreturn [%d: %s]", (LPCWSTR)ScmMaskSecret(command, secret), (int)code, (LPCWSTR)HarvestErrorText(code));
    AfxMessageBox(box, MB_OK);
  }
  CString log;
  ReadResultFile(&log);
  if (output) *output += log;
  return run.ended || noAnswer ? 1 : 0;
}

// For a registered client a run that gave no text is repeated without the log option. Output is
// only appended to, so text already in it counts as an answer; with a null output the second run
// always follows.
int CNxdScmAdpHarvest::RunCommandWithRetry(LPCWSTR commandLine, CString* output, LPCWSTR folder, int quick) {
  int result = RunCommand(commandLine, output, folder, quick, 1);
  if (!RegisteredClient) return result;
  if (result && output && !output->IsEmpty()) return result;
  return RunCommand(commandLine, output, folder, quick, 0);
}

void CNxdScmAdpHarvest::ReadResultFile(CString* text) {
  std::string bytes;
  CString log;
  if (ReadWholeFile(WorkFile(kHarvestResultFile), &bytes)) log = AnsiText(bytes);
  log.TrimRight();
  if (text) *text = log;
}

// Answers 1 with no rows added when the query ran and found nothing, and 0 when it failed.
int CNxdScmAdpHarvest::RunQuery(CString sql, CStringArray* rows) {
  // A query whose ids were no integers was never made.
  if (sql.IsEmpty()) return 0;
  CString sqlPath = WorkFile(kHarvestSqlFile);
  if (!WriteTextFile(sqlPath, &sql)) return 0;
  CString plain = harvestcmd::Query(Login(), sqlPath);
  CString command = plain;
  // With this option present RunCommand adds none of its own, so the rows land in the SQL result
  // file and not in the general one.
  if (!RegisteredClient || !LegacyWindows) command += harvestcmd::LogOption(WorkFile(kHarvestSqlResultFile));
  CString logPath = WorkFile(kHarvestSqlResultFile);
  DeleteFileW(logPath);

  // An error of hsql is its text, never rows: a query counts only when hsql
  // ended with a code that the runner does not report as an error.
  auto failed = [](DWORD code) { return code != 0 && code != 3; };
  CString output;
  DWORD code = 0;
  if (!RunCommand(command, &output, WorkFolder, 0, 1, &code) || failed(code)) return 0;
  std::string bytes;
  if (!ReadWholeFile(logPath, &bytes)) {
    output.Trim();
    // No log file and nothing on the output: hsql is run once more without the log option, and its
    // output must then hold the rows.
    if (output.IsEmpty() && (!RunCommand(plain, &output, WorkFolder, 0, 0, &code) || failed(code) || output.IsEmpty()))
      return 0;
  }
  CString text = AnsiText(bytes);
  if (text.IsEmpty() && !output.IsEmpty()) {
    text = output;
    // HarvestSplitRows drops a record that no empty line ends, so the last one is closed here.
    if (text.Right(2) != L"\n\n") text += L"\n\n";
  }
  if (rows) HarvestSplitRows(text, rows);
  return 1;
}

// Answers the id, 0 when the query ran but its value is empty, and -1 when the query failed or the
// value is no integer.
int CNxdScmAdpHarvest::FindItemId(int parentId, CString name, int isFile) {
  CStringArray rows;
  if (!RunQuery(harvestsql::FindItem(parentId, name, isFile), &rows) || rows.IsEmpty()) return -1;
  CString value = GetRowValue(rows[0], L"ITEMOBJID");
  if (value.IsEmpty()) return 0;
  int id = -1;
  return HarvestParseId(value, &id) ? id : -1;
}
