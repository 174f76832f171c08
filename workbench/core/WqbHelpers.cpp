/*
 * File access, look-ups and text conversions that keep no state between calls. The searches are
 * linear, answer the first match and report a miss as -1 or a null pointer; the pointers they hand
 * out are borrowed from the list or model searched. The model look-ups rest on two templates,
 * IndexOf by id and ByTreeItem by tree handle. For logs, DatasetToLines passes the bytes through
 * BufferToText and splits the text into display rows.
 */
#include <winsock2.h>
#include <windows.h>

#include "WqbHelpers.h"

#include <qz/QzFile.h>

namespace {

template <class T>
int IndexOf(const std::vector<std::unique_ptr<T>>& list, const wchar_t* id)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->id == id) return (int)i;
  return -1;
}

template <class T>
T* ByTreeItem(const std::vector<std::unique_ptr<T>>& list, void* item)
{
  // A null item matches nothing; otherwise it would find the first element that has no tree item.
  for (const auto& p : list)
    if (item && p->treeItem == item) return p.get();
  return nullptr;
}

}  // namespace

Qz_WString FileDialogFilter(const wchar_t* description, const wchar_t* extension, int allFiles)
{
  Qz_WString f;
  f.Format(allFiles ? L"%s(*.%s)|*.%s|All Files(*.*)|*.*||" : L"%s(*.%s)|*.%s||", description, extension, extension);
  return f;
}

int WriteTextFile(const wchar_t* path, const wchar_t* text)
{
  return Qz_File::WriteFile(path, text ? text : L"", -1, CP_UTF8) < 0 ? -1 : 0;
}

bool ReadFileToBuffer(const wchar_t* path, Qz_Buffer& out) { return Qz_File::ReadFile(path, out) >= 0; }

bool FileExists(const wchar_t* path)
{
  // Opening for reading is the test, so a folder, or a file that another program holds without
  // sharing, counts as missing. The share flags let it succeed while others have the file open for
  // reading or writing.
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool IsNumberText(const wchar_t* text) { return Qz_WString(text ? text : L"").IsNumber() != 0; }

// Walks the text one key and value at a time. "UID=u;PWD={a}};b};DB=d" comes out as
// "UID=u;PWD=****;DB=d": the ";" inside the braces doesn't end the value, because "}}" is skipped
// as a pair and the single "}" closes it.
Qz_WString ShownConnectionText(const Qz_WString& text)
{
  Qz_WString shown;
  const int n = text.GetLength();
  for (int at = 0; at < n;) {
    const int eq = text.Find(L'=', at);
    if (eq < 0) {
      shown += text.Mid(at);
      break;
    }
    Qz_WString key = text.Mid(at, eq - at);
    key.Trim();
    // The value: up to the next ";", a braced one up to its closing brace
    // ("}}" stands for a brace inside it).
    int end = eq + 1;
    while (end < n && text.GetAt(end) == L' ') ++end;
    if (end < n && text.GetAt(end) == L'{') {
      for (++end; end < n; ++end) {
        if (text.GetAt(end) != L'}') continue;
        if (end + 1 < n && text.GetAt(end + 1) == L'}') {
          ++end;
          continue;
        }
        ++end;
        break;
      }
    }
    while (end < n && text.GetAt(end) != L';') ++end;
    shown += text.Mid(at, eq + 1 - at);
    if (key.CompareNoCase(L"PWD") == 0 || key.CompareNoCase(L"Password") == 0)
      shown += L"****";
    else
      shown += text.Mid(eq + 1, end - eq - 1);
    if (end < n) shown += L";";
    at = end + 1;
  }
  return shown;
}

int FindDatasetRow(const Qz_Dataset& ds, const wchar_t* column, const wchar_t* text, int caseSensitive)
{
  for (int r = 0; r < ds.GetRowCount(); ++r) {
    Qz_Variant v;
    ds.GetColumn(r, column, v);
    Qz_WString cell = v.ToString();
    if (caseSensitive ? cell == text : cell.CompareNoCase(text) == 0) return r;
  }
  return -1;
}

int FindDatasetRowExact(const Qz_Dataset& ds, const wchar_t* column, const wchar_t* text)
{
  // A missing column answers -1 before a cell is read, so the text is never compared with whatever
  // GetColumn gives for an unknown column.
  if (ds.GetColIndex(column) < 0) return -1;
  return FindDatasetRow(ds, column, text, 1);
}

void BufferToText(const Qz_Buffer& bytes, Qz_WString& out)
{
  // The source is const, so zeros are replaced in a copy; the bytes 41 00 42 (hex) read as "A?B"
  // instead of a text with a zero in its middle.
  Qz_Buffer copy(bytes);
  char* data = copy.SetSize(-1);
  for (int i = 0; data && i < copy.GetLength(); ++i)
    if (data[i] == 0) data[i] = '?';
  out.Set(copy.GetData(), copy.GetLength(), CP_ACP);
}

// Reads column 0 of every source row. A value "HDR<?xml?>\r\n<a/>\r\n" gives three rows: "HDR",
// "<?xml?>" and "<a/>". With rebuild the target takes over the source's normal columns, all as
// type 1; without it, rows are appended to the columns already there.
void DatasetToLines(const Qz_Dataset& source, Qz_Dataset& target, int rebuild)
{
  if (rebuild) {
    target.ClearAll();
    for (int c = 0; c < source.GetNormalColCount(); ++c)
      target.AddColumn(source.GetColID(c), 1, source.GetColInfo(c)->GetSize());
  }
  for (int r = 0; r < source.GetRowCount(); ++r) {
    Qz_Variant v;
    source.GetColumn(r, 0, v);
    Qz_WString text;
    BufferToText(v.ToBuffer(), text);
    // The part before the first "<?" gets a row of its own, neither split into lines nor decoded.
    int pi = text.Find(L"<?");
    if (pi >= 0) {
      target.SetColumn(target.AppendRow(), 0, text.Left(pi));
      text = text.Mid(pi);
    }
    int start = 0;
    while (start <= text.GetLength()) {
      int at = text.Find(L'\n', start);
      if (at < 0) at = text.GetLength();
      Qz_WString line = text.Mid(start, at - start);
      start = at + 1;
      if (line.IsEmpty()) continue;
      line = line.DecodeXml();
      line.Replace(L"\t", L"    ");
      line.Remove(L'\r');
      target.SetColumn(target.AppendRow(), 0, line);
    }
  }
}

ExecVarItem* FindExecVarItem(const Qz_PtrList& items, const wchar_t* name)
{
  for (int i = 0; i < items.Count(); ++i) {
    ExecVarItem* it = (ExecVarItem*)items.GetItem(i);
    if (it && it->name.CompareNoCase(name) == 0) return it;
  }
  return nullptr;
}

void FreeExecVarItems(Qz_PtrList& items)
{
  // Deleting needs the real type, which the untyped list doesn't know, so the list must hold
  // ExecVarItem pointers and nothing else.
  for (int i = 0; i < items.Count(); ++i) delete (ExecVarItem*)items.GetItem(i);
  items.Clear();
}

SERVER_INFO* FindServerEntry(const Qz_PtrList& entries, const wchar_t* name, int remote)
{
  for (int i = 0; i < entries.Count(); ++i) {
    SERVER_INFO* e = (SERVER_INFO*)entries.GetItem(i);
    // The name alone isn't enough, as a local and a remote entry may share it.
    if (e && e->name == name && e->remote == remote) return e;
  }
  return nullptr;
}

void FreeServerList(Qz_PtrList& entries)
{
  for (int i = 0; i < entries.Count(); ++i) delete (SERVER_INFO*)entries.GetItem(i);
  entries.Clear();
}

int FindCharIndex(const wchar_t* text, wchar_t c)
{
  if (!text) return -1;
  for (int i = 0; text[i]; ++i)
    if (text[i] == c) return i;
  return -1;
}

int FindModelDatasetIndex(const ServiceModel& m, const wchar_t* id) { return IndexOf(m.datasets, id); }
int FindModelFunctionIndex(const ServiceModel& m, const wchar_t* id) { return IndexOf(m.functions, id); }
int FindModelVariableIndex(const ServiceModel& m, const wchar_t* id) { return IndexOf(m.variables, id); }

ServiceDataset* FindModelDataset(const ServiceModel& m, const wchar_t* id)
{
  int i = IndexOf(m.datasets, id);
  return i < 0 ? nullptr : m.datasets[i].get();
}
ServiceFunction* FindModelFunction(const ServiceModel& m, const wchar_t* id)
{
  int i = IndexOf(m.functions, id);
  return i < 0 ? nullptr : m.functions[i].get();
}
ServiceVariable* FindModelVariable(const ServiceModel& m, const wchar_t* id)
{
  int i = IndexOf(m.variables, id);
  return i < 0 ? nullptr : m.variables[i].get();
}
ServiceDataset* FindModelDatasetByTreeItem(const ServiceModel& m, void* item) { return ByTreeItem(m.datasets, item); }
ServiceFunction* FindModelFunctionByTreeItem(const ServiceModel& m, void* item) { return ByTreeItem(m.functions, item); }
ServiceVariable* FindModelVariableByTreeItem(const ServiceModel& m, void* item) { return ByTreeItem(m.variables, item); }

void GetFirstChildText(const Qz_DOMElement* e, Qz_WString& out)
{
  if (!e) return;
  // An element that is itself a text piece answers its own value; otherwise its direct children
  // are searched, but no deeper level.
  if (e->GetType() == QZ_NODE_TEXTONLY || e->GetType() == QZ_NODE_CDATAONLY) {
    out = e->GetValue();
    return;
  }
  Qz_DOMElemList* children = e->GetChildList();
  for (int i = 0; children && i < children->Count(); ++i) {
    Qz_DOMElement* c = children->GetItem(i);
    if (c && (c->GetType() == QZ_NODE_TEXT || c->GetType() == QZ_NODE_CDATA)) {
      out = c->GetValue();
      return;
    }
  }
}
