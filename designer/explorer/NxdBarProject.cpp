// The project explorer bar: the tabs and trees, the platform notifications,
// the source-control state of the trees, building the trees, opening and
// closing projects.
#include "NxdBarProject.h"

#include <NxdScmAdp.h>
#include <qz/QzImage.h>
#include <qz/QzProject.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"
#include "NxdStartXml.h"

#include <map>

// ----- the host's defaults -----

void INxdBarHost::PrintMessage(LPCWSTR text) { GetShellServices()->PrintMessage(text); }

// Callers compare the result with IDYES or IDOK, so a host that overrides this must return the
// same button codes as MessageBoxW. The box has no owner window, so no window of the program is
// disabled while it is up.
int INxdBarHost::AskUser(LPCWSTR text, UINT type) { return ::MessageBoxW(nullptr, text, L"Nxd320", type); }

// The text goes to the message pane and into a box. A null operation falls back to a general
// subject and gives "This command is not available."
void INxdBarHost::NotAvailable(LPCWSTR operation) {
  CString text;
  text.Format(L"%s is not available.", operation ? operation : L"This command");
  PrintMessage(text);
  AskUser(text, MB_OK | MB_ICONINFORMATION);
}

namespace {
// The bar without a host: every step with an effect is not available.
class UnboundHost : public INxdBarHost {
 public:
  // These steps return nothing, so the caller carries on after the message. ActivateProject, run
  // on this host, would report the component folder first and later the loading of the components.
  void SetProjectComponentFolder(LPCWSTR) override { NotAvailable(L"The project's component folder"); }
  void EndDebug() override { NotAvailable(L"Ending the debug run"); }
  void ClearActiveFormFrame() override {}  // no host has no form window
  void ReloadProjectComponents(ProjectRecord*) override { NotAvailable(L"Loading the project's components"); }
  void ClearProjectComponents() override {}  // nothing was loaded
  void ActivateDocument(HWND) override { NotAvailable(L"Activating a document"); }
  void ShowFormItem(HWND, CNxdTreeView*, HTREEITEM) override { NotAvailable(L"Showing the form item"); }
  void SetFormLocked(HWND) override { NotAvailable(L"Locking the form"); }
  void GotoScriptFunction(HWND, LPCWSTR) override { NotAvailable(L"Go To Function"); }
};
// One instance without state of its own, shared by every bar that has no host; Host() hands out
// its address.
UnboundHost g_defaultHost;

// The position of a row in kTabs is also the tab index, the index into m_pTrees and the value
// given to SetTreeType. Moving a row moves the tree that GetTree returns for that index, so the
// kTree constants have to move with it.
struct TabRow {
  LPCWSTR label;
  int icon;
};
const TabRow kTabs[4] = {{L"Applications", 0}, {L"Data", 1}, {L"Global", 2}, {L"Web Service", 3}};
}  // namespace

IMPLEMENT_DYNAMIC(CBarProject, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CBarProject, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_WM_CONTEXTMENU()
  ON_WM_SETFOCUS()
  ON_CBN_SETFOCUS(IDC_NXD_BAR_FINDBOX, &CBarProject::OnFindBoxSetFocus)
  ON_MESSAGE(WM_NXDTREE_EXPANDED, &CBarProject::OnItemExpanded)
  ON_MESSAGE(WM_NXDTREE_ACTIVATE, &CBarProject::OnTreeItemActivate)
  ON_MESSAGE(WM_NXDTREE_SELCHANGED, &CBarProject::OnTreeSelChanged)
  ON_MESSAGE(WM_NXDBAR_REMOVE_IMAGE_RESOURCE, &CBarProject::OnRemoveImageResource)
  ON_UPDATE_COMMAND_UI(ID_NXD_DEPLOY, &CBarProject::OnUpdateDeploy)
  ON_COMMAND(ID_NXD_DEPLOY, &CBarProject::OnDeploy)
  ON_COMMAND(ID_NXD_REFRESH, &CBarProject::OnRefresh)
  ON_COMMAND(ID_NXD_SCM_REMOVE, &CBarProject::OnRemoveFromScm)
  ON_COMMAND(ID_NXD_SCM_DELETE, &CBarProject::OnDeleteFromScm)
  ON_COMMAND(ID_NXD_SCM_CHECKIN, &CBarProject::OnCheckIn)
  ON_COMMAND(ID_NXD_SCM_CHECKOUT, &CBarProject::OnCheckOut)
  ON_COMMAND(ID_NXD_SCM_UNDO_CHECKOUT, &CBarProject::OnUndoCheckOut)
  ON_COMMAND(ID_NXD_SCM_HISTORY, &CBarProject::OnShowHistory)
  ON_COMMAND(ID_NXD_SCM_DIFF, &CBarProject::OnShowDifferences)
  ON_COMMAND(ID_NXD_SCM_ADD, &CBarProject::OnAddToSourceControl)
  ON_COMMAND(ID_NXD_SCM_VERSION_TREE, &CBarProject::OnShowVersionTree)
  ON_COMMAND(ID_NXD_DELETE_ITEM, &CBarProject::OnDelete)
  ON_UPDATE_COMMAND_UI(ID_NXD_DELETE_ITEM, &CBarProject::OnUpdateDelete)
  ON_COMMAND(ID_NXD_REFRESH_FILTERED, &CBarProject::OnRefreshFiltered)
  ON_COMMAND(ID_NXD_EXECUTE_SERVICE, &CBarProject::OnExecuteService)
  // Tree commands (NxdBarProjectCommands.cpp).
  ON_COMMAND(ID_NXD_EDIT_ITEM, &CBarProject::OnEditItem)
  ON_COMMAND(ID_NXD_OPEN_ITEM, &CBarProject::OnOpenItem)
  ON_COMMAND(ID_NXD_ITEM_PROPERTIES, &CBarProject::OnItemProperties)
  ON_COMMAND(ID_NXD_SAVE_ITEM, &CBarProject::OnSaveItem)
  ON_COMMAND(ID_NXD_SAVE_ITEM_AS, &CBarProject::OnSaveItemAs)
  ON_COMMAND(ID_NXD_RENAME_ITEM, &CBarProject::OnRenameItem)
  ON_COMMAND(ID_NXD_CLOSE_ITEM, &CBarProject::OnCloseItem)
  ON_COMMAND(ID_NXD_COPY_ITEM_TEXT, &CBarProject::OnCopyItemText)
  ON_COMMAND(ID_NXD_ADD_IMAGE, &CBarProject::OnAddImage)
  ON_UPDATE_COMMAND_UI(ID_NXD_EDIT_ITEM, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_OPEN_ITEM, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_ITEM_PROPERTIES, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_SAVE_ITEM, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_SAVE_ITEM_AS, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_RENAME_ITEM, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_CLOSE_ITEM, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_COPY_ITEM_TEXT, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_REFRESH, &CBarProject::OnUpdateTreeCommand)
  ON_UPDATE_COMMAND_UI(ID_NXD_REFRESH_FILTERED, &CBarProject::OnUpdateTreeCommand)
END_MESSAGE_MAP()

CBarProject::CBarProject(CWnd* parent)
    : CXTResizeDialog(IDD_NXD_BAR_PROJECT, parent),
      m_pHost(nullptr),
      m_bInitialized(FALSE),
      m_hAccel(::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_NXD_BAR_ACCEL))),
      m_nLoadingProject(-1),
      m_pProject(nullptr),
      m_pTrees{nullptr, nullptr, nullptr, nullptr},
      m_hGlobalParent(TVI_ROOT),
      m_pPropertyDlg(nullptr),
      m_pFocusWnd(nullptr),
      m_serviceDoc(0),
      m_hSavedCursor(nullptr) {}

// Globals that outlive the bar forget it (their pending callbacks dropped).
CBarProject::~CBarProject() { GetPlatformGlobalMng()->SetRemoveEventHandler(this); }

BOOL CBarProject::CreateBar(CWnd* frame) { return Create(IDD_NXD_BAR_PROJECT, frame); }

// Resolved again at each call, so a host set later takes effect at once. The result is never null,
// which is why the callers use it without a test.
INxdBarHost* CBarProject::Host() { return m_pHost ? m_pHost : &g_defaultHost; }

void CBarProject::DoDataExchange(CDataExchange* dx) {
  CXTResizeDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_NXD_BAR_TABS, m_tabCtrl);
  DDX_Control(dx, IDC_NXD_BAR_FINDBOX, m_findBox);
}

BOOL CBarProject::OnInitDialog() {
  // The base call comes first because MFC runs DoDataExchange from it. Without that, m_tabCtrl
  // would not yet be attached to its window when InitTabs adds the views.
  CXTResizeDialog::OnInitDialog();
  InitTabs();
  // The find box stretches in width alone, while the tabs follow the bar's bottom right corner and
  // so take up the extra height too.
  SetResize(IDC_NXD_BAR_FINDBOX, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_NXD_BAR_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  m_bInitialized = TRUE;
  return TRUE;
}

// Adds the four tree views and then fetches them back into m_pTrees. If a view cannot be added,
// the result is -1 and m_pTrees has not been filled, so GetTree still gives null; this is one
// reason why the methods below test their tree.
int CBarProject::InitTabs() {
  m_tabCtrl.ModifyTabStyle(0, TCS_BOTTOM);
  m_tabCtrl.SendInitialUpdate(TRUE);
  m_tabCtrl.SetPadding(CSize(6, 3));
  // The bitmap has the same number as the dialog template. The two do not clash, because Windows
  // looks resources up by type as well as by number.
  HBITMAP bitmap = (HBITMAP)::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_NXD_BAR_PROJECT),
                                         IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  // Pure red, RGB(255, 0, 0), is the mask colour: pixels of that colour are drawn transparent, so
  // an icon in the strip cannot use it.
  if (m_tabImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1) && bitmap)
    ::ImageList_AddMasked(m_tabImages.GetSafeHandle(), bitmap, RGB(255, 0, 0));
  // The image list keeps its own copy of the pixels, so the bitmap can go as soon as it has been
  // added. The test covers a bitmap that failed to load; the tabs then have no icons.
  if (bitmap) ::DeleteObject(bitmap);
  m_tabCtrl.SetImageList(m_tabImages.GetSafeHandle());
  m_tabCtrl.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  for (int i = 0; i < 4; ++i)
    if (!m_tabCtrl.AddView(kTabs[i].label, RUNTIME_CLASS(CNxdTreeView), nullptr, nullptr, i, kTabs[i].icon)) return -1;
  for (int i = 0; i < 4; ++i) {
    // A view of another class gives null here and its tab is skipped, which leaves a null entry
    // that the loops over m_pTrees step over.
    m_pTrees[i] = dynamic_cast<CNxdTreeView*>(m_tabCtrl.GetView(i));
    if (!m_pTrees[i]) continue;
    m_pTrees[i]->ModifyStyle(0, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT);
    m_pTrees[i]->SetTreeType(i);
    m_pTrees[i]->SetOwner(m_hWnd);
  }
  m_tabCtrl.SetActiveView(0);
  m_tabCtrl.SetCurSel(0);
  return 0;
}

// Indexes outside 0 to 3 give null. That includes the -1 a tab control reports when no tab is
// selected, so GetCurrentTree can pass GetCurSel on unchecked.
CNxdTreeView* CBarProject::GetTree(int index) const { return index >= 0 && index < 4 ? m_pTrees[index] : nullptr; }

CNxdTreeView* CBarProject::GetCurrentTree() const {
  // Covers calls that come before the tab control has been created or after its window is gone.
  if (!m_tabCtrl.m_hWnd) return nullptr;
  return GetTree(m_tabCtrl.GetCurSel());
}

HTREEITEM CBarProject::GetSelectedItem() const {
  CNxdTreeView* tree = GetCurrentTree();
  return tree ? tree->GetSelectedItem() : nullptr;
}

void CBarProject::SelectTab(int index) {
  if (index >= 0 && index < 4 && m_tabCtrl.m_hWnd) m_tabCtrl.SetActiveView(index);
}

void CBarProject::OnDestroy() {
  // The bar owns the property dialog. One that is still showing is ended before it is deleted, and
  // the pointer is cleared so that nothing reaches it later.
  if (m_pPropertyDlg) {
    if (m_pPropertyDlg->m_hWnd && m_pPropertyDlg->IsWindowVisible()) m_pPropertyDlg->EndDialog(IDCANCEL);
    delete m_pPropertyDlg;
    m_pPropertyDlg = nullptr;
  }
  // The trees are emptied while their windows still exist, since removing the items also frees the
  // records the trees own. Afterwards the pointers are set to null, so GetTree returns null for
  // anything that still arrives during the teardown.
  for (CNxdTreeView* tree : m_pTrees)
    if (tree) tree->DeleteAllItems();
  for (int i = 3; i >= 0; --i)
    if (m_pTrees[i]) {
      if (m_pTrees[i]->m_hWnd) m_pTrees[i]->SendMessage(WM_DESTROY);
      m_pTrees[i] = nullptr;
    }
  Host()->ClearComponentRegistry();
  CXTResizeDialog::OnDestroy();
}

void CBarProject::OnFindBoxSetFocus() { m_pFocusWnd = &m_findBox; }

// ----- platform notifications -----

namespace {

// The arguments travel through a va_list, where a string object is not converted to a pointer.
// Callers must therefore pass raw text pointers, by GetString() or an (LPCWSTR) cast.
CString FormatLine(LPCWSTR format, va_list args) {
  CString text;
  text.FormatV(format, args);
  return text;
}

// The format must be a literal of this code. Text from outside, such as a URL, goes in as an
// argument: a URL with "%20" in it would otherwise be read as a format directive.
void PrintLine(INxdBarHost* host, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  host->PrintMessage(FormatLine(format, args));
  va_end(args);
}

void StatusLine(INxdBarHost* host, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  host->SetStatusText(FormatLine(format, args));
  va_end(args);
}

// Cuts at the last backslash and drops it: "C:\prj\start.xml" gives "C:\prj". A name without a
// backslash gives an empty string.
CString FolderOf(const CString& path) {
  int slash = path.ReverseFind(L'\\');
  return slash >= 0 ? path.Left(slash) : CString();
}

}  // namespace

// The error is printed in every case, even with no project pending. If a pending one is found, its
// runtime is destroyed, the pointer is cleared and the pending index goes back to -1, so a later
// OnJobComplete does not try to activate it.
void CBarProject::OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) {
  Qz_WString message;
  result.GetMessageStr(message);
  // A separator is printed just for the parts that have text. Type "A" with an empty URL and
  // message "B" gives "A, B", without a doubled comma.
  PrintLine(Host(), L"Load Error(Project): %s%s%s%s%s", type.GetString(), url.IsEmpty() ? L"" : L", ", url.GetString(),
            message.IsEmpty() ? L"" : L", ", message.GetString());
  QzProjectList* list = Host()->GetProjectList();
  if (!list || m_nLoadingProject < 0 || m_nLoadingProject >= list->GetCount()) return;
  ProjectRecord* record = list->GetAt(m_nLoadingProject);
  if (!record) return;
  if (record->m_pGlobal) {
    GetPlatformGlobalMng()->DestroyPlatformGlobal(record->m_pGlobal);
    record->m_pGlobal = nullptr;
  }
  m_nLoadingProject = -1;
}

void CBarProject::OnError(int code, const Qz_WString& text) {
  PrintLine(Host(), L"Error(Project): 0x%08x, %s", code, text.GetString());
  Host()->FocusDesignSurface();
}

void CBarProject::OnAddLog(const Qz_WString& text, int flag) {
  // A line with a non-zero flag is dropped, as is any line while the host suppresses the log.
  if (flag || Host()->IsLogSuppressed()) return;
  Host()->PrintMessage(text.GetString());  // never a format
  Host()->FocusDesignSurface();
}

void CBarProject::OnItemLoaded(const Qz_WString& type, const Qz_WString&, const Qz_WString& url) {
  StatusLine(Host(), L"Load \"%s\" ...", url.GetString());
  // While a project is pending, image notices change the status line alone, since ActivateProject
  // builds the trees afterwards from the complete lists. Once it is open, the image folder of the
  // visible tree is refilled: the Global one at once, the Applications one by matching groups.
  if (m_nLoadingProject >= 0 || wcscmp(type.GetString(), L"OrvanImage") != 0 || !m_pProject) return;
  CNxdTreeView* current = GetCurrentTree();
  if (current && current == GetGlobalTree()) {
    FillImages();
    return;
  }
  CNxdTreeView* tree = GetApplicationsTree();
  if (!current || current != tree) return;
  CString path(url.GetString());
  if (path.Left(7) == L"file://") path = path.Mid(7);
  for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetSiblingItem(root, FALSE)) {
    ProjectGroupItem* group = tree->GetItemKind(root) == kExpGroup ? (ProjectGroupItem*)tree->GetItemObject(root) : nullptr;
    if (!group || !group->m_pAppGroup) continue;
    if (path.CompareNoCase(group->m_pAppGroup->GetBaseURL(QZ_FILE_FORM).GetString()) != 0) continue;
    HTREEITEM images = tree->FindItem(root, kExpImages, nullptr, FALSE);
    if (!images) continue;
    // The list is attached before the refill, because FillImageItems reads its images from the
    // folder item's object and not from a parameter.
    tree->SetItemObject(images, group->m_pAppGroup->GetImageList());
    FillImageItems(tree, images);
  }
}

void CBarProject::OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {
  StatusLine(Host(), L"Load completely %s (%s, %s) ...", url.GetString(), type.GetString(), id.GetString());
  // Other job types are ignored, and so is this one while any platform global is still not ready.
  // The project is thus activated by a completion that finds everything loaded.
  if (_wcsicmp(type.GetString(), L"OrvanMain") != 0 || !GetPlatformGlobalMng()->IsAllReady()) return;
  QzProjectList* list = Host()->GetProjectList();
  // The index was stored by OpenProject before it started the load. It is read here before
  // ActivateProject, which sets it back to -1 on each of its paths.
  ProjectRecord* record = list && m_nLoadingProject >= 0 ? list->GetAt(m_nLoadingProject) : nullptr;
  if (!record) {
    Host()->PrintMessage(L"No profer project exist.");
    return;
  }
  // The last project is remembered after a successful activation only; a refused close or a
  // runtime that is not ready leaves the earlier entry in place.
  if (ActivateProject(record)) {
    Host()->SetLastProject(record->m_strName, FolderOf(record->m_strStartXml));
    Host()->SetStatusText(L"Ready");
  }
}

// ----- source-control state and deploy -----

void CBarProject::CheckInOnClose() {
  // CloseProject calls this before it empties the trees and clears m_pProject, since the folders
  // are collected from the group items and made absolute against the project's Start XML path.
  INxdBarHost* host = Host();
  if (!host->IsUseScm() || !host->IsCheckInOnClose() || !host->GetScmAdaptor()) return;
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !m_pProject) return;
  NxdCheckInList files;
  for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetSiblingItem(root, FALSE)) {
    ProjectGroupItem* group = tree->GetItemKind(root) == kExpGroup ? (ProjectGroupItem*)tree->GetItemObject(root) : nullptr;
    if (!group || !group->m_pAppGroup) continue;
    files.AddFolder(NxdMakeAbsolutePath(group->m_pAppGroup->GetBaseURL(QZ_FILE_FORM, group->m_strName).GetString(),
                                        m_pProject->m_strStartXml));
    CString scripts = group->m_pAppGroup->GetBaseURL(QZ_FILE_SCRIPT, group->m_strName).GetString();
    // A group may have no script folder. An empty path is skipped rather than resolved against the
    // project's own location.
    if (!scripts.IsEmpty()) files.AddFolder(NxdMakeAbsolutePath(scripts, m_pProject->m_strStartXml));
  }
  CNxdScmAdp* scm = host->GetScmAdaptor();
  CStringArray paths;
  files.CopyTo(paths);
  // The array goes in with every file of the folders and comes back narrowed to those checked out,
  // so its size afterwards decides whether there is anything to ask the user.
  int answer = scm->GetCheckedOutFiles(&paths);
  if (answer == SCM_FAILED) {
    // The list still names every file of the folders: none is offered.
    host->PrintMessage(L"Check in at close: the checked-out files could not be read; nothing is checked in.\n");
    return;
  }
  if (answer == SCM_NOT_SUPPORTED || paths.GetSize() == 0) return;
  if (host->AskUser(L"Some files in are not checked in. Do you want to check them in now?", MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  // The check-in works on a list without repeats, with the first entry of each path kept, as
  // groups may name the same folder.
  CStringArray once;
  NxdKeepFirstOfEach(paths, once);
  CString message;
  scm->CheckIn(&once, &message, 0, 0);
  if (!message.IsEmpty()) host->PrintMessage(message);
}

LRESULT CBarProject::OnItemExpanded(WPARAM itemParam, LPARAM treeParam) {
  HTREEITEM item = (HTREEITEM)itemParam;
  CNxdTreeView* tree = (CNxdTreeView*)treeParam;
  INxdBarHost* host = Host();
  // The handle and the tree come in as message parameters, so the item is looked up in the tree
  // before it is used; one that has been deleted meanwhile is ignored.
  if (!tree || !item || !tree->IsItemOfTree(item)) return 0;
  // The same message can find the item collapsed. A folder that is not open needs no
  // source-control query.
  if (!(tree->GetItemStateBits(item, TVIS_EXPANDED) & TVIS_EXPANDED)) return 0;
  if (!host->GetScmAdaptor() || !host->IsUseScm() || !host->IsCheckStatus()) return 0;
  if (tree->GetItemKind(item) != kExpGroup) return 0;
  ProjectGroupItem* group = (ProjectGroupItem*)tree->GetItemObject(item);
  // A state of -1 marks a group whose source-control state is not known yet. Once it holds another
  // value, opening the folder again costs no further query.
  if (!group || group->m_nScmState != -1) return 0;
  host->RefreshItemScmStatus(tree, item, 0);
  host->SetStatusText(L"Ready");
  return 0;
}

void CBarProject::OnUpdateDeploy(CCmdUI* ui) {
  // Read again only when the profile changed: this runs at every idle pass.
  ui->Enable(m_pProject &&
             m_deployProfile.HasProfiles(NxdWithBackslash(GetShellServices()->GetProgramFolder()) + L"Nxd_Deploy.xml"));
}

void CBarProject::OnRemoveFromScm() { Host()->RemoveItemFromScm(0); }
void CBarProject::OnDeleteFromScm() { Host()->RemoveItemFromScm(1); }

// ----- building the trees -----

namespace {

// The kinds whose object the tree frees with the item.
BOOL TreeOwnsKind(int kind) {
  // InsertModelItem and InsertedObject both rely on this list, and it has to agree with what the
  // tree really frees. A kind missing here would let a borrowed object through to a tree that
  // deletes it; one too many would make borrowed objects arrive as null.
  switch (kind) {
    case kExpGroup: case kExpDataGroup: case kExpForm: case kExpForm2: case kExpScript: case kExpFile:
    case kExpDataset: case kExpDataObject: case kExpServiceObject:
      return TRUE;
    default:
      return FALSE;
  }
}

// The object a tree item made from the model item holds (see
// InsertModelItem); false when the item hands the tree an object of its
// own, which is new with every model.
bool InsertedObject(const NxdExplorerItem& item, const void*& object) {
  // The test on the web service kind is needed because InsertModelItem may give such an item its
  // DOM element. For the other items the result mirrors that method: a borrowed object is recorded
  // as null when the tree would free objects of that kind.
  if (item.dataset || item.freeObject || item.kind == kExpWebService) return false;
  object = TreeOwnsKind(item.kind) ? nullptr : item.object;
  return true;
}

// Appends what the tree items made from the model's children hold, at every
// level; false when one of them would hold an object of its own.
bool BranchShape(const NxdExplorerItem& model, std::wstring& out) {
  for (const auto& child : model.children) {
    const void* object = nullptr;
    if (!InsertedObject(*child, object)) return false;
    wchar_t head[160];
    // The child count and the text length make the string unambiguous. A text "4:x" is written as
    // "3:4:x", so exactly three characters belong to it and cannot be mistaken for the next head.
    // The numbers and the pointer take well under 160 characters.
    swprintf(head, 160, L"%d %d %d %d %p %zu %d:", child->kind, child->image, child->value, child->expanded ? 1 : 0,
             object, child->children.size(), child->text.GetLength());
    out += head;
    out.append((LPCWSTR)child->text, child->text.GetLength());
    if (!BranchShape(*child, out)) return false;
  }
  return true;
}

}  // namespace

// Inserts one item without its children and settles who owns its object. The sources are tried in
// order: the item's object, its dataset, then the DOM element of a web service. If the tree
// refuses the item, nothing has been released yet and the model still owns what it had.
HTREEITEM CBarProject::InsertModelItem(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem& item, HTREEITEM after) {
  void* object = item.object;
  BOOL fromDataset = FALSE;
  if (!object && item.dataset) {
    object = item.dataset.get();
    fromDataset = TRUE;
  }
  if (!object && item.kind == kExpWebService) object = const_cast<Qz_DOMElement*>(item.element);
  // A borrowed object is never handed to a kind whose object the tree frees.
  if (object && TreeOwnsKind(item.kind) && !fromDataset && !item.freeObject) object = nullptr;
  // A negative image means none was chosen, and the kind itself serves as the image number.
  int image = item.image >= 0 ? item.image : item.kind;
  TreeItemData* record = nullptr;
  HTREEITEM inserted = tree->InsertItem(item.text, image, item.value, parent, after, object, &record);
  if (!inserted) return nullptr;
  // The tree now owns what it frees; the model forgets it.
  if (fromDataset) item.dataset.release();
  else if (object && item.freeObject) item.freeObject = nullptr;
  if (record) {
    // The record's kind is corrected when the image differs from it. Images from
    // kExpGroupFormImage to kExpGroupFileImage are left out, so for those the record keeps the
    // kind that InsertItem gave it.
    if (image != item.kind && (image < kExpGroupFormImage || image > kExpGroupFileImage)) record->kind = item.kind;
    // Uses the record's kind, not the model's, because it decides which type the object is cast
    // to.
    SetRecordTreeItem(record->kind, object, inserted);
  }
  return inserted;
}

namespace {

// Expands the inserted items the model marks, each after its branch (as a
// walk that inserts an item, its children, then expands it would).
void ExpandMarked(CNxdTreeView* tree, NxdExplorerItem& item, const std::map<NxdExplorerItem*, HTREEITEM>& inserted) {
  // The children come first, so when a folder opens, the folders below it already have their final
  // state.
  for (auto& child : item.children) ExpandMarked(tree, *child, inserted);
  if (!item.expanded) return;
  auto it = inserted.find(&item);
  if (it != inserted.end()) tree->ExpandItem(it->second, TRUE);
}

}  // namespace

std::vector<HTREEITEM> CBarProject::InsertModels(CNxdTreeView* tree, HTREEITEM parent,
                                                 const std::vector<NxdExplorerItem*>& items, HTREEITEM after) {
  // Works in four passes: the top items, the descendants that have children, the remaining leaves,
  // then the expanding. The result has one entry for each top item in the given order, null where
  // the insertion failed.
  std::vector<HTREEITEM> tops;
  std::map<NxdExplorerItem*, HTREEITEM> inserted;
  std::vector<NxdExplorerItem*> branches;  // inserted items with children, breadth first
  HTREEITEM previous = after;
  for (NxdExplorerItem* item : items) {
    HTREEITEM made = InsertModelItem(tree, parent, *item, previous);
    tops.push_back(made);
    if (!made) continue;
    // With TVI_LAST each item simply goes to the end. With any other position the next item must
    // follow the one just made: for A and B at TVI_FIRST, A goes to the front and B after A, where
    // a fixed TVI_FIRST would give B, A.
    if (after != TVI_LAST) previous = made;
    inserted[item] = made;
    if (!item->children.empty()) branches.push_back(item);
  }
  // The children that have children of their own, level by level.
  for (size_t i = 0; i < branches.size(); ++i) {
    // The vector grows inside this loop, so it is walked by index and the pointer is copied out
    // first; an iterator or a reference into it would not survive a push_back that reallocates.
    NxdExplorerItem* branch = branches[i];
    HTREEITEM under = inserted[branch];
    for (auto& child : branch->children) {
      if (child->children.empty()) continue;
      if (HTREEITEM made = InsertModelItem(tree, under, *child, TVI_LAST)) {
        inserted[child.get()] = made;
        branches.push_back(child.get());
      }
    }
  }
  // The other children: each run of them goes in after the sibling before
  // it (at the front when none), its last item first.
  for (NxdExplorerItem* branch : branches) {
    HTREEITEM under = inserted[branch];
    const auto& children = branch->children;
    // Example with the children a, B, c, d, where B alone has children and is already in the tree.
    // At B the run {a} goes in at the front and B becomes the anchor. At the end d goes in after
    // B, then c after B, which gives a, B, c, d.
    HTREEITEM anchor = TVI_FIRST;
    size_t run = 0;
    // The loop runs one step past the last child, so a run of leaves at the end is inserted too.
    // The size test comes first in both conditions because children[k] does not exist in that
    // step.
    for (size_t k = 0; k <= children.size(); ++k) {
      if (k < children.size() && children[k]->children.empty()) continue;
      for (size_t j = k; j-- > run;)
        if (HTREEITEM made = InsertModelItem(tree, under, *children[j], anchor))
          if (children[j]->expanded) inserted[children[j].get()] = made;
      if (k < children.size()) {
        auto it = inserted.find(children[k].get());
        if (it != inserted.end()) anchor = it->second;
      }
      run = k + 1;
    }
  }
  // Expanding waits until the whole branch is in place, as a tree item without children cannot be
  // opened. Leaves got into the map only when marked as expanded, since nothing else looks them
  // up.
  for (NxdExplorerItem* item : items) ExpandMarked(tree, *item, inserted);
  return tops;
}

HTREEITEM CBarProject::InsertModel(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem& item, HTREEITEM after) {
  // The list always has one entry here, so front() exists even when the insertion failed, and is
  // then null.
  return InsertModels(tree, parent, {&item}, after).front();
}

void CBarProject::InsertChildren(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem& model) {
  // Passes pointers only. The child items stay in the model, which must live until this returns;
  // the objects the tree takes over are released from it one by one.
  std::vector<NxdExplorerItem*> children;
  children.reserve(model.children.size());
  for (auto& child : model.children) children.push_back(child.get());
  InsertModels(tree, parent, children, TVI_LAST);
}

void CBarProject::SetRecordTreeItem(int kind, void* object, HTREEITEM item) {
  // Gives the record a way back to its tree item, which FillFormScriptFunctions later uses to find
  // the item to refill. The casts trust the kind, so the kind and the object must belong together;
  // kinds that keep no handle are left alone.
  if (!object) return;
  if (kind == kExpForm || kind == kExpForm2) static_cast<ProjectFormItem*>(object)->m_hTreeItem = item;
  else if (kind == kExpScript) static_cast<ProjectScriptItem*>(object)->m_hTreeItem = item;
  else if (kind == kExpFile) static_cast<ProjectFileItem*>(object)->m_hTreeItem = item;
}

NxdTreeOptions CBarProject::TreeOptions() { return Host()->GetTreeOptions(); }

// Builds the model first and touches the tree only afterwards. Nothing is removed here: the new
// items go after those already at the root, so CloseProject empties the trees before another
// project is built. The callback is a plain function pointer, which is why the bar is passed to it
// instead of being captured.
int CBarProject::BuildTree(int index, int (*build)(CBarProject*, NxdProjectTreeBuilder&, NxdExplorerItem&)) {
  CNxdTreeView* tree = GetTree(index);
  if (!tree || !tree->m_hWnd) return 0;
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  builder.SetOptions(TreeOptions());
  NxdExplorerItem root;
  int built = build(this, builder, root);
  // Drawing is off during the insertion, so the control does not repaint for each item. Turning it
  // on again does not by itself redraw the tree, hence the Invalidate at the end.
  tree->SetRedraw(FALSE);
  // Items come in unselected: only a tree that held items before has
  // selections to clear (a walk over every item, each step a lookup).
  const BOOL hadItems = tree->GetRootItem() != nullptr;
  std::vector<NxdExplorerItem*> tops;
  for (auto& child : root.children) tops.push_back(child.get());
  HTREEITEM first = nullptr;
  // The first item that really went in is selected, not simply the first of the model, because a
  // failed insertion leaves a null entry in the list.
  for (HTREEITEM item : InsertModels(tree, TVI_ROOT, tops, TVI_LAST))
    if (!first) first = item;
  if (first) {
    tree->SelectSingleItem(first, TRUE, hadItems);
    tree->EnsureVisible(first);
  }
  tree->SetRedraw(TRUE);
  tree->Invalidate();
  return built;
}

int CBarProject::BuildApplicationsTree() {
  int built = BuildTree(kTreeApplications, [](CBarProject* bar, NxdProjectTreeBuilder& b, NxdExplorerItem& root) {
    return b.BuildApplications(&root, bar->m_pProject);
  });
  RefreshGroupScmStates();
  return built;
}

// With CheckExpand off, the source-control state of every non-empty form
// folder is asked as the group is listed, not when it is opened.
void CBarProject::RefreshGroupScmStates() {
  INxdBarHost* host = Host();
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !host->IsUseScm() || !host->IsCheckStatus() || host->IsCheckExpand() || !host->GetScmAdaptor()) return;
  for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetSiblingItem(root, FALSE))
    if (tree->GetItemKind(root) == kExpGroup && tree->GetChildItem(root)) host->RefreshItemScmStatus(tree, root, 0);
}

int CBarProject::BuildDataTree() {
  Host()->SetStatusText(L"load protocol list ...");
  LoadServiceDocument();
  int built = BuildTree(kTreeData, [](CBarProject* bar, NxdProjectTreeBuilder& b, NxdExplorerItem& root) {
    return b.BuildData(&root, bar->m_pProject);
  });
  // Each data group's services come from the service cache.
  CNxdTreeView* tree = GetDataTree();
  HTREEITEM groups = tree ? tree->FindItem(TVI_ROOT, kExpDataGroups, nullptr, FALSE) : nullptr;
  // Without a data groups folder the loop does not run. The item's text is the name under which
  // the group's services are looked up, as in AddDataGroupItem.
  for (HTREEITEM g = groups ? tree->GetChildItem(groups) : nullptr; g; g = tree->GetSiblingItem(g, FALSE))
    LoadCachedServices(tree->GetItemText(g), g);
  return built;
}

int CBarProject::BuildGlobalTree() {
  int built = BuildTree(kTreeGlobal, [](CBarProject* bar, NxdProjectTreeBuilder& b, NxdExplorerItem& root) {
    return b.BuildGlobal(&root, bar->m_pProject);
  });
  CNxdTreeView* tree = GetGlobalTree();
  // Later refills insert their folders under this handle. It is the tree's first root item, or
  // TVI_ROOT for an empty tree; CloseProject sets it back to TVI_ROOT because the old handle ends
  // with the items.
  m_hGlobalParent = tree && tree->GetRootItem() ? tree->GetRootItem() : TVI_ROOT;
  return built;
}

int CBarProject::BuildWebServiceTree() {
  Host()->SetStatusText(L"load web service list ...");
  return BuildTree(kTreeWebService, [](CBarProject* bar, NxdProjectTreeBuilder& b, NxdExplorerItem& root) {
    return b.BuildWebServices(&root, bar->Host()->GetWebServiceList());
  });
}

// A model of one branch inserted under an item of a tree (after its last child).
HTREEITEM CBarProject::InsertBranch(CNxdTreeView* tree, HTREEITEM parent, NxdExplorerItem* model) {
  if (!tree || !model) return nullptr;
  return InsertModel(tree, parent, *model, TVI_LAST);
}

HTREEITEM CBarProject::AddAppGroupItem(ProjectGroupItem* group, HTREEITEM) {
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !group) return nullptr;
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  builder.SetOptions(TreeOptions());
  NxdExplorerItem root;
  // From this call on the group no longer belongs to the caller, whatever is returned: the model
  // holds it, and then the tree. With no tree the method returns earlier, and the caller still
  // owns the group.
  NxdExplorerItem* item = builder.AddAppGroupItem(&root, std::unique_ptr<ProjectGroupItem>(group));
  return InsertBranch(tree, TVI_ROOT, item);
}

// Refills a group item's children from a fresh model of the group.
int CBarProject::RefillGroup(HTREEITEM groupItem, int (NxdProjectTreeBuilder::*load)(NxdExplorerItem*), BOOL full) {
  // A null load means the full reading by LoadAppGroupItems; otherwise the given builder method
  // fills in its part. The model is complete before the old children are deleted, and the group
  // item itself with its record stays in the tree throughout.
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !groupItem || tree->GetItemKind(groupItem) != kExpGroup) return 0;
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  builder.SetOptions(TreeOptions());
  NxdExplorerItem model;
  model.kind = kExpGroup;
  model.object = tree->GetItemObject(groupItem);  // borrowed: the tree keeps the record
  int result = load ? (builder.*load)(&model) : builder.LoadAppGroupItems(&model, full);
  model.object = nullptr;
  // Read before the children go, since a folder that loses its children does not stay open. An
  // open group is opened again in any case; a closed one is explicitly closed only when no project
  // is being loaded.
  BOOL expanded = (tree->GetItemStateBits(groupItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  tree->DeleteChildItems(groupItem);
  InsertChildren(tree, groupItem, model);
  if (expanded || m_nLoadingProject < 0) tree->ExpandItem(groupItem, expanded);
  return result;
}

int CBarProject::LoadAppGroupItems(HTREEITEM groupItem, BOOL reload, BOOL full) {
  (void)reload;
  int result = RefillGroup(groupItem, nullptr, full);
  // The folder's source-control state now, unless it is asked when opened.
  INxdBarHost* host = Host();
  CNxdTreeView* tree = GetApplicationsTree();
  if (result && tree && host->IsUseScm() && host->IsCheckStatus() && !host->IsCheckExpand() && host->GetScmAdaptor() &&
      tree->GetChildItem(groupItem))
    host->RefreshItemScmStatus(tree, groupItem, 0);
  return result;
}

int CBarProject::LoadScriptGroupItems(HTREEITEM groupItem) {
  return RefillGroup(groupItem, &NxdProjectTreeBuilder::LoadScriptGroupItems, FALSE);
}

int CBarProject::LoadFileGroupItems(HTREEITEM groupItem) {
  return RefillGroup(groupItem, &NxdProjectTreeBuilder::LoadFileGroupItems, FALSE);
}

HTREEITEM CBarProject::AddFormItem(CNxdTreeView* tree, HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR fileName) {
  // Adds a single form without reloading the group, so the other items keep their records and
  // handles.
  if (!tree || !groupItem || !group) return nullptr;
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  builder.SetOptions(TreeOptions());
  NxdExplorerItem model;
  NxdExplorerItem* item = builder.AddFormItem(&model, group, fileName, FALSE);
  if (!item) return nullptr;
  // Sorted among the group's children by the lower-case text.
  CString lower(item->text);
  lower.MakeLower();
  HTREEITEM after = TVI_FIRST;
  // The walk stops at the first larger text and so relies on the children being sorted. Adding "b"
  // to "a" and "c" passes "a", stops at "c" and inserts after "a". An equal text is passed, so the
  // new item follows it; in an empty group TVI_FIRST stands.
  for (HTREEITEM c = tree->GetChildItem(groupItem); c; c = tree->GetSiblingItem(c, FALSE)) {
    CString other = tree->GetItemText(c);
    other.MakeLower();
    if (other.Compare(lower) > 0) break;
    after = c;
  }
  HTREEITEM inserted = InsertModel(tree, groupItem, *item, after);
  if (inserted) tree->EnsureVisible(inserted);
  return inserted;
}

int CBarProject::UpdateFormItem(ProjectGroupItem*, HTREEITEM item, ProjectFormItem* record, BOOL reload) {
  if (!record) return 0;
  // A record without a document is loaded here, and reload is then cleared so that the same file
  // is not read twice. When loading fails, the method ends before the stored file times and the
  // tree are touched.
  if (!record->m_pDoc) {
    if (!LoadFormItem(record, item, FALSE)) return 0;
    reload = FALSE;
  }
  if (reload && !record->Load()) return 0;
  record->m_strFormTime = NxdFileTimeText(record->m_strPath);
  // Only a script in a file of its own has a separate time. An embedded script changes with the
  // form file, whose time was taken above.
  if (!record->m_bScriptEmbedded && !record->m_strScriptPath.IsEmpty())
    record->m_strScriptTime = NxdFileTimeText(record->m_strScriptPath);
  return FillFormItem(item, record, TRUE);
}

int CBarProject::FillFormItem(HTREEITEM item, ProjectFormItem* record, BOOL clear) {
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !item || !record) return 0;
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  builder.SetOptions(TreeOptions());
  NxdExplorerItem model;
  int result = builder.FillFormItem(&model, record, FALSE);
  // A refill that would put back what the item holds leaves it alone
  // (with the expanded folders and the selection below it): the item was
  // last filled here with the same model, and nothing in the tree changed
  // since.
  std::wstring shape;
  // A branch in which an item brings an object of its own, such as a dataset, cannot be compared:
  // that object is new with every model. It is refilled each time, and filledBranchKnown is stored
  // as false.
  const bool comparable = BranchShape(model, shape);
  TreeItemData* filled = tree->GetItemRecord(item);
  if (clear && comparable && filled && filled->filledBranchKnown && filled->filledAt == tree->GetChangeCount() &&
      filled->filledBranch == shape)
    return result;
  if (clear) tree->DeleteChildItems(item);
  InsertChildren(tree, item, model);
  if (filled) {
    filled->filledBranchKnown = comparable;
    filled->filledBranch = comparable ? std::move(shape) : std::wstring();
    // Taken after the insertion, so the changes made by this refill are already counted. Any later
    // change to the tree makes the numbers differ, and the next call refills even if the model is
    // the same.
    filled->filledAt = tree->GetChangeCount();
  }
  return result;
}

// Components and script are not refilled separately: both calls rebuild the model of the whole
// form, and FillFormItem leaves the tree alone if nothing differs.
int CBarProject::FillFormComponents(HTREEITEM formItem, ProjectFormItem* record) { return FillFormItem(formItem, record, TRUE); }
int CBarProject::FillFormScript(HTREEITEM formItem, ProjectFormItem* record) { return FillFormItem(formItem, record, TRUE); }

HTREEITEM CBarProject::AddScriptItem(HTREEITEM groupItem, ProjectGroupItem* group, LPCWSTR fileName) {
  CNxdTreeView* tree = GetApplicationsTree();
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  NxdExplorerItem model;
  NxdExplorerItem* item = builder.AddScriptItem(&model, group, fileName);
  return item && tree ? InsertModel(tree, groupItem, *item, TVI_LAST) : nullptr;
}

int CBarProject::ReloadScript(HTREEITEM item, ProjectScriptItem* record) {
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !item || !record) return 0;
  NxdProjectTreeBuilder builder(Host()->GetComponentImages());
  NxdExplorerItem model;
  // The fresh model supplies just the children. The tree item keeps its existing record, whose
  // file time is brought up to date, so pointers to that record held elsewhere remain valid.
  NxdExplorerItem* fresh = builder.AddScriptItem(&model, record->m_pOwner, record->m_strName);
  if (!fresh) return 0;
  record->m_strFileTime = NxdFileTimeText(record->m_strPath);
  tree->DeleteChildItems(item);
  InsertChildren(tree, item, *fresh);
  return 1;
}

int CBarProject::FillDataGroups() { return BuildDataTree(); }

HTREEITEM CBarProject::AddDataGroupItem(HTREEITEM parent, Qz_AppGroup* group, LPCWSTR type) {
  CNxdTreeView* tree = GetDataTree();
  if (!tree) return nullptr;
  // With no parent given, the item goes into the data groups folder; if that is missing too,
  // nothing is built.
  if (!parent) parent = tree->FindItem(TVI_ROOT, kExpDataGroups, nullptr, FALSE);
  if (!parent) return nullptr;
  NxdProjectTreeBuilder builder;
  NxdExplorerItem model;
  NxdExplorerItem* item = builder.AddDataGroupItem(&model, m_pProject, group, type);
  HTREEITEM inserted = InsertModel(tree, parent, *item, TVI_LAST);
  if (inserted) {
    StatusLine(Host(), L"loading data group %s ...", (LPCWSTR)tree->GetItemText(inserted));
    LoadCachedServices(tree->GetItemText(inserted), inserted);
  }
  return inserted;
}

HTREEITEM CBarProject::AddWebServiceItem(const Qz_DOMElement* element) {
  CNxdTreeView* tree = GetWebServiceTree();
  NxdProjectTreeBuilder builder;
  NxdExplorerItem model;
  NxdExplorerItem* item = builder.AddWebServiceItem(&model, element);
  return item && tree ? InsertModel(tree, TVI_ROOT, *item, TVI_LAST) : nullptr;
}

int CBarProject::FillWebServiceItem(HTREEITEM item, const Qz_DOMElement* element) {
  CNxdTreeView* tree = GetWebServiceTree();
  if (!tree || !item || !element) return 0;
  NxdProjectTreeBuilder builder;
  NxdExplorerItem model;
  builder.FillWebServiceItem(&model, element);
  tree->DeleteChildItems(item);
  InsertChildren(tree, item, model);
  return 1;
}

int CBarProject::LoadFormItem(ProjectFormItem* record, HTREEITEM item, BOOL fill) {
  if (!record || !record->Load()) return 0;
  if (fill && item) FillFormItem(item, record, TRUE);
  return 1;
}

int CBarProject::FillFormImages(HTREEITEM formItem) {
  CNxdTreeView* tree = GetApplicationsTree();
  // The object is cast without a look at the item's kind, so callers must pass a form item. A form
  // without images returns 0 and is left as it is.
  ProjectFormItem* record = tree ? (ProjectFormItem*)tree->GetItemObject(formItem) : nullptr;
  if (!record || !record->m_pImages) return 0;
  return FillFormItem(formItem, record, TRUE);
}

int CBarProject::FillImages() {
  CNxdTreeView* tree = GetGlobalTree();
  if (!tree || !m_pProject || !m_pProject->m_pGlobal) return 0;
  HTREEITEM folder = tree->FindItem(TVI_ROOT, kExpImages, nullptr, FALSE);
  if (!folder) return 0;
  // The runtime's current list is attached to the folder first, since FillImageItems takes its
  // images from there.
  tree->SetItemObject(folder, m_pProject->m_pGlobal->GetImageList());
  return FillImageItems(tree, folder);
}

int CBarProject::FillImageItems(CNxdTreeView* tree, HTREEITEM folder) {
  if (!tree || !folder) return 0;
  NxdExplorerItem model;
  model.kind = kExpImages;
  model.object = tree->GetItemObject(folder);
  int result = NxdGlobalReader().FillImageItems(&model);
  tree->DeleteChildItems(folder);
  InsertChildren(tree, folder, model);
  return result;
}

int CBarProject::FillFormScriptFunctions(ProjectFormItem* record) {
  return record ? FillFormItem((HTREEITEM)record->m_hTreeItem, record, TRUE) : 0;
}

void CBarProject::FillScriptFunctions(HTREEITEM item, ProjectScriptItem* record) { ReloadScript(item, record); }

int CBarProject::FillStyleItems() {
  CNxdTreeView* tree = GetGlobalTree();
  if (!tree || !m_pProject || !m_pProject->m_pGlobal) return 0;
  HTREEITEM folder = tree->FindItem(TVI_ROOT, kExpStyles, nullptr, FALSE);
  if (!folder) return 0;
  // The reader creates a styles folder of its own as the model's first child. Only the contents of
  // that folder are moved over, so the folder in the tree stays; if nothing could be read, its old
  // items stay as well.
  NxdExplorerItem model;
  if (!NxdGlobalReader().FillStyleTemplates(&model, m_pProject->m_pGlobal->GetStyleTemplateList()) ||
      model.children.empty())
    return 0;
  tree->DeleteChildItems(folder);
  InsertChildren(tree, folder, *model.children[0]);
  return 1;
}

int CBarProject::FillProtocolItems() {
  CNxdTreeView* tree = GetDataTree();
  if (!tree || !m_pProject || !m_pProject->GetStartXml()) return 0;
  HTREEITEM folder = tree->FindItem(TVI_ROOT, kExpProtocols, nullptr, FALSE);
  if (!folder) return 0;
  NxdExplorerItem model;
  NxdFormReader(Host()->GetComponentImages()).FillProtocols(&model, m_pProject->GetStartXml());
  NxdExplorerItem* fresh = model.FindKindValue(kExpProtocols, -1);
  // The old entries go even when the reader found no protocols folder, so the tree then shows an
  // empty folder and no outdated names.
  tree->DeleteChildItems(folder);
  if (fresh)
    InsertChildren(tree, folder, *fresh);
  return 1;
}

int CBarProject::FillGlobalVariables() {
  CNxdTreeView* tree = GetGlobalTree();
  if (!tree || !m_pProject || !m_pProject->m_pGlobal) return 0;
  NxdExplorerItem model;
  NxdGlobalReader().FillGlobalVariables(&model, m_pProject->m_pGlobal->GetGlobalVarList(),
                                        m_pProject->m_pGlobal->GetShareVarList());
  if (HTREEITEM old = tree->FindItem(m_hGlobalParent, kExpVariables, nullptr, FALSE)) tree->DeleteItemTree(old);
  std::vector<NxdExplorerItem*> items;
  for (auto& child : model.children) items.push_back(child.get());
  // TVI_FIRST puts the variables ahead of the other Global folders. InsertModels chains each
  // further item after the one before, so the model's order is kept.
  InsertModels(tree, m_hGlobalParent, items, TVI_FIRST);
  return 1;
}

// Shared by the datasets, data objects and service objects, which differ in the kind, the XML
// section and the reader method. The result is the reader's own value, not the number of items
// inserted; 0 also stands for no open project or no folder in the model, and the tree is then
// unchanged.
int CBarProject::FillGlobalFolder(int kind, LPCWSTR section, GlobalFill fill) {
  CNxdTreeView* tree = GetGlobalTree();
  if (!tree || !m_pProject || !m_pProject->m_pGlobal) return 0;
  NxdExplorerItem model;
  const Qz_DOMElement* element = NxdGlobalReader::GlobalSection(m_pProject->GetStartXml(), section);
  const int read = (NxdGlobalReader().*fill)(&model, m_pProject->m_pGlobal, element);
  NxdExplorerItem* folder = model.FindKind(kind);
  if (!folder) return 0;
  // The first folder of the kind is emptied and refilled in its place; a
  // new one goes last under the Global parent.
  HTREEITEM item = tree->FindItem(TVI_ROOT, kind, nullptr, FALSE);
  if (!item) return InsertModel(tree, m_hGlobalParent, *folder, TVI_LAST) ? read : 0;
  tree->DeleteChildItems(item);
  InsertChildren(tree, item, *folder);
  return read;
}

int CBarProject::FillGlobalDatasets() {
  return FillGlobalFolder(kExpDatasets, L"Datasets", &NxdGlobalReader::FillGlobalDatasets);
}

int CBarProject::FillDataObjects() {
  return FillGlobalFolder(kExpDataObjects, L"DataObjects", &NxdGlobalReader::FillDataObjects);
}

int CBarProject::FillServiceObjects() {
  return FillGlobalFolder(kExpServiceObjects, L"ServiceObjects", &NxdGlobalReader::FillServiceObjects);
}

int CBarProject::FillGlobalScript() {
  CNxdTreeView* tree = GetGlobalTree();
  if (!tree || !m_pProject || !m_pProject->m_pGlobal) return 0;
  // The reader puts the script item after the datasets folder of its model.
  NxdExplorerItem model;
  NxdGlobalReader reader;
  // Called with a null section: the datasets themselves are not wanted, only the folder after
  // which the reader places the script.
  reader.FillGlobalDatasets(&model, m_pProject->m_pGlobal, nullptr);
  if (!reader.FillGlobalScript(&model, m_pProject->GetStartXml(), m_pProject->m_strStartXml)) return 0;
  NxdExplorerItem* script = model.FindKind(kExpScript);
  HTREEITEM datasets = tree->FindItem(TVI_ROOT, kExpDatasets, nullptr, FALSE);
  if (!script || !datasets) return 0;
  // The old script item goes only after the new one has been read and the datasets folder found,
  // so a failed read leaves the tree as it was. The new item becomes the next sibling of that
  // folder.
  if (HTREEITEM old = tree->FindItem(TVI_ROOT, kExpScript, nullptr, FALSE)) tree->DeleteItemTree(old);
  return InsertModel(tree, tree->GetParentItem(datasets), *script, datasets) != nullptr;
}

HTREEITEM CBarProject::AddFileItem(ProjectGroupItem* group, LPCWSTR fileName, HTREEITEM parent) {
  CNxdTreeView* tree = GetApplicationsTree();
  NxdExplorerItem model;
  NxdExplorerItem* item = NxdFormReader(Host()->GetComponentImages()).AddFileItem(group, fileName, &model);
  if (!item || !tree) return nullptr;
  // The reader keeps the new record in the item's file member, which InsertModelItem does not look
  // at. As an object with freeObject set it counts as the item's own and passes to the tree;
  // without freeObject it would be taken for a borrowed one and replaced by null.
  item->object = item->file.release();
  item->freeObject = [](void* p) { delete static_cast<ProjectFileItem*>(p); };
  return InsertModel(tree, parent, *item, TVI_LAST);
}

// ----- opening and closing -----

void CBarProject::BeginWait() {
  // Calls are not counted. OpenProject and CloseProject may both begin a wait, but only the first
  // saves a cursor; the first EndWait restores it, and further ones do nothing. Saving again would
  // keep the wait cursor as the one to restore.
  if (!m_hSavedCursor) m_hSavedCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void CBarProject::EndWait() {
  if (m_hSavedCursor) ::SetCursor(m_hSavedCursor);
  m_hSavedCursor = nullptr;
}

int CBarProject::OpenProject(int index) {
  QzProjectList* list = Host()->GetProjectList();
  ProjectRecord* record = list ? list->GetAt(index) : nullptr;
  if (!record) {
    Host()->PrintMessage(L"No profer project exist.");
    return 0;
  }
  // The open project is not loaded a second time. In general 1 means either that the project is
  // open or that its load has started; in the second case OnJobComplete finishes the work.
  if (record == m_pProject) return 1;
  BeginWait();
  if (!record->GetStartXml() && !LoadProjectStartXml(record)) {
    EndWait();
    return 0;
  }
  Qz_PlatformGlobal* global = GetPlatformGlobalMng()->GetPlatformGlobal(record->m_strStartXml, nullptr);
  if (!global) {
    EndWait();
    return 0;
  }
  // Clears the user colours 0 to 63, so that the runtime does not start with values set earlier.
  for (int i = 0; i < 64; ++i) global->SetUserColor(i, L"");
  // The project's component folder becomes the program's only once the
  // open project has closed (ActivateProject).
  CString componentFolder = NxdReadProjectComponentFolder(record->m_strName);
  record->m_pGlobal = global;
  // A runtime that is already ready needs no load, so no completion will be reported for it; the
  // activation is done directly.
  if (global->IsReady()) return ActivateProject(record);
  StatusLine(Host(), L"Load Ci main for Device %s, %s.", (LPCWSTR)record->m_strDevice, (LPCWSTR)record->m_strStartXml);
  // The project name is used for both halves of the key: a project "Shop" gets "Shop.Shop".
  CString key = record->m_strName + L"." + record->m_strName;
  int code = global->Init(key, Host()->GetCacheFolder(), Host()->GetScriptFolder(),
                          componentFolder.IsEmpty() ? Host()->GetComponentFolder() : componentFolder, L"", 3, 10,
                          record->m_strDevice, 0, 0, 1, L"");
  // The pending project is known before the load starts: the platform may
  // report on this thread from inside the call.
  int pending = m_nLoadingProject;
  // The earlier value is kept so that it can be put back if starting the load fails.
  m_nLoadingProject = index;
  if (code == 0) code = global->GetCIMainInfo(this, nullptr);
  if (code == 0) {
    EndWait();
    return 1;
  }
  // Restores the earlier index only if this call's own value is still there. If OnLoadError has
  // already run inside the call, it has set -1, and that must stay.
  if (m_nLoadingProject == index) m_nLoadingProject = pending;
  PrintLine(Host(), L"fail to initialize ci main: 0x%08x, %s", code, (LPCWSTR)record->m_strStartXml);
  EndWait();
  return 0;
}

int CBarProject::ActivateProject(ProjectRecord* record) {
  INxdBarHost* host = Host();
  if (m_pProject && !CloseProject()) {
    // The user kept the open project: the other one is not being opened
    // any more, and its runtime goes.
    if (record && record != m_pProject && record->m_pGlobal) {
      GetPlatformGlobalMng()->DestroyPlatformGlobal(record->m_pGlobal);
      record->m_pGlobal = nullptr;
    }
    EndWait();
    m_nLoadingProject = -1;
    return 0;
  }
  host->ClearEditingLock();
  // The runtime is checked after the old project has closed, so on a failure here no project is
  // open.
  if (!record || !record->m_pGlobal || !record->m_pGlobal->IsReady()) {
    EndWait();
    m_nLoadingProject = -1;
    return 0;
  }
  host->SetProjectComponentFolder(NxdReadProjectComponentFolder(record->m_strName));
  m_pProject = record;
  // The counterpart is UnlockStartXml in CloseProject, so the lock lasts as long as the project is
  // open.
  record->LockStartXml();
  if (host->IsUseScm() && host->GetScmAdaptor())
    host->GetScmAdaptor()->SetProject(record->m_strName, FolderOf(record->m_strStartXml), record->m_strStartXml);
  record->LoadSessionInfo();
  // Must be set before BuildDataTree, which loads the service document.
  m_serviceDoc.SetCodePage(record->GetCodePage());
  CString now = NxdFileTimeText(record->m_strStartXml);
  // An empty time means the file has not been seen before, so a first opening asks nothing. A
  // question comes only when a remembered time differs from the present one.
  if (!record->m_strStartXmlTime.IsEmpty() && now != record->m_strStartXmlTime) {
    CString question;
    question.Format(L"Prjoect [%s] has been modified!\nLoad it again?", (LPCWSTR)record->m_strName);
    if (host->AskUser(question, MB_YESNO | MB_ICONWARNING) == IDYES) {
      if (!host->ReloadProject(record)) {
        EndWait();
        m_nLoadingProject = -1;
        return 0;
      }
    }
  }
  // Stored after the possible reload and whatever the user answered, so the same change is not
  // asked about again at the next opening.
  record->m_strStartXmlTime = NxdFileTimeText(record->m_strStartXml);
  Qz_PlatformGlobal* global = record->m_pGlobal;
  // An image list that is still empty is requested from the project's resource URL; without a URL
  // it stays empty.
  if (global->GetImageList() && global->GetImageList()->Count() == 0) {
    Qz_WString url = global->GetResourceInfo()->GetURL(global);
    if (!url.IsEmpty()) global->ResetResourceInfo(L"", L"1000", url.GetString(), 3, L"res");
  }
  // Comes before the trees, because their builders ask the host for the component images.
  host->ReloadProjectComponents(record);
  host->SetStatusText(L"load application contents ...");
  BuildApplicationsTree();
  host->SetStatusText(L"load data contents ...");
  BuildDataTree();
  host->SetStatusText(L"load global contents ...");
  BuildGlobalTree();
  host->SetStatusText(L"load web service contents ...");
  BuildWebServiceTree();
  host->ProjectOpened(record);
  FocusCurrentTree();
  record->ApplyLockFileList();
  host->LoadProtocolModules(record);
  EndWait();
  // Cleared only after the four trees are built. Until then a pending index keeps OnItemLoaded
  // from refilling image folders that are still being set up.
  m_nLoadingProject = -1;
  host->TreesFilled();
  return 1;
}

int CBarProject::CloseProject() {
  INxdBarHost* host = Host();
  // With nothing open the result is 1 as well: it tells the caller that no project stands in the
  // way. A 0 means the user or a document refused, and the project stays open.
  if (!m_pProject) return 1;
  if (host->IsDebugging()) {
    if (host->AskUser(L"This command will stop the debugger.", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return 0;
    host->EndDebug();
  }
  BeginWait();
  // Documents may refuse to close, so this comes before anything is taken down. After it there is
  // no way back, and the steps below run to the end.
  if (!host->CloseAllDocuments()) {
    EndWait();
    return 0;
  }
  host->ClearActiveFormFrame();
  if (host->GetScmAdaptor() && host->IsUseScm()) CheckInOnClose();
  CNxdTreeView* current = GetCurrentTree();
  if (current) current->SetRedraw(FALSE);
  host->ClearProjectComponents();
  // The items go before the runtime is destroyed, because some of them point into it: the image
  // folders hold its image lists as their objects.
  for (CNxdTreeView* tree : m_pTrees)
    if (tree) tree->DeleteAllItems();
  m_hGlobalParent = TVI_ROOT;
  ProjectRecord* record = m_pProject;
  if (record->m_pGlobal) {
    if (Qz_ImageItemList* images = record->m_pGlobal->GetImageList()) images->Clear();
    GetPlatformGlobalMng()->DestroyPlatformGlobal(record->m_pGlobal);
  }
  record->UnlockStartXml();
  // The record outlives the closed project in the project list, so it must not keep a pointer to
  // the destroyed runtime.
  record->m_pGlobal = nullptr;
  m_pProject = nullptr;
  host->ProjectClosed();
  if (current) {
    current->SetRedraw(TRUE);
    current->Invalidate();
  }
  EndWait();
  return 1;
}

void CBarProject::FocusCurrentTree() {
  CNxdTreeView* tree = GetCurrentTree();
  if (!tree || !tree->m_hWnd) return;
  // Remembered as the bar's focus window, in the same field that OnFindBoxSetFocus sets for the
  // find box, so the last one used wins.
  m_pFocusWnd = tree;
  tree->SetFocus();
}
