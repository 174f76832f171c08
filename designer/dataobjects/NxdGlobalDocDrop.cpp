// Drops from the project explorer on the Global document's view: a
// registered web service of the Web Service tree makes or updates a service
// object with its WSDL address on the ServiceObject page; on the Dataset
// page a service dataset of the Data tree is bound to a global dataset.
#include "NxdGlobalDoc.h"

#include "NxdBarProperty.h"
#include "NxdBindServiceDlg.h"
#include "NxdChildView.h"
#include "NxdTreeView.h"

namespace {

bool IsBindKind(int kind) { return kind == kTreeKindDataset || kind == kTreeKindVariable || kind == kTreeKindColumn; }

// The registered web services: the items of the Web Service tree's top
// level, each holding its entry of the designer's list (Name and Url).
std::vector<NxdObjectPageModel::RegisteredService> RegisteredServices(CNxdTreeView* tree) {
  std::vector<NxdObjectPageModel::RegisteredService> out;
  for (HTREEITEM c = tree ? tree->GetChildItem(TVI_ROOT) : nullptr; c; c = tree->GetSiblingItem(c, FALSE)) {
    if (tree->GetItemKind(c) != kTreeKindWebService) continue;
    auto* entry = static_cast<const Qz_DOMElement*>(tree->GetItemObject(c));
    if (!entry) continue;
    out.push_back({Qz_WString((LPCWSTR)tree->GetItemText(c)), entry->GetAttrStr(L"Url")});
  }
  return out;
}

// The item of the list whose rectangle holds a point of the view, or -1.
int ItemAt(CWnd& view, CListCtrl& list, CPoint point) {
  if (!list.m_hWnd) return -1;
  CPoint at = point;
  view.ClientToScreen(&at);
  list.ScreenToClient(&at);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    CRect bounds;
    if (list.GetItemRect(i, &bounds, LVIR_BOUNDS) && bounds.PtInRect(at)) return i;
  }
  return -1;
}

}  // namespace

BOOL CGlobalView::RegisterDropTarget() { return m_dropTarget.Register(this); }

DROPEFFECT CGlobalView::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  return OnDragOver(data, keyState, point);
}

DROPEFFECT CGlobalView::OnDragOver(COleDataObject* data, DWORD keyState, CPoint) {
  if (m_bReadOnly) return DROPEFFECT_NONE;
  TreeDragSource source;
  if (!CNxdTreeView::ResolveDragData(data, source)) return DROPEFFECT_NONE;
  if (source.kind == kTreeKindWebService || source.kind == kTreeKindWebMethod) return DROPEFFECT_MOVE;
  if (m_nCurrentPage != kGlobalPageDataset || !IsBindKind(source.kind)) return DROPEFFECT_NONE;
  return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL CGlobalView::OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  TreeDragSource source;
  if (!CNxdTreeView::ResolveDragData(data, source) || m_bReadOnly) return CNxdFormView::OnDrop(data, dropEffect, point);
  if (source.kind == kTreeKindWebService && source.view->GetTreeType() == kTreeWebService) {
    SetPage(kGlobalPageService);
    DropWebService(source.view, source.item, ItemAt(*this, m_servicePage.GetList(), point));
  } else if (m_nCurrentPage == kGlobalPageDataset && source.view->GetTreeType() == kTreeData) {
    // The dataset under the drop point is the target.
    CListCtrl& list = m_datasetPage.GetList();
    const int hit = ItemAt(*this, list, point);
    BindServiceDataset(source.view, source.item, hit >= 0 ? (LPCWSTR)list.GetItemText(hit, 0) : L"");
  }
  return CNxdFormView::OnDrop(data, dropEffect, point);
}

int CGlobalView::DropWebService(CNxdTreeView* tree, HTREEITEM item, int hit) {
  NxdObjectPageModel* model = m_servicePage.GetModel();
  if (!model || !tree || !item || m_bReadOnly) return 0;
  const int done = model->DropWebService(tree->GetItemText(item), hit, RegisteredServices(tree));
  m_servicePage.ShowList();
  if (CBarProperty* bar = BoundBar()) bar->RefreshValues();
  NotifyModified();
  return done;
}

int CGlobalView::BindServiceDataset(CNxdTreeView* tree, HTREEITEM item, const wchar_t* target) {
  NxdDatasetModel* model = m_datasetPage.GetModel();
  Qz_Dataset dataset;
  Qz_WString serviceId, serviceName;
  if (!model || m_bReadOnly || !CChildView::ServiceOfItem(tree, item, dataset, serviceId, serviceName)) return 0;
  CDlgBindService dialog(this);
  dialog.Prepare(dataset, serviceId, target, serviceName);
  if (dialog.DoModal() != IDOK) return 0;
  const int bound = model->BindService(dialog.GetBinding());
  m_datasetPage.ShowAll();
  if (!bound) PrintMessage(L"The service dataset could not be bound.");
  NotifyModified();
  return bound;
}
