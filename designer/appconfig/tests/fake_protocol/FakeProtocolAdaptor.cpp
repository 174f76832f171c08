// Protocol adaptor modules for the protocol editor's tests, one source built
// twice. TEST_ADAPTOR_KIND chooses what its platform object publishes:
//   1  an HTTP adaptor: a text, a check, a choice, "CodePage", a read-only
//      "RecvContents" and a hidden property, and two events
//   2  a local database adaptor: "Driver_ID", "Driver_Name", "Driver_Ver"
//      and "ExtAPI_Ver", and one event
// Neither object is a component, so both count as protocol adaptors.
#include <windows.h>

#include <qz/QzFrameObject.h>
#include <qz/QzScriptLib.h>

#define FRAME_EXPORT extern "C" __declspec(dllexport)

namespace {

class FakeAdaptor : public Qz_ExprObject {
  QZ_DECLARE_EXPR_TABLES()
 public:
  FakeAdaptor() { m_nComponentMark = 0; }
  int GetObjType() override { return QZ_OBJ_PROTOCOL; }
  int get_Value(Qz_VariantList*, Qz_Variant& out) { out.SetStr(value); return 0; }
  int set_Value(Qz_VariantList*, const Qz_Variant& v) { value = v.ToString(); return 0; }
  int m_Open(Qz_VariantList*, Qz_Variant& r) { r.SetInt(1); return 0; }
  Qz_WString value;
};

#define ROW(Name, type, enumText, desc) \
  QZ_PROP(FakeAdaptor, Name, &FakeAdaptor::get_Value, &FakeAdaptor::set_Value, type, enumText, L"", desc, QZ_CAT_MISC)

_EXPR_OBJPROP_INFO kProps[] = {
#if TEST_ADAPTOR_KIND == 1
    ROW(Id, QZ_VT_TEXT, L"", L"Id of the protocol"),
    ROW(Timeout, QZ_VT_TEXT, L"", L"Seconds to wait"),
    ROW(UseProxy, QZ_VT_BOOL, L"", L"Through the proxy"),
    ROW(Method, QZ_VT_CHOICE, L"GET,POST", L"Request method"),
    ROW(CodePage, QZ_VT_TEXT, L"", L"Charset of the texts"),
    ROW(RecvContents, QZ_VT_TEXT, L"", L"What came back"),
    ROW(Secret, QZ_VT_HIDDEN, L"", L"Never listed"),
#else
    ROW(Name, QZ_VT_TEXT, L"", L"Name of the adaptor"),
    ROW(Driver_ID, QZ_VT_TEXT, L"", L"Driver"),
    ROW(Driver_Name, QZ_VT_TEXT, L"", L"Driver module"),
    ROW(Driver_Ver, QZ_VT_TEXT, L"", L"Driver version"),
    ROW(ExtAPI_Ver, QZ_VT_TEXT, L"", L"Extension version"),
#endif
};
_EXPR_OBJMETHOD_INFO kMethods[] = {QZ_METHOD(FakeAdaptor, Open, &FakeAdaptor::m_Open, 0, 1, L"Open()")};
_EXPR_OBJEVENT_INFO kEvents[] = {
#if TEST_ADAPTOR_KIND == 1
    QZ_EVENT(99001, OnReceive, L"OnReceive(obj)", 1),
    QZ_EVENT(99002, OnError, L"OnError(obj,nCode)", 1),
#else
    QZ_EVENT(99003, OnConnect, L"OnConnect(obj)", 1),
#endif
};

}  // namespace

QZ_IMPLEMENT_EXPR_TABLES(FakeAdaptor, kProps, kMethods, kEvents)

FRAME_EXPORT void* CreateFrameObject(const wchar_t* objectName) {
  if (!objectName || lstrcmpiW(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
  return static_cast<Qz_Object*>(new FakeAdaptor);
}
FRAME_EXPORT void FreeFrameObject(void* object) { delete static_cast<Qz_Object*>(object); }
FRAME_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
