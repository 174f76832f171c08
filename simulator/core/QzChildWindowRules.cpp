#include "QzChildWindowRules.h"

#include <algorithm>

const wchar_t kQzWantsCtrlTabProp[] = L"Tab";

namespace {
bool IsCtrlKeyOfTheFrame(UINT key) {
  return key == VK_TAB || key == VK_F3 || key == VK_F4 || key == VK_F5 || key == VK_F6;
}
}  // namespace

QzChildKeyRoute QzChildKeyRouteOf(const QzChildKey& k) {
  if (k.message == WM_SYSKEYDOWN && k.key == VK_F4 && k.leftAlt) return QzChildKeyRoute::KillFocusThenEnclosing;
  if (k.message == WM_SYSKEYDOWN || k.message == WM_SYSKEYUP) return QzChildKeyRoute::Enclosing;
  if (k.message == WM_KEYDOWN && k.leftCtrl && IsCtrlKeyOfTheFrame(k.key) && !k.targetWantsTab)
    return QzChildKeyRoute::Enclosing;
  return QzChildKeyRoute::EnclosingThenControl;
}

bool QzChildHidesFrame(const QzChildFrame& f) {
  return (f.caption && !f.titleBar && !f.maximised) || (f.maximised && !f.thickFrame);
}

RECT QzChildClientArea(const RECT& window, const RECT& defaultClient, const QzChildFrame& f, int captionHeight,
                       SIZE frame) {
  RECT r = defaultClient;
  if (f.caption && !f.titleBar && !f.maximised) r.top -= captionHeight;
  if (f.maximised && !f.thickFrame) {
    r.left -= frame.cx, r.right += frame.cx;
    r.top -= frame.cy, r.bottom += frame.cy;
  }
  r.left = std::max(r.left, window.left), r.top = std::max(r.top, window.top);
  r.right = std::min(r.right, window.right), r.bottom = std::min(r.bottom, window.bottom);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}
