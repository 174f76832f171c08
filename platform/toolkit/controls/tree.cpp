// The tree helpers.
#include <tk/controls.h>

// ------------------------------------------------------------------ trees

CXTTreeBase::CXTTreeBase() = default;
CXTTreeBase::~CXTTreeBase() = default;

// stateMask limits the change to the bold bit, so selection, expansion and other states of the
// item stay as they are.
BOOL CXTTreeBase::SetItemBold(HTREEITEM item, BOOL bold) {
  TVITEMW it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.stateMask = TVIS_BOLD;
  it.state = bold ? TVIS_BOLD : 0;
  return (BOOL)::SendMessageW(GetTreeHwnd(), TVM_SETITEMW, 0, (LPARAM)&it);
}

BOOL CXTTreeBase::GetItemBold(HTREEITEM item) const {
  // The result is masked again because the returned state can carry bits besides the one asked
  // for.
  return ((UINT)::SendMessageW(GetTreeHwnd(), TVM_GETITEMSTATE, (WPARAM)item, TVIS_BOLD) & TVIS_BOLD) != 0;
}

// Only the pointer is stored, so CXTTreeCtrl can pass its own this while it is still being
// constructed and has no window.
CXTTreeCtrlBase::CXTTreeCtrlBase(CTreeCtrl* tree) : m_pTree(tree) {}
CXTTreeCtrlBase::~CXTTreeCtrlBase() = default;
// Read anew at each call, so it follows the control's window; before creation it is null.
HWND CXTTreeCtrlBase::GetTreeHwnd() const { return m_pTree->GetSafeHwnd(); }

IMPLEMENT_DYNAMIC(CXTTreeCtrl, CTreeCtrl)

CXTTreeCtrl::CXTTreeCtrl() : CXTTreeCtrlBase(this) {}
CXTTreeCtrl::~CXTTreeCtrl() = default;
BOOL CXTTreeCtrl::PreTranslateMessage(MSG* pMsg) { return CTreeCtrl::PreTranslateMessage(pMsg); }
BOOL CXTTreeCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CTreeCtrl::OnNotify(wParam, lParam, pResult);
}

IMPLEMENT_DYNCREATE(CXTTreeView, CTreeView)

CXTTreeView::CXTTreeView() = default;
CXTTreeView::~CXTTreeView() = default;
HWND CXTTreeView::GetTreeHwnd() const { return m_hWnd; }
BOOL CXTTreeView::PreTranslateMessage(MSG* pMsg) { return CTreeView::PreTranslateMessage(pMsg); }
BOOL CXTTreeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CTreeView::OnNotify(wParam, lParam, pResult);
}
