// The component image dialog driven from inside its modal loop, and the
// picture holder over packed bitmaps and OLE-read files.
#include <gtest/gtest.h>

#include "CDlgComponentSelImage.h"

#include <VqTestSupport.h>
#include <commctrl.h>
#include <cstring>
#include <vector>

#include "CExternPicture.h"
#include "NxdComponentImages.h"

namespace {

vqtest::WindowQuery ImageDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Select component image";
  return q;
}

// Standard images of the program, and two user images.
struct Images {
  NxdComponentImages images;
  Images() {
    EXPECT_TRUE(images.LoadStandard(AfxGetInstanceHandle(), 173, RGB(0, 255, 0)));
    images.LoadUserIcons(L"");  // an empty "UserIcon"
    // Copies of two standard images serve as user images, so that with N standard ones the numbers
    // N and N + 1 exist as well.
    images.AddUserIcon(images.GetStandardIcon(3));
    images.AddUserIcon(images.GetStandardIcon(4));
  }
};

// Items are matched by the number in lParam, because the list index is not the image number: the
// first item carries number 1. If no item has the number, the selection stays as it was and
// nothing reports it.
void SelectItemOfNumber(HWND dialog, int number) {
  HWND list = ::GetDlgItem(dialog, IDC_COMP_IMAGE_LIST);
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    ListView_GetItem(list, &item);
    if (item.lParam == number) ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

TEST(ComponentImageDialog, OffersEveryImageButThePointerAndMapsUserImages) {
  Images fx;
  const int n = fx.images.GetStandardCount();
  // A standard image comes back as its own number, a user image as 10000 plus its place among the
  // user images: N gives 10000, N + 1 gives 10001.
  struct Case {
    int number, result;
  } cases[] = {{14, 14}, {n + 1, 10001}, {n, 10000}};
  for (const Case& c : cases) {
    CDlgComponentSelImage dialog(nullptr, &fx.images);
    int items = 0, firstNumber = -1;
    bool stayedOpen = false;
    // The callback runs inside DoModal's message loop and writes to locals by reference, so their
    // values are checked after DoModal has returned.
    vqtest::DialogDriver driver(ImageDialog(), [&](HWND w) {
      HWND list = ::GetDlgItem(w, IDC_COMP_IMAGE_LIST);
      items = ListView_GetItemCount(list);
      LVITEMW item = {};
      item.mask = LVIF_PARAM;
      ListView_GetItem(list, &item);
      firstNumber = (int)item.lParam;
      ::SendMessageW(w, WM_COMMAND, IDOK, 0);  // nothing selected: nothing happens
      // The OK above is sent, not posted, so it has been handled by the time the window is looked
      // at. The final OK is posted, which lets this callback return before the dialog closes.
      stayedOpen = ::IsWindowVisible(w) != FALSE;
      SelectItemOfNumber(w, c.number);
      ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(driver.TimedOut());
    // The standard images 0 to N - 1 without number 0 make N - 1 items, and the two user images
    // bring that to N + 1.
    EXPECT_EQ(items, n + 1) << "numbers 1 to N + 1";
    EXPECT_EQ(firstNumber, 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.m_nImage, c.result);
  }
}

// Stands in for the icon picker during a test. It is passed as a plain function and can hold no
// state of its own, so the answer lies in static members that are set before the dialog runs. On a
// refusal it returns FALSE and leaves both outputs untouched.
struct PickerAnswer {
  static BOOL choose;
  static CString file;
  static int index;
  static BOOL Pick(HWND, CString& f, int& i) {
    if (choose) {
      f = file;
      i = index;
    }
    return choose;
  }
};
BOOL PickerAnswer::choose = FALSE;
CString PickerAnswer::file;
int PickerAnswer::index = 0;

TEST(ComponentImageDialog, SelectFromOtherAddsAndRecordsAUserImage) {
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  CString shell32 = CString(system) + L"\\shell32.dll";
  CDlgComponentSelImage::SetIconPicker(PickerAnswer::Pick);
  // The rows are a picked icon, a cancelled picker, and a picked icon with no root element to
  // record it under. With two user images before the call, the first row expects 10002; the other
  // two expect -1.
  struct Case {
    BOOL choose;
    bool root;
    int result;  // relative to 10000 + the user count before; -1 none
    bool recorded;
  } cases[] = {{TRUE, true, 0, true}, {FALSE, true, -1, false}, {TRUE, false, -1, false}};
  for (const Case& c : cases) {
    Images fx;
    // Without its root element the document has no place for an "image" entry, which is what the
    // third row needs.
    if (!c.root) fx.images.GetUserIconDoc().GetRootList().RemoveAll();
    const int before = fx.images.GetUserCount();
    PickerAnswer::choose = c.choose;
    PickerAnswer::file = shell32;
    PickerAnswer::index = 4;
    CDlgComponentSelImage dialog(nullptr, &fx.images);
    // The last 12 characters are the backslash and the 11 of the file name, so the check does not
    // depend on where the system folder is or on letter case.
    EXPECT_STREQ(dialog.m_strIconFile.Right(12).MakeLower(), L"\\shell32.dll");
    // One command is enough: the dialog closes itself after the picker returns, and no OK is
    // posted here.
    vqtest::DialogDriver driver(ImageDialog(), [&](HWND w) { ::PostMessageW(w, WM_COMMAND, IDC_COMP_IMAGE_OTHER, 0); });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "closes with OK in either case";
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(dialog.m_nImage, c.result < 0 ? -1 : 10000 + before + c.result);
    Qz_DOMElement* root = fx.images.GetUserIconRoot();
    // The root is null when the list was emptied; image then stays null too, which the third row
    // expects.
    Qz_DOMElement* image = root ? root->GetChildElement(L"image") : nullptr;
    EXPECT_EQ(image != nullptr, c.recorded);
    if (image) {
      EXPECT_STREQ(image->GetAttrItemNN(L"orgFilePath"), shell32);
      EXPECT_STREQ(image->GetAttrItemNN(L"orgIconIdx"), L"4");
      // The new index counts from 0, so an icon added behind the existing ones has the former
      // count as its index.
      EXPECT_EQ(image->GetAttrItemNN(L"newIndex").ToInteger(), before);
    }
    // the icon stays among the user images even when it is not recorded
    EXPECT_EQ(fx.images.GetUserCount(), before + (c.choose ? 1 : 0));
  }
  // The picker is set for the class, not for one dialog, so it has to be taken out for later
  // tests. The checks above are EXPECTs, which do not leave the test, so a failed one still gets
  // here.
  CDlgComponentSelImage::SetIconPicker(nullptr);
}

// A packed bitmap of 2 x 2 pixels, 24 bits: teal, red / red, teal.
std::vector<BYTE> PackedDib(DWORD sizeImage, LONG width = 2, WORD bits = 24, DWORD headerSize = 40) {
  BITMAPINFOHEADER h = {};
  h.biSize = headerSize;
  h.biWidth = width;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biSizeImage = sizeImage;
  std::vector<BYTE> data((BYTE*)&h, (BYTE*)&h + sizeof h);
  const BYTE row[8] = {128, 128, 0, 0, 0, 255, 0, 0};  // BGR teal, BGR red, padding
  // Two pixels take 6 bytes and a bitmap row is padded to a multiple of 4, hence 8 a row. The
  // result is 40 + 16 = 56 bytes whatever size, width or depth the header claims, which is how the
  // bad headers are made.
  for (int y = 0; y < 2; ++y) data.insert(data.end(), row, row + 8);
  return data;
}

TEST(ExternPicture, PackedBitmapHeadersAreCheckedAgainstTheBuffer) {
  struct Case {
    std::vector<BYTE> data;
    BOOL ok;
    // The image size reported by the check, 16 or 0 as the header states it; compared for accepted
    // buffers only.
    int bits;
  } cases[] = {
      {PackedDib(16), TRUE, 16},
      {PackedDib(0), TRUE, 0},
      {PackedDib(17), FALSE, 0},          // beyond the buffer after the header
      {PackedDib(4000000000u), FALSE, 0},  // far beyond it
      {PackedDib(16, 2, 7), FALSE, 0},    // no such depth
      {PackedDib(16, 2, 24, 9000), FALSE, 0},
      {PackedDib(16, -2), FALSE, 0},
      {std::vector<BYTE>(20, 0), FALSE, 0},  // shorter than a header
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    // -1 is none of the expected values, so an output that was not written shows up.
    int header = -1, bits = -1;
    EXPECT_EQ(GetPackedDibBits(cases[i].data.data(), (int)cases[i].data.size(), &header, &bits), cases[i].ok) << i;
    if (cases[i].ok) {
      EXPECT_EQ(header, 40) << i;
      EXPECT_EQ(bits, cases[i].bits) << i;
    }
    // Loading has to accept and refuse the same buffers as the check on its own, here without a
    // device context.
    CExternPicture picture;
    EXPECT_EQ(picture.Load(cases[i].data.data(), (int)cases[i].data.size(), TRUE, nullptr), cases[i].ok) << i;
  }
  // The stated 16 bytes do lie within the buffer, but a row of one pixel is 3 bytes padded to 4,
  // and two rows make 8. The stated size must fit the dimensions as well as the buffer.
  std::vector<BYTE> narrow = PackedDib(16, 1);  // 1 x 2 pixels need 8 bytes, not 16
  int header = 0, bits = 0;
  EXPECT_FALSE(GetPackedDibBits(narrow.data(), (int)narrow.size(), &header, &bits));
}

COLORREF PixelAfterDraw(CExternPicture& picture, int x, int y) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is made from the screen's context because a new memory context holds a monochrome
  // bitmap, and one compatible with that would lose the colours.
  HBITMAP target = ::CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = ::SelectObject(dc, target);
  RECT all = {0, 0, 8, 8};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  // The target is white beforehand, so a transparent pixel reads as white. Stretching 2 x 2 pixels
  // to 8 x 8 makes each a block of 4 x 4.
  picture.Draw(dc, 0, 0, 8, 8);
  COLORREF c = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteObject(target);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return c;
}

TEST(ExternPicture, PackedBitmapDrawsWithTealTransparent) {
  HDC screen = ::GetDC(nullptr);
  std::vector<BYTE> data = PackedDib(16);
  CExternPicture picture;
  ASSERT_TRUE(picture.Load(data.data(), (int)data.size(), TRUE, screen));
  int w = 0, h = 0;
  picture.GetSize(screen, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // bottom-up: the first row is the bottom one; teal on the left
  EXPECT_EQ(PixelAfterDraw(picture, 1, 6), RGB(255, 255, 255));
  // Point (6, 6) lies in the lower right block, the second pixel of the first stored row, which is
  // red.
  EXPECT_EQ(PixelAfterDraw(picture, 6, 6), RGB(255, 0, 0));
  // an image size of 0 copies no bits: all black, nothing teal
  std::vector<BYTE> blank = PackedDib(0);
  // Loaded over the first picture without a Clear; the black pixel shows that the earlier image is
  // gone.
  ASSERT_TRUE(picture.Load(blank.data(), (int)blank.size(), TRUE, screen));
  EXPECT_EQ(PixelAfterDraw(picture, 1, 6), RGB(0, 0, 0));
  picture.Clear();
  EXPECT_TRUE(picture.IsEmpty());
  EXPECT_FALSE(picture.Draw(screen, 0, 0, 4, 4));
  ::ReleaseDC(nullptr, screen);
}

TEST(ExternPicture, OleReadsFilesAndReportsTheirPixelSize) {
  // a BMP file of 5 x 3 pixels, and a GIF of 1 x 1
  std::vector<BYTE> dib = PackedDib(0, 5);
  BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)dib.data();
  h->biHeight = 3;
  // Drops the 16 pixel bytes and keeps the header. The insert after it may move the buffer, so h
  // must not be used from there on.
  dib.resize(40);
  // Five pixels take 15 bytes, padded to 16, for three rows: 48 bytes.
  dib.insert(dib.end(), 16 * 3, 0x80);
  BITMAPFILEHEADER fh = {};
  fh.bfType = 0x4D42;
  // The pixels start after both headers, at 14 + 40 = 54; the whole file has 54 + 48 = 102 bytes.
  fh.bfOffBits = sizeof fh + 40;
  fh.bfSize = (DWORD)(sizeof fh + dib.size());
  std::vector<BYTE> bmp((BYTE*)&fh, (BYTE*)&fh + sizeof fh);
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  const BYTE gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, '!', 0xf9, 4, 1,
                      0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  struct Case {
    const BYTE* data;
    int size;
    BOOL ok;
    int w, h;
  } cases[] = {{bmp.data(), (int)bmp.size(), TRUE, 5, 3}, {gif, (int)sizeof gif, TRUE, 1, 1}, {gif, 10, FALSE, 0, 0}};
  HDC screen = ::GetDC(nullptr);
  CExternPicture picture;
  for (const Case& c : cases) {
    EXPECT_EQ(picture.Load(c.data, c.size, FALSE, screen), c.ok) << c.size;
    int w = -1, h = -1;
    // The size is reported as 0 x 0, with success, even after a failed load. The cut GIF comes
    // last on the same picture, so this also shows that the image loaded before it does not
    // remain.
    EXPECT_TRUE(picture.GetSize(screen, &w, &h));
    EXPECT_EQ(w, c.w) << c.size;
    EXPECT_EQ(h, c.h) << c.size;
    EXPECT_EQ(picture.Draw(screen, 0, 0, 4, 4), c.ok) << c.size;
  }
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
