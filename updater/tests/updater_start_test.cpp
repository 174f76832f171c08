// The updater's start-up: the command-line forms, the options file and its
// failure texts, the language library and the system's error texts; and, as
// real processes, the single instance and the options-file failure box.
#include <gtest/gtest.h>

#include "RunnerHelper.h"
#include "UpdaterStartup.h"
#include "updater_test_util.h"

#include <VqTestSupport.h>

namespace {

using updtest::Child;
using updtest::ProgramFolder;

std::wstring W(const Qz_WString& s) { return s.GetString(); }

// One switch and the text it must hold after parsing.
struct Expect {
  int sw;
  const wchar_t* value;
};

// Each row gives a command line, the number of tokens it splits into, the number of pairs taken
// from it and the values to look at afterwards. Switches that a row does not list are not checked.
TEST(UpdaterCommandLine, SwitchesPositionsAndQuotes) {
  struct Case {
    const wchar_t* line;
    // The program path counts as a token although it is skipped as a value: path, -U and x make 3.
    int tokens;
    // In the switch form a pair is a switch with its value, and an unknown switch counts too. In
    // the positional form the number equals the tokens, so "a b c d e f g" gives 7 and 7.
    int pairs;
    std::vector<Expect> values;
  } cases[] = {
      {L"-U \"http://h/u.xml\" -L \"true\"", 4, 2,
       {{Qz_RunnerHelper::U, L"http://h/u.xml"}, {Qz_RunnerHelper::L, L"true"}, {Qz_RunnerHelper::D, L"Win32"},
        {Qz_RunnerHelper::K, L"Nxd310U"}, {Qz_RunnerHelper::V, L"3.1"}}},
      // Switch names without regard to case; the value as written.
      {L"-u http://h/a -l TRUE", 4, 2, {{Qz_RunnerHelper::U, L"http://h/a"}, {Qz_RunnerHelper::L, L"TRUE"}}},
      // An unknown switch goes with its value.
      {L"-U http://h/a -Z 5 -L false", 6, 3, {{Qz_RunnerHelper::U, L"http://h/a"}, {Qz_RunnerHelper::L, L"false"}}},
      // A switch without a value at the end.
      {L"-U http://h/a -L", 3, 1, {{Qz_RunnerHelper::U, L"http://h/a"}, {Qz_RunnerHelper::L, L"true"}}},
      // No known switch: by position.
      {L"one two three", 3, 3,
       {{Qz_RunnerHelper::D, L"one"}, {Qz_RunnerHelper::R, L"two"}, {Qz_RunnerHelper::K, L"three"},
        {Qz_RunnerHelper::L, L"true"}, {Qz_RunnerHelper::U, L""}}},
      {L"a b c d e f g", 7, 7,
       {{Qz_RunnerHelper::D, L"a"}, {Qz_RunnerHelper::R, L"b"}, {Qz_RunnerHelper::K, L"c"}, {Qz_RunnerHelper::L, L"d"},
        {Qz_RunnerHelper::X, L"e"}, {Qz_RunnerHelper::U, L"f"}}},
      // The program path first is skipped in both forms.
      {L"\"C:\\Program Files\\Orvantek\\NxdUpdater320U.EXE\" -U x", 3, 1, {{Qz_RunnerHelper::U, L"x"}}},
      {L"\"C:\\Program Files\\x\\NxdUpdater320U.exe\" a b", 3, 3,
       {{Qz_RunnerHelper::D, L"a"}, {Qz_RunnerHelper::R, L"b"}, {Qz_RunnerHelper::K, L"Nxd310U"}}},
      // Apostrophes group words; one inside a word opens a quote to the end.
      {L"-U 'two words' -L false", 4, 2, {{Qz_RunnerHelper::U, L"two words"}, {Qz_RunnerHelper::L, L"false"}}},
      {L"-U it's -L false", 2, 1, {{Qz_RunnerHelper::U, L"its -L false"}, {Qz_RunnerHelper::L, L"true"}}},
      // Blanks between tokens count for nothing; tabs are ordinary characters.
      {L"  -U   a\tb  ", 2, 1, {{Qz_RunnerHelper::U, L"a\tb"}}},
      {L"", 0, 0, {{Qz_RunnerHelper::U, L""}}},
      {L"\"C:\\p\\NxdUpdater320U.exe\"", 1, 1, {{Qz_RunnerHelper::D, L"Win32"}, {Qz_RunnerHelper::U, L""}}},
      {L"-D CE -R r -K key -X x -V 3.2 -C c -P p -E e -Lf 3 -Tp 7 -Wd wd -Ht ht -G g -EP ep -SC sc -SK sk "
       L"-BI pic.bmp -NLE n",
       36, 18,
       {{Qz_RunnerHelper::D, L"CE"}, {Qz_RunnerHelper::R, L"r"}, {Qz_RunnerHelper::K, L"key"}, {Qz_RunnerHelper::X, L"x"},
        {Qz_RunnerHelper::V, L"3.2"}, {Qz_RunnerHelper::C, L"c"}, {Qz_RunnerHelper::P, L"p"}, {Qz_RunnerHelper::E, L"e"},
        {Qz_RunnerHelper::Lf, L"3"}, {Qz_RunnerHelper::Tp, L"7"}, {Qz_RunnerHelper::Wd, L"wd"},
        {Qz_RunnerHelper::Ht, L"ht"}, {Qz_RunnerHelper::G, L"g"}, {Qz_RunnerHelper::EP, L"ep"},
        {Qz_RunnerHelper::SC, L"sc"}, {Qz_RunnerHelper::SK, L"sk"}, {Qz_RunnerHelper::BI, L"pic.bmp"},
        {Qz_RunnerHelper::NLE, L"n"}}},
  };
  // "-U it's -L false" shows the quoting: the apostrophe opens a quote that nothing closes, so the
  // rest, blanks included, joins the second token. That leaves 2 tokens and 1 pair, and L keeps
  // its default "true".
  for (const Case& c : cases) {
    Qz_RunnerHelper h;
    updater::SetLauncherDefaults(h);
    EXPECT_EQ(c.tokens, h.ParseCommandLine(c.line)) << c.line;
    EXPECT_EQ(c.pairs, h.GetPairCount()) << c.line;
    for (const Expect& e : c.values)
      EXPECT_EQ(std::wstring(e.value), W(h.Get(e.sw))) << c.line << " " << Qz_RunnerHelper::SwitchName(e.sw);
  }
}

// Without SetLauncherDefaults the version is 3.0, not the launcher's 3.1, and the other switches
// are empty.
TEST(UpdaterCommandLine, HelperAloneStartsEmptyButForTheVersion) {
  Qz_RunnerHelper h;
  for (int sw = 0; sw < Qz_RunnerHelper::kSwitchCount; ++sw)
    EXPECT_EQ(sw == Qz_RunnerHelper::V ? L"3.0" : L"", W(h.Get(sw))) << Qz_RunnerHelper::SwitchName(sw);
  // Both quote kinds switch one shared state.
  Qz_WString token;
  // In a"b c'd the double quote opens, the blank inside is kept and the apostrophe closes, so the
  // token is "ab cd", ended by the next blank.
  EXPECT_EQ(1, h.NextToken(L"a\"b c'd e", token));
  EXPECT_EQ(L"ab cd", W(token));
  // A null text goes on where the last call stopped, so the position is kept in the helper between
  // calls. The result is 0 once nothing is left.
  EXPECT_EQ(1, h.NextToken(nullptr, token));
  EXPECT_EQ(L"e", W(token));
  EXPECT_EQ(0, h.NextToken(nullptr, token));
}

// A wrong element, a missing attribute and an empty address all give the "no update URL" text. In
// the last row the first match in the document wins, although it lies deeper and is written in
// capitals.
TEST(UpdaterOptions, UpdateUrlAndTheThreeFailureTexts) {
  updtest::TempFolder folder(L"options");
  const std::wstring path = folder / L"nxd_options.xml";
  struct Case {
    const char* file;  // null: no file
    bool ok;
    std::wstring text;  // the failure text, or the URL read
  } cases[] = {
      {nullptr, false, L"Fail to read file " + path + L": File Not Exist: " + path + L"\n"},
      {"<a><b></a>", false, L"Fail to parse xml: " + path + L", <a><b></a>\n"},
      {"<options><update /></options>", false, L"Fail to parse xml: " + path + L", no update URL.\n"},
      {"<options><update_info updatechk=\"1\"/></options>", false, L"Fail to parse xml: " + path + L", no update URL.\n"},
      {"<options><update_info updateurl=\"\"/></options>", false, L"Fail to parse xml: " + path + L", no update URL.\n"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><root><a><UPDATE_INFO updateurl=\"http://h/u.xml\"/></a>"
       "<update_info updateurl=\"http://second\"/></root>",
       true, L"http://h/u.xml"},
  };
  for (const Case& c : cases) {
    // The rows share one path, so the file of the row before has to go; a row without a file would
    // otherwise read it.
    DeleteFileW(path.c_str());
    if (c.file) updtest::WriteBytes(path, c.file);
    Qz_RunnerHelper h;
    CString failure;
    EXPECT_EQ(c.ok, updater::ReadUpdateUrl(folder.Path().c_str(), h, &failure) != FALSE) << (c.file ? c.file : "-");
    // The text is compared with the address after a success and with the failure text after a
    // failure; the other one is not looked at.
    if (c.ok) EXPECT_EQ(c.text, W(h.Get(Qz_RunnerHelper::U)));
    else EXPECT_EQ(c.text, std::wstring((LPCWSTR)failure));
  }
}

// The name is asked for in small letters and the file found must be the one in capitals. Calling a
// function that the library lacks gives 0 instead of failing.
TEST(UpdaterStartup, LanguageLibraryAndErrorTexts) {
  HMODULE library = updater::LoadResourceLibrary(L"pellrond400");
  ASSERT_NE(library, nullptr);
  wchar_t name[MAX_PATH] = {};
  GetModuleFileNameW(library, name, MAX_PATH);
  EXPECT_NE(std::wstring(name).find(L"PELLROND400.DLL"), std::wstring::npos) << name;
  CResModule module(library);
  EXPECT_TRUE(module.HasFunction(L"Load"));
  EXPECT_FALSE(module.HasFunction(L"Unload"));
  EXPECT_EQ(1, module.CallFunction(L"Load"));
  EXPECT_EQ(0, module.CallFunction(L"Unload"));
  FreeLibrary(library);
  EXPECT_EQ(nullptr, updater::LoadResourceLibrary(L"NoSuchLanguage"));

  CString notFound = updater::SystemErrorText(ERROR_FILE_NOT_FOUND);
  // The system words this text itself, so the test looks for one word without regard to case.
  notFound.MakeLower();
  EXPECT_NE(notFound.Find(L"file"), -1);
  // A code for which the system has no text must give "unknown", not an empty string.
  EXPECT_EQ(CString(L"unknown"), updater::SystemErrorText(0x7FFFFF01));
}

// ---------------------------------------------------------------------------
// Real processes

TEST(UpdaterProcess, EmptyCommandLineWithoutOptionsFileShowsTheReasonAndEnds) {
  ProgramFolder folder(L"nooptions");
  // Set up although no control is expected, so that the log can show that none was created.
  updtest::InstallerChannel channel(folder, {});
  Child updater(folder.Updater(), L"", folder.Path());
  ASSERT_TRUE(updater.Started());
  // #32770 is the system's window class for dialogs, message boxes included.
  HWND box = updtest::WaitForProcessWindow(updater.Id(), L"#32770", L"Nxd Updater", 15000);
  ASSERT_NE(box, nullptr);
  std::wstring path = folder / L"nxd_options.xml";
  EXPECT_EQ(L"Fail to read file " + path + L": File Not Exist: " + path + L"\n", updtest::MessageBoxText(box));
  // Posted, since the box belongs to another process and runs its own message loop. The updater
  // must end once it is closed.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_NE((DWORD)STILL_ACTIVE, updater.Wait(10000));
  EXPECT_TRUE(channel.Lines(L"I new").empty());  // no dialog, no control
  EXPECT_EQ(0, folder.DesignerStarts());
}

// Shows the single instance from both sides: the second process ends by itself without creating a
// control, while the first keeps running and comes to the front.
TEST(UpdaterProcess, SecondInstanceBringsTheFirstForwardAndEnds) {
  ProgramFolder folder(L"single");
  // The first one stays inside its check for a while.
  updtest::InstallerChannel channel(folder, {L"29|pump|5000", L"29|answer|b:0"});
  Child first(folder.Updater(), L"-U http://127.0.0.1:9/none.xml -L false", folder.Path());
  ASSERT_TRUE(first.Started());
  // Waits until the first updater is inside its check. Started sooner, the second might find no
  // instance or window yet.
  ASSERT_TRUE(vqtest::PumpUntil([&] { return channel.Count(L"I M29") > 0; }, 15000));
  Child second(folder.Updater(), L"-U http://127.0.0.1:9/none.xml -L false", folder.Path());
  ASSERT_TRUE(second.Started());
  EXPECT_NE((DWORD)STILL_ACTIVE, second.Wait(10000));
  // Wait(0) just looks at the state without waiting: the first must have outlived the second.
  EXPECT_EQ((DWORD)STILL_ACTIVE, first.Wait(0));
  EXPECT_EQ(1u, channel.Lines(L"I new").size());
  // The first updater's window came forward.
  DWORD owner = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &owner);
  EXPECT_EQ(first.Id(), owner);
  // When its 5000 pump is over the first gets the answer false and has to finish on its own.
  EXPECT_NE((DWORD)STILL_ACTIVE, first.Wait(15000));
}

}  // namespace
