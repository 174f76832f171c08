// The single-line tab component ("qzTab") and the designer's operations on
// it. The common-controls component module makes the tab (its window and
// its pages come with it); the form designer runs only these operations on
// the tabs of the form it designs: TabIndex and DesignIndex writes, the
// TabIndex read, and the next and previous page of Shift+Page Down and
// Shift+Page Up.
#pragma once

#include "QzTabPages.h"

#define QZ_TAB_SOURCE L"..\\..\\Service\\Component\\QzComCtl\\Qz_Tab"

class Qz_TabWin32;

// What the operations need of a single-line tab.
class QzSingleLineTab {
 public:
  virtual ~QzSingleLineTab() {}
  // The component: its initialising and redraw flags, design flag, Id and
  // parent container.
  virtual Qz_Component* GetTabComponent() = 0;
  // The window, or null before creation.
  virtual HWND GetTabWindow() = 0;
  virtual int GetStoredIndex() = 0;
  virtual void SetStoredIndex(int index) = 0;
  virtual int GetTabCount() = 0;
  // The tab's own current index (the design index while designing).
  virtual int GetCurrentIndex() = 0;
  // The window's selection with its events (1 done or kept, 0 refused),
  // its design selection, its remembered current and design index.
  virtual int WindowSelectPage(int index) = 0;
  virtual int WindowSelectDesignPage(int index) = 0;
  virtual int WindowCurrentIndex() = 0;
};

// The single-line tab: a form whose window is a tab control with one row
// of buttons and, below them, the page of the selected one. Its pages are
// the "TabPage" children of its Contents (names without case).
class Qz_Tab : public QzTabForm, public QzSingleLineTab {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_Tab();
  ~Qz_Tab() override;

  // The designer's operations, on any single-line tab. 0, or QZ_ERR_INDEX
  // when the window refuses (reported in system-log mode).
  static int set_TabIndex(QzSingleLineTab& tab, const Qz_Variant& v);
  static int get_TabIndex(QzSingleLineTab& tab, Qz_Variant& out);
  static int set_DesignIndex(QzSingleLineTab& tab, const Qz_Variant& v);
  // 0, or the code of the failed write.
  static int SelectNextPage(QzSingleLineTab& tab);
  static int SelectPrevPage(QzSingleLineTab& tab);

  // The same on this tab (the rows of its table).
  int get_TabIndex(Qz_VariantList*, Qz_Variant& out) { return get_TabIndex(*this, out); }
  int set_TabIndex(Qz_VariantList*, const Qz_Variant& v) { return set_TabIndex(*this, v); }
  int get_DesignIndex(Qz_VariantList*, Qz_Variant& out);
  int set_DesignIndex(Qz_VariantList*, const Qz_Variant& v) { return set_DesignIndex(*this, v); }
  int SelectNextPage() { return SelectNextPage(*this); }
  int SelectPrevPage() { return SelectPrevPage(*this); }
  int get_TabCount(Qz_VariantList*, Qz_Variant& out);
  int get_PreLoad(Qz_VariantList*, Qz_Variant& out) { return GetFlag(m_bPreLoad, out); }
  int set_PreLoad(Qz_VariantList*, const Qz_Variant& v) { return SetFlag(m_bPreLoad, v); }
  int get_Contents(Qz_VariantList*, Qz_Variant& out);
  int set_Contents(Qz_VariantList*, const Qz_Variant& v);

  // The component.
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  void OnMoveWindow() override;
  void ChangeFont() override;
  int SetContents(const wchar_t* text) override;
  int SetContents(Qz_DOMElement* element) override;
  int GetContents(Qz_XmlDOM& doc) override;
  int GetContents(Qz_WString& text) override;
  int HasContents() override { return 1; }
  int CanStartScript() override;
  Qz_Component* FindCompObject(const wchar_t* name) { return FindPage(name); }

  // The operations both tabs add.
  int OnPageTextChanged(Qz_Div* page) override;
  int OnPageImageChanged(Qz_Div* page) override;
  Qz_Div* FindPage(const wchar_t* id) override;
  Qz_Div* GetPage(int index) override;
  Qz_Div* GetCurrentPage() override { return GetPage(GetCurrentIndex()); }
  int GetCurrentIndex() override;
  int DeletePage(int index) override;
  int GetPreLoad() override { return m_bPreLoad; }
  int OnPagesLoaded(int flag) override;

  // What the designer's operations need of it.
  Qz_Component* GetTabComponent() override { return this; }
  HWND GetTabWindow() override;
  int GetStoredIndex() override { return m_nStoredIndex; }
  void SetStoredIndex(int index) override;
  int GetTabCount() override { return m_pages.Count(); }
  int WindowSelectPage(int index) override;
  int WindowSelectDesignPage(int index) override;
  int WindowCurrentIndex() override;

  QzTabPageList& GetPages() { return m_pages; }
  QzTabPage* GetPageAt(int i) { return (QzTabPage*)m_pages.GetAt(i); }
  Qz_TabWin32* GetTabWnd() const { return m_pWnd; }
  // Created: the window stands and the platform is not reading the XML.
  int IsCreated() const;
  // The tab's border code (its Border text; 1 flat).
  int GetBorderCode() const;

 protected:
  // After a tab button's text or image was set (rc its answer).
  int AfterTabItemSet(int rc);
  // Writes "Contents" with a "TabPage" element per page.
  void SaveContentsXML(Qz_DOMElement* e) override;
  // The pages of the first element of the contents document.
  int BuildPages();
  void DestroyPages();
  QzTabPage* NewPage(Qz_DOMElement* element, int& rc);
  int LoadContentsText(const wchar_t* text, int line);
  // The page's wrapper joins the tab's list (scripts find pages by Id).
  void AddPageWrapper(QzTabPageBase* page);
  // Shows the stored index once the pages stand.
  void ShowStoredPage();
  void Report(UINT code, int line, int always, const wchar_t* a1 = nullptr, const wchar_t* a2 = nullptr,
              const wchar_t* a3 = nullptr)
  {
    ReportTo(QZ_TAB_SOURCE, code, line, always, a1, a2, a3);
  }
  Qz_DOMElement* FirstContentsElement();

  QzTabPageList m_pages;
  Qz_TabWin32* m_pWnd;
  int m_nStoredIndex;
  int m_nControlId;
  int m_bPreLoad;
  Qz_XmlDOM m_doc;
};

// The first visible button of a horizontal tab control: among the buttons
// with a positive left edge, the one further left and lower than every
// earlier best; 0 when none qualifies.
int QzFindFirstVisibleItem(HWND tabControl);
