// WqAdaptHttp320U: the business-service adaptor that posts service calls to
// web gateways over HTTP. Callers load the module by name, resolve one export,
// call it and free the module again.
#pragma once

#include <qz/QzClassLib.h>

#include "WqServerInfo.h"

#if defined(WQADAPTHTTP_BUILD)
#define WQADAPTHTTP_API __declspec(dllexport)
#else
#define WQADAPTHTTP_API __declspec(dllimport)
#endif

// The call of one service: the URL rules of the gateway's programming type,
// the request stream, and the answer or the gateway's error page read back
// into the caller's lists. No state is kept between calls.
class WqHttpCaller {
 public:
  // Log files of service calls and of layout requests ("" = no log).
  WqHttpCaller(const wchar_t* httpLog, const wchar_t* layoutLog);

  int HttpCall(SERVER_INFO* entry, UINT cp, const Qz_WString& serviceId, Qz_VariableList& vars,
               Qz_DatasetList& dss, int userCall);
  // sapForm: the "root"/"params" answer and URL of the SAP gateways;
  // otherwise "class2"/"member_var".
  int GetLayout(SERVER_INFO* entry, const Qz_WString& serviceName, Qz_VariableList& vars, Qz_DatasetList& dss,
                int sapForm);

  // The URL of a service call; empty (and a reason) for an id that cannot be
  // put into a URL.
  static Qz_WString ServiceUrl(const SERVER_INFO& entry, const Qz_WString& serviceId, const Qz_VariableList& vars,
                               int userCall, Qz_WString* why = nullptr);
  static Qz_WString LayoutUrl(const SERVER_INFO& entry, const Qz_WString& serviceName, int sapForm);
  // Secure transport: more than 5 characters beginning with "https" in any case.
  static int IsSecure(const Qz_WString& baseUrl);
  // The error texts of gateway error pages ("" when the page has none).
  static Qz_WString JspErrorText(Qz_HtmlDOM& page);
  static Qz_WString AspErrorText(Qz_HtmlDOM& page);

 private:
  Qz_WString m_httpLog;
  Qz_WString m_layoutLog;
};

// Where the log settings are kept: HKEY_CURRENT_USER, this key, the values
// "HttpLogPath" and "LayoutLogPath" (absent or empty: no log).
#define WQADAPTHTTP_SETTINGS_KEY L"Software\\AppDataLow\\Software\\Orvantek\\Velquin320U\\WqAdaptHttp"
