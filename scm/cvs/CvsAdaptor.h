// The CVS adaptor plug-in NxdSCMAdpCVS320U.dll: the adaptor object, its
// settings and connection, and the routines that its operations and dialogs
// share. Everything runs cvs.exe through the command runner.
#pragma once
#include "NxdScmAdp.h"
#include "ScmResourceScope.h"
#include "CvsRoot.h"

class CDlgMessage;

// Settings below the adaptor's registry key.
inline constexpr wchar_t kCvsSettingKey[] = L"CVS\\Setting";
inline constexpr wchar_t kCvsProtocolKey[] = L"CVS\\Setting\\Protocol";
inline constexpr wchar_t kCvsWorkDirKey[] = L"CVS\\WorkDir";
// The designer's own key for the cvs.exe it was told about (value "ExePath").
inline constexpr wchar_t kCvsDesignerSettingKey[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\Nxd320U\\CVS\\Setting";

class CNxdScmAdpCVS : public CNxdScmAdp {
 public:
  CNxdScmAdpCVS();
  ~CNxdScmAdpCVS() override;

  int SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) override;
  int RunClient(const wchar_t* clientProgram, CString* message) override;
  int Initialize() override;
  int GetLatestVersion(CStringArray* paths, CString* message) override;
  int CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser) override;
  int AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ) override;
  int RemoveFromSourceControl(CString path, CString* message, int useCQ, int onlyUser) override;
  int ShowHistory(CString path, CString* message) override;
  int ShowDifferences(CString path, CString* message) override;
  int IsCheckedOut(CString path, int onlyUser) override;
  int IsInSourceControl(CString path, CString* message) override;
  int GetFileState(CString path, CString* message) override;
  int CreateProject(CString projectName, CString projectFolder, CString* message) override;
  int GetFileAttribute(const wchar_t* path, int value) override;
  int GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                      int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                      int* showHistory, int* showDifferences) override;

  // The Connect dialog with root and working folder (both in and out):
  // 1 when both are known afterwards, 0 when cancelled or missing.
  virtual int Connect(CString* root, CString* workingFolder);

  // The six strings of the base, as this adaptor uses them.
  CString& CvsRoot() { return AdaptorText[1]; }
  CString& CvsUser() { return AdaptorText[2]; }
  CString& WorkingFolder() { return AdaptorText[4]; }
  CString& CvsFolder() { return AdaptorText[5]; }

  void ShowProgress(LPCWSTR text, CWnd* parent);
  void CloseProgress();

  CDlgMessage* ProgressWindow = nullptr;
  CStringArray KnownRoots;  // addresses used successfully
  int Watched = 0;          // IsWatched is "TRUE": files are read-only until edited
  CString CvsExePath;       // full path of cvs.exe, empty until located

 private:
  // Copies of CvsRoot and WorkingFolder; Connect when either is empty.
  // FALSE when that fails.
  BOOL Prepare(CString& root, CString& workingFolder);
};

// The adaptor constructed last; the dialogs and free routines reach it here.
extern CNxdScmAdpCVS* g_pCvsAdaptor;

// The plug-in's module (its resources) and a scope that makes them current.
HINSTANCE CvsModule();
class CCvsResources : public CScmResourceScope {
 public:
  CCvsResources() : CScmResourceScope(CvsModule()) {}
};

// The settings root of the free routines (RegistryKey, remembered by Initialize).
CString CvsRegistryKey();

// The folder of cvs.exe: the CVSNT key, the TortoiseCVS key, then the
// designer's ExePath (a file or a folder). Sets CvsFolder and CvsExePath of
// the adaptor when there is one. 1 found, 0 not.
int LocateCvsExe(CString* folder);
// cvs.exe of the adaptor, located first when not yet known.
CString CvsExe();
// The address from "CVSROOT"; the working folder from "CurrentDir" (when
// empty) or from the WorkDir value named by its text. 0 when the settings
// key does not open.
int ReadCvsSettings(CString* root, CString* workingFolder);
void LoadWatchSetting();
