// The grid's OLE drop target: registered on the cell window, it hands the
// drag events to the grid's virtual members.
#pragma once

#include "GridImpl.h"

namespace ashcrell {

class GridDropTarget : public COleDropTarget {
 public:
  explicit GridDropTarget(CGridCtrl* grid) : m_grid(grid) {}
  BOOL RegisterOn(CWnd* cellWnd);
  void Revoke() override;

  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
  {
    return m_grid->OnDragEnter(data, keyState, point);
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override
  {
    return m_grid->OnDragOver(data, keyState, point);
  }
  void OnDragLeave(CWnd*) override { m_grid->OnDragLeave(); }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
  {
    return m_grid->OnDrop(data, effect, point);
  }

 private:
  CGridCtrl* m_grid;
};

}  // namespace ashcrell
