// Font fallback by code page for the editing component's GDI drawing: when a
// text run holds a character above U+00FF whose script the style's font
// cannot show, the run is drawn and measured with the fixed-width font that
// the system registers for that character's code page.
#pragma once
#include <windows.h>

namespace vqsci {

// The two code-page questions of the fallback. The system's answers come
// from MLang and the MIME code-page database under HKEY_CLASSES_ROOT; tests
// put their own answers in place with SetCodePageSource.
class CodePageSource {
public:
    virtual ~CodePageSource() = default;
    // The code page that holds the character, or -1 when it cannot be told.
    virtual int CodePageOfChar(wchar_t ch) = 0;
    // The fixed-width face registered for the code page as UTF-8, or null.
    // The text stays valid until the next call.
    virtual const char* FixedWidthFont(int codePage) = 0;
};

// The system's answers (MLang through COM; the registry value
// "FixedWidthFont" of HKCR\MIME\Database\CodePage\<cp>).
CodePageSource& SystemCodePages();
// Puts a source in place (null: the system's); answers the previous one.
CodePageSource* SetCodePageSource(CodePageSource* source);

// The questions, through the source in place.
int CodePageOfChar(wchar_t ch);
const char* FixedWidthFontOfCodePage(int codePage);
// The GDI character set of a code page (DEFAULT_CHARSET for unlisted ones).
int CharSetOfCodePage(int codePage);
// Whether the font family of the font has the script of the code page's
// character set, as the device context's font enumeration reports it. Each
// family is enumerated once; the answers are kept until ReleaseFallbackFonts.
bool FontHasCodePageScript(HDC hdc, HFONT font, int codePage);

// The fallback decision for one UTF-16 text run drawn with styleFont.
// Answers true and the fallback font's description when the run needs it.
bool ChooseFallbackFont(HDC hdc, HFONT styleFont, const wchar_t* text, int length, LOGFONTW& fallback);

// Selects the fallback font into the device context for its lifetime when
// the run needs one; the style font is selected again afterwards. Fallback
// fonts are made once for each description and kept until
// ReleaseFallbackFonts.
class FallbackFontScope {
public:
    FallbackFontScope(HDC hdc, HFONT styleFont, const wchar_t* text, int length);
    ~FallbackFontScope();
    FallbackFontScope(const FallbackFontScope&) = delete;
    FallbackFontScope& operator=(const FallbackFontScope&) = delete;
    bool Active() const { return font_ != nullptr; }

private:
    HDC hdc_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// Deletes the kept fallback fonts and forgets the font families' scripts
// (the component calls it when it releases its resources).
void ReleaseFallbackFonts();

// Whether a left click first completes the input-method composition
// (version 6.2 of the NT platform and later).
bool CompletesCompositionOnClick();

} // namespace vqsci
