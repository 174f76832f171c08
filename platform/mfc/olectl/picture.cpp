// CPictureHolder: an OLE picture object over a bitmap (or empty), its
// dispatch interface and drawing.
#include "mfclayer/olectl.h"

CPictureHolder::~CPictureHolder() {
  if (m_pPict) m_pPict->Release();
}

BOOL CPictureHolder::CreateEmpty() {
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof(desc);
  desc.picType = PICTYPE_NONE;
  LPPICTURE picture = nullptr;
  HRESULT hr = ::OleCreatePictureIndirect(&desc, IID_IPicture, FALSE, (void**)&picture);
  if (FAILED(hr)) {
    AfxThrowOleException(hr);
    return FALSE;
  }
  // The old picture is released only after the new one exists, so a failure leaves the holder as
  // it was.
  if (m_pPict) m_pPict->Release();
  m_pPict = picture;
  return TRUE;
}

BOOL CPictureHolder::CreateFromBitmap(HBITMAP bitmap, HPALETTE palette, BOOL transferOwnership) {
  // Without a bitmap the palette and the ownership flag are ignored.
  if (!bitmap) return CreateEmpty();
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof(desc);
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bitmap;
  desc.bmp.hpal = palette;
  LPPICTURE picture = nullptr;
  // With transferOwnership TRUE the picture destroys the bitmap and palette itself; otherwise the
  // caller must keep both alive as long as the picture uses them.
  HRESULT hr = ::OleCreatePictureIndirect(&desc, IID_IPicture, transferOwnership, (void**)&picture);
  if (FAILED(hr)) {
    AfxTrace(L"a picture could not be made of a bitmap (0x%08lX)\n", (unsigned long)hr);
    AfxThrowOleException(hr);
    return FALSE;
  }
  if (m_pPict) m_pPict->Release();
  m_pPict = picture;
  return TRUE;
}

BOOL CPictureHolder::CreateFromBitmap(CBitmap* bitmap, CPalette* palette, BOOL transferOwnership) {
  HBITMAP hBitmap = bitmap ? (HBITMAP)bitmap->GetSafeHandle() : nullptr;
  HPALETTE hPalette = palette ? (HPALETTE)palette->GetSafeHandle() : nullptr;
  // On failure the wrappers stay attached and keep their handles.
  if (!CreateFromBitmap(hBitmap, hPalette, transferOwnership)) return FALSE;
  // The picture owns the handles now: the wrappers let go of them.
  if (transferOwnership) {
    if (bitmap) bitmap->Detach();
    if (palette) palette->Detach();
  }
  return TRUE;
}

// Tells a holder without a picture object (PICTYPE_UNINITIALIZED) from one made by CreateEmpty
// (PICTYPE_NONE).
short CPictureHolder::GetType() const {
  short type = PICTYPE_UNINITIALIZED;
  if (m_pPict) m_pPict->get_Type(&type);
  return type;
}

// The query adds a reference, which the caller must release; the answer is null when there is no
// picture.
LPPICTUREDISP CPictureHolder::GetPictureDispatch() const {
  LPPICTUREDISP disp = nullptr;
  if (m_pPict) m_pPict->QueryInterface(IID_IPictureDisp, (void**)&disp);
  return disp;
}

void CPictureHolder::SetPictureDispatch(LPPICTUREDISP picture) {
  LPPICTURE p = nullptr;
  // Querying before the release below lets the holder be given its own picture again. A null
  // argument leaves it without one.
  if (picture) picture->QueryInterface(IID_IPicture, (void**)&p);
  if (m_pPict) m_pPict->Release();
  m_pPict = p;
}

// Draws the whole picture stretched to rcRender. With a height of 2540 the source starts at y 2540
// and extends by -2540, so its top edge lands at the top of the target.
void CPictureHolder::Render(CDC* dc, const CRect& rcRender, const CRect& rcWBounds) {
  if (!m_pPict || !dc) return;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  m_pPict->get_Width(&width);
  m_pPict->get_Height(&height);
  RECT bounds = rcWBounds;
  // The source rectangle runs bottom-up in HIMETRIC.
  m_pPict->Render(dc->GetSafeHdc(), rcRender.left, rcRender.top, rcRender.Width(), rcRender.Height(), 0, height,
                  width, -height, &bounds);
}
