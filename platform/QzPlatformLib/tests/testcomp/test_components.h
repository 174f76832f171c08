// Component classes for the platform library's tests: a window component,
// a designer-drawn one, a division and a tab with pages, built into test
// component modules and into the test program itself.
#pragma once

#include "qz/QzFormWin32.h"
#include "qz/QzPlatform.h"

namespace qztest {

// A component with a system window class and a Text property.
class WindowComp : public Qz_Component {
 public:
  WindowComp(const wchar_t* wndClass, DWORD style);
  ~WindowComp() override;
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  int get_Text(Qz_VariantList*, Qz_Variant& out);
  int set_Text(Qz_VariantList*, const Qz_Variant& v);
  int get_Align(Qz_VariantList*, Qz_Variant& out);
  int set_Align(Qz_VariantList*, const Qz_Variant& v);
  int get_Flag1(Qz_VariantList*, Qz_Variant& out);
  int set_Flag1(Qz_VariantList*, const Qz_Variant& v);
  int get_Flag2(Qz_VariantList*, Qz_Variant& out);
  int set_Flag2(Qz_VariantList*, const Qz_Variant& v);
  int get_Number(Qz_VariantList*, Qz_Variant& out);
  int set_Number(Qz_VariantList*, const Qz_Variant& v);
  int get_Bind(Qz_VariantList*, Qz_Variant& out);
  int set_Bind(Qz_VariantList*, const Qz_Variant& v);
  int m_Click(Qz_VariantList* args, Qz_Variant& r);
  Qz_CompWin32* GetWnd() const { return m_pWnd; }

 protected:
  const wchar_t* m_wndClass;
  DWORD m_style;
  Qz_CompWin32* m_pWnd;
  Qz_WString m_strText, m_strAlign, m_strBind;
  int m_bFlag1, m_bFlag2, m_nNumber;
  const wchar_t* m_flag1Def;
};

class TestButton : public WindowComp {
  QZ_DECLARE_EXPR_TABLES()
 public:
  TestButton();
};
// A designer-drawn component.
class TestShape : public Qz_Component {
  QZ_DECLARE_EXPR_TABLES()
 public:
  TestShape();
  int get_Type(Qz_VariantList*, Qz_Variant& out);
  int set_Type(Qz_VariantList*, const Qz_Variant& v);
  int get_LineColor(Qz_VariantList*, Qz_Variant& out);
  int set_LineColor(Qz_VariantList*, const Qz_Variant& v);
 private:
  Qz_WString m_strType;
};

// A division: a form inside the form, its children in "Contents".
class TestDiv : public Qz_Form {
  QZ_DECLARE_EXPR_TABLES()
 public:
  TestDiv();
  int GetObjType() override { return QZ_OBJ_COMPONENT; }
};

// A page of a tab: its children stand directly in its "TabPage" element.
class TestTabPage : public Qz_Form {
  QZ_DECLARE_EXPR_TABLES()
 public:
  TestTabPage();
  int GetObjType() override { return QZ_OBJ_COMPONENT; }
  int Build(Qz_DOMElement* page);
  int SaveXML(Qz_DOMElement* parent, const wchar_t* tag) override;

 protected:
  void SaveContentsXML(Qz_DOMElement* e) override;
};

// A tab: one page per "TabPage" child of its "Contents".
class TestTab : public Qz_Container {
  QZ_DECLARE_EXPR_TABLES()
 public:
  TestTab();
  ~TestTab() override;
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  int SetContents(Qz_DOMElement* element) override;
  int HasContents() override { return m_pages.Count() > 0; }
  int GetPageCount() const { return m_pages.Count(); }
  TestTabPage* GetPage(int i) const { return (TestTabPage*)m_pages.GetItem(i); }
  int get_TabIndex(Qz_VariantList*, Qz_Variant& out);
  int set_TabIndex(Qz_VariantList*, const Qz_Variant& v);
  int get_TabCount(Qz_VariantList*, Qz_Variant& out);

 protected:
  void SaveContentsXML(Qz_DOMElement* e) override;

 private:
  void ClearPages();
  Qz_CompWin32* m_pWnd;
  Qz_PtrList m_pages;  // TestTabPage*, owned
  int m_nTabIndex;
};

// Makes the object of a class name (any case), or null.
Qz_Object* MakeTestComponent(const wchar_t* className);

}  // namespace qztest
