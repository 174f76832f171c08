// The Project Manager's list work (see NxdProjectManager.h).
#include "NxdProjectManager.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include "NxdNewProject.h"

namespace {

CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return CString(e->GetAttrItemNN(name).GetString()); }

int IntAttr(const Qz_DOMElement* e, LPCWSTR name, int fallback) {
  CString v = Attr(e, name);
  return v.IsEmpty() ? fallback : _wtoi(v);
}

// A name taken from a file that is to name files and registry keys: no
// path parts and none of the characters a project name may not hold.
BOOL IsSafeProjectName(const CString& name) {
  return !name.IsEmpty() && !NxdHasProjectNameSpecialChar(name) && name.Find(L"..") < 0;
}

}  // namespace

BOOL NxdIsProjectListFile(LPCWSTR path) {
  Qz_Path p(path);
  return CString(p.GetFileTitle().GetString()).Left(11).CompareNoCase(L"Nxd_Project") == 0;
}

CString NxdOtherProjectWithStartXml(const QzProjectList& list, LPCWSTR path, const ProjectRecord* self) {
  for (int i = 0; i < list.GetCount(); ++i) {
    const ProjectRecord* entry = list.GetAt(i);
    if (entry == self || entry->m_strStartXml.CompareNoCase(path) != 0) continue;
    return entry->m_strName.IsEmpty() ? CString(L"unknown") : entry->m_strName;
  }
  return CString();
}

ProjectRecord* NxdLoadExistingStartXml(LPCWSTR path, UINT defaultCodePage, CString& message) {
  Qz_Buffer bytes;
  if (Qz_File::ReadFile(path, bytes) < 0) {
    message.Format(L"Fail to read START XML.\n%s\n",
                   (LPCWSTR)CString(Qz_WString(bytes.GetData(), bytes.GetLength(), CP_ACP).GetString()));
    return nullptr;
  }
  Qz_Path p(path);
  ProjectRecord* record = new ProjectRecord;
  record->m_strStartXml = path;
  record->m_strName = p.GetFileTitle().GetString();
  record->m_strFolder = NxdFolderWithBackslash(CString(p.GetPurePath().GetString()));
  record->m_strCharset = qz_findcharset(defaultCodePage);
  Qz_XmlDOM doc(0);
  Qz_WString text;
  if (!doc.LoadXML(bytes) || !doc.SaveXML(text, 1) || !record->SetStartXmlText(text)) {
    message.Format(L"Fail to load the project configuration. Check XML syntax or its contents of the Start XML\n\"%s\".",
                   path);
    delete record;
    return nullptr;
  }
  record->m_nCodePage = doc.GetCodePage();
  return record;
}

NxdProjectManagerModel::NxdProjectManagerModel(QzProjectList& app, LPCWSTR appListPath, UINT defaultCodePage)
    : m_app(app), m_strAppListPath(appListPath), m_nDefaultCodePage(defaultCodePage) {}

void NxdProjectManagerModel::CopyProjectList() {
  m_working.CopyFrom(m_app);
  m_keys.clear();
  for (int i = 0; i < m_working.GetCount(); ++i) {
    ProjectRecord* copy = m_working.GetAt(i);
    m_keys.push_back(copy->m_strName);
    int source = m_app.FindByName(copy->m_strName);
    if (source >= 0) copy->m_pGlobal = m_app.GetAt(source)->m_pGlobal;
  }
}

int NxdProjectManagerModel::DeleteProject(int index) {
  ProjectRecord* entry = m_working.GetAt(index);
  if (!entry) return kDeleteNoRow;
  if (entry->m_pGlobal) return kDeleteOpen;
  int source = m_app.FindByName(m_keys[index]);
  m_working.RemoveAt(index);
  m_keys.erase(m_keys.begin() + index);
  if (source >= 0) m_app.RemoveAt(source);
  return m_app.Save(m_strAppListPath) ? kDeleted : kDeleteSaveFailed;
}

CString NxdProjectManagerModel::UniqueName(const CString& name) const {
  CString candidate = name;
  for (int n = 0; m_working.FindByName(candidate) >= 0; ++n) candidate.Format(L"%s%d", (LPCWSTR)name, n);
  return candidate;
}

int NxdProjectManagerModel::AddExisting(LPCWSTR path, std::vector<CString>& messages) {
  CString line;
  if (Qz_Path(path).GetExt().CompareNoCase(L"xml") != 0) {
    line.Format(L"The specified file is not a proper project file (start xml):\n%s", path);
    messages.push_back(line);
    return 0;
  }
  if (!NxdIsProjectListFile(path)) return AddOneStartXml(path, messages);
  QzProjectList list;
  if (!list.Load(path, FALSE)) return 0;
  int added = 0;
  for (int i = 0; i < list.GetCount(); ++i) added += AddOneStartXml(list.GetAt(i)->m_strStartXml, messages);
  return added;
}

int NxdProjectManagerModel::AddOneStartXml(LPCWSTR path, std::vector<CString>& messages) {
  CString line;
  int same = m_working.FindByStartXml(path);
  if (same >= 0) {
    line.Format(L"%s: the project \"%s\" has the same start xml path.", path, (LPCWSTR)m_working.GetAt(same)->m_strName);
    messages.push_back(line);
    return 0;
  }
  ProjectRecord* record = NxdLoadExistingStartXml(path, m_nDefaultCodePage, line);
  if (!record) {
    messages.push_back(line);
    return 0;
  }
  Qz_DOMElement* root = record->GetStartXml()->GetRootList().FindTagRecurs(L"ConnectGroup");
  if (!root) {
    line.Format(L"%s is not proper start xml!", (LPCWSTR)CString(Qz_Path(path).GetFileName().GetString()));
    messages.push_back(line);
    record->FreeStartXml();
    delete record;
    return 0;
  }
  CString title = Attr(root, L"Title");
  if (!title.IsEmpty()) record->m_strName = title;
  // The name goes into file names and registry keys.
  if (!IsSafeProjectName(record->m_strName)) {
    line.Format(L"%s: the project name \"%s\" holds characters a project name may not hold.", path,
                (LPCWSTR)record->m_strName);
    messages.push_back(line);
    record->FreeStartXml();
    delete record;
    return 0;
  }
  CString charset = Attr(root, L"CodePage");
  if (root->GetAttrItem(L"CodePage")) {
    record->m_nCodePage = NxdCodePageOfText(charset);
    record->m_strCharset = charset;
  }
  record->m_nCaption = Attr(root, L"titlebar").CompareNoCase(L"true") == 0;
  record->m_nStatus = Attr(root, L"Statusbar").CompareNoCase(L"true") == 0;
  record->m_nMenu = root->GetChildElement(L"Menu") != nullptr;
  CString device = Attr(root, L"device");
  record->m_strDevice = device.IsEmpty() ? CString(L"Win32 (800x600)") : device;
  record->m_nWidth = IntAttr(root, L"width", 800);
  record->m_nHeight = IntAttr(root, L"height", 600);
  record->m_nWorkWidth = IntAttr(root, L"work_width", 800);
  record->m_nWorkHeight = IntAttr(root, L"work_height", 600);
  record->m_strName = UniqueName(record->m_strName);
  record->UpdateStartXmlTime();
  m_keys.push_back(record->m_strName);
  m_working.Add(record);
  return 1;
}

int NxdProjectManagerModel::AddWorkingCopy(const ProjectRecord& record) {
  int index = m_working.AddCopy(record);
  if (index >= 0) m_keys.push_back(record.m_strName);
  return index;
}

void NxdProjectManagerModel::MarkChanged(int index) {
  ProjectRecord* entry = m_working.GetAt(index);
  if (entry) m_changed.push_back(entry->m_strStartXml);
}

BOOL NxdProjectManagerModel::Commit(CString& message) {
  std::vector<CString> done;
  for (int i = 0; i < m_working.GetCount(); ++i) {
    ProjectRecord* entry = m_working.GetAt(i);
    BOOL changed = FALSE, written = FALSE;
    for (const CString& p : m_changed) changed |= p.CompareNoCase(entry->m_strStartXml) == 0;
    for (const CString& p : done) written |= p.CompareNoCase(entry->m_strStartXml) == 0;
    if (changed && !written && entry->GetStartXml()) {
      Qz_Buffer bytes;
      if (entry->GetStartXml()->SaveXML(bytes, 1, entry->GetCodePage()) <= 0 ||
          Qz_File::WriteFile(entry->m_strStartXml, bytes) < 0) {
        message.Format(L"Fail to save the start xml: %s, %s", (LPCWSTR)entry->m_strStartXml,
                       (LPCWSTR)CString(QzSysErrorStr(::GetLastError()).GetString()));
        return FALSE;
      }
      done.push_back(entry->m_strStartXml);
      entry->UpdateStartXmlTime();
    }
    int target = m_app.FindByName(m_keys[i]);
    if (target < 0) {
      m_app.AddCopy(*entry);
    } else {
      Qz_PlatformGlobal* global = m_app.GetAt(target)->m_pGlobal;
      m_app.GetAt(target)->Assign(*entry);
      m_app.GetAt(target)->m_pGlobal = global;
    }
  }
  if (!m_app.Save(m_strAppListPath)) {
    message = L"Fail to save the project list.";
    return FALSE;
  }
  return TRUE;
}
