/*
 * Builds the member list and the call tip for the script pane of the designer. CollectMembers
 * reads the word that ends at the caret and takes one of three ways: no word, a "." or a started
 * word; each fills m_candidates, the one list they share. An object written as a dotted chain goes
 * through CollectDottedChain, BuildObjectPath and LookupObject, which turn the pane's words into
 * an entry of the object list or a live tab page. FindParameterInfo works from the open
 * parenthesis before the caret and leaves the search for the callee to FindCallTip. Pane positions
 * count bytes while the names are wide strings, so lengths are converted before they are mixed.
 */
#include "NxdCompletion.h"

#include <Scintilla.h>
#include <Scintilla320.h>

#include <wctype.h>

#include <algorithm>

namespace {

LRESULT Sci(CSciTE& pane, UINT msg, WPARAM w = 0, LPARAM l = 0) { return pane.Send(msg, w, l); }

std::wstring Wide(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

std::wstring Wide(const CString& text) { return std::wstring((LPCWSTR)text, (size_t)text.GetLength()); }

// The first call measures and the second fills the buffer. A count of zero or less, or a failed
// conversion, gives an empty string.
std::wstring Decode(const char* bytes, int count, UINT codePage) {
  if (count <= 0) return std::wstring();
  int n = ::MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
  std::wstring text(n > 0 ? (size_t)n : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(codePage, 0, bytes, count, &text[0], n);
  return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && _wcsnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool EqualNoCase(const Qz_WString& a, const std::wstring& b) { return EqualNoCase(Wide(a.GetString()), b); }

bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// isn't replaced again. An empty search text would match at each position and never end, hence the
// early return.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Scripts write "Div0.Button0" while the object list knows the same object as "Div0::Button0";
// paths have to pass through here before they are compared with GetPath or given to FindByPath.
std::wstring Colons(std::wstring path) {
  ReplaceAll(path, L".", L"::");
  return path;
}

// Property tables leave out their hidden rows.
bool HiddenType(int type) { return type == QZ_VT_HIDDEN; }

// Compares the type held by the wrapper, not the entry's TypeName, so an entry without a wrapper
// (null, the form, a dataset) never matches.
bool IsType(const Qz_NxdCompItem* e, const wchar_t* type) {
  Qz_ComponentWrapper* w = e ? e->GetWrapper() : nullptr;
  return w && w->GetType().CompareNoCase(type) == 0;
}

bool IsTabEntry(const Qz_NxdCompItem* e) { return IsType(e, L"qzTab") || IsType(e, L"qzMultiLineTab"); }

// The types whose members include the container's.
bool IsContainerType(const Qz_NxdCompItem* e) {
  if (!e) return false;
  if (e->Kind == NXD_OBJ_FORM) return true;
  for (const wchar_t* t : {L"Div", L"Tab", L"QzMultiTab", L"MultiLineTab", L"Form"})
    if (e->TypeName.CompareNoCase(t) == 0) return true;
  return false;
}

// The kind alone is enough for the form itself; an entry of another kind counts as well when its
// type name is "Form".
bool IsFormType(const Qz_NxdCompItem* e) {
  return e && (e->Kind == NXD_OBJ_FORM || e->TypeName.CompareNoCase(L"Form") == 0);
}

// Upper bound for the loops over tab pages. They normally stop earlier, at the first index without
// a page.
const int kMaxPages = 1024;

}  // namespace

// ---------------------------------------------------------------------------
// Candidates

int NxdCandidateList::Add(const std::wstring& text, int kind) {
  // m_texts decides whether a text is new and must stay in step with m_items. A text added twice
  // keeps its first place and its first kind, so the order in which the sources are called decides
  // what a shared name is shown as.
  if (text.empty() || !m_texts.insert(text).second) return 0;
  m_items.push_back(NxdCandidate{text, kind});
  return 1;
}

// The set is asked first, so the list isn't walked for a text it doesn't hold. Indexes from Find
// that lie behind the removed row are stale afterwards.
void NxdCandidateList::Remove(const std::wstring& text) {
  if (!m_texts.erase(text)) return;
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const NxdCandidate& c) { return c.text == text; }),
                m_items.end());
}

void NxdCandidateList::Clear() {
  m_items.clear();
  m_texts.clear();
}

// Compares exactly, with case, as the duplicate check in Add does; -1 when the text isn't listed.
int NxdCandidateList::Find(const std::wstring& text) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].text == text) return (int)i;
  return -1;
}

// ---------------------------------------------------------------------------
// Plain helpers

int NxdPrefixMatch(const std::wstring& text, const std::wstring& prefix) {
  // An empty prefix fits any text; this is how callers ask a source for all its rows.
  if (prefix.empty()) return 1;
  return text.size() >= prefix.size() && _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Strips blanks, tabs and line ends on both sides, since the pane may return a word together with
// the blanks next to it. A word of blanks alone comes back as it was, not as an empty string.
std::wstring NxdTrimWord(const std::wstring& word) {
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
  size_t first = 0, last = word.size();
  while (first < last && blank(word[first])) ++first;
  if (first == last) return word;
  while (last > first && blank(word[last - 1])) --last;
  return word.substr(first, last - first);
}

// Looks at the first "//" and the first quoted text of the line; column is a byte offset in it. In
// a="b.c" with column 5 the quotes are at 2 and 6, and since 6 >= 5 the column is inside. A quote
// that isn't closed reaches to the end of the line.
int NxdIsInCommentOrString(const std::string& line, long column) {
  size_t comment = line.find("//");
  if (comment != std::string::npos && (long)comment < column) return 1;
  size_t quote = line.find('"');
  if (quote == std::string::npos || (long)quote >= column) return 0;
  size_t closing = line.find('"', quote + 1);
  return closing == std::string::npos || (long)closing >= column;
}

std::string NxdUtf8(const std::wstring& text) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

// Length in UTF-8 bytes, the unit of the pane's positions: a name with one "é" is one byte longer
// than its count of characters.
long NxdByteLength(const std::wstring& text) { return (long)NxdUtf8(text).size(); }

// Gives "Add(a,b)" for a function Add with the parameters a and b, and "Add()" for one without
// parameters.
std::wstring NxdScriptSignature(const Qz_ScriptFunc& f) {
  std::wstring text = Wide(f.name.GetString()) + L"(";
  for (int i = 0; i < f.params.Count(); ++i) {
    if (i) text += L",";
    text += Wide(f.params.GetItemNN(i).GetString());
  }
  return text + L")";
}

// Works out what to search for, what to put in its place and where the caret goes, without
// touching the pane. A context that begins with "." keeps the dot in the inserted text; for
// another context anchor moves up by one, and backOff with it.
NxdInsertion NxdComputeInsertion(const std::wstring& rowText, int kind, const std::wstring& contextText,
                                 const std::wstring& typedText, long anchor, long contextLength) {
  NxdInsertion r;
  const bool callable = (kind & 1) != 0;
  std::wstring insert = rowText;
  // Bit 0 of kind marks a row that can be called. Such a row loses its parameter list,
  // "MoveWindow(nLeft,nTop)" becoming "MoveWindow()", has the caret set back by one and asks for
  // the tip.
  if (callable) {
    size_t open = insert.find(L'(');
    if (open != std::wstring::npos && open >= 1) insert = insert.substr(0, open) + L"()";
  }
  long backOff = callable ? 1 : 0;
  std::wstring rest = contextText;
  if (contextText.empty() || contextText[0] != L'.') {
    ++backOff;
    ++anchor;
  } else {
    rest.erase(0, 1);
    insert = L"." + insert;
    // With nothing typed, the text that already stood behind the dot is kept: for the context
    // ".abc" the new name goes between the dot and "abc".
    if (typedText.empty()) insert += rest;
  }
  std::wstring search = contextText;
  // Reduces the context to what was really typed. ".abc" with "ab" typed loses "abc", leaves "."
  // and becomes ".ab"; a context without a dot is emptied here and becomes the typed text.
  if (!rest.empty() && !typedText.empty()) ReplaceAll(search, rest, L"");
  if (!typedText.empty()) search = search == L"." ? L"." + typedText : typedText;
  r.search = search;
  r.insert = insert;
  r.position = anchor - contextLength;
  // For "MoveWindow(nLeft,nTop)" as a callable row, "Mo" as context and typed text, anchor 20 and
  // length 2, anchor is now 21 and position 19. The insert has 12 bytes, so the caret is 12 + 21 -
  // 2 - 2 + 1 = 30, between the parentheses of a text that starts at 19.
  r.caret = NxdByteLength(insert) + anchor - contextLength - backOff + 1;
  r.showTip = callable ? 1 : 0;
  return r;
}

std::wstring NxdPaneWord(CSciTE& pane, long pos, long* start) {
  // Callers test start against -1 to tell that there was no word, so it is set before the early
  // returns. The position behind the last byte is out of range too.
  if (start) *start = -1;
  if (pos < 0 || pos >= pane.GetLength()) return std::wstring();
  CString word;
  long at = pane.GetWord(word, pos);
  if (at < 0) return std::wstring();
  if (start) *start = at;
  return Wide(word);
}

std::string NxdPaneBytes(CSciTE& pane, long start, long end) {
  if (end <= start) return std::string();
  // One byte more than the range, because SCI_GETTEXTRANGE writes a closing zero. Its result
  // doesn't count that zero, and the resize below drops it.
  std::string bytes((size_t)(end - start) + 1, '\0');
  Sci_TextRange range{};
  range.chrg.cpMin = start;
  range.chrg.cpMax = end;
  range.lpstrText = &bytes[0];
  long n = (long)Sci(pane, SCI_GETTEXTRANGE, 0, (LPARAM)&range);
  bytes.resize(n > 0 ? (size_t)n : 0);
  return bytes;
}

// ---------------------------------------------------------------------------
// List Members

int NxdCompletion::CollectMembers(CSciTE& pane, std::wstring& word, long& caret) {
  // The result is 0 just for a "." inside a comment or string; 1 doesn't promise that the list has
  // rows.
  m_candidates.Clear();
  caret = pane.GetCurrentPosition();
  const long line = (long)Sci(pane, SCI_LINEFROMPOSITION, caret);
  long wordAt = -1;
  // The word wanted ends before the caret, so the byte to the left is asked; at position 0 there
  // is none.
  std::wstring w = caret > 0 ? NxdPaneWord(pane, caret - 1, &wordAt) : std::wstring();
  // Behind an "=" a new expression begins, so this is handled like an empty word and offers
  // everything.
  if (w == L"=") w.clear();
  w = NxdTrimWord(w);
  word = w;
  // Counted back from the caret by the bytes of the trimmed word. PrefixMembers starts its search
  // for a "." just left of this place.
  const long wordStart = caret - NxdByteLength(w);
  if (w.empty()) {
    AddBuiltinFunctions(L"");
    if (IsFormOrGlobalView()) {
      AddFormObjects(L"");
      AddContainerMembers(L"");
    }
    CollectScriptFunctions(L"", &pane);
    return 1;
  }
  if (w[0] == L'.') {
    const long lineStart = (long)Sci(pane, SCI_POSITIONFROMLINE, line);
    // Just the bytes up to the caret are passed. A string opened before the caret and closed after
    // it therefore looks unclosed and still counts as a string.
    if (NxdIsInCommentOrString(NxdPaneBytes(pane, lineStart, caret), caret - lineStart)) return 0;
    // The "." itself: the word's start past its leading blanks.
    long dot = wordAt;
    while (dot < caret && (char)Sci(pane, SCI_GETCHARAT, dot) != '.') ++dot;
    AfterDot(pane, dot, line);
    return 1;
  }
  PrefixMembers(pane, w, wordStart, caret, line);
  return 1;
}

void NxdCompletion::AfterDot(CSciTE& pane, long dotPos, long line) {
  std::vector<std::wstring> chain;
  // dotPos - 1 is the last byte of the name before the dot, from which the chain is read
  // leftwards.
  CollectDottedChain(pane, dotPos - 1, line, chain);
  std::wstring path = BuildObjectPath(chain);
  if (path.empty()) return;
  NxdObjectRef ref = LookupObject(path);
  if (!ref.IsNothing()) {
    ResolvedMembers(ref, path, L"");
    return;
  }
  // The name is no known entry or page. Entries whose parent path reads the same are still
  // offered, then the built-in functions marked with kind 1.
  AddChildObjects(nullptr, Colons(path), L"");
  AddBuiltinFunctions(L"", 1);
  if (chain.size() != 1) return;
  const std::wstring one = NxdTrimWord(chain[0]);
  // A lone "this" or "form" arrives here unchanged, since BuildObjectPath strips the word only
  // when something follows its dot.
  if (EqualNoCase(one, L"this") || EqualNoCase(one, L"form")) {
    if (IsFormOrGlobalView()) {
      AddFormObjects(L"");
      AddContainerMembers(L"");
    }
    return;
  }
  // A single unknown name may be the id of a protocol or a global dataset. The functions added
  // above are no members of either, so the list starts again and stays empty when neither is
  // found.
  m_candidates.Clear();
  if (!AddProtocolMembers(one, L"")) AddGlobalDatasetMembers(one);
}

// The members after a resolved object, in the order of the "." case.
void NxdCompletion::ResolvedMembers(const NxdObjectRef& ref, const std::wstring& path, const std::wstring& prefix) {
  // A page has no entry in the object list, so its children are found by the text of its path, and
  // its properties come from the live component.
  if (ref.page) {
    AddChildObjects(nullptr, Colons(path), prefix);
    AddTabPageProperties(ref.page, prefix);
    AddContainerMembers(prefix);
    return;
  }
  // Children go in first: should a child bear the name of a property, Add keeps it as a plain
  // name.
  AddChildObjects(ref.entry, L"", prefix);
  AddObjectMembers(ref.entry, prefix);
  if (IsContainerType(ref.entry) && IsFormOrGlobalView()) {
    AddContainerMembers(prefix);
    if (IsFormType(ref.entry)) AddFormObjects(prefix);
  }
}

// Offers what begins with the typed word. A "." to the left on the same line makes it a member of
// the object before that dot; otherwise it is a free name. In "Div0.But" the word starts at 5, the
// dot is found at 4 and the chain is read from 3.
void NxdCompletion::PrefixMembers(CSciTE& pane, const std::wstring& word, long wordStart, long caret, long line) {
  const long lineStart = (long)Sci(pane, SCI_POSITIONFROMLINE, line);
  long dot = -1;
  for (long pos = wordStart - 1; pos >= lineStart && pos >= 0; --pos) {
    std::wstring w = NxdTrimWord(NxdPaneWord(pane, pos));
    // What stands left of an assignment belongs to another expression, so its dots must not be
    // taken for this word's.
    if (w == L"=") break;
    if (w == L".") {
      dot = pos;
      break;
    }
  }
  if (dot >= 0) {
    std::vector<std::wstring> chain;
    CollectDottedChain(pane, dot - 1, line, chain);
    std::wstring path = BuildObjectPath(chain);
    // An empty path, when nothing readable precedes the dot, gives a reference to nothing and
    // leads to the last branch below.
    NxdObjectRef ref = path.empty() ? NxdObjectRef() : LookupObject(path);
    if (ref.entry) {
      AddObjectMembers(ref.entry, word);
      if (IsContainerType(ref.entry) && IsFormOrGlobalView()) {
        AddContainerMembers(word);
        if (IsFormType(ref.entry)) AddFormObjects(word);
      }
      // Children come last here, unlike in ResolvedMembers, so a name shared with a member keeps
      // the member's kind and place.
      AddChildObjects(ref.entry, L"", word);
    } else if (ref.page) {
      AddTabPageProperties(ref.page, word);
      AddContainerMembers(word);
      AddChildObjects(nullptr, Colons(path), word);
    } else {
      AddChildObjects(nullptr, Colons(path), word);
      AddBuiltinFunctions(word);
      // The path is tried as a protocol id just when no object or function has fitted.
      if (m_candidates.Count() == 0) AddProtocolMembers(path, word);
    }
    return;
  }
  // Words found in the text go in first as bare names. CollectScriptFunctions at the end swaps the
  // name of a script function for its signature, so that call has to stay behind this one.
  Qz_WStrList words = pane.AutoCompleteWord(CString(word.c_str()), caret, false);
  for (int i = 0; i < words.Count(); ++i) m_candidates.Add(Wide(words.GetItemNN(i).GetString()), NXD_CAND_NAME);
  if (m_pContext)
    if (CSciTE* xml = m_pContext->GetCompletionXmlPane())
      if (xml->m_hWnd) {
        // The caret position belongs to the script pane and means nothing in this one, so -1 is
        // passed instead.
        Qz_WStrList more = xml->AutoCompleteWord(CString(word.c_str()), -1, false);
        for (int i = 0; i < more.Count(); ++i) m_candidates.Add(Wide(more.GetItemNN(i).GetString()), NXD_CAND_NAME);
      }
  AddBuiltinFunctions(word);
  if (IsFormOrGlobalView()) AddContainerMembers(word);
  CollectScriptFunctions(word, &pane);
}

// ---------------------------------------------------------------------------
// Candidate sources

void NxdCompletion::AddFunctionTable(const _EXPR_FUNC_INFO* rows, int count, int kind, const std::wstring& prefix,
                                     int kindFieldOnly) {
  for (int i = 0; rows && i < count; ++i) {
    // In this mode the rows are chosen by their kind field alone and the prefix isn't looked at;
    // the one caller that sets it, AfterDot, passes an empty prefix.
    if (kindFieldOnly && rows[i].kind != 1) continue;
    std::wstring text = Wide(rows[i].signature ? rows[i].signature : rows[i].name);
    if (!kindFieldOnly && !NxdPrefixMatch(text, prefix)) continue;
    m_candidates.Add(text, kind);
  }
}

void NxdCompletion::AddTable(const _EXPR_OBJPROP_INFO* rows, int count, int kind, const std::wstring& prefix,
                             int skipIdName) {
  for (int i = 0; rows && i < count; ++i) {
    // Hidden rows are left out for all callers. skipIdName, set for protocol modules, also drops
    // rows with hidden contents and the Id and Name properties.
    if (HiddenType(rows[i].type) || (skipIdName && rows[i].type == QZ_VT_HIDDENCONTENTS)) continue;
    std::wstring name = Wide(rows[i].name);
    if (skipIdName && (EqualNoCase(name, L"Id") || EqualNoCase(name, L"Name"))) continue;
    if (NxdPrefixMatch(name, prefix)) m_candidates.Add(name, kind);
  }
}

void NxdCompletion::AddTable(const _EXPR_OBJMETHOD_INFO* rows, int count, int kind, const std::wstring& prefix) {
  for (int i = 0; rows && i < count; ++i) {
    std::wstring name = Wide(rows[i].name);
    if (!NxdPrefixMatch(name, prefix)) continue;
    std::wstring usage = Wide(rows[i].usage);
    // The prefix was tested against the bare name; the row shows the usage text with the
    // parameters when there is one.
    m_candidates.Add(usage.empty() ? name : usage, kind);
  }
}

// Adds the functions built into the script engine and then those of each extension module that has
// a wrapper. Without a context or a global object just the first group is added.
void NxdCompletion::AddBuiltinFunctions(const std::wstring& prefix, int kindFieldOnly) {
  int count = 0;
  const _EXPR_FUNC_INFO* rows = Qz_ExprObject::GetIntFuncMap(&count);
  AddFunctionTable(rows, count, NXD_CAND_FUNCTION, prefix, kindFieldOnly);
  Qz_PlatformGlobal* global = m_pContext ? m_pContext->GetCompletionGlobal() : nullptr;
  for (int i = 0; global && i < global->GetExtModuleCount(); ++i) {
    Qz_ExtModule* module = global->GetExtModule(i);
    if (!module || !module->wrapper) continue;
    AddFunctionTable(module->wrapper->GetFuncMap(), module->wrapper->GetFuncCount(), NXD_CAND_FUNCTION, prefix,
                     kindFieldOnly);
  }
}

void NxdCompletion::AddFormObjects(const std::wstring& prefix) {
  if (NxdPrefixMatch(L"this", prefix)) m_candidates.Add(L"this", NXD_CAND_NAME);
  Qz_NxdCompList* objects = Objects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    Qz_NxdCompItem* e = objects->GetAt(i);
    // A path with "::" in it belongs to something inside a container. Here just the top level is
    // offered, as the rest is reached through its container.
    if (!e || e->GetPath().Find(L"::") >= 0) continue;
    std::wstring name = Wide(e->Name.GetString());
    if (NxdPrefixMatch(name, prefix)) m_candidates.Add(name, NXD_CAND_NAME);
  }
}

// Adds what lies directly in a container, given as an entry or, for a tab page, as a path with
// "::". Tab pages are read from the live component because they aren't found as entries; the other
// children are found by comparing paths.
void NxdCompletion::AddChildObjects(Qz_NxdCompItem* object, const std::wstring& path, const std::wstring& prefix) {
  Qz_NxdCompList* objects = Objects();
  if (!objects) return;
  if (object) {
    const bool tab = IsType(object, L"qzTab"), multi = IsType(object, L"qzMultiLineTab");
    if (tab || multi)
      for (int i = 0; i < kMaxPages; ++i) {
        Qz_Component* page = NxdGetContainerPage(object->GetComponent(), i);
        if (!page) break;
        std::wstring name = Wide(page->GetID().GetString());
        if (tab || NxdPrefixMatch(name, prefix)) m_candidates.Add(name, NXD_CAND_NAME);
      }
  }
  const std::wstring parent = object ? Wide(object->GetPath().GetString()) : path;
  for (int i = 0; i < objects->Count(); ++i) {
    Qz_NxdCompItem* e = objects->GetAt(i);
    if (!e) continue;
    const std::wstring full = Wide(e->GetPath().GetString()), name = Wide(e->Name.GetString());
    const std::wstring tail = L"::" + name;
    // The path must end in "::" and the entry's own name, and what stands before that is its
    // parent. "Div0::Tab0::tab2::Button0" gives "Div0::Tab0::tab2"; a top-level "Button0" is
    // shorter than the tail and is passed over.
    if (full.size() <= tail.size() || full.compare(full.size() - tail.size(), tail.size(), tail) != 0) continue;
    if (!EqualNoCase(full.substr(0, full.size() - tail.size()), parent)) continue;
    if (NxdPrefixMatch(name, prefix)) m_candidates.Add(name, NXD_CAND_NAME);
  }
}

void NxdCompletion::AddDatasetTables(const std::wstring& prefix) {
  AddTable(Qz_ExprDataset::PropTable().GetMap(), Qz_ExprDataset::PropTable().GetCount(), NXD_CAND_DATASET_PROPERTY,
           prefix, 0);
  AddTable(Qz_ExprDataset::MethodTable().GetMap(), Qz_ExprDataset::MethodTable().GetCount(),
           NXD_CAND_DATASET_METHOD, prefix);
}

// Takes the tables the entry itself reports. A dataset also gets the shared dataset tables; names
// found in both are listed once, because Add refuses repeats.
void NxdCompletion::AddObjectMembers(Qz_NxdCompItem* entry, const std::wstring& prefix) {
  if (!entry) return;
  _EXPR_OBJPROP_INFO* props = nullptr;
  _EXPR_OBJMETHOD_INFO* methods = nullptr;
  int count = 0;
  if (entry->GetPropertyTable(&props, &count)) AddTable(props, count, NXD_CAND_PROPERTY, prefix, 0);
  // Reset so that the property count can't be taken for a method count.
  count = 0;
  if (entry->GetMethodTable(&methods, &count)) AddTable(methods, count, NXD_CAND_METHOD, prefix);
  if (entry->Kind == NXD_OBJ_DATASET) AddDatasetTables(prefix);
}

// The counterpart of AddObjectMembers for an object that has no entry in the list; the caller says
// whether it is a dataset.
void NxdCompletion::AddMembersOfObject(Qz_ExprObject* object, int dataset, const std::wstring& prefix) {
  if (!object) return;
  AddTable(object->GetObjPropertyMap(), object->GetObjPropMapCount(), NXD_CAND_PROPERTY, prefix, 0);
  AddTable(object->GetObjMethodMap(), object->GetObjMethodMapCount(), NXD_CAND_METHOD, prefix);
  if (dataset) AddDatasetTables(prefix);
}

void NxdCompletion::AddTabPageProperties(Qz_Component* page, const std::wstring& prefix) {
  if (page) AddTable(page->GetObjPropertyMap(), page->GetObjPropMapCount(), NXD_CAND_PROPERTY, prefix, 0);
}

// Has two modes. With lookup set, prefix is a whole function name, nothing is added and the result
// is its signature, or empty when there is none. Otherwise it adds the container's context
// properties, functions and dataset ids, and the result is empty.
std::wstring NxdCompletion::AddContainerMembers(const std::wstring& prefix, int lookup) {
  Qz_Container* container = m_pContext ? m_pContext->GetCompletionContainer() : nullptr;
  if (!container) return std::wstring();
  int count = 0;
  const _EXPR_FUNC_INFO* funcs = Qz_Container::GetFuncMap(&count);
  if (lookup) {
    for (int i = 0; funcs && i < count; ++i)
      if (EqualNoCase(Wide(funcs[i].name), prefix)) return Wide(funcs[i].signature ? funcs[i].signature : funcs[i].name);
    return std::wstring();
  }
  int ctxCount = 0;
  const _EXPR_OBJPROP_INFO* ctx = Qz_Container::GetCtxPropFuncMap(&ctxCount);
  AddTable(ctx, ctxCount, NXD_CAND_CONTEXT, prefix, 0);
  AddFunctionTable(funcs, count, NXD_CAND_CONTAINER_FUNCTION, prefix, 0);
  Qz_PtrList* datasets = container->GetDatasetList();
  for (int i = 0; datasets && i < datasets->Count(); ++i) {
    auto* ds = (Qz_DatasetComp*)datasets->GetItem(i);
    if (!ds) continue;
    std::wstring id = Wide(ds->GetID().GetString());
    if (NxdPrefixMatch(id, prefix)) m_candidates.Add(id, NXD_CAND_NAME);
  }
  return std::wstring();
}

void NxdCompletion::AddScriptFunctions(const Qz_Script& script, const std::wstring& prefix) {
  const Qz_ScriptFuncList& funcs = script.GetFuncList();
  for (int i = 0; i < funcs.Count(); ++i) {
    const Qz_ScriptFunc* f = funcs.GetItem(i);
    if (!f) continue;
    std::wstring name = Wide(f->name.GetString());
    if (!NxdPrefixMatch(name, prefix)) continue;
    // The same name may already be listed as a word of the text. Taking it out leaves one row for
    // the function, the one with its parameters.
    m_candidates.Remove(name);
    m_candidates.Add(NxdScriptSignature(*f), NXD_CAND_FUNCTION);
  }
}

void NxdCompletion::CollectScriptFunctions(const std::wstring& prefix, CSciTE* pane) {
  std::vector<const Qz_Script*> scripts;
  if (m_pContext) m_pContext->GetCompletionScripts(scripts);
  for (const Qz_Script* s : scripts)
    if (s) AddScriptFunctions(*s, prefix);
  // The text of the pane is parsed just while it has changes. Signatures it shares with the
  // scripts above are dropped by Add.
  if (!pane || !pane->m_hWnd || !pane->IsModified()) return;
  CString text;
  pane->GetText(text);
  Qz_Script current;
  CString name = m_pContext ? m_pContext->GetCompletionFilePath() : CString();
  current.Parse(text, name);
  AddScriptFunctions(current, prefix);
  // The include files are read from disk on each such call. Their own includes aren't followed.
  AddIncludeFunctions(current, prefix);
}

int NxdCompletion::ResolveIncludePath(const std::wstring& include, std::wstring& path) {
  path.clear();
  Qz_WString group, file;
  Qz_PlatformGlobal* global = m_pContext ? m_pContext->GetCompletionGlobal() : nullptr;
  if (!Qz_AppGroup::SeperateAppGroupID(include.c_str(), group, file)) {
    // A plain path; a relative one counts from the project's folder.
    path = global ? Wide(global->MakeAbsoluteURL(include.c_str()).GetString()) : include;
    return !path.empty();
  }
  Qz_AppGroup* found = global ? global->GetAppGroupList()->GetItem(group) : nullptr;
  if (!found) return 0;
  // global can't be null here, since a group was found through it.
  std::wstring folder = Wide(global->MakeAbsoluteURL(found->GetBaseURL(2)).GetString());
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  path = folder + Wide(file.GetString());
  if (!EndsWithNoCase(path, L".js")) path += L".js";
  return 1;
}

void NxdCompletion::AddIncludeFunctions(const Qz_Script& script, const std::wstring& prefix) {
  const Qz_WStrList& includes = script.GetIncludeList();
  for (int i = 0; i < includes.Count(); ++i) {
    const std::wstring include = Wide(includes.GetItemNN(i).GetString());
    std::wstring path;
    if (!ResolveIncludePath(include, path)) continue;
    std::string bytes;
    // Sharing for reading and writing lets the file be opened while an editor still holds it open.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    bool read = file != INVALID_HANDLE_VALUE;
    if (read) {
      LARGE_INTEGER size{};
      // The limit of 1 GB keeps the size within the DWORD that ReadFile takes and the int that
      // Decode takes.
      read = ::GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
      if (read) {
        bytes.resize((size_t)size.QuadPart);
        DWORD got = 0;
        // An empty file counts as read. A short read counts as a failure, so a cut-off script is
        // never parsed.
        read = bytes.empty() || (::ReadFile(file, &bytes[0], (DWORD)bytes.size(), &got, nullptr) && got == bytes.size());
      }
      ::CloseHandle(file);
    }
    // One unreadable include is reported and passed over; the others still give their functions.
    if (!read) {
      CString message;
      message.Format(L"%s: file read error\n", include.c_str());
      if (m_pContext) m_pContext->PrintCompletionMessage(message);
      continue;
    }
    std::wstring text;
    // FF FE marks UTF-16 with the low byte first, which is the layout of wchar_t on Windows, so
    // the bytes are taken over as they are. The division drops an odd last byte.
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
      text.assign((const wchar_t*)(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
    } else {
      UINT codePage = m_pContext ? m_pContext->GetIncludeCodePage() : 65001;
      // A UTF-8 mark is cut off and overrides the code page of the context. Without one that code
      // page applies, or UTF-8 (65001) when there is no context.
      size_t skip = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
      text = Decode(bytes.data() + skip, (int)(bytes.size() - skip), skip ? CP_UTF8 : codePage);
    }
    Qz_Script parsed;
    parsed.Parse(text.c_str(), path.c_str());
    AddScriptFunctions(parsed, prefix);
  }
}

// Finds a protocol in the connection settings by its Id, without regard to case, and asks the
// context for the module of that protocol's Name. The outputs are cleared first, so a null result
// comes with no table and a count of 0. The first element with the Id decides, even when its Name
// is empty.
Qz_ExprObject* NxdCompletion::ProtocolModule(const std::wstring& id, const _EXPR_FUNC_INFO** funcs, int* count) {
  *funcs = nullptr;
  *count = 0;
  Qz_PlatformGlobal* global = m_pContext ? m_pContext->GetCompletionGlobal() : nullptr;
  Qz_DOMElement* root = global ? global->GetConnectGroup() : nullptr;
  Qz_DOMElement* protocols = root ? root->GetChildElement(L"Protocols") : nullptr;
  if (!protocols) return nullptr;
  for (int i = 0; i < protocols->GetChildElementCount(); ++i) {
    Qz_DOMElement* p = protocols->GetChildElement(i);
    if (!p || !EqualNoCase(p->GetAttrStr(L"Id"), id)) continue;
    Qz_WString name = p->GetAttrStr(L"Name");
    return name.IsEmpty() ? nullptr : m_pContext->FindProtocolModuleByName(name, funcs, count);
  }
  return nullptr;
}

// The result tells whether the module exists, not whether a row fitted the prefix; AfterDot goes
// on to the global datasets just on 0.
int NxdCompletion::AddProtocolMembers(const std::wstring& word, const std::wstring& prefix) {
  const _EXPR_FUNC_INFO* funcs = nullptr;
  int count = 0;
  Qz_ExprObject* module = ProtocolModule(word, &funcs, &count);
  if (!module) return 0;
  AddTable(module->GetObjPropertyMap(), module->GetObjPropMapCount(), NXD_CAND_PROTOCOL_PROPERTY, prefix, 1);
  AddTable(module->GetObjMethodMap(), module->GetObjMethodMapCount(), NXD_CAND_PROTOCOL_METHOD, prefix);
  AddFunctionTable(funcs, count, NXD_CAND_PROTOCOL_METHOD, prefix, 0);
  return 1;
}

void NxdCompletion::AddGlobalDatasetMembers(const std::wstring& id) {
  Qz_PlatformGlobal* global = m_pContext ? m_pContext->GetCompletionGlobal() : nullptr;
  Qz_PtrList* datasets = global ? global->GetDatasetList() : nullptr;
  for (int i = 0; datasets && i < datasets->Count(); ++i) {
    auto* ds = (Qz_DatasetComp*)datasets->GetItem(i);
    // Ids are compared without case, and the first dataset that fits ends the search.
    if (ds && EqualNoCase(ds->GetID(), id)) {
      AddMembersOfObject(ds, 1, L"");
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Names

void NxdCompletion::CollectDottedChain(CSciTE& pane, long pos, long line, std::vector<std::wstring>& words) {
  // Reads an object expression from right to left and returns it from left to right with its dots:
  // from the last byte of "Tab0" in "Div0.Tab0" it gives "Div0", "." and "Tab0". The words are
  // untrimmed, so callers trim them. No word at pos leaves the list empty.
  words.clear();
  long start = -1;
  std::wstring word = NxdPaneWord(pane, pos, &start);
  if (word.empty()) return;
  words.push_back(word);
  while (start > 0) {
    long dotStart = -1;
    std::wstring dot = NxdTrimWord(NxdPaneWord(pane, start - 1, &dotStart));
    if (dot != L"." || dotStart < 0 || (long)Sci(pane, SCI_LINEFROMPOSITION, dotStart) != line) break;
    long before = -1;
    std::wstring prev = NxdPaneWord(pane, dotStart - 1, &before);
    // The name must start left of its dot, so start gets smaller with each round and the loop
    // ends. A dot or name on another line ends the chain, leaving what was read so far.
    if (prev.empty() || before < 0 || before >= dotStart || (long)Sci(pane, SCI_LINEFROMPOSITION, before) != line)
      break;
    words.insert(words.begin(), L".");
    words.insert(words.begin(), prev);
    start = before;
  }
}

std::wstring NxdCompletion::BuildObjectPath(const std::vector<std::wstring>& chain) {
  std::wstring path;
  for (const std::wstring& w : chain) path += NxdTrimWord(w);
  // "this." and "form." are both five characters long. The minimum of six makes sure that a name
  // is left after the cut.
  if (path.size() >= 6 && (NxdPrefixMatch(path, L"this.") || NxdPrefixMatch(path, L"form."))) path.erase(0, 5);
  size_t dot = path.find(L'.', 1);
  if (dot != std::wstring::npos) {
    // A leading form name is dropped when more follows, as "Form0.Div0" names the object listed as
    // "Div0". A form name alone has no dot, stays and resolves to the form's own entry.
    NxdObjectRef first = LookupObject(path.substr(0, dot));
    if (IsFormType(first.entry)) path.erase(0, dot + 1);
  }
  return path;
}

// Takes a dotted path and sets at most one of entry and page; both stay null when nothing is
// found. Pages are tried second and just in the form or global view. Neither pointer is owned by
// the result.
NxdObjectRef NxdCompletion::LookupObject(const std::wstring& path) {
  NxdObjectRef ref;
  Qz_NxdCompList* objects = Objects();
  if (!objects || path.empty()) return ref;
  ref.entry = objects->FindByPath(Colons(path).c_str());
  if (!ref.entry && IsFormOrGlobalView()) ref.page = FindTabPage(path);
  return ref;
}

Qz_Component* NxdCompletion::FindTabPage(const std::wstring& path) {
  Qz_NxdCompList* objects = Objects();
  // Splits at the last dot: "Div0.Tab0.tab2" looks for the tab "Div0::Tab0" and then for its page
  // "tab2". A path without a dot can't name a page.
  size_t dot = path.rfind(L'.');
  if (!objects || dot == std::wstring::npos || dot == 0) return nullptr;
  Qz_NxdCompItem* tab = objects->FindByPath(Colons(path.substr(0, dot)).c_str());
  if (!IsTabEntry(tab)) return nullptr;
  const std::wstring name = path.substr(dot + 1);
  for (int i = 0; i < kMaxPages; ++i) {
    Qz_Component* page = NxdGetContainerPage(tab->GetComponent(), i);
    if (!page) break;
    if (EqualNoCase(page->GetID(), name)) return page;
  }
  return nullptr;
}

std::wstring NxdCompletion::LookupScriptName(const std::wstring& callee) {
  const Qz_Script* script = m_pContext ? m_pContext->GetDocumentScript() : nullptr;
  if (!script) return std::wstring();
  const Qz_ScriptFuncList& funcs = script->GetFuncList();
  int i = funcs.Find(callee.c_str());
  return i >= 0 && funcs.GetItem(i) ? NxdScriptSignature(*funcs.GetItem(i)) : std::wstring();
}

// Returns the signature for a name with no object before it. The document's own functions win over
// built-in ones, so a script function with a built-in name shows its own parameters. The
// container's functions are tried last and just for view kind 1.
std::wstring NxdCompletion::LookupName(const std::wstring& callee) {
  std::wstring text = LookupScriptName(callee);
  if (!text.empty()) return text;
  int count = 0;
  const _EXPR_FUNC_INFO* rows = Qz_ExprObject::GetIntFuncMap(&count);
  for (int i = 0; rows && i < count; ++i)
    if (callee == Wide(rows[i].name)) return Wide(rows[i].signature ? rows[i].signature : rows[i].name);
  if (ViewKind() == 1) return AddContainerMembers(callee, 1);
  return std::wstring();
}

// Searches the entry's own methods before the shared dataset methods. The entry is used without a
// check, so it must not be null.
std::wstring NxdCompletion::MethodTipOf(Qz_NxdCompItem* entry, const std::wstring& callee) {
  _EXPR_OBJMETHOD_INFO* methods = nullptr;
  int count = 0;
  if (entry->GetMethodTable(&methods, &count))
    for (int i = 0; methods && i < count; ++i)
      if (EqualNoCase(Wide(methods[i].name), callee)) return Wide(methods[i].usage ? methods[i].usage : methods[i].name);
  if (entry->Kind == NXD_OBJ_DATASET) {
    _EXPR_OBJMETHOD_INFO* rows = Qz_ExprDataset::MethodTable().GetMap();
    for (int i = 0; rows && i < Qz_ExprDataset::MethodTable().GetCount(); ++i)
      if (EqualNoCase(Wide(rows[i].name), callee)) return Wide(rows[i].usage ? rows[i].usage : rows[i].name);
  }
  return std::wstring();
}

// The module's methods come before its plain functions. Both are compared without case, and a row
// without usage text or signature falls back to its name.
std::wstring NxdCompletion::GetProtocolFunctionTip(const std::wstring& objectText, const std::wstring& callee) {
  const _EXPR_FUNC_INFO* funcs = nullptr;
  int count = 0;
  Qz_ExprObject* module = ProtocolModule(objectText, &funcs, &count);
  if (!module) return std::wstring();
  _EXPR_OBJMETHOD_INFO* methods = module->GetObjMethodMap();
  for (int i = 0; methods && i < module->GetObjMethodMapCount(); ++i)
    if (EqualNoCase(Wide(methods[i].name), callee)) return Wide(methods[i].usage ? methods[i].usage : methods[i].name);
  for (int i = 0; funcs && i < count; ++i)
    if (EqualNoCase(Wide(funcs[i].name), callee)) return Wide(funcs[i].signature ? funcs[i].signature : funcs[i].name);
  return std::wstring();
}

// Finds the tip for a call whose "(" is at pos or to the left of it, going no lower than lowest.
// It returns 1 when text was filled and 0 when there is no parenthesis, callee or known function.
int NxdCompletion::FindCallTip(CSciTE& pane, long pos, long lowest, std::wstring& text) {
  text.clear();
  // The "(" of the call.
  for (;;) {
    std::wstring w = NxdPaneWord(pane, pos);
    if (!w.empty() && w[0] == L'(') break;
    if (pos <= lowest) return 0;
    --pos;
  }
  // The callee: the first word to the left that is no "(" run.
  std::wstring callee;
  long calleeStart = -1;
  for (long p = pos - 1; p >= lowest && p >= 0;) {
    long start = -1;
    std::wstring w = NxdPaneWord(pane, p, &start);
    if (w.empty() || start < 0) return 0;
    // A word made of opening parentheses is passed over as a whole, so from the inner one of
    // "foo((" the callee is still foo.
    if (w[0] != L'(') {
      callee = NxdTrimWord(w);
      calleeStart = start;
      break;
    }
    p = start - 1;
  }
  if (callee.empty()) return 0;
  const long line = (long)Sci(pane, SCI_LINEFROMPOSITION, pos);
  const long lineStart = (long)Sci(pane, SCI_POSITIONFROMLINE, line);
  const long lineEnd = (long)Sci(pane, SCI_GETLINEENDPOSITION, line);
  const std::string calleeBytes = NxdUtf8(callee);
  Sci_TextToFind find{};
  find.chrg.cpMin = lineStart;
  find.chrg.cpMax = lineEnd;
  find.lpstrText = calleeBytes.c_str();
  long occurrence = (long)Sci(pane, SCI_FINDTEXT, SCFIND_WHOLEWORD | SCFIND_MATCHCASE, (LPARAM)&find);
  // When the search finds nothing, the place where the callee was read on the way left is used.
  if (occurrence < 0) occurrence = calleeStart;
  long dotStart = -1;
  std::wstring before = occurrence > 0 ? NxdTrimWord(NxdPaneWord(pane, occurrence - 1, &dotStart)) : std::wstring();
  if (before != L".") {
    text = LookupName(callee);
  } else {
    std::vector<std::wstring> chain;
    CollectDottedChain(pane, dotStart - 1, line, chain);
    std::wstring objectText;
    // Keeps the object as it was written. BuildObjectPath may strip the leading form name, but the
    // tests for "this" and "form" and the protocol lookup need the full text.
    for (const std::wstring& w : chain) objectText += NxdTrimWord(w);
    NxdObjectRef ref = LookupObject(BuildObjectPath(chain));
    if (ref.entry) {
      _EXPR_OBJEVENT_INFO* events = nullptr;
      int count = 0;
      // Events come first: for an event name the tip is the head of its handler with the path. The
      // methods and then the container's functions are asked just while text is still empty.
      if (ref.entry->GetEventTable(&events, &count))
        for (int i = 0; events && i < count && text.empty(); ++i)
          if (EqualNoCase(Wide(events[i].name), callee)) {
            Qz_WString handler;
            if (ref.entry->MakeHandlerName(events[i].name, handler, 1)) text = Wide(handler.GetString());
          }
      if (text.empty()) text = MethodTipOf(ref.entry, callee);
      if (text.empty() && (IsContainerType(ref.entry) || EqualNoCase(objectText, L"form") ||
                           EqualNoCase(objectText, L"this")))
        text = AddContainerMembers(callee, 1);
    } else {
      text = LookupName(callee);
    }
    // The last resort after a dot, for known and unknown objects alike: the object text is tried
    // as a protocol id.
    if (text.empty()) text = GetProtocolFunctionTip(objectText, callee);
  }
  return !text.empty();
}

// ---------------------------------------------------------------------------
// Parameter Info

int NxdCompletion::FindParameterInfo(CSciTE& pane, std::wstring& tip) {
  tip.clear();
  const long caret = pane.GetCurrentPosition();
  const long line = (long)Sci(pane, SCI_LINEFROMPOSITION, caret);
  const long lineStart = (long)Sci(pane, SCI_GETLINESTART, line);
  const long lineEnd = (long)Sci(pane, SCI_GETLINEENDPOSITION, line);
  const std::string text = NxdPaneBytes(pane, lineStart, lineEnd);
  const long column = caret - lineStart;
  size_t comment = text.find("//");
  // Behind a "//" there is no call to explain.
  if (comment != std::string::npos && (long)comment < column) return 0;
  if (column <= 0) return 0;
  // The nearest "(" to the left of the caret, starting with the byte just before it; column is at
  // least 1 here.
  size_t open = text.rfind('(', (size_t)(column - 1));
  if (open == std::string::npos) return 0;
  long match = (long)Sci(pane, SCI_BRACEMATCH, lineStart + (long)open, 0);
  // The matching ")" must not lie before the caret. In "foo(a, b)" the parentheses are at 3 and 8:
  // a caret at 5 is inside, one at 9 is past the call. An unmatched "(" gives -1 and is refused
  // too.
  if (match < caret) return 0;
  // A line that holds "function" is taken for a declaration. Its tip comes from the line's own
  // text without that word, and no name is looked up.
  if (text.find("function") != std::string::npos) {
    std::string declaration = text;
    for (size_t at = declaration.find("function"); at != std::string::npos; at = declaration.find("function", at))
      declaration.erase(at, 8);
    size_t close = declaration.find(')', column > 0 ? (size_t)(column - 1) : 0);
    if (close != std::string::npos && close >= 1) declaration.erase(close + 1);
    tip = NxdTrimWord(Decode(declaration.data(), (int)declaration.size(), CP_UTF8));
    return !tip.empty();
  }
  // The start of the line is the lower limit, so the callee is never taken from a line above.
  return FindCallTip(pane, lineStart + (long)open, lineStart, tip);
}
