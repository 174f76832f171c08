// Shared parts of the form designer's tests.
#pragma once

#include <qz/QzFile.h>
#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include <windows.h>

#include <string>

namespace fdtest {

// A hidden top-level window for forms of the tests (destroyed by the
// caller).
inline HWND MakeHostWindow(const wchar_t* title, int width, int height)
{
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FormDesignTestHost";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 10, 10, width, height, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

// A path of the shared fixture project, from the program folder.
inline std::wstring Fixture(const wchar_t* rel) { return std::wstring(L"tests\\fixture\\project\\") + rel; }

// The fixture project's component registry as the platform global.
class FixtureGlobal : public Qz_PlatformGlobal {
 public:
  FixtureGlobal()
  {
    Qz_Buffer bytes;
    if (Qz_File::ReadFile(Fixture(L"start.xml").c_str(), bytes) > 0 && doc.LoadXML(bytes)) {
      if (Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup")) {
        SetContainer(root->GetChildElement(L"Container"));
        SetActiveX(root->GetChildElement(L"ActiveX"));
      }
    }
  }
  void OnSystemError(Qz_Result&) override {}
  Qz_XmlDOM doc;
};

}  // namespace fdtest
