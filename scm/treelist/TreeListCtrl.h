// CTreeListCtrl: a report-style list view that shows a tree. Each row is a
// record of a flat table, indented by its level, with an expand box (state
// image 1 collapsed, 2 expanded) in front of it. The tree is implicit in the
// order of the records: the descendants of a record are the records after
// it with a greater level.
//
// The history dialogs of the adaptor plug-ins use it. It is another class
// than the control library's tree list of the same name. Its state images
// come from bitmap 3021 (IDB_TREELIST_STATE) of the plug-in's resources:
// 32 by 16 pixels, two images, red transparent (see TreeListRes.h).
#pragma once
#include <mfclayer.h>
#include "TreeListRes.h"

#include <vector>

class CTreeListCtrl : public CListCtrl {
 public:
  CTreeListCtrl();
  ~CTreeListCtrl() override;

  // Appends a record with as many texts as the header has columns, the first
  // being the label; a record of level 0 gets a row at once. Answers its index.
  int AddRecord(LPCWSTR label, int image, int level, int data);
  // Stores the text; the row that shows the record shows it too.
  void SetRecordText(int record, int column, LPCWSTR text);
  // The data of the record that the row shows; -1 when the row cannot be read.
  int GetRecordData(int row) const;
  // Shows the record's children from row + 1 on (row counts the rows shown
  // so far and ends after the last one inserted); with expandAll every
  // descendant is expanded too. Answers the first record after the subtree.
  int ExpandRecord(int record, BOOL expandAll, int& row);
  // Hides the rows of the record's descendants that follow row.
  void CollapseRecord(int record, int row);

  // The table, for the dialogs and for tests.
  int GetRecordCount() const { return (int)m_records.size(); }
  int GetRecordLevel(int record) const;
  BOOL IsRecordCollapsed(int record) const;
  CString GetRecordText(int record, int column) const;
  // The record that the row shows (-1 when none), and the row that shows the record (-1 when none).
  int RecordOfRow(int row) const;
  int RowOfRecord(int record) const;
  // Expands or collapses the record that row shows, as a click on its box does.
  void ToggleRow(int row);

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  struct Record {
    int level;
    int image;
    int data;
    std::vector<CString> texts;
    bool collapsed;
  };
  void InsertRow(int row, int record);
  void SetStateImage(int row, bool collapsed);
  int ParentRecord(int record) const;
  int FirstSelectedRow() const;
  void SelectOnly(int row);
  void ExpandRow(int row, BOOL expandAll);
  void CollapseRow(int row);

  std::vector<Record> m_records;
  CImageList m_stateImages;
};
