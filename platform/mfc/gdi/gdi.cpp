// GDI objects, device contexts, menus and image lists with their handle maps.
#include "../wnd/wndint.h"

using namespace afxwnd;

// Wraps GDI objects, device contexts, menus and image lists in C++ objects and keeps maps from
// each handle to its wrapper. Attach records a wrapper as permanent and Detach forgets it and
// hands the handle back. FromHandle gives the wrapper already known for a handle or makes a
// temporary one, which the DeleteTempMap functions later empty without freeing the handle. The
// destroying functions detach first and free the handle afterwards, and destructors rely on this,
// so a wrapper must be detached if its handle is to outlive it.
AFX_API HGDIOBJ AFXAPI AfxGetSafeGdiHandle(const CGdiObject* object) { return object ? object->m_hObject : nullptr; }
AFX_API HDC AFXAPI AfxGetSafeHdc(const CDC* dc) { return dc ? dc->m_hDC : nullptr; }
AFX_API HMENU AFXAPI AfxGetSafeHmenu(const CMenu* menu) { return menu ? menu->m_hMenu : nullptr; }
AFX_API HIMAGELIST AFXAPI AfxGetSafeImageList(const CImageList* list) { return list ? list->m_hImageList : nullptr; }
AFX_API CDC* AFXAPI AfxDCFromHandle(HDC hDC) { return CDC::FromHandle(hDC); }
AFX_API CMenu* AFXAPI AfxMenuFromHandle(HMENU hMenu) { return CMenu::FromHandle(hMenu); }

// ---------------------------------------------------------------------------
// GDI objects

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// The class has to match the handle's type, because the SelectObject overloads cast the wrapper to
// CPen, CBrush and so on. A type not listed gets a plain CGdiObject.
CGdiObject* MakeGdiTemporary(void* h) {
  switch (::GetObjectType((HGDIOBJ)h)) {
    case OBJ_PEN: case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_PAL: return new CPalette;
    case OBJ_REGION: return new CRgn;
    default: return new CGdiObject;
  }
}

}  // namespace

// Any handle still held is freed here, so temporary wrappers must have theirs cleared before they
// are deleted.
CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (!hObject) return nullptr;
  // The setter writes the member directly instead of calling Attach, which would register the
  // temporary as permanent.
  return Maps()->gdi.FromHandle(hObject, &MakeGdiTemporary, [](CGdiObject* o, void* h) { o->m_hObject = h; });
}

void PASCAL CGdiObject::DeleteTempMap() {
  // Clearing the handle first leaves the destructor nothing to delete, so an object owned
  // elsewhere survives its temporary wrapper. Without maps there are no temporaries to remove.
  if (ThreadMaps* maps = Maps(false)) maps->gdi.DeleteTemporaries([](CGdiObject* o) { o->m_hObject = nullptr; });
}

// Takes over the handle, deleting the object held before. Null returns FALSE and keeps the old
// object, which lets the creating functions pass a system result straight in and report failure
// through this return value.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject) return FALSE;
  if (m_hObject) DeleteObject();
  Maps()->gdi.SetPermanent(hObject, this);
  m_hObject = hObject;
  return TRUE;
}

// Gives the handle up without freeing it; from here on the caller has to delete it.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h)
    if (ThreadMaps* maps = Maps(false)) maps->gdi.RemovePermanent(h, this);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // The map entry goes before the object does, since the system may give the same handle value to
  // a new object.
  return ::DeleteObject(Detach());
}

// A constructor cannot return the result, so callers have to check the handle to learn whether
// creation worked.
CBrush::CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return Attach(::CreatePatternBrush((HBITMAP)bitmap->GetSafeHandle()));
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lf, CDC* dc) {
  // Measures with the attribute context when there is one, and with the screen when no context is
  // given.
  HDC hDC = dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC) : ::GetDC(nullptr);
  // The height is changed in a copy, so the caller's structure keeps its tenths of a point.
  LOGFONTW copy = *lf;
  // lfHeight holds tenths of a point: convert through the device's resolution.
  POINT pt{0, ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), copy.lfHeight, 720)};
  ::DPtoLP(hDC, &pt, 1);
  POINT origin{0, 0};
  ::DPtoLP(hDC, &origin, 1);
  // At 96 dots per inch a height of 120, or 12 points, gives 96 * 120 / 720 = 16 pixels; 720 is 72
  // points per inch times ten. Subtracting the mapped origin removes any window or viewport
  // offset. The negative sign asks for character height rather than cell height.
  copy.lfHeight = -abs(pt.y - origin.y);
  // Only the screen context obtained above is released; a context passed in stays with the caller.
  if (!dc) ::ReleaseDC(nullptr, hDC);
  return CreateFontIndirect(&copy);
}

// The size is in tenths of a point, so 90 means 9 points. Fields not set here stay zero, which
// leaves those choices to the font mapper.
BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pointSize;
  // Names longer than 31 characters are cut, leaving room for the terminator.
  if (faceName) lstrcpynW(lf.lfFaceName, faceName, LF_FACESIZE);
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CBitmap::LoadBitmap(LPCWSTR resourceName) {
  HINSTANCE module = AfxFindResourceHandle(resourceName, RT_BITMAP);
  if (!module) return FALSE;
  return Attach(::LoadBitmapW(module, resourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  // The bitmap takes the format of whatever the context holds: a new memory context still has its
  // monochrome bitmap selected and gives a monochrome result.
  return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

BOOL CPalette::CreateHalftonePalette(CDC* dc) { return Attach(::CreateHalftonePalette(dc->GetSafeHdc())); }

// ---------------------------------------------------------------------------
// Device contexts

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
  // This is right only for contexts that were created. The paint, client and window classes detach
  // in their own destructors, which run first, because their contexts must be released instead.
  if (m_hDC) ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  return Maps()->dc.FromHandle(hDC, [](void*) { return new CDC; },
                               [](CDC* dc, void* h) { dc->m_hDC = dc->m_hAttribDC = (HDC)h; });
}

void PASCAL CDC::DeleteTempMap() {
  // Both handles are cleared so that the destructor does not delete a context that someone else
  // owns.
  if (ThreadMaps* maps = Maps(false)) maps->dc.DeleteTemporaries([](CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; });
}

BOOL CDC::Attach(HDC hDC) {
  if (!hDC) return FALSE;
  Maps()->dc.SetPermanent(hDC, this);
  // Output goes to m_hDC and most queries to m_hAttribDC; they start as the same context and may
  // be set apart later.
  m_hDC = m_hAttribDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h)
    if (ThreadMaps* maps = Maps(false)) maps->dc.RemovePermanent(h, this);
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Returns the object selected before, or null if the call fails. That wrapper may be temporary and
// lasts only until the temporary map is emptied, so use it to restore the selection soon and do
// not store it.
CPen* CDC::SelectObject(CPen* pen) { return (CPen*)CGdiObject::FromHandle(::SelectObject(m_hDC, pen->GetSafeHandle())); }
CBrush* CDC::SelectObject(CBrush* brush) {
  return (CBrush*)CGdiObject::FromHandle(::SelectObject(m_hDC, brush->GetSafeHandle()));
}
CFont* CDC::SelectObject(CFont* font) {
  return (CFont*)CGdiObject::FromHandle(::SelectObject(m_hDC, font->GetSafeHandle()));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return (CBitmap*)CGdiObject::FromHandle(::SelectObject(m_hDC, bitmap->GetSafeHandle()));
}
// For a region the system returns a code for the region's complexity, not the previous object, so
// there is nothing to wrap. The context uses a copy, and the caller may delete the region
// afterwards.
int CDC::SelectObject(CRgn* rgn) { return (int)(INT_PTR)::SelectObject(m_hDC, rgn->GetSafeHandle()); }
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object->GetSafeHandle()));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  return (CPalette*)CGdiObject::FromHandle(::SelectPalette(m_hDC, (HPALETTE)palette->GetSafeHandle(), forceBackground));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color) {
  // Opaque text output with no text fills the rectangle with the background color, so no brush has
  // to be created. The old color is put back after the fill.
  COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left edges stop one pixel short, so the shared corners belong to the bottom-right
  // color. For a 10 by 6 box at the origin, the top covers x 0 to 8 and the right edge is column 9
  // for all 6 rows.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, UINT transparent) {
  return ::TransparentBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xSrc, ySrc, wSrc, hSrc, transparent);
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, BLENDFUNCTION blend) {
  return ::AlphaBlend(m_hDC, x, y, w, h, src->GetSafeHdc(), xSrc, ySrc, wSrc, hSrc, blend);
}

// The virtual output set.
BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCWSTR text, UINT count, LPINT widths) {
  return ::ExtTextOutW(m_hDC, x, y, options, r, text, count, widths);
}
CSize CDC::TabbedTextOut(int x, int y, LPCWSTR text, int count, int tabs, LPINT tabStops, int tabOrigin) {
  LONG extent = ::TabbedTextOutW(m_hDC, x, y, text, count, tabs, tabStops, tabOrigin);
  // The system packs the width into the low word and the height into the high word.
  return CSize(LOWORD(extent), HIWORD(extent));
}
int CDC::DrawText(LPCWSTR text, int count, LPRECT r, UINT format) {
  return ::DrawTextW(m_hDC, text, count, r, format);
}
int CDC::DrawTextEx(LPWSTR text, int count, LPRECT r, UINT format, LPDRAWTEXTPARAMS params) {
  return ::DrawTextExW(m_hDC, text, count, r, format, params);
}
int CDC::DrawTextEx(const CString& text, LPRECT r, UINT format, LPDRAWTEXTPARAMS params) {
  CString copy(text);  // the system may write into the text (DT_MODIFYSTRING)
  int length = copy.GetLength();
  // The eight spare characters leave room for an ellipsis that the system may add. Working on the
  // copy keeps the caller's const string unchanged.
  LPWSTR buffer = copy.GetBuffer(length + 8);
  int result = DrawTextEx(buffer, length, r, format, params);
  // The length is measured again up to the terminator, since the text may have changed.
  copy.ReleaseBuffer();
  return result;
}
BOOL CDC::GrayString(CBrush* brush, BOOL(CALLBACK* output)(HDC, LPARAM, int), LPARAM data, int count, int x, int y,
                     int width, int height) {
  return ::GrayStringW(m_hDC, (HBRUSH)brush->GetSafeHandle(), output, data, count, x, y, width, height);
}
int CDC::Escape(int escape, int count, LPCSTR inData, LPVOID outData) {
  return ::Escape(m_hDC, escape, count, inData, outData);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  // Zeroed first, so a failed call gives an empty size.
  SIZE s{};
  ::GetTextExtentPoint32W(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, &s);
  return s;
}
// Unlike GetTextExtent, this measures on the output context even when an attribute context is set,
// so the two can differ when the contexts do.
CSize CDC::GetOutputTextExtent(LPCWSTR text, int count) const {
  SIZE s{};
  ::GetTextExtentPoint32W(m_hDC, text, count, &s);
  return s;
}
CSize CDC::GetTabbedTextExtent(LPCWSTR text, int count, int tabs, LPINT tabStops) const {
  DWORD extent = ::GetTabbedTextExtentW(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, tabs, tabStops);
  return CSize(LOWORD(extent), HIWORD(extent));
}
int CDC::GetTextFace(CString& face) const {
  // LF_FACESIZE already counts the terminator.
  LPWSTR buffer = face.GetBuffer(LF_FACESIZE);
  int n = ::GetTextFaceW(m_hAttribDC ? m_hAttribDC : m_hDC, LF_FACESIZE, buffer);
  face.ReleaseBuffer();
  return n;
}

// m_ps is kept as a member because the destructor must hand the same structure to EndPaint.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already released the context; detaching keeps the base destructor from deleting
  // it again.
  Detach();
}

// A null window gives the context of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
// Detach supplies the handle for the release and also empties the object, so the base destructor
// has nothing left to delete.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Covers the whole window, with its caption and borders, where CClientDC covers only the client
// area.
CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---------------------------------------------------------------------------
// Menus

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  return Maps()->menu.FromHandle(hMenu, [](void*) { return new CMenu; },
                                 [](CMenu* m, void* h) { m->m_hMenu = (HMENU)h; });
}

// Never creates a wrapper or the maps: null means that no permanent object is known for this menu.
CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu) {
  ThreadMaps* maps = hMenu ? Maps(false) : nullptr;
  return maps ? maps->menu.LookupPermanent(hMenu) : nullptr;
}

void PASCAL CMenu::DeleteTempMap() {
  // A temporary wrapper must not destroy a menu that still belongs to a window or a parent menu.
  if (ThreadMaps* maps = Maps(false)) maps->menu.DeleteTemporaries([](CMenu* m) { m->m_hMenu = nullptr; });
}

BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu) return FALSE;
  Maps()->menu.SetPermanent(hMenu, this);
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h)
    if (ThreadMaps* maps = Maps(false)) maps->menu.RemovePermanent(h, this);
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Destroying a menu also destroys its popups, so their handles are dead after this call.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(LPCWSTR resourceName) {
  HINSTANCE module = AfxFindResourceHandle(resourceName, RT_MENU);
  if (!module) return FALSE;
  return Attach(::LoadMenuW(module, resourceName));
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  // A popup's temporary object must not outlive its menu.
  if (flags & MF_BYPOSITION) {
    // The popup has to be looked up before ::DeleteMenu, which destroys it along with the item. An
    // item without a popup gives null and needs no cleanup.
    HMENU sub = ::GetSubMenu(m_hMenu, (int)position);
    if (sub && !FromHandlePermanent(sub))
      if (ThreadMaps* maps = Maps(false)) {
        auto it = maps->menu.temporary.find(sub);
        // The emptied wrapper stays in the map. With no handle, its destructor will not try to
        // destroy the popup a second time.
        if (it != maps->menu.temporary.end()) it->second->m_hMenu = nullptr;
      }
  }
  return ::DeleteMenu(m_hMenu, position, flags);
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  // The first call only asks for the length, and the second copies into a buffer one character
  // larger for the terminator. A missing item gives length 0 and an empty string.
  int length = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
  LPWSTR buffer = text.GetBuffer(length + 1);
  ::GetMenuStringW(m_hMenu, id, buffer, length + 1, flags);
  text.ReleaseBuffer();
  return text.GetLength();
}

DWORD_PTR CMenu::GetMenuItemData(UINT item, BOOL byPos) {
  // Zeroed so that a failed query returns 0, which looks the same as an item whose data is 0.
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  ::GetMenuItemInfoW(m_hMenu, item, byPos, &info);
  return info.dwItemData;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT r) {
  // With TPM_RETURNCMD in the flags the result is the chosen command id, or 0 for none, and not
  // just success or failure.
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd->GetSafeHwnd(), r);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* wnd, LPTPMPARAMS params) {
  return ::TrackPopupMenuEx(m_hMenu, flags, x, y, wnd->GetSafeHwnd(), params);
}

// Owner-drawn menus override these two; the base versions draw nothing and leave the measurements
// as they came.
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// ---------------------------------------------------------------------------
// Image lists

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  // As with menus, the handle is stored without Attach, so the new wrapper stays temporary and
  // does not own the list.
  return Maps()->imageList.FromHandle(h, [](void*) { return new CImageList; },
                                      [](CImageList* l, void* p) { l->m_hImageList = (HIMAGELIST)p; });
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST h) {
  ThreadMaps* maps = h ? Maps(false) : nullptr;
  return maps ? maps->imageList.LookupPermanent(h) : nullptr;
}

void PASCAL CImageList::DeleteTempMap() {
  if (ThreadMaps* maps = Maps(false))
    maps->imageList.DeleteTemporaries([](CImageList* l) { l->m_hImageList = nullptr; });
}

// Null is refused, so the Create functions return FALSE when the system could not make the list.
BOOL CImageList::Attach(HIMAGELIST h) {
  if (!h) return FALSE;
  Maps()->imageList.SetPermanent(h, this);
  m_hImageList = h;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h)
    if (ThreadMaps* maps = Maps(false)) maps->imageList.RemovePermanent(h, this);
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // The wrapper is out of the map and empty before the list goes, so a second call returns FALSE.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(LPCWSTR bitmapName, int cx, int grow, COLORREF mask) {
  HINSTANCE module = AfxFindResourceHandle(bitmapName, RT_BITMAP);
  if (!module) return FALSE;
  // The bitmap is one strip cut into images cx wide, so a strip of 64 with cx 16 gives 4 images.
  // Loading it as a DIB section keeps its own colors instead of converting them to the display's.
  return Attach(ImageList_LoadImageW(module, bitmapName, cx, grow, mask, IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  // Packs the numeric id into a name pointer, the form that the resource functions accept for ids.
  return Create(MAKEINTRESOURCEW(bitmapId), cx, grow, mask);
}

BOOL CImageList::Draw(CDC* dc, int image, POINT p, UINT style) {
  return ImageList_Draw(m_hImageList, image, dc->GetSafeHdc(), p.x, p.y, style);
}

// The point counts from the window's upper-left corner, not from its client area. The window stays
// locked against updates while the image is shown, so each call needs a matching DragLeave for the
// same window.
BOOL PASCAL CImageList::DragEnter(CWnd* lock, CPoint p) { return ImageList_DragEnter(lock->GetSafeHwnd(), p.x, p.y); }
BOOL PASCAL CImageList::DragLeave(CWnd* lock) { return ImageList_DragLeave(lock->GetSafeHwnd()); }
