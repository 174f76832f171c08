// Sending files to an FTP server profile.
#include "NxdFtpUpload.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>

#include <mutex>

namespace {

CString WithSlash(CString folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'/') folder += L'/';
  return folder;
}

BOOL StartsWithNoCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

LONGLONG LocalFileSize(LPCWSTR path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return -1;
  return ((LONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

CString FileNameOf(LPCWSTR path) {
  CString p(path);
  return p.Mid(p.ReverseFind(L'\\') + 1);
}

CString ExtensionOf(LPCWSTR path) {
  CString name = FileNameOf(path);
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

// Temporary copies left on servers whose connection was gone, by server.
struct LeftCopy {
  CString server, path;
};
std::mutex g_leftLock;
std::vector<LeftCopy> g_left;

}  // namespace

NxdFtpUploader::NxdFtpUploader(CInternetSession& session, INxdUploadSink* sink) : m_session(session), m_pSink(sink) {}

NxdFtpUploader::~NxdFtpUploader() {
  Disconnect();
  DeleteTemporaryFiles();
}

CString NxdFtpUploader::LastError() const {
  wchar_t text[1024] = {0};
  CException* e = AfxGetLastException();
  if (e) e->GetErrorMessage(text, 1024);
  CString why(text);
  why.Trim();
  if (why.IsEmpty()) why.Format(L"error %lu", ::GetLastError());
  return why;
}

BOOL NxdFtpUploader::Connect(const NxdDeployProfile& profile, LPCWSTR setDirectory, CString* error) {
  Disconnect();
  AfxClearLastException();
  m_base = WithSlash(setDirectory && *setDirectory ? CString(setDirectory) : CString(L"/"));
  if (profile.unreadable && profile.password.IsEmpty()) {
    if (error) *error = L"The stored password of the profile " + profile.profile + L" cannot be read here; enter it again.";
    return FALSE;
  }
  m_pConnection = m_session.GetFtpConnection(profile.host, profile.id, profile.password,
                                             (INTERNET_PORT)profile.PortNumber(), m_settings.passive);
  if (!m_pConnection) {
    if (error) *error = LastError();
    return FALSE;
  }
  m_profile = profile;
  RemoveLeftFromEarlier();
  // A missing folder is made when the settings say to create folders.
  if (setDirectory && *setDirectory && !m_pConnection->SetCurrentDirectory(setDirectory) &&
      !(m_settings.createDirectory && EnsureRemoteFolder(setDirectory))) {
    if (error) *error = L"The folder " + CString(setDirectory) + L" cannot be entered: " + LastError();
    Disconnect();
    return FALSE;
  }
  return TRUE;
}

void NxdFtpUploader::Disconnect() {
  if (!m_pConnection) return;
  m_pConnection->Close();
  delete m_pConnection;
  m_pConnection = nullptr;
}

CString NxdFtpUploader::ServerKey() const {
  CString key;
  key.Format(L"%s:%d:%s", (LPCWSTR)m_profile.host, m_profile.PortNumber(), (LPCWSTR)m_profile.id);
  key.MakeLower();
  return key;
}

void NxdFtpUploader::RemoveSent(const CString& sent) {
  if (!m_pConnection) return;
  if (m_pConnection->Remove(sent)) return;
  // Still answering: there was no copy to remove.
  CString current;
  if (m_pConnection->GetCurrentDirectory(current)) return;
  CFtpConnection* fresh = m_session.GetFtpConnection(m_profile.host, m_profile.id, m_profile.password,
                                                     (INTERNET_PORT)m_profile.PortNumber(), m_settings.passive);
  if (fresh) {
    Disconnect();
    m_pConnection = fresh;
    if (m_pConnection->Remove(sent) || m_pConnection->GetCurrentDirectory(current)) return;
  }
  std::lock_guard<std::mutex> hold(g_leftLock);
  g_left.push_back({ServerKey(), sent});
}

void NxdFtpUploader::RemoveLeftFromEarlier() {
  std::vector<CString> paths;
  {
    std::lock_guard<std::mutex> hold(g_leftLock);
    const CString key = ServerKey();
    for (size_t i = g_left.size(); i-- > 0;)
      if (g_left[i].server == key) {
        paths.push_back(g_left[i].path);
        g_left.erase(g_left.begin() + i);
      }
  }
  for (const CString& path : paths) RemoveSent(path);
}

void NxdFtpUploader::DeleteTemporaryFiles() {
  for (const CString& file : m_temporary) ::DeleteFileW(file);
  m_temporary.clear();
}

BOOL NxdFtpUploader::RemoteFolder(CString folder, CString& remote) const {
  return QzRemoteFolder(m_base, folder, remote);
}

int NxdFtpUploader::EnsureRemoteFolder(CString path) {
  path.Trim();
  if (path.IsEmpty()) return 0;
  if (path.GetLength() >= 5 && path.Left(4).CompareNoCase(L"http") == 0) return 1;
  if (!m_pConnection) return 0;
  path = WithSlash(path);
  if (!StartsWithNoCase(path, m_base)) {
    if (path[0] == L'/') path = path.Mid(1);
    path = m_base + path;
  }
  if (QzRemoteFolderLeaves(path.Mid(m_base.GetLength()))) return 0;
  // Each prefix of the path, from its first part on, entered or made.
  int slash = path.Find(L'/');
  CString prefix = slash > 0 ? path.Left(slash) : CString(L"/");
  for (int at = slash;;) {
    if (!m_pConnection->SetCurrentDirectory(prefix) &&
        (!m_pConnection->CreateDirectory(prefix) || !m_pConnection->SetCurrentDirectory(prefix)))
      return 0;
    int next = path.Find(L'/', at + 1);
    if (next < 0) break;
    prefix = path.Left(next);
    at = next;
  }
  return 1;
}

namespace {
// A listing that also tells the size of its entry.
class SizedFind : public CFtpFileFind {
 public:
  using CFtpFileFind::CFtpFileFind;
  LONGLONG Length() const { return ((LONGLONG)m_current.nFileSizeHigh << 32) | m_current.nFileSizeLow; }
};
}  // namespace

LONGLONG NxdFtpUploader::RemoteFileSize(const CString& remotePath) {
  if (!m_pConnection) return -1;
  const CString name = remotePath.Mid(remotePath.ReverseFind(L'/') + 1);
  SizedFind find(m_pConnection);
  LONGLONG size = -1;
  for (BOOL found = find.FindFile(remotePath); found;) {
    BOOL more = find.FindNextFile();
    if (!find.IsDirectory() && find.GetFileName().CompareNoCase(name) == 0) {
      size = find.Length();
      break;
    }
    if (!more) break;
  }
  find.Close();
  return size;
}

BOOL NxdFtpUploader::Fail(LPCWSTR displayName, const CString& why) {
  CString line;
  line.Format(L"Fail to upload file: %s - %s\n", displayName, (LPCWSTR)why);
  if (m_pSink) {
    m_pSink->PrintUploadMessage(line);
    m_pSink->PumpUploadMessages();
  }
  return FALSE;
}

// The sent ".gftp" copy takes the place of the target: the old file is
// first renamed aside to ".gold", and only when the new one stands under the
// target's name with the size that was sent is the old one removed; any
// failure puts the old file back, and a file that cannot be put back is
// named in the reason.
BOOL NxdFtpUploader::PutInPlace(const CString& sent, const CString& target, LONGLONG size, CString& why) {
  const CString aside = target + L".gold";
  const CString asideName = aside.Mid(aside.ReverseFind(L'/') + 1);
  // An earlier run cut off between its two renames left the old file only
  // under the aside name: it takes its own name back first.
  if (RemoteFileSize(aside) >= 0) {
    if (RemoteFileSize(target) < 0 && !m_pConnection->Rename(aside, target)) {
      why = L"the old file is kept as " + asideName + L" and cannot be renamed back: " + LastError();
      RemoveSent(sent);
      return FALSE;
    }
    if (RemoteFileSize(target) >= 0) m_pConnection->Remove(aside);
  }
  const BOOL hadOld = m_pConnection->Rename(target, aside);
  if (!m_pConnection->Rename(sent, target)) {
    why = LastError();
    if (hadOld && !m_pConnection->Rename(aside, target)) why += L"; the old file is kept as " + asideName;
    RemoveSent(sent);
    return FALSE;
  }
  const LONGLONG placed = RemoteFileSize(target);
  if (placed == size) {
    if (hadOld) m_pConnection->Remove(aside);
    return TRUE;
  }
  if (placed < 0) {
    // The listing failed: the new file may well be whole, so nothing is removed.
    why = L"the size of the file on the server cannot be read";
    if (hadOld) why += L"; the old file is kept as " + asideName;
    return FALSE;
  }
  why = L"the file on the server does not have the size that was sent";
  if (!hadOld) return FALSE;  // the only copy on the server stays
  if (!m_pConnection->Remove(target) || !m_pConnection->Rename(aside, target))
    why += L"; the old file is kept as " + asideName;
  return FALSE;
}

int NxdFtpUploader::UploadFile(LPCWSTR local, LPCWSTR remoteFolder, LPCWSTR displayName, BOOL ensureFolder,
                               LPCWSTR remoteName) {
  if (!m_pConnection || !local) return 0;
  if (::GetFileAttributesW(local) == INVALID_FILE_ATTRIBUTES)
    return Fail(displayName, L"the file " + CString(local) + L" cannot be found: " + QzSysErrorStr(::GetLastError()).GetString());
  CString folder;
  if (!RemoteFolder(remoteFolder ? remoteFolder : L"", folder))
    return Fail(displayName, L"the folder " + CString(remoteFolder) + L" would lead out of the profile's folder " + m_base);
  CString toSend(local);
  // The kind of file is the one of its name on the server: a copy sent under
  // another name (as the Start XML's) is compiled as what it stands for.
  const CString ext = ExtensionOf(remoteName && *remoteName ? remoteName : local);
  if (m_settings.compile && (ext.CompareNoCase(L"xml") == 0 || ext.CompareNoCase(L"js") == 0)) {
    NxdCompiler compiler;
    CString made = ext.CompareNoCase(L"xml") == 0 ? compiler.CompileXmlFile(local) : compiler.CompressScriptFile(local);
    if (!made.IsEmpty()) {
      toSend = made;
      m_temporary.push_back(made);
    }
  }
  if (ensureFolder && m_settings.createDirectory) EnsureRemoteFolder(folder);
  const CString target = folder + (remoteName && *remoteName ? CString(remoteName) : FileNameOf(local)),
                sent = target + L".gftp";
  const LONGLONG size = LocalFileSize(toSend);
  AfxClearLastException();
  // Always binary: a server that converts line ends would damage images,
  // resources and texts in their own encodings.
  if (!m_pConnection->PutFile(toSend, sent, FTP_TRANSFER_TYPE_BINARY)) {
    CString why = LastError();
    RemoveSent(sent);
    return Fail(displayName, why);
  }
  CString why;
  if (RemoteFileSize(sent) != size) {
    RemoveSent(sent);
    return Fail(displayName, L"the server did not receive the whole file");
  }
  if (!PutInPlace(sent, target, size, why)) return Fail(displayName, why);
  CString line;
  line.Format(L"Upload : %s\n", displayName);
  if (m_pSink) {
    m_pSink->PrintUploadMessage(line);
    m_pSink->PumpUploadMessages();
  }
  return 1;
}
