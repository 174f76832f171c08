// The server browser.
#include "VqFtpBrowser.h"

#include <qz/QzBaseLib.h>

// Accepts a single path component. Line breaks are refused because they would end the FTP command
// early, and both slashes because the name would then reach into another folder.
BOOL VqIsPlainRemoteName(const CString& name) {
  if (name.IsEmpty() || name.FindOneOf(L"/\\\r\n") >= 0) return FALSE;
  CString trimmed = name;
  // Trimming serves the test only; callers send the name as given. ". ." consists wholly of dots
  // and spaces (span 3, length 3) and is refused, while ".profile" has a span of 1 against a
  // length of 8 and passes.
  trimmed.Trim();
  // "..", "." and, on some servers, "..." or ". ." lead to the folder itself or above it.
  return !trimmed.IsEmpty() && trimmed.SpanIncluding(L". ").GetLength() != trimmed.GetLength();
}

CString VqJoinRemotePath(const CString& folder, const CString& name) {
  // An empty folder becomes "/", so the last-character index on the next line is valid.
  CString path = folder.IsEmpty() ? CString(L"/") : folder;
  if (path[path.GetLength() - 1] != L'/') path += L'/';
  return path + name;
}

// Walks from slash to slash. For "/www/app/" the position at goes 0, 1, 5, 9: the part before the
// first slash is empty and skipped, then "www" and "app" are stored, and 9 is the length, which
// ends the loop. On FALSE, names holds the parts before the refused one.
BOOL VqSplitStartFolder(const CString& startFolder, std::vector<CString>& names) {
  names.assign(1, CString(L"/"));
  for (int at = 0; at < startFolder.GetLength();) {
    int slash = startFolder.Find(L'/', at);
    if (slash < 0) slash = startFolder.GetLength();
    CString part = startFolder.Mid(at, slash - at);
    at = slash + 1;
    if (part.IsEmpty()) continue;
    if (!VqIsPlainRemoteName(part)) return FALSE;
    names.push_back(part);
  }
  return TRUE;
}

// May be called repeatedly: without a connection it returns at once. m_listed goes back to "/" so
// that a later connection does not inherit a folder of this one.
void VqFtpBrowser::Close() {
  if (!m_pConnection) return;
  m_pConnection->Close();
  delete m_pConnection;
  m_pConnection = nullptr;
  m_listed = L"/";
}

BOOL VqFtpBrowser::Open(const VqFtpServer& server, const CString& startFolder, CString& error) {
  Close();
  std::vector<CString> names;
  // The start folder is checked before connecting, so a bad one costs no login.
  if (!VqSplitStartFolder(startFolder, names)) {
    error = L"The start folder " + startFolder + L" leads out of the server's folders.";
    return FALSE;
  }
  // Cleared so that an exception found after the call comes from this attempt and not from an
  // earlier command.
  AfxClearLastException();
  m_server = server;
  m_pConnection = m_session.GetFtpConnection(server.host, server.login, server.password,
                                             (INTERNET_PORT)(server.port > 0 ? server.port : 21), TRUE);
  if (!m_pConnection) {
    wchar_t text[512] = {0};
    if (CException* e = AfxGetLastException()) e->GetErrorMessage(text, 512);
    error = text[0] ? CString(text) : CString(L"The server cannot be reached.");
    error.Trim();
    return FALSE;
  }
  CString folder = L"/";
  std::vector<Qz_FtpListRecord> records;
  // names[0] is "/" itself and is listed unjoined. Each pass overwrites records and moves m_listed
  // one level down, so a failure leaves m_listed on the last level that could be read.
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) folder = VqJoinRemotePath(folder, names[i]);
    if (!ListFolder(folder, records, error)) return FALSE;
  }
  AfxClearLastException();
  // Listing does not move the current folder of m_pConnection, because m_list logs in on a control
  // connection of its own. The folder has to be entered separately.
  if (!m_pConnection->SetCurrentDirectory(folder)) {
    wchar_t why[512] = {0};
    if (CException* e = AfxGetLastException()) e->GetErrorMessage(why, 512);
    error = L"The folder " + folder + L" cannot be entered.";
    if (why[0]) error += L" " + CString(why).Trim();
    return FALSE;
  }
  return TRUE;
}

BOOL VqFtpBrowser::CheckConnection() {
  if (!m_pConnection) return FALSE;
  CString current;
  // Asking for the current folder serves as the probe; its answer is not used. A failure of any
  // kind closes the connection and resets m_listed.
  if (m_pConnection->GetCurrentDirectory(current)) return TRUE;
  Close();
  return FALSE;
}

BOOL VqFtpBrowser::ListFolder(const CString& folder, std::vector<Qz_FtpListRecord>& records, CString& error) {
  records.clear();
  m_unreadable.clear();
  if (!CheckConnection()) {
    error = L"FTP status: Connection has been closed.";
    return FALSE;
  }
  std::string reply;
  if (!m_list.List(m_server, folder, reply, error)) {
    if (m_list.TimedOut()) error = L"The request has timed out.";
    return FALSE;
  }
  // Only a folder whose listing was read becomes the one the commands work
  // in; lines that could not be read are left out and told.
  const unsigned long parsed =
      reply.empty() ? 0 : ParseListing(reply.data(), reply.size(), folder, records, m_list.CodePage(), &m_unreadable);
  // ListLineUnreadable still counts as success, with the lines kept in m_unreadable. Other nonzero
  // results fail before m_listed changes, so commands keep working in the previous folder.
  if (parsed != 0 && parsed != ListLineUnreadable) {
    error = L"The listing of " + folder + L" cannot be read.";
    if (!m_unreadable.empty()) error += L"\n\n" + m_unreadable.front();
    records.clear();
    return FALSE;
  }
  m_listed = folder;
  return TRUE;
}

std::vector<CString> VqFtpBrowser::ListedChain() const {
  std::vector<CString> names;
  VqSplitStartFolder(m_listed, names);
  return names;
}

BOOL VqFtpBrowser::MakeFolder(const CString& name) {
  return m_pConnection && VqIsPlainRemoteName(name) &&
         m_pConnection->CreateDirectory(VqJoinRemotePath(m_listed, name));
}

BOOL VqFtpBrowser::Rename(const CString& oldName, const CString& newName) {
  return m_pConnection && VqIsPlainRemoteName(oldName) && VqIsPlainRemoteName(newName) &&
         m_pConnection->Rename(VqJoinRemotePath(m_listed, oldName), VqJoinRemotePath(m_listed, newName));
}

BOOL VqFtpBrowser::DeleteFile(const CString& name) {
  return m_pConnection && VqIsPlainRemoteName(name) && m_pConnection->Remove(VqJoinRemotePath(m_listed, name));
}

BOOL VqFtpBrowser::DeleteFolder(const CString& name, int maxDepth, CString* notDeleted) {
  CString why;
  BOOL done = FALSE;
  if (!m_pConnection) why = L"FTP status: Connection has been closed.";
  else if (!VqIsPlainRemoteName(name)) why = name + L": not a name inside the folder";
  else done = DeleteTree(VqJoinRemotePath(m_listed, name), maxDepth, why);
  // On success the caller's text is emptied, so an old reason does not survive.
  if (notDeleted) *notDeleted = done ? CString() : why;
  return done;
}

// The server's or the system's words for the last failed command (each
// failed command of the connection records them).
CString VqFtpBrowser::ServerWords() const {
  CString words;
  if (CException* e = AfxGetLastException()) {
    // Only an internet exception carries a server response. Without one the exception's own
    // message is used, and after that the system error.
    auto* internet = dynamic_cast<CInternetException*>(e);
    if (internet) words = internet->m_strResponse;
    words.Trim();
    if (words.IsEmpty()) {
      wchar_t text[1024] = {0};
      e->GetErrorMessage(text, 1024);
      words = text;
    }
  }
  words.Trim();
  if (words.IsEmpty()) words = QzSysErrorStr(::GetLastError()).GetString();
  words.Trim();
  return words;
}

// Calls itself once per sub-folder with one level less. With maxDepth 2 the named folder runs with
// 2, its sub-folders with 1, and anything below them is refused at 0. A stop undoes nothing:
// entries removed earlier stay removed.
BOOL VqFtpBrowser::DeleteTree(const CString& path, int depthLeft, CString& notDeleted) {
  if (depthLeft <= 0) return notDeleted = path + L": the folder lies too deep", FALSE;
  std::string reply;
  CString error;
  if (!m_list.List(m_server, path, reply, error)) return notDeleted = path + L": " + error, FALSE;
  std::vector<Qz_FtpListRecord> records;
  // Stricter than ListFolder: even ListLineUnreadable stops here, since an entry that was not
  // understood must not be passed over while deleting.
  if (!reply.empty() && ParseListing(reply.data(), reply.size(), path, records, m_list.CodePage()) != 0)
    return notDeleted = path + L": the listing cannot be read", FALSE;
  std::vector<CString> folders;
  for (const Qz_FtpListRecord& r : records) {
    // A listed ".." joined to the path would lead the deletion out of the tree.
    if (!VqIsPlainRemoteName(r.name)) return notDeleted = VqJoinRemotePath(path, r.name) + L": not a plain name", FALSE;
    const CString entry = VqJoinRemotePath(path, r.name);
    // Sub-folders are only collected here and entered after the loop, once the files of this level
    // are gone.
    if (r.directory && !r.link) folders.push_back(entry);
    else if (!m_pConnection->Remove(entry)) return notDeleted = entry + L": " + ServerWords(), FALSE;
  }
  for (const CString& folder : folders)
    if (!DeleteTree(folder, depthLeft - 1, notDeleted)) return FALSE;
  // Comes last because servers commonly refuse to remove a folder that still has entries.
  if (!m_pConnection->RemoveDirectory(path)) return notDeleted = path + L": " + ServerWords(), FALSE;
  return TRUE;
}
