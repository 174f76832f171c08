// A host for a design page outside the designer's form view: it keeps the
// object list and the extents of one form, answers the page's questions
// about the designer with plain values, and records what the page tells it
// (output lines, status texts, what the property bar was asked to show).
// The page's tests and the demo program use it.
#pragma once

#include "NxdFormDlg.h"

#include <string>
#include <vector>

class NxdPageHost : public INxdFormViewServices {
 public:
  Qz_NxdFormDlg* page = nullptr;
  Qz_NxdCompList objects;
  NxdFormExtent extent;
  NxdPageOptions options;
  ProjectRecord* project = nullptr;
  Qz_RegCompList* registry = nullptr;
  Qz_NxdCompTemplateList* templates = nullptr;
  int toolboxCommand = NXD_TOOL_POINTER;
  CNxdTreeView* appTree = nullptr;  // the explorer's Applications tree, if any
  HTREEITEM formTreeItem = nullptr;
  int propertyBarAttached = 0;
  Qz_NxdCompItem* shown = nullptr;  // the property bar's object
  int multiShown = 0;
  int titleUpdates = 0;
  std::vector<std::wstring> messages, status;

  // Makes the design page of item in window, owned by this host, over the
  // window's client area; TRUE when it was made.
  BOOL OpenPage(Qz_NxdFormDlg& made, ProjectFormItem* item, HWND window)
  {
    page = &made;
    made.SetOwnerView(this);
    made.SetFormItem(item);
    if (!made.Create(CWnd::FromHandle(window))) return FALSE;
    RECT rc;
    ::GetClientRect(window, &rc);
    made.MoveWindow(0, 0, rc.right, rc.bottom);
    return TRUE;
  }

  NxdPageHost()
  {
    extent.largeWidth = extent.width = 1024;
    extent.largeHeight = extent.height = 768;
  }
  ~NxdPageHost() override { objects.RemoveAll(); }

  bool HasMessage(const wchar_t* part) const
  {
    for (auto& m : messages)
      if (m.find(part) != std::wstring::npos) return true;
    return false;
  }

  Qz_NxdCompList* GetObjectList() override { return &objects; }
  NxdFormExtent& GetExtent() override { return extent; }
  int SetObjectProperty(const wchar_t* name, Qz_WString& value, int onPage, int kind, int commit) override
  {
    if (!page) return 0;
    const int idFlag = Qz_WString(name).CompareNoCase(L"Id") == 0;
    return page->SetComponentProperty(name, value, idFlag, onPage, commit);
  }
  int IsValidComponentId(const wchar_t*) override { return 1; }
  void RefreshSourcePages() override {}
  void UpdateFrameTitle() override { ++titleUpdates; }
  HWND GetViewHwnd() override { return page ? page->GetSafeHwnd() : nullptr; }
  void ShowNeighbourPage(int) override {}

  int IsPropertyBarAttached() override { return propertyBarAttached; }
  void AttachPropertyBar() override { propertyBarAttached = 1; }
  void SelectObject(Qz_NxdCompItem* entry, int) override
  {
    shown = entry;
    multiShown = 0;
  }
  void ShowMultiSelection(int) override { multiShown = 1; }
  void ShowNothing() override { shown = nullptr; }
  void RefreshPositionValues() override {}
  void RefreshEventValues() override {}
  void RefreshPropertyBar() override {}
  Qz_NxdCompItem* GetSelectorObject() override { return shown; }
  int RenameObject(Qz_NxdCompItem*, const wchar_t*) override { return 1; }
  void RenameChildEntries(Qz_NxdCompItem*) override {}
  void AddSelectorEntry(Qz_NxdCompItem*) override {}
  void RemoveSelectorEntry(const wchar_t*) override {}

  CNxdTreeView* GetAppTree() override { return appTree; }
  HTREEITEM GetFormTreeItem() override { return formTreeItem; }
  void SetFormTreeText(const wchar_t*) override {}

  int GetToolboxCommand() override { return toolboxCommand; }
  void ResetToolboxPointer() override { toolboxCommand = NXD_TOOL_POINTER; }
  Qz_RegCompList* GetComponentRegistry() override { return registry; }
  Qz_NxdCompTemplateList* GetComponentTemplates() override { return templates; }

  void PrintMessage(const wchar_t* text) override { messages.push_back(text); }
  void PrintDebug(const wchar_t* text) override { messages.push_back(text); }
  void SetStatusText(const wchar_t* text) override { status.push_back(text); }
  void ActivateOutputTab() override {}
  int CheckComponentId(const wchar_t*) override { return 1; }
  const NxdPageOptions& GetOptions() override { return options; }
  ProjectRecord* GetCurrentProject() override { return project; }
  int CheckOutForEdit() override { return 0; }
};
