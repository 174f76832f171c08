// What the designer's project model asks of the running designer: the
// program folder, the default code page, the options it follows, the output
// pane and message boxes, the source-control adaptor and the project
// explorer's Applications tree. The application object installs its own
// implementation; without one a plain default answers (program folder of
// the executable, the ANSI code page, messages to the debugger).
#pragma once
#include <mfclayer.h>

#include <vector>

class Qz_XmlDOM;
class ProjectGroupItem;

class NxdShellServices {
 public:
  virtual ~NxdShellServices();

  // The program folder, ending in "\".
  virtual CString GetProgramFolder();
  // The designer's default code page (the default charset of the options).
  virtual UINT GetDefaultCodePage();
  // Options: a backup copy on save (makebak) and source control in use (UseSCM).
  virtual int IsMakeBak();
  virtual int IsUseScm();
  // Whether the main frame found a source-control adaptor plug-in.
  virtual int HasScmAdaptor();
  // The adaptor's per-file answer: 1 read only, 0 writable, -1 no adaptor object.
  virtual int GetScmFileAttribute(LPCWSTR path, int state);
  // A line in the output pane's Message page.
  virtual void PrintMessage(LPCWSTR text);
  // The text of the main window's status bar (the default: a line through
  // PrintMessage).
  virtual void SetStatusText(LPCWSTR text);
  // A warning box without owner (default caption, warning icon).
  virtual void ShowWarning(LPCWSTR text);
  // The Start XML template (the start file "nxd_ci_main.xml"), or null.
  virtual const Qz_XmlDOM* GetStartXmlTemplate();
  // The list of projects split by device at load ("name\n" per record).
  virtual void AddSplitProject(LPCWSTR nameAndLineFeed);
  // The records of the application groups (tree kind 0) at the roots of
  // the explorer's Applications tree, in tree order; FALSE when the tree
  // does not exist.
  virtual BOOL GetApplicationGroups(std::vector<ProjectGroupItem*>& roots);
};

// A file of the program folder: the folder, "\" when it lacks one, name.
CString NxdProgramFile(LPCWSTR name);

// The services in use (never null) and the one to use from now on (null
// returns to the default). The caller keeps ownership.
NxdShellServices* GetShellServices();
void SetShellServices(NxdShellServices* services);
