// The adaptor base: the default answer of every operation.
#include "NxdScmAdp.h"
#include "ScmPaths.h"

CNxdScmAdp::CNxdScmAdp() {}

CNxdScmAdp::~CNxdScmAdp() {}

// Takes null for any of the three as an empty text and checks neither the folder nor the file, so
// 1 says only that the values were stored.
int CNxdScmAdp::SetProject(const wchar_t* projectName, const wchar_t* projectFolder, const wchar_t* startXmlPath) {
  ProjectName = projectName ? projectName : L"";
  ProjectFolder = projectFolder ? projectFolder : L"";
  StartXmlPath = startXmlPath ? startXmlPath : L"";
  return 1;
}

// Starts the program without waiting for it: 1 means that it started, not that it finished or
// succeeded. Of the cases that give 0, only a failed start writes the message; for an empty name
// or a missing file the caller's text stays as it was.
int CNxdScmAdp::RunClient(const wchar_t* clientProgram, CString* message) {
  if (!clientProgram || !*clientProgram) return 0;
  // The whole text names the program; a text with arguments names no file.
  if (!ScmFileExists(clientProgram)) return 0;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // The program is passed as the application name, so that a folder with
  // blanks in its name cannot make another program start.
  CString commandLine = L"\"" + CString(clientProgram) + L"\"";
  // CreateProcessW may write into its command line, so it gets the buffer of the local copy and
  // not a constant text.
  if (!CreateProcessW(clientProgram, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    if (message) message->Format(L"Runtime To SCM Error %s ", clientProgram);
    return 0;
  }
  // Closing the handles does not end the started program; it only gives up this side's hold on it.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 1;
}

int CNxdScmAdp::Initialize() { return 1; }

// The defaults from here on touch none of their lists, messages or flags, so a caller must look at
// the return value before it reads them.
int CNxdScmAdp::GetLatestVersion(CStringArray*, CString*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::GetItemStatusList(CString*, CStringArray*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::GetItemVersionList(CString*, CStringArray*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::GetCheckedOutFiles(CStringArray*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::CheckOut(CStringArray*, CString*, int, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::CheckIn(CStringArray*, CString*, int, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::UndoCheckOut(CStringArray*, CString*, int, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::AddToSourceControl(CStringArray*, CString*, int*, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::RemoveFromSourceControl(CString, CString*, int, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::DeleteFromSourceControl(CString, CString*, int, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::ShowHistory(CString, CString*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::ShowVersionTree(CString, CString*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::ShowDifferences(CString, CString*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::IsCheckedOut(CString, int) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::IsInSourceControl(CString, CString*) { return SCM_NOT_SUPPORTED; }
// This one and GetFileAttribute answer a literal 0 and not SCM_NOT_SUPPORTED.
int CNxdScmAdp::GetFileState(CString, CString*) { return 0; }
int CNxdScmAdp::CreateProject(CString, CString, CString*) { return SCM_NOT_SUPPORTED; }
int CNxdScmAdp::GetFileAttribute(const wchar_t*, int) { return 0; }

// Spreads one array over nine separate flags. The values must stand in the order of the
// parameters: values[3] goes to undoCheckOut and values[6] to showVersionTree, before showHistory.
// A null pointer is skipped, so a caller may ask for some flags only.
int ScmFillCapabilities(const int values[SCM_CAP_COUNT], int* getLatestVersion, int* checkOut, int* checkIn,
                        int* undoCheckOut, int* addToSourceControl, int* removeFromSourceControl,
                        int* showVersionTree, int* showHistory, int* showDifferences) {
  int* flags[SCM_CAP_COUNT] = {getLatestVersion,   checkOut,        checkIn,     undoCheckOut,   addToSourceControl,
                               removeFromSourceControl, showVersionTree, showHistory, showDifferences};
  for (int i = 0; i < SCM_CAP_COUNT; ++i)
    if (flags[i]) *flags[i] = values[i];
  return 1;
}

// Sets every flag it is given to 0 and still returns 1: the question was answered, and the answer
// is that nothing is offered.
int CNxdScmAdp::GetCapabilities(int* getLatestVersion, int* checkOut, int* checkIn, int* undoCheckOut,
                                int* addToSourceControl, int* removeFromSourceControl, int* showVersionTree,
                                int* showHistory, int* showDifferences) {
  static const int kNone[SCM_CAP_COUNT] = {};
  return ScmFillCapabilities(kNone, getLatestVersion, checkOut, checkIn, undoCheckOut, addToSourceControl,
                             removeFromSourceControl, showVersionTree, showHistory, showDifferences);
}

// Answers 1 for any name, even after SetOption was given 0 for it, since the base keeps no
// options.
int CNxdScmAdp::GetOption(const wchar_t*) { return 1; }
void CNxdScmAdp::SetOption(const wchar_t*, int) {}
