// The column choice of the "Bind Business Service" dialog, without windows:
// the service dataset's columns on the left (a constant column shown as its
// id and " (const)"), the chosen ones on the right, and the layout the
// chosen columns give.
#pragma once

#include <qz/QzDataset.h>

#include <vector>

class NxdBindServiceChoice {
 public:
  void SetServiceDataset(const Qz_Dataset& dataset);
  const std::vector<Qz_WString>& Available() const { return m_available; }
  const std::vector<Qz_WString>& Chosen() const { return m_chosen; }
  // ">": the left items at these indexes, each unless the right list holds
  // its text already.
  void Add(const std::vector<int>& left);
  // ">>": the right list becomes every left item in order.
  void AddAll();
  // "<": the right items at these indexes go.
  void Remove(std::vector<int> right);
  // The columns whose text the right list holds, in the service dataset's
  // order (ordinary columns, then constants with their values); no rows.
  Qz_Dataset BuildLayout() const;

 private:
  Qz_Dataset m_dataset;
  std::vector<Qz_WString> m_available, m_chosen;
};
