// Contents-editor service and loader: the service's defaults and basic
// properties, the wrapper without a service, the module naming rule with
// its refusals, and whole runs of the dummy editor (DummyCtse320U.dll).
#include "ce_test_host.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace cetest;

// Checks the editor service and its loader at three levels: a bare QzCeService, a wrapper holding
// nothing, and full runs through EditContents, which loads an editor, feeds it, runs it and frees
// it. The first two need no editor module, while the later tests need the DummyCtse320U and
// FrameTestCtse320U modules in the program folder. EditContents answers a load failure as the
// negated code, otherwise the run's result. Mapped then tells whether a module is still loaded in
// the process.
TEST(ContentsService, DefaultsCodePageAndBaseRun)
{
  QzCeService s;
  EXPECT_EQ(QzGetLocaleCP(), s.GetCodePage());
  EXPECT_EQ(nullptr, s.GetParentWnd());
  EXPECT_EQ(nullptr, s.GetComponentList());
  EXPECT_EQ(nullptr, s.GetComponent());
  // Starts non-empty, so the empty text afterwards proves that GetXml overwrote it.
  Qz_WString xml = L"stale";
  EXPECT_EQ(1, s.GetXml(xml));
  EXPECT_EQ(L"", W(xml));
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, s.Run(nullptr));

  s.SetCodePage(949);
  EXPECT_EQ(949u, s.GetCodePage());
  // 949 is in place first, so that passing 0 has something to undo.
  s.SetCodePage(0);
  EXPECT_EQ(QzGetLocaleCP(), s.GetCodePage());

  EXPECT_EQ(1, s.SetXml(L"<Contents/>"));
  EXPECT_EQ(1, s.GetXml(xml));
  EXPECT_EQ(L"<Contents/>", W(xml));
  EXPECT_EQ(1, s.SetXml(nullptr));
  EXPECT_EQ(L"", W(s.GetXmlText()));
}

TEST(ContentsService, BasicProperties)
{
  QzCeService s;
  EXPECT_EQ(nullptr, s.GetBasicProperty(L"AutoFitGridWidth"));
  EXPECT_EQ(1, s.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 0));   // new, flag clear
  EXPECT_EQ(0, s.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(5), 0));   // kept
  EXPECT_EQ(1, s.GetBasicProperty(L"AutoFitGridWidth")->ToInteger());
  // The lower-case spelling finds the existing entry, so names match without regard to case: the
  // value goes from 1 to 7 and the count stays 1.
  EXPECT_EQ(1, s.SetBasicProperty(L"autofitgridwidth", Qz_Variant(7), 1));   // replaced
  EXPECT_EQ(7, s.GetBasicProperty(L"AutoFitGridWidth")->ToInteger());
  EXPECT_EQ(1, s.GetBasicProperties().GetCount());
  EXPECT_EQ(1, s.SetBasicProperty(L"LocaleCharset", Qz_Variant(L"euc-kr"), 1));
  EXPECT_EQ(L"euc-kr", W(s.GetBasicProperty(L"LocaleCharset")->ToString()));
  // Empty and null names are turned away before the list is searched, even with overwrite set.
  EXPECT_EQ(0, s.SetBasicProperty(L"", Qz_Variant(1), 1));
  EXPECT_EQ(0, s.SetBasicProperty(nullptr, Qz_Variant(1), 1));

  // A copy has the same fields and a list of its own.
  s.SetXml(L"<Contents/>");
  s.SetCodePage(65001);
  QzCeService copy(s);
  EXPECT_EQ(L"<Contents/>", W(copy.GetXmlText()));
  EXPECT_EQ(65001u, copy.GetCodePage());
  // The copy goes to 9 while the source must still read 7, which holds only if the two lists are
  // separate.
  copy.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(9), 1);
  EXPECT_EQ(7, s.GetBasicProperty(L"AutoFitGridWidth")->ToInteger());
  QzCeService assigned;
  // The target starts with no properties, so both values read below must have come through the
  // assignment.
  assigned = copy;
  EXPECT_EQ(9, assigned.GetBasicProperty(L"AutoFitGridWidth")->ToInteger());
  EXPECT_EQ(L"euc-kr", W(assigned.GetBasicProperty(L"LocaleCharset")->ToString()));
}

TEST(ContentsWrapper, WithoutServiceAnswersNoServiceResults)
{
  QzCeSvcWrapper w;
  Qz_WString xml = L"kept";
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, w.Run(nullptr));
  // On 0 the caller's string must stay untouched, unlike the bare service, which overwrites it.
  EXPECT_EQ(0, w.GetXml(xml));
  EXPECT_EQ(L"kept", W(xml));
  EXPECT_EQ(0, w.SetXml(L"<Contents/>"));
  EXPECT_EQ(0u, w.GetCodePage());
  w.SetCodePage(949);
  EXPECT_EQ(0, w.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 1));
  EXPECT_EQ(nullptr, w.GetBasicProperty(L"AutoFitGridWidth"));
  w.SetParentWnd(nullptr);
  w.SetComponentList(nullptr);
  w.SetComponent(nullptr);
  EXPECT_EQ(nullptr, w.GetCeService());
}

TEST(ContentsWrapper, ModuleNameRule)
{
  Qz_WString module;
  EXPECT_EQ(1, QzCeSvcWrapper::GetModuleName(L"qzGrid", module));
  EXPECT_EQ(L"qzGridCtse320U", W(module));
  EXPECT_EQ(1, QzCeSvcWrapper::GetModuleName(L"Qz_Split2", module));
  EXPECT_EQ(L"Qz_Split2Ctse320U", W(module));
  // On the first pass module still holds the name accepted above, so the emptiness check shows
  // that a refusal clears it.
  for (const wchar_t* bad : {L"", L"..\\Dummy", L"sub\\Dummy", L"sub/Dummy", L"C:Dummy",
                             L"\\\\host\\share\\Dummy", L"Qz.Dummy", L"Dummy.", L"Dummy ",
                             L" Dummy", L"Dum\tmy", L"..", L"Dumm\u00e9"}) {
    EXPECT_EQ(0, QzCeSvcWrapper::GetModuleName(bad, module)) << bad;
    EXPECT_TRUE(module.IsEmpty()) << bad;
  }
  EXPECT_EQ(0, QzCeSvcWrapper::GetModuleName(nullptr, module));
}

// Covers three ways a load ends without an editor: a type refused by the character check, a plain
// name with no module behind it, and a module whose object is of another class. The last part
// calls CreateSvc directly to get past the class check.
TEST(ContentsWrapper, RefusedAndMissingEditorsLoadNothing)
{
  // A real editor file in a sub-folder and one above the program folder:
  // neither may be reached through the type name.
  Qz_WString folder = Qz_Module::GetProgramFolder();
  Qz_WString source = folder + L"DummyCtse320U.dll";
  Qz_WString sub = folder + L"ce_sub";
  CreateDirectoryW(sub, nullptr);
  // Asserted, because without the copies the refusals below could pass merely for want of a file.
  ASSERT_TRUE(CopyFileW(source, sub + L"\\EvilCtse320U.dll", FALSE));
  ASSERT_TRUE(CopyFileW(source, folder + L"..\\EvilCtse320U.dll", FALSE));

  Fakes f;
  for (const wchar_t* bad : {L"ce_sub\\Evil", L"ce_sub/Evil", L"..\\Evil", L"Dummy.", L"Du.mmy"}) {
    Qz_WString xml = L"<Contents/>";
    // EditContents returns as soon as the load fails, before it feeds or runs anything, so the
    // contents stay as they were.
    EXPECT_EQ(-(int)QZ_FRAME_ERR_NOT_LOADED, EditContents(bad, L"save", xml, f)) << bad;
    EXPECT_EQ(L"<Contents/>", W(xml));
  }
  EXPECT_FALSE(Mapped(L"EvilCtse320U.dll"));
  EXPECT_FALSE(Mapped(L"DummyCtse320U.dll"));
  // The file goes first, since RemoveDirectoryW removes only an empty folder.
  DeleteFileW(sub + L"\\EvilCtse320U.dll");
  RemoveDirectoryW(sub);
  DeleteFileW(folder + L"..\\EvilCtse320U.dll");

  Qz_WString xml = L"<Contents/>";
  // This name passes the character check, so the same code now comes from CreateSvc.
  EXPECT_EQ(-(int)QZ_FRAME_ERR_NOT_LOADED, EditContents(L"Missing", L"save", xml, f));

  // The frame library's test editor makes a plain service, not a contents
  // editor: refused, and unloaded again.
  QzCeSvcWrapper w;
  EXPECT_EQ((int)QZ_FRAME_ERR_NO_OBJECT, w.CreateEditorSvc(L"FrameTest"));
  EXPECT_EQ(nullptr, w.GetService());
  EXPECT_FALSE(Mapped(L"FrameTestCtse320U.dll"));

  // Loaded past the check, such a service is treated as no editor at all.
  ASSERT_EQ(0, w.CreateSvc(nullptr, L"", L"FrameTestCtse320U", L"FrameTestCtse320U",
                           QZCE_SERVICE_NAME, QZCE_SERVICE_VERSION, L"FrameTestCtse320U", 0));
  ASSERT_NE(nullptr, w.GetService());
  // The object is held but fails the cast, so the calls below take the same null path as on an
  // empty wrapper.
  EXPECT_EQ(nullptr, w.GetCeService());
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, w.Run(nullptr));
  EXPECT_EQ(0, w.SetXml(L"<Contents/>"));
  EXPECT_EQ(0, w.SetBasicProperty(L"AutoFitGridWidth", Qz_Variant(1), 1));
  EXPECT_EQ(0u, w.GetCodePage());
  w.SetParentWnd(nullptr);
  w.FreeService();
  EXPECT_FALSE(Mapped(L"FrameTestCtse320U.dll"));
}

// The action name reaches the editor as the DummyAction property: "save" adds a Bind element and
// answers 1, "close" answers 2, and "save-empty" answers 1 with no text left.
TEST(ContentsWrapper, RunsTheEditorOnContents)
{
  Fakes f;
  const wchar_t kFixture[] =
      L"<Contents><LeftOrTop><Bind CompID=\"a\" Offset=\"0\"/></LeftOrTop></Contents>";

  // Saved: the edited contents come back.
  Qz_WString xml = kFixture;
  // EditContents fills this before it frees the service, so the values can be checked after the
  // editor is gone.
  Seen seen;
  EXPECT_EQ(QZCE_RUN_SAVED, EditContents(L"Dummy", L"save", xml, f, &seen));
  EXPECT_EQ(L"<Contents><LeftOrTop><Bind CompID=\"a\" Offset=\"0\"/></LeftOrTop>"
            L"<Bind CompID=\"x\"/></Contents>",
            W(xml));
  EXPECT_EQ(std::wstring(kFixture), seen.xmlBeforeRun);
  EXPECT_EQ(f.Parent(), seen.parent);
  EXPECT_EQ(f.List(), seen.list);
  EXPECT_EQ(f.Component(), seen.component);
  // The item travels in CeRunParams, not through a setter, so the editor reports it back in the
  // DummySeenItem property.
  EXPECT_EQ(static_cast<void*>(f.Item()), seen.item);
  EXPECT_EQ(1, seen.autoFitWidth);
  EXPECT_EQ(1, seen.autoFitHeight);
  EXPECT_EQ(L"utf-8", seen.charset);
  EXPECT_FALSE(Mapped(L"DummyCtse320U.dll"));

  // Closed without saving: the contents stay as they were.
  xml = kFixture;
  EXPECT_EQ(QZCE_RUN_NOT_SAVED, EditContents(L"Dummy", L"close", xml, f));
  EXPECT_EQ(std::wstring(kFixture), W(xml));

  // Saved empty: the empty contents element.
  xml = kFixture;
  // The editor hands back empty text here, and EditContents itself puts the empty element in its
  // place.
  EXPECT_EQ(QZCE_RUN_SAVED, EditContents(L"Dummy", L"save-empty", xml, f));
  EXPECT_EQ(L"<Contents></Contents>", W(xml));

  // Empty contents are not handed in: the editor starts from nothing.
  xml = L"";
  // The lower-case type still finds the module, as Windows file names match without regard to
  // case.
  EXPECT_EQ(QZCE_RUN_SAVED, EditContents(L"dummy", L"save", xml, f, &seen));
  EXPECT_EQ(L"", seen.xmlBeforeRun);
  EXPECT_EQ(L"<Contents><Bind CompID=\"x\"/></Contents>", W(xml));
}

TEST(ContentsWrapper, RepeatedRunsLeaveNothingBehind)
{
  Fakes f;
  Qz_WString warm = L"<Contents/>";
  // One run before the baselines keeps one-time process costs out of the comparison.
  EditContents(L"Dummy", L"save", warm, f);
  int chain = ChainLength();
  DWORD handles = 0, handlesAfter = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

  const int kRuns = 40;
  int destroyed = 0;
  for (int i = 0; i < kRuns; ++i) {
    // A fresh text for each run, because a save appends a Bind element and a shared string would
    // keep growing.
    Qz_WString xml = L"<Contents></Contents>";
    ASSERT_EQ(QZCE_RUN_SAVED, EditContents(L"Dummy", L"save", xml, f, nullptr, &destroyed));
    ASSERT_FALSE(Mapped(L"DummyCtse320U.dll")) << i;
    ASSERT_EQ(chain, ChainLength()) << i;
  }
  // EditContents passes the counter's address to the editor as the DummyDestroyed property. A
  // total of 40 after 40 runs matches one service destroyed per run.
  EXPECT_EQ(kRuns, destroyed);
  GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
  // The counts must match exactly: a single handle left behind by each run would show as a
  // difference of 40.
  EXPECT_EQ(handles, handlesAfter);
  EXPECT_EQ(gdi, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  EXPECT_EQ(user, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

}  // namespace
