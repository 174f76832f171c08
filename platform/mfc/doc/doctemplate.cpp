// Document templates: the document string, matching a path, making the
// document, frame and view, and the MDI and SDI ways of opening documents.
#include "mfclayer/doc.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace {

CString FullPathOf(LPCWSTR path) {
  wchar_t full[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
  return (n > 0 && n < MAX_PATH * 2) ? CString(full) : CString(path);
}

// ".ext" of the path's file name, or empty.
CString ExtensionOf(LPCWSTR path) {
  CString p(path);
  int slash = std::max(p.ReverseFind(L'\\'), p.ReverseFind(L'/'));
  int dot = p.ReverseFind(L'.');
  return dot > slash ? p.Mid(dot) : CString();
}

}  // namespace

// ---------------------------------------------------------------------------
// CDocTemplate

CDocTemplate::CDocTemplate(UINT resId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  m_strDocStrings.LoadString(resId);
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  out.Empty();
  int start = 0;
  for (int i = 0; i < (int)index; i++) {
    int newline = m_strDocStrings.Find(L'\n', start);
    if (newline < 0) return FALSE;
    start = newline + 1;
  }
  int end = m_strDocStrings.Find(L'\n', start);
  out = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return TRUE;
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* doc) {
  if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCWSTR path, CDocument*& match) {
  match = nullptr;
  CString full = FullPathOf(path);
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    if (!doc->GetPathName().IsEmpty() && doc->GetPathName().CompareNoCase(full) == 0) {
      match = doc;
      return yesAlreadyOpen;
    }
  }
  // The filter extension may list several, separated by ';'.
  CString filter, fileExt = ExtensionOf(full);
  if (!fileExt.IsEmpty() && GetDocString(filter, filterExt)) {
    int start = 0;
    CString ext = filter.Tokenize(L";", start);
    while (start >= 0) {
      ext.Trim();
      ext.TrimLeft(L'*');
      if (!ext.IsEmpty() && ext.CompareNoCase(fileExt) == 0) return yesAttemptNative;
      ext = filter.Tokenize(L";", start);
    }
  }
  return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  CDocument* doc = DYNAMIC_DOWNCAST(CDocument, object);
  if (!doc) {
    AfxTrace(L"document template %u: its document class makes no document\n", m_nIDResource);
    delete object;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, object);
  if (!frame) {
    AfxTrace(L"document template %u: its frame class makes no frame\n", m_nIDResource);
    delete object;
    return nullptr;
  }
  // A frame that fails to load is gone already.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (!GetNextDoc(pos)->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  for (POSITION pos = GetFirstDocPosition(); pos;) GetNextDoc(pos)->OnCloseDocument();
}

BOOL CDocTemplate::OpenInto(CDocument* doc, BOOL docIsNew, CFrameWnd*& frame, LPCWSTR path) {
  BOOL frameIsNew = FALSE;
  if (!frame) {
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a frame that fails must not take the document along
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      if (docIsNew) delete doc;
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    frameIsNew = TRUE;
  }
  BOOL ok;
  if (!path) {
    SetDefaultTitle(doc);
    ok = doc->OnNewDocument();
  } else {
    CWaitCursor wait;
    ok = doc->OnOpenDocument(path);
    if (ok) doc->SetPathName(path);
  }
  if (!ok && frameIsNew) {
    frame->DestroyWindow();  // its view was the new document's last
    frame = nullptr;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// CMultiDocTemplate

CMultiDocTemplate::CMultiDocTemplate(UINT resId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(resId, docClass, frameClass, viewClass) {
  LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() {
  if (m_hMenuShared && ::IsMenu(m_hMenuShared)) ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  LPCWSTR name = MAKEINTRESOURCEW(m_nIDResource);
  if (!m_hMenuShared)
    if (HINSTANCE module = AfxFindResourceHandle(name, RT_MENU)) m_hMenuShared = ::LoadMenuW(module, name);
  if (!m_hAccelTable)
    if (HINSTANCE module = AfxFindResourceHandle(name, RT_ACCELERATOR))
      m_hAccelTable = ::LoadAcceleratorsW(module, name);
}

void CMultiDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  if (!m_docList.Find(doc)) m_docList.AddTail(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  if (POSITION pos = m_docList.Find(doc)) m_docList.RemoveAt(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name.LoadString(AFX_IDS_UNTITLED);
  CString title;
  title.Format(L"%s%u", (LPCWSTR)name, m_nUntitledCount + 1);
  doc->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  CFrameWnd* frame = nullptr;
  if (!OpenInto(doc, TRUE, frame, path)) return nullptr;
  if (!path) m_nUntitledCount++;
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

// ---------------------------------------------------------------------------
// CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT resId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                       CRuntimeClass* viewClass)
    : CDocTemplate(resId, docClass, frameClass, viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() = default;

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const {
  CDocument* doc = pos ? m_pOnlyDoc : nullptr;
  pos = nullptr;
  return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name;
  if (!GetDocString(name, docName) || name.IsEmpty()) name.LoadString(AFX_IDS_UNTITLED);
  doc->SetTitle(name);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  BOOL created = FALSE;
  if (doc) {
    if (!doc->SaveModified()) return nullptr;  // the old document stays
    POSITION pos = doc->GetFirstViewPosition();
    if (pos) frame = doc->GetNextView(pos)->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
      return nullptr;
    }
    created = TRUE;
  }
  BOOL newFrame = frame == nullptr;
  if (!OpenInto(doc, created, frame, path)) {
    if (!created && m_pOnlyDoc == doc) {
      // The old document was emptied for the failed read: it starts anew.
      SetDefaultTitle(doc);
      doc->OnNewDocument();
    }
    return nullptr;
  }
  // The first frame becomes the main window (InitialUpdateFrame shows it).
  CWinThread* thread = AfxGetThread();
  if (newFrame && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
