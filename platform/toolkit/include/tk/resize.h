// Resizable dialogs: anchors of controls, the minimum size, the size grip and
// named placements; the saved placement of frames.
#pragma once
#include "core.h"
#include <mfclayer/dlg.h>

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

// The resizing engine mixed into dialogs (and later form views, sheets and pages).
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

  CWnd* m_pResizeWnd;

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
