// The P control: one per frame. It starts the application (the project's
// global in run-time mode), hands out the elements of the start definition
// and image objects, runs the application's script and its handlers, and
// tells its host what the application reports.
#include "QzRtInternal.h"

#include <qz/QzInterp.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzRuntimeIds.h>

#include <commctrl.h>

#include <vector>

namespace {

using namespace QzRuntime;

const QzAxMember kMembers[] = {
    {L"#1", kPElement}, {L"#2", kPImage}, {L"#3", kPGiveImageBack}, {L"#4", kPFormObject},
    {L"#5", kPRunScript}, {L"#6", kPNotify6}, {L"#8", kPNotify8}, {L"#9", kPCanExit}, {L"#11", kPStart},
    {L"#12", kPFrameName}, {L"#15", kPCanClose}, {L"#16", kPRaiseEvent}, {L"#18", kPShared}};

// GetFullPathNameW returns 0 on failure and the size it needs when the buffer is too small; in
// both cases the path is kept as it was given.
std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH * 2] = {};
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
  return n && n < MAX_PATH * 2 ? std::wstring(full) : path;
}

// The pointers hold no reference: the constructor adds each control and the destructor must take
// it out again.
std::vector<QzRtP*> g_apps;  // the live P controls, the last made last

}  // namespace

// Works in two directions. Calls from the container arrive in OnCall and act on the global that
// Start loaded; reports of the global arrive in the event handler overrides, which turn them into
// control events by number. Until Start has succeeded m_global is null, and the methods that need
// it answer with null, false or "no handler".
class QzRtP : public QzRtControl, public Qz_PlatformEventHandler {
 public:
  QzRtP()
      : QzRtControl(CLSID_QzVelquinP320U, DIID_QzVelquinPEvents320U, kMembers,
                    (int)(sizeof(kMembers) / sizeof(kMembers[0])), L"P"),
        m_host(this) {
    g_apps.push_back(this);
  }

  // Runs the application's handler of an event (the ConnectGroup's
  // attribute of its name) with the application object and args, as the
  // event's usage text has them; 1 when none is bound. The handler's
  // answer goes to answer when given.
  int RaiseAppEvent(const wchar_t* eventName, Qz_VariantList& args, Qz_Variant* answer = nullptr) {
    // The application object goes in front, so each argument moves up by one: OnError's code and
    // text reach the handler as its second and third arguments.
    Qz_VariantList all;
    Qz_Variant obj;
    obj.SetObject(static_cast<Qz_ExprObject*>(m_global));
    all.Add(obj);
    for (int i = 0; i < args.Count(); ++i)
      if (const Qz_Variant* v = args.GetItem(i)) all.Add(*v);
    Qz_Variant local;
    return RunHandler(eventName, all, answer ? *answer : local);
  }
  // A form's script failed: the application's OnError handler hears of it
  // (not again for an error of that handler itself).
  void FormScriptError(int code, const Qz_WString& text) {
    // A handler that fails in a form while OnError runs would otherwise come back here and call
    // OnError again without end. The flag is dropped only after the handler has returned.
    if (m_inOnError) return;
    m_inOnError = true;
    Qz_VariantList args;
    Qz_Variant v;
    v.SetInt(code);
    args.Add(v);
    v.SetStr(text);
    args.Add(v);
    RaiseAppEvent(L"OnError", args);
    m_inOnError = false;
  }

  void Trace(const wchar_t* text) { FireWithElement(3, {Text(text)}); }
  // The application script's boxes, over the frame that holds the control.
  void OnAlert(const Qz_WString& text) override {
    MessageBoxW(Owner(), text, FrameName(m_key).c_str(), MB_OK | MB_ICONINFORMATION);
  }
  void OnConfirm(const Qz_WString& text, Qz_Variant* result) override {
    int yes = MessageBoxW(Owner(), text, FrameName(m_key).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (result) result->SetInt(yes);
  }
  Qz_PlatformGlobal* Global() const { return m_global; }

  // Global's reports.
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override {
    // The flag is set at the end of Start, so this drops the reports that are delivered after that
    // call.
    if (m_loadHeld) return;
    // Items of other types load without an event.
    if (_wcsicmp(type, L"OrvanMain") == 0) FireWithElement(6, {Text(type), Text(id), Text(url)});
  }
  void OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override {
    if (m_loadHeld) return;
    FireWithElement(14, {Text(type), Text(id), Text(url)});
  }
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) override {
    FireWithElement(9, {Long(result.GetCode()), Text((std::wstring(type) + L" " + url.GetString()).c_str())});
  }
  void OnError(int code, const Qz_WString& text) override { FireWithElement(9, {Long(code), Text(text)}); }
  void OnAddLog(const Qz_WString& text, int) override { Trace(text); }
  void OnCommunication(int state, int) override { FireWithElement(4, {Bool(state != 0)}); }
  void OnShowTitleBar(int flag) override { FireWithElement(5, {Bool(flag != 0)}); }
  void OnShowStatusBar(int flag) override { FireWithElement(10, {Bool(flag != 0)}); }
  void OnExitApplication() override { FireBare(17, {}); }
  int OnArrangeWindow(int kind) override {
    // The event takes the kind as decimal text, so 3 goes out as "3".
    FireWithElement(18, {Text(std::to_wstring(kind).c_str())});
    return 0;
  }
  void OnSetTitle(const Qz_WString& text) override { FireBare(25, {Text(text)}); }
  void OnLoadMenu(Qz_DOMElement*, const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) override {
    FireWithElement(7, {Text(t1), Text(t2), Text(t3)});
  }
  int OnNewWindow(Qz_WindowRequest* r) override {
    QzRtOuts outs;
    FireWithElement(12, {Text(r->id), Text(r->url), Text(r->args), Text(r->options), Long(r->x), Long(r->y),
                         Long(r->width), Long(r->height)}, &outs);
    return Answered(outs, r);
  }
  int OnNewWindowEx(Qz_WindowRequest* r) override {
    QzRtOuts outs;
    // The two empty texts fill places the event has and the request does not, which makes the url
    // the fifth argument, counting the frame object.
    FireWithElement(13, {Text(r->id), Text(L""), Text(L""), Text(r->url), Text(r->args), Text(r->options),
                         Long(r->x), Long(r->y), Long(r->width), Long(r->height)}, &outs);
    return Answered(outs, r);
  }
  int OnModelessDialog(Qz_DialogRequest* r) override {
    QzRtOuts outs;
    FireWithElement(15, {Text(r->url), Text(r->args), Text(r->options), Long(r->x), Long(r->y), Long(r->width),
                         Long(r->height)}, &outs);
    // The first out argument says whether the host took the dialog, the second is its result. A
    // dialog nobody took gives 0.
    return outs.Bool(0) ? (int)outs.Long(1) : 0;
  }
  void OnModalDialog(Qz_DialogRequest* r) override {
    QzRtOuts outs;
    FireWithElement(16, {Text(r->url), Text(r->args), Text(r->options), Long(r->x), Long(r->y), Long(r->width),
                         Long(r->height)}, &outs);
    // The order differs from the modeless event: here the result comes first and the flag that the
    // host took the dialog second. Without that flag r->result stays untouched.
    if (outs.Bool(1) && outs.At(0)) ComVariantToQzVariant(outs.At(0), r->result);
  }
  int OnGetPosition(const Qz_WString& name) override {
    QzRtOuts outs;
    FireBare(20, {Text(name)}, &outs);
    return (int)outs.Long(0);
  }
  void OnSetPosition(const Qz_WString& name, int value) override { FireBare(21, {Text(name), Long(value)}); }
  int OnSetWindowPosition(int x, int y, int w, int h) override {
    FireBare(22, {Long(x), Long(y), Long(w), Long(h)});
    return 1;
  }
  void OnGetTitle(Qz_Variant* result) override {
    QzRtOuts outs;
    FireBare(24, {}, &outs);
    // A host that gives no title, or an empty one, leaves result as the caller set it.
    if (result && !outs.Text(0).empty()) result->SetStr(outs.Text(0).c_str());
  }
  // The event has the flag before the id, the reverse of this callback.
  void OnEnableMenuItem(const Qz_WString& id, int flag) override { FireBare(26, {Long(flag), Text(id)}); }
  void OnChangedGlobalInfo(const Qz_WString& name, const Qz_WString& value) override {
    FireBare(27, {Text(name), Text(value)});
  }
  int OnAddFrame(Qz_WindowRequest* r, Qz_Variant* result) override {
    QzRtOuts outs;
    FireWithElement(30, {Text(r->id), Text(r->url), Long(r->x), Long(r->y), Long(r->width), Long(r->height),
                         Text(r->options), Long(0), Long(0), Text(r->args)}, &outs);
    // The host's number is passed on whether or not it accepted the frame, and is -1 when there is
    // none; acceptance itself is the return value, 0 or -1.
    if (result) result->SetInt((int)outs.Long(1, -1));
    return outs.Bool(0) ? 0 : -1;
  }
  int OnAddFrameEx(Qz_WindowRequest* r, Qz_Variant* result) override {
    QzRtOuts outs;
    FireWithElement(31, {Text(r->id), Text(L""), Text(L""), Text(r->url), Long(r->x), Long(r->y), Long(r->width),
                         Long(r->height), Text(r->options), Long(0), Long(0), Text(r->args)}, &outs);
    if (result) result->SetInt((int)outs.Long(1, -1));
    return outs.Bool(0) ? 0 : -1;
  }

 protected:
  ~QzRtP() override {
    // The step back after an erase keeps the next entry from being skipped. At index 0 the
    // unsigned i wraps round and the loop's increment brings it back to 0.
    for (size_t i = 0; i < g_apps.size(); ++i)
      if (g_apps[i] == this) g_apps.erase(g_apps.begin() + (long)i--);
    UnwatchFrame();
    // Others may still hold the shared object after this control is gone, so its global is cleared
    // before our own reference is dropped.
    if (m_shared) {
      m_shared->SetGlobal(nullptr);
      m_shared->Release();
    }
    // Callbacks of the global not yet delivered are dropped with the handler.
    GetPlatformGlobalMng()->SetRemoveEventHandler(this);
    DropFrameElement();
    // The global may have been given another handler or script since; only what is still this
    // control's is detached. The script has to be detached before m_app is deleted, or the global
    // would keep a dead pointer.
    if (m_global && m_global->GetEventHandler() == this) m_global->SetEventHandler(nullptr);
    if (m_global && m_global->GetApplicationScript() == m_app) m_global->SetApplicationScript(nullptr);
    delete m_app;
  }

  const char* EventSignature(DISPID dispid) const override { return QzFindEventSignature(kPEvents, dispid); }

  IDispatch* ChannelObject(const std::wstring& what) override {
    // The prefix is five characters long: "elem:Menu" asks for "Menu", and a bare "elem:" for the
    // frame object.
    if (what.rfind(L"elem:", 0) == 0) return ElementOf(what.substr(5));
    return nullptr;
  }

  HRESULT OnCall(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring* error) override {
    // The members are methods only; a plain property get is refused.
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    switch (dispid) {
      case kPStart: QzRtSetBool(result, Start(args.Text(0), args.Text(1))); return S_OK;
      case kPFrameName: QzRtSetText(result, FrameName(args.Text(0)).c_str()); return S_OK;
      case kPElement: return Object(result, ElementOf(args.Text(0)));
      case kPImage: return Object(result, ImageOf(args.Text(1)));  // (frame name, image)
      case kPGiveImageBack: QzRtSetBool(result, GiveBack(args.At(1))); return S_OK;
      case kPFormObject: return Object(result, FormObjectOf(args.Text(0)));
      // The script text is the second argument, at index 1, and the first is not used; the same
      // holds for the event name of member 16.
      case kPRunScript: QzRtSetBool(result, RunScript(args.Text(1))); return S_OK;
      case kPNotify6:
      case kPNotify8: return S_OK;  // logged
      case kPCanExit: QzRtSetBool(result, CanExit()); return S_OK;
      case kPCanClose: QzRtSetBool(result, !Refused(L"OnClosing")); return S_OK;
      case kPRaiseEvent: RaiseEvent(args.Text(1), args.At(2)); return S_OK;
      case kPShared: return Shared(result);
    }
    *error = L"no such member";
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // These helpers build event arguments. The variant is returned by plain copy, so its string
  // belongs to whoever receives it, in the end Fire, which clears its in arguments.
  static VARIANT Text(const wchar_t* s) {
    VARIANT v;
    VariantInit(&v);
    QzRtSetText(&v, s);
    return v;
  }
  static VARIANT Long(long n) {
    VARIANT v;
    VariantInit(&v);
    QzRtSetLong(&v, n);
    return v;
  }
  static VARIANT Bool(bool b) {
    VARIANT v;
    VariantInit(&v);
    QzRtSetBool(&v, b);
    return v;
  }
  // Takes over the reference that d carries, so callers pass an object already counted for the
  // result. A null d is a valid answer and gives a null object.
  static HRESULT Object(VARIANT* result, IDispatch* d) {
    VariantClear(result);
    result->vt = VT_DISPATCH;
    result->pdispVal = d;
    return S_OK;
  }

  // An event whose first argument is the frame object.
  void FireWithElement(DISPID dispid, std::vector<VARIANT> rest, QzRtOuts* outs = nullptr) {
    VARIANT e;
    VariantInit(&e);
    e.vt = VT_DISPATCH;
    // ElementOf returns a counted reference, which Fire releases with the other arguments. Before
    // the start there is no frame, and the event carries a null object.
    e.pdispVal = ElementOf(L"");
    rest.insert(rest.begin(), e);
    Fire(dispid, rest, outs);
  }
  void FireBare(DISPID dispid, std::vector<VARIANT> ins, QzRtOuts* outs = nullptr) { Fire(dispid, ins, outs); }
  // A window request the host took (out BOOL) gets the host's result (out I4).
  static int Answered(const QzRtOuts& outs, Qz_WindowRequest* r) {
    // -1 tells the global that the host did not take the window, 0 that it did and that the result
    // is set.
    if (!outs.Bool(0)) return -1;
    r->result.SetInt((int)outs.Long(1));
    return 0;
  }

  bool Start(const std::wstring& key, const std::wstring& startXml) {
    // A second call starts nothing and says whether the application is up. A call made by the host
    // from inside an event of the load gets FALSE, since m_global is set by then but m_started is
    // not.
    if (startXml.empty() || m_global) return m_global != nullptr && m_started;
    std::wstring path = FullPath(startXml);
    Qz_PlatformGlobalMng* mng = QzRtManager();
    Qz_PlatformGlobal* g = mng->GetPlatformGlobal(path.c_str(), nullptr);
    if (!g) return false;
    std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    if (g->Init(key.c_str(), folder.c_str(), folder.c_str(), mng->GetComponentPath(), path.c_str(), 5, 30, L"",
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0) != 0)
      return false;
    // The global is set before the load because the events fired during it look up their frame
    // object through it.
    m_global = g;
    m_key = key;
    // A failed start may have left a copy of the frame element made during its load; a new attempt
    // must not hand that one out.
    DropFrameElement();
    // The host may have asked for the shared object before the start. It then holds a null global,
    // which is filled in here.
    if (m_shared) m_shared->SetGlobal(g);
    // A Start XML that does not read whole starts nothing: the load error
    // still comes as event 9, and the call answers FALSE.
    if (g->GetCIMainInfo(this, nullptr) != 0 || !g->GetConnectGroup()) {
      // With the global cleared again, a later call can try the start once more.
      m_global = nullptr;
      if (m_shared) m_shared->SetGlobal(nullptr);
      return false;
    }
    // The start definition is read now: its frame sections go to the host
    // while the call runs.
    FireElementEvent(8, g->GetMDIInfoElement());
    FireElementEvent(11, g->GetDockBarsElement());
    DropFrameElement();  // the ConnectGroup as the load read it
    // The script must be loaded before the events below, because RunHandler looks for their
    // functions in it.
    LoadAppScript();
    // Set before OnInit, so that a start asked for again from within a handler answers TRUE.
    m_started = true;
    // The application is there: its OnInit, then the ConnectGroup's OnLoad.
    Qz_VariantList none;
    RaiseAppEvent(L"OnInit", none);
    RaiseAppEvent(L"OnLoad", none);
    // Watching begins only now, so OnActivate and OnMove do not run ahead of OnInit and OnLoad.
    WatchFrame();
    // A test may have the start answer as a runtime whose load is still
    // going on: FALSE, and the load's reports (events 6 and 14) left to the
    // test channel.
    m_loadHeld = StartHeldForTest();
    return !m_loadHeld;
  }

  static bool StartHeldForTest() {
    // The held start needs both variables: a call log that is on, and a start-later value that
    // begins with 1.
    wchar_t value[8] = {}, log[MAX_PATH] = {};
    return GetEnvironmentVariableW(L"QZ_RUNTIME_LOG", log, MAX_PATH) && log[0] &&
           GetEnvironmentVariableW(L"QZ_RUNTIME_START_LATER", value, 8) && value[0] == L'1';
  }

  void DropFrameElement() {
    if (m_frameElem) m_frameElem->Release();
    m_frameElem = nullptr;
  }

  void FireElementEvent(DISPID dispid, const Qz_DOMElement* e) {
    // A definition without this section fires no event at all.
    if (!e) return;
    std::vector<VARIANT> ins(1);
    VariantInit(&ins[0]);
    ins[0].vt = VT_DISPATCH;
    ins[0].pdispVal = new QzRtElement(*e);
    Fire(dispid, ins);
  }

  void LoadAppScript() {
    // The old interpreter is taken off the global before it is deleted, so that the global does
    // not point to freed memory.
    if (m_global && m_global->GetApplicationScript() == m_app) m_global->SetApplicationScript(nullptr);
    delete m_app;
    m_app = new Qz_Interpreter();
    m_global->SetApplicationScript(m_app);
    m_host.SetGlobal(m_global);
    m_app->SetHost(&m_host);
    m_app->SetContext(QzContainerContext(m_global));
    // Run follows only a load that returned 0, and any other code from either step is reported.
    // The interpreter stays in m_app after a failure, and RunHandler then asks it for each
    // function.
    int rc = m_app->Load(m_global->GetGlobalScript(), m_global->GetStartXmlPath());
    if (!rc) rc = m_app->Run();
    if (rc) ScriptError(rc, *m_app);
  }

  // The application's script failed: the host hears of it (event 9) and
  // the user sees it.
  void ScriptError(int rc, const Qz_Interpreter& interp) {
    Qz_ScriptError e = m_host.ErrorOf(interp, rc);
    OnScriptError(rc, e.message, e.source, e.line);
    if (!e.byUser) QzRtShowScriptError(Owner(), e.message, e.source, e.line);
  }

  HWND Owner() const {
    // The boxes belong to the top-level window around the control, or to the control's own window
    // when no such root is found. The result is null while the control has no window.
    HWND w = ControlWindow();
    HWND top = w ? GetAncestor(w, GA_ROOT) : nullptr;
    return top ? top : w;
  }

  std::wstring FrameName(const std::wstring& key) const {
    // The application's title wins over the key as soon as a global has one, so the name can
    // change with the start.
    if (m_global && !m_global->GetTitle().IsEmpty()) return m_global->GetTitle().GetString();
    return key;
  }

  Qz_DOMElement* Section(const std::wstring& name) const {
    if (!m_global) return nullptr;
    Qz_DOMElement* root = m_global->GetConnectGroup();
    if (!root) return nullptr;
    // An empty name, the frame's name, the key and "ConnectGroup" all mean the root. They are
    // compared first and without regard to case, so in an application titled "Menu" the name
    // "Menu" gives the root and not the menu section.
    if (name.empty() || _wcsicmp(name.c_str(), FrameName(m_key).c_str()) == 0 ||
        _wcsicmp(name.c_str(), m_key.c_str()) == 0 || _wcsicmp(name.c_str(), L"ConnectGroup") == 0)
      return root;
    if (_wcsicmp(name.c_str(), L"MDIInfo") == 0) return m_global->GetMDIInfoElement();
    if (_wcsicmp(name.c_str(), L"DockBars") == 0) return m_global->GetDockBarsElement();
    if (_wcsicmp(name.c_str(), L"Menu") == 0) return m_global->GetMenuElement();
    // Another name is looked up among the root's child elements.
    return root->GetChildElement(name.c_str());
  }

  // Elements are copies; the frame object, which every event carries, is
  // copied once per start.
  IDispatch* ElementOf(const std::wstring& name) {
    // The caller gets a reference it must release. A section other than the root is copied afresh
    // on each call. The root's copy is kept in m_frameElem, which holds one reference while the
    // AddRef makes the caller's.
    Qz_DOMElement* e = Section(name);
    if (!e) return nullptr;
    if (m_global && e != m_global->GetConnectGroup()) return new QzRtElement(*e);
    if (!m_frameElem) m_frameElem = new QzRtElement(*e);
    m_frameElem->AddRef();
    return m_frameElem;
  }

  IDispatch* ImageOf(const std::wstring& id) const {
    if (!m_global) return nullptr;
    // An unknown id or a bitmap that cannot be made gives null. Otherwise the new image object
    // owns the bitmap and deletes it.
    Qz_ImageItem* item = m_global->GetImageList()->GetItem(id.c_str());
    HBITMAP bmp = item ? item->CreateBitmap() : nullptr;
    return bmp ? new QzRtImage(id, bmp) : nullptr;
  }

  static bool GiveBack(VARIANT* v) {
    if (!v) return false;
    VARIANT* p = (v->vt == (VT_VARIANT | VT_BYREF)) ? v->pvarVal : v;
    if (p->vt != VT_DISPATCH || !p->pdispVal) return false;
    void* raw = nullptr;
    if (FAILED(p->pdispVal->QueryInterface(IID_QzRtObject, &raw)) || !raw) return false;
    QzRtObject* own = static_cast<QzRtObject*>((IDispatch*)raw);
    // The private interface id proves only that the object is one of ours; the dynamic_cast tells
    // an image from an element or a form object.
    QzRtImage* image = dynamic_cast<QzRtImage*>(own);
    if (image) image->GiveBack();
    own->Release();
    // True means that v was an image, also when its bitmap had been given back before. The object
    // itself lives on until its holders release it.
    return image != nullptr;
  }

  IDispatch* FormObjectOf(const std::wstring& text);

  bool RunScript(const std::wstring& text) {
    if (!m_global) return false;
    // The text runs in an interpreter of its own, so its variables and functions do not end up in
    // m_app.
    Qz_Interpreter once;
    m_host.SetGlobal(m_global);
    once.SetHost(&m_host);
    once.SetContext(QzContainerContext(m_global));
    std::wstring source = std::wstring(m_global->GetGlobalScript().GetString()) + L"\n" + text;
    int rc = once.Load(source.c_str(), m_global->GetStartXmlPath());
    if (!rc) rc = once.Run();
    if (rc) {
      // Unlike ScriptError this shows no box: the host gets event 9 with code -1, and the caller
      // gets FALSE.
      OnError(-1, m_host.ErrorOf(once, rc).Text());
      return false;
    }
    return true;
  }

  // Runs the application handler the ConnectGroup binds to the event;
  // 1 when there is none.
  int RunHandler(const wchar_t* eventName, Qz_VariantList& args, Qz_Variant& answer) {
    Qz_DOMElement* root = Section(L"");
    std::wstring fn = QzRtHandlerOf(root, eventName);
    // An attribute that names a function the script does not define counts as no handler, just as
    // a missing attribute does.
    if (fn.empty() || !m_app || !m_app->HasFunction(fn.c_str())) return 1;
    int rc = m_app->Call(fn.c_str(), &args, &answer);
    // A negative code is a script failure. It is reported here and still returned, so callers can
    // tell it from 0, a handler that ran, and 1, no handler.
    if (rc < 0) ScriptError(rc, *m_app);
    return rc;
  }

  // The last check before the application ends: OnBeforeExit may refuse;
  // when it does not, the application's OnExit runs (once).
  bool CanExit() {
    if (Refused(L"OnBeforeExit")) return false;
    if (!m_exited) {
      // Set before the handler runs, so that a CanExit reached from within OnExit does not run it
      // a second time.
      m_exited = true;
      Qz_VariantList none;
      RaiseAppEvent(L"OnExit", none);
    }
    return true;
  }

  // The frame that holds the control: its activation and moves are the
  // application's OnActivate, OnDeactivate and OnMove.
  void WatchFrame() {
    HWND frame = Owner();
    // Without a window there is nothing to watch, and a frame already watched is not subclassed
    // again.
    if (!frame || frame == m_watched) return;
    UnwatchFrame();
    // The pair of FrameProc and the id 2 identifies the subclass; the calls that remove it must
    // use the same two.
    if (SetWindowSubclass(frame, FrameProc, 2, (DWORD_PTR)this)) m_watched = frame;
  }
  void UnwatchFrame() {
    // The frame may have been destroyed already, so the handle is checked before it is used.
    if (m_watched && IsWindow(m_watched)) RemoveWindowSubclass(m_watched, FrameProc, 2);
    m_watched = nullptr;
  }
  static LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    QzRtP* p = (QzRtP*)self;
    // The frame handles the message first, and its answer is what is returned; a handler's answer
    // has no effect on it.
    LRESULT r = DefSubclassProc(w, msg, wp, lp);
    // A handler of the application that is running (its box takes the
    // activation) is not entered again.
    const bool idle = !p->m_app || !p->m_app->IsRunning();
    // The low word of wp holds the activation state; the high word tells whether the window is
    // minimised and is left out of the comparison.
    if (idle && msg == WM_ACTIVATE) {
      Qz_VariantList none;
      p->RaiseAppEvent(LOWORD(wp) == WA_INACTIVE ? L"OnDeactivate" : L"OnActivate", none);
    } else if (idle && msg == WM_MOVE && !IsIconic(w)) {
      // WM_MOVE itself carries the position of the client area. The handler gets the outer
      // window's left and top in screen coordinates instead, after the application object.
      RECT rc;
      GetWindowRect(w, &rc);
      Qz_VariantList place;
      Qz_Variant n;
      n.SetInt(rc.left);
      place.Add(n);
      n.SetInt(rc.top);
      place.Add(n);
      p->RaiseAppEvent(L"OnMove", place);
    } else if (msg == WM_NCDESTROY) {
      // The subclass has to come off before the window is gone. With m_watched cleared,
      // UnwatchFrame does not touch the dead handle later.
      RemoveWindowSubclass(w, FrameProc, 2);
      p->m_watched = nullptr;
    }
    return r;
  }

  bool Refused(const wchar_t* eventName) {
    Qz_VariantList none;
    Qz_Variant answer;
    // Only a handler that ran to its end can refuse. With none bound (1) or after a script failure
    // (negative) the answer is not looked at, and the close or exit goes on.
    return RaiseAppEvent(eventName, none, &answer) == 0 && QzRtRefuses(answer);
  }

  // P 16: the host's event with its arguments after the application
  // object, as every application event's handler takes them.
  void RaiseEvent(const std::wstring& eventName, VARIANT* argv) {
    Qz_VariantList args;
    VARIANT* p = nullptr;
    // The result is not needed: when argv is no variant array, args stays empty and the handler
    // gets the application object alone.
    QzRtArrayArgs(argv, p, args);
    RaiseAppEvent(eventName.c_str(), args);
  }

  HRESULT Shared(VARIANT* result) {
    // Made on first use and kept, so every caller gets the same object. The first reference is the
    // control's own, and the AddRef below is the caller's.
    if (!m_shared) m_shared = new QzRtShared(m_global);
    VariantClear(result);
    result->vt = VT_UNKNOWN;
    result->punkVal = m_shared;
    m_shared->AddRef();
    return S_OK;
  }

  Qz_PlatformGlobal* m_global = nullptr;
  std::wstring m_key;
  // True only once the load and the application script are through, whereas m_global is set from
  // the beginning of the load.
  bool m_started = false;
  bool m_loadHeld = false;
  QzRtShared* m_shared = nullptr;
  // Owned by this control; the global only borrows it through SetApplicationScript.
  Qz_Interpreter* m_app = nullptr;
  QzRtScriptHost m_host;
  QzRtElement* m_frameElem = nullptr;
  HWND m_watched = nullptr;
  bool m_exited = false;
  bool m_inOnError = false;
};

QzRtP* QzRtFindP(Qz_PlatformGlobal* global) {
  // Counts down from the last entry, so that the control made last wins when several hold the same
  // global.
  for (size_t i = g_apps.size(); i-- > 0;)
    if (g_apps[i]->Global() == global) return g_apps[i];
  return nullptr;
}

int QzRtRaiseAppEvent(Qz_PlatformGlobal* global, const wchar_t* eventName, Qz_VariantList& args) {
  // A null global must not reach the search: it would match a P control that has not started,
  // whose global is null too.
  QzRtP* p = global ? QzRtFindP(global) : nullptr;
  return p ? p->RaiseAppEvent(eventName, args) : 1;
}

void QzRtFormScriptError(Qz_PlatformGlobal* global, int code, const Qz_WString& text) {
  if (QzRtP* p = global ? QzRtFindP(global) : nullptr) p->FormScriptError(code, text);
}


IDispatch* QzRtP::FormObjectOf(const std::wstring& text) { return QzRtFormObjectOf(text); }

QzAxControl* QzRtCreateP() { return new QzRtP(); }
