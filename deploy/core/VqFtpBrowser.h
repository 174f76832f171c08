// The server side of the main window without the window: one passive FTP
// connection, the folder being listed, and the commands that change the
// server. Every command names its target by its full path below the listed
// folder, so it never reaches a same-named entry of another folder; names
// that would lead elsewhere ("..", ".", a path, an empty name) are refused
// before anything is sent.
#pragma once
#include <mfclayer.h>
#include <mfclayer/inet.h>

#include <vector>

#include "VqFtpListClient.h"
#include "VqFtpListParser.h"

// Whether a name from a listing or typed by the user names an entry inside
// its folder.
BOOL VqIsPlainRemoteName(const CString& name);
// "/" joined: "/" + "www" gives "/www", "/www" + "app" "/www/app".
CString VqJoinRemotePath(const CString& folder, const CString& name);
// The folders of a start folder from the top: "/www/app/" gives "/", "www",
// "app"; FALSE for one holding a part that is not a plain name.
BOOL VqSplitStartFolder(const CString& startFolder, std::vector<CString>& names);

class VqFtpBrowser {
 public:
  explicit VqFtpBrowser(CInternetSession& session) : m_session(session) {}
  ~VqFtpBrowser() { Close(); }
  VqFtpBrowser(const VqFtpBrowser&) = delete;
  VqFtpBrowser& operator=(const VqFtpBrowser&) = delete;

  // Logs in (passive mode) and lists "/" and then each folder of the start
  // folder down to it; the connection's current folder becomes the start
  // folder. FALSE with the reason in error (a start folder that cannot be
  // listed keeps the connection open on the last folder listed).
  BOOL Open(const VqFtpServer& server, const CString& startFolder, CString& error);
  void Close();
  BOOL IsOpen() const { return m_pConnection != nullptr; }
  // Whether the connection still answers; a dead one is closed.
  BOOL CheckConnection();

  // Lists a folder (full path) and makes it the listed folder. records get
  // its entries (never ".." or "."). FALSE with the reason in error.
  BOOL ListFolder(const CString& folder, std::vector<Qz_FtpListRecord>& records, CString& error);
  const CString& ListedFolder() const { return m_listed; }
  // The folders of the listed folder from the top, as the folder combo shows them.
  std::vector<CString> ListedChain() const;
  BOOL TimedOut() const { return m_list.TimedOut(); }
  // The lines of the last listing that could not be read (left out of its records).
  const std::vector<CString>& UnreadableLines() const { return m_unreadable; }

  // In the listed folder. Each refuses a name that is not plain.
  BOOL MakeFolder(const CString& name);
  BOOL Rename(const CString& oldName, const CString& newName);
  BOOL DeleteFile(const CString& name);
  // The folder with everything in it: its files first, then each sub-folder
  // the same way, then the folder itself. A link is removed as an entry and
  // never followed; nothing deeper than maxDepth levels is entered. When it
  // stops, notDeleted names what it could not delete (its full path) and why.
  BOOL DeleteFolder(const CString& name, int maxDepth = 32, CString* notDeleted = nullptr);

  CFtpConnection* Connection() const { return m_pConnection; }
  const VqFtpServer& Server() const { return m_server; }

 private:
  BOOL DeleteTree(const CString& path, int depthLeft, CString& notDeleted);
  CString ServerWords() const;

  CInternetSession& m_session;
  CFtpConnection* m_pConnection = nullptr;
  VqFtpServer m_server;
  VqFtpListClient m_list;
  CString m_listed = L"/";
  std::vector<CString> m_unreadable;
};
