// The design page: life cycle, loading, platform notifications, selection
// and undo.
#include "NxdFormDlg.h"

int g_nxdSuppressSystemErrors = 0;

IMPLEMENT_DYNAMIC(Qz_NxdFormDlg, CXTResizeDialog)

BEGIN_MESSAGE_MAP(Qz_NxdFormDlg, CXTResizeDialog)
END_MESSAGE_MAP()

Qz_NxdFormDlg::Qz_NxdFormDlg(CWnd* parent)
    : CXTResizeDialog(NXD_IDD_FORMDLG, parent),
      m_pView(nullptr),
      m_pFormItem(nullptr),
      m_hAccel(nullptr),
      m_bTabOrderMode(FALSE),
      m_bLoading(FALSE),
      m_nTabOrderNext(1),
      m_pUndoList(nullptr),
      m_pRedoList(nullptr),
      m_pTargetList(nullptr),
      m_nSavedChangeCount(0),
      m_bUndoInProgress(FALSE),
      m_rectFormFrame{0, 0, 0, 0},
      m_nReadOnly(0)
{
}

Qz_NxdFormDlg::~Qz_NxdFormDlg() {}

BOOL Qz_NxdFormDlg::Create(CWnd*) { return FALSE; }
void Qz_NxdFormDlg::CreateDesignForm() {}
void Qz_NxdFormDlg::DestroyDesignForm() {}
void Qz_NxdFormDlg::LoadDesign(int) {}
void Qz_NxdFormDlg::ApplyFormSizeFromXml() {}
void Qz_NxdFormDlg::RegisterFormObject() {}
Qz_ComponentWrapper* Qz_NxdFormDlg::GetFirstSelected() const { return nullptr; }
void Qz_NxdFormDlg::InvalidateComponent(Qz_ComponentWrapper*) {}
Qz_ComponentWrapper* Qz_NxdFormDlg::GetReferenceComponent() const { return nullptr; }
void Qz_NxdFormDlg::SetComponentSelected(Qz_NxdCompItem*, BOOL) {}
void Qz_NxdFormDlg::ShowCurrentSelection() {}
int Qz_NxdFormDlg::SelectObject(Qz_NxdCompItem*) { return 0; }
void Qz_NxdFormDlg::ResetTracker() {}
void Qz_NxdFormDlg::ShowPageOfComponent(Qz_NxdCompItem*) {}
void Qz_NxdFormDlg::ShowSelectionInPropertyBar() {}
void Qz_NxdFormDlg::SelectAll() {}
int Qz_NxdFormDlg::SelectInRectangle(Qz_Container*, const RECT&, int, BOOL) { return 0; }
int Qz_NxdFormDlg::IsSelected(Qz_ComponentWrapper*) const { return 0; }
int Qz_NxdFormDlg::CommitUndoStep() { return 0; }
void Qz_NxdFormDlg::ClearUndoHistory() {}
int Qz_NxdFormDlg::IsModified() const { return 0; }
int Qz_NxdFormDlg::MarkSaved() { return 0; }
int Qz_NxdFormDlg::CanUndo() const { return 0; }
int Qz_NxdFormDlg::CanRedo() const { return 0; }
int Qz_NxdFormDlg::Undo() { return 0; }
int Qz_NxdFormDlg::Redo() { return 0; }
int Qz_NxdFormDlg::UndoRedo(nxdUndoList*, nxdUndoList*) { return 0; }
void Qz_NxdFormDlg::ApplyUndoRecord(nxdUndoItem*) {}
Qz_NxdCompItem* Qz_NxdFormDlg::CreateComponentAt(int, int, int, int, Qz_NxdCompItem*) { return nullptr; }
Qz_NxdCompItem* Qz_NxdFormDlg::CreateComponentFromXml(Qz_DOMElement*, const wchar_t*) { return nullptr; }
int Qz_NxdFormDlg::MakeUniqueId(Qz_Container*, const wchar_t*, Qz_WString&) { return 0; }
int Qz_NxdFormDlg::SetComponentProperty(const wchar_t*, Qz_WString&, int, int, int) { return 0; }
int Qz_NxdFormDlg::SetComponentEvent(const wchar_t*, Qz_WString&, int, int, int) { return 0; }
int Qz_NxdFormDlg::DeleteComponent(Qz_NxdCompItem*) { return 0; }
int Qz_NxdFormDlg::RemoveContainerChildren(Qz_NxdCompItem*, int) { return 0; }
int Qz_NxdFormDlg::RemoveTreeItemByPath(const wchar_t*) { return 0; }
void Qz_NxdFormDlg::UpdateBindTreeItem(const wchar_t*, const wchar_t*, const wchar_t*) {}
void Qz_NxdFormDlg::UpdateScrollBars() {}
void Qz_NxdFormDlg::ScrollPage(int, int, int) {}
void Qz_NxdFormDlg::ScrollBy(int, int, int) {}
void Qz_NxdFormDlg::GrowCanvas(int, int, int) {}
void Qz_NxdFormDlg::EnsureRectVisible(int, int, int, int) {}
void Qz_NxdFormDlg::FitCanvasToComponents() {}
void Qz_NxdFormDlg::SetFormFrameRect(const RECT&) {}
void Qz_NxdFormDlg::MakeToolCursor(HICON) {}
void Qz_NxdFormDlg::OnItemLoaded(const Qz_WString&, const Qz_WString&, const Qz_WString&) {}
void Qz_NxdFormDlg::OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) {}
void Qz_NxdFormDlg::OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) {}
void Qz_NxdFormDlg::OnError(int, const Qz_WString&) {}
void Qz_NxdFormDlg::OnAddLog(const Qz_WString&, int) {}
BOOL Qz_NxdFormDlg::PreTranslateMessage(MSG* msg) { return CXTResizeDialog::PreTranslateMessage(msg); }
BOOL Qz_NxdFormDlg::OnInitDialog() { return CXTResizeDialog::OnInitDialog(); }
int Qz_NxdFormDlg::OnCreate(LPCREATESTRUCT) { return 0; }
void Qz_NxdFormDlg::OnDestroy() {}
void Qz_NxdFormDlg::OnSetFocus(CWnd*) {}
void Qz_NxdFormDlg::OnSize(UINT, int, int) {}
void Qz_NxdFormDlg::OnHScroll(UINT, UINT, CScrollBar*) {}
void Qz_NxdFormDlg::OnVScroll(UINT, UINT, CScrollBar*) {}
BOOL Qz_NxdFormDlg::OnMouseWheel(UINT, short, CPoint) { return TRUE; }
void Qz_NxdFormDlg::OnPaint() {}
BOOL Qz_NxdFormDlg::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }
void Qz_NxdFormDlg::OnCancelMode() {}
LRESULT Qz_NxdFormDlg::OnTreeItemDrop(WPARAM, LPARAM) { return 0; }
