// QzAxCommon320U: the ActiveX host component, class "QzAxCommon320".
//
// A component hosts the registered control that its Progid names. Its
// property, method and event tables are the common rows, Progid (shown
// read-only), the control's own properties and methods read from its type
// information (texts; BOOL as truth values, OLE_COLOR as colours) and its
// events (ids: the control's DISPID + 200000), and, with UsePersistdata, the
// row PersistData: the control's saved state (IPersistStreamInit) in Base64,
// which the form keeps as an attribute and the control's property pages edit.
// Progid, UsePersistdata and Nowindow come with the creation list (the
// registry's entry) and are not written to the form.
// Calls go to the control's IDispatch by name. The control lives from
// LoadAxClass on; the form window hosts it through the framework layer's
// control site (so the form answers its ambient user mode), or, with
// Nowindow, it draws itself on the form.
//
// A component class built on this one (the report component) names its own
// tables through the four GetOwn... hooks; they replace the tables read from
// the type information.
#pragma once

#include <qz/QzPlatform.h>

#include <oaidl.h>
#include <ocidl.h>

#include <vector>

class CWnd;

#ifdef QZAXCOMMON_BUILD
#define QZAX_API __declspec(dllexport)
#else
#define QZAX_API __declspec(dllimport)
#endif

// The class name of every ActiveX entry.
#define QZ_AXCOMMON_CLASS L"QzAxCommon320"
// Event ids of a control's events: its DISPID plus this.
enum { QZ_AX_EVENT_BASE = 200000 };

// One member of the control's dispinterface.
struct Qz_AxMethodInfo {
  Qz_WString name;
  DISPID dispid;
  // INVOKE_FUNC for methods, INVOKE_PROPERTYGET for properties (put only: INVOKE_PROPERTYPUT).
  int invokeKind;
  // The value's type: VT_BSTR, VT_BOOL, VT_I4 ...; VT_USERDEFINED for OLE_COLOR and enumerations.
  VARTYPE type;
  // The property's table type (QZ_VT_TEXT, QZ_VT_BOOL, QZ_VT_COLOR); for methods the parameter count.
  int rowType;
  int paramCount;
  int writable;
  // The parameter names of a method, "a,b".
  Qz_WString params;
};

// An enumeration of the type information: its member names and values.
struct Qz_AxEnumInfo {
  Qz_WString typeName;
  std::vector<std::pair<Qz_WString, long>> values;
};

class QZAX_API Qz_AxEnumInfoList {
 public:
  int Count() const { return (int)m_items.size(); }
  const Qz_AxEnumInfo* GetAt(int i) const { return i >= 0 && i < Count() ? &m_items[i] : nullptr; }
  const Qz_AxEnumInfo* Find(const wchar_t* typeName) const;
  void Add(const Qz_AxEnumInfo& e) { m_items.push_back(e); }
  void Clear() { m_items.clear(); }

 private:
  std::vector<Qz_AxEnumInfo> m_items;
};

// The members of a control's type information.
class QZAX_API Qz_AxTypeInfo {
 public:
  // Reads the dispinterface (and the enumerations its properties use);
  // false when the control gives no type information.
  bool Read(IDispatch* dispatch, Qz_AxEnumInfoList& enums);
  // The default source interface of the control's class information.
  bool ReadEvents(IUnknown* control);
  void Clear();
  const Qz_AxMethodInfo* GetMethod(const wchar_t* name) const;
  const Qz_AxMethodInfo* GetProperty(const wchar_t* name) const;
  const std::vector<Qz_AxMethodInfo>& Properties() const { return m_props; }
  const std::vector<Qz_AxMethodInfo>& Methods() const { return m_methods; }
  const std::vector<Qz_AxMethodInfo>& Events() const { return m_events; }
  // The interface of the events (IID_NULL when none).
  const IID& GetEventsIid() const { return m_eventsIid; }

 private:
  std::vector<Qz_AxMethodInfo> m_props, m_methods, m_events;
  IID m_eventsIid = IID_NULL;
};

class QZAX_API Qz_AxComponent : public Qz_Component {
 public:
  Qz_AxComponent();
  ~Qz_AxComponent() override;
  int GetObjType() override { return QZ_OBJ_AXCOMPONENT; }

  // The tables: the own ones of a derived class, else the common rows,
  // Progid and the control's members.
  int GetObjPropMapCount() override;
  _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;
  int GetObjMethodMapCount() override;
  _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override;
  int GetObjEventMapCount() override;
  _EXPR_OBJEVENT_INFO* GetObjEventMap() override;
  const _EXPR_OBJPROP_INFO* GetDeclaredProp(int k) override;
  const _EXPR_OBJEVENT_INFO* GetDeclaredEvent(int k) override;
  virtual int GetOwnPropMapCount() { return 0; }
  virtual _EXPR_OBJPROP_INFO* GetOwnPropertyMap() { return nullptr; }
  virtual int GetOwnMethodMapCount() { return 0; }
  virtual _EXPR_OBJMETHOD_INFO* GetOwnMethodMap() { return nullptr; }

  // The control to host; LoadAxClass creates it (new, InitNew) and reads its
  // type information: 1, or 0 when the class is not registered or fails.
  void SetProgID(const wchar_t* progId);
  const Qz_WString& GetProgID() const { return m_strProgID; }
  int LoadAxClass();
  int IsAxLoaded() const { return m_pDispatch != nullptr; }

  // Properties and methods of the control by name: 0, QZ_ERR_UNKNOWN_NAME,
  // QZ_ERR_ARGCOUNT, or the control's failure (its HRESULT).
  int GetAxProperty(const wchar_t* name, Qz_VariantList* args, Qz_Variant& out);
  int SetAxProperty(const wchar_t* name, Qz_VariantList* args, const Qz_Variant& v);
  int CallAxMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result);
  // The hosted control (no reference added), or null.
  IDispatch* GetDispatch() const { return m_pDispatch; }
  IUnknown* GetControlUnknown() const { return m_pObject; }
  Qz_AxTypeInfo* GetAxTypeInfo() { return &m_typeInfo; }
  Qz_AxEnumInfoList* GetEnumInfoList() { return &m_enums; }

  // Persist data: the control's saved state in Base64 ("" when it keeps none).
  int GetPersistData(Qz_WString& text) override;
  int SetPersistData(const wchar_t* text) override;
  // The control's property pages, modal over parent; 1 when the persist data changed.
  int EditPersistData(HWND parent) override;
  int UsesPersistData() const { return m_bUsePersist; }

  // Verbs: 0 "&Edit" (the primary verb), then the control's other verbs.
  int GetCommandList(Qz_NamedStrList& verbs) override;
  int SetCommand(int n) override;

  HWND OnCreateComponent(Qz_VariableList* props, Qz_DOMElement* element, int ctlId) override;
  void OnDestroyComponent() override;
  int OnDrawComponent(HDC dc, const RECT& rect) override;
  void OnRedraw(int n) override;
  // Progid, UsePersistdata and Nowindow of the creation list choose the
  // control and the host's form before the properties are applied.
  int CreateComponent(const wchar_t* id, Qz_VariableList* props, Qz_DOMElement* element, int ctlId,
                      int design) override;

  // Rows of the host.
  int get_Progid(Qz_VariantList*, Qz_Variant& out);
  int get_PersistData(Qz_VariantList*, Qz_Variant& out);
  int set_PersistData(Qz_VariantList*, const Qz_Variant& v);

  // The control's k-th property or method of the table (the routines of the
  // rows read from the type information).
  int GetAxPropertyAt(int k, Qz_VariantList* args, Qz_Variant& out);
  int SetAxPropertyAt(int k, Qz_VariantList* args, const Qz_Variant& v);
  int CallAxMethodAt(int k, Qz_VariantList* args, Qz_Variant& result);

 protected:
  // Forwards an event of the control (DISPID) as FireEvent.
  void OnControlEvent(DISPID dispid, DISPPARAMS* params);
  friend class Qz_AxEventSink;

 private:
  struct Tables;
  void BuildTables();
  void ReleaseControl();
  int Invoke(DISPID dispid, WORD flags, Qz_VariantList* args, const Qz_Variant* put, VARIANT* result);
  // args in dispatch order (cleared after the call); put: the first one is the named put value.
  int Invoke(DISPID dispid, WORD flags, std::vector<VARIANT>& args, bool put, VARIANT* result);
  // The property frame of the control's pages over parent; false when it has none.
  bool ShowPropertyPages(HWND parent);
  DISPID DispIdOf(const wchar_t* name);
  int SaveState(Qz_Buffer& bytes);
  int LoadState(const Qz_Buffer& bytes);
  int TakeOverHostedControl(IUnknown* hosted);
  // The form's PersistData text that the control refused is kept no longer.
  void ForgetRefusedPersistData();
  void ConnectEvents();
  void DisconnectEvents();
  // Values of the rows read from the type information as their texts.
  int ValueText(const Qz_AxMethodInfo& m, const VARIANT& v, Qz_Variant& out);
  int ValueFromText(const Qz_AxMethodInfo& m, const Qz_Variant& in, VARIANT* out);

  Qz_WString m_strProgID;
  int m_bUsePersist;
  int m_bNoWindow;
  IUnknown* m_pObject;
  IDispatch* m_pDispatch;
  CWnd* m_pHost;
  Qz_AxTypeInfo m_typeInfo;
  Qz_AxEnumInfoList m_enums;
  Tables* m_pTables;
  IConnectionPoint* m_pPoint;
  DWORD m_dwCookie;
  IUnknown* m_pSink;
  // The persist data text last taken and the state it gave.
  Qz_WString m_strGivenPersist;
  Qz_Buffer m_givenState;
  // The OLE verbs behind the numbers of GetCommandList.
  std::vector<LONG> m_verbs;
};

// A platform value from a control's value; the enumeration list is the
// control's (for values of its enumerations).
QZAX_API int ComVariantToQzVariant(Qz_Container* container, Qz_AxEnumInfoList* enums, const VARIANT* in,
                                   Qz_Variant& out);
