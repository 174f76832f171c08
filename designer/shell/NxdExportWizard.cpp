// The export-item wizard (see NxdExportWizard.h).
#include "NxdExportWizard.h"

#include <commctrl.h>
#include <mossglen/Helpers.h>

#include "NxdApp.h"
#include "NxdDlgOptionsRules.h"

namespace {

// Collects export choices on a two-page wizard and runs the export from a progress dialog when the
// user finishes. Both pages refer to the caller's one NxdExportChoices; the first edits its own
// copy and hands both to NxdExportStep1Next, the second gives the shared one to the progress
// dialog. The pages only carry values between controls and choices, while the rules for boxes and
// folder sit in the NxdExport functions they call.
BOOL Checked(HWND page, int id) { return ::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND page, int id, BOOL on) { ::SendDlgItemMessageW(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

// A missing control or an empty one gives an empty string. The buffer has one character more than
// the text for the terminator, and ReleaseBuffer then sets the string's length from it.
CString Text(HWND page, int id) {
  HWND w = ::GetDlgItem(page, id);
  int n = w ? ::GetWindowTextLengthW(w) : 0;
  CString s;
  if (n > 0) {
    ::GetWindowTextW(w, s.GetBuffer(n + 1), n + 1);
    s.ReleaseBuffer();
  }
  return s;
}

// Pairs each check box with its flag through a member pointer. Showing, reading and recognising
// clicks all loop over this table, so a box listed here takes part in all three.
const struct {
  int id;
  BOOL NxdExportChoices::*flag;
} kBoxes[] = {{kExportExcel, &NxdExportChoices::excel},         {kExportXml, &NxdExportChoices::xml},
              {kExportCsv, &NxdExportChoices::csv},             {kExportStartXml, &NxdExportChoices::startXml},
              {kExportForm, &NxdExportChoices::form},           {kExportFunctions, &NxdExportChoices::functions},
              {kExportAllInOne, &NxdExportChoices::allInOne}};

class CDlgExpProgress : public CDialog {
 public:
  CDlgExpProgress(const NxdExportChoices& choices) : CDialog(155), m_choices(choices) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::SetDlgItemTextW(m_hWnd, 1075, L"");
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    ::SendDlgItemMessageW(m_hWnd, 1074, PBM_SETRANGE32, 0, 100);
    // The export starts once the dialog is on screen.
    ::SetTimer(m_hWnd, 1, 1, nullptr);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A timer repeats until it is killed, so it is stopped before the export begins; otherwise it
    // could start a second run.
    if (message == WM_TIMER && wParam == 1) {
      ::KillTimer(m_hWnd, 1);
      RunExport();
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  // On failure the reason goes to the debug output and the dialog closes itself. On success it
  // stays open until the user presses OK, which is enabled only then.
  void RunExport() {
    NxdUnavailableExporter exporter;
    CString debug;
    if (!NxdRunItemExport(m_choices, exporter, debug)) {
      theApp.PrintDebug(L"%s", (LPCWSTR)debug);
      EndDialog(IDCANCEL);
      return;
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
  }
  NxdExportChoices m_choices;
};

class CPageWizExpItem1 : public CPropertyPage {
 public:
  CPageWizExpItem1(NxdExportChoices& tree, LPCWSTR projectFolder)
      : CPropertyPage(32032), m_tree(tree), m_strProjectFolder(projectFolder) {}
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    m_page = NxdExportStep1Open(m_tree, m_strProjectFolder);
    for (const auto& b : kBoxes) Check(m_hWnd, b.id, m_page.*b.flag);
    ::SetDlgItemTextW(m_hWnd, kExportFolder, m_page.folder);
    ShowFolderState();
    return TRUE;
  }
  BOOL OnSetActive() override {
    // The buttons belong to the sheet, not the page, so each page sets its own whenever it becomes
    // active. Coming back from the second page would otherwise leave Finish showing.
    if (Sheet()) Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
      if (id == 1055) {
        CString folder = Text(m_hWnd, kExportFolder);
        if (GetFolder(m_hWnd, L"Select folder\nProject working folder", folder)) {
          if (folder.Right(1) != L"\\") folder += L"\\";
          ::SetDlgItemTextW(m_hWnd, kExportFolder, folder);
        }
        return TRUE;
      }
      for (const auto& b : kBoxes)
        if (b.id == id) {
          // m_page must match the screen before the click rule works on it. All boxes are written
          // back afterwards because the rule receives the whole of m_page, not just the clicked
          // flag.
          ReadPage();
          NxdExportBoxClicked(m_page, id);
          for (const auto& o : kBoxes) Check(m_hWnd, o.id, m_page.*o.flag);
          ShowFolderState();
          return TRUE;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
  }
  LRESULT OnWizardNext() override {
    ReadPage();
    int focus = 0;
    if (!NxdExportStep1Next(m_page, m_tree, &focus)) {
      ::SetFocus(::GetDlgItem(m_hWnd, focus));
      // Returning -1 keeps the wizard on this page, with the focus on the control that the check
      // named.
      return -1;
    }
    return CPropertyPage::OnWizardNext();
  }

 private:
  void ReadPage() {
    // folderEnabled is a state set by the rules and not an entry to read from a control, so it is
    // carried over.
    BOOL enabled = m_page.folderEnabled;
    for (const auto& b : kBoxes) m_page.*b.flag = Checked(m_hWnd, b.id);
    m_page.folder = Text(m_hWnd, kExportFolder);
    m_page.folderEnabled = enabled;
  }
  void ShowFolderState() {
    ::EnableWindow(::GetDlgItem(m_hWnd, kExportFolder), m_page.folderEnabled);
    ::EnableWindow(::GetDlgItem(m_hWnd, 1055), m_page.folderEnabled);
  }
  NxdExportChoices& m_tree;
  NxdExportChoices m_page;
  CString m_strProjectFolder;
};

class CPageWizExpItem2 : public CPropertyPage {
 public:
  CPageWizExpItem2(NxdExportChoices& tree) : CPropertyPage(150), m_tree(tree) {}
  BOOL OnSetActive() override {
    if (Sheet()) Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
  }
  // DoModal returns only when the progress dialog has closed, and the wizard then ends whether or
  // not the export succeeded.
  BOOL OnWizardFinish() override {
    CDlgExpProgress progress(m_tree);
    progress.DoModal();
    return CPropertyPage::OnWizardFinish();
  }

 private:
  NxdExportChoices& m_tree;
};

}  // namespace

// The sheet keeps pointers to the pages, so both must live until DoModal returns. Wizard mode has
// to be set before that call.
void NxdRunExportWizard(NxdExportChoices& choices, LPCWSTR projectFolder, CWnd* parent) {
  CPropertySheet sheet(L"Export Option", parent);
  CPageWizExpItem1 one(choices, projectFolder);
  CPageWizExpItem2 two(choices);
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  sheet.SetWizardMode();
  sheet.DoModal();
}
