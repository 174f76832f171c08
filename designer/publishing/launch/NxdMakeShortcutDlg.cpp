// The Make Shortcut dialog.
#include "NxdMakeShortcutDlg.h"

#include <mossglen/Helpers.h>
#include <tk/propgrid.h>

#include <NxdProject.h>
#include <NxdShellServices.h>
#include <QzVqpConfiguration.h>
#include <qz/QzXml.h>

#include "NxdDialogTemplate.h"
#include "propgrid/PropertyGrid.h"

namespace {

// The live grid window takes this id, while kIdGrid belongs to the placeholder static in the
// template that only marks the area. SetResize in OnInitDialog has to name this one, or the hidden
// placeholder would be anchored and the grid would keep its size.
const WORD kIdGridWindow = 1265;

// The runtime locator: made on first use, kept for the life of the program.
Qz_VqpConfiguration& Locator() {
  // Dialogs store a plain pointer to this object in m_launch.locator, so it has to outlive them
  // all; a static local does, and it is shared by every dialog.
  static Qz_VqpConfiguration locator;
  return locator;
}

CString Number(int n) {
  CString text;
  text.Format(L"%d", n);
  return text;
}

BOOL IsSimulator(const CString& device) {
  return device.CompareNoCase(L"Sim") == 0 || device.CompareNoCase(L"SimU") == 0;
}

}  // namespace

// Edits of the grid's rows arrive through one message, and OnGridNotify sorts them by item. OK has
// no entry because OnOK overrides the virtual of the base class; it checks the input through
// Launch() and then calls WriteFiles.
BEGIN_MESSAGE_MAP(CDlgProjectMakeShort, CXTResizeDialog)
  ON_BN_CLICKED(CDlgProjectMakeShort::kIdBrowse, &CDlgProjectMakeShort::OnBrowse)
  ON_BN_CLICKED(CDlgProjectMakeShort::kIdShortcut, &CDlgProjectMakeShort::OnShortcutClicked)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgProjectMakeShort::OnGridNotify)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgProjectMakeShort::CDlgProjectMakeShort(ProjectRecord* project, const std::vector<ProjectRecord*>& projects,
                                           CWnd* parent)
    : m_project(project), m_projects(projects) {
  m_pParentWnd = parent;
  // Built before any window exists and kept as a member, because DoModal and CreateModeless both
  // create the window from it.
  m_template = BuildTemplate();
  m_launch.locator = &Locator();
}

CDlgProjectMakeShort::~CDlgProjectMakeShort() {
  // A modeless dialog can still have its window here. Destroying it in this destructor lets the
  // messages reach this class while m_grid and the other members still exist.
  if (m_hWnd) DestroyWindow();
}

std::vector<WORD> CDlgProjectMakeShort::BuildTemplate() const {
  using namespace nxddlg;
  std::vector<WORD> t;
  // The last argument equals the number of AddItem calls below, 13. A dialog template carries its
  // item count in the header, so adding or removing a control means changing this number too.
  Begin(t, kResizableStyle, 300, 290, L"Make Shortcut / .mpl / .Reg", 13);
  AddItem(t, 0, 7, 9, 30, 10, 0xFFFF, kStatic, L"Path:  ");
  AddItem(t, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 40, 7, 228, 13, kIdPath, kEdit, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 272, 7, 21, 13, kIdBrowse, kButton, L"...");
  AddItem(t, WS_BORDER, 7, 26, 286, 190, kIdGrid, kStatic, L"Style list");
  AddItem(t, BS_GROUPBOX, 7, 220, 140, 40, 0xFFFF, kButton, L"Make This ...");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 232, 60, 10, kIdShortcut, kButton, L"Shortcut");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 245, 60, 10, kIdReg, kButton, L".Reg");
  AddItem(t, BS_AUTOCHECKBOX | WS_TABSTOP, 80, 232, 60, 10, kIdMpl, kButton, L".Mpl");
  AddItem(t, BS_GROUPBOX, 153, 220, 140, 40, 0xFFFF, kButton, L"Shortcut Type");
  // WS_GROUP starts the radio group here and the one on OK ends it, so checking one of the two
  // buttons clears just the other.
  AddItem(t, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 160, 232, 60, 10, kIdUpdater, kButton, L"VqUpdater");
  AddItem(t, BS_AUTORADIOBUTTON, 160, 245, 60, 10, kIdRuntime, kButton, L"Velquin");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 183, 269, 52, 14, IDOK, kButton, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 241, 269, 52, 14, IDCANCEL, kButton, L"Cancel");
  return t;
}

INT_PTR CDlgProjectMakeShort::DoModal() { return nxddlg::RunModal(*this, m_template, m_pParentWnd); }

BOOL CDlgProjectMakeShort::CreateModeless(CWnd* parent) { return nxddlg::OpenModeless(*this, m_template, parent); }

// Makes the grid item for one table row and stores it in m_items under the same index. The row's
// kind picks the editor and also how the choices text is read: as start value, file filter or
// list.
void CDlgProjectMakeShort::AddOptionItem(CXTPPropertyGridItem* category, int row) {
  const NxdLaunchOption& o = NxdLaunchOptionAt(row);
  CXTPPropertyGridItem* item = nullptr;
  switch (o.kind) {
    case kLaunchNumber: {
      int start = 0;
      if (row == kLaunchWidth && m_project) start = m_project->m_nWorkWidth;
      if (row == kLaunchHeight && m_project) start = m_project->m_nWorkHeight;
      item = m_grid->AddChildItemNumber(category, o.name, L"", start);
      break;
    }
    case kLaunchBool:
      item = m_grid->AddChildItem(category, QZ_VT_BOOL, o.name, L"", Qz_WString(o.choices));
      break;
    case kLaunchFolder:
      item = m_grid->AddChildItemFolder(category, o.name, L"", L"");
      break;
    case kLaunchFile: {
      // Depends on the Key row having been added before this one (row 2 against row 4): that step
      // empties shortcutName when the project is not in the list, and Start XML then begins blank
      // as well.
      CString start = row == kLaunchStartXml && m_project && !m_launch.shortcutName.IsEmpty()
                          ? m_project->m_strStartXml
                          : CString();
      item = m_grid->AddChildItemFileBox(category, o.name, L"", start, o.choices, L"");
      break;
    }
    case kLaunchChoice: {
      item = m_grid->AddChildItemString(category, o.name, L"", L"");
      // The Key row takes its choices from the project list, not from the option table.
      if (row == kLaunchKey) {
        BOOL found = FALSE;
        for (ProjectRecord* p : m_projects) {
          m_grid->AddConstraint(item, p->m_strName, 0);
          found = found || p->m_strName == m_launch.shortcutName;
        }
        // The comparison is exact, including case. A project missing from the list loses its name
        // here, so the row never starts with a key that cannot be chosen.
        if (!found) m_launch.shortcutName.Empty();
        item->SetValue(m_launch.shortcutName);
      } else {
        for (const CString& choice : NxdLaunchChoices(row)) m_grid->AddConstraint(item, choice, 0);
      }
      if (row == kLaunchDeviceType) {
        item->SetConstraintEdit(TRUE);
        item->SetComboTextDelete(FALSE);
        // The start value is set only if it is one of the table's choices; otherwise the row stays
        // blank.
        for (const CString& choice : NxdLaunchChoices(row))
          if (choice == m_launch.deviceType) item->SetValue(choice);
      }
      // A valid version to start with (updater shortcuts need one).
      if (row == kLaunchVersion) item->SetValue(L"3.2");
      break;
    }
    default:
      item = m_grid->AddChildItemString(category, o.name, L"", o.choices);
      break;
  }
  m_items[row] = item;
}

BOOL CDlgProjectMakeShort::CreateGrid() {
  CRect area = nxddlg::HidePlaceholder(*this, kIdGrid);
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(area, this, kIdGridWindow)) return FALSE;
  // Unsorted, so the rows appear in the order of the option table.
  m_grid->SetPropertySort(TK_SORT_NONE);
  CXTPPropertyGridItem* category = m_grid->AddCategory(CString(L"Property"), 1);
  category->SetReadOnly(TRUE);
  // Ascending order matters: the Start XML row reads shortcutName after the Key row has settled
  // it.
  for (int row = 0; row < kLaunchOptionCount; ++row) AddOptionItem(category, row);
  m_grid->ExpandAll();
  return TRUE;
}

BOOL CDlgProjectMakeShort::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  SetIcon(::LoadIconW(nullptr, IDI_APPLICATION), FALSE);
  // Both values must be set before CreateGrid, because AddOptionItem reads them for the start
  // values of its rows.
  m_launch.deviceType = L"Win32U";
  m_launch.shortcutName = m_project ? m_project->m_strName : CString();
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetResize(kIdGridWindow, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(kIdPath, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(kIdBrowse, TkAnchor::TopRight, TkAnchor::TopRight);
  for (UINT id : {UINT(kIdShortcut), UINT(kIdReg), UINT(kIdMpl), UINT(kIdUpdater), UINT(kIdRuntime)})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  CheckDlgButton(kIdShortcut, BST_CHECKED);
  CheckDlgButton(kIdUpdater, BST_CHECKED);
  AutoPlacement(L"DlgProjectMakeShort");
  return TRUE;
}

void CDlgProjectMakeShort::OnDestroy() { CXTResizeDialog::OnDestroy(); }

BOOL CDlgProjectMakeShort::ChooseFolder(CString& folder) {
  return GetFolder(m_hWnd, L"Select folder\nProject working folder", folder) ? TRUE : FALSE;
}

void CDlgProjectMakeShort::Tell(LPCWSTR text) {
  ::MessageBoxW(m_hWnd, text, L"Make Shortcut / .mpl / .Reg", MB_OK | MB_ICONINFORMATION);
}

// The text in the path field is handed to the browser, and a cancelled choice leaves both the
// field and m_path as they were.
void CDlgProjectMakeShort::OnBrowse() {
  CString folder;
  GetDlgItemText(kIdPath, folder);
  if (!ChooseFolder(folder)) return;
  m_path = folder;
  SetDlgItemText(kIdPath, folder);
}

// The two radio buttons matter to the shortcut, so they are greyed without it. Their check marks
// stay, and Launch() still reads them.
void CDlgProjectMakeShort::OnShortcutClicked() {
  BOOL on = Checked(kIdShortcut);
  GetDlgItem(kIdUpdater)->EnableWindow(on);
  GetDlgItem(kIdRuntime)->EnableWindow(on);
}

// Only Key and Device Type drive other fields. The rows that OnKeyChanged fills match neither
// test, so setting them cannot start a loop.
LRESULT CDlgProjectMakeShort::OnGridNotify(WPARAM code, LPARAM lParam) {
  if (code != XTP_PGN_ITEMVALUE_CHANGED) return 0;
  auto* item = reinterpret_cast<CXTPPropertyGridItem*>(lParam);
  if (item == m_items[kLaunchKey]) OnKeyChanged();
  else if (item == m_items[kLaunchDeviceType]) OnDeviceChanged();
  return 0;
}

// Copies the chosen project's Start XML and work size into the grid and takes its name for the
// files. With a work size of 800 by 600, Width becomes "800" and Height "600". The first record
// with the name wins; a name outside the list changes nothing.
void CDlgProjectMakeShort::OnKeyChanged() {
  const CString name = m_items[kLaunchKey]->GetValue();
  for (ProjectRecord* p : m_projects) {
    if (p->m_strName != name) continue;
    m_items[kLaunchStartXml]->SetValue(p->m_strStartXml);
    m_launch.shortcutName = p->m_strName;
    m_items[kLaunchHeight]->SetValue(Number(p->m_nWorkHeight));
    m_items[kLaunchWidth]->SetValue(Number(p->m_nWorkWidth));
    return;
  }
}

// The simulator types leave no program to choose, so both buttons are cleared and runtimeTarget
// reads FALSE. Any other type goes back to the updater, even if the runtime was chosen before:
// "SimU" and then "Win32U" ends with VqUpdater checked.
void CDlgProjectMakeShort::OnDeviceChanged() {
  m_launch.deviceType = m_items[kLaunchDeviceType]->GetValue();
  CWnd* updater = GetDlgItem(kIdUpdater);
  CWnd* runtime = GetDlgItem(kIdRuntime);
  if (IsSimulator(m_launch.deviceType)) {
    CheckDlgButton(kIdUpdater, BST_UNCHECKED);
    CheckDlgButton(kIdRuntime, BST_UNCHECKED);
    updater->EnableWindow(FALSE);
    runtime->EnableWindow(FALSE);
  } else {
    CheckDlgButton(kIdUpdater, BST_CHECKED);
    CheckDlgButton(kIdRuntime, BST_UNCHECKED);
    updater->EnableWindow(TRUE);
    runtime->EnableWindow(TRUE);
  }
}

// Refreshes m_launch in place and returns a reference to it, so a later call changes what an
// earlier caller holds. The device type and shortcut name are not read here; the change handlers
// keep them.
const NxdMakeShortcutLaunch& CDlgProjectMakeShort::Launch() {
  for (int row = 0; row < kLaunchOptionCount; ++row)
    if (m_items[row]) m_launch.values[row] = m_items[row]->GetValue();
  m_launch.runtimeTarget = Checked(kIdRuntime);
  return m_launch;
}

BOOL CDlgProjectMakeShort::PreTranslateMessage(MSG* msg) {
  // Enter in the grid opens the selected item's editor; the dialog stays.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_grid &&
      (msg->hwnd == m_grid->m_hWnd || ::IsChild(m_grid->m_hWnd, msg->hwnd))) {
    if (CXTPPropertyGridItem* item = m_grid->GetSelectedItem()) item->Select();
    // Swallowing the key keeps it from the base class, where Enter would press the default button
    // and run OnOK.
    return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgProjectMakeShort::Focus(int field) {
  if (field == -1) ::SetFocus(::GetDlgItem(m_hWnd, kIdPath));
  else if (field == -2) ::SetFocus(::GetDlgItem(m_hWnd, kIdShortcut));
  else if (field >= 0 && m_items[field]) m_items[field]->Select();
}

void CDlgProjectMakeShort::OnOK() {
  NxdMakeShortcutChoice choice;
  GetDlgItemText(kIdPath, choice.path);
  choice.shortcut = Checked(kIdShortcut);
  choice.mpl = Checked(kIdMpl);
  choice.reg = Checked(kIdReg);
  if (m_launch.deviceType.IsEmpty()) m_launch.deviceType = m_items[kLaunchDeviceType]->GetValue();
  CString message;
  int field = 0;
  // Launch() also brings m_launch up to date with the grid, and WriteFiles relies on that since it
  // uses m_launch directly.
  if (!NxdCheckMakeShortcut(Launch(), choice, message, field)) {
    Tell(message);
    Focus(field);
    return;
  }
  // WriteFiles appends the name straight to the path: "C:\out" with the name "Demo" must give
  // "C:\out\Demo.mpl2", not "C:\outDemo.mpl2".
  if (choice.path.Right(1) != L"\\") choice.path += L'\\';
  m_path = choice.path;
  if (WriteFiles(choice)) EndDialog(IDOK);
}

// Tries each chosen file on its own: a failure is told and makes the result FALSE, but the
// remaining files are still written. Files already written are not removed.
BOOL CDlgProjectMakeShort::WriteFiles(const NxdMakeShortcutChoice& choice) {
  NxdShellServices* out = GetShellServices();
  const CString base = choice.path + m_launch.shortcutName;
  CString error, line;
  BOOL ok = TRUE;
  if (choice.shortcut) {
    int target = m_launch.Target();
    // Only the updater is started from the system folder; the simulator and the runtime are in the
    // runtime folder, which can be empty.
    CString folder = target == kTargetUpdater ? NxdSystemFolder() : NxdRuntimeFolder();
    CString arguments = m_launch.BuildArguments(target), link;
    // Tested before the link is made, since an empty folder would leave a bare program name as the
    // target.
    if (folder.IsEmpty()) {
      error = L"The local application data folder is not known; no shortcut was written.";
    } else if (NxdCreateShortcut(folder + NxdLaunchProgramName(target), arguments, choice.path, m_launch.shortcutName,
                                 L"", link, error)) {
      m_written.push_back(link);
      line.Format(L"Create Shortcut - %s%s.lnk \n", choice.path.GetString(), m_launch.shortcutName.GetString());
      if (out) out->PrintMessage(line);
      CString whole = folder + NxdLaunchProgramName(target) + L" " + arguments;
      // Counts program path, space and arguments together: 60 + 1 + 196 characters make 257 and
      // bring the notice. The link has been written by then, so this does not count as a failure.
      if (whole.GetLength() > 256)
        Tell(L"The Shortcut Argument's length exceeds 256 Byte.\r\n"
             L"For systems prior to Windows 2000, the length of the shortcut argument is limited by 256 Byte.");
      // The test below takes any text in error as a failure, so it is cleared after a success.
      error.Empty();
    }
    if (!error.IsEmpty()) {
      Tell(error);
      ok = FALSE;
    }
  }
  // One code page serves the document, its builder and the writer; without a project it is UTF-8.
  const UINT cp = m_project ? m_project->GetCodePage() : CP_UTF8;
  if (choice.mpl) {
    Qz_XmlDOM doc(cp);
    m_launch.BuildMpl2(doc, cp);
    CString path = base + L".mpl2";
    if (NxdWriteLaunchXml(path, doc, cp, error)) {
      m_written.push_back(path);
      line.Format(L"Create Mpl File - %s \n", path.GetString());
      if (out) out->PrintMessage(line);
    } else {
      Tell(error);
      ok = FALSE;
    }
  }
  if (choice.reg) {
    CString text, path = base + L".reg";
    // The script is written only after BuildReg has accepted every value, so a refused value
    // leaves no file from this run. Either call supplies the reason shown below.
    if (m_launch.BuildReg(text, error) && NxdWriteRegScript(path, text, error)) {
      m_written.push_back(path);
      line.Format(L"Create Reg File - %s \n", path.GetString());
      if (out) out->PrintMessage(line);
    } else {
      Tell(error);
      ok = FALSE;
    }
  }
  return ok;
}
