// The designer's projects: the project list "Nxd_Project_new.xml" of the
// program folder and the record of one device variant of one project, with
// its Start XML document, the hold on the Start XML file that keeps two
// designers from editing it at once, and its session (bookmarks,
// breakpoints, watches and locked-file marks, kept in a ".psi" file).
#pragma once
#include <mfclayer.h>
#include <qz/QzFile.h>

#include <string>
#include <vector>

class Qz_XmlDOM;
class Qz_DOMElement;
class Qz_PlatformGlobal;

// A (script, line) pair of a bookmark or breakpoint list; a pair is listed
// once, script and line compared without regard to case.
struct NxdScriptLine {
  CString script;
  CString line;
};
class NxdScriptLineList {
 public:
  // FALSE when an equal pair is already listed.
  BOOL Add(LPCWSTR script, LPCWSTR line);
  // The index of the pair, or -1.
  int Find(LPCWSTR script, LPCWSTR line) const;
  BOOL RemoveAt(int i);
  void RemoveAll() { m_items.clear(); }
  int GetCount() const { return (int)m_items.size(); }
  const NxdScriptLine& GetAt(int i) const { return m_items[i]; }

 private:
  std::vector<NxdScriptLine> m_items;
};

class ProjectRecord {
 public:
  ProjectRecord();
  ~ProjectRecord();

  // Copies every text and number (not the documents, lists or the hold),
  // then builds its own Start XML document from the other's, or from the file.
  void Assign(const ProjectRecord& other);

  // The code page: the record's, else the Start XML prolog's encoding,
  // else the designer's default.
  UINT GetCodePage() const;
  // Records the Start XML file's modification time ("ctime" text).
  void UpdateStartXmlTime();

  // Takes one hold on the Start XML: 0 the caller may edit and write it,
  // 1 read only (held by another designer, or source control says so),
  // -1 failure (a hold is still counted when the file could not be opened).
  int LockStartXml();
  // Releases one hold; the last one closes the lock file.
  void UnlockStartXml();
  int GetHoldCount() const { return m_nHoldCount; }
  BOOL IsLockFileOpen() const { return m_lockFile.IsOpen(); }
  // Whether this record's hold opened the Start XML for writing (no other
  // designer holds it).
  BOOL IsHeldForWriting() const { return m_lockFile.IsOpen() && m_nLockMode == 0; }
  // Writes bytes (a document's written form in code page cp) as the whole
  // Start XML, the file's own text kept where the document did not change:
  // through the held file, or the file itself under source control with an
  // adaptor. 1 written; 0 when the file is not held for writing or the
  // write failed (the old bytes kept).
  int WriteHeldStartXml(const void* data, int len, UINT cp);
  // Writes the Start XML document (device attributes set, AppGroup entries
  // before DataGroup entries) through the held file; 1 written, 0 not. The
  // file's own text stays where the document did not change: its prolog,
  // the root's start tag and each section of the root as stored.
  int SaveStartXml();
  // Sets the device attributes of a ConnectGroup element (device, width,
  // height, work_width, work_height) to the record's values, as SaveStartXml
  // writes them; and whether an element has any of them.
  void SetDeviceAttributes(Qz_DOMElement* connect) const;
  static BOOL HasDeviceAttributes(Qz_DOMElement* connect);
  // SaveStartXml for an editor that took a hold of its own (*held TRUE): the
  // write goes through the one hold the open project keeps, so the editor's
  // hold is given back for it and taken again after (*held says whether it
  // was). 1 written, 0 not.
  int SaveStartXmlHolding(BOOL* held);
  // Binds the Start XML sections to the runtime global; TRUE when done.
  BOOL ApplyStartXml();

  // Parses text into a new Start XML document with GetCodePage (the old
  // one freed); FALSE when it does not parse (the record then has none).
  BOOL SetStartXmlText(LPCWSTR text);
  // Frees the Start XML document.
  void FreeStartXml();
  Qz_XmlDOM* GetStartXml() const { return m_pStartXml; }

  // Session: the ".psi" file of this project in the program folder (see
  // GetSessionPath). A missing file is the state of a new project.
  BOOL LoadSessionInfo();
  // Adds the stored locked-file marks to the application groups of the
  // Applications tree.
  BOOL ApplyLockFileList();
  // Writes the lists and the marks; one designer process at a time writes
  // a session file (others wait up to the session lock time-out, then fail).
  BOOL SaveSessionInfo();
  // The session file: program folder + Start XML title + "_" + eight hex
  // digits of the Start XML's full path + ".psi", so that two projects whose
  // Start XML share a file name keep sessions of their own. Empty without a
  // Start XML path.
  CString GetSessionPath() const;
  // How long SaveSessionInfo waits for another process writing the same
  // session file (milliseconds).
  void SetSessionLockTimeout(DWORD ms) { m_dwSessionLockTimeout = ms; }

  // Fields.
  CString m_strStartXml;  // absolute path of the Start XML (the device's cimain)
  CString m_strName;      // "project - device" for a project with several devices
  CString m_strDesc;
  CString m_strFolder;    // "C:\" when the list gives none
  CString m_strCharset;
  UINT m_nCodePage;       // 0 = not known
  int m_nCaption, m_nMenu, m_nStatus;
  CString m_strDevice;
  int m_nWidth, m_nHeight, m_nWorkWidth, m_nWorkHeight;
  Qz_PlatformGlobal* m_pGlobal;  // set when the project is opened; not owned
  CString m_strStartXmlTime;     // "ctime" text, empty until recorded
  int m_nScmState;               // -1 at construction
  // 1 while the Global images resource or the domain information file is checked out.
  int m_nImagesScmState = 0, m_nDomainScmState = 0;

  // Session lists.
  NxdScriptLineList m_bookmarks, m_xmlBookmarks, m_breakpoints;
  std::vector<CString> m_watches;
  Qz_XmlDOM* GetSessionDoc() const { return m_pSessionDoc; }

 private:
  ProjectRecord(const ProjectRecord&) = delete;
  // The held Start XML file's bytes; empty when they cannot be read.
  std::string ReadHeldFile();
  ProjectRecord& operator=(const ProjectRecord&) = delete;
  enum { kBookmarks, kBookmarkXml, kBreakpoints, kExpressions, kLockFile, kSectionCount };
  Qz_DOMElement* GetSection(int which);  // made on first need, with the document
  void FindSections();

  friend class QzProjectList;
  friend BOOL LoadProjectStartXml(ProjectRecord* record);
  friend BOOL LoadProjectStartXmlFrom(ProjectRecord* record, const Qz_Buffer& bytes);
  // Reads and parses the Start XML file (the ConnectGroup's CodePage then
  // becomes the record's); FALSE when it cannot be read or parsed.
  BOOL ReadStartXmlFile();

  Qz_XmlDOM* m_pStartXml;
  Qz_File m_lockFile;
  int m_nHoldCount;
  int m_nLockMode;  // the open's answer: 0 read and write, 1 read only, -1 not open
  Qz_XmlDOM* m_pSessionDoc;
  Qz_DOMElement* m_pSections[kSectionCount];
  DWORD m_dwSessionLockTimeout;
  BOOL m_bSessionFileKept;  // a session file that did not load and could not be put aside
};

// The name of the program folder's project list.
#define NXD_PROJECT_LIST_FILE L"Nxd_Project_new.xml"

class QzProjectList {
 public:
  QzProjectList();
  ~QzProjectList();

  // Reads a project list file into the list (its entries replaced). With
  // loadStartXml each Start XML is read and duplicates are refused. FALSE
  // only after an unexpected failure (the list then empty).
  BOOL Load(LPCWSTR path, BOOL loadStartXml);
  BOOL LoadFromProgramFolder();
  // Writes "Nxd_Project_new.xml" in the program folder (or path); FALSE
  // when the write fails ("File save error : path, reason" printed).
  BOOL Save(LPCWSTR path = nullptr) const;

  int GetCount() const { return (int)m_items.size(); }
  ProjectRecord* GetAt(int i) const;
  // Appends the record (owned from then on); -1 for null.
  int Add(ProjectRecord* record);
  int AddCopy(const ProjectRecord& record);
  void CopyFrom(const QzProjectList& other);
  int FindByName(LPCWSTR name) const;
  int FindByStartXml(LPCWSTR path) const;
  // -1 out of range, else the number of entries left.
  int RemoveAt(int i);
  void RemoveAll();

 private:
  QzProjectList(const QzProjectList&) = delete;
  QzProjectList& operator=(const QzProjectList&) = delete;
  BOOL ReadProject(Qz_DOMElement* project, BOOL loadStartXml);
  std::vector<ProjectRecord*> m_items;
};

// The session file's write lock between processes (a named mutex of the
// session path). Acquire answers FALSE after timeoutMs.
class NxdSessionFileLock {
 public:
  explicit NxdSessionFileLock(LPCWSTR sessionPath);
  ~NxdSessionFileLock();
  BOOL Acquire(DWORD timeoutMs);
  void Release();

 private:
  NxdSessionFileLock(const NxdSessionFileLock&) = delete;
  NxdSessionFileLock& operator=(const NxdSessionFileLock&) = delete;
  HANDLE m_hMutex;
  BOOL m_bHeld;
};

// A code page given as a number ("949") or as a charset name ("euc-kr");
// 0 when it is neither.
UINT NxdCodePageOfText(LPCWSTR text);
// A Start XML's stored bytes with only the pieces that differ taken from
// fresh (a document's written form in code page cp); fresh itself when the
// two cannot be matched up.
std::string NxdKeepStartXmlLayout(const std::string& stored, const std::string& fresh, UINT cp);

// Eight hex digits of a path (full, normalised, without regard to case).
CString NxdPathKey(LPCWSTR path);
