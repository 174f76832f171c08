// Project images: the fixture's resource block and the form's compressed
// Images block, bitmaps from BMP bytes, writing the block back, and blocks
// that are cut or damaged.

#include <string>

#include "model_test_support.h"

#include <gtest/gtest.h>
#include "qz/QzPlatformUtil.h"

using namespace qztest;

namespace {
// The result of ReadFile is not passed on; the first test asserts the length of what it gets
// instead.
Qz_Buffer ReadBytes(const std::wstring& path)
{
    Qz_Buffer b;
    Qz_File::ReadFile(path.c_str(), b);
    return b;
}

SIZE BitmapSize(HBITMAP bmp)
{
    // Zeroed first, so a handle GetObjectW rejects gives 0 by 0 and not stray values.
    BITMAP bm = {};
    GetObjectW(bmp, sizeof(bm), &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// The colour of the middle pixel.
COLORREF MiddlePixel(HBITMAP bmp)
{
    SIZE s = BitmapSize(bmp);
    HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap can be selected into one device context at a time. The old object is put back
    // before the context is deleted, which leaves the caller free to select or delete the bitmap.
    HGDIOBJ old = SelectObject(dc, bmp);
    // Integer division keeps the point inside the bitmap: a width of 24 reads column 12, a width
    // of 1 reads column 0.
    COLORREF c = GetPixel(dc, s.cx / 2, s.cy / 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}
}  // namespace

TEST(Images, ResourceBlockReadsAndWritesBack)
{
    Qz_Buffer block = ReadBytes(FixturePath(L"res\\images.res"));
    ASSERT_GT(block.GetLength(), 0);
    Qz_ImageItemList list;
    // SetStream answers the number of images read, or -1 for a block it refuses.
    ASSERT_EQ(list.SetStream(block), 2);
    Qz_ImageItem* logo = list.GetItem(L"LOGO");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(std::wstring(logo->GetName()), L"bmp");
    EXPECT_EQ(std::wstring(logo->GetExt()), L"bmp");
    HBITMAP bmp = logo->CreateBitmap();
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(BitmapSize(bmp).cx, 24);
    EXPECT_EQ(MiddlePixel(bmp), RGB(255, 0, 0));
    // The bitmap belongs to the caller, who has to delete it.
    DeleteObject(bmp);
    // Without compression the block comes back byte for byte as the file holds it.
    EXPECT_TRUE(list.GetSaveBuffer(0) == block);
    // The compressed form reads the same.
    Qz_Buffer packed = list.GetSaveBuffer(1);
    EXPECT_TRUE(Qz_Compress::IsCompressBuffer(packed));
    Qz_ImageItemList again;
    EXPECT_EQ(again.SetStream(packed), 2);
    // The unpacked blocks are compared, so the test does not depend on the exact bytes the
    // compression yields.
    EXPECT_TRUE(again.GetSaveBuffer(0) == block);
}

TEST(Images, FormImagesElementHoldsTheCompressedBlock)
{
    Qz_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(ReadBytes(FixturePath(L"forms\\main.xml"))));
    Qz_DOMElement* outer = doc.FindTagRecurs(L"Images");
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->GetChildElementCount(), 1);
    Qz_AString text;
    // The block is base64 text in a CDATA section of the inner element. It is decoded first and
    // then handed to SetStream still compressed.
    outer->GetChildElement(0)->GetCDataText().ToAString(text, 0);
    Qz_Buffer packed;
    ASSERT_GT(packed.DecodeBase64(text), 0);
    Qz_ImageItemList list;
    ASSERT_EQ(list.SetStream(packed), 2);
    Qz_ImageItem* dot = list.GetAt(1);
    EXPECT_EQ(std::wstring(dot->GetID()), L"Dot");
    EXPECT_EQ(std::wstring(dot->GetName()), L"dot.bmp");
    EXPECT_EQ(std::wstring(dot->GetExt()), L"bmp");
    HBITMAP bmp = dot->CreateBitmap();
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(BitmapSize(bmp).cy, 8);
    EXPECT_EQ(MiddlePixel(bmp), RGB(0, 0, 255));
    DeleteObject(bmp);
}

TEST(Images, BadBlocksLeaveTheListEmpty)
{
    Qz_Buffer block = ReadBytes(FixturePath(L"res\\images.res"));
    Qz_ImageItemList list;
    // The cuts range from a single byte to a block that lacks just its last one. The same list is
    // used throughout and has to be empty after each refusal.
    for (int cut : {1, 10, block.GetLength() / 2, block.GetLength() - 1}) {
        Qz_Buffer part(block.GetData(), cut);
        EXPECT_EQ(list.SetStream(part), -1) << cut;
        EXPECT_EQ(list.Count(), 0);
    }
    // Works on a copy with its first byte altered. ReleaseBuffer is told the length, since binary
    // data may hold zero bytes.
    Qz_Buffer wrongTag(block);
    wrongTag.GetBuffer(block.GetLength())[0] = 'X';
    wrongTag.ReleaseBuffer(block.GetLength());
    EXPECT_EQ(list.SetStream(wrongTag), -1);
    // An image whose bytes are no picture gives no bitmap.
    Qz_ImageItem junk(L"j", L"j.gif", Qz_Buffer("GIF89a-not-really", 17));
    // The bytes start with a GIF signature but hold no image, and the answer is null.
    EXPECT_EQ(junk.CreateBitmap(), nullptr);
    // Ids are unique without regard to case.
    list.Add(Qz_ImageItem(L"A", L"a.bmp", Qz_Buffer("1", 1)));
    // Adding an id that is already there replaces the item: the count stays 1 and the name is the
    // later b.bmp. Remove ignores case as well.
    list.Add(Qz_ImageItem(L"a", L"b.bmp", Qz_Buffer("2", 1)));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(std::wstring(list.GetAt(0)->GetName()), L"b.bmp");
    EXPECT_EQ(list.Remove(L"A"), 1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(Images, PicturesThroughTheSystemLoader)
{
    // A GIF of one red pixel (palette red, black).
    static const unsigned char kGif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0,
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    Qz_ImageItem gif(L"g", L"red.gif", Qz_Buffer(kGif, sizeof(kGif)));
    HBITMAP bmp = gif.CreateBitmap();
    ASSERT_NE(bmp, nullptr);
    SIZE s = BitmapSize(bmp);
    // The size is only bounded from below; the colour is what the test pins down.
    EXPECT_GE(s.cx, 1);
    EXPECT_GE(s.cy, 1);
    EXPECT_EQ(MiddlePixel(bmp), RGB(255, 0, 0));
    DeleteObject(bmp);
}

TEST(Images, TransparentBitmapsKeepTheBackgroundUnderTheKeyColour)
{
    // A 2 by 1 bitmap: magenta (the key), then blue.
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen, because a new memory context holds a monochrome bitmap and
    // would yield monochrome ones.
    HBITMAP src = CreateCompatibleBitmap(screen, 2, 1);
    HBITMAP dst = CreateCompatibleBitmap(screen, 4, 2);
    ReleaseDC(nullptr, screen);
    HDC s = CreateCompatibleDC(nullptr);
    HGDIOBJ oldS = SelectObject(s, src);
    SetPixel(s, 0, 0, RGB(255, 0, 255));
    SetPixel(s, 1, 0, RGB(0, 0, 255));
    // Deselected before the drawing calls, so that they can select the bitmap into a context of
    // their own.
    SelectObject(s, oldS);
    DeleteDC(s);
    HDC d = CreateCompatibleDC(nullptr);
    HGDIOBJ oldD = SelectObject(d, dst);
    RECT all = {0, 0, 4, 2};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(d, &all, green);
    DeleteObject(green);
    // Drawn at x = 1, the two source pixels fall on columns 1 and 2: the key colour leaves the
    // green at 1, and blue lands on 2.
    DrawTransparentBitmap(d, src, 1, 0, RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(d, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(d, 2, 0), RGB(0, 0, 255));
    RECT big = {0, 0, 4, 2};
    // Stretched from 2 by 1 to 4 by 2, each source pixel covers two columns and both rows. Columns
    // 0 and 1 keep the green, columns 2 and 3 turn blue; the second row is read because the first
    // call did not draw there.
    DrawStrechTransparentBitmap(d, src, big, RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(d, 0, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(d, 3, 1), RGB(0, 0, 255));
    SelectObject(d, oldD);
    DeleteDC(d);
    DeleteObject(src);
    DeleteObject(dst);
}

TEST(Images, ContainersMakeBitmapsOfProjectImages)
{
    // Declared before the form that is given its address, so it is destroyed after the form.
    FixtureGlobal global;
    Qz_MainForm form;
    form.Init(&global, nullptr);
    HBITMAP bmp = form.CreateBitmap(L"logo");
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(BitmapSize(bmp).cx, 24);
    // Handed back through the form that made it, not through DeleteObject.
    form.DestroyBitmap(bmp);
    // An id that no image has gives null.
    EXPECT_EQ(form.CreateBitmap(L"nothing"), nullptr);
}
