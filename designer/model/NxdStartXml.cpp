// Start XML loading into the project record and the address rewrite.
#include "NxdStartXml.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <vector>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "NxdXmlText.h"

namespace {

// In the Message pane and in a box.
void PrintLoadFailure(const ProjectRecord& record, LPCWSTR why, LPCWSTR format = L"Fail to load project: %s, %s\n") {
  CString line;
  line.Format(format, (LPCWSTR)record.m_strName, why);
  GetShellServices()->PrintMessage(line);
  line.TrimRight();
  GetShellServices()->ShowWarning(line);
}

// Why the Start XML's bytes do not read whole (the platform's reader takes
// a file cut short as far as it goes); empty when they do.
CString NotWholeReason(const ProjectRecord& record, const Qz_Buffer& bytes, const Qz_XmlDOM& doc) {
  NxdXmlText text;
  Qz_WString decoded = DecodeTextBytes(bytes, qz_resolvecodepage(doc.GetCodePage()));
  if (text.Parse(std::wstring(decoded.GetString(), decoded.GetLength()))) return CString();
  CString why;
  why.Format(L"%s does not read whole - %s", (LPCWSTR)record.m_strStartXml, text.GetErrorText().c_str());
  return why;
}

// The address of a key compared exactly (the list itself ignores case).
const Qz_NamedStr* FindExact(const Qz_NamedStrList& list, const CString& key) {
  for (int i = 0; i < list.GetCount(); ++i) {
    const Qz_NamedStr* pair = list.GetItem(i);
    if (pair && wcscmp(pair->GetName().GetString(), key) == 0) return pair;
  }
  return nullptr;
}

// Sets the attribute from the list entry of the key; nothing without one.
void SetFromList(const Qz_NamedStrList& list, const CString& key, Qz_DOMElement* elem, LPCWSTR attr) {
  if (!elem) return;
  const Qz_NamedStr* pair = FindExact(list, key);
  if (pair) elem->AddAttrStr(attr, pair->GetValue().GetString());
}

CString GroupKey(const Qz_WString& prefix, LPCWSTR what) {
  CString key;
  key.Format(L"%s/%s", prefix.GetString(), what);
  return key;
}

void RewriteGroup(const Qz_NamedStrList& list, Qz_DOMElement* group) {
  Qz_WString prefix = group->GetAttrStr(L"Prefix");
  Qz_DOMElement* script = group->GetChildElement(L"Script");
  if (!script) return;
  SetFromList(list, GroupKey(prefix, L"Base Url"), script, L"Baseurl");
  if (!script->GetAttrStr(L"ScriptUrl").IsEmpty())
    SetFromList(list, GroupKey(prefix, L"Script Url"), script, L"ScriptUrl");
  SetFromList(list, GroupKey(prefix, L"Resource Url"), group->GetChildElement(L"Resource"), L"Url");
}

// The resource files the Start XML names (the project's and each
// application group's) that are not there: each is reported, the project
// still opens (its images are then empty).
void ReportMissingResources(const ProjectRecord& record, const Qz_XmlDOM& doc) {
  const Qz_DOMElement* connect = doc.FindTagRecurs(L"ConnectGroup");
  if (!connect) return;
  std::vector<const Qz_DOMElement*> resources{connect->GetChildElement(L"Resource")};
  if (const Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups"))
    for (int i = 0; i < groups->GetChildElementCount(); ++i)
      resources.push_back(groups->GetChildElement(i)->GetChildElement(L"Resource"));
  CString missing;
  for (const Qz_DOMElement* resource : resources) {
    CString url = resource ? CString(resource->GetAttrStr(L"Url").GetString()) : CString();
    if (url.IsEmpty() || (url.Find(L"://") >= 0 && url.Left(7).CompareNoCase(L"file://") != 0)) continue;
    CString path = NxdMakeAbsolutePath(url, record.m_strStartXml);
    DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    CString line;
    line.Format(L"Fail to load project: %s, the resource %s that the Start XML names is missing.",
                (LPCWSTR)record.m_strName, (LPCWSTR)path);
    GetShellServices()->PrintMessage(line);
    missing += (missing.IsEmpty() ? L"" : L"\n") + line;
  }
  if (!missing.IsEmpty()) GetShellServices()->ShowWarning(missing);
}

}  // namespace

namespace {

// The bytes of the record's Start XML file; a missing or unreadable file is
// printed and answers FALSE.
BOOL ReadStartXmlBytes(const ProjectRecord& record, Qz_Buffer& bytes) {
  if (!Qz_File::IsExist(record.m_strStartXml)) {
    PrintLoadFailure(record, record.m_strStartXml, L"Fail to load project: %s, %s is not exist \n");
    return FALSE;
  }
  if (Qz_File::ReadFile(record.m_strStartXml, bytes) < 0) {
    // The reader leaves its reason in the buffer.
    Qz_WString reason(bytes.GetData(), bytes.GetLength(), GetShellServices()->GetDefaultCodePage());
    PrintLoadFailure(record, reason.GetString());
    return FALSE;
  }
  return TRUE;
}

// Parses the bytes into doc; a file that does not parse or does not read
// whole is printed and answers FALSE.
BOOL ParseStartXml(const ProjectRecord& record, const Qz_Buffer& bytes, Qz_XmlDOM& doc) {
  doc.Clear();
  const int parsed = doc.LoadXML(bytes);
  const CString notWhole = NotWholeReason(record, bytes, doc);
  if (parsed && notWhole.IsEmpty()) return TRUE;
  CString why = notWhole;
  if (why.IsEmpty()) why.Format(L"%s - %s", (LPCWSTR)record.m_strStartXml, doc.GetErrorText().GetString());
  PrintLoadFailure(record, why);
  return FALSE;
}

}  // namespace

BOOL ReadProjectStartXml(const ProjectRecord* record, Qz_Buffer& bytes) {
  if (!record || !ReadStartXmlBytes(*record, bytes)) return FALSE;
  Qz_XmlDOM scratch(record->GetCodePage());
  return ParseStartXml(*record, bytes, scratch);
}

BOOL CanLoadProjectStartXml(const ProjectRecord* record) {
  Qz_Buffer bytes;
  return ReadProjectStartXml(record, bytes);
}

BOOL LoadProjectStartXml(ProjectRecord* record) {
  Qz_Buffer bytes;
  if (!record || !ReadStartXmlBytes(*record, bytes)) return FALSE;
  return LoadProjectStartXmlFrom(record, bytes);
}

BOOL LoadProjectStartXmlFrom(ProjectRecord* record, const Qz_Buffer& bytes) {
  if (!record) return FALSE;
  if (!record->m_pStartXml) record->m_pStartXml = new Qz_XmlDOM(record->GetCodePage());
  Qz_XmlDOM* doc = record->m_pStartXml;
  if (!ParseStartXml(*record, bytes, *doc)) {
    // A project without its Start XML is not opened as if it had one, nor
    // with the part of it that could be read.
    record->FreeStartXml();
    return FALSE;
  }
  ReportMissingResources(*record, *doc);
  Qz_DOMElement* connect = doc->FindTagRecurs(L"ConnectGroup");
  if (connect && connect->GetAttrItem(L"CodePage")) {
    CString name(connect->GetAttrStr(L"CodePage").GetString());
    UINT cp = NxdCodePageOfText(name);
    if (cp) {
      // The project list keeps charset names: a number is kept as its name.
      record->m_strCharset = name[0] >= L'0' && name[0] <= L'9' ? CString(qz_findcharset(cp)) : name;
      record->m_nCodePage = cp;
    }
  }
  return TRUE;
}

void RewriteStartXmlAddresses(const Qz_NamedStrList& list, Qz_XmlDOM* doc) {
  if (!doc) return;
  Qz_DOMElement* connect = doc->GetRootList().GetSafeItem(L"ConnectGroup");
  if (!connect) return;
  if (Qz_DOMElement* groups = connect->GetChildElement(L"AppGroups")) {
    for (int i = 0; i < groups->GetChildElementCount(); ++i) {
      Qz_DOMElement* group = groups->GetChildElement(i);
      if (group->GetTag().CompareNoCase(L"AppGroup") == 0) RewriteGroup(list, group);
    }
  }
  SetFromList(list, L"Global/Domain", connect->GetChildElement(L"Domaininfo"), L"Url");
  SetFromList(list, L"Global/Resource", connect->GetChildElement(L"Resource"), L"Url");
}
