// One picture loaded from memory: a packed device-independent bitmap, or any
// picture format that OLE reads (GIF, JPEG, BMP files, icons ...). It draws
// itself into a rectangle and reports its natural size.
#pragma once
#include <mfclayer.h>
#include <ocidl.h>

// Where the bits of a packed bitmap (header, colour table, bits) lie: FALSE
// when the header does not fit the buffer, is not a plain bitmap header, or
// its image size is larger than the bits the buffer holds after the header
// and colour table or than its width, height and depth need. The bits are
// the last *bitsSize bytes of the data (0 for an image size of 0).
BOOL GetPackedDibBits(const BYTE* data, int size, int* headerBytes, int* bitsSize);

class CExternPicture {
 public:
  CExternPicture();
  virtual ~CExternPicture();

  // Loads data (a packed bitmap when bitmap is set); the previous picture
  // is cleared first. FALSE leaves the holder empty.
  BOOL Load(const BYTE* data, int size, BOOL bitmap, HDC dc);
  // FALSE when the holder is empty (or the picture does not render).
  BOOL Draw(HDC dc, int x, int y, int width, int height);
  // The natural size in pixels (0 x 0 when empty); answers TRUE.
  BOOL GetSize(HDC dc, int* width, int* height);
  void Clear();
  BOOL IsEmpty() const { return !m_pPicture && !m_hBitmap; }

 private:
  CExternPicture(const CExternPicture&) = delete;
  CExternPicture& operator=(const CExternPicture&) = delete;
  BOOL LoadPackedDib(const BYTE* data, int size, HDC dc);
  BOOL LoadOlePicture(const BYTE* data, int size);
  IPicture* m_pPicture;
  HBITMAP m_hBitmap;
};
