// Plain helpers of the project explorer bar: the files offered for check-in
// when a project closes, the deploy profile's test and the project's own
// component folder.
#pragma once
#include <mfclayer.h>

#include <vector>

// The files of the application groups' folders, each folder listed once.
class NxdCheckInList {
 public:
  // Lists the files of folder (no pattern) unless it was listed; a folder
  // counts as listed once it gave at least one file.
  void AddFolder(const CString& folder);
  const std::vector<CString>& Files() const { return m_files; }
  void CopyTo(CStringArray& out) const;

 private:
  std::vector<CString> m_folders;
  std::vector<CString> m_files;
};

// in without repeats (letter case ignored), in first-seen order.
void NxdKeepFirstOfEach(const CStringArray& in, CStringArray& out);

// Whether "Nxd_Deploy.xml" of the program folder can be read, parses and
// holds a "UrlList" (anywhere) with at least one child.
BOOL NxdDeployProfileUsable(const CString& programFolder);

// HKCU "Software\AppDataLow\Software\Orvantek\Velquin320U\<project>"
// "ComponentPath", or empty. A project name that is no single key name (a
// backslash in it) reads nothing: it would name another key.
CString NxdReadProjectComponentFolder(const CString& projectName);
