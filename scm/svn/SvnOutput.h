// What the Subversion adaptor reads from svn.exe and works out as plain text:
// svn info by its Korean labels, the first column of svn status, the
// answer of a connection test, the entries of svn log with changed paths,
// repository listings, and the working folder that a repository folder
// inherits from a mapped ancestor. No windows, no processes.
#pragma once
#include <mfclayer/cstring.h>
#include <mfclayer/collections.h>

#include <functional>
#include <string>
#include <vector>

// The values that svn info gives for one path.
struct SvnInfoRecord {
  CString Path;
  CString Name;
  CString Url;
  CString RepositoryRoot;
  CString Schedule;  // "추가": scheduled for addition
  CString LastModifiedBy;
  CString ContentModifiedDate;  // its first 19 characters are the date and time shown
  CString LockOwner;            // empty when the item is not locked
  CString LockCreated;
};

// The labels of svn info, in the order of SvnInfoRecord's fields, and the
// schedule value of an added item.
extern const wchar_t* const kSvnInfoLabels[9];
extern const wchar_t kSvnScheduleAdded[];
// Phrases of svn's output that the adaptor looks for.
extern const wchar_t kSvnErrorMark[];           // "svn: ": the output reports an error
extern const wchar_t kSvnAuthenticationFailed[];
extern const wchar_t kSvnChangedPaths[];        // the changed-paths line of svn log -v
extern const wchar_t kSvnCheckedOutRevision[];  // what a successful checkout ends with
extern const wchar_t kSvnLogSeparator[];        // 72 hyphens and CR LF

// Trims white space from both ends of text, then cuts it at each separator:
// the parts before the separators, and with keepRest what is left after the
// last one (also when it is empty). The parts are not trimmed. Answers the count.
int SvnSplitText(LPCWSTR text, CStringArray* parts, LPCWSTR separator, int keepRest);

// Reads the output of svn info into record, line by line: a line that begins
// with one of the labels sets that field to the line without the label (a
// later line overwrites an earlier one); other lines are skipped. 0 for an
// empty text, else 1.
int SvnParseInfo(LPCWSTR text, SvnInfoRecord* record);

// The output reports an error ("svn: " anywhere in it).
BOOL SvnReportsError(const CString& output);
// svn's own answer that a path is not under version control: the path is
// not found in a working copy (W155010, E155010) or is in none (E155007).
BOOL SvnSaysNotVersioned(const CString& output);
// svn update's output names a path that it left in conflict: a line whose
// four state columns (blank or A D U C G E R) hold a "C".
BOOL SvnUpdateLeftConflicts(const CString& output);

// The state code of the first character of svn status output (trimmed):
// A 0, D 1, M 2, R 3, C 4, X 5, I 6, ? 7, ! 8, ~ 7; -1 for anything else.
int SvnStatusCodeOfOutput(const CString& output);
// The browser's text of a state code ("Add" ... "Missing"; empty for -1).
CString SvnStatusText(int code);
// svn status -v output shows the item without a change of the user's own:
// its line (after the heading svn prints above an item of a changelist)
// has blank item and property columns and no tree conflict. FALSE for an
// error, an empty output or any other line: then the item may hold the
// user's work.
BOOL SvnStatusShowsNoLocalChange(const CString& output);

// The item counts as checked out by user: its lock belongs to user (case
// ignored; an empty owner or user never matches), or it is scheduled for
// addition.
BOOL SvnIsCheckedOutBy(const SvnInfoRecord& info, LPCWSTR user);

// The reading of a connection test's listing: 1 when it lists; 0 with
// "Authentication failed!!" or the invalid-repository text in message.
int SvnConnectionResult(const CString& output, LPCWSTR repository, CString* message);

// One entry of svn log -v.
struct SvnLogEntry {
  CString ItemPath;  // the repository path of the file whose history is read (given)
  CString Text;
  CString Revision;  // "r123"
  CString Action;    // "Added", "Deleted", "Modified", "Replaced", "Unknown"; empty when no path names the file
  CString Author;
  CString Date;
  CString Message;       // the lines trimmed, joined with CR LF
  CString ChangedPaths;  // joined with CR LF
  CStringArray ChangedPathList;
};
// Parses one entry (the text between two separator lines); entry->ItemPath
// is set by the caller. FALSE when the entry is not one of svn log -v with
// the Korean changed-paths line.
BOOL SvnParseLogEntry(LPCWSTR text, SvnLogEntry* entry);

// One revision row of the history dialog.
struct SvnHistoryRow {
  CString label;  // the revision without its "r"
  CString action;
  CString author;
  CString date;
  CString message;  // "no message" when the entry has none
};
// The item's path in the repository (the part of itemUrl after the root
// URL, its %XX escapes decoded as the log shows the path) and the rows of
// the log text, newest first as svn gives them.
CString SvnItemPath(LPCWSTR itemUrl, LPCWSTR rootUrl);
std::vector<SvnHistoryRow> SvnParseHistory(LPCWSTR logText, LPCWSTR itemPath);

// A repository listing (svn list output cut into lines): the sub-folders
// (lines that end in "/", without it) and the files (other non-empty lines).
void SvnListingEntries(const CStringArray& lines, CStringArray* folders, CStringArray* files);

// The local folder of a repository folder: urls holds the folder's URL and
// its ancestors' (the folder first); valueOf reads the mapping of a URL. The
// first mapped URL gives its folder followed by the rest of the folder's URL
// below it, with every "/" turned into "\"; empty when none is mapped.
CString SvnInheritedWorkingFolder(const CStringArray& urls, const std::function<CString(const CString&)>& valueOf);

// The name of the project folder of a Start XML path: the text between the
// last two backslashes.
CString SvnProjectFolderName(LPCWSTR startXmlPath);

// The bytes of the comment file: every CR LF of the comment becomes one line
// end, written CR LF, in UTF-8 (svn is told so). FALSE when the comment holds
// a character that UTF-8 cannot carry (a lone half of a surrogate pair).
BOOL SvnMessageFileBytes(LPCWSTR comment, std::string& bytes);
