/*
 * Gathers what a new component can be made from and writes the chosen one into the project's Start
 * XML. ListControls walks the registered ActiveX classes and fills each record through ServerPath
 * and ProgIdOf, which read the registry, while ListModules filters a folder's DLLs by their base
 * names. The naming functions turn a type or file name into proposals. WriteEntry uses none of
 * these: it works from the finished result alone and makes its checks before it changes the
 * document.
 */
#include "NxdComponentAdd.h"

#include "QzRegCompList.h"

#include <comcat.h>
#include <objbase.h>
#include <ole2.h>

#include <qz/QzXml.h>

#include <string>

namespace NxdComponentAdd {

namespace {

// The platform runtime's libraries and protocol adaptors, the suite's own
// libraries, plug-ins and adaptors, the tool chain's run-time libraries and
// the editor component's libraries.
const wchar_t* const kExcluded[] = {
    L"qzbaselib320",      L"qzclasslib320",       L"qzplatformlib320",   L"qzframelib320",   L"qzscriptlib320",
    L"qzhttplib320",      L"qzdebuglib320",       L"qzwqinfo320",        L"qzlinkwire320",   L"qzcewrapper320",
    L"qzsplitctse320",    L"qzaxcommon320",       L"qzcontainers320",    L"qzhttpadp320",    L"qzhttpsadp320",
    L"qzfileadp320",      L"qzldbadp320",         L"qztcpadp320",        L"mossglen320",     L"ashcrell320",
    L"cradlow320",        L"mfclayer80",          L"toolkitpro",         L"dadoride320d",    L"nxd320",
    L"nxdscmadpcc320",    L"nxdscmadpcvs320",     L"nxdscmadpharvest320", L"nxdscmadpmaxplus320",
    L"nxdscmadpsvn320",   L"nxdscmadpvss320",     L"wqadapthttp320",     L"wqadapttcp320",   L"wqadapttcptest320",
    L"wqadaptsap320",     L"wqadaptasp320",       L"wqadaptjsp320",      L"qzsimulator320",  L"qzdeploy320",
    L"qzupdater320",      L"libgcc_s_seh-1",      L"libstdc++-6",        L"libwinpthread-1", L"scilexer",
    L"scintilla",         L"sciedit320",
};

CString GuidText(REFCLSID clsid) {
  // A GUID in braces takes 38 characters and a terminator, so 64 is ample.
  wchar_t text[64] = {};
  ::StringFromGUID2(clsid, text, 64);
  return text;
}

CString DefaultValue(HKEY key, BOOL* found) {
  *found = FALSE;
  DWORD type = 0, size = 0;
  // The first query has no buffer and yields only the type and the size, which counts bytes.
  if (::RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return CString();
  if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
  // A registry string may be stored without its terminator. The extra zeroed character makes the
  // wcslen below stop: 20 bytes give 10 + 1 characters.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, nullptr, nullptr, &type, (BYTE*)&value[0], &size) != ERROR_SUCCESS) return CString();
  value.resize(wcslen(value.c_str()));
  *found = TRUE;
  if (type == REG_SZ) return value.c_str();
  std::wstring expanded(32768, L'\0');
  DWORD n = ::ExpandEnvironmentStringsW(value.c_str(), &expanded[0], (DWORD)expanded.size());
  // The returned count includes the terminator; one above the buffer size means that the text did
  // not fit, which counts as not found.
  if (n == 0 || n > expanded.size()) {
    *found = FALSE;
    return CString();
  }
  return expanded.c_str();
}

// Searches a lower-case copy but deletes from the original at the same index, so the remaining
// text keeps its case. The part must therefore be given in lower case.
CString RemoveFirst(CString text, LPCWSTR part) {
  CString lower = text;
  lower.MakeLower();
  int at = lower.Find(part);
  if (at >= 0) text.Delete(at, (int)wcslen(part));
  return text;
}

}  // namespace

// "Grid-View.Ctrl 2" becomes "Grid-View.Ctrl", then "Grid-View", then "Grid_View". A name that
// starts with a blank or a dot gives an empty id, which WriteEntry refuses.
CString ProposeId(LPCWSTR typeName) {
  CString name(typeName ? typeName : L"");
  int blank = name.Find(L' ');
  if (blank >= 0) name = name.Left(blank);
  int dot = name.Find(L'.');
  if (dot >= 0) name = name.Left(dot);
  name.Replace(L'-', L'_');
  return name;
}

CString ServerPath(REFCLSID clsid) {
  CString keyName = L"CLSID\\" + GuidText(clsid);
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"not found";
  CString path = L"not found";
  // The first server key that opens decides: the loop ends there even when its default value
  // cannot be read, and the path then stays "not found".
  for (LPCWSTR server : {L"InprocServer32", L"InprocHandler32", L"LocalServer32"}) {
    HKEY sub = nullptr;
    if (::RegOpenKeyExW(key, server, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    BOOL found = FALSE;
    CString value = DefaultValue(sub, &found);
    ::RegCloseKey(sub);
    if (found) path = value;
    break;
  }
  ::RegCloseKey(key);
  return path;
}

CString ProgIdOf(REFCLSID clsid) {
  // The CLSID text is the fallback for every path below. Once the VersionIndependentProgID key
  // opens, ProgIDFromCLSID is no longer asked, even if the value is empty.
  CString id = GuidText(clsid);
  HKEY key = nullptr;
  CString keyName = L"CLSID\\" + id + L"\\VersionIndependentProgID";
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    BOOL found = FALSE;
    CString value = DefaultValue(key, &found);
    ::RegCloseKey(key);
    if (found && !value.IsEmpty()) id = value;
    return id;
  }
  LPOLESTR progId = nullptr;
  if (SUCCEEDED(::ProgIDFromCLSID(clsid, &progId)) && progId) {
    if (*progId) id = progId;
    ::CoTaskMemFree(progId);
  }
  return id;
}

namespace {

BOOL EnumerateControls(std::vector<NxdActiveXControl>& controls);

}  // namespace

BOOL ListControls(std::vector<NxdActiveXControl>& controls) {
  controls.clear();
  // COM for this thread, as long as the listing takes
  HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  BOOL listed = EnumerateControls(controls);
  // S_FALSE (COM already initialised on this thread) also counts as success and needs its matching
  // call. A refused initialisation, as with another threading mode, must not be balanced; the
  // listing is tried all the same.
  if (SUCCEEDED(init)) ::CoUninitialize();
  return listed;
}

namespace {

BOOL EnumerateControls(std::vector<NxdActiveXControl>& controls) {
  ICatInformation* info = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatInformation,
                                (void**)&info)) ||
      !info)
    return FALSE;
  CATID control = CATID_Control;
  IEnumCLSID* classes = nullptr;
  // One implemented category is asked for; -1 with a null array means that required categories do
  // not restrict the result.
  HRESULT hr = info->EnumClassesOfCategories(1, &control, (ULONG)-1, nullptr, &classes);
  info->Release();
  if (FAILED(hr) || !classes) return FALSE;
  CLSID clsid;
  ULONG got = 0;
  while (classes->Next(1, &clsid, &got) == S_OK && got == 1) {
    LPOLESTR typeName = nullptr;
    if (FAILED(::OleRegGetUserType(clsid, USERCLASSTYPE_FULL, &typeName)) || !typeName) continue;
    NxdActiveXControl c;
    c.clsid = clsid;
    c.name = typeName;
    ::CoTaskMemFree(typeName);
    if (c.name.IsEmpty()) continue;
    c.path = ServerPath(clsid);
    // ServerPath reports failure as a text, hence the comparison; the empty test catches a server
    // key whose default value is blank.
    if (c.path.IsEmpty() || c.path.CompareNoCase(L"not found") == 0) continue;
    c.progId = ProgIdOf(clsid);
    controls.push_back(c);
  }
  classes->Release();
  return TRUE;
}

}  // namespace

// "u.dll" has to go first: "QzHttpLib320u.dll" gives "qzhttplib320", the form the exclusion table
// holds, whereas removing ".dll" first would leave the "u".
CString ModuleBaseName(LPCWSTR file) {
  CString name(file ? file : L"");
  name.MakeLower();
  name.Replace(L"u.dll", L"");
  name.Replace(L".dll", L"");
  return name;
}

// Expects a name as ModuleBaseName returns it; with its extension still on, no entry would match.
BOOL IsExcludedModule(LPCWSTR baseName) {
  for (LPCWSTR name : kExcluded)
    if (_wcsicmp(name, baseName) == 0) return TRUE;
  return FALSE;
}

int ExcludedModuleCount() { return (int)(sizeof(kExcluded) / sizeof(kExcluded[0])); }

std::vector<CString> ListModules(LPCWSTR folder) {
  std::vector<CString> modules;
  CString base(folder ? folder : L"");
  if (base.IsEmpty()) return modules;
  if (base.Right(1) != L"\\" && base.Right(1) != L"/") base += L"\\";
  WIN32_FIND_DATAW found = {};
  HANDLE find = ::FindFirstFileW(base + L"*.dll", &found);
  if (find == INVALID_HANDLE_VALUE) return modules;
  do {
    // In a do loop, continue goes to the condition, so the search still advances.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!IsExcludedModule(ModuleBaseName(found.cFileName))) modules.push_back(found.cFileName);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return modules;
}

// Cuts only at the end and keeps the case: "GridU.dll" has 9 characters, less 5 leaves "Grid".
CString ComponentNameOfModule(LPCWSTR file) {
  CString name(file ? file : L"");
  CString lower = name;
  lower.MakeLower();
  if (lower.Right(5) == L"u.dll") return name.Left(name.GetLength() - 5);
  if (lower.Right(4) == L".dll") return name.Left(name.GetLength() - 4);
  return name;
}

// Unlike ComponentNameOfModule, this also removes a match inside the name: "Grid.dll.bak" becomes
// "Grid.bak" here and stays whole there.
CString ModuleResultOf(LPCWSTR file) { return RemoveFirst(RemoveFirst(file ? file : L"", L"u.dll"), L".dll"); }

namespace {

// A null section holds no ids, so callers may pass one that does not exist yet.
bool HoldsId(const Qz_DOMElement* section, LPCWSTR id) {
  for (int i = 0; section && i < section->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = section->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"Component") == 0 && e->GetAttrStr(L"Id").CompareNoCase(id) == 0) return true;
  }
  return false;
}

}  // namespace

Qz_DOMElement* WriteEntry(Qz_XmlDOM* startXml, const NxdComponentAddResult& r, int standardCount) {
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!connect || r.id.IsEmpty()) return nullptr;
  Qz_DOMElement* container = connect->GetChildElement(L"Container");
  Qz_DOMElement* activeX = connect->GetChildElement(L"ActiveX");
  // Ids are unique across both sections, so a control's id also blocks a module's.
  if (HoldsId(container, r.id) || HoldsId(activeX, r.id)) return nullptr;
  if (connect->GetType() == QZ_NODE_EMPTY) connect->SetType(QZ_NODE_ELEMENT);
  // A reference to the chosen pointer, so that one path below serves both sections and a newly
  // made one lands in it.
  Qz_DOMElement*& section = r.activeX ? activeX : container;
  if (!section) {
    section = connect->AddChildElement(QZ_NODE_ELEMENT, r.activeX ? L"ActiveX" : L"Container");
    if (!section) return nullptr;
    section->AddAttrStr(L"Version", L"1000");
    if (!r.activeX) section->AddAttrStr(L"Url", L"");
  }
  if (section->GetType() == QZ_NODE_EMPTY) section->SetType(QZ_NODE_ELEMENT);
  // Stays an empty node because it receives attributes only; its parents were switched to element
  // nodes to take children.
  Qz_DOMElement* entry = section->AddChildElement(QZ_NODE_EMPTY, L"Component");
  if (!entry) return nullptr;
  entry->AddAttrStr(L"Id", r.id);
  entry->AddAttrStr(r.activeX ? L"Progid" : L"Name", r.activeX ? r.progId : r.name);
  if (!r.module.IsEmpty()) entry->AddAttrStr(L"Module", r.module);
  if (r.activeX && r.usePersistdata) entry->AddAttrStr(L"UsePersistdata", L"true");
  if (r.activeX && r.nowindow) entry->AddAttrStr(L"Nowindow", L"true");
  entry->AddAttrStr(L"Version", r.version);
  CString image;
  // With 30 standard images, image 23 is written as 23 and image 32 as 10000 + 2, so user numbers
  // do not depend on the standard count.
  image.Format(L"%d", r.image >= standardCount ? NXD_COMPONENT_USER_IMAGE_BASE + (r.image - standardCount) : r.image);
  entry->AddAttrStr(L"Image", image);
  entry->AddAttrStr(L"Title", r.title);
  if (!r.width.IsEmpty()) entry->AddAttrStr(L"Width", r.width);
  if (!r.height.IsEmpty()) entry->AddAttrStr(L"Height", r.height);
  return entry;
}

}  // namespace NxdComponentAdd
