/*
 * Decides whether a text run needs another font than its style's and lends that font to the device
 * context while the run is drawn or measured. FallbackFontScope asks ChooseFallbackFont, which
 * goes from the first character above U+00FF to its code page, then to the style font's scripts,
 * and last to the face registered for that code page. The code-page questions go through a
 * replaceable source, which is the system's unless another is set. Enumerated scripts and created
 * fonts are kept in two lists under one lock until ReleaseFallbackFonts.
 */
#include "FontFallback.h"

#include <initguid.h>
#include <mlang.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

namespace vqsci {
namespace {

// MinGW's import libraries lack these two.
DEFINE_GUID(kClsidMultiLanguage, 0x275c23e2, 0x3747, 0x11d0, 0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46);
DEFINE_GUID(kIidMLangCodePages, 0x359f3443, 0xbd4a, 0x11d0, 0xb1, 0x88, 0x00, 0xaa, 0x00, 0x38, 0xc9, 0x69);

class SystemSource : public CodePageSource {
public:
    int CodePageOfChar(wchar_t ch) override {
        // The answer depends on the character and the ANSI code page only,
        // so answers once given are kept; failures are asked again (COM may
        // be initialised later).
        if (known_.empty())
            known_.assign(0x10000, 0);
        // One slot for each UTF-16 unit; 0 means not asked yet. The cast keeps the index within
        // the 0x10000 slots.
        int& kept = known_[static_cast<unsigned short>(ch)];
        if (kept == 0)
            kept = AskMLang(ch);
        // Copied before the slot is reset, so the caller still sees the -1 while the next call
        // asks again.
        const int answer = kept;
        if (answer < 0)
            kept = 0;
        return answer;
    }

    const char* FixedWidthFont(int codePage) override {
        // The registered faces do not change while the program runs: each
        // code page's answer is read from the registry once.
        for (const Face& f : faces_) {
            if (f.codePage == codePage)
                return f.found ? f.utf8.c_str() : nullptr;
        }
        const char* face = ReadFixedWidthFont(codePage);
        // A miss is kept as well, with found false, so a code page without a usable value does not
        // go back to the registry.
        faces_.push_back(Face{codePage, face != nullptr, face ? face : ""});
        return face;
    }

private:
    struct Face {
        int codePage;
        bool found;
        std::string utf8;
    };

    const char* ReadFixedWidthFont(int codePage) {
        wchar_t key[64];
        std::swprintf(key, 64, L"MIME\\Database\\CodePage\\%d", codePage);
        HKEY hkey = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
            return nullptr;
        wchar_t face[LF_FACESIZE + 1] = {};
        DWORD type = 0;
        // One character less than the buffer is offered, because the registry does not promise a
        // terminator. A value that fills all 64 bytes puts the zero below at index 32, the last
        // element.
        DWORD bytes = sizeof(face) - sizeof(wchar_t);
        const LONG rc = RegQueryValueExW(hkey, L"FixedWidthFont", nullptr, &type,
                                         reinterpret_cast<BYTE*>(face), &bytes);
        RegCloseKey(hkey);
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || face[0] == 0)
            return nullptr;
        face[bytes / sizeof(wchar_t)] = 0;
        // A UTF-16 unit takes at most three bytes in UTF-8, which is how face_ is sized. The
        // pointer returned leads into this member, so the next registry read overwrites the text.
        if (WideCharToMultiByte(CP_UTF8, 0, face, -1, face_, sizeof(face_), nullptr, nullptr) == 0)
            return nullptr;
        return face_;
    }

    // MLang first gives the set of code pages that hold the character, then picks one of them,
    // preferring the ANSI code page when it is in the set. Any failed step gives -1.
    static int AskMLang(wchar_t ch) {
        IMLangCodePages* pages = nullptr;
        if (FAILED(CoCreateInstance(kClsidMultiLanguage, nullptr, CLSCTX_ALL, kIidMLangCodePages,
                                    reinterpret_cast<void**>(&pages))) || !pages)
            return -1;
        int answer = -1;
        DWORD mask = 0;
        UINT codePage = 0;
        if (SUCCEEDED(pages->GetCharCodePages(ch, &mask)) &&
            SUCCEEDED(pages->CodePagesToCodePage(mask, GetACP(), &codePage)))
            answer = static_cast<int>(codePage);
        pages->Release();
        return answer;
    }

    std::vector<int> known_;
    std::vector<Face> faces_;
    char face_[LF_FACESIZE * 3 + 1] = {};
};

CodePageSource* g_source = nullptr;

CodePageSource& Source() {
    return g_source ? *g_source : SystemCodePages();
}

// The character sets whose presence the font test records.
const BYTE kCharSets[] = {
    ANSI_CHARSET, DEFAULT_CHARSET, BALTIC_CHARSET, CHINESEBIG5_CHARSET, EASTEUROPE_CHARSET,
    GB2312_CHARSET, GREEK_CHARSET, HANGUL_CHARSET, MAC_CHARSET, OEM_CHARSET, RUSSIAN_CHARSET,
    SHIFTJIS_CHARSET, SYMBOL_CHARSET, TURKISH_CHARSET, VIETNAMESE_CHARSET, JOHAB_CHARSET,
    ARABIC_CHARSET, HEBREW_CHARSET, THAI_CHARSET};
constexpr int kCharSetCount = sizeof(kCharSets) / sizeof(kCharSets[0]);

// The character sets a font family has, as its enumeration reports them.
struct FamilyScripts {
    // Face, character set and technology together are the key of a kept entry; found runs parallel
    // to kCharSets.
    wchar_t face[LF_FACESIZE];
    BYTE charSet;
    int technology;  // of the device asked (a printer may have other fonts)
    bool found[kCharSetCount];
};

// Called by GDI for each font of the enumeration; param carries the FamilyScripts to fill.
// Returning 1 keeps the enumeration going, also for entries that name no script.
int CALLBACK RecordCharSet(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
    const auto* ex = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    if (ex->elfScript[0] == 0)
        return 1;
    auto* scripts = reinterpret_cast<FamilyScripts*>(param);
    for (int i = 0; i < kCharSetCount; i++) {
        if (kCharSets[i] == lf->lfCharSet)
            scripts->found[i] = true;
    }
    return 1;
}

// What painting asks again and again, kept: the scripts of the families
// enumerated so far and the fallback fonts made so far. Both lists are
// short (a few style faces, a few fallback faces and sizes); a full list
// starts again.
constexpr size_t kKeptFamilies = 64;
constexpr size_t kKeptFonts = 32;

struct KeptFont {
    LOGFONTW lf;
    HFONT font;
};

// Guards both lists below. It is not recursive: ScriptsOfFamily and DeleteKeptFonts do not take it
// and rely on their callers holding it.
std::mutex g_keptLock;
std::vector<FamilyScripts> g_families;
std::vector<KeptFont> g_fonts;

// The reference points into g_families and ends with the next insertion or clearing, so it must be
// used while the lock is held.
const FamilyScripts& ScriptsOfFamily(HDC hdc, const LOGFONTW& lf) {
    const int technology = GetDeviceCaps(hdc, TECHNOLOGY);
    for (const FamilyScripts& f : g_families) {
        if (f.charSet == lf.lfCharSet && f.technology == technology &&
            std::wcsncmp(f.face, lf.lfFaceName, LF_FACESIZE) == 0)
            return f;
    }
    if (g_families.size() >= kKeptFamilies)
        g_families.clear();
    FamilyScripts scripts = {};
    std::wcsncpy(scripts.face, lf.lfFaceName, LF_FACESIZE - 1);
    scripts.charSet = lf.lfCharSet;
    scripts.technology = technology;
    LOGFONTW query = {};
    std::wcsncpy(query.lfFaceName, scripts.face, LF_FACESIZE - 1);
    // GDI limits the enumeration to this character set, or reports all of them for
    // DEFAULT_CHARSET. The answer therefore depends on it, which is why it belongs to the key.
    query.lfCharSet = lf.lfCharSet;
    EnumFontFamiliesExW(hdc, &query, RecordCharSet, reinterpret_cast<LPARAM>(&scripts), 0);
    g_families.push_back(scripts);
    return g_families.back();
}

// Compares field by field, since characters after the end of a face name may differ between equal
// descriptions. A field newly set in ChooseFallbackFont must be compared here too, or the wrong
// kept font would be returned.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfStrikeOut == b.lfStrikeOut && a.lfUnderline == b.lfUnderline && a.lfCharSet == b.lfCharSet &&
           a.lfQuality == b.lfQuality && a.lfWidth == b.lfWidth &&
           std::wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

void DeleteKeptFonts() {
    for (const KeptFont& k : g_fonts)
        DeleteObject(k.font);
    g_fonts.clear();
}

// The fallback font of the description; the font stays with the list.
HFONT KeptFallbackFont(const LOGFONTW& lf) {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    for (const KeptFont& k : g_fonts) {
        if (SameFont(k.lf, lf))
            return k.font;
    }
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return nullptr;
    // The new font is not in the list yet, so emptying a full list does not delete it.
    if (g_fonts.size() >= kKeptFonts)
        DeleteKeptFonts();
    g_fonts.push_back(KeptFont{lf, font});
    return font;
}

} // namespace

CodePageSource& SystemCodePages() {
    static SystemSource source;
    return source;
}

// Only the pointer is stored: the source must outlive its use, and the caller puts the previous
// one back. A null answer means that the system's source was in place.
CodePageSource* SetCodePageSource(CodePageSource* source) {
    CodePageSource* previous = g_source;
    g_source = source;
    return previous;
}

int CodePageOfChar(wchar_t ch) {
    return Source().CodePageOfChar(ch);
}

const char* FixedWidthFontOfCodePage(int codePage) {
    return Source().FixedWidthFont(codePage);
}

int CharSetOfCodePage(int codePage) {
    switch (codePage) {
    case 874: return THAI_CHARSET;
    case 932: return SHIFTJIS_CHARSET;
    case 936: return GB2312_CHARSET;
    case 949: return HANGUL_CHARSET;
    case 950: return CHINESEBIG5_CHARSET;
    case 1250: return EASTEUROPE_CHARSET;
    case 1251: return RUSSIAN_CHARSET;
    case 1252: return ANSI_CHARSET;
    case 1253: return GREEK_CHARSET;
    case 1254: return TURKISH_CHARSET;
    case 1255: return HEBREW_CHARSET;
    case 1256: return ARABIC_CHARSET;
    case 1257: return BALTIC_CHARSET;
    case 1361: return JOHAB_CHARSET;
    default: return DEFAULT_CHARSET;
    }
}

bool FontHasCodePageScript(HDC hdc, HFONT font, int codePage) {
    LOGFONTW lf = {};
    if (!font || GetObjectW(font, sizeof(lf), &lf) == 0)
        return false;
    // A code page without a case of its own, such as 437, becomes DEFAULT_CHARSET and is looked up
    // under that entry.
    const int charSet = CharSetOfCodePage(codePage);
    const std::lock_guard<std::mutex> lock(g_keptLock);
    const FamilyScripts& scripts = ScriptsOfFamily(hdc, lf);
    for (int i = 0; i < kCharSetCount; i++) {
        if (kCharSets[i] == charSet)
            return scripts.found[i];
    }
    return false;
}

// The cheap tests come first, so a run of Latin-1 text returns before any code page, font or
// registry is asked. Every false answer means that the style font stays.
bool ChooseFallbackFont(HDC hdc, HFONT styleFont, const wchar_t* text, int length, LOGFONTW& fallback) {
    int first = 0;
    while (first < length && text[first] <= 0xFF)
        first++;
    if (first >= length)
        return false;
    // The first character above U+00FF decides for the whole run; later ones of other scripts are
    // not looked at.
    const int codePage = CodePageOfChar(text[first]);
    if (codePage <= 0)
        return false;
    LOGFONTW style = {};
    const bool readable = styleFont && GetObjectW(styleFont, sizeof(style), &style) != 0;
    if (readable && _wcsicmp(style.lfFaceName, L"Consolas") == 0)
        return false;
    if (FontHasCodePageScript(hdc, styleFont, codePage))
        return false;
    const char* face = FixedWidthFontOfCodePage(codePage);
    if (!face || !*face)
        return false;
    // Clears the fields not set below, such as width and underline, so that SameFont compares
    // defined values.
    fallback = LOGFONTW();
    if (MultiByteToWideChar(CP_UTF8, 0, face, -1, fallback.lfFaceName, LF_FACESIZE) == 0)
        return false;
    fallback.lfCharSet = static_cast<BYTE>(CharSetOfCodePage(codePage));
    // A negative height asks GDI for the character height without internal leading. Both 16 and
    // -16 become -16; 0 or an unreadable style font gives -12.
    fallback.lfHeight = (readable && style.lfHeight != 0) ? -std::abs(style.lfHeight) : -12;
    // Semi-bold and heavier weights count as bold.
    fallback.lfWeight = (readable && style.lfWeight >= FW_SEMIBOLD) ? FW_BOLD : FW_NORMAL;
    fallback.lfItalic = readable ? style.lfItalic : 0;
    fallback.lfStrikeOut = readable ? style.lfStrikeOut : 0;
    fallback.lfQuality = readable ? style.lfQuality : DEFAULT_QUALITY;
    return true;
}

FallbackFontScope::FallbackFontScope(HDC hdc, HFONT styleFont, const wchar_t* text, int length)
    : hdc_(hdc) {
    LOGFONTW lf;
    if (!ChooseFallbackFont(hdc, styleFont, text, length, lf))
        return;
    // The list owns the font, so the destructor selects the previous one back but deletes nothing.
    // When creation fails, font_ stays null and the style font remains in use.
    font_ = KeptFallbackFont(lf);
    if (font_)
        previous_ = SelectObject(hdc_, font_);
}

FallbackFontScope::~FallbackFontScope() {
    if (font_)
        SelectObject(hdc_, previous_);
}

void ReleaseFallbackFonts() {
    // No FallbackFontScope should be alive at this point, since a GDI font must not be deleted
    // while it is selected into a device context.
    const std::lock_guard<std::mutex> lock(g_keptLock);
    DeleteKeptFonts();
    g_families.clear();
}

bool CompletesCompositionOnClick() {
    OSVERSIONINFOW info = {};
    // GetVersionExW requires the size to be set before the call.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info))
        return false;
#pragma GCC diagnostic pop
    // Version 6.1 fails the test, 6.2 passes by its minor number and 10.0 by its major number
    // alone.
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
           (info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 2));
}

} // namespace vqsci
