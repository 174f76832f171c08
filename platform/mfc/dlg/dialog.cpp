// CDialog: templates through the resource chain, creation through the
// layer's window procedure, the layer's own modal loop and modeless dialogs.
#include "mfclayer/dlg.h"
#include "mfclayer/olectl.h"
#include "../wnd/wndint.h"

// Runs dialogs from a named resource, a global memory handle or a template pointer, either modally
// or modeless. Both ways take the template from LockTemplate and build the window in
// CreateDlgIndirect; DoModal then goes through RunModal, which disables the owners, pumps messages
// in RunModalLoop and destroys the window. EndDialog only stores a result and raises a flag for
// that loop, so the window still exists when it returns. Templates given as a handle or pointer
// are not copied and must outlive the creation.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, &CDialog::HandleSetFont)
END_MESSAGE_MAP()

// The layer's dialogs are subclassed to the layer's window procedure when they
// are created; the dialog manager's own procedure sees only what the maps leave.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_pParentWnd(parent) {
  if (IS_INTRESOURCE(templateName)) {
    m_lpszTemplateName = templateName;
    m_nIDHelp = (UINT)(UINT_PTR)templateName;
  } else {
    // The name is copied and the pointer refers to the copy, so the caller's string may go away
    // before DoModal.
    m_strTemplateName = templateName;
    m_lpszTemplateName = m_strTemplateName;
  }
}

CDialog::~CDialog() {
  // Derived parts are already gone here, so their overrides do not see the messages of this
  // destruction.
  if (m_hWnd) DestroyWindow();
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, void* initParam) {
  if (!dialogTemplate) return FALSE;
  m_lpDialogTemplate = dialogTemplate;
  // The other sources are cleared because LockTemplate tries the name first, then the handle, then
  // the pointer; a leftover name would win over this template.
  m_lpszTemplateName = nullptr;
  m_hDialogTemplate = nullptr;
  m_lpDialogInit = initParam;
  m_pParentWnd = parent;
  return TRUE;
}

BOOL CDialog::InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent) {
  if (!dialogTemplate) return FALSE;
  // The handle is locked and unlocked around creation but not freed here, so it remains the
  // caller's.
  m_hDialogTemplate = dialogTemplate;
  m_lpDialogTemplate = nullptr;
  m_lpszTemplateName = nullptr;
  m_pParentWnd = parent;
  return TRUE;
}

LPCDLGTEMPLATEW CDialog::LockTemplate(HINSTANCE* instance) {
  *instance = AfxGetResourceHandle();
  if (m_lpszTemplateName) {
    // The module that holds the template may differ from the current resource module, and it is
    // then also the instance used to create the window.
    HINSTANCE found = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC resource = found ? ::FindResourceW(found, m_lpszTemplateName, RT_DIALOG) : nullptr;
    HGLOBAL loaded = resource ? ::LoadResource(found, resource) : nullptr;
    if (!loaded) {
      AfxTrace(L"dialog template %p not found\n", (const void*)m_lpszTemplateName);
      return nullptr;
    }
    *instance = found;
    return (LPCDLGTEMPLATEW)::LockResource(loaded);
  }
  // This lock is undone by Create or DoModal once the window has been made; resource memory needs
  // no unlock.
  if (m_hDialogTemplate) return (LPCDLGTEMPLATEW)::GlobalLock(m_hDialogTemplate);
  return m_lpDialogTemplate;
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, HINSTANCE instance) {
  if (!dialogTemplate) return FALSE;
  if (!instance) instance = AfxGetResourceHandle();
  // ActiveX control items ("{CLSID}" classes) are made by the layer's control host.
  HGLOBAL withControls = AfxRewriteControlTemplate(dialogTemplate);
  if (withControls) {
    AfxOleInit();
    dialogTemplate = (LPCDLGTEMPLATEW)::GlobalLock(withControls);
  }
  // Hooked immediately before the call so that the object is attached while the window is being
  // created and its map can already handle WM_INITDIALOG.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamW(instance, dialogTemplate, parent ? parent->GetSafeHwnd() : nullptr,
                                           &AfxDlgProc, (LPARAM)m_lpDialogInit);
  if (withControls) {
    ::GlobalUnlock(withControls);
    ::GlobalFree(withControls);
  }
  // The hook has to be removed whether or not creation worked. If it reports failure, a window
  // that exists anyway is destroyed, as the object does not control it.
  if (!AfxUnhookWindowCreate()) {
    if (hWnd) ::DestroyWindow(hWnd);
    return FALSE;
  }
  if (!hWnd) {
    AfxTrace(L"a dialog could not be created (error %u)\n", (unsigned)::GetLastError());
    return FALSE;
  }
  // False if OnInitDialog, say, already destroyed the window and m_hWnd was cleared.
  return m_hWnd == hWnd;
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent) {
  // Null keeps the template already set, which is how the constructor's template and both
  // CreateIndirect versions are used.
  if (templateName) {
    if (IS_INTRESOURCE(templateName)) {
      m_lpszTemplateName = templateName;
    } else {
      m_strTemplateName = templateName;
      m_lpszTemplateName = m_strTemplateName;
    }
  }
  if (parent) m_pParentWnd = parent;
  // Makes a later EndDialog hide the window instead of signalling a loop.
  m_bModal = FALSE;
  HINSTANCE instance = nullptr;
  LPCDLGTEMPLATEW t = LockTemplate(&instance);
  BOOL ok = CreateDlgIndirect(t, m_pParentWnd, instance);
  if (m_hDialogTemplate) ::GlobalUnlock(m_hDialogTemplate);
  return ok;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEW(templateId), parent); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, void* initParam) {
  m_lpDialogTemplate = dialogTemplate;
  m_lpszTemplateName = nullptr;
  m_hDialogTemplate = nullptr;
  m_lpDialogInit = initParam;
  // A null template is not tested here; LockTemplate then returns null and creation yields FALSE.
  return Create((LPCWSTR)nullptr, parent);
}

BOOL CDialog::CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent) {
  m_hDialogTemplate = dialogTemplate;
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = nullptr;
  return Create((LPCWSTR)nullptr, parent);
}

INT_PTR CDialog::DoModal() {
  HINSTANCE instance = nullptr;
  LPCDLGTEMPLATEW t = LockTemplate(&instance);
  // Returns before any owner is disabled.
  if (!t) return -1;
  return RunModal([&](CWnd* owner) {
    BOOL created = CreateDlgIndirect(t, owner, instance);
    // Unlocked as soon as the window exists, not when the dialog closes, since the template is no
    // longer needed.
    if (m_hDialogTemplate) ::GlobalUnlock(m_hDialogTemplate);
    return created;
  });
}

INT_PTR CDialog::RunModal(const std::function<BOOL(CWnd* owner)>& create) {
  // The owner: the parent, or else the safe owner; its top window and the
  // root owner above that are disabled.
  CWnd* owner = m_pParentWnd ? m_pParentWnd : CWnd::GetSafeOwner(nullptr, nullptr);
  HWND hOwner = owner ? owner->GetSafeHwnd() : nullptr;
  afxwnd::ModalOwners owners(hOwner);
  HWND hTop = owners.Top();
  m_hWndTop = hTop;

  // Set before creation because OnInitDialog may already call EndDialog. The raised flag then
  // keeps RunModalLoop from pumping at all, the dialog is not shown by it, and the stored result
  // is returned.
  m_bModal = TRUE;
  m_bEndModal = FALSE;
  m_nModalResult = -1;
  BOOL created = create(CWnd::FromHandle(hOwner));
  if (created) {
    DWORD flags = MLF_SHOWONIDLE;
    if (GetStyle() & DS_NOIDLEMSG) flags |= MLF_NOIDLEMSG;
    RunModalLoop(flags);
  }

  // Owner back first, so that activation returns to it and not elsewhere.
  if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  owners.Restore();
  if (hTop && ::IsWindow(hTop)) ::SetActiveWindow(hTop);
  if (m_hWnd) DestroyWindow();
  m_bModal = FALSE;
  m_hWndTop = nullptr;
  return created ? m_nModalResult : -1;
}

INT_PTR CDialog::RunModalLoop(DWORD flags) {
  _AFX_THREAD_STATE* ts = AfxGetThreadState();
  m_bInModalLoop = TRUE;
  BOOL idle = TRUE;
  LONG idleCount = 0;
  // A template with WS_VISIBLE is on screen already and needs no delayed showing.
  BOOL showIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  MSG peek{};
  while (ContinueModal()) {
    // Idle: show the window the first time, then one WM_KICKIDLE per idle period.
    while (idle && !::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (showIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        showIdle = FALSE;
      }
      if (!(flags & MLF_NOKICKIDLE)) SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++);
      idle = FALSE;
    }
    // The WM_KICKIDLE handler may have ended the dialog, and pumping now could block until another
    // message arrives.
    if (!ContinueModal()) break;
    if (!AfxPumpMessage()) {
      // WM_QUIT ends the loop; it is posted again for the outer loop.
      ::PostQuitMessage((int)ts->m_msgCur.wParam);
      m_nModalResult = -1;
      break;
    }
    // If keys arrive before the queue first runs empty, the dialog is shown at once so that typing
    // does not go to a hidden window.
    if (showIdle && (ts->m_msgCur.message == WM_SYSKEYDOWN || ts->m_msgCur.message == WM_KEYDOWN)) {
      ShowWindow(SW_SHOWNORMAL);
      UpdateWindow();
      showIdle = FALSE;
    }
    if (!m_hWnd) {
      // The window went away without EndDialog: the loop ends as cancelled.
      if (!m_bEndModal) m_nModalResult = -1;
      break;
    }
    if (AfxIsIdleMessage(&ts->m_msgCur)) {
      idle = TRUE;
      idleCount = 0;
    }
  }
  m_bInModalLoop = FALSE;
  // Cleared so that this object can run another loop later.
  m_bEndModal = FALSE;
  return m_nModalResult;
}

BOOL CDialog::ContinueModal() { return m_bInModalLoop && !m_bEndModal; }

void CDialog::EndModalLoop(INT_PTR result) {
  // The result is stored before the flag, and the posted message is needed because the loop may be
  // waiting inside AfxPumpMessage.
  m_nModalResult = result;
  m_bEndModal = TRUE;
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
}

void CDialog::EndDialog(int result) {
  if (m_bModal) {
    EndModalLoop(result);
  } else if (m_hWnd) {
    ShowWindow(SW_HIDE);  // a modeless dialog is kept
  }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // Runs before OnInitDialog, and so before the first data exchange.
  PreInitDialog();
  return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  OnSetFont(CFont::FromHandle((HFONT)wParam));
  return Default();
}

void CDialog::PreInitDialog() {}
void CDialog::OnSetFont(CFont* font) { m_pFont = font; }

BOOL CDialog::OnInitDialog() {
  // This first exchange also attaches members bound with DDX_Control, so an override must call
  // this version before using them. Returning TRUE lets the system set the initial focus.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed check has already shown its message and placed the focus, so the dialog simply stays
  // open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// No exchange takes place, so the fields keep their values from the last save.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Only keyboard messages for this dialog or its children go further. TRUE means the message has
  // been used up and must not be dispatched again.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  // The dialog manager takes every key: the main window's accelerators come first.
  if (afxwnd::OfferKeyToMainWindow(m_hWnd, pMsg)) return TRUE;
  return ::IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The dialog's own map has priority, and the application sees only what it leaves.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Commands and update requests go on to the application; notifications do not.
  if (nCode != CN_COMMAND && nCode != (int)CN_UPDATE_COMMAND_UI) return FALSE;
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A window that had a procedure before being subclassed goes back to that one; otherwise the
  // system's dialog default supplies behaviour such as default buttons and focus.
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefDlgProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CWnd::WindowProc(message, wParam, lParam);
}

// WM_NEXTDLGCTL is used instead of SetFocus because it also updates the default button. With
// lParam 0, wParam 0 moves forward and 1 moves back; with lParam 1, as in GotoDlgCtrl, wParam is
// the target's handle.
void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control && control->m_hWnd) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)control->m_hWnd, 1);
}
