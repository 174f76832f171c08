// The adaptor base, the wrapper and the message format, without a network.
#include "link_test_util.h"

namespace {

// Reaches the protected handlers of the base class.
class BareAdaptor : public Qz_AdapterCom {
 public:
  using Qz_AdapterCom::GetDebugLogger;
  using Qz_AdapterCom::GetErrorLogger;
  using Qz_AdapterCom::GetServiceLogger;
  using Qz_AdapterCom::IsDebugTraceMode;
};

// Counts the wrapper's own handlers.
class CountingWrapper : public Qz_AdapterComWrapper {
 public:
  // The comma expression counts the report and keeps its code in one statement, so a test can tell
  // which of the two handlers was called and with what.
  void OnSystemError(Qz_Result& r) override { ++system, code = r.GetCode(); }
  void OnRunTimeError(Qz_Result& r) override { ++runtime, code = r.GetCode(); }
  int system = 0, runtime = 0;
  UINT code = 0;
};

}  // namespace

// Calls the base class directly, with a provider attached. Every call must answer the same code
// and add one system error to the handler, and the runtime count must stay 0.
TEST(LinkBase, EveryOperationNotProvidedReportsOnceAndAnswersTheCode)
{
  Env e;
  BareAdaptor a;
  a.InitObject(&e.provider);
  Qz_VariableList v;
  Qz_DatasetList d;
  EXPECT_EQ((UINT)a.SendReq(v, d, 0), QZ_LINK_ERR_NOT_PROVIDED);
  EXPECT_EQ(e.handler.system, 1);
  Qz_Buffer b;
  EXPECT_EQ((UINT)a.SendPacket(b), QZ_LINK_ERR_NOT_PROVIDED);
  EXPECT_EQ((UINT)a.OnLoadListen(), QZ_LINK_ERR_NOT_PROVIDED);
  // One report from SendReq plus one each from SendPacket and OnLoadListen makes 3; a call that
  // reported twice would show here.
  EXPECT_EQ(e.handler.system, 3);
  EXPECT_EQ(e.handler.runtime, 0);

  // 77, 88, "x" and "y" are marker values. They show which output parameters a refused wait resets
  // and which it leaves as the caller set them.
  intptr_t h = 77, h2 = 88;
  Qz_WString addr = L"x", addr2 = L"y";
  int which = 0;
  EXPECT_EQ((UINT)a.WaitConnection(h, addr), QZ_LINK_ERR_NOT_PROVIDED);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(addr, L"0.0.0.0");
  // The first wait left -1 here. Without setting 77 again, the next check of h would pass even if
  // WaitConnectionDual never touched it.
  h = 77;
  EXPECT_EQ((UINT)a.WaitConnectionDual(h, h2, addr, addr2, which), QZ_LINK_ERR_NOT_PROVIDED);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(which, 1);
  // The dual form resets only the first handle and sets which to 1; the second handle and address
  // keep the caller's values.
  EXPECT_EQ(h2, 88);
  EXPECT_EQ(addr2, L"y");
  EXPECT_NE(a.GetFailText().Find(L"WaitConnection"), -1);
}

// InitObject is left out at first, so there is no provider to report to. The calls must still
// answer their codes, and the getters must fall back to null, 0 or their defaults. Attaching a
// provider afterwards makes the environment's own logger available.
TEST(LinkBase, WithoutProviderErrorsAreSilentAndLoggersNull)
{
  BareAdaptor a;
  Qz_VariableList v;
  Qz_DatasetList d;
  EXPECT_EQ((UINT)a.RecvReq(v, d), QZ_LINK_ERR_NOT_PROVIDED);
  EXPECT_EQ(a.GetDebugLogger(), nullptr);
  EXPECT_EQ(a.GetErrorLogger(), nullptr);
  EXPECT_EQ(a.GetServiceLogger(), nullptr);
  EXPECT_EQ(a.IsDebugTraceMode(), 0);
  EXPECT_EQ(a.GetStreamType(), L"XML");
  EXPECT_EQ(a.GetCP(), QzGetLocaleCP());
  Env e;
  a.InitObject(&e.provider);
  EXPECT_EQ(a.GetErrorLogger(), e.env.GetErrorLogger());
}

// The handler depends on the kind of call: OnLoadListen reaches OnSystemError, while SendReq and
// SendPacket reach OnRunTimeError. The two counters are therefore checked separately.
TEST(LinkWrapper, WithoutAdaptorConnectionAndDataGroupsReportAndAnswerTheCode)
{
  CountingWrapper w;
  EXPECT_EQ(w.GetAdaptor(), nullptr);
  EXPECT_EQ((UINT)w.OnLoadListen(), QZ_LINK_ERR_NO_ADAPTOR);
  EXPECT_EQ(w.system, 1);
  EXPECT_EQ(w.runtime, 0);
  Qz_VariableList v;
  v.AddStr(L"request", L"1");
  Qz_DatasetList d;
  // A data operation that reached no adaptor is a failure, not a success.
  EXPECT_EQ((UINT)w.SendReq(v, d, L"127.0.0.1", 1, 1, 1, 0), QZ_LINK_ERR_NO_ADAPTOR);
  EXPECT_EQ(w.runtime, 1);
  // The list held only "request" before the call. It now holds ErrorCode and ErrorMsg, so the
  // count of 2 also proves that the request variable was removed; had it been kept, the count
  // would be 3.
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(v.GetSafeItem(L"ErrorCode").ToString().ToInteger(), (int)QZ_LINK_ERR_NO_ADAPTOR);
  EXPECT_NE(Text(v, L"ErrorMsg").find(L"Communication Adapter"), std::wstring::npos);
  Qz_Buffer b;
  EXPECT_EQ((UINT)w.SendPacket(b), QZ_LINK_ERR_NO_ADAPTOR);
  EXPECT_EQ(w.runtime, 2);
  EXPECT_EQ(w.GetCP(), 0u);
  // With no adaptor to pass these settings to, the test only requires that both calls return
  // normally.
  w.SetCP(949);
  w.SetStreamType(L"BIN");
  // The method returns a reference, so it needs a real object even without an adaptor. Both calls
  // must give the same closed socket.
  Qz_Socket& s = w.GetPeerSocket();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(&s, &w.GetPeerSocket());
}

TEST(LinkFrame, RequestHeaderRouteAndPayloadBytes)
{
  Env e;
  // The group name is left unset on purpose: the route must then carry the word "empty" in its
  // first place.
  e.env.SetEnvStr(_SERVICE_NAME, L"svc1");
  e.env.SetEnvStr(_SERVICE_TYPE, L"NORMAL");
  Qz_TemplateComAdaptTcp a;
  a.InitObject(&e.provider);
  Qz_VariableList v;
  v.AddStr(L"a", L"1");
  Qz_DatasetList d;
  Qz_Buffer m;
  ASSERT_EQ(a.TransToNetwork(m, v, d, 0), 0);
  const std::string s(m.GetData(), m.GetLength());
  const std::string route = "empty;svc1;NORMAL";
  char head[32];
  // The header is 20 bytes: 3 for the stream type, 1 for the more flag, 6 digits for the route
  // length and 10 for the payload length. This route has 17 characters, so the header starts with
  // "XML0000017", and the payload is whatever remains after 20 + 17 bytes.
  snprintf(head, sizeof(head), "XML0%06d%010d", (int)route.size(), (int)(s.size() - 20 - route.size()));
  EXPECT_EQ(s.substr(0, 20), head);
  EXPECT_EQ(s.substr(20, route.size()), route);
  EXPECT_NE(s.find("<param id=\"a\""), std::string::npos);

  // An empty ready payload becomes the stream of empty lists.
  Qz_Buffer payload, m2;
  // This overload takes a payload that is already built. It fills the caller's empty buffer in
  // place, which is why payload itself has a length afterwards.
  ASSERT_EQ(a.TransToNetwork(m2, payload), 0);
  EXPECT_GT(payload.GetLength(), 0);
  Qz_VariableList back;
  EXPECT_EQ(a.TransToHost(m2, back, d), 0);
  EXPECT_EQ(back.Count(), 0);

  // A route its 6 digits cannot count is refused, not written.
  e.env.SetEnvStr(_SERVICE_NAME, std::wstring(1000000, L's').c_str());
  // The route is 6 + 1000000 + 7 = 1000013 characters long, above the 999999 that six digits can
  // hold. The buffer still held the first message, so its length of 0 shows that a failed build
  // empties it.
  EXPECT_EQ((UINT)a.TransToNetwork(m, v, d, 0), QZ_LINK_ERR_BUILD_MSG);
  EXPECT_EQ(m.GetLength(), 0);
}

TEST(LinkFrame, ReceivedMessagesAreCheckedBeforeTheyAreRead)
{
  const std::string ok = XmlParams("<param id=\"x\" type=\"string\">7</param>");
  // Each row gives a message, the expected code and the expected more flag. The flag is taken from
  // the fourth byte even when the message is then refused; the three-byte message has no such byte
  // and gives 1.
  struct Case {
    const char* name;
    Qz_Buffer msg;
    UINT code;  // 0: read
    int more;
  } cases[] = {
      {"xml", Msg("XML", '0', "g;svc;NORMAL", ok), 0, 0},
      {"lower-case bin type read as XML text fails", Msg("bin", '0', "g;svc;NORMAL", ok), QZ_LINK_ERR_READ_MSG, 0},
      {"lower-case xml", Msg("xml", '1', "g;svc;NORMAL", ok), 0, 1},
      {"other type", Msg("ABC", '0', "g;svc;NORMAL", ok), QZ_LINK_ERR_STREAM_TYPE, 0},
      {"two-part route", Msg("XML", '0', "g;svc", ok), QZ_LINK_ERR_ROUTE, 0},
      {"three bytes", Qz_Buffer("XML", 3), QZ_LINK_ERR_READ_MSG, 1},
      {"shorter than the header", Qz_Buffer("XML0000001", 10), QZ_LINK_ERR_READ_MSG, 0},
      {"payload longer than announced", Msg("XML", '0', "g;svc;NORMAL", ok + "  "), 0, 0},
      {"letters in a length", Qz_Buffer("XML00000a0000000001g", 20), QZ_LINK_ERR_READ_MSG, 0},
      {"payload not a stream", Msg("XML", '0', "g;svc;NORMAL", "<html/>"), QZ_LINK_ERR_READ_MSG, 0},
  };
  // The announced lengths must match what arrived: cut the payload short.
  Qz_Buffer cut = Msg("XML", '0', "g;svc;NORMAL", ok);
  // The header was written for the whole payload, so it now announces 5 bytes more than the buffer
  // holds.
  cut.SetSize(cut.GetLength() - 5);
  Qz_Buffer longer = Msg("XML", '0', "g;svc;NORMAL", ok);
  longer.Append("zz", 2);
  // Row 7 is "payload longer than announced". Msg counts the two spaces in its header, so the row
  // as written would be consistent; the two bytes appended to longer come after the header was
  // built and are not counted. The index is fixed, so a row inserted above it must move this
  // number too.
  cases[7].msg = longer;
  cases[7].code = QZ_LINK_ERR_READ_MSG;
  for (auto& c : cases) {
    // A new provider and adaptor for each row keep the error count and the more flag of one row
    // out of the next.
    Env e;
    Qz_TemplateComAdaptTcp a;
    a.InitObject(&e.provider);
    Qz_VariableList v;
    Qz_DatasetList d;
    EXPECT_EQ((UINT)a.TransToHost(c.msg, v, d), c.code) << c.name;
    EXPECT_EQ(a.GetMoreFlag(), c.more) << c.name;
    // A refused message must leave no variables behind and must be reported exactly once.
    if (c.code) {
      EXPECT_EQ(v.Count(), 0) << c.name;
      EXPECT_EQ(e.handler.system, 1) << c.name;
    } else {
      EXPECT_EQ(Text(v, L"x"), L"7") << c.name;
      // Reading a message also stores the service name and type from its route in the receiver's
      // environment, where later code can look them up.
      EXPECT_EQ(e.provider.GetEnv(_SERVICE_NAME), L"svc") << c.name;
      EXPECT_EQ(e.provider.GetEnv(_SERVICE_TYPE), L"NORMAL") << c.name;
    }
  }
  Env e;
  Qz_TemplateComAdaptTcp a;
  a.InitObject(&e.provider);
  Qz_VariableList v;
  Qz_DatasetList d;
  EXPECT_EQ((UINT)a.TransToHost(cut, v, d), QZ_LINK_ERR_READ_MSG);
  EXPECT_NE(a.GetFailText().Find(L"announces"), -1);
}

// The sender writes the stream type in the case it was given. The receiver starts with its default
// type and takes over the one found in the message, so "bin" comes back unchanged.
TEST(LinkFrame, BinInAnyCaseIsReadAndAdoptedAndBoundedWhenExpanded)
{
  Env e;
  Qz_TemplateComAdaptTcp sender;
  sender.InitObject(&e.provider);
  sender.SetStreamType(L"bin");
  Qz_VariableList v;
  v.AddStr(L"k", L"v");
  Qz_DatasetList d;
  Qz_Buffer m;
  ASSERT_EQ(sender.TransToNetwork(m, v, d, 0), 0);
  EXPECT_EQ(std::string(m.GetData(), 4), "bin0");
  Qz_TemplateComAdaptTcp receiver;
  receiver.InitObject(&e.provider);
  Qz_VariableList back;
  ASSERT_EQ(receiver.TransToHost(m, back, d), 0);
  EXPECT_EQ(Text(back, L"k"), L"v");
  EXPECT_EQ(receiver.GetStreamType(), L"bin");

  // A container that claims to expand beyond the limit is refused unread.
  Qz_Buffer payload;
  Qz_TemplateComAdaptTcp probe;
  probe.InitObject(&e.provider);
  probe.SetStreamType(L"BIN");
  ASSERT_EQ(probe.TransToNetwork(m, payload), 0);  // payload: a compressed empty stream
  // The byte changed below has its meaning only inside a compressed container, so the test stops
  // here if the payload is not one.
  ASSERT_EQ(Qz_Compress::IsCompressBuffer(payload), 1);
  char* p = payload.GetBuffer(payload.GetLength());
  p[11] = 0x7F;  // original length > 2 GB
  payload.ReleaseBuffer(payload.GetLength());
  Qz_Buffer bomb;
  // The payload is no longer empty and is framed as it stands. Header and lengths are therefore
  // correct, and the refusal must come from the expansion check, not from the length checks.
  ASSERT_EQ(probe.TransToNetwork(bomb, payload), 0);
  back.RemoveAll();
  EXPECT_EQ((UINT)receiver.TransToHost(bomb, back, d), QZ_LINK_ERR_READ_MSG);
  EXPECT_NE(receiver.GetFailText().Find(L"limit"), -1);
}

// The wait answers 0 without touching handle or address. A send without a connection sets the code
// and the fail text but calls no error handler, unlike the operations of the base class.
TEST(LinkUdp, WaitIsANoOpAndUnconnectedSendFailsWithoutReporting)
{
  Env e;
  Qz_TemplateComAdaptUdp u;
  u.InitObject(&e.provider);
  intptr_t h = 5;
  Qz_WString addr = L"keep";
  EXPECT_EQ(u.WaitConnection(h, addr), 0);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(addr, L"keep");
  Qz_Buffer m("XML0", 4);
  EXPECT_EQ((UINT)u.SendPacket(m), QZ_LINK_ERR_CLASS_OP);
  EXPECT_NE(u.GetFailText().Find(L"SendPacket"), -1);
  EXPECT_EQ(e.handler.system + e.handler.runtime, 0);

  // A message the TCP adaptor built reads into the same lists.
  Qz_TemplateComAdaptTcp t;
  t.InitObject(&e.provider);
  Qz_VariableList v;
  v.AddStr(L"one", L"1");
  v.AddInt(L"two", 2);
  Qz_DatasetList d;
  ASSERT_EQ(t.TransToNetwork(m, v, d, 0), 0);
  Qz_VariableList back;
  ASSERT_EQ(u.TransToHost(m, back, d), 0);
  EXPECT_EQ(Text(back, L"one"), L"1");
  EXPECT_EQ(Text(back, L"two"), L"2");

  // After the last answer: "Protocol end", nothing sent, the code returned.
  int sent = -1;
  // The last argument 0 marks this as the final answer. Sending fails, yet the exchange counts as
  // ended, so the next call gets QZ_LINK_ERR_PROTOCOL_END instead of another connection error.
  EXPECT_EQ((UINT)u.SendAns(v, d, sent, 0), QZ_LINK_ERR_CLASS_OP);  // not connected
  EXPECT_EQ((UINT)u.SendAns(v, d, sent, 0), QZ_LINK_ERR_PROTOCOL_END);
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(e.handler.system + e.handler.runtime, 0);
}
