// Moving and copying one file of a drop between two group folders: the
// destination, the replace question, a copy that is checked before the
// source goes, and the removal of the source when moving.
//
// A copy is written under a temporary name in the target folder and only
// then put in place of the destination, so that a copy that fails leaves
// the destination and the source as they were. The source of a move is
// removed only after its copy was verified.
#pragma once
#include <mfclayer.h>

// What a drop asks its caller.
class INxdFileDropHost {
 public:
  virtual ~INxdFileDropHost() = default;
  // "The file %s already exists. ..."; TRUE on Yes.
  virtual BOOL ConfirmReplace(LPCWSTR destination) = 0;
  // Called after Yes, before the destination is replaced (the dragged item
  // is checked out first with source control).
  virtual void BeforeReplace(LPCWSTR source) = 0;
  // The source of a move: kSourceTaken when the caller took care of it
  // (removed it from source control), kSourceNotTaken lets the mover delete
  // the file, kSourceFailed keeps it (the caller's removal failed).
  virtual int TakeOverSource(LPCWSTR source) = 0;
  enum { kSourceNotTaken = 0, kSourceTaken = 1, kSourceFailed = -1 };
  // A line for the output pane.
  virtual void PrintLine(LPCWSTR line) = 0;
};

// One file of a drop.
struct NxdFileDrop {
  CString source;      // full path of the dragged file
  CString folder;      // the target folder (absolute; a trailing "\" optional)
  BOOL move = FALSE;   // remove the source after the copy
  BOOL replace = TRUE; // an existing destination: ask (TRUE) or leave it and fail (FALSE)
};

// What became of it.
enum NxdFileDropResult {
  kDropFailed = 0,   // nothing copied; the source is kept
  kDropDone = 1,     // copied (and, when moving, the source removed or handed over)
  kDropRefused = 2,  // nothing to do: the user said No, or the source is the destination
};

class NxdFileMover {
 public:
  explicit NxdFileMover(INxdFileDropHost* host) : m_pHost(host) {}

  // The destination of a file in a folder: the folder with the file's name
  // and extension.
  static CString Destination(LPCWSTR folder, LPCWSTR source);
  // Whether two paths name the same file (full paths, any case).
  static BOOL SamePath(LPCWSTR a, LPCWSTR b);

  // Copies (and when moving removes) one file. When it answers kDropDone,
  // Replaced() tells whether an existing file was replaced, Destination()
  // where the copy is, and SourceKept() whether a move had to keep its
  // source (its removal failed; printed).
  int Drop(const NxdFileDrop& drop);
  // A file with its companion (a form and its separate script): both are
  // copied before either source goes, so a move never leaves one behind. An
  // existing companion with other bytes is replaced only after the
  // question; No refuses the whole drop. Replaced(), Destination() and
  // SourceKept() tell of the main file (SourceKept also of the companion).
  int DropPair(const NxdFileDrop& drop, const NxdFileDrop& companion);
  BOOL Replaced() const { return m_bReplaced; }
  BOOL SourceKept() const { return m_bSourceKept; }
  const CString& LastDestination() const { return m_strDestination; }

  // The copy alone: written beside the destination under a temporary
  // name, compared with the source, then put in place. 1 copied, 0 not
  // (the failure printed: "Fail to copy file:%s, src=%s, dest=%s\n").
  int CopyVerified(LPCWSTR source, LPCWSTR destination, BOOL overwrite);

 private:
  void PrintFailure(LPCWSTR format, DWORD error, LPCWSTR first, LPCWSTR second);
  int RemoveSource(LPCWSTR source);

  INxdFileDropHost* m_pHost;
  BOOL m_bReplaced = FALSE;
  BOOL m_bSourceKept = FALSE;
  CString m_strDestination;
};
