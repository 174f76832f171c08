// QzCeSvcWrapper: loads a contents editor by its component type and
// forwards the run to its service.
#include "QzCeWrapper.h"

namespace {

// Turns a component type into a module name, loads that module and passes calls on to the service
// it creates. Each forwarding method asks GetCeService afresh and falls back to a fixed answer on
// null, so calls made before a load or after FreeService are tolerated but have no effect.
const wchar_t kModuleSuffix[] = L"Ctse320U";

// Compares ASCII ranges instead of asking the locale, so accented letters fail along with dots,
// slashes, colons and blanks.
int IsTypeChar(wchar_t c)
{
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
         c == L'_';
}

}  // namespace

QzCeSvcWrapper::QzCeSvcWrapper() {}

QzCeSvcWrapper::~QzCeSvcWrapper() {}

QzCeService* QzCeSvcWrapper::GetCeService() const
{
  // The cast gives null both for no service and for an object of another class, so callers need a
  // single check.
  return dynamic_cast<QzCeService*>(GetService());
}

int QzCeSvcWrapper::Run(CeRunParams* params)
{
  QzCeService* s = GetCeService();
  return s ? s->Run(params) : QZCE_RUN_NOT_SAVED;
}

void QzCeSvcWrapper::SetParentWnd(CWnd* parent)
{
  if (QzCeService* s = GetCeService()) s->SetParentWnd(parent);
}

UINT QzCeSvcWrapper::GetCodePage()
{
  QzCeService* s = GetCeService();
  return s ? s->GetCodePage() : 0;
}

void QzCeSvcWrapper::SetCodePage(UINT codePage)
{
  if (QzCeService* s = GetCeService()) s->SetCodePage(codePage);
}

void QzCeSvcWrapper::SetComponentList(Qz_NxdCompList* list)
{
  if (QzCeService* s = GetCeService()) s->SetComponentList(list);
}

int QzCeSvcWrapper::GetXml(Qz_WString& xml)
{
  QzCeService* s = GetCeService();
  return s ? s->GetXml(xml) : 0;
}

int QzCeSvcWrapper::SetXml(const wchar_t* xml)
{
  QzCeService* s = GetCeService();
  return s ? s->SetXml(xml) : 0;
}

int QzCeSvcWrapper::SetBasicProperty(const wchar_t* name, const Qz_Variant& value, int overwrite)
{
  QzCeService* s = GetCeService();
  return s ? s->SetBasicProperty(name, value, overwrite) : 0;
}

const Qz_Variant* QzCeSvcWrapper::GetBasicProperty(const wchar_t* name)
{
  QzCeService* s = GetCeService();
  return s ? s->GetBasicProperty(name) : nullptr;
}

void QzCeSvcWrapper::SetComponent(Qz_Component* component)
{
  if (QzCeService* s = GetCeService()) s->SetComponent(component);
}

int QzCeSvcWrapper::GetModuleName(const wchar_t* componentType, Qz_WString& module)
{
  // Cleared first, so a refusal leaves no earlier name in a reused string.
  module = L"";
  if (!componentType || !*componentType) return 0;
  for (const wchar_t* p = componentType; *p; ++p)
    if (!IsTypeChar(*p)) return 0;
  module = componentType;
  module += kModuleSuffix;
  return 1;
}

int QzCeSvcWrapper::CreateEditorSvc(const wchar_t* componentType)
{
  // Comes before the type check, so even a refused type leaves the wrapper without its previous
  // editor.
  FreeService();
  Qz_WString module;
  if (!GetModuleName(componentType, module)) return QZ_FRAME_ERR_NOT_LOADED;
  Qz_WString folder = Qz_Module::GetProgramFolder();
  const wchar_t* name = module;
  int rc = CreateSvc(nullptr, (const wchar_t*)folder, name, name, QZCE_SERVICE_NAME,
                     (int)QZCE_SERVICE_VERSION, name, 0);
  if (rc != 0) return rc;
  // A module whose object is some other service would be driven through
  // fields it does not have.
  if (!GetCeService() || GetModule()->IsProcessImage()) {
    // CreateSvc has succeeded by now, so module and object are held and must be released before
    // reporting failure.
    FreeService();
    return QZ_FRAME_ERR_NO_OBJECT;
  }
  return 0;
}
