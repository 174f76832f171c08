// The data groups of a project as the "Data Groups" editor works on them:
// copies of the Start XML's "DataGroup" entries that have a live data group
// in the runtime (the others are not listed and stay as they are), the
// deleted names, the grid's values by caption and the write into
// "AppGroups", the runtime's data groups and the Data tree. Every row is
// checked before the document is touched: a code page the system does not
// have stops the write with nothing changed.
#pragma once
#include <mfclayer.h>

#include <memory>
#include <string>
#include <vector>

#include "NxdAppGroupEdit.h"

class ProjectRecord;
class Qz_DOMElement;

struct NxdDataGroupRow {
  CString name, storedName, type, baseUrl, ext, version, description;
  UINT codePage = 0;
  int lcid = -1;
  int cacheLevel = 3;
  int trMethod = 0;     // 1 all, 2 update, other normal
  int streamVer = 0;
};

class NxdDataGroupEdit {
 public:
  NxdDataGroupEdit(ProjectRecord* project, INxdGroupEditHost* host, UINT nameReport);

  // The "DataGroup" entries that name a live data group, in document order.
  void Load();
  int Count() const { return (int)m_rows.size(); }
  NxdDataGroupRow* Row(int i) const { return i >= 0 && i < Count() ? m_rows[i].get() : nullptr; }
  int Find(LPCWSTR name) const;
  // "datagrp%d" with the first free number, type "ASP"; its index.
  int AddNewGroup();
  void DeleteGroup(int row);
  CString ShowValue(int row, LPCWSTR caption) const;
  // FALSE when refused (the grid shows ShowValue again).
  BOOL SetValue(int row, LPCWSTR caption, LPCWSTR value);

  // The check of every row, then the write; FALSE with nothing changed when
  // the project lacks its runtime, "ConnectGroup" or "AppGroups", or a row's
  // code page is not installed (the user is told).
  BOOL Save();

  // "LDB" is shown as "Local DB" and the other way round.
  static CString ShownType(LPCWSTR stored);
  static CString StoredType(LPCWSTR shown);
  static const wchar_t* const* Types(int* count);

 private:
  ProjectRecord* m_project;
  INxdGroupEditHost* m_host;
  UINT m_nameReport;
  std::vector<std::unique_ptr<NxdDataGroupRow>> m_rows;
  std::vector<CString> m_deleted;
};

// "Charset \"%s\" (%d) is not installed in this system. ..." of a charset
// name and code page.
CString NxdCharsetNotInstalledLine(LPCWSTR name, UINT codePage);
