// The order of update versions: compared part by part (the parts between
// dots), each part by its leading digits as a number ("10" comes after "9",
// "07" equals "7"), then by the rest of the part as text, letter case
// ignored; a missing part counts as "0" ("3.1" equals "3.1.0").
#pragma once

#include <cwctype>
#include <string>

namespace qzversion {

// The part of text from at up to the next dot (or the end); at moves past the dot.
inline std::wstring NextPart(const std::wstring& text, size_t& at) {
  if (at >= text.size()) return std::wstring();
  size_t dot = text.find(L'.', at);
  std::wstring part = text.substr(at, dot == std::wstring::npos ? std::wstring::npos : dot - at);
  at = dot == std::wstring::npos ? text.size() : dot + 1;
  return part;
}

inline int ComparePart(const std::wstring& a, const std::wstring& b) {
  size_t da = 0, db = 0;
  while (da < a.size() && iswdigit(a[da])) ++da;
  while (db < b.size() && iswdigit(b[db])) ++db;
  // The numbers without their leading zeros: the longer one is the larger.
  size_t za = 0, zb = 0;
  while (za < da && a[za] == L'0') ++za;
  while (zb < db && b[zb] == L'0') ++zb;
  std::wstring na = a.substr(za, da - za), nb = b.substr(zb, db - zb);
  if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
  if (int c = na.compare(nb)) return c < 0 ? -1 : 1;
  for (size_t i = da, j = db;; ++i, ++j) {
    bool endA = i >= a.size(), endB = j >= b.size();
    if (endA || endB) return endA == endB ? 0 : (endA ? -1 : 1);
    wint_t ca = towlower(a[i]), cb = towlower(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

// <0 when a is older than b, 0 when they are the same version, >0 when a is newer.
inline int CompareVersions(const std::wstring& a, const std::wstring& b) {
  size_t ia = 0, ib = 0;
  while (ia < a.size() || ib < b.size()) {
    std::wstring pa = NextPart(a, ia), pb = NextPart(b, ib);
    if (pa.empty()) pa = L"0";
    if (pb.empty()) pb = L"0";
    if (int c = ComparePart(pa, pb)) return c;
  }
  return 0;
}

}  // namespace qzversion
