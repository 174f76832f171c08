// The window of the multi-line tab: a tab control that sizes its buttons
// from the pages' images and texts, places the page windows, paints itself
// completely and turns input into the component's events. The control's
// own scroll arrows are taken over by a CLBSpinButtonCtrl.
#pragma once

#include <vector>

#include "CLBSpinButtonCtrl.h"
#include "Qz_MultiLineTab.h"

class Qz_MultiLineTabWin32 : public CTabCtrl {
 public:
  explicit Qz_MultiLineTabWin32(Qz_MultiLineTab* component);
  ~Qz_MultiLineTabWin32() override;

  HWND CreateTabWindow(const RECT& r, HWND parent, UINT id);
  void DestroyTabWindow();
  void ApplyMultiLine(int flag);
  void ApplyKeepHoriz(int flag);
  void ApplyButtonLocation(int code);
  void SetTextAngle(int angle);
  void RecalcItemExtents();
  void UpdateItemSizes();
  int InsertTabItem(QzTabPageBase* page, const wchar_t* text, const wchar_t* imageId, int image, int pos);
  void DeleteTabItem(int index);
  int DeleteAllTabItems();
  int SetTabItemText(int index, const wchar_t* text);
  int SetTabItemImage(int index, const wchar_t* imageId);
  int IsTabItemEnabled(int index) const;
  void GetTabItemRect(int index, RECT& r);
  int HitTestTab(int x, int y);
  int GetTabItemCount() { return GetItemCount(); }
  SIZE SetItemSizeWH(int w, int h);
  RECT LayoutPages(RECT& out, int index);
  void SetWindowFont(HFONT font);
  void AttachScrollArrows();
  void RestoreSelection();
  int SelectPage(int index);
  int SelectDesignPage(int index);
  int GetCurrentIndex() const { return pendingIndex; }
  int GetDesignIndex() const;
  Qz_MultiLineTab* GetComponent() const { return component; }
  void SetSelTextColor(DWORD c) { selTextColor = c; selTextColorSet = 1; }
  void SetMouseOverColor(DWORD c) { mouseOverColor = c; mouseOverEnabled = 1; }
  void UpdateWindowRegion();
  void InvalidateTabItem(int index, int erase);
  int FindFirstVisibleItem(int horizontalRule);
  void MeasureItemImage(const wchar_t* imageId);
  void MeasureItemText(const wchar_t* text);
  // The page of a button (the button's parameter).
  QzTabPageBase* PageOfItem(int index);
  void ActivatePage(int index, int on);

  // Focus travel.
  Qz_Component* GetFocusedComponent(int flag);
  Qz_Component* GetNextFocusComponent(int flag);
  Qz_Component* GetPrevFocusComponent(int flag);
  Qz_Component* GetLastFocusComponent(int flag);
  HWND GetNextTabHwnd(HWND h, int next);

  BOOL PreTranslateMessage(MSG* msg) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  virtual void DrawBorder(LPDRAWITEMSTRUCT dis);
  virtual void DrawTabButton(LPDRAWITEMSTRUCT dis);
  virtual COLORREF GetTabFaceColor(int selected) { return GetSysColor(COLOR_BTNFACE); }
  virtual COLORREF GetTabShadeColor();
  static COLORREF BlendColor(COLORREF c, double factor);
  // The page area and the border width for the current location.
  int BorderWidth() const;

  // State (see the component for the shared part).
  Qz_MultiLineTab* component;
  HWND focusedHwnd;
  int currentIndex;
  int pendingIndex;
  int designIndex;
  std::vector<Qz_WString> itemImageIds;
  std::vector<int> itemEnabled;
  DWORD selTextColor;
  int selTextColorSet;
  DWORD mouseOverColor;
  int mouseOverEnabled;
  int hotIndex;
  int hotTimerActive;
  HBRUSH ctlColorBrush;
  int lastDrawnSelection;
  CLBSpinButtonCtrl scrollArrows;
  int textAngle;
  HFONT angledSelectFont, angledFont;
  // System keys given to the control's own handling (F10 never is).
  int sysKeysPassed;
  QzTabPageBase* lastActivatedPage;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT p);
  void OnRButton(UINT message, WPARAM wParam, POINT p);
  void OnMouseMove(UINT flags, POINT p);
  void OnTimer(UINT_PTR id);
  int OnSysKeyDown(WPARAM key, LPARAM data);
  void OnSetFocus(HWND previous);
  void OnKillFocus(HWND next);
  void NotifyArrows(int horizontalRule);
  HFONT CreateAngledFont(const Qz_FontInfo& desc, int angle);
  void DrawItemImage(HDC dc, const RECT& r1, int state, QzTabPageBase* page, const Qz_WString& imageId, RECT& rt,
                     int& drawn);
  int IsRunning() const;
  int FireTabEvent(int id, Qz_VariantList* args, Qz_Variant* result);
};
