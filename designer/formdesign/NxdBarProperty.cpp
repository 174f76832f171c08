// The property bar: binding and the object selector, filling the grid in
// its three modes, multi-selection, reading values back (this file); the
// edits are in NxdBarPropertyEdit.cpp.
#include "NxdBarProperty.h"

#include "NxdBarPropertyRes.h"
#include "QzTabPages.h"

#include <qz/QzValue.h>

#include <algorithm>

// The index is the category number stored in a property row, so the order of the texts is fixed.
// AddDescriptionItem also relies on it, with 2 for Appearance and 5 for Misc.
const wchar_t* const PropertyCategoryTable[NXD_PROPERTY_CATEGORY_COUNT] = {
    L"Font", L"Action", L"Appearance", L"Position", L"Data", L"Misc.",
};

namespace {

bool SameNoCase(const wchar_t* a, const wchar_t* b) { return Qz_WString(a).CompareNoCase(b) == 0; }

// The component's class ("qzDiv"); the entry's type name for other objects.
Qz_WString ClassOf(const Qz_NxdCompItem* item)
{
  // The wrapper's class wins over the entry's type name. A null item gives an empty text, which
  // matches none of the class names tested below, so the type tests accept null.
  Qz_ComponentWrapper* w = item ? item->GetWrapper() : nullptr;
  return w ? w->GetType() : item ? item->TypeName : Qz_WString();
}

bool IsTabType(const Qz_NxdCompItem* item)
{
  Qz_WString type = ClassOf(item);
  return SameNoCase(type, L"qzTab") || SameNoCase(type, L"qzMultiLineTab");
}

// Tabs count as containers too. The answer decides whether a rename has to reach the entries of
// inner objects and whether an object has a Description row.
bool IsContainerType(const Qz_NxdCompItem* item)
{
  Qz_WString type = ClassOf(item);
  return IsTabType(item) || SameNoCase(type, L"qzDiv") || SameNoCase(type, L"qzPopupDiv");
}

// A number outside the table falls back to 5, so a row with category -1 or 40 is listed under
// Misc. and never indexes past the table.
int CategoryOf(const _EXPR_OBJPROP_INFO& row)
{
  return row.category >= 0 && row.category < NXD_PROPERTY_CATEGORY_COUNT ? row.category : 5;
}

// A read through the property interface succeeded (0, or 9999 for a
// property the object answers itself).
bool ReadOk(int result) { return result == 0 || result == 9999; }

// dynamic_cast passes a null pointer through, so a null item, an item without a component and a
// component that is no tab all give null here.
Qz_Component* CurrentPageOf(Qz_NxdCompItem* item)
{
  QzTabForm* tab = dynamic_cast<QzTabForm*>(item ? item->GetComponent() : nullptr);
  return tab ? tab->GetCurrentPage() : nullptr;
}

}  // namespace

// The text is both what the selector shows and the key by which entries are found again. It is
// built from the current path, so an entry must be looked up before its object's name changes.
// DrawItem splits it at the first blank.
Qz_WString NxdSelectorEntryText(const Qz_NxdCompItem* item)
{
  Qz_WString text;
  if (!item) return text;
  text = item->GetPath();
  text += L" ";
  text += item->TypeName;
  return text;
}

// ---------------------------------------------------------------------------
// The object selector

BEGIN_MESSAGE_MAP(Qz_PropCombo, CXTFlatComboBox)
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

Qz_PropCombo::Qz_PropCombo() { memset(&m_lfEntry, 0, sizeof m_lfEntry); }
Qz_PropCombo::~Qz_PropCombo() {}

// Deleting both fonts is what makes the new one take effect: MakeFonts builds them again at the
// next measuring or drawing, once m_font has no handle.
void Qz_PropCombo::SetEntryFont(const LOGFONTW& font)
{
  m_lfEntry = font;
  m_bEntryFont = TRUE;
  m_font.DeleteObject();
  m_fontBold.DeleteObject();
  if (m_hWnd) Invalidate();
}

int Qz_PropCombo::FindEntry(const wchar_t* text) const
{
  // CB_FINDSTRINGEXACT compares whole texts without regard to case.
  return m_hWnd ? FindStringExact(-1, text) : -1;
}

// Builds the plain and the bold font on first use. The handle of m_font alone tells whether the
// pair exists, so the two must be created and deleted together.
void Qz_PropCombo::MakeFonts(CDC* dc)
{
  if (m_font.GetSafeHandle()) return;
  LOGFONTW lf = m_lfEntry;
  // Without a font of its own the selector takes its parent's, and the stock GUI font when the
  // parent has none. GetObject then overwrites lf with that font's description.
  if (!m_bEntryFont) {
    CWnd* parent = GetParent();
    CFont* shown = parent ? parent->GetFont() : nullptr;
    HFONT handle = shown ? (HFONT)shown->GetSafeHandle() : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    ::GetObjectW(handle, sizeof lf, &lf);
  }
  (void)dc;
  m_font.CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  m_fontBold.CreateFontIndirect(&lf);
}

// The bold font sets the height, with 4 pixels added to fit the 2 pixel top offset DrawItem uses:
// a text height of 13 gives rows of 17.
void Qz_PropCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
  CClientDC dc(this);
  MakeFonts(&dc);
  CFont* old = dc.SelectObject(&m_fontBold);
  TEXTMETRICW tm;
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  mis->itemHeight = tm.tmHeight + 4;
}

// Draws the object's path in bold and its type in the plain font behind it. The text colour,
// background mode and font of the device context are put back at the end, since the context
// belongs to the caller.
void Qz_PropCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
  CDC* dc = CDC::FromHandle(dis->hDC);
  MakeFonts(dc);
  CRect r(dis->rcItem);
  bool selected = (dis->itemState & ODS_SELECTED) != 0;
  COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF fore = ::GetSysColor(COLOR_WINDOWTEXT);
  // The inverted window text colour is used on the highlight: black, 0x000000, becomes white,
  // 0xFFFFFF.
  if (selected) fore = 0xFFFFFF & ~fore;
  dc->FillSolidRect(r, back);
  if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(r);
  // Windows passes item -1 for a combo box with nothing to show. Only the background and the focus
  // frame are drawn then, as there is no text to ask for.
  if ((int)dis->itemID < 0) return;
  CString text;
  GetLBText((int)dis->itemID, text);
  // The first blank separates path and type. A text without a blank is all path and leaves the
  // type empty.
  int blank = text.Find(L' ');
  CString path = blank < 0 ? text : text.Left(blank);
  CString type = blank < 0 ? CString() : text.Mid(blank + 1);
  int mode = dc->SetBkMode(TRANSPARENT);
  COLORREF oldText = dc->SetTextColor(fore);
  CFont* old = dc->SelectObject(&m_fontBold);
  CSize pathSize = dc->GetTextExtent(path);
  dc->TextOut(r.left + 2, r.top + 2, path);
  dc->SelectObject(&m_font);
  TEXTMETRICW tm;
  dc->GetTextMetrics(&tm);
  // The type starts two average character widths after the path, so its position follows the
  // length of the path instead of forming a column.
  dc->TextOut(r.left + 2 + pathSize.cx + 2 * tm.tmAveCharWidth, r.top + 2, type);
  dc->SelectObject(old);
  dc->SetTextColor(oldText);
  dc->SetBkMode(mode);
}

// Only the edit part is coloured here; other control kinds get the default brush. The brush is
// made once and kept until OnDestroy, because Windows goes on using the returned handle and does
// not free it.
HBRUSH Qz_PropCombo::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor)
{
  if (ctlColor != CTLCOLOR_EDIT) return (HBRUSH)Default();
  if (!m_brushBack.GetSafeHandle()) m_brushBack.CreateSolidBrush(GetBackColor());
  dc->SetBkColor(GetBackColor());
  dc->SetTextColor(GetTextColor());
  return (HBRUSH)m_brushBack.GetSafeHandle();
}

void Qz_PropCombo::OnDestroy()
{
  m_font.DeleteObject();
  m_fontBold.DeleteObject();
  m_brushBack.DeleteObject();
  CXTFlatComboBox::OnDestroy();
}

// ---------------------------------------------------------------------------
// The bar

BEGIN_MESSAGE_MAP(CBarProperty, CXTResizeDialog)
  ON_COMMAND(ID_PROP_SORTED, OnSortedMode)
  ON_COMMAND(ID_PROP_CATEGORIZED, OnCategorizedMode)
  ON_COMMAND(ID_PROP_EVENTS, OnEventMode)
  ON_UPDATE_COMMAND_UI(ID_PROP_SORTED, OnUpdateSortedMode)
  ON_UPDATE_COMMAND_UI(ID_PROP_CATEGORIZED, OnUpdateCategorizedMode)
  ON_UPDATE_COMMAND_UI(ID_PROP_EVENTS, OnUpdateEventMode)
  ON_BN_CLICKED(IDC_PROP_VIEWSOURCE, OnViewSource)
  ON_CBN_SELENDOK(IDC_PROP_SELECTOR, OnSelectorChanged)
  ON_WM_SIZE()
  ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, OnGridNotify)
END_MESSAGE_MAP()

CBarProperty::CBarProperty(CWnd* parent) : CXTResizeDialog(IDD_BAR_PROPERTY, parent) {}
CBarProperty::~CBarProperty() {}

BOOL CBarProperty::CreateBar(CWnd* parent) { return Create(IDD_BAR_PROPERTY, parent); }

// Takes over the dialog's controls, puts the grid where its placeholder was and lays everything
// out. The bar cannot show objects before this has run.
BOOL CBarProperty::OnInitDialog()
{
  CXTResizeDialog::OnInitDialog();
  m_btnViewSource.SubclassDlgItem(IDC_PROP_VIEWSOURCE, this);
  m_selector.SubclassDlgItem(IDC_PROP_SELECTOR, this);
  m_selector.DisableFlatLook(TRUE);
  // This rectangle serves only when the template has no placeholder control; otherwise the
  // placeholder's own place is used.
  CRect place(0, 30, 150, 200);
  if (CWnd* holder = GetDlgItem(IDC_PROP_GRID)) {
    holder->GetWindowRect(place);
    ScreenToClient(place);
    // The placeholder goes before the grid is created, because the grid takes over its control id.
    holder->DestroyWindow();
  }
  m_grid.Create(place, this, IDC_PROP_GRID);
  m_grid.ShowHelp(FALSE);
  // The grid reports to its owner, so this call is what brings its notifications to OnGridNotify.
  m_grid.SetOwner(this);
  m_toolBar.CreateToolBar(WS_VISIBLE | WS_CHILD, this);
  m_toolBar.LoadToolBar(IDR_PROPERTY_TOOLBAR);
  // If the table cannot be loaded the handle stays null, and PreTranslateMessage then skips
  // accelerator translation.
  m_hAccel = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(128));
  CRect r;
  GetClientRect(r);
  // Size messages that came before the selector and the grid existed had no effect in Layout, so
  // the first real layout is done here.
  Layout(r.Width(), r.Height());
  UpdateModeButtons();
  return TRUE;
}

void CBarProperty::OnSize(UINT type, int cx, int cy)
{
  CXTResizeDialog::OnSize(type, cx, cy);
  // Size messages can arrive before the button is subclassed, hence the window test. The flag
  // keeps the icon and tooltip from being set again at every resize.
  if (!m_bIconSet && m_btnViewSource.m_hWnd) {
    // LR_SHARED leaves the icon owned by the system, so the bar must not destroy it.
    HICON icon = (HICON)::LoadImageW(nullptr, MAKEINTRESOURCEW(32516), IMAGE_ICON, 16, 16, LR_SHARED);
    m_btnViewSource.SetIcon(CSize(16, 16), icon);
    m_btnViewSource.EnableToolTips(TRUE);
    m_btnViewSource.SetTooltipText(L"View Source");
    m_bIconSet = TRUE;
  }
  Layout(cx, cy);
}

// Stacks the selector, then the toolbar with the View Source button at its right, then the grid
// over the remaining height. With a selector 21 high and a toolbar 24 high, a 300 by 400 bar gives
// a toolbar 276 wide, a button at x 276 and a grid from 45 with height 355.
void CBarProperty::Layout(int cx, int cy)
{
  if (!m_selector.m_hWnd || !m_grid.m_hWnd) return;
  CRect sel;
  m_selector.GetWindowRect(sel);
  int top = sel.Height();
  // For a combo box the height given includes the dropped list, so 200 is the room for the list
  // and not a visible height.
  m_selector.MoveWindow(0, 0, cx, 200 + top);
  int barHeight = 24;
  if (m_toolBar.m_hWnd) barHeight = m_toolBar.CalcFixedLayout(FALSE, TRUE).cy;
  int button = barHeight;
  // In a bar no wider than the button the toolbar gets the whole width and the button moves to 0,
  // so neither gets a negative size or place.
  if (m_toolBar.m_hWnd) m_toolBar.MoveWindow(0, top, cx > button ? cx - button : cx, barHeight);
  if (m_btnViewSource.m_hWnd) m_btnViewSource.MoveWindow(cx > button ? cx - button : 0, top, button, barHeight);
  int gridTop = top + barHeight;
  m_grid.MoveWindow(0, gridTop, cx, cy > gridTop ? cy - gridTop : 0);
}

// ---------------------------------------------------------------------------
// Binding and the selector

int CBarProperty::AttachFormView(INxdPropertyBarHost* view, int force)
{
  // The same view is not bound twice unless forced, which keeps the shown object and the
  // selection. A null view passes this test and so clears the bar.
  if (view && view == m_pFormView && !force) return 1;
  m_pGlobalView = nullptr;
  // Clear(1) also resets both view pointers and the list, so the new view may be stored only after
  // it.
  Clear(1);
  m_pFormView = view;
  SetObjectList(view ? view->GetObjectList() : nullptr);
  // A view without objects is not kept: the bar stays unbound and 0 tells the caller so.
  if (!m_pList || m_pList->Count() == 0) {
    m_pFormView = nullptr;
    m_pList = nullptr;
    return 0;
  }
  // The entries are added without selecting one, so the grid stays empty until an object is
  // chosen.
  for (int i = 0; i < m_pList->Count(); ++i) AddObject(m_pList->GetAt(i), 0);
  return 1;
}

void CBarProperty::AttachGlobalView(INxdPropertyBarHost* view)
{
  // Rebinding the bound view does nothing. Another view drops the form view first, so at most one
  // of the two pointers is set. Unlike a form view, a global view stays bound when its list is
  // empty.
  if (view && view == m_pGlobalView) return;
  m_pFormView = nullptr;
  Clear(1);
  m_pGlobalView = view;
  SetObjectList(view ? view->GetObjectList() : nullptr);
  if (!m_pList) return;
  for (int i = 0; i < m_pList->Count(); ++i) AddObject(m_pList->GetAt(i), 0);
}

// Adds an entry that points to its object. The selector does not own the object, so the entry has
// to be removed with RemoveObject before the object goes.
void CBarProperty::AddObject(Qz_NxdCompItem* item, int select)
{
  if (!item || !m_selector.m_hWnd) return;
  int at = m_selector.AddString(NxdSelectorEntryText(item));
  // AddString returns a negative number on failure; there is then no entry to attach the object
  // to.
  if (at < 0) return;
  m_selector.SetItemDataPtr(at, item);
  if (select) {
    m_selector.SetCurSel(at);
    SelectObject(item, 1);
  }
  // A new entry may be placed before the current one and shift it. The remembered index is read
  // again then, but stays -1 while nothing is shown.
  if (m_nLastIndex >= 0) m_nLastIndex = m_selector.GetCurSel();
}

// Removes the entry with this text. The grid is emptied first when it shows the object, alone or
// as one of several, so that no pointer to it remains in the grid or the selection.
void CBarProperty::RemoveObject(const wchar_t* text, Qz_NxdCompItem* item)
{
  int at = m_selector.FindEntry(text);
  if (at < 0) return;
  // Without an item the entry's own object goes: the grid forgets it
  // whether it shows it alone or among several.
  if (!item) item = (Qz_NxdCompItem*)m_selector.GetItemDataPtr(at);
  bool shown = item && std::find(m_selected.begin(), m_selected.end(), item) != m_selected.end();
  if (shown || at == m_selector.GetCurSel() || (item && item == m_grid.m_pCurrent)) Clear(0);
  m_selector.DeleteString(at);
  // The entries behind the removed one move up: with entry 5 shown, removing entry 2 makes it 4.
  // After Clear(0) the index is -1 and stays so.
  if (m_nLastIndex >= 0) m_nLastIndex = m_selector.GetCurSel();
}

// Renames the object and its selector entry in place. Returns 1 when done, and 0 when the name is
// the same or the object has no entry. Compare is case-sensitive, so a change from "btn" to "Btn"
// is a rename too.
int CBarProperty::RenameObject(Qz_NxdCompItem* item, const wchar_t* newName)
{
  if (!item || item->Name.Compare(newName) == 0) return 0;
  // The lookup must come before SetID, because the entry text is made from the old name.
  int at = m_selector.FindEntry(NxdSelectorEntryText(item));
  if (at < 0) return 0;
  m_selector.DeleteString(at);
  item->SetID(newName, 0);
  // InsertString puts the entry at the given index, so the renamed object keeps its place in the
  // list.
  m_selector.InsertString(at, NxdSelectorEntryText(item));
  m_selector.SetItemDataPtr(at, item);
  m_selector.SetCurSel(at);
  // With the index remembered as the last one, OnSelectorChanged does not treat the renamed entry
  // as a new choice.
  m_nLastIndex = at;
  if (item->Kind == NXD_OBJ_COMPONENT && IsContainerType(item)) RenameChildEntries(item);
  return 1;
}

void CBarProperty::RenameChildEntries(Qz_NxdCompItem* container)
{
  // Every object inside the container, however deep: their paths hold the
  // container's name.
  int selected = m_selector.GetCurSel();
  for (int i = 0; i < m_selector.GetCount(); ++i) {
    Qz_NxdCompItem* e = (Qz_NxdCompItem*)m_selector.GetItemDataPtr(i);
    bool inside = false;
    // Walks up the parents until the container is met, so an object three levels down is found as
    // well as a direct child. The container itself does not count as inside.
    for (Qz_NxdCompItem* p = e ? e->Parent : nullptr; p && !inside; p = p->Parent) inside = p == container;
    if (!inside) continue;
    // Each entry is deleted and inserted again at the same index, which keeps the count and the
    // loop index valid.
    m_selector.DeleteString(i);
    m_selector.InsertString(i, NxdSelectorEntryText(e));
    m_selector.SetItemDataPtr(i, e);
  }
  // Deleting the selected entry loses the selection, so it is set again after the loop.
  m_selector.SetCurSel(selected);
}

// Gives the object of the current entry, or null without a window or a selection.
Qz_NxdCompItem* CBarProperty::GetSelectorObject()
{
  int at = m_selector.m_hWnd ? m_selector.GetCurSel() : -1;
  return at >= 0 ? (Qz_NxdCompItem*)m_selector.GetItemDataPtr(at) : nullptr;
}

void CBarProperty::OnSelectorChanged()
{
  int at = m_selector.GetCurSel();
  // Choosing the entry that is already shown does nothing. The grid is not filled here: the view
  // is asked to select the object.
  if (at < 0 || at == m_nLastIndex) return;
  Qz_NxdCompItem* item = (Qz_NxdCompItem*)m_selector.GetItemDataPtr(at);
  INxdPropertyBarHost* view = GetBoundView();
  // The page of the object's kind selects it and has the bar show it.
  if (view && item) view->ShowObjectInPage(item);
}

// With 0 the grid and the selection are emptied, but the entries and the bound view stay. With 1
// the entries and the binding go too, which leaves the bar as before any attach.
void CBarProperty::Clear(int all)
{
  EmptyGrid();
  m_grid.m_pCurrent = nullptr;
  m_nLastIndex = -1;
  m_selected.clear();
  // The common rows point into the tables of the selected objects, so they are dropped together
  // with the selection.
  m_commonProps.clear();
  m_commonEvents.clear();
  if (m_selector.m_hWnd) m_selector.SetCurSel(-1);
  if (!all) return;
  if (m_selector.m_hWnd) m_selector.ResetContent();
  m_pFormView = nullptr;
  m_pGlobalView = nullptr;
  m_pList = nullptr;
}

// m_pPending and the category pointers refer to items of the grid. They are set to null before
// ResetContent removes those items, so nothing can reach them afterwards.
void CBarProperty::EmptyGrid()
{
  m_pPending = nullptr;
  for (auto& c : m_categories) c = nullptr;
  if (m_grid.m_hWnd) m_grid.ResetContent();
}

// Goes through FinishShowing instead of setting the grid directly, since some rows stay read-only
// even when the bar is editable.
void CBarProperty::SetReadOnly(int flag)
{
  m_bReadOnly = flag;
  if (m_grid.m_hWnd) FinishShowing();
}

// ---------------------------------------------------------------------------
// Showing one object

void CBarProperty::SelectObject(Qz_NxdCompItem* item, int force)
{
  // A null object means nothing is shown: the grid is emptied, while the selector's entries and
  // the bound view stay.
  if (!item) {
    m_grid.m_pCurrent = nullptr;
    m_selector.SetCurSel(-1);
    m_nLastIndex = -1;
    EmptyGrid();
    return;
  }
  // While several objects are shown, m_pCurrent is the first of them. Choosing that one alone must
  // still fill the grid again, so the shortcut for an unchanged object is not taken then.
  bool several = m_selected.size() > 1;
  if (item == m_grid.m_pCurrent && !several) return;
  int at = m_selector.FindEntry(NxdSelectorEntryText(item));
  // Unless forced, an object without an entry and the entry shown last are ignored. A forced call
  // goes on even when the object has no entry.
  if (!force && (at < 0 || at == m_nLastIndex)) return;
  m_nLastIndex = at;
  m_selector.SetCurSel(at);
  Qz_NxdCompItem* previous = m_grid.m_pCurrent;
  // After a multi-selection the grid holds only common rows, so the rows are reused only when the
  // previous object was shown alone.
  if (previous && !several && previous->TypeName.CompareNoCase(item->TypeName) == 0) {
    // Same type: the rows stay, only the values are read again.
    m_grid.m_pCurrent = item;
    RefreshValues();
  } else if (m_nMode == NXD_PROPBAR_EVENTS) {
    // The current object is cleared so that BeginFill cannot take the object as already shown and
    // skip the filling.
    m_grid.m_pCurrent = nullptr;
    FillEvents(item);
  } else {
    m_grid.m_pCurrent = several ? nullptr : m_grid.m_pCurrent;
    // Drawing is off while the rows are added, so the partly filled grid does not show.
    m_grid.SetRedraw(FALSE);
    FillProperties(item);
    m_grid.SetRedraw(TRUE);
    // FillProperties ends with the categorized sort, so the sorted mode has to set its own sort
    // afterwards.
    if (m_nMode == NXD_PROPBAR_SORTED) {
      m_grid.SetPropertySort(TK_SORT_ALPHABETICAL);
    } else {
      m_grid.CollapseAll();
      m_grid.ExpandAll();
    }
    m_grid.Invalidate();
  }
  FinishShowing();
}

void CBarProperty::FinishShowing()
{
  // This sets the state of the whole grid and so must come first; the exceptions below would
  // otherwise be overwritten.
  m_grid.SetReadOnly(m_bReadOnly);
  // The grid makes its items editable again by their kind; a Description
  // row without a store to keep it and the tab page's heading stay
  // read-only, and the heading's rows (not direct rows of a category)
  // follow the bar.
  CXTPPropertyGridItem* description = FindItemByCaption(L"Description");
  if (description && GetBoundView() && !GetBoundView()->HasDescriptionStore()) description->SetReadOnly(TRUE);
  CXTPPropertyGridItem* page = FindItemByCaption(L"TabPage");
  if (page && NxdGridItemType(page) == QZ_VT_CONTENTS && NxdGridItemPage(page)) {
    page->SetReadOnly(TRUE);
    CTkPropertyGridItems* rows = page->GetChildren();
    for (int i = 0; i < rows->GetCount(); ++i)
      rows->GetAt(i)->SetReadOnly(m_bReadOnly || NxdGridItemType(rows->GetAt(i)) == QZ_VT_READONLY);
  }
  m_grid.AutoFitColumnSize(1);
}

// Null means a number out of range or a category that got no heading; AddPropertyItem adds nothing
// under a null parent.
CXTPPropertyGridItem* CBarProperty::CategoryItem(int category)
{
  return category >= 0 && category < NXD_PROPERTY_CATEGORY_COUNT ? m_categories[category] : nullptr;
}

// Creates headings only for the categories in use, in table order and once each: used values 3, 0,
// 3 give Font and then Position.
void CBarProperty::AddCategories(const std::vector<int>& used)
{
  for (int c = 0; c < NXD_PROPERTY_CATEGORY_COUNT; ++c) {
    bool marked = false;
    for (int u : used) marked = marked || u == c;
    if (marked) m_categories[c] = m_grid.AddCategory(CString(PropertyCategoryTable[c]), 1);
  }
}

// Only components that are not containers and datasets have a description, and only while a view
// is bound. Callers may use the bound view without a test after a true answer.
int CBarProperty::HasDescription(Qz_NxdCompItem* item) const
{
  if (!item || !GetBoundView()) return 0;
  if (item->Kind != NXD_OBJ_COMPONENT && item->Kind != NXD_OBJ_DATASET) return 0;
  return !IsContainerType(item);
}

void CBarProperty::AddDescriptionItem(Qz_NxdCompItem* item)
{
  if (!HasDescription(item)) return;
  CXTPPropertyGridItem* parent = CategoryItem(item->Kind == NXD_OBJ_COMPONENT ? 2 : 5);
  // The row does not create its heading: when no property of the object fell into that category,
  // there is no Description row.
  if (!parent) return;
  Qz_Variant v;
  v.SetStr(GetBoundView()->GetObjectDescription(item));
  m_grid.AddProp(QZ_VT_TEXT, L"Description", L"Description Property", v, parent, 0, L"", ObjectOfItems(item, 0),
                 Group(), Global());
}

// Starts filling the grid for one object: FALSE when the object is shown in
// that mode already (the grid is only repainted); remembered is the caption
// of the row that was selected.
BOOL CBarProperty::BeginFill(Qz_NxdCompItem* item, int mode, CString& remembered)
{
  // FillProperties passes the categorized mode here, so in the sorted mode this shortcut does not
  // apply and the rows are made again. Callers that need a refill in any mode clear m_pCurrent
  // first.
  if (item == m_grid.m_pCurrent && m_nMode == mode) {
    m_grid.Invalidate();
    return FALSE;
  }
  CXTPPropertyGridItem* selectedItem = m_grid.GetSelectedItem();
  // The caption has to be read before EmptyGrid removes the selected row.
  remembered = selectedItem ? selectedItem->GetCaption() : CString();
  EmptyGrid();
  m_selected.clear();
  m_commonProps.clear();
  m_commonEvents.clear();
  m_grid.m_pCurrent = item;
  return TRUE;
}

void CBarProperty::FillProperties(Qz_NxdCompItem* item)
{
  CString remembered;
  if (!BeginFill(item, NXD_PROPBAR_CATEGORIZED, remembered)) return;
  // The flag is up while the code itself writes into the rows. Each path that raises it must lower
  // it again, so early returns belong before this line.
  m_bUpdating = TRUE;
  _EXPR_OBJPROP_INFO* rows = nullptr;
  int count = 0;
  if (item && item->GetPropertyTable(&rows, &count) && count > 0) {
    std::vector<int> used;
    for (int i = 0; i < count; ++i)
      if (!NxdIsHiddenRowType(rows[i].type)) used.push_back(CategoryOf(rows[i]));
    // All headings are made before the first row, since each row is added under its heading. The
    // Description row comes next and so is the first of its category.
    AddCategories(used);
    AddDescriptionItem(item);
    for (int i = 0; i < count; ++i)
      if (!NxdIsHiddenRowType(rows[i].type)) AddPropertyItem(item, rows[i], CategoryItem(CategoryOf(rows[i])), 0);
    m_grid.ExpandAll();
    if (item->Kind == NXD_OBJ_COMPONENT && IsTabType(item)) AddTabPageItems(item);
  }
  // The row with the same caption is selected again, so a user who moves from object to object
  // stays on, say, Width.
  SelectItemByCaption(remembered);
  m_grid.SetPropertySort(TK_SORT_CATEGORIZED);
  m_grid.AutoFitColumnSize(1);
  m_bUpdating = FALSE;
}

// Chooses the object handed to the grid with a row: a form's own component, a component itself or
// the tab's current page, and the live form for other kinds or a missing object. The result can be
// null.
Qz_Component* CBarProperty::ObjectOfItems(Qz_NxdCompItem* item, int pageFlag)
{
  INxdPropertyBarHost* view = GetBoundView();
  Qz_Component* liveForm = m_pFormView ? m_pFormView->GetLiveForm() : nullptr;
  if (!item) return liveForm;
  switch (item->Kind) {
    case NXD_OBJ_FORM:
      return item->GetComponent();
    case NXD_OBJ_COMPONENT: {
      if (pageFlag) return CurrentPageOf(item);
      Qz_Component* c = item->GetComponent();
      return c ? c : liveForm;
    }
    default:
      (void)view;
      return liveForm;
  }
}

// Turns the two success codes of a property read into 1 and anything else, a null item included,
// into 0.
int CBarProperty::ReadValue(Qz_NxdCompItem* item, const wchar_t* name, int pageFlag, Qz_Variant& out)
{
  if (!item) return 0;
  return ReadOk(item->GetProperty(name, nullptr, out, pageFlag)) ? 1 : 0;
}

CXTPPropertyGridItem* CBarProperty::AddPropertyItem(Qz_NxdCompItem* item, const _EXPR_OBJPROP_INFO& row,
                                                    CXTPPropertyGridItem* parent, int pageFlag)
{
  if (!parent) return nullptr;
  m_grid.m_strObjectID = item->GetName();
  Qz_Variant value;
  // Contents and button rows hold no plain value, so none is read and the row starts with an empty
  // one.
  if (row.type != QZ_VT_CONTENTS && row.type != QZ_VT_BUTTON) ReadValue(item, row.name, pageFlag, value);
  CXTPPropertyGridItem* added =
      m_grid.AddProp((QZ_VARTYPE)row.type, row.name, row.desc ? row.desc : L"", value, parent, pageFlag,
                     row.enumText ? row.enumText : L"", ObjectOfItems(item, pageFlag), Group(), Global());
  // The bool property named Value shows the object's own texts for true and false. They must be
  // set before the value is shown, because ShowValue compares the value with the true text.
  if (added && row.type == QZ_VT_BOOL && SameNoCase(row.name, L"Value")) {
    if (auto* b = DYNAMIC_DOWNCAST(CXTPPropertyGridItemBool, added)) {
      SetBoolTexts(b, item);
      ShowValue(added, value.ToString());
    }
  }
  return added;
}

// Adds the properties of the tab's current page under a TabPage heading in the last category.
// Nothing is added when the tab has no current page, the page has no rows or the grid has no
// category.
void CBarProperty::AddTabPageItems(Qz_NxdCompItem* item)
{
  Qz_Component* page = CurrentPageOf(item);
  _EXPR_OBJPROP_INFO* rows = page ? page->GetObjPropertyMap() : nullptr;
  int count = rows ? page->GetObjPropMapCount() : 0;
  CTkPropertyGridItems* cats = m_grid.GetCategories();
  if (count < 1 || cats->GetCount() == 0) return;
  CXTPPropertyGridItem* last = cats->GetAt(cats->GetCount() - 1);
  CXTPPropertyGridItem* tabPage = last->AddChildItem(new CXTPPropertyGridItem(CString(L"TabPage")));
  tabPage->SetReadOnly(TRUE);
  // The item data marks the heading as a contents row of the page. FinishShowing recognises it by
  // this mark and the caption.
  tabPage->SetItemData(NxdGridItemData(QZ_VT_CONTENTS, 1));
  for (int i = 0; i < count; ++i)
    if (!NxdIsHiddenRowType(rows[i].type)) AddPropertyItem(item, rows[i], tabPage, 1);
  tabPage->Expand();
}

// An empty caption means that no row was selected before. A caption the new object does not have
// leaves the selection alone.
void CBarProperty::SelectItemByCaption(const CString& caption)
{
  if (caption.IsEmpty()) return;
  if (CXTPPropertyGridItem* found = FindItemByCaption(caption)) m_grid.GetGridView().SelectItem(found, FALSE);
}

namespace {

// Searches depth first and returns the first match. Headings are entered but never returned, so
// the category Font does not hide a property called Font.
CXTPPropertyGridItem* FindIn(CTkPropertyGridItems* items, const wchar_t* caption)
{
  for (int i = 0; i < items->GetCount(); ++i) {
    CXTPPropertyGridItem* it = items->GetAt(i);
    if (!it->IsCategory() && SameNoCase(it->GetCaption(), caption)) return it;
    if (CXTPPropertyGridItem* inner = FindIn(it->GetChildren(), caption)) return inner;
  }
  return nullptr;
}

}  // namespace

CXTPPropertyGridItem* CBarProperty::FindItemByCaption(const wchar_t* caption)
{
  return m_grid.m_hWnd ? FindIn(m_grid.GetCategories(), caption) : nullptr;
}

// ---------------------------------------------------------------------------
// Events

void CBarProperty::FillEvents(Qz_NxdCompItem* item)
{
  CString remembered;
  if (!BeginFill(item, NXD_PROPBAR_EVENTS, remembered)) return;
  _EXPR_OBJEVENT_INFO* rows = nullptr;
  int count = 0;
  // An object without events leaves an empty grid, but BeginFill has already made it the current
  // object. The return comes before m_bUpdating is raised.
  if (!item || !item->GetEventTable(&rows, &count) || count == 0) return;
  m_bUpdating = TRUE;
  CXTPPropertyGridItem* cat = m_grid.AddCategory(CString(L"Events"), 1);
  for (int i = 0; i < count; ++i) {
    if (NxdIsHiddenRowType(rows[i].type)) continue;
    auto* e = new CPropertyGridItemEventCombo(CString(rows[i].name));
    cat->AddChildItem(e);
    e->SetDescription(rows[i].name);
    e->SetItemData(NxdGridItemData(rows[i].type, 0));
    e->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
    // The value must be set before FillHandlerChoices, which reads it from the row to pick the
    // matching choice.
    e->SetValue(CString((const wchar_t*)item->GetEventFunction(rows[i].name)));
    FillHandlerChoices(e);
    if (m_bReadOnly) e->SetReadOnly(TRUE);
  }
  cat->Expand();
  SelectItemByCaption(remembered);
  m_grid.SetPropertySort(TK_SORT_ALPHABETICAL);
  m_grid.AutoFitColumnSize(1);
  m_bUpdating = FALSE;
}

void CBarProperty::FillCommonEvents()
{
  if (m_selected.empty()) return;
  // The first object stands for the whole selection as the current one. BeginFill is not used here
  // because it would clear m_selected and the common rows.
  m_grid.m_pCurrent = m_selected[0];
  EmptyGrid();
  m_bUpdating = TRUE;
  CXTPPropertyGridItem* cat = m_grid.AddCategory(CString(L"Events"), 1);
  for (const _EXPR_OBJEVENT_INFO* row : m_commonEvents) {
    auto* e = new CPropertyGridItemEventCombo(CString(row->name));
    cat->AddChildItem(e);
    e->SetDescription(row->name);
    e->SetItemData(NxdGridItemData(row->type, 0));
    e->SetFlags(TK_PGI_EDIT | TK_PGI_COMBOBUTTON);
    Qz_WString first = m_selected[0]->GetEventFunction(row->name);
    // A handler is shown only when all objects have the same one, regardless of case. If the first
    // has none the row stays blank, whatever the others have.
    bool same = !first.IsEmpty();
    for (size_t k = 1; k < m_selected.size() && same; ++k)
      same = m_selected[k]->GetEventFunction(row->name).CompareNoCase(first) == 0;
    if (same) e->SetValue(CString((const wchar_t*)first));
    FillHandlerChoices(e);
    if (m_bReadOnly) e->SetReadOnly(TRUE);
  }
  cat->Expand();
  m_grid.SetPropertySort(TK_SORT_ALPHABETICAL);
  m_grid.AutoFitColumnSize(1);
  m_bUpdating = FALSE;
}

// Fills the row's list with the script's functions, each name once, and marks the row's value as
// current. With functions A and B and the value C, C is added as a third choice with number 2 and
// becomes current.
void CBarProperty::FillHandlerChoices(CXTPPropertyGridItem* item)
{
  CString value = item->GetValue();
  CXTPPropertyGridItemConstraints* list = item->GetConstraints();
  list->RemoveAll();
  Qz_WStrList names;
  if (INxdPropertyBarHost* view = GetBoundView()) view->GetScriptFunctions(names);
  for (int i = 0; i < names.Count(); ++i)
    if (list->FindConstraint(names.GetItemNN(i), FALSE) < 0) list->AddConstraint(names.GetItemNN(i), (DWORD)i);
  // A handler the script does not contain is still offered, so the list always has an entry for
  // the row's value.
  if (!value.IsEmpty() && list->FindConstraint(value, FALSE) < 0) list->AddConstraint(value, (DWORD)list->GetCount());
  int at = value.IsEmpty() ? -1 : list->FindConstraint(value, FALSE);
  if (at >= 0) list->SetCurrent(at);
}

// Reads the handlers of the current object again without rebuilding the rows. The caption of each
// row is the event's name, and the choices are renewed because the script may have changed.
void CBarProperty::RefreshEventValues()
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!current || m_nMode != NXD_PROPBAR_EVENTS) return;
  m_bUpdating = TRUE;
  CTkPropertyGridItems* cats = m_grid.GetCategories();
  for (int c = 0; c < cats->GetCount(); ++c) {
    CTkPropertyGridItems* items = cats->GetAt(c)->GetChildren();
    for (int i = 0; i < items->GetCount(); ++i) {
      CXTPPropertyGridItem* e = items->GetAt(i);
      e->SetValue(CString((const wchar_t*)current->GetEventFunction(e->GetCaption())));
      FillHandlerChoices(e);
    }
  }
  m_bUpdating = FALSE;
  m_grid.Invalidate();
}

// ---------------------------------------------------------------------------
// Modes

void CBarProperty::OnSortedMode() { ShowPropertiesIn(NXD_PROPBAR_SORTED, TK_SORT_ALPHABETICAL); }

void CBarProperty::OnCategorizedMode() { ShowPropertiesIn(NXD_PROPBAR_CATEGORIZED, TK_SORT_CATEGORIZED); }

// A property mode: coming from the event mode, the properties are filled
// again (of the selection, or of the one object shown).
void CBarProperty::ShowPropertiesIn(int mode, int sort)
{
  int previous = m_nMode;
  m_nMode = mode;
  // Sorted and categorized use the same rows, so a change between them only needs the sort below.
  // Event rows have to be replaced by properties.
  if (previous == NXD_PROPBAR_EVENTS) {
    if (m_selected.size() > 1) {
      FillCommonProperties();
    } else if (Qz_NxdCompItem* item = m_grid.m_pCurrent) {
      // m_nMode is already the new mode, so without this BeginFill could find object and mode
      // unchanged and leave the event rows standing.
      m_grid.m_pCurrent = nullptr;
      FillProperties(item);
    }
  }
  // The sort follows the filling, since both ways of filling end up categorized.
  m_grid.SetPropertySort(sort);
  FinishShowing();
  UpdateModeButtons();
}

void CBarProperty::OnEventMode()
{
  m_nMode = NXD_PROPBAR_EVENTS;
  if (m_selected.size() > 1) {
    FillCommonEvents();
  } else if (Qz_NxdCompItem* item = m_grid.m_pCurrent) {
    // As in ShowPropertiesIn, the mode is already set, and only a cleared current object makes
    // BeginFill fill the grid.
    m_grid.m_pCurrent = nullptr;
    FillEvents(item);
  }
  FinishShowing();
  UpdateModeButtons();
}

void CBarProperty::UpdateModeButtons()
{
  // The checks come from the OnUpdate handlers below, which compare m_nMode, so the mode must be
  // stored before this is called.
  if (m_toolBar.m_hWnd) m_toolBar.OnUpdateCmdUI(nullptr, FALSE);
}

void CBarProperty::OnUpdateSortedMode(CCmdUI* ui) { ui->SetCheck(m_nMode == NXD_PROPBAR_SORTED); }
void CBarProperty::OnUpdateCategorizedMode(CCmdUI* ui) { ui->SetCheck(m_nMode == NXD_PROPBAR_CATEGORIZED); }
void CBarProperty::OnUpdateEventMode(CCmdUI* ui) { ui->SetCheck(m_nMode == NXD_PROPBAR_EVENTS); }

void CBarProperty::SetMode(int mode)
{
  m_nMode = mode;
  OnSelectorChanged();
}

// ---------------------------------------------------------------------------
// Multi-selection

int CBarProperty::ShowMultiSelection(int kind)
{
  INxdPropertyBarHost* view = GetBoundView();
  // Without a bound view and a list there is nothing to pick from, and the grid is left as it is.
  if (!view || !m_pList) return 0;
  Qz_PtrList picked;
  if (kind == NXD_OBJ_COMPONENT) {
    if (!m_pFormView) return 0;
    m_pFormView->GetSelectedComponents(picked);
  } else if (kind == NXD_OBJ_DATASET) {
    view->GetSelectedDatasets(picked);
  } else {
    return 0;
  }
  // Fewer than two objects are no multi-selection: the count, 0 or 1, goes back and the grid stays
  // untouched.
  if (picked.Count() < 2) return picked.Count();
  Clear(0);
  for (int i = 0; i < picked.Count(); ++i) {
    // Selected components come as objects and are looked up in the list, while selected datasets
    // already are list entries. A component without an entry is left out.
    Qz_NxdCompItem* e = kind == NXD_OBJ_COMPONENT ? m_pList->FindByObject(picked.GetItem(i))
                                                  : (Qz_NxdCompItem*)picked.GetItem(i);
    if (e) m_selected.push_back(e);
  }
  if (m_selected.empty()) return 0;
  _EXPR_OBJPROP_INFO* props = nullptr;
  _EXPR_OBJEVENT_INFO* events = nullptr;
  int nProps = 0, nEvents = 0;
  m_selected[0]->GetPropertyTable(&props, &nProps);
  m_selected[0]->GetEventTable(&events, &nEvents);
  for (int i = 0; i < nProps; ++i) {
    // Id and TabOrder are left out of the common rows, so they cannot be edited for several
    // objects at once.
    if (NxdIsHiddenRowType(props[i].type) || SameNoCase(props[i].name, L"Id") ||
        SameNoCase(props[i].name, L"TabOrder"))
      continue;
    m_commonProps.push_back(&props[i]);
  }
  for (int i = 0; i < nEvents; ++i)
    if (!NxdIsHiddenRowType(events[i].type)) m_commonEvents.push_back(&events[i]);
  // Each further object reduces the common rows to the names it also has, ignoring case and hidden
  // rows. Left, Top, Text against Top, Left, Src keeps Left and Top, in the order of the first
  // object, whose rows are the ones shown.
  for (size_t k = 1; k < m_selected.size(); ++k) {
    _EXPR_OBJPROP_INFO* p = nullptr;
    _EXPR_OBJEVENT_INFO* e = nullptr;
    int np = 0, ne = 0;
    m_selected[k]->GetPropertyTable(&p, &np);
    if (!m_selected[k]->GetEventTable(&e, &ne)) return 0;
    auto hasProp = [&](const wchar_t* name) {
      for (int i = 0; i < np; ++i)
        if (!NxdIsHiddenRowType(p[i].type) && SameNoCase(p[i].name, name)) return true;
      return false;
    };
    auto hasEvent = [&](const wchar_t* name) {
      for (int i = 0; i < ne; ++i)
        if (!NxdIsHiddenRowType(e[i].type) && SameNoCase(e[i].name, name)) return true;
      return false;
    };
    std::vector<const _EXPR_OBJPROP_INFO*> keptProps;
    for (const _EXPR_OBJPROP_INFO* r : m_commonProps)
      if (hasProp(r->name)) keptProps.push_back(r);
    m_commonProps.swap(keptProps);
    std::vector<const _EXPR_OBJEVENT_INFO*> keptEvents;
    for (const _EXPR_OBJEVENT_INFO* r : m_commonEvents)
      if (hasEvent(r->name)) keptEvents.push_back(r);
    m_commonEvents.swap(keptEvents);
  }
  if (m_nMode == NXD_PROPBAR_EVENTS) {
    FillCommonEvents();
  } else {
    FillCommonProperties();
    if (m_nMode == NXD_PROPBAR_SORTED) m_grid.SetPropertySort(TK_SORT_ALPHABETICAL);
  }
  FinishShowing();
  return 0;
}

void CBarProperty::FillCommonProperties()
{
  if (m_selected.empty()) return;
  m_grid.m_pCurrent = m_selected[0];
  EmptyGrid();
  m_grid.SetPropertySort(TK_SORT_CATEGORIZED);
  m_bUpdating = TRUE;
  std::vector<int> used;
  for (const _EXPR_OBJPROP_INFO* r : m_commonProps) used.push_back(CategoryOf(*r));
  AddCategories(used);
  Qz_Component* liveForm = m_pFormView ? m_pFormView->GetLiveForm() : nullptr;
  m_grid.m_strObjectID = m_selected[0]->GetName();
  for (const _EXPR_OBJPROP_INFO* r : m_commonProps) {
    Qz_Variant first;
    // A value counts as common only if it can be read from each object and equals the first one.
    // The loop ends at the first difference: Left with 10, 25 and 10 stops at the second object
    // and shows blank.
    bool same = ReadValue(m_selected[0], r->name, 0, first) != 0;
    for (size_t k = 1; k < m_selected.size() && same; ++k) {
      Qz_Variant other;
      same = ReadValue(m_selected[k], r->name, 0, other) && other == first;
    }
    Qz_Variant shown;
    if (same) shown = first;
    CXTPPropertyGridItem* added =
        m_grid.AddProp((QZ_VARTYPE)r->type, r->name, r->desc ? r->desc : L"", shown, CategoryItem(CategoryOf(*r)), 0,
                       r->enumText ? r->enumText : L"", liveForm, Group(), Global());
    // Differing values show blank, also where the item kind would show a
    // number or a truth value for an empty one.
    if (added && !same) {
      // The blank is set again after the row exists. For a truth value the base class's SetValue
      // is called by name, which goes past the override of the bool item.
      if (added->IsKindOf(RUNTIME_CLASS(CXTPPropertyGridItemNumber)) ||
          added->IsKindOf(RUNTIME_CLASS(CXTPPropertyGridItemDouble)))
        added->SetValue(CString());
      else if (added->IsKindOf(RUNTIME_CLASS(CXTPPropertyGridItemBool)))
        added->CXTPPropertyGridItem::SetValue(CString());
    }
  }
  m_grid.ExpandAll();
  m_grid.AutoFitColumnSize(1);
  m_bUpdating = FALSE;
}

// ---------------------------------------------------------------------------
// Reading values back

void CBarProperty::RefreshValues()
{
  // Event rows take their text from the handlers, not from properties, so they have their own way
  // of reading back.
  if (m_nMode == NXD_PROPBAR_EVENTS) {
    RefreshEventValues();
    return;
  }
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!current) return;
  m_bUpdating = TRUE;
  m_grid.m_strObjectID = current->GetName();
  CTkPropertyGridItems* cats = m_grid.GetCategories();
  for (int c = 0; c < cats->GetCount(); ++c) RefreshItemValue(cats->GetAt(c), 1);
  m_bUpdating = FALSE;
  m_grid.Invalidate();
  // Paints at once instead of waiting for the next paint message, so the new values show during a
  // longer operation too.
  m_grid.UpdateWindow();
}

// With children set, it goes through the rows below the item; otherwise it reads the item's own
// value and shows it. Nothing happens without a current object.
void CBarProperty::RefreshItemValue(CXTPPropertyGridItem* item, int children)
{
  Qz_NxdCompItem* current = m_grid.m_pCurrent;
  if (!item || !current) return;
  if (children) {
    CTkPropertyGridItems* items = item->GetChildren();
    for (int i = 0; i < items->GetCount(); ++i) {
      CXTPPropertyGridItem* c = items->GetAt(i);
      int type = NxdGridItemType(c);
      // The TabPage heading has no value, but its rows have, so the walk goes one level deeper for
      // it.
      if (SameNoCase(c->GetCaption(), L"TabPage") && type == QZ_VT_CONTENTS) {
        RefreshItemValue(c, 1);
        continue;
      }
      // Editable button and contents rows were added without a value and are passed over here as
      // well.
      if (!c->GetReadOnly() && (type == QZ_VT_BUTTON || type == QZ_VT_CONTENTS)) continue;
      RefreshItemValue(c, 0);
    }
    return;
  }
  Qz_WString text;
  // A description comes from the view's store and not from the object's properties, so it is read
  // there.
  if (SameNoCase(item->GetCaption(), L"Description") && HasDescription(current)) {
    text = GetBoundView()->GetObjectDescription(current);
  } else {
    Qz_Variant v;
    // A failed read leaves the row's present text. The page flag kept in the item data decides
    // whether the tab or its current page is asked.
    if (!ReadValue(current, item->GetCaption(), NxdGridItemPage(item), v)) return;
    text = v.ToString();
  }
  ShowValue(item, text);
}

// A text that cannot be read or is empty is replaced by "True" or "False", so the row never shows
// a blank choice.
void CBarProperty::SetBoolTexts(CXTPPropertyGridItemBool* item, Qz_NxdCompItem* object)
{
  Qz_Variant t, f;
  Qz_WString trueText, falseText;
  if (ReadValue(object, L"TrueValue", 0, t)) trueText = t.ToString();
  if (ReadValue(object, L"FalseValue", 0, f)) falseText = f.ToString();
  if (trueText.IsEmpty()) trueText = L"True";
  if (falseText.IsEmpty()) falseText = L"False";
  item->SetTrueFalseText(trueText, falseText);
}

// Shows a property text in the way the item's class needs. The classes with a special display are
// tested first, then rows with a list of choices, then plain text.
void CBarProperty::ShowValue(CXTPPropertyGridItem* item, const Qz_WString& text)
{
  int type = NxdGridItemType(item);
  if (auto* font = DYNAMIC_DOWNCAST(CPropertyGridItemFont, item)) {
    Qz_FontInfo info;
    // An empty text, "Default,-1" and a text SetStr cannot read all show as a blank font. SetStr
    // runs last, so info is filled whenever the other branch is taken.
    if (text.IsEmpty() || text.CompareNoCase(L"Default,-1") == 0 || !info.SetStr(text)) {
      font->SetValue(CString());
    } else {
      LOGFONTW lf;
      FontInfoToLogFont(info, &lf);
      font->SetFont(lf);
    }
  } else if (auto* colour = DYNAMIC_DOWNCAST(CPropertyGridItemColorCombo, item)) {
    // The colour choices are made again before the current colour is set.
    m_grid.MakeColorCombo(colour->GetConstraints(), Global());
    colour->SetCurrentColor(GetColorValue(text, 0, Global()));
  } else if (auto* b = DYNAMIC_DOWNCAST(CXTPPropertyGridItemBool, item)) {
    if (SameNoCase(item->GetCaption(), L"Value")) {
      SetBoolTexts(b, m_grid.m_pCurrent);
      Qz_Variant t;
      Qz_WString trueText = ReadValue(m_grid.m_pCurrent, L"TrueValue", 0, t) ? t.ToString() : Qz_WString();
      if (trueText.IsEmpty()) trueText = L"True";
      // For Value a nonzero number is true, and so is the object's true text in any case: with a
      // TrueValue of "Y", both "1" and "y" give true.
      b->SetBool(text.ToInteger() != 0 || text.CompareNoCase(trueText) == 0);
    } else if (!text.IsEmpty() && ((text[0] >= L'0' && text[0] <= L'9') || text[0] == L'-')) {
      // A text that starts with a digit or a minus is taken as a number: "-1" shows true and "0"
      // false. A word such as "True" goes to the item as text.
      b->SetBool(text.ToInteger() != 0);
    } else {
      b->SetValue(CString((const wchar_t*)text));
    }
  } else if (item->GetConstraints()->GetCount() > 0 || SameNoCase(item->GetCaption(), L"DataObject")) {
    CXTPPropertyGridItemConstraints* list = item->GetConstraints();
    if (SameNoCase(item->GetCaption(), L"DataObject"))
      m_grid.MakeDataObjectCombo(list, ObjectOfItems(m_grid.m_pCurrent, 0), Global());
    // A text found in the list is shown in the list's own spelling and marked as current; any
    // other text is shown as it is. The DataObject list has to be rebuilt before this lookup.
    int at = list->FindConstraint(text, FALSE);
    if (at >= 0) {
      list->SetCurrent(at);
      item->SetValue(list->GetAt(at)->GetName());
    } else {
      item->SetValue(CString((const wchar_t*)text));
    }
  } else if (type == QZ_VT_TEXT) {
    item->SetValue(PropertyTextEscape(CString((const wchar_t*)text)));
  } else {
    item->SetValue(CString((const wchar_t*)text));
  }
  // The editor of the selected row holds a text of its own and would go on showing the old value.
  if (item->IsSelected()) m_grid.GetGridView().SyncEditor(item);
}

// Reads only the six position rows again, which is less work than RefreshValues. Rows the object
// does not have are passed over.
void CBarProperty::RefreshPositionValues()
{
  if (m_nMode == NXD_PROPBAR_EVENTS || !m_grid.m_pCurrent) return;
  static const wchar_t* const names[] = {L"Left", L"Right", L"Top", L"Bottom", L"Width", L"Height"};
  m_bUpdating = TRUE;
  for (const wchar_t* name : names)
    if (CXTPPropertyGridItem* item = FindItemByCaption(name)) RefreshItemValue(item, 0);
  m_bUpdating = FALSE;
  m_grid.Invalidate();
}

// Rebuilds the choices of the style rows directly under the headings; the values of the rows are
// not read again.
void CBarProperty::RefreshStyleCombos()
{
  if (m_nMode == NXD_PROPBAR_EVENTS || !m_grid.m_hWnd) return;
  CTkPropertyGridItems* cats = m_grid.GetCategories();
  for (int c = 0; c < cats->GetCount(); ++c) {
    CTkPropertyGridItems* items = cats->GetAt(c)->GetChildren();
    for (int i = 0; i < items->GetCount(); ++i)
      if (NxdGridItemType(items->GetAt(i)) == QZ_VT_STYLE)
        m_grid.MakeStyleCombo(items->GetAt(i)->GetConstraints(), Global());
  }
}

// Null while a global view is bound, whereas Global below works with either kind of view.
Qz_AppGroup* CBarProperty::Group() const { return m_pFormView ? m_pFormView->GetAppGroup() : nullptr; }
Qz_PlatformGlobal* CBarProperty::Global() const
{
  INxdPropertyBarHost* view = GetBoundView();
  return view ? view->GetRuntimeGlobal() : nullptr;
}
int CBarProperty::Kind() const { return m_grid.m_pCurrent ? m_grid.m_pCurrent->Kind : 0; }

// ---------------------------------------------------------------------------
// View Source and the keyboard

void CBarProperty::OnViewSource()
{
  // Only a form view has a source page to search.
  if (!m_pFormView) return;
  int at = m_selector.GetCurSel();
  if (at >= 0) FindIdInSource((Qz_NxdCompItem*)m_selector.GetItemDataPtr(at), 0);
}

// Finds the parent first and searches on from there, so that an equal Id earlier in the source is
// passed over. For btn1 in div1, with div1 found at 120, the search for Id="btn1" starts at 120.
// If the parent is not found, the search starts at from.
int CBarProperty::FindIdInSource(Qz_NxdCompItem* item, int from)
{
  if (!item || !m_pFormView) return -1;
  int start = item->Parent ? FindIdInSource(item->Parent, from) : -1;
  Qz_WString text;
  text.Format(L"Id=\"%s\"", (const wchar_t*)item->GetName());
  return m_pFormView->FindInSourcePage(text, start >= 0 ? start : from);
}

// Handles the bar's own keys before the dialog sees them. TRUE means the key is used up; FALSE
// lets it go on to the focused control.
BOOL CBarProperty::PreTranslateMessage(MSG* msg)
{
  if (msg->message == WM_KEYDOWN) {
    HWND focus = ::GetFocus();
    bool inBar = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    bool dropped = m_selector.m_hWnd && m_selector.GetDroppedState();
    bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Tab in the selector or its edit part moves to the grid, instead of the next control in the
    // dialog's order.
    if (inBar && msg->wParam == VK_TAB && (focus == m_selector.m_hWnd || ::IsChild(m_selector.m_hWnd, focus))) {
      m_grid.GetGridView().SetFocus();
      return TRUE;
    }
    if (inBar && msg->wParam == VK_RETURN) {
      // While the list is open, Enter belongs to the combo box, which takes the marked entry with
      // it.
      if (dropped) return FALSE;
      if (focus == m_grid.GetGridView().m_hWnd) {
        if (CXTPPropertyGridItem* item = m_grid.GetSelectedItem()) m_grid.GetGridView().SelectItem(item, FALSE);
        return TRUE;
      }
      // Enter in the open row editor goes through, so the editor can finish the edit.
      if (m_grid.GetGridView().GetActiveEdit() && focus == m_grid.GetGridView().GetActiveEdit()->m_hWnd)
        return FALSE;
      // Other uses of Enter in the bar end here, so the dialog does not turn them into a press of
      // its default button.
      return TRUE;
    }
    // Escape closes an open list; otherwise it gives the focus back to the active document window.
    // It is used up in both the found and the not found case, so the dialog gets no cancel
    // command.
    if (inBar && msg->wParam == VK_ESCAPE) {
      if (dropped) return FALSE;
      if (CWnd* main = AfxGetMainWnd())
        if (CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, main))
          if (CFrameWnd* child = frame->GetActiveFrame())
            if (child != frame) child->SetFocus();
      return TRUE;
    }
    if (inBar && ctrl && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT)) {
      // Both tables are indexed by the present mode, so their order depends on the values of the
      // mode constants, which must stay 0 to 2. Ctrl+Page Up and Ctrl+Page Down go round the three
      // modes in opposite directions.
      static const int up[] = {NXD_PROPBAR_EVENTS, NXD_PROPBAR_SORTED, NXD_PROPBAR_CATEGORIZED};
      static const int down[] = {NXD_PROPBAR_CATEGORIZED, NXD_PROPBAR_EVENTS, NXD_PROPBAR_SORTED};
      int next = (msg->wParam == VK_PRIOR ? up : down)[m_nMode];
      if (next == NXD_PROPBAR_SORTED) OnSortedMode();
      else if (next == NXD_PROPBAR_CATEGORIZED) OnCategorizedMode();
      else OnEventMode();
      return TRUE;
    }
  }
  // The keys are translated for the main window, so their commands arrive there and not in this
  // dialog.
  if (m_hAccel && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
    if (CWnd* main = AfxGetMainWnd())
      if (::TranslateAcceleratorW(main->m_hWnd, m_hAccel, msg)) return TRUE;
  return CXTResizeDialog::PreTranslateMessage(msg);
}
