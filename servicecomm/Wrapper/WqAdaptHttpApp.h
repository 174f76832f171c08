// The adaptor module's application object.
#pragma once

#include <mfclayer.h>
#include "mfclayer/wnd.h"

#include "WqAdaptHttp.h"

class WQADAPTHTTP_API CWqAdaptHttpApp : public CWinApp {
 public:
  CWqAdaptHttpApp();
  // One service call with the module's log setting; 0 or -1.
  int HttpCall(SERVER_INFO* entry, UINT cp, Qz_WString& serviceId, Qz_VariableList& vars, Qz_DatasetList& dss,
               Qz_WString& streamType, int userCall);

  DECLARE_MESSAGE_MAP()
};

// The log settings, read at each call.
Qz_WString WqReadSetting(const wchar_t* name);
