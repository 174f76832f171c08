// The narrow facade over the ActiveX host component for component modules
// written with narrow platform texts (the report component): the calls it
// makes of Qz_AxComponent, with texts in the thread's ANSI code page
// converted to the component's wide texts. Nothing here adds behaviour.
#pragma once

#include <qz/QzAxComponent.h>
#include <qz/QzPlatformUtil.h>
#include <qz/QzProject.h>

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

// The file chain of a "grp::file" text: the group id and the rest.
inline int SeperateAppGroupID(const char* text, Qz_AString& group, Qz_AString& rest)
{
    Qz_WString g, r;
    int had = Qz_PlatformGlobal::SeperateAppGroupID(Wide(text), g, r);
    group = Narrow(g);
    rest = Narrow(r);
    return had;
}
inline Qz_AppGroup* GetAppGroup(Qz_PlatformGlobal* global, const char* id)
{
    return global ? global->GetAppGroup(Wide(id)) : nullptr;
}
inline int MakeURL(const Qz_AppGroup* group, Qz_AString& url, const char* rest, int fileType, Qz_Container* c)
{
    Qz_WString out;
    int made = group ? group->MakeURL(out, Wide(rest), fileType, c) : 0;
    url = Narrow(out);
    return made;
}
// The root text the project's cache manager holds (its folder).
inline Qz_AString GetCacheRoot(Qz_PlatformGlobal* global)
{
    return global ? Narrow(global->GetCacheMng()->GetCacheFolder()) : Qz_AString();
}
// A URL with a scheme of its own ("http:", "ftp:", "lite:"): not a path of
// this machine (a drive letter is one letter, not a scheme).
inline bool HasUrlScheme(const Qz_WString& url)
{
    int i = 0;
    while (i < url.GetLength() && iswalpha(url.GetAt(i))) ++i;
    return i >= 2 && url.GetAt(i) == L':';
}
// The local file of a URL under the cache root: the layer keeps no cache
// and reads files from their URLs, so a URL that is a path of this machine
// is its own local file and a URL with a scheme has none (local "").
// cached is the place a cache would give it under root.
inline void AppendPath(Qz_AString& cached, Qz_AString& local, const char* root, const char* url)
{
    Qz_WString u = Wide(url);
    cached = Narrow(Qz_AppendPath(Wide(root), u));
    local = u.IsEmpty() || HasUrlScheme(u) ? Qz_AString() : Qz_AString(url);
}
// The path the runtime reads a file at: the layer keeps no compiled copies
// apart, so it is the path itself.
inline Qz_AString GetCompiledPath(const char* path) { return Qz_AString(path ? path : ""); }

}  // namespace QzAx330
