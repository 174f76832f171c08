// Find in Files: the search of a text line by line through a list of files,
// with the line numbering of form files (a match inside a form's script
// section is counted by script line; the XML lines after the section are
// numbered as the XML page shows them, without the section), and the file
// list of a folder by file types.
#pragma once
#include <mfclayer.h>

#include <vector>

// One matching line.
struct NxdFindHitLine {
  CString path;
  int fileLine = 0;    // the XML page's line (a form) or the file's line
  int scriptLine = 0;  // the script line inside a form's script section
  BOOL inScript = FALSE;
  CString text;
  // "Find PATH(LINE):TEXT", or "Find PATH(SCRIPTLINE,FILELINE):TEXT" in a script section.
  CString Format() const;
};

struct NxdFindRequest {
  CString findText;
  BOOL matchCase = FALSE;
  BOOL wholeWords = FALSE;
};

// The dialog's file types as the listing takes them: "*.*" gives "" (every
// file); otherwise a trailing ";" goes and every "*." goes ("*.xml;*.js;"
// gives "xml;js").
CString NxdFindFileTypes(LPCWSTR types);
// Whether a character ends a word (the hyphen and the underscore do not).
BOOL NxdIsFindDelimiter(wchar_t c);
// Where the text is found in the line (exactly or without regard to case;
// with whole words, the first occurrence that stands between delimiters or
// the line's ends); -1 when it is not.
int NxdFindInLine(LPCWSTR line, LPCWSTR text, BOOL matchCase, BOOL wholeWords);

// The files of a folder (with its sub-folders when asked) whose extension
// is one of the ";"-separated types ("" for all), in listing order.
std::vector<CString> NxdListFindFiles(LPCWSTR folder, LPCWSTR types, BOOL subfolders);

// Searches one file (its encoding recognised); the matching lines are
// appended. Answers their count, -1 when the file cannot be opened.
int NxdSearchFile(LPCWSTR path, const NxdFindRequest& request, std::vector<NxdFindHitLine>& hits);
