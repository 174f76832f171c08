// The ClearCase adaptor plug-in NxdSCMAdpCC320U.dll: the adaptor object, how
// ClearCase is found, its automation application (late-bound, by member
// name), the user's identity and the ownership tests that the editing
// operations share, and the starts of the ClearCase programs.
#pragma once
#include "NxdScmAdp.h"
#include "ScmAutomation.h"
#include "ScmResourceScope.h"

#include <vector>

// The provider list (HKEY_LOCAL_MACHINE) whose value "ClearCase" names the key
// holding "SCCServerPath".
inline constexpr wchar_t kCcProvidersKey[] = L"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";

// The folder of the ClearCase programs; FALSE when it cannot be found.
BOOL FindClearCaseFolder(CString* folder);
// A new application object; null when it cannot be created.
CScmDispatch CcCreateApplication();

class CNxdScmAdpCC : public CNxdScmAdp {
 public:
  CNxdScmAdpCC() = default;
  ~CNxdScmAdpCC() override;

  int SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) override;
  int RunClient(const wchar_t* clientProgram, CString* message) override;
  int Initialize() override;
  int GetLatestVersion(CStringArray* paths, CString* message) override;
  int GetCheckedOutFiles(CStringArray* paths) override;
  int CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int UndoCheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ) override;
  int RemoveFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) override;
  int DeleteFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) override;
  int ShowHistory(CString path, CString* message) override;
  int ShowVersionTree(CString path, CString* message) override;
  int ShowDifferences(CString path, CString* message) override;
  int IsCheckedOut(CString path, int onlyUser) override;
  int IsInSourceControl(CString path, CString* message) override;
  int GetFileState(CString path, CString* message) override;
  int GetFileAttribute(const wchar_t* path, int value) override;
  int GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                      int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                      int* showHistory, int* showDifferences) override;

  // The strings of the base, as this adaptor uses them.
  CString& ComputerName() { return AdaptorText[1]; }
  CString& CurrentUser() { return AdaptorText[2]; }
  CString& ClearCaseFolder() { return AdaptorText[5]; }
  CString ProgramPath(LPCWSTR program) { return ClearCasePath(ClearCaseFolder(), program); }
  static CString ClearCasePath(const CString& folder, LPCWSTR program);

  // Whether the path is checked out by this user (and computer). A failed
  // automation call answers 0 with its description added to message.
  // failed (may be null) gets the failed call's result, else S_OK.
  int IsCheckedOutHere(const CString& path, CString* message, int onlyUser, HRESULT* failed = nullptr);
  // The paths whose check-outs this user may check in or undo; 0 without
  // an application or paths.
  int CollectCheckedOutHere(const CStringArray& paths, CStringArray* out, int onlyUser);
  // Confirms before a check-in or undo that the check-out is this user's.
  int CanCheckIn(const CString& path, CString* message, int onlyUser);

  CScmDispatch ClearCaseApp;  // null until Initialize succeeds

 private:
  int CheckInOrUndo(CStringArray* paths, CString* message, int useCQ, int onlyUser, BOOL checkIn);
  int CheckInOne(const CString& path, const CString& comment, BOOL keepTime, int useCQ, int onlyUser,
                 CString* message);
  int UndoOne(const CString& path, BOOL keep, int useCQ, int onlyUser, CString* message);
  int AddWithDialogs(CStringArray* paths, CString* message, int checkedOut, int onePerFile);
  int AddWithAutomation(CStringArray* paths, CString* message, int checkedOut, int onePerFile);
  HRESULT AddUnderControlledFolder(const CString& path, const CString& folder, int checkedOut, int onePerFile,
                                   CStringArray* folders, CString* comment, BOOL* stop);
  HRESULT AddWithMkelem(const CString& path, const CString& folder, int checkedOut, int onePerFile,
                        CString* message, CString* comment);
  // Undoes this user's check-out before a removal, after the user agreed:
  // 1 go on, 2 refused, 0 the undo failed (a failed call's result in *hr).
  int ConfirmRemovalOfCheckOut(const CString& path, CString* message, int useCQ, int onlyUser, HRESULT* hr);
  int StartDetached(LPCWSTR program, const CString& path, LPCWSTR errorFormat, CString* message);
  // Checked out here afterwards, or not known (a failed call).
  BOOL StillCheckedOutHere(const CString& path, int onlyUser);
};

// Runs the program with the arguments (each quoted by the shared routine,
// the program the application name) and waits for it. 1 when it ended with
// exit code 0; else 0 with a line saying why added to message (may be null).
int CcRunProgram(const CString& programPath, const std::vector<CString>& args, CString* message,
                 BOOL window = FALSE);
// The comparison of the file with its predecessor ("cleartool diff").
int CcShowDifferences(const CString& clearCaseFolder, const CString& path, CString* message);

// The automation calls the adaptor makes, by role. Each answers the call's
// result; an answer without an object leaves *object null.
HRESULT CcObject(const CScmDispatch& from, LPCWSTR member, const CString& path, CScmDispatch* object);
HRESULT CcObject(const CScmDispatch& from, LPCWSTR member, CScmDispatch* object);
HRESULT CcFlag(const CScmDispatch& object, LPCWSTR member, BOOL* value);
// Version.CheckOut(state, comment, 0, 0, 0, keepTime); the checked-out file into *out (may be null).
HRESULT CcCheckOutVersion(const CScmDispatch& version, long state, LPCWSTR comment, long keepTime,
                          CScmDispatch* out = nullptr);
// CheckedOutFile.CheckIn(comment, 0, "", 1).
HRESULT CcCheckInFile(const CScmDispatch& file, LPCWSTR comment);
// The description of the last failed call (empty when it left none).
CString CcErrorText();

// The plug-in's module (its resources) and a scope that makes them current.
HINSTANCE CcModule();
class CCcResources : public CScmResourceScope {
 public:
  CCcResources() : CScmResourceScope(CcModule()) {}
};
