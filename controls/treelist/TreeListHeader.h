// The tree list's own column header: captions, sort arrows and column images
// drawn from the control's column records; column resizing by the edges and
// reordering by dragging.
#pragma once
#include "mossglen/TreeListCtrl.h"

#define HDRSTYLE_SHOWN 1
#define HDRSTYLE_DRAG 2
#define HDRSTYLE_FREEDRAG 4

class CTreeListHeaderCtrl : public CWnd {
 public:
  CTreeListHeaderCtrl();
  ~CTreeListHeaderCtrl() override;

  BOOL Create(CTreeListCtrl* owner);
  void SetOwnerFont(CFont* font);
  int GetVisibleHeight() const { return (m_dwStyle & HDRSTYLE_SHOWN) ? m_nHeight : 0; }
  void SetHeaderStyle(DWORD style) { m_dwStyle = style; }
  DWORD GetHeaderStyle() const { return m_dwStyle; }

  // The column whose edge lies under x (client), or -1.
  int EdgeHit(CPoint pt, BOOL* zeroWidth) const;
  // The drop place for a column drag: the display position the column
  // goes before (0 .. count), or -1 outside.
  int DropPlace(CPoint pt) const;
  // The display position whose column rectangle holds x, or -1.
  int ColumnAt(CPoint pt) const;
  // The display position of the column under a press and the parts hit
  // (1 outside the content, 2 sort arrow, 4 image, 8 caption).
  int ColumnHit(CPoint pt, int* flags) const;
  BOOL IsResizing() const { return m_bResizing; }
  BOOL IsDragging() const { return m_bDragging; }

  void PreSubclassWindow() override;

  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint pt);
  afx_msg void OnRButtonDown(UINT flags, CPoint pt);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint pt);
  afx_msg void OnCancelMode();
  afx_msg LRESULT OnLayout(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int ScrollX() const;
  void TrackTo(CPoint pt);
  void EndDrag(CPoint pt);
  void DrawColumn(CDC* dc, CRect r, int col, BOOL dragged);
  void ShowDropMarker(int place);
  void DestroyDragWindows();
  CRect ColumnRect(int col) const;
  BOOL MakeImageLists();

 public:
  // Draws a column's content (sort arrow, caption) into a rectangle; the
  // drag image uses it too.
  void DrawColumnContent(CDC* dc, CRect content, int col);

  CTreeListCtrl* m_pOwner;
  CFont m_Font;
  int m_nHeight;
  DWORD m_dwStyle;
  HCURSOR m_hResize;
  HCURSOR m_hResizeZero;
  CImageList m_imgSort;
  CImageList m_imgColumn;
  BOOL m_bResizing;
  BOOL m_bDragging;
  BOOL m_bDragShown;
  int m_iCol;  // the column under resize or drag
  CPoint m_ptPress;
  CWnd* m_pDragWnd;
  CWnd* m_pDropWnd;
  CPoint m_ptDragOffset;
};

// Registers a plain popup window class of the tree list (drag images and
// drop markers) for the library's instance, once.
BOOL TreeListRegisterPopupClass(LPCWSTR name);

// The layered-window functions of USER32, looked up at run time; both are
// null unless the system has both.
struct TreeListLayered {
  BOOL(WINAPI* update)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
  BOOL(WINAPI* attributes)(HWND, COLORREF, BYTE, DWORD);
  bool Available() const { return update && attributes; }
};
TreeListLayered TreeListLayeredFunctions();

// A cursor, or an image list made from a bitmap strip, of the resources
// the framework's resource handle points at (the library's, inside a
// CTreeListResource).
HCURSOR TreeListLoadCursor(UINT id);
BOOL TreeListLoadImages(CImageList& list, UINT id, int cx, int grow, COLORREF mask);
