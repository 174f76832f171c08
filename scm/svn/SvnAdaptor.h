// The Subversion adaptor plug-in NxdSCMAdpSVN320U.dll: the adaptor object
// with its settings and stored credentials, where svn.exe is, the state of
// one path, and the procedures for one item that the operations and the
// dialogs share. Everything runs svn.exe through the command runner.
#pragma once
#include "NxdScmAdp.h"
#include "ScmResourceScope.h"
#include "SvnCommand.h"
#include "SvnOutput.h"

// The adaptor's fixed settings key below HKEY_CURRENT_USER (the designer's
// RegistryKey is not used): LastUserName, LastPassWord (protected),
// LastRepository; per repository URL a sub-key with UserName and PassWord
// (protected), and below that "WorkDir" with one local folder per URL.
inline constexpr wchar_t kSvnSettingsKey[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\Nxd320U\\SVN\\Setting";
// Where the designer's system registers svn.exe (value "Path": the program or its folder).
inline constexpr wchar_t kSvnAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\svn.exe";
// The state of a path that svn gave no answer for: neither under version
// control nor outside it (IsInSourceControl's answer then, with the reason
// in its message).
inline constexpr int kSvnNoAnswer = -1;

class CNxdSCMAdpSVN : public CNxdScmAdp {
 public:
  CNxdSCMAdpSVN();
  ~CNxdSCMAdpSVN() override;

  int SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) override;
  int RunClient(const wchar_t* clientProgram, CString* message) override;
  int Initialize() override;
  int GetLatestVersion(CStringArray* paths, CString* message) override;
  int CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int UndoCheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ) override;
  int RemoveFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) override;
  int ShowHistory(CString path, CString* message) override;
  int ShowDifferences(CString path, CString* message) override;
  int IsCheckedOut(CString path, int onlyUser) override;
  int IsInSourceControl(CString path, CString* message) override;
  int GetFileState(CString path, CString* message) override;
  int GetFileAttribute(const wchar_t* path, int value) override;
  int GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                      int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                      int* showHistory, int* showDifferences) override;

  // Shows the working file against its copy at revision in the comparison
  // program: 1 shown, 2 cancelled or failed (message says why).
  virtual int ShowRevisionDifferences(CString path, CString* message, CString revision);

  // The Authentication dialog for path (its repository preset from svn
  // info): 1 with the three values tested, 0 cancelled.
  int Connect(LPCWSTR path, CString* user, CString* password, CString* repository);
  // Connect when a credential is missing, then stores them; FALSE cancelled.
  BOOL EnsureCredentials(LPCWSTR path);

  // svn info of path (no credentials): 1 read into record; 0 when svn
  // answered that path is not under version control; kSvnNoAnswer when svn
  // gave no such answer (it did not start or end, printed nothing readable
  // or another error), with the reason in failure (may be null).
  int GetInfo(LPCWSTR path, SvnInfoRecord* record, CString* failure = nullptr);
  int IsCheckedOutByUser(LPCWSTR path);
  // SvnStatusCodeOfOutput of svn status -v; 7 when svn did not start.
  int GetStatusCode(LPCWSTR path);

  // The procedures for one item: 1 done, 0 failed (output says why).
  int UpdateItem(LPCWSTR path, CString* output, LPCWSTR revision);
  int DiffWithHead(LPCWSTR path, CString* output);
  int CheckOutItem(LPCWSTR path, LPCWSTR commentFile, CString* output);
  int CommitItem(LPCWSTR path, LPCWSTR commentFile, CString* output);
  int UndoCheckOutItem(LPCWSTR path, CString* output);
  int AddItem(LPCWSTR path, CString* output);
  int RemoveItem(LPCWSTR path, CString* output, int force);
  int CheckOutInto(LPCWSTR url, LPCWSTR folder, CString* output);
  int ImportProject(LPCWSTR path, CString* output);
  // 1 shown, 0 failed, 2 cancelled.
  int CompareRevisions(LPCWSTR path, CString* output, LPCWSTR firstRevision, LPCWSTR secondRevision);
  // The folders above path that are not under source control, innermost
  // first; kSvnNoAnswer when svn gave no answer for one (failure says why).
  int CollectUnversionedParents(LPCWSTR path, CStringArray* folders, CString* failure);

  // svn.exe with the adaptor's credentials.
  SvnTool Tool() const;

  CString SvnExePath;         // full path of svn.exe (LocateSvn)
  CString SvnFolder;          // its folder as the registry gives it
  CString CurrentUser;        // the credentials of every command that carries them
  CString CurrentPassword;
  CString CurrentRepository;  // the repository (root) URL of the connection
  CStringArray StoredUserNames;  // the repositories with stored credentials, in parallel
  CStringArray StoredPasswords;
  CStringArray StoredRepositories;
  int ImportOffered = 0;  // the first AddToSourceControl has considered the import

 private:
  // Puts the repository's latest version of path in place of the file; the
  // file is kept aside meanwhile and restored when that fails. keepAside:
  // the aside copy stays (its name goes to *aside), else it is deleted.
  int ReplaceByLatest(LPCWSTR path, CString* output, LPCWSTR criticalFormat, BOOL keepAside, CString* aside);
  // One list operation (GetLatestVersion ... AddToSourceControl).
  int RunListOperation(int operation, CStringArray* paths, CString* message);
};

// The adaptor constructed last; the dialogs and the exports reach it here.
extern CNxdSCMAdpSVN* g_pSvnAdaptor;

// The plug-in's module (its resources) and a scope that makes them current.
HINSTANCE SvnModule();
class CSvnResources : public CScmResourceScope {
 public:
  CSvnResources() : CScmResourceScope(SvnModule()) {}
};

// The folder of svn.exe from the App Paths value "Path" (a program path is
// cut at its last backslash); sets SvnFolder and SvnExePath of the adaptor.
// 1 found, 0 not (nothing changes then).
int LocateSvn(CString* folder);

// Stored credentials of a repository: 1 when user and password are both
// non-empty. A password stored in the clear before is read as it stands.
int ReadRepositoryCredentials(LPCWSTR repository, CString* user, CString* password);
// Stores them for the repository and as the last ones (passwords
// protected); 0 when any of the three is empty.
int SaveCredentials(LPCWSTR repository, LPCWSTR user, LPCWSTR password);
// Lists the repository with the credentials: 1 listed; 0 with the reason in message.
int TestConnection(LPCWSTR user, LPCWSTR password, LPCWSTR repository, CString* message);

// The working folder mapped to url in the repository's "WorkDir" key, and
// the writing of one mapping.
CString ReadWorkingFolderMapping(LPCWSTR repository, LPCWSTR url);
int WriteWorkingFolderMapping(LPCWSTR repository, LPCWSTR url, LPCWSTR folder);

// Moves the file to the first free name "<path>_<n>" (n from 0): 1 with
// newPath set, 0 when it could not be moved.
int RenameAside(LPCWSTR path, CString* newPath);
// Writes the comment to "MessageFile" of the temporary-files folder (CR LF
// line ends, UTF-8, as svn is told); its path, or empty when it cannot be
// written. The caller deletes the file after the command.
CString WriteMessageFile(LPCWSTR comment);
// Whether the comment can be written to the message file whole; when not,
// the user is told (a message box) and message gets why.
BOOL SvnCommentCanBeWritten(LPCWSTR comment, CString* message);

// The toolkit theme of the plug-in's dialogs while they are open (on) and
// the designer's after they closed.
void SetDialogTheme(int on);

// A message box with the caption "SVN", owned by owner or the application's main window.
int SvnMessageBox(LPCWSTR text, UINT flags, CWnd* owner = nullptr);
