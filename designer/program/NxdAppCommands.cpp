// The application's commands: File > New, the new script file and the
// About dialog.
#include "NxdApp.h"

#include "MainFrm.h"
#include "NxdDlgNewJsScript.h"
#include "CDlgNewMenu.h"
#include "CDlgNewStyle.h"
#include "NxdProtocolEditor.h"
#include "NxdStyleEditor.h"
#include "NxdNewForm.h"
#include "NxdNewFormWizard.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdTemplateDialogsRes.h"
#include "NxdTreeView.h"
#include "NxdExplorerItems.h"
#include "NxdTreeCommands.h"
#include "NxdStartXmlEditors.h"
#include "NxdGroupEditors.h"

namespace {

const int kScriptKind = 7;
const UINT kAboutPicture = 7002;  // the start-up picture, shown smaller

// The items of "Make New ..." that have their editor in the designer.
enum FileNewTarget { kNoTarget, kFormWizard, kNewScript, kNewImageResource, kNewMenu, kNewStyle, kNewProtocol,
                     kNewDataGroup, kProjectWizard };

FileNewTarget TargetOf(int page, int code) {
  if (page == 0 && code == 1) return kFormWizard;
  if (page == 0 && code == 51) return kProjectWizard;
  if (page == 0 && code == 7) return kNewScript;
  if (page == 1 && code == 18) return kNewDataGroup;
  if (page == 2 && code == 12) return kNewImageResource;
  if (page == 2 && code == 23) return kNewMenu;
  if (page == 2 && code == 22) return kNewStyle;
  if (page == 1 && code == 13) return kNewProtocol;
  return kNoTarget;
}

// Without a project there is nothing to add to (the Project Wizard takes
// this place once it is built).
BOOL HasProject() {
  if (g_pMainFrame && g_pMainFrame->GetProjectBar().GetCurrentProject()) return TRUE;
  AfxMessageBox(L"Open a project first.", MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

class CNxdAboutDlg : public CDialog {
 public:
  explicit CNxdAboutDlg(CWnd* parent) : CDialog(IDD_NXD_ABOUTBOX, parent) {}
  ~CNxdAboutDlg() override {
    if (m_picture) ::DeleteObject(m_picture);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_PRODUCT, theApp.ProductText());
    m_picture = (HBITMAP)::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAboutPicture), IMAGE_BITMAP,
                                      105, 60, LR_CREATEDIBSECTION);
    if (m_picture) SendDlgItemMessage(IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)m_picture);
    return TRUE;
  }

 private:
  HBITMAP m_picture = nullptr;
};

// The image resource editor on the project's images, as the explorer's Edit
// on the Global tree's Images runs it; the branch is filled again after OK.
void EditProjectImages() {
  CBarProject& bar = g_pMainFrame->GetProjectBar();
  CNxdTreeView* tree = bar.GetGlobalTree();
  HTREEITEM images = tree ? tree->FindItem(TVI_ROOT, kExpImages, nullptr, FALSE) : nullptr;
  INxdBarHost* host = bar.Host();
  if (!images || !host) {
    AfxMessageBox(L"The project has no image list to edit.", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (host->RunItemEditor(kEditorImageRes, tree, images, L"", kExpImages) == IDOK) bar.FillImageItems(tree, images);
}

// The user is told that the chosen item of "Make New ..." cannot be made here.
void TellNotAvailable(int page, int code) {
  int count = 0;
  const NxdFileNewItem* items = NxdFileNewItems(&count);
  LPCWSTR title = nullptr;
  for (int i = 0; i < count && !title; ++i)
    if (items[i].page == page && items[i].code == code) title = items[i].title;
  INxdBarHost* host = g_pMainFrame->GetProjectBar().Host();
  if (host) host->NotAvailable(title);
}

}  // namespace

void CNxd320App::OnFileNew() {
  // Without a project, File > New makes one.
  if (!g_pMainFrame || !g_pMainFrame->GetProjectBar().GetCurrentProject()) {
    RunProjectWizard(TRUE);
    return;
  }
  CDlgFileNew choice(NxdMainFrameFormWizardHost(), g_pMainFrame);
  if (choice.DoModal() != IDOK) return;
  // the global variables, MDI information and frames
  if (NxdRunNewSectionEditor(g_pMainFrame, choice.m_nPage, choice.m_nCode)) return;
  // Application > Application Group: the application group editor without a group chosen.
  if (choice.m_nPage == 0 && choice.m_nCode == 0) {
    NxdRunAppGroupEditor(g_pMainFrame, g_pMainFrame->GetProjectBar().GetCurrentProject(), L"");
    return;
  }
  switch (TargetOf(choice.m_nPage, choice.m_nCode)) {
    case kFormWizard:
      NxdRunFormWizard(NxdMainFrameFormWizardHost(), g_pMainFrame);
      break;
    case kProjectWizard:
      RunProjectWizard(TRUE);
      break;
    case kNewScript:
      NewScriptFile();
      break;
    case kNewDataGroup:
      RunDataGroupWizard();
      break;
    case kNewImageResource:
      EditProjectImages();
      break;
    case kNewMenu: {
      CDlgNewMenu menu(g_pMainFrame, g_pMainFrame->GetProjectBar().GetCurrentProject());
      menu.DoModal();
      break;
    }
    case kNewStyle: {
      CBarProject& bar = g_pMainFrame->GetProjectBar();
      if (NxdRunStyleEditor(g_pMainFrame, bar.GetCurrentProject(), nullptr) == IDOK) bar.FillStyleItems();
      break;
    }
    case kNewProtocol: {
      CBarProject& bar = g_pMainFrame->GetProjectBar();
      if (NxdRunProtocolEditor(g_pMainFrame, bar.GetCurrentProject(), L"") == IDOK) bar.FillProtocolItems();
      break;
    }
    case kNoTarget:
      // an item whose editor the designer does not have (a refused choice has no code)
      if (choice.m_nCode >= 0) TellNotAvailable(choice.m_nPage, choice.m_nCode);
      break;
  }
}

void CNxd320App::NewScriptFile() {
  if (!HasProject()) return;
  CBarProject& bar = g_pMainFrame->GetProjectBar();
  CNxdTreeView* tree = bar.GetApplicationsTree();
  CDlgNewJsScript dialog(g_pMainFrame, tree);
  if (dialog.DoModal() != IDOK || !dialog.m_pGroup || !dialog.m_hGroupItem) return;
  CString name = NxdScriptFileName(dialog.m_strName);
  BOOL existed = FALSE;
  CString error;
  if (!NxdWriteNewScriptFile(NxdGroupScriptFolder(dialog.m_pGroup), name, &existed, &error)) {
    // The file is never written over; any other failure is said on the Message pane.
    if (existed) g_pMainFrame->MessageBox(error, L"New JsScript File", MB_OK | MB_ICONWARNING);
    else PrintMessage(L"%s", (LPCWSTR)error);
    return;
  }
  HTREEITEM item = bar.AddScriptItem(dialog.m_hGroupItem, dialog.m_pGroup, name);
  if (!item) return;
  tree->SortChildren(dialog.m_hGroupItem);
  bar.OpenScript(tree, item, kScriptKind, static_cast<ProjectScriptItem*>(tree->GetItemObject(item)));
  INxdBarHost* host = bar.Host();
  if (host && host->GetScmAdaptor() && host->IsUseScm() && host->IsAddFileInsert())
    host->SaveAndOfferScmAdd(tree, item, bar.GetCurrentProject());
}

void CNxd320App::OnAppAbout() {
  CNxdAboutDlg about(g_pMainFrame);
  about.DoModal();
}
