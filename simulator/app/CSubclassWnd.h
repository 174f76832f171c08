// Hooks on an existing window's messages for objects that are not its
// window object: several hooks per window, the one attached last seeing
// each message first. The first hook puts one shared window procedure in
// place; the last one to go puts the old procedure back.
#pragma once
#include <mfclayer.h>

class CSubclassWnd : public CObject {
  DECLARE_DYNAMIC(CSubclassWnd)
 public:
  CSubclassWnd() = default;
  ~CSubclassWnd() override;
  CSubclassWnd(const CSubclassWnd&) = delete;
  CSubclassWnd& operator=(const CSubclassWnd&) = delete;

  // A window attaches the hook (it must not be attached yet); null detaches it.
  BOOL AttachTo(HWND window);
  BOOL IsHooked() const { return m_window != nullptr; }
  HWND Window() const { return m_window; }

  // The base hands the message on: to the next hook, else to the window's
  // old procedure. Overrides call it for what they do not consume.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend class CSubclassWndMap;
  friend LRESULT CALLBACK SubclassDispatchProc(HWND, UINT, WPARAM, LPARAM);
  HWND m_window = nullptr;
  WNDPROC m_oldProc = nullptr;
  CSubclassWnd* m_next = nullptr;
};

// Window handle to the first hook of its chain; one for the process.
class CSubclassWndMap : public CMapPtrToPtr {
 public:
  CSubclassWndMap() : CMapPtrToPtr(10) {}
  static CSubclassWndMap& Instance();
  CSubclassWnd* FindHook(HWND window);
  void AddHook(HWND window, CSubclassWnd* hook);
  void RemoveHook(CSubclassWnd* hook);
  void RemoveAllHooks(HWND window);
};

LRESULT CALLBACK SubclassDispatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
