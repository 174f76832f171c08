// The key grid of the pivot and group dataset editor: a grid whose wholly
// selected rows and columns are dragged out by their headers as text that
// names the grid they came from, and that marks where dropped keys go (a
// line with an arrow). What a drop means is the owner's.
#pragma once

#include <qz/QzGridWnd.h>

class INxdKeyGridOwner {
 public:
  virtual ~INxdKeyGridOwner() = default;
  // Every drag-over with the grid's id and the point; (0, -1, -1) when a
  // drag leaves a grid.
  virtual void OnKeyDragOver(UINT gridId, int x, int y) = 0;
  // An accepted drop: the dragging grid's id, this grid's, the cell text.
  virtual void OnKeyDrop(UINT sourceId, UINT targetId, const CString& text, int x, int y) = 0;
};

class CCrossGridCtrl : public QzGridWnd {
 public:
  CCrossGridCtrl() = default;
  void SetOwner(INxdKeyGridOwner* owner) { m_pOwner = owner; }

  void SetColumnMark(int x, int y, BOOL repaint);
  void SetRowMark(int x, int y, BOOL repaint);
  void ClearMarks(BOOL repaint);
  BOOL IsColumnMarkShown() const { return m_bColumnMark; }
  BOOL IsRowMarkShown() const { return m_bRowMark; }
  void SetDropPoint(int x, int y) { m_ptDrop = CPoint(x, y); }
  // The insertion row (column) for the drop point: index and mark point,
  // left at -1 when the point is in no band of 10 pixels around an edge.
  void GetDropRow(int& index, CPoint& point) const;
  void GetDropColumn(int& index, CPoint& point) const;
  // The drag text of a range: the id, "\n", then the selected cells' texts,
  // tab-separated columns and newline-separated rows; hidden rows and
  // columns give neither text nor separator.
  CString MakeKeyDragText(const QzCellRange& range) const;
  // Whether every non-fixed cell of the row (column) is selected.
  BOOL IsWholeRowSelected(int row) const;
  BOOL IsWholeColumnSelected(int col) const;
  BOOL IsDragPending() const { return m_bDragPending; }

  void OnDraw(CDC* dc) override;
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnStartDrag(WPARAM first, LPARAM last);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL PrepareLineDrag(CPoint point);
  DROPEFFECT EffectFor(COleDataObject* data, DWORD keyState);
  void DrawMark(CDC* dc, bool row);

  INxdKeyGridOwner* m_pOwner = nullptr;
  CPoint m_ptDrop{-1, -1};
  BOOL m_bColumnMark = FALSE;
  BOOL m_bRowMark = FALSE;
  BOOL m_bWholeLineDrag = TRUE;
  BOOL m_bDragPending = FALSE;
  QzCellPos m_pressed{-1, -1};
};
