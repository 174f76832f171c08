// The documentation export's line-based function scanner: the functions of
// a script text in source order, each with its parameter text and its body
// (block and line comments dropped). It does not parse the script language:
// comment marks inside string literals count as comment marks.
#pragma once
#include <mfclayer.h>

#include <vector>

struct ScriptFunction {
  CString name;
  CString parameters;  // the text between the parentheses, without them
  CString body;        // the lines after the header, joined with CR LF
};

class ScriptFunctionList {
 public:
  // Appends the functions of the text; always 1.
  int Scan(CString text);
  std::vector<ScriptFunction> functions;
};

// Non-overlapping, case-sensitive occurrences of what in text.
int NxdCountOccurrences(const CString& text, const CString& what);
