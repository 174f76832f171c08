// Drawing and system helpers of QzPlatformLib320U, and the layer's message
// table.
#pragma once

#include <oaidl.h>

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzPlatExport.h>

// Border codes, in the order of the Border property's choices.
enum {
  QZ_BORDER_NONE = 0,
  QZ_BORDER_FLAT,
  QZ_BORDER_SUNKEN,
  QZ_BORDER_RAISED,
  QZ_BORDER_ETCHED,
  QZ_BORDER_BUMP,
  QZ_BORDER_SHADOW
};

// The border code of a Border text (any case); QZ_BORDER_FLAT for others.
QZPLAT_API int QzBorderCode(const wchar_t* text);
// The colours a border is drawn with (COLORREF).
struct Qz_BorderColors {
  COLORREF flat;       // the flat line
  COLORREF hilight;    // the lit edge
  COLORREF light;      // the inner lit edge
  COLORREF shadow;     // the shaded edge
  COLORREF darkShadow; // the outer shaded edge
};
// Draws the border inside rect and answers the area left inside it.
QZPLAT_API RECT DrawWindowBorder(HDC dc, const RECT& rect, int borderCode, const Qz_BorderColors& colors);
// Draws bmp at x, y leaving the pixels of colour key out.
QZPLAT_API void DrawTransparentBitmap(HDC dc, HBITMAP bmp, int x, int y, COLORREF key);
// The same, stretched to dst.
QZPLAT_API void DrawStrechTransparentBitmap(HDC dc, HBITMAP bmp, const RECT& dst, COLORREF key);

// The size a window's frame adds to its client area: the caption
// (SM_CYCAPTION), the menu (SM_CYMENU), a status bar of 19 pixels and twice
// the sizing frame. metrics may give other values for SM_CXFRAME,
// SM_CYFRAME, SM_CYCAPTION and SM_CYMENU in that order (null: the system's).
QZPLAT_API void GetCurrentClientAreaAdjust(int caption, int menu, int status, int* dw, int* dh,
                                           const int* metrics = nullptr);
// A frame without a menu (frame windows whose menu the host draws).
QZPLAT_API void GetCurrentClientAreaAdjustEx(int caption, int status, int* dw, int* dh, const int* metrics = nullptr);
// An MDI child frame: caption and frame only.
QZPLAT_API void GetCurrentChildFrmClientAreaAdjustEx(int caption, int* dw, int* dh, const int* metrics = nullptr);
// A dialog: caption and the fixed dialog frame.
QZPLAT_API void GetCurrentDialogClientAreaAdjust(int caption, int* dw, int* dh, const int* metrics = nullptr);

// "a.b.c.d" of a file's version resource, or "".
QZPLAT_API Qz_WString GetWinFileVersion(const wchar_t* path);
QZPLAT_API int IsWin98();
QZPLAT_API int IsAfterVista();
// A shell folder by CSIDL, without a trailing backslash; "" on failure.
QZPLAT_API Qz_WString Qz_GetSpacialFolderPath(int csidl);
// The local application data folder with a trailing backslash.
QZPLAT_API Qz_WString Qz_GetUserApp();
// folder + "\" + name with exactly one backslash between them.
QZPLAT_API Qz_WString Qz_AppendPath(const wchar_t* folder, const wchar_t* name);
// The GDI character set of a code page (0: the ANSI code page's).
QZPLAT_API BYTE QzGetlfCharSet(UINT cp);

// Values between the platform's variant and COM's. Text, integers,
// doubles, currency, dates, null and empty convert both ways; binary goes
// to an array of bytes. Answer 1, or 0 for a type that does not convert
// (the target is then empty).
QZPLAT_API int QzVariantToComVariant(const Qz_Variant& in, VARIANT* out);
QZPLAT_API int ComVariantToQzVariant(const VARIANT* in, Qz_Variant& out);

// Reading property values, for the set routines of component classes.
// A whole number: an integer value, or a text that is a number (decimals
// are cut); false for anything else.
QZPLAT_API bool QzReadIntValue(const Qz_Variant& v, int& out);
// "TRUE"/"FALSE", "1"/"0" (any case) or a number (non-zero is true).
QZPLAT_API bool QzReadBoolValue(const Qz_Variant& v, int& out);
// Whether text is one of the comma-separated choices (any case); a choice
// may carry ":code" after its text.
QZPLAT_API bool QzIsChoice(const wchar_t* text, const wchar_t* choices);

// The layer's message table (the frame library's and the component
// model's codes); registered with the class library's message view when
// the library loads.
QZPLAT_API const Qz_MsgTableRow* QzPlatformMsgTable(int* count);
