// Dialog templates of the publishing dialogs, built in memory: the
// publishing library carries no resource script of its own.
#pragma once
#include <mfclayer.h>

#include <vector>

namespace nxddlg {

// Window classes of the template's controls, by their atoms.
enum : WORD { kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083 };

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

inline void AddItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
                    LPCWSTR text) {
  AlignDword(t);
  DLGITEMTEMPLATE item = {style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id};
  const WORD* w = reinterpret_cast<const WORD*>(&item);
  t.insert(t.end(), w, w + sizeof(item) / sizeof(WORD));
  t.push_back(0xFFFF);
  t.push_back(cls);
  AddString(t, text);
  t.push_back(0);
}

}  // namespace nxddlg
