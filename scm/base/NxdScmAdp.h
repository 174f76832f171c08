// The source-control adaptor interface: the object that every adaptor
// plug-in creates, the result convention, the nine capability flags and the
// plug-in's four exports.
//
// The designer and every plug-in compile this one header. The order of the
// data members and of the virtual operations is the contract between the
// separately built modules: never reorder, insert or remove a member. A
// derived adaptor appends its own members and virtuals after these.
#pragma once
#include <mfclayer/wnd.h>

// The int answer of the operations.
enum ScmResult {
  SCM_FAILED = 0,         // failed, or no
  SCM_DONE = 1,           // done, or yes
  SCM_NOT_SUPPORTED = 2,  // not supported, or cancelled before anything was done
};

// Positions of the capability flags that GetCapabilities fills, in order.
enum ScmCapability {
  SCM_CAP_GET_LATEST_VERSION,
  SCM_CAP_CHECK_OUT,
  SCM_CAP_CHECK_IN,
  SCM_CAP_UNDO_CHECK_OUT,
  SCM_CAP_ADD_TO_SOURCE_CONTROL,
  SCM_CAP_REMOVE_FROM_SOURCE_CONTROL,
  SCM_CAP_SHOW_VERSION_TREE,
  SCM_CAP_SHOW_HISTORY,
  SCM_CAP_SHOW_DIFFERENCES,
  SCM_CAP_COUNT
};

// The designer's menu command that each flag enables, by position.
inline constexpr UINT kScmCapabilityCommandIds[SCM_CAP_COUNT] = {32139, 32141, 32140, 32142, 32146,
                                                                 32147, 32158, 32143, 32144};

class CNxdScmAdp {
 public:
  CNxdScmAdp();
  virtual ~CNxdScmAdp();

  // Stores the three texts in ProjectName, ProjectFolder, StartXmlPath.
  virtual int SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath);
  // Starts the program named by the whole text without waiting; 1 started.
  virtual int RunClient(const wchar_t* clientProgram, CString* message);
  virtual int Initialize();
  virtual int GetLatestVersion(CStringArray* paths, CString* message);
  virtual int GetItemStatusList(CString* unused, CStringArray* list);
  virtual int GetItemVersionList(CString* unused, CStringArray* list);
  virtual int GetCheckedOutFiles(CStringArray* paths);
  virtual int CheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser);
  virtual int CheckIn(CStringArray* paths, CString* message, int useCQ, int onlyUser);
  virtual int UndoCheckOut(CStringArray* paths, CString* message, int useCQ, int onlyUser);
  virtual int AddToSourceControl(CStringArray* paths, CString* message, int* checkedOut, int useCQ);
  virtual int RemoveFromSourceControl(CString path, CString* message, int useCQ, int onlyUser);
  virtual int DeleteFromSourceControl(CString path, CString* message, int useCQ, int onlyUser);
  virtual int ShowHistory(CString path, CString* message);
  virtual int ShowVersionTree(CString path, CString* message);
  virtual int ShowDifferences(CString path, CString* message);
  virtual int IsCheckedOut(CString path, int onlyUser);
  virtual int IsInSourceControl(CString path, CString* message);
  virtual int GetFileState(CString path, CString* message);
  virtual int CreateProject(CString projectName, CString projectFolder, CString* message);
  // 1 read-only, 0 writable, -1 unknown.
  virtual int GetFileAttribute(const wchar_t* path, int value);
  virtual int GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                              int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                              int* showHistory, int* showDifferences);
  virtual int GetOption(const wchar_t* optionName);
  virtual void SetOption(const wchar_t* optionName, int value);

  // Compiled into the caller: the key, with a backslash appended when the
  // text is not empty and does not end in one.
  void SetRegistryKey(const wchar_t* key) {
    RegistryKey = key ? key : L"";
    if (!RegistryKey.IsEmpty() && RegistryKey[RegistryKey.GetLength() - 1] != L'\\') RegistryKey += L'\\';
  }

  int Reserved;                 // not initialised, not used
  CString AdaptorText[6];       // for the derived adaptor's own use
  CString ProjectName;
  CString ProjectFolder;
  CString StartXmlPath;
  CString RegistryKey;          // below HKEY_CURRENT_USER, ends in a backslash
};

// Writes values[0..8] through the nine flag pointers (null ones are skipped);
// answers 1. For the adaptors' GetCapabilities.
int ScmFillCapabilities(const int values[SCM_CAP_COUNT], int* getLatestVersion, int* checkOut, int* checkIn,
                        int* undoCheckOut, int* addToSourceControl, int* removeFromSourceControl,
                        int* showVersionTree, int* showHistory, int* showDifferences);

// The plug-in's exports, found by these plain names.
typedef int (*PFN_IsSCMEnvironment)(CString* name);
typedef CNxdScmAdp* (*PFN_CreateAdaptor)(const wchar_t* systemName);
typedef void (*PFN_FreeAdaptor)(CNxdScmAdp* adaptor);
typedef int (*PFN_GetAdaptorVersion)();

#define NXDSCM_EXPORT extern "C" __declspec(dllexport)
