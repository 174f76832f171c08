// Qz_AxUbiReport: the tables, the viewer's properties and the two methods
// that hand the viewer data.
// The framework layer's header first: it brings the socket header in before
// the system header.
#include <mfclayer.h>

#include "QzAxUbiReport.h"
#include "QzUbiRecordSet.h"

namespace {

// Every row of the property table; the routines of the standard rows are
// the platform's own, so the table is filled when the module loads.
_EXPR_OBJPROP_INFO g_props[] = {
    QZ_PROP(Qz_AxUbiReport, ID, &Qz_Component::get_ID, &Qz_Component::set_ID, QZ_VT_TEXT, L"", L"", L"ID Property",
            QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, Visible, &Qz_Component::get_Visible, &Qz_Component::set_Visible, QZ_VT_BOOL, L"", L"TRUE",
            L"VISIBLEProperty", QZ_CAT_ACTION),
    QZ_PROP(Qz_AxUbiReport, Enable, &Qz_Component::get_Enable, &Qz_Component::set_Enable, QZ_VT_BOOL, L"", L"TRUE",
            L"ENABLEProperty", QZ_CAT_ACTION),
    QZ_PROP(Qz_AxUbiReport, Left, &Qz_Component::get_Left, &Qz_Component::set_Left, QZ_VT_NUMBER, L"", L"0",
            L"LEFT Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_AxUbiReport, Top, &Qz_Component::get_Top, &Qz_Component::set_Top, QZ_VT_NUMBER, L"", L"0",
            L"TOP Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_AxUbiReport, Right, &Qz_Component::get_Right, &Qz_AxUbiReport::set_Right, QZ_VT_NUMBER, L"", L"0",
            L"RIGHT Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_AxUbiReport, Bottom, &Qz_Component::get_Bottom, &Qz_AxUbiReport::set_Bottom, QZ_VT_NUMBER, L"", L"0",
            L"BOTTOM Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_AxUbiReport, Width, &Qz_Component::get_Width, &Qz_Component::set_Width, QZ_VT_NUMBER, L"", L"0",
            L"WIDTH Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_AxUbiReport, Height, &Qz_Component::get_Height, &Qz_Component::set_Height, QZ_VT_NUMBER, L"", L"0",
            L"HEIGHT Property", QZ_CAT_POSITION),
    QZ_PROP(Qz_AxUbiReport, resource, &Qz_AxUbiReport::get_resource, &Qz_AxUbiReport::set_resource, QZ_VT_TEXT, L"",
            L"fixed", L"resource", QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, ServletURL1, &Qz_AxUbiReport::get_ServletURL1, &Qz_AxUbiReport::set_ServletURL1,
            QZ_VT_TEXT, L"", L"", L"ServletURL1", QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, ServletURL2, &Qz_AxUbiReport::get_ServletURL2, &Qz_AxUbiReport::set_ServletURL2,
            QZ_VT_TEXT, L"", L"", L"ServletURL2", QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, fileURL, &Qz_AxUbiReport::get_fileURL, &Qz_AxUbiReport::set_fileURL, QZ_VT_FILE, L"",
            L"", L"fileURL", QZ_CAT_ACTION),
    QZ_PROP(Qz_AxUbiReport, jrfFileDir, &Qz_AxUbiReport::get_jrfFileDir, &Qz_AxUbiReport::set_jrfFileDir, QZ_VT_FILE,
            L"", L"", L"jrfFileDir", QZ_CAT_ACTION),
    QZ_PROP(Qz_AxUbiReport, execType, &Qz_AxUbiReport::ReservedRoutine, &Qz_AxUbiReport::ReservedSetRoutine,
            QZ_VT_HIDDEN, L"", L"", L"execType", QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, backgroundtoolbar, &Qz_AxUbiReport::ReservedRoutine, &Qz_AxUbiReport::ReservedSetRoutine,
            QZ_VT_HIDDEN, L"", L"", L"backgroundtoolbar", QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, copyfonts, &Qz_AxUbiReport::ReservedRoutine, &Qz_AxUbiReport::ReservedSetRoutine,
            QZ_VT_HIDDEN, L"", L"", L"copyfonts", QZ_CAT_MISC),
    QZ_PROP(Qz_AxUbiReport, exportDS, &Qz_AxUbiReport::ReservedRoutine, &Qz_AxUbiReport::ReservedSetRoutine,
            QZ_VT_HIDDEN, L"", L"", L"exportDS", QZ_CAT_MISC),
};

// The last row is reserved here too: it answers through ReservedRoutine. The name
// SetDatasetFromApp does real work only as a method of the viewer, which SetDataset looks up and
// calls.
_EXPR_OBJMETHOD_INFO g_methods[] = {
    QZ_METHOD(Qz_AxUbiReport, SetDataset, &Qz_AxUbiReport::SetDataset, 2, 0, L"SetDataset(str_SQLID,pDataset)"),
    QZ_METHOD(Qz_AxUbiReport, SetCommonImage, &Qz_AxUbiReport::SetCommonImage, 2, 0, L"SetCommonImage(ID,ImageID)"),
    QZ_METHOD(Qz_AxUbiReport, SetDatasetFromApp, &Qz_AxUbiReport::ReservedRoutine, 2, 0,
              L"SetDatasetFromApp(str_SQLID,pDataset)"),
};

// Set once the tables are sorted (once a process, on the first request).
bool g_propsSorted = false;
bool g_methodsSorted = false;

// Both counts follow from the arrays, so a new row is counted and sorted without a further change.
const int kPropCount = (int)(sizeof(g_props) / sizeof(g_props[0]));
const int kMethodCount = (int)(sizeof(g_methods) / sizeof(g_methods[0]));
const int kReserved = -2;

// A missing list counts as no arguments, so the methods refuse it with the same error as a wrong
// count.
int ArgCount(const Qz_VariantList* args) { return args ? args->Count() : 0; }

// There is no range check here; callers compare ArgCount first and ask only for indexes below it.
Qz_AString ArgText(Qz_VariantList* args, int i) { return QzAx330::Narrow(args->GetItem(i)->ToString()); }

// Overwrites the variant without clearing it, so it must hold nothing yet. The string made here
// belongs to the variant and is freed by VariantClear.
void SetBstr(VARIANT* v, const char* narrow)
{
    Qz_WString wide = QzAx330::Wide(narrow);
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocStringLen(wide.GetString(), (UINT)wide.GetLength());
}

}  // namespace

// Sets up an empty component and binds it to the viewer's class. The results of the binding are
// not looked at, so later code must expect a component without a viewer: InvokeViewer tests the
// dispatch pointer, and SetDataset and SetCommonImage test the method they look up.
Qz_AxUbiReport::Qz_AxUbiReport()
{
    // Drawn in a window of its own where the viewer makes one; a form without
    // the viewer installed keeps the component all the same.
    SetComponentStyle(0);
    m_strFileURL = "";
    m_strJrfFileDir = "";
    // LoadAxClass is given no class name, only the component, so the ProgID has to be in place
    // before it.
    QzAx330::SetProgID(*this, QZ_UBIVIEWER_PROGID);
    QzAx330::LoadAxClass(*this);
}

Qz_AxUbiReport::~Qz_AxUbiReport() {}

// --- tables ----------------------------------------------------------------------

int Qz_AxUbiReport::GetOwnPropMapCount() { return kPropCount; }
int Qz_AxUbiReport::GetOwnMethodMapCount() { return kMethodCount; }

// The rows are sorted in place on the first request, so a row's index in the source is not its
// index in the table handed out. Later calls return the same array untouched. GetOwnMethodMap
// works the same way.
_EXPR_OBJPROP_INFO* Qz_AxUbiReport::GetOwnPropertyMap()
{
    if (!g_propsSorted) {
        g_propsSorted = true;
        SortObjPropMap(g_props, kPropCount);
    }
    return g_props;
}

_EXPR_OBJMETHOD_INFO* Qz_AxUbiReport::GetOwnMethodMap()
{
    if (!g_methodsSorted) {
        g_methodsSorted = true;
        SortObjMethodMap(g_methods, kMethodCount);
    }
    return g_methods;
}

// --- properties --------------------------------------------------------------------

// An edge that is no number is refused as the place and size refuse one; an
// edge before the opposite one leaves no size.
int Qz_AxUbiReport::set_Right(Qz_VariantList*, const Qz_Variant& v)
{
    int right;
    if (!QzReadIntValue(v, right)) return (int)QZ_ERR_INDEX;
    // The edge itself is not stored; it is turned into a width from the current left edge. With
    // Left at 30, a Right of 130 gives a width of 100, and a Right of 20 gives 0. Left must
    // therefore be set first, or the width comes out against the old position.
    return set_Width(nullptr, Qz_Variant(right > m_nLeft ? right - m_nLeft : 0));
}

int Qz_AxUbiReport::set_Bottom(Qz_VariantList*, const Qz_Variant& v)
{
    int bottom;
    if (!QzReadIntValue(v, bottom)) return (int)QZ_ERR_INDEX;
    // The same rule downwards: with Top at 10, a Bottom of 60 gives a height of 50.
    return set_Height(nullptr, Qz_Variant(bottom > m_nTop ? bottom - m_nTop : 0));
}

int Qz_AxUbiReport::SaveXML(Qz_DOMElement* parent, const wchar_t* tag)
{
    int rc = Qz_AxComponent::SaveXML(parent, tag);
    if (rc != 0) return rc;
    // The base has just added this component's element to the parent, so it is taken as the last
    // child. On a failure above there may be no such element, and the last child could belong to
    // another component.
    Qz_DOMElement* e = parent->GetChildElement(parent->GetChildElementCount() - 1);
    if (e) {
        e->RemoveAttr(L"Right");
        e->RemoveAttr(L"Bottom");
    }
    return 0;
}

int Qz_AxUbiReport::PassThroughGet(const char* name, Qz_Variant& out)
{
    // The outcome of the viewer's call is dropped and 0 answered, so a script reading the property
    // on a form without a viewer gets no error.
    QzAx330::GetAxProperty(*this, name, nullptr, out);
    return 0;
}

int Qz_AxUbiReport::PassThroughSet(const char* name, const Qz_Variant& v)
{
    // Whatever type the script assigns, the viewer is handed text: the number 5 arrives as "5".
    Qz_Variant text(v.ToString().GetString());
    QzAx330::SetAxProperty(*this, name, nullptr, text);
    return 0;
}

int Qz_AxUbiReport::get_resource(Qz_VariantList*, Qz_Variant& out) { return PassThroughGet("resource", out); }
int Qz_AxUbiReport::set_resource(Qz_VariantList*, const Qz_Variant& v) { return PassThroughSet("resource", v); }
int Qz_AxUbiReport::get_ServletURL1(Qz_VariantList*, Qz_Variant& out) { return PassThroughGet("ServletURL1", out); }
int Qz_AxUbiReport::set_ServletURL1(Qz_VariantList*, const Qz_Variant& v) { return PassThroughSet("ServletURL1", v); }
int Qz_AxUbiReport::get_ServletURL2(Qz_VariantList*, Qz_Variant& out) { return PassThroughGet("ServletURL2", out); }
int Qz_AxUbiReport::set_ServletURL2(Qz_VariantList*, const Qz_Variant& v) { return PassThroughSet("ServletURL2", v); }

// Shared by fileURL and jrfFileDir. The script's text is stored before it is resolved, so the
// getters return what was assigned even when no local file is found; only the viewer sees the
// resolved path.
int Qz_AxUbiReport::SetFileProperty(const char* name, Qz_AString& stored, const Qz_Variant& v)
{
    stored = QzAx330::Narrow(v.ToString());
    // The resolver works on a copy, and its path is used only when it answers 0.
    Qz_AString text = stored, path;
    if (ResolveFileURL(text, path) == 0)
        QzAx330::SetAxProperty(*this, name, nullptr, Qz_Variant(QzAx330::Wide(path).GetString()));
    return 0;
}

int Qz_AxUbiReport::get_fileURL(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(QzAx330::Wide(m_strFileURL));
    return 0;
}
int Qz_AxUbiReport::set_fileURL(Qz_VariantList*, const Qz_Variant& v) { return SetFileProperty("fileURL", m_strFileURL, v); }
int Qz_AxUbiReport::get_jrfFileDir(Qz_VariantList*, Qz_Variant& out)
{
    out.SetStr(QzAx330::Wide(m_strJrfFileDir));
    return 0;
}
int Qz_AxUbiReport::set_jrfFileDir(Qz_VariantList*, const Qz_Variant& v)
{
    return SetFileProperty("jrfFileDir", m_strJrfFileDir, v);
}

int Qz_AxUbiReport::ReservedRoutine(Qz_VariantList*, Qz_Variant&) { return kReserved; }
int Qz_AxUbiReport::ReservedSetRoutine(Qz_VariantList*, const Qz_Variant&) { return kReserved; }

// The chain of the project: the group of the text, the file's URL in it,
// the local file of that URL and the path the runtime reads it at. A text
// that leads to no local file fails, so the viewer keeps what it shows.
int Qz_AxUbiReport::ResolveFileURL(const Qz_AString& text, Qz_AString& path)
{
    Qz_AString group, rest;
    // For "grp::file" this yields the group "grp" and the rest "file"; the group then selects the
    // project's group object, and the rest is made into a URL within it.
    QzAx330::SeperateAppGroupID(text, group, rest);
    Qz_Container* container = GetContainer();
    // Without a container there is no project to resolve against. This and each later failure
    // leave the caller's path untouched.
    if (!container) return -1;
    Qz_PlatformGlobal* global = container->GetPlatformGlobal();
    Qz_AppGroup* appGroup = QzAx330::GetAppGroup(global, group);
    if (!appGroup) return -1;
    Qz_AString url, cached, local;
    if (!QzAx330::MakeURL(appGroup, url, rest, QZ_FILE_FORM, container)) return -1;
    QzAx330::AppendPath(cached, local, QzAx330::GetCacheRoot(global), url);
    if (local.IsEmpty()) return -1;
    path = QzAx330::GetCompiledPath(local);
    return 0;
}

// --- methods -----------------------------------------------------------------------

HRESULT Qz_AxUbiReport::InvokeViewer(DISPID id, VARIANT* args, UINT count, VARIANT* result)
{
    // A form without the viewer gives no dispatch pointer. The call then fails with E_NOINTERFACE,
    // but still runs through the clearing below.
    IDispatch* viewer = GetDispatch();
    HRESULT hr = E_NOINTERFACE;
    if (viewer) {
        DISPPARAMS params{args, nullptr, count, 0};
        EXCEPINFO excep;
        // Zeroed so that the three strings can be freed after any outcome: SysFreeString accepts
        // null, and a viewer that raises an exception leaves them to the caller to free.
        memset(&excep, 0, sizeof(excep));
        UINT argErr = (UINT)-1;
        hr = viewer->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, &excep, &argErr);
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    // The arguments are consumed on every path, so callers give up what they put in them. The
    // result variant is not touched here and stays the caller's to clear.
    for (UINT i = 0; i < count; ++i) VariantClear(&args[i]);
    return hr;
}

int Qz_AxUbiReport::SetDataset(Qz_VariantList* args, Qz_Variant& result)
{
    if (ArgCount(args) != 2) return (int)QZ_ERR_ARGCOUNT;
    Qz_AString sqlId = ArgText(args, 0), name = ArgText(args, 1);
    Qz_ExprDataset* dataset = nullptr;
    // An unknown dataset name is no error for the script: the method answers 0 and leaves the
    // result unset.
    if (!QzAx330::FindComponentDataset(GetContainer(), name, &dataset)) return 0;
    // A viewer that does not name the method in its type information is not called.
    const Qz_AxMethodInfo* method = QzAx330::GetMethod(GetAxTypeInfo(), "SetDatasetFromApp");
    if (!method) return 0;
    Qz_UbiRecordSet* made = Qz_UbiRecordSet::CreateInstance();
    if (!made) return 0;
    made->AttachDataset(dataset);
    IUnknown* recordSet = static_cast<IQz_UbiRecordSet*>(made);
    // A new record set starts with a count of zero. This reference is the one the argument variant
    // owns; when InvokeViewer clears the arguments it is given back, and the record set is deleted
    // unless the viewer has taken a reference of its own.
    recordSet->AddRef();
    VARIANT call[2];
    VariantInit(&call[0]);
    VariantInit(&call[1]);
    // Dispatch order: the record set is the last argument, the id the first.
    call[0].vt = VT_UNKNOWN;
    call[0].punkVal = recordSet;
    SetBstr(&call[1], sqlId);
    VARIANT answer;
    // VariantInit sets only the type, so the value is zeroed as well: a viewer that returns
    // nothing then reads as 0 and not as leftover memory.
    memset(&answer, 0, sizeof(answer));
    VariantInit(&answer);
    if (InvokeViewer(method->dispid, call, 2, &answer) == S_OK) result.SetInt(answer.iVal == 1 ? 1 : 0);
    VariantClear(&answer);
    return 0;
}

int Qz_AxUbiReport::SetCommonImage(Qz_VariantList* args, Qz_Variant&)
{
    if (ArgCount(args) != 2) return (int)QZ_ERR_ARGCOUNT;
    Qz_AString id = ArgText(args, 0), imageId = ArgText(args, 1);
    Qz_Container* container = GetContainer();
    HBITMAP bitmap = container ? container->CreateBitmap(QzAx330::Wide(imageId)) : nullptr;
    // Past this point the container is known to exist, since a bitmap can only have come from it.
    if (!bitmap) return -1;
    const Qz_AxMethodInfo* method = QzAx330::GetMethod(GetAxTypeInfo(), "SetCommonImage");
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    if (method) {
        CPictureHolder picture;
        // FALSE leaves the bitmap's ownership here; the picture does not delete it, and
        // DestroyBitmap below does.
        picture.CreateFromBitmap(bitmap, nullptr, FALSE);
        VARIANT call[2];
        VariantInit(&call[0]);
        VariantInit(&call[1]);
        call[0].vt = VT_DISPATCH;
        // The returned pointer carries its own reference, which passes to the argument variant.
        call[0].pdispVal = picture.GetPictureDispatch();
        SetBstr(&call[1], id);
        VARIANT answer;
        VariantInit(&answer);
        hr = call[0].pdispVal ? InvokeViewer(method->dispid, call, 2, &answer) : E_FAIL;
        // After InvokeViewer the arguments are already empty and clearing them again does nothing.
        // When the picture gave no interface, no call was made and this is what frees the id text.
        VariantClear(&call[0]);
        VariantClear(&call[1]);
        VariantClear(&answer);
    }
    container->DestroyBitmap(bitmap);
    // Failures that the script layer has its own codes for are translated; other failures go back
    // as the raw HRESULT, and every success code becomes 0.
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) return (int)QZ_ERR_UNKNOWN_NAME;
    if (hr == DISP_E_BADPARAMCOUNT) return (int)QZ_ERR_ARGCOUNT;
    return SUCCEEDED(hr) ? 0 : (int)hr;
}
