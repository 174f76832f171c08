// File access, paths and folders (QzClassLib320U).
#pragma once

#include <qz/QzBaseLib.h>
#include <qz/QzClassExport.h>

// ---------------------------------------------------------------------------
// File access
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_File {
 public:
  enum {
    modeRead = 0x1,
    modeWrite = 0x2,
    modeAppend = 0x10,
    modeTruncate = 0x20,
    modeText = 0x100,
    modeBinary = 0x200,
    modeCreate = 0x1000
  };
  // Kinds of a resolved path.
  enum { pathUnresolved = -1, pathLocal = 0, pathUrl = 1, pathHttp = 2, pathFtp = 3 };

  Qz_File();
  virtual ~Qz_File();

  // The process's current directory, kept in the object; null on failure.
  virtual const wchar_t* GetCurrentDir();
  // Resolves a path ("file://" prefix, "/" as "\", relative paths against
  // the current directory); kind receives its kind. Local paths must exist.
  // Answers 0 or -1.
  virtual int ResolvePath(const wchar_t* text, Qz_WString& out, int& kind);
  // Answers 0 when opened, 1 when opened read-only after a refusal (only
  // with retryReadOnly), -1 on failure with the error kept.
  virtual int Open(const wchar_t* path, UINT flags, int retryReadOnly);
  // Modes: "r" read; "w" write, create, truncate; "a" write, append,
  // create; "+" read and write; "t" text; "b" binary. Answers 0 or -1.
  virtual int Open(const wchar_t* path, const wchar_t* mode);
  virtual int Close();
  // Writes and flushes; answers the count or -1.
  virtual int Write(const void* buffer, int count, DWORD timeoutMs = INFINITE);
  // Reads up to count bytes, sets count to the bytes read and writes a zero
  // byte after them (the buffer has room for count + 1 bytes).
  virtual int Read(void* buffer, int& count);
  // The new position, -1 when not open or on failure.
  virtual LONGLONG Seek(LONGLONG distance, DWORD method);
  // Keeps the system's last error and answers -1.
  virtual int _file_error();
  // Size in bytes, 0 when not open.
  virtual LONGLONG GetSize();
  // The last-write time of the open file (or of handle) in local time.
  virtual int GetFileTime(FILETIME* localTime, HANDLE handle = nullptr);

  // Sets the end of the file at the current position; answers 1 or 0.
  int Cut();
  int IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  HANDLE GetHandle() const { return m_hFile; }
  DWORD GetError() const { return m_dwError; }
  const Qz_WString& GetPath() const { return m_strPath; }
  int GetPathKind() const { return m_nPathKind; }

  // The whole file into out; 0 for an empty file (out unchanged), -1 with
  // the reason as narrow text in out.
  static int ReadFile(const wchar_t* path, Qz_Buffer& out);
  // The same, and the last-write time (UTC) of the file the bytes came from
  // (also for an empty file); one open, one read, one close.
  static int ReadFile(const wchar_t* path, Qz_Buffer& out, FILETIME* lastWriteUtc);
  // Writes the bytes unchanged (cp is not used for bytes). The bytes go to a
  // temporary file in the same folder, which then replaces the target.
  // Answers the byte count or -1 with the system's error kept.
  static int WriteFile(const wchar_t* path, const Qz_Buffer& data, UINT cp = 0);
  // Writes text: 0 the ANSI code page, 65001 UTF-8 without a byte-order mark,
  // 1200 FF FE + UTF-16LE, 1201 FE FF + UTF-16BE, others that code page.
  static int WriteFile(const wchar_t* path, const wchar_t* text, int len = -1, UINT cp = 0);
  // Clears the read-only attribute first; answers 1 or 0.
  static int Delete(const wchar_t* path);
  // Whether the file can be opened for reading with read and write sharing.
  static int IsExist(const wchar_t* path);
  // Its size, 0 when it cannot be opened.
  static int GetFileSize(const wchar_t* path);
  // The last-write time in local time; answers 1 or 0.
  static int GetFileTime(const wchar_t* path, FILETIME* lastWrite);

 private:
  Qz_File(const Qz_File&) = delete;
  Qz_File& operator=(const Qz_File&) = delete;
  static int ModeToFlags(const wchar_t* mode, UINT& flags);

  HANDLE m_hFile;
  DWORD m_dwError;
  Qz_WString m_strPath;
  Qz_WString m_strCurDir;
  DWORD m_dwAccess;
  DWORD m_dwShare;
  DWORD m_dwCreation;
  int m_nPathKind;
};

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// A path split into drive ("C:" or "\\server\share"), directory (with its
// final "\"), title and extension (without the dot). "/" is read as "\".
// Names may hold blanks, dots and any letters; the extension is what follows
// the last dot of the last component.
class QZCLASS_API Qz_Path {
 public:
  explicit Qz_Path(const wchar_t* path = nullptr);

  void Set(const wchar_t* path);
  // The parts joined as they are.
  Qz_WString GetFullPath() const;
  // The parts joined with "." and ".." resolved textually (".." never climbs
  // above the drive or the root) and doubled separators made single.
  Qz_WString GetNormalPath() const;

  const Qz_WString& GetDrive() const { return m_drive; }
  const Qz_WString& GetDir() const { return m_dir; }
  // Drive and directory without the final "\" ("C:\a\b.x" gives "C:\a").
  Qz_WString GetPurePath() const;
  // Title, and "." with the extension when there is one.
  Qz_WString GetFileName() const;
  const Qz_WString& GetFileTitle() const { return m_title; }
  const Qz_WString& GetExt() const { return m_ext; }

  // "C", "C:", "C:\" and "\\server\share" name a drive; "" removes it.
  void SetDrive(const wchar_t* drive);
  // The directory; a final "\" is added. A drive in front of it replaces
  // the drive.
  void SetPath(const wchar_t* dir);
  // The whole last component; a folder part in front of it is added to the
  // directory.
  void SetFileName(const wchar_t* name);
  // Keeps the extension.
  void SetFileTitle(const wchar_t* title);
  // With or without its dot; "" removes the extension.
  void SetExt(const wchar_t* ext);

 private:
  void SplitName(const wchar_t* name, int n);

  Qz_WString m_drive;
  Qz_WString m_dir;
  Qz_WString m_title;
  Qz_WString m_ext;
  int m_dot;  // the last component ends in a dot with nothing after it
};

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

class QZCLASS_API Qz_Dir {
 public:
  // Appends the names of the files in folder (no folders, hidden and system
  // files included), sorted by name without case. The filter: null or empty
  // for every file; with "*" or "?", wildcard patterns separated by ";";
  // otherwise extensions separated by ";" (without dots, case ignored).
  // Answers the number of names appended, or -1 when the folder cannot be
  // listed (the system's error kept). Sub-folders, and links or junctions
  // to folders, are neither listed nor entered. Long paths work.
  static int GetList(const wchar_t* folder, Qz_WStrList& out, const wchar_t* filter = nullptr);
  static int GetFileList(const wchar_t* folder, Qz_WStrList& out, const wchar_t* pattern = nullptr);
  // Whether path names an existing folder.
  static int IsExist(const wchar_t* path);
  static int IsDir(const wchar_t* path);
  // "X:\...", "X:/...", "\\..." and a leading "\" or "/".
  static int Is_FullPath(const wchar_t* path);
  // Creates the folder (with its missing parents when recursive); answers
  // 1 when the folder exists afterwards.
  static int MakeDir(const wchar_t* path, int recursive = 1);
};
