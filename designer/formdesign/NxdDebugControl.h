// The designer's debug control: the debugger link's object with the
// designer's answers to its reports (the project's breakpoints set at the
// start, the output on the Debug pane, stops and the end handed to the main
// frame), and the plain text rules of the debug bars and the debug commands.
#pragma once
#include <mfclayer.h>

#include <QzDebugLib.h>

#include <vector>

class ProjectRecord;

// One entry of the call stack from the link's call-function text: the text
// before its last comma, and the line after it (-1 when the text has no
// comma or begins with it: the text is then taken whole).
struct NxdCallStackEntry {
  CString text;
  int line = -1;
};
NxdCallStackEntry NxdSplitCallStackText(const CString& info);
// The script of a call-stack entry: its text before the last colon (empty without one).
CString NxdCallStackScript(const CString& entryText);

// The line numbers of a breakpoint entry's text ("3,7,9"); parts that are
// no positive number are left out.
std::vector<int> NxdParseBreakpointLines(const CString& text);

// The watches a dropped text makes: trimmed at both ends; when it holds a
// line break or a tab after its first character, each line is one watch cut
// before its first tab; else the whole text is one. Empty watches are left out.
std::vector<CString> NxdSplitDroppedWatches(const CString& text);

// One argument of a program's command line in double quotation marks, by
// the Windows rules: a quotation mark inside is escaped, and the
// backslashes before one (or before the closing mark) are doubled, so that
// no text can end the argument early or add a switch.
CString NxdQuoteArgument(const CString& text);
// An argument left as it is when it holds no blank, tab or quotation mark,
// else quoted as above.
CString NxdQuoteArgumentIfNeeded(const CString& text);

// What the debug control asks of the designer around it (the main frame).
class INxdDebugHost {
 public:
  virtual ~INxdDebugHost() = default;
  // The current project; null without one.
  virtual ProjectRecord* GetDebugProject() = 0;
  // The Debug pane of the output bar.
  virtual void PrintDebugText(LPCWSTR text) = 0;
  // The debugged program stopped at the line of the source.
  virtual void OnDebugBreak(LPCWSTR source, int line) = 0;
  // The call stack and the variables of the stop in the variables bar.
  virtual void ShowCallStack(Qz_DebugControl* control) = 0;
  // The debugged program ended.
  virtual void OnDebugEnd() = 0;
};

class Qz_NxdDebugControl : public Qz_DebugControl {
 public:
  explicit Qz_NxdDebugControl(INxdDebugHost* host) : m_pHost(host) {}
  ~Qz_NxdDebugControl() override = default;

  int OnDebugStart() override;
  void OnDebugOutput(const Qz_WString& text) override;
  void OnDebugStop(const Qz_WString& source, int line) override;
  void OnDebugEnd() override;

 private:
  INxdDebugHost* m_pHost;
};
