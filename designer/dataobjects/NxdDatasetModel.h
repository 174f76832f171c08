// The dataset editor's model: the datasets of a form (or of the Global
// document) with their selection, the three grids of the current dataset
// (constants, columns, rows) as plain tables, and every edit of them turned
// back into the dataset component's Contents as one undo step. The editor
// window shows these tables and hands the user's edits here; the tests
// drive it without windows.
#pragma once

#include <qz/QzDataset.h>
#include <qz/QzPlatform.h>
#include <qz/QzXml.h>

#include <memory>
#include <vector>

#include "NxdCompList.h"
#include "NxdCrosstabModel.h"
#include "NxdDatasetTexts.h"
#include "NxdUndo.h"

// What the editor needs of the document that owns the datasets.
class INxdDatasetOwner {
 public:
  virtual ~INxdDatasetOwner() = default;
  // The owner's dataset components (Qz_DatasetComp*), in their order.
  virtual Qz_PtrList* GetDatasetList() = 0;
  // A new dataset of that name; null when the owner refuses it.
  virtual Qz_DatasetComp* CreateDataset(const wchar_t* name) = 0;
  // Removes and frees the dataset; 1 when it was the owner's.
  virtual int RemoveDataset(Qz_DatasetComp* dataset) = 0;
  // 1 when another object of the owner (a component, or another dataset
  // than except) bears the name, compared without case.
  virtual int IsNameTaken(const wchar_t* name, const Qz_DatasetComp* except) = 0;
  // The owner's check of a new dataset Id (an identifier, no name of the
  // form's own); 1 to accept. It tells the user why it refused.
  virtual int CheckDatasetId(const wchar_t* id) = 0;
  // The same check without telling the user anything (a pasted or
  // imported Id); 1 to accept.
  virtual int IsDatasetIdAllowed(const wchar_t* id) = 0;
  // The name check of a column Id (a digit first, special characters); it
  // tells the user why it refused.
  virtual int CheckColumnId(const wchar_t* id) = 0;
  virtual void PrintMessage(const wchar_t* text) = 0;
  // A refused edit in a cell (the warning beep).
  virtual void Beep() = 0;
  // The page's contents changed (the frame caption follows IsModified).
  virtual void NotifyModified() = 0;
  // The code page of the documents the editor builds, and the designer's
  // default one (the ".dts" files).
  virtual UINT GetCodePage() = 0;
  virtual UINT GetDefaultCodePage() = 0;
  // The undo depth (0 keeps none, negative keeps all).
  virtual int GetUndoLimit() = 0;
  // The locale of the row values' decimal texts.
  virtual LCID GetLocale() = 0;
  // Where the Export dialog opens and the file name it offers (without
  // extension); empty when there is no project.
  virtual void GetExportPlace(Qz_WString& folder, Qz_WString& name) = 0;
  // Source control: 1 when the read-only document's file was checked out
  // for an edit (it may then be written), else 0.
  virtual int CheckOutForEdit() = 0;
  // 1 when an edit of the read-only document checks its file out first.
  virtual int IsCheckOutOnEdit() = 0;
  // The editor's entries as they come and go, so that what shows them (the
  // property bar's object selector) never holds one that is gone: told
  // after an entry is made and before one is freed.
  virtual void OnEntryAdded(Qz_NxdCompItem* entry) = 0;
  virtual void OnEntryRemoving(Qz_NxdCompItem* entry) = 0;
  // An accepted new Id, told before the entry takes it (entry->Name is
  // still the old one): the owner renames what shows the dataset.
  virtual void OnEntryRenaming(Qz_NxdCompItem* entry, const wchar_t* newId) = 0;
};

struct NxdConstRow {
  Qz_WString cells[kConstCellCount];
  // The value as read, and the text it was shown with: a row whose value
  // text was not edited keeps the value as read (a BLOB keeps its bytes).
  Qz_Variant read;
  Qz_WString shown;
  bool hasRead = false;
};

struct NxdColumnRow {
  Qz_WString cells[kColCellCount];
};

// What the "Bind Business Service" dialog answers for a service dataset
// dropped on the editor: the dataset to change (the target, or a new one),
// the layout of the chosen columns and the service's identity.
struct NxdServiceBinding {
  Qz_WString target;     // the dataset dropped on; empty: none
  int createNew = 0;     // a new dataset (always without a target)
  Qz_WString newId;      // its id, made unique with "_0", "_1", ...
  int copyLayout = 1;    // Contents from the layout
  int bindService = 1;   // ServiceID and ServiceDSetID
  Qz_Dataset layout;     // the chosen columns and constants, no rows
  Qz_WString serviceId, serviceDatasetId;
};

class NxdDatasetModel {
 public:
  explicit NxdDatasetModel(INxdDatasetOwner* owner);
  ~NxdDatasetModel();

  // The list: one entry per dataset of the owner, in the owner's order.
  void ReloadList();
  int GetDatasetCount() const { return m_entries.Count(); }
  Qz_NxdCompItem* GetEntry(int i) const { return m_entries.GetAt(i); }
  Qz_DatasetComp* GetDataset(int i) const;
  int FindDatasetIndex(const wchar_t* name) const;  // without case, -1

  // Selection. The current dataset is the one selected dataset, else none.
  int IsSelected(int i) const;
  int GetSelectedCount() const;
  void SelectOnly(int i);  // -1 deselects all
  void SetSelected(int i, int selected);
  void SelectAll(int select);
  int SelectDataset(const wchar_t* name);
  Qz_NxdCompItem* GetCurrentEntry() const { return m_current; }
  Qz_DatasetComp* GetCurrent() const { return m_current ? (Qz_DatasetComp*)m_current->Object : nullptr; }
  // Loads the current dataset into the three tables (empties them without one).
  void LoadSelected();
  // The entry of the dataset of that name (with case), or null.
  Qz_NxdCompItem* FindEntry(const wchar_t* name) const;

  // Kinds of the current dataset.
  int IsDerived() const;  // a pivot or group dataset
  int IsGroupDataset() const;
  int HasDataObject() const;
  int AreColumnsEditable() const { return IsGroupDataset() || !IsDerived(); }
  void SetReadOnly(int readOnly) { m_readOnly = readOnly; }
  int IsReadOnly() const { return m_readOnly; }
  // Whether the tables take edits now: a current dataset, writable,
  // columns editable.
  int CanEdit() const;
  // Whether the tables offer edits: as CanEdit, or read-only with an edit
  // that checks the file out first (the buttons stay usable then).
  int CanTryEdit() const;
  // Before an edit of a read-only page the owner is asked to check its file
  // out; a check-out makes the page writable. 1 when it may be edited.
  int EnsureWritable();
  // The guard of every table edit: a current dataset whose columns are
  // editable, on a page that is writable or was just checked out.
  int MayEdit();

  // The tables.
  const std::vector<NxdConstRow>& Constants() const { return m_consts; }
  const std::vector<NxdColumnRow>& Columns() const { return m_columns; }
  const std::vector<std::vector<Qz_WString>>& Rows() const { return m_rows; }
  // The row grid's headers: the column ids.
  std::vector<Qz_WString> RowHeaders() const;
  // The choices of a group dataset's BindCol cells: the column ids of its
  // source dataset in their order (none for other datasets).
  std::vector<Qz_WString> BindColumnChoices() const;

  // The column pane. Each answers 1 when it changed the dataset (one undo
  // step), 0 when refused.
  int AddColumn();
  int InsertColumn(int at);
  // rows: the column grid rows to delete, in any order.
  int DeleteColumns(std::vector<int> rows);
  int EditColumnCell(int row, int cell, const wchar_t* text);

  // The constant pane.
  int AddConstant();
  int DeleteConstants(std::vector<int> rows);
  int EditConstCell(int row, int cell, const wchar_t* text);

  // The row pane.
  int AddRow();
  int InsertRow(int at);
  int DeleteRows(std::vector<int> rows);
  int EditRowCell(int row, int column, const wchar_t* text);

  // The Contents text the tables give (root "Contents" with the dataset's
  // column descriptions, constants and records).
  Qz_WString BuildContents() const;
  // Rebuilds the current dataset's Contents from the tables as one change.
  int ApplyPanesToContents(int commit);

  // A property of the selected datasets (see the editor's property entry);
  // value is set back to the current name when an Id is refused.
  int SetSelectedProperty(const wchar_t* name, Qz_WString& value, int isId, int commit, int fromPanes);
  int SetSelectedEventFunction(const wchar_t* eventName, Qz_WString& function, int commit);

  // Undo.
  int CommitUndo();
  int Undo();
  int Redo();
  int CanUndo() const { return m_undo && m_undo->Count() > 0; }
  int CanRedo() const { return m_redo && m_redo->Count() > 0; }
  int IsModified() const { return m_state != m_savedState; }
  void MarkSaved() { m_savedState = m_state; }
  void ClearUndo();
  nxdUndoItem& PendingRecord() { return m_pending; }

  // The save's check: a column id that begins with a digit gives 0 with
  // "dataset :: column" and selects that dataset.
  int ValidateColumnIds(Qz_WString& message);

  // The clipboard documents of the selected grid rows, and their pastes
  // (1 done or nothing to paste, 0 refused).
  Qz_WString CopyConstants(const std::vector<int>& rows) const;
  Qz_WString CopyColumns(const std::vector<int>& rows) const;
  Qz_WString CopyRows(const std::vector<int>& rows) const;
  int PasteConstants(const Qz_XmlDOM& doc);
  int PasteColumns(const Qz_XmlDOM& doc);
  int PasteRows(const Qz_XmlDOM& doc);
  // The paste of a clipboard text under its format name.
  int PasteText(const wchar_t* format, const wchar_t* text);

  // The datasets XML of the selected datasets (".dts" files and the
  // dataset clipboard): 1, also with nothing selected (text unchanged).
  int BuildDatasetsXml(Qz_WString& text) const;
  // Creates the datasets of the document (names taken get "_0", "_1"...);
  // 0 when one could not be created.
  int PasteDatasets(const Qz_XmlDOM& doc, int commit);
  int DeleteSelectedDatasets(int commit);
  // A new "Dataset<n>"; 1 when created.
  int AddNewDataset();
  // A service binding as one undo step: the dataset made (create-new or no
  // target) or the target, its Contents from the layout and its ServiceID
  // and ServiceDSetID; the dataset is selected. 1 done, 0 refused (nothing
  // changed).
  int BindService(const NxdServiceBinding& binding);
  // The pivot and group editor. The definition of the first selected
  // dataset it opens on: when adding only DataObject (the dataset's name),
  // else Id, DataObject, DatasetType, GroupKey and (pivot) PivotKey, each
  // that reads; 0 without a selected dataset (a group: not a group dataset).
  int GetCrosstabDefinition(Qz_VariableList& vars, int add, int group) const;
  // The ordinary datasets offered as sources.
  std::vector<NxdCrosstabSource> CrosstabSources() const;
  // The editor's answer as one undo step: when adding, a new dataset named
  // by its Id; then DataObject, DatasetType, GroupKey and (pivot) PivotKey
  // of that dataset or of the edited one, which keeps its name. 1 done.
  int ApplyCrosstab(const Qz_VariableList& result, int add, int group);
  // The XPath map editor's answer as one undo step: the dataset named (or,
  // with createNew, a new "Dataset<n>") takes the mapped columns as its
  // Contents, the Id when it differs other than in case, NameSpaceInfo when
  // not empty, SchemaInfo, DataObject for a "DataObject:" schema, and XPath.
  // 1 done, 0 when there is no such dataset (nothing changed).
  int ApplyXPathMap(const wchar_t* editedName, int createNew, const wchar_t* newName, const Qz_Dataset& columns,
                    const wchar_t* schemaInfo, const wchar_t* nameSpaceInfo, const wchar_t* dataObject,
                    const wchar_t* xpath);
  // The Contents text of a dataset's columns and constants.
  static Qz_WString LayoutContents(const Qz_Dataset& layout);
  // The selection written to path (a temporary file beside it, then
  // renamed over it: a failed write leaves the old file or none); 1 written.
  int ExportDatasets(const wchar_t* path);
  // A ".dts" file pasted as new datasets; 0 when it cannot be read or parsed.
  int ImportDatasets(const wchar_t* path);

  // Sorting of the list (its order only; the owner's order stays).
  void SortByName();
  void SortByOrder();

 private:
  // A name of the owner's or of a dataset here, without case.
  int IsDatasetNameTaken(const wchar_t* name) const;
  // The first "Dataset<n>" nothing bears.
  Qz_WString FreeDatasetName() const;
  NxdDatasetModel(const NxdDatasetModel&) = delete;
  NxdDatasetModel& operator=(const NxdDatasetModel&) = delete;

  void SetCurrent(Qz_NxdCompItem* entry);
  void ClearTables();
  void LoadConstants(const Qz_Dataset& ds);
  void LoadColumns(const Qz_Dataset& ds);
  void LoadRows(const Qz_Dataset& ds);
  Qz_NxdCompItem* AddEntry(Qz_DatasetComp* ds);
  void RemoveEntry(int i);
  Qz_WString UniqueCellName(const wchar_t* base, int firstNumber, int cellColumn, int table) const;
  int IsColumnIdTaken(const wchar_t* id, int skipRow) const;
  int IsConstIdTaken(const wchar_t* id, int skipRow) const;
  int ColumnType(int column) const;
  NxdColumnRow NewColumnRow(const wchar_t* id) const;
  Qz_WString PropertyText(Qz_NxdCompItem* entry, const wchar_t* name) const;
  int IsGroupKeyColumn(const wchar_t* id) const;
  void ApplyGroupRules(NxdColumnRow& row) const;
  int SetProperty(Qz_NxdCompItem* entry, const wchar_t* name, Qz_WString& value, int isId, int fromPanes);
  int UndoRedo(std::unique_ptr<nxdUndoList>& source, std::unique_ptr<nxdUndoList>& target, int undo);
  void ApplyUndoRecord(const nxdUndoItem& record);
  int DeleteDatasetAt(int i);
  int PasteDatasetElement(const Qz_DOMElement* element, Qz_WString& lastName);
  Qz_XmlDOM ParseText(const wchar_t* text) const;
  // A group dataset's rows, computed from its source dataset (the one its
  // DataObject names) on a copy: the dataset's own Contents keeps none.
  void LoadGroupRows(const Qz_Dataset& ds);
  // The group's source: the listed dataset its DataObject names (with case).
  const Qz_Dataset* GroupSource() const;
  // A bind column chosen in a group dataset: the row takes the type, size,
  // summary text and map value of that source column.
  void CopyBoundColumn(NxdColumnRow& row) const;

  INxdDatasetOwner* m_owner;
  Qz_NxdCompList m_entries;
  std::vector<int> m_selected;  // parallel to m_entries
  std::vector<int> m_order;     // insertion numbers, parallel to m_entries
  int m_nextOrder = 0;
  Qz_NxdCompItem* m_current = nullptr;
  int m_readOnly = 0;

  std::vector<NxdConstRow> m_consts;
  std::vector<NxdColumnRow> m_columns;
  std::vector<std::vector<Qz_WString>> m_rows;

  nxdUndoItem m_pending;
  std::unique_ptr<nxdUndoList> m_undo, m_redo;
  bool m_applyingUndo = false;
  int m_state = 0, m_savedState = 0, m_nextState = 0;
};
