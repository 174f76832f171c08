// A list control whose selected rows the user drags to a new place in the
// list; texts, sub-item texts, images, data, states and checks move along.
#pragma once
#include <mfclayer.h>
#include "mossglen/export.h"

class MOSSGLEN_API CDragDropListCtrl : public CListCtrl {
 public:
  enum EScrollDirection { scrollNull = 0, scrollUp = 1, scrollDown = 2 };

  CDragDropListCtrl();
  ~CDragDropListCtrl() override;

  bool IsDragging() const { return m_pDragImage != nullptr; }
  CImageList* CreateDragImageEx(LPPOINT hotSpot);
  void UpdateSelection(int row);
  void RestorePrevDropItemState();
  void SetScrollTimer(EScrollDirection direction);
  void KillScrollTimer();
  void DropItem();

  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  afx_msg void OnBeginDrag(NMHDR* hdr, LRESULT* result);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 protected:
  CDWordArray m_anDragIndexes;
  int m_nDropIndex;
  CImageList* m_pDragImage;
  int m_nPrevDropIndex;
  UINT m_uPrevDropState;
  DWORD m_dwStyle;
  EScrollDirection m_ScrollDirection;
  UINT_PTR m_uScrollTimer;
};
