// An adaptor module as servers and clients build them: a frame module whose
// object "LinkTcpAdaptor" is the TCP template.
#include <QzLinkwire.h>

extern "C" __declspec(dllexport) void* CreateFrameObject(const wchar_t* name)
{
  if (name && _wcsicmp(name, L"LinkTcpAdaptor") == 0) return static_cast<Qz_Service*>(new Qz_TemplateComAdaptTcp);
  return nullptr;
}

extern "C" __declspec(dllexport) void FreeFrameObject(void* obj)
{
  delete static_cast<Qz_Service*>(obj);
}

extern "C" __declspec(dllexport) int GetFrameObjectVersion(void) { return QZ_FRAME_OBJECT_VERSION; }
