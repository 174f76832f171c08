// Whole-file reads of a known list of files, done ahead on a thread of their
// own while the caller works on the files read before: a project whose
// every form is read waits for the system's file calls of the next forms
// while it parses one.
#pragma once

#include <mfclayer.h>
#include <qz/QzBaseLib.h>

#include <memory>
#include <vector>

class NxdFileReadAhead {
 public:
  // Starts reading the files in order, never more than `ahead` of them
  // before the one taken last. Without a thread nothing is read ahead.
  explicit NxdFileReadAhead(const std::vector<CString>& paths, int ahead = 16);
  // Stops reading once the read under way is done.
  ~NxdFileReadAhead();

  // The next file's whole-file read when path is the next file of the list:
  // Qz_File::ReadFile's answer, bytes and time as that read gave them;
  // FALSE when path is not the next file (nothing is taken then) or its
  // read did not end within the time-out (it is skipped).
  BOOL Take(LPCWSTR path, int& result, Qz_Buffer& bytes, FILETIME* written);

 private:
  struct Slot {
    CString path;
    int result = -1;
    Qz_Buffer bytes;
    FILETIME written = {};
    bool done = false;
  };
  static unsigned __stdcall ThreadMain(void* self);
  void ReadAll();

  std::vector<Slot> m_slots;
  const int m_ahead;
  size_t m_next = 0;  // the next slot to take
  bool m_stop = false;
  CRITICAL_SECTION m_lock;
  CONDITION_VARIABLE m_changed;
  HANDLE m_thread = nullptr;

  NxdFileReadAhead(const NxdFileReadAhead&) = delete;
  NxdFileReadAhead& operator=(const NxdFileReadAhead&) = delete;
};

// While it lives, the whole-file reads of form loads on the thread that made
// it (NxdReadWholeFile) take their files from a read-ahead of these paths.
class NxdReadAheadScope {
 public:
  explicit NxdReadAheadScope(const std::vector<CString>& paths);
  ~NxdReadAheadScope();

 private:
  std::unique_ptr<NxdFileReadAhead> m_ahead;
  NxdFileReadAhead* m_outer;
  NxdReadAheadScope(const NxdReadAheadScope&) = delete;
  NxdReadAheadScope& operator=(const NxdReadAheadScope&) = delete;
};

// Qz_File::ReadFile of a whole file with its time, taken from the calling
// thread's read-ahead when it holds the file next.
int NxdReadWholeFile(LPCWSTR path, Qz_Buffer& bytes, FILETIME* written);
