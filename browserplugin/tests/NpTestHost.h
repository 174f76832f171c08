// A plug-in host of the tests: it loads the plug-in as a browser does,
// gives each embedded element a child window of its page area, answers
// the plug-in's get-value requests with a page element and a page window,
// and stands in for the page's script: handlers by event name that record
// every call with its arguments in the order the page receives them.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../include/vqnpapi.h"

struct PageCall {
  std::wstring element;
  std::wstring event;
  std::vector<std::wstring> args;  // "I:5", "B:-1", "S:text", "0:" empty, "O:" null object, "&..." by reference
};

class NpTestHost {
 public:
  NpTestHost();
  ~NpTestHost();
  bool Load(const wchar_t* path = L"npVelquinX320U.dll");
  void Unload();

  NPPluginFuncs plugin;
  NPBrowserFuncs browser;
  NP_GetEntryPointsFunc getEntryPoints;
  NP_InitializeFunc initialize;
  NP_ShutdownFunc shutdown;

  HWND Frame() const { return m_frame; }
  HWND PageArea() const { return m_page; }

  struct Embed {
    NPP_t npp;
    NPWindow window;
    HWND hwnd;
    std::wstring id;
  };
  // Creates an instance (New) for an element of that id attribute (empty:
  // none) and, when withWindow, gives it its window (SetWindow).
  Embed* NewEmbed(const std::wstring& id, bool withWindow, RECT place = {10, 10, 610, 410});
  NPError SetWindow(Embed* e, RECT place);
  NPError Destroy(Embed* e);
  nsIVelquinXPlugin* Scriptable(Embed* e);

  // The page's handlers: called with the arguments (by-reference ones
  // writable through their pointers).
  using Handler = std::function<void(VARIANT* args, uint32_t count)>;
  void On(const std::wstring& event, Handler h = Handler()) { m_handlers[event] = h; }
  std::vector<PageCall> calls;
  int allocations;
  std::vector<PageCall> CallsOf(const std::wstring& event) const;

  // For the host's services.
  static NpTestHost* current;
  std::map<std::wstring, Handler> m_handlers;
  std::vector<std::unique_ptr<Embed>> m_embeds;

 private:
  HMODULE m_module;
  HWND m_frame, m_page;
};

std::wstring PageText(char* text);  // frees the browser copy
