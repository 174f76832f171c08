// The records behind the project explorer's tree items: application and
// data groups, form files, script files and plain files. The form record
// loads a form file (normal layout, or the older ".sxml" body) into an XML
// document, its script and its packed images, and writes them back.
#pragma once
#include <mfclayer.h>

#include <string>
#include <vector>

class NxdXmlText;
struct NxdXmlTextEdit;
class Qz_Buffer;
class Qz_XmlDOM;
class Qz_DOMElement;
class Qz_AppGroup;
class Qz_Script;
class Qz_ImageItemList;
class Qz_File;
class ProjectRecord;

// Tree kinds 0 (application group) and 18 (data group).
class ProjectGroupItem {
 public:
  ProjectGroupItem();
  ~ProjectGroupItem();

  // The runtime group's code page when it has one, else the project's.
  UINT GetCodePage() const;
  CString GetCharsetName() const;
  // Whether the locked-file list holds the name (without regard to case).
  BOOL ContainsFile(LPCWSTR name) const;
  // Adds a locked file unless listed; FALSE when it was.
  BOOL AddLockedFile(LPCWSTR name);

  CString m_strName;
  CString m_strType;       // "Form", "js", "file" ...
  ProjectRecord* m_pProject;   // not owned
  Qz_AppGroup* m_pAppGroup;    // the runtime group, not owned, may be null
  Qz_DOMElement* m_pElement;   // the group's AppGroup element of the Start XML
  CString m_strCharset;
  CString m_strExtra;
  std::vector<CString> m_lockedFiles;
  // The explorer's source-control state of the group's folder (-1 not
  // asked yet), and 1 when the option CheckExpand was off as its item was made.
  int m_nScmState = -1;
  int m_nCheckExpandOff = 0;
  // 1 while the group's images resource is checked out.
  int m_nImagesScmState = 0;
};

// Tree kinds 1 and 2: a form file.
class ProjectFormItem {
 public:
  explicit ProjectFormItem(ProjectGroupItem* owner = nullptr);
  ~ProjectFormItem();

  UINT GetCodePage() const;
  // Sets name and path from the group's form folder; nothing without a
  // runtime group. A name with a "." is a file name (the name becomes the
  // part before the first "."); a name without one keeps the file of the
  // path built before when that file's name starts with it, else it is the
  // name followed by ".xml".
  void BuildPath();
  // Loads the form file (the name is taken when the record has none);
  // 1 loaded, 0 failed (one line printed).
  int Load(LPCWSTR formName = nullptr);
  // The full path of the separate script the form uses, found without
  // loading the form and without a word to the user (a loaded form answers
  // from what it read); empty when the script is embedded or the form file
  // does not read.
  CString PeekScriptPath();
  // Writes the form (through the open file when given and source control is
  // off) and the separate script; 1 written, 0 not (the form stays
  // modified: every failed write is reported and answers 0).
  int Save(Qz_File* openFile = nullptr);
  // Frees the designer data (the form designer's).
  void SetDesignerData(void* data, void (*release)(void*));
  // The document a save of the form as it was read would write (the form
  // window's own writing of the form it opened). A save writes the file as
  // it was read with the differences between this and the document applied.
  void SetSaveBaseline(const Qz_XmlDOM& doc);
  // The next save writes the whole document in the form's code page, the
  // file as read not kept (a form rewritten in its group's new code page).
  void DropSavedSource();
  // The bytes of doc (the form with its script stored as it is to be) for
  // another file, written as Save writes this one: the form's images put
  // in, then the file as read with the differences applied when its text
  // is kept and cp is 0 (the form's own encoding) or its code page, else
  // the writer's text in cp (0: the form's code page).
  int BuildCopyBytes(Qz_XmlDOM& doc, UINT cp, Qz_Buffer& bytes);

  ProjectGroupItem* m_pOwner;  // not owned
  HANDLE m_hTreeItem;          // the explorer node (an HTREEITEM)
  void* m_pSpare;
  HWND m_hOpenFrame;           // the open document frame, null when closed
  int m_bScriptEmbedded;       // 1: the script lives in the form file
  CString m_strId, m_strTitle;
  CString m_strName;           // file name without extension
  CString m_strPath;           // full path of the form file
  CString m_strScriptPath;     // file name, then full path of the separate script
  CString m_strFormTime, m_strScriptTime;
  int m_nScmState;
  Qz_XmlDOM* m_pDoc;           // owned, may be null
  Qz_Script* m_pScript;        // owned, may be null
  Qz_ImageItemList* m_pImages; // owned, may be null

 private:
  ProjectFormItem(const ProjectFormItem&) = delete;
  ProjectFormItem& operator=(const ProjectFormItem&) = delete;
  CString ScriptFolder() const;
  // The script's full path from the file name the form names (may be empty).
  CString ScriptPathOf(CString file) const;
  BOOL ReadScript(const Qz_DOMElement* window);
  int ReportLoadFailure(const CString& why);
  int CheckWhole(const Qz_Buffer& bytes, const wchar_t* wrapped, int parsed);
  // edits: the merge's values written anew over the kept text (null when
  // the writer wrote the file).
  void KeepSource(const Qz_Buffer& bytes, const std::wstring& text, UINT writtenCp,
                  const std::vector<NxdXmlTextEdit>* edits);
  int PrepareDocument(Qz_XmlDOM* doc);
  int PutImages(Qz_XmlDOM* doc);
  CString ImagesText() const;
  int BuildFileBytes(Qz_Buffer& bytes, UINT cp, std::wstring& text, std::vector<NxdXmlTextEdit>& edits);
  int WriteSeparateScript(UINT cp);
  // The file as it was read (or last written): its bytes, its text and the
  // places of its parts, its byte-order mark (0 none, 1 UTF-8, 2 UTF-16LE,
  // 3 UTF-16BE) and code page; null source for the older layout.
  NxdXmlText* m_pSource = nullptr;
  Qz_XmlDOM* m_pBaseDoc = nullptr;
  std::string m_sourceBytes;
  int m_nSourceBom = 0;
  UINT m_nSourceCp = 0;
  // The images text as read, and the images as encoded when read.
  CString m_strImagesRead, m_strImagesEncodedAtRead;
  // The separate script's text as read.
  CString m_strScriptRead;
  void* m_pDesignerData;
  void (*m_pfnReleaseData)(void*);
};

// Tree kind 7: a script file.
class ProjectScriptItem {
 public:
  explicit ProjectScriptItem(ProjectGroupItem* owner = nullptr);
  // Its own code page, else its group's, else the ANSI code page.
  UINT GetCodePage() const;

  ProjectGroupItem* m_pOwner;
  HANDLE m_hTreeItem;
  UINT m_nCodePage;
  CString m_strName, m_strPath, m_strFileTime;
  int m_nScmState;
};

// Tree kind 55: a plain file.
class ProjectFileItem {
 public:
  explicit ProjectFileItem(ProjectGroupItem* owner = nullptr);
  ~ProjectFileItem();

  ProjectGroupItem* m_pOwner;
  HANDLE m_hTreeItem;
  int m_nValue1, m_nValue2;
  CString m_strName, m_strPath, m_strFileTime;
  int m_nScmState;
};

// The "ctime" text of a file's last modification, empty when its status
// cannot be read.
CString NxdFileTimeText(LPCWSTR path);
// The same text of a last-write time (UTC) taken from the open file.
CString NxdFileTimeText(const FILETIME& lastWriteUtc);
// A path of the project made absolute: a full path as it is, else relative
// to the folder of base (a file path); "/" read as "\", "." and ".." resolved.
CString NxdMakeAbsolutePath(LPCWSTR path, LPCWSTR baseFile);
// A folder with one trailing "\" (an empty text stays empty).
CString NxdWithBackslash(const CString& folder);
