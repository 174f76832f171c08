// What the CVS adaptor reads in cvs.exe's output: the status phrases, the
// revision labels, listings, the editors of watched files and the log.
// Plain functions over text, without windows or processes. Lines may end in
// a line feed or in a carriage return and a line feed.
#pragma once
#include <mfclayer/cstring.h>
#include <mfclayer/collections.h>

#include <vector>

// CvsFileStatus: 0 Up-to-date, 1 Locally Modified, 2 Locally Added,
// 3 Locally Removed, 4 Needs Checkout, 5 Needs Patch, 6 Needs Merge,
// 7 File had conflicts on merge, 8 Unknown, 255 none of them (-1 is the
// caller's: the command did not run). The value of the first "Status:"
// field is what counts (so that a phrase in a file's name or path is never
// taken for its state); a field at position 0 does not count.
enum { CVS_STATUS_NONE = 255, CVS_STATUS_NOT_RUN = -1 };
int CvsStatusOfOutput(const CString& output);
// Status 1, 2, 3, 6 or 7.
BOOL CvsStatusIsModified(int status);

// A listing (or a login) failed: the output does not contain
// "Listing module" and does contain "[ls aborted]", "Error" or "failed".
BOOL CvsListingFailed(const CString& output);

// The revision after "Repository revision:" (up to the next "/") or
// "Working revision:" (up to the end of the line), blanks removed.
CString CvsRevisionOfStatus(const CString& output, BOOL repository);

// Whether Entries text holds the name between two slashes at the start of
// an entry, letter case ignored as Windows ignores it in names.
BOOL CvsEntriesHold(const CString& entries, LPCWSTR name);

// The entries of a listing: the text "Listing module: <project>" and its
// line feed removed, one leading line feed dropped, then the lines up to the
// first empty one (a last line without a line feed is not taken). For
// module definitions each line is cut before its last "/" and recorded as
// "D/" and the rest.
void CvsParseListing(const CString& output, LPCWSTR project, BOOL moduleDefinitions, CStringArray& entries);
// A folder entry ("D/name/..."): the name; FALSE for other entries.
BOOL CvsFolderOfEntry(const CString& entry, CString& name);
// A file entry ("/name/revision/date/..."): its parts; FALSE for folders,
// "Listing module:" lines and entries without a name.
BOOL CvsFileOfEntry(const CString& entry, CString& name, CString& revision, CString& date);

// One line of the editors output.
struct CvsEditor {
  CString file, user, date, host, localPath;
};
// The editors output read up to the first line with neither a tab nor five
// blanks. A line without a file name is one more editor of the file before.
// Lines of user on computer are own edits: their full paths go to ownPaths;
// the others to others.
void CvsParseEditors(const CString& output, LPCWSTR user, LPCWSTR computer, std::vector<CvsEditor>& others,
                     CStringArray& ownPaths);

// The log of one file, as the history dialog shows it.
struct CvsLogRecord {
  CString label;   // the revision, or its symbolic name; "HEAD" for the first
  int level = 0;   // the number of dots of the revision (branches 2, HEAD 0)
  int data = -1;   // index into comments, -1 for HEAD and branches
  CString date, author, state, lines, comment;  // the columns after the label
};
struct CvsLog {
  std::vector<std::pair<CString, CString>> symbolicNames;  // name, revision; at most 99
  CString revisionCount;                                   // "total revisions:"
  std::vector<CvsLogRecord> records;
  std::vector<CString> comments;  // each revision's text from its comment on
};
enum { kCvsMaxSymbolicNames = 99 };
void CvsParseLog(const CString& output, CvsLog& log);

// The lines of a text split at line feeds, carriage returns at their ends removed.
void CvsSplitLines(const CString& text, CStringArray& lines);
