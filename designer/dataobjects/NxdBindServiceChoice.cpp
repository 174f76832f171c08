/*
 * Keeps the left and right lists as display texts and turns the right one back into dataset
 * columns. The left list follows the column order, so an index in it is also a column index. Moves
 * change only the right list, and BuildLayout finds the chosen columns by comparing texts, so both
 * sides must get them from ShownText.
 */
#include "NxdBindServiceChoice.h"

#include <algorithm>

namespace {

Qz_WString ShownText(const Qz_Dataset& ds, int i) {
  Qz_WString text = ds.GetColID(i);
  if (i >= ds.GetNormalColCount()) text += L" (const)";
  return text;
}

bool Holds(const std::vector<Qz_WString>& list, const Qz_WString& text) {
  for (const Qz_WString& t : list)
    if (t.Compare(text) == 0) return true;
  return false;
}

}  // namespace

void NxdBindServiceChoice::SetServiceDataset(const Qz_Dataset& dataset) {
  m_dataset.Assign(dataset, 0);
  m_available.clear();
  m_chosen.clear();
  for (int i = 0; i < m_dataset.GetColCount(); ++i) m_available.push_back(ShownText(m_dataset, i));
}

void NxdBindServiceChoice::Add(const std::vector<int>& left) {
  for (int i : left)
    if (i >= 0 && i < (int)m_available.size() && !Holds(m_chosen, m_available[i])) m_chosen.push_back(m_available[i]);
}

void NxdBindServiceChoice::AddAll() { m_chosen = m_available; }

void NxdBindServiceChoice::Remove(std::vector<int> right) {
  // The highest index goes first, so an erase never shifts one still to come: {0, 2} erases 2,
  // then 0.
  std::sort(right.rbegin(), right.rend());
  for (int i : right)
    if (i >= 0 && i < (int)m_chosen.size()) m_chosen.erase(m_chosen.begin() + i);
}

Qz_Dataset NxdBindServiceChoice::BuildLayout() const {
  Qz_Dataset layout;
  layout.SetId(m_dataset.GetId());
  for (int i = 0; i < m_dataset.GetColCount(); ++i) {
    if (!Holds(m_chosen, ShownText(m_dataset, i))) continue;
    if (i < m_dataset.GetNormalColCount()) {
      if (const Qz_ColInfo* c = m_dataset.GetColInfo(i)) layout.AddColumn(*c);
    } else if (const Qz_Variant* v = m_dataset.GetConstValue(i - m_dataset.GetNormalColCount())) {
      layout.AddConstColumn(m_dataset.GetColID(i), *v);
    }
  }
  return layout;
}
