// CObject and run-time class records.
#include "mfclayer/object.h"
#include "mfclayer/exceptions.h"
#include <stdlib.h>

// The root record has no create function, so CreateObject answers null for it.
const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* PASCAL CObject::GetThisClass() { return const_cast<CRuntimeClass*>(&classCObject); }
CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }
CObject::~CObject() {}

void* CObject::operator new(size_t size) noexcept {
  // A size of zero still asks for one byte, because malloc(0) may return null and would look like
  // a lack of memory.
  void* p = malloc(size ? size : 1);
  if (!p) AfxThrowMemoryException();
  return p;
}
void CObject::operator delete(void* p) noexcept { free(p); }
void* CObject::operator new[](size_t size) noexcept { return operator new(size); }
void CObject::operator delete[](void* p) noexcept { free(p); }

void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Compares the addresses of the records, not their names. A class counts as derived from itself,
// and a null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return FALSE;
  for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
    if (c == base) return TRUE;
  return FALSE;
}

// Answers the same pointer or null; a null object gives null without a class check.
CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* cls, CObject* object) {
  return object && object->IsKindOf(cls) ? object : nullptr;
}
