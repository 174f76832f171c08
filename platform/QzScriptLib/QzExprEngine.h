// The expression engine shared by the expression evaluator and the script
// interpreter: the reader, the values and the operators. The interpreter
// derives the Evaluator and adds statements through its hooks; everything
// an expression does is done here once.
#pragma once

#include "qz/QzExpr.h"

#include <float.h>
#include <math.h>
#include <stdint.h>
#include <wctype.h>

#include <vector>

namespace qz_engine {

// The longest text a value may hold (characters); far below the largest
// block the base library can allocate.
const int kMaxTextLength = 1 << 26;


// A value while evaluating: a variant, or an object that names reached.
struct Val {
    Qz_Variant v;
    Qz_ExprObject* obj = nullptr;
    void SetObj(Qz_ExprObject* o) { v.SetEmpty(); obj = o; }
    void Set(const Qz_Variant& x) { v = x; obj = nullptr; }
    void SetInt(int i) { v.SetInt(i); obj = nullptr; }
};

// A number read from a value: an integer or a double.
struct Num {
    bool isInt = true;
    int64_t i = 0;
    double d = 0;
    double AsDouble() const { return isInt ? (double)i : d; }
};

inline void SetNumber(Qz_Variant& out, int64_t v)
{
    if (v >= INT32_MIN && v <= INT32_MAX) out.SetInt((int)v);
    else out.SetDouble((double)v);
}

// Whole doubles that fit an integer come back as integers (round, floor).
inline void SetWhole(Qz_Variant& out, double d)
{
    if (d >= INT32_MIN && d <= INT32_MAX && d == floor(d)) out.SetInt((int)d);
    else out.SetDouble(d);
}

inline bool IsNameStart(wchar_t c) { return c == L'_' || c == L'$' || c >= 0x80 || iswalpha(c); }
inline bool IsNameChar(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9'); }

enum TokKind { T_END, T_NUM, T_STR, T_NAME, T_OP };

struct Token {
    int kind = T_END;
    int pos = 0;          // 0-based offset of its first character
    Qz_WString text;      // the name, the text's value or the operator
    Qz_Variant num;
};

// The tokens of a text read once: the token that reading from a position
// gives (for the start and every token's end), so that text read again (a
// loop's body, a function called again) is not scanned again.
struct TokenCache {
    std::vector<Token> toks;
    std::vector<int> ends;  // where each token ends
    std::vector<int> next;  // by reading position: the token read from there, -1 unknown
};

class Evaluator {
 public:
  Evaluator(const wchar_t* text, Qz_ScriptContext* ctx) : m_text(text ? text : L""), m_ctx(ctx) {}
  virtual ~Evaluator() {}

  int Run(Qz_Variant& out, Qz_WString& err)
  {
      out.SetEmpty();
      Next();
      if (!m_rc && m_tok.kind == T_END) Fail(QZ_EXPR_ERR_SYNTAX, L"The expression is empty.");
      Val v;
      if (!m_rc) ParseExpr(v);
      if (!m_rc && m_tok.kind != T_END) FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"Unexpected '%s'", m_tok.text.GetString());
      if (m_rc) {
          err = m_err;
          return m_rc;
      }
      if (v.obj) out.SetObject(v.obj);
      else out = v.v;
      err.Empty();
      return QZ_EXPR_OK;
  }

 protected:
  // ----- hooks of the interpreter ----------------------------------------
  // Where a position is, for error texts ("column 5").
  virtual Qz_WString PlaceText(int pos)
  {
      Qz_WString t;
      t.Format(L"column %d", pos + 1);
      return t;
  }
  // A primary that only scripts have (array literals, new); false when the
  // current token starts none.
  virtual bool ParseScriptPrimary(Val&) { return false; }
  // A member or method of a value that is not an object (texts, arrays);
  // false when the value has none of that name.
  virtual bool ValueMember(Val&, const Qz_WString&, Qz_VariantList*, int) { return false; }
  // value[index]; scripts only.
  virtual void IndexValue(Val&, const Val&, int pos) { FailAt(QZ_EXPR_ERR_SYNTAX, pos, L"Unexpected '['"); }
  // A built-in function whose work lies outside an expression (alert,
  // trace, timers); QZ_EXPR_ERR_NAME when the host runs none of that name.
  virtual int CallHostBuiltin(const Qz_WString&, Qz_VariantList&, Qz_Variant&, int) { return QZ_EXPR_ERR_NAME; }
  // True for a function the script declares (it hides a built-in one).
  virtual bool IsScriptFunction(const Qz_WString&) { return false; }

  // ----- errors ---------------------------------------------------------
  void Fail(int rc, const wchar_t* text)
  {
      if (m_rc) return;
      m_rc = rc;
      m_err = text;
  }
  void FailAt(int rc, int pos, const wchar_t* what, const wchar_t* arg = L"")
  {
      if (m_rc) return;
      Qz_WString t;
      t.Format(what, arg);
      Qz_WString full;
      full.Format(L"%s at %s.", t.GetString(), PlaceText(pos).GetString());
      Fail(rc, full);
  }

  // ----- reading --------------------------------------------------------
  wchar_t At(int i) const { return i < m_len ? m_text[i] : 0; }

  void Next()
  {
      if (m_rc) {
          m_tok.kind = T_END;
          return;
      }
      if (m_cache && m_pos >= 0 && m_pos < (int)m_cache->next.size()) {
          int i = m_cache->next[m_pos];
          if (i >= 0) {
              m_prevEnd = m_pos;
              m_tok = m_cache->toks[i];
              m_pos = m_cache->ends[i];
              return;
          }
      }
      m_prevEnd = m_pos;
      if (m_script) SkipBlankAndComments();
      else while (m_pos < m_len && iswspace(m_text[m_pos])) ++m_pos;
      m_tok.pos = m_pos;
      m_tok.text.Empty();
      if (m_pos >= m_len) {
          m_tok.kind = T_END;
          return;
      }
      wchar_t c = m_text[m_pos];
      if (c >= L'0' && c <= L'9') ReadNumber();
      else if (c == L'"' || c == L'\'') ReadText(c);
      else if (IsNameStart(c)) {
          int start = m_pos;
          while (m_pos < m_len && IsNameChar(m_text[m_pos])) ++m_pos;
          m_tok.kind = T_NAME;
          m_tok.text.Set(m_text + start, m_pos - start);
      } else ReadOperator();
  }

  // Blanks, // and /* */ comments, and #include lines (a script's
  // includes are read before it runs).
  void SkipBlankAndComments()
  {
      for (;;) {
          while (m_pos < m_len && iswspace(m_text[m_pos])) ++m_pos;
          if (At(m_pos) == L'/' && At(m_pos + 1) == L'/') {
              while (m_pos < m_len && m_text[m_pos] != L'\n') ++m_pos;
          } else if (At(m_pos) == L'/' && At(m_pos + 1) == L'*') {
              int start = m_pos;
              m_pos += 2;
              while (m_pos < m_len && !(m_text[m_pos] == L'*' && At(m_pos + 1) == L'/')) ++m_pos;
              if (m_pos >= m_len) {
                  FailAt(QZ_EXPR_ERR_SYNTAX, start, L"Unterminated comment");
                  return;
              }
              m_pos += 2;
          } else if (At(m_pos) == L'#' && AtLineStart(m_pos)) {
              while (m_pos < m_len && m_text[m_pos] != L'\n') ++m_pos;
          } else {
              return;
          }
      }
  }
  bool AtLineStart(int pos) const
  {
      while (pos > 0 && (m_text[pos - 1] == L' ' || m_text[pos - 1] == L'\t')) --pos;
      return pos == 0 || m_text[pos - 1] == L'\n' || m_text[pos - 1] == L'\r';
  }

  void ReadNumber()
  {
      int start = m_pos;
      while (At(m_pos) >= L'0' && At(m_pos) <= L'9') ++m_pos;
      bool decimal = At(m_pos) == L'.' && At(m_pos + 1) >= L'0' && At(m_pos + 1) <= L'9';
      if (decimal) {
          ++m_pos;
          while (At(m_pos) >= L'0' && At(m_pos) <= L'9') ++m_pos;
      }
      if (IsNameChar(At(m_pos))) {
          FailAt(QZ_EXPR_ERR_SYNTAX, start, L"Bad number");
          return;
      }
      Qz_WString digits(m_text + start, m_pos - start);
      m_tok.kind = T_NUM;
      m_tok.text = digits;
      if (decimal || m_pos - start > 18) m_tok.num.SetDouble(digits.ToDouble());
      else SetNumber(m_tok.num, digits.ToInt64());
  }

  void ReadText(wchar_t quote)
  {
      int start = m_pos++;
      Qz_WString value;
      while (m_pos < m_len && m_text[m_pos] != quote) {
          wchar_t c = m_text[m_pos++];
          if (c == L'\\') {
              if (m_pos >= m_len) break;
              wchar_t e = m_text[m_pos++];
              if (e != L'n' && e != L't' && e != L'\\' && e != L'"' && e != L'\'') {
                  wchar_t esc[3] = {L'\\', e, 0};
                  FailAt(QZ_EXPR_ERR_SYNTAX, m_pos - 2, L"Unknown escape '%s'", esc);
                  return;
              }
              c = e == L'n' ? L'\n' : e == L't' ? L'\t' : e;
          }
          value.Append(c);
      }
      if (m_pos >= m_len) {
          FailAt(QZ_EXPR_ERR_SYNTAX, start, L"Unterminated text");
          return;
      }
      ++m_pos;
      m_tok.kind = T_STR;
      m_tok.text = value;
  }

  void ReadOperator()
  {
      static const wchar_t* const kTwo[] = {L"<=", L">=", L"==", L"!=", L"&&", L"||"};
      static const wchar_t* const kScriptTwo[] = {L"+=", L"-="};
      static const wchar_t kOne[] = L"!-+*/%<>?:(),.";
      static const wchar_t kScriptOne[] = L";{}[]=";
      m_tok.kind = T_OP;
      for (const wchar_t* two : kTwo) {
          if (At(m_pos) == two[0] && At(m_pos + 1) == two[1]) {
              m_tok.text.Set(two);
              m_pos += 2;
              return;
          }
      }
      for (const wchar_t* two : kScriptTwo) {
          if (!m_script) break;
          if (At(m_pos) == two[0] && At(m_pos + 1) == two[1]) {
              m_tok.text.Set(two);
              m_pos += 2;
              return;
          }
      }
      wchar_t c = m_text[m_pos];
      for (const wchar_t* p = kOne; *p; ++p) {
          if (*p == c) {
              m_tok.text.Set(&c, 1);
              ++m_pos;
              return;
          }
      }
      for (const wchar_t* p = kScriptOne; m_script && *p; ++p) {
          if (*p == c) {
              m_tok.text.Set(&c, 1);
              ++m_pos;
              return;
          }
      }
      wchar_t one[2] = {c, 0};
      if (c == L'=') FailAt(QZ_EXPR_ERR_SYNTAX, m_pos, L"'=' assigns, which an expression cannot (compare with '==')");
      else FailAt(QZ_EXPR_ERR_SYNTAX, m_pos, L"Unexpected '%s'", one);
  }

  bool IsOp(const wchar_t* op) const { return m_tok.kind == T_OP && m_tok.text == op; }
  void Expect(const wchar_t* op)
  {
      if (m_rc) return;
      if (!IsOp(op)) {
          FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"'%s' expected", op);
          return;
      }
      Next();
  }

  // The reading position, to look one token further and come back.
  struct Mark {
      int pos;
      int prevEnd;
      Token tok;
  };
  Mark Save() const { return Mark{m_pos, m_prevEnd, m_tok}; }
  void Restore(const Mark& m)
  {
      m_pos = m.pos;
      m_prevEnd = m.prevEnd;
      m_tok = m.tok;
  }

  // ----- nesting ----------------------------------------------------------
  // Entered for every sub-expression and prefix operator; false (with the
  // error set) past the limit.
  bool Enter()
  {
      if (++m_depth > QZ_EXPR_MAX_DEPTH) {
          Qz_WString t;
          t.Format(L"The expression is nested more than %d levels deep", (int)QZ_EXPR_MAX_DEPTH);
          FailAt(QZ_EXPR_ERR_DEPTH, m_tok.pos, L"%s", t.GetString());
          return false;
      }
      return true;
  }
  void Leave() { --m_depth; }

  // ----- values -----------------------------------------------------------
  static bool Truth(const Val& x)
  {
      if (x.obj) return true;
      const Qz_Variant& v = x.v;
      switch (v.GetType()) {
      case QZ_VT_INT: return v.ToInteger() != 0;
      case QZ_VT_DOUBLE: {
          double d = v.ToDouble();
          return d == d && d != 0;
      }
      case QZ_VT_CURRENCY: return v.GetCurrencyUnits() != 0;
      case QZ_VT_DATE: return v.ToDouble() != 0;
      case QZ_VT_STRING: return !v.GetStr().IsEmpty();
      case QZ_VT_OBJECT: return v.GetObjectPtr() != nullptr;
      case QZ_VT_BINARY: return v.ToBuffer().GetLength() != 0;
      default: return false;
      }
  }
  static bool IsVoid(const Val& x) { return !x.obj && (x.v.IsEmpty() || x.v.IsNull()); }
  static bool IsText(const Val& x) { return !x.obj && x.v.GetType() == QZ_VT_STRING; }

  // The value as a number; false for objects, binaries, texts that do not
  // read wholly as a number, and dates unless allowed.
  static bool ToNum(const Val& x, Num& n, bool allowDate)
  {
      if (x.obj) return false;
      const Qz_Variant& v = x.v;
      switch (v.GetType()) {
      case QZ_VT_EMPTY:
      case QZ_VT_NULL: n = Num(); return true;
      case QZ_VT_INT: n.isInt = true; n.i = v.ToInteger(); return true;
      case QZ_VT_DOUBLE:
      case QZ_VT_CURRENCY: n.isInt = false; n.d = v.ToDouble(); return true;
      case QZ_VT_DATE:
          if (!allowDate) return false;
          n.isInt = false;
          n.d = v.ToDouble();
          return true;
      case QZ_VT_STRING: {
          Qz_WString t(v.GetStr());
          t.Trim();
          if (!t.IsNumber()) return false;
          int64_t i = t.Find(L'.') < 0 && t.GetLength() <= 11 ? t.ToInt64() : INT64_MAX;
          if (i >= INT32_MIN && i <= INT32_MAX) {
              n.isInt = true;
              n.i = i;
          } else {
              n.isInt = false;
              n.d = t.ToDouble();
          }
          return true;
      }
      default: return false;
      }
  }
  bool NumOperands(const Val& l, const Val& r, Num& a, Num& b, const wchar_t* op, int pos, bool allowDate)
  {
      if (ToNum(l, a, allowDate) && ToNum(r, b, allowDate)) return true;
      FailAt(QZ_EXPR_ERR_TYPE, pos, L"'%s' needs numbers (or texts that read as numbers)", op);
      return false;
  }

  // Appends tail to s; a text that would grow past kMaxTextLength, or that
  // memory cannot hold, fails at pos (s then is unchanged or partly grown).
  bool AppendText(Qz_WString& s, const Qz_WString& tail, int pos)
  {
      long long want = (long long)s.GetLength() + tail.GetLength();
      return CheckTextLength(want, pos) && (s.Append(tail), CheckTextGrown(s, want, pos));
  }
  bool CheckTextLength(long long want, int pos)
  {
      if (want <= kMaxTextLength) return true;
      Qz_WString n;
      n.Format(L"%d", kMaxTextLength);
      FailAt(QZ_EXPR_ERR_SIZE, pos, L"A text may hold at most %s characters", n.GetString());
      return false;
  }
  bool CheckTextGrown(const Qz_WString& s, long long want, int pos)
  {
      if (s.GetLength() == want) return true;
      Qz_WString n;
      n.Format(L"%d", (int)want);
      FailAt(QZ_EXPR_ERR_SIZE, pos, L"Not enough memory for a text of %s characters", n.GetString());
      return false;
  }

  void Arith(Val& l, const Val& r, wchar_t op, int pos)
  {
      wchar_t opText[2] = {op, 0};
      if (op == L'+' && (IsText(l) || IsText(r))) {
          if (l.obj || r.obj) {
              FailAt(QZ_EXPR_ERR_TYPE, pos, L"An object cannot be joined to a text");
              return;
          }
          Qz_WString s = l.v.ToString();
          if (!AppendText(s, r.v.ToString(), pos)) return;
          l.v.SetStr(s);
          return;
      }
      Num a, b;
      if (!NumOperands(l, r, a, b, opText, pos, false)) return;
      if ((op == L'/' || op == L'%') && (b.isInt ? b.i == 0 : b.d == 0)) {
          FailAt(QZ_EXPR_ERR_DIVZERO, pos, L"Division by zero");
          return;
      }
      l.obj = nullptr;
      if (a.isInt && b.isInt) {
          // 32-bit operands: every result but the quotient fits 64 bits.
          switch (op) {
          case L'+': SetNumber(l.v, a.i + b.i); return;
          case L'-': SetNumber(l.v, a.i - b.i); return;
          case L'*': SetNumber(l.v, a.i * b.i); return;
          case L'%': SetNumber(l.v, a.i % b.i); return;
          default:
              if (a.i % b.i == 0) SetNumber(l.v, a.i / b.i);
              else l.v.SetDouble((double)a.i / (double)b.i);
              return;
          }
      }
      double x = a.AsDouble(), y = b.AsDouble();
      switch (op) {
      case L'+': l.v.SetDouble(x + y); return;
      case L'-': l.v.SetDouble(x - y); return;
      case L'*': l.v.SetDouble(x * y); return;
      case L'%': l.v.SetDouble(fmod(x, y)); return;
      default: l.v.SetDouble(x / y); return;
      }
  }

  // A text, or empty/null read as an empty text, when the other side is a
  // text: empty cells of a text column compare as ''.
  static bool TextSide(const Val& x, const Val& other, Qz_WString& out)
  {
      if (IsText(x)) out = x.v.GetStr();
      else if (IsVoid(x) && IsText(other)) out.Empty();
      else return false;
      return true;
  }

  // Equality: objects by identity; two texts (empty and null being '' next
  // to a text) as texts; anything else as numbers, empty and null being 0.
  // A text that does not read as a number is unequal to a number.
  void Equal(Val& l, const Val& r, bool negate, int pos)
  {
      bool eq;
      Qz_WString a, b;
      if (l.obj || r.obj) eq = l.obj == r.obj;
      else if (TextSide(l, r, a) && TextSide(r, l, b)) eq = a == b;
      else {
          Num x, y;
          bool lx = ToNum(l, x, true), ry = ToNum(r, y, true);
          if (lx && ry) eq = x.isInt && y.isInt ? x.i == y.i : x.AsDouble() == y.AsDouble();
          else if ((lx || IsText(l)) && (ry || IsText(r))) eq = false;
          else {
              NumOperands(l, r, x, y, negate ? L"!=" : L"==", pos, true);
              return;
          }
      }
      l.SetInt(eq != negate ? 1 : 0);
  }

  void Order(Val& l, const Val& r, const Qz_WString& op, int pos)
  {
      int cmp;
      Qz_WString ta, tb;
      if (TextSide(l, r, ta) && TextSide(r, l, tb)) {
          cmp = ta.Compare(tb);
      } else {
          Num a, b;
          if (!NumOperands(l, r, a, b, op, pos, true)) return;
          if (a.isInt && b.isInt) cmp = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
          else {
              double x = a.AsDouble(), y = b.AsDouble();
              if (x != x || y != y) {
                  l.SetInt(0);
                  return;
              }
              cmp = x < y ? -1 : x > y ? 1 : 0;
          }
      }
      bool res = op == L"<" ? cmp < 0 : op == L"<=" ? cmp <= 0 : op == L">" ? cmp > 0 : cmp >= 0;
      l.SetInt(res ? 1 : 0);
  }

  // ----- grammar ------------------------------------------------------------
  void ParseExpr(Val& out)
  {
      if (!Enter()) return;
      ParseTernary(out);
      Leave();
  }

  void ParseTernary(Val& out)
  {
      ParseOr(out);
      if (m_rc || !IsOp(L"?")) return;
      Next();
      bool eval = m_eval, take = eval && Truth(out);
      Val a, b;
      m_eval = eval && take;
      ParseExpr(a);
      Expect(L":");
      m_eval = eval && !take;
      ParseExpr(b);
      m_eval = eval;
      if (eval) out = take ? a : b;
  }

  void ParseOr(Val& out)
  {
      ParseAnd(out);
      while (!m_rc && IsOp(L"||")) {
          Next();
          bool eval = m_eval, left = eval && Truth(out);
          Val r;
          m_eval = eval && !left;
          ParseAnd(r);
          m_eval = eval;
          if (eval) out.SetInt(left || Truth(r) ? 1 : 0);
      }
  }

  void ParseAnd(Val& out)
  {
      ParseEquality(out);
      while (!m_rc && IsOp(L"&&")) {
          Next();
          bool eval = m_eval, left = eval && Truth(out);
          Val r;
          m_eval = eval && left;
          ParseEquality(r);
          m_eval = eval;
          if (eval) out.SetInt(left && Truth(r) ? 1 : 0);
      }
  }

  void ParseEquality(Val& out)
  {
      ParseRelational(out);
      while (!m_rc && (IsOp(L"==") || IsOp(L"!="))) {
          bool negate = IsOp(L"!=");
          int pos = m_tok.pos;
          Next();
          Val r;
          ParseRelational(r);
          if (m_eval && !m_rc) Equal(out, r, negate, pos);
      }
  }

  void ParseRelational(Val& out)
  {
      ParseAdditive(out);
      while (!m_rc && (IsOp(L"<") || IsOp(L"<=") || IsOp(L">") || IsOp(L">="))) {
          Qz_WString op = m_tok.text;
          int pos = m_tok.pos;
          Next();
          Val r;
          ParseAdditive(r);
          if (m_eval && !m_rc) Order(out, r, op, pos);
      }
  }

  void ParseAdditive(Val& out)
  {
      ParseMultiplicative(out);
      while (!m_rc && (IsOp(L"+") || IsOp(L"-"))) {
          wchar_t op = m_tok.text.GetAt(0);
          int pos = m_tok.pos;
          Next();
          Val r;
          ParseMultiplicative(r);
          if (m_eval && !m_rc) Arith(out, r, op, pos);
      }
  }

  void ParseMultiplicative(Val& out)
  {
      ParseUnary(out);
      while (!m_rc && (IsOp(L"*") || IsOp(L"/") || IsOp(L"%"))) {
          wchar_t op = m_tok.text.GetAt(0);
          int pos = m_tok.pos;
          Next();
          Val r;
          ParseUnary(r);
          if (m_eval && !m_rc) Arith(out, r, op, pos);
      }
  }

  void ParseUnary(Val& out)
  {
      if (!(IsOp(L"!") || IsOp(L"-") || IsOp(L"+"))) {
          ParsePostfix(out);
          return;
      }
      wchar_t op = m_tok.text.GetAt(0);
      int pos = m_tok.pos;
      if (!Enter()) return;
      Next();
      ParseUnary(out);
      Leave();
      if (!m_eval || m_rc) return;
      if (op == L'!') {
          out.SetInt(Truth(out) ? 0 : 1);
          return;
      }
      Num n;
      if (!ToNum(out, n, false)) {
          wchar_t opText[2] = {op, 0};
          FailAt(QZ_EXPR_ERR_TYPE, pos, L"'%s' needs a number (or a text that reads as one)", opText);
          return;
      }
      out.obj = nullptr;
      if (n.isInt) SetNumber(out.v, op == L'-' ? -n.i : n.i);
      else out.v.SetDouble(op == L'-' ? -n.d : n.d);
  }

  void ParsePostfix(Val& out)
  {
      ParsePrimary(out);
      while (!m_rc && (IsOp(L".") || (m_script && IsOp(L"[")))) {
          int pos = m_tok.pos;
          if (IsOp(L"[")) {
              Next();
              Val index;
              ParseExpr(index);
              Expect(L"]");
              if (m_eval && !m_rc) IndexValue(out, index, pos);
              continue;
          }
          Next();
          if (m_tok.kind != T_NAME) {
              FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"A member name is expected after '.'");
              return;
          }
          Qz_WString member = m_tok.text;
          Next();
          if (IsOp(L"(")) {
              Qz_VariantList args;
              ParseArgs(args);
              if (m_eval && !m_rc) CallMethod(out, member, args, pos);
          } else if (m_eval) {
              GetMember(out, member, pos);
          }
      }
  }

  // "(" arguments ")": every argument evaluated (when evaluating).
  void ParseArgs(Qz_VariantList& args)
  {
      Expect(L"(");
      if (IsOp(L")")) {
          Next();
          return;
      }
      while (!m_rc) {
          Val a;
          ParseExpr(a);
          if (m_rc) return;
          if (a.obj) {
              Qz_Variant o;
              o.SetObject(a.obj);
              args.Add(o);
          } else args.Add(a.v);
          if (IsOp(L",")) {
              Next();
              continue;
          }
          Expect(L")");
          return;
      }
  }

  void GetMember(Val& out, const Qz_WString& member, int pos)
  {
      if (!out.obj && m_script && ValueMember(out, member, nullptr, pos)) return;
      if (!out.obj) {
          FailAt(QZ_EXPR_ERR_TYPE, pos, L"The value before '.%s' is not an object", member.GetString());
          return;
      }
      Qz_Variant value;
      int rc = out.obj->GetProperty(member, nullptr, value);
      if (rc == 0) {
          out.Set(value);
          return;
      }
      if (rc == (int)QZ_ERR_UNKNOWN_NAME) {
          Qz_ExprObject* child = m_ctx ? m_ctx->FindMember(out.obj, member) : nullptr;
          if (child) {
              out.SetObj(child);
              return;
          }
          FailAt(QZ_EXPR_ERR_NAME, pos, L"Unknown property '%s'", member.GetString());
          return;
      }
      Qz_WString t;
      t.Format(L"Reading '%s' failed (code 0x%08X)", member.GetString(), (UINT)rc);
      FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
  }

  // The dataset methods that change the dataset or its cursor.
  static bool ChangesData(Qz_ExprObject* obj, const Qz_WString& method)
  {
      static const wchar_t* const kChanging[] = {L"SetColumn", L"AddRow",    L"InsertRow",
                                                 L"DeleteRow", L"ClearData", L"SetRowPos"};
      if (!dynamic_cast<Qz_ExprDataset*>(obj)) return false;
      for (const wchar_t* m : kChanging) {
          if (method.CompareNoCase(m) == 0) return true;
      }
      return false;
  }

  void CallMethod(Val& out, const Qz_WString& method, Qz_VariantList& args, int pos)
  {
      if (!out.obj && m_script && ValueMember(out, method, &args, pos)) return;
      if (!out.obj) {
          FailAt(QZ_EXPR_ERR_TYPE, pos, L"The value before '.%s()' is not an object", method.GetString());
          return;
      }
      if (ChangesData(out.obj, method) && !(m_ctx && m_ctx->AllowsDataChanges())) {
          FailAt(QZ_EXPR_ERR_UNAVAILABLE, pos, L"'%s' changes data, which an expression here cannot",
                 method.GetString());
          return;
      }
      const _EXPR_OBJMETHOD_INFO* info = out.obj->FindObjMethodInfo(method);
      std::vector<Qz_WString> params = ParamNames(info);
      if (!RowArgsAreNumbers(method, params, args, pos)) return;
      Qz_Variant result;
      int rc = out.obj->CallMethod(method, &args, result);
      if (rc == 0) {
          out.Set(result);
          return;
      }
      if (rc == (int)QZ_ERR_UNKNOWN_NAME) {
          FailAt(QZ_EXPR_ERR_NAME, pos, L"Unknown method '%s'", method.GetString());
          return;
      }
      Qz_WString t;
      if (rc == (int)QZ_ERR_ARGCOUNT) t.Format(L"Wrong number of arguments for '%s'", method.GetString());
      else if (rc == (int)QZ_ERR_INDEX)
          t.Format(L"The method '%s' refused its arguments (%s)", method.GetString(), ArgsText(params, args).GetString());
      else t.Format(L"The method '%s' failed (code 0x%08X)", method.GetString(), (UINT)rc);
      FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
  }

  // The parameter names of a method's usage text ("GetColumn(nRow,strCol)").
  static std::vector<Qz_WString> ParamNames(const _EXPR_OBJMETHOD_INFO* info)
  {
      std::vector<Qz_WString> names;
      const wchar_t* p = info && info->usage ? wcschr(info->usage, L'(') : nullptr;
      while (p && *p && *p != L')') {
          ++p;
          const wchar_t* end = p;
          while (*end && *end != L',' && *end != L')') ++end;
          Qz_WString name(p, (int)(end - p));
          name.Trim();
          if (!name.IsEmpty()) names.push_back(name);
          p = end;
      }
      return names;
  }

  static bool IsNumberValue(const Qz_Variant& v)
  {
      switch (v.GetType()) {
      case QZ_VT_INT:
      case QZ_VT_CURRENCY: return true;
      case QZ_VT_DOUBLE: return isfinite(v.ToDouble()) != 0;
      case QZ_VT_STRING: {
          Qz_WString t(v.GetStr());
          t.Trim();
          return t.IsNumber() != 0;
      }
      default: return false;
      }
  }

  // A row argument (a parameter named for a row, "nRow") that is not a
  // number fails the call with its name, instead of reading as row 0.
  bool RowArgsAreNumbers(const Qz_WString& method, const std::vector<Qz_WString>& params, Qz_VariantList& args, int pos)
  {
      for (size_t i = 0; i < params.size() && (int)i < args.Count(); ++i) {
          const Qz_WString& p = params[i];
          if (p.GetLength() < 4 || p.GetAt(0) != L'n' || p.Find(L"Row") < 0) continue;
          const Qz_Variant& v = *args.GetItem((int)i);
          if (IsNumberValue(v)) continue;
          Qz_WString t;
          t.Format(L"The row argument %s of '%s' is not a number: '%s'", p.GetString(), method.GetString(),
                   v.ToString().GetString());
          FailAt(QZ_EXPR_ERR_TYPE, pos, L"%s", t.GetString());
          return false;
      }
      return true;
  }

  static Qz_WString ArgsText(const std::vector<Qz_WString>& params, Qz_VariantList& args)
  {
      Qz_WString t;
      for (int i = 0; i < args.Count(); ++i) {
          if (i) t.Append(L", ");
          if ((size_t)i < params.size()) {
              t.Append(params[i]);
              t.Append(L'=');
          }
          t.Append(args.GetItem(i)->ToString());
      }
      return t;
  }

  void ParsePrimary(Val& out)
  {
      if (m_rc) return;
      if (m_script && ParseScriptPrimary(out)) return;
      switch (m_tok.kind) {
      case T_NUM:
      case T_STR: {
          if (m_tok.kind == T_NUM) out.Set(m_tok.num);
          else out.v.SetStr(m_tok.text);
          Next();
          return;
      }
      case T_NAME: ParseName(out); return;
      case T_OP:
          if (IsOp(L"(")) {
              Next();
              ParseExpr(out);
              Expect(L")");
              return;
          }
          FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"Unexpected '%s'", m_tok.text.GetString());
          return;
      default: FailAt(QZ_EXPR_ERR_SYNTAX, m_tok.pos, L"The expression ends too early"); return;
      }
  }

  void ParseName(Val& out)
  {
      Qz_WString name = m_tok.text;
      int pos = m_tok.pos;
      Next();
      if (name == L"true" || name == L"false") {
          out.SetInt(name == L"true" ? 1 : 0);
          return;
      }
      if (name == L"null") {
          out.v.SetNull();
          out.obj = nullptr;
          return;
      }
      if (IsOp(L"(")) {
          ParseCall(out, name, pos);
          return;
      }
      if (!m_eval) return;
      Qz_Variant value;
      Qz_ExprObject* obj = nullptr;
      int found = m_ctx ? m_ctx->ResolveName(name, value, obj) : 0;
      if (found < 0) {
          FailAt(found, pos, L"Looking up '%s' passed too many parent contexts (a context is its own parent)",
                 name.GetString());
          return;
      }
      if (!found) {
          FailAt(QZ_EXPR_ERR_NAME, pos, L"Unknown name '%s'", name.GetString());
          return;
      }
      if (obj) out.SetObj(obj);
      else out.Set(value);
  }

  // ----- calls --------------------------------------------------------------
  void ParseCall(Val& out, const Qz_WString& name, int pos)
  {
      if (m_script && IsScriptFunction(name)) {  // a script's own function comes first
          Qz_VariantList args;
          ParseArgs(args);
          if (!m_eval || m_rc) return;
          Qz_Variant result;
          Qz_WString err;
          int rc = m_ctx->CallFunction(name, args, result, err);
          if (rc < 0) FailAt(rc, pos, L"%s", err.IsEmpty() ? L"The function failed" : err.GetString());
          if (!m_rc) out.Set(result);
          return;
      }
      if (name == L"iif") {
          ParseIif(out, pos);
          return;
      }
      if (name == L"decode") {
          ParseDecode(out, pos);
          return;
      }
      if (name == L"sum" || name == L"avg" || name == L"min" || name == L"max") {
          ParseAggregate(out, name, pos);
          return;
      }
      Qz_VariantList args;
      ParseArgs(args);
      if (!m_eval || m_rc) return;
      Qz_Variant result;
      int rc = CallBuiltin(name, args, result, pos);
      if (rc == QZ_EXPR_ERR_NAME && !m_rc) {
          Qz_WString err;
          rc = m_ctx ? m_ctx->CallFunction(name, args, result, err) : QZ_EXPR_ERR_NAME;
          if (rc == QZ_EXPR_ERR_NAME) FailAt(rc, pos, L"Unknown function '%s'", name.GetString());
          else if (rc < 0) FailAt(rc, pos, L"%s", err.IsEmpty() ? L"The function failed" : err.GetString());
      }
      if (!m_rc) out.Set(result);
  }

  // iif(cond, a, b): only the chosen side is evaluated.
  void ParseIif(Val& out, int pos)
  {
      Expect(L"(");
      Val cond, a, b;
      ParseExpr(cond);
      bool eval = m_eval, take = eval && Truth(cond);
      ExpectArgSep(L"iif", 3, pos);
      m_eval = eval && take;
      ParseExpr(a);
      ExpectArgSep(L"iif", 3, pos);
      m_eval = eval && !take;
      ParseExpr(b);
      m_eval = eval;
      ExpectArgEnd(L"iif", 3, pos);
      if (eval && !m_rc) out = take ? a : b;
  }

  // decode(v, k1, r1, ..., default): the result of the first key equal to
  // v; the default (or empty) when none is. Only that result is evaluated.
  void ParseDecode(Val& out, int pos)
  {
      Expect(L"(");
      Val v;
      ParseExpr(v);
      ExpectArgSep(L"decode", 3, pos);
      bool eval = m_eval, matched = false;
      Val result;
      int count = 1;
      while (!m_rc) {
          Val key;
          m_eval = eval && !matched;
          ParseExpr(key);
          ++count;
          if (m_rc) break;
          if (!IsOp(L",")) {  // the default
              if (count < 3) ExpectArgSep(L"decode", 3, pos);
              if (eval && !matched) result = key;
              break;
          }
          Next();
          bool hit = false;
          if (eval && !matched) {
              Val test = v;
              Equal(test, key, false, pos);
              hit = !m_rc && test.v.ToInteger() == 1;
          }
          Val r;
          m_eval = eval && hit;
          ParseExpr(r);
          ++count;
          if (hit) {
              matched = true;
              result = r;
          }
          if (!IsOp(L",")) break;
          Next();
      }
      m_eval = eval;
      Expect(L")");
      if (eval && !m_rc) out = result;
  }

  // sum(col), avg(col), min(col), max(col) over the default dataset: a bare
  // column id is the column itself, any other argument gives its id.
  void ParseAggregate(Val& out, const Qz_WString& name, int pos)
  {
      Expect(L"(");
      Qz_WString col;
      Mark m = Save();
      if (m_tok.kind == T_NAME) {
          Qz_WString id = m_tok.text;
          Next();
          if (IsOp(L")")) col = id;
          else Restore(m);
      }
      if (col.IsEmpty() && !IsOp(L")")) {
          Val a;
          ParseExpr(a);
          if (m_eval && !m_rc) col = a.v.ToString();
      } else if (col.IsEmpty()) {
          FailAt(QZ_EXPR_ERR_CALL, pos, L"'%s' needs a column", name.GetString());
      }
      ExpectArgEnd(name, 1, pos);
      if (!m_eval || m_rc) return;
      Qz_DatasetCtx* dctx = dynamic_cast<Qz_DatasetCtx*>(m_ctx);
      Qz_Dataset* ds = dctx ? dctx->GetDefaultDataset() : nullptr;
      int kind = name == L"sum" ? Qz_ExprDataset::AGG_SUM : name == L"avg" ? Qz_ExprDataset::AGG_AVG
                 : name == L"min" ? Qz_ExprDataset::AGG_MIN : Qz_ExprDataset::AGG_MAX;
      if (!ds || Qz_ExprDataset::AggregateColumn(*ds, col, kind, out.v) != 0) {
          FailAt(QZ_EXPR_ERR_NAME, pos, L"No column '%s' to aggregate", col.GetString());
          return;
      }
      out.obj = nullptr;
  }

  void ExpectArgSep(const wchar_t* fn, int n, int pos)
  {
      if (m_rc) return;
      if (!IsOp(L",")) {
          if (IsOp(L")")) ArgCountError(fn, n, pos);
          else Expect(L",");
          return;
      }
      Next();
  }
  void ExpectArgEnd(const wchar_t* fn, int n, int pos)
  {
      if (m_rc) return;
      if (IsOp(L",")) ArgCountError(fn, n, pos);
      else Expect(L")");
  }
  void ArgCountError(const wchar_t* fn, int n, int pos)
  {
      Qz_WString t;
      t.Format(L"'%s' takes %d argument%s", fn, n, n == 1 ? L"" : L"s");
      FailAt(QZ_EXPR_ERR_CALL, pos, L"%s", t.GetString());
  }

  // The built-in functions; QZ_EXPR_ERR_NAME (nothing set) for other names.
  int CallBuiltin(const Qz_WString& name, Qz_VariantList& args, Qz_Variant& r, int pos);

  const wchar_t* m_text;
  int m_len = (int)wcslen(m_text);
  int m_pos = 0;
  int m_prevEnd = 0;      // where the token before the current one ended
  bool m_script = false;  // the statement tokens and the comments of scripts
  const TokenCache* m_cache = nullptr;  // the current text's tokens, when read before
  Token m_tok;
  Qz_ScriptContext* m_ctx;
  bool m_eval = true;
  int m_depth = 0;
  int m_rc = 0;
  Qz_WString m_err;
};

}  // namespace qz_engine
