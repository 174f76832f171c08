// The start-up's look for a newer designer: the update information at the
// option "updateurl", the version the last update recorded locally, and the
// start of the updater program with the update address.
#pragma once
#include <mfclayer.h>

#include <string>

class Qz_VariableList;
class Qz_DatasetList;
struct NxdOptions;

// Compares two versions as dot-separated numbers ("3.2.0.10" is newer than
// "3.2.0.9"; missing parts count as 0, leading zeros do not count). A part
// that is not all digits compares by its leading number, then by the rest
// of its text. Answers <0, 0 or >0.
int CompareVersionNumbers(LPCWSTR a, LPCWSTR b);

// The file of the version the last update installed: the program folder,
// "Ver\", the update URL up to its last "." without "/", "\", ":", "." and
// blanks, and ".xml".
std::wstring LocalVersionRecordPath(const std::wstring& programFolder, const std::wstring& updateUrl);

// The updater's program and parameters: the program folder's
// "NxdUpdater320U.exe" and -U "url" -L "true", the address quoted by the
// Windows command-line rules. An address holding a '"' is refused (0 with
// the reason in error).
BOOL BuildUpdaterCommand(const std::wstring& programFolder, const std::wstring& updateUrl, std::wstring& program,
                         std::wstring& parameters, std::wstring& error);

class NxdUpdateCheck {
 public:
  NxdUpdateCheck(const std::wstring& programFolder, const std::wstring& updateUrl);
  virtual ~NxdUpdateCheck();

  // 1 when the update information offers something newer than the local
  // record (or, without a usable record, at least one item for Win32).
  // Every download or read failure answers 0.
  virtual BOOL CheckForUpdate();
  // Starts the updater with the update address; on failure the reason goes
  // to ReportStartFailure and the answer is 0.
  virtual BOOL StartUpdater();

 protected:
  // The update information download (variables and datasets of a stream).
  virtual BOOL Download(LPCWSTR url, Qz_VariableList* vars, Qz_DatasetList* datasets);
  // The shell's "open" of the program; 0 with the system's error text.
  virtual BOOL Open(const std::wstring& program, const std::wstring& parameters, std::wstring& error);
  virtual void ReportStartFailure(const std::wstring& error);

  // The "VERSION" of the local record; 0 when the record cannot be read or
  // carries none.
  BOOL ReadLocalVersion(std::wstring& version);
  // The rows offered for Win32 in the item lists of the "Win32" dataset.
  int CountWin32Items(const Qz_DatasetList& info);

  std::wstring m_programFolder, m_updateUrl;
};

// What the start-up asks of the user and the check: with "updatechk" the
// check runs; with an update found and "updateask" set the user is asked,
// and Yes starts the updater. 1 when the updater was started (the start-up
// then ends), else 0.
class NxdStartupUpdate {
 public:
  virtual ~NxdStartupUpdate() {}
  BOOL Run(const NxdOptions& options, NxdUpdateCheck& check);

 protected:
  // The question "There are some update items. ...": 1 for Yes.
  virtual BOOL AskInstall(LPCWSTR question);
  virtual void ShowProgress(LPCWSTR text) {}
};

extern const wchar_t kUpdateQuestion[];
