// The grid component qzGrid: its Contents are the grid contents XML that the
// grid contents editor writes (formats of columns and head, body and summary
// cells). In design it draws the layout of its format with the head texts
// and, in the body, the column ids the cells show; at run time it draws the
// head, one body per row of the bound dataset, then the summary. The
// designer's dataset binding rebuilds the contents from the bound dataset
// (CreateFormat).
#include "DdComponents.h"

#include <qz/QzExpr.h>

#include <algorithm>

namespace {
struct GridCell {
  int col = 0, row = 0, colspan = 1, rowspan = 1;
  Qz_WString text, colid, expr, align;
  Qz_WString bkcolor, color;
};

struct GridFormat {
  Qz_WString id;
  std::vector<int> widths;
  std::vector<GridCell> bands[3];  // head, body, summary
};

enum { kHead = 0, kBody = 1, kSummary = 2 };

// Numbers of the contents are held within these bounds, so that positions
// summed from them cannot overflow.
const int kMaxCellIndex = 1024;
const int kMaxLength = 8192;

int Bounded(int n, int lo, int hi) { return std::min(std::max(n, lo), hi); }

GridCell ReadCell(const Qz_DOMElement* e)
{
    GridCell c;
    c.col = Bounded(e->GetAttrStr(L"col").ToInteger(), 0, kMaxCellIndex);
    c.row = Bounded(e->GetAttrStr(L"row").ToInteger(), 0, kMaxCellIndex);
    c.colspan = Bounded(e->GetAttrStr(L"colspan").ToInteger(), 1, kMaxCellIndex);
    c.rowspan = Bounded(e->GetAttrStr(L"rowspan").ToInteger(), 1, kMaxCellIndex);
    c.text = e->GetAttrStr(L"text");
    c.colid = e->GetAttrStr(L"colid");
    c.expr = e->GetAttrStr(L"expr");
    c.align = e->GetAttrStr(L"align");
    c.bkcolor = e->GetAttrStr(L"bkcolor");
    c.color = e->GetAttrStr(L"color");
    return c;
}

// One format element; a format with child elements but no columns is
// dropped (answers 0).
int ReadFormat(const Qz_DOMElement* e, const wchar_t* id, GridFormat& f)
{
    f.id = id;
    if (e->GetChildElementCount() == 0) return 1;
    const Qz_DOMElement* cols = e->GetChildElement(L"columns");
    if (!cols) return 0;
    for (int i = 0; i < cols->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = cols->GetChildElement(i);
        if (c->GetTag().CompareNoCase(L"col") != 0) continue;
        f.widths.push_back(Bounded(c->GetAttrStr(L"width").ToInteger(), 0, kMaxLength));
    }
    const wchar_t* const names[] = {L"head", L"body", L"summary"};
    for (int b = 0; b < 3; ++b) {
        const Qz_DOMElement* band = e->GetChildElement(names[b]);
        for (int i = 0; band && i < band->GetChildElementCount(); ++i) {
            const Qz_DOMElement* c = band->GetChildElement(i);
            if (c->GetTag().CompareNoCase(L"cell") == 0) f.bands[b].push_back(ReadCell(c));
        }
    }
    return 1;
}

// The grid's "contents" element: one below the given element (the form's
// "Contents" child holding the editor's text), else the element itself when
// it is one. Its "format" children are the formats; without any it is the
// one format "Default".
void ReadContentsElement(const Qz_DOMElement* root, std::vector<GridFormat>& out)
{
    const Qz_DOMElement* contents = root->GetChildList() ? root->GetChildList()->FindTagRecurs(L"contents") : nullptr;
    if (!contents && root->GetTag().CompareNoCase(L"contents") == 0) contents = root;
    if (!contents) return;
    bool any = false;
    for (int i = 0; i < contents->GetChildElementCount(); ++i) {
        const Qz_DOMElement* e = contents->GetChildElement(i);
        if (e->GetTag().CompareNoCase(L"format") != 0) continue;
        any = true;
        GridFormat f;
        if (ReadFormat(e, e->GetAttrStr(L"id"), f)) out.push_back(f);
    }
    if (!any) {
        GridFormat f;
        if (ReadFormat(contents, L"Default", f)) out.push_back(f);
    }
}

int BandRows(const std::vector<GridCell>& cells)
{
    int n = 0;
    for (const GridCell& c : cells) n = std::max(n, c.row + c.rowspan);
    return n;
}
}  // namespace

class DdGrid : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdGrid() : DdComponent(QZ_STYLE_WINDOW) {}

  HWND MakeWindow(int id) override
  {
      DWORD style = WS_VISIBLE | WS_CLIPSIBLINGS, ex = 0;
      BorderStyles(style, ex);
      DdWnd* w = MakePart(nullptr, L"", style, ex, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override { InvalidateRect(m_hWnd, nullptr, TRUE); }

  int SetContents(const wchar_t* text) override
  {
      int rc = DdComponent::SetContents(text);
      m_formats.clear();
      Qz_XmlDOM doc;
      if (text && *text && doc.LoadXML(text))
          for (int i = 0; i < doc.GetRootList().Count(); ++i) {
              Qz_DOMElement* e = doc.GetRootList().GetItem(i);
              if (!e || (e->GetType() != QZ_NODE_ELEMENT && e->GetType() != QZ_NODE_EMPTY)) continue;
              ReadContentsElement(e, m_formats);
              if (!m_formats.empty()) break;
          }
      // The formats alone, as a form file may keep them in its "Contents".
      if (m_formats.empty() && text && *text) {
          Qz_WString wrapped = L"<contents>";
          wrapped += text;
          wrapped += L"</contents>";
          Qz_XmlDOM formats;
          if (formats.LoadXML(wrapped) && formats.GetRootList().Count() > 0)
              if (Qz_DOMElement* e = formats.GetRootList().GetItem(0))
                  if (e->GetType() == QZ_NODE_ELEMENT && e->GetChildElement(L"format"))
                      ReadContentsElement(e, m_formats);
      }
      if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
      return rc;
  }
  int SetContents(Qz_DOMElement* element) override
  {
      int rc = DdComponent::SetContents(element);
      m_formats.clear();
      if (element) ReadContentsElement(element, m_formats);
      if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
      return rc;
  }

  void Paint(HDC dc, const RECT& client) override
  {
      HBRUSH bk = CreateSolidBrush(GetRealBkColor());
      FillRect(dc, &client, bk);
      DeleteObject(bk);
      const GridFormat* f = CurrentFormat();
      if (!f) {
          if (!IsRealMode()) DrawPlaceholder(dc, client, GetID(), GetSysColor(COLOR_BTNSHADOW), GetRealColor());
          return;
      }
      int rowH = Bounded(Int(L"RowHeight"), 1, kMaxLength), headH = Bounded(Int(L"HeadHeight"), 1, kMaxLength);
      int y = 0;
      Qz_Dataset* ds = DatasetOf(L"BindDataset");
      y = DrawBand(dc, *f, kHead, y, headH, -1, ds);
      int records = IsRealMode() ? (ds ? ds->GetRowCount() : 0) : 1;
      for (int r = 0; r < records && y < client.bottom; ++r) y = DrawBand(dc, *f, kBody, y, rowH, r, ds);
      DrawBand(dc, *f, kSummary, y, rowH, -1, ds);
  }

 private:
  // The format the Format property names, else the first.
  const GridFormat* CurrentFormat() const
  {
      if (m_formats.empty()) return nullptr;
      Qz_WString want = const_cast<DdGrid*>(this)->Text(L"Format");
      for (const GridFormat& f : m_formats)
          if (!want.IsEmpty() && f.id.CompareNoCase(want) == 0) return &f;
      return &m_formats.front();
  }
  int ColumnLeft(const GridFormat& f, int col) const
  {
      int x = 0;
      for (int i = 0; i < col && i < (int)f.widths.size(); ++i) x += f.widths[(size_t)i];
      return x;
  }
  // The text a cell shows: at run time its expression's value (at the
  // record; sum, count, avg, min and max over the bound dataset), else its
  // column's value, else its text; in design its column id, else its text,
  // else its expression.
  Qz_WString CellText(const GridCell& c, int record, Qz_Dataset* ds)
  {
      if (IsRealMode() && !c.expr.IsEmpty()) return Evaluate(c.expr, record, ds);
      if (!c.colid.IsEmpty()) {
          if (record < 0 || !IsRealMode()) return IsRealMode() ? Qz_WString() : c.colid;
          Qz_Variant v;
          if (ds && ds->GetColumn(record, c.colid, v) == 0) return v.ToString();
          return Qz_WString();
      }
      if (!c.text.IsEmpty()) return c.text;
      return IsRealMode() ? Qz_WString() : c.expr;
  }
  // An expression over the bound dataset at the record (-1 outside the
  // body), through the names of the grid's form; empty when it fails.
  Qz_WString Evaluate(const Qz_WString& expr, int record, Qz_Dataset* ds)
  {
      Qz_Container* c = GetContainer();
      Qz_DatasetCtx ctx(c ? QzContainerContext(c) : nullptr, nullptr, ds);
      ctx.SetRowPosition(record, record, 0, -1);
      Qz_Expr e;
      e.SetExpr(expr);
      Qz_Variant v;
      if (e.ExecExpr(&ctx, v) < 0 || v.IsEmpty() || v.IsNull()) return Qz_WString();
      return v.ToString();
  }
  // Draws one band at y, rows of height h; answers the y below it.
  int DrawBand(HDC dc, const GridFormat& f, int band, int y, int h, int record, Qz_Dataset* ds)
  {
      const std::vector<GridCell>& cells = f.bands[band];
      int rows = BandRows(cells);
      if (rows == 0) return y;
      COLORREF line = Color(L"LineColor", GetSysColor(COLOR_BTNSHADOW));
      HPEN pen = CreatePen(PS_SOLID, 1, line);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      HFONT bold = nullptr;
      HGDIOBJ oldFont = nullptr;
      if (band == kHead && Bool(L"BoldHead")) {
          LOGFONTW lf = {};
          if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(lf), &lf)) {
              lf.lfWeight = FW_BOLD;
              bold = CreateFontIndirectW(&lf);
              oldFont = SelectObject(dc, bold);
          }
      }
      SetBkMode(dc, TRANSPARENT);
      for (const GridCell& c : cells) {
          RECT r = {ColumnLeft(f, c.col), y + c.row * h, ColumnLeft(f, c.col + c.colspan), y + (c.row + c.rowspan) * h};
          COLORREF fill = band == kBody ? GetRealBkColor() : GetSysColor(COLOR_BTNFACE);
          DWORD ext = c.bkcolor.IsEmpty() ? QZ_COLOR_DEFAULT : GetColorValue(c.bkcolor, 1, GetPlatformGlobal());
          if (ext != QZ_COLOR_DEFAULT) fill = ext;
          HBRUSH b = CreateSolidBrush(fill);
          FillRect(dc, &r, b);
          DeleteObject(b);
          HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
          Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
          SelectObject(dc, oldBrush);
          DWORD tc = c.color.IsEmpty() ? QZ_COLOR_DEFAULT : GetColorValue(c.color, 1, GetPlatformGlobal());
          SetTextColor(dc, tc != QZ_COLOR_DEFAULT ? tc : GetRealColor());
          UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
          fmt |= c.align.CompareNoCase(L"right") == 0 ? DT_RIGHT
                 : c.align.CompareNoCase(L"left") == 0 || (band == kBody && c.align.IsEmpty()) ? DT_LEFT
                                                                                                : DT_CENTER;
          RECT t = {r.left + 3, r.top, r.right - 3, r.bottom};
          DrawTextW(dc, CellText(c, record, ds), -1, &t, fmt);
      }
      if (bold) {
          SelectObject(dc, oldFont);
          DeleteObject(bold);
      }
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      return y + rows * h;
  }
  std::vector<GridFormat> m_formats;

 public:
  // The designer's dataset binding: the contents become one format "Default"
  // with a column per column of the bound dataset, its id as the head text
  // and the column's values in the body. Answers 1, or 0 (contents kept)
  // without a bound dataset of columns.
  int m_CreateFormat(Qz_VariantList*, Qz_Variant& r)
  {
      r.SetInt(0);
      Qz_Dataset* ds = DatasetOf(L"BindDataset");
      if (!ds || ds->GetColCount() == 0) return 0;
      Qz_DOMElement contents(QZ_NODE_ELEMENT, L"Contents");
      Qz_DOMElement* format = contents.AddChildElement(QZ_NODE_ELEMENT, L"format");
      format->AddAttrStr(L"id", L"Default");
      Qz_DOMElement* cols = format->AddChildElement(QZ_NODE_ELEMENT, L"columns");
      Qz_DOMElement* head = format->AddChildElement(QZ_NODE_ELEMENT, L"head");
      Qz_DOMElement* body = format->AddChildElement(QZ_NODE_ELEMENT, L"body");
      for (int i = 0; i < ds->GetColCount(); ++i) {
          Qz_WString n;
          n.Format(L"%d", i);
          cols->AddChildElement(QZ_NODE_EMPTY, L"col")->AddAttrItem(L"width", L"80");
          Qz_DOMElement* h = head->AddChildElement(QZ_NODE_EMPTY, L"cell");
          h->AddAttrItem(L"col", n);
          h->AddAttrItem(L"display", L"normal");
          h->AddAttrItem(L"text", ds->GetColID(i));
          Qz_DOMElement* b = body->AddChildElement(QZ_NODE_EMPTY, L"cell");
          b->AddAttrItem(L"col", n);
          b->AddAttrItem(L"display", L"normal");
          b->AddAttrItem(L"colid", ds->GetColID(i));
      }
      SetContents(&contents);
      r.SetInt(1);
      return 0;
  }
};

namespace {
#define GRID_ROW(Name, type, enumText, def, cat) \
  QZ_PROP(DdGrid, Name, &DdComponent::get_##Name, &DdComponent::set_##Name, type, enumText, def, L"" #Name L" Property", cat)
_EXPR_OBJPROP_INFO kGridProps[] = {
    QZ_COMMON_PROPS(DdGrid),
    GRID_ROW(BoldHead, QZ_VT_BOOL, L"", L"TRUE", QZ_CAT_FONT),
    GRID_ROW(HeadHeight, QZ_VT_NUMBER, L"", L"20", QZ_CAT_APPEARANCE),
    GRID_ROW(HeadBorder, QZ_VT_CHOICE, L"None,Flat,Sunken,Raised,Etched,Bump,Shadow", L"Flat", QZ_CAT_APPEARANCE),
    GRID_ROW(RowHeight, QZ_VT_NUMBER, L"", L"20", QZ_CAT_APPEARANCE),
    GRID_ROW(BkSelColor, QZ_VT_COLOR, L"", L"-1", QZ_CAT_APPEARANCE),
    GRID_ROW(SelColor, QZ_VT_COLOR, L"", L"-1", QZ_CAT_APPEARANCE),
    GRID_ROW(UseSelColor, QZ_VT_BOOL, L"", L"TRUE", QZ_CAT_APPEARANCE),
    QZ_PROP(DdGrid, LineColor, &DdComponent::get_LineColor, &DdComponent::set_LineColor, QZ_VT_COLOR, L"", L"-1",
            L"LineColor Property", QZ_CAT_APPEARANCE),
    GRID_ROW(Format, QZ_VT_TEXT, L"", L"", QZ_CAT_MISC),
    QZ_PROP(DdGrid, BindDataset, &DdComponent::get_BindDataset, &DdComponent::set_BindDataset, QZ_VT_DATASET, L"",
            L"", L"BindDataset Property", QZ_CAT_DATA),
    QZ_PROP(DdGrid, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_CONTENTS, L"", L"",
            L"Contents Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kGridMethods[] = {
    QZ_COMMON_METHODS(DdGrid),
    QZ_METHOD(DdGrid, CreateFormat, &DdGrid::m_CreateFormat, 0, 1, L"CreateFormat()"),
};
_EXPR_OBJEVENT_INFO kGridEvents[] = {};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(DdGrid, kGridProps, kGridMethods, kGridEvents)

Qz_Component* DdMakeGrid(const wchar_t* className)
{
    return className && qz_stricmp2W(className, L"qzGrid") == 0 ? new DdGrid : nullptr;
}
