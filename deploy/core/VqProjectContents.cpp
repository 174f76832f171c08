// The project's uploadable contents.
#include "VqProjectContents.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

namespace {

// Turns a Start XML into a flat list of items that refer to their parents by index. Load adds the
// root first, then each group followed by its resource and the files of its folder, then the
// global files, so a parent stands before its children. URLs pass through VqResolveLocalPath
// before a folder is searched or an item is stored. Load empties the list at its start, which ends
// the life of pointers handed out by GroupOf.
CString AttrOf(const Qz_DOMElement* e, LPCWSTR name) { return e ? CString(e->GetAttrStr(name).GetString()) : CString(); }

const Qz_DOMElement* ChildOf(const Qz_DOMElement* e, LPCWSTR tag) { return e ? e->GetChildElement(tag) : nullptr; }

BOOL IsFullPath(const CString& p) {
  return (p.GetLength() >= 2 && p[1] == L':') || p.Left(2) == L"\\\\";
}

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out before
// that bit is tested.
BOOL IsFolder(const CString& p) {
  DWORD a = ::GetFileAttributesW(p);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Without a backslash ReverseFind gives -1, so Mid(0) returns the whole text.
CString NameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

CString WithBackslash(CString folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
  return folder;
}

}  // namespace

// Example with the Start XML "C:\proj\app\start.xml": base is "C:\proj\app\" and drive "C:".
// "./forms" gives "C:\proj\app\forms", with a closing backslash if that folder exists, and an
// empty URL gives base itself.
CString VqResolveLocalPath(CString url, const CString& startXmlPath) {
  const CString base = startXmlPath.Left(startXmlPath.ReverseFind(L'\\') + 1);
  const CString drive = base.Left(2);
  CString result;
  url.Trim();
  if (url.IsEmpty()) {
    result = base;
  } else {
    BOOL onDrive = FALSE;
    if (url.Left(7).CompareNoCase(L"file://") == 0) {
      url = url.Mid(7);
      onDrive = TRUE;
    }
    url.Replace(L'/', L'\\');
    if (onDrive && !IsFullPath(url)) url = drive + (url.Left(1) == L"\\" ? url : L"\\" + url);
    if (IsFullPath(url)) {
      result = url;
    } else {
      if (url.GetLength() > 2 && url.Left(2) == L".\\") url = url.Mid(2);
      while (url.Left(1) == L"\\") url = url.Mid(1);
      CString folder = base.Mid(2);
      // Each "..\" takes one level off the folder, and the marks are cut from the URL afterwards.
      // From "\proj\app\" the URL "..\forms" leaves "\proj" and gives "C:\proj\forms". From
      // "\proj\" the last backslash is at 0, so the folder stays.
      for (int at = url.Find(L"..\\"); at >= 0; at = url.Find(L"..\\", at + 3)) {
        folder.TrimRight(L'\\');
        int slash = folder.ReverseFind(L'\\');
        if (slash > 0) folder = folder.Left(slash);  // "\proj" is not climbed further
      }
      url.Replace(L"..\\", L"");
      result = drive + WithBackslash(folder) + url;
    }
  }
  if (IsFolder(result)) result = WithBackslash(result);
  return result;
}

int VqProjectContents::Add(int kind, const CString& text, int parent, const CString& localPath) {
  VqProjectItem item;
  item.kind = kind;
  item.text = text;
  item.parent = parent;
  item.localPath = localPath;
  m_items.push_back(item);
  return (int)m_items.size() - 1;
}

// Null for a bad index, for the root and for items directly under the root. The pointer goes into
// m_items, so use it before the next Load.
const VqProjectItem* VqProjectContents::GroupOf(int index) const {
  if (index < 0 || index >= (int)m_items.size()) return nullptr;
  int parent = m_items[index].parent;
  return parent >= 0 && m_items[parent].kind == VqKindGroup ? &m_items[parent] : nullptr;
}

void VqProjectContents::AddGroupFiles(int group, const CString& pattern, int kind, const CString& base,
                                      const CString& scripts) {
  WIN32_FIND_DATAW f;
  HANDLE h = ::FindFirstFileW(WithBackslash(base) + pattern, &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // In a do-while, continue still runs the FindNextFileW condition, so skipping an entry moves
    // on to the next one.
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const CString name = f.cFileName;
    Add(kind, name, group, WithBackslash(base) + name);
    if (kind != VqKindForm) continue;
    const int dot = name.ReverseFind(L'.');
    // "order.xml" looks for "order.js" in the scripts folder. The script item is added right after
    // its form and has the same group as parent.
    const CString script = (dot < 0 ? name : name.Left(dot)) + L".js";
    const CString candidate = WithBackslash(scripts) + script;
    if (::GetFileAttributesW(candidate) != INVALID_FILE_ATTRIBUTES) Add(VqKindFormScript, script, group, candidate);
  } while (::FindNextFileW(h, &f));
  ::FindClose(h);
}

BOOL VqProjectContents::Load(const CString& startXmlPath) {
  // Cleared before any check, so a failed Load leaves no items or title from the project before.
  // The path is kept even then.
  m_items.clear();
  m_title.Empty();
  m_startXml = startXmlPath;
  Qz_Buffer bytes;
  Qz_XmlDOM doc;
  if (startXmlPath.IsEmpty() || Qz_File::ReadFile(startXmlPath, bytes) < 0 || !doc.LoadXML(bytes)) return FALSE;
  const Qz_DOMElement* connect = doc.GetRootList().GetSafeItem(L"ConnectGroup");
  if (!connect) return FALSE;
  m_title = AttrOf(connect, L"Title");
  const int root = Add(VqKindRoot, L"Project", -1, startXmlPath);
  Add(VqKindStartXml, L"StartXml", root, startXmlPath);
  const Qz_DOMElement* groups = ChildOf(connect, L"AppGroups");
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    const Qz_DOMElement* g = groups->GetChildElement(i);
    if (_wcsicmp(g->GetTag().GetString(), L"DataGroup") == 0) continue;
    VqProjectItem group;
    group.kind = VqKindGroup;
    group.prefix = group.text = AttrOf(g, L"Prefix");
    group.type = AttrOf(g, L"Type");
    group.parent = root;
    if (_wcsicmp(g->GetTag().GetString(), L"AppGroup") == 0) {
      group.baseUrl = AttrOf(ChildOf(g, L"Script"), L"Baseurl");
      group.scriptUrl = AttrOf(ChildOf(g, L"Script"), L"ScriptUrl");
      if (group.type.CompareNoCase(L"Form") == 0) group.resourceUrl = AttrOf(ChildOf(g, L"Resource"), L"Url");
    }
    m_items.push_back(group);
    // The group is known by index from here on, because adding its files can make the vector
    // reallocate and would leave a reference to it dangling.
    const int index = (int)m_items.size() - 1;
    // An empty URL must be stopped here: VqResolveLocalPath would turn it into the Start XML's own
    // folder.
    if (!group.resourceUrl.IsEmpty()) {
      CString path = VqResolveLocalPath(group.resourceUrl, startXmlPath);
      Add(VqKindResource, NameOf(path), index, path);
    }
    const CString base = VqResolveLocalPath(group.baseUrl, startXmlPath),
                  scripts = VqResolveLocalPath(group.scriptUrl, startXmlPath);
    // The type picks the search pattern and the kind of the items; a group of another type stays
    // in the list without files. Only forms make use of the scripts folder.
    if (group.type.CompareNoCase(L"Form") == 0) AddGroupFiles(index, L"*.xml", VqKindForm, base, scripts);
    else if (group.type.CompareNoCase(L"js") == 0) AddGroupFiles(index, L"*.js", VqKindGroupScript, base, scripts);
    else if (group.type.CompareNoCase(L"file") == 0) AddGroupFiles(index, L"*.*", VqKindOtherFile, base, scripts);
  }
  const struct {
    LPCWSTR tag;
    int kind;
  } globals[] = {{L"Resource", VqKindResource}, {L"Domaininfo", VqKindDomain}};
  for (const auto& g : globals) {
    const Qz_DOMElement* e = ChildOf(connect, g.tag);
    if (!e) continue;
    CString path = VqResolveLocalPath(AttrOf(e, L"Url"), startXmlPath);
    Add(g.kind, NameOf(path), root, path);
  }
  return TRUE;
}
