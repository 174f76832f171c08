// The bars of the workbench's panes: the message bar (a read-only editor
// every part of the workbench writes its lines to), the service list bar
// and the SQL helper bar, and the splash window of the start.
#pragma once
#include <mossglen/SciTE.h>
#include <tk/toolkit.h>

#include "WqbEditorStyles.h"
#include "WqbServiceList.h"

class WqbSettings;
class CChildView;

// The editor control as a target of the workbench's style table.
class SciStyleTarget : public EditorStyleTarget {
 public:
  explicit SciStyleTarget(CSciTE& e) : e_(e) {}
  void ClearAllStyles() override { e_.StyleClearAll(); }
  void SendEditorMessage(UINT message, WPARAM w, LPARAM l) override { e_.SendMessage(message, w, l); }
  void SetFontname(int style, const wchar_t* name) override { e_.SetFontname(style, name); }
  void SetFontheight(int style, int points) override { e_.SetFontheight(style, points); }
  void SetBold(int style, int weight) override { e_.SetBold(style, weight); }
  void SetItalic(int style, int on) override { e_.SetItalic(style, on); }
  void SetUnderline(int style, int on) override { e_.SetUnderline(style, on); }
  void SetStrikeOut(int style, int on) override { e_.SetStrikeOut(style, on); }
  void SetForeground(int style, COLORREF c) override { e_.SetForeground(style, c); }
  void SetBackground(int style, COLORREF c) override { e_.SetBackground(style, c); }

 private:
  CSciTE& e_;
};

class CDlgMsgBar : public CXTResizeDialog {
 public:
  CDlgMsgBar();
  BOOL CreateBar(CWnd* frame);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}

  // One line: the text without "(null)", then a newline; the caret after it.
  void AddMessage(LPCWSTR text);
  // Empties the bar (read-only as it is).
  void Clear();
  void ApplyStyle(const WqbSettings& settings);
  CSciTE& Editor() { return m_editor; }

 protected:
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

  CSciTE m_editor;
  HACCEL m_accelerators = nullptr;
};

// The service list bar: the search box over the tree of the open group's
// services. Without an open group the tree is empty.
class CDlgSvcListBar : public CXTResizeDialog {
 public:
  CDlgSvcListBar();
  ~CDlgSvcListBar() override;
  BOOL CreateBar(CWnd* frame);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}
  // Alt+F: the search box takes the focus with its whole text selected.
  void FocusSearch();

  // Takes the entry (owned from here on) and lists its services: 0, or -1
  // when the list could not be fetched (the entry is given back: the
  // caller frees it).
  int OpenGroup(SERVER_INFO* entry);
  void ShowGroupInfo();
  // Selects the first listed service whose name begins with text: 1 when found.
  int JumpToService(const wchar_t* text);
  const WqbServiceList& Services() const { return m_services; }
  // The service of the selected node's top-level node, or null.
  ServiceModel* SelectedService();
  BOOL TreeHasFocus() const { return m_tree.m_hWnd && ::GetFocus() == m_tree.m_hWnd; }
  // Fetches the group's list again: 1, or 0 when it could not be fetched.
  int RefreshGroup();
  // Closes the open group: the tree empties and the entry is freed.
  void CloseGroup();
  // The next (or previous) node after the selection, in pre-order with
  // wrapping and collapsed children included, whose text contains text in
  // any case; null when none but the start holds it.
  HTREEITEM FindItemByText(const wchar_t* text, BOOL backwards);
  // Asks, then deletes the selected service (Delete of the Service menu).
  void DeleteSelectedService();
  SERVER_INFO* Group() const { return m_group; }
  // A new service: listed, its node selected and expanded.
  ServiceModel* AddService(std::unique_ptr<ServiceModel> model);
  // Takes the model out of the list and the tree and frees it.
  void RemoveService(ServiceModel* model);
  // Save As: a listed copy keeps the old name; the model's node then
  // follows its new name (RenameService).
  void KeepListedUnderOldName(const ServiceModel* model);
  void RenameService(ServiceModel* model);
  // The node of a service shown in a window is bold.
  void ShowServiceOpen(ServiceModel* model, BOOL open);
  void ShowServiceClosed(ServiceModel* model) {
    ShowServiceOpen(model, FALSE);
    RemoveMemberNodes(model);
  }
  // The service's datasets, shown functions and variables under its folders.
  void AddMemberNodes(ServiceModel* model);
  void RemoveMemberNodes(ServiceModel* model);
  void SelectService(ServiceModel* model);
  // The open service whose service node is selected, or null (Property).
  ServiceModel* SelectedOpenServiceNode();
  // The property window's Apply: the open service of that name takes the
  // description, its window is activated and the service marked modified.
  // 0 when no open service has the name (nothing changes).
  int UpdateServiceDescription(const wchar_t* name, const wchar_t* description);
  // The member commands of the folders' menus (functions, variables, datasets).
  void OnMemberCommand(UINT id);
  BOOL MemberCommandEnabled(UINT id);
  // Collapses the selected service's node; removeChildren also deletes its
  // folders (a text that is not a service model).
  void CollapseSelected(BOOL removeChildren);

 protected:
  afx_msg void OnSearchChange();
  afx_msg void OnTreeDoubleClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()

  HTREEITEM InsertServiceNode(ServiceModel* m);
  // Enter or a double-click on the selected node: a service opens, a
  // dataset shows its page, a function its head (or its new skeleton).
  void OpenSelectedNode();
  // The folder (0 datasets, 1 functions, 2 variables) the selected node is
  // or lies in, -1 for the service node or none; its member, or null.
  int SelectedFolder(ServiceModel* m, HTREEITEM& member);
  void AddFunction(ServiceModel* m, CChildView* view);
  void EditFunction(ServiceModel* m, ServiceFunction* f, CChildView* view);
  void AddVariable(ServiceModel* m);
  void EditVariable(ServiceModel* m, ServiceVariable* v);
  void AddDataset(ServiceModel* m, CChildView* view);
  void EditDataset(ServiceModel* m, ServiceDataset* ds, CChildView* view);
  void DeleteMember(ServiceModel* m, int folder, HTREEITEM node, CChildView* view);

  void FillTree();
  HTREEITEM NextNode(HTREEITEM node);
  HTREEITEM PreviousNode(HTREEITEM node);
  HTREEITEM LastNode(HTREEITEM node);
  HACCEL m_accelerators = nullptr;
  CTreeCtrl m_tree;
  WqbServiceList m_services;
  SERVER_INFO* m_group = nullptr;
};

// The splash window: closes after 3 seconds, or at the first key or click.
class CSplashDlg : public CDialog {
 public:
  CSplashDlg();
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()
};
