// The bars of the workbench's panes and the splash window.
#include "WqbBars.h"

#include <qz/QzValue.h>

#include "WqbApp.h"
#include "WqbEditorStyles.h"
#include "WqbExecute.h"
#include "WqbMainFrm.h"
#include "WqbMessages.h"
#include "WqbFrameLogic.h"
#include "WqbResource.h"
#include "WqbServiceView.h"
#include "WqbHelpers.h"
#include "WqbDialogs.h"
#include "WqbSnippets.h"
#include "WqbSettings.h"

namespace {

// Runs the message pane, the service list pane and the splash window. The service list keeps a
// tree and a list of service models in step: nodes are tied to models by the tree item stored in
// each model and member, and commands find their target from the selected node. Opening a group
// fetches the models and fills the tree; changes to a member update the model first and then the
// tree and the open window's view. The list frees its group itself, so a group must be closed
// before the next one is opened. Member commands work only while the service has a window.
const int kLexerNone = 1000;
// Has to differ from other timer ids of the splash window, as OnTimer tells its timer by this
// number.
const UINT_PTR kSplashTimer = 999;
const UINT kSplashMs = 3000;

// Offers a message to the main frame's accelerators first.
BOOL TranslateFrameKeys(HACCEL accelerators, MSG* msg) {
  // A key pressed in a pane goes to the pane's window, so the frame's shortcuts would not work
  // there. Messages outside the key range are left alone. TRUE means that the key was a shortcut
  // and must not be handled again.
  CWnd* frame = AfxGetMainWnd();
  if (!accelerators || !frame || !frame->m_hWnd) return FALSE;
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  return ::TranslateAcceleratorW(frame->m_hWnd, accelerators, msg) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Message bar

BEGIN_MESSAGE_MAP(CDlgMsgBar, CXTResizeDialog)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDlgMsgBar::CDlgMsgBar() : CXTResizeDialog(IDD_MSGBAR) {
  m_accelerators = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

BOOL CDlgMsgBar::CreateBar(CWnd* frame) { return Create(IDD_MSGBAR, frame); }

BOOL CDlgMsgBar::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // The placeholder in the dialog template gives the editor its place. It is destroyed before the
  // editor is created, because the editor takes over its control id. The small rectangle is used
  // only when the template has no placeholder.
  CRect place(0, 0, 10, 10);
  if (CWnd* stub = GetDlgItem(IDC_MSGBAR_EDITOR)) {
    stub->GetWindowRect(&place);
    ScreenToClient(&place);
    stub->DestroyWindow();
  }
  // Without the editor the pane stays empty, and the other methods return early because they test
  // its window handle.
  if (m_editor.Create(L"MSG", WS_CHILD | WS_VISIBLE, place, this, IDC_MSGBAR_EDITOR)) {
    m_editor.Init(0);
    // 65001 is UTF-8, so positions and lengths in the editor count bytes and not characters.
    m_editor.SetCodePage(65001);
    m_editor.SetDisplayFolding(FALSE);
    m_editor.SetDisplaySelection(FALSE);
    m_editor.SetLexer(kLexerNone);
    m_editor.SetReadOnly(TRUE);
    m_editor.SetText(L"");
    m_editor.ClearUndoBuffer();
    m_editor.Refresh();
    m_editor.UpdateUI();
    m_editor.SetSavePoint();
    SetResize(IDC_MSGBAR_EDITOR, TkAnchor::TopLeft, TkAnchor::BottomRight);
  }
  return TRUE;
}

BOOL CDlgMsgBar::PreTranslateMessage(MSG* msg) {
  if (TranslateFrameKeys(m_accelerators, msg)) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgMsgBar::AddMessage(LPCWSTR text) {
  if (!m_editor.m_hWnd) return;
  CString line = MessageBarLine(text);
  // The bar keeps the last few megabytes: the older half of its lines goes.
  LRESULT bytes = m_editor.SendMessage(2006, 0, 0);  // SCI_GETLENGTH
  // A UTF-16 unit takes at most three bytes in UTF-8, so the length times three is an upper bound
  // for the new line.
  if (bytes + line.GetLength() * 3 > kMessageBarLimit) {
    // Cuts at a line start, so no line is left in part. With 4,000,000 bytes the line at position
    // 2,000,000 is found and the text up to the start of the line after it goes.
    LRESULT half = m_editor.SendMessage(2166, bytes / 2, 0);  // SCI_LINEFROMPOSITION
    LRESULT cut = m_editor.SendMessage(2167, half + 1, 0);    // SCI_POSITIONFROMLINE
    // A read-only document refuses deletion as well, so the lock is lifted just for this step.
    m_editor.SetReadOnly(FALSE);
    m_editor.SendMessage(2645, 0, cut);  // SCI_DELETERANGE
    m_editor.SetReadOnly(TRUE);
  }
  m_editor.AppendText(0, line);
  m_editor.AppendText(0, L"\n");
  // Moves to the end so that the newest line is in view.
  m_editor.GotoPosition(m_editor.GetLength());
}

void CDlgMsgBar::Clear() {
  if (!m_editor.m_hWnd) return;
  // The lock is lifted for the change and set again. The undo buffer is emptied and the save point
  // set afterwards, so that the cleared pane counts as unchanged.
  m_editor.SetReadOnly(FALSE);
  m_editor.SetText(L"");
  m_editor.SetReadOnly(TRUE);
  m_editor.ClearUndoBuffer();
  m_editor.SetSavePoint();
}


void CDlgMsgBar::ApplyStyle(const WqbSettings& settings) {
  if (!m_editor.m_hWnd) return;
  LOGFONTW font{};
  COLORREF fore = 0, back = RGB(255, 255, 255);
  int indentGuide = 0, autoIndent = 1;
  // The values set above stay in force for whatever the table does not fill in.
  settings.GetEditorStyle(L"Message", &font, &fore, &back, &indentGuide, &autoIndent, 0);
  // The table holds extended colour values (system colour names included).
  DWORD rgb = GetRGBColor(fore);
  // 0xFFFFFFFF marks a colour that could not be resolved, and black text on white is used instead.
  fore = rgb == 0xFFFFFFFF ? RGB(0, 0, 0) : (COLORREF)rgb;
  rgb = GetRGBColor(back);
  back = rgb == 0xFFFFFFFF ? RGB(255, 255, 255) : (COLORREF)rgb;
  COLORREF inverse = InvertColour(back);
  m_editor.SendMessage(2069, inverse, 0);
  m_editor.SendMessage(2067, inverse, 0);
  // Copies the default style over all the others, so it has to run before style 0 gets its font
  // and colours, or these would be lost.
  m_editor.StyleClearAll();
  SciStyleTarget target(m_editor);
  ApplyStyleToSciStyle(target, 0, font, fore, back);
  // Style 32 is Scintilla's default style, which also colours the area that holds no text.
  m_editor.SetBackground(32, back);
  m_editor.SendMessage(2132, indentGuide, 0);
  m_editor.SendMessage(20003, autoIndent, 0);
}

void CDlgMsgBar::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd || wnd->m_hWnd != m_editor.m_hWnd) return;
  m_editor.SetFocus();
  // A menu opened from the keyboard comes with the point -1, -1, and the mouse position is used
  // instead.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MSGBOX_MENU));
  if (!menu) return;
  // The frame owns the menu, so the chosen command goes to the frame's handlers and not to this
  // pane.
  CWnd* frame = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, frame ? frame->m_hWnd : m_hWnd,
                   nullptr);
  ::DestroyMenu(menu);
}

// ---------------------------------------------------------------------------
// Service list bar

BEGIN_MESSAGE_MAP(CDlgSvcListBar, CXTResizeDialog)
  ON_EN_CHANGE(IDC_SVCLIST_SEARCH, &CDlgSvcListBar::OnSearchChange)
  ON_NOTIFY(NM_DBLCLK, IDC_SVCLIST_TREE, &CDlgSvcListBar::OnTreeDoubleClick)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CDlgSvcListBar::CDlgSvcListBar() : CXTResizeDialog(IDD_SVCLISTBAR) {
  m_accelerators = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CDlgSvcListBar::~CDlgSvcListBar() {
  // The request records hang on the group and are freed before it. CloseGroup sets the pointer to
  // null, so a closed group is not freed twice.
  if (m_group) FreeRequestRecords(*m_group);
  delete m_group;
}

BOOL CDlgSvcListBar::CreateBar(CWnd* frame) { return Create(IDD_SVCLISTBAR, frame); }

BOOL CDlgSvcListBar::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_SVCLIST_TREE, this);
  SetResize(IDC_SVCLIST_SEARCH, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_SVCLIST_TREE, TkAnchor::TopLeft, TkAnchor::BottomRight);
  return TRUE;
}

BOOL CDlgSvcListBar::PreTranslateMessage(MSG* msg) {
  CWnd* search = GetDlgItem(IDC_SVCLIST_SEARCH);
  // Enter in the search field goes to the next node that contains the text, with Shift to the one
  // before. Typing in the field jumps by prefix instead, through OnSearchChange.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && search && msg->hwnd == search->m_hWnd) {
    CString text;
    search->GetWindowText(text);
    if (!text.IsEmpty()) {
      if (HTREEITEM found = FindItemByText(text, ::GetKeyState(VK_SHIFT) < 0)) {
        m_tree.EnsureVisible(found);
        m_tree.SelectItem(found);
      }
    }
  }
  // Enter on the tree does the same as a double click on a member, and the key is used up.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_tree.m_hWnd) {
    OpenSelectedNode();
    return TRUE;
  }
  if (TranslateFrameKeys(m_accelerators, msg)) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgSvcListBar::OnTreeDoubleClick(NMHDR*, LRESULT* result) {
  // The service is looked up from the selected node, however deep in its subtree that node lies.
  HTREEITEM node = m_tree.GetSelectedItem();
  ServiceModel* m = SelectedService();
  // A service node that is open only toggles; member nodes do not toggle.
  *result = node && m_tree.GetParentItem(node) ? 1 : 0;
  if (node && m && (!m->shown || m_tree.GetParentItem(node))) OpenSelectedNode();
}

void CDlgSvcListBar::OpenSelectedNode() {
  HTREEITEM node = m_tree.GetSelectedItem();
  ServiceModel* m = SelectedService();
  // Needs a node and its service; the selected node's parent then decides what is opened. A
  // service node, or any node of a service without a window, sends the Open command. A folder node
  // has the service as its parent, matches none of the three folders and only brings the window to
  // the front.
  if (!node || !m) return;
  CWnd* main = AfxGetMainWnd();
  HTREEITEM folder = m_tree.GetParentItem(node);
  CChildFrame* window = FindServiceWindow(m);
  if (!folder || !window) {
    if (main) main->PostMessage(WM_COMMAND, ID_SVC_OPEN);  // Open activates an open service's window
    return;
  }
  // The window comes to the front before the view gets its task, so the page or text appears in
  // the active window.
  window->MDIActivate();
  CChildView* view = window->View();
  if (!view) return;
  if (folder == (HTREEITEM)m->folderItems[0]) {
    view->ShowDatasetPage(m_tree.GetItemText(node));
  } else if (folder == (HTREEITEM)m->folderItems[1]) {
    if (ServiceFunction* f = FindModelFunctionByTreeItem(*m, node)) {
      // A function that has its code is shown; otherwise a skeleton is put into the source. The
      // message is posted and carries a bare pointer, so the function must still exist when the
      // view handles it.
      BOOL implemented = f->state == L"NOR_IMP_FUNC" || f->state == L"RES_IMP_FUNC";
      view->PostMessage(implemented ? WM_WQB_GOTOFUNCTION : WM_WQB_INSERTSKELETON, (WPARAM)f);
    }
  } else if (folder == (HTREEITEM)m->folderItems[2]) {
    ServiceVariable* v = FindModelVariableByTreeItem(*m, node);
    if (!v) PrintMessage(L"Can not find Variable Info!!!");
    else if (v->type == L"Sql" || v->type == L"Qz_SqlStmt") view->EditSqlVariable(v);
    else if (v->type.CompareNoCase(L"Query") == 0) view->ShowQueryPage();
    else if (v->type.CompareNoCase(L"Func") == 0) view->EditFunctionName(v);
  }
}

int CDlgSvcListBar::SelectedFolder(ServiceModel* m, HTREEITEM& member) {
  // Returns 0 for datasets, 1 for functions, 2 for variables and -1 for a service node or no
  // selection. member is set only when the selection lies below the folder and stays null for the
  // folder itself.
  member = nullptr;
  HTREEITEM node = m_tree.GetSelectedItem();
  if (!m || !node) return -1;
  for (int f = 0; f < 3; ++f) {
    if (node == (HTREEITEM)m->folderItems[f]) return f;
    // The null test matters: CollapseSelected clears the folder items, and a service node's
    // missing parent would equal such a null folder.
    if (m->folderItems[f] && m_tree.GetParentItem(node) == (HTREEITEM)m->folderItems[f]) {
      member = node;
      return f;
    }
  }
  return -1;
}

void CDlgSvcListBar::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd || wnd->m_hWnd != m_tree.m_hWnd) return;
  if (point.x < 0 || point.y < 0) {
    ::GetCursorPos(&point);
  } else {
    CPoint client = point;
    m_tree.ScreenToClient(&client);
    // A right click does not select by itself, so the node under the mouse is selected first; the
    // menu and its commands go by the selection.
    if (HTREEITEM hit = m_tree.HitTest(client)) m_tree.SelectItem(hit);
  }
  HTREEITEM member = nullptr;
  // In the order of SelectedFolder's result; -1 falls back to the menu of a service node.
  const UINT menus[] = {IDR_DATASET_MENU, IDR_FUNC_MENU, IDR_VAR_MENU};
  int folder = SelectedFolder(SelectedService(), member);
  UINT id = folder >= 0 ? menus[folder] : IDR_SVCTREE_MENU;
  HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  if (!menu) return;
  CWnd* main = AfxGetMainWnd();
  ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, main ? main->m_hWnd : m_hWnd,
                   nullptr);
  ::DestroyMenu(menu);
}

BOOL CDlgSvcListBar::MemberCommandEnabled(UINT id) {
  ServiceModel* m = SelectedService();
  HTREEITEM member = nullptr;
  int folder = SelectedFolder(m, member);
  // The command ids are taken as nine in a row: three kinds with add, edit and delete each.
  // ID_FUNC_ADD + 4 gives kind 1 and action 1, which is to edit a variable. An id outside this
  // block must not be passed, as it would index past folderOfKind.
  int kind = (int)(id - ID_FUNC_ADD) / 3, action = (int)(id - ID_FUNC_ADD) % 3;  // functions, variables, datasets
  // The commands count functions, variables, datasets, while the tree has datasets first, so kind
  // 1 belongs to folder 2.
  const int folderOfKind[] = {1, 2, 0};
  // Members change in the window of an open service only.
  if (!m || !m->shown || !FindServiceWindow(m) || folder != folderOfKind[kind]) return FALSE;
  // Adding needs only the right folder, while edit and delete need a selected member.
  if (action == 0) return TRUE;
  if (!member) return FALSE;
  // A reserved member may be edited, in the dialog's mode for reserved ones, but not deleted.
  switch (kind) {
    case 0: { ServiceFunction* f = FindModelFunctionByTreeItem(*m, member); return f && (action == 1 || !f->IsReserved()); }
    case 1: { ServiceVariable* v = FindModelVariableByTreeItem(*m, member); return v && (action == 1 || v->reserved.CompareNoCase(L"YES") != 0); }
    default: { ServiceDataset* d = FindModelDatasetByTreeItem(*m, member); return d && (action == 1 || d->reserved.CompareNoCase(L"YES") != 0); }
  }
}

void CDlgSvcListBar::OnMemberCommand(UINT id) {
  // Tests again at the time of the command, because the selection may have changed since the menu
  // was drawn. It also makes sure that the service has a window and that edit and delete have a
  // member.
  if (!MemberCommandEnabled(id)) return;
  ServiceModel* m = SelectedService();
  HTREEITEM member = nullptr;
  int folder = SelectedFolder(m, member);
  CChildFrame* window = FindServiceWindow(m);
  CChildView* view = window ? window->View() : nullptr;
  if (!view) return;
  window->MDIActivate();
  switch (id) {
    case ID_FUNC_ADD: AddFunction(m, view); break;
    case ID_FUNC_EDIT: EditFunction(m, FindModelFunctionByTreeItem(*m, member), view); break;
    case ID_VAR_ADD: AddVariable(m); break;
    case ID_VAR_EDIT: EditVariable(m, FindModelVariableByTreeItem(*m, member)); break;
    case ID_DATASET_ADD: AddDataset(m, view); break;
    case ID_DATASET_EDIT: EditDataset(m, FindModelDatasetByTreeItem(*m, member), view); break;
    // DeleteMember marks the view itself and may be declined by the user, so it leaves before the
    // common step.
    default: DeleteMember(m, folder, member, view); return;
  }
  // Passes on the model's own mark, so a cancelled dialog does not make an unchanged service look
  // modified.
  view->SetModified(m->modified);
}

void CDlgSvcListBar::AddFunction(ServiceModel* m, CChildView* view) {
  // The last argument is the dialog's mode: 0 to add, 1 to edit, 2 to edit a reserved member. The
  // other member dialogs use the same numbers.
  CFuncMngDlg dlg(AfxGetMainWnd(), *m, m_group, 0);
  if (dlg.DoModal() != IDOK) return;
  auto f = std::make_unique<ServiceFunction>();
  f->id = (LPCWSTR)dlg.m_declaration;
  f->returntype = (LPCWSTR)dlg.m_returnType;
  f->needs = L"YES";
  f->visible = L"YES";
  f->reserved = L"NO";
  f->state = L"NOR_IMP_FUNC";
  f->system = L"NO";
  f->treeItem = m_tree.InsertItem(f->id, (HTREEITEM)m->folderItems[1], TVI_LAST);
  // Moving the unique_ptr into the list does not move the function itself, so this pointer stays
  // good for the posted message.
  ServiceFunction* added = f.get();
  m->functions.push_back(std::move(f));
  m->modified = 1;
  view->PostMessage(WM_WQB_INSERTSKELETON, (WPARAM)added);
}

void CDlgSvcListBar::EditFunction(ServiceModel* m, ServiceFunction* f, CChildView* view) {
  if (!f) return;
  CFuncMngDlg dlg(AfxGetMainWnd(), *m, m_group, f->IsReserved() ? 2 : 1);
  dlg.m_declaration = f->id.GetString();
  dlg.m_returnType = f->returntype.GetString();
  if (dlg.DoModal() != IDOK) return;
  // A copy of the old declaration goes to ReplaceHead along with the new one, so it must be taken
  // before the fields change.
  ServiceFunction before = *f;
  f->id = (LPCWSTR)dlg.m_declaration;
  f->returntype = (LPCWSTR)dlg.m_returnType;
  m_tree.SetItemText((HTREEITEM)f->treeItem, f->id);
  m->modified = 1;
  view->ReplaceHead(*f, before);
}

// The query pane of the service's window, when it has one.
static CDlgGenQuery* QueryPaneOf(ServiceModel* m) {
  CChildFrame* window = FindServiceWindow(m);
  CChildView* view = window ? window->View() : nullptr;
  // Null when the service has no window, no view or no query pane; callers have to test it.
  return view ? view->Tabs().QueryPane() : nullptr;
}

// A member variable changed: the query list and the text follow.
static void RefreshQueryPane(ServiceModel* m) {
  if (CDlgGenQuery* query = QueryPaneOf(m)) {
    // The pane gets the model again before it builds the text, so the new text comes from the
    // changed variables.
    query->SetModel(m);
    query->BuildQueryText();
  }
}

void CDlgSvcListBar::AddVariable(ServiceModel* m) {
  CVarMngDlg dlg(AfxGetMainWnd(), *m, m_group, 0);
  if (dlg.DoModal() != IDOK) return;
  auto v = std::make_unique<ServiceVariable>();
  v->id = (LPCWSTR)dlg.m_name;
  v->type = (LPCWSTR)dlg.m_type;
  v->reserved = L"NO";
  v->treeItem = m_tree.InsertItem(v->id, (HTREEITEM)m->folderItems[2], TVI_LAST);
  m->variables.push_back(std::move(v));
  m->modified = 1;
  // Comes after the variable is in the model, because the pane reads its list from there.
  RefreshQueryPane(m);
}

void CDlgSvcListBar::EditVariable(ServiceModel* m, ServiceVariable* v) {
  if (!v) return;
  CVarMngDlg dlg(AfxGetMainWnd(), *m, m_group, v->reserved.CompareNoCase(L"YES") == 0 ? 2 : 1);
  dlg.m_name = v->id.GetString();
  dlg.m_type = v->type.GetString();
  if (dlg.DoModal() != IDOK) return;
  v->id = (LPCWSTR)dlg.m_name;
  v->type = (LPCWSTR)dlg.m_type;
  m_tree.SetItemText((HTREEITEM)v->treeItem, v->id);
  m->modified = 1;
  RefreshQueryPane(m);
}

void CDlgSvcListBar::AddDataset(ServiceModel* m, CChildView* view) {
  CDatasetMngDlg dlg(AfxGetMainWnd(), *m, m_group, 0);
  if (dlg.DoModal() != IDOK) return;
  auto ds = std::make_unique<ServiceDataset>();
  // Gives the new table its column layout before the page is made from it. The table also carries
  // the dataset's id, which has to follow each change of the name, as in EditDataset.
  ResetColumnInfoLayout(ds->table);
  ds->id = (LPCWSTR)dlg.m_name;
  ds->comment = (LPCWSTR)dlg.m_comment;
  ds->io = (LPCWSTR)dlg.m_io;
  ds->table.SetId(ds->id);
  ds->reserved = L"NO";
  ds->treeItem = m_tree.InsertItem(ds->id, (HTREEITEM)m->folderItems[0], TVI_LAST);
  ServiceDataset* added = ds.get();
  m->datasets.push_back(std::move(ds));
  m->modified = 1;
  // The page is added last, when the dataset is complete and owned by the model.
  view->Tabs().Datasets().AddPage(view, added);
}

void CDlgSvcListBar::EditDataset(ServiceModel* m, ServiceDataset* ds, CChildView* view) {
  if (!ds) return;
  CDatasetMngDlg dlg(AfxGetMainWnd(), *m, m_group, ds->reserved.CompareNoCase(L"YES") == 0 ? 2 : 1);
  dlg.m_name = ds->id.GetString();
  dlg.m_comment = ds->comment.GetString();
  dlg.m_io = ds->io.GetString();
  if (dlg.DoModal() != IDOK) return;
  ds->id = (LPCWSTR)dlg.m_name;
  ds->comment = (LPCWSTR)dlg.m_comment;
  ds->io = (LPCWSTR)dlg.m_io;
  ds->table.SetId(ds->id);
  m_tree.SetItemText((HTREEITEM)ds->treeItem, ds->id);
  m->modified = 1;
  // The id, the tree text and the page title show the same name, so all three are changed
  // together.
  view->Tabs().Datasets().RenamePage(ds);
}

void CDlgSvcListBar::DeleteMember(ServiceModel* m, int folder, HTREEITEM node, CChildView* view) {
  // Indexed by folder, so the order is datasets, functions, variables.
  const int questions[] = {804, 805, 806};
  Qz_WString id((LPCWSTR)m_tree.GetItemText(node));
  CWnd* main = AfxGetMainWnd();
  if (::MessageBoxW(main ? main->m_hWnd : m_hWnd, WqbMessageText(questions[folder], id), WQB_PROFILE_NAME,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Looks for the member by its tree item and erases just that one. It returns straight after the
  // erase, because the iterator is no longer valid then.
  auto removeByItem = [&](auto& list) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if ((*it)->treeItem == (void*)node) {
        list.erase(it);
        return;
      }
  };
  if (folder == 0) {
    // The page goes while its dataset still exists, as the erase below destroys the dataset.
    if (ServiceDataset* ds = FindModelDatasetByTreeItem(*m, node)) view->Tabs().Datasets().RemovePage(ds);
    removeByItem(m->datasets);
  } else if (folder == 1) {
    removeByItem(m->functions);  // its code stays in the source
  } else {
    // A query's sections go with it.
    CDlgGenQuery* query = QueryPaneOf(m);
    for (auto& v : m->variables)
      if (v->treeItem == (void*)node && query && v->type.CompareNoCase(L"Query") == 0) query->DeleteQuerySections(v->id);
    removeByItem(m->variables);
    RefreshQueryPane(m);
  }
  // The node goes last, because the searches above compare against its handle.
  m_tree.DeleteItem(node);
  view->SetModified(1);
}

void CDlgSvcListBar::AddMemberNodes(ServiceModel* m) {
  if (!m || !m_tree.m_hWnd) return;
  // Old nodes are removed first, so calling this twice does not list a member twice.
  RemoveMemberNodes(m);
  // A folder can be null after CollapseSelected has removed it, and its members then get no nodes.
  if (m->folderItems[0])
    for (auto& ds : m->datasets) ds->treeItem = m_tree.InsertItem(ds->id, (HTREEITEM)m->folderItems[0], TVI_LAST);
  if (m->folderItems[1])
    for (auto& f : m->functions)
      if (f->visible.CompareNoCase(L"YES") == 0) f->treeItem = m_tree.InsertItem(f->id, (HTREEITEM)m->folderItems[1], TVI_LAST);
  if (m->folderItems[2])
    for (auto& v : m->variables) v->treeItem = m_tree.InsertItem(v->id, (HTREEITEM)m->folderItems[2], TVI_LAST);
}

void CDlgSvcListBar::RemoveMemberNodes(ServiceModel* m) {
  if (!m || !m_tree.m_hWnd) return;
  // Removes the nodes below the folders and keeps the folders. Asking for the first child again
  // each time avoids stepping on from a deleted node.
  for (void* folder : m->folderItems)
    while (HTREEITEM child = folder ? m_tree.GetChildItem((HTREEITEM)folder) : nullptr) m_tree.DeleteItem(child);
}

// The last node of node's subtree (node itself without children).
HTREEITEM CDlgSvcListBar::LastNode(HTREEITEM node) {
  while (HTREEITEM child = m_tree.GetChildItem(node)) {
    HTREEITEM last = child;
    while (HTREEITEM next = m_tree.GetNextSiblingItem(last)) last = next;
    node = last;
  }
  return node;
}

HTREEITEM CDlgSvcListBar::NextNode(HTREEITEM node) {
  // Goes through the tree from top to bottom as if all nodes were expanded: first the child, then
  // the next sibling, then the next sibling of the nearest ancestor that has one. For A with
  // children B and C, followed by D, the order is A, B, C, D and A again.
  if (HTREEITEM child = m_tree.GetChildItem(node)) return child;
  for (HTREEITEM n = node; n; n = m_tree.GetParentItem(n))
    if (HTREEITEM sibling = m_tree.GetNextSiblingItem(n)) return sibling;
  return m_tree.GetRootItem();  // wraps to the first root node
}

HTREEITEM CDlgSvcListBar::PreviousNode(HTREEITEM node) {
  // The reverse of NextNode: the node before is the deepest last one below the previous sibling,
  // or else the parent. In the same tree D is preceded by C, and B by A.
  if (HTREEITEM sibling = m_tree.GetPrevSiblingItem(node)) return LastNode(sibling);
  if (HTREEITEM parent = m_tree.GetParentItem(node)) return parent;
  HTREEITEM last = m_tree.GetRootItem();  // wraps to the last node of the tree
  if (!last) return nullptr;
  while (HTREEITEM next = m_tree.GetNextSiblingItem(last)) last = next;
  return LastNode(last);
}

HTREEITEM CDlgSvcListBar::FindItemByText(const wchar_t* text, BOOL backwards) {
  if (!m_tree.m_hWnd || !text || !*text) return nullptr;
  HTREEITEM start = m_tree.GetSelectedItem();
  if (!start) start = backwards ? PreviousNode(m_tree.GetRootItem()) : m_tree.GetRootItem();
  if (!start) return nullptr;
  Qz_WString wanted(text);
  // Starts next to the selected node and stops when it comes round to it, so pressing Enter again
  // goes on to the next match. The selected node is not compared, and a text found only there
  // gives null.
  for (HTREEITEM c = backwards ? PreviousNode(start) : NextNode(start); c && c != start;
       c = backwards ? PreviousNode(c) : NextNode(c)) {
    Qz_WString candidate((LPCWSTR)m_tree.GetItemText(c));
    // The text may stand anywhere in the node's name, in either case, and member and folder nodes
    // count as well.
    if (candidate.GetLength() >= wanted.GetLength() && candidate.FindNoCase(wanted) >= 0) return c;
  }
  return nullptr;
}

void CDlgSvcListBar::FocusSearch() {
  CWnd* search = GetDlgItem(IDC_SVCLIST_SEARCH);
  if (!search) return;
  search->SetFocus();
  search->SendMessage(EM_SETSEL, 0, -1);
}

int CDlgSvcListBar::OpenGroup(SERVER_INFO* entry) {
  if (!entry || !m_hWnd) return -1;
  // The bar keeps the pointer and frees it in CloseGroup or its destructor. The group before must
  // have been closed by then, as its pointer is overwritten here.
  m_group = entry;
  CWaitCursor wait;
  if (m_services.Fetch(entry, theApp.m_settings.codePage, &theApp.m_settings.streamType) < 0) {
    // After a failed fetch the entry is let go without being freed, so it stays the caller's.
    m_group = nullptr;
    m_tree.DeleteAllItems();
    return -1;
  }
  FillTree();
  if (g_pMainFrame) g_pMainFrame->SetCurrentGroup(entry);
  // Noted only after a successful fetch, so a group that could not be opened does not replace the
  // last good one.
  theApp.m_settings.lastServiceGroup = entry->name;
  theApp.m_settings.lastServiceGroupKind = entry->remote;
  ShowGroupInfo();
  return 0;
}

// One node per service, sorted, with its datasets, functions and
// variables folders.
void CDlgSvcListBar::FillTree() {
  // Drawing is switched off while the nodes go in, so a long list does not flicker.
  m_tree.SetRedraw(FALSE);
  m_tree.DeleteAllItems();
  for (size_t i = 0; i < m_services.Count(); ++i) InsertServiceNode(m_services.At(i));
  m_tree.SetRedraw(TRUE);
  if (m_services.Count()) m_tree.SetFocus();
}

HTREEITEM CDlgSvcListBar::InsertServiceNode(ServiceModel* m) {
  // Services are sorted by name, while the three folders below keep the order of insertion. That
  // order matches the indices of folderItems, which the other methods rely on.
  HTREEITEM node = m_tree.InsertItem(m->serviceName, TVI_ROOT, TVI_SORT);
  m->treeItem = node;
  const wchar_t* folders[] = {L"Dataset", L"Functions", L"Variables"};
  for (int f = 0; f < 3; ++f) m->folderItems[f] = m_tree.InsertItem(folders[f], node, TVI_LAST);
  return node;
}

ServiceModel* CDlgSvcListBar::AddService(std::unique_ptr<ServiceModel> model) {
  // The list takes over the model; the returned pointer is only for use and must not be deleted.
  ServiceModel* m = m_services.Add(std::move(model));
  HTREEITEM node = InsertServiceNode(m);
  m_tree.SelectItem(node);
  m_tree.Expand(node, TVE_EXPAND);
  return m;
}

void CDlgSvcListBar::RemoveService(ServiceModel* model) {
  if (!model) return;
  // The node goes first, as its handle is read from the model that Remove then takes out of the
  // list.
  if (model->treeItem) m_tree.DeleteItem((HTREEITEM)model->treeItem);
  m_services.Remove(model);
}

void CDlgSvcListBar::KeepListedUnderOldName(const ServiceModel* model) {
  // The copy takes the names and the origin but no members, and starts with a node of its own. It
  // has to be made while the model still bears the old name.
  auto copy = std::make_unique<ServiceModel>();
  copy->groupName = model->groupName;
  copy->serverName = model->serverName;
  copy->serviceName = model->serviceName;
  copy->className = model->className;
  copy->remote = model->remote;
  copy->ownerTree = model->ownerTree;
  InsertServiceNode(m_services.Add(std::move(copy)));
}

void CDlgSvcListBar::RenameService(ServiceModel* model) {
  if (model && model->treeItem) m_tree.SetItemText((HTREEITEM)model->treeItem, model->serviceName);
  // Changing a text does not move a node, so the services are sorted again.
  m_tree.SortChildren(TVI_ROOT);
}

void CDlgSvcListBar::ShowServiceOpen(ServiceModel* model, BOOL open) {
  if (!model || !model->treeItem || !m_tree.m_hWnd) return;
  // The last argument is the mask: only the bold state changes, and the others are kept.
  m_tree.SetItemState((HTREEITEM)model->treeItem, open ? TVIS_BOLD : 0, TVIS_BOLD);
}

void CDlgSvcListBar::SelectService(ServiceModel* model) {
  if (model && model->treeItem) m_tree.SelectItem((HTREEITEM)model->treeItem);
}

void CDlgSvcListBar::CollapseSelected(BOOL removeChildren) {
  HTREEITEM node = m_tree.GetSelectedItem();
  while (HTREEITEM parent = node ? m_tree.GetParentItem(node) : nullptr) node = parent;
  if (!node) return;
  m_tree.Expand(node, TVE_COLLAPSE);
  if (!removeChildren) return;
  while (HTREEITEM child = m_tree.GetChildItem(node)) m_tree.DeleteItem(child);
  // The folder nodes were deleted with the other children, so the stored handles are cleared.
  // AddMemberNodes and SelectedFolder test for null before they use one.
  if (ServiceModel* m = SelectedService())
    for (void*& folder : m->folderItems) folder = nullptr;
}

ServiceModel* CDlgSvcListBar::SelectedOpenServiceNode() {
  if (!m_tree.m_hWnd) return nullptr;
  HTREEITEM node = m_tree.GetSelectedItem();
  // A parent means that a folder or member is selected, which does not count here.
  if (!node || m_tree.GetParentItem(node)) return nullptr;
  ServiceModel* m = SelectedService();
  return m && m->shown && FindServiceWindow(m) ? m : nullptr;
}

int CDlgSvcListBar::UpdateServiceDescription(const wchar_t* name, const wchar_t* description) {
  for (size_t i = 0; i < m_services.Count(); ++i) {
    ServiceModel* m = m_services.At(i);
    // Only an open service with exactly this name is changed. Returns 1 for the first such service
    // with a view, or 0 when there is none.
    CChildFrame* window = m->shown && m->serviceName == name ? FindServiceWindow(m) : nullptr;
    if (!window || !window->View()) continue;
    m->description = description;
    window->MDIActivate();
    window->View()->SetModified(1);
    return 1;
  }
  return 0;
}

ServiceModel* CDlgSvcListBar::SelectedService() {
  if (!m_tree.m_hWnd) return nullptr;
  HTREEITEM node = m_tree.GetSelectedItem();
  if (!node) return nullptr;
  while (HTREEITEM parent = m_tree.GetParentItem(node)) node = parent;
  // By its tree item: two names may differ only in their case.
  for (size_t i = 0; i < m_services.Count(); ++i)
    if ((HTREEITEM)m_services.At(i)->treeItem == node) return m_services.At(i);
  return nullptr;
}

int CDlgSvcListBar::RefreshGroup() {
  if (!m_group) return 0;
  CWaitCursor wait;
  int fetched = m_services.Fetch(m_group, theApp.m_settings.codePage, &theApp.m_settings.streamType) == 0;
  // The tree is filled again even when the fetch failed, so its nodes match whatever the list now
  // holds. The group stays open in both cases, unlike in OpenGroup.
  FillTree();
  return fetched;
}

void CDlgSvcListBar::CloseGroup() {
  // The frame lets go of the group and the nodes are removed before the models and the group
  // behind them are freed.
  if (g_pMainFrame) g_pMainFrame->SetCurrentGroup(nullptr);
  if (m_tree.m_hWnd) m_tree.DeleteAllItems();
  m_services.Clear();
  if (m_group) FreeRequestRecords(*m_group);
  delete m_group;
  m_group = nullptr;
}

void CDlgSvcListBar::DeleteSelectedService() {
  ServiceModel* m = SelectedService();
  if (!m_group || !m) return;
  CWnd* main = AfxGetMainWnd();
  if (::MessageBoxW(main ? main->m_hWnd : m_hWnd, WqbMessageText(800, m->serviceName), WQB_PROFILE_NAME,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The handle is read beforehand, because the model may not be used once DeleteService has had
  // it. The node is removed only when the service was really deleted.
  HTREEITEM node = (HTREEITEM)m->treeItem;
  if (DeleteService(m_group, m_services, m, theApp.m_settings.codePage, &theApp.m_settings.streamType) == 0 && node)
    m_tree.DeleteItem(node);
  m_tree.SetFocus();
}

void CDlgSvcListBar::ShowGroupInfo() {
  if (g_pMainFrame && m_group) g_pMainFrame->SetGroupInfo(GroupStatusLine(*m_group));
}

int CDlgSvcListBar::JumpToService(const wchar_t* text) {
  // Matches the start of a service's name only; folders and members are not searched.
  ServiceModel* m = m_services.FindByPrefix(text);
  if (!m || !m->treeItem) return 0;
  m_tree.EnsureVisible((HTREEITEM)m->treeItem);
  m_tree.SelectItem((HTREEITEM)m->treeItem);
  return 1;
}

void CDlgSvcListBar::OnSearchChange() {
  CString text;
  GetDlgItemText(IDC_SVCLIST_SEARCH, text);
  // An empty field leaves the selection where it is.
  if (!text.IsEmpty()) JumpToService(text);
}

// ---------------------------------------------------------------------------
// Splash window

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg() : CDialog(IDD_SPLASH) {}

BOOL CSplashDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(kSplashTimer, kSplashMs, nullptr);
  return TRUE;
}

void CSplashDlg::OnTimer(UINT_PTR id) {
  if (id != kSplashTimer) return;
  // The timer would go on firing until the window is gone, so it is stopped before the dialog
  // ends.
  KillTimer(kSplashTimer);
  EndDialog(IDOK);
}

BOOL CSplashDlg::PreTranslateMessage(MSG* msg) {
  // Any key or mouse button closes the splash early. The messages are caught here because a click
  // on a child control does not reach the dialog's own handlers.
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      KillTimer(kSplashTimer);
      EndDialog(IDOK);
      return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

// The picture: a blue band with the product line.
void CSplashDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (id != IDC_SPLASH_PICTURE) return;
  HDC dc = item->hDC;
  CRect r = item->rcItem;
  for (int y = r.top; y < r.bottom; ++y) {
    // The shade grows from 40 at the top towards 160. In a picture 100 pixels high, row 0 gets
    // RGB(20, 60, 130) and row 50 gets RGB(20, 90, 190); blue stays below 255 down to the last
    // row.
    int shade = 40 + 120 * (y - r.top) / (r.Height() ? r.Height() : 1);
    HBRUSH b = ::CreateSolidBrush(RGB(20, 40 + shade / 2, 90 + shade));
    RECT line = {r.left, y, r.right, y + 1};
    ::FillRect(dc, &line, b);
    ::DeleteObject(b);
  }
  CString product;
  product.LoadString(IDR_MAINFRAME);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  HFONT font = ::CreateFontW(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma");
  // The old font is selected back before the new one is deleted, since a font must not be deleted
  // while a device context uses it.
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextW(dc, product, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}
