// The containers of the module: the Div, a form inside the form whose
// components stand in its "Contents", and the single-line tab of the
// container components, whose pages are those of the tab.
#include "DdComponents.h"

#include "Qz_Tab.h"

class DdDiv : public Qz_Form {
  QZ_DECLARE_EXPR_TABLES()
 public:
  // A Div is a component of its form, not a form of its own.
  int GetObjType() override { return QZ_OBJ_COMPONENT; }
};

namespace {
_EXPR_OBJPROP_INFO kDivProps[] = {
    QZ_COMMON_PROPS(DdDiv),
    QZ_PROP(DdDiv, Url, &Qz_Form::get_Url, &Qz_Form::set_Url, QZ_VT_FILE, L"", L"", L"Url Property", QZ_CAT_MISC),
    QZ_PROP(DdDiv, Scroll, &Qz_Form::get_Scroll, &Qz_Form::set_Scroll, QZ_VT_BOOL, L"", L"FALSE", L"Scroll Property",
            QZ_CAT_ACTION),
    QZ_PROP(DdDiv, Contents, &Qz_Component::get_Contents, &Qz_Component::set_Contents, QZ_VT_HIDDENCONTENTS, L"",
            L"", L"Contents Property", QZ_CAT_MISC),
};
_EXPR_OBJMETHOD_INFO kDivMethods[] = {
    QZ_COMMON_METHODS(DdDiv),
    QZ_METHOD(DdDiv, IsComposite, &Qz_Form::m_IsComposite, 0, 1, L"IsComposite()"),
};
_EXPR_OBJEVENT_INFO kDivEvents[] = {QZ_EVENT(QZ_EV_ONCLICK, OnClick, L"OnClick(obj,nX,nY)", 1)};
}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(DdDiv, kDivProps, kDivMethods, kDivEvents)

Qz_Component* DdMakeContainer(const wchar_t* className)
{
    if (!className) return nullptr;
    if (qz_stricmp2W(className, L"qzDiv") == 0) return new DdDiv;
    if (qz_stricmp2W(className, L"qzTab") == 0) return new Qz_Tab;
    return nullptr;
}
