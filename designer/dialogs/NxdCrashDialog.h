// The crash report's dialog and the designer's receiver of crash reports:
// the record is appended to the log and shown; the daemon process only logs
// (nobody would see its dialog, and a dialog would keep the reading waiting).
#pragma once
#include <mfclayer.h>

#include <string>

class Qz_ExceptionDialog : public CDialog {
 public:
  Qz_ExceptionDialog(const std::wstring& fullText, const std::wstring& logPath, CWnd* parent = nullptr);

  virtual BOOL OnInitDialog() override;
  virtual void OnOK() override;
  // The Detail button (its id is 2) and the Escape key toggle the detail.
  virtual void OnCancel() override;

  const std::wstring& LogPath() const { return m_logPath; }

 private:
  std::wstring m_fullText;
  std::wstring m_logPath;
  std::wstring m_detail;
};

// The height the dialog grows by when the detail is shown.
const int kExceptionDetailGrowth = 158;

// Receives a crash report: appends it to "ExceptionLog_NxdExport.log" and,
// unless this process is the module-reading daemon, shows the dialog.
void NxdReportCrash(const std::wstring& report);

// The fault test switch: with "-faulttest" on the command line the program
// reads through a null pointer here, so that the crash report can be seen.
void RunFaultTestIfAsked(const wchar_t* commandLine);
