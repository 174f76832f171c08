// SERVER_INFO: one environment entry of the workbench's server lists, as the
// business-service adaptors receive it. The information library fills and
// owns these records; this header gives the layout the adaptors read.
#pragma once

#ifndef QZ_SERVER_INFO_DEFINED
#define QZ_SERVER_INFO_DEFINED

#include <qz/QzBaseLib.h>

struct SERVER_INFO {
  Qz_WString name;
  Qz_WString grpname;
  Qz_WString ip;
  Qz_WString port;
  Qz_WString DBUser;
  Qz_WString DBPass;
  Qz_WString connection_str;
  Qz_WString svc_forder;
  Qz_WString adaptor;
  Qz_WString bindmethod;
  INT32 number = 0;
  UINT32 remote = 0;
  Qz_PtrList list;
  Qz_WString PrgmType;
  Qz_WString TimeOut;
  Qz_WString baseurl;
  Qz_WString DbType;
  Qz_WString reserved;
};

#endif
