// The text side of the MaxPlus line protocol: the requests the adaptor
// sends, the parsing of the server's list replies, the locked-content
// entries, the names that may become local files, and the map files
// "Nxd_MAXPlus.nxd" that tie local files to the server's contents.
//
// Everything here is plain text in and out, for the plug-in and for tests
// without a server or windows.
#pragma once
#include <mfclayer/collections.h>
#include <mfclayer/cstring.h>

#include <vector>

// The separators inside list replies.
inline constexpr wchar_t kMaxPlusEsc = 0x1B;  // ends a record
inline constexpr wchar_t kMaxPlusFs = 0x1C;   // separates the fields of a record
inline constexpr wchar_t kMaxPlusGs = 0x1D;   // separates a key from its value (locked list)

// The map file in each local folder that mirrors a category.
inline constexpr wchar_t kMaxPlusMapFileName[] = L"Nxd_MAXPlus.nxd";

// The requests, composed exactly as the server expects them (the blanks
// before colons and at line ends included). Each answers an empty text when
// one of its values holds a carriage return or a line feed, which would add
// lines of the caller's choosing to the request.
namespace maxplusreq {
CString Login(LPCWSTR loginId, LPCWSTR password);
CString EndSession();
CString SiteList();
CString TopCategories(LPCWSTR siteId);
CString SubCategories(LPCWSTR siteId, int categoryId);
CString Contents(LPCWSTR siteId, int categoryId);
// The same request with the category id as text (read from a map file).
CString Contents(LPCWSTR siteId, LPCWSTR categoryId);
CString LockedList(LPCWSTR siteId);
CString CheckOut(LPCWSTR contentId, LPCWSTR version, LPCWSTR drive, LPCWSTR dataPath);
CString CheckIn(LPCWSTR contentId, LPCWSTR version, LPCWSTR comment, LPCWSTR fileName);
CString ContentData(LPCWSTR contentId);
CString InsertContent(LPCWSTR fileName, LPCWSTR path, LPCWSTR siteId);
CString ReleaseLock(LPCWSTR contentId);
CString ReleaseLock(int contentId);
// The header in front of an upload's data.
CString FileHeader(LPCWSTR fileName, long long length);
extern const wchar_t kHeaderAccepted[];  // "RESULT : 1 \n\n"
extern const wchar_t kDataReceived[];    // "NEXT : TRUE \n\n"
}  // namespace maxplusreq

// Whether a value may go into a request: it holds no CR and no LF.
BOOL MaxPlusFieldOk(LPCWSTR value);

// Reply markers.
inline constexpr wchar_t kMaxPlusLoginOk[] = L"LOGIN_OK";
inline constexpr wchar_t kMaxPlusCommandTrue[] = L"COMMAND: TRUE";
inline constexpr wchar_t kMaxPlusError[] = L"ERROR";

struct MaxPlusCategory {
  CString id;
  CString name;  // the name; for categories below a category, the path of names joined by "/"
};

struct MaxPlusContent {
  CString id;
  CString fileName;
  CString version;
};

// A log-in reply: TRUE when it holds "LOGIN_OK"; then the user's site ids
// (the text before "COMMAND: " without its "SITE_ID: " markers, split at
// FS, blanks trimmed, empty ones left out) are appended to siteIds.
BOOL MaxPlusParseLogin(const CString& reply, CStringArray& siteIds);
// A site-list reply: FALSE, entries untouched, when it holds no "LIST: ";
// else entries becomes "id:name" of every record that ends with ESC.
BOOL MaxPlusParseSiteList(const CString& reply, CStringArray& entries);
// The name of the site whose entry ("id:name") has the id (blanks trimmed,
// case ignored); empty when none has.
CString MaxPlusSiteName(const CStringArray& siteList, LPCWSTR siteId);
// The records of a category-list reply: id and name of the top-level
// categories; for the request of categories below a category, id and path of
// each record after the first (the category asked for).
std::vector<MaxPlusCategory> MaxPlusParseTopCategories(const CString& reply);
std::vector<MaxPlusCategory> MaxPlusParseSubCategories(const CString& reply);
// The records of a contents reply: id, file name and version.
std::vector<MaxPlusContent> MaxPlusParseContents(const CString& reply);
// The locked-list entries of a reply: "path[login/user name]" of every
// record that is checked out.
void MaxPlusParseLockedList(const CString& reply, CStringArray& entries);
// The decimal value after "LENGTH:" in a reply's header; -1 when there is none.
long long MaxPlusReplyLength(const CString& header);
// The first line of a reply that holds "ERROR" (its blanks trimmed), or the
// reply's first line; for messages.
CString MaxPlusReplyLine(const CString& reply);

// Locked-list entries "path[owner]": the path, and the owner text after the
// "[" (login, "/", user name and the closing bracket).
CString MaxPlusLockPath(const CString& entry);
CString MaxPlusLockOwner(const CString& entry);
// Whether loginId holds the lock of serverPath: 1 when an entry for the path
// names that login (case ignored). Every entry of another login for the
// path appends "Element <displayPath> has checked out by [<owner> \r\n" to
// messages (when given).
int MaxPlusCheckedOutBy(const CStringArray& lockedList, LPCWSTR serverPath, LPCWSTR loginId, LPCWSTR displayPath,
                        CString* messages);

// Whether a name that the server supplies may become a local file or folder
// name: not empty, no "\", "/" or ":", and no "..".
BOOL MaxPlusSafeName(LPCWSTR name);
// The server path of a local path below the working folder: the part below
// the folder with "/" for "\", without a leading "/". Empty when the path
// does not lie below the folder.
CString MaxPlusServerPath(LPCWSTR localPath, LPCWSTR workingFolder);

// The map file of a local path's folder.
CString MaxPlusMapFileOf(LPCWSTR localPath);
// The map file's lines (without their line ends), read as ANSI text up to the
// end; FALSE when it cannot be opened.
BOOL MaxPlusReadMapFile(LPCWSTR mapFile, CStringArray& lines);
// Field n (from 0) of a map-file line, fields separated by "/".
CString MaxPlusMapField(const CString& line, int index);
// Whether a line up to the first empty one holds "/" + name + "/".
BOOL MaxPlusMapHasFile(const CStringArray& lines, LPCWSTR fileName);
// The first content line ("F..." in either case) that names the file: its
// content id and version; both empty when none does.
void MaxPlusMapLookup(const CStringArray& lines, LPCWSTR fileName, CString* contentId, CString* version);
// The category id of the first content line; empty when there is none.
CString MaxPlusMapCategory(const CStringArray& lines);
// The lines of a map file.
CString MaxPlusCategoryLine(LPCWSTR categoryId, LPCWSTR name);
CString MaxPlusContentLine(LPCWSTR categoryId, const MaxPlusContent& content, int mine);

// Writes the text as ANSI bytes into a temporary file beside path and puts it
// in path's place, so that the file is never left half-written. FALSE (the
// old file kept, error set) when that fails.
BOOL MaxPlusWriteTextFile(LPCWSTR path, const CString& text, DWORD* error = nullptr);
