// The frame's start: the runtime's start (with the start dialog while it
// has not finished), the frame object's start options, the session URL
// run when no AutoStart form opened, and when the frame shows itself.
#include "MainFrm.h"

#include "QzMenuBuild.h"
#include "QzPlatformDialog.h"
#include "QzRuntimeHost.h"

#include <qz/QzPlatform.h>
#include <qz/QzValue.h>
#include <qz/QzRuntimeDispids.h>

using namespace QzRuntime;

namespace {
// The P control knows the application: it answers its frame object.
BOOL HasApplication(CWnd& p, LPCWSTR key) {
  VARIANT r;
  VariantInit(&r);
  const BOOL there = p.InvokeHelper(kPElement, DISPATCH_METHOD, &r, key) == S_OK && r.vt == VT_DISPATCH && r.pdispVal;
  VariantClear(&r);
  return there;
}
}  // namespace

BOOL CMainFrame::StartRuntime() {
  VARIANT r;
  VariantInit(&r);
  if (m_p.InvokeHelper(kPShared, DISPATCH_METHOD, &r) == S_OK && r.vt == VT_UNKNOWN) m_shared = r.punkVal;
  else VariantClear(&r);
  const BOOL started = m_shared && QzRtCallBool(m_p, kPStart, FALSE, (LPCWSTR)m_settings.key, (LPCWSTR)m_startXml);
  if (started) return TRUE;
  // Not started at once: the start dialog shows the start image until the
  // runtime reports the application loaded. A runtime that has nothing of
  // the application did not start it at all.
  if (!m_shared || !HasApplication(m_p, m_settings.key)) {
    Refuse(L"The application could not be started:\n" + m_startXml, L"ERROR");
    return FALSE;
  }
  if (m_mainLoaded) return TRUE;
  Qz_PlatformDialog dialog(this, nullptr);
  dialog.Prepare(L"", L"", L"", -1, -1, -1, -1, TRUE, nullptr, m_startXml);
  dialog.SetStartImageMode(m_settings.startImage);
  m_startDialog = &dialog;
  const INT_PTR code = dialog.RunModal();
  m_startDialog = nullptr;
  if (code == -2) m_endAtStart = TRUE;  // the application ended while it started
  return TRUE;
}

// P event 14: the application is loaded; the start dialog has done its part.
void CMainFrame::OnPLoadFinished(IDispatch*, LPCWSTR name, LPCWSTR, LPCWSTR) {
  if (!name || _wcsicmp(name, L"OrvanMain") != 0 || m_mainLoaded) return;
  m_mainLoaded = TRUE;
  if (m_startDialog && m_startDialog->InStartImageMode() && m_startDialog->m_hWnd) m_startDialog->EndDialog(1);
}

void CMainFrame::ReadStartOptions() {
  m_startOptions = QzReadFrameStartOptions(
      [&](const wchar_t* name) { return std::wstring((LPCWSTR)QzRtFrameAttribute(m_p, m_frameName, name)); },
      [](const std::wstring& text) { return (long)GetColorValue(text.c_str(), 0, nullptr); });
}

// A system colour name gives the system's colour; the default (or a user
// colour, which the frame cannot resolve) the application workspace's.
COLORREF CMainFrame::BackgroundColour() const {
  const DWORD rgb = GetRGBColor((DWORD)m_startOptions.BKColor);
  return rgb == QZ_COLOR_DEFAULT ? ::GetSysColor(COLOR_APPWORKSPACE) : (COLORREF)rgb;
}

void CMainFrame::ShowFrame() {
  if (m_shown) return;
  m_shown = TRUE;
  const SimulatorPlacement& p = m_settings.placement;
  ShowWindow(p.cx == kMaximisedMarker && p.cy == kMaximisedMarker ? SW_SHOWMAXIMIZED : SW_SHOW);
  UpdateWindow();
}

void CMainFrame::ShowHiddenFrameAfterDialog() {
  if (m_startOptions.HideFrame) ShowFrame();
}

// SessionURL: a script, an expression or a call runs in the application;
// any other text is a form, run as the modal session dialog. The frame
// shows first unless it is to stay hidden, and a hidden one comes out
// after the session. With docking bars, an application that already asked
// for a modal dialog has had its session; without a frame object there is
// none.
BOOL CMainFrame::RunSession() {
  if (m_definition.bars.GetCount() && m_modalRequested) return TRUE;
  if (!HasApplication(m_p, m_frameName)) return TRUE;
  const QzMenuAction action = QzClassifyMenuAction(m_startOptions.SessionURL);
  if (action.kind == QzMenuAction::kNone) return TRUE;
  if (!m_startOptions.HideFrame) ShowFrame();
  if (action.kind == QzMenuAction::kScript) {
    m_p.InvokeHelper(kPRunScript, DISPATCH_METHOD, nullptr, (LPCWSTR)m_frameName, action.text.c_str());
  } else {
    const CString style = QzSessionDialogStyle(
        (LPCWSTR)QzRtFrameAttribute(m_p, m_frameName, L"SessionOpenStyle")).c_str();
    Qz_PlatformDialog dialog(this, this);
    dialog.Prepare(action.text.c_str(), L"", style, -1, -1, -1, -1, TRUE, nullptr, m_startXml);
    dialog.SetSessionDialog();
    m_startDialog = &dialog;
    const INT_PTR code = dialog.RunModal();
    m_startDialog = nullptr;
    if (code == -2) m_endAtStart = TRUE;
  }
  if (m_endAtStart) return FALSE;
  ShowFrame();
  return TRUE;
}
