// Service calls and layout requests of the HTTP service adaptor.
#include "WqAdaptHttp.h"

#include <qz/QzHttpLib.h>

#include <string>

namespace {

// Builds the gateway URL for a programming type, posts the request and turns the reply into
// variables and datasets. HttpCall sends the caller's lists as an XML stream and reads a stream
// back, or digs an error text out of an HTML page; GetLayout sends an empty body and walks an XML
// layout. Both send through Post and report failures through SetError, which leaves just a code
// and a message. The caller's lists serve as input and output, so the URL and the body must be
// finished before the lists are emptied.
const int kCallTimeout = 180;
const int kLayoutTimeout = 30;
const wchar_t kNoServer[] = L"Cannot find the specified server or DNS error.";

// A service id or name may hold path segments ("a/b") but nothing that
// leaves its place in the URL; each segment is percent-encoded.
int EncodeId(const Qz_WString& id, Qz_WString& out, Qz_WString* why) {
  // The output grows segment by segment, so after a return of 0 it may hold part of an id; go by
  // the return value.
  out.Empty();
  if (id.IsEmpty()) {
    if (why) *why = L"The service id is empty.";
    return 0;
  }
  if (id.GetAt(0) == L'/' || id.GetAt(id.GetLength() - 1) == L'/') {
    if (why) why->Format(L"The service id \"%s\" is not valid.", id.GetString());
    return 0;
  }
  // Control characters and backslashes are refused, not encoded, so an id with a line break never
  // reaches the request.
  for (int i = 0; i < id.GetLength(); i++) {
    wchar_t c = id.GetAt(i);
    if (c < L' ' || c == L'\\') {
      if (why) why->Format(L"The service id \"%s\" is not valid.", id.GetString());
      return 0;
    }
  }
  // For "a/b" the passes take "a" (start 0) and "b" (start 2), and start 4 ends the loop. Dot
  // segments are refused because URL normalisation would climb out of the base path: "a/../x"
  // fails on its second pass.
  for (int start = 0; start <= id.GetLength();) {
    int slash = id.Find(L'/', start);
    int end = slash < 0 ? id.GetLength() : slash;
    Qz_WString s = id.Mid(start, end - start);
    if (s.IsEmpty() || s == L"." || s == L"..") {
      if (why) why->Format(L"The service id \"%s\" is not valid.", id.GetString());
      return 0;
    }
    // Slashes are put back by hand between the encoded segments, so they remain path separators.
    if (start) out += L"/";
    out += s.EncodeUrl();
    start = end + 1;
  }
  return 1;
}

// The visible text of a node: a text piece's value, an element's own text.
Qz_WString NodeText(const Qz_DOMElement* e) {
  if (!e) return Qz_WString();
  return e->GetType() == QZ_NODE_TEXT ? e->GetValue() : e->GetText();
}

// Takes out the literal line breaks before decoding, since AspErrorText ends each piece with a
// "\n" of its own.
Qz_WString CleanText(const Qz_WString& text) {
  Qz_WString t(text);
  t.Remove(L'\r');
  t.Remove(L'\n');
  return t.DecodeXml();
}

// Emptying both lists first keeps half-read answers and request values out of an error result. The
// message is read after that, so it must not refer to text held in vars.
void SetError(Qz_VariableList& vars, Qz_DatasetList& dss, int code, const Qz_WString& msg) {
  vars.RemoveAll();
  dss.RemoveAll();
  vars.AddInt(L"ErrorCode", code);
  vars.AddStr(L"ErrorMsg", msg);
}

Qz_WString NoValidResponse(const Qz_WString& id) {
  Qz_WString s;
  s.Format(L"No valid response for service \"%s\"", id.GetString());
  return s;
}

// Sends an empty or stream body; answers the transport result.
int Post(Qz_HttpSet& http, const Qz_WString& url, const Qz_Buffer& body, int secure, int timeout,
         const Qz_WString& log) {
  // The receive side is cleared before the URL is parsed, so a bad URL leaves no earlier answer
  // behind. Nothing is sent in that case.
  Qz_HttpSend& send = http.GetSend();
  http.GetRecv().Clear();
  send.Clear();
  send.SetDefault();
  if (send.ParseUrl(url) != 0) return QZ_HTTP_BAD_URL;
  send.SetContentsType(L"text/xml");
  send.SetContents(body);
  return secure ? http.HttpCallSSL(L"POST", timeout, L"", log, 0, 5) : http.HttpCall(L"POST", timeout, L"", log, 0, 5);
}

Qz_WString TransportError(Qz_HttpSet& http, int result, const Qz_WString& url) {
  Qz_WString s;
  if (result == QZ_HTTP_BAD_URL)
    s.Format(L"The gateway URL \"%s\" is not valid.", url.GetString());
  else
    s.Format(L"%s. %s", kNoServer, http.GetErrorText().GetString());
  return s;
}

// Whether an XML answer in a single-byte or UTF-8 form ends with the end of
// its root element (a chunked answer cut short reads as a shorter document
// otherwise). UTF-16 answers are taken as they are.
int EndsWithRoot(const Qz_Buffer& body, const char* root) {
  // Trailing blanks and zero bytes are dropped before the comparison: "...</root>\r\n" loses 2
  // bytes and its last 7 then match "</root>". The test for a byte order mark comes first, because
  // two-byte characters would not match the narrow end tag.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(body.GetData());
  int n = body.GetLength();
  if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return 1;
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t' || p[n - 1] == '\r' || p[n - 1] == '\n' || p[n - 1] == 0)) n--;
  std::string text(reinterpret_cast<const char*>(p), n);
  std::string end = std::string("</") + root + ">";
  if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) return 1;
  // A root element that closes itself, with nothing inside.
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "/>") == 0 && text.find("</") == std::string::npos &&
         text.find(std::string("<") + root) != std::string::npos;
}

}  // namespace

WqHttpCaller::WqHttpCaller(const wchar_t* httpLog, const wchar_t* layoutLog)
    : m_httpLog(httpLog ? httpLog : L""), m_layoutLog(layoutLog ? layoutLog : L"") {}

int WqHttpCaller::IsSecure(const Qz_WString& baseUrl) {
  return baseUrl.GetLength() > 5 && baseUrl.Left(5).CompareNoCase(L"https") == 0;
}

Qz_WString WqHttpCaller::ServiceUrl(const SERVER_INFO& entry, const Qz_WString& serviceId,
                                    const Qz_VariableList& vars, int userCall, Qz_WString* why) {
  Qz_WString id;
  if (!EncodeId(serviceId, id, why)) return Qz_WString();
  const Qz_WString& type = entry.PrgmType;
  Qz_WString url = entry.baseurl;
  // User services take the bare id, with an extension for exactly "JSP" and "ASP"; "JSP (no ext)"
  // gets none.
  if (userCall) {
    url += id;
    if (type == L"JSP") url += L".jsp";
    else if (type == L"ASP") url += L".asp";
    return url;
  }
  if (type == L"ASP") {
    url += L"default_svcs/";
    url += id;
    url += L".asp";
    return url;
  }
  if (type != L"SAP" && type != L"JSP (no ext)") url += L"default_service?service_id=";
  url += id;
  // The filter also stays in vars and so travels in the body. ASP system calls returned above and
  // carry it there alone.
  if (vars.FindId(L"name_filter") >= 0) {
    url += L"&name_filter=";
    url += vars.GetSafeItem(L"name_filter").ToString().EncodeUrl();
  }
  return url;
}

Qz_WString WqHttpCaller::LayoutUrl(const SERVER_INFO& entry, const Qz_WString& serviceName, int sapForm) {
  Qz_WString url = entry.baseurl;
  if (sapForm) {
    if (entry.PrgmType != L"SAP") url += L"default_service?service_id=";
  } else if (entry.PrgmType != L"JSP (no ext)") {
    // The empty test comes first so that GetAt is not asked for index -1.
    if (url.IsEmpty() || url.GetAt(url.GetLength() - 1) != L'/') url += L"/";
    url += L"default_service?service_id=";
  }
  url += L"dbm_get_iolayout&target=";
  url += serviceName.EncodeUrl();
  return url;
}

// The last "pre" element's text, decoded; empty when there is none or it is empty.
Qz_WString WqHttpCaller::JspErrorText(Qz_HtmlDOM& page) {
  Qz_WString text;
  for (int n = 0;; n++) {
    Qz_DOMElement* pre = page.GetRootList().FindTagRecurs(L"pre", n);
    if (!pre) break;
    // Each match overwrites the one before, so an empty last "pre" gives an empty text even after
    // a filled one, and HttpCall then uses the HTTP status text.
    text = pre->GetText().DecodeXml();
  }
  return text;
}

// Looks behind each "li" for a sibling holding the Korean label, then gathers the siblings after
// it, one piece per line. If no "li" yields text, the body's first child, or else the body's own
// text, is used.
Qz_WString WqHttpCaller::AspErrorText(Qz_HtmlDOM& page) {
  Qz_WString text;
  for (int n = 0; text.IsEmpty(); n++) {
    Qz_DOMElement* li = page.GetRootList().FindTagRecurs(L"li", n);
    if (!li) break;
    Qz_DOMElemList* siblings = li->GetParentList();
    if (!siblings) continue;
    int at = -1;
    for (int i = 0; i < siblings->Count(); i++)
      if (siblings->GetItem(i) == li) at = i;
    // Starts just after the "li" itself and stops once a label has yielded text, so a later label
    // adds nothing.
    for (int j = at + 1; j < siblings->Count() && text.IsEmpty(); j++) {
      if (NodeText(siblings->GetItem(j)).Find(L"\xC624\xB958 \xD615\xC2DD") < 0) continue;  // "error kind"
      for (int k = j + 1; k < siblings->Count(); k++) {
        Qz_DOMElement* e = siblings->GetItem(k);
        if (e->IsHaveChild()) {
          Qz_DOMElemList* children = e->GetChildList();
          for (int c = 0; children && c < children->Count(); c++) {
            Qz_WString t = CleanText(NodeText(children->GetItem(c)));
            if (!t.IsEmpty()) text += t + L"\n";
          }
        } else if (NodeText(e).Find(L"</li>") >= 0) {
          // A text piece containing a literal "</li>" marks the end of the error entry; what
          // follows belongs to the rest of the page.
          break;
        } else {
          Qz_WString t = CleanText(NodeText(e));
          if (!t.IsEmpty()) text += t + L"\n";
        }
      }
    }
  }
  if (text.IsEmpty()) {
    Qz_DOMElement* body = page.GetRootList().FindTagRecurs(L"body");
    Qz_DOMElemList* children = body ? body->GetChildList() : nullptr;
    if (children && children->Count() > 0) text = NodeText(children->GetItem(0));
    else if (body) text = body->GetText();
    text.Trim();
  }
  return text;
}

// Returns 0 when the answer reads as a complete stream, whatever its HTTP status, so an error that
// a service reports inside a stream still counts as a completed call.
int WqHttpCaller::HttpCall(SERVER_INFO* entry, UINT cp, const Qz_WString& serviceId, Qz_VariableList& vars,
                           Qz_DatasetList& dss, int userCall) {
  if (!entry) {
    SetError(vars, dss, -1, L"No server entry was given.");
    return -1;
  }
  Qz_WString why;
  Qz_WString url = ServiceUrl(*entry, serviceId, vars, userCall, &why);
  if (url.IsEmpty()) {
    SetError(vars, dss, -1, why);
    return -1;
  }
  Qz_Buffer body;
  if (QzXmlStreamSave(body, &vars, &dss, cp, nullptr, 0) < 0) {
    SetError(vars, dss, -1, L"The request could not be written.");
    return -1;
  }
  Qz_HttpSet http(0);
  int sent = Post(http, url, body, IsSecure(entry->baseurl), kCallTimeout, m_httpLog);
  const Qz_HttpRecv& recv = http.GetRecv();
  int status = recv.GetReturnCode();
  vars.RemoveAll();
  dss.RemoveAll();
  if (sent != QZ_HTTP_OK) {
    SetError(vars, dss, sent == QZ_HTTP_BAD_URL ? -1 : 500, TransportError(http, sent, url));
    return -1;
  }
  const Qz_Buffer& answer = recv.GetContents();
  // Starts as the request's code page and may be changed by the stream reader; an HTML page is
  // later decoded with it, or with cp if it is 0.
  UINT answerCp = cp;
  int read = answer.IsEmpty() ? -1 : QzXmlStreamLoad(answer, &vars, &dss, &answerCp);
  int isStream = read >= 0;
  // A truncated stream may already have filled the lists; SetError empties them again. Status 200
  // is reported as 500 so that the code does not look like success, while a 404 stays 404.
  if (isStream && !EndsWithRoot(answer, "root")) {
    Qz_WString msg;
    msg.Format(L"The answer of service \"%s\" ended early.", serviceId.GetString());
    SetError(vars, dss, status == 200 ? 500 : status, msg);
    return -1;
  }
  if (isStream) return 0;

  const Qz_WString& type = entry->PrgmType;
  Qz_HtmlDOM page(1, 1, 1);
  page.SetCharSet(answerCp ? answerCp : cp);
  if (answer.IsEmpty() && status == 200) {
    // A user service may answer nothing; a system service must answer.
    if (userCall) return 0;
    SetError(vars, dss, 500, kNoServer);
    return -1;
  }
  if (type == L"ASP") {
    // The page is loaded just for a status other than 200, so it is filled by the time
    // AspErrorText reads it.
    if (status == 200 || !page.Load(answer)) {
      Qz_WString msg;
      if (status == 200) msg = NoValidResponse(serviceId);
      else msg.Format(L"Failed file load - [%s]", serviceId.GetString());
      SetError(vars, dss, status, msg);
      return -1;
    }
    Qz_WString text = AspErrorText(page);
    if (text.IsEmpty()) text = recv.GetStatusText();
    SetError(vars, dss, status, text);
    return -1;
  }
  // Load stands last so that it runs for JSP failures alone. If it fails, the general message
  // below is used, as for the remaining types.
  if (type == L"JSP" && status != 200 && page.Load(answer)) {
    Qz_WString text = JspErrorText(page);
    if (text.IsEmpty()) text = recv.GetStatusText();
    SetError(vars, dss, status, text);
    return -1;
  }
  SetError(vars, dss, status, NoValidResponse(serviceId));
  return -1;
}

// The lists are pure output here: the request is carried by the URL, and whatever the caller had
// in them is dropped.
int WqHttpCaller::GetLayout(SERVER_INFO* entry, const Qz_WString& serviceName, Qz_VariableList& vars,
                            Qz_DatasetList& dss, int sapForm) {
  if (!entry) {
    SetError(vars, dss, -1, L"No server entry was given.");
    return -1;
  }
  Qz_WString url = LayoutUrl(*entry, serviceName, sapForm);
  Qz_HttpSet http(0);
  int sent = Post(http, url, Qz_Buffer(), IsSecure(entry->baseurl), kLayoutTimeout, m_layoutLog);
  const Qz_HttpRecv& recv = http.GetRecv();
  if (recv.GetReturnCode() != 0) {
    QzDebugMsg(L"HttpCall return %d\n", recv.GetReturnCode());
    QzDebugMsg(L"Contents Length = %d, Contents Type = [%s]\n", recv.GetContentsLength(),
               recv.GetContentType().GetString());
  }
  vars.RemoveAll();
  dss.RemoveAll();
  if (sent != QZ_HTTP_OK) {
    SetError(vars, dss, sent == QZ_HTTP_BAD_URL ? -1 : 500, TransportError(http, sent, url));
    return -1;
  }
  const Qz_Buffer& answer = recv.GetContents();
  if (answer.IsEmpty()) {
    SetError(vars, dss, 500, kNoServer);
    return -1;
  }
  const wchar_t* rootTag = sapForm ? L"root" : L"class2";
  const wchar_t* membersTag = sapForm ? L"params" : L"member_var";
  Qz_XmlDOM dom(0);
  // The element pointers used below belong to dom, which must live until the datasets are read.
  Qz_DOMElement* root = dom.LoadXML(answer) ? dom.GetRootList().GetSafeItem(rootTag) : nullptr;
  if (!root || recv.GetReturnCode() != 200 || !EndsWithRoot(answer, sapForm ? "root" : "class2")) {
    Qz_WString msg;
    msg.Format(L"No valid layout for service \"%s\" (HTTP %d)", serviceName.GetString(), recv.GetReturnCode());
    SetError(vars, dss, recv.GetReturnCode() == 200 ? 500 : recv.GetReturnCode(), msg);
    return -1;
  }
  // A root without children is a valid, empty layout: success with both lists empty.
  if (!root->IsHaveChild()) return 0;
  Qz_DOMElement* members = root->GetChildElement(membersTag);
  for (int i = 0; members && i < members->GetChildElementCount(); i++) {
    Qz_DOMElement* m = members->GetChildElement(i);
    Qz_NamedStr* id = m->GetAttrItem(L"id");
    if (id) vars.AddStr(m->GetAttrStr(L"id"), m->GetText());
  }
  // One work dataset is reused, so it is cleared before each load to keep columns of the previous
  // one out.
  Qz_Dataset work;
  for (int i = 0; i < root->GetChildElementCount(); i++) {
    Qz_DOMElement* e = root->GetChildElement(i);
    if (e->GetTag().CompareNoCase(L"dataset") != 0) continue;
    work.ClearAll();
    // A dataset that cannot be read is skipped before its id is listed, so the name lists and dss
    // agree.
    if (work.LoadDataXml(e, 1) < 0) continue;
    dss.AddDataset(work, work.GetId());
    // Anything but "input", in any case and including a missing attribute, counts as output.
    const wchar_t* listName = e->GetAttrStr(L"io").CompareNoCase(L"input") == 0 ? L"_orvan_input_dataset_list_"
                                                                                  : L"_orvan_output_dataset_list_";
    // The list is read back, extended and stored under the same name: "in1" becomes "in1,in2".
    // This needs AddStr to replace an existing value.
    Qz_WString list = vars.GetSafeItem(listName).ToString();
    if (!list.IsEmpty()) list += L",";
    list += work.GetId();
    vars.AddStr(listName, list);
  }
  return 0;
}
