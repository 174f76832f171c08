/*
 * Builds XML trees and byte strings from a seeded generator and checks that each one survives
 * saving and reloading. Run drives it all: random trees go straight to RoundTrip, mutated seed
 * bytes go through LoadXML first, and damaged trees go through SaveBin and LoadBin first.
 * RoundTrip copies a tree, saves the copy, loads the bytes and has Compare walk both trees for the
 * first difference. The generators share one Rng, and each draw moves its state, so adding,
 * dropping or reordering a draw changes every later document of the same seed.
 */
#include "xml_roundtrip.h"

#include <stdio.h>

namespace xmlrt {

uint32_t Rng::Next()
{
  // Three xor-shifts step the 64-bit state, and the result is bits 16 to 47 of it. A state of zero
  // would stay zero, since each step only xors the state with a shift of itself.
  m_s ^= m_s << 13;
  m_s ^= m_s >> 7;
  m_s ^= m_s << 17;
  return (uint32_t)(m_s >> 16);
}

// --- comparing ------------------------------------------------------------------

namespace {

std::wstring Shown(const Qz_WString& s)
{
  std::wstring out;
  for (int i = 0; i < s.GetLength() && i < 80; ++i) {
    wchar_t c = s.GetString()[i];
    if (c < 0x20 || c >= 0x7F) {
      wchar_t hex[12];
      swprintf(hex, 12, L"\\u%04X", (unsigned)c);
      out += hex;
    } else {
      out += c;
    }
  }
  if (s.GetLength() > 80) out += L"...";
  return L"\"" + out + L"\"";
}

bool Same(const Qz_WString& a, const Qz_WString& b)
{
  // The lengths are compared first and the units by count, because values may hold zeros: a
  // comparison that stops at a zero would take "a", zero, "b" for the same as "a", zero, "c".
  return a.GetLength() == b.GetLength() && wmemcmp(a.GetString(), b.GetString(), (size_t)a.GetLength()) == 0;
}

bool IsTopDeclaration(const Qz_DOMElement& e, bool top)
{
  // A node named "xml" that has children is treated as an element of that name, not as a
  // declaration, so its encoding attribute still counts in the comparison.
  return top && e.GetType() == QZ_NODE_PI && e.GetTag() == L"xml" && e.GetChildCount() == 0;
}

std::wstring CompareList(const Qz_DOMElemList* a, const Qz_DOMElemList* b, const std::wstring& at, bool top);

// Answers the first difference found, or an empty string. Kind and tag come first, so the later
// steps can rely on both nodes being alike in these. The path grows with the depth: "[0]/doc[2]"
// is the third kept child of the first kept node, whose tag is doc.
std::wstring CompareNode(const Qz_DOMElement& a, const Qz_DOMElement& b, const std::wstring& at, bool top)
{
  if (a.GetType() != b.GetType())
    return at + L": kind " + std::to_wstring(a.GetType()) + L" became " + std::to_wstring(b.GetType());
  if (!Same(a.GetTag(), b.GetTag())) return at + L": tag " + Shown(a.GetTag()) + L" became " + Shown(b.GetTag());
  // The attributes, without a top-level declaration's encoding.
  bool decl = IsTopDeclaration(a, top);
  std::vector<const Qz_NamedStr*> pa, pb;
  // Pass 0 gathers the attributes of a, pass 1 those of b. The flag taken from a serves both, as
  // the tags and kinds are known to be equal here. A missing list counts as an empty one.
  for (int pass = 0; pass < 2; ++pass) {
    const Qz_NamedStrList* list = (pass ? b : a).GetAttrList();
    for (int i = 0, n = list ? list->Count() : 0; i < n; ++i) {
      const Qz_NamedStr* p = list->GetItem(i);
      // Skipped on both sides, so a declaration that went in with "euc-kr" matches one that came
      // back with another encoding, or one where an encoding was added.
      if (decl && qz_stricmp2W(p->name, L"encoding") == 0) continue;
      (pass ? pb : pa).push_back(p);
    }
  }
  // The counts must match before the loop below, which indexes pb by the size of pa.
  if (pa.size() != pb.size())
    return at + L": " + std::to_wstring(pa.size()) + L" attributes became " + std::to_wstring(pb.size());
  for (size_t i = 0; i < pa.size(); ++i) {
    if (!Same(pa[i]->name, pb[i]->name))
      return at + L": attribute name " + Shown(pa[i]->name) + L" became " + Shown(pb[i]->name);
    if (!Same(pa[i]->value, pb[i]->value))
      return at + L": attribute " + Shown(pa[i]->name) + L" value " + Shown(pa[i]->value) + L" became " +
             Shown(pb[i]->value);
  }
  if (!Same(a.GetValue(), b.GetValue()))
    return at + L": value " + Shown(a.GetValue()) + L" became " + Shown(b.GetValue());
  // Children are passed as not top-level, so the encoding of a nested "xml" instruction is
  // compared like any other attribute.
  return CompareList(a.GetChildList(), b.GetChildList(), at + L"/" + std::wstring(a.GetTag().GetString()), false);
}

// The nodes a text load keeps: comments and blank nodes are written, but
// the loader leaves them out of its tree.
std::vector<const Qz_DOMElement*> Kept(const Qz_DOMElemList* list)
{
  // Holds pointers into the list, good only while the tree stays unchanged. A null list gives an
  // empty result, so a node without a child list equals one whose list is empty or holds only
  // skipped nodes.
  std::vector<const Qz_DOMElement*> kept;
  for (int i = 0, n = list ? list->Count() : 0; i < n; ++i) {
    const Qz_DOMElement* e = list->GetItem(i);
    if (e && e->GetType() != QZ_NODE_COMMENT && e->GetType() != QZ_NODE_WHITESPACE) kept.push_back(e);
  }
  return kept;
}

std::wstring CompareList(const Qz_DOMElemList* a, const Qz_DOMElemList* b, const std::wstring& at, bool top)
{
  std::vector<const Qz_DOMElement*> ka = Kept(a), kb = Kept(b);
  size_t na = ka.size(), nb = kb.size();
  // The common part is compared before the counts, so that a lost node is reported where the trees
  // first part rather than as a bare count. The index in the path counts kept nodes, not positions
  // in the list.
  for (size_t i = 0; i < na && i < nb; ++i) {
    std::wstring d = CompareNode(*ka[i], *kb[i], at + L"[" + std::to_wstring(i) + L"]", top);
    if (!d.empty()) return d;
  }
  if (na != nb) return at + L": " + std::to_wstring(na) + L" nodes became " + std::to_wstring(nb);
  return std::wstring();
}

}  // namespace

std::wstring Compare(const Qz_DOMElemList& a, const Qz_DOMElemList& b) { return CompareList(&a, &b, L"", true); }

// --- random documents -------------------------------------------------------------

namespace {

// Pieces of text that need care somewhere: markup characters, references,
// whitespace, characters outside ASCII, characters that XML cannot carry.
const wchar_t* const kPieces[] = {
    L"a", L"Z", L"7", L" ", L"  ", L"\t", L"\r", L"\n", L"\r\n", L"<", L">", L"&", L"\"", L"'", L";", L"#",
    L"=", L"/", L"?", L"!", L"[", L"]", L"-", L"\\", L"&amp;", L"&#", L"&#x41;", L"&#65", L"]]>", L"<!--",
    L"-->", L"<?", L"?>", L"<![CDATA[", L"\\\"", L"\\'", L"\xD55C\xAE00", L"\x00E9", L"\xFFFD", L"\xFFFE",
    L"\xFFFF", L"\x2028", L"\xD83D\xDE00", L"\xDB80\xDC41", L"\xDBFF\xDFFF", L"\x0001", L"\x001F", L"\x000B",
    L"\x007F", L"\x0085",
};
// Characters that only some places can hold: a zero and lone surrogates.
const wchar_t kZero = 0;
const wchar_t kLoneHigh = 0xD800;
const wchar_t kLoneLow = 0xDC00;

// Joins 1 to maxPieces pieces; a piece may be several units long, so the text can be longer than
// maxPieces, and it is never empty. With rawOnly, zeros and lone surrogates stay out, for places
// where a character cannot be written as a reference.
std::wstring RandomText(Rng& r, int maxPieces, bool rawOnly)
{
  std::wstring s;
  int n = 1 + r.Below(maxPieces);
  for (int i = 0; i < n; ++i) {
    if (!rawOnly && r.Chance(4)) {
      const wchar_t c[] = {kZero, kLoneHigh, kLoneLow};
      // Appends a single unit rather than a string, so that a zero becomes part of the text
      // instead of ending it.
      s += c[r.Below(3)];
    } else if (r.Chance(50)) {
      s += (wchar_t)(L'a' + r.Below(26));
    } else {
      s += kPieces[r.Below(sizeof(kPieces) / sizeof(kPieces[0]))];
    }
  }
  return s;
}

// A name as the loader reads one: no ASCII punctuation but "-", ".", ":"
// and "_", no blanks; an element's does not start with a digit.
std::wstring RandomName(Rng& r, bool digitFirst)
{
  static const wchar_t kFirst[] = L"abcxyzABCXYZ_:.-\xD55C\x00E9\xFFFD";
  static const wchar_t kNext[] = L"abcxyzABCXYZ_:.-0189\xD55C\x00E9\xFFFD";
  std::wstring s;
  int n = 1 + r.Below(8);
  for (int i = 0; i < n; ++i) {
    // Only the first character is held to the pool without digits, and only when digitFirst is
    // false.
    const wchar_t* pool = i == 0 && !digitFirst ? kFirst : kNext;
    size_t size = wcslen(pool);
    if (r.Chance(5)) s += L"\xD83D\xDE00";
    else s += pool[r.Below((int)size)];
  }
  if (s == L"xml") s += L"x";
  return s;
}

// The length is passed along, so a zero inside the text does not cut it short.
void SetValue(Qz_DOMElement* e, const std::wstring& text) { e->SetValue(text.c_str(), (int)text.size()); }

void RandomAttrs(Rng& r, Qz_DOMElement* e)
{
  // About one element in twenty gets 60 to 79 attributes, the others 0 to 3, so both long and
  // short attribute lists are tried.
  int n = r.Chance(5) ? 60 + r.Below(20) : r.Below(4);
  for (int i = 0; i < n; ++i) {
    std::wstring name = r.Chance(50) ? RandomName(r, true) : RandomText(r, 4, true);
    // The attribute is added empty and its value set afterwards by length, since a value may hold
    // zeros. A negative index means the name was not added; the attribute is then skipped, and the
    // element ends up with fewer than n.
    int at = e->AddAttrStr(name.c_str(), L"");
    if (at < 0) continue;
    std::wstring value = r.Chance(20) ? std::wstring() : RandomText(r, 6, false);
    e->GetAttrItem(at)->value.Set(value.c_str(), (int)value.size());
  }
}

std::wstring RandomDoctype(Rng& r)
{
  // The last two fixed texts hide a ">" or "]>" inside quotes, a comment and an instruction. A
  // reader that ended the document type at the first of them would cut the text short.
  switch (r.Below(5)) {
  case 0: return L"";
  case 1: return L"root";
  case 2: return L"root SYSTEM \"a>b.dtd\"";
  case 3: return L"root [ <!ENTITY e \"x]>y\"> <!-- it's ] --> <?pi ]>?> ]";
  default: return L"r" + RandomName(r, true);
  }
}

void RandomChildren(Rng& r, Qz_DOMElement* parent, int depth);

// An element of one of the loader's kinds.
void RandomElement(Rng& r, Qz_DOMElemList& list, int depth)
{
  // Below depth 4 only the three kinds without children can be picked, which ends the recursion
  // with RandomChildren: a root element is at depth 0, and elements at depth 5 are leaves. Above
  // that, two picks in six give a plain element and one gives an "xml" node with children.
  int pick = r.Below(depth > 4 ? 3 : 6);
  int kind = pick == 0 ? QZ_NODE_EMPTY : pick == 1 ? QZ_NODE_TEXTONLY : pick == 2 ? QZ_NODE_CDATAONLY
           : pick == 5 ? QZ_NODE_PI : QZ_NODE_ELEMENT;
  std::wstring tag = kind == QZ_NODE_PI ? L"xml" : RandomName(r, false);
  Qz_DOMElement* e = list.AddElement(kind, tag.c_str());
  if (!e) return;
  RandomAttrs(r, e);
  if (kind == QZ_NODE_TEXTONLY) SetValue(e, RandomText(r, 8, false));
  else if (kind == QZ_NODE_CDATAONLY) SetValue(e, r.Chance(10) ? std::wstring() : RandomText(r, 8, true));
  else if (kind == QZ_NODE_ELEMENT || kind == QZ_NODE_PI) RandomChildren(r, e, depth + 1);
  // An element named "xml" without children is read back as an instruction.
  if (kind == QZ_NODE_PI && e->GetChildCount() == 0) e->AddChildElement(QZ_NODE_EMPTY, L"x");
}

void RandomChildren(Rng& r, Qz_DOMElement* parent, int depth)
{
  // With zero children no child list is created at all; the comparison treats that like an empty
  // list.
  int n = r.Below(6);
  if (n == 0) return;
  Qz_DOMElemList* list = parent->CreateChildList();
  if (!list) return;
  for (int i = 0; i < n; ++i) {
    // Out of ten draws, four give elements, two texts, two CDATA sections, one an instruction and
    // one a document type. Texts can land side by side.
    int what = r.Below(10);
    if (what < 4) {
      RandomElement(r, *list, depth);
    } else if (what < 6) {
      Qz_DOMElement* t = list->AddElement(QZ_NODE_TEXT, nullptr);
      if (t) SetValue(t, RandomText(r, 8, false));
    } else if (what < 8) {
      Qz_DOMElement* c = list->AddElement(QZ_NODE_CDATA, nullptr);
      if (c) SetValue(c, r.Chance(10) ? std::wstring() : RandomText(r, 8, true));
    } else if (what < 9) {
      // The temporary name lives until the end of this statement, so its pointer is good for the
      // call but must not be kept in a variable.
      Qz_DOMElement* pi = list->AddElement(QZ_NODE_PI, r.Chance(20) ? L"xml" : RandomName(r, true).c_str());
      if (pi) RandomAttrs(r, pi);
    } else {
      Qz_DOMElement* d = list->AddElement(QZ_NODE_DOCTYPE, L"DOCTYPE");
      if (d) SetValue(d, RandomDoctype(r));
    }
  }
  // One text (or CDATA) alone is read back as a text-only (CDATA-only)
  // element: give it company.
  if (parent->GetType() == QZ_NODE_ELEMENT && list->Count() == 1) {
    int k = list->GetItem(0)->GetType();
    if (k == QZ_NODE_TEXT || k == QZ_NODE_CDATA) list->AddElement(QZ_NODE_EMPTY, L"e");
  }
}

}  // namespace

void RandomDocument(Rng& r, Qz_XmlDOM& doc)
{
  doc.Clear();
  Qz_DOMElemList& root = doc.GetRootList();
  if (r.Chance(70)) {
    Qz_DOMElement* decl = root.AddElement(QZ_NODE_PI, L"xml");
    decl->AddAttrStr(L"version", L"1.0");
    // RoundTrip saves in code page 65001 whatever is declared here; the difference is accepted
    // because CompareNode skips the encoding of a top-level declaration.
    if (r.Chance(50)) decl->AddAttrStr(L"encoding", L"euc-kr");
    if (r.Chance(20)) decl->AddAttrStr(L"standalone", L"yes");
  }
  int n = 1 + r.Below(4);
  bool element = false;
  for (int i = 0; i < n; ++i) {
    // Eight draws in ten give an element, one a document type and one an instruction. If no
    // element has come by the last round, that round makes one; with n = 1 the only round is the
    // last, so it always does.
    int what = r.Below(10);
    // Text outside the elements, or no element, is not one the loader accepts.
    if (what < 6 || what >= 8 || (i == n - 1 && !element)) {
      RandomElement(r, root, 0);
      element = true;
    } else if (what < 7) {
      Qz_DOMElement* d = root.AddElement(QZ_NODE_DOCTYPE, L"DOCTYPE");
      SetValue(d, RandomDoctype(r));
    } else {
      Qz_DOMElement* pi = root.AddElement(QZ_NODE_PI, RandomName(r, true).c_str());
      RandomAttrs(r, pi);
    }
  }
}

// --- binary documents ---------------------------------------------------------------

namespace {

// The kinds Damage picks from. Blank and comment nodes are among them, although Kept leaves both
// out of a comparison.
const int kKinds[] = {QZ_NODE_TEXT,  QZ_NODE_WHITESPACE, QZ_NODE_PI,       QZ_NODE_DOCTYPE,   QZ_NODE_CDATA,
                      QZ_NODE_ELEMENT, QZ_NODE_EMPTY,    QZ_NODE_TEXTONLY, QZ_NODE_CDATAONLY, QZ_NODE_COMMENT};

// Texts for names and values that the text form may not hold: markup,
// quotes, zeros, lone surrogates, blanks, digits first, the reserved names.
std::wstring WildText(Rng& r)
{
  static const wchar_t* const kOdd[] = {L"\"q\"", L"<", L"a<b", L"'", L"a b", L" ", L"9a", L"-a", L".", L"xml",
                                        L"DOCTYPE", L"?", L"!a", L"a=b", L"&", L"&amp;", L"a>", L"a/", L"\t",
                                        L"\xD800", L"\xDC00x", L"\xFFFE", L"\xFEFF", L">", L"]]>", L"--", L"-"};
  // Four equally likely sources: nothing, an odd text alone, random text that may hold zeros and
  // lone surrogates, or a plain name spoiled by an odd text at its end.
  switch (r.Below(4)) {
  case 0: return std::wstring();
  case 1: return kOdd[r.Below(sizeof(kOdd) / sizeof(kOdd[0]))];
  case 2: return RandomText(r, 4, false);
  default: return RandomName(r, r.Chance(50)) + kOdd[r.Below(sizeof(kOdd) / sizeof(kOdd[0]))];
  }
}

// Collects the nodes parent first, at every depth, so that one index can pick any node of the
// tree. The pointers must not be used after the tree changes.
void AllNodes(Qz_DOMElemList& list, std::vector<Qz_DOMElement*>& out)
{
  for (int i = 0; i < list.Count(); ++i) {
    Qz_DOMElement* e = list.GetItem(i);
    if (!e) continue;
    out.push_back(e);
    if (e->GetChildList()) AllNodes(*e->GetChildList(), out);
  }
}

// One change to a node: its kind, tag, an attribute, its text or its
// children, into a shape the element API and the binary form can hold.
void Damage(Rng& r, Qz_XmlDOM& doc, Qz_DOMElement* e)
{
  // Seven equally likely changes. Tags and attribute names are handed over as zero-terminated
  // strings, while values go with their length and can keep zeros.
  switch (r.Below(7)) {
  case 0: e->SetType(kKinds[r.Below(sizeof(kKinds) / sizeof(kKinds[0]))]); break;
  case 1: e->SetTag(WildText(r).c_str()); break;
  case 2: {
    std::wstring name = WildText(r), value = WildText(r);
    // An empty name is not tried, so this case may leave the node as it was; WildDocument still
    // counts it as a change.
    if (!name.empty() && e->AddAttrStr(name.c_str(), L"") >= 0) {
      Qz_NamedStr* a = e->GetAttrItem(name.c_str());
      if (a) a->value.Set(value.c_str(), (int)value.size());
    }
    break;
  }
  case 3: SetValue(e, WildText(r)); break;
  case 4: {
    // An existing child list is extended; a new one is created only when the node has none.
    Qz_DOMElemList* kids = e->GetChildList() ? e->GetChildList() : e->CreateChildList();
    Qz_DOMElement* c = kids ? kids->AddElement(kKinds[r.Below(sizeof(kKinds) / sizeof(kKinds[0]))], nullptr) : nullptr;
    if (c && r.Chance(50)) SetValue(c, WildText(r));
    if (c && r.Chance(50)) c->SetTag(RandomName(r, false).c_str());
    break;
  }
  case 5: e->ClearChildList(); break;
  default: {
    // A node of any kind at the top.
    Qz_DOMElement* c = doc.GetRootList().AddElement(kKinds[r.Below(sizeof(kKinds) / sizeof(kKinds[0]))], nullptr);
    if (c && r.Chance(50)) SetValue(c, WildText(r));
    break;
  }
  }
}

}  // namespace

int WildDocument(Rng& r, Qz_XmlDOM& doc)
{
  RandomDocument(r, doc);
  // Three in ten documents stay undamaged, and Run insists that LoadBin accepts those. The others
  // get 1 to 3 changes, and the answer counts the attempts, even one that altered nothing.
  int changes = r.Chance(30) ? 0 : 1 + r.Below(3);
  for (int i = 0; i < changes; ++i) {
    // Gathered anew for each change, because the one before may have added nodes or cleared a
    // child list, leaving older pointers stale.
    std::vector<Qz_DOMElement*> nodes;
    AllNodes(doc.GetRootList(), nodes);
    if (nodes.empty()) break;
    Damage(r, doc, nodes[(size_t)r.Below((int)nodes.size())]);
  }
  return changes;
}

// --- mutated documents ------------------------------------------------------------

std::string Encoded(const std::wstring& text, int width, bool bigEndian, bool mark)
{
  std::vector<unsigned long> units;
  // The mark goes in as an ordinary unit, so it is written in the same width and byte order as the
  // text: FF FE for 16-bit little-endian, FE FF for big-endian.
  if (mark) units.push_back(0xFEFF);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned long c = (unsigned short)text[i];
    // In UTF-32 a surrogate pair becomes one unit: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. The inner ++i consumes the second half, and the text must have a low surrogate
    // there. In UTF-16 both halves are written as they are.
    if (width == 4 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned short)text[++i] - 0xDC00);
    }
    units.push_back(c);
  }
  std::string out;
  for (unsigned long u : units) {
    for (int b = 0; b < width; ++b) {
      // With width 2, the unit D55C is written as D5 5C when bigEndian is set (shifts 8, 0) and as
      // 5C D5 otherwise (shifts 0, 8).
      int shift = bigEndian ? 8 * (width - 1 - b) : 8 * b;
      out += (char)((u >> shift) & 0xFF);
    }
  }
  return out;
}

namespace {

// Encoded below in both widths and byte orders. The surrogate pair in it takes Encoded through its
// joining step when the width is 4.
const wchar_t kWideSeed[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><doc lang=\"\xD55C\"><xml n=\"1\"><?pi a='b'?></xml>"
    L"<t>\xD83D\xDE00 &#xD800; &#x1F600;</t><!DOCTYPE inner></doc>";

}  // namespace

const std::vector<std::string>& SeedDocuments()
{
  // Built once, on the first call, and handed out by reference. Mutations pick seeds by index, so
  // adding or reordering entries changes what a given random seed produces.
  static const std::vector<std::string> seeds = {
      Encoded(kWideSeed, 2, false, false),
      Encoded(kWideSeed, 2, true, true),
      Encoded(kWideSeed, 4, false, false),
      Encoded(kWideSeed, 4, true, true),
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<options>\r\n\t<update_info updateurl=\"http://h/u?a=1&amp;b=2\" "
      "updatechk='true'/>\r\n\t<font face=\"\xEA\xB5\xB4\xEB\xA6\xBC\" size=\"9\"/>\r\n</options>\r\n",
      "<root><params><param id=\"ErrorCode\" type=\"int\">0</param><param id=\"ErrorMsg\" type=\"string\"> "
      "&lt;ok&gt; &amp; &#65;&#x42; </param></params><dataset id=\"out\"><colinfo id=\"NAME\" type=\"STRING\" "
      "size=\"255\"/><record><NAME>Kim</NAME></record></dataset></root>",
      "<!DOCTYPE form [ <!ENTITY copy \"(c) ]>\"> <!-- a ] comment --> ]>\n<form><![CDATA[if (a < b && c) "
      "{ x = \"]]]]><![CDATA[>\"; }]]><script>var s = 1;</script>text<b/>tail</form>",
      "<?xml version=\"1.0\"?><?xml-stylesheet href=\"s.xsl\" type=\"text/xsl\"?><doc a = \"1\" b=\"2\" c=\"\"><!-- c -->"
      "<p>one<!---->two</p><q>&#32;lead and trail&#9;</q><xml><in/></xml><r x=\"a\\\" y='b\\'/></doc>",
      "<a><b><c>closed at the end</c></b></a>",
      "<list>\n  <item n=\"1\">\xED\x95\x9C\xEA\xB8\x80 text</item>\n  <item n=\"2\"/>\n  <item n=\"3\">&#xD55C;"
      "&#54620;</item>\n  <e attr=\"&lt;&gt;&amp;&quot;&apos;\" other=\"tab&#9;cr&#13;lf&#10;\"/>\n</list>",
      "<t><![CDATA[]]><u></u><![CDATA[a]]><!----><![CDATA[b]]></t>",
      "<Window Id=\"Form1\" Left=\"0\" Top=\"0\" Width=\"640\" Height=\"480\" Font=\"Tahoma,9\"><Button Id=\"b1\" "
      "Text=\"OK\" OnClick=\"b1_OnClick\"/><Edit Id=\"e1\" Text=\"\"/><Script><![CDATA[function b1_OnClick(obj)\r\n"
      "{\r\n\talert(\"hi\");\r\n}\r\n]]></Script></Window>",
      "<?pi some words?><root/><?after?>",
      "<a x='1' X='2' y=\"3\" y=\"4\">dup</a>",
      std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 16),
      "<?xml version=\"1.0\" encoding=\"euc-kr\"?><k v=\"\xC7\xD1\">\xB1\xDB</k>",
  };
  return seeds;
}

namespace {

const char* const kBytes[] = {
    "<", ">", "&", ";", "#", "\"", "'", "=", "/", "?", "!", "[", "]", "-", " ", "\t", "\r\n", "\x01", "\x1F",
    "\xC3\xA9", "\xED\xA0\x80", "\xEF\xBF\xBF", "\xFF", "&#xD800;", "&#xDC00;&#xD800;", "&#0;", "&#x1;",
    "&#xF0001;", "&amp;", "&lt;", "&#", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<!DOCTYPE ", "</", "/>",
    "xml", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>", "<x>", "</x>", "a=\"b\"", "\\", "&#32;", "\xEA\xB5\xB4",
};

std::string Piece(Rng& r)
{
  // The count and character form is needed for a zero byte; a literal "\0" would turn into an
  // empty string.
  if (r.Chance(3)) return std::string(1, '\0');
  return kBytes[r.Below(sizeof(kBytes) / sizeof(kBytes[0]))];
}

}  // namespace

std::string MutatedDocument(Rng& r)
{
  const std::vector<std::string>& seeds = SeedDocuments();
  std::string s = seeds[(size_t)r.Below((int)seeds.size())];
  int n = 1 + r.Below(4);
  // Stops early once everything has been erased, as there is no position left to change.
  for (int i = 0; i < n && !s.empty(); ++i) {
    size_t at = (size_t)r.Below((int)s.size());
    switch (r.Below(5)) {
    // Positions are bytes, not characters, so a change can split a UTF-8 sequence or shift the
    // rest of a UTF-16 text by one byte.
    case 0: s.replace(at, 1, Piece(r)); break;
    case 1: s.insert(at, Piece(r)); break;
    case 2: s.erase(at, (size_t)(1 + r.Below(8))); break;
    case 3: {
      size_t len = (size_t)(1 + r.Below(16));
      // substr makes a copy before the insert, so the piece is repeated in place: "abcd" with at =
      // 1 and len = 2 becomes "abcbcd". It stops at the end of the string when len reaches past
      // it.
      s.insert(at, s.substr(at, len));
      break;
    }
    default: {
      const std::string& other = seeds[(size_t)r.Below((int)seeds.size())];
      size_t from = (size_t)r.Below((int)other.size());
      // The other seed may be the same one, or one in another encoding, which mixes unit widths
      // within a document.
      s.insert(at, other.substr(from, (size_t)(1 + r.Below(24))));
      break;
    }
    }
  }
  return s;
}

// --- the property -----------------------------------------------------------------

namespace {

// Bytes shown with everything outside printable ASCII as \xHH.
std::wstring Escaped(const std::string& bytes)
{
  std::wstring out;
  // Read as unsigned char so that a byte such as EA prints as \xEA; a signed one would be widened
  // to a negative number first.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += (wchar_t)c;
    } else {
      wchar_t hex[8];
      swprintf(hex, 8, L"\\x%02X", (unsigned)c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

Outcome RoundTrip(const Qz_XmlDOM& doc, std::wstring* why, std::string* saved)
{
  // The copy is compared before anything is saved, so a fault in copying gets its own message and
  // is not mistaken for one in saving or loading.
  Qz_XmlDOM copy(doc);
  std::wstring d = Compare(doc.GetRootList(), copy.GetRootList());
  if (!d.empty()) {
    if (why) *why = L"the copy differs: " + d;
    return kChanged;
  }
  // A document without root nodes counts as the same without being saved, because an empty result
  // from SaveXML is treated as a failure below.
  if (copy.GetRootList().Count() == 0) return kSame;
  Qz_Buffer out;
  if (copy.SaveXML(out, 1, 65001) <= 0) {
    if (why) *why = L"SaveXML wrote nothing";
    return kReloadFailed;
  }
  // Filled before the reload, so the caller has the bytes even when they do not load. On the
  // earlier returns it is left untouched.
  if (saved) saved->assign(out.GetData(), (size_t)out.GetLength());
  Qz_XmlDOM back(65001);
  if (!back.LoadXML(out)) {
    if (why) *why = L"the saved document does not load: " + std::wstring(back.GetErrorText().GetString());
    return kReloadFailed;
  }
  // Compared with the original rather than the copy, so the result covers the whole way from doc
  // to the reloaded tree.
  d = Compare(doc.GetRootList(), back.GetRootList());
  if (!d.empty()) {
    if (why) *why = d;
    return kChanged;
  }
  return kSame;
}

Tally Run(uint64_t seed, int generated, int mutated, int binary, int keep)
{
  Tally t;
  // One generator feeds all three loops in turn, so a different `generated` count also changes the
  // mutated and binary documents made from the same seed.
  Rng r(seed);
  auto note = [&](Outcome o, const std::wstring& why, const std::string& input, const std::string& saved) {
    if (o == kChanged) ++t.changed;
    if (o == kReloadFailed) ++t.failed;
    // The counters go on past `keep`; only the stored reports are limited, and the limit is shared
    // by every kind of problem.
    if (o != kSame && (int)t.problems.size() < keep)
      t.problems.push_back(why + L"\n  input: " + Escaped(input) + L"\n  saved: " + Escaped(saved));
  };
  for (int i = 0; i < generated; ++i) {
    Qz_XmlDOM doc(65001);
    RandomDocument(r, doc);
    ++t.generated;
    std::wstring why;
    std::string saved;
    Outcome o = RoundTrip(doc, &why, &saved);
    note(o, why, "(generated)", saved);
  }
  // The binary form of a tree that the text form holds loads back as it.
  auto viaBin = [&](const Qz_XmlDOM& doc, const std::string& input) {
    Qz_Buffer bin;
    Qz_XmlDOM back(65001);
    std::wstring why;
    // Any of the three outcomes, nothing written, refused or different, leaves a text in why and
    // counts once as refused.
    if (doc.SaveBin(bin) <= 0) why = L"SaveBin wrote nothing";
    else if (!back.LoadBin(bin)) why = L"LoadBin refused: " + std::wstring(back.GetErrorText().GetString());
    else why = Compare(doc.GetRootList(), back.GetRootList());
    if (why.empty()) return;
    ++t.refused;
    if ((int)t.problems.size() < keep) t.problems.push_back(L"binary form: " + why + L"\n  input: " + Escaped(input));
  };
  for (int i = 0; i < mutated; ++i) {
    std::string input = MutatedDocument(r);
    ++t.mutated;
    Qz_XmlDOM doc(65001);
    // A refusal is no problem here, as a mutation may well break the document; the caller can
    // judge from t.loaded whether enough got through.
    if (!doc.LoadXML(input.data(), (int)input.size())) continue;
    ++t.loaded;
    std::wstring why;
    std::string saved;
    Outcome o = RoundTrip(doc, &why, &saved);
    note(o, why, input, saved);
    // Tried only when the text form held the tree, so a document that has already failed is not
    // reported a second time.
    if (o == kSame) viaBin(doc, input);
  }
  for (int i = 0; i < binary; ++i) {
    Qz_XmlDOM doc(65001);
    int changes = WildDocument(r, doc);
    ++t.binary;
    Qz_Buffer bin;
    doc.SaveBin(bin);
    // Copied out so that a report can show the bytes LoadBin was given.
    std::string input(bin.GetData(), (size_t)bin.GetLength());
    Qz_XmlDOM back(65001);
    if (!back.LoadBin(bin)) {
      // A random document the text form holds is never refused.
      if (changes == 0) {
        ++t.refused;
        if ((int)t.problems.size() < keep)
          t.problems.push_back(L"LoadBin refused a document the text form holds: " +
                               std::wstring(back.GetErrorText().GetString()) + L"\n  input: " + Escaped(input));
      }
      continue;
    }
    ++t.binLoaded;
    std::wstring why;
    std::string saved;
    // Starts from the tree LoadBin built, not from doc: once LoadBin accepts a document, the text
    // form has to hold it, however it was damaged.
    Outcome o = RoundTrip(back, &why, &saved);
    note(o, why, input, saved);
  }
  return t;
}

}  // namespace xmlrt
