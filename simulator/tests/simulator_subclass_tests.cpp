// Hooks on a real window's messages: their order, their removal and the
// window procedure they leave behind.
#include <gtest/gtest.h>
#include <mfclayer.h>

#include <string>
#include <vector>

#include "CSubclassWnd.h"

namespace {

// Shared log: hooks and the window procedure append here in the order they run. Tests that compare
// it clear it just before the action they measure, because entries otherwise carry over from
// earlier messages and tests.
std::vector<std::string> g_seen;

// WM_APP is answered with 7, which differs from a swallowing hook's 1, so the result of
// SendMessageW tells who answered. WM_NCDESTROY is logged but still goes on to DefWindowProcW.
LRESULT CALLBACK PlainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) g_seen.push_back("window");
  if (msg == WM_NCDESTROY) g_seen.push_back("window ncdestroy");
  return msg == WM_APP ? 7 : DefWindowProcW(w, msg, wp, lp);
}

// Every test calls this, so from the second call in one process RegisterClassW fails because the
// class already exists. That result is ignored on purpose: the earlier registration still serves
// CreateWindowW.
HWND MakeWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SimulatorSubclassTarget";
  RegisterClassW(&wc);
  return CreateWindowW(wc.lpszClassName, L"target", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance,
                       nullptr);
}

class NamedHook : public CSubclassWnd {
 public:
  explicit NamedHook(std::string name, bool swallow = false) : m_name(std::move(name)), m_swallow(swallow) {}
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_APP) {
      g_seen.push_back(m_name);
      // Returning without the base class call keeps WM_APP from hooks attached earlier and from
      // the window.
      if (m_swallow) return 1;
    }
    if (msg == WM_NCDESTROY) g_seen.push_back(m_name + " ncdestroy");
    if (msg == WM_APP + 1) {
      // A message sent from inside the handler comes round again; the last
      // message record is this call's again afterwards.
      if (wp == 1) innerWParam = AfxGetThreadState()->m_lastSentMsg.wParam;
      // Only wParam 0 sends again, and it sends 1, so the nesting stops at two calls.
      if (wp == 0) {
        ::SendMessageW(Window(), WM_APP + 1, 1, 0);
        lastAfter = AfxGetThreadState()->m_lastSentMsg.message;
        afterWParam = AfxGetThreadState()->m_lastSentMsg.wParam;
      }
      ++nested;
      return 0;
    }
    return CSubclassWnd::HandleMessage(msg, wp, lp);
  }
  UINT lastAfter = 0;
  // Neither call sends 9, so a 9 left here means the record was never read.
  WPARAM innerWParam = 9, afterWParam = 9;
  int nested = 0;

 private:
  std::string m_name;
  bool m_swallow;
};

WNDPROC ProcOf(HWND w) { return (WNDPROC)GetWindowLongPtrW(w, GWLP_WNDPROC); }

}  // namespace

TEST(Subclassing, TheHookAttachedLastSeesEachMessageFirst) {
  HWND w = MakeWindow();
  ASSERT_NE(nullptr, w);
  NamedHook first("first"), second("second");
  first.AttachTo(w);
  EXPECT_EQ(&SubclassDispatchProc, ProcOf(w));
  second.AttachTo(w);
  g_seen.clear();
  EXPECT_EQ(7, SendMessageW(w, WM_APP, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"second", "first", "window"}), g_seen);

  // Detaching the first-attached hook leaves the dispatch procedure; the
  // other one still sees the messages.
  first.AttachTo(nullptr);
  EXPECT_FALSE(first.IsHooked());
  EXPECT_EQ(&SubclassDispatchProc, ProcOf(w));
  g_seen.clear();
  SendMessageW(w, WM_APP, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"second", "window"}), g_seen);

  // The last one puts the old procedure back.
  second.AttachTo(nullptr);
  EXPECT_EQ(&PlainProc, ProcOf(w));
  EXPECT_EQ(nullptr, CSubclassWndMap::Instance().FindHook(w));
  DestroyWindow(w);
}

TEST(Subclassing, AHookThatConsumesAMessageStopsItAndAHookInTheMiddleCanGo) {
  HWND w = MakeWindow();
  NamedHook a("a"), b("b", true), c("c");
  a.AttachTo(w);
  b.AttachTo(w);
  c.AttachTo(w);
  g_seen.clear();
  EXPECT_EQ(1, SendMessageW(w, WM_APP, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"c", "b"}), g_seen);
  // b sits between c and a; with it gone, c must pass the message straight to a, and the result
  // changes from b's 1 to the window's 7.
  b.AttachTo(nullptr);
  g_seen.clear();
  EXPECT_EQ(7, SendMessageW(w, WM_APP, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"c", "a", "window"}), g_seen);
  DestroyWindow(w);
}

TEST(Subclassing, DestroyingTheWindowDetachesEveryHookBeforeItsOldProcedureRuns) {
  HWND w = MakeWindow();
  auto* a = new NamedHook("a");
  NamedHook b("b");
  a->AttachTo(w);
  b.AttachTo(w);
  g_seen.clear();
  // A hook still attached at WM_NCDESTROY would log its own name with "ncdestroy" ahead of the
  // window's entry.
  DestroyWindow(w);
  // No hook sees the last message; the window's own procedure does.
  EXPECT_EQ((std::vector<std::string>{"window ncdestroy"}), g_seen);
  EXPECT_FALSE(a->IsHooked());
  EXPECT_FALSE(b.IsHooked());
  EXPECT_EQ(nullptr, CSubclassWndMap::Instance().FindHook(w));
  delete a;  // nothing left to detach
}

TEST(Subclassing, ANestedSendReachesTheHookAgainAndTheLastMessageRecordComesBack) {
  HWND w = MakeWindow();
  NamedHook hook("hook");
  hook.AttachTo(w);
  // The outer call has wParam 0 and sends the inner one with 1, so nested ends at 2. Both carry
  // the same message number, so only wParam shows whose record is present.
  SendMessageW(w, WM_APP + 1, 0, 0);
  EXPECT_EQ(2, hook.nested);
  EXPECT_EQ(1u, hook.innerWParam) << "the nested call's record";
  EXPECT_EQ((UINT)WM_APP + 1, hook.lastAfter);
  EXPECT_EQ(0u, hook.afterWParam) << "the outer call's record did not come back";
  DestroyWindow(w);
}

TEST(Subclassing, TheHookObjectGoingDetachesIt) {
  HWND w = MakeWindow();
  {
    // The inner scope destroys the hook while the window still lives, so the procedure can be
    // checked afterwards.
    NamedHook hook("gone");
    hook.AttachTo(w);
  }
  EXPECT_EQ(&PlainProc, ProcOf(w));
  g_seen.clear();
  SendMessageW(w, WM_APP, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"window"}), g_seen);
  DestroyWindow(w);
}
