// The MDI child frame of a form window: it binds the view to the form
// item, keeps the caption (" *" while modified), asks before it closes and
// takes its place in the main frame's list of open frames.
#pragma once
#include <mfclayer.h>

#include "NxdDocTargets.h"

class ProjectGroupItem;
class ProjectFormItem;
class CChildView;

class CChildFrame : public CMDIChildWnd, public INxdDocFrame {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildFrame();
  ~CChildFrame() override;

  // Binds the frame and the view to the form (before the view's first update).
  void AttachProjectItem(ProjectGroupItem* group, ProjectFormItem* item, CChildView* view);
  // The form file's name without its extension; empty without an item.
  CString GetTitleText() const;
  // The caption text: the title, " *" while modified; a title of at most
  // one character is set off by blanks (" a ", " a *").
  CString BuildCaption() const;
  void UpdateTitle();
  // 1 when the frame may close: nothing unsaved, or saved (Yes), or the
  // changes dropped (No); 0 on Cancel or when the save failed.
  int QuerySave();
  void ClearUndoHistory();
  CChildView* FindFormView() const;
  ProjectFormItem* GetFormItem() const { return m_pItem; }
  ProjectGroupItem* GetGroup() const { return m_pGroup; }
  const CString& GetTabText() const { return m_strTabText; }

  // INxdDocFrame
  INxdDocView* GetView() override;
  HWND GetHwnd() const override { return m_hWnd; }
  int QueryClose() override { return QuerySave(); }
  void Activate() override;
  void Destroy() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  void ActivateFrame(int showCommand = -1) override;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strTabText;
  ProjectGroupItem* m_pGroup = nullptr;  // not owned
  ProjectFormItem* m_pItem = nullptr;    // not owned
  CChildView* m_pView = nullptr;         // not owned
  BOOL m_bAddedToList = FALSE;
};
