// The main form's window: communications counted, the page told when the
// first visible one begins and when the last one ends.
#include "FormWindow.h"

#include "VelquinXPlugin.h"

namespace {

// A record counts unless it is a foreground one of the application's own
// or one that shows nothing.
bool Counts(const Qz_CommRecord& r) {
  if (r.background) return true;
  return !(r.kind && _wcsicmp(r.kind, L"User") == 0) && r.show != 0;
}

}  // namespace

Qz_VelquinWin32Form::Qz_VelquinWin32Form(Qz_VelquinForm* form)
    : Qz_FormWin32(form), m_velquinForm(form), m_visible(0), m_all(0) {}

LRESULT Qz_VelquinWin32Form::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == VQ_WM_COMMUNICATION) return OnCommunication((int)wParam, (Qz_CommRecord*)lParam);
  if (message == VQ_WM_CONNECT_OPTION) return 0;
  return Qz_FormWin32::WindowProc(message, wParam, lParam);
}

void Qz_VelquinWin32Form::Notify(int busy, const Qz_CommRecord& record) {
  Qz_VariantList args;
  args.Add(Qz_Variant(busy));
  Qz_Variant result;
  m_velquinForm->FireEvent(6, &args, &result);
  if (record.show == 1) {
    if (busy) ::SetCapture(m_hWnd);
    else if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  if (m_velquinForm->GetPlugin()) m_velquinForm->GetPlugin()->OnCommunication(busy, 0);
}

LRESULT Qz_VelquinWin32Form::OnCommunication(int state, Qz_CommRecord* record) {
  if (!record) return 0;
  bool counted = Counts(*record);
  if (state == -1) {
    m_visible = m_all = 1;
  } else if (state == 1) {
    ++m_all;
    if (counted) ++m_visible;
    if (m_all == 1 && m_visible == 1) Notify(1, *record);
  } else if (m_all > 0) {
    if (counted && m_visible > 0) --m_visible;
    --m_all;
    if (counted && m_visible == 0) Notify(0, *record);
  }
  if (m_visible < 0) m_visible = 0;
  if (m_all < 0) m_all = 0;
  if (record->completed) SetEvent(record->completed);
  return 0;
}
