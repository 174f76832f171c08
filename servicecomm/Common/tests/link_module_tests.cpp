// The caller's path: a provider creates the adaptor from its module and the
// wrapper it returns forwards the call.
#include "link_test_util.h"

// A server thread takes one request and echoes it, while the client calls through the wrapper
// created by its provider.
TEST(LinkModule, WrapperFromCreateFrameServiceCarriesACall)
{
  Env server;
  server.env.SetEnvStr(_LISTEN_PORT, L"0");
  Qz_TemplateComAdaptTcp s;
  s.InitObject(&server.provider);
  // Listening starts before the thread does, so the port is known and the client can connect even
  // if the thread has not yet reached WaitConnection.
  ASSERT_EQ(s.OnLoadListen(), 0);
  const int port = BoundPort(s.GetListenSocket().GetHandle());
  std::thread t([&] {
    intptr_t h;
    Qz_WString peer;
    Qz_VariableList v;
    Qz_DatasetList d;
    int sent = 0;
    if (s.WaitConnection(h, peer) == 0 && s.RecvReq(v, d) == 0) {
      // This test never sets a service name on the server side; "svc7" can only come from the
      // route that RecvReq stored there.
      v.AddStr(L"served", server.provider.GetEnv(_SERVICE_NAME));
      s.SendAns(v, d, sent, 0);
    }
    s.DestroyConnection();
  });

  Env client;
  client.env.SetEnvStr(_GROUP_NAME, L"grp");
  client.env.SetEnvStr(_SERVICE_NAME, L"svc7");
  client.env.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
  Qz_SvcWrapper* w = nullptr;
  Qz_Result r = client.provider.CreateFrameService(L"", L"LinkTestAdp320U", L"tcp", L"LinkTcpAdaptor", 1000,
                                                   L"TCP adaptor", w, 1);
  ASSERT_EQ(r.GetCode(), 0u);
  ASSERT_NE(w, nullptr);
  Qz_AdapterComWrapper* link = static_cast<Qz_AdapterComWrapper*>(w);
  ASSERT_NE(link->GetAdaptor(), nullptr);
  Qz_VariableList v;
  v.AddStr(L"q", L"1");
  Qz_DatasetList d;
  EXPECT_EQ(link->SendReq(v, d, L"127.0.0.1", port, 10, 1, 0), 0);
  // The thread uses s and server by reference, so it must end before they go out of scope.
  t.join();
  EXPECT_EQ(Text(v, L"served"), L"svc7");
  EXPECT_EQ(Text(v, L"q"), L"1");
  link->SetCP(65001);
  EXPECT_EQ(link->GetCP(), link->GetAdaptor()->GetCP());
  EXPECT_FALSE(link->GetPeerSocket().IsOpen());
  delete w;
}
