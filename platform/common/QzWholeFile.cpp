// Writing a file whole.
#include "QzWholeFile.h"

#include <qz/QzFile.h>

#include <algorithm>

namespace {

CString FolderOf(const CString& path) {
  // Either separator counts, and the last one is kept. A bare file name gives an empty folder, for
  // which the caller uses the current directory.
  int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return slash >= 0 ? path.Left(slash + 1) : CString();
}

}  // namespace

BOOL QzWriteFileWhole(LPCWSTR path, const Qz_Buffer& bytes, BOOL replace) {
  CString folder = FolderOf(path);
  // An early exit only: without the replace flag the move below also refuses a file that appears
  // after this test.
  if (!replace && Qz_File::IsExist(path)) {
    ::SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  wchar_t temp[MAX_PATH + 1] = {};
  // Creates the empty file as well as its name, so from here on a failure has to delete it.
  if (!::GetTempFileNameW(folder.IsEmpty() ? L"." : (LPCWSTR)folder, L"nxd", 0, temp)) return FALSE;
  HANDLE file = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  BOOL ok = file != INVALID_HANDLE_VALUE;
  DWORD written = 0;
  if (ok && bytes.GetLength() > 0)
    ok = ::WriteFile(file, bytes.GetData(), (DWORD)bytes.GetLength(), &written, nullptr) &&
         written == (DWORD)bytes.GetLength();
  if (ok) ok = ::FlushFileBuffers(file);
  // The handle shares nothing, so the file must be closed before it can be renamed or deleted.
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  if (ok) ok = ::MoveFileExW(temp, path, MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0));
  if (!ok) {
    // Saved first, because deleting the temporary file can change the last error.
    DWORD error = ::GetLastError();
    ::DeleteFileW(temp);
    ::SetLastError(error);
  }
  return ok;
}
