// The test programs' side of the MaxPlus stand-in servers that the fixture
// started (maxplus.cmake): their ports, their request logs, and the content
// store that both serve, which a test lays out before it asks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ScmTestFiles.h"

namespace maxpluspeer {

// The state folder in Windows form.
inline std::wstring StateDir() { return scmtest::WineFolder(QZ_MAXPLUS_DIR); }

using scmtest::ReadText;

// The server that answers in one write, and the one that splits its replies.
inline int Port() { return atoi(ReadText(StateDir() + L"\\maxplus.port").c_str()); }
inline int SplitPort() { return atoi(ReadText(StateDir() + L"\\maxplus-split.port").c_str()); }

inline std::wstring LogFile(bool split) { return StateDir() + (split ? L"\\maxplus-split.log" : L"\\maxplus.log"); }

// The requests a server logged since the last ClearLogs, one per entry, in
// the log's escaped form.
inline std::vector<std::string> Requests(bool split = false) {
  std::vector<std::string> lines;
  std::string text = ReadText(LogFile(split));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline void ClearLogs() {
  DeleteFileW(LogFile(false).c_str());
  DeleteFileW(LogFile(true).c_str());
}

// The log's form of bytes: \n, \r, \t and \\ escaped, \xNN for the other
// bytes outside printable ASCII.
inline std::string Escaped(const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += (char)b;
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

// The content store. Each category is a folder "<id> <name>" inside its
// site's folder or its parent category; .contents.tsv lists its contents.
class Store {
 public:
  Store() : m_root(StateDir() + L"\\store") { Clear(m_root); }

  std::wstring Root() const { return m_root; }

  void User(const std::string& login, const std::string& password, const std::string& name, int id,
            const std::string& sites) {
    m_users += login + "\t" + password + "\t" + name + "\t" + std::to_string(id) + "\t" + sites + "\n";
    scmtest::WriteBytes((m_root + L"\\users.tsv").c_str(), m_users);
  }

  void Site(int id, const std::string& name) {
    m_sites += std::to_string(id) + "\t" + name + "\n";
    scmtest::WriteBytes((m_root + L"\\sites.tsv").c_str(), m_sites);
    CreateDirectoryW((m_root + L"\\" + std::to_wstring(id)).c_str(), nullptr);
  }

  // A category below the site (parent empty) or below a category folder;
  // answers its folder.
  std::wstring Category(int siteId, const std::wstring& parent, int id, const std::wstring& name) {
    std::wstring under = parent.empty() ? m_root + L"\\" + std::to_wstring(siteId) : parent;
    std::wstring folder = under + L"\\" + std::to_wstring(id) + L" " + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
  }

  // A content of a category with its latest data; lockedBy is the login
  // that holds its lock, or empty.
  void Content(const std::wstring& folder, int id, const std::string& fileName, int version,
               const std::string& lockedBy, const std::string& data) {
    std::wstring list = folder + L"\\.contents.tsv";
    std::string rows = ReadText(list);
    rows += std::to_string(id) + "\t" + fileName + "\t" + std::to_string(version) + "\t" + lockedBy +
            "\t2024-05-01 10:00:00\n";
    scmtest::WriteBytes(list.c_str(), rows);
    std::wstring wideName(fileName.begin(), fileName.end());
    scmtest::WriteBytes((folder + L"\\" + wideName).c_str(), data);
  }

  // Gives the content's lock to the login (empty: frees it), as the server would.
  static void SetLock(const std::wstring& folder, int id, const std::string& login) {
    std::wstring list = folder + L"\\.contents.tsv";
    std::string rows = ReadText(list), out;
    std::string prefix = std::to_string(id) + "\t";
    size_t start = 0;
    while (start < rows.size()) {
      size_t end = rows.find('\n', start);
      if (end == std::string::npos) end = rows.size();
      std::string row = rows.substr(start, end - start);
      if (row.compare(0, prefix.size(), prefix) == 0) {
        size_t third = row.find('\t', row.find('\t', prefix.size()) + 1);
        size_t fourth = row.find('\t', third + 1);
        row = row.substr(0, third + 1) + login + row.substr(fourth);
      }
      out += row + "\n";
      start = end + 1;
    }
    scmtest::WriteBytes(list.c_str(), out);
  }

  // The .contents.tsv row of a content ("id\tname\tversion\tlock\tdate").
  static std::string ContentRow(const std::wstring& folder, int id) {
    std::string rows = ReadText(folder + L"\\.contents.tsv");
    std::string prefix = std::to_string(id) + "\t";
    size_t start = 0;
    while (start < rows.size()) {
      size_t end = rows.find('\n', start);
      if (end == std::string::npos) end = rows.size();
      if (rows.compare(start, prefix.size(), prefix) == 0) return rows.substr(start, end - start);
      start = end + 1;
    }
    return std::string();
  }

  static void Clear(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        Clear(path);
        RemoveDirectoryW(path.c_str());
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    CreateDirectoryW(folder.c_str(), nullptr);
  }

 private:
  std::wstring m_root;
  std::string m_users;
  std::string m_sites;
};

}  // namespace maxpluspeer
