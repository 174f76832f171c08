// The designer's operations on single-line tab components. The tab itself,
// its window and its pages are made by the common-controls component
// module; the form designer runs only these operations on the tabs of the
// form it designs: TabIndex and DesignIndex writes, the TabIndex read, and
// the next and previous page of Shift+Page Down and Shift+Page Up.
#pragma once

#include <qz/QzPlatform.h>

#define QZ_TAB_SOURCE L"..\\..\\Service\\Component\\QzComCtl\\Qz_Tab"

// What the operations need of a single-line tab.
class QzSingleLineTab {
 public:
  virtual ~QzSingleLineTab() {}
  // The component: its initialising and redraw flags, design flag, Id and
  // parent container.
  virtual Qz_Component* GetTabComponent() = 0;
  // The window, or null before creation.
  virtual HWND GetTabWindow() = 0;
  virtual int GetStoredIndex() = 0;
  virtual void SetStoredIndex(int index) = 0;
  virtual int GetTabCount() = 0;
  // The tab's own current index (the design index while designing).
  virtual int GetCurrentIndex() = 0;
  // The window's selection with its events (1 done or kept, 0 refused),
  // its design selection, its remembered current and design index.
  virtual int WindowSelectPage(int index) = 0;
  virtual int WindowSelectDesignPage(int index) = 0;
  virtual int WindowCurrentIndex() = 0;
};

namespace Qz_Tab {
// 0, or QZ_ERR_INDEX when the window refuses (reported in system-log mode).
int set_TabIndex(QzSingleLineTab& tab, const Qz_Variant& v);
int get_TabIndex(QzSingleLineTab& tab, Qz_Variant& out);
int set_DesignIndex(QzSingleLineTab& tab, const Qz_Variant& v);
// 0, or the code of the failed write.
int SelectNextPage(QzSingleLineTab& tab);
int SelectPrevPage(QzSingleLineTab& tab);
}  // namespace Qz_Tab

// The first visible button of a horizontal tab control: among the buttons
// with a positive left edge, the one further left and lower than every
// earlier best; 0 when none qualifies.
int QzFindFirstVisibleItem(HWND tabControl);
