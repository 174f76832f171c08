// The colour picker combo: colour texts read and written, the list it
// fills, user colours from the project in ascending order, finding values.
#include <gtest/gtest.h>
#include <mossglen/ColorPickerCombo.h>
#include <qz/QzXml.h>
#include <string>
#include <vector>

namespace {

class PickerHost : public CWnd {
 public:
  PickerHost() {
    CreateEx(0, nullptr, L"Colour picker test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr);
  }
  ~PickerHost() override { DestroyWindow(); }
};

TEST(ColorPickerCombo, ReadsAndWritesColourTexts) {
  struct Read {
    const wchar_t* text;
    BOOL resolve, keys;
    DWORD value;
  } reads[] = {
      {L"#FF8000", FALSE, FALSE, 0x0080FF}, {L"#F", FALSE, FALSE, 0xF0},      {L"16777215", FALSE, FALSE, 0xFFFFFF},
      {L"-1x", FALSE, FALSE, 0xFFFFFFFF},  {L"", FALSE, FALSE, 0xFFFFFFFF},  {L"window", FALSE, TRUE, 0x80000005},
      {L"window", FALSE, FALSE, 0xFFFFFFFF}, {L"AQUA", FALSE, FALSE, 0xFFFF00},
      {L"Window BackGround", TRUE, FALSE, ::GetSysColor(COLOR_WINDOW)},
  };
  for (const Read& r : reads)
    EXPECT_EQ(r.value, CColorPickerCombo::GetColorValue(r.text, r.resolve, r.keys)) << std::wstring(r.text);
  EXPECT_EQ(L"aqua", std::wstring(CColorPickerCombo::GetRGBColorString(0xFFFF00)));
  EXPECT_EQ(L"#563412", std::wstring(CColorPickerCombo::GetRGBColorString(0x123456)));
}

TEST(ColorPickerCombo, ListUserColoursAndFinding) {
  PickerHost host;
  CColorPickerCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           CRect(10, 10, 250, 200), &host, 5));
  combo.Initialise();
  ASSERT_EQ(231, combo.GetCount());
  EXPECT_EQ(0, combo.GetCurSel());
  EXPECT_EQ(0xFFFFFFFFu, combo.GetCurSelColor());
  wchar_t last[32] = {};
  combo.GetLBText(230, last);
  EXPECT_EQ(L"Custom...", std::wstring(last));

  Qz_DOMElement project;
  project.AddAttrStr(L"user12", L"#102030");
  project.AddAttrStr(L"user3", L"red");
  project.AddAttrStr(L"colorX", L"blue");
  combo.AddUserColor(&project);
  ASSERT_EQ(231 - 64 + 2, combo.GetCount());
  wchar_t name[32] = {};
  combo.GetLBText(1, name);
  EXPECT_EQ(L"User Color 3", std::wstring(name));
  combo.GetLBText(2, name);
  EXPECT_EQ(L"User Color 12", std::wstring(name));
  EXPECT_EQ(0x40000003u, (DWORD)combo.GetItemData(1));
  EXPECT_EQ(2, combo.FindColor(0x4000000C));
  EXPECT_EQ(0, combo.FindColor(0x40000007));  // a user colour not listed
  EXPECT_EQ(-1, combo.FindColor(0x00123456));
  combo.SetCurSel(combo.FindColor(0x80000005));
  EXPECT_EQ((DWORD)::GetSysColor(COLOR_WINDOW), combo.GetCurSelColorRGB());
  // A user colour goes in by AddColor only when the project defines it.
  EXPECT_GE(combo.AddColor(L"User Color 12 again", 0x4000000C), 0);
  EXPECT_EQ(-1, combo.AddColor(L"User Color 40", 0x40000028));
}

}  // namespace
