// The object the page's script holds: it forwards each operation to its
// instance while the instance lives; a detached peer, or an operation it
// does not carry out, answers an error.
#pragma once

#include "VelquinXPlugin.h"

// A reference-counted object that can outlive the plug-in instance it serves: script may still
// hold it after the instance has gone. It therefore keeps a plain pointer that Detach clears, and
// its own lifetime depends on the count alone. Settings aren't stored here but in the instance, so
// the peer has no state to keep in step.
class nsScriptablePeer : public nsIVelquinXPlugin {
 public:
  // The count starts at 0, so whoever creates the peer must take a reference; a Release without
  // one would wrap the unsigned count instead of deleting.
  explicit nsScriptablePeer(CVelquinXPlugin* plugin) : m_refs(0), m_plugin(plugin), m_classInfo(this) {}
  // Has to be called before the instance is destroyed, since the peer can't notice that by itself.
  // The peer stays allocated until its last reference is released.
  void Detach() { m_plugin = nullptr; }
  uint32_t RefCount() const { return m_refs; }

  NS_IMETHOD QueryInterface(const nsIID& iid, void** out) override;
  // The count is a plain integer without interlocking, so references must be taken and released on
  // one thread.
  NS_IMETHOD_(uint32_t) AddRef() override { return ++m_refs; }
  NS_IMETHOD_(uint32_t) Release() override;

  // Text getters hand out a fresh copy in browser memory that belongs to the caller; text setters
  // copy their argument, so the caller's buffer need not outlive the call.
  NS_IMETHOD GetKey(char** out) override;
  NS_IMETHOD SetKey(const char* v) override;
  NS_IMETHOD GetStartXML(char** out) override;
  NS_IMETHOD SetStartXML(const char* v) override;
  NS_IMETHOD GetInitURL(char** out) override;
  NS_IMETHOD SetInitURL(const char* v) override;
  NS_IMETHOD GetScriptPath(char** out) override;
  NS_IMETHOD SetScriptPath(const char* v) override;
  NS_IMETHOD GetWindowHandle(int32_t* out) override;
  // Can fail with an invalid-argument error, unlike the plain number setters.
  NS_IMETHOD SetWindowHandle(int32_t v) override;
  NS_IMETHOD GetComponentPath(char** out) override;
  NS_IMETHOD SetComponentPath(const char* v) override;
  NS_IMETHOD GetRunFlag(int32_t* out) override;
  NS_IMETHOD SetRunFlag(int32_t v) override;
  // Retry and TimeOut are 16 bits wide in this interface, the other numbers 32.
  NS_IMETHOD GetRetry(int16_t* out) override;
  NS_IMETHOD SetRetry(int16_t v) override;
  NS_IMETHOD GetTimeOut(int16_t* out) override;
  NS_IMETHOD SetTimeOut(int16_t v) override;
  NS_IMETHOD GetRealModeFlag(int32_t* out) override;
  NS_IMETHOD SetRealModeFlag(int32_t v) override;
  NS_IMETHOD GetManagerFlag(int32_t* out) override;
  NS_IMETHOD SetManagerFlag(int32_t v) override;
  NS_IMETHOD GetInitArgument(char** out) override;
  NS_IMETHOD SetInitArgument(const char* v) override;
  NS_IMETHOD GetKeepFormSize(int32_t* out) override;
  NS_IMETHOD SetKeepFormSize(int32_t v) override;
  NS_IMETHOD GetFormFlag(int32_t* out) override;
  NS_IMETHOD SetFormFlag(int32_t v) override;
  NS_IMETHOD GetScroll(int32_t* out) override;
  NS_IMETHOD SetScroll(int32_t v) override;
  NS_IMETHOD GetFixID(char** out) override;
  NS_IMETHOD SetFixID(const char* v) override;
  NS_IMETHOD GetSubKey(char** out) override;
  NS_IMETHOD SetSubKey(const char* v) override;
  NS_IMETHOD GetCtrlKeyTranslate(int32_t* out) override;
  NS_IMETHOD SetCtrlKeyTranslate(int32_t v) override;
  NS_IMETHOD GetDialogHandled(int32_t* out) override;
  NS_IMETHOD SetDialogHandled(int32_t v) override;
  NS_IMETHOD GetStatusText(char** out) override;
  NS_IMETHOD SetStatusText(const char* v) override;
  NS_IMETHOD GetEventResult(int32_t* out) override;
  NS_IMETHOD SetEventResult(int32_t v) override;
  NS_IMETHOD GetUserFlag(int32_t* out) override;
  NS_IMETHOD SetUserFlag(int32_t v) override;
  NS_IMETHOD Start() override;
  // The third parameter is part of the interface's signature, but the implementation ignores it.
  NS_IMETHOD SetGlobalVariable(const char* name, const char* value, int32_t unused) override;
  NS_IMETHOD GetGlobalVariable(const char* name, char** out) override;
  NS_IMETHOD GetContextWideText(char** out) override;
  NS_IMETHOD GetContextByteText(char** out) override;
  NS_IMETHOD StopTransfer() override;
  NS_IMETHOD ReloadContext() override;
  // This one, SetParentContext, AttachContainer and CallScript answer a failure whether or not an
  // instance is attached.
  NS_IMETHOD SetVariables(const char* text, int32_t* out) override;
  NS_IMETHOD GetForm(int32_t* out) override;
  NS_IMETHOD SetParentContext(int32_t object) override;
  NS_IMETHOD AttachContainer(int32_t object) override;
  NS_IMETHOD GetFormWidth(int32_t* out) override;
  NS_IMETHOD GetFormHeight(int32_t* out) override;
  NS_IMETHOD CallScript(const char* text, int32_t* out) override;
  NS_IMETHOD CanClose(int32_t* out) override;
  NS_IMETHOD CloseForm(int32_t* out) override;
  NS_IMETHOD NotifyMove() override;
  NS_IMETHOD GetGlobalState(int32_t* out) override;
  NS_IMETHOD GetIcon(char** out) override;
  NS_IMETHOD ActivateForm(int32_t flag) override;
  NS_IMETHOD GetColorValue(const char* text, int32_t n, int32_t* out) override;
  NS_IMETHOD ExitApplication(int32_t* out) override;
  // Of the three inputs just a is used, here and in GetClientAdjustHeight.
  NS_IMETHOD GetClientAdjustWidth(int32_t a, int32_t b, int32_t c, int32_t* out) override;
  NS_IMETHOD GetClientAdjustHeight(int32_t a, int32_t b, int32_t c, int32_t* out) override;
  NS_IMETHOD SetFormText(const char* text) override;

 private:
  // The class-information part (not implemented but for its flags).
  struct ClassInfo : nsIClassInfo {
    // The owner is held without a reference: this is a member of it, and a counted pointer would
    // keep the peer alive forever.
    explicit ClassInfo(nsScriptablePeer* owner) : m_owner(owner) {}
    // Forwarding all three base methods makes both interfaces one object: a query through either
    // gives the same pointers, and a reference taken through one may be released through the
    // other.
    NS_IMETHOD QueryInterface(const nsIID& iid, void** out) override { return m_owner->QueryInterface(iid, out); }
    NS_IMETHOD_(uint32_t) AddRef() override { return m_owner->AddRef(); }
    NS_IMETHOD_(uint32_t) Release() override { return m_owner->Release(); }
    NS_IMETHOD GetInterfaces(uint32_t*, nsIID***) override { return VQ_NS_ERROR_NOT_IMPLEMENTED; }
    NS_IMETHOD GetHelperForLanguage(uint32_t, nsISupports**) override { return VQ_NS_ERROR_NOT_IMPLEMENTED; }
    NS_IMETHOD GetContractID(char**) override { return VQ_NS_ERROR_NOT_IMPLEMENTED; }
    NS_IMETHOD GetClassDescription(char**) override { return VQ_NS_ERROR_NOT_IMPLEMENTED; }
    NS_IMETHOD GetClassID(nsCID**) override { return VQ_NS_ERROR_NOT_IMPLEMENTED; }
    NS_IMETHOD GetImplementationLanguage(uint32_t* language) override {
      if (language) *language = 1;
      return VQ_NS_OK;
    }
    NS_IMETHOD GetFlags(uint32_t* flags) override {
      if (flags) *flags = 24;  // main thread only, a DOM object
      return VQ_NS_OK;
    }
    NS_IMETHOD GetClassIDNoAlloc(nsCID*) override { return VQ_NS_ERROR_NOT_IMPLEMENTED; }
    nsScriptablePeer* m_owner;
  };

  // Counts references to the peer and to its class information together.
  uint32_t m_refs;
  // Not owned; null once detached, which is why methods must test it before use.
  CVelquinXPlugin* m_plugin;
  // Embedded, so a pointer to it stays valid as long as a reference to the peer is held.
  ClassInfo m_classInfo;
};
