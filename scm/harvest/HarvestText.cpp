// What the Harvest adaptor reads and writes as plain text.
#include "HarvestText.h"

#include "ScmAutomation.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"

#include <qz/QzFile.h>


#include <climits>
#include <vector>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope is otherwise private to its source file.
const wchar_t kHarvestMapFileName[] = L"Harvest.nxd";

namespace {

// Works on its own copy, so the caller's text stays as it is.
CString Trimmed(CString text) {
  text.Trim();
  return text;
}

// The lines of a text split at line feeds, a carriage return before each dropped.
void Lines(const CString& text, CStringArray* lines) {
  // Empty lines in the middle are kept, so callers must test a line before reading its first
  // character. "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives just "a".
  int start = 0;
  for (;;) {
    int lf = text.Find(L'\n', start);
    CString line = lf < 0 ? text.Mid(start) : text.Mid(start, lf - start);
    if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
    if (lf < 0) {
      if (!line.IsEmpty()) lines->Add(line);
      return;
    }
    lines->Add(line);
    start = lf + 1;
  }
}

// Gives one field more than there are tabs, empty fields included, so positions stay fixed:
// "a\t\tb" gives "a", "" and "b".
void SplitTabs(const CString& line, CStringArray* fields) {
  int start = 0;
  for (;;) {
    int tab = line.Find(L'\t', start);
    fields->Add(tab < 0 ? line.Mid(start) : line.Mid(start, tab - start));
    if (tab < 0) return;
    start = tab + 1;
  }
}

// The field between the first and the second "/" of a map line.
CString SecondField(const CString& line) {
  // "12/a.cpp/u/3/N" gives "a.cpp". Without a second slash the rest of the line is taken, and
  // without any slash the answer is empty.
  int first = line.Find(L'/');
  if (first < 0) return CString();
  int second = line.Find(L'/', first + 1);
  return second < 0 ? line.Mid(first + 1) : line.Mid(first + 1, second - first - 1);
}

// Lines starting with "D" or "C" are the folder and client lines; any other non-empty line counts
// as an item. The emptiness test must come first, as it guards the access to line[0].
BOOL IsItemLine(const CString& line) { return !line.IsEmpty() && line[0] != L'D' && line[0] != L'C'; }

// Lines joined, each followed by suffix.
CString Join(std::initializer_list<CString> lines, LPCWSTR suffix) {
  // The last line gets the suffix too, so text added after a Join starts on a new line.
  CString text;
  for (const CString& line : lines) text += line + suffix;
  return text;
}

// Ids enter the SQL texts through this %d, so nothing but a number can come out of them.
CString Int(LPCWSTR format, int value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Indents the subqueries. It is wrapped in a CString where it is used, because two plain character
// pointers cannot be added.
const wchar_t kTenTabs[] = L"\t\t\t\t\t\t\t\t\t\t";

}  // namespace

// ---------------------------------------------------------------------------
// Values

BOOL HarvestParseId(LPCWSTR text, int* id) {
  // id is written only on success and may be null when just the check is wanted.
  if (!text) return FALSE;
  CString t = Trimmed(text);
  int i = 0;
  BOOL negative = FALSE;
  if (i < t.GetLength() && t[i] == L'-') {
    negative = TRUE;
    ++i;
  }
  // Reached by the empty text and by a lone "-", neither of which has a digit.
  if (i == t.GetLength()) return FALSE;
  long long value = 0;
  for (; i < t.GetLength(); ++i) {
    if (t[i] < L'0' || t[i] > L'9') return FALSE;
    value = value * 10 + (t[i] - L'0');
    // Checked after each digit, so value cannot overflow however long the text is. The limit is
    // 2147483648, one above INT_MAX, so that "-2147483648" still gets through.
    if (value > (long long)INT_MAX + 1) return FALSE;
  }
  if (negative) value = -value;
  // Turns away a positive 2147483648, which the limit in the loop let pass.
  if (value > INT_MAX || value < INT_MIN) return FALSE;
  if (id) *id = (int)value;
  return TRUE;
}

// Every part must parse, so "10,21" passes while "", "10," and "10,,21" fail on an empty part. A
// list that passes holds only digits, minus signs, commas and white space, which is why the SQL
// builders can insert it as it is.
BOOL HarvestIsIdList(LPCWSTR text) {
  if (!text) return FALSE;
  CString list = text;
  int start = 0;
  for (;;) {
    int comma = list.Find(L',', start);
    CString part = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
    if (!HarvestParseId(part, nullptr)) return FALSE;
    if (comma < 0) return TRUE;
    start = comma + 1;
  }
}

// Null gives the empty literal ''. The quotes are doubled before the outer ones are added, so
// "it's" becomes 'it''s'.
CString HarvestSqlLiteral(LPCWSTR text) {
  CString value = text ? text : L"";
  value.Replace(L"'", L"''");
  return L"'" + value + L"'";
}

BOOL HarvestIsSafeItemName(LPCWSTR name) {
  if (!name || !*name) return FALSE;
  if (wcspbrk(name, L"\\/:")) return FALSE;
  // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
  return wcsstr(name, L"..") == nullptr;
}

// ---------------------------------------------------------------------------
// hsql's output

void HarvestSplitRows(const CString& text, CStringArray* rows) {
  // Collects the lines of the current record until an empty line closes it. "A=1\r\nB=2\r\n\r\n"
  // adds the single row "A=1\nB=2\n".
  CString record;
  int start = 0;
  for (;;) {
    int lf = text.Find(L'\n', start);
    if (lf < 0) return;  // the text after the last line feed is no line of a record
    CString line = text.Mid(start, lf - start);
    start = lf + 1;
    if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
    if (!line.IsEmpty()) {
      record += line + L"\n";
      continue;
    }
    // Several empty lines in a row leave an empty record here, which is not added. The line feed
    // put back after trimming is needed by GetRowValue, which finds the end of a value by it.
    record.Trim();
    if (!record.IsEmpty()) rows->Add(record + L"\n");
    record.Empty();
  }
}

// The name is searched as a plain, case-sensitive substring, not just at the start of a line. So
// "ITEMOBJID" also finds the value 42 in "MAX(TO_NUMBER(ITEMOBJID))=42", the heading FindItemId
// has to read.
CString GetRowValue(const CString& row, LPCWSTR column) {
  int at = row.Find(column);
  if (at < 0) return CString();
  int end = row.Find(L'\n', at);
  if (end < 0) return CString();
  CString piece = row.Mid(at, end - at);
  int equals = piece.Find(L'=');
  // Cuts at the first "=" only, so a value may itself contain one.
  if (equals >= 0) piece = piece.Mid(equals + 1);
  return Trimmed(piece);
}

// ---------------------------------------------------------------------------
// hsigget -t

BOOL HarvestSignatureHeader(const CString& output, CString* repositoryPath, CString* versionId) {
  CStringArray lines;
  Lines(output, &lines);
  if (lines.GetSize() < 2) return FALSE;
  CStringArray fields;
  SplitTabs(lines[0], &fields);
  // The exact count, which means 13 tabs, recognises the header line and makes the indexes 6 and 9
  // below valid. On FALSE neither result is touched.
  if (fields.GetSize() != 14) return FALSE;
  if (repositoryPath) *repositoryPath = fields[6];
  if (versionId) *versionId = fields[9];
  return TRUE;
}

BOOL HarvestSignatureListsName(const CString& output, LPCWSTR name) {
  CStringArray lines;
  Lines(output, &lines);
  // name must not be null. An empty name would match the first line that has a tab.
  int length = (int)wcslen(name);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    int tab = lines[i].Find(L'\t');
    if (tab < 0) continue;
    // The cut drops the fields that follow the name on the line.
    if (lines[i].Mid(tab + 1).Left(length).CompareNoCase(name) == 0) return TRUE;
  }
  return FALSE;
}

BOOL HarvestSignatureReserved(const CString& signature, LPCWSTR name) {
  // The tabs on both sides make the whole field match, so "a.c" is not found in an entry for
  // "a.cpp". Unlike HarvestSignatureListsName this search minds the case.
  CString key = CString(L"\t") + name + L"\t";
  int at = signature.Find(key);
  if (at < 0) return FALSE;
  int after = at + key.GetLength();
  // The length test covers a text that ends right after the entry, which counts as not reserved.
  return after < signature.GetLength() && signature[after] == L'R';
}

CString HarvestSignatureName(LPCWSTR path) {
  CString name = ScmNamePart(path);
  // "makefile" becomes "makefile.", while "a.cpp" stays as it is.
  int dot = name.ReverseFind(L'.');
  if (dot < 0) return name + L".";
  return name;
}

// ---------------------------------------------------------------------------
// The map file

CString HarvestMapFolderId(const CString& text) {
  CStringArray lines;
  Lines(text, &lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    if (lines[i].IsEmpty() || lines[i][0] != L'D') continue;
    // "D/123=x" gives "123": the part before the first "=", less its first two characters. The
    // first folder line decides, even when its id is empty.
    int equals = lines[i].Find(L'=');
    CString head = equals < 0 ? lines[i] : lines[i].Left(equals);
    return head.Mid(2);
  }
  return CString();
}

CString HarvestMapClientValue(const CString& text) {
  CStringArray lines;
  Lines(text, &lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    if (lines[i].IsEmpty() || lines[i][0] != L'C') continue;
    // Only the first "=" separates, so the value may contain more of them.
    int equals = lines[i].Find(L'=');
    return equals < 0 ? CString() : lines[i].Mid(equals + 1);
  }
  return CString();
}

void HarvestMapItemNames(const CString& text, CStringArray* names) {
  CStringArray lines;
  Lines(text, &lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    // A line without any slash has no name field and is skipped; without this test it would reach
    // SecondField only to give an empty name.
    if (!IsItemLine(lines[i]) || lines[i].Find(L'/') < 0) continue;
    CString name = SecondField(lines[i]);
    if (HarvestIsSafeItemName(name)) names->Add(name);
  }
}

void HarvestMapReservedNames(const CString& text, LPCWSTR user, CStringArray* names) {
  // The slashes around the user make it match a whole field inside the line, so user "ann" is not
  // found in "/anna/". The case must agree.
  CString userKey = CString(L"/") + user + L"/";
  CStringArray lines;
  Lines(text, &lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    if (!IsItemLine(line) || line.Find(userKey) < 0) continue;
    // The status is what follows the last slash. "12/a.cpp/u/3/R" with user "u" adds "a.cpp"; with
    // "N" at the end it adds nothing.
    CString status = line.Mid(line.ReverseFind(L'/') + 1);
    status.TrimRight();
    CString name = SecondField(line);
    if (status == L"R" && HarvestIsSafeItemName(name)) names->Add(name);
  }
}

// The order of the fields is what the readers above rely on: the name second, the modifier between
// slashes, the status last. A slash within a field would shift them.
CString HarvestMapItemLine(LPCWSTR id, LPCWSTR name, LPCWSTR modifier, LPCWSTR version, LPCWSTR status) {
  CString line;
  line.Format(L"%s/%s/%s/%s/%s\r\n", id, name, modifier, version, status);
  return line;
}

// ---------------------------------------------------------------------------
// Files

namespace {

std::string AnsiBytes(const CString& text) {
  // WideCharToMultiByte fails on a length of 0, so the empty text is answered before it.
  // Characters that the code page lacks are replaced by its default character.
  if (text.IsEmpty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

BOOL WriteWhole(LPCWSTR path, DWORD disposition, const std::string& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  // A write counts only when all bytes were taken.
  BOOL ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
  // CloseHandle stands first so that the handle is closed even after a failed write; its own
  // failure makes the result FALSE too.
  ok = CloseHandle(h) && ok;
  return ok;
}

}  // namespace

BOOL WriteTextFile(LPCWSTR path, const CString* text) {
  // A null text writes an empty file.
  CString whole = text ? *text : CString();
  if (Qz_File::WriteFile(path, whole.GetString(), whole.GetLength()) >= 0) return TRUE;
  // Where no file can be made beside it, the file itself is rewritten.
  std::string bytes = AnsiBytes(whole);
  if (WriteWhole(path, CREATE_ALWAYS, bytes)) return TRUE;
  // CREATE_ALWAYS is denied on an existing hidden or system file when those attributes are not
  // passed along. Truncating opens such a file and keeps its attributes.
  return ScmFileExists(path) && WriteWhole(path, TRUNCATE_EXISTING, bytes);
}

CString HarvestErrorText(DWORD code) {
  CString text = ScmSystemErrorText((HRESULT)code);
  // System messages end with a line break, which would tear apart the one-line messages they are
  // put into.
  text.TrimRight();
  return text;
}

// The text is appended, so one message can gather the failures of several files; message may be
// null.
void DeleteLocalFile(LPCWSTR path, CString* message) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // DeleteFileW refuses a read-only file, so the attribute goes first.
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  if (!DeleteFileW(path) && message) *message += HarvestErrorText(GetLastError());
}

// ---------------------------------------------------------------------------
// Command lines

CString HarvestProcessOption(LPCWSTR process) {
  // With no process the option is left out entirely. The leading blank lets the result be put
  // straight behind other options.
  if (!process || !*process) return CString();
  return L" -pn " + ScmQuoteArg(process);
}

// The blank at the end lets the results be strung together into the items argument of CheckOut and
// CheckIn.
CString HarvestItemArgument(LPCWSTR name) { return ScmQuoteArg(name) + L" "; }

namespace harvestcmd {

namespace {

// -b "B" -en "E" -st "S" -p "P"
CString Context(const HarvestContext& c) {
  // Leaves out user and password, which the callers place after the view path.
  return L" -b " + ScmQuoteArg(c.broker) + L" -en " + ScmQuoteArg(c.environment) + L" -st " + ScmQuoteArg(c.state) +
         L" -p " + ScmQuoteArg(c.package);
}

// Takes the login part, so a HarvestContext can be passed as well. Any command line holding this
// must be masked before it is shown.
CString Password(const HarvestLogin& l) { return L" -pw " + ScmQuoteArg(l.password); }

CString Login(const HarvestLogin& l) {
  return L" -b " + ScmQuoteArgIfNeeded(l.broker) + L" -usr " + ScmQuoteArgIfNeeded(l.user) + Password(l);
}

}  // namespace

// RunCommand looks for "-o " to see whether a command already names its log, so the blank after
// the switch matters.
CString LogOption(LPCWSTR path) { return L" -o " + ScmQuoteArg(path); }

CString CheckOut(const HarvestContext& c, LPCWSTR items, LPCWSTR viewPath, LPCWSTR processOption, LPCWSTR target,
                 BOOL update) {
  // items and processOption go in as they are and must already be quoted, by HarvestItemArgument
  // and HarvestProcessOption. The paths are quoted here and must come plain.
  return L"hco " + CString(items) + Context(c) + L" -vp " + ScmQuoteArg(viewPath) + L" -usr " +
         ScmQuoteArgIfNeeded(c.user) + Password(c) + L" -nt" + (update ? L" -up " : L" -br ") + processOption +
         L" -cp " + ScmQuoteArg(target) + L" -op pc -r";
}

CString CompareVersion(const HarvestContext& c, LPCWSTR name, LPCWSTR repositoryPath, LPCWSTR version,
                       LPCWSTR processOption, LPCWSTR workFolder) {
  // Without a version the switch is left out and two blanks take its place.
  CString versionOption = version && *version ? L" -vn " + ScmQuoteArgIfNeeded(version) : CString(L"  ");
  return L"hco " + ScmQuoteArg(name) + L" " + Context(c) + L"  -vp " + ScmQuoteArg(repositoryPath) + L" -usr " +
         ScmQuoteArgIfNeeded(c.user) + Password(c) + versionOption + L" -nt -br " + processOption + L" -cp " +
         ScmQuoteArg(workFolder) + L" -op pc -r";
}

CString FetchVersion(const HarvestContext& c, LPCWSTR name, LPCWSTR viewPath, LPCWSTR version,
                     LPCWSTR processOption, LPCWSTR target, BOOL update) {
  // Differs from CompareVersion in that -vn is always written, so the caller must have a version,
  // and in the choice between update and browse.
  return L"hco " + ScmQuoteArg(name) + Context(c) + L" -vp " + ScmQuoteArg(viewPath) + L" -usr " +
         ScmQuoteArgIfNeeded(c.user) + Password(c) + L" -vn " + ScmQuoteArgIfNeeded(version) + L" -nt" +
         (update ? L" -up " : L" -br ") + processOption + L" -cp " + ScmQuoteArg(target) + L" -op pc -r";
}

CString CheckIn(const HarvestContext& c, LPCWSTR items, LPCWSTR repositoryPath, LPCWSTR process, LPCWSTR folder,
                LPCWSTR comment) {
  // process is the plain name here, not the result of HarvestProcessOption, since -pn is always
  // written. items must already be quoted.
  return L"hci " + CString(items) + Context(c) + L" -vp " + ScmQuoteArg(repositoryPath) + L" -usr " +
         ScmQuoteArg(c.user) + Password(c) + L" -pn " + ScmQuoteArg(process) + L" -cp " + ScmQuoteArg(folder) +
         L" -de " + ScmQuoteArg(comment) + L" -op pc";
}

CString AddSwitches(LPCWSTR defaultClientPath, LPCWSTR defaultViewPath) {
  // Starts with a blank so that it can be appended to the line CheckIn gives.
  return L" -dcp " + ScmQuoteArg(defaultClientPath) + L" -dvp " + ScmQuoteArg(defaultViewPath) + L" -if no";
}

CString Remove(const HarvestContext& c, LPCWSTR name, LPCWSTR repositoryPath) {
  // The process name and the description are fixed here, while the other commands take theirs from
  // the caller. Context is not used because the package comes at a later place.
  return L"hri " + ScmQuoteArg(name) + L" -b " + ScmQuoteArg(c.broker) + L" -en " + ScmQuoteArg(c.environment) +
         L" -st " + ScmQuoteArg(c.state) + L" -usr " + ScmQuoteArg(c.user) + Password(c) + L" -vp " +
         ScmQuoteArg(repositoryPath) + L" -pn \"Remove Item\" -p " + ScmQuoteArg(c.package) +
         L" -de \"NXD remove this from repository.\"";
}

CString Compare(LPCWSTR left, LPCWSTR right) { return L"vdiff2 " + ScmQuoteArg(left) + L" " + ScmQuoteArg(right) + L" "; }

// The SQL goes in through a file, so its quotes and line breaks never meet the quoting of the
// command line. The log option is left to RunQuery, which also needs the line without it.
CString Query(const HarvestLogin& l, LPCWSTR sqlPath) {
  return L"hsql  -b " + ScmQuoteArgIfNeeded(l.broker) + L" -f " + ScmQuoteArg(sqlPath) + L" -usr " +
         ScmQuoteArgIfNeeded(l.user) + Password(l);
}

// Brings its own log option, so RunCommand adds none and the answer is to be read from resultPath.
CString Access(const HarvestLogin& l, LPCWSTR resultPath) { return L"haccess" + Login(l) + LogOption(resultPath); }

CString NewFolder(const HarvestLogin& l, LPCWSTR repositoryPath) {
  return L"hrepedit" + Login(l) + L" -rp " + ScmQuoteArg(repositoryPath) + L" -fo";
}

// The name is expected in the form that HarvestSignatureName gives. No login is passed.
CString Signature(LPCWSTR name) { return L"hsigget -t " + ScmQuoteArg(name); }

}  // namespace harvestcmd

// ---------------------------------------------------------------------------
// SQL texts

namespace harvestsql {

// Lists the files of a folder, each with its highest mapped version, with the columns in the order
// of a map line's fields. The subquery refers to the outer HARITEMS row, so the maximum is taken
// per item; TO_NUMBER makes 10 rank above 9. Both variants call the name ITEMNAME, so the rows are
// read alike.
CString MapItems(int folderId, BOOL registered) {
  CString text = Join({L"SELECT HARITEMS.ITEMOBJID AS ITEMOBJID",
                       registered ? L", HARITEMNAME.ITEMNAME AS ITEMNAME" : L", HARITEMS.ITEMNAME AS ITEMNAME",
                       L",\tDECODE (HARITEMS.ITEMTYPE, 0, 'Folder', 1, 'File', 'File') AS ITEMTYPE",
                       L", (SELECT USERNAME FROM HARUSER WHERE USROBJID = HARVERSIONS.MODIFIERID) AS MODI_USER",
                       L", HARVERSIONS.MAPPEDVERSION AS VERSION",
                       L", HARVERSIONS.VERSIONSTATUS AS VER_STATUS",
                       registered ? L"FROM HARITEMNAME, HARITEMS, HARVERSIONS" : L"FROM HARITEMS, HARVERSIONS",
                       L"WHERE HARITEMS.ITEMOBJID = HARVERSIONS.ITEMOBJID",
                       L"AND HARVERSIONS.VERSIONSTATUS IN ( 'R' , 'N' )",
                       Int(L"AND PARENTOBJID = %d", folderId),
                       L"AND HARVERSIONS.MAPPEDVERSION = (SELECT MAX(TO_NUMBER(MAPPEDVERSION)) FROM HARVERSIONS",
                       CString(kTenTabs) + L"WHERE HARITEMS.ITEMOBJID = HARVERSIONS.ITEMOBJID",
                       CString(kTenTabs) + L"AND HARVERSIONS.MAPPEDVERSION IS NOT NULL)",
                       L"AND HARITEMS.ITEMTYPE = 1"},
                      L" \r\n");
  // Belongs to the HARITEMNAME in the FROM list: without this condition each item would be paired
  // with every name in that table.
  if (registered) text += L"AND HARITEMNAME.NAMEOBJID = HARVERSIONS.ITEMNAMEID \r\n";
  return text + L"; ";
}

CString ItemOfVersion(int versionId) {
  // Only status 'N' is accepted, so a version in state 'R' gives no row.
  return Join({L"SELECT ITEMOBJID FROM HARVERSIONS ", Int(L" WHERE VERSIONOBJID = %d ", versionId),
               L" AND VERSIONSTATUS = 'N'; "},
              L"\r\n");
}

CString FindItem(int parentId, LPCWSTR name, BOOL isFile) {
  // An aggregate without GROUP BY always gives one row, with an empty value when nothing matches;
  // FindItemId turns that into 0. Of several matches the highest id wins.
  return Join({L"SELECT MAX(TO_NUMBER(ITEMOBJID))", L"FROM HARITEMS", Int(L"WHERE PARENTOBJID = %d", parentId),
               L"AND ITEMNAME = " + HarvestSqlLiteral(name), isFile ? L"AND ITEMTYPE = 1" : L"AND ITEMTYPE = 0"},
              L" \r\n") +
         L"; ";
}

CString LatestVersion(int itemId) {
  // Versions with status 'R' do not count here, unlike in MapItems, which takes both.
  return Join({L"SELECT MAX(TO_NUMBER(MAPPEDVERSION)) AS VERSION FROM HARVERSIONS ",
               Int(L" WHERE ITEMOBJID = %d ", itemId), L" AND VERSIONSTATUS = 'N'; "},
              L"\r\n");
}

CString Repositories(LPCWSTR viewIds, BOOL registered) {
  // A bad list gives the empty text, which RunQuery refuses, so the check must stay ahead of the
  // insertion below.
  if (!HarvestIsIdList(viewIds)) return CString();
  CString in = viewIds;
  if (registered) {
    return L"SELECT HRV.VIEWOBJID as VIEWOBJID, hr.repositobjid as REPOSITOBJID, hr.repositname as ITEMNAME, "
           L"hr.rootpathid as ITEMOBJID \r\n"
           L"  FROM HARREPINVIEW hrv, HARREPOSITORY hr \r\n"
           L" WHERE hrv.REPOSITOBJID = hr.REPOSITOBJID \r\n"
           L"   AND hrv.VIEWOBJID IN (" + in + L") \r\n";
  }
  // Answers root folders instead of repositories, but again with ITEMOBJID and ITEMNAME, so these
  // two can be read from either form. The view and repository ids are in the registered form only.
  return AddToRoots(viewIds);
}

CString FolderItems(int folderId, BOOL registered, BOOL filesOnly) {
  // MapItems with the modification date added and with folders included, unless filesOnly is set.
  CString text = Join({L"SELECT HARITEMS.ITEMOBJID AS ITEMOBJID",
                       registered ? L", HARITEMNAME.ITEMNAME AS ITEMNAME" : L", HARITEMS.ITEMNAME AS ITEMNAME",
                       L",\tDECODE (HARITEMS.ITEMTYPE, 0, 'Folder', 1, 'File', 'File') AS ITEMTYPE",
                       L",\tTO_CHAR (HARVERSIONS.MODIFIEDTIME, 'YYYY-MM-DD HH24:MI:SS') AS MODIDATE",
                       L", (SELECT USERNAME FROM HARUSER WHERE USROBJID = HARVERSIONS.MODIFIERID) AS MODI_USER",
                       L", HARVERSIONS.MAPPEDVERSION AS VERSION",
                       L", HARVERSIONS.VERSIONSTATUS AS VER_STATUS",
                       registered ? L"FROM HARITEMNAME, HARITEMS, HARVERSIONS" : L"FROM HARITEMS, HARVERSIONS",
                       L"WHERE HARITEMS.ITEMOBJID = HARVERSIONS.ITEMOBJID",
                       L"AND HARVERSIONS.VERSIONSTATUS IN ( 'R' , 'N' )",
                       Int(L"AND HARITEMS.PARENTOBJID = %d", folderId),
                       L"AND HARVERSIONS.MAPPEDVERSION = (SELECT MAX(TO_NUMBER(MAPPEDVERSION)) FROM HARVERSIONS",
                       CString(kTenTabs) + L"WHERE HARITEMS.ITEMOBJID = HARVERSIONS.ITEMOBJID",
                       CString(kTenTabs) + L"AND HARVERSIONS.MAPPEDVERSION IS NOT NULL)"},
                      L" \r\n");
  // The conditions added from here on must stay before the final semicolon.
  if (registered) text += L"AND HARITEMNAME.NAMEOBJID = HARVERSIONS.ITEMNAMEID \r\n";
  if (filesOnly) text += L"AND HARITEMS.ITEMTYPE = 1 \r\n";
  return text + L"; ";
}

CString Environments() {
  // Leaves out inactive environments and those without a positive baseline view id.
  return Join({L"SELECT \tENVOBJID", L", ENVIRONMENTNAME", L", BASELINEVIEWID", L"FROM HARENVIRONMENT",
               L"WHERE ENVISACTIVE = 'Y'", L"AND BASELINEVIEWID > 0 ", L"ORDER BY ENVIRONMENTNAME; "},
              L" \r\n ");
}

CString States(LPCWSTR environmentName) {
  // A state is tied to its environment through its view. The aliases give plain headings to
  // columns whose names occur in more than one table.
  return Join({L"SELECT HARSTATE.STATEOBJID AS STATEOBJID", L", HARSTATE.STATENAME AS STATENAME",
               L", HARVIEW.VIEWOBJID AS VIEWOBJID", L", HARVIEW.VIEWNAME AS VIEWNAME",
               L", HARVIEW.BASELINEVIEWID AS BASELINEVIEWID", L", HARVIEW.VIEWTYPE AS VIEWTYPE",
               L"FROM HARVIEW, HARSTATE ,HARENVIRONMENT", L"WHERE HARVIEW.VIEWOBJID=HARSTATE.VIEWOBJID",
               L"AND HARVIEW.ENVOBJID = HARENVIRONMENT.ENVOBJID", L"AND HARVIEW.VIEWTYPE IN ('Working', 'Baseline')",
               L"AND HARENVIRONMENT.ENVISACTIVE = 'Y'",
               L"AND HARENVIRONMENT.ENVIRONMENTNAME = " + HarvestSqlLiteral(environmentName) + L";"},
              L" \r\n ");
}

CString Packages(int environmentId, int stateId, int viewId) {
  // All three ids must agree, so a package of the same state but another view is not listed.
  return Join({L"SELECT PACKAGEOBJID", L", PACKAGENAME", L",\tVIEWOBJID", L"FROM HARPACKAGE",
               Int(L"WHERE ENVOBJID = %d", environmentId), Int(L"AND STATEOBJID = %d", stateId),
               Int(L"AND VIEWOBJID = %d;", viewId)},
              L" \r\n ");
}

CString Processes(BOOL checkIn, int stateId, LPCWSTR user) {
  // Each user group with an access entry for the process would give a row of its own. The grouping
  // folds them into one row per process, and MAX keeps the greatest executeaccess among the user's
  // groups.
  return Join({L"SELECT   harstateprocess.processobjid, processname, processtype, processorder,",
               L"         MAX (harstateprocessaccess.executeaccess) executeaccess,",
               L"         harstateprocess.postcount, harstateprocess.precount", L"    FROM harstateprocess,",
               L"         harstateprocessaccess,", L"         haruser husr,", L"         harusersingroup uig1",
               CString(L"   WHERE harstateprocess.processtype = ") +
                   (checkIn ? L"'CheckInProcess'" : L"'CheckOutProcess'"),
               Int(L"     AND harstateprocess.stateobjid = %d", stateId),
               L"     AND harstateprocess.processobjid = harstateprocessaccess.processobjid",
               L"     AND harstateprocess.stateobjid = harstateprocessaccess.stateobjid",
               L"     AND uig1.usrgrpobjid = harstateprocessaccess.usrgrpobjid",
               L"     AND uig1.usrobjid = husr.usrobjid", L"     AND husr.username = " + HarvestSqlLiteral(user),
               L"GROUP BY harstateprocess.processobjid,", L"         processname,", L"         processtype,",
               L"         processorder,", L"         harstateprocess.postcount,",
               L"         harstateprocess.precount", L"ORDER BY processname"},
              L" \r\n ");
}

CString History(int itemId) {
  // Takes versions of every status, oldest first; TO_NUMBER puts 2 before 10. DESCRIPTION comes
  // last because GetRowValue takes the first occurrence of a name, so free text there cannot hide
  // the columns before it.
  return Join({L"SELECT \tVERSIONOBJID ", L",\tITEMOBJID ", L",\tMAPPEDVERSION ", L",\tVERSIONSTATUS ",
               L", (SELECT USERNAME FROM HARUSER WHERE USROBJID = CREATORID) AS CRE_USER ",
               L",\tTO_CHAR (CREATIONTIME, 'YYYY-MM-DD HH24:MI:SS') AS CRE_DATE  ",
               L", (SELECT USERNAME FROM HARUSER WHERE USROBJID = MODIFIERID) AS MODI_USER ",
               L",\tTO_CHAR (MODIFIEDTIME, 'YYYY-MM-DD HH24:MI:SS') AS MODI_DATE  ", L", DESCRIPTION ",
               L"FROM HARVERSIONS ", Int(L"WHERE ITEMOBJID = %d ", itemId), L"ORDER BY TO_NUMBER(MAPPEDVERSION)"},
              L"\r\n") +
         L"; ";
}

CString AddToRoots(LPCWSTR viewIds) {
  // Checked here as well as in Repositories, since this can be called directly and inserts the
  // list as it is.
  if (!HarvestIsIdList(viewIds)) return CString();
  // The top folders of the repositories in the given views: items of type 0 whose parent id is 0.
  return Join({L"SELECT ITEMOBJID ", L", ITEMNAME ", L"FROM HARITEMS ",
               L"WHERE REPOSITOBJID IN (SELECT HARREPINVIEW.REPOSITOBJID ",
               L"\t\tFROM HARREPINVIEW, HARREPOSITORY ",
               L"\t\tWHERE HARREPINVIEW.REPOSITOBJID = HARREPOSITORY.REPOSITOBJID ",
               L"\t\tAND HARREPINVIEW.VIEWOBJID  IN (" + CString(viewIds) + L") ) ", L"AND ITEMTYPE = 0 ",
               L"AND PARENTOBJID = 0 "},
              L"\r\n");
}

CString Subfolders(int folderId, BOOL registered) {
  // FolderItems narrowed to folders. The subquery needs no test for NULL, as MAX skips such
  // versions anyway.
  CString text = Join({L"SELECT HARITEMS.ITEMOBJID AS ITEMOBJID",
                       registered ? L", HARITEMNAME.ITEMNAME AS ITEMNAME" : L", HARITEMS.ITEMNAME AS ITEMNAME",
                       L",\tDECODE (HARITEMS.ITEMTYPE, 0, 'Folder', 1, 'File', 'File') AS ITEMTYPE",
                       L",\tTO_CHAR (HARVERSIONS.MODIFIEDTIME, 'YYYY-MM-DD HH24:MI:SS') AS MODIDATE",
                       L", (SELECT USERNAME FROM HARUSER WHERE USROBJID = HARVERSIONS.MODIFIERID) AS MODI_USER",
                       L", HARVERSIONS.MAPPEDVERSION AS VERSION",
                       L", HARVERSIONS.VERSIONSTATUS AS VER_STATUS",
                       registered ? L"FROM HARITEMNAME, HARITEMS, HARVERSIONS" : L"FROM HARITEMS, HARVERSIONS",
                       L"WHERE HARITEMS.ITEMOBJID = HARVERSIONS.ITEMOBJID",
                       L"AND HARVERSIONS.VERSIONSTATUS IN ( 'R' , 'N' )",
                       Int(L"AND HARITEMS.PARENTOBJID = %d", folderId),
                       L"AND HARVERSIONS.MAPPEDVERSION = (SELECT MAX(TO_NUMBER(MAPPEDVERSION)) FROM HARVERSIONS",
                       CString(kTenTabs) + L"WHERE HARITEMS.ITEMOBJID = HARVERSIONS.ITEMOBJID)",
                       L"AND HARITEMS.ITEMTYPE = 0"},
                      L" \r\n");
  if (registered) text += L"AND HARITEMNAME.NAMEOBJID = HARVERSIONS.ITEMNAMEID \r\n";
  return text + L"; ";
}

CString FindFolder(int parentId, LPCWSTR name) {
  // Unlike FindItem this has no aggregate, so a missing folder gives no row at all and several
  // matches give several rows.
  return Join({L"SELECT ITEMOBJID", L"FROM HARITEMS", Int(L"WHERE PARENTOBJID = %d", parentId),
               L"AND ITEMNAME = " + HarvestSqlLiteral(name), L"AND ITEMTYPE = 0"},
              L" \r\n") +
         L"; ";
}

}  // namespace harvestsql
