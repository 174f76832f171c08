// The Start XML editors opened from the project explorer: the image
// resource dialog (a group's new resource, the images of an Images item,
// the project's or a group's, a form's own images), the menu, protocol and
// style editors.
#include <CDlgNewImageRes.h>
#include <CDlgNewMenu.h>
#include <CDlgNewStyle.h>
#include <qz/QzProject.h>

#include "MainFrm.h"
#include "NxdChildView.h"
#include "NxdFrameBarHost.h"
#include "NxdGroupEditors.h"
#include "NxdProjectItems.h"
#include "NxdProtocolEditor.h"
#include "NxdShellUtil.h"
#include "NxdStartXmlEditors.h"
#include "NxdStyleEditor.h"
#include "NxdTreeCommands.h"
#include "NxdTreeView.h"

namespace {

// A group with a runtime group takes the URL of the resource subgroup that bears its own name, and
// gets an empty string while that subgroup does not exist. Without a group, or with one whose
// m_pAppGroup is null, the project-wide resource URL is returned. EditImageResource writes the URL
// back by the same choice, so the two must stay in step.
CString ResourceUrlOf(ProjectGroupItem* group, Qz_PlatformGlobal* global) {
  if (group && group->m_pAppGroup) {
    Qz_AppGroup* sub = group->m_pAppGroup->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, group->m_strName);
    return sub ? CString(sub->GetURL().GetString()) : CString();
  }
  return global ? CString(global->GetResourceInfo()->GetURL(global).GetString()) : CString();
}

}  // namespace

// Returns the number of open form windows handled; frames whose view is not a CChildView are
// skipped and not counted.
int CMainFrame::ApplyFormFonts() {
  int forms = 0;
  for (INxdDocFrame* frame : GetEditing().Windows().OpenFrames()) {
    CChildView* view = frame ? dynamic_cast<CChildView*>(frame->GetView()) : nullptr;
    if (!view) continue;
    Qz_NxdMainForm& form = view->GetDesignPage_().GetMainForm();
    NxdChangeFonts(&form);
    // A form that has no window yet still gets its fonts and counts, but there is nothing to
    // repaint. RDW_ALLCHILDREN carries the repaint into the child windows.
    if (HWND wnd = form.GetHandle()) ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    ++forms;
  }
  if (m_barProperty.m_hWnd) m_barProperty.RefreshStyleCombos();
  return forms;
}

// Other document kinds, such as the global document, do not count. The answer fills
// childWindowsOpen when a project's or a group's image resource is edited, not for a form's own
// images.
BOOL NxdFrameBarHost::HasOpenFormOrScript() {
  if (!m_pFrame) return FALSE;
  for (INxdDocFrame* frame : m_pFrame->GetEditing().Windows().OpenFrames()) {
    INxdDocView* view = frame ? frame->GetView() : nullptr;
    if (view && (view->GetDocKind() == kDocForm || view->GetDocKind() == kDocScript)) return TRUE;
  }
  return FALSE;
}

// Works in two modes. With images, the form's own list is edited and group and path are ignored;
// without it, the dialog makes a resource for the group or, with a null group, for the project.
// writtenPath is set only after IDOK and otherwise keeps its value.
BOOL NxdFrameBarHost::RunImageResourceDialog(CNxdTreeView* tree, HTREEITEM item, ProjectGroupItem* group,
                                             LPCWSTR path, Qz_ImageItemList* images, CString* writtenPath) {
  ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
  if (!record || !record->m_pGlobal) return FALSE;
  NxdImageResSetup setup;
  setup.project = record;
  if (images) {
    // The item must be a form item in this mode, because its object is cast without a look at its
    // kind.
    ProjectFormItem* form = tree && item ? static_cast<ProjectFormItem*>(tree->GetItemObject(item)) : nullptr;
    setup.formImages = TRUE;
    setup.edited = images;
    if (form) setup.formPath = form->m_strPath;
    // The callback is set only while the form has a window. It returns FALSE when the save
    // question is not passed, and the window then stays open.
    if (form && form->m_hOpenFrame)
      setup.closeFormWindow = [this, form]() {
        if (!QuerySaveForm(form)) return FALSE;
        CloseForm(form);
        return TRUE;
      };
  } else {
    setup.group = group ? group->m_strName : CString();
    setup.baseUrl = ResourceUrlOf(group, record->m_pGlobal);
    setup.savePath = path ? path : L"";
    // the chosen new file is the one to make
    if (path && *path) setup.baseUrl = path;
    setup.childWindowsOpen = HasOpenFormOrScript();
  }
  CDlgNewImageRes dialog(m_pFrame, setup);
  if (dialog.DoModal() != IDOK) return FALSE;
  if (writtenPath) *writtenPath = dialog.m_strWrittenPath;
  return TRUE;
}

// The item may be the Images item or an entry below it; both lead to the same list. IDCANCEL also
// stands for a missing project, tree, item or list.
int NxdFrameBarHost::EditImageResource(CNxdTreeView* tree, HTREEITEM item) {
  ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
  if (!record || !record->m_pGlobal || !tree || !item) return IDCANCEL;
  HTREEITEM images = tree->GetItemKind(item) == kExpImages ? item : tree->FindAncestorOfKind(item, kExpImages);
  Qz_ImageItemList* list = images ? static_cast<Qz_ImageItemList*>(tree->GetItemObject(images)) : nullptr;
  if (!list) return IDCANCEL;
  // Only the Applications tree has groups to look for; from another tree the project-wide resource
  // is edited.
  HTREEITEM groupItem = tree->GetTreeType() == kTreeApplications ? tree->FindAncestorOfKind(item, kExpGroup) : nullptr;
  ProjectGroupItem* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
  NxdImageResSetup setup;
  setup.project = record;
  setup.group = group ? group->m_strName : CString();
  setup.baseUrl = ResourceUrlOf(group, record->m_pGlobal);
  setup.edited = list;
  setup.childWindowsOpen = HasOpenFormOrScript();
  if (tree->GetItemKind(item) == kExpImage) setup.preselect = tree->GetItemText(item);
  CDlgNewImageRes dialog(m_pFrame, setup);
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  // the runtime follows the path as typed (the Start XML's Url)
  if (group && group->m_pAppGroup) {
    Qz_AppGroup* sub = group->m_pAppGroup->GetAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, group->m_strName);
    // The first edit of a group without a resource subgroup creates it here, under the group's own
    // name, so that ResourceUrlOf finds it next time.
    if (!sub) sub = group->m_pAppGroup->AddAppGroup(Qz_AppGroup::SUBGROUP_RESOURCE, group->m_strName);
    if (sub) sub->SetURL(dialog.m_strTypedPath);
  } else {
    // Also reached for a group whose m_pAppGroup is null, which matches the URL that ResourceUrlOf
    // offered for it.
    record->m_pGlobal->GetResourceInfo()->SetURL(dialog.m_strTypedPath);
  }
  return IDOK;
}

int NxdFrameBarHost::RunItemEditor(int editor, CNxdTreeView* tree, HTREEITEM item, LPCWSTR text, int value) {
  if (editor == kEditorImageRes) return EditImageResource(tree, item);
  if (editor == kEditorMenu) {
    ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
    if (!record) return IDCANCEL;
    CDlgNewMenu dialog(m_pFrame, record);
    return (int)dialog.DoModal();
  }
  if (editor == kEditorProtocol) {
    ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
    return NxdRunProtocolEditor(m_pFrame, record, text);
  }
  if (editor == kEditorStyle) {
    ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
    if (!record) return IDCANCEL;
    return NxdRunStyleEditor(m_pFrame, record, text);
  }
  // The application and data group editors (without an item: no group chosen).
  if (editor == kEditorAppGroup || editor == kEditorNewAppGroup || editor == kEditorDataGroup ||
      editor == kEditorNewDataGroup) {
    ProjectRecord* record = m_pFrame ? m_pFrame->GetProjectBar().GetCurrentProject() : nullptr;
    BOOL app = editor == kEditorAppGroup || editor == kEditorNewAppGroup;
    // Only the two editors for existing groups pass the text on as the group to select; the two
    // "New" variants pass an empty name.
    LPCWSTR select = editor == kEditorAppGroup || editor == kEditorDataGroup ? text : L"";
    return app ? NxdRunAppGroupEditor(m_pFrame, record, select) : NxdRunDataGroupEditor(m_pFrame, record, select);
  }
  // the global variables, MDI information and frames, domain, user colours and external APIs
  if (m_pFrame) {
    const int answer =
        NxdRunStartXmlEditor(m_pFrame, m_pFrame->GetProjectBar().GetCurrentProject(), editor, text, value);
    // An answer of -1 means the editor number was not handled there, so the base class gets it.
    // Other answers, IDCANCEL included, are final.
    if (answer != -1) return answer;
  }
  return INxdBarHost::RunItemEditor(editor, tree, item, text, value);
}
