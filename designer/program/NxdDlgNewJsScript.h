// A new script file of an application group of type "js": the dialog
// "New JsScript File" (CDlgNewJsScript, dialog 5047) that asks for the group
// and the name, and the rules of the name and the file that File > New then
// writes.
#pragma once
#include <mfclayer.h>
#include <commctrl.h>

#include <vector>

class CNxdTreeView;
class ProjectGroupItem;

// The name with ".js" appended when it does not contain ".js" ("main" gives
// "main.js"; "main.js" and "lib.jsx" stay).
CString NxdScriptFileName(LPCWSTR typed);
// Whether the name can be a file of the group's folder itself: not empty and
// none of \ / : * ? " < > | or a control character.
BOOL NxdIsScriptNameAllowed(LPCWSTR typed);
// The group's script folder: its base URL for scripts made absolute against
// the project's Start XML, with a backslash; empty when it has none.
CString NxdGroupScriptFolder(const ProjectGroupItem* group);
// Writes "//New Script File" as a new file of the folder (made when
// missing). An existing file is never replaced: *existed is set and nothing
// is written. 1 written; 0 with the reason in error.
int NxdWriteNewScriptFile(LPCWSTR folder, LPCWSTR fileName, BOOL* existed, CString* error);
// Whether the Applications tree's item is a group of type "js" (any case).
BOOL NxdIsScriptGroupItem(CNxdTreeView* tree, HTREEITEM item);

extern const wchar_t kNxdSameNameExists[];

class CDlgNewJsScript : public CDialog {
 public:
  // The groups are the top-level items of type "js" of the tree.
  CDlgNewJsScript(CWnd* parent, CNxdTreeView* applications);
  ~CDlgNewJsScript() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // After OK: the chosen group's tree item and record, the name as typed.
  HTREEITEM m_hGroupItem = nullptr;
  ProjectGroupItem* m_pGroup = nullptr;
  CString m_strName;

 private:
  struct Group {
    HTREEITEM item;
    ProjectGroupItem* group;
  };
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  void FocusName();
  CNxdTreeView* m_pTree;
  std::vector<Group> m_groups;
  HICON m_hIcon = nullptr;
};
