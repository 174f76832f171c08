/*
 * Supplies the common ground for communication adaptors: network operations that report "not
 * provided" until a derived class such as Qz_TemplateComAdaptTcp replaces them, and a complete
 * request/answer call built on top of them. CallOnce runs connect, send, collect and close in that
 * order through the replaced operations, and 0 means success at each step. NoteFailure gathers the
 * failure texts in m_failText, which SetFailLists later turns into the caller's ErrorCode and
 * ErrorMsg. Errors, traces and loggers go through m_pProvider, which may be null.
 */
#include "QzLinkwire.h"
#include "LinkFrame.h"

namespace {
const wchar_t kSource[] = L".\\Common\\Qz_AdapterCom";
}

Qz_AdapterCom::Qz_AdapterCom() : Qz_Service(), m_cp(QzGetLocaleCP()), m_streamType(L"XML"), m_peerSocket() {}

Qz_AdapterCom::~Qz_AdapterCom() {}

// The shared body of the placeholders below. op names the operation in the message and line is the
// caller's own __LINE__, so the report points at the placeholder and not at this function.
int Qz_AdapterCom::NotProvided(const wchar_t* op, int line)
{
  Qz_Result result;
  result.AddMsg(QZ_LINK_ERR_NOT_PROVIDED, kSource, line, op);
  // The text is kept before the report goes out, so it can still reach ErrorMsg when there is no
  // provider to report to.
  NoteFailure(result);
  OnSystemError(result);
  return (int)result.GetCode();
}

// Null is stored as an empty name. The name is not checked here; it is handed on when a payload is
// encoded.
void Qz_AdapterCom::SetStreamType(const wchar_t* type) { m_streamType = type ? type : L""; }
int Qz_AdapterCom::OnLoadListen() { return NotProvided(L"OnLoadListen", __LINE__); }
int Qz_AdapterCom::OnUnloadListen() { return NotProvided(L"OnUnloadListen", __LINE__); }
int Qz_AdapterCom::OnLoadCommunication() { return NotProvided(L"OnLoadCommunication", __LINE__); }
int Qz_AdapterCom::OnUnloadCommunication() { return NotProvided(L"OnUnloadCommunication", __LINE__); }
int Qz_AdapterCom::GetBindInfo(UINT&, void*&, int&) { return NotProvided(L"GetBindInfo", __LINE__); }
int Qz_AdapterCom::SetBindInfo(UINT, void*, int) { return NotProvided(L"SetBindInfo", __LINE__); }
int Qz_AdapterCom::FreeBindInfo(void*&) { return NotProvided(L"FreeBindInfo", __LINE__); }
int Qz_AdapterCom::SendBindInfo(void*, void*, UINT, void*, int) { return NotProvided(L"SendBindInfo", __LINE__); }
int Qz_AdapterCom::RecvBindInfo(void*, UINT&, void*&, int&) { return NotProvided(L"RecvBindInfo", __LINE__); }

int Qz_AdapterCom::WaitConnection(intptr_t& handle, Qz_WString& peerAddr)
{
  // The outputs are set even though the call fails, so a caller that looks at the handle finds -1,
  // the value for no connection.
  handle = -1;
  peerAddr = L"0.0.0.0";
  return NotProvided(L"WaitConnection", __LINE__);
}

// The second handle and its address are unnamed here and keep whatever the caller had in them, so
// only the return code tells whether they mean anything.
int Qz_AdapterCom::WaitConnectionDual(intptr_t& first, intptr_t&, Qz_WString& firstAddr, Qz_WString&,
                                      int& which)
{
  first = -1;
  firstAddr = L"0.0.0.0";
  which = 1;
  return NotProvided(L"WaitConnection", __LINE__);
}

int Qz_AdapterCom::EstablishConnection() { return NotProvided(L"EstablishConnection", __LINE__); }
int Qz_AdapterCom::Connect(const wchar_t*, int, int) { return NotProvided(L"Connect", __LINE__); }
int Qz_AdapterCom::DestroyConnection() { return NotProvided(L"DestroyConnection", __LINE__); }
int Qz_AdapterCom::RecvPacket(Qz_Buffer&, int) { return NotProvided(L"RecvPacket", __LINE__); }
int Qz_AdapterCom::SendPacket(const Qz_Buffer&) { return NotProvided(L"SendPacket", __LINE__); }
int Qz_AdapterCom::TransToHost(const Qz_Buffer&, Qz_Buffer&) { return NotProvided(L"TransToHost", __LINE__); }
int Qz_AdapterCom::TransToHost(const Qz_Buffer&, Qz_VariableList&, Qz_DatasetList&)
{
  return NotProvided(L"TransToHost", __LINE__);
}
int Qz_AdapterCom::TransToNetwork(Qz_Buffer&, Qz_Buffer&) { return NotProvided(L"TransToNetwork", __LINE__); }
int Qz_AdapterCom::TransToNetwork(Qz_Buffer&, const Qz_VariableList&, const Qz_DatasetList&, int)
{
  return NotProvided(L"TransToNetwork", __LINE__);
}
// This overload and the next are the whole-call forms with host and time-outs; the shorter SendReq
// overloads send on a connection that is already open, which is how CallOnce uses them.
int Qz_AdapterCom::SendReq(Qz_Buffer&, const wchar_t*, int, int, int, int) { return NotProvided(L"SendReq", __LINE__); }
int Qz_AdapterCom::SendReq(Qz_VariableList&, Qz_DatasetList&, const wchar_t*, int, int, int, int)
{
  return NotProvided(L"SendReq", __LINE__);
}
int Qz_AdapterCom::SendReq(Qz_Buffer&) { return NotProvided(L"SendReq", __LINE__); }
int Qz_AdapterCom::SendReq(const Qz_VariableList&, const Qz_DatasetList&, int) { return NotProvided(L"SendReq", __LINE__); }
int Qz_AdapterCom::RecvAns(Qz_VariableList&, Qz_DatasetList&, int&, int&, int) { return NotProvided(L"RecvAns", __LINE__); }
int Qz_AdapterCom::RecvReq(Qz_VariableList&, Qz_DatasetList&) { return NotProvided(L"RecvReq", __LINE__); }
int Qz_AdapterCom::SendAns(const Qz_VariableList&, const Qz_DatasetList&, int&, int)
{
  return NotProvided(L"SendAns", __LINE__);
}
int Qz_AdapterCom::SendFailAns(int, const Qz_WString&, int&) { return NotProvided(L"SendFailAns", __LINE__); }

// An adaptor that keeps its connection in another socket must override this together with
// SetPeerSocketHandle, as the TCP one does with m_peer; otherwise the two would speak of different
// sockets.
Qz_Socket& Qz_AdapterCom::GetPeerSocket() { return m_peerSocket; }
void Qz_AdapterCom::SetPeerSocketHandle(intptr_t handle) { linkframe::StoreHandle(m_peerSocket, handle); }

// What is stored is the result of qz_activecodepage, not necessarily cp itself. Failure texts and
// encoded payloads both use it.
void Qz_AdapterCom::SetCP(UINT cp) { m_cp = qz_activecodepage(cp); }

int Qz_AdapterCom::IsSystemLogMode() { return m_pProvider ? m_pProvider->IsSystemLogMode() : 0; }
int Qz_AdapterCom::IsDebugTraceMode() { return m_pProvider ? m_pProvider->IsDebugTraceMode() : 0; }
// Without a provider the report is dropped silently; the return code and the text kept by
// NoteFailure are then what remains of the error.
void Qz_AdapterCom::OnSystemError(Qz_Result& result)
{
  if (m_pProvider) m_pProvider->OnSystemError(result);
}
void Qz_AdapterCom::OnRunTimeError(Qz_Result& result)
{
  if (m_pProvider) m_pProvider->OnRunTimeError(result);
}
void Qz_AdapterCom::OnDebugTrace(const wchar_t* text)
{
  if (m_pProvider) m_pProvider->OnDebugTrace(text);
}
Qz_Logger* Qz_AdapterCom::GetDebugLogger() const
{
  // Both links are tested because a provider may have no environment provider; either gap gives
  // null, so callers must test the logger.
  return m_pProvider && m_pProvider->GetEnvProvider() ? m_pProvider->GetEnvProvider()->GetDebugLogger() : nullptr;
}
Qz_Logger* Qz_AdapterCom::GetErrorLogger() const
{
  return m_pProvider && m_pProvider->GetEnvProvider() ? m_pProvider->GetEnvProvider()->GetErrorLogger() : nullptr;
}
Qz_Logger* Qz_AdapterCom::GetServiceLogger() const
{
  return m_pProvider && m_pProvider->GetEnvProvider() ? m_pProvider->GetEnvProvider()->GetServiceLogger() : nullptr;
}

// Appends and never replaces: after "A" and then "B" the kept text is "A\r\nB". An empty text adds
// no separator.
UINT Qz_AdapterCom::NoteFailure(const Qz_Result& result)
{
  Qz_WString text;
  Qz_MsgView::GetMsgStr(result, text, m_cp, 0, L",");
  if (!text.IsEmpty()) {
    if (!m_failText.IsEmpty()) m_failText += L"\r\n";
    m_failText += text;
  }
  return result.GetCode();
}

// Replaces both lists by the error alone. The texts gathered during the call win; with none kept,
// code 7 gives ErrorCode 7 and the general text Qz_ErrorMsg has for 7.
void Qz_AdapterCom::SetFailLists(UINT code, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  vars.RemoveAll();
  dss.RemoveAll();
  vars.AddInt(L"ErrorCode", (int)code);
  Qz_WString msg = m_failText;
  if (msg.IsEmpty()) msg = Qz_ErrorMsg(code, m_cp);
  vars.AddStr(L"ErrorMsg", msg);
}

// One call on a connection of its own: connect, send, collect every answer,
// close. A failure leaves only ErrorCode and ErrorMsg.
int Qz_AdapterCom::CallOnce(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
                             int answerTimeout, int connectTimeout, int streamFlag, bool traceSteps)
{
  // NoteFailure only appends, so text left from an earlier call would otherwise turn up in this
  // call's ErrorMsg.
  ClearFailText();
  if (int code = Connect(host, port, connectTimeout)) {
    if (traceSteps) QzDebugMsg(L"SendReq 에서 Connect에러... ip(%s), port(%d)\n", host ? host : L"", port);
    // Closing follows a failed connect too. In the TCP adaptor this also closes the listening and
    // monitor sockets, so an instance that is listening stops doing so after a call.
    DestroyConnection();
    SetFailLists((UINT)code, vars, dss);
    return code;
  }
  if (int code = SendReq(vars, dss, streamFlag)) {
    if (traceSteps) QzDebugMsg(L"SendReq 에서 SendReq에러\n");
    DestroyConnection();
    SetFailLists((UINT)code, vars, dss);
    return code;
  }
  // The lists carried the request until it was sent; they are emptied only now so that answers do
  // not mix with it.
  vars.RemoveAll();
  dss.RemoveAll();
  if (int code = linkframe::CollectAnswers(*this, vars, dss, answerTimeout)) {
    if (traceSteps) QzDebugMsg(L"SendReq 에서 RecvAns에러\n");
    DestroyConnection();
    // Answers collected before the failure are thrown away here, so the caller never sees a
    // partial result.
    SetFailLists((UINT)code, vars, dss);
    return code;
  }
  // The code of closing becomes the code of the call, with the answers already in the lists.
  return DestroyConnection();
}

// The buffer form of the call. streamFlag has no part in sending the payload; it only goes into
// the encoding of the answer.
int Qz_AdapterCom::CallOnce(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
                             int connectTimeout, int streamFlag)
{
  ClearFailText();
  int code = Connect(host, port, connectTimeout);
  if (!code) code = SendReq(payload);
  // Up to this point the payload is still the request, and the function returns without putting
  // error lists into it; the code alone reports the failure.
  if (code) {
    DestroyConnection();
    return code;
  }
  payload.Empty();
  Qz_VariableList vars;
  Qz_DatasetList dss;
  if ((code = linkframe::CollectAnswers(*this, vars, dss, answerTimeout)) != 0) {
    DestroyConnection();
    SetFailLists((UINT)code, vars, dss);
  }
  // A failure comes back as the lists of ErrorCode and ErrorMsg.
  linkframe::EncodePayload(m_streamType, m_cp, &vars, &dss, streamFlag, 0, payload);
  // The collecting error is returned only after the payload has been filled, so here a non-zero
  // code comes with an encoded error for the caller to read.
  if (code) return code;
  return DestroyConnection();
}
