// Plain helpers of the control library: folder and file pickers, the
// clipboard, file lists, absolute and relative paths, URL-moniker error
// texts, message boxes from string resources and Windows version tests.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>
#include "mossglen/export.h"

MOSSGLEN_API int GetFolder(HWND owner, LPCWSTR title, CString& folder);
MOSSGLEN_API int GetFilePath(LPCWSTR title, LPCWSTR filter, LPCWSTR initialDir, Qz_WString& path, int open,
                             int wantFilterIndex);
// 1 when the text went to the clipboard under format, else 0.
MOSSGLEN_API int CopyToClipboard(UINT format, LPCWSTR text);
// The files of folder matching pattern, each once.
MOSSGLEN_API int GetFileList(Qz_WStrList& list, CString folder, CString pattern);
// Every file under folder (recursive) with one of the ";"-separated
// extensions; answers the count of list afterwards. Links and junctions to
// folders are not entered.
MOSSGLEN_API int GetFileList(Qz_WStrList& list, CString folder, CString extensions, int);
// The files matching pattern in every sub-folder under folder.
MOSSGLEN_API int GetDirList(Qz_WStrList& list, CString& folder, CString pattern);
MOSSGLEN_API void GetAbsPath(Qz_WString& path, const Qz_WString& base);
// 0, or -2 when the two paths begin differently (letter case ignored).
MOSSGLEN_API int GetRelPath(const Qz_WString& base, Qz_WString& path, Qz_WString& result);
MOSSGLEN_API Qz_WString GetInetErrorString(long hresult);
MOSSGLEN_API void MsgBox(UINT stringId, ...);
MOSSGLEN_API int ConfirmMsgBox(UINT type, UINT stringId, ...);
MOSSGLEN_API int IsEditWnd(CWnd* window);
MOSSGLEN_API BOOL Is_Win2000_SP1_or_Later();
MOSSGLEN_API BOOL Is_Win2000_ProfessionalXP();
MOSSGLEN_API BOOL Is_Terminal_Services();
