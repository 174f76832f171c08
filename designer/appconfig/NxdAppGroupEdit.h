// The application groups of a project as the "Application Groups" editor
// works on them: working copies of the Applications tree's groups, the
// pending changes (added, deleted, modified), the grid's values by category
// and caption, and the write into the Start XML's "AppGroups", the runtime's
// groups and the Applications tree (NxdAppGroupEdit::Save). A changed base
// or script folder moves the group's files on request (never over a file of
// the target: a name already there stops the write before anything moved);
// a changed code page rewrites the group's forms and scripts in the new one
// ("file" groups are never rewritten). The data group editor's model is in
// NxdDataGroupEdit.h; both reach the explorer and the user through
// INxdGroupEditHost.
#pragma once
#include <mfclayer.h>
#include <qz/QzVariant.h>

#include <memory>
#include <string>
#include <vector>

class ProjectRecord;
class ProjectGroupItem;
class ProjectFormItem;
class ProjectScriptItem;
class Qz_AppGroup;
class Qz_DOMElement;

// A folder text with its separator: empty texts, addresses (http://,
// https://, ftp://) and texts that end in "/" or "\" stay; otherwise the
// last separator of the text is appended; a text without one stays.
CString NormalizeFolderUrl(LPCWSTR text);
// Cache levels: 0 "none", 2 "static", 3 "session", 4 "dynamic", else "".
CString NxdCacheLevelText(int level);
// The level of a text (any case); "session" (3) for any other text.
int NxdCacheLevelOfText(LPCWSTR text);
// The language table: the name of the first row of an LCID ("" when none)
// and the LCID of the first row of a name (any case; -1 when none).
CString NxdLanguageNameOf(int lcid);
int NxdLanguageLcidOf(LPCWSTR name);
std::vector<std::wstring> NxdLanguageNames();

// What the group editors need of the project explorer, the open windows,
// the description store and the user. The designer implements it over the
// explorer bar; tests over records of their own.
class INxdGroupEditHost {
 public:
  virtual ~INxdGroupEditHost() = default;
  // --- Applications tree: its root group records in tree order ---
  virtual std::vector<ProjectGroupItem*> GetAppGroupRecords() = 0;
  virtual void SetAppGroupItemText(ProjectGroupItem* record, LPCWSTR text) = 0;
  virtual void SetAppGroupItemImage(ProjectGroupItem* record, int image) = 0;
  // Deletes the group's item with its subtree and its record.
  virtual void DeleteAppGroupItem(ProjectGroupItem* record) = 0;
  // Inserts a root item for the record (taken over) as the last root item.
  virtual void AddAppGroupItem(ProjectGroupItem* record) = 0;
  // The group's node read again from its folders.
  virtual void ReloadAppGroupItems(ProjectGroupItem* record) = 0;
  // The group's "Images" item follows its runtime group's images: deleted
  // without a resource (withResource FALSE), else bound to the images read
  // again (made when missing) and filled.
  virtual void UpdateAppGroupImages(ProjectGroupItem* record, BOOL withResource) = 0;
  virtual void SortAppGroupItems() = 0;
  // The form and script records below the group's item.
  virtual std::vector<ProjectFormItem*> GetGroupForms(ProjectGroupItem* record) = 0;
  virtual std::vector<ProjectScriptItem*> GetGroupScripts(ProjectGroupItem* record) = 0;
  // Whether a script's editor window is open.
  virtual BOOL IsScriptOpen(ProjectScriptItem* script) = 0;
  // Closes the group's open form and script windows, each asking about its
  // changes; FALSE when one was not closed.
  virtual BOOL CloseGroupWindows(ProjectGroupItem* record) = 0;
  // Closes every document window; FALSE when one refused.
  virtual BOOL CloseAllDocuments() = 0;
  // Reads a form's file into its record (1 read).
  virtual BOOL LoadForm(ProjectFormItem* form) = 0;
  // --- Data tree ---
  // Renames the data group item of oldName (its record's type too); FALSE
  // when there is no such item.
  virtual BOOL RenameDataGroupItem(LPCWSTR oldName, LPCWSTR newName, LPCWSTR type) = 0;
  virtual void DeleteDataGroupItem(LPCWSTR name) = 0;
  virtual void AddDataGroupItem(Qz_AppGroup* live, LPCWSTR type) = 0;
  // --- descriptions (the project's description store) ---
  virtual CString GetDescription(BOOL dataGroup, LPCWSTR name) = 0;
  virtual BOOL SetDescription(BOOL dataGroup, LPCWSTR name, LPCWSTR text) = 0;
  // --- the user ---
  // A message box (MB_* type); the button pressed.
  virtual int Ask(LPCWSTR text, UINT type) = 0;
  virtual void PrintMessage(LPCWSTR text) = 0;
};

// One row of the editor: a working copy of a group.
struct NxdAppGroupRow {
  CString storedName;   // the name the Start XML and the tree know (a new group: its name when added)
  CString type;         // "form", "js", "wq", "file" ...
  CString codePageText; // the CodePage text as typed or read
  CString description;  // typed in the editor; empty until then
  Qz_DOMElement* element = nullptr;  // the group's AppGroup element; null for a group added here
  std::unique_ptr<Qz_AppGroup> group;
};

class NxdAppGroupEdit {
 public:
  enum Category { kBasic = 0, kScript, kResource, kVariables };
  // nameChecks: the report switch of the name check (kNameMessageBox in the
  // dialog, kNameQuiet in tests).
  NxdAppGroupEdit(ProjectRecord* project, INxdGroupEditHost* host, UINT nameReport);
  ~NxdAppGroupEdit();

  // Working copies of the Applications tree's groups, sorted by name.
  void Load();
  int Count() const { return (int)m_rows.size(); }
  NxdAppGroupRow* Row(int i) const;
  // The row of a name (any case), -1 when none.
  int Find(LPCWSTR name) const;

  // "appgrp%d" with the first free number; the new row's index.
  int AddNewGroup();
  // FALSE when the group has a form (or, for "file" and "js" groups, a
  // script) open: the user is told and nothing is deleted.
  BOOL DeleteGroup(int row);
  // The grid's value of a caption in a category.
  CString ShowValue(int row, int category, LPCWSTR caption) const;
  // An edited value; FALSE when refused (the grid shows ShowValue again).
  BOOL SetValue(int row, int category, LPCWSTR caption, LPCWSTR value);
  // The group's variables replaced (not a pending change).
  void SetVariables(int row, const Qz_VariableList& vars);
  BOOL HasPendingChanges() const;

  // Sorting: by column 0 (name) or 1 (type); the rows follow at once.
  void Sort(int column, BOOL ascending);
  int SortColumn() const { return m_sortColumn; }
  BOOL SortAscending() const { return m_sortAscending; }

  // Writes the groups (OK and Apply); FALSE when nothing was written: the
  // project lacks its runtime, "ConnectGroup" or "AppGroups", a type change
  // or a file move could not close the windows, or a move would meet a file
  // of the same name (reported, nothing moved). All checks come before the
  // first change. After TRUE the rows are the groups as written and the
  // pending lists are empty.
  BOOL Save();
  // After a Save whose Start XML could not be written to disk: the files
  // that Save moved go back to their old folders, and those are the groups'
  // folders again in the document and the runtime, as the file on disk
  // still says. The rows keep the new folders, so the next Save asks again.
  // Each group's outcome is printed.
  void TakeBackMoves();

  // The default folders of a group of the project.
  static CString DefaultBaseFolder(ProjectRecord* project, LPCWSTR group);
  static CString DefaultScriptFolder(ProjectRecord* project, LPCWSTR group);

 private:
  struct Move;
  struct Plan;
  struct DoneMove;
  int AddWorkingCopy(ProjectGroupItem* record);
  void Insert(std::unique_ptr<NxdAppGroupRow> row);
  ProjectGroupItem* FindRecord(LPCWSTR name) const;
  Qz_AppGroup* ScriptChild(NxdAppGroupRow* row, BOOL make) const;
  Qz_AppGroup* ResourceChild(NxdAppGroupRow* row, BOOL make) const;
  BOOL IsPrefixUsed(int row, LPCWSTR name) const;
  void MarkModified(NxdAppGroupRow* row);
  BOOL PlanRow(NxdAppGroupRow* row, ProjectGroupItem* record, Plan& plan);
  BOOL CheckMoves(const std::vector<Move>& moves);
  void RemoveDeletedGroups(Qz_DOMElement* groups);
  void WriteRow(NxdAppGroupRow* row, Qz_DOMElement* groups, const Plan& plan);
  void ReencodeGroup(ProjectGroupItem* record, UINT codePage, BOOL force);
  CString MovedPath(const CString& path) const;

  ProjectRecord* m_project;
  INxdGroupEditHost* m_host;
  UINT m_nameReport;
  std::vector<std::unique_ptr<NxdAppGroupRow>> m_rows;
  std::vector<CString> m_deleted, m_added, m_modified;
  std::vector<DoneMove> m_doneMoves;  // the moves of the last Save
  int m_sortColumn = 0;
  BOOL m_sortAscending = TRUE;
};

// File moves and script rewrites of the group editor, usable alone.
namespace NxdGroupFiles {
// The names of the folder's files with one of the extensions ("xml;sxml";
// empty: every file); sub-folders are not listed.
std::vector<CString> List(LPCWSTR folder, LPCWSTR extensions);
// The names that lie in source and would meet a file of the same name in
// target.
std::vector<CString> Collisions(LPCWSTR source, LPCWSTR target, LPCWSTR extensions);
// Moves the listed files (the target folder made with its parents): each
// is copied without overwriting; only when every copy was made are the
// sources deleted. A copy that fails takes the copies made back and prints
// "File Copy Error - %s"; FALSE then, nothing moved.
// moved: the names moved (null: not wanted).
BOOL Move(LPCWSTR source, LPCWSTR target, LPCWSTR extensions, INxdGroupEditHost* host,
          std::vector<CString>* moved = nullptr);
// Moves the named files of source into target as Move does.
BOOL MoveNames(LPCWSTR source, LPCWSTR target, const std::vector<CString>& names, INxdGroupEditHost* host);
// Rewrites a text file read in fromCp into toCp, with the byte-order mark
// EF BB BF for 65001 and FF FE for 1200, through a temporary file that then
// replaces it. A text the new code page cannot hold whole is written only
// when host->Ask answers Yes. 1 rewritten, 0 left as it was.
int RewriteText(LPCWSTR path, UINT fromCp, UINT toCp, INxdGroupEditHost* host);
}  // namespace NxdGroupFiles
