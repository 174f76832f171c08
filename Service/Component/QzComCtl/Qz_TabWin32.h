// The window of the single-line tab: a tab control with one row of buttons
// (scrolled by the control's own arrows), whose buttons carry their pages,
// and which shows the page of the selected button below the row.
#pragma once

#include <qz/QzFormWin32.h>

#include <commctrl.h>

#include <vector>

#include "Qz_Tab.h"

class Qz_TabWin32 : public Qz_CompWin32 {
 public:
  explicit Qz_TabWin32(Qz_Tab* component);
  ~Qz_TabWin32() override;

  HWND CreateTabWindow(const RECT& r, HWND parent, UINT id);
  void DestroyTabWindow();
  int GetItemCount() const;
  // Inserts a button for the page at pos (-1 appends); its index, or -1.
  int InsertTabItem(QzTabPageBase* page, const wchar_t* text, int pos);
  void DeleteTabItem(int index);
  void DeleteAllTabItems();
  int SetTabItemText(int index, const wchar_t* text);
  // The button image of a page: its ImageID from the project's images, in
  // the window's image list (sized by the first image); -1 for none.
  // The page's image in the tab's image list, in the slot replace when it
  // names one; -1 without an image.
  int AddPageImage(QzTabPageBase* page, int replace = -1);
  // Shows the page's ImageID anew on the button at index; 1 when set.
  int SetTabItemImage(int index, QzTabPageBase* page);
  int IsTabItemEnabled(int index) const;
  void SetTabItemEnabled(int index, int enabled);
  // The page rectangle in the window: below the buttons, inside the edges.
  RECT GetPageArea();
  void LayoutPages();
  QzTabPageBase* PageOfItem(int index);
  void ActivatePage(int index, int on);

  // Selection with the OnChanging and OnChanged events: 1 when made or
  // kept, 0 when refused or impossible.
  int SelectPage(int index);
  // The designer's selection without events (0 outside design mode).
  int SelectDesignPage(int index);
  int GetCurrentIndex() const { return pendingIndex; }
  int GetDesignIndex() const;
  // The selection the window shows once it stands (before the pages are
  // built, or while the tab does not redraw).
  void SetPendingIndex(int index) { pendingIndex = index; }
  int FindFirstVisibleItem();
  // Tells the control's scroll arrows which button is the first visible.
  void NotifyArrows();

  int currentIndex;
  int pendingIndex;
  int designIndex;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HWND ScrollArrows() const;
  Qz_Tab* component;
  std::vector<int> itemEnabled;
  QzTabPageBase* lastActivatedPage;
  HIMAGELIST images;
};
