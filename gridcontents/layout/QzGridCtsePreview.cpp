/*
 * Turns a grid cell into what it shows: text, a number, alignment, display type, font or colour.
 * Cell content is read from record 0 of the dataset the caller passes, while the appearance
 * methods evaluate against the dataset from GetBindDataset, those that take a cell at the cell's
 * own row. Expressions go through Evaluate, which shares one evaluation context across calls.
 * QzGridComponentPreviewForm supplies the script, the datasets and the bound name from the
 * component's container, and yields null or 0 when a link in that chain is absent.
 */
#include "QzGridCtsePreview.h"

#include "QzGridCtseForm.h"

#include <qz/QzPlatform.h>
#include <qz/QzValue.h>

namespace {
const int kDisplayDate = 20, kDisplayExprCode = 128, kNormal = 16;

// The content kind a cell shows: the recorded one, else guessed from what
// it holds.
int ContentKind(const Qz_GridCell& cell)
{
    // A recorded kind wins over the guess. Otherwise the order of the tests decides: a cell of
    // kind 0 with both a column id and a text counts as a column.
    if (cell.kind == QZ_GRIDCONTENT_TEXT || cell.kind == QZ_GRIDCONTENT_EXPR || cell.kind == QZ_GRIDCONTENT_COLUMN)
        return cell.kind;
    if (!cell.Value(QZ_GP_EXPR).text.IsEmpty()) return QZ_GRIDCONTENT_EXPR;
    if (!cell.Value(QZ_GP_COLID).text.IsEmpty()) return QZ_GRIDCONTENT_COLUMN;
    if (!cell.Value(QZ_GP_TEXT).text.IsEmpty()) return QZ_GRIDCONTENT_TEXT;
    return 0;
}
}  // namespace

Qz_Dataset* QzGridCtsePreview::GetBindDataset()
{
    // A failed lookup leaves m_bound null, so the next call tries again.
    if (m_bound || !m_form) return m_bound;
    Qz_WString name;
    if (!m_form->GetBindDatasetName(name)) return nullptr;
    m_bound = m_form->FindDataset(name);
    return m_bound;
}

int QzGridCtsePreview::Evaluate(Qz_Dataset* ds, int row, const wchar_t* expr, Qz_Variant& out)
{
    // The context is a member reused by every evaluation, so script, dataset and row are all set
    // again before each run; otherwise an expression would see those of the previous call.
    m_ctx.SetScript(m_form ? m_form->GetScript() : nullptr);
    m_ctx.SetDefaultDataset(ds);
    m_ctx.SetRowPosition(row, row, 0, -1);
    Qz_Expr e;
    e.SetExpr(expr);
    return e.ExecExpr(&m_ctx, out) >= 0;
}

int QzGridCtsePreview::ReadValue(Qz_Dataset* ds, const Qz_GridCell& cell, int kind, Qz_Variant& out)
{
    if (kind == QZ_GRIDCONTENT_EXPR) return Evaluate(ds, 0, cell.Value(QZ_GP_EXPR).text, out);
    if (kind == QZ_GRIDCONTENT_COLUMN) {
        // Without a dataset this still reports 1 and leaves out as the caller passed it, so
        // callers must test the value for empty or null as well as the result.
        if (ds) ds->GetColumn(0, cell.Value(QZ_GP_COLID).text, out, -1);
        return 1;
    }
    return 0;
}

Qz_WString QzGridCtsePreview::MaskOf(Qz_Dataset* ds, const Qz_GridCell& cell)
{
    const Qz_GridValue& mask = cell.Value(QZ_GP_MASK);
    if (!mask.isExpr) return mask.text;
    Qz_Variant v;
    // A mask expression that fails gives an empty mask, which Format treats as no mask.
    return Evaluate(ds, 0, mask.text, v) ? v.ToString() : Qz_WString();
}

Qz_WString QzGridCtsePreview::Format(Qz_Dataset* ds, const Qz_GridCell& cell, const Qz_Variant& v, int& empty)
{
    const Qz_WString mask = MaskOf(ds, cell);
    if (v.IsEmpty() || v.IsNull()) {
        // The flag is only ever raised here, never lowered, so the caller must set it to 0 first.
        empty = 1;
        return Qz_WString();
    }
    if (v.GetType() == QZ_VT_DATE) return v.ToDateTime().ToString(mask.IsEmpty() ? L"d" : (const wchar_t*)mask);
    if (v.GetType() == QZ_VT_STRING) {
        const Qz_WString text = v.ToString();
        if (text.IsEmpty()) {
            empty = 1;
            return text;
        }
        // A string is shown as a date only when the display type is a literal 20; a display type
        // given by an expression is not evaluated here, and the string takes the plain mask path.
        if (cell.Value(QZ_GP_DISPLAY).num == kDisplayDate && !cell.Value(QZ_GP_DISPLAY).isExpr)
            return v.ToDateTime().ToString(mask.IsEmpty() ? L"d" : (const wchar_t*)mask);
        if (mask.IsEmpty()) return text;
        Qz_WString masked;
        masked.MaskStr(text, mask);
        return masked;
    }
    return v.ToString();
}

Qz_WString QzGridCtsePreview::GetCellDisplayText(Qz_Dataset* ds, const Qz_GridCell* cell, int& empty)
{
    empty = 0;
    if (!cell) return Qz_WString();
    int kind = ContentKind(*cell);
    // An expression overrides even a recorded kind: a cell recorded as text that also holds an
    // expression shows the expression's result. GetCellNumber and GetCellInteger go by the
    // recorded kind alone.
    if (!cell->Value(QZ_GP_EXPR).text.IsEmpty()) kind = QZ_GRIDCONTENT_EXPR;
    if (kind == QZ_GRIDCONTENT_TEXT) return cell->Value(QZ_GP_TEXT).text;
    Qz_Variant v;
    if (kind != QZ_GRIDCONTENT_EXPR && kind != QZ_GRIDCONTENT_COLUMN) {
        empty = 1;
        return Qz_WString();
    }
    ReadValue(ds, *cell, kind, v);
    return Format(ds, *cell, v, empty);
}

double QzGridCtsePreview::GetCellNumber(Qz_Dataset* ds, const Qz_GridCell* cell, int& empty)
{
    // Starts as empty and is cleared only once a value is found, so a caller can tell a missing
    // value from a real zero: the text "0" gives 0 with empty 0, a blank text gives 0 with empty
    // 1.
    empty = 1;
    if (!cell) return 0;
    Qz_Variant v;
    if (cell->kind == QZ_GRIDCONTENT_TEXT) {
        const Qz_WString& text = cell->Value(QZ_GP_TEXT).text;
        if (text.IsEmpty()) return 0;
        empty = 0;
        return text.ToDouble();
    }
    if (!ReadValue(ds, *cell, cell->kind, v) || v.IsEmpty() || v.IsNull() ||
        (v.GetType() == QZ_VT_STRING && v.ToString().IsEmpty()))
        return 0;
    empty = 0;
    return v.ToDouble();
}

int QzGridCtsePreview::GetCellInteger(Qz_Dataset* ds, const Qz_GridCell* cell)
{
    if (!cell) return 0;
    if (cell->kind == QZ_GRIDCONTENT_TEXT) return cell->Value(QZ_GP_TEXT).text.ToInteger();
    Qz_Variant v;
    if (!ReadValue(ds, *cell, cell->kind, v) || v.IsEmpty() || v.IsNull()) return 0;
    return v.ToInteger();
}

Qz_WString QzGridCtsePreview::GetComboDisplayText(Qz_Dataset* ds, const Qz_GridCell* cell)
{
    if (!cell || !ds) return Qz_WString();
    Qz_Variant v;
    ds->GetColumn(0, cell->Value(QZ_GP_COLID).text, v, -1);
    if (v.IsEmpty() || v.IsNull() || v.ToString().IsEmpty()) return Qz_WString();
    const Qz_WString& codeCol = cell->Value(QZ_GP_COMBOCOL).text;
    const Qz_WString& textCol = cell->Value(QZ_GP_COMBOTEXT).text;
    // Without both lookup columns there is nothing to translate with, so the raw code is shown.
    // Once both are named, a missing dataset or an unmatched code gives an empty text instead.
    if (codeCol.IsEmpty() || textCol.IsEmpty()) return v.ToString();
    Qz_Dataset* combo = m_form ? m_form->FindDataset(cell->Value(QZ_GP_COMBODATASET).text) : nullptr;
    if (!combo) return Qz_WString();
    // The code is looked up in its string form, whatever type the column value had.
    const Qz_Variant code(v.ToString());
    const Qz_Variant* found = combo->LookupDataText(codeCol, code, textCol);
    return found ? found->ToString() : Qz_WString();
}

int QzGridCtsePreview::EvalColorExpr(int band, const wchar_t* expr)
{
    // Bands 0 to 3 and -2 are accepted; -1 or 4, for example, gives no colour.
    if ((band < 0 || band > 3) && band != -2) return -1;
    if (!m_form || !m_form->GetScript()) return -1;
    Qz_Variant v;
    if (!Evaluate(GetBindDataset(), 0, expr, v) || v.IsEmpty() || v.IsNull()) return -1;
    // A numeric result is taken as the colour value itself; other types are parsed as colour text.
    if (v.GetType() == QZ_VT_INT || v.GetType() == QZ_VT_DOUBLE) return v.ToInteger();
    return (int)GetColorValue(v.ToString(), 0, nullptr);
}

int QzGridCtsePreview::EvalAlign(const Qz_GridCell* cell)
{
    if (!cell) return 0;
    const Qz_GridValue& a = cell->Value(QZ_GP_ALIGN);
    // Only the expression code leads to an evaluation; any other number is the alignment itself. A
    // failed or empty result gives -1, and an unrecognised word hands the expression code back.
    if (a.num != QZ_GRID_EXPR_CODE) return a.num;
    Qz_Variant v;
    if (!Evaluate(GetBindDataset(), cell->row, a.text, v)) return -1;
    const Qz_WString t = v.ToString();
    if (t.IsEmpty()) return -1;
    if (t.CompareNoCase(L"left") == 0) return 1;
    if (t.CompareNoCase(L"right") == 0) return 3;
    if (t.CompareNoCase(L"center") == 0) return 2;
    return QZ_GRID_EXPR_CODE;
}

int QzGridCtsePreview::EvalVAlign(const Qz_GridCell* cell)
{
    if (!cell) return 0;
    const Qz_GridValue& a = cell->Value(QZ_GP_VALIGN);
    if (a.num != QZ_GRID_EXPR_CODE) return a.num;
    Qz_Variant v;
    if (!Evaluate(GetBindDataset(), cell->row, a.text, v)) return -1;
    const Qz_WString t = v.ToString();
    if (t.IsEmpty()) return -1;
    if (t.CompareNoCase(L"Top") == 0) return 1;
    if (t.CompareNoCase(L"Bottom") == 0) return 2;
    // Unlike EvalAlign, any other non-empty word falls to 3 instead of returning the expression
    // code.
    return 3;
}

int QzGridCtsePreview::EvalDisplayType(const Qz_GridCell* cell)
{
    if (!cell) return 18;
    const Qz_GridValue& d = cell->Value(QZ_GP_DISPLAY);
    if (d.num != kDisplayExprCode) return d.num;
    Qz_Variant v;
    if (!Evaluate(GetBindDataset(), cell->row, d.text, v)) return kNormal;
    const int code = ParseDisplayType(v.ToString());
    // Text that does not parse to a positive code falls back to 16, as a failed evaluation does.
    return code > 0 ? code : kNormal;
}

int QzGridCtsePreview::EvalFont(const Qz_GridCell* cell, Qz_FontInfo& font)
{
    if (!cell || !cell->Value(QZ_GP_FONT).isExpr) return 0;
    Qz_Variant v;
    if (!Evaluate(GetBindDataset(), cell->row, cell->Value(QZ_GP_FONT).text, v)) return 0;
    const Qz_WString text = v.ToString();
    if (text.IsEmpty()) return 0;
    // The font is touched only from here on, so the caller's value survives each return of 0. The
    // base font comes last because it completes what the text has set.
    font.Clear();
    font.SetStr(text);
    font.ChangeSettedValue(m_baseFont);
    return 1;
}

int QzGridCtsePreview::GetDomainText(const Qz_GridCell* cell, Qz_WString& text) const
{
    if (!cell || !m_domains || cell->Value(QZ_GP_DOMAINID).text.IsEmpty()) return 0;
    const Qz_DomainElement* e = m_domains->FindPath(cell->Value(QZ_GP_DOMAINID).text);
    if (!e) return 0;
    text = e->GetText();
    return 1;
}

Qz_Container* QzGridComponentPreviewForm::Form() const { return m_component ? m_component->GetContainer() : nullptr; }

Qz_Script* QzGridComponentPreviewForm::GetScript()
{
    Qz_Container* form = Form();
    return form ? form->GetScript() : nullptr;
}

Qz_Dataset* QzGridComponentPreviewForm::FindDataset(const wchar_t* name)
{
    Qz_Container* form = Form();
    if (!form || !name || !*name) return nullptr;
    Qz_ExprDataset* ds = form->GetDataset(name);
    return ds ? ds->GetDataset() : nullptr;
}

int QzGridComponentPreviewForm::GetBindDatasetName(Qz_WString& name)
{
    Qz_ExprObject* component = dynamic_cast<Qz_ExprObject*>(m_component);
    Qz_Variant value;
    // GetProperty signals success with 0, the reverse of this method's own result. The cast of a
    // null component gives null, so that case ends here too.
    if (!component || component->GetProperty(L"BindDataset", nullptr, value) != 0) return 0;
    name = value.ToString();
    return 1;
}
