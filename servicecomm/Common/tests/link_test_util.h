// Shared helpers of the communication library's tests.
#pragma once

#include <winsock2.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include <QzLinkwire.h>

// Counts what reaches a provider's error handling.
class CountingHandler : public Qz_ErrorHandler {
 public:
  void OnError(const Qz_Result& result, int kind) override
  {
    (kind == QZ_ERROR_SYSTEM ? system : runtime)++;
    lastCode = result.GetCode();
  }
  int system = 0;
  int runtime = 0;
  UINT lastCode = 0;
};

// An environment, a provider with a counting handler.
struct Env {
  Env()
  {
    provider.AddErrorHandler(&handler);
  }
  Qz_EnvProvider env;
  Qz_Provider provider{&env};
  CountingHandler handler;
};

// The port a listening socket got from the system.
inline int BoundPort(intptr_t handle)
{
  sockaddr_in a{};
  int n = sizeof(a);
  if (getsockname((SOCKET)handle, (sockaddr*)&a, &n) != 0) return 0;
  return ntohs(a.sin_port);
}

// A server adaptor listening on a port of the system's choosing.
struct Server {
  Server()
  {
    e.env.SetEnvStr(_LISTEN_PORT, L"0");
    a.InitObject(&e.provider);
  }
  int Listen()
  {
    if (a.OnLoadListen() != 0) return 0;
    return BoundPort(a.GetListenSocket().GetHandle());
  }
  Env e;
  Qz_TemplateComAdaptTcp a;
};

inline std::wstring Text(const Qz_VariableList& vars, const wchar_t* name)
{
  return vars.GetSafeItem(name).ToString().GetString();
}

// A message built by hand: header, route, payload.
inline Qz_Buffer Msg(const char* type, char more, const std::string& route, const std::string& payload)
{
  char head[32];
  snprintf(head, sizeof(head), "%.3s%c%06d%010d", type, more, (int)route.size(), (int)payload.size());
  std::string s = std::string(head) + route + payload;
  return Qz_Buffer(s.data(), (int)s.size());
}

inline std::string XmlParams(const std::string& inner)
{
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><params>" + inner + "</params></root>";
}
