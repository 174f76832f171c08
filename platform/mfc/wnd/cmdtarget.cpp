// CCmdTarget: map lookup and command dispatch; CCmdUI and menu update.
#include "wndint.h"

// Routes commands to handlers and lets those handlers set the state of menu items and controls.
// OnCmdMsg unpacks the notification code, DispatchCommand searches the chained message maps, and
// the entry found is either called through its thunk or, for a probe, just reported.
// AfxUpdateMenuCmdUI walks a popup with one CCmdUI and calls DoUpdate for its commands, which
// sends an update request along the same route. The flag m_bEnableChanged carries back whether a
// handler decided the enabled state, so it is cleared before each request.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  // The null thunk ends the entry list, and the null base function ends the chain of maps. The
  // search loops rely on both.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message) {
  // These two need a code and an id to match and are found by FindCommandEntry.
  if (message == WM_COMMAND || message == WM_NOTIFY) return nullptr;
  // The most derived map comes first and the first match wins, so a derived class overrides the
  // entries of its bases.
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfnThunk; e++) {
      if (e->pnRegistered) {
        // The number of a registered message is known only at run time, so the entry points to the
        // variable that holds it.
        if (e->nMessage == AFX_REGISTERED_MESSAGE && *e->pnRegistered == message) return e;
      } else if (e->nMessage == message) {
        return e;
      }
    }
  }
  return nullptr;
}

const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindCommandEntry(const AFX_MSGMAP* map, UINT message, int code, UINT id) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfnThunk; e++) {
      if (e->nMessage != message || e->pnRegistered) continue;
      const int update = (int)CN_UPDATE_COMMAND_UI;
      // Ordinary codes are compared by their low 16 bits, so 65524 matches an entry with -12 (both
      // 0xFFF4). Update requests are compared in full, or a code of 65535 would pass for
      // CN_UPDATE_COMMAND_UI, which is -1.
      bool codeMatches = (code == update || e->nCode == update)
                             ? e->nCode == code
                             : (WORD)e->nCode == (WORD)code;
      if (codeMatches && id >= e->nID && id <= e->nLastID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::DispatchCommand(UINT message, int code, UINT id, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const AFX_MSGMAP_ENTRY* entry = FindCommandEntry(GetMessageMap(), message, code, id);
  if (!entry) return FALSE;
  // A caller that passes this structure only asks who would handle the command; the handler does
  // not run.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pEntry = entry;
    return TRUE;
  }
  AfxMsgCall call{message, 0, 0, id, code, pExtra, 0};
  // A handler whose thunk yields 0 counts as not having handled the command.
  return entry->pfnThunk(this, call) != 0;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT message = WM_COMMAND;
  int code = nCode;
  if (nCode != (int)CN_UPDATE_COMMAND_UI && HIWORD((UINT)nCode) == WM_NOTIFY) {
    message = WM_NOTIFY;
    // The sign is restored from 16 bits: 0x004EFFFE has WM_NOTIFY in its high word and gives the
    // code -2.
    code = (int)(short)LOWORD((UINT)nCode);
  }
  // An update request whose CCmdUI is only probed for a handler carries the CCmdUI as pExtra too.
  return DispatchCommand(message, code, nID, pExtra, pHandlerInfo);
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  else ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  else ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

AFX_API void AFXAPI AfxCmdUIResetRouting(CCmdUI* ui) { ui->m_bContinueRouting = FALSE; }
AFX_API BOOL AFXAPI AfxCmdUIHandled(const CCmdUI* ui) { return !ui->m_bContinueRouting; }

// ---------------------------------------------------------------------------
// CCmdUI

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther && m_pOther->m_hWnd) {
    // A disabled window that keeps the focus would swallow the keyboard, so the focus moves to the
    // next control first.
    if (!on && ::GetFocus() == m_pOther->m_hWnd) {
      HWND parent = ::GetParent(m_pOther->m_hWnd);
      if (parent) ::SendMessageW(parent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(on);
  }
  // Set for either value of the argument: it records that a handler decided, not what it decided.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    if (m_pSubMenu) return;  // the item opens a popup: no check mark
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && m_pOther->m_hWnd) {
    // The control is asked first, since BM_SETCHECK has a meaning only for buttons.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, (WPARAM)check);
  }
}

void CCmdUI::SetRadio(BOOL on) {
  if (m_pMenu && !m_pSubMenu) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    // Type and state are read before they are written, so the item's other bits survive.
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    ::GetMenuItemInfoW(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    info.fType |= MFT_RADIOCHECK;
    info.fState = on ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
    ::SetMenuItemInfoW(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    return;
  }
  SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR text) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    // These bits describe the old kind of item and would clash with MF_STRING; the enabled and
    // checked bits stay.
    state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther && m_pOther->m_hWnd) {
    CString old;
    m_pOther->GetWindowText(old);
    // Unchanged text is not set again, which avoids a repaint at every idle update.
    if (old != text) m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  // Separators, popups and system commands from 0xF000 up are not routed.
  if (m_nID == 0 || m_nID == (UINT)-1 || m_nID >= 0xF000 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    // The handler left the enabled state open, so a second request probes for a command handler
    // without running it. The item is enabled exactly when one exists.
    BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(hasHandler);
  }
  return handled;
}

void AFXAPI AfxUpdateMenuCmdUI(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler) {
  if (!popup || !popup->m_hMenu) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = popup->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = popup->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == (UINT)-1) {
      // An item that opens a popup follows the update handler of the popup's
      // first command, and is enabled otherwise: a first command without a
      // handler must not make the popup's other items unreachable.
      state.m_pSubMenu = popup->GetSubMenu((int)state.m_nIndex);
      if (!state.m_pSubMenu) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == (UINT)-1) continue;
      state.DoUpdate(target, FALSE);
      if (!state.m_bEnableChanged) state.Enable(TRUE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
    }
    // An update handler may have removed items.
    UINT count = popup->GetMenuItemCount();
    if (count < state.m_nIndexMax) {
      // The loop's increment must land on the item that moved up. If one item goes at index 2, the
      // index becomes 1 and then 2 again, which is the next unseen item.
      state.m_nIndex -= (state.m_nIndexMax - count);
      while (state.m_nIndex < count && popup->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = count;
  }
}
