// CArchive: buffered bytes over a CFile, numbers and texts. A failed read or
// write records a file error once, sets the failure flag and reads as zero.
#include "mfclayer/doc.h"
#include <algorithm>

// Passes bytes between a caller and a CFile through one buffer. When storing, the bytes before the
// current pointer wait to be written and the limit is the buffer's end. When loading, the limit is
// the end of the bytes last read, so both pointers start equal and the first Read fills the
// buffer. The text operators build on Put, Get and Read: a 32-bit character count, then the
// characters. A buffer passed in by the caller is used but not deleted.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_pFile(file),
      m_nMode(mode),
      m_nBufSize((UINT)std::max(bufferSize, 128)),
      m_bUserBuf(buffer != nullptr) {
  m_lpBufStart = buffer ? (BYTE*)buffer : new BYTE[m_nBufSize];
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = IsStoring() ? m_lpBufStart + m_nBufSize : m_lpBufStart;
}

CArchive::~CArchive() {
  if (m_pFile && !(m_nMode & bNoFlushOnDelete)) Close();
  Abort();
  if (!m_bUserBuf) delete[] m_lpBufStart;
}

void CArchive::Fail(int cause) {
  if (m_bFailed) return;
  m_bFailed = TRUE;
  CString path = m_pFile ? m_pFile->GetFilePath() : CString();
  AfxThrowFileException(cause, -1, path.IsEmpty() ? nullptr : (LPCWSTR)path);
}

void CArchive::Flush() {
  if (!IsStoring() || !m_pFile || m_lpBufCur == m_lpBufStart) return;
  if (!m_bFailed && !m_pFile->Write(m_lpBufStart, (UINT)(m_lpBufCur - m_lpBufStart))) Fail(CFileException::genericException);
  m_lpBufCur = m_lpBufStart;
}

void CArchive::Close() {
  if (!m_pFile) return;
  if (IsStoring()) Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() { m_pFile = nullptr; }

void CArchive::Write(const void* buffer, UINT count) {
  if (!IsStoring() || !m_pFile) {
    Fail(CFileException::genericException);
    return;
  }
  const BYTE* p = (const BYTE*)buffer;
  while (count > 0 && !m_bFailed) {
    UINT room = (UINT)(m_lpBufMax - m_lpBufCur);
    UINT n = std::min(room, count);
    memcpy(m_lpBufCur, p, n);
    m_lpBufCur += n;
    p += n;
    count -= n;
    // Flushing as soon as the buffer is full keeps room above zero for the next round. With 128
    // bytes, a write of 300 copies 128, 128 and 44, and the last 44 wait.
    if (m_lpBufCur == m_lpBufMax) Flush();
  }
}

BOOL CArchive::FillBuffer() {
  UINT got = m_pFile ? m_pFile->Read(m_lpBufStart, m_nBufSize) : 0;
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + got;
  return got > 0;
}

UINT CArchive::Read(void* buffer, UINT count) {
  if (!IsLoading() || !m_pFile) {
    Fail(CFileException::genericException);
    return 0;
  }
  BYTE* p = (BYTE*)buffer;
  UINT done = 0;
  while (done < count) {
    // A refill that brings nothing ends the loop. The short count is no failure yet; Get and
    // operator>> make it one.
    if (m_lpBufCur == m_lpBufMax && !FillBuffer()) break;
    UINT n = std::min((UINT)(m_lpBufMax - m_lpBufCur), count - done);
    memcpy(p + done, m_lpBufCur, n);
    m_lpBufCur += n;
    done += n;
  }
  return done;
}

CArchive& CArchive::Put(const void* p, UINT n) {
  Write(p, n);
  return *this;
}

CArchive& CArchive::Get(void* p, UINT n) {
  UINT got = m_bFailed ? 0 : Read(p, n);
  if (got < n) {
    // The part that was not read is cleared: 4 bytes wanted and 1 read zeroes the last 3.
    memset((BYTE*)p + got, 0, n - got);
    Fail(CFileException::endOfFile);
  }
  return *this;
}

CArchive& CArchive::operator<<(const CString& s) {
  DWORD length = (DWORD)s.GetLength();
  Put(&length, sizeof length);
  return Put((LPCWSTR)s, length * (UINT)sizeof(wchar_t));
}

CArchive& CArchive::operator>>(CString& s) {
  s.Empty();
  DWORD length = 0;
  Get(&length, sizeof length);
  if (m_bFailed || length == 0) return *this;
  // A count beyond the bytes that are left is a damaged file, not a request
  // for that much memory.
  ULONGLONG left = (ULONGLONG)(m_lpBufMax - m_lpBufCur);
  // The file's position is already past the buffered bytes, so those still unread are added to
  // what remains in the file.
  if (m_pFile) left += m_pFile->GetLength() - m_pFile->GetPosition();
  // The 64-bit product cannot wrap, and the second limit keeps the byte count below within a UINT.
  if ((ULONGLONG)length * sizeof(wchar_t) > left || length > (DWORD)INT_MAX / 2) {
    Fail(CFileException::endOfFile);
    return *this;
  }
  LPWSTR buffer = s.GetBuffer((int)length);
  UINT bytes = length * (UINT)sizeof(wchar_t);
  UINT got = Read(buffer, bytes);
  s.ReleaseBuffer(got == bytes ? (int)length : 0);
  if (got != bytes) Fail(CFileException::endOfFile);
  return *this;
}
