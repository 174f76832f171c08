// One format as grid contents XML: the reader, the cell and column writers
// with their "written when" rules, and the sub-cell reader.
#include "QzGridCtseForm.h"
#include "QzGridCtseProps.h"

#include <qz/QzValue.h>

#include <algorithm>
#include <iterator>

namespace {
const wchar_t* const kBandTags[] = {L"head", L"body", L"summary"};

int IsElement(const Qz_DOMElement& e)
{
    const int t = e.GetType();
    return t == QZ_NODE_ELEMENT || t == QZ_NODE_EMPTY || t == QZ_NODE_TEXTONLY || t == QZ_NODE_CDATAONLY;
}

Qz_WString Prop(const Qz_GridCell& c, const wchar_t* name)
{
    Qz_WString text;
    QzGridCellProps::Get(c, name, text);
    return text;
}

Qz_WString Expr(const Qz_GridValue& v) { return Qz_WString(L"expr:") + v.text; }

int ExprWithText(const Qz_GridValue& v) { return v.isExpr && !v.text.IsEmpty(); }

int NamedFont(const Qz_GridValue& v)
{
    if (v.isExpr) return 0;
    Qz_FontInfo font;
    font.SetStr(v.text);
    return !font.IsDefault() && !font.GetFace().IsEmpty();
}

int ColorSet(const Qz_GridValue& v) { return v.isExpr || v.num != -1; }

int SameColor(const Qz_GridValue& a, const Qz_GridValue& b)
{
    if (a.isExpr != b.isExpr) return 0;
    return a.isExpr ? a.text.CompareNoCase(b.text) == 0 : a.num == b.num;
}

// The cell writer's steps: each adds its attribute when its rule holds.
struct CellWriter {
  Qz_DOMElement& e;
  const Qz_GridCell& c;
  int band;

  const Qz_GridValue& V(int id) const { return c.Value(id); }
  void Put(const wchar_t* name, const wchar_t* value) { e.AddAttrItem(name, value); }
  void PutIf(bool when, const wchar_t* name, const wchar_t* value)
  {
      if (when) Put(name, value);
  }
  void PutText(const wchar_t* name, int id) { PutIf(!V(id).text.IsEmpty(), name, V(id).text); }
  void PutCode(const wchar_t* name, int id, const wchar_t* prop)
  {
      PutIf(V(id).isExpr || V(id).num != 0, name, Prop(c, prop));
  }
  void PutFont(const wchar_t* name, int id, bool emptyExprToo)
  {
      const Qz_GridValue& v = V(id);
      if ((emptyExprToo && v.isExpr) || ExprWithText(v)) Put(name, Expr(v));
      else if (NamedFont(v)) Put(name, v.text);
  }
  void PutTextOrExpr(const wchar_t* name, int id)
  {
      const Qz_GridValue& v = V(id);
      if (v.isExpr) Put(name, Expr(v));
      else PutText(name, id);
  }
  void PutTrue(const wchar_t* name, int id) { PutIf(V(id).num != 0, name, L"true"); }
  void PutFalse(const wchar_t* name, int id) { PutIf(V(id).num == 0, name, L"false"); }

  void Common()
  {
      Put(L"col", QzGridNumberText(c.col));
      PutIf(c.row > 0, L"row", QzGridNumberText(c.row));
      PutIf(c.colspan > 1, L"colspan", QzGridNumberText(c.colspan));
      PutIf(c.rowspan > 1, L"rowspan", QzGridNumberText(c.rowspan));
      PutFont(L"font", QZ_GP_FONT, false);
      PutFont(L"editfont", QZ_GP_EDITFONT, true);
      if (band != GB_SUBCELLS) {
          PutIf(ColorSet(V(QZ_GP_BKCOLOR)), L"bkcolor", Prop(c, L"bkcolor"));
          PutIf(ColorSet(V(QZ_GP_BKCOLOR2)) && !SameColor(V(QZ_GP_BKCOLOR2), V(QZ_GP_BKCOLOR)), L"bkcolor2",
                Prop(c, L"bkcolor2"));
      }
      // A cell that shows its text while it also holds an expression gets
      // its expression first: the reader takes what the cell shows from the
      // last of the two.
      const int textOverExpr = c.kind == QZ_GRIDCONTENT_TEXT && !V(QZ_GP_EXPR).text.IsEmpty();
      if (textOverExpr) PutText(L"expr", QZ_GP_EXPR);
      PutText(L"text", QZ_GP_TEXT);
      PutIf(ColorSet(V(QZ_GP_COLOR)), L"color", Prop(c, L"color"));
      if (!textOverExpr) PutText(L"expr", QZ_GP_EXPR);
      PutText(L"colid", QZ_GP_COLID);
      PutCode(L"align", QZ_GP_ALIGN, L"align");
      PutCode(L"Valign", QZ_GP_VALIGN, L"Valign");
      PutCode(L"SuppressAlign", QZ_GP_SUPPRESSALIGN, L"SuppressAlign");
      Put(L"display", Prop(c, L"display"));
      PutCode(L"wordwrap", QZ_GP_WORDWRAP, L"wordwrap");
      PutCode(L"celltype", QZ_GP_CELLTYPE, L"celltype");
      PutCode(L"scrollbar", QZ_GP_SCROLLBAR, L"scrollbar");
      const Qz_GridValue& display = V(QZ_GP_DISPLAY);
      PutIf(!display.isExpr && display.num == 19 && V(QZ_GP_EXPDEC).num != -1, L"expdec", QzGridNumberText(V(QZ_GP_EXPDEC).num));
      const Qz_GridValue& mask = V(QZ_GP_MASK);
      if (ExprWithText(mask)) Put(L"Mask", Expr(mask));
      else if (!mask.isExpr) PutText(L"Mask", QZ_GP_MASK);
  }

  void Further()
  {
      PutCode(L"cursor", QZ_GP_CURSOR, L"cursor");
      PutIf(band == GB_BODY && V(QZ_GP_IMEMODE).num != -1, L"imemode", Prop(c, L"imemode"));
      PutCode(L"edit", QZ_GP_EDIT, L"Edit");
      PutText(L"domainid", QZ_GP_DOMAINID);
      PutText(L"combodataset", QZ_GP_COMBODATASET);
      PutText(L"combocol", QZ_GP_COMBOCOL);
      PutText(L"combotext", QZ_GP_COMBOTEXT);
      PutText(L"combofilter", QZ_GP_COMBOFILTER);
      PutText(L"comboseltext", QZ_GP_COMBOSELTEXT);
      const Qz_GridValue& limit = V(QZ_GP_LIMIT);
      if (ExprWithText(limit)) Put(L"limit", Expr(limit));
      else if (!limit.isExpr && (limit.num > 0 || limit.num == -1)) Put(L"limit", QzGridNumberText(limit.num));
      const Qz_GridValue& limitDec = V(QZ_GP_LIMITDEC);
      if (ExprWithText(limitDec)) Put(L"LimitDec", Expr(limitDec));
      else if (!limitDec.isExpr && limitDec.num >= 0) Put(L"LimitDec", QzGridNumberText(limitDec.num));
      PutIf(V(QZ_GP_COMBOROWS).num != 5, L"combodisplayrowcnt", QzGridNumberText(V(QZ_GP_COMBOROWS).num));
      PutTrue(L"combodisplaynltext", QZ_GP_COMBONLTEXT);
      PutTrue(L"InputZeroTime", QZ_GP_INPUTZEROTIME);
      PutFalse(L"useime", QZ_GP_USEIME);
      PutTrue(L"multiline", QZ_GP_MULTILINE);
      PutIf(V(QZ_GP_CHECKLENGTH).text.CompareNoCase(L"Char") != 0, L"checklength", V(QZ_GP_CHECKLENGTH).text);
      PutIf(V(QZ_GP_SUPPRESS).num != 0, L"suppress", QzGridNumberText(V(QZ_GP_SUPPRESS).num));
      PutText(L"subsumtext", QZ_GP_SUBSUMTEXT);
      PutText(L"subsumexpr", QZ_GP_SUBSUMEXPR);
      PutTextOrExpr(L"bkimageid", QZ_GP_BKIMAGEID);
      PutFalse(L"button3d", QZ_GP_BUTTON3D);
      PutCode(L"bkimagealign", QZ_GP_BKIMAGEALIGN, L"bkimagealign");
      PutIf(V(QZ_GP_CLIPMODE).num == 2, L"ClipMode", L"IncludeSpace");
      PutCode(L"TrimType", QZ_GP_TRIMTYPE, L"TrimType");
      LayoutRtl();
      const int sizing = V(QZ_GP_AUTOSIZING).num;
      PutIf(sizing != 0, L"autosizing", sizing == 1 ? Qz_WString(L"none") : sizing == 2 ? Qz_WString(L"keep") : QzGridNumberText(sizing));
      PutTextOrExpr(L"expandchar", QZ_GP_EXPANDCHAR);
      PutTextOrExpr(L"expandimage", QZ_GP_EXPANDIMAGE);
      if (V(QZ_GP_EXPANDSHOW).isExpr) Put(L"expandshow", Expr(V(QZ_GP_EXPANDSHOW)));
      else PutTrue(L"expandshow", QZ_GP_EXPANDSHOW);
      PutFont(L"expandfont", QZ_GP_EXPANDFONT, false);
      PutIf(ColorSet(V(QZ_GP_EXPANDCOLOR)), L"expandcolor", Prop(c, L"expandcolor"));
      PutIf(V(QZ_GP_EXPANDSIZE).num != 16, L"expandsize", QzGridNumberText(V(QZ_GP_EXPANDSIZE).num));
      PutIf(V(QZ_GP_DISPLAYMASKCHAR).num != L'_', L"displaymaskchar", Prop(c, L"displaymaskchar"));
      const Qz_GridValue& filter = V(QZ_GP_REGEXPRFILTER);
      Put(L"RegExprFilter", ExprWithText(filter) ? Expr(filter) : filter.isExpr ? Qz_WString() : filter.text);
  }

  void LayoutRtl()
  {
      const Qz_GridValue& v = V(QZ_GP_LAYOUTRTL);
      if (v.isExpr) Put(L"layoutrtl", Expr(v));
      else if (v.num != 0) Put(L"layoutrtl", v.num >= 1 && v.num <= 3 ? Prop(c, L"layoutrtl") : Qz_WString(L"default"));
  }
};

// The sub-cell reader reads every attribute but these.
int SubCellSkips(const Qz_WString& name)
{
    for (const wchar_t* skipped : {L"bkcolor", L"bkcolor2", L"cursor", L"edit"})
        if (name.CompareNoCase(skipped) == 0) return 1;
    return 0;
}

Qz_GridAttrList AttrsOf(const Qz_DOMElement& e)
{
    Qz_GridAttrList attrs;
    Qz_DOMElement& element = const_cast<Qz_DOMElement&>(e);
    for (int a = 0; a < element.GetAttrCount(); ++a)
        if (const Qz_NamedStr* attr = element.GetAttrItem(a)) attrs.emplace_back(attr->GetName(), attr->GetValue());
    return attrs;
}

int IsComboColName(const Qz_WString& name)
{
    return name.CompareNoCase(L"combocol") == 0 || name.CompareNoCase(L"combodata") == 0;
}

void ReadSubCellAttr(Qz_GridCell& cell, const Qz_WString& name, const Qz_WString& value)
{
    if (SubCellSkips(name)) return;
    if (name.CompareNoCase(L"Mask") == 0 && value.GetLength() < 6) {
        cell.Value(QZ_GP_MASK) = Qz_GridValue();
        cell.Value(QZ_GP_MASK).text = value;
        return;
    }
    const int comboTextEmpty = cell.Value(QZ_GP_COMBOTEXT).text.IsEmpty();
    QzGridCellProps::Set(cell, name, value);
    if (IsComboColName(name) && comboTextEmpty) QzGridCellProps::Set(cell, L"ComboText", value);
}

// One attribute as the band reader sets it on a cell (the format's
// SetCellProperty, less the Width, which is the columns').
void ReadBandCellAttr(Qz_GridCell& cell, const Qz_WString& name, const Qz_WString& value)
{
    const int comboTextEmpty = cell.Value(QZ_GP_COMBOTEXT).text.IsEmpty();
    if (QzGridCellProps::Set(cell, name, value) && IsComboColName(name) && comboTextEmpty)
        QzGridCellProps::Set(cell, L"ComboText", value);
}

void ReadCellAttrs(Qz_GridCell& cell, const Qz_GridAttrList& attrs, int subCell)
{
    for (const auto& a : attrs) {
        if (subCell) ReadSubCellAttr(cell, a.first, a.second);
        else ReadBandCellAttr(cell, a.first, a.second);
    }
}

void ReadSubCellsXml(const Qz_DOMElement& e, Qz_GridCell& cell)
{
    cell.subCells.Clear();
    for (int i = 0; i < e.GetChildElementCount(); ++i) {
        const Qz_DOMElement* child = e.GetChildElement(i);
        Qz_GridCell sub;
        auto attrs = std::make_shared<const Qz_GridAttrList>(AttrsOf(*child));
        ReadCellAttrs(sub, *attrs, 1);
        sub.source = attrs;
        if (child->GetChildElementCount() > 0) {
            sub.kind = QZ_GRIDCONTENT_SUBCELLS;
            ReadSubCellsXml(*child, sub);
        }
        cell.subCells.Add(sub);
    }
}

// ---------------------------------------------------------------------------
// Keeping what was read: an attribute of the source element is written again
// as it was while the value that it reads to is still the record's; a
// changed value is written in the writer's form, a value gone back to what
// an absent attribute reads to is dropped, and a value that the source did
// not hold is added after the rest. Attributes the reader does not take are
// kept as they were. The result is used only when reading it gives the
// record as it is; otherwise the writer's own form is written.
// ---------------------------------------------------------------------------

const Qz_WString* Find(const Qz_GridAttrList& attrs, const wchar_t* name)
{
    for (const auto& a : attrs)
        if (a.first.CompareNoCase(name) == 0) return &a.second;
    return nullptr;
}

int Holds(const std::vector<const wchar_t*>& names, const wchar_t* name)
{
    for (const wchar_t* n : names)
        if (qz_stricmp2W(n, name) == 0) return 1;
    return 0;
}

// The property that an attribute sets for the cell's reader; null when the
// reader takes no value of the cell from it.
const wchar_t* CellAttrProperty(const Qz_WString& name, int subCell)
{
    if (subCell && SubCellSkips(name)) return nullptr;
    return QzGridCellProps::ValueName(name);
}

int SameCell(const Qz_GridCell& a, const Qz_GridCell& b, int subCell)
{
    if (a.col != b.col || a.row != b.row || a.colspan != b.colspan || a.rowspan != b.rowspan) return 0;
    if (b.kind != QZ_GRIDCONTENT_SUBCELLS && a.kind != b.kind) return 0;
    for (int id = 0; id < QZ_GP_COUNT; ++id) {
        const int skipped = id == QZ_GP_BKCOLOR || id == QZ_GP_BKCOLOR2 || id == QZ_GP_CURSOR || id == QZ_GP_EDIT;
        if (subCell && skipped) continue;
        const Qz_GridValue &x = a.Value(id), &y = b.Value(id);
        if (x.num != y.num || x.isExpr != y.isExpr || x.text.Compare(y.text) != 0) return 0;
    }
    return 1;
}

// The place of a position or span among the others in the writer's order
// (col, row, colspan, rowspan); -1 for any other attribute.
int GeometryRank(const Qz_WString& name)
{
    const wchar_t* const names[] = {L"col", L"row", L"colspan", L"rowspan"};
    for (int i = 0; i < 4; ++i)
        if (name.CompareNoCase(names[i]) == 0) return i;
    return -1;
}

// Where a position or span that the element did not hold goes in: the
// writer keeps a cell's geometry together at its front, so it follows the
// element's last position or span that the writer puts before it, or comes
// before the first that the writer puts after it (at the front when the
// element holds none).
size_t GeometryPlace(const Qz_GridAttrList& attrs, int rank)
{
    size_t after = 0, before = attrs.size();
    int found = 0;
    for (size_t i = 0; i < attrs.size(); ++i) {
        const int r = GeometryRank(attrs[i].first);
        if (r < 0) continue;
        if (r < rank) {
            after = i + 1;
            found = 1;
        } else if (before == attrs.size()) {
            before = i;
        }
    }
    if (found) return after;
    return before < attrs.size() ? before : 0;
}

// What reading the attributes gives, as the format reader leaves a cell.
Qz_GridCell CellReadFrom(const Qz_GridAttrList& attrs, int subCell)
{
    Qz_GridCell back;
    ReadCellAttrs(back, attrs, subCell);
    if (!subCell) {
        if (back.colspan < 1) back.colspan = 1;
        if (back.rowspan < 1) back.rowspan = 1;
    }
    return back;
}

// cellWidth: the width of the columns that a band cell spans (-1 for a sub
// cell, whose reader takes no width).
Qz_GridAttrList MergeCellAttrs(const Qz_GridCell& cell, const Qz_GridAttrList& written, int subCell, int cellWidth)
{
    Qz_GridAttrList out;
    std::vector<const wchar_t*> done;
    for (const auto& a : *cell.source) {
        const wchar_t* prop = CellAttrProperty(a.first, subCell);
        // A band cell's width sets its columns when read: it is kept only
        // while the columns still give it.
        if (!subCell && a.first.CompareNoCase(L"width") == 0) {
            if (a.second.ToInteger() == cellWidth) out.push_back(a);
            continue;
        }
        if (!prop) {
            out.push_back(a);
            continue;
        }
        if (Holds(done, prop)) continue;
        done.push_back(prop);
        Qz_GridCell alone;
        ReadCellAttrs(alone, Qz_GridAttrList{a}, subCell);
        if (QzGridCellProps::SameHeld(alone, cell, prop)) {
            out.push_back(a);
            continue;
        }
        for (const auto& w : written)
            if (CellAttrProperty(w.first, subCell) == prop) out.push_back(w);
    }
    // A value that the kept attributes read to (as the combo text that the
    // combo column gives) needs no attribute of its own.
    const Qz_GridCell kept = CellReadFrom(out, subCell);
    for (const auto& w : written) {
        const wchar_t* prop = CellAttrProperty(w.first, subCell);
        if (!prop || Holds(done, prop) || QzGridCellProps::SameHeld(kept, cell, prop)) continue;
        const int rank = GeometryRank(w.first);
        if (rank < 0) out.push_back(w);
        else out.insert(out.begin() + GeometryPlace(out, rank), w);
    }
    return out;
}

void PutAttrs(Qz_DOMElement& e, const Qz_GridAttrList& attrs)
{
    e.ClearAttrList();
    for (const auto& a : attrs) e.AddAttrItem(a.first, a.second);
}

void KeepReadCell(Qz_DOMElement& e, const Qz_GridCell& cell, int subCell, int cellWidth)
{
    if (!cell.source) return;
    const Qz_GridAttrList written = AttrsOf(e);
    const Qz_GridAttrList merged = MergeCellAttrs(cell, written, subCell, cellWidth);
    if (merged != written && SameCell(CellReadFrom(merged, subCell), cell, subCell)) PutAttrs(e, merged);
}

// A column attribute as the reader takes it, without the walks that keep
// the fixed areas contiguous; "fix" for both fixing names.
const wchar_t* ReadColumnAttr(Qz_GridUnit& u, const Qz_WString& name, const Qz_WString& value)
{
    if (name.CompareNoCase(L"style") == 0) {
        u.fix = value.CompareNoCase(L"fix") == 0 ? QZ_GRIDFIX_LEFT : QZ_GRIDFIX_NONE;
        return L"fix";
    }
    if (name.CompareNoCase(L"fix") == 0) {
        if (value.CompareNoCase(L"None") == 0) u.fix = QZ_GRIDFIX_NONE;
        else if (value.CompareNoCase(L"Left") == 0 || value.CompareNoCase(L"True") == 0) u.fix = QZ_GRIDFIX_LEFT;
        else if (value.CompareNoCase(L"Right") == 0) u.fix = QZ_GRIDFIX_RIGHT;
        return L"fix";
    }
    if (name.CompareNoCase(L"width") == 0) {
        u.width = value.ToInteger();
        return L"width";
    }
    return nullptr;
}

int SameColumnValue(const Qz_GridUnit& a, const Qz_GridUnit& b, const wchar_t* prop)
{
    return qz_stricmp2W(prop, L"fix") == 0 ? a.fix == b.fix : a.width == b.width;
}

void KeepReadColumn(Qz_DOMElement& e, const Qz_GridUnit& column)
{
    if (!column.source) return;
    const Qz_GridAttrList written = AttrsOf(e);
    Qz_GridAttrList out;
    std::vector<const wchar_t*> done;
    for (const auto& a : *column.source) {
        Qz_GridUnit alone;
        const wchar_t* prop = ReadColumnAttr(alone, a.first, a.second);
        if (!prop) {
            out.push_back(a);
        } else if (!Holds(done, prop)) {
            done.push_back(prop);
            if (SameColumnValue(alone, column, prop)) out.push_back(a);
            else if (const Qz_WString* w = Find(written, prop)) out.emplace_back(prop, *w);
        }
    }
    const Qz_GridUnit absent;
    for (const auto& w : written)
        if (!Holds(done, w.first) && !SameColumnValue(absent, column, w.first)) out.push_back(w);
    Qz_GridUnit back;
    for (const auto& a : out) ReadColumnAttr(back, a.first, a.second);
    if (out != written && back.fix == column.fix && back.width == column.width) PutAttrs(e, out);
}
}  // namespace

int QzGridCtseForm::AddCellFromXml(qgcUndoItem* undo, const Qz_DOMElement& cell, int band, int flag, int noUndo)
{
    int i = AddNewCell(undo, band, flag, noUndo);
    if (i >= 0) SetCellFromXml(undo, band, i, cell, noUndo);
    return i;
}

void QzGridCtseForm::SetCellFromXml(qgcUndoItem* undo, int band, int index, const Qz_DOMElement& e, int noUndo)
{
    Qz_DOMElement& element = const_cast<Qz_DOMElement&>(e);
    for (int a = 0; a < element.GetAttrCount(); ++a) {
        const Qz_NamedStr* attr = element.GetAttrItem(a);
        if (attr) SetCellProperty(undo, band, index, attr->GetName(), attr->GetValue(), noUndo);
    }
    Qz_GridCell* cell = GetCellSafe(band, index);
    if (!cell) return;
    if (cell->colspan < 1) cell->colspan = 1;
    if (cell->rowspan < 1) cell->rowspan = 1;
    ReadSubCellsXml(e, *cell);
    cell->source = std::make_shared<const Qz_GridAttrList>(AttrsOf(e));
}

int QzGridCtseForm::NumbersInBounds(const Qz_DOMElement& element)
{
    const int maxIndex = 1024, maxWidth = 8192;
    for (int i = 0; i < element.GetChildElementCount(); ++i) {
        Qz_DOMElement& e = const_cast<Qz_DOMElement&>(*element.GetChildElement(i));
        const int isCol = e.GetTag().CompareNoCase(L"col") == 0;
        for (int a = 0; a < e.GetAttrCount(); ++a) {
            const Qz_NamedStr* attr = e.GetAttrItem(a);
            if (!attr) continue;
            const Qz_WString& name = attr->GetName();
            const int n = attr->GetValue().ToInteger();
            if (name.CompareNoCase(L"col") == 0 || name.CompareNoCase(L"row") == 0) {
                if (n < 0 || n > maxIndex) return 0;
            } else if (name.CompareNoCase(L"colspan") == 0 || name.CompareNoCase(L"rowspan") == 0) {
                if (n > maxIndex) return 0;
            } else if (isCol && name.CompareNoCase(L"width") == 0 && (n < -maxWidth || n > maxWidth)) {
                return 0;
            }
        }
        if (!NumbersInBounds(e)) return 0;
    }
    return 1;
}

int QzGridCtseForm::ReadXml(qgcUndoItem* undo, const Qz_DOMElement* format, int layOut)
{
    if (!format) return 0;
    if (format->GetChildElementCount() == 0) return 1;
    return LoadXml(undo, *format->GetChildList(), layOut);
}

int QzGridCtseForm::LoadXml(qgcUndoItem* undo, const Qz_DOMElemList& children, int layOut)
{
    Reset();
    const Qz_DOMElement* columns = children.GetSafeItem(L"columns");
    if (!columns) return 0;
    // A second columns element or band would be written back after the
    // first and read again as more of the grid: the format is refused.
    for (const wchar_t* tag : {L"columns", L"head", L"body", L"summary"}) {
        int count = 0;
        for (int i = 0; i < children.GetCount(); ++i)
            if (const Qz_DOMElement* child = children.GetSafeItem(i))
                count += IsElement(*child) && child->GetTag().CompareNoCase(tag) == 0;
        if (count > 1) return 0;
    }
    for (int i = 0; i < children.GetCount(); ++i)
        if (const Qz_DOMElement* child = children.GetSafeItem(i))
            if (!NumbersInBounds(*child)) return 0;
    for (int i = 0; i < columns->GetChildElementCount(); ++i) {
        const Qz_DOMElement* col = columns->GetChildElement(i);
        if (col->GetTag().CompareNoCase(L"col") == 0) AddColumnFromXml(nullptr, *col, 0, 1);
    }
    m_readColumns = true;
    if (layOut) LayoutColumns(-1);
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        const Qz_DOMElement* band = children.GetSafeItem(kBandTags[b - 1]);
        for (int i = 0; band && i < band->GetChildElementCount(); ++i) {
            const Qz_DOMElement* cell = band->GetChildElement(i);
            if (cell->GetTag().CompareNoCase(L"cell") == 0) AddCellFromXml(nullptr, *cell, b, 0, 1);
        }
    }
    UpdateRowCounts();
    const Qz_DOMElement* taken[] = {columns, children.GetSafeItem(L"head"), children.GetSafeItem(L"body"),
                                    children.GetSafeItem(L"summary")};
    for (int i = 0; i < children.GetCount(); ++i)
        if (const Qz_DOMElement* child = children.GetSafeItem(i))
            // (The clipboard's own "clibboarded" element is not contents.)
            if (IsElement(*child) && std::find(std::begin(taken), std::end(taken), child) == std::end(taken) &&
                child->GetTag().CompareNoCase(L"clibboarded") != 0)
                m_unread.push_back(*child);
    return 1;
}

void QzGridCtseForm::WriteColumnXml(Qz_DOMElement& element, const Qz_GridUnit& column) const
{
    element.Clear();
    element.SetType(QZ_NODE_EMPTY);
    element.SetTag(L"col");
    if (column.fix == QZ_GRIDFIX_LEFT) element.AddAttrItem(L"fix", L"left");
    if (column.fix == QZ_GRIDFIX_RIGHT) element.AddAttrItem(L"fix", L"right");
    element.AddAttrItem(L"width", QzGridNumberText(column.width));
    KeepReadColumn(element, column);
}

namespace {
void WriteCellAttrs(Qz_DOMElement& element, int band, const Qz_GridCell& cell, int subCell, int cellWidth = -1)
{
    element.Clear();
    element.SetType(QZ_NODE_EMPTY);
    element.SetTag(L"cell");
    CellWriter w{element, cell, band};
    w.Common();
    if (band == GB_SUBCELLS) return;
    w.Further();
    KeepReadCell(element, cell, subCell, cellWidth);
}
}  // namespace

int QzGridCtseForm::WriteCellXml(Qz_DOMElement& element, int band, const Qz_GridCell* cell) const
{
    if (!cell) return 0;
    int width = 0;  // as GetCellWidth gives it, -1 when a column is missing
    for (int i = cell->col; width >= 0 && i < cell->col + cell->colspan; ++i)
        width = m_columns.GetItem(i) ? width + m_columns.GetItem(i)->width : -1;
    WriteCellAttrs(element, band, *cell, 0, width);
    return 1;
}

void QzGridCtseForm::WriteSubCellsXml(Qz_DOMElement& element, int band, const Qz_GridCell& cell) const
{
    for (int i = 0; i < cell.subCells.Count(); ++i) {
        const Qz_GridCell* sub = cell.subCells.GetItem(i);
        Qz_DOMElement child;
        WriteCellAttrs(child, band, *sub, 1);
        WriteSubCellsXml(child, band, *sub);
        element.SetType(QZ_NODE_ELEMENT);
        element.AddChildElement(child);
    }
}

namespace {
// What a cell and its sub cells were read from, as an element beside the
// cell's own in an undo element: "read" with the attributes as they were
// read, "new" for a cell read from nothing; one child per sub cell.
Qz_DOMElement ReadFormElement(const Qz_GridCell& cell)
{
    Qz_DOMElement e;
    e.SetType(QZ_NODE_EMPTY);
    e.SetTag(cell.source ? L"read" : L"new");
    if (cell.source)
        for (const auto& a : *cell.source) e.AddAttrItem(a.first, a.second);
    for (int i = 0; i < cell.subCells.Count(); ++i) {
        e.SetType(QZ_NODE_ELEMENT);
        e.AddChildElement(ReadFormElement(*cell.subCells.GetItem(i)));
    }
    return e;
}

void LayReadForm(Qz_GridCell& cell, const Qz_DOMElement& e)
{
    if (e.GetTag().CompareNoCase(L"read") == 0) cell.source = std::make_shared<const Qz_GridAttrList>(AttrsOf(e));
    else if (e.GetTag().CompareNoCase(L"new") == 0) cell.source.reset();
    else return;
    for (int i = 0; i < cell.subCells.Count() && i < e.GetChildElementCount(); ++i)
        LayReadForm(*cell.subCells.GetItem(i), *e.GetChildElement(i));
}
}  // namespace

int QzGridCtseForm::AddCellUndo(qgcUndoItem* undo, int action, int band, int index, const Qz_GridCell& cell) const
{
    if (!undo) return -1;
    const int at = undo->AddBandIndexXmlAction(action, band, index, CellElement(band, cell));
    Qz_DOMElement* e = at >= 0 ? undo->GetElement(undo->GetCount() - 1) : nullptr;
    if (e) e->AddChildElement(ReadFormElement(cell));
    return at;
}

int QzGridCtseForm::RestoreReadForm(int band, int index, const Qz_DOMElement& undoElement)
{
    Qz_GridCell* cell = GetCellSafe(band, index);
    const Qz_DOMElement* read = undoElement.GetChildElementCount() > 1 ? undoElement.GetChildElement(1) : nullptr;
    if (!cell || !read) return 0;
    LayReadForm(*cell, *read);
    return 1;
}

Qz_DOMElement QzGridCtseForm::CellElement(int band, const Qz_GridCell& cell) const
{
    Qz_DOMElement e;
    WriteCellXml(e, band, &cell);
    WriteSubCellsXml(e, band, cell);
    return e;
}

int QzGridCtseForm::WriteXml(Qz_DOMElement& format) const
{
    bool more = !m_unread.empty();
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) more = more || m_bands[b - 1].Count() > 0;
    // A format with anything in it is read only with its columns element,
    // so an empty one is written too, as is one that was read.
    if (m_columns.Count() > 0 || more || m_readColumns) {
        Qz_DOMElement* columns = format.AddChildElement(m_columns.Count() > 0 ? QZ_NODE_ELEMENT : QZ_NODE_EMPTY, L"columns");
        for (int i = 0; columns && i < m_columns.Count(); ++i) {
            Qz_DOMElement col;
            WriteColumnXml(col, *m_columns.GetItem(i));
            columns->AddChildElement(col);
        }
    }
    for (int b = GB_HEAD; b <= GB_SUMMARY; ++b) {
        const Qz_GridCellList& cells = m_bands[b - 1];
        if (cells.Count() == 0) continue;
        Qz_DOMElement* band = format.AddChildElement(QZ_NODE_ELEMENT, kBandTags[b - 1]);
        for (int i = 0; band && i < cells.Count(); ++i) band->AddChildElement(CellElement(b, *cells.GetItem(i)));
    }
    for (const Qz_DOMElement& e : m_unread) format.AddChildElement(e);
    return 1;
}
