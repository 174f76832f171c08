// CFile over a system file handle and CStdioFile over a runtime stream.
#pragma once
#include <stdio.h>
#include "exceptions.h"

class AFX_API CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE file);
  // Opens at once; a failure records a file error and leaves the object closed.
  CFile(LPCWSTR fileName, UINT openFlags);
  ~CFile() override;

  // FALSE on failure; the error is written to error when given, else recorded.
  virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
  // Counts are bytes. Read answers the bytes read (0 at the end or on error).
  virtual UINT Read(void* buffer, UINT count);
  // FALSE (file error recorded) when not all was written.
  virtual BOOL Write(const void* buffer, UINT count);
  // The new position; (ULONGLONG)-1 on error.
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual BOOL SetLength(ULONGLONG length);
  virtual ULONGLONG GetPosition() const;
  virtual BOOL Flush();
  virtual void Close();
  // Closes without reporting errors.
  virtual void Abort();

  virtual CString GetFilePath() const { return m_strFileName; }
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual void SetFilePath(LPCWSTR newName) { m_strFileName = newName; }

  static BOOL PASCAL Remove(LPCWSTR fileName);
  static BOOL PASCAL Rename(LPCWSTR oldName, LPCWSTR newName);

  operator HANDLE() const { return m_hFile; }

  HANDLE m_hFile;

 protected:
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
};

// Text lines: in text mode bytes in the ANSI code page, in binary mode UTF-16
// little-endian units. Read, Write and Seek work on the same stream.
class AFX_API CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile();
  explicit CStdioFile(FILE* stream);
  CStdioFile(LPCWSTR fileName, UINT openFlags);
  ~CStdioFile() override;

  BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  BOOL Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetLength() const override;
  ULONGLONG GetPosition() const override;
  BOOL Flush() override;
  void Close() override;
  void Abort() override;

  // One line without its line feed (and carriage return); FALSE at the end.
  virtual BOOL ReadString(CString& line);
  // Up to maxChars - 1 characters of a line, keeping its line feed; null at the end.
  virtual LPWSTR ReadString(LPWSTR buffer, UINT maxChars);
  virtual BOOL WriteString(LPCWSTR text);

  FILE* m_pStream;

 protected:
  BOOL m_bText;
};
