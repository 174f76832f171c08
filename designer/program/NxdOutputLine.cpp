// Parsing of the output bar's search hits and migration findings.
#include "NxdOutputLine.h"
#include "NxdNames.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::iswspace(s[b])) ++b;
  while (e > b && std::iswspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// "location(linepart" before the marker: location and line part.
bool SplitLocation(const std::wstring& text, const wchar_t* marker, std::wstring& location,
                   std::wstring& linePart, size_t& markerAt) {
  markerAt = text.find(marker);
  if (markerAt == std::wstring::npos) return false;
  // The search runs backwards from the marker, so parentheses inside a folder name stay in the
  // location: "C:\a(1)\b.xml(12):" gives "C:\a(1)\b.xml" and "12".
  size_t open = text.rfind(L'(', markerAt);
  if (open == std::wstring::npos) return false;
  location = text.substr(0, open);
  linePart = Trim(text.substr(open + 1, markerAt - open - 1));
  return true;
}

}  // namespace

int ParseFindLine(const std::wstring& text, NxdFindHit& hit) {
  if (!NameStartsNoCase(text, L"'Find")) return 0;
  std::wstring location, linePart;
  size_t at = 0;
  // The prefix test covers five characters but the path starts at the seventh, after the blank. A
  // location of five characters would make substr(6) throw, so it is refused here; hit is still
  // untouched at that point.
  if (!SplitLocation(text, L"):", location, linePart, at) || location.size() < 6) return 0;
  hit = NxdFindHit();
  hit.path = location.substr(6);
  size_t comma = linePart.find(L',');
  // wcstol stops at the first character that is no digit, so "12,340" gives 12 here and 340 from
  // the part after the comma.
  hit.line = std::wcstol(linePart.c_str(), nullptr, 10);
  if (comma != std::wstring::npos) {
    hit.inScript = true;
    hit.fileLine = std::wcstol(linePart.c_str() + comma + 1, nullptr, 10);
  }
  return 1;
}

int ParseMigrationLine(const std::wstring& text, NxdMigrationHit& hit) {
  if (!NameStartsNoCase(text, L"Migration")) return 0;
  std::wstring location, linePart;
  size_t at = 0;
  if (!SplitLocation(text, L"):[", location, linePart, at) || location.size() < 10) return 0;
  hit = NxdMigrationHit();
  hit.path = location.substr(10);
  hit.linePart = linePart;
  hit.line = linePart.empty() ? 0 : std::wcstol(linePart.c_str(), nullptr, 10);
  // The 3 steps over "):[". Without a closing bracket the component runs to the end of the line.
  size_t start = at + 3, close = text.find(L']', start);
  hit.component = text.substr(start, close == std::wstring::npos ? std::wstring::npos : close - start);
  size_t dash = hit.component.find(L'-');
  // Only the first dash splits: "Grid-12-3" becomes type "Grid" and id "12-3". With a dash at the
  // start, or none, both parts stay empty and only component is filled.
  if (dash != std::wstring::npos && dash > 0) {
    hit.componentType = hit.component.substr(0, dash);
    hit.componentId = hit.component.substr(dash + 1);
  }
  return 1;
}

int DispatchOutputLine(const std::wstring& text, INxdOutputJump* target) {
  if (NameStartsNoCase(text, L"Migration")) {
    // A line with this prefix that does not parse ends here too; it is not tried as a search hit.
    NxdMigrationHit hit;
    if (target && ParseMigrationLine(text, hit)) target->JumpToMigration(hit);
    return 0;
  }
  NxdFindHit hit;
  if (target && ParseFindLine(text, hit)) return target->JumpToFindHit(hit);
  return 0;
}
