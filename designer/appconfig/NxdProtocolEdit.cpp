/*
 * Finds the protocol adaptor modules on offer and edits a private copy of the Start XML's
 * "Protocols" section. Read loads the modules and collects their names in step, so an index found
 * by name also picks the module. The section is used in the order Load, then row edits, then Save,
 * and the document stays as it was until Save. Row elements point into the working copy, which
 * Load replaces, so they must not be kept across a Load. The driver and ID helpers keep no state
 * and work only on the lists passed to them.
 */
#include "NxdProtocolEdit.h"

#include <qz/QzXml.h>

#include <algorithm>

#include "NxdNames.h"
#include "NxdShellUtil.h"

namespace {

const wchar_t kHttpAdaptorFile[] = L"QzHttpAdp320u.dll";

bool SameNoCase(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Cut before the first of the texts found after the start (any case).
std::wstring CutBeforeFirst(const std::wstring& text, std::initializer_list<const wchar_t*> marks) {
  // The search runs on a lowered copy of the same length, so a position found in it also fits the
  // original text, whose case is kept in the answer.
  std::wstring lower = text;
  CharLowerBuffW(&lower[0], (DWORD)lower.size());
  // The order of the marks decides, not their position in the text: the first mark that is found
  // past the start makes the cut.
  for (const wchar_t* mark : marks) {
    std::wstring m = mark;
    CharLowerBuffW(&m[0], (DWORD)m.size());
    size_t at = lower.find(m);
    // A match at position 0 is passed over because cutting there would leave an empty name.
    if (at != std::wstring::npos && at > 0) return text.substr(0, at);
  }
  return text;
}

// Names from a cache do not come from a folder listing, so separators, a drive colon and the dot
// folders are refused before a name is joined with a folder.
bool IsBareFileName(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos && name != L"." && name != L"..";
}

bool ListDlls(const std::wstring& folder, std::vector<std::wstring>& files) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*.dll").c_str(), &found);
  // A folder without any DLL is a success with an empty list; any other failure makes Read answer
  // -1.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  // The file system's order is not fixed. Sorting keeps the order of the adaptors repeatable,
  // which matters because FindName prefers the last of several prefixes.
  std::sort(files.begin(), files.end(), [](const std::wstring& a, const std::wstring& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) < 0;
  });
  return true;
}

}  // namespace

std::wstring NxdProtocolAdaptors::ModuleName(const std::wstring& file) {
  // Longer endings stand first: with "u.dll" before "Lu.dll", an "L" would stay on the name.
  // "QzHttpAdp320u.dll" is cut at "u.dll" to "QzHttpAdp320", then at "320" to "QzHttpAdp".
  return CutBeforeFirst(CutBeforeFirst(file, {L"Lu.dll", L"L.dll", L"u.dll", L".dll"}), {L"311", L"310", L"320", L"330"});
}

int NxdProtocolAdaptors::Read(const std::wstring& componentFolder, const std::wstring& programFolder,
                              std::vector<std::wstring>* cache) {
  std::vector<std::wstring> files;
  DWORD attrs = GetFileAttributesW(componentFolder.c_str());
  // The folder is checked and listed even when a filled cache will replace the result, so an
  // unusable folder gives -1 in both cases.
  if (componentFolder.empty() || attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY) ||
      !ListDlls(componentFolder, files))
    return -1;
  if (cache && !cache->empty()) files = *cache;
  bool hasHttp = std::any_of(files.begin(), files.end(),
                             [](const std::wstring& f) { return NameStartsNoCase(f, L"qzhttpadp"); });
  if (!hasHttp) files.insert(files.begin(), kHttpAdaptorFile);
  std::vector<std::wstring> kept;
  for (const std::wstring& file : files) {
    if (!IsBareFileName(file)) continue;
    // The file name alone decides the folder. Only the program folder can be empty at this point,
    // and then the HTTP adaptors are skipped while the others still load.
    const std::wstring& folder = NameStartsNoCase(file, L"QzHttpAdp") ? programFolder : componentFolder;
    if (folder.empty()) continue;
    // The name is added only after a successful load. This keeps m_names and m_modules in step,
    // which At and Find rely on.
    if (!m_modules.LoadProtocolModule(folder, file)) continue;
    m_names.push_back(ModuleName(file));
    kept.push_back(file);
  }
  // A cache that already held names is left alone, even if some of them failed to load this time.
  // If nothing loaded, the cache stays empty and the next Read uses the folder listing again.
  if (cache && cache->empty()) *cache = kept;
  return Count();
}

// An equal name wins wherever it stands, so a prefix is only remembered while the search goes on.
// With the names "QzHttp" and "QzHttpAdp", the name "QzHttpAdp320" begins with both and gets index
// 1.
int NxdProtocolAdaptors::FindName(const std::vector<std::wstring>& names, const std::wstring& name) {
  if (name.empty()) return -1;
  int prefix = -1;
  for (int i = 0; i < (int)names.size(); ++i) {
    if (SameNoCase(names[i], name)) return i;
    // An empty entry would count as the beginning of every name, so it is left out.
    if (!names[i].empty() && NameStartsNoCase(name, names[i])) prefix = i;
  }
  return prefix;
}

CAdaptorModule* NxdProtocolAdaptors::Find(const std::wstring& name) const {
  int i = FindName(m_names, name);
  return i >= 0 ? At(i) : nullptr;
}

std::vector<std::wstring> NxdProtocolAdaptors::NameChoices() const {
  if (m_names.empty()) return {L"QzHttpAdp", L"VaZadoDUDiz"};
  return m_names;
}

NxdDriverList ReadDriverList(const Qz_XmlDOM* doc) {
  NxdDriverList drivers;
  Qz_DOMElement* root = doc ? doc->FindTagRecurs(L"Adaptors") : nullptr;
  for (int i = 0; root && i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = root->GetChildElement(i);
    // Children that are not elements are passed over; an element without content has the type
    // QZ_NODE_EMPTY and counts too.
    if (e->GetType() != QZ_NODE_ELEMENT && e->GetType() != QZ_NODE_EMPTY) continue;
    drivers.push_back({e->GetAttrStr(L"Name").GetString(), e->GetAttrStr(L"Module").GetString()});
  }
  return drivers;
}

std::wstring DriverModuleOf(const NxdDriverList& drivers, const std::wstring& name) {
  for (const auto& d : drivers)
    if (SameNoCase(d.first, name)) return d.second;
  return std::wstring();
}

std::wstring DriverNameOf(const NxdDriverList& drivers, const std::wstring& module) {
  for (const auto& d : drivers)
    if (SameNoCase(d.second, module)) return d.first;
  return std::wstring();
}

bool IsBuiltInProtocol(const std::wstring& id) {
  return SameNoCase(id, L"file") || SameNoCase(id, L"http") || SameNoCase(id, L"https");
}

bool CanDeleteProtocolRow(int row, const std::wstring& id) { return row >= 0 && !IsBuiltInProtocol(id); }

// The row being edited is passed as except so that it does not clash with its own ID; -1 compares
// with all rows.
bool IsProtocolIdTaken(const std::vector<std::wstring>& rowIds, int except, const std::wstring& id) {
  for (int i = 0; i < (int)rowIds.size(); ++i)
    if (i != except && SameNoCase(rowIds[i], id)) return true;
  return false;
}

// Gaps are filled: with "HttpAdp0" and "httpadp2" taken the answer is "HttpAdp1". The loop ends
// because the list of IDs is finite.
std::wstring NewProtocolId(const std::vector<std::wstring>& rowIds) {
  for (int n = 0;; ++n) {
    std::wstring id = L"HttpAdp" + std::to_wstring(n);
    if (std::none_of(rowIds.begin(), rowIds.end(), [&](const std::wstring& r) { return SameNoCase(r, id); }))
      return id;
  }
}

// ---------------------------------------------------------------------------
// The working section
// ---------------------------------------------------------------------------

NxdProtocolSection::NxdProtocolSection() : m_working(new Qz_DOMElement(QZ_NODE_ELEMENT, L"Protocols")) {}
NxdProtocolSection::~NxdProtocolSection() = default;

void NxdProtocolSection::Load(const Qz_XmlDOM* startXml) {
  // Starting from a new element drops the rows of an earlier Load even when this document has no
  // section.
  m_working.reset(new Qz_DOMElement(QZ_NODE_ELEMENT, L"Protocols"));
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (Qz_DOMElement* section = connect ? connect->GetChildElement(L"Protocols") : nullptr) {
    *m_working = *section;
    // The copied section may be of the empty type, but Add has to be able to append children to
    // it.
    m_working->SetType(QZ_NODE_ELEMENT);
  }
}

// A row number is not a child index, since elements without an Id are left out here. Those
// elements stay in the working copy and are saved with it.
std::vector<Qz_DOMElement*> NxdProtocolSection::Rows() const {
  std::vector<Qz_DOMElement*> rows;
  for (int i = 0; i < m_working->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = m_working->GetChildElement(i);
    if ((e->GetType() == QZ_NODE_ELEMENT || e->GetType() == QZ_NODE_EMPTY) && !e->GetAttrStr(L"Id").IsEmpty())
      rows.push_back(e);
  }
  return rows;
}

Qz_DOMElement* NxdProtocolSection::Add(const std::vector<std::wstring>& rowIds) {
  Qz_DOMElement* e = m_working->AddChildElement(QZ_NODE_EMPTY, L"Protocol");
  if (!e) return nullptr;
  // The Id is free only among the IDs passed in, so the caller must give those of all current
  // rows.
  e->AddAttrStr(L"Id", NewProtocolId(rowIds).c_str());
  e->AddAttrStr(L"Name", L"QzHttpAdp");
  e->AddAttrStr(L"Version", L"1000");
  return e;
}

bool NxdProtocolSection::Remove(Qz_DOMElement* protocol) {
  return protocol && m_working->RemoveChild(protocol);
}

bool NxdProtocolSection::Save(Qz_XmlDOM* startXml) const {
  Qz_DOMElement* connect = startXml ? startXml->GetRootList().GetSafeItem(L"ConnectGroup") : nullptr;
  if (!connect) return false;
  // An existing section is overwritten where it stands and so keeps its place in ConnectGroup. The
  // working copy is only copied from, so editing can go on after a Save.
  if (Qz_DOMElement* section = connect->GetChildElement(L"Protocols")) {
    *section = *m_working;
    return true;
  }
  if (connect->GetType() == QZ_NODE_EMPTY) connect->SetType(QZ_NODE_ELEMENT);
  return connect->AddChildElement(*m_working) != nullptr;
}

// A row shows its module under the name the module list gives it.
std::wstring NxdProtocolSection::RowName(const std::wstring& name) { return NxdProtocolAdaptors::ModuleName(name); }

std::wstring NxdProtocolSection::ShowValue(Qz_DOMElement* protocol, const std::wstring& caption) {
  if (!protocol) return std::wstring();
  std::wstring value;
  // The default is for an absent attribute only; a "Driver_Ver" that is present but empty shows as
  // empty.
  if (const Qz_NamedStr* attr = protocol->GetAttrItem(caption.c_str()))
    value = attr->GetValue().GetString();
  else if (SameNoCase(caption, L"Driver_Ver") || SameNoCase(caption, L"ExtAPI_Ver"))
    value = L"10000";
  return value;
}

bool NxdProtocolSection::IsReadOnlyProperty(const std::wstring& caption) {
  for (const wchar_t* name : {L"RecvContents", L"RecvHttpStr", L"SendContents", L"SendHttpStr", L"Connected"})
    if (caption == name) return true;
  return false;
}

// Other rows are not looked at here: IsProtocolIdTaken is the separate test for a duplicate Id.
NxdProtocolSection::Edit NxdProtocolSection::SetValue(Qz_DOMElement* protocol, const std::wstring& caption,
                                                      const std::wstring& value, const NxdDriverList& drivers,
                                                      UINT codePage) {
  Edit edit;
  if (!protocol) return edit;
  bool idOrName = caption == L"Id" || caption == L"Name";
  if (value.empty()) {
    // Rows leaves out an element without an Id, so clearing the Id would make the row disappear
    // from the list.
    if (idOrName) return edit;
    protocol->RemoveAttr(caption.c_str());
    edit.taken = true;
    return edit;
  }
  if (caption == L"Id" &&
      !ValidateNameText(value.c_str(), codePage, L"part of ID", kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte))
    return edit;
  edit.taken = true;
  // The edit counts as taken so that the grid keeps the text, although the element is not changed.
  if (caption == L"Description") return edit;
  protocol->AddAttrStr(caption.c_str(), value.c_str());
  // The two driver items follow each other through the first matching pair. With the pair ("ora",
  // "OraDrv"), a Driver_ID of "ORA" is stored as typed and Driver_Name becomes "OraDrv". Without a
  // match the other attribute keeps its value and linked stays empty.
  if (caption == L"Driver_ID") {
    for (const auto& d : drivers) {
      if (!SameNoCase(d.first, value)) continue;
      edit.linked = L"Driver_Name";
      edit.linkedValue = d.second;
      if (!d.second.empty()) protocol->AddAttrStr(L"Driver_Name", d.second.c_str());
      break;
    }
  } else if (caption == L"Driver_Name") {
    for (const auto& d : drivers) {
      if (!SameNoCase(d.second, value)) continue;
      edit.linked = L"Driver_ID";
      edit.linkedValue = d.first;
      if (!d.first.empty()) protocol->AddAttrStr(L"Driver_ID", d.first.c_str());
      break;
    }
  }
  return edit;
}
