// A tree control in which several items can be selected (mouse, keys and a
// rubber band) while its parent sees the notifications of a single-selection
// tree, and the drop source of drags out of the designer's trees, which moves
// the main frame's drag image.
#pragma once
#include <mfclayer.h>

#include <set>

// The caret's state bit (the system headers of this compiler lack it).
#ifndef TVIS_FOCUSED
#define TVIS_FOCUSED 0x0001
#endif

struct NxdDragImageState;

class CMultiTree : public CTreeCtrl {
  DECLARE_DYNAMIC(CMultiTree)
 public:
  CMultiTree();

  void SetMultiSelect(BOOL multi) { m_multi = multi; }
  BOOL IsMultiSelect() const { return m_multi; }
  void SetBandLabel(BOOL textOnly) { m_bandLabel = textOnly; }
  HTREEITEM GetAnchor() const { return m_anchor; }
  BOOL IsNotifying() const { return m_notifying; }

  // Selected (TVIS_SELECTED) and focused (TVIS_FOCUSED: the caret) states;
  // 0 when the parent or the control refused.
  BOOL SetItemStateMulti(HTREEITEM item, UINT state, UINT mask);
  UINT GetItemStateMulti(HTREEITEM item, UINT mask) const;

  // Selected items in visible order (items inside collapsed parents are not visited).
  HTREEITEM GetFirstSelectedItem() const;
  HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
  UINT GetSelectedCount() const;
  void GetSelectedList(CPtrList& list) const;
  void SelectAll(BOOL select);
  void SelectAllExcept(BOOL select, HTREEITEM except);
  void SelectRange(HTREEITEM first, HTREEITEM last, BOOL clearOutside);

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg BOOL OnItemExpanding(NMHDR* nm, LRESULT* result);
  afx_msg BOOL OnItemExpanded(NMHDR* nm, LRESULT* result);
  afx_msg LRESULT OnDropCaret(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsSelected(HTREEITEM item) const { return (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }
  void OnButtonDown(BOOL left, UINT flags, CPoint point);
  void SelectOnButtonDown(BOOL left, UINT flags, HTREEITEM item);
  void TrackClick(BOOL left, UINT flags, HTREEITEM item, CPoint point);
  void RubberBand(BOOL left, UINT flags, CPoint point);
  void UpdateBandSelection(const CRect& band, std::set<HTREEITEM>& remembered, BOOL ctrl, BOOL shift);
  BOOL SendSelNotify(UINT code, HTREEITEM item, BOOL selecting);
  void SendClick(BOOL left);
  void DeselectDescendants(HTREEITEM item, BOOL& hadCaret);
  void RedrawSelected();

  BOOL m_multi = TRUE;
  HTREEITEM m_anchor = nullptr;
  BOOL m_notifying = FALSE;
  BOOL m_bandLabel = FALSE;
  HTREEITEM m_caretlessAfter = nullptr;
};

// The drop source of drags out of the trees: it hides the frame's drag image
// while the cursor is outside the bound window (moved in by one pixel at the
// left, top and bottom edges) and shows and moves it inside.
class CNxdDropSource : public COleDropSource {
  DECLARE_DYNAMIC(CNxdDropSource)
 public:
  CNxdDropSource();
  void SetBoundWindow(CWnd* window) { m_bound = window; }
  // The drag image state; the main frame's by default.
  void SetDragState(NxdDragImageState* state) { m_state = state; }
  SCODE GiveFeedback(DROPEFFECT effect) override;

 private:
  CWnd* m_bound = nullptr;
  NxdDragImageState* m_state = nullptr;
};
