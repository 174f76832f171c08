// The copy-data records: trace parts joined per sender and capped, the
// migration-report request, and records that do not fit their byte count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NxdCopyData.h"

namespace {

// Lays out the record by hand: process id at 0, title bytes at 4, 260 title characters at 8, text
// bytes at 528 (8 + 2 * 260) and up to 2048 text characters at 532. The zero fill terminates
// shorter texts.
std::vector<BYTE> TraceRecord(DWORD pid, const std::wstring& title, const std::wstring& part) {
  std::vector<BYTE> r(kTraceRecordBytes, 0);
  memcpy(&r[0], &pid, 4);
  // Counts the whole title even when only 260 characters are copied: 300 characters give 602, more
  // than the field's 520 bytes, which tests the receiver's own limit.
  DWORD titleBytes = static_cast<DWORD>(2 * title.size() + 2);
  memcpy(&r[4], &titleBytes, 4);
  memcpy(&r[8], title.data(), std::min<size_t>(title.size(), 260) * 2);
  // A full part has no room for a terminator and counts 4096 bytes; a shorter one includes it, so
  // "hello" counts 12.
  DWORD textBytes = part.size() >= 2048 ? 4096 : static_cast<DWORD>(2 * part.size() + 2);
  memcpy(&r[528], &textBytes, 4);
  memcpy(&r[532], part.data(), std::min<size_t>(part.size(), 2048) * 2);
  return r;
}

// Sends text as the simulator does: full parts as 103, the rest as 102.
std::vector<NxdCopyDataAction> SendTrace(NxdCopyDataReceiver& rx, DWORD pid, const std::wstring& title,
                                         const std::wstring& text) {
  std::vector<NxdCopyDataAction> actions;
  size_t at = 0;
  // Runs at least once, so an empty text still sends its closing record. A text of exactly 2048
  // characters goes out as a single closing record.
  do {
    std::wstring part = text.substr(at, 2048);
    at += part.size();
    const bool last = at >= text.size();
    std::vector<BYTE> r = TraceRecord(pid, title, part);
    actions.push_back(
        rx.Receive(last ? kTraceCopyDataEnd : kTraceCopyDataPart, r.data(), kTraceRecordBytes, L"", pid));
  } while (at < text.size());
  return actions;
}

// Builds a request in narrow characters: project length at 0, path at 4, report length at 264,
// report at 268. The default ~0u means the real length; another value puts a false length into an
// otherwise good record.
std::vector<BYTE> OpenRequest(const std::string& project, const std::string& report, DWORD projectLen = ~0u,
                              DWORD reportLen = ~0u) {
  std::vector<BYTE> r(kOpenProjectHeadBytes + report.size() + 1, 0);
  DWORD a = projectLen == ~0u ? static_cast<DWORD>(project.size()) : projectLen;
  DWORD b = reportLen == ~0u ? static_cast<DWORD>(report.size()) : reportLen;
  memcpy(&r[0], &a, 4);
  memcpy(&r[4], project.data(), std::min<size_t>(project.size(), 260));
  memcpy(&r[264], &b, 4);
  memcpy(&r[268], report.data(), report.size());
  return r;
}

// The letters repeat every 26 characters, which does not divide 2048: a second part starts at 'u'
// when the first starts at 'a', so swapped or lost parts show up in a comparison.
std::wstring Text(size_t n, wchar_t seed) {
  std::wstring s;
  for (size_t i = 0; i < n; ++i) s += static_cast<wchar_t>(seed + i % 26);
  return s;
}

}  // namespace

TEST(CopyData, TraceIsJoinedAndPrintedOnce) {
  NxdCopyDataReceiver rx;
  // 5000 characters make parts of 2048, 2048 and 904: two that only collect and a third that
  // prints.
  const std::wstring text = Text(5000, L'a');
  std::vector<NxdCopyDataAction> actions = SendTrace(rx, 1234, L"Demo", text);
  ASSERT_EQ(3u, actions.size());
  EXPECT_EQ(NxdCopyDataAction::kNone, actions[0].kind);
  EXPECT_EQ(NxdCopyDataAction::kNone, actions[1].kind);
  EXPECT_EQ(NxdCopyDataAction::kPrintTrace, actions[2].kind);
  EXPECT_EQ(L"Demo (1234): " + text, actions[2].text);
  // Printing has to release the sender's stored text, or the next trace would begin with the old
  // one.
  EXPECT_EQ(0u, rx.PendingSenders());
  // A 102 alone prints at once.
  std::vector<BYTE> one = TraceRecord(7, L"K", L"hello");
  NxdCopyDataAction a = rx.Receive(kTraceCopyDataEnd, one.data(), kTraceRecordBytes, L"", 7);
  EXPECT_EQ(L"K (7): hello", a.text);
}

// The parts of two senders arrive interleaved, so a single shared buffer would mix them.
TEST(CopyData, SendersKeepTheirOwnPartsAndTheTextIsCapped) {
  NxdCopyDataReceiver rx;
  std::vector<BYTE> a1 = TraceRecord(1, L"A", Text(2048, L'a')), b1 = TraceRecord(2, L"B", Text(2048, L'A'));
  rx.Receive(kTraceCopyDataPart, a1.data(), kTraceRecordBytes, L"", 1);
  rx.Receive(kTraceCopyDataPart, b1.data(), kTraceRecordBytes, L"", 2);
  std::vector<BYTE> a2 = TraceRecord(1, L"A", L"end");
  NxdCopyDataAction printed = rx.Receive(kTraceCopyDataEnd, a2.data(), kTraceRecordBytes, L"", 1);
  EXPECT_EQ(L"A (1): " + Text(2048, L'a') + L"end", printed.text);
  // Only sender 1 has ended; sender 2 still waits with its first part.
  EXPECT_EQ(1u, rx.PendingSenders());
  // One sender's endless parts stop growing at the cap.
  for (int i = 0; i < 600; ++i) rx.Receive(kTraceCopyDataPart, b1.data(), kTraceRecordBytes, L"", 2);
  std::vector<BYTE> b2 = TraceRecord(2, L"B", L"x");
  printed = rx.Receive(kTraceCopyDataEnd, b2.data(), kTraceRecordBytes, L"", 2);
  // The cap covers the joined text alone; the seven characters of "B (2): " come on top.
  EXPECT_EQ(std::wstring(L"B (2): ").size() + NxdCopyDataReceiver::kPendingCharsCap, printed.text.size());
  // Beyond the most senders, the oldest pending text is dropped.
  for (DWORD pid = 100; pid < 100 + NxdCopyDataReceiver::kPendingSendersCap + 1; ++pid) {
    std::vector<BYTE> r = TraceRecord(pid, L"S", L"p");
    rx.Receive(kTraceCopyDataPart, r.data(), kTraceRecordBytes, L"", pid);
  }
  EXPECT_EQ(static_cast<size_t>(NxdCopyDataReceiver::kPendingSendersCap), rx.PendingSenders());
  std::vector<BYTE> first = TraceRecord(100, L"S", L"q");
  // Prints "q" and not "pq", which shows that the part stored for 100 is gone.
  EXPECT_EQ(L"S (100): q", rx.Receive(kTraceCopyDataEnd, first.data(), kTraceRecordBytes, L"", 100).text);
}

// The process id inside a record is the sender's own word: parts are kept
// and shown by the sender the frame verified, so one simulator cannot add
// to, end or take over another one's pending text by naming its id.
TEST(CopyData, PartsAreKeptByTheVerifiedSenderNotTheRecordsId) {
  NxdCopyDataReceiver rx;
  // Both records claim id 10, but the second is delivered with 20 as its verified sender.
  std::vector<BYTE> mine = TraceRecord(10, L"A", L"first "), forged = TraceRecord(10, L"B", L"forged");
  EXPECT_EQ(NxdCopyDataAction::kNone, rx.Receive(kTraceCopyDataPart, mine.data(), kTraceRecordBytes, L"", 10).kind);
  NxdCopyDataAction other = rx.Receive(kTraceCopyDataEnd, forged.data(), kTraceRecordBytes, L"", 20);
  EXPECT_EQ(L"B (20): forged", other.text) << "the other sender's text alone, under its own id";
  std::vector<BYTE> end = TraceRecord(10, L"A", L"last");
  // The forged closing record has neither ended the text of sender 10 nor added to it.
  EXPECT_EQ(L"A (10): first last", rx.Receive(kTraceCopyDataEnd, end.data(), kTraceRecordBytes, L"", 10).text);
  // A record that claims another id is still its sender's.
  std::vector<BYTE> claims = TraceRecord(99, L"C", L"mine");
  EXPECT_EQ(L"C (30): mine", rx.Receive(kTraceCopyDataEnd, claims.data(), kTraceRecordBytes, L"", 30).text);
  // Without a verified sender, nothing is kept or shown.
  EXPECT_EQ(NxdCopyDataAction::kNone, rx.Receive(kTraceCopyDataEnd, claims.data(), kTraceRecordBytes, L"", 0).kind);
  EXPECT_EQ(0u, rx.PendingSenders());
}

TEST(CopyData, RecordsThatDoNotFitAreIgnored) {
  NxdCopyDataReceiver rx;
  std::vector<BYTE> r = TraceRecord(1, L"A", L"text");
  // One byte short, no data and an unknown message number: each is refused by itself, with the
  // other arguments good.
  EXPECT_EQ(NxdCopyDataAction::kNone, rx.Receive(kTraceCopyDataEnd, r.data(), kTraceRecordBytes - 1, L"", 1).kind);
  EXPECT_EQ(NxdCopyDataAction::kNone, rx.Receive(kTraceCopyDataEnd, nullptr, kTraceRecordBytes, L"", 1).kind);
  EXPECT_EQ(NxdCopyDataAction::kNone, rx.Receive(104, r.data(), kTraceRecordBytes, L"", 1).kind);
  // A title and a part that fill their fields have no terminator: read to the field's end.
  std::vector<BYTE> full = TraceRecord(3, std::wstring(300, L't'), Text(2048, L'a'));
  NxdCopyDataAction a = rx.Receive(kTraceCopyDataEnd, full.data(), kTraceRecordBytes, L"", 3);
  // The title is cut to its 260 characters although its length field says 602 bytes.
  EXPECT_EQ(std::wstring(260, L't') + L" (3): " + Text(2048, L'a'), a.text);
}

TEST(CopyData, OpenProjectRequestListsTheReport) {
  NxdCopyDataReceiver rx;
  const std::wstring open = L"C:\\Projects\\Demo\\Start.xml";
  // Differs from the open project's path only in case, and must still match.
  std::vector<BYTE> r = OpenRequest("c:\\projects\\DEMO\\start.XML", "C:\\Reports\\migration.xml");
  // The final 0 means no verified sender: that silences a trace, but not this request.
  NxdCopyDataAction a = rx.Receive(kCopyDataOpenProjectFile, r.data(), static_cast<DWORD>(r.size()), open, 0);
  EXPECT_EQ(NxdCopyDataAction::kListReport, a.kind);
  EXPECT_EQ(L"C:\\Reports\\migration.xml", a.text);
  // Each row spoils one thing in a good request, so a failure points at a single check. 261 is one
  // more than the path field holds, and 500 reaches far beyond the 8 characters of the report's
  // name.
  struct {
    const char* what;
    std::vector<BYTE> record;
    // 0 stands for the record's full size, filled in by the loop.
    DWORD size;
    std::wstring open;
  } ignored[] = {
      {"no project open", r, static_cast<DWORD>(r.size()), L""},
      {"another project", OpenRequest("C:\\Other\\Start.xml", "C:\\r.xml"), 0, open},
      {"empty report", OpenRequest("C:\\Projects\\Demo\\Start.xml", ""), 0, open},
      {"path length over 260", OpenRequest("C:\\Projects\\Demo\\Start.xml", "C:\\r.xml", 261), 0, open},
      {"report beyond the data", OpenRequest("C:\\Projects\\Demo\\Start.xml", "C:\\r.xml", ~0u, 500), 0, open},
      {"shorter than its head", r, kOpenProjectHeadBytes - 1, open},
  };
  for (auto& c : ignored) {
    SCOPED_TRACE(c.what);
    DWORD size = c.size ? c.size : static_cast<DWORD>(c.record.size());
    EXPECT_EQ(NxdCopyDataAction::kNone, rx.Receive(kCopyDataOpenProjectFile, c.record.data(), size, c.open, 0).kind);
  }
}
