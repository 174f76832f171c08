// Our build of the editing component: its window classes and added messages,
// driven by messages to a real window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FakeCodePages.h"
#include "ILexer.h"
#include "SciFormat.h"
#include "SciLexer.h"
#include "SciTestWindow.h"
#include "VqTestSupport.h"

using scitest::SciWindow;

namespace {

std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; i++) {
        text += std::to_string(i);
        if (i < count)
            text += "\n";
    }
    return text;
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; i++)
        text += piece;
    return text;
}

// Dark pixels of the editor's text area as painted now.
int InkOf(const SciWindow& w) {
    RECT rc;
    GetClientRect(w.Editor(), &rc);
    const int left = static_cast<int>(w.Send(SCI_GETMARGINWIDTHN, 0) + w.Send(SCI_GETMARGINWIDTHN, 1)) + 4;
    const std::vector<COLORREF> pixels = w.Capture();
    int ink = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        const COLORREF c = pixels[i];
        if (static_cast<int>(i % rc.right) >= left && GetRValue(c) + GetGValue(c) + GetBValue(c) < 200)
            ink++;
    }
    return ink;
}

} // namespace

TEST(Scintilla320Classes, RegisteredUnderTheLibraryNames)
{
    ASSERT_TRUE(scitest::EnsureRegistered());
    HINSTANCE self = GetModuleHandleW(nullptr);
    WNDCLASSEXW edit = {sizeof(edit)};
    ASSERT_TRUE(GetClassInfoExW(self, L"Scintilla320", &edit));
    EXPECT_EQ(edit.style, UINT(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(edit.cbWndExtra, int(sizeof(void*)));
    EXPECT_EQ(edit.hCursor, nullptr);
    EXPECT_EQ(edit.hbrBackground, nullptr);
    WNDCLASSEXW tip = {sizeof(tip)};
    ASSERT_TRUE(GetClassInfoExW(self, L"CallTip320", &tip));
    EXPECT_EQ(tip.style, UINT(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(tip.cbWndExtra, int(sizeof(void*)));
    EXPECT_NE(tip.hCursor, nullptr);
    WNDCLASSEXW other = {sizeof(other)};
    EXPECT_TRUE(GetClassInfoExW(self, L"ListBoxX", &other));
    EXPECT_FALSE(GetClassInfoExW(self, L"Scintilla", &other));
    EXPECT_FALSE(GetClassInfoExW(self, L"CallTip", &other));

    // The call tip is a "CallTip320" popup named "ACallTip", owned by the editor.
    SciWindow w;
    w.SetText("f(");
    w.SendText(SCI_CALLTIPSHOW, 1, "f(int a)");
    ASSERT_EQ(w.Send(SCI_CALLTIPACTIVE), 1);
    HWND popup = FindWindowW(L"CallTip320", L"ACallTip");
    ASSERT_NE(popup, nullptr);
    // A popup's owner is the top-level window of the editor it was created for.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), GetAncestor(w.Editor(), GA_ROOT));
    EXPECT_TRUE(GetWindowLongW(popup, GWL_STYLE) & WS_POPUP);
}

TEST(Scintilla320Margin, FollowsTheLineCountAfterEdits)
{
    SciWindow w;
    w.SetText(Lines(9));
    EXPECT_EQ(w.Send(SCI_UPDATELINENUMBERWIDTH), 0);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(1));

    w.Send(SCI_DOCUMENTEND);
    w.Send(SCI_NEWLINE);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(2));
    w.Send(SCI_UNDO);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(1));
    w.Send(SCI_REDO);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(2));
    w.Send(SCI_DELETEBACK);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(1));

    w.SendText(SCI_APPENDTEXT, 2, "\na");
    EXPECT_EQ(w.Send(SCI_GETLINECOUNT), 10);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(2));
    // Delete at the caret joins the last two lines.
    w.Send(SCI_GOTOPOS, w.Send(SCI_GETLENGTH) - 2);
    w.Send(SCI_CLEAR);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(1));
    // Cut of a selection across lines.
    w.SetText(Lines(12));
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    w.Send(SCI_SETSEL, 0, w.Send(SCI_POSITIONFROMLINE, 4));
    w.Send(SCI_CUT);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(1));

    // 1000 lines need four digits; the owner's own width does not stay.
    w.SetText(Lines(1000));
    w.Send(SCI_SETMARGINWIDTHN, 0, 1);
    EXPECT_EQ(w.Send(SCI_INITLINENUMBERWIDTH), 0);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(4));
}

TEST(Scintilla320Margin, LineNumbersTheOwnerHidStayHidden)
{
    SciWindow w;
    w.SetText(Lines(9));
    w.Send(SCI_SETMARGINWIDTHN, 0, 0);
    w.Send(SCI_DOCUMENTEND);
    w.Send(SCI_NEWLINE);
    w.Send(SCI_UNDO);
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    w.Send(SCI_INITLINENUMBERWIDTH);
    w.Send(SCI_STYLESETSIZE, STYLE_LINENUMBER, 14);
    RedrawWindow(w.Editor(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(w.MarginWidth(), 0);
    // Shown again by the owner, the margin follows the rule once more.
    w.Send(SCI_SETMARGINWIDTHN, 0, 40);
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(1));
}

TEST(Scintilla320Margin, FollowsStyleChangesZoomAndRefresh)
{
    SciWindow w;
    w.SendText(SCI_STYLESETFONT, STYLE_LINENUMBER, "DejaVu Sans Mono");
    w.SetText(Lines(20));
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    const int before = w.MarginWidth();
    // A changed line-number style takes effect at the next refresh.
    w.Send(SCI_STYLESETSIZE, STYLE_LINENUMBER, 24);
    EXPECT_EQ(w.MarginWidth(), before);
    EXPECT_EQ(w.Send(SCI_REFRESHSTYLES), 0);
    const int bigger = w.MarginWidth();
    EXPECT_GT(bigger, before);
    EXPECT_EQ(bigger, w.RuleWidth(2));
    // Up to date: nothing happens, though the line count needs another width.
    w.SendText(SCI_INSERTTEXT, 0, Lines(100) + "\n");
    EXPECT_EQ(w.Send(SCI_REFRESHSTYLES), 0);
    EXPECT_EQ(w.MarginWidth(), bigger);
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(3));
    // A paint refreshes the style data after a style change.
    w.Send(SCI_STYLESETSIZE, STYLE_LINENUMBER, 10);
    w.Send(SCI_DELETERANGE, 0, w.Send(SCI_POSITIONFROMLINE, 100));
    RedrawWindow(w.Editor(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(w.MarginWidth(), w.RuleWidth(2));

    // The margin has its new width when SCN_ZOOM arrives.
    w.Send(SCI_SETZOOM, 6);
    ASSERT_EQ(w.marginAtZoom.size(), 1u);
    EXPECT_EQ(w.marginAtZoom[0], w.RuleWidth(2));
    EXPECT_GT(w.marginAtZoom[0], before);
}

TEST(Scintilla320Messages, KeyCommandsCloseListsAndTips)
{
    SciWindow w;
    w.SetText("a");
    w.Send(SCI_GOTOPOS, 1);
    w.SendText(SCI_AUTOCSHOW, 1, "alpha beta");
    ASSERT_EQ(w.Send(SCI_AUTOCACTIVE), 1);
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    EXPECT_EQ(w.Send(SCI_AUTOCACTIVE), 0);

    w.SendText(SCI_CALLTIPSHOW, 0, "tip");
    ASSERT_EQ(w.Send(SCI_CALLTIPACTIVE), 1);
    w.Send(SCI_REFRESHSTYLES);
    EXPECT_EQ(w.Send(SCI_CALLTIPACTIVE), 0);

    // The other additions leave a list open.
    w.SendText(SCI_AUTOCSHOW, 1, "alpha beta");
    w.Send(SCI_GETLINESTART, 0);
    w.Send(SCI_SETAUTOINDENT, 1);
    EXPECT_EQ(w.Send(SCI_AUTOCACTIVE), 1);
    w.Send(SCI_AUTOCCANCEL);
}

TEST(Scintilla320Messages, OnlySomeAdditionsAreRecorded)
{
    SciWindow w;
    w.SetText("abc");
    w.Send(SCI_STARTRECORD);
    w.Send(SCI_NEXTWORDSTART, 0, 1);
    w.Send(SCI_UPDATELINENUMBERWIDTH);
    w.Send(SCI_SETAUTOINDENT, 1);
    w.Send(SCI_GETLINESTART, 0);
    w.Send(SCI_INITLINENUMBERWIDTH);
    w.Send(SCI_REFRESHSTYLES);
    w.Send(SCI_GETCOMPOSITUSE, 949);
    w.Send(SCI_STYLESETSTRIKEOUT, 1, 1);
    w.Send(SCI_STOPRECORD);
    ASSERT_EQ(w.macros.size(), 3u);
    EXPECT_EQ(w.macros[0].message, SCI_UPDATELINENUMBERWIDTH);
    EXPECT_EQ(w.macros[1].message, SCI_SETAUTOINDENT);
    EXPECT_EQ(w.macros[1].wParam, 1u);
    EXPECT_EQ(w.macros[2].message, SCI_REFRESHSTYLES);
}

TEST(Scintilla320Messages, LineStartsAreClamped)
{
    SciWindow w;
    w.SetText("ab\ncde\nf");
    const struct {
        WPARAM line;
        LRESULT start;
    } cases[] = {
        {WPARAM(-1), 0}, {WPARAM(-50), 0}, {0, 0}, {1, 3}, {2, 7}, {3, 8}, {100, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.Send(SCI_GETLINESTART, c.line), c.start) << static_cast<long long>(c.line);
}

TEST(Scintilla320Messages, WordStartsCountEveryHighByteAsWord)
{
    SciWindow w;
    // "ab  c;;d\r\n" then two Hangul syllables (3 bytes each), a space and "x".
    w.SetText(std::string("ab  c;;d\r\n") + u8"\uD55C\uAE00 x");
    const struct {
        WPARAM pos;
        LPARAM direction;
        LRESULT expected;
    } cases[] = {
        {0, 1, 4},      // word, then the spaces
        {1, 0, 4},
        {4, 1, 5},      // "c"
        {5, 1, 7},      // ";;"
        {7, 1, 8},      // "d" stops at the line end
        {8, 1, 10},     // the line end
        {10, 1, 17},    // both syllables and the space
        {12, 1, 17},    // from inside a character: the byte rule
        {17, 1, 18},
        {18, 1, 18},    // document end
        {18, -1, 17},
        {17, -1, 10},   // back over the space, then the syllables
        {4, -1, 0},
        {7, -1, 5},
        {0, -1, 0},
        {500, 1, 18},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.Send(SCI_NEXTWORDSTART, c.pos, c.direction), c.expected)
            << c.pos << " " << c.direction;
}

TEST(Scintilla320Messages, AutoIndentCopiesTheLeadingBlanks)
{
    SciWindow w;
    w.Send(SCI_SETEOLMODE, SC_EOL_LF);
    w.SetText("\t  abc");
    w.Send(SCI_DOCUMENTEND);
    w.Send(SCI_NEWLINE);
    EXPECT_EQ(w.Text(), "\t  abc\n");   // off at creation

    w.SetText("\t  abc");
    w.Send(SCI_SETEOLMODE, SC_EOL_CRLF);
    EXPECT_EQ(w.Send(SCI_SETAUTOINDENT, 1), 0);
    w.Send(SCI_DOCUMENTEND);
    w.Send(SCI_NEWLINE);
    EXPECT_EQ(w.Text(), "\t  abc\r\n\t  ");
    EXPECT_EQ(w.Send(SCI_GETCURRENTPOS), w.Send(SCI_GETLENGTH));
    EXPECT_EQ(w.Send(SCI_GETANCHOR), w.Send(SCI_GETLENGTH));
    // One undo step takes the line end and the indentation back.
    w.Send(SCI_UNDO);
    EXPECT_EQ(w.Text(), "\t  abc");

    // In the middle of a line the rest moves down; the caret goes to its first non-blank.
    w.Send(SCI_SETEOLMODE, SC_EOL_LF);
    w.SetText("  ab cd");
    w.Send(SCI_GOTOPOS, 4);
    w.Send(SCI_NEWLINE);
    EXPECT_EQ(w.Text(), "  ab\n   cd");
    EXPECT_EQ(w.Send(SCI_GETCURRENTPOS), 8);

    // A line without indentation gives none.
    w.SetText("abc");
    w.Send(SCI_DOCUMENTEND);
    w.Send(SCI_NEWLINE);
    EXPECT_EQ(w.Text(), "abc\n");
    w.Send(SCI_SETAUTOINDENT, 0);
    w.SetText("  x");
    w.Send(SCI_DOCUMENTEND);
    w.Send(SCI_NEWLINE);
    EXPECT_EQ(w.Text(), "  x\n");
}

TEST(Scintilla320Messages, StrikeOutReachesTheFont)
{
    SciWindow w;
    w.SendText(SCI_STYLESETFONT, STYLE_DEFAULT, "DejaVu Sans Mono");
    w.SetText("mmmmmmmm");
    w.Send(SCI_STYLESETSIZE, STYLE_DEFAULT, 20);
    w.Send(SCI_STYLECLEARALL);
    w.Capture();   // the first paint lays the view out
    const int plain = InkOf(w);
    ASSERT_GT(plain, 0);

    EXPECT_EQ(w.Send(SCI_STYLESETSTRIKEOUT, 0, 1), 0);
    const int struck = InkOf(w);
    EXPECT_GT(struck, plain);
    w.Send(SCI_STYLESETSTRIKEOUT, 0, 0);
    EXPECT_EQ(InkOf(w), plain);

    // The default style's flag is copied to every style.
    w.Send(SCI_STYLESETSTRIKEOUT, STYLE_DEFAULT, 1);
    w.Send(SCI_STYLECLEARALL);
    EXPECT_EQ(InkOf(w), struck);
    w.Send(SCI_STYLESETSTRIKEOUT, STYLE_DEFAULT, 0);
    w.Send(SCI_STYLECLEARALL);

    // Styles above 127 are left alone, and the standard message of that number is gone.
    w.Send(SCI_STARTSTYLING, 0);
    w.Send(SCI_SETSTYLING, 8, 200);
    w.Send(SCI_STYLESETSIZE, 200, 20);
    const int high = InkOf(w);
    w.Send(SCI_STYLESETSTRIKEOUT, 200, 1);
    EXPECT_EQ(InkOf(w), high);
    w.Send(SCI_STYLESETSTRIKEOUT, 5, 1);
    EXPECT_EQ(w.Send(SCI_GETINDICATORCURRENT), 0);
}

TEST(Scintilla320Mouse, DoubleClicksReachTheParentAsZero)
{
    SciWindow w;
    w.SetText("word other");
    PostMessageW(w.Editor(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5));
    ASSERT_TRUE(vqtest::PumpUntil([&] { return !w.doubleClicks.empty(); }, 3000));
    EXPECT_EQ(w.doubleClicks[0].first, 0u);
    EXPECT_EQ(w.doubleClicks[0].second, 0);
    EXPECT_EQ(w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5)), 0);
}

TEST(Scintilla320CompositUse, AsksTheCodePageOfCharactersAboveLatin1)
{
    SciWindow w;
    scitest::FakeCodePages pages;
    const std::string hangul = u8"\uD55C\uAE00";
    const struct {
        std::string text;
        int codePage;
        LRESULT expected;
        size_t asked;
    } cases[] = {
        {"plain text", 949, 0, 0},
        {u8"caf\u00E9 \u00FF", 1252, 0, 0},          // Latin-1 is never asked
        {hangul, 65001, 0, 0},
        {u8"abc " + hangul, 949, 0, 2},
        {u8"abc " + hangul, 1252, 1, 1},               // stops at the first
        {u8"\u4E00", 949, 1, 1},                       // undetermined counts as different
        {u8"\u0416" + hangul, 1251, 1, 2},
        {Repeat(hangul, 100), 949, 0, 200},            // 600 bytes, examined whole
        {Repeat(u8"\uD55C", 199) + u8"\u3042", 949, 1, 200},
    };
    for (const auto& c : cases) {
        pages.asked.clear();
        w.SetText(c.text);
        EXPECT_EQ(w.Send(SCI_GETCOMPOSITUSE, c.codePage), c.expected) << c.text;
        EXPECT_EQ(pages.asked.size(), c.asked) << c.text;
        for (wchar_t ch : pages.asked)
            EXPECT_NE(ch, 0xFFFD) << "a piece was cut inside a character";
    }
    // The standard message of that number is gone.
    EXPECT_EQ(w.Send(SCI_AUTOCGETMAXWIDTH), 0);
}

TEST(Scintilla320Lexers, LexersOfTheExtensionTableColourSamples)
{
    const struct {
        const wchar_t* extension;
        const char* keywords;
        std::string text;
        std::vector<std::pair<int, int>> styles;  // position, style
    } cases[] = {
        {L"js", "var function return", "var s = \"x\"; // note",
         {{0, SCE_C_WORD}, {8, SCE_C_STRING}, {15, SCE_C_COMMENTLINE}}},
        {L"XML", "", "<a b=\"c\"><!-- x --></a>",
         {{1, SCE_H_TAG}, {3, SCE_H_ATTRIBUTE}, {5, SCE_H_DOUBLESTRING}, {12, SCE_H_COMMENT}}},
        {L"txt", "", "var x", {{0, 0}, {4, 0}}},
    };
    for (const auto& c : cases) {
        SciWindow w;
        w.Send(SCI_SETILEXER, 0, reinterpret_cast<LPARAM>(SciCreateLexerOfFormat(SciFormatFromExtension(c.extension))));
        w.SendText(SCI_SETKEYWORDS, 0, c.keywords);
        w.SetText(c.text);
        w.Send(SCI_COLOURISE, 0, -1);
        for (const auto& [pos, style] : c.styles)
            EXPECT_EQ(w.Send(SCI_GETSTYLEAT, pos), style) << c.text << " @" << pos;
    }
}

// Last: releasing unregisters both classes; registering works again.
TEST(Scintilla320Zz, ReleaseUnregistersBothClasses)
{
    ASSERT_TRUE(scitest::EnsureRegistered());
    HINSTANCE self = GetModuleHandleW(nullptr);
    EXPECT_EQ(Scintilla_ReleaseResources(), 1);
    WNDCLASSEXW info = {sizeof(info)};
    EXPECT_FALSE(GetClassInfoExW(self, L"Scintilla320", &info));
    EXPECT_FALSE(GetClassInfoExW(self, L"CallTip320", &info));
    EXPECT_EQ(Scintilla_ReleaseResources(), 0);
    EXPECT_EQ(Scintilla_RegisterClasses(self), 1);
    EXPECT_TRUE(GetClassInfoExW(self, L"Scintilla320", &info));
    EXPECT_EQ(Scintilla_RegisterClasses(self), 0);  // already registered
}
