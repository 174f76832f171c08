// The property bar of the tests that drive it: in a captioned pop-up window
// of its own that it fills.
#pragma once

#include "NxdBarProperty.h"

namespace fdtest {

// Makes the owner at (x, y) with the size and the bar filling it; false
// when either window could not be made.
inline bool MakeBarWindow(CWnd& owner, CBarProperty& bar, LPCWSTR caption, int x, int y, int width, int height)
{
  if (!owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), caption,
                      WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, nullptr, nullptr))
    return false;
  if (!bar.CreateBar(&owner)) return false;
  CRect client;
  owner.GetClientRect(client);
  bar.MoveWindow(client);
  bar.ShowWindow(SW_SHOW);
  return true;
}

}  // namespace fdtest
