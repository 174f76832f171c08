// The owner-drawn menus' check boxes and entry images, drawn into bitmaps:
// a dot for radio-style entries, a check mark for the others, an entry's
// image in its box (embossed when the entry is disabled).
#include <gtest/gtest.h>
#include <mfclayer.h>

#include <vector>

#include "CMenuEx.h"
#include "QzMenuExLayout.h"

namespace {

struct Bitmap {
  Bitmap(int w, int h) {
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, w, h};
    HBRUSH b = ::CreateSolidBrush(RGB(1, 2, 3));
    ::FillRect(dc, &all, b);
    ::DeleteObject(b);
  }
  ~Bitmap() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
  int Count(const RECT& r, COLORREF c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
    return n;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

DRAWITEMSTRUCT DrawRequest(CMenuEx& menu, int position, HDC dc, RECT r, UINT state) {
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

// Two 16 x 15 images side by side: a red and a blue square on the mask
// colour, 3 pixels in.
HBITMAP TwoImageStrip(COLORREF mask) {
  Bitmap b(32, 15);
  RECT all = {0, 0, 32, 15}, red = {3, 3, 13, 12}, blue = {19, 3, 29, 12};
  struct {
    RECT r;
    COLORREF c;
  } fills[] = {{all, mask}, {red, RGB(255, 0, 0)}, {blue, RGB(0, 0, 255)}};
  for (const auto& f : fills) {
    HBRUSH brush = ::CreateSolidBrush(f.c);
    ::FillRect(b.dc, &f.r, brush);
    ::DeleteObject(brush);
  }
  ::SelectObject(b.dc, b.old);
  HBITMAP strip = b.bitmap;
  b.bitmap = ::CreateCompatibleBitmap(b.dc, 1, 1);  // the strip outlives the canvas
  b.old = ::SelectObject(b.dc, b.bitmap);
  return strip;
}

}  // namespace

// A checked entry in radio style (CheckMenuRadioItem, or a checked-state
// bitmap as the framework gives radio entries) shows a filled dot; any other
// checked entry the check mark.
TEST(SimulatorMenuExChecks, RadioEntriesShowADotOthersACheckMark) {
  CMenuEx menu;
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 400, L"&One");
  menu.AddItem(0, 401, L"&Two");
  menu.AddItem(0, 402, L"&Three");
  ASSERT_TRUE(::CheckMenuRadioItem(menu.m_hMenu, 400, 401, 400, MF_BYCOMMAND));
  HBITMAP dot = ::CreateBitmap(8, 8, 1, 1, nullptr);
  ASSERT_TRUE(::SetMenuItemBitmaps(menu.m_hMenu, 401, MF_BYCOMMAND, nullptr, dot));
  ::CheckMenuItem(menu.m_hMenu, 402, MF_BYCOMMAND | MF_CHECKED);
  const COLORREF ink = ::GetSysColor(COLOR_MENUTEXT);
  struct Case {
    int position;
    bool radio;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    Bitmap canvas(200, 19);
    const RECT item = {0, 0, 200, 19};
    DRAWITEMSTRUCT d = DrawRequest(menu, c.position, canvas.dc, item, ODS_CHECKED);
    menu.DrawItem(&d);
    const RECT box = QzPlaceMenuEntry(item, true).imageBox;
    const RECT dotRect = QzMenuRadioDot(box);
    const int inDot = canvas.Count(dotRect, ink);
    // The check mark's first stroke starts 4 in from the box's corner, left
    // of where the dot lies.
    const COLORREF markStart = canvas.At(box.left + 4, box.top + 6);
    if (c.radio) {
      EXPECT_GE(inDot, 20) << c.position << ": no filled dot";
      EXPECT_NE(ink, markStart) << c.position << ": a check mark beside the dot";
    } else {
      EXPECT_EQ(ink, markStart) << c.position << ": no check mark";
      EXPECT_LT(inDot, 12) << c.position << ": a dot where the check mark is";
    }
  }
  ::DeleteObject(dot);
}

// Images by command: the entries with those ids (the sub-menu's too) get
// them, drawn in the image box without their mask colour; a disabled entry's
// image is embossed (no colour of its own); an entry without one shows
// none; the strip itself is left as it was.
TEST(SimulatorMenuExImages, EntriesTakeTheirImagesByCommand) {
  const COLORREF mask = RGB(192, 192, 192), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  HBITMAP strip = TwoImageStrip(mask);
  CMenuEx menu;
  ASSERT_TRUE(menu.NewPopup());
  menu.AddItem(0, 500, L"&Red");
  menu.AddItem(0, 501, L"&Blue");
  menu.AddItem(0, 502, L"&Plain");
  CMenuEx* sub = menu.AddSubMenu(0, L"&More");
  ASSERT_NE(nullptr, sub);
  sub->AddItem(0, 501, L"Blue again");
  EXPECT_EQ(3, menu.SetEntryImages(strip, {500, 501}, mask));
  EXPECT_EQ(0, menu.RecordAt(0)->imageSource);
  EXPECT_EQ(1, menu.RecordAt(1)->imageSource);
  EXPECT_EQ(-1, menu.RecordAt(2)->imageIndex);
  EXPECT_EQ(1, sub->RecordAt(0)->imageSource);

  const RECT item = {0, 0, 200, 19};
  const RECT box = QzPlaceMenuEntry(item, false).imageBox;
  struct Case {
    CMenuEx* menu;
    int position;
    UINT state;
    COLORREF colour;  // of the image, or 0 for none expected
    bool drawn;       // something besides the menu colour in the box
  } cases[] = {
      {&menu, 0, 0, red, true},
      {&menu, 1, 0, blue, true},
      {sub, 0, 0, blue, true},
      {&menu, 1, ODS_GRAYED, 0, true},
      {&menu, 2, 0, 0, false},
  };
  const COLORREF back = ::GetSysColor(COLOR_MENU);
  for (const Case& c : cases) {
    Bitmap canvas(200, 19);
    DRAWITEMSTRUCT d = DrawRequest(*c.menu, c.position, canvas.dc, item, c.state);
    c.menu->DrawItem(&d);
    const int area = (box.right - box.left) * (box.bottom - box.top);
    const int plain = canvas.Count(box, back);
    EXPECT_EQ(0, canvas.Count(box, mask)) << c.position << ": the mask colour was drawn";
    if (c.colour) EXPECT_GE(canvas.Count(box, c.colour), 60) << c.position << " " << c.state;
    if (!c.colour) {
      EXPECT_EQ(0, canvas.Count(box, red) + canvas.Count(box, blue)) << c.position << " " << c.state;
    }
    if (c.drawn) EXPECT_LT(plain, area) << c.position << ": nothing drawn in the image box";
    else EXPECT_EQ(area, plain) << c.position << ": an image where none was given";
  }
  // The strip keeps its mask colour (the menu took a copy).
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, strip);
  EXPECT_EQ(mask, ::GetPixel(dc, 0, 0));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(strip);
  EXPECT_EQ(0, menu.SetEntryImages(nullptr, {500}, mask));
}
