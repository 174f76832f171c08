// Qz_Script: the functions and includes of a script text.
//
// The scanner skips strings ('...' and "..." with backslash escapes) and
// comments (// to the line's end, /* ... */), counts lines, and tracks the
// braces; "function" followed by a name, a parameter list and "{" starts a
// function, whose end is the brace that closes that "{". Text it cannot
// read (an unclosed string or comment, unbalanced braces) ends the listing
// there without an error.
#include "qz/QzScriptLib.h"

namespace {
bool IsIdentStart(wchar_t c) { return c == L'_' || c == L'$' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c >= 0x80; }
bool IsIdentChar(wchar_t c) { return IsIdentStart(c) || (c >= L'0' && c <= L'9'); }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xA0 || c == 0xFEFF; }

class Scanner {
 public:
  Scanner(const wchar_t* text, int len) : p_(text), end_(text + len), line_(1) {}

  // Skips blanks and comments; answers false at the end.
  bool SkipSpace()
  {
    while (p_ < end_) {
      if (*p_ == L'\n') {
        ++line_;
        ++p_;
      } else if (IsBlank(*p_)) {
        ++p_;
      } else if (*p_ == L'/' && p_ + 1 < end_ && p_[1] == L'/') {
        while (p_ < end_ && *p_ != L'\n') ++p_;
      } else if (*p_ == L'/' && p_ + 1 < end_ && p_[1] == L'*') {
        p_ += 2;
        while (p_ < end_ && !(*p_ == L'*' && p_ + 1 < end_ && p_[1] == L'/')) {
          if (*p_ == L'\n') ++line_;
          ++p_;
        }
        p_ = p_ < end_ ? p_ + 2 : end_;
      } else {
        return true;
      }
    }
    return false;
  }
  void SkipString()
  {
    wchar_t q = *p_++;
    while (p_ < end_ && *p_ != q && *p_ != L'\n') {
      if (*p_ == L'\\' && p_ + 1 < end_) ++p_;
      ++p_;
    }
    if (p_ < end_ && *p_ == q) ++p_;
  }
  // Steps over an identifier; true when it is the word "function".
  bool SkipIdentIsFunction()
  {
    const wchar_t* s = p_;
    while (p_ < end_ && IsIdentChar(*p_)) ++p_;
    return p_ - s == 8 && wcsncmp(s, L"function", 8) == 0;
  }
  Qz_WString Ident()
  {
    const wchar_t* s = p_;
    while (p_ < end_ && IsIdentChar(*p_)) ++p_;
    return Qz_WString(s, (int)(p_ - s));
  }
  bool AtLineStart() const
  {
    const wchar_t* q = p_;
    while (q > begin_ && (q[-1] == L' ' || q[-1] == L'\t')) --q;
    return q == begin_ || q[-1] == L'\n';
  }

  const wchar_t* p_;
  const wchar_t* end_;
  const wchar_t* begin_ = nullptr;
  int line_;
};

// "#include" and its quoted text, from the "#".
bool ReadInclude(Scanner& s, Qz_WString& out)
{
  static const wchar_t kWord[] = L"#include";
  const int n = 8;
  if (s.end_ - s.p_ < n || wcsncmp(s.p_, kWord, n) != 0) return false;
  const wchar_t* q = s.p_ + n;
  while (q < s.end_ && (*q == L' ' || *q == L'\t')) ++q;
  if (q >= s.end_ || (*q != L'"' && *q != L'\'')) return false;
  wchar_t quote = *q++;
  const wchar_t* start = q;
  while (q < s.end_ && *q != quote && *q != L'\n') ++q;
  if (q >= s.end_ || *q != quote) return false;
  out.Set(start, (int)(q - start));
  s.p_ = q + 1;
  return true;
}

struct Open {
  int depth;
  int index;  // into the function list
};
}  // namespace

// ---------------------------------------------------------------------------

Qz_ScriptFuncList::Qz_ScriptFuncList() {}
Qz_ScriptFuncList::~Qz_ScriptFuncList() { Clear(); }
Qz_ScriptFuncList::Qz_ScriptFuncList(const Qz_ScriptFuncList& other) { *this = other; }
Qz_ScriptFuncList& Qz_ScriptFuncList::operator=(const Qz_ScriptFuncList& other)
{
  if (this == &other) return *this;
  Clear();
  for (int i = 0; i < other.Count(); ++i) Add(*other.GetItem(i));
  return *this;
}
const Qz_ScriptFunc* Qz_ScriptFuncList::GetItem(int i) const { return (const Qz_ScriptFunc*)m_items.GetItem(i); }
int Qz_ScriptFuncList::Find(const wchar_t* name) const
{
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->name == name) return i;
  return -1;
}
int Qz_ScriptFuncList::Add(const Qz_ScriptFunc& f) { return m_items.Add(new Qz_ScriptFunc(f)); }
void Qz_ScriptFuncList::Clear()
{
  for (int i = 0; i < m_items.Count(); ++i) delete (Qz_ScriptFunc*)m_items.GetItem(i);
  m_items.Clear();
}

// ---------------------------------------------------------------------------

Qz_Script::Qz_Script() : m_pContext(nullptr), m_nCodePage(0) {}
Qz_Script::~Qz_Script() {}

void Qz_Script::Clear()
{
  m_strSource.Empty();
  m_strName.Empty();
  m_pContext = nullptr;
  m_funcs.Clear();
  m_includes.RemoveAll();
}

int Qz_Script::Parse(const wchar_t* text, const wchar_t* scriptName, void* context)
{
  Qz_WString src(text ? text : L"");
  Qz_WString name(scriptName ? scriptName : L"");
  Clear();
  m_strSource = src;
  m_strName = name;
  m_pContext = context;

  Scanner s(m_strSource.GetString(), m_strSource.GetLength());
  s.begin_ = m_strSource.GetString();
  int depth = 0;
  Open open[64];
  int opened = 0;
  // A function head seen, waiting for its "{".
  int pending = -1;
  while (s.SkipSpace()) {
    wchar_t c = *s.p_;
    if (c == L'"' || c == L'\'') {
      s.SkipString();
    } else if (c == L'#' && s.AtLineStart()) {
      Qz_WString inc;
      if (ReadInclude(s, inc)) m_includes.Add(inc);
      else ++s.p_;
    } else if (IsIdentStart(c)) {
      int line = s.line_;
      if (!s.SkipIdentIsFunction()) continue;
      if (!s.SkipSpace() || !IsIdentStart(*s.p_)) continue;  // an unnamed function
      Qz_ScriptFunc f;
      f.name = s.Ident();
      f.startLine = line;
      if (!s.SkipSpace() || *s.p_ != L'(') continue;
      ++s.p_;
      bool closed = false;
      while (s.SkipSpace()) {
        if (*s.p_ == L')') {
          ++s.p_;
          closed = true;
          break;
        }
        if (IsIdentStart(*s.p_)) f.params.Add(s.Ident());
        else ++s.p_;  // "," and anything else
      }
      if (!closed) break;
      if (!s.SkipSpace() || *s.p_ != L'{') continue;
      f.endLine = 0;
      pending = m_funcs.Add(f);
    } else if (c == L'{') {
      ++depth;
      if (pending >= 0 && opened < 64) open[opened++] = Open{depth, pending};
      pending = -1;
      ++s.p_;
    } else if (c == L'}') {
      if (opened > 0 && open[opened - 1].depth == depth) {
        const Qz_ScriptFunc* done = m_funcs.GetItem(open[opened - 1].index);
        const_cast<Qz_ScriptFunc*>(done)->endLine = s.line_;
        --opened;
      }
      if (depth > 0) --depth;
      ++s.p_;
    } else {
      ++s.p_;
    }
  }
  // Functions left open end at the last line (a final line break starts
  // no line of its own).
  int last = s.line_;
  int len = m_strSource.GetLength();
  if (last > 1 && len > 0 && m_strSource.GetAt(len - 1) == L'\n') --last;
  for (int i = 0; i < opened; ++i) const_cast<Qz_ScriptFunc*>(m_funcs.GetItem(open[i].index))->endLine = last;
  return 0;
}
