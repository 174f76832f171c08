// Start XML loading into the project record and the address rewrite.
#include "NxdStartXml.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdProject.h"
#include "NxdShellServices.h"

namespace {

void PrintLoadFailure(const ProjectRecord& record, LPCWSTR why, LPCWSTR format = L"Fail to load project: %s, %s\n") {
  CString line;
  line.Format(format, (LPCWSTR)record.m_strName, why);
  GetShellServices()->PrintMessage(line);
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

// Parses the bytes into doc; a parse error is printed and answers FALSE.
BOOL ParseStartXml(const ProjectRecord& record, const Qz_Buffer& bytes, Qz_XmlDOM& doc) {
  doc.Clear();
  if (doc.LoadXML(bytes)) return TRUE;
  PrintLoadFailure(record, doc.GetErrorText().GetString());
  return FALSE;
}

}  // namespace

BOOL CanLoadProjectStartXml(const ProjectRecord* record) {
  Qz_Buffer bytes;
  if (!record || !ReadStartXmlBytes(*record, bytes)) return FALSE;
  Qz_XmlDOM scratch(record->GetCodePage());
  return ParseStartXml(*record, bytes, scratch);
}

BOOL LoadProjectStartXml(ProjectRecord* record) {
  Qz_Buffer bytes;
  if (!record || !ReadStartXmlBytes(*record, bytes)) return FALSE;
  if (!record->m_pStartXml) record->m_pStartXml = new Qz_XmlDOM(record->GetCodePage());
  Qz_XmlDOM* doc = record->m_pStartXml;
  if (!ParseStartXml(*record, bytes, *doc)) {
    // A project without its Start XML is not opened as if it had one.
    record->FreeStartXml();
    return FALSE;
  }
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
