// The project description store (see NxdProjectDescriptions.h).
#include "NxdProjectDescriptions.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

namespace {

const wchar_t kRoot[] = L"Descriptions";

// An attribute compared without case; an entry lacking it does not match.
bool AttrIs(const Qz_DOMElement* entry, LPCWSTR name, LPCWSTR value) {
  const Qz_NamedStr& attr = entry->GetSafeAttrItem(name);
  if (attr.GetName().GetLength() == 0) return false;
  return qz_stricmp2W(attr.GetValue(), value ? value : L"") == 0;
}

bool HasAttr(const Qz_DOMElement* entry, LPCWSTR name) {
  return entry->GetSafeAttrItem(name).GetName().GetLength() != 0;
}

bool IsEmpty(LPCWSTR text) { return !text || !*text; }

CString EntryText(const Qz_DOMElement* entry) { return CString(entry->GetCDataText().GetString()); }

// A text goes in as the entry's only content: CDATA for the entries the
// store makes, the entry's own form for one read from the file.
void SetEntryText(Qz_DOMElement* entry, LPCWSTR text) {
  entry->ClearChildList();
  if (entry->GetType() == QZ_NODE_TEXTONLY) {
    entry->SetText(text);
  } else {
    entry->SetType(QZ_NODE_CDATAONLY);
    entry->SetValue(text ? text : L"");
  }
}

// A project name that is a plain file name: it cannot lead the description
// file out of the project folder.
bool IsPlainName(const CString& name) {
  if (name.IsEmpty()) return false;
  if (name.FindOneOf(L"\\/:*?\"<>|") >= 0) return false;
  return name.Find(L"..") < 0;
}

}  // namespace

CProjectDescriptions::CProjectDescriptions(INxdDescriptionHost* host) : m_pHost(host), m_pDoc(nullptr) {}

CProjectDescriptions::~CProjectDescriptions() { FreeDocument(); }

void CProjectDescriptions::FreeDocument() {
  delete m_pDoc;
  m_pDoc = nullptr;
}

void CProjectDescriptions::Print(LPCWSTR format, LPCWSTR arg) {
  CString line;
  line.Format(format, arg);
  m_pHost->PrintMessage(line);
}

CString CProjectDescriptions::ExpectedPath() {
  CString folder, name;
  if (!m_pHost->GetCurrentProjectPlace(folder, name) || !IsPlainName(name)) return CString();
  if (folder.Right(1) == L"\\" || folder.Right(1) == L"/") folder = folder.Left(folder.GetLength() - 1);
  return folder + L"\\" + name + L"_description.xml";
}

int CProjectDescriptions::IsCurrentProject() {
  if (!m_pDoc && m_strPath.IsEmpty()) return 0;
  CString expected = ExpectedPath();
  if (!expected.IsEmpty() && qz_stricmp2W(expected, m_strPath) == 0) return 1;
  FreeDocument();
  return 0;
}

int CProjectDescriptions::Load() {
  FreeDocument();
  CString path = ExpectedPath();
  if (path.IsEmpty()) return 0;
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    // Only a project without a file starts from the template: a file that
    // is there but cannot be read now would be written over by the next Set.
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return CreateFromTemplate();
    Print(L"Fail to read the description file: %s", path);
    return 0;
  }
  Qz_XmlDOM* doc = new Qz_XmlDOM(m_pHost->GetDefaultCodePage());
  if (!doc->LoadXML(bytes)) {
    // Nothing is written over it: every use reads it again and says why it fails.
    CString line;
    line.Format(L"The description file %s does not read as XML - %s. Descriptions are not read or written until it "
                L"is mended.",
                (LPCWSTR)path, doc->GetErrorText().GetString());
    m_pHost->PrintMessage(line);
    delete doc;
    return 0;
  }
  m_pDoc = doc;
  m_strPath = path;
  return 1;
}

int CProjectDescriptions::CreateFromTemplate() {
  CString projectPath = ExpectedPath();
  if (projectPath.IsEmpty()) return 0;
  CString templatePath = m_pHost->GetProgramFolder();
  if (templatePath.Right(1) == L"\\") templatePath = templatePath.Left(templatePath.GetLength() - 1);
  templatePath += L"\\nxd_description.xml";
  // The built-in template always replaces an edited copy.
  if (Qz_File::IsExist(templatePath)) Qz_File::Delete(templatePath);
  std::string bytes;
  if (!m_pHost->LoadTemplateFile(templatePath, NXD_DESCRIPTION_TEMPLATE_ID, bytes)) return 0;
  FreeDocument();
  Qz_XmlDOM* doc = new Qz_XmlDOM(m_pHost->GetDefaultCodePage());
  if (!doc->LoadXML(bytes.data(), (int)bytes.size())) {
    delete doc;
    Print(L"The description xml \"%s\" has some problem. Check it first.", templatePath);
    return 0;
  }
  m_pDoc = doc;
  m_strPath = projectPath;
  return 1;
}

int CProjectDescriptions::Save() {
  if (!m_pDoc) return 0;
  Qz_Buffer bytes;
  // The text declares the code page it is written in.
  if (m_pDoc->SaveXML(bytes, 1, 0) <= 0 || Qz_File::WriteFile(m_strPath, bytes) < 0) {
    Print(L"Fail to create new description: %s", m_strPath);
    return 0;
  }
  return 1;
}

Qz_DOMElement* CProjectDescriptions::ReachGroup(LPCWSTR group) {
  IsCurrentProject();
  if (!m_pDoc && !Load()) return nullptr;
  Qz_DOMElement* root = m_pDoc->GetRootList().GetSafeItem(kRoot);
  return root ? root->GetChildElement(group) : nullptr;
}

Qz_DOMElement* CProjectDescriptions::AppendEntry(Qz_DOMElement* group, LPCWSTR tag, LPCWSTR text) {
  Qz_DOMElement* entry = group->AddChildElement(QZ_NODE_CDATAONLY, tag);
  if (entry) entry->SetValue(text ? text : L"");
  return entry;
}

int CProjectDescriptions::GetItemDescription(LPCWSTR groupName, LPCWSTR name, CString& text) {
  Qz_DOMElement* group = ReachGroup(groupName);
  if (!group) return 0;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (AttrIs(entry, L"Name", name)) {
      text = EntryText(entry);
      return 1;
    }
  }
  text = L"";
  return 0;
}

int CProjectDescriptions::SetItemDescription(LPCWSTR groupName, LPCWSTR tag, LPCWSTR name, LPCWSTR text) {
  Qz_DOMElement* group = ReachGroup(groupName);
  if (!group) return 0;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (AttrIs(entry, L"Name", name)) {
      SetEntryText(entry, text);
      return Save();
    }
  }
  Qz_DOMElement* entry = AppendEntry(group, tag, text);
  if (!entry) return 0;
  entry->AddAttrStr(L"Name", name);
  return Save();
}

int CProjectDescriptions::GetFunctionDescription(LPCWSTR file, LPCWSTR function, CString& text, int exactName) {
  Qz_DOMElement* group = ReachGroup(L"Script");
  if (!group) return 0;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (!AttrIs(entry, L"File", file) || !HasAttr(entry, L"Name")) continue;
    CString name = entry->GetAttrItemNN(L"Name").GetString();
    // The bare name is what stands before the parameter list (the whole
    // Name when it has none).
    if (!exactName && name.Find(L'(') >= 0) name = name.Left(name.Find(L'('));
    if (qz_stricmp2W(name, function ? function : L"") != 0) continue;
    text = EntryText(entry);
    text.Replace(L"\r\n", L"\n");
    return 1;
  }
  text = L"";
  return 0;
}

int CProjectDescriptions::SetFunctionDescription(LPCWSTR file, LPCWSTR function, LPCWSTR text) {
  Qz_DOMElement* group = ReachGroup(L"Script");
  if (!group) return 0;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (AttrIs(entry, L"File", file) && AttrIs(entry, L"Name", function)) {
      SetEntryText(entry, text);
      return Save();
    }
  }
  Qz_DOMElement* entry = AppendEntry(group, L"Function", text);
  if (!entry) return 0;
  entry->AddAttrStr(L"Name", function);
  entry->AddAttrStr(L"File", file);
  return Save();
}

int CProjectDescriptions::GetComponentDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, CString& text) {
  Qz_DOMElement* group = ReachGroup(L"Components");
  if (!group) return 0;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (AttrIs(entry, L"AppGroup", appGroup) && AttrIs(entry, L"Form", form) && AttrIs(entry, L"Name", id)) {
      text = EntryText(entry);
      return 1;
    }
  }
  text = L"";
  return 0;
}

int CProjectDescriptions::SetComponentDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, LPCWSTR text) {
  Qz_DOMElement* group = ReachGroup(L"Components");
  if (!group) return 0;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (AttrIs(entry, L"AppGroup", appGroup) && AttrIs(entry, L"Form", form) && AttrIs(entry, L"Name", id)) {
      SetEntryText(entry, text);
      return Save();
    }
  }
  Qz_DOMElement* entry = AppendEntry(group, L"Component", text);
  if (!entry) return 0;
  entry->AddAttrStr(L"Name", id);
  entry->AddAttrStr(L"Form", form);
  entry->AddAttrStr(L"AppGroup", appGroup);
  return Save();
}

namespace {

// The walk of the DataSets group: the exact answer, else the last entry
// that matches form and name (the fallback), and the last such entry that
// names no group (the one a new description may take over).
struct DatasetMatch {
  Qz_DOMElement* answer = nullptr;
  Qz_DOMElement* candidate = nullptr;
  Qz_DOMElement* unowned = nullptr;
};

DatasetMatch FindDataset(Qz_DOMElement* group, LPCWSTR appGroup, LPCWSTR form, LPCWSTR id) {
  DatasetMatch m;
  for (int i = 0; Qz_DOMElement* entry = group->GetChildElement(i); ++i) {
    if (!IsEmpty(form) && !AttrIs(entry, L"Form", form)) continue;
    if (!AttrIs(entry, L"Name", id)) continue;
    m.candidate = entry;
    if (!HasAttr(entry, L"AppGroup")) m.unowned = entry;
    if (IsEmpty(appGroup) || AttrIs(entry, L"AppGroup", appGroup)) {
      m.answer = entry;
      break;
    }
  }
  return m;
}

}  // namespace

int CProjectDescriptions::GetDatasetDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, CString& text) {
  Qz_DOMElement* group = ReachGroup(L"DataSets");
  if (!group) return 0;
  DatasetMatch m = FindDataset(group, appGroup, form, id);
  if (m.answer) {
    text = EntryText(m.answer);
    return 1;
  }
  text = m.candidate ? EntryText(m.candidate) : CString();
  return 0;
}

int CProjectDescriptions::SetDatasetDescription(LPCWSTR appGroup, LPCWSTR form, LPCWSTR id, LPCWSTR text) {
  Qz_DOMElement* group = ReachGroup(L"DataSets");
  if (!group) return 0;
  DatasetMatch m = FindDataset(group, appGroup, form, id);
  if (m.answer) {
    SetEntryText(m.answer, text);
    return Save();
  }
  // Only an entry that names no group is taken over: another group's
  // description of a dataset of the same name stays as it is.
  if (m.unowned) {
    m.unowned->AddAttrStr(L"AppGroup", appGroup, 0);
    SetEntryText(m.unowned, text);
    return Save();
  }
  Qz_DOMElement* entry = AppendEntry(group, L"DataSet", text);
  if (!entry) return 0;
  entry->AddAttrStr(L"Name", id);
  if (!IsEmpty(form)) entry->AddAttrStr(L"Form", form);
  if (!IsEmpty(appGroup)) entry->AddAttrStr(L"AppGroup", appGroup);
  return Save();
}
