// QzGridCtse320U: the contents editor of the grid component. Its service
// runs the editor's window on the contents; every Save has already handed
// the contents to the service when the window ends.
#include "QzGridCtseDlg.h"

#define GRIDCTSE_EXPORT extern "C" __declspec(dllexport)

namespace {

AFX_EXTENSION_MODULE g_gridModule = {};

// A form file may keep a grid's formats directly as the children of its
// "Contents" element, and the designer then hands over the formats alone:
// they are edited as one "contents" element, and what is saved is handed
// back in the same form, the formats alone, so that the form file changes
// only where the user changed the formats.
Qz_WString AsContentsText(const Qz_WString& given, bool& wrapped)
{
  wrapped = false;
  if (given.IsEmpty()) return given;
  Qz_XmlDOM doc;
  if (doc.LoadXML(given) > 0 && doc.FindTagRecurs(L"contents")) return given;
  Qz_WString text = L"<contents>";
  text += given;
  text += L"</contents>";
  Qz_XmlDOM trial;
  if (trial.LoadXML(text) <= 0) return given;
  wrapped = true;
  return text;
}

// The children of the saved text's "contents" element; false when the text
// holds none.
bool FormatsAlone(const Qz_WString& saved, Qz_WString& formats)
{
  Qz_XmlDOM doc;
  if (doc.LoadXML(saved) <= 0) return false;
  const Qz_DOMElement* contents = doc.FindTagRecurs(L"contents");
  if (!contents) return false;
  formats.Empty();
  if (contents->GetChildList()) contents->GetChildList()->Save(formats, 0, 1);
  return true;
}

class qzGridctse : public QzCeService {
 public:
  ~qzGridctse() override {}

  // 1 when the user saved at least once, else 2.
  int Run(CeRunParams* params) override
  {
    const Qz_WString given = m_strXml;
    bool wrapped = false;
    SetXml(AsContentsText(given, wrapped));
    qzGridCtseDlg dlg(GetParentWnd());
    dlg.SetService(this);
    if (params) dlg.SetRunParams(*params);
    if (!m_strXml.IsEmpty()) dlg.LoadContentsXml(m_strXml);
    const int saved = dlg.DoModal() == QZCE_RUN_SAVED;
    // Unsaved, the contents stay exactly as they were given.
    if (!saved) SetXml(given);
    Qz_WString formats;
    if (saved && wrapped && FormatsAlone(m_strXml, formats)) SetXml(formats);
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
