// The live form on a design page: hit testing, redrawing, creating
// components from the registry, their bitmaps and explorer nodes.
#include "NxdMainForm.h"

void Qz_NxdMainForm::SetDesignOwners(INxdFormViewServices* view, Qz_NxdFormDlg* page)
{
  m_pOwnerView = view;
  m_pDesignPage = page;
}

Qz_ComponentWrapper* Qz_NxdMainForm::HitTestComponent(POINT) { return nullptr; }
void Qz_NxdMainForm::RedrawAround(const RECT&) {}
Qz_ComponentWrapper* Qz_NxdMainForm::CreateDesignComponent(Qz_Container*, Qz_RegComp*, int, int, int, int, const wchar_t*)
{
  return nullptr;
}
int Qz_NxdMainForm::RememberComponentSize(ProjectRecord*, const wchar_t*, int, int) { return 0; }
int Qz_NxdMainForm::HasContentsXml(Qz_ComponentWrapper*) { return 0; }
void Qz_NxdMainForm::SetComponentBitmap(Qz_NxdCompItem*) {}
HTREEITEM Qz_NxdMainForm::EnsureTreePath(const wchar_t*, HTREEITEM) { return nullptr; }
void Qz_NxdMainForm::BringWrapperToFront(Qz_ComponentWrapperList*, Qz_ComponentWrapper*) {}
void Qz_NxdMainForm::SendWrapperToBack(Qz_ComponentWrapperList*, Qz_ComponentWrapper*) {}
