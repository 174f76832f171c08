// Pieces shared by the command bars' sources.
#pragma once
#include <tk/commandbars.h>

namespace tkcb {

// The short text of a command: its string resource after the first "\n"
// (up to a second one); "" when it has none.
CString CommandText(UINT id);
// The title of a pane or a context entry: the text after the first "\n",
// or the whole string when it has none.
CString TitleText(UINT id);
// The command bars of the frame that window belongs to (null: none).
CXTPCommandBars* FindCommandBars(CWnd* wnd);
// The height of the GUI font's lines in window's DC.
int GuiFontHeight(HWND window);
// A close button's cross, inside box less 4 pixels.
void DrawCross(CDC* dc, CRect box, COLORREF color);
// Runs the update handlers of every item of menu (and of its popups)
// against owner's command route.
void UpdateMenuItems(CWnd* owner, HMENU menu);

}  // namespace tkcb
