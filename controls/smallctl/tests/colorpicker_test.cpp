// The colour picker combo: colour texts read and written, the list it
// fills, user colours from the project in ascending order, finding values,
// and "Custom..." through the colour dialog answered like a user would.
#include <gtest/gtest.h>
#include <mossglen/ColorPickerCombo.h>
#include <VqTestSupport.h>
#include <qz/QzXml.h>
#include <string>
#include <vector>

namespace {

class PickerHost : public CWnd {
 public:
  PickerHost() {
    CreateEx(0, nullptr, L"Colour picker test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr);
    combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                 CRect(10, 10, 250, 200), this, 5);
    combo.Initialise();
  }
  ~PickerHost() override { DestroyWindow(); }
  CColorPickerCombo combo;
  // The selection changes the parent hears of, with the combo's window.
  std::vector<HWND> changes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == 5 && HIWORD(wParam) == CBN_SELCHANGE) changes.push_back((HWND)lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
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
  CColorPickerCombo& combo = host.combo;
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

  // Data exchange: saving reads the selected entry's value, loading selects nothing new.
  combo.SetCurSel(combo.FindColor(0xFF));
  DWORD value = 0;
  CDataExchange save(&host, TRUE), load(&host, FALSE);
  DDX_ColorPickerCB(&save, 5, value);
  EXPECT_EQ(0xFFu, value);
  value = 0x80000005;
  DDX_ColorPickerCB(&load, 5, value);
  EXPECT_EQ(combo.FindColor(0xFF), combo.GetCurSel());
  EXPECT_EQ(0x80000005u, value);
}

TEST(ColorPickerCombo, DrawsAnEntryWhateverTheLengthOfItsName) {
  PickerHost host;
  CColorPickerCombo& combo = host.combo;
  const std::wstring name(3000, L'W');
  const int at = combo.AddColor(name.c_str(), RGB(1, 2, 3));
  ASSERT_GE(at, 0);
  const int width = 800, height = 20;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_COMBOBOX;
  dis.itemID = (UINT)at;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = combo.m_hWnd;
  dis.hDC = dc;
  dis.rcItem = {0, 0, width, height};
  dis.itemData = combo.GetItemData(at);
  combo.DrawItem(&dis);
  // The name runs to the right edge of the entry.
  const COLORREF back = ::GetSysColor(COLOR_WINDOW);
  int ink = 0;
  for (int x = width - 100; x < width; x++)
    for (int y = 0; y < height; y++) ink += ::GetPixel(dc, x, y) != back;
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  EXPECT_GT(ink, 0);
}

// What the user does in the colour dialog: the red, green and blue boxes
// typed in, then OK; or Cancel.
struct DialogAnswer {
  bool ok;
  COLORREF typed;  // CLR_NONE: OK without typing
  COLORREF shown = 0;  // the colour the dialog opened on
  HWND owner = nullptr;
  bool full = false;  // opened with the custom colour part
  bool done = false;
};

void Answer(DialogAnswer* a, HWND dlg) {
  if (!dlg) return;
  const int red = 706, green = 707, blue = 708;  // the dialog's boxes
  a->owner = ::GetWindow(dlg, GW_OWNER);
  a->full = ::IsWindowVisible(::GetDlgItem(dlg, red)) != FALSE;
  a->shown = RGB(::GetDlgItemInt(dlg, red, nullptr, FALSE), ::GetDlgItemInt(dlg, green, nullptr, FALSE),
                 ::GetDlgItemInt(dlg, blue, nullptr, FALSE));
  if (a->ok && a->typed != CLR_NONE) {
    ::SetDlgItemInt(dlg, red, GetRValue(a->typed), FALSE);
    ::SetDlgItemInt(dlg, green, GetGValue(a->typed), FALSE);
    ::SetDlgItemInt(dlg, blue, GetBValue(a->typed), FALSE);
  }
  int button = a->ok ? IDOK : IDCANCEL;
  ::PostMessageW(dlg, WM_COMMAND, button, (LPARAM)::GetDlgItem(dlg, button));
  a->done = true;
}

// Answers the colour dialog from its own loop once it is shown; the test
// fails with a message when none came.
void Answer(DialogAnswer* a) {
  vqtest::CallWhenShown([] { return vqtest::FindWindowBy({L"#32770", L""}); }, [a](HWND dlg) { Answer(a, dlg); }, 5000);
}

std::wstring SelText(CComboBox& combo) {
  wchar_t text[64] = {};
  if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
  return text;
}

// The user opens the list, goes to an entry (from the end, where
// "Custom..." is) and confirms with Enter.
void Choose(CComboBox& combo, int index) {
  combo.SetFocus();
  vqtest::PostKey(combo.m_hWnd, VK_F4);
  vqtest::PostKey(combo.m_hWnd, VK_END);
  for (int i = combo.GetCount() - 1; i > index; i--) vqtest::PostKey(combo.m_hWnd, VK_UP);
  vqtest::PostKey(combo.m_hWnd, VK_RETURN);
}

TEST(ColorPickerCombo, CustomTakesTheDialogsColourAndCancelKeepsTheChoice) {
  PickerHost host;
  CColorPickerCombo& combo = host.combo;
  ::SetForegroundWindow(host.m_hWnd);
  const int red = combo.FindColor(RGB(255, 0, 0)), custom = combo.GetCount() - 1;
  Choose(combo, red);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return combo.GetCurSel() == red && !combo.GetDroppedState(); }, 3000));
  struct Step {
    bool ok;
    COLORREF typed;
    COLORREF shown;  // the dialog opens on the Custom... entry's value
    const wchar_t* selected;
    DWORD value;
  } steps[] = {
      {false, CLR_NONE, RGB(0, 0, 0), L"red", RGB(255, 0, 0)},                      // Cancel: the choice before
      {true, RGB(0x12, 0x34, 0x56), RGB(0, 0, 0), L"Custom...", RGB(0x12, 0x34, 0x56)},  // a colour of no entry
      {false, CLR_NONE, RGB(0x12, 0x34, 0x56), L"Custom...", RGB(0x12, 0x34, 0x56)},
      {true, RGB(0, 0, 128), RGB(0x12, 0x34, 0x56), L"navy", RGB(0, 0, 128)},       // an entry's colour
      {false, CLR_NONE, RGB(0x12, 0x34, 0x56), L"navy", RGB(0, 0, 128)},            // Cancel keeps navy
      {true, CLR_NONE, RGB(0x12, 0x34, 0x56), L"Custom...", RGB(0x12, 0x34, 0x56)},  // OK as it opened
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << (&s - steps));
    DialogAnswer answer{s.ok, s.typed};
    Answer(&answer);
    size_t heard = host.changes.size();
    Choose(combo, custom);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return answer.done && !vqtest::FindWindowBy({L"#32770", L""}); }, 5000));
    vqtest::PumpFor(50);
    EXPECT_EQ(host.m_hWnd, answer.owner);
    EXPECT_TRUE(answer.full);
    EXPECT_EQ(s.shown, answer.shown);
    EXPECT_EQ(std::wstring(s.selected), SelText(combo));
    EXPECT_EQ(s.value, combo.GetCurSelColor());
    // After OK the parent hears of the change, after Cancel of nothing more.
    std::vector<HWND> after(host.changes.begin() + heard, host.changes.end());
    if (s.ok) {
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(combo.m_hWnd, after.back());
    }
    DWORD_PTR customValue = combo.GetItemData(custom);
    EXPECT_TRUE(customValue == 0xFFFFFFFF || customValue == RGB(0x12, 0x34, 0x56));
  }
  // The list at its end, for a person to look at.
  combo.ShowDropDown(TRUE);
  vqtest::PumpFor(100);
  COMBOBOXINFO info{sizeof(info)};
  ::GetComboBoxInfo(combo.m_hWnd, &info);
  EXPECT_TRUE(vqtest::CaptureWindowPng(info.hwndList, L"tests\\colorpicker_list.png"));
  combo.ShowDropDown(FALSE);
}

}  // namespace
