/*
 * Shows a form in a top-level window of its own. Create makes the window, ties the object to it
 * through GWLP_USERDATA and then builds and loads the form inside; from then on window messages
 * arrive in Handle and the form's events in the On... methods. Closing runs through WM_CLOSE to
 * WM_DESTROY, where DropForm saves the close result and deletes the form. A modal object outlives
 * its window so that RunModal can return that result, while a modeless one deletes itself in
 * WM_NCDESTROY and so has to live on the heap.
 */
#include "PlatformDialog.h"

namespace {

const wchar_t* const kDialogClass = L"VqPlatformDialog";

void RegisterDialogClass() {
  // The class starts with DefWindowProcW, so messages sent while CreateWindowExW still runs get
  // default handling; Create swaps the procedure for each window once the object can be found.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = VqPluginModule();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kDialogClass;
  RegisterClassW(&wc);
}

// Matches only when the whole options text is "false" or "0"; a longer list that contains either
// word does not count.
bool OptionsSayNoClose(const std::wstring& text) { return _wcsicmp(text.c_str(), L"false") == 0 || text == L"0"; }

}  // namespace

Qz_PlatformDialog::Qz_PlatformDialog(CVelquinXPlugin* plugin, const Qz_DialogRequest& request, int modal)
    : m_plugin(plugin),
      m_request(request),
      m_modal(modal),
      m_sessionFalse(0),
      m_hwnd(nullptr),
      m_form(nullptr),
      m_mouseCapture(0) {
  std::wstring options = request.options.GetString();
  m_options.modal = modal;
  ReadPopupOptions(options, m_options);
  // Comes after ReadPopupOptions so that it overrides whatever that call left in closeFlag.
  if (OptionsSayNoClose(options)) m_options.closeFlag = 0;
  m_sessionFalse = options.find(L"Session=false") != std::wstring::npos;
  // The request's size only fills a gap: an options width of -1 with a request width of 400
  // becomes 400, while an options width of 0 stays 0 and Create then leaves the window at its
  // first size.
  if (m_options.width < 0 && request.width > 0) m_options.width = request.width;
  if (m_options.height < 0 && request.height > 0) m_options.height = request.height;
}

Qz_PlatformDialog::~Qz_PlatformDialog() {
  if (m_hwnd && IsWindow(m_hwnd)) {
    // With the user data cleared, WindowProc hands the messages of DestroyWindow to
    // DefWindowProcW. Otherwise WM_NCDESTROY would delete a modeless object a second time from
    // inside its own destructor.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
  DropForm();
}

bool Qz_PlatformDialog::Create(HWND owner) {
  RegisterDialogClass();
  DWORD style = WS_CLIPCHILDREN | WS_SYSMENU, ex = 0;
  // A window without a title bar has to be WS_POPUP, because the system gives an overlapped window
  // a caption.
  if (m_options.titleBar) style |= WS_CAPTION;
  else style |= WS_POPUP | (m_options.border ? WS_BORDER : 0);
  if (m_options.resize) style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  else if (m_options.border && m_options.titleBar) {
    style |= WS_DLGFRAME;
    ex |= WS_EX_DLGMODALFRAME;
  }
  m_hwnd = CreateWindowExW(ex, kDialogClass, L"VelquinU", style, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, owner,
                           nullptr, VqPluginModule(), nullptr);
  if (!m_hwnd) return false;
  // m_hwnd and the user data are set before the procedure is swapped, so Handle finds a usable
  // object at its first message. The calls below already send WM_SIZE and WM_MOVE while m_form is
  // null, which FitForm and TellFormItsPlace have to bear.
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, (LONG_PTR)this);
  SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, (LONG_PTR)WindowProc);
  // Both sizes must be positive; with only one of them the window keeps its 300 by 200.
  if (m_options.width > 0 && m_options.height > 0) SizeClient(m_options.width, m_options.height);
  if (!m_options.closeFlag) EnableMenuItem(GetSystemMenu(m_hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  HWND level = m_options.winLevel == 1 ? HWND_TOP : m_options.winLevel == 2 ? HWND_TOPMOST
             : m_options.winLevel == -2 ? HWND_BOTTOM : m_options.winLevel == -1 ? HWND_NOTOPMOST : nullptr;
  if (level) SetWindowPos(m_hwnd, level, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Qz_PlatformGlobal* g = m_plugin->GetGlobal();
  m_form = new Qz_VelquinForm(nullptr);
  m_form->Init(g, nullptr);
  m_form->SetDesign(0);
  RECT client;
  // Measured after the sizing above, so the form starts at its final size.
  GetClientRect(m_hwnd, &client);
  m_form->Create(m_hwnd, client, 10, 0);
  m_form->SetEventHandler(this);
  // DropForm undoes both registrations; a new one added here needs its counterpart there.
  if (g) {
    g->RegisterChildContainer(m_form);
    g->AddLoadContainer(m_form);
  }
  ShowWindow(m_hwnd, SW_SHOW);
  m_form->SetURL(this, m_request.url, L"");
  return true;
}

Qz_PlatformDialog* Qz_PlatformDialog::OfFormWindowHolding(HWND w) {
  // Climbs from w until the parent is a dialog window. An edit field directly inside the form
  // fails at the first step, as its parent is the form; the next step tests the form itself and
  // matches.
  for (HWND cur = w; cur; cur = GetParent(cur)) {
    HWND parent = GetParent(cur);
    wchar_t cls[32] = {};
    // The class is compared before the user data is read, because another window may keep anything
    // in that slot.
    if (!parent || !GetClassNameW(parent, cls, 32) || wcscmp(cls, kDialogClass) != 0) continue;
    Qz_PlatformDialog* dialog = (Qz_PlatformDialog*)GetWindowLongPtrW(parent, GWLP_USERDATA);
    if (dialog && dialog->m_form && dialog->m_form->GetHandle() == cur) return dialog;
  }
  return nullptr;
}

int Qz_PlatformDialog::IsBusy() const {
  Qz_PlatformGlobal* g = m_plugin->GetGlobal();
  // Both conditions are needed: a transfer without the capture, or a capture without a transfer,
  // is not busy.
  return g && (g->GetState() & QZ_STATE_COMM_WAIT) && m_mouseCapture == 1;
}

void Qz_PlatformDialog::OnSetCapture(int flag) {
  if (flag == 1) {
    if (m_hwnd) SetCapture(m_hwnd);
    m_mouseCapture = 1;
  } else {
    ReleaseCapture();
    m_mouseCapture = 0;
  }
}

void Qz_PlatformDialog::SizeClient(int width, int height) {
  // Turns a client size into an outer one. With a frame of 8 pixels on each side a width of 400
  // gives left -8 and right 408, so the window becomes 416 wide.
  RECT r = {0, 0, width, height};
  AdjustWindowRectEx(&r, (DWORD)GetWindowLongW(m_hwnd, GWL_STYLE), FALSE, (DWORD)GetWindowLongW(m_hwnd, GWL_EXSTYLE));
  RECT now;
  GetWindowRect(m_hwnd, &now);
  // A negative request coordinate keeps the present place on that axis; 0 is a real position.
  int x = m_request.x >= 0 ? m_request.x : now.left, y = m_request.y >= 0 ? m_request.y : now.top;
  SetWindowPos(m_hwnd, nullptr, x, y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A form window of another size than the client area is fitted to it;
// it hears of its screen place and the application of the window's
// rectangle.
void Qz_PlatformDialog::FitForm() {
  HWND form = m_form ? m_form->GetHandle() : nullptr;
  if (!form) return;
  RECT client, now;
  GetClientRect(m_hwnd, &client);
  GetClientRect(form, &now);
  // Ends the work when nothing changed, so the application hears of the rectangle only after a
  // change of size and not after a plain move.
  if (now.right == client.right && now.bottom == client.bottom) return;
  MoveWindow(form, 0, 0, client.right, client.bottom, TRUE);
  TellFormItsPlace();
  RECT w;
  GetWindowRect(m_hwnd, &w);
  if (Qz_PlatformGlobal* g = m_plugin->GetGlobal()) g->SetwindowRect(w.left, w.top, w.right - w.left, w.bottom - w.top);
}

void Qz_PlatformDialog::TellFormItsPlace() {
  HWND form = m_form ? m_form->GetHandle() : nullptr;
  if (!form) return;
  POINT at = {0, 0};
  ClientToScreen(form, &at);
  // The system sends a child no WM_MOVE when its top-level window moves, since its place in the
  // parent stays the same. This one carries screen coordinates; the cast to short keeps negative
  // values, as on a monitor left of the main one.
  SendMessageW(form, WM_MOVE, 0, MAKELPARAM((short)at.x, (short)at.y));
}

void Qz_PlatformDialog::DropForm() {
  // Makes a second call harmless: WM_DESTROY drops the form first and the destructor calls again.
  if (!m_form) return;
  if (Qz_PlatformGlobal* g = m_plugin->GetGlobal()) {
    g->DeleteLoadContainer(m_form);
    g->UnRegisterChildContainer(m_form);
  }
  // The result has to be read before the form is deleted. The handler is taken off before Destroy
  // so that no event of the teardown reaches this object.
  m_result = m_form->GetCloseResult();
  m_form->SetEventHandler(nullptr);
  m_form->Destroy();
  delete m_form;
  m_form = nullptr;
}

Qz_Variant Qz_PlatformDialog::RunModal() {
  // Read now, because the owner can no longer be asked for once the window is destroyed.
  HWND owner = GetWindow(m_hwnd, GW_OWNER);
  if (owner) EnableWindow(owner, FALSE);
  MSG msg;
  // WM_DESTROY sets m_hwnd to null, so the test in front of GetMessageW ends the loop before it
  // could block for a window that is gone.
  while (m_hwnd && IsWindow(m_hwnd) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (owner) EnableWindow(owner, TRUE);
  if (m_sessionFalse) return Qz_Variant(L"True");
  return m_result;
}

LRESULT CALLBACK Qz_PlatformDialog::WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Qz_PlatformDialog* self = (Qz_PlatformDialog*)GetWindowLongPtrW(w, GWLP_USERDATA);
  return self ? self->Handle(msg, wp, lp) : DefWindowProcW(w, msg, wp, lp);
}

LRESULT Qz_PlatformDialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  // A copy, because WM_DESTROY clears m_hwnd before the last line passes the message on.
  HWND w = m_hwnd;
  switch (msg) {
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcW(w, msg, wp, lp);
      // Lets the user drag a window without a title bar by any client area of its own that the
      // form leaves uncovered.
      return !m_options.titleBar && hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_SIZE:
      FitForm();
      return 0;
    case WM_MOVE:
      TellFormItsPlace();
      break;
    case WM_SETFOCUS:
      if (m_form && m_form->GetHandle()) SetFocus(m_form->GetHandle());
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wp itself, so 0xF063 still has to count as SC_CLOSE
      // (0xF060). OnClose posts WM_CLOSE directly and is not stopped here.
      if ((wp & 0xFFF0) == SC_CLOSE && !m_options.closeFlag) return 0;
      break;
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      // The parent gets WM_DESTROY before its children are destroyed, so the form's window still
      // exists while the form is taken down.
      DropForm();
      if (!m_modal && m_plugin->GetMainForm()) m_plugin->GetMainForm()->ForgetPopup(this);
      m_hwnd = nullptr;
      break;
    case WM_NCDESTROY:
      if (!m_modal) {
        LRESULT r = DefWindowProcW(w, msg, wp, lp);
        SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        // No member may be touched from here on; the return value is a local for that reason.
        delete this;
        return r;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

void Qz_PlatformDialog::OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {
  // Only the form's own address sets the title; other loaded items are just passed on.
  if (m_form && _wcsicmp(url, m_request.url) == 0) {
    const Qz_WString& title = m_form->GetTitleText();
    SetWindowTextW(m_hwnd, title.IsEmpty() ? L"VelquinU" : title.GetString());
  }
  m_plugin->OnItemLoaded(type, id, url);
}

void Qz_PlatformDialog::OnJobComplete(const Qz_WString&, const Qz_WString&, const Qz_WString&) {
  if (m_form && m_form->GetHandle()) SetFocus(m_form->GetHandle());
}

void Qz_PlatformDialog::OnClose() {
  // Posted rather than sent: WM_CLOSE ends in deleting the form, which must not happen while the
  // form's own event call is still running.
  if (m_hwnd) PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

void Qz_PlatformDialog::OnClosing(Qz_Variant* answer) {
  if (answer) answer->SetInt(1);
}

void Qz_PlatformDialog::OnMoveWindow(int, int, int width, int height) {
  // A maximized window keeps its size. The position is ignored, as SizeClient takes it from the
  // request or the present place.
  if (m_hwnd && !IsZoomed(m_hwnd)) SizeClient(width, height);
}

void Qz_PlatformDialog::OnSetTitle(const Qz_WString& text) {
  if (m_hwnd) SetWindowTextW(m_hwnd, text.IsEmpty() ? L"VelquinU" : text.GetString());
}

int Qz_PlatformDialog::OnGetPosition(const Qz_WString& name) {
  // Without a window the known names answer 0 from the zeroed rectangle; an unknown name answers
  // -1.
  RECT r = {};
  if (m_hwnd) GetWindowRect(m_hwnd, &r);
  if (_wcsicmp(name, L"left") == 0) return r.left;
  if (_wcsicmp(name, L"top") == 0) return r.top;
  if (_wcsicmp(name, L"right") == 0) return r.right;
  if (_wcsicmp(name, L"bottom") == 0) return r.bottom;
  if (_wcsicmp(name, L"width") == 0) return r.right - r.left;
  if (_wcsicmp(name, L"height") == 0) return r.bottom - r.top;
  return -1;
}

void Qz_PlatformDialog::OnAlert(const Qz_WString& text) {
  std::wstring t(text.GetString());
  // A text of 5000 characters is shown as its first 4096 and three dots.
  if (t.size() > 4096) t = t.substr(0, 4096) + L"...";
  wchar_t caption[256] = {};
  if (m_hwnd) GetWindowTextW(m_hwnd, caption, 255);
  MessageBoxW(nullptr, t.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

void Qz_PlatformDialog::OnConfirm(const Qz_WString& text, Qz_Variant* result) {
  int answer = MessageBoxW(nullptr, text, L"VelquinU", MB_OKCANCEL | MB_ICONINFORMATION);
  // Cancel, closing the box and a box that could not be shown all count as 0.
  if (result) result->SetInt(answer == IDOK ? 1 : 0);
}
