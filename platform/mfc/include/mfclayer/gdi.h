// Device contexts, GDI objects, menus and image lists of the framework layer.
// Each wrapper holds one handle. FromHandle answers the permanent object of a
// handle, or a temporary one that lives until the next idle time of the
// outermost message loop.
#pragma once
#include "export.h"
#include "object.h"
#include "cstring.h"
#include "geometry.h"
#include <commctrl.h>

// These forward declarations let a signature name a class before its body appears:
// CFont::CreatePointFont takes a CDC pointer, for example, while CDC is defined further down.
class CWnd;
class CGdiObject;
class CPen;
class CBrush;
class CFont;
class CBitmap;
class CRgn;
class CPalette;
class CDC;
class CMenu;
class CImageList;

// Null-safe handle reads. They are functions outside the classes so that a call
// through a null object pointer answers null (the compiler may assume that
// `this` is never null inside a member).
AFX_API HGDIOBJ AFXAPI AfxGetSafeGdiHandle(const CGdiObject* object);
// The class members GetSafeHdc and operator HDC both go through this function, so the null rule
// for contexts has one home. It concerns the output handle; m_hAttribDC is read directly where it
// is needed.
AFX_API HDC AFXAPI AfxGetSafeHdc(const CDC* dc);
AFX_API HMENU AFXAPI AfxGetSafeHmenu(const CMenu* menu);
AFX_API HIMAGELIST AFXAPI AfxGetSafeImageList(const CImageList* list);

// ---------------------------------------------------------------------------
// GDI objects

class AFX_API CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  // Null means that no GDI object is held. Inline members such as GetObject and OffsetRgn pass
  // this field straight to GDI, so they need a created or attached object first.
  HGDIOBJ m_hObject = nullptr;

  CGdiObject() = default;
  virtual ~CGdiObject();
  // Copying is deleted because two wrappers with the same handle would both believe that they hold
  // it, and deleting through one would leave the other with a dead handle.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // The implicit conversion lets a wrapper stand where a GDI function expects a handle. Ownership
  // does not move with it; Detach is the call that gives the handle up.
  operator HGDIOBJ() const { return AfxGetSafeGdiHandle(this); }
  HGDIOBJ GetSafeHandle() const { return AfxGetSafeGdiHandle(this); }

  // Answers the permanent object of the handle, else a temporary of the class
  // that fits the object type (CPen, CBrush, CFont, CBitmap, CRgn, CPalette).
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  // Pointers to temporary objects obtained from FromHandle must not be kept past this call. Store
  // the raw handle instead and ask FromHandle again when it is needed.
  static void PASCAL DeleteTempMap();
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();

  // Answers the number of bytes stored, or 0 on failure, so the size passed must match the kind of
  // object held. With a null buffer GDI answers the size it would need.
  int GetObject(int count, LPVOID buffer) const { return ::GetObjectW(m_hObject, count, buffer); }
  // The leading :: is required: inside the class the plain name finds this member, which takes no
  // argument, and not the GDI function.
  UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
  // Stock objects belong to the system. The wrapper attaches one like a created handle, but the
  // system keeps it alive for the other users of the same handle.
  BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
  // For a palette this makes the next RealizePalette map its entries afresh, as if it had not been
  // realized before.
  BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
};

// The typed wrappers add no fields to CGdiObject. They follow one pattern: a creation call hands
// its new handle to Attach, and the caller gets the result of Attach.
class AFX_API CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  // A constructor cannot answer the BOOL of CreatePen, so code that must know whether the pen
  // exists has to look at the handle afterwards.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  // The downcast is not checked at run time. It relies on the handle really being a pen, since the
  // base FromHandle chooses the class of a temporary by the object type.
  static CPen* PASCAL FromHandle(HPEN h) { return (CPen*)CGdiObject::FromHandle(h); }
  operator HPEN() const { return (HPEN)GetSafeHandle(); }
  // The :: selects the GDI function; without it the call would resolve to this member and recurse
  // with a mismatched result. A width of 0 gives a line one pixel wide whatever the mapping mode.
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  BOOL CreatePenIndirect(LPLOGPEN lp) { return Attach(::CreatePenIndirect(lp)); }
  int GetLogPen(LOGPEN* lp) { return GetObject(sizeof(LOGPEN), lp); }
};

class AFX_API CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit, so that a plain COLORREF number does not silently turn into a brush where a CBrush
  // is expected.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  // The hatch style comes first and the colour second. Both are integers, so the compiler does not
  // catch swapped arguments.
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  explicit CBrush(CBitmap* bitmap);
  static CBrush* PASCAL FromHandle(HBRUSH h) { return (CBrush*)CGdiObject::FromHandle(h); }
  operator HBRUSH() const { return (HBRUSH)GetSafeHandle(); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int index, COLORREF color) { return Attach(::CreateHatchBrush(index, color)); }
  // GDI builds the brush from its own copy of the pattern, so the bitmap may be deleted once the
  // brush exists.
  BOOL CreatePatternBrush(CBitmap* bitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
  // Reads the system colour once and makes a private solid brush from it. Unlike the shared brush
  // of GetSysColorBrush, this one is the caller's to delete, and it keeps the old colour when the
  // user changes the system colours.
  BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
  int GetLogBrush(LOGBRUSH* lb) { return GetObject(sizeof(LOGBRUSH), lb); }
};

class AFX_API CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* PASCAL FromHandle(HFONT h) { return (CFont*)CGdiObject::FromHandle(h); }
  operator HFONT() const { return (HFONT)GetSafeHandle(); }
  // GDI picks the nearest font it has when the context uses it, so a successful creation does not
  // prove that the requested face is installed. GetTextFace on the context tells the face really
  // in use.
  BOOL CreateFontIndirect(const LOGFONTW* lf) { return Attach(::CreateFontIndirectW(lf)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                  BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName) {
    // In the height, a negative value asks for the character height and a positive one for the
    // cell height, which includes the internal leading. Zero lets GDI choose a default size.
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
  }
  // pointSize is in tenths of a point; the height follows the device of dc
  // (the screen when null).
  BOOL CreatePointFont(int pointSize, LPCWSTR faceName, class CDC* dc = nullptr);
  // The height in lf is read as tenths of a point, as in CreatePointFont: 90 asks for 9 points,
  // which is 12 pixels on a device of 96 dots per inch.
  BOOL CreatePointFontIndirect(const LOGFONTW* lf, class CDC* dc = nullptr);
  int GetLogFont(LOGFONTW* lf) { return GetObject(sizeof(LOGFONTW), lf); }
};

class AFX_API CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* PASCAL FromHandle(HBITMAP h) { return (CBitmap*)CGdiObject::FromHandle(h); }
  operator HBITMAP() const { return (HBITMAP)GetSafeHandle(); }
  // Loads through the resource chain.
  BOOL LoadBitmap(LPCWSTR resourceName);
  // Packs the number into a resource name pointer and calls the overload above, so numbered and
  // named bitmaps take the same lookup path.
  BOOL LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEW(id)); }
  // The null instance makes Windows look among its own predefined bitmaps (the OBM_ identifiers),
  // so this call does not search the program's resources.
  BOOL LoadOEMBitmap(UINT id) { return Attach(::LoadBitmapW(nullptr, MAKEINTRESOURCEW(id))); }
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Rows in bits must be padded to a multiple of 2 bytes: a row of 17 pixels at 1 bit each needs
    // 3 bytes and therefore takes 4. Null bits leave the pixel contents undefined.
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP bm) { return Attach(::CreateBitmapIndirect(bm)); }
  // The format follows the bitmap now selected in dc. A fresh memory context holds a 1 by 1
  // monochrome bitmap, so passing that context gives a monochrome result; pass the window or
  // screen context to get colour.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  // Makes an ordinary compatible bitmap, so the contents are not discarded by the system and the
  // result is used and deleted like any other bitmap.
  BOOL CreateDiscardableBitmap(class CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
  int GetBitmap(BITMAP* bm) { return GetObject(sizeof(BITMAP), bm); }
  DWORD SetBitmapBits(DWORD count, const void* bits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, count, bits); }
  DWORD GetBitmapBits(DWORD count, LPVOID bits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, count, bits); }
  // The dimension is a note in units of 0.1 millimetre that GDI stores with the bitmap, not its
  // size in pixels; GetBitmap gives the pixels. The answer is the previous note, or 0 by 0 when
  // the call fails, because s starts zeroed.
  CSize SetBitmapDimension(int w, int h) { SIZE s{}; ::SetBitmapDimensionEx((HBITMAP)m_hObject, w, h, &s); return s; }
  CSize GetBitmapDimension() const { SIZE s{}; ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s); return s; }
};

class AFX_API CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* PASCAL FromHandle(HPALETTE h) { return (CPalette*)CGdiObject::FromHandle(h); }
  operator HPALETTE() const { return (HPALETTE)GetSafeHandle(); }
  BOOL CreatePalette(LPLOGPALETTE lp) { return Attach(::CreatePalette(lp)); }
  BOOL CreateHalftonePalette(class CDC* dc);
  // For a palette, GetObject writes a 16-bit entry count, hence the WORD. n starts at 0, so a
  // failed call answers 0 entries.
  int GetEntryCount() { WORD n = 0; GetObject(sizeof(WORD), &n); return n; }
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
    // With null entries GDI answers the number of entries in the palette and copies nothing.
    return ::GetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
  }
  UINT SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) {
    // Changes the logical palette only. The screen shows the new colours after the palette is
    // selected in a context and RealizePalette runs.
    return ::SetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
  }
  UINT GetNearestPaletteIndex(COLORREF color) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, color); }
};

class AFX_API CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* PASCAL FromHandle(HRGN h) { return (CRgn*)CGdiObject::FromHandle(h); }
  operator HRGN() const { return (HRGN)GetSafeHandle(); }
  // The right and bottom edges lie outside the region: CreateRectRgn(0, 0, 10, 10) contains the
  // point (9, 9) but not (10, 10).
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Attach(::CreateEllipticRgnIndirect(r)); }
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, w, h));
  }
  // mode is ALTERNATE or WINDING and decides which parts of a self-crossing outline count as
  // inside. GDI closes the polygon itself, so the first point need not be repeated.
  BOOL CreatePolygonRgn(const POINT* points, int count, int mode) { return Attach(::CreatePolygonRgn(points, count, mode)); }
  BOOL CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polys, int mode) {
    // points holds the polygons one after another and counts tells where they split: counts of 4
    // and 3 use 7 points, the first 4 for one polygon and the next 3 for the other.
    return Attach(::CreatePolyPolygonRgn(points, counts, polys, mode));
  }
  // Reshapes the existing region and allocates no new handle, so this object must already hold
  // one.
  void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
  void SetRectRgn(LPCRECT r) { ::SetRectRgn((HRGN)m_hObject, r->left, r->top, r->right, r->bottom); }
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // The result is written into the region this object already holds, so create one first, even
    // an empty one. The answer is the kind of region (NULLREGION, SIMPLEREGION or COMPLEXREGION)
    // or ERROR, not a BOOL. This object may also be one of the sources.
    return ::CombineRgn((HRGN)m_hObject, (HRGN)a->GetSafeHandle(), (HRGN)b->GetSafeHandle(), mode);
  }
  // RGN_COPY uses the first source only, which is why the second is null. The contents are copied;
  // the two objects keep separate handles.
  int CopyRgn(const CRgn* src) { return ::CombineRgn((HRGN)m_hObject, (HRGN)src->GetSafeHandle(), nullptr, RGN_COPY); }
  BOOL EqualRgn(const CRgn* other) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)other->GetSafeHandle()); }
  int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
  int OffsetRgn(POINT p) { return ::OffsetRgn((HRGN)m_hObject, p.x, p.y); }
  // An empty region gives a rectangle of zeros and answers NULLREGION.
  int GetRgnBox(LPRECT r) const { return ::GetRgnBox((HRGN)m_hObject, r); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion((HRGN)m_hObject, p.x, p.y); }
  BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion((HRGN)m_hObject, r); }
};

// ---------------------------------------------------------------------------
// Device contexts. The output set below is virtual so that a derived context
// can redirect or record what is drawn through it.

class AFX_API CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  // The output context: drawing, selection and state changes go here.
  HDC m_hDC = nullptr;
  // The attribute context: measuring text, converting coordinates and asking for device facts go
  // here. The inline readers fall back to m_hDC when this is null, so the two may differ, for
  // example when output is recorded while sizes must follow a real device.
  HDC m_hAttribDC = nullptr;

  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  operator HDC() const { return AfxGetSafeHdc(this); }
  HDC GetSafeHdc() const { return AfxGetSafeHdc(this); }
  CWnd* GetWindow() const;

  static CDC* PASCAL FromHandle(HDC hDC);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HDC hDC);
  // Virtual, like the four handle setters below, so that a derived context with more than one
  // handle can keep its own state in step.
  virtual HDC Detach();
  // These four change a field and nothing else: they neither delete the old handle nor touch the
  // object's entry in the handle map. Whoever sets a handle this way stays responsible for its
  // lifetime.
  virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
  virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
  virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  virtual void ReleaseOutputDC() { m_hDC = nullptr; }

  BOOL CreateDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* init) {
    return Attach(::CreateDCW(driver, device, output, init));
  }
  BOOL CreateIC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* init) {
    // An information context answers questions about a device but cannot be drawn on, which makes
    // it fit for measuring without starting output.
    return Attach(::CreateICW(driver, device, output, init));
  }
  // A null dc gives a memory context that matches the screen. The new context has a drawing
  // surface of one pixel until a bitmap is selected, and that bitmap must be selected out again
  // before it is deleted.
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
  BOOL DeleteDC();

  // Answers an identifier for RestoreDC, or 0 on failure. The saved states form a stack.
  virtual int SaveDC() { return ::SaveDC(m_hDC); }
  // A positive value names one saved state and drops the ones saved after it; a negative one
  // counts back from the top, so -1 restores the latest. State set on a separate attribute context
  // is not covered here.
  virtual BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  // Asks the attribute context first, so that sizes and resolutions describe the device being laid
  // out for, even when the output goes elsewhere.
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }
  BOOL IsPrinting() const { return FALSE; }

  // Selection. Each answers the previous object as a temporary of its class.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  // Virtual, unlike the pen and brush forms, because the font also affects measuring: a context
  // with a separate attribute handle needs the font there too. Select the previous font back
  // before deleting this one.
  virtual CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Selecting a region sets the clip from a copy, so there is no previous object to answer. The
  // int is the kind of region, and the caller may delete rgn afterwards.
  int SelectObject(CRgn* rgn);
  CGdiObject* SelectObject(CGdiObject* object);
  HGDIOBJ SelectObject(HGDIOBJ object);
  virtual CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  // Maps the palette chosen by SelectPalette to the device and answers how many entries changed.
  // Call it after SelectPalette; a nonzero answer usually means that the window needs repainting.
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  // This and the three getters below wrap the handle in use without selecting anything. The result
  // still belongs to whoever selected it, so do not delete it.
  CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
  CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
  CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

  // Colours and modes.
  virtual COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  virtual COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC ? m_hAttribDC : m_hDC); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC ? m_hAttribDC : m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
  // Governs how StretchBlt drops or blends pixels when it shrinks an image. After choosing
  // HALFTONE, GDI expects the brush origin to be set again.
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
  COLORREF GetNearestColor(COLORREF c) const { return ::GetNearestColor(m_hDC, c); }

  // Coordinates.
  virtual int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  // Answers the previous origin. p starts zeroed, so a failed call answers (0, 0), which looks the
  // same as a real origin at zero.
  virtual CPoint SetViewportOrg(int x, int y) { POINT p{}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
  // Goes through the virtual form, so an override sees both ways of calling. A derived class that
  // overrides the two-integer form hides this one unless it brings it back with a using
  // declaration.
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  virtual CPoint OffsetViewportOrg(int dx, int dy) { POINT p{}; ::OffsetViewportOrgEx(m_hDC, dx, dy, &p); return p; }
  CPoint GetViewportOrg() const { POINT p{}; ::GetViewportOrgEx(m_hDC, &p); return p; }
  // Takes effect only in MM_ISOTROPIC and MM_ANISOTROPIC. In MM_ISOTROPIC set the window extent
  // first, because GDI then trims the viewport extent to keep both axes at the same scale.
  virtual CSize SetViewportExt(int cx, int cy) { SIZE s{}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
  CSize GetViewportExt() const { SIZE s{}; ::GetViewportExtEx(m_hDC, &s); return s; }
  CPoint SetWindowOrg(int x, int y) { POINT p{}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint OffsetWindowOrg(int dx, int dy) { POINT p{}; ::OffsetWindowOrgEx(m_hDC, dx, dy, &p); return p; }
  CPoint GetWindowOrg() const { POINT p{}; ::GetWindowOrgEx(m_hDC, &p); return p; }
  // Together with the viewport extent this gives the scale: a window extent of 1000 over a
  // viewport extent of 500 draws 1000 logical units across 500 device units.
  virtual CSize SetWindowExt(int cx, int cy) { SIZE s{}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
  CSize GetWindowExt() const { SIZE s{}; ::GetWindowExtEx(m_hDC, &s); return s; }
  void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hAttribDC ? m_hAttribDC : m_hDC, points, count); }
  // A RECT is laid out as two POINTs, top left then bottom right, so it converts as an array of 2.
  // When an axis points the other way the result can have top greater than bottom; normalize it
  // before testing for points inside.
  void DPtoLP(LPRECT r) const { DPtoLP((LPPOINT)r, 2); }
  void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hAttribDC ? m_hAttribDC : m_hDC, points, count); }
  void LPtoDP(LPRECT r) const { LPtoDP((LPPOINT)r, 2); }

  // Clipping.
  virtual int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
  virtual BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
  virtual BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }
  // The region is copied, so it may change or go away afterwards. It is read in device units,
  // unlike the rectangles of the calls below. A CRgn object that holds no region passes null,
  // which removes the clip.
  int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, (HRGN)rgn->GetSafeHandle()); }
  // mode combines the region with the present clip, so RGN_AND can narrow it where the plain form
  // replaces it.
  int SelectClipRgn(CRgn* rgn, int mode) { return ::ExtSelectClipRgn(m_hDC, (HRGN)rgn->GetSafeHandle(), mode); }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  // Can only shrink the clip. To widen it again, bracket the work with SaveDC and RestoreDC.
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }

  // Lines and shapes.
  CPoint MoveTo(int x, int y) { POINT p{}; ::MoveToEx(m_hDC, x, y, &p); return p; }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws up to the end point but not the end point itself, then makes it the current position.
  // Joined segments therefore do not paint their shared pixel twice.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const { POINT p{}; ::GetCurrentPositionEx(m_hDC, &p); return p; }
  // Neither uses nor moves the current position, and leaves the figure open. Polygon below closes
  // the outline and fills it with the current brush.
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL PolyPolygon(const POINT* points, const INT* counts, int polys) { return ::PolyPolygon(m_hDC, points, counts, polys); }
  // Outlines with the current pen and fills with the current brush. Right and bottom are excluded:
  // with a one-pixel pen, (0, 0, 10, 10) covers pixels 0 to 9 in both directions.
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int w, int h) { return ::RoundRect(m_hDC, x1, y1, x2, y2, w, h); }
  BOOL RoundRect(LPCRECT r, POINT p) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  // The first four numbers bound the ellipse. The last two points need not lie on it: the lines
  // from its centre through them mark where the arc starts and ends.
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
  // The first curve takes 4 points and later ones 3 more, since a curve starts where the last one
  // ended: two curves need 7 points.
  BOOL PolyBezier(const POINT* points, int count) { return ::PolyBezier(m_hDC, points, count); }

  // Fills and frames.
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, (HBRUSH)brush->GetSafeHandle()); }
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, (HBRUSH)brush->GetSafeHandle()); }
  // Inverting the same rectangle twice restores the pixels, which allows temporary marks without
  // saving what lies below.
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, (HRGN)rgn->GetSafeHandle(), (HBRUSH)brush->GetSafeHandle()); }
  BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) {
    return ::FrameRgn(m_hDC, (HRGN)rgn->GetSafeHandle(), (HBRUSH)brush->GetSafeHandle(), w, h);
  }
  BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, (HRGN)rgn->GetSafeHandle()); }
  BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, (HRGN)rgn->GetSafeHandle()); }
  // Fills with a colour; keeps the background colour of the context.
  void FillSolidRect(LPCRECT r, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  // The top and left edges in topLeft, the bottom and right edges in bottomRight.
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // Drawn with XOR, so a second call with the same rectangle erases the first. Keep the calls
  // paired, or a stray frame remains.
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  // r is not const because BF_ADJUST shrinks it to the area inside the edge, ready for drawing the
  // contents.
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }
  BOOL DrawState(CPoint p, CSize s, HICON icon, UINT flags, CBrush* brush = nullptr) {
    // DST_ICON tells the system to read the data parameter as an icon handle. flags should bring
    // only DSS_ state bits, since another DST_ type would mix with it. The brush matters for
    // DSS_MONO only.
    return ::DrawStateW(m_hDC, (HBRUSH)brush->GetSafeHandle(), nullptr, (LPARAM)icon, 0, p.x, p.y, s.cx, s.cy, flags | DST_ICON);
  }

  // Pixels and blocks.
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
  // Answers success instead of the colour really set, which spares GDI from working it out; prefer
  // it where the colour is not needed.
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, DWORD rop) {
    // The source is the output handle of src, not its attribute handle. Positions and sizes are in
    // the logical units of the context they belong to.
    return ::BitBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xSrc, ySrc, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
    // Opposite signs for the source and target widths or heights mirror the image along that axis.
    return ::StretchBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xSrc, ySrc, wSrc, hSrc, rop);
  }
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, UINT transparent);
  // When blend asks for per-pixel alpha, the source colours must already be multiplied by their
  // alpha: half-transparent pure red is stored as about 128, not 255.
  BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend);
  BOOL MaskBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, CBitmap& mask, int xMask, int yMask, DWORD rop) {
    // The mask must be monochrome. rop joins two operations, one for the pixels where the mask is
    // 1 and one where it is 0; MAKEROP4 builds it.
    return ::MaskBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xSrc, ySrc, (HBITMAP)mask.m_hObject, xMask, yMask, rop);
  }

  // Text output: the virtual set. The CString forms call the virtual ones.
  virtual BOOL TextOut(int x, int y, LPCWSTR text, int count);
  // Passes the string's own length, so an embedded zero character does not cut the output short.
  // An override of the pointer form serves this call too.
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, (LPCWSTR)text, text.GetLength()); }
  // widths, when given, holds the distance from one character cell to the next, one entry per
  // character. r is the clipping or opaque rectangle that options select.
  virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCWSTR text, UINT count, LPINT widths);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& text, LPINT widths) {
    return ExtTextOut(x, y, options, r, (LPCWSTR)text, (UINT)text.GetLength(), widths);
  }
  virtual CSize TabbedTextOut(int x, int y, LPCWSTR text, int count, int tabs, LPINT tabStops, int tabOrigin);
  CSize TabbedTextOut(int x, int y, const CString& text, int tabs, LPINT tabStops, int tabOrigin) {
    return TabbedTextOut(x, y, (LPCWSTR)text, text.GetLength(), tabs, tabStops, tabOrigin);
  }
  // r is writable because DT_CALCRECT stores the measured size there and draws nothing. The answer
  // is the height of the text.
  virtual int DrawText(LPCWSTR text, int count, LPRECT r, UINT format);
  int DrawText(const CString& text, LPRECT r, UINT format) { return DrawText((LPCWSTR)text, text.GetLength(), r, format); }
  // text is writable because DT_MODIFYSTRING can put the shortened text back, and then the buffer
  // needs room for up to 4 extra characters.
  virtual int DrawTextEx(LPWSTR text, int count, LPRECT r, UINT format, LPDRAWTEXTPARAMS params);
  int DrawTextEx(const CString& text, LPRECT r, UINT format, LPDRAWTEXTPARAMS params);
  virtual BOOL GrayString(CBrush* brush, BOOL(CALLBACK* output)(HDC, LPARAM, int), LPARAM data, int count,
                          int x, int y, int width, int height);
  virtual int Escape(int escape, int count, LPCSTR inData, LPVOID outData);

  // Text measuring (on the attribute context).
  CSize GetTextExtent(LPCWSTR text, int count) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent((LPCWSTR)text, text.GetLength()); }
  // The counterpart of GetTextExtent for the output context. The two differ when the contexts have
  // different fonts or resolutions; use this one to place text next to what was really drawn.
  CSize GetOutputTextExtent(LPCWSTR text, int count) const;
  CSize GetOutputTextExtent(const CString& text) const { return GetOutputTextExtent((LPCWSTR)text, text.GetLength()); }
  CSize GetTabbedTextExtent(LPCWSTR text, int count, int tabs, LPINT tabStops) const;
  BOOL GetTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hAttribDC ? m_hAttribDC : m_hDC, tm); }
  BOOL GetOutputTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hDC, tm); }
  // count is the room in face in characters, including the closing zero.
  int GetTextFace(int count, LPWSTR face) const { return ::GetTextFaceW(m_hAttribDC ? m_hAttribDC : m_hDC, count, face); }
  int GetTextFace(CString& face) const;
  BOOL GetCharWidth(UINT first, UINT last, LPINT buffer) const {
    // Both ends are included, so buffer needs last - first + 1 entries: 65 to 90 fills 26.
    return ::GetCharWidth32W(m_hAttribDC ? m_hAttribDC : m_hDC, first, last, buffer);
  }
  BOOL GetTextExtentExPoint(LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) const {
    // fit receives how many characters stay within maxExtent, and dx the running width after each
    // character, so dx needs room for count entries. With a null fit, maxExtent is ignored.
    return ::GetTextExtentExPointW(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, maxExtent, fit, dx, size);
  }
};

// Paints between BeginPaint and EndPaint.
class AFX_API CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* wnd);
  virtual ~CPaintDC();
  // Filled by BeginPaint and needed unchanged by EndPaint. Its rcPaint is the part that needs
  // drawing and can be used to skip the rest.
  PAINTSTRUCT m_ps{};

 protected:
  // The window is kept as a handle because EndPaint needs the one that BeginPaint was given.
  HWND m_hWnd = nullptr;
};

// The client area's context (GetDC/ReleaseDC).
class AFX_API CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* wnd);
  virtual ~CClientDC();

 protected:
  HWND m_hWnd = nullptr;
};

// The whole window's context (GetWindowDC/ReleaseDC).
class AFX_API CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* wnd);
  virtual ~CWindowDC();

 protected:
  HWND m_hWnd = nullptr;
};

// ---------------------------------------------------------------------------
// Menus. DrawItem and MeasureItem serve owner-drawn items: the window that
// gets WM_DRAWITEM or WM_MEASUREITEM for a menu item hands it to the permanent
// CMenu object of the menu that holds the item.

class AFX_API CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  HMENU m_hMenu = nullptr;

  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  operator HMENU() const { return AfxGetSafeHmenu(this); }
  HMENU GetSafeHmenu() const { return AfxGetSafeHmenu(this); }
  // Compares handles, not contents: two wrappers of one menu are equal, two menus with the same
  // items are not, and two empty wrappers are.
  BOOL operator==(const CMenu& other) const { return m_hMenu == other.m_hMenu; }
  BOOL operator!=(const CMenu& other) const { return m_hMenu != other.m_hMenu; }

  static CMenu* PASCAL FromHandle(HMENU hMenu);
  // Looks for the permanent object only and makes no temporary. Owner drawing needs this, because
  // a temporary is a plain CMenu without the overrides of a derived class.
  static CMenu* PASCAL FromHandlePermanent(HMENU hMenu);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HMENU hMenu);
  HMENU Detach();

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  // Loads through the resource chain.
  BOOL LoadMenu(LPCWSTR resourceName);
  BOOL LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEW(id)); }
  BOOL LoadMenuIndirect(const void* menuTemplate) { return Attach(::LoadMenuIndirectW(menuTemplate)); }
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr) {
    // With MF_POPUP, idOrPopup is the popup's HMENU as an integer. The popup then belongs to this
    // menu and is destroyed with it, so the CMenu that created it should Detach. The defaults
    // allow AppendMenu(MF_SEPARATOR).
    return ::AppendMenuW(m_hMenu, flags, idOrPopup, text);
  }
  BOOL AppendMenu(UINT flags, UINT_PTR id, const CBitmap* bitmap) {
    // MF_BITMAP makes Windows read the text pointer as a bitmap handle, hence the cast. The menu
    // does not take the bitmap over, so it must live as long as the item shows it.
    return ::AppendMenuW(m_hMenu, flags | MF_BITMAP, id, (LPCWSTR)bitmap->GetSafeHandle());
  }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr) {
    // position is an item identifier unless flags contains MF_BYPOSITION, because MF_BYCOMMAND is
    // 0 and thus the default.
    return ::InsertMenuW(m_hMenu, position, flags, idOrPopup, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr) {
    // Replaces the whole item, and a popup that hung there is destroyed. To change just one
    // property, SetMenuItemInfo is gentler.
    return ::ModifyMenuW(m_hMenu, position, flags, idOrPopup, text);
  }
  // Takes a popup item out but leaves the popup itself alive, so the caller must keep its handle
  // to reuse or destroy it. The Windows DeleteMenu destroys it as well.
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags);
  // Answers the former state, or -1 as a UINT (0xFFFFFFFF) when there is no such item.
  UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }
  UINT CheckMenuItem(UINT id, UINT check) { return (UINT)::CheckMenuItem(m_hMenu, id, check); }
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
    // Checks item and clears the others from first to last, so the identifiers of a group must be
    // consecutive.
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
  }
  BOOL SetDefaultItem(UINT item, BOOL byPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPos); }
  // The Windows function takes byPos before flags, the reverse of this signature, so the arguments
  // are swapped here on purpose.
  UINT GetDefaultItem(UINT flags, BOOL byPos = FALSE) { return ::GetMenuDefaultItem(m_hMenu, byPos, flags); }
  BOOL SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
    // The menu uses these bitmaps without owning them; keep both alive while the item exists and
    // delete them afterwards.
    return ::SetMenuItemBitmaps(m_hMenu, position, flags, (HBITMAP)unchecked->GetSafeHandle(),
                                (HBITMAP)checked->GetSafeHandle());
  }
  // A failure comes back as -1 turned into 0xFFFFFFFF, so check the menu before using this as a
  // loop limit.
  UINT GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
  // Answers 0xFFFFFFFF for an item that opens a popup and 0 for a separator.
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPWSTR text, int max, UINT flags) const { return ::GetMenuStringW(m_hMenu, id, text, max, flags); }
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPos = FALSE) {
    // The caller fills cbSize and fMask first; Windows reads or writes only the members that fMask
    // names. byPos comes last here so that it can default to lookup by identifier.
    return ::GetMenuItemInfoW(m_hMenu, item, byPos, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPos = FALSE) {
    return ::SetMenuItemInfoW(m_hMenu, item, byPos, info);
  }
  BOOL InsertMenuItem(UINT item, LPMENUITEMINFOW info, BOOL byPos = FALSE) {
    return ::InsertMenuItemW(m_hMenu, item, byPos, info);
  }
  DWORD_PTR GetMenuItemData(UINT item, BOOL byPos = FALSE);
  // The popup at that position, as a temporary (or its permanent object).
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT r = nullptr);
  BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* wnd, LPTPMPARAMS params);

  // Override both in a class whose object stays attached to the menu. Windows asks MeasureItem for
  // the size before DrawItem paints the item.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
};

// ---------------------------------------------------------------------------
// Image lists

class AFX_API CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  HIMAGELIST m_hImageList = nullptr;

  CImageList() = default;
  virtual ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  operator HIMAGELIST() const { return AfxGetSafeImageList(this); }
  HIMAGELIST GetSafeHandle() const { return AfxGetSafeImageList(this); }

  static CImageList* PASCAL FromHandle(HIMAGELIST h);
  static CImageList* PASCAL FromHandlePermanent(HIMAGELIST h);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HIMAGELIST h);
  HIMAGELIST Detach();
  BOOL DeleteImageList();

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Loads the bitmap through the resource chain; mask is the transparent colour.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL Create(LPCWSTR bitmapName, int cx, int grow, COLORREF mask);
  // Makes an independent copy with its own handle, so later changes to one list do not show in the
  // other. list must not be null, since its field is read directly.
  BOOL Create(CImageList* list) { return Attach(ImageList_Duplicate(list->m_hImageList)); }

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
  int Add(CBitmap* bitmap, CBitmap* mask) {
    // Answers the index of the first new image, or -1 on failure. One bitmap may hold several
    // images side by side: 64 pixels wide in a list of 16-pixel images adds 4. The list copies the
    // pixels, so the caller still deletes both bitmaps.
    return ImageList_Add(m_hImageList, (HBITMAP)bitmap->GetSafeHandle(), (HBITMAP)mask->GetSafeHandle());
  }
  int Add(CBitmap* bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, (HBITMAP)bitmap->GetSafeHandle(), mask); }
  // The index -1 asks ImageList_ReplaceIcon to append. The icon is copied, so the caller keeps it.
  int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
  // Later images move down by one, so stored indexes above it go stale; when removing several,
  // start from the highest. -1 removes them all.
  BOOL Remove(int image) { return ImageList_Remove(m_hImageList, image); }
  BOOL Replace(int image, CBitmap* bitmap, CBitmap* mask) {
    return ImageList_Replace(m_hImageList, image, (HBITMAP)bitmap->GetSafeHandle(), (HBITMAP)mask->GetSafeHandle());
  }
  int Replace(int image, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, image, icon); }
  // Creates a new icon from the image; the caller must free it with DestroyIcon.
  HICON ExtractIcon(int image) { return ImageList_GetIcon(m_hImageList, image, ILD_NORMAL); }
  BOOL Draw(class CDC* dc, int image, POINT p, UINT style);
  BOOL DrawIndirect(IMAGELISTDRAWPARAMS* params) { return ImageList_DrawIndirect(params); }
  // CLR_NONE makes the images draw transparently through their mask; another colour fills the
  // masked part.
  COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  // overlay is a 1-based slot, not an image index. Drawing names the slot again through
  // INDEXTOOVERLAYMASK in the style.
  BOOL SetOverlayImage(int image, int overlay) { return ImageList_SetOverlayImage(m_hImageList, image, overlay); }
  // The bitmaps in info stay the property of the list; do not delete them.
  BOOL GetImageInfo(int image, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, image, info); }
  BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }

  // The drag image set (one drag at a time in the process).
  BOOL BeginDrag(int image, CPoint hotSpot) { return ImageList_BeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y); }
  static BOOL PASCAL DragEnter(CWnd* lock, CPoint p);
  // p is relative to the window given to DragEnter, counted from its window corner and not its
  // client corner, so client coordinates need the frame and caption added.
  static BOOL PASCAL DragMove(CPoint p) { return ImageList_DragMove(p.x, p.y); }
  static BOOL PASCAL DragLeave(CWnd* lock);
  // Hides the image while the window below is redrawn and shows it afterwards; otherwise the saved
  // background would put stale pixels back.
  static BOOL PASCAL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
  static void PASCAL EndDrag() { ImageList_EndDrag(); }
  BOOL SetDragCursorImage(int drag, CPoint hotSpot) {
    // Merges another image, such as a cursor, into the one being dragged, so it belongs after
    // BeginDrag.
    return ImageList_SetDragCursorImage(m_hImageList, drag, hotSpot.x, hotSpot.y);
  }
  // The list behind the answer belongs to the drag in progress. Treat it as borrowed and do not
  // delete it; p and hotSpot receive the present position and offset.
  static CImageList* PASCAL GetDragImage(LPPOINT p, LPPOINT hotSpot) { return FromHandle(ImageList_GetDragImage(p, hotSpot)); }
};
