// What both runtime controls share: the call log of their members, events
// fired by their tabled signatures, and the test channel that fires any
// event with any arguments.
#include "QzRtInternal.h"

#include <qz/QzRuntimeControl.h>

#include <map>

namespace {

// The map is built on first use, whichever control comes first. It borrows its pointers: controls
// enter themselves on construction and leave on destruction.
std::map<std::wstring, QzRtControl*>& Live() {
  static std::map<std::wstring, QzRtControl*> live;
  return live;
}

// One window serves all controls of the module. It is made when a control is created and goes with
// the last one.
HWND g_channel = nullptr;
const wchar_t kChannelClass[] = L"QzRuntimeStandInChannel";

// The order matters when flags are combined: a call that may be method or property get is logged
// as M, and GET is what remains.
const wchar_t* FlagText(WORD flags) {
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return L"PUT";
  if (flags & DISPATCH_METHOD) return L"M";
  return L"GET";
}

// An upper-case letter in a signature marks an argument the handler fills; the others are passed
// in.
bool IsOut(char c) { return c >= 'A' && c <= 'Z'; }

// The VARTYPE of a signature letter.
VARTYPE TypeOf(char c) {
  // Setting bit 0x20 folds upper case to lower, so 'S' (0x53) and 's' (0x73) give the same type. A
  // letter not listed counts as VARIANT.
  switch (c | 0x20) {
    case 'o': return VT_DISPATCH;
    case 's': return VT_BSTR;
    case 'i': return VT_I4;
    case 'b': return VT_BOOL;
    case 'h': return VT_I2;
    default: return VT_VARIANT;
  }
}

// Splits a command into tokens at blanks; s:"two words" is one token.
std::vector<std::wstring> Tokens(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == L' ') ++i;
    // Blanks at the end of the text must not add an empty token.
    if (i >= text.size()) break;
    std::wstring t;
    bool quoted = false;
    while (i < text.size() && (quoted || text[i] != L' ')) {
      // Quotes switch blank-splitting off and on and are dropped themselves, so s:"two words"
      // yields s:two words. A quote left open runs to the end of the text.
      if (text[i] == L'"') quoted = !quoted;
      else t += text[i];
      ++i;
    }
    out.push_back(t);
  }
  return out;
}

// Expects "fire", a control name, an event number and then the arguments, such as: fire Grid 12
// s:"two words". Answers 1 if the event was fired and 0 for anything it cannot use.
LRESULT Command(const std::wstring& text) {
  std::vector<std::wstring> t = Tokens(text);
  if (t.size() < 3 || t[0] != L"fire") return 0;
  QzRtControl* target = QzRtFind(t[1]);
  if (!target) return 0;
  DISPID dispid = (DISPID)wcstol(t[2].c_str(), nullptr, 10);
  std::vector<std::wstring> args(t.begin() + 3, t.end());
  return target->FireFromChannel(dispid, args) ? 1 : 0;
}

LRESULT CALLBACK ChannelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const COPYDATASTRUCT* cd = (const COPYDATASTRUCT*)lp;
    if (!cd || cd->dwData != QZ_RUNTIME_CHANNEL_DATA || !cd->lpData) return 0;
    // cbData counts bytes, so 10 bytes make 5 characters and no terminator is needed. The text is
    // copied because the data is valid only while the message is handled.
    std::wstring text((const wchar_t*)cd->lpData, cd->cbData / sizeof(wchar_t));
    return Command(text);
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

QzRtOuts::~QzRtOuts() {
  for (VARIANT& v : values) VariantClear(&v);
}

// Converts into a copy, so the stored value keeps its type. A missing value or one that does not
// convert gives def.
long QzRtOuts::Long(int i, long def) const {
  const VARIANT* v = At(i);
  VARIANT c;
  VariantInit(&c);
  if (!v || FAILED(VariantChangeType(&c, const_cast<VARIANT*>(v), 0, VT_I4))) return def;
  return c.lVal;
}

bool QzRtOuts::Bool(int i, bool def) const {
  const VARIANT* v = At(i);
  VARIANT c;
  VariantInit(&c);
  if (!v || FAILED(VariantChangeType(&c, const_cast<VARIANT*>(v), 0, VT_BOOL))) return def;
  return c.boolVal != VARIANT_FALSE;
}

// Unlike Long and Bool this does not convert: a value that is not a string gives empty text.
std::wstring QzRtOuts::Text(int i) const {
  const VARIANT* v = At(i);
  if (!v || v->vt != VT_BSTR || !v->bstrVal) return std::wstring();
  return v->bstrVal;
}

// A later control of the same name replaces the earlier one in the map.
void QzRtRegister(QzRtControl* control) { Live()[control->Name()] = control; }

void QzRtUnregister(QzRtControl* control) {
  auto it = Live().find(control->Name());
  // The pointer is compared because the name may by now belong to a newer control, whose entry
  // must stay.
  if (it != Live().end() && it->second == control) Live().erase(it);
  // The channel's window procedure is this module's: the window goes with
  // the last control, before the module may be unloaded.
  if (Live().empty() && g_channel) {
    // The window has to go first, since a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(g_channel);
    g_channel = nullptr;
    UnregisterClassW(kChannelClass, QzAxServer::Module());
  }
}

QzRtControl* QzRtFind(const std::wstring& name) {
  auto it = Live().find(name);
  return it == Live().end() ? nullptr : it->second;
}

void QzRtEnsureChannel() {
  // Each new control calls this, so an existing window is kept. IsWindow catches a handle whose
  // window has already been destroyed.
  if (g_channel && IsWindow(g_channel)) return;
  // Any local process could fire events into the host through it: it is
  // there only for tests, which turn the call log on.
  wchar_t log[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"QZ_RUNTIME_LOG", log, MAX_PATH) || !log[0]) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = ChannelProc;
  wc.hInstance = QzAxServer::Module();
  wc.lpszClassName = kChannelClass;
  RegisterClassW(&wc);
  wchar_t title[64];
  // The process number in the title lets a test address the right process when several have a
  // channel.
  wsprintfW(title, L"%s%lu", QZ_RUNTIME_CHANNEL_TITLE, GetCurrentProcessId());
  // A hidden top-level window, so that FindWindow finds it.
  g_channel = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              wc.hInstance, nullptr);
}

// ----- QzRtControl -----

QzRtControl::QzRtControl(REFCLSID clsid, REFIID eventsIid, const QzAxMember* members, int count, std::wstring name)
    : QzAxControl(clsid, eventsIid, members, count), m_name(std::move(name)) {
  // Needs the name, which the initializer list has set by now. Registering comes first, so the
  // channel can find the control as soon as it exists.
  QzRtRegister(this);
  QzRtEnsureChannel();
}

QzRtControl::~QzRtControl() { QzRtUnregister(this); }

// Wraps OnCall to log each call with its outcome, as "Name GET5() -> value" or with "failed", the
// code and the error text. The line is written after the call, so events fired during it stand
// before it in the log.
HRESULT QzRtControl::OnInvoke(DISPID dispid, WORD flags, const QzAxArgs& args, VARIANT* result,
                              std::wstring* error) {
  std::wstring call = m_name + L" " + FlagText(flags) + std::to_wstring(dispid) + L"(" + QzRtArgsText(args) + L")";
  HRESULT hr = OnCall(dispid, flags, args, result, error);
  if (FAILED(hr))
    call += L" failed " + std::to_wstring((long)hr) + (error && !error->empty() ? L" " + *error : L"");
  else if (result && result->vt != VT_EMPTY)
    call += L" -> " + QzRtValueText(*result);
  // The text goes in as an argument, so a percent sign in a value is not read as a format.
  QzAxLog(L"%ls", call.c_str());
  return hr;
}

// Takes over the values in ins whether it succeeds or not, so the caller must not clear them. ins
// holds only the passed-in arguments: for a signature "siB" it needs two values, and the third
// place gets a slot in outs.
bool QzRtControl::Fire(DISPID dispid, std::vector<VARIANT>& ins, QzRtOuts* outs) {
  const char* sig = EventSignature(dispid);
  QzRtOuts local;
  QzRtOuts& o = outs ? *outs : local;
  size_t inCount = 0;
  for (const char* c = sig; c && *c; ++c) inCount += IsOut(*c) ? 0 : 1;
  // An event without a signature or with the wrong number of values is not fired, and the values
  // are released here.
  if (!sig || ins.size() != inCount) {
    for (VARIANT& v : ins) VariantClear(&v);
    ins.clear();
    return false;
  }
  size_t n = strlen(sig), outCount = n - inCount;
  // Sized once before any address is taken. The arguments point into this vector, and growing it
  // later would leave them dangling.
  o.values.assign(outCount, VARIANT{});
  std::vector<VARIANT> args(n);
  size_t in = 0, out = 0;
  for (size_t i = 0; i < n; ++i) {
    VariantInit(&args[i]);
    if (!IsOut(sig[i])) {
      // A plain copy of the VARIANT, strings and objects included. ins is only emptied below,
      // without clearing, so each value is released once.
      args[i] = ins[in++];  // taken over
      continue;
    }
    VARIANT& slot = o.values[out++];
    VariantInit(&slot);
    VARTYPE vt = TypeOf(sig[i]);
    if (vt == VT_VARIANT) {
      args[i].vt = VT_VARIANT | VT_BYREF;
      args[i].pvarVal = &slot;
      continue;
    }
    slot.vt = vt;
    // The handler gets a valid empty string to replace, not a null one.
    if (vt == VT_BSTR) slot.bstrVal = SysAllocString(L"");
    args[i].vt = vt | VT_BYREF;
    switch (vt) {
      case VT_BSTR: args[i].pbstrVal = &slot.bstrVal; break;
      case VT_I4: args[i].plVal = &slot.lVal; break;
      case VT_BOOL: args[i].pboolVal = &slot.boolVal; break;
      default: break;
    }
  }
  ins.clear();
  // The passed-in values are written down before the event is fired, while they are still as the
  // caller gave them. Out values follow after "=>" once the handlers have run.
  std::wstring line = m_name + L" E" + std::to_wstring(dispid) + L"(";
  for (size_t i = 0; i < n; ++i) {
    if (i) line += L",";
    line += IsOut(sig[i]) ? std::wstring(L"out") : QzRtValueText(args[i]);
  }
  line += L")";
  FireEvent(dispid, args.data(), (int)n);
  if (outCount) {
    line += L" =>";
    for (size_t i = 0; i < outCount; ++i) line += L" " + QzRtValueText(o.values[i]);
  }
  QzAxLog(L"%ls", line.c_str());
  // The out arguments are skipped: they only point at slots that the QzRtOuts object owns and
  // clears.
  for (size_t i = 0; i < n; ++i)
    if (!IsOut(sig[i])) VariantClear(&args[i]);
  // Says that the arguments fitted and the event was raised, not that a handler took it.
  return true;
}

// Turns the text arguments into the types of the event's signature and passes them to Fire. Out
// places take no text, so a signature "sB" expects one argument.
bool QzRtControl::FireFromChannel(DISPID dispid, const std::vector<std::wstring>& args) {
  const char* sig = EventSignature(dispid);
  if (!sig) return false;
  std::vector<VARIANT> ins;
  size_t a = 0;
  bool fits = true;
  for (const char* c = sig; *c && fits; ++c) {
    if (IsOut(*c)) continue;
    if (a >= args.size()) {
      fits = false;
      break;
    }
    const std::wstring& text = args[a++];
    VARIANT v;
    VariantInit(&v);
    VARTYPE want = TypeOf(*c);
    // An object cannot be written as text, so "o:" gives a name for ChannelObject to look up. It
    // fits only an object or VARIANT place.
    if (text.rfind(L"o:", 0) == 0) {
      IDispatch* d = ChannelObject(text.substr(2));
      v.vt = VT_DISPATCH;
      v.pdispVal = d;
      fits = want == VT_DISPATCH || want == VT_VARIANT;
    } else if (!QzAxParseValue(text, &v)) {
      fits = false;
    } else if (want != VT_VARIANT && v.vt != want) {
      // Converts in place when the text gave another type than the signature wants, such as a
      // number for a Boolean place.
      fits = SUCCEEDED(VariantChangeType(&v, &v, 0, want));
    }
    // Added even when it does not fit, so that the clean-up below releases it with the others.
    ins.push_back(v);
  }
  // Catches arguments left over as well as too few or unsuitable ones.
  if (!fits || a != args.size()) {
    for (VARIANT& v : ins) VariantClear(&v);
    return false;
  }
  // From here on Fire owns the values.
  return Fire(dispid, ins);
}
