// The key list text of a derived dataset's GroupKey and PivotKey: column ids
// in key order, each but the last followed by "," (its Sub-Sum on) or ":"
// (off); the last key reads as Sub-Sum on.
#pragma once

#include <qz/QzBaseLib.h>

#include <vector>

struct NxdKeyEntry {
  Qz_WString id;
  int subSum = 1;
};

// Tokens are the runs of characters other than "," and ":"; empty ones are
// skipped. A key followed by "," or by the end (or by one separator and the
// end) reads Sub-Sum on, a key followed by ":" off.
std::vector<NxdKeyEntry> NxdParseKeyList(const wchar_t* text);
// The ids alone, in key order.
std::vector<Qz_WString> NxdKeyNames(const wchar_t* text);
// The text of the keys; the last key's flag is not written.
Qz_WString NxdWriteKeyList(const std::vector<NxdKeyEntry>& keys);
