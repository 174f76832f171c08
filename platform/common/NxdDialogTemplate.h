// Dialog templates built in memory, for the dialogs of libraries that carry
// no resource script of their own. Also the plumbing those dialogs share:
// running on a template and the controls made in place of a template's
// placeholder.
#pragma once
#include <mfclayer.h>

#include <vector>

namespace nxddlg {

// The text of control id of a dialog or page; empty when it has none or
// is not there.
inline CString ItemText(HWND dialog, int id)
{
    HWND w = ::GetDlgItem(dialog, id);
    int n = w ? ::GetWindowTextLengthW(w) : 0;
    CString s;
    if (n > 0) {
        ::GetWindowTextW(w, s.GetBuffer(n + 1), n + 1);
        s.ReleaseBuffer();
    }
    return s;
}

// Window classes of the template's controls, by their atoms.
enum : WORD { kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083, kCombo = 0x0085 };

// The style of the dialogs the user can size.
const DWORD kResizableStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER;

inline void AddString(std::vector<WORD>& t, LPCWSTR text) {
  for (; text && *text; ++text) t.push_back(*text);
  t.push_back(0);
}

inline void AlignDword(std::vector<WORD>& t) {
  if (t.size() % 2) t.push_back(0);
}

// The head of the template with count controls to follow, in the 8-point dialog font.
inline void Begin(std::vector<WORD>& t, DWORD style, short cx, short cy, LPCWSTR caption, WORD count) {
  DLGTEMPLATE head = {style | DS_SETFONT, 0, count, 0, 0, cx, cy};
  const WORD* w = reinterpret_cast<const WORD*>(&head);
  t.insert(t.end(), w, w + sizeof(head) / sizeof(WORD));
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  AddString(t, caption);
  t.push_back(8);
  AddString(t, L"MS Shell Dlg");
}

// A child control of the given style (WS_VISIBLE only where style has it).
inline void AddControl(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
                       LPCWSTR text) {
  AlignDword(t);
  DLGITEMTEMPLATE item = {style | WS_CHILD, 0, x, y, cx, cy, id};
  const WORD* w = reinterpret_cast<const WORD*>(&item);
  t.insert(t.end(), w, w + sizeof(item) / sizeof(WORD));
  t.push_back(0xFFFF);
  t.push_back(cls);
  AddString(t, text);
  t.push_back(0);
}

// A visible child control.
inline void AddItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
                    LPCWSTR text) {
  AddControl(t, style | WS_VISIBLE, x, y, cx, cy, id, cls, text);
}

// Runs the dialog modally on the template.
inline INT_PTR RunModal(CDialog& dialog, const std::vector<WORD>& t, CWnd* parent) {
  dialog.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), parent);
  return dialog.CDialog::DoModal();
}

// Opens the dialog modeless on the template.
inline BOOL OpenModeless(CDialog& dialog, const std::vector<WORD>& t, CWnd* parent) {
  return dialog.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), parent);
}

// The area of the placeholder control id, in the dialog's client coordinates.
inline CRect PlaceholderArea(CWnd& dialog, UINT id) {
  CRect area;
  dialog.GetDlgItem(id)->GetWindowRect(&area);
  dialog.ScreenToClient(&area);
  return area;
}

// The area of the placeholder, which is hidden: a window of another id goes there.
inline CRect HidePlaceholder(CWnd& dialog, UINT id) {
  CRect area = PlaceholderArea(dialog, id);
  dialog.GetDlgItem(id)->ShowWindow(SW_HIDE);
  return area;
}

// A report list of single selection in place of the placeholder, taking its id;
// FALSE when the list cannot be made.
inline BOOL ReplaceWithList(CWnd& dialog, UINT id, CListCtrl& list) {
  CRect area = PlaceholderArea(dialog, id);
  dialog.GetDlgItem(id)->DestroyWindow();
  return list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                     area, &dialog, id);
}

}  // namespace nxddlg
