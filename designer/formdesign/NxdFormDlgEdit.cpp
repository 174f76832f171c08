// The design page's clipboard, keyboard, tab-order and tree-drop operations.
#include "NxdFormDlg.h"

int Qz_NxdFormDlg::CopySelection() { return 0; }
int Qz_NxdFormDlg::CutSelection() { return 0; }
int Qz_NxdFormDlg::PasteComponents(int) { return 0; }
int Qz_NxdFormDlg::DeleteSelection() { return 0; }
void Qz_NxdFormDlg::ToggleTabOrderMode() {}
void Qz_NxdFormDlg::ToggleContainerTabOrder() {}
void Qz_NxdFormDlg::SelectAllInContainer() {}
void Qz_NxdFormDlg::EditTabOrder() {}
int Qz_NxdFormDlg::MoveSelectionBy(int, int) { return 0; }
int Qz_NxdFormDlg::ResizeSelectionBy(int, int) { return 0; }
void Qz_NxdFormDlg::SelectNextInTabOrder(BOOL) {}
void Qz_NxdFormDlg::ShowObjectByPath(const wchar_t*) {}
BOOL Qz_NxdFormDlg::ContainerHasTabOrder() { return FALSE; }
BOOL Qz_NxdFormDlg::HasTabOrderProperty(Qz_NxdCompItem*) { return FALSE; }
void Qz_NxdFormDlg::SetPasteParent(Qz_DOMElement*, Qz_ComponentWrapper*) {}
BOOL Qz_NxdFormDlg::BindDatasetFromTree(Qz_NxdCompItem*, CNxdTreeView*, HTREEITEM, int) { return FALSE; }
BOOL Qz_NxdFormDlg::BindDatasetColumn(Qz_NxdCompItem*, CNxdTreeView*, HTREEITEM, int) { return FALSE; }
BOOL Qz_NxdFormDlg::BindDatasetToComponent(Qz_NxdCompItem*, CNxdTreeView*, HTREEITEM, int) { return FALSE; }
BOOL Qz_NxdFormDlg::BindServiceLayout(Qz_NxdCompItem*, CNxdTreeView*, HTREEITEM, int) { return FALSE; }
