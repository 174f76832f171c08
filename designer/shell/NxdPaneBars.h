// The two debug bars: child dialogs of the main frame shown in their
// docking panes. They hold no controls yet; the panes and their View
// commands already work.
#pragma once
#include <tk/toolkit.h>

// The project explorer bar lives with the explorer, the property bar with
// the form designer.
#include "NxdBarProject.h"
#include "NxdBarProperty.h"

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

class CBarDebugWatch : public CNxdPaneBar {
 public:
  CBarDebugWatch();
};

class CBarDebugVar : public CNxdPaneBar {
 public:
  CBarDebugVar();
};
