// The Design commands' view of a form's design page: the form view hands
// this out over its Qz_NxdFormDlg (include it where the design page is
// known; the main frame itself sees only INxdDesignSurface).
#pragma once
#include <NxdFormDlg.h>

#include "NxdDesignCommands.h"

class NxdFormDlgSurface : public INxdDesignSurface {
 public:
  explicit NxdFormDlgSurface(Qz_NxdFormDlg* page) : m_page(page) {}
  void ToggleTabOrderMode() override { m_page->ToggleTabOrderMode(); }
  void EditTabOrder() override { m_page->EditTabOrder(); }
  void AlignSelection(int code) override { m_page->AlignSelection(code); }
  void SpaceEvenly(int vertical) override { m_page->SpaceEvenly(vertical); }
  void BringToFront() override { m_page->BringToFront(); }
  void SendToBack() override { m_page->SendToBack(); }
  void SelectAllInContainer() override { m_page->SelectAllInContainer(); }
  void ToggleContainerTabOrder() override { m_page->ToggleContainerTabOrder(); }
  int GetSelectedCount() override { return m_page->GetSelectedCount(); }
  void* GetFirstSelected() override { return m_page->GetSelectedCount() ? m_page->GetSelected(0) : nullptr; }

 private:
  Qz_NxdFormDlg* m_page;
};
