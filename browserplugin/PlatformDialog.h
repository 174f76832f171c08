// A form the application opens in a window of its own (the platform's
// modal and modeless dialog requests) when the page does not take the
// request over: a top-level window holding its own form, that form's event
// handler, which passes most notifications on to the plug-in instance.
#pragma once

#include "PopupOptions.h"
#include "VelquinXPlugin.h"

class Qz_PlatformDialog : public Qz_PlatformEventHandler {
 public:
  Qz_PlatformDialog(CVelquinXPlugin* plugin, const Qz_DialogRequest& request, int modal);
  ~Qz_PlatformDialog() override;
  // Makes the window and loads the form; false when no window was made.
  bool Create(HWND owner);
  // Runs until the window is gone; answers the form's close result (the
  // text "True" for a request whose options hold "Session=false").
  Qz_Variant RunModal();
  HWND GetHwnd() const { return m_hwnd; }
  // The pop-up window whose form window holds w (or is w), or null.
  static Qz_PlatformDialog* OfFormWindowHolding(HWND w);
  // Pre-translation of a key or mouse message for the form window.
  int PreTranslateInput(MSG* msg);
  // The keys of development mode (F3, F4, F5); 1 when taken.
  int DevelopmentKey(const MSG* msg, HWND form);
  // A transfer holds the mouse for the window.
  int IsBusy() const;
  const PopupOptions& Options() const { return m_options; }

  void OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) override;
  void OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) override;
  void OnClose() override;
  void OnClosing(Qz_Variant* answer) override;
  void OnBeforeClose(Qz_Variant*) override {}
  void OnMoveWindow(int x, int y, int width, int height) override;
  void OnSetTitle(const Qz_WString& text) override;
  int OnGetPosition(const Qz_WString& name) override;
  void OnAlert(const Qz_WString& text) override;
  void OnConfirm(const Qz_WString& text, Qz_Variant* result) override;
  void OnError(int code, const Qz_WString& text) override { m_plugin->OnError(code, text); }
  void OnLoadError(const Qz_WString& t, const Qz_WString& u, const Qz_Result& r) override { m_plugin->OnLoadError(t, u, r); }
  void OnAddLog(const Qz_WString& text, int flag) override { m_plugin->OnAddLog(text, flag); }
  void OnCommunication(int state, int restoreArrow) override { m_plugin->OnCommunication(state, restoreArrow); }
  void OnSetCapture(int flag) override;
  void OnModalDialog(Qz_DialogRequest* request) override { m_plugin->OnModalDialog(request); }
  int OnModelessDialog(Qz_DialogRequest* request) override { return m_plugin->OnModelessDialog(request); }

 private:
  static LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void SizeClient(int width, int height);
  void FitForm();
  void TellFormItsPlace();
  void DropForm();

  CVelquinXPlugin* m_plugin;
  Qz_DialogRequest m_request;
  PopupOptions m_options;
  int m_modal;
  int m_sessionFalse;
  HWND m_hwnd;
  Qz_VelquinForm* m_form;
  Qz_Variant m_result;
  int m_mouseCapture;
};
