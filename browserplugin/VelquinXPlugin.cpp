/*
 * Runs one plug-in instance in a page: it takes over the window the browser gives, starts the
 * platform in it and passes the platform's callbacks to page scripts. Init binds the window,
 * StartPlatform gathers the settings and builds global and form, and DropForm undoes this for
 * Shut, the destructor and a recreating start. Started instances share a list and the global
 * manager, whose event handler moves to another instance when one leaves. Callbacks pack VARIANTs
 * for FirePageEvent, which frees them; answers return through by-reference arguments or through
 * members such as EventResult.
 */
#include "ScriptablePeer.h"
#include "PluginApp.h"
#include "PlatformDialog.h"
#include "QzAxDom.h"

#include <qz/QzResult.h>
#include <qz/QzFormWin32.h>
#include <shlwapi.h>

namespace {

const wchar_t* const kPluginSource = L".\\Qz_VelquinXplugin";
// The mode every start gives the platform global: run time (its real mode).
const int kRunTimeMode = 0;
// The window property that leads from a window back to its instance: Init sets it,
// PluginWindowProc reads it and Shut removes it.
const wchar_t* const kInstanceProp = L"VqPluginInstance";

// Keeps the trailing separator, so C:\Run\np.dll gives C:\Run\. A path without any separator gives
// an empty string.
std::wstring FolderOfModule() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(VqPluginModule(), path, MAX_PATH);
  std::wstring p(path);
  size_t cut = p.find_last_of(L'\\');
  if (cut == std::wstring::npos) cut = p.find_last_of(L'/');
  return cut == std::wstring::npos ? std::wstring() : p.substr(0, cut + 1);
}

void PrependModuleFolderToPath() {
  std::wstring folder = FolderOfModule();
  DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  std::wstring path(n ? n : 1, L'\0');
  if (n) GetEnvironmentVariableW(L"PATH", &path[0], n);
  // Cuts the string at its first null. The buffer counts the terminator, and with no PATH at all
  // it holds a single null, which empty() would not recognise as empty.
  path = path.c_str();
  // A folder already in PATH is not added again, so repeated starts do not make the variable
  // longer.
  if (folder.empty() || path.find(folder) != std::wstring::npos) return;
  std::wstring next = path.empty() ? folder : folder + L";" + path;
  if (!SetEnvironmentVariableW(L"PATH", next.c_str())) {
    wchar_t text[32];
    swprintf(text, 32, L"%d", (int)GetLastError());
    MessageBoxW(nullptr, text, L"PATH setting error", MB_OK);
  }
}

// GetFullPathNameW gives 0 on failure and the needed size when the buffer is too small; both cases
// come back as an empty string.
std::wstring FullPath(const std::wstring& p) {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = GetFullPathNameW(p.c_str(), MAX_PATH * 2, buf, nullptr);
  return n && n < MAX_PATH * 2 ? std::wstring(buf) : std::wstring();
}

VARIANT Var() {
  VARIANT v;
  VariantInit(&v);
  return v;
}
VARIANT Int(long n) {
  VARIANT v = Var();
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
VARIANT Bool(bool b) {
  VARIANT v = Var();
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
// Allocates a BSTR that the VARIANT owns. Passed to FirePageEvent it is freed there; used anywhere
// else it needs a VariantClear.
VARIANT Text(const wchar_t* t) {
  VARIANT v = Var();
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(t ? t : L"");
  return v;
}
VARIANT NullObject() {
  VARIANT v = Var();
  v.vt = VT_DISPATCH;
  v.pdispVal = nullptr;
  return v;
}
// By-reference arguments point into the caller's own variable, where the page's handler writes its
// answer. The variable must outlive the FirePageEvent call, which leaves these entries uncleared.
VARIANT Ref(VARIANT_BOOL* b) {
  VARIANT v = Var();
  v.vt = VT_BOOL | VT_BYREF;
  v.pboolVal = b;
  return v;
}
VARIANT Ref(LONG* n) {
  VARIANT v = Var();
  v.vt = VT_I4 | VT_BYREF;
  v.plVal = n;
  return v;
}
VARIANT Ref(BSTR* s) {
  VARIANT v = Var();
  v.vt = VT_BSTR | VT_BYREF;
  v.pbstrVal = s;
  return v;
}

}  // namespace

// Holds plain pointers and owns nothing: StartPlatform adds an instance and DropForm takes it out
// before it goes away.
std::vector<CVelquinXPlugin*>& VqStartedInstances() {
  static std::vector<CVelquinXPlugin*> list;
  return list;
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

CVelquinXPlugin::CVelquinXPlugin(NPP instance)
    : StatusText("VelquinX 3.2"),
      Retry(-1),
      TimeOut(-1),
      RunFlag(1),
      ManagerFlag(1),
      RealMode(1),
      KeepFormSize(1),
      FormFlag(1),
      Scroll(1),
      PendingStart(0),
      DialogHandled(0),
      MoveGuard(0),
      CtrlKeyTranslate(0),
      EventResult(0),
      UserFlag(1),
      CommBusy(0),
      MouseCapture(0),
      WindowHandle(nullptr),
      m_instance(instance),
      m_record(nullptr),
      m_initialised(0),
      m_peer(nullptr),
      m_window(nullptr),
      m_global(nullptr),
      m_form(nullptr) {
  m_locator.SetPlatformKind(L"WIN32");
  m_locator.SetVersion(L"3.2");
}

// Relative results count from the installation folder and not from the current directory, which
// StartPlatform changes. The final FullPath also folds any ".." parts, so InsideFolder compares
// the real locations.
std::wstring CVelquinXPlugin::AbsolutePath(const std::wstring& path) {
  m_locator.SetRuntimeFolder(VqExecFolder());
  std::wstring r = path;
  m_locator.ResolvePath(path, r);
  return FullPath(PathIsRelativeW(r.c_str()) ? m_locator.GetInstallFolder() + r : r);
}

// A folder the page names, as the full path that is used, when it lies
// inside the configured one; otherwise nothing. Relative names count from
// the installation folder, as the configured ones do.
std::wstring CVelquinXPlugin::InsideFolder(const std::wstring& path, const std::wstring& folder) {
  // Network paths are turned away twice: as the page wrote them, and again after resolving, since
  // a name may turn into one only then.
  if (path.empty() || folder.empty() || path.rfind(L"\\\\", 0) == 0) return std::wstring();
  std::wstring a = AbsolutePath(path), b = AbsolutePath(folder);
  if (a.empty() || b.empty() || a.rfind(L"\\\\", 0) == 0) return std::wstring();
  if (b.back() != L'\\') b += L'\\';
  if (a.back() != L'\\') a += L'\\';
  if (a.size() < b.size() || _wcsnicmp(a.c_str(), b.c_str(), b.size()) != 0) return std::wstring();
  return a;
}

// A script may still hold a reference to the peer, which then outlives this object; Detach
// therefore comes before the release. DropForm covers an instance that is deleted without Shut.
CVelquinXPlugin::~CVelquinXPlugin() {
  if (m_peer) {
    m_peer->Detach();
    m_peer->Release();
    m_peer = nullptr;
  }
  DropForm();
}

bool CVelquinXPlugin::Init(NPWindow* record) {
  if (!record || !record->window) return false;
  m_window = (HWND)record->window;
  // Each instance keeps the procedure of its own window, to put it back there.
  WNDPROC old = (WNDPROC)SetWindowLongPtrW(m_window, GWLP_WNDPROC, (LONG_PTR)PluginWindowProc);
  // A second Init on the same window gets PluginWindowProc back as the old procedure. Storing it
  // would make Shut put back the wrong one and lose the browser's own.
  if (old != PluginWindowProc) m_oldWindowProc = old;
  SetPropW(m_window, kInstanceProp, (HANDLE)this);
  CVelquinXApp::Get().PrepareOnce();
  m_record = record;
  m_initialised = 1;
  return true;
}

// Does nothing until a window is there and leaves the start pending. The flag is cleared before
// StartPlatform, so a call that comes in during the start does not begin another.
void CVelquinXPlugin::RunPendingStart() {
  if (!PendingStart || !m_window) return;
  PendingStart = 0;
  StartPlatform(0);
}

// The original procedure is put back and the property removed before the form goes, so messages
// during the teardown no longer reach this instance through PluginWindowProc.
void CVelquinXPlugin::Shut() {
  if (m_window && IsWindow(m_window)) {
    if (m_oldWindowProc) SetWindowLongPtrW(m_window, GWLP_WNDPROC, (LONG_PTR)m_oldWindowProc);
    m_oldWindowProc = nullptr;
    RemovePropW(m_window, kInstanceProp);
  }
  m_initialised = 0;
  DropForm();
  m_window = nullptr;
}

// The form leaves the global's lists and its windows go; every entry of
// the instance leaves the started list, and the last instance left in it
// becomes the manager's event handler.
void CVelquinXPlugin::DropForm() {
  std::vector<CVelquinXPlugin*>& list = VqStartedInstances();
  bool listed = false;
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == this) {
      list.erase(list.begin() + i);
      listed = true;
    }
  // A start that failed may leave a global without the instance being in the list, so either of
  // the two is reason enough to detach the event handlers.
  if (listed || m_global) {
    Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
    mng->SetRemoveEventHandler(this);
    if (m_global && m_global->GetEventHandler() == this) m_global->SetEventHandler(nullptr);
    if (!list.empty()) {
      mng->SetEventHandler(list.back());
      // The global's events pass to the other instance only if it works with this same global; the
      // manager's events pass to it in either case.
      if (m_global && list.back()->GetGlobal() == m_global) m_global->SetEventHandler(list.back());
    } else if (mng->GetEventHandler() == this) {
      mng->SetEventHandler(nullptr);
    }
  }
  if (!m_form) return;
  // The global's lists hold the form by pointer, so it must leave them before it is deleted below.
  if (m_global) {
    m_global->DeleteLoadContainer(m_form);
    m_global->UnRegisterChildContainer(m_form);
  }
  // With its handler gone, the form has no way to call this instance while Destroy runs.
  m_form->SetEventHandler(nullptr);
  m_form->Destroy();
  delete m_form;
  m_form = nullptr;
}

// The peer is made on the first call. One reference belongs to m_peer until the destructor, and
// each call adds one more that the caller must release. Gives null when memory runs out.
nsScriptablePeer* CVelquinXPlugin::GetScriptablePeer() {
  if (!m_peer) {
    m_peer = new (std::nothrow) nsScriptablePeer(this);
    if (!m_peer) return nullptr;
    m_peer->AddRef();
  }
  m_peer->AddRef();
  return m_peer;
}

LRESULT CALLBACK CVelquinXPlugin::PluginWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  CVelquinXPlugin* self = (CVelquinXPlugin*)GetPropW(w, kInstanceProp);
  if (msg == WM_PAINT) {
    if (self) {
      self->Paint(w);
    } else {
      // Even with no instance the paint must be begun and ended: this validates the region, and
      // Windows would otherwise send WM_PAINT again and again.
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
    }
    return 0;
  }
  // Skips the background erase where Paint or the form covers the area. The default erase stays
  // for an instance that keeps its form size and has no form yet.
  if (msg == WM_ERASEBKGND && self && (self->KeepFormSize == 0 || self->m_form)) return 0;
  return DefWindowProcW(w, msg, wp, lp);
}

// Without a form the whole window is white with the status text in the middle. With a form of
// fixed size, only the area the form leaves free is filled. With KeepFormSize at 0 nothing is
// drawn here, as OnMoveWindow stretches the form over the window.
void CVelquinXPlugin::Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT client;
  GetClientRect(w, &client);
  HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  HWND formWnd = m_form ? m_form->GetHandle() : nullptr;
  if (!m_form) {
    FillRect(dc, &client, white);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextA(dc, StatusText.c_str(), (int)StatusText.size(), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
  } else if (KeepFormSize == 1 && formWnd && IsWindow(formWnd)) {
    RECT fc, fw;
    GetClientRect(formWnd, &fc);
    GetWindowRect(formWnd, &fw);
    int width = fw.right - fw.left, height = fw.bottom - fw.top;
    if (fc.right > 0 && fc.bottom > 0 && width > 0 && height > 0) {
      // Taking the form to sit at the top left corner, the free area splits into two strips. A 500
      // by 400 form in an 800 by 600 window leaves 500 to 800 across and 0 to 400 down on the
      // right, and the full width from 400 to 600 below. A form as large as the window leaves
      // empty strips, which are skipped.
      RECT right = {width, 0, client.right, height};
      RECT below = {0, height, client.right, client.bottom};
      if (right.right > right.left && right.bottom > right.top) FillRect(dc, &right, white);
      if (below.right > below.left && below.bottom > below.top) FillRect(dc, &below, white);
    } else {
      FillRect(dc, &client, white);
    }
  }
  EndPaint(w, &ps);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

int CVelquinXPlugin::ReadSetting(const wchar_t* subKey, const wchar_t* name, Qz_Variant& value) {
  std::wstring key = std::wstring(VQ_SETTINGS_KEY) + L"\\" + subKey;
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
  DWORD type = 0, size = 0;
  int found = 0;
  if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // Registry strings need not end in a null; the extra zeroed character makes sure that the text
    // read below does.
    std::vector<BYTE> buf(size + sizeof(wchar_t), 0);
    if (RegQueryValueExW(k, name, nullptr, &type, buf.data(), &size) == ERROR_SUCCESS) {
      found = 1;
      if (type == REG_DWORD)
        value.SetInt(*(const int*)buf.data());
      else if (type == REG_SZ || type == REG_EXPAND_SZ)
        value.SetStr((const wchar_t*)buf.data());
      else
        found = 0;
    }
  }
  RegCloseKey(k);
  return found;
}

// A missing key or value gives an empty string, which the callers take as not set and answer with
// their next default.
std::wstring CVelquinXPlugin::SettingText(const wchar_t* subKey, const wchar_t* name) {
  Qz_Variant v;
  return ReadSetting(subKey, name, v) ? std::wstring(v.ToString().GetString()) : std::wstring();
}

// Names the application towards the platform and is also its registry sub key. Key "Sales" with
// sub key "Branch" gives "Branch_Sales"; without a sub key it is "Sales", and with an empty Key
// "Demo".
std::wstring CVelquinXPlugin::Identity() const {
  std::wstring key = VqWide(Key.empty() ? std::string("Demo") : Key);
  return DecodedSubKey.empty() ? key : DecodedSubKey + L"_" + key;
}

int CVelquinXPlugin::IsRealMode() const {
  // Before the first start has a global, the mode that start gives it.
  return m_global ? m_global->IsRealMode() : kRunTimeMode == 0;
}

std::wstring CVelquinXPlugin::GetCacheFolder() {
  std::wstring dir = SettingText(L"Settings", L"CacheDir");
  // The member keeps the configured folder as it is, possibly empty; the default and the DevCache
  // part go only into the returned path.
  CacheFolder = VqNarrow(dir.c_str());
  std::wstring answer = dir;
  if (answer.empty()) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring t(temp);
    if (!t.empty() && t.back() != L'\\') t += L'\\';
    answer = t + L"Orvantek\\Velquin320U\\Cache\\";
  }
  // Outside run time the cache gets a folder of its own below the normal one, so the two modes do
  // not share files. A separator is added first if the setting lacks it.
  if (!answer.empty() && !IsRealMode()) {
    if (answer.back() != L'/' && answer.back() != L'\\') answer += L'\\';
    answer += L"DevCache\\";
  }
  return answer;
}

// Can be called again: an existing global and form are reused and initialised anew, unless
// recreate is 1, which builds both from scratch. An instance joins the started list and takes over
// the events only after the global has started.
void CVelquinXPlugin::StartPlatform(int recreate) {
  PrependModuleFolderToPath();
  if (Key.empty()) Key = "Demo";
  std::wstring identity = Identity();
  const wchar_t* app = identity.c_str();
  Qz_PlatformGlobalMng* mng = GetPlatformGlobalMng();
  std::wstring settingsComponent = SettingText(L"Settings", L"ComponentPath");
  // The manager is shared by the instances, so the first start to find its path empty sets it and
  // later ones leave it alone.
  if (mng->GetComponentPath().IsEmpty()) mng->SetComponentPath(settingsComponent.c_str());

  // Folders a page names count only inside the folders of the settings:
  // a page chooses no other modules or scripts.
  std::wstring component = InsideFolder(VqWide(ComponentPath), settingsComponent);
  // The first folder that is not empty wins: the page's own, if it passed InsideFolder, then the
  // application's key, then the general settings, then a fixed default. The script folder follows
  // the same order but has no fixed default.
  if (component.empty()) component = SettingText(app, L"ComponentPath");
  if (component.empty()) component = settingsComponent;
  if (component.empty()) component = L"\\Windows";
  std::wstring settingsScript = SettingText(L"Settings", L"ScriptPath");
  std::wstring script = InsideFolder(VqWide(ScriptPath), settingsScript);
  if (script.empty()) script = SettingText(app, L"ScriptPath");
  if (script.empty()) script = settingsScript;
  std::wstring startXml = VqWide(StartXML);
  if (startXml.empty()) startXml = SettingText(app, L"StartXML");
  // A value of -1 means the page gave none. The application's key is read first, then the general
  // settings, and after that 1 retry and a timeout of 30 apply. A page that sets Retry to 5 keeps
  // 5 and the registry is not read for it.
  int retry = Retry, timeout = TimeOut;
  Qz_Variant v;
  if (retry == -1) retry = ReadSetting(app, L"Retry", v) || ReadSetting(L"Settings", L"Retry", v) ? v.ToInteger() : 1;
  if (timeout == -1)
    timeout = ReadSetting(app, L"TimeOut", v) || ReadSetting(L"Settings", L"TimeOut", v) ? v.ToInteger() : 30;

  m_locator.SetRuntimeFolder(VqExecFolder());
  std::wstring resolved = component;
  m_locator.ResolvePath(component, resolved);
  if (PathIsRelativeW(resolved.c_str())) resolved = m_locator.GetInstallFolder() + resolved;
  // This changes the current directory of the whole process, not just of this instance.
  SetCurrentDirectoryW(resolved.c_str());
  std::wstring cache = GetCacheFolder();

  if (recreate == 1 && m_global) {
    // The form must go while its global still exists, because DropForm uses m_global to take it
    // off the global's lists.
    DropForm();
    mng->DestroyPlatformGlobal(m_global);
    m_global = nullptr;
  }
  if (!m_global) m_global = mng->GetPlatformGlobal(startXml.c_str(), nullptr);
  std::wstring startUrl = VqWide(InitURL);
  if (!m_global ||
      m_global->Init(app, cache.c_str(), script.c_str(), resolved.c_str(), startUrl.c_str(), retry, timeout,
                     CVelquinXApp::Get().Layout().c_str(), CVelquinXApp::Get().ScreenWidth(),
                     CVelquinXApp::Get().ScreenHeight(), kRunTimeMode) != 0 ||
      m_global->LoadStartXml() != 0) {
    // The start ends here with a PlatformError event. The instance is not listed and no form is
    // made; a global that was obtained stays in m_global, and the next start uses it again.
    Qz_Result r;
    r.AddMsg(QZ_ERR_PLATFORM_START, kPluginSource, 1769, L"Initialize Platform Information");
    OnLoadError(L"initialize", startXml.c_str(), r);
    return;
  }
  // Without a start URL from the page, the one in the connect group counts. It is asked for only
  // after LoadStartXml has succeeded.
  if (startUrl.empty() && m_global->GetConnectGroup())
    startUrl = m_global->GetConnectGroup()->GetAttrStr(L"Initurl").GetString();

  if (!m_form) {
    RECT client = {};
    if (m_window) GetClientRect(m_window, &client);
    m_form = new Qz_VelquinForm(this);
    m_form->SetFormField(FormFlag);
    m_form->Init(m_global, nullptr);
    m_form->SetDesign(0);
    if (!FixID.empty()) m_form->set_ID(nullptr, Qz_Variant(VqWide(FixID).c_str()));
    if (!m_window)
      MessageBoxW(nullptr, L"velquinX window handle is null!!", L"VelquinX", MB_OK);
    else
      m_form->Create(m_window, client, 10, 0);
    m_global->RegisterChildContainer(m_form);
    m_global->AddLoadContainer(m_form);
  }
  m_form->SetEventHandler(this);
  m_form->SetURL(this, startUrl.c_str(), VqWide(InitArgument).c_str());
  // A failure here is reported but does not stop the start: the instance is still listed and
  // becomes the event handler.
  if (!m_global->IsReady() && m_global->GetCIMainInfo(this, m_form) != 0) {
    Qz_Result r;
    r.AddMsg(QZ_ERR_PLATFORM_START, kPluginSource, 1820, L"Initialize Platform Information");
    OnLoadError(L"GetCIMainInfo", startUrl.c_str(), r);
  }
  std::vector<CVelquinXPlugin*>& list = VqStartedInstances();
  // Keeps one entry per instance when the same instance starts again. Whichever instance started
  // last handles the events of both the global and the manager.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  m_global->SetEventHandler(this);
  mng->SetEventHandler(this);
  // Makes Paint run again, since the status text has to give way to the form.
  if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Page events
// ---------------------------------------------------------------------------

void CVelquinXPlugin::FirePageEvent(const wchar_t* name, std::vector<VARIANT>& args) {
  // Frees the arguments on every way out, also when there is no window or no browser to ask.
  // Callers must not clear them a second time. By-reference entries point to the caller's
  // variables and are left alone.
  struct Cleanup {
    std::vector<VARIANT>& a;
    ~Cleanup() {
      for (VARIANT& v : a)
        if (!(v.vt & VT_BYREF)) VariantClear(&v);
    }
  } cleanup{args};
  NPBrowserFuncs* browser = VqBrowser();
  if (!m_window || !IsWindow(m_window) || !browser || !browser->getvalue) return;
  nsISupports* element = nullptr;
  if (browser->getvalue(m_instance, NPNVDOMElement, &element) != NPERR_NO_ERROR || !element) return;
  vqIDomElement* dom = nullptr;
  wchar_t* id = nullptr;
  nsISupports* window = nullptr;
  vqIDomWindow* domWindow = nullptr;
  vqIScriptEventManager* manager = nullptr;
  nsISupports* handler = nullptr;
  // Each step needs the pointer from the one before, so the chain stops at the first failure:
  // element, its id attribute, the page's window, the script event manager, and the handler
  // registered for that id and event name. A page without such a handler simply gets no call. What
  // was obtained up to that point is released below.
  if (element->QueryInterface(kVqDomElementIID, (void**)&dom) == VQ_NS_OK && dom &&
      dom->GetAttribute(L"id", &id) == VQ_NS_OK && id && *id &&
      browser->getvalue(m_instance, NPNVDOMWindow, &window) == NPERR_NO_ERROR && window &&
      window->QueryInterface(kVqDomWindowIID, (void**)&domWindow) == VQ_NS_OK && domWindow &&
      domWindow->GetScriptEventManager(&manager) == VQ_NS_OK && manager &&
      manager->FindEventHandler(id, name, 0, &handler) == VQ_NS_OK && handler) {
    manager->InvokeEventHandler(handler, element, args.data(), (uint32_t)args.size());
  }
  // The id string was handed out by the browser and goes back through the browser's own memfree,
  // not through delete or free.
  if (id && browser->memfree) browser->memfree(id);
  if (handler) handler->Release();
  if (manager) manager->Release();
  if (domWindow) domWindow->Release();
  if (window) window->Release();
  if (dom) dom->Release();
  element->Release();
}

// Both answers start as yes, so a page without a handler agrees. The handler can refuse through
// its by-reference argument, or through EventResult if that is set to 0 during the event; one
// refusal is enough.
int CVelquinXPlugin::AskPage(const wchar_t* name) {
  EventResult = 1;
  VARIANT_BOOL goOn = VARIANT_TRUE;
  std::vector<VARIANT> args = {Ref(&goOn)};
  FirePageEvent(name, args);
  return EventResult != 0 && goOn != VARIANT_FALSE;
}

void CVelquinXPlugin::OnBeforeNavigate(const Qz_WString& t1, const Qz_WString& t2, const Qz_WString& t3) {
  std::vector<VARIANT> a = {Int(0), Text(t1), Text(t2), Text(t3)};
  FirePageEvent(L"BeforeNavigate", a);
}

void CVelquinXPlugin::OnItemLoaded(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {
  std::vector<VARIANT> a = {Int(0), Text(type), Text(id), Text(url)};
  FirePageEvent(L"LoadCompleted", a);
}

// Reacts to jobs of one type only, compared without regard to case. The form gets the focus before
// the page hears of it, so a handler may still move the focus elsewhere.
void CVelquinXPlugin::OnJobComplete(const Qz_WString& type, const Qz_WString& id, const Qz_WString& url) {
  if (_wcsicmp(type, L"OrvanForm") != 0) return;
  if (m_form && m_form->GetHandle()) SetFocus(m_form->GetHandle());
  std::vector<VARIANT> a = {Int(0), Text(type), Text(id), Text(url)};
  FirePageEvent(L"NavigateComplete", a);
}

// StartPlatform reports its own failures through here too. The page gets the result's code and its
// message text, while the first two parameters are not passed on.
void CVelquinXPlugin::OnLoadError(const Qz_WString&, const Qz_WString&, const Qz_Result& result) {
  Qz_WString text;
  Qz_MsgView::GetMsgStr(result, text, GetACP(), 2, L":");
  std::vector<VARIANT> a = {Var(), Int((long)result.GetCode()), Text(text)};
  FirePageEvent(L"PlatformError", a);
}

// State 1 alone means busy. When it ends, any restoreArrow other than 1 removes the cursor from
// the screen until something sets one again.
void CVelquinXPlugin::OnCommunication(int state, int restoreArrow) {
  std::vector<VARIANT> a = {Int(0), Bool(state == 1)};
  FirePageEvent(L"Communication", a);
  if (state == 1) {
    CommBusy = 1;
    SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
  } else {
    CommBusy = 0;
    SetCursor(restoreArrow == 1 ? LoadCursor(nullptr, IDC_ARROW) : nullptr);
  }
}

void CVelquinXPlugin::OnLock(int flag) {
  std::vector<VARIANT> a = {Int(0), Bool(flag != 0)};
  FirePageEvent(L"Lock", a);
}

// The page's answer is not read here; it can refuse a close in OnBeforeClose or OnClosing.
void CVelquinXPlugin::OnClose() {
  VARIANT_BOOL b = VARIANT_TRUE;
  std::vector<VARIANT> a = {Int(0), Ref(&b)};
  FirePageEvent(L"Close", a);
}

// Hands back 1 or 0, which Qz_VelquinForm::Close reads: 0 keeps the form open.
void CVelquinXPlugin::OnClosing(Qz_Variant* answer) {
  int goOn = AskPage(L"Closing");
  if (answer) answer->SetInt(goOn);
}

void CVelquinXPlugin::OnBeforeClose(Qz_Variant* answer) {
  int goOn = AskPage(L"BeforeClose");
  if (answer) answer->SetInt(goOn);
}

void CVelquinXPlugin::OnBeforeExitApplication(Qz_Variant* answer) {
  int goOn = AskPage(L"BeforeExitApplication");
  if (answer) answer->SetInt(goOn);
}

void CVelquinXPlugin::OnExitApplication() {
  // The cache manager is stopped before the page is told, so its handler runs after that.
  if (m_form && m_global) m_global->GetCacheMng()->Stop(nullptr, 1);
  std::vector<VARIANT> a;
  FirePageEvent(L"ExitApplication", a);
}

void CVelquinXPlugin::OnError(int code, const Qz_WString& text) {
  std::vector<VARIANT> a = {Var(), Int(code), Text(text)};
  FirePageEvent(L"PlatformError", a);
}

void CVelquinXPlugin::OnAddLog(const Qz_WString& text, int) {
  std::vector<VARIANT> a = {Int(0), Text(text)};
  FirePageEvent(L"AddLogView", a);
}

// MouseCapture records the last request, even if there was no form window to capture for; IsBusy
// reads it.
void CVelquinXPlugin::OnSetCapture(int flag) {
  if (flag == 1) {
    if (m_form && m_form->GetHandle()) SetCapture(m_form->GetHandle());
    MouseCapture = 1;
  } else {
    ReleaseCapture();
    MouseCapture = 0;
  }
}

void CVelquinXPlugin::OnShowStatusBar(int flag) {
  std::vector<VARIANT> a = {NullObject(), Bool(flag != 0)};
  FirePageEvent(L"ShowStatusBar", a);
}

void CVelquinXPlugin::OnShowTitleBar(int flag) {
  std::vector<VARIANT> a = {Int(0), Bool(flag != 0)};
  FirePageEvent(L"ShowTitleBar", a);
}

void CVelquinXPlugin::OnMoveWindow(int x, int y, int width, int height) {
  // A page that answers FormSize by resizing the plug-in may come back in here. The guard then
  // keeps the event from firing again, while the windows are still moved. NotifyMove also sees the
  // 2 and returns at once.
  if (MoveGuard == 0) {
    MoveGuard = 2;
    std::vector<VARIANT> a = {NullObject(), Int(width), Int(height)};
    FirePageEvent(L"FormSize", a);
    MoveGuard = 0;
  }
  if (m_window) {
    MoveWindow(m_window, x, y, width, height, TRUE);
    InvalidateRect(m_window, nullptr, TRUE);
  }
  // With KeepFormSize at 0 the form fills the plug-in window; otherwise it keeps its own size and
  // Paint fills what is left.
  if (KeepFormSize == 0 && m_form && m_form->GetHandle()) MoveWindow(m_form->GetHandle(), 0, 0, width, height, TRUE);
  if (m_form) m_form->InitWindowRect();
}

// A move the page reports while one is being told (or while the page
// hears of a new form size) is not told again.
int CVelquinXPlugin::NotifyMove() {
  if (!m_form || !m_window) return 0;
  if (MoveGuard != 0) return 1;
  RECT r;
  GetWindowRect(m_window, &r);
  MoveGuard = 1;
  // The form did not move inside its parent, so Windows sends it no WM_MOVE of its own. It gets
  // one here with the plug-in window's screen position, x in the low word and y in the high word.
  if (HWND form = m_form->GetHandle()) SendMessageW(form, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if (m_global) m_global->SetwindowRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  MoveGuard = 0;
  return 1;
}

namespace {
// The VARIANT holds the new object, and FirePageEvent's VariantClear releases it once the handler
// has returned.
VARIANT DomObject(const Qz_DOMElement* e) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = VqNewAxDom(e);
  return v;
}
}  // namespace

void CVelquinXPlugin::OnLoadMenu(Qz_DOMElement* menu, const Qz_WString&, const Qz_WString&, const Qz_WString&) {
  std::vector<VARIANT> a = {DomObject(menu)};
  FirePageEvent(L"LoadMenu", a);
}

void CVelquinXPlugin::OnFormMenu(Qz_DOMElement* menu) {
  std::vector<VARIANT> a = {DomObject(menu)};
  FirePageEvent(L"FormMenu", a);
}

void CVelquinXPlugin::OnMDIInfo(Qz_DOMElement* mdiInfo) {
  std::vector<VARIANT> a = {DomObject(mdiInfo)};
  FirePageEvent(L"MDIInfo", a);
}

void CVelquinXPlugin::OnDockInfo(Qz_DOMElement* dockBars) {
  std::vector<VARIANT> a = {DomObject(dockBars)};
  FirePageEvent(L"DockInfo", a);
}

void CVelquinXPlugin::OnUnloadMenu() {
  std::vector<VARIANT> a = {Int(0)};
  FirePageEvent(L"UnloadMenu", a);
}

// Adds two by-reference arguments, handled and result, behind those of the caller. Gives 0 when
// the page set handled and -1 when it did not; the result is copied into the request either way
// and is 0 if the page left it alone.
int CVelquinXPlugin::FireRequest(const wchar_t* name, std::vector<VARIANT>& args, Qz_WindowRequest* request) {
  DialogHandled = 0;
  VARIANT_BOOL handled = VARIANT_FALSE;
  LONG result = 0;
  args.push_back(Ref(&handled));
  args.push_back(Ref(&result));
  FirePageEvent(name, args);
  if (request) request->result.SetInt((int)result);
  return handled != VARIANT_FALSE ? 0 : -1;
}

namespace {
// Lets the page's handler store a value of its own choice of type, so the caller has to check vt
// and clear the VARIANT afterwards.
VARIANT RefVariant(VARIANT* v) {
  VARIANT r;
  VariantInit(&r);
  r.vt = VT_VARIANT | VT_BYREF;
  r.pvarVal = v;
  return r;
}
}  // namespace

// The page may show the dialog itself, saying so through the handled argument or DialogHandled.
// Otherwise a dialog on the stack runs here until it closes. The page's last two arguments are
// result, then handled; OnModelessDialog passes them the other way round.
void CVelquinXPlugin::OnModalDialog(Qz_DialogRequest* r) {
  DialogHandled = 0;
  VARIANT result;
  VariantInit(&result);
  VARIANT_BOOL handled = VARIANT_FALSE;
  std::vector<VARIANT> a = {Int(0), Text(r->url), Text(r->args), Text(r->options), Int(r->x), Int(r->y),
                            Int(r->width), Int(r->height), RefVariant(&result), Ref(&handled)};
  FirePageEvent(L"Dialog", a);
  if (handled != VARIANT_FALSE || DialogHandled) {
    // Only text and 32-bit integers are taken over; with other types the request's result stays as
    // it was.
    if (result.vt == VT_BSTR) r->result.SetStr(result.bstrVal);
    else if (result.vt == VT_I4) r->result.SetInt(result.lVal);
    // FirePageEvent does not clear what a by-reference argument points to, so the page's value
    // must be cleared here.
    VariantClear(&result);
    return;
  }
  VariantClear(&result);
  Qz_PlatformDialog dialog(this, *r, 1);
  HWND owner = m_window ? GetAncestor(m_window, GA_ROOT) : nullptr;
  if (!dialog.Create(owner)) return;
  r->result = dialog.RunModal();
}

int CVelquinXPlugin::OnModelessDialog(Qz_DialogRequest* r) {
  DialogHandled = 0;
  VARIANT_BOOL handled = VARIANT_FALSE;
  LONG result = 0;
  std::vector<VARIANT> a = {Int(0), Text(r->url), Text(r->args), Text(r->options), Int(r->x), Int(r->y),
                            Int(r->width), Int(r->height), Ref(&handled), Ref(&result)};
  FirePageEvent(L"Dialog", a);
  if (handled != VARIANT_FALSE || DialogHandled) {
    r->result.SetInt((int)result);
    return 0;
  }
  // Made on the heap because it outlives this call. If its window cannot be created it is deleted
  // here; otherwise the form lists it and closes it in OnDestroyComponent.
  Qz_PlatformDialog* dialog = new Qz_PlatformDialog(this, *r, 0);
  HWND owner = m_window ? GetAncestor(m_window, GA_ROOT) : nullptr;
  if (!dialog->Create(owner)) {
    delete dialog;
    return -1;
  }
  if (m_form) m_form->AddPopup(dialog);
  return 0;
}

int CVelquinXPlugin::OnNewWindow(Qz_WindowRequest* r) {
  std::vector<VARIANT> a = {Int(0), Text(r->id), Text(r->url), Text(r->args), Text(r->options),
                            Int(r->x), Int(r->y), Int(r->width), Int(r->height)};
  return FireRequest(L"NewWindow", a, r);
}

// Differs from OnNewWindow in the two extra texts between the arguments and the options, so the
// options come seventh here and fifth there.
int CVelquinXPlugin::OnNewWindowEx(Qz_WindowRequest* r) {
  std::vector<VARIANT> a = {Int(0), Text(r->id), Text(r->url), Text(r->args), Text(L""), Text(L""),
                            Text(r->options), Int(r->x), Int(r->y), Int(r->width), Int(r->height)};
  return FireRequest(L"NewWindowEx", a, r);
}

// The page receives the number as decimal text: 2 arrives as "2".
int CVelquinXPlugin::OnArrangeWindow(int kind) {
  wchar_t text[16];
  swprintf(text, 16, L"%d", kind);
  std::vector<VARIANT> a = {Int(0), Text(text)};
  FirePageEvent(L"ArrangeWindow", a);
  return 0;
}

void CVelquinXPlugin::OnEnableMenuItem(const Qz_WString& id, int flag) {
  std::vector<VARIANT> a = {Text(id), Bool(flag != 0)};
  FirePageEvent(L"EnableMenuItem", a);
}

// Gives 0 when the page has no handler or leaves the position alone.
int CVelquinXPlugin::OnGetPosition(const Qz_WString& name) {
  LONG position = 0;
  std::vector<VARIANT> a = {Text(name), Ref(&position)};
  FirePageEvent(L"GetPosition", a);
  return (int)position;
}

void CVelquinXPlugin::OnSetPosition(const Qz_WString& name, int value) {
  std::vector<VARIANT> a = {Text(name), Int(value)};
  FirePageEvent(L"SetPosition", a);
}

// The handler may put another string in place of the first one. FirePageEvent frees neither, so
// whatever title points to afterwards is freed here, once its text has been copied to the result.
void CVelquinXPlugin::OnGetTitle(Qz_Variant* result) {
  BSTR title = SysAllocString(L"");
  std::vector<VARIANT> a = {Ref(&title)};
  FirePageEvent(L"GetTitle", a);
  if (result) result->SetStr(title ? title : L"");
  SysFreeString(title);
}

void CVelquinXPlugin::OnSetTitle(const Qz_WString& text) {
  std::vector<VARIANT> a = {Text(text)};
  FirePageEvent(L"SetTitle", a);
}

int CVelquinXPlugin::OnSetWindowPosition(int x, int y, int width, int height) {
  std::vector<VARIANT> a = {Int(x), Int(y), Int(width), Int(height)};
  FirePageEvent(L"SetWindowPosition", a);
  return 1;
}

void CVelquinXPlugin::OnUserNotify(int code, const Qz_WString& text) {
  std::vector<VARIANT> a = {Int(code), Text(text)};
  FirePageEvent(L"UserNotify", a);
}

namespace {
std::wstring CutAlertText(const wchar_t* text) {
  std::wstring t(text ? text : L"");
  if (t.size() > 4096) t = t.substr(0, 4096) + L"...";
  return t;
}
}  // namespace

void CVelquinXPlugin::OnAlert(const Qz_WString& text) {
  // Remembered because the message box takes the focus. It is given back only to a window that
  // still exists and is visible and enabled.
  HWND focus = GetFocus();
  MessageBoxW(m_form ? m_form->GetHandle() : m_window, CutAlertText(text).c_str(), L"Velquin",
              MB_OK | MB_ICONINFORMATION);
  if (focus && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus)) SetFocus(focus);
}

// The result is 1 for OK and 0 for anything else. Unlike in OnAlert, the text is shown at full
// length.
void CVelquinXPlugin::OnConfirm(const Qz_WString& text, Qz_Variant* result) {
  HWND focus = GetFocus();
  int answer = MessageBoxW(m_form ? m_form->GetHandle() : m_window, text, L"Velquin", MB_OKCANCEL | MB_ICONINFORMATION);
  if (result) result->SetInt(answer == IDOK ? 1 : 0);
  if (focus && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus)) SetFocus(focus);
}

void CVelquinXPlugin::OnChangedGlobalInfo(const Qz_WString& t1, const Qz_WString& t2) {
  std::vector<VARIANT> a = {Text(t1), Text(t2)};
  FirePageEvent(L"ChangedGlobalInfo", a);
}

// Needs a global, bit 0 of its state and a mouse capture set through OnSetCapture, all at once: a
// state of 3 has the bit, a state of 2 does not.
int CVelquinXPlugin::IsBusy() const {
  return m_global && (m_global->GetState() & 1) && MouseCapture == 1;
}
