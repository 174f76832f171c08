// QzScriptLib320U: the debuggee's side of the script debugger's link.
//
// A program run for debugging ("-D event:window") makes the one context of
// the process with InitContext: it opens the link's event, announces its
// context block to the link's window and waits for the first go. The
// interpreter then tells it of every statement (it is the interpreter's
// statement listener); a breakpoint, or a step that is due, stops the run:
// the link hears "source,line" and the run waits for its next command (go,
// step over, step in, step out, run to). Meanwhile the link's queries,
// answered on the link's own thread, read the breakpoints, the sources,
// the calls under way, their variables and expressions. The program's end
// is announced with EndProgram.
//
// Call frames are counted from the outermost (0), as the link shows them;
// an expression's reply value is 0 for a value and 1 for an error text.
// When the link's window goes away the run goes on undebugged.
#pragma once

#include <qz/QzInterp.h>

class QZSCRIPT_API Qz_DebugContext : public Qz_StatementListener {
 public:
  // text: the "-D" value, "<event name>:<window as signed decimal>".
  // Answers 1 once the link has the context and has said go; 0 when the
  // event or the window cannot be had (nothing is made then).
  static int InitContext(const wchar_t* text);
  // The process's context, or null when the program is not debugged.
  static Qz_DebugContext* GetDebugContext();

  // The interpreter whose sources and calls the queries read; it stays the
  // caller's and must outlive the context's use.
  void SetInterpreter(Qz_Interpreter* interp);
  // The application's name (the reply to the name query).
  void SetAppName(const wchar_t* name);
  // An output line for the link (trace). Answers 1 when sent.
  int SendMessageStr(const wchar_t* text);
  // The program's end: the link hears it once.
  void EndProgram();
  void OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line) override;

  struct Impl;

 private:
  Qz_DebugContext();
  ~Qz_DebugContext() override;
  Qz_DebugContext(const Qz_DebugContext&) = delete;
  Qz_DebugContext& operator=(const Qz_DebugContext&) = delete;
  Impl* m_p;
};
