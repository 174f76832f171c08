// QzSplitCtse320U: the contents editor of the split component. Its service
// runs the editor's dialog on the contents and keeps what the dialog holds
// when it ends.
#include "SplitCtseDlg.h"
#include "QzCeWrapper.h"

#define SPLITCTSE_EXPORT extern "C" __declspec(dllexport)

namespace {

AFX_EXTENSION_MODULE g_splitModule = {};

class qzSplitCtse : public QzCeService {
 public:
  int Run(CeRunParams* params) override
  {
    qzSplitCtseDlg dlg(GetParentWnd());
    // The list and the item must be set before DoModal, since OnInitDialog builds each loaded
    // row's component choices from them.
    dlg.SetComponentList(GetComponentList());
    dlg.SetComponentItem(params ? params->pCompItem : nullptr);
    if (!m_strXml.IsEmpty()) dlg.LoadContents(m_strXml);
    INT_PTR result = dlg.DoModal();
    // The working document is a member of the dialog object, so it can still be read after the
    // window is gone.
    SetXml(dlg.GetContentsXml());
    // Other results, such as -1 from a failed DoModal, are reported as not saved.
    return result == QZCE_RUN_SAVED ? QZCE_RUN_SAVED : QZCE_RUN_NOT_SAVED;
  }
};

}  // namespace

HINSTANCE SplitCtseInstance() { return g_splitModule.hModule; }

SPLITCTSE_EXPORT void* CreateFrameObject(const wchar_t* name)
{
  // The cast to Qz_Service comes before the conversion to void*, because FreeFrameObject casts
  // back to exactly that type.
  if (name && ::lstrcmpiW(name, QZCE_SERVICE_NAME) == 0) return static_cast<Qz_Service*>(new qzSplitCtse);
  return nullptr;
}

SPLITCTSE_EXPORT void FreeFrameObject(void* object) { delete static_cast<Qz_Service*>(object); }

SPLITCTSE_EXPORT int GetFrameObjectVersion(void) { return QZCE_SERVICE_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_splitModule, instance)) return FALSE;
    // Adds this module to MFC's resource search, which the dialog template and the button bitmap
    // rely on.
    new CDynLinkLibrary(g_splitModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_splitModule, TRUE);
  }
  return TRUE;
}
