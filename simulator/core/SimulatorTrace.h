// The trace channel to the designer: a text goes to the "-Q" window as
// WM_COPYDATA records of 4628 bytes (SimulatorTraceRecord), 103 for each full
// part of 2048 characters and 102 for the last or only part.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

enum { TraceCopyDataEnd = 102, TraceCopyDataPart = 103 };

// SimulatorTraceRecord: pid u32 @0, title byte count u32 @4, 260 title units
// @8, text byte count u32 @528, 2048 text units @532; zero-filled.
struct SimulatorTraceLayout {
  enum : DWORD {
    kBytes = 4628,
    kTitleCountAt = 4,
    kTitleAt = 8,
    kTitleChars = 260,
    kTextCountAt = 528,
    kTextAt = 532,
    kPartChars = 2048
  };
};

struct SimulatorTraceRecord {
  ULONG_PTR code = TraceCopyDataEnd;  // 102 or 103
  std::vector<BYTE> bytes;            // always SimulatorTraceLayout::kBytes
};

// The records of one text in the order they are sent; none for an empty text.
std::vector<SimulatorTraceRecord> SimulatorTraceRecords(DWORD pid, const std::wstring& title,
                                                         const std::wstring& text);

// The record that ends a text cut short: 102 with an empty text field.
SimulatorTraceRecord SimulatorTraceClosingRecord(DWORD pid, const std::wstring& title);

// How long one record may wait for a hung receiver.
const UINT kTraceSendTimeoutMs = 5000;

// What the sender keeps between texts: a text it cut short that the
// receiver may still hold open.
struct SimulatorTraceState {
  bool open = false;
};

// Sends the records of text to target, from sender (the frame: the designer
// takes trace only from windows of the processes it started). Nothing is
// sent unless target is a window; a record the receiver does not take in
// time ends the text there: the receiver, which holds the parts it took, is
// sent the closing record at once, or before the next text when that is not
// taken either, so that the rest is never joined to another text. Answers
// the count of the text's records taken.
int SimulatorSendTrace(HWND target, HWND sender, const std::wstring& title, const std::wstring& text,
                       SimulatorTraceState* state = nullptr, UINT timeoutMs = kTraceSendTimeoutMs);

// The runtime's error as trace text: the code as "0x%X" looked up in the
// application's message table (Code, Msg; codes compared without regard to
// case); the runtime's own text when no row gives a message.
std::wstring SimulatorErrorText(long code, const std::wstring& text,
                                const std::vector<std::pair<std::wstring, std::wstring>>& table);
