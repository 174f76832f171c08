// CDocument: its views and frames, titles, the modified flag, reading and
// writing through an archive, the save and close commands.
#include "docint.h"
#include <algorithm>
#include <vector>

// Holds a document's views, name and modified flag and carries it from opening to closing. Reading
// and writing run Serialize over a CArchive on a CFile, and the save commands get there through
// DoFileSave and DoSave. AddView and RemoveView keep the list and each view's m_pDocument in step;
// when the last view leaves, m_bAutoDelete decides whether the document closes itself.
// OnCloseDocument may delete the object, so a caller must not touch the document afterwards.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

using afxdoc::FileNameOf;
using afxdoc::FullPathOf;

CDocument::CDocument() = default;

CDocument::~CDocument() {
  // Views that outlive their document forget it.
  for (POSITION pos = m_viewList.GetHeadPosition(); pos;) static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// ---------------------------------------------------------------------------
// Titles and paths

void CDocument::SetTitle(LPCWSTR title) {
  m_strTitle = title ? title : L"";
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCWSTR path, BOOL addToMRU) {
  m_strPathName = FullPathOf(path);
  SetTitle(FileNameOf(m_strPathName));
  if (addToMRU)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::UpdateFrameCounts() {
  // Frames are collected first, each once, because one frame may hold several views and the
  // numbers depend on the total. Two frames become 1 and 2; a single frame gets 0.
  std::vector<CFrameWnd*> frames;
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* view = GetNextView(pos);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
  }
  int number = 1;
  for (CFrameWnd* frame : frames) {
    frame->m_nWindow = frames.size() > 1 ? number++ : 0;
    frame->OnUpdateFrameTitle(TRUE);
  }
}

BOOL CDocument::IsModified() { return m_bModified; }
void CDocument::SetModifiedFlag(BOOL modified) { m_bModified = modified; }

// ---------------------------------------------------------------------------
// Views

void CDocument::AddView(CView* view) {
  if (!view || view->m_pDocument == this) return;
  // A view belongs to one document at a time. If this was the last view of its former document,
  // that document may close and delete itself here.
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_viewList.AddTail(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  POSITION pos = view ? m_viewList.Find(view) : nullptr;
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  view->m_pDocument = nullptr;
  // This has to stay the last step, since the document may be deleted in it.
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* view = GetNextView(pos);
    // The sender is left out of the round; with a null sender each view is updated.
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
  }
}

// ---------------------------------------------------------------------------
// The life of a document

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  // Without a path the next save asks for a name.
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

CFile* CDocument::GetFile(LPCWSTR path, UINT flags, CFileException* error) {
  CFile* file = new CFile;
  if (!file->Open(path, flags, error)) {
    delete file;
    return nullptr;
  }
  return file;
}

void CDocument::ReleaseFile(CFile* file, BOOL abort) {
  if (!file) return;
  if (abort) file->Abort();
  else file->Close();
  // The file object goes in both cases, so the caller's pointer is dead after this call.
  delete file;
}

BOOL CDocument::OnOpenDocument(LPCWSTR path) {
  CFileException error;
  CFile* file = GetFile(path, CFile::modeRead | CFile::shareDenyWrite, &error);
  if (!file) {
    error.ReportError(MB_OK | MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  // The file is already open at this point, so a path that cannot be opened leaves the present
  // contents untouched.
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while it is read
  CArchive archive(file, CArchive::load | CArchive::bNoFlushOnDelete);
  archive.m_pDocument = this;
  Serialize(archive);
  BOOL failed = archive.IsFailed();
  // The archive lets go of the file here, before ReleaseFile deletes it.
  archive.Close();
  ReleaseFile(file, FALSE);
  if (failed) {
    DeleteContents();
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR path) {
  // Written beside the target and moved over it at the end: a failure leaves
  // the old file as it was.
  CString target = FullPathOf(path);
  // For "C:\a\b.txt" the last slash is at 4, so Left(5) gives "C:\a\". A temporary file in the
  // target's own folder is on the same volume, which the move at the end needs because it does not
  // allow copying.
  CString folder = target.Left(std::max(target.ReverseFind(L'\\'), target.ReverseFind(L'/')) + 1);
  wchar_t temp[MAX_PATH * 2] = {};
  // With 0 as the number Windows creates an empty file to reserve the name, so the failures after
  // this point have to delete it.
  if (!::GetTempFileNameW(folder.IsEmpty() ? L"." : (LPCWSTR)folder, L"vqs", 0, temp)) {
    CFileException error(CFileException::OsErrorToException((LONG)::GetLastError()), (LONG)::GetLastError(), target);
    error.ReportError(MB_OK | MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  CFileException error;
  CFile* file = GetFile(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error);
  if (!file) {
    ::DeleteFileW(temp);
    error.ReportError(MB_OK | MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_SAVE_DOC);
    return FALSE;
  }
  CArchive archive(file, CArchive::store | CArchive::bNoFlushOnDelete);
  archive.m_pDocument = this;
  Serialize(archive);
  archive.Close();
  // Closing the archive writes out its last buffered bytes and can still fail, so the flag is read
  // only after Close.
  BOOL ok = !archive.IsFailed() && file->Flush();
  ReleaseFile(file, !ok);
  // The file was opened for exclusive use and must be closed before it can be moved.
  if (ok) ok = ::MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    ::DeleteFileW(temp);
    AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views going must not close it again
  // The head is fetched anew in each round because destroying one frame can take several views off
  // the list.
  while (!m_viewList.IsEmpty()) {
    CView* view = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* frame = view->GetParentFrame();
    if (frame) {
      PreCloseFrame(frame);
      frame->DestroyWindow();
    } else {
      view->DestroyWindow();
    }
    // A view that did not go with its window leaves the list here.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Without the flag the object stays behind, with no views, for its owner to use again or delete.
  if (m_bAutoDelete) delete this;
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Only the last frame of the document asks.
  for (POSITION pos = GetFirstViewPosition(); pos;) {
    CView* view = GetNextView(pos);
    if (view && view->GetParentFrame() != frame) return TRUE;
  }
  return SaveModified();
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
  if (name.IsEmpty()) name.LoadString(AFX_IDS_UNTITLED);
  CString prompt;
  AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
  // FALSE tells the caller to stop. It comes from Cancel, but also from Yes when the save fails or
  // its file dialog is cancelled. No returns TRUE, and the changes are not written.
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
  }
}

BOOL CDocument::DoSave(LPCWSTR path, BOOL replace) {
  CString name = path ? path : L"";
  if (name.IsEmpty()) {
    name = m_strPathName;
    if (replace && name.IsEmpty()) {
      // An unnamed document proposes its title with the template's first extension: "Q1: plan" and
      // ".txt;.log" give "Q1 plan.txt".
      name = m_strTitle;
      name.Remove(L':');  // characters a file name cannot hold
      name.Remove(L'\\');
      name.Remove(L'/');
      CString ext;
      if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
        int end = ext.Find(L';');
        name += end >= 0 ? ext.Left(end) : ext;
      }
    }
    // A name can be asked for only through the document manager; without one the save is refused.
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager ||
        !app->m_pDocManager->DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, FALSE,
                                              m_pDocTemplate))
      return FALSE;
  }
  if (!OnSaveDocument(name)) return FALSE;
  // With replace FALSE the document keeps its own path and title although it was written
  // elsewhere.
  if (replace) SetPathName(name);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  // A named file that no longer exists gives INVALID_FILE_ATTRIBUTES, does not count as read-only
  // and is written again under its old path.
  DWORD attributes = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(m_strPathName);
  // No name yet, or a read-only file: ask for a name.
  if (m_strPathName.IsEmpty() || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)))
    return DoSave(nullptr);
  return DoSave(m_strPathName);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
// The null path makes DoSave ask even when the document has a name, which is then the one
// proposed.
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The document's own handlers come first; a command they do not take goes on to the template.
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
