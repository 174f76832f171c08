/*
 * Carries out the page's property accesses and calls on the plug-in instance behind the peer. Most
 * methods run through VQ_PEER_BODY, which fetches the instance as p and answers an error once it
 * is detached. Incoming text is copied into the instance's 8-bit strings and widened where the
 * platform needs it; outgoing text is copied into browser memory. Plain properties just read or
 * write a field, while others also act on the main form or the platform's global object, either of
 * which may not exist yet.
 */
#include "ScriptablePeer.h"

#include <qz/QzPlatformUtil.h>
#include <qz/QzValue.h>

namespace {

// The browser releases texts it receives with its own allocator, so the copy must come from
// memalloc and not from new or malloc. The extra byte holds the terminator: "abc" takes 4 bytes.
char* CopyForBrowser(const std::string& text) {
  NPBrowserFuncs* browser = VqBrowser();
  if (!browser || !browser->memalloc) return nullptr;
  char* out = (char*)browser->memalloc((uint32_t)text.size() + 1);
  if (out) memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

void GiveText(char** out, const std::string& text) {
  if (out) *out = CopyForBrowser(text);
}

// Building a std::string from a null pointer is undefined, so null is turned into empty text here.
std::string In(const char* v) { return v ? std::string(v) : std::string(); }

}  // namespace

// A peer whose instance is gone does nothing, and says so.
#define VQ_PEER_BODY(stmt)                      \
  do {                                          \
    CVelquinXPlugin* p = m_plugin;              \
    if (!p) return VQ_NS_ERROR_NOT_AVAILABLE;   \
    stmt;                                       \
    return VQ_NS_OK;                            \
  } while (0)

// Generates a getter and setter for a text field of the instance. Field is pasted after p->, the
// local that VQ_PEER_BODY declares, so it must be a member the peer can reach.
#define VQ_TEXT_ATTR(Name, Field)                                                     \
  nsresult nsScriptablePeer::Get##Name(char** out) { VQ_PEER_BODY(GiveText(out, p->Field)); } \
  nsresult nsScriptablePeer::Set##Name(const char* v) { VQ_PEER_BODY(p->Field = In(v)); }

// The same pair for 32-bit numbers; a null out is tolerated and still answers success.
#define VQ_LONG_ATTR(Name, Field)                                                             \
  nsresult nsScriptablePeer::Get##Name(int32_t* out) { VQ_PEER_BODY(if (out) *out = p->Field); } \
  nsresult nsScriptablePeer::Set##Name(int32_t v) { VQ_PEER_BODY(p->Field = v); }

nsresult nsScriptablePeer::QueryInterface(const nsIID& iid, void** out) {
  if (!out) return VQ_NS_ERROR_NULL_POINTER;
  // The casts matter: each interface is a different subobject with its own address, and the caller
  // will use the pointer as exactly that type.
  if (VqSameId(iid, kVelquinXPluginIID) || VqSameId(iid, kNsISupportsIID)) {
    *out = static_cast<nsIVelquinXPlugin*>(this);
  } else if (VqSameId(iid, kNsIClassInfoIID)) {
    *out = static_cast<nsIClassInfo*>(&m_classInfo);
  } else {
    *out = nullptr;
    return VQ_NS_ERROR_NO_INTERFACE;
  }
  // One AddRef serves both cases, because the class information shares the peer's count.
  AddRef();
  return VQ_NS_OK;
}

uint32_t nsScriptablePeer::Release() {
  // The local copy is what can still be returned after the object has deleted itself.
  uint32_t n = --m_refs;
  if (n == 0) delete this;
  return n;
}

// These setters just store the value. Properties whose change must take effect at once are written
// out below.
VQ_TEXT_ATTR(Key, Key)
VQ_TEXT_ATTR(StartXML, StartXML)
VQ_TEXT_ATTR(InitURL, InitURL)
VQ_TEXT_ATTR(ScriptPath, ScriptPath)
VQ_TEXT_ATTR(ComponentPath, ComponentPath)
VQ_TEXT_ATTR(InitArgument, InitArgument)
VQ_TEXT_ATTR(StatusText, StatusText)
VQ_LONG_ATTR(RealModeFlag, RealMode)
VQ_LONG_ATTR(ManagerFlag, ManagerFlag)
VQ_LONG_ATTR(KeepFormSize, KeepFormSize)
VQ_LONG_ATTR(FormFlag, FormFlag)
VQ_LONG_ATTR(CtrlKeyTranslate, CtrlKeyTranslate)
VQ_LONG_ATTR(DialogHandled, DialogHandled)
VQ_LONG_ATTR(EventResult, EventResult)
VQ_LONG_ATTR(UserFlag, UserFlag)

nsresult nsScriptablePeer::GetWindowHandle(int32_t* out) {
  // The handle goes through intptr_t so that narrowing to the page's 32-bit number is explicit.
  VQ_PEER_BODY(if (out) *out = (int32_t)(intptr_t)p->WindowHandle);
}
nsresult nsScriptablePeer::SetWindowHandle(int32_t v) {
  // Zero or a number that is no existing window is refused, and the earlier handle stays.
  VQ_PEER_BODY(if (!IsWindow((HWND)(intptr_t)v)) return VQ_NS_ERROR_INVALID_ARG; p->WindowHandle = (HWND)(intptr_t)v);
}
nsresult nsScriptablePeer::GetRunFlag(int32_t* out) { VQ_PEER_BODY(if (out) *out = p->RunFlag); }
nsresult nsScriptablePeer::SetRunFlag(int32_t v) {
  // Acts on a change alone: writing 1 twice starts the platform once, while 1, 0, 1 starts it
  // twice. The flag is stored before StartPlatform, so code running inside the start already sees
  // the new value.
  VQ_PEER_BODY(if (v != p->RunFlag) {
    p->RunFlag = v;
    if (v == 1) p->StartPlatform(0);
  });
}
nsresult nsScriptablePeer::GetRetry(int16_t* out) { VQ_PEER_BODY(if (out) *out = p->Retry); }
nsresult nsScriptablePeer::SetRetry(int16_t v) { VQ_PEER_BODY(p->Retry = v); }
nsresult nsScriptablePeer::GetTimeOut(int16_t* out) { VQ_PEER_BODY(if (out) *out = p->TimeOut); }
nsresult nsScriptablePeer::SetTimeOut(int16_t v) { VQ_PEER_BODY(p->TimeOut = v); }
nsresult nsScriptablePeer::GetScroll(int32_t* out) { VQ_PEER_BODY(if (out) *out = p->Scroll); }
nsresult nsScriptablePeer::SetScroll(int32_t v) {
  // Without a main form the value is just kept in the field; with one, the form is told only when
  // the value differs.
  VQ_PEER_BODY(if (v != p->Scroll) {
    p->Scroll = v;
    if (p->GetMainForm()) p->GetMainForm()->set_Scroll(nullptr, Qz_Variant(v));
  });
}
nsresult nsScriptablePeer::GetFixID(char** out) { VQ_PEER_BODY(GiveText(out, p->FixID)); }
nsresult nsScriptablePeer::SetFixID(const char* v) {
  // Unlike Scroll, the form receives the ID on each write, even an unchanged one.
  VQ_PEER_BODY(p->FixID = In(v);
               if (p->GetMainForm()) p->GetMainForm()->set_ID(nullptr, Qz_Variant(VqWide(p->FixID).c_str())));
}
nsresult nsScriptablePeer::GetSubKey(char** out) { VQ_PEER_BODY(GiveText(out, p->SubKey)); }
// An empty SubKey clears the decoded one too, so a later start does not
// run under the identity of an earlier one.
nsresult nsScriptablePeer::SetSubKey(const char* v) {
  // Text that is no Base64 also leaves the decoded key empty, while SubKey still reads back as it
  // was written.
  VQ_PEER_BODY(p->SubKey = In(v); p->DecodedSubKey = VqDecodeSubKey(p->SubKey));
}

nsresult nsScriptablePeer::Start() {
  // Before the plug-in window exists the request is recorded in PendingStart instead of being
  // carried out.
  VQ_PEER_BODY(if (p->GetPluginWindow()) p->StartPlatform(0); else p->PendingStart = 1);
}

nsresult nsScriptablePeer::SetGlobalVariable(const char* name, const char* value, int32_t) {
  // The return inside the macro's argument leaves the whole method, so a missing global object
  // answers an error and not the macro's final success.
  VQ_PEER_BODY(Qz_PlatformGlobal* g = p->GetGlobal(); if (!g) return VQ_NS_ERROR_NOT_AVAILABLE;
               g->SetCtxVar(VqWide(In(name)).c_str(), Qz_Variant(VqWide(In(value)).c_str())));
}
nsresult nsScriptablePeer::GetGlobalVariable(const char* name, char** out) {
  // Cleared before the checks, so the early error returns don't leave the caller with an unset
  // pointer.
  if (out) *out = nullptr;
  VQ_PEER_BODY(Qz_PlatformGlobal* g = p->GetGlobal(); if (!g) return VQ_NS_ERROR_NOT_AVAILABLE;
               Qz_Variant v; g->GetCtxVar(VqWide(In(name)).c_str(), v); GiveText(out, VqNarrow(v.ToString())));
}
nsresult nsScriptablePeer::GetContextWideText(char** out) {
  // No form counts as empty text and success here, whereas GetContextByteText answers an error.
  VQ_PEER_BODY(GiveText(out, p->GetMainForm() ? VqNarrow(p->GetMainForm()->GetUrlText()) : std::string()));
}
// The context's key text: its Id.
nsresult nsScriptablePeer::GetContextByteText(char** out) {
  if (out) *out = nullptr;
  VQ_PEER_BODY(Qz_VelquinForm* f = p->GetMainForm(); if (!f) return VQ_NS_ERROR_NOT_AVAILABLE;
               GiveText(out, VqNarrow(f->PageContext()->GetID())));
}
nsresult nsScriptablePeer::StopTransfer() {
  VQ_PEER_BODY(if (p->GetMainForm() && p->GetGlobal()) p->GetGlobal()->GetCacheMng()->Stop(nullptr, 1));
}
nsresult nsScriptablePeer::ReloadContext() {
  // The reload uses InitArgument as it stands now, so a page can set a new argument first. Any
  // result but 0 becomes a failure.
  VQ_PEER_BODY(Qz_VelquinForm* f = p->GetMainForm(); if (!f) return VQ_NS_ERROR_NOT_AVAILABLE;
               if (f->ReloadPageContext(VqWide(p->InitArgument).c_str()) != 0) return VQ_NS_ERROR_FAILURE);
}
// Operations this plug-in does not carry out answer so, never success.
// Page text is not run in the form, nor page numbers taken as objects.
nsresult nsScriptablePeer::SetVariables(const char*, int32_t* out) {
  // The result is given a defined value although the call fails.
  if (out) *out = 0;
  return VQ_NS_ERROR_FAILURE;
}
// The page knows the form by a handle number, never by its address.
nsresult nsScriptablePeer::GetForm(int32_t* out) { VQ_PEER_BODY(if (out) *out = p->FormHandle()); }
nsresult nsScriptablePeer::SetParentContext(int32_t) { return VQ_NS_ERROR_FAILURE; }
nsresult nsScriptablePeer::AttachContainer(int32_t) { return VQ_NS_ERROR_FAILURE; }
nsresult nsScriptablePeer::GetFormWidth(int32_t* out) {
  VQ_PEER_BODY(if (out) {
    *out = -1;
    // -1 means there is no form. abs keeps a rectangle with swapped edges from yielding a negative
    // width that could be mistaken for it.
    if (Qz_VelquinForm* f = p->GetMainForm()) {
      RECT r = f->GetRect();
      *out = abs(r.right - r.left);
    }
  });
}
nsresult nsScriptablePeer::GetFormHeight(int32_t* out) {
  VQ_PEER_BODY(if (out) {
    *out = -1;
    if (Qz_VelquinForm* f = p->GetMainForm()) {
      RECT r = f->GetRect();
      *out = abs(r.bottom - r.top);
    }
  });
}
nsresult nsScriptablePeer::CallScript(const char*, int32_t* out) {
  if (out) *out = 0;
  return VQ_NS_ERROR_FAILURE;
}
nsresult nsScriptablePeer::CanClose(int32_t* out) { VQ_PEER_BODY(if (out) *out = 1); }
nsresult nsScriptablePeer::CloseForm(int32_t* out) {
  // Just the answer -1 from Close is reported as 0; having no form to close counts as closed and
  // gives 1.
  VQ_PEER_BODY(if (out) *out = p->GetMainForm() && p->GetMainForm()->Close(Qz_Variant(0)) == -1 ? 0 : 1);
}
nsresult nsScriptablePeer::NotifyMove() { VQ_PEER_BODY(if (!p->NotifyMove()) return VQ_NS_ERROR_NOT_AVAILABLE); }
nsresult nsScriptablePeer::GetGlobalState(int32_t* out) {
  VQ_PEER_BODY(if (out) *out = p->GetGlobal() ? (int32_t)p->GetGlobal()->GetState() : 0);
}
// The form's icon as its file gives it (an attribute the platform's form
// keeps without a meaning of its own).
nsresult nsScriptablePeer::GetIcon(char** out) {
  if (out) *out = nullptr;
  VQ_PEER_BODY(Qz_VelquinForm* f = p->GetMainForm(); if (!f) return VQ_NS_ERROR_NOT_AVAILABLE;
               GiveText(out, VqNarrow(f->GetUnknownAttrs().GetValue(L"Icon"))));
}
nsresult nsScriptablePeer::ActivateForm(int32_t flag) {
  // The window is sent WM_ACTIVATE directly, and any flag but 1 deactivates it without touching
  // the focus.
  VQ_PEER_BODY(if (Qz_VelquinForm* f = p->GetMainForm()) if (HWND w = f->GetHandle()) {
    SendMessageW(w, WM_ACTIVATE, flag == 1 ? WA_ACTIVE : WA_INACTIVE, 0);
    if (flag == 1) {
      Qz_PlatformGlobal* g = p->GetGlobal();
      // SetFocus delivers its focus messages before it returns, so their handlers run while bit 4
      // is set. The bit must be cleared afterwards, and the other state bits are left as they are.
      if (g) g->SetState(g->GetState() | 4);
      SetFocus(w);
      if (g) g->SetState(g->GetState() & ~4u);
    }
  });
}
nsresult nsScriptablePeer::GetColorValue(const char* text, int32_t n, int32_t* out) {
  // The leading :: selects the free function; without it the name would resolve to this method.
  VQ_PEER_BODY(if (p->GetGlobal() && out) *out = (int32_t)::GetColorValue(VqWide(In(text)).c_str(), n, p->GetGlobal()));
}
nsresult nsScriptablePeer::ExitApplication(int32_t* out) {
  // The answer starts as 1 and drops to 0 if either check refuses. The order counts: the page's
  // event is asked first, then the platform's BeforeExit, and only when both agree does Exit run,
  // followed by the closing event.
  VQ_PEER_BODY(if (out) *out = 1; if (p->GetGlobal()) {
    Qz_Variant answer;
    p->OnBeforeExitApplication(&answer);
    if (answer.ToInteger() == 0) {
      if (out) *out = 0;
    } else if (!p->GetGlobal()->BeforeExit()) {
      if (out) *out = 0;
    } else {
      p->GetGlobal()->Exit();
      p->OnExitApplication();
    }
  });
}
nsresult nsScriptablePeer::GetClientAdjustWidth(int32_t a, int32_t, int32_t, int32_t* out) {
  // Two separate declarations, because a bare comma would split the macro's argument. Both sizes
  // are computed and the width is returned.
  VQ_PEER_BODY(int dw = 0; int dh = 0; GetCurrentDialogClientAreaAdjust(a, &dw, &dh); if (out) *out = dw);
}
nsresult nsScriptablePeer::GetClientAdjustHeight(int32_t a, int32_t, int32_t, int32_t* out) {
  VQ_PEER_BODY(int dw = 0; int dh = 0; GetCurrentDialogClientAreaAdjust(a, &dw, &dh); if (out) *out = dh);
}
nsresult nsScriptablePeer::SetFormText(const char* v) {
  VQ_PEER_BODY(Qz_VelquinForm* f = p->GetMainForm(); if (!f) return VQ_NS_ERROR_NOT_AVAILABLE;
               f->SetFormText(VqWide(In(v)).c_str()));
}
