// The pivot and group dataset editor without its windows: the source
// dataset's layout with each column's key type, Sub-Sum flag and priority,
// the two key texts (GroupKey, PivotKey) that every edit keeps in step with
// the layout, the key operations of the drag and drop between the key grids,
// and the preview the platform's pivot computation gives.
#pragma once

#include <qz/QzDataset.h>
#include <qz/QzVariant.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "NxdKeyList.h"

enum NxdKeyType { kKeyNone = 0, kKeyGroup = 1, kKeyPivot = 2 };
enum NxdCrosstabMode { kCrosstabPivot = 33, kCrosstabGroup = 35 };

const wchar_t* NxdKeyTypeText(int code);
int NxdKeyTypeCode(const wchar_t* text);  // "GROUP" 1, "PIVOT" 2 without case, else 0

// One row of the layout grid: a source column.
struct NxdLayoutRow {
  Qz_WString id, type;
  int keyType = kKeyNone;
  Qz_WString subSum;      // "true", "false" or empty
  int priority = 0;       // position in its key list; 0 shows empty
  int subSumEditable = 0;
  int priorityEditable = 0;
};

struct NxdCrosstabSource {
  Qz_WString name;
  const Qz_Dataset* dataset = nullptr;
};

// What the preview grids show: the group-key grid's rows (one per result
// row, repeats blanked), the pivot-key grid's cells (per pivot key, one per
// pivot column, repeats blanked) and the value cells (per result row, one
// block of the value columns per pivot column; "#" where the result has no
// value).
struct NxdCrosstabPreview {
  std::vector<Qz_WString> groupNames, pivotNames, valueColumns;
  std::vector<std::vector<Qz_WString>> groupRows;
  std::vector<std::vector<Qz_WString>> pivotCells;
  int pivotColumnCount = 0;
  std::vector<std::vector<Qz_WString>> cells;
};

// Empties every cell that repeats the first cell of its run; the runs are
// examined again one column further in. cells[row][column].
void NxdBlankRepeats(std::vector<std::vector<Qz_WString>>& cells);

class NxdCrosstabModel {
 public:
  explicit NxdCrosstabModel(int mode = kCrosstabPivot) : m_mode(mode) {}
  int GetMode() const { return m_mode; }
  int IsGroupMode() const { return m_mode == kCrosstabGroup; }

  // The datasets offered as sources (ordinary datasets of the form, then of
  // the project's global), and the check whether an object of the form
  // bears a name (without case).
  void SetSources(const std::vector<NxdCrosstabSource>& sources) { m_sources = sources; }
  const std::vector<NxdCrosstabSource>& Sources() const { return m_sources; }
  void SetNameCheck(std::function<int(const wchar_t*)> taken) { m_nameTaken = std::move(taken); }
  // Whether a new dataset may bear the name (it says why not itself).
  void SetIdCheck(std::function<int(const wchar_t*)> allowed) { m_idAllowed = std::move(allowed); }

  // Reads "DataObject" of vars: the source. The target is editedName, or
  // when adding (null) the source's name followed by "Pivot" and the first
  // number no object bears. The key texts are the edited dataset's.
  void LoadDefinition(const Qz_VariableList& vars, const wchar_t* editedName, const wchar_t* groupKey,
                      const wchar_t* pivotKey);
  int IsAdding() const { return m_adding; }
  const Qz_WString& GetTargetName() const { return m_target; }
  // The name as it will be created: surrounding blanks are not part of it.
  void SetTargetName(const wchar_t* name) {
    m_target = name ? name : L"";
    m_target.Trim();
  }
  const Qz_WString& GetSourceName() const { return m_sourceName; }
  // The source chosen in the list; -1 for none. The layout and the key
  // texts follow (keys the source lacks go).
  int GetSourceIndex() const { return m_sourceIndex; }
  int ChooseSource(int index);
  // Like ChooseSource at opening: not counted as a change.
  void OpenSource();

  const std::vector<NxdLayoutRow>& Layout() const { return m_layout; }
  const Qz_WString& GroupKeyText() const { return m_groupKey; }
  const Qz_WString& PivotKeyText() const { return m_pivotKey; }
  std::vector<Qz_WString> GroupNames() const { return NxdKeyNames(m_groupKey); }
  std::vector<Qz_WString> PivotNames() const { return NxdKeyNames(m_pivotKey); }
  int FindLayoutRow(const wchar_t* id) const;  // with case, -1

  // Layout cell edits, each followed by the key texts from the layout; 1
  // when something changed.
  int ChangeKeyType(int row, const wchar_t* text);
  int ChangePriority(int row, int number);
  int ChangeSubSum(int row, const wchar_t* text);

  // Drops on the key grids. Replace: the names become the keys; Insert and
  // Move: the names at that key position, their old places removed;
  // Remove: the names are no longer keys. A key is never both kinds: the
  // callers remove it from the other kind first.
  void ReplaceGroupKeys(const std::vector<Qz_WString>& names);
  void ReplacePivotKeys(const std::vector<Qz_WString>& names);
  void InsertGroupKeys(const std::vector<Qz_WString>& names, int at);
  void InsertPivotKeys(const std::vector<Qz_WString>& names, int at);
  void RemoveGroupKeys(const std::vector<Qz_WString>& names);
  void RemovePivotKeys(const std::vector<Qz_WString>& names);

  NxdCrosstabPreview Preview() const;

  int IsModified() const { return m_modified; }
  void SetModified() { m_modified = 1; }
  // Create's check when adding: 0 with the warning text when an object of
  // the form bears the name.
  int CheckTargetName(Qz_WString& message) const;
  // The five values of the definition into vars (added or replaced).
  void WriteResult(Qz_VariableList& vars) const;

  void FillLayout();
  void KeysFromLayout();

 private:
  const Qz_Dataset* Source() const;
  Qz_WString KeysOfType(int type) const;
  int MaxPriority(int type, int skipRow) const;
  // The key text of names, each flagged by its layout row's Sub-Sum.
  Qz_WString KeyTextOf(const std::vector<Qz_WString>& names, bool falseOnly) const;
  void InsertKeys(Qz_WString& text, const std::vector<Qz_WString>& names, int at);
  void RemoveKeys(Qz_WString& text, const std::vector<Qz_WString>& names);

  int m_mode;
  std::vector<NxdCrosstabSource> m_sources;
  std::function<int(const wchar_t*)> m_nameTaken;
  std::function<int(const wchar_t*)> m_idAllowed;
  Qz_WString m_target, m_sourceName, m_groupKey, m_pivotKey;
  int m_sourceIndex = -1;
  int m_adding = 1;
  int m_modified = 0;
  std::vector<NxdLayoutRow> m_layout;
};
