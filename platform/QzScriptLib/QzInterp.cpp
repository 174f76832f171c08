// The script interpreter. A function's body (and a source's top level) is
// read once, on its first run, into a tree of statements and expressions
// that then runs without reading the text again; a function's parameters
// and vars are slots of its call, found by index. The reader stays for what
// the tree does not hold: a body the reader refuses anywhere (a syntax
// error, nesting too deep) runs from its text as before, so that its error
// comes where and when the text run reaches it, and iif, decode and the
// aggregates are read from the text where they stand.
//
// Read from the text, statements that are not taken (the other branch of
// an if, a loop body whose condition is false, the rest of a block after
// break or return) are read without being run; a block that is not run is
// jumped over through the brace table made when the script is loaded.
#include "qz/QzInterp.h"

#include <deque>
#include <memory>
#include <map>
#include <new>
#include <typeinfo>
#include <string>
#include <unordered_set>
#include <vector>

#include "QzExprEngine.h"

// Runs scripts for a host: Load reads a source and its includes, matches the braces and lists the
// functions, Run executes the top levels, and Call executes one function by name. Both enter
// through EnterOuter and leave through LeaveOuter, which set a pending failure aside and hand the
// new one to the error getters. In between, Exec and Eval walk a tree, or ExecStatement reads the
// text; both ways share m_rc for failure, m_flow for jumps, m_frames for the calls and m_globals
// for the top-level variables. The arrays a script makes belong to Impl and are freed by mark and
// sweep.
Qz_ScriptHost::~Qz_ScriptHost() {}
void Qz_ScriptHost::OnRunEnd() {}
Qz_StatementListener::~Qz_StatementListener() {}

namespace qz_engine {
namespace {

// An array of the script: items by index and its length.
class ScriptArray final : public Qz_ExprObject {
 public:
  std::vector<Qz_Variant> items;
  // Names are compared without case, so a.Length works as a.length does. The answer is made from
  // items at the moment of asking, so no separate length has to be kept in step with them.
  int GetProperty(const wchar_t* name, Qz_VariantList*, Qz_Variant& out) override
  {
      if (_wcsicmp(name, L"length") != 0) return (int)QZ_ERR_UNKNOWN_NAME;
      out.SetInt((int)items.size());
      return 0;
  }
  // Assigning length is told apart from an unknown name, so that StoreLink can report "read-only"
  // for the one and "Unknown property" for the other. An array grows by storing an item beyond its
  // end, not through its length.
  int SetProperty(const wchar_t* name, Qz_VariantList*, const Qz_Variant&) override
  {
      return _wcsicmp(name, L"length") == 0 ? (int)QZ_ERR_READONLY : (int)QZ_ERR_UNKNOWN_NAME;
  }
  // Arrays have no methods: a call such as a.push(1) ends as "Unknown method" in CallObjectMethod,
  // which makes that text from this code.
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
    // The function is looked up by name once and the answer kept, a null one too. Where
    // kernel32.dll does not export it, low stays 0 and BeginRun falls back to a fixed budget.
    static Limits fn = (Limits)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits");
    ULONG_PTR low = 0, high = 0;
    if (fn) fn(&low, &high);
    return low;
}

struct Stmt;

// One loaded text with the tables that loading makes for it. Frames and functions name a source by
// its index in m_sources, while the reader points straight into text and tokens (UseSource), so
// the list must not change while a script runs; Load refuses to replace it then.
struct Source {
    Qz_WString name;
    Qz_WString text;
    std::vector<int> lineStarts;  // offset of each line's first character
    std::vector<int> match;       // at a '{' the offset of its '}' (and back)
    TokenCache tokens;
    int mode = 0;                   // as Function::mode, for the top level
    std::vector<const Stmt*> top;   // the top-level statements
    int Line(int pos) const
    {
        int lo = 0, hi = (int)lineStarts.size() - 1;
        while (lo < hi) {
            // Rounded up: with lo = 0 and hi = 1 a mid rounded down would be 0, lo = mid would
            // change nothing and the loop would not end.
            int mid = (lo + hi + 1) / 2;
            if (lineStarts[mid] <= pos) lo = mid;
            else hi = mid - 1;
        }
        return lo + 1;
    }
};

// A function found by ScanFunction. The tree's fields are mutable because a run reaches functions
// through const references and fills them in on the first call. X_SCRIPTCALL nodes point straight
// at entries of m_funcs, so that vector must not grow or be reordered once a tree exists; it
// changes in loading, before the first run.
struct Function {
    Qz_WString name;
    int source = 0;
    int bodyPos = 0;  // its '{'
    std::vector<Qz_WString> params;
    // Made on the first call: the body as a tree (mode 1) or read from the
    // text on every call (mode 2, the reader refused it).
    mutable int mode = 0;
    mutable const Stmt* body = nullptr;
    mutable std::vector<Qz_WString> slotNames;  // the parameters, then the vars
    // Parameters whose names differ at most in case share a slot: f(a, A) has slotNames {a} and
    // paramSlots {0, 0}, so both names read the later argument.
    mutable std::vector<int> paramSlots;        // each parameter's slot
};

// Why the statements after the current one are passed over. A jump sets it and the construct it is
// meant for clears it: a loop takes break and continue, a switch takes break, and a return lasts
// until the call ends and the caller's value is put back.
enum Flow { F_NONE, F_BREAK, F_CONTINUE, F_RETURN };

// ----- the tree ---------------------------------------------------------------
// Positions are the text offsets the reader would fail at, so that every
// error text names the same line and column.

enum ExprKind {
  X_CONST,       // value
  X_NAME,        // name; slot >= 0 for a parameter or var of the function
  X_OR,          // a || b
  X_AND,         // a && b
  X_TERN,        // c ? a : b
  X_EQ,          // a == b, a != b (negate)
  X_ORDER,       // a < b ... (name: the operator)
  X_ARITH,       // a op b
  X_NOT,         // !a
  X_SIGN,        // -a, +a (op)
  X_MEMBER,      // a.name
  X_METHOD,      // a.name(args): kids[0] a, the rest the arguments
  X_INDEX,       // a[b]
  X_SCRIPTCALL,  // fn(args), a function of the script; pos2: after ')'
  X_CALL,        // name(args), built in or of the context
  X_ARRAY,       // [a, b]
  X_NEWARRAY,    // new Array(args)
  X_TEXT         // iif, decode, sum, avg, min, max: read from the text at mark
};

// The reader's position and current token, kept so that EvalText can put the reader back where
// iif, decode or an aggregate begins its argument list.
struct ReadPlace {
    int pos = 0, prevEnd = 0;
    Token tok;
};

// A node of an expression's tree. Nodes live in m_exprs and are dropped together in Clear; kids
// are plain pointers that own nothing, so one operand may hang in two trees, as it does for name =
// name + a.
struct Expr {
    int kind = X_CONST;
    int pos = 0, pos2 = 0;
    wchar_t op = 0;
    bool negate = false;
    // Filled in by ResolvePending when the whole body has been read; -1 at a top level and for a
    // name the function does not declare. A slot alone does not make the name local: it counts
    // from the moment Declare has run for it.
    int slot = -1;
    int depth = 0;  // X_TEXT: the reader's nesting there
    int height = 1; // the longest way down to a leaf
    // Integer constants, and trees of + - * % over integer constants and
    // names only (pure: reading them has no effect and cannot fail).
    bool isInt = false, pure = false;
    // Means something only where isInt is set. A text constant gets a number here too, which
    // TryInt turns down.
    int ival = 0;
    Qz_Variant value;
    Qz_WString name;
    const Function* fn = nullptr;
    std::vector<Expr*> kids;
    ReadPlace mark;
    // X_METHOD: whether the method changes data, for the C++ class of the
    // last object called here, and its parameter names, for the usage text
    // its row gave last (an object's rows may change while it lives, as a
    // control's do when another kind of control is loaded in its place).
    mutable const std::type_info* lastType = nullptr;
    mutable bool changesData = false;
    mutable bool paramsKnown = false;
    mutable Qz_WString usage;
    mutable std::vector<Qz_WString> params;
    // X_METHOD, X_CALL: the argument list, kept from call to call while no
    // call of the same place is under way.
    mutable std::unique_ptr<Qz_VariantList> args;
    mutable bool argsBusy = false;
};

enum StmtKind { S_EMPTY, S_BLOCK, S_EXPR, S_ASSIGN, S_VAR, S_IF, S_WHILE, S_DO, S_FOR, S_SWITCH, S_RETURN, S_BREAK,
                S_CONTINUE, S_FUNCTION };

// One step of an assignment's target. a.b[2] = x has two, the member b and the key 2: the last one
// is stored into, those before it are read. pos is the step's '.' or '[', where its failure is
// reported.
struct TargetLink {
    bool index = false;
    Qz_WString member;
    Expr* key = nullptr;
    int pos = 0;
};

struct VarItem {
    Qz_WString name;
    int slot = -1;
    Expr* init = nullptr;
};

// switch (v) { case 1: case 2: x(); default: y(); } gives at = 0, 0 and 1. Labels without a
// statement between them share a start, and running on from there falls through into the
// statements of later labels.
struct CaseLabel {
    Expr* key = nullptr;  // null for default
    int pos = 0;          // where a failed comparison is reported
    int at = 0;           // the first statement after the label
};

// One record serves all kinds of statement, and kind tells which fields count. Statements live in
// m_stmts and refer to each other by plain pointers until Clear drops them together.
struct Stmt {
    int kind = S_EMPTY;
    int pos = 0;           // the first token
    bool counted = false;  // a step of its own (every statement but blocks, ';' and functions)
    bool misplaced = false;  // break or continue outside a loop
    int countPos = 0;      // loops: where a round's step is counted
    Expr* e = nullptr;     // expression, condition, return value, switch value
    const Stmt* body = nullptr;
    const Stmt* other = nullptr;  // else
    const Stmt* init = nullptr;   // for
    const Stmt* step = nullptr;   // for
    std::vector<const Stmt*> list;  // block, switch
    std::vector<CaseLabel> labels;  // switch
    std::vector<VarItem> vars;      // var
    // An assignment: name (slot) links op rhs; joins: the operands of
    // name = name + a + b ... (endPos after them), empty when it is not one.
    Qz_WString name;
    int slot = -1;
    int namePos = 0, opPos = 0, endPos = 0;
    wchar_t op = 0;  // '=', '+' (+=) or '-' (-=)
    std::vector<TargetLink> links;
    // The number beside an operand is the offset of its '+', where an object or a text grown too
    // long is reported.
    std::vector<std::pair<Expr*, int>> joins;
};

}  // namespace
}  // namespace qz_engine

using namespace qz_engine;

// The variables of one call (or of the top level), and the way from the
// script to its functions. A call of a function read into a tree keeps its
// parameters and vars in slots (UseSlots); its variable list then is only
// the debugger's copy, made when asked for.
class FrameCtx : public Qz_ScriptContext {
 public:
  // A call's parent is the top level's frame, and the top level's parent is what SetContext names.
  // So a name is looked for in the call, then among the top-level variables, then in the context.
  FrameCtx(Qz_Interpreter::Impl* in, Qz_ScriptContext* parent) : Qz_ScriptContext(parent), m_in(in) {}
  // A variable holding an object (an array, a component) is that object.
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override
  {
      int found;
      // A slot is found once it is declared. Before its var statement has run, the same name still
      // reads the top level's or the context's variable.
      int k = m_fn ? FindSlot(name) : -1;
      if (k >= 0) {
          obj = nullptr;
          value = m_slots[k];
          found = 1;
      } else if (m_fn) {
          // The frame's own list is left out: with slots it holds no more than what VarList last
          // put there for the debugger, and those values may be out of date.
          found = ResolveIn(GetParentCtx(), name, value, obj);
      } else {
          found = Qz_ScriptContext::ResolveName(name, value, obj);
      }
      if (found > 0 && !obj && value.GetType() == QZ_VT_OBJECT) {
          obj = static_cast<Qz_ExprObject*>(value.GetObjectPtr());
          value.SetEmpty();
      }
      return found;
  }
  // A name no parameter or var of the call holds: the top level's, then
  // the context's.
  int ResolveOuter(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj)
  {
      int found = ResolveIn(GetParentCtx(), name, value, obj);
      if (found > 0 && !obj && value.GetType() == QZ_VT_OBJECT) {
          obj = static_cast<Qz_ExprObject*>(value.GetObjectPtr());
          value.SetEmpty();
      }
      return found;
  }
  int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err) override;

  // ----- slots ----------------------------------------------------------------
  ~FrameCtx() override
  {
      // The inline slots were made by placement new in raw bytes, so nothing else destroys them.
      // m_inlineUsed is 0 for a frame without slots and for one whose slots are in m_more, which
      // frees its own.
      for (size_t k = 0; k < m_inlineUsed; ++k) m_slots[k].~Qz_Variant();
  }
  // To be called once on a fresh frame, before Slot or Declare. m_slots and m_seq may point into
  // the frame itself, so a frame must stay where it was made. Up to eight names fit inside it and
  // need no vector; a function with nine takes both vectors instead.
  void UseSlots(const Function* fn)
  {
      m_fn = fn;
      size_t n = fn->slotNames.size();
      if (n <= kInline) {
          m_slots = reinterpret_cast<Qz_Variant*>(m_inline);
          for (size_t k = 0; k < n; ++k) new (&m_slots[k]) Qz_Variant();
          m_inlineUsed = n;
          m_seq = m_inlineSeq;
          for (size_t k = 0; k < n; ++k) m_inlineSeq[k] = 0;
      } else {
          m_more.resize(n);
          m_moreSeq.assign(n, 0);
          m_slots = m_more.data();
          m_seq = m_moreSeq.data();
      }
  }
  const Function* SlotFunction() const { return m_fn; }
  bool Declared(int k) const { return m_seq[k] != 0; }
  Qz_Variant& Slot(int k) { return m_slots[k]; }
  // The first declaration sets the order and a repeated one keeps it: names declared as a, b, a
  // get the numbers a = 1 and b = 2, which is also the order in which VarList shows them.
  void Declare(int k)
  {
      if (!m_seq[k]) m_seq[k] = ++m_declared;
  }
  int SlotCount() const { return m_fn ? (int)m_fn->slotNames.size() : 0; }
  // The declared slots in the order they were declared, as the text run
  // lists a call's variables.
  Qz_VariableList* VarList()
  {
      // Without slots this list is where the frame's variables live. With slots it is emptied and
      // filled anew on each request, so a change made to an entry does not reach the script's
      // variable.
      Qz_VariableList* list = GetCtxVarList();
      if (!m_fn) return list;
      list->RemoveAll();
      // The numbers run from 1 to m_declared without gaps and each belongs to one slot, so the
      // inner search adds one variable per number.
      for (int seq = 1; seq <= m_declared; ++seq) {
          for (int k = 0; k < SlotCount(); ++k) {
              if (m_seq[k] == seq) list->Add(m_fn->slotNames[k], m_slots[k]);
          }
      }
      return list;
  }

 private:
  int FindSlot(const wchar_t* name) const
  {
      for (int k = 0; k < SlotCount(); ++k) {
          // Variables are compared without case, unlike the names of functions, which are keys of
          // a map as they were written.
          if (m_seq[k] && m_fn->slotNames[k].CompareNoCase(name) == 0) return k;
      }
      return -1;
  }
  static const size_t kInline = 8;
  Qz_Interpreter::Impl* m_in;
  const Function* m_fn = nullptr;
  Qz_Variant* m_slots = nullptr;
  int* m_seq = nullptr;  // 0: not declared yet; else the order of declaration
  int m_declared = 0;
  // Raw bytes rather than eight values, so that a call makes and destroys as many slots as its
  // function has names and no more.
  alignas(Qz_Variant) unsigned char m_inline[kInline * sizeof(Qz_Variant)];
  size_t m_inlineUsed = 0;
  int m_inlineSeq[kInline];
  std::vector<Qz_Variant> m_more;
  std::vector<int> m_moreSeq;
};

// One call under way, the innermost last. ctx points at an object on the C++ stack, or at
// m_globals, so the entry is popped before that object goes. stmtPos follows the statements as
// they start and gives the call list and LeaveOuter their line.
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
    // Frames and call nodes point into this vector. m_funcIndex holds indices instead, since it is
    // filled while the vector still grows and its entries may move.
    std::vector<Function> m_funcs;
    std::map<std::wstring, int> m_funcIndex;
    std::vector<Frame> m_frames;
    // Holds each array NewArray makes. Script values are plain pointers to these arrays and own
    // nothing, so deleting is left to the sweep and to DropArrays.
    std::vector<ScriptArray*> m_arrays;
    static const size_t kFirstSweep = 4096;
    size_t m_sweepAt = kFirstSweep;  // the array count that starts the next sweep
    Qz_Variant m_lastResult;         // what the last Call answered its caller
    int m_maxSteps = QZ_SCRIPT_MAX_STEPS, m_idleEvery = QZ_SCRIPT_IDLE_EVERY, m_maxDepth = QZ_SCRIPT_MAX_DEPTH;
    bool m_hook = false;
    // Set while EvalInFrame works. Script functions and the host's own functions then refuse to
    // run, because looking at a value must not carry the program further.
    bool m_inWatch = false;
    long long m_steps = 0, m_nextIdle = 0;
    DWORD m_lastIdle = 0;  // tick count of the last idle check
    int m_cur = 0;  // the source being read
    int m_flow = F_NONE;
    // How many loops, and how many loops and switches together, are open around the statement:
    // continue needs the first above 0, break the second. Both start at 0 in a called function, so
    // its body cannot break out of its caller's loop.
    int m_loops = 0, m_breakables = 0;
    FrameCtx* m_fc = nullptr;  // the call running from a tree with slots
    // Deques, because adding at the end leaves earlier elements where they are: kids, statement
    // links and m_pending hold addresses of elements while more are being added.
    std::deque<Expr> m_exprs;  // the trees' nodes
    std::deque<Stmt> m_stmts;
    // Carries the value from the return statement to the end of the call. It is cleared as soon as
    // the call has taken it, so that a returned array is not kept alive from here.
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
        // insert tells whether the array is new to the set, so an array is queued once even when
        // it holds itself (a[0] = a) or is reached in two ways. Objects of other classes are not
        // followed.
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
        // A call run from its text keeps its variables in its list and a call run from a tree
        // keeps them in slots, so both places are marked for each frame.
        for (const Frame& f : m_frames) {
            MarkList(f.ctx->GetCtxVarList(), live, todo);
            for (int k = 0; k < f.ctx->SlotCount(); ++k) MarkValue(f.ctx->Slot(k), live, todo);
        }
        MarkValue(m_ret, live, todo);
        MarkValue(m_lastResult, live, todo);
        // A list of arrays still to visit takes the place of recursion, so that arrays nested
        // thousands deep need no extra stack.
        while (!todo.empty()) {
            ScriptArray* a = todo.back();
            todo.pop_back();
            for (const Qz_Variant& item : a->items) MarkValue(item, live, todo);
        }
        // Closes the gaps while walking: kept is never ahead of the entry being read, so the
        // survivors can be written back into the same vector.
        size_t kept = 0;
        for (ScriptArray* a : m_arrays) {
            if (live.count(a)) m_arrays[kept++] = a;
            else delete a;
        }
        m_arrays.resize(kept);
        // The next limit is twice what survived, so that a script holding many arrays is not swept
        // over and over: 6000 after 3000 were kept, but the floor of 4096 after 1000 were.
        m_sweepAt = kept * 2 > kFirstSweep ? kept * 2 : kFirstSweep;
    }
    // Between two statements of the outermost call, once enough arrays
    // were made since the last sweep.
    void SweepIfDue()
    {
        // With one frame there is no caller in the middle of an expression, whose half-built
        // arrays no variable would show. In deeper calls arrays pile up until the outermost call
        // reaches its next statement.
        if (m_frames.size() == 1 && m_arrays.size() >= m_sweepAt) SweepArrays();
    }

    void Clear()
    {
        m_sources.clear();
        m_funcs.clear();
        m_exprs.clear();
        m_stmts.clear();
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

    // Points the reader at source i without placing it. Position and token still belong to the
    // former text, so reading needs a JumpTo, or m_pos = 0 and Next, first; running a tree reads
    // nothing and goes without. A source whose tokens are not stored yet is read without a cache.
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

    // For failures that are known by line and not by the offset of a token. The fields are set
    // directly, and rc comes back so that the caller can return it in the same statement.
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
        // The first source has depth 0, so sixteen levels of includes are read and a seventeenth
        // is refused.
        if (depth > 16) return LoadFail(QZ_SCRIPT_ERR_INCLUDE, L"Includes nest more than 16 deep.", name, 1);
        for (const Source& s : m_sources) {
            if (s.name.CompareNoCase(name) == 0) return 0;  // read once
        }
        // Built as a local and appended after its includes, because reading those appends to
        // m_sources and could move an entry that ReadIncludes still refers to. It also puts an
        // include in front of its user, and Run takes the sources in that order, so an include's
        // top level runs first.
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
        // Works on raw lines, before the tokens of the source are read: after spaces or tabs a
        // line must begin with #include. A source named there is completely loaded, its own
        // includes first, before the next line is looked at.
        for (size_t l = 0; l < src.lineStarts.size(); ++l) {
            const wchar_t* p = src.text.GetString() + src.lineStarts[l];
            while (*p == L' ' || *p == L'\t') ++p;
            if (wcsncmp(p, L"#include", 8) != 0) continue;
            p += 8;
            while (*p == L' ' || *p == L'\t') ++p;
            const wchar_t* end = *p == L'"' ? wcschr(p + 1, L'"') : nullptr;
            // The search for the closing quote runs on through the whole text, so a quote found on
            // a later line must not count; it has to stand before this line's end.
            const wchar_t* eol = wcschr(p, L'\n');
            if (!end || (eol && end > eol))
                return LoadFail(QZ_EXPR_ERR_SYNTAX, L"#include needs a name in double quotes.", src.name, (int)l + 1);
            Qz_WString what(p + 1, (int)(end - p - 1)), incName, incText, err;
            if (!m_host) return LoadFail(QZ_SCRIPT_ERR_INCLUDE, L"Includes cannot be read here.", src.name, (int)l + 1);
            // The host answers under which name the text is to be known. AddSource compares that
            // name, not the one written in the script, when it checks whether a source was read
            // before.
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
        // One pass over the tokens that runs nothing. It fills three tables together: the partner
        // of each brace, the tokens for later readings, and the functions that stand outside
        // braces. An unbalanced brace thus fails at Load, while a statement with wrong syntax
        // waits until it is run.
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
            // next is indexed by the end of the token before and gives the token's number; ends
            // gives the offset behind it. The name and parameters that ScanFunction steps over do
            // not come by here and are not stored.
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
                // Filled both ways: for "{a}" match[0] is 2 and match[2] is 0. Offsets that hold
                // no matched brace keep -1.
                src.match[open.back()] = m_tok.pos;
                src.match[m_tok.pos] = open.back();
                open.pop_back();
            } else if (open.empty() && m_tok.kind == T_NAME && m_tok.text == L"function") {
                // ScanFunction stops at the body's '{', which the next round must still see in
                // order to open the brace; hence continue instead of reading on.
                ScanFunction(i);
                continue;
            }
            Next();
        }
        // Reports the innermost brace that is still open, the one pushed last.
        if (!m_rc && !open.empty()) FailAt(QZ_EXPR_ERR_SYNTAX, open.back(), L"'{' is not closed");
        m_eval = true;
        // Stored after a complete pass; from then on UseSource hands these tokens to the reader. A
        // scan that failed leaves the source without them.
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
            // A comma may stand right before the ')': f(a,) has one parameter. A name followed by
            // anything else fails in Expect.
            if (IsOp(L",")) Next();
            else if (!IsOp(L")")) Expect(L")");
        }
        Expect(L")");
        if (!m_rc && !IsOp(L"{")) FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"The function's body '{' is expected");
        if (m_rc) return;
        f.bodyPos = m_tok.pos;
        std::wstring key(f.name.GetString());
        auto it = m_funcIndex.find(key);
        // The later function takes over the entry of the first, so indices and the number of
        // functions stay as they were. This holds across sources as well: a source is scanned
        // after its includes and so can replace a function of theirs.
        if (it != m_funcIndex.end()) m_funcs[it->second] = f;  // the later one counts
        else {
            m_funcIndex[key] = (int)m_funcs.size();
            m_funcs.push_back(f);
        }
    }

    const Function* FindFunction(const wchar_t* name) const
    {
        // The search is case-sensitive. The pointer leads into m_funcs and holds until the next
        // Load.
        auto it = m_funcIndex.find(std::wstring(name));
        return it == m_funcIndex.end() ? nullptr : &m_funcs[it->second];
    }

    // ----- running ------------------------------------------------------------
    // The reader's whole state, kept across a call.
    struct State {
        // m_rc, m_err and m_ret are no part of the state: a failure inside a nested call has to
        // outlast the restoring of the reader, so that the caller sees it.
        const wchar_t* text;
        const TokenCache* cache;
        int len, cur;
        Mark mark;
        bool eval;
        int flow, depth, loops, breakables;
        Qz_ScriptContext* ctx;
        FrameCtx* fc;
    };
    State SaveState() const
    {
        return State{m_text, m_cache, m_len, m_cur, Save(), m_eval, m_flow, m_depth, m_loops, m_breakables, m_ctx, m_fc};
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
        m_fc = s.fc;
    }

    void BeginRun(const char* stackMark)
    {
        // A run inside a run, such as an event handler during a dialog, goes on with the outer
        // one's step count and stack floor, so neither limit starts afresh. OnRunStart is likewise
        // called for the outermost run alone.
        if (!m_frames.empty()) return;
        if (m_host) m_host->OnRunStart();
        m_steps = 0;
        m_nextIdle = m_idleEvery;
        m_lastIdle = GetTickCount();
        m_stackBase = stackMark;
        ULONG_PTR low = StackLow();
        // The stack grows towards lower addresses, so the checks compare the address of a local
        // with this floor: below it, too little is left for another level. With the limits unknown
        // the floor lies 512 KB below the frame that started the run.
        m_stackFloor = low ? (const char*)low + kStackReserve : stackMark - kStackBudget;
    }
    const char* m_stackBase = nullptr;
    const char* m_stackFloor = nullptr;  // a call or statement below it is refused

    int RunSource(int i)
    {
        // The top level gets a frame of its own with m_globals as its context and m_fc null, so
        // its vars are the variables that calls find in their parent. The tree is made on the
        // first run and used again by later ones; a refused source is read from offset 0 instead.
        State saved = SaveState();
        if (m_sources[i].mode == 0) CompileSource(i);
        UseSource(i);
        m_frames.push_back(Frame{nullptr, i, &m_globals, 0});
        m_ctx = &m_globals;
        m_fc = nullptr;
        m_eval = true;
        m_flow = F_NONE;
        m_depth = m_loops = m_breakables = 0;
        if (m_sources[i].mode == 1) {
            for (const Stmt* st : m_sources[i].top) {
                Exec(st);
                if (m_rc) break;
                if (m_flow == F_RETURN) FailAt(QZ_EXPR_ERR_SYNTAX, m_frames.back().stmtPos, L"'return' outside a function");
            }
        } else {
            m_pos = 0;
            Next();
            while (!m_rc && m_tok.kind != T_END) {
                ExecStatement();
                if (m_rc) break;
                if (m_flow == F_RETURN) FailAt(QZ_EXPR_ERR_SYNTAX, m_frames.back().stmtPos, L"'return' outside a function");
            }
        }
        m_frames.pop_back();
        RestoreState(saved);
        return m_rc;
    }

    // Runs a function with the arguments; the result is its return value.
    int CallScript(const Function& f, Qz_VariantList& args, Qz_Variant& result)
    {
        // The way in for calls that come with a finished argument list: from Call, and from
        // FrameCtx::CallFunction. A call between two trees goes through CallTree instead, which
        // fills the slots without building a list.
        result.SetEmpty();
        if (!CallAllowed(m_tok.pos)) return m_rc;
        if (f.mode == 0) CompileFunction(f);
        if (f.mode == 1) {
            FrameCtx ctx(this, &m_globals);
            ctx.UseSlots(&f);
            for (size_t k = 0; k < f.paramSlots.size(); ++k) {
                // Arguments beyond the parameters are dropped and parameters without an argument
                // become empty: f(a, b) called with 1, 2, 3 gets a = 1 and b = 2; called with 1 it
                // gets an empty b.
                const Qz_Variant* a = (int)k < args.Count() ? args.GetItem((int)k) : nullptr;
                ctx.Slot(f.paramSlots[k]) = a ? *a : Qz_Variant();
                ctx.Declare(f.paramSlots[k]);
            }
            RunTree(f, ctx, result);
            return m_rc;
        }
        // The text run moves the reader into another function and perhaps another source, so the
        // reader's whole state waits on this stack frame and is put back after the call, also when
        // it failed. The variables live in the context's list here, and m_fc stays null.
        State saved = SaveState();
        FrameCtx ctx(this, &m_globals);
        for (size_t k = 0; k < f.params.size(); ++k) {
            const Qz_Variant* a = (int)k < args.Count() ? args.GetItem((int)k) : nullptr;
            ctx.SetCtxVar(f.params[k], a ? *a : Qz_Variant());
        }
        UseSource(f.source);
        m_frames.push_back(Frame{&f, f.source, &ctx, f.bodyPos});
        m_ctx = &ctx;
        m_fc = nullptr;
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
        // found tells "no such script function" from a function that ran and failed with the same
        // code, as it does over an unknown name inside it. FrameCtx::CallFunction goes on to the
        // parent context in the first case and must not in the second.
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
        // The outer run's failure state is moved aside, because a leftover m_rc would make the
        // statements of this run return at once.
        Outer o{m_rc, m_err};
        m_rc = 0;
        m_err.Empty();
        BeginRun(&mark);
        return o;
    }
    int LeaveOuter(const Outer& o)
    {
        // The text for the getter is taken before the outer run's state comes back. A failure that
        // recorded no line gets that of the statement which the innermost remaining frame was
        // running.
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
        // Mirrors BeginRun: no frames left means that this was the outermost run, so OnRunStart
        // and OnRunEnd come in pairs.
        if (m_frames.empty() && m_host) m_host->OnRunEnd();
        return rc;
    }

    // ----- steps and the debugger --------------------------------------------
    bool CountStep(int pos)
    {
        // One step against the limit, and from time to time an idle call in which the host can
        // stop the run. With an interval of 1000 the host is asked at steps 1000, 2000 and so on,
        // and sooner when 50 ms have passed; an early check also pushes back the next one due by
        // count.
        ++m_steps;
        DWORD now = GetTickCount();
        // The unsigned subtraction stays right when the tick count wraps round: from 0xFFFFFFF0 to
        // 0x00000020 it gives 48.
        if (m_steps >= m_nextIdle || now - m_lastIdle >= kIdleMs) {
            m_nextIdle = m_steps + m_idleEvery;
            m_lastIdle = now;
            if (m_host && !m_host->OnIdle()) {
                FailAt(QZ_SCRIPT_ERR_STOPPED, pos, L"The run was stopped");
                return false;
            }
        }
        // The limit itself is still allowed: with 100, the 101st step fails.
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
        // The place is noted first, so that the call list and LeaveOuter name this statement and
        // not the one before. The sweep comes next, while nothing of the statement has been
        // evaluated and its expressions hold no arrays yet.
        m_frames.back().stmtPos = pos;
        SweepIfDue();
        if (!CountStep(pos)) return;
        if (m_hook && m_host) {
            int line = m_sources[m_cur].Line(pos);
            // The hook may call back into the interpreter; whatever happens there, the reader goes
            // on from the saved place.
            State saved = SaveState();
            m_host->OnStatement(m_owner, m_sources[m_cur].name, line);
            RestoreState(saved);
        }
    }

    // ----- statements ---------------------------------------------------------
    bool IsName(const wchar_t* word) const { return m_tok.kind == T_NAME && m_tok.text == word; }
    bool NewlineBefore() const
    {
        // Looks for a line end between the previous token and the current one. This lets a
        // statement end without ';', and it makes a return at the end of a line a return without a
        // value.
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
        // None of these is consumed: the '}' belongs to the enclosing block, and the first token
        // of a new line starts the next statement.
        if (IsOp(L"}") || m_tok.kind == T_END || NewlineBefore()) return;
        FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"';' expected before '%s'", m_tok.text.GetString());
    }
    // After a statement that may have changed the flow: go on running only
    // while nothing broke out.
    void Resume(bool outer) { m_eval = outer && m_flow == F_NONE && !m_rc; }

    void ExecStatement()
    {
        // Runs one statement from the text or, with m_eval off, merely reads past it; a statement
        // read past is neither counted nor shown to the debugger. Unless the run failed, the
        // reader stands behind the statement afterwards, which blocks and loops rely on.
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
            // Choosing by the first letter spares a plain assignment or call the comparison with
            // the whole row of keywords. A word that matches none, such as value or index, falls
            // out of the switch and reaches SimpleStatement.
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
        // The inside of a block that is not run is not looked at, so a mistake in it does not
        // show. An untaken statement without braces, by contrast, is read and can still fail.
        if (!m_eval) {
            JumpTo(close + 1);
            return;
        }
        Next();
        while (!m_rc && !IsOp(L"}")) {
            ExecStatement();
            // m_eval went off inside, through break, continue or return. Jumping to the '}' keeps
            // the reader in step with the braces, and m_eval stays off so that the statement
            // around the block notices the jump too.
            if (!m_eval && !m_rc) {  // broke out: the rest is not run
                JumpTo(close);
                break;
            }
        }
        Expect(L"}");
    }

    void SkipFunction()
    {
        // Text that is merely read past raises no error here; run inside a function, the
        // declaration does. At a top level ScanFunction has dealt with it during loading, so the
        // body is jumped over.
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
                // A var without a value leaves an existing variable as it is: in a loop body, var
                // n; keeps what n got in the round before.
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
        // outer remembers whether the if as a whole is being run. The first statement runs for
        // take and the else for outer && !take, so an if inside skipped text runs neither, though
        // both are read to get past them.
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
        // A break is used up here, and the statements after the loop run again. A return stays in
        // m_flow with m_eval off, and the loops and blocks around pass it on until the call ends.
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
        // The reader stands at the body of a loop that is over or was not run at all; reading past
        // it once brings it to the statement after the loop.
        m_eval = false;
        ExecStatement();
        Resume(outer);
    }

    void StWhile()
    {
        Next();
        // Each round goes back to this '(' and reads the condition again. A loop that lies in
        // skipped text goes through once, its condition read but not evaluated, and leaves through
        // SkipBody.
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
            // The round counts apart from the statements in it, so while (true) ; still reaches
            // the step limit and the idle check.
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
            // After a break or return the reader still has to get past while (...), but the
            // condition must not be evaluated; e keeps the former state meanwhile. After continue
            // again is true, and the condition is tested as usual.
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
        // The text has the order condition, step, body, but the run needs condition, body, step.
        // So each round reads the step without running it to reach the body, and after the body
        // goes back to the step's mark to run it.
        Mark cond = Save();
        ++m_loops, ++m_breakables;
        for (;;) {
            if (m_rc) break;
            Restore(cond);
            // An absent condition counts as true: for (;;) goes on until a break, a return, a
            // failure or the step limit.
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
        // Case values are evaluated in order until one is equal; the later ones are merely read,
        // like the statements between the labels. deflt is used when the pass ends with nothing
        // found, so a default written above a matching case loses to it.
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
                    // Equal writes its answer over its first operand, so it works on a copy and v
                    // stays whole for the next case.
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
        // The second pass runs from the chosen label towards the '}' and steps over further labels
        // without evaluating them, which is how a case without break falls into the next one.
        Restore(found ? start : deflt);
        // m_loops is left alone: a switch takes break but not continue. A continue inside it keeps
        // m_flow set and reaches the loop around the switch.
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
        // A return at the end of a line has no value. An expression on the next line is a
        // statement of its own, and the return keeps it from running.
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
            // Tested when the jump is run, not when it is read, so a stray break in a branch that
            // is not taken is not reported.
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
        // In a Val an object travels in obj, apart from the plain value; it has to be wrapped
        // before it can be kept in a variable or an array's item.
        if (!x.obj) return x.v;
        Qz_Variant o;
        o.SetObject(x.obj);
        return o;
    }

    // An assignment or an expression whose value is dropped.
    void SimpleStatement()
    {
        if (m_tok.kind == T_NAME) {
            // Whether this is an assignment shows only behind its target, so the target is read
            // ahead with nothing run and the reader is then set back. A failure on the way is
            // dropped by restoring m_rc; the real reading meets it again and reports it.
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
        // a.b[1] += 2 answers true. a.b(1) answers false at the '(', and a == b answers false
        // because its operator is none of the three. An index is read as a whole expression, so it
        // may hold calls and further brackets.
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
            // A step is applied when the next one turns up, so the last one stays back for
            // StoreLink. In a.b[1] = x the base is a after '.b' and a.b after '[1]', and x goes
            // into item 1 of that. The index was evaluated before the base is looked up;
            // ExecAssign keeps the same order.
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
        // This shortcut and the one for += below are for plain names. Both answer false without
        // having changed the variable when it holds no text, and the general way then does the
        // work.
        if (!linked && op == L"=" && JoinOntoItself(name)) return;
        Val v;
        ParseExpr(v);
        if (!m_eval || m_rc) return;
        if (!linked && op == L"+=" && AppendToVariable(name, v, opPos)) return;
        if (op != L"=") {
            Val cur;
            if (!linked) LookUp(name, namePos, cur);
            else {
                // base is needed again for the store, so the current value is read into a copy.
                // This happens after the right side has run: a[0] += f() adds to what f left in
                // a[0].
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
        // A name known to the context alone gives null. The callers then take the general way,
        // where LookUp reads the context's value and SetVariable stores the result as a top-level
        // variable.
        return slot;
    }
    static bool HoldsText(const Qz_Variant* slot) { return slot && slot->GetType() == QZ_VT_STRING; }

    // Appends tail to the text in slot, which no copy then shares.
    void AppendToSlot(Qz_Variant* slot, const Qz_WString& tail, int pos)
    {
        // The slot is emptied before the append, so that t is the one holder of the text and can
        // grow where it is; with the slot still holding it, appending would first copy the whole
        // text.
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
        // The spelling must be the same here: s = S + x takes the general way although both names
        // mean one variable.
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
            // Operands are read one level below '+', so in s = s + a * 2 + b the pieces are a * 2
            // and b. As the variable holds a text, a '+' after it joins and does not add: s + 1 +
            // 2 puts "12" behind s.
            ParseMultiplicative(x);
            if (m_rc) return true;
            if (x.obj) {
                FailAt(QZ_EXPR_ERR_TYPE, pos, L"An object cannot be joined to a text");
                return true;
            }
            Qz_WString xs = x.v.ToString();
            // Tested before the join and with the variable's own length included, so that the
            // failure is reported at the '+' that goes over the limit.
            if (!CheckTextLength((long long)first.GetLength() + tail.GetLength() + xs.GetLength(), pos)) return true;
            if (!AppendText(tail, xs, pos)) return true;
        }
        slot = VariableSlot(name);
        // The same address means that no operand replaced the text; first has held that buffer
        // meanwhile, so it cannot have been freed and used for another text. Emptying first then
        // leaves the slot as the one holder. Otherwise the statement's value is still the text
        // read at the start plus the operands, and it overwrites what an operand stored.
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
        // s = s + a - b and s = s + a == b stop at an operator other than '+', which does not end
        // the statement, so both take the general way.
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
                // The bound is spelled out in this text and in those of new Array and split, so a
                // change of kMaxArrayIndex has to reach them as well.
                FailAt(QZ_EXPR_ERR_TYPE, l.pos, L"An array index is a whole number from 0 to %s", L"10000000");
                return;
            }
            // Storing beyond the end makes the array longer: an array of one item has four after
            // a[3] = 5, and items 1 and 2 are empty.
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


    // ----- reading into a tree -----------------------------------------------
    // The same grammar as the reader's statements and expressions, read with
    // nothing run; a failure anywhere leaves the body to the text run.
    const Function* m_compiling = nullptr;  // null: a top level (no slots)
    // A var may stand below the first use of its name, so slots are settled when the body is
    // complete. The pairs point into nodes of m_exprs and m_stmts, whose addresses hold while
    // further nodes are added.
    std::vector<std::pair<int*, const Qz_WString*>> m_pending;  // names to resolve to slots

    // A body whose expressions nest deeply (or whose operator chains are
    // long) runs from the text: its stack use per call stays as the text
    // run's, and the tree's evaluation never recurses far.
    static const int kTreeDeepest = 24;    // nesting of parentheses, operators and arguments
    static const int kTreeTallest = 200;   // operands along one chain
    int m_deepest = 0;
    bool m_tooTall = false;
    Expr* Grown(Expr* e)
    {
        int h = 0;
        // kids may hold null after a failed read. Chains lean to the left, so each operator adds a
        // level: 200 operands joined by '+' have height 200 and pass, while one more marks the
        // body as too tall.
        for (const Expr* k : e->kids) {
            if (k && k->height > h) h = k->height;
        }
        e->height = h + 1;
        if (e->height > kTreeTallest) m_tooTall = true;
        return e;
    }
    bool CompileStackLeft()
    {
        char here = 0;
        if (!(m_stackFloor && &here < m_stackFloor)) return true;
        // Failing here does not end the script: EndCompile drops the failure and leaves the body
        // to the text run, which checks the stack for itself.
        FailAt(QZ_SCRIPT_ERR_LIMIT, m_tok.pos, L"Statements nest too deeply for the stack; the script was stopped");
        return false;
    }
    Expr* NewExpr(int kind, int pos)
    {
        m_exprs.emplace_back();
        Expr* e = &m_exprs.back();
        e->kind = kind;
        e->pos = pos;
        return e;
    }
    Stmt* NewStmt(int kind, int pos)
    {
        m_stmts.emplace_back();
        Stmt* st = &m_stmts.back();
        st->kind = kind;
        st->pos = pos;
        return st;
    }
    int AddSlot(const Qz_WString& name)
    {
        if (!m_compiling) return -1;
        std::vector<Qz_WString>& names = m_compiling->slotNames;
        // A name declared twice, or again in another case, keeps its one slot. At a top level
        // there are no slots, and -1 sends its names through the variable list.
        for (size_t k = 0; k < names.size(); ++k) {
            if (names[k].CompareNoCase(name) == 0) return (int)k;
        }
        names.push_back(name);
        return (int)names.size() - 1;
    }
    void ResolvePending()
    {
        for (auto& p : m_pending) {
            *p.first = -1;
            // Reached for functions only, so m_compiling is not null. Names the function declares
            // nowhere keep -1 and are looked up outside the call.
            const std::vector<Qz_WString>& names = m_compiling->slotNames;
            for (size_t k = 0; k < names.size(); ++k) {
                if (names[k].CompareNoCase(*p.second) == 0) {
                    *p.first = (int)k;
                    break;
                }
            }
        }
        m_pending.clear();
    }

    struct CompileSave {
        State state;
        int rc;
        Qz_WString err, errSource;
        int errLine;
    };
    CompileSave BeginCompile(int source)
    {
        // Compiling happens in the middle of a run, at the first call, so the reader and the
        // failure fields are both put aside. The fields matter because a failed attempt writes
        // m_errSource and m_errLine through PlaceText.
        CompileSave c{SaveState(), m_rc, m_err, m_errSource, m_errLine};
        m_rc = 0;
        m_err.Empty();
        UseSource(source);
        // With m_eval off, the parts of the reader that are used from here, such as ScanTarget and
        // the parsing of iif and decode, move on without running anything.
        m_eval = false;
        m_depth = m_loops = m_breakables = 0;
        m_deepest = 0;
        m_tooTall = false;
        m_pending.clear();
        return c;
    }
    bool EndCompile(const CompileSave& c)
    {
        // A body is taken when it was read without failure and is neither too deep nor too tall.
        // The nodes of a refused body stay unused in m_exprs and m_stmts until Clear.
        bool ok = !m_rc && !m_tooTall && m_deepest <= kTreeDeepest;
        m_rc = c.rc;
        m_err = c.err;
        m_errSource = c.errSource;
        m_errLine = c.errLine;
        RestoreState(c.state);
        m_compiling = nullptr;
        m_pending.clear();
        return ok;
    }

    void CompileFunction(const Function& f)
    {
        CompileSave c = BeginCompile(f.source);
        m_compiling = &f;
        f.slotNames.clear();
        f.paramSlots.clear();
        // Parameters take the first slots, before the body adds its vars; a var named like a
        // parameter shares that parameter's slot.
        for (const Qz_WString& p : f.params) f.paramSlots.push_back(AddSlot(p));
        JumpTo(f.bodyPos);
        const Stmt* body = CBlock();
        if (!m_rc) ResolvePending();
        bool ok = EndCompile(c);
        f.body = ok ? body : nullptr;
        f.mode = ok ? 1 : 2;
    }

    void CompileSource(int i)
    {
        // Like CompileFunction but without slots: m_compiling stays null, so AddSlot answers -1,
        // and EndCompile drops the pending names unresolved, their slots still at -1.
        CompileSave c = BeginCompile(i);
        Source& src = m_sources[i];
        src.top.clear();
        m_pos = 0;
        Next();
        while (!m_rc && m_tok.kind != T_END) src.top.push_back(CStatement());
        bool ok = EndCompile(c);
        src.mode = ok ? 1 : 2;
        if (!ok) src.top.clear();
    }

    // ----- statements into the tree
    void CEndStatement()
    {
        if (m_rc) return;
        if (IsOp(L";")) {
            Next();
            return;
        }
        if (IsOp(L"}") || m_tok.kind == T_END || NewlineBefore()) return;
        FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"';' expected before '%s'", m_tok.text.GetString());
    }

    const Stmt* CStatement()
    {
        // A null answer goes with m_rc set, so a tree that EndCompile accepts holds no null among
        // its statements, and Exec need not test for it.
        if (m_rc || !CompileStackLeft()) return nullptr;
        int pos = m_tok.pos;
        if (m_tok.kind == T_OP) {
            if (IsOp(L"{")) return CBlock();
            if (IsOp(L";")) {
                Next();
                return NewStmt(S_EMPTY, pos);
            }
        }
        if (m_tok.kind == T_END) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A statement is expected");
            return nullptr;
        }
        // A function inside another one is not refused while reading: the S_FUNCTION node fails
        // when it is run there, as SkipFunction does in a text run.
        if (IsName(L"function")) {
            while (!m_rc && m_tok.kind != T_END && !IsOp(L"{")) Next();
            if (IsOp(L"{")) JumpTo(m_sources[m_cur].match[m_tok.pos] + 1);
            return NewStmt(S_FUNCTION, pos);
        }
        Stmt* st = nullptr;
        if (m_tok.kind == T_NAME) {
            const Qz_WString& k = m_tok.text;
            if (k == L"var") {
                st = CVar(pos);
                CEndStatement();
            } else if (k == L"if") st = CIf(pos);
            else if (k == L"while") st = CWhile(pos);
            else if (k == L"do") st = CDo(pos);
            else if (k == L"for") st = CFor(pos);
            else if (k == L"switch") st = CSwitch(pos);
            else if (k == L"return") st = CReturn(pos);
            else if (k == L"break") st = CJump(pos, S_BREAK);
            else if (k == L"continue") st = CJump(pos, S_CONTINUE);
            else if (k == L"else") FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'else' without 'if'");
            else if (k == L"try" || k == L"throw")
                FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'%s' is not part of the script language", k.GetString());
        }
        if (!st && !m_rc) {
            st = CSimple();
            CEndStatement();
        }
        // What is read through here counts as a step. Blocks, empty statements and functions have
        // returned above, and the init and step of a for are read by CVar and CSimple directly, so
        // those do not count.
        if (st) st->counted = true;
        return st;
    }

    const Stmt* CBlock()
    {
        // Unlike ExecBlock, this reads the inside of a block whether it will be taken or not, so
        // one mistake in a branch that would not run is enough to leave the whole body to the
        // text.
        Stmt* st = NewStmt(S_BLOCK, m_tok.pos);
        Next();
        while (!m_rc && !IsOp(L"}")) st->list.push_back(CStatement());
        Expect(L"}");
        return st;
    }

    Stmt* CVar(int pos)
    {
        Stmt* st = NewStmt(S_VAR, pos);
        Next();
        for (;;) {
            if (m_tok.kind != T_NAME) {
                FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A variable name is expected");
                return st;
            }
            VarItem item;
            item.name = m_tok.text;
            item.slot = AddSlot(item.name);
            Next();
            if (IsOp(L"=")) {
                Next();
                item.init = CExpr();
            }
            st->vars.push_back(item);
            if (m_rc || !IsOp(L",")) return st;
            Next();
        }
    }

    Expr* CCondition()
    {
        Expect(L"(");
        Expr* e = CExpr();
        Expect(L")");
        return e;
    }

    Stmt* CIf(int pos)
    {
        Stmt* st = NewStmt(S_IF, pos);
        Next();
        st->e = CCondition();
        st->body = CStatement();
        if (!m_rc && IsName(L"else")) {
            Next();
            st->other = CStatement();
        }
        return st;
    }

    Stmt* CWhile(int pos)
    {
        Stmt* st = NewStmt(S_WHILE, pos);
        Next();
        // The '(' of the condition, the same token at which StWhile counts its rounds.
        st->countPos = m_tok.pos;
        st->e = CCondition();
        ++m_loops, ++m_breakables;
        st->body = CStatement();
        --m_loops, --m_breakables;
        return st;
    }

    Stmt* CDo(int pos)
    {
        Stmt* st = NewStmt(S_DO, pos);
        Next();
        st->countPos = m_tok.pos;
        ++m_loops, ++m_breakables;
        st->body = CStatement();
        --m_loops, --m_breakables;
        if (m_rc) return st;
        if (!IsName(L"while")) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'while' expected after the body of 'do'");
            return st;
        }
        Next();
        st->e = CCondition();
        CEndStatement();
        return st;
    }

    Stmt* CFor(int pos)
    {
        Stmt* st = NewStmt(S_FOR, pos);
        Next();
        Expect(L"(");
        if (IsName(L"var")) st->init = CVar(m_tok.pos);
        else if (!IsOp(L";")) st->init = CSimple();
        Expect(L";");
        // Taken before the condition is read and also where there is none; then it is the offset
        // of the second ';'.
        st->countPos = m_tok.pos;
        if (!IsOp(L";")) st->e = CExpr();
        Expect(L";");
        if (!IsOp(L")")) st->step = CSimple();
        Expect(L")");
        ++m_loops, ++m_breakables;
        st->body = CStatement();
        --m_loops, --m_breakables;
        return st;
    }

    Stmt* CSwitch(int pos)
    {
        Stmt* st = NewStmt(S_SWITCH, pos);
        Next();
        st->e = CCondition();
        if (m_rc) return st;
        if (!IsOp(L"{")) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'{' expected after 'switch'");
            return st;
        }
        Next();
        ++m_breakables;
        while (!m_rc && !IsOp(L"}")) {
            if (IsName(L"case")) {
                Next();
                CaseLabel l;
                l.key = CExpr();
                // The token behind the case value, where StSwitch reports a failed comparison as
                // well.
                l.pos = m_tok.pos;
                l.at = (int)st->list.size();
                Expect(L":");
                st->labels.push_back(l);
            } else if (IsName(L"default")) {
                Next();
                Expect(L":");
                CaseLabel l;
                l.at = (int)st->list.size();
                st->labels.push_back(l);
            } else {
                st->list.push_back(CStatement());
            }
        }
        --m_breakables;
        Expect(L"}");
        return st;
    }

    Stmt* CReturn(int pos)
    {
        Stmt* st = NewStmt(S_RETURN, pos);
        Next();
        if (!IsOp(L";") && !IsOp(L"}") && m_tok.kind != T_END && !NewlineBefore()) st->e = CExpr();
        CEndStatement();
        return st;
    }

    Stmt* CJump(int pos, int kind)
    {
        Stmt* st = NewStmt(kind, pos);
        Next();
        // Noted, not failed, since a branch that holds a stray break may not be taken.
        // BeginCompile has set both counters to 0, so they speak of this body alone.
        st->misplaced = kind == S_BREAK ? m_breakables == 0 : m_loops == 0;
        CEndStatement();
        return st;
    }

    // An assignment or an expression statement (as SimpleStatement decides).
    Stmt* CSimple()
    {
        int pos = m_tok.pos;
        if (m_tok.kind == T_NAME) {
            // The look ahead must not count against the body: m_rc and m_err are reset after it,
            // and the reading that follows decides whether the statement is sound.
            Mark m = Save();
            int rc = m_rc;
            bool assign = ScanTarget();
            m_rc = rc;
            m_err.Empty();
            Restore(m);
            if (assign) return CAssign();
        }
        Stmt* st = NewStmt(S_EXPR, pos);
        st->e = CExpr();
        return st;
    }

    Stmt* CAssign()
    {
        Stmt* st = NewStmt(S_ASSIGN, m_tok.pos);
        st->name = m_tok.text;
        st->namePos = m_tok.pos;
        Next();
        while (!m_rc && (IsOp(L".") || IsOp(L"["))) {
            TargetLink l;
            l.pos = m_tok.pos;
            if (IsOp(L".")) {
                Next();
                l.member = m_tok.text;
                Next();
            } else {
                Next();
                l.index = true;
                l.key = CExpr();
                Expect(L"]");
            }
            st->links.push_back(l);
        }
        if (m_rc) return st;
        // ScanTarget has made sure that the token is '=', '+=' or '-=', so its first character
        // tells them apart.
        st->op = IsOp(L"=") ? L'=' : m_tok.text.GetAt(0);
        st->opPos = m_tok.pos;
        Next();
        m_pending.push_back({&st->slot, &st->name});
        if (st->links.empty() && st->op == L'=' && m_tok.kind == T_NAME && m_tok.text == st->name && OnlyJoinsFollow()) {
            // name = name + a + b ...: its operands, and the same as a tree
            // for when the variable holds no text.
            Expr* whole = NewExpr(X_NAME, m_tok.pos);
            whole->name = m_tok.text;
            m_pending.push_back({&whole->slot, &whole->name});
            // The operands are read below CExpr, so the nesting level it would have entered is
            // entered by hand.
            if (!Enter()) return st;
            Next();
            while (!m_rc && IsOp(L"+")) {
                int pos = m_tok.pos;
                Next();
                Expr* x = CMultiplicative();
                // s = s + a + 1 gives the joins a and 1, and beside them the tree ((s + a) + 1) in
                // e. The operand nodes belong to both. JoinTarget uses the joins, or answers false
                // before running anything, and then e is evaluated.
                st->joins.push_back({x, pos});
                Expr* sum = NewExpr(X_ARITH, pos);
                sum->op = L'+';
                sum->kids = {whole, x};
                whole = Grown(sum);
            }
            Leave();
            st->endPos = m_tok.pos;
            st->e = whole;
            return st;
        }
        st->e = CExpr();
        return st;
    }

    // ----- expressions into the tree
    Expr* CExpr()
    {
        if (!Enter()) return nullptr;
        // Parentheses, arguments and indexes come through CExpr, so m_deepest ends as the deepest
        // nesting met in the body, which EndCompile holds against kTreeDeepest.
        if (m_depth > m_deepest) m_deepest = m_depth;
        Expr* e = CTernary();
        Leave();
        return e;
    }

    Expr* Constant(Expr* e)
    {
        // Texts and numbers that are not integers are constants without being pure. true and false
        // arrive here as the integers 1 and 0 and so are pure.
        e->isInt = e->pure = e->value.GetType() == QZ_VT_INT;
        e->ival = e->value.ToInteger();
        return e;
    }

    Expr* Binary(int kind, int pos, Expr* a, Expr* b)
    {
        Expr* e = NewExpr(kind, pos);
        // Either side may be null after a failed read; Grown copes with that, and the tree is then
        // not used.
        e->kids = {a, b};
        return Grown(e);
    }

    Expr* CTernary()
    {
        Expr* c = COr();
        if (m_rc || !IsOp(L"?")) return c;
        int pos = m_tok.pos;
        Next();
        // Both branches are whole expressions, so a ? b : c ? d : e is read as a ? b : (c ? d :
        // e).
        Expr* a = CExpr();
        Expect(L":");
        Expr* b = CExpr();
        Expr* e = NewExpr(X_TERN, pos);
        e->kids = {c, a, b};
        return Grown(e);
    }

    Expr* COr()
    {
        Expr* l = CAnd();
        while (!m_rc && IsOp(L"||")) {
            int pos = m_tok.pos;
            Next();
            // The tree so far becomes the left side, so a || b || c is (a || b) || c. The other
            // loops over operators group in the same way.
            l = Binary(X_OR, pos, l, CAnd());
        }
        return l;
    }

    Expr* CAnd()
    {
        Expr* l = CEquality();
        while (!m_rc && IsOp(L"&&")) {
            int pos = m_tok.pos;
            Next();
            l = Binary(X_AND, pos, l, CEquality());
        }
        return l;
    }

    Expr* CEquality()
    {
        Expr* l = CRelational();
        while (!m_rc && (IsOp(L"==") || IsOp(L"!="))) {
            bool negate = IsOp(L"!=");
            int pos = m_tok.pos;
            Next();
            l = Binary(X_EQ, pos, l, CRelational());
            l->negate = negate;
        }
        return l;
    }

    Expr* CRelational()
    {
        Expr* l = CAdditive();
        while (!m_rc && (IsOp(L"<") || IsOp(L"<=") || IsOp(L">") || IsOp(L">="))) {
            Qz_WString op = m_tok.text;
            int pos = m_tok.pos;
            Next();
            l = Binary(X_ORDER, pos, l, CAdditive());
            l->name = op;
            // One character stands for the operator in Compare, 'l' for <= and 'g' for >=. The
            // operator's full text stays in name for Order.
            l->op = op == L"<" ? L'<' : op == L"<=" ? L'l' : op == L">" ? L'>' : L'g';
        }
        return l;
    }

    Expr* CAdditive()
    {
        Expr* l = CMultiplicative();
        while (!m_rc && (IsOp(L"+") || IsOp(L"-"))) {
            wchar_t op = m_tok.text.GetAt(0);
            int pos = m_tok.pos;
            Next();
            l = Binary(X_ARITH, pos, l, CMultiplicative());
            l->op = op;
            // Pure means that trying is allowed, not that it will succeed: a name may turn out to
            // hold a text, and TryInt then answers false.
            l->pure = l->kids[0] && l->kids[1] && l->kids[0]->pure && l->kids[1]->pure;
        }
        return l;
    }

    Expr* CMultiplicative()
    {
        Expr* l = CUnary();
        while (!m_rc && (IsOp(L"*") || IsOp(L"/") || IsOp(L"%"))) {
            wchar_t op = m_tok.text.GetAt(0);
            int pos = m_tok.pos;
            Next();
            l = Binary(X_ARITH, pos, l, CUnary());
            l->op = op;
            // Division is left out, since two integers need not divide into an integer, as with 7
            // / 2; Arith decides what it gives.
            l->pure = op != L'/' && l->kids[0] && l->kids[1] && l->kids[0]->pure && l->kids[1]->pure;
        }
        return l;
    }

    Expr* CUnary()
    {
        if (!(IsOp(L"!") || IsOp(L"-") || IsOp(L"+"))) return CPostfix();
        wchar_t op = m_tok.text.GetAt(0);
        int pos = m_tok.pos;
        // A chain such as !!!a recurses once per sign, so each sign is entered like a parenthesis
        // and counts towards the deepest nesting. The node is not pure: i + -1 is evaluated in the
        // general way.
        if (!Enter()) return nullptr;
        if (m_depth > m_deepest) m_deepest = m_depth;
        Next();
        Expr* x = CUnary();
        Leave();
        Expr* e = NewExpr(op == L'!' ? X_NOT : X_SIGN, pos);
        e->op = op;
        e->kids = {x};
        return Grown(e);
    }

    Expr* CPostfix()
    {
        Expr* x = CPrimary();
        while (!m_rc && (IsOp(L".") || IsOp(L"["))) {
            int pos = m_tok.pos;
            if (IsOp(L"[")) {
                Next();
                Expr* index = CExpr();
                Expect(L"]");
                x = Binary(X_INDEX, pos, x, index);
                continue;
            }
            Next();
            if (m_tok.kind != T_NAME) {
                FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A member name is expected after '.'");
                return x;
            }
            Qz_WString member = m_tok.text;
            Next();
            // The token behind the name tells a call from a plain member. In a call kids[0] is the
            // object and CArgs puts the arguments behind it, which is why EvalArgs starts at 1 for
            // a method.
            Expr* e = NewExpr(IsOp(L"(") ? X_METHOD : X_MEMBER, pos);
            e->name = member;
            e->kids.push_back(x);
            if (e->kind == X_METHOD) CArgs(e->kids);
            x = Grown(e);
        }
        return x;
    }

    void CArgs(std::vector<Expr*>& out)
    {
        Expect(L"(");
        if (IsOp(L")")) {
            Next();
            return;
        }
        // A comma must be followed by another argument: f(a,) fails at the ')', while an array
        // literal may end in a comma.
        while (!m_rc) {
            Expr* a = CExpr();
            if (m_rc) return;
            out.push_back(a);
            if (IsOp(L",")) {
                Next();
                continue;
            }
            Expect(L")");
            return;
        }
    }

    Expr* CPrimary()
    {
        if (m_rc) return nullptr;
        int pos = m_tok.pos;
        if (IsOp(L"[")) {
            Expr* e = NewExpr(X_ARRAY, pos);
            Next();
            while (!m_rc && !IsOp(L"]")) {
                e->kids.push_back(CExpr());
                if (IsOp(L",")) Next();
                else if (!IsOp(L"]")) Expect(L"]");
            }
            Expect(L"]");
            return Grown(e);
        }
        // new, and function below, are tested before the switch on the token's kind, because both
        // are plain name tokens and would otherwise be read as names in CName.
        if (IsName(L"new")) {
            Next();
            if (!IsName(L"Array")) {
                FailAt(QZ_EXPR_ERR_NAME, pos, L"Only arrays can be made with 'new' ('%s' is not known)",
                       m_tok.text.GetString());
                return nullptr;
            }
            Next();
            Expr* e = NewExpr(X_NEWARRAY, pos);
            if (IsOp(L"(")) CArgs(e->kids);
            return Grown(e);
        }
        if (IsName(L"function")) {
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"Functions are declared at the top level of a script");
            return nullptr;
        }
        switch (m_tok.kind) {
        case T_NUM:
        case T_STR: {
            Expr* e = NewExpr(X_CONST, pos);
            if (m_tok.kind == T_NUM) e->value = m_tok.num;
            else e->value.SetStr(m_tok.text);
            Next();
            return Constant(e);
        }
        case T_NAME: return CName();
        case T_OP:
            if (IsOp(L"(")) {
                Next();
                // Parentheses leave no node behind; they shape the tree, and an inner expression
                // that is pure stays so.
                Expr* e = CExpr();
                Expect(L")");
                return e;
            }
            FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"Unexpected '%s'", m_tok.text.GetString());
            return nullptr;
        default: FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"The expression ends too early"); return nullptr;
        }
    }

    Expr* CName()
    {
        Qz_WString name = m_tok.text;
        int pos = m_tok.pos;
        Next();
        if (name == L"true" || name == L"false" || name == L"null") {
            Expr* e = NewExpr(X_CONST, pos);
            if (name == L"null") e->value.SetNull();
            else e->value.SetInt(name == L"true" ? 1 : 0);
            return Constant(e);
        }
        if (IsOp(L"(")) return CCall(name, pos);
        Expr* e = NewExpr(X_NAME, pos);
        e->name = name;
        e->pure = true;
        m_pending.push_back({&e->slot, &e->name});
        return e;
    }

    Expr* CCall(const Qz_WString& name, int pos)
    {
        // A script function hides a built-in one of the same name, iif and sum included. Its
        // address is kept in the node, so running the call needs no search by name.
        if (IsScriptFunction(name)) {
            Expr* e = NewExpr(X_SCRIPTCALL, pos);
            e->name = name;
            e->fn = FindFunction(name);
            CArgs(e->kids);
            e->pos2 = m_tok.pos;
            return Grown(e);
        }
        bool aggregate = name == L"sum" || name == L"avg" || name == L"min" || name == L"max";
        if (name == L"iif" || name == L"decode" || aggregate) {
            Expr* e = NewExpr(X_TEXT, pos);
            e->name = name;
            // Taken at the token behind the name, before the arguments are read, as EvalText
            // starts from there. The parse that follows runs nothing and brings the reader behind
            // the call; a mistake in the arguments refuses the body like any other.
            e->mark = ReadPlace{m_pos, m_prevEnd, m_tok};
            e->depth = m_depth;
            Val skipped;
            if (name == L"iif") ParseIif(skipped, pos);
            else if (name == L"decode") ParseDecode(skipped, pos);
            else ParseAggregate(skipped, name, pos);
            return e;
        }
        Expr* e = NewExpr(X_CALL, pos);
        e->name = name;
        CArgs(e->kids);
        return Grown(e);
    }


    // ----- running the tree ----------------------------------------------------
    // Each step does what the text run does at the same place, in the same
    // order, with the same failures.

    // A parameter or var of the running call that has been declared; null
    // when the name is the top level's or the context's there.
    Qz_Variant* LocalSlot(int slot) const
    {
        // Slots of 0 and above occur in the trees of functions alone, and those run with m_fc set,
        // so m_fc is used without a test.
        return slot >= 0 && m_fc->Declared(slot) ? &m_fc->Slot(slot) : nullptr;
    }
    static void Store(Qz_Variant& to, const Val& x)
    {
        if (x.obj) to.SetObject(x.obj);
        else to = x.v;
    }
    // Both sides integers: their comparison for == != < <= > >=.
    static bool IntPair(const Val& l, const Val& r)
    {
        return !l.obj && !r.obj && l.v.GetType() == QZ_VT_INT && r.v.GetType() == QZ_VT_INT;
    }
    static bool CompareInts(const Expr* e, int64_t a, int64_t b)
    {
        return e->kind == X_EQ ? (a == b) != e->negate : Compare(e->op, a, b);
    }
    static void SetFromVariant(Val& out, const Qz_Variant& v)
    {
        if (v.GetType() == QZ_VT_OBJECT) out.SetObj(static_cast<Qz_ExprObject*>(v.GetObjectPtr()));
        else out.Set(v);
    }
    int ResolveOutside(const Qz_WString& name, Qz_Variant& value, Qz_ExprObject*& obj)
    {
        // The caller has already tried the call's own slots, so ResolveOuter starts at the top
        // level. Without slots the context does the whole search.
        if (m_fc) return m_fc->ResolveOuter(name, value, obj);
        return m_ctx ? m_ctx->ResolveName(name, value, obj) : 0;
    }


    // ----- integers without the general values
    // A pure tree's integer: false (nothing done) when a name is not a
    // declared local holding an integer, for a remainder by zero, or for a
    // result beyond 32 bits (the general way then gives the same value,
    // the double or the failure).
    bool TryInt(const Expr* e, int64_t& out) const
    {
        // Computes without changing anything, so a caller may try one side, give up and evaluate
        // both in the general way. The operands are 32-bit values held in 64 bits, so not even a
        // product overflows; the test at the end then turns down a result such as 2000000000 +
        // 2000000000, also in the middle of a larger expression.
        switch (e->kind) {
        case X_CONST:
            out = e->ival;
            return e->isInt;
        case X_NAME: {
            if (e->slot < 0 || !m_fc->Declared(e->slot)) return false;
            const Qz_Variant& v = m_fc->Slot(e->slot);
            if (v.GetType() != QZ_VT_INT) return false;
            out = v.ToInteger();
            return true;
        }
        case X_ARITH: {
            int64_t a, b;
            if (!TryInt(e->kids[0], a) || !TryInt(e->kids[1], b)) return false;
            switch (e->op) {
            case L'+': out = a + b; break;
            case L'-': out = a - b; break;
            case L'*': out = a * b; break;
            case L'%':
                if (b == 0) return false;
                out = a % b;
                break;
            default: return false;
            }
            return out >= INT32_MIN && out <= INT32_MAX;
        }
        default: return false;
        }
    }
    bool PureInt(const Expr* e, int64_t& out) const { return e->pure && TryInt(e, out); }

    static bool Compare(wchar_t op, int64_t a, int64_t b)
    {
        switch (op) {
        case L'<': return a < b;
        case L'l': return a <= b;
        case L'>': return a > b;
        default: return a >= b;
        }
    }

    // A condition's truth (m_rc set on failure).
    bool Test(const Expr* e)
    {
        switch (e->kind) {
        // A failure makes the answer false, for ! as well, so callers must look at m_rc before
        // they take false for an answer.
        case X_AND: return Test(e->kids[0]) && !m_rc && Test(e->kids[1]);
        case X_OR: return (Test(e->kids[0]) || (!m_rc && Test(e->kids[1]))) && !m_rc;
        case X_NOT: return !Test(e->kids[0]) && !m_rc;
        case X_ORDER:
        case X_EQ: {
            int64_t a, b;
            // Where the first side is a pure integer and the second is not, Eval computes the
            // first once more; this changes nothing, as a pure tree has no effects.
            if (PureInt(e->kids[0], a) && PureInt(e->kids[1], b)) return CompareInts(e, a, b);
            Val l, r;
            Eval(e->kids[0], l);
            if (m_rc) return false;
            Eval(e->kids[1], r);
            if (m_rc) return false;
            if (IntPair(l, r)) return CompareInts(e, l.v.ToInteger(), r.v.ToInteger());
            // Equal and Order leave their answer in l, which is why its truth is what comes back.
            if (e->kind == X_EQ) Equal(l, r, e->negate, e->pos);
            else Order(l, r, e->name, e->pos);
            return !m_rc && Truth(l);
        }
        default: {
            Val c;
            Eval(e, c);
            return !m_rc && Truth(c);
        }
        }
    }

    static ScriptArray* AsArray(Qz_ExprObject* o)
    {
        // ScriptArray is final, so comparing the type finds the same objects as a dynamic_cast
        // would and spares its search on each item access.
        return o && typeid(*o) == typeid(ScriptArray) ? static_cast<ScriptArray*>(o) : nullptr;
    }

    // local[index] = value for an array in a local and an index inside it.
    bool StoreIntoArray(const Stmt* st)
    {
        if (st->links.size() != 1 || !st->links[0].index || st->op != L'=') return false;
        Qz_Variant* local = LocalSlot(st->slot);
        if (!local || local->GetType() != QZ_VT_OBJECT) return false;
        ScriptArray* a = AsArray(static_cast<Qz_ExprObject*>(local->GetObjectPtr()));
        int64_t k;
        // An index past the end is left to the general way, which can grow the array. Nothing has
        // been run up to here, so false lets the statement start over.
        if (!a || !PureInt(st->links[0].key, k) || k < 0 || (size_t)k >= a->items.size()) return false;
        Val v;
        Eval(st->e, v);
        // True although nothing was stored: the failure is set, and the general way must not
        // evaluate the value a second time.
        if (m_rc) return true;
        // The value's expression may have called script code that changed this array, so the size
        // is tested again and the item is addressed only now, since growth can move the items.
        if ((size_t)k < a->items.size()) {
            Store(a->items[(size_t)k], v);
            return true;
        }
        Link l;
        l.pos = st->links[0].pos;
        l.index = true;
        l.key.SetInt((int)k);
        Val base;
        base.SetObj(a);
        StoreLink(base, l, v);
        return true;
    }

    void EvalName(const Expr* e, Val& out)
    {
        if (Qz_Variant* v = LocalSlot(e->slot)) {
            SetFromVariant(out, *v);
            return;
        }
        Qz_Variant value;
        Qz_ExprObject* obj = nullptr;
        int found = ResolveOutside(e->name, value, obj);
        if (found < 0) {
            FailAt(found, e->pos, L"Looking up '%s' passed too many parent contexts (a context is its own parent)",
                   e->name.GetString());
            return;
        }
        if (!found) {
            FailAt(QZ_EXPR_ERR_NAME, e->pos, L"Unknown name '%s'", e->name.GetString());
            return;
        }
        if (obj) out.SetObj(obj);
        else out.Set(value);
    }

    // Integers of both sides: the sum, difference, product or remainder
    // without the general way (which gives the same).
    static bool QuickArith(Val& l, const Val& r, wchar_t op)
    {
        // Division, a remainder by zero and operands that are not integers are left to Arith.
        if (l.obj || r.obj || l.v.GetType() != QZ_VT_INT || r.v.GetType() != QZ_VT_INT) return false;
        int64_t a = l.v.ToInteger(), b = r.v.ToInteger();
        switch (op) {
        case L'+': SetNumber(l.v, a + b); return true;
        case L'-': SetNumber(l.v, a - b); return true;
        case L'*': SetNumber(l.v, a * b); return true;
        case L'%':
            if (b == 0) return false;
            SetNumber(l.v, a % b);
            return true;
        default: return false;
        }
    }

    bool EvalArgs(const Expr* e, size_t from, Qz_VariantList& args)
    {
        int n = (int)(e->kids.size() - from);
        // A list that still has the right length from the call before is written over item by item
        // instead of being emptied and filled. The list may therefore hold old values until this
        // loop has passed them.
        bool inPlace = args.Count() == n;
        if (!inPlace) args.RemoveAll();
        for (size_t k = from; k < e->kids.size(); ++k) {
            Qz_Variant* item = inPlace ? args.GetItem((int)(k - from)) : nullptr;
            const Expr* x = e->kids[k];
            // Constants and locals that hold no object: their value as it is.
            const Qz_Variant* plain = x->kind == X_CONST ? &x->value : x->kind == X_NAME ? LocalSlot(x->slot) : nullptr;
            if (plain && plain->GetType() != QZ_VT_OBJECT) {
                if (item) *item = *plain;
                else args.Add(*plain);
                continue;
            }
            Val a;
            Eval(x, a);
            if (m_rc) return false;
            if (a.obj) {
                Qz_Variant o;
                o.SetObject(a.obj);
                if (item) *item = o;
                else args.Add(o);
            } else if (item) {
                *item = a.v;
            } else {
                args.Add(a.v);
            }
        }
        return true;
    }

    // The argument list of a call: the place's own while it is free.
    class ArgList {
     public:
      explicit ArgList(const Expr* e) : m_e(e)
      {
          // The place is in use when an argument leads back to it, as in a function that calls
          // itself inside list.add(f(n - 1)). The inner call takes a list of its own, so that the
          // arguments already finished outside are not overwritten.
          if (e->argsBusy) {
              m_list = &m_own;
              return;
          }
          if (!e->args) e->args.reset(new Qz_VariantList());
          e->argsBusy = true;
          m_list = e->args.get();
          m_kept = true;
      }
      ~ArgList()
      {
          if (m_kept) m_e->argsBusy = false;
      }
      Qz_VariantList& operator*() { return *m_list; }

     private:
      const Expr* m_e;
      Qz_VariantList m_own;
      Qz_VariantList* m_list;
      bool m_kept = false;
    };

    void Eval(const Expr* e, Val& out)
    {
        // Leaves the value of e in out. After a failure m_rc is set and out is not to be used, so
        // the steps below test m_rc before they go on. out also serves as the left operand, which
        // saves a temporary on each level.
        switch (e->kind) {
        case X_CONST: out.Set(e->value); return;
        case X_NAME: EvalName(e, out); return;
        case X_OR:
        case X_AND: {
            Eval(e->kids[0], out);
            if (m_rc) return;
            bool left = Truth(out);
            // The second side is not evaluated when the first one decides. The result is 1 or 0
            // and not one of the operands: 5 || 0 gives 1.
            if (e->kind == X_OR ? left : !left) {
                out.SetInt(left ? 1 : 0);
                return;
            }
            Val r;
            Eval(e->kids[1], r);
            if (m_rc) return;
            out.SetInt(Truth(r) ? 1 : 0);
            return;
        }
        case X_TERN: {
            Val c;
            Eval(e->kids[0], c);
            if (m_rc) return;
            Eval(e->kids[Truth(c) ? 1 : 2], out);
            return;
        }
        case X_EQ:
        case X_ORDER:
        case X_ARITH: {
            int64_t n;
            if (e->kind == X_ARITH ? PureInt(e, n) : false) {
                out.obj = nullptr;
                // TryInt accepts results within 32 bits only, so the cast loses nothing.
                out.v.SetInt((int)n);
                return;
            }
            if (e->kind != X_ARITH) {
                int64_t a, b;
                if (PureInt(e->kids[0], a) && PureInt(e->kids[1], b)) {
                    out.SetInt((e->kind == X_EQ ? (a == b) != e->negate : Compare(e->op, a, b)) ? 1 : 0);
                    return;
                }
            }
            Eval(e->kids[0], out);
            if (m_rc) return;
            Val r;
            Eval(e->kids[1], r);
            if (m_rc) return;
            if (e->kind == X_ARITH) {
                if (!QuickArith(out, r, e->op)) Arith(out, r, e->op, e->pos);
            } else if (IntPair(out, r)) out.SetInt(CompareInts(e, out.v.ToInteger(), r.v.ToInteger()) ? 1 : 0);
            else if (e->kind == X_EQ) Equal(out, r, e->negate, e->pos);
            else Order(out, r, e->name, e->pos);
            return;
        }
        case X_NOT:
            Eval(e->kids[0], out);
            if (!m_rc) out.SetInt(Truth(out) ? 0 : 1);
            return;
        case X_SIGN: EvalSign(e, out); return;
        case X_MEMBER:
            Eval(e->kids[0], out);
            if (!m_rc) GetMember(out, e->name, e->pos);
            return;
        case X_METHOD: {
            Eval(e->kids[0], out);
            if (m_rc) return;
            ArgList args(e);
            if (EvalArgs(e, 1, *args)) CallObjectMethod(e, out, *args);
            return;
        }
        case X_INDEX: {
            Eval(e->kids[0], out);
            if (m_rc) return;
            int64_t k;
            ScriptArray* a = AsArray(out.obj);
            // The index is computed after the array was evaluated, and a pure one needs no Val.
            // Other indexes, and values that are no script array, go through IndexValue below.
            if (a && PureInt(e->kids[1], k)) {
                if (k < 0 || (size_t)k >= a->items.size()) out.Set(Qz_Variant());
                else SetFromVariant(out, a->items[(size_t)k]);
                return;
            }
            Val index;
            Eval(e->kids[1], index);
            if (!m_rc) IndexValue(out, index, e->pos);
            return;
        }
        case X_SCRIPTCALL:
            out.obj = nullptr;
            // RunTree sets the result on a return and not otherwise, so it starts empty here: a
            // function that ends without return gives an empty value.
            out.v.SetEmpty();
            CallTree(e, out.v);
            return;
        case X_CALL: EvalCall(e, out); return;
        case X_ARRAY: {
            // No variable holds the new array while its items are evaluated. It outlives the calls
            // they make because the sweep waits for the next statement of the outermost call.
            ScriptArray* a = NewArray();
            for (const Expr* k : e->kids) {
                Val item;
                Eval(k, item);
                if (m_rc) break;
                a->items.push_back(ToVariant(item));
            }
            out.SetObj(a);
            return;
        }
        case X_NEWARRAY: EvalNewArray(e, out); return;
        case X_TEXT: EvalText(e, out); return;
        }
    }

    // CallMethod, with what it reads of the object's class kept at the call.
    void CallObjectMethod(const Expr* e, Val& out, Qz_VariantList& args)
    {
        if (!out.obj) {
            CallMethod(out, e->name, args, e->pos);
            return;
        }
        const std::type_info* type = &typeid(*out.obj);
        // The answer is kept for the class seen last, so a call in a loop over objects of one
        // class asks once; an object of another class at the same place asks again.
        if (e->lastType != type) {
            e->changesData = ChangesData(out.obj, e->name);
            e->lastType = type;
        }
        const _EXPR_OBJMETHOD_INFO* info = out.obj->FindObjMethodInfo(e->name);
        const wchar_t* usage = info && info->usage ? info->usage : L"";
        // The row is fetched on each call and its usage compared by content, and the parameter
        // names are worked out again when the text has changed.
        if (!e->paramsKnown || wcscmp(e->usage.GetString(), usage) != 0) {
            e->params = ParamNames(info);
            e->usage = usage;
            e->paramsKnown = true;
        }
        const Qz_WString& method = e->name;
        int pos = e->pos;
        // Tested before the method is called, so a refused one has had no effect. Without a
        // context such methods are refused as well.
        if (e->changesData && !(m_ctx && m_ctx->AllowsDataChanges())) {
            FailAt(QZ_EXPR_ERR_UNAVAILABLE, pos, L"'%s' changes data, which an expression here cannot",
                   method.GetString());
            return;
        }
        if (!RowArgsAreNumbers(method, e->params, args, pos)) return;
        // The result goes straight into out, which then holds no object.
        Qz_ExprObject* obj = out.obj;
        out.obj = nullptr;
        out.v.SetEmpty();
        int rc = obj->CallMethod(method, &args, out.v);
        if (rc == 0) return;
        if (rc == (int)QZ_ERR_UNKNOWN_NAME) {
            FailAt(QZ_EXPR_ERR_NAME, pos, L"Unknown method '%s'", method.GetString());
            return;
        }
        Qz_WString t;
        if (rc == (int)QZ_ERR_ARGCOUNT) t.Format(L"Wrong number of arguments for '%s'", method.GetString());
        else if (rc == (int)QZ_ERR_INDEX)
            t.Format(L"The method '%s' refused its arguments (%s)", method.GetString(), ArgsText(e->params, args).GetString());
        else t.Format(L"The method '%s' failed (code 0x%08X)", method.GetString(), (UINT)rc);
        FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
    }

    void EvalSign(const Expr* e, Val& out)
    {
        Eval(e->kids[0], out);
        if (m_rc) return;
        Num n;
        // A text that reads as a number is accepted and the result is a number: +"12" gives 12.
        if (!ToNum(out, n, false)) {
            wchar_t opText[2] = {e->op, 0};
            FailAt(QZ_EXPR_ERR_TYPE, e->pos, L"'%s' needs a number (or a text that reads as one)", opText);
            return;
        }
        out.obj = nullptr;
        if (n.isInt) SetNumber(out.v, e->op == L'-' ? -n.i : n.i);
        else out.v.SetDouble(e->op == L'-' ? -n.d : n.d);
    }

    void EvalCall(const Expr* e, Val& out)
    {
        ArgList list(e);
        Qz_VariantList& args = *list;
        if (!EvalArgs(e, 0, args)) return;
        Qz_Variant result;
        // Built-in functions come first, so the context cannot replace one. QZ_EXPR_ERR_NAME
        // without m_rc means that none has this name; with m_rc set it is a failure inside one,
        // and the search stops.
        int rc = CallBuiltin(e->name, args, result, e->pos);
        if (rc == QZ_EXPR_ERR_NAME && !m_rc) {
            Qz_WString err;
            rc = m_ctx ? m_ctx->CallFunction(e->name, args, result, err) : QZ_EXPR_ERR_NAME;
            if (rc == QZ_EXPR_ERR_NAME) FailAt(rc, e->pos, L"Unknown function '%s'", e->name.GetString());
            else if (rc < 0) FailAt(rc, e->pos, L"%s", err.IsEmpty() ? L"The function failed" : err.GetString());
        }
        if (!m_rc) out.Set(result);
    }

    void EvalNewArray(const Expr* e, Val& out)
    {
        Qz_VariantList args;
        if (!EvalArgs(e, 0, args)) return;
        int at = e->pos;
        ScriptArray* a = NewArray();
        Num n;
        // new Array(3) makes three empty items, new Array("3") one item holding the text, and new
        // Array(1, 2) two items. A single number that is negative, not whole or above the limit
        // fails.
        if (args.Count() == 1 && ToNum(Val{*args.GetItem(0)}, n, false) && args.GetItem(0)->GetType() != QZ_VT_STRING) {
            if (!n.isInt || n.i < 0 || n.i > kMaxArrayIndex) {
                FailAt(QZ_EXPR_ERR_TYPE, at, L"An array's length is a whole number from 0 to %s", L"10000000");
                return;
            }
            if (!ResizeItems(a, (size_t)n.i, at)) return;
        } else {
            for (int i = 0; i < args.Count(); ++i) a->items.push_back(*args.GetItem(i));
        }
        out.SetObj(a);
    }

    // iif, decode and the aggregates, read from the text where they stand.
    void EvalText(const Expr* e, Val& out)
    {
        // While a tree runs the reader may stand anywhere, so its place is kept and put back
        // around the parse. m_text is this body's source already, set by RunTree or RunSource.
        // Names inside the text were given no slots; FrameCtx::ResolveName finds them by name.
        Mark back = Save();
        int depth = m_depth;
        bool eval = m_eval;
        Restore(Mark{e->mark.pos, e->mark.prevEnd, e->mark.tok});
        // The nesting at this place in the text, so that the depth limit stops the same
        // expressions here as it does when the whole body is read from the text.
        m_depth = e->depth;
        m_eval = true;
        if (e->name == L"iif") ParseIif(out, e->pos);
        else if (e->name == L"decode") ParseDecode(out, e->pos);
        else ParseAggregate(out, e->name, e->pos);
        m_depth = depth;
        m_eval = eval;
        Restore(back);
    }

    // ----- calls of the tree
    // The checks of a call's depth, before it starts; pos where it fails.
    bool CallAllowed(int pos)
    {
        char here = 0;
        // m_frames counts the top level too: with a limit of 3, a top level can be two calls deep,
        // while a function started by Call can be three deep, itself included.
        if ((int)m_frames.size() < m_maxDepth && !(m_stackFloor && &here < m_stackFloor)) return true;
        Qz_WString t;
        if ((int)m_frames.size() >= m_maxDepth)
            t.Format(L"Calls nest more than %d deep (a function that calls itself without end?); the script was stopped",
                     m_maxDepth);
        else
            t.Format(L"Calls nest too deeply for the stack (%d calls, each deep in an expression); the script was stopped",
                     (int)m_frames.size());
        FailAt(QZ_SCRIPT_ERR_LIMIT, pos, L"%s", t.GetString());
        return false;
    }

    // A call of a function read into a tree, from the tree: the arguments
    // go straight into the new call's slots.
    void CallTree(const Expr* e, Qz_Variant& result)
    {
        const Function& f = *e->fn;
        if (f.mode == 0) CompileFunction(f);
        // A body that runs from its text takes its arguments as a list, so the call goes through
        // the context and ends in CallScript.
        if (f.mode != 1) {
            Qz_VariantList args;
            if (!EvalArgs(e, 0, args)) return;
            Qz_WString err;
            // The text run fails a call too deep where it stands after the
            // arguments; a body read from the text that called this tree
            // goes on from its own place.
            int back = m_tok.pos;
            m_tok.pos = e->pos2;
            int rc = m_ctx->CallFunction(e->name, args, result, err);
            m_tok.pos = back;
            if (rc < 0) FailAt(rc, e->pos, L"%s", err.IsEmpty() ? L"The function failed" : err.GetString());
            return;
        }
        // The new frame is filled while m_fc is still the caller's, so the arguments read the
        // caller's locals. Its slots are declared after the last argument, and RunTree then makes
        // it the current frame.
        FrameCtx ctx(this, &m_globals);
        ctx.UseSlots(&f);
        size_t params = f.paramSlots.size();
        for (size_t k = 0; k < e->kids.size(); ++k) {
            int64_t n;
            if (k < params && PureInt(e->kids[k], n)) {
                ctx.Slot(f.paramSlots[k]).SetInt((int)n);
                continue;
            }
            // Arguments beyond the parameters are evaluated for what they do, and their values are
            // dropped.
            Val a;
            Eval(e->kids[k], a);
            if (m_rc) return;
            if (k < params) Store(ctx.Slot(f.paramSlots[k]), a);
        }
        for (size_t k = e->kids.size(); k < params; ++k) ctx.Slot(f.paramSlots[k]).SetEmpty();
        for (size_t k = 0; k < params; ++k) ctx.Declare(f.paramSlots[k]);
        if (!CallAllowed(e->pos2)) return;
        RunTree(f, ctx, result);
    }

    // Runs the body of f in ctx (its parameters set).
    void RunTree(const Function& f, FrameCtx& ctx, Qz_Variant& result)
    {
        // Running a tree does not move the reader, so the fields are kept one by one and the
        // current token is not copied, as SaveState would do on each call. UseSource is needed all
        // the same: failures find their line through m_cur, and EvalText reads the text.
        const wchar_t* text = m_text;
        const TokenCache* cache = m_cache;
        int len = m_len, cur = m_cur, flow = m_flow, depth = m_depth, loops = m_loops, breakables = m_breakables;
        bool eval = m_eval;
        Qz_ScriptContext* outerCtx = m_ctx;
        FrameCtx* outerFc = m_fc;
        UseSource(f.source);
        m_frames.push_back(Frame{&f, f.source, &ctx, f.bodyPos});
        m_ctx = &ctx;
        m_fc = &ctx;
        m_eval = true;
        m_flow = F_NONE;
        m_depth = m_loops = m_breakables = 0;
        m_ret.SetEmpty();
        Exec(f.body);
        if (!m_rc && m_flow == F_RETURN) result = m_ret;
        m_ret.SetEmpty();
        m_frames.pop_back();
        m_text = text;
        m_cache = cache;
        m_len = len;
        m_cur = cur;
        m_flow = flow;
        m_depth = depth;
        m_loops = loops;
        m_breakables = breakables;
        m_eval = eval;
        m_ctx = outerCtx;
        m_fc = outerFc;
    }

    // ----- statements of the tree
    // After a loop's body: false when the loop ends (break, return, error).
    bool AfterRound()
    {
        // The counterpart of AfterBody. There is no m_eval to switch back, because a tree simply
        // does not visit statements that are not taken.
        if (m_rc) return false;
        if (m_flow == F_BREAK) {
            m_flow = F_NONE;
            return false;
        }
        if (m_flow == F_CONTINUE) m_flow = F_NONE;
        return m_flow != F_RETURN;
    }

    void Exec(const Stmt* st)
    {
        char here = 0;
        if (m_stackFloor && &here < m_stackFloor) {
            FailAt(QZ_SCRIPT_ERR_LIMIT, st->pos, L"Statements nest too deeply for the stack; the script was stopped");
            return;
        }
        // For nodes that are not counted stmtPos stays at the statement around them, so the parts
        // of a for header show up as the for itself.
        if (st->counted) {
            BeforeStatement(st->pos);
            if (m_rc) return;
        }
        switch (st->kind) {
        case S_EMPTY: return;
        case S_BLOCK:
            for (const Stmt* k : st->list) {
                // A jump leaves the block at once and stays in m_flow for the loop, switch or call
                // that it belongs to.
                Exec(k);
                if (m_rc || m_flow != F_NONE) return;
            }
            return;
        case S_EXPR: {
            Val v;
            Eval(st->e, v);
            return;
        }
        case S_ASSIGN: ExecAssign(st); return;
        case S_VAR: ExecVar(st); return;
        case S_IF: {
            bool take = Test(st->e);
            if (m_rc) return;
            if (take) Exec(st->body);
            else if (st->other) Exec(st->other);
            return;
        }
        case S_WHILE:
            for (;;) {
                // Test answers false on failure too, so this one way out serves both the end of
                // the loop and the end of the run.
                if (!Test(st->e) || m_rc) return;
                Exec(st->body);
                if (!AfterRound() || !CountStep(st->countPos)) return;
            }
        case S_DO:
            for (;;) {
                Exec(st->body);
                if (!AfterRound()) return;
                // continue comes this far and the condition is tested; after break or return
                // AfterRound has already ended the loop, and the condition is not evaluated.
                if (!Test(st->e) || m_rc) return;
                if (!CountStep(st->countPos)) return;
            }
        case S_FOR:
            if (st->init) Exec(st->init);
            for (;;) {
                // Catches a failure in the init and, from the second round on, one in the step.
                if (m_rc) return;
                if (st->e && (!Test(st->e) || m_rc)) return;
                Exec(st->body);
                if (!AfterRound() || !CountStep(st->countPos)) return;
                if (st->step) Exec(st->step);
            }
        case S_SWITCH: ExecSwitch(st); return;
        case S_RETURN: {
            int64_t n;
            if (st->e && m_frames.back().fn && PureInt(st->e, n)) {
                m_ret.SetInt((int)n);
                m_flow = F_RETURN;
                return;
            }
            Val v;
            // The value is evaluated before the place is judged, as StReturn does, so a failure
            // inside the value is the one reported.
            if (st->e) Eval(st->e, v);
            if (m_rc) return;
            if (!m_frames.back().fn) {
                FailAt(QZ_EXPR_ERR_SYNTAX, st->pos, L"'return' outside a function");
                return;
            }
            Store(m_ret, v);
            m_flow = F_RETURN;
            return;
        }
        case S_BREAK:
        case S_CONTINUE:
            if (st->misplaced) {
                FailAt(QZ_EXPR_ERR_SYNTAX, st->pos, st->kind == S_BREAK ? L"'break' outside a loop or switch"
                                                                        : L"'continue' outside a loop");
                return;
            }
            m_flow = st->kind == S_BREAK ? F_BREAK : F_CONTINUE;
            return;
        case S_FUNCTION:
            if (m_frames.back().fn)
                FailAt(QZ_EXPR_ERR_SYNTAX, st->pos, L"Functions are declared at the top level of a script");
            return;
        }
    }

    void ExecVar(const Stmt* st)
    {
        for (const VarItem& item : st->vars) {
            if (item.slot >= 0 && item.init) {
                // A local with its first value: straight into its slot.
                Qz_Variant& slot = m_fc->Slot(item.slot);
                int64_t n;
                if (PureInt(item.init, n)) {
                    slot.SetInt((int)n);
                } else {
                    Val x;
                    Eval(item.init, x);
                    if (m_rc) return;
                    Store(slot, x);
                }
                // Declared after the first value was evaluated: the first time var x = x + 1 runs,
                // its right side still reads an outer x. In later rounds of a loop it reads the
                // local.
                m_fc->Declare(item.slot);
                continue;
            }
            Qz_Variant v;
            if (item.init) {
                Val x;
                Eval(item.init, x);
                v = ToVariant(x);
            }
            if (m_rc) return;
            if (item.slot >= 0) {
                if (item.init || !m_fc->Declared(item.slot)) {
                    m_fc->Slot(item.slot) = v;
                    m_fc->Declare(item.slot);
                }
            } else {
                Qz_VariableList* vars = m_ctx->GetCtxVarList();
                if (item.init || vars->FindId(item.name) < 0) vars->Add(item.name, v);
            }
        }
    }

    void ExecSwitch(const Stmt* st)
    {
        Val v;
        Eval(st->e, v);
        if (m_rc) return;
        int start = -1, deflt = -1;
        for (const CaseLabel& l : st->labels) {
            if (!l.key) {
                deflt = l.at;
                continue;
            }
            // Once a case has matched, later values are not evaluated, so functions they would
            // call do not run.
            if (start >= 0) continue;
            Val k;
            Eval(l.key, k);
            if (m_rc) return;
            Val test = v;
            Equal(test, k, false, l.pos);
            if (m_rc) return;
            if (test.v.ToInteger() == 1) start = l.at;
        }
        if (start < 0) start = deflt;
        if (start < 0) return;
        // start may equal the size of the list, when the chosen label has no statement behind it;
        // nothing runs then.
        for (size_t i = (size_t)start; i < st->list.size(); ++i) {
            Exec(st->list[i]);
            if (m_rc || m_flow != F_NONE) break;
        }
        if (m_rc) return;
        if (m_flow == F_BREAK) m_flow = F_NONE;
    }

    // The variable an assignment names, as VariableSlot finds it.
    Qz_Variant* TargetSlot(const Stmt* st)
    {
        if (Qz_Variant* v = LocalSlot(st->slot)) return v;
        return m_globals.GetCtxVarList()->GetItem(st->name);
    }
    void LookUpTarget(const Stmt* st, Val& out)
    {
        if (Qz_Variant* v = LocalSlot(st->slot)) {
            SetFromVariant(out, *v);
            return;
        }
        Qz_Variant value;
        Qz_ExprObject* obj = nullptr;
        int found = ResolveOutside(st->name, value, obj);
        if (found <= 0) {
            FailAt(found < 0 ? found : QZ_EXPR_ERR_NAME, st->namePos, L"Unknown name '%s'", st->name.GetString());
            return;
        }
        if (obj) out.SetObj(obj);
        else out.Set(value);
    }
    void SetTarget(const Stmt* st, const Qz_Variant& v)
    {
        if (Qz_Variant* slot = LocalSlot(st->slot)) *slot = v;
        else SetOutside(st->name, v);
    }
    // A name no local of the call holds (in a call with slots its own
    // variable list is only the debugger's copy).
    void SetOutside(const Qz_WString& name, const Qz_Variant& v)
    {
        if (!m_fc) {
            SetVariable(name, v);
            return;
        }
        Qz_VariableList* globals = m_globals.GetCtxVarList();
        if (Qz_Variant* slot = globals->GetItem(name)) *slot = v;
        else globals->Add(name, v);
    }

    void ExecAssign(const Stmt* st)
    {
        if (st->links.empty()) {
            AssignName(st);
            return;
        }
        if (StoreIntoArray(st)) return;
        Val base;
        Link last;
        bool linked = false;
        // Key first, then the base or the step before it, as Assign does, so that functions called
        // in several indexes have their effects in the same order.
        for (const TargetLink& tl : st->links) {
            Link l;
            l.pos = tl.pos;
            l.index = tl.index;
            l.member = tl.member;
            if (tl.index) {
                Eval(tl.key, l.key);
                if (m_rc) return;
            }
            if (!linked) LookUpTarget(st, base);
            else ApplyLink(base, last);
            if (m_rc) return;
            last = l;
            linked = true;
        }
        Val v;
        Eval(st->e, v);
        if (m_rc) return;
        if (st->op != L'=') {
            Val cur = base;
            ApplyLink(cur, last);
            if (m_rc) return;
            Arith(cur, v, st->op, st->opPos);
            v = cur;
        }
        if (m_rc) return;
        StoreLink(base, last, v);
    }

    // name = v, name += v, name -= v.
    void AssignName(const Stmt* st)
    {
        Qz_Variant* local = LocalSlot(st->slot);
        int64_t n;
        // i += 2 and i = j * 2 on a local integer end here without a Val. i = i + 1 has joins,
        // because its form does not tell a number from a text; JoinTarget turns it down when i
        // holds no text, and the tree in e is evaluated instead.
        if (local && st->joins.empty() && PureInt(st->e, n)) {
            if (st->op == L'=') {
                local->SetInt((int)n);
                return;
            }
            if (local->GetType() == QZ_VT_INT) {
                // A local integer counted up or down.
                int64_t a = local->ToInteger();
                SetNumber(*local, st->op == L'+' ? a + n : a - n);
                return;
            }
        }
        if (!st->joins.empty() && JoinTarget(st)) return;
        Val v;
        Eval(st->e, v);
        if (m_rc) return;
        local = LocalSlot(st->slot);
        if (st->op == L'=') {
            if (local) {
                if (v.obj) local->SetObject(v.obj);
                else *local = v.v;
            } else {
                SetOutside(st->name, ToVariant(v));
            }
            return;
        }
        if (local && local->GetType() == QZ_VT_INT && !v.obj && v.v.GetType() == QZ_VT_INT) {
            int64_t a = local->ToInteger(), b = v.v.ToInteger();
            SetNumber(*local, st->op == L'+' ? a + b : a - b);
            return;
        }
        if (st->op == L'+') {
            // Looked up after v was evaluated, since a function called there may have changed the
            // variable or created it.
            Qz_Variant* target = TargetSlot(st);
            if (HoldsText(target) && !v.obj) {
                AppendToSlot(target, v.v.ToString(), st->opPos);
                return;
            }
        }
        Val cur;
        LookUpTarget(st, cur);
        if (m_rc) return;
        Arith(cur, v, st->op, st->opPos);
        if (m_rc) return;
        SetTarget(st, ToVariant(cur));
    }

    // name = name + a + b ... of texts and integers that are constants or
    // other locals: nothing to run, so the pieces go straight onto the
    // variable's text. False (nothing done) for any other operand.
    bool QuickJoin(const Stmt* st, Qz_Variant* slot)
    {
        const size_t kMost = 4;
        size_t n = st->joins.size();
        if (n > kMost) return false;
        // The pieces are gathered before the slot is touched, so any operand that does not fit can
        // still answer false with nothing done. text[k] points straight into constants and other
        // locals, whose values do not change in here.
        const wchar_t* text[kMost];
        int len[kMost];
        wchar_t digits[kMost][16];
        long long total = slot->GetStr().GetLength();
        for (size_t k = 0; k < n; ++k) {
            const Expr* x = st->joins[k].first;
            const Qz_Variant* v;
            // The variable itself is refused as an operand, because its text is taken out of the
            // slot below and grows while text[k] would still point into it.
            if (x->kind == X_CONST) v = &x->value;
            else if (x->kind == X_NAME && x->slot != st->slot && LocalSlot(x->slot)) v = LocalSlot(x->slot);
            else return false;
            if (v->GetType() == QZ_VT_STRING) {
                text[k] = v->GetStr().GetString();
                len[k] = v->GetStr().GetLength();
            } else if (v->GetType() == QZ_VT_INT) {
                len[k] = IntDigits(v->ToInteger(), digits[k]);
                text[k] = digits[k];
            } else {
                return false;
            }
        }
        for (size_t k = 0; k < n; ++k) {
            // Added one piece at a time, so that the failure carries the '+' of the piece that
            // went over: "ab" with "c" and 12 counts 2, 3, 5. The answer is true then too, as the
            // failure is set and the join must not be tried again.
            total += len[k];
            if (!CheckTextLength(total, st->joins[k].second)) return true;
        }
        Qz_WString t = slot->GetStr();
        slot->SetEmpty();
        for (size_t k = 0; k < n; ++k) t.Append(text[k], len[k]);
        CheckTextGrown(t, total, st->endPos);
        slot->SetStr(t);
        return true;
    }
    // An integer's decimal text (as the value's text writes it) into out;
    // its length.
    static int IntDigits(int v, wchar_t* out)
    {
        wchar_t rev[12];
        int n = 0;
        // Widened first, because the negative of -2147483648 does not fit an int. The digits come
        // from the right: -305 fills rev with 5, 0, 3 and is written as "-305", length 4. The do
        // loop runs once for 0 and gives "0". The longest result has 11 characters and an end
        // mark, which fits the 16 that QuickJoin provides.
        long long x = v;
        bool minus = x < 0;
        if (minus) x = -x;
        do {
            rev[n++] = (wchar_t)(L'0' + x % 10);
            x /= 10;
        } while (x);
        int len = 0;
        if (minus) out[len++] = L'-';
        while (n) out[len++] = rev[--n];
        out[len] = 0;
        return len;
    }

    // name = name + a + b ...: the same as JoinOntoItself from the tree;
    // false (nothing run) when the variable holds no text.
    bool JoinTarget(const Stmt* st)
    {
        Qz_Variant* slot = TargetSlot(st);
        if (!HoldsText(slot)) return false;
        // QuickJoin has changed nothing when it answers false, so the operands are evaluated here
        // from the first one on.
        if (QuickJoin(st, slot)) return true;
        Qz_WString first = slot->GetStr();
        Qz_WString tail;
        for (const auto& j : st->joins) {
            Val x;
            Eval(j.first, x);
            if (m_rc) return true;
            if (x.obj) {
                FailAt(QZ_EXPR_ERR_TYPE, j.second, L"An object cannot be joined to a text");
                return true;
            }
            Qz_WString number;
            if (x.v.GetType() != QZ_VT_STRING) number = x.v.ToString();
            // A text operand is used where it is; other values are written out into number, which
            // has to live as long as the reference does.
            const Qz_WString& xs = x.v.GetType() == QZ_VT_STRING ? x.v.GetStr() : number;
            if (!CheckTextLength((long long)first.GetLength() + tail.GetLength() + xs.GetLength(), j.second)) return true;
            if (!AppendText(tail, xs, j.second)) return true;
        }
        // Looked up again, because a function called by an operand may have replaced the variable
        // or its text.
        slot = TargetSlot(st);
        if (HoldsText(slot) && slot->GetStr().GetString() == first.GetString()) {
            first.Empty();
            AppendToSlot(slot, tail, st->endPos);
        } else if (AppendText(first, tail, st->endPos)) {
            Qz_Variant joined;
            joined.SetStr(first);
            SetTarget(st, joined);
        }
        return true;
    }

    // ----- the engine's hooks -------------------------------------------------
    ScriptArray* NewArray()
    {
        ScriptArray* a = new ScriptArray();
        // Entered in the list at once, so that the array has an owner even when filling it fails
        // halfway.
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
        // The pieces are counted first, so the array is sized once. "a,b,,c" has separators at 1,
        // 3 and 4 and gives four items: a, b, an empty text and c. An empty text gives one empty
        // item; with an empty separator each character is an item, and an empty text gives none.
        size_t count = 1;
        int len = s.GetLength();
        if (sep.IsEmpty()) {
            count = (size_t)len;
        } else {
            // The bound ends the count just past the limit, so a long text is not searched to its
            // end for a split that fails anyway.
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
        // True means that the token was dealt with, by a value or by a failure; false leaves the
        // reader where it was.
        if (IsOp(L"[")) {
            Next();
            // Text that is read without being run makes no array; its items are parsed and
            // dropped.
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
        // Reading outside the bounds is no failure, for a negative index either: an array gives an
        // empty value and a text gives an empty text. Storing is stricter and refuses a negative
        // index.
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
        // args is null for a member written without parentheses. TextArgs then reports nothing,
        // and the caller's !!args answers false, so the name counts as unknown. A wrong number of
        // arguments has been reported, and !!args answers true, which ends the search.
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
        // For use after TextArgs, which rules out a null list; an optional second argument needs
        // the test of Count first.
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
            // A negative start counts from the end: "hello".substr(-3, 2) starts at 5 - 3 = 2 and
            // gives "ll". A start before the beginning becomes 0, and the count is cut to what is
            // left of the text.
            if (start < 0) start = len + start < 0 ? 0 : len + start;
            start = Clamp(start, 0, len);
            int n = args->Count() > 1 ? Clamp(arg(1).ToInteger(), 0, len - start) : len - start;
            out.v.SetStr(s.Mid(start, n));
        } else if (m == L"substring") {
            if (!TextArgs(args, 1, 2, m, pos)) return !!args;
            int a = Clamp(arg(0).ToInteger(), 0, len);
            int b = args->Count() > 1 ? Clamp(arg(1).ToInteger(), 0, len) : len;
            // The two ends may come in either order: "hello".substring(4, 1) is taken as 1 to 4
            // and gives "ell".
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
            // Replaces the first occurrence: "a-b-c" with "-" and "+" gives "a+b-c". An empty
            // search text matches at 0, so the new text goes in front. Without a match the text
            // comes back unchanged.
            int at = from.IsEmpty() ? 0 : s.Find(from);
            if (at >= 0) {
                // Worked out in 64 bits before the text is touched, so that a result over the
                // limit fails without being built.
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
        // Answered without recording a failure, which leaves the search for the name free to go on
        // elsewhere; the failures below are recorded and end it.
        if (argc < 0) return QZ_EXPR_ERR_NAME;
        if (args.Count() != argc) {
            Qz_WString t;
            t.Format(L"'%s' takes %d argument%s", name.GetString(), argc, argc == 1 ? L"" : L"s");
            FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
            return QZ_EXPR_ERR_CALL;
        }
        // A watch must not open dialogs or start timers, and without a host there is nothing to
        // carry the call out.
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
    // Script functions are tried before the parent contexts, so a script can define a function
    // that has the name of one of theirs.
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
    // Values below 1 become 1. A limit changed during a run holds at once, except for the idle
    // interval, which takes effect after the next idle check.
    m_p->m_maxSteps = maxSteps > 0 ? maxSteps : 1;
    m_p->m_idleEvery = idleEvery > 0 ? idleEvery : 1;
    m_p->m_maxDepth = maxDepth > 0 ? maxDepth : 1;
}
void Qz_Interpreter::SetStatementHook(int on) { m_p->m_hook = on != 0; }

int Qz_Interpreter::Load(const wchar_t* text, const wchar_t* sourceName)
{
    if (!m_p->m_frames.empty()) {
        m_p->LoadFail(QZ_EXPR_ERR_UNAVAILABLE, L"A script cannot be replaced while it runs.", sourceName, 0);
        // LoadFail has set m_rc, which the run under way would take for a failure of its own.
        m_p->m_rc = 0;
        return QZ_EXPR_ERR_UNAVAILABLE;
    }
    m_p->Clear();
    int rc = m_p->AddSource(Qz_WString(sourceName ? sourceName : L""), Qz_WString(text ? text : L""), 0);
    m_p->m_rc = 0;
    m_p->m_err.Empty();
    // Nothing half-loaded remains: Run then has no source to run, and Call answers
    // QZ_SCRIPT_NO_FUNCTION. The failure's text, source and line stay for the getters.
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
    // A Run that was started from inside another run leaves the sweep out, because an expression
    // further out may hold arrays that no variable shows.
    if (m_p->m_frames.empty()) m_p->SweepArrays();
    return rc;
}

int Qz_Interpreter::Call(const wchar_t* function, Qz_VariantList* args, Qz_Variant* result)
{
    // An unknown function is answered before a run begins, so OnRunStart is not called and the
    // text of the last failure stays.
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
        // The function may have returned an array that no variable holds; m_lastResult keeps it
        // from the sweep that follows.
        m_p->m_lastResult = rc ? Qz_Variant() : r;
        m_p->SweepArrays();
    }
    if (!rc && result) *result = r;
    return rc;
}

int Qz_Interpreter::HasFunction(const wchar_t* name) const { return m_p->FindFunction(name ? name : L"") ? 1 : 0; }

int Qz_Interpreter::GetFunctionParams(const wchar_t* name, Qz_WStrList& params) const
{
    // params is emptied once the function is found; with the answer 0 it stays as the caller
    // passed it.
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
    // The name goes out by reference, so an index out of range needs an empty text that outlives
    // the call.
    static const Qz_WString kNone;
    return i >= 0 && i < (int)m_p->m_sources.size() ? m_p->m_sources[i].name : kNone;
}
const Qz_WString* Qz_Interpreter::FindSourceText(const wchar_t* name) const
{
    // The pointer leads into m_sources and is good until the next Load.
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
    // Index 0 is the innermost call, which m_frames holds last: with three frames, index 0 is
    // entry 2 and index 2 is the outermost, entry 0.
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
    return m_p->m_frames[n - 1 - index].ctx->VarList();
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
    // The expression is read by an engine object of its own, so the interpreter's reader, flow and
    // failure fields stay as the halted statement left them.
    Qz_Expr e;
    e.SetExpr(expr);
    // The former value is put back instead of false, so that a watch evaluated during another one
    // does not lift the ban for the outer.
    bool watch = m_p->m_inWatch;
    m_p->m_inWatch = true;
    // Names are found as the chosen frame sees them, with this context in between to refuse calls
    // and data changes.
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
