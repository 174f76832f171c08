// The Global tree's branches of the Start XML sections that the MDI and
// external API editors change, rebuilt after their OK.
#include <functional>

#include "NxdBarProject.h"
#include "NxdExplorerItems.h"
#include "NxdProject.h"

namespace {

using SectionFill = int (NxdGlobalReader::*)(NxdExplorerItem*, const Qz_XmlDOM*);

}  // namespace

// The fill method reads the Start XML into a temporary model, and the folder of the wanted kind is
// then carried over into the live tree. parent matters only while the tree has no such folder yet.
// The result is 1 when the section was put in the tree, otherwise 0.
static int RefillSection(
    CNxdTreeView* tree, HTREEITEM parent, ProjectRecord* project, int kind, SectionFill fill,
    const std::function<HTREEITEM(CNxdTreeView*, HTREEITEM, NxdExplorerItem&, HTREEITEM)>& insert) {
  if (!tree || !project || !project->GetStartXml()) return 0;
  NxdExplorerItem model;
  (NxdGlobalReader().*fill)(&model, project->GetStartXml());
  NxdExplorerItem* folder = model.FindKind(kind);
  // Leaves before the tree is touched, so items already shown stay when the model has no folder of
  // this kind.
  if (!folder) return 0;
  // the folder keeps its place; its children come anew
  HTREEITEM item = tree->FindItem(TVI_ROOT, kind, nullptr, FALSE);
  if (!item) return insert(tree, parent, *folder, TVI_LAST) ? 1 : 0;
  // Deleting the children and not the folder keeps item valid as the parent for the inserts below.
  tree->DeleteChildItems(item);
  for (auto& child : folder->children) insert(tree, item, *child, TVI_LAST);
  tree->ExpandItem(item, TRUE);
  return 1;
}

int CBarProject::FillMdiInfo() {
  return RefillSection(
      GetGlobalTree(), m_hGlobalParent, m_pProject, kExpMdiInfo, &NxdGlobalReader::FillMdiInfo,
      [this](CNxdTreeView* t, HTREEITEM p, NxdExplorerItem& m, HTREEITEM a) { return InsertModel(t, p, m, a); });
}

int CBarProject::FillFrames() {
  return RefillSection(
      GetGlobalTree(), m_hGlobalParent, m_pProject, kExpFrames, &NxdGlobalReader::FillFrames,
      [this](CNxdTreeView* t, HTREEITEM p, NxdExplorerItem& m, HTREEITEM a) { return InsertModel(t, p, m, a); });
}

int CBarProject::FillExtapis() {
  return RefillSection(
      GetGlobalTree(), m_hGlobalParent, m_pProject, kExpExtApis, &NxdGlobalReader::FillExtapis,
      [this](CNxdTreeView* t, HTREEITEM p, NxdExplorerItem& m, HTREEITEM a) { return InsertModel(t, p, m, a); });
}
