// The narrow facade over the ActiveX host component for component modules
// written with narrow platform texts (the report component): the calls it
// makes of Qz_AxComponent, with texts in the thread's ANSI code page
// converted to the component's wide texts. Nothing here adds behaviour.
#pragma once

#include <qz/QzAxComponent.h>

namespace QzAx330 {

inline Qz_WString Wide(const char* text) { return Qz_WString(text ? text : "", -1, CP_ACP); }
inline Qz_AString Narrow(const wchar_t* text) { return Qz_AString(text ? text : L"", -1, CP_ACP); }

inline void SetProgID(Qz_AxComponent& c, const char* progId) { c.SetProgID(Wide(progId)); }
inline int LoadAxClass(Qz_AxComponent& c) { return c.LoadAxClass(); }
inline int GetAxProperty(Qz_AxComponent& c, const char* name, Qz_VariantList* args, Qz_Variant& out)
{
    return c.GetAxProperty(Wide(name), args, out);
}
inline int SetAxProperty(Qz_AxComponent& c, const char* name, Qz_VariantList* args, const Qz_Variant& v)
{
    return c.SetAxProperty(Wide(name), args, v);
}
inline int CallAxMethod(Qz_AxComponent& c, const char* name, Qz_VariantList* args, Qz_Variant& result)
{
    return c.CallAxMethod(Wide(name), args, result);
}
// The member record of a method of the hosted control's type information
// (its dispid field is the DISPID), or null.
inline const Qz_AxMethodInfo* GetMethod(Qz_AxTypeInfo* info, const char* name)
{
    return info ? info->GetMethod(Wide(name)) : nullptr;
}
inline int FindComponentDataset(Qz_Container* c, const char* name, Qz_ExprDataset** out)
{
    *out = c ? c->GetDataset(Wide(name)) : nullptr;
    return *out ? 1 : 0;
}

}  // namespace QzAx330
