/*
 * Shows the Device popup for a form window and carries out its commands. The popup sends the
 * chosen id to its owner as WM_COMMAND; SimulatorRunDeviceCommand acts on an X control or on the
 * frame. The same ids reaching the frame from the bar or a key pass through OnDeviceCmdMsg, which
 * picks the active child or the single form.
 */
#include "SimulatorDeviceMenu.h"

#include <qz/QzRuntimeDispids.h>

#include "CAboutDlg.h"
#include "CMenuEx.h"
#include "MainFrm.h"
#include "QzChildDialog.h"
#include "SimulatorMenuRes.h"
#include "VelquinSView.h"

using namespace QzRuntime;

namespace {
// The Device popup is the third from the end of the menu.
const int kDeviceFromEnd = 3;

// The zero position and size are ignored under SWP_NOMOVE and SWP_NOSIZE: only the stacking order
// changes, and the frame is not activated.
void PlaceFrameOnTop(CMainFrame* frame, bool topmost) {
  ::SetWindowPos(frame->m_hWnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}
}  // namespace

BOOL SimulatorIsDeviceCommand(UINT id) {
  return id == ID_DEVICE_SOURCE_VIEW || id == ID_DEVICE_RELOAD || id == ID_DEVICE_TOPMOST ||
         id == ID_DEVICE_DISABLE_WARNING || id == ID_APP_ABOUT;
}

BOOL SimulatorShowDeviceMenu(CWnd* owner, CWnd& x, long left, long top, CMainFrame* frame) {
  if (!owner || !owner->m_hWnd || !frame) return FALSE;
  CMenuEx menu;
  if (!menu.LoadFromResource(IDR_SIMULATOR_MENU)) return FALSE;
  // Places count from 0, so with 5 top-level entries the popup is at 5 - 3 = 2; an entry added
  // after it would shift the count.
  CMenu* device = menu.SubMenuAt(menu.GetMenuItemCount() - kDeviceFromEnd);
  if (!device) return FALSE;
  SimulatorDeviceFlags& flags = frame->DeviceFlags();
  device->CheckMenuItem(ID_DEVICE_TOPMOST, MF_BYCOMMAND | (flags.Topmost() ? MF_CHECKED : MF_UNCHECKED));
  device->CheckMenuItem(ID_DEVICE_DISABLE_WARNING,
                        MF_BYCOMMAND | (flags.ReadDisableWarning() ? MF_CHECKED : MF_UNCHECKED));
  POINT at = {left, top};
  if (x.m_hWnd) ::ClientToScreen(x.m_hWnd, &at);
  const HWND self = owner->m_hWnd;
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the popup is dismissed, instead
  // of posting it. The owner may be destroyed while the popup is open, so its handle is copied
  // beforehand and tested before the send.
  const UINT id = (UINT)::TrackPopupMenu(device->m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y,
                                         0, self, nullptr);
  menu.DestroyAll();
  if (id && ::IsWindow(self)) ::SendMessageW(self, WM_COMMAND, id, 0);
  return TRUE;
}

BOOL SimulatorRunDeviceCommand(UINT id, CMainFrame* frame, CWnd& x) {
  if (!SimulatorIsDeviceCommand(id) || !frame || !frame->m_hWnd) return FALSE;
  switch (id) {
    case ID_DEVICE_SOURCE_VIEW:
      frame->ShowFormSource(x);
      break;
    case ID_DEVICE_RELOAD:
      if (x.m_hWnd) x.InvokeHelper(kXReload, DISPATCH_METHOD, nullptr);
      break;
    case ID_DEVICE_TOPMOST:
      PlaceFrameOnTop(frame, frame->DeviceFlags().ToggleTopmost());
      break;
    case ID_DEVICE_DISABLE_WARNING:
      frame->DeviceFlags().ReadDisableWarning();
      frame->DeviceFlags().ToggleDisableWarning();
      break;
    case ID_APP_ABOUT:
      SimulatorShowAbout(frame);
      break;
  }
  return TRUE;
}

void SimulatorUpdateDeviceCommand(UINT id, CCmdUI* ui, CMainFrame* frame) {
  if (!ui || !frame) return;
  if (id == ID_DEVICE_TOPMOST) ui->SetCheck(frame->DeviceFlags().Topmost() ? 1 : 0);
  if (id == ID_DEVICE_DISABLE_WARNING) ui->SetCheck(frame->DeviceFlags().ReadDisableWarning() ? 1 : 0);
}

// The frame's side: the simulator's menu on the bar from the frame's
// creation, with its Window popup as the bar's window popup; its keys
// (Ctrl+F5 Reload, Ctrl+F4 SourceView) as the frame's accelerators.
void CMainFrame::LoadResourceMenu() {
  if (!m_hAccelTable) m_hAccelTable = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_SIMULATOR_MENU));
  if (!m_resourceMenu.LoadFromResource(IDR_SIMULATOR_MENU)) return;
  m_menuBar.AttachBarMenu(&m_resourceMenu, ResourceWindowPopup());
}

CMenuEx* CMainFrame::ResourceWindowPopup() {
  // The match is on the exact text, mnemonic included, so a changed caption in the resource would
  // leave the bar without its window popup.
  for (int i = 0; i < m_resourceMenu.RecordCount(); ++i)
    if (m_resourceMenu.RecordAt(i)->text == L"Window(&W)")
      if (CMenu* popup = m_resourceMenu.SubMenuAt(i))
        return dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(popup->m_hMenu));
  return nullptr;
}

// A Device command reaching the frame (from the bar or a key) is the active
// form window's: the active child's, or the one form of single-form mode.
BOOL CMainFrame::OnDeviceCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // A non-null info only asks who would handle the command, so nothing may run for it. About is
  // left to other handlers, as it needs no form.
  if (info || id == ID_APP_ABOUT || !SimulatorIsDeviceCommand(id)) return FALSE;
  if (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) return FALSE;
  Qz_ChildDialog* child = m_view && m_view->m_hWnd ? m_view->GetActiveChild() : nullptr;
  CWnd* x = child ? &child->Control() : m_x.m_hWnd ? &m_x : nullptr;
  if (code == CN_UPDATE_COMMAND_UI) {
    CCmdUI* ui = (CCmdUI*)extra;
    ui->Enable(x && x->m_hWnd);
    SimulatorUpdateDeviceCommand(id, ui, this);
    return TRUE;
  }
  // The child gets the command as a message, so its own handler runs it; the single form's is run
  // here. With neither, the command still counts as handled.
  if (child) child->SendMessage(WM_COMMAND, id);
  else if (x) SimulatorRunDeviceCommand(id, this, *x);
  return TRUE;
}
