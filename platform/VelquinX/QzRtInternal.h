// Inside VelquinX320U.ocx: the small dispatch objects (definition elements,
// image objects, forms, the shared object), the two controls and the call
// log helpers.
#pragma once

#include <qz/QzAxKit.h>
#include <qz/QzInterp.h>
#include <qz/QzScriptHost.h>
#include <qz/QzProject.h>
#include <qz/QzRuntimeDispids.h>

#include <string>
#include <vector>

class QzRtX;
class QzRtP;

// ----- values and the call log -----

std::wstring QzRtValueText(const VARIANT& v);  // as QzAxValueText, objects named
std::wstring QzRtArgsText(const QzAxArgs& args);
std::wstring QzRtArgsText(const VARIANT* args, int count);
void QzRtSetText(VARIANT* out, const wchar_t* text);
void QzRtSetLong(VARIANT* out, long v);
void QzRtSetBool(VARIANT* out, bool v);

// ----- small dispatch objects -----

extern const IID IID_QzRtObject;
// A dispatch object of its own members (no names), with a text that names
// it in the call log.
class QzRtObject : public IDispatch {
 public:
  QzRtObject();
  QzRtObject(const QzRtObject&) = delete;
  QzRtObject& operator=(const QzRtObject&) = delete;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override;
  virtual std::wstring LogName() const = 0;

 protected:
  virtual ~QzRtObject();
  virtual HRESULT OnGet(DISPID dispid, const QzAxArgs& args, VARIANT* result) = 0;

 private:
  LONG m_refs;
};

// An element of the start definition (a copy of it, so that it outlives a
// re-read of the Start XML).
class QzRtElement : public QzRtObject {
 public:
  explicit QzRtElement(const Qz_DOMElement& e);
  std::wstring LogName() const override;
  const Qz_DOMElement& Element() const { return m_elem; }

 protected:
  HRESULT OnGet(DISPID dispid, const QzAxArgs& args, VARIANT* result) override;

 private:
  Qz_DOMElement m_elem;
};

// An image of the project's resource as a bitmap it owns until it is given
// back or released.
class QzRtImage : public QzRtObject {
 public:
  QzRtImage(const std::wstring& id, HBITMAP bitmap);
  std::wstring LogName() const override { return L"image:" + m_id; }
  void GiveBack();

 protected:
  ~QzRtImage() override;
  HRESULT OnGet(DISPID dispid, const QzAxArgs& args, VARIANT* result) override;

 private:
  std::wstring m_id;
  HBITMAP m_bitmap;
};

// The form object of an X control: DISPID 1 its form Id, 2 its URL.
class QzRtFormObject : public QzRtObject {
 public:
  explicit QzRtFormObject(QzRtX* x);
  std::wstring LogName() const override;
  void Detach() { m_x = nullptr; }

 protected:
  HRESULT OnGet(DISPID dispid, const QzAxArgs& args, VARIANT* result) override;

 private:
  QzRtX* m_x;
};

// The shared object of P method 18: it holds the application's global,
// which the X controls that receive it run their forms in.
extern const IID IID_QzRtShared;
class QzRtShared : public IUnknown {
 public:
  explicit QzRtShared(Qz_PlatformGlobal* global);
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  Qz_PlatformGlobal* Global() const { return m_global; }
  void SetGlobal(Qz_PlatformGlobal* g) { m_global = g; }
  static QzRtShared* From(IUnknown* unknown);  // null for another object

 private:
  ~QzRtShared();
  LONG m_refs;
  Qz_PlatformGlobal* m_global;
};

// The process's global manager, readied for run time: the component folder
// is this module's folder unless a global was made before.
Qz_PlatformGlobalMng* QzRtManager();

// ----- script helpers -----

// The host of scripts the controls run themselves (the application's
// script, a script text given to P 5 or X 44): the run time's host
// (includes by the project's groups, time budget, input and errors);
// trace, alert and confirm go to an event handler.
class QzRtScriptHost : public Qz_PlatformScriptHost {
 public:
  explicit QzRtScriptHost(Qz_PlatformEventHandler* handler, Qz_PlatformGlobal* global = nullptr)
      : Qz_PlatformScriptHost(global), m_handler(handler) {}
  void Alert(const wchar_t* text) override { m_handler->OnAlert(Qz_WString(text)); }
  int Confirm(const wchar_t* text) override;
  void Trace(const wchar_t* text) override { m_handler->OnAddLog(Qz_WString(text), 0); }

 private:
  Qz_PlatformEventHandler* m_handler;
};

// The handler function an element's attribute of the event's name binds
// ("" when none).
std::wstring QzRtHandlerOf(const Qz_DOMElement* e, const wchar_t* eventName);
// Whether a handler's answer refuses (-1, or false).
bool QzRtRefuses(const Qz_Variant& answer);
// A script error as the user sees it: the message, then its source and
// line; shown in a box over owner (nothing under a debugger, which shows
// the error itself).
std::wstring QzRtScriptErrorText(const Qz_WString& message, const Qz_WString& source, int line);
void QzRtShowScriptError(HWND owner, const Qz_WString& message, const Qz_WString& source, int line);
// The items of a script's argument array (a variant array, by value or by
// reference) added to args; false, and args left as it was, when argv is
// not such an array. p is set to the variant argv stands for.
bool QzRtArrayArgs(VARIANT* argv, VARIANT*& p, Qz_VariantList& args);

// ----- the controls and the test channel -----

// The outcome of one event fired: the out arguments as the sinks left them.
struct QzRtOuts {
  std::vector<VARIANT> values;  // one per out argument, in order
  ~QzRtOuts();
  long Long(int i, long def = 0) const;
  bool Bool(int i, bool def = false) const;
  std::wstring Text(int i) const;
  const VARIANT* At(int i) const { return i >= 0 && i < (int)values.size() ? &values[i] : nullptr; }
};

// What both controls share: their name in the log and the channel, the
// call log of their members, and the firing of events by their tabled
// signatures.
class QzRtControl : public QzAxControl {
 public:
  QzRtControl(REFCLSID clsid, REFIID eventsIid, const QzAxMember* members, int count, std::wstring name);
  const std::wstring& Name() const { return m_name; }
  // Fires an event: ins are the in arguments in order (taken over and
  // cleared); the out arguments are made here. False when the control has
  // no such event or the ins do not fit its signature.
  bool Fire(DISPID dispid, std::vector<VARIANT>& ins, QzRtOuts* outs = nullptr);
  // A channel command's typed arguments ("i:1", "s:x", "b:1", "o:form",
  // "o:elem:<name>").
  bool FireFromChannel(DISPID dispid, const std::vector<std::wstring>& args);

 protected:
  ~QzRtControl() override;
  HRESULT OnInvoke(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring* error) final;
  virtual HRESULT OnCall(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result, std::wstring* error) = 0;
  virtual const char* EventSignature(DISPID dispid) const = 0;
  // The object of an "o:" channel argument; null when there is none.
  virtual IDispatch* ChannelObject(const std::wstring& what) = 0;

 private:
  std::wstring m_name;
};

// The live controls of the process by their names.
void QzRtRegister(QzRtControl* control);
void QzRtUnregister(QzRtControl* control);
QzRtControl* QzRtFind(const std::wstring& name);
// The process's channel window (made with the first control while the call
// log is on).
void QzRtEnsureChannel();

QzAxControl* QzRtCreateX();
QzAxControl* QzRtCreateP();
// The P control of the process that holds a global (the last made), or null.
QzRtP* QzRtFindP(Qz_PlatformGlobal* global);
IDispatch* QzRtFormObjectOf(const std::wstring& text);
// The application's handler of an event, run by the P control that holds
// the global; 1 when there is none.
int QzRtRaiseAppEvent(Qz_PlatformGlobal* global, const wchar_t* eventName, Qz_VariantList& args);
// A form's script error, for the application's OnError handler.
void QzRtFormScriptError(Qz_PlatformGlobal* global, int code, const Qz_WString& text);
