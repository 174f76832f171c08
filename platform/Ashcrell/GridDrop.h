// The grid's OLE drop target and its drag source.
#pragma once

#include "GridImpl.h"

namespace ashcrell {

class GridDropTarget {
 public:
  explicit GridDropTarget(CGridCtrl* grid) : m_grid(grid) {}
  BOOL RegisterOn(CGridCtrl* grid);
  void Revoke();

 private:
  CGridCtrl* m_grid;
  bool m_registered = false;
};

}  // namespace ashcrell
