// Resizable dialogs: anchors of controls, the minimum size, the size grip and
// named placements; the saved placement of frames.
#pragma once
#include "core.h"
#include <mfclayer/dlg.h>
#include <mfclayer/sheet.h>
#include <mfclayer/view.h>

// The control id of the size grip of resizable top-level windows.
#define TK_IDW_SIZEGRIP 0xE8F0

// A point of the size change: a control's corner moves by this fraction of
// the change of its parent's client size.
struct TK_API TkAnchor {
  double x;
  double y;
  TkAnchor() : x(0), y(0) {}
  TkAnchor(double ax, double ay) : x(ax), y(ay) {}
  static const TkAnchor TopLeft;      // (0, 0)
  static const TkAnchor TopRight;     // (1, 0)
  static const TkAnchor BottomLeft;   // (0, 1)
  static const TkAnchor BottomRight;  // (1, 1)
};

// The rule of anchors as a plain computation: where a control that had rect
// when its parent's client size was base goes at the client size now.
TK_API CRect AFXAPI TkAnchoredRect(const CRect& rect, CSize base, CSize now, TkAnchor topLeft, TkAnchor bottomRight);

// The resizing engine mixed into dialogs, form views, sheets and pages.
class TK_API CXTResize {
 public:
  // window: the resizable window itself (the class that mixes this in).
  explicit CXTResize(CWnd* window);
  virtual ~CXTResize();

  // Anchors a control: its rectangle and the client size now are the base;
  // again for the same control, the anchors are replaced and the base taken anew.
  BOOL SetResize(UINT id, TkAnchor topLeft, TkAnchor bottomRight);
  BOOL SetResize(HWND control, TkAnchor topLeft, TkAnchor bottomRight);
  BOOL RemoveResize(UINT id);
  void RemoveAllControls();
  int GetResizeCount() const { return (int)m_items.GetSize(); }

  // Places every anchored control for the current client size (one deferred batch).
  virtual void Size();

  // The smallest window size the user can drag to (the initial size by default).
  void SetMinSize(CSize size) { m_minSize = size; }
  CSize GetMinSize() const { return m_minSize; }
  HWND GetSizeGrip() const { return m_hGrip; }

  // Named placements in the application profile, section name.
  // No saved value: FALSE, nothing changes. A saved rectangle on no monitor
  // is centred on the owner.
  BOOL RestorePlacement(LPCWSTR name);
  BOOL StorePlacement(LPCWSTR name);
  // Restores now and stores when the window is destroyed.
  BOOL AutoPlacement(LPCWSTR name);

 protected:
  // Called once the window exists: records the minimum size; top-level
  // windows get a sizing frame (when they had none) and a size grip.
  void InitResize();
  void OnResizeSize();
  void OnResizeGetMinMaxInfo(MINMAXINFO* info);
  void OnResizeDestroy();
  // The size the controls of the window are laid out for, and the offset of
  // their places (a scrolled form view lays out its whole form).
  virtual CSize GetLayoutSize() const;
  virtual CPoint GetLayoutOffset() const;

  CWnd* m_pResizeWnd;
  // Controls anchored before the first layout take this size as their base
  // (a form view's template size); empty: the size at SetResize.
  CSize m_sizeTemplate{0, 0};

 private:
  struct Item {
    HWND hWnd;
    CRect base;      // in the parent's client coordinates
    CSize baseSize;  // the parent's client size then
    TkAnchor topLeft;
    TkAnchor bottomRight;
    BOOL groupBox;
  };
  int FindItem(HWND hWnd) const;
  void PlaceGrip();
  CArray<Item, const Item&> m_items;
  CSize m_minSize{0, 0};
  HWND m_hGrip = nullptr;
  CString m_strAutoPlacement;
  BOOL m_bInitDone = FALSE;
  BOOL m_bLaidOut = FALSE;
};

class TK_API CXTResizeDialog : public CDialog, public CXTResize {
  DECLARE_DYNAMIC(CXTResizeDialog)
 public:
  CXTResizeDialog();
  explicit CXTResizeDialog(UINT templateId, CWnd* parent = nullptr);
  virtual ~CXTResizeDialog();
  virtual BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// A form view whose controls follow their anchors. The base of the anchors
// is the template's size; below it the view scrolls over the whole form.
class TK_API CXTResizeFormView : public CFormView, public CXTResize {
  DECLARE_DYNAMIC(CXTResizeFormView)
 public:
  explicit CXTResizeFormView(UINT templateId);
  virtual ~CXTResizeFormView();
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr) override;

 protected:
  virtual CSize GetLayoutSize() const override;
  virtual CPoint GetLayoutOffset() const override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// A property page whose controls follow their anchors as the sheet sizes it.
class TK_API CXTResizePropertyPage : public CPropertyPage, public CXTResize {
  DECLARE_DYNAMIC(CXTResizePropertyPage)
 public:
  CXTResizePropertyPage();
  explicit CXTResizePropertyPage(UINT templateId, UINT captionId = 0);
  virtual ~CXTResizePropertyPage();
  virtual BOOL OnInitDialog() override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// A resizable property sheet (or wizard): the tab control grows with it,
// the buttons and the wizard's line keep their distance to the lower right,
// and the active page fills the pages' area.
class TK_API CXTResizePropertySheet : public CPropertySheet, public CXTResize {
  DECLARE_DYNAMIC(CXTResizePropertySheet)
 public:
  CXTResizePropertySheet();
  explicit CXTResizePropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CXTResizePropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  virtual ~CXTResizePropertySheet();
  virtual BOOL OnInitDialog() override;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void Size() override;
  // The area the active page fills, in the sheet's client coordinates.
  CRect GetPageRect() const;

 protected:
  void PlaceActivePage();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnDestroy();
  CRect m_rectPage0{0, 0, 0, 0};
  CSize m_sizePage0{0, 0};
  DECLARE_MESSAGE_MAP()
};

// A group box that paints its frame and caption only: its inside is never
// erased or filled, so resizing a dialog leaves no smear over the controls
// it frames.
class TK_API CXTResizeGroupBox : public CButton {
  DECLARE_DYNAMIC(CXTResizeGroupBox)
 public:
  CXTResizeGroupBox();
  virtual ~CXTResizeGroupBox();
  // The frame's rectangle (from the middle of the caption down), client coordinates.
  CRect GetFrameRect(CDC* dc) const;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

// The saved normal rectangle and show command of a frame window.
class TK_API CXTWindowPos {
 public:
  CXTWindowPos();
  virtual ~CXTWindowPos();
  // Applies the saved rectangle without showing the window; a rectangle on no
  // monitor leaves the window where it is. FALSE when nothing was saved.
  BOOL LoadWindowPos(CWnd* wnd, LPCWSTR section = L"WindowPos");
  BOOL SaveWindowPos(CWnd* wnd, LPCWSTR section = L"WindowPos");
  // SW_SHOWMAXIMIZED or SW_SHOWNORMAL, as saved (a minimised window saves as normal).
  int GetShowCmd() const { return m_nShowCmd; }
  const CRect& GetRect() const { return m_rect; }

 private:
  int m_nShowCmd = SW_SHOWNORMAL;
  CRect m_rect{0, 0, 0, 0};
};
