// Views: the view of a document in a frame, the scrolling view, the form
// view made from a dialog template, and views that are system controls.
#pragma once
#include "frame.h"

class COleDataObject;
// A drop's effect: DROPEFFECT_* bits.
typedef DWORD DROPEFFECT;
class CPrintDialog;

// The state of one print job, handed to the view's printing steps.
class AFX_API CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  CPrintDialog* m_pPD;          // the print dialog (owned)
  BOOL m_bDirect = FALSE;       // print without asking (ID_FILE_PRINT_DIRECT)
  BOOL m_bPreview = FALSE;      // no preview in this layer; always FALSE
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 0;
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;             // the printable area of the current page
  CString m_strPageDesc;

  void SetMinPage(UINT page);
  void SetMaxPage(UINT page);
  UINT GetMinPage() const;
  UINT GetMaxPage() const;
  // The range the user chose (the whole document when all pages).
  UINT GetFromPage() const;
  UINT GetToPage() const;
};

// ---------------------------------------------------------------------------
// Views

class AFX_API CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  // Drawing and updates
  virtual void OnDraw(CDC* dc);
  // The first update, once, when the frame is first shown: calls OnUpdate(0, 0, 0).
  virtual void OnInitialUpdate();
  // The document changed; the default invalidates the view.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  virtual void OnActivateFrame(UINT state, CFrameWnd* frame);
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);

  // OLE drops on the view, forwarded by a COleDropTarget registered on it.
  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave();
  virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point);
  // -1: not handled (OnDrop runs).
  virtual DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point);
  virtual DROPEFFECT OnDragScroll(DWORD keyState, CPoint point);

  // Printing: OnFilePrint runs the print dialog (or the default printer for
  // ID_FILE_PRINT_DIRECT), then OnBeginPrinting, OnPrepareDC and OnPrint per
  // page, OnEndPrinting. Programs map ID_FILE_PRINT and ID_FILE_PRINT_DIRECT to it.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
  // Asks for the printer (the dialog, or the defaults when direct); FALSE when cancelled.
  BOOL DoPreparePrinting(CPrintInfo* info);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintDirect();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The view's own map, then its document's route.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

 protected:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;

  // The print loop over a printer DC.
  void PrintPages(CDC* dc, CPrintInfo* info);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// A view whose drawing is larger than its window: the scroll bars follow the
// client size against the total size; OnPrepareDC moves the origin.
class AFX_API CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  CScrollView();

  static const SIZE sizeDefault;  // page and line: a tenth and a hundredth of the total

  // Sizes in logical units of mapMode (MM_TEXT and the fixed modes).
  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  CPoint GetScrollPosition() const;
  CPoint GetDeviceScrollPosition() const;
  void ScrollToPosition(POINT point);
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
  // Scrolls by device units; answers whether it moved.
  virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);

  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

 protected:
  int m_nMapMode = 0;  // 0 until SetScrollSizes
  CSize m_totalLog;
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;
  BOOL m_bInsideUpdate = FALSE;

  void UpdateBars();
  void ScrollToDevicePosition(POINT point);
  BOOL OnScroll(int bar, UINT code, UINT pos);

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// A view made from a dialog template (found through the resource chain when
// the view is created). Its scroll size is the template's size; the data is
// loaded in OnInitialUpdate; key messages go to the dialog manager after the
// frames' accelerators.
class AFX_API CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT templateId);
  explicit CFormView(LPCWSTR templateName);

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  LPCWSTR m_lpszTemplateName;

 protected:
  CString m_strTemplateName;
  CCreateContext* m_pCreateContext = nullptr;
  HWND m_hWndFocus = nullptr;  // the control that had the focus when the view was left

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// A view that is a system control: the control paints itself, and its
// notifications reach the view's map by reflection.
class AFX_API CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)
 public:
  CCtrlView(LPCWSTR className, DWORD style);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* dc) override;

 protected:
  CString m_strClass;
  DWORD m_dwDefaultStyle;

  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class AFX_API CTreeView : public CCtrlView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  CTreeView();
  // The view itself as the tree control.
  CTreeCtrl& GetTreeCtrl() const;
};

class AFX_API CListView : public CCtrlView {
  DECLARE_DYNCREATE(CListView)
 public:
  CListView();
  // The view itself as the list control.
  CListCtrl& GetListCtrl() const;
};

// The style of views made by frames.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
