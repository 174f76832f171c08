// The project explorer bar: the tree commands (context menu, enabling,
// Edit, Open, Save, Rename, Delete, Properties), the bar's keys, and
// deleting, renaming and finding items.
#include "NxdBarProject.h"

#include <mossglen/Helpers.h>
#include <tk/commandbars.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>

#include "NxdProject.h"
#include "NxdProjectItems.h"

namespace {

BOOL IsFormKind(int kind) { return kind == kExpForm || kind == kExpForm2; }

CString FormatText(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  return text;
}

HWND LiveWindow(HWND wnd) { return wnd && ::IsWindow(wnd) ? wnd : nullptr; }

BOOL FileExists(LPCWSTR path) { return path && *path && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

BOOL IsWithin(HWND parent, HWND wnd) { return parent && wnd && (wnd == parent || ::IsChild(parent, wnd)); }

// The nearest form item (kind 1, else kind 2) at or above the item.
HTREEITEM FormItemOf(CNxdTreeView* tree, HTREEITEM item) {
  HTREEITEM form = tree->FindAncestorOfKind(item, kExpForm);
  return form ? form : tree->FindAncestorOfKind(item, kExpForm2);
}

ProjectGroupItem* GroupRecordOf(CNxdTreeView* tree, HTREEITEM item) {
  HTREEITEM group = item ? tree->FindAncestorOfKind(item, kExpGroup) : nullptr;
  return group ? static_cast<ProjectGroupItem*>(tree->GetItemObject(group)) : nullptr;
}

// A group's folder of a file type as a full path with a trailing "\", empty when it has none.
CString GroupFolder(ProjectGroupItem* group, const Qz_WString& url) {
  if (url.IsEmpty()) return CString();
  LPCWSTR startXml = group->m_pProject ? (LPCWSTR)group->m_pProject->m_strStartXml : L"";
  return NxdWithBackslash(NxdMakeAbsolutePath(url.GetString(), startXml));
}

// The file name of a path, and that name without its extension.
CString FileNameOf(const CString& path) {
  int slash = path.ReverseFind(L'\\');
  int other = path.ReverseFind(L'/');
  return path.Mid((slash > other ? slash : other) + 1);
}

CString StemOf(const CString& fileName) {
  int dot = fileName.ReverseFind(L'.');
  return dot > 0 ? fileName.Left(dot) : fileName;
}

BOOL IsOneOf(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return TRUE;
  return FALSE;
}

}  // namespace

BOOL INxdBarHost::AskFilePath(LPCWSTR title, LPCWSTR filter, CString& path) {
  Qz_WString chosen((LPCWSTR)path);
  if (!GetFilePath(title, filter, nullptr, chosen, 0, 0)) return FALSE;
  path = chosen.GetString();
  return TRUE;
}

// ----- routing and keys -----

BOOL CBarProject::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  if (code != CN_COMMAND && code != (int)CN_UPDATE_COMMAND_UI) return FALSE;
  if (m_pHost && !m_bRoutingToFrame) {
    m_bRoutingToFrame = TRUE;
    BOOL handled = m_pHost->RouteFrameCommand(id, code, extra, info);
    m_bRoutingToFrame = FALSE;
    if (handled) return TRUE;
  }
  return CXTResizeDialog::OnCmdMsg(id, code, extra, info);
}

BOOL CBarProject::RouteOwnCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (m_bRoutingToFrame || !m_hWnd) return FALSE;
  return CWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CBarProject::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && IsWithin(m_hWnd, msg->hwnd)) {
    HWND focus = ::GetFocus();
    BOOL inFindBox = IsWithin(m_findBox.m_hWnd, focus);
    CNxdTreeView* tree = GetCurrentTree();
    BOOL inTree = FALSE;
    for (CNxdTreeView* t : m_pTrees)
      if (t && t->m_hWnd && IsWithin(t->m_hWnd, focus)) inTree = TRUE;
    switch (msg->wParam) {
      case VK_TAB:
        if (inFindBox) {
          FocusCurrentTree();
          return TRUE;
        }
        if (inTree) {
          m_findBox.SetFocus();
          return TRUE;
        }
        break;
      case VK_RETURN:
        if (inFindBox || IsEditWnd(CWnd::FromHandle(focus))) {
          FindNext(::GetKeyState(VK_SHIFT) < 0);
          return TRUE;
        }
        // A tree activates its item itself; Enter goes nowhere else.
        return inTree && tree ? FALSE : TRUE;
      case VK_ESCAPE:
        Host()->ActivateActiveEditor();
        return TRUE;
      default:
        break;
    }
  }
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccel && IsWithin(m_hWnd, msg->hwnd)) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && main->m_hWnd != m_hWnd && ::TranslateAcceleratorW(main->m_hWnd, m_hAccel, msg))
      return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

HTREEITEM CBarProject::FindNext(BOOL backward) {
  CString text;
  m_findBox.GetWindowText(text);
  if (text.IsEmpty()) return nullptr;
  int index = -1;
  for (int i = 0, n = m_findBox.GetCount(); i < n && index < 0; ++i) {
    CString entry;
    m_findBox.GetLBText(i, entry);
    if (entry == text) index = i;
  }
  if (index < 0) index = m_findBox.InsertString(0, text);
  m_findBox.SetCurSel(index);
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM found = FindItemContaining(tree, text, backward);
  if (found) {
    tree->EnsureVisible(found);
    tree->SelectSingleItem(found, TRUE, TRUE);
  }
  return found;
}

void CBarProject::OnSetFocus(CWnd* oldWnd) {
  CXTResizeDialog::OnSetFocus(oldWnd);
  if (!oldWnd || !IsWithin(m_hWnd, oldWnd->m_hWnd)) FocusCurrentTree();
}

LRESULT CBarProject::OnTreeItemActivate(WPARAM, LPARAM) {
  OnEditItem();
  return 0;
}

LRESULT CBarProject::OnTreeSelChanged(WPARAM, LPARAM treeParam) {
  CNxdTreeView* tree = nullptr;
  for (CNxdTreeView* t : m_pTrees)
    if (t && (LPARAM)t == treeParam) tree = t;
  if (!tree || !tree->m_hWnd) return 0;
  m_pFocusWnd = tree;
  if (tree->GetSelectedItem()) ShowItemProperties(FALSE);
  return 0;
}

int CBarProject::GetDragItemKind() const {
  CNxdTreeView* tree = GetCurrentTree();
  return tree && tree->GetDragItem() ? tree->GetDragKind() : -1;
}

// ----- the state the rules see, enabling, the context menu -----

HWND CBarProject::OpenFrameOf(CNxdTreeView* tree, HTREEITEM item) {
  if (!tree || !item || tree->GetTreeType() != kTreeApplications) return nullptr;
  void* object = tree->GetItemObject(item);
  if (!object) return nullptr;
  int kind = tree->GetItemKind(item);
  if (IsFormKind(kind)) return LiveWindow(static_cast<ProjectFormItem*>(object)->m_hOpenFrame);
  if (kind == kExpScript) return LiveWindow(Host()->FindOpenDocument(static_cast<ProjectScriptItem*>(object)->m_strPath));
  if (kind == kExpFile) return LiveWindow(Host()->FindOpenDocument(static_cast<ProjectFileItem*>(object)->m_strPath));
  return nullptr;
}

NxdItemState CBarProject::GetItemState() {
  NxdItemState s;
  INxdBarHost* host = Host();
  s.focusInEdit = IsEditWnd(CWnd::FromHandle(::GetFocus()));
  s.useScm = host->IsUseScm() && host->GetScmAdaptor() != nullptr;
  if (s.useScm) s.scmType = host->GetScmType();
  CNxdTreeView* tree = GetCurrentTree();
  if (!tree || !tree->m_hWnd) return s;
  s.hasTree = TRUE;
  s.treeType = tree->GetTreeType();
  s.treeEmpty = tree->GetRootItem() == nullptr;
  HTREEITEM item = tree->GetSelectedItem();
  if (!item) return s;
  s.hasItem = TRUE;
  s.kind = tree->GetItemKind(item);
  void* object = tree->GetItemObject(item);
  s.hasRecord = IsOneOf(s.kind, {kExpForm, kExpForm2, kExpScript, kExpFile}) && object;
  HWND frame = OpenFrameOf(tree, item);
  s.isOpen = frame != nullptr;
  s.isModified = frame && host->IsDocumentModified(frame);
  s.groupType = tree->GetGroupTypeOf(item);
  // A group's or form's "Images" item is one of its own children.
  if (s.kind == kExpGroup || IsFormKind(s.kind))
    for (HTREEITEM c = tree->GetChildItem(item); c && !s.hasImagesItem; c = tree->GetSiblingItem(c, FALSE))
      s.hasImagesItem = tree->GetItemKind(c) == kExpImages;
  s.formInfoLoaded = IsFormKind(s.kind) && object && static_cast<ProjectFormItem*>(object)->m_pDoc;
  s.isCheckedOut = s.IsClearCase() && IsFormKind(s.kind) && host->IsItemCheckedOut(tree, item);
  return s;
}

void CBarProject::OnUpdateTreeCommand(CCmdUI* ui) { ui->Enable(NxdTreeCommandRules::IsEnabled(ui->m_nID, GetItemState())); }

void CBarProject::OnUpdateDelete(CCmdUI* ui) { ui->Enable(NxdTreeCommandRules::IsEnabled(ID_NXD_DELETE_ITEM, GetItemState())); }

NxdMenu CBarProject::BuildContextMenu() {
  NxdMenu menu;
  HMENU resource = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_NXD_BAR_POPUP));
  if (HMENU base = resource ? ::GetSubMenu(resource, 0) : nullptr) {
    for (int i = 0, n = ::GetMenuItemCount(base); i < n; ++i) {
      wchar_t text[256] = {};
      MENUITEMINFOW info{sizeof info};
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
      info.dwTypeData = text;
      info.cch = 255;
      if (!::GetMenuItemInfoW(base, (UINT)i, TRUE, &info)) continue;
      menu.push_back(info.fType & MFT_SEPARATOR ? NxdMenuEntry(0, L"") : NxdMenuEntry(info.wID, text));
    }
  }
  if (resource) ::DestroyMenu(resource);
  NxdTreeCommandRules::AddItemEntries(menu, GetItemState());
  return menu;
}

void CBarProject::OnContextMenu(CWnd*, CPoint point) {
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  NxdMenu entries = BuildContextMenu();
  CMenu popup;
  if (!popup.CreatePopupMenu()) return;
  for (const NxdMenuEntry& e : entries)
    popup.AppendMenu(e.IsSeparator() ? MF_SEPARATOR : MF_STRING, e.id, e.IsSeparator() ? nullptr : (LPCWSTR)e.text);
  // The entries are enabled by the bar's rules (and the main frame's for the
  // rest); the chosen command comes back to the bar.
  CXTPCommandBars::TrackPopupMenu(&popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ----- Edit, Open, Save, Close, Properties, Copy, Add Image -----

void CBarProject::OnEditItem() {
  CNxdTreeView* tree = GetCurrentTree();
  if (!tree || !tree->m_hWnd) return;
  INxdBarHost* host = Host();
  HTREEITEM item = tree->GetSelectedItem();
  int type = tree->GetTreeType();
  if (!item) {
    NxdEditAction action = NxdTreeCommandRules::EditActionWithoutItem(type);
    if (m_pProject && action.editor != kEditorNone) host->RunItemEditor(action.editor, tree, nullptr, L"", -1);
    return;
  }
  int kind = tree->GetItemKind(item);
  HTREEITEM parent = tree->GetParentItem(item);
  NxdEditPlace place;
  place.belowForm = parent && FormItemOf(tree, parent) != nullptr;
  place.belowShortcut = parent && tree->FindAncestorOfKind(parent, kExpShortcut) != nullptr;
  place.belowComponent = parent && tree->FindAncestorOfKind(parent, kExpComponent) != nullptr;
  place.belowImages = tree->FindAncestorOfKind(item, kExpImages) != nullptr;
  // A component's dataset stands for the form's dataset of the same name.
  if (kind == kExpDataset && place.belowComponent) {
    HTREEITEM form = FormItemOf(tree, item);
    for (HTREEITEM c = form ? tree->GetChildItem(form) : nullptr; c; c = tree->GetSiblingItem(c, FALSE))
      if (tree->GetItemKind(c) == kExpDatasets) {
        if (HTREEITEM same = tree->FindItem(c, kExpDataset, tree->GetItemText(item), FALSE)) item = same;
        break;
      }
  }
  NxdEditAction action = NxdTreeCommandRules::EditAction(kind, type, place);
  switch (action.action) {
    case kEditOpenForm:
      OpenForm(item, kind, nullptr, -1);
      break;
    case kEditOpenScript:
      OpenScript(tree, item, kind, nullptr);
      break;
    case kEditShowGlobal:
      ShowGlobalDocument(item, 1);
      break;
    case kEditRunEditor: {
      CString text = tree->GetItemText(item);
      if (kind == kExpProtocols || kind == kExpStyles) text.Empty();
      if (action.editor == kEditorImageRes) {
        ProjectGroupItem* group = type == kTreeApplications ? GroupRecordOf(tree, item) : nullptr;
        text = group ? group->m_strName : CString();
      }
      int answer = host->RunItemEditor(action.editor, tree, item, text, kind);
      if (answer == IDOK && action.editor == kEditorGlobalVar) FillGlobalVariables();
      if (answer == IDOK && action.editor == kEditorStyle) FillStyleItems();
      if (answer == IDOK && action.editor == kEditorProtocol) FillProtocolItems();
      if (answer == IDOK && action.editor == kEditorMdi) {
        if (kind == kExpFrames || kind == kExpFrame) FillFrames();
        else FillMdiInfo();
      }
      if (answer == IDOK && action.editor == kEditorExtapis) FillExtapis();
      if (answer == IDOK && action.editor == kEditorImageRes) {
        HTREEITEM images = tree->GetItemKind(item) == kExpImages ? item : tree->FindAncestorOfKind(item, kExpImages);
        if (images) FillImageItems(tree, images);
      }
      break;
    }
    default:
      break;
  }
}

void CBarProject::OnOpenItem() {
  CNxdTreeView* tree = GetCurrentTree();
  if (!NxdTreeCommandRules::IsEnabled(ID_NXD_OPEN_ITEM, GetItemState())) return;
  HTREEITEM item = tree->GetSelectedItem();
  int kind = tree->GetItemKind(item);
  if (IsFormKind(kind)) OpenForm(item, kind, nullptr, -1);
  else if (kind == kExpScript) OpenScript(tree, item, kind, nullptr);
}

int CBarProject::OpenForm(HTREEITEM item, int kind, ProjectFormItem* record, int line) {
  CNxdTreeView* tree = GetApplicationsTree();
  INxdBarHost* host = Host();
  if (!tree || !item || !tree->IsItemOfTree(item)) return 0;
  HTREEITEM formItem = FormItemOf(tree, item);
  HTREEITEM groupItem = formItem ? tree->FindAncestorOfKind(formItem, kExpGroup) : nullptr;
  ProjectGroupItem* group = groupItem ? static_cast<ProjectGroupItem*>(tree->GetItemObject(groupItem)) : nullptr;
  if (!formItem || !group) return 0;
  if (!record) record = static_cast<ProjectFormItem*>(tree->GetItemObject(formItem));
  if (!record) return 0;
  if (!record->m_pDoc) {
    // Not read yet: the item has no children, so it is the form item itself.
    if (!LoadFormItem(record, formItem, FALSE)) return 0;
    UpdateFormItem(group, formItem, record, FALSE);
    item = formItem;
    // Read now, the item shows what the form is (its own script or a separate one).
    if (TreeItemData* data = tree->GetItemRecord(formItem)) {
      int formKind = record->m_bScriptEmbedded ? kExpForm : kExpForm2;
      if (data->kind != formKind) {
        data->kind = formKind;
        tree->SetItemImage(formItem, formKind, formKind);
      }
    }
  }
  BOOL scriptChanged = tree->GetItemKind(formItem) == kExpForm2 && !record->m_bScriptEmbedded &&
                       !record->m_strScriptPath.IsEmpty() &&
                       record->m_strScriptTime != NxdFileTimeText(record->m_strScriptPath);
  HWND frame = LiveWindow(record->m_hOpenFrame);
  if (!frame && FileExists(record->m_strPath)) {
    if (scriptChanged || record->m_strFormTime != NxdFileTimeText(record->m_strPath)) {
      if (host->AskUser(L"The file has been changed. Would you like to load it again?", MB_YESNO | MB_ICONWARNING) ==
          IDYES) {
        UpdateFormItem(group, formItem, record, TRUE);
        item = formItem;
      }
    }
  } else if (!FileExists(record->m_strPath)) {
    host->PrintMessage(FormatText(L"Can not find the specified form xml: %s", (LPCWSTR)record->m_strPath));
    host->AskUser(FormatText(L"Can not find the specified form xml.\nCheck the file Path.\n\n%s",
                             (LPCWSTR)record->m_strPath),
                  MB_OK | MB_ICONERROR);
    return 0;
  }
  record->m_hTreeItem = formItem;
  if (frame) {
    host->ShowFormItem(frame, tree, item);
  } else {
    frame = LiveWindow(host->OpenFormDocument(record, formItem));
    if (!frame) return 0;
    tree->SetItemBold(formItem, TRUE);
    if (group->ContainsFile(record->m_strPath)) host->SetFormLocked(frame);
    record->m_hOpenFrame = frame;
    host->SetLastAppGroup(group->m_strName);
  }
  if ((kind == kExpScript || kind == kExpComponents) && line >= 0)
    host->ShowFormLine(frame, kind, line, host->GetSearchText());
  return 1;
}

int CBarProject::OpenScript(CNxdTreeView* tree, HTREEITEM item, int kind, ProjectScriptItem* record) {
  INxdBarHost* host = Host();
  if (!tree || !item) return 0;
  HTREEITEM scriptItem = tree->FindAncestorOfKind(item, kExpScript);
  if (!scriptItem) return 0;
  if (!record) record = static_cast<ProjectScriptItem*>(tree->GetItemObject(scriptItem));
  if (!record) return 0;
  if (!FileExists(record->m_strPath)) {
    host->PrintMessage(FormatText(L"Can not find the specified script path: %s", (LPCWSTR)record->m_strPath));
    host->AskUser(FormatText(L"Can not find the specified script path\nCheck the file path\n\n%s",
                             (LPCWSTR)record->m_strPath),
                  MB_OK | MB_ICONERROR);
    return 0;
  }
  CString function = kind == kExpFunction ? tree->GetItemText(item) : CString();
  record->m_hTreeItem = scriptItem;
  HWND frame = LiveWindow(host->FindOpenDocument(record->m_strPath));
  if (frame) {
    host->ActivateDocument(frame);
    if (!function.IsEmpty()) host->GotoScriptFunction(frame, function);
    return 1;
  }
  if (record->m_strFileTime != NxdFileTimeText(record->m_strPath) &&
      host->AskUser(L"The file has been changed. Would you like to load it again?", MB_YESNO | MB_ICONWARNING) == IDYES)
    ReloadScript(scriptItem, record);
  frame = LiveWindow(host->OpenScriptDocument(record, scriptItem));
  if (!frame) return 0;
  if (!function.IsEmpty()) host->GotoScriptFunction(frame, function);
  return 1;
}

void CBarProject::OnSaveItem() {
  if (!NxdTreeCommandRules::IsEnabled(ID_NXD_SAVE_ITEM, GetItemState())) return;
  CNxdTreeView* tree = GetCurrentTree();
  if (HWND frame = OpenFrameOf(tree, tree->GetSelectedItem())) Host()->SaveDocument(frame);
}

void CBarProject::OnSaveItemAs() {
  if (!NxdTreeCommandRules::IsEnabled(ID_NXD_SAVE_ITEM_AS, GetItemState())) return;
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree->GetSelectedItem();
  int kind = tree->GetItemKind(item);
  void* object = tree->GetItemObject(item);
  if (!object) return;
  if (IsFormKind(kind)) {
    ProjectFormItem* record = static_cast<ProjectFormItem*>(object);
    if (!record->m_pDoc && !LoadFormItem(record, item, TRUE)) return;
    if (HWND frame = OpenFrameOf(tree, item)) Host()->ActivateDocument(frame);
    Host()->SaveFormFileAs(record, item, L"");
  } else if (kind == kExpScript) {
    if (HWND frame = OpenFrameOf(tree, item)) Host()->ActivateDocument(frame);
    Host()->SaveScriptFileAs(static_cast<ProjectScriptItem*>(object), item, L"");
  }
}

void CBarProject::OnCloseItem() {
  if (!NxdTreeCommandRules::IsEnabled(ID_NXD_CLOSE_ITEM, GetItemState())) return;
  CNxdTreeView* tree = GetCurrentTree();
  if (HWND frame = OpenFrameOf(tree, tree->GetSelectedItem())) ::PostMessageW(frame, WM_CLOSE, 0, 0);
}

void CBarProject::OnCopyItemText() {
  HTREEITEM item = GetSelectedItem();
  CString text = item ? GetCurrentTree()->GetItemText(item) : CString();
  if (!text.IsEmpty()) CopyToClipboard(CF_UNICODETEXT, text);
}

void CBarProject::OnAddImage() {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (!m_pProject || !m_pProject->m_pGlobal || !item) return;
  int kind = tree->GetItemKind(item);
  if (kind == kExpGroup) AddImageResource(tree, item);
  else if (IsFormKind(kind)) NewImageResource(tree, item);
}

void CBarProject::OnItemProperties() { ShowItemProperties(TRUE); }

void CBarProject::ShowItemProperties(BOOL show) {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (!item) return;
  int kind = tree->GetItemKind(item);
  BOOL hide = FALSE;
  if (tree->GetTreeType() == kTreeApplications) {
    if (kind >= kExpForm && kind <= kExpScript) {
      HTREEITEM form = FormItemOf(tree, item);
      ProjectFormItem* record = form ? static_cast<ProjectFormItem*>(tree->GetItemObject(form)) : nullptr;
      ProjectGroupItem* group = GroupRecordOf(tree, form ? form : item);
      ShowFormProperties(record, group ? group->m_pAppGroup : nullptr, show);
      return;
    }
    hide = TRUE;
  } else if (kind == kExpWebService) {
    ShowWebServiceProperties(static_cast<Qz_DOMElement*>(tree->GetItemObject(item)), show);
    return;
  } else {
    hide = IsOneOf(kind, {3, 4, 7, 8, 9, 10, 12, 15, 16, 18, 19, 22, 23, 26, 28, 30});
  }
  if (hide && m_pPropertyDlg && m_pPropertyDlg->m_hWnd) m_pPropertyDlg->ShowWindow(SW_HIDE);
}

void CBarProject::ShowFormProperties(ProjectFormItem* form, Qz_AppGroup* group, BOOL create) {
  if (!m_pPropertyDlg && create) m_pPropertyDlg = Host()->CreatePropertyDialog(this);
  if (!m_pPropertyDlg || !m_pPropertyDlg->m_hWnd || !::IsWindow(m_pPropertyDlg->m_hWnd)) return;
  if (!m_pPropertyDlg->IsWindowVisible() && create) m_pPropertyDlg->ShowWindow(SW_SHOW);
  if (m_pPropertyDlg->IsWindowVisible()) Host()->ShowPropertyInfo(m_pPropertyDlg, 0, form, group, nullptr);
}

void CBarProject::ShowWebServiceProperties(Qz_DOMElement* element, BOOL create) {
  if (!m_pPropertyDlg && create) m_pPropertyDlg = Host()->CreatePropertyDialog(this);
  if (!m_pPropertyDlg || !m_pPropertyDlg->m_hWnd || !::IsWindow(m_pPropertyDlg->m_hWnd)) return;
  if (!m_pPropertyDlg->IsWindowVisible() && create) m_pPropertyDlg->ShowWindow(SW_SHOW);
  if (m_pPropertyDlg->IsWindowVisible()) Host()->ShowPropertyInfo(m_pPropertyDlg, 1, nullptr, nullptr, element);
}

void CBarProject::ShowGlobalDocument(HTREEITEM item, int mode) {
  INxdBarHost* host = Host();
  HWND frame = LiveWindow(host->GetGlobalFrame());
  if (!frame) host->OpenGlobalDocument(item, mode);
  else host->ShowGlobalItem(frame, item, mode);
}

// ----- Rename -----

void CBarProject::DeleteOldFile(LPCWSTR path) {
  if (!FileExists(path) || Qz_File::Delete(path)) return;
  CString reason = QzSysErrorStr(::GetLastError()).GetString();
  Host()->PrintMessage(FormatText(L"Cannot delete the file \"%s\"\n%s", path, (LPCWSTR)reason));
}

void CBarProject::OnRenameItem() {
  CNxdTreeView* tree = GetCurrentTree();
  if (!tree || tree != GetApplicationsTree()) return;
  HTREEITEM item = tree->GetSelectedItem();
  int kind = tree->GetItemKind(item);
  if (!tree->GetItemObject(item)) return;
  if (kind == kExpFile) {
    RenameFile(tree, item);
    return;
  }
  if (!NxdTreeCommandRules::IsEnabled(ID_NXD_RENAME_ITEM, GetItemState())) return;
  INxdBarHost* host = Host();
  RenameItem(tree, item, [host, tree](HTREEITEM target, HWND, BOOL form) {
    void* object = tree->GetItemObject(target);
    return form ? host->SaveFormFileAs(static_cast<ProjectFormItem*>(object), target, L"Rename")
                : host->SaveScriptFileAs(static_cast<ProjectScriptItem*>(object), target, L"Rename");
  });
}

int CBarProject::RenameItem(CNxdTreeView* tree, HTREEITEM item, const NxdItemSaver& save) {
  int kind = tree ? tree->GetItemKind(item) : -1;
  void* object = tree ? tree->GetItemObject(item) : nullptr;
  if (!object) return 0;
  INxdBarHost* host = Host();
  HTREEITEM renamed = nullptr;
  std::vector<CString> oldFiles;
  if (IsFormKind(kind)) {
    ProjectFormItem* record = static_cast<ProjectFormItem*>(object);
    if (!record->m_pDoc && !LoadFormItem(record, item, TRUE)) return 0;
    HWND frame = OpenFrameOf(tree, item);
    if (frame) host->ActivateDocument(frame);
    oldFiles.push_back(record->m_strPath);
    if (!record->m_bScriptEmbedded && !record->m_strScriptPath.IsEmpty()) oldFiles.push_back(record->m_strScriptPath);
    renamed = save(item, frame, TRUE);
  } else if (kind == kExpScript) {
    ProjectScriptItem* record = static_cast<ProjectScriptItem*>(object);
    CString oldText = tree->GetItemText(item);
    CString oldPath = record->m_strPath;
    HWND frame = OpenFrameOf(tree, item);
    if (frame) host->ActivateDocument(frame);
    renamed = save(item, frame, FALSE);
    if (renamed && renamed != item && oldText.CompareNoCase(tree->GetItemText(renamed)) != 0) oldFiles.push_back(oldPath);
  } else {
    return 0;
  }
  // The same item back means the file was written in place: nothing goes.
  if (!renamed || renamed == item || !tree->IsItemOfTree(renamed)) return 0;
  // Files the new item uses are never deleted, whatever their letter case.
  std::vector<CString> newFiles;
  void* fresh = tree->GetItemObject(renamed);
  int freshKind = tree->GetItemKind(renamed);
  if (fresh && IsFormKind(freshKind)) {
    newFiles.push_back(static_cast<ProjectFormItem*>(fresh)->m_strPath);
    newFiles.push_back(static_cast<ProjectFormItem*>(fresh)->m_strScriptPath);
  } else if (fresh && freshKind == kExpScript) {
    newFiles.push_back(static_cast<ProjectScriptItem*>(fresh)->m_strPath);
  }
  for (const CString& old : oldFiles) {
    BOOL inUse = FALSE;
    for (const CString& now : newFiles) inUse = inUse || NxdSamePath(old, now);
    if (!inUse) DeleteOldFile(old);
  }
  if (!oldFiles.empty() && !newFiles.empty() && !NxdSamePath(oldFiles[0], newFiles[0]) && !FileExists(oldFiles[0]))
    host->FileRenamed(oldFiles[0], newFiles[0]);
  tree->SelectSingleItem(renamed, TRUE, TRUE);
  tree->DeleteItemTree(item);
  return 1;
}

int CBarProject::RenameFile(CNxdTreeView* tree, HTREEITEM item) {
  ProjectFileItem* record = static_cast<ProjectFileItem*>(tree->GetItemObject(item));
  if (!record) return 0;
  INxdBarHost* host = Host();
  CString path = record->m_strPath;
  if (!host->AskFilePath(L"Rename", L"All Files\0*.*\0", path) || path.IsEmpty()) return 0;
  CString error;
  if (!NxdMoveFile(record->m_strPath, path, error)) {
    CString text = FormatText(L"Cannot rename the file \"%s\" to \"%s\"\n%s", (LPCWSTR)record->m_strPath,
                              (LPCWSTR)path, (LPCWSTR)error);
    host->PrintMessage(text);
    host->AskUser(text, MB_OK | MB_ICONERROR);
    return 0;
  }
  host->FileRenamed(record->m_strPath, path);
  CString fileName = FileNameOf(path);
  record->m_strPath = path;
  record->m_strName = StemOf(fileName);
  record->m_strFileTime = NxdFileTimeText(path);
  tree->SetItemTextOnly(item, fileName);
  return 1;
}

// ----- Delete -----

void CBarProject::OnDelete() {
  HWND focus = ::GetFocus();
  if (IsEditWnd(CWnd::FromHandle(focus))) {
    DWORD start = 0, end = 0;
    ::SendMessageW(focus, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    if (start == end) ::SendMessageW(focus, EM_SETSEL, start, start + 1);
    ::SendMessageW(focus, WM_CLEAR, 0, 0);
    ::SendMessageW(focus, EM_SCROLLCARET, 0, 0);
    return;
  }
  DeleteSelectedItem();
}

int CBarProject::DeleteSelectedItem() {
  CNxdTreeView* tree = GetCurrentTree();
  HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  if (!item) return 0;
  NxdItemState state = GetItemState();
  state.focusInEdit = FALSE;
  if (!NxdTreeCommandRules::IsEnabled(ID_NXD_DELETE_ITEM, state)) return 0;
  int kind = tree->GetItemKind(item);
  if (IsFormKind(kind) || kind == kExpScript) return DeleteFileItem(tree, item, kind);
  if (kind == kExpWebService) return DeleteWebServiceItem(tree, item, kind);
  return 0;
}

int CBarProject::DeleteFileItem(CNxdTreeView* tree, HTREEITEM item, int kind) {
  if (!tree || !item || !(IsFormKind(kind) || kind == kExpScript)) return 0;
  INxdBarHost* host = Host();
  CString text = tree->GetItemText(item);
  ProjectGroupItem* group = GroupRecordOf(tree, item);
  void* object = tree->GetItemObject(item);
  CString first, second, name;
  HWND frame = nullptr;
  if (IsFormKind(kind)) {
    ProjectFormItem* record = static_cast<ProjectFormItem*>(object);
    if (record) {
      frame = LiveWindow(record->m_hOpenFrame);
      name = record->m_strName;
      first = record->m_strPath;
      if (kind == kExpForm2) second = record->m_strScriptPath;
    } else if (group && group->m_pAppGroup) {
      CString forms = GroupFolder(group, group->m_pAppGroup->GetBaseURL(QZ_FILE_FORM, group->m_strName));
      if (!forms.IsEmpty()) first = forms + text + L".xml";
      CString scripts = GroupFolder(group, group->m_pAppGroup->GetScriptURL());
      if (!scripts.IsEmpty()) second = scripts + text + L".js";
    }
  } else {
    // Only a script file of a group carries its record; a "script" item of a
    // form or of the Global tree has no file of its own to delete.
    ProjectScriptItem* record = static_cast<ProjectScriptItem*>(object);
    if (!record) return 0;
    frame = LiveWindow(host->FindOpenDocument(record->m_strPath));
    name = record->m_strName;
    first = record->m_strPath;
  }
  if (frame) {
    host->AskUser(FormatText(L"The selected form \"%s\" is currently open.\nClose it first and try again.", (LPCWSTR)name),
                  MB_OK | MB_ICONINFORMATION);
    host->ActivateDocument(frame);
    return 0;
  }
  if (first.IsEmpty()) return 0;
  BOOL withScript = !second.IsEmpty();
  CString question = FormatText(L"Delete the selected item \"%s\" ?%s%s", (LPCWSTR)text, withScript ? L"\n" : L"",
                                withScript ? L"(include script file)" : L"");
  if (host->AskUser(question, MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  if (!Qz_File::Delete(first)) {
    CString reason = QzSysErrorStr(::GetLastError()).GetString();
    host->PrintMessage(FormatText(L"Cannot delete the file \"%s\"\n%s", (LPCWSTR)first, (LPCWSTR)reason));
    return 0;
  }
  if (withScript) DeleteOldFile(second);
  tree->DeleteItemTree(item);
  return 1;
}

int CBarProject::DeleteWebServiceItem(CNxdTreeView* tree, HTREEITEM item, int kind) {
  if (!tree || !item || kind != kExpWebService) return 0;
  INxdBarHost* host = Host();
  CString name = tree->GetItemText(item);
  int index = host->FindWebService(name);
  if (index >= 0 && host->AskUser(FormatText(L"Delete the selected Web Serivce Item \"%s\" ?", (LPCWSTR)name),
                                  MB_YESNO | MB_ICONWARNING) != IDYES)
    return 0;
  // The item goes first: it points into the list document.
  tree->DeleteItemTree(item);
  if (index >= 0) host->RemoveWebService(index, name);
  host->SaveWebServiceList();
  return 1;
}

// ----- renaming and finding items -----

int CBarProject::SetItemTextByData(int treeIndex, int kind, LPCWSTR name, LPCWSTR newText, HTREEITEM start) {
  CNxdTreeView* tree = GetTree(treeIndex);
  if (!tree || !tree->m_hWnd || !name) return 0;
  HTREEITEM item = tree->FindItem(start ? start : TVI_ROOT, kind, name, FALSE);
  if (!item) return 0;
  tree->SetItemTextOnly(item, newText);
  tree->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  return 1;
}

void CBarProject::RefreshFormTitles() {
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !tree->m_hWnd) return;
  NxdTreeOptions options = TreeOptions();
  HTREEITEM root = tree->GetRootItem();
  while (root && tree->GetItemKind(root) != kExpGroup) root = tree->GetSiblingItem(root, FALSE);
  for (; root; root = tree->GetSiblingItem(root, FALSE)) {
    ProjectGroupItem* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(root));
    if (tree->GetItemKind(root) != kExpGroup || !group || group->m_strType.CompareNoCase(L"Form") != 0) continue;
    for (HTREEITEM c = tree->GetChildItem(root); c; c = tree->GetSiblingItem(c, FALSE)) {
      ProjectFormItem* record = IsFormKind(tree->GetItemKind(c)) ? static_cast<ProjectFormItem*>(tree->GetItemObject(c)) : nullptr;
      if (!record) continue;
      CString text = StemOf(FileNameOf(record->m_strPath));
      if (options.showTreeTitle && !record->m_strTitle.IsEmpty()) text += L" - " + record->m_strTitle;
      tree->SetItemTextOnly(c, text);
    }
  }
}

HTREEITEM CBarProject::FindFileItem(LPCWSTR path) {
  CNxdTreeView* tree = GetApplicationsTree();
  if (!tree || !tree->m_hWnd || !path) return nullptr;
  HTREEITEM root = tree->GetRootItem();
  while (root && tree->GetItemKind(root) != kExpGroup) root = tree->GetSiblingItem(root, FALSE);
  for (; root; root = tree->GetSiblingItem(root, FALSE)) {
    ProjectGroupItem* group = static_cast<ProjectGroupItem*>(tree->GetItemObject(root));
    if (tree->GetItemKind(root) != kExpGroup || !group) continue;
    if (group->m_strType.CompareNoCase(L"Form") != 0 && group->m_strType.CompareNoCase(L"js") != 0) continue;
    for (HTREEITEM c = tree->GetChildItem(root); c; c = tree->GetSiblingItem(c, FALSE)) {
      int kind = tree->GetItemKind(c);
      void* object = tree->GetItemObject(c);
      if (!object) continue;
      if (IsFormKind(kind) && static_cast<ProjectFormItem*>(object)->m_strPath.CompareNoCase(path) == 0) return c;
      if (kind == kExpScript && static_cast<ProjectScriptItem*>(object)->m_strPath.CompareNoCase(path) == 0) return c;
    }
  }
  return nullptr;
}

HTREEITEM CBarProject::FindItemContaining(CNxdTreeView* tree, LPCWSTR text, BOOL backward) {
  if (!tree || !tree->m_hWnd || !text || !*text) return nullptr;
  HTREEITEM start = tree->GetSelectedItem();
  if (!start) start = backward ? tree->GetLastDescendant(TVI_ROOT) : tree->GetRootItem();
  if (!start) return nullptr;
  auto step = [&](HTREEITEM it) {
    return backward ? tree->GetPrevItemInOrder(it, TRUE) : tree->GetNextItemInOrder(it, TRUE);
  };
  for (HTREEITEM it = step(start); it && it != start; it = step(it))
    if (NxdTreeCommandRules::TextContains(tree->GetItemText(it), text)) return it;
  return nullptr;
}

int CBarProject::IsInFileGroup(CNxdTreeView* tree, HTREEITEM item) {
  if (!tree || !tree->m_hWnd || !::IsWindow(tree->m_hWnd) || tree != GetApplicationsTree() || !item) return 0;
  ProjectGroupItem* group = GroupRecordOf(tree, item);
  return group && group->m_strType.CompareNoCase(L"file") == 0 ? 1 : 0;
}

namespace {
BOOL HoldsExportableItem(CNxdTreeView* tree, HTREEITEM parent) {
  for (HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetSiblingItem(c, FALSE)) {
    int kind = tree->GetItemKind(c);
    if (kind == kExpForm || kind == kExpScript || kind == kExpImages || HoldsExportableItem(tree, c)) return TRUE;
  }
  return FALSE;
}
}  // namespace

BOOL CBarProject::CanExportItemList() const {
  CNxdTreeView* apps = GetApplicationsTree();
  if (!apps || !apps->m_hWnd || GetCurrentTree() != apps) return FALSE;
  return HoldsExportableItem(apps, TVI_ROOT);
}
