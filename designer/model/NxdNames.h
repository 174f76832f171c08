// Comparisons of file and module names, without regard to case (ordinal,
// as the file system compares them).
#pragma once
#include <windows.h>

#include <string>

inline bool NameEqualsNoCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

inline bool NameStartsNoCase(const std::wstring& name, const std::wstring& prefix) {
  return name.size() >= prefix.size() && CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()),
                                                              prefix.c_str(), -1, TRUE) == CSTR_EQUAL;
}

inline bool NameEndsNoCase(const std::wstring& name, const std::wstring& end) {
  return name.size() >= end.size() && CompareStringOrdinal(name.c_str() + name.size() - end.size(), -1, end.c_str(),
                                                           -1, TRUE) == CSTR_EQUAL;
}
