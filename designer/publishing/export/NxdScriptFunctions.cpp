// The documentation export's function scanner (see NxdScriptFunctions.h).
#include "NxdScriptFunctions.h"

namespace {

// The comment rules of one trimmed line; inComment carries between lines.
// Answers whether the line is kept (line holds what is kept).
bool ApplyCommentRules(CString& line, bool& inComment) {
  int open = line.Find(L"/*");
  if (open < 0 && !inComment) return !line.IsEmpty();
  while (open >= 0 && !(open > 0 && line[open - 1] == L'/')) {
    inComment = true;
    int close = line.Find(L"*/", open + 2);
    if (close < 0) break;
    inComment = false;
    CString comment = line.Mid(open, close + 2 - open);
    line.Replace(comment, L" ");
    open = line.Find(L"/*");
    if (open < 0) return !line.IsEmpty();
  }
  if (open >= 0 && !inComment) return !line.IsEmpty();  // "//" comment holding "/*"
  if (inComment) {
    int close = line.Find(L"*/");
    if (close >= 0) {
      inComment = false;
      line = line.Mid(close + 2);
    }
  }
  return !line.IsEmpty() && !inComment;
}

}  // namespace

int ScriptFunctionList::Scan(CString text) {
  text.Replace(L"\r\n", L"\n");
  std::vector<CString> lines;
  bool inComment = false;
  for (int lf = text.Find(L'\n'); lf >= 0; lf = text.Find(L'\n')) {
    CString line = text.Left(lf);
    text = text.Mid(lf + 1);
    line.Trim();
    if (ApplyCommentRules(line, inComment)) lines.push_back(line);
  }
  text.Trim();
  if (!text.IsEmpty()) lines.push_back(text);

  // The list may already hold functions of earlier scans; comparing with first keeps lines before
  // this text's first header out of their bodies.
  size_t first = functions.size();
  CString body;
  for (const CString& line : lines) {
    if (line.Left(8) == L"function") {
      // A body is complete only when the next header turns up; the last one is stored after the
      // loop.
      if (functions.size() > first) functions.back().body = body;
      ScriptFunction f;
      int open = line.Find(L'(');
      // "function add(a, b)" gives the name "add" and the parameters "a, b"; without a parenthesis
      // the rest of the line is the name.
      f.name = (open >= 0 ? line.Mid(8, open - 8) : line.Mid(8)).Trim();
      if (open >= 0) {
        int close = line.Find(L')', open);
        CString params = close >= 0 ? line.Mid(open, close - open + 1) : line.Mid(open);
        params.Remove(L'(');
        params.Remove(L')');
        f.parameters = params.Trim();
      }
      functions.push_back(f);
      body.Empty();
    } else if (functions.size() > first && line.Left(2) != L"//") {
      if (!body.IsEmpty()) body += L"\r\n";
      body += line;
    }
  }
  if (functions.size() > first) functions.back().body = body;
  return 1;
}

int NxdCountOccurrences(const CString& text, const CString& what) {
  // An empty what would move the search on by zero characters. For the rest, "aa" is found twice
  // in "aaaa".
  if (what.IsEmpty()) return 0;
  int count = 0;
  for (int at = text.Find(what); at >= 0; at = text.Find(what, at + what.GetLength())) ++count;
  return count;
}
