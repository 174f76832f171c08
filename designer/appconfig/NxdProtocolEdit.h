// The protocol editor's adaptor modules and rules: the adaptor modules on
// offer (component folder modules that are protocol adaptors, the HTTP
// adaptor from the program folder, every one loaded by its full path), the
// module found for a protocol's Name, the database driver pairs, new IDs and
// which rows may be deleted.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "NxdProtocolModules.h"

class Qz_XmlDOM;

class NxdProtocolAdaptors {
 public:
  // The adaptors of the component folder's "*.dll" files, or of the cache's
  // file names when it holds any (names with a folder part are skipped).
  // Without a name beginning "qzhttpadp" the HTTP adaptor "QzHttpAdp320u.dll"
  // is tried first; a "QzHttpAdp" module comes from the program folder, any
  // other from the component folder. An empty cache takes the file names
  // found to be adaptors. Answers the number of adaptors; -1 when the
  // component folder cannot be listed (nothing is loaded then).
  int Read(const std::wstring& componentFolder, const std::wstring& programFolder, std::vector<std::wstring>* cache);
  int Count() const { return (int)m_names.size(); }
  const std::wstring& NameAt(int i) const { return m_names[i]; }
  CAdaptorModule* At(int i) const { return m_modules.At(i); }
  // The adaptor of a Name (see FindName), null when none.
  CAdaptorModule* Find(const std::wstring& name) const;
  // The choices of the "Name" item: the adaptors' names, or the two
  // platform adaptors when none was found.
  std::vector<std::wstring> NameChoices() const;

  // The index of the name equal to it (any case), else of the last name
  // that begins it; -1 for an empty name or no match.
  static int FindName(const std::vector<std::wstring>& names, const std::wstring& name);
  // A module's name: the file name cut before the first of "Lu.dll",
  // "L.dll", "u.dll", ".dll" (any case, not at the start), then before the
  // first of "311", "310", "320", "330".
  static std::wstring ModuleName(const std::wstring& file);

 private:
  NxdProtocolModules m_modules;
  std::vector<std::wstring> m_names;
};

// The database drivers of "Adaptors": (Name, Module) in document order.
typedef std::vector<std::pair<std::wstring, std::wstring>> NxdDriverList;
NxdDriverList ReadDriverList(const Qz_XmlDOM* doc);
// The Module of the first driver of that Name (any case), the Name of the
// first of that Module; empty when none.
std::wstring DriverModuleOf(const NxdDriverList& drivers, const std::wstring& name);
std::wstring DriverNameOf(const NxdDriverList& drivers, const std::wstring& module);

// "file", "http" and "https" (any case).
bool IsBuiltInProtocol(const std::wstring& id);
// A row may be deleted when it is not the first of the sorted list and not
// a built-in protocol.
bool CanDeleteProtocolRow(int row, const std::wstring& id);
// "HttpAdp" + the first number no row's ID is (any case).
std::wstring NewProtocolId(const std::vector<std::wstring>& rowIds);
