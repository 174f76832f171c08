// The containers of the module: the Div, a form inside the form whose
// components stand in its "Contents"; the PopupDiv, a Div that shows at run
// time only while it is open; and the single-line tab of the container
// components, whose pages are those of the tab.
#include "DdComponents.h"

#include "Qz_Tab.h"

class DdDiv : public Qz_Form {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // A Div is a component of its form, not a form of its own.
  int GetObjType() override { return QZ_OBJ_COMPONENT; }
  // At run time a Div whose Url names a form shows that form's components
  // once its window stands.
  int CreateComponent(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element, int ctlId,
                      int design) override
  {
      int rc = Qz_Form::CreateComponent(id, props, element, ctlId, design);
      if (rc == 0 && !design && !m_strUrl.IsEmpty()) LoadForm(m_strUrl);
      return rc;
  }
};

namespace {
// The rows of a Div and of a PopupDiv (each class sorts a table of its own).
#define DD_DIV_PROPS(Class)                                                                                        \
  QZ_COMMON_PROPS(Class),                                                                                          \
  QZ_PROP(Class, Url, &Qz_Form::get_Url, &Qz_Form::set_Url, QZ_VT_FILE, L"", L"", L"Url Property", QZ_CAT_MISC),     \
  QZ_PROP(Class, Scroll, &Qz_Form::get_Scroll, &Qz_Form::set_Scroll, QZ_VT_BOOL, L"", L"FALSE", L"Scroll Property", \
          QZ_CAT_ACTION),                                                                                          \
  QZ_PROP(Class, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_HIDDENCONTENTS, L"",    \
          L"", L"Contents Property", QZ_CAT_MISC)
_EXPR_OBJPROP_INFO kDivProps[] = {DD_DIV_PROPS(DdDiv)};
_EXPR_OBJMETHOD_INFO kDivMethods[] = {
    QZ_COMMON_METHODS(DdDiv),
    QZ_METHOD(DdDiv, IsComposite, &Qz_Form::m_IsComposite, 0, 1, L"IsComposite()"),
};
_EXPR_OBJEVENT_INFO kDivEvents[] = {QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1)};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(DdDiv, kDivProps, kDivMethods, kDivEvents)

// In design the PopupDiv stands like a Div, so that its components can be
// edited. At run time it is hidden until TrackPopup opens it at a place of
// its container, on top of the other components; ClosePopup hides it again.
class DdPopupDiv : public DdDiv {
  QZ_DECLARE_EXPR_TABLES()
 public:
  DdPopupDiv() : m_bOpen(0) {}
  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override
  {
      HWND h = Qz_Form::OnCreateComponent(props, element, ctlId);
      if (h && IsRealMode()) ShowWindow(h, SW_HIDE);
      return h;
  }
  void OnSetVisible(int visible) override { Qz_Form::OnSetVisible(visible && (m_bOpen || !IsRealMode())); }
  int m_TrackPopup(Qz_VariantList* args, Qz_Variant& r)
  {
      int x = 0, y = 0;
      const Qz_Variant* a = args ? args->GetItem(0) : nullptr;
      const Qz_Variant* b = args ? args->GetItem(1) : nullptr;
      if (!a || !b || !QzReadIntValue(*a, x) || !QzReadIntValue(*b, y)) return (int)QZ_ERR_INDEX;
      r.SetInt(0);
      if (!IsRealMode() || !m_hWnd) return 0;
      RECT rc = GetRect();
      OffsetRect(&rc, x - rc.left, y - rc.top);
      MoveWindow(rc);
      m_bOpen = 1;
      SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (IsVisible()) ShowWindow(m_hWnd, SW_SHOWNA);
      r.SetInt(1);
      return 0;
  }
  int m_ClosePopup(Qz_VariantList*, Qz_Variant& r)
  {
      r.SetInt(m_bOpen);
      m_bOpen = 0;
      if (m_hWnd && IsRealMode()) ShowWindow(m_hWnd, SW_HIDE);
      return 0;
  }
  int m_IsPopup(Qz_VariantList*, Qz_Variant& r)
  {
      r.SetInt(m_bOpen);
      return 0;
  }

 private:
  int m_bOpen;
};

namespace {
_EXPR_OBJPROP_INFO kPopupDivProps[] = {DD_DIV_PROPS(DdPopupDiv)};
_EXPR_OBJMETHOD_INFO kPopupDivMethods[] = {
    QZ_COMMON_METHODS(DdPopupDiv),
    QZ_METHOD(DdPopupDiv, IsComposite, &Qz_Form::m_IsComposite, 0, 1, L"IsComposite()"),
    QZ_METHOD(DdPopupDiv, TrackPopup, &DdPopupDiv::m_TrackPopup, 2, 1, L"TrackPopup(nLeft,nTop)"),
    QZ_METHOD(DdPopupDiv, ClosePopup, &DdPopupDiv::m_ClosePopup, 0, 1, L"ClosePopup()"),
    QZ_METHOD(DdPopupDiv, IsPopup, &DdPopupDiv::m_IsPopup, 0, 1, L"IsPopup()"),
};
_EXPR_OBJEVENT_INFO kPopupDivEvents[] = {QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1)};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(DdPopupDiv, kPopupDivProps, kPopupDivMethods, kPopupDivEvents)

Qz_Component* DdMakeContainer(const wchar_t* className)
{
    if (!className) return nullptr;
    if (qz_stricmp2W(className, L"qzDiv") == 0) return new DdDiv;
    if (qz_stricmp2W(className, L"QzPopupDiv") == 0) return new DdPopupDiv;
    if (qz_stricmp2W(className, L"qzTab") == 0) return new Qz_Tab;
    if (Qz_Component* split = DdMakeSplit(className)) return split;
    return DdMakeGrid(className);
}
