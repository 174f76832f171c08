// The deploy profile file and the upload list.
#include "NxdDeployFiles.h"

#include <qz/QzFile.h>
#include <qz/QzResult.h>

#include "QzWholeFile.h"
#include "NxdXmlNodes.h"

namespace {

const wchar_t kMarker[] = L"{DPAPI}";
// Base64 of a protection blob's first bytes: version 1 and the provider's
// id, as the system's data protection writes it (and as Wine's writes it).
const wchar_t* const kBlobStarts[] = {L"AQAAANCMnd8BFdERjHoAwE/Cl+s", L"AQAAAFdpbmUgQ3J5cHQzMiBvaw"};

// Compares only the beginning of the text, and case counts, since upper and lower case letters are
// different digits in Base64.
BOOL LooksProtected(LPCWSTR stored) {
  for (LPCWSTR start : kBlobStarts)
    if (wcsncmp(stored, start, wcslen(start)) == 0) return TRUE;
  return FALSE;
}

BOOL Same(const Qz_WString& a, LPCWSTR b) { return a.CompareNoCase(b) == 0; }

using nxdxml::Attr;
using nxdxml::Child;
using nxdxml::IsElement;

// Looks at the root nodes only, not deeper, and returns the first element whose tag matches in any
// case. Null means that there is none, and WriteProject then adds it.
Qz_DOMElement* TopLevel(const Qz_XmlDOM& doc, LPCWSTR tag) {
  const Qz_DOMElemList& root = doc.GetRootList();
  for (int i = 0; i < root.GetCount(); ++i) {
    Qz_DOMElement* e = root.GetItem(i);
    if (IsElement(e) && Same(e->GetTag(), tag)) return e;
  }
  return nullptr;
}

Qz_DOMElement* AddTopLevel(Qz_XmlDOM& doc, LPCWSTR tag) {
  return doc.GetRootList().AddElement(QZ_NODE_ELEMENT, tag);
}

}  // namespace

// ----- passwords -----

BOOL NxdProtectPassword(LPCWSTR clear, CString& stored) {
  stored.Empty();
  // An empty password is stored as empty text and counts as success, so TRUE with an empty result
  // is a valid outcome.
  if (!clear || !*clear) return TRUE;
  Qz_WString out;
  if (!QzProtectText(clear, out)) return FALSE;
  // The files hold the bare Base64 text of the blob.
  CString text(out.GetString());
  if (text.Left((int)wcslen(kMarker)) == kMarker) text = text.Mid((int)wcslen(kMarker));
  stored = text;
  // If nothing is left once the marker is cut off, the call fails rather than passing the password
  // off as an empty one.
  return !stored.IsEmpty();
}

CString NxdUnprotectPassword(LPCWSTR stored, BOOL* clearOnDisk, BOOL* unreadable) {
  if (clearOnDisk) *clearOnDisk = FALSE;
  if (unreadable) *unreadable = FALSE;
  if (!stored || !*stored) return CString();
  Qz_WString plain;
  // An answer of 1 means that the clear text was recovered, and a negative one that the value is
  // unreadable. Any other answer leaves it to the prefix test below to tell a protected value from
  // an old clear password.
  int how = QzUnprotectText(stored, plain);
  if (how == 1) return CString(plain.GetString());
  // The Base64 of every protection blob begins with the blob's version and
  // provider: such a value that does not unprotect is no clear password.
  if (how < 0 || LooksProtected(stored)) {
    if (unreadable) *unreadable = TRUE;
    return CString();
  }
  // Not in the protected form: the password itself, as older files hold it.
  if (clearOnDisk) *clearOnDisk = TRUE;
  return CString(stored);
}

// ----- XML files -----

BOOL NxdLoadXmlFile(LPCWSTR path, Qz_XmlDOM& doc, CString& error) {
  doc.Clear();
  error.Empty();
  // A missing file is no error: the caller gets a document with just the XML declaration, and the
  // first save creates the file.
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    doc.AddDeclaration(L"1.0");
    return TRUE;
  }
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    error.Format(L"Fail to read file %s", path);
    doc.AddDeclaration(L"1.0");
    return FALSE;
  }
  if (!doc.LoadXML(bytes)) {
    error.Format(L"Fail to read file %s: %s", path, doc.GetErrorText().GetString());
    // Drops whatever the failed parse left behind, so the caller holds an empty but usable
    // document along with the FALSE.
    doc.Clear();
    doc.AddDeclaration(L"1.0");
    return FALSE;
  }
  return TRUE;
}

BOOL NxdSaveXmlFile(LPCWSTR path, const Qz_XmlDOM& doc, CString& error) {
  Qz_Buffer bytes;
  error.Empty();
  // A document that serializes to nothing is treated as a failure before the file is touched.
  if (doc.SaveXML(bytes, 1) <= 0 || !QzWriteFileWhole(path, bytes, TRUE)) {
    error.Format(L"Fail to write file %s", path);
    return FALSE;
  }
  return TRUE;
}

// ----- profiles -----

int NxdDeployProfile::PortNumber() const {
  // Text that is no number reads as 0, so "", "abc", "0" and "70000" all end as 21, while "2121"
  // is kept.
  int n = port.IsEmpty() ? 21 : _wtoi(port);
  return n > 0 && n < 65536 ? n : 21;
}

CString NxdDeployProfile::BaseFolder() const {
  // The default of "/" guarantees at least one character, which the look at the last character
  // below relies on. "www" becomes "www/", and "/www/" stays as it is.
  CString folder = setDir.IsEmpty() ? CString(L"/") : setDir;
  if (folder[folder.GetLength() - 1] != L'/') folder += L'/';
  return folder;
}

BOOL NxdDeployProfileFile::Load(LPCWSTR path) {
  m_profiles.clear();
  // After a failed load the document has no UrlList, so the loop does nothing and the profile list
  // stays empty.
  BOOL ok = NxdLoadXmlFile(path, m_doc, m_error);
  std::vector<std::pair<Qz_DOMElement*, size_t>> clearOnes;
  Qz_DOMElement* list = m_doc.FindTagRecurs(L"UrlList");
  for (int i = 0; list && i < list->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = list->GetChildElement(i);
    if (!IsElement(e)) continue;
    NxdDeployProfile p;
    p.profile = Attr(e, L"Profile");
    p.host = Attr(e, L"Host");
    p.id = Attr(e, L"Id");
    const CString stored = Attr(e, L"Password");
    p.password = NxdUnprotectPassword(stored, &p.clearOnDisk, &p.unreadable);
    if (p.unreadable) {
      p.unreadableStored = stored;
      // Only the first unreadable password is reported. It does not change the return value, so a
      // caller can get TRUE and still find an error text.
      if (m_error.IsEmpty())
        m_error = L"The password of the profile " + p.profile + L" cannot be read here; enter it again.";
    }
    p.setDir = Attr(e, L"Set_Dir");
    p.port = Attr(e, L"Port");
    m_profiles.push_back(p);
    // The index is kept rather than a pointer to the profile, because later additions can move the
    // vector's elements. The element pointer stays good, since the document owns the element and
    // nothing is removed during the load.
    if (p.clearOnDisk) clearOnes.push_back({e, m_profiles.size() - 1});
  }
  if (ok && !clearOnes.empty()) ProtectClearPasswords(path, clearOnes);
  return ok;
}

// A password an older tool stored in clear is written back protected at
// once, the rest of the file as it stood; when that cannot be done the file
// stays as it is and the next save protects it.
void NxdDeployProfileFile::ProtectClearPasswords(LPCWSTR path,
                                                 const std::vector<std::pair<Qz_DOMElement*, size_t>>& clearOnes) {
  for (const auto& one : clearOnes) {
    CString stored;
    // Leaves before anything is saved, so one password that cannot be protected keeps the whole
    // file on disk as it was.
    if (!NxdProtectPassword(m_profiles[one.second].password, stored)) return;
    one.first->AddAttrItem(L"Password", stored, 0);
  }
  CString error;
  if (!NxdSaveXmlFile(path, m_doc, error)) return;
  // The flags are cleared only once the file is written, so they keep telling what is on disk.
  for (const auto& one : clearOnes) m_profiles[one.second].clearOnDisk = FALSE;
}

const NxdDeployProfile* NxdDeployProfileFile::Find(LPCWSTR profile) const {
  for (const NxdDeployProfile& p : m_profiles)
    if (p.profile.CompareNoCase(profile) == 0) return &p;
  return nullptr;
}

// Takes the lowest free number: with "Url0" and "Url2" present the answer is "Url1". Find ignores
// case, so "URL1" would count as taken. The loop ends because the list is finite.
CString NxdDeployProfileFile::NewProfileName() const {
  for (int n = 0;; ++n) {
    CString name;
    name.Format(L"Url%d", n);
    if (!Find(name)) return name;
  }
}

// Profiles and entries are matched by position, not by name. An entry's unknown attributes
// therefore stay with its place in the list, even if another profile now stands there.
BOOL NxdDeployProfileFile::Save(LPCWSTR path) {
  Qz_DOMElement* list = m_doc.FindTagRecurs(L"UrlList");
  if (!list) list = AddTopLevel(m_doc, L"UrlList");
  // The profiles take the list's entries in order; entries beyond them go.
  std::vector<Qz_DOMElement*> entries;
  for (int i = 0; i < list->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = list->GetChildElement(i);
    if (IsElement(e)) entries.push_back(e);
  }
  // The elements were collected beforehand, so removing children does not disturb the walk. With
  // five entries and three profiles, entries[4] and then entries[3] go; the first three are
  // reused.
  for (size_t i = entries.size(); i > m_profiles.size(); --i) list->RemoveChild(entries[i - 1]);
  for (size_t i = 0; i < m_profiles.size(); ++i) {
    const NxdDeployProfile& p = m_profiles[i];
    Qz_DOMElement* e = i < entries.size() ? entries[i] : list->AddChildElement(QZ_NODE_ELEMENT, L"item");
    CString stored;
    // An unreadable password that nobody replaced goes back exactly as it was read. Protecting the
    // empty text instead would erase it. Once a new password is entered, the other branch protects
    // that one.
    if (p.unreadable && p.password.IsEmpty()) {
      stored = p.unreadableStored;  // kept for the user or computer that can read it
    } else if (!NxdProtectPassword(p.password, stored)) {
      m_error = L"The password of the profile " + p.profile + L" could not be protected; nothing was written.";
      return FALSE;
    }
    // The known attributes are set where they stand; others stay as they are.
    e->AddAttrItem(L"Profile", p.profile, 0);
    e->AddAttrItem(L"Host", p.host, 0);
    e->AddAttrItem(L"Id", p.id, 0);
    e->AddAttrItem(L"Password", stored, 0);
    e->AddAttrItem(L"Set_Dir", p.setDir, 0);
    e->AddAttrItem(L"Port", p.port, 0);
  }
  if (!NxdSaveXmlFile(path, m_doc, m_error)) return FALSE;
  for (NxdDeployProfile& p : m_profiles) p.clearOnDisk = FALSE;
  return TRUE;
}

// ----- the upload list -----

BOOL NxdDeployUploadList::Load(LPCWSTR path) { return NxdLoadXmlFile(path, m_doc, m_error); }

BOOL NxdDeployUploadList::Save(LPCWSTR path) { return NxdSaveXmlFile(path, m_doc, m_error); }

// The name is compared in any case, and the first match wins. The element returned still belongs
// to m_doc, so WriteProject can change it in place.
Qz_DOMElement* NxdDeployUploadList::FindProject(LPCWSTR name) const {
  Qz_DOMElement* projects = TopLevel(m_doc, L"Projects");
  for (int i = 0; projects && i < projects->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = projects->GetChildElement(i);
    if (IsElement(e) && Same(e->GetTag(), L"Project") && Attr(e, L"Name").CompareNoCase(name) == 0)
      return e;
  }
  return nullptr;
}

BOOL NxdDeployUploadList::ReadProject(LPCWSTR name, NxdUploadProject& out) const {
  // Clears the result first, so nothing from an earlier project remains, even when the name is not
  // found and the answer is FALSE.
  out = NxdUploadProject();
  Qz_DOMElement* project = FindProject(name);
  if (!project) return FALSE;
  Qz_DOMElement* groups = Child(project, L"AppGroups");
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* g = groups->GetChildElement(i);
    if (!IsElement(g) || !Same(g->GetTag(), L"AppGroup")) continue;
    NxdUploadGroup group;
    group.prefix = Attr(g, L"prefix");  // the attribute's name in any case
    group.type = Attr(g, L"Type");
    if (Qz_DOMElement* script = Child(g, L"Script")) {
      // The flags record that the attribute exists, whatever its value. An address that is present
      // but empty is thus kept apart from one that is absent, and WriteProject writes the two
      // differently.
      group.hasBase = script->GetAttrItem(L"Baseurl") != nullptr;
      group.hasScript = script->GetAttrItem(L"ScriptUrl") != nullptr;
      group.baseUrl = Attr(script, L"Baseurl");
      group.scriptUrl = Attr(script, L"ScriptUrl");
    }
    Qz_DOMElement* resource = Child(g, L"Resource");
    // A group's Resource counts only when its type is "Form", in any case; for other types
    // hasResource keeps its initial value and the address is not read.
    if (resource && group.type.CompareNoCase(L"Form") == 0) {
      group.hasResource = TRUE;
      group.resourceUrl = Attr(resource, L"Url");
    }
    out.groups.push_back(group);
  }
  if (Qz_DOMElement* domain = Child(project, L"Domaininfo")) {
    out.hasDomain = TRUE;
    out.domainUrl = Attr(domain, L"Url");
  }
  if (Qz_DOMElement* resource = Child(project, L"Resource")) {
    out.hasResource = TRUE;
    out.resourceUrl = Attr(resource, L"Url");
  }
  return TRUE;
}

void NxdDeployUploadList::WriteProject(LPCWSTR name, const NxdUploadProject& in) {
  Qz_DOMElement* projects = TopLevel(m_doc, L"Projects");
  if (!projects) projects = AddTopLevel(m_doc, L"Projects");
  Qz_DOMElement* project = FindProject(name);
  if (!project) {
    project = projects->AddChildElement(QZ_NODE_ELEMENT, L"Project");
    project->AddAttrStr(L"Name", name);
  }
  // The project's children are rebuilt from the structure, so child elements it does not model are
  // lost. The project's own attributes and its place among the other projects stay.
  project->ClearChildList();
  Qz_DOMElement* groups = project->AddChildElement(QZ_NODE_ELEMENT, L"AppGroups");
  if (in.hasDomain) project->AddChildElement(QZ_NODE_ELEMENT, L"Domaininfo")->AddAttrStr(L"Url", in.domainUrl);
  if (in.hasResource) project->AddChildElement(QZ_NODE_ELEMENT, L"Resource")->AddAttrStr(L"Url", in.resourceUrl);
  for (const NxdUploadGroup& g : in.groups) {
    Qz_DOMElement* group = groups->AddChildElement(QZ_NODE_ELEMENT, L"AppGroup");
    group->AddAttrStr(L"prefix", g.prefix);
    group->AddAttrStr(L"Type", g.type);
    // The Script element is written only if it has at least one address to carry, and each
    // attribute only under its own flag, which mirrors how ReadProject sets them.
    if (g.hasBase || g.hasScript) {
      Qz_DOMElement* script = group->AddChildElement(QZ_NODE_ELEMENT, L"Script");
      if (g.hasBase) script->AddAttrStr(L"Baseurl", g.baseUrl);
      if (g.hasScript) script->AddAttrStr(L"ScriptUrl", g.scriptUrl);
    }
    if (g.hasResource) group->AddChildElement(QZ_NODE_ELEMENT, L"Resource")->AddAttrStr(L"Url", g.resourceUrl);
  }
}
