// The upload history file.
#include "VqUploadHistory.h"

#include <shlobj.h>

#include <qz/QzFile.h>

#include "NxdNewForm.h"

namespace {

CString ProgramFolderFile(LPCWSTR name) {
  wchar_t module[1024] = {0};
  ::GetModuleFileNameW(nullptr, module, 1024);
  CString folder(module);
  folder = folder.Left(folder.ReverseFind(L'\\') + 1);
  return folder + name;
}

bool SameNoCase(const Qz_WString& a, LPCWSTR b) { return _wcsicmp(a.GetString(), b ? b : L"") == 0; }

}  // namespace

CString VqHistoryDate(const SYSTEMTIME& t) {
  CString s;
  s.Format(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return s;
}

UploadHistoryStore::UploadHistoryStore(LPCWSTR path)
    : m_path(path && *path ? CString(path) : ProgramFolderFile(L"nxd_deploy_upload_history.xml")) {
  Load();
}

UploadHistoryStore::~UploadHistoryStore() = default;

void UploadHistoryStore::StartEmpty() {
  m_doc.Clear();
  m_doc.AddDeclaration(L"1.0");
  m_doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"UploadHistory");
}

BOOL UploadHistoryStore::Load() {
  m_error.Empty();
  m_aside.Empty();
  m_keepFile = FALSE;
  m_doc.Clear();
  if (::GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES) {
    StartEmpty();
    return TRUE;
  }
  Qz_Buffer bytes;
  const int read = Qz_File::ReadFile(m_path, bytes);
  if (read >= 0 && m_doc.LoadXML(bytes) && FindRoot()) return TRUE;
  m_error = read < 0 ? CString(L"the file cannot be read")
                     : CString(L"the file is no upload history: ") + m_doc.GetErrorText().GetString();
  m_aside = m_path + L".bad";
  // A file that cannot be moved aside stays where it is and is never written over.
  if (!::MoveFileExW(m_path, m_aside, MOVEFILE_REPLACE_EXISTING)) {
    m_aside.Empty();
    m_keepFile = TRUE;
  }
  StartEmpty();
  return FALSE;
}

BOOL UploadHistoryStore::Save() {
  if (m_keepFile) return FALSE;
  Qz_Buffer text;
  if (m_doc.SaveXML(text, 1, 65001) <= 0) return FALSE;
  CString folder = m_path.Left(m_path.ReverseFind(L'\\'));
  if (!folder.IsEmpty()) ::SHCreateDirectoryExW(nullptr, folder, nullptr);
  return NxdWriteFileWhole(m_path, text, TRUE);
}

Qz_DOMElement* UploadHistoryStore::FindRoot() const { return m_doc.FindTagRecurs(L"UploadHistory"); }

Qz_DOMElement* UploadHistoryStore::AddChild(Qz_DOMElement* parent, LPCWSTR tag, int kind,
                                            std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes) {
  if (!parent) return nullptr;
  Qz_DOMElement element(kind, tag);
  for (const auto& a : attributes) element.AddAttrItem(a.first, a.second ? a.second : L"", 0);
  return parent->AddChildElement(element);
}

Qz_DOMElement* UploadHistoryStore::AddProject(LPCWSTR name) {
  return AddChild(FindRoot(), L"Project", QZ_NODE_ELEMENT, {{L"name", name}});
}

Qz_DOMElement* UploadHistoryStore::FindOrAddProject(LPCWSTR name) {
  Qz_DOMElement* root = FindRoot();
  if (!root) return nullptr;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* project = root->GetChildElement(i);
    if (project && project->GetAttrItem(L"name") && SameNoCase(project->GetAttrStr(L"name"), name)) return project;
  }
  return AddProject(name);
}

Qz_DOMElement* UploadHistoryStore::AddUpload(Qz_DOMElement* project, LPCWSTR date, LPCWSTR serverId, LPCWSTR comment) {
  return AddChild(project, L"Upload", QZ_NODE_ELEMENT, {{L"date", date}, {L"serverId", serverId}, {L"comment", comment}});
}

Qz_DOMElement* UploadHistoryStore::FindOrAddUpload(LPCWSTR projectName, LPCWSTR date, LPCWSTR serverId,
                                                   LPCWSTR comment) {
  Qz_DOMElement* project = FindOrAddProject(projectName);
  if (!project) return nullptr;
  for (int i = 0; i < project->GetChildElementCount(); ++i) {
    Qz_DOMElement* upload = project->GetChildElement(i);
    if (upload && upload->GetAttrItem(L"date") && upload->GetAttrItem(L"serverId") &&
        SameNoCase(upload->GetAttrStr(L"date"), date) && SameNoCase(upload->GetAttrStr(L"serverId"), serverId))
      return upload;
  }
  return AddUpload(project, date, serverId, comment);
}

Qz_DOMElement* UploadHistoryStore::AddFile(Qz_DOMElement* upload, LPCWSTR name, LPCWSTR originalPath,
                                           LPCWSTR relativePath) {
  return AddChild(upload, L"File", QZ_NODE_EMPTY,
                  {{L"name", name}, {L"originalpath", originalPath}, {L"relativepath", relativePath}});
}
