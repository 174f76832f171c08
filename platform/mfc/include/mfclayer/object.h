// CObject, run-time class records and dynamic creation.
#pragma once
#include "export.h"
#include <new>

// The record of one class. Identity is the record's address; there is no
// lookup by name, so two modules may have classes of the same name.
struct AFX_API CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (PASCAL* m_pfnCreateObject)();        // null: not creatable
  CRuntimeClass* (PASCAL* m_pfnGetBaseClass)();  // null for CObject

  CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
  // A new object of this class, or null when the class is not creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class AFX_API CObject {
 public:
  static CRuntimeClass* PASCAL GetThisClass();
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();

  // Objects live on the layer's heap, whichever module makes or frees them.
  // Out of memory, new answers null (memory error recorded) and throws nothing.
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return operator new(size); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* p) noexcept;
  static void operator delete(void*, void*) noexcept {}
  static void* operator new[](size_t size) noexcept;
  static void operator delete[](void* p) noexcept;

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const { return FALSE; }

  // Present for derived classes; they do nothing here.
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& dc) const;

  static const CRuntimeClass classCObject;

 protected:
  CObject() {}

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                          \
 public:                                                     \
  static const CRuntimeClass class##class_name;              \
  static CRuntimeClass* PASCAL GetThisClass();               \
  virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* PASCAL CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, create)                       \
  const CRuntimeClass class_name::class##class_name = {                                  \
      #class_name, (int)sizeof(class class_name), 0xFFFF, create,                        \
      &base_name::GetThisClass};                                                         \
  CRuntimeClass* PASCAL class_name::GetThisClass() {                                     \
    return const_cast<CRuntimeClass*>(&class_name::class##class_name);                   \
  }                                                                                      \
  CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                          \
  CObject* PASCAL class_name::CreateObject() { return new class_name; }     \
  AFX_IMPLEMENT_RUNTIMECLASS_(class_name, base_name, &class_name::CreateObject)

// For C++ types that are not CObjects: a checked down-cast through the
// run-time class (null when the object is not of that kind).
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
AFX_API CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* cls, CObject* object);
