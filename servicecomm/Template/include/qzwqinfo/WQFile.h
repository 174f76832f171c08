// File, dialog and text functions of the information library.
#pragma once
#include <mfclayer/cstring.h>
#include <windows.h>
#include <qz/QzBaseLib.h>
#include "qzwqinfo/export.h"

// A record of four texts.
class QZWQINFO_API CToolItem {
 public:
  CToolItem() = default;
  Qz_WString m_str1;
  Qz_WString m_str2;
  Qz_WString m_str3;
  Qz_WString m_str4;
};

// The whole file, byte for byte, into buffer; false when it cannot be read.
QZWQINFO_API bool qz_GetTextFileSource(const wchar_t* path, Qz_Buffer& buffer);
// Replaces the file with the text: in the ANSI code page when the text fits
// it, else as UTF-8 with a byte-order mark; line ends are written as they
// stand. The file is replaced whole (never left half-written). 0, or -1.
QZWQINFO_API int qz_PutTextFileSource(const wchar_t* path, const Qz_WString& text);
// 1 when the buffer parses as XML.
QZWQINFO_API int qz_ValidXML(const Qz_Buffer& buffer);
// 1 when a name that a user typed is acceptable: not starting with a digit,
// every character ASCII letter, digit or "_" (with extended also the blank,
// "," and "&'()*"); nothing above 255.
QZWQINFO_API int qz_ValidationSpecialChar(const Qz_WString& name, const Qz_WString& text, int n1, int n2,
                                          int extended);
// 1 when every character is a letter (also for the empty text).
QZWQINFO_API int qz_IsAlpha(const Qz_WString& text);
// The system's text for the calling thread's last error code.
QZWQINFO_API void qz_GetSystemErrorStr(CString& text);
// The shell's folder browser; 1 with the chosen folder, 0 when cancelled.
QZWQINFO_API int qz_SelectFolder(HWND owner, CString& folder, const wchar_t* title);
// An open-file dialog for "sxml" files; 1 with the chosen path, 0 when cancelled.
QZWQINFO_API int qz_SelectFilename(CString& fileName, const wchar_t* filter);
// The filter text of the open and save dialogs.
QZWQINFO_API CString qz_MakeDlgFilter(const wchar_t* description, const wchar_t* extension, int allFiles);
// Open and save dialogs; the dialog's result (IDOK or IDCANCEL).
QZWQINFO_API int qz_GetOpenDlgFileName(CString& fileName, const wchar_t* description, const wchar_t* extension,
                                       int allFiles);
QZWQINFO_API int qz_GetSaveDlgFileName(CString& fileName, const wchar_t* description, const wchar_t* extension,
                                       int allFiles);
// Deletes a file or a folder with its contents through the shell, silently;
// recycle != 0 sends it to the recycle bin. Only absolute paths without
// wildcards are taken. 1, or 0.
QZWQINFO_API int qz_DeleteFile(const wchar_t* path, int recycle);
// A 9-point fixed-pitch font for a charset name, owned by the caller; null
// for a null or empty name.
QZWQINFO_API HFONT qz_GetFontByCharset(const wchar_t* charset);
