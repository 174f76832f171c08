// The frame's reading of the start definition: the MDI element (forms and
// shortcut icons) and the DockBars element, which the P control hands over
// while the application starts.
#include "MainFrm.h"

#include <qz/QzValue.h>

namespace {
void Keep(IDispatch*& slot, IDispatch* element) {
  if (element) element->AddRef();
  if (slot) slot->Release();
  slot = element;
}
}  // namespace

void CMainFrame::OnPMDIElement(IDispatch* element) { Keep(m_mdiElement, element); }
void CMainFrame::OnPDockBarsElement(IDispatch* element) { Keep(m_dockBarsElement, element); }

void CMainFrame::ForgetElements() {
  Keep(m_mdiElement, nullptr);
  Keep(m_dockBarsElement, nullptr);
}

// One form alone (-I) reads neither forms nor dock bars.
void CMainFrame::ReadStartDefinition() {
  if (m_settings.form.IsEmpty()) {
    const QzColourReader colour = [](const std::wstring& text) { return GetColorValue(text.c_str(), 0, nullptr); };
    if (m_mdiElement) {
      QzDispatchElement mdi(m_mdiElement);
      m_definition.ReadStartForms(&mdi, colour);
    }
    if (m_dockBarsElement) {
      QzDispatchElement bars(m_dockBarsElement);
      m_definition.ReadStartDockBars(&bars);
    }
  }
  ForgetElements();
}
