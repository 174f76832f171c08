// Shared pieces of the view tests: stand-ins of the project model and of the
// main frame for the trees, a frame that holds one tree view, and a window
// that records the messages posted to it.
#pragma once
#include <NxdTreeView.h>
#include <VqTestSupport.h>

#include <thread>
#include <vector>

namespace viewtest {

// An application group's record as the model stand-in knows it.
struct FakeGroup {
  CString type;
};

class FakeModel : public INxdTreeModel {
 public:
  std::vector<std::pair<int, void*>> freed;
  CString GetGroupType(void* groupObject) override {
    return groupObject ? static_cast<FakeGroup*>(groupObject)->type : CString();
  }
  void FreeItemObject(int kind, void* object) override { freed.push_back({kind, object}); }
};

struct DropCall {
  CNxdTreeView* tree = nullptr;
  HTREEITEM dragged = nullptr;
  HTREEITEM target = nullptr;
  int kind = -1;
  BOOL move = FALSE;
};

class FakeFrame : public INxdTreeFrame {
 public:
  std::vector<CNxdTreeView*> activeTrees;
  std::vector<DropCall> drops;
  BOOL datasetDrop = FALSE;
  BOOL serviceDrop = FALSE;
  void* activeForm = nullptr;
  NxdDragImageState dragImage;
  void SetActiveTree(CNxdTreeView* tree) override { activeTrees.push_back(tree); }
  BOOL CanDropDataset() override { return datasetDrop; }
  BOOL CanDropServiceItem() override { return serviceDrop; }
  BOOL IsFormActive(void* formObject) override { return formObject && formObject == activeForm; }
  void DropItem(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM target, int kind, BOOL move) override {
    drops.push_back({tree, dragged, target, kind, move});
  }
  NxdDragImageState& DragImage() override { return dragImage; }
  CImageList* TreeImageList(int* trailing) override {
    if (!images.GetSafeHandle()) {
      images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 60, 4);
      HICON icon = ::LoadIconW(nullptr, IDI_INFORMATION);
      for (int i = 0; i < 60; i++) images.Add(icon);
    }
    *trailing = 4;
    return &images;
  }
  CImageList images;
};

// Installs the stand-ins for the life of a test.
struct Stand {
  FakeModel model;
  FakeFrame frame;
  Stand() {
    CNxdTreeView::SetModel(&model);
    CNxdTreeView::SetFrame(&frame);
  }
  ~Stand() {
    CNxdTreeView::SetModel(nullptr);
    CNxdTreeView::SetFrame(nullptr);
  }
};

// A frame window whose view is a tree view of the given class.
template <class View = CNxdTreeView>
struct TreeFrame {
  CFrameWnd* frame = nullptr;
  HWND hFrame = nullptr;
  View* tree = nullptr;
  explicit TreeFrame(CRect rect, LPCWSTR title = L"Tree") {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(View);
    frame = new CFrameWnd;
    if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, nullptr, 0, &context)) return;
    hFrame = frame->m_hWnd;
    frame->InitialUpdateFrame(nullptr, TRUE);
    tree = static_cast<View*>(frame->GetActiveView());
  }
  ~TreeFrame() {
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    AfxDeleteTempMaps();
  }
};

// A hidden window that keeps the messages posted to it.
class MessageSink {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  MessageSink() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ViewTestSink";
    ::RegisterClassW(&wc);
    hwnd = ::CreateWindowExW(0, L"ViewTestSink", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)this);
  }
  ~MessageSink() { ::DestroyWindow(hwnd); }
  // Pumps until a message of that number came; null after the time-out.
  const Message* WaitFor(UINT message, DWORD timeoutMs = 3000) {
    const Message* found = nullptr;
    vqtest::PumpUntil([&] {
      for (const Message& m : got)
        if (m.message == message) found = &m;
      return found != nullptr;
    }, timeoutMs);
    return found;
  }
  HWND hwnd;
  std::vector<Message> got;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<MessageSink*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (self && m >= WM_USER && m < WM_USER + 0x100) self->got.push_back({m, wp, lp});
    return ::DefWindowProcW(w, m, wp, lp);
  }
};

inline void Button(bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &in, sizeof in);
}

// Presses at from, moves to to in steps and releases, from another thread
// while this one runs the drag loop.
inline std::thread DragWithRealInput(POINT from, POINT to) {
  return std::thread([from, to] {
    vqtest::SendMouseMove(from);
    ::Sleep(100);
    Button(true);
    ::Sleep(150);
    const int steps = 24;
    for (int i = 1; i <= steps; i++) {
      vqtest::SendMouseMove(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
      ::Sleep(40);
    }
    ::Sleep(250);
    Button(false);
  });
}

// The folder of the test programs (screenshots go there).
inline std::wstring TestFolder() {
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe);
  return path.substr(0, path.rfind(L'\\') + 1);
}

// The middle of an item's label, in screen coordinates.
inline POINT LabelPoint(CTreeCtrl& tree, HTREEITEM item) {
  CRect r;
  tree.GetItemRect(item, &r, TRUE);
  POINT p{r.left + 6, (r.top + r.bottom) / 2};
  tree.ClientToScreen(&p);
  return p;
}

}  // namespace viewtest
