// The project explorer bar: image resources of application groups and
// forms, Refresh, the source-control commands, Deploy and moving files
// between groups.
#include "NxdBarProject.h"

int CBarProject::AddImageResource(CNxdTreeView*, HTREEITEM) { return 0; }
int CBarProject::NewImageResource(CNxdTreeView*, HTREEITEM) { return 0; }
int CBarProject::ResetImageResources(CNxdTreeView*, HTREEITEM) { return 0; }
void CBarProject::OnRefresh() {}
int CBarProject::RefreshWebService(HTREEITEM) { return 0; }
void CBarProject::OnDeploy() {}
void CBarProject::OnCheckOut() {}
void CBarProject::OnCheckIn() {}
void CBarProject::OnUndoCheckOut() {}
void CBarProject::OnShowVersionTree() {}
void CBarProject::OnShowHistory() {}
void CBarProject::OnShowDifferences() {}
void CBarProject::OnAddToSourceControl() {}
int CBarProject::DropItem(HTREEITEM, HTREEITEM, int, BOOL) { return 0; }
LRESULT CBarProject::OnRemoveImageResource(WPARAM, LPARAM) { return 0; }
