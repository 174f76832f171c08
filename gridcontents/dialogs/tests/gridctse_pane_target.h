// The selection of a format as the property pane sees it: the common value
// over the chosen columns or cells of one band, set on all of them as one
// undo record.
#pragma once

#include "QzGridCtsePane.h"
#include "QzGridCtseForm.h"

#include <vector>

// Passes the property pane's reads and writes to a real form held by reference, which must outlive
// the target. Band 0 addresses columns and other bands address cells, with the numbers in selected
// used as indexes for both. The public fields choose the selection and expose the collected undo
// item and the call count, while Columns answers with fixed name lists.
class FormTarget : public QzGridPaneTarget {
 public:
  explicit FormTarget(QzGridCtseForm& f) : form(f) {}
  int GetAnchorBand() const override { return band; }
  int IsMultiBandSelection() const override { return multiBand; }
  // An empty selection, differing values and a shared empty value all return an empty string. With
  // "80", "80", "120" the third read ends the loop.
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
  // The results are merged with OR, so one changed item is enough to report a change. The counter
  // sets also grows when nothing changed.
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

  DWORD GetDefaultColor(const wchar_t* name) const override
  {
      return qz_stricmp2W(name, L"Color") == 0 ? textColor : backColor;
  }

  QzGridCtseForm& form;
  DWORD textColor = RGB(1, 2, 3), backColor = RGB(250, 250, 240);
  int band = 2, multiBand = 0, sets = 0;
  std::vector<int> selected{0};
  qgcUndoItem undo;
};

// The variables and datasets that the column-id rows offer.
class Columns : public QzGridColumnSource {
 public:
  int HasObjectList() const override { return objectList; }
  Qz_WString GetBindDataset() const override { return bound; }
  std::vector<Qz_WString> GetVariableNames(int scope) const override
  {
      if (scope == 0) return {L"vForm", L"vShared"};
      if (scope == 1) return {L"vGroup", L"vShared"};
      return {L"vProject"};
  }
  // dsItems lists "a" twice, so the duplicate reaches the caller; an unknown dataset gives an
  // empty list.
  std::vector<Qz_WString> GetDatasetColumns(const wchar_t* dataset) const override
  {
      if (qz_stricmp2W(dataset, L"dsItems") == 0) return {L"a", L"b", L"a"};
      if (qz_stricmp2W(dataset, L"dsCodes") == 0) return {L"CODE", L"NAME"};
      return {};
  }
  int objectList = 1;
  Qz_WString bound = L"dsItems";
};
