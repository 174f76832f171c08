// "Custom Form Templates" (CDlgEditTemplate, dialog 32010): the developer's
// own form templates, each a name, the form file it is made from and a
// picture (a built-in template picture or a bitmap file). The list and its
// rules are NxdTemplateListEditor's; the dialog shows the entries and hands
// the edits back. OK writes "Nxd_TemplateList.xml"; Cancel writes nothing.
#pragma once
#include <mfclayer.h>
#include <commctrl.h>

#include "NxdFormTemplateList.h"

class CDlgEditTemplate : public CDialog, public INxdTemplateListUi {
 public:
  explicit CDlgEditTemplate(CWnd* parent = nullptr);
  ~CDlgEditTemplate() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // INxdTemplateListUi
  int Ask(LPCWSTR text, UINT type) override;
  void Tell(LPCWSTR text, UINT type) override;
  void PrintMessage(LPCWSTR text) override;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnBrowseFile();
  afx_msg void OnBrowsePicture();
  afx_msg void OnPictureChanged();
  afx_msg void OnListChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  // The current entry's fields applied; FALSE (the failing field focused)
  // when refused. TRUE without a current entry.
  BOOL ApplyCurrent();
  void ShowEntry(int entry);
  void SelectRow(int row);
  void FillPictures();
  int AddPictureRow(int picture, LPCWSTR text);
  void SelectPicture(int picture);
  int SelectedPicture() const;
  void ShowPicture();

  NxdTemplateListEditor m_editor;
  HIMAGELIST m_pictures = nullptr;
  HBITMAP m_shown = nullptr;
  int m_current = -1;
  BOOL m_bSelecting = FALSE;
};
