// The tree list's tool tip: shows the whole text of a cell that does not
// fit, laid over the cell, fading in and out where layered windows exist.
#pragma once
#include "mossglen/TreeListCtrl.h"

class CTreeListTipCtrl : public CWnd {
 public:
  CTreeListTipCtrl();
  ~CTreeListTipCtrl() override;

  BOOL Create(CTreeListCtrl* owner);
  void SetTipFont(CFont* font);
  // cell: client coordinates of the owner; answers whether the tip shows.
  BOOL Show(const CRect& cell, LPCWSTR text, UINT format);
  void Hide();

  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyAlpha();

  int m_nStep;
  int m_nFadeIn;
  int m_nFadeOut;
  BOOL m_bLayered;
  int m_nAlpha;
  CRect m_rcCell;
  UINT m_nFormat;
  CRect m_rcTip;
  CString m_strText;
  CFont m_Font;
  CTreeListCtrl* m_pOwner;
};
