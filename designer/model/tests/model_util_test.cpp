// The shared utilities of the project model: the encoding table of the text
// file (pieces cut inside a character, line feeds at piece ends), the image
// block, the name check, the cabinet's ".inf" read, component templates and
// the search histories.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <fci.h>
#include <io.h>
#include <sys/stat.h>
#include <qz/QzFile.h>
#include <qz/QzImage.h>
#include <qz/QzNet.h>
#include <qz/QzXml.h>

#include "NxdCompTemplateList.h"
#include "NxdSearchHistory.h"
#include "NxdShellUtil.h"
#include "Qz_StdioFile.h"
#include "cab_test_util.h"
#include "model_test_util.h"

using modeltest::RecordingServices;
using shelltest::ReadBytes;
using shelltest::TempFolder;
using shelltest::WriteBytes;

namespace {

std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
  std::string out;
  for (wchar_t c : text) {
    char lo = (char)(c & 0xFF), hi = (char)(c >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Every piece of the file joined.
std::wstring ReadPieces(const std::filesystem::path& path, UINT ansiCodePage, int* encoding, int* pieces) {
  Qz_StdioFile file;
  file.SetAnsiCodePage(ansiCodePage);
  EXPECT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
  *encoding = file.GetEncoding();
  std::wstring all;
  CString piece;
  *pieces = 0;
  while (file.ReadString(piece)) {
    all += piece.GetString();
    ++*pieces;
  }
  return all;
}

struct EncodingCase {
  const wchar_t* name;
  std::string bytes;
  UINT ansiCodePage;
  int encoding;
  std::wstring text;
};

std::vector<EncodingCase> EncodingCases() {
  // 124 ASCII characters and a line feed: byte 125 of the first piece is a
  // line feed, and the next character starts at byte 126 of the text.
  std::wstring head(124, L'a');
  head += L'\n';
  std::string headBytes(124, 'a');
  headBytes += '\n';
  std::wstring korean = L"\xD55C\xAE00\n\xD55C";  // two syllables, a line feed, one more
  return {
      // A three-byte character cut after its first byte by the first piece.
      {L"utf8-bom", "\xEF\xBB\xBF" + headBytes + "\xED\x95\x9C\xEA\xB8\x80\n\xED\x95\x9C", 0, Qz_StdioFile::encodingUtf8,
       head + korean},
      {L"utf8-scan", headBytes + "\xED\x95\x9C\xEA\xB8\x80\n\xED\x95\x9C", 0, Qz_StdioFile::encodingUtf8, head + korean},
      // A surrogate pair cut between its halves (bytes 124-127 after the mark).
      {L"utf16le", "\xFF\xFE" + Utf16Bytes(std::wstring(61, L'b') + L'\n' + L"\xD83D\xDE00" + L"\r\nz", false), 0,
       Qz_StdioFile::encodingUtf16LittleEndian, std::wstring(61, L'b') + L'\n' + L"\xD83D\xDE00" + L"\r\nz"},
      {L"utf16be", "\xFE\xFF" + Utf16Bytes(std::wstring(61, L'b') + L'\n' + L"\xD83D\xDE00" + L"\r\nz", true), 0,
       Qz_StdioFile::encodingUtf16BigEndian, std::wstring(61, L'b') + L'\n' + L"\xD83D\xDE00" + L"\r\nz"},
      // A double-byte character of code page 949 cut after its lead byte.
      {L"ansi949", headBytes + "\xC7\xD1\xB1\xDB\n\xC7\xD1", 949, Qz_StdioFile::encodingAnsi, head + korean},
      {L"ansi1252", headBytes + "caf\xE9\n\n", 1252, Qz_StdioFile::encodingAnsi, head + L"caf\xE9\n\n"},
  };
}

TEST(EncodingTable, PiecesJoinToTheFilesTextInEveryEncoding) {
  TempFolder folder(L"nxd_model_enc");
  for (const EncodingCase& c : EncodingCases()) {
    std::filesystem::path path = folder.path() / (std::wstring(c.name) + L".txt");
    WriteBytes(path, c.bytes);
    int encoding = -1, pieces = 0;
    EXPECT_EQ(c.text, ReadPieces(path, c.ansiCodePage, &encoding, &pieces)) << c.name;
    EXPECT_EQ(c.encoding, encoding) << c.name;
    EXPECT_GE(pieces, 2) << c.name;
  }
}

// The rest of a file read at once is the text its pieces give, from the
// start, after a first piece (a character it cut comes whole), and past the
// reader's block of a megabyte (a character cut by the block's end).
TEST(EncodingTable, TheRestReadAtOnceIsTheTextOfThePieces) {
  TempFolder folder(L"nxd_model_rest");
  std::vector<EncodingCase> cases = EncodingCases();
  std::string longHead((1 << 20) - 1, 'c');
  cases.push_back({L"utf8-long", longHead + "\xED\x95\x9C" + longHead + "\xEA\xB8\x80", 0, Qz_StdioFile::encodingUtf8,
                   std::wstring(longHead.begin(), longHead.end()) + L"\xD55C" +
                       std::wstring(longHead.begin(), longHead.end()) + L"\xAE00"});
  for (const EncodingCase& c : cases) {
    std::filesystem::path path = folder.path() / (std::wstring(c.name) + L".txt");
    WriteBytes(path, c.bytes);
    for (bool firstPiece : {false, true}) {
      Qz_StdioFile file;
      file.SetAnsiCodePage(c.ansiCodePage);
      ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead)) << c.name;
      CString piece, rest;
      if (firstPiece) ASSERT_TRUE(file.ReadString(piece)) << c.name;
      EXPECT_TRUE(file.ReadRest(rest)) << c.name;
      EXPECT_FALSE(file.ReadFailed()) << c.name;
      EXPECT_EQ(c.text, std::wstring(piece.GetString()) + rest.GetString()) << c.name << (firstPiece ? " after a piece" : "");
      EXPECT_FALSE(file.ReadRest(rest)) << c.name;
      EXPECT_TRUE(rest.IsEmpty()) << c.name;
    }
  }
}

// A rest longer than a text can hold is refused whole, never decoded short
// or empty (the file stays sparse: nothing of it is read).
TEST(EncodingTable, ARestTooLongForATextIsRefused) {
  TempFolder folder(L"nxd_model_huge");
  std::filesystem::path path = folder.path() / L"huge.txt";
  WriteBytes(path, "function f() {}\n");
  if (!shelltest::ExtendSparse(path, (1ull << 31) + 16)) GTEST_SKIP() << "this file system holds no file of 2 GB";
  Qz_StdioFile file;
  ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
  CString rest;
  EXPECT_FALSE(file.ReadRest(rest));
  EXPECT_TRUE(file.ReadFailed());
  EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, file.GetReadError());
  EXPECT_TRUE(rest.IsEmpty());
}

TEST(EncodingTable, LinesOfAnAnsiFileInTheGivenCodePage) {
  TempFolder folder(L"nxd_model_lines");
  std::filesystem::path path = folder.path() / L"lines.txt";
  std::string bytes(125, 'x');
  bytes += "\xC7\xD1\r\nsecond\n";
  WriteBytes(path, bytes);
  Qz_StdioFile file;
  file.SetAnsiCodePage(949);
  ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
  CString line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(std::wstring(125, L'x') + L"\xD55C", std::wstring(line.GetString()));
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_STREQ(L"second", line);
  EXPECT_FALSE(file.ReadLine(line));
}

// ---------------------------------------------------------------------------

TEST(ImageBlock, StartsWithTheTagAndEndsWithTheCount) {
  Qz_ImageItemList list;
  list.Add(Qz_ImageItem(L"logo", L"logo.bmp", Qz_Buffer("BM1234", 6)));
  list.Add(Qz_ImageItem(L"dot", L"dot.gif", Qz_Buffer("GIF89a", 6)));
  Qz_Buffer block;
  ASSERT_EQ(1, SaveImageItems(&list, block, 0));
  ASSERT_GT(block.GetLength(), 6);
  EXPECT_EQ(0x54, (unsigned char)block.GetData()[0]);
  EXPECT_EQ(0x00, (unsigned char)block.GetData()[1]);
  EXPECT_EQ(0, memcmp(block.GetData() + block.GetLength() - 4, "\x02\x00\x00\x00", 4));
  Qz_Buffer packed;
  ASSERT_EQ(1, SaveImageItems(&list, packed, 1));
  EXPECT_TRUE(Qz_Compress::IsCompressBuffer(packed));
  Qz_ImageItemList back;
  EXPECT_EQ(2, back.SetStream(packed));
  EXPECT_EQ(0, SaveImageItems(nullptr, block, 1));
}

TEST(NameCheck, RuleTable) {
  TempFolder folder(L"nxd_model_names");
  RecordingServices services(folder.str());
  struct Case {
    const wchar_t* text;
    UINT checks;
    const wchar_t* label;
    int result;
    const wchar_t* message;  // printed (or shown with kNameMessageBox)
  } cases[] = {
      {L"", kNameNoDigitFirst, L"ID", 0, nullptr},
      {L"1abc", kNameNoDigitFirst, L"ID", 0, L"No numeric characters are allowed as the first character of ID"},
      {L"1abc", kNameNoSpecial, L"ID", 1, nullptr},
      {L"a-b_c", kNameNoSpecial, L"ID", 1, nullptr},
      {L"a b", kNameNoSpecial, L"ID", 0, L"No special characters as a ID ex) \\t\\n\\r' !\\#$%&'()*+,-./:;<=>?@[\\]^`{|}~ "},
      {L"a\"b", kNameNoSpecial, L"ID", 0, L"No special characters"},
      {L"a`b", kNameNoSpecial | kNameMessageBox, L"ID", 0, L"No special characters"},
      {L"\xD55C", kNameNoDoubleByte, L"ID", 0, L"No double-byte character is allowed as a part of ID."},
      {L"caf\xE9", kNameNoDoubleByte, L"ID", 1, nullptr},
  };
  for (const Case& c : cases) {
    services.printed.clear();
    services.warnings.clear();
    EXPECT_EQ(c.result, ValidateNameText(c.text, 0, c.label, c.checks)) << c.text;
    const std::vector<CString>& out = (c.checks & kNameMessageBox) ? services.warnings : services.printed;
    if (c.message) {
      ASSERT_EQ(1u, out.size()) << c.text;
      EXPECT_EQ(0, out[0].Find(c.message)) << out[0].GetString();
    } else {
      EXPECT_TRUE(out.empty()) << c.text;
    }
  }
}

TEST(NameCheck, CodePageOfACharacter) {
  // The system's code-page service: ASCII fits the ANSI code page, a Korean
  // syllable a Korean one.
  int ascii = GetCharCodePage(L'A');
  if (ascii == -1) GTEST_SKIP() << "no multi-language code-page service";
  EXPECT_EQ((int)GetACP(), ascii);
  EXPECT_EQ(949, GetCharCodePage(L'\xD55C'));
}

// ---------------------------------------------------------------------------
// Cabinets, made here with the system's cabinet compressor.


int CountCabFolders() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp))
    if (e.path().filename().wstring().rfind(L"nxdcab_", 0) == 0) ++n;
  return n;
}

TEST(CabInfFile, ReadsTheInfAndWritesOnlyUnderItsOwnFolder) {
  TempFolder folder(L"nxd_model_cab");
  std::string base = folder.path().string() + "\\";
  WriteBytes(folder.path() / L"setup.inf", "[Add.Code]\r\nclsid={0F0E0D0C-1111-2222-3333-444455556666}\r\n"
                                           "FileVersion=3,2,0,1\r\n[Setup Hooks]\r\nClassGUID=\"{ABC}\"\r\n");
  WriteBytes(folder.path() / L"readme.txt", "not read");
  // The .inf entry's name climbs out of any folder it is extracted into.
  ASSERT_TRUE(cab::Make(base, "evil.cab",
                        {{base + "readme.txt", "readme.txt"}, {base + "setup.inf", "..\\..\\..\\escaped.inf"}}));
  std::filesystem::path work = folder.path() / L"a" / L"b" / L"c";
  std::filesystem::create_directories(work);
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  int folders = CountCabFolders();
  Qz_Config settings = ReadCabInfFile((folder.path() / L"evil.cab").wstring().c_str());
  std::filesystem::current_path(before);
  EXPECT_STREQ(L"{0F0E0D0C-1111-2222-3333-444455556666}", settings.GetValue(L"add.code", L"CLSID"));
  EXPECT_STREQ(L"3,2,0,1", settings.GetValue(L"Add.Code", L"FileVersion"));
  EXPECT_STREQ(L"{ABC}", settings.GetValue(L"Setup Hooks", L"ClassGUID"));
  // Nothing landed in the working folder or above it, and the private
  // folder is gone.
  for (std::filesystem::path p = work; p != folder.path().parent_path(); p = p.parent_path()) {
    EXPECT_FALSE(std::filesystem::exists(p / L"escaped.inf")) << p;
    EXPECT_FALSE(std::filesystem::exists(p / L"readme.txt") && p != folder.path()) << p;
  }
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  for (std::filesystem::path p = std::filesystem::path(tmp) / L"x"; p != p.parent_path(); p = p.parent_path())
    EXPECT_FALSE(std::filesystem::exists(p / L"escaped.inf")) << p;
  EXPECT_EQ(folders, CountCabFolders());

  // Not a cabinet, or a missing file: empty settings.
  EXPECT_EQ(0, ReadCabInfFile((folder.path() / L"readme.txt").wstring().c_str()).GetSectionCount());
  EXPECT_EQ(0, ReadCabInfFile((folder.path() / L"none.cab").wstring().c_str()).GetSectionCount());
}

// ---------------------------------------------------------------------------

int RegisteredImage(LPCWSTR id) { return CString(id).CompareNoCase(L"Button") == 0 ? 2 : -1; }

TEST(ComponentTemplates, AddRulesAndFileRoundTrip) {
  TempFolder folder(L"nxd_model_ct");
  RecordingServices services(folder.str());
  Qz_NxdCompTemplateList list;
  list.SetRegisteredImageFn(RegisteredImage);
  NxdPropertyList props = {{L"Text", L"OK"}, {L"Width", L"80"}};
  Qz_XmlDOM contents;
  ASSERT_TRUE(contents.LoadXML(L"<Contents><colinfo id=\"A\" size=\"10\"/></Contents>"));
  EXPECT_EQ(0, list.AddTemplate(L"", L"Ok button", L"Button", L"", L"", props, nullptr));
  EXPECT_EQ(1, list.AddTemplate(L"", L"Grid", L"Grid", L"", L"", {}, contents.FindTagRecurs(L"Contents")));
  EXPECT_EQ(2, list.AddTemplate(L"Forms", L"Ok button", L"Button", L"btn.bmp", L"", props, nullptr));
  EXPECT_EQ(0, list.AddTemplate(L"COMMON", L"OK BUTTON", L"Edit", L"", L"", {}, nullptr));
  ASSERT_EQ(3, list.GetCount());
  ASSERT_EQ(2u, list.GetCategories().size());
  EXPECT_STREQ(L"common", list.GetAt(0)->category);
  EXPECT_STREQ(L"2", list.GetAt(0)->imageId);
  EXPECT_STREQ(L"23", list.GetAt(1)->imageId);  // not registered
  EXPECT_STREQ(L"", list.GetAt(2)->imageId);
  EXPECT_EQ(2, list.FindIndex(L"ok button", L"forms"));
  EXPECT_EQ(0, list.FindIndex(L"ok button", L""));

  ASSERT_EQ(3, list.SaveProjectTemplates(L"Fixture", 65001));
  // A template without child elements is not read back.
  std::filesystem::path file = folder.path() / L"Fixture_ct.xml";
  std::string text = ReadBytes(file);
  size_t end = text.find("</UserComponentTemplateList>");
  ASSERT_NE(std::string::npos, end);
  text.insert(end, "<template category=\"x\" Title=\"bare\" Component=\"Edit\"/>");
  WriteBytes(file, text);
  Qz_NxdCompTemplateList back;
  ASSERT_EQ(3, back.LoadProjectTemplates(L"Fixture"));
  EXPECT_EQ(-1, back.FindIndex(L"bare", L""));
  ComponentTemplate* ok = back.Find(L"Ok button", L"common");
  ASSERT_NE(nullptr, ok);
  ASSERT_EQ(2u, ok->properties.size());
  EXPECT_STREQ(L"Width", ok->properties[1].first);
  EXPECT_STREQ(L"80", ok->properties[1].second);
  ComponentTemplate* grid = back.Find(L"Grid", nullptr);
  ASSERT_NE(nullptr, grid);
  ASSERT_NE(nullptr, grid->contents);
  EXPECT_NE(nullptr, grid->contents->GetChildElement(L"colinfo"));
  EXPECT_EQ(2, back.RemoveAt(0));
  EXPECT_EQ(2, back.RemoveAt(9));

  // Names that are not plain file names write nothing and read nothing.
  for (const wchar_t* bad : {L"..\\escape", L"a/b", L"C:x", L"..", L""}) {
    EXPECT_EQ(-1, list.SaveProjectTemplates(bad, 65001)) << bad;
    EXPECT_EQ(-1, back.LoadProjectTemplates(bad)) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / L"escape_ct.xml"));
  EXPECT_EQ(-1, back.LoadProjectTemplates(L"Missing"));
  // A file that cannot be written: -1 and the message, not the count.
  std::filesystem::create_directories(folder.path() / L"Blocked_ct.xml");
  EXPECT_EQ(-1, list.SaveProjectTemplates(L"Blocked", 65001));
  EXPECT_TRUE(services.Printed(L"File save error : "));
}

// Services that show no status bar of their own still show its text: it
// comes out as a printed line.
TEST(ShellServices, StatusTextWithoutAStatusBarIsPrinted) {
  modeltest::RecordingServices services(L"C:\\");
  GetShellServices()->SetStatusText(L"load completely qzButton (ct, preview) ...");
  EXPECT_TRUE(services.Printed(L"load completely qzButton"));
}

TEST(ChildWindow, OffsetMovesOrResizesFromTheTopLeft) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, parent);
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 20, 30, 100, 50, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, child);
  auto place = [&] {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    return r;
  };
  OffsetChildWindow(parent, child, 10, 0, TRUE);
  RECT r = place();
  EXPECT_EQ(30, r.left);
  EXPECT_EQ(120, r.right);  // the right edge stays: 10 narrower
  OffsetChildWindow(parent, child, -5, 7, FALSE);
  r = place();
  EXPECT_EQ(25, r.left);
  EXPECT_EQ(37, r.top);
  EXPECT_EQ(115, r.right);
  EXPECT_EQ(87, r.bottom);
  DestroyWindow(parent);
}

// ---------------------------------------------------------------------------

struct HistoryKey {
  std::wstring name = L"NxdModelTest" + std::to_wstring(GetCurrentProcessId());
  HistoryKey() { Remove(); }
  ~HistoryKey() { Remove(); }
  void Remove() { RegDeleteTreeW(HKEY_CURRENT_USER, SearchHistoryKey(name.c_str())); }
  CString Value(int n) const {
    wchar_t data[256] = L"";
    DWORD size = sizeof data;
    CString value;
    value.Format(L"String%d", n);
    if (RegGetValueW(HKEY_CURRENT_USER, SearchHistoryKey(name.c_str()), value, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
      return L"<none>";
    return data;
  }
};

std::wstring Joined(const CStringArray& a) {
  std::wstring s;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) s += std::wstring(a[i]) + L"|";
  return s;
}

TEST(SearchHistory, OrderCaseAndLimit) {
  HistoryKey key;
  CStringArray h;
  AddSearchHistory(key.name.c_str(), h, L"alpha", 0);
  AddSearchHistory(key.name.c_str(), h, L"beta", 0);
  AddSearchHistory(key.name.c_str(), h, L"ALPHA", 0);
  AddSearchHistory(key.name.c_str(), h, L"", 1);  // nothing, not even in the registry
  EXPECT_EQ(L"beta|ALPHA|", Joined(h));
  EXPECT_STREQ(L"<none>", key.Value(0));
  for (int i = 0; i < 15; ++i) {
    CString t;
    t.Format(L"t%02d", i);
    AddSearchHistory(key.name.c_str(), h, t, i == 14 ? 1 : 0);
  }
  ASSERT_EQ(16, h.GetSize());
  EXPECT_STREQ(L"ALPHA", h[0]);  // "beta" was the oldest of 17
  EXPECT_STREQ(L"t14", key.Value(0));
  EXPECT_STREQ(L"ALPHA", key.Value(15));
  EXPECT_STREQ(L"<none>", key.Value(16));
}

TEST(SearchHistory, LoadAndStoreKeepOrderAndDropTheOldest) {
  HistoryKey key;
  CStringArray h;
  for (const wchar_t* t : {L"one", L"two", L"three"}) AddSearchHistory(key.name.c_str(), h, t, 1);
  CStringArray loaded;
  LoadSearchHistory(key.name.c_str(), loaded);
  EXPECT_EQ(L"one|two|three|", Joined(loaded));
  AddSearchHistory(key.name.c_str(), loaded, L"four", 1);
  CStringArray again;
  LoadSearchHistory(key.name.c_str(), again);
  EXPECT_EQ(L"one|two|three|four|", Joined(again));
  EXPECT_STREQ(L"four", key.Value(0));
  EXPECT_STREQ(L"one", key.Value(3));
  // A full list loaded and added to loses its oldest entry.
  CStringArray full;
  for (int i = 0; i < 16; ++i) {
    CString t;
    t.Format(L"f%02d", i);
    AddSearchHistory(key.name.c_str(), full, t, i == 15 ? 1 : 0);
  }
  CStringArray reloaded;
  LoadSearchHistory(key.name.c_str(), reloaded);
  ASSERT_EQ(16, reloaded.GetSize());
  AddSearchHistory(key.name.c_str(), reloaded, L"new", 1);
  EXPECT_STREQ(L"f01", reloaded[0]);
  EXPECT_STREQ(L"new", key.Value(0));
  EXPECT_STREQ(L"f01", key.Value(15));
  // A missing key leaves the history as it is.
  key.Remove();
  LoadSearchHistory(key.name.c_str(), reloaded);
  EXPECT_EQ(16, reloaded.GetSize());
}

}  // namespace
