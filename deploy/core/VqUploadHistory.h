// The record of every upload the tool has made, "nxd_deploy_upload_history.xml"
// of the program folder: UploadHistory / Project(name) / Upload(date,
// serverId, comment) / File(name, originalpath, relativepath). The document
// is the only model; the history dialogs walk it from FindRoot.
#pragma once
#include <mfclayer.h>
#include <qz/QzXml.h>

#include <vector>

class UploadHistoryStore {
 public:
  // path: the history file; empty for the one of the program folder.
  explicit UploadHistoryStore(LPCWSTR path = nullptr);
  ~UploadHistoryStore();
  UploadHistoryStore(const UploadHistoryStore&) = delete;
  UploadHistoryStore& operator=(const UploadHistoryStore&) = delete;

  // Reads the file; a missing one starts an empty history. A file that does
  // not read whole is moved aside (its name + ".bad", or ".2.bad" and on
  // when that is taken, so no later damage replaces it) and an empty history
  // started, so it is never written over: FALSE then, with the reason in
  // Error() and the aside name in AsideName(). What was added since the last
  // save is forgotten.
  BOOL Load();
  // Under a lock shared with every other store of the same file: reads the
  // file again and adds what this store recorded since its last save (new
  // uploads, files added to older ones, changed comments) to what the file
  // holds, so that two tools running at once keep both their runs; then
  // writes it whole (a temporary file renamed into place). A file damaged
  // meanwhile is moved aside as in Load and this store's history written.
  // FALSE when it cannot be written.
  BOOL Save();
  // Whether anything was recorded since the last save.
  BOOL HasUnsaved() const { return !m_newUploads.empty() || !m_newFiles.empty() || !m_comments.empty(); }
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
  // The upload's comment, kept for the next save.
  void SetComment(Qz_DOMElement* upload, LPCWSTR comment);

  Qz_XmlDOM& Document() { return m_doc; }

 private:
  // Which upload of the file an element is: its project's name, its date and
  // server, and how many uploads of that project with the same date and
  // server stand before it.
  struct UploadKey {
    CString project, date, serverId;
    int ordinal = 0;
  };
  struct NewFile {
    UploadKey upload;
    Qz_DOMElement* file;
  };
  struct NewComment {
    UploadKey upload;
    CString comment;
  };
  struct NewUpload {
    CString project;
    Qz_DOMElement* upload;
  };
  static void StartEmpty(Qz_XmlDOM& doc);
  static Qz_DOMElement* FindRootOf(const Qz_XmlDOM& doc);
  static Qz_DOMElement* ProjectIn(Qz_XmlDOM& doc, LPCWSTR name, BOOL add);
  static Qz_DOMElement* UploadIn(Qz_XmlDOM& doc, const UploadKey& key);
  BOOL KeyOf(Qz_DOMElement* upload, UploadKey& key) const;
  BOOL IsNewUpload(const Qz_DOMElement* upload) const;
  // Moves the damaged file aside under a name not yet taken; FALSE when it cannot.
  BOOL MoveAside();
  void Forget();
  static Qz_DOMElement* AddChild(Qz_DOMElement* parent, LPCWSTR tag, int kind,
                                 std::initializer_list<std::pair<LPCWSTR, LPCWSTR>> attributes);

  Qz_XmlDOM m_doc;
  CString m_path, m_error, m_aside;
  BOOL m_keepFile = FALSE;  // the damaged file could not be moved aside
  std::vector<NewUpload> m_newUploads;
  std::vector<NewFile> m_newFiles;
  std::vector<NewComment> m_comments;
};

// "%Y-%m-%d %H:%M:%S" of a local time.
CString VqHistoryDate(const SYSTEMTIME& t);
