// The check list box, the hyperlink (opened through the shell by a recorder
// registered as a handler), the group box that paints its frame only,
// and the tab control of window pages drawn in its looks.
#include "tk_test_common.h"
#include <gtest/gtest.h>
#include <VqTestSupport.h>
#include <algorithm>
#include <cstdio>

namespace {

// The dialog template creates the controls under these ids, OnInitDialog attaches the C++ members
// by them, and the message handlers tell the senders apart by them. ID_PTABS is not in the dialog:
// PageTabs creates its tab control with it, and the map of CPageHost listens for it.
enum { ID_CHECKS = 401, ID_LINK_SET = 402, ID_LINK_TEXT = 403, ID_LINK_OFF = 404, ID_GROUP = 405, ID_PTABS = 406 };

// The members attach to windows the template has already created, so they can be used only once
// OnInitDialog has run. The dialog also acts as the parent whose notices and static colours the
// tests check.
class CListsDialog : public CXTResizeDialog {
 public:
  CXTCheckListBox checks;
  CXTHyperLink linkSet, linkText, linkOff;
  CXTResizeGroupBox group;
  std::vector<int> notices;  // the check list's rows toggled, as the parent saw the notices
  // The system does not take ownership of a brush returned from WM_CTLCOLOR, so one brush serves
  // the dialog's whole life and the destructor frees it.
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ~CListsDialog() override { ::DeleteObject(red); }

  BOOL OnInitDialog() override {
    CXTResizeDialog::OnInitDialog();
    checks.SubclassDlgItem(ID_CHECKS, this);
    linkSet.SubclassDlgItem(ID_LINK_SET, this);
    linkText.SubclassDlgItem(ID_LINK_TEXT, this);
    linkOff.SubclassDlgItem(ID_LINK_OFF, this);
    group.SubclassDlgItem(ID_GROUP, this);
    // Rows can be added only now that the member has a window. Beta, row 1, is disabled next, and
    // the test's cases rely on that row number.
    for (const wchar_t* s : {L"Alpha", L"Beta", L"Gamma"}) checks.AddString(s);
    checks.Enable(1, FALSE);
    // The three links differ on purpose: this one has a URL unlike its caption, linkText gets none
    // so its caption must serve, and linkOff has a URL but a disabled window.
    linkSet.SetURL(L"mailto:set-url@example.test");
    linkOff.SetURL(L"vqtestlink:disabled");
    linkOff.EnableWindow(FALSE);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The notice carries only the control id and the code, so the row is read from the caret,
    // which a click or the test's SetCurSel has put on the row being toggled.
    if (LOWORD(wParam) == ID_CHECKS && HIWORD(wParam) == CLBN_CHKCHANGE) notices.push_back(checks.GetCaretIndex());
    return CXTResizeDialog::OnCommand(wParam, lParam);
  }
  // Statics (the group box's caption among them) on red.
  HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT type) {
    // Other controls, such as the list box, keep their usual colours: Default() passes the message
    // being handled on and its result is the brush.
    if (type != CTLCOLOR_STATIC) return (HBRUSH)Default();
    // This colour fills behind the letters and the returned brush fills the rest, so both must be
    // the same red for an even background.
    dc->SetBkColor(RGB(255, 0, 0));
    return red;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListsDialog, CXTResizeDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

const tktest::Template& ListsTemplate() {
  // Built once on the first call and kept for the whole run, so the pointer Get() hands to
  // CreateIndirect does not depend on a temporary.
  static tktest::Template t(
      L"Lists and links", 240, 170, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
      {
          {ID_CHECKS, L"ListBox", L"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 7, 7,
           100, 60},
          {ID_LINK_SET, L"Static", L"Visit the site", SS_LEFT, 120, 7, 100, 10},
          {ID_LINK_TEXT, L"Static", L"vqtestlink:from-text", SS_LEFT, 120, 20, 100, 10},
          {ID_LINK_OFF, L"Static", L"Disabled link", SS_LEFT, 120, 33, 100, 10},
          {ID_GROUP, L"Button", L"Upload Server", BS_GROUPBOX, 7, 75, 220, 80},
      });
  return t;
}

// Each test gets a fresh modeless dialog in front, because the tests read pixels from the screen
// and send it keyboard input.
class LinksAndLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // When this returns, OnInitDialog has run, so the lists and links are already filled.
    ASSERT_TRUE(dlg.CreateIndirect(ListsTemplate().Get(), nullptr));
    ::SetForegroundWindow(dlg.GetSafeHwnd());
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there may be no window to
    // destroy.
    if (dlg.GetSafeHwnd()) dlg.DestroyWindow();
    // MFC normally frees its temporary window objects in its idle processing; here it is done by
    // hand so that none outlives the test that made it.
    AfxDeleteTempMaps();
  }
  CListsDialog dlg;
};

TEST_F(LinksAndLists, ACheckListNoticesChangesOfEnabledRowsOnly) {
  CXTCheckListBox& list = dlg.checks;
  // Row 2 is checked and then unchecked again, so that the cases below start with no row checked.
  list.SetCheck(2, 1);
  EXPECT_EQ(1, list.GetCheck(2));
  EXPECT_TRUE(dlg.notices.empty()) << "a check set by program sends no notice";
  list.SetCheck(2, 0);

  // The cases run in order on one list and build on each other: the first checks row 0 and the
  // last unchecks it, while row 2 ignores the click on its text and is then checked by Space.
  // Reordering them changes the expected values.
  struct Case {
    const char* what;
    int row;
    bool onBox;  // a click on the box (or on the text); else Space
    bool space;
    int checkAfter;
    bool notice;
  } cases[] = {
      {"click on the box of an enabled row", 0, true, false, 1, true},
      {"click on the box of a disabled row", 1, true, false, 0, false},
      {"click on the text of an enabled row", 2, false, false, 0, false},
      {"Space on an enabled row", 2, false, true, 1, true},
      {"Space on a disabled row", 1, false, true, 0, false},
      {"click on a checked box", 0, true, false, 0, true},
  };
  for (const Case& c : cases) {
    dlg.notices.clear();
    if (c.space) {
      list.SetCurSel(c.row);  // the caret of a single-selection list
      list.SetFocus();
      vqtest::PostKey(list.GetSafeHwnd(), VK_SPACE);
    } else {
      CRect box = list.GetCheckRect(c.row);
      // The text point lies 30 pixels right of the box at the same height, so only the horizontal
      // place decides between toggling and not.
      CPoint at = c.onBox ? box.CenterPoint() : CPoint(box.right + 30, box.CenterPoint().y);
      vqtest::PostClick(list.GetSafeHwnd(), at);
    }
    vqtest::PumpFor(60);
    EXPECT_EQ(c.checkAfter, list.GetCheck(c.row)) << c.what;
    // The whole list is compared, so a second notice for one click fails just like a missing one.
    EXPECT_EQ(c.notice ? std::vector<int>{c.row} : std::vector<int>{}, dlg.notices) << c.what;
  }
  // A disabled row is drawn grey, an enabled one is not.
  list.SetCurSel(-1);
  // With the selection cleared no row is drawn in the highlight colours, which would hide the
  // difference between grey and normal text.
  list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  vqtest::PumpFor(30);
  // Counts the pixels of a row that are exactly the system's grey text colour. The area starts
  // right of the check box, so the drawing of the box itself does not count.
  auto greyPixels = [&](int row) {
    CRect r;
    list.GetItemRect(row, &r);
    r.left = list.GetCheckRect(row).right + 3;
    list.ClientToScreen(&r);
    vqtest::ScreenImage img = vqtest::GrabScreen(r);
    COLORREF g = ::GetSysColor(COLOR_GRAYTEXT);
    // A COLORREF keeps red in its low byte while the image keeps it in the high one, so the outer
    // bytes change places: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
    unsigned grey = ((g & 0xFF) << 16) | (g & 0xFF00) | ((g >> 16) & 0xFF);
    int n = 0;
    for (unsigned p : img.pixels) n += p == grey;
    return n;
  };
  EXPECT_GT(greyPixels(1), 5);
  EXPECT_EQ(0, greyPixels(0));
  // The row states follow inserts and deletes.
  list.InsertString(0, L"First");
  EXPECT_EQ(0, list.GetCheck(0));
  EXPECT_FALSE(list.IsEnabled(2)) << "the disabled row moved down with its text";
  // Deleting the inserted row moves Beta from row 2 back to row 1, and its disabled state must
  // move with it.
  list.DeleteString(0);
  EXPECT_FALSE(list.IsEnabled(1));
  list.ResetContent();
  // The list is empty now, so row 0 does not exist and the answer is -1 rather than unchecked.
  EXPECT_EQ(-1, list.GetCheck(0));
}

// A recorder that appends each text it is started with to a file, registered
// as the handler of mail addresses (the previous handler is put back after),
// of a scheme of its own and of a file type of its own (with a file of it).
class TestLinkScheme {
 public:
  // The order matters: the old log is deleted so that earlier runs do not count, and the present
  // mail handler is read before the last line replaces it.
  TestLinkScheme() {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    // Keeps the backslash, so file names can be appended directly: C:\\t\\x.exe leaves C:\\t\\.
    dir.resize(dir.find_last_of(L'\\') + 1);
    log_ = dir + L"tk_links_opened.txt";
    probe_ = dir + L"tk_link_probe.vqtlink";
    ::DeleteFileW(log_.c_str());
    // The file must exist with a registered type; otherwise opening it could fail for a reason
    // other than the link's refusal.
    if (FILE* f = _wfopen(probe_.c_str(), L"w")) fclose(f);
    // The recorder takes the log file as its first argument and the text to record as its second,
    // which the shell puts in place of %1. The quotes keep paths with blanks in one piece.
    command_ = L"\"" + dir + L"tk_link_recorder.exe\" \"" + log_ + L"\" \"%1\"";
    wchar_t old[1024] = {};
    DWORD size = sizeof(old);
    // The size is in bytes. hadMailto_ records whether there was a command at all, so the
    // destructor knows whether to write the old one back or delete the key.
    hadMailto_ = ::RegGetValueW(HKEY_CLASSES_ROOT, kMailtoCommand, nullptr, RRF_RT_REG_SZ, nullptr, old, &size) ==
                 ERROR_SUCCESS;
    oldMailto_ = old;
    SetText(L"vqtestlink", nullptr, L"URL:vqtestlink");
    // The presence of this value is what marks the key as a URL scheme for the shell.
    SetText(L"vqtestlink", L"URL Protocol", L"");
    SetText(L"vqtestlink\\shell\\open\\command", nullptr, command_.c_str());
    // The extension names a file class whose open command is the recorder, so if the shell ever
    // opened the probe file, its path would appear in the log.
    SetText(L".vqtlink", nullptr, L"vqtestlinkfile");
    SetText(L"vqtestlinkfile\\shell\\open\\command", nullptr, command_.c_str());
    SetText(kMailtoCommand, nullptr, command_.c_str());
  }
  // Runs also when an assertion ends the test early, so the registration does not outlive the test
  // body.
  ~TestLinkScheme() {
    if (hadMailto_) SetText(kMailtoCommand, nullptr, oldMailto_.c_str());
    else ::RegDeleteKeyW(HKEY_CLASSES_ROOT, kMailtoCommand);
    for (const wchar_t* key : {L"vqtestlink", L".vqtlink", L"vqtestlinkfile"}) ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    ::DeleteFileW(log_.c_str());
    ::DeleteFileW(probe_.c_str());
  }
  const std::wstring& ProbeFile() const { return probe_; }
  // Reads the log afresh on each call, since the recorder is a separate process that appends
  // meanwhile. A file that is not there yet gives an empty text, meaning nothing has opened.
  std::string Opened() const {
    std::string text;
    if (FILE* in = _wfopen(log_.c_str(), L"rb")) {
      char buf[512];
      size_t n;
      while ((n = fread(buf, 1, sizeof(buf), in)) > 0) text.append(buf, n);
      fclose(in);
    }
    return text;
  }

 private:
  static constexpr const wchar_t* kMailtoCommand = L"mailto\\shell\\open\\command";
  // Creates the key if needed. A null name writes the key's default value, and the byte count
  // includes the terminating zero, as REG_SZ expects.
  static void SetText(const wchar_t* path, const wchar_t* name, const wchar_t* text) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0) return;
    ::RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)((wcslen(text) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
  std::wstring log_, probe_, command_, oldMailto_;
  bool hadMailto_ = false;
};

TEST_F(LinksAndLists, AHyperlinkOpensWebAndMailAddressesThroughTheShellUnlessDisabled) {
  TestLinkScheme scheme;
  EXPECT_EQ(CString(L"mailto:set-url@example.test"), dlg.linkSet.GetURL());
  EXPECT_EQ(CString(L"vqtestlink:from-text"), dlg.linkText.GetURL()) << "without a URL the text is the link";
  EXPECT_EQ(RGB(0, 0, 238), dlg.linkSet.GetTextColor());
  EXPECT_EQ(::GetSysColor(COLOR_GRAYTEXT), dlg.linkOff.GetTextColor());
  // A static control without SS_NOTIFY lets the mouse through to its parent, so the link could not
  // be clicked. The template does not set the style; it comes with the link's class.
  EXPECT_TRUE(dlg.linkSet.GetStyle() & SS_NOTIFY);
  LOGFONTW lf{};
  ::GetObjectW((HFONT)dlg.linkSet.SendMessage(WM_GETFONT), sizeof(lf), &lf);
  EXPECT_TRUE(lf.lfUnderline);

  // Sent directly, so the check does not depend on where the real pointer is. LoadCursor returns
  // the same shared handle for a system cursor each time, so handles can be compared.
  dlg.linkSet.SendMessage(WM_SETCURSOR, (WPARAM)dlg.linkSet.GetSafeHwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::LoadCursor(nullptr, IDC_HAND), ::GetCursor()) << "the hand over a link";

  // The link lies on the parent's background for statics (red here).
  dlg.linkSet.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  vqtest::PumpFor(30);
  CRect linkRect;
  dlg.linkSet.GetClientRect(&linkRect);
  dlg.linkSet.ClientToScreen(&linkRect);
  vqtest::ScreenImage linkImg = vqtest::GrabScreen(linkRect);
  ASSERT_EQ(linkRect.Width(), linkImg.width);
  // The point is near the top right corner, past the end of the short caption, so it shows
  // background and not text.
  EXPECT_EQ(0xFF0000u, linkImg.At(linkImg.width - 2, 1));

  // A file, a scheme whose handler is a program, and addresses with a blank or
  // a quote for the handler's command line: refused, the shell never sees them.
  const std::wstring probe = scheme.ProbeFile();
  for (const wchar_t* refused :
       {probe.c_str(), L"vqtestlink:direct", L"mailto:a b@example.test", L"mailto:a\"b@example.test"}) {
    dlg.linkOff.SetURL(refused);
    EXPECT_FALSE(dlg.linkOff.OpenURL()) << CStringA(refused).GetString();
  }
  // Gives the link its own URL back, so that a line with "disabled" in the log could come only
  // from the click below.
  dlg.linkOff.SetURL(L"vqtestlink:disabled");

  // The disabled and the refused ones first: had they opened, their lines would be there before the others.
  for (CXTHyperLink* link : {&dlg.linkOff, &dlg.linkText, &dlg.linkSet}) vqtest::PostClick(link->GetSafeHwnd(), {3, 3});
  auto opened = [&](const char* url) { return scheme.Opened().find(url) != std::string::npos; };
  // The recorder starts as a process of its own, which can take long, hence the wait of up to 20
  // seconds.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return opened("mailto:set-url@example.test"); }, 20000))
      << "opened: " << scheme.Opened();
  // Leaves time for late lines, since the checks that follow are about lines that must be absent.
  vqtest::PumpFor(300);
  // Each piece is taken from a refused or disabled link, and none occurs in the one address that
  // is expected to open.
  for (const char* never : {"disabled", "from-text", "direct", "tk_link_probe", "a b", "a\"b"})
    EXPECT_FALSE(opened(never)) << never << " in: " << scheme.Opened();
  EXPECT_TRUE(dlg.linkSet.GetVisited());
  EXPECT_FALSE(dlg.linkText.GetVisited()) << "a refused link stays unvisited";
  EXPECT_FALSE(dlg.linkOff.GetVisited());
  EXPECT_TRUE(dlg.linkSet.IsHot()) << "the pointer came over it to click";
  // The link is visited and hot at once here, and the hot colour wins; the visited colour shows
  // only after WM_MOUSELEAVE below.
  EXPECT_EQ(RGB(255, 0, 0), dlg.linkSet.GetTextColor());
  dlg.linkSet.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(RGB(85, 26, 139), dlg.linkSet.GetTextColor()) << "visited";
}

TEST_F(LinksAndLists, TheGroupBoxPaintsItsFrameAndCaptionButNeverItsInside) {
  CRect r;
  dlg.group.GetClientRect(&r);
  // Something else's pixels inside the frame...
  HDC dc = ::GetDC(dlg.group.GetSafeHwnd());
  HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 255));
  // Starts 30 pixels down and keeps 10 from the other sides, so the blue touches neither the
  // caption nor the frame.
  CRect inside(r.left + 10, r.top + 30, r.right - 10, r.bottom - 10);
  ::FillRect(dc, &inside, blue);
  ::DeleteObject(blue);
  ::ReleaseDC(dlg.group.GetSafeHwnd(), dc);
  // ... stay when the group box is erased and painted again.
  dlg.group.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  vqtest::PumpFor(50);
  CRect screen = r;
  dlg.group.ClientToScreen(&screen);
  vqtest::ScreenImage img = vqtest::GrabScreen(screen);
  ASSERT_EQ(r.Width(), img.width);
  EXPECT_EQ(0x0000FFu, img.At(inside.CenterPoint().x, inside.CenterPoint().y)) << "the inside is left alone";
  unsigned shadow = ::GetSysColor(COLOR_BTNSHADOW);
  unsigned shadowRgb = ((shadow & 0xFF) << 16) | (shadow & 0xFF00) | ((shadow >> 16) & 0xFF);
  EXPECT_EQ(shadowRgb, img.At(0, r.Height() / 2)) << "the left edge of the frame";
  EXPECT_EQ(0xFF0000u, img.At(7, 1)) << "the caption on the parent's static background";

  // "&" marks the mnemonic: the caption ends where the one without it ends.
  auto captionEnd = [&](const wchar_t* caption) {
    dlg.group.SetWindowText(caption);
    dlg.group.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    vqtest::PumpFor(30);
    vqtest::ScreenImage shot = vqtest::GrabScreen(screen);
    // Stays -1 if no black pixel is found. Only the top 14 rows are searched, where the caption
    // lies, and the rightmost pure black pixel marks its end.
    int end = -1;
    for (int y = 0; y < 14 && y < shot.height; y++)
      for (int x = 0; x < shot.width; x++)
        if (shot.At(x, y) == 0x000000u) end = std::max(end, x);
    return end;
  };
  int plain = captionEnd(L"Upload Server");
  // Without this check, two captions that were not drawn at all would both give -1 and compare
  // equal.
  EXPECT_GT(plain, 20);
  // A drawn "&" would take room and move the end to the right.
  EXPECT_EQ(plain, captionEnd(L"&Upload Server"));
}

// ---------------------------------------------------------------------------
// The tab control of window pages

class CPageHost : public CWnd {
 public:
  std::vector<std::string> log;

 protected:
  afx_msg void OnSelChange(NMHDR*, LRESULT* result) {
    log.push_back("TCN_SELCHANGE");
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
// The host is the tab control's parent, so the control's WM_NOTIFY arrives here; the log then
// shows whether a change of selection was announced.
BEGIN_MESSAGE_MAP(CPageHost, CWnd)
  ON_NOTIFY(TCN_SELCHANGE, ID_PTABS, &CPageHost::OnSelChange)
END_MESSAGE_MAP()

unsigned Rgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class PageTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), L"Page tabs",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 460, 300, nullptr, nullptr));
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, CRect(10, 10, 430, 250), &host,
                            ID_PTABS));
    tabs.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT));
    const wchar_t* names[] = {L"Server", L"Local", L"Asp/Jsp", L"Option"};
    for (int i = 0; i < 4; i++) {
      // The pages are plain system windows, siblings of the tab control, created tiny and hidden.
      // Their later size and visibility are therefore the tab control's doing.
      pages[i] = ::CreateWindowExW(0, L"Static", names[i], WS_CHILD | SS_LEFT, 0, 0, 10, 10, host.GetSafeHwnd(),
                                   nullptr, nullptr, nullptr);
      ASSERT_EQ(i, tabs.InsertItem(i, names[i], pages[i]));
    }
    ::SetForegroundWindow(host.GetSafeHwnd());
    vqtest::PumpFor(50);
  }
  void TearDown() override {
    // Destroys the tab control and the pages too, as they are all children of the host.
    host.DestroyWindow();
    AfxDeleteTempMaps();
  }
  // Gives the index only when exactly one page is visible; none or several both give -1, so a page
  // left showing behind another fails the test.
  int VisiblePage() {
    int found = -1, count = 0;
    for (int i = 0; i < 4; i++)
      if (::IsWindowVisible(pages[i])) found = i, ++count;
    return count == 1 ? found : -1;
  }
  CPageHost host;
  CXTPTabControl tabs;
  HWND pages[4] = {};
};

TEST_F(PageTabs, PagesFollowTheUsersSelectionAndSurviveDeleteAll) {
  EXPECT_EQ(4, tabs.GetItemCount());
  EXPECT_EQ(0, VisiblePage());
  CRect tab2;
  tabs.GetItemRect(2, &tab2);
  vqtest::PostClick(tabs.GetSafeHwnd(), tab2.CenterPoint());
  ASSERT_TRUE(vqtest::PumpUntil([&] { return tabs.GetCurSel() == 2; }, 3000));
  EXPECT_EQ(2, VisiblePage());
  EXPECT_EQ(std::vector<std::string>{"TCN_SELCHANGE"}, host.log);
  // The page lies over the display area, in its parent's coordinates.
  CRect page, display = tabs.GetDisplayRect();
  ::GetWindowRect(pages[2], &page);
  // The page is a child of the host, not of the tabs, so its screen rectangle is brought into the
  // tab control's coordinates before it is compared with the display area.
  tabs.ScreenToClient(&page);
  EXPECT_EQ(display, page);
  tabs.SetCurSel(1);
  EXPECT_EQ(1, VisiblePage());
  EXPECT_EQ(1u, host.log.size()) << "selection by program notifies nobody";
  EXPECT_TRUE(tabs.DeleteAllItems());
  EXPECT_EQ(0, tabs.GetItemCount());
  // Deleting the tabs must not destroy the windows, which were created outside the control.
  for (HWND p : pages) EXPECT_TRUE(::IsWindow(p)) << "the caller's pages stay";
}

TEST_F(PageTabs, TheTabsDrawInTheirLook) {
  // The look follows from appearance and color together: the first and third cases both have
  // appearance 0, yet only the third, with color 4, is expected flat.
  struct Case {
    const wchar_t* shot;
    int appearance, color, position;
    bool flat;
  } cases[] = {
      {L"tests\\tk_ptabs_native.png", 0, 0, TK_TABPOS_TOP, false},
      {L"tests\\tk_ptabs_flat.png", 3, 0, TK_TABPOS_TOP, true},
      {L"tests\\tk_ptabs_flat_bottom.png", 0, 4, TK_TABPOS_BOTTOM, true},
  };
  // With tab 1 selected, tabs 2 and 3 are neighbours that are both unselected, which the separator
  // check below needs.
  tabs.SetCurSel(1);
  std::vector<vqtest::ScreenImage> shots;
  for (const Case& c : cases) {
    CTkTabPaintManager& paint = tabs.GetPaintManager();
    paint.SetAppearance(c.appearance);
    paint.SetColor(c.color);
    paint.SetPosition(c.position);
    tabs.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(80);
    vqtest::CaptureWindowPng(host.GetSafeHwnd(), c.shot);
    // The rectangles are read again for each case, because a change of position moves the tabs.
    CRect client, selected, other, next;
    tabs.GetClientRect(&client);
    tabs.GetItemRect(1, &selected);
    tabs.GetItemRect(2, &other);
    tabs.GetItemRect(3, &next);
    CRect screen = client;
    tabs.ClientToScreen(&screen);
    vqtest::ScreenImage img = vqtest::GrabScreen(screen);
    ASSERT_EQ(client.Width(), img.width);
    // A point of the tab's face that no label covers.
    auto face = [&](const CRect& r) { return img.At(r.left + 3, (r.top + r.bottom) / 2); };
    unsigned window = Rgb(::GetSysColor(COLOR_WINDOW)), btnFace = Rgb(::GetSysColor(COLOR_BTNFACE));
    const std::string name = CStringA(c.shot).GetString();
    if (c.flat) {
      EXPECT_EQ(window, face(selected)) << name << ": the selected tab in the window colour";
      EXPECT_EQ(btnFace, face(other)) << name;
      EXPECT_EQ(Rgb(::GetSysColor(COLOR_BTNSHADOW)), img.At(other.right - 1, (other.top + other.bottom) / 2))
          << name << ": the separator between two other tabs";
    }
    shots.push_back(img);
    // Checked both ways: the style bit must be set for the bottom position and absent for the top.
    EXPECT_EQ(c.position == TK_TABPOS_BOTTOM, (tabs.GetStyle() & TCS_BOTTOM) != 0) << name;
    if (c.position == TK_TABPOS_BOTTOM) EXPECT_GT(selected.top, client.Height() / 2) << name;
  }
  // The native and the flat look differ along the tab strip (the unselected
  // tabs lose their frames).
  ASSERT_EQ(3u, shots.size());
  CRect strip;
  tabs.GetItemRect(0, &strip);
  int differing = 0;
  for (int y = strip.top; y < strip.bottom; y++)
    for (int x = 0; x < shots[0].width; x++) differing += shots[0].At(x, y) != shots[1].At(x, y);
  EXPECT_GT(differing, 50);
  // Hot tracking follows the pointer.
  tabs.GetPaintManager().SetHotTracking(TRUE);
  CRect third;
  tabs.GetItemRect(3, &third);
  vqtest::PostMouse(tabs.GetSafeHwnd(), WM_MOUSEMOVE, third.CenterPoint());
  EXPECT_TRUE(vqtest::PumpUntil([&] { return tabs.GetHotItem() == 3; }, 2000));
}

TEST_F(PageTabs, ABarePageIsLetGoWhenItsTabIsDeletedOrTheWindowGoes) {
  // Only windows attached to a lasting CWnd object are found this way. The pages were made by the
  // plain system call, so an entry shows that the tab control attached one.
  EXPECT_NE(nullptr, CWnd::FromHandlePermanent(pages[1])) << "held while it has its tab";
  EXPECT_TRUE(tabs.DeleteItem(1));
  EXPECT_EQ(3, tabs.GetItemCount());
  EXPECT_EQ(3, tabs.GetPageCount());
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(pages[1])) << "let go with its tab";
  EXPECT_TRUE(::IsWindow(pages[1])) << "the caller's page stays";
  // Three tabs are left, with indexes 0 to 2, so index 3 is refused.
  EXPECT_FALSE(tabs.DeleteItem(3));

  ::DestroyWindow(pages[3]);
  // No messages need pumping first, since the system sends the destroy messages before
  // DestroyWindow returns.
  EXPECT_EQ(2, tabs.GetItemCount()) << "its tab went with it";
  EXPECT_EQ(2, tabs.GetPageCount());
  // Pages 0 and 2 remain, so index 1 now means pages[2]: tabs and pages must have shifted
  // together.
  tabs.SetCurSel(1);
  EXPECT_TRUE(::IsWindowVisible(pages[2]));
  EXPECT_FALSE(::IsWindowVisible(pages[0]));
}

}  // namespace
