/*
 * Shows the rows of QzGridPaneModel as items of the property grid and turns grid notifications
 * into changes of the selection. ShowProperties rebuilds the items when the model made new rows
 * and otherwise updates their values. A notification finds its property through the item's
 * caption, goes through the model to the target, and the item is then brought in line with the
 * result. m_bReady is 0 while items are filled or refreshed, so that the grid's own notifications
 * are not taken for user edits. The item data holds the property type in the high word and the
 * expression flag in the low word.
 */
#include "QzGridCtsePaneView.h"

#include "QzGridCtseChoiceDlg.h"

#include <qz/QzScriptLib.h>
#include <qz/QzValue.h>

namespace {
// ShowItemValue casts an item with one of these names to the colour item class without checking
// its type, so a name belongs here only if its row is a colour row.
const wchar_t* const kColorNames[] = {L"BkColor", L"BkColor2", L"Color", L"ExpandColor"};
const wchar_t* const kFontNames[] = {L"ExpandFont", L"Font", L"editfont"};

template <size_t N>
int NameIn(const wchar_t* const (&names)[N], const wchar_t* name)
{
    for (const wchar_t* n : names)
        if (qz_stricmp2W(n, name) == 0) return 1;
    return 0;
}

const int kNotifySelected = 2, kNotifyChanged = 3, kNotifyButton = 5, kNotifyDoubleClick = 15;
}  // namespace

QzGridCtsePaneView::QzGridCtsePaneView(CPropertyGrid& grid, Qz_Component* component, Qz_AppGroup* group,
                                       Qz_PlatformGlobal* global)
    : m_grid(grid), m_model(global), m_component(component), m_group(group), m_global(global)
{
}

// Captions are compared without their suffix, so an item is found whether it shows " (e)" or "
// (E)" at the moment.
CXTPPropertyGridItem* QzGridCtsePaneView::FindItem(const wchar_t* name) const
{
    if (!m_category) return nullptr;
    CTkPropertyGridItems* items = m_category->GetChildren();
    for (int i = 0; i < items->GetCount(); ++i) {
        CXTPPropertyGridItem* item = items->GetAt(i);
        if (PropertyNameOfCaption(item->GetCaption()).CompareNoCase(name) == 0) return item;
    }
    return nullptr;
}

void QzGridCtsePaneView::ShowProperties(QzGridPaneTarget& target, int band)
{
    // A 0 means the band is unchanged, so the items, and with them the user's place in the list,
    // can stay.
    if (!m_model.Show(target, band)) {
        RefreshValues(target);
        return;
    }
    FillItems();
}

void QzGridCtsePaneView::FillItems()
{
    m_bReady = 0;
    m_grid.RemoveAllItems();
    // RemoveAllItems takes the category away too, so the old pointer must not be used again; it
    // stays null when the band has no table.
    m_category = nullptr;
    if (m_model.GetTable()) {
        m_category = m_grid.AddCategory(CString(m_model.GetCategory()), 1);
        for (const QzGridPaneRow& r : m_model.GetRows()) {
            // This lives for one pass of the loop, so the pointer to it is good only during the
            // AddProp call.
            Qz_Variant fallback((int)r.defaultColor);
            Qz_Variant* defaultColor = r.row->type == PVT_COLOR ? &fallback : nullptr;
            CXTPPropertyGridItem* item =
                m_grid.AddProp((QZ_VARTYPE)r.row->type, r.caption, r.row->description,
                               Qz_Variant(r.isExpr ? L"" : (const wchar_t*)r.value), m_category, r.row->expr,
                               r.choices, m_component, m_group, m_global, defaultColor);
            // An expression was passed to AddProp as an empty value, so its text is set here,
            // after the item exists.
            if (item && r.isExpr) item->SetValue(CString((const wchar_t*)r.value));
        }
    }
    m_bReady = 1;
    m_grid.Invalidate();
}

void QzGridCtsePaneView::RefreshValues(const QzGridPaneTarget& target)
{
    if (!m_category || !m_category->HasChildren()) return;
    m_bReady = 0;
    // The rows supply the names, but the values are read from the target; the model's own rows are
    // not changed here.
    for (const QzGridPaneRow& r : m_model.GetRows())
        if (CXTPPropertyGridItem* item = FindItem(r.row->name)) {
            Qz_WString value = target.GetSelectionProperty(m_model.GetBand(), r.row->name);
            ShowItemValue(item, value);
        }
    m_bReady = 1;
    m_grid.Invalidate();
}

void QzGridCtsePaneView::SetCaption(CXTPPropertyGridItem* item, const QzGridPaneRow* row)
{
    if (row && row->row->expr) item->SetCaption(row->caption);
}

// Changes the item alone and sets nothing on the target. Colour and font items need their own ways
// in, and the other items take the text directly.
void QzGridCtsePaneView::ShowItemValue(CXTPPropertyGridItem* item, const Qz_WString& value)
{
    const Qz_WString name = PropertyNameOfCaption(item->GetCaption());
    if (NameIn(kColorNames, name)) {
        ((CPropertyGridItemColorCombo*)item)->SetCurrentColor(GetColorValue(value, 1, m_global), CString());
        // The colour call above cannot show an expression's text, so it is put in afterwards.
        if (StartsWithExpr(value)) {
            CString text((const wchar_t*)value);
            item->OnAfterEdit(text);
        }
    } else if (NameIn(kFontNames, name)) {
        CString text((const wchar_t*)value);
        item->OnAfterEdit(text);
    } else {
        item->SetValue(CString((const wchar_t*)value));
        CXTPPropertyGridItemConstraints* list = item->GetConstraints();
        // An empty value is shown as the choice it stands for: Align shows "default", while
        // scrollbar has no such entry and falls back to "none".
        if (value.IsEmpty() && list->GetCount() > 0 && item->GetConstraintEdit()) {
            int at = list->FindConstraint(L"default");
            if (at < 0) at = list->FindConstraint(L"none");
            if (at >= 0) {
                list->SetCurrent(at);
                item->SetValue(list->GetAt(at)->GetName());
            }
        }
    }
    if (LOWORD(item->GetItemData())) {
        // The suffix is added to the bare name, so repeated calls do not pile up suffixes.
        Qz_WString caption(name);
        caption += StartsWithExpr(value) ? L" (E)" : L" (e)";
        item->SetCaption(caption);
    }
}

Qz_WString QzGridCtsePaneView::ItemValue(CXTPPropertyGridItem* item, DWORD& color) const
{
    color = (DWORD)-1;
    // The type in the high word guards the cast. Other items leave the colour at -1, which the
    // model ignores for them.
    if (HIWORD(item->GetItemData()) == PVT_COLOR) color = ((CPropertyGridItemColorCombo*)item)->GetCurrentColor();
    return Qz_WString((const wchar_t*)item->GetValue());
}

LRESULT QzGridCtsePaneView::OnPropertyGridNotify(QzGridPaneTarget& target, WPARAM code, CXTPPropertyGridItem* item)
{
    if (!item || !m_bReady) return 0;
    const Qz_WString name = PropertyNameOfCaption(item->GetCaption());
    if (code == kNotifySelected) {
        const int type = HIWORD(item->GetItemData());
        // The list is filled when the item is selected, because the dataset it depends on may have
        // changed since the items were made.
        if (type == PVT_DATASET_COLUMN || type == PVT_COMBO_COLUMN) FillColumnChoices(type, item);
    } else if (code == kNotifyChanged) {
        DWORD color;
        const Qz_WString value = ItemValue(item, color);
        if (m_model.ApplyItemValue(target, item->GetCaption(), value, color)) {
            // The model has just rebuilt this row, so its caption already fits the new value:
            // typing "expr:a" turns " (e)" into " (E)".
            SetCaption(item, m_model.FindRow(name));
        } else if (name.CompareNoCase(L"Width") == 0) {
            // The refused text is still in the item, so the values are shown again from the
            // selection.
            RefreshValues(target);
        }
        m_grid.Invalidate();
    } else if (code == kNotifyButton) {
        // These two properties are edited as a bare expression, hence 0; a double click passes 1,
        // and the value is then stored with "expr:" in front.
        if (name.CompareNoCase(L"Expr") == 0 || name.CompareNoCase(L"SubSumExpr") == 0) EditExpression(target, item, 0);
    } else if (code == kNotifyDoubleClick) {
        const QzGridPaneRow* row = m_model.FindRow(name);
        if (row && row->row->expr) {
            EditExpression(target, item, 1);
            item->Select();
        }
    }
    return 0;
}

// Returns 1 once the editor is confirmed and 0 when it is cancelled, in which case neither item
// nor selection changes.
int QzGridCtsePaneView::EditExpression(QzGridPaneTarget& target, CXTPPropertyGridItem* item, int prefixed)
{
    if (!item) return 0;
    const Qz_WString name = PropertyNameOfCaption(item->GetCaption());
    const Qz_WString value = target.GetSelectionProperty(m_model.GetBand(), name);
    QzStringEditDlg dlg(&m_grid);
    dlg.m_strText = (const wchar_t*)QzGridPaneModel::ExpressionEditText(value, prefixed);
    // Without this, OK on an untouched text would count as Cancel and the value would not be set.
    dlg.m_bAcceptUnchanged = 1;
    if (dlg.DoModal() != IDOK) return 0;
    const Qz_WString newValue = QzGridPaneModel::ExpressionEditValue(name, dlg.m_strText, prefixed);
    // This may change the item's caption, which does no harm to the next call because the model
    // cuts the suffix off.
    ShowItemValue(item, newValue);
    m_model.ApplyExpression(target, item->GetCaption(), dlg.m_strText, prefixed);
    return 1;
}

void QzGridCtsePaneView::FillColumnChoices(int type, CXTPPropertyGridItem* item)
{
    if (!item || !m_columns) return;
    // The value is kept aside while the list is replaced and put back at the end, even if the new
    // list does not contain it.
    const CString value = item->GetValue();
    CXTPPropertyGridItemConstraints* list = item->GetConstraints();
    list->RemoveAll();
    const std::vector<Qz_WString> choices = m_model.ColumnChoices(type, *m_columns);
    for (size_t i = 0; i < choices.size(); ++i) m_grid.AddConstraint(item, CString((const wchar_t*)choices[i]), (DWORD)i);
    item->SetValue(value);
}

// Handles Ctrl+A for an edit control inside the pane. Returns 1 when the text was selected, and 0
// for any message that the caller should go on with.
int QzGridPaneSelectAll(HWND pane, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || msg.wParam != 'A' || !pane) return 0;
    // A negative state means the key is down. Alt is ruled out because AltGr reports as Ctrl and
    // Alt together.
    if (::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_MENU) < 0) return 0;
    HWND focus = ::GetFocus();
    // A longer class name is cut to 15 characters, which still cannot equal "Edit".
    wchar_t cls[16] = {};
    if (!focus || msg.hwnd != focus || !::IsChild(pane, focus) || !::GetClassNameW(focus, cls, 16) ||
        _wcsicmp(cls, L"Edit") != 0)
        return 0;
    ::SendMessageW(focus, EM_SETSEL, 0, -1);
    return 1;
}
