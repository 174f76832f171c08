// Shared inside the docking panes: the layout tree and the small windows
// (splitters, tab strips of groups, auto-hide strips).
#pragma once
#include <tk/docking.h>
#include <vector>

struct TkPaneNode {
  enum Kind { Centre, Leaf, Split };
  Kind kind = Centre;
  // Leaf: the panes of the cell in tab order, the one shown when several are docked.
  std::vector<CTkDockingPane*> group;
  CTkDockingPane* selected = nullptr;
  std::vector<int> parsed;  // while a saved layout is read: indices of its panes
  int side = 0;             // TK_DOCK_*: where the first part lies
  int size = 0;             // width or height of the first part
  TkPaneNode* first = nullptr;
  TkPaneNode* second = nullptr;
  CRect rect{0, 0, 0, 0};
  ~TkPaneNode() {
    delete first;
    delete second;
  }
  BOOL Vertical() const { return side == TK_DOCK_LEFT || side == TK_DOCK_RIGHT; }
  BOOL Holds(const CTkDockingPane* pane) const {
    for (CTkDockingPane* p : group)
      if (p == pane) return TRUE;
    return FALSE;
  }
  // The docked panes of a leaf.
  std::vector<CTkDockingPane*> Docked() const;
  // The pane a leaf shows: the selected one when docked, else the first docked.
  CTkDockingPane* Shown() const;
};

namespace tkdock {

const int kTabHeight = 22;    // tab strip of a group
const int kStripWidth = 22;   // auto-hide strip

LPCWSTR NamedClass(LPCWSTR name, UINT style = 0);
// Icon and title of a pane in a tab cell; answers the width it takes.
int TabWidth(CDC* dc, CTkDockingPane* pane);
void DrawTab(CDC* dc, CTkDockingPane* pane, CRect cell, BOOL selected, BOOL vertical);

// The strip of tabs under a tab group.
class CTkPaneTabBar : public CWnd {
 public:
  CXTPDockingPaneManager* manager = nullptr;
  std::vector<CTkDockingPane*> panes;
  CTkDockingPane* selected = nullptr;
  std::vector<CRect> Cells();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The strip of hidden panes' tabs at one side of the frame.
class CTkAutoHideBar : public CWnd {
 public:
  CXTPDockingPaneManager* manager = nullptr;
  int side = TK_DOCK_LEFT;
  std::vector<CTkDockingPane*> panes;
  std::vector<CRect> Cells();
  CTkDockingPane* PaneAt(CPoint client);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SlideOutHovered();
  CTkDockingPane* m_pHovered = nullptr;  // under the pointer, waiting for the hover time
};

}  // namespace tkdock
