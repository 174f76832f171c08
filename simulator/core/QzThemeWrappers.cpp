/*
 * Binds two system libraries at run time and forwards calls to them through looked-up function
 * pointers. Each library has one process-wide binding with a use count: constructing a wrapper
 * loads or counts, destroying it releases, and the last release frees the module. A call searches
 * the binding by function name and gives its fallback result when the entry is null, so callers
 * need no separate check for a missing library. A theme wrapper also keeps one theme handle with
 * its own open count, separate from the library's count.
 */
#include "QzThemeWrappers.h"

#include <string>

namespace {

// The order fixes each function's slot in the binding's entries, but lookups go by name, so names
// may be reordered freely. When one is added or removed, the size given to the binding below must
// change too, or the code does not compile.
const char* const kThemeNames[] = {
    "CloseThemeData", "DrawThemeBackground", "DrawThemeBackgroundEx", "DrawThemeEdge", "DrawThemeIcon",
    "DrawThemeParentBackground", "DrawThemeText", "EnableThemeDialogTexture", "EnableTheming",
    "GetCurrentThemeName", "GetThemeAppProperties", "GetThemeBackgroundContentRect", "GetThemeBackgroundExtent",
    "GetThemeBackgroundRegion", "GetThemeBool", "GetThemeColor", "GetThemeDocumentationProperty",
    "GetThemeEnumValue", "GetThemeFilename", "GetThemeFont", "GetThemeInt", "GetThemeIntList", "GetThemeMargins",
    "GetThemeMetric", "GetThemePartSize", "GetThemePosition", "GetThemePropertyOrigin", "GetThemeRect",
    "GetThemeString", "GetThemeSysBool", "GetThemeSysColor", "GetThemeSysColorBrush", "GetThemeSysFont",
    "GetThemeSysInt", "GetThemeSysSize", "GetThemeSysString", "GetThemeTextExtent", "GetThemeTextMetrics",
    "GetWindowTheme", "HitTestThemeBackground", "IsAppThemed", "IsThemeActive",
    "IsThemeBackgroundPartiallyTransparent", "IsThemeDialogTextureEnabled", "IsThemePartDefined",
    "OpenThemeData", "SetThemeAppProperties", "SetWindowTheme", "OpenThemeDataEx", "DrawThemeParentBackgroundEx",
    "SetWindowThemeAttribute"};
const char* const kDwmNames[] = {
    "DwmDefWindowProc", "DwmEnableBlurBehindWindow", "DwmEnableComposition", "DwmEnableMMCSS",
    "DwmExtendFrameIntoClientArea", "DwmGetColorizationColor", "DwmGetCompositionTimingInfo",
    "DwmGetWindowAttribute", "DwmIsCompositionEnabled", "DwmModifyPreviousDxFrameDuration",
    "DwmQueryThumbnailSourceSize", "DwmRegisterThumbnail", "DwmSetDxFrameDuration", "DwmSetPresentParameters",
    "DwmSetWindowAttribute", "DwmUnregisterThumbnail", "DwmUpdateThumbnailProperties", "DwmAttachMilContent",
    "DwmDetachMilContent", "DwmFlush", "DwmGetGraphicsStreamTransformHint", "DwmGetGraphicsStreamClient",
    "DwmGetTransportAttributes"};

// One library's process-wide binding.
template <size_t N>
struct Binding {
  // names and entries run in parallel: entries[i] holds the address of names[i], or null when the
  // library is not loaded or does not export it.
  const char* const* names;
  const wchar_t* file;
  HMODULE module = nullptr;
  // Counts the live wrapper objects, including those made while the library could not be loaded,
  // so that each Release pairs with one Load.
  int count = 0;
  FARPROC entries[N] = {};

  explicit Binding(const char* const (&n)[N], const wchar_t* f) : names(n), file(f) {}

  // The first load; later ones only count (a failed first load is not tried
  // again while the count stays above 0).
  bool Load(bool versionAllows) {
    // The count is tested as well as the module, because after a failed load the module is null
    // while objects still exist. Once they are all gone the count is 0 and the next object tries
    // again.
    if (module || count > 0) {
      ++count;
      return module != nullptr;
    }
    // Set before the early returns below: the wrapper's destructor calls Release even after a
    // failed load.
    count = 1;
    if (!versionAllows) return false;
    wchar_t system[MAX_PATH] = L"";
    UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small,
    // so a length of MAX_PATH or more means the path was not written.
    if (!n || n >= MAX_PATH) return false;
    // The full path makes LoadLibraryW take the system's copy instead of searching the program's
    // folder and the other search directories.
    std::wstring path = std::wstring(system) + L"\\" + file;
    module = ::LoadLibraryW(path.c_str());
    if (!module) return false;
    // A function that this system's library lacks leaves a null entry; the load still succeeds and
    // only calls to that function fall back.
    for (size_t i = 0; i < N; ++i) entries[i] = ::GetProcAddress(module, names[i]);
    return true;
  }
  void Release() {
    --count;
    // After a failed load there is no module to free, but the count has still gone down.
    if (!module || count > 0) return;
    // Cleared before the module goes, so that a later lookup gives null and not an address in
    // unloaded code.
    for (FARPROC& e : entries) e = nullptr;
    ::FreeLibrary(module);
    module = nullptr;
  }
  // F must match the real signature and calling convention, since the cast checks nothing. An
  // unknown name gives null just as an unloaded library does, so a misspelt name shows up only as
  // the fallback result.
  template <class F>
  F Entry(const char* name) const {
    for (size_t i = 0; i < N; ++i)
      if (!strcmp(names[i], name)) return reinterpret_cast<F>(reinterpret_cast<void*>(entries[i]));
    return nullptr;
  }
};

Binding<51> g_theme(kThemeNames, L"UxTheme.dll");
Binding<23> g_dwm(kDwmNames, L"dwmapi.dll");

void SystemVersion(DWORD* major, DWORD* minor) {
  // The size must be filled in before the call, as GetVersionExW uses it to tell which structure
  // it was given.
  OSVERSIONINFOEXW v = {};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // A failed query reads as version 0.0, which the check below refuses.
  if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v))) v.dwMajorVersion = v.dwMinorVersion = 0;
#pragma GCC diagnostic pop
  *major = v.dwMajorVersion;
  *minor = v.dwMinorVersion;
}
// Consulted only when the theme binding is about to make a first load, so a change while wrappers
// exist has no effect until they are all gone.
Qz_UxTheme::VersionReader g_versionReader = nullptr;

bool ThemeVersionAllows() {
  DWORD major = 0, minor = 0;
  (g_versionReader ? g_versionReader : SystemVersion)(&major, &minor);
  // Version 5.0 is refused, 5.1 and 6.0 are accepted.
  return major > 5 || (major == 5 && minor >= 1);
}

// Hand-written signatures, with HANDLE for the theme handle and void* for the margins, so the
// library's own headers are not needed.
typedef BOOL(WINAPI* IsThemeActiveFn)();
typedef DWORD(WINAPI* GetThemeAppPropertiesFn)();
typedef HANDLE(WINAPI* OpenThemeDataFn)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* CloseThemeDataFn)(HANDLE);
typedef HRESULT(WINAPI* DrawThemeBackgroundFn)(HANDLE, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* GetThemeBackgroundContentRectFn)(HANDLE, HDC, int, int, const RECT*, RECT*);
typedef HRESULT(WINAPI* GetThemeMarginsFn)(HANDLE, HDC, int, int, int, RECT*, void*);
typedef HRESULT(WINAPI* GetThemePartSizeFn)(HANDLE, HDC, int, int, RECT*, int, SIZE*);
typedef HRESULT(WINAPI* DwmAttributeFn)(HWND, DWORD, void*, DWORD);
typedef HRESULT(WINAPI* DwmSetAttributeFn)(HWND, DWORD, const void*, DWORD);

}  // namespace

// The version is read only when nothing is loaded or counted yet; later objects skip it and just
// raise the count.
Qz_UxTheme::Qz_UxTheme() { g_theme.Load(g_theme.module || g_theme.count > 0 || ThemeVersionAllows()); }

Qz_UxTheme::~Qz_UxTheme() {
  // However many opens are outstanding there is one handle, so one close is enough. It must come
  // before Release, which may unload the library that owns the handle.
  if (m_theme)
    if (auto close = g_theme.Entry<CloseThemeDataFn>("CloseThemeData")) close(m_theme);
  m_theme = nullptr;
  g_theme.Release();
}

bool Qz_UxTheme::IsLibraryLoaded() { return g_theme.module != nullptr; }
void Qz_UxTheme::SetVersionReader(VersionReader reader) { g_versionReader = reader; }

int Qz_UxTheme::IsThemeActive() {
  auto f = g_theme.Entry<IsThemeActiveFn>("IsThemeActive");
  return f && f() ? 1 : 0;
}

DWORD Qz_UxTheme::GetAppProperties() {
  auto f = g_theme.Entry<GetThemeAppPropertiesFn>("GetThemeAppProperties");
  return f ? f() : 0;
}

BOOL Qz_UxTheme::Open(HWND window, LPCWSTR classList) {
  // Only the open that creates the handle uses window and classList; later ones share that handle
  // whatever they pass. A failed open leaves the count unchanged, so it must not be paired with a
  // Close.
  if (!m_theme) {
    auto open = g_theme.Entry<OpenThemeDataFn>("OpenThemeData");
    if (!open || !(m_theme = open(window, classList))) return FALSE;
  }
  if (m_openCount < 0) return FALSE;
  ++m_openCount;
  return TRUE;
}

HRESULT Qz_UxTheme::Close() {
  auto close = g_theme.Entry<CloseThemeDataFn>("CloseThemeData");
  // Nothing open: nothing to close (the count never goes below 0).
  if (!close || m_openCount <= 0) return E_FAIL;
  // After three opens the first two closes only lower the count and answer S_OK; the third closes
  // the handle and returns the library's own result.
  if (--m_openCount > 0) return S_OK;
  HRESULT hr = close(m_theme);
  m_theme = nullptr;
  return hr;
}

// Passes the current handle on even when no theme is open, so a successful Open should come first.
// The same goes for the three methods below.
HRESULT Qz_UxTheme::DrawBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  auto f = g_theme.Entry<DrawThemeBackgroundFn>("DrawThemeBackground");
  return f ? f(m_theme, dc, part, state, rect, clip) : E_FAIL;
}

HRESULT Qz_UxTheme::GetContentRect(HDC dc, int part, int state, const RECT* bounds, RECT* content) {
  auto f = g_theme.Entry<GetThemeBackgroundContentRectFn>("GetThemeBackgroundContentRect");
  return f ? f(m_theme, dc, part, state, bounds, content) : E_FAIL;
}

HRESULT Qz_UxTheme::GetMargins(HDC dc, int part, int state, int property, RECT* rect, void* margins) {
  auto f = g_theme.Entry<GetThemeMarginsFn>("GetThemeMargins");
  return f ? f(m_theme, dc, part, state, property, rect, margins) : E_FAIL;
}

HRESULT Qz_UxTheme::GetPartSize(HDC dc, int part, int state, RECT* rect, int sizeKind, SIZE* size) {
  auto f = g_theme.Entry<GetThemePartSizeFn>("GetThemePartSize");
  return f ? f(m_theme, dc, part, state, rect, sizeKind, size) : E_FAIL;
}

// No version test is needed here: where the library is missing, the load fails and the calls
// answer E_FAIL.
Qz_DwmWrapper::Qz_DwmWrapper() { g_dwm.Load(true); }
Qz_DwmWrapper::~Qz_DwmWrapper() { g_dwm.Release(); }
bool Qz_DwmWrapper::IsLibraryLoaded() { return g_dwm.module != nullptr; }

HRESULT Qz_DwmWrapper::GetWindowAttribute(HWND window, DWORD attribute, void* buffer, DWORD size) {
  auto f = g_dwm.Entry<DwmAttributeFn>("DwmGetWindowAttribute");
  return f ? f(window, attribute, buffer, size) : E_FAIL;
}

HRESULT Qz_DwmWrapper::SetWindowAttribute(HWND window, DWORD attribute, const void* buffer, DWORD size) {
  auto f = g_dwm.Entry<DwmSetAttributeFn>("DwmSetWindowAttribute");
  return f ? f(window, attribute, buffer, size) : E_FAIL;
}
