// CPoint, CSize and CRect: the system's POINT, SIZE and RECT with members.
#pragma once
#include "export.h"

// Does integer arithmetic on points, sizes and rectangles, returning results by value. The three
// classes convert into one another: the difference of two points is a size, a point moved by a
// size is a point, and either one combined with a rectangle gives a moved rectangle. Rectangle
// work goes partly through the system's rectangle functions and partly through direct edge
// arithmetic. None of the classes adds data or virtual functions, so each keeps the layout of its
// system structure, which the corner accessors of the rectangle rely on.
class CSize;
class CRect;

class CPoint : public tagPOINT {
 public:
  CPoint() { x = 0; y = 0; }
  CPoint(int ix, int iy) { x = ix; y = iy; }
  CPoint(POINT pt) { x = pt.x; y = pt.y; }
  CPoint(SIZE sz) { x = sz.cx; y = sz.cy; }
  // The signed low and high words, as in mouse messages.
  CPoint(LPARAM lParam) { x = (short)LOWORD(lParam); y = (short)HIWORD(lParam); }

  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT pt) { x += pt.x; y += pt.y; }
  void Offset(SIZE sz) { x += sz.cx; y += sz.cy; }
  void SetPoint(int ix, int iy) { x = ix; y = iy; }

  bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
  bool operator!=(POINT pt) const { return !(*this == pt); }
  void operator+=(SIZE sz) { x += sz.cx; y += sz.cy; }
  void operator-=(SIZE sz) { x -= sz.cx; y -= sz.cy; }
  void operator+=(POINT pt) { x += pt.x; y += pt.y; }
  void operator-=(POINT pt) { x -= pt.x; y -= pt.y; }
  // Only declared here because CSize and CRect are still incomplete at this point; the bodies
  // follow once all three classes are defined.
  inline CPoint operator+(SIZE sz) const;
  inline CPoint operator-(SIZE sz) const;
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
  inline CSize operator-(POINT pt) const;
  inline CRect operator+(const RECT* rc) const;
  inline CRect operator-(const RECT* rc) const;
};

class CSize : public tagSIZE {
 public:
  CSize() { cx = 0; cy = 0; }
  CSize(int x, int y) { cx = x; cy = y; }
  CSize(SIZE sz) { cx = sz.cx; cy = sz.cy; }
  CSize(POINT pt) { cx = pt.x; cy = pt.y; }
  // The casts to short keep the sign of each half: 0xFFFF0005 gives cx = 5 and cy = -1, not 65535.
  // Being explicit, it keeps a plain number from turning into a size unnoticed.
  explicit CSize(DWORD dw) { cx = (short)LOWORD(dw); cy = (short)HIWORD(dw); }

  void SetSize(int x, int y) { cx = x; cy = y; }
  bool operator==(SIZE sz) const { return cx == sz.cx && cy == sz.cy; }
  bool operator!=(SIZE sz) const { return !(*this == sz); }
  void operator+=(SIZE sz) { cx += sz.cx; cy += sz.cy; }
  void operator-=(SIZE sz) { cx -= sz.cx; cy -= sz.cy; }
  CSize operator+(SIZE sz) const { return CSize(cx + sz.cx, cy + sz.cy); }
  CSize operator-(SIZE sz) const { return CSize(cx - sz.cx, cy - sz.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
  CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
  inline CRect operator+(const RECT* rc) const;
  inline CRect operator-(const RECT* rc) const;
};

class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& rc) { ::CopyRect(this, &rc); }
  CRect(const RECT* rc) { ::CopyRect(this, rc); }
  // The far corner is computed, not stored as given: point (5, 5) with size (10, 20) gives the
  // edges 5, 5, 15, 25. A negative size leaves right below left until NormalizeRect is called.
  CRect(POINT pt, SIZE sz) { left = pt.x; top = pt.y; right = pt.x + sz.cx; bottom = pt.y + sz.cy; }
  CRect(POINT topLeft, POINT bottomRight) {
    left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y;
  }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(right - left, bottom - top); }
  // Views left and top in place as a point, so writing through the reference moves that corner of
  // this rectangle. It depends on left, top, right, bottom lying in that order and on CPoint being
  // exactly two LONGs; the reference lasts only as long as the rectangle.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
  // Integer division drops the fraction toward zero: edges 1 and 4 give 2, while -4 and -1 give
  // -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // True when width or height is zero or negative. The :: is needed here and in the calls below,
  // since the member of the same name would otherwise hide the system function.
  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Stricter than IsRectEmpty: edges 5, 5, 5, 9 are empty but not null.
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // The right and bottom edges lie outside, so a rectangle 0, 0, 10, 10 holds (9, 9) but not (10,
  // 10). With swapped edges no point matches; normalize first.
  BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
  BOOL EqualRect(LPCRECT rc) const { return ::EqualRect(this, rc); }

  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT topLeft, POINT bottomRight) { ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(LPCRECT rc) { ::CopyRect(this, rc); }
  // Swaps each axis on its own: 30, 5, 10, 20 becomes 10, 5, 30, 20.
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }
  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE sz) { ::InflateRect(this, sz.cx, sz.cy); }
  // The four fields of rc are margins per side, not a position: 10, 10, 30, 30 with margins 1, 2,
  // 3, 4 becomes 9, 8, 33, 34.
  void InflateRect(LPCRECT rc) { left -= rc->left; top -= rc->top; right += rc->right; bottom += rc->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
  void DeflateRect(SIZE sz) { ::InflateRect(this, -sz.cx, -sz.cy); }
  void DeflateRect(LPCRECT rc) { left += rc->left; top += rc->top; right -= rc->right; bottom -= rc->bottom; }
  // Nothing stops the edges from crossing: 0, 0, 10, 10 deflated by 6, 0, 6, 0 ends with left 6
  // and right 4.
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT pt) { ::OffsetRect(this, pt.x, pt.y); }
  void OffsetRect(SIZE sz) { ::OffsetRect(this, sz.cx, sz.cy); }
  // Right must be set first, because Width() still reads the old left. Moving edges 10 and 30 to 5
  // gives right = 20 + 5 = 25, then left = 5; the other order would lose the width.
  void MoveToX(int x) { right = Width() + x; left = x; }
  void MoveToY(int y) { bottom = Height() + y; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT pt) { MoveToX(pt.x); MoveToY(pt.y); }
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& rc) { ::CopyRect(this, &rc); return *this; }
  bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != 0; }
  bool operator!=(const RECT& rc) const { return !(*this == rc); }
  void operator+=(POINT pt) { OffsetRect(pt); }
  void operator+=(SIZE sz) { OffsetRect(sz); }
  // A rectangle operand grows the edges outward as margins, whereas a point or size operand moves
  // the whole rectangle.
  void operator+=(LPCRECT rc) { InflateRect(rc); }
  void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
  void operator-=(SIZE sz) { OffsetRect(-sz.cx, -sz.cy); }
  void operator-=(LPCRECT rc) { DeflateRect(rc); }
  void operator&=(const RECT& rc) { ::IntersectRect(this, this, &rc); }
  void operator|=(const RECT& rc) { ::UnionRect(this, this, &rc); }
  CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
  CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
  CRect operator+(SIZE sz) const { CRect r(*this); r.OffsetRect(sz); return r; }
  CRect operator-(SIZE sz) const { CRect r(*this); r.OffsetRect(-sz.cx, -sz.cy); return r; }
  CRect operator+(LPCRECT rc) const { CRect r(*this); r.InflateRect(rc); return r; }
  CRect operator-(LPCRECT rc) const { CRect r(*this); r.DeflateRect(rc); return r; }
  // Without an overlap the result is all zeros, so the ignored return value can be recovered with
  // IsRectEmpty.
  CRect operator&(const RECT& rc) const { CRect r; ::IntersectRect(&r, this, &rc); return r; }
  // The smallest rectangle around both; an empty operand does not stretch it.
  CRect operator|(const RECT& rc) const { CRect r; ::UnionRect(&r, this, &rc); return r; }
};

inline CPoint CPoint::operator+(SIZE sz) const { return CPoint(x + sz.cx, y + sz.cy); }
inline CPoint CPoint::operator-(SIZE sz) const { return CPoint(x - sz.cx, y - sz.cy); }
inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }
inline CRect CPoint::operator+(const RECT* rc) const { CRect r(rc); r.OffsetRect(x, y); return r; }
// Moves a copy of rc back by this point, despite the operand order: (3, 4) minus 10, 10, 20, 20
// gives 7, 6, 17, 16.
inline CRect CPoint::operator-(const RECT* rc) const { CRect r(rc); r.OffsetRect(-x, -y); return r; }
inline CRect CSize::operator+(const RECT* rc) const { CRect r(rc); r.OffsetRect(cx, cy); return r; }
inline CRect CSize::operator-(const RECT* rc) const { CRect r(rc); r.OffsetRect(-cx, -cy); return r; }
