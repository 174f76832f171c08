/*
 * Edits a working copy of the style templates, m_rows, through a list and a property grid. A
 * change of row ends in ShowStyle, which sets m_nSelected, fills the grid and hands the template
 * to the preview form. Edits travel the other way: a grid or label change goes to m_rows.SetValue,
 * and what is shown is then refreshed from m_rows. m_bFilling is up while code fills the controls,
 * so that their notifications are not taken for the user's. OnOK writes m_rows to the document and
 * the runtime's list. The preview loads alongside, and its form is made once its project is ready.
 */
#include "CDlgNewStyle.h"

#include <commctrl.h>
#include <qz/QzProject.h>
#include <qz/QzResult.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>
#include <tk/propgrid.h>

#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdKeptSection.h"
#include "NxdPreviewEvents.h"
#include "NxdProject.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "propgrid/PropertyGrid.h"

namespace {

enum RowKind { kText, kFont, kColor };

// The order matters to ShowStyle, which goes by index: row 0 is the ID, rows 1 and 2 are the
// fonts, and row i from 3 on shows colour i - 3, so "ButtonColor" at index 5 shows GetColor(2).
// The captions are keys as well: GridItem finds an item by its caption, and OnGridNotify passes it
// to m_rows.SetValue.
const struct {
  LPCWSTR caption;
  RowKind kind;
  int category;
  LPCWSTR description;
} kGridRows[] = {
    {L"ID", kText, 0, L"ID property"},
    {L"Font", kFont, 1, L"Non-fixed font"},
    {L"FixedFont", kFont, 1, L"Fixed font"},
    {L"TextColor", kColor, 2, L"Text in windows"},
    {L"WindowColor", kColor, 2, L"Window background"},
    {L"ButtonColor", kColor, 2, L"Face color for three-dimensional display elements and for dialog box backgrounds"},
    {L"Formcolor", kColor, 2, L"Form background color"},
    {L"EditColor", kColor, 2, L"Edit control background color"},
    {L"DisableColor", kColor, 2, L"Disabled fore-color"},
    {L"DisablebkColor", kColor, 2, L"Disabled background-color"},
    {L"BorderColor", kColor, 2, L"Active window border"},
    {L"DkshadowColor", kColor, 2, L"Dark shadow for three-dimensional display elements"},
    {L"Hilight3dColor", kColor, 2,
     L"Highlight color for three-dimensional display elements (for edges facing the light source.)"},
    {L"HilightTextColor", kColor, 2, L"Text of item(s) selected in a control"},
    {L"HilightColor", kColor, 2, L"Item(s) selected in a control"},
    {L"ShadowColor", kColor, 2,
     L"Shadow color for three-dimensional display elements (for edges facing away from the light source)."},
    {L"Face3dColor", kColor, 2, L"Face color for three-dimensional display elements and for dialog box backgrounds"},
    {L"Light3dColor", kColor, 2,
     L"Light color for three-dimensional display elements (for edges facing the light source)"},
};

// The face a font item shows for a font in the default state.
LPCWSTR ShownFace(LPCWSTR caption) { return wcscmp(caption, L"FixedFont") == 0 ? L"Terminal" : L"Tahoma"; }

// The font a font item shows: a default font as the face of its item at
// height -12 and normal weight; a described font with the screen height of
// its points (a negative size as it stands, none as -12).
LOGFONTW ShownFont(const Qz_FontInfo& font, LPCWSTR caption) {
  LOGFONTW lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  // A face called "Default", in any case, counts as no font of its own, just like an empty face.
  if (font.IsDefault() || font.GetFace().IsEmpty() || _wcsicmp(font.GetFace().GetString(), L"Default") == 0) {
    lstrcpynW(lf.lfFaceName, ShownFace(caption), LF_FACESIZE);
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    return lf;
  }
  FontInfoToLogFont(font, &lf);
  HDC screen = ::GetDC(nullptr);
  // Without a screen DC the usual 96 dots per inch stand in.
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  int size = font.GetSize();
  // A negative lfHeight asks for a character height, not a cell height. 9 points at 96 dpi give
  // -MulDiv(9, 96, 72) = -12; a size of -15 stays -15.
  lf.lfHeight = size >= 1 ? -MulDiv(size, dpi, 72) : size < 0 ? size : -12;
  lf.lfWeight = font.GetBold() ? FW_BOLD : 0;
  return lf;
}

// Used both to create the preview form and to anchor it with SetResize, so the two must agree.
const UINT kPreviewFormId = 16000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNewStyle, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_STYLE_LIST, &CDlgNewStyle::OnItemChanged)
  ON_NOTIFY(LVN_ENDLABELEDITW, IDC_STYLE_LIST, &CDlgNewStyle::OnEndLabelEdit)
  ON_NOTIFY(LVN_KEYDOWN, IDC_STYLE_LIST, &CDlgNewStyle::OnListKeyDown)
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgNewStyle::OnGridNotify)
  ON_BN_CLICKED(IDC_STYLE_ADD, &CDlgNewStyle::OnAdd)
  ON_BN_CLICKED(IDC_STYLE_DELETE, &CDlgNewStyle::OnDelete)
  ON_BN_CLICKED(IDC_STYLE_COPY, &CDlgNewStyle::OnCopy)
  ON_BN_CLICKED(IDC_STYLE_DEFAULT, &CDlgNewStyle::OnSetDefault)
END_MESSAGE_MAP()

CDlgNewStyle::CDlgNewStyle(CWnd* parent, ProjectRecord* project, LPCWSTR select)
    : CXTResizeDialog(IDD, parent),
      m_project(project),
      m_strSelect(select ? select : L""),
      m_nSelected(-1),
      m_bReadOnly(FALSE),
      m_bHeld(FALSE),
      m_bFilling(FALSE) {}

// OnDestroy has normally done both already. DestroyPreview clears its pointers as it goes, so a
// second call finds nothing to do, and m_bHeld carries the state of the hold from one ReleaseHold
// to the next.
CDlgNewStyle::~CDlgNewStyle() {
  DestroyPreview();
  ReleaseHold();
}

// Puts the grid in the place of a placeholder control of the dialog template. The placeholder's
// rectangle is read before it is destroyed, and the grid takes over its ID, by which OnInitDialog
// anchors it later.
BOOL CDlgNewStyle::CreateGrid() {
  RECT place = {};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_STYLE_GRID), &place);
  ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&place, 2);
  ::DestroyWindow(::GetDlgItem(m_hWnd, IDC_STYLE_GRID));
  m_grid.reset(new CPropertyGrid);
  if (!m_grid->Create(place, this, IDC_STYLE_GRID)) return FALSE;
  // The category numbers in kGridRows index this array, and GridItem counts on there being three.
  CXTPPropertyGridItem* categories[] = {m_grid->AddCategory(CString(L"ID"), 1), m_grid->AddCategory(CString(L"Font"), 1),
                                        m_grid->AddCategory(CString(L"Colors"), 1)};
  Qz_PlatformGlobal* global = m_project ? m_project->m_pGlobal : nullptr;
  for (const auto& row : kGridRows) {
    CXTPPropertyGridItem* parent = categories[row.category];
    if (row.kind == kColor)
      m_grid->AddChildItemColorComboUserColor(parent, row.caption, row.description, global);
    else if (row.kind == kFont)
      m_grid->AddChildItemFont(parent, row.caption, row.description, ShownFace(row.caption), -12);
    else
      m_grid->AddChildItemString(parent, row.caption, row.description, L"");
  }
  m_grid->ExpandAll();
  return TRUE;
}

// Searches the children of the three categories in turn. The caption must match exactly, including
// case.
CXTPPropertyGridItem* CDlgNewStyle::GridItem(LPCWSTR caption) const {
  if (!m_grid) return nullptr;
  for (int c = 0; c < 3; ++c) {
    CXTPPropertyGridItem* category = m_grid->GetCategories()->GetAt(c);
    for (int i = 0; category && i < category->GetChildren()->GetCount(); ++i) {
      CXTPPropertyGridItem* item = category->GetChildren()->GetAt(i);
      if (item->GetCaption() == caption) return item;
    }
  }
  return nullptr;
}

BOOL CDlgNewStyle::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // Without a grid nothing can be shown or edited, so the dialog closes as cancelled before the
  // hold is asked for.
  if (!CreateGrid()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (m_project && m_project->m_pGlobal) m_rows.List(*m_project->m_pGlobal->GetStyleTemplateList());
  // A read-only project can still be browsed. Besides the disabled buttons, each editing handler
  // tests m_bReadOnly itself, because keys, labels and grid items do not go through the buttons.
  m_bReadOnly = NxdHoldStartXml(m_project, &m_bHeld);
  if (m_bReadOnly) {
    for (UINT id : {UINT(IDC_STYLE_ADD), UINT(IDC_STYLE_DELETE), UINT(IDC_STYLE_COPY), UINT(IDC_STYLE_DEFAULT), UINT(IDOK)})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    NxdMarkCaptionReadOnly(this);
  }
  int select = 0;
  for (int i = 0; !m_strSelect.IsEmpty() && i < m_rows.Count(); ++i) {
    // Compares only as many characters as m_strSelect has, ignoring case, and the first hit wins:
    // "blue" selects a row "BlueForm". With no hit row 0 stays selected.
    if (_wcsnicmp(m_rows.At(i)->GetID().GetString(), m_strSelect, m_strSelect.GetLength()) == 0) {
      select = i;
      break;
    }
  }
  SetUpIcons();
  FillList(m_rows.Count() ? select : -1);
  SetResize(IDC_STYLE_LIST, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_STYLE_GRID, TkAnchor::TopLeft, TkAnchor::BottomRight);
  for (UINT id : {UINT(IDC_STYLE_ADD), UINT(IDC_STYLE_DELETE), UINT(IDC_STYLE_COPY), UINT(IDC_STYLE_DEFAULT),
                  UINT(IDC_STYLE_PREVIEW_GROUP), UINT(IDC_STYLE_PREVIEW)})
    SetResize(id, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"CDlgNewStyle");
  // Comes after FillList because a project that is ready at once gets its form here, and
  // CreatePreviewForm shows the row in m_nSelected.
  StartStylePreview();
  ::SetFocus(List());
  // FALSE keeps the focus on the list; TRUE would let the dialog manager move it to the first
  // control.
  return FALSE;
}

// Rebuilds the whole list from m_rows and selects a row; -1 selects none. The flag is down again
// before the selection is set, so OnItemChanged may already show the row. The closing ShowStyle
// also serves the case where no item gets selected and no notification comes.
void CDlgNewStyle::FillList(int select) {
  HWND list = List();
  m_bFilling = TRUE;
  ListView_DeleteAllItems(list);
  for (int i = 0; i < m_rows.Count(); ++i) {
    LVITEMW item = {LVIF_TEXT | LVIF_IMAGE};
    item.iItem = i;
    // The one image SetUpIcons puts into both image lists.
    item.iImage = 0;
    item.pszText = const_cast<LPWSTR>(m_rows.At(i)->GetID().GetString());
    ListView_InsertItem(list, &item);
  }
  m_bFilling = FALSE;
  if (select >= 0 && select < m_rows.Count()) {
    ListView_SetItemState(list, select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, select, FALSE);
  }
  ShowStyle(select);
}

// Makes row the current one and fills the grid from it. For a row that does not exist m_nSelected
// becomes -1, the values come from the blank local template, and the items are read-only, so
// nothing can be typed that has no template to go to.
void CDlgNewStyle::ShowStyle(int row) {
  m_nSelected = m_rows.At(row) ? row : -1;
  Qz_StyleTemplate none;
  const Qz_StyleTemplate* t = m_rows.At(m_nSelected) ? m_rows.At(m_nSelected) : &none;
  m_bFilling = TRUE;
  for (int i = 0; i < (int)(sizeof(kGridRows) / sizeof(kGridRows[0])); ++i) {
    CXTPPropertyGridItem* item = GridItem(kGridRows[i].caption);
    if (!item) continue;
    // Stays empty for a colour that is QZ_COLOR_DEFAULT, so an unset colour appears as a blank
    // item and not as some RGB value.
    CString value;
    if (i == 0) {
      value = t->GetID().GetString();
    } else if (i <= 2) {
      LOGFONTW shown = ShownFont(t->GetFont(i == 1 ? QZ_STYLEFONT_NORMAL : QZ_STYLEFONT_FIXED), kGridRows[i].caption);
      // A font item takes a LOGFONTW instead of a text, so this branch sets its own read-only
      // state and skips the SetValue below.
      static_cast<CPropertyGridItemFont*>(item)->SetFont(shown);
      item->SetReadOnly(m_bReadOnly || m_nSelected < 0);
      continue;
    } else if (t->GetColor(i - 3) != QZ_COLOR_DEFAULT) {
      value = GetRGBColorValue(t->GetColor(i - 3)).GetString();
    }
    item->SetValue(value);
    item->SetReadOnly(m_bReadOnly || m_nSelected < 0);
  }
  m_bFilling = FALSE;
  m_grid->Invalidate();
  ShowPreviewStyle(m_rows.At(m_nSelected));
}

void CDlgNewStyle::OnItemChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLISTVIEW* change = (const NMLISTVIEW*)header;
  if (m_bFilling || !(change->uChanged & LVIF_STATE)) return;
  // Reacts only to a row becoming selected. Losing the selection, as on a click into the empty
  // area, leaves m_nSelected and the grid on the last row.
  if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) ShowStyle(change->iItem);
}

// Answers FALSE throughout, so the list does not take the typed text by itself; the row's text
// comes from m_rows when FillList rebuilds it.
void CDlgNewStyle::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = FALSE;
  const NMLVDISPINFOW* info = (const NMLVDISPINFOW*)header;
  // The text is null when the user cancelled the edit. An emptied label is dropped the same way
  // and the old ID stays.
  if (m_bReadOnly || !info->item.pszText || !*info->item.pszText) return;
  // the same name check as the grid's ID; a refused name is said in the Message pane
  m_rows.SetValue(info->item.iItem, L"ID", info->item.pszText, 0, m_project ? m_project->GetCodePage() : 0);
  // the row shows the template's ID: the new one, or the old one again
  FillList(info->item.iItem);
}

// Return and F2 start renaming the current row. Delete needs no test here, since OnDelete checks
// for read-only and for a missing row itself.
void CDlgNewStyle::OnListKeyDown(NMHDR* header, LRESULT* result) {
  *result = 0;
  const NMLVKEYDOWN* key = (const NMLVKEYDOWN*)header;
  if ((key->wVKey == VK_RETURN || key->wVKey == VK_F2) && m_nSelected >= 0 && !m_bReadOnly)
    ListView_EditLabel(List(), m_nSelected);
  else if (key->wVKey == VK_DELETE)
    OnDelete();
}

// Takes one finished edit from the grid into the current row. The changed item is identified by
// its caption alone, and its value is passed on both as text and as the colour read from that
// text.
LRESULT CDlgNewStyle::OnGridNotify(WPARAM code, LPARAM lParam) {
  CXTPPropertyGridItem* item = (CXTPPropertyGridItem*)lParam;
  if (code != XTP_PGN_ITEMVALUE_CHANGED || !item || m_bFilling || m_bReadOnly || m_nSelected < 0) return 0;
  CString caption = item->GetCaption();
  CString value = item->GetValue();
  DWORD color = GetColorValue(value);
  UINT codePage = m_project ? m_project->GetCodePage() : 0;
  BOOL taken = m_rows.SetValue(m_nSelected, caption, value, color, codePage);
  if (caption == L"ID") {
    // a refused ID shows the template's ID again; a taken one is the row's text
    FillList(m_nSelected);
  } else if (!taken) {
    // Refused: the grid still holds what the user entered, so it is filled again from the
    // unchanged template.
    ShowStyle(m_nSelected);
  } else {
    // Taken: the grid already shows the new value, and only the preview has to follow.
    ShowPreviewStyle(m_rows.At(m_nSelected));
  }
  return 0;
}

void CDlgNewStyle::OnAdd() {
  if (m_bReadOnly) return;
  int row = m_rows.Add();
  FillList(row);
  ::SetFocus(List());
  // A list view opens its label editor only while it has the focus, which a click on the button
  // took away; hence the SetFocus before it.
  ListView_EditLabel(List(), row);
}

void CDlgNewStyle::OnDelete() {
  if (m_bReadOnly || m_nSelected < 0) return;
  // Delete answers the row to select next, and FillList copes with an answer that is no row by
  // showing the blank state.
  FillList(m_rows.Delete(m_nSelected));
}

void CDlgNewStyle::OnCopy() {
  if (m_bReadOnly || m_nSelected < 0) return;
  int row = m_rows.Copy(m_nSelected);
  // A negative answer means no copy was made, so list and selection stay as they are.
  if (row >= 0) FillList(row);
}

void CDlgNewStyle::OnSetDefault() {
  if (m_bReadOnly || !m_rows.SetDefault(m_nSelected)) return;
  ShowStyle(m_nSelected);
}

// Works in two steps that can each fail: m_rows is written into the document and the runtime's
// list, then the document is saved. Either failure puts both back and leaves the dialog open with
// m_rows as edited, so the user can try again or cancel.
void CDlgNewStyle::OnOK() {
  if (m_bReadOnly || !m_project || !m_project->m_pGlobal) return;
  Qz_XmlDOM* doc = m_project->GetStartXml();
  if (!doc) return;
  Qz_StyleTemplateList* runtime = m_project->m_pGlobal->GetStyleTemplateList();
  // the section and the runtime's list as they were, should the save fail
  Qz_DOMElement* section = doc->GetRootList().FindTagRecurs(L"GlobalStyle");
  // The kept section is addressed by its parent and tag. When the document has no "GlobalStyle"
  // yet, "ConnectGroup" is given as the parent.
  NxdKeptSection keptSection(section ? section->GetParentElement() : doc->GetRootList().FindTagRecurs(L"ConnectGroup"),
                             L"GlobalStyle");
  // Has to be a copy taken before Write, because runtime points at the live list that Write
  // refills.
  Qz_StyleTemplateList keptList(*runtime);
  CString error;
  if (!m_rows.Write(doc, runtime, &error)) {
    keptSection.Restore();
    *runtime = keptList;
    ::MessageBoxW(m_hWnd, error, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return;
  }
  // The save receives the address of m_bHeld, so the later ReleaseHold goes by the state the save
  // left, also after a failure.
  int saved = m_project->SaveStartXmlHolding(&m_bHeld);
  if (!saved) {
    keptSection.Restore();
    *runtime = keptList;
    CString text;
    text.Format(L"The Start XML cannot be saved: %s", (LPCWSTR)m_project->m_strStartXml);
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return;
  }
  m_project->UpdateStartXmlTime();
  EndDialog(IDOK);
}

void CDlgNewStyle::SetUpIcons() {
  NxdSetWindowIcon(this, m_icons.item);
  NxdSetButtonIcon(m_hWnd, IDC_STYLE_ADD, m_icons.add);
  NxdSetButtonIcon(m_hWnd, IDC_STYLE_DELETE, m_icons.remove);
  NxdSetButtonIcon(m_hWnd, IDC_STYLE_COPY, m_icons.copy);
  const NxdButtonTip tips[] = {{IDC_STYLE_ADD, L"Add New"}, {IDC_STYLE_DELETE, L"Delete"}, {IDC_STYLE_COPY, L"Copy selected"}};
  NxdAddButtonTips(m_hWnd, tips, _countof(tips));
  const int sizes[2] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    m_images[i] = ImageList_Create(sizes[i], sizes[i], ILC_COLOR24 | ILC_MASK, 1, 0);
    // The image list makes its own copy of the icon, so the opener's handle is not tied to it.
    // Without an icon the lists stay empty.
    if (m_images[i] && m_icons.item) ImageList_AddIcon(m_images[i], m_icons.item);
  }
  ListView_SetImageList(List(), m_images[0], LVSIL_NORMAL);
  ListView_SetImageList(List(), m_images[1], LVSIL_SMALL);
}

void CDlgNewStyle::OnDestroy() {
  // Done first, while the window still exists: DestroyPreview destroys the child form and shows
  // the placeholder again through m_hWnd.
  DestroyPreview();
  ReleaseHold();
  CXTResizeDialog::OnDestroy();
  // the list shares the image lists: they go once it is gone
  for (HIMAGELIST& images : m_images) {
    if (images) ImageList_Destroy(images);
    images = nullptr;
  }
}

void CDlgNewStyle::ReleaseHold() {
  NxdReleaseStartXml(m_project, &m_bHeld);
}

// ---------------------------------------------------------------------------
// The preview

void CDlgNewStyle::StartStylePreview() {
  // Both texts are needed; without them the placeholder simply stays visible.
  if (m_preview.startXml.empty() || m_preview.formXml.empty()) return;
  Qz_PlatformGlobalMng* manager = GetPlatformGlobalMng();
  // a global of that file that someone else made is not the preview's to destroy
  if (!manager || manager->FindPlatformGlobal(m_preview.startXml.c_str())) return;
  m_pPreviewGlobal = manager->GetPlatformGlobal(m_preview.startXml.c_str(), nullptr);
  if (!m_pPreviewGlobal) return;
  if (m_pPreviewGlobal->IsReady()) {
    CreatePreviewForm();
    return;
  }
  // Init and GetCIMainInfo both answer 0 for success. The second names this dialog as the receiver
  // of notifications, so the work continues in OnJobComplete or OnLoadError.
  int code = m_pPreviewGlobal->Init(L"_nxd_style_preview_.global", m_preview.cacheFolder.c_str(),
                                    m_preview.scriptFolder.c_str(), m_preview.componentFolder.c_str(), L"", 3, 10,
                                    L"_nxd_preview_", 0, 0, 1, L"");
  if (code == 0) code = m_pPreviewGlobal->GetCIMainInfo(this, nullptr);
  if (code != 0) DestroyPreview();
}

// Single items need no action; the form waits for the whole main job.
void CDlgNewStyle::OnItemLoaded(const Qz_WString&, const Qz_WString&, const Qz_WString&) {}

void CDlgNewStyle::OnJobComplete(const Qz_WString& type, const Qz_WString&, const Qz_WString&) {
  // A notification can arrive when the window or the preview project is already gone, so both are
  // tested before a form is made.
  if (m_hWnd && m_pPreviewGlobal && type.CompareNoCase(L"OrvanMain") == 0) CreatePreviewForm();
}

// A load error ends the preview for as long as this dialog runs, since only OnInitDialog starts
// it.
void CDlgNewStyle::OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) {
  NxdPrintPreviewLoadError(type, url, result);
  DestroyPreview();
}

// Only reports; unlike a load error it leaves the preview standing.
void CDlgNewStyle::OnError(int code, const Qz_WString& text) { NxdPrintPreviewError(code, text); }

void CDlgNewStyle::OnAddLog(const Qz_WString& text, int flag) { NxdPrintPreviewText(text, flag); }

void CDlgNewStyle::CreatePreviewForm() {
  // The test of m_form keeps a repeated completion from building a second form over the first.
  if (!m_pPreviewGlobal || m_form) return;
  HWND holder = ::GetDlgItem(m_hWnd, IDC_STYLE_PREVIEW);
  RECT place = {};
  ::GetWindowRect(holder, &place);
  ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&place, 2);
  m_form.reset(new Qz_MainForm);
  m_form->Init(m_pPreviewGlobal, nullptr);
  Qz_WString cacheType;
  // Both calls answer 0 for success, and the text is loaded only into a form that was created. The
  // placeholder is hidden after this test, so a failure leaves it in view.
  if (m_form->Create(m_hWnd, place, kPreviewFormId, 0) != 0 ||
      m_form->LoadFormText(m_preview.formXml.c_str(), cacheType) != 0) {
    DestroyPreview();
    return;
  }
  ::ShowWindow(holder, SW_HIDE);
  SetResize(kPreviewFormId, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  ShowPreviewStyle(m_rows.At(m_nSelected));
}

// The temporary project holds the one template the form shows, under the
// form's "Style".
void CDlgNewStyle::ShowPreviewStyle(const Qz_StyleTemplate* style) {
  // Callers need not know whether there is a preview; without one this does nothing.
  if (!m_form || !m_pPreviewGlobal) return;
  Qz_StyleTemplateList* list = m_pPreviewGlobal->GetStyleTemplateList();
  // The list is refilled before the form's "Style" is set, so the ID names a template that is
  // already there. With no style the list stays empty and the ID is blank.
  list->Clear();
  if (style) list->Add(*style);
  Qz_Variant id;
  id.SetStr(style ? style->GetID().GetString() : L"");
  m_form->SetProperty(L"Style", nullptr, id);
  NxdChangeFonts(m_form.get());
  if (HWND wnd = m_form->GetHandle()) ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Undoes the preview in reverse order: the form goes first because it was initialised with the
// global, then the global itself. It may be called at any stage, with only the global made or with
// nothing at all, and from the destructor, where m_hWnd can be null.
void CDlgNewStyle::DestroyPreview() {
  if (m_form) {
    m_form->Clear();
    if (m_pPreviewGlobal) m_pPreviewGlobal->DeleteLoadContainer(m_form.get());
    m_form->Destroy();
    m_form.reset();
    if (m_hWnd) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_STYLE_PREVIEW), SW_SHOW);
  }
  if (m_pPreviewGlobal) {
    if (Qz_PlatformGlobalMng* manager = GetPlatformGlobalMng()) {
      // The dialog is taken out as event handler before the global is destroyed, so that the
      // teardown does not call back into it.
      manager->SetRemoveEventHandler(this);
      manager->DestroyPlatformGlobal(m_pPreviewGlobal);
    }
    m_pPreviewGlobal = nullptr;
  }
}
