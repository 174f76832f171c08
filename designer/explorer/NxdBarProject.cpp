// The project explorer bar: the tabs and trees, the platform notifications,
// the source-control state of the trees, building the trees, opening and
// closing projects.
#include "NxdBarProject.h"

#include <qz/QzProject.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "NxdShellServices.h"

// ----- the host's defaults -----

void INxdBarHost::PrintMessage(LPCWSTR text) { GetShellServices()->PrintMessage(text); }

int INxdBarHost::AskUser(LPCWSTR text, UINT type) { return ::MessageBoxW(nullptr, text, L"Nxd320", type); }

namespace {
INxdBarHost g_defaultHost;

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

CBarProject::~CBarProject() {}

BOOL CBarProject::CreateBar(CWnd* frame) { return Create(IDD_NXD_BAR_PROJECT, frame); }

INxdBarHost* CBarProject::Host() { return m_pHost ? m_pHost : &g_defaultHost; }

void CBarProject::DoDataExchange(CDataExchange* dx) {
  CXTResizeDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_NXD_BAR_TABS, m_tabCtrl);
  DDX_Control(dx, IDC_NXD_BAR_FINDBOX, m_findBox);
}

BOOL CBarProject::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  InitTabs();
  SetResize(IDC_NXD_BAR_FINDBOX, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_NXD_BAR_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  m_bInitialized = TRUE;
  return TRUE;
}

int CBarProject::InitTabs() { return 0; }

CNxdTreeView* CBarProject::GetTree(int index) const { return index >= 0 && index < 4 ? m_pTrees[index] : nullptr; }

CNxdTreeView* CBarProject::GetCurrentTree() const {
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

void CBarProject::OnDestroy() { CXTResizeDialog::OnDestroy(); }

void CBarProject::OnFindBoxSetFocus() { m_pFocusWnd = &m_findBox; }

// ----- platform notifications -----

void CBarProject::OnItemLoaded(const Qz_WString&, const Qz_WString&, const Qz_WString&) {}
void CBarProject::OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) {}
void CBarProject::OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) {}
void CBarProject::OnError(int, const Qz_WString&) {}
void CBarProject::OnAddLog(const Qz_WString&, int) {}

// ----- source-control state and deploy -----

void CBarProject::CheckInOnClose() {}
LRESULT CBarProject::OnItemExpanded(WPARAM, LPARAM) { return 0; }
void CBarProject::OnUpdateDeploy(CCmdUI*) {}
void CBarProject::OnRemoveFromScm() { Host()->RemoveItemFromScm(0); }
void CBarProject::OnDeleteFromScm() { Host()->RemoveItemFromScm(1); }

// ----- building the trees -----

int CBarProject::BuildApplicationsTree() { return 0; }
int CBarProject::BuildDataTree() { return 0; }
int CBarProject::BuildGlobalTree() { return 0; }
int CBarProject::BuildWebServiceTree() { return 0; }
HTREEITEM CBarProject::AddAppGroupItem(ProjectGroupItem*, HTREEITEM) { return nullptr; }
int CBarProject::LoadAppGroupItems(HTREEITEM, BOOL, BOOL) { return 0; }
HTREEITEM CBarProject::AddFormItem(CNxdTreeView*, HTREEITEM, ProjectGroupItem*, LPCWSTR) { return nullptr; }
int CBarProject::UpdateFormItem(ProjectGroupItem*, HTREEITEM, ProjectFormItem*, BOOL) { return 0; }
int CBarProject::FillFormItem(HTREEITEM, ProjectFormItem*, BOOL) { return 0; }
int CBarProject::FillFormComponents(HTREEITEM, ProjectFormItem*) { return 0; }
int CBarProject::FillFormScript(HTREEITEM, ProjectFormItem*) { return 0; }
int CBarProject::LoadScriptGroupItems(HTREEITEM) { return 0; }
HTREEITEM CBarProject::AddScriptItem(HTREEITEM, ProjectGroupItem*, LPCWSTR) { return nullptr; }
int CBarProject::ReloadScript(HTREEITEM, ProjectScriptItem*) { return 0; }
int CBarProject::LoadFileGroupItems(HTREEITEM) { return 0; }
int CBarProject::FillDataGroups() { return 0; }
HTREEITEM CBarProject::AddDataGroupItem(HTREEITEM, Qz_AppGroup*, LPCWSTR) { return nullptr; }
HTREEITEM CBarProject::AddWebServiceItem(const Qz_DOMElement*) { return nullptr; }
int CBarProject::FillWebServiceItem(HTREEITEM, const Qz_DOMElement*) { return 0; }
int CBarProject::LoadFormItem(ProjectFormItem*, HTREEITEM, BOOL) { return 0; }
int CBarProject::FillFormImages(HTREEITEM) { return 0; }
int CBarProject::FillImages() { return 0; }
int CBarProject::FillImageItems(CNxdTreeView*, HTREEITEM) { return 0; }
int CBarProject::FillFormScriptFunctions(ProjectFormItem*) { return 0; }
void CBarProject::FillScriptFunctions(HTREEITEM, ProjectScriptItem*) {}
int CBarProject::FillGlobalVariables() { return 0; }
HTREEITEM CBarProject::AddFileItem(ProjectGroupItem*, LPCWSTR, HTREEITEM) { return nullptr; }

// ----- opening and closing -----

int CBarProject::OpenProject(int) { return 0; }
int CBarProject::ActivateProject(ProjectRecord*) { return 0; }
int CBarProject::CloseProject() { return 1; }
void CBarProject::FocusCurrentTree() {}
