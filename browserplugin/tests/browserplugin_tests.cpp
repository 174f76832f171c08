// The plug-in as a browser loads it: entry points and instances, the
// status text, the scriptable object, the start-up on the fixture project
// and the page events it fires.
#include <gtest/gtest.h>
#include <windows.h>

#include <qz/QzProject.h>
#include <qz/QzXml.h>

#include "../FormWindow.h"
#include "NpTestHost.h"
#include "VqTestSupport.h"

namespace {

const wchar_t* const kSettings = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\Settings";

std::wstring FixtureStartXml() {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(L"tests\\fixture\\project\\start.xml", MAX_PATH, full, nullptr);
  return full;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void SetDword(const wchar_t* key, const wchar_t* name, DWORD v) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
  RegSetValueExW(k, name, 0, REG_DWORD, (const BYTE*)&v, sizeof(v));
  RegCloseKey(k);
}

DWORD GetDword(const wchar_t* key, const wchar_t* name) {
  DWORD v = 0xFFFFFFFF, size = sizeof(v);
  RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &v, &size);
  return v;
}

void SetText(const wchar_t* key, const wchar_t* name, const std::wstring& v, HKEY root = HKEY_CURRENT_USER) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
  RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)v.c_str(), (DWORD)((v.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

std::wstring ProgramFolder() {
  wchar_t dir[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, dir);
  return std::wstring(dir) + L"\\";
}

std::wstring TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void WriteFileText(const std::wstring& path, const char* text) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, text, (DWORD)strlen(text), &n, nullptr);
  CloseHandle(h);
}

std::string ReadFileText(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(none)";
  char buf[256] = {};
  DWORD n = 0;
  ReadFile(h, buf, sizeof(buf) - 1, &n, nullptr);
  CloseHandle(h);
  return std::string(buf, n);
}

std::wstring SystemFolder() {
  wchar_t sys[MAX_PATH];
  GetSystemDirectoryW(sys, MAX_PATH);
  return std::wstring(sys) + L"\\";
}

const wchar_t* const kRuntimeKey = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U";
const wchar_t* const kMachineKey = L"SOFTWARE\\Orvantek\\velquin320U";
const wchar_t* const kPlantedList = L"_QzHttpLib320U.dll,_QzClassLib320U.dll";

std::wstring ListValue(HKEY root, const wchar_t* key) {
  wchar_t buf[512] = {};
  DWORD size = sizeof(buf);
  if (RegGetValueW(root, key, L"RenameLists", RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return L"?";
  return buf;
}

// Before the first instance of the process: the installation's staging
// folder holds staged files and the per-machine list names them, some of
// them as a planted file would; the user's key, which a page's process
// may write, names a list of its own.
class StagingEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::wstring stage = TempFolder(L"vqstage");
    DeleteFileW((SystemFolder() + L"QzHttpLib320U.dll").c_str());
    DeleteFileW((SystemFolder() + L"QzBaseLib320U.dll").c_str());
    CopyFileW((ProgramFolder() + L"QzHttpLib320U.dll").c_str(), (stage + L"_QzHttpLib320U.dll").c_str(), FALSE);
    WriteFileText(stage + L"_QzBaseLib320U.dll", "MZ but no module");
    WriteFileText(stage + L"_evil.dll", "planted");
    WriteFileText(stage + L"b.dll", "not staged");
    CopyFileW((ProgramFolder() + L"QzClassLib320U.dll").c_str(), (stage + L"_QzClassLib320U.dll").c_str(), FALSE);
    DeleteFileW((SystemFolder() + L"QzClassLib320U.dll").c_str());
    SetText(kRuntimeKey, L"ExecPath", stage);
    SetText(kRuntimeKey, L"RenameLists", kPlantedList);
    SetText(kMachineKey, L"ExecPath", stage, HKEY_LOCAL_MACHINE);
    SetText(kMachineKey, L"RenameLists",
            L"_QzHttpLib320U.dll, _QzBaseLib320U.dll, _evil.dll , b.dll,_..\\QzHttpLib320U.dll,_C:\\x.dll",
            HKEY_LOCAL_MACHINE);
  }
};
::testing::Environment* const g_staging = ::testing::AddGlobalTestEnvironment(new StagingEnvironment);

class PluginTest : public ::testing::Test {
 protected:
  // The runtime's settings name the program folder as the component
  // folder (the common controls' module is there).
  void SetUp() override {
    static const std::wstring folder = ProgramFolder();
    SetText(kSettings, L"ComponentPath", folder);
    ASSERT_TRUE(host.Load());
  }
  NpTestHost host;
};

TEST(PluginEntryPoints, AnswerTheirCodes) {
  NpTestHost host;
  HMODULE m = LoadLibraryW(L"npVelquinX320U.dll");
  ASSERT_TRUE(m);
  auto getEntry = (NP_GetEntryPointsFunc)GetProcAddress(m, "NP_GetEntryPoints");
  auto init = (NP_InitializeFunc)GetProcAddress(m, "NP_Initialize");
  auto shut = (NP_ShutdownFunc)GetProcAddress(m, "NP_Shutdown");
  ASSERT_TRUE(getEntry && init && shut);
  EXPECT_EQ(3, getEntry(nullptr));
  EXPECT_EQ(3, init(nullptr));
  NPPluginFuncs table = {};
  table.size = 1234;
  ASSERT_EQ(0, getEntry(&table));
  EXPECT_EQ(14, table.version);
  EXPECT_EQ(1234, table.size);
  NPBrowserFuncs old = host.browser;
  old.version = 8;  // 0.8: no notification entries
  EXPECT_EQ(0, init(&old));
  EXPECT_EQ(nullptr, (void*)table.urlnotify);
  NPBrowserFuncs major = host.browser;
  major.version = 256;
  EXPECT_EQ(8, init(&major));
  EXPECT_EQ(0, init(&host.browser));
  EXPECT_NE(nullptr, (void*)table.urlnotify);
  EXPECT_EQ(0, shut());
  // The table's entries on a null instance.
  EXPECT_EQ(2, table.newp(nullptr, nullptr, 1, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(2, table.destroy(nullptr, nullptr));
  EXPECT_EQ(2, table.setwindow(nullptr, nullptr));
  EXPECT_EQ(2, table.getvalue(nullptr, 10, nullptr));
  EXPECT_EQ(2, table.writeready(nullptr, nullptr));
  NPP_t npp = {};
  EXPECT_EQ(1, table.setwindow(&npp, nullptr));
  NPWindow w = {};
  EXPECT_EQ(1, table.setwindow(&npp, &w));  // no instance of the plug-in behind it
  EXPECT_EQ(1, table.getvalue(&npp, 10, nullptr));
  EXPECT_EQ(0x0FFFFFFF, table.writeready(&npp, nullptr));
  EXPECT_EQ(77, table.write(&npp, nullptr, 0, 77, nullptr));
  EXPECT_EQ(0, table.event(&npp, nullptr));
}

TEST_F(PluginTest, GetValueAnswersOnePeerAndFreshInterfaceIds) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", false);
  ASSERT_TRUE(e);
  nsIID* a = nullptr;
  nsIID* b = nullptr;
  ASSERT_EQ(0, host.plugin.getvalue(&e->npp, NPPVpluginScriptableIID, &a));
  ASSERT_EQ(0, host.plugin.getvalue(&e->npp, NPPVpluginScriptableIID, &b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(VqSameId(*a, kVelquinXPluginIID));
  host.browser.memfree(a);
  host.browser.memfree(b);
  nsISupports* p1 = nullptr;
  nsISupports* p2 = nullptr;
  ASSERT_EQ(0, host.plugin.getvalue(&e->npp, NPPVpluginScriptableInstance, &p1));
  ASSERT_EQ(0, host.plugin.getvalue(&e->npp, NPPVpluginScriptableInstance, &p2));
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(4u, p1->AddRef());  // the instance's, two callers', this one
  p1->Release();
  nsIClassInfo* info = nullptr;
  ASSERT_EQ(0u, p1->QueryInterface(kNsIClassInfoIID, (void**)&info));
  uint32_t flags = 0;
  info->GetFlags(&flags);
  EXPECT_EQ(24u, flags);
  info->Release();
  void* none = (void*)1;
  EXPECT_EQ(VQ_NS_ERROR_NO_INTERFACE, p1->QueryInterface(kVqDomWindowIID, &none));
  EXPECT_EQ(nullptr, none);
  // A peer that outlives its instance does nothing and answers so.
  nsIVelquinXPlugin* s = nullptr;
  p1->QueryInterface(kVelquinXPluginIID, (void**)&s);
  p1->Release();
  p2->Release();
  EXPECT_EQ(0, host.Destroy(e));
  EXPECT_EQ(VQ_NS_ERROR_NOT_AVAILABLE, s->SetKey("After"));
  char* text = (char*)1;
  EXPECT_EQ(VQ_NS_ERROR_NOT_AVAILABLE, s->GetKey(&text));
  EXPECT_EQ((char*)1, text);
  EXPECT_EQ(VQ_NS_ERROR_NOT_AVAILABLE, s->Start());
  s->Release();
}

// What the plug-in does not carry out for a page never answers success.
TEST_F(PluginTest, OperationsNotCarriedOutAnswerFailure) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", false);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(s);
  int32_t n = 7;
  char* text = (char*)1;
  struct Case {
    const char* name;
    uint32_t got;
  } cases[] = {{"ReloadContext", s->ReloadContext()},
               {"SetVariables", s->SetVariables("a=1", &n)},
               {"SetParentContext", s->SetParentContext(1)},
               {"AttachContainer", s->AttachContainer(1)},
               {"CallScript", s->CallScript("alert(1)", &n)},
               {"NotifyMove", s->NotifyMove()},
               {"SetFormText", s->SetFormText("x")},
               {"SetWindowHandle", s->SetWindowHandle(12345678)},
               {"SetGlobalVariable", s->SetGlobalVariable("a", "1", 0)},
               {"GetContextByteText", s->GetContextByteText(&text)}};
  for (const Case& c : cases) EXPECT_NE(VQ_NS_OK, c.got) << c.name;
  EXPECT_EQ(nullptr, text);
  char* icon = (char*)1;
  EXPECT_NE(VQ_NS_OK, s->GetIcon(&icon));
  EXPECT_EQ(nullptr, icon);
  s->Release();
}

TEST_F(PluginTest, HookLivesFromTheFirstToTheLastInstance) {
  HMODULE m = GetModuleHandleW(L"npVelquinX320U.dll");
  auto state = (int(NP_CALL*)(int*))GetProcAddress(m, "VqPluginHookState");
  ASSERT_TRUE(state);
  int count = -1;
  EXPECT_EQ(0, state(&count));
  NpTestHost::Embed* a = host.NewEmbed(L"a", true);
  NpTestHost::Embed* b = host.NewEmbed(L"b", true, {20, 20, 200, 200});
  EXPECT_EQ(1, state(&count));
  EXPECT_EQ(2, count);
  host.Destroy(a);
  EXPECT_EQ(1, state(&count));
  EXPECT_EQ(1, count);
  host.Destroy(b);
  EXPECT_EQ(0, state(&count));
}

// Two pages' windows with procedures of their own: each instance puts its
// own window's procedure back when it goes.
LRESULT CALLBACK PageProcA(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
LRESULT CALLBACK PageProcB(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

TEST_F(PluginTest, EachInstanceRestoresItsOwnWindowProcedure) {
  NpTestHost::Embed* a = host.NewEmbed(L"a", false);
  NpTestHost::Embed* b = host.NewEmbed(L"b", false, {20, 20, 200, 200});
  ASSERT_TRUE(a && b);
  SetWindowLongPtrW(a->hwnd, GWLP_WNDPROC, (LONG_PTR)PageProcA);
  SetWindowLongPtrW(b->hwnd, GWLP_WNDPROC, (LONG_PTR)PageProcB);
  ASSERT_EQ(NPERR_NO_ERROR, host.SetWindow(a, {10, 10, 610, 410}));
  ASSERT_EQ(NPERR_NO_ERROR, host.SetWindow(b, {20, 20, 200, 200}));
  EXPECT_NE((LONG_PTR)PageProcB, GetWindowLongPtrW(b->hwnd, GWLP_WNDPROC)) << "the plug-in handles its window";
  for (NpTestHost::Embed* e : {b, a}) {
    HWND window = e->hwnd;
    ASSERT_EQ(NPERR_NO_ERROR, host.plugin.destroy(&e->npp, nullptr));
    EXPECT_EQ((LONG_PTR)(e == a ? PageProcA : PageProcB), GetWindowLongPtrW(window, GWLP_WNDPROC)) << (e == a ? "a" : "b");
    SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)DefWindowProcW);
    DestroyWindow(window);
  }
}

TEST_F(PluginTest, StatusTextIsDrawnBeforeTheStart) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  ASSERT_TRUE(e);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(s);
  char* text = nullptr;
  s->GetStatusText(&text);
  EXPECT_EQ(L"VelquinX 3.2", PageText(text));
  s->SetStatusText("Loading the application ...");
  InvalidateRect(e->hwnd, nullptr, TRUE);
  vqtest::PumpFor(300);
  RECT r;
  GetWindowRect(e->hwnd, &r);
  vqtest::ScreenImage img = vqtest::GrabScreen(r);
  int dark = 0, white = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      COLORREF c = img.At(x, y);
      if (c == RGB(255, 255, 255)) ++white;
      else if (GetRValue(c) < 100 && GetGValue(c) < 100) ++dark;
    }
  EXPECT_GT(white, img.width * img.height / 2);
  EXPECT_GT(dark, 20);
  vqtest::CaptureWindowPng(host.Frame(), L"tests\\browserplugin_status.png");
  s->Release();
}

TEST_F(PluginTest, AttributesRoundTripAndStartWaitsForTheWindow) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", false);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(s);
  int32_t n = 0;
  s->GetFormWidth(&n);
  EXPECT_EQ(-1, n);
  int16_t retry = 0;
  s->GetRetry(&retry);
  EXPECT_EQ(-1, retry);
  s->SetWindowHandle(12345678);  // no window
  s->GetWindowHandle(&n);
  EXPECT_EQ(0, n);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  host.On(L"LoadCompleted");
  s->Start();  // before the window: pending only
  vqtest::PumpFor(200);
  s->GetForm(&n);
  EXPECT_EQ(0, n);
  // The pending start runs when the window comes.
  host.SetWindow(e, {10, 10, 610, 410});
  EXPECT_TRUE(vqtest::PumpUntil([&] { return !host.CallsOf(L"LoadCompleted").empty(); }, 8000));
  s->GetForm(&n);
  EXPECT_EQ(1, n);
  s->Release();
}

TEST_F(PluginTest, StartTakesPageValuesFirstThenTheRegistry) {
  SetDword(kSettings, L"Retry", 7);
  SetDword(kSettings, L"TimeOut", 44);
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(s);
  s->SetKey("App");
  s->SetSubKey("YQBiAGMA");  // "abc" in UTF-16
  s->SetTimeOut(12);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->SetRunFlag(1);  // already 1: no start
  int32_t form = -1;
  s->GetForm(&form);
  EXPECT_EQ(0, form);
  s->SetRunFlag(0);
  s->SetRunFlag(1);
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g);
  EXPECT_STREQ(L"abc_App", g->GetAppKey().GetString());
  EXPECT_EQ(7, g->GetRetry());
  EXPECT_EQ(12, g->GetTimeout());
  // The module wrote its defaults without overwriting what stood.
  EXPECT_EQ(7u, GetDword(kSettings, L"Retry"));
  EXPECT_EQ(44u, GetDword(kSettings, L"Timeout"));
  EXPECT_EQ(4u, GetDword(kSettings, L"CurrentLayout"));
  // An empty SubKey clears the decoded one: the identity is the Key alone.
  s->SetSubKey("");
  s->Start();
  EXPECT_STREQ(L"App", g->GetAppKey().GetString());
  s->Release();
}

// The application key's component path has its placeholders expanded by
// the runtime locator, and a relative one counts from the installation
// folder (the runtime's folder, as no other installation is named here).
TEST_F(PluginTest, TheComponentPathsPlaceholdersAreTheLocators) {
  // The start makes the component folder the current one: the test's own
  // is given back after each start.
  struct CurrentFolder {
    wchar_t path[MAX_PATH];
    CurrentFolder() { GetCurrentDirectoryW(MAX_PATH, path); }
    ~CurrentFolder() { SetCurrentDirectoryW(path); }
  } cwd;
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring stage = TempFolder(L"vqstage"), startXml = FixtureStartXml();
  const std::wstring appKey = std::wstring(kRuntimeKey) + L"\\Loc";
  struct Case {
    const wchar_t* path;
    std::wstring folder;
  } cases[] = {
      {L"%SYSTEM%", SystemFolder()},
      {L"%window%sub", std::wstring(windows) + L"\\sub\\"},
      {L"%INSTALL%mods", stage + L"mods\\"},
      {L"%COMPONENT%", stage + L"Component\\"},
      {L"rel\\dir", stage + L"rel\\dir"},
  };
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetKey("Loc");
  s->SetStartXML(Narrow(startXml).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    SetText(appKey.c_str(), L"ComponentPath", c.path);
    s->Start();
    SetCurrentDirectoryW(cwd.path);
    Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(startXml.c_str());
    ASSERT_TRUE(g);
    EXPECT_EQ(c.folder, std::wstring(g->GetComponentFolder().GetString()));
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, appKey.c_str());
  s->Release();
}

TEST_F(PluginTest, APageNamesNoComponentFolderOutsideTheSettingsOne) {
  const std::wstring program = ProgramFolder();
  const std::wstring start = FixtureStartXml();
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(start).c_str());
  struct Case {
    std::wstring page;
    std::wstring used;
  } cases[] = {{L"C:\\elsewhere\\", program},
               {L"\\\\server\\share\\", program},
               {program + L"..\\", program},
               {program + L"tests\\..\\..\\", program},
               {L"//server/share/", program},
               {L"tests\\", program},  // relative: from the runtime folder, not the program's
               {program + L"tests\\", program + L"tests\\"}};
  for (const Case& c : cases) {
    s->SetComponentPath(Narrow(c.page).c_str());
    s->Start();
    Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(start.c_str());
    ASSERT_TRUE(g);
    EXPECT_EQ(c.used, std::wstring(g->GetComponentFolder().GetString())) << Narrow(c.page);
    SetCurrentDirectoryW(program.c_str());
  }
  // The script folder likewise.
  s->SetComponentPath("");
  SetText(kSettings, L"ScriptPath", program);
  for (const Case& c : cases) {
    s->SetScriptPath(Narrow(c.page).c_str());
    s->Start();
    Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(start.c_str());
    ASSERT_TRUE(g);
    EXPECT_EQ(c.used, std::wstring(g->GetScriptFolder().GetString())) << Narrow(c.page);
    SetCurrentDirectoryW(program.c_str());
  }
  s->Release();
}

// The application runs at run time from its first start on: its cache
// folder is the settings' one, without the development cache, and a second
// start keeps it.
TEST_F(PluginTest, EveryStartGivesTheRunTimeCacheFolder) {
  const std::wstring start = FixtureStartXml();
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(start).c_str());
  std::vector<std::wstring> folders;
  for (int i = 0; i < 2; ++i) {
    s->Start();
    SetCurrentDirectoryW(ProgramFolder().c_str());
    Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(start.c_str());
    ASSERT_TRUE(g);
    folders.push_back(g->GetCacheMng()->GetCacheFolder().GetString());
  }
  EXPECT_EQ(folders[0], folders[1]);
  EXPECT_EQ(std::wstring::npos, folders[0].find(L"DevCache")) << Narrow(folders[0]);
  EXPECT_EQ(L"Cache\\", folders[0].substr(folders[0].size() - 6)) << Narrow(folders[0]);
  s->Release();
}

TEST_F(PluginTest, AStartXmlThatCannotBeReadIsAPlatformError) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  host.On(L"PlatformError");
  s->SetStartXML("C:\\nowhere\\start.xml");
  s->Start();
  std::vector<PageCall> errors = host.CallsOf(L"PlatformError");
  ASSERT_EQ(1u, errors.size());
  ASSERT_GE(errors[0].args.size(), 3u);
  EXPECT_EQ(L"0:", errors[0].args[0]);
  EXPECT_EQ(L"I:" + std::to_wstring((long)0x83B03027), errors[0].args[1]);
  int32_t n = 0;
  s->GetForm(&n);
  EXPECT_EQ(0, n);
  s->Release();
}

TEST_F(PluginTest, TheStartFormRunsInThePageAndEventsComeInOrder) {
  host.On(L"FormSize");
  host.On(L"LoadCompleted");
  host.On(L"PlatformError");
  host.On(L"NavigateComplete");
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  std::vector<PageCall> sizes = host.CallsOf(L"FormSize");
  ASSERT_EQ(1u, sizes.size());
  EXPECT_EQ((std::vector<std::wstring>{L"O:", L"I:600", L"I:400"}), sizes[0].args);
  EXPECT_EQ(L"vq", sizes[0].element);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        for (const PageCall& c : host.CallsOf(L"LoadCompleted"))
          if (c.args.size() == 4 && c.args[1] == L"S:OrvanForm") return true;
        return false;
      },
      8000)) << [&] {
    std::wstring all;
    for (const PageCall& c : host.calls) {
      all += c.event;
      for (const std::wstring& a : c.args) all += L" " + a;
      all += L"\n";
    }
    return Narrow(all);
  }();
  HWND form = GetWindow(e->hwnd, GW_CHILD);
  ASSERT_TRUE(form);
  EXPECT_TRUE(IsWindowVisible(form));
  int32_t w = 0;
  s->GetFormWidth(&w);
  EXPECT_GT(w, 0);
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(host.Frame(), L"tests\\browserplugin_form.png");
  s->Release();
}

// The form window counts the communications the platform posts it: the
// page hears of the first visible one to begin and of the last to end,
// and a transfer that shows itself holds the mouse meanwhile.
TEST_F(PluginTest, TheFormWindowCountsCommunications) {
  host.On(L"LoadCompleted");
  host.On(L"Communication");
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !host.CallsOf(L"LoadCompleted").empty(); }, 8000));
  HWND form = GetWindow(e->hwnd, GW_CHILD);
  ASSERT_TRUE(form);
  EXPECT_EQ(0, SendMessageW(form, VQ_WM_CONNECT_OPTION, 0, 0));
  struct Step {
    int state, background;
    const wchar_t* kind;
    int show;
    const wchar_t* heard;  // the page's Communication flag, or null for none
    bool captured;
  } steps[] = {
      {1, 0, L"Data", 1, L"B:-1", true},  // the first visible one
      {1, 0, L"Data", 1, nullptr, true},
      {0, 0, L"Data", 1, nullptr, true},
      {0, 0, L"Data", 1, L"B:0", false},  // the last one
      {1, 0, L"User", 1, nullptr, false},  // the application's own: not counted
      {0, 0, L"User", 1, nullptr, false},
      {1, 0, L"Data", 0, nullptr, false},  // shows nothing: not counted
      {0, 0, L"Data", 0, nullptr, false},
      {1, 1, L"User", 0, L"B:-1", false},  // a background one counts
      {0, 1, L"User", 0, L"B:0", false},
      {0, 0, L"Data", 1, nullptr, false},  // an end with nothing begun
      {1, 0, L"User", 1, nullptr, false},  // an uncounted one begins,
      {0, 0, L"Data", 1, nullptr, false},  // a counted one ends: no end heard
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    host.calls.clear();
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Qz_CommRecord record = {step.background, step.kind, step.show, done};
    EXPECT_EQ(0, SendMessageW(form, VQ_WM_COMMUNICATION, (WPARAM)step.state, (LPARAM)&record));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 0));
    CloseHandle(done);
    std::vector<PageCall> heard = host.CallsOf(L"Communication");
    if (step.heard) {
      ASSERT_EQ(1u, heard.size());
      EXPECT_EQ(step.heard, heard[0].args.back());
    } else {
      EXPECT_EQ(0u, heard.size());
    }
    EXPECT_EQ(step.captured, GetCapture() == form);
  }
  s->Release();
}

// A form whose handlers write what they hear into its edit boxes.
const char* const kHearingForm =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Window>\n"
    " <Form Id=\"sized\" Title=\"Sized\" Left=\"0\" Top=\"0\" Width=\"600\" Height=\"400\" OnSize=\"sized_OnSize\"\n"
    "       OnClick=\"sized_OnClick\" OnMouseDown=\"sized_OnMouseDown\" OnMouseUp=\"sized_OnMouseUp\"\n"
    "       OnError=\"sized_OnError\" Icon=\"res\\app.ico\">\n"
    "  <Edit Id=\"Edit0\" Left=\"8\" Top=\"8\" Width=\"160\" Height=\"22\" Text=\"-\"/>\n"
    "  <Edit Id=\"Edit1\" Left=\"8\" Top=\"40\" Width=\"160\" Height=\"22\" Text=\"click\"/>\n"
    "  <Edit Id=\"Edit2\" Left=\"8\" Top=\"72\" Width=\"160\" Height=\"22\" Text=\"down\"/>\n"
    "  <Edit Id=\"Edit3\" Left=\"8\" Top=\"104\" Width=\"200\" Height=\"22\" Text=\"mouse\"/>\n"
    "  <Edit Id=\"Edit4\" Left=\"8\" Top=\"136\" Width=\"200\" Height=\"22\" Text=\"error\"/>\n"
    " </Form>\n"
    " <Script><![CDATA[\n"
    "function sized_OnSize(obj, nCx, nCy) {\n"
    "  Edit0.Text = toString(nCx) + \"x\" + toString(nCy);\n"
    "}\n"
    "function sized_OnClick(obj, nX, nY) {\n"
    "  Edit1.Text = \"click \" + toString(nX) + \",\" + toString(nY);\n"
    "}\n"
    "function LButtonDown(x, y) {\n"
    "  Edit2.Text = \"down \" + toString(x) + \",\" + toString(y);\n"
    "}\n"
    "function sized_OnMouseDown(obj, nButton, nX, nY) {\n"
    "  Edit3.Text = Edit3.Text + \" d\" + toString(nButton) + \":\" + toString(nX) + \",\" + toString(nY);\n"
    "}\n"
    "function sized_OnMouseUp(obj, nButton, nX, nY) {\n"
    "  Edit3.Text = Edit3.Text + \" u\" + toString(nButton) + \":\" + toString(nX) + \",\" + toString(nY);\n"
    "}\n"
    "function sized_OnError(obj, nErrorCode, strErrorMsg) {\n"
    "  Edit4.Text = toString(nErrorCode) + \" \" + strErrorMsg;\n"
    "  return 0; // taken\n"
    "}\n"
    "]]></Script>\n"
    "</Window>\n";

std::wstring HearingFormFile() { return TempFolder(L"vqforms") + L"hearing.xml"; }

// The instance runs the form of that text in the page; its window.
HWND StartFormText(NpTestHost& host, NpTestHost::Embed* e, nsIVelquinXPlugin* s, const char* text) {
  std::wstring file = HearingFormFile();
  WriteFileText(file, text);
  host.On(L"LoadCompleted");
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->SetInitURL(Narrow(file).c_str());
  s->Start();
  bool loaded = vqtest::PumpUntil(
      [&] {
        for (const PageCall& c : host.CallsOf(L"LoadCompleted"))
          if (c.args.size() == 4 && c.args[1] == L"S:OrvanForm") return true;
        return false;
      },
      8000);
  return loaded ? GetWindow(e->hwnd, GW_CHILD) : nullptr;
}

HWND EditWithText(HWND parent, const wchar_t* text) {
  struct Find {
    const wchar_t* text;
    HWND found;
  } find = {text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        Find* f = (Find*)lp;
        wchar_t name[64] = {}, now[64] = {};
        GetClassNameW(w, name, 64);
        GetWindowTextW(w, now, 64);
        if (_wcsicmp(name, L"Edit") != 0 || wcscmp(now, f->text) != 0) return TRUE;
        f->found = w;
        return FALSE;
      },
      (LPARAM)&find);
  return find.found;
}

std::wstring TextOf(HWND w) {
  wchar_t text[64] = {};
  GetWindowTextW(w, text, 64);
  return text;
}

// The form hears of a new size of its window, and of each size report
// once: a report of the size it last heard is dropped, a minimise reports
// (0, 0), and the restore after it reports the size again.
TEST_F(PluginTest, TheFormHearsOfEachNewSizeOnce) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  HWND edit = EditWithText(form, L"-");
  ASSERT_TRUE(edit);
  MoveWindow(form, 0, 0, 300, 200, TRUE);
  EXPECT_EQ(L"300x200", TextOf(edit));
  vqtest::PumpFor(200);
  vqtest::CaptureWindowPng(host.Frame(), L"tests\\browserplugin_sized.png");
  int32_t w = 0;
  s->GetFormWidth(&w);
  EXPECT_EQ(300, w);
  struct Report {
    const wchar_t* state;
    const wchar_t* heard;  // the edit box afterwards ("-": not fired)
  } reports[] = {
      {L"Restore", L"-"},  // the size the form heard last
      {L"Minimize", L"0x0"},
      {L"Restore", L"300x200"},
      {L"Maximize", L"-"},
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(Narrow(r.state));
    SetWindowTextW(edit, L"-");
    Qz_VariantList args;
    args.Add(Qz_Variant(r.state));
    EXPECT_EQ(0, SendMessageW(form, VQ_WM_FIRE_EVENT, 99921, (LPARAM)&args));
    EXPECT_EQ(r.heard, TextOf(edit));
  }
  s->Release();
}

// A press on the form reaches its script, its click handler and the page
// (key flags and position); a press on one of its components does not.
// The form window taking the focus activates the page's element.
TEST_F(PluginTest, APressOnTheFormReachesItsScriptAndThePage) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  HWND click = EditWithText(form, L"click"), down = EditWithText(form, L"down");
  ASSERT_TRUE(click && down);
  host.On(L"LButtonDown");
  host.On(L"Activate");
  host.calls.clear();
  SetFocus(host.Frame());
  SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(300, 150));
  SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(300, 150));
  EXPECT_EQ(L"click 300,150", TextOf(click));
  EXPECT_EQ(L"down 300,150", TextOf(down));
  std::vector<PageCall> heard = host.CallsOf(L"LButtonDown");
  ASSERT_EQ(1u, heard.size());
  EXPECT_EQ((std::vector<std::wstring>{L"I:0", L"I:5", L"I:300", L"I:150"}), heard[0].args);
  EXPECT_TRUE(GetFocus() == form || IsChild(form, GetFocus()));  // the form window takes the focus
  host.calls.clear();
  SetFocus(host.Frame());
  SetFocus(form);  // the form window itself taking the focus activates the page's element
  EXPECT_EQ(1u, host.CallsOf(L"Activate").size());
  SetFocus(click);
  host.calls.clear();
  SendMessageW(click, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(click, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(0u, host.CallsOf(L"LButtonDown").size());
  s->Release();
}

// A click of the user's, through the system's input queue and the
// plug-in's message hook, reaches the form's script and the page as well.
TEST_F(PluginTest, AUsersClickOnTheFormReachesItsScriptAndThePage) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  HWND click = EditWithText(form, L"click"), down = EditWithText(form, L"down");
  ASSERT_TRUE(click && down);
  host.On(L"LButtonDown");
  SetForegroundWindow(host.Frame());
  vqtest::PumpFor(100);
  host.calls.clear();
  vqtest::SendClick(vqtest::ClientToScreenPt(form, POINT{320, 160}));
  EXPECT_TRUE(vqtest::PumpUntil([&] { return TextOf(down) == L"down 320,160"; }, 3000)) << Narrow(TextOf(down));
  EXPECT_EQ(L"click 320,160", TextOf(click));
  std::vector<PageCall> heard = host.CallsOf(L"LButtonDown");
  ASSERT_EQ(1u, heard.size());
  EXPECT_EQ((std::vector<std::wstring>{L"I:0", L"I:1", L"I:320", L"I:160"}), heard[0].args);
  s->Release();
}

// The form object of a form window the plug-in made.
Qz_MainForm* FormOf(HWND formWindow) {
  Qz_FormWin32* w = static_cast<Qz_FormWin32*>(CWnd::FromHandlePermanent(formWindow));
  return w ? static_cast<Qz_MainForm*>(w->GetForm()) : nullptr;
}

void SendMiddleButton(bool down) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
  SendInput(1, &in, sizeof in);
  Sleep(5);
}

// The user's middle button, through the plug-in's hook, reaches the form's
// mouse events with the button "1" and the point in the form; while a
// transfer holds the mouse it does not.
TEST_F(PluginTest, TheMiddleButtonReachesTheFormsMouseEvents) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  HWND mouse = EditWithText(form, L"mouse");
  ASSERT_TRUE(mouse);
  SetForegroundWindow(host.Frame());
  vqtest::PumpFor(100);
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(form, POINT{320, 160}));
  SendMiddleButton(true);
  SendMiddleButton(false);
  const std::wstring heard = L"mouse d1:320,160 u1:320,160";
  EXPECT_TRUE(vqtest::PumpUntil([&] { return TextOf(mouse) == heard; }, 3000)) << Narrow(TextOf(mouse));

  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  g->SetState(g->GetState() | QZ_STATE_COMM_WAIT);
  g->GetEventHandler()->OnSetCapture(1);
  SendMiddleButton(true);
  SendMiddleButton(false);
  vqtest::PumpFor(300);
  g->GetEventHandler()->OnSetCapture(0);
  g->SetState(g->GetState() & ~(DWORD)QZ_STATE_COMM_WAIT);
  EXPECT_EQ(heard, TextOf(mouse));
  s->Release();
}

// Records the moves a window is told of, and asks the page's object (when
// given) to tell of a move again meanwhile.
struct MoveRecorder {
  static MoveRecorder*& Current() {
    static MoveRecorder* current = nullptr;
    return current;
  }
  MoveRecorder(HWND w, nsIVelquinXPlugin* s) : hwnd(w), peer(s), nested(0) {
    Current() = this;
    old = (WNDPROC)SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)Proc);
  }
  ~MoveRecorder() {
    if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)old);
    Current() = nullptr;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    MoveRecorder* r = Current();
    if (m == WM_MOVE) {
      r->moves.push_back({(short)LOWORD(lp), (short)HIWORD(lp)});
      if (r->peer) r->nested = r->peer->NotifyMove();
    }
    return CallWindowProcW(r->old, w, m, wp, lp);
  }
  HWND hwnd;
  nsIVelquinXPlugin* peer;
  WNDPROC old;
  uint32_t nested;
  std::vector<std::vector<LONG>> moves;
};

// The page telling the plug-in that the element moved: the form window
// hears of the plug-in window's screen place and the application keeps
// its rectangle; a move told while one is being told, or while the page
// hears of a new form size, is not told again.
TEST_F(PluginTest, NotifyMoveTellsTheFormWindowAndTheApplicationWhereThePluginIs) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g);
  MoveRecorder recorder(form, s);
  uint32_t inFormSize = 1;
  host.On(L"FormSize", [&](VARIANT*, uint32_t) { inFormSize = s->NotifyMove(); });
  const RECT kept = g->GetWindowRect();
  ASSERT_EQ(NPERR_NO_ERROR, host.SetWindow(e, RECT{40, 30, 640, 430}));
  EXPECT_EQ(VQ_NS_OK, inFormSize);
  EXPECT_TRUE(recorder.moves.empty());
  const RECT unchanged = g->GetWindowRect();
  EXPECT_TRUE(EqualRect(&kept, &unchanged));

  ASSERT_EQ(VQ_NS_OK, s->NotifyMove());
  RECT place;
  GetWindowRect(e->hwnd, &place);
  EXPECT_EQ((std::vector<std::vector<LONG>>{{place.left, place.top}}), recorder.moves);
  EXPECT_EQ(VQ_NS_OK, recorder.nested);
  RECT told = g->GetWindowRect();
  EXPECT_EQ((std::vector<LONG>{place.left, place.top, place.right, place.bottom}),
            (std::vector<LONG>{told.left, told.top, told.right, told.bottom}));
  s->Release();
}

// The page's text for the form reaches the platform's form as UTF-16
// (the page's texts are of the system's code page).
TEST_F(PluginTest, SetFormTextGivesTheFormThePagesText) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  Qz_MainForm* f = FormOf(form);
  ASSERT_TRUE(f);
  EXPECT_EQ(VQ_NS_OK, s->SetFormText("Caf\xe9 1"));
  EXPECT_STREQ(L"Caf\u00e9 1", f->GetFormText().GetString());
  EXPECT_EQ(VQ_NS_OK, s->SetFormText(""));
  EXPECT_STREQ(L"", f->GetFormText().GetString());
  s->Release();
}

// The page laying the element out anew (as a browser does when its window
// is made smaller): a form that keeps its size (the default) stays as it
// is; otherwise it is fitted to the element and hears its new size.
TEST_F(PluginTest, ThePageResizingTheElementResizesTheFormUnlessItKeepsItsSize) {
  struct Case {
    int keep;
    const wchar_t* heard;
    int width, height;
  } cases[] = {{1, L"-", 600, 400}, {0, L"400x300", 400, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    host.calls.clear();
    NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
    nsIVelquinXPlugin* s = host.Scriptable(e);
    HWND form = StartFormText(host, e, s, kHearingForm);
    ASSERT_TRUE(form);
    HWND edit = EditWithText(form, L"-");
    ASSERT_TRUE(edit);
    s->SetKeepFormSize(c.keep);
    ASSERT_EQ(NPERR_NO_ERROR, host.SetWindow(e, RECT{10, 10, 410, 310}));
    vqtest::PumpFor(50);
    EXPECT_EQ(c.heard, TextOf(edit));
    RECT r;
    GetClientRect(form, &r);
    EXPECT_EQ(c.width, r.right);
    EXPECT_EQ(c.height, r.bottom);
    int32_t w = 0;
    s->GetFormWidth(&w);
    EXPECT_EQ(c.width, w);
    s->Release();
    host.Destroy(e);
  }
}

// The page's context is the form itself while nothing else was named: its
// key, its icon, and a reload that builds it again from its file.
TEST_F(PluginTest, ThePagesContextIsTheFormUntilAnotherIsNamed) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  HWND form = StartFormText(host, e, s, kHearingForm);
  ASSERT_TRUE(form);
  char* text = nullptr;
  ASSERT_EQ(VQ_NS_OK, s->GetContextByteText(&text));
  EXPECT_EQ(L"sized", PageText(text));
  ASSERT_EQ(VQ_NS_OK, s->GetIcon(&text));
  EXPECT_EQ(L"res\\app.ico", PageText(text));
  HWND click = EditWithText(form, L"click");
  ASSERT_TRUE(click);
  SetWindowTextW(click, L"changed");
  host.calls.clear();
  ASSERT_EQ(VQ_NS_OK, s->ReloadContext());
  ASSERT_TRUE(vqtest::PumpUntil([&] { return !host.CallsOf(L"LoadCompleted").empty(); }, 8000));
  EXPECT_EQ(L"S:sized", host.CallsOf(L"LoadCompleted")[0].args[2]);
  EXPECT_TRUE(EditWithText(form, L"click"));
  EXPECT_FALSE(EditWithText(form, L"changed"));
  s->Release();
}

TEST_F(PluginTest, AnElementWithoutIdGetsNoEvents) {
  host.On(L"FormSize");
  host.NewEmbed(L"", true);
  host.NewEmbed(L"<none>", true);
  EXPECT_TRUE(host.CallsOf(L"FormSize").empty());
  host.NewEmbed(L"x", true);
  EXPECT_EQ(1u, host.CallsOf(L"FormSize").size());
}

TEST_F(PluginTest, ClosingAndBeforeCloseAnswerByEventResultAndTheBoolean) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  int32_t n = 0;
  s->GetForm(&n);
  ASSERT_EQ(1, n);
  struct Case {
    const wchar_t* event;
    int how;  // 0 EventResult 0, 1 the boolean false, 2 nothing
    int32_t answer;
  } cases[] = {{L"BeforeClose", 0, 0}, {L"BeforeClose", 1, 0}, {L"Closing", 0, 0},
               {L"Closing", 1, 0},     {L"BeforeClose", 2, 1}};
  for (const Case& c : cases) {
    host.m_handlers.clear();
    host.calls.clear();
    host.On(c.event, [&](VARIANT* args, uint32_t count) {
      ASSERT_EQ(1u, count);
      ASSERT_EQ(VT_BOOL | VT_BYREF, args[0].vt);
      EXPECT_EQ(VARIANT_TRUE, *args[0].pboolVal);
      if (c.how == 0) s->SetEventResult(0);
      if (c.how == 1) *args[0].pboolVal = VARIANT_FALSE;
    });
    int32_t closed = -5;
    s->CloseForm(&closed);
    EXPECT_EQ(c.answer, closed) << c.event << " " << c.how;
    EXPECT_EQ(1u, host.CallsOf(c.event).size());
  }
  s->Release();
}

// Counts what reaches a window of the form.
struct Counter {
  static std::map<HWND, Counter*>& All() {
    static std::map<HWND, Counter*> all;
    return all;
  }
  explicit Counter(HWND w) : hwnd(w) {
    All()[w] = this;
    old = (WNDPROC)SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)Proc);
  }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    Counter* c = All()[w];
    if (m == WM_KEYDOWN) c->keys.push_back((int)wp);
    if (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED) c->commands.push_back(LOWORD(wp));
    return CallWindowProcW(c->old, w, m, wp, lp);
  }
  HWND hwnd;
  WNDPROC old;
  std::vector<int> keys;
  std::vector<int> commands;
};

TEST_F(PluginTest, KeysOfTheFormGoThroughThePreTranslation) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  host.On(L"LoadCompleted");
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        for (const PageCall& c : host.CallsOf(L"LoadCompleted"))
          if (c.args.size() == 4 && c.args[1] == L"S:OrvanForm") return true;
        return false;
      },
      8000));
  HWND form = GetWindow(e->hwnd, GW_CHILD);
  ASSERT_TRUE(form);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  // The fixture form's own buttons run its script (an alert): they are
  // hidden, so that the test's buttons are the form's buttons.
  EnumChildWindows(form, [](HWND c, LPARAM) { ShowWindow(c, SW_HIDE); return TRUE; }, 0);
  // The test's controls stand in a panel of their own on the form, so
  // their commands do not reach the form's components.
  Counter panel(CreateWindowExW(0, L"VqNpHostPage", L"", WS_CHILD | WS_VISIBLE, 380, 180, 200, 220, form, nullptr,
                                inst, nullptr));
  auto child = [&](const wchar_t* cls, DWORD style, int id, int y) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 10, y, 150, 40, panel.hwnd, (HMENU)(INT_PTR)id, inst,
                           nullptr);
  };
  Counter edit(child(L"EDIT", ES_AUTOHSCROLL | WS_BORDER, 901, 0));
  Counter memo(child(L"EDIT", ES_MULTILINE | ES_WANTRETURN | WS_BORDER, 902, 50));
  child(L"BUTTON", BS_DEFPUSHBUTTON, 903, 100);
  child(L"BUTTON", BS_PUSHBUTTON, IDCANCEL, 150);
  SetFocus(edit.hwnd);
  auto post = [&](HWND w, UINT vk) {
    PostMessageW(w, WM_KEYDOWN, vk, 1);
    vqtest::PumpFor(150);
  };
  // Enter in a plain edit clicks the default button.
  post(edit.hwnd, VK_RETURN);
  EXPECT_EQ(std::vector<int>{903}, panel.commands);
  // In a control that wants every key it reaches the control alone.
  post(memo.hwnd, VK_RETURN);
  EXPECT_EQ(std::vector<int>{903}, panel.commands);
  EXPECT_EQ(std::vector<int>{VK_RETURN}, memo.keys);
  // Esc clicks the cancel button.
  post(edit.hwnd, VK_ESCAPE);
  EXPECT_EQ((std::vector<int>{903, IDCANCEL}), panel.commands);
  // While a transfer holds the mouse, keys are dropped.
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  edit.keys.clear();
  g->SetState(g->GetState() | 1);
  g->GetEventHandler()->OnSetCapture(1);
  EXPECT_EQ(form, GetCapture());
  post(edit.hwnd, 'A');
  post(edit.hwnd, VK_RETURN);
  EXPECT_TRUE(edit.keys.empty());
  EXPECT_EQ((std::vector<int>{903, IDCANCEL}), panel.commands);
  g->GetEventHandler()->OnSetCapture(0);
  g->SetState(g->GetState() & ~1u);
  post(edit.hwnd, 'A');
  EXPECT_EQ(std::vector<int>{'A'}, edit.keys);
  s->Release();
}

// Esc asks the form's error event first (the code 0x83B01301 and its
// text), then the application's. Unless a handler takes it (answers
// non-zero) it stops the transfers and reaches the form's cancel button;
// a handler that takes it during a transfer that holds the mouse keeps
// the Esc from the form.
TEST_F(PluginTest, EscAsksTheFormsErrorEventBeforeItStopsTheTransfers) {
  struct Case {
    const char* answer;  // the form's handler's
    bool busy, cancelled;
  } cases[] = {{"return 0", false, true}, {"return 1", false, true}, {"return 0", true, true},
               {"return 1", true, false}, {"return -1", true, false}};
  HINSTANCE inst = GetModuleHandleW(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.busy));
    host.calls.clear();
    NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
    nsIVelquinXPlugin* s = host.Scriptable(e);
    std::string text = kHearingForm;
    text.replace(text.find("return 0; // taken"), 8, c.answer);
    HWND form = StartFormText(host, e, s, text.c_str());
    ASSERT_TRUE(form);
    HWND error = EditWithText(form, L"error");
    ASSERT_TRUE(error);
    Counter panel(CreateWindowExW(0, L"VqNpHostPage", L"", WS_CHILD | WS_VISIBLE, 380, 180, 200, 120, form, nullptr,
                                  inst, nullptr));
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 0, 150, 30, panel.hwnd,
                                (HMENU)(INT_PTR)901, inst, nullptr);
    CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 150, 30, panel.hwnd,
                    (HMENU)(INT_PTR)IDCANCEL, inst, nullptr);
    SetForegroundWindow(host.Frame());
    SetFocus(edit);
    vqtest::PumpFor(50);
    Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
    ASSERT_TRUE(g && g->GetEventHandler());
    if (c.busy) {
      g->SetState(g->GetState() | QZ_STATE_COMM_WAIT);
      g->GetEventHandler()->OnSetCapture(1);
    }
    vqtest::SendKey(VK_ESCAPE);
    vqtest::PumpFor(200);
    if (c.busy) {
      g->GetEventHandler()->OnSetCapture(0);
      g->SetState(g->GetState() & ~(DWORD)QZ_STATE_COMM_WAIT);
    }
    EXPECT_EQ(L"-2085612799 Transaction이 Esc Key에 의해 중단됩니다.", TextOf(error));
    EXPECT_EQ(c.cancelled ? std::vector<int>{IDCANCEL} : std::vector<int>{}, panel.commands);
    s->Release();
    host.Destroy(e);
    Counter::All().erase(panel.hwnd);
  }
}

HWND FindPopup() {
  return FindWindowW(L"VqPlatformDialog", nullptr);
}

TEST_F(PluginTest, DialogRequestsGoToThePageFirstThenToWindowsOfTheirOwn) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  host.On(L"LoadCompleted");
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  std::wstring formPath;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        for (const PageCall& c : host.CallsOf(L"LoadCompleted"))
          if (c.args.size() == 4 && c.args[1] == L"S:OrvanForm") formPath = c.args[3].substr(2);
        return !formPath.empty();
      },
      8000));
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  Qz_PlatformEventHandler* handler = g->GetEventHandler();
  ASSERT_TRUE(handler);
  Qz_DialogRequest request;
  request.url.Set(formPath.c_str());
  request.options.Set(L"title=false,width=300,height=200,winlevel=2");
  request.x = request.y = 20;
  request.width = request.height = -1;

  // A page that takes the request over: no window.
  host.On(L"Dialog", [&](VARIANT* args, uint32_t count) {
    ASSERT_EQ(10u, count);
    *args[8].pboolVal = VARIANT_TRUE;
    *args[9].plVal = 42;
  });
  EXPECT_EQ(0, handler->OnModelessDialog(&request));
  EXPECT_EQ(nullptr, FindPopup());
  EXPECT_EQ(42, request.result.ToInteger());
  std::vector<PageCall> asked = host.CallsOf(L"Dialog");
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ((std::vector<std::wstring>{L"I:0", L"S:" + formPath, L"S:", L"S:title=false,width=300,height=200,winlevel=2",
                                       L"I:20", L"I:20", L"I:-1", L"I:-1", L"&B:0", L"&I:0"}),
            asked[0].args);

  // Without the page: a window of its own, sized and levelled by the options.
  host.On(L"Dialog");
  EXPECT_EQ(0, handler->OnModelessDialog(&request));
  HWND popup = FindPopup();
  ASSERT_TRUE(popup);
  EXPECT_NE((LONG)WS_CAPTION, GetWindowLongW(popup, GWL_STYLE) & WS_CAPTION);
  EXPECT_TRUE(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT client;
  GetClientRect(popup, &client);
  EXPECT_EQ(300, client.right);
  EXPECT_EQ(200, client.bottom);
  POINT inside = vqtest::ClientToScreenPt(popup, {150, 100});
  EXPECT_EQ(HTCAPTION, SendMessageW(popup, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)));
  vqtest::PumpFor(300);
  EXPECT_TRUE(GetWindow(popup, GW_CHILD));  // the form inside it
  vqtest::CaptureWindowPng(popup, L"tests\\browserplugin_popup.png");
  SendMessageW(popup, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(popup));

  // Modal: the nested loop ends with the window; "Session=false" answers "True".
  request.options.Set(L"closeflag=0,Session=false");
  bool greyed = false;
  vqtest::CallWhenShown(FindPopup, [&](HWND w) {
    if (!w) return;
    greyed = (GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
    PostMessageW(w, WM_CLOSE, 0, 0);
  });
  handler->OnModalDialog(&request);
  EXPECT_TRUE(greyed);
  EXPECT_STREQ(L"True", request.result.ToString().GetString());
  EXPECT_EQ(nullptr, FindPopup());

  // Modeless windows left open go with the main form.
  request.options.Set(L"width=200,height=100");
  EXPECT_EQ(0, handler->OnModelessDialog(&request));
  ASSERT_TRUE(FindPopup());
  host.Destroy(e);
  EXPECT_EQ(nullptr, FindPopup());
  s->Release();
}

// The application's request for the hearing form as a modeless pop-up
// window at (at, at) with the given options; the handler's answer.
int OpenHearingPopup(Qz_PlatformGlobal* g, const wchar_t* options, int at) {
  Qz_DialogRequest request;
  request.url.Set(HearingFormFile().c_str());
  request.options.Set(options);
  request.x = request.y = at;
  request.width = request.height = -1;
  return g->GetEventHandler()->OnModelessDialog(&request);
}

// A window of its own without a caption follows the user's mouse when
// its form is dragged, and a press let go where it began is the form's
// click.
TEST_F(PluginTest, ACaptionlessPopupIsDraggedByItsFormAndAPressInPlaceIsAClick) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(StartFormText(host, e, s, kHearingForm));
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  ASSERT_EQ(0, OpenHearingPopup(g, L"title=false,width=300,height=200", 100));
  HWND popup = FindPopup();
  ASSERT_TRUE(popup);
  HWND form = nullptr, click = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        form = GetWindow(popup, GW_CHILD);
        return form && (click = EditWithText(form, L"click")) != nullptr;
      },
      8000));
  SetForegroundWindow(popup);
  vqtest::PumpFor(200);
  struct Case {
    POINT by;  // the drag's way (none: a click)
    const wchar_t* clicked;
  } cases[] = {{{40, 30}, L"click"}, {{-25, 20}, L"click"}, {{0, 0}, L"click 250,150"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.by.x) + "," + std::to_string(c.by.y));
    SetWindowTextW(click, L"click");
    RECT before;
    GetWindowRect(popup, &before);
    POINT from = vqtest::ClientToScreenPt(form, POINT{250, 150});
    if (c.by.x || c.by.y) vqtest::SendDrag(from, POINT{from.x + c.by.x, from.y + c.by.y});
    else vqtest::SendClick(from);
    vqtest::PumpUntil(
        [&] {
          RECT now;
          GetWindowRect(popup, &now);
          return now.left != before.left || TextOf(click) != L"click";
        },
        3000);
    vqtest::PumpFor(200);
    RECT after;
    GetWindowRect(popup, &after);
    EXPECT_EQ((std::vector<LONG>{before.left + c.by.x, before.top + c.by.y}), (std::vector<LONG>{after.left, after.top}));
    EXPECT_EQ(c.clicked, TextOf(click));
  }
  vqtest::CaptureWindowPng(popup, L"tests\\browserplugin_popup_dragged.png");
  SendMessageW(popup, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(popup));
  s->Release();
}

// A pop-up window's form has the main form's pre-translation for the
// user's keys and mouse: Enter clicks its default button, Esc asks its error event and clicks its
// cancel button, the user's middle button reaches its mouse events, and
// keys are dropped while a transfer holds the mouse for the window.
TEST_F(PluginTest, APopupsFormHasTheKeysAndTheMiddleButtonOfTheMainForm) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(StartFormText(host, e, s, kHearingForm));
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  ASSERT_EQ(0, OpenHearingPopup(g, L"width=600,height=400", 60));
  HWND popup = FindPopup();
  ASSERT_TRUE(popup);
  HWND form = nullptr, mouse = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        form = GetWindow(popup, GW_CHILD);
        return form && (mouse = EditWithText(form, L"mouse")) != nullptr;
      },
      8000));
  HWND error = EditWithText(form, L"error");
  ASSERT_TRUE(error);
  SetForegroundWindow(popup);
  vqtest::PumpFor(200);
  vqtest::SendMouseMove(vqtest::ClientToScreenPt(form, POINT{320, 160}));
  SendMiddleButton(true);
  SendMiddleButton(false);
  EXPECT_TRUE(vqtest::PumpUntil([&] { return TextOf(mouse) == L"mouse d1:320,160 u1:320,160"; }, 3000))
      << Narrow(TextOf(mouse));

  HINSTANCE inst = GetModuleHandleW(nullptr);
  Counter panel(CreateWindowExW(0, L"VqNpHostPage", L"", WS_CHILD | WS_VISIBLE, 380, 180, 200, 160, form, nullptr, inst,
                                nullptr));
  Counter edit(CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 0, 150, 30, panel.hwnd,
                               (HMENU)(INT_PTR)901, inst, nullptr));
  CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 50, 150, 30, panel.hwnd,
                  (HMENU)(INT_PTR)903, inst, nullptr);
  CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 100, 150, 30, panel.hwnd,
                  (HMENU)(INT_PTR)IDCANCEL, inst, nullptr);
  SetFocus(edit.hwnd);
  auto post = [&](UINT vk) {
    vqtest::SendKey((WORD)vk);
    vqtest::PumpFor(200);
  };
  post(VK_RETURN);
  EXPECT_EQ(std::vector<int>{903}, panel.commands);
  post(VK_ESCAPE);
  EXPECT_EQ((std::vector<int>{903, IDCANCEL}), panel.commands);
  EXPECT_EQ(L"-2085612799 Transaction이 Esc Key에 의해 중단됩니다.", TextOf(error));
  Qz_MainForm* popupForm = FormOf(form);
  ASSERT_TRUE(popupForm);
  Qz_PlatformEventHandler* handler = popupForm->GetEventHandler();  // the pop-up window
  ASSERT_TRUE(handler);
  edit.keys.clear();
  g->SetState(g->GetState() | QZ_STATE_COMM_WAIT);
  handler->OnSetCapture(1);
  EXPECT_EQ(popup, GetCapture());
  post('A');
  post(VK_RETURN);
  handler->OnSetCapture(0);
  g->SetState(g->GetState() & ~(DWORD)QZ_STATE_COMM_WAIT);
  EXPECT_TRUE(edit.keys.empty());
  EXPECT_EQ((std::vector<int>{903, IDCANCEL}), panel.commands);
  post('A');
  EXPECT_EQ(std::vector<int>{'A'}, edit.keys);
  SendMessageW(popup, WM_CLOSE, 0, 0);
  Counter::All().erase(panel.hwnd);
  Counter::All().erase(edit.hwnd);
  s->Release();
}

// The global started again as it stands, in the mode given (0 run time,
// 1 development).
void InitGlobalInMode(Qz_PlatformGlobal* g, int mode) {
  ASSERT_EQ(0, g->Init(g->GetAppKey(), g->GetCacheMng()->GetCacheFolder(), g->GetScriptFolder(),
                       g->GetComponentFolder(), g->GetStartUrl(), g->GetRetry(), g->GetTimeout(), g->GetLayout(),
                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), mode));
}

// The plug-in runs its application at run time: F3 and F4 reach a pop-up
// window's focused edit. With the platform in development mode they are
// dropped and F5 loads the form again; the letters r, s and t reach the
// edit unchanged.
TEST_F(PluginTest, APopupDropsF3AndF4AndReloadsOnF5OnlyInDevelopmentMode) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(StartFormText(host, e, s, kHearingForm));
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  ASSERT_EQ(0, OpenHearingPopup(g, L"width=600,height=400", 60));
  HWND popup = FindPopup();
  ASSERT_TRUE(popup);
  HWND form = nullptr, mouse = nullptr;
  ASSERT_TRUE(vqtest::PumpUntil(
      [&] {
        form = GetWindow(popup, GW_CHILD);
        return form && (mouse = EditWithText(form, L"mouse")) != nullptr;
      },
      8000));
  SetForegroundWindow(popup);
  vqtest::PumpFor(200);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  Counter edit(CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 380, 200, 150, 30, form,
                               (HMENU)(INT_PTR)901, inst, nullptr));
  auto type = [&](std::initializer_list<WORD> keys) {
    SetFocus(edit.hwnd);
    for (WORD vk : keys) {
      vqtest::SendKey(vk);
      vqtest::PumpFor(100);
    }
  };
  // As the plug-in started it: the keys are the form's.
  type({(WORD)VK_F3, (WORD)VK_F4});
  EXPECT_EQ((std::vector<int>{VK_F3, VK_F4}), edit.keys) << "run time";
  edit.keys.clear();

  InitGlobalInMode(g, 1);
  type({(WORD)'R', (WORD)'S', (WORD)'T', (WORD)VK_F3, (WORD)VK_F4});
  EXPECT_EQ((std::vector<int>{'R', 'S', 'T'}), edit.keys) << "development mode";
  SetWindowTextW(mouse, L"changed");
  type({(WORD)VK_F5});
  EXPECT_TRUE(vqtest::PumpUntil(
      [&] {
        HWND now = GetWindow(popup, GW_CHILD);
        return now && EditWithText(now, L"mouse") != nullptr;
      },
      8000))
      << "F5 loads the form again";
  EXPECT_EQ((std::vector<int>{'R', 'S', 'T'}), edit.keys);
  InitGlobalInMode(g, 0);
  SendMessageW(popup, WM_CLOSE, 0, 0);
  Counter::All().erase(edit.hwnd);
  s->Release();
}

// A pop-up window's form window hears of its screen place when the
// window moves; when the window's size changes, the form window is
// fitted to it and the application keeps the window's rectangle.
TEST_F(PluginTest, APopupsFormWindowHearsOfItsPlaceAndTheApplicationOfTheWindowsRectangle) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  ASSERT_TRUE(StartFormText(host, e, s, kHearingForm));
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  ASSERT_EQ(0, OpenHearingPopup(g, L"width=300,height=200,resize=1", 60));
  HWND popup = FindPopup();
  ASSERT_TRUE(popup);
  HWND form = GetWindow(popup, GW_CHILD);
  ASSERT_TRUE(form);
  MoveRecorder recorder(form, nullptr);
  RECT was;
  GetWindowRect(popup, &was);
  SetWindowPos(popup, nullptr, was.left, was.top, was.right - was.left + 80, was.bottom - was.top + 40,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT sized, client, formClient;
  GetWindowRect(popup, &sized);
  GetClientRect(popup, &client);
  GetClientRect(form, &formClient);
  EXPECT_EQ((std::vector<LONG>{client.right, client.bottom}), (std::vector<LONG>{formClient.right, formClient.bottom}));
  RECT told = g->GetWindowRect();
  EXPECT_EQ((std::vector<LONG>{sized.left, sized.top, sized.right, sized.bottom}),
            (std::vector<LONG>{told.left, told.top, told.right, told.bottom}));
  recorder.moves.clear();
  SetWindowPos(popup, nullptr, sized.left + 30, sized.top + 20, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  POINT at = vqtest::ClientToScreenPt(form, POINT{0, 0});
  ASSERT_FALSE(recorder.moves.empty());
  EXPECT_EQ((std::vector<LONG>{at.x, at.y}), recorder.moves.back());
  told = g->GetWindowRect();
  EXPECT_EQ((std::vector<LONG>{sized.left, sized.top}), (std::vector<LONG>{told.left, told.top}));  // kept
  SendMessageW(popup, WM_CLOSE, 0, 0);
  s->Release();
}

// A member of an automation object by name, with at most one argument.
HRESULT Member(IDispatch* d, const wchar_t* name, VARIANT* out, const VARIANT* arg = nullptr, WORD how = DISPATCH_PROPERTYGET) {
  DISPID id = 0;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  HRESULT hr = d->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
  if (FAILED(hr)) return hr;
  VARIANT a;
  VariantInit(&a);
  if (arg) VariantCopy(&a, const_cast<VARIANT*>(arg));
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {arg ? &a : nullptr, how == DISPATCH_PROPERTYPUT ? &put : nullptr, arg ? 1u : 0u,
                       how == DISPATCH_PROPERTYPUT ? 1u : 0u};
  VariantInit(out);
  hr = d->Invoke(id, IID_NULL, 0, how, &params, out, nullptr, nullptr);
  VariantClear(&a);
  return hr;
}

TEST_F(PluginTest, MenuEventsHandThePageAReadOnlyElement) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(L"<Menu Id=\"m\" Title=\"File\"><Item Id=\"open\"/><Item Id=\"exit\"/></Menu>"));
  Qz_DOMElement* menu = doc.FindTagRecurs(L"Menu");
  ASSERT_TRUE(menu);
  IDispatch* kept = nullptr;
  host.On(L"LoadMenu", [&](VARIANT* args, uint32_t count) {
    ASSERT_EQ(1u, count);
    ASSERT_EQ(VT_DISPATCH, args[0].vt);
    kept = args[0].pdispVal;
    kept->AddRef();
  });
  g->GetEventHandler()->OnLoadMenu(menu, Qz_WString(L""), Qz_WString(L""), Qz_WString(L""));
  doc.LoadXML(L"<Other/>");  // the platform's element goes after the event
  ASSERT_TRUE(kept);
  VARIANT v, arg;
  VariantInit(&arg);
  ASSERT_EQ(S_OK, Member(kept, L"TagName", &v));
  EXPECT_STREQ(L"Menu", v.bstrVal);
  VariantClear(&v);
  Member(kept, L"AttributeCount", &v);
  EXPECT_EQ(2, v.lVal);
  Member(kept, L"ElementCount", &v);
  EXPECT_EQ(2, v.lVal);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"title");
  Member(kept, L"NamedAttribute", &v, &arg);
  EXPECT_STREQ(L"File", v.bstrVal);
  VariantClear(&v);
  VariantClear(&arg);
  arg.vt = VT_I4;
  arg.lVal = 5;
  Member(kept, L"Attribute", &v, &arg);
  EXPECT_STREQ(L"", v.bstrVal);
  VariantClear(&v);
  Member(kept, L"Element", &v, &arg);
  EXPECT_EQ(VT_DISPATCH, v.vt);
  EXPECT_EQ(nullptr, v.pdispVal);
  arg.lVal = 1;
  Member(kept, L"Element", &v, &arg);
  ASSERT_TRUE(v.pdispVal);
  VARIANT id;
  VariantInit(&id);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"Id");
  Member(v.pdispVal, L"NamedAttribute", &id, &arg);
  EXPECT_STREQ(L"exit", id.bstrVal);
  VariantClear(&id);
  VariantClear(&v);
  EXPECT_EQ((HRESULT)0x800A017C, Member(kept, L"TagName", &v, &arg, DISPATCH_PROPERTYPUT));
  VariantClear(&arg);
  kept->Release();
  s->Release();
}

TEST_F(PluginTest, ARestartedInstanceIsListedOnceAndLeavesNoHandlerBehind) {
  Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
  NpTestHost::Embed* a = host.NewEmbed(L"a", true);
  NpTestHost::Embed* b = host.NewEmbed(L"b", true, {20, 20, 300, 300});
  nsIVelquinXPlugin* sa = host.Scriptable(a);
  nsIVelquinXPlugin* sb = host.Scriptable(b);
  sa->SetStartXML(Narrow(FixtureStartXml()).c_str());
  sb->SetStartXML(Narrow(FixtureStartXml()).c_str());
  sa->Start();
  sb->Start();
  Qz_PlatformEventHandler* handlerB = mng->GetEventHandler();
  sb->Start();  // a restart
  sb->Start();
  Qz_PlatformGlobal* g = mng->FindPlatformGlobal(FixtureStartXml().c_str());
  EXPECT_EQ(handlerB, g->GetEventHandler());
  host.Destroy(b);
  // The instance left (a) is the handler now; b is nowhere any more.
  Qz_PlatformEventHandler* handlerA = mng->GetEventHandler();
  EXPECT_NE(handlerB, handlerA);
  EXPECT_NE(nullptr, handlerA);
  EXPECT_EQ(handlerA, g->GetEventHandler());
  host.Destroy(a);
  EXPECT_EQ(nullptr, mng->GetEventHandler());
  EXPECT_NE(handlerA, g->GetEventHandler());
  EXPECT_NE(handlerB, g->GetEventHandler());
  sa->Release();
  sb->Release();
}

TEST_F(PluginTest, FormSizeComesOncePerMoveEvenWhenThePageMovesAgain) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  host.calls.clear();
  int depth = 0;
  host.On(L"FormSize", [&](VARIANT*, uint32_t) {
    if (depth++ == 0) host.SetWindow(e, {10, 10, 310, 210});  // the page's handler resizes the plug-in
  });
  host.SetWindow(e, {10, 10, 410, 310});
  std::vector<PageCall> sizes = host.CallsOf(L"FormSize");
  ASSERT_EQ(1u, sizes.size());
  EXPECT_EQ((std::vector<std::wstring>{L"O:", L"I:400", L"I:300"}), sizes[0].args);
  RECT r;
  GetClientRect(e->hwnd, &r);
  EXPECT_EQ(400, r.right);  // the outer move comes last
}

TEST_F(PluginTest, AlertTextsAreCutAt4096) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  Qz_PlatformGlobal* g = GetPlatformGlobalMng()->FindPlatformGlobal(FixtureStartXml().c_str());
  ASSERT_TRUE(g && g->GetEventHandler());
  for (size_t length : {(size_t)4096, (size_t)4097}) {
    std::wstring shown;
    vqtest::CallWhenShown([] { return FindWindowW(L"#32770", nullptr); }, [&](HWND box) {
      if (!box) return;
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::wstring text(GetWindowTextLengthW(c) + 1, L'\0');
        text.resize(GetWindowTextW(c, &text[0], (int)text.size()));
        if (text.size() > shown.size()) shown = text;
      }
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    g->GetEventHandler()->OnAlert(Qz_WString(std::wstring(length, L'x').c_str()));
    std::wstring expected = std::wstring(4096, L'x') + (length > 4096 ? L"..." : L"");
    EXPECT_EQ(expected.size(), shown.size()) << length;
    EXPECT_TRUE(expected == shown) << length;
  }
  s->Release();
}

TEST_F(PluginTest, ThePluginsFolderGoesInFrontOfPathOnce) {
  NpTestHost::Embed* e = host.NewEmbed(L"vq", true);
  nsIVelquinXPlugin* s = host.Scriptable(e);
  s->SetStartXML(Narrow(FixtureStartXml()).c_str());
  s->Start();
  s->Start();
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(GetModuleHandleW(L"npVelquinX320U.dll"), module, MAX_PATH);
  std::wstring folder(module);
  folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
  wchar_t path[32768];
  GetEnvironmentVariableW(L"PATH", path, 32768);
  std::wstring p(path);
  EXPECT_EQ(0u, p.find(folder));
  EXPECT_EQ(std::wstring::npos, p.find(folder, 1));
  s->Release();
}

// Nothing here is signed: a module of this machine with an allowed name
// stays staged because its signature is missing, as does everything the
// name and image checks refuse; the user's list is not read at all.
TEST_F(PluginTest, OnlyTrustedSignedStagedModulesOfTheInstallationAreMoved) {
  host.NewEmbed(L"vq", true);  // the first window of the process prepares it
  std::wstring stage = TempFolder(L"vqstage");
  struct Case {
    const wchar_t* staged;
    const char* content;  // what stays in the staging folder
  } cases[] = {
      {L"_QzHttpLib320U.dll", "MZ"},          // an x64 DLL, but unsigned
      {L"_QzBaseLib320U.dll", "MZ but no module"},
      {L"_QzClassLib320U.dll", "MZ"},         // named only by the user's list
      {L"_evil.dll", "planted"},
      {L"b.dll", "not staged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.staged));
    EXPECT_EQ(c.content, ReadFileText(stage + c.staged).substr(0, strlen(c.content)));
    std::wstring name = c.staged[0] == L'_' ? c.staged + 1 : c.staged;
    EXPECT_EQ("(none)", ReadFileText(SystemFolder() + name));
  }
  EXPECT_EQ(L"", ListValue(HKEY_LOCAL_MACHINE, kMachineKey));
  EXPECT_EQ(kPlantedList, ListValue(HKEY_CURRENT_USER, kRuntimeKey));
}

std::string FileBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(none)";
  std::string bytes(GetFileSize(h, nullptr), '\0');
  DWORD n = 0;
  if (!bytes.empty()) ReadFile(h, &bytes[0], (DWORD)bytes.size(), &n, nullptr);
  CloseHandle(h);
  return bytes.substr(0, n);
}

// A staged module takes the place of an installed one only when its
// signature verifies and its signer is the installed module's; a module
// with nothing installed yet must be signed by this plug-in's own signer
// (the plug-in built here is unsigned). Signed by signers of the tests.
TEST(PluginStaging, AStagedModuleMustBeSignedByTheSignerOfTheModuleItReplaces) {
  const std::wstring signing = ProgramFolder() + L"tests\\signing\\";
  if (GetFileAttributesW((signing + L"a_staged.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no signed modules (openssl and osslsigncode make them)";
  HMODULE m = LoadLibraryW(L"npVelquinX320U.dll");
  ASSERT_TRUE(m);
  typedef int(NP_CALL * MoveFunc)(const wchar_t*, const wchar_t*);
  MoveFunc move = (MoveFunc)GetProcAddress(m, "VqPluginMoveStagedFile");
  ASSERT_TRUE(move);
  struct Case {
    const char* name;
    const wchar_t* staged;
    const wchar_t* installed;  // null: nothing installed yet
    int moved;
  } cases[] = {
      {"the same signer", L"a_staged.dll", L"a_installed.dll", 1},
      {"another signer", L"b_staged.dll", L"a_installed.dll", 0},
      {"changed after signing", L"a_changed.dll", L"a_installed.dll", 0},
      {"unsigned", L"unsigned.dll", L"a_installed.dll", 0},
      {"nothing installed, the plug-in unsigned", L"a_staged.dll", nullptr, 0},
  };
  const std::wstring folder = TempFolder(L"vqsigned");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring source = folder + L"_QzHttpLib320U.dll", dest = folder + L"QzHttpLib320U.dll";
    DeleteFileW(source.c_str());
    DeleteFileW(dest.c_str());
    ASSERT_TRUE(CopyFileW((signing + c.staged).c_str(), source.c_str(), FALSE));
    if (c.installed) {
      ASSERT_TRUE(CopyFileW((signing + c.installed).c_str(), dest.c_str(), FALSE));
    }
    std::string staged = FileBytes(source), installed = FileBytes(dest);
    EXPECT_EQ(c.moved, move(source.c_str(), dest.c_str()));
    EXPECT_EQ(c.moved ? staged : installed, FileBytes(dest));
    EXPECT_EQ(c.moved ? "(none)" : staged, FileBytes(source));
  }
  FreeLibrary(m);
}

// While the plug-in checks a staged module, someone who may write the
// staging folder puts an unsigned module in its place by renaming (a
// write to the file itself is refused while it is checked). What lands
// in the installed module's place is the module that was checked, or
// nothing: never the one put there after the checks began.
TEST(PluginStaging, AModuleSwappedInWhileTheStagedOneIsCheckedIsNotInstalled) {
  const std::wstring signing = ProgramFolder() + L"tests\\signing\\";
  if (GetFileAttributesW((signing + L"a_staged.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no signed modules (openssl and osslsigncode make them)";
  HMODULE m = LoadLibraryW(L"npVelquinX320U.dll");
  ASSERT_TRUE(m);
  typedef int(NP_CALL * MoveFunc)(const wchar_t*, const wchar_t*);
  MoveFunc move = (MoveFunc)GetProcAddress(m, "VqPluginMoveStagedFile");
  ASSERT_TRUE(move);
  const std::wstring folder = TempFolder(L"vqswapped");
  struct Swap {
    std::wstring source, aside, planted;
    volatile LONG stop, swapped;
  } swap = {folder + L"_QzHttpLib320U.dll", folder + L"aside.dll", folder + L"planted.dll", 0, 0};
  const std::wstring dest = folder + L"QzHttpLib320U.dll";
  const std::string unsigned_ = FileBytes(signing + L"unsigned.dll"), signed_ = FileBytes(signing + L"a_staged.dll");
  int installed = 0;
  for (int attempt = 0; attempt < 16 && installed < 8; ++attempt) {
    SCOPED_TRACE(attempt);
    for (const std::wstring& f : {swap.source, swap.aside, swap.planted, dest}) DeleteFileW(f.c_str());
    ASSERT_TRUE(CopyFileW((signing + L"a_staged.dll").c_str(), swap.source.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((signing + L"a_installed.dll").c_str(), dest.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((signing + L"unsigned.dll").c_str(), swap.planted.c_str(), FALSE));
    swap.stop = swap.swapped = 0;
    // Waits until the staged file is open (a write is refused), then
    // renames it aside and the unsigned module into its place.
    HANDLE swapper = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          Swap* s = (Swap*)p;
          bool held = false;
          while (!s->stop && !s->swapped) {
            if (!held) {
              HANDLE h = CreateFileW(s->source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
              if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
              else held = GetLastError() == ERROR_SHARING_VIOLATION;
              continue;
            }
            if (MoveFileExW(s->source.c_str(), s->aside.c_str(), 0)) {
              MoveFileExW(s->planted.c_str(), s->source.c_str(), 0);
              s->swapped = 1;
            }
          }
          return 0;
        },
        &swap, 0, nullptr);
    ASSERT_TRUE(swapper);
    int moved = move(swap.source.c_str(), dest.c_str());
    swap.stop = 1;
    WaitForSingleObject(swapper, 5000);
    CloseHandle(swapper);
    std::string now = FileBytes(dest);
    EXPECT_FALSE(now == unsigned_) << "the module put there after the checks began was installed";
    if (moved) {
      EXPECT_TRUE(now == signed_) << "what was installed is not the checked module";
      ++installed;
    }
  }
  EXPECT_LT(0, installed);
  FreeLibrary(m);
}

}  // namespace
