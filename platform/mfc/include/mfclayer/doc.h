// Documents, document templates and the document manager; the archive that
// documents read and write through; the command line of a document program.
#pragma once
#include "view.h"
#include "file.h"

class CDocTemplate;

// ---------------------------------------------------------------------------
// Archives: bytes of a CFile, buffered. Nothing throws: a failed read or write
// records a file error, sets the archive's error flag and reads as zero.

class AFX_API CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

  CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  // Whether a read ran past the end or a write failed.
  BOOL IsFailed() const { return m_bFailed; }
  CFile* GetFile() const { return m_pFile; }

  // The bytes read (fewer at the end of the file).
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  void Flush();
  // Writes what is buffered (when storing) and detaches from the file.
  void Close();
  void Abort();

  CArchive& operator<<(BYTE v) { return Put(&v, sizeof v); }
  CArchive& operator<<(WORD v) { return Put(&v, sizeof v); }
  CArchive& operator<<(short v) { return Put(&v, sizeof v); }
  CArchive& operator<<(int v) { return Put(&v, sizeof v); }
  CArchive& operator<<(UINT v) { return Put(&v, sizeof v); }
  CArchive& operator<<(LONG v) { return Put(&v, sizeof v); }
  CArchive& operator<<(DWORD v) { return Put(&v, sizeof v); }
  CArchive& operator<<(LONGLONG v) { return Put(&v, sizeof v); }
  CArchive& operator<<(ULONGLONG v) { return Put(&v, sizeof v); }
  CArchive& operator<<(float v) { return Put(&v, sizeof v); }
  CArchive& operator<<(double v) { return Put(&v, sizeof v); }
  CArchive& operator<<(bool v) { BYTE b = v ? 1 : 0; return Put(&b, 1); }
  // A 32-bit count of UTF-16 units, then the units.
  CArchive& operator<<(const CString& s);
  CArchive& operator<<(LPCWSTR s) { return *this << CString(s); }

  CArchive& operator>>(BYTE& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(WORD& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(short& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(int& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(UINT& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(LONG& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(DWORD& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(LONGLONG& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(ULONGLONG& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(float& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(double& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(bool& v) { BYTE b = 0; Get(&b, 1); v = b != 0; return *this; }
  CArchive& operator>>(CString& s);

  CDocument* m_pDocument = nullptr;  // the document being read or written, when there is one

 protected:
  CArchive& Put(const void* p, UINT n);
  CArchive& Get(void* p, UINT n);
  void Fail(int cause);
  BOOL FillBuffer();

  CFile* m_pFile;
  UINT m_nMode;
  BYTE* m_lpBufStart;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;  // storing: the end of the buffer; loading: the end of the bytes read
  UINT m_nBufSize;
  BOOL m_bUserBuf;
  BOOL m_bFailed = FALSE;
};

// ---------------------------------------------------------------------------
// Documents

class AFX_API CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  // Sets the title and retitles the document's frames.
  virtual void SetTitle(LPCWSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  // The full path; the title becomes the file name; addToMRU adds it to the
  // recent-file list.
  virtual void SetPathName(LPCWSTR path, BOOL addToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  virtual BOOL IsModified();
  virtual void SetModifiedFlag(BOOL modified = TRUE);

  // Views
  void AddView(CView* view);
  // The last view going closes a document that deletes itself (m_bAutoDelete).
  void RemoveView(CView* view);
  POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  CView* GetNextView(POSITION& pos) const { return static_cast<CView*>(m_viewList.GetNext(pos)); }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  virtual void OnChangedViewList();
  // Numbers the frames ("title:n") when there are several, and retitles them.
  void UpdateFrameCounts();

  // The life of a document
  virtual void DeleteContents();
  // DeleteContents, not modified, TRUE.
  virtual BOOL OnNewDocument();
  // Reads path through Serialize; FALSE (and a message) when it cannot be read.
  virtual BOOL OnOpenDocument(LPCWSTR path);
  // Writes path through Serialize into a new file beside it that then replaces
  // it, so a failed save leaves the old file as it was.
  virtual BOOL OnSaveDocument(LPCWSTR path);
  // Destroys the document's frames, then deletes the document when it deletes itself.
  virtual void OnCloseDocument();
  // The last frame of a modified document asks whether to save.
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Asks (yes, no, cancel) only when modified; FALSE keeps the document open.
  virtual BOOL SaveModified();
  virtual void PreCloseFrame(CFrameWnd* frame);
  // Saves to path, or asks for a name when path is null or empty; replace
  // makes the new name the document's.
  virtual BOOL DoSave(LPCWSTR path, BOOL replace = TRUE);
  virtual BOOL DoFileSave();
  virtual CFile* GetFile(LPCWSTR path, UINT flags, CFileException* error);
  virtual void ReleaseFile(CFile* file, BOOL abort);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  afx_msg void OnFileClose();
  afx_msg void OnFileSave();
  afx_msg void OnFileSaveAs();

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  CPtrList m_viewList;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;

 protected:
  friend class CDocTemplate;
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------
// Document templates

class AFX_API CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // The parts of the document string "windowTitle\ndocName\nfileNewName\n
  // filterName\nfilterExt\nregFileTypeId\nregFileTypeName".
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  enum Confidence {
    noAttempt,
    maybeAttemptForeign,
    maybeAttemptNative,
    yesAttemptForeign,  // 3: any other path
    yesAttemptNative,   // 4: the filter extension matches
    yesAlreadyOpen      // 5: a document of that path is open
  };

  ~CDocTemplate() override;

  // Reads the document string (and, for MDI templates, the shared menu and accelerators).
  virtual void LoadTemplate();
  virtual BOOL GetDocString(CString& out, DocStringIndex index) const;

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
  virtual void AddDocument(CDocument* doc);
  virtual void RemoveDocument(CDocument* doc);
  virtual Confidence MatchDocType(LPCWSTR path, CDocument*& match);

  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);
  // A new document (path null) or the document read from path; null on failure.
  virtual CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* doc) = 0;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CString m_strDocStrings;
  BOOL m_bAutoDelete = TRUE;  // deleted by the document manager

 protected:
  CDocTemplate(UINT resId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
  // Reads path into doc, or starts it as a new document, in frame (made
  // when null). On a failure a new frame is destroyed (and a new document
  // with it); FALSE.
  BOOL OpenInto(CDocument* doc, BOOL docIsNew, CFrameWnd*& frame, LPCWSTR path);
};

class AFX_API CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
 public:
  CMultiDocTemplate(UINT resId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
  ~CMultiDocTemplate() override;

  void LoadTemplate() override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& pos) const override;
  void AddDocument(CDocument* doc) override;
  void RemoveDocument(CDocument* doc) override;
  CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
  // docName (else "Untitled") followed by a number.
  void SetDefaultTitle(CDocument* doc) override;

  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;
  CPtrList m_docList;
  UINT m_nUntitledCount = 0;
};

// One document in one frame, both reused for the next document.
class AFX_API CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT resId, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
  ~CSingleDocTemplate() override;

  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& pos) const override;
  void AddDocument(CDocument* doc) override;
  void RemoveDocument(CDocument* doc) override;
  // The first document makes the frame (the main window when there is none);
  // later ones reuse both after the old one agreed to go.
  CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
  // docName, else "Untitled".
  void SetDefaultTitle(CDocument* doc) override;

  CDocument* m_pOnlyDoc = nullptr;
};

// ---------------------------------------------------------------------------
// The document manager: the application's templates.

class AFX_API CDocManager : public CObject {
  DECLARE_DYNAMIC(CDocManager)
 public:
  CDocManager();
  ~CDocManager() override;

  virtual void AddDocTemplate(CDocTemplate* docTemplate);
  virtual POSITION GetFirstDocTemplatePosition() const;
  virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  // The best template for path (MatchDocType; an open document is activated
  // and answered); null when the file cannot be read.
  virtual CDocument* OpenDocumentFile(LPCWSTR path);
  // A new document of the first template.
  virtual void OnFileNew();
  // Asks for a file with the templates' filters, then opens it.
  virtual void OnFileOpen();
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL endSession);
  virtual int GetOpenDocumentCount();
  // The file dialog for open (openDialog) or save; FALSE when cancelled.
  virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                                CDocTemplate* docTemplate);
  // Per-user registration of the templates' file types (see CWinApp).
  virtual void RegisterShellFileTypes(BOOL compat);
  virtual void UnregisterShellFileTypes();

  CPtrList m_templateList;
};

// ---------------------------------------------------------------------------
// The command line of a document program

class AFX_API CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  CCommandLineInfo();
  ~CCommandLineInfo() override;

  // One argument: flag is set for "-x" and "/x" (param is then without the
  // sign); last marks the final argument.
  virtual void ParseParam(LPCWSTR param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 protected:
  int m_nPrintToArgs = 0;  // arguments of "/pt" still expected
};
