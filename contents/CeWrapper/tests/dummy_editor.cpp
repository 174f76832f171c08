// DummyCtse320U: a contents editor for the tests, the editor of the
// component type "Dummy". It shows no window; the basic property
// "DummyAction" says what its run does:
//   "save"        adds <Bind CompID="x"/> to the contents and answers 1
//   "save-empty"  empties the contents and answers 1
//   "dialog"      shows its dialog on the parent window: the contents in an
//                 edit field, Save takes the field's text, Close ends the
//                 run with 1 when saved at least once, else 2
//   anything else (or none): closes without saving, answers 2
// The object in the basic property "DummyDestroyed" (an int) is counted up
// when the service is destroyed; "DummySeenItem" receives the component
// entry of the run's parameter block.
#include <mfclayer.h>

#include "QzCeWrapper.h"
#include "dummy_editor_ids.h"

#define DUMMY_EXPORT extern "C" __declspec(dllexport)

namespace {

AFX_EXTENSION_MODULE g_dummyModule = {};

class DummyDlg : public CDialog {
 public:
  DummyDlg(CWnd* parent, Qz_WString& xml) : CDialog(IDD_DUMMY_CTSE, parent), m_xml(xml) {}
  int m_saved = 0;

 protected:
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    ::SetDlgItemTextW(m_hWnd, IDC_DUMMY_XML, m_xml);
    return TRUE;
  }
  void OnCancel() override { EndDialog(m_saved ? QZCE_RUN_SAVED : QZCE_RUN_NOT_SAVED); }
  afx_msg void OnSave()
  {
    HWND edit = ::GetDlgItem(m_hWnd, IDC_DUMMY_XML);
    int n = ::GetWindowTextLengthW(edit);
    wchar_t* text = new wchar_t[n + 1];
    ::GetWindowTextW(edit, text, n + 1);
    m_xml = text;
    delete[] text;
    m_saved = 1;
  }
  DECLARE_MESSAGE_MAP()

 private:
  Qz_WString& m_xml;
};

BEGIN_MESSAGE_MAP(DummyDlg, CDialog)
  ON_BN_CLICKED(IDC_DUMMY_SAVE, &DummyDlg::OnSave)
END_MESSAGE_MAP()

class DummyCtse : public QzCeService {
 public:
  ~DummyCtse() override
  {
    const Qz_Variant* counter = GetBasicProperty(L"DummyDestroyed");
    if (counter && counter->GetObjectPtr()) ++*static_cast<int*>(counter->GetObjectPtr());
  }

  int Run(CeRunParams* params) override
  {
    if (params) {
      Qz_Variant seen;
      seen.SetObject(params->pCompItem);
      SetBasicProperty(L"DummySeenItem", seen, 1);
    }
    const Qz_Variant* action = GetBasicProperty(L"DummyAction");
    Qz_WString what = action ? action->ToString() : Qz_WString();
    if (what.Compare(L"save") == 0) {
      AddBind();
      return QZCE_RUN_SAVED;
    }
    if (what.Compare(L"dialog") == 0) {
      DummyDlg dlg(GetParentWnd(), m_strXml);
      return dlg.DoModal() == QZCE_RUN_SAVED ? QZCE_RUN_SAVED : QZCE_RUN_NOT_SAVED;
    }
    if (what.Compare(L"save-empty") == 0) {
      m_strXml = L"";
      return QZCE_RUN_SAVED;
    }
    return QZCE_RUN_NOT_SAVED;
  }

 private:
  void AddBind()
  {
    static const wchar_t kBind[] = L"<Bind CompID=\"x\"/>";
    int end = m_strXml.Find(L"</Contents>");
    if (end < 0) {
      m_strXml = Qz_WString(L"<Contents>") + kBind + L"</Contents>";
      return;
    }
    m_strXml.Insert(end, kBind);
  }
};

}  // namespace

DUMMY_EXPORT void* CreateFrameObject(const wchar_t* name)
{
  if (name && lstrcmpiW(name, QZCE_SERVICE_NAME) == 0) return static_cast<Qz_Service*>(new DummyCtse);
  return nullptr;
}

DUMMY_EXPORT void FreeFrameObject(void* obj)
{
  delete static_cast<Qz_Service*>(obj);
}

DUMMY_EXPORT int GetFrameObjectVersion(void) { return QZCE_SERVICE_VERSION; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    if (!AfxInitExtensionModule(g_dummyModule, instance)) return FALSE;
    new CDynLinkLibrary(g_dummyModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(g_dummyModule, TRUE);
  }
  return TRUE;
}
