/*
 * Frames one form window: it ties a project item to its view, shows the title with a mark for
 * unsaved changes, and takes both through closing. OnClose may still be stopped, by a refused
 * property edit or by the answer to the save question; OnDestroy can no longer be stopped and
 * undoes the frame's entries in the host, the item and the tree. The host may be absent, so its
 * pointers are tested before use.
 */
#include "NxdChildFrm.h"

#include "NxdBarProperty.h"

#include "NxdChildView.h"
#include "NxdDocFrameWindow.h"
#include "NxdDocumentWindows.h"
#include "NxdFormWindowHost.h"
#include "NxdProjectItems.h"
#include "NxdTreeView.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() = default;

// The frame keeps plain pointers and deletes none of them, so the group, item and view have to
// outlive their use here.
void CChildFrame::AttachProjectItem(ProjectGroupItem* group, ProjectFormItem* item, CChildView* view) {
  m_pGroup = group;
  m_pItem = item;
  m_pView = view;
  if (view) view->BindFormItem(this, group, item);
}

// Before a view is attached, the first pane is tried. The result is not stored, so methods that
// test m_pView still act as if there were no view.
CChildView* CChildFrame::FindFormView() const {
  if (m_pView) return m_pView;
  CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
  return pane ? DYNAMIC_DOWNCAST(CChildView, pane) : nullptr;
}

INxdDocView* CChildFrame::GetView() { return FindFormView(); }

// "C:\forms\Main.frm" gives "Main", and with tab titles on and the title "Orders" it gives "Main -
// Orders". A name whose only dot comes first is kept whole, and an empty one is replaced by the
// item's name.
CString CChildFrame::GetTitleText() const {
  if (!m_pItem) return CString();
  CString path = m_pItem->m_strPath;
  CString name = path.Mid(path.ReverseFind(L'\\') + 1);
  int dot = name.ReverseFind(L'.');
  if (dot > 0) name = name.Left(dot);
  if (name.IsEmpty()) name = m_pItem->m_strName;
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (host && host->IsShowTabTitle() && m_pItem->m_strTitle.GetLength() > 1) name += L" - " + m_pItem->m_strTitle;
  return name;
}

CString CChildFrame::BuildCaption() const {
  CString title = GetTitleText();
  BOOL modified = m_pView && m_pView->IsModified();
  // Titles of at most one character are padded: "A" becomes " A ", or " A *" when modified, while
  // "Main" becomes "Main" or "Main *".
  if (title.GetLength() <= 1) return L" " + title + (modified ? L" *" : L" ");
  return modified ? title + L" *" : title;
}

void CChildFrame::UpdateTitle() {
  if (!m_hWnd) return;
  CString text = BuildCaption();
  // Stored before the comparison below, so the tab text is right even when the window text needs
  // no change.
  m_strTabText = text;
  CString current;
  GetWindowText(current);
  if (current.Compare(text) == 0) return;
  CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (doc) doc->m_strTitle = text;
  SetWindowText(text);
  // The main frame's caption and tab row follow the child's text.
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
}

// Returns 1 when closing may go on and 0 when the window must stay. Cancel gives 0, and after Yes
// the result of SaveForm decides, so a failed save can keep the form open.
int CChildFrame::QuerySave() {
  if (!m_pView) return 1;
  if (!m_pView->IsModified()) return 1;
  CString text;
  text.Format(L"Save changed contents of the form [%s] ?", (LPCWSTR)GetTitleText());
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  CString caption = GetTitleText();
  int answer = host ? host->AskUser(text, caption, MB_YESNOCANCEL | MB_ICONQUESTION)
                    : ::MessageBoxW(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, text, caption,
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return 0;
  if (answer == IDYES) return m_pView->SaveForm();
  // No: the item is read from its file again, so that the tree shows what is saved.
  if (host && m_pItem && !m_pView->IsClosing()) host->RevertFormItem(m_pItem);
  return 1;
}

void CChildFrame::ClearUndoHistory() {
  if (!m_pView) return;
  m_pView->GetDesignPage_().ClearUndoHistory();
  m_pView->GetDesignPage_().MarkSaved();
  // Comes last because the caption is built from the modified state that the calls above reset.
  UpdateTitle();
}

void CChildFrame::Activate() {
  if (CMDIFrameWnd* main = GetMDIFrame()) main->MDIActivate(this);
  else ActivateFrame();
}

void CChildFrame::Destroy() { DestroyWindow(); }

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  NxdDocFrameWholeClient(cs);
  return TRUE;
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  NxdDocFrameJoinHost(NxdGetFormWindowHost(), this, m_bAddedToList, TRUE);
  return CMDIChildWnd::OnCreateClient(cs, context);
}

void CChildFrame::ActivateFrame(int showCommand) {
  CMDIChildWnd::ActivateFrame(NxdDocFrameShowCommand(m_hWnd, showCommand));
  // The page is activated only after the frame has been shown, and only if the view has a window.
  if (m_pView && m_pView->m_hWnd) m_pView->ActivatePage();
}

void CChildFrame::OnClose() {
  // An open in-place edit of the property bar is applied first.
  INxdFormWindowHost* formHost = NxdGetFormWindowHost();
  if (CBarProperty* bar = m_pView && formHost ? formHost->GetPropertyBar() : nullptr)
    if (bar->m_hWnd && bar->GetBoundView() == static_cast<INxdPropertyBarHost*>(m_pView) && !bar->ApplyPendingEdit())
      return;
  // Asked after the pending edit has gone in, so that this edit counts among the unsaved changes.
  if (m_pView && !QuerySave()) return;
  if (formHost) {
    if (NxdEditTargets* targets = formHost->GetEditTargets())
      if (targets->m_formFrame == this) targets->SetActiveFormFrame(nullptr, nullptr);
  }
  // OnDestroy calls Teardown again, since a frame can also be destroyed without WM_CLOSE, as
  // Destroy does. Teardown must therefore bear a second call.
  if (m_pView) m_pView->Teardown();
  CMDIChildWnd::OnClose();
}

void CChildFrame::OnDestroy() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (host && m_bAddedToList) {
    if (NxdEditTargets* targets = host->GetEditTargets())
      if (targets->m_formFrame == this) targets->SetActiveFormFrame(nullptr, nullptr);
    if (NxdDocumentWindows* windows = host->GetDocumentWindows()) windows->RemoveChildFrame(this);
    // Marks the frame as removed, so that it is taken off the host's list only once.
    m_bAddedToList = FALSE;
  }
  if (m_pItem) {
    // The item may meanwhile record another frame's window; that handle must stay.
    if (m_pItem->m_hOpenFrame == m_hWnd) m_pItem->m_hOpenFrame = nullptr;
    CNxdTreeView* tree = host ? host->GetAppTree() : nullptr;
    if (tree && tree->m_hWnd && m_pItem->m_hTreeItem) tree->SetItemBold((HTREEITEM)m_pItem->m_hTreeItem, FALSE);
  }
  if (m_pView) m_pView->Teardown();
  CMDIChildWnd::OnDestroy();
}

void CChildFrame::PostNcDestroy() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (host) {
    NxdDocumentWindows* windows = host->GetDocumentWindows();
    // OnDestroy has already taken this frame off the list, so an empty list means that the last
    // document window has gone.
    if (windows && windows->OpenFrames().empty()) host->SetDesignActive(FALSE);
  }
  // The base class deletes the frame object here, so no member may be used after this call.
  CMDIChildWnd::PostNcDestroy();
}
