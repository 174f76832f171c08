// QzGridCtse320U: the contents editor of the grid component. Its service
// runs the editor's window on the contents; every Save has already handed
// the contents to the service when the window ends.
#include "QzGridCtseDlg.h"

#define GRIDCTSE_EXPORT extern "C" __declspec(dllexport)

namespace {

AFX_EXTENSION_MODULE g_gridModule = {};

// A form file may keep a grid's formats directly as the children of its
// "Contents" element, and the designer then hands over the formats alone:
// they are edited as one "contents" element. What the editor saves is
// always a "contents" element, the text the grid component reads.
Qz_WString AsContentsText(const Qz_WString& given)
{
  if (given.IsEmpty()) return given;
  Qz_XmlDOM doc;
  if (doc.LoadXML(given) > 0 && doc.FindTagRecurs(L"contents")) return given;
  Qz_WString wrapped = L"<contents>";
  wrapped += given;
  wrapped += L"</contents>";
  Qz_XmlDOM trial;
  return trial.LoadXML(wrapped) > 0 ? wrapped : given;
}

class qzGridctse : public QzCeService {
 public:
  ~qzGridctse() override {}

  // 1 when the user saved at least once, else 2.
  int Run(CeRunParams* params) override
  {
    const Qz_WString given = m_strXml;
    SetXml(AsContentsText(given));
    qzGridCtseDlg dlg(GetParentWnd());
    dlg.SetService(this);
    if (params) dlg.SetRunParams(*params);
    if (!m_strXml.IsEmpty()) dlg.LoadContentsXml(m_strXml);
    const int saved = dlg.DoModal() == QZCE_RUN_SAVED;
    // Unsaved, the contents stay exactly as they were given.
    if (!saved) SetXml(given);
    return saved ? QZCE_RUN_SAVED : QZCE_RUN_NOT_SAVED;
  }
};

}  // namespace

HINSTANCE GridCtseInstance() { return g_gridModule.hModule; }

GRIDCTSE_EXPORT void* CreateFrameObject(const wchar_t* name)
{
  if (name && ::lstrcmpiW(name, QZCE_SERVICE_NAME) == 0) return static_cast<Qz_Service*>(new (std::nothrow) qzGridctse);
  return nullptr;
}

GRIDCTSE_EXPORT void FreeFrameObject(void* object) { delete static_cast<Qz_Service*>(object); }

GRIDCTSE_EXPORT int GetFrameObjectVersion(void) { return QZCE_SERVICE_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_gridModule, instance)) return FALSE;
    new CDynLinkLibrary(g_gridModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_gridModule, TRUE);
  }
  return TRUE;
}
