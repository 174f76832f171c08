// The upload history file.
#include "VqUploadHistory.h"

#include <shlobj.h>

#include <qz/QzFile.h>

#include "QzWholeFile.h"

namespace {

// Keeps the upload history as an XML document in memory and merges its changes into the file on
// Save. The add and comment methods change m_doc at once and also record what is new. Save reads
// the file again under a named mutex, applies those records to that fresh copy and writes it. New
// uploads are recorded by pointer, older ones by a key that finds them again in another document.
// The records point into m_doc, so its elements must stay in place until Save or Load has dropped
// them.
CString ProgramFolderFile(LPCWSTR name) {
  wchar_t module[1024] = {0};
  ::GetModuleFileNameW(nullptr, module, 1024);
  CString folder(module);
  folder = folder.Left(folder.ReverseFind(L'\\') + 1);
  return folder + name;
}

bool SameNoCase(const Qz_WString& a, LPCWSTR b) { return _wcsicmp(a.GetString(), b ? b : L"") == 0; }

}  // namespace

// Fixed widths with the year first make the text sort in time order. It is precise to the second,
// so two uploads can carry the same date.
CString VqHistoryDate(const SYSTEMTIME& t) {
  CString s;
  s.Format(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return s;
}

// A null or empty path picks the program folder's file. The result of Load is dropped here; after
// construction Error() tells whether the file was read.
UploadHistoryStore::UploadHistoryStore(LPCWSTR path)
    : m_path(path && *path ? CString(path) : ProgramFolderFile(L"nxd_deploy_upload_history.xml")) {
  Load();
}

UploadHistoryStore::~UploadHistoryStore() = default;

namespace {

// Every store of one file takes the same lock around its read and write.
class HistoryLock {
 public:
  explicit HistoryLock(const CString& path) {
    CString key = path;
    key.MakeLower();
    unsigned long long hash = 1469598103934665603ull;
    // The lower-cased path is hashed because a mutex name may hold no backslash after its "Local\"
    // prefix. Paths that differ only in case get the same name.
    for (int i = 0; i < key.GetLength(); ++i) hash = (hash ^ key[i]) * 1099511628211ull;
    CString name;
    name.Format(L"Local\\VqDeployUploadHistory_%016llx", hash);
    m_mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (!m_mutex) return;
    // Waits at most 20 seconds. WAIT_ABANDONED means the last owner ended without releasing the
    // mutex; this thread owns it then as well, so it counts as held.
    const DWORD waited = ::WaitForSingleObject(m_mutex, 20000);
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~HistoryLock() {
    // Only the owner may release a mutex, and it must do so before the handle is closed.
    if (m_held) ::ReleaseMutex(m_mutex);
    if (m_mutex) ::CloseHandle(m_mutex);
  }
  BOOL Held() const { return m_held; }

 private:
  HANDLE m_mutex = nullptr;
  BOOL m_held = FALSE;
};

}  // namespace

void UploadHistoryStore::StartEmpty(Qz_XmlDOM& doc) {
  doc.Clear();
  doc.AddDeclaration(L"1.0");
  doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"UploadHistory");
}

// Drops the records only; the elements they point to stay in m_doc.
void UploadHistoryStore::Forget() {
  m_newUploads.clear();
  m_newFiles.clear();
  m_comments.clear();
}

BOOL UploadHistoryStore::MoveAside() {
  for (int n = 1; n < 1000; ++n) {
    CString aside = m_path;
    if (n > 1) aside.AppendFormat(L".%d", n);
    aside += L".bad";
    // Without the replace flag the move fails when the name is taken, and the next number is
    // tried: "h.xml.bad", then "h.xml.2.bad". An error of another kind ends the search, since a
    // new name would not help.
    if (::MoveFileExW(m_path, aside, 0)) {
      m_aside = aside;
      return TRUE;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  m_aside.Empty();
  return FALSE;
}

BOOL UploadHistoryStore::Load() {
  m_error.Empty();
  m_aside.Empty();
  m_keepFile = FALSE;
  // The records hold pointers into m_doc, so they go before the document is cleared.
  Forget();
  m_doc.Clear();
  if (::GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES) {
    StartEmpty(m_doc);
    return TRUE;
  }
  Qz_Buffer bytes;
  const int read = Qz_File::ReadFile(m_path, bytes);
  // Valid XML without an UploadHistory element is treated like a damaged file.
  if (read >= 0 && m_doc.LoadXML(bytes) && FindRoot()) return TRUE;
  m_error = read < 0 ? CString(L"the file cannot be read")
                     : CString(L"the file is no upload history: ") + m_doc.GetErrorText().GetString();
  // A file that cannot be moved aside stays where it is and is never written over.
  if (!MoveAside()) m_keepFile = TRUE;
  StartEmpty(m_doc);
  return FALSE;
}

Qz_DOMElement* UploadHistoryStore::FindRootOf(const Qz_XmlDOM& doc) { return doc.FindTagRecurs(L"UploadHistory"); }

// Takes the document as a parameter because Save searches the merged copy, not m_doc. A project
// without a name attribute never matches, not even an empty name.
Qz_DOMElement* UploadHistoryStore::ProjectIn(Qz_XmlDOM& doc, LPCWSTR name, BOOL add) {
  Qz_DOMElement* root = FindRootOf(doc);
  if (!root) return nullptr;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    Qz_DOMElement* project = root->GetChildElement(i);
    if (project && project->GetAttrItem(L"name") && SameNoCase(project->GetAttrStr(L"name"), name)) return project;
  }
  return add ? AddChild(root, L"Project", QZ_NODE_ELEMENT, {{L"name", name}}) : nullptr;
}

namespace {

bool SameUpload(Qz_DOMElement* upload, LPCWSTR date, LPCWSTR serverId) {
  return upload && upload->GetAttrItem(L"date") && upload->GetAttrItem(L"serverId") &&
         SameNoCase(upload->GetAttrStr(L"date"), date) && SameNoCase(upload->GetAttrStr(L"serverId"), serverId);
}

}  // namespace

Qz_DOMElement* UploadHistoryStore::UploadIn(Qz_XmlDOM& doc, const UploadKey& key) {
  Qz_DOMElement* project = ProjectIn(doc, key.project, FALSE);
  for (int i = 0, seen = 0; project && i < project->GetChildElementCount(); ++i) {
    Qz_DOMElement* upload = project->GetChildElement(i);
    // seen goes up only on a match, as && stops before it otherwise. With ordinal 1 the first
    // match is passed over and the second returned.
    if (SameUpload(upload, key.date, key.serverId) && seen++ == key.ordinal) return upload;
  }
  return nullptr;
}

// Describes an upload so that UploadIn can find it in another document. If two uploads share date
// and server, the first gets ordinal 0 and the second 1. FALSE when it has no parent or lacks
// either attribute.
BOOL UploadHistoryStore::KeyOf(Qz_DOMElement* upload, UploadKey& key) const {
  Qz_DOMElement* project = upload ? upload->GetParentElement() : nullptr;
  if (!project || !upload->GetAttrItem(L"date") || !upload->GetAttrItem(L"serverId")) return FALSE;
  key.project = project->GetAttrStr(L"name").GetString();
  key.date = upload->GetAttrStr(L"date").GetString();
  key.serverId = upload->GetAttrStr(L"serverId").GetString();
  key.ordinal = 0;
  for (int i = 0; i < project->GetChildElementCount(); ++i) {
    Qz_DOMElement* other = project->GetChildElement(i);
    if (other == upload) return TRUE;
    if (SameUpload(other, key.date, key.serverId)) ++key.ordinal;
  }
  return FALSE;
}

// Compares addresses, not contents. Files and comments of a new upload need no records of their
// own, as Save adds that element itself.
BOOL UploadHistoryStore::IsNewUpload(const Qz_DOMElement* upload) const {
  for (const NewUpload& n : m_newUploads)
    if (n.upload == upload) return TRUE;
  return FALSE;
}

BOOL UploadHistoryStore::Save() {
  // The damaged file is still in place under its own name, so nothing may be written there until a
  // later Load clears the flag.
  if (m_keepFile) return FALSE;
  // Held until Save returns, so the reading, merging and writing below form one step for other
  // stores using the same lock.
  HistoryLock lock(m_path);
  if (!lock.Held()) {
    m_error = L"another program keeps the file locked";
    return FALSE;
  }
  // What the file holds now, with what other tools wrote since it was read.
  Qz_XmlDOM merged;
  BOOL readBack = TRUE;
  if (::GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES) {
    StartEmpty(merged);
  } else {
    Qz_Buffer bytes;
    if ((::GetFileAttributesW(m_path) & FILE_ATTRIBUTE_DIRECTORY) || Qz_File::ReadFile(m_path, bytes) < 0) {
      m_error = L"the file cannot be read";
      return FALSE;
    }
    readBack = merged.LoadXML(bytes) && FindRootOf(merged);
  }
  if (!readBack) {
    // Damaged since: kept aside, and this store's whole history written.
    m_error = L"the file was damaged and is kept aside";
    if (!MoveAside()) return FALSE;
    // m_doc already contains the recorded changes, so there is nothing to merge in this branch.
    merged = m_doc;
  } else {
    // The project is looked up by name in the merged copy and created there when the file does not
    // have it.
    for (const NewUpload& n : m_newUploads)
      if (Qz_DOMElement* project = ProjectIn(merged, n.project, TRUE)) project->AddChildElement(*n.upload);
    for (const NewFile& n : m_newFiles) {
      Qz_DOMElement* upload = UploadIn(merged, n.upload);
      if (!upload) {
        // Gone from the file: the upload comes back with this file.
        Qz_DOMElement* project = ProjectIn(merged, n.upload.project, TRUE);
        Qz_DOMElement* parent = n.file->GetParentElement();
        upload = project ? AddChild(project, L"Upload", QZ_NODE_ELEMENT,
                                    {{L"date", n.upload.date},
                                     {L"serverId", n.upload.serverId},
                                     {L"comment", parent ? parent->GetAttrStr(L"comment").GetString() : L""}})
                         : nullptr;
      }
      if (upload) upload->AddChildElement(*n.file);
    }
    // Runs after the files, so that an upload brought back by the loop above can be found here
    // too.
    for (const NewComment& c : m_comments)
      if (Qz_DOMElement* upload = UploadIn(merged, c.upload)) upload->AddAttrStr(L"comment", c.comment);
  }
  Qz_Buffer text;
  if (merged.SaveXML(text, 1, 65001) <= 0) return FALSE;
  CString folder = m_path.Left(m_path.ReverseFind(L'\\'));
  // The result is not checked: the folder usually exists already, and if it could not be made the
  // write below fails.
  if (!folder.IsEmpty()) ::SHCreateDirectoryExW(nullptr, folder, nullptr);
  if (!QzWriteFileWhole(m_path, text, TRUE)) return FALSE;
  // Only after a successful write. When Save fails earlier, the records stay, HasUnsaved remains
  // TRUE and a later Save can try again.
  Forget();
  return TRUE;
}

Qz_DOMElement* UploadHistoryStore::FindRoot() const { return FindRootOf(m_doc); }

Qz_DOMElement* UploadHistoryStore::AddChild(Qz_DOMElement* parent, LPCWSTR tag, int kind,
                                            std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes) {
  if (!parent) return nullptr;
  Qz_DOMElement element(kind, tag);
  // A null value is stored as an empty attribute, so the attribute exists and the GetAttrItem
  // tests of the searches find it.
  for (const auto& a : attributes) element.AddAttrItem(a.first, a.second ? a.second : L"", 0);
  return parent->AddChildElement(element);
}

// Makes no record, so HasUnsaved does not change. Save creates the project in the file when it
// merges an upload of it.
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

// Does not look for an equal upload, so repeated calls can add several with the same date and
// server; the ordinal of UploadKey tells them apart.
Qz_DOMElement* UploadHistoryStore::AddUpload(Qz_DOMElement* project, LPCWSTR date, LPCWSTR serverId, LPCWSTR comment) {
  Qz_DOMElement* upload =
      AddChild(project, L"Upload", QZ_NODE_ELEMENT, {{L"date", date}, {L"serverId", serverId}, {L"comment", comment}});
  if (upload) m_newUploads.push_back({project->GetAttrStr(L"name").GetString(), upload});
  return upload;
}

// Returns the first match with the comment it already has; the comment passed in is used only when
// an upload is added.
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
  Qz_DOMElement* file = AddChild(upload, L"File", QZ_NODE_EMPTY,
                                 {{L"name", name}, {L"originalpath", originalPath}, {L"relativepath", relativePath}});
  UploadKey key;
  // Recorded only for an upload that was there before: a new one is added by Save as a whole, and
  // a second record would bring the file in twice.
  if (file && !IsNewUpload(upload) && KeyOf(upload, key)) m_newFiles.push_back({key, file});
  return file;
}

void UploadHistoryStore::SetComment(Qz_DOMElement* upload, LPCWSTR comment) {
  if (!upload) return;
  upload->AddAttrStr(L"comment", comment ? comment : L"");
  UploadKey key;
  if (IsNewUpload(upload) || !KeyOf(upload, key)) return;
  // One record per upload is enough: a later comment replaces the one still waiting to be saved.
  for (NewComment& c : m_comments)
    if (c.upload.project == key.project && c.upload.date == key.date && c.upload.serverId == key.serverId &&
        c.upload.ordinal == key.ordinal) {
      c.comment = comment ? comment : L"";
      return;
    }
  m_comments.push_back({key, comment ? comment : L""});
}
