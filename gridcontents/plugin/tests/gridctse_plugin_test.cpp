// The grid contents editor loaded from the program folder as the designer
// loads it: its exports, and runs on fixture contents whose window is driven
// by messages (Save, Close and the question, the format tabs, the source
// view, the status bar), with screenshots of the window.
#include "ce_test_host.h"

#include <commctrl.h>
#include <tk/propgrid.h>
#include <gtest/gtest.h>

#include <qz/QzPlatform.h>
#include <qz/QzProject.h>

#include <fstream>
#include <functional>

namespace {

using namespace cetest;

class CGridTestApp : public CWinApp {
 public:
  CGridTestApp() : CWinApp(L"GridEditorTests") {}
};
CGridTestApp theApp;

enum {
  kSave = 1008, kClose = 2, kFormTabs = 1102, kViewTabs = 1103, kLayout = 1104, kPane = 1105, kSource = 1006,
  kStatus = 1107, kAddColumn = 32772, kAddBodyRow = 32781
};

const wchar_t kCaption[] = L"Grid Contents Editor";

// Two formats: "Default" with two columns, a head and a body row, and "Main".
const wchar_t kTwoFormats[] =
    L"<contents><format id=\"Default\"><columns><col width=\"80\"/><col width=\"60\"/></columns>"
    L"<head><cell col=\"0\" text=\"Code\"/><cell col=\"1\" text=\"Name\"/></head>"
    L"<body><cell col=\"0\" colspan=\"2\" text=\"both\"/></body></format>"
    L"<format id=\"Main\"><columns><col width=\"50\"/></columns><body><cell col=\"0\" text=\"x\"/></body></format>"
    L"</contents>";

int g_run = 0;


std::vector<std::wstring> TabTexts(HWND tabs)
{
  std::vector<std::wstring> texts;
  const int n = (int)::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    wchar_t buf[128] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 128;
    ::SendMessageW(tabs, TCM_GETITEMW, i, (LPARAM)&item);
    texts.push_back(buf);
  }
  return texts;
}

std::wstring StatusPane(HWND dlg, int pane)
{
  wchar_t buf[128] = {};
  ::SendMessageW(::GetDlgItem(dlg, kStatus), SB_GETTEXTW, pane, (LPARAM)buf);
  return buf;
}

// The source view's text through the editing component's own messages.
enum { kSciGetLength = 2006, kSciSetText = 2181, kSciGetText = 2182 };

std::wstring SourceText(HWND source)
{
  const int length = (int)::SendMessageW(source, kSciGetLength, 0, 0);
  std::string bytes(length + 1, '\0');
  ::SendMessageW(source, kSciGetText, length + 1, (LPARAM)&bytes[0]);
  return std::wstring(bytes.begin(), bytes.begin() + length);
}

void SetSourceText(HWND source, const char* text) { ::SendMessageW(source, kSciSetText, 0, (LPARAM)text); }

// Pumps as the modal loop does, so that the window's message filter (which
// keeps the Save button's state) sees the messages.
void PumpThroughFilters(DWORD ms)
{
  const DWORD end = ::GetTickCount() + ms;
  MSG msg;
  while ((int)(end - ::GetTickCount()) > 0) {
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) AfxGetApp()->PumpMessage();
    else ::Sleep(5);
  }
}

void Press(HWND dlg, int id)
{
  ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id));
  PumpThroughFilters(60);
}

void Layout(HWND dlg, int command)
{
  ::SendMessageW(::GetDlgItem(dlg, kLayout), WM_COMMAND, command, 0);
  vqtest::PumpFor(40);
}

// Chooses a tab as a click would: the selection, then its notification.
void ChooseTab(HWND dlg, int id, int index)
{
  HWND tabs = ::GetDlgItem(dlg, id);
  ::SendMessageW(tabs, TCM_SETCURSEL, index, 0);
  NMHDR hdr = {tabs, (UINT_PTR)id, (UINT)TCN_SELCHANGE};
  ::SendMessageW(dlg, WM_NOTIFY, id, (LPARAM)&hdr);
  vqtest::PumpFor(80);
}

// A click into the layout window's client area.
void ClickLayout(HWND dlg, POINT pt)
{
  HWND layout = ::GetDlgItem(dlg, kLayout);
  vqtest::PostMouse(layout, WM_LBUTTONDOWN, pt, MK_LBUTTON);
  vqtest::PostMouse(layout, WM_LBUTTONUP, pt, 0);
  vqtest::PumpFor(80);
}

void Shot(HWND dlg, const wchar_t* name)
{
  ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vqtest::PumpFor(200);
  EXPECT_TRUE(vqtest::CaptureWindowPng(dlg, std::wstring(L"tests\\") + name));
}

class GridEditor : public ::testing::Test {
 protected:
  // The editor is centred over its owner: the owner stands where the whole
  // editor is on the screen.
  GridEditor() { owner.SetWindowPos(nullptr, 300, 260, 480, 360, SWP_NOZORDER | SWP_NOACTIVATE); }
  void TearDown() override { AfxDeleteTempMaps(); }

  // One contents-edit run of a grid as the designer makes it (no project
  // objects); script gets the open window and ends by closing it.
  int Run(Qz_WString& xml, const std::function<void(HWND)>& script, Qz_Component* component = nullptr,
          const std::function<void()>& loaded = nullptr)
  {
    bool ran = false;
    const int run = ++g_run;
    WhenShown(run, 100, [&](HWND dlg) {
      ran = true;
      script(dlg);
    });
    QzCeSvcWrapper w;
    int result = -1;
    if (w.CreateEditorSvc(L"qzGrid") == 0) {
      if (loaded) loaded();
      w.SetParentWnd(&owner);
      if (component) w.SetComponent(component);
      if (!xml.IsEmpty()) w.SetXml(xml);
      w.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 1);
      w.SetBasicProperty(L"AutoFitGridHeight", Qz_Variant(1), 1);
      CeRunParams params = {};
      result = w.Run(&params);
      if (result == QZCE_RUN_SAVED) w.GetXml(xml);
      w.FreeService();
    }
    ++g_run;
    EXPECT_TRUE(ran) << "the editor's window did not appear";
    EXPECT_EQ(nullptr, vqtest::FindWindowBy({L"#32770", kCaption}));
    return result;
  }

  // Calls fn from the editor's own loop once its window is shown; a window
  // still open after the time-out is closed without saving.
  void WhenShown(int run, int triesLeft, std::function<void(HWND)> fn)
  {
    vqtest::CallLater(50, [this, run, triesLeft, fn] {
      if (run != g_run) return;
      HWND dlg = vqtest::FindWindowBy({L"#32770", kCaption});
      if (dlg && fn && ::IsWindowVisible(dlg)) {
        fn(dlg);
        WhenShown(run, 200, nullptr);
      } else if (triesLeft > 0) {
        WhenShown(run, triesLeft - 1, fn);
      } else if (dlg) {
        boxes.SetButton(IDNO);
        ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        WhenShown(run, 20, nullptr);
      }
    });
  }

  int Formats(const Qz_WString& xml)
  {
    Qz_XmlDOM doc;
    if (doc.LoadXML((const wchar_t*)xml) <= 0) return -1;
    Qz_DOMElement* contents = doc.FindTagRecurs(L"contents");
    return contents ? contents->GetChildElementCount() : -1;
  }
  int Columns(const Qz_WString& xml, const wchar_t* format)
  {
    Qz_XmlDOM doc;
    if (doc.LoadXML((const wchar_t*)xml) <= 0) return -1;
    Qz_DOMElement* contents = doc.FindTagRecurs(L"contents");
    for (int i = 0; contents && i < contents->GetChildElementCount(); ++i) {
      Qz_DOMElement* f = contents->GetChildElement(i);
      if (qz_stricmp2W(f->GetAttrItemNN(L"id"), format) != 0) continue;
      Qz_DOMElement* columns = f->GetChildElement(L"columns");
      return columns ? columns->GetChildElementCount() : 0;
    }
    return -1;
  }

  OwnerWindow owner;
  vqtest::MessageBoxAnswerer boxes{IDNO};
};

// ---------------------------------------------------------------- exports

TEST(GridEditorModule, ExportsTheContentsEditorOfVersion1000)
{
  HMODULE module = ::LoadLibraryW(L"QzGridCtse320U.dll");
  ASSERT_NE(nullptr, module);
  using Create = void* (*)(const wchar_t*);
  using Free = void (*)(void*);
  using Version = int (*)();
  auto create = (Create)::GetProcAddress(module, "CreateFrameObject");
  auto release = (Free)::GetProcAddress(module, "FreeFrameObject");
  auto version = (Version)::GetProcAddress(module, "GetFrameObjectVersion");
  ASSERT_TRUE(create && release && version);
  EXPECT_EQ(1000, version());
  for (const wchar_t* name : {L"ContentsEditor", L"contentseditor", L"CONTENTSEDITOR"}) {
    void* object = create(name);
    EXPECT_NE(nullptr, dynamic_cast<QzCeService*>(static_cast<Qz_Service*>(object)));
    release(object);
  }
  for (const wchar_t* name : {L"PLATFORMCOMPONENT", L"", L"ContentsEditor2"}) EXPECT_EQ(nullptr, create(name));
  EXPECT_EQ(nullptr, create(nullptr));
  release(nullptr);
  ::FreeLibrary(module);
}

// ---------------------------------------------------------------- runs

TEST_F(GridEditor, TwoFormatsAreTwoTabsAndCloseWithoutChangeAsksNothing)
{
  Qz_WString xml = kTwoFormats;
  std::vector<std::wstring> tabs, views;
  int current = -1, saveEnabled = -1;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    tabs = TabTexts(::GetDlgItem(dlg, kFormTabs));
    views = TabTexts(::GetDlgItem(dlg, kViewTabs));
    current = (int)::SendMessageW(::GetDlgItem(dlg, kFormTabs), TCM_GETCURSEL, 0, 0);
    saveEnabled = ::IsWindowEnabled(::GetDlgItem(dlg, kSave));
    Shot(dlg, L"gridctse_editor.png");
    Press(dlg, kClose);
  }));
  EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Main"}), tabs);
  EXPECT_EQ((std::vector<std::wstring>{L"Contents", L"Design Source"}), views);
  EXPECT_EQ(0, current);
  EXPECT_EQ(0, saveEnabled);
  EXPECT_EQ(0, boxes.Count());
  EXPECT_EQ(std::wstring(kTwoFormats), W(xml));
  EXPECT_FALSE(Mapped(L"QzGridCtse320U.dll"));
}

TEST_F(GridEditor, EmptyContentsOpenAsDefaultAndSaveWritesIt)
{
  Qz_WString xml;
  std::vector<std::wstring> tabs;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    tabs = TabTexts(::GetDlgItem(dlg, kFormTabs));
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  EXPECT_EQ(std::vector<std::wstring>{L"Default"}, tabs);
  EXPECT_EQ(0, boxes.Count());
  EXPECT_NE(std::wstring::npos, W(xml).find(L"id=\"Default\"")) << W(xml);
}

// Save, a further change, No at "Save changes ?": the text of the Save.
TEST_F(GridEditor, ChangeAfterSaveDeclinedKeepsTheSavedText)
{
  Qz_WString xml = kTwoFormats;
  int enabledAfterEdit = -1, enabledAfterSave = -1;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    Layout(dlg, kAddColumn);
    Press(dlg, 0);  // a message through the filter updates the Save button
    enabledAfterEdit = ::IsWindowEnabled(::GetDlgItem(dlg, kSave));
    Press(dlg, kSave);
    Press(dlg, 0);
    enabledAfterSave = ::IsWindowEnabled(::GetDlgItem(dlg, kSave));
    Layout(dlg, kAddColumn);
    boxes.SetButton(IDNO);
    Press(dlg, kClose);
  }));
  EXPECT_EQ(1, enabledAfterEdit);
  EXPECT_EQ(0, enabledAfterSave);
  ASSERT_EQ(1, boxes.Count());
  EXPECT_EQ(L"Save changes ?", boxes.Answered()[0].text);
  EXPECT_EQ(L"Save Change", boxes.Answered()[0].caption);
  EXPECT_EQ(3, Columns(xml, L"Default")) << W(xml);
  EXPECT_EQ(1, Columns(xml, L"Main"));
}

// Cancel at the question keeps the window open with the change; Yes saves it.
TEST_F(GridEditor, CancelKeepsTheEditorOpenAndYesSaves)
{
  Qz_WString xml = kTwoFormats;
  bool stillOpen = false;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    ChooseTab(dlg, kFormTabs, 1);
    Layout(dlg, kAddColumn);
    boxes.SetButton(IDCANCEL);
    Press(dlg, kClose);
    stillOpen = ::IsWindow(dlg) && ::IsWindowVisible(dlg);
    boxes.SetButton(IDYES);
    Press(dlg, kClose);
  }));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(2, boxes.Count());
  EXPECT_EQ(2, Columns(xml, L"Default"));
  EXPECT_EQ(2, Columns(xml, L"Main")) << W(xml);
}

// A form file may keep a grid's formats alone (as the children of its
// "Contents" element): they are edited as contents and handed back alone.
TEST_F(GridEditor, FormatsHandedOverAloneAreEditedAsContents)
{
  const wchar_t given[] =
      L"<format id=\"Default\"><columns><col width=\"80\"/></columns></format>"
      L"<format id=\"Main\"><columns><col width=\"50\"/></columns></format>";
  Qz_WString xml = given;
  std::vector<std::wstring> tabs;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    tabs = TabTexts(::GetDlgItem(dlg, kFormTabs));
    Press(dlg, kClose);
  }));
  EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Main"}), tabs);
  EXPECT_EQ(std::wstring(given), W(xml));

  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    Layout(dlg, kAddColumn);
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  EXPECT_EQ(0u, W(xml).find(L"<format")) << W(xml);
  EXPECT_EQ(std::wstring::npos, W(xml).find(L"contents")) << W(xml);
  Qz_WString wrapped = L"<contents>";
  wrapped += (const wchar_t*)xml;
  wrapped += L"</contents>";
  EXPECT_EQ(2, Columns(wrapped, L"Default")) << W(xml);
  EXPECT_EQ(1, Columns(wrapped, L"Main"));
}

// The format commands: Add New, Copy && Add of the current format, Delete
// and its undo; every one is a step, and what is saved holds the formats
// of the tabs.
TEST_F(GridEditor, FormatCommandsChangeTheTabsAndUndoBringsADeletedFormatBack)
{
  Qz_WString xml = kTwoFormats;
  std::vector<std::vector<std::wstring>> seen;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    HWND tabs = ::GetDlgItem(dlg, kFormTabs);
    for (int command : {32783, 32786, 32784}) {
      Press(dlg, command);
      seen.push_back(TabTexts(tabs));
    }
    Layout(dlg, 32795);  // Undo
    seen.push_back(TabTexts(tabs));
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Main", L"Format0"}), seen[0]);
  EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Main", L"Format0", L"Format00"}), seen[1]);
  EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Main", L"Format0"}), seen[2]);
  EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Main", L"Format0", L"Format00"}), seen[3]);
  EXPECT_EQ(4, Formats(xml)) << W(xml);
  EXPECT_EQ(1, Columns(xml, L"Main"));
}

// Rename takes the name typed into its text editor, but never an empty one
// or one of blanks alone, which the grid could not select.
TEST_F(GridEditor, RenameRefusesAnEmptyOrBlankName)
{
  Qz_WString xml = kTwoFormats;
  const struct {
    const wchar_t* typed;
    std::vector<std::wstring> tabs;
  } cases[] = {
      {L"", {L"Default", L"Main"}},
      {L"   ", {L"Default", L"Main"}},
      {L"Orders", {L"Orders", L"Main"}},
  };
  std::vector<std::vector<std::wstring>> seen;
  std::vector<bool> driven;
  std::vector<std::wstring> shown;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    for (const auto& c : cases) {
      vqtest::WindowQuery q;
      q.className = L"#32770";
      q.caption = L"Rename Format";
      vqtest::DialogDriver driver(q, [&](HWND d) {
        // Typed as a user types: a click into the name, its text selected
        // and deleted, the new name's keys, then a click on OK.
        auto centre = [](HWND w) {
          RECT r = {};
          ::GetWindowRect(w, &r);
          return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        HWND edit = ::GetDlgItem(d, 1011);
        vqtest::SendClick(centre(edit));
        vqtest::PumpUntil([&] { return ::GetFocus() == edit; }, 2000);
        vqtest::SendKey(VK_HOME);
        vqtest::SendKey(VK_END, true);
        vqtest::SendKey(VK_DELETE);
        vqtest::SendText(c.typed);
        const int typed = (int)wcslen(c.typed);
        vqtest::PumpUntil([&] { return ::GetWindowTextLengthW(edit) == typed; }, 2000);
        vqtest::PumpFor(40);
        wchar_t inEdit[64] = L"";
        ::GetWindowTextW(edit, inEdit, 64);
        shown.push_back(inEdit);
        vqtest::SendClick(centre(::GetDlgItem(d, IDOK)));
      });
      Press(dlg, 32787);
      vqtest::PumpUntil([&] { return driver.Driven() && !vqtest::FindWindowBy(q); }, 5000);
      driven.push_back(driver.Driven());
      seen.push_back(TabTexts(::GetDlgItem(dlg, kFormTabs)));
    }
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  ASSERT_EQ(3u, seen.size());
  ASSERT_EQ(3u, shown.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(driven[i]) << i;
    EXPECT_EQ(cases[i].typed, shown[i]) << "the keys did not reach the name";
    EXPECT_EQ(cases[i].tabs, seen[i]) << "typed \"" << std::string(cases[i].typed, cases[i].typed + wcslen(cases[i].typed)) << "\"";
  }
  EXPECT_NE(std::wstring::npos, W(xml).find(L"<format id=\"Orders\">")) << W(xml);
  EXPECT_EQ(std::wstring::npos, W(xml).find(L"id=\"\"")) << W(xml);
}

// The SubCell row's button of a spanning cell opens "Edit Sub Cells" on a
// copy of the cell for each column it spans; its Save and Close give the
// cell those sub cells as one step of the editor, Close alone gives nothing.
TEST_F(GridEditor, SubCellsWindowGivesTheSpanningCellItsSubCells)
{
  auto subCellButton = [](HWND dlg) -> CXTPPropertyGridItem* {
    auto* grid = dynamic_cast<CXTPPropertyGrid*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg, kPane)));
    if (!grid) return nullptr;
    for (int c = 0; c < grid->GetCategories()->GetCount(); ++c) {
      CTkPropertyGridItems* items = grid->GetCategories()->GetAt(c)->GetChildren();
      for (int i = 0; i < items->GetCount(); ++i)
        if (std::wstring((LPCWSTR)items->GetAt(i)->GetCaption()).rfind(L"SubCell", 0) == 0) return items->GetAt(i);
    }
    return nullptr;
  };
  Qz_WString xml = kTwoFormats;
  bool found = false;
  int subWindows = 0;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    ClickLayout(dlg, POINT{60 + 50, 16 + 17 + 8});
    CXTPPropertyGridItem* button = subCellButton(dlg);
    found = button != nullptr;
    if (!button) return Press(dlg, kClose);
    for (int save : {0, 1}) {
      vqtest::DialogDriver sub({L"#32770", L"Edit Sub Cells"}, [&](HWND subDlg) {
        ++subWindows;
        if (save) Press(subDlg, kSave);
        Press(subDlg, kClose);
      });
      ::SendMessageW(dlg, XTPWM_PROPERTYGRID_NOTIFY, TKPGN_INPLACEBUTTON, (LPARAM)button);
      vqtest::PumpFor(100);
    }
    Press(dlg, kSave);
    Press(dlg, kClose);
  }));
  EXPECT_TRUE(found);
  EXPECT_EQ(2, subWindows);
  Qz_XmlDOM doc;
  ASSERT_GT(doc.LoadXML((const wchar_t*)xml), 0);
  Qz_DOMElement* body = doc.FindTagRecurs(L"body");
  ASSERT_TRUE(body && body->GetChildElementCount() == 1) << W(xml);
  EXPECT_EQ(2, body->GetChildElement(0)->GetChildElementCount()) << W(xml);
}

// A drag of the splitter shares the room between layout and property pane;
// the format tabs then end where the layout window ends.
TEST_F(GridEditor, SplitterDragMovesThePanesAndTheFormatTabsFollow)
{
  Qz_WString xml = kTwoFormats;
  RECT layoutBefore = {}, layoutAfter = {}, tabsAfter = {};
  Run(xml, [&](HWND dlg) {
    HWND splitter = ::GetDlgItem(dlg, 2008);
    if (!splitter) return Press(dlg, kClose);
    ::GetWindowRect(::GetDlgItem(dlg, kLayout), &layoutBefore);
    RECT bar;
    ::GetWindowRect(splitter, &bar);
    POINT from{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
    vqtest::SendDrag(from, POINT{from.x - 60, from.y});
    PumpThroughFilters(200);
    ::GetWindowRect(::GetDlgItem(dlg, kLayout), &layoutAfter);
    ::GetWindowRect(::GetDlgItem(dlg, kFormTabs), &tabsAfter);
    Press(dlg, kClose);
  });
  EXPECT_LT(layoutAfter.right, layoutBefore.right - 30);
  EXPECT_EQ(layoutAfter.right - 1, tabsAfter.right);
}

// Centred over an owner in the screen's corner, the editor still lies on
// the screen whole.
TEST_F(GridEditor, EditorOverAnOwnerInTheCornerStaysOnTheScreen)
{
  owner.SetWindowPos(nullptr, 0, 0, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE);
  Qz_WString xml = kTwoFormats;
  RECT r = {-1, -1, -1, -1};
  Run(xml, [&](HWND dlg) {
    ::GetWindowRect(dlg, &r);
    Press(dlg, kClose);
  });
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_LE(r.bottom, ::GetSystemMetrics(SM_CYSCREEN));
}

// Contents that do not read whole are not edited, so no Save can replace them.
TEST_F(GridEditor, UnreadableContentsAreRefusedWithAMessage)
{
  for (const wchar_t* given : {L"<contents><format id=\"A\">", L"<other/>"}) {
    Qz_WString xml = given;
    boxes.SetButton(IDOK);
    QzCeSvcWrapper w;
    ASSERT_EQ(0, w.CreateEditorSvc(L"qzGrid"));
    w.SetParentWnd(&owner);
    w.SetXml(xml);
    EXPECT_EQ(QZCE_RUN_NOT_SAVED, w.Run(nullptr));
    Qz_WString after;
    w.GetXml(after);
    EXPECT_EQ(std::wstring(given), W(after));
    w.FreeService();
  }
  EXPECT_EQ(2, boxes.Count());
}

// A body cell spanning the two columns of 80 and 60 in the status bar, and
// the property pane showing the body band.
TEST_F(GridEditor, SelectedCellInStatusBarAndPropertyPane)
{
  Qz_WString xml = kTwoFormats;
  std::wstring panes[6];
  int paneItems = 0;
  Run(xml, [&](HWND dlg) {
    HWND layout = ::GetDlgItem(dlg, kLayout);
    // The body row lies below the column header and the head row.
    ClickLayout(dlg, POINT{60 + 50, 16 + 17 + 8});
    for (int i = 0; i < 6; ++i) panes[i] = StatusPane(dlg, i);
    CWnd* pane = CWnd::FromHandlePermanent(::GetDlgItem(dlg, kPane));
    auto* grid = dynamic_cast<CXTPPropertyGrid*>(pane);
    if (grid) paneItems = grid->GetCategories()->GetCount();
    (void)layout;
    Shot(dlg, L"gridctse_editor_pane.png");
    Press(dlg, kClose);
  });
  EXPECT_EQ(L"Col: 0", panes[0]);
  EXPECT_EQ(L"Row: 0", panes[1]);
  EXPECT_EQ(L"Width: 140", panes[2]);
  EXPECT_EQ(L"ColSpan: 2", panes[3]);
  EXPECT_EQ(L"RowSpan: 1", panes[4]);
  EXPECT_GT(paneItems, 0);
}

// Ctrl+A in the pane's edit box selects the whole text.
TEST_F(GridEditor, CtrlASelectsTheWholeTextOfThePanesEditBox)
{
  Qz_WString xml = kTwoFormats;
  bool edited = false;
  DWORD from = 1, to = 0;
  Run(xml, [&](HWND dlg) {
    ClickLayout(dlg, POINT{60 + 50, 16 + 17 + 8});
    auto* grid = dynamic_cast<CXTPPropertyGrid*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg, kPane)));
    CXTPPropertyGridItem* text = nullptr;
    for (int c = 0; grid && !text && c < grid->GetCategories()->GetCount(); ++c) {
      CTkPropertyGridItems* items = grid->GetCategories()->GetAt(c)->GetChildren();
      for (int i = 0; !text && i < items->GetCount(); ++i)
        if (items->GetAt(i)->GetCaption().CompareNoCase(L"Text") == 0) text = items->GetAt(i);
    }
    if (text) {
      text->Select();
      vqtest::PumpFor(60);
      HWND edit = text->GetInplaceEdit().GetSafeHwnd();
      if (edit && ::IsWindowVisible(edit)) {
        edited = true;
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 2, 2);
        // Ctrl held while A goes down, as the keyboard gives it.
        BYTE keys[256];
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        ::SetKeyboardState(keys);
        vqtest::PostKey(edit, 'A');
        PumpThroughFilters(60);
        keys[VK_CONTROL] = 0;
        ::SetKeyboardState(keys);
        ::SendMessageW(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
        to -= (DWORD)::GetWindowTextLengthW(edit);
      }
    }
    boxes.SetButton(IDNO);
    Press(dlg, kClose);
  });
  ASSERT_TRUE(edited) << "the body cell's Text row has no edit box";
  EXPECT_EQ(0u, from);
  EXPECT_EQ(0u, to) << "the selection does not reach the end of the text";
}

// The source view shows the contents as text; a text changed there and
// saved is what the run hands back, and the tabs follow it.
TEST_F(GridEditor, SourceViewShowsAndSavesTheText)
{
  Qz_WString xml = kTwoFormats;
  std::wstring shown;
  std::vector<std::wstring> tabsAfter;
  int sourceVisible = 0, layoutVisible = 1;
  EXPECT_EQ(QZCE_RUN_SAVED, Run(xml, [&](HWND dlg) {
    ChooseTab(dlg, kViewTabs, 1);
    HWND source = ::GetDlgItem(dlg, kSource);
    sourceVisible = ::IsWindowVisible(source);
    layoutVisible = ::IsWindowVisible(::GetDlgItem(dlg, kLayout));
    shown = SourceText(source);
    Shot(dlg, L"gridctse_editor_source.png");
    SetSourceText(source, "<contents><format id=\"Only\"><columns><col width=\"70\"/></columns></format></contents>");
    Press(dlg, kSave);
    tabsAfter = TabTexts(::GetDlgItem(dlg, kFormTabs));
    Press(dlg, kClose);
  }));
  EXPECT_TRUE(sourceVisible);
  EXPECT_FALSE(layoutVisible);
  EXPECT_NE(std::wstring::npos, shown.find(L"id=\"Main\"")) << shown;
  EXPECT_EQ(std::vector<std::wstring>{L"Only"}, tabsAfter);
  // One format not named "Default" and no component "format": the warning.
  ASSERT_GE(boxes.Count(), 1);
  EXPECT_EQ(L"No \"Default\" format exist", boxes.Answered()[0].caption);
  EXPECT_EQ(1, Formats(xml));
  EXPECT_EQ(1, Columns(xml, L"Only")) << W(xml);
}

// A source text that does not read as contents is not saved.
TEST_F(GridEditor, BrokenSourceTextIsNotSaved)
{
  Qz_WString xml = kTwoFormats;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    ChooseTab(dlg, kViewTabs, 1);
    SetSourceText(::GetDlgItem(dlg, kSource), "<contents><format id=\"Only\">");
    boxes.SetButton(IDOK);
    Press(dlg, kSave);
    boxes.SetButton(IDNO);
    Press(dlg, kClose);
  }));
  ASSERT_GE(boxes.Count(), 2);
  EXPECT_NE(std::wstring::npos, boxes.Answered()[0].text.find(L"nothing is saved"));
  EXPECT_EQ(std::wstring(kTwoFormats), W(xml));
}

// ---------------------------------------------------------------- preview

// The texts the editor's module draws (DrawTextW, ExtTextOutW): its
// imports of the calls are pointed at recorders, so a test reads what the
// layout shows.
std::vector<std::wstring> g_drawn;
using DrawTextFn = int(WINAPI*)(HDC, LPCWSTR, int, LPRECT, UINT);
using ExtTextOutFn = BOOL(WINAPI*)(HDC, int, int, UINT, const RECT*, LPCWSTR, UINT, const INT*);
DrawTextFn g_drawText = nullptr;
ExtTextOutFn g_extTextOut = nullptr;

int WINAPI RecordDrawText(HDC dc, LPCWSTR text, int n, LPRECT r, UINT format)
{
  if (text && !(format & DT_CALCRECT)) g_drawn.push_back(n < 0 ? std::wstring(text) : std::wstring(text, n));
  return g_drawText(dc, text, n, r, format);
}

BOOL WINAPI RecordExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, LPCWSTR text, UINT n, const INT* dx)
{
  if (text && !(options & ETO_GLYPH_INDEX)) g_drawn.push_back(std::wstring(text, n));
  return g_extTextOut(dc, x, y, options, r, text, n, dx);
}

// Points the module's imports of real at hook; the count of places changed.
int PatchImports(HMODULE module, void* real, void* hook)
{
  BYTE* base = (BYTE*)module;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int patched = 0;
  for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress);
       dir.VirtualAddress && d->Name; ++d)
    for (IMAGE_THUNK_DATA* t = (IMAGE_THUNK_DATA*)(base + d->FirstThunk); t->u1.Function; ++t) {
      if ((void*)t->u1.Function != real) continue;
      DWORD old = 0;
      ::VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &old);
      t->u1.Function = (ULONG_PTR)hook;
      ::VirtualProtect(&t->u1.Function, sizeof t->u1.Function, old, &old);
      ++patched;
    }
  return patched;
}

// False when the module imports neither call (or is not loaded).
bool RecordDrawnTexts(HMODULE module)
{
  if (!module) return false;
  if (!g_drawText) g_drawText = (DrawTextFn)::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "DrawTextW");
  if (!g_extTextOut) g_extTextOut = (ExtTextOutFn)::GetProcAddress(::GetModuleHandleW(L"gdi32.dll"), "ExtTextOutW");
  const int a = PatchImports(module, (void*)g_drawText, (void*)RecordDrawText);
  const int b = PatchImports(module, (void*)g_extTextOut, (void*)RecordExtTextOut);
  return a + b > 0;
}

// Waits for the project load's last callback.
class ProjectLoad : public Qz_PlatformEventHandler {
 public:
  void OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) override { done = true; }
  void OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) override { failed = true; }
  bool done = false, failed = false;
};

class LoadRecorder : public Qz_PlatformEventHandler {
 public:
  void OnItemLoaded(const Qz_WString&, const Qz_WString&, const Qz_WString&) override { loaded = true; }
  void OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result&) override { failed = true; }
  bool loaded = false, failed = false;
};

// A form of the fixture project with a dataset of two records and a
// script, and a grid component on it bound to the dataset.
class BoundGrid : public GridEditor {
 protected:
  void SetUp() override
  {
    wchar_t cwd[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::wstring start = std::wstring(cwd) + L"\\tests\\fixture\\project\\start.xml";
    GetPlatformGlobalMng()->Init(cwd);
    global = GetPlatformGlobalMng()->GetPlatformGlobal(start.c_str(), nullptr);
    ASSERT_NE(global, nullptr);
    ASSERT_EQ(global->Init(L"Fixture.Fixture", L"", L"", cwd, L"", 3, 10, L"PC", 0, 0, 1, L""), 0);
    ASSERT_EQ(global->GetCIMainInfo(&project, nullptr), 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return project.done || project.failed; }, 5000));
    ASSERT_FALSE(project.failed);
    path = std::wstring(cwd) + L"\\tests\\gridctse_bound_form.xml";
    {
      std::ofstream f(path.c_str(), std::ios::binary);
      f << "<Window><Form Id=\"Orders\" Width=\"400\" Height=\"300\"><Datasets><Dataset Id=\"dsOrders\"><Contents>"
           "<colinfo id=\"ITEM\" size=\"40\" type=\"STRING\"/><colinfo id=\"PRICE\" size=\"16\" type=\"DECIMAL\"/>"
           "<record><ITEM>Pen</ITEM><PRICE>1.5</PRICE></record><record><ITEM>Ink</ITEM><PRICE>7.25</PRICE></record>"
           "</Contents></Dataset></Datasets></Form><Script><![CDATA[\n"
           "function Label(t) { return 'item ' + t; }\n]]></Script></Window>";
    }
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"Bound grid form", WS_OVERLAPPEDWINDOW, 0, 0, 420, 320,
                              nullptr, nullptr));
    form.Init(global, nullptr);
    form.SetDesign(0);
    RECT r = {0, 0, 400, 300};
    ASSERT_EQ(form.Create(host.GetSafeHwnd(), r, 100, 0), 0);
    ASSERT_EQ(form.SetURL(&loads, path.c_str(), L""), 0);
    ASSERT_TRUE(vqtest::PumpUntil([&] { return loads.loaded || loads.failed; }, 5000));
    ASSERT_FALSE(loads.failed);
    ASSERT_NE(nullptr, form.GetDataset(L"dsOrders"));
    form.SetDesign(1);
    Qz_VariableList props;
    for (const wchar_t* p : {L"Left", L"Top", L"Width", L"Height"}) props.AddStr(p, L"40");
    props.AddStr(L"BindDataset", L"dsOrders");
    ASSERT_EQ(form.CreateComponent(L"Grid", L"Grid0", L"qzGrid", L"", L"", &props, nullptr, 0), 0);
    Qz_ComponentWrapper* wrapper = form.FindComponent(L"Grid0");
    ASSERT_TRUE(wrapper && wrapper->GetComponent());
    grid = wrapper->GetComponent();
  }
  void TearDown() override
  {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    ::DeleteFileW(path.c_str());
    if (global) GetPlatformGlobalMng()->DestroyPlatformGlobal(global);
    GridEditor::TearDown();
  }

  ProjectLoad project;
  Qz_PlatformGlobal* global = nullptr;
  std::wstring path;
  LoadRecorder loads;
  CWnd host;
  Qz_MainForm form;
  Qz_Component* grid = nullptr;
};

// The layout shows each body cell as the grid will: a column cell the
// first record's value, an expression cell the value its expression gives
// against the first record, a colour expression its colour.
TEST_F(BoundGrid, ThePreviewShowsTheFirstRecordOfTheGridsDataset)
{
  Qz_WString xml =
      L"<contents><format id=\"Default\"><columns><col width=\"80\"/><col width=\"80\"/><col width=\"80\"/>"
      L"</columns><head><cell col=\"0\" text=\"Item\"/><cell col=\"1\" text=\"Price\"/><cell col=\"2\" text=\"Label\"/>"
      L"</head><body><cell col=\"0\" colid=\"ITEM\"/>"
      L"<cell col=\"1\" colid=\"PRICE\" bkcolor=\"expr:iif(PRICE &gt; 1, 'lime', 'red')\"/>"
      L"<cell col=\"2\" expr=\"'item ' + ITEM\"/></body></format></contents>";
  bool hooked = false;
  std::vector<std::wstring> drawn;
  int lime = 0, red = 0;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, Run(xml, [&](HWND dlg) {
    g_drawn.clear();
    HWND layout = ::GetDlgItem(dlg, kLayout);
    ::RedrawWindow(layout, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vqtest::PumpFor(100);
    drawn = g_drawn;
    RECT r;
    ::GetWindowRect(layout, &r);
    const vqtest::ScreenImage image = vqtest::GrabScreen(r);
    for (unsigned pixel : image.pixels) lime += pixel == 0x00FF00u, red += pixel == 0xFF0000u;
    Shot(dlg, L"gridctse_editor_preview.png");
    Press(dlg, kClose);
  }, grid, [&] { hooked = RecordDrawnTexts(::GetModuleHandleW(L"QzGridCtse320U.dll")); }));
  ASSERT_TRUE(hooked) << "the editor's module draws no text of its own";
  auto has = [&](const wchar_t* text) { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); };
  for (const wchar_t* text : {L"Item", L"Price", L"Pen", L"1.5", L"item Pen"})
    EXPECT_TRUE(has(text)) << "not drawn: " << std::string(text, text + wcslen(text));
  EXPECT_FALSE(has(L"Ink")) << "the preview shows the first record only";
  EXPECT_GT(lime, 200) << "the colour expression of the first record's price";
  EXPECT_EQ(0, red);
}

}  // namespace
