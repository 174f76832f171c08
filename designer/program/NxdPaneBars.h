// The bars of the main frame's docking panes: child dialogs of the frame.
#pragma once
#include <tk/toolkit.h>

// The project explorer bar lives with the explorer, the property bar with
// the form designer.
#include "NxdBarProject.h"
#include "NxdBarProperty.h"
// The debug bars live with the form designer.
#include "NxdBarDebug.h"

class CNxdPaneBar : public CXTResizeDialog {
 public:
  explicit CNxdPaneBar(UINT templateId) : CXTResizeDialog(templateId), m_templateId(templateId) {}
  // Makes the bar's window as a child of the frame from its template.
  BOOL CreateBar(CWnd* frame) { return Create(m_templateId, frame); }
  virtual void OnOK() override {}
  virtual void OnCancel() override {}

 private:
  UINT m_templateId;
};

