// The task panel in its toolbox behaviour: group headers, one group
// expanded at a time, items as rows of a 16 x 16 icon and a caption, the row
// under the mouse framed, the focused item selected; notifications to the
// owner for what the user does (never for what the program does).
#pragma once
#include "core.h"

class CXTPTaskPanel;
class CTkTaskPanelGroup;

// Codes of TKWM_TASKPANEL_NOTIFY (wParam).
enum { TKTPN_GROUPEXPANDED = 7, TKTPN_ITEMFOCUSED = 9 };

// Behaviour, looks and selection; the toolbox uses behaviour 2.
struct TkTaskPanelOptions {
  int nBehaviour = 2;
  int nTheme = 11;
  int nHotTrackStyle = 3;
  BOOL bSelectOnFocus = TRUE;
  BOOL bSingleSelection = TRUE;
  BOOL bAllowDrag = FALSE;  // kept: no drag is started
};

class TK_API CTkTaskPanelItem {
 public:
  CTkTaskPanelItem(CTkTaskPanelGroup* group, UINT id, int image);
  virtual ~CTkTaskPanelItem();
  UINT GetID() const { return m_nID; }
  int GetImage() const { return m_nImage; }
  const CString& GetCaption() const { return m_strCaption; }
  void SetCaption(LPCWSTR caption);
  const CString& GetTooltip() const { return m_strTooltip; }
  void SetTooltip(LPCWSTR tip) { m_strTooltip = tip ? tip : L""; }
  CTkTaskPanelGroup* GetGroup() const { return m_pGroup; }
  // Focuses and selects the item (its group expands) without notifying.
  void Select();

 private:
  CTkTaskPanelGroup* m_pGroup;
  UINT m_nID;
  int m_nImage;
  CString m_strCaption, m_strTooltip;
};

class TK_API CTkTaskPanelGroup {
 public:
  CTkTaskPanelGroup(CXTPTaskPanel* panel, UINT id);
  virtual ~CTkTaskPanelGroup();
  UINT GetID() const { return m_nID; }
  const CString& GetCaption() const { return m_strCaption; }
  void SetCaption(LPCWSTR caption);
  // The caption is the command's short text (or its whole string) by default.
  CTkTaskPanelItem* AddLinkItem(UINT id, int image = -1);
  int GetItemCount() const { return (int)m_items.GetSize(); }
  CTkTaskPanelItem* GetItem(int index) const;
  int IndexOf(const CTkTaskPanelItem* item) const;
  // Expands this group (the others collapse) without notifying.
  void SetExpanded(BOOL expanded);
  BOOL IsExpanded() const;
  CXTPTaskPanel* GetTaskPanel() const { return m_pPanel; }

 private:
  CXTPTaskPanel* m_pPanel;
  UINT m_nID;
  CString m_strCaption;
  CArray<CTkTaskPanelItem*, CTkTaskPanelItem*> m_items;
};

class TK_API CXTPTaskPanel : public CWnd {
  DECLARE_DYNAMIC(CXTPTaskPanel)
 public:
  CXTPTaskPanel();
  virtual ~CXTPTaskPanel();
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void Configure(const TkTaskPanelOptions& options) { m_options = options; }
  const TkTaskPanelOptions& GetOptions() const { return m_options; }
  // The images of the list under ids 0, 1, ... (copies).
  void SetImageList(HIMAGELIST list);
  CTkImageManager* GetImageManager() { return &m_images; }

  CTkTaskPanelGroup* AddGroup(UINT id);
  int GetGroupCount() const { return (int)m_groups.GetSize(); }
  CTkTaskPanelGroup* GetGroup(int index) const;
  void RemoveGroup(int index);
  void RemoveAllGroups();
  CTkTaskPanelGroup* GetActiveGroup() const { return m_pActive; }
  CTkTaskPanelItem* GetFocusedItem() const { return m_pFocused; }

  // Rows in client coordinates (for hit tests and tests); empty when not shown.
  CRect GetGroupRect(const CTkTaskPanelGroup* group);
  CRect GetItemRect(const CTkTaskPanelItem* item);
  CTkTaskPanelItem* GetHotItem() const { return m_pHot; }

  // Internal: the program's changes.
  void Expand(CTkTaskPanelGroup* group, BOOL notify);
  void Focus(CTkTaskPanelItem* item, BOOL notify);
  void Changed();
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  struct Row {
    CTkTaskPanelGroup* group;
    CTkTaskPanelItem* item;  // null: the group's header
    CRect rect;
  };
  void Layout();
  void Paint(CDC* dc);
  int RowHeight(BOOL header);
  const Row* RowAt(CPoint pt);
  void Notify(WPARAM code, LPARAM lParam);
  void MoveFocus(int delta);
  void UpdateScroll();
  TkTaskPanelOptions m_options;
  CTkImageManager m_images;
  CArray<CTkTaskPanelGroup*, CTkTaskPanelGroup*> m_groups;
  CArray<Row, const Row&> m_rows;
  CTkTaskPanelGroup* m_pActive = nullptr;
  CTkTaskPanelItem* m_pFocused = nullptr;
  CTkTaskPanelItem* m_pHot = nullptr;
  int m_nScroll = 0;
  int m_nContent = 0;
  BOOL m_bTracking = FALSE;
};
