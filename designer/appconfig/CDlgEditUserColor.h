// "Edit - User Colors": the project's 64 user colours in a property grid;
// OK writes the defined ones into the Start XML's "UserColor", saves it and
// tells the runtime every slot. "Set Default" makes every slot the default
// colour until OK.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <memory>

#include "NxdAppConfigRes.h"
#include "NxdUserColorEdit.h"

class CPropertyGrid;
class CPropertyGridItemColorCombo;
class ProjectRecord;

class CDlgEditUserColor : public CXTResizeDialog {
 public:
  enum { IDD = IDD_EDIT_USER_COLOR };
  CDlgEditUserColor(CWnd* parent, ProjectRecord* project);
  ~CDlgEditUserColor() override;

  HICON m_hWindowIcon = nullptr;  // the caller's
  // The grid's item of a slot (null before the dialog runs).
  CPropertyGridItemColorCombo* SlotItem(int slot) const { return m_items[slot]; }
  CPropertyGrid* GetGrid() const { return m_grid.get(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnSetDefault();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL FillGrid();
  void ReleaseHold();

  ProjectRecord* m_pProject;
  std::unique_ptr<CPropertyGrid> m_grid;
  CPropertyGridItemColorCombo* m_items[kNxdUserColorCount] = {};
  BOOL m_bReadOnly = FALSE;
  BOOL m_bHeld = FALSE;
};
