// The main frame's component registry, the component toolbar "Components"
// and the Component Toolbox (pane 4005): the rebuild when a project opens,
// the toolbox command, the design state and the task panel's notifications.
#include "MainFrm.h"

#include <qz/QzXml.h>
#include "NxdApp.h"
#include "NxdComponentBar.h"
#include "NxdComponentImages.h"
#include "NxdProject.h"
#include "resource.h"

namespace {

// RegisteredImage is handed to the template list as a plain function and has no object to work on,
// so InitComponents leaves the frame here for it.
CMainFrame* g_pComponentFrame = nullptr;

// The registered image of a component for the template list ("23" when
// the component is not registered).
int RegisteredImage(LPCWSTR componentId) {
  // Before InitComponents has run there is no registry to search. The answer -1 is the same as for
  // a component that the registry doesn't know.
  if (!g_pComponentFrame) return -1;
  const Qz_RegComp* entry = g_pComponentFrame->GetComponentRegistry().FindById(componentId);
  return entry ? entry->image : -1;
}

}  // namespace

void CMainFrame::InitComponents() {
  g_pComponentFrame = this;
  NxdComponentImages& images = GetComponentImages();
  // The images are loaded once; a later call finds a count above zero and just sets up the
  // registry and the templates again. The standard images go first because the user images are
  // numbered after them.
  if (!images.GetStandardCount()) {
    images.LoadStandard(AfxGetResourceHandle(), IDB_ITEMIMAGES, RGB(0, 255, 0));
    images.LoadUserIcons((theApp.m_programFolder + L"\\nxd_user_icon.xml").c_str());
  }
  m_registry.SetStandardImageCount(images.GetStandardCount());
  m_templates.SetRegisteredImageFn(RegisteredImage);
}

// Both views are emptied along with the registry they were filled from, and are filled again after
// it has been loaded. A null start XML is allowed: the registry stays empty and the views are
// rebuilt from that.
void CMainFrame::ReloadProjectComponents(const Qz_XmlDOM* startXml, LPCWSTR startXmlPath) {
  ClearComponentBar(GetToolBar(IDR_TOOLBAR_COMPONENTS));
  m_registry.RemoveAll();
  ClearComponentToolbox();
  m_registry.SetStandardImageCount(GetComponentImages().GetStandardCount());
  if (startXml) m_registry.LoadFromStartXml(*startXml, startXmlPath);
  FillComponentBar(GetToolBar(IDR_TOOLBAR_COMPONENTS), m_registry, GetComponentImages());
  BuildComponentToolbox();
}

void CMainFrame::ReloadProjectComponents(ProjectRecord* record) {
  m_templates.RemoveAll();
  if (!record) {
    ReloadProjectComponents(nullptr, L"");
    return;
  }
  // The templates must be loaded before the call below, because that call ends by building the
  // toolbox from the registry and the templates together.
  m_templates.LoadProjectTemplates(record->m_strName);
  ReloadProjectComponents(record->GetStartXml(), record->m_strStartXml);
}

// Empties without rebuilding, so the toolbar and the toolbox stay bare until one of the reload
// methods runs.
void CMainFrame::ClearProjectComponents() {
  ClearComponentBar(GetToolBar(IDR_TOOLBAR_COMPONENTS));
  m_registry.RemoveAll();
  ClearComponentToolbox();
}

// The panel's images: the standard component images (bitmap 173) under
// their numbers, then the user images under N + k.
void CMainFrame::LoadToolboxImages() {
  NxdComponentImages& images = GetComponentImages();
  m_wndToolbox.SetImageList(images.GetStandardList());
  // The user images start where the standard ones end. With 40 standard images, user image 0 is
  // number 40 and user image 2 is number 42.
  if (images.GetUserCount()) m_wndToolbox.GetImageManager()->SetImageList(images.GetUserList(), images.GetStandardCount());
}

void CMainFrame::ClearComponentToolbox() {
  if (!m_wndToolbox.m_hWnd) return;
  // The count is read once and group 0 is removed that many times. The remaining groups move up
  // after each removal, so a rising index would skip some of them.
  for (int k = m_wndToolbox.GetGroupCount(); k > 0; --k) m_wndToolbox.RemoveGroup(0);
}

// The panel's image of a template with an image file: its small icon at
// the index, added to the panel's images; -1 (reported) without one.
int CMainFrame::AddTemplateImage(const ComponentTemplate& t) {
  if (t.image.IsEmpty()) return TemplateImageWithoutFile(t);
  // The image id is stored as text and becomes a number here, which picks the icon inside the
  // file.
  HICON icon = NxdComponentImages::LoadFileIcon(t.image, Qz_WString((LPCWSTR)t.imageId).ToInteger());
  if (!icon) {
    CString line;
    line.Format(L"Cannot extract the specified icon for the component Template \"%s\": %s(%s)", (LPCWSTR)t.component,
                (LPCWSTR)t.image, (LPCWSTR)t.imageId);
    theApp.PrintMessage(line);
    return -1;
  }
  UINT id = m_wndToolbox.GetImageManager()->AddIcon(icon);
  // The loaded icon is owned here and is released once the image manager has taken it in. From
  // then on the returned id stands for it.
  DestroyIcon(icon);
  return (int)id;
}

void CMainFrame::BuildComponentToolbox() {
  if (!CreateComponentToolbox()) return;
  ClearComponentToolbox();
  // The images come before the groups, because BuildToolboxGroups calls AddTemplateImage, which
  // adds icons to the same image manager and needs the base images in place.
  LoadToolboxImages();
  CString basic;
  if (!basic.LoadString(NXD_TOOLBOX_GROUP_BASIC)) basic = L"Basic";
  std::vector<NxdToolboxGroup> groups =
      BuildToolboxGroups(m_registry, m_templates, basic, [this](const ComponentTemplate& t) { return AddTemplateImage(t); });
  FillToolboxPanel(m_wndToolbox, groups);
  SelectToolboxFirstItem();
}

void CMainFrame::SelectToolboxFirstItem() {
  // A hidden or closed pane is left alone, as is a panel without a window or groups, so this can
  // be called after any change without testing first.
  if (m_paneManager.IsPaneHidden(ID_PANE_TOOLBOX) || m_paneManager.IsPaneClosed(ID_PANE_TOOLBOX)) return;
  if (!m_wndToolbox.m_hWnd || !m_wndToolbox.IsWindowVisible() || m_wndToolbox.GetGroupCount() < 1) return;
  CTkTaskPanelGroup* group = m_wndToolbox.GetActiveGroup();
  if (group && group->GetItemCount() > 0) group->GetItem(0)->Select();
}

// The selection goes back to the first item just when m_toolbox answers that the change calls for
// it.
void CMainFrame::SetDesignActive(BOOL active) {
  if (m_toolbox.SetDesignActive(active)) SelectToolboxFirstItem();
}

void CMainFrame::ResetToolboxPointer() {
  m_toolbox.SetCommand(NXD_COMPONENT_CMD_SELECT);
  SelectToolboxFirstItem();
}

void CMainFrame::OnToolboxCommand(UINT id) { m_toolbox.SetCommand(id); }

// Marks the matching item when the Basic group is the active one. The command itself is set in any
// case, even when the panel has no window.
void CMainFrame::SelectToolboxTool(UINT id) {
  if (m_wndToolbox.m_hWnd) {
    CTkTaskPanelGroup* group = m_wndToolbox.GetActiveGroup();
    if (group && group->GetCaption().CompareNoCase(L"Basic") == 0) {
      for (int i = 0; i < group->GetItemCount(); ++i)
        if (group->GetItem(i) && group->GetItem(i)->GetID() == id) group->GetItem(i)->Select();
    }
  }
  m_toolbox.SetCommand(id);
}

void CMainFrame::OnUpdateToolboxItem(CCmdUI* ui) {
  BOOL enable = FALSE, check = FALSE;
  m_toolbox.GetCommandState(ui->m_nID, m_bClosing, m_nDebugRunState, &enable, &check);
  ui->Enable(enable);
  ui->SetCheck(check);
}

LRESULT CMainFrame::OnTaskPanelNotify(WPARAM code, LPARAM) {
  if (code == TKTPN_ITEMFOCUSED) {
    CTkTaskPanelItem* item = m_wndToolbox.GetFocusedItem();
    INxdDocFrame* child = m_editing.GetActiveChild();
    INxdDocView* view = child ? child->GetView() : nullptr;
    // Focus on an item counts as choosing a tool just while a form is the active document. The
    // keyboard focus then returns to the form, so that the next keys go there and not to the
    // panel.
    if (item && view && view->GetDocKind() == kDocForm) {
      if (view->GetHwnd()) ::SetFocus(view->GetHwnd());
      m_toolbox.SetCommand(item->GetID());
    }
  } else if (code == TKTPN_GROUPEXPANDED) {
    CTkTaskPanelGroup* group = m_wndToolbox.GetActiveGroup();
    if (!group) return 0;
    // Opening the Basic group marks the tool that is already chosen; any other group starts at its
    // first item.
    if (group->GetCaption().CompareNoCase(L"Basic") == 0) {
      for (int i = 0; i < group->GetItemCount(); ++i)
        if (group->GetItem(i)->GetID() == m_toolbox.GetCommand()) group->GetItem(i)->Select();
    } else if (group->GetItemCount() > 0) {
      group->GetItem(0)->Select();
    }
  }
  return 0;
}
