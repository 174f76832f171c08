// Qz_FontInfo: the font text of component properties.
#include "qz/QzValue.h"
#include "QzValueText.h"

namespace {
// Reads and writes font texts such as "Sans,12,Bold" and lays them over a base font. m_mask
// records which of face, size and style were set: the setters and SetStr maintain it, GetStr
// writes "Default" or -1 for a face or size that is not set, and ChangeSettedValue fills the gaps
// from another object. ToLogFont then makes the structure GDI needs.
bool IsDefaultFace(const wchar_t* face) { return !face || !*face || qz_stricmp2W(face, L"Default") == 0; }

// An optional sign and decimal digits, nothing else.
bool ReadInt(const Qz_WString& t, int& out)
{
    long long v = 0;
    // QzReadDecimal lets through up to 4294967295, more than an int holds, so the range is
    // narrowed to plus or minus 2147483647.
    if (!QzReadDecimal(t.GetString(), v) || v > 0x7FFFFFFF || v < -0x7FFFFFFF)
        return false;
    out = (int)v;
    return true;
}
}  // namespace

Qz_FontInfo::Qz_FontInfo() { Clear(); }

void Qz_FontInfo::Clear()
{
    m_face.Empty();
    m_size = -1;
    m_bold = m_italic = m_underline = m_strikeout = 0;
    m_charset = DEFAULT_CHARSET;
    m_mask = 0;
}

// Null, empty and "Default" take the face back to not set.
void Qz_FontInfo::SetFace(const wchar_t* face)
{
    if (IsDefaultFace(face)) {
        m_face.Empty();
        m_mask &= ~QZ_FONT_FACE;
    } else {
        m_face.Set(face);
        m_mask |= QZ_FONT_FACE;
    }
}

void Qz_FontInfo::SetSize(int size)
{
    // 0 and -1 both mean no size; other negative sizes are kept and later used as a height in
    // pixels.
    if (size == 0 || size == -1) {
        m_size = -1;
        m_mask &= ~QZ_FONT_SIZE;
    } else {
        m_size = size;
        m_mask |= QZ_FONT_SIZE;
    }
}

// Switching a style off sets the mask bit too, so an explicit "not bold" is not replaced by the
// base font's bold. The one bit covers all four styles.
void Qz_FontInfo::SetBold(int on) { m_bold = on ? 1 : 0; m_mask |= QZ_FONT_STYLE; }
void Qz_FontInfo::SetItalic(int on) { m_italic = on ? 1 : 0; m_mask |= QZ_FONT_STYLE; }
void Qz_FontInfo::SetUnderline(int on) { m_underline = on ? 1 : 0; m_mask |= QZ_FONT_STYLE; }
void Qz_FontInfo::SetStrikeout(int on) { m_strikeout = on ? 1 : 0; m_mask |= QZ_FONT_STYLE; }

int Qz_FontInfo::SetStr(const wchar_t* text)
{
    // Cleared first, so null, blank or malformed text leaves an empty font behind the 0.
    Clear();
    Qz_WString all(text ? text : L"");
    all.Trim();
    if (all.IsEmpty()) return 0;
    Qz_FontInfo f;
    bool style = false;
    int item = 0;
    // With <=, the text "Sans," still reaches item 1 as an empty word, which ReadInt refuses,
    // while "Sans" alone is accepted.
    for (int start = 0; start <= all.GetLength(); ++item) {
        int comma = all.Find(L',', start);
        int end = comma < 0 ? all.GetLength() : comma;
        Qz_WString word = all.Mid(start, end - start);
        word.Trim();
        start = end + 1;
        if (item == 0) {
            f.SetFace(word);
        } else if (item == 1) {
            int size;
            if (!ReadInt(word, size)) return 0;
            f.SetSize(size);
        } else if (word.IsEmpty()) {
            // A trailing or doubled comma names no style.
        } else if (qz_stricmp2W(word, L"Bold") == 0) {
            f.m_bold = 1, style = true;
        } else if (qz_stricmp2W(word, L"Italic") == 0) {
            f.m_italic = 1, style = true;
        } else if (qz_stricmp2W(word, L"UnderLine") == 0) {
            f.m_underline = 1, style = true;
        } else if (qz_stricmp2W(word, L"StrikeOut") == 0) {
            f.m_strikeout = 1, style = true;
        } else {
            return 0;
        }
        if (comma < 0) break;
    }
    // A face or size fixes the style as well: "Sans,12" means not bold, whatever the base font
    // says. "Default,-1" leaves everything to the base.
    if (style || f.m_mask) f.m_mask |= QZ_FONT_STYLE;
    *this = f;
    return 1;
}

Qz_WString Qz_FontInfo::GetStr() const
{
    Qz_WString s;
    s.Format(L"%s,%d", (m_mask & QZ_FONT_FACE) ? m_face.GetString() : L"Default",
             (m_mask & QZ_FONT_SIZE) ? m_size : -1);
    if (m_bold) s += L",Bold";
    if (m_italic) s += L",Italic";
    if (m_underline) s += L",UnderLine";
    if (m_strikeout) s += L",StrikeOut";
    return s;
}

void Qz_FontInfo::ChangeSettedValue(const Qz_FontInfo& base)
{
    if (!(m_mask & QZ_FONT_FACE)) m_face = base.m_face;
    if (!(m_mask & QZ_FONT_SIZE)) m_size = base.m_size;
    if (!(m_mask & QZ_FONT_STYLE)) {
        m_bold = base.m_bold;
        m_italic = base.m_italic;
        m_underline = base.m_underline;
        m_strikeout = base.m_strikeout;
    }
    // Merged last, because the tests above need the mask as it was before.
    m_mask |= base.m_mask;
}

void Qz_FontInfo::ToLogFont(LOGFONTW* out, int dpiY) const
{
    if (!out) return;
    ZeroMemory(out, sizeof(*out));
    // A negative size is already a pixel height; a positive one is in points, so 12 at 96 dpi
    // gives -16. Without a size the height stays 0, GDI's default.
    if (m_mask & QZ_FONT_SIZE) out->lfHeight = m_size < 0 ? m_size : -MulDiv(m_size, dpiY, 72);
    out->lfWeight = m_bold ? FW_BOLD : FW_NORMAL;
    out->lfItalic = (BYTE)m_italic;
    out->lfUnderline = (BYTE)m_underline;
    out->lfStrikeOut = (BYTE)m_strikeout;
    out->lfCharSet = QzGetlfCharSet();
    // Cuts a longer face name to 31 characters and the zero.
    if (m_mask & QZ_FONT_FACE) lstrcpynW(out->lfFaceName, m_face, LF_FACESIZE);
}
