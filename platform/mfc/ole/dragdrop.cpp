// OLE drag and drop: the drag loop of a data source, the drop source's
// rules, and the drop target of a window with its defaults for views.
#include "mfclayer/view.h"
#include "oleint.h"

// Decides when a mouse press becomes a drag, runs OLE's drag loop, and turns OLE's callbacks over
// a window into calls on C++ handlers. DoDragDrop sets up the drop source's buttons and start
// rectangle, lets OnBeginDrag wait for a decision, and only then hands control to OLE, which calls
// back through the source's Impl. On the receiving side Register connects one window to the
// target's Impl, which holds the dragged object between callbacks; the default handlers forward to
// a CView and refuse for other windows.
IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

const UINT kDragDelay = 200;  // ms, the system's usual delay

template <class I>
HRESULT QueryOne(I* self, REFIID wanted, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, wanted)) {
    *out = self;
    self->AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Reads the button's state at this moment, not as of the last message handled; the high bit means
// down. A value other than MK_RBUTTON or MK_MBUTTON is taken as the left button.
BOOL ButtonDown(DWORD button) {
  int key = button == MK_RBUTTON ? VK_RBUTTON : button == MK_MBUTTON ? VK_MBUTTON : VK_LBUTTON;
  return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The drop source

// The IDropSource of a COleDropSource; the C++ object owns it.
struct COleDropSource::Impl : public IDropSource {
  COleDropSource* owner;
  explicit Impl(COleDropSource* o) : owner(o) {}
  virtual ~Impl() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return QueryOne(this, IID_IDropSource, iid, out); }
  // The object lives as long as its drop source; OLE's references do not count.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keyState) override {
    return owner->QueryContinueDrag(escape, keyState);
  }
  STDMETHODIMP GiveFeedback(DWORD effect) override { return owner->GiveFeedback(effect); }
};

COleDropSource::COleDropSource() : m_nDragDelay(kDragDelay), m_pImpl(new Impl(this)) {}
COleDropSource::~COleDropSource() { delete m_pImpl; }

LPDROPSOURCE COleDropSource::GetInterface() { return m_pImpl; }

SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  // Cancelling is tested first, so Escape or the other button wins even if the drag button is
  // released at the same moment.
  if (escapePressed || (keyState & m_dwButtonCancel)) {
    m_bDragStarted = FALSE;
    return DRAGDROP_S_CANCEL;
  }
  // Releasing the button drops only if the drag had really begun; otherwise it cancels. S_OK keeps
  // the drag going while the button is down.
  if (!(keyState & m_dwButtonDrop)) return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
  return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// Returns TRUE once the cursor leaves m_rectStartDrag or the button has been held for
// m_nDragDelay, and FALSE if the press ends first. The rectangle is in screen coordinates, like
// GetCursorPos and the pt of a message.
BOOL COleDropSource::OnBeginDrag(CWnd* wnd) {
  m_bDragStarted = FALSE;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  if (!m_rectStartDrag.PtInRect(cursor)) return m_bDragStarted = TRUE;
  if (!ButtonDown(m_dwButtonDrop)) return FALSE;
  HWND capture = wnd ? wnd->m_hWnd : nullptr;
  // With the capture, mouse moves outside the window still arrive here, so leaving the rectangle
  // is noticed.
  if (capture) ::SetCapture(capture);
  const DWORD start = ::GetTickCount();
  BOOL decided = FALSE;
  while (!decided) {
    if (capture && ::GetCapture() != capture) break;  // someone else took the mouse
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
      // gives 32 ms. The delay is checked only when the queue is empty, so waiting input is
      // handled first.
      DWORD waited = ::GetTickCount() - start;
      if (waited >= m_nDragDelay) {
        m_bDragStarted = decided = TRUE;  // held long enough
        break;
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, m_nDragDelay - waited, QS_ALLINPUT);
      // The wait ends at new input or when the rest of the delay is over; after 50 of 200 ms it
      // lasts at most 150 more. The loop then looks at the queue again.
      continue;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        if (!m_rectStartDrag.PtInRect(msg.pt)) m_bDragStarted = decided = TRUE;
        break;
      // A released button or a cancelled mode ends the wait with m_bDragStarted still FALSE, so it
      // was a click and not a drag.
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
      case WM_CANCELMODE:
        decided = TRUE;
        break;
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) decided = TRUE;
        break;
      // The quit message was taken off the queue here, so it is posted again for the outer message
      // loop to see.
      case WM_QUIT:
        ::PostQuitMessage((int)msg.wParam);
        decided = TRUE;
        break;
      default:
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        break;
    }
  }
  // Releases the capture only if it is still ours; a window that took it meanwhile keeps it.
  if (capture && ::GetCapture() == capture) ::ReleaseCapture();
  return m_bDragStarted;
}

// ---------------------------------------------------------------------------
// The drag loop

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT startRect, COleDropSource* dropSource) {
  if (!AfxOleInit()) return DROPEFFECT_NONE;
  COleDropSource fallback;
  COleDropSource* source = dropSource ? dropSource : &fallback;
  // The button held now drags; the other one cancels.
  BOOL right = ButtonDown(MK_RBUTTON) && !ButtonDown(MK_LBUTTON);
  // Overwrites whatever the caller had set on its drop source; OnBeginDrag and QueryContinueDrag
  // both rely on these two values.
  source->m_dwButtonDrop = right ? MK_RBUTTON : MK_LBUTTON;
  source->m_dwButtonCancel = right ? MK_LBUTTON : MK_RBUTTON;
  if (startRect) {
    source->m_rectStartDrag = *startRect;
  } else {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    int cx = ::GetSystemMetrics(SM_CXDRAG), cy = ::GetSystemMetrics(SM_CYDRAG);
    // PtInRect leaves out the right and bottom edges, hence the extra 1. With the cursor at x =
    // 100 and cx = 4 the rectangle runs from 96 to 105, and 96 through 104 count as inside.
    source->m_rectStartDrag.SetRect(cursor.x - cx, cursor.y - cy, cursor.x + cx + 1, cursor.y + cy + 1);
  }
  HWND owner = ::GetCapture();
  if (!owner) owner = ::GetFocus();
  if (!source->OnBeginDrag(owner ? CWnd::FromHandle(owner) : nullptr)) return DROPEFFECT_NONE;
  // QueryContinueDrag would turn the button's release into a cancel if this were still FALSE.
  source->m_bDragStarted = TRUE;  // whatever a derived OnBeginDrag did
  DWORD effect = DROPEFFECT_NONE;
  // This reference keeps the data alive through the whole drag, even if a handler destroys the
  // data source meanwhile.
  LPDATAOBJECT data = GetDataObject();
  HRESULT hr = ::DoDragDrop(data, source->GetInterface(), effects, &effect);
  data->Release();
  if (FAILED(hr)) AfxTrace(L"drag and drop failed (0x%08lX)\n", (unsigned long)hr);
  // A cancelled drag also returns a success code, so only DRAGDROP_S_DROP lets the effect through.
  return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

// ---------------------------------------------------------------------------
// The drop target

// The IDropTarget of a COleDropTarget. OLE may hold it a little longer than
// the C++ object lives: then it refuses everything.
struct COleDropTarget::Impl : public IDropTarget {
  COleDropTarget* owner;
  LONG refs = 1;
  // The object now being dragged over the window, with a reference of its own. DragOver gets no
  // data object from OLE and works from this one.
  LPDATAOBJECT current = nullptr;

  explicit Impl(COleDropTarget* o) : owner(o) {}
  virtual ~Impl() { SetCurrent(nullptr); }

  void SetCurrent(LPDATAOBJECT object) {
    // Adds the new reference before dropping the old, so setting the same object again cannot
    // destroy it in between.
    if (object) object->AddRef();
    if (current) current->Release();
    current = object;
  }
  // Null once the target is revoked or its C++ owner is gone. The callbacks test this before they
  // use owner, and ClientPoint depends on that test.
  CWnd* Window() const { return owner && owner->m_hWnd ? CWnd::FromHandle(owner->m_hWnd) : nullptr; }
  CPoint ClientPoint(POINTL screen) const {
    CPoint p(screen.x, screen.y);
    ::ScreenToClient(owner->m_hWnd, &p);
    return p;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return QueryOne(this, IID_IDropTarget, iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)::InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = ::InterlockedDecrement(&refs);
    if (left == 0) delete this;
    return (ULONG)left;
  }

  STDMETHODIMP DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
    if (!effect) return E_POINTER;
    CWnd* wnd = Window();
    if (!wnd) {
      *effect = DROPEFFECT_NONE;
      return S_OK;
    }
    SetCurrent(data);
    COleDataObject object;
    // Attached without automatic release, since the reference belongs to current. The wrapper ends
    // with this call, so a handler must not keep its address.
    object.Attach(current, FALSE);
    *effect = owner->OnDragEnter(wnd, &object, keyState, ClientPoint(point));
    return S_OK;
  }
  STDMETHODIMP DragOver(DWORD keyState, POINTL point, DWORD* effect) override {
    if (!effect) return E_POINTER;
    CWnd* wnd = Window();
    if (!wnd || !current) {
      *effect = DROPEFFECT_NONE;
      return S_OK;
    }
    CPoint client = ClientPoint(point);
    // Scrolling comes first: while OnDragScroll reports an effect, that is the answer and
    // OnDragOver is not asked.
    DROPEFFECT scroll = owner->OnDragScroll(wnd, keyState, client);
    if (scroll != DROPEFFECT_NONE) {
      *effect = scroll;
      return S_OK;
    }
    COleDataObject object;
    object.Attach(current, FALSE);
    *effect = owner->OnDragOver(wnd, &object, keyState, client);
    return S_OK;
  }
  STDMETHODIMP DragLeave() override {
    if (CWnd* wnd = Window()) owner->OnDragLeave(wnd);
    SetCurrent(nullptr);
    return S_OK;
  }
  STDMETHODIMP Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
    if (!effect) return E_POINTER;
    CWnd* wnd = Window();
    if (!wnd) {
      *effect = DROPEFFECT_NONE;
      SetCurrent(nullptr);
      return S_OK;
    }
    SetCurrent(data);
    // On entry the effect holds what the source allows; it is saved before the result overwrites
    // it.
    const DROPEFFECT allowed = *effect;
    CPoint client = ClientPoint(point);
    COleDataObject object;
    object.Attach(current, FALSE);
    // The effect at the drop point, then the drop itself.
    DROPEFFECT dropEffect = owner->OnDragOver(wnd, &object, keyState, client);
    DROPEFFECT result = owner->OnDropEx(wnd, &object, dropEffect, allowed, client);
    // An answer of -1 from OnDropEx means it did not handle the drop. OnDrop then runs if the drop
    // point gave an effect, and a FALSE from it turns, say, DROPEFFECT_COPY into DROPEFFECT_NONE.
    // With no effect the handler sees a leave instead.
    if (result == (DROPEFFECT)-1) {
      if (dropEffect != DROPEFFECT_NONE) {
        if (!owner->OnDrop(wnd, &object, dropEffect, client)) dropEffect = DROPEFFECT_NONE;
      } else {
        owner->OnDragLeave(wnd);
      }
      result = dropEffect;
    }
    *effect = result;
    // The wrapper borrows its pointer from current, so it lets go, along with any enumerator,
    // before that reference is dropped.
    object.Release();
    SetCurrent(nullptr);
    return S_OK;
  }
};

COleDropTarget::COleDropTarget() : m_pImpl(new Impl(this)) {}

COleDropTarget::~COleDropTarget() {
  // Revoking comes first, while the Impl still has its owner. Clearing owner then makes late calls
  // from OLE find no window, and the last Release deletes the Impl.
  Revoke();
  m_pImpl->owner = nullptr;
  m_pImpl->Release();
}

LPDROPTARGET COleDropTarget::GetInterface() { return m_pImpl; }

BOOL COleDropTarget::Register(CWnd* wnd) {
  // One target serves one window at a time; a second Register fails until Revoke has cleared
  // m_hWnd.
  if (!wnd || !wnd->m_hWnd || m_hWnd) return FALSE;
  if (!AfxOleInit()) return FALSE;
  HRESULT hr = ::RegisterDragDrop(wnd->m_hWnd, m_pImpl);
  if (FAILED(hr)) {
    AfxTrace(L"drop target: RegisterDragDrop failed (0x%08lX)\n", (unsigned long)hr);
    return FALSE;
  }
  // Set only after OLE has accepted the window, so Revoke never withdraws a registration that was
  // not made.
  m_hWnd = wnd->m_hWnd;
  wnd->m_pDropTarget = this;
  return TRUE;
}

// Does nothing without a registration, so it may be called repeatedly and again from the
// destructor.
void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  ::RevokeDragDrop(m_hWnd);
  CWnd* wnd = CWnd::FromHandlePermanent(m_hWnd);
  // The window may have been given another target since; only a pointer to this one is cleared.
  if (wnd && wnd->m_pDropTarget == this) wnd->m_pDropTarget = nullptr;
  m_hWnd = nullptr;
  m_pImpl->SetCurrent(nullptr);
}

namespace {
// Gives null for a window that is not a CView, which makes the default handlers below refuse the
// drag.
CView* ViewOf(CWnd* wnd) { return wnd ? DYNAMIC_DOWNCAST(CView, wnd) : nullptr; }
}  // namespace

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  CView* view = ViewOf(wnd);
  return view ? view->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  CView* view = ViewOf(wnd);
  return view ? view->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd* wnd) {
  if (CView* view = ViewOf(wnd)) view->OnDragLeave();
}

BOOL COleDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  CView* view = ViewOf(wnd);
  return view ? view->OnDrop(data, dropEffect, point) : FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                    CPoint point) {
  CView* view = ViewOf(wnd);
  // For other windows -1 sends Drop on to its OnDrop path, so a derived target that overrides only
  // OnDragOver and OnDrop still works.
  return view ? view->OnDropEx(data, dropDefault, dropList, point) : (DROPEFFECT)-1;
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point) {
  CView* view = ViewOf(wnd);
  return view ? view->OnDragScroll(keyState, point) : DROPEFFECT_NONE;
}
