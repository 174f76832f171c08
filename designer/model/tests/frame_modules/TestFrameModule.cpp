// Frame modules for the daemon's and the protocol loader's tests, one
// source built several times. TEST_MODULE_KIND chooses what it is:
//   1  a protocol module: its platform object is no component
//   2  a visual component module: its platform object is a component
//   3  a frame module that makes no platform object
//   4  a plain DLL without the frame exports
//   5  a module whose entry point brings the process down
//   6  a module that faults on a thread of its own while it makes its
//      object: nobody handles the fault, so the crash report ends the process
#include <windows.h>

#include <qz/QzFrameObject.h>
#include <qz/QzScriptLib.h>

#define FRAME_EXPORT extern "C" __declspec(dllexport)

#if TEST_MODULE_KIND == 5
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The loader of these machines survives a fault in an entry point, so the
  // module ends the process the way a fault nobody handles would.
  if (reason == DLL_PROCESS_ATTACH) {
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    RaiseFailFastException(&record, nullptr, 0);
  }
  return TRUE;
}
#endif

#if TEST_MODULE_KIND != 4
namespace {

#if TEST_MODULE_KIND == 6
DWORD WINAPI FaultingThread(LPVOID) { return *static_cast<volatile DWORD*>(nullptr); }
#endif

class TestPlatformObject : public Qz_Object {
 public:
  TestPlatformObject() { m_nComponentMark = TEST_MODULE_KIND == 2 ? 1 : 0; }
};

}  // namespace

FRAME_EXPORT void* CreateFrameObject(const wchar_t* objectName) {
  if (TEST_MODULE_KIND == 3 || !objectName || lstrcmpiW(objectName, QZ_FRAME_PLATFORMCOMPONENT) != 0) return nullptr;
#if TEST_MODULE_KIND == 6
  if (HANDLE thread = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr)) {
    // The fault ends the process from the thread; writing the crash log
    // first can take long on a loaded machine, so the wait leaves it room.
    WaitForSingleObject(thread, 60000);
    CloseHandle(thread);
  }
  return nullptr;
#endif
  return new TestPlatformObject;
}
FRAME_EXPORT void FreeFrameObject(void* object) { delete static_cast<Qz_Object*>(object); }
FRAME_EXPORT int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
#else
FRAME_EXPORT int TestPlainExport(void) { return 4; }
#endif
