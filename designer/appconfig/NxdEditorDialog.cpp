/*
 * Helpers that the editors' dialogs call one by one, without state of their own: whatever must
 * last, such as the hold flag or the splitter bar, lives in the caller's variables.
 * NxdHoldStartXml and NxdReleaseStartXml form a pair around an editor's life, joined by that flag.
 * The Enter helpers work on a message before the dialog handles it, since the dialog would take
 * the key for its default button.
 */
#include "NxdEditorDialog.h"

#include <mossglen/SplitterBar.h>
#include <qz/QzGridWnd.h>

#include "NxdProject.h"

void NxdSetWindowIcon(CWnd* dialog, HICON icon) {
  if (!icon) return;
  dialog->SetIcon(icon, TRUE);
  dialog->SetIcon(icon, FALSE);
}

BOOL NxdHoldStartXml(ProjectRecord* project, BOOL* held) {
  // This path does not write *held, so the caller sets it to FALSE beforehand; otherwise
  // NxdReleaseStartXml would act on an undefined flag.
  if (!project || !project->GetStartXml()) return TRUE;
  // The hold is detected by comparing counts around the lock call, because the call's result only
  // says whether the editor is read only.
  const int holds = project->GetHoldCount();
  const int locked = project->LockStartXml();
  *held = project->GetHoldCount() > holds;
  return locked != 0;
}

void NxdReleaseStartXml(ProjectRecord* project, BOOL* held) {
  if (*held && project) project->UnlockStartXml();
  *held = FALSE;
}

void NxdMarkCaptionReadOnly(CWnd* dialog) {
  CString caption;
  dialog->GetWindowText(caption);
  dialog->SetWindowText(caption + L" (Read only)");
}

RECT NxdChildRect(HWND dialog, HWND child) {
  RECT rect = {};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, dialog, (POINT*)&rect, 2);
  return rect;
}

BOOL NxdCreatePaneSplitter(CWnd* dialog, std::unique_ptr<CSplitterBar>* bar, UINT id, HWND left, CWnd* right) {
  const RECT pane = NxdChildRect(dialog->m_hWnd, left);
  // The bar starts 2 pixels right of the pane and is 1 pixel wide: a pane ending at x = 200 gives
  // a bar from 202 to 203.
  RECT place = {pane.right + 2, pane.top, pane.right + 3, pane.bottom};
  bar->reset(new CSplitterBar);
  if (!(*bar)->Create(WS_CHILD | WS_VISIBLE, place, dialog, id)) {
    bar->reset();
    return FALSE;
  }
  (*bar)->SetPanes(CWnd::FromHandle(left), right);
  return TRUE;
}

BOOL NxdDispatchEnterInGrid(MSG* msg, CWnd* grid) {
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN || !grid || !grid->m_hWnd) return FALSE;
  if (msg->hwnd != grid->m_hWnd && !::IsChild(grid->m_hWnd, msg->hwnd)) return FALSE;
  ::DispatchMessageW(msg);
  return TRUE;
}

BOOL NxdIsGridWindow(const QzGridWnd& grid, HWND window) {
  if (!grid.m_hWnd || !window) return FALSE;
  CWnd* cells = grid.GetCellWnd();
  return window == grid.m_hWnd || (cells && window == cells->m_hWnd);
}

void NxdEnterEditsGridCell(MSG* msg, const QzGridWnd& grid) {
  // The message is changed in place, so this has to run before the message is translated or
  // dispatched.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && NxdIsGridWindow(grid, msg->hwnd)) msg->wParam = VK_F2;
}

namespace {

const grid_header_info_ kVariableColumnsWithType[] = {
    {L"ID", QZGC_TEXT, QZGS_PLAIN, 80},
    {L"Type", QZGC_CHOICE, QZGS_PLAIN, 70},
    {L"Value", QZGC_TEXT, QZGS_PLAIN, 150},
    {L"Comment", QZGC_TEXT, QZGS_PLAIN, 300},
};
const grid_header_info_ kVariableColumnsIdValue[] = {
    {L"ID", QZGC_TEXT, QZGS_PLAIN, 80},
    {L"Value", QZGC_TEXT, QZGS_PLAIN, 150},
};

}  // namespace

const grid_header_info_* NxdVariableColumns(BOOL withType) {
  return withType ? kVariableColumnsWithType : kVariableColumnsIdValue;
}

void NxdFillVariableTypeChoices(QzGridWnd& grid, int row, int column) {
  grid.ComboResetContents(row, column);
  grid.AddComboString(row, column, L"Global");
  grid.AddComboString(row, column, L"Share");
}
