// Error records and the record-and-return AfxThrow* functions.
#include "layer_internal.h"

#include <wininet.h>

namespace {

// Failures become error records kept in a per-thread slot, not C++ exceptions: an AfxThrow* call
// builds a record, passes it to AfxRecordException and returns, so its caller must still leave
// with a failure value of its own. The slot holds one record; storing another disposes of the one
// before, and AfxClearLastException empties it. Text is made on demand by the GetErrorMessage
// overrides, which share the copy helpers here and fall back to a generic message with a FALSE
// result. ReportError builds on that to show a message box, and COleException::Process turns a
// record into a status code.
BOOL CopyText(const CString& text, LPWSTR error, UINT maxChars) {
  if (!error || maxChars == 0) return FALSE;
  // lstrcpynW copies at most maxChars - 1 characters and adds the terminator, so long text is cut
  // and still reported as TRUE: with maxChars 4, "Error" becomes "Err".
  lstrcpynW(error, text, (int)maxChars);
  return TRUE;
}

// Fills the buffer even when the string resource can't be loaded, so callers that return FALSE
// still leave readable text behind.
void CopyUnknown(LPWSTR error, UINT maxChars) {
  CString text;
  if (!text.LoadString(AfxGetLayerInstance(), AFX_IDP_NO_ERROR_AVAILABLE)) text = L"Unknown CException\n";
  CopyText(text, error, maxChars);
}

CString ProgramName() {
  if (LPCWSTR name = AfxGetAppName()) return name;
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  // Without a backslash the whole path serves as the name. A dot at index 0 is not taken as the
  // start of an extension: "C:\Tools\Editor.exe" gives "Editor", while ".exe" stays ".exe".
  LPCWSTR base = wcsrchr(path, L'\\');
  CString name(base ? base + 1 : path);
  int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

// ---------------------------------------------------------------- CException

IMPLEMENT_DYNAMIC(CException, CObject)

CException::CException(BOOL autoDelete) : m_bAutoDelete(autoDelete) {}

CException::~CException() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // A record can be destroyed while the thread's slot still points to it; clearing the slot here
  // keeps AfxGetLastException from returning a dangling pointer.
  if (ts && ts->m_pLastException == this) ts->m_pLastException = nullptr;
}

BOOL CException::GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  CopyUnknown(error, maxChars);
  return FALSE;
}

// The record's own text wins, and messageId is used only when GetErrorMessage returns FALSE. If
// that string is absent too, the generic text already in the buffer is shown.
int CException::ReportError(UINT type, UINT messageId) {
  WCHAR text[1024];
  CString message;
  if (GetErrorMessage(text, 1024, nullptr)) message = text;
  else if (!messageId || !message.LoadString(messageId)) message = text;
  const AFX_APP_CALLBACKS& cb = afxcore::AppCallbacks();
  // An application callback replaces the system message box entirely, and its result is returned
  // as the user's answer.
  if (cb.pfnMessageBox) return cb.pfnMessageBox(message, type, 0);
  return MessageBoxW(GetActiveWindow(), message, ProgramName(), type);
}

void CException::Delete() {
  // Only records built with auto-delete on are freed. The spare memory record is static and built
  // with FALSE, so for it this call does nothing.
  if (m_bAutoDelete > 0) delete this;
}

IMPLEMENT_DYNAMIC(CSimpleException, CException)

CSimpleException::CSimpleException(UINT resourceId, BOOL autoDelete)
    : CException(autoDelete), m_nResourceId(resourceId) {}

BOOL CSimpleException::GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  CString text;
  // A zero id counts as having no text, the same as a string that fails to load. The generic text
  // is then copied, and FALSE tells ReportError that it may use its messageId.
  if (!m_nResourceId || !text.LoadString(m_nResourceId)) {
    CopyUnknown(error, maxChars);
    return FALSE;
  }
  return CopyText(text, error, maxChars);
}

IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
CMemoryException::CMemoryException(BOOL autoDelete) : CSimpleException(AFX_IDS_MEMORY_EXCEPTION, autoDelete) {}
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
CResourceException::CResourceException(BOOL autoDelete)
    : CSimpleException(AFX_IDS_RESOURCE_EXCEPTION, autoDelete) {}
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
CInvalidArgException::CInvalidArgException(BOOL autoDelete)
    : CSimpleException(AFX_IDS_INVALID_ARG_EXCEPTION, autoDelete) {}
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
CNotSupportedException::CNotSupportedException(BOOL autoDelete)
    : CSimpleException(AFX_IDS_NOT_SUPPORTED_EXCEPTION, autoDelete) {}
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
CUserException::CUserException(BOOL autoDelete) : CSimpleException(AFX_IDS_USER_EXCEPTION, autoDelete) {}

// ---------------------------------------------------------------- CFileException

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

BOOL CFileException::GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  // The cause is used as an offset from the first file message, so a value outside none..endOfFile
  // would pick an unrelated string. Such values are reported as genericException.
  int cause = (m_cause >= none && m_cause <= endOfFile) ? m_cause : genericException;
  CString text;
  CString name = m_strFileName.IsEmpty() ? CString(L"an unnamed file") : m_strFileName;
  AfxFormatString1(text, AFX_IDS_FILE_EXCEPTION_FIRST + cause, name);
  if (text.IsEmpty()) {
    CopyUnknown(error, maxChars);
    return FALSE;
  }
  return CopyText(text, error, maxChars);
}

// Folds many system codes into the few causes that have a message. The mapping loses detail, for
// example ERROR_FILE_EXISTS and ERROR_WRITE_PROTECT both give accessDenied, which is why records
// keep the raw code in m_lOsError as well.
int PASCAL CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return hardIO;
    default: return genericException;
  }
}

// ---------------------------------------------------------------- internet and automation

IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD error) : m_dwContext(0), m_dwError(error) {}

BOOL CInternetException::GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  CString text;
  LPWSTR buffer = nullptr;
  // WinINet's messages live in its own DLL, so that module is searched first and the system table
  // after it. If the DLL isn't loaded in the process, the module flag is dropped and only the
  // system table is searched.
  HMODULE wininet = GetModuleHandleW(L"wininet.dll");
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                               (wininet ? FORMAT_MESSAGE_FROM_HMODULE : 0) | FORMAT_MESSAGE_FROM_SYSTEM,
                           wininet, m_dwError, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  if (n && buffer) text = buffer;
  // FormatMessageW allocated this buffer with LocalAlloc. The text has already been copied, so it
  // can be released here.
  if (buffer) LocalFree(buffer);
  // System messages end in a line break. Removing it keeps a blank line from appearing before the
  // server response, and lets text made only of white space count as empty below.
  text.TrimRight();
  if (text.IsEmpty() && m_dwError) {
    // An error the system has no text for still names its number.
    CString code;
    code.Format(L"%lu", (unsigned long)m_dwError);
    AfxFormatString1(text, AFX_IDS_INTERNET_EXCEPTION, code);
  }
  if (!m_strResponse.IsEmpty()) {
    if (!text.IsEmpty()) text += L"\r\n";
    text += m_strResponse;
  }
  if (text.IsEmpty()) {
    CopyUnknown(error, maxChars);
    return FALSE;
  }
  return CopyText(text, error, maxChars);
}

IMPLEMENT_DYNAMIC(COleException, CException)

COleException::COleException(SCODE sc) : m_sc(sc) {}

BOOL COleException::GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  LPWSTR buffer = nullptr;
  CString text;
  // With the allocate flag the function writes a pointer into buffer, hence the cast of its
  // address. Ignoring inserts is needed because no arguments are passed for placeholders in the
  // message.
  if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, (DWORD)m_sc, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr) &&
      buffer) {
    text = buffer;
  } else {
    CString code;
    // A code without system text is shown as eight hex digits, zero-padded: 0x80040201 prints as
    // "0x80040201", and 5 as "0x00000005".
    code.Format(L"0x%08lX", (unsigned long)m_sc);
    AfxFormatString1(text, AFX_IDS_OLE_EXCEPTION, code);
  }
  if (buffer) LocalFree(buffer);
  return CopyText(text, error, maxChars);
}

// Maps a record to a status code for callers that report by SCODE. A null record means no failure
// and gives S_OK; a kind not tested here, such as a file or internet record, becomes E_UNEXPECTED.
SCODE PASCAL COleException::Process(const CException* e) {
  if (!e) return S_OK;
  if (e->IsKindOf(RUNTIME_CLASS(COleException))) return static_cast<const COleException*>(e)->m_sc;
  if (e->IsKindOf(RUNTIME_CLASS(COleDispatchException))) return static_cast<const COleDispatchException*>(e)->m_scError;
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
  if (e->IsKindOf(RUNTIME_CLASS(CInvalidArgException))) return E_INVALIDARG;
  if (e->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return E_NOTIMPL;
  return E_UNEXPECTED;
}

IMPLEMENT_DYNAMIC(COleDispatchException, CException)

COleDispatchException::COleDispatchException(LPCWSTR description, UINT helpId, WORD code)
    : m_wCode(code), m_scError(code ? 0 : DISP_E_EXCEPTION), m_strDescription(description), m_dwHelpContext(helpId) {}

BOOL COleDispatchException::GetErrorMessage(LPWSTR error, UINT maxChars, PUINT helpContext) const {
  // The help context is handed out before the description is checked, so a caller gets it even
  // when the result is FALSE.
  if (helpContext) *helpContext = m_dwHelpContext;
  if (m_strDescription.IsEmpty()) {
    CopyUnknown(error, maxChars);
    return FALSE;
  }
  return CopyText(m_strDescription, error, maxChars);
}

// ---------------------------------------------------------------- the last error

CException* AFXAPI AfxGetLastException() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  return ts ? ts->m_pLastException : nullptr;
}

void AFXAPI AfxClearLastException() {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  if (!ts || !ts->m_pLastException) return;
  CException* e = ts->m_pLastException;
  // The slot is emptied before the record is deleted, so nothing that runs during deletion can
  // reach the dying record through it.
  ts->m_pLastException = nullptr;
  e->Delete();
}

namespace {
// Set while a record is traced: a failure inside the trace records without
// tracing again.
thread_local bool t_recording = false;

// Out of memory: one record kept aside, so that recording it needs no memory.
CMemoryException* SpareMemoryException() {
  static CMemoryException spare(FALSE);
  return &spare;
}
}  // namespace

// Takes ownership of e: it stays valid until another record replaces it or the slot is cleared, so
// callers must not delete it or hold the pointer across calls that may fail.
void AFXAPI AfxRecordException(CException* e) {
  if (!e) return;
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  // Building the text may itself fail and come back into this function. The flag makes that inner
  // call store its record without tracing, which stops the recursion; the outer call then replaces
  // the inner record with e.
  if (!t_recording) {
    t_recording = true;
    WCHAR text[512];
    e->GetErrorMessage(text, 512, nullptr);
    AfxTrace(L"MfcLayer: %hs recorded: %s\n", e->GetRuntimeClass()->m_lpszClassName, text);
    t_recording = false;
  }
  // With no thread state there is nowhere to keep the record, so it is disposed of at once and the
  // trace is its only sign.
  if (!ts) {
    e->Delete();
    return;
  }
  // Recording the same object again must not delete it. This happens when memory runs out twice in
  // a row, since both calls pass the one spare record.
  if (ts->m_pLastException && ts->m_pLastException != e) {
    CException* old = ts->m_pLastException;
    ts->m_pLastException = nullptr;
    old->Delete();
  }
  ts->m_pLastException = e;
}

void AFXAPI AfxThrowMemoryException() { AfxRecordException(SpareMemoryException()); }
void AFXAPI AfxThrowResourceException() { AfxRecordException(new CResourceException()); }
void AFXAPI AfxThrowInvalidArgException() { AfxRecordException(new CInvalidArgException()); }
void AFXAPI AfxThrowNotSupportedException() { AfxRecordException(new CNotSupportedException()); }
void AFXAPI AfxThrowUserException() { AfxRecordException(new CUserException()); }
void AFXAPI AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName) {
  AfxRecordException(new CFileException(cause, osError, fileName));
}
void AFXAPI AfxThrowOleException(SCODE sc) { AfxRecordException(new COleException(sc)); }
void AFXAPI AfxThrowOleDispatchException(WORD code, LPCWSTR description, UINT helpId) {
  AfxRecordException(new COleDispatchException(description, helpId, code));
}

void AFXAPI AfxThrowInternetException(DWORD_PTR context, DWORD error) {
  // The last error is read before anything is allocated, because a later call could overwrite it.
  if (error == 0) error = GetLastError();
  auto* e = new CInternetException(error);
  e->m_dwContext = context;
  // The server's own answer tells what it refused.
  if (error == ERROR_INTERNET_EXTENDED_ERROR || error == ERROR_INTERNET_LOGIN_FAILURE) {
    DWORD code = 0, length = 0;
    // The first call passes no buffer and only asks for the length, which excludes the terminator.
    // For a 20-character response the second call gets size 21 and sets size to 20, the length
    // given to ReleaseBuffer.
    InternetGetLastResponseInfoW(&code, nullptr, &length);
    if (length) {
      CString response;
      DWORD size = length + 1;
      if (InternetGetLastResponseInfoW(&code, response.GetBuffer((int)size), &size)) response.ReleaseBuffer((int)size);
      else response.ReleaseBuffer(0);
      response.Trim();
      e->m_strResponse = response;
    }
  }
  AfxRecordException(e);
}
