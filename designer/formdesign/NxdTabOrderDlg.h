// "Edit Tab Order": the components of one level of a form (the form, a Div
// or the current page of a tab) in their tab order; the user reorders them
// and switches their TabStop, and OK writes both back as one undo step.
#pragma once

#include "NxdFormDlg.h"
#include "NxdTabOrderDlgRes.h"

#include <mossglen/DragDropListCtrl.h>

#include <vector>

// One row of the dialog: the entry and whether its TabStop is checked.
struct NxdTabOrderRow {
  Qz_NxdCompItem* entry;
  BOOL tabStop;
};

class CDlgEditTabOrder : public CXTResizeDialog {
 public:
  enum { IDD = IDD_EDIT_TAB_ORDER };
  explicit CDlgEditTabOrder(CWnd* parent = nullptr);

  void SetObjectList(Qz_NxdCompList* list) { m_pList = list; }

  // The components listed for a container (null: the form) and page, in
  // ascending tab index; equal indexes keep the object list's order.
  static std::vector<NxdTabOrderRow> ListComponents(Qz_NxdCompList* list, Qz_NxdCompItem* container, int page);
  // Writes tab index i + 1 and the TabStop of row i into its component,
  // recording what changes in the page's pending record, and commits it as
  // one step; answers the number of changes.
  static int ApplyRows(Qz_NxdFormDlg* page, const std::vector<NxdTabOrderRow>& rows);

  CDragDropListCtrl m_list;
  Qz_NxdFormDlg* m_pPage;
  Qz_NxdCompList* m_pList;
  Qz_NxdCompItem* m_pContainer;  // null: the form
  int m_nPage;                   // -1: the container has no pages
  INxdFormViewServices* m_pView;
  BOOL m_bReady;
  int m_nLastRow;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnItemChanged(NMHDR* hdr, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();
  void MoveRowUp(int row);
  int FirstSelectedRow() const;
};
