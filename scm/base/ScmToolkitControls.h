// The toolkit's look for the push buttons and edits of an adaptor's dialog
// (for the plug-ins that link the toolkit).
#pragma once
#include <tk/toolkit.h>

#include <memory>
#include <vector>

// Subclasses every push button of the dialog by a CXTButton and every edit by
// a CXTFlatEdit; controls keeps them for as long as the dialog lives.
inline void ScmUseToolkitControls(HWND dialog, std::vector<std::unique_ptr<CWnd>>* controls) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    LONG style = GetWindowLongW(child, GWL_STYLE);
    std::unique_ptr<CWnd> control;
    if (_wcsicmp(className, L"Button") == 0 && (style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON)
      control = std::make_unique<CXTButton>();
    else if (_wcsicmp(className, L"Edit") == 0)
      control = std::make_unique<CXTFlatEdit>();
    if (control && control->SubclassWindow(child)) controls->push_back(std::move(control));
  }
}
