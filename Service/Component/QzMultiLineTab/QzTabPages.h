// The tab pages: the Div base, the pages of the multi-line and of the
// single-line tab, their list, and the form base of both tabs with the
// operations the pages call on their tab.
#pragma once

#include "QzContainerBase.h"

class Qz_Div;

// The form base of the two tab components: the seven operations both add
// after the form's, in this order, and what their pages ask of them.
class QzTabForm : public QzContainerForm {
 public:
  virtual int OnPageTextChanged(Qz_Div* page) = 0;
  virtual int OnPageImageChanged(Qz_Div* page) = 0;
  virtual Qz_Div* FindPage(const wchar_t* id) = 0;
  virtual Qz_Div* GetPage(int index) = 0;
  virtual Qz_Div* GetCurrentPage() = 0;
  virtual int GetCurrentIndex() = 0;
  virtual int DeletePage(int index) = 0;
  // Pages with a URL load it as soon as they are made.
  virtual int GetPreLoad() = 0;
  // A page finished loading its form: 0, or -1 while a page still loads.
  virtual int OnPagesLoaded(int flag) = 0;
};

// The base of the two page classes; never made on its own.
class Qz_Div : public QzContainerForm {
 public:
  Qz_Div();
  ~Qz_Div() override;

  const wchar_t* GetDefaultProp() { return L"url"; }
  void OnDestroyComponent() override;
  // The Div's attributes of a save, in their order.
  virtual void OnReqCache(Qz_NamedStrList& attrs);
  // The platform's defaults, the border kept.
  virtual int OnDefaultProperty();
  virtual int CheckCanStartScript() { return 1; }
  virtual int OnStartEventForComponent(Qz_VariantList*, Qz_Variant*) { return 0; }
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;

  int get_ToolTipFont(Qz_VariantList*, Qz_Variant& out);
  int set_ToolTipFont(Qz_VariantList*, const Qz_Variant& v);
  // The tooltip font in effect: the own one, else the nearest set one of
  // the enclosing forms.
  Qz_FontInfo GetEffectiveToolTipFont() const { return m_effectiveToolTipFont; }

 protected:
  Qz_FontInfo m_toolTipFont;
  Qz_FontInfo m_effectiveToolTipFont;
};

// What both page classes share; the differences are the class's flags.
class QzTabPageBase : public Qz_Div {
 public:
  QzTabPageBase(QzTabForm* tab, int singleLine);
  ~QzTabPageBase() override;

  QzTabForm* GetParentTab() const { return m_pTab; }
  void SetParentTab(QzTabForm* tab) { m_pTab = tab; }
  void OnSetVisible(int) override {}
  void OnReqCache(Qz_NamedStrList& attrs) override;
  int OnDownLoadCompleted() override;
  virtual int CanStartScript();
  int SaveXML(Qz_DOMElement* parent, const wchar_t* tag) override;
  using Qz_Component::SaveXML;
  void GetWorkArea(SIZE& size);
  virtual int OnCreateComponentCompleted();
  virtual int IsPageReady();
  // The platform loaded the page's script.
  void OnLoadScript() override { m_bLoaded = 1; }

  // Shows or hides the page; on first showing it loads its URL form.
  void ShowPage(int show);
  int MovePageWindow(const RECT& r);
  Qz_WString GetPageImageID() const { return m_strImageID; }
  int GetImageEdgeWidth() const { return m_nImageEdgeWidth; }
  int GetImageEdgeHeight() const { return m_nImageEdgeHeight; }
  const Qz_WString& GetText() const { return m_strText; }
  int IsLoaded() const { return m_bLoaded; }
  void SetLoaded(int b) { m_bLoaded = b; }
  // The URLs waiting to be loaded, in order.
  const Qz_WStrList& GetWaitingUrls() const { return m_waitingUrls; }
  int GetLoadFormCount() const { return m_nLoadFormCalls; }
  const Qz_WString& GetExprText() const { return m_strExpr; }
  // Mouse presses on the page's background reach the tab's handlers.
  void TakeTabMouseHandlers();

  int get_Visible(Qz_VariantList*, Qz_Variant& out) { return Qz_Component::get_Visible(nullptr, out); }
  int set_Visible(Qz_VariantList*, const Qz_Variant& v);
  int get_Url(Qz_VariantList*, Qz_Variant& out);
  int set_Url(Qz_VariantList*, const Qz_Variant& v);
  int get_Contents(Qz_VariantList*, Qz_Variant& out) { return Qz_Component::get_Contents(nullptr, out); }
  int set_Contents(Qz_VariantList*, const Qz_Variant& v);
  int get_Text(Qz_VariantList*, Qz_Variant& out);
  int set_Text(Qz_VariantList*, const Qz_Variant& v);
  int get_ImageID(Qz_VariantList*, Qz_Variant& out);
  int set_ImageID(Qz_VariantList*, const Qz_Variant& v);
  int get_ImageEdgeWidth(Qz_VariantList*, Qz_Variant& out);
  int set_ImageEdgeWidth(Qz_VariantList*, const Qz_Variant& v);
  int get_ImageEdgeHeight(Qz_VariantList*, Qz_Variant& out);
  int set_ImageEdgeHeight(Qz_VariantList*, const Qz_Variant& v);
  int get_Selected(Qz_VariantList*, Qz_Variant& out);
  int set_Selected(Qz_VariantList*, const Qz_Variant& v);
  int get_Title(Qz_VariantList*, Qz_Variant& out);
  int set_Title(Qz_VariantList*, const Qz_Variant& v);
  int get_Expr(Qz_VariantList*, Qz_Variant& out);
  int set_Expr(Qz_VariantList*, const Qz_Variant& v);
  int set_DomainID(Qz_VariantList*, const Qz_Variant& v);

 protected:
  void QueueUrl(const Qz_WString& url);
  int LoadPageForm();
  void ApplyPageDomain();
  QzTabForm* m_pTab;
  int m_bSingleLine;
  int m_bLoaded;
  int m_nSelected;
  Qz_WString m_strImageID;
  int m_nImageEdgeWidth, m_nImageEdgeHeight;
  Qz_WString m_strTitle, m_strText, m_strExpr;
  Qz_WStrList m_waitingUrls;
  int m_nLoadFormCalls;
};

class QzMultiLineTabPage : public QzTabPageBase {
  QZ_DECLARE_EXPR_TABLES()
 public:
  explicit QzMultiLineTabPage(QzTabForm* tab) : QzTabPageBase(tab, 0) {}
};

class QzTabPage : public QzTabPageBase {
  QZ_DECLARE_EXPR_TABLES()
 public:
  explicit QzTabPage(QzTabForm* tab) : QzTabPageBase(tab, 1) {}
};

// The pages of a tab in button order (owned by the tab).
class QzTabPageList {
 public:
  int Count() const { return m_items.Count(); }
  QzTabPageBase* GetAt(int i) const { return (QzTabPageBase*)m_items.GetItem(i); }
  // Answers the index, -1 on failure; -1 as i appends.
  int Insert(int i, QzTabPageBase* p);
  void RemoveAt(int i) { m_items.Delete(i); }
  int IndexOf(const QzTabPageBase* p) const { return p ? m_items.Find(p) : -1; }
  void Clear() { m_items.Clear(); }
  // The index of the first page whose Id is the name (case ignored), or
  // QZ_ERR_UNKNOWN_NAME (negative).
  int FindPage(const wchar_t* name) const;
  int AllPagesReady() const;
  int NoPageLoading() const;

 private:
  Qz_PtrList m_items;
};
