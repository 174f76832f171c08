// The default answers of the designer's services.
#include "NxdShellServices.h"

namespace {

// Answers the designer's service calls while no host has installed an object of its own.
// GetShellServices returns the installed object or, while g_services is null, the shared default.
// SetShellServices only stores the pointer, so a host must reset it before destroying its object.
// The default warning and status texts run through the virtual PrintMessage, so overriding that
// one method redirects them too.
NxdShellServices g_defaultServices;
NxdShellServices* g_services = nullptr;

}  // namespace

NxdShellServices::~NxdShellServices() {}

CString NxdShellServices::GetProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder(path, (int)n);
  int slash = folder.ReverseFind(L'\\');
  return slash >= 0 ? folder.Left(slash + 1) : CString(L".\\");
}

UINT NxdShellServices::GetDefaultCodePage() { return GetACP(); }
int NxdShellServices::IsMakeBak() { return 0; }
int NxdShellServices::IsUseScm() { return 0; }
int NxdShellServices::HasScmAdaptor() { return 0; }
int NxdShellServices::GetScmFileAttribute(LPCWSTR, int) { return -1; }

void NxdShellServices::PrintMessage(LPCWSTR text) {
  OutputDebugStringW(text);
  OutputDebugStringW(L"\n");
}

void NxdShellServices::ShowWarning(LPCWSTR text) { PrintMessage(text); }

// Without a status bar the text goes where the messages go, so a host that
// prints them still shows it.
void NxdShellServices::SetStatusText(LPCWSTR text) { PrintMessage(text ? text : L""); }
const Qz_XmlDOM* NxdShellServices::GetStartXmlTemplate() { return nullptr; }
void NxdShellServices::AddSplitProject(LPCWSTR) {}
BOOL NxdShellServices::GetApplicationGroups(std::vector<ProjectGroupItem*>&) { return FALSE; }

CString NxdProgramFile(LPCWSTR name) {
  CString path = GetShellServices()->GetProgramFolder();
  // An installed service may leave out the final backslash. An empty folder gets none, since
  // "\name" would point to the root of the drive.
  if (!path.IsEmpty() && path[path.GetLength() - 1] != L'\\') path += L'\\';
  return path + name;
}

NxdShellServices* GetShellServices() { return g_services ? g_services : &g_defaultServices; }

void SetShellServices(NxdShellServices* services) { g_services = services; }
