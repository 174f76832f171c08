// What the application's frame object asks of the frame's start: a hidden
// frame, the client view's background colour, its border, and the session
// URL run when no AutoStart form opened.
#pragma once
#include <functional>
#include <string>

#include <windows.h>

struct QzFrameStartOptions {
  bool HideFrame = false;   // HideFrame true: the start step leaves the frame hidden
  long BKColor = -1;        // the client view's background; -1 the system's
  bool Border = true;       // Border false: one form alone has no client edge
  std::wstring SessionURL;  // a script, an expression, a call or a session dialog form
};

// An attribute of the frame object by name ("" when absent).
typedef std::function<std::wstring(const wchar_t*)> QzFrameAttributeReader;
// A colour text as the platform reads it.
typedef std::function<long(const std::wstring&)> QzFrameColourReader;

QzFrameStartOptions QzReadFrameStartOptions(const QzFrameAttributeReader& attribute,
                                            const QzFrameColourReader& colour);

// The option text of the session dialog: the frame object's
// SessionOpenStyle, then "session=false" after a blank when the style is
// one item, else after a comma.
std::wstring QzSessionDialogStyle(const std::wstring& sessionOpenStyle);

// The start image's place: centred on a screen larger than it, else at 0.
POINT QzStartImagePlace(SIZE image, SIZE screen);
// A picture's HIMETRIC extent in pixels at the given resolution.
long QzHimetricToPixels(long himetric, int pixelsPerInch);
