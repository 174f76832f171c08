// Document templates: the document string, matching a path, making the
// document, frame and view, and the MDI and SDI ways of opening documents.
#include "docint.h"

// Makes the documents of one kind, together with their frames and views, and keeps track of them.
// Both OpenDocumentFile versions obtain a document, let OpenInto give it a frame and fill it, and
// finish with InitialUpdateFrame. Matching, saving and closing are written once over
// GetFirstDocPosition and GetNextDoc, which the MDI template answers from a list and the SDI
// template from a single pointer. AddDocument and RemoveDocument keep that record in step with the
// document's pointer to its template.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

using afxdoc::FullPathOf;

namespace {

// A new object of a template's class as T; null (and a trace) when the class
// makes none or another kind.
template <class T>
T* MakeObject(CRuntimeClass* cls, UINT resId, LPCWSTR what) {
  CObject* object = cls ? cls->CreateObject() : nullptr;
  // The cast gives null for a null object as well as for one of another kind, so both end in the
  // same trace, and deleting null does nothing.
  T* made = DYNAMIC_DOWNCAST(T, object);
  if (!made) {
    AfxTrace(L"document template %u: its %s class makes no %s\n", resId, what, what);
    delete object;
  }
  return made;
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

// The fields are separated by newlines and each round of the loop skips one. In "Main\nDoc\nText",
// index 1 starts at 5 and ends before the newline at 8, which gives "Doc". A field beyond the last
// newline returns FALSE; one that is present but empty returns TRUE with an empty text, so callers
// test for both.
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
  // A document that has meanwhile joined another template keeps its pointer to that one.
  if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCWSTR path, CDocument*& match) {
  match = nullptr;
  CString full = FullPathOf(path);
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    // A document that was never saved has an empty path and cannot match. Case is ignored, as file
    // names on Windows usually are.
    if (!doc->GetPathName().IsEmpty() && doc->GetPathName().CompareNoCase(full) == 0) {
      match = doc;
      return yesAlreadyOpen;
    }
  }
  CString fileExt = afxdoc::ExtensionOf(full);
  BOOL native = FALSE;
  // ".TXT" matches a listed ".txt". A path without an extension matches nothing, because entries
  // without a character after the dot are not passed on.
  afxdoc::ForEachFilterExtension(this, [&](const CString& ext) { native = native || ext.CompareNoCase(fileExt) == 0; });
  return native ? yesAttemptNative : yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CDocument* doc = MakeObject<CDocument>(m_pDocClass, m_nIDResource, L"document");
  // Recorded before it has a frame or contents. If opening fails and the document is deleted, its
  // destructor takes it off the record again.
  if (doc) AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  // LoadFrame hands this context on to the frame, which learns from it what view class to create
  // and for which document. It is a local, so it is valid only during that call.
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CFrameWnd* frame = MakeObject<CFrameWnd>(m_pFrameClass, m_nIDResource, L"frame");
  if (!frame) return nullptr;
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
  // GetNextDoc moves pos on before the document closes. Closing may delete the document and remove
  // its entry, after which pos could not be advanced from it.
  for (POSITION pos = GetFirstDocPosition(); pos;) GetNextDoc(pos)->OnCloseDocument();
}

BOOL CDocTemplate::OpenInto(CDocument* doc, BOOL docIsNew, CFrameWnd*& frame, LPCWSTR path) {
  BOOL frameIsNew = FALSE;
  if (!frame) {
    // When a frame fails after its view was attached, the view's removal empties the view list.
    // With the flag still set, OnChangedViewList would then close and delete doc, which is used
    // again below.
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a frame that fails must not take the document along
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      // Only a document made for this call is deleted; one that was open before stays.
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
    // The path is taken over only after a successful read. SetPathName also sets the title from
    // the file name.
    if (ok) doc->SetPathName(path);
  }
  if (!ok && frameIsNew) {
    // With m_bAutoDelete restored, losing the last view can delete the document as well, so doc
    // must not be used after this. A frame that was passed in is kept.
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
  // The base constructor has loaded only the document string; this call adds the menu and the
  // accelerator table.
  LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() {
  if (m_hMenuShared && ::IsMenu(m_hMenuShared)) ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  LPCWSTR name = MAKEINTRESOURCEW(m_nIDResource);
  // Each handle is loaded only while it is null, so a repeated call, as from
  // CDocManager::AddDocTemplate, does not load a second menu over the first.
  if (!m_hMenuShared)
    if (HINSTANCE module = AfxFindResourceHandle(name, RT_MENU)) m_hMenuShared = ::LoadMenuW(module, name);
  if (!m_hAccelTable)
    if (HINSTANCE module = AfxFindResourceHandle(name, RT_ACCELERATOR))
      m_hAccelTable = ::LoadAcceleratorsW(module, name);
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& pos) const {
  return static_cast<CDocument*>(m_docList.GetNext(pos));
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
  // With the name "Text" the first new document is "Text1". The count goes up in OpenDocumentFile
  // only after success, so a failed attempt does not use up a number.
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
  // After a failure doc may already be gone, so only null is returned.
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

// The 1 only says that there is a document and must not be used as an address. GetNextDoc sets the
// position to null, so a walk makes one round at most.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? (POSITION)1 : nullptr; }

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
    // With a frame found here, OpenInto reuses the window and makes no new one.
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
    // A document that is destroyed clears m_pOnlyDoc through RemoveDocument, so the second test
    // shows that doc still exists before it is used.
    if (!created && m_pOnlyDoc == doc) {
      // The old document was emptied for the failed read: it starts anew.
      SetDefaultTitle(doc);
      doc->OnNewDocument();
    }
    return nullptr;
  }
  // The first frame becomes the main window (InitialUpdateFrame shows it).
  CWinThread* thread = AfxGetThread();
  // OpenInto has filled in frame by now. A main window that is already set is left alone.
  if (newFrame && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
