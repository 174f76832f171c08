// The main frame's part in the document windows and the Edit commands: it
// holds the edit-target slots, the open frames and the data-list settings,
// takes the Edit, Save, Close All and data-page commands from the frame's
// command route, and answers the bookkeeping's questions about the frame.
#pragma once
#include <mfclayer.h>

#include "NxdDocumentWindows.h"
#include "NxdTreeModel.h"
#include "NxdTreeView.h"
#include "resource.h"


class NxdFrameEditing : public CCmdTarget, public INxdShellFrame, public INxdTreeFrame {
 public:
  explicit NxdFrameEditing(CMDIFrameWnd* frame);
  ~NxdFrameEditing() override;

  NxdEditTargets& Targets() { return m_targets; }
  NxdDocumentWindows& Windows() { return m_windows; }
  NxdDataListSettings& ListSettings() { return m_lists; }

  // INxdShellFrame
  INxdDocFrame* GetActiveChild() override;
  HWND GetActiveViewHwnd() override;
  void ClearActiveView() override;
  void AttachPropertyBar(INxdDocView* view) override;
  int ApplyPendingPropertyEdit() override;
  void ResetToolboxPointer() override;
  void SetDesignActive(BOOL active) override;
  void UpdateInsertIndicator(HWND editor) override;
  int RetargetFindReplace(CSciTE* editor) override;
  BOOL HasClipboardText() override;
  void DeleteSelectedTreeItem() override;
  int GetSelectedTreeItemKind(HWND tree) override;
  BOOL HasCurrentProject() override;
  BOOL IsDesignActive() override;
  void SaveOptions() override;

  // INxdTreeFrame
  void SetActiveTree(CNxdTreeView* tree) override;
  BOOL CanDropDataset() override;
  BOOL CanDropServiceItem() override;
  BOOL IsFormActive(void* formObject) override;
  void DropItem(CNxdTreeView* tree, HTREEITEM dragged, HTREEITEM target, int kind, BOOL move) override;
  NxdDragImageState& DragImage() override { return m_dragImage; }
  CImageList* TreeImageList(int* trailingImages) override;

 protected:
  afx_msg void OnEditCommand(UINT id);
  afx_msg void OnUpdateEditCommand(CCmdUI* ui);
  afx_msg void OnDataPageCommand(UINT id);
  afx_msg void OnUpdateDataPageCommand(CCmdUI* ui);
  afx_msg void OnCloseAll();
  afx_msg void OnSave();
  afx_msg void OnUpdateSave(CCmdUI* ui);
  afx_msg void OnSaveAll();
  afx_msg void OnUpdateSaveAll(CCmdUI* ui);
  afx_msg void OnUpdateRename(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  CMDIFrameWnd* m_frame;
  NxdEditTargets m_targets;
  NxdEditRouter m_router;
  NxdDocumentWindows m_windows;
  NxdDataListSettings m_lists;
  NxdDataPageCommands m_pages;
  BOOL m_designActive = FALSE;
  NxdDragImageState m_dragImage;
  NxdProjectTreeModel m_treeModel;
};
