// The workbench's numbered messages and the message bar line sink. The
// windowless parts show and print through one sink, which the program points
// at its message boxes and message bar and the tests at a recorder.
#pragma once
#include <qz/QzBaseLib.h>

// The caption of every workbench message box (the profile name).
#define WQB_PROFILE_NAME L"WQB320U"

// Where messages go. The program's sink shows boxes and writes the message
// bar; a sink without a main window prints nowhere.
class WqbMessageSink {
 public:
  virtual ~WqbMessageSink() {}
  // A message box with an OK button, captioned WQB_PROFILE_NAME.
  virtual void ShowBox(const wchar_t* text) = 0;
  // One line into the message bar (nothing when there is none).
  virtual void PrintLine(const wchar_t* text) = 0;
};

// The sink in use; null restores the default (message boxes, no bar).
void WqbSetMessageSink(WqbMessageSink* sink);
WqbMessageSink* WqbGetMessageSink();

// The message text of a string-table id with %1 replaced by arg; empty for
// an unknown id.
Qz_WString WqbMessageText(int id, const wchar_t* arg);

// Shows message id with its argument (OK button).
void ShowMessageBox(int id, const wchar_t* arg);
// Shows a plain text (OK button).
void ShowPlainMessage(const wchar_t* text);
// One line into the message bar; no time stamp or prefix.
void PrintMessage(const wchar_t* text);
