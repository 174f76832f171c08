/*
 * Runs a tabbed options dialog: the sheet creates its pages as children of the tab control, shows
 * one at a time and sends OK to them. A page copies values from the shared options into its
 * controls when it opens, and its Apply writes them back. OK first runs Validate on the created
 * pages and only then Apply, so a refused value leaves no page half stored. The editor and deploy
 * pages keep working copies, of the style rows and the profiles, which follow the selection in a
 * list or tree. Options reach their file through a separate function at the end, whereas the
 * deploy page saves its profiles in its own Apply.
 */
#include "NxdDlgOptions.h"

#include <commctrl.h>
#include <mossglen/ColorPickerCombo.h>
#include <mossglen/FontPreviewCombo.h>
#include <mossglen/Helpers.h>
#include <tk/propgrid.h>
#include <wchar.h>

#include "propgrid/PropertyGrid.h"

namespace {

const int kFtpTimeoutMs = 10000;

// A path that does not exist gives INVALID_FILE_ATTRIBUTES, which has its directory bit set too;
// the explicit comparison keeps the two cases apart for the reader. Folders count as "no file".
BOOL IsFile(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Accepts both slash kinds and drops the separator: "C:\sim\run.exe" gives "C:\sim", while a bare
// "run.exe" gives an empty string.
std::wstring FolderOf(const std::wstring& path) {
  size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

void ShowBox(HWND owner, const wchar_t* text, UINT icon) { ::MessageBoxW(owner, text, L"Options", MB_OK | icon); }

}  // namespace

// Returns an empty string when the page has no such control, so callers need no check of their
// own.
std::wstring CNxdOptionsPage::Text(int id) const {
  HWND w = ::GetDlgItem(m_hWnd, id);
  int n = w ? ::GetWindowTextLengthW(w) : 0;
  // GetWindowTextW writes a terminating null, so the buffer is one character longer than the text;
  // the resize below cuts that null off again.
  std::wstring text(n + 1, L'\0');
  if (w) ::GetWindowTextW(w, &text[0], n + 1);
  text.resize(n);
  return text;
}

// --- General page ---

BEGIN_MESSAGE_MAP(CDlgOptionsGen, CXTResizeDialog)
  ON_EN_CHANGE(IDC_GEN_GRID_SIZE, OnGridChanged)
  ON_CBN_SELCHANGE(IDC_GEN_CHARSET, OnCharsetSelected)
  ON_BN_CLICKED(IDC_GEN_WORK_BROWSE, OnBrowseFolder)
  ON_BN_CLICKED(IDC_GEN_SIM_BROWSE, OnBrowseSimulator)
  ON_EN_KILLFOCUS(IDC_GEN_MAX_UNDO, OnLeaveUndo)
  ON_EN_KILLFOCUS(IDC_GEN_GRID_SIZE, OnLeaveGrid)
END_MESSAGE_MAP()

BOOL CDlgOptionsGen::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  const NxdOptions& o = *m_ctx.options;
  HWND combo = ::GetDlgItem(m_hWnd, IDC_GEN_CHARSET);
  int n = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&n);
  // The code page is stored as item data, but Values and OnCharsetSelected use the selected index
  // directly as an index into the charset table. The combo must therefore keep the entries in
  // table order.
  for (int i = 0; i < n; ++i) {
    int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)table[i].name);
    ::SendMessageW(combo, CB_SETITEMDATA, at, (LPARAM)table[i].codePage);
  }
  NxdGeneralValues v = NxdGeneralFromOptions(o, QzGetLocaleCP());
  const struct { int id; int value; } boxes[] = {
      {IDC_GEN_REOPEN, v.autoopen}, {IDC_GEN_BACKUP, v.makebak}, {IDC_GEN_CHECK_EVENT, v.chkvent},
      {IDC_GEN_TREE_TITLE, v.showtreetitle}, {IDC_GEN_TAB_TITLE, v.showtabtitle}, {IDC_GEN_TITLE_LIST, v.showtitlelist},
      {IDC_GEN_FORM_INFO, v.showforminfo}, {IDC_GEN_DOTS, v.dots}, {IDC_GEN_FIT, v.fitto},
      {IDC_GEN_TOOLBOX, v.usetoolbox}, {IDC_GEN_LINKED, v.viewlinked}};
  for (auto& b : boxes) Check(b.id, b.value);
  SetText(IDC_GEN_WORK_FOLDER, v.workFolder);
  SetText(IDC_GEN_SIMULATOR, v.simulator);
  int sel = NxdFindCharset(v.charsetSelected.c_str());
  ::SendMessageW(combo, CB_SETCURSEL, sel, 0);
  SetText(IDC_GEN_MAX_UNDO, v.undoText);
  SetText(IDC_GEN_GRID_SIZE, v.gridText);
  // Comes after the grid size is filled in, because changing that text can run OnGridChanged,
  // which sets the same enabled state. Here the value from the options has the last word.
  Enable(IDC_GEN_DOTS, v.dotsEnabled);
  for (int id : {IDC_GEN_WORK_FOLDER, IDC_GEN_SIMULATOR}) SetResize(id, TkAnchor::TopLeft, TkAnchor::TopRight);
  for (int id : {IDC_GEN_WORK_BROWSE, IDC_GEN_SIM_BROWSE}) SetResize(id, TkAnchor::TopRight, TkAnchor::TopRight);
  for (int id : {IDC_GEN_GROUP_BASIC, IDC_GEN_GROUP_SHOW, IDC_GEN_GROUP_DESIGN})
    SetResize(id, TkAnchor::TopLeft, TkAnchor::TopRight);
  RestorePlacement(L"OptionsGen");
  return TRUE;
}

// Collects the controls into plain values without judging them; Validate and Apply both start from
// this, so they see the same reading of the page.
NxdGeneralValues CDlgOptionsGen::Values() const {
  NxdGeneralValues v;
  v.autoopen = Checked(IDC_GEN_REOPEN), v.makebak = Checked(IDC_GEN_BACKUP), v.chkvent = Checked(IDC_GEN_CHECK_EVENT);
  v.showtreetitle = Checked(IDC_GEN_TREE_TITLE), v.showtabtitle = Checked(IDC_GEN_TAB_TITLE);
  v.showtitlelist = Checked(IDC_GEN_TITLE_LIST), v.showforminfo = Checked(IDC_GEN_FORM_INFO);
  v.dots = Checked(IDC_GEN_DOTS), v.fitto = Checked(IDC_GEN_FIT), v.usetoolbox = Checked(IDC_GEN_TOOLBOX);
  v.viewlinked = Checked(IDC_GEN_LINKED);
  // The enabled state is passed on beside the tick, since a disabled box can still be ticked.
  v.dotsEnabled = ::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_GEN_DOTS)) ? 1 : 0;
  v.workFolder = Text(IDC_GEN_WORK_FOLDER), v.simulator = Text(IDC_GEN_SIMULATOR);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_GEN_CHARSET);
  int sel = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  int n = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&n);
  // With no selection CB_GETCURSEL returns -1, and charsetSelected stays empty; the combo's text
  // is handed over separately in charsetTyped.
  if (sel >= 0 && sel < n) v.charsetSelected = table[sel].name;
  v.charsetTyped = Text(IDC_GEN_CHARSET);
  v.undoText = Text(IDC_GEN_MAX_UNDO), v.gridText = Text(IDC_GEN_GRID_SIZE);
  return v;
}

// Checks both number fields at OK time and puts the focus on the one at fault. The limits in the
// messages are the same as those in CheckLeaving, so a changed range has to be changed in both,
// and in NxdCheckGeneralRanges.
BOOL CDlgOptionsGen::Validate() {
  int bad = NxdCheckGeneralRanges(Values());
  if (bad == kGeneralFieldsOk) return TRUE;
  ShowBox(m_hWnd, bad == kGeneralUndo ? L"Please enter an integer between 0 and 1048576."
                                      : L"Please enter an integer between 1 and 128.", MB_ICONEXCLAMATION);
  ::SetFocus(::GetDlgItem(m_hWnd, bad == kGeneralUndo ? IDC_GEN_MAX_UNDO : IDC_GEN_GRID_SIZE));
  return FALSE;
}

// Text that NxdApplyGeneral leaves in messages goes to the context's output; it does not stop the
// dialog from closing.
void CDlgOptionsGen::Apply() {
  std::wstring messages;
  NxdApplyGeneral(Values(), *m_ctx.options, messages);
  m_ctx.Print(messages);
}

void CDlgOptionsGen::OnGridChanged() { Enable(IDC_GEN_DOTS, NxdGridAllowsDots(Text(IDC_GEN_GRID_SIZE))); }

// Only reports a code page that Windows does not have installed; the selection stays as the user
// made it.
void CDlgOptionsGen::OnCharsetSelected() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_GEN_CHARSET);
  int sel = (int)::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  int n = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&n);
  if (sel >= 0 && sel < n && !::IsValidCodePage(table[sel].codePage))
    m_ctx.Print(NxdCharsetNotInstalledText(table[sel].name, table[sel].codePage));
}

void CDlgOptionsGen::OnBrowseFolder() {
  CString folder(Text(IDC_GEN_WORK_FOLDER).c_str());
  if (GetFolder(m_hWnd, L"Select folder\nDefault working folder", folder)) SetText(IDC_GEN_WORK_FOLDER, (LPCWSTR)folder);
}

void CDlgOptionsGen::OnBrowseSimulator() {
  Qz_WString path;
  std::wstring start = FolderOf(Text(IDC_GEN_SIMULATOR));
  if (GetFilePath(L"Select Simulator", L"Excutable Files (*.exe)|*.exe||", start.c_str(), path, 1, 0))
    SetText(IDC_GEN_SIMULATOR, (const wchar_t*)path);
}

// Leaving a number field with a value out of its range sends the focus
// back, unless the user is going to Cancel.
void CDlgOptionsGen::CheckLeaving(int id) {
  // Relies on the focus having moved on already, so that GetFocus names the control being entered.
  // It is null when the focus goes to another program's window, and then the range check still
  // runs.
  HWND next = ::GetFocus();
  if (next && ::GetDlgCtrlID(next) == IDCANCEL) return;
  // _wtoi gives 0 for an empty field, which is below the grid's minimum of 1 but within the undo
  // range, so an emptied grid field pulls the focus back and an emptied undo field does not.
  int value = _wtoi(Text(id).c_str());
  bool ok = id == IDC_GEN_MAX_UNDO ? value >= 0 && value <= 1048576 : value >= 1 && value <= 128;
  // Posted rather than done at once, because the focus change that led here is still under way.
  // TRUE tells the dialog that the first parameter is a window handle and not a direction.
  if (!ok) ::PostMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)::GetDlgItem(m_hWnd, id), TRUE);
}
void CDlgOptionsGen::OnLeaveUndo() { CheckLeaving(IDC_GEN_MAX_UNDO); }
void CDlgOptionsGen::OnLeaveGrid() { CheckLeaving(IDC_GEN_GRID_SIZE); }

// --- Editor page ---

BEGIN_MESSAGE_MAP(CDlgOptionsEdit::CPreviewButton, CXTButton)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDlgOptionsEdit::CPreviewButton::OnEraseBkgnd(CDC*) { return TRUE; }

// Paints the sample text in a memory bitmap and copies it over in one step. Together with
// OnEraseBkgnd, which reports the background as done, this keeps the button from flashing while
// the user changes colours or fonts.
void CDlgOptionsEdit::CPreviewButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  RECT r = dis->rcItem;
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC mem = ::CreateCompatibleDC(dis->hDC);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dis->hDC, w, h);
  HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
  RECT inner = {0, 0, w, h};
  HBRUSH brush = ::CreateSolidBrush(m_back);
  ::FillRect(mem, &inner, brush);
  ::DeleteObject(brush);
  // The font belongs to the page, not to the button. It is selected only while drawing and taken
  // out again below, so the page can delete it later.
  HGDIOBJ oldFont = m_font ? ::SelectObject(mem, m_font) : nullptr;
  ::SetBkMode(mem, TRANSPARENT);
  ::SetTextColor(mem, m_fore);
  // The array is zeroed and one character larger than the 63 passed on, so the text stays
  // terminated when a long caption is cut.
  wchar_t text[64] = {};
  ::GetWindowTextW(m_hWnd, text, 63);
  ::DrawTextW(mem, text, -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) ::SelectObject(mem, oldFont);
  ::DrawEdge(mem, &inner, EDGE_SUNKEN, BF_RECT);
  ::BitBlt(dis->hDC, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

BEGIN_MESSAGE_MAP(CDlgOptionsEdit, CXTResizeDialog)
  ON_LBN_SELCHANGE(IDC_EDIT_STYLES, OnStyleSelected)
  ON_CBN_SELCHANGE(IDC_EDIT_FACE, OnFaceChanged)
  ON_CBN_SELCHANGE(IDC_EDIT_SIZE, OnChanged)
  ON_CBN_SELCHANGE(IDC_EDIT_SCRIPT, OnChanged)
  ON_CBN_SELCHANGE(IDC_EDIT_FORE, OnChanged)
  ON_CBN_SELCHANGE(IDC_EDIT_BACK, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_BOLD, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_ITALIC, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_STRIKE, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_UNDERLINE, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_SPACES, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_KEEP_TABS, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_GUIDE, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_AUTO_INDENT, OnChanged)
  ON_EN_CHANGE(IDC_EDIT_TAB_SIZE, OnChanged)
  ON_EN_CHANGE(IDC_EDIT_INDENT_SIZE, OnChanged)
  ON_BN_CLICKED(IDC_EDIT_SET_GENERAL, OnSetGeneral)
END_MESSAGE_MAP()

CDlgOptionsEdit::CDlgOptionsEdit(const NxdOptionsContext& context)
    : CNxdOptionsPage(IDD_OPTIONS_EDITOR, context),
      m_face(new XFontPreviewCombo),
      m_fore(new CColorPickerCombo),
      m_back(new CColorPickerCombo) {}

// On the general style both members can hold the same handle, so the preview font is deleted only
// if it differs from the reference font; otherwise the handle would be deleted twice.
CDlgOptionsEdit::~CDlgOptionsEdit() {
  if (m_previewFont && m_previewFont != m_referenceFont) ::DeleteObject(m_previewFont);
  if (m_referenceFont) ::DeleteObject(m_referenceFont);
}

BOOL CDlgOptionsEdit::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // Raised while the controls are being filled, so that their change notifications do not write
  // unfinished values into m_styles through OnChanged.
  m_loading = true;
  const NxdOptions& o = *m_ctx.options;
  SetText(IDC_EDIT_PREFIX, o.eventprefix);
  Check(IDC_EDIT_FOCUS_TRACE, o.focustrace);
  m_face->SubclassDlgItem(IDC_EDIT_FACE, this);
  m_face->m_style = NameInOwnFont;
  m_face->Init();
  // Edits go to this copy and reach the options only in Apply, so Cancel needs no undo.
  for (int r = 0; r < kStyleRowCount; ++r)
    for (int c = 0; c < kStyleColumnCount; ++c) m_styles[r][c] = o.fontRows[r][c];
  for (CColorPickerCombo* combo : {m_fore.get(), m_back.get()}) {
    combo->SubclassDlgItem(combo == m_fore.get() ? IDC_EDIT_FORE : IDC_EDIT_BACK, this);
    combo->Initialise();
    // Removes the first two entries that Initialise put in: after the first call the old second
    // entry has moved to index 0, hence the same index twice.
    combo->DeleteString(0);
    combo->DeleteString(0);
  }
  m_preview.SubclassDlgItem(IDC_EDIT_PREVIEW, this);
  // A list index is used as a style row number in OnStyleSelected and SelectRow, so the names must
  // stay in row order.
  for (int r = 0; r < kStyleRowCount; ++r)
    ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_STYLES, LB_ADDSTRING, 0, (LPARAM)NxdStyleDisplayName(r));
  m_loading = false;
  // Needs the style copy, the combos and the preview to be ready, as it fills the controls from
  // the copy and builds the first preview font.
  SelectRow(0);
  return TRUE;
}

void CDlgOptionsEdit::OnStyleSelected() {
  int row = (int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_STYLES, LB_GETCURSEL, 0, 0);
  if (row >= 0 && row < kStyleRowCount) SelectRow(row);
}

// Gives the number behind the selected entry, not its caption, as text in the form the style table
// uses. Without a selection the result is empty, which keeps "nothing chosen" apart from a data
// value of 0.
std::wstring CDlgOptionsEdit::SelectedData(int id) const {
  int sel = (int)::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0);
  if (sel < 0) return L"";
  return std::to_wstring((long)::SendDlgItemMessageW(m_hWnd, id, CB_GETITEMDATA, sel, 0));
}

namespace {
// Selects the entry whose item data equals the number in the text. Without a match, or with empty
// text, the first entry is taken, and in an empty list the selection is cleared with -1. If
// several entries carry the same number, the last one wins.
void SelectByData(HWND dlg, int id, const std::wstring& data) {
  int n = (int)::SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0), at = n > 0 ? 0 : -1;
  for (int i = 0; i < n && !data.empty(); ++i)
    if ((long)::SendDlgItemMessageW(dlg, id, CB_GETITEMDATA, i, 0) == _wtol(data.c_str())) at = i;
  ::SendDlgItemMessageW(dlg, id, CB_SETCURSEL, at, 0);
}
}  // namespace

// The last entry of a colour combo serves as a slot for a colour that the list lacks. A colour
// found earlier in the list is selected there; any other is written into the slot, which is then
// selected.
void CDlgOptionsEdit::SelectColor(int id, const std::wstring& text, COLORREF fallback) {
  CColorPickerCombo* combo = id == IDC_EDIT_FORE ? m_fore.get() : m_back.get();
  DWORD value = text.empty() ? (DWORD)fallback : CColorPickerCombo::GetColorValue(text.c_str(), FALSE, TRUE);
  int last = combo->GetCount() - 1;
  int at = combo->FindColor(value);
  // A hit on the last entry is only what an earlier call left in the slot, so it is handled like a
  // miss.
  if (at < 0 || at == last) {
    combo->SetItemData(last, value);
    at = last;
  } else {
    // Resets the slot to white, so that a custom colour from the previously shown row does not
    // linger in the list.
    combo->SetItemData(last, RGB(255, 255, 255));
  }
  combo->SetCurSel(at);
}

std::wstring CDlgOptionsEdit::ColorText(int id) const {
  CColorPickerCombo* combo = id == IDC_EDIT_FORE ? m_fore.get() : m_back.get();
  return (LPCWSTR)CColorPickerCombo::GetRGBColorString(combo->GetCurSelColor());
}

// Loads one style row into the controls. Face, size and script come from the row that
// NxdStyleFontSource names, which may be another one, while bold, italic, underline, strikeout and
// colours come from the row itself. A missing or unknown face leads to SetDefaultStyle instead.
void CDlgOptionsEdit::SelectRow(int row) {
  m_row = row;
  // Setting an edit's text sends EN_CHANGE just as typing does. Without the flag, filling the tab
  // size would run UpdatePreview(true) while the indent size still showed the previous row's
  // value, and that old value would be stored in the new row.
  m_loading = true;
  ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_STYLES, LB_SETCURSEL, row, 0);
  bool tabs = NxdStyleEditsTabs(row);
  for (int id : {IDC_EDIT_TAB_SIZE, IDC_EDIT_INDENT_SIZE, IDC_EDIT_SPACES, IDC_EDIT_KEEP_TABS, IDC_EDIT_GUIDE,
                 IDC_EDIT_AUTO_INDENT})
    Enable(id, tabs);
  int source = NxdStyleFontSource(row);
  const std::wstring* s = m_styles[source];
  const std::wstring* r = m_styles[row];
  int face = s[kColName].empty() ? CB_ERR
                                 : (int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_FINDSTRINGEXACT, (WPARAM)-1,
                                                              (LPARAM)s[kColName].c_str());
  if (face == CB_ERR) {
    // SetDefaultStyle can return before it touches the flag, so it is lowered here first; left
    // raised, it would make OnChanged ignore the user's later edits.
    m_loading = false;
    SetDefaultStyle();
  } else {
    ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_SETCURSEL, face, 0);
    SetText(IDC_EDIT_SUB_FACE, L"      " + s[kColName]);
    // Must come before the two selections below, as it empties and refills the lists they search.
    FillSizesAndScripts(s[kColName]);
    SelectByData(m_hWnd, IDC_EDIT_SIZE, s[kColSize]);
    SelectByData(m_hWnd, IDC_EDIT_SCRIPT, s[kColScript]);
    Check(IDC_EDIT_BOLD, r[kColBold] == L"1");
    Check(IDC_EDIT_ITALIC, r[kColItalic] == L"1");
    Check(IDC_EDIT_UNDERLINE, r[kColUnderline] == L"1");
    Check(IDC_EDIT_STRIKE, r[kColStrikeout] == L"1");
    SelectColor(IDC_EDIT_FORE, r[kColForeColor], 0x80000000u | COLOR_WINDOWTEXT);
    SelectColor(IDC_EDIT_BACK, r[kColBackColor], 0x80000000u | COLOR_WINDOW);
    // Writes the colours back as the combos express them, so an empty entry becomes the colour
    // actually shown instead of staying empty until the user changes something.
    m_styles[row][kColForeColor] = ColorText(IDC_EDIT_FORE);
    m_styles[row][kColBackColor] = ColorText(IDC_EDIT_BACK);
    // Rows that do not edit tab settings show those of their font source, in controls that were
    // disabled above.
    const std::wstring* t = tabs ? r : s;
    SetText(IDC_EDIT_TAB_SIZE, t[kColTabSize]);
    SetText(IDC_EDIT_INDENT_SIZE, t[kColIndentSize]);
    Check(IDC_EDIT_KEEP_TABS, t[kColUseTab] == L"1");
    Check(IDC_EDIT_SPACES, t[kColUseTab] != L"1");
    Check(IDC_EDIT_GUIDE, t[kColViewIndentGuide] == L"1");
    Check(IDC_EDIT_AUTO_INDENT, t[kColAutoIndent] == L"1");
    m_loading = false;
    // Passes false because the controls were just filled from m_styles; there is nothing new to
    // store.
    UpdatePreview(false);
  }
  // Only a row that is its own font source may choose a font. For the others a text control with
  // the inherited face name takes the combo's place, and size and script are locked.
  bool own = source == row;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_EDIT_FACE), own ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_EDIT_SUB_FACE), own ? SW_HIDE : SW_SHOW);
  Enable(IDC_EDIT_SIZE, own);
  Enable(IDC_EDIT_SCRIPT, own);
}

namespace {
// Carries state from one font callback to the next through the LPARAM. It lives on the stack of
// FillSizesAndScripts, which is enough because the enumeration ends before that method returns.
struct FaceFonts {
  HWND dlg;
  bool trueType = false;
  BYTE charset = DEFAULT_CHARSET;
  bool first = true;
};

// Keeps the sizes ascending and free of duplicates: adding 11 to 8, 10, 12 stops at 12 and inserts
// at index 2, and adding 10 changes nothing. SetDefaultStyle depends on this order.
void AddSize(HWND dlg, int points) {
  HWND list = ::GetDlgItem(dlg, IDC_EDIT_SIZE);
  int n = (int)::SendMessageW(list, CB_GETCOUNT, 0, 0), at = n;
  for (int i = 0; i < n; ++i) {
    int v = (int)::SendMessageW(list, CB_GETITEMDATA, i, 0);
    if (v == points) return;
    if (v > points) {
      at = i;
      break;
    }
  }
  at = (int)::SendMessageW(list, CB_INSERTSTRING, at, (LPARAM)std::to_wstring(points).c_str());
  ::SendMessageW(list, CB_SETITEMDATA, at, points);
}

// Called by Windows for a face in its different scripts and styles. It gathers the script names,
// without repeats, and the point sizes: a fixed series for TrueType, which scales freely, and the
// real height for other fonts.
int CALLBACK OnFaceFont(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param) {
  FaceFonts* f = (FaceFonts*)param;
  const ENUMLOGFONTEXW* ex = (const ENUMLOGFONTEXW*)lf;
  // Remembers the character set reported first; FillSizesAndScripts selects it once the lists are
  // complete.
  if (f->first) f->charset = lf->lfCharSet, f->first = false;
  if (type & TRUETYPE_FONTTYPE) {
    f->trueType = true;
    // The series goes in only while the list is empty, so the later callbacks for the same face do
    // not add it again.
    if (::SendDlgItemMessageW(f->dlg, IDC_EDIT_SIZE, CB_GETCOUNT, 0, 0) == 0)
      for (int p : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) AddSize(f->dlg, p);
  } else {
    HDC dc = ::GetDC(nullptr);
    // The character height without internal leading is what a point size measures. A height of 16
    // pixels with 3 of leading leaves 13; at 96 dpi, 13 * 72 / 96 = 9.75, which MulDiv rounds to
    // 10 points.
    int height = tm->tmHeight - tm->tmInternalLeading;
    AddSize(f->dlg, ::MulDiv(height < 0 ? -height : height, 72, ::GetDeviceCaps(dc, LOGPIXELSY)));
    ::ReleaseDC(nullptr, dc);
  }
  const wchar_t* script = (const wchar_t*)ex->elfScript;
  HWND scripts = ::GetDlgItem(f->dlg, IDC_EDIT_SCRIPT);
  if (script[0] && ::SendMessageW(scripts, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)script) == CB_ERR) {
    int at = (int)::SendMessageW(scripts, CB_ADDSTRING, 0, (LPARAM)script);
    ::SendMessageW(scripts, CB_SETITEMDATA, at, lf->lfCharSet);
  }
  // A nonzero result makes Windows go on with the enumeration.
  return 1;
}
}  // namespace

// Rebuilds the size and script lists for a face. It tries to keep the chosen size, so switching
// faces does not lose it when the new face offers the same one; otherwise the first size is
// selected.
void CDlgOptionsEdit::FillSizesAndScripts(const std::wstring& face) {
  // Has to be read before the lists are emptied, because resetting a combo also drops its
  // selection.
  std::wstring previous = SelectedData(IDC_EDIT_SIZE);
  ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_SIZE, CB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_SCRIPT, CB_RESETCONTENT, 0, 0);
  LOGFONTW lf = {};
  // With DEFAULT_CHARSET and a face name, Windows reports that face in each character set it
  // supports, which is where the script list comes from.
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  FaceFonts f;
  f.dlg = m_hWnd;
  HDC dc = ::GetDC(m_hWnd);
  // The second pass repeats no entries, since sizes and scripts already listed are skipped, and
  // f.first is false by then, so the remembered character set also stays.
  for (int pass = 0; pass < 2; ++pass) ::EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)OnFaceFont, (LPARAM)&f, 0);
  ::ReleaseDC(m_hWnd, dc);
  SelectByData(m_hWnd, IDC_EDIT_SIZE, previous);
  SelectByData(m_hWnd, IDC_EDIT_SCRIPT, std::to_wstring(f.charset));
}

void CDlgOptionsEdit::OnFaceChanged() {
  int sel = (int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_GETCURSEL, 0, 0);
  wchar_t face[LF_FACESIZE + 1] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is checked first. The array holds LF_FACESIZE
  // + 1 characters, room for the longest accepted name and its null; a longer name leaves face
  // empty.
  if (sel >= 0 && ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_GETLBTEXTLEN, sel, 0) <= LF_FACESIZE)
    ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_GETLBTEXT, sel, (LPARAM)face);
  FillSizesAndScripts(face);
  // The lists are refilled first, so the preview and the stored row get a size and script that
  // belong to the new face.
  if (!m_loading) UpdatePreview(true);
}

void CDlgOptionsEdit::OnChanged() {
  if (!m_loading) UpdatePreview(true);
}

// Takes a snapshot of the controls in the string form of the style table. UpdatePreview uses the
// same snapshot for the sample and for the stored row, so the two agree.
NxdStyleControls CDlgOptionsEdit::Controls() const {
  NxdStyleControls c;
  int sel = (int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_GETCURSEL, 0, 0);
  wchar_t face[LF_FACESIZE + 1] = {};
  if (sel >= 0 && ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_GETLBTEXTLEN, sel, 0) <= LF_FACESIZE)
    ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_GETLBTEXT, sel, (LPARAM)face);
  c.face = face;
  c.size = SelectedData(IDC_EDIT_SIZE), c.script = SelectedData(IDC_EDIT_SCRIPT);
  c.bold = Checked(IDC_EDIT_BOLD), c.italic = Checked(IDC_EDIT_ITALIC);
  c.underline = Checked(IDC_EDIT_UNDERLINE), c.strikeout = Checked(IDC_EDIT_STRIKE);
  c.foreColor = ColorText(IDC_EDIT_FORE), c.backColor = ColorText(IDC_EDIT_BACK);
  c.tabSize = Text(IDC_EDIT_TAB_SIZE), c.indentSize = Text(IDC_EDIT_INDENT_SIZE);
  c.keepTabs = Checked(IDC_EDIT_KEEP_TABS), c.indentGuide = Checked(IDC_EDIT_GUIDE);
  c.autoIndent = Checked(IDC_EDIT_AUTO_INDENT);
  return c;
}

// Builds a font from the controls, hands it to the preview button and, if store is set, writes the
// controls into the current row of m_styles.
void CDlgOptionsEdit::UpdatePreview(bool store) {
  NxdStyleControls c = Controls();
  LOGFONTW lf = {};
  HDC dc = ::GetDC(nullptr);
  int points = c.size.empty() ? 12 : _wtoi(c.size.c_str());
  // A negative height asks for character height without internal leading, matching the way
  // AddSize's point values are worked out. 12 points at 96 dpi give -(12 * 96 / 72) = -16.
  lf.lfHeight = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, dc);
  lf.lfCharSet = (BYTE)_wtoi(c.script.c_str());
  lf.lfWeight = c.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (BYTE)c.italic, lf.lfUnderline = (BYTE)c.underline, lf.lfStrikeOut = (BYTE)c.strikeout;
  wcsncpy(lf.lfFaceName, c.face.c_str(), LF_FACESIZE - 1);
  HFONT font = ::CreateFontIndirectW(&lf);
  // The previous font goes unless it is also the reference font, which SetDefaultStyle still needs
  // while other rows are shown.
  if (m_previewFont && m_previewFont != m_referenceFont) ::DeleteObject(m_previewFont);
  m_previewFont = font;
  // The general row's font becomes the reference, so both members then share one handle. The old
  // reference is deleted here because the check above spared it.
  if (m_row == kStyleGeneral) {
    if (m_referenceFont) ::DeleteObject(m_referenceFont);
    m_referenceFont = font;
  }
  m_preview.m_font = font;
  m_preview.m_fore = CColorPickerCombo::GetColorValue(c.foreColor.c_str(), TRUE, TRUE);
  m_preview.m_back = CColorPickerCombo::GetColorValue(c.backColor.c_str(), TRUE, TRUE);
  ::InvalidateRect(m_preview.m_hWnd, nullptr, FALSE);
  if (store) NxdStoreStyleRow(m_styles, m_row, c);
}

// Gives the current row a usable style when its face is missing or not installed: the face of the
// reference font, or of the system's fixed font before there is one, with no effects and the
// window colours. The result is stored in the row at once. If the list lacks that face too,
// nothing changes.
void CDlgOptionsEdit::SetDefaultStyle() {
  LOGFONTW lf = {};
  HFONT reference = m_referenceFont ? m_referenceFont : (HFONT)::GetStockObject(SYSTEM_FIXED_FONT);
  ::GetObjectW(reference, sizeof(lf), &lf);
  int face = (int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)lf.lfFaceName);
  if (face == CB_ERR) return;
  m_loading = true;
  ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FACE, CB_SETCURSEL, face, 0);
  FillSizesAndScripts(lf.lfFaceName);
  // Looks for the largest size up to 12 points. As the list ascends, the last hit is the largest:
  // with 8, 10, 12, 14 it ends on 12. If even the smallest is above 12, that first entry is used.
  int n = (int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_SIZE, CB_GETCOUNT, 0, 0), best = n > 0 ? 0 : -1;
  for (int i = 0; i < n; ++i)
    if ((int)::SendDlgItemMessageW(m_hWnd, IDC_EDIT_SIZE, CB_GETITEMDATA, i, 0) <= 12) best = i;
  ::SendDlgItemMessageW(m_hWnd, IDC_EDIT_SIZE, CB_SETCURSEL, best, 0);
  for (int id : {IDC_EDIT_BOLD, IDC_EDIT_ITALIC, IDC_EDIT_UNDERLINE, IDC_EDIT_STRIKE}) Check(id, 0);
  SelectColor(IDC_EDIT_FORE, L"", 0x80000000u | COLOR_WINDOWTEXT);
  SelectColor(IDC_EDIT_BACK, L"", 0x80000000u | COLOR_WINDOW);
  m_loading = false;
  UpdatePreview(true);
}

void CDlgOptionsEdit::OnSetGeneral() {
  NxdSetGeneralStyle(m_styles);
  // Reloads the row on screen, because the call above changed the table behind the controls.
  SelectRow(m_row);
}

void CDlgOptionsEdit::Apply() {
  NxdOptions& o = *m_ctx.options;
  for (int r = 0; r < kStyleRowCount; ++r)
    for (int c = 0; c < kStyleColumnCount; ++c) o.fontRows[r][c] = m_styles[r][c];
  o.eventprefix = Text(IDC_EDIT_PREFIX);
  o.focustrace = Checked(IDC_EDIT_FOCUS_TRACE);
}

// --- Deploy/Update page ---

namespace {
// The password item: its value is drawn masked, and its editor opens empty
// (typing replaces the password; leaving it empty keeps it).
class CPasswordGridItem : public CXTPPropertyGridItem {
 public:
  explicit CPasswordGridItem(const CString& caption) : CXTPPropertyGridItem(caption) {}
  virtual BOOL OnDrawItemValue(CDC& dc, CRect rect) override {
    CString mask(L'*', GetValue().IsEmpty() ? 0 : 8);
    rect.left += 4;
    ::DrawTextW(dc.GetSafeHdc(), mask, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return TRUE;
  }
  // The stored value may be the mask, so the editor is cleared before it opens; otherwise the user
  // would be editing asterisks.
  virtual BOOL OnRequestEdit() override {
    SetEditText(L"");
    return CXTPPropertyGridItem::OnRequestEdit();
  }
  virtual BOOL OnAfterEdit(CString& text) override {
    // Hands the current value back, mask included, so StoreGrid sees the item as unchanged and
    // keeps the password.
    if (text.IsEmpty()) text = GetValue();
    return CXTPPropertyGridItem::OnAfterEdit(text);
  }
};
// Index of the password in the field list of NxdProfileFields. The item creation, the masking and
// the v[3] of the connection test all depend on it.
const int kPasswordItem = 3;
}  // namespace

BEGIN_MESSAGE_MAP(CDlgOptionDeploy, CXTResizeDialog)
  ON_BN_CLICKED(IDC_DEPLOY_CHECK, OnCheckChanged)
  ON_BN_CLICKED(IDC_DEPLOY_ADD, OnAdd)
  ON_BN_CLICKED(IDC_DEPLOY_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_DEPLOY_TEST, OnTest)
  ON_NOTIFY(TVN_SELCHANGEDW, IDC_DEPLOY_TREE, OnTreeSelChanged)
END_MESSAGE_MAP()

CDlgOptionDeploy::CDlgOptionDeploy(const NxdOptionsContext& context)
    : CNxdOptionsPage(IDD_OPTIONS_DEPLOY, context), m_grid(new CPropertyGrid) {}

CDlgOptionDeploy::~CDlgOptionDeploy() {}

BOOL CDlgOptionDeploy::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  const NxdOptions& o = *m_ctx.options;
  m_add.SubclassDlgItem(IDC_DEPLOY_ADD, this);
  m_delete.SubclassDlgItem(IDC_DEPLOY_DELETE, this);
  m_add.SetTooltipText(L"Add a new App. Group");
  m_delete.SetTooltipText(L"Delete the selection");
  if (m_images.Create(200, 13, 1, RGB(255, 255, 255)))
    TreeView_SetImageList(::GetDlgItem(m_hWnd, IDC_DEPLOY_TREE), m_images.GetSafeHandle(), TVSIL_NORMAL);
  Check(IDC_DEPLOY_CHECK, o.updatechk);
  Check(IDC_DEPLOY_PROMPT, o.updateask);
  SetText(IDC_DEPLOY_URL, o.updateurl);
  Enable(IDC_DEPLOY_PROMPT, o.updatechk);
  RECT place = {};
  // A placeholder control in the dialog template marks where the grid goes. Its screen rectangle
  // is converted to the page's client coordinates, since the grid is created as a child of the
  // page.
  HWND placeWnd = ::GetDlgItem(m_hWnd, IDC_DEPLOY_GRID_PLACE);
  ::GetWindowRect(placeWnd, &place);
  ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&place, 2);
  if (!m_grid->Create(place, this, IDC_DEPLOY_GRID_PLACE + 1000)) return FALSE;
  m_grid->ShowHelp(FALSE);
  CXTPPropertyGridItem* category = m_grid->AddCategory(CString(L"Deploy Info"), 1);
  const NxdProfileField* fields = NxdProfileFields();
  for (int f = 0; f < kProfileFieldCount; ++f) {
    if (f == kPasswordItem) {
      m_items[f] = category->AddChildItem(new CPasswordGridItem(fields[f].caption));
      m_items[f]->SetDescription(fields[f].attribute);
    } else {
      m_items[f] = m_grid->AddChildItemString(category, fields[f].caption, fields[f].attribute, L"");
    }
  }
  category->Expand();
  SetResize(IDC_DEPLOY_URL, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_DEPLOY_GROUP_UPDATE, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_DEPLOY_GROUP, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDC_DEPLOY_TREE, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  // The grid is made at run time, so this can only be set once its window exists.
  SetResize(m_grid->GetSafeHwnd(), TkAnchor::TopLeft, TkAnchor::BottomRight);
  for (int id : {IDC_DEPLOY_ADD, IDC_DEPLOY_DELETE}) SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_DEPLOY_TEST, TkAnchor::BottomRight, TkAnchor::BottomRight);
  std::wstring folder = m_ctx.programFolder;
  // Adds the separator only where it is missing, so "C:\nxd" and "C:\nxd\" lead to the same file.
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  m_profiles.Load(folder + L"Nxd_Deploy.xml");
  FillTree(0);
  return TRUE;
}

// Rebuilds the tree from the profiles and shows the one asked for. An item's lParam is its profile
// index; removing a profile shifts those behind it, so the tree is rebuilt after changes and not
// patched.
void CDlgOptionDeploy::FillTree(int select) {
  HWND tree = ::GetDlgItem(m_hWnd, IDC_DEPLOY_TREE);
  // Makes OnTreeSelChanged ignore selection changes raised during the rebuild; otherwise it could
  // store the grid and read an index from a tree that is only half built.
  m_filling = true;
  TreeView_DeleteAllItems(tree);
  HTREEITEM chosen = nullptr;
  for (int i = 0; i < m_profiles.Count(); ++i) {
    std::wstring name = m_profiles.Name(i);
    TVINSERTSTRUCTW in = {};
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_PARAM;
    in.item.pszText = &name[0];
    in.item.lParam = i;
    HTREEITEM item = (HTREEITEM)::SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
    if (i == select) chosen = item;
  }
  m_filling = false;
  // The grid still holds the previous profile's values, whose index may now mean another profile.
  // With -1, the StoreGrid that runs on the selection below writes nothing.
  m_shown = -1;
  if (chosen) {
    TreeView_SelectItem(tree, chosen);
    ShowProfile(select);  // also when the selection did not change
  }
  EnableProfiles();
}

void CDlgOptionDeploy::EnableProfiles() {
  BOOL any = m_profiles.Count() > 0;
  ::EnableWindow(m_grid->GetSafeHwnd(), any);
  Enable(IDC_DEPLOY_TEST, any);
  // Clearing the items cannot overwrite a profile, because m_shown is -1 whenever the list is
  // empty here.
  if (!any)
    for (CXTPPropertyGridItem* item : m_items) item->SetValue(L"");
}

// The password item shows only a mask, so its real value comes from m_password. Call StoreGrid
// first, as it moves a newly typed password there.
std::vector<std::wstring> CDlgOptionDeploy::GridValues() const {
  std::vector<std::wstring> values;
  for (int f = 0; f < kProfileFieldCount; ++f)
    values.push_back(f == kPasswordItem ? m_password : std::wstring((LPCWSTR)m_items[f]->GetValue()));
  return values;
}

// Writes the grid into the profile on display. It runs before anything that changes the shown
// profile or uses its values: a new selection, adding, deleting, the connection test and Apply.
void CDlgOptionDeploy::StoreGrid() {
  if (m_shown < 0 || m_shown >= m_profiles.Count()) return;
  // Eight asterisks mean that the password was not touched since ShowProfile. Any other text was
  // typed by the user and replaces m_password.
  if (m_items[kPasswordItem]->GetValue() != L"********") m_password = (LPCWSTR)m_items[kPasswordItem]->GetValue();
  if (!m_profiles.Store(m_shown, GridValues()))
    ShowBox(m_hWnd, L"The password cannot be protected on this computer, so the profile's changes are not stored.",
            MB_ICONWARNING);
}

// Puts a fixed mask of eight asterisks in the grid if there is a password, whatever its length,
// and keeps the password itself in m_password.
void CDlgOptionDeploy::ShowProfile(int i) {
  std::vector<std::wstring> values = m_profiles.Values(i);
  for (int f = 0; f < kProfileFieldCount; ++f)
    m_items[f]->SetValue(f == kPasswordItem ? (values[f].empty() ? L"" : L"********") : values[f].c_str());
  m_password = values[kPasswordItem];
  m_shown = i;
}

void CDlgOptionDeploy::OnTreeSelChanged(NMHDR* nm, LRESULT* result) {
  *result = 0;
  if (m_filling) return;
  NMTREEVIEWW* tv = (NMTREEVIEWW*)nm;
  // Must run before ShowProfile, which overwrites the grid, m_password and m_shown.
  StoreGrid();
  if (tv->itemNew.hItem) ShowProfile((int)tv->itemNew.lParam);
}

void CDlgOptionDeploy::AddProfile() {
  StoreGrid();
  int i = m_profiles.Add();
  FillTree(i);
}

void CDlgOptionDeploy::DeleteProfile() {
  if (m_shown < 0) return;
  // Brings an edited name into the profile first, since the removal below goes by name.
  StoreGrid();
  int at = m_shown;
  m_profiles.RemoveNamed(m_profiles.Name(at));
  m_shown = -1;
  // Selects the profile that moved up into the gap. Of three profiles, deleting index 1 selects
  // the new index 1; deleting index 2 leaves two, so 2 is out of range and index 0 is taken.
  FillTree(at < m_profiles.Count() ? at : 0);
}

// Tests with what is in the grid now, including edits not yet confirmed with OK. The numbers are
// positions in the profile field list, so they must follow any change of its order.
int CDlgOptionDeploy::RunConnectionTest() {
  StoreGrid();
  std::vector<std::wstring> v = GridValues();
  int ok = NxdTestFtpConnection(v[1], v[2], v[3], v[5], kFtpTimeoutMs);
  ShowBox(m_hWnd, NxdFtpTestText(ok), ok ? MB_ICONINFORMATION : MB_ICONWARNING);
  return ok;
}

BOOL CDlgOptionDeploy::PreTranslateMessage(MSG* msg) {
  // Enter in the grid edits the selected item instead of closing the sheet.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_grid->GetSafeHwnd() &&
      (msg->hwnd == m_grid->GetSafeHwnd() || ::IsChild(m_grid->GetSafeHwnd(), msg->hwnd))) {
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    // The message was dispatched by hand above; TRUE ends its handling here, so the dialog does
    // not also take Enter as its default button.
    return TRUE;
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

void CDlgOptionDeploy::OnCheckChanged() { Enable(IDC_DEPLOY_PROMPT, Checked(IDC_DEPLOY_CHECK)); }

void CDlgOptionDeploy::Apply() {
  StoreGrid();
  NxdOptions& o = *m_ctx.options;
  o.updatechk = Checked(IDC_DEPLOY_CHECK);
  o.updateask = Checked(IDC_DEPLOY_PROMPT);
  o.updateurl = Text(IDC_DEPLOY_URL);
  std::wstring error;
  // A failed save is only reported; the sheet still closes, with the other options applied.
  if (!m_profiles.Save(m_profiles.Path(), &error)) m_ctx.Print(L"Fail to write the deploy profiles: " + error + L"\n");
}

// --- SCM page ---

BEGIN_MESSAGE_MAP(CDlgOptionsSCM, CXTResizeDialog)
  ON_BN_CLICKED(IDC_SCM_USE, OnUseScm)
  ON_CBN_SELCHANGE(IDC_SCM_TYPE, OnTypeSelected)
  ON_BN_CLICKED(IDC_SCM_CVS_BROWSE, OnBrowseCvs)
  ON_BN_CLICKED(IDC_SCM_CLIENT_BROWSE, OnBrowseClient)
END_MESSAGE_MAP()

BOOL CDlgOptionsSCM::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  const NxdOptions& o = *m_ctx.options;
  NxdScmValues v = NxdScmFromOptions(o);
  Check(IDC_SCM_USE, v.useScm);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_SCM_TYPE);
  for (auto& entry : o.scmAdaptors) {
    std::wstring module = NxdScmModuleName(entry.first, o.scmAdaptors);
    // Lists an adaptor only if its module is present in the program folder, so the user cannot
    // pick one that has no file there.
    if (IsFile(m_ctx.programFolder + L"\\" + module))
      ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)entry.first.c_str());
  }
  int n = (int)::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n && !v.type.empty(); ++i) {
    wchar_t text[128] = {};
    // Texts that might not fit the array are not read; the buffer then stays empty and matches
    // nothing.
    if (::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 127) ::SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)text);
    // Compares only as many characters as the stored type has, ignoring case, so a stored "cvs"
    // also selects an entry that merely starts with "CVS". The first match is taken.
    if (_wcsnicmp(text, v.type.c_str(), v.type.size()) == 0) {
      ::SendMessageW(combo, CB_SETCURSEL, i, 0);
      break;
    }
  }
  Check(IDC_SCM_CQ, v.useCq);
  Check(IDC_SCM_ONLY_USER, v.onlyUser);
  Check(IDC_SCM_USER_HOST, !v.onlyUser);
  const struct { int id; int value; } boxes[] = {
      {IDC_SCM_GET_FILE, v.getFileOpen}, {IDC_SCM_CHECK_OUT, v.checkOutEdit}, {IDC_SCM_CHECK_IN, v.checkInClose},
      {IDC_SCM_ADD_FILE, v.addFileInsert}, {IDC_SCM_STATUS_OPEN, v.checkStatus}, {IDC_SCM_STATUS_EXPAND, v.checkExpand}};
  for (auto& b : boxes) Check(b.id, b.value);
  SetText(IDC_SCM_CLIENT, v.runExe);
  SetText(IDC_SCM_CVS_PATH, v.cvsPath);
  // Comes after the type has been selected, because EnableAll reads the combo's text to decide
  // about the change request box.
  EnableAll();
  return TRUE;
}

// Switches the page's direct child windows, labels included, with the main tick box, which itself
// has to stay usable to turn them on again. The change request box is then disabled once more if
// the type does not allow it.
void CDlgOptionsSCM::EnableAll() {
  BOOL on = Checked(IDC_SCM_USE);
  for (HWND w = ::GetWindow(m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) != IDC_SCM_USE) ::EnableWindow(w, on);
  if (on && !NxdScmAllowsChangeRequests(Text(IDC_SCM_TYPE))) Enable(IDC_SCM_CQ, FALSE);
}

void CDlgOptionsSCM::OnUseScm() { EnableAll(); }

void CDlgOptionsSCM::OnTypeSelected() {
  bool cq = NxdScmAllowsChangeRequests(Text(IDC_SCM_TYPE));
  // Unticking matters as well as disabling: Apply reads the tick whether or not the box is
  // enabled.
  if (!cq) Check(IDC_SCM_CQ, 0);
  Enable(IDC_SCM_CQ, cq);
}

// Shows the path in any case, but offers the CVS type only when the path names an existing file.
// Returns 1 then and 0 otherwise.
int CDlgOptionsSCM::SetCvsPath(const std::wstring& path) {
  SetText(IDC_SCM_CVS_PATH, path);
  if (!IsFile(path)) {
    wchar_t text[MAX_PATH + 64];
    _snwprintf(text, MAX_PATH + 63, L"Specified path is not exist or is not file: %s.", path.c_str());
    // _snwprintf writes no null when the text fills the space it was given, so a long path needs
    // this one.
    text[MAX_PATH + 63] = 0;
    m_ctx.Print(text);
    return 0;
  }
  NxdAddCvsAdaptor(m_ctx.options->scmAdaptors);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_SCM_TYPE);
  // Browsing again must not list CVS twice.
  if (::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)L"CVS") == CB_ERR)
    ::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)L"CVS");
  return 1;
}

void CDlgOptionsSCM::OnBrowseCvs() {
  Qz_WString path(Text(IDC_SCM_CVS_PATH).c_str());
  std::wstring start = FolderOf(Text(IDC_SCM_CVS_PATH));
  if (GetFilePath(L"Specify CVS excutable path.", L"CVS Excutable (cvs.exe)|cvs.exe||", start.c_str(), path, 1, 0))
    SetCvsPath((const wchar_t*)path);
}

void CDlgOptionsSCM::OnBrowseClient() {
  Qz_WString path;
  if (GetFilePath(L"RunTime SCM .exe", L"EXE (*.EXE)|*.EXE||", m_ctx.programFolder.c_str(), path, 1, 0))
    SetText(IDC_SCM_CLIENT, (const wchar_t*)path);
}

void CDlgOptionsSCM::Apply() {
  NxdScmValues v;
  v.type = Text(IDC_SCM_TYPE);
  v.useScm = Checked(IDC_SCM_USE), v.useCq = Checked(IDC_SCM_CQ), v.onlyUser = Checked(IDC_SCM_ONLY_USER);
  v.getFileOpen = Checked(IDC_SCM_GET_FILE), v.checkOutEdit = Checked(IDC_SCM_CHECK_OUT);
  v.checkInClose = Checked(IDC_SCM_CHECK_IN), v.addFileInsert = Checked(IDC_SCM_ADD_FILE);
  v.checkStatus = Checked(IDC_SCM_STATUS_OPEN), v.checkExpand = Checked(IDC_SCM_STATUS_EXPAND);
  v.cvsPath = Text(IDC_SCM_CVS_PATH), v.runExe = Text(IDC_SCM_CLIENT);
  std::wstring module;
  // The module is loaded only if NxdApplyScm reports success and names one, and if the owner
  // supplied a callback for it.
  if (NxdApplyScm(v, *m_ctx.options, module) && !module.empty() && m_ctx.loadScm) m_ctx.loadScm(module);
}

// --- the sheet ---

BEGIN_MESSAGE_MAP(CDlgOptions, CXTResizeDialog)
  ON_NOTIFY(TCN_SELCHANGE, IDC_OPTIONS_TAB, OnTabChanged)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgOptions::CDlgOptions(CWnd* parent, const NxdOptionsContext& context)
    : CXTResizeDialog(IDD_OPTIONS, parent), m_ctx(context), m_gen(context), m_edit(context), m_deploy(context),
      m_scm(context) {}

CDlgOptions::~CDlgOptions() {}

BOOL CDlgOptions::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  if (m_ctx.icon) {
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_ctx.icon);
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)m_ctx.icon);
  }
  HWND tab = ::GetDlgItem(m_hWnd, IDC_OPTIONS_TAB);
  CWnd* tabWnd = GetDlgItem(IDC_OPTIONS_TAB);
  struct { CNxdOptionsPage* page; UINT id; const wchar_t* caption; } pages[] = {
      {&m_gen, IDD_OPTIONS_GENERAL, L"General"}, {&m_edit, IDD_OPTIONS_EDITOR, L"Editor"},
      {&m_deploy, IDD_OPTIONS_DEPLOY, L"Deploy/Update"}, {&m_scm, IDD_OPTIONS_SCM, L"SCM"}};
  for (auto& p : pages) {
    // The SCM page is last in the table, so leaving the loop skips just that page. The sheet then
    // has three pages instead of four.
    if (p.page == &m_scm && !m_ctx.scmFound) break;
    if (!p.page->Create(p.id, tabWnd)) {
      EndDialog(IDCANCEL);
      return FALSE;
    }
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(p.caption);
    ::SendMessageW(tab, TCM_INSERTITEMW, m_pageCount, (LPARAM)&item);
    // Tab index and position in m_pages stay the same because both grow together; ShowPage and
    // OnTabChanged depend on that.
    m_pages[m_pageCount++] = p.page;
  }
  SetResize(IDC_OPTIONS_TAB, TkAnchor::TopLeft, TkAnchor::BottomRight);
  SetResize(IDOK, TkAnchor::BottomRight, TkAnchor::BottomRight);
  SetResize(IDCANCEL, TkAnchor::BottomRight, TkAnchor::BottomRight);
  CWnd* main = AfxGetMainWnd();
  // Done before RestorePlacement, so that the stored position has the last word over the centred
  // one.
  if (main && main->GetSafeHwnd() && main != this) CenterWindow(main);
  AddTip(IDOK, L"save changes && exit project manager");
  AddTip(IDCANCEL, L"cancel edit && exit project manager");
  ShowPage(0);
  RestorePlacement(L"DlgOptions");
  // The pages are fitted once more here, when the sheet has its final starting size.
  PlacePages();
  return TRUE;
}

// The tooltip window is created on first use and owned by the sheet, so Windows destroys it along
// with the sheet.
void CDlgOptions::AddTip(int id, const wchar_t* text) {
  if (!m_tip)
    m_tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
  TOOLINFOW info = {};
  info.cbSize = sizeof(info);
  // The tool is identified by the control's handle, and the tooltip watches that control's mouse
  // messages itself, so the sheet has none to pass on.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_hWnd;
  info.uId = (UINT_PTR)::GetDlgItem(m_hWnd, id);
  info.lpszText = const_cast<wchar_t*>(text);
  ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, (LPARAM)&info);
}

void CDlgOptions::PlacePages() {
  HWND tab = ::GetDlgItem(m_hWnd, IDC_OPTIONS_TAB);
  // A size message can arrive while the dialog is still being built. Without a tab control there
  // is nothing to do, and before the pages exist the loop below runs zero times.
  if (!tab) return;
  RECT r;
  ::GetClientRect(tab, &r);
  // Shrinks the tab's client area to the part below the tab labels. The pages are children of the
  // tab control, so these coordinates fit them unchanged.
  TabCtrl_AdjustRect(tab, FALSE, &r);
  for (int i = 0; i < m_pageCount; ++i)
    ::SetWindowPos(m_pages[i]->GetSafeHwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgOptions::ShowPage(int i) {
  if (i < 0 || i >= m_pageCount) return;
  TabCtrl_SetCurSel(::GetDlgItem(m_hWnd, IDC_OPTIONS_TAB), i);
  for (int p = 0; p < m_pageCount; ++p) ::ShowWindow(m_pages[p]->GetSafeHwnd(), p == i ? SW_SHOW : SW_HIDE);
}

void CDlgOptions::OnTabChanged(NMHDR*, LRESULT* result) {
  ShowPage(TabCtrl_GetCurSel(::GetDlgItem(m_hWnd, IDC_OPTIONS_TAB)));
  *result = 0;
}

void CDlgOptions::OnSize(UINT type, int cx, int cy) {
  CXTResizeDialog::OnSize(type, cx, cy);
  PlacePages();
}

void CDlgOptions::OnDestroy() {
  // The placement has to be read while the window still exists, hence before the base class
  // handler.
  StorePlacement(L"DlgOptions");
  CXTResizeDialog::OnDestroy();
}

void CDlgOptions::OnOK() {
  for (int i = 0; i < m_pageCount; ++i)
    if (!m_pages[i]->Validate()) {
      ShowPage(i);
      return;
    }
  // Reached only when no page objected. The SCM page's Apply must have run before the line below
  // reads useScm.
  for (int i = 0; i < m_pageCount; ++i) m_pages[i]->Apply();
  // Four pages mean that the SCM page was created. Adding or removing another page requires a
  // change to this number.
  if (m_pageCount == 4 && m_ctx.showScmBar) m_ctx.showScmBar(m_ctx.options->useScm != 0);
  EndDialog(IDOK);
}

// Writes the options to their file, which OnOK itself does not do. Call it after the pages have
// been applied, because toolbarstatus is derived here from usetoolbox, replacing its earlier
// value.
int NxdStoreOptionsAfterOk(const NxdOptionsPlace& place, NxdOptions& options, std::wstring* error) {
  options.toolbarstatus = options.usetoolbox ? 5 : 3;
  return SaveOptionsFile(place, options, error);
}
