/*
 * Answers what the trees ask about project records they hold as untyped pointers. The kind alone
 * selects the type a pointer is cast back to, so it must be the kind the object was stored under,
 * or the wrong destructor runs.
 */
#include "NxdTreeModel.h"

#include <qz/QzDataset.h>

#include "NxdProjectItems.h"

CString NxdProjectTreeModel::GetGroupType(void* groupObject) {
  return groupObject ? static_cast<ProjectGroupItem*>(groupObject)->m_strType : CString();
}

void NxdProjectTreeModel::FreeItemObject(int kind, void* object) {
  switch (kind) {
    case kTreeKindGroup:
    case kTreeKindDataGroup: delete static_cast<ProjectGroupItem*>(object); break;
    case kTreeKindForm:
    case kTreeKindForm2: delete static_cast<ProjectFormItem*>(object); break;
    case kTreeKindScript: delete static_cast<ProjectScriptItem*>(object); break;
    case kTreeKindFile: delete static_cast<ProjectFileItem*>(object); break;
    case kTreeKindDataset: delete static_cast<Qz_Dataset*>(object); break;
    case kTreeKindDataObject:
    case kTreeKindServiceObject:
      // Without a release function the object is left alone.
      if (m_releaseDataObject) m_releaseDataObject(kind, object);
      break;
    default: break;
  }
}
