// Business-service configuration lists: the adaptors of "wqb_adaptor.xml",
// the environments of "wqb_serverenv.xml" and the environment adaptor
// modules of "wqb_environment.xml", read from the library's working folder.
#pragma once
#include <mfclayer/cstring.h>
#include <windows.h>
#include <qz/QzBaseLib.h>
#include "qzwqinfo/export.h"

// One communication adaptor.
struct QZWQINFO_API ADAPTER_INFO {
  Qz_WString adaptor;
  Qz_WString folder;
  Qz_WString moudle;
  Qz_WString id;
  Qz_WString type;
  Qz_WString name;
  Qz_WString ver;
};

// One server, local or web-gateway environment.
struct QZWQINFO_API SERVER_INFO {
  Qz_WString name;
  Qz_WString grpname;
  Qz_WString ip;
  Qz_WString port;
  Qz_WString DBUser;
  Qz_WString DBPass;          // the clear password
  Qz_WString connection_str;
  Qz_WString svc_forder;
  Qz_WString adaptor;
  Qz_WString bindmethod;
  int number = 0;
  int remote = 0;
  Qz_PtrList list;
  Qz_WString PrgmType;
  Qz_WString TimeOut;
  Qz_WString baseurl;
  Qz_WString DbType;
  Qz_WString reserved;
};

// One environment adaptor module: its name and module name + "320".
struct QZWQINFO_API EnvironmentEntry {
  Qz_WString name;
  Qz_WString module;
};

QZWQINFO_API void qz_SetWorkingDir(const wchar_t* folder);
QZWQINFO_API void qz_SetTimeout(int seconds);
QZWQINFO_API int qz_GetTimeout();
// The user-interface language; "KOR" when not set.
QZWQINFO_API void qz_GetLangStr(CString& text);

// 0 when the adaptor list was read, -1 otherwise (with a message box).
QZWQINFO_API int qz_ReadAdapterInformation(Qz_PtrList& list);
QZWQINFO_API void qz_ClearAdapterInfoList(Qz_PtrList& list);
// 0 when the key (compared with case) was found, -1 when not.
QZWQINFO_API int qz_GetAdapterInfo(const wchar_t* adaptor, ADAPTER_INFO& info);

QZWQINFO_API bool qz_ReadServerList(Qz_PtrList& list);
QZWQINFO_API bool qz_ReadLocalList(Qz_PtrList& list);
QZWQINFO_API bool qz_ReadAspJspList(Qz_PtrList& list);
QZWQINFO_API bool qz_ReadEnvironmentList(Qz_PtrList& list);
QZWQINFO_API void qz_ClearServerInformation(Qz_PtrList& list);

// Why the last reader of this thread failed or what it could not use (the
// file, and the reason); empty after a reader that had nothing to report.
QZWQINFO_API void qz_GetConfigErrorStr(CString& text);
