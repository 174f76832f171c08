// QzScriptLib320U: script contexts and the expression evaluator.
//
//   - Qz_ScriptContext: where the names of an expression are looked up: its
//     own context variables, then its parent context. A container is a
//     context of its own (its components, datasets, form and global
//     variables), so a context whose parent is a container reaches them.
//   - Qz_DatasetCtx: a context with a default dataset and a current row; a
//     bare column id is that row's value, and sum(col), avg(col), min(col),
//     max(col) and count() aggregate the dataset.
//   - Qz_Expr: one expression text, evaluated in a context.
//
// A Qz_ScriptContext* is not the address of the object it is a base of (a
// container is a component first): convert with the static type known,
// never through void*.
//
// The language: literals (integers, decimals, "..." and '...' texts with the
// escapes \n \t \\ \" \' and no others, true, false, null); names; member access a.b and
// calls a.b(x) on objects (components and datasets by Id, this, form,
// parent, global); calls of the built-in functions; the operators, from
// the tightest: unary ! - +; * / %; + - (+ joins texts when either side is
// a text); < <= > >=; == != (texts compare as texts when both sides are
// texts, else as numbers); &&; ||; ?:. Parentheses group.
//
// Values: empty, null, integer, double, date, text. A text in a numeric
// operation counts as its number when the whole text reads as one; any
// other text there is a type error, except in == != and decode, where such
// a text is simply unequal to a number. Empty and null read as '' next to a
// text (an empty cell of a text column compares as ''), and as 0 everywhere
// else: null == 0 and an empty number cell == 0. Dates compare with dates
// and numbers but take no arithmetic. true is 1 and false 0; the comparisons,
// ! && and || answer 1 or 0. Numbers and dates other than 0, texts that are
// not empty and objects are true.
//
// Built-in functions (names with case, as the language): parseInt,
// parseFloat, isNaN, toString, toNumber, length, left(str,n), right(str,n),
// mid(str,start[,n]) (positions from 0), trim, upper, lower,
// replace(str,from,to) (every occurrence), iif(cond,a,b), decode(v,k1,r1,
// ...[,default]), round(n[,d]) (half away from zero), floor, ceil, abs,
// today(), now(), formatDate(date,fmt) (a date, or a text that reads as
// one, in the formats of Qz_DateTime::ToString); sum, avg, min, max and
// count of the default dataset. alert, confirm, trace, setTimer and
// killTimer act outside an expression and answer QZ_EXPR_ERR_UNAVAILABLE.
//
// An expression that does not parse, names something unknown, mixes types,
// divides by zero or nests more deeply than QZ_EXPR_MAX_DEPTH answers a
// negative code with an error text, and an empty result. The dataset
// methods that change data (SetColumn, AddRow, InsertRow, DeleteRow,
// ClearData, SetRowPos) run only where the context allows data changes
// (not in a form being designed).
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzScriptLib.h>

// Results of Qz_Expr::ExecExpr (every failure is negative).
enum {
  QZ_EXPR_OK = 0,
  QZ_EXPR_ERR_SYNTAX = -1,       // text that does not parse, an unterminated text
  QZ_EXPR_ERR_NAME = -2,         // an unknown name, property, method or function
  QZ_EXPR_ERR_TYPE = -3,         // an operation on values of the wrong type
  QZ_EXPR_ERR_DIVZERO = -4,      // division or remainder by zero
  QZ_EXPR_ERR_DEPTH = -5,        // nested too deeply
  QZ_EXPR_ERR_CALL = -6,         // wrong argument count, or a method that failed
  QZ_EXPR_ERR_UNAVAILABLE = -7,  // a function that cannot run in an expression
  QZ_EXPR_ERR_SIZE = -11         // a text or array larger than allowed, or beyond memory
};

// The deepest nesting of parentheses, unary operators, conditionals and
// call arguments an expression may have.
enum { QZ_EXPR_MAX_DEPTH = 100 };
// The longest chain of parent contexts (and parent containers) a lookup
// walks; a longer one (a cycle) fails with QZ_EXPR_ERR_DEPTH.
enum { QZ_EXPR_MAX_CTX_CHAIN = 100 };

// ---------------------------------------------------------------------------
// Qz_ScriptContext
// ---------------------------------------------------------------------------

class QZSCRIPT_API Qz_ScriptContext {
 public:
  // vars, when given, is used as the context variables (it stays the
  // caller's); otherwise the context keeps a list of its own.
  explicit Qz_ScriptContext(Qz_ScriptContext* parent = nullptr, Qz_Script* script = nullptr,
                            Qz_VariableList* vars = nullptr);
  virtual ~Qz_ScriptContext();

  void SetScript(Qz_Script* script) { m_pCtxScript = script; }
  virtual Qz_Script* GetScript() { return m_pCtxScript; }
  void SetParentCtx(Qz_ScriptContext* parent) { m_pParentCtx = parent; }
  Qz_ScriptContext* GetParentCtx() const { return m_pParentCtx; }

  // Context variables (names without case).
  void SetCtxVar(const wchar_t* name, const Qz_Variant& value);
  // Answers 1 and the value, or 0 with out emptied.
  int GetCtxVar(const wchar_t* name, Qz_Variant& out) const;
  Qz_VariableList* GetCtxVarList() { return m_pCtxVars; }

  // Name lookup for the evaluator. A name is found as a value (value set,
  // obj null) or as an object (obj set). Answers 1 when found, 0 when not,
  // QZ_EXPR_ERR_DEPTH when the chain of parents is too long (a cycle).
  // The default: the context variables, then the parent context.
  virtual int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj);
  // A member of an object that is not one of its properties (a component
  // of a container by Id); null when none. The default asks the parent.
  virtual Qz_ExprObject* FindMember(Qz_ExprObject* obj, const wchar_t* name);
  // 1 when an expression may change data here (the dataset methods with
  // effects), 0 when not (a form being designed). The default asks the
  // parent; a context without one allows it (the caller's own data).
  virtual int AllowsDataChanges();
  // A function that is not built in: 0 with the result; QZ_EXPR_ERR_NAME
  // when the context knows no such function; another negative code with a
  // text in err when it cannot run. The default: a function of the
  // context's script cannot run here (the interpreter runs scripts);
  // otherwise the parent is asked.
  virtual int CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err);

 protected:
  // The same operations asked of next (a parent context or container),
  // counting the chain: past QZ_EXPR_MAX_CTX_CHAIN they fail
  // (QZ_EXPR_ERR_DEPTH, null, 0) instead of recursing on.
  static int ResolveIn(Qz_ScriptContext* next, const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj);
  static Qz_ExprObject* FindMemberIn(Qz_ScriptContext* next, Qz_ExprObject* obj, const wchar_t* name);
  static int AllowsDataChangesIn(Qz_ScriptContext* next);
  static int CallFunctionIn(Qz_ScriptContext* next, const wchar_t* name, Qz_VariantList& args, Qz_Variant& result,
                            Qz_WString& err);

 private:
  Qz_ScriptContext(const Qz_ScriptContext&) = delete;
  Qz_ScriptContext& operator=(const Qz_ScriptContext&) = delete;
  Qz_ScriptContext* m_pParentCtx;
  Qz_Script* m_pCtxScript;
  Qz_VariableList* m_pCtxVars;
  Qz_VariableList m_ownCtxVars;
};

// ---------------------------------------------------------------------------
// Qz_DatasetCtx
// ---------------------------------------------------------------------------

class QZSCRIPT_API Qz_DatasetCtx : public Qz_ScriptContext {
 public:
  // Every argument may be null. The dataset and the datasets of the list
  // stay the caller's.
  explicit Qz_DatasetCtx(Qz_ScriptContext* parent = nullptr, Qz_Script* script = nullptr,
                         Qz_Dataset* dataset = nullptr, Qz_VariableList* vars = nullptr,
                         Qz_DatasetList* datasets = nullptr);
  ~Qz_DatasetCtx() override;

  void SetDefaultDataset(Qz_Dataset* ds) { m_pDataset = ds; }
  Qz_Dataset* GetDefaultDataset() const { return m_pDataset; }
  // The first argument is the current row; the others are kept.
  void SetRowPosition(int row, int row2, int flag, int extra);
  int GetRowPosition() const { return m_nRow; }
  void GetRowPosition(int& row, int& row2, int& flag, int& extra) const;
  void SetDatasetList(Qz_DatasetList* list) { m_pDatasets = list; }
  Qz_DatasetList* GetDatasetList() const { return m_pDatasets; }

  // A column of the default dataset (the current row's value, empty when
  // the row is not in the dataset), the context variables, the datasets of
  // the list by Id, then the parent. The object of a list's dataset stays
  // valid while the list holds the same datasets: when they change, the
  // objects are made anew.
  int ResolveName(const wchar_t* name, Qz_Variant& value, Qz_ExprObject*& obj) override;

 private:
  Qz_Dataset* m_pDataset;
  Qz_DatasetList* m_pDatasets;
  Qz_ExprObject* ViewOf(Qz_Dataset* ds);
  void DropViews();
  Qz_PtrList m_views;  // DatasetView* of the list's datasets, made on demand
  Qz_PtrList m_viewed;  // the list's datasets when the views were made
  int m_nRow, m_nRow2, m_nFlag, m_nExtra;
};

// ---------------------------------------------------------------------------
// Qz_Expr
// ---------------------------------------------------------------------------

class QZSCRIPT_API Qz_Expr {
 public:
  Qz_Expr();
  ~Qz_Expr();

  void SetExpr(const wchar_t* text);
  const Qz_WString& GetExpr() const { return m_strExpr; }

  // Evaluates the expression in ctx (null: no names are known). Answers
  // QZ_EXPR_OK with the value in out, or a negative QZ_EXPR_ERR_* code with
  // out emptied and the reason in GetLastErrorMsg().
  int ExecExpr(Qz_ScriptContext* ctx, Qz_Variant& out);
  // The text of the last failure ("" after a success).
  const Qz_WString& GetLastErrorMsg() const { return m_strError; }

 private:
  Qz_Expr(const Qz_Expr&) = delete;
  Qz_Expr& operator=(const Qz_Expr&) = delete;
  Qz_WString m_strExpr;
  Qz_WString m_strError;
};
