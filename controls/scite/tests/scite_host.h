// A host window with one script editor, for the control's tests.
#pragma once
#include <mossglen/SciTE.h>
#include <Scintilla.h>
#include <Scintilla320.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace scitetest {

class CHostWnd : public CWnd {
 public:
  CSciTE* editor = nullptr;
  std::vector<UINT> notifications;  // codes that reached the host
  std::vector<std::string> chosen;  // texts of user-list choices

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A fresh, initialised editor in a visible host window.
class SciTETest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The component's UTF-8 text as it holds it.
  std::string Utf8Text() const;
  void SetUtf8(const std::string& text);
  void Pump(DWORD ms = 50);
  // The editor's client area as it paints now.
  std::vector<COLORREF> Capture() const;

  CHostWnd host;
  CSciTE sci;
};

std::string ToUtf8(const std::wstring& w);

}  // namespace scitetest
