// "Protocols": the Start XML's "Protocols" of the current project as a list
// of protocols with the selected one's ID, adaptor module, the properties
// and events the adaptor publishes in a property grid; Add and Delete. The
// adaptors on offer are loaded by their full paths (NxdProtocolAdaptors).
// OK puts the working copy into the Start XML and saves it through the
// project's hold (a failed save restores the section and keeps the dialog
// open); Cancel writes nothing. Only edits write into a protocol: showing
// one changes nothing. A protocol's description is kept in the project's
// description store under its ID, not in the Start XML: the list's
// "Description" column and the grid's "Description" item show it, and OK
// stores each one the user changed (an emptied one too). When the store
// cannot be written the dialog stays open: OK tries those again, Cancel
// closes without them.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "NxdAppConfigRes.h"
#include "NxdProtocolEdit.h"

class ProjectRecord;
class CPropertyGrid;
class CSplitterBar;
class CXTPPropertyGridItem;
class Qz_DOMElement;
class Qz_ExprObject;
class CProjectDescriptions;

// What the opener hands the dialog.
struct NxdProtocolSetup {
  ProjectRecord* project = nullptr;
  std::wstring componentFolder, programFolder;
  // The file names found to be adaptors in this run of the designer (the
  // dialog fills an empty one); null keeps none.
  std::vector<std::wstring>* cache = nullptr;
  // With an empty cache: whether the component folder's modules may be
  // probed in the designer's own process (else only the HTTP adaptor is).
  bool probeFolder = true;
  NxdDriverList drivers;              // "nxd_dbadaptor.xml"
  std::vector<std::wstring> charsets;  // the choices of "CodePage"
  std::wstring select;                 // the protocol to select at start
  // The project's description store; null keeps no descriptions.
  CProjectDescriptions* descriptions = nullptr;
  // The designer's 16 x 16 add and delete icons (kept by the opener); null
  // leaves the buttons' texts.
  HICON addIcon = nullptr, deleteIcon = nullptr;
};

class CDlgNewProtocol : public CXTResizeDialog {
 public:
  enum { IDD = IDD_NEW_PROTOCOL };
  CDlgNewProtocol(CWnd* parent, const NxdProtocolSetup& setup);
  ~CDlgNewProtocol() override;

  // The grid's item of a caption (any category), null when none.
  CXTPPropertyGridItem* GridItem(LPCWSTR caption) const;
  const NxdProtocolAdaptors& GetAdaptors() const { return m_adaptors; }
  int GetSelectedRow() const { return m_nSelected; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  // The splitter was dragged: list, bar and grid are anchored where they are now.
  afx_msg LRESULT OnSplitterMoved(WPARAM bar, LPARAM distance);
  DECLARE_MESSAGE_MAP()

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_PROTOCOL_LIST); }
  BOOL CreateGrid();
  void CreateSplitter();
  void AnchorPanes();
  void LoadProtocols();
  int AddRow(Qz_DOMElement* protocol);
  void SelectRow(int row);
  void ShowSelectedProtocol();
  void BuildAdaptorItems(Qz_ExprObject* adaptor);
  void ShowProtocolValues();
  void ClearCategory(int index);
  void OnGridValueChanged(CXTPPropertyGridItem* item);
  Qz_DOMElement* RowElement(int row) const;
  std::wstring RowText(int row, int column) const;
  void SetRowText(int row, int column, const std::wstring& text);
  std::vector<std::wstring> RowIds() const;
  void ReleaseHold();
  std::wstring StoredDescription(const std::wstring& id) const;
  // Stores the descriptions the user changed and those a previous OK could
  // not write; false when one was not written.
  bool SaveDescriptions();

  NxdProtocolSetup m_setup;
  ProjectRecord* m_project;
  NxdProtocolAdaptors m_adaptors;
  NxdProtocolSection m_section;
  std::unique_ptr<CPropertyGrid> m_grid;
  std::unique_ptr<CSplitterBar> m_splitter;
  CXTPPropertyGridItem* m_categories[3];
  int m_nSelected;
  BOOL m_bReadOnly;
  BOOL m_bHeld;
  BOOL m_bBusy;
  // The IDs whose description the store took but could not write to its
  // file: the next OK writes them again.
  std::set<std::wstring> m_unwritten;
};
