// Error records. The layer never throws: where an operation fails with one of
// these, it records the error as the thread's last error, writes one trace
// line and answers its failure value. AfxThrow* do the same and return.
#pragma once
#include "object.h"
#include "cstring.h"

class AFX_API CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL autoDelete = TRUE);
  ~CException() override;

  // Copies the text (at most maxChars with the terminator); FALSE and
  // "Unknown CException\n" when there is none.
  virtual BOOL GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext = nullptr) const;
  // A message box with the text; answers the button.
  virtual int ReportError(UINT type = MB_OK, UINT messageId = 0);
  // Frees a heap record (auto-delete); a record on the stack stays.
  void Delete();

  BOOL m_bAutoDelete;
};

class AFX_API CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  explicit CSimpleException(UINT resourceId = 0, BOOL autoDelete = TRUE);
  BOOL GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext = nullptr) const override;

  UINT m_nResourceId;  // a string id, found through the chain
};

class AFX_API CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  explicit CMemoryException(BOOL autoDelete = TRUE);
};
class AFX_API CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  explicit CResourceException(BOOL autoDelete = TRUE);
};
class AFX_API CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)
 public:
  explicit CInvalidArgException(BOOL autoDelete = TRUE);
};
class AFX_API CNotSupportedException : public CSimpleException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  explicit CNotSupportedException(BOOL autoDelete = TRUE);
};
class AFX_API CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)
 public:
  explicit CUserException(BOOL autoDelete = TRUE);
};

class AFX_API CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };
  explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr);
  BOOL GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext = nullptr) const override;
  // The cause that a system error code stands for.
  static int PASCAL OsErrorToException(LONG osError);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class AFX_API CInternetException : public CException {
  DECLARE_DYNAMIC(CInternetException)
 public:
  explicit CInternetException(DWORD error);
  // The text comes from wininet.dll; for an extended error the server's last
  // response is added.
  BOOL GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext = nullptr) const override;

  DWORD_PTR m_dwContext;
  DWORD m_dwError;
  CString m_strResponse;  // the server's last response, when there was one
};

class AFX_API COleException : public CException {
  DECLARE_DYNAMIC(COleException)
 public:
  explicit COleException(SCODE sc = S_OK);
  BOOL GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext = nullptr) const override;
  static SCODE PASCAL Process(const CException* e);

  SCODE m_sc;
};

class AFX_API COleDispatchException : public CException {
  DECLARE_DYNAMIC(COleDispatchException)
 public:
  COleDispatchException(LPCWSTR description, UINT helpId, WORD code);
  BOOL GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext = nullptr) const override;

  WORD m_wCode;
  SCODE m_scError;
  CString m_strSource;
  CString m_strDescription;
  CString m_strHelpFile;
  DWORD m_dwHelpContext;
};

// The calling thread's last recorded error, or null.
AFX_API CException* AFXAPI AfxGetLastException();
AFX_API void AFXAPI AfxClearLastException();
// Makes e (a heap record) the thread's last error and traces it; the previous one is deleted.
AFX_API void AFXAPI AfxRecordException(CException* e);

// Record and return; the caller returns its failure value at once.
AFX_API void AFXAPI AfxThrowMemoryException();
AFX_API void AFXAPI AfxThrowResourceException();
AFX_API void AFXAPI AfxThrowInvalidArgException();
AFX_API void AFXAPI AfxThrowNotSupportedException();
AFX_API void AFXAPI AfxThrowUserException();
AFX_API void AFXAPI AfxThrowFileException(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);
AFX_API void AFXAPI AfxThrowOleException(SCODE sc);
AFX_API void AFXAPI AfxThrowOleDispatchException(WORD code, LPCWSTR description, UINT helpId = 0);
AFX_API void AFXAPI AfxThrowInternetException(DWORD_PTR context, DWORD error = 0);
