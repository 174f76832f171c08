// Shared pieces of the model tests: fixture paths, a host window, a form that
// records its hooks and reported errors, the project's component registry.
#pragma once

// The framework layer's header first: it brings the socket header in before
// the system header.
#include "qz/QzFormWin32.h"
#include "qz/QzPlatform.h"

#include <windows.h>

#include <string>
#include <vector>

namespace qztest {

// Paths relative to the program folder (the tests' working folder).
inline std::wstring FixturePath(const wchar_t* rel) { return std::wstring(L"tests\\fixture\\project\\") + rel; }
// Component folders are absolute or count from the program's own folder
// (tests\ here): the test component folders as absolute paths.
std::wstring TestFolder(const wchar_t* rel);
inline std::wstring TestComponentFolder() { return TestFolder(L"tests\\testcomp"); }

// The whole file as UTF-8 text (the fixture files hold ASCII only), or ""
// when unreadable.
std::wstring ReadTextFile(const std::wstring& path);

// A top-level window to put forms in; destroyed with the object.
class HostWindow {
 public:
  HostWindow(int width, int height, const wchar_t* title = L"Form host");
  ~HostWindow();
  HWND Get() const { return m_hwnd; }

 private:
  HWND m_hwnd;
};

// A global with the fixture project's registry and images.
class FixtureGlobal : public Qz_PlatformGlobal {
 public:
  FixtureGlobal();
  void OnSystemError(Qz_Result& result) override;
  std::vector<UINT> errors;
};

// A form that records what MakeInfo reports, in order: "ds:<Id>" and
// "comp:<Id>".
class RecordingForm : public Qz_MainForm {
 public:
  void CreateDatasetInfo(Qz_DatasetComp* ds) override;
  void CreateComponentInfo(Qz_ComponentWrapper* w) override;
  std::vector<std::wstring> hooks;
};

// A recording form that also records the handlers its components run:
// "Id:function(a,b)", with the arguments after the component itself.
class EventRecordingForm : public RecordingForm {
 public:
  int RunComponentEvent(Qz_Component* component, const Qz_WString& function, Qz_VariantList& args,
                        Qz_Variant*) override
  {
    std::wstring line = std::wstring(component->GetID()) + L":" + function.GetString() + L"(";
    for (int i = 1; i < args.Count(); ++i) line += (i > 1 ? L"," : L"") + std::wstring(args.GetItem(i)->ToString());
    ran.push_back(line + L")");
    return 0;
  }
  std::vector<std::wstring> ran;
};

// Saves the form's "Form" element as text (tab indent, CR LF lines).
std::wstring SaveFormText(Qz_MainForm& form);

}  // namespace qztest
