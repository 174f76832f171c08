/*
 * Takes the frame's edit, save, close and data-page commands to the objects that carry them out,
 * and answers what those objects and the project trees ask about the frame. A menu id is turned
 * into a command through one of two tables, then run or asked for its state. The constructor
 * registers the object and its tree model in static slots of the tree class, and the destructor
 * withdraws them. Requests for the toolbox and the bars are passed on only when the frame really
 * is a CMainFrame.
 */
#include "NxdFrameEditing.h"

#include <mfclayer_res.h>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"

namespace {

// An edit command needs a row here and an NXD_EDIT_ENTRY in the message map. With the row alone
// its messages do not reach OnEditCommand; with the entry alone its menu item stays grayed,
// because OnUpdateEditCommand enables only what FindEdit finds.
struct EditCommandId {
  UINT id;
  NxdEditCommand command;
} const kEditCommands[] = {
    {ID_EDIT_COPY, kEditCopy},     {ID_EDIT_CUT, kEditCut},           {32052, kEditDelete},
    {ID_EDIT_PASTE, kEditPaste},   {32785, kEditPasteInPlace},        {ID_EDIT_SELECT_ALL, kEditSelectAll},
    {ID_EDIT_UNDO, kEditUndo},     {ID_EDIT_REDO, kEditRedo},
};

struct DataCommandId {
  UINT id;
  NxdDataPageCommand command;
} const kDataCommands[] = {
    {ID_BIG_ICON, kDataViewBigIcon},   {ID_SMALL_ICON, kDataViewSmallIcon},
    {ID_BY_ORDER, kDataSortByOrder},   {ID_BY_NAME, kDataSortByName},
    {ID_EDIT_XPATH, kDataEditXPath},   {ID_ADD_PIVOT_DATASET, kDataAddPivot},
    {ID_EDIT_PIVOT_DATASET, kDataEditPivot},   {ID_EDIT_GROUP_DATASET, kDataEditGroup},
    {ID_CONTENTS_EDITOR, kDataContentsEditor},
};

// The command is written only on a hit. The callers pass an uninitialized variable, so they must
// test the result before using it.
bool FindEdit(UINT id, NxdEditCommand& command) {
  for (const EditCommandId& e : kEditCommands)
    if (e.id == id) {
      command = e.command;
      return true;
    }
  return false;
}

bool FindData(UINT id, NxdDataPageCommand& command) {
  for (const DataCommandId& d : kDataCommands)
    if (d.id == id) {
      command = d.command;
      return true;
    }
  return false;
}

}  // namespace

// A plain ON_COMMAND handler is not told which id was chosen. A range whose first and last id are
// the same passes it on, so one handler can serve the whole table.
#define NXD_EDIT_ENTRY(id)                                          \
  ON_COMMAND_RANGE(id, id, &NxdFrameEditing::OnEditCommand) \
  ON_UPDATE_COMMAND_UI_RANGE(id, id, &NxdFrameEditing::OnUpdateEditCommand)
#define NXD_DATA_ENTRY(id)                                              \
  ON_COMMAND_RANGE(id, id, &NxdFrameEditing::OnDataPageCommand) \
  ON_UPDATE_COMMAND_UI_RANGE(id, id, &NxdFrameEditing::OnUpdateDataPageCommand)

BEGIN_MESSAGE_MAP(NxdFrameEditing, CCmdTarget)
  NXD_EDIT_ENTRY(ID_EDIT_COPY)
  NXD_EDIT_ENTRY(ID_EDIT_CUT)
  NXD_EDIT_ENTRY(32052)
  NXD_EDIT_ENTRY(ID_EDIT_PASTE)
  NXD_EDIT_ENTRY(32785)
  NXD_EDIT_ENTRY(ID_EDIT_SELECT_ALL)
  NXD_EDIT_ENTRY(ID_EDIT_UNDO)
  NXD_EDIT_ENTRY(ID_EDIT_REDO)
  NXD_DATA_ENTRY(ID_BIG_ICON)
  NXD_DATA_ENTRY(ID_SMALL_ICON)
  NXD_DATA_ENTRY(ID_BY_ORDER)
  NXD_DATA_ENTRY(ID_BY_NAME)
  NXD_DATA_ENTRY(ID_EDIT_XPATH)
  NXD_DATA_ENTRY(ID_ADD_PIVOT_DATASET)
  NXD_DATA_ENTRY(ID_EDIT_PIVOT_DATASET)
  NXD_DATA_ENTRY(ID_EDIT_GROUP_DATASET)
  NXD_DATA_ENTRY(ID_CONTENTS_EDITOR)
  ON_COMMAND(32063, &NxdFrameEditing::OnCloseAll)
  ON_COMMAND(32069, &NxdFrameEditing::OnSave)
  ON_UPDATE_COMMAND_UI(32069, &NxdFrameEditing::OnUpdateSave)
  ON_COMMAND(32071, &NxdFrameEditing::OnSaveAll)
  ON_UPDATE_COMMAND_UI(32071, &NxdFrameEditing::OnUpdateSaveAll)
  ON_UPDATE_COMMAND_UI(32017, &NxdFrameEditing::OnUpdateRename)
  ON_UPDATE_COMMAND_UI(32070, &NxdFrameEditing::OnUpdateRename)
END_MESSAGE_MAP()

NxdFrameEditing::NxdFrameEditing(CMDIFrameWnd* frame)
    : m_frame(frame), m_targets(this), m_router(m_targets), m_windows(m_targets), m_pages(m_targets, m_lists) {
  // These two settings start from the saved options and go back in SaveOptions; a further one
  // needs a line in both places.
  m_lists.datasetBig = theApp.m_options.viewdsbig;
  m_lists.datasetByOrder = theApp.m_options.sortdsorder;
  CNxdTreeView::SetFrame(this);
  CNxdTreeView::SetModel(&m_treeModel);
}

// A slot is cleared only while it still points to this object, so an object registered later keeps
// its place. Without this the trees would hold a pointer to a dead frame.
NxdFrameEditing::~NxdFrameEditing() {
  if (CNxdTreeView::Frame() == this) CNxdTreeView::SetFrame(nullptr);
  if (CNxdTreeView::Model() == &m_treeModel) CNxdTreeView::SetModel(nullptr);
  delete m_dragImage.image;
}

void NxdFrameEditing::OnEditCommand(UINT id) {
  NxdEditCommand command;
  if (FindEdit(id, command)) m_router.Run(command);
}

void NxdFrameEditing::OnUpdateEditCommand(CCmdUI* ui) {
  NxdEditCommand command;
  ui->Enable(FindEdit(ui->m_nID, command) && m_router.IsEnabled(command));
}

void NxdFrameEditing::OnDataPageCommand(UINT id) {
  NxdDataPageCommand command;
  if (FindData(id, command)) m_pages.Run(command);
}

// An id missing from the table leaves the menu item as it was, unlike the edit commands, which
// gray it.
void NxdFrameEditing::OnUpdateDataPageCommand(CCmdUI* ui) {
  NxdDataPageCommand command;
  if (!FindData(ui->m_nID, command)) return;
  ui->Enable(m_pages.IsEnabled(command));
  // This leans on the order of the enum: values up to kDataSortByName get a check mark, later ones
  // do not. A value inserted before it gets one too.
  if (command <= kDataSortByName) ui->SetCheck(m_pages.IsChecked(command));
}

void NxdFrameEditing::OnCloseAll() { m_windows.CloseAllDocuments(); }

void NxdFrameEditing::OnSave() { m_windows.Save(); }

void NxdFrameEditing::OnUpdateSave(CCmdUI* ui) { ui->Enable(m_windows.CanSave()); }

void NxdFrameEditing::OnSaveAll() { m_windows.SaveAll(); }

// Save All has windows to save.
void NxdFrameEditing::OnUpdateSaveAll(CCmdUI* ui) {
  // Grayed during a Close All as well, when frames may still be in the list.
  ui->Enable(!m_windows.IsClosingAll() && !m_windows.OpenFrames().empty());
}

void NxdFrameEditing::OnUpdateRename(CCmdUI* ui) { ui->Enable(m_windows.CanRename()); }

// ---------------------------------------------------------------------------
// The frame as the bookkeeping sees it

INxdDocFrame* NxdFrameEditing::GetActiveChild() {
  CMDIChildWnd* child = m_frame ? m_frame->MDIGetActive() : nullptr;
  if (!child) return nullptr;
  // The active MDI child is matched by window handle, so a child that is not among the open frames
  // gives null.
  for (INxdDocFrame* frame : m_windows.OpenFrames())
    if (frame->GetHwnd() == child->m_hWnd) return frame;
  return nullptr;
}

HWND NxdFrameEditing::GetActiveViewHwnd() {
  CView* view = m_frame ? m_frame->GetActiveView() : nullptr;
  return view ? view->m_hWnd : nullptr;
}

void NxdFrameEditing::ClearActiveView() {
  if (m_frame) m_frame->SetActiveView(nullptr);
}

// The property bar is bound to a form view or the Global document's view
// (each is its bar host); anything else leaves it showing nothing.
void NxdFrameEditing::AttachPropertyBar(INxdDocView* view) {
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame);
  CBarProperty* bar = main ? &main->GetPropertyBar() : nullptr;
  if (!bar || !bar->m_hWnd) return;
  // A null view also gives a null host here, so passing null is the way to empty the bar.
  auto* host = dynamic_cast<INxdPropertyBarHost*>(view);
  if (!host) bar->Clear(1);
  else if (view->GetDocKind() == kDocGlobal) bar->AttachGlobalView(host);
  else bar->AttachFormView(host, 0);
}
int NxdFrameEditing::ApplyPendingPropertyEdit() {
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame);
  return main ? main->GetPropertyBar().ApplyPendingEdit() : 1;
}

// The toolbox and the design state are the main frame's.
void NxdFrameEditing::ResetToolboxPointer() {
  if (auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame)) main->ResetToolboxPointer();
}

// The state is kept here too, so IsDesignActive can answer without asking the main frame.
void NxdFrameEditing::SetDesignActive(BOOL active) {
  m_designActive = active;
  if (auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame)) main->SetDesignActive(active);
}
BOOL NxdFrameEditing::IsDesignActive() { return m_designActive; }

void NxdFrameEditing::UpdateInsertIndicator(HWND editor) { theApp.UpdateInsertIndicator(editor); }

int NxdFrameEditing::RetargetFindReplace(CSciTE* editor) {
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame);
  return main ? main->GetScriptCommands().RetargetFindReplace(editor) : 0;
}

BOOL NxdFrameEditing::HasClipboardText() { return theApp.HasClipboardData(CF_UNICODETEXT); }

// The explorer deletes its selected item (its own rules decide).
void NxdFrameEditing::DeleteSelectedTreeItem() {
  if (auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame)) main->GetProjectBar().DeleteSelectedItem();
}

// Gives -1 for a handle that is not a tree of this class. FromHandlePermanent makes no temporary
// wrapper, so the class check sees the real object and the cast after it holds.
int NxdFrameEditing::GetSelectedTreeItemKind(HWND tree) {
  CWnd* wnd = CWnd::FromHandlePermanent(tree);
  if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CNxdTreeView))) return -1;
  CNxdTreeView* view = static_cast<CNxdTreeView*>(wnd);
  return view->GetItemKind(view->GetSelectedItem());
}

BOOL NxdFrameEditing::HasCurrentProject() {
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, m_frame);
  return main && main->GetProjectBar().m_hWnd && main->GetProjectBar().GetCurrentProject() != nullptr;
}

void NxdFrameEditing::SaveOptions() {
  theApp.m_options.viewdsbig = m_lists.datasetBig;
  theApp.m_options.sortdsorder = m_lists.datasetByOrder;
  theApp.SaveOptions();
}

// ---------------------------------------------------------------------------
// The frame as the trees see it

void NxdFrameEditing::SetActiveTree(CNxdTreeView* tree) { m_targets.SetActiveTree(tree); }
BOOL NxdFrameEditing::CanDropDataset() { return m_windows.IsDatasetDropTarget(); }
BOOL NxdFrameEditing::CanDropServiceItem() { return m_windows.IsObjectDropTarget(); }

// The pointer must be a ProjectFormItem, since the cast cannot check it. A null object or no
// active child gives FALSE.
BOOL NxdFrameEditing::IsFormActive(void* formObject) {
  CMDIChildWnd* child = m_frame ? m_frame->MDIGetActive() : nullptr;
  return formObject && child && static_cast<ProjectFormItem*>(formObject)->m_hOpenFrame == child->m_hWnd;
}

// Moving and copying forms and scripts between groups is the project explorer's.
void NxdFrameEditing::DropItem(CNxdTreeView*, HTREEITEM dragged, HTREEITEM target, int kind, BOOL move) {
  if (CMainFrame* main = dynamic_cast<CMainFrame*>(m_frame)) main->GetProjectBar().DropItem(dragged, target, kind, move);
}

// The application's tree images; the component images and their marked
// forms close the list, so the trees' component images begin before them.
CImageList* NxdFrameEditing::TreeImageList(int* trailingImages) {
  *trailingImages = 0;
  // The count is already 0 when there is no list to return. Otherwise it is two images for each
  // component: 40 components give 80 trailing images.
  if (!theApp.m_treeImages.GetSafeHandle()) return nullptr;
  *trailingImages = 2 * theApp.m_treeComponentCount;
  return &theApp.m_treeImages;
}
