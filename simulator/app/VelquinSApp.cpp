// VqSimulator320U.exe: runs a designed application in a frame of its own,
// started by the designer (Launch Project) or by the debugger link (-D).
#include <mfclayer.h>
#include <winsock2.h>

#include <qz/QzPlatformUtil.h>
#include <shlobj.h>

#include "CAboutDlg.h"
#include "MainFrm.h"
#include "QzParseCommand.h"
#include "SimulatorStartup.h"

namespace {

const wchar_t kKeyRoot[] = L"SOFTWARE\\AppDataLow\\SoftWare\\Orvantek\\velquin320U\\";

// A value under the runtime's key root joined with sub as text (a number as
// its decimal text); 1 when it was read.
int ReadAppValue(const std::wstring& sub, LPCWSTR name, std::wstring& out) {
  out.clear();
  HKEY key = nullptr;
  std::wstring path = kKeyRoot + sub;
  if (sub.empty()) path.pop_back();  // the root itself
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0, size = 0;
  int read = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> data(size + sizeof(wchar_t), 0);
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      if (type == REG_SZ || type == REG_EXPAND_SZ) out = (const wchar_t*)data.data();
      else if (type == REG_DWORD) out = std::to_wstring((int)*(const DWORD*)data.data());
      read = 1;
    }
  }
  RegCloseKey(key);
  return read;
}

// The switch text, else the identity's registry value, else the default.
std::wstring PlacementText(const std::wstring& given, const std::wstring& identity, LPCWSTR name, LPCWSTR def,
                           bool maxAllowed) {
  if (!given.empty()) return given;
  std::wstring value;
  if (!ReadAppValue(identity, name, value)) return def;
  if (maxAllowed && _wcsicmp(value.c_str(), L"MAX") == 0) return L"MAX";
  return std::to_wstring(_wtoi(value.c_str()));
}

SimulatorPlacement ComputeWindowPlacement(const QzParseCommand& c, const std::wstring& identity) {
  SimulatorPlacementInput in;
  in.wd = PlacementText(c.Wd, identity, L"Width", L"1024", true);
  in.ht = PlacementText(c.Ht, identity, L"Height", L"768", true);
  in.lf = PlacementText(c.Lf, identity, L"Left", L"-1", false);
  in.tp = PlacementText(c.Tp, identity, L"Top", L"-1", false);
  MONITORINFO mi = {sizeof mi};
  if (GetMonitorInfoW(MonitorFromWindow(GetParent(GetDesktopWindow()), MONITOR_DEFAULTTONEAREST), &mi)) {
    in.work = mi.rcWork;
    in.monitor = mi.rcMonitor;
  }
  GetCurrentClientAreaAdjust(1, 1, 1, &in.ax, &in.ay, nullptr);
  return SimulatorComputePlacement(in);
}

std::wstring FolderText(int csidl, const wchar_t* fallback) {
  std::wstring folder = Qz_GetSpacialFolderPath(csidl).GetString();
  if (folder.empty()) folder = fallback;
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

SimulatorFolders SpecialFolders(const std::wstring& component) {
  SimulatorFolders f;
  f.programFiles = FolderText(CSIDL_PROGRAM_FILES, L"c:\\Program Files\\");
  f.maker = FolderText(CSIDL_LOCAL_APPDATA, L"C:\\Windows\\Local Settings\\Application Data\\") + L"Orvantek\\";
  f.defaultFolder = f.maker + L"Velquin320U";
  f.windows = FolderText(CSIDL_WINDOWS, L"C:\\Windows\\");
  f.system = FolderText(CSIDL_SYSTEM, (f.windows + L"System32\\").c_str());
  f.component = component;
  f.userApp = Qz_GetUserApp().GetString();
  return f;
}

// The start image (when -G is empty) and the application's resource file.
void ReadResource(const std::wstring& identity, QzParseCommand& c, SimulatorSettings& settings) {
  if (c.G.empty()) ReadAppValue(identity, L"StartImage", c.G);
  std::wstring resource, component, settingsComponent, primary, fallback;
  if (!ReadAppValue(identity, L"Resource", resource) || resource.empty()) return;
  ReadAppValue(identity, L"ComponentPath", component);
  ReadAppValue(L"Settings", L"ComponentPath", settingsComponent);
  SimulatorResourcePaths(resource, component, settingsComponent, primary, fallback);
  SimulatorResourceData data;
  if (!SimulatorLoadResourceFile(primary, fallback, data)) return;
  settings.messages = data.messages;
  const SimulatorFolders folders = SpecialFolders(component.empty() ? settingsComponent : component);
  if (data.hasMainIcon) c.MainICon = SimulatorExpandPath(data.mainIcon, folders);
  if (data.hasSubIcon) c.SubICon = SimulatorExpandPath(data.subIcon, folders);
  settings.mainIcon = c.MainICon.c_str();
  settings.subIcon = c.SubICon.c_str();
}

// The options document built into the program (resource "XML" 140).
std::string EmbeddedOptions() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(140), L"XML");
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const char* bytes = loaded ? (const char*)LockResource(loaded) : nullptr;
  return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
}

// The text styles of nxd_options.xml in the SExecPath folder, else beside
// the program; a file that is not there is replaced by the built-in copy.
void LoadOptionsFonts(SimulatorSettings& settings) {
  std::wstring execPath;
  ReadAppValue(L"", L"SExecPath", execPath);
  wchar_t program[1024] = {};
  GetModuleFileNameW(nullptr, program, 1024);
  SimulatorLoadOptionsFonts(SimulatorOptionsPath(execPath, program), EmbeddedOptions(), settings.fonts);
}

}  // namespace

class CVelquinSApp : public CWinApp, public QzParseCommand {
 public:
  CVelquinSApp() : CWinApp(L"VqSimulator320U") {}
  BOOL InitInstance() override;
  int ExitInstance() override;
  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL Start();

  BOOL m_sockets = FALSE, m_com = FALSE;
  BOOL m_failed = FALSE;  // the start did not come to a running frame
};

BEGIN_MESSAGE_MAP(CVelquinSApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, &CVelquinSApp::OnAppAbout)
END_MESSAGE_MAP()

void CVelquinSApp::OnAppAbout() { SimulatorShowAbout(dynamic_cast<CMainFrame*>(m_pMainWnd)); }

// A start that ends before the frame runs ends the program with -1, so
// whoever started it does not read it as a run that ended normally.
BOOL CVelquinSApp::InitInstance() {
  if (Start()) return TRUE;
  m_failed = TRUE;
  return FALSE;
}

BOOL CVelquinSApp::Start() {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return FALSE;
  m_sockets = TRUE;
  AfxEnableControlContainer();
  if (FAILED(CoInitialize(nullptr))) return FALSE;
  m_com = TRUE;
  SetRegistryKey(L"Orvantek");
  SimulatorSettings settings;
  LoadOptionsFonts(settings);
  Parse(GetCommandLineW());
  if (LineTooLong()) {
    ::MessageBoxW(nullptr, L"The command line is longer than 519 characters.", L"ERROR", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  STARTUPINFOW si = {sizeof si};
  GetStartupInfoW(&si);
  if (!(si.dwFlags & STARTF_USESIZE)) si.dwXSize = si.dwYSize = 0;
  if (!(si.dwFlags & STARTF_USEPOSITION)) si.dwX = si.dwY = 0;
  SimulatorKey key = SimulatorSplitKey(K);
  K = key.key;
  const std::wstring identity = SimulatorIdentity(sk, K);

  settings.placement.x = si.dwX, settings.placement.y = si.dwY;
  settings.placement.cx = si.dwXSize, settings.placement.cy = si.dwYSize;
  if (!si.dwXSize && !si.dwYSize) settings.placement = ComputeWindowPlacement(*this, identity);
  ReadResource(identity, *this, settings);

  // The launching window hears of the start before the Start XML is looked for.
  SimulatorSendStarted(key.notify);
  std::wstring startXml = X;
  if (startXml.empty() && (!ReadAppValue(K, L"StartXML", startXml) || startXml.empty())) {
    ::MessageBoxW(::GetActiveWindow(), L"Failed to find StartXML Information!", L"ERROR", MB_OK);
    return FALSE;
  }
  settings.key = K.c_str();
  settings.startXml = startXml.c_str();
  settings.form = I.c_str();
  settings.component = C.c_str();
  settings.env = EV.c_str();
  settings.debug = D.c_str();
  settings.traceTarget = Q.c_str();
  settings.siteKey = sk.c_str();
  settings.startImage = G.c_str();
  CMainFrame* frame = new CMainFrame(settings);
  m_pMainWnd = frame;
  if (!frame->Start()) {
    m_pMainWnd = nullptr;
    return FALSE;
  }
  return TRUE;
}

int CVelquinSApp::ExitInstance() {
  m_pMainWnd = nullptr;
  int code = CWinApp::ExitInstance();
  if (m_failed) code = -1;
  if (m_com) CoUninitialize();
  if (m_sockets) WSACleanup();
  return code;
}

CVelquinSApp theApp;
