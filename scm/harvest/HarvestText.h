// What the Harvest adaptor reads and writes as plain text: hsql's records,
// hsigget's signature lines, the per-folder map file "Harvest.nxd", the
// command lines of the Harvest tools and the SQL texts of its queries.
//
// Values that come from outside (map files, tool output, the registry) reach
// an SQL text only as integers that were checked here, or as string literals
// with their quotes doubled; arguments reach a command line only through the
// one quoting routine; passwords never do: a command line names the tools'
// protected password file instead.
#pragma once
#include <mfclayer/collections.h>
#include <mfclayer/cstring.h>

#include <string>

// ---------------------------------------------------------------------------
// Values

// A decimal integer (an optional "-", digits, white space around them) that
// fits an int. FALSE for anything else, the empty text included.
BOOL HarvestParseId(LPCWSTR text, int* id);
// The text as a list of such integers separated by commas ("10", " 10 , 21 ").
BOOL HarvestIsIdList(LPCWSTR text);
// The text as an SQL string literal: in single quotes, every single quote doubled.
CString HarvestSqlLiteral(LPCWSTR text);
// Whether a name that the broker gave may become a local file or folder
// name: not empty, and without "\", "/", ":" and "..".
BOOL HarvestIsSafeItemName(LPCWSTR name);

// ---------------------------------------------------------------------------
// hsql's output

// Splits hsql's output into records: non-empty lines are collected, an empty
// line ends a record (trimmed, with one final line feed); lines after the
// last empty line make no record. A carriage return before a line feed is
// dropped. The records are appended to rows.
void HarvestSplitRows(const CString& text, CStringArray* rows);
// The value of column in a record: the first occurrence of the column's
// name, the text after the first "=" of that line, trimmed; empty when the
// name does not occur.
CString GetRowValue(const CString& row, LPCWSTR column);

// ---------------------------------------------------------------------------
// hsigget -t

// The repository path (7th field) and the version id (10th field) of the
// signature output, when it has at least two lines and its first line has
// exactly 14 tab-separated fields.
BOOL HarvestSignatureHeader(const CString& output, CString* repositoryPath, CString* versionId);
// Whether a line of the output, after its first tab and cut to the length of
// name, equals name (case ignored).
BOOL HarvestSignatureListsName(const CString& output, LPCWSTR name);
// Whether the entry tab + name + tab is followed by "R" (reserved).
BOOL HarvestSignatureReserved(const CString& signature, LPCWSTR name);
// The name hsigget is asked about: the file's name, "." and its extension
// (a name without extension gets a "." all the same).
CString HarvestSignatureName(LPCWSTR path);

// ---------------------------------------------------------------------------
// The map file "Harvest.nxd"

extern const wchar_t kHarvestMapFileName[];  // "Harvest.nxd"

// The id text of the folder line (the first line starting with "D": up to
// its first "=", less "D/"); empty when there is none.
CString HarvestMapFolderId(const CString& text);
// The value of the client line (after the first "=" of the first line
// starting with "C"); empty when there is none.
CString HarvestMapClientValue(const CString& text);
// The names of the item lines (the text between the first and the second
// "/" of each line that starts with neither "D" nor "C"), unsafe names left out.
void HarvestMapItemNames(const CString& text, CStringArray* names);
// The names of the item lines reserved ("R") by the user: lines holding
// "/user/" whose last field, trimmed, is "R".
void HarvestMapReservedNames(const CString& text, LPCWSTR user, CStringArray* names);
// One item line "id/name/modifier/version/status" with CR LF.
CString HarvestMapItemLine(LPCWSTR id, LPCWSTR name, LPCWSTR modifier, LPCWSTR version, LPCWSTR status);

// ---------------------------------------------------------------------------
// Files

// Replaces the file with the text in the ANSI code page: written next to it
// first and moved over it, so that it never holds half the text (a hidden
// file is replaced too). TRUE when the file holds the text.
BOOL WriteTextFile(LPCWSTR path, const CString* text);
// Deletes a local file, read-only or not; a failure appends the system's
// text to message. A missing file is left alone.
void DeleteLocalFile(LPCWSTR path, CString* message);
// The system's text for an error code, without its final line break.
CString HarvestErrorText(DWORD code);

// ---------------------------------------------------------------------------
// Command lines

// The login and context that the command lines carry. The password goes to
// the tools as "-pw", the form they read; every message and log masks it.
struct HarvestLogin {
  CString broker;
  CString user;
  CString password;
};
struct HarvestContext : HarvestLogin {
  CString environment;
  CString state;
  CString package;
};

// " -pn \"process\"", or nothing for an empty process name.
CString HarvestProcessOption(LPCWSTR process);
// Each name quoted, a blank after each.
CString HarvestItemArgument(LPCWSTR name);

namespace harvestcmd {

// hco of an item list into a folder, for update (-up) or browse (-br).
CString CheckOut(const HarvestContext& c, LPCWSTR items, LPCWSTR viewPath, LPCWSTR processOption, LPCWSTR target,
                 BOOL update);
// hco of one version (none: the latest) of a file into the work folder.
CString CompareVersion(const HarvestContext& c, LPCWSTR name, LPCWSTR repositoryPath, LPCWSTR version,
                       LPCWSTR processOption, LPCWSTR workFolder);
// hco of one version of a file, for update or browse (the history dialog).
CString FetchVersion(const HarvestContext& c, LPCWSTR name, LPCWSTR viewPath, LPCWSTR version,
                     LPCWSTR processOption, LPCWSTR target, BOOL update);
// hci of an item list; mode switches appended by the caller.
CString CheckIn(const HarvestContext& c, LPCWSTR items, LPCWSTR repositoryPath, LPCWSTR process, LPCWSTR folder,
                LPCWSTR comment);
// The switches of an add: -dcp, -dvp and -if no.
CString AddSwitches(LPCWSTR defaultClientPath, LPCWSTR defaultViewPath);
CString Remove(const HarvestContext& c, LPCWSTR name, LPCWSTR repositoryPath);
CString Compare(LPCWSTR left, LPCWSTR right);
CString Query(const HarvestLogin& l, LPCWSTR sqlPath);
CString Access(const HarvestLogin& l, LPCWSTR resultPath);
CString NewFolder(const HarvestLogin& l, LPCWSTR repositoryPath);
CString Signature(LPCWSTR name);
// " -o \"path\"": the log option.
CString LogOption(LPCWSTR path);

}  // namespace harvestcmd

// ---------------------------------------------------------------------------
// SQL texts. Each answers the empty text when an id is not an integer list.

namespace harvestsql {

CString MapItems(int folderId, BOOL registered);
CString ItemOfVersion(int versionId);
CString FindItem(int parentId, LPCWSTR name, BOOL isFile);
CString LatestVersion(int itemId);
CString Repositories(LPCWSTR viewIds, BOOL registered);
CString FolderItems(int folderId, BOOL registered, BOOL filesOnly);
CString Environments();
CString States(LPCWSTR environmentName);
CString Packages(int environmentId, int stateId, int viewId);
CString Processes(BOOL checkIn, int stateId, LPCWSTR user);
CString History(int itemId);
CString AddToRoots(LPCWSTR viewIds);
CString Subfolders(int folderId, BOOL registered);
CString FindFolder(int parentId, LPCWSTR name);

}  // namespace harvestsql
