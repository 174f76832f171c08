// What a host or a test sees of the runtime controls (VelquinX320U.ocx)
// beyond their dispatch ids (QzRuntimeDispids.h) and class ids
// (QzRuntimeIds.h): the call log and the test channel.
//
// Call log: with QZ_RUNTIME_LOG naming a file, every member call, property
// put and get and every event fired is appended as one line: the control
// ("P", or "X#<n>" with n counted from 1000 in the order the X controls are
// made), then "M<id>(<args>)", "PUT<id>(<value>)", "GET<id>()" or
// "E<id>(<args>)", each value typed as "s:", "i:", "b:", "o:..." or "v:..."
// ("o:elem:<name>" a definition element, "o:form:<id>" a form,
// "o:image:<id>" an image object, "a:[...]" an array). A call's line is
// written when it returns, after the lines of the events it fired; with a
// result it ends in " -> <value>", a failed call in " failed <HRESULT>
// <reason>". An event's out arguments show as "out", and the line ends in
// " => <their final values>".
//
// Test channel: while the call log is on (QZ_RUNTIME_LOG set when the first
// control is made), each process that holds a control has a hidden window
// titled QZ_RUNTIME_CHANNEL_TITLE + its process id; without the log there is
// no channel. A WM_COPYDATA with
// dwData QZ_RUNTIME_CHANNEL_DATA and the UTF-16 text
//   fire P <dispid> <arg>...      or     fire X#<n> <dispid> <arg>...
// fires that event with the arguments in ("i:12", "s:text", "s:\"two words\"",
// "b:1", "o:form", "o:elem:<name>"); the control makes the out arguments
// itself (0, FALSE, empty) and logs their final values. The message answers
// 1 when the event was fired, 0 for an unknown control or event or
// arguments that do not fit its signature.
//
// With the call log on and QZ_RUNTIME_START_LATER=1 as well, the P
// control's start (method 11) answers FALSE, as the runtime does while its
// load has not finished, although the application is there; the load's
// reports (events 6 and 14) do not come of themselves: the test fires them.
#pragma once

#include <windows.h>

#define QZ_RUNTIME_CHANNEL_TITLE L"QzRuntimeStandIn:"
#define QZ_RUNTIME_CHANNEL_DATA 0x5154

// Sends one channel command to the controls of process pid; answers the
// message's result (0 when the process has no channel window).
inline LRESULT QzRuntimeSendCommand(DWORD pid, const wchar_t* command, DWORD timeoutMs = 5000) {
  wchar_t title[64];
  wsprintfW(title, L"%s%lu", QZ_RUNTIME_CHANNEL_TITLE, pid);
  HWND channel = FindWindowW(nullptr, title);
  if (!channel) return 0;
  COPYDATASTRUCT cd{QZ_RUNTIME_CHANNEL_DATA, (DWORD)(lstrlenW(command) * sizeof(wchar_t)), (void*)command};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(channel, WM_COPYDATA, 0, (LPARAM)&cd, SMTO_ABORTIFHUNG, timeoutMs, &answer)) return 0;
  return (LRESULT)answer;
}
