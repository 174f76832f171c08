// QzLineDebuggee320U: a debuggee that speaks the script debugger's protocol from
// the runtime's side, for tests of the designer's link and of anything that
// drives it. There is no interpreter: every non-blank line of the script is
// one step. A few line forms change the run:
//   trace TEXT          sends TEXT as an output line
//   call NAME a=1 b=2   enters function NAME with those arguments
//   return              leaves the current function
//   var NAME=VALUE      sets a local variable of the current function
//   sleep MS            the walk pauses that long (the program keeps running)
//   exit N              ends the process with code N without a word to the link
//   hang                stops answering for good: the walk and every query
//   hangquery           from here on, queries never answer
// A stand-in that hangs leaves once the link's window is gone.
//   report TEXT         sends TEXT as a stop report as it stands, then waits
// Everything else is a plain step.
//
//   QzLineDebuggee320U.exe -D <event>:<window> <script> [flags]
//   QzLineDebuggee320U.exe -D <event>:<window> -k "name" -x "start.xml" -Wd W -Ht H
//   QzLineDebuggee320U.exe -D <event>:<window> -K "name" -X "start.xml" -I group::form.xml ...
// The second and third forms are the designer's command lines of a project
// run and of a form run: the script walked is that of the form the Start
// XML starts ("Initurl") or of the form "-I" names. The form file lies in
// its application group's form folder ("Baseurl" of the group's Script
// element, against the Start XML's folder); its script is the text of its
// Script element, or the file its root's "tml" names in the group's script
// folder ("ScriptUrl"). The source name reported is the form file's path,
// or the script file's for a separate script, as the designer names them.
// Flags that imitate faulty debuggees, or give a forger something to name:
//   -longpieces     source pieces claim more characters than a reply holds
//   -endlesssource  the source claims the longest length and every piece is
//                   127 characters, for ever
//   -emptypieces    source pieces claim characters but carry none
//   -badcontext     announces an address that is not a context block
//   -hanginit       the init query (and every later one) never answers
//   -mainwindow     also opens a hidden top-level window (QzDebuggeeMainCls)
//   -ansi           an older debuggee: a context block of the version whose
//                   report texts are in the ANSI code page, not UTF-8
#include <windows.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include "QzDebugProto.h"
#include "QzDebuggeeSources.h"

namespace {

struct Var {
  std::wstring name, value;
};

struct Frame {
  std::wstring function;
  int line = 0;
  int argCount = 0;
  std::vector<Var> vars;  // arguments first, then locals
};

struct Breakpoint {
  std::wstring source;
  int line;
};

struct Debuggee {
  CRITICAL_SECTION lock;
  Qz_DebugContextBlock* block = nullptr;
  HANDLE event = nullptr;
  HWND link = nullptr;
  HWND self = nullptr;
  std::wstring source;  // the script's normalized absolute path
  std::wstring text;    // the script's whole text
  std::wstring appName;
  std::wstring program;
  std::vector<Frame> frames;  // back() is the innermost
  int selected = 0;           // counted from the innermost (0)
  std::vector<Breakpoint> breaks;
  bool hangQueries = false;
  bool longPieces = false;
  bool ansiReports = false;  // -ansi
  bool endlessSource = false;
  bool emptyPieces = false;
  bool badContext = false;
  int mode = DEBUGCMD_GO;
  int stopDepth = 0;
  std::wstring runToSource;
  int runToLine = 0;
};

Debuggee g;

std::wstring Trim(const std::wstring& s) {
  size_t a = s.find_first_not_of(L" \t\r\n");
  if (a == std::wstring::npos) return L"";
  size_t b = s.find_last_not_of(L" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool SameSource(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) ==
         CSTR_EQUAL;
}

// A report's text in the code page the block's version tells.
std::string ToReportText(const std::wstring& s) {
  const UINT cp = g.ansiReports ? CP_ACP : CP_UTF8;
  int n = WideCharToMultiByte(cp, 0, s.c_str(), (int)s.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(cp, 0, s.c_str(), (int)s.size(), &out[0], n, nullptr, nullptr);
  return out;
}

void SendToLink(ULONG_PTR code, const void* data, DWORD size) {
  if (!g.link) return;
  COPYDATASTRUCT cds = {code, size, (void*)data};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(g.link, WM_COPYDATA, (WPARAM)g.self, (LPARAM)&cds, SMTO_NORMAL, 30000,
                      &result);
}

void SendText(ULONG_PTR code, const std::wstring& text) {
  std::string a = ToReportText(text);
  SendToLink(code, a.c_str(), (DWORD)a.size() + 1);
}

// --- synchronous queries, on the link's thread in this process ---------------

void Reply(Qz_DebugControlData& c, int code, int value, const std::wstring& text = L"") {
  c.code = code;
  c.value = value;
  size_t n = text.size() < (size_t)QZDEBUG_MAX_REPLY_TEXT ? text.size() : (size_t)QZDEBUG_MAX_REPLY_TEXT;
  text.copy(c.text, n);
  c.text[n] = 0;
}

Frame* SelectedFrame() {
  int i = (int)g.frames.size() - 1 - g.selected;
  return i >= 0 && i < (int)g.frames.size() ? &g.frames[i] : nullptr;
}

const Var* FindVar(const Frame* f, const std::wstring& name) {
  if (!f) return nullptr;
  for (const Var& v : f->vars)
    if (v.name == name) return &v;
  return nullptr;
}

// The reply value is 0 for a value and 1 for an error, whose text says why.
void Evaluate(Qz_DebugControlData& c, const std::wstring& expr) {
  if (expr.empty()) return Reply(c, DEBUGREP_GETEXPRVALUE, 1, L"empty expression");
  if (expr.size() >= 2 && expr.front() == L'"' && expr.back() == L'"')
    return Reply(c, DEBUGREP_GETEXPRVALUE, 0, expr.substr(1, expr.size() - 2));
  if (expr.find_first_not_of(L"0123456789.-") == std::wstring::npos)
    return Reply(c, DEBUGREP_GETEXPRVALUE, 0, expr);
  const Var* v = FindVar(SelectedFrame(), expr);
  if (!v && !g.frames.empty()) v = FindVar(&g.frames.front(), expr);
  if (v) return Reply(c, DEBUGREP_GETEXPRVALUE, 0, v->value);
  Reply(c, DEBUGREP_GETEXPRVALUE, 1, L"'" + expr + L"' is undefined");
}

void Answer(Qz_DebugControlData& c) {
  c.text[QZDEBUG_TEXT_UNITS - 1] = 0;
  std::wstring text = c.text;
  int value = c.value;
  switch (c.code) {
    case DEBUGCMD_INIT:
      g.program = text;
      return Reply(c, DEBUGREP_INIT, 0);
    case DEBUGCMD_ADDBREAK:
      g.breaks.push_back({text, value});
      return Reply(c, DEBUGREP_ADDBREAK, 1);
    case DEBUGCMD_DELBREAK:
      for (size_t i = 0; i < g.breaks.size(); ++i)
        if (g.breaks[i].line == value && SameSource(g.breaks[i].source, text)) {
          g.breaks.erase(g.breaks.begin() + i);
          return Reply(c, DEBUGREP_DELBREAK, 1);
        }
      return Reply(c, DEBUGREP_DELBREAK, 0);
    case DEBUGCMD_GETAPPNAME:
      return Reply(c, DEBUGREP_GETAPPNAME, 1, g.appName);
    case DEBUGCMD_GETPOSITION:
      return Reply(c, DEBUGREP_GETPOSITION, g.frames.empty() ? 0 : g.frames.back().line, g.source);
    case DEBUGCMD_GETSOURCELEN:
      if (g.endlessSource) return Reply(c, DEBUGREP_GETSOURCELEN, 0x7FFFFFFF);
      return Reply(c, DEBUGREP_GETSOURCELEN, SameSource(text, g.source) ? (int)g.text.size() : 0);
    case DEBUGCMD_GETSOURCEPART: {
      if (g.endlessSource)
        return Reply(c, DEBUGREP_GETSOURCEPART, QZDEBUG_MAX_REPLY_TEXT,
                     std::wstring(QZDEBUG_MAX_REPLY_TEXT, L'x'));
      if (g.emptyPieces) return Reply(c, DEBUGREP_GETSOURCEPART, 5);
      if (!SameSource(text, g.source) || value < 0 || value >= (int)g.text.size())
        return Reply(c, DEBUGREP_GETSOURCEPART, 0);
      std::wstring piece = g.text.substr(value, QZDEBUG_MAX_REPLY_TEXT);
      int claimed = g.longPieces ? (int)piece.size() + 73 : (int)piece.size();
      return Reply(c, DEBUGREP_GETSOURCEPART, claimed, piece);
    }
    case DEBUGCMD_GETCALLCOUNT:
      return Reply(c, DEBUGREP_GETCALLCOUNT, (int)g.frames.size());
    // The call stack from the outermost frame (0) to the innermost (the last).
    case DEBUGCMD_GETCALLINFO: {
      if (value < 0 || value >= (int)g.frames.size()) return Reply(c, DEBUGREP_GETCALLINFO, 0);
      const Frame& f = g.frames[value];
      return Reply(c, DEBUGREP_GETCALLINFO, 1,
                   g.source + L":" + f.function + L"," + std::to_wstring(f.line));
    }
    case DEBUGCMD_MOVECALLPOINT:
      if (value < 0 || value >= (int)g.frames.size()) return Reply(c, DEBUGREP_MOVECALLPOINT, 0);
      g.selected = (int)g.frames.size() - 1 - value;
      return Reply(c, DEBUGREP_MOVECALLPOINT, 1);
    case DEBUGCMD_GETVARCOUNT: {
      const Frame* f = SelectedFrame();
      return Reply(c, DEBUGREP_GETVARCOUNT, f ? (int)f->vars.size() : 0);
    }
    case DEBUGCMD_GETVARVALUE: {
      const Frame* f = SelectedFrame();
      if (!f || value < 0 || value >= (int)f->vars.size())
        return Reply(c, DEBUGREP_GETVARVALUE, 0);
      return Reply(c, DEBUGREP_GETVARVALUE, 1, f->vars[value].name + L":" + f->vars[value].value);
    }
    case DEBUGCMD_GETEXPRVALUE:
      return Evaluate(c, Trim(text));
  }
  Reply(c, 0, 0);
}

void HangWhileLinked() {
  while (IsWindow(g.link)) Sleep(200);
  ExitProcess(3);
}

DWORD WINAPI QueryEntry(void* context) {
  if (g.hangQueries) HangWhileLinked();
  Qz_DebugContextBlock* block = (Qz_DebugContextBlock*)context;
  if (block != g.block) return 0;
  EnterCriticalSection(&g.lock);
  Answer(block->control);
  LeaveCriticalSection(&g.lock);
  return 0;
}

// --- the walk ---------------------------------------------------------------

// Waits for the link's next asynchronous command; ends the process when the
// link's window is gone (no designer is left to release it).
void WaitForCommand() {
  for (;;) {
    if (WaitForSingleObject(g.event, 500) == WAIT_OBJECT_0) break;
    if (!IsWindow(g.link)) ExitProcess(3);
  }
  EnterCriticalSection(&g.lock);
  Qz_DebugControlData& c = g.block->control;
  c.text[QZDEBUG_TEXT_UNITS - 1] = 0;
  g.mode = c.code;
  g.stopDepth = (int)g.frames.size();
  if (g.mode == DEBUGCMD_RUNTO) {
    g.runToSource = c.text;
    g.runToLine = c.value;
  }
  LeaveCriticalSection(&g.lock);
}

bool ShouldStop(int line, int depth) {
  for (const Breakpoint& b : g.breaks)
    if (b.line == line && SameSource(b.source, g.source)) return true;
  switch (g.mode) {
    case DEBUGCMD_STEPIN: return true;
    case DEBUGCMD_STEPOVER: return depth <= g.stopDepth;
    case DEBUGCMD_STEPOUT: return depth < g.stopDepth;
    case DEBUGCMD_RUNTO: return line == g.runToLine && SameSource(g.runToSource, g.source);
  }
  return false;
}

void ParseArgs(Frame& f, const std::wstring& rest) {
  size_t i = 0;
  while (i < rest.size()) {
    size_t a = rest.find_first_not_of(L" \t", i);
    if (a == std::wstring::npos) break;
    size_t b = rest.find_first_of(L" \t", a);
    std::wstring tok = rest.substr(a, b == std::wstring::npos ? std::wstring::npos : b - a);
    size_t eq = tok.find(L'=');
    f.vars.push_back({tok.substr(0, eq), eq == std::wstring::npos ? L"" : tok.substr(eq + 1)});
    i = b == std::wstring::npos ? rest.size() : b;
  }
  f.argCount = (int)f.vars.size();
}

bool StartsWith(const std::wstring& s, const wchar_t* word, std::wstring& rest) {
  size_t n = wcslen(word);
  if (s.compare(0, n, word) != 0 || (s.size() > n && s[n] != L' ' && s[n] != L'\t')) return false;
  rest = s.size() > n ? Trim(s.substr(n)) : L"";
  return true;
}

void Execute(const std::wstring& line) {
  std::wstring rest;
  if (StartsWith(line, L"trace", rest)) {
    SendText(DEBUGMSG_OUTPUT, rest);
  } else if (StartsWith(line, L"call", rest)) {
    Frame f;
    size_t sp = rest.find_first_of(L" \t");
    f.function = rest.substr(0, sp);
    if (sp != std::wstring::npos) ParseArgs(f, rest.substr(sp));
    EnterCriticalSection(&g.lock);
    g.frames.push_back(f);
    LeaveCriticalSection(&g.lock);
  } else if (StartsWith(line, L"return", rest)) {
    EnterCriticalSection(&g.lock);
    if (g.frames.size() > 1) g.frames.pop_back();
    LeaveCriticalSection(&g.lock);
  } else if (StartsWith(line, L"var", rest)) {
    size_t eq = rest.find(L'=');
    std::wstring name = Trim(rest.substr(0, eq));
    std::wstring value = eq == std::wstring::npos ? L"" : rest.substr(eq + 1);
    EnterCriticalSection(&g.lock);
    Frame& f = g.frames.back();
    bool set = false;
    for (size_t i = f.argCount; i < f.vars.size(); ++i)
      if (f.vars[i].name == name) f.vars[i].value = value, set = true;
    if (!set) f.vars.push_back({name, value});
    LeaveCriticalSection(&g.lock);
  } else if (StartsWith(line, L"report", rest)) {
    if (g.link) {
      SendText(DEBUGMSG_STOPPED, rest);
      WaitForCommand();
    }
  } else if (StartsWith(line, L"sleep", rest)) {
    Sleep((DWORD)_wtoi(rest.c_str()));
  } else if (StartsWith(line, L"exit", rest)) {
    ExitProcess((UINT)_wtoi(rest.c_str()));
  } else if (StartsWith(line, L"hangquery", rest)) {
    g.hangQueries = true;
  } else if (StartsWith(line, L"hang", rest)) {
    g.hangQueries = true;
    HangWhileLinked();
  }
}

void Walk() {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= g.text.size()) {
    size_t nl = g.text.find(L'\n', start);
    lines.push_back(g.text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start));
    if (nl == std::wstring::npos) break;
    start = nl + 1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::wstring line = Trim(lines[i]);
    if (line.empty()) continue;
    int lineNo = (int)i + 1;
    EnterCriticalSection(&g.lock);
    g.frames.back().line = lineNo;
    bool stop = g.link && ShouldStop(lineNo, (int)g.frames.size());
    if (stop) g.selected = 0;
    LeaveCriticalSection(&g.lock);
    if (stop) {
      SendText(DEBUGMSG_STOPPED, g.source + L"," + std::to_wstring(lineNo));
      WaitForCommand();
    }
    Execute(line);
  }
}

void SetSource(const DebuggeeScript& script) {
  g.source = script.source;
  g.text = script.text;
  std::wstring base = g.source.substr(g.source.find_last_of(L"\\/") + 1);
  g.appName = base.substr(0, base.find_last_of(L'.'));
}

// "-D" value: "<event>:<window as signed decimal>".
bool Connect(const std::wstring& value) {
  size_t colon = value.rfind(L':');
  if (colon == std::wstring::npos || colon == 0) return false;
  std::wstring eventName = value.substr(0, colon);
  g.link = (HWND)(INT_PTR)_wtoi(value.c_str() + colon + 1);
  g.event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, eventName.c_str());
  if (!g.event || !IsWindow(g.link)) return false;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QzDebuggeeMsgCls";
  RegisterClassW(&wc);
  g.self = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  return g.self != nullptr;
}

// A top-level window of this process besides the reporting window.
void OpenMainWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QzDebuggeeMainCls";
  RegisterClassW(&wc);
  CreateWindowExW(0, wc.lpszClassName, L"debuggee", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                  wc.hInstance, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  InitializeCriticalSection(&g.lock);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring debugValue, script, startXml, formUrl;
  bool mainWindow = false;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"-D" && i + 1 < argc) debugValue = argv[++i];
    else if ((a == L"-x" || a == L"-X") && i + 1 < argc) startXml = argv[++i];
    else if ((a == L"-I" || a == L"-i") && i + 1 < argc) formUrl = argv[++i];
    else if ((a == L"-k" || a == L"-K" || a == L"-Wd" || a == L"-Ht") && i + 1 < argc) ++i;
    else if (a == L"-longpieces") g.longPieces = true;
    else if (a == L"-badcontext") g.badContext = true;
    else if (a == L"-endlesssource") g.endlessSource = true;
    else if (a == L"-emptypieces") g.emptyPieces = true;
    else if (a == L"-hanginit") g.hangQueries = true;
    else if (a == L"-mainwindow") mainWindow = true;
    else if (a == L"-ansi") g.ansiReports = true;
    else if (script.empty() && !a.empty() && a[0] != L'-') script = a;
  }
  LocalFree(argv);
  DebuggeeScript loaded;
  if (!startXml.empty()) {
    if (!(formUrl.empty() ? LoadStartScript(startXml, loaded) : LoadFormScript(startXml, formUrl, loaded))) return 2;
  } else if (script.empty() || !LoadScript(script, loaded)) {
    return 2;
  }
  SetSource(loaded);

  g.block = (Qz_DebugContextBlock*)VirtualAlloc(nullptr, sizeof(Qz_DebugContextBlock),
                                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  memcpy(g.block->magic, QZDEBUG_CONTEXT_MAGIC, 4);
  g.block->version = g.ansiReports ? QZDEBUG_CONTEXT_VERSION_ANSI : QZDEBUG_CONTEXT_VERSION;
  g.block->processId = GetCurrentProcessId();
  g.block->entry = (uint64_t)(UINT_PTR)&QueryEntry;
  Frame global;
  global.function = L"global";
  g.frames.push_back(global);

  if (!debugValue.empty()) {
    if (!Connect(debugValue)) return 4;
    g.block->window = (uint64_t)(UINT_PTR)g.self;
    if (mainWindow) OpenMainWindow();
    UINT64 address = (UINT64)(UINT_PTR)(g.badContext ? (void*)&g : (void*)g.block);
    SendToLink(DEBUGMSG_CONTEXT, &address, sizeof address);
    WaitForCommand();  // the link's first go
  }
  Walk();
  SendToLink(DEBUGMSG_ENDED, nullptr, 0);
  return 0;
}
