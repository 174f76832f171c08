// Cabinets made in tests with the system's cabinet compressor (FCI).
#pragma once
#include <windows.h>
#include <fcntl.h>
#include <fci.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace cab {
// Supplies the callbacks that FCI needs for memory, files and temporary names, and uses them in
// Make to pack a list of files into one cabinet. The file callbacks pass C runtime descriptors
// through FCI as its handles. Make creates the context, adds the files, flushes and destroys the
// context.
inline FNFCIALLOC(Alloc) { return malloc(cb); }
inline FNFCIFREE(Free) { free(memory); }
inline FNFCIOPEN(Open) {
  int fd = _open(pszFile, oflag | _O_BINARY, pmode);
  // FCI learns the reason of a failure only through err.
  if (fd < 0) *err = errno;
  return fd;
}
inline FNFCIREAD(Read) { return (UINT)_read((int)hf, memory, cb); }
inline FNFCIWRITE(Write) { return (UINT)_write((int)hf, memory, cb); }
inline FNFCICLOSE(Close) { return _close((int)hf); }
inline FNFCISEEK(Seek) { return _lseek((int)hf, dist, seektype); }
inline FNFCIDELETE(Delete) { return remove(pszFile); }
inline FNFCIFILEPLACED(Placed) { return 0; }
inline FNFCIGETTEMPFILE(TempFile) {
  char tmp[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  if (!GetTempFileNameA(tmp, "fci", 0, name)) return FALSE;
  // GetTempFileNameA has already created the file, but FCI wants to create it itself, so only the
  // name is kept.
  DeleteFileA(name);
  lstrcpynA(pszTempName, name, cbTempName);
  return TRUE;
}
inline FNFCIGETNEXTCABINET(NextCab) { return TRUE; }
inline FNFCISTATUS(Status) { return 0; }
inline FNFCIGETOPENINFO(OpenInfo) {
  *pdate = 0x5021;
  *ptime = 0;
  *pattribs = _A_NORMAL;
  // FCI reads the source through this descriptor and closes it with Close.
  return _open(pszName, _O_RDONLY | _O_BINARY);
}

// Makes folder\name.cab holding each (source file, name in the cabinet).
inline bool Make(const std::string& folder, const char* name, const std::vector<std::pair<std::string, std::string>>& files) {
  ERF erf = {};
  CCAB ccab = {};
  // The largest signed 32-bit size, so that test data is not split over several cabinets.
  ccab.cb = 0x7FFFFFFF;
  ccab.cbFolderThresh = 0x7FFFFFFF;
  lstrcpyA(ccab.szCab, name);
  // FCI joins path and name as they are, so folder has to end with a backslash.
  lstrcpyA(ccab.szCabPath, folder.c_str());
  HFCI fci = FCICreate(&erf, Placed, Alloc, Free, Open, Read, Write, Close, Seek, Delete, TempFile, &ccab, nullptr);
  if (!fci) return false;
  // After the first failure the remaining calls are skipped, but the context is still destroyed.
  bool ok = true;
  for (const auto& f : files)
    ok = ok && FCIAddFile(fci, (char*)f.first.c_str(), (char*)f.second.c_str(), FALSE, NextCab, Status, OpenInfo,
                          tcompTYPE_MSZIP);
  ok = ok && FCIFlushCabinet(fci, FALSE, NextCab, Status);
  FCIDestroy(fci);
  return ok;
}
}  // namespace cab
