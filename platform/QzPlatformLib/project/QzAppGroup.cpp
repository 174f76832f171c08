// Application and data groups, their sub-groups and the group list.
#include "qz/QzPlatform.h"
#include "qz/QzPlatformUtil.h"

#include "QzProjectRead.h"

// One class serves both top-level groups and their sub-groups. Kind -1 marks a top-level group;
// AddAppGroup gives a sub-group its SUBGROUP_ kind, and the URL getters choose their answer by it.
// LCID -1 means that no language is set.
Qz_AppGroup::Qz_AppGroup()
    : m_nCodePage(0), m_nLCID(-1), m_nCacheLevel(QZ_CACHE_SESSION), m_nKind(-1), m_bDataGroup(0), m_pImages(nullptr)
{
}

Qz_AppGroup::~Qz_AppGroup() { Clear(); }

// Deleting a sub-group runs its own Clear, so the whole tree goes. The kind is left as it is,
// because it tells what role the object plays rather than what was read into it.
void Qz_AppGroup::Clear()
{
    for (int i = 0; i < m_subGroups.Count(); ++i) delete (Qz_AppGroup*)m_subGroups.GetItem(i);
    m_subGroups.Clear();
    delete m_pImages;
    m_pImages = nullptr;
    m_vars.RemoveAll();
    m_strName.Empty();
    m_strTitle.Empty();
    m_strType.Empty();
    m_strExt.Empty();
    m_strVersion.Empty();
    m_strURL.Empty();
    m_strScriptURL.Empty();
    m_strTrMethod.Empty();
    m_strStreamVer.Empty();
    m_nCodePage = 0;
    m_nLCID = -1;
    m_nCacheLevel = QZ_CACHE_SESSION;
    m_bDataGroup = 0;
}

// Reads the attributes that both group types share. The code page and language passed in are
// defaults: they apply only if the group's own text yields 0 or -1.
void Qz_AppGroup::ReadCommon(UINT codePage, int lcid, const Qz_DOMElement* e)
{
    m_strName = QzAttr(e, L"Prefix");
    m_strExt = QzAttr(e, L"Ext");
    m_strVersion = QzAttr(e, L"Version");
    m_strType = QzAttr(e, L"Type");
    m_nCacheLevel = QzCacheTextToLevel(QzAttr(e, L"CacheLevel"));
    UINT cp = QzCodePageOfText(QzAttr(e, L"CodePage"));
    m_nCodePage = cp ? cp : codePage;
    int l = QzReadLanguage(QzAttr(e, L"Language"));
    m_nLCID = l != -1 ? l : lcid;
}

// Fills a top-level group and makes a sub-group for each of the Script and Resource children
// present. ReadCommon has to run before that, since the sub-groups are filed under m_strName.
int Qz_AppGroup::SetAppGroup(UINT codePage, int lcid, const Qz_DOMElement* element, Qz_PlatformGlobal*)
{
    Clear();
    // Clear has already run, so a refused element leaves an empty group, not the former content.
    if (!element || QzAttr(element, L"Prefix").IsEmpty()) return 0;
    ReadCommon(codePage, lcid, element);
    m_strTitle = QzAttr(element, L"Title");
    if (const Qz_DOMElement* s = element->GetChildElement(L"Script")) {
        Qz_AppGroup* g = AddAppGroup(SUBGROUP_SCRIPT, m_strName);
        g->m_strURL = QzAttr(s, L"Baseurl");
        g->m_strScriptURL = QzAttr(s, L"ScriptUrl");
        g->m_nCacheLevel = QzCacheTextToLevel(QzAttr(s, L"CacheLevel"));
        g->m_strExt = QzAttr(s, L"Ext");
        // Kept on the group too, so that MakeURL has a folder to fall back on when a file type has
        // no URL of its own.
        m_strURL = g->m_strURL;
    }
    if (const Qz_DOMElement* r = element->GetChildElement(L"Resource")) {
        Qz_AppGroup* g = AddAppGroup(SUBGROUP_RESOURCE, m_strName);
        g->m_strURL = QzAttr(r, L"Url");
        g->m_nCacheLevel = QzCacheTextToLevel(QzAttr(r, L"CacheLevel"));
        g->m_strExt = QzAttr(r, L"Ext");
        g->m_strVersion = QzAttr(r, L"Version");
    }
    QzReadVars(element->GetChildElement(L"Variables"), m_vars, nullptr);
    return 1;
}

// A data group gets no sub-groups. Its one base URL serves every file type.
int Qz_AppGroup::SetDataGroup(UINT codePage, int lcid, const Qz_DOMElement* element, Qz_PlatformGlobal*)
{
    Clear();
    if (!element || QzAttr(element, L"Prefix").IsEmpty()) return 0;
    ReadCommon(codePage, lcid, element);
    m_bDataGroup = 1;
    m_strURL = QzAttr(element, L"Baseurl");
    m_strTrMethod = QzAttr(element, L"TrMethod");
    m_strStreamVer = QzAttr(element, L"Streamver");
    return 1;
}

Qz_WString Qz_AppGroup::GetBaseURL(int fileType, const wchar_t* prefix) const
{
    // Data groups and sub-groups have a single URL, so the file type and prefix do not matter for
    // them.
    if (m_bDataGroup || m_nKind >= 0) return m_strURL;
    const wchar_t* name = prefix && *prefix ? prefix : m_strName.GetString();
    // GetAppGroup is not const, but the lookup changes nothing.
    Qz_AppGroup* self = const_cast<Qz_AppGroup*>(this);
    if (fileType == QZ_FILE_RESOURCE) {
        Qz_AppGroup* r = self->GetAppGroup(SUBGROUP_RESOURCE, name);
        return r ? r->m_strURL : Qz_WString();
    }
    Qz_AppGroup* s = self->GetAppGroup(SUBGROUP_SCRIPT, name);
    if (!s) return m_strURL;
    // Scripts lie in the base folder when the group has no script folder.
    if (fileType == QZ_FILE_SCRIPT && !s->m_strScriptURL.IsEmpty()) return s->m_strScriptURL;
    // With Baseurl "forms/" and ScriptUrl "js/", a script gets "js/", while forms and other files
    // that are not resources get "forms/".
    return s->m_strURL;
}

Qz_WString Qz_AppGroup::GetScriptURL() const
{
    if (m_nKind >= 0) return m_strScriptURL;
    Qz_AppGroup* s = const_cast<Qz_AppGroup*>(this)->GetAppGroup(SUBGROUP_SCRIPT, m_strName);
    return s ? s->m_strScriptURL : m_strScriptURL;
}

Qz_AppGroup* Qz_AppGroup::GetAppGroup(int kind, const wchar_t* name)
{
    // A null or empty name stands for the group's own name, under which SetAppGroup files its
    // sub-groups.
    const wchar_t* n = name && *name ? name : m_strName.GetString();
    for (int i = 0; i < m_subGroups.Count(); ++i) {
        Qz_AppGroup* g = (Qz_AppGroup*)m_subGroups.GetItem(i);
        if (g->m_nKind == kind && g->m_strName.CompareNoCase(n) == 0) return g;
    }
    return nullptr;
}

// Returns the sub-group of this kind and name, making it on first use, so a repeated call adds no
// duplicate. This group owns the result.
Qz_AppGroup* Qz_AppGroup::AddAppGroup(int kind, const wchar_t* name)
{
    if (Qz_AppGroup* g = GetAppGroup(kind, name)) return g;
    Qz_AppGroup* g = new Qz_AppGroup;
    g->m_nKind = kind;
    g->m_strName = name && *name ? name : m_strName.GetString();
    m_subGroups.Add(g);
    return g;
}

Qz_ImageItemList* Qz_AppGroup::GetImageList(const wchar_t*) { return m_pImages; }

// Stores new resource settings, then reads the images at once. The item-loaded callback is posted
// even if no image was read; only the return value tells the two cases apart.
int Qz_AppGroup::ResetResourceInfo(Qz_PlatformGlobal* global, const wchar_t* name, const wchar_t* version,
                                   const wchar_t* url, int cacheLevel, const wchar_t* ext)
{
    Qz_AppGroup* r = AddAppGroup(SUBGROUP_RESOURCE, name);
    r->m_strURL.Set(url);
    r->m_strVersion.Set(version);
    r->m_strExt.Set(ext);
    r->m_nCacheLevel = cacheLevel;
    if (!m_pImages) m_pImages = new Qz_ImageItemList;
    // With a global, a relative url is resolved against the project folder; without one it is used
    // as given.
    Qz_WString path = global ? global->MakeAbsoluteURL(url) : Qz_WString(url);
    int n = QzReadImageResource(path, *m_pImages);
    if (global) global->PostItemLoaded(L"OrvanImage", r->m_strName, r->m_strURL);
    return n > 0 ? 1 : 0;
}

// Joins the folder for the file type and the file name. Returns 0 with empty output if the group
// has no folder at all. Without a container the folder stays as written in the group.
int Qz_AppGroup::MakeURL(Qz_WString& out, const wchar_t* rest, int fileType, Qz_Container* container) const
{
    out.Empty();
    Qz_WString base = GetBaseURL(fileType);
    if (base.IsEmpty() && m_strURL.IsEmpty()) return 0;
    if (base.IsEmpty()) base = m_strURL;
    Qz_PlatformGlobal* g = container ? container->GetPlatformGlobal() : nullptr;
    Qz_WString folder = g ? g->MakeAbsoluteURL(base) : base;
    Qz_WString file(rest ? rest : L"");
    // A form name must come without extension, since "main" becomes "main.xml" unconditionally. A
    // script gets ".js" only if it lacks it: "util" becomes "util.js", while "util.JS" stays.
    if (fileType == QZ_FILE_FORM) file += L".xml";
    else if (fileType == QZ_FILE_SCRIPT && (file.GetLength() < 3 || file.Right(3).CompareNoCase(L".js") != 0))
        file += L".js";
    out = Qz_AppendPath(folder, file);
    return 1;
}

// Splits at the first "::". "MAIN::order" is found at 4, so the group is "MAIN" and the file
// starts at 6 with "order". Without a separator the whole text is the file, the group is empty and
// the result is 0.
int Qz_AppGroup::SeperateAppGroupID(const wchar_t* text, Qz_WString& group, Qz_WString& file)
{
    Qz_WString t(text ? text : L"");
    int at = t.Find(L"::");
    if (at < 0) {
        group.Empty();
        file = t;
        return 0;
    }
    group = t.Left(at);
    file = t.Mid(at + 2);
    return 1;
}

Qz_DataGroup::Qz_DataGroup() {}
Qz_DataGroup::~Qz_DataGroup() {}

// ---------------------------------------------------------------------------

Qz_AppGroupList::Qz_AppGroupList() {}
Qz_AppGroupList::~Qz_AppGroupList() { Clear(); }

Qz_AppGroup* Qz_AppGroupList::GetItem(int i) const { return (Qz_AppGroup*)m_items.GetItem(i); }

Qz_AppGroup* Qz_AppGroupList::GetItem(const wchar_t* name) const
{
    if (!name) return nullptr;
    for (int i = 0; i < m_items.Count(); ++i) {
        Qz_AppGroup* g = GetItem(i);
        if (g->GetName().CompareNoCase(name) == 0) return g;
    }
    return nullptr;
}

int Qz_AppGroupList::Add(Qz_AppGroup* group)
{
    // Names are unique without regard to case. On -1 the list has not taken the group, and the
    // caller still has to delete it.
    if (!group || GetItem(group->GetName())) return -1;
    return m_items.Add(group);
}

// Takes the group out without deleting it; ownership passes to the caller.
int Qz_AppGroupList::Remove(Qz_AppGroup* group)
{
    int i = m_items.Find(group);
    if (i < 0) return 0;
    m_items.Delete(i);
    return 1;
}

void Qz_AppGroupList::Clear()
{
    for (int i = 0; i < m_items.Count(); ++i) delete GetItem(i);
    m_items.Clear();
}
