// A form on a design page in a frame window of its own: the form file given
// on the command line (default: the test fixture's main form) is loaded
// with the project whose Start XML lies beside it or one folder up.
//   nxd_formpage_demo.exe [FORM] [/components DIR] [/close MS] [/shot FILE]
//     FORM             the form file (.xml)
//     /components DIR  the component folder (default: tests\testcomp of the
//                      program folder when it exists, else the program folder)
//     /close MS        closes the window after MS milliseconds
//     /shot FILE       writes a PNG of the window to FILE just before closing
#include "NxdPageHost.h"

#include "NxdProject.h"
#include "NxdProjectItems.h"
#include "QzRegCompList.h"

#include <VqTestSupport.h>
#include <qz/QzFile.h>
#include <qz/QzProject.h>

namespace {

const UINT_PTR kCloseTimer = 1;

// The result keeps its trailing backslash, so callers append a relative name straight to it.
CString ProgramFolder()
{
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString p(path);
  return p.Left(p.ReverseFind(L'\\') + 1);
}

// True for a folder as well as a file, which the check for the component folder in InitInstance
// relies on.
bool FileExists(LPCWSTR path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Keeps the trailing backslash: "C:\p\forms\main.xml" gives "C:\p\forms\". A path without a
// backslash gives an empty string, as ReverseFind returns -1.
CString FolderOf(const CString& path) { return path.Left(path.ReverseFind(L'\\') + 1); }

// The project global of the demo: the Start XML's component registration.
class DemoGlobal : public Qz_PlatformGlobal {
 public:
  bool Load(LPCWSTR startXml)
  {
    Qz_Buffer bytes;
    // An empty file counts as a failure too, since a read of 0 bytes is refused.
    if (Qz_File::ReadFile(startXml, bytes) <= 0 || !doc.LoadXML(bytes)) return false;
    Qz_DOMElement* root = doc.GetRootList().FindTagRecurs(L"ConnectGroup");
    if (!root) return false;
    SetContainer(root->GetChildElement(L"Container"));
    SetActiveX(root->GetChildElement(L"ActiveX"));
    return true;
  }
  // Errors go to the debugger's output, so none of them stops the demo with a message box.
  void OnSystemError(Qz_Result& r) override
  {
    Qz_WString text;
    r.GetMessageStr(text);
    ::OutputDebugStringW(text);
  }
  // A member because it is needed after Load: InitInstance fills the component registry from the
  // same parsed document.
  Qz_XmlDOM doc;
};

class CFormPageFrame : public CWnd {
 public:
  CFormPageFrame(NxdPageHost& host, ProjectFormItem& item, UINT closeMs, const CString& shot)
      : m_host(host), m_item(item), m_closeMs(closeMs), m_shot(shot) {}

  // Makes the window first, then the page as its child, and loads the design last. The host and
  // the form item are given to the page before its Create.
  BOOL Make(LPCWSTR title)
  {
    if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)), title,
                  WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 900, 640, nullptr, nullptr))
      return FALSE;
    m_host.page = &m_page;
    m_page.SetOwnerView(&m_host);
    m_page.SetFormItem(&m_item);
    if (!m_page.Create(this)) return FALSE;
    // The WM_SIZE sent while the frame was being created found no page window, so the page is
    // sized here.
    Layout();
    m_page.LoadDesign(1);
    m_page.MarkSaved();
    // With 0 no timer is set and the window stays until the user closes it.
    if (m_closeMs) SetTimer(kCloseTimer, m_closeMs, nullptr);
    return TRUE;
  }

 protected:
  void Layout()
  {
    CRect rc;
    GetClientRect(&rc);
    if (m_page.GetSafeHwnd()) m_page.MoveWindow(0, 0, rc.Width(), rc.Height());
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    switch (message) {
    case WM_SIZE:
      Layout();
      break;
    case WM_TIMER:
      if (wParam == kCloseTimer) {
        // A window timer repeats, so it is stopped before the capture and the closing run.
        KillTimer(kCloseTimer);
        if (!m_shot.IsEmpty()) vqtest::CaptureWindowPng(m_hWnd, (LPCWSTR)m_shot);
        DestroyWindow();
        // The window is already destroyed here, so the message is not passed on to CWnd.
        return 0;
      }
      break;
    case WM_DESTROY:
      if (m_page.GetSafeHwnd()) m_page.DestroyWindow();
      ::PostQuitMessage(0);
      break;
    default:
      break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // The C++ object outlives its window: the application's m_frame owns it and deletes it.
  void PostNcDestroy() override {}

 private:
  // Held by reference, so the host and the item must outlive the frame.
  NxdPageHost& m_host;
  ProjectFormItem& m_item;
  UINT m_closeMs;
  CString m_shot;
  Qz_NxdFormDlg m_page;
};

class CFormPageDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override
  {
    CString form = ProgramFolder() + L"tests\\fixture\\project\\forms\\main.xml";
    CString components = ProgramFolder() + L"tests\\testcomp";
    if (!FileExists(components)) components = ProgramFolder();
    UINT closeMs = 0;
    CString shot;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; i < argc; ++i) {
      CString a = argv[i];
      // An option takes effect only when a value follows it, and ++i steps over that value. Of
      // several plain arguments the last becomes the form.
      if (a == L"/close" && i + 1 < argc) closeMs = (UINT)_wtoi(argv[++i]);
      else if (a == L"/shot" && i + 1 < argc) shot = argv[++i];
      else if (a == L"/components" && i + 1 < argc) components = argv[++i];
      else form = NxdMakeAbsolutePath(a, ProgramFolder() + L"x");
    }
    ::LocalFree(argv);

    CString startXml = FolderOf(form) + L"start.xml";
    // One folder up: "C:\p\forms\" loses its last backslash, and FolderOf of "C:\p\forms" then
    // gives "C:\p\".
    if (!FileExists(startXml)) startXml = FolderOf(FolderOf(form).Left(FolderOf(form).GetLength() - 1)) + L"start.xml";
    GetPlatformGlobalMng()->Init(components);
    if (!m_global.Load(startXml)) {
      ::MessageBoxW(nullptr, L"The project's Start XML (start.xml beside the form or one folder up) cannot be read.",
                    L"Form page demo", MB_OK | MB_ICONERROR);
      return FALSE;
    }
    m_registry.LoadFromStartXml(m_global.doc, startXml);
    m_project.m_strStartXml = startXml;
    m_project.m_pGlobal = &m_global;
    // The form item reaches the project through its group, and the project reaches the global.
    m_group.m_pProject = &m_project;
    m_item.m_pOwner = &m_group;
    m_item.m_strPath = form;
    CString name = form.Mid(form.ReverseFind(L'\\') + 1);
    // "main.xml" becomes "main"; a name whose only dot comes first is kept whole.
    if (name.ReverseFind(L'.') > 0) name = name.Left(name.ReverseFind(L'.'));
    m_item.m_strName = name;
    Qz_Buffer bytes;
    m_item.m_pDoc = new Qz_XmlDOM(m_group.GetCodePage());
    if (Qz_File::ReadFile(form, bytes) <= 0 || !m_item.m_pDoc->LoadXML(bytes)) {
      CString text;
      text.Format(L"The form file cannot be read as XML: %s", (LPCWSTR)form);
      ::MessageBoxW(nullptr, text, L"Form page demo", MB_OK | MB_ICONERROR);
      return FALSE;
    }
    m_host.project = &m_project;
    m_host.registry = &m_registry;
    // The host answers the page's question about the property bar with this value; no bar exists
    // here.
    m_host.propertyBarAttached = 1;
    m_frame.reset(new CFormPageFrame(m_host, m_item, closeMs, shot));
    if (!m_frame->Make(L"Design page - " + name)) return FALSE;
    m_pMainWnd = m_frame.get();
    return TRUE;
  }
  // MFC calls this after a failed InitInstance too, when m_frame may still be empty.
  int ExitInstance() override
  {
    // The frame goes first, and the page with it, before the host's object list is emptied.
    m_frame.reset();
    m_host.objects.RemoveAll();
    return CWinApp::ExitInstance();
  }

 private:
  DemoGlobal m_global;
  Qz_RegCompList m_registry;
  ProjectRecord m_project;
  ProjectGroupItem m_group;
  ProjectFormItem m_item;
  NxdPageHost m_host;
  // Declared last, so it would be destroyed before the host and the item it refers to.
  std::unique_ptr<CFormPageFrame> m_frame;
};
CFormPageDemoApp theApp;

}  // namespace
