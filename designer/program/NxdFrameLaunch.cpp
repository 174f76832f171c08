// The main frame's Launch Project and Quick View (Variable) commands and the save-before-run step.
#include "NxdFrameLaunch.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

#include <vector>

#include "CDlgExecuteVar.h"
#include "NxdExplorerItems.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdChildFrm.h"
#include "NxdChildView.h"
#include "NxdDlgOpenFileSave.h"
#include "NxdExecuteVarFiles.h"
#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdScriptDoc.h"
#include "NxdSimulatorLaunch.h"
#include "NxdTreeView.h"
#include "resource.h"

namespace {

const wchar_t kQuickViewPrefix[] = L"QuickView_";
const wchar_t kProjectLaunchPrefix[] = L"ProjectLaunch";

// Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole text comes back. For
// "C:\a\b.xml" it gives 4, and Mid(5) is "b.xml".
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// Cuts at the last dot only: "main.v2.xml" becomes "main.v2". The folder is removed first, so a
// dot in a folder name does no harm.
CString FileTitleOf(const CString& path) {
  CString name = FileNameOf(path);
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Left(dot) : name;
}

// Runs the execution-variable dialog on a copy; IDOK when the copy now
// holds the variables.
INT_PTR RunExecuteVarDialog(Qz_XmlDOM& dom, int project, const CString& copy, UINT codePage) {
  CDlgExecuteVar dialog;
  dialog.m_pDom = &dom;
  dialog.m_bProject = project;
  dialog.m_strFilePath = copy;
  dialog.m_nCodePage = codePage;
  HICON icon = theApp.m_treeImages.GetSafeHandle()
                   ? ImageList_GetIcon(theApp.m_treeImages.GetSafeHandle(), kExpVariables, ILD_NORMAL)
                   : nullptr;
  dialog.m_hWindowIcon = icon;
  const INT_PTR answer = dialog.DoModal();
  // ImageList_GetIcon makes a new icon that the caller owns. It is destroyed only after DoModal,
  // since the dialog uses it while it runs.
  if (icon) ::DestroyIcon(icon);
  return answer;
}

}  // namespace

BEGIN_MESSAGE_MAP(NxdFrameLaunch, CCmdTarget)
  ON_COMMAND(ID_LAUNCH_PROJECT, &NxdFrameLaunch::OnLaunchProject)
  ON_COMMAND(ID_LAUNCH_VARIABLE, &NxdFrameLaunch::OnLaunchProjectVariable)
  ON_COMMAND(ID_QUICKVIEW_VARIABLE, &NxdFrameLaunch::OnQuickViewVariable)
  ON_UPDATE_COMMAND_UI(ID_LAUNCH_PROJECT, &NxdFrameLaunch::OnUpdateProjectOpen)
  ON_UPDATE_COMMAND_UI(ID_LAUNCH_VARIABLE, &NxdFrameLaunch::OnUpdateProjectOpen)
  ON_UPDATE_COMMAND_UI(ID_QUICKVIEW_VARIABLE, &NxdFrameLaunch::OnUpdateFormViewCommand)
END_MESSAGE_MAP()

ProjectRecord* NxdFrameLaunch::CurrentProject() const {
  return m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
}

void NxdFrameLaunch::OnUpdateProjectOpen(CCmdUI* ui) { ui->Enable(CurrentProject() != nullptr); }

// Needs a usable form view and a frame that is not closing, while the two launch commands need
// only a current project.
void NxdFrameLaunch::OnUpdateFormViewCommand(CCmdUI* ui) {
  ui->Enable(m_pFrame && !m_pFrame->IsClosing() &&
             NxdEditTargets::IsUsable(m_pFrame->GetEditing().Targets().m_formView));
}

void NxdFrameLaunch::DeleteExecuteVarFiles() { NxdExecuteVarFiles().DeleteAll(); }

// ---------------------------------------------------------------------------
// Save before run

void NxdFrameLaunch::RowTexts(HANDLE treeItem, const CString& group, const CString& name, CString& parentText,
                              CString& itemText) {
  // The given names stay as the result when the tree has no window, the handle is null or no child
  // matches. The handle is only compared with the children found and is not itself passed to the
  // tree.
  parentText = group;
  itemText = name;
  CNxdTreeView* tree = m_pFrame->GetProjectBar().m_hWnd ? m_pFrame->GetProjectBar().GetApplicationsTree() : nullptr;
  if (!tree || !treeItem) return;
  // Documents sit right under their group's root item.
  for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetSiblingItem(root, FALSE))
    for (HTREEITEM child = tree->GetChildItem(root); child; child = tree->GetSiblingItem(child, FALSE))
      if (child == (HTREEITEM)treeItem) {
        parentText = tree->GetItemText(root);
        itemText = tree->GetItemText(child);
        return;
      }
}

// Returns 1 when the run may go on, which includes the case that nothing is modified and no dialog
// appears. Returns 0 only when the dialog ends with something other than IDOK; the callers then
// stop before launching.
int NxdFrameLaunch::SaveBeforeRun() {
  if (!m_pFrame) return 1;
  std::vector<INxdDocView*> unsaved;
  INxdDocView* global = nullptr;
  CDlgOpenFileSave dialog(m_pFrame);
  dialog.m_bStartTicked = TRUE;
  for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = frame ? frame->GetView() : nullptr;
    if (!view || !view->IsModified()) continue;
    CString parentText, itemText;
    if (view->GetDocKind() == kDocGlobal) {
      // The global document gets no row and no index; it is handed to the dialog separately below.
      global = view;
      continue;
    }
    if (auto* form = dynamic_cast<CChildFrame*>(frame)) {
      ProjectFormItem* item = form->GetFormItem();
      if (!item) continue;
      RowTexts(item->m_hTreeItem, item->m_pOwner ? item->m_pOwner->m_strName : CString(), item->m_strName,
               parentText, itemText);
    } else if (auto* script = dynamic_cast<CScriptFrame*>(frame)) {
      // A script without a project item is still offered, under its file name and with an empty
      // parent text, whereas a form without an item is skipped.
      ProjectScriptItem* item = script->GetScriptView() ? script->GetScriptView()->GetItem() : nullptr;
      if (item)
        RowTexts(item->m_hTreeItem, item->m_pOwner ? item->m_pOwner->m_strName : CString(), item->m_strName,
                 parentText, itemText);
      else
        itemText = FileNameOf(view->GetFilePath());
    } else {
      continue;
    }
    // The row's data is the index the view gets in the push_back that follows, so the two calls
    // must stay paired and in this order. Three modified documents get 0, 1 and 2.
    dialog.AddTreeItem(parentText, itemText, (DWORD_PTR)unsaved.size());
    unsaved.push_back(view);
  }
  if (unsaved.empty() && !global) return 1;
  dialog.SetGlobalDocument(global);
  if (dialog.DoModal() != IDOK) return 0;
  // After IDOK m_items holds the row indexes to save; a view whose index is not in it is left
  // unsaved and the run still goes on.
  for (DWORD_PTR index : dialog.m_items)
    if (index < unsaved.size()) unsaved[index]->Save();
  if (dialog.m_pGlobalDoc) global->Save();
  return 1;
}

// ---------------------------------------------------------------------------
// Launches

int NxdFrameLaunch::Launch(ProjectRecord* project, const CString& startXml) {
  CString arguments, line;
  // The second call builds on the arguments that the first one filled in, so their order matters;
  // the || skips it when the first fails. The frame's window handle goes into the command line
  // too.
  if (!NxdBuildLaunchArguments(project->m_strName, startXml, project->m_nWidth, project->m_nHeight, arguments) ||
      !NxdBuildLaunchCommandLine(arguments, m_pFrame->m_hWnd, theApp.m_projectComponentFolder.c_str(), line)) {
    theApp.PrintMessage(L"Execute Simulator: Fail - the project name or a path holds '\"'.");
    return 0;
  }
  std::wstring error;
  const std::wstring program = NxdSimulatorProgram(theApp.m_options.simulator, theApp.m_programFolder);
  HANDLE process = nullptr;
  if (NxdStartProgram(program, (LPCWSTR)line, &process, &error)) {
    // The process handle is passed on to the frame and not closed here.
    m_pFrame->AddSimulatorProcess(process);
    return 1;
  }
  theApp.PrintMessage(L"Execute Simulator: Fail - %s.", error.c_str());
  return 0;
}

void NxdFrameLaunch::OnLaunchProject() {
  ProjectRecord* project = CurrentProject();
  if (!project) {
    theApp.PrintMessage(L"No active project.");
    return;
  }
  // The simulator is given the path of the start XML, so changes have to be on disk before it
  // starts. Cancelling the dialog ends the command.
  if (!SaveBeforeRun()) return;
  // An empty text means that there is a start form; otherwise the text goes to both the output and
  // a message box, and nothing is launched.
  const std::wstring noStart = NxdNoStartFormText(project->GetStartXml(), project->m_strName);
  if (!noStart.empty()) {
    theApp.PrintMessage(L"%s", noStart.c_str());
    m_pFrame->MessageBox(noStart.c_str(), theApp.ProductText(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  Launch(project, project->m_strStartXml);
}

// Launches with variables set in a temporary copy of the start XML, so the project's own file and
// its loaded document are not what the dialog edits.
void NxdFrameLaunch::OnLaunchProjectVariable() {
  ProjectRecord* project = CurrentProject();
  if (!project || !project->GetStartXml()) return;
  // Only the success of the trial build counts, so its text is dropped and the size is passed as 0
  // by 0; Launch builds the real arguments later.
  CString unused;
  // A name that cannot be passed to the simulator is refused before any copy is made.
  if (!NxdBuildLaunchArguments(project->m_strName, project->m_strStartXml, 0, 0, unused)) {
    theApp.PrintMessage(L"Execute Simulator: Fail - the project name or a path holds '\"'.");
    return;
  }
  if (!SaveBeforeRun()) return;
  const UINT codePage = project->GetCodePage();
  Qz_WString text;
  // The text comes from the loaded start XML and serves twice: parsed into the separate document
  // for the dialog and written to the copy, so both start out equal.
  project->GetStartXml()->SaveXML(text, 1);
  Qz_XmlDOM copy(codePage);
  if (!copy.LoadXML((const wchar_t*)text)) return;
  const CString copyPath = NxdChooseTempVarPath(project->m_strStartXml);
  if (copyPath.IsEmpty()) return;
  if (Qz_File::WriteFile(copyPath, text, -1, codePage) < 0) {
    theApp.PrintMessage(L"Fail to write the file %s.", (LPCWSTR)copyPath);
    return;
  }
  if (RunExecuteVarDialog(copy, 1, copyPath, codePage) == IDOK) Launch(project, copyPath);
  // Recorded after a cancelled dialog or a failed launch as well, because the copy has been on
  // disk since WriteFile.
  NxdExecuteVarFiles().Record(kProjectLaunchPrefix, copyPath);
}

// The quick-view counterpart for the active form window: the form's file is copied, the variables
// are set in the copy, and the view runs that copy.
void NxdFrameLaunch::OnQuickViewVariable() {
  CChildFrame* frame = m_pFrame ? DYNAMIC_DOWNCAST(CChildFrame, m_pFrame->MDIGetActive()) : nullptr;
  // QuerySave has to come first, because the form is read from its file below and not from the
  // window; a refusal ends the command.
  if (!frame || !frame->QuerySave()) return;
  CChildView* view = frame->FindFormView();
  ProjectFormItem* item = view ? view->GetFormItem() : nullptr;
  if (!item) return;
  const CString formPath = item->m_strPath;
  const UINT codePage = item->GetCodePage();
  Qz_Buffer bytes;
  // A result of 0 stops here too, so an empty form file is not copied.
  if (Qz_File::ReadFile(formPath, bytes) <= 0) return;
  Qz_XmlDOM dom(codePage);
  if (!dom.LoadXML(bytes)) return;
  const CString copyPath = NxdChooseTempVarPath(formPath);
  if (copyPath.IsEmpty()) return;
  if (Qz_File::WriteFile(copyPath, bytes, codePage) < 0) {
    theApp.PrintMessage(L"Fail to write the file %s.", (LPCWSTR)copyPath);
    return;
  }
  // The simulator runs the copy by its form name, in the form's group.
  if (RunExecuteVarDialog(dom, 0, copyPath, codePage) == IDOK) view->QuickView(FileTitleOf(copyPath));
  // As with the project launch, the copy is recorded whether or not the dialog ended with IDOK.
  NxdExecuteVarFiles().Record(kQuickViewPrefix, copyPath);
}
