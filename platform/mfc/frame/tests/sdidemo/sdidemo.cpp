// A single-document program that starts invisibly, as a simulator does: its
// own document manager opens the new document without showing the frame,
// through ProcessShellCommand. It ends on WM_CLOSE, or by itself after 20 s.
#include <mfclayer.h>

namespace {

const UINT kTemplate = 128;

class CSdiDoc : public CDocument {
  DECLARE_DYNCREATE(CSdiDoc)
};
IMPLEMENT_DYNCREATE(CSdiDoc, CDocument)

class CSdiView : public CView {
  DECLARE_DYNCREATE(CSdiView)
};
IMPLEMENT_DYNCREATE(CSdiView, CView)

class CSdiFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSdiFrame)
 protected:
  afx_msg void OnTimer(UINT_PTR) { PostMessage(WM_CLOSE); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CSdiFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CSdiFrame, CFrameWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// New documents open without making their frame visible.
class CInvisibleDocManager : public CDocManager {
 public:
  void OnFileNew() override {
    if (m_templateList.IsEmpty()) return;
    static_cast<CDocTemplate*>(m_templateList.GetHead())->OpenDocumentFile(nullptr, FALSE);
  }
};

class CSdiApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    m_pDocManager = new CInvisibleDocManager;
    AddDocTemplate(new CSingleDocTemplate(kTemplate, RUNTIME_CLASS(CSdiDoc), RUNTIME_CLASS(CSdiFrame),
                                          RUNTIME_CLASS(CSdiView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    info.m_strFileName.Empty();
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    if (!ProcessShellCommand(info)) return FALSE;
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetTimer(1, 20000, nullptr);
    return TRUE;
  }
};

CSdiApp theApp;

}  // namespace
