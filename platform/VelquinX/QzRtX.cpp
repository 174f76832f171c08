// The X control: one per form window. It runs one form of the application
// in its window, answers its host's calls about the form and tells the host
// what the form's script asks of its window.
#include "QzRtInternal.h"

#include <qz/QzInterp.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzRuntimeIds.h>

#include <commctrl.h>
#include <windowsx.h>

#include <map>

namespace {

using namespace QzRuntime;

// The constructor hands this table and its computed length to QzRtControl, so a new row needs no
// count to be kept up. Its id must then be handled somewhere: as a case in OnCall, a row in
// kStored, or a branch of its own in Put and Get.
const QzAxMember kMembers[] = {
    {L"#1", kXAppKey}, {L"#2", kXStartXml}, {L"#3", kXFormUrl}, {L"#4", kXSessionText}, {L"#6", kXComponentText},
    {L"#10", kXFlag10}, {L"#11", kXFlag11}, {L"#12", kXDialogResult}, {L"#13", kXText13}, {L"#14", kXFlag14},
    {L"#15", kXFlag15}, {L"#16", kXFlag16}, {L"#17", kXText17}, {L"#18", kXSiteKey}, {L"#21", kXText21},
    {L"#24", kXSingleForm}, {L"#25", kXShared}, {L"#62", kXEnvText}, {L"#31", kXStart}, {L"#34", kXTitle},
    {L"#35", kXSource}, {L"#37", kXReload}, {L"#38", kXQueryValue}, {L"#39", kXQuery39}, {L"#41", kXSetLong41},
    {L"#44", kXRunScript}, {L"#45", kXCanClose}, {L"#47", kXMoved}, {L"#51", kXFormId}, {L"#52", kXActivate},
    {L"#57", kXWindowState}, {L"#58", kXRaiseEvent}, {L"#59", kXFormPath}, {L"#61", kXHostKind}};

// The stored properties and the type each takes.
const struct {
  // IsStored and StoredType both scan this table. It decides which ids live in m_props and which
  // type Put converts a value to. The shared object and the dialog result are not in it because
  // each has its own field.
  DISPID id;
  VARTYPE vt;
} kStored[] = {{kXAppKey, VT_BSTR},   {kXStartXml, VT_BSTR}, {kXFormUrl, VT_BSTR},      {kXSessionText, VT_BSTR},
               {kXComponentText, VT_BSTR}, {kXFlag10, VT_BOOL}, {kXFlag11, VT_BOOL},    {kXText13, VT_BSTR},
               {kXFlag14, VT_BOOL},  {kXFlag15, VT_BOOL},    {kXFlag16, VT_BOOL},       {kXText17, VT_BSTR},
               {kXSiteKey, VT_BSTR}, {kXText21, VT_BSTR},    {kXSingleForm, VT_BOOL},   {kXEnvText, VT_BSTR}};

// The number only rises, so a control's name is not used again in this process: the first is
// "X#1000", the next "X#1001", even after the first is gone.
int g_nextX = 1000;
// The map does not own the controls. The constructor enters each one and the destructor takes it
// out, so a pointer found here belongs to a control that still exists.
std::map<std::wstring, QzRtX*> g_forms;  // control name -> control

VARIANT Var() {
  VARIANT v;
  VariantInit(&v);
  return v;
}
VARIANT Text(const wchar_t* s) {
  VARIANT v = Var();
  QzRtSetText(&v, s);
  return v;
}
VARIANT Long(long n) {
  VARIANT v = Var();
  QzRtSetLong(&v, n);
  return v;
}
VARIANT Bool(bool b) {
  VARIANT v = Var();
  QzRtSetBool(&v, b);
  return v;
}

}  // namespace

// The form in the control's window: what its script asks of the window
// goes to the control.
class QzRtForm : public Qz_MainForm {
 public:
  explicit QzRtForm(QzRtX* x) : m_x(x) {}
  void SetStatus(const wchar_t* text) override;
  int Close(const Qz_Variant& result) override;
  void FireRButtonUp(int x, int y) override;
  void OnSetVisible(int visible) override;
  const Qz_WString& Title() const { return m_strTitle; }

 private:
  // Borrowed. The control makes the form in Start and deletes it in DropForm, which its destructor
  // also calls, so this pointer stays valid as long as the form.
  QzRtX* m_x;
};

class QzRtX : public QzRtControl, public Qz_PlatformEventHandler {
 public:
  // m_dialogResult has to be initialised here because Closed and the destructor call VariantClear
  // on it, which must not see random bytes.
  QzRtX()
      : QzRtControl(CLSID_QzVelquinX320U, DIID_QzVelquinXEvents320U, kMembers,
                    (int)(sizeof(kMembers) / sizeof(kMembers[0])), L"X#" + std::to_wstring(g_nextX++)) {
    VariantInit(&m_dialogResult);
    g_forms[Name()] = this;
  }

  std::wstring FormId() const { return m_form ? std::wstring(m_form->GetID().GetString()) : std::wstring(); }
  std::wstring FormUrl() const { return Stored(kXFormUrl); }

  // Made on first use and then kept for the control's whole life. DropForm leaves it alone, so a
  // host's pointer still works after a reload and then answers for the new form. The member keeps
  // one reference; each caller gets another and must release it.
  IDispatch* FormObject() {
    if (!m_formObject) m_formObject = new QzRtFormObject(this);
    m_formObject->AddRef();
    return m_formObject;
  }

  // From the form.
  void Status(const wchar_t* text) { FireForm(4, {Text(text)}); }
  // Only keeps the result; the form stays as it is. The host fetches the value afterwards through
  // the dialog result property. The earlier value is cleared first so that its string or object is
  // not leaked.
  void Closed(const Qz_Variant& result) {
    VariantClear(&m_dialogResult);
    QzVariantToComVariant(result, &m_dialogResult);
  }
  void RightClick(int x, int y) { FireForm(27, {Long(x), Long(y), Long(0)}); }
  void ShownOrHidden(bool visible) { FireBare(32, {Bool(visible)}); }

  // The form's event handler slots.
  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override {
    // An image is reported as event 19 and every other type as event 11. The size report and
    // OnLoadCompleted depend on 11, so a loaded image sets off neither.
    DISPID e = _wcsicmp(type, L"OrvanImage") == 0 ? 19 : 11;
    if (e == 11) ReportLoadedSize(type, url);
    FireForm(e, {Text(type), Text(id), Text(url)});
    // A form is there: the application's OnLoadCompleted(obj, url).
    if (e == 11) {
      Qz_VariantList args;
      Qz_Variant u;
      u.SetStr(url);
      args.Add(u);
      QzRtRaiseAppEvent(Global(), L"OnLoadCompleted", args);
    }
  }
  void OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& r) override {
    // Load errors share event 25 with OnError and differ in the text, which is the type, a space
    // and the URL: "OrvanForm main.xml", for instance.
    FireForm(25, {Long((long)r.GetCode()), Text((std::wstring(type) + L" " + url.GetString()).c_str())});
  }
  void OnError(int code, const Qz_WString& text) override { FireForm(25, {Long(code), Text(text)}); }
  // A failed script of the form: its host hears of it (event 25, which the
  // simulator traces to the designer), and the user sees it.
  void OnScriptError(int code, const Qz_WString& message, const Qz_WString& source, int line) override {
    Qz_PlatformEventHandler::OnScriptError(code, message, source, line);
    QzRtShowScriptError(TopWindow(), message, source, line);
    QzRtFormScriptError(Global(), code, message);
  }
  // A communication of the form begins (1) or ends (0): the host shows it
  // busy, and the application's OnCommunication(obj, strStatus) hears it.
  void OnCommunication(int state, int) override {
    FireForm(14, {Bool(state != 0)});
    Qz_VariantList args;
    Qz_Variant status;
    status.SetStr(state ? L"1" : L"0");
    args.Add(status);
    QzRtRaiseAppEvent(Global(), L"OnCommunication", args);
  }
  void OnClose() override { FireForm(9, {}); }
  void OnExitApplication() override { FireBare(30, {}); }
  void OnAddLog(const Qz_WString& text, int) override { FireForm(13, {Text(text)}); }
  void OnShowTitleBar(int flag) override { FireForm(15, {Bool(flag != 0)}); }
  void OnMoveWindow(int, int, int w, int h) override { FireForm(1, {Long(w), Long(h)}); }
  void OnFormMenu(Qz_DOMElement*) override { FireForm(21, {}); }
  // The answer is read as soon as FireForm returns, so the host has to run the dialog to its end
  // inside the event. If it gives no first out value, r->result stays as the caller set it.
  void OnModalDialog(Qz_DialogRequest* r) override {
    QzRtOuts outs;
    FireForm(7, {Text(r->url), Text(r->args), Text(r->options), Long(r->x), Long(r->y), Long(r->width),
                 Long(r->height)}, &outs);
    if (outs.At(0)) ComVariantToQzVariant(outs.At(0), r->result);
  }
  int OnModelessDialog(Qz_DialogRequest* r) override {
    QzRtOuts outs;
    FireForm(6, {Text(r->url), Text(r->args), Text(r->options), Long(r->x), Long(r->y), Long(r->width),
                 Long(r->height)}, &outs);
    // The first out value says whether the host opened the dialog, the second is its number. Outs
    // of true and 7 return 7; with false the number is ignored and 0 is returned.
    return outs.Bool(0) ? (int)outs.Long(1) : 0;
  }
  int OnNewWindow(Qz_WindowRequest* r) override {
    QzRtOuts outs;
    FireForm(5, {Text(r->id), Text(r->url), Text(r->args), Text(r->options), Long(r->x), Long(r->y),
                 Long(r->width), Long(r->height)}, &outs);
    return Answered(outs, r);
  }
  int OnNewWindowEx(Qz_WindowRequest* r) override {
    QzRtOuts outs;
    // The long form: the id, the start definition, the session URL, the URL, the args and the options.
    FireForm(28, {Text(r->id), Text(L""), Text(L""), Text(r->url), Text(r->args), Text(r->options), Long(r->x),
                  Long(r->y), Long(r->width), Long(r->height)}, &outs);
    return Answered(outs, r);
  }
  int OnArrangeWindow(int kind) override {
    // The event takes the kind as text, so 2 is sent as "2".
    FireForm(31, {Text(std::to_wstring(kind).c_str())});
    return 0;
  }
  int OnGetPosition(const Qz_WString& name) override {
    QzRtOuts outs;
    FireBare(34, {Text(name)}, &outs);
    return (int)outs.Long(0);
  }
  void OnSetPosition(const Qz_WString& name, int value) override { FireBare(35, {Text(name), Long(value)}); }
  void OnGetTitle(Qz_Variant* result) override {
    QzRtOuts outs;
    FireBare(38, {}, &outs);
    if (result) result->SetStr(outs.Text(0).c_str());
  }
  // The host hears a title twice: as event 3 with the form object in front, and as event 39 with
  // the text alone.
  void OnSetTitle(const Qz_WString& text) override {
    FireForm(3, {Text(text)});
    FireBare(39, {Text(text)});
  }
  int OnSetWindowPosition(int x, int y, int w, int h) override {
    FireBare(36, {Long(x), Long(y), Long(w), Long(h)});
    return 1;
  }
  void OnChangedGlobalInfo(const Qz_WString& t1, const Qz_WString& t2) override { FireBare(40, {Text(t1), Text(t2)}); }
  void OnBeforeClose(Qz_Variant* answer) override {
    QzRtOuts outs;
    FireBare(43, {}, &outs);
    // The fallback is true, so a host that does not answer lets the form close. The script sees 1
    // for yes and 0 for no.
    if (answer) answer->SetInt(outs.Bool(0, true) ? 1 : 0);
  }
  int OnAddFrame(Qz_WindowRequest* r, Qz_Variant* result) override {
    QzRtOuts outs;
    FireForm(45, {Text(r->id), Text(r->url), Long(r->x), Long(r->y), Long(r->width), Long(r->height),
                  Text(r->options), Long(0), Long(0), Text(r->args)}, &outs);
    // The frame number is written even when the host refuses, with -1 as the fallback. This
    // differs from the new window events, where Answered leaves the result alone on a refusal.
    if (result) result->SetInt((int)outs.Long(1, -1));
    return outs.Bool(0) ? 0 : -1;
  }
  int OnAddFrameEx(Qz_WindowRequest* r, Qz_Variant* result) override {
    QzRtOuts outs;
    // The two empty texts sit between the id and the URL, as they do in event 28. Arguments go by
    // position, so they cannot be left out.
    FireForm(46, {Text(r->id), Text(L""), Text(L""), Text(r->url), Long(r->x), Long(r->y), Long(r->width),
                  Long(r->height), Text(r->options), Long(0), Long(0), Text(r->args)}, &outs);
    if (result) result->SetInt((int)outs.Long(1, -1));
    return outs.Bool(0) ? 0 : -1;
  }
  void OnAlert(const Qz_WString& text) override {
    MessageBoxW(TopWindow(), text, Title().c_str(), MB_OK | MB_ICONINFORMATION);
  }
  void OnConfirm(const Qz_WString& text, Qz_Variant* result) override {
    int yes = MessageBoxW(TopWindow(), text, Title().c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (result) result->SetInt(yes);
  }

 protected:
  // The order matters. The name goes first, so QzRtFormObjectOf no longer finds this control. The
  // form object is detached because a host may still hold it; its m_x is tested before use. The
  // form goes before the shared object is released, since it was initialised with that object's
  // global.
  ~QzRtX() override {
    g_forms.erase(Name());
    if (m_formObject) {
      m_formObject->Detach();
      m_formObject->Release();
    }
    DropForm();
    if (m_shared) m_shared->Release();
    VariantClear(&m_dialogResult);
    for (auto& p : m_props) VariantClear(&p.second);
  }

  const char* EventSignature(DISPID dispid) const override { return QzFindEventSignature(kXEvents, dispid); }

  // Two kinds of name are understood: "form", and "elem:" followed by a child name, so "elem:Abc"
  // looks up the child Abc of the connect group. Another name, a missing child or a missing global
  // gives null. The caller owns the reference it gets.
  IDispatch* ChannelObject(const std::wstring& what) override {
    if (what == L"form") return FormObject();
    if (what.rfind(L"elem:", 0) == 0 && Global()) {
      Qz_DOMElement* root = Global()->GetConnectGroup();
      Qz_DOMElement* e = root ? root->GetChildElement(what.substr(5).c_str()) : nullptr;
      return e ? new QzRtElement(*e) : nullptr;
    }
    return nullptr;
  }

  HRESULT OnCall(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring* error) override {
    // Writes are split off first, whatever the id, so a write to a method's id ends in Put as
    // member not found. Below this line a property read and a method call are treated alike.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return Put(dispid, args, error);
    if (IsStored(dispid) || dispid == kXShared || dispid == kXDialogResult) return Get(dispid, result);
    switch (dispid) {
      case kXStart: return Start(error);
      case kXTitle: QzRtSetText(result, Title().c_str()); return S_OK;
      case kXSource: QzRtSetText(result, Source().c_str()); return S_OK;
      // Start drops the running form itself, so a reload needs no steps of its own.
      case kXReload: return Start(error);
      case kXQueryValue: QzRtSetLong(result, ContextValue(args.Text(0)).ToInteger()); return S_OK;
      case kXQuery39: QzRtSetLong(result, 0); return S_OK;
      case kXSetLong41: m_long41 = args.Long(0); return S_OK;
      case kXRunScript: QzRtSetBool(result, RunScript(args.Text(0))); return S_OK;
      // The two handlers run in this order, and a refusal by OnClosing means that OnBeforeClose is
      // not run at all. A form with neither handler can close.
      case kXCanClose: QzRtSetBool(result, !Refused(L"OnClosing") && !Refused(L"OnBeforeClose")); return S_OK;
      case kXMoved: Moved(); return S_OK;
      case kXFormId: QzRtSetText(result, FormId().c_str()); return S_OK;
      case kXActivate: RunFormHandler(args.Bool(0) ? L"OnActivate" : L"OnDeActivate", nullptr); return S_OK;
      case kXWindowState: SetContextValue(L"WindowState", args.Text(0)); return S_OK;
      case kXRaiseEvent: RaiseEvent(args.Text(0), args.At(1), args.At(2)); return S_OK;
      case kXFormPath: QzRtSetText(result, FormPath().c_str()); return S_OK;
      case kXHostKind: m_hostKind = args.Text(0); return S_OK;
    }
    *error = L"no such member";
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  static bool IsStored(DISPID id) {
    for (const auto& s : kStored)
      if (s.id == id) return true;
    return false;
  }
  // VT_EMPTY means the id is not in the table; Put relies on this to reject ids that cannot be
  // stored.
  static VARTYPE StoredType(DISPID id) {
    for (const auto& s : kStored)
      if (s.id == id) return s.vt;
    return VT_EMPTY;
  }

  HRESULT Put(DISPID dispid, const QzAxArgs& args, std::wstring* error) {
    // The new value is taken from the last argument.
    VARIANT* v = args.At(args.Count() - 1);
    if (!v) return DISP_E_BADPARAMCOUNT;
    if (dispid == kXShared) {
      // A script host may pass the object inside a by-reference VARIANT, so that layer is removed
      // first. Reading punkVal also serves VT_DISPATCH, because IDispatch derives from IUnknown
      // and both pointers share the union's storage.
      VARIANT* p = v->vt == (VT_VARIANT | VT_BYREF) ? v->pvarVal : v;
      IUnknown* unk = (p->vt == VT_UNKNOWN || p->vt == VT_DISPATCH) ? p->punkVal : nullptr;
      QzRtShared* shared = QzRtShared::From(unk);
      // A null object passes this test and clears m_shared, which is how a host lets go of the
      // shared object. Only an object of another kind is an error, and then the old one is kept.
      if (unk && !shared) {
        *error = L"not the P control's shared object";
        return DISP_E_TYPEMISMATCH;
      }
      // The new object is counted before the old one is released. If the host sets the same object
      // again, its count therefore cannot fall to zero in between.
      if (shared) shared->AddRef();
      if (m_shared) m_shared->Release();
      m_shared = shared;
      return S_OK;
    }
    VARTYPE vt = StoredType(dispid);
    if (vt == VT_EMPTY) return DISP_E_MEMBERNOTFOUND;
    // The conversion goes into a temporary, so a value that cannot be converted leaves the stored
    // one untouched. The number 1 put to a flag is kept as VARIANT_TRUE, for example. The plain
    // copy into m_props hands over the temporary's string, which is why c is not cleared
    // afterwards.
    VARIANT c;
    VariantInit(&c);
    if (FAILED(VariantChangeType(&c, v, 0, vt))) return DISP_E_TYPEMISMATCH;
    VariantClear(&m_props[dispid]);
    m_props[dispid] = c;
    return S_OK;
  }

  // The result is cleared before it is filled, so the caller must pass an initialised VARIANT.
  // Strings are copied and the shared object gets an extra reference, so the caller can clear the
  // result without touching the control's own values.
  HRESULT Get(DISPID dispid, VARIANT* result) {
    VariantClear(result);
    if (dispid == kXDialogResult) return VariantCopy(result, &m_dialogResult);
    if (dispid == kXShared) {
      result->vt = VT_UNKNOWN;
      result->punkVal = m_shared;
      if (m_shared) m_shared->AddRef();
      return S_OK;
    }
    auto it = m_props.find(dispid);
    if (it != m_props.end()) return VariantCopy(result, &it->second);
    result->vt = StoredType(dispid);  // the type's empty value
    if (result->vt == VT_BSTR) result->bstrVal = SysAllocString(L"");
    return S_OK;
  }

  // Gives text only. A property that was not set, or one that holds a flag, reads as an empty
  // string.
  std::wstring Stored(DISPID id) const {
    auto it = m_props.find(id);
    return it != m_props.end() && it->second.vt == VT_BSTR && it->second.bstrVal ? it->second.bstrVal : L"";
  }

  // Looked up afresh on each call, with the shared object's global ahead of the control's own. A
  // shared object set after the first Start therefore takes over from the next call on. The result
  // is null when there is neither.
  Qz_PlatformGlobal* Global() {
    if (m_shared && m_shared->Global()) return m_shared->Global();
    return m_ownGlobal;
  }

  // Without the P control's shared object, the global of properties 1 and 2.
  Qz_PlatformGlobal* OwnGlobal() {
    std::wstring start = Stored(kXStartXml);
    if (start.empty()) return nullptr;
    Qz_PlatformGlobalMng* mng = QzRtManager();
    Qz_PlatformGlobal* g = mng->GetPlatformGlobal(start.c_str(), nullptr);
    // A global that has its connect group is already loaded and is used as it is; only one without
    // it is initialised and loaded here. When either step fails the result is null, so Start
    // reports an error and a later Start tries again.
    if (g && !g->GetConnectGroup()) {
      // Keeps the trailing separator: "C:\app\start.xml" gives "C:\app\". With no separator
      // find_last_of returns npos, adding 1 wraps it to 0, and the folder is empty.
      std::wstring folder = start.substr(0, start.find_last_of(L"\\/") + 1);
      if (g->Init(Stored(kXAppKey).c_str(), folder.c_str(), folder.c_str(), mng->GetComponentPath(), start.c_str(), 5,
                  30, L"", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0) != 0 ||
          g->LoadStartXml() != 0)
        return nullptr;
    }
    return g;
  }

  // The window and the application are checked before DropForm, so a start that fails on either
  // leaves the running form in place. After that the old form is gone, whatever comes next.
  HRESULT Start(std::wstring* error) {
    HWND window = ControlWindow();
    if (!window) {
      *error = L"the control is not active in a window";
      return DISP_E_EXCEPTION;
    }
    if (!Global()) m_ownGlobal = OwnGlobal();
    Qz_PlatformGlobal* g = Global();
    if (!g) {
      *error = L"no application: neither the shared object nor a start definition";
      return DISP_E_EXCEPTION;
    }
    DropForm();
    AskHostWindow();
    m_form = new QzRtForm(this);
    m_form->Init(g, nullptr);
    m_form->SetDesign(0);
    // Set before Create and SetURL, so that what happens while the form is built and loaded
    // already reaches the host.
    m_form->SetEventHandler(this);
    RECT r;
    GetClientRect(window, &r);
    m_reported = {r.right, r.bottom};  // the size the form is made in
    if (m_form->Create(window, r, 100, 0) != 0) {
      DropForm();
      *error = L"the form window could not be made";
      return DISP_E_EXCEPTION;
    }
    // A right click on the form's background becomes the form's right-click slot.
    if (HWND fw = m_form->GetHandle()) SetWindowSubclass(fw, FormWindowProc, 1, (DWORD_PTR)this);
    std::wstring url = FormUrl().empty() ? std::wstring(g->GetStartUrl().GetString()) : FormUrl();
    if (FormUrl().empty()) url = InitUrl(g);
    // A form that is not found is reported both ways, as event 25 and as the call's own error. The
    // empty form and its window stay until the next Start or the control's end.
    if (m_form->SetURL(this, url.c_str(), L"") != 0) {
      OnError((int)QZ_ERR_FORM_NOT_BUILT, Qz_WString((L"the form " + url + L" is not found").c_str()));
      *error = L"the form is not found: " + url;
      return DISP_E_EXCEPTION;
    }
    return S_OK;
  }

  // The host's window for the form's message boxes (event 16); the
  // control's top-level window unless the host names another.
  void AskHostWindow() {
    QzRtOuts outs;
    std::vector<VARIANT> none;
    Fire(16, none, &outs);
    // The handle comes as a 32-bit number and is sign-extended, which suits Windows handles since
    // only their low 32 bits are significant. A number that is no live window counts as no answer.
    HWND w = (HWND)(LONG_PTR)outs.Long(0);
    m_hostWindow = w && IsWindow(w) ? w : nullptr;
  }

  static std::wstring InitUrl(Qz_PlatformGlobal* g) {
    Qz_DOMElement* root = g->GetConnectGroup();
    return root ? std::wstring(root->GetAttrStr(L"Initurl").GetString()) : std::wstring();
  }

  // The reference data is the control itself, so DropForm must remove this procedure before the
  // form goes. The message is still passed on afterwards. GET_X_LPARAM keeps the sign: a position
  // of -1 would come out of LOWORD as 65535.
  static LRESULT CALLBACK FormWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    QzRtX* x = (QzRtX*)self;
    if (msg == WM_RBUTTONUP && x->m_form) x->m_form->FireRButtonUp(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    return DefSubclassProc(w, msg, wp, lp);
  }

  // The subclass is removed while the window still exists, with the same procedure and id 1 that
  // Start used. The handler is cleared before Destroy so that tearing the form down sends no
  // events to the host. With no form nothing happens, so it may be called at any time.
  void DropForm() {
    if (!m_form) return;
    if (m_form->GetHandle()) RemoveWindowSubclass(m_form->GetHandle(), FormWindowProc, 1);
    m_form->SetEventHandler(nullptr);
    m_form->Destroy();
    delete m_form;
    m_form = nullptr;
  }

  // Falls back from the form's own title to its id and then to a fixed word, so a message box has
  // a caption even before a form is loaded.
  std::wstring Title() const {
    if (m_form && !m_form->Title().IsEmpty()) return m_form->Title().GetString();
    return FormId().empty() ? std::wstring(L"Velquin") : FormId();
  }

  // Written from the form's DOM as it stands now, not read again from the file.
  std::wstring Source() {
    if (!m_form) return std::wstring();
    Qz_WString text;
    m_form->GetXmlDOM()->SaveXML(text, 1);
    return text.GetString();
  }

  std::wstring FormPath() const {
    return m_form && !m_form->GetSourcePath().IsEmpty() ? std::wstring(m_form->GetSourcePath().GetString())
                                                         : FormUrl();
  }

  HWND TopWindow() const {
    // Tested again at each use, because the host may have destroyed its window since AskHostWindow
    // ran. Without it the root window above the control serves, and the result is null when the
    // control has no window.
    if (m_hostWindow && IsWindow(m_hostWindow)) return m_hostWindow;
    HWND w = ControlWindow();
    HWND top = w ? GetAncestor(w, GA_ROOT) : nullptr;
    return top ? top : w;
  }

  Qz_Variant ContextValue(const std::wstring& name) {
    if (!m_form) return Qz_Variant();
    return m_form->GetVariableList()->GetSafeItem(name.c_str());
  }

  void SetContextValue(const wchar_t* name, const std::wstring& value) {
    if (!m_form) return;
    Qz_Variant v;
    v.SetStr(value.c_str());
    Qz_Variant* item = m_form->GetVariableList()->GetItem(name);
    if (item) *item = v;
    else m_form->GetVariableList()->Add(name, v);
  }

  // The text runs in an interpreter of its own that lasts for this call, but in the form's
  // context. Run is skipped when Load fails. An error of either step goes to the host as event 25
  // with code -1, and the caller gets false.
  bool RunScript(const std::wstring& text) {
    if (!m_form) return false;
    Qz_Interpreter once;
    QzRtScriptHost host(this, m_form->GetPlatformGlobal());
    host.SetWindow(m_form->GetHandle());
    once.SetHost(&host);
    once.SetContext(QzContainerContext(m_form));
    int rc = once.Load(text.c_str(), L"X44");
    if (!rc) rc = once.Run();
    if (rc) {
      OnError(-1, host.ErrorOf(once, rc).Text());
      return false;
    }
    return true;
  }

  // Runs the form's handler of an event (the Form element's attribute, else
  // a function of that name); 1 when there is none.
  int RunFormHandler(const wchar_t* eventName, Qz_VariantList* args, Qz_Variant* answer = nullptr) {
    if (!m_form || !m_form->GetInterpreter()) return 1;
    // The attribute wins over the event's name. If the Form element says OnMove="Form_Move", then
    // Form_Move is called; without the attribute it is a function named OnMove.
    std::wstring fn = QzRtHandlerOf(m_form->GetXmlDOM()->FindTagRecurs(L"Form"), eventName);
    if (fn.empty()) fn = eventName;
    if (!m_form->GetInterpreter()->HasFunction(fn.c_str())) return 1;
    Qz_VariantList none;
    Qz_Variant local;
    // RunComponentEvent takes real objects, so an empty list and a local variable stand in for
    // arguments or an answer the caller did not pass.
    return m_form->RunComponentEvent(nullptr, Qz_WString(fn.c_str()), args ? *args : none, answer ? answer : &local);
  }

  bool Refused(const wchar_t* eventName) {
    Qz_Variant answer;
    int rc = RunFormHandler(eventName, nullptr, &answer);
    // A missing handler gives 1 and so does not refuse. A code of -1 refuses outright; after a
    // normal run, code 0, the handler's answer decides.
    return rc == -1 || (rc == 0 && QzRtRefuses(answer));
  }

  // The form window is fitted to the control before any handler runs, so the script already finds
  // the new size. OnSize comes before OnMove, and OnMove is run even if only the size has changed.
  void Moved() {
    HWND w = ControlWindow();
    if (!w || !m_form) return;
    RECT r;
    GetClientRect(w, &r);
    if (m_form->GetHandle()) MoveWindow(m_form->GetHandle(), 0, 0, r.right, r.bottom, TRUE);
    RECT s;
    GetWindowRect(w, &s);
    Qz_VariantList place;
    Qz_Variant n;
    // OnMove gets the control's top left corner in screen coordinates; the form window itself
    // stays at 0,0 inside the control.
    n.SetInt(s.left);
    place.Add(n);
    n.SetInt(s.top);
    place.Add(n);
    // The form's OnSize(obj, nCx, nCy) comes with a new size only; a move
    // or the same size again reports none.
    if (r.right != m_reported.cx || r.bottom != m_reported.cy) ReportSize(r.right, r.bottom);
    RunFormHandler(L"OnMove", &place);
  }

  void ReportSize(int cx, int cy) {
    // Noted before the handler runs, so if the handler causes another Moved at the same size,
    // OnSize is not run a second time.
    m_reported = {cx, cy};
    Qz_VariantList size;
    Qz_Variant n;
    n.SetObject(static_cast<Qz_ExprObject*>(m_form));
    size.Add(n);
    n.SetInt(cx);
    size.Add(n);
    n.SetInt(cy);
    size.Add(n);
    RunFormHandler(L"OnSize", &size);
  }

  // The control's own form has loaded: shown at a size other than the one
  // it was designed in (its Width and Height), it hears the size it has,
  // before its load is reported.
  void ReportLoadedSize(const Qz_WString& type, const Qz_WString& path) {
    HWND w = ControlWindow();
    // Only the control's own form counts: the type must be OrvanForm and the path must match the
    // form's source, ignoring case. Other items that load leave the size alone.
    if (!w || !m_form || _wcsicmp(type, L"OrvanForm") != 0 || path.CompareNoCase(m_form->GetSourcePath()) != 0)
      return;
    Qz_Variant width, height;
    m_form->get_Width(nullptr, width);
    m_form->get_Height(nullptr, height);
    RECT r;
    GetClientRect(w, &r);
    // The comparison is with the designed size because Start has already set m_reported to the
    // window's size, so Moved would see no change. A form designed at 800 by 600 in a 1024 by 768
    // window hears OnSize with 1024 and 768.
    if (r.right != width.ToInteger() || r.bottom != height.ToInteger()) ReportSize(r.right, r.bottom);
  }

  void RaiseEvent(const std::wstring& name, VARIANT* argv, VARIANT* result) {
    Qz_VariantList args;
    VARIANT* p = nullptr;
    // An array is spread out, one argument for each element. Any other value becomes a single
    // argument, while an empty or omitted one gives the handler no arguments.
    if (!QzRtArrayArgs(argv, p, args) && p && p->vt != VT_EMPTY && p->vt != VT_ERROR) {
      Qz_Variant q;
      ComVariantToQzVariant(p, q);
      args.Add(q);
    }
    Qz_Variant answer;
    // The return code is not used: with no handler for the event, the answer simply stays empty.
    RunFormHandler(name.c_str(), &args, &answer);
    // The result pointer may be null (VT_ERROR missing, or an empty reference).
    if (result && result->vt == (VT_VARIANT | VT_BYREF) && result->pvarVal) {
      VariantClear(result->pvarVal);
      QzVariantToComVariant(answer, result->pvarVal);
    }
  }

  // The first out value is the host's consent and the second the window's number. Outs of true and
  // 3 store 3 and return 0; a refusal returns -1 and leaves r->result alone.
  int Answered(const QzRtOuts& outs, Qz_WindowRequest* r) {
    if (!outs.Bool(0)) return -1;
    r->result.SetInt((int)outs.Long(1));
    return 0;
  }

  // An event whose first argument is the form.
  void FireForm(DISPID dispid, std::vector<VARIANT> rest, QzRtOuts* outs = nullptr) {
    VARIANT f = Var();
    f.vt = VT_DISPATCH;
    f.pdispVal = FormObject();
    rest.insert(rest.begin(), f);
    Fire(dispid, rest, outs);
  }
  void FireBare(DISPID dispid, std::vector<VARIANT> ins, QzRtOuts* outs = nullptr) { Fire(dispid, ins, outs); }

  // Holds values already converted to their kStored type. The map owns their strings, so Put
  // clears an entry before replacing it and the destructor clears them all.
  std::map<DISPID, VARIANT> m_props;
  VARIANT m_dialogResult;
  long m_long41 = 0;
  std::wstring m_hostKind;
  // Holds one counted reference, taken in Put and given back on replacement or in the destructor.
  QzRtShared* m_shared = nullptr;
  Qz_PlatformGlobal* m_ownGlobal = nullptr;
  // Owned, and null before the first Start and after DropForm, so methods that use it have to test
  // it first.
  QzRtForm* m_form = nullptr;
  QzRtFormObject* m_formObject = nullptr;
  HWND m_hostWindow = nullptr;
  SIZE m_reported = {-1, -1};  // the size the form's OnSize last heard
};

void QzRtForm::SetStatus(const wchar_t* text) { m_x->Status(text); }
int QzRtForm::Close(const Qz_Variant& result) {
  m_x->Closed(result);
  return 0;
}
void QzRtForm::FireRButtonUp(int x, int y) { m_x->RightClick(x, y); }
void QzRtForm::OnSetVisible(int visible) {
  Qz_MainForm::OnSetVisible(visible);
  // Only the script's changes of a form that runs (not those of its build).
  if (GetInterpreter()) m_x->ShownOrHidden(visible != 0);
}

// ----- the form object -----

QzRtFormObject::QzRtFormObject(QzRtX* x) : m_x(x) {}

// Once the control has detached itself, only "form:" is left.
std::wstring QzRtFormObject::LogName() const { return L"form:" + (m_x ? m_x->FormId() : std::wstring()); }

HRESULT QzRtFormObject::OnGet(DISPID dispid, const QzAxArgs&, VARIANT* result) {
  if (!m_x) return E_UNEXPECTED;
  // Id 0 is the default member in COM, so a script that uses the object as a plain value gets the
  // form's id.
  if (dispid == 1 || dispid == 0) {
    QzRtSetText(result, m_x->FormId().c_str());
    return S_OK;
  }
  if (dispid == 2) {
    // This is the URL the host set; it stays empty when the form came from the start definition.
    QzRtSetText(result, m_x->FormUrl().c_str());
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

// Accepts a form's id or a control's name such as "X#1000", ignoring case. If two controls run a
// form with the same id, the first in the map's name order is taken. The caller must release the
// object it gets.
IDispatch* QzRtFormObjectOf(const std::wstring& text) {
  for (auto& f : g_forms)
    if (_wcsicmp(f.second->FormId().c_str(), text.c_str()) == 0 || _wcsicmp(f.first.c_str(), text.c_str()) == 0)
      return f.second->FormObject();
  return nullptr;
}

QzAxControl* QzRtCreateX() { return new QzRtX(); }
