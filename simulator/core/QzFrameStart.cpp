/*
 * Turns the frame's start attributes into options and does small sums for the start image and
 * dialog style.
 */
#include "QzFrameStart.h"

#include "QzStartRecords.h"

QzFrameStartOptions QzReadFrameStartOptions(const QzFrameAttributeReader& attribute,
                                            const QzFrameColourReader& colour) {
  QzFrameStartOptions o;
  o.HideFrame = QzIsTrueText(attribute(L"HideFrame"));
  const std::wstring background = attribute(L"BKColor");
  if (!background.empty()) o.BKColor = colour(background);
  // Stays on unless the text says false, whereas HideFrame needs a text that says true.
  o.Border = !QzIsFalseText(attribute(L"Border"));
  o.SessionURL = attribute(L"SessionURL");
  return o;
}

std::wstring QzSessionDialogStyle(const std::wstring& style) {
  if (style.empty()) return L"session=false";
  // The separator follows the style's own: "a" gives "a session=false", "a,b" gives
  // "a,b,session=false".
  const bool oneItem = style.find(L',') == std::wstring::npos;
  return style + (oneItem ? L" " : L",") + L"session=false";
}

POINT QzStartImagePlace(SIZE image, SIZE screen) {
  POINT at = {0, 0};
  // An image larger than the screen stays at 0, keeping its top left visible.
  if (screen.cx > image.cx) at.x = (screen.cx - image.cx) / 2;
  if (screen.cy > image.cy) at.y = (screen.cy - image.cy) / 2;
  return at;
}

// An inch is 2540 himetric; adding half of that rounds sizes from 0 up to the nearest pixel, so
// 1000 at 96 per inch gives 38.
long QzHimetricToPixels(long himetric, int pixelsPerInch) { return (himetric * pixelsPerInch + 1270) / 2540; }
