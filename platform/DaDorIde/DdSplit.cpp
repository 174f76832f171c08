// The split bars: qzSplit, a bar that the user drags across its container
// at run time, and qzSplitJoint, a bar that drags both ways (where two splits
// meet). Their contents name the components bound to each side of the bar:
//   <Contents><LeftOrTop><Bind CompID="Edit0" Offset="4" BindType="Resize"/>
//   </LeftOrTop><RightOrBottom>...</RightOrBottom></Contents>
// A form holds that document inside its own "Contents" element (so a split
// edited in the designer reads <Contents><Contents><LeftOrTop>...), or the
// sides straight inside it.
// While the bar moves, a component bound with "Resize" has its edge that
// faces the bar follow it; one bound with "Move" keeps its size and moves
// with it. Offset is the distance kept between the bar and that edge; without
// an Offset the distance the component had when the drag began is kept.
#include "DdComponents.h"

#include <algorithm>

namespace {
// One bound component of a side.
struct SplitBind {
  Qz_WString compId;
  Qz_WString offset;
  int resize;  // 1 Resize (also when BindType is empty), 0 Move
  int leftOrTop;
  RECT start;  // the component's rectangle when the drag began
};

// The drag directions of a bar.
enum { kAlongX = 1, kAlongY = 2 };
// How deep bars bound to bars are followed.
const int kFollowDepth = 4;

// The rows of a side element: every child element with a non-empty CompID.
void ReadSide(const Qz_DOMElement* side, int leftOrTop, std::vector<SplitBind>& out)
{
    for (int i = 0; side && i < side->GetChildElementCount(); ++i) {
        const Qz_DOMElement* b = side->GetChildElement(i);
        Qz_WString id = b->GetAttrStr(L"CompID");
        id.Trim();
        if (id.IsEmpty()) continue;
        Qz_WString type = b->GetAttrStr(L"BindType");
        type.Trim();
        out.push_back(SplitBind{id, b->GetAttrStr(L"Offset"), type.CompareNoCase(L"Move") != 0, leftOrTop, RECT{}});
    }
}

bool IsSide(const Qz_DOMElement* e, const wchar_t* side) { return e && e->GetTag().CompareNoCase(side) == 0; }

bool IsElementNode(const Qz_DOMElement* e)
{
    int t = e ? e->GetType() : 0;
    return t == QZ_NODE_ELEMENT || t == QZ_NODE_EMPTY || t == QZ_NODE_TEXTONLY || t == QZ_NODE_CDATAONLY;
}

// The contents as a list of nodes (the children of the form's "Contents"
// element, or a parsed text): its first element is the root, whatever its
// name, and the sides are among the root's children. A list that starts
// with a side holds the sides itself (the root element left out).
void ReadContentsList(const Qz_DOMElemList* list, std::vector<SplitBind>& out)
{
    const Qz_DOMElement* root = nullptr;
    for (int i = 0; list && !root && i < list->Count(); ++i)
        if (IsElementNode(list->GetItem(i))) root = list->GetItem(i);
    if (!root) return;
    const wchar_t* const sides[] = {L"LeftOrTop", L"RightOrBottom"};
    const Qz_DOMElemList* sideList = IsSide(root, sides[0]) || IsSide(root, sides[1]) ? list : root->GetChildList();
    for (int s = 0; s < 2; ++s) ReadSide(sideList ? sideList->GetSafeItem(sides[s]) : nullptr, s == 0, out);
}

// The distance a bind keeps: its Offset, else the one it had at the start.
int Distance(const SplitBind& b, int startGap)
{
    Qz_WString t = b.offset;
    t.Trim();
    return t.IsEmpty() ? startGap : t.ToInteger();
}

// Moves the facing edge of one axis of r (lo, hi: left and right, or top and
// bottom) to edge; Move keeps the length.
void PlaceEdge(LONG& lo, LONG& hi, int edge, int facingHi, int resize)
{
    if (!resize) {
        LONG len = hi - lo;
        if (facingHi) hi = edge, lo = edge - len;
        else lo = edge, hi = edge + len;
    } else if (facingHi) {
        hi = std::max<LONG>(lo, edge);
    } else {
        lo = std::min<LONG>(hi, edge);
    }
}
}  // namespace

class DdSplit : public DdComponent {
  QZ_DECLARE_EXPR_TABLES()
 public:
  explicit DdSplit(int joint) : DdComponent(QZ_STYLE_WINDOW), m_bJoint(joint), m_bDragging(0), m_start{}, m_grab{} {}

  HWND MakeWindow(int id) override
  {
      DdWnd* w = MakePart(nullptr, L"", WS_VISIBLE, 0, GetWindowPlace(), GetParentWnd(), (UINT)id);
      return w ? w->GetSafeHwnd() : nullptr;
  }
  void ApplyValues() override { InvalidateRect(m_hWnd, nullptr, TRUE); }
  void Paint(HDC dc, const RECT& client) override
  {
      HBRUSH bk = CreateSolidBrush(GetReal3dFaceColor());
      FillRect(dc, &client, bk);
      DeleteObject(bk);
      RECT r = client;
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      if (IsRealMode()) return;
      // In design the bar shows where it drags.
      HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ old = SelectObject(dc, pen);
      int cx = (client.left + client.right) / 2, cy = (client.top + client.bottom) / 2;
      if (Axes() & kAlongX) MoveToEx(dc, cx, client.top + 2, nullptr), LineTo(dc, cx, client.bottom - 2);
      if (Axes() & kAlongY) MoveToEx(dc, client.left + 2, cy, nullptr), LineTo(dc, client.right - 2, cy);
      SelectObject(dc, old);
      DeleteObject(pen);
  }

  int SetContents(const wchar_t* text) override
  {
      int rc = DdComponent::SetContents(text);
      m_binds.clear();
      Qz_XmlDOM doc;
      if (text && *text && doc.LoadXML(text)) ReadContentsList(&doc.GetRootList(), m_binds);
      return rc;
  }
  int SetContents(Qz_DOMElement* element) override
  {
      int rc = DdComponent::SetContents(element);
      m_binds.clear();
      if (element) ReadContentsList(element->GetChildList(), m_binds);
      return rc;
  }

  // A split drags across its long side: a bar taller than wide moves left
  // and right. A joint drags both ways.
  int Axes() const { return m_bJoint ? kAlongX | kAlongY : (m_nHeight >= m_nWidth ? kAlongX : kAlongY); }

  // The drag: its start remembers every rectangle; each step places the bar
  // (inside its container's client area) and the bound components.
  // Bars bound to each other are followed a few levels deep only.
  void BeginDrag(int depth = 0)
  {
      m_start = GetRect();
      for (SplitBind& b : m_binds)
          if (Qz_Component* c = Bound(b)) {
              b.start = c->GetRect();
              DdSplit* s = dynamic_cast<DdSplit*>(c);
              if (s && depth < kFollowDepth) s->BeginDrag(depth + 1);
          }
  }
  void DragTo(RECT bar, int depth = 0)
  {
      RECT area = {};
      if (HWND parent = GetParentWnd()) GetClientRect(parent, &area);
      int dx = bar.left - m_start.left, dy = bar.top - m_start.top;
      if (area.right > area.left) {
          dx = std::max<int>(dx, area.left - m_start.left);
          dx = std::min<int>(dx, area.right - m_start.right);
          dy = std::max<int>(dy, area.top - m_start.top);
          dy = std::min<int>(dy, area.bottom - m_start.bottom);
      }
      if (!(Axes() & kAlongX)) dx = 0;
      if (!(Axes() & kAlongY)) dy = 0;
      RECT now = m_start;
      OffsetRect(&now, dx, dy);
      MoveWindow(now);
      for (const SplitBind& b : m_binds) {
          Qz_Component* c = Bound(b);
          if (!c) continue;
          if (DdSplit* s = dynamic_cast<DdSplit*>(c)) {
              // A bar bound to a joint follows it along its own direction
              // and takes its own components along.
              RECT r = s->m_start;
              OffsetRect(&r, dx, dy);
              if (depth < kFollowDepth) s->DragTo(r, depth + 1);
              continue;
          }
          RECT r = b.start;
          if (Axes() & kAlongX) {
              if (b.leftOrTop) PlaceEdge(r.left, r.right, now.left - Distance(b, m_start.left - b.start.right), 1, b.resize);
              else PlaceEdge(r.left, r.right, now.right + Distance(b, b.start.left - m_start.right), 0, b.resize);
          }
          if (Axes() & kAlongY) {
              if (b.leftOrTop) PlaceEdge(r.top, r.bottom, now.top - Distance(b, m_start.top - b.start.bottom), 1, b.resize);
              else PlaceEdge(r.top, r.bottom, now.bottom + Distance(b, b.start.top - m_start.bottom), 0, b.resize);
          }
          RECT old = c->GetRect();
          if (!EqualRect(&old, &r)) c->MoveWindow(r);
      }
  }

  LRESULT OnWindowMessage(DdWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override
  {
      HWND w = wnd->GetSafeHwnd();
      switch (message) {
      case WM_SETCURSOR:
          handled = true;
          SetCursor(LoadCursorW(nullptr, Axes() == (kAlongX | kAlongY) ? IDC_SIZEALL
                                          : Axes() == kAlongX              ? IDC_SIZEWE
                                                                           : IDC_SIZENS));
          return TRUE;
      case WM_LBUTTONDOWN:
          handled = true;
          m_grab = InParent(w, lParam);
          BeginDrag();
          m_bDragging = 1;
          SetCapture(w);
          return 0;
      case WM_MOUSEMOVE:
          if (!m_bDragging) break;
          handled = true;
          Follow(InParent(w, lParam));
          return 0;
      case WM_LBUTTONUP:
          if (!m_bDragging) break;
          handled = true;
          Follow(InParent(w, lParam));
          m_bDragging = 0;
          if (GetCapture() == w) ReleaseCapture();
          return 0;
      case WM_CAPTURECHANGED:
          m_bDragging = 0;
          break;
      default:
          break;
      }
      return DdComponent::OnWindowMessage(wnd, message, wParam, lParam, handled);
  }

 private:
  Qz_Component* Bound(const SplitBind& b)
  {
      Qz_Container* c = GetContainer();
      Qz_ComponentWrapper* w = c ? c->FindComponent(b.compId) : nullptr;
      Qz_Component* comp = w ? w->GetComponent() : nullptr;
      return comp == this ? nullptr : comp;
  }
  // A point of the bar's window in the container's coordinates.
  static POINT InParent(HWND w, LPARAM lParam)
  {
      POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      MapWindowPoints(w, GetParent(w), &p, 1);
      return p;
  }
  void Follow(POINT p)
  {
      RECT r = m_start;
      OffsetRect(&r, p.x - m_grab.x, p.y - m_grab.y);
      DragTo(r);
  }

  int m_bJoint;
  int m_bDragging;
  RECT m_start;
  POINT m_grab;
  std::vector<SplitBind> m_binds;
};

namespace {
_EXPR_OBJPROP_INFO kSplitProps[] = {
    QZ_COMMON_PROPS(DdSplit),
    QZ_PROP(DdSplit, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_CONTENTS, L"", L"",
            L"Contents Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kSplitMethods[] = {QZ_COMMON_METHODS(DdSplit)};
_EXPR_OBJEVENT_INFO kSplitEvents[] = {};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(DdSplit, kSplitProps, kSplitMethods, kSplitEvents)

Qz_Component* DdMakeSplit(const wchar_t* className)
{
    if (!className) return nullptr;
    if (qz_stricmp2W(className, L"qzSplit") == 0) return new DdSplit(0);
    if (qz_stricmp2W(className, L"qzSplitJoint") == 0) return new DdSplit(1);
    return nullptr;
}
