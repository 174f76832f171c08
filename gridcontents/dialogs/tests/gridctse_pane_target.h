// The selection of a format as the property pane sees it: the common value
// over the chosen columns or cells of one band, set on all of them as one
// undo record.
#pragma once

#include "QzGridCtsePane.h"
#include "QzGridCtseForm.h"

#include <vector>

class FormTarget : public QzGridPaneTarget {
 public:
  explicit FormTarget(QzGridCtseForm& f) : form(f) {}
  int GetAnchorBand() const override { return band; }
  int IsMultiBandSelection() const override { return multiBand; }
  Qz_WString GetSelectionProperty(int b, const wchar_t* name) const override
  {
      Qz_WString common;
      for (size_t i = 0; i < selected.size(); ++i) {
          Qz_WString v;
          if (b == 0) form.GetColumnProperty(selected[i], name, v);
          else form.GetCellProperty(b, selected[i], name, v);
          if (i == 0) common = v;
          else if (common.Compare(v) != 0) return Qz_WString();
      }
      return common;
  }
  int SetSelectionProperty(int b, const wchar_t* name, const wchar_t* value) override
  {
      int changed = 0;
      for (int i : selected) {
          if (b == 0) changed |= form.SetColumnProperty(&undo, i, name, value, 0);
          else changed |= form.SetCellProperty(&undo, b, i, name, value, 0);
      }
      ++sets;
      return changed;
  }

  QzGridCtseForm& form;
  int band = 2, multiBand = 0, sets = 0;
  std::vector<int> selected{0};
  qgcUndoItem undo;
};
