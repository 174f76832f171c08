// The record of every upload the tool has made, "nxd_deploy_upload_history.xml"
// of the program folder: UploadHistory / Project(name) / Upload(date,
// serverId, comment) / File(name, originalpath, relativepath). The document
// is the only model; the history dialogs walk it from FindRoot.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

class UploadHistoryStore {
 public:
  // path: the history file; empty for the one of the program folder.
  explicit UploadHistoryStore(LPCWSTR path = nullptr);
  ~UploadHistoryStore();
  UploadHistoryStore(const UploadHistoryStore&) = delete;
  UploadHistoryStore& operator=(const UploadHistoryStore&) = delete;

  // Reads the file; a missing one starts an empty history. A file that does
  // not read whole is moved aside (its name + ".bad") and an empty history
  // started, so it is never written over: FALSE then, with the reason in
  // Error() and the aside name in AsideName().
  BOOL Load();
  // Writes the whole history (a temporary file renamed into place). FALSE
  // when it cannot be written.
  BOOL Save();
  const CString& Path() const { return m_path; }
  const CString& Error() const { return m_error; }
  const CString& AsideName() const { return m_aside; }

  Qz_DOMElement* FindRoot() const;
  Qz_DOMElement* AddProject(LPCWSTR name);
  // The project of that name (without regard to case), added when missing.
  Qz_DOMElement* FindOrAddProject(LPCWSTR name);
  Qz_DOMElement* AddUpload(Qz_DOMElement* project, LPCWSTR date, LPCWSTR serverId, LPCWSTR comment);
  // The upload of that date and server (without regard to case), added when missing.
  Qz_DOMElement* FindOrAddUpload(LPCWSTR project, LPCWSTR date, LPCWSTR serverId, LPCWSTR comment);
  Qz_DOMElement* AddFile(Qz_DOMElement* upload, LPCWSTR name, LPCWSTR originalPath, LPCWSTR relativePath);

  Qz_XmlDOM& Document() { return m_doc; }

 private:
  void StartEmpty();
  static Qz_DOMElement* AddChild(Qz_DOMElement* parent, LPCWSTR tag, int kind,
                                 std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes);

  Qz_XmlDOM m_doc;
  CString m_path, m_error, m_aside;
  BOOL m_keepFile = FALSE;  // the damaged file could not be moved aside
};

// "%Y-%m-%d %H:%M:%S" of a local time.
CString VqHistoryDate(const SYSTEMTIME& t);
