// For the tests: what the spreadsheet stand-in left in its folder when its
// last client let go, read back from "<Book>.ini" (sheet order, column
// widths, bold cells) and its log "excel.log".
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fakeexcel {

struct BookSheet {
  std::wstring name;
  int rows = 0, columns = 0;
  std::map<int, double> widths;  // 1-based column
  std::set<std::wstring> bold;   // A1 addresses
};

inline std::wstring WideOfUtf8(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n);
  return out;
}

inline std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char chunk[8192];
  DWORD n = 0;
  while (ReadFile(h, chunk, sizeof(chunk), &n, nullptr) && n) bytes.append(chunk, n);
  CloseHandle(h);
  return bytes;
}

// The sheets in tab order; empty when the file is missing.
inline std::vector<BookSheet> ReadBookIni(const std::wstring& path) {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::istringstream lines(ReadFileBytes(path));
  std::string line, section;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == '[') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos) sections[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  std::vector<BookSheet> sheets;
  int count = atoi(sections["Book"]["Sheets"].c_str());
  for (int i = 1; i <= count; ++i) {
    auto& s = sections["Sheet" + std::to_string(i)];
    BookSheet sheet;
    sheet.name = WideOfUtf8(s["Name"]);
    sheet.rows = atoi(s["Rows"].c_str());
    sheet.columns = atoi(s["Columns"].c_str());
    for (const auto& kv : s)
      if (kv.first.rfind("Width", 0) == 0) sheet.widths[atoi(kv.first.c_str() + 5)] = atof(kv.second.c_str());
    std::istringstream cells(s["Bold"]);
    std::string cell;
    while (cells >> cell) sheet.bold.insert(WideOfUtf8(cell));
    sheets.push_back(sheet);
  }
  return sheets;
}

}  // namespace fakeexcel
