/*
 * Searches files line by line and numbers the hits. NxdFindFileTypes turns the dialog's pattern
 * into the bare list of types that NxdListFindFiles takes, and each listed path can then go to
 * NxdSearchFile. There every non-empty line is tested by NxdFindInLine, while a LineCounter
 * follows the script section of an .xml file so that a hit carries both line numbers.
 */
#include "NxdFindInFiles.h"

#include <mossglen/Helpers.h>
#include <qz/QzBaseLib.h>

#include <cwchar>

#include "Qz_StdioFile.h"

namespace {

const wchar_t kDelimiters[] = L"\t\n\r \"`~!#$%&'()*+,./:;<=>?@[\\]^{|}";

BOOL ContainsNoCase(const CString& line, LPCWSTR part) {
  CString lower(line), wanted(part);
  lower.MakeLower();
  wanted.MakeLower();
  return lower.Find(wanted) >= 0;
}

BOOL IsWordAt(LPCWSTR line, int at, int length) {
  const int end = at + length;
  const BOOL startsWord = at == 0 || NxdIsFindDelimiter(line[at - 1]);
  const BOOL endsWord = line[end] == 0 || NxdIsFindDelimiter(line[end]);
  return startsWord && endsWord;
}

// The file line and script line counting of a form file's sections.
struct LineCounter {
  // Set for the .xml extension; without it See does nothing and fileLine stays the plain line
  // number.
  BOOL formFile = FALSE;
  BOOL inScript = FALSE;
  int fileLine = 1;
  int scriptLine = 1;

  void See(const CString& line) {
    if (!formFile) return;
    if (ContainsNoCase(line, L"<Script><![CDATA[")) {
      inScript = TRUE;
      scriptLine = 1;
    }
    if (inScript && line.Find(L"]]></Script>") >= 0) {
      inScript = FALSE;
      fileLine -= scriptLine;
    }
    if (ContainsNoCase(line, L"<Script></Script>")) fileLine -= 1;
  }
  void Advance() {
    ++fileLine;
    if (inScript) ++scriptLine;
  }
};

}  // namespace

CString NxdFindHitLine::Format() const {
  CString line;
  if (inScript) line.Format(L"Find %s(%d,%d):%s", (LPCWSTR)path, scriptLine, fileLine, (LPCWSTR)text);
  else line.Format(L"Find %s(%d):%s", (LPCWSTR)path, fileLine, (LPCWSTR)text);
  return line;
}

CString NxdFindFileTypes(LPCWSTR types) {
  CString result(types ? types : L"");
  if (result == L"*.*") return CString();
  if (!result.IsEmpty() && result[result.GetLength() - 1] == L';') result.Truncate(result.GetLength() - 1);
  result.Replace(L"*.", L"");
  return result;
}

// The test for zero is needed because wcschr also finds the terminator of kDelimiters.
BOOL NxdIsFindDelimiter(wchar_t c) { return c != 0 && std::wcschr(kDelimiters, c) != nullptr; }

int NxdFindInLine(LPCWSTR line, LPCWSTR text, BOOL matchCase, BOOL wholeWords) {
  // An empty text is refused. With whole words, "cat" in "category cat" is passed over at 0, where
  // "e" follows, and found at 9.
  if (!line || !text || !*text) return -1;
  CString haystack(line), needle(text);
  if (!matchCase) {
    haystack.MakeLower();
    needle.MakeLower();
  }
  // Every occurrence is examined: a whole word may follow a part of a word.
  for (int at = haystack.Find(needle); at >= 0; at = haystack.Find(needle, at + 1))
    if (!wholeWords || IsWordAt(haystack, at, needle.GetLength())) return at;
  return -1;
}

std::vector<CString> NxdListFindFiles(LPCWSTR folder, LPCWSTR types, BOOL subfolders) {
  Qz_WStrList list;
  if (subfolders) {
    GetFileList(list, CString(folder), CString(types), 1);
  } else {
    CString all(types);
    if (all.IsEmpty()) {
      GetFileList(list, CString(folder), CString(L"*.*"));
    } else {
      int from = 0;
      CString type = all.Tokenize(L";", from);
      // Tokenize skips empty parts, so an empty token means the end of the list.
      while (!type.IsEmpty()) {
        GetFileList(list, CString(folder), L"*." + type);
        type = all.Tokenize(L";", from);
      }
    }
  }
  std::vector<CString> files;
  for (int i = 0; i < list.GetCount(); ++i) files.push_back(list.GetItemNN(i).GetString());
  return files;
}

int NxdSearchFile(LPCWSTR path, const NxdFindRequest& request, std::vector<NxdFindHitLine>& hits) {
  Qz_StdioFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return -1;
  LineCounter counter;
  const wchar_t* dot = std::wcsrchr(path, L'.');
  counter.formFile = dot && _wcsicmp(dot + 1, L"xml") == 0;
  int count = 0;
  CString line;
  // A last line that arrives with a failed read is still searched, and the break below then ends
  // the loop.
  for (BOOL more = file.ReadLine(line); more || !line.IsEmpty(); more = more && file.ReadLine(line)) {
    if (!line.IsEmpty()) {
      const BOOL found = NxdFindInLine(line, request.findText, request.matchCase, request.wholeWords) >= 0;
      // This must come before the hit is filled in, so that a line opening or closing the script
      // is numbered by its new state.
      counter.See(line);
      if (found) {
        NxdFindHitLine hit;
        hit.path = path;
        hit.fileLine = counter.fileLine;
        hit.scriptLine = counter.scriptLine;
        hit.inScript = counter.inScript;
        hit.text = line;
        hits.push_back(hit);
        ++count;
      }
    }
    // Empty lines skip the search but still count.
    counter.Advance();
    if (!more) break;
  }
  file.Close();
  return count;
}
