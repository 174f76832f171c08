// The project model as the designer's trees see it: the type of an
// application group's record and the freeing of what each kind of item owns.
#pragma once
#include "NxdTreeView.h"

class NxdProjectTreeModel : public INxdTreeModel {
 public:
  CString GetGroupType(void* groupObject) override;
  void FreeItemObject(int kind, void* object) override;
  // The data and service objects (kinds 48 and 50) belong to the data-object
  // module, which clears and frees them.
  void (*m_releaseDataObject)(int kind, void* object) = nullptr;
};
