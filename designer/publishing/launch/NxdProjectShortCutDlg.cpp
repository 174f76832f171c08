// The shortcut dialog of a project record.
#include "NxdProjectShortCutDlg.h"

#include <mossglen/Helpers.h>

#include <NxdProject.h>
#include <NxdShellServices.h>
#include <qz/QzXml.h>

#include <shlobj.h>

#include "NxdDialogTemplate.h"

namespace {

// The "Url" of the Container under the ConnectGroup of the Start XML.
CString ConnectUrl(ProjectRecord* project) {
  // Each step passes a null on, so a missing project, document or group ends in an empty string.
  Qz_XmlDOM* doc = project ? project->GetStartXml() : nullptr;
  Qz_DOMElement* group = doc ? doc->FindTagRecurs(L"ConnectGroup") : nullptr;
  for (int i = 0; group && i < group->GetChildElementCount(); ++i) {
    Qz_DOMElement* e = group->GetChildElement(i);
    // Only direct children of the group are compared, without regard to case, and the first
    // Container decides even if its Url is empty.
    if (e && _wcsicmp(e->GetTag(), L"Container") == 0) return e->GetAttrStr(L"Url").GetString();
  }
  return CString();
}

}  // namespace

// The type list is watched because it decides whether an .mpl file can be chosen. The other fields
// are read when OK is pressed: OnOK checks them, then WriteFiles takes them through Launch().
BEGIN_MESSAGE_MAP(CDlgProjectShortCut, CXTResizeDialog)
  ON_BN_CLICKED(CDlgProjectShortCut::kIdBrowse, &CDlgProjectShortCut::OnBrowse)
  ON_CBN_SELCHANGE(CDlgProjectShortCut::kIdType, &CDlgProjectShortCut::OnTypeChanged)
END_MESSAGE_MAP()

CDlgProjectShortCut::CDlgProjectShortCut(ProjectRecord* project, CWnd* parent) : m_project(project) {
  m_pParentWnd = parent;
  m_template = BuildTemplate();
}

CDlgProjectShortCut::~CDlgProjectShortCut() {
  // Covers a modeless dialog deleted while its window is open; the window goes while this class
  // can still handle its messages.
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgProjectShortCut::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The count of 21 has to match the AddItem calls below.
  Begin(t, kResizableStyle, 300, 190, L"Make Shortcut / .mpl / .Reg", 21);
  AddItem(t, 0, 7, 9, 45, 10, 0xFFFF, kStatic, L"Path:  ");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 60, 7, 208, 13, kIdPath, kEdit, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 272, 7, 21, 13, kIdBrowse, kButton, L"...");
  AddItem(t, 0, 7, 26, 50, 10, 0xFFFF, kStatic, L"Start xml:");
  AddItem(t, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 60, 24, 233, 80, kIdStartXml, kCombo,
          L"");
  AddItem(t, 0, 7, 43, 50, 10, 0xFFFF, kStatic, L"Update Url:");
  AddItem(t, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 60, 41, 233, 80, kIdUpdateUrl,
          kCombo, L"");
  AddItem(t, 0, 7, 60, 50, 10, 0xFFFF, kStatic, L"Type :");
  // CBS_DROPDOWN allows typed text as well, which is why OnOK and Launch() look at the selected
  // index and not just at the text.
  AddItem(t, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 60, 58, 100, 80, kIdType, kCombo, L"");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 170, 60, 60, 10, kIdReinstall, kButton, L"Reinstall");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 170, 74, 100, 10, kIdLaunch, kButton, L"Launch after Update");
  AddItem(t, 0, 7, 79, 30, 10, 0xFFFF, kStatic, L"Left:");
  AddItem(t, WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP, 60, 77, 40, 13, kIdLeft, kEdit, L"");
  AddItem(t, 0, 7, 96, 30, 10, 0xFFFF, kStatic, L"Top:");
  AddItem(t, WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP, 60, 94, 40, 13, kIdTop, kEdit, L"");
  AddItem(t, BS_GROUPBOX, 7, 115, 286, 30, 0xFFFF, kButton, L"Make This ...");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 128, 60, 10, kIdShortcut, kButton, L"Shortcut");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 100, 128, 60, 10, kIdReg, kButton, L".Reg");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 186, 128, 60, 10, kIdMpl, kButton, L".Mpl");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 183, 169, 52, 14, IDOK, kButton, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 241, 169, 52, 14, IDCANCEL, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgProjectShortCut::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgProjectShortCut::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

// Translates the wording of the type list into the device name used in the launch files, without
// regard to case. Text outside the three entries gives an empty string.
CString CDlgProjectShortCut::DeviceOf(LPCWSTR type) {
  if (_wcsicmp(type, L"Deploy") == 0) return L"WIN32";
  if (_wcsicmp(type, L"Develop") == 0) return L"SIM";
  if (_wcsicmp(type, L"PDA") == 0) return L"PDA";
  return CString();
}

BOOL CDlgProjectShortCut::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  HWND start = ::GetDlgItem(m_hWnd, kIdStartXml), update = ::GetDlgItem(m_hWnd, kIdUpdateUrl),
       type = ::GetDlgItem(m_hWnd, kIdType);
  if (m_project && !m_project->m_strStartXml.IsEmpty()) {
    ::SendMessageW(start, CB_ADDSTRING, 0, (LPARAM)m_project->m_strStartXml.GetString());
    ::SendMessageW(start, CB_SETCURSEL, 0, 0);  // shown, the project's own
  }
  // The address is offered in the list but not selected, so Update Url starts blank until the user
  // picks or types one.
  CString url = ConnectUrl(m_project);
  if (!url.IsEmpty()) ::SendMessageW(update, CB_ADDSTRING, 0, (LPARAM)url.GetString());
  // The list is sorted (CBS_SORT), so index 0 is the first entry by alphabet. That is "Deploy"
  // whatever the order of adding; a new entry such as "Beta" would become the start value instead.
  for (LPCWSTR entry : {L"Deploy", L"Develop", L"PDA"}) ::SendMessageW(type, CB_ADDSTRING, 0, (LPARAM)entry);
  ::SendMessageW(type, CB_SETCURSEL, 0, 0);
  CheckDlgButton(kIdLaunch, BST_CHECKED);
  // m_folder is the last accepted folder. Browsing starts from it, and OnOK compares the typed
  // path with it.
  m_folder = m_project ? m_project->m_strFolder : CString();
  SetDlgItemText(kIdPath, m_folder);
  SetResize(kIdPath, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(kIdBrowse, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(kIdStartXml, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(kIdUpdateUrl, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  return TRUE;
}

BOOL CDlgProjectShortCut::ChooseFolder(CString& folder) {
  return GetFolder(m_hWnd, L"Select folder\nProject working folder", folder) ? TRUE : FALSE;
}

void CDlgProjectShortCut::Tell(LPCWSTR text) {
  ::MessageBoxW(m_hWnd, text, L"Make Shortcut / .mpl / .Reg", MB_OK | MB_ICONWARNING);
}

// Starts from m_folder, not from text typed since; a cancel changes neither of them.
void CDlgProjectShortCut::OnBrowse() {
  CString folder = m_folder;
  if (!ChooseFolder(folder)) return;
  m_folder = folder;
  SetDlgItemText(kIdPath, folder);
}

// For "PDA" the .mpl box is cleared before it is disabled, since WriteFiles looks only at the
// check mark. Going back to another type enables the box but leaves it unchecked.
void CDlgProjectShortCut::OnTypeChanged() {
  HWND mpl = ::GetDlgItem(m_hWnd, kIdMpl);
  if (ComboText(kIdType) == L"PDA") {
    CheckDlgButton(kIdMpl, BST_UNCHECKED);
    ::EnableWindow(mpl, FALSE);
  } else {
    ::EnableWindow(mpl, TRUE);
  }
}

// The selected entry's text, else the typed text.
CString CDlgProjectShortCut::ComboText(UINT id) const {
  HWND combo = ::GetDlgItem(m_hWnd, id);
  // The selection is asked for first because during CBN_SELCHANGE the edit part still shows the
  // old text, and OnTypeChanged needs the new entry. The result is negative when nothing is
  // selected.
  int at = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) {
    CString text;
    GetDlgItemText(id, text);
    return text;
  }
  // CB_GETLBTEXTLEN does not count the closing null, hence the extra character: "Deploy" has
  // length 6 and needs 7.
  std::vector<wchar_t> text((size_t)::SendMessageW(combo, CB_GETLBTEXTLEN, at, 0) + 1);
  ::SendMessageW(combo, CB_GETLBTEXT, at, (LPARAM)text.data());
  return text.data();
}

// Returns a copy of the current input, so later changes to the controls do not affect it. Without
// a project the key stays empty and the size 0 by 0.
NxdUpdaterLaunch CDlgProjectShortCut::Launch() const {
  NxdUpdaterLaunch l;
  if (m_project) {
    l.key = m_project->m_strName;
    l.width = m_project->m_nWidth;
    l.height = m_project->m_nHeight;
  }
  l.startXml = ComboText(kIdStartXml);
  l.updateUrl = ComboText(kIdUpdateUrl);
  int type = (int)::SendDlgItemMessageW(m_hWnd, kIdType, CB_GETCURSEL, 0, 0);
  // Only a selected entry gives a device; "PDA" typed without a selection leaves it empty.
  l.device = type >= 0 ? DeviceOf(ComboText(kIdType)) : CString();
  GetDlgItemText(kIdLeft, l.left);
  GetDlgItemText(kIdTop, l.top);
  l.launch = IsDlgButtonChecked(kIdLaunch) == BST_CHECKED;
  l.reinstall = IsDlgButtonChecked(kIdReinstall) == BST_CHECKED;
  return l;
}

// Checks the fields in a fixed order, and the first one that fails gets the focus without a
// message. The folder is made only after all of these pass.
void CDlgProjectShortCut::OnOK() {
  CString path;
  GetDlgItemText(kIdPath, path);
  if (ComboText(kIdStartXml).IsEmpty()) return Focus(kIdStartXml);
  if (::SendDlgItemMessageW(m_hWnd, kIdType, CB_GETCURSEL, 0, 0) < 0) return Focus(kIdType);
  if (!IsDlgButtonChecked(kIdMpl) && !IsDlgButtonChecked(kIdReg) && !IsDlgButtonChecked(kIdShortcut))
    return Focus(kIdMpl);
  if (path.IsEmpty()) return Focus(kIdPath);
  // A path that differs only in case counts as the same folder, and the earlier spelling is kept.
  if (path.CompareNoCase(m_folder) != 0) m_folder = path;
  // WriteFiles joins folder and name directly, so the backslash has to be there.
  if (m_folder.Right(1) != L"\\") m_folder += L'\\';
  DWORD attributes = GetFileAttributesW(m_folder);
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it is compared
  // separately. SHCreateDirectoryExW also makes missing parent folders but needs a full path; a
  // relative one ends in the message below.
  if ((attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) &&
      SHCreateDirectoryExW(nullptr, m_folder, nullptr) != ERROR_SUCCESS) {
    CString text;
    text.Format(L"The folder %s cannot be made.", m_folder.GetString());
    Tell(text);
    return;
  }
  // The dialog closes only when every chosen file was written; otherwise it stays open for another
  // try.
  if (WriteFiles(m_folder)) EndDialog(IDOK);
}

// Writes the chosen files one after another. A failure is told and remembered in ok but does not
// stop the next file.
BOOL CDlgProjectShortCut::WriteFiles(const CString& folder) {
  NxdShellServices* out = GetShellServices();
  // Read once, so that all the files carry the same values.
  const NxdUpdaterLaunch l = Launch();
  // The files are named after the project: "C:\out\" and "Demo" give "C:\out\Demo.mpl", and the
  // .reg file and the link follow the same pattern.
  const CString base = folder + l.key;
  CString error, line;
  BOOL ok = TRUE;
  if (IsDlgButtonChecked(kIdMpl)) {
    const UINT cp = m_project ? m_project->GetCodePage() : CP_UTF8;
    Qz_XmlDOM doc(cp);
    l.BuildMpl(doc, cp);
    CString path = base + L".mpl";
    if (NxdWriteLaunchXml(path, doc, cp, error)) {
      m_written.push_back(path);
      line.Format(L"Create Mpl File - %s \n", path.GetString());
      if (out) out->PrintMessage(line);
    } else {
      Tell(error);
      ok = FALSE;
    }
  }
  if (IsDlgButtonChecked(kIdReg)) {
    CString text, path = base + L".reg";
    // When BuildReg refuses a value the writer is not called, and error already holds the reason.
    if (l.BuildReg(text, error) && NxdWriteRegScript(path, text, error)) {
      m_written.push_back(path);
      line.Format(L"Create Reg File - %s \n", path.GetString());
      if (out) out->PrintMessage(line);
    } else {
      Tell(error);
      ok = FALSE;
    }
  }
  if (IsDlgButtonChecked(kIdShortcut)) {
    // This dialog's link starts the updater for every type; the type reaches it only as an
    // argument. NxdSystemFolder() ends in a backslash, so the name can follow directly.
    CString link, target = NxdSystemFolder() + NxdLaunchProgramName(kTargetUpdater);
    if (NxdCreateShortcut(target, l.BuildArguments(), folder, l.key, L"", link, error)) {
      m_written.push_back(link);
      line.Format(L"Create Shortcut - %s%s.lnk \n", folder.GetString(), l.key.GetString());
      if (out) out->PrintMessage(line);
    } else {
      Tell(error);
      ok = FALSE;
    }
  }
  return ok;
}
