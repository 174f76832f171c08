// Button tool tips and icons of the dialogs (see NxdDialogTips.h).
#include "NxdDialogTips.h"

#include <mfclayer.h>
#include <commctrl.h>

HWND NxdAddButtonTips(HWND dialog, const NxdButtonTip* tips, int count) {
  HWND window = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                  AfxGetInstanceHandle(), nullptr);
  if (!window) return nullptr;
  for (int i = 0; i < count; ++i) {
    TTTOOLINFOW tool = {sizeof(tool)};
    // With TTF_IDISHWND the uId is a window handle, and TTF_SUBCLASS lets the tool-tip window
    // watch the button's mouse messages itself, so the dialog has none to relay.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = (UINT_PTR)::GetDlgItem(dialog, tips[i].id);
    tool.lpszText = const_cast<LPWSTR>(tips[i].text);
    // An id without a control in this dialog gives 0 and is skipped.
    if (tool.uId) ::SendMessageW(window, TTM_ADDTOOLW, 0, (LPARAM)&tool);
  }
  return window;
}

void NxdSetButtonIcon(HWND dialog, UINT id, HICON icon) {
  HWND button = ::GetDlgItem(dialog, id);
  if (!button || !icon) return;
  // The button needs the BS_ICON style to show an icon, so the style is set before the image.
  LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
  ::SetWindowLongPtrW(button, GWL_STYLE, (style & ~(LONG_PTR)BS_BITMAP) | BS_ICON);
  ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
}
