// The dialogs that binding a component to a dataset asks: which column of a
// dataset ("Choose Bind Column"), which form dataset of a service layout
// ("Select Bind Dataset"), the column of each data property of a tree view
// ("Choose Bind Column" with its column grid) and whether a grid keeps its
// cell contents ("Grid Dataset Bind"). The design page asks them through
// INxdBindChooser, so that another chooser can answer without windows.
#pragma once
#include <mfclayer.h>

#include <vector>

#include "NxdBindDialogsRes.h"

class CNxdTreeView;

// One property of a bind list and its value.
struct NxdBindPair {
  CString name;
  CString value;
};
typedef std::vector<NxdBindPair> NxdBindPairs;

// The answer "New" of "Select Bind Dataset".
const int NXD_BIND_NEW_DATASET = IDC_BIND_DATASET_NEW;

class INxdBindChooser {
 public:
  virtual ~INxdBindChooser() = default;
  // The columns of the dataset node of item (the item or its nearest dataset
  // ancestor): IDOK with the chosen column, else IDCANCEL.
  virtual int ChooseBindColumn(CWnd* owner, CNxdTreeView* tree, HTREEITEM item, CString& column) = 0;
  // The form datasets made for one service layout: IDOK with the chosen
  // name, NXD_BIND_NEW_DATASET for a new dataset, or IDCANCEL.
  virtual int SelectBindDataset(CWnd* owner, const std::vector<CString>& names, CString& chosen) = 0;
  // The pairs (first "BindDataset") edited against the columns: IDOK with
  // the edited pairs, else IDCANCEL and the pairs unchanged.
  virtual int BindColumnTree(CWnd* owner, const std::vector<CString>& columns, NxdBindPairs& pairs) = 0;
  // IDYES (edit the contents), IDNO (new contents) or IDCANCEL.
  virtual int BindColumnGrid(CWnd* owner) = 0;
};

// The chooser that shows the dialogs, modal over owner.
class NxdBindDialogChooser : public INxdBindChooser {
 public:
  int ChooseBindColumn(CWnd* owner, CNxdTreeView* tree, HTREEITEM item, CString& column) override;
  int SelectBindDataset(CWnd* owner, const std::vector<CString>& names, CString& chosen) override;
  int BindColumnTree(CWnd* owner, const std::vector<CString>& columns, NxdBindPairs& pairs) override;
  int BindColumnGrid(CWnd* owner) override;
};
INxdBindChooser* NxdDefaultBindChooser();

// The column names of a dataset node: the texts of its column children.
std::vector<CString> NxdDatasetColumns(CNxdTreeView* tree, HTREEITEM dataset);

// "Choose Bind Column" (5041): a drop-down list of the dataset's columns,
// the dropped column (or the first) chosen.
class CDlgSelectBindCol : public CDialog {
 public:
  enum { IDD = IDD_SELECT_BIND_COLUMN };
  explicit CDlgSelectBindCol(CWnd* owner = nullptr);
  void SetTree(CNxdTreeView* tree, HTREEITEM item) { m_pTree = tree, m_hItem = item; }
  const CString& GetColumn() const { return m_strColumn; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CComboBox m_combo;
  CNxdTreeView* m_pTree = nullptr;
  HTREEITEM m_hItem = nullptr;
  CString m_strColumn;
};

// "Select Bind Dataset" (5042): the caller's dataset names; OK, New, Cancel.
class CDlgSelectBindDs : public CDialog {
 public:
  enum { IDD = IDD_SELECT_BIND_DATASET };
  explicit CDlgSelectBindDs(CWnd* owner = nullptr);
  void AddDataset(LPCWSTR name) { m_names.push_back(name); }
  const CString& GetDataset() const { return m_strDataset; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnNew();
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox m_combo;
  std::vector<CString> m_names;
  CString m_strDataset;
};

// "Choose Bind Column" with a column grid (5043): one row per property and
// its column; the column list under the rows sets the selected row's value.
class CDlgBindColumnTree : public CDialog {
 public:
  enum { IDD = IDD_BIND_COLUMN_TREE };
  explicit CDlgBindColumnTree(CWnd* owner = nullptr);
  void SetColumns(const std::vector<CString>& columns) { m_columns = columns; }
  void SetPairs(const NxdBindPairs& pairs) { m_pairs = pairs; }
  const NxdBindPairs& GetPairs() const { return m_pairs; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnRowChanged(NMHDR* hdr, LRESULT* result);
  afx_msg void OnColumnChosen();
  DECLARE_MESSAGE_MAP()

 private:
  int SelectedRow() const;
  CListCtrl m_list;
  CComboBox m_combo;
  std::vector<CString> m_columns;
  NxdBindPairs m_pairs;
};

// "Grid Dataset Bind" (5044): Yes, No or Cancel.
class CDlgBindColumnGrid : public CDialog {
 public:
  enum { IDD = IDD_BIND_COLUMN_GRID };
  explicit CDlgBindColumnGrid(CWnd* owner = nullptr);

 protected:
  afx_msg void OnYes();
  afx_msg void OnNo();
  DECLARE_MESSAGE_MAP()
};
