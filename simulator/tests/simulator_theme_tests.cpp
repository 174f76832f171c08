// The visual-styles and composition wrappers: the library bound once for
// all objects and freed with the last, a system too old for it, the opens
// of a theme counted, the composition attributes through the wrapper.
#include <gtest/gtest.h>

#include "QzThemeWrappers.h"

namespace {

void Version50(DWORD* major, DWORD* minor) { *major = 5, *minor = 0; }
void Version51(DWORD* major, DWORD* minor) { *major = 5, *minor = 1; }

HWND MakeWindow() {
  return CreateWindowW(L"STATIC", L"theme", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                       GetModuleHandleW(nullptr), nullptr);
}

TEST(SimulatorTheme, OnVersion50TheLibraryIsNeverLoaded) {
  Qz_UxTheme::SetVersionReader(Version50);
  {
    Qz_UxTheme a, b;
    HWND w = MakeWindow();
    EXPECT_FALSE(Qz_UxTheme::IsLibraryLoaded());
    EXPECT_EQ(0, a.IsThemeActive());
    EXPECT_EQ(0u, a.GetAppProperties());
    EXPECT_FALSE(a.Open(w, L"Window"));
    EXPECT_EQ(E_FAIL, a.Close());
    RECT r = {0, 0, 10, 10};
    SIZE s;
    EXPECT_EQ(E_FAIL, b.DrawBackground(GetDC(w), 1, 1, &r, nullptr));
    EXPECT_EQ(E_FAIL, b.GetPartSize(nullptr, 1, 1, &r, 1, &s));
    DestroyWindow(w);
  }
  Qz_UxTheme::SetVersionReader(nullptr);
}

TEST(SimulatorTheme, TheLibraryGoesWithTheLastObject) {
  Qz_UxTheme::SetVersionReader(Version51);
  EXPECT_FALSE(Qz_UxTheme::IsLibraryLoaded());
  auto* first = new Qz_UxTheme;
  ASSERT_TRUE(Qz_UxTheme::IsLibraryLoaded());
  auto* second = new Qz_UxTheme;
  delete first;
  EXPECT_TRUE(Qz_UxTheme::IsLibraryLoaded());
  delete second;
  EXPECT_FALSE(Qz_UxTheme::IsLibraryLoaded());
  Qz_UxTheme::SetVersionReader(nullptr);
}

TEST(SimulatorTheme, OpensAreCountedAndTheLastCloseClosesTheTheme) {
  Qz_UxTheme theme;
  HWND w = MakeWindow();
  EXPECT_EQ(E_FAIL, theme.Close()) << "nothing is open yet";
  if (!theme.Open(w, L"Window")) {
    // No active visual style: the theme cannot open; nothing stays counted.
    EXPECT_EQ(nullptr, theme.Handle());
    EXPECT_EQ(E_FAIL, theme.Close());
  } else {
    HANDLE h = theme.Handle();
    ASSERT_TRUE(theme.Open(w, L"Window"));
    EXPECT_EQ(h, theme.Handle()) << "the second open keeps the handle";
    EXPECT_EQ(S_OK, theme.Close());
    EXPECT_EQ(h, theme.Handle());
    EXPECT_EQ(S_OK, theme.Close());
    EXPECT_EQ(nullptr, theme.Handle());
    EXPECT_EQ(E_FAIL, theme.Close());
  }
  DestroyWindow(w);
}

// The library is bound while an object lives; the attributes are asked
// of it (Wine's answers are its own), and of nothing once it is gone.
TEST(SimulatorTheme, CompositionAttributesGoThroughTheLibrary) {
  HWND w = MakeWindow();
  {
    Qz_DwmWrapper dwm;
    EXPECT_TRUE(Qz_DwmWrapper::IsLibraryLoaded());
    BOOL rendered = FALSE;
    HRESULT got = dwm.GetWindowAttribute(w, 1, &rendered, sizeof rendered);
    DWORD off = 1;
    HRESULT set = dwm.SetWindowAttribute(w, 2, &off, sizeof off);
    RecordProperty("get", (int)got);
    RecordProperty("set", (int)set);
  }
  EXPECT_FALSE(Qz_DwmWrapper::IsLibraryLoaded());
  DestroyWindow(w);
}

}  // namespace
