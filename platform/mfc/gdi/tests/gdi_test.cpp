// Device contexts with the virtual output set, GDI objects and their
// temporaries, owner-drawn menu routing and image lists.
#include <gtest/gtest.h>
#include <mfclayer.h>
#include <mfclayer/wnd.h>
#include <VqTestSupport.h>
#include <string>
#include <vector>

namespace {

// Exercises the layer's GDI and menu wrappers against real Windows handles and checks the results
// through recorded calls, pixels read back and object identity. The fixture registers one window
// class before each test and purges the temporary wrappers afterwards. Recording subclasses of CDC
// and CMenu note each virtual call they receive, so a test can compare the list with the calls it
// expected. Pixel tests draw into a 32 x 32 memory context, whose bitmap must be deselected before
// it is deleted.
const wchar_t kClass[] = L"VqMfcGdiTests";

// SetUp calls this before each test of the fixture, so the same name goes to AfxRegisterClass
// repeatedly and the result is not looked at.
void RegisterClassOnce() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  // Windows accepts a system colour index plus one in place of a brush handle; the one keeps index
  // 0 distinct from a null brush.
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  AfxRegisterClass(&wc);
}

// Records the text output that passes through it, then draws it.
class CRecordingDC : public CDC {
 public:
  std::vector<std::wstring> texts;
  BOOL TextOut(int x, int y, LPCWSTR text, int count) override {
    // The text is taken by length because a caller of TextOut need not end it with a null.
    texts.push_back(L"TextOut " + std::wstring(text, count));
    // The qualified call runs the base version directly; an unqualified one would dispatch back to
    // this override without end.
    return CDC::TextOut(x, y, text, count);
  }
  int DrawText(LPCWSTR text, int count, LPRECT r, UINT format) override {
    // A negative count means null-terminated text, so the length is used only when it is zero or
    // more.
    texts.push_back(L"DrawText " + (count < 0 ? std::wstring(text) : std::wstring(text, count)));
    return CDC::DrawText(text, count, r, format);
  }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCWSTR text, UINT count, LPINT widths) override {
    texts.push_back(L"ExtTextOut " + std::wstring(text, count));
    return CDC::ExtTextOut(x, y, options, r, text, count, widths);
  }
};

// Paints through whatever context it is given.
class CPaintingWnd : public CWnd {
 public:
  // Borrowed from the test and never freed here; null makes OnPaint draw straight into its own
  // paint context.
  CRecordingDC* recorder = nullptr;
  int paints = 0;

  // Takes a CDC pointer so that each call dispatches virtually. It also keeps the CString
  // overloads in reach, which the overrides in CRecordingDC would hide if called on that type.
  static void Draw(CDC* dc) {
    dc->TextOut(5, 5, CString(L"Hello"));
    CRect r(5, 30, 200, 60);
    dc->DrawText(CString(L"Centred"), &r, DT_CENTER | DT_SINGLELINE);
    dc->ExtTextOut(5, 70, 0, nullptr, CString(L"Ext"), nullptr);
  }

 protected:
  afx_msg void OnPaint() {
    // CPaintDC begins the paint and ends it when the scope closes, which validates the window so
    // that WM_PAINT stops coming.
    CPaintDC dc(this);
    paints++;
    if (recorder) {
      // The recorder borrows the paint handle for both output and attribute queries; ownership
      // stays with dc.
      recorder->m_hDC = recorder->m_hAttribDC = dc.m_hDC;
      Draw(recorder);
      // Both handles are cleared before dc ends the paint, so the recorder, which outlives this
      // call, is not left with a dead handle.
      recorder->m_hDC = recorder->m_hAttribDC = nullptr;
    } else {
      Draw(&dc);
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintingWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class Gdi : public ::testing::Test {
 protected:
  void SetUp() override { RegisterClassOnce(); }
  // Temporaries made by FromHandle or SelectObject would otherwise carry over into the next test.
  void TearDown() override { AfxDeleteTempMaps(); }
};

// A paint drawn through the CString overloads must arrive at the overrides of a derived context
// that only borrows the paint handle.
TEST_F(Gdi, DerivedContextReceivesTheOutputOfAPaint) {
  CPaintingWnd wnd;
  CRecordingDC recorder;
  wnd.recorder = &recorder;
  ASSERT_TRUE(wnd.CreateEx(0, kClass, L"paint", WS_POPUP | WS_VISIBLE, 0, 0, 240, 120, nullptr, nullptr));
  wnd.Invalidate();
  wnd.UpdateWindow();
  // UpdateWindow normally delivers WM_PAINT at once; the pump gives a late paint up to 3000 ms.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return wnd.paints > 0; }, 3000));
  // The comparison is exact, so it also demands a single paint: a second one would append three
  // more entries.
  EXPECT_EQ((std::vector<std::wstring>{L"TextOut Hello", L"DrawText Centred", L"ExtTextOut Ext"}), recorder.texts);
  wnd.DestroyWindow();
}

// A memory context over a 32 x 32 bitmap.
struct MemoryDC {
  CDC dc;
  CBitmap bitmap;
  // The bitmap that was selected before, needed by the destructor. It may be a temporary wrapper,
  // so the temporary maps must not be purged while a MemoryDC is alive.
  CBitmap* old = nullptr;
  MemoryDC() {
    CClientDC screen(nullptr);
    dc.CreateCompatibleDC(&screen);
    // The bitmap is made from the screen because a new memory context holds a monochrome bitmap,
    // and one compatible with that would have no colours.
    bitmap.CreateCompatibleBitmap(&screen, 32, 32);
    old = dc.SelectObject(&bitmap);
  }
  // This body runs before the members are destroyed, so the bitmap is out of the context by the
  // time its own destructor deletes it.
  ~MemoryDC() { dc.SelectObject(old); }
};

TEST_F(Gdi, FillsAndFramesPaintTheRightPixels) {
  MemoryDC m;
  // An unusual colour, different from the fill, shows whether FillSolidRect puts the old
  // background colour back.
  m.dc.SetBkColor(RGB(1, 2, 3));
  m.dc.FillSolidRect(0, 0, 32, 32, RGB(255, 255, 255));
  EXPECT_EQ(RGB(1, 2, 3), m.dc.GetBkColor());  // the background colour is kept
  // Right and bottom are exclusive: the rectangle from 4 to 20 has its last column and row at 19.
  // The corner (19,4) lies on both the top and the right edge and is expected in the second
  // colour.
  m.dc.Draw3dRect(CRect(4, 4, 20, 20), RGB(255, 0, 0), RGB(0, 0, 255));
  struct Case {
    int x, y;
    COLORREF color;
  } cases[] = {
      {4, 4, RGB(255, 0, 0)},   {10, 4, RGB(255, 0, 0)}, {4, 10, RGB(255, 0, 0)},  // top and left
      {19, 10, RGB(0, 0, 255)}, {10, 19, RGB(0, 0, 255)}, {19, 19, RGB(0, 0, 255)},  // right and bottom
      {19, 4, RGB(0, 0, 255)},  {10, 10, RGB(255, 255, 255)}, {2, 2, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color, m.dc.GetPixel(c.x, c.y)) << c.x << "," << c.y;
}

// Covers pens, fonts and brushes: what SelectObject returns must have the class of the object put
// in, and must be good for restoring the context.
TEST_F(Gdi, SelectObjectAnswersThePreviousObjectOfItsClass) {
  MemoryDC m;
  CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
  CGdiObject* first = m.dc.SelectObject(&red);
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CPen)));  // the stock pen, as a temporary
  EXPECT_EQ(&red, m.dc.SelectObject(&blue));          // a permanent object answers itself
  // The first pen goes back before red and blue are destroyed, since GDI objects should not be
  // deleted while selected. The cast picks the pen overload.
  m.dc.SelectObject((CPen*)first);

  CFont font;
  // The size is in tenths of a point, so 100 asks for 10 points.
  ASSERT_TRUE(font.CreatePointFont(100, L"Tahoma"));
  LOGFONTW lf{};
  font.GetLogFont(&lf);
  // A negative lfHeight gives character height rather than cell height; 10 points at 96 dpi is
  // about -13.
  EXPECT_LT(lf.lfHeight, 0);
  CFont* oldFont = m.dc.SelectObject(&font);
  EXPECT_TRUE(oldFont->IsKindOf(RUNTIME_CLASS(CFont)));
  m.dc.SelectObject(oldFont);

  CBrush brush(RGB(0, 255, 0));
  CBrush* oldBrush = m.dc.SelectObject(&brush);
  EXPECT_TRUE(oldBrush->IsKindOf(RUNTIME_CLASS(CBrush)));
  m.dc.SelectObject(oldBrush);
  // The handle alone carries no C++ type, so FromHandle has to find the wrapper class from the
  // kind of GDI object.
  EXPECT_TRUE(CGdiObject::FromHandle(::GetStockObject(WHITE_BRUSH))->IsKindOf(RUNTIME_CLASS(CBrush)));

  // Null objects answer null handles.
  CPen* none = nullptr;
  EXPECT_EQ(nullptr, none->GetSafeHandle());
  CDC* noDC = nullptr;
  EXPECT_EQ(nullptr, noDC->GetSafeHdc());
}

TEST_F(Gdi, RegionsCombineAndHitTest) {
  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateEllipticRgn(5, 5, 25, 25);
  // CombineRgn writes into an existing region, so the target needs a handle first, even an empty
  // one.
  both.CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(ERROR, both.CombineRgn(&a, &b, RGN_OR));
  // (1,1) lies only in the rectangle and (15,15) is the centre of the ellipse. (24,2) is outside
  // both but inside their common bounding box, so a mere box test would fail.
  EXPECT_TRUE(both.PtInRegion(1, 1));
  EXPECT_TRUE(both.PtInRegion(15, 15));
  EXPECT_FALSE(both.PtInRegion(24, 2));
  // Inside this triangle x + y stays below 20: (2,2) gives 4 and is in, (18,18) gives 36 and is
  // out.
  POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
  CRgn poly;
  ASSERT_TRUE(poly.CreatePolygonRgn(tri, 3, ALTERNATE));
  EXPECT_TRUE(poly.PtInRegion(2, 2));
  EXPECT_FALSE(poly.PtInRegion(18, 18));
}

TEST_F(Gdi, ImageListsAddDrawAndMapHandles) {
  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
  EXPECT_EQ(0, list.Add(::LoadIconW(nullptr, IDI_APPLICATION)));
  EXPECT_EQ(1, list.GetImageCount());
  // A list created through its wrapper is found again as the very same object.
  EXPECT_EQ(&list, CImageList::FromHandle(list.m_hImageList));
  // Made with the plain API, so no permanent wrapper knows it, and the test must destroy it
  // itself.
  HIMAGELIST foreign = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
  CImageList* temp = CImageList::FromHandle(foreign);
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(nullptr, CImageList::FromHandlePermanent(foreign));
  AfxDeleteTempMaps();
  EXPECT_EQ(0, ImageList_GetImageCount(foreign));  // still alive after its temporary went
  ImageList_Destroy(foreign);

  MemoryDC m;
  m.dc.FillSolidRect(0, 0, 32, 32, RGB(255, 255, 255));
  EXPECT_TRUE(list.Draw(&m.dc, 0, CPoint(0, 0), ILD_NORMAL));
  bool changed = false;
  // The icon's look depends on the system, so one pixel that is no longer white is enough and ends
  // both loops.
  for (int x = 0; x < 16 && !changed; x++)
    for (int y = 0; y < 16 && !changed; y++) changed = m.dc.GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(changed);
}

TEST_F(Gdi, BitmapsAndImageListsLoadThroughTheResourceChain) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(300));
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  EXPECT_EQ(32, bm.bmWidth);
  EXPECT_EQ(16, bm.bmHeight);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(301));

  CImageList list;
  // Cells are 16 wide and the bitmap is 32, which gives 32 / 16 = 2 images.
  ASSERT_TRUE(list.Create(300, 16, 1, RGB(255, 0, 255)));
  EXPECT_EQ(2, list.GetImageCount());
  MemoryDC m;
  m.dc.FillSolidRect(0, 0, 32, 32, RGB(255, 255, 255));
  list.Draw(&m.dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
  EXPECT_EQ(RGB(255, 255, 255), m.dc.GetPixel(0, 0));  // the mask colour stays transparent
  EXPECT_EQ(RGB(0, 0, 255), m.dc.GetPixel(8, 8));      // the second image is blue
  CImageList none;
  EXPECT_FALSE(none.Create(301, 16, 1, RGB(255, 0, 255)));
}

TEST_F(Gdi, MenusLoadThroughTheResourceChain) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(400));
  EXPECT_EQ(&menu, CMenu::FromHandlePermanent(menu.m_hMenu));
  // The submenu handle belongs to the loaded menu; this wrapper only refers to it and must not be
  // kept past a purge of temporaries.
  CMenu* edit = menu.GetSubMenu(0);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(edit->m_hMenu));  // a temporary
  EXPECT_EQ(2u, edit->GetMenuItemCount());
  CString text;
  edit->GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(CString(L"&Paste\tCtrl+V"), text);
  EXPECT_EQ(57634u, edit->GetMenuItemID(0));
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(401));
}

// Every member of the virtual output set reaches a derived context.
class CCountingDC : public CDC {
 public:
  std::vector<std::string> calls;
  // The method is const but has to record, and the cast is sound because the test's object is not
  // itself const.
  BOOL PtVisible(int, int) const override { const_cast<CCountingDC*>(this)->calls.push_back("PtVisible"); return TRUE; }
  BOOL RectVisible(LPCRECT) const override { const_cast<CCountingDC*>(this)->calls.push_back("RectVisible"); return TRUE; }
  BOOL TextOut(int, int, LPCWSTR, int) override { calls.push_back("TextOut"); return TRUE; }
  BOOL ExtTextOut(int, int, UINT, LPCRECT, LPCWSTR, UINT, LPINT) override { calls.push_back("ExtTextOut"); return TRUE; }
  CSize TabbedTextOut(int, int, LPCWSTR, int, int, LPINT, int) override { calls.push_back("TabbedTextOut"); return CSize(0, 0); }
  int DrawText(LPCWSTR, int, LPRECT, UINT) override { calls.push_back("DrawText"); return 0; }
  int DrawTextEx(LPWSTR, int, LPRECT, UINT, LPDRAWTEXTPARAMS) override { calls.push_back("DrawTextEx"); return 0; }
  // None of these overrides calls the base, so null brushes, callbacks and an unattached context
  // do no harm.
  BOOL GrayString(CBrush*, BOOL(CALLBACK*)(HDC, LPARAM, int), LPARAM, int, int, int, int, int) override {
    calls.push_back("GrayString");
    return TRUE;
  }
  int Escape(int, int, LPCSTR, LPVOID) override { calls.push_back("Escape"); return 0; }
};

TEST_F(Gdi, TheVirtualOutputSetIsReachedThroughTheBase) {
  CCountingDC counting;
  // Calls through the base type reach the convenience overloads, which must forward to the virtual
  // forms overridden above.
  CDC* dc = &counting;
  CRect r(0, 0, 10, 10);
  CString text(L"t");
  dc->PtVisible(CPoint(1, 1));
  dc->RectVisible(&r);
  dc->TextOut(0, 0, text);
  dc->ExtTextOut(0, 0, 0, &r, text, nullptr);
  dc->TabbedTextOut(0, 0, text, 0, nullptr, 0);
  dc->DrawText(text, &r, 0);
  dc->DrawTextEx(text, &r, 0, nullptr);
  dc->GrayString(nullptr, nullptr, 0, 0, 0, 0, 0, 0);
  dc->Escape(0, 0, nullptr, nullptr);
  // Exact order and number matter: an overload that passed through a second virtual would add an
  // entry and fail.
  EXPECT_EQ((std::vector<std::string>{"PtVisible", "RectVisible", "TextOut", "ExtTextOut", "TabbedTextOut", "DrawText",
                                      "DrawTextEx", "GrayString", "Escape"}),
            counting.calls);
}

// ---------------------------------------------------------------------------
// Owner-drawn menu items

class COwnerMenu : public CMenu {
 public:
  std::vector<std::wstring> calls;
  void DrawItem(LPDRAWITEMSTRUCT dis) override { calls.push_back(L"draw " + std::to_wstring(dis->itemID)); }
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    calls.push_back(L"measure " + std::to_wstring(mis->itemID));
    // The size goes back through the caller's structure, where the test reads the width of 80
    // after the message returns.
    mis->itemWidth = 80;
    mis->itemHeight = 20;
  }
};

// Checks that owner-draw messages sent to a window end in the right COwnerMenu, first through the
// window's menu bar and then through a popup announced beforehand.
TEST_F(Gdi, OwnerDrawnMenuItemsReachTheirPermanentMenu) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, kClass, L"menus", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  CMenu bar;
  COwnerMenu file, context;
  ASSERT_TRUE(bar.CreateMenu());
  ASSERT_TRUE(file.CreatePopupMenu());
  ASSERT_TRUE(context.CreatePopupMenu());
  // For an owner-drawn item the last argument is item data, not text; the 1 here reappears as the
  // final field of the measure structure below.
  file.AppendMenu(MF_OWNERDRAW, 501, (LPCWSTR)(ULONG_PTR)1);
  context.AppendMenu(MF_OWNERDRAW, 601, (LPCWSTR)(ULONG_PTR)2);
  bar.AppendMenu(MF_POPUP, (UINT_PTR)file.m_hMenu, L"File");
  wnd.SetMenu(&bar);

  // From the window's menu.
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, 501, 0, 0, 1};
  // WM_MEASUREITEM names only the item, not its menu, so item 501 has to be looked up beneath the
  // window's bar.
  EXPECT_TRUE(::SendMessageW(wnd.m_hWnd, WM_MEASUREITEM, 0, (LPARAM)&mis));
  EXPECT_EQ(std::vector<std::wstring>{L"measure 501"}, file.calls);
  EXPECT_EQ(80u, mis.itemWidth);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = 501;
  // For menus, hwndItem carries the menu handle, which is why it is cast.
  dis.hwndItem = (HWND)file.m_hMenu;
  ::SendMessageW(wnd.m_hWnd, WM_DRAWITEM, 0, (LPARAM)&dis);
  EXPECT_EQ((std::vector<std::wstring>{L"measure 501", L"draw 501"}), file.calls);

  // From the popup being tracked, recorded at WM_INITMENUPOPUP.
  ::SendMessageW(wnd.m_hWnd, WM_INITMENUPOPUP, (WPARAM)context.m_hMenu, 0);
  // Item 601 is not in the bar, so only the popup message just sent can lead to its menu.
  MEASUREITEMSTRUCT mis2{ODT_MENU, 0, 601, 0, 0, 2};
  ::SendMessageW(wnd.m_hWnd, WM_MEASUREITEM, 0, (LPARAM)&mis2);
  EXPECT_EQ(std::vector<std::wstring>{L"measure 601"}, context.calls);

  // Windows destroys a menu still attached to a window, and a popup still attached to its bar.
  // Detaching both first leaves each handle to its own wrapper.
  wnd.SetMenu(nullptr);
  bar.RemoveMenu(0, MF_BYPOSITION);
  wnd.DestroyWindow();
}

}  // namespace
