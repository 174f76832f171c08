// The editing component and its lexers are built for the target and work.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "ILexer.h"
#include "Scintilla.h"
#include "Lexilla.h"

extern "C" int Scintilla_RegisterClasses(void* hInstance);
extern "C" int Scintilla_ReleaseResources();

TEST(ScintillaSmoke, EditsTextAndStylesWithCppLexer)
{
    ASSERT_TRUE(Scintilla_RegisterClasses(GetModuleHandleW(nullptr)));
    HWND w = CreateWindowExW(0, L"Scintilla", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    const char* text = "int main() { return 0; }";
    SendMessageW(w, SCI_SETTEXT, 0, (LPARAM)text);
    EXPECT_EQ(SendMessageW(w, SCI_GETLENGTH, 0, 0), (LRESULT)strlen(text));

    Scintilla::ILexer5* lexer = CreateLexer("cpp");
    ASSERT_NE(lexer, nullptr);
    SendMessageW(w, SCI_SETILEXER, 0, (LPARAM)lexer);
    SendMessageW(w, SCI_SETKEYWORDS, 0, (LPARAM)"int return");
    SendMessageW(w, SCI_COLOURISE, 0, -1);
    // "int" is a keyword of the C++ lexer: style 5.
    EXPECT_EQ(SendMessageW(w, SCI_GETSTYLEAT, 0, 0), 5);
    DestroyWindow(w);
}
