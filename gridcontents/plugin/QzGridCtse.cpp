// QzGridCtse320U: the contents editor of the grid component. Its service
// runs the editor's window on the contents; every Save has already handed
// the contents to the service when the window ends.
#include "QzGridCtseDlg.h"

#define GRIDCTSE_EXPORT extern "C" __declspec(dllexport)

namespace {

AFX_EXTENSION_MODULE g_gridModule = {};

// A grid keeps its formats as the children of its "Contents" element, so
// the designer hands over the formats alone. The editor works on a whole
// "contents" element; what it saves goes back in the form it came in.
Qz_WString AsContentsText(const Qz_WString& given, int& fragment)
{
  fragment = 0;
  if (given.IsEmpty()) return given;
  Qz_XmlDOM doc;
  if (doc.LoadXML(given) > 0 && doc.FindTagRecurs(L"contents")) return given;
  Qz_WString wrapped = L"<contents>";
  wrapped += given;
  wrapped += L"</contents>";
  Qz_XmlDOM trial;
  if (trial.LoadXML(wrapped) <= 0) return given;
  fragment = 1;
  return wrapped;
}

Qz_WString AsGivenText(const Qz_WString& contentsText, int fragment)
{
  if (!fragment) return contentsText;
  Qz_XmlDOM doc;
  const Qz_DOMElement* contents = doc.LoadXML(contentsText) > 0 ? doc.FindTagRecurs(L"contents") : nullptr;
  Qz_WString out;
  if (contents && contents->GetChildList()) contents->GetChildList()->Save(out, 1, 1, 0);
  return out.Trim();
}

class qzGridctse : public QzCeService {
 public:
  ~qzGridctse() override {}

  // 1 when the user saved at least once, else 2.
  int Run(CeRunParams* params) override
  {
    const Qz_WString given = m_strXml;
    int fragment = 0;
    SetXml(AsContentsText(given, fragment));
    qzGridCtseDlg dlg(GetParentWnd());
    dlg.SetService(this);
    if (params) dlg.SetRunParams(*params);
    if (!m_strXml.IsEmpty()) dlg.LoadContentsXml(m_strXml);
    const int saved = dlg.DoModal() == QZCE_RUN_SAVED;
    // Unsaved, the contents stay exactly as they were given.
    SetXml(saved ? AsGivenText(m_strXml, fragment) : given);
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
