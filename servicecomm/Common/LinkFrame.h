// The message format shared by the TCP and UDP adaptors: building and
// checking the header, the route and the payload.
#pragma once

#include "QzLinkwire.h"

namespace linkframe {

// "GROUP;SERVICE;TYPE" from the provider's environment, "empty" for a
// missing value, in the system's default code page.
Qz_AString BuildRoute(Qz_Provider* provider);

// The lists as a payload of the stream type: XML, or the binary stream
// (compressed when compress is set). Answers 0, or -1.
int EncodePayload(const Qz_WString& type, UINT cp, const Qz_VariableList* vars,
                  const Qz_DatasetList* dss, int streamFlag, int compress, Qz_Buffer& out);

// Header, route and payload. The header's type is the type given when it
// is BIN or XML in any letter case, else "XML": an answer always names a
// type its reader takes. Answers 0, or -1 (message left empty) when the route or the
// payload is longer than its length field or the limit.
int Compose(Qz_Buffer& message, const Qz_WString& type, int more, const Qz_AString& route,
             const Qz_Buffer& payload);

struct Parsed {
  Qz_WString type;  // the first 3 bytes, decoded
  int more = 1;     // 0 only when the fourth byte is '0'
  Qz_WStrList route;
  // The payload, inside the parsed message (not copied).
  const char* payload = nullptr;
  int payloadLength = 0;
};

// The length of a message as its header announces it, once the first 20
// bytes are there and hold digits where the lengths go; -1 otherwise.
INT64 AnnouncedLength(const char* p, int have);

// Checks and splits a received message. The type and the more flag are
// filled before any check. Failures add their messages (source src, class
// cls) and answer the code; 0 when the message is sound.
UINT Parse(const Qz_Buffer& message, UINT cp, Parsed& out, Qz_Result& result, const wchar_t* src);

// Reads a payload of the stream type into the lists; cp may change to the
// one an XML stream declares. 0, or the code after adding the messages.
UINT DecodePayload(const Qz_WString& type, const char* payload, int length, UINT& cp,
                   Qz_VariableList* vars, Qz_DatasetList* dss, Qz_Result& result,
                   const wchar_t* src);

// A whole message from the lists, or from payload when vars is null (an
// empty payload is first replaced by the stream of empty lists). 0, or the
// code after adding the message (source src).
UINT BuildMessage(Qz_Buffer& message, const Qz_WString& type, UINT cp, int more, Qz_Provider* provider,
                  const Qz_VariableList* vars, const Qz_DatasetList* dss, int streamFlag,
                  Qz_Buffer* payload, Qz_Result& result, const wchar_t* src);

// Reads a received message: type and more become the message's before any
// check, so that a server answers in the stream type it was asked in; the
// route's service name and type go to the provider's environment. With a
// payload the payload is handed over as it stands, else it is read into
// the lists. 0, or the code after adding the messages.
UINT ReadMessage(const Qz_Buffer& message, UINT& cp, Qz_WString& type, int& more, Qz_Provider* provider,
                 Qz_VariableList* vars, Qz_DatasetList* dss, Qz_Buffer* payload, Qz_Result& result,
                 const wchar_t* src);

// 1 for "BIN" in any letter case.
int IsBin(const Qz_WString& type);

// Makes handle the socket's handle without closing the one it held: that
// connection's handle was handed out and stays its receiver's to use.
void StoreHandle(Qz_Socket& socket, intptr_t handle);

// Appends the lists of an answer to the accumulated ones.
void AppendLists(const Qz_VariableList& fromVars, const Qz_DatasetList& fromDss,
                 Qz_VariableList& toVars, Qz_DatasetList& toDss);

// Sends a message that was built with the code built (0 when sound) with
// the adaptor's SendPacket. 0, or the code after adding the message of the
// failing step (the build's, or sendMsg).
UINT SendComposed(Qz_AdapterCom& adaptor, const Qz_Buffer& message, int built, UINT sendMsg,
                  Qz_Result& result, const wchar_t* src);

// Receives a message with the adaptor's RecvPacket and reads it into the
// lists with its TransToHost; size (when given) gets the message's length
// once it is received. 0, or the code after adding the message of the
// failing step.
UINT ReceiveLists(Qz_AdapterCom& adaptor, Qz_VariableList& vars, Qz_DatasetList& dss, int timeout,
                  int* size, Qz_Result& result, const wchar_t* src);

// The lists of a failure answer: the provider's listener and request
// numbers, ErrorCode and ErrorMsg.
void FailAnswerLists(Qz_Provider* provider, int errorCode, const Qz_WString& errorMsg, Qz_VariableList& vars);

// Reads answers with the adaptor's RecvAns until one says no more follow,
// appending each one's lists to vars and dss. 0, or the failing RecvAns's
// code (the lists then hold the answers read so far).
int CollectAnswers(Qz_AdapterCom& adaptor, Qz_VariableList& vars, Qz_DatasetList& dss, int timeout);

}  // namespace linkframe
