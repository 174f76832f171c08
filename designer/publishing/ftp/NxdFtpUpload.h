// Sending files to an FTP server profile the way the upload needs it: one
// connection per server, remote folders created on the way, and every file
// sent under its name with ".gftp" appended, checked, and only then put in
// place of the old one, so that the server never serves a half-sent file
// and keeps the old one when anything fails.
#pragma once
#include <mfclayer.h>
#include <mfclayer/inet.h>

#include <vector>

#include "NxdCompiledXml.h"
#include "QzRemoteFolder.h"
#include "NxdDeployFiles.h"

// What the upload tells the user as it goes.
class INxdUploadSink {
 public:
  virtual ~INxdUploadSink() = default;
  // One line of the output bar, as plain text.
  virtual void PrintUploadMessage(LPCWSTR text) = 0;
  // Lets the windows repaint between two files.
  virtual void PumpUploadMessages() {}
};

struct NxdUploadSettings {
  BOOL compile = FALSE;          // "Compile xml": xml compiled, js compressed
  BOOL createDirectory = TRUE;   // "Create Directory"
  BOOL passive = FALSE;          // passive mode (the deployment tool's)
};


class NxdFtpUploader {
 public:
  NxdFtpUploader(CInternetSession& session, INxdUploadSink* sink);
  ~NxdFtpUploader();
  NxdFtpUploader(const NxdFtpUploader&) = delete;
  NxdFtpUploader& operator=(const NxdFtpUploader&) = delete;

  void SetSettings(const NxdUploadSettings& settings) { m_settings = settings; }

  // Logs in to the profile's server (active mode unless the settings say
  // passive) and enters setDirectory
  // when it is not empty (made first when it is missing and the settings
  // create folders); FALSE with the server's or the system's words in
  // error. The password never appears in a message. Temporary copies that
  // an earlier upload to this server could not remove are removed first.
  BOOL Connect(const NxdDeployProfile& profile, LPCWSTR setDirectory, CString* error);
  void Disconnect();
  BOOL IsConnected() const { return m_pConnection != nullptr; }
  const CString& BaseFolder() const { return m_base; }

  // QzRemoteFolder below the connected profile's base.
  BOOL RemoteFolder(CString folder, CString& remote) const;
  // Creates the folders of a remote path below the base; "http..." is never
  // created. 1 done (or nothing to do), 0 a folder could be neither entered
  // nor created, or the part below the base would lead out of it.
  int EnsureRemoteFolder(CString path);

  // Sends one local file to the remote folder (RemoteFolder's rules;
  // ensureFolder creates it first when the settings say so) under the
  // display name of the messages. 1 sent and in place, 0 not (the old file
  // on the server is left as it was; a folder that would lead out of the
  // base is refused with a message naming it). remoteName, when given, is the name
  // on the server in place of the local file's.
  int UploadFile(LPCWSTR local, LPCWSTR remoteFolder, LPCWSTR displayName, BOOL ensureFolder,
                 LPCWSTR remoteName = nullptr);

  // The compiled and compressed temporary files made so far; deleted by
  // DeleteTemporaryFiles and the destructor.
  const std::vector<CString>& TemporaryFiles() const { return m_temporary; }
  void DeleteTemporaryFiles();

  // The size of a remote file by its listing, -1 when it is not there.
  LONGLONG RemoteFileSize(const CString& remotePath);

 private:
  BOOL Fail(LPCWSTR displayName, const CString& why);
  CString LastError() const;
  BOOL PutInPlace(const CString& localToSend, const CString& target, LONGLONG size, CString& why);
  // Removes a ".gftp" copy that a failed transfer may have left: over the
  // connection, or over a new one when that one is gone (it then takes the
  // old one's place); one that cannot be reached now is removed first thing
  // after the next log-in to the same server in this program.
  void RemoveSent(const CString& sent);
  void RemoveLeftFromEarlier();
  CString ServerKey() const;

  CInternetSession& m_session;
  INxdUploadSink* m_pSink;
  NxdUploadSettings m_settings;
  CFtpConnection* m_pConnection = nullptr;
  NxdDeployProfile m_profile;  // of the connection, for a new one after a drop
  CString m_base = L"/";
  std::vector<CString> m_temporary;
};
