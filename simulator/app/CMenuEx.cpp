/*
 * Keeps a list of records beside a Win32 menu, one per entry in the same order, and hands each
 * record's address to the menu as item data, so that measuring and drawing get the text, flags and
 * image back from it. Changes therefore have to be made to the handle and the list together;
 * SyncOwnerDraw lines them up again after the handle was changed directly. Menus are filled entry
 * by entry or from a menu resource, which is first located and then parsed into nested popups.
 * Popup objects and records belong to the menu and go before its handle does.
 */
#include "CMenuEx.h"

#include <algorithm>
#include <string>

#include "QzMenuExLayout.h"

namespace {

// Id 0 without MF_POPUP always means a separator, and the caller's other flags are dropped:
// MF_GRAYED with id 0 gives MF_SEPARATOR | MF_OWNERDRAW, while MF_GRAYED with id 100 stays grayed.
UINT OwnerDrawFlags(UINT flags, UINT_PTR id) {
  return id == 0 && !(flags & MF_POPUP) ? (MF_SEPARATOR | MF_OWNERDRAW) : (flags | MF_OWNERDRAW);
}

// Each channel is averaged by itself and rounded down: 192 and 255 give 223.
COLORREF Average(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

LOGFONTW SystemMenuFont() {
  NONCLIENTMETRICSW m = {};
  m.cbSize = sizeof(m);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
  return m.lfMenuFont;
}

CString EntryText(HMENU menu, int position) {
  wchar_t buf[1025] = {};
  ::GetMenuStringW(menu, position, buf, 1024, MF_BYPOSITION);
  return buf;
}

// Entries checked in radio style show a dot: they carry MFT_RADIOCHECK or
// a checked-state bitmap.
BOOL IsRadioEntry(HMENU menu, UINT id) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_CHECKMARKS;
  if (!menu || !::GetMenuItemInfoW(menu, id, FALSE, &info)) return FALSE;
  return (info.fType & MFT_RADIOCHECK) != 0 || info.hbmpChecked != nullptr;
}

}  // namespace

CMenuEx::CMenuEx(WORD owner, WORD mode1, WORD mode2)
    : m_owner(owner), m_mode1(mode1), m_mode2(mode2),
      m_blend(Average(::GetSysColor(COLOR_MENU), ::GetSysColor(COLOR_BTNHIGHLIGHT))) {}

CMenuEx::~CMenuEx() { DestroyAll(); }

// The record belongs to the caller until it is put into m_records; a caller whose menu call fails
// has to delete it.
CMenuExData* CMenuEx::NewRecord(UINT flags, UINT_PTR id, LPCWSTR text, WORD extState) {
  auto* data = new CMenuExData;
  data->text = text ? text : L"";
  data->flags = OwnerDrawFlags(flags, id);
  data->id = id;
  data->extState = extState;
  return data;
}

BOOL CMenuEx::NewPopup() {
  if (m_hMenu) DestroyAll();
  return Attach(::CreatePopupMenu());
}

BOOL CMenuEx::NewMenu() {
  if (m_hMenu) DestroyAll();
  return Attach(::CreateMenu());
}

BOOL CMenuEx::InsertOwnerDrawn(int position, UINT flags, UINT_PTR id, LPCWSTR text, WORD extState) {
  if (!m_hMenu) return FALSE;
  CMenuExData* data = NewRecord(flags, id, text, extState);
  // Positions outside the list mean the end: with 3 records both -1 and 7 become 3, so handle and
  // list take the entry at the same place.
  const int at = position < 0 || position > (int)m_records.size() ? (int)m_records.size() : position;
  if (!::InsertMenuW(m_hMenu, at, MF_BYPOSITION | data->flags, id, (LPCWSTR)data)) {
    delete data;
    return FALSE;
  }
  m_records.insert(m_records.begin() + at, data);
  return TRUE;
}

BOOL CMenuEx::AddItem(UINT flags, UINT_PTR id, LPCWSTR text, WORD extState) {
  return AddItemWithImage(text, flags, id, -1, extState);
}

BOOL CMenuEx::AddItemWithImage(LPCWSTR text, UINT flags, UINT_PTR id, int imageSource, WORD extState) {
  if (!m_hMenu) return FALSE;
  CMenuExData* data = NewRecord(flags, id, text, extState);
  data->imageSource = imageSource;
  if (!::AppendMenuW(m_hMenu, data->flags, id, (LPCWSTR)data)) {
    delete data;
    return FALSE;
  }
  m_records.push_back(data);
  return TRUE;
}

CMenuEx* CMenuEx::AddSubMenu(UINT flags, LPCWSTR text, WORD extState) {
  if (!m_hMenu) return nullptr;
  auto* sub = new CMenuEx(m_owner, m_mode1, m_mode2);
  if (!sub->NewPopup()) {
    delete sub;
    return nullptr;
  }
  // The popup's handle stands in for the id, as AppendMenuW expects with MF_POPUP; SyncOwnerDraw
  // later finds the record by it.
  CMenuExData* data = NewRecord(flags | MF_POPUP, (UINT_PTR)sub->m_hMenu, text, extState);
  if (!::AppendMenuW(m_hMenu, data->flags, data->id, (LPCWSTR)data)) {
    delete data;
    delete sub;
    return nullptr;
  }
  m_records.push_back(data);
  m_subMenus.push_back(sub);
  return sub;
}

// The second argument is ignored: the first is always a position.
BOOL CMenuEx::DropItem(UINT position, UINT) {
  if (position >= m_records.size()) return TRUE;
  CMenuExData* data = m_records[position];
  m_records.erase(m_records.begin() + position);
  HMENU sub = ::GetSubMenu(m_hMenu, (int)position);
  for (size_t i = 0; sub && i < m_subMenus.size(); ++i)
    if (m_subMenus[i]->m_hMenu == sub) {
      ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);  // the object destroys its own handle
      delete m_subMenus[i];
      m_subMenus.erase(m_subMenus.begin() + i);
      delete data;
      return TRUE;
    }
  ::DeleteMenu(m_hMenu, position, MF_BYPOSITION);
  delete data;
  return TRUE;
}

BOOL CMenuEx::DestroyAll() {
  // BuildLevels lists a nested popup after the one it hangs in, so deleting from the back destroys
  // inner popups before outer ones.
  while (!m_subMenus.empty()) {
    delete m_subMenus.back();  // last first
    m_subMenus.pop_back();
  }
  for (CMenuExData* data : m_records) delete data;
  m_records.clear();
  if (!m_hMenu) return FALSE;
  // The sub-menus are gone already: take them out so that the handle does
  // not destroy them twice.
  while (::GetMenuItemCount(m_hMenu) > 0) ::RemoveMenu(m_hMenu, 0, MF_BYPOSITION);
  return DestroyMenu();
}

BOOL CMenuEx::OpenTemplate(UINT id) { return OpenTemplate(MAKEINTRESOURCEW(id)); }

// Looks up the resource and makes an empty menu; a name that is not found leaves the present menu
// as it was. BuildFromTemplate adds the entries.
BOOL CMenuEx::OpenTemplate(LPCWSTR name) {
  HINSTANCE module = AfxFindResourceHandle(name, (LPCWSTR)RT_MENU);
  HRSRC found = module ? ::FindResourceW(module, name, (LPCWSTR)RT_MENU) : nullptr;
  if (!found) return FALSE;
  m_template = found;
  m_templateModule = module;
  return NewMenu();
}

BOOL CMenuEx::LoadFromResource(UINT id) { return OpenTemplate(id) && BuildFromTemplate(); }
BOOL CMenuEx::LoadFromResource(LPCWSTR name) { return OpenTemplate(name) && BuildFromTemplate(); }

// Items: a flags word, an id word unless a popup, a zero-ended text. MF_END
// closes the level after its item; a popup opens one.
BOOL CMenuEx::BuildFromTemplate() {
  if (!m_template || !m_hMenu) return FALSE;
  HGLOBAL loaded = ::LoadResource(m_templateModule, m_template);
  const BYTE* start = loaded ? (const BYTE*)::LockResource(loaded) : nullptr;
  if (!start) return FALSE;
  const BYTE* end = start + ::SizeofResource(m_templateModule, m_template);
  // The header is two words, the second giving the extra bytes between it and the first item: with
  // 0 the items start at byte 4.
  const BYTE* at = start + 4 + ((const WORD*)start)[1];
  BOOL ok = BuildLevels(at, end, this, this);
  MakeTopLevelPlain();
  SetSecondMode(m_mode2);
  return ok;
}

// The records stay in place, but the plain entries no longer carry their addresses as item data.
// Separators are skipped and stay owner-drawn.
void CMenuEx::MakeTopLevelPlain() {
  for (int i = 0; i < (int)m_records.size(); ++i) {
    CMenuExData* data = m_records[i];
    if (data->flags & MF_SEPARATOR) continue;
    const UINT keep = data->flags & (MF_POPUP | MF_GRAYED | MF_DISABLED);
    ::ModifyMenuW(m_hMenu, i, MF_BYPOSITION | MF_STRING | keep, data->id, data->text);
  }
}

// Reads one level and calls itself for each popup. The read position is shared by reference, so
// after a nested level the caller goes on right behind it. Entries and records go to level, but
// the popup objects of all depths go to top, which owns them. FALSE means a cut-off id or a popup
// that could not be made; entries already added remain.
BOOL CMenuEx::BuildLevels(const BYTE*& at, const BYTE* end, CMenuEx* level, CMenuEx* top) {
  while (at + 2 <= end) {
    WORD flags = *(const WORD*)at;
    at += 2;
    const BOOL last = (flags & MF_END) != 0;
    // MF_END has the same value as MF_HILITE, so it must not reach the menu as an entry state.
    flags &= ~MF_END;
    WORD id = 0;
    if (!(flags & MF_POPUP)) {
      if (at + 2 > end) return FALSE;
      id = *(const WORD*)at;
      at += 2;
    }
    const wchar_t* text = (const wchar_t*)at;
    while (at + 2 <= end && *(const wchar_t*)at) at += 2;
    // Past the terminating zero: a text of 4 characters takes 8 bytes and then these 2.
    at += 2;
    if (flags & MF_POPUP) {
      auto* sub = new CMenuEx(m_owner, m_mode1, m_mode2);
      sub->m_fromTemplate = TRUE;
      if (!sub->NewPopup()) {
        delete sub;
        return FALSE;
      }
      CMenuExData* data = level->NewRecord(flags, (UINT_PTR)sub->m_hMenu, text, 0);
      ::AppendMenuW(level->m_hMenu, data->flags, data->id, (LPCWSTR)data);
      level->m_records.push_back(data);
      top->m_subMenus.push_back(sub);
      if (!BuildLevels(at, end, sub, top)) return FALSE;
    } else {
      level->AddItem(flags, id, text);
    }
    // Taken from the popup's own flags before the nested call, which has its own MF_END; this one
    // closes the current level.
    if (last) return TRUE;
  }
  return TRUE;
}

void CMenuEx::SetSecondMode(WORD mode) {
  m_mode2 = mode;
  for (CMenuEx* sub : m_subMenus) sub->SetSecondMode(mode);
}

CMenu* CMenuEx::SubMenuAt(int position) const {
  HMENU sub = m_hMenu ? ::GetSubMenu(m_hMenu, position) : nullptr;
  // A popup built as a CMenuEx comes back as that object; any other handle gets a temporary CMenu,
  // which must not be kept.
  return sub ? CMenu::FromHandle(sub) : nullptr;
}

BOOL CMenuEx::ItemText(int position, CString& text) const {
  if (position < 0 || position >= (int)m_records.size()) return FALSE;
  text = m_records[position]->text;
  return TRUE;
}

const CMenuExData* CMenuEx::RecordAt(int position) const {
  return position >= 0 && position < (int)m_records.size() ? m_records[position] : nullptr;
}

UINT_PTR CMenuEx::ItemId(int position) const {
  const CMenuExData* d = RecordAt(position);
  return d ? d->id : 0;
}

WORD CMenuEx::ItemExtState(int position) const {
  const CMenuExData* d = RecordAt(position);
  return d ? d->extState : 0;
}

WORD CMenuEx::SetItemExtState(int position, WORD state) {
  if (position < 0 || position >= (int)m_records.size()) return 0;
  WORD old = m_records[position]->extState;
  m_records[position]->extState = state;
  return old;
}

BOOL CMenuEx::OwnsSubMenu(const CMenu* menu) const {
  return menu && std::find(m_subMenus.begin(), m_subMenus.end(), menu) != m_subMenus.end();
}

// Rebuilds the list in the order the handle now has. With records for 100 and 101 and a menu now
// holding 101 and 102, the record of 101 is kept, 102 gets a new one and that of 100 is deleted.
// Entries made plain before become owner-drawn again.
void CMenuEx::SyncOwnerDraw() {
  if (!m_hMenu) return;
  for (CMenuExData* d : m_records) d->matched = FALSE;
  std::vector<CMenuExData*> next;
  const int n = ::GetMenuItemCount(m_hMenu);
  for (int i = 0; i < n; ++i) {
    const UINT state = ::GetMenuState(m_hMenu, i, MF_BYPOSITION) & 0xFF & ~MF_OWNERDRAW;
    HMENU sub = ::GetSubMenu(m_hMenu, i);
    const UINT id = ::GetMenuItemID(m_hMenu, i);
    // For a popup the high byte of the state is its entry count: one with 8 entries reports 0x800,
    // the value of MF_SEPARATOR, so popups are ruled out first.
    const BOOL separator = !sub && (::GetMenuState(m_hMenu, i, MF_BYPOSITION) & MF_SEPARATOR);
    const UINT_PTR key = sub ? (UINT_PTR)sub : separator ? 0 : id;
    CMenuExData* found = nullptr;
    // Separators share key 0 and ids can repeat, so the first unclaimed record is taken and equal
    // entries pair up in order.
    for (CMenuExData* d : m_records)
      if (!d->matched && d->id == key && ((d->flags & MF_POPUP) != 0) == (sub != nullptr)) {
        found = d;
        break;
      }
    // An owner-drawn entry may yield no string; an empty one leaves the record's text alone, so
    // known texts survive.
    const CString text = separator ? CString() : EntryText(m_hMenu, i);
    if (!found) found = NewRecord(sub ? MF_POPUP : separator ? MF_SEPARATOR : 0, key, text, 0);
    else if (!separator && !text.IsEmpty())
      found->text = text;
    UINT kind = sub ? MF_POPUP : separator ? MF_SEPARATOR : 0;
    // The menu's present state wins over the old flags, which keeps graying and checks set through
    // the handle.
    found->flags = MF_OWNERDRAW | kind | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    ::ModifyMenuW(m_hMenu, i, MF_BYPOSITION | found->flags, key, (LPCWSTR)found);
    found->matched = TRUE;
    next.push_back(found);
  }
  for (CMenuExData* d : m_records)
    if (!d->matched) delete d;
  m_records.swap(next);
}

LRESULT CMenuEx::MatchMnemonic(UINT ch, UINT flags, CMenu* menu) {
  auto* ex = dynamic_cast<CMenuEx*>(menu);
  if (!ex || !(flags & MF_POPUP)) return 0;
  // Texts are gathered for separators too, so once list and handle agree, an index found in them
  // is also the menu position.
  if ((int)::GetMenuItemCount(ex->m_hMenu) != ex->RecordCount()) ex->SyncOwnerDraw();
  std::vector<std::wstring> texts;
  for (const CMenuExData* d : ex->m_records) texts.push_back((LPCWSTR)d->text);
  const int at = QzFindMnemonic(texts, (wchar_t)ch);
  // The position is in the low word and the command in the high word: a match on the fourth entry
  // gives MAKELRESULT(3, MNC_EXECUTE).
  return at < 0 ? 0 : MAKELRESULT(at, MNC_EXECUTE);
}

void CMenuEx::SetMenuFont(const LOGFONTW& font) { m_font = font; }

namespace {
// Shared by all menus; all zeros means that no bar font has been set.
LOGFONTW g_barFont = {};
bool IsSet(const LOGFONTW& font) {
  static const LOGFONTW zero = {};
  return memcmp(&font, &zero, sizeof font) != 0;
}
}  // namespace

void CMenuEx::SetBarFont(const LOGFONTW& font) { g_barFont = font; }

// The menu's own font comes first, then the bar's, then the system's. The caller has to delete the
// handle.
HFONT CMenuEx::MakeFont() const {
  LOGFONTW font = IsSet(m_font) ? m_font : IsSet(g_barFont) ? g_barFont : SystemMenuFont();
  return ::CreateFontIndirectW(&font);
}

void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  const CMenuExData* data = (const CMenuExData*)mis->itemData;
  const int line = ::GetSystemMetrics(SM_CYMENU);
  if (!data || (data->flags & MF_SEPARATOR)) {
    SIZE s = QzMeasureMenuEntry(true, SIZE{0, 0}, line);
    mis->itemWidth = s.cx, mis->itemHeight = s.cy;
    return;
  }
  HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
  HDC dc = ::GetDC(main);
  // DrawEntryText uses the same font; a different one here would make the width wrong for the text
  // drawn.
  HFONT font = MakeFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE extent = {};
  ::GetTextExtentPoint32W(dc, data->text, data->text.GetLength(), &extent);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(main, dc);
  SIZE s = QzMeasureMenuEntry(false, extent, line);
  mis->itemWidth = s.cx, mis->itemHeight = s.cy;
}

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT dis) {
  const CMenuExData* data = (const CMenuExData*)dis->itemData;
  const RECT r = dis->rcItem;
  if (!data || r.right <= r.left || r.bottom <= r.top) return;
  CDC dc;
  // The device context belongs to the caller: each way out below must detach it, or the CDC
  // destructor would delete it.
  dc.Attach(dis->hDC);
  if (data->flags & MF_SEPARATOR) {
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_MENU));
    RECT line = r;
    line.top += (r.bottom - r.top) / 2;
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    dc.Detach();
    return;
  }
  const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  const BOOL checked = (dis->itemState & ODS_CHECKED) != 0;
  const BOOL disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const QzMenuEntryPlaces places = QzPlaceMenuEntry(r, checked != 0);
  if (selected) {
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_MENU));
    dc.FillSolidRect(&places.highlight, ::GetSysColor(COLOR_HIGHLIGHT));
  } else {
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_MENU));
  }
  // A check mark takes the image's place, so a checked entry shows no image.
  if (checked) DrawCheck(dc, places.imageBox, IsRadioEntry((HMENU)dis->hwndItem, dis->itemID), selected);
  else if (data->images && data->imageIndex >= 0) DrawEntryImage(dc, *data, places.imageBox, disabled);
  DrawEntryText(dc, *data, r, disabled, selected);
  dc.Detach();
}

void CMenuEx::DrawEntryText(CDC& dc, const CMenuExData& data, const RECT& item, BOOL disabled, BOOL selected) {
  const QzMenuText text = QzSplitMenuText((LPCWSTR)data.text);
  // Placed as unchecked in any case, so the text does not depend on the check state.
  const QzMenuEntryPlaces places = QzPlaceMenuEntry(item, FALSE);
  HFONT font = MakeFont();
  HGDIOBJ old = ::SelectObject(dc, font);
  dc.SetBkMode(TRANSPARENT);
  auto draw = [&](int dx, int dy, COLORREF colour) {
    dc.SetTextColor(colour);
    RECT label = places.labelRect;
    ::OffsetRect(&label, dx, dy);
    ::DrawTextW(dc, text.label.c_str(), (int)text.label.size(), &label, DT_SINGLELINE | DT_VCENTER);
    if (text.accelerator.empty()) return;
    RECT acc = places.acceleratorRect;
    ::OffsetRect(&acc, dx, dy);
    ::DrawTextW(dc, text.accelerator.c_str(), (int)text.accelerator.size(), &acc,
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  };
  if (disabled && !selected) {
    // Order matters: the light copy one pixel right and down goes first, and the gray text covers
    // it, which leaves an etched look.
    draw(1, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(0, 0, ::GetSysColor(COLOR_GRAYTEXT));
  } else if (disabled) {
    draw(0, 0, ::GetSysColor(COLOR_MENU));
  } else {
    draw(0, 0, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

// A check box in the image box: a 6-pixel dot for a radio-style entry, else
// a 7 by 7 check mark, 4 pixels in from the box's corner.
void CMenuEx::DrawCheck(CDC& dc, const RECT& checkBox, BOOL radio, BOOL selected) {
  RECT box = checkBox;
  dc.FillSolidRect(&box, ::GetSysColor(selected ? COLOR_MENU : COLOR_3DLIGHT));
  ::DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
  const COLORREF ink = ::GetSysColor(COLOR_MENUTEXT);
  if (radio) {
    const RECT dot = QzMenuRadioDot(box);
    HBRUSH brush = ::CreateSolidBrush(ink);
    HPEN pen = ::CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush), oldPen = ::SelectObject(dc, pen);
    ::Ellipse(dc, dot.left, dot.top, dot.right, dot.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
    return;
  }
  const int x0 = box.left + 4, y0 = box.top + 4;
  for (int i = 0; i < 7; ++i) {
    // The stroke falls and then rises: counted from y0, columns 0 to 6 start at 2, 3, 4, 5, 4, 3,
    // 2, each two pixels high.
    const int y = i < 3 ? y0 + 2 + i : y0 + 6 - (i - 2);
    for (int k = 0; k < 2; ++k) dc.SetPixel(x0 + i, y + k, ink);
  }
}

// The entry's image in the image box; embossed when the entry is disabled.
void CMenuEx::DrawEntryImage(CDC& dc, const CMenuExData& data, const RECT& box, BOOL disabled) {
  HIMAGELIST list = data.images->GetSafeHandle();
  if (!list) return;
  if (!disabled) {
    ::ImageList_Draw(list, data.imageIndex, dc, box.left, box.top, ILD_TRANSPARENT);
    return;
  }
  // DrawStateW embosses icons, not image list entries, so a temporary icon is made and destroyed
  // here.
  HICON icon = ::ImageList_GetIcon(list, data.imageIndex, ILD_NORMAL);
  if (!icon) return;
  ::DrawStateW(dc, nullptr, nullptr, (LPARAM)icon, 0, box.left, box.top, kMenuImageWidth, kMenuImageHeight,
               DST_ICON | DSS_DISABLED);
  ::DestroyIcon(icon);
}

int CMenuEx::SetEntryImages(HBITMAP strip, const std::vector<UINT>& commands, COLORREF mask) {
  if (!strip || commands.empty()) return 0;
  HIMAGELIST all = ::ImageList_Create(kMenuImageWidth, kMenuImageHeight, ILC_COLOR24 | ILC_MASK, (int)commands.size(), 0);
  if (!all) return 0;
  // The list takes the strip with its mask colour made black: a copy.
  HBITMAP copy = (HBITMAP)::CopyImage(strip, IMAGE_BITMAP, 0, 0, 0);
  ::ImageList_AddMasked(all, copy ? copy : strip, mask);
  if (copy) ::DeleteObject(copy);
  int taken = 0;
  for (CMenuExData* data : m_records) {
    if (data->flags & (MF_POPUP | MF_SEPARATOR)) continue;
    const auto at = std::find(commands.begin(), commands.end(), (UINT)data->id);
    // The strip may hold fewer images than there are commands: with 3 images and 5 commands the
    // last two are passed over.
    if (at == commands.end() || at - commands.begin() >= ::ImageList_GetImageCount(all)) continue;
    HICON icon = ::ImageList_GetIcon(all, (int)(at - commands.begin()), ILD_NORMAL);
    // Each entry gets a list of its own with one image, because its record deletes the list; hence
    // index 0 below.
    HIMAGELIST own = icon ? ::ImageList_Create(kMenuImageWidth, kMenuImageHeight, ILC_COLOR24 | ILC_MASK, 1, 0) : nullptr;
    if (own && ::ImageList_AddIcon(own, icon) == 0) {
      delete data->images;
      data->images = new CImageList;
      data->images->Attach(own);
      data->imageIndex = 0;
      data->imageSource = (int)(at - commands.begin());
      ++taken;
    } else if (own) {
      ::ImageList_Destroy(own);
    }
    if (icon) ::DestroyIcon(icon);
  }
  ::ImageList_Destroy(all);
  for (CMenuEx* sub : m_subMenus) taken += sub->SetEntryImages(strip, commands, mask);
  return taken;
}
