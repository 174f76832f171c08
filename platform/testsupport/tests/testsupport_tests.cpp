// The window-test helpers against real windows, dialogs and message boxes.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include "VqTestSupport.h"
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vqtest;

namespace {

const int kSaveButton = 100;
const int kNameEdit = 101;

// An in-memory dialog template: a caption, one button and one edit.
class DialogTemplate {
public:
    // Writes the header in the fixed order the dialog manager reads: the DLGTEMPLATE, the menu
    // word, the class word, the caption, then the font's point size and face. The item count
    // starts at 0 and grows with each Item call.
    DialogTemplate(const wchar_t* caption)
    {
        DLGTEMPLATE t = {};
        // DS_SETFONT promises that a point size and a face name follow the caption. The last two
        // writes of the constructor must therefore stay as long as this flag does, or the items
        // after them are read from the wrong offset.
        t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;
        t.cx = 200;
        t.cy = 80;
        Put(&t, sizeof(t));
        countAt_ = offsetof(DLGTEMPLATE, cdit);
        Word(0);  // no menu
        Word(0);  // default class
        Text(caption);
        Word(9);
        Text(L"MS Shell Dlg");
    }
    // Appends one control record: the fixed part, the class, the text, and a zero word for no
    // creation data. Position and size are in dialog units, not pixels.
    void Item(int id, WORD atom, DWORD style, const wchar_t* text, short x, short y, short cx, short cy)
    {
        // Each item record has to begin on a 4-byte boundary. With the caption "Save form" the
        // header takes 18 + 2 + 2 + 20 + 2 + 26 = 70 bytes, so two zero bytes are added and the
        // first item starts at 72.
        Align();
        DLGITEMTEMPLATE it = {};
        it.style = style | WS_CHILD | WS_VISIBLE;
        it.x = x; it.y = y; it.cx = cx; it.cy = cy;
        it.id = (WORD)id;
        Put(&it, sizeof(it));
        // 0xFFFF announces that the next word is a predefined class atom instead of a class name;
        // 0x0080, which the tests pass, is the Button class.
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
        ((DLGTEMPLATE*)bytes_.data())->cdit++;
    }
    // The pointer leads into the vector's storage, so a later Item call may leave it dangling. Add
    // every item before asking for the template.
    const DLGTEMPLATE* Get() const { return (const DLGTEMPLATE*)bytes_.data(); }

private:
    void Put(const void* p, size_t n)
    {
        const char* c = (const char*)p;
        bytes_.insert(bytes_.end(), c, c + n);
    }
    void Word(WORD w) { Put(&w, 2); }
    // Counts the terminating zero too, since the template's strings are found by their ends; a
    // wchar_t is 2 bytes on Windows.
    void Text(const wchar_t* s) { Put(s, (wcslen(s) + 1) * 2); }
    void Align() { while (bytes_.size() % 4) bytes_.push_back(0); }
    std::vector<char> bytes_;
    size_t countAt_ = 0;
};

INT_PTR CALLBACK SaveDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && LOWORD(wp) == kSaveButton) {
        // The box runs its own message loop inside this handler, so nothing below runs until it is
        // answered. The answer then becomes the dialog's result, which lets the test read it from
        // DialogBoxIndirectParamW.
        int answer = MessageBoxW(dlg, L"The form was saved.", L"Nxd320", MB_OKCANCEL | MB_ICONINFORMATION);
        EndDialog(dlg, answer);
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST(TestSupport, DialogOpeningAMessageBoxIsAnsweredAndItsTextRead)
{
    DialogTemplate t(L"Save form");
    t.Item(kSaveButton, 0x0080, BS_PUSHBUTTON, L"Save", 10, 10, 50, 14);
    MessageBoxAnswerer answerer(IDCANCEL);
    // Has to be scheduled before the dialog opens, because DialogBoxIndirectParamW does not return
    // until the dialog ends; the call comes while the dialog's own loop is pumping.
    CallLater(50, [] {
        // Message boxes share the class #32770 with dialogs, so the caption is what tells the two
        // apart.
        HWND dlg = FindWindowBy({L"#32770", L"Save form"});
        // The click is posted, not sent: a sent BM_CLICK would not return until the message box it
        // opens was closed, and would hold this callback that long.
        if (dlg)
            PostMessageW(GetDlgItem(dlg, kSaveButton), BM_CLICK, 0, 0);
    });
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, SaveDialogProc, 0);
    EXPECT_EQ(result, IDCANCEL);
    // Fatal on a mismatch, because the next line takes the first entry of the list.
    ASSERT_EQ(answerer.Count(), 1);
    AnsweredBox box = answerer.Answered()[0];
    EXPECT_EQ(box.text, L"The form was saved.");
    EXPECT_EQ(box.caption, L"Nxd320");
    EXPECT_EQ(box.button, IDCANCEL);
}

TEST(TestSupport, DialogDriverStepsADialogAndEndsOneThatStaysUp)
{
    DialogTemplate t(L"Driven");
    t.Item(IDOK, 0x0080, BS_PUSHBUTTON, L"OK", 10, 10, 50, 14);
    // Captures nothing, so it converts to the plain function pointer the dialog call expects. It
    // ends the dialog with IDOK and with no other value.
    auto proc = [](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        return msg == WM_INITDIALOG;
    };
    {
        // The inner block ends this driver's life before the second one is made; both look for the
        // same class and caption.
        DialogDriver ok({L"#32770", L"Driven"}, [](HWND dlg) { PostMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0); });
        EXPECT_EQ(IDOK, DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, proc, 0));
        EXPECT_TRUE(ok.Driven());
        EXPECT_FALSE(ok.TimedOut());
    }
    // A step that leaves the dialog up: the time-out ends it and says so.
    DWORD start = GetTickCount();
    DialogDriver stuck({L"#32770", L"Driven"}, [](HWND) {}, 600);
    // The dialog procedure itself can end only with IDOK, so an IDCANCEL here comes from the
    // time-out and not from a button.
    EXPECT_EQ(IDCANCEL, DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, proc, 0));
    EXPECT_TRUE(stuck.Driven());
    EXPECT_TRUE(stuck.TimedOut());
    // Unsigned subtraction gives the right span even if the tick count wraps in between. 5000 ms
    // leaves a slow machine plenty of room above the 600 ms time-out.
    EXPECT_LT(GetTickCount() - start, 5000u);
}

// The time-out counts the time the thread waits in its loops: a dialog that
// comes after the thread was busy for longer (as an adaptor runs its tool
// before its dialog) is still driven.
TEST(TestSupport, TimeOutsCountWaitingNotWorkBeforeTheDialog)
{
    DialogTemplate t(L"After work");
    t.Item(IDOK, 0x0080, BS_PUSHBUTTON, L"OK", 10, 10, 50, 14);
    auto proc = [](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        return msg == WM_INITDIALOG;
    };
    // Made before the sleep on purpose: 1500 ms of work is longer than the 800 ms allowed, so a
    // driver measuring plain elapsed time would have given up before the dialog existed.
    DialogDriver driver({L"#32770", L"After work"}, [](HWND dlg) { PostMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0); },
                        800);
    Sleep(1500);  // busy without pumping, longer than the time-out
    EXPECT_EQ(IDOK, DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, proc, 0));
    EXPECT_TRUE(driver.Driven());
    EXPECT_FALSE(driver.TimedOut());
}

// A message whose handler works for longer than the time-out (as a click
// that runs a tool) does not use up PumpUntil's time-out.
TEST(TestSupport, PumpUntilCountsWaitingNotAHandlersWork)
{
    // Shared and captured by value, so the flag outlives the test body should the inner call still
    // be pending when PumpUntil gives up.
    auto came = std::make_shared<bool>(false);
    CallLater(10, [came] {
        // Blocks the thread inside a handler for 1500 ms. About 1610 ms pass in all, but only some
        // 110 ms of them are spent waiting, well below the 800 ms limit.
        Sleep(1500);
        CallLater(100, [came] { *came = true; });
    });
    EXPECT_TRUE(PumpUntil([came] { return *came; }, 800));
}

TEST(TestSupport, MissingButtonFallsBackToOneTheBoxHas)
{
    // Asks for a button that an MB_OK box lacks; the box must still close, with the IDOK it does
    // have.
    MessageBoxAnswerer answerer(IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, L"Only OK here.", L"Info", MB_OK), IDOK);
    EXPECT_EQ(answerer.LastText(), L"Only OK here.");
}

namespace {

struct ClickLog {
    int clicks = 0;
};

// Counts button clicks in the ClickLog whose address sits in the window's user data, then passes
// every message on to the default handling.
LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        auto* log = (ClickLog*)GetWindowLongPtrW(w, GWLP_USERDATA);
        // Null for the messages that arrive during CreateWindowExW, before SetUp has stored the
        // pointer.
        if (log)
            log->clicks++;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

class HostWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VqTestHost";
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // Runs for every test of the fixture. From the second one on the class already exists and
        // the call fails, which does no harm: the first registration stays in force.
        RegisterClassW(&wc);
        host = CreateWindowExW(0, L"VqTestHost", L"Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               100, 100, 320, 200, nullptr, nullptr, wc.hInstance, nullptr);
        // Points at a member of the fixture, which stays valid for the window's whole life because
        // TearDown destroys the window first.
        SetWindowLongPtrW(host, GWLP_USERDATA, (LONG_PTR)&log);
        button = CreateWindowExW(0, L"Button", L"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                 10, 10, 100, 30, host, (HMENU)(INT_PTR)kSaveButton, wc.hInstance, nullptr);
        edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               10, 60, 200, 24, host, (HMENU)(INT_PTR)kNameEdit, wc.hInstance, nullptr);
        // Real mouse and keyboard input goes to what is in front and focused, so the host is
        // brought forward and given 100 ms of pumping to activate and paint.
        SetForegroundWindow(host);
        PumpFor(100);
    }
    void TearDown() override { DestroyWindow(host); }
    ClickLog log;
    HWND host = nullptr, button = nullptr, edit = nullptr;
};

} // namespace

TEST_F(HostWindow, FindsWindowsByClassCaptionAndId)
{
    EXPECT_EQ(FindWindowBy({L"VqTestHost"}), host);
    EXPECT_EQ(FindWindowBy({L"", L"Test host"}), host);
    // An empty class or caption leaves that property open, and so does an id of -1 in the next
    // line; controls are looked for under the parent given last.
    EXPECT_EQ(FindWindowBy({L"", L"", kNameEdit, host}), edit);
    EXPECT_EQ(FindWindowBy({L"Button", L"Press", -1, host}), button);
    EXPECT_EQ(FindWindowBy({L"", L"No such window"}), nullptr);
    EXPECT_EQ(WaitForWindow({L"", L"No such window"}, 50), nullptr);
}

TEST_F(HostWindow, PostedAndRealInputReachTheControls)
{
    PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return log.clicks == 1; }, 2000));

    RECT r;
    GetWindowRect(button, &r);
    // GetWindowRect answers in screen coordinates, which is what real mouse input needs. The count
    // must then be exactly 2, so a click counted twice would fail as well.
    SendClick({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return log.clicks == 2; }, 2000));

    SetFocus(edit);
    SendText(L"abc");
    EXPECT_TRUE(PumpUntil([&] { return WindowText(edit) == L"abc"; }, 2000));
    PostChars(edit, L"de");
    EXPECT_TRUE(PumpUntil([&] { return WindowText(edit) == L"abcde"; }, 2000));
}

TEST_F(HostWindow, AControlIsShownAtAPointOnlyWhenTheScreenShowsItThere)
{
    RECT r;
    GetWindowRect(button, &r);
    const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_TRUE(WaitUntilShownAt(button, middle, 3000));
    // A window of its own over the point takes what is sent there.
    HWND cover = CreateWindowExW(WS_EX_TOPMOST, L"Button", L"Over", WS_POPUP | WS_VISIBLE, middle.x - 20, middle.y - 20,
                                 40, 40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpFor(100);
    // A short wait, since the full time is spent whenever the expected answer is no.
    EXPECT_FALSE(WaitUntilShownAt(button, middle, 200));
    EXPECT_NE(DescribeWindowAt(middle).find(L"'Over'"), std::wstring::npos) << DescribeWindowAt(middle).size();
    DestroyWindow(cover);
    EXPECT_TRUE(WaitUntilShownAt(button, middle, 3000)) << "shown again once uncovered";
    // Hiding the host leaves the button's own visible style set, yet the button is no longer on
    // the screen; the check has to notice that.
    ShowWindow(host, SW_HIDE);
    EXPECT_FALSE(WaitUntilShownAt(button, middle, 200));
}

TEST_F(HostWindow, CapturesAWindowAsPng)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + L"vq_capture_test.png";
    ASSERT_TRUE(CaptureWindowPng(host, path));
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // Holds 8 bytes of signature, then the first chunk's length, its type at 12, the width at 16
    // and the height at 20, 4 bytes each.
    unsigned char head[24] = {0};
    DWORD got = 0;
    ReadFile(f, head, sizeof(head), &got, nullptr);
    CloseHandle(f);
    // Deleted before the checks, so a failing one leaves no file behind.
    DeleteFileW(path.c_str());
    ASSERT_EQ(got, sizeof(head));
    EXPECT_EQ(0, memcmp(head, "\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(0, memcmp(head + 12, "IHDR", 4));
    RECT r;
    GetWindowRect(host, &r);
    // PNG numbers are big-endian: a width of 320 is stored as 00 00 01 40, that is 1 * 256 + 64.
    unsigned width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    EXPECT_EQ(width, (unsigned)(r.right - r.left));
}

TEST(TestSupport, PumpUntilGivesUpAfterItsTimeOut)
{
    EXPECT_FALSE(PumpUntil([] { return false; }, 30));
    bool called = false;
    CallLater(10, [&] { called = true; });
    EXPECT_TRUE(PumpUntil([&] { return called; }, 2000));
}

// The check waits for the window to be shown, as a dialog a busy modal loop
// shows late; a window that never shows fails the test with a message and
// still reaches the check, which can then end the loop.
TEST_F(HostWindow, ACheckRunsOnceItsWindowIsShownOrFailsAfterItsTimeOut)
{
    ShowWindow(host, SW_HIDE);
    bool ran = false, shownInCheck = false;
    HWND seen = nullptr;
    CallWhenShown([this] { return host; }, [&](HWND w) {
        ran = true;
        seen = w;
        shownInCheck = IsWindowVisible(w) != 0;
    });
    // Shown without activation 300 ms later, so a check that did not wait would run while the host
    // is still hidden and leave shownInCheck false.
    CallLater(300, [this] { ShowWindow(host, SW_SHOWNA); });
    EXPECT_TRUE(PumpUntil([&] { return ran; }, 5000));
    EXPECT_TRUE(shownInCheck);
    EXPECT_EQ(host, seen);

    ShowWindow(host, SW_HIDE);
    // Reset before each round; a flag left true would make the next PumpUntil return at once.
    ran = false;
    // The macro looks only at failures raised inside its statement, so the pumping that brings the
    // time-out about has to be in there too.
    EXPECT_NONFATAL_FAILURE(
        {
            CallWhenShown([this] { return host; }, [&](HWND w) { ran = true, seen = w; }, 200);
            PumpUntil([&] { return ran; }, 5000);
        },
        "'Test host' of class 'VqTestHost' was not shown within 200 ms");
    EXPECT_TRUE(ran);
    EXPECT_EQ(host, seen);

    ran = false;
    EXPECT_NONFATAL_FAILURE(
        {
            CallWhenShown([] { return HWND(nullptr); }, [&](HWND w) { ran = true, seen = w; }, 200);
            PumpUntil([&] { return ran; }, 5000);
        },
        "no window came within 200 ms");
    // Earlier rounds left the host in seen, so a null here shows that the check did run, with no
    // window.
    EXPECT_EQ(nullptr, seen);
}

TEST(TestSupport, CallWhenWaitsForItsConditionOrFailsAfterItsTimeOut)
{
    bool flag = false, ran = false, flagInCall = false;
    CallWhen([&] { return flag; }, [&] { ran = true, flagInCall = flag; }, "the flag");
    CallLater(300, [&] { flag = true; });
    EXPECT_TRUE(PumpUntil([&] { return ran; }, 5000));
    EXPECT_TRUE(flagInCall);

    ran = false;
    EXPECT_NONFATAL_FAILURE(
        {
            CallWhen([] { return false; }, [&] { ran = true; }, "the flag", 200);
            PumpUntil([&] { return ran; }, 5000);
        },
        "waited in vain for the flag within 200 ms");
    EXPECT_TRUE(ran);
}

// A screenshot aimed at the program folder (the one above this test
// program's tests\ folder), by a bare name in the working folder or by a full
// path, lands in the test program's folder; elsewhere it stays where named.
TEST(TestSupport, ShotsNamedAmongTheProgramsLandInTheTestFolder)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring own(self);
    own = own.substr(0, own.find_last_of(L'\\'));
    // "\tests" is 6 characters long, the length cut off below as well: a program in C:\out\tests
    // gives C:\out as the program folder.
    ASSERT_EQ(0, _wcsicmp(own.substr(own.size() - 6).c_str(), L"\\tests")) << own;
    const std::wstring programs = own.substr(0, own.size() - 6);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t was[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, was);
    ASSERT_TRUE(SetCurrentDirectoryW(programs.c_str()));
    // The first three names all mean the program folder, the third with a forward slash, and are
    // redirected. The last three, a relative path into tests, the test folder itself and the temp
    // folder, come back unchanged.
    const struct {
        std::wstring named, written;
    } cases[] = {{L"shot.png", own + L"\\shot.png"},
                 {programs + L"\\shot.png", own + L"\\shot.png"},
                 {programs + L"/shot.png", own + L"\\shot.png"},
                 {L"tests\\shot.png", L"tests\\shot.png"},
                 {own + L"\\shot.png", own + L"\\shot.png"},
                 {std::wstring(temp) + L"shot.png", std::wstring(temp) + L"shot.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.written, ShotPathOutsidePrograms(c.named)) << c.named;
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    SetCurrentDirectoryW(was);
}
