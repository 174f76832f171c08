// Frame modules for the frame library's tests, one source built several
// times. What each build answers is chosen by its defines:
//   FRAME_COMPONENT   "PLATFORMCOMPONENT" is a component (mark 1), and the
//                     module also exports CreateComponentObject
//   FRAME_PROTOCOL    "PLATFORMCOMPONENT" is a protocol adaptor (mark 0);
//                     "TestService" is a service; a function table
//   FRAME_EDITOR      a contents editor: "ContentsEditor" is a service, and
//                     there is no "PLATFORMCOMPONENT"
//   FRAME_CRASH       the objects' constructors fault or throw
//   FRAME_VERSION=n   the version answered (1000 by default)
//   FRAME_NO_VERSION  GetFrameObjectVersion is left out
//   FRAME_NO_EXPORTS  no export at all
#include <windows.h>
#include <stdint.h>
#include <set>
#include <stdexcept>

#include "qz/QzFrameLib.h"
#include "frame_test_object.h"

#ifndef FRAME_VERSION
#define FRAME_VERSION 1000
#endif

#define FRAME_EXPORT extern "C" __declspec(dllexport)

namespace {

volatile LONG g_live = 0;

// The services handed out, so that FreeFrameObject deletes each object
// through the class it was made as.
CRITICAL_SECTION* ServiceLock()
{
  static CRITICAL_SECTION cs;
  static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  InitOnceExecuteOnce(&once, [](PINIT_ONCE, PVOID, PVOID*) -> BOOL {
    InitializeCriticalSection(&cs);
    return TRUE;
  }, nullptr, nullptr);
  return &cs;
}
std::set<void*>& Services()
{
  static std::set<void*> s;
  return s;
}
[[maybe_unused]] void* HandOutService(Qz_Service* s)
{
  EnterCriticalSection(ServiceLock());
  Services().insert(s);
  LeaveCriticalSection(ServiceLock());
  return s;
}
[[maybe_unused]] bool TakeBackService(void* p)
{
  EnterCriticalSection(ServiceLock());
  bool was = Services().erase(p) > 0;
  LeaveCriticalSection(ServiceLock());
  return was;
}

class TestObject : public FrameTestObject {
 public:
  explicit TestObject(int mark) { m_nComponentMark = mark; InterlockedIncrement(&g_live); }
  ~TestObject() override { InterlockedDecrement(&g_live); }
};

class TestService : public Qz_Service {
 public:
  TestService() { InterlockedIncrement(&g_live); }
  ~TestService() override { InterlockedDecrement(&g_live); }

 protected:
  // The provider's environment decides how the start goes.
  int InitService() override
  {
    Qz_Provider* p = GetProvider();
    if (!p) return 0;
    if (p->GetEnv(L"TEST_INIT").Compare(L"fail") == 0) return -1;
    if (p->GetEnv(L"TEST_INIT").Compare(L"crash") == 0) {
      volatile int* nowhere = nullptr;
      *nowhere = 1;
    }
    p->SetEnvStr(L"TEST_STARTED", GetName());
    return 0;
  }
  void FreeService() override
  {
    if (GetProvider()) GetProvider()->SetEnvStr(L"TEST_STOPPED", GetName());
  }
};

#ifdef FRAME_CRASH
class FaultingObject : public FrameTestObject {
 public:
  explicit FaultingObject(int how)
  {
    if (how == 0) {
      volatile int* nowhere = nullptr;
      m_nComponentMark = *nowhere;
    } else if (how == 1) {
      throw std::runtime_error("refused");
    } else {
      volatile int zero = 0;
      m_nComponentMark = 10 / zero;
    }
  }
};
#endif

[[maybe_unused]] int SameName(const wchar_t* a, const wchar_t* b) { return a && lstrcmpiW(a, b) == 0; }

}  // namespace

#ifndef FRAME_NO_EXPORTS

FRAME_EXPORT void* CreateFrameObject(const wchar_t* name)
{
#if defined(FRAME_COMPONENT)
  if (SameName(name, L"PLATFORMCOMPONENT")) return static_cast<FrameTestObject*>(new TestObject(1));
#elif defined(FRAME_PROTOCOL)
  if (SameName(name, L"PLATFORMCOMPONENT")) return static_cast<FrameTestObject*>(new TestObject(0));
  if (SameName(name, L"TestService")) return HandOutService(new TestService);
#elif defined(FRAME_EDITOR)
  if (SameName(name, L"ContentsEditor")) return HandOutService(new TestService);
#elif defined(FRAME_CRASH)
  if (SameName(name, L"PLATFORMCOMPONENT")) return new FaultingObject(0);
  if (SameName(name, L"Throwing")) return new FaultingObject(1);
  if (SameName(name, L"Dividing")) return new FaultingObject(2);
  if (SameName(name, L"TestService")) return HandOutService(new TestService);
#else
  if (SameName(name, L"PLATFORMCOMPONENT")) return static_cast<FrameTestObject*>(new TestObject(1));
#endif
  return nullptr;
}

// Every object of these modules has a virtual destructor at the same slot,
// so the object is deleted through whichever base it was handed out as.
FRAME_EXPORT void FreeFrameObject(void* obj)
{
  if (!obj) return;
#if defined(FRAME_PROTOCOL) || defined(FRAME_CRASH) || defined(FRAME_EDITOR)
  if (TakeBackService(obj)) {
    delete static_cast<Qz_Service*>(obj);
    return;
  }
#endif
  delete static_cast<FrameTestObject*>(obj);
}

#ifndef FRAME_NO_VERSION
FRAME_EXPORT int GetFrameObjectVersion(void) { return FRAME_VERSION; }
#endif

#ifdef FRAME_COMPONENT
FRAME_EXPORT void* CreateComponentObject(const wchar_t* className)
{
  if (SameName(className, L"qzButton")) return static_cast<FrameTestObject*>(new TestObject(1));
  return nullptr;
}
#endif

#ifdef FRAME_PROTOCOL
struct _EXPR_FUNC_INFO {
  const wchar_t* name;
  int32_t kind;
  const wchar_t* signature;
};
static const _EXPR_FUNC_INFO kFuncs[] = {
    {L"TestAdd", 0, L"TestAdd(a,b)"},
    {L"TestEcho", 0, L"TestEcho(text)"},
};
FRAME_EXPORT int GetFrameFuncMap(const _EXPR_FUNC_INFO** rows)
{
  if (rows) *rows = kFuncs;
  return 2;
}
#endif

// Objects of this module still alive.
FRAME_EXPORT int FrameTestLiveObjects(void) { return (int)g_live; }

#endif  // FRAME_NO_EXPORTS

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
