// "New Menu Item": the application's menu (the Start XML's "Menu") as a
// tree with the selected item's fields beside it. OK writes the section
// and saves the Start XML; Cancel writes nothing.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include "NxdAppConfigRes.h"
#include "NxdMenuTree.h"

class ProjectRecord;

class CDlgNewMenu : public CXTResizeDialog {
 public:
  enum { IDD = IDD_NEW_MENU };
  CDlgNewMenu(CWnd* parent, ProjectRecord* project);
  ~CDlgNewMenu() override;

  const NxdMenuTree& GetMenu() const { return m_menu; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnTextChange();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnSeparatorClicked();
  DECLARE_MESSAGE_MAP()

 private:
  HWND Tree() const { return ::GetDlgItem(m_hWnd, IDC_MENU_TREE); }
  void LoadMenuTree();
  void InsertItems(Qz_DOMElement* element, HTREEITEM parent, BOOL topLevel);
  void ShowMenuItem(HTREEITEM item);
  int ApplyMenuItem();
  Qz_DOMElement* ElementOf(HTREEITEM item) const;
  NxdMenuFields ReadFields() const;
  void UpdateChildButton();
  void ReleaseHold();

  ProjectRecord* m_project;
  NxdMenuTree m_menu;
  HTREEITEM m_current;
  BOOL m_bReady;
  BOOL m_bReadOnly;
  BOOL m_bHeld;
  BOOL m_bShowing;
};
