/*
 * Cuts a text into fixed-size records, sends them one by one with WM_COPYDATA, and turns error
 * codes into message texts. SimulatorSendTrace builds all records first, then closes any text left
 * open earlier, then sends until one fails. The caller's SimulatorTraceState carries an unfinished
 * close over to the next call, so the same state must be passed each time for one receiver.
 */
#include "SimulatorTrace.h"

#include <cstring>
#include <cwchar>

namespace {

void PutDword(std::vector<BYTE>& bytes, DWORD at, DWORD value) { memcpy(&bytes[at], &value, sizeof value); }

void PutUnits(std::vector<BYTE>& bytes, DWORD at, const wchar_t* text, size_t count) {
  if (count) memcpy(&bytes[at], text, count * sizeof(wchar_t));
}

// Copies the head, so one head with process id and title serves all records of a text.
SimulatorTraceRecord Record(const std::vector<BYTE>& head, ULONG_PTR code, const wchar_t* part, size_t chars,
                            DWORD countBytes) {
  SimulatorTraceRecord r;
  r.code = code;
  r.bytes = head;
  PutDword(r.bytes, SimulatorTraceLayout::kTextCountAt, countBytes);
  PutUnits(r.bytes, SimulatorTraceLayout::kTextAt, part, chars);
  return r;
}

std::vector<BYTE> Head(DWORD pid, const std::wstring& title) {
  typedef SimulatorTraceLayout L;
  std::vector<BYTE> head(L::kBytes, 0);
  PutDword(head, 0, pid);
  PutDword(head, L::kTitleCountAt, (DWORD)(2 * title.size() + 2));
  // The limit keeps a long title out of the text count: 8 + 2 * 260 = 528.
  PutUnits(head, L::kTitleAt, title.c_str(), title.size() < L::kTitleChars ? title.size() : L::kTitleChars);
  return head;
}

}  // namespace

std::vector<SimulatorTraceRecord> SimulatorTraceRecords(DWORD pid, const std::wstring& title,
                                                         const std::wstring& text) {
  std::vector<SimulatorTraceRecord> records;
  if (text.empty()) return records;
  typedef SimulatorTraceLayout L;
  const std::vector<BYTE> head = Head(pid, title);
  // 5000 characters make 2 full parts and a last record of 904 with a byte count of 1810. 4096
  // characters make 2 full parts and an empty end record, so the final record is always code 102.
  const size_t full = text.size() > L::kPartChars ? text.size() / L::kPartChars : 0;
  for (size_t k = 0; k < full; ++k)
    records.push_back(Record(head, TraceCopyDataPart, text.c_str() + k * L::kPartChars, L::kPartChars,
                             2 * L::kPartChars));
  const size_t rest = text.size() - full * L::kPartChars;
  records.push_back(Record(head, TraceCopyDataEnd, text.c_str() + full * L::kPartChars, rest, (DWORD)(2 * rest + 2)));
  return records;
}

SimulatorTraceRecord SimulatorTraceClosingRecord(DWORD pid, const std::wstring& title) {
  return Record(Head(pid, title), TraceCopyDataEnd, L"", 0, 2);
}

namespace {

bool SendRecord(HWND target, HWND sender, SimulatorTraceRecord& r, UINT timeoutMs) {
  // The structure points into r.bytes without copying, so the record must outlive the call.
  COPYDATASTRUCT cds = {r.code, (DWORD)r.bytes.size(), r.bytes.data()};
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutW(target, WM_COPYDATA, (WPARAM)sender, (LPARAM)&cds, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               timeoutMs, &answer) != 0;
}

}  // namespace

int SimulatorSendTrace(HWND target, HWND sender, const std::wstring& title, const std::wstring& text,
                       SimulatorTraceState* state, UINT timeoutMs) {
  if (!target || !::IsWindow(target)) return 0;
  const DWORD pid = ::GetCurrentProcessId();
  std::vector<SimulatorTraceRecord> records = SimulatorTraceRecords(pid, title, text);
  if (records.empty()) return 0;
  SimulatorTraceRecord closing = SimulatorTraceClosingRecord(pid, title);
  if (state && state->open) {
    // If the closing record fails again, nothing of the new text is sent and the state stays open.
    if (!SendRecord(target, sender, closing, timeoutMs)) return 0;
    state->open = false;
  }
  int taken = 0;
  for (SimulatorTraceRecord& r : records) {
    if (!SendRecord(target, sender, r, timeoutMs)) break;
    ++taken;
  }
  // With no record taken the receiver holds nothing, so no closing record is needed.
  if (taken > 0 && taken < (int)records.size() && !SendRecord(target, sender, closing, timeoutMs) && state)
    state->open = true;
  return taken;
}

std::wstring SimulatorErrorText(long code, const std::wstring& text,
                                const std::vector<std::pair<std::wstring, std::wstring>>& table) {
  wchar_t formatted[16];
  // No leading zeros are added: code 5 is looked up as "0x5", while a negative code gives eight
  // digits.
  swprintf(formatted, 16, L"0x%X", (unsigned long)code);
  for (const auto& row : table) {
    if (_wcsicmp(row.first.c_str(), formatted) != 0) continue;
    if (!row.second.empty()) return row.second;
    // The first row with the code decides; if its message is empty, later rows with the same code
    // are not tried.
    break;
  }
  return text;
}
