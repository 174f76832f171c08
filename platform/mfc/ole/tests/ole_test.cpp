// OLE data sources, data objects and drop targets: the data object's formats
// and copies, a view's drop virtuals driven through its IDropTarget,
// registration and revocation, and real drags with a drag image inside one
// program and onto a window of a second process.
#include <gtest/gtest.h>
#include "ole_test_util.h"
#include <VqTestSupport.h>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// gtest picks this overload up for failure messages. The text is narrowed through CStringA, so
// characters outside the ANSI code page may print as substitutes.
inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << CStringA(s).GetString() << '"'; }

using namespace oletest;

namespace {

class COleTestApp : public CWinApp {
 public:
  COleTestApp() : CWinApp(L"OleTests") {}
};
COleTestApp theApp;

// What a drop target saw.
struct Seen {
  // The calls are logged in order of arrival, while the fields below hold just the latest values.
  std::vector<std::wstring> calls;
  CString text;
  DWORD keyState = 0;
  CPoint point;
  DROPEFFECT dropEffect = DROPEFFECT_NONE;
};

class CDropView : public CView {
  DECLARE_DYNCREATE(CDropView)
 public:
  Seen seen;
  // The effect that both enter and over return; a test changes it to play an accepting or a
  // refusing target.
  DROPEFFECT answer = DROPEFFECT_COPY;
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override {
    Note(L"enter", data, point);
    // The keys are recorded on enter alone, so a later over with other keys does not replace them.
    seen.keyState = keyState;
    return answer;
  }
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD, CPoint point) override {
    Note(L"over", data, point);
    return answer;
  }
  // Leave carries no data object or point, so the text and point of the call before it stay
  // readable.
  void OnDragLeave() override { seen.calls.push_back(L"leave"); }
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    Note(L"drop", data, point);
    seen.dropEffect = effect;
    return TRUE;
  }

 private:
  void Note(const wchar_t* call, COleDataObject* data, CPoint point) {
    seen.calls.push_back(call);
    // The text is fetched anew on each call, which also shows that the data can be read during
    // enter and over, not just at the drop.
    seen.text = DroppedText(data);
    seen.point = point;
  }
};
IMPLEMENT_DYNCREATE(CDropView, CView)

// A frame with one drop view; the view's drop target is registered.
struct DropFrame {
  CFrameWnd* frame = nullptr;
  HWND hFrame = nullptr;
  CDropView* view = nullptr;
  COleDropTarget target;
  // A constructor cannot report failure to gtest, so a failed step leaves view null and the tests
  // assert on that first.
  explicit DropFrame(CRect rect) {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDropView);
    frame = new CFrameWnd;
    if (!frame->Create(nullptr, L"Drop Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, nullptr, 0, &context))
      return;
    // The handle is kept apart from the pointer because an MFC frame deletes its C++ object when
    // its window goes; the destructor must not touch frame.
    hFrame = frame->m_hWnd;
    frame->InitialUpdateFrame(nullptr, TRUE);
    // The cast holds because the context above names CDropView as the class of the view to create.
    view = static_cast<CDropView*>(frame->GetActiveView());
    if (view) target.Register(view);
  }
  ~DropFrame() {
    // The check covers both a frame that was never created, where the handle is null, and one that
    // is already closed. The member target is destroyed after this body, when the window is gone.
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    AfxDeleteTempMaps();
  }
};

TEST(OleData, TheSourceOffersItsFormatsAndHandsOutCopies) {
  ASSERT_TRUE(AfxOleInit());
  COleDataSource source;
  source.CacheGlobalData(DragFormat(), TextMemory(L"dragged"));
  source.CacheGlobalData(CF_UNICODETEXT, TextMemory(L"plain"));
  EXPECT_TRUE(source.IsCached(DragFormat()));
  LPDATAOBJECT object = source.GetDataObject();
  ASSERT_NE(nullptr, object);
  COleDataObject data;
  // TRUE hands the reference from GetDataObject to data, which releases it, so the test has no
  // Release of its own.
  data.Attach(object, TRUE);
  EXPECT_TRUE(data.IsDataAvailable(DragFormat()));
  EXPECT_TRUE(data.IsDataAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(data.IsDataAvailable(CF_BITMAP));
  // Each request answers a copy the caller owns.
  HGLOBAL first = data.GetGlobalData(DragFormat());
  HGLOBAL second = data.GetGlobalData(DragFormat());
  ASSERT_TRUE(first && second);
  // Different handles prove that the second request did not hand out the first one's memory again;
  // both are freed below.
  EXPECT_NE(first, second);
  EXPECT_STREQ(L"dragged", (LPCWSTR)::GlobalLock(first));
  ::GlobalUnlock(first);
  ::GlobalFree(first);
  ::GlobalFree(second);
  std::vector<CLIPFORMAT> formats;
  data.BeginEnumFormats();
  FORMATETC format;
  while (data.GetNextFormat(&format)) formats.push_back(format.cfFormat);
  // The enumeration is expected in the order of caching, so swapping the two CacheGlobalData calls
  // would fail here.
  EXPECT_EQ((std::vector<CLIPFORMAT>{DragFormat(), CF_UNICODETEXT}), formats);
  // The data object outlives the source's own reference; emptied, it offers nothing.
  source.Empty();
  EXPECT_FALSE(data.IsDataAvailable(DragFormat()));
}

// The IDropTarget methods are called directly, without a mouse or a drag loop, so each step's
// effect can be checked by itself.
TEST(OleDrop, AViewsDropVirtualsGetTheDataKeysAndClientPoints) {
  DropFrame f(CRect(100, 100, 500, 400));
  ASSERT_NE(nullptr, f.view);
  COleDataSource source;
  source.CacheGlobalData(DragFormat(), TextMemory(L"payload"));
  LPDATAOBJECT object = source.GetDataObject();
  LPDROPTARGET target = f.target.GetInterface();
  CPoint client(40, 30);
  CPoint screen = client;
  // IDropTarget receives screen coordinates while the view's virtuals get client ones. The test
  // converts 40,30 to screen here and expects 40,30 back in seen.point.
  f.view->ClientToScreen(&screen);
  POINTL at{screen.x, screen.y};
  struct Case {
    DROPEFFECT answer;
    DWORD dropped;
    // The test calls DragOver once, yet two "over" entries are expected: the second comes from
    // Drop, which asks the view again before it decides between drop and leave.
    std::vector<std::wstring> calls;
  } cases[] = {
      {DROPEFFECT_COPY, DROPEFFECT_COPY, {L"enter", L"over", L"over", L"drop"}},
      {DROPEFFECT_MOVE, DROPEFFECT_MOVE, {L"enter", L"over", L"over", L"drop"}},
      // Refused at the drop point: the drag leaves instead.
      {DROPEFFECT_NONE, DROPEFFECT_NONE, {L"enter", L"over", L"over", L"leave"}},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, or the calls of the previous case would still be in the list.
    f.view->seen = Seen();
    f.view->answer = c.answer;
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, target->DragEnter(object, MK_LBUTTON | MK_CONTROL, at, &effect));
    EXPECT_EQ(c.answer, effect);
    // The effect is an in-out argument: it goes in as the allowed effects and comes back as the
    // chosen one, so it is refilled before each call.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragOver(MK_LBUTTON, at, &effect);
    EXPECT_EQ(c.answer, effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Key state 0 stands for the released button. seen.keyState still has to show the keys of the
    // enter call.
    target->Drop(object, 0, at, &effect);
    EXPECT_EQ(c.dropped, effect);
    EXPECT_EQ(c.calls, f.view->seen.calls);
    // This holds for the refused case too, because the last "over" had already stored the text.
    EXPECT_EQ(CString(L"payload"), f.view->seen.text);
    EXPECT_EQ((DWORD)(MK_LBUTTON | MK_CONTROL), f.view->seen.keyState);
    EXPECT_EQ(client, f.view->seen.point);
  }
  object->Release();
}

TEST(OleDrop, RegistrationIsOnePerWindowAndEndsWithTheWindow) {
  ASSERT_TRUE(AfxOleInit());
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, nullptr, L"plain", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  COleDropTarget first, second;
  EXPECT_TRUE(first.Register(&plain));
  EXPECT_EQ(&first, plain.m_pDropTarget);
  // The first registration must survive this refusal, as the calls through first below rely on it.
  EXPECT_FALSE(second.Register(&plain)) << "the window has a drop target already";
  // A plain window's target refuses drops by default.
  COleDataSource source;
  source.CacheGlobalData(DragFormat(), TextMemory(L"x"));
  LPDATAOBJECT object = source.GetDataObject();
  DWORD effect = DROPEFFECT_COPY;
  first.GetInterface()->DragEnter(object, MK_LBUTTON, POINTL{10, 10}, &effect);
  // The effect went in as COPY, so NONE shows that the target really answered and did not just
  // leave the argument alone.
  EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
  first.GetInterface()->DragLeave();
  object->Release();
  first.Revoke();
  EXPECT_EQ(nullptr, plain.m_pDropTarget);
  EXPECT_TRUE(second.Register(&plain)) << "free again after Revoke";
  plain.DestroyWindow();
  // Nothing calls Revoke on second; its handle is cleared by the destruction of the window alone.
  EXPECT_EQ(nullptr, second.m_hWnd) << "the window's end revoked its target";
}

// ---------------------------------------------------------------------------
// Real drags

// A drop source that shows a drag image and moves it on each feedback.
class CImageDropSource : public COleDropSource {
 public:
  // Holds the one image that is dragged; it has to live until End, so it is a member and not a
  // local of OnBeginDrag.
  CImageList images;
  int feedbacks = 0;
  // Where the system reports the image after the latest move, in screen coordinates, to compare
  // with the drop point.
  CPoint lastImagePoint;
  std::wstring capturePath;  // a screenshot in the middle of the drag, when set
  bool captured = false;
  CImageDropSource() {
    images.Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1);
    images.Add(::LoadIconW(nullptr, IDI_INFORMATION));
  }
  BOOL OnBeginDrag(CWnd* wnd) override {
    // The base class decides whether a drag starts at all; the image is shown only after it
    // agrees.
    if (!COleDropSource::OnBeginDrag(wnd)) return FALSE;
    POINT cursor;
    ::GetCursorPos(&cursor);
    // The hot spot is 8,8 inside the 32 by 32 image, so the image sits slightly up and left of the
    // cursor.
    images.BeginDrag(0, CPoint(8, 8));
    // A null window means the whole screen, so the points here and in DragMove are screen
    // coordinates and the image can leave the source window.
    CImageList::DragEnter(nullptr, cursor);
    return TRUE;
  }
  // OLE calls this again and again during the drag loop, which makes it the place to move the
  // image along.
  SCODE GiveFeedback(DROPEFFECT effect) override {
    POINT cursor;
    ::GetCursorPos(&cursor);
    CImageList::DragMove(cursor);
    CImageList::GetDragImage(&lastImagePoint, nullptr);
    feedbacks++;
    // The input thread makes 20 moves, so the twelfth feedback normally falls while the drag is
    // still under way. The equality test limits the capture to one attempt.
    if (!capturePath.empty() && !captured && feedbacks == 12) {
      captured = vqtest::CaptureWindowPng(::GetDesktopWindow(), capturePath);
    }
    return COleDropSource::GiveFeedback(effect);
  }
  // Called by the source window once DoDragDrop has returned. The image is taken off the screen
  // first and the drag operation ended after that.
  void End() {
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
  }
};

// The source window: a press starts the drag.
class CSourceWnd : public CWnd {
 public:
  CImageDropSource dropSource;
  // -1 marks a drag that has not finished. The tests pump messages until the value changes, so it
  // must differ from every real result, DROPEFFECT_NONE (0) included.
  DROPEFFECT result = (DROPEFFECT)-1;
  CString payload = L"dragged text";

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint) {
    COleDataSource data;
    data.CacheGlobalData(DragFormat(), TextMemory(payload));
    // DoDragDrop runs its own loop and returns only after the drop or a cancel, so result is set
    // at the very end of the drag.
    result = data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &dropSource);
    dropSource.End();
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(220, 220, 245));
    dc.DrawText(CString(L"drag from here"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSourceWnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
END_MESSAGE_MAP()

void Button(bool down) {
  // The event carries no position, so the button acts wherever the last mouse move left the
  // cursor.
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof in);
}

// Presses at from, moves to to in steps and releases, from another thread
// while this one runs the drag loop.
std::thread DragWithRealInput(POINT from, POINT to) {
  // The drag loop blocks the test's thread inside the button handler, so the input has to come
  // from another one. Both points are captured by value because the thread outlives this call.
  return std::thread([from, to] {
    vqtest::SendMouseMove(from);
    ::Sleep(100);
    Button(true);
    ::Sleep(150);
    // Twenty steps of 40 ms and the three pauses add up to about 1.25 seconds, far below the 15
    // seconds that the tests wait.
    const int steps = 20;
    for (int i = 1; i <= steps; i++) {
      // Multiplying before dividing keeps the integer path exact at its end: from x 210 to 750,
      // step 1 gives 210 + 540 / 20 = 237 and step 20 gives 750.
      vqtest::SendMouseMove(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
      ::Sleep(40);
    }
    ::Sleep(200);
    Button(false);
  });
}

CPoint CenterOnScreen(HWND hWnd) {
  CRect r;
  ::GetWindowRect(hWnd, &r);
  return r.CenterPoint();
}

// The folder of the test programs (the working folder is the program folder above it).
std::wstring TestFolder() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  return path.substr(0, path.rfind(L'\\') + 1);
}

TEST(OleDragDrop, ARealDragWithADragImageDropsOnAViewOfTheSameProgram) {
  DropFrame target(CRect(520, 120, 900, 420));
  ASSERT_NE(nullptr, target.view);
  CSourceWnd source;
  ASSERT_TRUE(source.CreateEx(0, nullptr, L"Drag Source", WS_POPUP | WS_VISIBLE | WS_BORDER, 80, 150, 260, 180,
                              nullptr, nullptr));
  source.dropSource.capturePath = TestFolder() + L"mfcole_drag.png";
  // Lets both windows appear and paint before the mouse moves over them.
  vqtest::PumpFor(200);
  std::thread input = DragWithRealInput(CenterOnScreen(source.m_hWnd), CenterOnScreen(target.view->m_hWnd));
  // Pumping delivers the injected press to the source window, whose handler then runs the whole
  // drag inside this call.
  bool done = vqtest::PumpUntil([&] { return source.result != (DROPEFFECT)-1; }, 15000);
  // The join comes before the assertion: an early return with a joinable std::thread would end the
  // program through std::terminate.
  input.join();
  ASSERT_TRUE(done) << "the drag did not end";
  // The source allows copy and move; the view's default answer, COPY, has to be what comes back.
  EXPECT_EQ((DWORD)DROPEFFECT_COPY, source.result);
  EXPECT_EQ(CString(L"dragged text"), target.view->seen.text);
  ASSERT_FALSE(target.view->seen.calls.empty());
  EXPECT_EQ(L"enter", target.view->seen.calls.front());
  EXPECT_EQ(L"drop", target.view->seen.calls.back());
  EXPECT_EQ((DWORD)DROPEFFECT_COPY, target.view->seen.dropEffect);
  // The drag image followed the mouse to the target.
  EXPECT_GT(source.dropSource.feedbacks, 5);
  CPoint end = CenterOnScreen(target.view->m_hWnd);
  // The image is compared with the centre of the view, where the button was released, with 30
  // pixels of play on each axis.
  EXPECT_LE(std::abs(source.dropSource.lastImagePoint.x - end.x), 30);
  EXPECT_LE(std::abs(source.dropSource.lastImagePoint.y - end.y), 30);
  source.DestroyWindow();
}

TEST(OleDragDrop, ARealDragDropsOnAWindowOfAnotherProcess) {
  std::wstring result = TestFolder() + L"mfcole_dropped.txt";
  ::DeleteFileW(result.c_str());
  // The paths are quoted because the folder may contain spaces. 600 and 150 place the target clear
  // of the source window, which ends at x 340.
  std::wstring command = L"\"" + TestFolder() + L"mfcole_droptarget.exe\" \"" + result + L"\" 600 150";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                               &pi));
  HWND targetWnd = nullptr;
  // The process needs time to start, so its window is polled for by title; the lambda stores the
  // handle that ends the wait.
  vqtest::PumpUntil([&] { return (targetWnd = ::FindWindowW(nullptr, TargetTitle())) != nullptr; }, 10000);
  ASSERT_NE(nullptr, targetWnd) << "the second process shows no window";
  CSourceWnd source;
  source.payload = L"across processes";
  ASSERT_TRUE(source.CreateEx(0, nullptr, L"Drag Source", WS_POPUP | WS_VISIBLE | WS_BORDER, 80, 150, 260, 180,
                              nullptr, nullptr));
  vqtest::PumpFor(300);
  std::thread input = DragWithRealInput(CenterOnScreen(source.m_hWnd), CenterOnScreen(targetWnd));
  bool done = vqtest::PumpUntil([&] { return source.result != (DROPEFFECT)-1; }, 15000);
  input.join();
  // EXPECT and not ASSERT, so that a failed drag still reaches the code below that closes the
  // second process.
  EXPECT_TRUE(done) << "the drag did not end";
  EXPECT_EQ((DWORD)DROPEFFECT_COPY, source.result);
  // The other process wrote what it got.
  std::string written;
  // Polls because the file belongs to another process: it may not exist yet, or may exist while
  // still empty. Both count as not ready.
  vqtest::PumpUntil([&] {
    CFile file;
    if (!file.Open(result.c_str(), CFile::modeRead | CFile::shareDenyNone)) return false;
    written.assign((size_t)file.GetLength(), '\0');
    if (!written.empty()) file.Read(&written[0], (UINT)written.size());
    return !written.empty();
  }, 5000);
  // Position 0 means that the file begins with this text. The drop point after the last bar is
  // left unchecked.
  EXPECT_EQ(0u, written.find("across processes|1|")) << written;
  ::PostMessageW(targetWnd, WM_CLOSE, 0, 0);
  // The wait comes before the exit code is read, as a running process would report STILL_ACTIVE.
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi.hProcess, 10000));
  // Starts at 1 so that a failed query cannot pass for a clean exit.
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(0u, code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  source.DestroyWindow();
  ::DeleteFileW(result.c_str());
}

}  // namespace
