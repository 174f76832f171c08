// The chooser behind "More windows...": every open child form window by
// its caption; ends with the chosen window's window-list id or IDCANCEL.
#pragma once
#include <mfclayer.h>

#include "QzWindowList.h"

class Qz_SelectWindowDialog : public CDialog {
 public:
  Qz_SelectWindowDialog(CWnd* parent, QzWindowListSource* windows);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()

 private:
  QzWindowListSource* m_windows;
  CListBox m_list;
};
