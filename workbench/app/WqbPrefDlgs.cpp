// The preferences dialog, its environment pages and its options page.
#include "WqbPrefDlgs.h"

#include <qz/QzValue.h>
#include <qzwqinfo/WQConfig.h>

#include "WqbApp.h"
#include "WqbBars.h"
#include "WqbMainFrm.h"
#include "WqbServiceView.h"
#include "WqbHelpers.h"
#include "WqbMessages.h"
#include "WqbResource.h"
#include "WqbSettings.h"

namespace {

// Edits the server entries and editor styles in one tabbed dialog and brings the styles to the
// open editors. CDlgPreference makes a page for each known environment and adds the options page
// last, so an environment tab's index is also its index in m_pages. A cell edit goes from the
// page's OnNotify through CheckEdit and ApplyEntryEdit into the entry object. New and Delete write
// the entries at once, cell edits wait for OK. The options page changes a copy of the settings,
// which ApplyOptions takes over at OK.
std::vector<Qz_WString> SplitCaptions(const Qz_WString& text)
{
  std::vector<Qz_WString> out;
  int start = 0;
  // Empty pieces between commas are kept, but a comma at the end adds none: "a,,b" gives "a", ""
  // and "b", while "a," gives just "a".
  for (int at; (at = text.Find(L',', start)) >= 0; start = at + 1) out.push_back(text.Mid(start, at - start));
  if (start < text.GetLength()) out.push_back(text.Mid(start));
  return out;
}

bool ReadEntriesOf(int kind, Qz_PtrList& list)
{
  switch (kind) {
    case kEnvServer: return qz_ReadServerList(list);
    case kEnvLocal: return qz_ReadLocalList(list);
    case kEnvAspJsp: return qz_ReadAspJspList(list);
  }
  return false;
}

// Indexed by the page's kind. InitEnvironment compares these counts with the number of captions
// the adaptor gives.
const int kKindRowCounts[kEnvKindCount] = {10, 7, 4};

}  // namespace

// ---------------------------------------------------------------------------
// CWqbEnvironment

BEGIN_MESSAGE_MAP(CWqbEnvironment, CXTResizeDialog)
END_MESSAGE_MAP()

CWqbEnvironment::CWqbEnvironment(CDlgPreference* owner, int kind)
    : CXTResizeDialog(IDD_ENVIRONMENT), m_owner(owner), m_kind(kind) {}

// The page owns the SERVER_INFO objects in m_entries; the list control and the grid hold just
// their texts.
CWqbEnvironment::~CWqbEnvironment() { FreeServerList(m_entries); }

BOOL CWqbEnvironment::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_ENV_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect place;
  // A placeholder in the dialog template marks where the grid goes. It is hidden and the grid is
  // created over its rectangle.
  GetDlgItem(IDC_ENV_GRIDPLACE)->GetWindowRect(&place);
  ScreenToClient(&place);
  GetDlgItem(IDC_ENV_GRIDPLACE)->ShowWindow(SW_HIDE);
  m_grid.Create(place, this, IDC_ENV_GRID);
  m_grid.SetDefRowHeight(20);
  grid_header_info_ columns[] = {{L"ID", QZGC_TEXT, QZGS_PLAIN, 130}, {L"VALUE", QZGC_TEXT, QZGS_PLAIN, 30}};
  m_grid.InitHeader(columns, 2);
  // Column 0 holds the captions and cannot be edited; the values are in column 1, the one column
  // OnNotify accepts edits from.
  m_grid.SetFixedColumnCount(1);
  // The list takes the upper half of any added height and the grid the lower half, with the label
  // moving along between them.
  SetResize(IDC_ENV_LIST, TkAnchor::TopLeft, TkAnchor(1, 0.5));
  SetResize(IDC_ENV_LABEL, TkAnchor(0, 0.5), TkAnchor(0, 0.5));
  SetResize(IDC_ENV_GRID, TkAnchor(0, 0.5), TkAnchor::BottomRight);
  return TRUE;
}

// Takes the column titles and row captions from the adaptor module, then fills the list and the
// grid. A module that cannot be loaded ends it with -1 before any entry is read;
// CDlgPreference::OnInitDialog then names the module's path.
int CWqbEnvironment::InitEnvironment(const EnvironmentEntry& environment)
{
  if (m_adaptor.Load(environment.module) < 0) return -1;
  Qz_WString display, captions;
  m_adaptor.GetDisplayInfo(display);
  int c = 0;
  // The titles come from the module, the cells below them from EntryListColumns, so both must have
  // the same order.
  for (const Qz_WString& title : SplitCaptions(display)) m_list.InsertColumn(c++, title, LVCFMT_LEFT, 100);
  m_adaptor.GetAdaptorInfo(captions);
  m_adaptor.Unload();
  m_loaded = 1;
  ReadEntries();
  if (!IsWholeEntryList(theApp.m_settings.programFolder, m_kind, m_entries.Count())) {
    // A write from what was read would drop the entries the reader refused:
    // the page only shows them, and the file keeps its section.
    m_loaded = 0;
    Qz_WString text;
    text.Format(L"The %s entries of \"%s\" could not all be read; they are shown but not changed.",
                environment.name.GetString(), ServerEnvironmentsPath(theApp.m_settings.programFolder).GetString());
    ShowPlainMessage(text);
  }
  m_rows = SplitCaptions(captions);
  // The captions come from the module but the field names from EntryRowNames. Only when the number
  // of captions is the expected one are the two matched by position; otherwise every value stays
  // plain text.
  bool choices = (int)m_rows.size() == kKindRowCounts[m_kind];
  const auto& names = EntryRowNames(m_kind);
  for (size_t r = 0; r < m_rows.size(); ++r) {
    int row = m_grid.RowAdd();
    m_grid.SetCellText(row, 0, m_rows[r]);
    if (!choices || r >= names.size()) continue;
    const wchar_t* field = names[r];
    std::vector<const wchar_t*> values = EntryRowChoices(m_kind, field);
    // The adaptor row offers the installed adaptors of one type. The list read for it is cleared
    // again once the names are in the cell.
    if (m_kind == kEnvLocal && lstrcmpW(field, L"adaptor") == 0) {
      Qz_PtrList adaptors;
      qz_ReadAdapterInformation(adaptors);
      m_grid.SetCellType(row, 1, QZGC_CHOICE);
      for (int i = 0; i < adaptors.Count(); ++i) {
        auto* a = (ADAPTER_INFO*)adaptors.GetItem(i);
        if (a->type.CompareNoCase(L"Kestrune") == 0) m_grid.AddComboString(row, 1, a->adaptor);
      }
      qz_ClearAdapterInfoList(adaptors);
    } else if (!values.empty()) {
      m_grid.SetCellType(row, 1, QZGC_CHOICE);
      for (const wchar_t* v : values) m_grid.AddComboString(row, 1, v);
    } else if (lstrcmpW(field, L"DBPass") == 0) {
      m_grid.SetCellType(row, 1, QZGC_PASSWORD);
    }
  }
  m_grid.FitColumnsToWidth();
  // The first entry is shown and selected. Without entries UpdateGridState blanks and disables the
  // grid.
  if (m_entries.Count() > 0) {
    ShowEntry(Entry(0));
    SelectRow(0);
  }
  UpdateGridState();
  return 0;
}

// The pointers move from the local list to m_entries, which owns them from then on. Each entry is
// added to m_entries and to the list control together, so row i of the list is entry i; Entry,
// RowOf and the delete command depend on that.
void CWqbEnvironment::ReadEntries()
{
  FreeServerList(m_entries);
  m_list.DeleteAllItems();
  Qz_PtrList read;
  ReadEntriesOf(m_kind, read);
  for (int i = 0; i < read.Count(); ++i) {
    SERVER_INFO* e = (SERVER_INFO*)read.GetItem(i);
    m_entries.Add(e);
    SetEntryRowTexts(m_list.InsertItem(m_list.GetItemCount(), e->name), *e);
  }
}

void CWqbEnvironment::SetEntryRowTexts(int row, const SERVER_INFO& entry)
{
  m_list.SetItemText(row, 0, entry.name);
  int c = 1;
  for (const wchar_t* field : EntryListColumns(m_kind)) {
    const Qz_WString& text = *EntryField(entry, field);
    // A connection string goes through ShownConnectionText and is not listed as it is stored.
    m_list.SetItemText(row, c++, lstrcmpW(field, L"connection_str") == 0 ? ShownConnectionText(text) : text);
  }
}

int CWqbEnvironment::SelectedRow() const { return m_list.m_hWnd ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1; }

// Selecting the row makes the list send LVN_ITEMCHANGED, and OnNotify then shows the entry in the
// grid. Rows out of range are ignored.
void CWqbEnvironment::SelectRow(int row)
{
  if (row < 0 || row >= m_list.GetItemCount()) return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
}

// Compares pointers, not names. A null entry ends the loop at once and gives -1.
int CWqbEnvironment::RowOf(const SERVER_INFO* entry) const
{
  for (int i = 0; entry && i < m_entries.Count(); ++i)
    if (Entry(i) == entry) return i;
  return -1;
}

// Also makes the entry the one that grid edits are written to, which is why the const is cast
// away. The field names follow the entry's own show kind, and writing stops at the shorter of the
// field list and the grid.
void CWqbEnvironment::ShowEntry(const SERVER_INFO* entry)
{
  if (!entry) return;
  m_shown = const_cast<SERVER_INFO*>(entry);
  const auto& names = EntryRowNames(EntryShowKind(*entry));
  int first = m_grid.GetFixedRowCount();
  for (size_t r = 0; r < names.size() && first + (int)r < m_grid.GetRowCount(); ++r)
    m_grid.SetCellText(first + (int)r, 1, *EntryField(*entry, names[r]));
  m_grid.Invalidate();
}

// The reverse of ShowEntry: every field is taken from the grid, not just the edited one, and the
// list row is refreshed. number becomes 1 with each store, and remote too unless the kind is
// kEnvLocal.
void CWqbEnvironment::StoreEntryFromGrid(int row, SERVER_INFO& entry)
{
  const auto& names = EntryRowNames(m_kind);
  int first = m_grid.GetFixedRowCount();
  for (size_t r = 0; r < names.size() && first + (int)r < m_grid.GetRowCount(); ++r)
    *EntryField(entry, names[r]) = m_grid.GetCellText(first + (int)r, 1).GetString();
  SetEntryRowTexts(row, entry);
  entry.number = 1;
  if (m_kind != kEnvLocal) entry.remote = 1;
}

// Editing needs at least one entry and a page that was loaded whole; otherwise the grid is shown
// but disabled.
void CWqbEnvironment::UpdateGridState()
{
  BOOL any = m_list.GetItemCount() > 0;
  if (!any)
    for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r) m_grid.SetCellText(r, 1, L"");
  m_grid.EnableWindow(any && m_loaded);
}

// row counts the value rows from 1, so row 1 is names[0]. 0 refuses the edit and 1 accepts it,
// perhaps with text changed: the name "My Srv" becomes "MySrv". A name left empty by this is
// refused without a message. Fields without a rule are accepted as typed.
int CWqbEnvironment::CheckEdit(int row, CString& text)
{
  const auto& names = EntryRowNames(m_kind);
  const wchar_t* field = row >= 1 && row <= (int)names.size() ? names[row - 1] : L"";
  if (lstrcmpW(field, L"name") == 0) {
    Qz_WString name = text.GetString();
    name.Remove(L' ');
    text = name.GetString();
    if (name.IsEmpty()) return 0;
    if (m_owner->IsNameTaken(name)) {
      PrintMessage(WqbMessageText(500, name));
      return 0;
    }
  } else if (m_kind == kEnvLocal && lstrcmpW(field, L"svc_forder") == 0) {
    text = Qz_WString(text.GetString()).DecodeUrl().GetString();
  } else if (m_kind == kEnvServer && lstrcmpW(field, L"ip") == 0) {
    Qz_WString trimmed;
    if (!CheckEntryIp(text, trimmed)) {
      PrintMessage(trimmed + L" is not valid IP adress.");
      return 0;
    }
  } else if (m_kind == kEnvServer && lstrcmpW(field, L"port") == 0) {
    if (!CheckEntryPort(text)) {
      PrintMessage(Qz_WString(text.GetString()) + L" is not valid PORT number.");
      return 0;
    }
  }
  return 1;
}

BOOL CWqbEnvironment::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
  auto* nm = (NMHDR*)lParam;
  if (nm->hwndFrom == m_grid.m_hWnd && (int)nm->code == QZGN_ENDEDIT) {
    auto* info = (NM_GRIDDISPINFO*)lParam;
    // Turns the grid row into CheckEdit's count from 1. With one fixed row, grid row 1 gives 1 - 1
    // + 1 = 1, the first value row.
    int row = info->gv.iRow - m_grid.GetFixedRowCount() + 1;
    *result = 0;
    if (info->gv.iColumn != 1 || !m_shown) return TRUE;
    CString before = info->pszText ? info->pszText : L"";
    CString text = before;
    if (!CheckEdit(row, text)) {
      *result = -1;
      return TRUE;
    }
    // The corrected text must be in the cell before ApplyEntryEdit, which reads the values back
    // from the grid and not from this variable.
    if (text != before) m_grid.SetCellText(info->gv.iRow, 1, text);
    // A result of -1 tells the grid that the edit is refused.
    if (m_owner->ApplyEntryEdit(this) < 0) *result = -1;
    return TRUE;
  }
  if (nm->hwndFrom == m_list.m_hWnd && nm->code == LVN_ITEMCHANGED) {
    auto* lv = (NMLISTVIEW*)lParam;
    // Taken only when a row goes from unselected to selected; the notices for the row that loses
    // the selection change nothing in the grid's values.
    if ((lv->uNewState & LVIS_SELECTED) && !(lv->uOldState & LVIS_SELECTED)) {
      // An open cell edit is ended while m_shown is still the former entry, so its text goes to
      // that entry and not to the newly selected one.
      if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
      ShowEntry(Entry(lv->iItem));
    }
    UpdateGridState();
    return TRUE;
  }
  return CXTResizeDialog::OnNotify(wParam, lParam, result);
}

BOOL CWqbEnvironment::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  if (id == ID_PREF_NEWENTRY || id == ID_PREF_DELETEENTRY) {
    // Both menu commands are sent on as the dialog's own buttons, so New and Delete have a single
    // implementation there.
    m_owner->SendMessage(WM_COMMAND, id == ID_PREF_NEWENTRY ? IDC_PREF_NEW : IDC_PREF_DELETE);
    return TRUE;
  }
  return CXTResizeDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// COptionsPage

namespace {

// The position in this table is the index into m_model.flags, for ShowFlags as for ReadFlags; the
// order must match the kOpt constants.
const int kFlagBoxes[kOptFlagCount] = {IDC_OPT_SERVICELOG, IDC_OPT_ACCESS,     IDC_OPT_GENERAL, IDC_OPT_SENDPACKET,
                                       IDC_OPT_RECVPACKET, IDC_OPT_ERROR,      IDC_OPT_AUTOOPEN};
const int kTrueTypeSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// One pass of the font enumeration of a face: sizes, then scripts.
struct FontListFill {
  CComboBox* sizes;
  CComboBox* scripts;
  int scriptPass;
  int pixelsPerInch;
};

// Keeps the list in numeric order and free of doubles. With 8 and 12 listed, 10 goes to position
// 1; ordering by text would put "10" before "8". The points are also stored as item data, which
// SelectedData and SetDefaultStyle read.
void InsertSize(CComboBox& box, int points)
{
  wchar_t text[16];
  swprintf(text, 16, L"%d", points);
  if (box.FindStringExact(-1, text) >= 0) return;
  int at = 0;
  while (at < box.GetCount() && (int)box.GetItemData(at) < points) ++at;
  at = box.InsertString(at, text);
  box.SetItemData(at, (DWORD_PTR)points);
}

// Called by Windows for each font of the face; 1 goes on with the enumeration and 0 ends it.
// Several character sets may name the same script, so each name is added once.
int CALLBACK EnumFontLists(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param)
{
  auto* f = (FontListFill*)param;
  if (f->scriptPass) {
    const wchar_t* script = ((const ENUMLOGFONTEXW*)lf)->elfScript;
    if (script[0] && f->scripts->FindStringExact(-1, script) < 0)
      f->scripts->SetItemData(f->scripts->AddString(script), lf->lfCharSet);
    return 1;
  }
  if (type & TRUETYPE_FONTTYPE) {
    if (f->sizes->GetCount() == 0)
      for (int p : kTrueTypeSizes) InsertSize(*f->sizes, p);
    return 0;  // the listed sizes are all a scalable font needs
  }
  // A negative lfHeight is the character height itself. Otherwise the cell height less the
  // internal leading gives the same measure, which is then turned into points: 16 pixels at 96 per
  // inch are 16 * 72 / 96 = 12.
  const int height = lf->lfHeight < 0 ? -lf->lfHeight : (int)(tm->tmHeight - tm->tmInternalLeading);
  if (f->pixelsPerInch > 0) InsertSize(*f->sizes, ::MulDiv(height, 72, f->pixelsPerInch));
  return 1;
}

// GetRGBColor answers 0xFFFFFFFF for a value that names no colour of its own; the caller's
// fallback is used then.
COLORREF Resolved(DWORD value, COLORREF fallback)
{
  DWORD rgb = GetRGBColor(value);
  return rgb == 0xFFFFFFFF ? fallback : (COLORREF)rgb;
}

}  // namespace

BEGIN_MESSAGE_MAP(COptionsPage::CPreviewButton, CButton)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COptionsPage::CPreviewButton::~CPreviewButton() {}

// The font is borrowed: the page owns it and must hand over the new one here before it deletes the
// old.
void COptionsPage::CPreviewButton::SetLook(COLORREF text, COLORREF back, HFONT font)
{
  m_text = text;
  m_back = back;
  m_font = font;
  if (m_hWnd) Invalidate(FALSE);
}

// Draws into a bitmap in memory and copies it in one step, so the button does not flicker; this
// also lets SetLook invalidate without erasing.
void COptionsPage::CPreviewButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
  const RECT r = dis->rcItem;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC mem = ::CreateCompatibleDC(dis->hDC);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dis->hDC, w, h);
  HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
  RECT inner = {0, 0, w, h};
  HBRUSH brush = ::CreateSolidBrush(m_back);
  ::FillRect(mem, &inner, brush);
  ::DeleteObject(brush);
  HGDIOBJ oldFont = m_font ? ::SelectObject(mem, m_font) : nullptr;
  ::SetBkMode(mem, TRANSPARENT);
  ::SetTextColor(mem, m_text);
  wchar_t text[64] = {0};
  ::GetWindowTextW(m_hWnd, text, 63);
  ::DrawTextW(mem, text, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The font is taken out of the memory DC again because GDI cannot delete an object that is still
  // selected, and the page deletes this font later. The bitmap is released in the same order
  // below.
  if (oldFont) ::SelectObject(mem, oldFont);
  ::DrawEdge(mem, &inner, EDGE_SUNKEN, BF_RECT);
  ::BitBlt(dis->hDC, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

BEGIN_MESSAGE_MAP(COptionsPage::CStyleColourCombo, CColorPickerCombo)
  ON_CONTROL_REFLECT_EX(CBN_SELENDOK, &COptionsPage::CStyleColourCombo::OnChoiceEnded)
END_MESSAGE_MAP()

// "Custom..." runs its colour dialog here; the change its OK tells comes
// while the dialog's answer is taken.
BOOL COptionsPage::CStyleColourCombo::OnChoiceEnded()
{
  // The change notice arrives while OnSelEndOk runs, and OnColourChanged asks FromDialog() at that
  // moment, so the flag is set just around the call.
  m_fromDialog = 1;
  const BOOL handled = OnSelEndOk();
  m_fromDialog = 0;
  return handled;
}

BEGIN_MESSAGE_MAP(COptionsPage, CXTResizeDialog)
  ON_LBN_SELCHANGE(IDC_OPT_STYLES, &COptionsPage::OnStyleSelected)
  ON_CBN_SELCHANGE(IDC_OPT_FONT, &COptionsPage::OnFontChanged)
  ON_CBN_SELCHANGE(IDC_OPT_SIZE, &COptionsPage::OnChanged)
  ON_CBN_SELCHANGE(IDC_OPT_SCRIPT, &COptionsPage::OnChanged)
  ON_CBN_SELCHANGE(IDC_OPT_FORECOLOR, &COptionsPage::OnForeChanged)
  ON_CBN_SELCHANGE(IDC_OPT_BACKCOLOR, &COptionsPage::OnBackChanged)
  ON_BN_CLICKED(IDC_OPT_BOLD, &COptionsPage::OnChanged)
  ON_BN_CLICKED(IDC_OPT_ITALIC, &COptionsPage::OnChanged)
  ON_BN_CLICKED(IDC_OPT_STRIKEOUT, &COptionsPage::OnChanged)
  ON_BN_CLICKED(IDC_OPT_UNDERLINE, &COptionsPage::OnChanged)
  ON_BN_CLICKED(IDC_OPT_INDENTGUIDE, &COptionsPage::OnChanged)
  ON_BN_CLICKED(IDC_OPT_AUTOINDENT, &COptionsPage::OnChanged)
  ON_BN_CLICKED(IDC_OPT_SETGENERAL, &COptionsPage::OnSetGeneral)
END_MESSAGE_MAP()

COptionsPage::COptionsPage() : CXTResizeDialog(IDD_OPTIONS), m_generalFont(theApp.m_settings.fontName) {}

COptionsPage::~COptionsPage()
{
  if (m_previewFont) ::DeleteObject(m_previewFont);
}

BOOL COptionsPage::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  // While m_loading is set, changes made by the code are not stored as choices of the user.
  m_loading = 1;
  m_model.Take(theApp.m_settings);
  ShowFlags();
  SetResize(IDC_OPT_FONTGROUP, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_OPT_PREVIEW, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_OPT_STYLES, TkAnchor::TopLeft, TkAnchor(0, 1));
  SetResize(IDC_OPT_SETGENERAL, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  for (int id : {IDC_OPT_FONT, IDC_OPT_INHERITED, IDC_OPT_SCRIPT, IDC_OPT_FORECOLOR, IDC_OPT_BACKCOLOR})
    SetResize(id, TkAnchor::TopLeft, TkAnchor(1, 0));
  SetResize(IDC_OPT_LOGGROUP, TkAnchor(0, 1), TkAnchor::BottomRight);
  for (int id : kFlagBoxes) SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  m_font.SubclassDlgItem(IDC_OPT_FONT, this);
  m_font.m_style = NameInOwnFont;
  m_font.Init();
  FillFontLists();
  const int colourIds[2] = {IDC_OPT_FORECOLOR, IDC_OPT_BACKCOLOR};
  for (int i = 0; i < 2; ++i) {
    m_colours[i].SubclassDlgItem(colourIds[i], this);
    m_colours[i].Initialise();
    // Neither the default colour nor the first user colour is offered.
    m_colours[i].DeleteString(0);
    // After the first deletion the second entry has moved to index 0, hence the same index again.
    m_colours[i].DeleteString(0);
    // The last entry is "Custom..."; its colour is remembered so that OnColourChanged can tell a
    // new one from the old.
    m_customSeen[i] = (DWORD)m_colours[i].GetItemData(m_colours[i].GetCount() - 1);
  }
  m_preview.SubclassDlgItem(IDC_OPT_PREVIEW, this);
  auto* styles = (CListBox*)GetDlgItem(IDC_OPT_STYLES);
  // The list index is used as the style row throughout the page, so the captions must stay in this
  // order.
  for (int r = 0; r < WQB_STYLE_ROWS; ++r) styles->AddString(EditorStyleCaption(r));
  styles->SetCurSel(0);
  // SetCurSel sends no selection message, so the first row is loaded by hand.
  LoadStyle();
  m_loading = 0;
  return TRUE;
}

void COptionsPage::ShowFlags()
{
  for (int f = 0; f < kOptFlagCount; ++f) CheckDlgButton(kFlagBoxes[f], m_model.flags[f] ? BST_CHECKED : BST_UNCHECKED);
}

void COptionsPage::ReadFlags()
{
  for (int f = 0; f < kOptFlagCount; ++f) m_model.flags[f] = Checked(kFlagBoxes[f]);
}

int COptionsPage::SelectedRow() const
{
  auto* styles = (CListBox*)GetDlgItem(IDC_OPT_STYLES);
  return styles ? styles->GetCurSel() : -1;
}

// Empty when there is no window or no selection; FillFontLists and UpdatePreview then do nothing.
Qz_WString COptionsPage::SelectedFont() const
{
  int sel = m_font.m_hWnd ? m_font.GetCurSel() : -1;
  if (sel < 0) return Qz_WString();
  CString name;
  m_font.GetLBText(sel, name);
  return Qz_WString(name.GetString());
}

int COptionsPage::SelectedData(int id, int fallback) const
{
  auto* box = (CComboBox*)GetDlgItem(id);
  int sel = box ? box->GetCurSel() : -1;
  return sel < 0 ? fallback : (int)box->GetItemData(sel);
}

// Selects the entry for a colour, or puts the colour into the "Custom..." entry and selects that.
// The last line notes the custom colour for this box, 0 for text and 1 for background, so that
// picking the same entry again without the dialog is not taken as a change.
void COptionsPage::SelectColour(CStyleColourCombo& box, DWORD value)
{
  const int last = box.GetCount() - 1;
  int at = box.FindColor(value);
  if (at < 0 || at == last) {
    // A colour the list does not name is the "Custom..." entry's.
    box.SetItemData(last, value);
    at = last;
  }
  box.ShowChoice(at);
  m_customSeen[&box == &m_colours[0] ? 0 : 1] = (DWORD)box.GetItemData(last);
}

// Brings the chosen row of the model into the controls, then enables what that row may change.
void COptionsPage::LoadStyle()
{
  const int row = SelectedRow();
  if (row < 0) return;
  const int editing = row == 2 || row == 8;
  GetDlgItem(IDC_OPT_INDENTGUIDE)->ShowWindow(editing ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_OPT_AUTOINDENT)->ShowWindow(editing ? SW_SHOW : SW_HIDE);
  m_loading = 1;
  const StyleChoice shown = m_model.Read(row);
  const int fontAt = shown.fontName.IsEmpty() ? CB_ERR : m_font.FindStringExact(-1, shown.fontName);
  // The row names no font, or one that is not installed. SetDefaultStyle then fills the controls
  // and also stores the result in the model.
  if (fontAt == CB_ERR) {
    SetDefaultStyle();
  } else {
    m_font.SetCurSel(fontAt);
    SetDlgItemText(IDC_OPT_INHERITED, CString(L"      ") + shown.fontName.GetString());
    // Refills the sizes and scripts for this font, so it must come before either is selected
    // below. Each falls back to the first entry when the stored value is not listed.
    FillFontLists();
    auto* sizes = (CComboBox*)GetDlgItem(IDC_OPT_SIZE);
    wchar_t sizeText[16];
    swprintf(sizeText, 16, L"%d", shown.size);
    int sizeAt = sizes->FindStringExact(-1, sizeText);
    sizes->SetCurSel(sizeAt >= 0 ? sizeAt : 0);
    auto* scripts = (CComboBox*)GetDlgItem(IDC_OPT_SCRIPT);
    int scriptAt = -1;
    for (int i = 0; i < scripts->GetCount() && scriptAt < 0; ++i)
      if ((int)scripts->GetItemData(i) == shown.script) scriptAt = i;
    scripts->SetCurSel(scriptAt >= 0 ? scriptAt : 0);
    CheckDlgButton(IDC_OPT_BOLD, shown.bold ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OPT_ITALIC, shown.italic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OPT_UNDERLINE, shown.underline ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OPT_STRIKEOUT, shown.strikeout ? BST_CHECKED : BST_UNCHECKED);
    SelectColour(m_colours[0], shown.fore);
    SelectColour(m_colours[1], shown.back);
    if (EditorStyleHasIndent(row)) {
      CheckDlgButton(IDC_OPT_INDENTGUIDE, shown.indentGuide ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(IDC_OPT_AUTOINDENT, shown.autoIndent ? BST_CHECKED : BST_UNCHECKED);
    }
    // Draws the preview without storing: the values came from the model just now.
    UpdatePreview(false);
  }
  m_loading = 0;
  // Token rows show the font name as fixed text in place of the combo box and cannot change size
  // or script; emphasis and colours stay open to them.
  const int own = !OptionsPageModel::IsTokenRow(row);
  m_font.ShowWindow(own ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_OPT_INHERITED)->ShowWindow(own ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_OPT_INHERITED)->EnableWindow(FALSE);
  GetDlgItem(IDC_OPT_SIZE)->EnableWindow(own);
  GetDlgItem(IDC_OPT_SCRIPT)->EnableWindow(own);
}

// A row without a known font gets the general font, 12 points or the largest
// listed size below, no emphasis, window text on window; written at once.
void COptionsPage::SetDefaultStyle()
{
  const int fontAt = m_font.FindStringExact(-1, m_generalFont);
  if (fontAt == CB_ERR) return;
  m_font.SetCurSel(fontAt);
  SetDlgItemText(IDC_OPT_INHERITED, CString(L"      ") + m_generalFont.GetString());
  FillFontLists();
  auto* sizes = (CComboBox*)GetDlgItem(IDC_OPT_SIZE);
  std::vector<int> listed;
  for (int i = 0; i < sizes->GetCount(); ++i) listed.push_back((int)sizes->GetItemData(i));
  // With 8, 10 and 14 listed, the rule above picks 10, the largest size below 12.
  if (!listed.empty()) sizes->SetCurSel(OptionsPageModel::DefaultSizeIndex(listed));
  const StyleChoice d = OptionsPageModel::DefaultChoice(m_generalFont, 12);
  for (int id : {IDC_OPT_BOLD, IDC_OPT_ITALIC, IDC_OPT_UNDERLINE, IDC_OPT_STRIKEOUT}) CheckDlgButton(id, BST_UNCHECKED);
  SelectColour(m_colours[0], d.fore);
  SelectColour(m_colours[1], d.back);
  // Stores even though m_loading is set, as LoadStyle calls this while loading.
  UpdatePreview(true);
}

void COptionsPage::FillFontLists()
{
  const Qz_WString face = SelectedFont();
  if (face.IsEmpty()) return;
  auto* sizes = (CComboBox*)GetDlgItem(IDC_OPT_SIZE);
  auto* scripts = (CComboBox*)GetDlgItem(IDC_OPT_SCRIPT);
  // The chosen size is kept as text because ResetContent drops it. It is selected again when the
  // new font has it, otherwise the first size is.
  CString remembered;
  const int hadSize = sizes->GetCurSel() >= 0;
  if (hadSize) sizes->GetLBText(sizes->GetCurSel(), remembered);
  sizes->ResetContent();
  scripts->ResetContent();
  LOGFONTW lf{};
  // DEFAULT_CHARSET makes the enumeration go through every character set of the face, which the
  // script list needs.
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  HDC dc = ::GetDC(nullptr);
  FontListFill fill{sizes, scripts, 0, ::GetDeviceCaps(dc, LOGPIXELSY)};
  ::EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)EnumFontLists, (LPARAM)&fill, 0);
  // Sizes and scripts need separate passes, since the size pass stops at the first scalable font
  // and would miss the other scripts.
  fill.scriptPass = 1;
  ::EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)EnumFontLists, (LPARAM)&fill, 0);
  ::ReleaseDC(nullptr, dc);
  if (hadSize) {
    int at = sizes->FindStringExact(-1, remembered);
    sizes->SetCurSel(at >= 0 ? at : 0);
  }
  scripts->SetCurSel(0);
  scripts->Invalidate();
  if (!m_loading) UpdatePreview(true);
}

void COptionsPage::OnFontChanged()
{
  FillFontLists();
}

void COptionsPage::OnChanged()
{
  if (!m_loading) UpdatePreview(true);
}

// "Custom..." chosen counts only once its colour dialog gave a colour: the
// change comes from the dialog's answer, or the entry holds another colour
// than when it was last taken.
void COptionsPage::OnColourChanged(int which)
{
  if (m_loading) return;
  CStyleColourCombo& box = m_colours[which];
  const int last = box.GetCount() - 1;
  const DWORD custom = (DWORD)box.GetItemData(last);
  if (box.GetCurSel() == last && !box.FromDialog() && custom == m_customSeen[which]) return;
  m_customSeen[which] = custom;
  UpdatePreview(true);
}

// Gathers the controls into a StyleChoice, shows it on the preview button and, when store is set,
// puts it into the model for the selected row. The settings themselves do not change before
// ApplyOptions.
void COptionsPage::UpdatePreview(bool store)
{
  const int row = SelectedRow();
  const Qz_WString face = SelectedFont();
  if (row < 0 || face.IsEmpty()) return;
  StyleChoice c;
  c.fontName = face;
  c.size = SelectedData(IDC_OPT_SIZE, 12);
  c.script = SelectedData(IDC_OPT_SCRIPT, 0);
  c.bold = Checked(IDC_OPT_BOLD);
  c.italic = Checked(IDC_OPT_ITALIC);
  c.underline = Checked(IDC_OPT_UNDERLINE);
  c.strikeout = Checked(IDC_OPT_STRIKEOUT);
  c.fore = m_colours[0].GetCurSelColor();
  c.back = m_colours[1].GetCurSelColor();
  c.indentGuide = Checked(IDC_OPT_INDENTGUIDE);
  c.autoIndent = Checked(IDC_OPT_AUTOINDENT);

  LOGFONTW lf{};
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  HDC dc = ::GetDC(nullptr);
  // The negative height asks for the character height in pixels: 12 points at 96 per inch give
  // -(12 * 96 / 72) = -16.
  lf.lfHeight = -::MulDiv(c.size, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, dc);
  lf.lfCharSet = (BYTE)c.script;
  lf.lfWeight = c.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (BYTE)c.italic;
  lf.lfUnderline = (BYTE)c.underline;
  lf.lfStrikeOut = (BYTE)c.strikeout;
  HFONT font = ::CreateFontIndirectW(&lf);
  m_preview.SetLook(Resolved(c.fore, ::GetSysColor(COLOR_WINDOWTEXT)), Resolved(c.back, ::GetSysColor(COLOR_WINDOW)),
                    font);
  // The former font can go only now that the button has the new one.
  if (m_previewFont) ::DeleteObject(m_previewFont);
  m_previewFont = font;
  // The font of row 0 becomes the general font, which SetDefaultStyle gives to rows without a
  // known font.
  if (row == 0) m_generalFont = face;
  if (store) m_model.Store(row, c);
}

// The style choices are in the model already; just the flag boxes are read here. Unless the model
// reports 1, the open editors are restyled, even after a failed write, because the settings were
// taken.
int COptionsPage::ApplyOptions()
{
  ReadFlags();
  int result = m_model.ApplyTo(theApp.m_settings);
  if (result == 1) return 0;  // nothing changed
  theApp.ApplyEditorStyles();
  return result;
}

// ---------------------------------------------------------------------------
// CDlgPreference

BEGIN_MESSAGE_MAP(CDlgPreference, CXTResizeDialog)
  ON_BN_CLICKED(IDC_PREF_NEW, &CDlgPreference::OnNewService)
  ON_BN_CLICKED(IDC_PREF_DELETE, &CDlgPreference::OnDeleteService)
  ON_BN_CLICKED(IDC_PREF_OK, &CDlgPreference::OnOkButton)
  ON_BN_CLICKED(IDC_PREF_CANCEL, &CDlgPreference::OnCancelButton)
  ON_NOTIFY(TCN_SELCHANGE, IDC_PREF_TABS, &CDlgPreference::OnTabChange)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPreference::CDlgPreference(CWnd* parent) : CXTResizeDialog(IDD_PREFERENCE, parent) {}

CDlgPreference::~CDlgPreference() {}

BOOL CDlgPreference::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_modified = 0;
  m_tabs.SubclassDlgItem(IDC_PREF_TABS, this);
  SetResize(IDC_PREF_TABS, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_PREF_NEW, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_PREF_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_PREF_OK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDC_PREF_CANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  Qz_PtrList environments;
  qz_ReadEnvironmentList(environments);
  for (int i = 0; i < environments.Count(); ++i) {
    auto* env = (EnvironmentEntry*)environments.GetItem(i);
    // The name and the completed module path are copied, so the entry from the reader can be freed
    // at once.
    m_environments.push_back({env->name, CompleteModulePath(env->module)});
    delete env;
  }
  for (const EnvironmentEntry& env : m_environments) {
    int kind = EnvironmentKindOfName(env.name);
    // Names of no known kind get no page, and no more pages are made than there are kinds.
    if (kind < 0 || (int)m_pages.size() >= kEnvKindCount) continue;
    auto page = std::make_unique<CWqbEnvironment>(this, kind);
    if (!page->Create(IDD_ENVIRONMENT, &m_tabs)) continue;
    if (page->InitEnvironment(env) < 0) {
      Qz_WString text;
      text.Format(L"[83BF0525] The File is not found or the path is not valid. [%s]", env.module.GetString());
      ShowPlainMessage(text);
    }
    CString caption;
    caption.Format(L"%s Environment", env.name.GetString());
    // A page is added even when its module could not be loaded; the message above has told why it
    // is empty.
    m_tabs.AddControl(caption, page.get());
    m_pages.push_back(std::move(page));
  }
  // The options tab must come after the environment pages, since CurrentPage uses the tab index as
  // an index into m_pages.
  if (m_options.Create(IDD_OPTIONS, &m_tabs)) m_tabs.AddControl(L"Option", &m_options);
  if (m_tabs.GetPageCount() > 0) {
    m_tabs.SetActiveView(0);
    // Posted, not sent, so it arrives after the dialog has set its own first focus.
    m_tabs.PostMessage(WM_SETFOCUS);
  }
  OnTabButtons();
  CXTWindowPos placement;
  placement.LoadWindowPos(this, L"CDlgPreference");
  return TRUE;
}

// Null on the Option tab, whose index lies past the last page; the callers take that as "not an
// environment".
CWqbEnvironment* CDlgPreference::CurrentPage() const
{
  int tab = m_tabs.m_hWnd ? m_tabs.GetCurSel() : -1;
  return tab >= 0 && tab < (int)m_pages.size() ? m_pages[tab].get() : nullptr;
}

// Looks through the entries of each page, including those that were not loaded whole, so a name is
// unique across the kinds and not just within one. A kind without a page has a null list.
int CDlgPreference::IsNameTaken(const wchar_t* name) const
{
  const Qz_PtrList* lists[kEnvKindCount] = {nullptr, nullptr, nullptr};
  for (const auto& p : m_pages) lists[p->Kind()] = &p->Entries();
  return IsEntryNameTaken(name, lists);
}

// Copies the grid into the shown entry and marks the dialog changed; the file is written at OK. -1
// refuses the edit when the page is not the current one, was not loaded, or has no shown entry in
// its list.
int CDlgPreference::ApplyEntryEdit(CWqbEnvironment* page)
{
  if (!page || page != CurrentPage() || !page->Loaded()) return -1;
  SERVER_INFO* entry = page->ShownEntry();
  int row = page->RowOf(entry);
  if (!entry || row < 0) return -1;
  QzGridWnd& grid = page->Grid();
  // The name is the first value row, right below the fixed rows; a grid without value rows counts
  // as an empty name.
  CString name = grid.GetRowCount() > grid.GetFixedRowCount() ? grid.GetCellText(grid.GetFixedRowCount(), 1) : L"";
  if (!IsValidEntryName(name)) {
    ShowMessageBox(502, name);
    return -1;
  }
  page->StoreEntryFromGrid(row, *entry);
  m_modified = 1;
  return 0;
}

int CDlgPreference::WriteServerEnvironments()
{
  // A list left null keeps its section of the file as stored, so a page that was not loaded whole
  // cannot overwrite entries it never read.
  const Qz_PtrList* lists[kEnvKindCount] = {nullptr, nullptr, nullptr};
  for (const auto& p : m_pages)
    if (p->Loaded()) lists[p->Kind()] = &p->Entries();
  // An environment without a page (not in the environment list) keeps its
  // stored section as well.
  int result = ::WriteServerEnvironments(theApp.m_settings.programFolder, lists, theApp.m_settings.codePage);
  // What New or Delete could not write is written again by OK.
  if (result < 0) m_modified = 1;
  return result;
}

void CDlgPreference::OnNewService()
{
  CWqbEnvironment* page = CurrentPage();
  if (!page || !page->Loaded()) return;
  int tab = m_tabs.GetCurSel();
  Qz_WString name = NextEntryName(m_environments[tab].name, page->Entries());
  if (!IsValidEntryName(name)) {
    ShowMessageBox(502, name);
    return;
  }
  SERVER_INFO* entry = NewEnvironmentEntry(page->Kind(), name);
  // Added at the end of both the entries and the list control, which keeps their indexes equal.
  // Selecting the row at the end then shows the new entry in the grid.
  page->Entries().Add(entry);
  int row = page->List().InsertItem(page->List().GetItemCount(), name);
  page->SetEntryRowTexts(row, *entry);
  WriteServerEnvironments();
  page->List().SetFocus();
  page->SelectRow(row);
}

void CDlgPreference::OnDeleteService()
{
  CWqbEnvironment* page = CurrentPage();
  if (page && !page->Loaded()) return;  // its section stays as stored
  int row = page ? page->SelectedRow() : -1;
  SERVER_INFO* entry = page ? page->Entry(row) : nullptr;
  if (!entry) return;
  CString question;
  question.Format(L"Delete [%s] services ?", entry->name.GetString());
  if (MessageBox(question, L"WQB 3.20", MB_OKCANCEL) != IDOK) return;
  page->List().DeleteItem(row);
  page->Entries().Delete(row);
  // The page must drop its pointer to the entry before the entry is freed, or the next cell edit
  // would write to freed memory.
  page->ForgetShown(entry);
  delete entry;
  int count = page->List().GetItemCount();
  // The selection goes to the row above the deleted one: after row 3 to row 2, and after row 0 to
  // the new row 0.
  if (count > 0) page->SelectRow(row > 0 ? row - 1 : 0);
  if (count > 0) page->List().SetFocus();
  if (count == 0) {
    page->Grid().ClearSelection();
    for (int r = page->Grid().GetFixedRowCount(); r < page->Grid().GetRowCount(); ++r) page->Grid().SetCellText(r, 1, L"");
    page->Grid().EnableWindow(FALSE);
  }
  WriteServerEnvironments();
}

// New Service and Delete Service work on environment pages only, not on
// the Option tab.
void CDlgPreference::OnTabButtons()
{
  CWqbEnvironment* page = CurrentPage();
  GetDlgItem(IDC_PREF_NEW)->EnableWindow(page != nullptr);
  GetDlgItem(IDC_PREF_DELETE)->EnableWindow(page != nullptr);
}

void CDlgPreference::OnTabChange(NMHDR*, LRESULT* result)
{
  OnTabButtons();
  CWqbEnvironment* page = CurrentPage();
  if (page) page->Grid().ClearSelection();
  *result = 0;
}

void CDlgPreference::OnOkButton()
{
  // m_modified is set by cell edits and by failed writes of New or Delete; without either the
  // entries file is not written again.
  if (m_modified && WriteServerEnvironments() < 0) return;  // the edits stay in the dialog
  // A failed write of the options file is said; the options are taken and
  // written again at exit.
  if (m_options.m_hWnd) m_options.ApplyOptions();
  EndDialog(IDOK);
}

void CDlgPreference::OnDestroy()
{
  CXTWindowPos placement;
  // Saved first, while the window still has its position.
  placement.SaveWindowPos(this, L"CDlgPreference");
  while (m_tabs.m_hWnd && m_tabs.GetPageCount() > 0) m_tabs.DeleteView(m_tabs.GetPageCount() - 1);
  // The tabs have let go of the pages above, last one first so that the remaining indexes hold.
  // Each window is destroyed before clear() frees its page object.
  for (auto& page : m_pages)
    if (page->m_hWnd) page->DestroyWindow();
  m_pages.clear();
  if (m_options.m_hWnd) m_options.DestroyWindow();
  CXTResizeDialog::OnDestroy();
}

// ---------------------------------------------------------------------------
// The preferences command of the application

// Every open editor of the workbench in the present styles: the message
// bar, the source of each service window and the SQL editor.
void CWQBApp::ApplyEditorStyles()
{
  if (!g_pMainFrame) return;
  g_pMainFrame->MessageBar().ApplyStyle(m_settings);
  for (HWND w = ::GetWindow(g_pMainFrame->m_hWndMDIClient, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    auto* child = dynamic_cast<CChildFrame*>(CWnd::FromHandlePermanent(w));
    CChildView* view = child ? child->View() : nullptr;
    if (view) view->Tabs().ApplyEditorStyles();
  }
  // The SQL helper's editor, wherever its bar holds it.
  struct Find {
    HWND found;
  } find{nullptr};
  ::EnumChildWindows(
      g_pMainFrame->m_hWnd,
      [](HWND w, LPARAM p) -> BOOL {
        // EnumChildWindows goes through all levels below the frame, so the depth of the editor
        // does not matter. Control id and class must both fit; FALSE then ends the search.
        if (::GetDlgCtrlID(w) != IDC_SQL_EDITOR) return TRUE;
        if (!dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(w))) return TRUE;
        ((Find*)p)->found = w;
        return FALSE;
      },
      (LPARAM)&find);
  if (auto* editor = find.found ? dynamic_cast<CSciTE*>(CWnd::FromHandlePermanent(find.found)) : nullptr) {
    // The SQL editor has styles of its own, applied through an adapter object around the control.
    SciStyleTarget target(*editor);
    ApplySqlEditorStyles(m_settings, target);
  }
}

void CWQBApp::OnPreferences()
{
  CDlgPreference dlg(AfxGetMainWnd());
  // The answer is not needed: OK has written and applied everything before it closes the dialog,
  // and what New and Delete wrote stays even after Cancel.
  dlg.DoModal();
}
