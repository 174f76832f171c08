// The data-object page and the web-service-object page: the list of the
// owner's objects with the Import, Export, Add, Delete and View Source
// buttons (the web-service page has no Import and Export). The window shows
// the model's list and hands the user's actions to the model
// (NxdObjectPageModel); a label edit of an item renames its object.
#pragma once

#include <mfclayer.h>

#include <functional>
#include <memory>
#include <vector>

#include "NxdDocTargets.h"
#include "NxdObjectPageModel.h"

enum NxdObjectPageControl : UINT {
  kObjList = 1373,
  kObjImport = 1101,
  kObjExport = 1103,
  kObjAdd = 1105,
  kObjDelete = 1107,
  kObjViewSource = 1108,
};

class CNxdObjectPage;
// The list's view (big icons, else small) and order (by insertion, else by
// name) chosen for the page's kind.
void NxdApplyObjectListOptions(CNxdObjectPage& page, int bigIcons, int byOrder);

class CNxdObjectPage : public CWnd, public INxdDataList {
 public:
  CNxdObjectPage();
  ~CNxdObjectPage() override;

  // The page as a child of parent on the owner's objects of the kind.
  BOOL CreatePage(CWnd* parent, INxdObjectOwner* owner, int kind);
  NxdObjectPageModel* GetModel() { return m_model.get(); }
  CListCtrl& GetList() { return m_list; }
  // The list from the model (after a change of the owner's objects).
  void ShowList();
  void SelectObjectByName(const wchar_t* name);
  void SetPageReadOnly(BOOL readOnly);
  // View Source: disabled in the Global document (no source page).
  void EnableViewSource(BOOL enable);
  BOOL IsModified() const { return m_model && m_model->IsModified(); }
  void MarkSaved() {
    if (m_model) m_model->MarkSaved();
  }
  // Told after the list was shown again (a selection or an edit).
  void SetShownHandler(std::function<void()> onShown) { m_onShown = std::move(onShown); }
  // The file dialogs' answers: a test or the owner may stand in for them.
  void SetFileChooser(std::function<CString(BOOL save)> choose) { m_choose = std::move(choose); }

  // INxdDataList
  void Copy() override;
  void Cut() override;
  void Delete() override;
  void Paste() override;
  void SelectAll() override;
  void Undo() override;
  void Redo() override;
  BOOL CanUndo() override { return m_model && m_model->CanUndo(); }
  BOOL CanRedo() override { return m_model && m_model->CanRedo(); }
  void ViewBigIcon() override;
  void ViewSmallIcon() override;
  void SortByOrder() override;
  void SortByName() override;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(int cx, int cy);
  void EnableButtons();
  void Import();
  void Export();
  CString ChooseFile(BOOL save);
  void Shown();

  std::unique_ptr<NxdObjectPageModel> m_model;
  CListCtrl m_list;
  std::vector<std::unique_ptr<CWnd>> m_buttons;
  std::function<void()> m_onShown;
  std::function<CString(BOOL)> m_choose;
  BOOL m_bShowing = FALSE;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bViewSource = TRUE;
  BOOL m_bByName = FALSE;  // sorted by name (else by order of insertion)
};
