// The options text of a pop-up or modal form window: comma-separated
// name=value items (names without regard to case, values may be quoted).
#pragma once

#include <string>

struct PopupOptions {
  int closeFlag = 1;
  int modal = 1;
  int titleBar = 1;
  int statusBar = 0;
  int winLevel = 0;  // 1 top, 2 topmost, -2 bottom, -1 not topmost
  int border = 1;
  int autoSize = 1;
  int resize = 0;
  int session = 0;
  int scroll = 0;
  int taskBar = 0;
  int noMove = 0;
  int width = -1;  // client size; -1 not given
  int height = -1;
  std::wstring startXml;
};

// "FALSE" and "0" (any case) give 0, any other value 1.
int PopupBoolean(const std::wstring& value);
// Applies one option; unknown names change nothing.
void ApplyPopupOption(const std::wstring& name, const std::wstring& value, PopupOptions& options);
// Reads the whole text. A text of a single item is in addition read as a
// variable list ("name=value" items separated by blanks) whose variables
// are applied as options.
void ReadPopupOptions(const std::wstring& text, PopupOptions& options);
