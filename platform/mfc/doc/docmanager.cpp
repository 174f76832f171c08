// The document manager: the application's templates, opening a path with
// the best template, new and open commands, saving and closing all, and the
// application's document members that hand over to it.
#include "docint.h"
#include "mfclayer/dlg.h"

// Keeps the application's templates in one list and passes document work on to them. A path is
// offered to the templates in list order and the most confident one opens it, while saving,
// closing and counting walk through the templates' documents. File Open asks for a name and then
// goes through the application's OpenDocumentFile, which leads back here. The CWinApp members at
// the end only forward; the manager comes into being with the first AddDocTemplate, and until then
// they act as if no document were open.
IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() {
  // A template leaves the list before it may be deleted. One without m_bAutoDelete is only taken
  // off and lives on.
  while (!m_templateList.IsEmpty()) {
    auto* docTemplate = static_cast<CDocTemplate*>(m_templateList.RemoveHead());
    if (docTemplate->m_bAutoDelete) delete docTemplate;
  }
}

POSITION CDocManager::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
  return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

void CDocManager::AddDocTemplate(CDocTemplate* docTemplate) {
  if (!docTemplate || m_templateList.Find(docTemplate)) return;
  // Loading again does no harm to a template that loaded itself when it was made, since
  // LoadTemplate fills only what is still empty.
  docTemplate->LoadTemplate();
  m_templateList.AddTail(docTemplate);
}

CDocument* CDocManager::OpenDocumentFile(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  CString fullPath = afxdoc::FullPathOf(path);

  // The best template; the first one keeps a tie; an open document ends the search.
  CDocTemplate* best = nullptr;
  CDocument* open = nullptr;
  CDocTemplate::Confidence bestConfidence = CDocTemplate::noAttempt;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* docTemplate = GetNextDocTemplate(pos);
    CDocument* match = nullptr;
    CDocTemplate::Confidence confidence = docTemplate->MatchDocType(fullPath, match);
    // For "a.txt", a template listing ".doc" answers yesAttemptForeign and is taken for now; a
    // later one listing ".txt" answers yesAttemptNative and replaces it. As CDocTemplate answers
    // at least yesAttemptForeign, a file of an unlisted type still finds a template.
    if (confidence > bestConfidence) {
      bestConfidence = confidence;
      best = docTemplate;
      open = match;
    }
    if (confidence == CDocTemplate::yesAlreadyOpen) break;
  }
  // A document that already holds this path is not read a second time. The frame of its first view
  // is activated, then the top-level frame around it when that is another window, as with an MDI
  // child.
  if (bestConfidence == CDocTemplate::yesAlreadyOpen && open) {
    POSITION pos = open->GetFirstViewPosition();
    if (CView* view = pos ? open->GetNextView(pos) : nullptr) {
      if (CFrameWnd* frame = view->GetParentFrame()) {
        frame->ActivateFrame();
        CFrameWnd* top = frame->GetTopLevelFrame();
        if (top && top != frame) top->ActivateFrame();
      }
    }
    return open;
  }
  if (!best) {
    AfxTrace(L"document manager: no template for %s\n", (LPCWSTR)fullPath);
    return nullptr;
  }
  return best->OpenDocumentFile(fullPath);
}

void CDocManager::OnFileNew() {
  if (m_templateList.IsEmpty()) {
    AfxTrace(L"document manager: no document template for a new document\n");
    return;
  }
  // A null path asks for a new document. The template added first makes it, with no choice offered
  // when there are several.
  static_cast<CDocTemplate*>(m_templateList.GetHead())->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(name);
}

BOOL CDocManager::SaveAllModified() {
  // The first refusal ends the walk, so later templates are not asked. Documents saved before it
  // stay saved.
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL endSession) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(endSession);
}

int CDocManager::GetOpenDocumentCount() {
  int count = 0;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* docTemplate = GetNextDocTemplate(pos);
    // GetNextDoc is called only to move docPos on; the document it returns is not needed.
    for (POSITION docPos = docTemplate->GetFirstDocPosition(); docPos; docTemplate->GetNextDoc(docPos)) count++;
  }
  return count;
}

namespace {

// "name|*.a;*.b|" for one template; empty when it names no extension.
CString FilterOf(CDocTemplate* docTemplate, CString* defaultExt) {
  CString name;
  if (!docTemplate->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty()) return CString();
  CString patterns;
  // A template named "Text" with the extensions ".txt;.log" gives "Text|*.txt;*.log|". The default
  // extension becomes "txt", without the dot, and only while it is still empty, so the first
  // extension of the first template that has one stays.
  afxdoc::ForEachFilterExtension(docTemplate, [&](const CString& ext) {
    if (!patterns.IsEmpty()) patterns += L";";
    patterns += L"*" + ext;
    if (defaultExt && defaultExt->IsEmpty()) *defaultExt = ext.Mid(1);
  });
  return patterns.IsEmpty() ? CString() : name + L"|" + patterns + L"|";
}

}  // namespace

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                                   CDocTemplate* docTemplate) {
  CString filter, defaultExt;
  if (docTemplate) {
    filter = FilterOf(docTemplate, &defaultExt);
  } else {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) filter += FilterOf(GetNextDocTemplate(pos), &defaultExt);
  }
  CString all;
  all.LoadString(AFX_IDS_ALLFILTER);
  // The entry for all files is added even when no template names an extension, and the double bar
  // ends the whole filter as CFileDialog expects.
  filter += all + L"|*.*||";
  CFileDialog dialog(openDialog, defaultExt.IsEmpty() ? nullptr : (LPCWSTR)defaultExt, fileName, flags, filter);
  CString title;
  // The dialog structure keeps only a pointer to the text, so title must live until DoModal has
  // returned.
  if (title.LoadString(titleId)) dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return FALSE;
  // The caller's name is replaced only after OK; a cancelled dialog leaves it as it was.
  fileName = dialog.GetPathName();
  return TRUE;
}

// ---------------------------------------------------------------------------
// The application's document members

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(docTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR pathName) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(pathName) : nullptr;
}

// Without a manager there is nothing to save, and TRUE lets the caller go on.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL endSession) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(endSession);
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
  if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CWinApp::RegisterShellFileTypes(BOOL compat) {
  if (m_pDocManager) m_pDocManager->RegisterShellFileTypes(compat);
}

void CWinApp::UnregisterShellFileTypes() {
  if (m_pDocManager) m_pDocManager->UnregisterShellFileTypes();
}
