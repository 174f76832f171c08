// The copy-data receiver's record checks.
#include "NxdCopyData.h"
#include "NxdNames.h"

#include <algorithm>
#include <cstring>

namespace {

// Copied byte by byte, since a field inside a record need not be aligned for a DWORD.
DWORD ReadDword(const BYTE* at) {
  DWORD v;
  memcpy(&v, at, sizeof v);
  return v;
}

// UTF-16 units up to the terminator or max units.
std::wstring Units(const BYTE* at, size_t max) {
  std::wstring s;
  for (size_t i = 0; i < max; ++i) {
    wchar_t c;
    memcpy(&c, at + i * sizeof(wchar_t), sizeof c);
    if (!c) break;
    s += c;
  }
  return s;
}

// ANSI bytes up to the terminator or n bytes.
std::wstring Ansi(const BYTE* at, size_t n) {
  const char* text = reinterpret_cast<const char*>(at);
  // strnlen keeps a field without a terminator from being read past n. As the length passed on
  // leaves the terminator out, chars is exactly the size of the result.
  size_t len = strnlen(text, n);
  if (!len) return L"";
  int chars = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(len), nullptr, 0);
  std::wstring s(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
  if (chars > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(len), &s[0], chars);
  return s;
}

}  // namespace

NxdCopyDataReceiver::~NxdCopyDataReceiver() {
  for (HANDLE process : m_senders) ::CloseHandle(process);
}

void NxdCopyDataReceiver::DropEndedSenders() {
  // Counting down keeps an erase from shifting entries not yet looked at.
  for (size_t i = m_senders.size(); i-- > 0;) {
    // A zero wait only polls: WAIT_TIMEOUT means the process still runs, and any other answer, a
    // failed wait included, drops the handle.
    if (::WaitForSingleObject(m_senders[i], 0) == WAIT_TIMEOUT) continue;
    ::CloseHandle(m_senders[i]);
    m_senders.erase(m_senders.begin() + i);
  }
}

void NxdCopyDataReceiver::AddSenderProcess(HANDLE process) {
  DropEndedSenders();
  if (process) m_senders.push_back(process);
}

DWORD NxdCopyDataReceiver::StartedSenderOf(HWND sender) {
  DWORD owner = 0;
  if (!sender || !::GetWindowThreadProcessId(sender, &owner) || !owner) return 0;
  DropEndedSenders();
  for (HANDLE process : m_senders)
    if (::GetProcessId(process) == owner) return owner;
  return 0;
}

NxdCopyDataAction NxdCopyDataReceiver::Receive(ULONG_PTR code, const void* data, DWORD size,
                                               const std::wstring& openStartXml, DWORD senderPid) {
  NxdCopyDataAction none;
  if (!data) return none;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (code == kTraceCopyDataEnd || code == kTraceCopyDataPart)
    return size >= kTraceRecordBytes && senderPid ? ReceiveTrace(code, bytes, senderPid) : none;
  // The size test must come before the reads and the subtraction below: with fewer than 4 + 260 +
  // 4 = 268 bytes the second length at offset 264 could lie outside the data, and size - 268 would
  // wrap round.
  if (code != kCopyDataOpenProjectFile || size < kOpenProjectHeadBytes || openStartXml.empty()) return none;
  DWORD projectBytes = ReadDword(bytes), reportBytes = ReadDword(bytes + 264);
  if (projectBytes > 260 || reportBytes > size - kOpenProjectHeadBytes) return none;
  std::wstring project = Ansi(bytes + 4, projectBytes), report = Ansi(bytes + kOpenProjectHeadBytes, reportBytes);
  if (project.empty() || report.empty() ||
      !NameEqualsNoCase(project, openStartXml))
    return none;
  NxdCopyDataAction list;
  list.kind = NxdCopyDataAction::kListReport;
  list.text = report;
  return list;
}

NxdCopyDataAction NxdCopyDataReceiver::ReceiveTrace(ULONG_PTR code, const BYTE* data, DWORD pid) {
  // The record's own process id (its first four bytes) is what the sender
  // says it is; the parts are kept by the sender the frame verified.
  const std::wstring title = Units(data + 8, kTraceTitleChars);
  // The title's 520 bytes run from 8 to 528 and a 4-byte count follows, so the text starts at 532
  // and ends at 532 + 4096 = 4628. Neither byte count is used; a terminator or the field's end
  // stops the copy.
  const std::wstring part = Units(data + 532, kTracePartChars);
  auto found = m_pending.find(pid);
  if (found == m_pending.end()) {
    if (m_pending.size() >= kPendingSendersCap) {
      // m_pending and m_order hold the same ids, so an entry leaves both together.
      m_pending.erase(m_order.front());
      m_order.pop_front();
    }
    found = m_pending.emplace(pid, std::wstring()).first;
    m_order.push_back(pid);
  }
  std::wstring& pending = found->second;
  // Only the room left is filled and the rest of the part is dropped: with 1,048,000 units
  // pending, 576 more fit. The inner min keeps the subtraction from going below zero.
  pending.append(part, 0, std::min(part.size(), kPendingCharsCap - std::min<size_t>(pending.size(), kPendingCharsCap)));
  NxdCopyDataAction action;
  if (code != kTraceCopyDataEnd) return action;
  action.kind = NxdCopyDataAction::kPrintTrace;
  action.text = title + L" (" + std::to_wstring(static_cast<int>(pid)) + L"): " + pending;
  // Erased only after the text is built, because pending refers into this entry.
  m_pending.erase(found);
  m_order.erase(std::find(m_order.begin(), m_order.end(), pid));
  return action;
}
