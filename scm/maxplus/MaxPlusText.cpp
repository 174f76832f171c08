// The text side of the MaxPlus line protocol.
#include "MaxPlusText.h"

#include "ScmPaths.h"

#include <qz/QzFile.h>

#include <initializer_list>

// ---------------------------------------------------------------------------
// Requests

namespace {

BOOL FieldsOk(std::initializer_list<LPCWSTR> values) {
  for (LPCWSTR value : values)
    if (!MaxPlusFieldOk(value)) return FALSE;
  return TRUE;
}

LPCWSTR Text(LPCWSTR value) { return value ? value : L""; }

}  // namespace

BOOL MaxPlusFieldOk(LPCWSTR value) { return !value || !wcspbrk(value, L"\r\n"); }

namespace maxplusreq {

const wchar_t kHeaderAccepted[] = L"RESULT : 1 \n\n";
const wchar_t kDataReceived[] = L"NEXT : TRUE \n\n";

CString Login(LPCWSTR loginId, LPCWSTR password) {
  CString text;
  if (FieldsOk({loginId, password}))
    text.Format(L"COMMAND : VIVUDAV_PLUGIN \nLOGIN_ID : %s \nPASSWORD : %s \n\n ", Text(loginId), Text(password));
  return text;
}

CString EndSession() { return L"COMMAND : VIVUDAV_END \n\n"; }

CString SiteList() { return L"COMMAND : VIVUDAV_SITE_LIST \n\n"; }

CString TopCategories(LPCWSTR siteId) {
  CString text;
  if (FieldsOk({siteId})) text.Format(L"COMMAND : VIVUDAV_CATEGORY_LIST \nSITE_ID : %s \n\n", Text(siteId));
  return text;
}

CString SubCategories(LPCWSTR siteId, int categoryId) {
  CString text;
  if (FieldsOk({siteId}))
    text.Format(L"COMMAND : VIVUDAV_CATEGORY_LIST \nSITE_ID : %s\nCATEGORY_ID : %d \nIS_RECURSIVE:TRUE \n\n",
                Text(siteId), categoryId);
  return text;
}

CString Contents(LPCWSTR siteId, int categoryId) {
  CString id;
  id.Format(L"%d", categoryId);
  return Contents(siteId, id);
}

CString Contents(LPCWSTR siteId, LPCWSTR categoryId) {
  CString text;
  if (FieldsOk({siteId, categoryId}))
    text.Format(L"COMMAND : VIVUDAV_CONTENT_LIST\nSITE_ID : %s\nCATEGORY_ID : %s \n\n", Text(siteId), Text(categoryId));
  return text;
}

CString LockedList(LPCWSTR siteId) {
  CString text;
  if (FieldsOk({siteId})) text.Format(L"COMMAND : VIVUDAV_LOCKED_LIST\nSITE_ID : %s\n\n", Text(siteId));
  return text;
}

CString CheckOut(LPCWSTR contentId, LPCWSTR version, LPCWSTR drive, LPCWSTR dataPath) {
  CString text;
  if (FieldsOk({contentId, version, drive, dataPath}))
    text.Format(L"COMMAND : VIVUDAV_CHECK_OUT\nTARGET_TYPE : CONTENT\nCONTENT_ID : %s \nVERSION : %s\nDRIVER : %s \n "
                L"DATA_PATH: %s \nIS_MODIFIED : Y\n\n",
                Text(contentId), Text(version), Text(drive), Text(dataPath));
  return text;
}

CString CheckIn(LPCWSTR contentId, LPCWSTR version, LPCWSTR comment, LPCWSTR fileName) {
  CString text;
  if (FieldsOk({contentId, version, comment, fileName}))
    text.Format(L"COMMAND : VIVUDAV_CHECK_IN \nTARGET_TYPE : CONTENT \nCONTENT_ID: %s \nVERSION : %s \nCOMMENTS : %s "
                L"\nIS_MODIFIED : Y \nFILE_NAME : %s \nCLASSIFIER : CONTENT \n\n",
                Text(contentId), Text(version), Text(comment), Text(fileName));
  return text;
}

CString ContentData(LPCWSTR contentId) {
  CString text;
  if (FieldsOk({contentId})) text.Format(L"COMMAND : VIVUDAV_CONTENT_DATA \nCONTENT_ID : %s\n\n", Text(contentId));
  return text;
}

CString InsertContent(LPCWSTR fileName, LPCWSTR path, LPCWSTR siteId) {
  CString text;
  if (FieldsOk({fileName, path, siteId}))
    text.Format(L"COMMAND : VIVUDAV_INSERT_CONTENT\nFILE_NAME  : %s \n PATH: %s \n SITE_ID : %s \n\n", Text(fileName),
                Text(path), Text(siteId));
  return text;
}

CString ReleaseLock(LPCWSTR contentId) {
  CString text;
  if (FieldsOk({contentId})) text.Format(L"COMMAND : VIVUDAV_RELEASE_LOCK\nCONTENT_ID : %s \n\n", Text(contentId));
  return text;
}

CString ReleaseLock(int contentId) {
  CString text;
  text.Format(L"COMMAND : VIVUDAV_RELEASE_LOCK\nCONTENT_ID : %d \n\n", contentId);
  return text;
}

CString FileHeader(LPCWSTR fileName, long long length) {
  CString text;
  if (FieldsOk({fileName})) text.Format(L"FILE_NAME : %s \nLENGTH : %lld \n\n", Text(fileName), length);
  return text;
}

}  // namespace maxplusreq

// ---------------------------------------------------------------------------
// Replies

namespace {

// The text before the first occurrence of marker (all of it when there is none).
CString Before(const CString& text, LPCWSTR marker) {
  int at = text.Find(marker);
  return at < 0 ? text : text.Left(at);
}

// The list part of a category or contents reply: the text before the first
// "COMMAND", every "LIST: " removed.
CString ListPart(const CString& reply) {
  CString part = Before(reply, L"COMMAND");
  part.Replace(L"LIST: ", L"");
  return part;
}

// The records of a list part that end with ESC, each split at FS; the text
// after the last ESC is not a record.
struct RecordList {
  std::vector<std::vector<CString>> records;
};

RecordList SplitRecords(const CString& part) {
  RecordList list;
  std::vector<CString> fields(1);
  for (int i = 0; i < part.GetLength(); ++i) {
    wchar_t c = part[i];
    if (c == kMaxPlusEsc) {
      list.records.push_back(fields);
      fields.assign(1, CString());
    } else if (c == kMaxPlusFs) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return list;
}

CString FieldOf(const std::vector<CString>& fields, size_t index) {
  return index < fields.size() ? fields[index] : CString();
}

}  // namespace

BOOL MaxPlusParseLogin(const CString& reply, CStringArray& siteIds) {
  if (reply.Find(kMaxPlusLoginOk) < 0) return FALSE;
  int end = reply.Find(L"COMMAND: ");
  if (end < 0) return TRUE;
  CString part = reply.Left(end);
  part.Replace(L"SITE_ID: ", L"");
  CString id;
  for (int i = 0; i < part.GetLength(); ++i) {
    if (part[i] != kMaxPlusFs) {
      id += part[i];
      continue;
    }
    id.Trim(L" ");
    if (!id.IsEmpty()) siteIds.Add(id);
    id.Empty();
  }
  return TRUE;
}

BOOL MaxPlusParseSiteList(const CString& reply, CStringArray& entries) {
  int at = reply.Find(L"LIST: ");
  if (at < 0) return FALSE;
  CString part = reply.Mid(at);
  part.Replace(L"LIST: ", L"");
  entries.RemoveAll();
  CString entry;
  for (int i = 0; i < part.GetLength(); ++i) {
    wchar_t c = part[i];
    if (c == kMaxPlusFs) {
      entry += L':';
    } else if (c == kMaxPlusEsc) {
      if (!entry.IsEmpty()) entries.Add(entry);
      entry.Empty();
    } else {
      entry += c;
    }
  }
  return TRUE;
}

CString MaxPlusSiteName(const CStringArray& siteList, LPCWSTR siteId) {
  CString wanted = siteId ? siteId : L"";
  wanted.Trim(L" ");
  for (INT_PTR i = 0; i < siteList.GetSize(); ++i) {
    const CString& entry = siteList[i];
    int colon = entry.Find(L':');
    if (colon < 0) continue;
    CString id = entry.Left(colon);
    id.Trim(L" ");
    if (id.CompareNoCase(wanted) == 0) return entry.Mid(colon + 1);
  }
  return CString();
}

std::vector<MaxPlusCategory> MaxPlusParseTopCategories(const CString& reply) {
  std::vector<MaxPlusCategory> categories;
  for (const auto& fields : SplitRecords(ListPart(reply)).records) {
    // The id is the first field and the name the second; a name may hold
    // digits of its own.
    MaxPlusCategory category;
    if (fields.size() > 1) {
      category.id = fields[0];
      category.name = fields[1];
    } else {
      for (int i = 0; i < fields[0].GetLength(); ++i)
        (iswdigit(fields[0][i]) ? category.id : category.name) += fields[0][i];
    }
    category.id.Trim(L" ");
    categories.push_back(category);
  }
  return categories;
}

std::vector<MaxPlusCategory> MaxPlusParseSubCategories(const CString& reply) {
  std::vector<MaxPlusCategory> categories;
  RecordList list = SplitRecords(ListPart(reply));
  for (size_t i = 1; i < list.records.size(); ++i) {
    MaxPlusCategory category;
    category.id = FieldOf(list.records[i], 0);
    category.id.Trim(L" ");
    category.name = FieldOf(list.records[i], 1);
    categories.push_back(category);
  }
  return categories;
}

std::vector<MaxPlusContent> MaxPlusParseContents(const CString& reply) {
  std::vector<MaxPlusContent> contents;
  for (const auto& fields : SplitRecords(ListPart(reply)).records) {
    MaxPlusContent content;
    content.id = FieldOf(fields, 0);
    content.fileName = FieldOf(fields, 1);
    content.version = FieldOf(fields, 2);
    contents.push_back(content);
  }
  return contents;
}

void MaxPlusParseLockedList(const CString& reply, CStringArray& entries) {
  CString part = reply;
  part.Replace(L"LIST: ", L"");
  entries.RemoveAll();
  CString record;
  for (int i = 0; i < part.GetLength(); ++i) {
    wchar_t c = part[i];
    if (c != kMaxPlusEsc) {
      record += c == kMaxPlusFs ? L':' : c == kMaxPlusGs ? L'$' : c;
      continue;
    }
    record.Replace(L"FULL_PATH$", L"");
    if (record.Find(L"IS_CHECK_OUT$TRUE") >= 0) {
      CString path = Before(record, L":");
      CString user;
      int login = record.Find(L"LOGIN_ID$");
      if (login >= 0) user = record.Mid(login + (int)wcslen(L"LOGIN_ID$"));
      user = Before(user, L":USER_ID$");
      user.Replace(L"USER_NAME$", L"");
      user.Replace(L':', L'/');
      entries.Add(path + L"[" + user + L"]");
    }
    record.Empty();
  }
}

long long MaxPlusReplyLength(const CString& header) {
  int at = header.Find(L"LENGTH:");
  if (at < 0) return -1;
  CString rest = header.Mid(at + (int)wcslen(L"LENGTH:"));
  rest.TrimLeft(L" ");
  if (rest.IsEmpty() || !iswdigit(rest[0])) return -1;
  return _wtoi64(rest);
}

CString MaxPlusReplyLine(const CString& reply) {
  int at = reply.Find(kMaxPlusError);
  CString line = reply.Mid(at < 0 ? 0 : at);
  line = Before(line, L"\n");
  line.Trim();
  return line;
}

// ---------------------------------------------------------------------------
// Locks

CString MaxPlusLockPath(const CString& entry) { return Before(entry, L"["); }

CString MaxPlusLockOwner(const CString& entry) {
  int at = entry.Find(L'[');
  return at < 0 ? CString() : entry.Mid(at + 1);
}

int MaxPlusCheckedOutBy(const CStringArray& lockedList, LPCWSTR serverPath, LPCWSTR loginId, LPCWSTR displayPath,
                        CString* messages) {
  int mine = 0;
  for (INT_PTR i = 0; i < lockedList.GetSize(); ++i) {
    CString path = MaxPlusLockPath(lockedList[i]);
    if (path.IsEmpty() || path.CompareNoCase(Text(serverPath)) != 0) continue;
    CString owner = MaxPlusLockOwner(lockedList[i]);
    if (Before(owner, L"/").CompareNoCase(Text(loginId)) == 0) {
      mine = 1;
    } else if (messages) {
      CString line;
      line.Format(L"Element %s has checked out by [%s \r\n", Text(displayPath), (LPCWSTR)owner);
      *messages += line;
    }
  }
  return mine;
}

// ---------------------------------------------------------------------------
// Names and paths

BOOL MaxPlusSafeName(LPCWSTR name) {
  if (!name || !*name) return FALSE;
  return !wcspbrk(name, L"\\/:") && !wcsstr(name, L"..");
}

CString MaxPlusServerPath(LPCWSTR localPath, LPCWSTR workingFolder) {
  if (!ScmIsUnderFolder(localPath, workingFolder)) return CString();
  CString path = ScmRelativePath(localPath, workingFolder);
  path.Replace(L'\\', L'/');
  if (!path.IsEmpty() && path[0] == L'/') path = path.Mid(1);
  return path;
}

// ---------------------------------------------------------------------------
// Map files

CString MaxPlusMapFileOf(LPCWSTR localPath) {
  CString path = Text(localPath);
  return path.Left(path.ReverseFind(L'\\') + 1) + kMaxPlusMapFileName;
}

BOOL MaxPlusReadMapFile(LPCWSTR mapFile, CStringArray& lines) {
  lines.RemoveAll();
  DWORD error = 0;
  CString text = ScmReadAnsiFile(mapFile, &error);
  if (error) return FALSE;
  int start = 0;
  while (start < text.GetLength()) {
    int end = text.Find(L'\n', start);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(start, end - start);
    if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
    lines.Add(line);
    start = end + 1;
  }
  return TRUE;
}

CString MaxPlusMapField(const CString& line, int index) {
  int start = 0;
  for (int i = 0; i < index; ++i) {
    start = line.Find(L'/', start);
    if (start < 0) return CString();
    ++start;
  }
  int end = line.Find(L'/', start);
  return end < 0 ? line.Mid(start) : line.Mid(start, end - start);
}

BOOL MaxPlusMapHasFile(const CStringArray& lines, LPCWSTR fileName) {
  CString field = CString(L"/") + Text(fileName) + L"/";
  for (INT_PTR i = 0; i < lines.GetSize() && !lines[i].IsEmpty(); ++i)
    if (lines[i].Find(field) >= 0) return TRUE;
  return FALSE;
}

static BOOL IsContentLine(const CString& line) { return !line.IsEmpty() && (line[0] == L'F' || line[0] == L'f'); }

void MaxPlusMapLookup(const CStringArray& lines, LPCWSTR fileName, CString* contentId, CString* version) {
  contentId->Empty();
  version->Empty();
  CString field = CString(L"/") + Text(fileName) + L"/";
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    if (!IsContentLine(lines[i]) || lines[i].Find(field) < 0) continue;
    *contentId = MaxPlusMapField(lines[i], 2);
    *version = MaxPlusMapField(lines[i], 4);
    return;
  }
}

CString MaxPlusMapCategory(const CStringArray& lines) {
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (IsContentLine(lines[i])) return MaxPlusMapField(lines[i], 1);
  return CString();
}

CString MaxPlusCategoryLine(LPCWSTR categoryId, LPCWSTR name) {
  CString line;
  line.Format(L"D/%s/%s\r\n", Text(categoryId), Text(name));
  return line;
}

CString MaxPlusContentLine(LPCWSTR categoryId, const MaxPlusContent& content, int mine) {
  CString line;
  line.Format(L"F/%s/%s/%s/%s/%d\r\n", Text(categoryId), (LPCWSTR)content.id, (LPCWSTR)content.fileName,
              (LPCWSTR)content.version, mine);
  return line;
}

BOOL MaxPlusWriteTextFile(LPCWSTR path, const CString& text, DWORD* error) {
  if (error) *error = 0;
  if (Qz_File::WriteFile(Text(path), text.GetString(), text.GetLength()) >= 0) return TRUE;
  if (error) *error = GetLastError();
  return FALSE;
}
