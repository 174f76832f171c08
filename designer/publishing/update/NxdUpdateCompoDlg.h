// The component update list dialog (32027), opened from a row of "Make
// Update Config Xml": in basic mode ("Update Xml - Basic component") the
// component modules of the designer's component folder, each ticked when
// the project's component registry holds its type; in extended mode
// ("Update Xml - Extended Component") a free list of files with device,
// action, target (a cabinet's or a control's class ids offered per row),
// versions, source, installer arguments and a patch package. The header
// (save path, source, target, file name, action, version, device) and the
// rows are edited in place; OK writes the list in the project's code page.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <vector>

#include "../ftp/NxdCellEdit.h"
#include "NxdComponentList.h"

// What the basic list needs of the designer: its component folder, the
// component modules found there, and the project's component registry.
class INxdComponentFolder {
 public:
  virtual ~INxdComponentFolder() = default;
  virtual CString GetFolder() = 0;
  // The file names of the folder's modules that make a platform component;
  // FALSE when the folder cannot be listed.
  virtual BOOL ListComponentModules(std::vector<CString>& names) = 0;
  // Whether the registry holds a component whose Id is type (case ignored).
  virtual BOOL IsRegistered(LPCWSTR type) = 0;
};

// The rows of a basic list: one per module, File Name its file name,
// Version its file version, Sys ticked, ticked when the module's component
// type is registered.
std::vector<NxdComponentUpdateRow> NxdBasicComponentRows(INxdComponentFolder& folder,
                                                         const std::vector<CString>& modules);

class CDlgUpdateCompo : public CXTResizeDialog {
 public:
  enum { IDD = 32027 };
  enum : WORD {
    kIdPath = 1041, kIdPathButton = 1042, kIdSource = 1030, kIdSourceButton = 1034, kIdTarget = 1046,
    kIdTargetButton = 1035, kIdFileName = 1043, kIdAction = 1044, kIdVersion = 1207, kIdSystem = 1045,
    kIdDevice = 1038, kIdGrid = 1271, kIdAdd = 1105, kIdRemove = 1107, kIdSystemAll = 4007, kIdCellEdit = 1400,
    kIdCellCombo = 1401
  };
  // Columns of the basic grid and of the extended grid.
  enum BasicColumn { kBasicTick, kBasicFileName, kBasicFile, kBasicVersion, kBasicSource, kBasicTarget, kBasicAction,
                     kBasicSys, kBasicColumnCount };
  enum ExtendedColumn { kExtDevice, kExtAction, kExtTarget, kExtFileName, kExtFile, kExtSys, kExtVersion, kExtSource,
                        kExtArgument, kExtOldSys, kExtOldVersion, kExtPatch, kExtPatchFile, kExtColumnCount };

  CDlgUpdateCompo(UINT codePage, CWnd* parent = nullptr);
  ~CDlgUpdateCompo() override;

  // Set by the caller before the dialog runs.
  void SetBasic(BOOL basic) { m_basic = basic; }
  void SetBasePath(LPCWSTR path) { m_basePath = path; }
  void SetListPath(LPCWSTR path) { m_listPath = path; }
  void SetComponentFolder(INxdComponentFolder* folder) { m_folder = folder; }
  // Read by the caller after OK.
  BOOL IsPathChanged() const { return m_pathChanged; }
  const CString& ResolvedPath() const { return m_resolved; }

  INT_PTR DoModal() override;
  BOOL CreateModeless(CWnd* parent);

  BOOL IsBasic() const { return m_basic; }
  int AddRow(const NxdComponentUpdateRow& row = NxdComponentUpdateRow());
  int RowCount() const { return m_grid.GetItemCount(); }
  CString CellText(int row, int column) const { return m_grid.GetItemText(row, column); }
  void SetCellText(int row, int column, LPCWSTR text) { m_grid.SetItemText(row, column, text); }
  // A double click on a cell, as the grid reports it: edits the cell, turns
  // a Sys box, or runs the cell's button.
  void ActivateCell(int row, int column);
  // The Target choices the row offers (extended mode).
  std::vector<CString> TargetChoices(int row) const;
  // The row's Target took a new value (after a choice or a typed text).
  void TargetChanged(int row);
  // The list as the dialog holds it.
  NxdComponentList List() const;

 protected:
  virtual BOOL ChoosePath(LPCWSTR title, LPCWSTR filter, BOOL open, CString& path);
  virtual BOOL ChooseFolder(LPCWSTR title, CString& folder);
  // IDYES, IDNO or IDCANCEL.
  virtual int Ask(LPCWSTR question, UINT buttons);
  virtual void Tell(LPCWSTR text);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  afx_msg void OnChoosePath();
  afx_msg void OnChooseSource();
  afx_msg void OnChooseTarget();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnSystemAll();
  afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnEditKillFocus();
  afx_msg void OnComboSelected();
  afx_msg void OnComboKillFocus();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // What a row keeps beside its texts: the Target choices and the cabinet
  // whose setup information gives a chosen class id's version.
  struct RowExtra {
    std::vector<CString> targets;
    CString cabinet;
  };
  std::vector<WORD> BuildTemplate() const;
  void MakeColumns();
  void FillCombos();
  void ResolveListPath();
  void ShowHeader(const NxdComponentHeader& header);
  NxdComponentHeader Header() const;
  // Basic: reads only the header of path; extended: the header and the rows
  // (asking before the rows there are go). FALSE when it does not read.
  BOOL ReadHeaderOf(LPCWSTR path);
  BOOL LoadListFile(LPCWSTR path);
  void ScanComponentModules();
  void ScanSourceFolder(const CString& folder, BOOL replace);
  void ChooseRowFile(int row);
  void ChoosePatchFile(int row);
  void BeginChoice(int row, int column, const std::vector<CString>& choices, BOOL typed);
  void EndChoice(BOOL keep, BOOL fromList = FALSE);
  int FindFileRow(const CString& name) const;
  int FileNameColumn() const { return m_basic ? kBasicFileName : kExtFileName; }
  int VersionColumn() const { return m_basic ? kBasicVersion : kExtVersion; }
  int SysColumn() const { return m_basic ? kBasicSys : kExtSys; }
  void SelectCombo(UINT id, LPCWSTR text);

  UINT m_codePage;
  BOOL m_basic = TRUE, m_pathChanged = FALSE;
  CString m_basePath, m_listPath, m_resolved;
  INxdComponentFolder* m_folder = nullptr;
  std::vector<WORD> m_template;
  CListCtrl m_grid;
  NxdCellEdit m_cell;
  CComboBox m_choice;
  int m_choiceRow = -1, m_choiceColumn = -1;
  std::vector<RowExtra> m_extra;
};
