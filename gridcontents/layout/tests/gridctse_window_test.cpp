// The layout window on the screen: a fixture format painted (screenshot
// and pixel probes), clicks with Ctrl and Shift, the navigation keys, the
// column border drag and the notifications the parent hears; the clipboard
// between two processes.
#include "QzGridCtseWnd.h"
#include "gridctse_layout_test_util.h"

#include <VqTestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The test cases, and two small helper programs, run from one executable: main looks at the
// command line and either pastes into a file, holds the clipboard open, or runs the tests. A
// window test builds a LayoutHost, which shows a real window over a parsed format, drives it with
// mouse messages, keys or commands, and then checks the form, the editor, the recorded
// notifications or pixels read from the screen. Posted input takes effect only while messages are
// pumped, so pumping stands between an action and its check. The clipboard tests start this
// executable again, because only another process can hold or read the system clipboard as another
// program would. PastedText is declared up here because the test process and the pasting process
// both call it and must get the same text.
std::wstring PastedText(QzGridClipboardPort* clipboard);

namespace {

// The tests address cells by their order here. Body cells 0 to 3 are the first row; cell 4 spans
// columns 0 and 1 of the second row, and cells 5 and 6 follow it. Columns 0 and 3 are fixed, so
// only the 80 + 80 = 160 pixels of columns 1 and 2 can scroll. A change to a width, a span or the
// order moves the expected numbers in many tests.
const wchar_t* kFixture =
    L"<columns><col fix=\"left\" width=\"60\"/><col width=\"80\"/><col width=\"80\"/><col fix=\"right\" width=\"70\"/></columns>"
    L"<head><cell col=\"0\" colspan=\"2\" text=\"Head\"/><cell col=\"2\" text=\"Two\"/><cell col=\"3\" text=\"R\"/></head>"
    L"<body><cell col=\"0\" text=\"name\" bkcolor=\"yellow\"/><cell col=\"1\" display=\"checkbox\" text=\"1\"/>"
    L"<cell col=\"2\" display=\"bar\" text=\"50\" color=\"blue\"/><cell col=\"3\" text=\"x\"/>"
    L"<cell col=\"0\" row=\"1\" colspan=\"2\" text=\"wide\" bkcolor=\"#FFFFFF\" bkcolor2=\"#00FF00\"/>"
    L"<cell col=\"2\" row=\"1\" text=\"c\" color=\"red\"/><cell col=\"3\" row=\"1\"/></body>"
    L"<summary><cell col=\"0\" colspan=\"4\" text=\"Total\" bkcolor=\"#FF8080\"/></summary>";

// Parent window that owns everything the layout window points to. The form is declared before the
// layout, so it is destroyed after it.
class LayoutHost : public CWnd {
 public:
  // The component width decides whether the middle columns scroll: at 420 the fixture's 290 pixels
  // of columns fit, while tests that need the scroll bar pass 200.
  explicit LayoutHost(const wchar_t* contents = kFixture, int componentWidth = 420)
  {
      form = FormatFrom(contents);
      CreateEx(0, nullptr, L"Grid layout test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 620, 380, nullptr, nullptr);
      // The same width goes to the settings, the editor and the form's column layout, so that
      // painting, editing and hit testing work from one number. This is done before the window is
      // created and given the form.
      layout.Settings().componentWidth = componentWidth;
      layout.Settings().componentHeight = 150;
      layout.Editor().SetComponentWidth(componentWidth);
      form->LayoutColumns(componentWidth);
      layout.Create(CRect(10, 10, 590, 320), this);
      layout.SetForm(form.get());
      owner.editor = &layout.Editor();
      layout.SetOwnerDialog(&owner);
      layout.UpdateWindow();
      // The pixel probes read the real screen, so the window gets time to appear there before a
      // test goes on.
      vqtest::PumpFor(200);
  }
  // The window is destroyed here, while WindowProc of this class and its members still exist. Left
  // to the base destructor, late messages would come after the members are gone.
  ~LayoutHost() override { DestroyWindow(); }

  // A point inside an item, in the layout's client coordinates.
  CPoint Inside(int band, int index)
  {
      // Index -1 gives the label of a band, or the corner for the columns, which is how the tests
      // click a whole band. The result is the middle of the rectangle, so it stays clear of the
      // column borders, where a press would start a resize.
      RECT r;
      if (band == GB_COLUMNS) layout.Geometry().GetHeaderRect(index, r);
      else layout.Geometry().GetCellRect(band, index, r);
      return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Click(CPoint pt, WPARAM keys = 0, UINT down = WM_LBUTTONDOWN)
  {
      // The button's own bit is set for the press and absent from the release, as Windows reports
      // the state after the event. Extra keys such as MK_CONTROL go with both, so a handler sees
      // the modifier at either moment.
      vqtest::PostMouse(layout.GetSafeHwnd(), down, pt, keys | (down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON));
      vqtest::PostMouse(layout.GetSafeHwnd(), down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, pt, keys);
      vqtest::PumpFor(50);
  }
  // Gives band and index as one text, so that one comparison checks both and a failure shows both.
  // Among the bands 0 is the columns, 2 the body and 3 the summary; "2,-1" is the body's label and
  // "-2,-2" means no anchor.
  std::wstring Anchor()
  {
      int b, i;
      form->GetAnchor(b, i);
      return std::to_wstring(b) + L"," + std::to_wstring(i);
  }

  std::unique_ptr<QzGridCtseForm> form;
  QzGridCtseWnd layout;
  ScriptedOwner owner;
  std::vector<GridLayoutNotify> notes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
      // The sender's structure is sure to be valid only during the message, so it is copied by
      // value. Notifications from other controls are not recorded.
      if (message == WM_NOTIFY && wParam == QzGridCtseWnd::CONTROL_ID)
          notes.push_back(*reinterpret_cast<const GridLayoutNotify*>(lParam));
      return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Returns the colour as 0xRRGGBB, red in the high byte, while a COLORREF keeps red in the low
// byte. Pure yellow is thus 0xFFFF00 here. The pixel comes from the screen and not from the
// window's device context, so the window must be visible and uncovered at that point.
unsigned Probe(HWND w, int x, int y)
{
    POINT p = vqtest::ClientToScreenPt(w, {x, y});
    RECT r = {p.x, p.y, p.x + 1, p.y + 1};
    return vqtest::GrabScreen(r).At(0, 0);
}

TEST(GridCtseWindow, PaintsTheFixtureFormat)
{
    LayoutHost host;
    HWND w = host.layout.GetSafeHwnd();
    ASSERT_TRUE(vqtest::CaptureWindowPng(host.GetSafeHwnd(), L"gridctse_layout.png"));
    QzGridCtseGeometry& g = host.layout.Geometry();
    RECT r;
    // The yellow body cell and the blue bar: 50 in a cell 80 wide gives 40.
    ASSERT_EQ(1, g.GetCellRect(GB_BODY, 0, r));
    EXPECT_EQ(0xFFFF00u, Probe(w, r.left + 4, r.top + 3));
    ASSERT_EQ(1, g.GetCellRect(GB_BODY, 2, r));
    EXPECT_EQ(0x0000FFu, Probe(w, r.left + 5, (r.top + r.bottom) / 2));
    // Pixel 39 is the last one of a 40 pixel bar that starts at the cell's left edge, and 41 lies
    // just past it, so the two probes pin the bar's end.
    EXPECT_EQ(0x0000FFu, Probe(w, r.left + 39, (r.top + r.bottom) / 2));
    EXPECT_NE(0x0000FFu, Probe(w, r.left + 41, (r.top + r.bottom) / 2));
    // The checkbox: its inside is the window colour, its tick the text colour.
    ASSERT_EQ(1, g.GetCellRect(GB_BODY, 1, r));
    // The box is centred with whole-number division: a cell from 0 to 80 puts its left side at (80
    // - 14) / 2 = 33. The probes below depend on the same rounding.
    const int boxLeft = (r.left + r.right - 14) / 2, boxTop = (r.top + r.bottom - 13) / 2;
    // (7, 7) of the inset box lies below the tick; the cell around the box
    // has the near-white default background, not the window colour.
    const COLORREF inside = ::GetSysColor(COLOR_WINDOW);
    // RGB with blue and red exchanged turns the system colour into the byte order that Probe
    // returns. The colours are asked from the system, so the test holds under any Windows theme
    // colours.
    EXPECT_EQ(RGB(GetBValue(inside), GetGValue(inside), GetRValue(inside)), Probe(w, boxLeft + 2 + 7, boxTop + 2 + 7));
    EXPECT_EQ(0xFEFEFEu, Probe(w, boxLeft - 2, boxTop + 6));
    const COLORREF tick = ::GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(RGB(GetBValue(tick), GetGValue(tick), GetRValue(tick)), Probe(w, boxLeft + 2 + 3, boxTop + 2 + 6));
    // Row 1 of the body takes bkcolor2.
    ASSERT_EQ(1, g.GetCellRect(GB_BODY, 4, r));
    EXPECT_EQ(0x00FF00u, Probe(w, r.left + 2, r.top + 2));
    // The summary is anchored to the component height, in its own colour.
    ASSERT_EQ(1, g.GetCellRect(GB_SUMMARY, 0, r));
    // 150 is the component height that LayoutHost sets, so the summary's top is 129 however few
    // body rows lie above it.
    EXPECT_EQ(150 - 17 - 4, r.top);
    EXPECT_EQ(0xFF8080u, Probe(w, r.right - 30, r.top + 3));
    // The header row in the button face colour.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    ASSERT_EQ(1, g.GetHeaderRect(1, r));
    EXPECT_EQ((unsigned)RGB(GetBValue(face), GetGValue(face), GetRValue(face)), Probe(w, r.left + 4, r.top + 3));
}

// Offers a script engine but no dataset, so an expression painted through it can use only
// constants and script functions.
class ScriptForm : public QzGridPreviewForm {
 public:
  Qz_Script* GetScript() override { return &script; }
  Qz_Dataset* FindDataset(const wchar_t*) override { return nullptr; }
  int GetBindDatasetName(Qz_WString&) override { return 0; }
  Qz_Script script;
};

TEST(GridCtseWindow, ColourExpressionsArePaintedWithTheirValues)
{
    LayoutHost host(L"<columns><col width=\"80\"/></columns>"
                    L"<body><cell col=\"0\" bkcolor=\"expr:iif(1 == 1, 'lime', 'red')\"/></body>");
    ScriptForm form;
    host.layout.SetPreviewForm(&form);
    // LayoutHost has already painted the window without a preview form, so the cell must be
    // painted again before its colour can show the expression's value.
    host.layout.Invalidate();
    host.layout.UpdateWindow();
    vqtest::PumpFor(100);
    RECT r;
    ASSERT_EQ(1, host.layout.Geometry().GetCellRect(GB_BODY, 0, r));
    EXPECT_EQ(0x00FF00u, Probe(host.layout.GetSafeHwnd(), r.left + 5, r.top + 4));
}

TEST(GridCtseWindow, TheMiddleColumnsScrollInTheirOwnBar)
{
    // With 200 for the component the middle columns get only the 66 pixels between L at 108 and R
    // at 174, for 160 pixels of content. The last scroll position is therefore 160 - 66 = 94.
    LayoutHost host(kFixture, 200);
    QzGridCtseGeometry& g = host.layout.Geometry();
    EXPECT_EQ(108, g.L());
    EXPECT_EQ(174, g.R());  // 200 + 44 - 70
    HWND bar = host.layout.HorzFixedBar().GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(bar));
    RECT r;
    ::GetWindowRect(bar, &r);
    POINT left = {r.left, r.top};
    ::ScreenToClient(host.layout.GetSafeHwnd(), &left);
    EXPECT_EQ(108, left.x);
    EXPECT_EQ(66, r.right - r.left);
    EXPECT_FALSE(::IsWindowVisible(host.layout.VertFixedBar().GetSafeHwnd()));
    ASSERT_EQ(1, g.GetHeaderRect(1, r));
    EXPECT_EQ(108, r.left);
    ::SendMessageW(bar, WM_HSCROLL, SB_LINERIGHT, 0);
    ::SendMessageW(bar, WM_HSCROLL, SB_LINERIGHT, 0);
    // Two line steps make 16, so one line is 8 pixels.
    EXPECT_EQ(16, g.HorzBar().pos);
    // Unscrolled, column 1 spans 108 to 188. Moved by 16 it would span 92 to 172, and the part
    // under the left-fixed column is cut off.
    ASSERT_EQ(1, g.GetHeaderRect(1, r));
    EXPECT_EQ(108, r.left);   // cut at L
    EXPECT_EQ(172, r.right);  // 108 + 80 - 16
    // A page is the hidden part of the column that straddles R, as the
    // last paint found it.
    host.layout.UpdateWindow();
    ::SendMessageW(bar, WM_HSCROLL, SB_PAGEDOWN, 0);
    // Column 2 spans 172 to 252 and straddles R by 78: 16 + 78 is also the
    // last position (the range less the page).
    EXPECT_EQ(94, g.HorzBar().pos);
    // Paging uses what the last paint found, so the window is painted again before each page
    // command. Without it the command would work from the columns as they stood before the
    // previous scroll.
    host.layout.UpdateWindow();
    ::SendMessageW(bar, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(94, g.HorzBar().pos);
    host.layout.UpdateWindow();
    ::SendMessageW(bar, WM_HSCROLL, SB_PAGEUP, 0);
    EXPECT_LT(g.HorzBar().pos, 94);
    host.layout.UpdateWindow();
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(host.GetSafeHwnd(), L"gridctse_layout_fixed.png"));
}

TEST(GridCtseWindow, ADragPastTheRightFixedBorderScrollsTheMiddle)
{
    LayoutHost host(kFixture, 200);
    HWND w = host.layout.GetSafeHwnd();
    QzGridCtseGeometry& g = host.layout.Geometry();
    ASSERT_TRUE(g.HorzBar().shown);
    // The drag begins in the scrolling part, 20 pixels past R is over the fixed column 3, and the
    // same point is sent twice. The first move only arrives there; the second one scrolls.
    const CPoint from = host.Inside(GB_BODY, 1);  // the middle column 1
    vqtest::PostMouse(w, WM_LBUTTONDOWN, from, MK_LBUTTON);
    // Onto the right-fixed cell: the drag starts there.
    vqtest::PostMouse(w, WM_MOUSEMOVE, CPoint(g.R() + 20, from.y), MK_LBUTTON);
    vqtest::PumpFor(100);
    EXPECT_EQ(0, g.HorzBar().pos);
    // Now 20 pixels past R scroll the middle by 20; the point is placed at R,
    // over the newly shown edge of column 2.
    vqtest::PostMouse(w, WM_MOUSEMOVE, CPoint(g.R() + 20, from.y), MK_LBUTTON);
    vqtest::PumpFor(100);
    EXPECT_EQ(20, g.HorzBar().pos);
    // 20 + 500 would be 520, far beyond the last position of 160 - 66 = 94.
    vqtest::PostMouse(w, WM_MOUSEMOVE, CPoint(g.R() + 500, from.y), MK_LBUTTON);
    vqtest::PumpFor(100);
    EXPECT_EQ(94, g.HorzBar().pos);  // stops at the last position
    vqtest::PostMouse(w, WM_LBUTTONUP, CPoint(g.R() + 500, from.y), 0);
    vqtest::PumpFor(100);
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 1));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 2));
    // The pointer was over column 3 for the whole drag, yet its cell stays out, because while
    // scrolling the drag point is taken to be at R, over a middle column.
    EXPECT_FALSE(host.form->IsSelected(GB_BODY, 3));
}

TEST(GridCtseWindow, ACellWithSubCellsShowsThemInTheirPlaces)
{
    LayoutHost host(L"<columns><col width=\"60\"/><col width=\"60\"/></columns>"
                    L"<body><cell col=\"0\" colspan=\"2\" rowspan=\"2\">"
                    L"<cell col=\"1\" display=\"bar\" text=\"100\" color=\"blue\"/>"
                    L"<cell col=\"0\" row=\"1\" display=\"bar\" text=\"100\" color=\"red\"/></cell></body>");
    HWND w = host.layout.GetSafeHwnd();
    RECT r;
    ASSERT_EQ(1, host.layout.Geometry().GetCellRect(GB_BODY, 0, r));
    // The outer cell covers two columns of 60 and two rows of 17, so 30 and 90 are the column
    // middles and 8 and 25 lie in the two rows. Bars of 100 fill their sub cells, which lets one
    // pixel tell whether a sub cell is there.
    const int midX0 = r.left + 30, midX1 = r.left + 90, row0 = r.top + 8, row1 = r.top + 17 + 8;
    EXPECT_EQ(0x0000FFu, Probe(w, midX1, row0));  // sub cell (1, 0)
    EXPECT_EQ(0xFF0000u, Probe(w, midX0, row1));  // sub cell (0, 1)
    EXPECT_EQ(0xFEFEFEu, Probe(w, midX0, row0));  // no sub cell there: the cell's background
    EXPECT_EQ(0xFEFEFEu, Probe(w, midX1, row1));
}

// Counts creations and destructions, so a test can see both that bitmaps are shared between cells
// and that each one is handed back.
class SolidImages : public QzGridImageSource {
 public:
  HBITMAP CreateBitmap(const wchar_t* id) override
  {
      ++made;
      HDC screen = ::GetDC(nullptr);
      // The bitmap is made for the screen's device context. A fresh memory context holds a
      // monochrome bitmap, and one made to match it would lose the colour.
      HBITMAP b = ::CreateCompatibleBitmap(screen, 10, 8);
      HDC dc = ::CreateCompatibleDC(screen);
      // The previous bitmap is kept so that it can be selected back before the context is deleted.
      // A bitmap can be selected into only one memory context at a time, so otherwise the receiver
      // could not draw with it.
      HGDIOBJ old = ::SelectObject(dc, b);
      // Ids other than LOGO give black, so a wrong id passed on by the window fails the magenta
      // probe.
      HBRUSH brush = ::CreateSolidBrush(std::wstring(id) == L"LOGO" ? RGB(255, 0, 255) : RGB(0, 0, 0));
      RECT all = {0, 0, 10, 8};
      ::FillRect(dc, &all, brush);
      ::DeleteObject(brush);
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
      ::ReleaseDC(nullptr, screen);
      return b;
  }
  void DestroyBitmap(HBITMAP b) override
  {
      ++destroyed;
      ::DeleteObject(b);
  }
  int made = 0, destroyed = 0;
};

TEST(GridCtseWindow, ImageCellsShowTheirBitmapCentred)
{
    // Declared outside the inner block so that it outlives the host: the window hands its bitmaps
    // back while it is torn down, and the count is read after that.
    SolidImages images;
    {
        LayoutHost host(L"<columns><col width=\"40\"/><col width=\"40\"/></columns>"
                        L"<body><cell col=\"0\" display=\"image\" text=\"LOGO\"/><cell col=\"1\" display=\"image\" text=\"LOGO\"/></body>");
        host.layout.SetImageSource(&images);
        host.layout.Invalidate();
        host.layout.UpdateWindow();
        vqtest::PumpFor(100);
        RECT r;
        ASSERT_EQ(1, host.layout.Geometry().GetCellRect(GB_BODY, 0, r));
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        EXPECT_EQ(0xFF00FFu, Probe(host.layout.GetSafeHwnd(), cx, cy));
        // A bitmap 10 wide in a cell 40 wide starts 15 pixels in, so pixel 2 would be magenta only
        // if the image were drawn at the left or stretched.
        EXPECT_NE(0xFF00FFu, Probe(host.layout.GetSafeHwnd(), r.left + 2, cy));  // 10 wide in 40: centred
        EXPECT_EQ(1, images.made);  // one bitmap per id
    }
    EXPECT_EQ(1, images.destroyed);
}

TEST(GridCtseWindow, ClicksWithCtrlAndShiftGiveTheSelectionStates)
{
    LayoutHost host;
    host.Click(host.Inside(GB_BODY, 1));
    EXPECT_EQ(L"2,1", host.Anchor());
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(GNC_SELECTION, (int)host.notes.back().hdr.code);
    EXPECT_EQ(2, host.notes.back().band);
    EXPECT_EQ(1, host.notes.back().index);

    // Ctrl on a summary cell keeps the body selection: multi-band.
    host.Click(host.Inside(GB_SUMMARY, 0), MK_CONTROL);
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 1));
    EXPECT_TRUE(host.form->IsSelected(GB_SUMMARY, 0));
    EXPECT_TRUE(host.form->GetMultiBand());
    // Ctrl on a head cell clears first.
    host.Click(host.Inside(GB_HEAD, 1), MK_CONTROL);
    EXPECT_FALSE(host.form->IsSelected(GB_BODY, 1));
    EXPECT_TRUE(host.form->IsSelected(GB_HEAD, 1));

    // Shift on the band label while a body cell is the anchor clears the
    // selection and selects only the label (the whole band).
    host.Click(host.Inside(GB_BODY, 0));
    host.Click(host.Inside(GB_SUMMARY, 0), MK_CONTROL);
    ASSERT_TRUE(host.form->IsSelected(GB_SUMMARY, 0));
    host.Click(host.Inside(GB_BODY, -1), MK_SHIFT);
    EXPECT_EQ(L"2,-1", host.Anchor());
    EXPECT_FALSE(host.form->IsSelected(GB_SUMMARY, 0));
    EXPECT_TRUE(host.form->IsBandSelected(GB_BODY));

    // Shift on a cell of the same band selects the rectangle.
    host.Click(host.Inside(GB_BODY, 1));
    host.Click(host.Inside(GB_BODY, 5), MK_SHIFT);
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 1));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 2));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 5));
    EXPECT_FALSE(host.form->IsSelected(GB_BODY, 0));

    // A right click on a selected cell keeps the selection; its menu opens
    // and is closed here.
    bool menuShown = false;
    // The popup menu runs its own message loop inside Click, which does not return until the menu
    // closes. The callback must therefore be set up before the click, or the test would hang
    // there. "#32768" is the window class of Windows menus.
    vqtest::CallLater(300, [&] {
        menuShown = vqtest::FindWindowBy({L"#32768"}) != nullptr;
        ::EndMenu();
    });
    host.Click(host.Inside(GB_BODY, 2), 0, WM_RBUTTONDOWN);
    vqtest::PumpUntil([&] { return menuShown; }, 2000);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 5));

    // Empty space below the bands clears and reports (-2, -2).
    host.Click(CPoint(300, 300));
    EXPECT_EQ(L"-2,-2", host.Anchor());
    EXPECT_EQ(0, host.form->GetSelectedCount());
    EXPECT_EQ(-2, host.notes.back().band);
    EXPECT_EQ(-2, host.notes.back().index);
}

TEST(GridCtseWindow, TheCellMenuFollowsTheSelection)
{
    LayoutHost host;
    host.Click(host.Inside(GB_COLUMNS, 0));
    host.Click(host.Inside(GB_COLUMNS, 1), MK_CONTROL);
    HMENU menu = QzGridCtseWnd::BuildPopupMenu(1006);
    host.layout.UpdatePopupMenu(menu);
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, 32771, text, 64, MF_BYCOMMAND);
    // The width offered is that of column 1, clicked last and so the anchor, and not the 60 of
    // column 0.
    EXPECT_EQ(std::wstring(L"Same Width: 80"), text);
    // GetMenuState returns all bits set for an item that does not exist, so a check for 0 proves
    // the item is both present and enabled.
    EXPECT_EQ(0u, ::GetMenuState(menu, 32771, MF_BYCOMMAND) & MF_GRAYED);
    // Edit Properties is taken out of the menu, not greyed, while two columns are selected;
    // merging (32775) stays but is greyed.
    EXPECT_EQ((UINT)-1, ::GetMenuState(menu, 32798, MF_BYCOMMAND));
    EXPECT_NE(0u, ::GetMenuState(menu, 32775, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_NE(0u, ::GetMenuState(menu, 32795, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(0u, ::GetMenuState(menu, 32793, MF_BYCOMMAND) & MF_GRAYED);
    ::DestroyMenu(menu);

    // Two body cells side by side can be merged; the anchor column is gone.
    host.Click(host.Inside(GB_BODY, 1));
    host.Click(host.Inside(GB_BODY, 2), MK_SHIFT);
    menu = QzGridCtseWnd::BuildPopupMenu(1006);
    host.layout.UpdatePopupMenu(menu);
    EXPECT_EQ(0u, ::GetMenuState(menu, 32775, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_NE(0u, ::GetMenuState(menu, 32771, MF_BYCOMMAND) & MF_GRAYED);
    ::DestroyMenu(menu);
    // The answer IDNO does not cancel the merge: cell 1 still grows from one column to two.
    host.owner.mergeAnswer = IDNO;
    host.layout.SendMessage(WM_COMMAND, 32775);
    EXPECT_EQ(2, host.form->GetCell(GB_BODY, 1)->colspan);
}

TEST(GridCtseWindow, DragsSelectColumnsAndRectangles)
{
    LayoutHost host;
    HWND w = host.layout.GetSafeHwnd();
    // All three messages are queued before any is handled, and the pump then runs them in order.
    // The release carries no button bit.
    auto drag = [&](CPoint from, CPoint to) {
        vqtest::PostMouse(w, WM_LBUTTONDOWN, from, MK_LBUTTON);
        vqtest::PostMouse(w, WM_MOUSEMOVE, to, MK_LBUTTON);
        vqtest::PostMouse(w, WM_LBUTTONUP, to, 0);
        vqtest::PumpFor(100);
    };
    // From a column header to the "COL." corner: that column and all right of it.
    drag(host.Inside(GB_COLUMNS, 1), host.Inside(GB_COLUMNS, -1));
    // The anchor moves to the last column of the range, not to the one where the drag began, and
    // the notification carries the same index.
    EXPECT_EQ(L"0,3", host.Anchor());
    EXPECT_FALSE(host.form->IsSelected(GB_COLUMNS, 0));
    for (int c = 1; c <= 3; ++c) EXPECT_TRUE(host.form->IsSelected(GB_COLUMNS, c)) << c;
    EXPECT_EQ(GNC_SELECTION, (int)host.notes.back().hdr.code);
    EXPECT_EQ(3, host.notes.back().index);

    // Over body cells: the rectangle between them.
    drag(host.Inside(GB_BODY, 1), host.Inside(GB_BODY, 5));
    // A new drag replaces the old selection, so the columns selected just before are gone as well.
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 1));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 2));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 5));
    EXPECT_FALSE(host.form->IsSelected(GB_BODY, 0));
    EXPECT_FALSE(host.form->IsSelected(GB_COLUMNS, 1));

    // What the dialogs ask.
    EXPECT_EQ(2, host.layout.GetAnchorBand());
    EXPECT_EQ(1, host.layout.GetAnchorIndex());
    EXPECT_EQ(1, host.layout.SetAnchorIndex(2));
    EXPECT_EQ(2, host.layout.GetAnchorIndex());
    // Four cells in the first body row and three in the second, since cell 4 covers two columns. A
    // band number that does not exist gives -1, not 0.
    EXPECT_EQ(7, host.layout.GetCellCount(GB_BODY));
    EXPECT_EQ(-1, host.layout.GetCellCount(5));
    EXPECT_FALSE(host.layout.IsColumnSelected(1));
    EXPECT_EQ(4, host.layout.GetColumnCount());
    // SetAnchorIndex above moved the anchor to cell 2, so it is put back before the command below
    // reports it.
    host.layout.SetAnchorIndex(1);

    // Edit Properties tells the dialog the anchor.
    host.layout.SendMessage(WM_COMMAND, 32798);
    EXPECT_EQ(GNC_EDIT_PROPERTIES, (int)host.notes.back().hdr.code);
    EXPECT_EQ(2, host.notes.back().band);
}

TEST(GridCtseWindow, NavigationKeys)
{
    LayoutHost host;
    QzGridCtseWnd& w = host.layout;
    // A return of 0 says the key is not a navigation key, 1 that it was used.
    EXPECT_EQ(0, w.OnNavigationKey('A', 0, 0));
    EXPECT_EQ(1, w.OnNavigationKey(VK_DOWN, 0, 0));  // nothing selected: the first column
    EXPECT_EQ(L"0,0", host.Anchor());
    // Selecting a column selects its body cells too, so cell 0 counts as selected although the
    // anchor is in the columns band.
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 0));

    host.Click(host.Inside(GB_BODY, 4));  // spans grid columns 1 and 2
    EXPECT_EQ(1, w.OnNavigationKey(VK_RIGHT, 0, 0));
    EXPECT_EQ(L"2,5", host.Anchor());
    EXPECT_EQ(1, w.OnNavigationKey(VK_LEFT, 0, 0));
    EXPECT_EQ(L"2,4", host.Anchor());

    host.Click(host.Inside(GB_HEAD, 1));
    // Only three rows lie below the head cell, two of the body and one of the summary, so the move
    // of six ends on the summary cell.
    EXPECT_EQ(1, w.OnNavigationKey(VK_NEXT, 0, 0));  // six rows down, over the bands, stops at the last
    EXPECT_EQ(L"3,0", host.Anchor());
    EXPECT_EQ(1, w.OnNavigationKey(VK_HOME, 0, 1));
    EXPECT_EQ(L"3,-1", host.Anchor());
    EXPECT_TRUE(host.form->IsBandSelected(GB_SUMMARY));

    // With the second argument set the selection is extended. The anchor goes 0, 1, 2 and back to
    // 1, and cell 2 stays selected: stepping back does not take cells out.
    host.Click(host.Inside(GB_BODY, 0));
    w.OnNavigationKey(VK_RIGHT, 1, 0);
    w.OnNavigationKey(VK_RIGHT, 1, 0);
    w.OnNavigationKey(VK_LEFT, 1, 0);
    EXPECT_EQ(L"2,1", host.Anchor());
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 0));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 1));
    EXPECT_TRUE(host.form->IsSelected(GB_BODY, 2));
}

TEST(GridCtseWindow, DraggingAColumnBorderSetsItsWidthAsOneStep)
{
    LayoutHost host;
    HWND w = host.layout.GetSafeHwnd();
    RECT r;
    host.layout.Geometry().GetHeaderRect(1, r);
    int column = -1;
    // One pixel inside the right edge already counts as the border. The y of 8 lies in the header
    // row.
    ASSERT_EQ(1, host.layout.HitColumnBorder(CPoint(r.right - 1, 8), column));
    EXPECT_EQ(1, column);
    const POINT from = vqtest::ClientToScreenPt(w, {r.right, 8});
    vqtest::SendMouseMove(from);
    vqtest::PumpFor(100);
    vqtest::SendMouseButton(from, true);
    // The press must have been handled before the mouse moves on, or the move would come as plain
    // hovering and not as a resize.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return host.layout.IsResizing(); }, 3000));
    const POINT to = {from.x + 25, from.y};
    vqtest::SendMouseMove(to);
    vqtest::PumpFor(150);
    vqtest::SendMouseButton(to, false);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !host.layout.IsResizing(); }, 3000));
    // The border moved 25 pixels to the right: 80 + 25 = 105. The whole drag leaves one undo step,
    // so the single Undo below returns to 80.
    EXPECT_EQ(105, host.form->GetColumn(1)->width);
    EXPECT_EQ(1, host.layout.Editor().GetUndoCount());
    bool widthSet = false, sizing = false;
    for (const GridLayoutNotify& n : host.notes) {
        if (n.hdr.code == GNC_WIDTH_SET && n.index == 1 && n.value == 105) widthSet = true;
        if (n.hdr.code == GNC_SIZING && n.index == 1) sizing = true;
    }
    EXPECT_TRUE(widthSet);
    EXPECT_TRUE(sizing);
    host.layout.Editor().Undo();
    EXPECT_EQ(80, host.form->GetColumn(1)->width);
}

TEST(GridCtseWindow, ARightFixedColumnIsSizedByItsLeftBorderAndAReleaseInPlaceChangesNothing)
{
    LayoutHost host;
    HWND w = host.layout.GetSafeHwnd();
    RECT r;
    host.layout.Geometry().GetHeaderRect(3, r);
    int column = -1;
    ASSERT_EQ(1, host.layout.HitColumnBorder(CPoint(r.left + 2, 8), column));
    EXPECT_EQ(3, column);
    // The outer edge of a right-fixed column is no handle. Only its left border sizes it, and
    // there the direction is reversed: a move of -30 turns 70 into 100.
    EXPECT_EQ(0, host.layout.HitColumnBorder(CPoint(r.right - 1, 8), column));

    auto drag = [&](int dx) {
        // The rectangle read before the first drag is used for both drags. That holds because the
        // first one ends where it began and leaves the column unchanged.
        const POINT from = vqtest::ClientToScreenPt(w, {r.left, 8});
        vqtest::SendMouseMove(from);
        vqtest::PumpFor(100);
        vqtest::SendMouseButton(from, true);
        if (!vqtest::PumpUntil([&] { return host.layout.IsResizing(); }, 3000)) return false;
        const POINT to = {from.x + dx, from.y};
        vqtest::SendMouseMove(to);
        vqtest::PumpFor(150);
        vqtest::SendMouseButton(to, false);
        const bool ended = vqtest::PumpUntil([&] { return !host.layout.IsResizing(); }, 3000);
        // The next press must not count as a double click.
        vqtest::PumpFor(::GetDoubleClickTime() + 100);
        return ended;
    };
    host.notes.clear();
    ASSERT_TRUE(drag(0));
    EXPECT_EQ(70, host.form->GetColumn(3)->width);
    EXPECT_EQ(0, host.layout.Editor().GetUndoCount());
    for (const GridLayoutNotify& n : host.notes) EXPECT_NE(GNC_WIDTH_SET, (int)n.hdr.code);
    ASSERT_TRUE(drag(-30));  // to the left widens it
    EXPECT_EQ(100, host.form->GetColumn(3)->width);
}

TEST(GridCtseWindow, TheMemoryContextCoversOnlyTheClipBox)
{
    LayoutHost host;
    HWND w = host.layout.GetSafeHwnd();
    HDC screen = ::GetDC(w);
    ::IntersectClipRect(screen, 10, 20, 40, 30);
    CDC target;
    // The context came from GetDC and must go back through ReleaseDC, so it is detached below
    // before CDC's destructor could delete it.
    target.Attach(screen);
    {
        // The inner block matters: the memory context has to end, and with it the drawing has to
        // reach the target, before the target is detached.
        CMemDC memory(&target);
        EXPECT_EQ(1, memory.IsMemory());
        const RECT& r = memory.GetRect();
        EXPECT_EQ(10, r.left);
        EXPECT_EQ(20, r.top);
        EXPECT_EQ(40, r.right);
        EXPECT_EQ(30, r.bottom);
        BITMAP bm = {};
        ::GetObjectW(::GetCurrentObject(memory.m_hDC, OBJ_BITMAP), sizeof bm, &bm);
        // The clip box from (10, 20) to (40, 30) needs a bitmap of only 30 by 10. Drawing still
        // uses window coordinates, so the fill from 0 to 200 is cut to that box.
        EXPECT_EQ(30, bm.bmWidth);
        EXPECT_EQ(10, bm.bmHeight);
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        RECT all = {0, 0, 200, 200};
        ::FillRect(memory.m_hDC, &all, red);
        ::DeleteObject(red);
    }
    target.Detach();
    ::ReleaseDC(w, screen);
    ::GdiFlush();
    vqtest::PumpFor(100);
    // Only the clip box reached the window.
    EXPECT_EQ(0xFF0000u, Probe(w, 15, 25));
    EXPECT_NE(0xFF0000u, Probe(w, 45, 25));
}

TEST(GridCtseWindow, CommandsReachTheEditorAndEmptyOnlyOurClipboardData)
{
    LayoutHost host;
    // Another program's text stays on the clipboard after Add Column.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // Three letters and the ending zero are four wide characters, 8 bytes. Once SetClipboardData
    // has succeeded the memory belongs to the system and must not be freed here.
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, 8);
    memcpy(::GlobalLock(g), L"abc", 8);
    ::GlobalUnlock(g);
    ::SetClipboardData(CF_UNICODETEXT, g);
    ::CloseClipboard();
    host.layout.SendMessage(WM_COMMAND, 32772);
    EXPECT_EQ(5, host.form->GetColumnCount());
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(host.layout.Editor().HasClipboardData());

    // Copy of a column puts our format there; Add Column then empties it.
    host.Click(host.Inside(GB_COLUMNS, 1));
    host.layout.SendMessage(WM_COMMAND, 32793);
    EXPECT_TRUE(host.layout.Editor().HasClipboardData());
    host.layout.SendMessage(WM_COMMAND, 32772);
    EXPECT_FALSE(host.layout.Editor().HasClipboardData());
    host.layout.SendMessage(WM_COMMAND, 32795);
    EXPECT_EQ(5, host.form->GetColumnCount());
}

// A second run of this program holds the clipboard open, as another
// program may for a moment, until it is released or its hold time ends.
class ClipboardHolder {
 public:
  explicit ClipboardHolder(DWORD holdMs, bool withWindow = true)
  {
      // Process id and counter make the event names unique, so a later holder, or another run of
      // the tests at the same time, does not answer to an earlier holder's events.
      const std::wstring tag = std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++s_count);
      const std::wstring opened = L"gridctse_held_" + tag, release = L"gridctse_release_" + tag;
      m_opened = ::CreateEventW(nullptr, TRUE, FALSE, opened.c_str());
      m_release = ::CreateEventW(nullptr, TRUE, FALSE, release.c_str());
      wchar_t self[MAX_PATH];
      ::GetModuleFileNameW(nullptr, self, MAX_PATH);
      // CreateProcessW may write into the command line, so it gets the string's own buffer and not
      // a constant.
      std::wstring command = L"\"" + std::wstring(self) + L"\" --hold-clipboard " + opened + L" " + release + L" " +
                             std::to_wstring(holdMs) + (withWindow ? L"" : L" nowindow");
      STARTUPINFOW si = {sizeof si};
      PROCESS_INFORMATION pi = {};
      // On failure holding stays false and the process handle null; the tests assert holding, and
      // the destructor then skips the wait.
      if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
      ::CloseHandle(pi.hThread);
      m_process = pi.hProcess;
      // Waiting for the process as well ends the wait at once if the child gives up before it
      // opens the clipboard. Only the first handle, the event, counts as holding.
      HANDLE both[2] = {m_opened, m_process};
      holding = ::WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
  }
  ~ClipboardHolder()
  {
      Release();
      if (m_process) ::CloseHandle(m_process);
      ::CloseHandle(m_opened);
      ::CloseHandle(m_release);
  }
  // Returns after the child has exited, so the clipboard is free again when the caller goes on. It
  // may be called twice, as the destructor does after an explicit release: setting the event again
  // and waiting for an ended process change nothing.
  void Release()
  {
      ::SetEvent(m_release);
      if (m_process) ::WaitForSingleObject(m_process, 20000);
  }
  bool holding = false;

 private:
  static int s_count;
  HANDLE m_opened, m_release, m_process = nullptr;
};
int ClipboardHolder::s_count = 0;

// Puts text there that is not ours, so that a test can tell whether the clipboard was emptied or
// left alone.
void PutOtherProgramsText()
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, 8);
    memcpy(::GlobalLock(g), L"abc", 8);
    ::GlobalUnlock(g);
    ::SetClipboardData(CF_UNICODETEXT, g);
    ::CloseClipboard();
}

TEST(GridCtseWindow, AClipboardHeldOpenForAMomentIsWaitedFor)
{
    PutOtherProgramsText();
    QzGridWinClipboard clipboard;
    {
        // The child lets go by itself after 150 ms, while PutText is already being called. It
        // succeeds only if it keeps trying for longer than that.
        ClipboardHolder holder(150);
        ASSERT_TRUE(holder.holding);
        EXPECT_EQ(1, clipboard.PutText(L"<columns/><clibboarded cb_ct=\"0\"/>"));
    }
    Qz_WString back;
    ASSERT_EQ(1, clipboard.GetText(back));
    EXPECT_EQ(L"<columns/><clibboarded cb_ct=\"0\"/>", W(back));
    {
        ClipboardHolder holder(150);
        EXPECT_EQ(1, clipboard.HasData());
    }
}

TEST(GridCtseWindow, AClipboardThatStaysHeldFailsTheCopyAndTheCut)
{
    PutOtherProgramsText();
    LayoutHost host;
    host.Click(host.Inside(GB_COLUMNS, 1));
    {
        // The hold of 30 seconds is far longer than a copy may wait; Release ends it early once
        // both calls have failed.
        ClipboardHolder holder(30000);
        ASSERT_TRUE(holder.holding);
        EXPECT_EQ(0, host.layout.Editor().Copy());
        host.Click(host.Inside(GB_COLUMNS, 1));
        EXPECT_EQ(0, host.layout.Editor().Cut());
        holder.Release();
    }
    // A cut that cannot reach the clipboard must leave the form alone: all 4 columns remain and no
    // undo step is recorded.
    EXPECT_EQ(4, host.form->GetColumnCount());
    EXPECT_EQ(0, host.layout.Editor().GetUndoCount());
    // The other program's text was not emptied away.
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(host.layout.Editor().HasClipboardData());
}

TEST(GridCtseWindow, ACopyDoesNotWriteIntoAClipboardThatAnotherProgramHoldsWithoutAWindow)
{
    PutOtherProgramsText();
    QzGridWinClipboard clipboard;
    {
        // When the clipboard is opened without a window, Windows reports no window as its opener,
        // which looks the same as nobody holding it. A copy must therefore go by whether its own
        // open succeeded.
        ClipboardHolder holder(30000, false);
        ASSERT_TRUE(holder.holding);
        EXPECT_EQ(0, clipboard.PutText(L"<columns/><clibboarded cb_ct=\"0\"/>"));
        holder.Release();
    }
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(clipboard.HasData());
}

// The clipboard between two processes: this program copies, a second run
// of it pastes and writes what it got.

TEST(GridCtseWindow, CopiedColumnsPasteInAnotherProcess)
{
    LayoutHost host;
    host.Click(host.Inside(GB_COLUMNS, 2));
    ASSERT_EQ(1, host.layout.Editor().Copy());
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t out[MAX_PATH];
    ::GetTempPathW(MAX_PATH, out);
    // An older file of that name is deleted first, so a child that writes nothing cannot pass with
    // the result of an earlier run.
    wcscat(out, L"gridctse_paste.txt");
    ::DeleteFileW(out);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --paste-into \"" + out + L"\"";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Messages are pumped during the wait, so this process can still answer a request about the
    // clipboard it has filled.
    ASSERT_TRUE(vqtest::PumpUntil([&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 20000));
    // 9 is none of the codes that PasteIntoFile returns, so an exit code that could not be read
    // shows up as a failure.
    DWORD code = 9;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    EXPECT_EQ(0u, code);
    FILE* f = _wfopen(out, L"rb");
    ASSERT_TRUE(f);
    // The buffer is zeroed and at most 2047 of its 2048 characters are read, so the text is always
    // terminated.
    wchar_t text[2048] = {};
    fread(text, 2, 2047, f);
    fclose(f);
    // What the same paste gives here, from the text on the clipboard.
    Qz_WString onClipboard;
    QzGridWinClipboard shared;
    ASSERT_EQ(1, shared.GetText(onClipboard));
    // The same text is pasted once more through a clipboard in memory. Equal results show that
    // passing between processes changed nothing.
    MemoryClipboard local;
    local.PutText(onClipboard);
    EXPECT_EQ(PastedText(&local), std::wstring(text));
    // The target has columns 0 to 2 and no head. The pasted column becomes column 3, so its head
    // cell moves from col 2 to col 3 and the head band appears with it.
    EXPECT_NE(std::wstring::npos, std::wstring(text).find(L"<head><cell col=\"3\" text=\"Two\"/></head>"));
}

}  // namespace

// The second process of the clipboard test pastes into this format.
std::wstring PastedText(QzGridClipboardPort* clipboard)
{
    auto form = FormatFrom(L"<columns><col width=\"80\"/><col width=\"80\"/><col width=\"80\"/></columns>"
                           L"<body><cell col=\"0\"/><cell col=\"1\"/><cell col=\"2\" text=\"p\"/></body>");
    ScriptedOwner owner;
    QzGridCtseEditor editor(&owner, clipboard);
    editor.SetForm(form.get());
    editor.SetComponentWidth(420);
    // An empty text stands for both no data of our format and a failed paste; PasteIntoFile turns
    // it into exit code 2.
    if (!editor.HasClipboardData() || !editor.Paste()) return L"";
    return FormatText(*form);
}

int PasteIntoFile(const wchar_t* path)
{
    QzGridWinClipboard clipboard;
    const std::wstring text = PastedText(&clipboard);
    if (text.empty()) return 2;
    // Binary mode keeps the wide characters as they are, with no line end translation and no byte
    // order mark, which is how the test reads them back.
    FILE* f = _wfopen(path, L"wb");
    if (!f) return 3;
    fwrite(text.c_str(), 2, text.size(), f);
    fclose(f);
    return 0;
}

// The second run of the clipboard holder: opens the clipboard, says so and
// keeps it open until it is released or the hold time ends.
int HoldClipboard(const wchar_t* opened, const wchar_t* release, DWORD holdMs, bool withWindow)
{
    // Each event is opened with just the right it needs: one is set here, the other only waited
    // for. Both were created by the parent before it started this process.
    HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, opened);
    HANDLE done = ::OpenEventW(SYNCHRONIZE, FALSE, release);
    // A message-only window is enough to be the clipboard's opener and shows nothing on the
    // screen. Without it the clipboard is opened for no window at all.
    HWND window =
        withWindow ? ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr) : nullptr;
    // Any failure ends the process before the event is set, and the parent, which also waits for
    // the process, then sees that nothing is held.
    if (!held || !done || (withWindow && !window) || !::OpenClipboard(window)) return 2;
    ::SetEvent(held);
    ::WaitForSingleObject(done, holdMs);
    ::CloseClipboard();
    if (window) ::DestroyWindow(window);
    return 0;
}

int main(int argc, char** argv)
{
    // Keeps Windows from showing an error box after a crash, which would block an unattended run
    // or leave a parent waiting for its child.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    int wargc = 0;
    // The arguments are taken from the wide command line, since the path and the event names are
    // used as wide strings.
    wchar_t** wargv = ::CommandLineToArgvW(::GetCommandLineW(), &wargc);
    if (wargc == 3 && wcscmp(wargv[1], L"--paste-into") == 0) return PasteIntoFile(wargv[2]);
    // The number of arguments carries the choice: five words mean the clipboard is opened with a
    // window, and a sixth, whatever it says, means without one. Both helper modes return before
    // the test framework starts.
    if ((wargc == 5 || wargc == 6) && wcscmp(wargv[1], L"--hold-clipboard") == 0)
        return HoldClipboard(wargv[2], wargv[3], _wtoi(wargv[4]), wargc == 5);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
