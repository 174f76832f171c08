// Drops from the project explorer on the form view: the drop effect a
// dragged tree item gets over each page, and the drop itself, which hands
// the item's drag text to the design page and posts it the drop message
// with the component under the point.
#include "NxdChildView.h"
#include "NxdTreeView.h"

namespace {

bool IsBindKind(int kind) { return kind == kTreeKindDataset || kind == kTreeKindVariable || kind == kTreeKindColumn; }

}  // namespace

BOOL CChildView::RegisterDropTarget() { return m_dropTarget.Register(this); }

Qz_NxdCompItem* CChildView::ComponentAtViewPoint(CPoint point) {
  if (!m_design.GetSafeHwnd()) return nullptr;
  POINT pt = point;
  ::MapWindowPoints(m_hWnd, m_design.m_hWnd, &pt, 1);
  pt.x += ::GetScrollPos(m_design.m_hWnd, SB_HORZ) - NXD_CANVAS_MARGIN;
  pt.y += ::GetScrollPos(m_design.m_hWnd, SB_VERT) - NXD_CANVAS_MARGIN;
  Qz_ComponentWrapper* hit = m_design.GetMainForm().HitTestComponent(pt);
  return hit ? m_objects.FindByObject(hit) : nullptr;
}

DROPEFFECT CChildView::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  return OnDragOver(data, keyState, point);
}

DROPEFFECT CChildView::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) {
  if (m_nReadOnly) return DROPEFFECT_NONE;
  TreeDragSource source;
  if (!CNxdTreeView::ResolveDragData(data, source)) return DROPEFFECT_NONE;
  if (source.kind == kTreeKindWebService || source.kind == kTreeKindWebMethod) return DROPEFFECT_MOVE;
  if (!IsBindKind(source.kind)) return DROPEFFECT_NONE;
  const bool onTarget = m_nCurrentPage == kFormPageDataset ||
                        (m_nCurrentPage == kFormPageDesign && ComponentAtViewPoint(point));
  if (!onTarget) return DROPEFFECT_NONE;
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CChildView::OnDragLeave() { CNxdFormView::OnDragLeave(); }

BOOL CChildView::OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  TreeDragSource source;
  if (CNxdTreeView::ResolveDragData(data, source)) {
    if (source.kind == kTreeKindWebService) {
      // The service-object page takes these once it exists.
      SetPage(kFormPageService);
    } else if (m_nCurrentPage == kFormPageDataset && source.view->GetTreeType() == kTreeData) {
      // The dataset under the drop point is the target.
      CListCtrl& list = m_datasetPage.GetList();
      CPoint at = point;
      ClientToScreen(&at);
      list.ScreenToClient(&at);
      const int hit = list.HitTest(at);
      const CString target = hit >= 0 ? list.GetItemText(hit, 0) : CString();
      if (!m_nReadOnly) BindServiceDataset(source.view, source.item, target);
    } else if (source.kind != kTreeKindWebMethod && m_nCurrentPage == kFormPageDesign) {
      if (Qz_NxdCompItem* entry = ComponentAtViewPoint(point)) {
        m_design.SetDropText(m_nReadOnly ? L"" : (LPCWSTR)source.view->MakeDragText(source.item));
        if (!m_nReadOnly) m_design.PostMessage(NXD_WM_TREEITEMDROP, (WPARAM)entry, 0);
      }
    }
  }
  return CNxdFormView::OnDrop(data, dropEffect, point);
}
