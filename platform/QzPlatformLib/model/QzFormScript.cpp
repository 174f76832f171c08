// A form's script at run time: the interpreter bound to the form (its
// components, datasets and variables by name), the handlers its events run,
// the container functions and built-in functions that reach the form's
// event handler, includes read from the project's groups, and forms loaded
// by URL (the top form's, and those inside it).
#include "../util/QzPathText.h"
#include <qz/QzFile.h>
#include <qz/QzInterp.h>
#include <qz/QzPlatform.h>
#include <qz/QzPlatformEventHandler.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzProject.h>
#include <qz/QzScriptHost.h>

#include <initializer_list>
#include <vector>

namespace {

const wchar_t kSource[] = L"QzFormScript";
const UINT kUrlMessage = WM_APP + 0x51;
const wchar_t kPosterClass[] = L"QzFormUrlPoster";

Qz_StatementListener* g_listener = nullptr;
int g_timeLimitMs = QZ_SCRIPT_TIME_LIMIT_MS;

int ReadScriptFile(const wchar_t* path, Qz_WString& text) { return QzReadScriptFile(path, text); }

using qzplat::FolderOf;
Qz_WString FullPath(const wchar_t* path) { return qzplat::FullPathOf(path); }

bool IsAbsolute(const wchar_t* p)
{
    return p[0] && (p[1] == L':' || (p[0] == L'\\' && p[1] == L'\\'));
}

// What the form's script reaches outside itself: the form's event
// handler and the debugger; includes, time budget, input and errors as
// every run time has them.
class FormScriptHost : public Qz_PlatformScriptHost {
 public:
  explicit FormScriptHost(Qz_MainForm* form) : Qz_PlatformScriptHost(form->GetPlatformGlobal()), m_form(form)
  {
      SetWindow(form->GetHandle());
  }

  void Alert(const wchar_t* text) override
  {
      if (Qz_PlatformEventHandler* h = m_form->GetEventHandler()) h->OnAlert(text);
      else m_form->Alert(text);
  }
  int Confirm(const wchar_t* text) override
  {
      Qz_PlatformEventHandler* h = m_form->GetEventHandler();
      if (!h) return m_form->Confirm(text) ? 1 : 0;
      Qz_Variant answer;
      h->OnConfirm(text, &answer);
      return answer.ToInteger() ? 1 : 0;
  }
  void Trace(const wchar_t* text) override
  {
      if (Qz_PlatformEventHandler* h = m_form->GetEventHandler()) h->OnAddLog(text, 0);
  }

 protected:
  void OnDebugStatement(Qz_Interpreter* interp, const wchar_t* source, int line) override
  {
      if (g_listener) g_listener->OnStatement(interp, source, line);
  }

 private:
  Qz_MainForm* m_form;
};

LRESULT CALLBACK PosterProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == kUrlMessage || (m == WM_TIMER && wp == 1)) {
        if (m == WM_TIMER) KillTimer(w, 1);
        if (auto* f = (Qz_MainForm*)GetWindowLongPtrW(w, GWLP_USERDATA)) f->DeliverURL();
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

HWND MakePoster(Qz_MainForm* form)
{
    static ATOM atom = 0;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!atom) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PosterProc;
        wc.hInstance = inst;
        wc.lpszClassName = kPosterClass;
        atom = RegisterClassW(&wc);
    }
    HWND w = CreateWindowExW(0, kPosterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    if (w) SetWindowLongPtrW(w, GWLP_USERDATA, (LONG_PTR)form);
    return w;
}

Qz_WString Arg(Qz_VariantList& args, int i)
{
    const Qz_Variant* v = args.GetItem(i);
    return v ? v->ToString() : Qz_WString();
}
int IntArg(Qz_VariantList& args, int i)
{
    const Qz_Variant* v = args.GetItem(i);
    return v ? v->ToInteger() : 0;
}

}  // namespace

void Qz_MainForm::SetStatementListener(Qz_StatementListener* listener) { g_listener = listener; }
void Qz_MainForm::SetScriptTimeLimit(int ms) { g_timeLimitMs = ms > 0 ? ms : QZ_SCRIPT_TIME_LIMIT_MS; }
int Qz_MainForm::GetScriptTimeLimit() { return g_timeLimitMs; }

void Qz_MainForm::DropScript()
{
    if (m_pInterp && m_pInterp->IsRunning()) return;  // the running script keeps its form
    delete m_pInterp;
    delete m_pScriptHost;
    m_pInterp = nullptr;
    m_pScriptHost = nullptr;
}

int Qz_MainForm::RunSeparateScript(const Qz_WString& tml)
{
    Qz_WString name = tml, path, text;
    int cut = name.ReverseFind(L'/') > name.ReverseFind(L'\\') ? name.ReverseFind(L'/') : name.ReverseFind(L'\\');
    if (cut >= 0) name = name.Mid(cut + 1);
    Qz_AppGroup* group = GetAppGroup();
    if (!group || !group->MakeURL(path, name, QZ_FILE_SCRIPT, this)) path = Qz_AppendPath(FolderOf(m_strSourcePath), name);
    path = FullPath(path);
    // A script file without a mark that is not UTF-8 is in the form's code
    // page (its group's, else the project's), as the designer reads it.
    if (!QzReadScriptFile(path, text, FormCodePage(GetPlatformGlobal(), group))) {
        Qz_WString msg;
        msg.Format(L"%s: the form's script file cannot be read", path.GetString());
        if (m_pEventHandler) m_pEventHandler->OnError(QZ_SCRIPT_ERR_INCLUDE, msg);
        else {
            Qz_Result r;
            r.AddMsg(QZ_ERR_FORM_NOT_BUILT, kSource, __LINE__, msg);
            OnSystemError(r);
        }
        return QZ_SCRIPT_ERR_INCLUDE;
    }
    return RunScript(text, path);
}

int Qz_MainForm::RunScript(const Qz_WString& text, const wchar_t* sourceName)
{
    DropScript();
    if (m_pInterp) return QZ_EXPR_ERR_UNAVAILABLE;
    m_pScriptHost = new FormScriptHost(this);
    m_pInterp = new Qz_Interpreter();
    m_pInterp->SetHost(m_pScriptHost);
    m_pInterp->SetContext(QzContainerContext(this));
    m_pInterp->SetStatementHook(g_listener ? 1 : 0);
    const wchar_t* source = sourceName ? sourceName
                            : m_strSourcePath.IsEmpty() ? m_strID.GetString() : m_strSourcePath.GetString();
    int rc = m_pInterp->Load(text, source);
    if (!rc) rc = m_pInterp->Run();
    if (rc) ReportScriptError(rc);
    return rc;
}

void Qz_MainForm::ReportScriptError(int rc)
{
    Qz_ScriptError e = static_cast<FormScriptHost*>(m_pScriptHost)->ErrorOf(*m_pInterp, rc);
    if (m_pEventHandler) {
        // A run the user stopped is only told to the host (its trace).
        if (e.byUser) m_pEventHandler->OnError(rc, e.Text());
        else m_pEventHandler->OnScriptError(rc, e.message, e.source, e.line);
        return;
    }
    Qz_WString text = e.Text();
    Qz_Result r;
    r.AddMsg(QZ_ERR_FORM_NOT_BUILT, kSource, __LINE__, text);
    OnSystemError(r);
}

int Qz_MainForm::RunComponentEvent(Qz_Component* component, const Qz_WString& function, Qz_VariantList& args,
                                   Qz_Variant* result)
{
    if (!m_pInterp || !m_pInterp->HasFunction(function)) return Qz_Form::RunComponentEvent(component, function, args, result);
    Qz_Variant r;
    int rc = m_pInterp->Call(function, &args, &r);
    if (rc < 0) {
        ReportScriptError(rc);
        return rc;
    }
    if (result) *result = r;
    return r.GetType() == QZ_VT_INT && r.ToInteger() == -1 ? -1 : 0;
}

int Qz_MainForm::CallFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result, Qz_WString& err)
{
    if (IsRealMode()) {
        int n = 0;
        const _EXPR_FUNC_INFO* funcs = GetFuncMap(&n);
        for (int i = 0; i < n; ++i) {
            if (wcscmp(funcs[i].name, name) == 0) return RunContainerFunction(name, args, result, err);
        }
    }
    return Qz_Form::CallFunction(name, args, result, err);
}

namespace {

// The protocol adaptor of a URL's scheme: the Protocol entry whose Id is
// the scheme, else one of the HTTP module's for http and https.
Qz_ProtocolAdaptor* AdaptorFor(Qz_PlatformGlobal* g, const Qz_WString& url)
{
    int colon = url.Find(L"://");
    if (!g || colon <= 0) return nullptr;
    Qz_WString scheme = url.Left(colon);
    Qz_ProtocolAdpWrapMng* list = g->GetProtocolAdpWrapMng();
    if (const Qz_ProtocolAdpWrapMng::Entry* e = list->GetItem(scheme)) return e->object;
    bool web = scheme.CompareNoCase(L"http") == 0 || scheme.CompareNoCase(L"https") == 0;
    for (int i = 0; web && i < list->Count(); ++i) {
        const Qz_ProtocolAdpWrapMng::Entry* e = list->GetAt(i);
        if (e->module.GetLength() >= 9 && e->module.Left(9).CompareNoCase(L"QzHttpAdp") == 0) return e->object;
    }
    return nullptr;
}

// Runs an event of the adaptor with the handler its Protocol entry binds,
// in the form's script (then its parents'), else in the Global script; 1
// when none runs it.
int RunAdaptorEvent(Qz_MainForm* form, Qz_ProtocolAdaptor* adaptor, const wchar_t* eventName, Qz_VariantList& args)
{
    Qz_WString fn = adaptor ? adaptor->GetEventFunction(eventName) : Qz_WString();
    if (fn.IsEmpty()) return 1;
    Qz_Variant answer;
    int rc = form->RunComponentEvent(nullptr, fn, args, &answer);
    if (rc != 1) return rc;
    Qz_PlatformGlobal* g = form->GetPlatformGlobal();
    Qz_Interpreter* app = g ? g->GetApplicationScript() : nullptr;
    if (!app || !app->HasFunction(fn)) return 1;
    rc = app->Call(fn, &args, &answer);
    if (rc < 0 && form->GetEventHandler()) {
        Qz_ScriptError e;
        e.message = app->GetErrorText();
        e.source = app->GetErrorSource();
        e.line = app->GetErrorLine();
        form->GetEventHandler()->OnError(rc, e.Text());
    }
    return rc < 0 ? rc : 0;
}

}  // namespace

// Transaction(svcId, inDatasets, outDatasets, vars, callback): svcId is
// "group::service" of a data group; inDatasets pairs "serverId=formId" (or
// a bare id for both), outDatasets "formId=serverId"; vars "name=value"
// pairs. The request goes through the protocol adaptor of the group's URL;
// the answer's datasets fill the form's. The adaptor's OnComplete (and its
// OnError after a failure) and the callback function (svcId, nErrCode,
// strErrMsg) run in the form's script. The result is 0 or the failure's
// code (negative).
int Qz_MainForm::RunTransaction(Qz_VariantList& args, Qz_Variant& result, Qz_WString& err)
{
    Qz_WString svc = Arg(args, 0), group, service;
    Qz_PlatformGlobal* g = GetPlatformGlobal();
    Qz_AppGroup* dg = g && Qz_AppGroup::SeperateAppGroupID(svc, group, service) ? g->GetAppGroup(group) : nullptr;
    if (!dg || !dg->IsDataGroup()) {
        err.Format(L"Transaction: '%s' names no data group of the project", svc.GetString());
        return QZ_EXPR_ERR_CALL;
    }
    Qz_WString url = dg->GetURL() + service;
    if (!dg->GetExt().IsEmpty()) url += L"." + dg->GetExt();
    Qz_ProtocolAdaptor* adaptor = AdaptorFor(g, url);
    if (!adaptor) {
        err.Format(L"Transaction: no protocol module serves %s", url.GetString());
        return QZ_EXPR_ERR_CALL;
    }
    Qz_VariableList ins, outs, vars;
    ins.SetStr(Arg(args, 1));
    outs.SetStr(Arg(args, 2));
    vars.SetStr(Arg(args, 3));
    // Bare ids (no "=") stand for both sides.
    Qz_WStrList bare;
    Qz_DatasetList datasets;
    Qz_WString inText = Arg(args, 1);
    inText.Replace(L',', L' ');
    for (int at = 0; at < inText.GetLength();) {
        while (at < inText.GetLength() && inText.GetAt(at) == L' ') ++at;
        int end = at;
        while (end < inText.GetLength() && inText.GetAt(end) != L' ') ++end;
        Qz_WString item = inText.Mid(at, end - at);
        if (!item.IsEmpty() && item.Find(L'=') < 0) ins.AddStr(item, item);
        at = end;
    }
    for (int i = 0; i < ins.Count(); ++i) {
        Qz_ExprDataset* ds = GetDataset(ins.GetItem(i)->ToString());
        if (!ds) {
            err.Format(L"Transaction: the form has no dataset '%s'", ins.GetItem(i)->ToString().GetString());
            return QZ_EXPR_ERR_CALL;
        }
        datasets.AddDataset(*ds->GetDataset(), ins.Id(i));
    }
    Qz_Result r;
    const DWORD waitStart = GetTickCount();
    // The communication's begin and end go to the form's host (its busy
    // indication, the application's OnCommunication).
    if (m_pEventHandler) m_pEventHandler->OnCommunication(1, 0);
    int rc = adaptor->Request(url, dg->GetTrMethod().CompareNoCase(L"get") == 0 ? L"GET" : L"POST", vars, datasets, r);
    if (m_pEventHandler) m_pEventHandler->OnCommunication(0, 0);
    FormScriptHost* host = static_cast<FormScriptHost*>(m_pScriptHost);
    if (host) host->ExcludeWait(GetTickCount() - waitStart);
    // The user stopped the script while it waited: the run ends here.
    if (host && host->WasStoppedByUser()) {
        err = L"The run was stopped";
        return QZ_SCRIPT_ERR_STOPPED;
    }
    Qz_WString msg;
    if (rc) {
        Qz_MsgView::GetMsgStr(r, msg, 0, 1, L",");
    } else {
        for (int i = 0; i < outs.Count(); ++i) {
            Qz_ExprDataset* to = GetDataset(outs.Id(i));
            Qz_Dataset* from = datasets.GetSafeItem(outs.GetItem(i)->ToString());
            if (!to || !from) continue;
            Qz_WString id = to->GetDataset()->GetId();
            to->GetDataset()->Assign(*from);
            to->GetDataset()->SetId(id);
            to->SetRowPos(to->GetDataset()->GetRowCount() > 0 ? 0 : -1);
            to->NotifyDataChanged();
        }
    }
    Qz_VariantList ev;
    if (rc) {
        ev.Add(Qz_Variant(rc));
        ev.Add(Qz_Variant(msg.GetString()));
        if (RunAdaptorEvent(this, adaptor, L"OnError", ev) == 1) {
            Qz_WString text;
            text.Format(L"Transaction %s: %s", svc.GetString(), msg.GetString());
            if (m_pEventHandler) m_pEventHandler->OnError(rc, text);
        }
    }
    Qz_VariantList done;
    Qz_Variant self;
    self.SetObject(static_cast<Qz_ExprObject*>(adaptor));
    done.Add(self);
    done.Add(Qz_Variant(rc));
    RunAdaptorEvent(this, adaptor, L"OnComplete", done);
    Qz_WString callback = Arg(args, 4);
    if (!callback.IsEmpty() && m_pInterp && m_pInterp->HasFunction(callback)) {
        Qz_VariantList cb;
        cb.Add(Qz_Variant(svc.GetString()));
        cb.Add(Qz_Variant(rc));
        cb.Add(Qz_Variant(msg.GetString()));
        Qz_Variant answer;
        RunComponentEvent(nullptr, callback, cb, &answer);
    }
    result.SetInt(rc);
    return 0;
}

int Qz_MainForm::RunContainerFunction(const wchar_t* name, Qz_VariantList& args, Qz_Variant& result,
                                      Qz_WString& err)
{
    result.SetEmpty();
    Qz_PlatformEventHandler* h = m_pEventHandler;
    Qz_WString fn(name);
    if (fn == L"GetVariable") {
        result = GetVariableList()->GetSafeItem(Arg(args, 0));
        return 0;
    }
    if (fn == L"SetVariable") {
        const Qz_Variant* v = args.GetItem(1);
        GetVariableList()->Add(Arg(args, 0), v ? *v : Qz_Variant());
        return 0;
    }
    if (fn == L"SetTitle") {
        Qz_WString title = Arg(args, 0);
        SetTitle(title);
        if (h) h->OnSetTitle(title);
        return 0;
    }
    if (fn == L"Transaction") return RunTransaction(args, result, err);
    if (fn == L"Open") {
        int rc = SetURL(h, Arg(args, 0), L"");
        if (rc) err.Format(L"Open: no form at '%s'", Arg(args, 0).GetString());
        return rc ? QZ_EXPR_ERR_CALL : 0;
    }
    if (!h) {
        err.Format(L"'%s' needs the form's host, which this form does not have", name);
        return QZ_EXPR_ERR_UNAVAILABLE;
    }
    if (fn == L"Exit") {
        h->OnExitApplication();
        return 0;
    }
    if (fn == L"Close") {
        const Qz_Variant* v = args.GetItem(0);
        Close(v ? *v : Qz_Variant());
        h->OnClose();
        return 0;
    }
    if (fn == L"NewWindow") {
        Qz_WindowRequest r;
        r.id = Arg(args, 0);
        r.url = Arg(args, 1);
        r.args = Arg(args, 2);
        r.options = Arg(args, 3);
        r.x = IntArg(args, 4), r.y = IntArg(args, 5), r.width = IntArg(args, 6), r.height = IntArg(args, 7);
        r.caller = this;
        int rc = h->OnNewWindow(&r);
        if (rc < 0) {
            err.Format(L"NewWindow: the host opened no window for '%s'", r.url.GetString());
            return QZ_EXPR_ERR_CALL;
        }
        result = r.result;
        return 0;
    }
    if (fn == L"Dialog") {
        Qz_DialogRequest r;
        r.url = Arg(args, 0);
        r.args = Arg(args, 1);
        r.options = Arg(args, 2);
        r.x = IntArg(args, 3), r.y = IntArg(args, 4), r.width = IntArg(args, 5), r.height = IntArg(args, 6);
        r.modal = 1;
        r.caller = this;
        h->OnModalDialog(&r);
        result = r.result;
        return 0;
    }
    err.Format(L"'%s' is not available in this run time", name);
    return QZ_EXPR_ERR_UNAVAILABLE;
}

int Qz_MainForm::ResolveFormURL(const wchar_t* url, Qz_WString& path)
{
    Qz_WString group, file;
    path.Empty();
    if (Qz_AppGroup::SeperateAppGroupID(url, group, file)) {
        Qz_PlatformGlobal* g = GetPlatformGlobal();
        Qz_AppGroup* ag = g ? g->GetAppGroup(group) : nullptr;
        // "group::form.xml" (the designer's debug line) is the form "group::form".
        if (file.GetLength() > 4 && file.Right(4).CompareNoCase(L".xml") == 0) file = file.Left(file.GetLength() - 4);
        if (!ag || !ag->MakeURL(path, file, QZ_FILE_FORM, this)) return 0;
    } else {
        Qz_PlatformGlobal* g = GetPlatformGlobal();
        path = g && !IsAbsolute(url) ? g->MakeAbsoluteURL(url) : Qz_WString(url);
    }
    path = FullPath(path);
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int Qz_MainForm::SetURL(Qz_PlatformEventHandler* handler, const wchar_t* url, const wchar_t* args)
{
    Qz_WString path;
    if (!url || !*url || !ResolveFormURL(url, path)) return (int)QZ_ERR_FORM_NOT_BUILT;
    m_pUrlHandler = handler;
    m_strPendingUrl = url;
    m_strPendingPath = path;
    m_strPendingArgs = args ? args : L"";
    if (!m_hPostWnd) m_hPostWnd = MakePoster(this);
    if (!m_hPostWnd || !PostMessageW(m_hPostWnd, kUrlMessage, 0, 0)) return (int)QZ_ERR_FORM_NOT_BUILT;
    return 0;
}

void Qz_MainForm::DeliverURL()
{
    Qz_PlatformEventHandler* h = m_pUrlHandler;
    Qz_WString url = m_strPendingUrl, path = m_strPendingPath, args = m_strPendingArgs;
    if (path.IsEmpty()) return;
    if (m_pInterp && m_pInterp->IsRunning()) {
        // A handler still runs (a dialog of its is up): its components stay
        // until it returns; the form is loaded a little later.
        SetTimer(m_hPostWnd, 1, 50, nullptr);
        return;
    }
    m_strPendingPath.Empty();
    Qz_WString cache;
    Qz_Buffer bytes;
    int rc = Qz_File::ReadFile(path, bytes) >= 0 ? 0 : (int)QZ_ERR_NOT_XML;
    if (!rc) {
        SetSourcePath(path);
        Qz_WString group, file;
        Qz_PlatformGlobal* g = GetPlatformGlobal();
        InitAppGroup(Qz_AppGroup::SeperateAppGroupID(url, group, file) && g ? g->GetAppGroup(group) : nullptr);
        rc = LoadFormBytes(bytes, FormCodePage(g, GetAppGroup()), cache);
    }
    if (!rc) {
        GetVariableList()->SetStr(args);
        if (m_hWnd) ShowWindow(m_hWnd, SW_SHOW);
        rc = InitScriptService();
    }
    // The form is there and its script has run: its OnLoad handler.
    if (!rc && m_pInterp) {
        rc = FireEvent(QZ_EV_FORM_ONLOAD, nullptr, nullptr);
        if (rc > 0) rc = 0;  // no handler bound
    }
    if (!h) return;
    if (rc) {
        Qz_Result r;
        r.AddMsg(rc < 0 ? QZ_ERR_FORM_NOT_BUILT : (UINT)rc, kSource, __LINE__, path);
        h->OnLoadError(L"OrvanForm", url, r);
        return;
    }
    h->OnItemLoaded(L"OrvanForm", m_strID, path);
}

// ---------------------------------------------------------------------------
// Forms inside forms loaded from their URL
// ---------------------------------------------------------------------------

namespace {
bool IsTagNoCase(const Qz_DOMElement* e, const wchar_t* tag) { return e && e->GetTag().CompareNoCase(tag) == 0; }

Qz_MainForm* TopFormOf(Qz_Container* c)
{
    for (; c; c = c->GetContainer())
        if (Qz_MainForm* m = dynamic_cast<Qz_MainForm*>(c)) return m;
    return nullptr;
}

// The components of a form file: the children of its "Form" (under a root
// "Window" or as the root), without its datasets, data and service objects.
int ReadFormFile(const wchar_t* path, UINT cp, Qz_XmlDOM& doc, Qz_DOMElement*& form)
{
    Qz_Buffer bytes;
    form = nullptr;
    doc.SetCodePage(cp);
    if (Qz_File::ReadFile(path, bytes) < 0 || !doc.LoadXML(bytes)) return (int)QZ_ERR_NOT_XML;
    Qz_DOMElement* root = nullptr;
    for (int i = 0; !root && i < doc.GetRootList().Count(); ++i) {
        Qz_DOMElement* e = doc.GetRootList().GetItem(i);
        if (IsTagNoCase(e, L"Window") || IsTagNoCase(e, L"Form")) root = e;
    }
    if (IsTagNoCase(root, L"Window")) form = root->GetChildElement(L"Form");
    else if (IsTagNoCase(root, L"Form")) form = root;
    return form ? 0 : (int)QZ_ERR_FORM_NOT_BUILT;
}

// The files of the forms inside forms that are loading into each other now,
// outermost first: a form that names itself (or one that names it back) is
// refused, and a chain of distinct files stops at this depth.
std::vector<Qz_WString> g_loading;
const int kMaxLoadDepth = 8;

bool IsLoading(const Qz_WString& path)
{
    for (const Qz_WString& p : g_loading)
        if (p.CompareNoCase(path) == 0) return true;
    return false;
}

// A load put off while a handler ran, tried again.
void CALLBACK LoadLater(HWND w, UINT, UINT_PTR id, DWORD)
{
    KillTimer(w, id);
    if (Qz_Form* f = dynamic_cast<Qz_Form*>(Qz_Object::FromHandle32((UINT)id))) f->LoadForm(f->GetUrlText());
}

bool IsFormObjectTag(const Qz_DOMElement* e)
{
    for (const wchar_t* t : {L"Datasets", L"Dataset", L"DataObjects", L"DataObject", L"ServiceObjects", L"ServiceObject"})
        if (IsTagNoCase(e, t)) return true;
    return false;
}
}  // namespace

int Qz_Form::IsHandlerRunning()
{
    Qz_MainForm* top = TopFormOf(this);
    return top && top->GetInterpreter() && top->GetInterpreter()->IsRunning() ? 1 : 0;
}

int Qz_Form::LoadForm(const wchar_t* url)
{
    Qz_WString text(url ? url : L"");  // url may be m_strUrl's own text
    m_strUrl = text;
    // A form of its own loads through SetURL; a form being made keeps the
    // text until its window stands.
    if ((m_nDesign && !m_bDesignLoad) || m_nInit || !m_hWnd || dynamic_cast<Qz_MainForm*>(this)) return 0;
    Qz_MainForm* top = TopFormOf(m_pContainer);
    Qz_WString u = m_strUrl;
    u.Trim();
    if (!top) return 0;
    if (u.IsEmpty() || u.CompareNoCase(L"null") == 0) {
        // Nothing to load: the load is over at once, so that a tab does
        // not wait for such a page.
        m_nLoadState = 3;
        OnDownLoadCompleted();
        return 0;
    }
    m_bLoadStarted = 1;
    m_nLoadState = 1;
    if (IsHandlerRunning() && GetWrapperList()->Count()) {
        // A handler still runs, perhaps one of these components' own: they
        // stay until it returns, and the form is loaded a little later.
        SetTimer(m_hWnd, GetHandle32(), 30, LoadLater);
        return 0;
    }
    Clear();
    Qz_WString path;
    Qz_XmlDOM doc;
    Qz_DOMElement* form = nullptr;
    Qz_WString groupId, file;
    Qz_PlatformGlobal* g = top->GetPlatformGlobal();
    Qz_AppGroup* group = Qz_AppGroup::SeperateAppGroupID(u, groupId, file) && g ? g->GetAppGroup(groupId)
                                                                                : top->GetAppGroup();
    UINT cp = Qz_MainForm::FormCodePage(g, group);
    int rc = top->ResolveFormURL(u, path) ? ReadFormFile(path, cp, doc, form) : (int)QZ_ERR_FORM_NOT_BUILT;
    if (!rc && ((int)g_loading.size() >= kMaxLoadDepth || IsLoading(path))) rc = (int)QZ_ERR_FORM_NOT_BUILT;
    if (rc) {
        // Reported, and the load is over: nothing waits for it.
        Qz_Result r;
        r.AddMsg((UINT)rc, kSource, __LINE__, GetID(), u);
        OnSystemError(r);
        m_nLoadState = 3;
        OnDownLoadCompleted();
        return rc;
    }
    g_loading.push_back(path);
    for (int i = 0; i < form->GetChildElementCount(); ++i)
        if (!IsFormObjectTag(form->GetChildElement(i))) CreateComponentFromXml(form->GetChildElement(i));
    g_loading.pop_back();
    ShowBoundData();
    m_nLoadState = 3;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    OnLoadScript();
    OnDownLoadCompleted();
    return 0;
}
