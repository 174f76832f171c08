// The command bars of a frame: the menu bar (the frame's own menu, prepared
// once per menu handle), toolbars in rows at the top, hidden commands, the
// window list, key texts in menus, popup menus and popup bars, the bar
// context menu and the saved state.
#include "cbint.h"
#include <tk/docking.h>
#include <commctrl.h>
#include <algorithm>

namespace tkcb {

// For the resource "Saves the file\nSave\nmore" the answer is "Save". Id 0 and a missing resource
// give "", just as a string without a line break does.
CString CommandText(UINT id) {
  CString text;
  if (id == 0 || !text.LoadString(id)) return CString();
  int nl = text.Find(L'\n');
  if (nl < 0) return CString();
  text = text.Mid(nl + 1);
  nl = text.Find(L'\n');
  return nl < 0 ? text : text.Left(nl);
}

// Takes the same part as CommandText but falls back to the whole string: a resource "Toolbox"
// gives "Toolbox" here and "" there.
CString TitleText(UINT id) {
  CString text;
  if (id == 0 || !text.LoadString(id)) return CString();
  int nl = text.Find(L'\n');
  if (nl < 0) return text;
  text = text.Mid(nl + 1);
  nl = text.Find(L'\n');
  return nl < 0 ? text : text.Left(nl);
}

// Climbs the parents until it meets an MDI frame. At a window that is no child the parent chain
// ends, and the search starts again from that window's owner, so a dialog owned by the frame finds
// the frame's bars.
CXTPCommandBars* FindCommandBars(CWnd* wnd) {
  for (CWnd* w = wnd; w; w = w->GetParent()) {
    if (auto* frame = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, w)) return frame->GetCommandBars();
    if (!(w->GetStyle() & WS_CHILD)) {
      // A top-level window that is no frame: its owner may be one.
      CWnd* owner = CWnd::FromHandle(::GetWindow(w->m_hWnd, GW_OWNER));
      // The comparison with w keeps a window that is its own owner from recursing without end.
      if (owner && owner != w) return FindCommandBars(owner);
      break;
    }
  }
  return nullptr;
}

// The stock font needs no deletion, but the DC's former font has to be selected back before the DC
// is released.
int GuiFontHeight(HWND window) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return (int)tm.tmHeight;
}

void DrawCross(CDC* dc, CRect box, COLORREF color) {
  CPen pen(PS_SOLID, 2, color);
  CPen* old = dc->SelectObject(&pen);
  // box is a copy, so the caller's rectangle stays as it was. A box of 16 by 16 pixels leaves a
  // cross of 8 by 8 in its middle.
  box.DeflateRect(4, 4);
  dc->MoveTo(box.left, box.top);
  dc->LineTo(box.right, box.bottom);
  dc->MoveTo(box.right, box.top);
  dc->LineTo(box.left, box.bottom);
  // The pen has to leave the DC before its destructor deletes it at the end of the function.
  dc->SelectObject(old);
}

void UpdateMenuItems(CWnd* owner, HMENU menu) {
  if (!owner || !menu) return;
  CFrameWnd* frame = owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner) : nullptr;
  // The last argument decides whether commands without a handler are greyed. A frame brings its
  // own setting; for other owners they are greyed.
  AfxUpdateMenuCmdUI(owner, CMenu::FromHandle(menu), frame ? frame->m_bAutoMenuEnable : TRUE);
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i)) UpdateMenuItems(owner, sub);
}

}  // namespace tkcb

namespace {

// Answers "" when the position has no text, as the buffer starts zeroed; longer texts are cut to
// what the buffer holds.
CString ItemText(HMENU menu, int pos) {
  wchar_t buf[512] = {};
  ::GetMenuStringW(menu, (UINT)pos, buf, 511, MF_BYPOSITION);
  return buf;
}

// Only the string is named in the mask, so the item's id, state and popup stay untouched.
void SetItemText(HMENU menu, int pos, const CString& text) {
  MENUITEMINFOW mii{sizeof mii};
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = const_cast<LPWSTR>((LPCWSTR)text);
  ::SetMenuItemInfoW(menu, (UINT)pos, TRUE, &mii);
}

BOOL IsSeparator(HMENU menu, int pos) {
  MENUITEMINFOW mii{sizeof mii};
  mii.fMask = MIIM_FTYPE;
  return ::GetMenuItemInfoW(menu, (UINT)pos, TRUE, &mii) && (mii.fType & MFT_SEPARATOR);
}

// The window-list entries of popup go, and the separator that came with them.
void RemoveWindowEntries(HMENU popup, BOOL separator) {
  int first = -1;
  // Runs from the end so that a deletion does not shift the entries still to be visited; first
  // therefore ends as the lowest position removed.
  for (int i = ::GetMenuItemCount(popup) - 1; i >= 0; --i) {
    UINT id = ::GetMenuItemID(popup, i);
    if (id >= TK_ID_WINDOW_FIRST && id <= TK_ID_WINDOW_LAST) {
      ::DeleteMenu(popup, (UINT)i, MF_BYPOSITION);
      first = i;
    }
  }
  // In "Cascade, separator, window 1, window 2" the entries at 3 and 2 go, first is 2, and the
  // separator at 1 goes too. The caller's flag protects a separator that belongs to the menu
  // itself.
  if (separator && first > 0 && IsSeparator(popup, first - 1)) ::DeleteMenu(popup, (UINT)(first - 1), MF_BYPOSITION);
}

// One entry per MDI child of the site: "&1 title", the active one checked.
// Answers whether a separator was put before them.
BOOL AddWindowEntries(HMENU popup, CFrameWnd* site, UINT excludeTemplateId) {
  auto* frame = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, site);
  if (!frame) return FALSE;
  CArray<CMDIChildWnd*, CMDIChildWnd*> children;
  frame->GetMDIChildren(children, excludeTemplateId);
  if (children.GetSize() == 0) return FALSE;
  // The frame gets the same array the entries are numbered from: entry i has the id
  // TK_ID_WINDOW_FIRST + i, so the order must not change between this call and the loop.
  frame->NoteWindowList(children);
  BOOL separator = ::GetMenuItemCount(popup) > 0;
  if (separator) ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  CMDIChildWnd* active = frame->MDIGetActive();
  // Ends at the last reserved id, so further children get no entry instead of an id that belongs
  // to another command.
  for (INT_PTR i = 0; i < children.GetSize() && TK_ID_WINDOW_FIRST + i <= TK_ID_WINDOW_LAST; ++i) {
    CString title;
    children[i]->GetWindowText(title);
    CString text;
    // Just the first nine get an access key, since "&10" would underline the 1 a second time.
    if (i < 9) text.Format(L"&%d %s", (int)i + 1, (LPCWSTR)title);
    else text.Format(L"%d %s", (int)i + 1, (LPCWSTR)title);
    UINT flags = MF_STRING | (children[i] == active ? MF_CHECKED : 0);
    ::AppendMenuW(popup, flags, TK_ID_WINDOW_FIRST + (UINT)i, text);
  }
  return separator;
}

}  // namespace

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTkMenuBar, CObject)
CTkMenuBar::CTkMenuBar() = default;
CTkMenuBar::~CTkMenuBar() = default;

IMPLEMENT_DYNAMIC(CXTPCommandBars, CCmdTarget)

CXTPCommandBars::CXTPCommandBars(CFrameWnd* site) : m_pSite(site) {}

// Add creates the toolbars with new, and this list owns them.
CXTPCommandBars::~CXTPCommandBars() {
  for (INT_PTR i = 0; i < m_toolbars.GetSize(); ++i) delete m_toolbars[i];
  m_toolbars.RemoveAll();
}

// Menu id 0 keeps the frame's present menu and only prepares it. The returned pointer leads to a
// member, so the caller must not delete it; it is null when the frame has no window or no menu.
CTkMenuBar* CXTPCommandBars::SetMenu(LPCWSTR title, UINT menuId) {
  if (!m_pSite || !m_pSite->m_hWnd) return nullptr;
  HMENU menu = ::GetMenu(m_pSite->m_hWnd);
  HMENU wanted = nullptr;
  if (menuId) {
    LPCWSTR name = MAKEINTRESOURCEW(menuId);
    HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
    wanted = module ? ::LoadMenuW(module, name) : nullptr;
  }
  if (wanted) {
    // The frame's own menu becomes the loaded one unless it already is that menu.
    BOOL same = menu && ::GetMenuItemCount(menu) == ::GetMenuItemCount(wanted);
    // Compares the captions of the top level alone, not the contents of the popups.
    for (int i = 0; same && i < ::GetMenuItemCount(menu); ++i) same = ItemText(menu, i) == ItemText(wanted, i);
    if (same) {
      ::DestroyMenu(wanted);
    } else {
      // The window receives its new menu first and the old one is destroyed afterwards, and then
      // only if it was the frame's default. m_hMenuDefault is replaced as well, so the frame does
      // not keep a destroyed handle.
      HMENU old = menu;
      ::SetMenu(m_pSite->m_hWnd, wanted);
      if (old && old == m_pSite->m_hMenuDefault) ::DestroyMenu(old);
      m_pSite->m_hMenuDefault = wanted;
      menu = wanted;
    }
  }
  if (!menu) return nullptr;
  m_menuBar.m_strTitle = title ? title : L"";
  m_menuBar.m_hMenu = menu;
  PrepareMenu(menu, &m_menuBar, TRUE);
  ::DrawMenuBar(m_pSite->m_hWnd);
  return &m_menuBar;
}

CTkToolBar* CXTPCommandBars::Add(LPCWSTR title, UINT barId) {
  if (!m_pSite || !m_pSite->m_hWnd) return nullptr;
  auto* bar = new CTkToolBar;
  bar->m_pCommandBars = this;
  bar->m_strTitle = title ? title : L"";
  bar->m_nBarID = barId;
  // The bar enters the list only after its window exists, so a failed creation leaves the list as
  // it was. The id counter moves on either way.
  if (!bar->CreateNative(WS_VISIBLE, m_pSite, m_nNextBarId++)) {
    delete bar;
    return nullptr;
  }
  bar->SetOwner(m_pSite);
  m_toolbars.Add(bar);
  RecalcLayout();
  return bar;
}

CTkToolBar* CXTPCommandBars::FindCommandBar(UINT barId) const {
  for (INT_PTR i = 0; i < m_toolbars.GetSize(); ++i)
    if (m_toolbars[i]->GetBarID() == barId) return m_toolbars[i];
  return nullptr;
}

CTkToolBar* CXTPCommandBars::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_toolbars[index] : nullptr;
}

// A null array adds nothing, and an id already in the list is not added twice.
void CXTPCommandBars::HideCommands(const UINT* ids, int count) {
  for (int i = 0; ids && i < count; ++i)
    if (!IsHiddenCommand(ids[i])) m_hidden.Add(ids[i]);
}

BOOL CXTPCommandBars::IsHiddenCommand(UINT id) const {
  for (INT_PTR i = 0; i < m_hidden.GetSize(); ++i)
    if (m_hidden[i] == id) return TRUE;
  return FALSE;
}

void CXTPCommandBars::AddContextCommand(UINT id) { m_context.Add(id); }
// Id 0 stands for a separator in this list, and ShowContextMenu draws it as one.
void CXTPCommandBars::AddContextSeparator() { m_context.Add(0); }

void CXTPCommandBars::RecalcLayout() {
  if (m_pSite && m_pSite->m_hWnd) m_pSite->RecalcLayout();
}

CRect CXTPCommandBars::LayoutToolBars(const CRect& client, HDWP* dwp) {
  // Rows filled left to right in the order of creation; a bar that does not
  // fit the rest of a row starts a new one.
  CRect rest = client;
  // With a client 400 wide and bars of 150, 200 and 100, all 26 high, the first two stand at 0 and
  // 150. The third would end at 450, so it starts a row at 26, and the rest begins at 52.
  int x = client.left, rowTop = client.top, rowHeight = 0;
  for (INT_PTR i = 0; i < m_toolbars.GetSize(); ++i) {
    CTkToolBar* bar = m_toolbars[i];
    if (!bar->m_hWnd || !bar->IsVisible()) continue;
    CSize size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    // The first test lets a bar wider than the client stand alone in its row, instead of leaving
    // an empty row above it.
    if (x > client.left && x + size.cx > client.right) {
      rowTop += rowHeight;
      x = client.left;
      rowHeight = 0;
    }
    CRect r(x, rowTop, x + size.cx, rowTop + size.cy);
    // Without a handle the pass just measures. DeferWindowPos may answer null; the remaining bars
    // are then measured but no longer placed.
    if (dwp && *dwp)
      *dwp = ::DeferWindowPos(*dwp, bar->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
    x += size.cx;
    rowHeight = std::max(rowHeight, (int)size.cy);
  }
  // Kept within the client, so many rows in a small window leave an empty rest and not an inverted
  // one.
  rest.top = std::min((int)client.bottom, rowTop + rowHeight);
  m_rectDock = CRect(client.left, client.top, client.right, rest.top);
  return rest;
}

// ---------------------------------------------------------------------------
// Menus

BOOL CXTPCommandBars::IsPrepared(HMENU menu) const {
  for (INT_PTR i = 0; i < m_prepared.GetSize(); ++i)
    if (m_prepared[i] == menu) return TRUE;
  return FALSE;
}

// Does its work once per handle: a second pass would ask the site about the same items again and
// list window popups twice. Key texts come last, when the hidden items are already gone.
void CXTPCommandBars::PrepareMenu(HMENU menu, CObject* bar, BOOL topLevel) {
  if (!menu || IsPrepared(menu)) return;
  m_prepared.Add(menu);
  PrepareItems(menu, bar, topLevel);
  UpdateKeyTexts(menu);
}

// Offers each item that is no separator to the site through TKWM_CREATECONTROL. The site answers 1
// when it has filled the structure, and may hide the item or mark a popup as a window list; popups
// are then walked the same way.
void CXTPCommandBars::PrepareItems(HMENU menu, CObject* bar, BOOL topLevel) {
  // The count is read anew on every pass and i moves on only at the bottom, because hidden items
  // are deleted on the way.
  for (int i = 0; i < ::GetMenuItemCount(menu);) {
    HMENU sub = ::GetSubMenu(menu, i);
    CString caption = ItemText(menu, i);
    int tab = caption.Find(L'\t');
    if (tab >= 0) caption = caption.Left(tab);
    TkCreateControl cc{};
    cc.pCommandBar = bar;
    // Points into a local string, so the receiver may use it only while it handles the message.
    cc.lpszCaption = caption;
    cc.nID = sub ? 0 : ::GetMenuItemID(menu, i);
    cc.nIndex = i;
    cc.bPopup = sub != nullptr;
    cc.bTopLevel = topLevel;
    cc.hMenu = sub ? sub : menu;
    BOOL filled = IsSeparator(menu, i) ? FALSE
                  : m_pSite ? m_pSite->SendMessage(TKWM_CREATECONTROL, 0, (LPARAM)&cc) == 1
                            : FALSE;
    if (filled && cc.bHidden) {
      ::DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
      // The next item has moved into this position, so i must stay: with item 2 deleted, the
      // former item 3 is now the one at 2.
      continue;
    }
    if (filled && cc.nKind == 1 && sub) {
      WindowList list{sub, cc.nExcludeTemplateId, FALSE};
      m_windowLists.Add(list);
    }
    if (sub) PrepareItems(sub, bar, FALSE);
    ++i;
  }
}

BOOL CXTPCommandBars::IsWindowListPopup(HMENU popup, UINT* excludeTemplateId) const {
  for (INT_PTR i = 0; i < m_windowLists.GetSize(); ++i)
    if (m_windowLists[i].menu == popup) {
      if (excludeTemplateId) *excludeTemplateId = m_windowLists[i].excludeTemplateId;
      return TRUE;
    }
  return FALSE;
}

void CXTPCommandBars::UpdateKeyTexts(HMENU menu) {
  if (m_shortcuts.GetChangeCount() == 0) return;  // no table given: menus keep their texts
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      UpdateKeyTexts(sub);
      continue;
    }
    UINT id = ::GetMenuItemID(menu, i);
    // GetMenuItemID answers -1 for an item that opens a popup; such items and separators have no
    // key text.
    if (id == 0 || id == (UINT)-1 || IsSeparator(menu, i)) continue;
    if (id >= TK_ID_WINDOW_FIRST && id <= TK_ID_WINDOW_LAST) continue;
    CString text = ItemText(menu, i), base = text;
    int tab = base.Find(L'\t');
    if (tab >= 0) base = base.Left(tab);
    CString key = m_shortcuts.GetKeyText(id);
    // "&Save\tCtrl+S" with the key now F2 becomes "&Save\tF2", and with no key it becomes "&Save".
    // Cutting at the tab first keeps old key texts from piling up.
    CString wanted = key.IsEmpty() ? base : base + L"\t" + key;
    if (wanted != text) SetItemText(menu, i, wanted);
  }
}

// Prepared handles are kept after their menus may have been destroyed, hence the IsMenu test.
void CXTPCommandBars::UpdateKeyTexts() {
  for (INT_PTR i = 0; i < m_prepared.GetSize(); ++i)
    if (::IsMenu(m_prepared[i])) UpdateKeyTexts(m_prepared[i]);
}

void CXTPCommandBars::OnInitMenuPopup(HMENU popup) {
  if (!popup) return;
  for (INT_PTR i = 0; i < m_windowLists.GetSize(); ++i) {
    // A reference, because the separator flag written below has to last until the popup opens
    // next, when it tells what to remove.
    WindowList& list = m_windowLists[i];
    if (list.menu != popup) continue;
    // Last time's entries go before new ones are added, so the list follows the children and does
    // not grow with each opening.
    RemoveWindowEntries(popup, list.separator);
    list.separator = AddWindowEntries(popup, m_pSite, list.excludeTemplateId);
  }
  UpdateKeyTexts(popup);
  // Option 7 shows every command of a popup at once; with both off they
  // stay hidden until the user chooses the expand entry.
  if (!m_options.bAlwaysShowFullMenus && !m_options.bShowFullAfterDelay && !m_bExpandAll) HideItems(popup);
}

// Takes hidden commands out of the popup and notes where each one was, for RestoreHiddenItems.
// Items that open a popup stay, and the expand entry is added only if something was removed.
void CXTPCommandBars::HideItems(HMENU popup) {
  BOOL any = FALSE;
  for (int i = ::GetMenuItemCount(popup) - 1; i >= 0; --i) {
    UINT id = ::GetMenuItemID(popup, i);
    if (::GetSubMenu(popup, i) || !IsHiddenCommand(id)) continue;
    Removed item;
    item.menu = popup;
    item.pos = i;
    item.id = id;
    item.text = ItemText(popup, i);
    item.state = ::GetMenuState(popup, (UINT)i, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
    // Goes in at the front while the loop runs backwards, so the notes of one popup stand in
    // rising positions, the order RestoreHiddenItems needs.
    m_removed.InsertAt(0, item);
    ::DeleteMenu(popup, (UINT)i, MF_BYPOSITION);
    any = TRUE;
  }
  if (!any) return;
  ::AppendMenuW(popup, MF_STRING, TK_ID_MENU_EXPAND, L"\x00BB Show All Commands");
  m_hExpandPopup = popup;
}

// Puts the removed items back, for one popup or, with null, for all of them. In A B C D with B and
// D hidden, B returns to position 1 and then D to 3; the other order would ask for position 3
// while the menu is still too short.
void CXTPCommandBars::RestoreHiddenItems(HMENU popup) {
  CArray<HMENU, HMENU> done;
  for (INT_PTR i = 0; i < m_removed.GetSize(); ++i) {
    // A copy, since the array entry is removed two lines below while its values are still needed.
    const Removed item = m_removed[i];
    if (popup && item.menu != popup) continue;
    m_removed.RemoveAt(i--);
    // The menu may have been destroyed in the meantime; its note is then simply dropped.
    if (!::IsMenu(item.menu)) continue;
    BOOL seen = FALSE;
    for (INT_PTR k = 0; k < done.GetSize(); ++k) seen |= done[k] == item.menu;
    // The expand entry is deleted once per menu, before that menu's first item returns.
    if (!seen) {
      ::DeleteMenu(item.menu, TK_ID_MENU_EXPAND, MF_BYCOMMAND);
      done.Add(item.menu);
    }
    ::InsertMenuW(item.menu, (UINT)item.pos, MF_BYPOSITION | MF_STRING | item.state, item.id, item.text);
  }
}

BOOL CXTPCommandBars::ReopenExpanded() {
  HMENU popup = m_hExpandPopup;
  // Cleared before anything else, so one choice of the expand entry reopens the popup once at
  // most.
  m_hExpandPopup = nullptr;
  if (!popup || !::IsMenu(popup) || !m_pSite) return FALSE;
  CPoint pt = m_ptExpand;
  HMENU bar = ::GetMenu(m_pSite->m_hWnd);
  for (int i = 0, n = bar ? ::GetMenuItemCount(bar) : 0; i < n; ++i) {
    if (::GetSubMenu(bar, i) != popup) continue;
    CRect r;
    // A popup that hangs directly on the menu bar reopens below its title; others use the point
    // noted when they were tracked.
    if (::GetMenuItemRect(m_pSite->m_hWnd, bar, (UINT)i, &r)) pt = CPoint(r.left, r.bottom);
  }
  // Keeps OnInitMenuPopup from hiding the commands again while the popup is up, and has to be
  // reset right after it closes.
  m_bExpandAll = TRUE;
  UINT cmd = TrackPopupMenu(CMenu::FromHandle(popup), TPM_RETURNCMD | TPM_LEFTALIGN, pt.x, pt.y, m_pSite);
  m_bExpandAll = FALSE;
  if (cmd) m_pSite->SendMessage(WM_COMMAND, cmd, 0);
  return TRUE;
}

// Prepares the popup, shows it, puts hidden commands back and delivers the choice. With
// TPM_RETURNCMD the caller gets the command id, or 0 for none; otherwise the command is sent and
// the result is TRUE even if nothing was chosen. A missing menu or owner window gives 0.
UINT CXTPCommandBars::TrackPopupMenu(CMenu* menu, UINT flags, int x, int y, CWnd* owner, LPCRECT exclude,
                                     CWnd* notify) {
  if (!menu || !menu->m_hMenu || !owner || !owner->m_hWnd) return 0;
  CWnd* top = owner->GetTopLevelParent();
  // Unless its owner is in the foreground, a popup menu does not close when the user clicks
  // elsewhere.
  if (top) top->SetForegroundWindow();
  CXTPCommandBars* bars = tkcb::FindCommandBars(owner);
  HMENU popup = menu->m_hMenu;
  // A menu of its own is prepared for this showing only (its handle may be reused).
  BOOL passing = bars && !bars->IsPrepared(popup);
  if (bars) {
    bars->PrepareMenu(popup, nullptr, FALSE);
    bars->m_ptExpand = CPoint(x, y);
  }
  // A frame owner updates its popups itself on WM_INITMENUPOPUP.
  if (!owner->IsFrameWnd()) tkcb::UpdateMenuItems(owner, popup);
  if (bars && !owner->IsFrameWnd()) bars->OnInitMenuPopup(popup);
  TPMPARAMS params{sizeof params};
  if (exclude) params.rcExclude = *exclude;
  // The native call has to return the id in every case, because the expand entry is handled here
  // first. Dropping TPM_NONOTIFY lets the owner receive WM_INITMENUPOPUP, on which frames update
  // their popups.
  UINT native = (flags & ~(TPM_RETURNCMD | TPM_NONOTIFY)) | TPM_RETURNCMD;
  UINT cmd = (UINT)::TrackPopupMenuEx(popup, native, x, y, owner->m_hWnd, exclude ? &params : nullptr);
  // Has to come before the second showing, which must list every command, and before the caller
  // sees its menu again.
  if (bars) bars->RestoreHiddenItems();
  if (cmd == TK_ID_MENU_EXPAND && bars) {
    // The expansion is done here, so ReopenExpanded must find nothing left to open.
    bars->m_hExpandPopup = nullptr;
    bars->m_bExpandAll = TRUE;
    cmd = (UINT)::TrackPopupMenuEx(popup, native, x, y, owner->m_hWnd, exclude ? &params : nullptr);
    bars->m_bExpandAll = FALSE;
  }
  if (passing) bars->ForgetMenu(popup);
  if (flags & TPM_RETURNCMD) return cmd;
  if (cmd) (notify ? notify : owner)->SendMessage(WM_COMMAND, cmd, 0);
  return TRUE;
}

// Drops the notes on a menu and on its popups. Must run while the menu still exists, as the popups
// are found through it; otherwise a later menu with the same handle would count as prepared.
void CXTPCommandBars::ForgetMenu(HMENU menu) {
  for (INT_PTR i = 0; i < m_prepared.GetSize(); ++i)
    if (m_prepared[i] == menu) m_prepared.RemoveAt(i--);
  for (INT_PTR i = 0; i < m_windowLists.GetSize(); ++i)
    if (m_windowLists[i].menu == menu) m_windowLists.RemoveAt(i--);
  for (int i = 0, n = ::IsMenu(menu) ? ::GetMenuItemCount(menu) : 0; i < n; ++i)
    if (HMENU sub = ::GetSubMenu(menu, i)) ForgetMenu(sub);
}

// ---------------------------------------------------------------------------
// The bar context menu

void CXTPCommandBars::ShowContextMenu(CPoint screen) {
  if (!m_pSite) return;
  HMENU popup = ::CreatePopupMenu();
  // The id carries the bar's index in m_toolbars, which RunContextCommand turns back into that
  // index.
  for (INT_PTR i = 0; i < m_toolbars.GetSize() && TK_ID_TOOLBAR_FIRST + i <= TK_ID_TOOLBAR_LAST; ++i)
    ::AppendMenuW(popup, MF_STRING | (m_toolbars[i]->IsVisible() ? MF_CHECKED : 0), TK_ID_TOOLBAR_FIRST + (UINT)i,
                  m_toolbars[i]->GetTitle());
  if (m_context.GetSize()) ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  auto* frame = DYNAMIC_DOWNCAST(CXTPMDIFrameWnd, m_pSite);
  CXTPDockingPaneManager* panes = frame ? frame->GetDockingPaneManager() : nullptr;
  for (INT_PTR i = 0; i < m_context.GetSize(); ++i) {
    UINT id = m_context[i];
    if (id == 0) {
      ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    CString title = tkcb::TitleText(id);
    // A docking pane's own title goes before the string resource, and only ids that belong to a
    // pane can be checked.
    if (panes && panes->FindPane(id)) title = panes->FindPane(id)->GetTitle();
    BOOL checked = panes && panes->FindPane(id) && panes->IsPaneVisible(id);
    ::AppendMenuW(popup, MF_STRING | (checked ? MF_CHECKED : 0), id, title);
  }
  ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(popup, MF_STRING, TK_ID_CUSTOMIZE, L"&Customize...");
  m_pSite->SetForegroundWindow();
  // The entries keep their states: no update pass runs over this menu.
  UINT cmd = (UINT)::TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, m_pSite->m_hWnd,
                                      nullptr);
  ::DestroyMenu(popup);
  RunContextCommand(cmd);
}

// TK_ID_TOOLBAR_FIRST + 2 toggles the third toolbar. Other ids go to the site as commands, and 0,
// a menu closed without a choice, does nothing.
void CXTPCommandBars::RunContextCommand(UINT cmd) {
  if (cmd >= TK_ID_TOOLBAR_FIRST && cmd <= TK_ID_TOOLBAR_LAST) ToggleToolBar((int)(cmd - TK_ID_TOOLBAR_FIRST));
  else if (cmd && m_pSite) m_pSite->SendMessage(WM_COMMAND, cmd, 0);
}

void CXTPCommandBars::ToggleToolBar(int index) {
  if (CTkToolBar* bar = GetAt(index)) bar->SetVisible(!bar->IsVisible());
}

// ---------------------------------------------------------------------------
// State: one text value "State" under the section, lines of fixed meaning:
//   "TKCB 1", "options <mask>", "bar <visible 0/1> <title>" (in row order),
//   "keys <changed assignments>".

BOOL CXTPCommandBars::SaveState(LPCWSTR section) {
  if (!section || !*section) return FALSE;
  CString text = L"TKCB 1\n";
  CString line;
  // The mask is written in decimal, and LoadState reads it back in base 10.
  line.Format(L"options %lu\n", (unsigned long)m_options.GetMask());
  text += line;
  for (INT_PTR i = 0; i < m_toolbars.GetSize(); ++i) {
    line.Format(L"bar %d %s\n", m_toolbars[i]->IsVisible() ? 1 : 0, (LPCWSTR)m_toolbars[i]->GetTitle());
    text += line;
  }
  text += L"keys " + m_shortcuts.SaveChanges() + L"\n";
  return CTkStateStore(section).WriteText(L"State", text);
}

// Works in two steps: all lines are read into locals, then applied. Returns FALSE for a missing
// state, a wrong first line or an unknown line.
BOOL CXTPCommandBars::LoadState(LPCWSTR section) {
  CString text;
  if (!section || !CTkStateStore(section).ReadText(L"State", text)) return FALSE;
  CStringArray lines;
  for (int start = 0; start < text.GetLength();) {
    int nl = text.Find(L'\n', start);
    // The last line may lack its line break; it then ends with the text.
    if (nl < 0) nl = text.GetLength();
    lines.Add(text.Mid(start, nl - start));
    start = nl + 1;
  }
  if (lines.GetSize() == 0 || lines[0] != L"TKCB 1") return FALSE;
  // Parse everything first: a state that does not read changes nothing.
  DWORD mask = m_options.GetMask();
  CString keys;
  BOOL haveKeys = FALSE;
  CArray<CTkToolBar*, CTkToolBar*> order;
  CArray<BOOL, BOOL> visible;
  for (INT_PTR i = 1; i < lines.GetSize(); ++i) {
    const CString& l = lines[i];
    if (l.Left(8) == L"options ") {
      wchar_t* end = nullptr;
      unsigned long v = wcstoul((LPCWSTR)l + 8, &end, 10);
      // Something must not follow the number: "options 12x" stops at the x and the whole state is
      // refused.
      if (!end || *end) return FALSE;
      mask = (DWORD)v;
    } else if (l.Left(4) == L"bar " && l.GetLength() >= 7 && (l[4] == L'0' || l[4] == L'1') && l[5] == L' ') {
      // In "bar 1 Standard" the flag is at 4, the space at 5 and the title starts at 6.
      CString title = l.Mid(6);
      for (INT_PTR k = 0; k < m_toolbars.GetSize(); ++k) {
        BOOL taken = FALSE;
        // A bar already matched is passed over, so two bars with the same title take the first and
        // the second such line.
        for (INT_PTR j = 0; j < order.GetSize(); ++j) taken |= order[j] == m_toolbars[k];
        if (!taken && m_toolbars[k]->GetTitle() == title) {
          order.Add(m_toolbars[k]);
          visible.Add(l[4] == L'1');
          break;
        }
      }  // unknown titles are ignored
    } else if (l.Left(5) == L"keys ") {
      keys = l.Mid(5);
      haveKeys = TRUE;
    } else if (!l.IsEmpty()) {
      return FALSE;
    }
  }
  // The last step that can refuse the state, which is why it stands before the options and the
  // bars are changed.
  if (haveKeys && !keys.IsEmpty() && !m_shortcuts.LoadChanges(keys)) return FALSE;
  m_options.SetMask(mask);
  // Bars named by the state come first, in its order; the others follow.
  CArray<CTkToolBar*, CTkToolBar*> all;
  all.Append(order);
  for (INT_PTR k = 0; k < m_toolbars.GetSize(); ++k) {
    BOOL taken = FALSE;
    for (INT_PTR j = 0; j < order.GetSize(); ++j) taken |= order[j] == m_toolbars[k];
    if (!taken) all.Add(m_toolbars[k]);
  }
  // Only the pointers are rearranged; every bar of the old list is in the new one, so none is lost
  // or deleted.
  m_toolbars.RemoveAll();
  m_toolbars.Append(all);
  for (INT_PTR j = 0; j < order.GetSize(); ++j) {
    order[j]->m_bVisible = visible[j];
    if (order[j]->m_hWnd) order[j]->ShowWindow(visible[j] ? SW_SHOWNA : SW_HIDE);
  }
  // Of what a state holds, the buttons depend on the icon size alone: a bar is
  // made again when the icons it has are not of that size.
  for (INT_PTR k = 0; k < m_toolbars.GetSize(); ++k) {
    CTkToolBar* bar = m_toolbars[k];
    // Read after the mask has been set, so that it is compared under the loaded options.
    const CSize wanted = bar->GetIconSize();
    int cx = 0, cy = 0;
    // A bar without an image list, or one whose size cannot be read, is made again as well.
    if (!bar->m_hImages || !ImageList_GetIconSize(bar->m_hImages, &cx, &cy) || CSize(cx, cy) != wanted)
      bar->RebuildButtons();
  }
  UpdateKeyTexts();
  // Comes last, when order, visibility and button sizes are all settled, so one pass places every
  // bar.
  RecalcLayout();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Popup bars

IMPLEMENT_DYNAMIC(CXTPPopupBar, CCmdTarget)

CXTPPopupBar::CXTPPopupBar(CXTPCommandBars* commandBars) : m_pCommandBars(commandBars) {}
CXTPPopupBar::~CXTPPopupBar() = default;

CXTPPopupBar* CXTPPopupBar::CreatePopupBar(CXTPCommandBars* commandBars) { return new CXTPPopupBar(commandBars); }

// The object comes from new in CreatePopupBar and deletes itself here, so no pointer to it may be
// used afterwards.
void CXTPPopupBar::InternalRelease() { delete this; }

BOOL CXTPPopupBar::LoadMenu(CMenu* menu) {
  if (!menu || !::IsMenu(menu->m_hMenu)) return FALSE;
  HMENU src = menu->m_hMenu;
  m_controls.BeginUpdate();
  // Separators do not become controls. They mark the next control as the start of a group, so
  // several in a row count as one and a trailing one disappears.
  BOOL group = FALSE;
  for (int i = 0, n = ::GetMenuItemCount(src); i < n; ++i) {
    if (IsSeparator(src, i)) {
      group = TRUE;
      continue;
    }
    HMENU sub = ::GetSubMenu(src, i);
    CTkControl* control =
        m_controls.Add(sub ? TK_CONTROL_POPUP : TK_CONTROL_BUTTON, sub ? 0 : ::GetMenuItemID(src, i), ItemText(src, i));
    // The count includes the control just added, so the first control of the bar does not begin a
    // group.
    control->SetBeginGroup(group && m_controls.GetCount() > 1);
    group = FALSE;
    if (sub) {
      // The control keeps its own copy of the popup.
      HMENU copy = ::CreatePopupMenu();
      for (int k = 0, m = ::GetMenuItemCount(sub); k < m; ++k) {
        if (IsSeparator(sub, k)) ::AppendMenuW(copy, MF_SEPARATOR, 0, nullptr);
        else ::AppendMenuW(copy, MF_STRING, ::GetMenuItemID(sub, k), ItemText(sub, k));
      }
      control->SetSubMenu(copy);
    }
  }
  m_controls.EndUpdate();
  return TRUE;
}

// Builds a new native menu from the visible controls; the caller has to destroy it. Window lists
// are filled in at this moment, from the site or, without command bars, from the owner's top-level
// frame.
HMENU CXTPPopupBar::BuildMenu(CWnd* owner) const {
  HMENU menu = ::CreatePopupMenu();
  CFrameWnd* site = m_pCommandBars ? m_pCommandBars->GetSite() : nullptr;
  if (!site && owner) site = DYNAMIC_DOWNCAST(CFrameWnd, owner->GetTopLevelParent());
  for (int i = 0; i < m_controls.GetCount(); ++i) {
    CTkControl* c = m_controls.GetAt(i);
    if (!c->IsVisible()) continue;
    // No separator is put at the top, even if hidden controls came before this one.
    if (c->GetBeginGroup() && ::GetMenuItemCount(menu) > 0) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    if (c->GetType() == TK_CONTROL_WINDOWLIST) {
      AddWindowEntries(menu, site, 0);
    } else if (c->GetType() == TK_CONTROL_POPUP && c->GetSubMenu()) {
      // DestroyMenu also destroys the popups inside a menu, so the control's own popup must not be
      // attached; a copy goes in its place.
      HMENU copy = ::CreatePopupMenu();
      HMENU sub = c->GetSubMenu();
      for (int k = 0, m = ::GetMenuItemCount(sub); k < m; ++k) {
        if (IsSeparator(sub, k)) ::AppendMenuW(copy, MF_SEPARATOR, 0, nullptr);
        else ::AppendMenuW(copy, MF_STRING, ::GetMenuItemID(sub, k), ItemText(sub, k));
      }
      ::AppendMenuW(menu, MF_POPUP, (UINT_PTR)copy, c->GetCaption());
    } else {
      ::AppendMenuW(menu, MF_STRING, c->GetID(), c->GetCaption());
    }
  }
  return menu;
}

// Returns FALSE when there is no owner window or nothing to show, and TRUE once the menu was up,
// even if it was closed without a choice; m_nReturned is then 0.
BOOL CXTPPopupBar::Popup(int x, int y, CWnd* owner, UINT flags) {
  m_nReturned = 0;
  if (!owner || !owner->m_hWnd) return FALSE;
  HMENU menu = BuildMenu(owner);
  if (::GetMenuItemCount(menu) == 0) {
    ::DestroyMenu(menu);
    return FALSE;
  }
  UINT cmd = CXTPCommandBars::TrackPopupMenu(CMenu::FromHandle(menu), (flags & ~TPM_RETURNCMD) | TPM_RETURNCMD, x,
                                             y, owner);
  ::DestroyMenu(menu);
  m_nReturned = cmd;
  // Window entries go to the frame, whose children they were numbered from, while other commands
  // go to the owner.
  if (cmd >= TK_ID_WINDOW_FIRST && cmd <= TK_ID_WINDOW_LAST) {
    CFrameWnd* site = m_pCommandBars ? m_pCommandBars->GetSite() : DYNAMIC_DOWNCAST(CFrameWnd, owner->GetTopLevelParent());
    if (site) site->SendMessage(WM_COMMAND, cmd, 0);
  } else if (cmd) {
    owner->SendMessage(WM_COMMAND, cmd, 0);
  }
  return TRUE;
}
