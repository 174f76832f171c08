// The crash report: a top-level exception filter builds a text report (the
// fault, a stack walk with symbols and source lines where the debug help
// finds them, the registers) and hands it to the process's one receiver,
// which appends it to "ExceptionLog_NxdExport.log" and shows it. The DWORD
// ExceptionMode of the runtime settings key turns it off when present and
// not 1.
#pragma once
#include <windows.h>

#include <string>

class IExceptionHandler {
 public:
  virtual ~IExceptionHandler() {}
  virtual void ReportCrash(std::wstring report) = 0;
};

// Constructing one installs the filter.
class CExceptionHandler {
 public:
  CExceptionHandler();
  virtual ~CExceptionHandler() {}
  // The process's one receiver (null: no report, the search goes on).
  static void SetReceiver(IExceptionHandler* receiver);
  // The filter: 1 after the report, 0 when the report is off or nobody receives it.
  static LONG WINAPI Filter(EXCEPTION_POINTERS* pointers);
};

// The symbol state is process-wide and started on the first report.
class CSymbolEngine {
 public:
  virtual ~CSymbolEngine() {}
  static std::wstring FaultLine(const EXCEPTION_POINTERS* pointers);
  static std::wstring StackText(const CONTEXT* context);
  static std::wstring RegisterText(const CONTEXT* context);
  // The whole report of a fault.
  static std::wstring BuildReport(const EXCEPTION_POINTERS* pointers);
  // The SDK name of an exception code, or null.
  static const wchar_t* ExceptionName(DWORD code);
};

// The runtime settings key (under HKEY_CURRENT_USER) and its value.
extern const wchar_t kRuntimeSettingsKey[];
bool CrashReportEnabled();

// Appends the record to the log in the user's application folder, or to a
// log in the temporary folder when that cannot be opened; path gets the
// file used. 0 when neither could be written.
int WriteCrashLog(const std::wstring& report, std::wstring& path);
// "Log file path : " + path + ... + report: the text of the report dialog.
std::wstring CrashDialogText(const std::wstring& path, const std::wstring& report);
