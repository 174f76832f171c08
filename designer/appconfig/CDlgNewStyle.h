// "Edit - Style Template": the project's style templates as a list with the
// selected template's ID, fonts and colours in a property grid. OK writes
// "GlobalStyle", refills the runtime's templates and saves the Start XML
// through the project's hold; Cancel writes nothing. There is no live
// preview: the preview area says so.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <memory>

#include "NxdAppConfigRes.h"
#include "NxdStyleEdit.h"

class ProjectRecord;
class CPropertyGrid;
class CXTPPropertyGridItem;

class CDlgNewStyle : public CXTResizeDialog {
 public:
  enum { IDD = IDD_NEW_STYLE };
  // select: the style to select at start (a partial match), else row 0.
  CDlgNewStyle(CWnd* parent, ProjectRecord* project, LPCWSTR select = nullptr);
  ~CDlgNewStyle() override;

  const NxdStyleWorkList& GetRows() const { return m_rows; }
  int GetSelectedRow() const { return m_nSelected; }
  // The grid item of a caption, null when none.
  CXTPPropertyGridItem* GridItem(LPCWSTR caption) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGridNotify(WPARAM code, LPARAM item);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnCopy();
  afx_msg void OnSetDefault();
  DECLARE_MESSAGE_MAP()

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, IDC_STYLE_LIST); }
  BOOL CreateGrid();
  void FillList(int select);
  void ShowStyle(int row);
  void ReleaseHold();

  ProjectRecord* m_project;
  CString m_strSelect;
  NxdStyleWorkList m_rows;
  std::unique_ptr<CPropertyGrid> m_grid;
  int m_nSelected;
  BOOL m_bReadOnly;
  BOOL m_bHeld;
  BOOL m_bFilling;
};
