// The updater dialog in this process with the registered installer control
// driven by its test script: the property order, the error and progress
// events, the single finish and restart, the file-in-use question, closing
// stand-in designer windows, Cancel, the splash picture and a screenshot.
#include <gtest/gtest.h>

#include "NxdUpdaterDlg.h"
#include "UpdaterStartup.h"
#include "updater_dialog_run.h"

#include <VqTestSupport.h>

#include <algorithm>
#include <memory>

namespace {

using updtest::InstallerChannel;
using updtest::ProgramFolder;

// Starts from the launcher's defaults and lays the given values over them, so a test names just
// the switches it cares about. That is why the property test expects s:3.1 and s:Win32 although it
// sets neither.
Qz_RunnerHelper Switches(std::initializer_list<std::pair<int, const wchar_t*>> values) {
  Qz_RunnerHelper sw;
  updater::SetLauncherDefaults(sw);
  for (auto& v : values) sw.Set(v.first, v.second);
  return sw;
}

// The scripts supply the answers and events in these tests, so this text matters for where it
// turns up again: in property 19 and in the error texts.
const wchar_t kUrl[] = L"http://127.0.0.1:9/upd/config.xml";

// The script answers method 29, the check, with false, so each run ends after it. Comparing the
// complete list of "I P" lines makes a wrong order, a missing property and an extra one all fail.
TEST(UpdaterDialog, PropertiesGoInOrderAndEmptyOnesAreSkipped) {
  ProgramFolder folder(L"puts");
  updtest::ComponentFolderSetting component(folder / L"Component");
  {
    InstallerChannel channel(folder, {L"29|answer|b:0"});
    // The numbers are given untidily on purpose: " -3x" must arrive as i:-3, with the leading
    // blank skipped and reading stopped at the x, and "+7" as i:7.
    auto sw = Switches({{Qz_RunnerHelper::U, kUrl}, {Qz_RunnerHelper::L, L"false"}, {Qz_RunnerHelper::Lf, L" -3x"},
                        {Qz_RunnerHelper::Tp, L"+7"}, {Qz_RunnerHelper::Wd, L"wd"}, {Qz_RunnerHelper::Ht, L"ht"},
                        {Qz_RunnerHelper::G, L"g"}, {Qz_RunnerHelper::EP, L"ep"}, {Qz_RunnerHelper::SC, L"sc"}});
    updtest::DialogRun run(sw, folder);
    // Property 37 is expected even though its text is empty, while the other texts left empty are
    // dropped, as the second run shows. Property 23 follows the L switch; property 24 is b:0 in
    // both runs.
    std::vector<std::wstring> expected = {
        L"I P17=s:3.1", L"I P25=s:Win32", L"I P37=s:", L"I P14=s:Nxd310U", std::wstring(L"I P19=s:") + kUrl,
        L"I P20=s:" + (folder / L"Component"), L"I P24=b:0", L"I P23=b:0", L"I P9=i:-3", L"I P8=i:7",
        L"I P10=s:wd", L"I P11=s:ht", L"I P33=s:g", L"I P34=s:ep", L"I P36=s:sc"};
    EXPECT_EQ(expected, channel.Lines(L"I P"));
  }
  // With an empty component setting, property 20 must disappear from the list. The block above has
  // already ended the first run and its channel before a second channel opens on the same folder.
  updtest::ComponentFolderSetting none(L"");
  InstallerChannel channel(folder, {L"29|answer|b:0"});
  // The capitals check that the flag is read without regard to case: "TRUE" gives b:1 for property
  // 23.
  updtest::DialogRun run(Switches({{Qz_RunnerHelper::L, L"TRUE"}}), folder);
  std::vector<std::wstring> expected = {L"I P17=s:3.1", L"I P25=s:Win32", L"I P37=s:", L"I P14=s:Nxd310U",
                                        L"I P24=b:0",   L"I P23=b:1"};
  EXPECT_EQ(expected, channel.Lines(L"I P"));
  // The properties come before the check.
  EXPECT_EQ(L"I M29", channel.Log().back());
}

// A false answer from the check means method 2 must not be called, yet the run still counts as
// completed. The L switch keeps its default "true", so the designer is started again.
TEST(UpdaterDialog, NothingToInstallCompletesAndRestartsOnce) {
  ProgramFolder folder(L"nothing");
  InstallerChannel channel(folder, {L"29|answer|b:0"});
  updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}}), folder);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_TRUE(run.completed);
  EXPECT_EQ(L"\nAll installations are completed.", run.status);
  EXPECT_EQ(0, channel.Count(L"I M2"));
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(1, run.designerStarts);
  EXPECT_TRUE(folder.WaitForStarts(1));
  // The wait gives a second start time to show up; without it the count below could be read too
  // early to catch one.
  vqtest::PumpFor(300);
  EXPECT_EQ(1, folder.DesignerStarts());
}

// The error event is fired while the check is still running, and the check then answers true. The
// error must win over that answer: method 2 is not called, and the run still finishes with a
// single restart.
TEST(UpdaterDialog, ErrorEventsGiveTheirTextsAndFinishOnce) {
  const std::wstring notFound =
      L"The file was not found. \nURL that file shows does not exist.  Please check the URL properly.";
  struct Case {
    std::wstring event;   // the fire line's arguments
    // False means that no box may appear and that the text is looked for among the status texts
    // the run showed.
    bool box;
    std::wstring text;    // the box's or the status line's text
  } cases[] = {
      {L"s:C:\\bad<name|i:123|s:The name is wrong.", false, L"FileName [C:\\bad<name] \nErrorMsg [The name is wrong.]\n"},
      {L"s:|i:-1|s:stopped", false, L"ErrorMsg [stopped]\n"},
      {std::wstring(L"s:") + kUrl + L"|i:0x800C0005|s:404", true,
       std::wstring(L"FileName [") + kUrl + L"] \nErrorMsg [" + notFound + L"]\n"},
      {L"s:item.cab|i:0x800C0005|s:404", true, L"FileName [item.cab] \nErrorMsg [" + notFound + L"]\n"},
      {L"s:item.cab|i:0x800C0004|s:x", true, L"FileName [item.cab] \nErrorMsg [Internet Connection failure]\n"},
      {L"s:item.cab|i:0x800C0099|s:x", true, L"FileName [item.cab] \n"},
      {L"s:a.dll|i:5|s:Access is denied.", true, L"FileName [a.dll] \nErrorMsg [Access is denied.]\n"},
  };
  // In the rows, codes 123 and -1 go to the status line and the others to a box. 0x800C0005 and
  // 0x800C0004 replace the event's own message, 0x800C0099 drops it, and 5 keeps it. An empty file
  // name leaves out the FileName part.
  for (const Case& c : cases) {
    ProgramFolder folder(L"errors");
    InstallerChannel channel(folder, {L"29|fire|1|" + c.event, L"29|answer|b:1"});
    updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}}), folder);
    SCOPED_TRACE(c.event);
    EXPECT_EQ(IDOK, run.result);
    EXPECT_TRUE(run.errorSeen);
    EXPECT_EQ(0, channel.Count(L"I M2"));  // an error in the check: nothing installed
    if (c.box) {
      ASSERT_EQ(1u, run.boxes.size());
      EXPECT_EQ(L"Error", run.boxes[0].caption);
      EXPECT_EQ(c.text, run.boxes[0].text);
    } else {
      EXPECT_TRUE(run.boxes.empty());
      EXPECT_TRUE(run.Showed(c.text));
    }
    EXPECT_EQ(1, run.designerStarts);
  }
}

// Event 3 is fired twice, first for a.cab and then with an empty second text and i:-1, which marks
// the end of the whole install. Finishing on the first one as well would give two restarts.
TEST(UpdaterDialog, InstallEndRestartsOnceAndOnlyWithTheLaunchFlag) {
  for (const wchar_t* launch : {L"true", L"false"}) {
    ProgramFolder folder(L"installed");
    InstallerChannel channel(folder, {L"29|answer|b:1", L"2|fire|2|s:a.cab|s:a.cab|i:4|i:1|i:1",
                                      L"2|fire|3|s:a.cab|s:a.cab|i:4|i:1|i:1", L"2|fire|3|s:u|s:|i:1|i:-1|i:0"});
    updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}, {Qz_RunnerHelper::L, launch}}), folder);
    SCOPED_TRACE(launch);
    EXPECT_EQ(1, channel.Count(L"I M2"));
    EXPECT_TRUE(run.completed);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.boxes.empty());
    int expected = std::wstring(launch) == L"true" ? 1 : 0;
    EXPECT_EQ(expected, run.designerStarts);
    // With the launch flag there is a start to wait for on the next line. Without it nothing
    // signals the end, so the test gives an unwanted start 500 to appear before counting.
    vqtest::PumpFor(expected ? 0 : 500);
    if (expected) EXPECT_TRUE(folder.WaitForStarts(1));
    EXPECT_EQ(expected, folder.DesignerStarts());
  }
}

// The box appears when the first argument is b:1. The value i:2 is not zero but still must not
// ask, so a plain test for non-zero would fail here.
TEST(UpdaterDialog, FileInUseAsksOnlyWhenAskIsOne) {
  struct Case {
    const wchar_t* ask;
    // The button the run presses in the box. It decides the reply: IDOK gives b:1, IDCANCEL gives
    // b:0. In the rows without a box it has no effect.
    int button;
    int boxes;
    const wchar_t* logged;
  } cases[] = {
      {L"b:1", IDOK, 1, L"I E4(b:1,b:1)"},
      {L"b:1", IDCANCEL, 1, L"I E4(b:1,b:0)"},
      {L"i:2", IDOK, 0, L"I E4(i:2,b:0)"},
      {L"b:0", IDOK, 0, L"I E4(b:0,b:0)"},
  };
  for (const Case& c : cases) {
    ProgramFolder folder(L"inuse");
    // The second argument is passed by reference and starts as b:0. The E4 log line shows it as
    // the handler left it, so where nobody is asked the refusal stays.
    InstallerChannel channel(folder, {L"29|answer|b:1", std::wstring(L"2|fire|4|") + c.ask + L"|r:b:0"});
    updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}, {Qz_RunnerHelper::L, L"false"}}), folder, c.button);
    SCOPED_TRACE(c.ask);
    ASSERT_EQ((size_t)c.boxes, run.boxes.size());
    if (c.boxes) {
      EXPECT_EQ(L"Confirm", run.boxes[0].caption);
      EXPECT_EQ(L"Would you like to terminate the current file automatically and continue to update it?",
                run.boxes[0].text);
    }
    EXPECT_EQ(std::vector<std::wstring>{c.logged}, channel.Lines(L"I E4"));
  }
}

// --- designer windows

class DesignerWindow {
 public:
  DesignerWindow(const ProgramFolder& folder, const wchar_t* mode)
      : m_child(folder / L"Nxd320U.exe", std::wstring(L"-window ") + mode, folder.Path()) {
    m_window = updtest::WaitForProcessWindow(m_child.Id(), L"NxdStubFrame", L"", 0);
    // Messages are pumped while waiting, for at most 15000. If the window does not appear,
    // m_window ends up null, which the test checks before it starts the dialog.
    vqtest::PumpUntil([&] { return (m_window = FindWindowW(L"NxdStubFrame", nullptr)) != nullptr; }, 15000);
  }
  HWND Window() const { return m_window; }
  updtest::Child& Process() { return m_child; }

 private:
  updtest::Child m_child;
  HWND m_window = nullptr;
};

int Count(const std::vector<std::wstring>& lines, const wchar_t* line) {
  return (int)std::count(lines.begin(), lines.end(), std::wstring(line));
}

// The script is the same for all modes, so the difference between the rows comes from the designer
// alone. Only the one that refuses to close may keep method 2 from being called.
TEST(UpdaterDialog, RunningDesignersAreClosedFirstAndOneThatStaysStopsTheUpdate) {
  const std::vector<std::wstring> script = {L"29|answer|b:1", L"2|fire|3|s:u|s:|i:1|i:-1|i:0"};
  struct Case {
    const wchar_t* mode;  // null: no designer runs
    bool installs;
  } cases[] = {{nullptr, true}, {L"accept", true}, {L"ask", true}, {L"refuse", false}};
  for (const Case& c : cases) {
    ProgramFolder folder(L"designers");
    std::unique_ptr<DesignerWindow> designer;
    if (c.mode) {
      designer.reset(new DesignerWindow(folder, c.mode));
      ASSERT_NE(designer->Window(), nullptr) << c.mode;
    }
    InstallerChannel channel(folder, script);
    // The 3 limits how often the designer is asked to close: the refusing one must log exactly 3
    // "close" lines, while the two that give way log one.
    updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}}), folder, IDOK, 3);
    SCOPED_TRACE(c.mode ? c.mode : L"none");
    std::vector<std::wstring> stub = updtest::ReadLines(folder / L"nxdstub.log");
    EXPECT_EQ(c.installs ? 1 : 0, channel.Count(L"I M2"));
    EXPECT_EQ(c.installs ? 1 : 0, run.designerStarts);
    if (!c.mode) {
      EXPECT_EQ(0, Count(stub, L"close"));
    } else if (c.installs) {
      EXPECT_EQ(1, Count(stub, L"close"));
      EXPECT_FALSE(IsWindow(designer->Window()));
    } else {
      EXPECT_EQ(3, Count(stub, L"close"));  // asked again, a bounded number of times
      EXPECT_TRUE(IsWindow(designer->Window()));
      EXPECT_EQ(IDCANCEL, run.result);
      EXPECT_FALSE(run.finished);
    }
  }
}

// Method 2 pumps messages for 2500, so the Cancel command posted by the action at 500 is handled
// while the install is still going on. The question is answered with IDYES, and method 6 must then
// be called once.
TEST(UpdaterDialog, CancelAsksAndStopsTheInstaller) {
  ProgramFolder folder(L"cancel");
  InstallerChannel channel(folder, {L"29|answer|b:1", L"2|pump|2500"});
  // The command is posted, not sent, so the action returns at once instead of waiting inside the
  // question box that Cancel opens.
  updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}, {Qz_RunnerHelper::L, L"false"}}), folder, IDYES, 50,
                         [](CNxdUpdaterDlg& dlg) { dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); },
                         500);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ(L"Confirm", run.boxes[0].caption);
  EXPECT_EQ(L"Would you like to cancel it?", run.boxes[0].text);
  EXPECT_EQ(1, channel.Count(L"I M6"));
}

// Builds an uncompressed 32-bit bitmap in memory: 54 bytes of headers, then 4 bytes a pixel, so
// rows need no padding. For 100 by 80 that is 54 + 32000 = 32054 bytes. Header fields not written
// stay zero, which the format allows here.
std::string SmallBitmap(int w, int h) {
  std::string bmp(54 + w * h * 4, '\0');
  // Copies byte by byte because the header's 32-bit fields start at offsets such as 2 and 10,
  // which are not aligned.
  auto put32 = [&](int at, int v) { memcpy(&bmp[at], &v, 4); };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, (int)bmp.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  // One plane and 32 bits a pixel are 16-bit fields; setting the low byte is enough, as the high
  // one is already zero.
  bmp[26] = 1;
  bmp[28] = 32;
  for (int i = 54; i < (int)bmp.size(); i += 4) bmp[i + 1] = (char)0xC0;  // green
  return bmp;
}

// The BI switch holds a bare file name, so the picture has to be found through the folder passed
// as the run's last argument. The pump inside the check keeps the dialog open while the action
// looks at it.
TEST(UpdaterDialog, SplashPictureReplacesTheBackground) {
  ProgramFolder folder(L"splash");
  updtest::WriteBytes(folder / L"splash.bmp", SmallBitmap(100, 80));
  InstallerChannel channel(folder, {L"29|pump|600", L"29|answer|b:0"});
  // Starts as true so that the test fails if the action does not run.
  bool backgroundShown = true;
  updtest::DialogRun run(
      Switches({{Qz_RunnerHelper::U, kUrl}, {Qz_RunnerHelper::L, L"false"}, {Qz_RunnerHelper::BI, L"splash.bmp"}}),
      folder, IDOK, 50,
      [&](CNxdUpdaterDlg& dlg) { backgroundShown = ::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, IDC_BACKGROUND)) != 0; },
      300, folder.Path());
  EXPECT_TRUE(run.splashLoaded);
  EXPECT_FALSE(backgroundShown);
  // HIMETRIC back to pixels: (size * pixels per inch + 1270) / 2540.
  EXPECT_EQ(CSize(100, 80), run.splashPixels);
  EXPECT_EQ(folder / L"splash.bmp", std::wstring((LPCWSTR)run.splashPath));
}

// The last event 2 decides what is shown: its second text is the label, not the first, its last
// number the current count and the one before it the total. So i:3|i:3|i:2 must read "2" of "3".
TEST(UpdaterDialog, ScreenshotWhileInstalling) {
  ProgramFolder folder(L"shot");
  InstallerChannel channel(folder, {L"29|answer|b:1", L"2|fire|2|s:http://h/u.xml|s:|i:1|i:0|i:0",
                                    L"2|fire|2|s:a.cab|s:a.cab|i:2|i:3|i:1",
                                    L"2|fire|2|s:b/Qz.dll|s:QzPlatformLib320U.dll|i:3|i:3|i:2", L"2|pump|1500"});
  std::wstring png = updtest::TestProgramFolder() + L"\\updater_dialog.png";
  // Removes the picture of an earlier run, which could otherwise pass for this one.
  DeleteFileW(png.c_str());
  bool captured = false;
  // Filled by the action while the dialog exists and compared after the run.
  std::wstring status, label, current, total;
  updtest::DialogRun run(Switches({{Qz_RunnerHelper::U, kUrl}, {Qz_RunnerHelper::L, L"false"}}), folder, IDOK, 50,
                         [&](CNxdUpdaterDlg& dlg) {
                           dlg.SendMessage(CNxdUpdaterDlg::WM_SHOW_UPDATER, 1, 0);
                           // Leaves time for the window to paint before the capture. 300 + 400
                           // stays below the script's 1500 pump, so method 2 is still running.
                           vqtest::PumpFor(400);
                           captured = vqtest::CaptureWindowPng(dlg.m_hWnd, png);
                           status = (LPCWSTR)dlg.GetStatusText();
                           label = (LPCWSTR)dlg.GetFileLabel();
                           current = (LPCWSTR)dlg.GetCurrentCount();
                           total = (LPCWSTR)dlg.GetTotalCount();
                         },
                         300);
  EXPECT_TRUE(captured);
  EXPECT_EQ(L"\n Installing on temporary folder.", status);
  EXPECT_EQ(L"QzPlatformLib320U.dll", label);
  EXPECT_EQ(L"2", current);
  EXPECT_EQ(L"3", total);
}

}  // namespace
