// The toolkit's look for a dialog's push buttons and edits: each control
// of the template is subclassed by the toolkit's button or flat edit, which
// live as long as the dialog object.
#pragma once
#include <mfclayer.h>
#include <tk/controls.h>

#include <initializer_list>
#include <memory>
#include <vector>

class VqToolkitControls {
 public:
  void Buttons(CWnd* dialog, std::initializer_list<UINT> ids) {
    for (UINT id : ids)
      if (dialog->GetDlgItem(id)) {
        m_buttons.push_back(std::make_unique<CXTButton>());
        if (!m_buttons.back()->SubclassDlgItem(id, dialog)) m_buttons.pop_back();
      }
  }
  void Edits(CWnd* dialog, std::initializer_list<UINT> ids) {
    for (UINT id : ids)
      if (dialog->GetDlgItem(id)) {
        m_edits.push_back(std::make_unique<CXTFlatEdit>());
        if (!m_edits.back()->SubclassDlgItem(id, dialog)) m_edits.pop_back();
      }
  }
  CXTButton* Button(UINT id) const {
    for (const auto& b : m_buttons)
      if (b->GetDlgCtrlID() == (int)id) return b.get();
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<CXTButton>> m_buttons;
  std::vector<std::unique_ptr<CXTFlatEdit>> m_edits;
};
