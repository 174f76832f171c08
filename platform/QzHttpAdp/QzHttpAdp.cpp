// QzHttpAdp320U: the HTTP protocol module. Its object (a protocol adaptor,
// component marker 0) carries the Protocol entry of the Start XML (Id,
// Name, Version, Timeout in seconds, Retry, Url) and its events OnError and
// OnComplete. A request posts the transaction's variables and datasets as
// the XML stream (UTF-8) to an http or https URL through the platform's
// HTTP client and reads the answer's stream back: its variables (ErrorCode
// and ErrorMsg among them) and its datasets. Every wait is bounded by
// Timeout; the windows are painted while the call waits.
#include <windows.h>

#include <qz/QzDataset.h>
#include <qz/QzFrameObject.h>
#include <qz/QzHttpLib.h>
#include <qz/QzProject.h>
#include <qz/QzResult.h>
#include <qz/QzScriptHost.h>

namespace {

const wchar_t kSource[] = L"QzHttpAdp";
// The catalogue's "%1: %2 failed." (the module, what failed). The code of
// "%1 failed." reads "The platform cannot be started" once the platform's
// own table is loaded, as it always is at run time.
const UINT kFailed = 0x84250221;
// The event numbers: the error event has the number 2, as on forms.
const int kEvOnError = 2;
const int kEvOnComplete = 99960;

class HttpAdaptor : public Qz_ProtocolAdaptor {
  QZ_DECLARE_EXPR_TABLES()
 public:
  int get_Id(Qz_VariantList*, Qz_Variant& out)
  {
      out.SetStr(m_strID);
      return 0;
  }
  int set_Id(Qz_VariantList*, const Qz_Variant& v)
  {
      SetID(v.ToString());
      return 0;
  }
#define HA_TEXT(Name)                                                                          \
  int get_##Name(Qz_VariantList*, Qz_Variant& out) { out.SetStr(m_##Name); return 0; }         \
  int set_##Name(Qz_VariantList*, const Qz_Variant& v) { return SetText(m_##Name, v.ToString()); }
  HA_TEXT(Name)
  HA_TEXT(Version)
  HA_TEXT(Url)
#undef HA_TEXT
  int get_Timeout(Qz_VariantList*, Qz_Variant& out)
  {
      out.SetInt(m_timeout);
      return 0;
  }
  int set_Timeout(Qz_VariantList*, const Qz_Variant& v) { return SetNumber(m_timeout, v, 1, 3600); }
  int get_Retry(Qz_VariantList*, Qz_Variant& out)
  {
      out.SetInt(m_retry);
      return 0;
  }
  int set_Retry(Qz_VariantList*, const Qz_Variant& v) { return SetNumber(m_retry, v, 0, 10); }

  // Request(url, method): a request without variables or datasets (the
  // adaptor's Url when url is empty); answers 0 or the failure's code.
  int m_Request(Qz_VariantList* args, Qz_Variant& r)
  {
      const Qz_Variant* u = args ? args->GetItem(0) : nullptr;
      const Qz_Variant* m = args ? args->GetItem(1) : nullptr;
      Qz_VariableList vars;
      Qz_DatasetList dss;
      Qz_Result result;
      Qz_WString url = u ? u->ToString() : Qz_WString();
      if (url.IsEmpty()) url = m_Url;
      int rc = Request(url, m ? m->ToString().GetString() : L"POST", vars, dss, result);
      r.SetInt(rc ? (int)result.GetCode() : 0);
      return 0;
  }

  int Request(const wchar_t* url, const wchar_t* method, Qz_VariableList& vars, Qz_DatasetList& datasets,
              Qz_Result& result) override;

 private:
  static int SetText(Qz_WString& field, const Qz_WString& value)
  {
      if (field.Compare(value) == 0) return QZ_PROP_UNCHANGED;
      field = value;
      return 0;
  }
  static int SetNumber(int& field, const Qz_Variant& v, int lo, int hi)
  {
      Qz_WString t = v.ToString();
      t.Trim();
      if (!t.IsNumber()) return (int)QZ_ERR_INDEX;
      int n = t.ToInteger();
      if (n < lo || n > hi) return (int)QZ_ERR_INDEX;
      if (n == field) return QZ_PROP_UNCHANGED;
      field = n;
      return 0;
  }
  int Fail(Qz_Result& result, int code, const Qz_WString& what, int line);
  int CallKeepingPaints(struct CallJob* job, Qz_WString& error, Qz_HttpRecv& recv);

  Qz_WString m_Name, m_Version = L"1000", m_Url;
  int m_timeout = 30, m_retry = 2;
};

_EXPR_OBJPROP_INFO kProps[] = {
    QZ_PROP(HttpAdaptor, Id, &HttpAdaptor::get_Id, &HttpAdaptor::set_Id, QZ_VT_TEXT, L"", L"", L"Id Property",
            QZ_CAT_MISC),
    QZ_PROP(HttpAdaptor, Name, &HttpAdaptor::get_Name, &HttpAdaptor::set_Name, QZ_VT_TEXT, L"", L"",
            L"Protocol module name", QZ_CAT_MISC),
    QZ_PROP(HttpAdaptor, Version, &HttpAdaptor::get_Version, &HttpAdaptor::set_Version, QZ_VT_TEXT, L"", L"1000",
            L"Version", QZ_CAT_MISC),
    QZ_PROP(HttpAdaptor, Timeout, &HttpAdaptor::get_Timeout, &HttpAdaptor::set_Timeout, QZ_VT_NUMBER, L"", L"30",
            L"Time-out in seconds", QZ_CAT_MISC),
    QZ_PROP(HttpAdaptor, Retry, &HttpAdaptor::get_Retry, &HttpAdaptor::set_Retry, QZ_VT_NUMBER, L"", L"2",
            L"Connection retries", QZ_CAT_MISC),
    QZ_PROP(HttpAdaptor, Url, &HttpAdaptor::get_Url, &HttpAdaptor::set_Url, QZ_VT_TEXT, L"", L"", L"Server URL",
            QZ_CAT_MISC),
};

_EXPR_OBJMETHOD_INFO kMethods[] = {
    QZ_METHOD(HttpAdaptor, Request, &HttpAdaptor::m_Request, 2, 1, L"Request(url,method)"),
};

_EXPR_OBJEVENT_INFO kEvents[] = {
    QZ_EVENT(kEvOnError, OnError, L"OnError(nErrCode,strErrMsg)", 1),
    QZ_EVENT(kEvOnComplete, OnComplete, L"OnComplete(obj,nErrCode)", 1),
};

}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(HttpAdaptor, kProps, kMethods, kEvents)

namespace {
// One call on a thread of its own. The job is freed by whichever side
// lets go of it last: a caller that stopped waiting leaves it to the thread.
struct CallJob {
    Qz_HttpSet http;
    Qz_WString verb;
    int timeout = 30, retries = 1, rc = QZ_HTTP_RECEIVE;
    LONG holders = 2;
    void Release()
    {
        if (InterlockedDecrement(&holders) == 0) delete this;
    }
};
DWORD WINAPI RunCall(LPVOID p)
{
    CallJob* job = (CallJob*)p;
    job->rc = job->http.HttpCall(job->verb, job->timeout, nullptr, nullptr, 0, job->retries);
    job->Release();
    return 0;
}
}  // namespace

// The call runs on a thread of its own while this one keeps the windows
// painted. The call's own waits are bounded by the time-out; this one
// gives up a little after all of them could have passed.
int HttpAdaptor::CallKeepingPaints(CallJob* job, Qz_WString& error, Qz_HttpRecv& recv)
{
    const DWORD kInputLookMs = 50;
    // The script that waits keeps the user's input as it does while it
    // runs: Esc or a close asks whether to stop it. A stop asked for before
    // the call (input that came while the request was made) sends nothing.
    int asked = QzScriptWaitInput();
    if (asked == 1) {
        delete job;
        error = L"stopped by the user";
        return QZ_HTTP_RECEIVE;
    }
    bool scriptInput = asked >= 0;
    HANDLE thread = CreateThread(nullptr, 0, RunCall, job, 0, nullptr);
    if (!thread) {
        job->rc = job->http.HttpCall(job->verb, job->timeout, nullptr, nullptr, 0, job->retries);
        job->holders = 1;
    }
    const DWORD limit = (DWORD)(job->timeout * 1000) * (DWORD)(job->retries + 1) + 10000, start = GetTickCount();
    bool done = !thread, stopped = false;
    while (!done && !stopped) {
        DWORD spent = GetTickCount() - start;
        if (spent >= limit) break;
        // Input a look left in the queue (under Wine a look can miss a key
        // that has just come) wakes no wait for new input: while some is
        // there, the wait looks again every kInputLookMs. Messages other
        // programs send are answered meanwhile.
        const bool inputLeft = scriptInput && (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT);
        const DWORD wait = inputLeft && limit - spent > kInputLookMs ? kInputLookMs : limit - spent;
        DWORD w = MsgWaitForMultipleObjects(1, &thread, FALSE, wait,
                                            QS_PAINT | QS_SENDMESSAGE | (scriptInput ? QS_INPUT : 0));
        if (w == WAIT_OBJECT_0) done = true;
        else if (w == WAIT_TIMEOUT && !inputLeft) break;
        else if (w != WAIT_OBJECT_0 + 1 && w != WAIT_TIMEOUT) break;
        MSG msg;
        for (int n = 0; n < 64 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n) DispatchMessageW(&msg);
        if (!done && scriptInput) {
            asked = QzScriptWaitInput();
            scriptInput = asked >= 0;
            stopped = asked == 1;
        }
    }
    if (thread) CloseHandle(thread);
    // A wait given up (the user's stop, the time-out) ends the call itself:
    // its connection is closed and nothing more is sent.
    if (!done) job->http.Stop();
    int rc = done ? job->rc : QZ_HTTP_RECEIVE;
    if (stopped) {
        error = L"stopped by the user";
    } else if (done) {
        error = job->http.GetErrorText();
        recv.SetAnswer(job->http.GetRecv().GetReturnCode(), job->http.GetRecv().GetStatusText(),
                       job->http.GetRecv().GetContentType(), job->http.GetRecv().GetHttpStr());
        recv.SetContents(job->http.GetRecv().GetContents());
    } else {
        error = L"no answer within the time-out";
    }
    job->Release();
    return rc;
}

int HttpAdaptor::Fail(Qz_Result& result, int code, const Qz_WString& what, int line)
{
    result.AddMsg(kFailed, kSource, line, kSource, what);
    result.SetCode((UINT)code);
    return code < 0 ? code : -1;
}

int HttpAdaptor::Request(const wchar_t* url, const wchar_t* method, Qz_VariableList& vars, Qz_DatasetList& datasets,
                         Qz_Result& result)
{
    Qz_WString where(url ? url : L"");
    Qz_Buffer body;
    if (QzXmlStreamSave(body, &vars, &datasets, CP_UTF8, L"utf-8") < 0)
        return Fail(result, -1, L"The request's stream", __LINE__);
    CallJob* job = new CallJob;
    Qz_HttpSend& send = job->http.GetSend();
    send.SetDefault();
    if (send.ParseUrl(where) != 0) {
        delete job;
        return Fail(result, QZ_HTTP_BAD_URL, L"The address " + where, __LINE__);
    }
    job->verb = method && *method ? method : L"POST";
    job->timeout = m_timeout;
    job->retries = m_retry + 1;
    send.SetMethod(job->verb);
    send.SetContentsType(L"text/xml; charset=utf-8");
    send.SetContents(body);
    Qz_WString error;
    Qz_HttpRecv recv;
    int rc = CallKeepingPaints(job, error, recv);
    if (rc != QZ_HTTP_OK) {
        Qz_WString t;
        t.Format(L"The request to %s (%s)", where.GetString(), error.GetString());
        return Fail(result, rc, t, __LINE__);
    }
    if (recv.GetReturnCode() != 200) {
        Qz_WString t;
        t.Format(L"The request to %s (the server answered %d %s)", where.GetString(), recv.GetReturnCode(),
                 recv.GetStatusText().GetString());
        return Fail(result, QZ_HTTP_STATUS, t, __LINE__);
    }
    Qz_VariableList answerVars;
    Qz_DatasetList answerSets;
    UINT cp = CP_UTF8;
    if (QzXmlStreamLoad(recv.GetContents(), &answerVars, &answerSets, &cp) < 0) {
        Qz_WString t;
        t.Format(L"The answer of %s (not a stream)", where.GetString());
        return Fail(result, -2, t, __LINE__);
    }
    // The answer's variables over the request's; its datasets in place of
    // those sent.
    for (int i = 0; i < answerVars.Count(); ++i) vars.Add(answerVars.Id(i), *answerVars.GetItem(i));
    datasets.Assign(answerSets);
    const Qz_Variant* code = answerVars.GetItem(L"ErrorCode");
    if (code && code->ToInteger() < 0) {
        const Qz_Variant* msg = answerVars.GetItem(L"ErrorMsg");
        Qz_WString t;
        t.Format(L"The service at %s (%s)", where.GetString(), msg ? msg->ToString().GetString() : L"");
        return Fail(result, code->ToInteger(), t, __LINE__);
    }
    return 0;
}

#define HA_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

HA_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
    if (!objectName || qz_stricmp2W(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
    return static_cast<Qz_Object*>(new HttpAdaptor);
}

HA_EXPORT void FreeFrameObject(void* obj) { delete static_cast<Qz_Object*>(obj); }

HA_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
