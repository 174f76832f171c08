// The new-script dialog and the rules of a new script file.
#include "NxdDlgNewJsScript.h"

#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include "NxdApp.h"
#include "NxdNewForm.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellUtil.h"
#include "NxdTemplateDialogsRes.h"
#include "NxdTreeView.h"

const wchar_t kNxdSameNameExists[] = L"The file with the same name already exists.\nPlease use a different name";

namespace {

const int kGroupKind = 0;        // the explorer's kind of an application group
const int kScriptImage = 7;      // the tree image of a script item
const wchar_t kNotInName[] = L"\\/:*?\"<>|";

// A folder of that name counts as taken too. Any failure to read the attributes counts as free,
// and the write then gives the real reason.
BOOL PathTaken(LPCWSTR path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

CString NxdScriptFileName(LPCWSTR typed) {
  CString name(typed ? typed : L"");
  if (name.Find(L".js") < 0) name += L".js";
  return name;
}

BOOL NxdIsScriptNameAllowed(LPCWSTR typed) {
  if (!typed || !*typed) return FALSE;
  // The loop ends before the terminating null, which wcschr would otherwise find in the list.
  // "a/b" is refused at its second character.
  for (LPCWSTR c = typed; *c; ++c)
    if (*c < 32 || wcschr(kNotInName, *c)) return FALSE;
  return TRUE;
}

CString NxdGroupScriptFolder(const ProjectGroupItem* group) {
  if (!group || !group->m_pAppGroup) return CString();
  Qz_WString url = group->m_pAppGroup->GetBaseURL(QZ_FILE_SCRIPT, group->m_strName);
  if (url.IsEmpty()) return CString();
  LPCWSTR startXml = group->m_pProject ? (LPCWSTR)group->m_pProject->m_strStartXml : L"";
  // The closing backslash lets callers append a file name directly.
  return NxdWithBackslash(NxdMakeAbsolutePath(url.GetString(), startXml));
}

int NxdWriteNewScriptFile(LPCWSTR folder, LPCWSTR fileName, BOOL* existed, CString* error) {
  if (existed) *existed = FALSE;
  // The folder must already end with a backslash, as NxdGroupScriptFolder returns it.
  CString path = CString(folder) + fileName;
  const char text[] = "//New Script File";
  // Preset so that a path found taken reaches the "exists" branch below without a write; a failed
  // write replaces it with its own error.
  DWORD reason = ERROR_FILE_EXISTS;
  if (!PathTaken(path)) {
    if (!Qz_Dir::MakeDir(folder)) {
      if (error) error->Format(L"File save error : %s, %s", folder, QzSysErrorStr(::GetLastError()).GetString());
      return 0;
    }
    // sizeof counts the terminating null, so one is taken off and 17 bytes are written.
    if (QzWriteFileWhole(path, Qz_Buffer(text, sizeof(text) - 1), FALSE)) return 1;
    reason = ::GetLastError();
  }
  // Taken also when the name came into being between the check and the write.
  if (reason == ERROR_FILE_EXISTS || reason == ERROR_ALREADY_EXISTS) {
    if (existed) *existed = TRUE;
    if (error) *error = kNxdSameNameExists;
  } else if (error) {
    error->Format(L"File save error : %s, %s", (LPCWSTR)path, QzSysErrorStr(reason).GetString());
  }
  return 0;
}

// The kind is tested before the cast, because the object of an item of another kind need not be a
// ProjectGroupItem.
BOOL NxdIsScriptGroupItem(CNxdTreeView* tree, HTREEITEM item) {
  if (!tree || !item || tree->GetItemKind(item) != kGroupKind) return FALSE;
  auto* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(item));
  return group && group->m_strType.CompareNoCase(L"js") == 0;
}

// ---------------------------------------------------------------------------
// The dialog

CDlgNewJsScript::CDlgNewJsScript(CWnd* parent, CNxdTreeView* applications)
    : CDialog(IDD_NXD_NEW_JSSCRIPT, parent), m_pTree(applications) {}

CDlgNewJsScript::~CDlgNewJsScript() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

BOOL CDlgNewJsScript::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HIMAGELIST images = AfxGetSafeImageList(&theApp.m_treeImages)) {
    // ImageList_GetIcon makes a new icon and SetIcon does not take it over, so the destructor
    // destroys it.
    m_hIcon = ImageList_GetIcon(images, kScriptImage, ILD_NORMAL);
    if (m_hIcon) SetIcon(m_hIcon, FALSE);
  }
  HWND combo = Item(IDC_NJS_GROUP);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  m_groups.clear();
  for (HTREEITEM c = m_pTree ? m_pTree->GetChildItem(TVI_ROOT) : nullptr; c; c = m_pTree->GetSiblingItem(c, FALSE)) {
    if (!NxdIsScriptGroupItem(m_pTree, c)) continue;
    int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)m_pTree->GetItemText(c));
    ::SendMessageW(combo, CB_SETITEMDATA, at, (LPARAM)m_groups.size());
    // The item data set just above is the size before this push, which is this element's index: 0
    // for the first group. OnOK and the loop below find the group by that index, whatever the row
    // order.
    m_groups.push_back({c, static_cast<ProjectGroupItem*>(m_pTree->GetItemObject(c))});
  }
  // The group of the tree's selection when it is a script group, else the first.
  HTREEITEM selected = m_pTree ? m_pTree->GetSelectedItem() : nullptr;
  // A selected group is used itself; for an item inside a group, such as a script, the enclosing
  // group is looked up.
  HTREEITEM group = selected && m_pTree->GetItemKind(selected) == kGroupKind
                        ? selected
                        : (selected ? m_pTree->FindAncestorOfKind(selected, kGroupKind) : nullptr);
  // Row 0 stays chosen when nothing is selected or when the group found is not of type "js" and so
  // has no row.
  int at = 0;
  for (int row = 0, rows = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0); group && row < rows; ++row) {
    size_t index = (size_t)::SendMessageW(combo, CB_GETITEMDATA, row, 0);
    if (index < m_groups.size() && m_groups[index].item == group) at = row;
  }
  ::SendMessageW(combo, CB_SETCURSEL, at, 0);
  return TRUE;
}

void CDlgNewJsScript::FocusName() {
  HWND name = Item(IDC_NJS_NAME);
  ::SetFocus(name);
  ::SendMessageW(name, EM_SETSEL, 0, -1);
}

void CDlgNewJsScript::OnOK() {
  HWND combo = Item(IDC_NJS_GROUP);
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // No selection becomes an index past the end, so one test below covers both this and bad item
  // data.
  size_t index = at < 0 ? m_groups.size() : (size_t)::SendMessageW(combo, CB_GETITEMDATA, at, 0);
  if (index >= m_groups.size()) {
    ::SetFocus(combo);
    return;
  }
  CString name = NxdWindowText(Item(IDC_NJS_NAME));
  // An empty name only gets the focus back. NxdIsScriptNameAllowed refuses it as well, but would
  // bring up the message about forbidden characters.
  if (name.IsEmpty()) {
    FocusName();
    return;
  }
  if (!NxdIsScriptNameAllowed(name)) {
    ::MessageBoxW(m_hWnd, L"A script file name cannot hold \\ / : * ? \" < > |", L"New JsScript File",
                  MB_OK | MB_ICONWARNING);
    FocusName();
    return;
  }
  // Nothing is written here. NxdWriteNewScriptFile checks again, since the file can appear after
  // the dialog closes.
  if (PathTaken(NxdGroupScriptFolder(m_groups[index].group) + NxdScriptFileName(name))) {
    ::MessageBoxW(m_hWnd, kNxdSameNameExists, L"New JsScript File", MB_OK | MB_ICONWARNING);
    FocusName();
    return;
  }
  // The results are set only once every check has passed. The name is kept as typed, so the caller
  // still has to run NxdScriptFileName on it.
  m_hGroupItem = m_groups[index].item;
  m_pGroup = m_groups[index].group;
  m_strName = name;
  CDialog::OnOK();
}
