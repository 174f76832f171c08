// The application object: start-up, the start files and shut-down.
#include "NxdApp.h"

#include <qz/QzBaseLib.h>
#include <qz/QzFile.h>
#include <qz/QzXml.h>
#include <qzwqinfo/Registry.h>
#include <qzwqinfo/SplashWnd.h>
#include <mossglen/SciTE.h>
#include <shlobj.h>

#include "MainFrm.h"
#include "NxdCrashDialog.h"
#include "NxdFormDoc.h"
#include "NxdGlobalDoc.h"
#include "NxdScriptDoc.h"
#include "NxdUpdateIds.h"
#include "resource.h"

const UINT UWM_NXD = ::RegisterWindowMessageW(NXD_UWM_NXD_NAME);
const UINT UWM_NXD_END = ::RegisterWindowMessageW(NXD_UWM_NXD_END_NAME);
CMainFrame* g_pMainFrame = nullptr;
UINT g_nxdClipFormats[kClipFormatCount];

namespace {

const UINT kSplashBitmap = 7002;

std::wstring SysErrorText(DWORD error) { return std::wstring(QzSysErrorStr(error).GetString()); }

// The resource bytes of an HTML-type resource of the program.
bool ProgramResource(UINT id, const char*& data, DWORD& size) {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(id), RT_HTML);
  HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  data = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  size = found ? ::SizeofResource(instance, found) : 0;
  return data != nullptr;
}

std::wstring FolderOf(const std::wstring& path) {
  size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

// Whether the text parses as XML.
bool IsWellFormed(const std::string& bytes) {
  Qz_XmlDOM dom(65001);
  return dom.LoadXML(bytes.data(), static_cast<int>(bytes.size())) != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CNxd320App, CWinApp)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
  // Tools > Options.
  ON_COMMAND(ID_OPTIONS, &CNxd320App::OnToolsOptions)
  ON_COMMAND(ID_APP_ABOUT, &CNxd320App::OnAppAbout)
  ON_COMMAND(ID_PROJECT_MANAGER, &CNxd320App::OnProjectManager)
  ON_COMMAND(ID_DEVICE_MANAGER, &CNxd320App::OnDeviceManager)
  ON_COMMAND(32159, &CNxd320App::OnExportItemList)
  ON_UPDATE_COMMAND_UI(32159, &CNxd320App::OnUpdateExportItemList)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CNxd320App::OnOpenRecentProjectFile)
END_MESSAGE_MAP()

BOOL CNxd320App::OnOpenRecentProjectFile(UINT id) {
  const int index = (int)(id - ID_FILE_MRU_FIRST);
  CString path = GetRecentFile(index);
  if (path.IsEmpty()) return FALSE;
  auto* frame = DYNAMIC_DOWNCAST(CMainFrame, m_pMainWnd);
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    // Only a file that is gone leaves the list; one out of reach for now
    // (a network drive, no access) stays on it.
    const DWORD error = ::GetLastError();
    const BOOL gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (gone) m_pRecentFileList->Remove(index);
    CString text;
    if (gone) text.Format(L"The file %s cannot be found. It was taken off the recent-file list.", (LPCWSTR)path);
    else text.Format(L"The file %s cannot be reached - %s.", (LPCWSTR)path, QzSysErrorStr(error).GetString());
    ::MessageBoxW(frame ? frame->m_hWnd : nullptr, text, L"Nxd320", MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  if (frame && !frame->GetFiles().OpenProjectFile(path)) {
    CString text;
    text.Format(L"The file %s is not a form or script of the open project. Open its project first.", (LPCWSTR)path);
    ::MessageBoxW(frame->m_hWnd, text, L"Nxd320", MB_OK | MB_ICONINFORMATION);
  }
  return TRUE;
}

namespace {

CString FullPathOf(LPCWSTR path) {
  wchar_t full[MAX_PATH * 2] = {};
  const DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  return n > 0 && n < MAX_PATH * 2 ? CString(full) : CString(path);
}

}  // namespace

void CNxd320App::RenameRecentFile(LPCWSTR oldPath, LPCWSTR newPath) {
  if (!m_pRecentFileList || !oldPath || !*oldPath || !newPath || !*newPath) return;
  const CString from = FullPathOf(oldPath), to = FullPathOf(newPath);
  CRecentFileList& list = *m_pRecentFileList;
  int at = -1;
  for (int i = 0; i < list.GetSize() && at < 0; ++i)
    if (!list[i].IsEmpty() && list[i].CompareNoCase(from) == 0) at = i;
  if (at < 0) return;
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    if (i == at || list[i].CompareNoCase(to) != 0) continue;
    list.Remove(i);
    if (i < at) --at;
  }
  list[at] = to;
  list.WriteList();
}

CNxd320App::CNxd320App() : CWinApp(L"Nxd320U") {
  m_options.focustrace = 1;
  m_options.toolbarstatus = 3;
}

CNxd320App::~CNxd320App() { CloseSplash(); }

CString CNxd320App::ProductText() const {
  CString product;
  product.LoadString(IDR_MAINFRAME);
  return product + L" Unicode";
}

BOOL CNxd320App::InitInstance() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  AfxEnableControlContainer();

  // CALL POINT (crash report): the application becomes the receiver of the
  // crash handler's reports.
  InstallCrashReceiver();

  // CALL POINT (module-reading daemon): "-daemon" on the command line runs
  // the daemon instead of the designer; no start file is read then.
  BOOL ran = FALSE;
  BOOL daemonResult = RunDaemonIfAsked(ran);
  if (ran) return daemonResult;

  ShowSplashText(L"initialize Nxd Application ...");
  SetRegistryKey(L"AppDataLow\\Software\\Orvantek\\");
  free((void*)m_pszProfileName);
  m_pszProfileName = _wcsdup(L"Nxd320U\\BarSetting");
  ShowSplashText(L"load profile settings ...");
  LoadStdProfileSettings(16);
  if (!LoadStartupSettings()) {
    // The output bar does not exist yet: what stopped the start-up is shown in a box.
    CloseSplash();
    ::MessageBoxW(nullptr, m_startWarnings.c_str(), ProductText(), MB_OK | MB_ICONERROR);
    m_exitCode = 1;
    return FALSE;
  }

  // CALL POINT (protocol modules): the protocol modules are loaded once the
  // options (their adaptor list) are read.
  LoadProtocolModules();

  // CALL POINT (update check): Yes to the offered update starts the updater
  // and ends the start-up; then the web-service list is read and the
  // user-icon file is made when it is missing.
  if (RunStartupUpdateCheck()) {
    CloseSplash();
    return FALSE;
  }
  LoadWebServiceList();
  std::wstring userIcons = m_programFolder + L"\\nxd_user_icon.xml";
  if (::GetFileAttributesW(userIcons.c_str()) == INVALID_FILE_ATTRIBUTES) CreateUserIconFile(userIcons.c_str());

  ShowSplashText(L"register the document templates ...");
  CSciTE::RegisterClasses();
  // The form template: a form item opens in its document, child frame and form view.
  NxdRegisterFormTemplate(this, IDR_NXDTYPE);
  // The script template: a script item opens in its document, child frame and
  // script view, styled from the options' editor rows.
  NxdRegisterScriptTemplate(this, IDR_SCRIPTTYPE);
  // The Global template: the project's Global document, with the form
  // windows' menu.
  if (auto* global = static_cast<CMultiDocTemplate*>(NxdRegisterGlobalTemplate(this, IDR_GLOBALTYPE)))
    if (!global->m_hMenuShared) global->m_hMenuShared = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_NXDTYPE));
  NxdSetEditorOptions(&m_options);
  if (!CreateMainFrame()) return FALSE;
  InstallShellServices(TRUE);
  CloseSplash();
  // What the options and start files left to say, now that the output bar exists.
  if (!m_startWarnings.empty()) PrintMessage(L"%s", m_startWarnings.c_str());
  // The crash report's fault test switch ("-faulttest").
  RunFaultTestIfAsked(m_lpCmdLine);
  return TRUE;
}

BOOL CNxd320App::CreateMainFrame() {
  auto* frame = new CMainFrame;
  g_pMainFrame = frame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    delete frame;
    g_pMainFrame = nullptr;
    return FALSE;
  }
  m_pMainWnd = frame;
  frame->ShowMainWindow(m_nCmdShow);
  frame->UpdateWindow();
  frame->CreateMainBars();
  frame->ShowLayoutToolbox();
  frame->CloseUncreatedPanes();
  UpdateInsertIndicator();
  return TRUE;
}

int CNxd320App::ExitInstance() {
  InstallShellServices(FALSE);
  CloseSplash();
  m_treeImages.DeleteImageList();
  int code = CWinApp::ExitInstance();
  return m_exitCode ? m_exitCode : code;
}

BOOL CNxd320App::LoadStartupSettings() {
  ShowSplashText(L"parse command line ...");
  m_place = NxdOptionsPlace::Current();
  m_programFolder = m_place.programFolder;

  CRegistry settings;
  std::wstring key = std::wstring(L"Software\\AppDataLow\\Software\\Orvantek\\") + L"Velquin320U" + L"\\Settings";
  if (settings.OpenKey(CRegistry::currentUser, key.c_str())) {
    CString value;
    settings.GetValue(L"ComponentPath", value);
    m_componentFolder = (LPCWSTR)value;
    settings.GetValue(L"ScriptPath", value);
    m_scriptFolder = (LPCWSTR)value;
    settings.GetValue(L"CacheDir", value);
    m_cacheFolder = (LPCWSTR)value;
    settings.CloseKey();
  }
  CRegistry cvs;
  if (cvs.OpenKey(CRegistry::currentUser, kNxdCvsSettingKey)) {
    CString value;
    cvs.GetValue(L"ExePath", value);
    m_cvsExePath = (LPCWSTR)value;
  }
  m_projectComponentFolder.clear();
  if (m_componentFolder.empty()) m_componentFolder = m_programFolder;
  if (m_scriptFolder.empty()) {
    m_scriptFolder = m_programFolder + L"\\script";
    ::SHCreateDirectoryExW(nullptr, m_scriptFolder.c_str(), nullptr);
  }
  if (m_cacheFolder.empty()) {
    m_cacheFolder = m_programFolder + L"\\temp\\cache";
    ::SHCreateDirectoryExW(nullptr, m_cacheFolder.c_str(), nullptr);
  }

  static const wchar_t* const kClipNames[kClipFormatCount] = {
      L"_Nxd_Copy_Clip_Comp_", L"_Nxd_Copy_Clip_Dataset_", L"_Nxd_Copy_Clip_Const_", L"_Nxd_Copy_Clip_Column_",
      L"_Nxd_Copy_Clip_Row_", L"_Nxd_Copy_Clip_DataObject_", L"_Nxd_Copy_Clip_WebSvcObject_"};
  for (int i = 0; i < kClipFormatCount; ++i) g_nxdClipFormats[i] = ::RegisterClipboardFormatW(kClipNames[i]);

  // The options: the built-in copy is the program's resource 192.
  NxdOptions presets = NxdOptions::Presets(m_place);
  presets.focustrace = m_options.focustrace;
  presets.toolbarstatus = m_options.toolbarstatus;
  m_options = presets;
  const char* builtIn = nullptr;
  DWORD builtInSize = 0;
  std::string builtInText;
  if (ProgramResource(IDR_HTML_OPTIONS, builtIn, builtInSize)) builtInText.assign(builtIn, builtInSize);
  std::wstring warnings;
  LoadOptionsFile(m_place, m_options, warnings, builtInText.empty() ? nullptr : builtInText.c_str());
  m_options.cvsExePath = m_cvsExePath;
  m_startWarnings = warnings;

  if (!(LoadCiMainFile() && LoadDeviceFile() && EnsureFormTemplateFile())) return FALSE;
  BuildImageLists();
  return TRUE;
}

BOOL CNxd320App::LoadTemplateFile(const std::wstring& path, UINT resourceId, std::string& bytes) {
  bytes.clear();
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ::SHCreateDirectoryExW(nullptr, FolderOf(path).c_str(), nullptr);
    const char* data = nullptr;
    DWORD size = 0;
    if (!ProgramResource(resourceId, data, size)) {
      NoteStartupFailure(L"Fail to read file " + path + L": " + SysErrorText(::GetLastError()));
      return FALSE;
    }
    Qz_Buffer copy(data, static_cast<int>(size));
    if (Qz_File::WriteFile(path.c_str(), copy) < 0) {
      NoteStartupFailure(L"Fail to read file " + path + L": " + SysErrorText(::GetLastError()));
      return FALSE;
    }
  }
  Qz_Buffer read;
  if (Qz_File::ReadFile(path.c_str(), read) < 0) {
    NoteStartupFailure(L"Fail to read file " + path + L": " +
                       std::wstring(Qz_WString(read.GetData(), read.GetLength(), CP_ACP).GetString()));
    return FALSE;
  }
  bytes.assign(read.GetData() ? read.GetData() : "", read.GetLength());
  return TRUE;
}

BOOL CNxd320App::LoadXmlStartFile(const wchar_t* name, UINT resourceId, std::string& bytes) {
  std::wstring path = m_programFolder + L"\\" + name;
  if (!LoadTemplateFile(path, resourceId, bytes)) return FALSE;
  if (IsWellFormed(bytes)) return TRUE;
  NoteStartupFailure(L"[83BF0534] Invalid XML. [" + path + L"]");
  return FALSE;
}

BOOL CNxd320App::LoadCiMainFile() {
  Qz_File::Delete((m_programFolder + L"\\nxd_ci_main.xml").c_str());
  return LoadXmlStartFile(L"nxd_ci_main.xml", IDR_HTML_CIMAIN, m_ciMainXml);
}

BOOL CNxd320App::LoadDeviceFile() { return LoadXmlStartFile(L"nxd_device.xml", IDR_HTML_DEVICE, m_deviceXml); }

BOOL CNxd320App::EnsureFormTemplateFile() {
  return LoadTemplateFile(m_programFolder + L"\\nxd_form.xml", IDR_HTML_FORM, m_formXml);
}

void CNxd320App::NoteStartupFailure(const std::wstring& line) { m_startWarnings += line + L"\n"; }

BOOL CNxd320App::SaveOptions() {
  std::wstring error;
  if (SaveOptionsFile(m_place, m_options, &error)) return TRUE;
  PrintMessage(L"%s", error.c_str());
  return FALSE;
}

void CNxd320App::ShowSplashText(LPCWSTR text) {
  if (!m_pSplash) {
    m_pSplash = new QzSplashWnd;
    if (!m_pSplash->Create(nullptr, kSplashBitmap)) {
      delete m_pSplash;
      m_pSplash = nullptr;
      return;
    }
  }
  m_pSplash->SetStatusText(text);
}

void CNxd320App::CloseSplash() {
  if (!m_pSplash) return;
  m_pSplash->DestroyWindow();
  delete m_pSplash;
  m_pSplash = nullptr;
}
