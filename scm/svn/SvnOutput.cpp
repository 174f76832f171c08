// What the Subversion adaptor reads from svn.exe.
#include "SvnOutput.h"
#include "ScmPaths.h"

#include <qz/QzBaseLib.h>

// Turns captured svn text into records, codes and yes/no answers by plain string search, keeping
// no state between calls. SvnSplitText does the cutting for info and log output: info lines are
// matched against the label table below, while SvnParseHistory cuts a log into entries and has
// SvnParseLogEntry take each one apart. Labels and several phrases are Korean, so text in another
// language leaves fields unset or entries rejected instead of raising an error. Status and update
// lines are read by their letters.
const wchar_t* const kSvnInfoLabels[9] = {
    L"경로: ",               // Path
    L"이름: ",               // Name
    L"URL: ",                // Url
    L"저장소 루트: ",        // RepositoryRoot
    L"스케쥴: ",             // Schedule
    L"마지막 수정 작업자: ",  // LastModifiedBy
    L"마지막 내용 수정 일자: ",  // ContentModifiedDate
    L"잠금 생성자: ",        // LockOwner
    L"잠금 생성일: ",        // LockCreated
};
const wchar_t kSvnScheduleAdded[] = L"추가";
const wchar_t kSvnErrorMark[] = L"svn: ";
const wchar_t kSvnAuthenticationFailed[] = L"인증에 실패하였습니다";
const wchar_t kSvnChangedPaths[] = L"변경된 경로:";
const wchar_t kSvnCheckedOutRevision[] = L"체크아웃된 리비전";
const wchar_t kSvnLogSeparator[] =
    L"------------------------------------------------------------------------\r\n";

namespace {

// The separator without its line end, for the closing line of a log whose CR LF has been trimmed
// away.
const wchar_t kLogLine[] = L"------------------------------------------------------------------------";
const wchar_t kChangelistHeading[] = L"--- ";
// The seventh column of a status line: C for an item in a tree conflict.
const int kTreeConflictColumn = 6;

// Pairs a label's index with its field, so this order must stay that of kSvnInfoLabels. The index
// is not checked and must be 0 to 8.
CString* Field(SvnInfoRecord* r, int i) {
  CString* fields[9] = {&r->Path,         &r->Name,           &r->Url,
                        &r->RepositoryRoot, &r->Schedule,     &r->LastModifiedBy,
                        &r->ContentModifiedDate, &r->LockOwner, &r->LockCreated};
  return fields[i];
}

CString Trimmed(CString text) {
  text.Trim();
  return text;
}

void AppendLine(CString& joined, const CString& line) {
  if (!joined.IsEmpty()) joined += L"\r\n";
  joined += line;
}

// The line of output at start (without its "\n"), start moved past it;
// FALSE at the end of the output.
BOOL NextLine(const CString& output, int& start, CString& line) {
  if (start >= output.GetLength()) return FALSE;
  int end = output.Find(L'\n', start);
  if (end < 0) end = output.GetLength();
  line = output.Mid(start, end - start);
  // Without a final "\n" this puts start one past the length, which ends the next call. A "\r"
  // before the "\n" stays in line, so callers that care must trim it.
  start = end + 1;
  return TRUE;
}

}  // namespace

int SvnSplitText(LPCWSTR text, CStringArray* parts, LPCWSTR separator, int keepRest) {
  CString rest = text ? text : L"";
  rest.Trim();
  parts->RemoveAll();
  // A null or empty separator gives length 0 and skips the cutting, so the whole trimmed text is
  // the one possible part.
  int length = separator ? (int)wcslen(separator) : 0;
  if (length > 0) {
    for (int at = rest.Find(separator); at >= 0; at = rest.Find(separator)) {
      parts->Add(rest.Left(at));
      rest = rest.Mid(at + length);
    }
  }
  // "a|b|c" cut at "|" gives a and b, and c as well with keepRest.
  if (keepRest) parts->Add(rest);
  return (int)parts->GetSize();
}

// The record is not cleared first: a field whose label is absent keeps its earlier value, and the
// answer is 1 even when no label matched.
int SvnParseInfo(LPCWSTR text, SvnInfoRecord* record) {
  if (!text || !*text || !record) return 0;
  CStringArray lines;
  SvnSplitText(text, &lines, L"\r\n", 1);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    for (int label = 0; label < 9; ++label) {
      // svn prints labels that end in another one ("Relative URL: ") as
      // lines of their own: only the label that begins the line counts.
      if (line.Find(kSvnInfoLabels[label]) != 0) continue;
      CString value = line;
      value.Replace(kSvnInfoLabels[label], L"");
      *Field(record, label) = value;
      break;
    }
  }
  return 1;
}

BOOL SvnReportsError(const CString& output) { return output.Find(kSvnErrorMark) >= 0; }

BOOL SvnSaysNotVersioned(const CString& output) {
  // The codes count only in an output that also carries the error mark, so a file name containing
  // one is not enough.
  if (!SvnReportsError(output)) return FALSE;
  for (LPCWSTR code : {L"W155010", L"E155010", L"E155007"})
    if (output.Find(code) >= 0) return TRUE;
  return FALSE;
}

BOOL SvnUpdateLeftConflicts(const CString& output) {
  CString line;
  for (int start = 0; NextLine(output, start, line);) {
    // Four state columns, a blank and at least one more character make 6. Prose such as "Updated
    // to revision 5." drops out here, because its fifth character is a letter.
    if (line.GetLength() < 6 || line[4] != L' ') continue;
    BOOL states = TRUE, conflict = FALSE;
    for (int k = 0; k < 4 && states; ++k) {
      states = wcschr(L" ADUCGER", line[k]) != nullptr;
      conflict = conflict || line[k] == L'C';
    }
    if (states && conflict) return TRUE;
  }
  return FALSE;
}

int SvnStatusCodeOfOutput(const CString& output) {
  // Trimming drops blank columns, so a property change (" M") also gives 2. An unchanged item
  // prints nothing and gives -1.
  CString text = Trimmed(output);
  if (text.IsEmpty()) return -1;
  switch (towupper(text[0])) {
    case L'A': return 0;
    case L'D': return 1;
    case L'M': return 2;
    case L'R': return 3;
    case L'C': return 4;
    case L'X': return 5;
    case L'I': return 6;
    case L'?': return 7;
    case L'!': return 8;
    case L'~': return 7;
    default: return -1;
  }
}

CString SvnStatusText(int code) {
  // Indexed by the codes of SvnStatusCodeOfOutput; keep both in the same order.
  static const wchar_t* const texts[] = {L"Add",     L"Delete",  L"Modified",
                                         L"Replaced", L"Conflict", L"Externals definition",
                                         L"Ignored",  L"Not under version control", L"Missing"};
  return code >= 0 && code < 9 ? CString(texts[code]) : CString();
}

BOOL SvnStatusShowsNoLocalChange(const CString& output) {
  if (SvnReportsError(output)) return FALSE;
  CString line;
  for (int start = 0; NextLine(output, start, line);) {
    line.TrimRight(L"\r");
    // An item of a changelist comes below a "--- " heading that names the list.
    if (line.IsEmpty() || line.Find(kChangelistHeading) == 0) continue;
    // The first line that is neither empty nor a heading decides. It must not be trimmed on the
    // left, since the leading blanks are the columns being tested.
    return line.GetLength() > kTreeConflictColumn && line[0] == L' ' && line[1] == L' ' &&
           line[kTreeConflictColumn] != L'C';
  }
  return FALSE;
}

BOOL SvnIsCheckedOutBy(const SvnInfoRecord& info, LPCWSTR user) {
  // An addition counts for whatever user is given, even none, so this comes before the lock test.
  if (info.Schedule.CompareNoCase(kSvnScheduleAdded) == 0) return TRUE;
  // No owner is nobody's lock, also while no user is known.
  return !info.LockOwner.IsEmpty() && user && *user && info.LockOwner.CompareNoCase(user) == 0;
}

int SvnConnectionResult(const CString& output, LPCWSTR repository, CString* message) {
  // Tested before the general error mark: an output holding both would otherwise be reported as an
  // invalid repository.
  if (output.Find(kSvnAuthenticationFailed) >= 0) {
    if (message) *message = L"Authentication failed!!";
    return 0;
  }
  if (SvnReportsError(output)) {
    if (message) message->Format(L"The information entered in the [%s] repository was invalid.", repository);
    return 0;
  }
  if (message) *message = output;
  return 1;
}

// Paths and message are appended to what entry already holds, so pass a fresh entry. Revision,
// author and date may be filled in even when the answer is FALSE.
BOOL SvnParseLogEntry(LPCWSTR text, SvnLogEntry* entry) {
  entry->Text = text ? text : L"";
  CStringArray lines;
  if (SvnSplitText(entry->Text, &lines, L"\n", 1) < 3) return FALSE;
  CStringArray header;
  // "r12 | alice | date | 1 line" has three bars, hence three parts; keepRest 0 drops the line
  // count.
  if (SvnSplitText(lines[0], &header, L"|", 0) != 3) return FALSE;
  entry->Revision = Trimmed(header[0]);
  entry->Author = Trimmed(header[1]);
  entry->Date = Trimmed(header[2]);
  if (lines[1].Find(kSvnChangedPaths) < 0) return FALSE;
  CString itemPath = entry->ItemPath;
  itemPath.MakeLower();
  INT_PTR i = 2;
  for (; i < lines.GetSize(); ++i) {
    // Lines were cut at "\n", so trimming also removes the "\r" that would keep the blank line
    // below from testing empty.
    CString line = Trimmed(lines[i]);
    if (line.IsEmpty()) break;
    CString lower = line;
    lower.MakeLower();
    // Case is ignored for the comparison, while the stored line keeps its own. If several lines
    // match, the last sets the action.
    if (lower.Find(itemPath) >= 0) {
      switch (towupper(line[0])) {
        case L'A': entry->Action = L"Added"; break;
        case L'D': entry->Action = L"Deleted"; break;
        case L'M': entry->Action = L"Modified"; break;
        case L'R': entry->Action = L"Replaced"; break;
        default: entry->Action = L"Unknown"; break;
      }
    }
    AppendLine(entry->ChangedPaths, line);
    entry->ChangedPathList.Add(line);
  }
  // The empty line ends the changed paths; the message follows it.
  for (++i; i < lines.GetSize(); ++i) {
    AppendLine(entry->Message, Trimmed(lines[i]));
  }
  return TRUE;
}

// Only the length of rootUrl is used, so it must be the beginning of itemUrl. The result keeps its
// leading "/"; the root itself gives an empty path.
CString SvnItemPath(LPCWSTR itemUrl, LPCWSTR rootUrl) {
  CString url = itemUrl ? itemUrl : L"";
  int n = rootUrl ? (int)wcslen(rootUrl) : 0;
  // The path as svn shows it in a log: its %XX escapes as the UTF-8 bytes they stand for.
  return n < url.GetLength() ? CString(Qz_WString((LPCWSTR)url.Mid(n)).DecodeUrl().GetString()) : CString();
}

std::vector<SvnHistoryRow> SvnParseHistory(LPCWSTR logText, LPCWSTR itemPath) {
  std::vector<SvnHistoryRow> rows;
  CStringArray parts;
  if (SvnSplitText(logText, &parts, kSvnLogSeparator, 1) == 0) return rows;
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    // SvnSplitText trims the log first, so the closing hyphens lose their CR LF, are not cut as a
    // separator and would end up in the last message.
    part.Replace(kLogLine, L"");
    if (Trimmed(part).IsEmpty()) continue;
    SvnLogEntry entry;
    entry.ItemPath = itemPath;
    if (!SvnParseLogEntry(part, &entry)) continue;
    SvnHistoryRow row;
    row.label = entry.Revision;
    row.label.MakeLower();
    row.label.Remove(L'r');
    row.action = entry.Action;
    row.author = entry.Author;
    row.date = entry.Date;
    row.message = entry.Message.IsEmpty() ? CString(L"no message") : entry.Message;
    rows.push_back(row);
  }
  return rows;
}

// Appends to the lists without clearing them; either may be null to skip that kind. Lines must
// come without "\r", or the "/" would not be last.
void SvnListingEntries(const CStringArray& lines, CStringArray* folders, CStringArray* files) {
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    if (line.IsEmpty()) continue;
    if (line[line.GetLength() - 1] == L'/') {
      if (folders) folders->Add(line.Left(line.GetLength() - 1));
    } else if (files) {
      files->Add(line);
    }
  }
}

CString SvnInheritedWorkingFolder(const CStringArray& urls, const std::function<CString(const CString&)>& valueOf) {
  if (urls.IsEmpty()) return CString();
  const CString& own = urls[0];
  for (INT_PTR i = 0; i < urls.GetSize(); ++i) {
    CString folder = valueOf(urls[i]);
    if (folder.IsEmpty()) continue;
    // With own ending in "/a/b" and its ancestor ending in "/a" mapped to C:\w, the remainder "/b"
    // makes C:\w\b. This cuts by length, so each URL must be a prefix of the first, without a
    // trailing slash.
    folder += own.Mid(urls[i].GetLength());
    folder.Replace(L'/', L'\\');
    return folder;
  }
  return CString();
}

CString SvnProjectFolderName(LPCWSTR startXmlPath) {
  CString path = startXmlPath ? startXmlPath : L"";
  int last = path.ReverseFind(L'\\');
  if (last <= 0) return CString();
  CString folder = path.Left(last);
  // C:\work\proj\start.xml is first cut to C:\work\proj, then gives proj. With no further
  // backslash ReverseFind gives -1, and Mid(0) returns all that is left.
  return folder.Mid(folder.ReverseFind(L'\\') + 1);
}

BOOL SvnMessageFileBytes(LPCWSTR comment, std::string& bytes) {
  CString text = comment ? comment : L"";
  // Reduced to "\n" first, because widening an existing CR LF directly would give CR CR LF.
  text.Replace(L"\r\n", L"\n");
  text.Replace(L"\n", L"\r\n");
  return ScmUtf8OfText(text, bytes);
}
