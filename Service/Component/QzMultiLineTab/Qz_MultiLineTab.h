// The multi-line tab component ("qzMultiLineTab"): a form whose window
// shows rows of tab buttons and the page of the selected one. Its pages come
// from its Contents (any root element; "TabPage" children, names without
// case) and from its script methods.
#pragma once

#include "QzTabPages.h"

class Qz_MultiLineTabWin32;

// A page with that Id exists already.
enum : UINT { QZ_ERR_DUPLICATE_PAGE = 0x83B01016 };

// Events the tab fires beside the platform's common ones.
enum { QZ_EV_ONACTIVATE = 99922, QZ_EV_ONDEACTIVATE = 99923 };

#define QZ_MULTILINETAB_SOURCE L"..\\..\\Service\\Component\\QzMultiLineTab\\Qz_MultiLineTab"
// The default contents of a new tab in the designer.
#define QZ_MULTILINETAB_DEFAULT_CONTENTS L"<Contents><tabpage id='tab1'  text='tab1'></tabpage></Contents>"

class Qz_MultiLineTab : public QzTabForm {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_MultiLineTab();
  ~Qz_MultiLineTab() override;

  int IsValidComponent(Qz_Object* obj);
  using Qz_Object::IsValidComponent;
  void _MoveWindow(const RECT& rect) override;
  int OnAmbientPropertyChange(const wchar_t* name);
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  void OnMoveWindow() override;
  // The component's own properties that differ from their defaults, in
  // their fixed order.
  void OnReqCache(Qz_NamedStrList& attrs);
  int OnDefaultProperty();
  int GetDefaultBorderValue(Qz_WString& text) { text.Set(L"NONE"); return 0; }
  int SetContents(const wchar_t* text) override;
  int SetContents(Qz_DOMElement* element) override;
  int GetContents(Qz_XmlDOM& doc) override;
  int GetContents(Qz_WString& text) override;
  int HasContents() override { return 1; }
  int GetCommandList(Qz_NamedStrList& verbs) override;
  int SetCommand(int n) override;
  int CheckCanStartScript() { return 1; }
  int CanStartScript() override;
  void ChangeFont() override;
  void ChangeFixedFont();
  int OnStartEventForComponent() { m_bScriptStarted = 1; return 0; }
  int SaveXML(Qz_DOMElement* parent, const wchar_t* tag) override;
  using Qz_Component::SaveXML;
  int GetExtraDropArgument(Qz_VariantList& args, POINT screen);
  Qz_Component* GetLastComponent(int flag);
  Qz_Component* GetFirstComponent(int flag) { return this; }
  HWND GetFocusedHwnd();
  void SetFocuseHwnd(HWND h);
  Qz_Component* GetNextComponent(int flag);
  Qz_Component* GetPrevComponent(int flag);
  Qz_Component* GetCurrentComponent(int flag);
  Qz_Component* FindCompObject(const wchar_t* name);
  HWND GetNextTabComponent(HWND h, int next);
  void GetWindowRect(RECT& r);
  int OnLoadCompleted() { return 0; }
  // The default key handling of the platform: the key goes to the OnKeyDown
  // handler (1 when the handler took it).
  virtual int FireDefaultKeyDownEvent(UINT message, WPARAM key, LPARAM data);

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

  // Pages.
  int BuildPages(Qz_DOMElement* holder);
  int AddPage(const wchar_t* id, int& index, const wchar_t* text, const wchar_t* image, Qz_VariableList* props);
  int InsertPage(const wchar_t* id, const wchar_t* url, const wchar_t* text, const wchar_t* image, int& index);
  int DeleteCurrentPage();
  int MovePage(int from, int to);
  Qz_WString MakePageId();
  int AddNewPage();
  void DestroyPages();
  QzTabPageList& GetPages() { return m_pages; }
  QzMultiLineTabPage* GetPageAt(int i) { return (QzMultiLineTabPage*)m_pages.GetAt(i); }
  int SelectNextPage();
  int SelectPrevPage();

  // State read by the window.
  Qz_MultiLineTabWin32* GetTabWnd() const { return m_pWnd; }
  // Created: the window stands and the platform is not reading the XML.
  int IsCreated() const;
  int GetStoredIndex() const { return m_nStoredIndex; }
  int GetFixedImage() const { return m_bFixedImage; }
  int GetMultiLine() const { return m_bMultiLine; }
  int GetKeepHoriz() const { return m_bKeepHoriz; }
  int GetLocation() const { return m_nLocation; }
  int GetButtonBorder() const { return m_nButtonBorder; }
  int GetBorderCode() const { return m_nBorder; }
  DWORD GetBKSelColor() const { return m_clrBKSel; }
  DWORD GetSelColor() const { return m_clrSel; }
  DWORD GetMouseOverColor() const { return m_clrMouseOver; }
  const Qz_FontInfo& GetSelectFont() const { return m_selectFont; }
  HFONT GetSelectFontHandle() const { return m_hSelectFont; }
  int IsBuildingContents() const { return m_bBuildingContents; }
  int maxImageWidth, maxImageHeight, maxTextWidth, maxTextHeight;
  int itemPadding;
  // Recomputes itemPadding from FixedImage and the pages' edges.
  void RecalcItemPadding();

  // Properties of its own.
  int get_Border(Qz_VariantList*, Qz_Variant& out);
  int set_Border(Qz_VariantList*, const Qz_Variant& v);
  int set_Font(Qz_VariantList*, const Qz_Variant& v);
  int get_BKSelColor(Qz_VariantList*, Qz_Variant& out);
  int set_BKSelColor(Qz_VariantList*, const Qz_Variant& v);
  int get_SelColor(Qz_VariantList*, Qz_Variant& out);
  int set_SelColor(Qz_VariantList*, const Qz_Variant& v);
  int get_MouseOverColor(Qz_VariantList*, Qz_Variant& out);
  int set_MouseOverColor(Qz_VariantList*, const Qz_Variant& v);
  int get_TabIndex(Qz_VariantList*, Qz_Variant& out);
  int set_TabIndex(Qz_VariantList*, const Qz_Variant& v);
  int get_DesignIndex(Qz_VariantList*, Qz_Variant& out);
  int set_DesignIndex(Qz_VariantList*, const Qz_Variant& v);
  int get_PreLoad(Qz_VariantList*, Qz_Variant& out);
  int set_PreLoad(Qz_VariantList*, const Qz_Variant& v);
  int get_Contents(Qz_VariantList*, Qz_Variant& out);
  int set_Contents(Qz_VariantList*, const Qz_Variant& v);
  int get_FixedImage(Qz_VariantList*, Qz_Variant& out);
  int set_FixedImage(Qz_VariantList*, const Qz_Variant& v);
  int get_SelectFont(Qz_VariantList*, Qz_Variant& out);
  int set_SelectFont(Qz_VariantList*, const Qz_Variant& v);
  int get_TabCount(Qz_VariantList*, Qz_Variant& out);
  int get_TabButtonBorder(Qz_VariantList*, Qz_Variant& out);
  int set_TabButtonBorder(Qz_VariantList*, const Qz_Variant& v);
  int get_TabButtonLocation(Qz_VariantList*, Qz_Variant& out);
  int set_TabButtonLocation(Qz_VariantList*, const Qz_Variant& v);
  int get_MultiLine(Qz_VariantList*, Qz_Variant& out);
  int set_MultiLine(Qz_VariantList*, const Qz_Variant& v);
  int get_KeepHoriz(Qz_VariantList*, Qz_Variant& out);
  int set_KeepHoriz(Qz_VariantList*, const Qz_Variant& v);

  // The tab's own methods take optional arguments and check their count
  // themselves; the others go through the platform's exact count.
  int CallMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result) override;

  // Script methods.
  int method_DeleteTab(Qz_VariantList* args, Qz_Variant& r);
  int method_InsertTab(Qz_VariantList* args, Qz_Variant& r);
  int method_GetIndex(Qz_VariantList* args, Qz_Variant& r);
  int method_GetItem(Qz_VariantList* args, Qz_Variant& r);
  int method_MoveTab(Qz_VariantList* args, Qz_Variant& r);

  // Reports to the parent container with the tab's source name.
  void Report(UINT code, int line, int always, const wchar_t* a1 = nullptr, const wchar_t* a2 = nullptr,
              const wchar_t* a3 = nullptr)
  {
    ReportTo(QZ_MULTILINETAB_SOURCE, code, line, always, a1, a2, a3);
  }

 protected:
  // Removes pages and buttons before new contents; 0 when the scripts
  // refuse to end (nothing is loaded then).
  int ResetForContents(int styleStep);
  int LoadContentsText(const wchar_t* text, int line);
  int IsRedrawing() const { return m_nRedraw == 1; }
  void MakeSelectFont();
  // A new page made and created as a component of the tab (rc its answer).
  QzMultiLineTabPage* NewPage(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element, int& rc);
  // The page's wrapper joins the form's list, which is sorted again.
  void AddPageWrapper(QzTabPageBase* page);
  static Qz_DOMElement* FirstElementOf(Qz_XmlDOM& doc);

  QzTabPageList m_pages;
  Qz_MultiLineTabWin32* m_pWnd;
  int m_nStoredIndex;
  int m_nControlId;
  int m_bPreLoad, m_bFixedImage, m_bMultiLine, m_bKeepHoriz;
  DWORD m_clrBKSel, m_clrSel, m_clrMouseOver;
  int m_bMouseOverSet;  // MouseOverColor was given: hot tracking is on
  Qz_WString m_strBorderText, m_strButtonBorder, m_strLocation;
  int m_nBorder, m_nButtonBorder, m_nLocation;
  Qz_FontInfo m_selectFont;
  HFONT m_hSelectFont;
  HFONT m_hWindowFont;
  int m_bBuildingContents;
  int m_bScriptStarted;
  Qz_XmlDOM m_doc;
};
