/*
 * Forwards communication calls to the adaptor held as the wrapper's service, and answers with an
 * error code when there is none. GetAdaptor looks the adaptor up anew on each call, so no pointer
 * to it is kept here. Listening, binding and connection calls report a missing adaptor as a system
 * error, while sending, receiving and converting calls report it as a run-time error. These
 * reports go to the wrapper's own provider; failures inside the adaptor are reported by the
 * adaptor itself.
 */
#include "QzLinkwire.h"

namespace {
const wchar_t kSource[] = L".\\Wrapper\\Qz_AdapterComWrapper";

// The socket a wrapper without an adaptor hands out: never connected.
Qz_Socket& NoSocket()
{
  // One static object serves every wrapper that lacks an adaptor, so the reference stays valid
  // after the wrapper is gone, but a change made through it is seen by the others.
  static Qz_Socket none;
  return none;
}
}  // namespace

Qz_AdapterComWrapper::Qz_AdapterComWrapper() : Qz_SvcWrapper() {}
Qz_AdapterComWrapper::~Qz_AdapterComWrapper() {}

Qz_AdapterCom* Qz_AdapterComWrapper::GetAdaptor() const
{
  // The cast gives null both when no service is set and when the service is of another type, so
  // the two cases look the same to callers and end in the same error.
  return dynamic_cast<Qz_AdapterCom*>(GetService());
}

// The code is returned as well as reported, so a caller still sees the failure when there is no
// provider to take the report.
int Qz_AdapterComWrapper::ConnectionFault(int line)
{
  Qz_Result result;
  result.AddMsg(QZ_LINK_ERR_NO_ADAPTOR, kSource, line, L"Communication Adapter");
  OnSystemError(result);
  return (int)result.GetCode();
}

// The collected code, not 0: a call that reached no adaptor did not succeed.
int Qz_AdapterComWrapper::DataFault(int line)
{
  Qz_Result result;
  result.AddMsg(QZ_LINK_ERR_NO_ADAPTOR, kSource, line, L"Communication Adapter");
  OnRunTimeError(result);
  return (int)result.GetCode();
}

// Expands to two statements, the second without its semicolon, so it must stand as the whole body
// of a function. __LINE__ takes the line where the macro is used, which tells the operations apart
// in the report. An argument named a would be hidden by the macro's own pointer.
#define QZ_CONN(call) \
  if (Qz_AdapterCom* a = GetAdaptor()) return a->call; \
  return ConnectionFault(__LINE__)
// The same pattern for calls that carry data; only the fault function, and with it the kind of
// report, differs.
#define QZ_DATA(call) \
  if (Qz_AdapterCom* a = GetAdaptor()) return a->call; \
  return DataFault(__LINE__)

int Qz_AdapterComWrapper::OnLoadListen() { QZ_CONN(OnLoadListen()); }
int Qz_AdapterComWrapper::OnUnloadListen() { QZ_CONN(OnUnloadListen()); }
int Qz_AdapterComWrapper::OnLoadCommunication() { QZ_CONN(OnLoadCommunication()); }
int Qz_AdapterComWrapper::OnUnloadCommunication() { QZ_CONN(OnUnloadCommunication()); }
int Qz_AdapterComWrapper::GetBindInfo(UINT& kind, void*& data, int& length) { QZ_CONN(GetBindInfo(kind, data, length)); }
int Qz_AdapterComWrapper::SetBindInfo(UINT kind, void* data, int length) { QZ_CONN(SetBindInfo(kind, data, length)); }
int Qz_AdapterComWrapper::FreeBindInfo(void*& data) { QZ_CONN(FreeBindInfo(data)); }
// Without an adaptor the outputs are not written: handle keeps the caller's value and does not
// become -1 as it does in the adaptors. Test the return code before using it.
int Qz_AdapterComWrapper::WaitConnection(intptr_t& handle, Qz_WString& peerAddr) { QZ_CONN(WaitConnection(handle, peerAddr)); }
int Qz_AdapterComWrapper::WaitConnectionDual(intptr_t& first, intptr_t& second, Qz_WString& firstAddr,
                                             Qz_WString& secondAddr, int& which)
{
  QZ_CONN(WaitConnectionDual(first, second, firstAddr, secondAddr, which));
}
int Qz_AdapterComWrapper::EstablishConnection() { QZ_CONN(EstablishConnection()); }
// With the TCP adaptor this closes the listening and monitor sockets along with the peer's.
int Qz_AdapterComWrapper::DestroyConnection() { QZ_CONN(DestroyConnection()); }
int Qz_AdapterComWrapper::SendBindInfo(void* first, void* second, UINT kind, void* data, int length)
{
  QZ_CONN(SendBindInfo(first, second, kind, data, length));
}
int Qz_AdapterComWrapper::RecvBindInfo(void* first, UINT& kind, void*& data, int& length)
{
  QZ_CONN(RecvBindInfo(first, kind, data, length));
}

// On a missing adaptor the payload stays as the caller passed it, so it still holds the request
// and must not be taken for an answer.
int Qz_AdapterComWrapper::SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
                                  int connectTimeout, int streamFlag)
{
  QZ_DATA(SendReq(payload, host, port, answerTimeout, connectTimeout, streamFlag));
}
int Qz_AdapterComWrapper::SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
                                  int answerTimeout, int connectTimeout, int streamFlag)
{
  // QZ_DATA cannot be used here, since it would return at once and leave the request in the lists.
  if (Qz_AdapterCom* a = GetAdaptor())
    return a->SendReq(vars, dss, host, port, answerTimeout, connectTimeout, streamFlag);
  const int code = DataFault(__LINE__);
  // A service call that failed leaves only its error in the lists.
  vars.RemoveAll();
  // Clearing comes before the error is added, so that request values cannot be mistaken for part
  // of an answer.
  dss.RemoveAll();
  vars.AddInt(L"ErrorCode", code);
  Qz_WString msg;
  // DataFault hands back only the code, so the same message is built again to get its text. This
  // second result is not reported, which keeps it to one report per call.
  Qz_Result r;
  r.AddMsg(QZ_LINK_ERR_NO_ADAPTOR, kSource, __LINE__, L"Communication Adapter");
  // The code page is 0 because the one normally used belongs to the adaptor, and there is none;
  // GetCP answers 0 in the same case.
  Qz_MsgView::GetMsgStr(r, msg, 0, 0, L",");
  vars.AddStr(L"ErrorMsg", msg);
  return code;
}
int Qz_AdapterComWrapper::SendReq(Qz_Buffer& payload) { QZ_DATA(SendReq(payload)); }
int Qz_AdapterComWrapper::SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag)
{
  QZ_DATA(SendReq(vars, dss, streamFlag));
}
// receivedSize and more are set by the adaptor. Without one they keep their old values, so a loop
// that runs on more must stop on a non-zero code first.
int Qz_AdapterComWrapper::RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more,
                                  int timeout)
{
  QZ_DATA(RecvAns(vars, dss, receivedSize, more, timeout));
}
int Qz_AdapterComWrapper::RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss) { QZ_DATA(RecvReq(vars, dss)); }
int Qz_AdapterComWrapper::SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize, int more)
{
  QZ_DATA(SendAns(vars, dss, sentSize, more));
}
int Qz_AdapterComWrapper::SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize)
{
  QZ_DATA(SendFailAns(errorCode, errorMsg, sentSize));
}
int Qz_AdapterComWrapper::RecvPacket(Qz_Buffer& packet, int timeout) { QZ_DATA(RecvPacket(packet, timeout)); }
int Qz_AdapterComWrapper::SendPacket(const Qz_Buffer& packet) { QZ_DATA(SendPacket(packet)); }
int Qz_AdapterComWrapper::TransToHost(const Qz_Buffer& message, Qz_Buffer& payload)
{
  QZ_DATA(TransToHost(message, payload));
}
int Qz_AdapterComWrapper::TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  QZ_DATA(TransToHost(message, vars, dss));
}
int Qz_AdapterComWrapper::TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload)
{
  QZ_DATA(TransToNetwork(message, payload));
}
int Qz_AdapterComWrapper::TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars,
                                         const Qz_DatasetList& dss, int streamFlag)
{
  QZ_DATA(TransToNetwork(message, vars, dss, streamFlag));
}

// Without an adaptor the setting is lost, not remembered for one attached later, so the adaptor
// must be in place first. The same holds for SetStreamType and SetPeerSocketHandle.
void Qz_AdapterComWrapper::SetCP(UINT cp)
{
  if (Qz_AdapterCom* a = GetAdaptor()) a->SetCP(cp);
}
UINT Qz_AdapterComWrapper::GetCP() const
{
  const Qz_AdapterCom* a = GetAdaptor();
  // 0 stands for no adaptor here.
  return a ? a->GetCP() : 0;
}
void Qz_AdapterComWrapper::SetStreamType(const wchar_t* type)
{
  if (Qz_AdapterCom* a = GetAdaptor()) a->SetStreamType(type);
}
Qz_Socket& Qz_AdapterComWrapper::GetPeerSocket()
{
  Qz_AdapterCom* a = GetAdaptor();
  // The result is a reference and cannot be null, hence the stand-by socket; test whether the
  // socket is open to learn if there is a connection.
  return a ? a->GetPeerSocket() : NoSocket();
}
void Qz_AdapterComWrapper::SetPeerSocketHandle(intptr_t handle)
{
  if (Qz_AdapterCom* a = GetAdaptor()) a->SetPeerSocketHandle(handle);
}

// This asks the wrapper's provider, not the adaptor, so it works with no adaptor attached; without
// a provider the mode counts as off.
int Qz_AdapterComWrapper::IsSystemLogMode() { return GetProvider() ? GetProvider()->IsSystemLogMode() : 0; }
int Qz_AdapterComWrapper::IsDebugTraceMode() { return GetProvider() ? GetProvider()->IsDebugTraceMode() : 0; }
void Qz_AdapterComWrapper::OnSystemError(Qz_Result& result)
{
  if (GetProvider()) GetProvider()->OnSystemError(result);
}
void Qz_AdapterComWrapper::OnRunTimeError(Qz_Result& result)
{
  if (GetProvider()) GetProvider()->OnRunTimeError(result);
}
void Qz_AdapterComWrapper::OnDebugTrace(const wchar_t* text)
{
  if (GetProvider()) GetProvider()->OnDebugTrace(text);
}
Qz_Logger* Qz_AdapterComWrapper::GetDebugLogger()
{
  // Null comes back when either the provider or its environment provider is absent, so the result
  // must be tested before use.
  return GetProvider() && GetProvider()->GetEnvProvider() ? GetProvider()->GetEnvProvider()->GetDebugLogger() : nullptr;
}
Qz_Logger* Qz_AdapterComWrapper::GetErrorLogger()
{
  return GetProvider() && GetProvider()->GetEnvProvider() ? GetProvider()->GetEnvProvider()->GetErrorLogger() : nullptr;
}
Qz_Logger* Qz_AdapterComWrapper::GetServiceLogger()
{
  return GetProvider() && GetProvider()->GetEnvProvider() ? GetProvider()->GetEnvProvider()->GetServiceLogger() : nullptr;
}
