// The font preview combo and the font-file functions.
#include "mossglen/FontPreviewCombo.h"
#include "SmallCtlRes.h"
#include <string>

// Fills an owner-drawn combo with the installed font families and shows each by name, by sample
// text or by both, depending on the style. Init enumerates the families, and EnumFont adds each
// one with its font type bits as item data, after the registry and font-file functions have
// decided whether the OpenType bit belongs there. DrawItem picks the glyph from those bits.
// MeasureItem collects the widest name and sample, which DrawItem uses to align its second column
// and OnDropdown to size the list.
BEGIN_MESSAGE_MAP(XFontPreviewCombo, CXTFlatComboBox)
  ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, OnDropdown)
END_MESSAGE_MAP()

XFontPreviewCombo::XFontPreviewCombo()
    : m_csSample(L"abcdeABCDE"), m_clrSample(RGB(60, 0, 0)), m_style(NameAndSample), m_bFixedOnly(0),
      m_iFontHeight(16), m_iMaxNameWidth(0), m_iMaxSampleWidth(0) {}

XFontPreviewCombo::~XFontPreviewCombo() {}

// ---- font files ----

int GetFontFile(LPCWSTR fontName, LPWSTR displayName, int displaySize, LPWSTR fileName, int fileSize) {
  if (!fontName || !fontName[0] || !displayName || !fileName || displaySize <= 0 || fileSize <= 0) return 0;
  // Both outputs are emptied first, so a caller that ignores a 0 result still reads terminated
  // strings.
  displayName[0] = 0;
  fileName[0] = 0;
  OSVERSIONINFOW ver{sizeof(ver)};
  ::GetVersionExW(&ver);
  LPCWSTR keyName = ver.dwPlatformId == VER_PLATFORM_WIN32_NT ? L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                                                               : L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
  HKEY key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  size_t len = wcslen(fontName);
  int found = 0;
  for (DWORD i = 0;; i++) {
    wchar_t name[260];
    BYTE data[260 * sizeof(wchar_t)];
    // The name size counts characters and the data size counts bytes. RegEnumValueW overwrites
    // both, so they are set again for each value.
    DWORD nameSize = 260, dataSize = sizeof(data), type = 0;
    if (::RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    // Value names carry more than the face, as in "Arial (TrueType)", so only the first len
    // characters are compared, ignoring case. The first value that matches wins.
    if (_wcsnicmp(name, fontName, len) != 0) continue;
    lstrcpynW(displayName, name, displaySize);
    // Registry strings may come with or without a terminating null, so the text is built from the
    // byte count and trailing nulls are then dropped.
    std::wstring file((const wchar_t*)data, dataSize / sizeof(wchar_t));
    while (!file.empty() && file.back() == 0) file.pop_back();
    lstrcpynW(fileName, file.c_str(), fileSize);
    found = 1;
    break;
  }
  ::RegCloseKey(key);
  return found;
}

CString FontFilePath(LPCWSTR fileName) {
  if (!fileName) return CString();
  bool absolute = (fileName[0] && fileName[1] == L':') || (fileName[0] == L'\\' && fileName[1] == L'\\');
  if (absolute) return fileName;
  wchar_t windows[MAX_PATH];
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  CString path = windows;
  path += L"\\Fonts\\";
  path += fileName;
  return path;
}

// Font files store numbers high byte first: the bytes 0x01 0x02 give 0x0102, or 258.
static unsigned Be16(const BYTE* p) { return (unsigned)(p[0] << 8 | p[1]); }

// The file is opened with read sharing, so a font another program holds
// open can still be read.
int IsOpenType(LPCWSTR path) {
  if (!path || !path[0]) return 0;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER size{};
  int result = 0;
  HANDLE map = nullptr;
  const BYTE* base = nullptr;
  // The header takes 12 bytes, so a shorter file is turned away before anything is read through
  // the view.
  if (::GetFileSizeEx(file, &size) && size.QuadPart >= 12 &&
      (map = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) &&
      (base = (const BYTE*)::MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0))) {
    // Only files with version 1.0 in the header are searched, and the result is 1 when their table
    // directory lists a DSIG table.
    if (Be16(base) == 1 && Be16(base + 2) == 0) {
      unsigned tables = Be16(base + 4);
      for (unsigned i = 0; i < tables; i++) {
        // Directory records are 16 bytes each and follow the 12-byte header. Record 2 starts at 44
        // and needs a file of at least 60 bytes; the table count comes from the file, so the check
        // below keeps reads inside the view.
        LONGLONG at = 12 + (LONGLONG)i * 16;
        if (at + 16 > size.QuadPart) break;
        const BYTE* tag = base + at;
        if (tag[0] == 0) break;
        if (_strnicmp((const char*)tag, "dsig", 4) == 0) {
          result = 1;
          break;
        }
      }
    }
  }
  if (base) ::UnmapViewOfFile(base);
  if (map) ::CloseHandle(map);
  ::CloseHandle(file);
  return result;
}

// ---- the list ----

int CALLBACK XFontPreviewCombo::EnumFont(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM self) {
  XFontPreviewCombo* me = (XFontPreviewCombo*)self;
  // Names starting with @ are the vertical-writing variants of a family. Every path returns 1,
  // because 0 would end the enumeration.
  if (lf->lfFaceName[0] == L'@') return 1;
  if (me->m_bFixedOnly && (tm->tmPitchAndFamily & TMPF_FIXED_PITCH)) return 1;  // the bit marks variable pitch
  // With DEFAULT_CHARSET a family is reported once for each character set it supports, so repeats
  // are dropped here.
  if (me->FindStringExact(-1, lf->lfFaceName) >= 0) return 1;
  int at = me->AddString(lf->lfFaceName);
  if (at < 0) return 1;
  // The three type flags take the values 1, 2 and 4, which leaves 0x10 free for the OpenType mark
  // that DrawItem tests.
  DWORD bits = type & (RASTER_FONTTYPE | DEVICE_FONTTYPE | TRUETYPE_FONTTYPE);
  wchar_t display[260], file[260];
  if (GetFontFile(lf->lfFaceName, display, 260, file, 260)) {
    const wchar_t* name = wcsrchr(file, L'\\') ? wcsrchr(file, L'\\') + 1 : file;
    const wchar_t* dot = wcsrchr(name, L'.');
    if (dot && _wcsicmp(dot, L".fon") != 0 && IsOpenType(FontFilePath(file))) bits |= 0x10;
  }
  me->SetItemData(at, bits);
  return 1;
}

void XFontPreviewCombo::Init() {
  // A missing bitmap leaves its glyph out.
  if (!m_img.GetSafeHandle()) m_img.Create(IDB_FONT_TRUETYPE, 15, 1, RGB(0, 255, 0));
  if (!m_imgOpenType.GetSafeHandle()) m_imgOpenType.Create(IDB_FONT_OPENTYPE, 15, 1, RGB(0, 255, 0));
  ResetContent();
  HDC dc = ::GetDC(m_hWnd);
  LOGFONTW lf{};
  // DEFAULT_CHARSET with an empty face name enumerates all families in all character sets.
  lf.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)EnumFont, (LPARAM)this, 0);
  ::ReleaseDC(m_hWnd, dc);
  SetCurSel(0);
}

// The caller owns the returned font and must delete it.
HFONT XFontPreviewCombo::MakePreviewFont(LPCWSTR face) const {
  return ::CreateFontW(m_iFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

static int TextWidth(HDC dc, HFONT font, LPCWSTR text) {
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE s{};
  ::GetTextExtentPoint32W(dc, text, (int)wcslen(text), &s);
  ::SelectObject(dc, old);
  return s.cx;
}

void XFontPreviewCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  CString face;
  int n = GetLBTextLen((int)mis->itemID);
  // An item number of -1 or one out of range gives a negative length, and the measurements stay as
  // they were.
  if (n < 0) return;
  GetLBText((int)mis->itemID, face.GetBuffer(n + 1));
  face.ReleaseBuffer();
  HFONT font = MakePreviewFont(face);
  if (!font) return;
  mis->itemHeight = (UINT)m_iFontHeight;
  if (m_style == NameAndSample || m_style == SampleAndName) {
    HDC dc = ::GetDC(m_hWnd);
    int name = TextWidth(dc, (HFONT)::GetStockObject(DEFAULT_GUI_FONT), face);
    int sample = TextWidth(dc, font, m_csSample);
    ::ReleaseDC(m_hWnd, dc);
    // The maxima only grow from item to item, so after all items are measured they hold the widest
    // texts.
    if (name > m_iMaxNameWidth) m_iMaxNameWidth = name;
    if (sample > m_iMaxSampleWidth) m_iMaxSampleWidth = sample;
  } else {
    m_iMaxNameWidth = m_iMaxSampleWidth = 0;
  }
  ::DeleteObject(font);
}

void XFontPreviewCombo::DrawItem(LPDRAWITEMSTRUCT dis) {
  HDC dc = dis->hDC;
  CRect r = dis->rcItem;
  if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
  // An empty combo asks for item -1, which has no text or data to draw.
  if ((int)dis->itemID < 0) return;
  int saved = ::SaveDC(dc);
  COLORREF sample = m_clrSample;
  if (dis->itemState & ODS_SELECTED) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    sample = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    HBRUSH b = ::CreateSolidBrush(::GetBkColor(dc));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
  ::SetBkMode(dc, TRANSPARENT);
  DWORD bits = (DWORD)dis->itemData;
  // An OpenType font usually has the TrueType bit as well, so 0x10 is tested first. Without the
  // OpenType bitmap such a font falls back to the TrueType glyph.
  if ((bits & 0x10) && m_imgOpenType.GetSafeHandle())
    ImageList_Draw(m_imgOpenType.GetSafeHandle(), 0, dc, r.left + 5, r.top + 1, ILD_TRANSPARENT);
  else if ((bits & TRUETYPE_FONTTYPE) && m_img.GetSafeHandle())
    ImageList_Draw(m_img.GetSafeHandle(), 0, dc, r.left + 5, r.top + 1, ILD_TRANSPARENT);
  r.left += 15;
  wchar_t face[LF_FACESIZE * 2] = {};
  ::SendMessageW(m_hWnd, CB_GETLBTEXT, dis->itemID, (LPARAM)face);
  HFONT own = (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
  HFONT font = m_style == NameInDialogFont ? nullptr : MakePreviewFont(face);
  if (m_style != NameInDialogFont && !font) {
    ::RestoreDC(dc, saved);
    return;
  }
  bool editPart = (dis->itemState & ODS_COMBOBOXEDIT) != 0;
  // Draws one text centred vertically and returns its width, so that a second text can follow it.
  // A null font stands for the default GUI font, and a null colour keeps the current one.
  auto put = [&](HFONT f, LPCWSTR text, int x, COLORREF* colour) {
    HGDIOBJ old = ::SelectObject(dc, f ? f : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
    COLORREF was = colour ? ::SetTextColor(dc, *colour) : 0;
    SIZE s{};
    ::GetTextExtentPoint32W(dc, text, (int)wcslen(text), &s);
    ::TextOutW(dc, x, r.top + (r.Height() - s.cy) / 2, text, (int)wcslen(text));
    if (colour) ::SetTextColor(dc, was);
    ::SelectObject(dc, old);
    return (int)s.cx;
  };
  switch (m_style) {
    case NameInOwnFont: put(font, face, r.left + 10, nullptr); break;
    case NameInDialogFont: put(own, face, r.left + 10, nullptr); break;
    case NameAndSample: {
      int w = put(own, face, r.left + 10, nullptr);
      // In the closed combo the sample follows its own name; in the list all samples start in one
      // column. With a name 40 wide and a widest name of 120, the sample starts at r.left + 60 or
      // at r.left + 140.
      put(font, m_csSample, r.left + 20 + (editPart ? w : m_iMaxNameWidth), &sample);
      break;
    }
    case SampleAndName: {
      int w = put(font, m_csSample, r.left + 10, &sample);
      put(own, face, r.left + 20 + (editPart ? w : m_iMaxSampleWidth), nullptr);
      break;
    }
    default: put(font, m_csSample, r.left + 10, nullptr); break;
  }
  if (font) ::DeleteObject(font);
  ::RestoreDC(dc, saved);
}

BOOL XFontPreviewCombo::OnDropdown() {
  int extra;
  switch (m_style) {
    case NameAndSample:
    // The 35 is the 15 pixels kept for the glyph plus the 20 of spacing DrawItem puts before the
    // second column. Widths of 120 and 90 give 245, before the scroll bar allowance.
    case SampleAndName: extra = m_iMaxNameWidth + m_iMaxSampleWidth + 35; break;
    case SampleAlone: extra = m_iMaxSampleWidth + 15; break;
    case NameInOwnFont:
    case NameInDialogFont: extra = m_iMaxNameWidth + 15; break;
    default: extra = 15; break;
  }
  SendMessage(CB_SETDROPPEDWIDTH, 2 * ::GetSystemMetrics(SM_CXVSCROLL) + extra);
  // FALSE lets the parent receive the notification too.
  return FALSE;
}
