// The upload run.
#include "VqUploadRun.h"

#include <qz/QzFile.h>
#include <qz/QzNet.h>

#include "NxdCompiledXml.h"
#include "QzRemoteFolder.h"
#include "QzWholeFile.h"
#include "NxdStartXmlEditor.h"

namespace {

// The part after the last backslash. Without one, ReverseFind gives -1 and Mid(0) returns the
// whole string.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// The dot is looked for in the file name only, so a dot in a folder's name does not count:
// "C:\v1.2\readme" has no extension.
CString ExtensionOf(const CString& path) {
  CString name = FileNameOf(path);
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString TitleOf(const CString& path) {
  CString name = FileNameOf(path);
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

}  // namespace

// target is emptied first, so a refused folder never leaves the caller with the target of an
// earlier file.
BOOL VqTargetFolder(const CString& currentFolder, const CString& url, CString& target) {
  target.Empty();
  CString folder = url;
  folder.Trim();
  folder.Replace(L'\\', L'/');
  // The current folder is taken as it stands (not trimmed): a line break
  // anywhere in it would end the command that names the folder.
  if (currentFolder.FindOneOf(L"\r\n") >= 0 || QzRemoteFolderLeaves(currentFolder)) return FALSE;
  return QzRemoteFolder(currentFolder, folder, target);
}

VqFilePreparer::VqFilePreparer() {
  wchar_t temp[MAX_PATH + 1] = {0};
  ::GetTempPathW(MAX_PATH, temp);
  // CreateDirectoryW fails on a folder that exists, so only a folder made by this object is taken,
  // and n tries another name. After 100 failures m_folder stays empty, which CompileXml and
  // CompressFile report as an error.
  for (int n = 0; n < 100 && m_folder.IsEmpty(); ++n) {
    CString folder;
    folder.Format(L"%sVqDeploy%lu_%lu_%d\\", temp, ::GetCurrentProcessId(), ::GetTickCount(), n);
    if (::CreateDirectoryW(folder, nullptr)) m_folder = folder;
  }
}

VqFilePreparer::~VqFilePreparer() {
  // The files go first, because RemoveDirectoryW removes only an empty folder.
  for (const CString& file : m_files) ::DeleteFileW(file);
  if (!m_folder.IsEmpty()) ::RemoveDirectoryW(m_folder);
}

// Main.xml with the suffix "_~compress" gives "Main_~compress.xml" in m_folder; a name without
// extension gets no dot. The path depends on the name alone, so files of the same name from two
// folders share it: a copy has to be sent before the next is prepared, as SendOne does.
CString VqFilePreparer::Made(LPCWSTR local, LPCWSTR suffix) {
  CString ext = ExtensionOf(local);
  return m_folder + TitleOf(local) + suffix + (ext.IsEmpty() ? CString() : L"." + ext);
}

CString VqFilePreparer::CompileXml(LPCWSTR local, BOOL compress, CString& error, LPCWSTR named) {
  error.Empty();
  Qz_Buffer source, binary, out;
  // The comma sets the reason and then returns the empty path, which is how callers recognise a
  // failure.
  if (m_folder.IsEmpty()) return error = L"no temporary folder", CString();
  if (!local || !*local || Qz_File::ReadFile(local, source) < 0) return error = L"the file cannot be read", CString();
  Qz_XmlDOM doc;
  if (!doc.LoadXML(source)) return error = CString(L"the file is no well-formed XML: ") + doc.GetErrorText().GetString(), CString();
  if (doc.SaveBin(binary, doc.GetCodePage()) <= 0) return error = L"the document has no binary form", CString();
  out = binary;
  // A failed Encode may have touched out, so it is set back to the uncompressed binary form and
  // the form is still sent.
  if (compress && Qz_Compress::Encode(binary, out, 2, -1) != 0) out = binary;
  CString target = Made(named && *named ? named : local, L"_~CompileXml");
  if (!QzWriteFileWhole(target, out, TRUE)) return error = L"the compiled file cannot be written", CString();
  // Listed only once written; the destructor deletes exactly the paths listed here.
  m_files.push_back(target);
  return target;
}

CString VqFilePreparer::CompressFile(LPCWSTR local, CString& error, LPCWSTR named) {
  error.Empty();
  Qz_Buffer source, out;
  if (m_folder.IsEmpty()) return error = L"no temporary folder", CString();
  if (!local || !*local || Qz_File::ReadFile(local, source) < 0) return error = L"the file cannot be read", CString();
  if (Qz_Compress::Encode(source, out, 2, -1) != 0) out = source;
  CString target = Made(named && *named ? named : local, L"_~compress");
  if (!QzWriteFileWhole(target, out, TRUE)) return error = L"the compressed file cannot be written", CString();
  m_files.push_back(target);
  return target;
}

CString VqFilePreparer::Prepare(LPCWSTR local, const VqPrepareOptions& options, CString& error, LPCWSTR remoteName) {
  error.Empty();
  // Without compileXml the project's own file is sent, whatever compress says. It is not added to
  // m_files, so the destructor does not delete it.
  if (!options.compileXml) {
    if (::GetFileAttributesW(local) == INVALID_FILE_ATTRIBUTES) return error = L"the file cannot be read", CString();
    return local;
  }
  const CString named = remoteName && *remoteName ? CString(remoteName) : CString(local);
  // options.compress matters for forms only; every other file is compressed here regardless of it.
  return ExtensionOf(named).CompareNoCase(L"xml") == 0 ? CompileXml(local, options.compress, error, named)
                                                       : CompressFile(local, error, named);
}

// The uploader reports through this sink. Besides the progress list, the last line is kept,
// because SendOne takes the reason of a failed upload from it.
void VqUploadRun::PrintUploadMessage(LPCWSTR text) {
  m_lastMessage = text;
  m_lastMessage.TrimRight(L"\r\n");
  m_progress.push_back(m_lastMessage);
}

// Returns 0 so that SendOne can leave with the failure text set in one statement.
int VqUploadRun::Fail(const CString& local, const CString& why) {
  m_failure.Format(L"Fail to upload file: %s\r\n\r\nerror - %s\n", (LPCWSTR)local, (LPCWSTR)why);
  return 0;
}

// Resolves the folder, prepares the copy and uploads it, in that order, so an entry with a refused
// folder costs neither a copy nor a transfer. Run must have connected the uploader before.
int VqUploadRun::SendOne(const VqUploadEntry& entry, const CString& currentFolder, const VqPrepareOptions& options) {
  CString target, why;
  if (!VqTargetFolder(currentFolder, entry.url, target))
    return Fail(entry.localPath, L"the folder " + entry.url + L" leads out of " + currentFolder);
  const CString name = entry.remoteName.IsEmpty() ? FileNameOf(entry.localPath) : entry.remoteName;
  CString progress = L"Uploading File : '";
  if (!entry.groupName.IsEmpty()) progress += entry.groupName + L"::";
  m_progress.push_back(progress + name + L"'");
  const CString toSend = m_preparer.Prepare(entry.localPath, options, why, name);
  if (toSend.IsEmpty()) return Fail(entry.localPath, why);
  // Cleared so that a line left from an earlier file cannot pass for the reason of this one.
  m_lastMessage.Empty();
  if (!m_uploader.UploadFile(toSend, target, entry.localPath, entry.createFolders, name)) {
    why = m_lastMessage;
    // The uploader's own message may open with the words Fail adds. They are cut off to keep them
    // from appearing twice: "Fail to upload file: C:\p\a.js - 550 denied" becomes "550 denied".
    const CString lead = L"Fail to upload file: " + entry.localPath + L" - ";
    if (why.Left(lead.GetLength()) == lead) why = why.Mid(lead.GetLength());
    if (why.IsEmpty()) why = L"the file was not sent";
    return Fail(entry.localPath, why);
  }
  m_sent.push_back(target + name);
  return 1;
}

int VqUploadRun::Run(const NxdDeployProfile& profile, const std::vector<VqUploadEntry>& entries,
                     const CString& currentFolder, const VqPrepareOptions& options, const VqUploadRunInfo& info) {
  // The results of a former run are dropped, so one object can run several times.
  m_failure.Empty();
  m_progress.clear();
  m_sent.clear();
  NxdUploadSettings settings;
  settings.compile = FALSE;  // prepared here, in the tool's own temporary folder
  settings.passive = TRUE;
  settings.createDirectory = TRUE;
  m_uploader.SetSettings(settings);
  CString error;
  if (!m_uploader.Connect(profile, L"/", &error)) {
    m_failure = error;
    return 0;
  }
  // The Start XML's place on the server gets its corrected copy and nothing
  // else of the run: a group that lists the project's own folder would send
  // the uncorrected file over it.
  auto finalName = [&](const VqUploadEntry& e) {
    // A refused folder gives an empty name. Both comparisons below leave empty names out, so such
    // an entry is not skipped but reaches SendOne, which reports the folder.
    CString folder;
    if (!VqTargetFolder(currentFolder, e.url, folder)) return CString();
    return folder + (e.remoteName.IsEmpty() ? FileNameOf(e.localPath) : e.remoteName);
  };
  // Found before the loop, because a group's files may stand ahead of the Start XML entry.
  CString startXmlTarget;
  for (const VqUploadEntry& entry : entries)
    if (entry.role == kUploadRoleStartXml && !entry.localPath.IsEmpty()) startXmlTarget = finalName(entry);
  Qz_DOMElement* upload = nullptr;
  int result = 1;
  for (const VqUploadEntry& entry : entries) {
    if (entry.localPath.IsEmpty()) continue;
    if (entry.role != kUploadRoleStartXml && !startXmlTarget.IsEmpty() &&
        finalName(entry).CompareNoCase(startXmlTarget) == 0) {
      m_progress.push_back(L"Not sent over the corrected Start XML : '" + entry.localPath + L"'");
      continue;
    }
    // A file that two items of the run name (the domain file alone and in a
    // group that lists its folder) goes once and is recorded once.
    const CString remote = finalName(entry);
    bool sentAlready = false;
    // Names that differ only in case count as the same remote file.
    for (const CString& sent : m_sent) sentAlready |= !remote.IsEmpty() && sent.CompareNoCase(remote) == 0;
    if (sentAlready) {
      m_progress.push_back(L"Sent once in this run already : '" + entry.localPath + L"'");
      continue;
    }
    if (!SendOne(entry, currentFolder, options)) {
      result = 0;
      // Leaves the loop, not the method: the connection must still be closed and the files already
      // sent still be saved in the history.
      break;
    }
    if (!m_pHistory) continue;
    // One record per run, made with its first file: two runs in the same
    // second stay two records, each with its own comment.
    if (!upload) upload = m_pHistory->AddUpload(m_pHistory->FindOrAddProject(info.project), info.date, info.serverId,
                                                info.comment);
    CString folder = entry.localPath.Left(entry.localPath.ReverseFind(L'\\') + 1);
    CString target;
    // The result needs no check, since SendOne has already accepted the same two folders.
    VqTargetFolder(currentFolder, entry.url, target);
    const CString name = entry.remoteName.IsEmpty() ? FileNameOf(entry.localPath) : entry.remoteName;
    m_pHistory->AddFile(upload, name, folder, target);
  }
  m_uploader.Disconnect();
  // A history that cannot be saved does not undo the upload: result stays 1 with a text in
  // FailureText(). When a file failed, its message is kept instead.
  if (upload && !m_pHistory->Save()) {
    if (result) m_failure = L"The upload history cannot be written: " + m_pHistory->Path();
  }
  return result;
}
