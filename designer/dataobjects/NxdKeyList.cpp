/*
 * Converts a key list between its text and a vector of entries, with each id's flag carried by the
 * separator after it.
 */
#include "NxdKeyList.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L',' || c == L':'; }

}  // namespace

std::vector<NxdKeyEntry> NxdParseKeyList(const wchar_t* text) {
  std::vector<NxdKeyEntry> keys;
  if (!text) return keys;
  const wchar_t* p = text;
  while (*p) {
    if (IsSeparator(*p)) {
      ++p;
      continue;
    }
    const wchar_t* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    NxdKeyEntry key;
    key.id = Qz_WString(start, (int)(p - start));
    // p stands on the separator or the terminator, and p[1] is read only in the first case. In
    // "a:b:" a gets 0 from its colon, but b gets 1 because nothing follows.
    const bool endsAfter = !*p || !p[1];
    key.subSum = (endsAfter || *p == L',') ? 1 : 0;
    keys.push_back(key);
  }
  return keys;
}

std::vector<Qz_WString> NxdKeyNames(const wchar_t* text) {
  std::vector<Qz_WString> names;
  for (const NxdKeyEntry& key : NxdParseKeyList(text)) names.push_back(key.id);
  return names;
}

Qz_WString NxdWriteKeyList(const std::vector<NxdKeyEntry>& keys) {
  Qz_WString text;
  for (size_t i = 0; i < keys.size(); ++i) {
    text += keys[i].id;
    if (i + 1 < keys.size()) text += keys[i].subSum ? L',' : L':';
  }
  return text;
}
