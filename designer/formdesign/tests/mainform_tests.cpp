// The live form over the fixture project's main form: the objects it
// reports to the object list, the form XML it writes against the golden
// file, and the read errors.
#include "Qz_MultiLineTab.h"

#include "NxdMainForm.h"
#include "formdesign_test_support.h"

#include <qz/QzFile.h>
#include <qz/QzFormWin32.h>
#include <qz/QzProject.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using fdtest::Fixture;
using fdtest::FixtureGlobal;

// Each test gets a fresh form in its own host window. Members are destroyed in reverse order, so
// the form goes before the list and the global object it was given pointers to.
class LiveForm : public ::testing::Test {
 protected:
  // The component folder, the global object and the list are all set before Create. A failed
  // ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override
  {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    GetPlatformGlobalMng()->Init((std::wstring(cwd) + L"\\tests\\testcomp").c_str());
    host = fdtest::MakeHostWindow(L"Live form", 680, 460);
    form.Init(&global, nullptr);
    form.SetCompList(&list);
    ASSERT_EQ(0, form.Create(host, RECT{0, 0, 640, 400}, 100, 0));
  }
  // Undoes SetUp from the inside out: the list is emptied while the form still exists, and the
  // host window, the form's parent, goes last.
  void TearDown() override
  {
    list.RemoveAll();
    form.Destroy();
    DestroyWindow(host);
  }
  // A failed read is only recorded, so the load still runs; callers check the returned result
  // themselves.
  Qz_Result Load(const wchar_t* rel)
  {
    Qz_Buffer bytes;
    EXPECT_LT(0, Qz_File::ReadFile(Fixture(rel).c_str(), bytes));
    return form.LoadFormXml(rel, bytes);
  }
  // With embed 1 the script text goes into the form's CDATA section; with 0 and a scriptFile, the
  // Window element's tml attribute names that file instead.
  std::wstring Save(int embed, const wchar_t* scriptFile = nullptr)
  {
    Qz_Buffer out;
    Qz_Result r = form.SaveFormXml(out, L"function f() {}\r\n", 65001, embed, nullptr, scriptFile);
    EXPECT_EQ(0u, r.GetCode());
    return Qz_WString(out.GetData(), out.GetLength(), 65001).GetString();
  }

  HWND host = nullptr;
  FixtureGlobal global;
  Qz_NxdCompList list;
  Qz_NxdMainForm form;
};

TEST_F(LiveForm, FixtureFormRegistersDepthFirstAndSavesAsTheGoldenFile)
{
  Qz_Result r = Load(L"forms\\main.xml");
  EXPECT_EQ(0u, r.GetCode());
  // Level 3 is the one CacheLevelToText writes as "session".
  EXPECT_EQ(3, form.GetCacheLevel());
  // Button0 occurs twice, so only the full path tells the two apart. Seven of these eleven paths
  // have no "::"; less Shape0, that gives the six counted below.
  const wchar_t* paths[] = {L"Button0", L"Static0",     L"Edit0",      L"Shape0",
                            L"Calendar0", L"Div0",      L"Div0::Static1", L"Div0::Edit1",
                            L"Div0::Div1", L"Div0::Div1::Button0", L"Tab0"};
  for (const wchar_t* p : paths) EXPECT_NE(nullptr, list.FindByPath(p)) << std::string(p, p + wcslen(p));
  // A container's entry comes before its children's.
  EXPECT_LT(list.Find(list.FindByPath(L"Div0")), list.Find(list.FindByPath(L"Div0::Div1::Button0")));
  EXPECT_TRUE(list.FindByPath(L"Shape0")->StyleTwo);
  // All but the drawn Shape0; the Calendar, which the project does not
  // register, through the component template.
  EXPECT_EQ(6, list.CountTopLevelComponents());
  std::wstring saved = Save(1);
  Qz_Buffer golden;
  Qz_File::ReadFile(L"tests\\formdesign_golden\\main.xml", golden);
  std::wstring expected = Qz_WString(golden.GetData(), golden.GetLength(), 65001).GetString();
  // Written only on a mismatch, to be compared with the golden file.
  if (saved != expected) Qz_File::WriteFile(L"tests\\formdesign_main_out.xml", saved.c_str(), -1, 65001);
  EXPECT_TRUE(saved == expected) << "see tests\\formdesign_main_out.xml";
}

TEST_F(LiveForm, WindowPartsFollowTheFormsState)
{
  // A new form: no Cache (level 1), no Variables.
  std::wstring text = Save(0, L"C:\\proj\\main.js");
  EXPECT_EQ(std::wstring::npos, text.find(L"<Cache"));
  EXPECT_EQ(std::wstring::npos, text.find(L"<Variables"));
  EXPECT_EQ(std::wstring::npos, text.find(L"<Script"));
  EXPECT_NE(std::wstring::npos, text.find(L"<Window tml=\"main.js\""));
  // The folder is cut off C:\proj\main.js, but a backslash that starts the name stays.
  EXPECT_NE(std::wstring::npos, Save(0, L"\\main.js").find(L"tml=\"\\main.js\""));
  form.GetSharedVariables()->AddStr(L"vS", L"7");
  text = Save(1);
  EXPECT_NE(std::wstring::npos, text.find(L"<Var Id=\"vS\" Value=\"7\" Type=\"Share\"/>"));
  EXPECT_NE(std::wstring::npos, text.find(L"<![CDATA[function f() {}"));
  EXPECT_EQ(std::wstring::npos, text.find(L"tml="));
  struct {
    int level;
    const wchar_t* text;
  } cache[] = {{0, L"none"}, {1, L""}, {2, L"static"}, {3, L"session"}, {4, L"dynamic"}, {9, L""}};
  for (auto& c : cache) {
    EXPECT_STREQ(c.text, CacheLevelToText(c.level));
    // Levels 1 and 9 both give empty text, so they can't be mapped back.
    if (*c.text) {
      EXPECT_EQ(c.level, CacheTextToLevel(c.text));
    }
  }
  EXPECT_EQ(1, CacheTextToLevel(L"weekly"));
}

TEST_F(LiveForm, TextThatIsNotXmlLeavesTheFormEmpty)
{
  // A good form is loaded first, so the zero count at the end proves that the failed load removed
  // its wrappers.
  ASSERT_EQ(0u, Load(L"forms\\orders.xml").GetCode());
  EXPECT_LT(0, form.GetWrapperList()->Count());
  list.RemoveAll();
  Qz_Buffer junk;
  // 19 is the text's length without its terminating null.
  junk.Set("not a form < at all", 19);
  Qz_Result r = form.LoadFormXml(L"junk.xml", junk);
  // Must be fatal, since the next checks index both messages.
  ASSERT_EQ(2, r.GetCount()) << std::hex << r.GetMsgCode(0);
  EXPECT_EQ(0x83b03001u, r.GetMsgCode(0));
  EXPECT_EQ(0x83b03003u, r.GetMsgCode(1));
  EXPECT_NE(0u, r.GetCode());
  EXPECT_EQ(0, form.GetWrapperList()->Count());
}

}  // namespace
