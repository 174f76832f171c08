// What the SourceSafe adaptor reads and writes as plain text: SourceSafe
// paths of local paths (the working folder and the user's "ss.ini"), the
// status record, dates, and the history list's filter.
#pragma once
#include <mfclayer/cstring.h>

// The automation flags the adaptor passes.
inline constexpr long kVssFlagGetYes = 0x4000000;
inline constexpr long kVssFlagRecursYes = 0x2000;
inline constexpr long kVssFlagRecursNo = 0x1000;
inline constexpr long kVssFlagHistIgnoreFiles = 0x40000000;
// IsCheckedOut: by the current user.
inline constexpr long kVssCheckedOutMe = 2;

// "$/" and the rest of path below workingFolder with "/" separators; the
// folder itself maps to "$/". Empty when path does not lie below the folder
// (a prefix counts only up to a separator: C:\Work2 is not below C:\Work).
CString VssMapToWorkingFolder(LPCWSTR path, LPCWSTR workingFolder);

// users\<user>\ss.ini beside the database's srcsafe.ini.
CString VssUserIniPath(LPCWSTR srcSafeIni, LPCWSTR user);
// The key of this computer's working folders: "Dir (<host>)".
CString VssHostKey(const char* hostName);
// This computer's host name (Windows Sockets, started when they are not);
// FALSE when there is none.
BOOL VssHostName(CStringA* name);

// The SourceSafe path that the user's settings file gives path (a file, or a
// folder when isFolder): a section whose key hostKey names path's folder
// exactly, else the section with the longest name whose folder holds path
// (on separator boundaries). Case is ignored. FALSE when none fits.
BOOL VssFindSpecInIni(LPCWSTR path, BOOL isFolder, LPCWSTR userIni, LPCWSTR hostKey, CString* spec);

// "yyyy/MM/dd HH:mm:ss" of an automation date for the user's locale, or
// "Format error".
CString FormatVssDate(double date);
// "yyyy/MM/dd" of an automation date; empty when it cannot be formatted.
CString VssDayText(double date);

// The eleven fields joined with "#", unescaped.
enum { kVssStatusFields = 11 };
CString VssStatusRecord(const CString fields[kVssStatusFields]);
// The status record's defaults: the two paths, "File", "False", seven "?".
void VssDefaultFields(CString fields[kVssStatusFields], LPCWSTR localPath, LPCWSTR spec);

// What the history list shows of one version, and whether it is listed.
struct VssHistoryFilter {
  CString user, from, to;  // from and to "yyyy/MM/dd"; both or neither
  int includeLabels = 1;
  int labelsOnly = 0;
};
// labelKnown: the label could be read (a failed read counts as no label and
// filters nothing).
BOOL VssHistoryKeeps(const VssHistoryFilter& filter, LPCWSTR user, double date, LPCWSTR label, BOOL labelKnown);
