// The Project Manager's Components and Attributes pages (see
// NxdDlgProjectManager.h); their rules are NxdComponentsModel's and
// NxdApplyAttributes'.
#include <algorithm>
#include "NxdDialogTemplate.h"
#include <commctrl.h>
#include <qz/QzScriptLib.h>
#include <qz/QzXml.h>
#include <tk/propgrid.h>

#include "CDlgComponentAdd.h"
#include "NxdComponentImages.h"
#include "NxdDlgOptionsRules.h"
#include "NxdDlgProjectManager.h"
#include "NxdDlgProjectManagerRes.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include <qz/QzProject.h>
#include "propgrid/PropertyGrid.h"

namespace {

using nxddlg::ItemText;

// Appends the charset table to both vectors in step: names[i] and pages[i] come from the same
// entry, so an index into one is good for the other. Nothing is cleared first; the vectors are
// expected to come in empty.
void Charsets(std::vector<CString>& names, std::vector<UINT>& pages) {
  int n = 0;
  const NxdCharsetEntry* table = NxdCharsetTable(&n);
  for (int i = 0; i < n; ++i) {
    names.push_back(table[i].name);
    pages.push_back(table[i].codePage);
  }
}

// The grid's columns; "Use" and the two ActiveX flags are check boxes,
// "Image" a list of image numbers, "Style" text with the project's style IDs.
enum {
  // The values are positions in kCompoColumns and the column numbers of every cell call below, so
  // a column added or moved here must be added or moved there too.
  kPcUse, kPcId, kPcName, kPcModule, kPcVersion, kPcImage, kPcTitle, kPcPersist, kPcNowindow,
  kPcWidth, kPcHeight, kPcStyle, kCompoColumnCount
};
const grid_header_info_ kCompoColumns[kCompoColumnCount] = {
    {L"Use", QZGC_CHECK, QZGS_PLAIN, 80},          {L"ID", QZGC_TEXT, QZGS_PLAIN, 80},
    {L"Component", QZGC_TEXT, QZGS_PLAIN, 80},     {L"Module", QZGC_TEXT, QZGS_PLAIN, 80},
    {L"Version", QZGC_TEXT, QZGS_PLAIN, 80},       {L"Image", QZGC_TEXT, QZGS_CHOICE, 80},
    {L"Tooltip Text", QZGC_TEXT, QZGS_PLAIN, 80},  {L"UsePersistdata", QZGC_CHECK, QZGS_PLAIN, 80},
    {L"Nowindow", QZGC_CHECK, QZGS_PLAIN, 80},     {L"Width", QZGC_TEXT, QZGS_PLAIN, 80},
    {L"Height", QZGC_TEXT, QZGS_PLAIN, 80},        {L"Style", QZGC_TEXT, QZGS_CHOICE | QZGS_EDITABLE, 80},
};

// Compares the rows pair by pair, so the same rows in another order count as different. ApplyPage
// relies on this to tell an edited page: a new editable field left out here would make its edits
// look like no change, and they would not be written.
BOOL SameRows(const std::vector<NxdComponentRow>& a, const std::vector<NxdComponentRow>& b) {
  if (a.size() != b.size()) return FALSE;
  for (size_t i = 0; i < a.size(); ++i) {
    const NxdComponentRow &x = a[i], &y = b[i];
    if (x.use != y.use || x.id != y.id || x.name != y.name || x.module != y.module || x.version != y.version ||
        x.image != y.image || x.title != y.title || x.usePersistdata != y.usePersistdata || x.nowindow != y.nowindow ||
        x.width != y.width || x.height != y.height || x.style != y.style || x.activeX != y.activeX)
      return FALSE;
  }
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Components

CDlgProjectCompo::CDlgProjectCompo()
    : CDlgProjectPage(IDD_PROJECT_COMPO), CXTResize(this), m_model(GetComponentImages().GetStandardCount()) {}

// Needs m_pHost set already. The order matters: the header and image list stand before the rows
// are filled, and the model has its template rows before FillGrid copies them to the grid.
BOOL CDlgProjectCompo::OnInitDialog() {
  CDialog::OnInitDialog();
  // The grid takes the placeholder's place and id.
  if (!m_grid.CreateAt(this, IDC_PC_GRID)) return TRUE;
  m_grid.InitHeader(kCompoColumns, kCompoColumnCount);
  m_grid.SetFixedColumnCount(0);
  // A list of the page's own: user icons are appended to it, and the
  // component images are the designer's.
  m_images.Attach(ImageList_Duplicate(GetComponentImages().GetStandardList()));
  // One slot for each user icon, holding its position in m_images; -1 means not appended yet.
  // RowImage fills a slot when a row first needs that icon.
  m_userImages.assign(GetComponentImages().GetUserCount(), -1);
  m_grid.SetImageList(&m_images);
  // The built-in components: those of the designer's Start XML template.
  Qz_XmlDOM tmpl(CP_UTF8);
  const std::string& text = m_pHost->StartXmlTemplateText();
  // A template that does not parse adds no built-in components; the page still opens.
  if (tmpl.LoadXML(text.data(), (int)text.size())) m_model.FillTemplate(tmpl);
  FillGrid();
  m_grid.AutoSizeColumns();
  // Grid row 0 is the header, so the first model row is grid row 1.
  if (!m_model.Rows().empty()) m_grid.SetFocusCell(1, kPcUse);
  UpdateDelete();
  // The URL edit stretches, the buttons keep to the right edge and the
  // grid fills the rest.
  InitResize();
  SetResize(IDC_PC_URL, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_PC_DELETE, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_PC_ADDNEW, TkAnchor::TopRight, TkAnchor::TopRight);
  SetResize(IDC_PC_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
  return TRUE;
}

// The dialog handles the message first and its result is returned unchanged; the resize helper
// then follows the new size, or ends with the window.
LRESULT CDlgProjectCompo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) OnResizeSize();
  if (message == WM_DESTROY) OnResizeDestroy();
  return result;
}

// The grid is two windows, its own and the one that holds the cells, and the keyboard focus may be
// in either. Any other window gives FALSE, so PreTranslateMessage leaves its Return key alone.
BOOL CDlgProjectCompo::IsGridWindow(HWND window) const {
  if (!m_grid.m_hWnd || !window) return FALSE;
  CWnd* cells = m_grid.GetCellWnd();
  return window == m_grid.m_hWnd || (cells && window == cells->m_hWnd);
}

// Without a project the list is empty, and so are the Style drop-downs that FillGrid builds from
// it.
std::vector<CString> CDlgProjectCompo::StyleChoices() const {
  return m_pShown ? NxdStyleIds(m_pShown->GetStartXml()) : std::vector<CString>();
}

// One grid row from a model row: a platform component has no ActiveX
// flags to edit, an ActiveX control no module.
void CDlgProjectCompo::FillRow(int row, const NxdComponentRow& r, const std::vector<CString>& styles) {
  m_grid.SetCellCheck(row, kPcUse, r.use);
  const struct {
    int col;
    const CString* text;
  } texts[] = {{kPcId, &r.id},       {kPcName, &r.name},   {kPcModule, &r.module}, {kPcVersion, &r.version},
               {kPcImage, &r.image}, {kPcTitle, &r.title}, {kPcWidth, &r.width},   {kPcHeight, &r.height},
               {kPcStyle, &r.style}};
  for (const auto& t : texts) m_grid.SetCellText(row, t.col, *t.text);
  // The flags count for ActiveX rows alone: another row shows them unticked whatever the model
  // holds, and TakeCells masks them in the same way on the way back.
  m_grid.SetCellCheck(row, kPcPersist, r.activeX && r.usePersistdata);
  m_grid.SetCellCheck(row, kPcNowindow, r.activeX && r.nowindow);
  m_grid.SetCellReadOnly(row, kPcPersist, !r.activeX);
  m_grid.SetCellReadOnly(row, kPcNowindow, !r.activeX);
  m_grid.SetCellReadOnly(row, kPcModule, r.activeX);
  m_grid.SetItemImage(row, kPcImage, RowImage(r.image));
  m_grid.ComboResetContents(row, kPcImage);
  for (int i = 0; i < m_images.GetImageCount(); ++i) {
    CString number;
    number.Format(L"%d", i);
    m_grid.AddComboString(row, kPcImage, number);
  }
  m_grid.ComboResetContents(row, kPcStyle);
  for (const CString& id : styles) m_grid.AddComboString(row, kPcStyle, id);
}

// The rows as the model holds them, grid row i + 1 for model row i.
void CDlgProjectCompo::FillGrid() {
  // The grid window is missing when CreateAt failed; the page then works without it.
  if (!m_grid.m_hWnd) return;
  // An open editor is closed before its row goes. The rebuild shows what the model holds, so a
  // caller that wants to keep edited cells calls TakeCells first.
  if (m_grid.IsEditing()) m_grid.EndEditing(FALSE);
  const std::vector<CString> styles = StyleChoices();
  // Painting is held back while the rows are replaced. The Redraw(TRUE) at the end must be
  // reached, so there must be no return in between.
  m_grid.Redraw(FALSE);
  m_grid.DeleteAllRows();
  for (const NxdComponentRow& r : m_model.Rows()) {
    int row = m_grid.RowAdd();
    if (row > 0) FillRow(row, r, styles);
  }
  m_grid.Redraw(TRUE);
}

// The reverse of FillRow. Cells and model rows are matched by position alone, grid row i + 1 to
// model row i, so this must run before rows are added to or deleted from the model; afterwards the
// texts would land in the wrong rows.
void CDlgProjectCompo::TakeCells() {
  if (!m_grid.m_hWnd) return;
  // TRUE here, unlike in FillGrid: the text still in the open editor is to be part of what is
  // read.
  if (m_grid.IsEditing()) m_grid.EndEditing(TRUE);
  for (size_t i = 0; i < m_model.Rows().size(); ++i) {
    NxdComponentRow& r = m_model.Rows()[i];
    const int row = (int)i + 1;
    r.use = m_grid.GetCellCheck(row, kPcUse);
    // texts and cols run in step, nine entries each; a new text column needs an entry in both and
    // a higher loop bound.
    CString* texts[] = {&r.id, &r.name, &r.module, &r.version, &r.image, &r.title, &r.width, &r.height, &r.style};
    const int cols[] = {kPcId, kPcName, kPcModule, kPcVersion, kPcImage, kPcTitle, kPcWidth, kPcHeight, kPcStyle};
    for (int c = 0; c < 9; ++c) *texts[c] = m_grid.GetCellText(row, cols[c]);
    r.usePersistdata = r.activeX && m_grid.GetCellCheck(row, kPcPersist);
    r.nowindow = r.activeX && m_grid.GetCellCheck(row, kPcNowindow);
  }
}

// Turns an "Image" text into a position in m_images. With 40 standard images, "37" gives 37, while
// "42" means user icon 2, which is appended on first use and found through m_userImages[2] later.
// An empty text, a negative number or one past the last user icon gives 23.
int CDlgProjectCompo::RowImage(const CString& text) {
  NxdComponentImages& images = GetComponentImages();
  const int standard = images.GetStandardCount(), number = text.IsEmpty() ? 23 : _wtoi(text);
  if (number >= 0 && number < standard) return number;
  const int user = number - standard;
  if (!m_images.GetSafeHandle() || user < 0 || user >= (int)m_userImages.size()) return 23;
  if (m_userImages[user] < 0) {
    HICON icon = images.ExtractUserIcon(user);
    if (!icon) return 23;
    // The image list keeps its own copy, so the icon is destroyed right after. A failed append
    // returns -1, which leaves the slot marked as not appended, and the next call tries again.
    m_userImages[user] = ImageList_AddIcon(m_images.GetSafeHandle(), icon);
    DestroyIcon(icon);
  }
  return m_userImages[user] < 0 ? 23 : m_userImages[user];
}

// Showing the same record again does nothing, so edits in progress stay. On a change of project
// the cells go into the model but not into the old project's document; ApplyPage must have run
// before if they are to be kept there.
void CDlgProjectCompo::ShowProject(ProjectRecord* record) {
  if (!m_hWnd || record == m_pShown) return;
  TakeCells();
  m_bLoaded = TRUE;
  m_pShown = record;
  CString url = ItemText(m_hWnd, IDC_PC_URL);
  // A null document stands for no project. The model may replace the URL, which is why it goes
  // back into the edit afterwards.
  m_model.ShowProject(record ? record->GetStartXml() : nullptr, url);
  ::SetDlgItemTextW(m_hWnd, IDC_PC_URL, url);
  // Must follow the change of m_pShown, from which the style choices are read.
  FillGrid();
  UpdateDelete();
  // The rows and URL as the page now shows them, which ApplyPage compares with. The URL is read
  // back from the edit, so that both sides of that comparison come from the control.
  m_shownRows = m_model.Rows();
  m_strShownUrl = ItemText(m_hWnd, IDC_PC_URL);
}

// Keeps the rows and the project shown. The snapshots of ShowProject are not renewed, so whatever
// this changes counts as an edit in ApplyPage.
void CDlgProjectCompo::ClearPage() {
  TakeCells();
  m_model.ClearUse();
  FillGrid();
}

void CDlgProjectCompo::SetPageReadOnly(BOOL readOnly) {
  // Brought to TRUE or FALSE first, as any other nonzero value would differ from the stored TRUE
  // in the next test.
  readOnly = readOnly ? TRUE : FALSE;
  if (readOnly == m_bReadOnly) return;
  m_bReadOnly = readOnly;
  if (m_grid.m_hWnd) {
    if (readOnly && m_grid.IsEditing()) m_grid.EndEditing(FALSE);
    m_grid.SetReadOnly(readOnly);
  }
  ::SendDlgItemMessageW(m_hWnd, IDC_PC_URL, EM_SETREADONLY, readOnly, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PC_ADDNEW), !readOnly);
  // Reads m_bReadOnly, so it comes after the new state is stored.
  UpdateDelete();
}

// Returns 0 without a project or document, 1 when nothing was edited, and otherwise what the
// model's Apply returned.
int CDlgProjectCompo::ApplyPage() {
  if (!m_pShown || !m_pShown->GetStartXml()) return 0;
  TakeCells();
  const CString url = ItemText(m_hWnd, IDC_PC_URL);
  // An unedited page leaves the document untouched. TakeCells must have run by now, or edits still
  // in the grid would be missed.
  if (url == m_strShownUrl && SameRows(m_model.Rows(), m_shownRows)) return 1;
  std::vector<CString> printed;
  int done = m_model.Apply(m_pShown->GetStartXml(), url, printed);
  // The model's messages are printed whether or not it succeeded.
  for (const CString& line : printed) GetShellServices()->PrintMessage(line);
  // The snapshots move on success alone; after a failure the page still counts as edited and the
  // next ApplyPage tries again.
  if (done) {
    m_shownRows = m_model.Rows();
    m_strShownUrl = url;
  }
  return done;
}

// A selection may span several columns but not several rows. Fixed rows are taken off at the end:
// with one header row, grid row 3 is model row 2, and the header itself becomes -1.
int CDlgProjectCompo::SelectedRow() const {
  if (!m_grid.m_hWnd) return -1;
  int row = -1;
  if (m_grid.GetSelectedCount() > 0) {
    const QzCellRange range = m_grid.GetSelectedRange();
    if (!range.IsValid() || range.minRow != range.maxRow) return -1;
    row = range.minRow;
  } else {
    row = m_grid.GetFocusCell().row;
  }
  row -= m_grid.GetFixedRowCount();
  return row >= 0 && row < (int)m_model.Rows().size() ? row : -1;
}

void CDlgProjectCompo::UpdateDelete() {
  const int row = SelectedRow();
  // The test for row >= 0 must stand before the lookup, since SelectedRow gives -1 for no row.
  // Built-in components cannot be deleted.
  BOOL can = !m_bReadOnly && row >= 0 && !m_model.Rows()[row].builtIn;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PC_DELETE), can);
}

BOOL CDlgProjectCompo::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PC_ADDNEW) {
    OnAddNew();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PC_DELETE) {
    OnDelete();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgProjectCompo::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  if (hdr->idFrom == IDC_PC_GRID && hdr->code == (UINT)QZGN_SELCHANGED) UpdateDelete();
  if (hdr->idFrom == IDC_PC_GRID && hdr->code == (UINT)QZGN_ENDEDIT) {
    // A new number in "Image" shows its image.
    const NM_GRIDDISPINFO* info = (const NM_GRIDDISPINFO*)lParam;
    if (info->gv.iColumn == kPcImage && info->gv.iRow >= m_grid.GetFixedRowCount()) {
      // The number is taken from the notice; a null text counts as empty and shows image 23.
      // RowImage may append a user icon to m_images here.
      m_grid.SetItemImage(info->gv.iRow, kPcImage, RowImage(info->pszText ? info->pszText : L""));
      m_grid.Invalidate();
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CDlgProjectCompo::PreTranslateMessage(MSG* pMsg) {
  // The message is changed before CDialog sees it, so its dialog handling meets F2 and not a
  // Return that would press the default button.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && IsGridWindow(pMsg->hwnd)) pMsg->wParam = VK_F2;
  return CDialog::PreTranslateMessage(pMsg);
}

void CDlgProjectCompo::OnAddNew() {
  // Brings edited cells into the model before FillGrid rebuilds the grid from it. It runs ahead of
  // the dialog, so the edits are in the model even when that is cancelled.
  TakeCells();
  CDlgComponentAdd dialog(this, m_pHost->GetComponentFolder());
  if (dialog.DoModal() != IDOK) return;
  // AddNew gives a model index; the header row makes it one more in the grid, so index 4 is row 5.
  const int row = m_model.AddNew(dialog.m_result) + 1;
  FillGrid();
  m_grid.SetFocus();
  m_grid.FocusSet(row, kPcUse);
  m_grid.EnsureVisible(row, kPcUse);
  UpdateDelete();
}

void CDlgProjectCompo::OnDelete() {
  const int row = SelectedRow();
  if (row < 0 || m_model.Rows()[row].builtIn) return;
  // Taken before the id is read, so that the question and the removal use the id as the cell shows
  // it.
  TakeCells();
  CString id = m_model.Rows()[row].id, question;
  question.Format(L"Also, the other project's start xml which contains the selected component will be updated.\n"
                  L"Delete the [%s] component?",
                  (LPCWSTR)id);
  if (::MessageBoxW(m_hWnd, question, L"Nxd320", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // id is a copy, so it outlives the row. m_shownRows still holds the deleted row; the differing
  // counts make the next ApplyPage write the shown project.
  m_model.DeleteRow(row);
  FillGrid();
  // Every working project that lists it changes in memory; OK writes them.
  NxdProjectManagerModel& manager = m_pManager->Model();
  for (int i = 0; i < manager.Working().GetCount(); ++i) {
    Qz_XmlDOM* doc = manager.Working().GetAt(i)->GetStartXml();
    if (!doc) continue;
    Qz_WString before, after;
    // The document's text before and after the removal shows whether the project listed the
    // component. Without this comparison every project with a document would be marked changed.
    doc->SaveXML(before, 1);
    NxdComponentsModel::RemoveFromProject(doc, id);
    doc->SaveXML(after, 1);
    if (wcscmp(before.GetString(), after.GetString()) != 0) manager.MarkChanged(i);
  }
  UpdateDelete();
}

// ---------------------------------------------------------------------------
// Attributes

CDlgProjectAttr::CDlgProjectAttr() : CDlgProjectPage(IDD_PROJECT_ATTR) {}
// Defined here and not in the header, where CPropertyGrid is merely declared: the unique_ptr needs
// the full class to delete it.
CDlgProjectAttr::~CDlgProjectAttr() = default;

BOOL CDlgProjectAttr::OnInitDialog() {
  CDialog::OnInitDialog();
  BuildGrid();
  return TRUE;
}

// Every row is an item of its category: true/false and the lists as
// choices, the others as text.
void CDlgProjectAttr::BuildGrid() {
  // Every path through the row loop must add exactly one entry to m_items, because ShowProject and
  // RowValue use the index in NxdAttributeRows as the index in m_items.
  RECT place = {};
  ::GetClientRect(m_hWnd, &place);  // the grid fills the page
  m_grid.reset(new CPropertyGrid);
  // On failure m_grid is null and the item lists stay empty; the other methods test m_grid before
  // they use it.
  if (!m_grid->Create(place, this, IDC_PA_GRID + 1)) {
    m_grid.reset();
    return;
  }
  CXTPPropertyGridItem* categories[6];
  for (int c = 0; c < 6; ++c) categories[c] = m_grid->AddCategory(CString(kNxdAttributeCategories[c]), 1);
  int n = 0;
  const NxdAttributeRow* rows = NxdAttributeRows(&n);
  for (int i = 0; i < n; ++i) {
    const NxdAttributeRow& row = rows[i];
    CXTPPropertyGridItem* parent = categories[row.category];
    if (row.type == QZ_VT_FONT) {
      LOGFONTW font = {};
      // A negative height asks for a character height of 12 pixels, without the font's internal
      // leading.
      font.lfHeight = -12;
      font.lfWeight = FW_NORMAL;
      lstrcpyW(font.lfFaceName, L"tahoma");
      m_items.push_back(m_grid->AddChildItemFont(parent, row.name, row.description, font, font));
      continue;
    }
    if (row.type == QZ_VT_COLOR) {
      m_items.push_back(m_grid->AddChildItemColorComboDefault(parent, row.name, row.description));
      continue;
    }
    if (row.type == QZ_VT_FILE) {
      // Files in the Domaininfo category are picked as xml, those of other categories as res.
      const BOOL domain = row.category == kAttrDomain;
      m_items.push_back(m_grid->AddChildItemFileBox(
          parent, row.name, row.description, L"", domain ? L"xml" : L"res",
          domain ? L"xml Files (*.xml)|*.xml|All Files (*.*)|*.*|" : L"res Files (*.res)|*.res|All Files (*.*)|*.*|"));
      continue;
    }
    // Types 2, 15 and 21 become drop-down lists; whatever is left becomes plain text.
    if (row.type != 2 && row.type != 15 && row.type != 21) {
      m_items.push_back(m_grid->AddChildItemString(parent, row.name, row.description, L""));
      continue;
    }
    CXTPPropertyGridItemEnum* item = m_grid->AddChildItemCombo(parent, row.name, row.description);
    std::vector<CString> choices;
    CString name = row.name;
    // Type 2 is true/false; the other lists are told apart by row name. A row of type 21 gets its
    // choices in ShowProject, as they depend on the project.
    if (row.type == 2) choices = {L"true", L"false"};
    if (name == L"CodePage") {
      std::vector<UINT> pages;
      Charsets(choices, pages);
    }
    if (name == L"Language") {
      int count = 0;
      const NxdLanguageEntry* languages = NxdLanguageTable(&count);
      for (int k = 0; k < count; ++k) choices.push_back(languages[k].name);
    }
    if (name == L"CacheLevel") choices = {L"static", L"session", L"dynamic", L"none"};
    if (name == L"TraceMode") choices = {L"new", L"append", L"none"};
    if (name == L"CtrlTabKeyType") choices = {L"order", L"swap"};
    for (size_t k = 0; k < choices.size(); ++k) m_grid->AddConstraint(item, choices[k], (DWORD)k);
    m_items.push_back(item);
  }
  // The events of the project open in the explorer, as its runtime knows
  // them; the built-in list without one.
  ProjectRecord* open = m_pHost->GetCurrentProject();
  Qz_PlatformGlobal* global = open ? open->m_pGlobal : nullptr;
  // Without an open project, its runtime or any events in it, table stays null and the built-in
  // list is used below.
  const int runtimeEvents = global ? global->GetObjEventMapCount() : 0;
  const _EXPR_OBJEVENT_INFO* table = runtimeEvents > 0 ? global->GetObjEventMap() : nullptr;
  for (int i = 0; table && i < runtimeEvents; ++i) {
    // Skipped entries make positions here differ from those in the runtime's table. m_eventNames
    // and m_eventItems are filled together and stay in step with each other.
    if (table[i].type == 5) continue;
    // The three leading spaces are part of the stored name, so NxdShowAttributes and
    // NxdApplyAttributes receive the names with them.
    m_eventNames.push_back(CString(L"   ") + table[i].name);
    m_eventItems.push_back(m_grid->AddChildItemString(categories[kAttrEvent], m_eventNames.back(),
                                                      table[i].usage ? table[i].usage : L"", L""));
  }
  int events = 0;
  const NxdAppEvent* builtIn = table ? nullptr : NxdBuiltInEvents(&events);
  for (int i = 0; builtIn && i < events; ++i) {
    m_eventNames.push_back(CString(L"   ") + builtIn[i].name);
    m_eventItems.push_back(m_grid->AddChildItemString(categories[kAttrEvent], m_eventNames.back(), builtIn[i].usage, L""));
  }
  m_grid->ShowHelp(FALSE);
  m_grid->ExpandAll();
}

// Return goes straight to the grid or its editor, and TRUE keeps it from the dialog's default
// button. WM_CHAR is caught as well, because translating the key press posts one that comes
// through here in turn.
BOOL CDlgProjectAttr::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam == VK_RETURN && m_grid &&
      m_grid->m_hWnd && (pMsg->hwnd == m_grid->m_hWnd || ::IsChild(m_grid->m_hWnd, pMsg->hwnd))) {
    ::TranslateMessage(pMsg);
    ::DispatchMessageW(pMsg);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgProjectAttr::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != XTPWM_PROPERTYGRID_NOTIFY) return CDialog::WindowProc(message, wParam, lParam);
  auto* item = (CXTPPropertyGridItem*)lParam;
  // Values set by the page itself (m_bFilling) are not checked, nor are those of a read-only page.
  if (wParam != XTP_PGN_ITEMVALUE_CHANGED || !item || m_bFilling || m_bReadOnly) return 0;
  CString caption = item->GetCaption();
  if (caption == L"CodePage") {
    int at = NxdFindCharset(item->GetValue());
    int n = 0;
    const NxdCharsetEntry* table = NxdCharsetTable(&n);
    // A charset not found in the table passes without a word. A known one whose code page is
    // missing is reported, but the value stays.
    if (at >= 0 && !::IsValidCodePage(table[at].codePage)) {
      CString line;
      line.Format(L"Charset \"%s\" (%d) is not installed in this system. To use it, Open Regional and "
                  L"Language Options in Control Panel, and Select a proper Language & Codepage on the "
                  L"Advanced tab.\n",
                  table[at].name, (int)table[at].codePage);
      GetShellServices()->PrintMessage(line);
    }
  }
  // An empty Id is accepted. A refused one goes back to the Id in the document, not to what was
  // typed before it, or to empty without a ConnectGroup.
  if (caption == L"Id" && !item->GetValue().IsEmpty() &&
      !ValidateNameText(item->GetValue(), 0, L"part of ID", kNameNoDigitFirst | kNameNoSpecial | kNameNoDoubleByte | kNameMessageBox)) {
    const Qz_XmlDOM* doc = m_pShown ? m_pShown->GetStartXml() : nullptr;
    const Qz_DOMElement* root = doc ? doc->GetRootList().FindTagRecurs(L"ConnectGroup") : nullptr;
    // Keeps the restored value from being checked in its turn; an Id in the document that fails
    // the check would otherwise be refused again and again.
    m_bFilling = TRUE;
    item->SetValue(root ? CString(root->GetAttrItemNN(L"Id").GetString()) : CString());
    m_bFilling = FALSE;
  }
  return 0;
}

// Edits of the project shown so far are dropped, so ApplyPage must run before the change if they
// are to be kept. A record without a document leaves the page blank.
void CDlgProjectAttr::ShowProject(ProjectRecord* record) {
  if (!m_hWnd || !m_grid || record == m_pShown) return;
  m_bLoaded = TRUE;
  m_pShown = record;
  ClearPage();
  if (!record || !record->GetStartXml()) return;
  // The style list follows the project's templates.
  int n = 0;
  const NxdAttributeRow* rows = NxdAttributeRows(&n);
  for (int i = 0; i < n; ++i) {
    if (rows[i].type != 21) continue;
    // Without this the previous project's style IDs would stay in the list beside the new ones.
    m_items[i]->GetConstraints()->RemoveAll();
    std::vector<CString> ids = NxdStyleIds(record->GetStartXml());
    for (size_t k = 0; k < ids.size(); ++k) m_grid->AddConstraint(m_items[i], ids[k], (DWORD)k);
  }
  NxdAttributeValues v = NxdShowAttributes(record->GetStartXml(), m_eventNames);
  m_bFilling = TRUE;
  for (int i = 0; i < n; ++i) {
    const int type = rows[i].type;
    // Font and colour texts go through SetItemValue, which is told their type; the other rows take
    // the text as it is.
    if ((type == QZ_VT_FONT || type == QZ_VT_COLOR) && !v.rows[i].IsEmpty()) {
      m_items[i]->SetValue(CString());
      m_grid->SetItemValue(m_items[i], (QZ_VARTYPE)type, (LPCWSTR)v.rows[i]);
    } else {
      m_items[i]->SetValue(v.rows[i]);
    }
  }
  m_shownTexts = v.rows;
  for (size_t i = 0; i < m_eventItems.size(); ++i) m_eventItems[i]->SetValue(v.events[i]);
  m_bFilling = FALSE;
  m_strResourceUrlShown = v.resourceUrlShown;
  // Read back from the items once all are filled, not taken from v: an item may hold its value in
  // another form than the document's text, and ApplyPage compares item values.
  m_shownValues = ItemValues();
  m_grid->Invalidate();
}

// For fonts and colours the order of the tests matters: an untouched row gives back the document's
// own text, then an empty one gives no attribute, and what remains is converted by the grid. Other
// rows give their value directly.
CString CDlgProjectAttr::RowValue(int row) const {
  int n = 0;
  const NxdAttributeRow* rows = NxdAttributeRows(&n);
  CXTPPropertyGridItem* item = m_items[row];
  const int type = row < n ? rows[row].type : QZ_VT_TEXT;
  if (type != QZ_VT_FONT && type != QZ_VT_COLOR) return item->GetValue();
  // The size tests cover the time after ClearPage, when both snapshots are empty.
  if (row < (int)m_shownValues.size() && item->GetValue() == m_shownValues[row] && row < (int)m_shownTexts.size())
    return m_shownTexts[row];
  // A font or colour back on its default entry is no attribute.
  if (item->GetValue().IsEmpty()) return CString();
  Qz_WString text;
  m_grid->GetItemValue(item, (QZ_VARTYPE)type, text);
  return text.GetString();
}

// The attribute rows must come first: RowValue looks up m_shownValues by row number.
std::vector<CString> CDlgProjectAttr::ItemValues() const {
  std::vector<CString> values;
  for (CXTPPropertyGridItem* item : m_items) values.push_back(item->GetValue());
  for (CXTPPropertyGridItem* item : m_eventItems) values.push_back(item->GetValue());
  return values;
}

void CDlgProjectAttr::ClearPage() {
  // With the snapshot empty, an ApplyPage that follows takes the page as changed and writes the
  // blank values. ShowProject takes a new snapshot after its own call.
  m_shownValues.clear();
  m_shownTexts.clear();
  for (CXTPPropertyGridItem* item : m_items) item->SetValue(CString());
  for (CXTPPropertyGridItem* item : m_eventItems) item->SetValue(CString());
  if (m_grid) m_grid->Invalidate();
}

void CDlgProjectAttr::SetPageReadOnly(BOOL readOnly) {
  readOnly = readOnly ? TRUE : FALSE;
  if (readOnly == m_bReadOnly || !m_grid) return;
  m_bReadOnly = readOnly;
  m_grid->SetReadOnly(readOnly);
}

int CDlgProjectAttr::ApplyPage() {
  if (!m_pShown || !m_pShown->GetStartXml() || !m_grid) return 0;
  // An untouched page returns before any check, so values already in the document are not refused
  // here.
  if (ItemValues() == m_shownValues) return 1;
  NxdAttributeValues v;
  for (int i = 0; i < (int)m_items.size(); ++i) v.rows.push_back(RowValue(i));
  v.eventNames = m_eventNames;
  for (CXTPPropertyGridItem* item : m_eventItems) v.events.push_back(item->GetValue());
  v.resourceUrlShown = m_strResourceUrlShown;
  std::vector<CString> names;
  std::vector<UINT> pages;
  Charsets(names, pages);
  CString message;
  BOOL resourceChanged = FALSE;
  // A refusal leaves m_shownValues alone, so the page still counts as edited and the next
  // ApplyPage checks it again.
  if (NxdApplyAttributes(*m_pShown, v, names, pages, message, &resourceChanged)) {
    m_shownValues = ItemValues();
    return 1;
  }
  if (!message.IsEmpty()) ::MessageBoxW(m_hWnd, message, L"Nxd320", MB_OK | MB_ICONWARNING);
  return 0;
}
