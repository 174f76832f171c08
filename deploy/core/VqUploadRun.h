// One upload run of the deployment tool without its windows: the files of
// the selection, each prepared (compiled or compressed) into a private
// temporary folder, sent to its target folder below the current remote
// folder under its name + ".gftp", checked on the server and only then put
// in place of the old file; every file that reached its final name recorded
// in the upload history under one Upload record of the run.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "NxdFtpUpload.h"
#include "VqUploadHistory.h"

// The target folder of a file per the upload's rules: a URL that names a
// file gives its folder; an empty one the current folder; one that neither
// is nor begins with the current folder is put below it; always with a
// trailing "/". FALSE (target empty) for a URL holding a part that leads up
// (".."), a drive or a server name.
BOOL VqTargetFolder(const CString& currentFolder, const CString& url, CString& target);

struct VqPrepareOptions {
  BOOL compileXml = FALSE;  // "Compile Xml": forms compiled, every other file compressed
  BOOL compress = FALSE;    // "Compress (Form, Js, Text File Only)": the compiled form compressed too
};

// Prepared copies in a temporary folder of the tool's own, never beside the
// project's files; the folder and what was made in it go with the object.
class VqFilePreparer {
 public:
  VqFilePreparer();
  ~VqFilePreparer();
  VqFilePreparer(const VqFilePreparer&) = delete;
  VqFilePreparer& operator=(const VqFilePreparer&) = delete;

  // "<title>_~CompileXml.<ext>" of a form: its binary form, compressed when
  // asked. Empty with the reason when the form is not well formed or the
  // copy cannot be written.
  CString CompileXml(LPCWSTR local, BOOL compress, CString& error, LPCWSTR named = nullptr);
  // "<title>_~compress.<ext>": the file's bytes compressed (as they are
  // when the compressor fails). Empty with the reason when not written.
  // named: the name whose title and extension the copy takes (local's when none).
  CString CompressFile(LPCWSTR local, CString& error, LPCWSTR named = nullptr);
  // The file to send for local under the options (local itself without
  // "Compile Xml"). remoteName, when given, is the name the file takes on
  // the server: its kind (a form by the extension "xml") and the copy's name
  // follow it, so the Start XML's corrected copy is compiled as a form.
  CString Prepare(LPCWSTR local, const VqPrepareOptions& options, CString& error, LPCWSTR remoteName = nullptr);
  const CString& Folder() const { return m_folder; }
  const std::vector<CString>& Files() const { return m_files; }

 private:
  CString Made(LPCWSTR local, LPCWSTR suffix);
  CString m_folder;
  std::vector<CString> m_files;
};

struct VqUploadEntry {
  CString localPath;   // the file to send
  CString remoteName;  // its name on the server; empty: the local file's name
  CString url;         // its target folder's URL (VqTargetFolder)
  CString groupName;   // for the progress text; empty for none
  int role = 0;        // NxdUploadRole: what the file is to its project
  BOOL createFolders = TRUE;
};

struct VqUploadRunInfo {
  CString project;   // the history's project name
  CString serverId;  // the profile name
  CString comment;
  CString date;      // "%Y-%m-%d %H:%M:%S" of the run's start
};

class VqUploadRun : public INxdUploadSink {
 public:
  VqUploadRun(CInternetSession& session, VqFilePreparer& preparer, UploadHistoryStore* history)
      : m_uploader(session, this), m_preparer(preparer), m_pHistory(history) {}

  // Logs in to the profile in passive mode and sends the entries in order
  // below currentFolder; the first file that fails stops the run. An entry
  // whose remote name is the Start XML entry's is not sent (the corrected
  // copy keeps its place) and not recorded; an entry whose final remote
  // name an earlier entry of the run was sent under is not sent again. 1 when
  // every file reached its final name, 0 with the message of the failing
  // file (or of the login) in FailureText(). The history gets the files
  // that reached their final name, under one Upload record of this run, and
  // is saved after the run when any did.
  int Run(const NxdDeployProfile& profile, const std::vector<VqUploadEntry>& entries, const CString& currentFolder,
          const VqPrepareOptions& options, const VqUploadRunInfo& info);
  const CString& FailureText() const { return m_failure; }
  // The progress texts, "Uploading File : '%s::%s'" and the uploader's lines.
  const std::vector<CString>& Progress() const { return m_progress; }
  // The final remote names of the files sent.
  const std::vector<CString>& SentTargets() const { return m_sent; }

  void PrintUploadMessage(LPCWSTR text) override;

 private:
  int SendOne(const VqUploadEntry& entry, const CString& currentFolder, const VqPrepareOptions& options);
  int Fail(const CString& local, const CString& why);

  NxdFtpUploader m_uploader;
  VqFilePreparer& m_preparer;
  UploadHistoryStore* m_pHistory;
  CString m_failure, m_lastMessage;
  std::vector<CString> m_progress, m_sent;
};
