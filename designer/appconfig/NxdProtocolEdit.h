// The protocol editor's adaptor modules and rules: the adaptor modules on
// offer (component folder modules that are protocol adaptors, the HTTP
// adaptor from the program folder, every one loaded by its full path), the
// module found for a protocol's Name, the database driver pairs, new IDs and
// which rows may be deleted.
#pragma once
#include <windows.h>

#include <memory>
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
// A row (any row of the list, the first too) may be deleted when it is not
// a built-in protocol.
bool CanDeleteProtocolRow(int row, const std::wstring& id);
// Another row than except has that ID (any case).
bool IsProtocolIdTaken(const std::vector<std::wstring>& rowIds, int except, const std::wstring& id);
// "HttpAdp" + the first number no row's ID is (any case).
std::wstring NewProtocolId(const std::vector<std::wstring>& rowIds);

class Qz_DOMElement;

// The protocol editor's working copy of "ConnectGroup/Protocols".
class NxdProtocolSection {
 public:
  NxdProtocolSection();
  ~NxdProtocolSection();
  // A copy of the document's section; an empty "Protocols" without one.
  void Load(const Qz_XmlDOM* startXml);
  Qz_DOMElement* Working() const { return m_working.get(); }
  // The elements with a non-empty "Id", in document order.
  std::vector<Qz_DOMElement*> Rows() const;
  // A new "Protocol" (Id "HttpAdp" + the first free number among the rows,
  // Name "QzHttpAdp", Version "1000") appended to the section.
  Qz_DOMElement* Add(const std::vector<std::wstring>& rowIds);
  bool Remove(Qz_DOMElement* protocol);
  // The section into ConnectGroup's "Protocols" of the document (added
  // when missing); false, nothing changed, without "ConnectGroup".
  bool Save(Qz_XmlDOM* startXml) const;

  // The Name column of a "Name": the module's name as ModuleName gives it,
  // so that a row and the module list name one module alike.
  static std::wstring RowName(const std::wstring& name);
  // The value a property item shows: the attribute ("10000" for an absent
  // "Driver_Ver" or "ExtAPI_Ver"). Showing changes nothing: only an edit
  // writes into the element.
  static std::wstring ShowValue(Qz_DOMElement* protocol, const std::wstring& caption);
  // A property read only in the grid.
  static bool IsReadOnlyProperty(const std::wstring& caption);

  // The result of a grid edit.
  struct Edit {
    bool taken = false;       // else the item shows the element's value again
    std::wstring linked;      // "Driver_Name" or "Driver_ID" when the other item follows
    std::wstring linkedValue;
  };
  // A grid edit of an item: an empty Id or Name is refused, any other empty
  // value removes the attribute; a non-empty Id passes the name check; a
  // "Description" is not stored in the element; a Driver_ID or Driver_Name
  // of the list sets the other (its attribute when that is not empty).
  static Edit SetValue(Qz_DOMElement* protocol, const std::wstring& caption, const std::wstring& value,
                       const NxdDriverList& drivers, UINT codePage);

 private:
  std::unique_ptr<Qz_DOMElement> m_working;
};
