// The font preview combo over the installed fonts (the Debian DejaVu and
// Nanum faces, and copies of a real face renamed and signed by the test),
// and the OpenType test on font files written by the test.
#include <gtest/gtest.h>
#include <mossglen/FontPreviewCombo.h>
#include <VqTestSupport.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A font file header: version, the table count, then 16-byte table records.
std::vector<BYTE> FontFile(unsigned version, std::vector<const char*> tags) {
  std::vector<BYTE> out = {(BYTE)(version >> 24), (BYTE)(version >> 16), (BYTE)(version >> 8), (BYTE)version,
                           0, (BYTE)tags.size(), 0, 0, 0, 0, 0, 0};
  for (const char* t : tags) {
    for (int i = 0; i < 4; i++) out.push_back((BYTE)t[i]);
    for (int i = 0; i < 12; i++) out.push_back(0);
  }
  return out;
}

std::vector<BYTE> Cut(std::vector<BYTE> bytes, size_t n) {
  bytes.resize(n);
  return bytes;
}

std::wstring WriteTemp(const std::wstring& name, const std::vector<BYTE>& bytes) {
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + name;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  ::CloseHandle(f);
  return path;
}

TEST(FontFiles, OpenTypeByTheSignatureTable) {
  struct Case {
    const wchar_t* name;
    std::vector<BYTE> bytes;
    int open;
  } cases[] = {
      {L"vq_dsig.ttf", FontFile(0x00010000, {"cmap", "DSIG", "glyf"}), 1},
      {L"vq_dsig_lower.ttf", FontFile(0x00010000, {"dsig"}), 1},
      {L"vq_plain.ttf", FontFile(0x00010000, {"cmap", "glyf"}), 0},
      {L"vq_cff.otf", FontFile(0x4F54544F, {"CFF ", "DSIG"}), 0},  // "OTTO"
      {L"vq_stop.ttf", FontFile(0x00010000, {"cmap", "\0\0\0\0", "DSIG"}), 0},
      {L"vq_short.ttf", Cut(FontFile(0x00010000, {"cmap", "DSIG"}), 30), 0},  // the DSIG record past the end
  };
  for (const Case& c : cases) {
    std::wstring path = WriteTemp(c.name, c.bytes);
    EXPECT_EQ(c.open, IsOpenType(path.c_str())) << std::wstring(c.name);
    // Another program holding the file open for reading does not stop the test.
    HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(c.open, IsOpenType(path.c_str())) << std::wstring(c.name) << " held open";
    ::CloseHandle(held);
    ::DeleteFileW(path.c_str());
  }
  EXPECT_EQ(0, IsOpenType(nullptr));
  EXPECT_EQ(0, IsOpenType(L""));
  EXPECT_EQ(0, IsOpenType(L"C:\\no\\such\\font.ttf"));
}

TEST(FontFiles, RegistryValuesAndPaths) {
  wchar_t display[8], file[8];
  EXPECT_EQ(0, GetFontFile(L"", display, 8, file, 8));
  EXPECT_EQ(0, GetFontFile(L"No Such Face Anywhere", display, 8, file, 8));
  EXPECT_EQ(L"", std::wstring(display));
  EXPECT_EQ(L"C:\\fonts\\a.ttf", std::wstring(FontFilePath(L"C:\\fonts\\a.ttf")));
  wchar_t windows[MAX_PATH];
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(std::wstring(windows) + L"\\Fonts\\arial.ttf", std::wstring(FontFilePath(L"arial.ttf")));
}

std::vector<BYTE> ReadAll(const std::wstring& path) {
  std::vector<BYTE> out;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  out.resize(::GetFileSize(f, nullptr));
  DWORD got = 0;
  ::ReadFile(f, out.data(), (DWORD)out.size(), &got, nullptr);
  ::CloseHandle(f);
  out.resize(got);
  return out;
}

unsigned Get32(const std::vector<BYTE>& b, size_t at) {
  return (unsigned)b[at] << 24 | (unsigned)b[at + 1] << 16 | (unsigned)b[at + 2] << 8 | b[at + 3];
}
void Put16(std::vector<BYTE>& b, unsigned v) {
  b.push_back((BYTE)(v >> 8));
  b.push_back((BYTE)v);
}
void Put32(std::vector<BYTE>& b, unsigned v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

// A naming table giving the face the family name (Windows platform, US English).
std::vector<BYTE> NameTable(const std::wstring& family) {
  const std::wstring texts[] = {family, L"Regular", family, family.substr(0, family.find(L' '))};
  const unsigned ids[] = {1, 2, 4, 6};
  std::vector<BYTE> out, strings;
  Put16(out, 0);
  Put16(out, 4);
  Put16(out, 6 + 12 * 4);
  for (int i = 0; i < 4; i++) {
    for (unsigned n : {3u, 1u, 0x409u, ids[i], (unsigned)texts[i].size() * 2, (unsigned)strings.size()}) Put16(out, n);
    for (wchar_t c : texts[i]) Put16(strings, c);
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

// A copy of a real TrueType font under another family name, with an empty
// digital-signature table when signed.
std::vector<BYTE> RenamedFont(const std::vector<BYTE>& font, const std::wstring& family, bool signed_) {
  std::map<std::string, std::vector<BYTE>> tables;  // sorted by tag, as the directory must be
  unsigned count = (unsigned)font[4] << 8 | font[5];
  for (unsigned i = 0; i < count; i++) {
    size_t rec = 12 + 16 * i;
    std::string tag(font.begin() + rec, font.begin() + rec + 4);
    unsigned at = Get32(font, rec + 8), len = Get32(font, rec + 12);
    tables[tag] = std::vector<BYTE>(font.begin() + at, font.begin() + at + len);
  }
  tables["name"] = NameTable(family);
  if (signed_) tables["DSIG"] = {0, 0, 0, 1, 0, 0, 0, 0};
  std::vector<BYTE> out;
  Put32(out, 0x00010000);
  unsigned n = (unsigned)tables.size(), pow = 1, log = 0;
  while (pow * 2 <= n) pow *= 2, log++;
  for (unsigned v : {n, pow * 16, log, n * 16 - pow * 16}) Put16(out, v);
  size_t at = 12 + 16 * n;
  for (auto& t : tables) {
    unsigned sum = 0;
    std::vector<BYTE> padded = t.second;
    padded.resize((padded.size() + 3) & ~(size_t)3);
    for (size_t k = 0; k < padded.size(); k += 4) sum += Get32(padded, k);
    out.insert(out.end(), t.first.begin(), t.first.end());
    Put32(out, sum);
    Put32(out, (unsigned)at);
    Put32(out, (unsigned)t.second.size());
    at += padded.size();
  }
  for (auto& t : tables) {
    out.insert(out.end(), t.second.begin(), t.second.end());
    out.resize((out.size() + 3) & ~(size_t)3);
  }
  return out;
}

const wchar_t kFontsKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// A face of this process only, listed in the registry's installed fonts
// under "<family> (TrueType)" with the given file, for the test's lifetime.
class FixtureFace {
 public:
  FixtureFace(const std::wstring& family, bool signed_, const std::wstring& listedAs) : family_(family) {
    wchar_t display[260], file[260];
    EXPECT_EQ(1, GetFontFile(L"DejaVu Sans Mono", display, 260, file, 260));
    std::vector<BYTE> font = RenamedFont(ReadAll(std::wstring(FontFilePath(file))), family, signed_);
    path_ = WriteTemp(listedAs, font);
    EXPECT_EQ(1, ::AddFontResourceExW(path_.c_str(), FR_PRIVATE, nullptr)) << family;
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      value_ = family + L" (TrueType)";
      ::RegSetValueExW(key, value_.c_str(), 0, REG_SZ, (const BYTE*)path_.c_str(), (DWORD)(path_.size() + 1) * 2);
      ::RegCloseKey(key);
    }
  }
  ~FixtureFace() {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      ::RegDeleteValueW(key, value_.c_str());
      ::RegCloseKey(key);
    }
    ::RemoveFontResourceExW(path_.c_str(), FR_PRIVATE, nullptr);
    ::DeleteFileW(path_.c_str());
  }

 private:
  std::wstring family_, path_, value_;
};

class FontHost : public CWnd {
 public:
  FontHost() {
    CreateEx(0, nullptr, L"Font combo test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr);
  }
  ~FontHost() override { DestroyWindow(); }
};

const DWORD kCombo = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;

// The entries of a filled combo: face name -> item data.
std::map<std::wstring, DWORD> Entries(BYTE fixedOnly) {
  FontHost host;
  XFontPreviewCombo combo;
  combo.m_bFixedOnly = fixedOnly;
  combo.Create(kCombo, CRect(10, 10, 300, 250), &host, 4);
  combo.Init();
  EXPECT_EQ(0, combo.GetCurSel());
  std::map<std::wstring, DWORD> out;
  for (int i = 0; i < combo.GetCount(); i++) {
    wchar_t face[LF_FACESIZE] = {};
    combo.GetLBText(i, face);
    out[face] = (DWORD)combo.GetItemData(i);
  }
  return out;
}

TEST(FontPreviewCombo, ListsFacesWithoutVerticalOnesAndFiltersFixedPitch) {
  std::map<std::wstring, DWORD> all = Entries(0), fixed = Entries(1);
  ASSERT_FALSE(all.empty());
  EXPECT_LT(fixed.size(), all.size());
  for (auto& f : all) EXPECT_NE(L'@', f.first[0]) << f.first;
  EXPECT_TRUE(all.count(L"NanumGothicCoding"));  // its vertical twin "@NanumGothicCoding" is left out
  for (const wchar_t* mono : {L"DejaVu Sans Mono", L"NanumGothicCoding"}) EXPECT_TRUE(fixed.count(mono)) << mono;
  EXPECT_FALSE(fixed.count(L"DejaVu Sans"));
  HDC dc = ::GetDC(nullptr);
  for (auto& f : fixed) {
    HFONT font = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, f.first.c_str());
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << f.first;  // the bit set means variable pitch
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
  ::ReleaseDC(nullptr, dc);
}

// The kind marks: TrueType by what Windows reports, OpenType by the file the
// registry lists (an absolute path here), never for a file listed as ".fon".
TEST(FontPreviewCombo, MarksTrueTypeAndOpenTypeFacesByTheirFiles) {
  FixtureFace signedFace(L"Signed Fixture Mono", true, L"vq_signed_fixture.ttf");
  FixtureFace plainFace(L"Plain Fixture Mono", false, L"vq_plain_fixture.ttf");
  FixtureFace fonListed(L"Listed Fon Fixture", true, L"vq_listed_fixture.fon");
  std::map<std::wstring, DWORD> all = Entries(0);
  struct Kind {
    const wchar_t* face;
    DWORD bits;
  } kinds[] = {
      {L"DejaVu Sans", TRUETYPE_FONTTYPE},         {L"NanumGothicCoding", TRUETYPE_FONTTYPE},
      {L"Signed Fixture Mono", TRUETYPE_FONTTYPE | 0x10}, {L"Plain Fixture Mono", TRUETYPE_FONTTYPE},
      {L"Listed Fon Fixture", TRUETYPE_FONTTYPE},
  };
  for (const Kind& k : kinds) {
    ASSERT_TRUE(all.count(k.face)) << std::wstring(k.face);
    EXPECT_EQ(k.bits, all[k.face] & (RASTER_FONTTYPE | TRUETYPE_FONTTYPE | 0x10)) << std::wstring(k.face);
  }
}

// An item drawn by the combo into a white 32-bit bitmap.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    dc_ = ::CreateCompatibleDC(nullptr);
    bmp_ = ::CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, (void**)&px_, nullptr, 0);
    old_ = ::SelectObject(dc_, bmp_);
    RECT all{0, 0, w, h};
    ::FillRect(dc_, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  }
  ~Canvas() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bmp_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    DWORD v = px_[y * w_ + x];
    return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
  }
  // The columns from x0 on, as they are.
  std::vector<DWORD> From(int x0) const {
    std::vector<DWORD> out;
    for (int y = 0; y < h_; y++) out.insert(out.end(), px_ + y * w_ + x0, px_ + (y + 1) * w_);
    return out;
  }
  // The leftmost column holding a pixel that passes the test, or -1.
  template <class F>
  int FirstColumn(F test) const {
    for (int x = 0; x < w_; x++)
      for (int y = 0; y < h_; y++)
        if (test(At(x, y))) return x;
    return -1;
  }
  void Draw(XFontPreviewCombo& combo, int item, UINT state = 0) {
    DRAWITEMSTRUCT dis{ODT_COMBOBOX, 4, (UINT)item, ODA_DRAWENTIRE, state, combo.m_hWnd, dc_, {0, 0, w_, h_},
                       combo.GetItemData(item)};
    combo.DrawItem(&dis);
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bmp_;
  HGDIOBJ old_;
  DWORD* px_ = nullptr;
};

class PreviewCombo : public ::testing::Test {
 protected:
  void Fill(int style, const wchar_t* sample, int width = 370) {
    combo.m_style = style;
    combo.m_csSample = sample;
    ASSERT_TRUE(combo.Create(kCombo, CRect(10, 10, 10 + width, 280), &host, 4));
    combo.Init();
  }
  int Index(const wchar_t* face) { return combo.FindStringExact(-1, face); }
  FontHost host;
  XFontPreviewCombo combo;
};

// The glyph of each font kind, from the library's bitmaps, at (5, 1).
TEST_F(PreviewCombo, DrawsTheGlyphOfTheFontKind) {
  Fill(SampleAlone, L"abc");
  const COLORREF trueType = RGB(0x20, 0x60, 0xA8), openType = RGB(0xA8, 0x30, 0x10);
  struct Case {
    DWORD bits;
    COLORREF glyph;
  } cases[] = {{TRUETYPE_FONTTYPE, trueType}, {TRUETYPE_FONTTYPE | 0x10, openType}, {0x10, openType},
               {RASTER_FONTTYPE, RGB(255, 255, 255)}, {DEVICE_FONTTYPE, RGB(255, 255, 255)}};
  int item = Index(L"DejaVu Sans");
  ASSERT_GE(item, 0);
  for (const Case& c : cases) {
    combo.SetItemData(item, c.bits);
    Canvas canvas(300, 16);
    canvas.Draw(combo, item);
    EXPECT_EQ(c.glyph, canvas.At(5 + 2, 1 + 3)) << c.bits;  // inside the glyph's square
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(5 + 0, 1 + 3)) << c.bits;  // its green edge is transparent
  }
}

// Each sample is drawn with the glyphs of its own face: as the face itself
// draws it, and unlike the other faces (Hangul only the Nanum face has).
TEST_F(PreviewCombo, SamplesUseTheGlyphsOfTheRealFaces) {
  Fill(SampleAlone, L"Ag\uAC00\uD7A3");
  const wchar_t* faces[] = {L"DejaVu Sans", L"DejaVu Serif", L"DejaVu Sans Mono", L"NanumGothicCoding"};
  std::vector<std::vector<DWORD>> drawn;
  for (const wchar_t* face : faces) {
    int item = Index(face);
    ASSERT_GE(item, 0) << std::wstring(face);
    Canvas canvas(200, 16), own(200, 16);
    canvas.Draw(combo, item);
    HFONT font = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ old = ::SelectObject(own.dc(), font);
    wchar_t got[LF_FACESIZE] = {};
    ::GetTextFaceW(own.dc(), LF_FACESIZE, got);
    EXPECT_EQ(std::wstring(face), got);  // the machine has the face itself
    SIZE size{};
    ::GetTextExtentPoint32W(own.dc(), combo.m_csSample, combo.m_csSample.GetLength(), &size);
    ::SetBkMode(own.dc(), TRANSPARENT);
    ::TextOutW(own.dc(), 25, (16 - size.cy) / 2, combo.m_csSample, combo.m_csSample.GetLength());
    ::SelectObject(own.dc(), old);
    ::DeleteObject(font);
    EXPECT_TRUE(canvas.From(21) == own.From(21)) << std::wstring(face);
    drawn.push_back(canvas.From(21));
  }
  for (size_t a = 0; a < drawn.size(); a++)
    for (size_t b = a + 1; b < drawn.size(); b++) EXPECT_FALSE(drawn[a] == drawn[b]) << a << " " << b;
}

// Name and sample: in the list the samples line up after the widest name; in
// the edit part each sample follows its own name 20 pixels on.
TEST_F(PreviewCombo, SampleColumnInTheListAndAfterTheNameInTheEditPart) {
  Fill(NameAndSample, L"ABC");
  ASSERT_GT(combo.m_iMaxNameWidth, 0);
  auto sampleInk = [](COLORREF c) { return GetRValue(c) > GetGValue(c) + 20; };  // RGB(60, 0, 0) on white
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  for (const wchar_t* face : {L"DejaVu Sans", L"NanumSquareRound Regular"}) {
    SIZE name{};
    ::GetTextExtentPoint32W(dc, face, (int)wcslen(face), &name);
    Canvas list(600, 16), edit(600, 16);
    list.Draw(combo, Index(face));
    edit.Draw(combo, Index(face), ODS_COMBOBOXEDIT);
    int inList = list.FirstColumn(sampleInk), inEdit = edit.FirstColumn(sampleInk);
    EXPECT_GE(inList, 15 + 20 + combo.m_iMaxNameWidth) << std::wstring(face);
    EXPECT_LE(inList, 15 + 20 + combo.m_iMaxNameWidth + 3) << std::wstring(face);
    EXPECT_GE(inEdit, 15 + 20 + name.cx) << std::wstring(face);
    EXPECT_LE(inEdit, 15 + 20 + name.cx + 3) << std::wstring(face);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
}

// The open list, for a person to look at; it is as wide as the widest name
// and sample need.
TEST_F(PreviewCombo, OpenListScreenshot) {
  FixtureFace signedFace(L"Signed Fixture Mono", true, L"vq_signed_fixture.ttf");
  Fill(NameAndSample, L"abcdeABCDE \uAC00\uB098\uB2E4", 160);  // narrower than the list needs
  combo.SetCurSel(Index(L"DejaVu Serif"));
  combo.ShowDropDown(TRUE);
  COMBOBOXINFO info{sizeof(info)};
  ASSERT_TRUE(::GetComboBoxInfo(combo.m_hWnd, &info));
  ASSERT_TRUE(vqtest::PumpUntil([&] { return ::IsWindowVisible(info.hwndList) != FALSE; }, 2000));
  vqtest::PumpFor(100);
  CRect list;
  ::GetWindowRect(info.hwndList, &list);
  EXPECT_EQ(2 * ::GetSystemMetrics(SM_CXVSCROLL) + combo.m_iMaxNameWidth + combo.m_iMaxSampleWidth + 35, list.Width());
  EXPECT_TRUE(vqtest::CaptureWindowPng(info.hwndList, L"tests\\fontpreview_list.png"));
  EXPECT_TRUE(vqtest::CaptureWindowPng(host.m_hWnd, L"tests\\fontpreview_combo.png"));
  combo.ShowDropDown(FALSE);
}

}  // namespace
