// The project explorer bar: the tree commands (context menu, enabling,
// Edit, Open, Save, Rename, Delete, Properties), the bar's keys, and
// deleting, renaming and finding items.
#include "NxdBarProject.h"

BOOL CBarProject::PreTranslateMessage(MSG* msg) { return CXTResizeDialog::PreTranslateMessage(msg); }
void CBarProject::OnContextMenu(CWnd*, CPoint) {}
void CBarProject::OnSetFocus(CWnd* oldWnd) { CXTResizeDialog::OnSetFocus(oldWnd); }
LRESULT CBarProject::OnTreeItemActivate(WPARAM, LPARAM) { return 0; }
LRESULT CBarProject::OnTreeSelChanged(WPARAM, LPARAM) { return 0; }
int CBarProject::GetDragItemKind() const { return -1; }
void CBarProject::OnEditItem() {}
void CBarProject::OnOpenItem() {}
void CBarProject::OnItemProperties() {}
void CBarProject::OnDelete() {}
void CBarProject::OnUpdateDelete(CCmdUI*) {}
void CBarProject::OnRenameItem() {}
void CBarProject::OnAddImage() {}
int CBarProject::OpenForm(HTREEITEM, int, ProjectFormItem*, int) { return 0; }
int CBarProject::OpenScript(CNxdTreeView*, HTREEITEM, int, ProjectScriptItem*) { return 0; }
int CBarProject::DeleteSelectedItem() { return 0; }
int CBarProject::DeleteFileItem(CNxdTreeView*, HTREEITEM, int) { return 0; }
int CBarProject::DeleteWebServiceItem(CNxdTreeView*, HTREEITEM, int) { return 0; }
int CBarProject::SetItemTextByData(int, int, LPCWSTR, LPCWSTR, HTREEITEM) { return 0; }
void CBarProject::RefreshFormTitles() {}
HTREEITEM CBarProject::FindFileItem(LPCWSTR) { return nullptr; }
HTREEITEM CBarProject::FindItemContaining(CNxdTreeView*, LPCWSTR, BOOL) { return nullptr; }
int CBarProject::IsInFileGroup(CNxdTreeView*, HTREEITEM) { return 0; }
void CBarProject::ShowGlobalDocument(HTREEITEM, int) {}
void CBarProject::ShowFormProperties(HTREEITEM, int, BOOL) {}
void CBarProject::ShowWebServiceProperties(Qz_DOMElement*, BOOL) {}
