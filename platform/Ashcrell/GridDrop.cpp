// Dragging cells out of the grid and dropping text into it.
#include "GridDrop.h"

using namespace ashcrell;

BOOL GridDropTarget::RegisterOn(CGridCtrl*) { return FALSE; }

void GridDropTarget::Revoke() { m_registered = false; }

DROPEFFECT CGridCtrl::OnDragEnter(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

DROPEFFECT CGridCtrl::OnDragOver(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

void CGridCtrl::OnDragLeave() {}

BOOL CGridCtrl::OnDrop(COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

LRESULT CGridCtrl::OnBeginDragMsg(WPARAM, LPARAM)
{
  m_nMouseMode = QZGRID_MOUSE_NOTHING;
  return 0;
}
