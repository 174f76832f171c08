// The design page's arranging operations: alignment, sizing, even spacing
// and z-order of the selection.
#include "NxdFormDlg.h"

#include <algorithm>
#include <vector>

namespace {

Qz_WString IntText(int n)
{
  Qz_WString t;
  t.Format(L"%d", n);
  return t;
}

// What an alignment mode changes.
enum class AlignEdge { Left, Top, Width, Height };

// Modes 0, 1, 4, 8, 9 and 12 reach the default and change Left. The grouping must agree with
// NxdAlignValue, because AlignSelection takes the returned number as a position for Left and Top
// but as an extent for Width and Height.
AlignEdge EdgeOfMode(int mode)
{
  switch (mode) {
  case 2: case 3: case 5: case 10: case 11: case 13: return AlignEdge::Top;
  case 6: return AlignEdge::Width;
  case 7: return AlignEdge::Height;
  default: return AlignEdge::Left;
  }
}

const wchar_t* PropertyOfEdge(AlignEdge edge)
{
  switch (edge) {
  case AlignEdge::Top: return L"Top";
  case AlignEdge::Width: return L"Width";
  case AlignEdge::Height: return L"Height";
  default: return L"Left";
  }
}

}  // namespace

// Returns the new value of the property that EdgeOfMode names, in the component's own coordinates.
// ref and design are design coordinates, so modes 0 to 5 subtract the container's offset. With
// own.left 10 and design.left 110, dx is 100; aligning to ref.left 150 gives 50, which shows at
// 150 again.
int NxdAlignValue(int mode, const RECT& ref, const RECT& own, const RECT& design, const RECT* parent, int formWidth,
                  int formHeight)
{
  const int w = own.right - own.left, h = own.bottom - own.top;
  // In a container the design rectangle is offset from the own one.
  const int dx = parent ? design.left - own.left : 0, dy = parent ? design.top - own.top : 0;
  // Modes 8 to 13 align within the container, or within the form when parent is null. Own
  // coordinates already count from that area's origin, so these modes leave dx and dy out.
  const int areaW = parent ? parent->right - parent->left : formWidth;
  const int areaH = parent ? parent->bottom - parent->top : formHeight;
  switch (mode) {
  case 0: return ref.left - dx;
  case 1: return ref.right - w - dx;
  case 2: return ref.top - dy;
  case 3: return ref.bottom - h - dy;
  // The two halves are truncated separately. For ref 100 to 151 and a width of 20 this is 100 + 25
  // - 10 = 115, before dx is taken off.
  case 4: return ref.left + (ref.right - ref.left) / 2 - w / 2 - dx;
  case 5: return ref.top + (ref.bottom - ref.top) / 2 - h / 2 - dy;
  case 6: return ref.right - ref.left;
  case 7: return ref.bottom - ref.top;
  case 8: return 0;
  case 9: return areaW - w;
  case 10: return 0;
  case 11: return areaH - h;
  case 12: return areaW / 2 - w / 2;
  case 13: return areaH / 2 - h / 2;
  default: return 0;
  }
}

void Qz_NxdFormDlg::AlignSelection(int mode)
{
  Qz_NxdCompList* list = GetObjectList();
  Qz_ComponentWrapper* reference = GetReferenceComponent();
  Qz_NxdCompItem* refEntry = list && reference ? list->FindByObject(reference) : nullptr;
  if (!refEntry || mode < 0 || mode > 13 || !m_pView) return;
  // Taken once before the loop. It stays valid because modes 0 to 7 skip the reference component,
  // and the modes that do move it never read ref.
  const RECT ref = refEntry->GetDesignRect();
  const NxdFormExtent& ext = m_pView->GetExtent();
  const AlignEdge edge = EdgeOfMode(mode);
  bool recorded = false;
  for (int i = 0; i < m_selection.Count(); ++i) {
    Qz_ComponentWrapper* w = GetSelected(i);
    // Up to mode 7 the reference is the measure and stays put. From mode 8 on the measure is the
    // container or form, so the reference is arranged like the others.
    if (mode <= 7 && w == reference) continue;
    Qz_NxdCompItem* e = list->FindByObject(w);
    Qz_Component* c = w ? w->GetComponent() : nullptr;
    if (!e || !c) continue;
    RECT r = c->GetRect();
    const RECT design = e->GetDesignRect();
    RECT parent = e->Parent ? e->Parent->GetDesignRect() : RECT{};
    const int value = NxdAlignValue(mode, ref, r, design, e->Parent ? &parent : nullptr, ext.formWidth, ext.formHeight);
    int old = 0;
    switch (edge) {
    case AlignEdge::Left:
      old = r.left;
      ::OffsetRect(&r, value - r.left, 0);
      break;
    case AlignEdge::Top:
      old = r.top;
      ::OffsetRect(&r, 0, value - r.top);
      break;
    case AlignEdge::Width:
      old = r.right - r.left;
      // The left edge stays and the right one follows from the new width, so a resize never shifts
      // the component.
      r.right = r.left + value;
      break;
    case AlignEdge::Height:
      old = r.bottom - r.top;
      r.bottom = r.top + value;
      break;
    }
    if (old == value) continue;  // already in place
    // The old place is redrawn from the rectangle saved before the move; the call after MoveWindow
    // asks the entry again and so covers the new place.
    m_mainForm.RedrawAround(design);
    w->MoveWindow(r);
    m_mainForm.RedrawAround(e->GetDesignRect());
    RecordProperty(e->GetPath(), PropertyOfEdge(edge), IntText(old));
    if (CTracker* t = m_foreCanvas.GetSafeHwnd() ? m_foreCanvas.FindTracker(w) : nullptr) t->TakeEntryRect();
    recorded = true;
  }
  // The whole selection becomes one undo step. When nothing had to move, no step is made and the
  // undo history stays as it was.
  if (recorded) {
    CommitUndoStep();
    m_pView->RefreshPositionValues();
  }
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.Invalidate();
}

namespace {

// One selected component while it is being spaced. start, end and size are measured along the
// chosen axis, while r keeps the full rectangle from before the move, for the offset and for the
// undo values.
struct SpacedItem {
  Qz_ComponentWrapper* w;
  Qz_NxdCompItem* e;
  RECT r;
  int start, end, size;
};

}  // namespace

// Sorts the selection along one axis and lays it out again with equal gaps, leaving the first
// sorted component where it is. Fewer than three components have no gap to even out, so nothing
// happens.
void Qz_NxdFormDlg::SpaceEvenly(int vertical)
{
  Qz_NxdCompList* list = GetObjectList();
  const int n = m_selection.Count();
  if (!list || n < 3) return;
  std::vector<SpacedItem> items;
  for (int i = 0; i < n; ++i) {
    Qz_ComponentWrapper* w = GetSelected(i);
    Qz_Component* c = w ? w->GetComponent() : nullptr;
    // Leaves before anything has moved, so a selection is never spaced in part.
    if (!c) return;
    const RECT r = c->GetRect();
    const int start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
    items.push_back({w, list->FindByObject(w), r, start, end, end - start});
  }
  int s0 = items[0].start, e1 = items[0].end, sum = 0, largest = items[0].size;
  size_t firstLargest = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    s0 = std::min(s0, items[i].start);
    e1 = std::max(e1, items[i].end);
    sum += items[i].size;
    if (items[i].size > largest) {
      largest = items[i].size;
      firstLargest = i;
    }
  }
  // freeSpace is negative when the components overlap more than they leave free. Ranges 0-20,
  // 50-70 and 90-120 give span 120, sum 70 and freeSpace 50.
  const int span = e1 - s0, freeSpace = span - sum;
  // One component enclosing the whole group: the others spread inside it.
  const bool enclosing = span == largest;

  // Insertion sort by end; equal ends keep their selection order because the comparison is strict.
  // With an enclosing component, smaller ones are kept from going in front of it, and the first
  // largest is put at index 0, where the layout loop expects it.
  std::vector<SpacedItem> sorted;
  for (size_t i = 0; i < items.size(); ++i) {
    const SpacedItem& c = items[i];
    size_t at = sorted.size();
    for (size_t j = 0; j < sorted.size(); ++j) {
      if (enclosing && sorted[j].size == largest && c.start >= sorted[j].start) continue;
      if (sorted[j].end > c.end) {
        at = j;
        break;
      }
    }
    if (at == sorted.size() && enclosing && i == firstLargest) at = 0;
    sorted.insert(sorted.begin() + (long)at, c);
  }
  // An encloser leaves n gaps around the n - 1 others, counting both of its edges. For 0-100
  // around two components of 20, freeSpace is -40 and the gap (-40 + 100) / 3 = 20, giving 20-40
  // and 60-80. Without one, the 50 free pixels of three components make gaps of 25. The division
  // drops any remainder.
  const int gap = enclosing ? (freeSpace + largest) / n : freeSpace / (n - 1);

  bool recorded = false;
  int previousEnd = enclosing ? sorted[0].start : sorted[0].end;
  for (size_t i = 1; i < sorted.size(); ++i) {
    SpacedItem& it = sorted[i];
    const int start = previousEnd + gap;
    // Advanced before the checks that may skip this component, so the ones after it are still
    // placed as if it stood in its computed spot.
    previousEnd = start + it.size;
    RECT r = it.r;
    if (vertical) ::OffsetRect(&r, 0, start - r.top);
    else ::OffsetRect(&r, start - r.left, 0);
    if (::EqualRect(&r, &it.r) || !it.e) continue;
    m_mainForm.RedrawAround(it.e->GetDesignRect());
    it.w->MoveWindow(r);
    const Qz_WString path(it.e->GetPath());
    RecordProperty(path, L"Left", IntText(it.r.left));
    RecordProperty(path, L"Top", IntText(it.r.top));
    RecordProperty(path, L"Height", IntText(it.r.bottom - it.r.top));
    RecordProperty(path, L"Width", IntText(it.r.right - it.r.left));
    if (CTracker* t = m_foreCanvas.GetSafeHwnd() ? m_foreCanvas.FindTracker(it.w) : nullptr) t->TakeEntryRect();
    recorded = true;
  }
  if (recorded) {
    CommitUndoStep();
    if (m_pView) m_pView->RefreshPositionValues();
  }
  if (m_foreCanvas.GetSafeHwnd()) m_foreCanvas.Invalidate();
}

namespace {

// Works through a copy of the selection, so the walk does not depend on the page's own list while
// components are restacked.
void ChangeZOrder(Qz_NxdFormDlg& page, bool front)
{
  Qz_NxdCompList* list = page.GetObjectList();
  if (!list) return;
  Qz_PtrList selected;
  for (int i = 0; i < page.GetSelectedCount(); ++i) selected.Add(page.GetSelected(i));
  for (int i = 0; i < selected.Count(); ++i) {
    Qz_ComponentWrapper* w = (Qz_ComponentWrapper*)selected.GetItem(i);
    Qz_NxdCompItem* e = list->FindByObject(w);
    if (!e || !w) continue;
    Qz_Variable var;
    var.name = L"TabOrder";
    var.value = Qz_Variant(w->GetTabIndex());
    page.GetPendingUndo().AddPropertyChange(NXD_AREA_DESIGN, NXD_UNDO_PROPERTY, e->GetPath(), var);
    // Committed inside the loop, so each component is an undo step of its own. The old tab index
    // is read before the calls below reorder anything.
    page.CommitUndoStep();
    // The order changes among siblings, in the list of the form, container or tab page that holds
    // the component. The object list is a second order and is moved the same way further down.
    Qz_Container* holder = page.GetHolderOf(e);
    Qz_ComponentWrapperList* wrappers = holder ? holder->GetWrapperList() : nullptr;
    if (front) Qz_NxdMainForm::BringWrapperToFront(wrappers, w);
    else Qz_NxdMainForm::SendWrapperToBack(wrappers, w);
    page.RestackCanvases();
    if (front) list->MoveToFront(e);
    else list->MoveToBack(e);
    page.Invalidate();
    page.UpdateWindow();
  }
}

}  // namespace

void Qz_NxdFormDlg::BringToFront() { ChangeZOrder(*this, true); }

void Qz_NxdFormDlg::SendToBack() { ChangeZOrder(*this, false); }
