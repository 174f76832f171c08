/*
 * Runs one of five modal editors on a project and brings dependent views up to date. The general
 * entry picks the editor by number and hands back the dialog's answer; the File > New entry goes
 * through it and, after IDOK, refills the matching explorer branch itself. Each editor gets its
 * window icon from a small owner object that must live until DoModal has returned. Only the user
 * colours have a follow-up of their own, the redraw of open forms.
 */
#include "NxdStartXmlEditors.h"

#include <CDlgEditDomain.h>
#include <CDlgEditExtapis.h>
#include <CDlgEditMdi.h>
#include <CDlgEditUserColor.h>
#include <CDlgNewGlobalVar.h>
#include <qz/QzProject.h>

#include "NxdExplorerItems.h"
#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdBarProject.h"
#include "NxdChildView.h"
#include "NxdProject.h"
#include "NxdTreeCommands.h"

namespace {

// The tree image of a kind as the window's icon; null without the images.
class TreeIcon {
 public:
  // ImageList_GetIcon makes a new icon that the caller must destroy, which the destructor does. A
  // copy of this object would destroy the same icon twice, so keep it a local of the function that
  // runs the dialog.
  explicit TreeIcon(int kind)
      : m_icon(theApp.m_treeImages.GetSafeHandle()
                   ? ImageList_GetIcon(theApp.m_treeImages.GetSafeHandle(), kind, ILD_NORMAL)
                   : nullptr) {}
  ~TreeIcon() {
    if (m_icon) ::DestroyIcon(m_icon);
  }
  HICON Get() const { return m_icon; }

 private:
  HICON m_icon;
};


// After new user colours the open form shows them at once.
void RedrawCurrentForm(CMainFrame* frame) {
  if (!frame) return;
  // Comes before the loop because the property bar needs the new colours even when no form is
  // open.
  if (frame->GetPropertyBar().m_hWnd) frame->GetPropertyBar().RefreshValues();
  for (INxdDocFrame* doc : frame->GetEditing().Windows().OpenFrames()) {
    // Open documents that are not form views give null in the cast and are passed over.
    CChildView* view = doc ? dynamic_cast<CChildView*>(doc->GetView()) : nullptr;
    if (!view) continue;
    if (HWND wnd = view->GetDesignPage_().GetMainForm().GetHandle())
      ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

int RunGlobalVariables(CMainFrame* frame, ProjectRecord* project, LPCWSTR text) {
  TreeIcon icon(kExpVariables);
  CDlgNewGlobalVar dialog(frame, project);
  dialog.m_strSelectId = text ? text : L"";
  dialog.m_hWindowIcon = icon.Get();
  dialog.m_hAddIcon = theApp.GetButtonIcon(0);
  dialog.m_hDeleteIcon = theApp.GetButtonIcon(1);
  return (int)dialog.DoModal();
}

int RunMdi(CMainFrame* frame, ProjectRecord* project, LPCWSTR text, int kind) {
  CDlgEditMdi dialog(frame, project);
  dialog.m_nModeKind = kind;
  dialog.m_strSelect = text ? text : L"";
  // Made after m_nModeKind is set, because IsFramesMode chooses the picture. The icon is therefore
  // destroyed before the dialog object, but only after DoModal has ended.
  TreeIcon icon(dialog.IsFramesMode() ? kMdiFrames : kMdiInfo);
  dialog.m_hWindowIcon = icon.Get();
  dialog.m_hTreeImages = theApp.m_treeImages.GetSafeHandle();
  dialog.m_hAddIcon = theApp.GetButtonIcon(0);
  dialog.m_hDeleteIcon = theApp.GetButtonIcon(1);
  return (int)dialog.DoModal();
}

int RunDomain(CMainFrame* frame, ProjectRecord* project) {
  TreeIcon icon(31);
  CDlgEditDomain dialog(frame, project);
  dialog.m_hWindowIcon = icon.Get();
  dialog.m_hTreeImages = theApp.m_treeImages.GetSafeHandle();
  dialog.m_hAddIcon = theApp.GetButtonIcon(0);
  dialog.m_hDeleteIcon = theApp.GetButtonIcon(1);
  return (int)dialog.DoModal();
}

int RunUserColors(CMainFrame* frame, ProjectRecord* project) {
  TreeIcon icon(34);
  CDlgEditUserColor dialog(frame, project);
  dialog.m_hWindowIcon = icon.Get();
  const int answer = (int)dialog.DoModal();
  // Cancel leaves the open forms as they are, without a repaint.
  if (answer == IDOK) RedrawCurrentForm(frame);
  return answer;
}

int RunExtapis(CMainFrame* frame, ProjectRecord* project) {
  TreeIcon icon(35);
  CDlgEditExtapis dialog(frame, project);
  dialog.m_hWindowIcon = icon.Get();
  dialog.m_hAddIcon = theApp.GetButtonIcon(0);
  dialog.m_hDeleteIcon = theApp.GetButtonIcon(1);
  return (int)dialog.DoModal();
}

}  // namespace

// An unknown editor number answers -1, which differs from both IDOK and IDCANCEL, so a caller can
// tell it from a cancelled dialog.
int NxdRunStartXmlEditor(CMainFrame* frame, ProjectRecord* project, int editor, LPCWSTR text, int kind) {
  if (!project) return IDCANCEL;
  switch (editor) {
    case kEditorGlobalVar: return RunGlobalVariables(frame, project, text);
    case kEditorMdi: return RunMdi(frame, project, text, kind);
    case kEditorDomain: return RunDomain(frame, project);
    case kEditorUserColor: return RunUserColors(frame, project);
    case kEditorExtapis: return RunExtapis(frame, project);
    default: return -1;
  }
}

BOOL NxdRunNewSectionEditor(CMainFrame* frame, int page, int code) {
  // FALSE means the entry belongs to someone else. Once past this test the answer is TRUE even if
  // the user cancels or no project is open, as the entry counts as handled.
  if (!frame || page != 2 || (code != 9 && code != 24 && code != 30)) return FALSE;
  CBarProject& bar = frame->GetProjectBar();
  ProjectRecord* project = bar.GetCurrentProject();
  if (code == 9) {
    if (NxdRunStartXmlEditor(frame, project, kEditorGlobalVar, L"", 0) == IDOK) bar.FillGlobalVariables();
  } else if (code == 24) {
    // The kind passed here also decides the branch to refill: code 24 runs the MDI editor with
    // kMdiInfo, code 30 the same editor with kMdiFrames. With a null project the runner answers
    // IDCANCEL, so no branch is rebuilt.
    if (NxdRunStartXmlEditor(frame, project, kEditorMdi, L"", kMdiInfo) == IDOK) bar.FillMdiInfo();
  } else if (NxdRunStartXmlEditor(frame, project, kEditorMdi, L"", kMdiFrames) == IDOK) {
    bar.FillFrames();
  }
  return TRUE;
}
