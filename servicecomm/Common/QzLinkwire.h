// QzLinkwire320U: the communication library of business-service calls.
//
// Qz_AdapterCom is the base of every communication adaptor (a frame
// service); each operation a concrete adaptor does not provide answers with
// an error report. Qz_AdapterComWrapper is the caller's view of a service
// wrapper that holds an adaptor. Qz_TemplateComAdaptTcp and
// Qz_TemplateComAdaptUdp are the TCP and UDP adaptor templates that adaptor
// modules of servers and clients derive from.
//
// A message is a 20-byte header, the route and the payload:
//   0  3  stream type "XML" or "BIN"
//   3  1  more flag '1' (more answers follow) or '0'
//   4  6  route length, decimal, zero-padded
//   10 10 payload length, decimal, zero-padded
//   20    route "GROUP;SERVICE;TYPE" (missing values as "empty")
//   then  the payload: the XML stream, or the binary stream compressed.
// Over TCP a message travels in chunks of at most 8187 bytes, each led by
// 5 ASCII bytes: 4 digits of length and a digit 1 (more chunks) or 0.
// Over UDP a message is one datagram without chunk headers.
//
// Every operation that returns a number answers 0 for success, otherwise
// the code of the Qz_Result in which the failure was collected. A received
// message is checked before it is read: digits in every length field, the
// route and the payload exactly inside the received bytes, at most
// QZ_LINK_MAX_MESSAGE bytes per message and per decompressed payload. A
// client call whose answer fails leaves only ErrorCode and ErrorMsg in the
// caller's lists.
#pragma once

#include <stdint.h>

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzFrameLib.h>

#if defined(QZLINK_BUILD)
#define QZLINK_API __declspec(dllexport)
#else
#define QZLINK_API __declspec(dllimport)
#endif

enum : UINT {
  QZ_LINK_ERR_NOT_PROVIDED = 0x81000102,  // operation not provided by the adaptor
  QZ_LINK_ERR_ENV_MISSING = 0x81000103,   // environment item missing
  QZ_LINK_ERR_LISTEN = 0x8100010C,        // listening socket not created
  QZ_LINK_ERR_NO_ADAPTOR = 0x8100010D,    // the wrapper holds no adaptor
  QZ_LINK_ERR_ACCEPT = 0x81040103,        // accept failed
  QZ_LINK_ERR_CLASS_OP = 0x84250221,      // an operation of the class failed
  QZ_LINK_ERR_PROTOCOL_END = 0x84A60102,  // an answer after the last one
  QZ_LINK_ERR_SEND_REQ = 0x84A60104,
  QZ_LINK_ERR_NOTHING = 0x84A60105,
  QZ_LINK_ERR_READ_MSG = 0x84A60106,
  QZ_LINK_ERR_BUILD_MSG = 0x84A60107,
  QZ_LINK_ERR_STREAM_TYPE = 0x84A60108,
  QZ_LINK_ERR_SEND_ANS = 0x84A6010A,
  QZ_LINK_ERR_ROUTE = 0x84A6010C,
  QZ_LINK_ERR_CONNECT = 0x84A60110,
};

enum {
  QZ_LINK_HEADER = 20,          // message header bytes
  QZ_LINK_CHUNK_HEADER = 5,     // chunk header bytes
  QZ_LINK_CHUNK_MAX = 8187,     // longest chunk sent
  QZ_LINK_MAX_MESSAGE = 256 * 1024 * 1024,  // longest message or payload accepted
  QZ_LINK_REQUEST_WAIT = 30,    // seconds RecvReq waits for a request
  QZ_LINK_DEFAULT_WAIT = 30,    // seconds used for a time-out of 0 or less
};

// The environment item naming the address the server side listens on
// ("0.0.0.0" for every address); without it only the loopback address.
static const wchar_t _LISTEN_ADDRESS[] = L"LISTEN_ADDRESS";

// ---------------------------------------------------------------------------
// Qz_AdapterCom
// ---------------------------------------------------------------------------

class QZLINK_API Qz_AdapterCom : public Qz_Service {
 public:
  Qz_AdapterCom();
  ~Qz_AdapterCom() override;

  // Stored as given, unchecked ("XML" or "BIN").
  virtual void SetStreamType(const wchar_t* type);
  virtual int OnLoadListen();
  virtual int OnUnloadListen();
  virtual int OnLoadCommunication();
  virtual int OnUnloadCommunication();
  virtual int GetBindInfo(UINT& kind, void*& data, int& length);
  virtual int SetBindInfo(UINT kind, void* data, int length);
  virtual int FreeBindInfo(void*& data);
  virtual int SendBindInfo(void* first, void* second, UINT kind, void* data, int length);
  virtual int RecvBindInfo(void* first, UINT& kind, void*& data, int& length);
  // Handles are socket handles, -1 for none.
  virtual int WaitConnection(intptr_t& handle, Qz_WString& peerAddr);
  // which: bit 1 the first (listening) socket accepted, bit 2 the second.
  virtual int WaitConnectionDual(intptr_t& first, intptr_t& second, Qz_WString& firstAddr,
                                 Qz_WString& secondAddr, int& which);
  virtual int EstablishConnection();
  virtual int Connect(const wchar_t* host, int port, int connectTimeout);
  virtual int DestroyConnection();
  virtual int RecvPacket(Qz_Buffer& packet, int timeout);
  virtual int SendPacket(const Qz_Buffer& packet);
  virtual int TransToHost(const Qz_Buffer& message, Qz_Buffer& payload);
  virtual int TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss);
  // An empty payload is first replaced by the stream of empty lists.
  virtual int TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload);
  virtual int TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars,
                             const Qz_DatasetList& dss, int streamFlag);
  // Connects, sends, reads every answer into payload/lists and closes.
  virtual int SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
                      int connectTimeout, int streamFlag);
  virtual int SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
                      int answerTimeout, int connectTimeout, int streamFlag);
  // Sends on the open connection.
  virtual int SendReq(Qz_Buffer& payload);
  virtual int SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag);
  virtual int RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more,
                      int timeout);
  virtual int RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss);
  virtual int SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize, int more);
  virtual int SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize);
  virtual Qz_Socket& GetPeerSocket();
  virtual void SetPeerSocketHandle(intptr_t handle);

  // The code page, normalised with qz_activecodepage.
  void SetCP(UINT cp);
  UINT GetCP() const { return m_cp; }
  const Qz_WString& GetStreamType() const { return m_streamType; }
  // The messages of the failures reported since ClearFailText, one line each.
  const Qz_WString& GetFailText() const { return m_failText; }
  void ClearFailText() { m_failText.Empty(); }

 protected:
  virtual int IsSystemLogMode();
  virtual int IsDebugTraceMode();
  virtual void OnSystemError(Qz_Result& result);
  virtual void OnRunTimeError(Qz_Result& result);
  virtual void OnDebugTrace(const wchar_t* text);
  virtual Qz_Logger* GetDebugLogger() const;
  virtual Qz_Logger* GetErrorLogger() const;
  virtual Qz_Logger* GetServiceLogger() const;

  // Keeps the result's messages in the fail text; answers its code.
  UINT NoteFailure(const Qz_Result& result);
  // Empties both lists and leaves ErrorCode and ErrorMsg (the fail text).
  void SetFailLists(UINT code, Qz_VariableList& vars, Qz_DatasetList& dss);
  // The connect-send-collect-close call of the two SendReq forms with a host,
  // on this adaptor's own virtual operations; traceSteps writes a debug line
  // at each failing step.
  int CallOnce(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port, int answerTimeout,
               int connectTimeout, int streamFlag, bool traceSteps);
  int CallOnce(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout, int connectTimeout,
               int streamFlag);

  UINT m_cp;
  Qz_WString m_streamType;
  Qz_Socket m_peerSocket;

 private:
  Qz_AdapterCom(const Qz_AdapterCom&) = delete;
  Qz_AdapterCom& operator=(const Qz_AdapterCom&) = delete;
  int NotProvided(const wchar_t* op, int line);

  Qz_WString m_failText;
};

// ---------------------------------------------------------------------------
// Qz_AdapterComWrapper
// ---------------------------------------------------------------------------

// Adds no members: the forwarders apply to any Qz_SvcWrapper whose service
// is a Qz_AdapterCom. Without an adaptor every operation reports message
// 0x8100010D; connection operations through OnSystemError, data operations
// through OnRunTimeError, and both answer the code.
class QZLINK_API Qz_AdapterComWrapper : public Qz_SvcWrapper {
 public:
  Qz_AdapterComWrapper();
  ~Qz_AdapterComWrapper() override;

  // The held service as an adaptor, or null.
  Qz_AdapterCom* GetAdaptor() const;

  int OnLoadListen();
  int OnUnloadListen();
  int OnLoadCommunication();
  int OnUnloadCommunication();
  int GetBindInfo(UINT& kind, void*& data, int& length);
  int SetBindInfo(UINT kind, void* data, int length);
  int FreeBindInfo(void*& data);
  int WaitConnection(intptr_t& handle, Qz_WString& peerAddr);
  int WaitConnectionDual(intptr_t& first, intptr_t& second, Qz_WString& firstAddr,
                         Qz_WString& secondAddr, int& which);
  int EstablishConnection();
  int DestroyConnection();
  int SendBindInfo(void* first, void* second, UINT kind, void* data, int length);
  int RecvBindInfo(void* first, UINT& kind, void*& data, int& length);

  int SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
              int connectTimeout, int streamFlag);
  int SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
              int answerTimeout, int connectTimeout, int streamFlag);
  int SendReq(Qz_Buffer& payload);
  int SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag);
  int RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more, int timeout);
  int RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss);
  int SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize, int more);
  int SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize);
  int RecvPacket(Qz_Buffer& packet, int timeout);
  int SendPacket(const Qz_Buffer& packet);
  int TransToHost(const Qz_Buffer& message, Qz_Buffer& payload);
  int TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss);
  int TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload);
  int TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars, const Qz_DatasetList& dss,
                     int streamFlag);

  void SetCP(UINT cp);
  UINT GetCP() const;
  void SetStreamType(const wchar_t* type);
  // Without an adaptor: one shared socket of the library that never connects.
  Qz_Socket& GetPeerSocket();
  void SetPeerSocketHandle(intptr_t handle);

 protected:
  int IsSystemLogMode() override;
  int IsDebugTraceMode() override;
  void OnSystemError(Qz_Result& result) override;
  void OnRunTimeError(Qz_Result& result) override;
  void OnDebugTrace(const wchar_t* text) override;
  Qz_Logger* GetDebugLogger() override;
  Qz_Logger* GetErrorLogger() override;
  Qz_Logger* GetServiceLogger() override;

 private:
  int ConnectionFault(int line);
  int DataFault(int line);
};

// ---------------------------------------------------------------------------
// Qz_TemplateComAdaptTcp
// ---------------------------------------------------------------------------

class QZLINK_API Qz_TemplateComAdaptTcp : public Qz_AdapterCom {
 public:
  Qz_TemplateComAdaptTcp();
  ~Qz_TemplateComAdaptTcp() override;

  int OnLoadListen() override;
  int OnUnloadListen() override;
  int OnLoadCommunication() override;
  int OnUnloadCommunication() override;
  int WaitConnection(intptr_t& handle, Qz_WString& peerAddr) override;
  int WaitConnectionDual(intptr_t& first, intptr_t& second, Qz_WString& firstAddr,
                         Qz_WString& secondAddr, int& which) override;
  int EstablishConnection() override;
  int Connect(const wchar_t* host, int port, int connectTimeout) override;
  int DestroyConnection() override;
  int RecvPacket(Qz_Buffer& packet, int timeout) override;
  int SendPacket(const Qz_Buffer& packet) override;
  int TransToHost(const Qz_Buffer& message, Qz_Buffer& payload) override;
  int TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss) override;
  int TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload) override;
  int TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars, const Qz_DatasetList& dss,
                     int streamFlag) override;
  int SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
              int connectTimeout, int streamFlag) override;
  int SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
              int answerTimeout, int connectTimeout, int streamFlag) override;
  int SendReq(Qz_Buffer& payload) override;
  int SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag) override;
  int RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more,
              int timeout) override;
  int RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss) override;
  int SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize, int more) override;
  int SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize) override;
  Qz_Socket& GetPeerSocket() override;
  void SetPeerSocketHandle(intptr_t handle) override;

  int GetMoreFlag() const { return m_more; }
  int IsAnswerOpen() const { return m_answerOpen; }
  // The listening sockets (for a server that needs their handles).
  Qz_Socket& GetListenSocket() { return m_listen; }
  Qz_Socket& GetMonitorSocket() { return m_monitor; }

 protected:
  // Reports through OnSystemError and answers the result's code.
  int Report(Qz_Result& result);

  Qz_Socket m_listen;
  Qz_Socket m_monitor;
  Qz_Socket m_peer;
  int m_more;
  int m_answerOpen;

 private:
  int Accept(Qz_Socket& from, intptr_t& handle, Qz_WString& addr, int line);
  int ReadMessage(const Qz_Buffer& message, Qz_VariableList* vars, Qz_DatasetList* dss,
                  Qz_Buffer* payload);
};

// ---------------------------------------------------------------------------
// Qz_TemplateComAdaptUdp
// ---------------------------------------------------------------------------

// Failures are returned, never reported to the provider.
class QZLINK_API Qz_TemplateComAdaptUdp : public Qz_AdapterCom {
 public:
  Qz_TemplateComAdaptUdp();
  ~Qz_TemplateComAdaptUdp() override;

  int OnLoadListen() override;
  int OnUnloadListen() override;
  int OnLoadCommunication() override;
  int OnUnloadCommunication() override;
  int WaitConnection(intptr_t& handle, Qz_WString& peerAddr) override;
  int WaitConnectionDual(intptr_t& first, intptr_t& second, Qz_WString& firstAddr,
                         Qz_WString& secondAddr, int& which) override;
  int EstablishConnection() override;
  int Connect(const wchar_t* host, int port, int connectTimeout) override;
  int DestroyConnection() override;
  int RecvPacket(Qz_Buffer& packet, int timeout) override;
  int SendPacket(const Qz_Buffer& packet) override;
  int TransToHost(const Qz_Buffer& message, Qz_Buffer& payload) override;
  int TransToHost(const Qz_Buffer& message, Qz_VariableList& vars, Qz_DatasetList& dss) override;
  int TransToNetwork(Qz_Buffer& message, Qz_Buffer& payload) override;
  int TransToNetwork(Qz_Buffer& message, const Qz_VariableList& vars, const Qz_DatasetList& dss,
                     int streamFlag) override;
  int SendReq(Qz_Buffer& payload, const wchar_t* host, int port, int answerTimeout,
              int connectTimeout, int streamFlag) override;
  int SendReq(Qz_VariableList& vars, Qz_DatasetList& dss, const wchar_t* host, int port,
              int answerTimeout, int connectTimeout, int streamFlag) override;
  int SendReq(Qz_Buffer& payload) override;
  int SendReq(const Qz_VariableList& vars, const Qz_DatasetList& dss, int streamFlag) override;
  int RecvAns(Qz_VariableList& vars, Qz_DatasetList& dss, int& receivedSize, int& more,
              int timeout) override;
  int RecvReq(Qz_VariableList& vars, Qz_DatasetList& dss) override;
  int SendAns(const Qz_VariableList& vars, const Qz_DatasetList& dss, int& sentSize, int more) override;
  int SendFailAns(int errorCode, const Qz_WString& errorMsg, int& sentSize) override;

  int GetMoreFlag() const { return m_more; }
  int IsAnswerOpen() const { return m_answerOpen; }

 protected:
  Qz_UdpSocket m_local;
  Qz_UdpSocket m_peer;
  int m_more;
  int m_answerOpen;

 private:
  int ReadMessage(const Qz_Buffer& message, Qz_VariableList* vars, Qz_DatasetList* dss,
                  Qz_Buffer* payload, Qz_Result& result);
};
