// The script interpreter: statements read and run from the source text on
// the expression engine's reader, as the evaluator reads expressions.
// Statements that are not taken (the other branch of an if, a loop body
// whose condition is false, the rest of a block after break or return) are
// read without being run; a block that is not run is jumped over through
// the brace table made when the script is loaded.
#include "qz/QzInterp.h"

#include <map>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "QzExprEngine.h"

Qz_ScriptHost::~Qz_ScriptHost() {}
void Qz_ScriptHost::OnRunEnd() {}
Qz_StatementListener::~Qz_StatementListener() {}

namespace qz_engine {
namespace {

// An array of the script: items by index and its length.
class ScriptArray : public Qz_ExprObject {
 public:
  std::vector<Qz_Variant> items;
  int GetProperty(const wchar_t* name, Qz_VariantList*, Qz_Variant& out) override
  {
      if (_wcsicmp(name, L"length") != 0) return (int)QZ_ERR_UNKNOWN_NAME;
      out.SetInt((int)items.size());
      return 0;
  }
  int SetProperty(const wchar_t* name, Qz_VariantList*, const Qz_Variant&) override
  {
      return _wcsicmp(name, L"length") == 0 ? (int)QZ_ERR_READONLY : (int)QZ_ERR_UNKNOWN_NAME;
  }
  int CallMethod(const wchar_t*, Qz_VariantList*, Qz_Variant&) override { return (int)QZ_ERR_UNKNOWN_NAME; }
};

// The largest index an assignment may grow an array to.
const int kMaxArrayIndex = 10000000;
// The stack a call leaves free: a call with less stops the run as nested
// too deeply (deep expressions in every call of a recursion). Where the
// thread's stack limits are unknown, a run uses at most kStackBudget.
const ptrdiff_t kStackReserve = 256 * 1024;
const ptrdiff_t kStackBudget = 512 * 1024;
// The longest time between two idle checks, whatever the statements cost
// (a statement that joins long texts takes far longer than a plain one).
const DWORD kIdleMs = 50;

// The lowest address of the current thread's stack, or 0 when unknown.
ULONG_PTR StackLow()
{
    typedef VOID(WINAPI * Limits)(PULONG_PTR, PULONG_PTR);
    static Limits fn = (Limits)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits");
    ULONG_PTR low = 0, high = 0;
    if (fn) fn(&low, &high);
    return low;
}

struct Source {
    Qz_WString name;
    Qz_WString text;
    std::vector<int> lineStarts;  // offset of each line's first character
    std::vector<int> match;       // at a '{' the offset of its '}' (and back)
    TokenCache tokens;
    int Line(int pos) const
    {
        int lo = 0, hi = (int)lineStarts.size() - 1;
        while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            if (lineStarts[mid] <= pos) lo = mid;
            else hi = mid - 1;
        }
        return lo + 1;
    }
};

struct Function {
    Qz_WString name;
    int source = 0;
    int bodyPos = 0;  // its '{'
    std::vector<Qz_WString> params;
};

enum Flow { F_NONE, F_BREAK, F_CONTINUE, F_RETURN };

}  // namespace
}  // namespace qz_engine

using namespace qz_engine;

// The variables of one call (or of the top level), and the way from the
// script to its functions.
class FrameCtx : public Qz_ScriptContext {
 public:
  FrameCtx(Qz_Interpreter::Impl* in, Qz_ScriptContext* parent) : Qz_ScriptContext(parent), m_in(in) {}
  // A variable holding an object (an array, a component) is that object.
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override
  {
      int found = Qz_ScriptContext::ResolveName(name, value, obj);
      if (found > 0 && !obj && value.GetType() == QZ_VT_OBJECT) {
          obj = static_cast<Qz_ExprObject*>(value.GetObjectPtr());
          value.SetEmpty();
      }
      return found;
  }
  int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err) override;

 private:
  Qz_Interpreter::Impl* m_in;
};

struct Frame {
    const Function* fn;  // null at a source's top level
    int source;
    FrameCtx* ctx;
    int stmtPos;
};

struct Qz_Interpreter::Impl : public Evaluator {
    Impl(Qz_Interpreter* owner) : Evaluator(L"", nullptr), m_owner(owner), m_globals(this, nullptr)
    {
        m_script = true;
    }
    ~Impl() override { DropArrays(); }
    using Evaluator::m_rc;
    using Evaluator::m_err;

    Qz_Interpreter* m_owner;
    Qz_ScriptHost* m_host = nullptr;
    FrameCtx m_globals;
    std::vector<Source> m_sources;
    std::vector<Function> m_funcs;
    std::map<std::wstring, int> m_funcIndex;
    std::vector<Frame> m_frames;
    std::vector<ScriptArray*> m_arrays;
    static const size_t kFirstSweep = 4096;
    size_t m_sweepAt = kFirstSweep;  // the array count that starts the next sweep
    Qz_Variant m_lastResult;         // what the last Call answered its caller
    int m_maxSteps = QZ_SCRIPT_MAX_STEPS, m_idleEvery = QZ_SCRIPT_IDLE_EVERY, m_maxDepth = QZ_SCRIPT_MAX_DEPTH;
    bool m_hook = false;
    bool m_inWatch = false;
    long long m_steps = 0, m_nextIdle = 0;
    DWORD m_lastIdle = 0;  // tick count of the last idle check
    int m_cur = 0;  // the source being read
    int m_flow = F_NONE;
    int m_loops = 0, m_breakables = 0;
    Qz_Variant m_ret;
    Qz_WString m_errText, m_errSource;
    int m_errLine = 0;

    // ----- loading ------------------------------------------------------------
    void DropArrays()
    {
        for (ScriptArray* a : m_arrays) delete a;
        m_arrays.clear();
        m_sweepAt = kFirstSweep;
    }

    // Arrays live until nothing the script can still reach holds them: the
    // top-level variables, the variables of the calls under way, the value
    // being returned and the last result given to the caller. Sweeps run
    // only where no expression holds an array of its own: between two
    // statements of the outermost call, and after a run from outside.
    void MarkValue(const Qz_Variant& v, std::unordered_set<const void*>& live, std::vector<ScriptArray*>& todo) const
    {
        if (v.GetType() != QZ_VT_OBJECT) return;
        Qz_ExprObject* o = static_cast<Qz_ExprObject*>(v.GetObjectPtr());
        ScriptArray* a = dynamic_cast<ScriptArray*>(o);
        if (a && live.insert(a).second) todo.push_back(a);
    }
    void MarkList(Qz_VariableList* list, std::unordered_set<const void*>& live, std::vector<ScriptArray*>& todo) const
    {
        for (int i = 0; list && i < list->Count(); ++i) MarkValue(*list->GetItem(i), live, todo);
    }
    void SweepArrays()
    {
        std::unordered_set<const void*> live;
        std::vector<ScriptArray*> todo;
        MarkList(m_globals.GetCtxVarList(), live, todo);
        for (const Frame& f : m_frames) MarkList(f.ctx->GetCtxVarList(), live, todo);
        MarkValue(m_ret, live, todo);
        MarkValue(m_lastResult, live, todo);
        while (!todo.empty()) {
            ScriptArray* a = todo.back();
            todo.pop_back();
            for (const Qz_Variant& item : a->items) MarkValue(item, live, todo);
        }
        size_t kept = 0;
        for (ScriptArray* a : m_arrays) {
            if (live.count(a)) m_arrays[kept++] = a;
            else delete a;
        }
        m_arrays.resize(kept);
        m_sweepAt = kept * 2 > kFirstSweep ? kept * 2 : kFirstSweep;
    }
    // Between two statements of the outermost call, once enough arrays
    // were made since the last sweep.
    void SweepIfDue()
    {
        if (m_frames.size() == 1 && m_arrays.size() >= m_sweepAt) SweepArrays();
    }

    void Clear()
    {
        m_sources.clear();
        m_funcs.clear();
        m_funcIndex.clear();
        m_frames.clear();
        m_globals.GetCtxVarList()->RemoveAll();
        DropArrays();
        ClearError();
    }
    void ClearError()
    {
        m_rc = 0;
        m_err.Empty();
        m_errText.Empty();
        m_errSource.Empty();
        m_errLine = 0;
    }

    void UseSource(int i)
    {
        m_cur = i;
        m_text = m_sources[i].text.GetString();
        m_len = m_sources[i].text.GetLength();
        m_cache = m_sources[i].tokens.toks.empty() ? nullptr : &m_sources[i].tokens;
    }
    void JumpTo(int pos)
    {
        m_pos = pos;
        Next();
    }

    // Records the failure's place for the error getters (only the first
    // failure of a run gets here: FailAt does nothing once one is set).
    Qz_WString PlaceText(int pos) override
    {
        const Source& s = m_sources[m_cur];
        int line = s.Line(pos);
        m_errSource = s.name;
        m_errLine = line;
        Qz_WString t;
        t.Format(L"line %d, column %d", line, pos - s.lineStarts[line - 1] + 1);
        return t;
    }

    int LoadFail(int rc, const wchar_t* text, const Qz_WString& source, int line)
    {
        m_rc = rc;
        m_errText = text;
        m_errSource = source;
        m_errLine = line;
        return rc;
    }

    // Reads a source and, first, its includes; answers 0 or the error.
    int AddSource(const Qz_WString& name, const Qz_WString& text, int depth)
    {
        if (depth > 16) return LoadFail(QZ_SCRIPT_ERR_INCLUDE, L"Includes nest more than 16 deep.", name, 1);
        for (const Source& s : m_sources) {
            if (s.name.CompareNoCase(name) == 0) return 0;  // read once
        }
        Source src;
        src.name = name;
        src.text = text;
        src.lineStarts.push_back(0);
        const wchar_t* t = src.text.GetString();
        int n = src.text.GetLength();
        for (int i = 0; i < n; ++i) {
            if (t[i] == L'\n') src.lineStarts.push_back(i + 1);
        }
        int rc = ReadIncludes(src, depth);
        if (rc) return rc;
        for (const Source& s : m_sources) {  // an include may have named this one
            if (s.name.CompareNoCase(name) == 0) return 0;
        }
        m_sources.push_back(src);
        return ScanSource((int)m_sources.size() - 1);
    }

    int ReadIncludes(const Source& src, int depth)
    {
        for (size_t l = 0; l < src.lineStarts.size(); ++l) {
            const wchar_t* p = src.text.GetString() + src.lineStarts[l];
            while (*p == L' ' || *p == L'\t') ++p;
            if (wcsncmp(p, L"#include", 8) != 0) continue;
            p += 8;
            while (*p == L' ' || *p == L'\t') ++p;
            const wchar_t* end = *p == L'"' ? wcschr(p + 1, L'"') : nullptr;
            const wchar_t* eol = wcschr(p, L'\n');
            if (!end || (eol && end > eol))
                return LoadFail(QZ_EXPR_ERR_SYNTAX, L"#include needs a name in double quotes.", src.name, (int)l + 1);
            Qz_WString what(p + 1, (int)(end - p - 1)), incName, incText, err;
            if (!m_host) return LoadFail(QZ_SCRIPT_ERR_INCLUDE, L"Includes cannot be read here.", src.name, (int)l + 1);
            if (m_host->LoadInclude(what, src.name, incName, incText, err) != 0) {
                Qz_WString msg;
                msg.Format(L"The include \"%s\" could not be read: %s", what.GetString(), err.GetString());
                return LoadFail(QZ_SCRIPT_ERR_INCLUDE, msg, src.name, (int)l + 1);
            }
            int rc = AddSource(incName, incText, depth + 1);
            if (rc) return rc;
        }
        return 0;
    }

    // Matches the braces and lists the top-level functions.
    int ScanSource(int i)
    {
        UseSource(i);
        Source& src = m_sources[i];
        src.match.assign(m_len + 1, -1);
        std::vector<int> open;
        TokenCache cache;
        cache.next.assign(m_len + 1, -1);
        m_cache = nullptr;
        m_eval = false;
        m_pos = 0;
        m_rc = 0;
        Next();
        while (!m_rc && m_tok.kind != T_END) {
            if (cache.next[m_prevEnd] < 0) {
                cache.next[m_prevEnd] = (int)cache.toks.size();
                cache.toks.push_back(m_tok);
                cache.ends.push_back(m_pos);
            }
            if (IsOp(L"{")) {
                open.push_back(m_tok.pos);
            } else if (IsOp(L"}")) {
                if (open.empty()) {
                    FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'}' without '{'");
                    break;
                }
                src.match[open.back()] = m_tok.pos;
                src.match[m_tok.pos] = open.back();
                open.pop_back();
            } else if (open.empty() && m_tok.kind == T_NAME && m_tok.text == L"function") {
                ScanFunction(i);
                continue;
            }
            Next();
        }
        if (!m_rc && !open.empty()) FailAt(QZ_EXPR_ERR_SYNTAX, open.back(), L"'{' is not closed");
        m_eval = true;
        if (!m_rc) src.tokens = cache;
        if (m_rc) {
            m_errText = m_err;
            return m_rc;
        }
        return 0;
    }

    // At "function": its name and parameters; the body's braces are
    // matched by the scan that goes on at its '{'.
    void ScanFunction(int source)
    {
        int at = m_tok.pos;
        Next();
        Function f;
        f.source = source;
        if (m_tok.kind != T_NAME) {
            FailAt(QZ_EXPR_ERR_SYNTAX, at, L"A function needs a name");
            return;
        }
        f.name = m_tok.text;
        Next();
        Expect(L"(");
        while (!m_rc && !IsOp(L")")) {
            if (m_tok.kind != T_NAME) {
                FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A parameter name is expected");
                return;
            }
            f.params.push_back(m_tok.text);
            Next();
            if (IsOp(L",")) Next();
            else if (!IsOp(L")")) Expect(L")");
        }
        Expect(L")");
        if (!m_rc && !IsOp(L"{")) FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"The function's body '{' is expected");
        if (m_rc) return;
        f.bodyPos = m_tok.pos;
        std::wstring key(f.name.GetString());
        auto it = m_funcIndex.find(key);
        if (it != m_funcIndex.end()) m_funcs[it->second] = f;  // the later one counts
        else {
            m_funcIndex[key] = (int)m_funcs.size();
            m_funcs.push_back(f);
        }
    }

    const Function* FindFunction(const wchar_t* name) const
    {
        auto it = m_funcIndex.find(std::wstring(name));
        return it == m_funcIndex.end() ? nullptr : &m_funcs[it->second];
    }

    // ----- running ------------------------------------------------------------
    // The reader's whole state, kept across a call.
    struct State {
        const wchar_t* text;
        const TokenCache* cache;
        int len, cur;
        Mark mark;
        bool eval;
        int flow, depth, loops, breakables;
        Qz_ScriptContext* ctx;
    };
    State SaveState() const
    {
        return State{m_text, m_cache, m_len, m_cur, Save(), m_eval, m_flow, m_depth, m_loops, m_breakables, m_ctx};
    }
    void RestoreState(const State& s)
    {
        m_text = s.text;
        m_cache = s.cache;
        m_len = s.len;
        m_cur = s.cur;
        Restore(s.mark);
        m_eval = s.eval;
        m_flow = s.flow;
        m_depth = s.depth;
        m_loops = s.loops;
        m_breakables = s.breakables;
        m_ctx = s.ctx;
    }

    void BeginRun(const char* stackMark)
    {
        if (!m_frames.empty()) return;
        if (m_host) m_host->OnRunStart();
        m_steps = 0;
        m_nextIdle = m_idleEvery;
        m_lastIdle = GetTickCount();
        m_stackBase = stackMark;
        ULONG_PTR low = StackLow();
        m_stackFloor = low ? (const char*)low + kStackReserve : stackMark - kStackBudget;
    }
    const char* m_stackBase = nullptr;
    const char* m_stackFloor = nullptr;  // a call or statement below it is refused

    int RunSource(int i)
    {
        State saved = SaveState();
        UseSource(i);
        m_frames.push_back(Frame{nullptr, i, &m_globals, 0});
        m_ctx = &m_globals;
        m_eval = true;
        m_flow = F_NONE;
        m_depth = m_loops = m_breakables = 0;
        m_pos = 0;
        Next();
        while (!m_rc && m_tok.kind != T_END) {
            ExecStatement();
            if (m_rc) break;
            if (m_flow == F_RETURN) FailAt(QZ_EXPR_ERR_SYNTAX, m_frames.back().stmtPos, L"'return' outside a function");
        }
        m_frames.pop_back();
        RestoreState(saved);
        return m_rc;
    }

    // Runs a function with the arguments; the result is its return value.
    int CallScript(const Function& f, Qz_VariantList& args, Qz_Variant& result)
    {
        result.SetEmpty();
        char here = 0;
        if ((int)m_frames.size() >= m_maxDepth || (m_stackFloor && &here < m_stackFloor)) {
            Qz_WString t;
            if ((int)m_frames.size() >= m_maxDepth)
                t.Format(L"Calls nest more than %d deep (a function that calls itself without end?); the script was stopped",
                         m_maxDepth);
            else
                t.Format(L"Calls nest too deeply for the stack (%d calls, each deep in an expression); the script was stopped",
                         (int)m_frames.size());
            FailAt(QZ_SCRIPT_ERR_LIMIT, m_tok.pos, L"%s", t.GetString());
            return m_rc;
        }
        State saved = SaveState();
        FrameCtx ctx(this, &m_globals);
        for (size_t k = 0; k < f.params.size(); ++k) {
            const Qz_Variant* a = (int)k < args.Count() ? args.GetItem((int)k) : nullptr;
            ctx.SetCtxVar(f.params[k], a ? *a : Qz_Variant());
        }
        UseSource(f.source);
        m_frames.push_back(Frame{&f, f.source, &ctx, f.bodyPos});
        m_ctx = &ctx;
        m_eval = true;
        m_flow = F_NONE;
        m_depth = m_loops = m_breakables = 0;
        m_ret.SetEmpty();
        JumpTo(f.bodyPos);
        ExecBlock();
        if (!m_rc && m_flow == F_RETURN) result = m_ret;
        m_ret.SetEmpty();
        m_frames.pop_back();
        RestoreState(saved);
        return m_rc;
    }

    int CallFromFrame(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err, bool& found)
    {
        const Function* f = FindFunction(name);
        found = f != nullptr;
        if (!f) return QZ_EXPR_ERR_NAME;
        if (m_inWatch) {
            err = L"Script functions do not run in a watch expression";
            return QZ_EXPR_ERR_UNAVAILABLE;
        }
        return CallScript(*f, args, result);
    }

    // One run from outside (Run, Call): a failure inside a run that called
    // out and back in (an event while a dialog is up) is that run's own.
    struct Outer {
        int rc;
        Qz_WString err;
    };
    Outer EnterOuter()
    {
        char mark = 0;
        Outer o{m_rc, m_err};
        m_rc = 0;
        m_err.Empty();
        BeginRun(&mark);
        return o;
    }
    int LeaveOuter(const Outer& o)
    {
        int rc = m_rc;
        if (rc) {
            m_errText = m_err;
            if (m_errLine == 0 && !m_frames.empty()) {
                m_errSource = m_sources[m_frames.back().source].name;
                m_errLine = m_sources[m_frames.back().source].Line(m_frames.back().stmtPos);
            }
        }
        m_rc = o.rc;
        m_err = o.err;
        if (m_frames.empty() && m_host) m_host->OnRunEnd();
        return rc;
    }

    // ----- steps and the debugger --------------------------------------------
    bool CountStep(int pos)
    {
        ++m_steps;
        DWORD now = GetTickCount();
        if (m_steps >= m_nextIdle || now - m_lastIdle >= kIdleMs) {
            m_nextIdle = m_steps + m_idleEvery;
            m_lastIdle = now;
            if (m_host && !m_host->OnIdle()) {
                FailAt(QZ_SCRIPT_ERR_STOPPED, pos, L"The run was stopped");
                return false;
            }
        }
        if (m_steps > m_maxSteps) {
            Qz_WString t;
            t.Format(L"The script ran more than %d statements without ending (a loop that does not end?) and was stopped",
                     m_maxSteps);
            FailAt(QZ_SCRIPT_ERR_LIMIT, pos, L"%s", t.GetString());
            return false;
        }
        return true;
    }

    void BeforeStatement(int pos)
    {
        m_frames.back().stmtPos = pos;
        SweepIfDue();
        if (!CountStep(pos)) return;
        if (m_hook && m_host) {
            int line = m_sources[m_cur].Line(pos);
            State saved = SaveState();
            m_host->OnStatement(m_owner, m_sources[m_cur].name, line);
            RestoreState(saved);
        }
    }

    // ----- statements ---------------------------------------------------------
    bool IsName(const wchar_t* word) const { return m_tok.kind == T_NAME && m_tok.text == word; }
    bool NewlineBefore() const
    {
        for (int i = m_prevEnd; i < m_tok.pos && i < m_len; ++i) {
            if (m_text[i] == L'\n') return true;
        }
        return false;
    }
    void EndStatement()
    {
        if (m_rc) return;
        if (IsOp(L";")) {
            Next();
            return;
        }
        if (IsOp(L"}") || m_tok.kind == T_END || NewlineBefore()) return;
        FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"';' expected before '%s'", m_tok.text.GetString());
    }
    // After a statement that may have changed the flow: go on running only
    // while nothing broke out.
    void Resume(bool outer) { m_eval = outer && m_flow == F_NONE && !m_rc; }

    void ExecStatement()
    {
        if (m_rc) return;
        // Statements inside statements (blocks, if, loops, switch) nest on
        // the stack as calls do: a script nested deeper than the stack
        // allows stops instead of the process.
        char here = 0;
        if (m_stackFloor && &here < m_stackFloor) {
            FailAt(QZ_SCRIPT_ERR_LIMIT, m_tok.pos, L"Statements nest too deeply for the stack; the script was stopped");
            return;
        }
        if (m_tok.kind == T_OP) {
            if (IsOp(L"{")) {
                ExecBlock();
                return;
            }
            if (IsOp(L";")) {
                Next();
                return;
            }
        }
        if (m_tok.kind == T_END) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A statement is expected");
            return;
        }
        if (m_tok.kind == T_NAME && IsName(L"function")) {
            SkipFunction();
            return;
        }
        if (m_eval) {
            BeforeStatement(m_tok.pos);
            if (m_rc) return;
        }
        if (m_tok.kind == T_NAME) {
            const Qz_WString& k = m_tok.text;
            switch (k.GetAt(0)) {
            case L'v':
                if (k == L"var") {
                    StVar();
                    EndStatement();
                    return;
                }
                break;
            case L'i':
                if (k == L"if") return StIf();
                break;
            case L'w':
                if (k == L"while") return StWhile();
                break;
            case L'd':
                if (k == L"do") return StDo();
                break;
            case L'f':
                if (k == L"for") return StFor();
                break;
            case L's':
                if (k == L"switch") return StSwitch();
                break;
            case L'r':
                if (k == L"return") return StReturn();
                break;
            case L'b':
                if (k == L"break") return StJump(F_BREAK);
                break;
            case L'c':
                if (k == L"continue") return StJump(F_CONTINUE);
                break;
            case L'e':
                if (k == L"else") {
                    FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'else' without 'if'");
                    return;
                }
                break;
            case L't':
                if (k == L"try" || k == L"throw") {
                    FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'%s' is not part of the script language", k.GetString());
                    return;
                }
                break;
            }
        }
        SimpleStatement();
        EndStatement();
    }

    void ExecBlock()
    {
        int open = m_tok.pos;
        int close = m_sources[m_cur].match[open];
        if (!m_eval) {
            JumpTo(close + 1);
            return;
        }
        Next();
        while (!m_rc && !IsOp(L"}")) {
            ExecStatement();
            if (!m_eval && !m_rc) {  // broke out: the rest is not run
                JumpTo(close);
                break;
            }
        }
        Expect(L"}");
    }

    void SkipFunction()
    {
        if (m_eval && m_frames.back().fn) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"Functions are declared at the top level of a script");
            return;
        }
        while (!m_rc && m_tok.kind != T_END && !IsOp(L"{")) Next();
        if (IsOp(L"{")) JumpTo(m_sources[m_cur].match[m_tok.pos] + 1);
    }

    void StVar()
    {
        Next();
        for (;;) {
            if (m_tok.kind != T_NAME) {
                FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A variable name is expected");
                return;
            }
            Qz_WString name = m_tok.text;
            Next();
            Qz_Variant v;
            bool init = IsOp(L"=");
            if (init) {
                Next();
                Val x;
                ParseExpr(x);
                v = ToVariant(x);
            }
            if (m_rc) return;
            if (m_eval) {
                Qz_VariableList* vars = m_ctx->GetCtxVarList();
                if (init || vars->FindId(name) < 0) vars->Add(name, v);
            }
            if (!IsOp(L",")) return;
            Next();
        }
    }

    void Condition(Val& c)
    {
        Expect(L"(");
        ParseExpr(c);
        Expect(L")");
    }

    void StIf()
    {
        Next();
        Val c;
        Condition(c);
        bool outer = m_eval, take = outer && !m_rc && Truth(c);
        m_eval = take;
        ExecStatement();
        Resume(outer);
        if (IsName(L"else")) {
            Next();
            bool flowOk = m_flow == F_NONE;
            m_eval = outer && !take && flowOk;
            ExecStatement();
            Resume(outer);
        }
    }

    // After a loop body: false when the loop ends (break, return, error).
    bool AfterBody(bool outer)
    {
        if (m_rc) return false;
        if (m_flow == F_BREAK) {
            m_flow = F_NONE;
            m_eval = outer;
            return false;
        }
        if (m_flow == F_CONTINUE) m_flow = F_NONE;
        if (m_flow == F_RETURN) return false;
        m_eval = outer;
        return true;
    }

    void SkipBody(bool outer)
    {
        m_eval = false;
        ExecStatement();
        Resume(outer);
    }

    void StWhile()
    {
        Next();
        Mark cond = Save();
        bool outer = m_eval;
        ++m_loops, ++m_breakables;
        for (;;) {
            Restore(cond);
            Val c;
            Condition(c);
            if (m_rc) break;
            if (!(outer && Truth(c))) {
                SkipBody(outer);
                break;
            }
            ExecStatement();
            if (!AfterBody(outer)) break;
            if (!CountStep(cond.tok.pos)) break;
        }
        --m_loops, --m_breakables;
    }

    void StDo()
    {
        Next();
        Mark body = Save();
        bool outer = m_eval;
        ++m_loops, ++m_breakables;
        for (;;) {
            Restore(body);
            m_eval = outer;
            ExecStatement();
            bool again = AfterBody(outer);
            if (m_rc) break;
            if (!IsName(L"while")) {
                FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'while' expected after the body of 'do'");
                break;
            }
            Next();
            bool e = m_eval;
            if (!again) m_eval = false;
            Val c;
            Condition(c);
            m_eval = e;
            EndStatement();
            if (m_rc || !again || !Truth(c)) {
                Resume(outer);
                break;
            }
            // Each round counts, also where the body holds no statement.
            if (!CountStep(body.tok.pos)) break;
        }
        --m_loops, --m_breakables;
    }

    void StFor()
    {
        Next();
        Expect(L"(");
        bool outer = m_eval;
        if (IsName(L"var")) StVar();
        else if (!IsOp(L";")) SimpleStatement();
        Expect(L";");
        Mark cond = Save();
        ++m_loops, ++m_breakables;
        for (;;) {
            if (m_rc) break;
            Restore(cond);
            bool go = outer;
            if (!IsOp(L";")) {
                Val c;
                ParseExpr(c);
                go = go && !m_rc && Truth(c);
            }
            Expect(L";");
            Mark step = Save();
            m_eval = false;
            if (!IsOp(L")")) SimpleStatement();
            Expect(L")");
            m_eval = outer;
            if (m_rc) break;
            if (!go) {
                SkipBody(outer);
                break;
            }
            ExecStatement();
            if (!AfterBody(outer)) break;
            if (!CountStep(cond.tok.pos)) break;
            Mark after = Save();
            Restore(step);
            if (!IsOp(L")")) SimpleStatement();
            Restore(after);
        }
        --m_loops, --m_breakables;
    }

    void StSwitch()
    {
        Next();
        Val v;
        Condition(v);
        if (m_rc) return;
        if (!IsOp(L"{")) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'{' expected after 'switch'");
            return;
        }
        int close = m_sources[m_cur].match[m_tok.pos];
        bool outer = m_eval;
        Next();
        // First the label to start at: the first case equal to the value,
        // else default.
        Mark start{}, deflt{};
        bool found = false, hasDefault = false;
        m_eval = false;
        while (!m_rc && !IsOp(L"}")) {
            if (IsName(L"case")) {
                Next();
                Val k;
                m_eval = outer && !found;
                ParseExpr(k);
                bool hit = false;
                if (m_eval && !m_rc) {
                    Val test = v;
                    Equal(test, k, false, m_tok.pos);
                    hit = !m_rc && test.v.ToInteger() == 1;
                }
                m_eval = false;
                Expect(L":");
                if (hit) {
                    found = true;
                    start = Save();
                }
            } else if (IsName(L"default")) {
                Next();
                Expect(L":");
                hasDefault = true;
                deflt = Save();
            } else {
                ExecStatement();
            }
        }
        m_eval = outer;
        if (m_rc) return;
        if (!outer || (!found && !hasDefault)) {
            JumpTo(close + 1);
            return;
        }
        Restore(found ? start : deflt);
        ++m_breakables;
        while (!m_rc && !IsOp(L"}")) {
            if (IsName(L"case")) {
                Next();
                bool e = m_eval;
                m_eval = false;
                Val k;
                ParseExpr(k);
                m_eval = e;
                Expect(L":");
            } else if (IsName(L"default")) {
                Next();
                Expect(L":");
            } else {
                ExecStatement();
                if (!m_eval) break;
            }
        }
        --m_breakables;
        if (m_rc) return;
        if (m_flow == F_BREAK) m_flow = F_NONE;
        Resume(outer);
        JumpTo(close + 1);
    }

    void StReturn()
    {
        int at = m_tok.pos;
        Next();
        Val v;
        if (!IsOp(L";") && !IsOp(L"}") && m_tok.kind != T_END && !NewlineBefore()) ParseExpr(v);
        if (m_eval && !m_rc) {
            if (!m_frames.back().fn) {
                FailAt(QZ_EXPR_ERR_SYNTAX, at, L"'return' outside a function");
                return;
            }
            m_ret = ToVariant(v);
            m_flow = F_RETURN;
            m_eval = false;
        }
        EndStatement();
    }

    void StJump(int flow)
    {
        int at = m_tok.pos;
        Next();
        if (m_eval) {
            if (flow == F_BREAK ? m_breakables == 0 : m_loops == 0) {
                FailAt(QZ_EXPR_ERR_SYNTAX, at, flow == F_BREAK ? L"'break' outside a loop or switch"
                                                               : L"'continue' outside a loop");
                return;
            }
            m_flow = flow;
            m_eval = false;
        }
        EndStatement();
    }

    static Qz_Variant ToVariant(const Val& x)
    {
        if (!x.obj) return x.v;
        Qz_Variant o;
        o.SetObject(x.obj);
        return o;
    }

    // An assignment or an expression whose value is dropped.
    void SimpleStatement()
    {
        if (m_tok.kind == T_NAME) {
            Mark m = Save();
            bool e = m_eval;
            int rc = m_rc;
            m_eval = false;
            bool assign = ScanTarget();
            m_eval = e;
            m_rc = rc;
            Restore(m);
            if (assign) {
                Assign();
                return;
            }
        }
        Val v;
        ParseExpr(v);
    }

    // name (.member | [index])* followed by = += or -=.
    bool ScanTarget()
    {
        Next();
        while (!m_rc) {
            if (IsOp(L".")) {
                Next();
                if (m_tok.kind != T_NAME) return false;
                Next();
                if (IsOp(L"(")) return false;
            } else if (IsOp(L"[")) {
                Next();
                Val i;
                ParseExpr(i);
                if (!IsOp(L"]")) return false;
                Next();
            } else {
                break;
            }
        }
        return !m_rc && (IsOp(L"=") || IsOp(L"+=") || IsOp(L"-="));
    }

    struct Link {
        bool index = false;
        Qz_WString member;
        Val key;
        int pos = 0;
    };

    void Assign()
    {
        Qz_WString name = m_tok.text;
        int namePos = m_tok.pos;
        Next();
        Val base;
        Link last;
        bool linked = false;
        while (!m_rc && (IsOp(L".") || IsOp(L"["))) {
            Link l;
            l.pos = m_tok.pos;
            if (IsOp(L".")) {
                Next();
                l.member = m_tok.text;
                Next();
            } else {
                Next();
                l.index = true;
                ParseExpr(l.key);
                Expect(L"]");
            }
            if (m_eval && !m_rc) {
                if (!linked) LookUp(name, namePos, base);
                else ApplyLink(base, last);
            }
            last = l;
            linked = true;
        }
        Qz_WString op = m_tok.text;
        int opPos = m_tok.pos;
        Next();
        if (!linked && op == L"=" && JoinOntoItself(name)) return;
        Val v;
        ParseExpr(v);
        if (!m_eval || m_rc) return;
        if (!linked && op == L"+=" && AppendToVariable(name, v, opPos)) return;
        if (op != L"=") {
            Val cur;
            if (!linked) LookUp(name, namePos, cur);
            else {
                cur = base;
                ApplyLink(cur, last);
            }
            if (m_rc) return;
            Arith(cur, v, op.GetAt(0), opPos);
            v = cur;
        }
        if (m_rc) return;
        if (!linked) SetVariable(name, ToVariant(v));
        else StoreLink(base, last, v);
    }

    // Texts grow in place where a statement only appends to a variable's
    // own text (name += x; name = name + x + ...): the same value as
    // joining a copy, without copying the whole text each time.

    // The slot SetVariable writes (the name as LookUp finds it first).
    Qz_Variant* VariableSlot(const Qz_WString& name)
    {
        Qz_Variant* slot = m_ctx->GetCtxVarList()->GetItem(name);
        if (!slot && m_ctx != &m_globals) slot = m_globals.GetCtxVarList()->GetItem(name);
        return slot;
    }
    static bool HoldsText(const Qz_Variant* slot) { return slot && slot->GetType() == QZ_VT_STRING; }

    // Appends tail to the text in slot, which no copy then shares.
    void AppendToSlot(Qz_Variant* slot, const Qz_WString& tail, int pos)
    {
        Qz_WString t = slot->GetStr();
        slot->SetEmpty();
        AppendText(t, tail, pos);
        slot->SetStr(t);
    }

    // name += v (v evaluated): false when the variable holds no text or v
    // is an object (the general way then joins or fails).
    bool AppendToVariable(const Qz_WString& name, const Val& v, int pos)
    {
        Qz_Variant* slot = VariableSlot(name);
        if (!HoldsText(slot) || v.obj) return false;
        AppendToSlot(slot, v.v.ToString(), pos);
        return true;
    }

    // At the right side of name = ...: true when it was name + a (+ b ...)
    // to the statement's end, run here; false with nothing read otherwise.
    bool JoinOntoItself(const Qz_WString& name)
    {
        if (!m_eval || m_rc || m_tok.kind != T_NAME || m_tok.text != name) return false;
        Qz_Variant* slot = VariableSlot(name);
        if (!HoldsText(slot) || !OnlyJoinsFollow()) return false;
        // The text as the right side reads it first; the operands may
        // change the variable (a function they call).
        Qz_WString first = slot->GetStr();
        Qz_WString tail;
        Next();
        while (IsOp(L"+")) {
            int pos = m_tok.pos;
            Next();
            Val x;
            ParseMultiplicative(x);
            if (m_rc) return true;
            if (x.obj) {
                FailAt(QZ_EXPR_ERR_TYPE, pos, L"An object cannot be joined to a text");
                return true;
            }
            Qz_WString xs = x.v.ToString();
            if (!CheckTextLength((long long)first.GetLength() + tail.GetLength() + xs.GetLength(), pos)) return true;
            if (!AppendText(tail, xs, pos)) return true;
        }
        slot = VariableSlot(name);
        if (HoldsText(slot) && slot->GetStr().GetString() == first.GetString()) {
            first.Empty();
            AppendToSlot(slot, tail, m_tok.pos);
        } else if (AppendText(first, tail, m_tok.pos)) {
            Qz_Variant joined;
            joined.SetStr(first);
            SetVariable(name, joined);
        }
        return true;
    }

    // From the name on: + operands up to the statement's end, read without
    // running anything; the place is kept.
    bool OnlyJoinsFollow()
    {
        Mark start = Save();
        bool outer = m_eval;
        m_eval = false;
        Next();
        bool joins = IsOp(L"+");
        while (joins && !m_rc && IsOp(L"+")) {
            Next();
            Val x;
            ParseMultiplicative(x);
        }
        joins = joins && !m_rc && (IsOp(L";") || IsOp(L"}") || m_tok.kind == T_END || NewlineBefore());
        m_rc = 0;
        m_err.Empty();
        m_eval = outer;
        Restore(start);
        return joins;
    }

    void LookUp(const Qz_WString& name, int pos, Val& out)
    {
        Qz_Variant value;
        Qz_ExprObject* obj = nullptr;
        int found = m_ctx->ResolveName(name, value, obj);
        if (found <= 0) {
            FailAt(found < 0 ? found : QZ_EXPR_ERR_NAME, pos, L"Unknown name '%s'", name.GetString());
            return;
        }
        if (obj) out.SetObj(obj);
        else out.Set(value);
    }

    void ApplyLink(Val& v, const Link& l)
    {
        if (l.index) IndexValue(v, l.key, l.pos);
        else GetMember(v, l.member, l.pos);
    }

    void StoreLink(Val& base, const Link& l, const Val& v)
    {
        if (l.index) {
            ScriptArray* a = dynamic_cast<ScriptArray*>(base.obj);
            Num n;
            if (!a) {
                FailAt(QZ_EXPR_ERR_TYPE, l.pos, L"Only an array's items can be assigned by index");
                return;
            }
            if (!ToNum(l.key, n, false) || !n.isInt || n.i < 0 || n.i > kMaxArrayIndex) {
                FailAt(QZ_EXPR_ERR_TYPE, l.pos, L"An array index is a whole number from 0 to %s", L"10000000");
                return;
            }
            if ((size_t)n.i >= a->items.size() && !ResizeItems(a, (size_t)n.i + 1, l.pos)) return;
            a->items[(size_t)n.i] = ToVariant(v);
            return;
        }
        if (!base.obj) {
            FailAt(QZ_EXPR_ERR_TYPE, l.pos, L"The value before '.%s' is not an object", l.member.GetString());
            return;
        }
        int rc = base.obj->SetProperty(l.member, nullptr, ToVariant(v));
        if (rc == 0 || rc == QZ_PROP_UNCHANGED) return;
        if (rc == (int)QZ_ERR_READONLY) FailAt(QZ_EXPR_ERR_CALL, l.pos, L"'%s' is read-only", l.member.GetString());
        else if (rc == (int)QZ_ERR_UNKNOWN_NAME)
            FailAt(QZ_EXPR_ERR_NAME, l.pos, L"Unknown property '%s'", l.member.GetString());
        else {
            Qz_WString t;
            t.Format(L"Setting '%s' failed (code 0x%08X)", l.member.GetString(), (UINT)rc);
            FailAt(QZ_EXPR_ERR_CALL, l.pos, L"%s", t.GetString());
        }
    }

    // A name the script did not declare becomes a top-level variable.
    void SetVariable(const Qz_WString& name, const Qz_Variant& v)
    {
        Qz_Variant* slot = m_ctx->GetCtxVarList()->GetItem(name);
        if (!slot && m_ctx != &m_globals) slot = m_globals.GetCtxVarList()->GetItem(name);
        if (slot) *slot = v;
        else m_globals.GetCtxVarList()->Add(name, v);
    }

    // ----- the engine's hooks -------------------------------------------------
    ScriptArray* NewArray()
    {
        ScriptArray* a = new ScriptArray();
        m_arrays.push_back(a);
        return a;
    }

    // Grows (or shrinks) an array to n items; memory that cannot be had
    // fails the run at pos instead of ending the process.
    bool ResizeItems(ScriptArray* a, size_t n, int pos)
    {
        try {
            a->items.resize(n);
            return true;
        } catch (const std::bad_alloc&) {
            Qz_WString t;
            t.Format(L"%d", (int)n);
            FailAt(QZ_EXPR_ERR_SIZE, pos, L"Not enough memory for an array of %s items", t.GetString());
            return false;
        }
    }

    // text.split(sep): at most kMaxArrayIndex items.
    bool SplitText(const Qz_WString& s, const Qz_WString& sep, Val& out, int pos)
    {
        size_t count = 1;
        int len = s.GetLength();
        if (sep.IsEmpty()) {
            count = (size_t)len;
        } else {
            for (int at = s.Find(sep); at >= 0 && count <= (size_t)kMaxArrayIndex; at = s.Find(sep, at + sep.GetLength()))
                ++count;
        }
        if (count > (size_t)kMaxArrayIndex) {
            FailAt(QZ_EXPR_ERR_SIZE, pos, L"'split' gives at most %s items", L"10000000");
            return false;
        }
        ScriptArray* a = NewArray();
        if (!ResizeItems(a, count, pos)) return false;
        if (sep.IsEmpty()) {
            for (int i = 0; i < len; ++i) a->items[(size_t)i].SetStr(s.Mid(i, 1));
        } else {
            int from = 0;
            for (size_t k = 0; k + 1 < count; ++k) {
                int at = s.Find(sep, from);
                a->items[k].SetStr(s.Mid(from, at - from));
                from = at + sep.GetLength();
            }
            a->items[count - 1].SetStr(s.Mid(from));
        }
        out.SetObj(a);
        return true;
    }

    bool IsScriptFunction(const Qz_WString& name) override { return FindFunction(name) != nullptr; }

    bool ParseScriptPrimary(Val& out) override
    {
        if (IsOp(L"[")) {
            Next();
            ScriptArray* a = m_eval ? NewArray() : nullptr;
            while (!m_rc && !IsOp(L"]")) {
                Val item;
                ParseExpr(item);
                if (a && !m_rc) a->items.push_back(ToVariant(item));
                if (IsOp(L",")) Next();
                else if (!IsOp(L"]")) Expect(L"]");
            }
            Expect(L"]");
            if (a) out.SetObj(a);
            return true;
        }
        if (IsName(L"new")) {
            int at = m_tok.pos;
            Next();
            if (!IsName(L"Array")) {
                FailAt(QZ_EXPR_ERR_NAME, at, L"Only arrays can be made with 'new' ('%s' is not known)",
                       m_tok.text.GetString());
                return true;
            }
            Next();
            Qz_VariantList args;
            if (IsOp(L"(")) ParseArgs(args);
            if (!m_eval || m_rc) return true;
            ScriptArray* a = NewArray();
            Num n;
            if (args.Count() == 1 && ToNum(Val{*args.GetItem(0)}, n, false) &&
                args.GetItem(0)->GetType() != QZ_VT_STRING) {
                if (!n.isInt || n.i < 0 || n.i > kMaxArrayIndex) {
                    FailAt(QZ_EXPR_ERR_TYPE, at, L"An array's length is a whole number from 0 to %s", L"10000000");
                    return true;
                }
                if (!ResizeItems(a, (size_t)n.i, at)) return true;
            } else {
                for (int i = 0; i < args.Count(); ++i) a->items.push_back(*args.GetItem(i));
            }
            out.SetObj(a);
            return true;
        }
        if (IsName(L"function")) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"Functions are declared at the top level of a script");
            return true;
        }
        return false;
    }

    static Val FromVariant(const Qz_Variant& v)
    {
        Val x;
        if (v.GetType() == QZ_VT_OBJECT) x.SetObj(static_cast<Qz_ExprObject*>(v.GetObjectPtr()));
        else x.Set(v);
        return x;
    }

    void IndexValue(Val& out, const Val& index, int pos) override
    {
        Num n;
        if (!ToNum(index, n, false) || !n.isInt) {
            FailAt(QZ_EXPR_ERR_TYPE, pos, L"An index is a whole number");
            return;
        }
        if (ScriptArray* a = dynamic_cast<ScriptArray*>(out.obj)) {
            if (n.i < 0 || (size_t)n.i >= a->items.size()) out.Set(Qz_Variant());
            else out = FromVariant(a->items[(size_t)n.i]);
            return;
        }
        if (IsText(out)) {
            Qz_WString s = out.v.GetStr();
            out.v.SetStr(n.i >= 0 && n.i < s.GetLength() ? s.Mid((int)n.i, 1) : Qz_WString());
            return;
        }
        FailAt(QZ_EXPR_ERR_TYPE, pos, L"Only arrays and texts take an index");
    }

    bool TextArgs(Qz_VariantList* args, int minArgs, int maxArgs, const Qz_WString& name, int pos)
    {
        int n = args ? args->Count() : -1;
        if (n >= minArgs && n <= maxArgs) return true;
        if (n < 0) return false;
        Qz_WString t;
        t.Format(L"'%s' takes %d to %d arguments", name.GetString(), minArgs, maxArgs);
        FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
        return false;
    }

    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

    // The text methods.
    bool ValueMember(Val& out, const Qz_WString& m, Qz_VariantList* args, int pos) override
    {
        if (!IsText(out)) return false;
        Qz_WString s = out.v.GetStr();
        int len = s.GetLength();
        auto arg = [&](int i) -> const Qz_Variant& { return *args->GetItem(i); };
        if (m == L"length" && !args) {
            out.SetInt(len);
        } else if (m == L"indexOf") {
            if (!TextArgs(args, 1, 2, m, pos)) return !!args;
            int from = args->Count() > 1 ? Clamp(arg(1).ToInteger(), 0, len) : 0;
            out.SetInt(s.Find(arg(0).ToString(), from));
        } else if (m == L"substr") {
            if (!TextArgs(args, 1, 2, m, pos)) return !!args;
            int start = arg(0).ToInteger();
            if (start < 0) start = len + start < 0 ? 0 : len + start;
            start = Clamp(start, 0, len);
            int n = args->Count() > 1 ? Clamp(arg(1).ToInteger(), 0, len - start) : len - start;
            out.v.SetStr(s.Mid(start, n));
        } else if (m == L"substring") {
            if (!TextArgs(args, 1, 2, m, pos)) return !!args;
            int a = Clamp(arg(0).ToInteger(), 0, len);
            int b = args->Count() > 1 ? Clamp(arg(1).ToInteger(), 0, len) : len;
            if (a > b) {
                int t = a;
                a = b;
                b = t;
            }
            out.v.SetStr(s.Mid(a, b - a));
        } else if (m == L"charAt") {
            if (!TextArgs(args, 1, 1, m, pos)) return !!args;
            int i = arg(0).ToInteger();
            out.v.SetStr(i >= 0 && i < len ? s.Mid(i, 1) : Qz_WString());
        } else if (m == L"toUpperCase" || m == L"toLowerCase") {
            if (!TextArgs(args, 0, 0, m, pos)) return !!args;
            if (m == L"toUpperCase") s.MakeUpper();
            else s.MakeLower();
            out.v.SetStr(s);
        } else if (m == L"replace") {
            if (!TextArgs(args, 2, 2, m, pos)) return !!args;
            Qz_WString from = arg(0).ToString(), to = arg(1).ToString();
            int at = from.IsEmpty() ? 0 : s.Find(from);
            if (at >= 0) {
                long long want = (long long)len - from.GetLength() + to.GetLength();
                if (!CheckTextLength(want, pos)) return true;
                s.Delete(at, from.GetLength());
                s.Insert(at, to);
                if (!CheckTextGrown(s, want, pos)) return true;
            }
            out.v.SetStr(s);
        } else if (m == L"split") {
            if (!TextArgs(args, 1, 1, m, pos)) return !!args;
            SplitText(s, arg(0).ToString(), out, pos);
        } else {
            return false;
        }
        return true;
    }

    int CallHostBuiltin(const Qz_WString& name, Qz_VariantList& args, Qz_Variant& r, int pos) override
    {
        static const struct {
            const wchar_t* name;
            int argc;
        } kHostFns[] = {{L"alert", 1}, {L"confirm", 1}, {L"trace", 1}, {L"setTimer", 2}, {L"killTimer", 1}};
        int argc = -1;
        for (const auto& f : kHostFns) {
            if (name == f.name) argc = f.argc;
        }
        if (argc < 0) return QZ_EXPR_ERR_NAME;
        if (args.Count() != argc) {
            Qz_WString t;
            t.Format(L"'%s' takes %d argument%s", name.GetString(), argc, argc == 1 ? L"" : L"s");
            FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
            return QZ_EXPR_ERR_CALL;
        }
        if (!m_host || m_inWatch) {
            FailAt(QZ_EXPR_ERR_UNAVAILABLE, pos, L"'%s' cannot run here", name.GetString());
            return QZ_EXPR_ERR_UNAVAILABLE;
        }
        State saved = SaveState();  // the host may run other handlers
        r.SetEmpty();
        if (name == L"alert") m_host->Alert(args.GetItem(0)->ToString());
        else if (name == L"confirm") r.SetInt(m_host->Confirm(args.GetItem(0)->ToString()) ? 1 : 0);
        else if (name == L"trace") m_host->Trace(args.GetItem(0)->ToString());
        else if (name == L"setTimer") r.SetInt(m_host->SetTimer(args.GetItem(0)->ToInteger(), args.GetItem(1)->ToInteger()));
        else r.SetInt(m_host->KillTimer(args.GetItem(0)->ToInteger()));
        RestoreState(saved);
        return 0;
    }
};

int FrameCtx::CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err)
{
    bool found = false;
    int rc = m_in->CallFromFrame(name, args, result, err, found);
    if (found) return rc;
    return CallFunctionIn(GetParentCtx(), name, args, result, err);
}

// ---------------------------------------------------------------------------
// Qz_Interpreter
// ---------------------------------------------------------------------------

Qz_Interpreter::Qz_Interpreter() : m_p(new Impl(this)) {}
Qz_Interpreter::~Qz_Interpreter() { delete m_p; }

void Qz_Interpreter::SetHost(Qz_ScriptHost* host) { m_p->m_host = host; }
Qz_ScriptHost* Qz_Interpreter::GetHost() const { return m_p->m_host; }
void Qz_Interpreter::SetContext(Qz_ScriptContext* ctx) { m_p->m_globals.SetParentCtx(ctx); }
void Qz_Interpreter::SetLimits(int maxSteps, int idleEvery, int maxDepth)
{
    m_p->m_maxSteps = maxSteps > 0 ? maxSteps : 1;
    m_p->m_idleEvery = idleEvery > 0 ? idleEvery : 1;
    m_p->m_maxDepth = maxDepth > 0 ? maxDepth : 1;
}
void Qz_Interpreter::SetStatementHook(int on) { m_p->m_hook = on != 0; }

int Qz_Interpreter::Load(const wchar_t* text, const wchar_t* sourceName)
{
    if (!m_p->m_frames.empty()) {
        m_p->LoadFail(QZ_EXPR_ERR_UNAVAILABLE, L"A script cannot be replaced while it runs.", sourceName, 0);
        m_p->m_rc = 0;
        return QZ_EXPR_ERR_UNAVAILABLE;
    }
    m_p->Clear();
    int rc = m_p->AddSource(Qz_WString(sourceName ? sourceName : L""), Qz_WString(text ? text : L""), 0);
    m_p->m_rc = 0;
    m_p->m_err.Empty();
    if (rc) {
        m_p->m_sources.clear();
        m_p->m_funcs.clear();
        m_p->m_funcIndex.clear();
    }
    return rc;
}

int Qz_Interpreter::Run()
{
    Impl::Outer o = m_p->EnterOuter();
    m_p->m_errText.Empty();
    m_p->m_errSource.Empty();
    m_p->m_errLine = 0;
    for (int i = 0; i < (int)m_p->m_sources.size() && !m_p->m_rc; ++i) m_p->RunSource(i);
    int rc = m_p->LeaveOuter(o);
    if (m_p->m_frames.empty()) m_p->SweepArrays();
    return rc;
}

int Qz_Interpreter::Call(const wchar_t* function, Qz_VariantList* args, Qz_Variant* result)
{
    const Function* f = m_p->FindFunction(function ? function : L"");
    if (result) result->SetEmpty();
    if (!f) return QZ_SCRIPT_NO_FUNCTION;
    Impl::Outer o = m_p->EnterOuter();
    m_p->m_errText.Empty();
    m_p->m_errSource.Empty();
    m_p->m_errLine = 0;
    Qz_VariantList none;
    Qz_Variant r;
    m_p->CallScript(*f, args ? *args : none, r);
    int rc = m_p->LeaveOuter(o);
    if (m_p->m_frames.empty()) {
        m_p->m_lastResult = rc ? Qz_Variant() : r;
        m_p->SweepArrays();
    }
    if (!rc && result) *result = r;
    return rc;
}

int Qz_Interpreter::HasFunction(const wchar_t* name) const { return m_p->FindFunction(name ? name : L"") ? 1 : 0; }

int Qz_Interpreter::GetFunctionParams(const wchar_t* name, Qz_WStrList& params) const
{
    const Function* f = m_p->FindFunction(name ? name : L"");
    if (!f) return 0;
    params.RemoveAll();
    for (const Qz_WString& p : f->params) params.Add(p);
    return 1;
}

int Qz_Interpreter::IsRunning() const { return m_p->m_frames.empty() ? 0 : 1; }
const Qz_WString& Qz_Interpreter::GetErrorText() const { return m_p->m_errText; }
const Qz_WString& Qz_Interpreter::GetErrorSource() const { return m_p->m_errSource; }
int Qz_Interpreter::GetErrorLine() const { return m_p->m_errLine; }
Qz_VariableList* Qz_Interpreter::GetGlobalVars() { return m_p->m_globals.GetCtxVarList(); }

int Qz_Interpreter::GetSourceCount() const { return (int)m_p->m_sources.size(); }
const Qz_WString& Qz_Interpreter::GetSourceName(int i) const
{
    static const Qz_WString kNone;
    return i >= 0 && i < (int)m_p->m_sources.size() ? m_p->m_sources[i].name : kNone;
}
const Qz_WString* Qz_Interpreter::FindSourceText(const wchar_t* name) const
{
    for (const Source& s : m_p->m_sources) {
        if (s.name.CompareNoCase(name ? name : L"") == 0) return &s.text;
    }
    return nullptr;
}

int Qz_Interpreter::GetFrameCount() const { return (int)m_p->m_frames.size(); }

int Qz_Interpreter::GetFrame(int index, Qz_WString& function, Qz_WString& source, int& line) const
{
    int n = (int)m_p->m_frames.size();
    if (index < 0 || index >= n) return 0;
    const Frame& f = m_p->m_frames[n - 1 - index];
    function = f.fn ? f.fn->name : Qz_WString(L"global");
    source = m_p->m_sources[f.source].name;
    line = m_p->m_sources[f.source].Line(f.stmtPos);
    return 1;
}

Qz_VariableList* Qz_Interpreter::GetFrameVars(int index)
{
    int n = (int)m_p->m_frames.size();
    if (index < 0 || index >= n) return nullptr;
    return m_p->m_frames[n - 1 - index].ctx->GetCtxVarList();
}

namespace {
// A watch's names: a frame's, without effects. Dataset methods that change
// data are refused, and so is every function that is not built in (the
// container functions, which end the program or change its state, and the
// script's own functions), but for reading a form variable.
class WatchCtx : public Qz_ScriptContext {
 public:
  explicit WatchCtx(Qz_ScriptContext* frame) : Qz_ScriptContext(frame) {}
  int AllowsDataChanges() override { return 0; }
  int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err) override
  {
      if (wcscmp(name, L"GetVariable") == 0) return CallFunctionIn(GetParentCtx(), name, args, result, err);
      result.SetEmpty();
      err.Format(L"'%s' does not run in a watch expression", name);
      return QZ_EXPR_ERR_UNAVAILABLE;
  }
};
}  // namespace

int Qz_Interpreter::EvalInFrame(int index, const wchar_t* expr, Qz_Variant& out, Qz_WString& err)
{
    int n = (int)m_p->m_frames.size();
    out.SetEmpty();
    if (index < 0 || index >= n) {
        err = L"No such call frame";
        return QZ_EXPR_ERR_UNAVAILABLE;
    }
    Qz_Expr e;
    e.SetExpr(expr);
    bool watch = m_p->m_inWatch;
    m_p->m_inWatch = true;
    WatchCtx names(m_p->m_frames[n - 1 - index].ctx);
    int rc = e.ExecExpr(&names, out);
    m_p->m_inWatch = watch;
    err = e.GetLastErrorMsg();
    return rc;
}

Qz_WString Qz_Interpreter::ValueText(const Qz_Variant& v)
{
    if (v.GetType() != QZ_VT_OBJECT) return v.ToString();
    Qz_ExprObject* obj = static_cast<Qz_ExprObject*>(v.GetObjectPtr());
    if (ScriptArray* a = dynamic_cast<ScriptArray*>(obj)) {
        Qz_WString t;
        for (size_t i = 0; i < a->items.size(); ++i) {
            if (i) t.Append(L',');
            t.Append(ValueText(a->items[i]));
        }
        return t;
    }
    Qz_WString t;
    t.Format(L"[object %s]", obj ? obj->GetID().GetString() : L"");
    return t;
}
