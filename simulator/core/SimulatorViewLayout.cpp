/*
 * Computes positions, sizes and choices for windows, icons, backgrounds and report headings,
 * mostly as plain arithmetic on values passed in. SimulatorIconSlots keeps the last slot between
 * calls, and SimulatorReportSort keeps the sorted column and direction. SimulatorCtrlTabStep
 * updates a depth that its caller holds. Property names and values are compared without regard to
 * case through one shared helper.
 */
#include "SimulatorViewLayout.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

std::vector<POINT> SimulatorArrangeShortcuts(const std::vector<POINT>& homes, int align,
                                             const SimulatorIconMetrics& m) {
  std::vector<POINT> placed;
  POINT cursor = {20, 10};
  for (size_t i = 0; i < homes.size(); ++i) {
    POINT p = homes[i];
    if (i == 0) {
      // A coordinate of 0 in the first home means unset and takes the default 20 or 10; any other
      // value moves the start of the whole row or column.
      if (p.x) cursor.x = p.x;
      else p.x = cursor.x;
      if (p.y) cursor.y = p.y;
      else p.y = cursor.y;
    } else if (align == 0) {
      // With a left margin of 10 and icons 32 wide, a start at x 20 puts the second icon at 62. An
      // align other than 0 or 1 leaves the later icons at their homes.
      cursor.x += m.leftMargin + m.icon.cx;
      p = cursor;
    } else if (align == 1) {
      cursor.y += m.topMargin + m.icon.cy + m.lineHeight;
      p = cursor;
    }
    placed.push_back(p);
  }
  return placed;
}

void SimulatorIconSlots::Reset(const RECT& client) {
  m_next.x = client.left + 20;
  m_next.y = client.bottom - (2 * m_m.lineHeight + 10) - m_m.icon.cy;
}

void SimulatorIconSlots::Advance(const RECT& client, bool heightChanged) {
  const int right = m_next.x + m_m.leftMargin + m_m.icon.cx;
  // The step stays in the row only if a whole icon still fits: in a client 300 wide, with margin
  // 10 and icon 32, x 230 would lead to 272, and 304 is too far, so a new row starts above.
  if (right + m_m.icon.cx <= client.right - client.left) {
    m_next.x = right;
    return;
  }
  // A changed height makes the old row position stale, so rows are counted from the bottom again
  // before going up one.
  if (heightChanged || m_next.y >= client.bottom) m_next.y = client.bottom - m_m.icon.cy - m_m.lineHeight;
  m_next.y -= m_m.topMargin + m_m.icon.cy + m_m.lineHeight;
  m_next.x = 20;
}

POINT SimulatorIconSlots::Take(const RECT& client, const std::vector<SimulatorMinimisedIcon>& placed,
                               bool heightChanged) {
  // The point (0, 0) marks a cursor that has not been set yet.
  if (m_next.x == 0 && m_next.y == 0) Reset(client);
  if (!PtInRect(&client, m_next)) Advance(client, heightChanged);
  // The last occupied slot: the highest row, in it the one furthest right.
  const SimulatorMinimisedIcon* last = nullptr;
  for (const SimulatorMinimisedIcon& icon : placed) {
    // Icons dragged elsewhere do not count as occupying a slot, unless they are marked
    // singleShortcut.
    if (icon.movedByHand && !icon.singleShortcut) continue;
    if (!last || icon.at.y < last->at.y || (icon.at.y == last->at.y && icon.at.x > last->at.x)) last = &icon;
  }
  if (!last) {
    Reset(client);
    return m_next;
  }
  // If the last icon lies higher than the cursor, only its x is taken and the cursor keeps its
  // row.
  if (last->at.y < m_next.y) m_next.x = last->at.x;
  else m_next = last->at;
  Advance(client, heightChanged);
  return m_next;
}

void SimulatorIconSlots::FollowBottom(int delta, int clientHeight) {
  // Moves the cursor as far as the bottom edge moved; a y of 0 is left alone, as is a delta of the
  // client height or more.
  if (m_next.y != 0 && delta != 0 && delta < clientHeight) m_next.y += delta;
}

SIZE SimulatorCascadeReserve(int clientWidth, SIZE step) {
  SIZE reserve = {0, 0};
  if (step.cx <= 0) return reserve;
  // A seventh of the width, taken to whole steps plus one: width 1000 and step 20 give 142, 7
  // steps, then 8, so 160. The height gets the same number of steps.
  reserve.cx = (clientWidth / 7 / step.cx + 1) * step.cx;
  reserve.cy = reserve.cx / step.cx * step.cy;
  return reserve;
}

RECT SimulatorNextCascade(const RECT& last, const RECT& client, SIZE step) {
  // With a client 1000 wide and step 20, the first window is 840 wide and moves 8 times until its
  // right edge reaches 1000; the next one starts again at the corner.
  if (!IsRectEmpty(&last) && last.right < client.right) {
    RECT next = last;
    OffsetRect(&next, step.cx, step.cy);
    return next;
  }
  const int w = client.right - client.left, h = client.bottom - client.top;
  const SIZE reserve = SimulatorCascadeReserve(w, step);
  return RECT{0, 0, w - reserve.cx, h - reserve.cy};
}

POINT SimulatorCentre(SIZE size, const RECT& area) {
  POINT p = {(area.left + area.right) / 2 - size.cx / 2, (area.top + area.bottom) / 2 - size.cy / 2};
  // The near edge is tested first, so a window 500 wide in an area from 0 to 300 goes from -100 to
  // 0 and keeps its left part in view.
  if (p.x < area.left) p.x = area.left;
  else if (p.x + size.cx > area.right) p.x = area.right - size.cx;
  if (p.y < area.top) p.y = area.top;
  else if (p.y + size.cy > area.bottom) p.y = area.bottom - size.cy;
  return p;
}

int SimulatorCtrlTabStep(int count, int active, int& depth, bool shift) {
  if (count <= 0) return -1;
  // The step uses the depth as it was before this call; with one window it becomes 0 and the
  // active one is reached again.
  const int steps = std::max(1, depth) % count;
  // The added count keeps the remainder from going negative: from 0 back by 1 among 5 gives 4.
  const int reached = shift ? ((active - steps) % count + count) % count : (active + steps) % count;
  // Depth grows forward and shrinks with shift, held between 1 and count - 1, so that a step never
  // comes full circle.
  depth = std::max(1, std::min(depth + (shift ? -1 : 1), std::max(1, count - 1)));
  return reached;
}

namespace {
bool SameText(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b)
    if (towlower(*a) != towlower(*b)) return false;
  // Equal only when both texts ended together, so a prefix does not match.
  return *a == *b;
}

SimulatorWindowAction NamedAction(const wchar_t* name, const wchar_t* value) {
  typedef SimulatorWindowAction A;
  static const struct {
    const wchar_t* name;
    const wchar_t* value;
    A action;
  } table[] = {{L"MDIStatus", L"Max", A::Maximize},     {L"MDIStatus", L"Min", A::Minimize},
               {L"MDIStatus", L"Normal", A::Restore},   {L"ShowWindow", L"Maximize", A::Maximize},
               {L"ShowWindow", L"Minimize", A::Minimize}, {L"ShowWindow", L"Restore", A::Restore},
               {L"ShowWindow", L"Show", A::Show},       {L"ShowWindow", L"Hide", A::Hide}};
  // Icon is decided by the name alone; its value is not looked at here.
  if (SameText(name, L"Icon")) return A::Icon;
  for (const auto& t : table)
    if (SameText(name, t.name) && SameText(value, t.value)) return t.action;
  return A::None;
}
}  // namespace

SimulatorWindowAction SimulatorWindowPropertyAction(const wchar_t* name, const wchar_t* value, bool resizable,
                                                    bool hasIcon, bool markedMinimised) {
  typedef SimulatorWindowAction A;
  const A action = NamedAction(name ? name : L"", value ? value : L"");
  // A window of fixed size ignores Maximize and Restore, while Show and Hide pass all these
  // checks.
  if (!resizable && (action == A::Maximize || action == A::Restore)) return A::None;
  if (action == A::Minimize && (!hasIcon || markedMinimised)) return A::None;
  if (action == A::Icon && !hasIcon) return A::None;
  return action;
}

SimulatorMaximisedPlace SimulatorMaximisedChild(SIZE client, int f, int g, bool fullCaption, int caption,
                                                POINT track) {
  SimulatorMaximisedPlace p;
  // Pushes the frame outside the client: 800 by 600 with f and g of 4 gives (-4, -4) and 808 by
  // 608. A full caption of 20 then moves the top to -24 and makes the height 628.
  p.position = {-f, -g};
  p.size = {client.cx + 2 * f, client.cy + 2 * g};
  p.track = track;
  if (p.track.y < p.size.y) p.track.y = p.size.y;
  // The width is compared with the client, not with the enlarged size, so a track width of 803
  // stays in that example.
  if (p.track.x < client.cx) p.track.x = p.size.x;
  if (fullCaption) {
    p.position.y -= caption;
    p.size.y += caption;
    p.track.y += caption;
  }
  return p;
}

bool QzRectPart(const RECT& r, const wchar_t* name, long& value) {
  const struct {
    const wchar_t* name;
    long value;
  } parts[] = {{L"Left", r.left},     {L"Top", r.top},      {L"Width", r.right - r.left},
               {L"Height", r.bottom - r.top}, {L"Right", r.right}, {L"Bottom", r.bottom}};
  for (const auto& p : parts)
    if (name && SameText(name, p.name)) {
      value = p.value;
      return true;
    }
  return false;
}

bool QzSetRectPart(RECT& r, const wchar_t* name, long value) {
  if (!name) return false;
  // Left and Top move the rectangle and keep its size, whereas Right and Bottom resize it. The far
  // edge must be changed first, as it needs the old near edge: left 10, right 110, set to 30,
  // gives right 130.
  if (SameText(name, L"Left")) r.right += value - r.left, r.left = value;
  else if (SameText(name, L"Top")) r.bottom += value - r.top, r.top = value;
  else if (SameText(name, L"Width")) r.right = r.left + value;
  else if (SameText(name, L"Height")) r.bottom = r.top + value;
  else if (SameText(name, L"Right")) r.right = value;
  else if (SameText(name, L"Bottom")) r.bottom = value;
  else return false;
  return true;
}

int SimulatorBackgroundAlign(const wchar_t* text, bool vertical) {
  // Null or an unknown text means centred.
  if (!text) return 1;
  if (SameText(text, vertical ? L"Top" : L"LEFT")) return 0;
  if (SameText(text, vertical ? L"BOTTOM" : L"RIGHT")) return 2;
  return 1;
}

namespace {
long DrawnLength(const wchar_t* text, long client, long bitmap) {
  if (text && SameText(text, L"Max")) return client;
  const long n = text ? (long)wcstol(text, nullptr, 10) : 0;
  // Missing, zero, negative or non-numeric text falls back to the bitmap's own size.
  return n >= 1 ? n : bitmap;
}
long Aligned(int align, long start, long room, long length) {
  // A length greater than the room gives a negative offset, so the picture overhangs both sides
  // alike.
  if (align == 1) return start + (room - length) / 2;
  if (align == 2) return start + room - length;
  return start;
}
}  // namespace

RECT SimulatorBackgroundRect(const RECT& client, SIZE bitmap, const wchar_t* width, const wchar_t* height, int align,
                             int valign) {
  const long cw = client.right - client.left, ch = client.bottom - client.top;
  // A 100 by 50 bitmap in a 400 by 300 client at the origin, with width "Max", no height, align 1
  // and valign 2, gives {0, 250, 400, 300}.
  const long w = DrawnLength(width, cw, bitmap.cx), h = DrawnLength(height, ch, bitmap.cy);
  const long x = Aligned(align, client.left, cw, w), y = Aligned(valign, client.top, ch, h);
  return RECT{x, y, x + w, y + h};
}

std::vector<std::wstring> SimulatorReportTitles(const std::wstring& headerTitle) {
  std::vector<std::wstring> titles;
  size_t from = 0;
  // "A:B:C:D" gives A, B and C, and the rest is dropped; "A" alone is filled up with two empty
  // titles.
  while (titles.size() < 3) {
    const size_t at = headerTitle.find(L':', from);
    titles.push_back(headerTitle.substr(from < headerTitle.size() ? from : headerTitle.size(),
                                        at == std::wstring::npos ? std::wstring::npos : at - from));
    if (at == std::wstring::npos) break;
    from = at + 1;
  }
  titles.resize(3);
  return titles;
}

bool SimulatorReportSort::Click(int clicked) {
  if (clicked != 0 && clicked != 1) return false;
  // Must come before column is updated, since it compares with the old one: the same column flips
  // the direction, another starts ascending.
  ascending = clicked == column ? !ascending : true;
  column = clicked;
  return true;
}
