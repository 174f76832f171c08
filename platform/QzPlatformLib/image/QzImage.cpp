// Project images: decoding an image's bytes to a bitmap, and the image
// block of the image list.
#include "qz/QzImage.h"

#include <ole2.h>
#include <olectl.h>

namespace {
// The first two bytes of the image block. Behind them each item stands as three length-prefixed
// chunks (id, name, bytes), and the last four bytes hold the item count, so an empty list takes 6
// bytes. GetSaveBuffer writes this layout and SetStream reads it; change both together.
const unsigned char kTag[2] = {0x54, 0x00};

// A bitmap of a packed DIB (header, colour table, bits).
HBITMAP FromPackedDib(const char* data, int len)
{
    if (len < (int)sizeof(BITMAPINFOHEADER)) return nullptr;
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)data;
    if (h->biSize < sizeof(BITMAPINFOHEADER) || (int)h->biSize > len || h->biWidth <= 0 || h->biHeight == 0)
        return nullptr;
    // A zero biClrUsed means a full colour table when a pixel has 8 bits or fewer: 1 << 8 gives
    // 256 entries. Deeper pixels then have no table.
    int colors = h->biClrUsed ? (int)h->biClrUsed : (h->biBitCount <= 8 ? 1 << h->biBitCount : 0);
    // With the plain 40-byte header, BI_BITFIELDS puts three colour masks between header and
    // pixels; the longer headers hold the masks themselves.
    int masks = h->biCompression == BI_BITFIELDS && h->biSize == sizeof(BITMAPINFOHEADER) ? 3 : 0;
    long long offset = (long long)h->biSize + 4LL * (colors + masks);
    // Each pixel row is padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 +
    // 31) / 32 = 4, so 16 bytes.
    long long stride = ((long long)h->biWidth * h->biBitCount + 31) / 32 * 4;
    long long need = offset + stride * (h->biHeight < 0 ? -(long long)h->biHeight : h->biHeight);
    if (h->biCompression == BI_RGB && need > len) return nullptr;
    if (offset > len) return nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP bmp = CreateDIBitmap(dc, h, CBM_INIT, data + offset, (const BITMAPINFO*)data, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return bmp;
}

HBITMAP FromBmpFile(const char* data, int len)
{
    if (len < (int)sizeof(BITMAPFILEHEADER)) return nullptr;
    // The pixel offset in the file header is not read; the pixels are expected straight behind the
    // header and colour table.
    return FromPackedDib(data + sizeof(BITMAPFILEHEADER), len - (int)sizeof(BITMAPFILEHEADER));
}

// GIF, JPEG, ICO and the rest through the system's picture loader; the
// picture is drawn into a bitmap of its own size.
HBITMAP FromPicture(const char* data, int len)
{
    // CreateStreamOnHGlobal needs movable memory. Its TRUE argument hands the memory to the
    // stream, whose release frees it, so GlobalFree is called only when no stream was made.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)len);
    if (!mem) return nullptr;
    memcpy(GlobalLock(mem), data, (size_t)len);
    GlobalUnlock(mem);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
        GlobalFree(mem);
        return nullptr;
    }
    IPicture* pic = nullptr;
    HRESULT hr = OleLoadPicture(stream, len, FALSE, IID_IPicture, (void**)&pic);
    stream->Release();
    if (FAILED(hr) || !pic) return nullptr;
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    HDC screen = GetDC(nullptr);
    // Picture sizes come in hundredths of a millimetre, 2540 to the inch: 5080 at 96 dots per inch
    // gives 192 pixels.
    int w = MulDiv(hw, GetDeviceCaps(screen, LOGPIXELSX), 2540);
    int h = MulDiv(hh, GetDeviceCaps(screen, LOGPIXELSY), 2540);
    HBITMAP bmp = nullptr;
    if (w > 0 && h > 0) {
        bmp = CreateCompatibleBitmap(screen, w, h);
        HDC mem2 = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(mem2, bmp);
        RECT all = {0, 0, w, h};
        FillRect(mem2, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        // A picture's y axis points up, so the source starts at hh and runs by -hh; without that
        // the image would come out upside down.
        pic->Render(mem2, 0, 0, w, h, 0, hh, hw, -hh, nullptr);
        SelectObject(mem2, old);
        DeleteDC(mem2);
    }
    ReleaseDC(nullptr, screen);
    pic->Release();
    return bmp;
}

void PutU32(Qz_Buffer& out, UINT v)
{
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
    out.Append(b, 4);
}

bool GetU32(const char* data, int len, int& pos, UINT& v)
{
    if (pos < 0 || len - pos < 4) return false;
    const unsigned char* p = (const unsigned char*)data + pos;
    v = (UINT)p[0] | ((UINT)p[1] << 8) | ((UINT)p[2] << 16) | ((UINT)p[3] << 24);
    pos += 4;
    return true;
}

// A u32 length and that many bytes.
bool GetChunk(const char* data, int len, int& pos, const char*& bytes, int& n)
{
    UINT size;
    // Comparing as unsigned refuses a length such as 0xFFFFFFFF, which as an int would be -1. The
    // chunk's pointer leads into data, so it is good only as long as data is.
    if (!GetU32(data, len, pos, size) || size > (UINT)(len - pos)) return false;
    bytes = data + pos;
    n = (int)size;
    pos += n;
    return true;
}

void PutText(Qz_Buffer& out, const Qz_WString& text)
{
    Qz_AString a;
    text.ToAString(a, 0);
    PutU32(out, (UINT)a.GetLength());
    out.Append(a.GetString(), a.GetLength());
}
}  // namespace

Qz_ImageItem::Qz_ImageItem() : m_bDIB(0) {}
Qz_ImageItem::Qz_ImageItem(const wchar_t* id, const wchar_t* name, const Qz_Buffer& bytes)
    : m_strID(id), m_strName(name), m_bytes(bytes), m_bDIB(0)
{
}

Qz_WString Qz_ImageItem::GetExt() const
{
    int dot = m_strName.ReverseFind(L'.');
    return dot >= 0 ? m_strName.Mid(dot + 1) : m_strName;
}

// The order of the tests matters: m_bDIB decides first, then the BM mark, then a known header
// size, and the rest goes to the picture loader. The caller owns the returned bitmap; null means
// the bytes could not be decoded.
HBITMAP Qz_ImageItem::CreateBitmap() const
{
    const char* data = m_bytes.GetData();
    int len = m_bytes.GetLength();
    if (len < 4) return nullptr;
    if (m_bDIB) return FromPackedDib(data, len);
    if (data[0] == 'B' && data[1] == 'M') return FromBmpFile(data, len);
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)data;
    if (len >= (int)sizeof(BITMAPINFOHEADER) && (h->biSize == 40 || h->biSize == 108 || h->biSize == 124))
        return FromPackedDib(data, len);
    return FromPicture(data, len);
}

// ---------------------------------------------------------------------------

Qz_ImageItemList::Qz_ImageItemList() {}
Qz_ImageItemList::Qz_ImageItemList(const Qz_ImageItemList& other) { *this = other; }
Qz_ImageItemList& Qz_ImageItemList::operator=(const Qz_ImageItemList& other)
{
    // Without this test Clear would delete the very items to be copied.
    if (this == &other) return *this;
    Clear();
    for (int i = 0; i < other.Count(); ++i) m_items.Add(new Qz_ImageItem(*other.GetAt(i)));
    return *this;
}
Qz_ImageItemList::~Qz_ImageItemList() { Clear(); }

Qz_ImageItem* Qz_ImageItemList::GetAt(int i) const { return (Qz_ImageItem*)m_items.GetItem(i); }

Qz_ImageItem* Qz_ImageItemList::GetItem(const wchar_t* id) const
{
    for (int i = 0; i < m_items.Count(); ++i)
        if (GetAt(i)->GetID().CompareNoCase(id) == 0) return GetAt(i);
    return nullptr;
}

// An id already present, whatever the case of its letters, keeps its position and gets the new
// content; otherwise a copy of the item is added.
int Qz_ImageItemList::Add(const Qz_ImageItem& item)
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (GetAt(i)->GetID().CompareNoCase(item.GetID()) == 0) {
            *GetAt(i) = item;
            return i;
        }
    }
    return m_items.Add(new Qz_ImageItem(item));
}

int Qz_ImageItemList::Remove(const wchar_t* id)
{
    for (int i = 0; i < m_items.Count(); ++i) {
        if (GetAt(i)->GetID().CompareNoCase(id) == 0) {
            delete GetAt(i);
            m_items.Delete(i);
            return 1;
        }
    }
    return 0;
}

void Qz_ImageItemList::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) delete GetAt(i);
    m_items.Clear();
}

// Returns the number of items read, or -1. The old items go first, so a refused block leaves the
// list empty, not as it was.
int Qz_ImageItemList::SetStream(const Qz_Buffer& block)
{
    Clear();
    Qz_Buffer plain;
    if (Qz_Compress::IsCompressBuffer(block)) {
        if (Qz_Compress::Decode(block, plain) != 0) return -1;
    } else {
        plain = block;
    }
    const char* data = plain.GetData();
    int len = plain.GetLength();
    if (len < 6 || memcmp(data, kTag, 2) != 0) return -1;
    int countPos = len - 4;
    UINT count;
    if (!GetU32(data, len, countPos, count)) return -1;
    int pos = 2;
    int end = len - 4;
    for (UINT k = 0; k < count; ++k) {
        const char *id, *name, *bytes;
        int idLen, nameLen, n;
        if (!GetChunk(data, end, pos, id, idLen) || !GetChunk(data, end, pos, name, nameLen) ||
            !GetChunk(data, end, pos, bytes, n)) {
            Clear();
            return -1;
        }
        Qz_ImageItem item(Qz_WString(id, idLen, 0), Qz_WString(name, nameLen, 0), Qz_Buffer(bytes, n));
        m_items.Add(new Qz_ImageItem(item));
    }
    // Bytes left over between the last chunk and the count do not fit the layout, so the whole
    // block is refused.
    if (pos != end) {
        Clear();
        return -1;
    }
    return Count();
}

Qz_Buffer Qz_ImageItemList::GetSaveBuffer(int compress) const
{
    Qz_Buffer out;
    out.Append(kTag, 2);
    for (int i = 0; i < Count(); ++i) {
        const Qz_ImageItem* item = GetAt(i);
        PutText(out, item->GetID());
        PutText(out, item->GetName());
        PutU32(out, (UINT)item->GetSaveBuffer().GetLength());
        out.Append(item->GetSaveBuffer().GetData(), item->GetSaveBuffer().GetLength());
    }
    PutU32(out, (UINT)Count());
    if (compress) {
        Qz_Buffer packed;
        // If packing fails, the plain block is returned; SetStream takes both forms, since it
        // tests for compression itself.
        if (Qz_Compress::Encode(out, packed, Qz_Compress::QZ_COMPRESS_FILES) == 0) return packed;
    }
    return out;
}
