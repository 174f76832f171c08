// The font preview combo over the installed fonts, and the OpenType test on
// font files written by the test.
#include <gtest/gtest.h>
#include <mossglen/FontPreviewCombo.h>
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

class FontHost : public CWnd {
 public:
  FontHost() {
    CreateEx(0, nullptr, L"Font combo test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr);
  }
  ~FontHost() override { DestroyWindow(); }
};

std::vector<std::wstring> Faces(BYTE fixedOnly) {
  FontHost host;
  XFontPreviewCombo combo;
  combo.m_bFixedOnly = fixedOnly;
  combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
               CRect(10, 10, 300, 250), &host, 4);
  combo.Init();
  std::vector<std::wstring> out;
  for (int i = 0; i < combo.GetCount(); i++) {
    wchar_t face[64] = {};
    combo.GetLBText(i, face);
    out.push_back(face);
  }
  return out;
}

TEST(FontPreviewCombo, ListsFacesWithoutVerticalOnesAndFiltersFixedPitch) {
  std::vector<std::wstring> all = Faces(0), fixed = Faces(1);
  ASSERT_FALSE(all.empty());
  EXPECT_LT(fixed.size(), all.size());
  for (const std::wstring& f : all) EXPECT_NE(L'@', f[0]) << f;
  HDC dc = ::GetDC(nullptr);
  for (const std::wstring& f : fixed) {
    HFONT font = ::CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, f.c_str());
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << f;  // the bit set means variable pitch
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
  ::ReleaseDC(nullptr, dc);
}

}  // namespace
