/*
 * Edits a project's component templates against a live preview. Selecting a list item looks up its
 * template, builds a real component from it in a small embedded form, and fills the property grid
 * from that component. An edited property goes to the component first, and what the component then
 * saves is copied back into the template; without a preview the texts go straight to the template.
 * m_current and m_currentItem carry the selection, and m_bFilling holds back grid notifications
 * while the code itself fills. The project file is written in OnOK. A smaller dialog asks for the
 * category, title and type of a new template.
 */
#include "CDlgEditCompTemplate.h"

#include <qz/QzProject.h>
#include <qz/QzValue.h>
#include <qz/QzXml.h>
#include <shellapi.h>
#include <tk/propgrid.h>

#include "CIconDialog.h"
#include "mossglen/ComponentHelpers.h"
#include "NxdComponentImages.h"
#include "NxdComponentTemplateEdit.h"
#include "NxdDialogTips.h"
#include "NxdEditorDialog.h"
#include "NxdPreviewEvents.h"
#include "NxdShellServices.h"
#include "NxdShellUtil.h"
#include "QzRegCompList.h"
#include "QzTabPages.h"
#include "propgrid/PropertyGrid.h"

namespace te = NxdCompTemplateRules;

namespace {

// Fallback category: offered when the list has none, taken when the New dialog's category is left
// blank, and recreated when a deletion empties the list.
const wchar_t kCommon[] = L"Common";

// The registry the open editor's list takes its images from (the list asks
// through a plain function).
const Qz_RegCompList* g_pImageRegistry = nullptr;

// Gives -1 both when no registry is set and when the component is not registered.
int RegisteredImage(LPCWSTR componentId) {
  const Qz_RegComp* entry = g_pImageRegistry ? g_pImageRegistry->FindById(componentId) : nullptr;
  return entry ? entry->image : -1;
}

// A null registry leaves the combo empty, and entries without an id are skipped because the id is
// the text shown and searched for later.
void FillTypes(HWND combo, const Qz_RegCompList* registry) {
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; registry && i < registry->GetCount(); ++i) {
    const Qz_RegComp* entry = registry->GetEntry(i);
    if (!entry || entry->id.IsEmpty()) continue;
    // The entry is attached at the index the combo returns, not at i: skipped entries and a sorted
    // combo both make the two differ. A negative result means the string was not added.
    int at = (int)::SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)entry->id.GetString());
    if (at >= 0) ::SendMessageW(combo, CB_SETITEMDATA, at, (LPARAM)entry);
  }
}

// The start index -1 makes the search cover the whole list. The match ignores case, and the result
// is negative (CB_ERR) when the text is not there.
int FindExact(HWND combo, LPCWSTR text) {
  return (int)::SendMessageW(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
}

// The preview form's child window id, needed again when the form is anchored for resizing.
const UINT kPreviewFormId = 16001;
// The one component in the preview form has this Id. RecreatePreview and OnDelete destroy it by
// this name, so an old preview must go before the next is made.
const wchar_t kPreviewId[] = L"ctPreview";

// Names the preview decides for itself: they get no row in the grid and are not passed on from the
// template. Width and Height are not among them, so a component's size stays editable.
bool IsPlacement(const CString& name) {
  for (LPCWSTR p : {L"Left", L"Top", L"Right", L"Bottom"})
    if (name.CompareNoCase(p) == 0) return true;
  return false;
}

// Reads the leading digits of the first property of that name: "120" gives 120, while a missing or
// non-numeric value gives 0. RecreatePreview takes 0 or less as "use the registered size".
int NumberProperty(const ComponentTemplate& t, LPCWSTR name) {
  for (const auto& p : t.properties)
    if (p.first.CompareNoCase(name) == 0) return _wtoi(p.second);
  return 0;
}

// The type code an item of the component grid was made for (AddProp keeps
// it in the high word of the item data).
int ItemType(CXTPPropertyGridItem* item) { return (int)((item->GetItemData() >> 16) & 0xFFFF); }
// Whether the item is one of the current tab page's (the low word).
int ItemPage(CXTPPropertyGridItem* item) { return (int)(item->GetItemData() & 0xFFFF); }

// The property name an item sets: its caption, without blanks for a page's.
CString ItemPropertyName(CXTPPropertyGridItem* item) {
  CString name = item->GetCaption();
  // The captions of page items may carry blanks around the name; SetProperty and GetProperty need
  // the bare name.
  if (ItemPage(item)) name.Trim();
  return name;
}

// The component types whose current page gets its own rows in the grid; GetPreviewPage gives null
// for the others.
bool IsTabClass(const Qz_WString& type) {
  return type.CompareNoCase(L"qzTab") == 0 || type.CompareNoCase(L"qzMultiLineTab") == 0;
}

const wchar_t kEmptyContents[] = L"<Contents></Contents>";
// Posted to fill the component grid again after one of its notifications.
const UINT kRefillMessage = WM_APP + 56;

// Parses into a throwaway document, so the check changes nothing in the component or the template.
bool IsXmlText(LPCWSTR text) {
  Qz_XmlDOM doc;
  return doc.LoadXML(text) != 0;
}

// Whether the object's property table has a "Contents" row: such a
// component writes its contents itself when it saves (none when empty).
bool HasContentsRow(Qz_Component* object) {
  // A null object counts as having no rows, so the answer is false.
  int count = object ? object->GetObjPropMapCount() : 0;
  const _EXPR_OBJPROP_INFO* rows = object ? object->GetObjPropertyMap() : nullptr;
  for (int i = 0; rows && i < count; ++i)
    if (rows[i].name && _wcsicmp(rows[i].name, L"Contents") == 0) return true;
  return false;
}

// The text an edited item gives the component: a font as its font text
// (the default font "Default,-1"), a colour as its colour text or "-1"
// for the default colour, a text with its line breaks and tabs, a yes/no
// as "true"/"false", anything else as it shows.
CString ItemValueText(CPropertyGrid& grid, CXTPPropertyGridItem* item) {
  if (auto* font = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item)) {
    LOGFONTW lf = {};
    font->GetFont(&lf);
    HDC screen = ::GetDC(nullptr);
    // The font's LOGFONT is turned into text together with the screen's vertical resolution; 96
    // dpi stands in when no screen DC can be had.
    int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return te::FontText(lf, dpi);
  }
  if (auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item)) {
    // 0xFFFFFFFF is the picker's value for "default". The "-1" it becomes is also what
    // PropertyChanged tests for to show the inherited colour.
    DWORD value = colour->GetCurrentColor();
    return value == 0xFFFFFFFF ? CString(L"-1") : CString(GetRGBColorValue(value).GetString());
  }
  int type = ItemType(item);
  Qz_WString text;
  // The grid converts these three types itself. When it cannot, control falls through to the
  // item's plain text at the end.
  if ((type == QZ_VT_TEXT || type == QZ_VT_BOOL || type == QZ_VT_NUMBER) &&
      grid.GetItemValue(item, (QZ_VARTYPE)type, text))
    return CString(text.GetString());
  if (type == QZ_VT_TEXT3) return PropertyTextUnescape(item->GetValue());
  return item->GetValue();
}

CString CategoryDescription(LPCWSTR name) {
  CString text;
  text.Format(L"Category \"%s\"", name);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// New Component Template

CString CDlgEditCompTemplateNew::s_strLastType;

// Setting the Id field from code raises EN_CHANGE just as typing does; m_bInit is what lets
// OnIdChanged tell the two apart.
BEGIN_MESSAGE_MAP(CDlgEditCompTemplateNew, CDialog)
  ON_CBN_SELCHANGE(IDC_CT_TYPE, &CDlgEditCompTemplateNew::OnTypeChanged)
  ON_EN_CHANGE(IDC_CT_ID, &CDlgEditCompTemplateNew::OnIdChanged)
END_MESSAGE_MAP()

CDlgEditCompTemplateNew::CDlgEditCompTemplateNew(CWnd* parent, const Qz_RegCompList* registry,
                                                 const Qz_NxdCompTemplateList& templates,
                                                 const std::vector<CString>& categories, LPCWSTR current)
    : CDialog(IDD, parent),
      m_registry(registry),
      m_templates(templates),
      m_categories(categories),
      m_strCurrent(current ? current : L""),
      m_bInit(FALSE),
      m_bOwnId(FALSE) {}

// The buffer has room for the text and its terminating null, hence n + 1. ReleaseBuffer then sets
// the string's length to what was really read.
CString CDlgEditCompTemplateNew::Text(UINT id) const {
  CString text;
  HWND wnd = ::GetDlgItem(m_hWnd, id);
  int n = ::GetWindowTextLengthW(wnd);
  ::GetWindowTextW(wnd, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
  return text;
}

// Fills both combos before proposing an Id, since the proposal is built from the chosen type and
// the number of templates. m_bInit stays on throughout, so that the proposal is not mistaken for
// an Id the user typed.
BOOL CDlgEditCompTemplateNew::OnInitDialog() {
  m_bInit = TRUE;
  CDialog::OnInitDialog();
  HWND types = ::GetDlgItem(m_hWnd, IDC_CT_TYPE);
  HWND categories = ::GetDlgItem(m_hWnd, IDC_CT_CATEGORY);
  FillTypes(types, m_registry);
  // With at least one category in the combo, falling back to index 0 below has an entry to select.
  if (m_categories.empty()) m_categories.push_back(kCommon);
  for (const CString& c : m_categories) ::SendMessageW(categories, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)c);
  int category = m_strCurrent.IsEmpty() ? -1 : FindExact(categories, m_strCurrent);
  ::SendMessageW(categories, CB_SETCURSEL, category >= 0 ? category : 0, 0);
  // The type of the last template added is preselected. If there is none, or this registry does
  // not have it, the first type is taken; with an empty registry type stays -1 and the proposal is
  // made from an empty type.
  int type = s_strLastType.IsEmpty() ? -1 : FindExact(types, s_strLastType);
  if (type < 0 && ::SendMessageW(types, CB_GETCOUNT, 0, 0) > 0) type = 0;
  CString typeId;
  if (type >= 0) {
    ::SendMessageW(types, CB_SETCURSEL, type, 0);
    typeId = Text(IDC_CT_TYPE);
  }
  m_strProposed = te::FirstProposal(typeId, m_templates.GetCount());
  ::SetDlgItemTextW(m_hWnd, IDC_CT_ID, m_strProposed);
  m_bInit = FALSE;
  ::SetFocus(categories);
  // FALSE tells the dialog manager to leave the focus where it was just set, on the category.
  return FALSE;
}

// Once the text differs from the proposal (other than in case), the Id counts as the user's own
// and a later change of type leaves it alone.
void CDlgEditCompTemplateNew::OnIdChanged() {
  if (m_bInit) return;
  if (Text(IDC_CT_ID).CompareNoCase(m_strProposed) != 0) m_bOwnId = TRUE;
}

void CDlgEditCompTemplateNew::OnTypeChanged() {
  if (m_bOwnId) return;
  // The new proposal depends on the category and type now chosen. m_bInit is raised around the
  // text change, or the proposal could be taken for typing and end further proposals.
  m_strProposed = te::ProposalFor(m_templates, Text(IDC_CT_CATEGORY), Text(IDC_CT_TYPE));
  m_bInit = TRUE;
  ::SetDlgItemTextW(m_hWnd, IDC_CT_ID, m_strProposed);
  m_bInit = FALSE;
}

// Closes the dialog when title and type are filled in and the title is not a duplicate; otherwise
// it stays open with the focus on the field to correct. The result members are set last, so the
// opener should read them after IDOK.
void CDlgEditCompTemplateNew::OnOK() {
  CString category = Text(IDC_CT_CATEGORY).Trim();
  CString title = Text(IDC_CT_ID).Trim();
  CString type = Text(IDC_CT_TYPE);
  if (category.IsEmpty()) category = kCommon;
  if (title.IsEmpty() || type.IsEmpty()) {
    ::SetFocus(::GetDlgItem(m_hWnd, title.IsEmpty() ? IDC_CT_ID : IDC_CT_TYPE));
    return;
  }
  // The -1 says that no existing template is the one being named, unlike in Rename, which passes
  // the template's own index.
  CString duplicate = te::DuplicateMessage(m_templates, category, title, -1);
  if (!duplicate.IsEmpty()) {
    ::MessageBoxW(m_hWnd, duplicate, NxdAppTitle(), MB_OK | MB_ICONWARNING);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_CT_ID));
    return;
  }
  m_strCategory = category;
  m_strTitle = title;
  m_strComponent = type;
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// Component Template

BEGIN_MESSAGE_MAP(CDlgEditCompTemplate, CXTResizeDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CDlgEditCompTemplate::OnGridNotify)
  ON_MESSAGE(kRefillMessage, &CDlgEditCompTemplate::OnRefill)
  ON_EN_KILLFOCUS(IDC_CT_ID, &CDlgEditCompTemplate::OnIdKillFocus)
  ON_BN_CLICKED(IDC_CT_ADD, &CDlgEditCompTemplate::OnAdd)
  ON_BN_CLICKED(IDC_CT_DELETE, &CDlgEditCompTemplate::OnDelete)
  ON_BN_CLICKED(IDC_CT_IMAGE_PICK, &CDlgEditCompTemplate::OnPickImage)
END_MESSAGE_MAP()

CDlgEditCompTemplate::CDlgEditCompTemplate(CWnd* parent, LPCWSTR projectName, UINT codePage,
                                           const Qz_RegCompList* registry)
    : CXTResizeDialog(IDD, parent),
      m_strProject(projectName ? projectName : L""),
      m_nCodePage(codePage),
      m_registry(registry),
      m_current(nullptr),
      m_currentItem(nullptr),
      m_hIcon(nullptr),
      m_bOwnIcon(FALSE),
      m_bFilling(FALSE) {}

// Repeats the release done in OnDestroy for a dialog that did not get that far. After OnDestroy
// both calls find nothing left: the form pointer and the icon handle are already null.
CDlgEditCompTemplate::~CDlgEditCompTemplate() {
  DestroyPreviewForm();
  SetButtonIcon(nullptr, FALSE);
}

// Replaces the two placeholder controls of the dialog template with grids of the same place and
// id. Keeping the ids lets the anchors in OnInitDialog address the grids as they would the
// controls, so this has to run before them.
BOOL CDlgEditCompTemplate::CreateGrids() {
  m_list.reset(new CPropertyGrid);
  m_props.reset(new CPropertyGrid);
  struct {
    CPropertyGrid* grid;
    UINT id;
  } places[] = {{m_list.get(), IDC_CT_LIST_GRID}, {m_props.get(), IDC_CT_PROP_GRID}};
  for (auto& p : places) {
    RECT place = {};
    HWND holder = ::GetDlgItem(m_hWnd, p.id);
    ::GetWindowRect(holder, &place);
    ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&place, 2);
    ::DestroyWindow(holder);
    if (!p.grid->Create(place, this, p.id)) return FALSE;
  }
  // Unsorted, so that rows keep the order in which they are added: that of the template list and
  // of the component's property table.
  m_list->SetPropertySort(TK_SORT_NONE);
  m_props->SetPropertySort(TK_SORT_NONE);
  return TRUE;
}

// The order matters: the image function must be set before the templates load, the grids must
// exist before they are filled, and the preview form must exist before FillList, whose selection
// goes through RecreatePreview. A failed load or grid creation ends the dialog with IDCANCEL.
BOOL CDlgEditCompTemplate::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  g_pImageRegistry = m_registry;
  m_templates.SetRegisteredImageFn(RegisteredImage);
  if (!te::LoadForEditing(m_templates, m_strProject, m_strLoadError)) {
    ::MessageBoxW(m_hWnd, m_strLoadError, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (!CreateGrids()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  FillTypes(::GetDlgItem(m_hWnd, IDC_CT_TYPE), m_registry);
  NxdSetButtonIcon(m_hWnd, IDC_CT_ADD, m_hAddIcon);
  NxdSetButtonIcon(m_hWnd, IDC_CT_DELETE, m_hDeleteIcon);
  // the window shows the toolbox's default component image
  NxdSetWindowIcon(this, GetComponentImages().GetStandardIcon(NXD_COMPONENT_IMAGE_DEFAULT));
  CreatePreviewForm();
  FillList();
  SetResize(IDC_CT_LIST_GRID, TkAnchor::TopLeft, TkAnchor::BottomLeft);
  SetResize(IDC_CT_ADD, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  SetResize(IDC_CT_DELETE, TkAnchor::BottomLeft, TkAnchor::BottomLeft);
  for (UINT id : {UINT(IDC_CT_GROUP), UINT(IDC_CT_ID), UINT(IDC_CT_TYPE)})
    SetResize(id, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_CT_PROP_GRID, TkAnchor::TopLeft, TkAnchor::TopRight);
  SetResize(IDC_CT_PREVIEW, TkAnchor::TopLeft, TkAnchor::BottomRight);
  // There is no form when no global object was given or its creation failed; the rest of the
  // dialog works without it.
  if (m_form) SetResize(kPreviewFormId, TkAnchor::TopLeft, TkAnchor::BottomRight);
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) SetResize(id, TkAnchor::BottomRight, TkAnchor::BottomRight);
  AutoPlacement(L"EditCompTemplate");
  return TRUE;
}

std::vector<CString> CDlgEditCompTemplate::CategoryCaptions() const {
  std::vector<CString> captions;
  for (int i = 0; m_list && i < m_list->GetCategories()->GetCount(); ++i)
    captions.push_back(m_list->GetCategories()->GetAt(i)->GetCaption());
  return captions;
}

// Finds a category without regard to case, so "common" and "Common" share one. When missing it is
// added if create is set; null means it is missing or could not be added.
CXTPPropertyGridItem* CDlgEditCompTemplate::CategoryItem(LPCWSTR category, BOOL create) {
  for (int i = 0; i < m_list->GetCategories()->GetCount(); ++i) {
    CXTPPropertyGridItem* item = m_list->GetCategories()->GetAt(i);
    if (item->GetCaption().CompareNoCase(category) == 0) return item;
  }
  if (!create) return nullptr;
  CXTPPropertyGridItem* item = m_list->AddCategory(CString(category), 1);
  if (!item) {
    GetShellServices()->PrintMessage(L"Fail to create a new component category.");
    return nullptr;
  }
  item->SetDescription(CategoryDescription(category));
  return item;
}

CXTPPropertyGridItem* CDlgEditCompTemplate::AddTemplateItem(const ComponentTemplate& t) {
  CXTPPropertyGridItem* category = CategoryItem(t.category, TRUE);
  if (!category) return nullptr;
  CXTPPropertyGridItem* item = m_list->AddChildItemString(category, t.title, te::Description(t), t.component);
  // Read-only because the list is for choosing; a title is changed through the Id field, and the
  // component type beside it stays fixed.
  if (item) item->SetReadOnly(TRUE);
  category->Expand();
  return item;
}

// Rebuilds the list under m_bFilling, so the grid's notifications are ignored meanwhile. The flag
// is cleared before the first category is selected; that selection also replaces m_currentItem,
// which pointed at an item of the old content.
void CDlgEditCompTemplate::FillList() {
  m_bFilling = TRUE;
  m_list->ResetContent();
  for (int i = 0; i < m_templates.GetCount(); ++i) AddTemplateItem(*m_templates.GetAt(i));
  // An empty list still shows one category, which gives the selection below something to stand on.
  if (m_templates.GetCount() == 0) CategoryItem(kCommon, TRUE);
  m_bFilling = FALSE;
  SelectListItem(m_list->GetCategories()->GetCount() ? m_list->GetCategories()->GetAt(0) : nullptr);
  m_list->AutoFitColumnSize(1);
}

// A null title asks for the category item itself. Both names are compared without regard to case.
CXTPPropertyGridItem* CDlgEditCompTemplate::ListItem(LPCWSTR category, LPCWSTR title) const {
  for (int i = 0; m_list && i < m_list->GetCategories()->GetCount(); ++i) {
    CXTPPropertyGridItem* c = m_list->GetCategories()->GetAt(i);
    if (c->GetCaption().CompareNoCase(category) != 0) continue;
    if (!title) return c;
    for (int k = 0; k < c->GetChildren()->GetCount(); ++k)
      if (c->GetChildren()->GetAt(k)->GetCaption().CompareNoCase(title) == 0) return c->GetChildren()->GetAt(k);
  }
  return nullptr;
}

// Looks at the direct children of the first category, so rows inside the "TabPage" group are not
// found here.
CXTPPropertyGridItem* CDlgEditCompTemplate::PropertyItem(LPCWSTR name) const {
  if (!m_props || m_props->GetCategories()->GetCount() == 0) return nullptr;
  CXTPPropertyGridItem* c = m_props->GetCategories()->GetAt(0);
  for (int k = 0; k < c->GetChildren()->GetCount(); ++k)
    if (c->GetChildren()->GetAt(k)->GetCaption().CompareNoCase(name) == 0) return c->GetChildren()->GetAt(k);
  return nullptr;
}

// ShowSelection is called directly, so the right side follows even if the grid sends no
// notification; a null item clears it.
void CDlgEditCompTemplate::SelectListItem(CXTPPropertyGridItem* item) {
  if (item) m_list->GetGridView().SelectItem(item, FALSE);
  ShowSelection(item);
}

void CDlgEditCompTemplate::EnableEditing(BOOL on) {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CT_ID), on);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CT_IMAGE), on);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CT_IMAGE_PICK), on);
  m_props->EnableWindow(on);
}

// Brings the whole right side in line with a list item: null, a category or a template. Editing is
// switched off first and comes back on at the end, when the template was found and its component
// type is in the combo. m_currentItem is set early so that OnGridNotify ignores a further
// notification for the same item.
void CDlgEditCompTemplate::ShowSelection(CXTPPropertyGridItem* item) {
  HWND types = ::GetDlgItem(m_hWnd, IDC_CT_TYPE);
  m_current = nullptr;
  m_currentItem = item;
  ::SendMessageW(types, CB_SETCURSEL, (WPARAM)-1, 0);
  ::EnableWindow(types, FALSE);  // the type of a template is not changed here
  EnableEditing(FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CT_ID), FALSE);
  m_bFilling = TRUE;
  if (!item) {
    ::SetDlgItemTextW(m_hWnd, IDC_CT_ID, L"");
  } else if (item->IsCategory()) {
    ::SetDlgItemTextW(m_hWnd, IDC_CT_ID, item->GetCaption());
  } else {
    CXTPPropertyGridItem* category = item->GetParentItem();
    // Titles are looked up within their category, because the title alone need not name one
    // template. m_current points into m_templates and must be dropped before that template is
    // deleted.
    m_current = m_templates.Find(item->GetCaption(), category ? (LPCWSTR)category->GetCaption() : L"");
    ::SetDlgItemTextW(m_hWnd, IDC_CT_ID, m_current ? (LPCWSTR)m_current->title : (LPCWSTR)item->GetCaption());
  }
  m_bFilling = FALSE;
  // The preview comes first because the rows are read from the live component. If it could not be
  // made, the rows show the property texts stored in the template, and PropertyChanged then writes
  // to those directly.
  BOOL previewed = RecreatePreview();
  if (previewed) FillFromPreview();
  else ShowProperties();
  ShowImage();
  if (!m_current) return;
  int type = FindExact(types, m_current->component);
  if (type < 0) return;  // a component that is not registered cannot be edited
  ::SendMessageW(types, CB_SETCURSEL, type, 0);
  // a component the preview cannot make is edited on its saved property texts
  EnableEditing(TRUE);
}

// Without a current template the grid gets an empty "Component" category, which clears the rows of
// the previous selection.
void CDlgEditCompTemplate::ShowProperties() {
  m_bFilling = TRUE;
  m_props->ResetContent();
  CXTPPropertyGridItem* category = m_props->AddCategory(CString(L"Component"), 1);
  for (size_t i = 0; m_current && category && i < m_current->properties.size(); ++i) {
    const auto& p = m_current->properties[i];
    m_props->AddChildItemString(category, p.first, L"", p.second);
  }
  if (category) category->Expand();
  m_props->AutoFitColumnSize(1);
  m_bFilling = FALSE;
}

// Takes over the icon; owned says whether it must be destroyed when replaced. The button gets the
// new image before the old icon is destroyed, so it is not left with a dead handle.
void CDlgEditCompTemplate::SetButtonIcon(HICON icon, BOOL owned) {
  if (m_hWnd) ::SendDlgItemMessageW(m_hWnd, IDC_CT_IMAGE, BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
  if (m_hIcon && m_bOwnIcon) ::DestroyIcon(m_hIcon);
  m_hIcon = icon;
  m_bOwnIcon = owned;
}

// An image file takes precedence, with imageId as the index in it. Otherwise the number runs
// through the standard images and on into the user's: with 40 standard images, 3 is standard icon
// 3 and 42 is user icon 2. Loaded and extracted icons are owned by the dialog; standard ones stay
// with the image store.
void CDlgEditCompTemplate::ShowImage() {
  if (!m_current) {
    SetButtonIcon(nullptr, FALSE);
    return;
  }
  NxdComponentImages& images = GetComponentImages();
  int number = _wtoi(m_current->imageId);
  if (!m_current->image.IsEmpty()) {
    SetButtonIcon(NxdComponentImages::LoadFileIcon(m_current->image, number), TRUE);
  } else if (number >= images.GetStandardCount()) {
    SetButtonIcon(images.ExtractUserIcon(number - images.GetStandardCount()), TRUE);
  } else {
    SetButtonIcon(images.GetStandardIcon(number), FALSE);
  }
}

// Both grids report here, so each case also checks which grid the item is in. Selecting the item
// already shown is skipped, which saves rebuilding the preview.
LRESULT CDlgEditCompTemplate::OnGridNotify(WPARAM code, LPARAM lParam) {
  CXTPPropertyGridItem* item = (CXTPPropertyGridItem*)lParam;
  if (m_bFilling || !item) return 0;
  if (code == TKPGN_SELCHANGED && item->GetGrid() == m_list.get() && item != m_currentItem) {
    ShowSelection(item);
  } else if (code == XTP_PGN_ITEMVALUE_CHANGED && item->GetGrid() == m_props.get()) {
    PropertyChanged(item);
  } else if (code == TKPGN_INPLACEBUTTON && item->GetGrid() == m_props.get()) {
    EditContents(item);
  }
  return 0;
}

// Null when there is no preview, when the component is not a tab, and when the tab has no current
// page.
Qz_Component* CDlgEditCompTemplate::GetPreviewPage() const {
  if (!m_pPreview || !IsTabClass(m_pPreview->GetType())) return nullptr;
  QzTabForm* tab = dynamic_cast<QzTabForm*>(m_pPreview->GetComponent());
  return tab ? tab->GetCurrentPage() : nullptr;
}

// A page item stands for the page the "TabPage" group was filled for; once
// the tab shows another page it stands for none (the grid is filled again).
Qz_Component* CDlgEditCompTemplate::ItemObject(CXTPPropertyGridItem* item) const {
  // Items without the page flag belong to the component itself. Callers must handle null, which
  // means that there is no preview or that the row belongs to a page no longer shown.
  if (!m_pPreview) return nullptr;
  if (!ItemPage(item)) return m_pPreview->GetComponent();
  Qz_Component* page = GetPreviewPage();
  return page && page == m_pShownPage ? page : nullptr;
}

// The tab's current page is no longer the one the grid shows: the grid is
// filled again once the grid's own notification is over.
void CDlgEditCompTemplate::RefillWhenPageChanged() {
  // Posted, not called: refilling resets the grid and would remove the very item whose
  // notification is still being handled.
  if (m_pPreview && GetPreviewPage() != m_pShownPage) PostMessage(kRefillMessage);
}

LRESULT CDlgEditCompTemplate::OnRefill(WPARAM, LPARAM) {
  // Checked again because the selection may have changed since the post. When several messages are
  // waiting, the first refill brings m_pShownPage up to date and the others do nothing.
  if (m_pPreview && m_current && GetPreviewPage() != m_pShownPage) FillFromPreview();
  return 0;
}

// The in-place button of a Contents item: the designer's contents editor
// on the property's text; its result (an empty one as empty contents)
// becomes the property's value and the template takes it.
void CDlgEditCompTemplate::EditContents(CXTPPropertyGridItem* item) {
  // The "TabPage" group also carries the contents type, but it is read-only and so stops here.
  if (item->IsCategory() || item->GetReadOnly() || ItemType(item) != QZ_VT_CONTENTS) return;
  Qz_Component* object = ItemObject(item);
  if (!m_current || !object) {
    RefillWhenPageChanged();
    return;
  }
  if (!m_contentsEditor) {
    ::MessageBoxW(m_hWnd, L"Editing contents is not available.", NxdAppTitle(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString name = ItemPropertyName(item);
  Qz_Variant now;
  // Read from the component because the grid row has no value: AddPropertyRows leaves contents out
  // when it fills.
  object->GetProperty(name, nullptr, now);
  CString text = now.ToString().GetString();
  // text that is no XML would empty the component: the editor opens again
  // on what was typed
  for (;;) {
    // Cancelling, even after a rejected attempt, leaves component and template as they were.
    if (m_contentsEditor(this, text) != IDOK) return;
    if (text.IsEmpty() || IsXmlText(text)) break;
    ::MessageBoxW(m_hWnd, L"The contents are not well-formed XML. Correct them or cancel.", NxdAppTitle(),
                  MB_OK | MB_ICONWARNING);
  }
  if (text.IsEmpty()) text = kEmptyContents;
  Qz_Variant value;
  value.SetStr(text);
  int set = object->SetProperty(name, nullptr, value);
  // "Unchanged" counts as success: the component already holds this value.
  if (set != 0 && set != QZ_PROP_UNCHANGED) {
    CString refusal;
    refusal.Format(L"The contents were not taken by \"%s\".", (LPCWSTR)name);
    ::MessageBoxW(m_hWnd, refusal, NxdAppTitle(), MB_OK | MB_ICONWARNING);
    return;
  }
  CaptureFromPreview();
  if (m_currentItem) m_currentItem->SetDescription(te::Description(*m_current));
}

// With a preview, the component decides whether a value is accepted, and the template then takes
// the component's saved state, including whatever else the change altered. Without one, the row's
// caption and text are stored in the template as they are.
void CDlgEditCompTemplate::PropertyChanged(CXTPPropertyGridItem* item) {
  if (!m_current || item->IsCategory() || item->GetReadOnly()) return;
  if (!m_pPreview) {
    te::SetProperty(*m_current, item->GetCaption(), item->GetValue());
  } else {
    Qz_Component* component = ItemObject(item);
    if (!component) {
      RefillWhenPageChanged();
      return;
    }
    CString name = ItemPropertyName(item);
    CString text = ItemValueText(*m_props, item);
    Qz_Variant value;
    value.SetStr(text);
    int set = component->SetProperty(name, nullptr, value);
    if (set != 0 && set != QZ_PROP_UNCHANGED) {
      // refused: the item shows what the component holds
      Qz_Variant now;
      component->GetProperty(name, nullptr, now);
      // Putting the old value back may notify the grid's owner again; the flag keeps that from
      // being handled as a new edit.
      m_bFilling = TRUE;
      if (!DYNAMIC_DOWNCAST(CPropertyGridItemFont, item) && !DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item))
        item->SetValue(now.ToString().GetString());
      m_bFilling = FALSE;
      return;
    }
    if (auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item)) {
      // the default shows the colour the component inherits
      if (text == L"-1") colour->SetDefaultColor(GetCompDefColor(component, name), TRUE);
    }
    CaptureFromPreview();
    // A new size would leave the component off centre. Page rows are excluded, because a page's
    // Width or Height is not that of the previewed component.
    if (!ItemPage(item) && (name.CompareNoCase(L"Width") == 0 || name.CompareNoCase(L"Height") == 0))
      CentrePreview();
    // Some properties can switch the tab to another page, whose rows the grid does not show yet.
    RefillWhenPageChanged();
  }
  if (m_currentItem) m_currentItem->SetDescription(te::Description(*m_current));
}

// ---------------------------------------------------------------------------
// The preview

void CDlgEditCompTemplate::CreatePreviewForm() {
  // Without a global object there is no preview, and templates are edited on their stored texts.
  if (!m_pGlobal) return;
  HWND holder = ::GetDlgItem(m_hWnd, IDC_CT_PREVIEW);
  RECT place = {};
  ::GetWindowRect(holder, &place);
  ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&place, 2);
  m_form.reset(new Qz_MainForm);
  m_form->Init(m_pGlobal, nullptr);
  // Set before the form text is loaded, so that load and error events reach this dialog.
  m_form->SetEventHandler(this);
  CString text;
  // The form fills the placeholder's area: for one 300 by 200 the text says Width="300"
  // Height="200".
  text.Format(L"<Window><Form Id=\"ctPreviewForm\" Left=\"0\" Top=\"0\" Width=\"%d\" Height=\"%d\"/></Window>",
              place.right - place.left, place.bottom - place.top);
  Qz_WString cacheType;
  // The window must exist before the text is loaded; if either step fails the form is dropped and
  // the placeholder stays visible.
  if (m_form->Create(m_hWnd, place, kPreviewFormId, 0) != 0 || m_form->LoadFormText(text, cacheType) != 0) {
    DestroyPreviewForm();
    return;
  }
  ::ShowWindow(holder, SW_HIDE);
}

void CDlgEditCompTemplate::CentrePreview() {
  if (!m_pPreview || !m_pPreview->GetComponent()) return;
  // Keeps the component's present size and changes its position alone.
  RECT r = m_pPreview->GetComponent()->GetRect();
  m_pPreview->MoveWindow(PreviewRect(r.right - r.left, r.bottom - r.top));
}

void CDlgEditCompTemplate::OnSize(UINT type, int cx, int cy) {
  CXTResizeDialog::OnSize(type, cx, cy);  // the preview form takes its new size first
  // A minimized window has no client area to centre in; the preview is placed again when the
  // window is restored.
  if (type != SIZE_MINIMIZED) CentrePreview();
}

// Centres a size in the form's client area, each axis on its own. In an area of 300 by 200, a
// component of 120 by 40 gets left 90, top 80, right 210, bottom 120. One that is 400 wide starts
// at 0 and runs past the right edge, so its left part stays visible.
RECT CDlgEditCompTemplate::PreviewRect(int width, int height) const {
  RECT area = {};
  if (HWND wnd = m_form ? m_form->GetHandle() : nullptr) ::GetClientRect(wnd, &area);
  int left = width < area.right ? (area.right - width) / 2 : 0;
  int top = height < area.bottom ? (area.bottom - height) / 2 : 0;
  return RECT{left, top, left + width, top + height};
}

// Replaces the previewed component with one made from the current template. FALSE means that
// nothing is previewed: no form, no current template, an unregistered component, or a failed
// creation. m_pPreview is set on success alone, so other methods can take it as the sign that a
// live component exists.
BOOL CDlgEditCompTemplate::RecreatePreview() {
  if (!m_form) return FALSE;
  if (m_pPreview) m_form->DestroyComponent(kPreviewId);
  m_pPreview = nullptr;
  const Qz_RegComp* entry = m_current && m_registry ? m_registry->FindById(m_current->component) : nullptr;
  if (!entry) return FALSE;
  int width = NumberProperty(*m_current, L"Width"), height = NumberProperty(*m_current, L"Height");
  // A template that stores no usable size is shown at the size registered for its component.
  if (width <= 0) width = entry->width;
  if (height <= 0) height = entry->height;
  RECT r = PreviewRect(width, height);
  // The node type follows the contents: an element that is to receive a child below, an empty one
  // otherwise.
  Qz_DOMElement element(m_current->contents ? QZ_NODE_ELEMENT : QZ_NODE_EMPTY, m_current->component);
  element.AddAttrStr(L"Id", kPreviewId);
  // The stored Id and position are left out, because the preview supplies its own.
  for (const auto& p : m_current->properties)
    if (p.first.CompareNoCase(L"Id") != 0 && !IsPlacement(p.first)) element.AddAttrStr(p.first, p.second);
  CString number;
  number.Format(L"%d", (int)r.left);
  element.AddAttrStr(L"Left", number);
  number.Format(L"%d", (int)r.top);
  element.AddAttrStr(L"Top", number);
  number.Format(L"%d", width);
  element.AddAttrStr(L"Width", number);
  number.Format(L"%d", height);
  element.AddAttrStr(L"Height", number);
  if (m_current->contents) element.AddChildElement(*m_current->contents);
  Qz_ComponentWrapper* made = nullptr;
  if (m_form->CreateComponentFromXml(&element, &made) != 0 || !made || !made->GetComponent()) {
    // A wrapper without a usable component is removed again, which frees the Id for the next
    // attempt.
    if (made) m_form->DestroyComponent(kPreviewId);
    return FALSE;
  }
  m_pPreview = made;
  return TRUE;
}

// The component's property table, its values as they are now; for a tab,
// its current page's under "TabPage".
void CDlgEditCompTemplate::FillFromPreview() {
  // Needs a live preview, so callers check for one first. The flag keeps the rows being filled in
  // from counting as edits.
  m_bFilling = TRUE;
  m_props->ResetContent();
  CXTPPropertyGridItem* category = m_props->AddCategory(CString(L"Component"), 1);
  if (category) AddPropertyRows(category, m_pPreview->GetComponent(), 0);
  AddTabPageRows();
  if (category) category->Expand();
  m_props->AutoFitColumnSize(1);
  m_bFilling = FALSE;
}

// One item per row of the object's property table (placement, Id and
// hidden rows left out), each as the item of its type (choices, yes/no,
// fonts, colours ...); pageFlag 1 marks the items of a tab page.
void CDlgEditCompTemplate::AddPropertyRows(CXTPPropertyGridItem* parent, Qz_Component* object, int pageFlag) {
  int count = object ? object->GetObjPropMapCount() : 0;
  const _EXPR_OBJPROP_INFO* rows = object ? object->GetObjPropertyMap() : nullptr;
  for (int i = 0; rows && i < count; ++i) {
    const _EXPR_OBJPROP_INFO& row = rows[i];
    CString name = row.name;
    if (IsPlacement(name) || name.CompareNoCase(L"Id") == 0 || row.type == QZ_VT_HIDDEN ||
        row.type == QZ_VT_HIDDENCONTENTS)
      continue;
    Qz_Variant value;
    // Contents are fetched when their editor opens, not here.
    if (row.type != QZ_VT_CONTENTS) object->GetProperty(row.name, nullptr, value);
    CXTPPropertyGridItem* item = m_props->AddProp((QZ_VARTYPE)row.type, name, row.desc ? row.desc : L"", value,
                                                  parent, pageFlag, row.enumText ? row.enumText : L"", object,
                                                  nullptr, m_pGlobal);
    // A row without a setter could not take a value, so it is shown but not edited.
    if (item && (row.type == QZ_VT_READONLY || !row.set)) item->SetReadOnly(TRUE);
  }
}

// A tab shows its current page's properties in the read-only group
// "TabPage" under the last category; a tab without pages shows none (its
// own properties stay editable).
void CDlgEditCompTemplate::AddTabPageRows() {
  Qz_Component* page = GetPreviewPage();
  // Recorded before the early return, also when it is null. Otherwise a tab whose page has no rows
  // would look changed after each edit and be refilled again and again.
  m_pShownPage = page;
  CTkPropertyGridItems* categories = m_props->GetCategories();
  if (!page || page->GetObjPropMapCount() < 1 || categories->GetCount() == 0) return;
  CXTPPropertyGridItem* last = categories->GetAt(categories->GetCount() - 1);
  CXTPPropertyGridItem* group = last->AddChildItem(new CXTPPropertyGridItem(CString(L"TabPage")));
  group->SetReadOnly(TRUE);
  // Same layout as the other rows: the type in the high word, the page flag 1 in the low word.
  group->SetItemData(((DWORD_PTR)QZ_VT_CONTENTS << 16) | 1);
  AddPropertyRows(group, page, 1);
  group->Expand();
}

// The template takes what the component writes, without its placement and
// tab order, and without the preview's own Id.
void CDlgEditCompTemplate::CaptureFromPreview() {
  if (!m_pPreview || !m_current) return;
  Qz_DOMElement saved(QZ_NODE_ELEMENT, L"saved");
  // The component writes itself into a scratch element; its first child is then searched for the
  // contents.
  m_pPreview->GetComponent()->SaveXML(&saved, L"props");
  const Qz_RegComp* entry = m_registry ? m_registry->FindById(m_current->component) : nullptr;
  CString file = m_current->image;
  int index = _wtoi(m_current->imageId);
  // a component with contents writes them as the saved element's "Contents"
  const Qz_DOMElement* props = saved.GetChildElement(0);
  const Qz_DOMElement* contents = props ? props->GetChildElement(L"Contents") : nullptr;
  if (!te::Capture(*m_current, &saved, contents, file, index, entry ? entry->image : NXD_COMPONENT_IMAGE_FALLBACK))
    return;
  // The absence of contents means "empty" for a component that has a "Contents" row. One without
  // such a row cannot report them, so the template's contents are kept.
  if (!contents && HasContentsRow(m_pPreview->GetComponent())) {
    // the component holds no contents now: the template keeps none either
    delete m_current->contents;
    // Cleared at once, because the template's contents pointer is tested and followed in
    // RecreatePreview.
    m_current->contents = nullptr;
  }
  for (size_t i = 0; i < m_current->properties.size(); ++i) {
    if (m_current->properties[i].first.CompareNoCase(L"Id") == 0) {
      // The preview's Id must not reach the template. Erasing shifts the later entries, so the
      // loop stops here.
      m_current->properties.erase(m_current->properties.begin() + i);
      break;
    }
  }
}

// Called by the preview form while it loads. For the two types named below, the general text is
// replaced at once by a fixed one.
void CDlgEditCompTemplate::OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {
  CString text;
  text.Format(L"load completely %s (%s, %s) ...", type.GetString(), id.GetString(), url.GetString());
  GetShellServices()->SetStatusText(text);
  if (type.CompareNoCase(L"OrvanMain") == 0)
    GetShellServices()->SetStatusText(L"end of temporary project loading.");
  else if (type.CompareNoCase(L"OrvanForm") == 0)
    GetShellServices()->SetStatusText(L"Ready");
}

// Load errors, run-time errors and log texts of the preview are passed on to the shell's output;
// they do not close the dialog or change the template.
void CDlgEditCompTemplate::OnLoadError(const Qz_WString& type, const Qz_WString& url, const Qz_Result& result) {
  NxdPrintPreviewLoadError(type, url, result);
}

void CDlgEditCompTemplate::OnError(int code, const Qz_WString& text) { NxdPrintPreviewError(code, text); }

void CDlgEditCompTemplate::OnAddLog(const Qz_WString& text, int flag) { NxdPrintPreviewText(text, flag); }

// The preview pointer is cleared first, since its component goes with the form. The global object
// drops its load container while the form still exists, and the window is destroyed before the
// object. A second call returns early.
void CDlgEditCompTemplate::DestroyPreviewForm() {
  m_pPreview = nullptr;
  if (!m_form) return;
  m_form->Clear();
  if (m_pGlobal) m_pGlobal->DeleteLoadContainer(m_form.get());
  m_form->Destroy();
  m_form.reset();
}

void CDlgEditCompTemplate::OnIdKillFocus() {
  // Text set by code while a selection is being shown is not taken as a new title.
  if (!m_bFilling) Rename();
}

// Gives FALSE when the title is a duplicate in its category, which also keeps OnOK from saving.
// With no template, an empty text or an unchanged one there is nothing to do, and the old title
// stays.
BOOL CDlgEditCompTemplate::Rename() {
  if (!m_current || !m_currentItem) return TRUE;
  CString text;
  HWND edit = ::GetDlgItem(m_hWnd, IDC_CT_ID);
  int n = ::GetWindowTextLengthW(edit);
  ::GetWindowTextW(edit, text.GetBuffer(n + 1), n + 1);
  text.ReleaseBuffer();
  text.Trim();
  if (text.IsEmpty() || text == m_current->title) return TRUE;
  // The template's own index is passed along so that it does not clash with itself. Changing
  // "button" to "Button" gets this far, because the comparison above is case-sensitive.
  int self = -1;
  for (int i = 0; i < m_templates.GetCount(); ++i)
    if (m_templates.GetAt(i) == m_current) self = i;
  CString duplicate = te::DuplicateMessage(m_templates, m_current->category, text, self);
  if (!duplicate.IsEmpty()) {
    ::MessageBoxW(m_hWnd, duplicate, NxdAppTitle(), MB_OK | MB_ICONWARNING);
    ::SetFocus(edit);
    return FALSE;
  }
  CString old = m_currentItem->GetCaption();
  m_currentItem->SetCaption(text);
  if (m_current->title.CompareNoCase(old) == 0) m_current->title = text;
  m_list->AutoFitColumnSize(1);
  m_list->Invalidate();
  return TRUE;
}

// Starts the New dialog in the category of the selection: the category itself or the parent of the
// selected template.
void CDlgEditCompTemplate::OnAdd() {
  CString category;
  if (m_currentItem)
    category = m_currentItem->IsCategory() ? m_currentItem->GetCaption()
                                           : m_currentItem->GetParentItem()->GetCaption();
  CDlgEditCompTemplateNew ask(this, m_registry, m_templates, CategoryCaptions(), category);
  if (ask.DoModal() != IDOK) return;
  int count = m_templates.GetCount();
  g_pImageRegistry = m_registry;
  int at = m_templates.AddTemplate(ask.m_strCategory, ask.m_strTitle, ask.m_strComponent, L"", L"",
                                   NxdPropertyList(), nullptr);
  // A new template is appended, so its index is at least the old count. With 5 templates, 5 means
  // added, and 2 means that an existing one was found and nothing is to be inserted in the list.
  if (at < count) return;  // one of that title was there already
  CDlgEditCompTemplateNew::s_strLastType = ask.m_strComponent;
  CXTPPropertyGridItem* item = AddTemplateItem(*m_templates.GetAt(at));
  m_list->AutoFitColumnSize(1);
  if (item) SelectListItem(item);
}

// Deletes a template or a whole category from both the data and the list, then picks what to
// select next. The list and m_templates have to change together, because ShowSelection finds
// templates by the captions in the list.
void CDlgEditCompTemplate::OnDelete() {
  CXTPPropertyGridItem* item = m_list ? m_list->GetSelectedItem() : nullptr;
  if (!item || m_templates.GetCount() == 0) return;
  BOOL isCategory = item->IsCategory();
  LPCWSTR question = isCategory ? L"Delete the selected category and all of its child ?"
                                : L"Delete the selected component template?";
  if (::MessageBoxW(m_hWnd, question, NxdAppTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Template pointer and preview are let go before the template itself is deleted.
  m_current = nullptr;
  if (m_form && m_pPreview) m_form->DestroyComponent(kPreviewId);
  m_pPreview = nullptr;
  CXTPPropertyGridItem* category = isCategory ? item : item->GetParentItem();
  CString categoryName = category->GetCaption();
  CTkPropertyGridItems* categories = m_list->GetCategories();
  int categoryIndex = 0;
  for (int i = 0; i < categories->GetCount(); ++i)
    if (categories->GetAt(i) == category) categoryIndex = i;
  CXTPPropertyGridItem* next = nullptr;
  if (isCategory) {
    te::DeleteCategory(m_templates, categoryName);
    while (category->GetChildren()->GetCount()) category->GetChildren()->GetAt(0)->Remove();
  } else {
    CTkPropertyGridItems* siblings = category->GetChildren();
    int index = 0;
    for (int i = 0; i < siblings->GetCount(); ++i)
      if (siblings->GetAt(i) == item) index = i;
    // Done while the item still exists, since its caption names the template to delete.
    te::DeleteTemplate(m_templates, categoryName, item->GetCaption());
    m_currentItem = nullptr;
    item->Remove();
    // The following sibling takes the selection, or the previous one if the last was deleted. From
    // A, B, C, deleting B (index 1) selects C, now at 1; deleting C (index 2) selects B at 1.
    if (siblings->GetCount()) next = siblings->GetAt(index < siblings->GetCount() ? index : index - 1);
  }
  // Reached when a category was deleted or a template was the last in its category. An emptied
  // category is removed unless the rules keep it, and "Common" is recreated if none would remain.
  if (!next) {
    if (category->GetChildren()->GetCount() == 0 && !te::KeepsEmptyCategory(categoryName)) {
      m_currentItem = nullptr;
      category->Remove();
      if (categories->GetCount() == 0) CategoryItem(kCommon, TRUE);
      int count = categories->GetCount();
      // After a deleted category the first one is selected. After a last template it is the
      // category that moved into the removed one's place, or the final one if there is none.
      next = isCategory ? categories->GetAt(0) : categories->GetAt(categoryIndex < count ? categoryIndex : count - 1);
    } else {
      next = isCategory ? categories->GetAt(0) : category;
    }
  }
  SelectListItem(next);
}

void CDlgEditCompTemplate::OnPickImage() {
  if (!m_current) return;
  CString file = m_current->image;
  int index = _wtoi(m_current->imageId);
  // A template without its own image file starts the picker at the first icon of the system's
  // Shell32.dll. Nothing is stored unless the picker is closed with OK.
  if (file.IsEmpty()) {
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    file = CString(system) + L"\\Shell32.dll";
    index = 0;
  }
  CIconDialog pick(file, index, this);
  if (pick.DoModal() != IDOK) return;
  m_current->image = pick.m_szFileName;
  m_current->imageId.Format(L"%d", pick.m_nIconIndex);
  ShowImage();
}

BOOL CDlgEditCompTemplate::PreTranslateMessage(MSG* msg) {
  // Enter inside either grid belongs to the grid
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    // Otherwise the dialog would take Enter as its default button. The child test covers the edit
    // field a grid opens inside itself, and the message is dispatched here so that the grid still
    // receives the key.
    for (CPropertyGrid* grid : {m_list.get(), m_props.get()}) {
      if (grid && grid->m_hWnd && (msg->hwnd == grid->m_hWnd || ::IsChild(grid->m_hWnd, msg->hwnd))) {
        ::TranslateMessage(msg);
        ::DispatchMessageW(msg);
        return TRUE;
      }
    }
  }
  return CXTResizeDialog::PreTranslateMessage(msg);
}

// Rename runs first because Enter can trigger OK while the Id field still has the focus, so no
// kill-focus has taken over the new title. A duplicate title or a failed save keeps the dialog
// open with the edits intact.
void CDlgEditCompTemplate::OnOK() {
  if (!Rename()) return;
  if (m_templates.SaveProjectTemplates(m_strProject, m_nCodePage) < 0) {
    CString text;
    text.Format(L"The component templates cannot be saved: %s",
                (LPCWSTR)Qz_NxdCompTemplateList::GetTemplatePath(m_strProject));
    ::MessageBoxW(m_hWnd, text, NxdAppTitle(), MB_OK | MB_ICONSTOP);
    return;
  }
  EndDialog(IDOK);
}

// Released while the window still exists, so the image button can let go of the icon and the form
// can close its own window before the base class goes on.
void CDlgEditCompTemplate::OnDestroy() {
  DestroyPreviewForm();
  SetButtonIcon(nullptr, FALSE);
  CXTResizeDialog::OnDestroy();
}
