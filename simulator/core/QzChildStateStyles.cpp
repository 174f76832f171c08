/*
 * Works out frame style bits to clear and to set as a pair, which QzApplyStyleChange then puts on
 * a plain style value; no window is touched here.
 */
#include "QzChildStateStyles.h"

QzChildStyleChange QzChildRestoredStyles(const QzChildFrameWish& wish) {
  QzChildStyleChange c;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so no earlier border survives.
  c.remove = WS_CAPTION | WS_THICKFRAME;
  if (wish.titleBar && wish.border) c.add = WS_CAPTION;
  else if (!wish.titleBar && wish.border) c.add = WS_BORDER;
  else if (wish.titleBar) c.add = WS_DLGFRAME;  // as opened: the caption without its border
  if (wish.maySize) c.add |= WS_THICKFRAME;
  return c;
}

QzChildStyleChange QzChildMaximisedStyles() {
  QzChildStyleChange c;
  c.remove = WS_CAPTION | WS_THICKFRAME;
  return c;
}

DWORD QzApplyStyleChange(DWORD style, const QzChildStyleChange& change) {
  return (style & ~change.remove) | change.add;
}
