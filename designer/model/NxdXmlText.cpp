// The strict reader of an XML text with the places of its parts, and the
// writer that applies a document's changes to that text.
#include "NxdXmlText.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <unordered_map>

#include <qz/QzXml.h>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Wider than the XML rule for names: whatever is not a blank or a delimiter counts, so "a:b", "1x"
// and "-" pass. The null character ends a name too.
bool IsNameChar(wchar_t c) {
  return !IsBlank(c) && c != L'<' && c != L'>' && c != L'/' && c != L'=' && c != L'"' && c != L'\'' &&
         c != L'?' && c != L'!' && c != 0;
}

// pos may equal the length but not exceed it, or compare throws; a rest shorter than what simply
// compares unequal.
bool StartsAt(const std::wstring& text, int pos, const wchar_t* what) {
  return text.compare(pos, wcslen(what), what) == 0;
}

bool SameName(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

std::wstring DecodeEntities(const std::wstring& raw) {
  std::wstring out;
  for (size_t i = 0; i < raw.size(); ++i) {
    size_t semi;
    if (raw[i] != L'&' || (semi = raw.find(L';', i)) == std::wstring::npos) {
      out += raw[i];
      continue;
    }
    // The search for the semicolon has no limit, so in "a & b;" the name is " b", which is
    // unknown: the ampersand stays as text and reading goes on with the next character.
    std::wstring name = raw.substr(i + 1, semi - i - 1);
    if (name == L"amp") out += L'&';
    else if (name == L"lt") out += L'<';
    else if (name == L"gt") out += L'>';
    else if (name == L"quot") out += L'"';
    else if (name == L"apos") out += L'\'';
    else if (!name.empty() && name[0] == L'#') {
      const bool hex = name.size() > 1 && (name[1] == L'x' || name[1] == L'X');
      // Skips "#" or "#x" before the digits: "#65" is read in base 10 and "#x41" in base 16, and
      // both give "A".
      out += (wchar_t)wcstoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
    } else {
      out += raw[i];
      continue;
    }
    // Continues after the semicolon, so decoded characters are not decoded again: "&amp;lt;"
    // becomes "&lt;" and not "<".
    i = semi;
  }
  return out;
}

}  // namespace

const NxdXmlTextAttr* NxdXmlTextElement::FindAttr(const wchar_t* name) const {
  for (const NxdXmlTextAttr& a : attrs)
    if (SameName(a.name, name)) return &a;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Reading

int NxdXmlText::Fail(int pos, const std::wstring& reason) {
  m_errorLine = 1;
  int lineStart = 0;
  for (int i = 0; i < pos && i < (int)m_text.size(); ++i)
    if (m_text[i] == L'\n') ++m_errorLine, lineStart = i + 1;
  m_errorColumn = pos - lineStart + 1;
  m_errorReason = reason;
  return 0;
}

std::wstring NxdXmlText::GetErrorText() const {
  wchar_t place[64];
  swprintf(place, 64, L"line %d, column %d: ", m_errorLine, m_errorColumn);
  return place + m_errorReason;
}

std::wstring NxdXmlText::GetLineEnding() const {
  size_t lf = m_text.find(L'\n');
  if (lf == std::wstring::npos) return L"\r\n";
  return lf > 0 && m_text[lf - 1] == L'\r' ? L"\r\n" : L"\n";
}

int NxdXmlText::ParseName(int& pos, std::wstring& name) {
  int from = pos;
  while (pos < (int)m_text.size() && IsNameChar(m_text[pos])) ++pos;
  name.assign(m_text, from, pos - from);
  return !name.empty();
}

// Comments, processing instructions, a document type and blanks; outside
// the root element (inContent false) nothing else may stand. Answers 0 on
// a construct that is not finished.
int NxdXmlText::SkipMisc(int& pos, bool inContent) {
  const int n = (int)m_text.size();
  while (pos < n) {
    if (IsBlank(m_text[pos])) {
      ++pos;
    } else if (StartsAt(m_text, pos, L"<!--")) {
      size_t e = m_text.find(L"-->", pos + 4);
      if (e == std::wstring::npos) return Fail(n, L"the comment is not closed");
      pos = (int)e + 3;
    } else if (StartsAt(m_text, pos, L"<?")) {
      size_t e = m_text.find(L"?>", pos + 2);
      if (e == std::wstring::npos) return Fail(n, L"the processing instruction is not closed");
      pos = (int)e + 2;
    } else if (!inContent && StartsAt(m_text, pos, L"<!DOCTYPE")) {
      int depth = 0;
      int i = pos + 9;
      for (; i < n; ++i) {
        // A ">" inside the brackets of an internal subset does not end the document type: in
        // "<!DOCTYPE a [<!ELEMENT a ANY>]>" the first one stands at depth 1 and only the last at
        // depth 0.
        if (m_text[i] == L'[') ++depth;
        else if (m_text[i] == L']') --depth;
        else if (m_text[i] == L'>' && depth <= 0) break;
      }
      if (i >= n) return Fail(n, L"the document type is not closed");
      pos = i + 1;
    } else {
      break;
    }
  }
  return 1;
}

int NxdXmlText::Parse(const std::wstring& text) {
  m_text = text;
  m_root = NxdXmlTextElement();
  m_errorLine = m_errorColumn = 0;
  m_errorReason.clear();
  // A byte order mark is skipped but stays in m_text, so that the places count it and it is
  // written back with the text before the root.
  int pos = !m_text.empty() && m_text[0] == 0xFEFF ? 1 : 0;
  const int n = (int)m_text.size();
  if (pos >= n) return Fail(pos, L"the file is empty");
  if (!SkipMisc(pos, false)) return 0;
  if (pos >= n) return Fail(pos, L"the file holds no element");
  if (m_text[pos] != L'<') return Fail(pos, L"the file is not XML: text where an element must begin");
  if (!ParseElement(pos, m_root)) return 0;
  // Further top-level elements are read (the platform's reader takes them)
  // and must be whole too; the first one is the document's.
  for (;;) {
    if (!SkipMisc(pos, false)) return 0;
    if (pos >= n) return 1;
    if (m_text[pos] != L'<') return Fail(pos, L"text follows the root element");
    NxdXmlTextElement more;
    if (!ParseElement(pos, more)) return 0;
  }
}

int NxdXmlText::ParseStartTag(int& pos, NxdXmlTextElement& elem) {
  const int n = (int)m_text.size();
  // Places run half-open through the tag. For "<a x="1" />" with start 0, the attribute's span
  // starts at 2 with its blank, the quoted value covers 5 to 8, attrsEnd is 8 and startTagEnd is
  // 11.
  elem.start = pos++;
  if (!ParseName(pos, elem.tag)) return Fail(pos, L"an element name is expected");
  // Stays at the end of the tag name when there are no attributes; new ones are inserted here,
  // before any blank or "/>".
  elem.attrsEnd = pos;
  for (;;) {
    int blank = pos;
    while (pos < n && IsBlank(m_text[pos])) ++pos;
    if (pos >= n) return Fail(n, L"the start tag of \"" + elem.tag + L"\" is not closed");
    if (StartsAt(m_text, pos, L"/>")) {
      elem.empty = true;
      pos += 2;
      break;
    }
    if (m_text[pos] == L'>') {
      ++pos;
      break;
    }
    if (pos == blank) return Fail(pos, L"a blank is expected before an attribute");
    NxdXmlTextAttr attr;
    // The span takes in the blanks before the name, so removing an attribute leaves no double
    // blank.
    attr.spanStart = blank;
    if (!ParseName(pos, attr.name)) return Fail(pos, L"an attribute name is expected");
    while (pos < n && IsBlank(m_text[pos])) ++pos;
    if (pos >= n || m_text[pos] != L'=') return Fail(pos, L"\"=\" is expected after the attribute \"" + attr.name + L"\"");
    ++pos;
    while (pos < n && IsBlank(m_text[pos])) ++pos;
    if (pos >= n || (m_text[pos] != L'"' && m_text[pos] != L'\''))
      return Fail(pos, L"a quoted value is expected for the attribute \"" + attr.name + L"\"");
    const wchar_t quote = m_text[pos];
    size_t close = m_text.find(quote, pos + 1);
    if (close == std::wstring::npos) return Fail(n, L"the value of the attribute \"" + attr.name + L"\" is not closed");
    // Both quotes belong to the value's places but not to attr.value, so an edit replaces the
    // quotes as well.
    attr.valueStart = pos;
    attr.valueEnd = (int)close + 1;
    const wchar_t* raw = m_text.data() + pos + 1;
    const size_t rawLength = close - pos - 1;
    if (std::wmemchr(raw, L'&', rawLength)) attr.value = DecodeEntities(std::wstring(raw, rawLength));
    else attr.value.assign(raw, rawLength);
    pos = attr.valueEnd;
    elem.attrsEnd = pos;
    elem.attrs.push_back(std::move(attr));
  }
  elem.startTagEnd = pos;
  return 1;
}

int NxdXmlText::ParseElement(int& pos, NxdXmlTextElement& elem) {
  if (!ParseStartTag(pos, elem)) return 0;
  if (elem.empty) {
    // A self-closing tag has no end tag: startTagEnd, contentEnd and end are one place and the
    // content has no length.
    elem.contentEnd = elem.startTagEnd;
    elem.end = pos;
    return 1;
  }
  return ParseContent(pos, elem);
}

int NxdXmlText::ParseContent(int& pos, NxdXmlTextElement& elem) {
  const int n = (int)m_text.size();
  while (pos < n) {
    // Text is not stored, only passed over; later it can be had from the places startTagEnd to
    // contentEnd.
    if (m_text[pos] != L'<') {
      ++pos;
      continue;
    }
    if (StartsAt(m_text, pos, L"<![CDATA[")) {
      size_t e = m_text.find(L"]]>", pos + 9);
      if (e == std::wstring::npos) return Fail(n, L"the CDATA section in \"" + elem.tag + L"\" is not closed");
      pos = (int)e + 3;
    } else if (StartsAt(m_text, pos, L"<!--") || StartsAt(m_text, pos, L"<?")) {
      if (!SkipMisc(pos, true)) return 0;
    } else if (StartsAt(m_text, pos, L"</")) {
      elem.contentEnd = pos;
      pos += 2;
      std::wstring name;
      ParseName(pos, name);
      if (!SameName(name, elem.tag.c_str()))
        return Fail(elem.contentEnd, L"the end tag \"" + name + L"\" does not close \"" + elem.tag + L"\"");
      while (pos < n && IsBlank(m_text[pos])) ++pos;
      if (pos >= n || m_text[pos] != L'>') return Fail(pos >= n ? n : pos, L"the end tag of \"" + elem.tag + L"\" is not closed");
      elem.end = ++pos;
      return 1;
    } else {
      // The child is added first and filled in place. The reference stays valid because the
      // recursion adds to the child's own vector, not to this one; its depth is the nesting of the
      // elements.
      elem.children.emplace_back();
      if (!ParseElement(pos, elem.children.back())) return 0;
    }
  }
  return Fail(n, L"the element \"" + elem.tag + L"\" is not closed: the file ends before its end tag");
}

// ---------------------------------------------------------------------------
// Taking an edited text

namespace {

// One quoted value: the same quote at both ends and none between.
bool IsQuotedValue(const std::wstring& v) {
  if (v.size() < 2 || (v[0] != L'"' && v[0] != L'\'') || v.back() != v[0]) return false;
  return v.find(v[0], 1) == v.size() - 1;
}

// Steps next (edits in text order) past each edit that stands on a whole
// quoted value of the element or its descendants: every edit stands on one
// when next reaches the end.
void MatchEdits(const NxdXmlTextElement& e, const std::vector<NxdXmlTextEdit>& edits, size_t& next) {
  // An element's attributes stand before its children in the text, so this walk meets the values
  // in the order of the sorted edits and one pass is enough.
  for (const NxdXmlTextAttr& a : e.attrs)
    if (next < edits.size() && edits[next].from == a.valueStart && edits[next].to == a.valueEnd) ++next;
  for (const NxdXmlTextElement& c : e.children) MatchEdits(c, edits, next);
}

class PlaceShift {
 public:
  // Keeps running sums, so one place is shifted by a binary search. The edits must be sorted and
  // free of overlap, and must outlive the object, which holds only a reference.
  explicit PlaceShift(const std::vector<NxdXmlTextEdit>& edits) : m_edits(edits) {
    int sum = 0;
    for (const NxdXmlTextEdit& e : edits) {
      m_ends.push_back(e.to);
      sum += (int)e.text.size() - (e.to - e.from);
      m_sums.push_back(sum);
    }
  }
  // A place moves by the change of length of every edit that ends at or
  // before it (no place lies inside a quoted value).
  int Of(int pos) const {
    // With edits 10 to 13 growing by 2 and 20 to 24 shrinking by 1, the ends are 13, 24 and the
    // sums 2, 1: place 10 stays, 15 becomes 17 and 24 becomes 25.
    const size_t k = std::upper_bound(m_ends.begin(), m_ends.end(), pos) - m_ends.begin();
    return k ? pos + m_sums[k - 1] : pos;
  }
  void Apply(NxdXmlTextElement& e, size_t& next) const {
    for (NxdXmlTextAttr& a : e.attrs) {
      // Compared with the old place, so this must come before valueStart is shifted below. The
      // start alone is enough because TakeEdited has matched the ends.
      if (next < m_edits.size() && m_edits[next].from == a.valueStart) {
        const std::wstring& v = m_edits[next++].text;
        const std::wstring raw = v.substr(1, v.size() - 2);
        a.value = raw.find(L'&') != std::wstring::npos ? DecodeEntities(raw) : raw;
      }
      a.spanStart = Of(a.spanStart);
      a.valueStart = Of(a.valueStart);
      a.valueEnd = Of(a.valueEnd);
    }
    e.start = Of(e.start);
    e.attrsEnd = Of(e.attrsEnd);
    e.startTagEnd = Of(e.startTagEnd);
    e.contentEnd = Of(e.contentEnd);
    e.end = Of(e.end);
    for (NxdXmlTextElement& c : e.children) Apply(c, next);
  }

 private:
  const std::vector<NxdXmlTextEdit>& m_edits;
  std::vector<int> m_ends, m_sums;
};

}  // namespace

int NxdXmlText::TakeEdited(const std::wstring& text, std::vector<NxdXmlTextEdit> edits) {
  if (m_root.tag.empty() || !m_errorReason.empty()) return 0;
  std::sort(edits.begin(), edits.end(), [](const NxdXmlTextEdit& x, const NxdXmlTextEdit& y) { return x.from < y.from; });
  // The text is this text with the edits in place and nothing else.
  size_t at = 0, pos = 0;
  for (const NxdXmlTextEdit& e : edits) {
    if (e.from < (int)at || e.to < e.from || e.to > (int)m_text.size() || !IsQuotedValue(e.text)) return 0;
    const size_t kept = e.from - at;
    if (pos + kept > text.size() || text.compare(pos, kept, m_text, at, kept) != 0) return 0;
    pos += kept;
    if (text.compare(pos, e.text.size(), e.text) != 0) return 0;
    pos += e.text.size();
    at = e.to;
  }
  if (text.size() - pos != m_text.size() - at || text.compare(pos, std::wstring::npos, m_text, at, std::wstring::npos) != 0)
    return 0;
  // Each edit replaces a whole quoted value the reading found.
  size_t matched = 0;
  // Only the first root is searched: an edit in a later top-level element, or one that covers half
  // a value, leaves the count short and is refused.
  MatchEdits(m_root, edits, matched);
  if (matched != edits.size()) return 0;
  size_t next = 0;
  // All tests lie before this line, so a refusal leaves text and places as they were.
  PlaceShift(edits).Apply(m_root, next);
  m_text = text;
  return 1;
}

// ---------------------------------------------------------------------------
// Writing back

namespace {

bool IsElementNode(const Qz_DOMElement* e) {
  const int k = e->GetType();
  return k == QZ_NODE_ELEMENT || k == QZ_NODE_EMPTY || k == QZ_NODE_TEXTONLY || k == QZ_NODE_CDATAONLY;
}

// The texts of an element's pieces that are not elements (mixed content).
std::wstring LooseText(const Qz_DOMElement* e) {
  std::wstring text;
  for (int i = 0; i < e->GetChildCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildList()->GetItem(i);
    if (c && (c->GetType() == QZ_NODE_TEXT || c->GetType() == QZ_NODE_CDATA)) text += c->GetValue().GetString();
  }
  return text;
}

// Whether both elements have the same attributes, names and values, in
// the same order (names are unique without case in an element).
bool SameAttributes(const Qz_DOMElement* b, const Qz_DOMElement* n) {
  // A mere change of order also answers false; StartTag then finds no value to edit and copies the
  // same text, only by the longer way.
  const Qz_NamedStrList* ba = b->GetAttrList();
  const Qz_NamedStrList* na = n->GetAttrList();
  const int count = ba ? ba->Count() : 0;
  if (count != (na ? na->Count() : 0)) return false;
  for (int i = 0; i < count; ++i) {
    const Qz_NamedStr* x = ba->GetItem(i);
    const Qz_NamedStr* y = na->GetItem(i);
    if (!x || !y || wcscmp(x->GetName().GetString(), y->GetName().GetString()) != 0 ||
        wcscmp(x->GetValue().GetString(), y->GetValue().GetString()) != 0)
      return false;
  }
  return true;
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = towlower(c);
  return s;
}

// Elements are paired by tag and Id; those without an Id by their order
// among the siblings of their tag without one.
template <class T, class IdOf, class TagOf>
std::vector<std::wstring> Keys(const std::vector<T>& items, IdOf idOf, TagOf tagOf) {
  // For an item "param" with the Id 5, then "param" and "Param" without Ids, the keys are
  // "param|5", "param#0" and "param#1": the two signs keep Ids and ordinals apart, and an item
  // with an Id takes no ordinal. An empty Id counts as none.
  std::vector<std::wstring> keys;
  std::map<std::wstring, int> ordinal;
  for (const T& item : items) {
    std::wstring tag = Lower(tagOf(item));
    std::wstring id = idOf(item);
    if (!id.empty()) {
      keys.push_back(tag + L"|" + id);
    } else {
      int k = ordinal[tag]++;
      keys.push_back(tag + L"#" + std::to_wstring(k));
    }
  }
  return keys;
}

std::vector<std::wstring> KeysOf(const std::vector<const Qz_DOMElement*>& list) {
  return Keys(
      list, [](const Qz_DOMElement* e) { return std::wstring(e->GetAttrItemNN(L"Id").GetString()); },
      [](const Qz_DOMElement* e) { return std::wstring(e->GetTag().GetString()); });
}

std::vector<std::wstring> KeysOf(const std::vector<NxdXmlTextElement>& list) {
  return Keys(
      list,
      [](const NxdXmlTextElement& e) {
        const NxdXmlTextAttr* a = e.FindAttr(L"Id");
        return a ? a->value : std::wstring();
      },
      [](const NxdXmlTextElement& e) { return e.tag; });
}

// Whether two tags are the same as the keys compare them (lowered).
bool SameKeyTag(const wchar_t* a, const wchar_t* b, size_t bLength) {
  size_t i = 0;
  for (; a[i] && i < bLength; ++i)
    if (a[i] != b[i] && towlower(a[i]) != towlower(b[i])) return false;
  return !a[i] && i == bLength;
}

// Whether the elements of each place have the same key in all three lists
// (the same tag and Id, or the same tag without an Id at the same place
// among the siblings): then each pairs with those of its own place.
bool SameKeysInPlace(const std::vector<const Qz_DOMElement*>& b, const std::vector<const Qz_DOMElement*>& n,
                     const std::vector<NxdXmlTextElement>& o) {
  if (b.size() != n.size() || b.size() != o.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    const wchar_t* tag = b[i]->GetTag().GetString();
    const wchar_t* id = b[i]->GetAttrItemNN(L"Id").GetString();
    const wchar_t* nTag = n[i]->GetTag().GetString();
    if (!SameKeyTag(tag, nTag, wcslen(nTag)) || !SameKeyTag(tag, o[i].tag.data(), o[i].tag.size())) return false;
    if (wcscmp(id, n[i]->GetAttrItemNN(L"Id").GetString()) != 0) return false;
    const NxdXmlTextAttr* a = o[i].FindAttr(L"Id");
    const size_t length = wcslen(id);
    // A missing Id has the length 0, so with a length above 0 the first test has already refused a
    // null a.
    if ((a ? a->value.size() : 0) != length || (length && std::wmemcmp(a->value.data(), id, length) != 0)) return false;
  }
  return true;
}

// For each of a, the index of the b with the same key, or -1.
std::vector<int> Pair(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
  // Each place of b is given out once. For b = x, y, x and a = x, x, x the chain of x runs from 0
  // to 2, so the answer is 0, 2, -1.
  std::vector<int> to(a.size(), -1);
  if (a.empty() || b.empty()) return to;
  // Each key's first unused place in b; later places of the same key follow
  // through next, first first.
  std::unordered_map<std::wstring, int> first;
  first.reserve(b.size());
  std::vector<int> next(b.size(), -1);
  std::vector<int> last(b.size(), -1);
  for (size_t j = 0; j < b.size(); ++j) {
    auto placed = first.emplace(b[j], (int)j);
    if (placed.second) {
      last[j] = (int)j;
    } else {
      const int head = placed.first->second;
      next[last[head]] = (int)j;
      last[head] = (int)j;
    }
  }
  for (size_t i = 0; i < a.size(); ++i) {
    auto found = first.find(a[i]);
    if (found == first.end() || found->second < 0) continue;
    const int j = found->second;
    to[i] = j;
    found->second = next[j];
  }
  return to;
}

// Writes an element from three views of it: o is its place in the source text, b its state before
// the changes, n its state to save. What is equal in b and n is copied from the source as it
// stands, so its spelling and blanks survive; differences go through the library's writer. The
// source must outlive the object, which refers to its text.
class Merger {
 public:
  Merger(const NxdXmlText& source, UINT cp, std::vector<NxdXmlTextEdit>* edits)
      : m_src(source.GetText()), m_cp(cp), m_nl(source.GetLineEnding()), m_edits(edits) {}

  void Element(const NxdXmlTextElement& o, const Qz_DOMElement* b, const Qz_DOMElement* n, std::wstring& out);

 private:
  void StartTag(const NxdXmlTextElement& o, const Qz_DOMElement* b, const Qz_DOMElement* n, std::wstring& out);
  void Children(const NxdXmlTextElement& o, const Qz_DOMElement* b, const Qz_DOMElement* n, std::wstring& out);
  std::wstring Written(const Qz_DOMElement& e, int indent) const;
  std::wstring AttrValueText(const wchar_t* name, const wchar_t* value) const;
  std::wstring InnerText(const Qz_DOMElement* n) const;
  std::wstring Fresh(const Qz_DOMElement* n, const std::wstring& indent) const;
  std::wstring IndentBefore(int pos) const;
  std::wstring WithLineEnding(const std::wstring& text) const;
  void Copy(int from, int to, std::wstring& out) const { out.append(m_src, from, to - from); }

  const std::wstring& m_src;
  UINT m_cp;
  std::wstring m_nl;
  std::vector<NxdXmlTextEdit>* m_edits;  // the values written anew, or null
};

// Uses the library's writer on a list of one element, so escaping is the same as in a full save.
// Line breaks at the end are cut because callers set their own.
std::wstring Merger::Written(const Qz_DOMElement& e, int indent) const {
  Qz_DOMElemList list;
  list.Add(e);
  Qz_WString text;
  list.Save(text, indent, 1, m_cp);
  std::wstring s(text.GetString());
  while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r')) s.pop_back();
  return s;
}

std::wstring Merger::WithLineEnding(const std::wstring& text) const {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
    if (text[i] == L'\n') out += m_nl;
    else out += text[i];
  }
  return out;
}

// The quoted value as the writer writes it.
std::wstring Merger::AttrValueText(const wchar_t* name, const wchar_t* value) const {
  Qz_DOMElement e(QZ_NODE_EMPTY, L"a");
  e.AddAttrStr(name, value);
  std::wstring s = Written(e, 0);
  size_t eq = s.find(L'=');
  // Searched from the end, because the value itself may hold "/>"; the first "=" is that of the
  // attribute, as a name holds none.
  size_t close = s.rfind(L"/>");
  if (eq == std::wstring::npos || close == std::wstring::npos || close <= eq) return L"\"\"";
  std::wstring v = s.substr(eq + 1, close - eq - 1);
  while (!v.empty() && IsBlank(v.back())) v.pop_back();
  return v;
}

// The content of a text-only or CDATA-only element as the writer writes it.
std::wstring Merger::InnerText(const Qz_DOMElement* n) const {
  Qz_DOMElement e(n->GetType(), L"a");
  // The throwaway element has the node type of the real one, so text and CDATA are each written in
  // their own way. It has no attributes, hence the first ">" ends its start tag.
  e.SetValue(n->GetValue().GetString());
  std::wstring s = Written(e, 0);
  size_t open = s.find(L'>');
  size_t close = s.rfind(L"</");
  if (open == std::wstring::npos || close == std::wstring::npos || close < open) return std::wstring();
  return WithLineEnding(s.substr(open + 1, close - open - 1));
}

// An element the text does not hold yet, in the text's line ending, every
// line after the first indented as the place it goes to.
std::wstring Merger::Fresh(const Qz_DOMElement* n, const std::wstring& indent) const {
  // The first line gets no indentation, since the caller has already written what stands before
  // the element.
  std::wstring s = Written(*n, 1);
  std::wstring out;
  bool cdata = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!cdata && s.compare(i, 9, L"<![CDATA[") == 0) cdata = true;
    else if (cdata && s.compare(i, 3, L"]]>") == 0) cdata = false;
    if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') continue;
    if (s[i] != L'\n') {
      out += s[i];
      continue;
    }
    out += m_nl;
    // Only the writer's line breaks between tags take the indentation, not
    // those of a text or a CDATA section.
    size_t next = s.find_first_not_of(L'\t', i + 1);
    // The indentation goes before the writer's own tabs: with two tabs given, a line of one tab
    // and a tag ends up with three.
    if (!cdata && next != std::wstring::npos && s[next] == L'<') out += indent;
  }
  return out;
}

std::wstring Merger::IndentBefore(int pos) const {
  int i = pos;
  while (i > 0 && (m_src[i - 1] == L' ' || m_src[i - 1] == L'\t')) --i;
  return m_src.substr(i, pos - i);
}

void Merger::StartTag(const NxdXmlTextElement& o, const Qz_DOMElement* b, const Qz_DOMElement* n, std::wstring& out) {
  struct Edit {
    int from, to;
    std::wstring text;
  };
  if (SameAttributes(b, n)) {
    Copy(o.start, o.startTagEnd, out);
    return;
  }
  std::vector<Edit> edits;
  std::wstring added;
  const int nCount = n->GetAttrCount();
  for (int i = 0; i < nCount; ++i) {
    Qz_NamedStr* attr = const_cast<Qz_DOMElement*>(n)->GetAttrItem(i);
    if (!attr) continue;
    const Qz_NamedStr* was = const_cast<Qz_DOMElement*>(b)->GetAttrItem(attr->GetName().GetString());
    // Tested against the base and not the text: what did not change keeps its spelling even where
    // the base holds another value than the text.
    if (was && wcscmp(was->GetValue().GetString(), attr->GetValue().GetString()) == 0) continue;
    std::wstring value = AttrValueText(attr->GetName().GetString(), attr->GetValue().GetString());
    if (const NxdXmlTextAttr* at = o.FindAttr(attr->GetName().GetString())) {
      if (at->value != attr->GetValue().GetString()) {
        edits.push_back({at->valueStart, at->valueEnd, value});
        // Only replaced values are recorded. Additions, removals and rewritten elements are not,
        // so the list describes the output in full only when values alone changed; TakeEdited
        // compares the texts and refuses the rest.
        if (m_edits) m_edits->push_back({at->valueStart, at->valueEnd, value});
      }
    } else {
      // A new attribute is set off like the last one in the text, by a tab for instance; a line
      // break is turned into a space, since one character of a CRLF pair would split it.
      std::wstring blank = o.attrs.empty() ? L" " : m_src.substr(o.attrs.back().spanStart, 1);
      if (blank == L"\r" || blank == L"\n") blank = L" ";
      added += blank + attr->GetName().GetString() + L"=" + value;
    }
  }
  for (int i = 0; i < b->GetAttrCount(); ++i) {
    Qz_NamedStr* attr = const_cast<Qz_DOMElement*>(b)->GetAttrItem(i);
    if (!attr || const_cast<Qz_DOMElement*>(n)->GetAttrItem(attr->GetName().GetString())) continue;
    // Removal begins at spanStart, so the blank before the name goes too. An attribute the text
    // never held needs no edit.
    if (const NxdXmlTextAttr* at = o.FindAttr(attr->GetName().GetString()))
      edits.push_back({at->spanStart, at->valueEnd, std::wstring()});
  }
  // Values and removals were collected in two passes, while the copying below needs ascending
  // places. In "<a x="1" y="2">" with x set to 10 and y removed, the edits 5 to 8 and 8 to 14 give
  // "<a x="10">".
  std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.from < y.from; });
  int pos = o.start;
  for (const Edit& e : edits) {
    Copy(pos, e.from, out);
    out += e.text;
    pos = e.to;
  }
  Copy(pos, o.attrsEnd, out);
  out += added;
  Copy(o.attrsEnd, o.startTagEnd, out);
}

void Merger::Element(const NxdXmlTextElement& o, const Qz_DOMElement* b, const Qz_DOMElement* n, std::wstring& out) {
  const int bk = b->GetType(), nk = n->GetType();
  const bool textKinds = (bk == QZ_NODE_TEXTONLY || bk == QZ_NODE_CDATAONLY) && bk == nk && o.children.empty();
  // Empty and filled elements count as one kind, so gaining or losing children does not by itself
  // force a rewrite.
  const bool elementKinds = (bk == QZ_NODE_ELEMENT || bk == QZ_NODE_EMPTY) && (nk == QZ_NODE_ELEMENT || nk == QZ_NODE_EMPTY);
  if (!textKinds && !elementKinds) {
    // The kind of content changed: the element is written anew.
    if (bk == nk && wcscmp(b->GetValue().GetString(), n->GetValue().GetString()) == 0 && NxdChildElements(b).empty() &&
        NxdChildElements(n).empty()) {
      StartTag(o, b, n, out);
      Copy(o.startTagEnd, o.end, out);
      return;
    }
    out += Fresh(n, IndentBefore(o.start));
    return;
  }
  // Remembers the length so that the start tag can be taken back if the element must be written
  // anew.
  const size_t mark = out.size();
  StartTag(o, b, n, out);
  if (textKinds) {
    if (wcscmp(b->GetValue().GetString(), n->GetValue().GetString()) == 0) Copy(o.startTagEnd, o.contentEnd, out);
    else out += InnerText(n);
    Copy(o.contentEnd, o.end, out);
    return;
  }
  // Loose text has no recorded places, so a change there rewrites the whole element. So does a
  // child for "<a/>", which has no end tag to put it before.
  if (LooseText(b) != LooseText(n) || (o.empty && !NxdChildElements(n).empty())) {
    out.resize(mark);
    out += Fresh(n, IndentBefore(o.start));
    return;
  }
  Children(o, b, n, out);
  Copy(o.contentEnd, o.end, out);
}

void Merger::Children(const NxdXmlTextElement& o, const Qz_DOMElement* b, const Qz_DOMElement* n, std::wstring& out) {
  const std::vector<const Qz_DOMElement*> bc = NxdChildElements(b), nc = NxdChildElements(n);
  const std::vector<NxdXmlTextElement>& oc = o.children;
  if (bc.empty() && nc.empty() && oc.empty()) {
    // No element children anywhere: the content stands as it was.
    Copy(o.startTagEnd, o.contentEnd, out);
    return;
  }
  std::vector<int> bToO, nToB;
  if (SameKeysInPlace(bc, nc, oc)) {
    // Nothing added, removed or moved: each element pairs in its place.
    for (int i = 0; i < (int)bc.size(); ++i) bToO.push_back(i);
    nToB = bToO;
  } else {
    const std::vector<std::wstring> bKeys = KeysOf(bc);
    bToO = Pair(bKeys, KeysOf(oc));
    nToB = Pair(KeysOf(nc), bKeys);
  }
  // A renamed element keeps its place: an unpaired one takes the unpaired
  // element of its tag right after the last pair.
  std::vector<bool> bUsed(bc.size(), false);
  for (int j : nToB)
    if (j >= 0) bUsed[j] = true;
  // For Ids 1, 2, 3 saved as 1, 9, 3 the middle one finds no pair; last is 1, that base element is
  // free and has the same tag, so 9 takes over its text and the Id is edited in place. Elements
  // paired by key are marked beforehand and cannot be taken.
  for (size_t i = 0, last = 0; i < nc.size(); ++i) {
    if (nToB[i] >= 0) {
      last = nToB[i] + 1;
      continue;
    }
    if (last < bc.size() && !bUsed[last] && nc[i]->GetTag().CompareNoCase(bc[last]->GetTag().GetString()) == 0) {
      nToB[i] = (int)last;
      bUsed[last++] = true;
    }
  }
  // The items in the order to write: each source child with its pair in
  // the document to save, or an element to write anew.
  struct Item {
    int o;  // source child, or -1
    const Qz_DOMElement* b;
    const Qz_DOMElement* n;
  };
  std::vector<Item> items;
  std::vector<bool> oKept(oc.size(), false);
  // Follows the order to save, so a moved element takes its source text along. A source child
  // whose base element has no pair here gets no item and thereby disappears.
  for (size_t i = 0; i < nc.size(); ++i) {
    const int j = nToB[i];
    const int k = j >= 0 ? bToO[j] : -1;
    // What the writer adds that the text never held stays out until it changes.
    if (j >= 0 && k < 0 && Written(*bc[j], 0) == Written(*nc[i], 0)) continue;
    items.push_back({k, j >= 0 ? bc[j] : nullptr, nc[i]});
    if (k >= 0) oKept[k] = true;
  }
  // Source children the documents do not hold (read but not modelled) stay
  // after the child they followed.
  std::vector<bool> oModelled(oc.size(), false);
  for (int k : bToO)
    if (k >= 0) oModelled[k] = true;
  for (size_t k = 0; k < oc.size(); ++k) {
    if (oModelled[k]) continue;
    size_t at = 0;
    // Looks back for the nearest earlier source child that is still written; with none the child
    // goes to the front. Going upward through k, neighbours in a row keep their order, as each can
    // follow the one just inserted.
    for (int p = (int)k - 1; p >= 0 && at == 0; --p)
      for (size_t q = 0; q < items.size(); ++q)
        if (items[q].o == p) {
          at = q + 1;
          break;
        }
    items.insert(items.begin() + at, Item{(int)k, nullptr, nullptr});
    oKept[k] = true;
  }
  // Separators: the blanks before each source child in its place.
  std::vector<std::wstring> seps;
  // Separators belong to places, not to elements, and hold whatever stands between two children,
  // comments included. Item i takes the i-th; items beyond the source's count take between.
  for (size_t k = 0; k < oc.size(); ++k) seps.push_back(m_src.substr(k ? oc[k - 1].end : o.startTagEnd, oc[k].start - (k ? oc[k - 1].end : o.startTagEnd)));
  const int tail = oc.empty() ? o.startTagEnd : oc.back().end;
  // The gap before the second child is preferred, as the one after the start tag may differ.
  // Without source children it is a line break and one tab more than the parent's indentation.
  std::wstring between = seps.size() > 1 ? seps[1] : (seps.empty() ? m_nl + IndentBefore(o.start) + L"\t" : seps[0]);
  std::wstring indent = between.substr(between.find_last_of(L"\r\n") == std::wstring::npos ? 0 : between.find_last_of(L"\r\n") + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    out += i < seps.size() ? seps[i] : between;
    if (it.o >= 0 && it.n) Element(oc[it.o], it.b, it.n, out);
    else if (it.o >= 0) Copy(oc[it.o].start, oc[it.o].end, out);
    else out += Fresh(it.n, indent);
  }
  // The first children of an element put its end tag on a new line at the element's own
  // indentation; otherwise the text's own ending is kept.
  if (oc.empty() && !items.empty()) out += m_nl + IndentBefore(o.start);
  else Copy(tail, o.contentEnd, out);
}

const Qz_DOMElement* RootElement(const Qz_DOMElemList& list) {
  for (int i = 0; i < list.GetCount(); ++i) {
    const Qz_DOMElement* e = list.GetItem(i);
    if (e && IsElementNode(e)) return e;
  }
  return nullptr;
}

}  // namespace

int NxdMergeXmlText(const NxdXmlText& source, const Qz_DOMElemList& base, const Qz_DOMElemList& now, UINT cp,
                    std::wstring& out, std::vector<NxdXmlTextEdit>* edits) {
  const NxdXmlTextElement& root = source.GetRoot();
  const Qz_DOMElement* b = RootElement(base);
  const Qz_DOMElement* n = RootElement(now);
  // A renamed root cannot be merged and gives 0, with out and edits untouched.
  if (!b || !n || root.tag.empty() || b->GetTag().CompareNoCase(root.tag.c_str()) != 0 ||
      n->GetTag().CompareNoCase(root.tag.c_str()) != 0)
    return 0;
  const std::wstring& text = source.GetText();
  // What stands before and after the root, such as the declaration, is copied unchanged.
  out.assign(text, 0, root.start);
  Merger(source, cp, edits).Element(root, b, n, out);
  out.append(text, root.end, std::wstring::npos);
  return 1;
}

std::vector<const Qz_DOMElement*> NxdChildElements(const Qz_DOMElement* element) {
  std::vector<const Qz_DOMElement*> list;
  // A null element or child list gives an empty result. The pointers belong to the element and
  // last only as long as its children stay in place.
  const Qz_DOMElemList* children = element ? element->GetChildList() : nullptr;
  const int n = children ? children->GetCount() : 0;
  list.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Qz_DOMElement* c = children->GetItem(i);
    if (c && IsElementNode(c)) list.push_back(c);
  }
  return list;
}
