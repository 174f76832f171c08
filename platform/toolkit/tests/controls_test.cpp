// Icon buttons, flat edits and combo boxes, the managers, the memory DC, the
// image manager, bold tree items and the colour dialog.
#include "tk_test_common.h"
#include <gtest/gtest.h>
#include <VqTestSupport.h>

namespace {

// The ids tie the template, the SubclassDlgItem calls and the command counts together, so a
// control has to carry the same id in all three.
enum { ID_ICON = 201, ID_ICONTEXT = 202, ID_COMBO = 203, ID_EDIT = 204, ID_PASSWORD = 205 };

// Attaches the toolkit's control classes to the plain controls the template created, and records
// what the controls report, so that a test can post input and then wait for its effect.
class CControlsDialog : public CXTResizeDialog {
 public:
  CXTButton iconOnly, iconText;
  CXTFlatComboBox combo;
  CXTFlatEdit edit, password;
  // Grows for the life of the dialog and is never cleared, so a test's second click on a button
  // waits for a count of 2.
  std::vector<std::pair<int, int>> commands;  // (id, code)

  BOOL OnInitDialog() override {
    CXTResizeDialog::OnInitDialog();
    // The child windows exist by the time of OnInitDialog, which makes this the place to attach
    // the wrappers; the calls below on the buttons and the combo need them attached.
    iconOnly.SubclassDlgItem(ID_ICON, this);
    iconText.SubclassDlgItem(ID_ICONTEXT, this);
    combo.SubclassDlgItem(ID_COMBO, this);
    edit.SubclassDlgItem(ID_EDIT, this);
    password.SubclassDlgItem(ID_PASSWORD, this);
    // LoadIconW returns a shared system icon that must not be destroyed. CopyImage makes a
    // separate 16x16 icon, and that one is released below.
    HICON icon = (HICON)::CopyImage(::LoadIconW(nullptr, IDI_INFORMATION), IMAGE_ICON, 16, 16, 0);
    iconOnly.SetIcon(CSize(16, 16), icon);
    iconText.SetIcon(CSize(16, 16), icon);
    ::DestroyIcon(icon);  // the buttons hold their own copies
    iconOnly.SetTooltipText(L"Information");
    for (const wchar_t* s : {L"One", L"Two", L"Three"}) combo.AddString(s);
    combo.SetCurSel(0);
    SetResize(ID_ICON, TkAnchor::TopRight, TkAnchor::TopRight);
    SetResize(ID_ICONTEXT, TkAnchor::BottomRight, TkAnchor::BottomRight);
    SetResize(ID_COMBO, TkAnchor::TopLeft, TkAnchor::TopRight);
    SetResize(ID_EDIT, TkAnchor::TopLeft, TkAnchor::BottomRight);
    return TRUE;
  }
  // For a control's notification lParam is the control's window, the low word of wParam its id and
  // the high word the code. Commands without a window, such as those from a menu, are not
  // recorded.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CXTResizeDialog::OnCommand(wParam, lParam);
  }
  // Each comparison adds 0 or 1, so only entries that match both the id and the code count.
  int Count(int id, int code) const {
    int n = 0;
    for (auto& c : commands) n += c.first == id && c.second == code;
    return n;
  }
};

// Built on the first call and then shared by every test of the fixture. Positions are in dialog
// units, not pixels, so tests take click points from the client rectangles. The combo's height of
// 80 includes its dropped list.
const tktest::Template& ControlsTemplate() {
  static tktest::Template t(L"Toolkit controls", 220, 120, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                            {
                                {ID_ICON, L"Button", L"", BS_PUSHBUTTON | WS_TABSTOP, 190, 7, 20, 16},
                                {ID_ICONTEXT, L"Button", L"&Apply", BS_PUSHBUTTON | WS_TABSTOP, 150, 98, 60, 16},
                                {ID_COMBO, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 7, 150, 80},
                                {ID_EDIT, L"Edit", L"text", WS_BORDER | ES_MULTILINE | WS_TABSTOP, 7, 28, 150, 60},
                                {ID_PASSWORD, L"Edit", L"", WS_BORDER | ES_PASSWORD | WS_TABSTOP, 7, 98, 100, 14},
                            });
  return t;
}

// Gives each test a new modeless dialog. No message loop runs by itself, so posted input has no
// effect until the test pumps messages.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // If this fails the test body is skipped but TearDown still runs, which is why TearDown checks
    // for a window first.
    ASSERT_TRUE(dlg.CreateIndirect(ControlsTemplate().Get(), nullptr));
    ::SetForegroundWindow(dlg.GetSafeHwnd());
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    // The theme manager is shared by the whole program, so a style set by one test would otherwise
    // carry over into the next.
    XTThemeManager().SetThemeStyle(TK_THEME_CLASSIC);
    if (dlg.GetSafeHwnd()) dlg.DestroyWindow();
    // MFC normally frees the temporary wrappers made by FromHandle and similar calls in its idle
    // processing, which does not run here.
    AfxDeleteTempMaps();
  }
  // The point is in client coordinates. It suits messages posted to the window itself, but has to
  // be converted to screen coordinates for SendClick.
  POINT Centre(CWnd& w) {
    CRect r;
    w.GetClientRect(&r);
    return r.CenterPoint();
  }
  CControlsDialog dlg;
};

TEST_F(Controls, IconButtonsClickByMouseAndKeyboard) {
  for (CXTButton* b : {&dlg.iconOnly, &dlg.iconText}) {
    // The template creates these as BS_PUSHBUTTON, so the owner-drawn type must have been set when
    // the dialog attached and filled the buttons.
    EXPECT_EQ((DWORD)BS_OWNERDRAW, b->GetStyle() & BS_TYPEMASK);
    EXPECT_TRUE(b->HasImage());
  }
  vqtest::PostClick(dlg.iconOnly.GetSafeHwnd(), Centre(dlg.iconOnly));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.Count(ID_ICON, BN_CLICKED) == 1; }, 3000));
  dlg.iconText.SetFocus();
  vqtest::PostKey(dlg.iconText.GetSafeHwnd(), VK_SPACE);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.Count(ID_ICONTEXT, BN_CLICKED) == 1; }, 3000));
  // Through the system's input: a click on the enabled button counts, on the
  // disabled one (drawn greyed) it does not.
  POINT screen = vqtest::ClientToScreenPt(dlg.iconOnly.GetSafeHwnd(), Centre(dlg.iconOnly));
  vqtest::SendClick(screen);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.Count(ID_ICON, BN_CLICKED) == 2; }, 3000));
  dlg.iconOnly.EnableWindow(FALSE);
  vqtest::SendClick(screen);
  // That nothing happens cannot be waited for with a condition, so a fixed time is given in which
  // an unwanted click would arrive.
  vqtest::PumpFor(200);
  EXPECT_EQ(2, dlg.Count(ID_ICON, BN_CLICKED));
}

TEST_F(Controls, ButtonsTrackHoverKeepDefaultStateAndCarryOneToolTip) {
  XTThemeManager().SetThemeStyle(TK_THEME_FLAT);
  vqtest::PostMouse(dlg.iconText.GetSafeHwnd(), WM_MOUSEMOVE, Centre(dlg.iconText));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.iconText.IsHot(); }, 2000));
  // The dialog manager moves the default state; the buttons stay owner-drawn.
  dlg.SetDefID(ID_ICONTEXT);
  // The dialog manager marks a default button by sending it a new button style. BS_DEFPUSHBUTTON
  // shares its bits with BS_OWNERDRAW, so taking that style as it comes would end the owner
  // drawing. The button has to keep the default state apart from its style.
  EXPECT_TRUE(dlg.iconText.IsDefault());
  EXPECT_EQ((DWORD)BS_OWNERDRAW, dlg.iconText.GetStyle() & BS_TYPEMASK);
  // The dialog manager asks with this message which button is the default one, so the answer must
  // be right even though the style does not show it.
  EXPECT_TRUE(dlg.iconText.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
  dlg.SetDefID(ID_ICON);
  EXPECT_FALSE(dlg.iconText.IsDefault());
  EXPECT_TRUE(dlg.iconOnly.IsDefault());

  HWND tip = dlg.iconOnly.GetToolTipWnd();
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ(1, (int)::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
  // A second text must replace the first one in the existing tool; adding another tool would raise
  // the count to 2.
  dlg.iconOnly.SetTooltipText(L"More information");
  EXPECT_EQ(1, (int)::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
  wchar_t text[80] = {};
  TOOLINFOW ti{};
  // This is the structure's size without its last, later field. Version 5 of the common controls
  // refuses the larger size, and the text would then stay empty.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  // A tool is found by the pair of hwnd and uId, here the dialog and the button's window handle.
  // Both must match the values the button registered.
  ti.hwnd = dlg.GetSafeHwnd();
  ti.uId = (UINT_PTR)dlg.iconOnly.GetSafeHwnd();
  ti.lpszText = text;
  ::SendMessageW(tip, TTM_GETTEXTW, 80, (LPARAM)&ti);
  EXPECT_STREQ(L"More information", text);
  // No text was ever set for this button, and so it has no tooltip window.
  EXPECT_EQ(nullptr, dlg.iconText.GetToolTipWnd());
}

TEST_F(Controls, FlatComboWorksByKeyboardAndMouse) {
  dlg.combo.SetFocus();
  // The selection starts at 0, set in OnInitDialog. SetCurSel sends no CBN_SELCHANGE, so the key's
  // move to item 1 gives the first one.
  vqtest::PostKey(dlg.combo.GetSafeHwnd(), VK_DOWN);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.Count(ID_COMBO, CBN_SELCHANGE) == 1; }, 3000));
  EXPECT_EQ(1, dlg.combo.GetCurSel());
  // A click on the drop button opens the list; a key picks from it.
  CRect r;
  dlg.combo.GetClientRect(&r);
  // Five pixels in from the right edge is a point on the drop button.
  vqtest::PostMouse(dlg.combo.GetSafeHwnd(), WM_MOUSEMOVE, CPoint(r.right - 5, r.CenterPoint().y));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.combo.IsHot(); }, 2000));
  vqtest::PostMouse(dlg.combo.GetSafeHwnd(), WM_LBUTTONDOWN, CPoint(r.right - 5, r.CenterPoint().y), MK_LBUTTON);
  ASSERT_TRUE(vqtest::PumpUntil([&] { return dlg.combo.GetDroppedState() != FALSE; }, 3000));
  // Completes the click begun above; the list is then closed by a call, so that it does not stay
  // open over the checks that follow.
  vqtest::PostMouse(dlg.combo.GetSafeHwnd(), WM_LBUTTONUP, CPoint(r.right - 5, r.CenterPoint().y));
  vqtest::PumpFor(50);
  dlg.combo.ShowDropDown(FALSE);
  vqtest::PumpFor(50);
  EXPECT_FALSE(dlg.combo.GetDroppedState());
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), dlg.combo.GetBackColor());
  EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), dlg.combo.GetTextColor());
  dlg.combo.DisableFlatLook(TRUE);
  EXPECT_FALSE(dlg.combo.IsFlatLook());
}

TEST_F(Controls, FlatEditHighlightsAndKeepsPasswordAndReadOnly) {
  // OnInitDialog returned TRUE, which puts the focus on the first tab stop, the icon button, and
  // not on this edit.
  EXPECT_FALSE(dlg.edit.IsHighlighted());
  dlg.edit.SetFocus();
  EXPECT_TRUE(dlg.edit.IsHighlighted());
  dlg.password.SetWindowText(L"secret");
  CString back;
  dlg.password.GetWindowText(back);
  // The password character changes only what is drawn; within the same process the real text is
  // read back.
  EXPECT_STREQ(L"secret", back);
  EXPECT_NE(0, (int)dlg.password.SendMessage(EM_GETPASSWORDCHAR));
  // Read-only stops typing, not SetWindowText. The text is set first and the typed "x" must then
  // leave it as it was.
  dlg.password.SetReadOnly(TRUE);
  dlg.password.SetFocus();
  vqtest::PostChars(dlg.password.GetSafeHwnd(), L"x");
  vqtest::PumpFor(50);
  dlg.password.GetWindowText(back);
  EXPECT_STREQ(L"secret", back);
  dlg.edit.DisableFlatLook(TRUE);
  EXPECT_FALSE(dlg.edit.IsFlatLook());
}

// An owner-drawn flat combo: measuring and drawing reach the derived class.
class COwnerCombo : public CXTFlatComboBox {
 public:
  int measured = 0, drawn = 0;
  // The height is in pixels. A fixed combo asks for it when it is created, a variable one also for
  // its items, so the test checks only that the count is above zero.
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    mis->itemHeight = 18;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++drawn;
    ::FillRect(dis->hDC, &dis->rcItem, ::GetSysColorBrush(COLOR_WINDOW));
  }
};

TEST_F(Controls, OwnerDrawnFlatComboReachesTheDerivedClass) {
  for (DWORD kind : {(DWORD)CBS_OWNERDRAWFIXED, (DWORD)CBS_OWNERDRAWVARIABLE}) {
    COwnerCombo combo;
    // Windows sends the measure and draw messages to the parent, and MFC passes them back to the
    // control's object. CBS_HASSTRINGS makes the combo store the text itself; without it AddString
    // would keep only the pointer as item data.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS | kind, CRect(10, 200, 200, 300),
                             &dlg, 250));
    combo.AddString(L"Red");
    combo.AddString(L"Green");
    combo.SetCurSel(1);
    combo.UpdateWindow();
    // The result is not checked here, because a timeout shows up in the check of drawn below.
    vqtest::PumpUntil([&] { return combo.drawn > 0; }, 2000);
    EXPECT_GT(combo.measured, 0) << kind;
    EXPECT_GT(combo.drawn, 0) << kind;
    // Ends the window while its C++ object still exists, and frees id 250 for the second round.
    combo.DestroyWindow();
  }
}

TEST(Managers, ThemeStylesAndColours) {
  struct Case {
    // Values outside 0 to 2 all end at 2 and are not moved to the nearest one: -1 gives 2, not 0.
    int set, got;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
  for (const Case& c : cases) {
    XTThemeManager().SetThemeStyle(c.set);
    EXPECT_EQ(c.got, XTThemeManager().GetThemeStyle()) << c.set;
  }
  XTThemeManager().SetThemeStyle(TK_THEME_CLASSIC);
  EXPECT_FALSE(XTThemeManager().IsFlatLook());
  // The flat look comes on through the button theme alone, while the style is still classic.
  XTThemeManager().SetButtonTheme(TRUE);
  EXPECT_TRUE(XTThemeManager().IsFlatLook());
  XTThemeManager().SetButtonTheme(FALSE);
  TkPaintManager().SetTheme(2);
  EXPECT_EQ(2, TkPaintManager().GetTheme());
  TkColors().SetLunaTheme(4);
  // Even with a Luna theme number set, the colours stay those of the system.
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(::GetSysColor(i), TkColors().GetColor(i)) << i;
}

TEST(Managers, MemoryDcCopiesToItsTargetAtTheEnd) {
  HDC screen = ::GetDC(nullptr);
  HDC target = ::CreateCompatibleDC(screen);
  // Made to match the screen, because a new memory DC holds a one-pixel monochrome bitmap and a
  // bitmap matching that would have no colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 40, 40);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(target, bitmap);
  CDC* dc = CDC::FromHandle(target);
  {
    // The inner block matters: the copy to the target happens in the destructor, so the pixels can
    // be read only after it. The point (15, 15) lies in the red square from 10 to 20, and (5, 5)
    // shows the background.
    CTkMemDC memory(dc, CRect(0, 0, 40, 40), RGB(255, 255, 255));
    CRect red(10, 10, 20, 20);
    memory.FillSolidRect(&red, RGB(255, 0, 0));
  }
  EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(target, 15, 15));
  EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(target, 5, 5));
  ::SelectObject(target, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(target);
  AfxDeleteTempMaps();
}

// The colour at the centre of an icon drawn on white, and white at its corner.
COLORREF CentreOf(const CTkImageManager& images, UINT id) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 20, 20);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 20, 20};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  images.Draw(CDC::FromHandle(dc), id, CPoint(0, 0));
  // The middle of a 16x15 icon drawn at the origin.
  COLORREF centre = ::GetPixel(dc, 8, 7);
  COLORREF corner = ::GetPixel(dc, 0, 0);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  // A corner that is not white means the mask was drawn as well. CLR_INVALID then differs from
  // every colour the tests expect.
  return corner == RGB(255, 255, 255) ? centre : CLR_INVALID;
}

TEST(Managers, ImageManagerTakesToolbarsIconsAndLists) {
  CTkImageManager images;
  EXPECT_FALSE(images.SetIcons(999));
  EXPECT_EQ(0, images.GetCount());
  ASSERT_TRUE(images.SetIcons(100));
  EXPECT_EQ(3, images.GetCount());
  for (UINT id : {2001u, 2002u, 2003u}) {
    EXPECT_TRUE(images.HasIcon(id)) << id;
    EXPECT_EQ(CSize(16, 15), images.GetIconSize(id));
  }
  EXPECT_FALSE(images.HasIcon(0));
  CTkImageManager fromBitmap;
  // An id of 0 skips its cell but still uses it up: cell 0 goes to 3001, cell 1 to nothing and
  // cell 2 to 3003, which leaves two icons.
  const UINT ids[] = {3001, 0, 3003};
  ASSERT_TRUE(fromBitmap.SetIcons(100, ids, 3, RGB(192, 192, 192)));
  EXPECT_EQ(2, fromBitmap.GetCount());
  EXPECT_EQ(CSize(16, 15), fromBitmap.GetIconSize(3003));
  EXPECT_TRUE(fromBitmap.HasIcon(3001));
  EXPECT_FALSE(fromBitmap.HasIcon(0));
  // A failed load must keep the icons already there; 3003 is still drawn from this manager below.
  EXPECT_FALSE(fromBitmap.SetIcons(999, ids, 3, RGB(192, 192, 192)));
  // Cell 2 (red) went to 3003, and cell 1 (green) to the toolbar's 2002 after
  // its separator; the grey mask is transparent.
  EXPECT_EQ(RGB(255, 0, 0), CentreOf(fromBitmap, 3003));
  EXPECT_EQ(RGB(0, 160, 0), CentreOf(images, 2002));
  EXPECT_EQ(RGB(0, 0, 255), CentreOf(images, 2001));
  HICON own = ::CopyIcon(::LoadIconW(nullptr, IDI_WARNING));
  EXPECT_TRUE(images.SetIcon(own, 5000));
  ::DestroyIcon(own);  // the manager holds its own copy
  // The new id is one above the highest in use: 5000 gives 5001 here, and 7001 gives 7002 further
  // down.
  EXPECT_EQ(5001u, images.AddIcon(images.GetIcon(2001)));
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 64, 64);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  // One supplied icon has to serve all four states. Only the success of the drawing is checked,
  // not the pixels.
  for (int state : {TK_IMAGE_NORMAL, TK_IMAGE_DISABLED, TK_IMAGE_HOT, TK_IMAGE_CHECKED})
    EXPECT_TRUE(images.Draw(CDC::FromHandle(memory), 5000, CPoint(4, 4), state)) << state;
  EXPECT_FALSE(images.Draw(CDC::FromHandle(memory), 4242, CPoint(4, 4)));
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  ImageList_AddIcon(list, images.GetIcon(5000));
  ImageList_AddIcon(list, images.GetIcon(5000));
  // The list's images are numbered upwards from the given id, so its two images become 7000 and
  // 7001. They must outlast the list, which is destroyed next.
  EXPECT_TRUE(images.SetImageList(list, 7000));
  ImageList_Destroy(list);
  EXPECT_TRUE(images.HasIcon(7000));
  EXPECT_TRUE(images.HasIcon(7001));
  EXPECT_EQ(7002u, images.AddIcon(images.GetIcon(7000)));
  AfxDeleteTempMaps();
}

TEST(Trees, BoldItemsThroughTheStateBit) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Tree", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr));
  CXTTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 200, 200), &host, 1));
  HTREEITEM root = tree.InsertItem(L"Project");
  HTREEITEM child = tree.InsertItem(L"Form1", root);
  // The value needs more than 32 bits, so on a 64-bit build a cut-off would show. It is read again
  // after the bold changes, which must not touch the item data.
  tree.SetItemData(child, (DWORD_PTR)0x123456789ABCull);
  EXPECT_TRUE(tree.SetItemBold(root));
  EXPECT_TRUE(tree.GetItemBold(root));
  EXPECT_FALSE(tree.GetItemBold(child));
  // Asks the control directly, so a bold flag kept only in the wrapper would not pass.
  EXPECT_TRUE(::SendMessageW(tree.GetSafeHwnd(), TVM_GETITEMSTATE, (WPARAM)root, TVIS_BOLD) & TVIS_BOLD);
  tree.SetItemBold(root, FALSE);
  EXPECT_FALSE(tree.GetItemBold(root));
  EXPECT_EQ((DWORD_PTR)0x123456789ABCull, tree.GetItemData(child));
  // Destroying the host also destroys the tree, its child window.
  host.DestroyWindow();
  AfxDeleteTempMaps();
}

TEST(ColorDialog, OpensFullyOnTheColourAndAnswersIt) {
  // The first colour is the one the dialog starts on and returns, the second the current colour
  // shown for comparison.
  CXTColorDialog dialog(RGB(10, 20, 30), RGB(1, 2, 3));
  EXPECT_TRUE(dialog.m_cc.Flags & CC_FULLOPEN);
  EXPECT_EQ(RGB(1, 2, 3), dialog.GetCurrentColor());
  // Must exist before DoModal, which does not return until the dialog closes. It presses OK
  // without touching the colour, so the starting one comes back.
  vqtest::DialogDriver ok({L"#32770", L""}, [](HWND box) {
    ::PostMessageW(box, WM_COMMAND, IDOK, (LPARAM)::GetDlgItem(box, IDOK));
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(ok.Driven());
  EXPECT_FALSE(ok.TimedOut());
  EXPECT_EQ(RGB(10, 20, 30), dialog.GetColor());
}

}  // namespace

namespace {

class CPaintCounter : public CWnd {
 public:
  int paints = 0;

 protected:
  afx_msg void OnPaint() {
    // Constructing the paint DC marks the window as drawn. Without it WM_PAINT would keep coming,
    // and the count would rise with no change of style.
    CPaintDC dc(this);
    ++paints;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintCounter, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Managers, ANewThemeStyleRedrawsTheThreadsWindows) {
  CPaintCounter wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"Painted", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr));
  vqtest::PumpUntil([&] { return wnd.paints > 0; }, 2000);
  // Lets late first paints arrive before the count is taken, so that a later rise comes from the
  // new style.
  vqtest::PumpFor(50);
  int before = wnd.paints;
  XTThemeManager().SetThemeStyle(TK_THEME_OFFICE);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return wnd.paints > before; }, 2000));
  // Puts the shared manager back to classic for the tests that follow.
  XTThemeManager().SetThemeStyle(TK_THEME_CLASSIC);
  wnd.DestroyWindow();
  AfxDeleteTempMaps();
}

}  // namespace
