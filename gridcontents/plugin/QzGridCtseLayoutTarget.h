// The layout window's selection as the property pane reads and sets it.
#pragma once

#include "QzGridCtsePane.h"
#include "QzGridCtseWnd.h"

// Lets a property pane work on a layout window without knowing it, by forwarding each question to
// the layout. The GB_COLUMNS band goes to the column properties, and every other band value goes
// to the cell properties.
class QzGridLayoutTarget : public QzGridPaneTarget {
 public:
  explicit QzGridLayoutTarget(QzGridCtseWnd& layout) : m_layout(layout) {}
  int GetAnchorBand() const override { return m_layout.GetAnchorBand(); }
  int IsMultiBandSelection() const override { return m_layout.IsMultiBandSelection(); }
  Qz_WString GetSelectionProperty(int band, const wchar_t* name) const override
  {
    Qz_WString text;
    if (band == GB_COLUMNS) m_layout.GetColumnsProperty(name, text);
    else m_layout.GetCellsProperty(name, text);
    return text;
  }
  int SetSelectionProperty(int band, const wchar_t* name, const wchar_t* value) override
  {
    return band == GB_COLUMNS ? m_layout.SetColumnsProperty(name, value) : m_layout.SetCellsProperty(name, value);
  }
  DWORD GetDefaultColor(const wchar_t* name) const override
  {
    return ::GetSysColor(qz_stricmp2W(name, L"Color") == 0 ? COLOR_WINDOWTEXT : COLOR_WINDOW);
  }

 private:
  // Held by reference, so the layout must outlive this object; the dialogs declare it after their
  // layout member.
  QzGridCtseWnd& m_layout;
};
