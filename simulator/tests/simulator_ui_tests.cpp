// The simulator's owner-drawn menus, window list dialog and small controls
// in windows of this test: records and template loading, drawing through the
// system's owner-draw requests and into a bitmap, the chooser driven by its
// messages, the progress control in a real status bar, the header, the link
// and the scrolling text.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <VqTestFiles.h>
#include <VqTestSupport.h>

#include <string>
#include <vector>

#include "CHeaderCtrlEx.h"
#include "CMenuEx.h"
#include "CProgressBar.h"
#include "CScrollHotStatic.h"
#include "QzMenu.h"
#include "Qz_SelectWindowDialog.h"
#include "SimulatorAppMenu.h"

namespace {

// MFC expects one application object, and its frames and dialogs look it up. It stands at
// namespace scope as theApp, so it is constructed before the first test runs.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(L"SimulatorUiTests") {}
};
CTestApp theApp;

// A 32-bit bitmap to draw into, read back by pixel.
struct Canvas {
  // The bitmap is made compatible with the screen DC, not with the new memory DC: a fresh memory
  // DC holds a 1x1 monochrome bitmap, and a bitmap matched to it would lose the colours. The fill
  // RGB(1, 2, 3) marks untouched pixels, which the drawing tests count to tell what was painted.
  Canvas(int w, int h) {
    HDC screen = ::GetDC(nullptr);
    dc.CreateCompatibleDC(CDC::FromHandle(screen));
    bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), w, h);
    ::ReleaseDC(nullptr, screen);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
  }
  // Members are destroyed in reverse order, so the bitmap goes before the DC. GDI does not delete
  // a bitmap that is still selected, so the old one is put back first.
  ~Canvas() { dc.SelectObject(old); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  // How many pixels of the rectangle have the colour.
  int Count(const RECT& r, COLORREF c) {
    int n = 0;
    // Right and bottom are excluded, as in GDI, so {0, 0, 10, 10} looks at 100 pixels. The
    // comparison adds 1 for a match and 0 otherwise.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

// Builds by hand the request the system sends for an owner-drawn entry, so that DrawItem can paint
// into a bitmap without an open menu. For ODT_MENU, hwndItem carries the menu handle, and itemData
// carries the entry's record, as the live menu's item data does. The position must name an
// existing entry.
DRAWITEMSTRUCT MenuDraw(CMenuEx& menu, int position, HDC dc, RECT r, UINT state) {
  DRAWITEMSTRUCT d = {};
  d.CtlType = ODT_MENU;
  d.itemID = (UINT)menu.ItemId(position);
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = state;
  d.hwndItem = (HWND)menu.m_hMenu;
  d.hDC = dc;
  d.rcItem = r;
  d.itemData = (ULONG_PTR)menu.RecordAt(position);
  return d;
}

// The records and the system menu have to change together, so the test looks at both sides after
// additions and again after a removal.
TEST(SimulatorMenuEx, RecordsFollowTheEntries) {
  CMenuEx menu;
  ASSERT_TRUE(menu.NewPopup());
  ASSERT_TRUE(menu.AddItem(0, 300, L"&Open\tCtrl+O"));
  ASSERT_TRUE(menu.AddItem(0, 0, L"ignored"));  // id 0: a separator
  CMenuEx* sub = menu.AddSubMenu(0, L"&More", 7);
  ASSERT_NE(nullptr, sub);
  ASSERT_TRUE(sub->AddItem(0, 301, L"Deep"));
  ASSERT_EQ(3, menu.RecordCount());
  EXPECT_EQ(UINT(MF_SEPARATOR | MF_OWNERDRAW), menu.RecordAt(1)->flags);
  EXPECT_TRUE(::GetMenuState(menu.m_hMenu, 0, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_TRUE(::GetMenuState(menu.m_hMenu, 2, MF_BYPOSITION) & MF_POPUP);
  // A popup entry has no command id of its own; as in the Windows menu calls, its sub-menu's
  // handle stands in the id's place.
  EXPECT_EQ((UINT_PTR)sub->m_hMenu, menu.ItemId(2));
  EXPECT_TRUE(menu.OwnsSubMenu(sub));
  EXPECT_EQ(sub, CMenu::FromHandlePermanent(sub->m_hMenu));
  EXPECT_EQ(7, menu.ItemExtState(2));
  // The setter answers the state it replaces: 7 came from AddSubMenu, and 0x8000 is read back
  // afterwards.
  EXPECT_EQ(7, menu.SetItemExtState(2, 0x8000));
  EXPECT_EQ(0x8000, menu.ItemExtState(2));
  CString text;
  EXPECT_TRUE(menu.ItemText(0, text));
  EXPECT_EQ(CString(L"&Open\tCtrl+O"), text);
  EXPECT_FALSE(menu.ItemText(3, text));
  EXPECT_EQ(0u, menu.ItemId(9));  // outside: nothing, no failure

  EXPECT_TRUE(menu.DropItem(5));  // past the end: nothing
  EXPECT_EQ(3, menu.RecordCount());
  // The handle is kept because the drop destroys the owned sub-menu, after which sub must not be
  // used. The plain handle can still be given to IsMenu.
  HMENU subHandle = sub->m_hMenu;
  EXPECT_TRUE(menu.DropItem(2));  // the popup and its owned sub-menu go
  EXPECT_EQ(2, menu.RecordCount());
  EXPECT_EQ(2, ::GetMenuItemCount(menu.m_hMenu));
  EXPECT_FALSE(::IsMenu(subHandle));
  EXPECT_TRUE(menu.DestroyAll());
  EXPECT_EQ(0, menu.RecordCount());
  EXPECT_EQ(nullptr, menu.m_hMenu);
}

TEST(SimulatorMenuEx, InsertedEntriesTakeTheirPlaceOrTheEnd) {
  CMenuEx menu;
  EXPECT_FALSE(menu.InsertOwnerDrawn(0, 0, 300, L"x", 0));  // no menu yet
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 300, L"One");
  ASSERT_TRUE(menu.InsertOwnerDrawn(0, 0, 299, L"Zero", 0));
  // Position 99 lies past the end, so the entry is appended. The insert at 0 had already moved 300
  // to position 1, which gives the order 299, 300, 301.
  ASSERT_TRUE(menu.InsertOwnerDrawn(99, 0, 301, L"Last", 5));
  const UINT ids[] = {299, 300, 301};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], menu.ItemId(i));
    EXPECT_EQ(ids[i], ::GetMenuItemID(menu.m_hMenu, i));
    // An insert in front shifts the later entries, and the item data must still lead to the record
    // at the same position. Owner drawing finds its record through this pointer, so a mismatch
    // would paint the wrong entry.
    EXPECT_EQ((ULONG_PTR)menu.RecordAt(i), (ULONG_PTR)menu.GetMenuItemData(i, TRUE));
  }
  EXPECT_EQ(5, menu.ItemExtState(2));
}

TEST(SimulatorMenuEx, AMenuObjectOwnsOrBorrowsItsMenu) {
  Qz_Menu none;
  EXPECT_FALSE(none.AppendItem(0, 257, L"x"));
  EXPECT_EQ(nullptr, none.AppendPopup(0, L"x"));
  EXPECT_FALSE(none.Destroy());
  EXPECT_EQ(nullptr, none.Handle());

  Qz_Menu top;
  ASSERT_TRUE(top.MakeMenu(0));
  QzMenuTarget* popup = top.AppendPopup(0, L"&File");
  ASSERT_NE(nullptr, popup);
  EXPECT_TRUE(popup->AppendItem(0, 257, L"&Open"));
  EXPECT_EQ(::GetSubMenu(top.Handle(), 0), top.PopupAt(0));
  EXPECT_EQ(nullptr, top.PopupAt(1));
  // Deleting the wrapper must not destroy the menu behind it. The count of 1 on the next line
  // shows that the sub-menu and its entry are still there.
  delete popup;  // borrowed: the sub-menu stays with the top menu
  EXPECT_EQ(1, ::GetMenuItemCount(top.PopupAt(0)));
  // The answer is the state before the call, hence unchecked, while the next line reads the new
  // one. Command 257 sits in the sub-menu, so the search from the top menu has to go down a level.
  EXPECT_EQ(UINT(MF_UNCHECKED), top.CheckItem(257, MF_CHECKED));
  EXPECT_TRUE(::GetMenuState(top.PopupAt(0), 257, MF_BYCOMMAND) & MF_CHECKED);

  CMenuEx outside;
  outside.NewPopup();
  Qz_Menu borrowing;
  // Attach answers the object it replaces: null the first time, &outside the second. Handing a
  // borrowed menu back leaves its handle alive, as the check on outside.m_hMenu shows.
  EXPECT_EQ(nullptr, borrowing.Attach(&outside));
  CMenuEx other;
  EXPECT_EQ(&outside, borrowing.Attach(&other));  // a borrowed one is handed back
  EXPECT_NE(nullptr, outside.m_hMenu);
  HMENU handle = top.Handle();
  EXPECT_TRUE(top.Destroy());
  EXPECT_FALSE(::IsMenu(handle));
}

TEST(SimulatorMenuEx, EntriesAddedOrRemovedByHandleAreSynchronised) {
  CMenuEx menu;
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 300, L"One");
  menu.AddItem(0, 301, L"Two");
  menu.AddItem(0, 302, L"Three");
  ::DeleteMenu(menu.m_hMenu, 1, MF_BYPOSITION);
  ::AppendMenuW(menu.m_hMenu, MF_STRING | MF_GRAYED, 303, L"&Four");
  ::AppendMenuW(menu.m_hMenu, MF_SEPARATOR, 0, nullptr);
  // The records still say 300, 301, 302, while the system menu now holds 300, 302, 303 and a
  // separator. Synchronising has to drop the record of 301, keep the other two and make records
  // for both new entries, taking over their text and flags and turning them owner-drawn.
  menu.SyncOwnerDraw();
  ASSERT_EQ(4, menu.RecordCount());
  const UINT ids[] = {300, 302, 303, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ids[i], menu.ItemId(i)) << i;
    EXPECT_TRUE(::GetMenuState(menu.m_hMenu, i, MF_BYPOSITION) & MF_OWNERDRAW) << i;
    EXPECT_EQ((ULONG_PTR)menu.RecordAt(i), (ULONG_PTR)menu.GetMenuItemData(i, TRUE)) << i;
  }
  CString text;
  menu.ItemText(2, text);
  EXPECT_EQ(CString(L"&Four"), text);
  EXPECT_TRUE(menu.RecordAt(2)->flags & MF_GRAYED);
  EXPECT_TRUE(menu.RecordAt(3)->flags & MF_SEPARATOR);
}

TEST(SimulatorMenuEx, MnemonicsMatchOnlyThroughTheAmpersandOfAPopup) {
  CMenuEx menu;
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 300, L"Open");
  menu.AddItem(0, 301, L"&Close");
  menu.AddItem(0, 302, L"Save &As");
  // The expected value has the form of an answer to WM_MENUCHAR: the entry's position in the low
  // word and the action in the high word. 'c' finds "&Close" at position 1 and 'A' finds "Save
  // &As" at position 2, with upper and lower case alike; 0 leaves the key unhandled.
  struct {
    UINT ch, flags;
    LRESULT expected;
  } const rows[] = {{'c', MF_POPUP, MAKELRESULT(1, MNC_EXECUTE)}, {'A', MF_POPUP, MAKELRESULT(2, MNC_EXECUTE)},
                    {'o', MF_POPUP, 0},  // "Open" has no "&"
                    {'c', 0, 0}};        // not a popup
  for (const auto& r : rows) EXPECT_EQ(r.expected, CMenuEx::MatchMnemonic(r.ch, r.flags, &menu)) << (char)r.ch;
  CMenu plain;
  plain.CreatePopupMenu();
  plain.AppendMenu(MF_STRING, 1, L"&Close");
  EXPECT_EQ(0, CMenuEx::MatchMnemonic('c', MF_POPUP, &plain));  // not one of ours
  // An entry added by handle is found once the records are synchronised.
  ::AppendMenuW(menu.m_hMenu, MF_STRING, 303, L"&Print");
  // SyncOwnerDraw is not called here, so the match itself must bring the records up to date. The
  // new entry follows three others and is therefore found at position 3.
  EXPECT_EQ(MAKELRESULT(3, MNC_EXECUTE), CMenuEx::MatchMnemonic('p', MF_POPUP, &menu));
}

TEST(SimulatorMenuEx, ATemplateFillsNestedLevelsAndKeepsTheTopLevelPlain) {
  CMenuEx menu;
  // A failed load must leave the object usable, since the same one loads template 128 next.
  EXPECT_FALSE(menu.LoadFromResource(999));  // no such template
  ASSERT_TRUE(menu.LoadFromResource(128));
  ASSERT_EQ(3, menu.RecordCount());
  EXPECT_FALSE(::GetMenuState(menu.m_hMenu, 0, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_FALSE(::GetMenuState(menu.m_hMenu, 2, MF_BYPOSITION) & MF_OWNERDRAW);
  wchar_t top[32] = {};
  ::GetMenuStringW(menu.m_hMenu, 1, top, 32, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(L"&Window"), top);
  EXPECT_EQ(105u, ::GetMenuItemID(menu.m_hMenu, 2));
  HMENU file = ::GetSubMenu(menu.m_hMenu, 0);
  ASSERT_EQ(4, ::GetMenuItemCount(file));  // Open, separator, Recent, Exit
  EXPECT_TRUE(::GetMenuState(file, 0, MF_BYPOSITION) & MF_OWNERDRAW);
  // Exit follows the Recent popup in the template. Were the nested level not closed properly, Exit
  // would land in Recent, and both this id and the count of 4 would be wrong.
  EXPECT_EQ(103u, ::GetMenuItemID(file, 3));  // after the nested level closed
  HMENU recent = ::GetSubMenu(file, 2);
  ASSERT_NE(nullptr, recent);
  EXPECT_EQ(2, ::GetMenuItemCount(recent));
  EXPECT_EQ(102u, ::GetMenuItemID(recent, 1));
  HMENU window = ::GetSubMenu(menu.m_hMenu, 1);
  ASSERT_EQ(1, ::GetMenuItemCount(window));
  EXPECT_EQ(104u, ::GetMenuItemID(window, 0));
  // FromHandlePermanent answers an object only where one is permanently attached to the handle,
  // not a temporary wrapper. The cast then shows that the nested level is a CMenuEx with records
  // of its own.
  auto* fileMenu = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(file));
  ASSERT_NE(nullptr, fileMenu);
  CString text;
  fileMenu->ItemText(0, text);
  EXPECT_EQ(CString(L"&Open\tCtrl+O"), text);
}

TEST(SimulatorMenuEx, EntriesAreDrawnInTheirPlaces) {
  CMenuEx menu;
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 300, L"&Trace\tCtrl+T");
  menu.AddItem(0, 0, L"");
  // The colours are read from the system, so the expectations follow the colour scheme of the
  // machine that runs the test.
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT), back = ::GetSysColor(COLOR_MENU);
  const COLORREF ink = ::GetSysColor(COLOR_MENUTEXT), lit = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  // Sixty rows hold three entries of 19 rows, starting at 0, 20 and 40, so one state's drawing
  // does not disturb the pixels checked for another.
  Canvas c(200, 60);
  const RECT r = {0, 0, 200, 19};

  DRAWITEMSTRUCT d = MenuDraw(menu, 0, c.dc.m_hDC, r, 0);
  menu.DrawItem(&d);
  EXPECT_EQ(0, c.Count(r, RGB(1, 2, 3)));  // the whole entry is painted
  EXPECT_EQ(0, c.Count({0, 0, 25, 19}, ink));     // nothing in the image column
  EXPECT_GT(c.Count({25, 0, 80, 19}, ink), 10);   // the label
  // The tab splits the text into label and accelerator. The accelerator ends at 184, which is the
  // width of 200 less 16, and the strip from 80 to 120 between the two parts stays free of ink.
  EXPECT_GT(c.Count({130, 0, 184, 19}, ink), 10);  // the accelerator, right-aligned
  EXPECT_EQ(0, c.Count({184, 0, 200, 19}, ink));  // an image width in from the right
  EXPECT_EQ(0, c.Count({80, 0, 120, 19}, ink));

  // Selected: the highlight over the whole width, the text in its colour.
  const RECT s = {0, 20, 200, 39};
  d = MenuDraw(menu, 0, c.dc.m_hDC, s, ODS_SELECTED);
  menu.DrawItem(&d);
  EXPECT_EQ(highlight, c.At(2, 22));
  EXPECT_GT(c.Count({25, 20, 80, 39}, lit), 10);
  // Selected and checked: the check box keeps its column.
  const RECT k = {0, 40, 200, 59};
  d = MenuDraw(menu, 0, c.dc.m_hDC, k, ODS_SELECTED | ODS_CHECKED);
  menu.DrawItem(&d);
  // The point (10, 50) lies in the check column, which must not take the highlight, while (22, 42)
  // lies just right of it and must.
  EXPECT_NE(highlight, c.At(10, 50));
  EXPECT_EQ(highlight, c.At(22, 42));

  // A separator: an etched line through the middle.
  Canvas sep(100, 10);
  d = MenuDraw(menu, 1, sep.dc.m_hDC, RECT{0, 0, 100, 10}, 0);
  menu.DrawItem(&d);
  EXPECT_EQ(back, sep.At(50, 1));
  EXPECT_NE(back, sep.At(50, 5));

  // An empty rectangle draws nothing.
  Canvas none(10, 10);
  d = MenuDraw(menu, 0, none.dc.m_hDC, RECT{0, 0, 0, 10}, 0);
  menu.DrawItem(&d);
  // The 10 by 10 canvas still has its 100 marker pixels, so nothing was drawn outside the empty
  // rectangle either.
  EXPECT_EQ(100, none.Count({0, 0, 10, 10}, RGB(1, 2, 3)));
}

// Counts the requests the system sends for its entries.
class CountingMenu : public CMenuEx {
 public:
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    ++draws;
    CMenuEx::DrawItem(d);
  }
  void MeasureItem(LPMEASUREITEMSTRUCT m) override {
    ++measures;
    CMenuEx::MeasureItem(m);
    // The height is read after the base call, because the base method is what fills it in.
    heights.push_back((int)m->itemHeight);
  }
  int draws = 0, measures = 0;
  std::vector<int> heights;
};

TEST(SimulatorMenuEx, TheSystemAsksTheMenuToMeasureAndDrawItsEntries) {
  // An MFC frame window deletes its own object once its window is destroyed. It is therefore made
  // with new and ended with DestroyWindow, without a delete; a frame on the stack would break
  // this.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Owner", WS_OVERLAPPEDWINDOW, CRect(50, 50, 400, 300)));
  frame->ShowWindow(SW_SHOW);
  CountingMenu menu;
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 300, L"&Trace\tCtrl+T");
  menu.AddItem(0, 0, L"");
  menu.AddItem(0, 301, L"&Call");
  // TrackPopupMenu does not return until the menu closes, so the closing has to be arranged
  // beforehand. The callback runs in the menu's own message loop and finds the popup by #32768,
  // the system's window class for menus.
  vqtest::CallLater(800, [] {
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (popup) ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(popup, WM_CANCELMODE, 0, 0);
  });
  ::SetForegroundWindow(frame->m_hWnd);
  menu.TrackPopupMenu(TPM_LEFTALIGN, 100, 100, frame);
  EXPECT_EQ(3, menu.measures);
  // The system measures an entry once, but may paint it again when the selection moves or the
  // window is redrawn, so the draws have only a lower bound.
  EXPECT_GE(menu.draws, 3);
  ASSERT_EQ(3u, menu.heights.size());
  EXPECT_EQ(::GetSystemMetrics(SM_CYMENU) / 2, menu.heights[1]);  // the separator
  EXPECT_GE(menu.heights[0], 19);
  frame->DestroyWindow();
}

// Child windows of a window by window-list id.
class TestWindows : public QzWindowListSource {
 public:
  std::vector<HWND> windows;
  HWND active = nullptr;
  int ChildCount() override { return (int)windows.size(); }
  // The id less the first id is the index into windows. The subtraction is unsigned, so an id
  // below the first wraps to a huge number and fails the range check. A destroyed window keeps its
  // slot, which leaves the later ids unchanged, and the lookup fails without touching w or
  // caption.
  bool ChildById(UINT id, HWND& w, std::wstring& caption) override {
    UINT k = id - kWindowListFirstId;
    if (k >= windows.size() || !::IsWindow(windows[k])) return false;
    w = windows[k];
    caption = vqtest::WindowText(w);
    return true;
  }
  HWND ActiveChild() override { return active; }
};

struct DialogRun {
  std::vector<std::wstring> lines;
  // -2 is neither a line nor the -1 a list box answers for no selection, so it shows that the
  // dialog was never read.
  int selected = -2;
  bool stayedOpen = false;
};

// Runs the chooser; act drives it once it is there.
INT_PTR RunChooser(TestWindows& windows, DialogRun& run, const std::function<void(HWND dialog, HWND list)>& act) {
  Qz_SelectWindowDialog chooser(nullptr, &windows);
  // DoModal blocks, so the driving code is registered first and runs inside the dialog's loop. The
  // captured locals stay alive meanwhile, because this function does not return before DoModal
  // does. A null handle means there is no dialog to drive.
  vqtest::CallWhenShown([&] { return chooser.m_hWnd; }, [&](HWND dialog) {
    if (!dialog) return;
    HWND list = ::GetDlgItem(dialog, 1003);
    const int n = (int)::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT is given no buffer size, so the captions used in these tests must stay below 64
      // characters.
      wchar_t text[64] = {};
      ::SendMessageW(list, LB_GETTEXT, i, (LPARAM)text);
      run.lines.push_back(text);
    }
    run.selected = (int)::SendMessageW(list, LB_GETCURSEL, 0, 0);
    // The lines and the selection are read before act changes them. Act has to end the dialog, or
    // DoModal would go on waiting.
    act(dialog, list);
  });
  return chooser.DoModal();
}

TEST(SimulatorWindowListDialog, ListsTheChildrenAndAnswersTheChosenId) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  TestWindows windows;
  for (const wchar_t* caption : {L"Orders", L"Customers", L"Stock"})
    windows.windows.push_back(::CreateWindowW(L"STATIC", caption, WS_CHILD, 0, 0, 10, 10, frame->m_hWnd, nullptr,
                                              nullptr, nullptr));
  windows.active = windows.windows[1];

  DialogRun run;
  INT_PTR result = RunChooser(windows, run, [](HWND dialog, HWND) { ::PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
  // The ids count up from 0xFF00. The active child has index 1, so its line is preselected and OK
  // answers 0xFF01.
  EXPECT_EQ(0xFF01, result);
  EXPECT_EQ((std::vector<std::wstring>{L"Orders", L"Customers", L"Stock"}), run.lines);
  EXPECT_EQ(1, run.selected);

  // A double click ends at once with its line's id.
  DialogRun twice;
  result = RunChooser(windows, twice, [](HWND dialog, HWND list) {
    ::SendMessageW(list, LB_SETCURSEL, 2, 0);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1003, LBN_DBLCLK), (LPARAM)list);
  });
  EXPECT_EQ(0xFF02, result);

  // A line whose window went meanwhile: OK does nothing, Cancel ends.
  DialogRun gone;
  result = RunChooser(windows, gone, [&](HWND dialog, HWND list) {
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    ::DestroyWindow(windows.windows[0]);
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    // OK was sent, not posted, so it has been handled in full by the time the visibility is read.
    // Cancel is posted afterwards, to end the dialog once this callback has returned.
    gone.stayedOpen = ::IsWindowVisible(dialog) != 0;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(gone.stayedOpen);

  // Without children the list is empty and OK does nothing.
  TestWindows none;
  DialogRun empty;
  result = RunChooser(none, empty, [&](HWND dialog, HWND) {
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    empty.stayedOpen = ::IsWindowVisible(dialog) != 0;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_EQ(-1, empty.selected);
  EXPECT_TRUE(empty.stayedOpen);
  frame->DestroyWindow();
}

const UINT kPanes[] = {ID_SEPARATOR, ID_SEPARATOR};

class StatusFrame : public CFrameWnd {
 public:
  CStatusBar status;
  // The base class goes first, and -1 from here makes the frame's creation fail, which the tests
  // catch at Create. Pane 1 gets a fixed width of 200, and it is the pane the progress tests
  // cover.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!status.Create(this) || !status.SetIndicators(kPanes, 2)) return -1;
    status.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 200);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StatusFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(SimulatorProgressBar, ItCoversThePaneAndGivesItsTextBack) {
  auto* frame = new StatusFrame;
  ASSERT_TRUE(frame->Create(nullptr, L"Progress", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
  frame->ShowWindow(SW_SHOW);
  // The layout must be current before the bar is shown, since its place is computed from the
  // pane's rectangle.
  frame->RecalcLayout();
  frame->status.SetPaneText(1, L"before");
  CProgressBar bar;
  ASSERT_TRUE(bar.ShowInPane(frame, L"", 100, 100, TRUE, 1));
  CRect pane, placed;
  frame->status.GetItemRect(1, &pane);
  bar.GetWindowRect(&placed);
  frame->status.ScreenToClient(&placed);
  // The bar leaves a tenth of the pane's height free above and below, rounded down: a pane 20 high
  // gives 2, so the bar is 16 high. It takes the pane's full width.
  const int tenth = pane.Height() / 10;
  EXPECT_EQ(CRect(pane.left, pane.top + tenth, pane.right, pane.bottom - tenth), placed);
  EXPECT_EQ(0, bar.SetPos(40));
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(40, bar.GetPos());
  vqtest::CaptureWindowPng(frame->m_hWnd, vqtest::TestProgramFolder() + L"simulator_progress.png");

  bar.HideAfter(20);
  // The hiding comes by a timer, so messages have to be pumped for it to happen. The next SetPos
  // brings the bar back without a new ShowInPane.
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !bar.IsWindowVisible(); }, 3000));
  bar.SetPos(100);
  EXPECT_TRUE(bar.IsWindowVisible());
  bar.Dismiss();
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(CString(L"before"), frame->status.GetPaneText(1));

  // A window without a status bar gets no control.
  CFrameWnd* bare = new CFrameWnd;
  ASSERT_TRUE(bare->Create(nullptr, L"Bare", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
  CProgressBar none;
  EXPECT_FALSE(none.ShowInPane(bare, L"", 100, 100, TRUE, 1));
  EXPECT_EQ(nullptr, none.m_hWnd);
  bare->DestroyWindow();
  bar.DestroyWindow();
  frame->DestroyWindow();
}

TEST(SimulatorProgressBar, BusyStepsTheBarAndACountingOwnerEndsWithTheLastEnd) {
  auto* frame = new StatusFrame;
  ASSERT_TRUE(frame->Create(nullptr, L"Busy", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  CProgressBar bar;
  ASSERT_TRUE(bar.BeginBusy(frame, TRUE));
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_TRUE(vqtest::PumpUntil([&] { return bar.GetPos() >= 2; }, 3000)) << "the bar does not advance";
  EXPECT_TRUE(bar.BeginBusy(frame, TRUE));  // nested
  EXPECT_EQ(2, bar.BusyDepth());
  bar.EndBusy();
  // One end of two leaves the depth at 1. The wait gives a bar that wrongly hides by timer the
  // time to do so before it is checked.
  vqtest::PumpFor(300);
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_LT(bar.GetPos(), 100);
  bar.EndBusy();  // the last end: full, then gone
  EXPECT_EQ(100, bar.GetPos());
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !bar.IsWindowVisible(); }, 3000));
  // The position is remembered after the hiding and compared after another 300 ms; a step timer
  // still running would have moved it.
  const int at = bar.GetPos();
  vqtest::PumpFor(300);
  EXPECT_EQ(at, bar.GetPos());  // no more steps
  bar.EndBusy();                // an end too many does nothing
  EXPECT_EQ(0, bar.BusyDepth());

  // A frame acts on each begin and end.
  ASSERT_TRUE(bar.BeginBusy(frame, FALSE));
  // A new period begins at 0 again, although the last one ended at 100.
  EXPECT_EQ(0, bar.GetPos());
  EXPECT_TRUE(bar.IsWindowVisible());
  bar.EndBusy();
  EXPECT_EQ(100, bar.GetPos());

  CFrameWnd* bare = new CFrameWnd;
  ASSERT_TRUE(bare->Create(nullptr, L"Bare", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
  CProgressBar none;
  EXPECT_FALSE(none.BeginBusy(bare, TRUE));
  EXPECT_EQ(0, none.BusyDepth());
  bare->DestroyWindow();
  bar.DestroyWindow();
  frame->DestroyWindow();
}

// The pane shows its own text again once the busy bar has gone, also the
// text it got between two busy periods.
TEST(SimulatorProgressBar, WhenTheBusyBarHasGoneThePaneShowsItsTextAgain) {
  auto* frame = new StatusFrame;
  ASSERT_TRUE(frame->Create(nullptr, L"Busy text", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  CProgressBar bar;
  // One bar serves three periods, with a different pane text set before each. A text saved in the
  // first period and kept would come back in place of "second".
  struct {
    BOOL counting;
    const wchar_t* text;
  } const rows[] = {{TRUE, L"first"}, {TRUE, L"second"}, {FALSE, L"third"}};
  for (const auto& r : rows) {
    frame->status.SetPaneText(1, r.text);
    ASSERT_TRUE(bar.BeginBusy(frame, r.counting));
    EXPECT_EQ(std::wstring(), std::wstring(frame->status.GetPaneText(1))) << r.text;  // the bar's own message
    bar.EndBusy();
    EXPECT_TRUE(vqtest::PumpUntil([&] { return !bar.IsWindowVisible(); }, 3000)) << r.text;
    EXPECT_EQ(std::wstring(r.text), std::wstring(frame->status.GetPaneText(1))) << r.text;
  }
  bar.DestroyWindow();
  frame->DestroyWindow();
}

// Before the frame has started its menu no command is the menu's, Exit and
// the window list included.
TEST(SimulatorAppMenuRouting, BeforeTheStartNoCommandIsTheMenus) {
  SimulatorAppMenu menu;
  for (UINT id : {257u, 1012u, 0xFF00u, 0xFF09u}) {
    EXPECT_FALSE(menu.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    EXPECT_FALSE(menu.OnCommand(id, 0)) << id;
  }
}

TEST(SimulatorHeaderCtrl, TheSortColumnShowsItsArrow) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Header", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 200)));
  CHeaderCtrlEx header;
  ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_HORZ, CRect(0, 0, 300, 20), frame, 5));
  for (const wchar_t* title : {L"Name", L"Size"}) {
    HDITEMW item = {};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
    // With HDF_OWNERDRAW the header control does not draw the title itself but asks for it by
    // WM_DRAWITEM, and DrawItem answers that.
    item.fmt = HDF_OWNERDRAW | HDF_LEFT;
    item.cxy = 100;
    item.pszText = (LPWSTR)title;
    header.InsertItem(header.GetItemCount(), &item);
  }
  const COLORREF dark = ::GetSysColor(COLOR_3DSHADOW), face = ::GetSysColor(COLOR_BTNFACE);
  // Either column is drawn into the same rectangle of 100 by 20 at the origin, so the arrow can be
  // looked for at the same coordinates whichever column is asked.
  auto draw = [&](int column, Canvas& c) {
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_HEADER;
    d.itemID = (UINT)column;
    d.hDC = c.dc.m_hDC;
    d.rcItem = RECT{0, 0, 100, 20};
    d.hwndItem = header.m_hWnd;
    header.DrawItem(&d);
  };
  Canvas none(100, 20);
  draw(0, none);  // no sort column: no arrow
  EXPECT_EQ(0, none.Count({60, 0, 100, 20}, dark));
  EXPECT_EQ(face, none.At(99, 19));
  EXPECT_GT(none.Count({5, 0, 60, 20}, ::GetSysColor(COLOR_BTNTEXT)) + none.Count({5, 0, 60, 20}, RGB(0, 0, 0)), 5);

  header.m_sortColumn = 0;
  Canvas up(100, 20);
  draw(0, up);
  EXPECT_EQ(dark, up.At(84, 14));  // the shadow stroke's start (q = 5)
  EXPECT_GT(up.Count({80, 0, 100, 20}, dark), 5);
  header.m_sortAscending = FALSE;
  Canvas down(100, 20);
  draw(0, down);
  EXPECT_EQ(dark, down.At(88, 15));
  Canvas other(100, 20);
  draw(1, other);  // another column has no arrow
  EXPECT_EQ(0, other.Count({60, 0, 100, 20}, dark));

  // Painted by the header itself: its owner-draw request comes back to it.
  header.m_sortAscending = TRUE;
  frame->ShowWindow(SW_SHOW);
  header.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  vqtest::PumpFor(300);
  CRect onScreen;
  header.GetWindowRect(&onScreen);
  vqtest::ScreenImage shown = vqtest::GrabScreen(onScreen);
  // A screen pixel has red in its high byte, while a COLORREF has it in the low one: 0x102030
  // becomes RGB(0x10, 0x20, 0x30), which is the number 0x302010. Without the swap the comparison
  // with dark would hold only for greys.
  auto asColour = [](unsigned p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); };
  EXPECT_EQ(dark, asColour(shown.At(84, 14)));   // the first column's arrow
  // The columns are 100 wide, so 184 is the same spot in the second column as 84 in the first.
  EXPECT_NE(dark, asColour(shown.At(184, 14)));  // none on the second
  vqtest::CaptureWindowPng(frame->m_hWnd, vqtest::TestProgramFolder() + L"simulator_header.png");
  frame->DestroyWindow();
}

TEST(SimulatorHyperlink, OnlyTheTextOfAPaintedLinkIsHit) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Link", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 200)));
  frame->ShowWindow(SW_SHOW);
  HWND raw = ::CreateWindowW(L"STATIC", L"Home page", WS_CHILD | WS_VISIBLE, 10, 10, 300, 20, frame->m_hWnd, nullptr,
                             nullptr, nullptr);
  CHyperlinkStatic link;
  ASSERT_TRUE(link.SubclassWindow(raw));
  // The static was created without SS_NOTIFY, so the subclassing must add it. A static without
  // that style lets the mouse through to its parent and would see neither moves nor clicks.
  EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
  // Before the first paint there is no font and no extent: nothing is hit.
  link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_FALSE(link.HitsText(CPoint(2, 2)));
  link.Invalidate();
  // UpdateWindow paints before it returns, so the font and the text's extent are known when the
  // next move arrives.
  link.UpdateWindow();
  link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_TRUE(link.HitsText(CPoint(2, 2)));
  // The control is 300 wide, so this point is inside its window; the hit test goes by the text's
  // extent, not by the client area.
  EXPECT_FALSE(link.HitsText(CPoint(250, 2)));  // right of the text
  EXPECT_FALSE(link.HitsText(CPoint(-1, 2)));
  link.SetLink(L"http://127.0.0.1:9/");
  EXPECT_EQ(CString(L"http://127.0.0.1:9/"), link.Link());
  // The link object is on the stack while the window belongs to the frame. They are parted first,
  // and the frame then destroys a plain static.
  link.UnsubclassWindow();
  frame->DestroyWindow();
}

TEST(SimulatorScrollHotStatic, TheTextScrollsOnlyWhenAskedAndStopsUnderTheMouse) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"About", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  frame->ShowWindow(SW_SHOW);
  CScrollHotStatic still;
  ASSERT_TRUE(still.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 200, 110), frame, 10));
  // The arguments are the text, its link and the indent, the last given as text: "4" is read back
  // as the number 4 below.
  still.AddLine(L"Velquin Simulator", L"", L"4");
  still.AddLine(L"a program", L"C:\\Windows\\notepad.exe", L"0");
  still.UpdateWindow();
  vqtest::PumpFor(200);
  EXPECT_FALSE(still.TimerRunning());  // standing text: no timer
  EXPECT_EQ(4, still.LineAt(0).indent);

  CScrollHotStatic moving;
  ASSERT_TRUE(moving.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(210, 10, 390, 110), frame, 11));
  moving.SetNoScroll(FALSE);
  moving.AddLine(L"line", L"", L"");
  moving.Invalidate();
  moving.UpdateWindow();
  EXPECT_TRUE(moving.TimerRunning());
  // The gap above the first line is the scroll position. Rising text makes it smaller, so the
  // value after 400 ms of pumping must be less.
  const int gap = moving.State().topGap;
  vqtest::PumpFor(400);
  EXPECT_LT(moving.State().topGap, gap);  // it rises
  moving.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(moving.TimerRunning());
  EXPECT_EQ(0, moving.State().running);
  moving.SendMessage(WM_MOUSELEAVE);
  EXPECT_TRUE(moving.TimerRunning());

  // A link that is no web or mail address is not opened and stays unvisited;
  // a click while no line is hot does nothing.
  still.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // stops
  still.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // line 0: no link
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(10, STN_CLICKED), (LPARAM)still.m_hWnd);
  EXPECT_FALSE(still.Clicked());
  // The place is computed from the current gap, because the lines begin below it; a fixed
  // coordinate would depend on the scroll position.
  const int second = still.State().topGap + 16;  // inside the second line
  still.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, second));
  EXPECT_TRUE(still.LineAt(1).flags & kLineHot);
  // A static reports its clicks to its parent, so the test sends the notification to the frame,
  // with the control's id 10, and it must find its way back to the control.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(10, STN_CLICKED), (LPARAM)still.m_hWnd);
  EXPECT_FALSE(still.Clicked());
  EXPECT_FALSE(still.LineAt(1).flags & kLineVisited);
  frame->DestroyWindow();
}

}  // namespace
