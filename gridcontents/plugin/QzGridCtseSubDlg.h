// QzGridCtseSubDlg: "Edit Sub Cells", the sub cells of one spanning cell as
// a format of their own in a second layout window, with its property pane,
// status bar, Save and Close.
#pragma once

#include <tk/toolkit.h>
#include <propgrid/PropertyGrid.h>

#include <memory>

#include "QzGridCtseLayoutTarget.h"
#include "QzGridCtsePaneView.h"
#include "QzGridCtseSubCells.h"
#include "QzGridCtseWnd.h"

class QzCeService;
class QzGridCtseOwner;

enum { IDD_QZGRID_SUBCELLS = 1008, IDC_QZGRID_SUB_STATUS = 1107 };

class QzGridCtseSubDlg : public CXTResizeDialog {
 public:
  // work: the working format of the cell, edited in place; owner answers
  // the layout's questions.
  QzGridCtseSubDlg(CWnd* parent, QzGridCtseOwner* owner, QzGridCtseForm* work, QzCeService* service,
                   QzGridCtseWnd& mainLayout);
  ~QzGridCtseSubDlg() override;
  // What a result of 1 gives the cell.
  const QzGridCtseForm& Result() const { return m_session.Result(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSave();
  afx_msg void OnLayoutNotify(NMHDR* hdr, LRESULT* result);
  afx_msg LRESULT OnPropertyGridNotify(WPARAM code, LPARAM item);
  DECLARE_MESSAGE_MAP()

 private:
  CRect PlaceOf(UINT id) const;
  void UpdateStatusBar();
  void SetPanes(const std::array<Qz_WString, 6>& texts);

  QzGridCtseOwner* m_owner;
  QzGridCtseForm* m_work;
  QzCeService* m_service;
  QzGridCtseWnd& m_mainLayout;
  QzGridSubCellsSession m_session;
  QzGridCtseWnd m_layout;
  QzGridLayoutTarget m_target{m_layout};
  CPropertyGrid m_pane;
  std::unique_ptr<QzGridCtsePaneView> m_paneView;
  HWND m_status = nullptr;
  HACCEL m_accel = nullptr;
  int m_bReady = 0;
  int m_bShowing = 0;
};
