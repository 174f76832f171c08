// "What's New ?": the pages of a page file (addresses made absolute against
// the program folder unless they hold "http"), the counter and Next that
// wraps, the window that does not open without pages, and the setting
// written only when the check box changed it.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NxdWhatsNew.h"

namespace {

namespace fs = std::filesystem;

// The second address is a relative path with "http" inside its file name, which is enough for it
// to be left alone.
const char kThreePages[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><WhatsNew><Pages><Contents Id=\"old\">"
    "<colinfo id=\"url\" size=\"256\" type=\"STRING\"/>"
    "<record><url>Help\\page1.htm</url></record>"
    "<record><url>docs/http_notes.htm</url></record>"
    "<record><url>Help\\page3.htm</url></record></Contents></Pages></WhatsNew>";
// Here Contents is the root element, without the outer elements of the three-page text, and it
// must load all the same.
const char kOnePage[] =
    "<Contents><colinfo id=\"url\" size=\"256\" type=\"STRING\"/><record><url>one.htm</url></record></Contents>";
// Well-formed, with a column but no record, so it yields no pages for a reason other than a parse
// error.
const char kNoRows[] = "<Contents><colinfo id=\"url\" size=\"256\" type=\"STRING\"/></Contents>";

class WhatsNew : public ::testing::Test {
 protected:
  // Each test gets its own fresh folder; "broken.xml" ends with its elements still open.
  void SetUp() override {
    folder = fs::temp_directory_path() / L"nxd_whatsnew";
    fs::remove_all(folder);
    fs::create_directories(folder / L"Help");
    Write(L"Help\\What's New.xml", kThreePages);
    Write(L"one.xml", kOnePage);
    Write(L"norows.xml", kNoRows);
    Write(L"broken.xml", "<Contents><record>");
  }
  void TearDown() override { fs::remove_all(folder); }
  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // loads it. Binary mode keeps the bytes as given.
  void Write(const wchar_t* name, const char* text) { std::ofstream(folder / name, std::ios::binary) << text; }
  NxdWhatsNewSettings Settings(const wchar_t* file, int show) {
    NxdWhatsNewSettings s;
    s.pageFile = file;
    s.showAtStart = show;
    s.programFolder = folder.wstring();
    // The callback records each write in the fixture through the captured this, so a dialog given
    // these settings must not outlive the test.
    s.saveShowAtStart = [this](int value) {
      saved.push_back(value);
      return TRUE;
    };
    return s;
  }
  // A missing control gives an empty string, which no expected counter matches.
  static std::wstring Item(HWND dialog, UINT id) {
    wchar_t text[128] = L"";
    ::GetDlgItemTextW(dialog, id, text, 128);
    return text;
  }

  fs::path folder;
  // Values passed to the save callback, in order. GoogleTest builds a new fixture for each test,
  // so it starts empty.
  std::vector<int> saved;
};

}  // namespace

TEST_F(WhatsNew, PagesTheirAddressesAndTheCounter) {
  NxdWhatsNewPages pages;
  ASSERT_EQ(1, pages.Load(L"Help\\What's New.xml", folder.c_str()));
  ASSERT_EQ(3, pages.GetCount());
  EXPECT_EQ((folder / L"Help" / L"page1.htm").lexically_normal().wstring(), pages.Address(0));
  EXPECT_EQ(L"docs/http_notes.htm", pages.Address(1)) << "an address holding http stays as it is";
  EXPECT_EQ(L"1 of 3", pages.Counter(0));
  // Indexes are zero-based: after 2, the last of three pages, comes 0. Index 3 is past the end and
  // gives an empty address.
  EXPECT_EQ(0, pages.Next(2));
  EXPECT_EQ(L"", pages.Address(3));
  for (const wchar_t* none : {L"norows.xml", L"broken.xml", L"missing.xml", L""})
    EXPECT_EQ(0, pages.Load(none, folder.c_str())) << none;
}

TEST_F(WhatsNew, NextWrapsAndTheSettingIsWrittenOnlyWhenChanged) {
  CDlgWhatsNew dialog(Settings(L"Help\\What's New.xml", 1));
  std::vector<std::wstring> counters;
  // The driver is set up before DoModal because that call blocks until the dialog closes. The
  // lambda works on the open window and has to end with IDCANCEL, or DoModal would not return.
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"What's New ?"}, [&](HWND hwnd) {
    vqtest::PumpFor(100);
    EXPECT_TRUE(dialog.HasBrowser());
    counters.push_back(Item(hwnd, 1026));
    // SendMessage returns only after the click is handled, so the counter can be read at once.
    // Three clicks on three pages go 2, 3 and back to 1, which is why page1.htm is the address
    // checked next.
    for (int i = 0; i < 3; ++i) {
      ::SendMessageW(::GetDlgItem(hwnd, 3), BM_CLICK, 0, 0);
      counters.push_back(Item(hwnd, 1026));
    }
    EXPECT_EQ((folder / L"Help" / L"page1.htm").lexically_normal().wstring(), dialog.GetNavigated());
    vqtest::PumpFor(150);
    EXPECT_TRUE(vqtest::CaptureWindowPng(hwnd, (fs::current_path() / L"nxd_whats_new.png").wstring()));
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(driver.Driven());
  EXPECT_EQ((std::vector<std::wstring>{L"1 of 3", L"2 of 3", L"3 of 3", L"1 of 3"}), counters);
  EXPECT_TRUE(saved.empty()) << "unchanged: not written";

  // The first dialog wrote nothing, so whatever is in saved afterwards comes from this one. It
  // starts at 1 with the box clear; one click checks it, and 0 is written on closing.
  CDlgWhatsNew again(Settings(L"Help\\What's New.xml", 1));
  vqtest::DialogDriver turnOff(vqtest::WindowQuery{L"#32770", L"What's New ?"}, [&](HWND hwnd) {
    ::SendMessageW(::GetDlgItem(hwnd, 1027), BM_CLICK, 0, 0);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  again.DoModal();
  EXPECT_EQ((std::vector<int>{0}), saved);
}

TEST_F(WhatsNew, OnePageHasNoCounterAndNoPagesNoWindow) {
  CDlgWhatsNew dialog(Settings(L"one.xml", 0));
  // Each starts as the opposite of what is expected, so the checks fail if the lambda never runs.
  bool counterShown = true, nextShown = true, checked = false;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"What's New ?"}, [&](HWND hwnd) {
    counterShown = ::IsWindowVisible(::GetDlgItem(hwnd, 1026)) != FALSE;
    nextShown = ::IsWindowVisible(::GetDlgItem(hwnd, 3)) != FALSE;
    checked = ::IsDlgButtonChecked(hwnd, 1027) == BST_CHECKED;
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModal();
  EXPECT_TRUE(driver.Driven());
  EXPECT_FALSE(counterShown);
  EXPECT_FALSE(nextShown);
  EXPECT_TRUE(checked) << "show_whatsnew 0 checks the box";
  EXPECT_TRUE(saved.empty());
  CDlgWhatsNew none(Settings(L"norows.xml", 1));
  // No driver is needed: without pages DoModal returns -1 instead of waiting for a window to
  // close.
  EXPECT_EQ(-1, none.DoModal());
}
