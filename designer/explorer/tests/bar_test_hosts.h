// The explorer tests' hosts: steps of the frame that these tests do not
// look at do nothing here.
#pragma once

#include "NxdBarProject.h"

class StandInBarHost : public INxdBarHost {
 public:
  void SetProjectComponentFolder(LPCWSTR) override {}
  void EndDebug() override {}
  void ClearActiveFormFrame() override {}
  void ReloadProjectComponents(ProjectRecord*) override {}
  void ClearProjectComponents() override {}
  void ActivateDocument(HWND) override {}
  void ShowFormItem(HWND, CNxdTreeView*, HTREEITEM) override {}
  void SetFormLocked(HWND) override {}
  void GotoScriptFunction(HWND, LPCWSTR) override {}
};
