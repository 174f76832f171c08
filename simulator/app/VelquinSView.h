// The client view: a list view over the frame's client area that plays the
// MDI client. Its items are the application's shortcuts and the icons of
// minimised child form windows; the child form windows are its children.
#pragma once
#include <mfclayer.h>

#include <functional>

#include "CHeaderCtrlEx.h"
#include "QzStartRecords.h"
#include "QzWindowList.h"
#include "SimulatorViewLayout.h"

class CMainFrame;
class Qz_ChildDialog;

class CVelquinSView : public CListCtrl {
 public:
  explicit CVelquinSView(CMainFrame* frame) : m_frame(frame), m_slots(SimulatorIconMetrics()) {}
  BOOL Create(const CRect& rect, UINT id);
  // The shortcuts laid out by the Shortcuts Align (after the frame read them).
  void ArrangeShortcuts();
  void PlaceItems();

  Qz_ChildDialog* ActivateChild(Qz_ChildDialog* child, BOOL click);
  Qz_ChildDialog* GetActiveChild() const;
  void ActivateWindow(HWND window);
  void OpenShortcut(QzICon* record);
  // The icon record of one opened window: a copy of source, or a new one.
  QzICon* NewIconRecord(const QzICon* source);
  int ChildCount() const { return m_children.GetCount(); }
  // The child form window that holds window (itself or inside it), or null.
  Qz_ChildDialog* ChildHolding(HWND window) const;
  Qz_ChildDialog* ChildAt(int index) const;
  // Every child agrees to close, the last asked first.
  BOOL CanCloseAll();
  // TRUE: every child without a caption gets one; FALSE: every child whose
  // form has no title bar loses the one it has (one lent gets its own
  // border back).
  void SetCaptions(BOOL shown);
  // Every child but except gets the frame styles of its own form back.
  void ApplyChildStyles(Qz_ChildDialog* except);
  int FindRecordItem(const QzICon* record) const;
  int InsertRecordItem(int index, QzICon* record, LPCWSTR text);
  SimulatorIconMetrics Metrics() const;
  void SetCtrlTabResets(BOOL resets) { m_ctrlTabResets = resets; }
  // The named image of the application into the view's image list for the
  // record (the first image sets the icon size of every item).
  void LoadRecordImage(QzICon* record, const std::wstring& image);
  // The items' labels in the font the description names ("Tahoma,12,Bold");
  // nothing for an empty description.
  void SetLabelFont(const std::wstring& description);

 protected:
  afx_msg LRESULT OnOpenForm(WPARAM icon, LPARAM form);
  afx_msg LRESULT OnChildIcon(WPARAM window, LPARAM closing);
  afx_msg LRESULT OnChildClosed(WPARAM child, LPARAM state);
  afx_msg LRESULT OnRestoreOthers(WPARAM window, LPARAM);
  afx_msg LRESULT OnChildMinimizing(WPARAM child, LPARAM state);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnDeleteItem(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* other);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  BOOL PreTranslateMessage(MSG* msg) override;
  DECLARE_MESSAGE_MAP()

 private:
  const QzForm* FormOf(const QzICon* record) const;
  void RaiseKeyDown(UINT key, UINT repeat, UINT flags);
  void ReadBackground();
  void ShowReportDisplay();
  void EndItemDrag();
  BOOL DrawBackgroundImage(CDC* dc);
  BOOL WithImage(LPCWSTR image, const std::function<void(HBITMAP, const BITMAP&)>& use);
  void GiveBackRecord(QzICon* record);
  int ItemAt(CPoint point) const;
  CRect ChildRectFor(const QzForm& form, Qz_ChildDialog& child);
  bool IsChild(HWND window) const;
  Qz_ChildDialog* ChildOf(HWND window) const;
  std::vector<HWND> ChildrenInZOrder() const;
  std::vector<SimulatorMinimisedIcon> PlacedIcons() const;
  void MakeTooltip();
  void RelayToTooltip(MSG* msg);
  std::wstring TipTextOf(int item) const;
  void AddLinkOverlay();
  void MarkLinkItem(int item, const QzICon* record);

  CMainFrame* m_frame;
  QzChildList m_children;
  std::vector<std::pair<HWND, DWORD>> m_lentCaptions;  // a child given a caption, and its own caption bits
  HWND m_active = nullptr;
  SimulatorIconSlots m_slots;
  CRect m_cascade = CRect(0, 0, 0, 0);
  CRect m_lastClient = CRect(0, 0, 0, 0);
  int m_ctrlTabDepth = 1;
  CImageList m_images;
  SIZE m_iconSize = {0, 0};
  BOOL m_ctrlTabResets = TRUE;
  // The application's background image behind the items (BKImage, with
  // BKWidth, BKHeight, BKAlign and BKValign).
  CString m_bkImage, m_bkWidth, m_bkHeight;
  int m_bkAlign = 1, m_bkValign = 1;
  HFONT m_labelFont = nullptr;
  int m_reportMode = -1;  // -1 not decided, 0 icons, 1 report
  CHeaderCtrlEx m_header;
  SimulatorReportSort m_sort;
  // An item being dragged: its record, the item and the hot spot.
  QzICon* m_dragRecord = nullptr;
  CPoint m_dragHot;
  HIMAGELIST m_dragImage = nullptr;
  // The tooltip over the items: the item it shows for and its text.
  CToolTipCtrl m_tip;
  int m_tipItem = -1;
  std::wstring m_tipText;
};

// The window list over the view's child form windows, in the view's order.
class SimulatorViewWindows : public QzWindowListSource {
 public:
  void SetView(CVelquinSView* view) { m_view = view; }
  int ChildCount() override { return m_view ? m_view->ChildCount() : 0; }
  bool ChildById(UINT id, HWND& window, std::wstring& caption) override;
  HWND ActiveChild() override;
  // Through the view, as a click on the child would: a minimised child
  // comes back, the frame's caption follows.
  void Activate(HWND window) override;

 private:
  CVelquinSView* m_view = nullptr;
};
