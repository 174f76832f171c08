// The project's global and shared variables: the Start XML's "Variables"
// under "ConnectGroup", one "Var" per variable with Id, Type ("Global" or
// "Share"), Value and Comment, always all four and in that order.
#pragma once
#include <mfclayer.h>

#include <vector>

class Qz_DOMElement;
class Qz_XmlDOM;
class Qz_PlatformGlobal;

struct NxdGlobalVarRow {
  CString id, type, value, comment;
};

class NxdGlobalVarEdit {
 public:
  // The rows the editor shows: one per distinct Id of the section's
  // children (the type of the last element of that Id, the value and
  // comment of the first), in the order the Ids first appear.
  static std::vector<NxdGlobalVarRow> ReadRows(const Qz_XmlDOM* startXml);
  // The first of stem0, stem1, ... that no id equals, letter case aside.
  static CString DefaultName(const std::vector<CString>& ids, LPCWSTR stem);
  // The first row (in order, with an id) whose id another row has too,
  // letter case aside: TRUE with its index and the other row's index.
  static BOOL FindDuplicate(const std::vector<CString>& ids, int* row, int* other);
  // The "Variables" of connectGroup emptied (appended when missing) and
  // one "Var" per row with an id, in row order. 0 without connectGroup.
  static int WriteSection(Qz_DOMElement* connectGroup, const std::vector<NxdGlobalVarRow>& rows);
  // The runtime's global and shared lists emptied and filled from the rows
  // with an id: a type "Share" in any case makes a shared variable.
  static void ApplyToRuntime(Qz_PlatformGlobal* global, const std::vector<NxdGlobalVarRow>& rows);
};
