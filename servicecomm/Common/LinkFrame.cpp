/*
 * Turns variable and dataset lists into framed messages and back for the communication adaptors.
 * On the way out BuildMessage encodes the lists, takes the route from the provider's environment
 * and has Compose put the header in front. On the way in ReadMessage has Parse check and split the
 * message, then decodes the payload or hands it over raw. The functions at the end drive an
 * adaptor through its virtual send, receive and translate operations. Nothing is kept between
 * calls; results live in the caller's buffers, lists and Qz_Result.
 */
#include "LinkFrame.h"

#include <stdio.h>

namespace linkframe {

namespace {

// No provider, a missing item and an empty one all give the same word, so a route has three
// non-empty parts, the number Parse demands.
Qz_WString EnvOrEmpty(Qz_Provider* provider, const wchar_t* name)
{
  Qz_WString value;
  if (provider) provider->GetEnv(name, value);
  if (value.IsEmpty()) value = L"empty";
  return value;
}

// Decimal digits only; -1 otherwise.
INT64 Digits(const char* p, int n)
{
  // Ten digits reach 9999999999, beyond 32 bits. Signs and blanks are refused too: "000042" gives
  // 42 and "00004 " gives -1, which no row of digits can produce.
  INT64 v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

}  // namespace

// A route of 19 and a payload of 300 bytes give 20 + 19 + 300 = 339. QZ_LINK_MAX_MESSAGE is not
// applied here: the answer can reach 10001000018, so compare it in 64 bits before using it as a
// size.
INT64 AnnouncedLength(const char* p, int have)
{
  if (have < QZ_LINK_HEADER) return -1;
  const INT64 route = Digits(p + 4, 6), payload = Digits(p + 10, 10);
  return route < 0 || payload < 0 ? -1 : QZ_LINK_HEADER + route + payload;
}

void StoreHandle(Qz_Socket& socket, intptr_t handle)
{
  socket.Detach();
  socket.Attach(handle);
}

int IsBin(const Qz_WString& type)
{
  return type.CompareNoCase(L"BIN") == 0;
}

Qz_AString BuildRoute(Qz_Provider* provider)
{
  Qz_WString route = EnvOrEmpty(provider, _GROUP_NAME);
  route += L";";
  route += EnvOrEmpty(provider, _SERVICE_NAME);
  route += L";";
  route += EnvOrEmpty(provider, _SERVICE_TYPE);
  Qz_AString out;
  route.ToAString(out, 0);
  return out;
}

int EncodePayload(const Qz_WString& type, UINT cp, const Qz_VariableList* vars,
                  const Qz_DatasetList* dss, int streamFlag, int compress, Qz_Buffer& out)
{
  out.Empty();
  // Every type but BIN is written as XML, and compress has no effect on it.
  if (!IsBin(type)) return QzXmlStreamSave(out, vars, dss, cp, nullptr, streamFlag) < 0 ? -1 : 0;
  if (QzBinStreamSave(out, vars, dss, cp, 3100, streamFlag) < 0) return -1;
  if (!compress) return 0;
  return Qz_Compress::Encode(out, out, 1, -1) == 0 ? 0 : -1;
}

int Compose(Qz_Buffer& message, const Qz_WString& type, int more, const Qz_AString& route,
            const Qz_Buffer& payload)
{
  // Emptied before the checks so that a failure leaves nothing behind; payload must therefore be
  // another buffer than message.
  message.Empty();
  // 999999 is the most the six-digit field holds. The payload limit leaves room for the rest: with
  // a 19-byte route it is 268435456 - 20 - 19 = 268435417, which fits the ten-digit field.
  if (route.GetLength() > 999999 || payload.GetLength() > QZ_LINK_MAX_MESSAGE - QZ_LINK_HEADER - route.GetLength())
    return -1;
  // Only the two types a reader takes (in the letter case given): the
  // failure answer to a request of another type is XML, as its payload is.
  Qz_AString typeText;
  if (IsBin(type) || type.CompareNoCase(L"XML") == 0) type.ToAString(typeText, 0);
  else typeText = "XML";
  char head[QZ_LINK_HEADER + 1];
  // 3 + 1 + 6 + 10 characters make the 20 of the header, and the array's extra byte takes the
  // terminator. BIN with more answers, a route of 19 and a payload of 300 gives
  // BIN10000190000000300.
  snprintf(head, sizeof(head), "%.3s%c%06ld%010ld", typeText.GetString(), more == 1 ? '1' : '0',
           (long)route.GetLength(), (long)payload.GetLength());
  message.Set(head, QZ_LINK_HEADER);
  message.Append(route.GetString(), route.GetLength());
  message.Append(payload.GetData(), payload.GetLength());
  return 0;
}

UINT Parse(const Qz_Buffer& message, UINT cp, Parsed& out, Qz_Result& result, const wchar_t* src)
{
  const char* p = message.GetData();
  const int n = message.GetLength();
  out.type.Set(p, n < 3 ? n : 3, cp);
  out.more = (n > 3 && p[3] == '0') ? 0 : 1;
  out.route.RemoveAll();
  out.payload = nullptr;
  out.payloadLength = 0;
  // The type is tested before the length, so an empty message is reported as a wrong stream type,
  // not as a short one.
  if (!IsBin(out.type) && out.type.CompareNoCase(L"XML") != 0) {
    result.AddMsg(QZ_LINK_ERR_STREAM_TYPE, src, __LINE__, out.type);
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__);
    return result.GetCode();
  }
  if (n < QZ_LINK_HEADER) {
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, L"the message is shorter than its header");
    return result.GetCode();
  }
  const INT64 routeLen = Digits(p + 4, 6);
  const INT64 payloadLen = Digits(p + 10, 10);
  if (routeLen < 0 || payloadLen < 0 || (p[3] != '0' && p[3] != '1')) {
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, L"the header is not in digits");
    return result.GetCode();
  }
  // Exact equality refuses surplus bytes as well as missing ones. Past it neither length exceeds
  // n, so the casts to int below lose nothing.
  if (QZ_LINK_HEADER + routeLen + payloadLen != (INT64)n) {
    Qz_WString what;
    what.Format(L"the header announces %lld bytes of route and payload, the message holds %d",
                routeLen + payloadLen, n - QZ_LINK_HEADER);
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, what);
    return result.GetCode();
  }
  Qz_WString route(p + QZ_LINK_HEADER, (int)routeLen, cp);
  if (out.route.Parse(route, L";", L'\\', 0, 0, 0, 1) != 3) {
    result.AddMsg(QZ_LINK_ERR_ROUTE, src, __LINE__, route);
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__);
    return result.GetCode();
  }
  // Points into message, so out is usable just while message is neither changed nor freed.
  out.payload = p + QZ_LINK_HEADER + routeLen;
  out.payloadLength = (int)payloadLen;
  return 0;
}

UINT DecodePayload(const Qz_WString& type, const char* payload, int length, UINT& cp,
                   Qz_VariableList* vars, Qz_DatasetList* dss, Qz_Result& result,
                   const wchar_t* src)
{
  if (!IsBin(type)) {
    // Loaded through a copy so that a failed load leaves cp as it was; 0 afterwards keeps the
    // caller's code page.
    UINT declared = cp;
    if (QzXmlStreamLoad(payload, length, vars, dss, &declared) < 0) {
      result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, L"the payload is not an XML stream");
      return result.GetCode();
    }
    if (declared) cp = declared;
    return 0;
  }
  Qz_Buffer plain;
  if (Qz_Compress::IsCompressBuffer(payload, length)) {
    // The container names its original length: refuse what would not fit
    // before anything is inflated.
    const unsigned char* h = (const unsigned char*)payload;
    // Little-endian: the bytes 00 00 10 00 give 1048576. The cast keeps a top byte of 128 or more
    // from shifting into the sign bit of an int.
    const UINT original = h[8] | (h[9] << 8) | (h[10] << 16) | ((UINT)h[11] << 24);
    if (original > (UINT)QZ_LINK_MAX_MESSAGE) {
      result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, L"the payload expands beyond the limit");
      return result.GetCode();
    }
    // Inflated once, into the buffer of the length the container names.
    if (Qz_Compress::Decode(payload, length, plain) != 0) {
      result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, L"the payload does not decompress");
      return result.GetCode();
    }
    // From here payload points into plain, which is declared outside this block so that it lives
    // until the load below.
    payload = plain.GetData();
    length = plain.GetLength();
  }
  if (QzBinStreamLoad(payload, length, vars, dss, cp) < 0) {
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__, L"the payload is not a binary stream");
    return result.GetCode();
  }
  return 0;
}

UINT BuildMessage(Qz_Buffer& message, const Qz_WString& type, UINT cp, int more, Qz_Provider* provider,
                  const Qz_VariableList* vars, const Qz_DatasetList* dss, int streamFlag,
                  Qz_Buffer* payload, Qz_Result& result, const wchar_t* src)
{
  Qz_Buffer lists;
  // Without vars the caller's payload is the body and must not be null; if empty, it is filled
  // here and the caller sees the encoded stream.
  Qz_Buffer& body = vars ? lists : *payload;
  const int encode = vars || body.IsEmpty();
  if (encode && EncodePayload(type, cp, vars, dss, vars ? streamFlag : 0, 1, body) != 0) {
    result.AddMsg(QZ_LINK_ERR_BUILD_MSG, src, __LINE__, L"the payload cannot be written");
    return result.GetCode();
  }
  if (Compose(message, type, more, BuildRoute(provider), body) != 0) {
    result.AddMsg(QZ_LINK_ERR_BUILD_MSG, src, __LINE__, L"the route or the payload is too long");
    return result.GetCode();
  }
  return 0;
}

UINT ReadMessage(const Qz_Buffer& message, UINT& cp, Qz_WString& type, int& more, Qz_Provider* provider,
                 Qz_VariableList* vars, Qz_DatasetList* dss, Qz_Buffer* payload, Qz_Result& result,
                 const wchar_t* src)
{
  Parsed parsed;
  const UINT code = Parse(message, cp, parsed, result, src);
  type = parsed.type;
  more = parsed.more;
  if (code) return code;
  if (provider) {
    provider->SetEnvStr(_SERVICE_NAME, parsed.route.GetItemNN(1));
    provider->SetEnvStr(_SERVICE_TYPE, parsed.route.GetItemNN(2));
  }
  // Handed over as received, still compressed if it was, without touching cp or the lists.
  if (payload) {
    payload->Set(parsed.payload, parsed.payloadLength);
    return 0;
  }
  return DecodePayload(parsed.type, parsed.payload, parsed.payloadLength, cp, vars, dss, result, src);
}

void AppendLists(const Qz_VariableList& fromVars, const Qz_DatasetList& fromDss,
                 Qz_VariableList& toVars, Qz_DatasetList& toDss)
{
  for (int i = 0, n = fromVars.Count(); i < n; ++i) toVars.Add(fromVars.Id(i), fromVars.GetSafeItem(i));
  for (int i = 0, n = fromDss.Count(); i < n; ++i) {
    const Qz_Dataset* ds = fromDss.GetItem(i);
    if (ds) toDss.AddDataset(*ds);
  }
}

UINT SendComposed(Qz_AdapterCom& adaptor, const Qz_Buffer& message, int built, UINT sendMsg,
                  Qz_Result& result, const wchar_t* src)
{
  if (built) {
    result.SetCode((UINT)built);
    result.AddMsg(QZ_LINK_ERR_BUILD_MSG, src, __LINE__);
    return result.GetCode();
  }
  if (int code = adaptor.SendPacket(message)) {
    result.SetCode((UINT)code);
    result.AddMsg(sendMsg, src, __LINE__);
    return result.GetCode();
  }
  return 0;
}

UINT ReceiveLists(Qz_AdapterCom& adaptor, Qz_VariableList& vars, Qz_DatasetList& dss, int timeout,
                  int* size, Qz_Result& result, const wchar_t* src)
{
  Qz_Buffer message;
  if (int code = adaptor.RecvPacket(message, timeout)) {
    result.SetCode((UINT)code);
    result.AddMsg(QZ_LINK_ERR_NOTHING, src, __LINE__);
    return result.GetCode();
  }
  // Set before the message is read, so size holds even if TransToHost fails; a failed receive
  // leaves it untouched.
  if (size) *size = message.GetLength();
  if (int code = adaptor.TransToHost(message, vars, dss)) {
    result.SetCode((UINT)code);
    result.AddMsg(QZ_LINK_ERR_READ_MSG, src, __LINE__);
    return result.GetCode();
  }
  return 0;
}

void FailAnswerLists(Qz_Provider* provider, int errorCode, const Qz_WString& errorMsg, Qz_VariableList& vars)
{
  vars.AddStr(L"__ListenerNo__", provider ? provider->GetEnv(_LISTENER_ID) : Qz_WString());
  vars.AddStr(L"__ReqNo__", provider ? provider->GetEnv(_REQUEST_ID) : Qz_WString());
  vars.AddInt(L"ErrorCode", errorCode);
  vars.AddStr(L"ErrorMsg", errorMsg);
}

int CollectAnswers(Qz_AdapterCom& adaptor, Qz_VariableList& vars, Qz_DatasetList& dss, int timeout)
{
  // Into empty lists the first answer is read straight (appending it would
  // give the same lists, through a copy).
  if (vars.Count() == 0 && dss.Count() == 0) {
    int size = 0, more = 0;
    if (int code = adaptor.RecvAns(vars, dss, size, more, timeout)) {
      vars.RemoveAll();  // no answer was read
      dss.RemoveAll();
      return code;
    }
    if (!more) return 0;
  }
  // more starts at 1 to enter the loop, and RecvAns updates it each round. Fresh lists keep a
  // failing answer out of vars and dss. Each answer gets the whole timeout, so three may take
  // three times as long.
  for (int more = 1; more;) {
    Qz_VariableList v;
    Qz_DatasetList d;
    int size = 0;
    if (int code = adaptor.RecvAns(v, d, size, more, timeout)) return code;
    AppendLists(v, d, vars, dss);
  }
  return 0;
}

}  // namespace linkframe
