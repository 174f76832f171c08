// Moving and copying one file of a drop between two group folders.
#include "NxdFileMover.h"

#include <qz/QzBaseLib.h>

#include <vector>

#include "NxdProjectItems.h"
#include "NxdShellUtil.h"

namespace {

// Carries a dropped file, alone or with its companion, into another folder in stages that can each
// stop without harm to the source. A drop works out the destination, refuses a file dropped on
// itself, and asks the host before replacing. The copy then goes through a claimed temporary name,
// a byte comparison and a rename, and only after that is the source of a move handed over or
// deleted. The outcome beyond the result code stays in the mover's members until the next drop, so
// callers read it before reusing the object. This constant is the block size of the comparison.
const DWORD kCopyBlock = 64 * 1024;

CString FullPath(LPCWSTR path) {
  wchar_t full[MAX_PATH * 2] = {0};
  DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  // When the buffer is too small the call returns the size it needs, so n is tested against the
  // 520 characters as well as against 0. In both cases the path is used as given.
  return n > 0 && n < MAX_PATH * 2 ? CString(full) : CString(path);
}

// Whether the two files hold the same bytes.
BOOL SameContents(LPCWSTR a, LPCWSTR b) {
  HANDLE fa = ::CreateFileW(a, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (fa == INVALID_HANDLE_VALUE) return FALSE;
  HANDLE fb = ::CreateFileW(b, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (fb == INVALID_HANDLE_VALUE) {
    ::CloseHandle(fa);
    return FALSE;
  }
  BOOL same = TRUE;
  std::vector<char> ba(kCopyBlock), bb(kCopyBlock);
  for (;;) {
    DWORD na = 0, nb = 0;
    // A failed read counts as a difference, so a copy that can't be read back is not accepted.
    // Unequal lengths show up as na != nb: with files of 70000 and 65536 bytes the second round
    // reads 4464 against 0.
    if (!::ReadFile(fa, ba.data(), kCopyBlock, &na, nullptr) || !::ReadFile(fb, bb.data(), kCopyBlock, &nb, nullptr) ||
        na != nb || memcmp(ba.data(), bb.data(), na) != 0) {
      same = FALSE;
      break;
    }
    // Both reads gave 0 bytes here, so the files ended together; two empty files are equal.
    if (na == 0) break;
  }
  ::CloseHandle(fa);
  ::CloseHandle(fb);
  return same;
}

// Claims a name for the copy beside the destination: the file is made
// empty here, so that whatever the copy leaves there is this mover's own.
// Empty when no free name was found.
CString TemporaryBeside(const CString& destination) {
  CString base = destination + L".nxdcopy";
  CString name = base;
  for (int i = 1; i <= 1000; ++i) {
    // CREATE_NEW tests and claims the name in one step, so two movers can't get the same one. For
    // "a.xml" the tries run from "a.xml.nxdcopy" through "a.xml.nxdcopy1" up to
    // "a.xml.nxdcopy999".
    HANDLE h = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return name;
    }
    // Only a taken name is worth another try; an error such as a missing folder ends the search at
    // once.
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
    name.Format(L"%s%d", (LPCWSTR)base, i);
  }
  return CString();
}

}  // namespace

CString NxdFileMover::Destination(LPCWSTR folder, LPCWSTR source) {
  CString path(source);
  int slash = path.ReverseFind(L'\\');
  int other = path.ReverseFind(L'/');
  if (other > slash) slash = other;
  // Without a separator slash is -1, so Mid(0) takes the whole source. With both kinds the later
  // one counts: "C:\a/b.xml" gives "b.xml".
  return NxdWithBackslash(CString(folder)) + path.Mid(slash + 1);
}

BOOL NxdFileMover::SamePath(LPCWSTR a, LPCWSTR b) { return FullPath(a).CompareNoCase(FullPath(b)) == 0; }

void NxdFileMover::PrintFailure(LPCWSTR format, DWORD error, LPCWSTR first, LPCWSTR second) {
  if (!m_pHost) return;
  CString line;
  line.Format(format, QzSysErrorStr(error).GetString(), first, second);
  m_pHost->PrintLine(line);
}

int NxdFileMover::CopyVerified(LPCWSTR source, LPCWSTR destination, BOOL overwrite) {
  const LPCWSTR kFailure = L"Fail to copy file:%s, src=%s, dest=%s\n";
  if (!NxdFileExists(source)) {
    PrintFailure(kFailure, ERROR_FILE_NOT_FOUND, source, destination);
    return 0;
  }
  DWORD target = ::GetFileAttributesW(destination);
  if (target != INVALID_FILE_ATTRIBUTES) {
    // An existing destination is replaced only when asked, and never when
    // it is read only or a folder.
    DWORD error = !overwrite ? ERROR_FILE_EXISTS
                  : (target & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ? ERROR_ACCESS_DENIED
                                                                                      : 0;
    if (error) {
      PrintFailure(kFailure, error, source, destination);
      return 0;
    }
  }
  CString temporary = TemporaryBeside(destination);
  if (temporary.IsEmpty()) {
    PrintFailure(kFailure, ::GetLastError() ? ::GetLastError() : ERROR_FILE_EXISTS, source, destination);
    return 0;
  }
  // Over the claimed (empty) file only.
  if (!::CopyFileW(source, temporary, FALSE)) {
    // The error is saved first because DeleteFileW may overwrite it before it is printed.
    DWORD error = ::GetLastError();
    ::DeleteFileW(temporary);
    PrintFailure(kFailure, error, source, destination);
    return 0;
  }
  ::SetFileAttributesW(temporary, ::GetFileAttributesW(temporary) & ~FILE_ATTRIBUTE_READONLY);
  if (!SameContents(source, temporary)) {
    ::DeleteFileW(temporary);
    PrintFailure(kFailure, ERROR_WRITE_FAULT, source, destination);
    return 0;
  }
  // Both names are in one folder, so this is a rename and not a second copy. Without the replace
  // flag it fails if a file has appeared at the destination since the check above.
  if (!::MoveFileExW(temporary, destination, overwrite ? MOVEFILE_REPLACE_EXISTING : 0)) {
    DWORD error = ::GetLastError();
    ::DeleteFileW(temporary);
    PrintFailure(kFailure, error, source, destination);
    return 0;
  }
  return 1;
}

int NxdFileMover::RemoveSource(LPCWSTR source) {
  const int taken = m_pHost ? m_pHost->TakeOverSource(source) : INxdFileDropHost::kSourceNotTaken;
  if (taken == INxdFileDropHost::kSourceTaken) return 1;
  if (taken == INxdFileDropHost::kSourceFailed) {
    PrintFailure(L"Fail to remove file:%s, dest=%s\n", ERROR_ACCESS_DENIED, source, L"");
    return 0;
  }
  if (::DeleteFileW(source)) return 1;
  PrintFailure(L"Fail to remove file:%s, dest=%s\n", ::GetLastError(), source, L"");
  return 0;
}

int NxdFileMover::Drop(const NxdFileDrop& drop) {
  m_bReplaced = FALSE;
  m_bSourceKept = FALSE;
  m_strDestination = Destination(drop.folder, drop.source);
  // Two groups on one folder: the file is already there, and a move would
  // delete the only copy.
  if (SamePath(drop.source, m_strDestination)) return kDropRefused;
  BOOL exists = ::GetFileAttributesW(m_strDestination) != INVALID_FILE_ATTRIBUTES;
  // With replace FALSE nobody is asked: CopyVerified gets overwrite FALSE, prints
  // ERROR_FILE_EXISTS, and the drop ends as kDropFailed instead of kDropRefused.
  if (exists && drop.replace) {
    if (!m_pHost || !m_pHost->ConfirmReplace(m_strDestination)) return kDropRefused;
    m_pHost->BeforeReplace(drop.source);
  }
  if (!CopyVerified(drop.source, m_strDestination, exists && drop.replace)) return kDropFailed;
  m_bReplaced = exists;
  // A source that can't be removed doesn't undo the drop, because the copy is already in place.
  if (drop.move && !RemoveSource(drop.source)) m_bSourceKept = TRUE;
  return kDropDone;
}

int NxdFileMover::DropPair(const NxdFileDrop& drop, const NxdFileDrop& companion) {
  m_bReplaced = FALSE;
  m_bSourceKept = FALSE;
  m_strDestination = Destination(drop.folder, drop.source);
  const CString second = Destination(companion.folder, companion.source);
  if (SamePath(drop.source, m_strDestination)) return kDropRefused;
  // Both questions before anything is written.
  const BOOL exists = NxdFileExists(m_strDestination);
  if (exists && (!m_pHost || !m_pHost->ConfirmReplace(m_strDestination))) return kDropRefused;
  // A companion already in the target folder is neither copied nor removed, since source and
  // destination are the same file.
  const BOOL companionHere = SamePath(companion.source, second);
  const BOOL secondExists = !companionHere && ::GetFileAttributesW(second) != INVALID_FILE_ATTRIBUTES;
  // Equal bytes need neither question nor copy, yet a move still removes the companion's source at
  // the end.
  const BOOL secondSame = secondExists && SameContents(companion.source, second);
  if (secondExists && !secondSame && (!m_pHost || !m_pHost->ConfirmReplace(second))) return kDropRefused;
  // The host can't be null here: with exists set, the question above returned when there was none.
  if (exists) m_pHost->BeforeReplace(drop.source);
  // The companion first: a failed main copy then takes back only what this
  // drop made.
  const BOOL copySecond = !companionHere && !secondSame;
  if (copySecond && !CopyVerified(companion.source, second, secondExists)) return kDropFailed;
  if (!CopyVerified(drop.source, m_strDestination, exists)) {
    // Only a companion that was absent before this drop is deleted; one that already stood there
    // stays.
    if (copySecond && !secondExists) ::DeleteFileW(second);
    return kDropFailed;
  }
  m_bReplaced = exists;
  if (drop.move && !RemoveSource(drop.source)) m_bSourceKept = TRUE;
  // A form left behind keeps the script it names.
  if (companion.move && !companionHere && !m_bSourceKept && !RemoveSource(companion.source)) m_bSourceKept = TRUE;
  return kDropDone;
}
