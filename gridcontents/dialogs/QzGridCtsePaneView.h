// The property pane's window part: the rows of a QzGridPaneModel as items
// of the control library's property grid, and the grid's notifications
// turned into property changes of the selection.
#pragma once

#include "QzGridCtsePane.h"

#include <propgrid/PropertyGrid.h>

class Qz_Component;
class Qz_AppGroup;

// Ctrl+A (without Alt) in an edit box of the pane selects its whole text,
// which the system's edit box does not do; 1 when msg was that key.
int QzGridPaneSelectAll(HWND pane, const MSG& msg);

class QzGridCtsePaneView {
 public:
  QzGridCtsePaneView(CPropertyGrid& grid, Qz_Component* component, Qz_AppGroup* group, Qz_PlatformGlobal* global);

  // Shows the band of the selection: the items are made anew for another
  // band, else only their values are set.
  void ShowProperties(QzGridPaneTarget& target, int band);
  // The grid's notification (XTPWM_PROPERTYGRID_NOTIFY: the code and the
  // item); always 0.
  LRESULT OnPropertyGridNotify(QzGridPaneTarget& target, WPARAM code, CXTPPropertyGridItem* item);
  // The value of an item as the pane shows it.
  void ShowItemValue(CXTPPropertyGridItem* item, const Qz_WString& value);
  // The expression editor on an item (prefixed: the value holds "expr:");
  // 1 when the user confirmed (the value is then set on the selection).
  int EditExpression(QzGridPaneTarget& target, CXTPPropertyGridItem* item, int prefixed);
  // Where the column-id rows take their choices from when selected.
  void SetColumnSource(const QzGridColumnSource* source) { m_columns = source; }
  // The choices of a column-id item made anew; its value stays.
  void FillColumnChoices(int type, CXTPPropertyGridItem* item);
  // Whether the pane takes notifications (not while it sets values).
  int IsReady() const { return m_bReady; }
  const QzGridPaneModel& GetModel() const { return m_model; }
  // The item of a property, or null.
  CXTPPropertyGridItem* FindItem(const wchar_t* name) const;

 private:
  void FillItems();
  void RefreshValues(const QzGridPaneTarget& target);
  void SetCaption(CXTPPropertyGridItem* item, const QzGridPaneRow* row);
  Qz_WString ItemValue(CXTPPropertyGridItem* item, DWORD& color) const;

  CPropertyGrid& m_grid;
  QzGridPaneModel m_model;
  Qz_Component* m_component;
  Qz_AppGroup* m_group;
  Qz_PlatformGlobal* m_global;
  CXTPPropertyGridItem* m_category = nullptr;
  const QzGridColumnSource* m_columns = nullptr;
  int m_bReady = 1;
};
