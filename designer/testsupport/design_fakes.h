// Stand-ins of a form view's design side (its design page, object list,
// lock-controls flag and form record) and of the frame around the Design
// commands.
#pragma once
#include <NxdDesignCommands.h>

#include <string>
#include <vector>

#include "doc_fakes.h"

namespace designfakes {

// The design page: records what the commands ask of it.
class RecordingSurface : public INxdDesignSurface {
 public:
  std::vector<std::string> calls;
  std::vector<void*> selection;
  void ToggleTabOrderMode() override { calls.push_back("taborder"); }
  void EditTabOrder() override { calls.push_back("taborder-editor"); }
  void AlignSelection(int code) override { calls.push_back("align:" + std::to_string(code)); }
  void SpaceEvenly(int vertical) override { calls.push_back("space:" + std::to_string(vertical)); }
  void BringToFront() override { calls.push_back("front"); }
  void SendToBack() override { calls.push_back("back"); }
  void SelectAllInContainer() override { calls.push_back("select-container"); }
  void ToggleContainerTabOrder() override { calls.push_back("taborder-container"); }
  int GetSelectedCount() override { return (int)selection.size(); }
  void* GetFirstSelected() override { return selection.empty() ? nullptr : selection[0]; }
};

// A form view: the document side of the bookkeeping's stand-in and the
// design side of the Design commands.
class FormView : public docfakes::FakeView, public INxdFormDesignView {
 public:
  explicit FormView(HWND hwnd, CString path = L"C:\\p\\Form1.xml") : FakeView(kDocForm, hwnd, path) {}
  RecordingSurface surface;
  Qz_NxdCompList* objects = nullptr;
  BOOL locked = FALSE;
  ProjectFormItem* record = nullptr;
  std::string xml = "<Window><Form Id=\"Form1\" Width=\"200\" Height=\"100\"/><Script>old</Script></Window>";
  CString script = L"function btn_OnClick(obj) {}";
  BOOL buildResult = TRUE;
  INxdDesignSurface* GetDesignSurface() override { return &surface; }
  Qz_NxdCompList* GetObjectList() override { return objects; }
  BOOL IsLockControls() override { return locked; }
  void SetLockControls(BOOL l) override { locked = l; }
  ProjectFormItem* GetFormItem() override { return record; }
  BOOL BuildFormXml(Qz_Buffer& out, CString& scriptOut) override {
    out.Set(xml.data(), (int)xml.size());
    scriptOut = script;
    return buildResult;
  }
};

class DesignHost : public INxdDesignHost {
 public:
  BOOL closing = FALSE, designActive = TRUE;
  int debugState = 0;
  INxdDocFrame* activeChild = nullptr;
  ProjectRecord* project = nullptr;
  BOOL IsClosing() override { return closing; }
  BOOL IsDesignActive() override { return designActive; }
  int GetDebugState() override { return debugState; }
  INxdDocFrame* GetActiveChild() override { return activeChild; }
  ProjectRecord* GetCurrentProject() override { return project; }
};

}  // namespace designfakes
