// The corrections of a project-wide upload's Start XML.
#include "NxdStartXmlEditor.h"

#include <map>

#include "QzWholeFile.h"
#include "NxdXmlNodes.h"

namespace {

using nxdxml::Attr;
using nxdxml::Child;
using nxdxml::IsAddress;
using nxdxml::IsElement;

// The "AppGroup" below groups whose "Prefix" is prefix (data groups are never it).
Qz_DOMElement* GroupByPrefix(const Qz_DOMElement* groups, LPCWSTR prefix) {
  // A null groups ends the loop at once and answers nullptr, so callers can pass on a lookup that
  // found nothing. Prefixes are compared without case, and the first match wins.
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    Qz_DOMElement* g = groups->GetChildElement(i);
    if (IsElement(g) && g->GetTag().CompareNoCase(L"AppGroup") == 0 && Attr(g, L"Prefix").CompareNoCase(prefix) == 0)
      return g;
  }
  return nullptr;
}

// The element of the copy a row corrects and the attribute it sets.
struct Target {
  // Both are null for a row that only heads others.
  LPCWSTR element;
  LPCWSTR attribute;
};
// The global and the group resource give the same pair; which of the two elements is meant depends
// on the owner Apply looks under.
Target TargetOf(int type) {
  switch (type) {
    case kUrlRowDomain: return {L"Domaininfo", L"Url"};
    case kUrlRowGlobalResource: return {L"Resource", L"Url"};
    case kUrlRowBase: return {L"Script", L"Baseurl"};
    case kUrlRowScript: return {L"Script", L"ScriptUrl"};
    case kUrlRowGroupResource: return {L"Resource", L"Url"};
  }
  return {nullptr, nullptr};
}

}  // namespace

// Builds the name under which Apply stores a correction and NxdUploadFolderFor finds it again,
// such as "Global/Domain Url" or, for a group with the prefix App1, "App1/Baseurl". The texts must
// stay in step with KeyOf below. rows must be the list that parent indexes; a parent outside it
// gives an empty owner.
CString NxdUrlRow::Key(const std::vector<NxdUrlRow>& rows) const {
  const CString owner = parent >= 0 && parent < (int)rows.size() ? rows[parent].name : CString();
  LPCWSTR suffix = nullptr;
  switch (type) {
    case kUrlRowDomain: suffix = L"Domain Url"; break;
    case kUrlRowGlobalResource: suffix = L"Resource Url"; break;
    case kUrlRowBase: suffix = L"Baseurl"; break;
    case kUrlRowScript: suffix = L"ScriptUrl"; break;
    case kUrlRowGroupResource: suffix = L"Resource Url"; break;
    default: return CString();
  }
  return owner + L"/" + suffix;
}

// Keeps one URL for a key, compared without case: a second Set replaces the first one's URL.
void NxdCorrectedUrls::Set(LPCWSTR key, LPCWSTR url) {
  for (auto& pair : m_pairs)
    if (pair.first.CompareNoCase(key) == 0) {
      pair.second = url;
      return;
    }
  m_pairs.emplace_back(key, url);
}

// url is left untouched when the key is not there, so the answer tells an empty correction from
// none.
BOOL NxdCorrectedUrls::Find(LPCWSTR key, CString& url) const {
  for (const auto& pair : m_pairs)
    if (pair.first.CompareNoCase(key) == 0) {
      url = pair.second;
      return TRUE;
    }
  return FALSE;
}

// ----- the editor's rows -----

void NxdStartXmlCorrections::AddRow(int type, int parent, LPCWSTR name, const CString& original,
                                    const CString& listed, const CString& copied, LPCWSTR tagId) {
  if (original.IsEmpty()) return;  // nothing to correct
  NxdUrlRow row;
  row.type = type;
  row.parent = parent;
  row.name = name;
  row.original = original;
  // The upload list's URL goes before the one in the copy. When both are empty, the row still
  // stands, with an empty correction.
  row.corrected = listed.IsEmpty() ? copied : listed;
  row.tagId = tagId;
  m_rows.push_back(row);
}

// The source decides which rows there are and what their original URLs say; the upload list's
// entry and the copy only supply the proposed corrections.
void NxdStartXmlCorrections::Fill(const Qz_XmlDOM* source, const Qz_XmlDOM& copy, const NxdDeployUploadList& list,
                                  LPCWSTR project) {
  // Emptied before the first return, so a source that is null or has no ConnectGroup leaves no
  // rows or corrections of an earlier project behind.
  m_rows.clear();
  m_corrected = NxdCorrectedUrls();
  const Qz_DOMElement* connect = source ? source->FindTagRecurs(L"ConnectGroup") : nullptr;
  if (!connect) return;
  const Qz_DOMElement* copyConnect = copy.FindTagRecurs(L"ConnectGroup");
  const Qz_DOMElement* entry = list.FindProject(project);
  AddGlobalRows(connect, copyConnect, entry);
  const Qz_DOMElement* groups = Child(connect, L"AppGroups");
  for (int i = 0; groups && i < groups->GetChildElementCount(); ++i) {
    const Qz_DOMElement* g = groups->GetChildElement(i);
    if (!IsElement(g) || g->GetTag().CompareNoCase(L"DataGroup") == 0) continue;
    const CString prefix = Attr(g, L"Prefix");
    NxdUrlRow row;
    row.type = kUrlRowGroup;
    row.name = prefix;
    row.tagId = Attr(g, L"Type");
    // The heading must be the last row when AddGroupRows runs, which takes that row as the parent
    // of what it adds.
    m_rows.push_back(row);
    if (g->GetTag().CompareNoCase(L"AppGroup") != 0) continue;
    AddGroupRows(g, GroupByPrefix(Child(copyConnect, L"AppGroups"), prefix),
                 GroupByPrefix(Child(entry, L"AppGroups"), prefix));
  }
}

void NxdStartXmlCorrections::AddGlobalRows(const Qz_DOMElement* source, const Qz_DOMElement* copy,
                                           const Qz_DOMElement* entry) {
  // The heading is added even when neither URL below it exists.
  NxdUrlRow global;
  global.type = kUrlRowGlobal;
  global.name = L"Global";
  m_rows.push_back(global);
  // An index, not a pointer: the rows added next may move the vector's storage.
  const int parent = (int)m_rows.size() - 1;
  AddRow(kUrlRowDomain, parent, L"Domain Url", Attr(Child(source, L"Domaininfo"), L"Url"),
         Attr(Child(entry, L"Domaininfo"), L"Url"), Attr(Child(copy, L"Domaininfo"), L"Url"), L"Url");
  AddRow(kUrlRowGlobalResource, parent, L"Resource Url", Attr(Child(source, L"Resource"), L"Url"),
         Attr(Child(entry, L"Resource"), L"Url"), Attr(Child(copy, L"Resource"), L"Url"), L"Url");
}

void NxdStartXmlCorrections::AddGroupRows(const Qz_DOMElement* group, const Qz_DOMElement* copy,
                                          const Qz_DOMElement* entry) {
  // The group's heading, which Fill has just added.
  const int parent = (int)m_rows.size() - 1;
  const Qz_DOMElement* script = Child(group, L"Script");
  const Qz_DOMElement* listedScript = Child(entry, L"Script");
  const Qz_DOMElement* copiedScript = Child(copy, L"Script");
  AddRow(kUrlRowBase, parent, L"BaseUrl", Attr(script, L"Baseurl"), Attr(listedScript, L"Baseurl"),
         Attr(copiedScript, L"Baseurl"), L"BaseUrl");
  AddRow(kUrlRowScript, parent, L"ScriptUrl", Attr(script, L"ScriptUrl"), Attr(listedScript, L"ScriptUrl"),
         Attr(copiedScript, L"ScriptUrl"), L"ScriptUrl");
  AddRow(kUrlRowGroupResource, parent, L"Resource Url", Attr(Child(group, L"Resource"), L"Url"),
         Attr(Child(entry, L"Resource"), L"Url"), Attr(Child(copy, L"Resource"), L"Url"), L"Url");
}

// ----- OK -----

void NxdStartXmlCorrections::Apply(Qz_XmlDOM& copy, NxdDeployUploadList& list, LPCWSTR project) {
  // Turns the rows into three results in one pass: the lookup for NxdUploadFolderFor, the
  // project's entry in the upload list, and the attributes of the copy. It relies on the order
  // Fill made, each heading before its own rows, because a row finds its group through groupOfRow.
  m_corrected = NxdCorrectedUrls();
  Qz_DOMElement* connect = copy.FindTagRecurs(L"ConnectGroup");
  NxdUploadProject entry;
  std::map<int, size_t> groupOfRow;  // a group row's index -> its place in entry.groups
  for (int i = 0; i < (int)m_rows.size(); ++i) {
    const NxdUrlRow& row = m_rows[i];
    if (row.type == kUrlRowGroup) {
      NxdUploadGroup group;
      group.prefix = row.name;
      group.type = row.tagId;
      // A place rather than a pointer, since a later push_back may move the groups.
      groupOfRow[i] = entry.groups.size();
      entry.groups.push_back(group);
      continue;
    }
    if (row.type == kUrlRowGlobal) continue;
    CString url = row.corrected;
    url.Trim();
    // Null for the rows under Global, whose parent is not in the map. The pointer is good for this
    // turn of the loop only.
    NxdUploadGroup* group = groupOfRow.count(row.parent) ? &entry.groups[groupOfRow[row.parent]] : nullptr;
    switch (row.type) {
      // The flag is set even for an empty URL, so the entry still records that the row was there.
      case kUrlRowDomain: entry.hasDomain = TRUE, entry.domainUrl = url; break;
      case kUrlRowGlobalResource: entry.hasResource = TRUE, entry.resourceUrl = url; break;
      case kUrlRowBase: if (group) group->hasBase = TRUE, group->baseUrl = url; break;
      case kUrlRowScript: if (group) group->hasScript = TRUE, group->scriptUrl = url; break;
      case kUrlRowGroupResource: if (group) group->hasResource = TRUE, group->resourceUrl = url; break;
    }
    m_corrected.Set(row.Key(m_rows), url);
    // The copy: a Global row's element under ConnectGroup, a group row's under its AppGroup.
    const Target target = TargetOf(row.type);
    const Qz_DOMElement* owner = group ? GroupByPrefix(Child(connect, L"AppGroups"), group->prefix) : connect;
    Qz_DOMElement* element = owner ? Child(owner, target.element) : nullptr;
    // An empty correction goes into the list and the lookup, but the copy keeps the URL it has.
    if (element && !url.IsEmpty()) element->AddAttrStr(target.attribute, url);
  }
  list.WriteProject(project, entry);
}

// ----- the folder of a file on the server -----

namespace {

// The counterpart of NxdUrlRow::Key, by role instead of row type: both must give the same text,
// apart from case, or a correction is not found. Other roles get an empty key.
CString KeyOf(int role, LPCWSTR group) {
  switch (role) {
    case kUploadRoleBase: return CString(group) + L"/Baseurl";
    case kUploadRoleScript: return CString(group) + L"/ScriptUrl";
    case kUploadRoleResource: return CString(group) + L"/Resource Url";
    case kUploadRoleGlobalResource: return L"Global/Resource Url";
    case kUploadRoleDomain: return L"Global/Domain Url";
  }
  return CString();
}

// The upload list's URL of a file; FALSE when the entry has none for it.
BOOL PrescribedUrl(int role, LPCWSTR prefix, const NxdUploadProject& project, CString& url) {
  if (role == kUploadRoleDomain) {
    url = project.domainUrl;
    return project.hasDomain;
  }
  if (role == kUploadRoleGlobalResource) {
    url = project.resourceUrl;
    return project.hasResource;
  }
  for (const NxdUploadGroup& g : project.groups) {
    if (g.prefix.CompareNoCase(prefix) != 0) continue;
    // Only the resource is checked for being listed; for base and script a group with this prefix
    // is enough, and their URL may be empty.
    if (role == kUploadRoleResource && !g.hasResource) return FALSE;
    url = role == kUploadRoleBase ? g.baseUrl : role == kUploadRoleScript ? g.scriptUrl : g.resourceUrl;
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Picks one source for the folder: the corrections when given, otherwise the upload list's entry,
// otherwise computed. The two are not combined: with corrections at hand, a key they lack falls
// back to computed and not to the entry. FALSE comes only from an entry that has no URL for the
// file.
BOOL NxdUploadFolderFor(int role, LPCWSTR group, const CString& computed, const NxdCorrectedUrls* corrected,
                        const NxdUploadProject* prescribed, CString& folder) {
  folder = computed;
  const CString key = KeyOf(role, group);
  // A role without a URL of its own keeps the computed folder exactly as it came, backslashes
  // included.
  if (key.IsEmpty()) return TRUE;
  CString url;
  if (corrected) {
    // A correction left empty, or an address, keeps the folder the copy names.
    if (corrected->Find(key, url) && !url.Trim().IsEmpty() && !IsAddress(url)) folder = url;
  } else if (prescribed) {
    if (!PrescribedUrl(role, group, *prescribed, url)) return FALSE;
    url.Trim();
    // Unlike a correction, a listed address does not fall back to computed: it gives an empty
    // folder, as an empty URL does.
    folder = IsAddress(url) ? CString() : url;
  }
  folder.Replace(L'\\', L'/');
  return TRUE;
}

CString NxdWriteTemporaryXml(const Qz_XmlDOM& doc, LPCWSTR what, CString* error) {
  wchar_t folder[MAX_PATH] = {}, path[MAX_PATH] = {};
  Qz_Buffer bytes;
  // The order matters, as each step needs the one before: the temporary folder, a file name in it,
  // the document's bytes, then the write. The first failure skips the rest.
  if (!::GetTempPathW(MAX_PATH, folder) || !::GetTempFileNameW(folder, L"nxd", 0, path) ||
      doc.SaveXML(bytes, 1) <= 0 || !QzWriteFileWhole(path, bytes, TRUE)) {
    // GetTempFileNameW with 0 creates the file as it picks the name, so once path is filled an
    // empty or partial file would stay behind.
    if (path[0]) ::DeleteFileW(path);
    if (error) error->Format(L"Fail to write the copy of %s", what);
    return CString();
  }
  return path;
}
