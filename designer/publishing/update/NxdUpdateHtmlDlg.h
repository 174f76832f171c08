// "Update Html" (148): the installer control's class id, code base and
// version, its properties in a property grid (General and Detail), and the
// shortcut function; OK checks them in order, asks where the page goes and
// writes the page and its script beside it. A file that cannot be written
// is said and the dialog stays open.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <memory>
#include <vector>

#include "NxdUpdatePage.h"

class CPropertyGrid;
class CXTPPropertyGridItem;

class CDlgUpdateHtml : public CXTResizeDialog {
 public:
  enum { IDD = 148 };
  enum : WORD {
    kIdClassId = 1051, kIdCodeBase = 1030, kIdCodeBaseButton = 1050, kIdVersion = 1207, kIdGrid = 1294,
    kIdShortcut = 1045
  };

  explicit CDlgUpdateHtml(CWnd* parent = nullptr);
  ~CDlgUpdateHtml() override;

  INT_PTR DoModal() override;
  BOOL CreateModeless(CWnd* parent);

  CXTPPropertyGridItem* GeneralItem(int row) const { return m_general[row]; }
  CXTPPropertyGridItem* DetailItem(int row) const { return m_detail[row]; }
  // The page as the dialog holds it (read from the controls on each call).
  const NxdUpdatePage& Page();
  const CString& Written() const { return m_written; }

 protected:
  // Where the page goes (the save dialog); FALSE when cancelled.
  virtual BOOL ChoosePagePath(CString& path);
  // The cabinet of the code base (the open dialog); FALSE when cancelled.
  virtual BOOL ChooseCabinet(CString& path);
  virtual void Tell(LPCWSTR text);

  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnCodeBase();
  afx_msg void OnClassIdChosen();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<WORD> BuildTemplate() const;
  BOOL CreateGrid();
  void Fill(CXTPPropertyGridItem* category, const std::vector<NxdPageProperty>& table,
            std::vector<CXTPPropertyGridItem*>& items);
  void Focus(int field);

  std::vector<WORD> m_template;
  std::unique_ptr<CPropertyGrid> m_grid;
  std::vector<CXTPPropertyGridItem*> m_general, m_detail;
  NxdUpdatePage m_page;
  CString m_written;
  CString m_cabinet;  // the chosen code base's cabinet
};
