// The application's main form inside the plug-in window: what a top-level
// form asks of its window goes to the plug-in window and the page.
#include "ScriptablePeer.h"
#include "PluginApp.h"
#include "PlatformDialog.h"
#include "FormWindow.h"

#include <qz/QzResult.h>

namespace {

VARIANT IntArg(long n) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
// The VARIANT owns a fresh BSTR, and a null text becomes an empty one. FirePageEvent clears such
// entries after the call, so callers must not free them.
VARIANT TextArg(const wchar_t* t) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(t ? t : L"");
  return v;
}
VARIANT BoolArg(bool b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

}  // namespace

Qz_VelquinForm::Qz_VelquinForm(CVelquinXPlugin* plugin) : m_context(nullptr), m_plugin(plugin), m_closing(0) {
  SetTagID(L"Form");
}

// Walks up from m_context, or from this form when none is set, while the container has no ID. It
// steps to a parent only if that parent has a parent itself, so the walk does not climb onto the
// topmost container: with A above B above an unnamed C, an unnamed B is still the result.
Qz_Container* Qz_VelquinForm::PageContext() {
  Qz_Container* context = m_context ? m_context : this;
  while (context->GetID().IsEmpty()) {
    Qz_Container* parent = dynamic_cast<Qz_Container*>(context->GetParentCtx());
    if (!parent || !parent->GetParentCtx()) break;
    context = parent;
  }
  return context;
}

// The arguments reach only the main form; another form is loaded again from its own URL without
// them. A container that is no Qz_Form loads nothing and gives 0. Clearing m_context makes the
// next call start from this form again.
int Qz_VelquinForm::ReloadPageContext(const wchar_t* arguments) {
  Qz_Container* context = PageContext();
  int rc = 0;
  if (context == this) {
    rc = GetSourcePath().IsEmpty() ? (int)QZ_ERR_FORM_NOT_BUILT
                                   : SetURL(GetEventHandler(), GetSourcePath().GetString(), arguments);
  } else if (Qz_Form* form = dynamic_cast<Qz_Form*>(context)) {
    Qz_WString url = form->GetUrlText();
    rc = form->LoadForm(url.GetString());
  }
  m_context = nullptr;
  return rc;
}

HWND Qz_VelquinForm::GetFormWindow() const { return GetHandle(); }

// The window object must exist before the base class creates the window; one that is already there
// is kept.
int Qz_VelquinForm::OnCreateComponent(int n, HWND* out) {
  if (!m_pFormWnd) m_pFormWnd = new Qz_VelquinWin32Form(this);
  return Qz_MainForm::OnCreateComponent(n, out);
}

// Counts down because erase shifts the later entries. The dialog itself is not deleted here, just
// its entry.
void Qz_VelquinForm::ForgetPopup(Qz_PlatformDialog* popup) {
  for (size_t i = m_popups.size(); i-- > 0;)
    if (m_popups[i] == popup) m_popups.erase(m_popups.begin() + i);
}

// The pop-up windows go first, the last opened first.
void Qz_VelquinForm::OnDestroyComponent() {
  while (!m_popups.empty()) {
    // The entry is taken off the list before its window is destroyed, so the loop ends, and a
    // ForgetPopup call for the same dialog finds nothing left to erase.
    Qz_PlatformDialog* last = m_popups.back();
    m_popups.pop_back();
    if (last->GetHwnd() && IsWindow(last->GetHwnd())) DestroyWindow(last->GetHwnd());
  }
  Qz_MainForm::OnDestroyComponent();
}

// The text is stored even without a plug-in. The page's handler receives a null object first and
// the text second.
void Qz_VelquinForm::SetStatus(const wchar_t* text) {
  m_status.Set(text);
  if (!m_plugin) return;
  VARIANT none;
  VariantInit(&none);
  none.vt = VT_DISPATCH;
  none.pdispVal = nullptr;
  std::vector<VARIANT> a = {none, TextArg(text)};
  m_plugin->FirePageEvent(L"StatusTextChange", a);
}

void Qz_VelquinForm::SetTitle(const wchar_t* text) {
  Qz_MainForm::SetTitle(text);
  if (m_plugin) m_plugin->OnSetTitle(Qz_WString(text));
}

void Qz_VelquinForm::SetPoint(int x, int y) {
  if (!m_plugin) return;
  std::vector<VARIANT> a = {IntArg(x), IntArg(y)};
  m_plugin->FirePageEvent(L"CurrentPoint", a);
}

namespace {
// Limits long message texts: 5000 characters become the first 4096 plus three dots, 4099 in all.
std::wstring Shorten(const wchar_t* text) {
  std::wstring t(text ? text : L"");
  if (t.size() > 4096) t = t.substr(0, 4096) + L"...";
  return t;
}

// A message box runs its own message loop, so the remembered window may be gone, hidden or
// disabled by the time it closes. The focus then goes to the form window instead.
void RestoreFocus(HWND remembered, HWND formWnd) {
  if (remembered && IsWindow(remembered) && IsWindowVisible(remembered) && IsWindowEnabled(remembered))
    SetFocus(remembered);
  else if (formWnd && IsWindow(formWnd))
    SetFocus(formWnd);
}
}  // namespace

int Qz_VelquinForm::Alert(const wchar_t* text) {
  HWND focus = GetFocus();
  const wchar_t* caption = m_strTitle.IsEmpty() ? GetUrlText().GetString() : m_strTitle.GetString();
  MessageBoxW(GetHandle(), Shorten(text).c_str(), caption, MB_OK | MB_ICONINFORMATION);
  RestoreFocus(focus, GetHandle());
  return 0;
}

// Without a window no question is asked and the answer is 0, the same as Cancel.
int Qz_VelquinForm::Confirm(const wchar_t* text) {
  if (!GetHandle()) return 0;
  HWND focus = GetFocus();
  const wchar_t* caption = m_strTitle.IsEmpty() ? GetUrlText().GetString() : m_strTitle.GetString();
  int answer = MessageBoxW(GetHandle(), text ? text : L"", caption, MB_OKCANCEL | MB_ICONINFORMATION);
  RestoreFocus(focus, GetHandle());
  return answer == IDOK ? 1 : 0;
}

// Gives 0 when the form closed or is already closing, and -1 when the handler refused. The handler
// is asked twice, and an empty answer agrees both times. Otherwise OnBeforeClose refuses with 0
// alone, while OnClosing agrees with 1 alone: an answer of 2 passes the first question and fails
// the second.
int Qz_VelquinForm::Close(const Qz_Variant& result) {
  if (m_closing) return 0;
  Qz_PlatformEventHandler* handler = GetEventHandler();
  if (handler) {
    Qz_Variant answer;
    handler->OnBeforeClose(&answer);
    if (!answer.IsEmpty() && answer.ToInteger() == 0) return -1;
  }
  // Set while OnClosing runs, so that a Close called from there returns at once instead of asking
  // again. Both ways out reset it.
  m_closing = 1;
  m_closeResult = result;
  Qz_Variant answer;
  if (handler) handler->OnClosing(&answer);
  if (!handler || answer.IsEmpty() || answer.ToInteger() == 1) {
    // In the page the form is hidden; a pop-up window closes.
    if (HWND w = GetHandle()) {
      // The message to the parent is posted, not sent, so this method finishes before the pop-up
      // handles WM_CLOSE.
      if (m_plugin) ShowWindow(w, SW_HIDE);
      else if (HWND parent = GetParent(w)) PostMessageW(parent, WM_CLOSE, 0, 0);
    }
    m_closing = 0;
    if (Qz_PlatformGlobal* g = GetPlatformGlobal()) g->UnRegisterChildContainer(this);
    return 0;
  }
  m_closing = 0;
  return -1;
}

// The coordinates are the third and fourth arguments of the page's handler, after two zeros;
// FireRButtonUp keeps the same order.
void Qz_VelquinForm::FireRButtonDown(int x, int y) {
  if (!m_plugin) return;
  std::vector<VARIANT> a = {IntArg(0), IntArg(0), IntArg(x), IntArg(y)};
  m_plugin->FirePageEvent(L"RButtonDown", a);
}

void Qz_VelquinForm::FireRButtonUp(int x, int y) {
  if (!m_plugin) return;
  std::vector<VARIANT> a = {IntArg(0), IntArg(0), IntArg(x), IntArg(y)};
  m_plugin->FirePageEvent(L"RButtonUp", a);
}

// The page hears of the change before the plug-in window itself is shown or hidden.
void Qz_VelquinForm::OnSetVisible(int show) {
  Qz_MainForm::OnSetVisible(show);
  if (!m_plugin) return;
  std::vector<VARIANT> a = {BoolArg(show != 0)};
  m_plugin->FirePageEvent(L"Visible", a);
  if (HWND w = m_plugin->GetPluginWindow()) ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

void Qz_VelquinForm::OnSetFocus() {
  if (m_plugin) {
    std::vector<VARIANT> a;
    m_plugin->FirePageEvent(L"Activate", a);
  }
  if (HWND w = GetHandle()) SetFocus(w);
}

int Qz_VelquinForm::ExecProcess(const wchar_t* cmd) { return ExecProcess(cmd, L""); }

// A downloaded application starts only programs of the runtime's own
// folder, by their full path and without a shell; each argument is quoted
// as the run time's argument split reads it back.
int Qz_VelquinForm::ExecProcess(const wchar_t* program, const wchar_t* arguments) {
  std::wstring prog(program ? program : L"");
  // An empty result means the program is refused; nothing is started then, and the call ends in
  // the same error code as a failed start.
  std::wstring full = VqProgramOfFolder(prog, VqExecFolder());
  bool allowed = !full.empty();
  std::wstring line = VqQuoteArgument(full);
  if (arguments && *arguments) line += L" " + VqQuoteArgument(arguments);
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command line, so it gets a writable copy with its own
  // terminating null.
  std::vector<wchar_t> buf(line.begin(), line.end());
  buf.push_back(0);
  if (allowed && CreateProcessW(full.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // Closing the handles does not end the started program; keeping them would leak two handles
    // with each start.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
  }
  if (IsSystemLogMode()) {
    Qz_Result r;
    r.AddMsg(0x83B01201, L".\\Qz_VelquinForm", 368, prog.c_str(), arguments ? arguments : L"");
    OnSystemError(r);
  }
  return (int)0x83B01201;
}
