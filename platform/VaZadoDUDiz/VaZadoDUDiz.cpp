// VaZadoDUDiz320U: the local-database protocol module. Its object (a
// protocol adaptor, component marker 0) carries the connection of a
// project's local-database data groups: ConnectionString, driver_id,
// driver_name, dbuser and dbpass, with Driver_Ver and ExtAPI_Ver. Its
// Request runs a service of such a group ("scheme://Prefix::service")
// through the database worker, on the group's form folder.
//
// The password is kept protected as the configuration lists keep it: a
// clear value set to dbpass is stored (and answered) protected, a protected
// value as it is; it is unprotected only for a run.
#include <windows.h>

#include <qz/QzFile.h>
#include <qz/QzFrameObject.h>
#include <qz/QzProject.h>
#include <qz/QzResult.h>

#include "QzLocalRun.h"

namespace {

const wchar_t kSource[] = L"VaZadoDUDiz";
// The catalogue's "%1 failed.".
const UINT kFailed = 0x83B03027;

// The text properties are plain fields filled through the property table. Request copies the
// connection, user and password from them for each run, so a changed property takes effect with
// the next request.
class LocalDbAdaptor : public Qz_ProtocolAdaptor {
  QZ_DECLARE_EXPR_TABLES()
 public:
// Makes the getter and setter of one property on the field m_Name. dbpass is left out of the list
// because its setter has to protect the value first.
#define VZ_TEXT(Name)                                                                          \
  int get_##Name(Qz_VariantList*, Qz_Variant& out) { out.SetStr(m_##Name); return 0; }         \
  int set_##Name(Qz_VariantList*, const Qz_Variant& v) { return SetText(m_##Name, v.ToString()); }
  VZ_TEXT(ConnectionString)
  VZ_TEXT(driver_id)
  VZ_TEXT(driver_name)
  VZ_TEXT(dbuser)
  VZ_TEXT(Driver_Ver)
  VZ_TEXT(ExtAPI_Ver)
#undef VZ_TEXT
  int get_dbpass(Qz_VariantList*, Qz_Variant& out) { out.SetStr(m_dbpass); return 0; }
  int set_dbpass(Qz_VariantList*, const Qz_Variant& v) { return SetPassword(v.ToString()); }

  int Request(const wchar_t* url, const wchar_t* method, Qz_VariableList& vars, Qz_DatasetList& datasets,
              Qz_Result& result) override;

 private:
  // Tells the caller whether anything changed: setting Driver_Ver to "10000" on a new object
  // answers QZ_PROP_UNCHANGED, since that is its initial value.
  static int SetText(Qz_WString& field, const Qz_WString& value)
  {
    if (field.Compare(value) == 0) return QZ_PROP_UNCHANGED;
    field = value;
    return 0;
  }
  int SetPassword(const Qz_WString& value);
  int Fail(Qz_Result& result, const wchar_t* what, const wchar_t* detail, int line);

  Qz_WString m_ConnectionString, m_driver_id, m_driver_name, m_dbuser, m_dbpass;
  // These initial values are repeated as defaults in kProps; change both together.
  Qz_WString m_Driver_Ver = L"10000", m_ExtAPI_Ver = L"10000";
};

// Builds the accessor names from the property name, so each row needs a get_ and set_ pair of
// exactly that name. The handwritten pair of dbpass fits in the same way.
#define VZ_ROW(Name, def, desc) \
  QZ_PROP(LocalDbAdaptor, Name, &LocalDbAdaptor::get_##Name, &LocalDbAdaptor::set_##Name, QZ_VT_TEXT, L"", def, desc, QZ_CAT_MISC)

_EXPR_OBJPROP_INFO kProps[] = {
    VZ_ROW(ConnectionString, L"", L"Database connection: a database file, or an ODBC connection text"),
    VZ_ROW(driver_id, L"", L"Driver Id"),
    VZ_ROW(driver_name, L"", L"Driver Name"),
    VZ_ROW(dbuser, L"", L"Database User"),
    VZ_ROW(dbpass, L"", L"Database Password (kept protected)"),
    VZ_ROW(Driver_Ver, L"10000", L"Driver Version"),
    VZ_ROW(ExtAPI_Ver, L"10000", L"Extension API Version"),
};

}  // namespace

// One table serves all adaptors of the module. It is built on the first call, and the sort
// function is handed over for the table to use.
Qz_ObjPropTable& LocalDbAdaptor::PropTable()
{
  static Qz_ObjPropTable t(kProps, (int)(sizeof(kProps) / sizeof(kProps[0])), &SortObjPropMap);
  return t;
}
Qz_ObjMethodTable& LocalDbAdaptor::MethodTable()
{
  static Qz_ObjMethodTable t(nullptr, 0, &SortObjMethodMap);
  return t;
}
Qz_ObjEventTable& LocalDbAdaptor::EventTable()
{
  static Qz_ObjEventTable t(nullptr, 0, &SortObjEventMap);
  return t;
}
int LocalDbAdaptor::GetObjPropMapCount() { return PropTable().GetCount(); }
_EXPR_OBJPROP_INFO* LocalDbAdaptor::GetObjPropertyMap() { return PropTable().GetMap(); }
// There are no methods or events, so these answer zero and null directly and callers have nothing
// to index.
int LocalDbAdaptor::GetObjMethodMapCount() { return 0; }
_EXPR_OBJMETHOD_INFO* LocalDbAdaptor::GetObjMethodMap() { return nullptr; }
int LocalDbAdaptor::GetObjEventMapCount() { return 0; }
_EXPR_OBJEVENT_INFO* LocalDbAdaptor::GetObjEventMap() { return nullptr; }
const _EXPR_OBJPROP_INFO* LocalDbAdaptor::GetDeclaredProp(int k) { return PropTable().GetDeclared(k); }
const _EXPR_OBJEVENT_INFO* LocalDbAdaptor::GetDeclaredEvent(int) { return nullptr; }

// Works by the answer of QzUnprotectText: 0 marks clear text and 1 a protected value. If
// protecting fails, it returns -1 before the field is touched, so the old password stays.
int LocalDbAdaptor::SetPassword(const Qz_WString& value)
{
  Qz_WString plain;
  const int kind = QzUnprotectText(value.GetString(), plain);
  Qz_WString stored = value;
  // A clear password is protected before it is kept; an empty one stays
  // empty.
  if (kind == 0 && !value.IsEmpty() && !QzProtectText(value.GetString(), stored)) return -1;
  // Only a protected value can be found unchanged, since the field never holds clear text to
  // compare with. Setting the same clear password twice therefore answers 0 both times.
  if (kind == 1 && m_dbpass.Compare(value) == 0) return QZ_PROP_UNCHANGED;
  m_dbpass = stored;
  return 0;
}

// Returns -1 in every case, so that callers can write "return Fail(...)". The what text fills %1
// of the message, the detail follows as second argument, and the line is that of the caller.
int LocalDbAdaptor::Fail(Qz_Result& result, const wchar_t* what, const wchar_t* detail, int line)
{
  result.AddMsg(kFailed, kSource, line, what, detail);
  result.SetCode(kFailed);
  return -1;
}

// The method argument is ignored. The variables and datasets go by reference to the service run.
int LocalDbAdaptor::Request(const wchar_t* url, const wchar_t*, Qz_VariableList& vars, Qz_DatasetList& datasets,
                            Qz_Result& result)
{
  // "scheme://Prefix::service"
  Qz_WString text = url ? url : L"";
  const int mark = text.Find(L"://");
  const int split = mark >= 0 ? text.Find(L"::", mark + 3) : -1;
  if (split < 0) return Fail(result, L"The local-database request", L"the address is not scheme://Prefix::service", __LINE__);
  const Qz_WString prefix = text.Mid(mark + 3, split - mark - 3);
  const Qz_WString service = text.Mid(split + 2);
  // Outside a project the container is no platform global. The cast then gives null and the
  // request ends in the same message as an unknown prefix.
  auto* global = dynamic_cast<Qz_PlatformGlobal*>(GetContainer());
  Qz_AppGroup* group = global ? global->GetAppGroup(prefix) : nullptr;
  if (!group) return Fail(result, L"The local-database request", Qz_WString(L"no application group ") + prefix, __LINE__);
  QzLocalRun run;
  run.folder = group->GetBaseURL(QZ_FILE_FORM, prefix);
  if (run.folder.Left(7).CompareNoCase(L"file://") == 0) run.folder = run.folder.Mid(7);
  run.folder.Replace(L'/', L'\\');
  // A relative folder lies beside the Start XML, as the project reads it.
  if (!Qz_Dir::Is_FullPath(run.folder)) {
    Qz_WString start = global->GetStartXmlPath();
    start.Replace(L'/', L'\\');
    // The slashes are turned first so that the last backslash can be found. "C:\p\start.xml" is
    // cut to "C:\p\" and a folder "services\" gives "C:\p\services\".
    run.folder = start.Left(start.ReverseFind(L'\\') + 1) + run.folder;
  }
  run.service = service;
  run.connection = m_ConnectionString;
  run.user = m_dbuser;
  // Handed on as it is kept, still protected.
  run.password = m_dbpass;
  Qz_WString error;
  if (QzRunLocalService(run, vars, datasets, error) != 0) return Fail(result, Qz_WString(L"The service ") + service, error, __LINE__);
  return 0;
}

#define VZ_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  // The module does nothing when threads start or end, so it switches those notices off.
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

VZ_EXPORT void* CreateFrameObject(const wchar_t* objectName)
{
  if (!objectName || qz_stricmp2W(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
  // The cast comes before the pointer turns into void*, because FreeFrameObject casts back to
  // exactly Qz_Object*. Any other pointer type here could give it a wrong address.
  return static_cast<Qz_Object*>(new LocalDbAdaptor);
}

// The object was made with this module's new and must be released here, not by a delete in the
// host. Null is accepted.
VZ_EXPORT void FreeFrameObject(void* obj) { delete static_cast<Qz_Object*>(obj); }

VZ_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
