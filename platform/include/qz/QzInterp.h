// QzScriptLib320U: the script interpreter.
//
// Runs the statements of a form's or the project's script on the expression
// engine of Qz_Expr (the same values, operators and name lookup): var,
// assignment (= += -=), if/else, while, do...while, for(;;), break,
// continue, return, switch/case/default, blocks and top-level function
// declarations; arrays ([a, b], new Array(), .length, a[i]); the text
// methods length, indexOf, substr, substring, charAt, toUpperCase,
// toLowerCase, replace (the first match) and split; #include lines, whose
// scripts run before the including one. Comments are // and /* */.
//
// Names are found in the running function's arguments and locals, then the
// script's top-level variables, then the context given to SetContext (a
// container: its components, datasets, this, form, parent, global, the
// container functions). Assigning a name that nothing declared makes a
// top-level variable.
//
// A script reaches nothing outside itself but its context and the host:
// there is no file, process or registry access in the language, and an
// include is read only through the host.
//
// Runaway scripts stop: a run (Run or Call from outside) may execute at
// most a set number of statements, the host is asked every so many
// statements whether to go on (and may keep its windows responsive
// there), and calls nest at most a set depth. Each failure stops the run
// with a line and a text.
#pragma once

#include <qz/QzExpr.h>

// Results beyond those of Qz_Expr (QZ_EXPR_ERR_*).
enum {
  QZ_SCRIPT_NO_FUNCTION = 1,       // Call: the script has no such function
  QZ_SCRIPT_ERR_LIMIT = -8,        // too many statements, or calls nested too deeply
  QZ_SCRIPT_ERR_INCLUDE = -9,      // an include that could not be read
  QZ_SCRIPT_ERR_STOPPED = -10      // the host stopped the run
};

// The default limits.
enum {
  QZ_SCRIPT_MAX_STEPS = 10000000,  // statements (and loop rounds) one run may execute
  QZ_SCRIPT_IDLE_EVERY = 100000,   // statements between two idle checks
  QZ_SCRIPT_MAX_DEPTH = 200,       // nested calls of script functions
  QZ_SCRIPT_TIME_LIMIT_MS = 30000  // the time a host gives one run (Qz_RunBudget)
};

class Qz_Interpreter;

// Hears each statement before it runs (the debugger's stops).
class QZSCRIPT_API Qz_StatementListener {
 public:
  virtual ~Qz_StatementListener();
  virtual void OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line) = 0;
};

// What a running script reaches outside its context.
class QZSCRIPT_API Qz_ScriptHost {
 public:
  virtual ~Qz_ScriptHost();
  // The script an #include line names ("group::file" or a path) from the
  // source fromSource. Answers 0 with the included source's name (its
  // normalized path) and text; otherwise a negative code with err.
  virtual int LoadInclude(const wchar_t* name, const wchar_t* fromSource, Qz_WString& source, Qz_WString& text,
                          Qz_WString& err) = 0;
  // The built-in functions that act outside the script.
  virtual void Alert(const wchar_t* text) = 0;
  virtual int Confirm(const wchar_t* text) = 0;  // 1 yes, 0 no
  virtual void Trace(const wchar_t* text) = 0;
  virtual int SetTimer(int id, int ms) = 0;      // 1 set, 0 refused
  virtual int KillTimer(int id) = 0;             // 1 removed, 0 unknown
  // A run from outside begins (Run, or Call while nothing runs): where a
  // host starts the clock its OnIdle may stop the run by.
  virtual void OnRunStart() = 0;
  // Asked every QZ_SCRIPT_IDLE_EVERY statements (SetLimits): answers 1 to
  // go on, 0 to stop the run.
  virtual int OnIdle() = 0;
  // Called before each statement while the statement hook is on (the
  // debugger stops here).
  virtual void OnStatement(Qz_Interpreter* interp, const wchar_t* source, int line) = 0;
  // The run from outside that OnRunStart began has ended (nothing by
  // default).
  virtual void OnRunEnd();
};

// A host's time for one run from outside: started at OnRunStart, less the
// time the run waited outside the script (a debugger's stop); spent once
// more than the limit went by.
class Qz_RunBudget {
 public:
  void SetLimit(DWORD ms) { m_limit = ms; }
  DWORD GetLimit() const { return m_limit; }
  void Start()
  {
      m_start = GetTickCount();
      m_spent = false;
  }
  void Exclude(DWORD ms) { m_start += ms; }
  // Checked from OnIdle.
  bool Spent()
  {
      if (!m_spent) m_spent = GetTickCount() - m_start > m_limit;
      return m_spent;
  }
  // Whether the last run was stopped for its time.
  bool WasSpent() const { return m_spent; }

 private:
  DWORD m_limit = QZ_SCRIPT_TIME_LIMIT_MS;
  DWORD m_start = 0;
  bool m_spent = false;
};

class QZSCRIPT_API Qz_Interpreter {
 public:
  Qz_Interpreter();
  ~Qz_Interpreter();

  // The host stays the caller's; without one, includes and the host's
  // built-in functions fail.
  void SetHost(Qz_ScriptHost* host);
  Qz_ScriptHost* GetHost() const;
  // Where names the script does not declare are found (a container); it
  // stays the caller's.
  void SetContext(Qz_ScriptContext* ctx);
  void SetLimits(int maxSteps, int idleEvery, int maxDepth);
  // 1: OnStatement of the host before each statement.
  void SetStatementHook(int on);

  // Reads a script and its includes (the previous script is dropped).
  // Answers 0, or a negative code with the error (unbalanced braces, a
  // function declared without a body, an include that cannot be read).
  int Load(const wchar_t* text, const wchar_t* sourceName);
  // Runs the top-level statements of the includes, then of the script.
  int Run();
  // Calls a function of the script: 0 with its result (empty without a
  // return value), QZ_SCRIPT_NO_FUNCTION, or a negative code with the
  // error. args may be null.
  int Call(const wchar_t* function, Qz_VariantList* args, Qz_Variant* result);
  int HasFunction(const wchar_t* name) const;
  // The parameter names of a function, in order; 0 when there is none.
  int GetFunctionParams(const wchar_t* name, Qz_WStrList& params) const;
  int IsRunning() const;

  // The last failure: its text, the source it happened in and the line
  // (1-based; 0 when none). A success leaves them empty.
  const Qz_WString& GetErrorText() const;
  const Qz_WString& GetErrorSource() const;
  int GetErrorLine() const;

  // The script's top-level variables.
  Qz_VariableList* GetGlobalVars();

  // Sources, in the order they run (includes first).
  int GetSourceCount() const;
  const Qz_WString& GetSourceName(int i) const;
  // The text of a source by its name (without case); null when unknown.
  const Qz_WString* FindSourceText(const wchar_t* name) const;

  // While running (from OnStatement): the calls under way, 0 the
  // innermost. The top level of a source is a frame of its own.
  int GetFrameCount() const;
  int GetFrame(int index, Qz_WString& function, Qz_WString& source, int& line) const;
  // The arguments, then the locals, of a frame (the top-level variables
  // for a top-level frame); null outside.
  Qz_VariableList* GetFrameVars(int index);
  // Evaluates an expression with the names of a frame. Script functions
  // do not run there. Answers 0 with the value, or negative with err.
  int EvalInFrame(int index, const wchar_t* expr, Qz_Variant& out, Qz_WString& err);
  // A value as the debugger shows it (arrays as their items joined by ",").
  static Qz_WString ValueText(const Qz_Variant& v);

  struct Impl;

 private:
  Qz_Interpreter(const Qz_Interpreter&) = delete;
  Qz_Interpreter& operator=(const Qz_Interpreter&) = delete;
  Impl* m_p;
};
