// The MaxPlus adaptor plug-in NxdSCMAdpMaxPlus320U.dll: the adaptor object,
// which is also the session with the content server, its operations and the
// map files that tie local files to the server's contents.
//
// A local folder mirrors a category: the working folder stands for the
// site, the category path A/B for its folder A\B, and the map file
// "Nxd_MAXPlus.nxd" of each folder names the contents of its files.
#pragma once
#include "NxdScmAdp.h"
#include "ScmResourceScope.h"
#include "MaxPlusSession.h"
#include "MaxPlusText.h"

class CNxdScmAdpMaxPlus : public CNxdScmAdp, public CMaxPlusSession {
 public:
  CNxdScmAdpMaxPlus();
  ~CNxdScmAdpMaxPlus() override;

  int RunClient(const wchar_t* clientProgram, CString* message) override;
  int Initialize() override;
  int GetLatestVersion(CStringArray* paths, CString* message) override;
  int GetCheckedOutFiles(CStringArray* paths) override;
  int CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int UndoCheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ) override;
  int IsCheckedOut(CString path, int onlyUser) override;
  int IsInSourceControl(CString path, CString* message) override;
  int GetFileState(CString path, CString* message) override;
  int GetFileAttribute(const wchar_t* path, int value) override;
  int GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                      int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                      int* showHistory, int* showDifferences) override;

  // The working folder (setting WORK_DIR): the fifth string of the base.
  CString& WorkingFolder() { return AdaptorText[4]; }
  const CString& WorkingFolder() const { return AdaptorText[4]; }
  // The settings with the working folder.
  int ReadSettings() { return CMaxPlusSession::ReadSettings(&WorkingFolder()); }
  int WriteSettings() { return CMaxPlusSession::WriteSettings(WorkingFolder()); }

  // The path's server path below the working folder.
  CString ServerPath(LPCWSTR path) const;
  // 1 when the current login holds the path's lock; other logins' locks of
  // the path are appended to messages.
  int IsCheckedOutByMe(LPCWSTR path, CString* messages);
  // Adds the path to LockedList as the current login's (when it is not
  // there), or removes its first entry. 1.
  int RecordCheckOut(LPCWSTR path, int remove);
  // From the map file of the path's folder: 1 when it could be read.
  int LookupContent(LPCWSTR path, CString* contentId, CString* version);
  int GetFolderCategory(LPCWSTR path, CString* categoryId);
  // Rewrites the content lines of the folder's map file from the server.
  int RefreshMapFile(LPCWSTR path);
  // Locks the content on the server and fetches it into the path.
  int CheckOutContent(LPCWSTR path);
  // Announces the check-in and uploads the file: 1 when the server took it.
  int CheckInContent(LPCWSTR path, LPCWSTR comment);

 protected:
  BOOL PromptLogin() override;

 private:
  // "<what> <path> failed: <LastError>\r\n" into message.
  void NoteFailure(CString* message, LPCWSTR what, LPCWSTR path) const;
  int AddOne(LPCWSTR path);
};

// The adaptor constructed last; the dialogs reach it here.
extern CNxdScmAdpMaxPlus* g_pMaxPlusAdaptor;

// The plug-in's module (its resources) and a scope that makes them current.
HINSTANCE MaxPlusModule();
class CMaxPlusResources : public CScmResourceScope {
 public:
  CMaxPlusResources() : CScmResourceScope(MaxPlusModule()) {}
};
