// qzProbeCtse320U: the contents editor of the tests' "qzProbe" type. It
// shows nothing: its run writes what it was handed (the run block's words,
// the editor's window, list and component, the basic properties and the
// contents it got) as its contents and answers "saved"; "<Empty/>" it saves
// as empty contents.
#include <mfclayer.h>

#include "QzCeWrapper.h"
#include "QzNxdCompList.h"

#define PROBE_EXPORT extern "C" __declspec(dllexport)

namespace {

const wchar_t* Set(const void* p) { return p ? L"1" : L"0"; }

Qz_WString Basic(QzCeService& s, const wchar_t* name)
{
  const Qz_Variant* v = s.GetBasicProperty(name);
  return v ? v->ToString() : Qz_WString(L"none");
}

class ProbeCtse : public QzCeService {
 public:
  int Run(CeRunParams* params) override
  {
    // Contents "<Empty/>" are saved as nothing at all.
    if (GetXmlText() == L"<Empty/>") {
      SetXml(L"");
      return QZCE_RUN_SAVED;
    }
    CeRunParams none = {};
    const CeRunParams& p = params ? *params : none;
    Qz_WString text = L"<Probe Global=\"";
    text += Set(p.pGlobal);
    text += L"\" Group=\"";
    text += Set(p.pAppGroup);
    text += L"\" Form=\"";
    text += Set(p.pForm);
    text += L"\" Lookup=\"";
    text += p.pDatasetLookup == nullptr ? L"0" : p.pDatasetLookup == (void*)GetComponentList() ? L"list" : L"other";
    text += L"\" Item=\"";
    text += p.pCompItem ? p.pCompItem->Name : Qz_WString(L"none");
    text += L"\" Flag=\"";
    text += p.nRunFlag ? L"1" : L"0";
    text += L"\" Parent=\"";
    text += Set(GetParentWnd());
    text += L"\" Component=\"";
    text += Set(GetComponent());
    text += L"\" Charset=\"";
    text += Basic(*this, L"LocaleCharset");
    text += L"\" Fit=\"";
    text += Basic(*this, L"AutoFitGridWidth");
    text += Basic(*this, L"AutoFitGridHeight");
    text += L"\" Had=\"";
    text += GetXmlText();
    text += L"\"/>";
    SetXml(text);
    return QZCE_RUN_SAVED;
  }
};

}  // namespace

PROBE_EXPORT void* CreateFrameObject(const wchar_t* name)
{
  if (name && lstrcmpiW(name, QZCE_SERVICE_NAME) == 0) return static_cast<Qz_Service*>(new ProbeCtse);
  return nullptr;
}

PROBE_EXPORT void FreeFrameObject(void* obj) { delete static_cast<Qz_Service*>(obj); }

PROBE_EXPORT int GetFrameObjectVersion(void) { return QZCE_SERVICE_VERSION; }
