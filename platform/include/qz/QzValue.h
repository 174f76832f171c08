// The value module of QzPlatformLib320U: font texts (Qz_FontInfo) and the
// extended colour value with its texts.
//
// Extended colour value: 0xFFFFFFFF the default colour; 0x80000000 + n the
// system colour n (GetSysColor index 0 to 30); 0x40000000 + n the project's
// user colour n (0 to 63); any other value a COLORREF 0x00BBGGRR.
#pragma once

#include <qz/QzBaseLib.h>

#include <qz/QzPlatExport.h>

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

enum Qz_StyleFontKind { QZ_STYLEFONT_FIXED = 0, QZ_STYLEFONT_NORMAL = 1 };

// The parts of a font that are set.
enum { QZ_FONT_FACE = 0x1, QZ_FONT_SIZE = 0x2, QZ_FONT_STYLE = 0x4 };

// A font as component properties give it: "Face,size,Bold,Italic,UnderLine,
// StrikeOut". The face "Default" (or empty) and the sizes -1 and 0 mean
// unset; a size > 0 is in points, one below -1 a pixel height.
class QZPLAT_API Qz_FontInfo {
 public:
  Qz_FontInfo();
  void Clear();

  // Reads a font text: items separated by ",", trimmed; the face, then an
  // integer size, then the style words in any order and letter case.
  // Answers 1, or 0 with the object left default (empty text, a size that
  // is not an integer, an unknown word).
  int SetStr(const wchar_t* text);
  // The face (or "Default"), the size (or -1), then ",Bold", ",Italic",
  // ",UnderLine", ",StrikeOut" for the styles that are on.
  Qz_WString GetStr() const;

  int IsDefault() const { return m_mask == 0; }
  int IsSetted() const { return m_mask != 0; }
  // Every part not set is taken from base; the set parts become the union.
  void ChangeSettedValue(const Qz_FontInfo& base);
  // Height: a size below 0 as it is, else -MulDiv(size, dpiY, 72) (0 when
  // unset); weight 700 or 400; the face unless unset; the charset of the
  // ANSI code page.
  void ToLogFont(LOGFONTW* out, int dpiY) const;

  const Qz_WString& GetFace() const { return m_face; }
  // An empty face or "Default" unsets it.
  void SetFace(const wchar_t* face);
  int GetSize() const { return m_size; }
  // -1 and 0 unset it.
  void SetSize(int size);
  int GetBold() const { return m_bold; }
  int GetItalic() const { return m_italic; }
  int GetUnderline() const { return m_underline; }
  int GetStrikeout() const { return m_strikeout; }
  // Each sets the style part.
  void SetBold(int on);
  void SetItalic(int on);
  void SetUnderline(int on);
  void SetStrikeout(int on);
  BYTE GetCharSet() const { return m_charset; }
  void SetCharSet(BYTE charset) { m_charset = charset; }
  int GetMask() const { return m_mask; }

 private:
  Qz_WString m_face;
  int m_size;
  int m_bold, m_italic, m_underline, m_strikeout;
  BYTE m_charset;
  int m_mask;
};

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

enum : DWORD {
  QZ_COLOR_DEFAULT = 0xFFFFFFFF,
  QZ_COLOR_SYSTEM = 0x80000000,
  QZ_COLOR_USER = 0x40000000
};

// The project's global object (QzPlatform.h): user colours resolve through it.
class Qz_PlatformGlobal;

// The extended value of a colour text (trimmed, read without case): "",
// "-1" or "default"; "#RRGGBB"; an integer text; a system colour name;
// "User Color n" or "usern"; a web colour name. 0xFFFFFFFF for a text that
// names no colour. With resolve the value goes through GetRGBColor.
QZPLAT_API DWORD GetColorValue(const wchar_t* text, int resolve = 0, Qz_PlatformGlobal* global = nullptr);
// The text of an extended value: "-1", the system name, "User Color n", the
// first web name of the RGB value, else "#RRGGBB".
QZPLAT_API Qz_WString GetRGBColorValue(DWORD value);
// The COLORREF of an extended value; 0xFFFFFFFF for the default colour and
// for a user colour without a global object or not defined.
QZPLAT_API DWORD GetRGBColor(DWORD value, Qz_PlatformGlobal* global = nullptr);

// The web colour table, in its order: answers the name of row i (null
// beyond the end) and its COLORREF.
QZPLAT_API const wchar_t* QzGetWebColor(int i, DWORD* rgb);
// The system colour name of index n (null for 25 and beyond 30).
QZPLAT_API const wchar_t* QzGetSysColorName(int n);
