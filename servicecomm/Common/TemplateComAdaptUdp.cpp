/*
 * Sends and receives messages made of variable lists and datasets, or of a raw payload, over the
 * peer socket. On the way out TransToNetwork builds the message and SendPacket hands it to m_peer;
 * on the way in the linkframe helpers are given the adaptor itself, and ReadMessage unpacks into
 * lists or a payload. Connect has to succeed first, as both packet methods fail while m_peer is
 * closed. The message's continuation mark travels through m_more, which building, reading, SendAns
 * and RecvAns share.
 */
#include "LinkFrame.h"

namespace {
const wchar_t kSource[] = L".\\Template\\TemplateComAdaptUdp";
const wchar_t kClass[] = L"Qz_TemplateComAdaptUdp";

// Zero and negative time-outs both select the default: Wait(0) and Wait(-1) give
// QZ_LINK_DEFAULT_WAIT, Wait(30) gives 30.
int Wait(int timeout) { return timeout > 0 ? timeout : QZ_LINK_DEFAULT_WAIT; }
}  // namespace

// m_answerOpen starts at 1 so that the first SendAns is let through.
Qz_TemplateComAdaptUdp::Qz_TemplateComAdaptUdp()
    : Qz_AdapterCom(), m_local(), m_peer(), m_more(0), m_answerOpen(1) {}

Qz_TemplateComAdaptUdp::~Qz_TemplateComAdaptUdp() {}

int Qz_TemplateComAdaptUdp::OnLoadListen() { return 0; }
int Qz_TemplateComAdaptUdp::OnUnloadListen()
{
  // Only the local socket is closed here; the peer socket stays open until DestroyConnection.
  m_local.Close();
  return 0;
}
int Qz_TemplateComAdaptUdp::OnLoadCommunication() { return 0; }
int Qz_TemplateComAdaptUdp::OnUnloadCommunication() { return 0; }
int Qz_TemplateComAdaptUdp::WaitConnection(intptr_t&, Qz_WString&) { return 0; }
int Qz_TemplateComAdaptUdp::WaitConnectionDual(intptr_t&, intptr_t&, Qz_WString&, Qz_WString&, int&) { return 0; }
int Qz_TemplateComAdaptUdp::EstablishConnection() { return 0; }

int Qz_TemplateComAdaptUdp::Connect(const wchar_t* host, int port, int)
{
  if (m_peer.Connect(host, port) >= 0) return 0;
  Qz_Result result;
  // The socket's own error goes in first, as the cause, followed by the operation that failed. The
  // unnamed third argument has no effect.
  result.AddMsg(QZ_LINK_ERR_CONNECT, kSource, __LINE__, QzSysErrorStr(m_peer.GetLastError()));
  result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"Connect");
  return (int)NoteFailure(result);
}

int Qz_TemplateComAdaptUdp::DestroyConnection()
{
  m_peer.Close();
  return 0;
}

// A receive of 0 bytes counts as a failure, just like a negative result. With an open socket a
// failed call leaves the packet empty; with a closed one the packet keeps its former content.
int Qz_TemplateComAdaptUdp::RecvPacket(Qz_Buffer& packet, int timeout)
{
  Qz_Result result;
  if (m_peer.IsOpen()) {
    packet.Empty();
    if (m_peer.RecvPacket(packet, Wait(timeout), 1) > 0) return 0;
    packet.Empty();
  }
  result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"RecvPacket");
  return (int)NoteFailure(result);
}

int Qz_TemplateComAdaptUdp::SendPacket(const Qz_Buffer& packet)
{
  // The tests run left to right, so a closed socket or an empty packet fails without reaching the
  // socket.
  if (m_peer.IsOpen() && !packet.IsEmpty() && m_peer.SendPacket(packet.GetData(), packet.GetLength()) >= 0)
    return 0;
  Qz_Result result;
  result.AddMsg(QZ_LINK_ERR_CLASS_OP, kSource, __LINE__, kClass, L"SendPacket");
  return (int)NoteFailure(result);
}

int Qz_TemplateComAdaptUdp::TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars,
                                           const Qz_DatasetList& dss, int streamFlag)
{
  Qz_Result result;
  if (linkframe::BuildMessage(message, m_streamType, m_cp, m_more, m_pProvider, &vars, &dss, streamFlag,
                              nullptr, result, kSource))
    return (int)NoteFailure(result);
  return 0;
}

int Qz_TemplateComAdaptUdp::TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload)
{
  Qz_Result result;
  if (linkframe::BuildMessage(message, m_streamType, m_cp, m_more, m_pProvider, nullptr, nullptr, 0,
                              &payload, result, kSource))
    return (int)NoteFailure(result);
  return 0;
}

// Both TransToHost forms end here; the null pointers tell the reader which outputs the caller
// doesn't want.
int Qz_TemplateComAdaptUdp::ReadMessage(const Qz_Buffer& message, Qz_VariableList* vars,
                                        Qz_DatasetList* dss, Qz_Buffer* payload, Qz_Result& result)
{
  if (linkframe::ReadMessage(message, m_cp, m_streamType, m_more, m_pProvider, vars, dss, payload, result,
                             kSource))
    return (int)NoteFailure(result);
  return 0;
}

int Qz_TemplateComAdaptUdp::TransToHost(const Qz_Buffer& message, Qz_Buffer& payload)
{
  Qz_Result result;
  return ReadMessage(message, nullptr, nullptr, &payload, result);
}

int Qz_TemplateComAdaptUdp::TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss)
{
  Qz_Result result;
  return ReadMessage(message, &vars, &dss, nullptr, result);
}

int Qz_TemplateComAdaptUdp::SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag)
{
  Qz_Buffer message;
  Qz_Result result;
  // The build code isn't tested here but passed on with the message, which leaves a failed build
  // to SendComposed.
  const int built = TransToNetwork(message, vars, dss, streamFlag);
  if (linkframe::SendComposed(*this, message, built, QZ_LINK_ERR_SEND_REQ, result, kSource))
    return (int)NoteFailure(result);
  return 0;
}

int Qz_TemplateComAdaptUdp::SendReq(Qz_Buffer& payload)
{
  Qz_Buffer message;
  Qz_Result result;
  const int built = TransToNetwork(message, payload);
  if (linkframe::SendComposed(*this, message, built, QZ_LINK_ERR_SEND_REQ, result, kSource))
    return (int)NoteFailure(result);
  return 0;
}

int Qz_TemplateComAdaptUdp::SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
                                    int answerTimeout, int connectTimeout, int streamFlag)
{
  return CallOnce(vars, dss, host, port, answerTimeout, connectTimeout, streamFlag, false);
}

int Qz_TemplateComAdaptUdp::SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
                                    int connectTimeout, int streamFlag)
{
  return CallOnce(payload, host, port, answerTimeout, connectTimeout, streamFlag);
}

int Qz_TemplateComAdaptUdp::RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more,
                                    int timeout)
{
  receivedSize = 0;
  more = 0;
  vars.RemoveAll();
  dss.RemoveAll();
  Qz_Result result;
  if (linkframe::ReceiveLists(*this, vars, dss, timeout, &receivedSize, result, kSource))
    return (int)NoteFailure(result);
  // Copied only after a successful receive, so a failed call reports 0 rather than the mark of an
  // earlier message.
  more = m_more;
  return 0;
}

int Qz_TemplateComAdaptUdp::RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss)
{
  vars.RemoveAll();
  dss.RemoveAll();
  Qz_Result result;
  if (linkframe::ReceiveLists(*this, vars, dss, QZ_LINK_REQUEST_WAIT, nullptr, result, kSource))
    return (int)NoteFailure(result);
  return 0;
}

// Answers may come in a series: calls with more 1, 1 and 0 pass, and a fourth gets
// QZ_LINK_ERR_PROTOCOL_END with sentSize 0.
int Qz_TemplateComAdaptUdp::SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize,
                                    int more)
{
  sentSize = 0;
  Qz_Result result;
  if (!m_answerOpen) {
    result.AddMsg(QZ_LINK_ERR_PROTOCOL_END, kSource, __LINE__, L"Protocol end");
    return (int)NoteFailure(result);
  }
  // Both are set before the build, since TransToNetwork reads m_more. An answer with more 0
  // therefore ends the series even when building or sending it fails.
  m_answerOpen = more;
  m_more = more;
  Qz_Buffer message;
  if (int code = TransToNetwork(message, vars, dss, 0)) {
    result.SetCode((UINT)code);
    result.AddMsg(QZ_LINK_ERR_BUILD_MSG, kSource, __LINE__);
    result.AddMsg(QZ_LINK_ERR_SEND_ANS, kSource, __LINE__);
    return (int)NoteFailure(result);
  }
  if (int code = SendPacket(message)) {
    result.SetCode((UINT)code);
    result.AddMsg(QZ_LINK_ERR_SEND_ANS, kSource, __LINE__);
    return (int)NoteFailure(result);
  }
  // Counts the whole built message, and stays 0 on every failure path.
  sentSize = message.GetLength();
  return 0;
}

int Qz_TemplateComAdaptUdp::SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize)
{
  Qz_VariableList vars;
  Qz_DatasetList dss;
  linkframe::FailAnswerLists(m_pProvider, errorCode, errorMsg, vars);
  // Passing 0 for more makes the failure the last answer; it is refused if the series has already
  // ended.
  return SendAns(vars, dss, sentSize, 0);
}
