// The XML round-trip property: whatever the loader accepts, or the element
// API builds in the shapes the loader gives, SaveXML writes so that it loads
// back to the same tree. Shared by the class library's tests and by the
// benchmark that runs the property over many more documents.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <qz/QzClassLib.h>

namespace xmlrt {

// A small deterministic generator (xorshift), so that a failing document can
// be made again from its seed.
class Rng {
 public:
  explicit Rng(uint64_t seed) : m_s(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {}
  uint32_t Next();
  int Below(int n) { return n > 0 ? (int)(Next() % (uint32_t)n) : 0; }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t m_s;
};

// Node by node: kind, tag, attributes in order, value and children. The
// encoding of a top-level declaration is left out (the writer declares the
// code page it writes). Answers "" when the lists are the same, else where
// and how they differ.
std::wstring Compare(const Qz_DOMElemList& a, const Qz_DOMElemList& b);

// A random document built through the element API, in the shapes the loader
// builds: declarations, instructions, document types, elements of every
// kind, text and CDATA pieces, with names, values and texts full of the
// characters that need care.
void RandomDocument(Rng& rng, Qz_XmlDOM& doc);

// Text in UTF-16 or UTF-32 (width 2 or 4), either byte order, with or
// without its byte-order mark.
std::string Encoded(const std::wstring& text, int width, bool bigEndian, bool mark);

// Hand-written documents that use every construct the loader reads; the
// mutations start from them.
const std::vector<std::string>& SeedDocuments();
// One seed with a few random changes: bytes replaced, inserted, deleted or
// repeated, pieces of another seed spliced in.
std::string MutatedDocument(Rng& rng);

// A random document with up to three of its nodes changed into shapes the
// element API and the binary form can hold but the text form may not (any
// kind anywhere, names and texts full of markup, zeros and lone
// surrogates); answers the number of changes (0: the text form holds it).
int WildDocument(Rng& rng, Qz_XmlDOM& doc);

enum Outcome { kSame, kChanged, kReloadFailed };

// Copies the document, writes the copy with SaveXML (UTF-8, indented) and
// loads the bytes into a new UTF-8 document; why gets the difference.
Outcome RoundTrip(const Qz_XmlDOM& doc, std::wstring* why = nullptr, std::string* saved = nullptr);

struct Tally {
  int generated = 0;
  int mutated = 0;
  int loaded = 0;  // mutated documents the loader accepted
  int binary = 0;  // wild documents whose binary form LoadBin was given
  int binLoaded = 0;  // of them, those LoadBin accepted
  int refused = 0;  // binary forms of documents the text form holds that did not load back the same
  int changed = 0;
  int failed = 0;
  // The first few problems: what differed, the input and what was saved.
  std::vector<std::wstring> problems;
};

// Runs the property over `generated` random documents, `mutated` mutated
// ones (each also through its binary form) and the binary forms of
// `binary` wild ones loaded by LoadBin, from the seed; keeps at most
// `keep` problems.
Tally Run(uint64_t seed, int generated, int mutated, int binary, int keep = 1);

}  // namespace xmlrt
