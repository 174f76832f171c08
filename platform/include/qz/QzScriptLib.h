// QzScriptLib320U: the scripted object model's base.
//
//   - the table records of properties, methods, events and functions, the
//     thunk macros that fill them, and the sort and find of tables;
//   - Qz_Object (the process-wide 32-bit handle, the component marker) and
//     Qz_ExprObject (property, method and event access through the tables);
//   - Qz_ExprDataset, the scripted dataset;
//   - Qz_Script, which lists a script's functions and includes.
//
// Names in tables are matched without regard to letter case: the sort and
// the find compare the upper-cased UTF-16 names ordinally.
#pragma once

#include <stdint.h>
#include <type_traits>

#include <qz/QzBaseLib.h>
#include <qz/QzClassLib.h>
#include <qz/QzFrameObject.h>

#if defined(QZ_STATIC)
#define QZSCRIPT_API
#elif defined(QZSCRIPT_BUILD)
#define QZSCRIPT_API __declspec(dllexport)
#else
#define QZSCRIPT_API __declspec(dllimport)
#endif

class Qz_Container;
class Qz_ExprObject;

// ---------------------------------------------------------------------------
// Table records
// ---------------------------------------------------------------------------

typedef int (*QzPropGet)(Qz_ExprObject* self, Qz_VariantList* args, Qz_Variant& out);
typedef int (*QzPropSet)(Qz_ExprObject* self, Qz_VariantList* args, const Qz_Variant& v);
typedef int (*QzMethodFn)(Qz_ExprObject* self, Qz_VariantList* args, Qz_Variant& result);

enum { QZ_TABLE_NAME_LEN = 32 };

struct _EXPR_OBJPROP_INFO {
  wchar_t name[QZ_TABLE_NAME_LEN];
  QzPropGet get;
  QzPropSet set;  // null: read-only
  int32_t n72, n76, n80;  // -1, 0, 0
  int32_t type;           // QZ_VARTYPE
  const wchar_t* enumText;
  const wchar_t* defText;
  int32_t n96;  // 0
  const wchar_t* desc;
  int32_t category;  // QZ_CATEGORY
};

struct _EXPR_OBJMETHOD_INFO {
  wchar_t name[QZ_TABLE_NAME_LEN];
  QzMethodFn fn;
  int32_t n68;    // -1
  int32_t argc;   // argument count
  int32_t n76;    // 1 for methods that answer a value
  const wchar_t* usage;
};

struct _EXPR_OBJEVENT_INFO {
  int32_t id;
  wchar_t name[QZ_TABLE_NAME_LEN];
  int32_t n68, n72;  // 2/1 scroll events, 0/2 OnChanging and OnChanged, else 0/0
  const wchar_t* usage;
  int32_t type;  // 1 listed by the designer, 5 kept out of its list
};

struct _EXPR_FUNC_INFO {
  const wchar_t* name;
  int32_t kind;  // 1: offered after an unresolved object
  const wchar_t* signature;
};

// Property type codes.
enum QZ_VARTYPE {
  QZ_VT_NUMBER = 0,
  QZ_VT_TEXT = 1,
  QZ_VT_BOOL = 2,
  QZ_VT_IMAGEID = 3,
  QZ_VT_READONLY = 4,
  QZ_VT_HIDDEN = 5,
  QZ_VT_FONT = 6,
  QZ_VT_COLOR = 7,
  QZ_VT_FILE = 8,
  QZ_VT_FILE2 = 9,
  QZ_VT_CONTENTS = 10,
  QZ_VT_CHOICE11 = 11,
  QZ_VT_DSCOLUMN = 12,
  QZ_VT_DATASET = 13,
  QZ_VT_DSCOLUMN2 = 14,
  QZ_VT_CHOICE = 15,
  QZ_VT_TEXT16 = 16,
  QZ_VT_TEXT17 = 17,
  QZ_VT_DECIMAL = 18,
  QZ_VT_TEXT19 = 19,
  QZ_VT_BUTTON = 20,
  QZ_VT_STYLE = 21,
  QZ_VT_TEXT3 = 22,
  QZ_VT_DOMAIN = 23,
  QZ_VT_CHOICE24 = 24,
  QZ_VT_HIDDENCONTENTS = 25
};

// Property categories.
enum QZ_CATEGORY {
  QZ_CAT_FONT = 0,
  QZ_CAT_ACTION = 1,
  QZ_CAT_APPEARANCE = 2,
  QZ_CAT_POSITION = 3,
  QZ_CAT_DATA = 4,
  QZ_CAT_MISC = 5
};

// Result codes of the object model.
enum : UINT {
  QZ_ERR_ARGCOUNT = 0x83B01008,
  QZ_ERR_UNKNOWN_NAME = 0x83B01010,
  QZ_ERR_READONLY = 0x83B01016,
  QZ_ERR_CONTENTS = 0x83B01032,
  QZ_ERR_INDEX = 0x83B01043,
  QZ_PROP_UNCHANGED = 9999  // SetProperty: the value was equal, nothing done
};

// Sort in place by name (ordinal compare of the upper-cased names; rows of
// equal names keep their order).
QZSCRIPT_API void SortObjPropMap(_EXPR_OBJPROP_INFO* rows, int n);
QZSCRIPT_API void SortObjMethodMap(_EXPR_OBJMETHOD_INFO* rows, int n);
QZSCRIPT_API void SortObjEventMap(_EXPR_OBJEVENT_INFO* rows, int n);
// Binary search of a sorted table: the row's index, or -1.
QZSCRIPT_API int FindObjPropFuncIdx(const _EXPR_OBJPROP_INFO* rows, int n, const wchar_t* name);
QZSCRIPT_API int FindObjMethodFuncIdx(const _EXPR_OBJMETHOD_INFO* rows, int n, const wchar_t* name);
QZSCRIPT_API int FindObjEventFuncIdx(const _EXPR_OBJEVENT_INFO* rows, int n, const wchar_t* name);
// The comparison the sort and the find use.
QZSCRIPT_API int QzCompareTableNames(const wchar_t* a, const wchar_t* b);

// One class's static table with its sorted flag and the order the rows
// were declared in (the table itself is sorted in place on first use).
// Each table object is made once, beside its rows, and lives for the
// process; tables are used on the user-interface thread.
template <class Row>
class Qz_ObjTable {
 public:
  typedef void (*SortFn)(Row*, int);
  constexpr Qz_ObjTable(Row* rows, int count, SortFn sort)
      : m_rows(rows), m_count(count), m_sort(sort), m_sorted(0), m_declared(nullptr) {}
  int GetCount() const { return m_count; }
  // The rows, sorted on the first call.
  Row* GetMap() {
    if (!m_sorted) Sort();
    return m_rows;
  }
  int IsSorted() const { return m_sorted; }
  // The row declared k-th, or null.
  const Row* GetDeclared(int k) {
    GetMap();
    return k >= 0 && k < m_count && m_declared ? m_declared[k] : nullptr;
  }

 private:
  void Sort() {
    m_sorted = 1;
    // The rows' names in declaration order, found again after the sort.
    if (m_count > 0) {
      Row* copy = new Row[m_count];
      for (int i = 0; i < m_count; ++i) copy[i] = m_rows[i];
      m_sort(m_rows, m_count);
      m_declared = new const Row*[m_count];
      // Rows with equal names keep their order, so the k-th declared row of a
      // name is the k-th sorted row of it.
      for (int i = 0; i < m_count; ++i) {
        int seen = 0;
        for (int j = 0; j < i; ++j)
          if (QzCompareTableNames(copy[j].name, copy[i].name) == 0) ++seen;
        m_declared[i] = nullptr;
        for (int j = 0; j < m_count; ++j)
          if (QzCompareTableNames(m_rows[j].name, copy[i].name) == 0 && seen-- == 0) {
            m_declared[i] = &m_rows[j];
            break;
          }
      }
      delete[] copy;
    }
  }
  Row* m_rows;
  int m_count;
  SortFn m_sort;
  int m_sorted;
  const Row** m_declared;
};

typedef Qz_ObjTable<_EXPR_OBJPROP_INFO> Qz_ObjPropTable;
typedef Qz_ObjTable<_EXPR_OBJMETHOD_INFO> Qz_ObjMethodTable;
typedef Qz_ObjTable<_EXPR_OBJEVENT_INFO> Qz_ObjEventTable;

// ---------------------------------------------------------------------------
// Thunks: table routines are plain functions that cast self to the class
// ---------------------------------------------------------------------------

template <class C, auto G>
int QzPropGetThunk(Qz_ExprObject* self, Qz_VariantList* args, Qz_Variant& out) {
  return (static_cast<C*>(self)->*G)(args, out);
}
template <class C, auto S>
int QzPropSetThunk(Qz_ExprObject* self, Qz_VariantList* args, const Qz_Variant& v) {
  return (static_cast<C*>(self)->*S)(args, v);
}
template <class C, auto F>
int QzMethodThunk(Qz_ExprObject* self, Qz_VariantList* args, Qz_Variant& result) {
  return (static_cast<C*>(self)->*F)(args, result);
}
template <class C, auto S>
constexpr QzPropSet QzPropSetOf() {
  if constexpr (std::is_same<decltype(S), std::nullptr_t>::value) return nullptr;
  else return &QzPropSetThunk<C, S>;
}

// A property row: get and set are member routines of Class (or of a base),
// int (Class::*)(Qz_VariantList*, Qz_Variant&) and
// int (Class::*)(Qz_VariantList*, const Qz_Variant&); set may be nullptr.
#define QZ_PROP(Class, Name, get, set_or_null, type, enumText, defText, desc, category)              \
  { L"" #Name, &QzPropGetThunk<Class, get>, QzPropSetOf<Class, set_or_null>(), -1, 0, 0, (type), \
    (enumText), (defText), 0, (desc), (category) }
// A method row: fn is int (Class::*)(Qz_VariantList*, Qz_Variant&).
#define QZ_METHOD(Class, Name, fn, argc, returnsValue, usage) \
  { L"" #Name, &QzMethodThunk<Class, fn>, -1, (argc), (returnsValue), (usage) }
// An event row.
#define QZ_EVENT(id, Name, usage, type) { (id), L"" #Name, 0, 0, (usage), (type) }
#define QZ_EVENT_EX(id, Name, n68, n72, usage, type) { (id), L"" #Name, (n68), (n72), (usage), (type) }

// The nine table operations of a class over its three static tables.
#define QZ_DECLARE_EXPR_TABLES()                                        \
 public:                                                                \
  int GetObjPropMapCount() override;                                    \
  _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;                     \
  int GetObjMethodMapCount() override;                                  \
  _EXPR_OBJMETHOD_INFO* GetObjMethodMap() override;                     \
  int GetObjEventMapCount() override;                                   \
  _EXPR_OBJEVENT_INFO* GetObjEventMap() override;                       \
  const _EXPR_OBJPROP_INFO* GetDeclaredProp(int k) override;            \
  const _EXPR_OBJEVENT_INFO* GetDeclaredEvent(int k) override;          \
  static Qz_ObjPropTable& PropTable();                                  \
  static Qz_ObjMethodTable& MethodTable();                              \
  static Qz_ObjEventTable& EventTable();

#define QZ_IMPLEMENT_EXPR_TABLES(Class, props, methods, events)                                   \
  Qz_ObjPropTable& Class::PropTable() {                                                           \
    static Qz_ObjPropTable t(props, (int)(sizeof(props) / sizeof(props[0])), &SortObjPropMap);     \
    return t;                                                                                     \
  }                                                                                               \
  Qz_ObjMethodTable& Class::MethodTable() {                                                       \
    static Qz_ObjMethodTable t(methods, (int)(sizeof(methods) / sizeof(methods[0])), &SortObjMethodMap); \
    return t;                                                                                     \
  }                                                                                               \
  Qz_ObjEventTable& Class::EventTable() {                                                         \
    static Qz_ObjEventTable t(events, (int)(sizeof(events) / sizeof(events[0])), &SortObjEventMap); \
    return t;                                                                                     \
  }                                                                                               \
  int Class::GetObjPropMapCount() { return PropTable().GetCount(); }                             \
  _EXPR_OBJPROP_INFO* Class::GetObjPropertyMap() { return PropTable().GetMap(); }                 \
  int Class::GetObjMethodMapCount() { return MethodTable().GetCount(); }                         \
  _EXPR_OBJMETHOD_INFO* Class::GetObjMethodMap() { return MethodTable().GetMap(); }               \
  int Class::GetObjEventMapCount() { return EventTable().GetCount(); }                           \
  _EXPR_OBJEVENT_INFO* Class::GetObjEventMap() { return EventTable().GetMap(); }                  \
  const _EXPR_OBJPROP_INFO* Class::GetDeclaredProp(int k) { return PropTable().GetDeclared(k); } \
  const _EXPR_OBJEVENT_INFO* Class::GetDeclaredEvent(int k) { return EventTable().GetDeclared(k); }

// ---------------------------------------------------------------------------
// Qz_Object
// ---------------------------------------------------------------------------

// Object types.
enum : int {
  QZ_OBJ_AXCOMPONENT = 0x21000000,
  QZ_OBJ_COMPONENT = 0x20000000,
  QZ_OBJ_FORM = 0x20100000,
  QZ_OBJ_PROTOCOL = 0x10000000,
  QZ_OBJ_DATASET = 0x30000000,
  QZ_OBJ_DATAOBJECT = 0x31000000,
  QZ_OBJ_WEBSERVICE = 0x32000000
};

class QZSCRIPT_API Qz_Object {
 public:
  Qz_Object();
  virtual ~Qz_Object();
  virtual int IsValidComponent() { return 1; }
  virtual int GetObjType() { return 0; }

  // 1 for components, 0 for protocol adaptors and services.
  int32_t m_nComponentMark;
  int IsComponentObject() const { return m_nComponentMark != 0; }

  Qz_Container* GetContainer() const { return m_pContainer; }
  const Qz_WString& GetID() const { return m_strID; }
  virtual void SetID(const wchar_t* id) { m_strID.Set(id); }

  // The object's process-wide 32-bit handle (never 0), and the live object
  // of a handle (null once the object is gone).
  UINT GetHandle32() const { return m_nHandle32; }
  static Qz_Object* FromHandle32(UINT id);
  // The number of live objects with a handle.
  static int GetHandleCount();

 protected:
  Qz_Container* m_pContainer;
  Qz_WString m_strID;

 private:
  Qz_Object(const Qz_Object&) = delete;
  Qz_Object& operator=(const Qz_Object&) = delete;
  UINT m_nHandle32;
};

// ---------------------------------------------------------------------------
// Qz_ExprObject: the scripted object
// ---------------------------------------------------------------------------

class QZSCRIPT_API Qz_ExprObject : public Qz_Object {
 public:
  Qz_ExprObject();
  ~Qz_ExprObject() override;

  // The nine table operations. The map operations sort on their first
  // call; the find operations work through the object's own count and map.
  virtual int GetObjPropMapCount();
  virtual _EXPR_OBJPROP_INFO* GetObjPropertyMap();
  virtual const _EXPR_OBJPROP_INFO* FindObjPropInfo(const wchar_t* name);
  virtual int GetObjMethodMapCount();
  virtual _EXPR_OBJMETHOD_INFO* GetObjMethodMap();
  virtual const _EXPR_OBJMETHOD_INFO* FindObjMethodInfo(const wchar_t* name);
  virtual int GetObjEventMapCount();
  virtual _EXPR_OBJEVENT_INFO* GetObjEventMap();
  virtual const _EXPR_OBJEVENT_INFO* FindObjEventInfo(const wchar_t* name);
  // The rows in the order the class declares them (for writing).
  virtual const _EXPR_OBJPROP_INFO* GetDeclaredProp(int k);
  virtual const _EXPR_OBJEVENT_INFO* GetDeclaredEvent(int k);

  // 0, or QZ_ERR_UNKNOWN_NAME.
  virtual int GetProperty(const wchar_t* name, Qz_VariantList* args, Qz_Variant& out);
  // 0 applied, QZ_PROP_UNCHANGED when the value was equal, QZ_ERR_READONLY,
  // QZ_ERR_UNKNOWN_NAME, or the set routine's own failure.
  virtual int SetProperty(const wchar_t* name, Qz_VariantList* args, const Qz_Variant& v);
  // 0, QZ_ERR_ARGCOUNT, QZ_ERR_UNKNOWN_NAME, or the routine's failure.
  virtual int CallMethod(const wchar_t* name, Qz_VariantList* args, Qz_Variant& result);

  // Event bindings: the function bound to an event ("" when none).
  virtual Qz_WString GetEventFunction(const wchar_t* eventName);
  // 0, or QZ_ERR_UNKNOWN_NAME when the class has no such event. An empty
  // function removes the binding.
  virtual int SetEventFunction(const wchar_t* eventName, const wchar_t* function);
  // 0 handled, 1 no handler bound (and always in design), negative on
  // failure. The object itself goes first in the handler's arguments.
  virtual int FireEvent(int eventId, Qz_VariantList* args, Qz_Variant* result);
  // 0 in design, 1 at run time.
  virtual int IsRealMode() { return 0; }

  // The built-in function table.
  static const _EXPR_FUNC_INFO* GetIntFuncMap(int* count);

 protected:
  // Runs a bound handler; without a script service nothing runs (1).
  virtual int RunEventFunction(const Qz_WString& function, Qz_VariantList& args, Qz_Variant* result);
  // The bound functions, event name -> function, in binding order.
  Qz_NamedStrList m_events;
};

// ---------------------------------------------------------------------------
// Qz_ExprDataset: the scripted dataset
// ---------------------------------------------------------------------------

class QZSCRIPT_API Qz_ExprDataset : public Qz_ExprObject {
  QZ_DECLARE_EXPR_TABLES()
 public:
  Qz_ExprDataset();
  ~Qz_ExprDataset() override;
  int GetObjType() override { return QZ_OBJ_DATASET; }

  // The dataset the object shows: its own, or the one a view was made on.
  Qz_Dataset* GetDataset() { return m_pData; }
  int GetRowPos() const { return m_nRowPos; }
  // Answers 0, or QZ_ERR_INDEX for a row outside the dataset (-1 is allowed:
  // no current row).
  int SetRowPos(int row);
  // Tells the object that its rows were changed from outside (a
  // transaction's answer).
  void NotifyDataChanged() { OnDataChanged(); }

  // Properties.
  int get_Id(Qz_VariantList*, Qz_Variant& out);
  int set_Id(Qz_VariantList*, const Qz_Variant& v);
  int get_RowCount(Qz_VariantList*, Qz_Variant& out);
  int get_ColCount(Qz_VariantList*, Qz_Variant& out);
  int get_RowPosition(Qz_VariantList*, Qz_Variant& out);
  int set_RowPosition(Qz_VariantList*, const Qz_Variant& v);

  // Methods.
  int m_GetRowCount(Qz_VariantList* args, Qz_Variant& r);
  int m_GetColCount(Qz_VariantList* args, Qz_Variant& r);
  int m_GetColumn(Qz_VariantList* args, Qz_Variant& r);
  int m_SetColumn(Qz_VariantList* args, Qz_Variant& r);
  int m_AddRow(Qz_VariantList* args, Qz_Variant& r);
  int m_InsertRow(Qz_VariantList* args, Qz_Variant& r);
  int m_DeleteRow(Qz_VariantList* args, Qz_Variant& r);
  int m_ClearData(Qz_VariantList* args, Qz_Variant& r);
  int m_GetRowPos(Qz_VariantList* args, Qz_Variant& r);
  int m_SetRowPos(Qz_VariantList* args, Qz_Variant& r);
  int m_FindRow(Qz_VariantList* args, Qz_Variant& r);
  int m_Sum(Qz_VariantList* args, Qz_Variant& r);
  int m_Avg(Qz_VariantList* args, Qz_Variant& r);
  int m_Min(Qz_VariantList* args, Qz_Variant& r);
  int m_Max(Qz_VariantList* args, Qz_Variant& r);
  int m_Count(Qz_VariantList* args, Qz_Variant& r);

  // Aggregates a column over every row with a value (empty and null cells
  // are left out): kind 0 sum, 1 average, 2 minimum, 3 maximum. A whole
  // result that fits an integer is an integer, else a double; 0 when no row
  // has a value. Answers 0, or QZ_ERR_INDEX (out emptied) for an unknown
  // column.
  enum { AGG_SUM = 0, AGG_AVG = 1, AGG_MIN = 2, AGG_MAX = 3 };
  static int AggregateColumn(const Qz_Dataset& ds, const wchar_t* col, int kind, Qz_Variant& out);

 protected:
  // A view on a dataset that stays the caller's (it must outlive the view).
  explicit Qz_ExprDataset(Qz_Dataset* shown);
  // Called after the rows, a value or the row position changed (the row
  // position is kept inside).
  virtual void OnDataChanged() {}
  Qz_Dataset m_dataset;
  int m_nRowPos;
  Qz_Dataset* m_pData;  // &m_dataset, or the dataset of a view

 private:
  int Aggregate(Qz_VariantList* args, Qz_Variant& r, int kind);
};

// ---------------------------------------------------------------------------
// Qz_Script: a script's functions and includes
// ---------------------------------------------------------------------------

class QZSCRIPT_API Qz_ScriptFunc {
 public:
  Qz_ScriptFunc() : name(), params(), startLine(0), endLine(0) {}
  Qz_WString name;
  Qz_WStrList params;
  int startLine;  // 1-based line of "function"
  int endLine;    // the line of its closing brace (the last line when unclosed)
};

// The functions of a script in script order.
class QZSCRIPT_API Qz_ScriptFuncList {
 public:
  Qz_ScriptFuncList();
  ~Qz_ScriptFuncList();
  Qz_ScriptFuncList(const Qz_ScriptFuncList& other);
  Qz_ScriptFuncList& operator=(const Qz_ScriptFuncList& other);
  int Count() const { return m_items.Count(); }
  // Null outside the list.
  const Qz_ScriptFunc* GetItem(int i) const;
  // The first function of that name (case-sensitive), or -1.
  int Find(const wchar_t* name) const;
  int Add(const Qz_ScriptFunc& f);
  void Clear();

 private:
  Qz_PtrList m_items;  // Qz_ScriptFunc*
};

class QZSCRIPT_API Qz_Script {
 public:
  Qz_Script();
  ~Qz_Script();

  void Clear();
  void SetCodePage(UINT cp) { m_nCodePage = cp; }
  UINT GetCodePage() const { return m_nCodePage; }

  // Lists the functions ("function name(a, b) {" at any depth, outside
  // strings and comments) and the "#include" lines of the text. Tolerant:
  // text that is not valid script still gives what could be read; answers 0.
  // context is the application group or container the script belongs to;
  // it is kept for resolving includes.
  int Parse(const wchar_t* text, const wchar_t* scriptName = nullptr, void* context = nullptr);

  const Qz_WString& GetSource() const { return m_strSource; }
  // Sets the text and parses it again.
  void SetSource(const wchar_t* text) { Parse(text, m_strName, m_pContext); }
  const Qz_WString& GetName() const { return m_strName; }
  void* GetContext() const { return m_pContext; }

  const Qz_ScriptFuncList& GetFuncList() const { return m_funcs; }
  // The include texts as written ("group::file" or a path).
  const Qz_WStrList& GetIncludeList() const { return m_includes; }
  // Case-sensitive, as the language.
  int HasFunction(const wchar_t* name) const { return m_funcs.Find(name) >= 0; }

 private:
  Qz_Script(const Qz_Script&) = delete;
  Qz_Script& operator=(const Qz_Script&) = delete;
  Qz_WString m_strSource;
  Qz_WString m_strName;
  void* m_pContext;
  UINT m_nCodePage;
  Qz_ScriptFuncList m_funcs;
  Qz_WStrList m_includes;
};
