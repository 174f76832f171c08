/*
 * Puts script editing windows into MFC's document, frame and view scheme, and moves script text
 * between files on disk and an editor pane that holds it as UTF-8. NxdOpenScriptWindow builds a
 * hidden window from the registered template, lets the view create its pane, and then has the view
 * load either a project item or a bare path. A load detects the encoding, locks the file, fills
 * the pane and puts the text aside for a parse on demand; a save encodes the pane's text and
 * writes it through the lock's file. The code pages found while loading stay in the view and
 * decide how the next save encodes. The frame asks the view before closing, releases its lock and
 * takes itself out of the host's window list and edit targets.
 */
#include "NxdScriptDoc.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "NxdBarProperty.h"
#include "NxdChildView.h"
#include "NxdDocumentWindows.h"
#include "NxdEditRouting.h"
#include "NxdFormWindowHost.h"
#include "NxdProjectItems.h"
#include "NxdShellUtil.h"
#include "NxdTreeView.h"
#include "Qz_StdioFile.h"
#include <qz/QzBaseLib.h>

namespace {

const UINT kCmdBlockComment = 32113;
const UINT kCmdRefreshFileStatus = 32114;
const UINT kCmdFunctionDescription = 32080;
const int kLexerXml = 5;
const int kLexerScript = 3;
const int kNotifyModified = 2008;
const size_t kFileHeadBytes = 64 * 1024;
const UINT kSciSetUndoCollection = 2012;

const wchar_t kUnicodeLost[] =
    L"This script contains characters in Unicode format. It will be lost if you save this file with current "
    L"codepage. To keep this, change Codepage of Project or Application Group as UTF-8.";

CDocTemplate* g_scriptTemplate = nullptr;

// FormatMessageW allocates the buffer, so it is released here with LocalFree. An error without a
// system text leaves it null and gives an empty string; the trim drops the line break that system
// texts end with.
CString SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, (LPWSTR)&buffer, 0, nullptr);
  CString text = buffer ? buffer : L"";
  if (buffer) ::LocalFree(buffer);
  text.TrimRight();
  return text;
}

}  // namespace

// Encodes with a leading byte order mark for 1200, 1201 and 65001, and with none for other code
// pages. The mark is there even for empty text, and SaveScript counts on this when it cuts the
// UTF-8 mark off again.
std::string NxdEncodeScriptText(const CString& text, UINT codePage) {
  std::string bytes;
  if (codePage == 1200 || codePage == 1201) {
    bytes = codePage == 1200 ? "\xFF\xFE" : "\xFE\xFF";
    for (int i = 0; i < text.GetLength(); ++i) {
      // Each UTF-16 unit is split by hand, so surrogate pairs pass through as two units. "A"
      // (0x0041) becomes 41 00 for 1200 and 00 41 for 1201.
      const char lo = (char)(text[i] & 0xFF), hi = (char)((text[i] >> 8) & 0xFF);
      bytes += codePage == 1200 ? lo : hi;
      bytes += codePage == 1200 ? hi : lo;
    }
    return bytes;
  }
  if (codePage == 65001) bytes = "\xEF\xBB\xBF";
  // The first call only counts bytes. The length is passed explicitly, so no terminating zero is
  // counted or written, and empty text gives 0 and skips the conversion.
  int n = ::WideCharToMultiByte(codePage, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    std::string converted((size_t)n, '\0');
    ::WideCharToMultiByte(codePage, 0, text, text.GetLength(), &converted[0], n, nullptr, nullptr);
    bytes += converted;
  }
  return bytes;
}

// Returns the code page that a byte order mark names, else the one in an XML declaration, else 0
// for "nothing declared". A malformed declaration also gives 0.
UINT NxdDeclaredCodePage(const std::string& head) {
  if (int mark = NxdByteOrderMark(head.data(), head.size())) return NxdByteOrderMarkCodePage(mark);
  if (head.compare(0, 5, "<?xml") != 0) return 0;
  size_t end = head.find("?>");
  size_t at = head.find("encoding", 5);
  // An "encoding" beyond the closing "?>" belongs to the document's content and does not count.
  if (end == std::string::npos || at == std::string::npos || at > end) return 0;
  at = head.find_first_not_of(" \t\r\n", at + 8);
  if (at == std::string::npos || head[at] != '=') return 0;
  at = head.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string::npos || (head[at] != '"' && head[at] != '\'')) return 0;
  // The value ends at the same kind of quote that opened it. In <?xml encoding="euc-kr"?> the word
  // is found at 6, "=" at 14, the opening quote at 15 and the closing one at 22, so six characters
  // from 16 are looked up.
  size_t close = head.find(head[at], at + 1);
  if (close == std::string::npos || close > end) return 0;
  return qz_findcodepageA(head.substr(at + 1, close - at - 1).c_str());
}

// Encodes the text and returns 1 if the code page could hold all of it, 0 if something was lost.
// The bytes are filled in either way, so a caller must look at the result before writing them.
int NxdEncodeScriptTextHeld(const CString& text, UINT codePage, std::string& bytes) {
  bytes = NxdEncodeScriptText(text, codePage);
  // The Unicode encodings need no round trip, and empty text would give a length of 0 below.
  if (codePage == 65001 || codePage == 1200 || codePage == 1201 || text.IsEmpty()) return 1;
  // A character the code page lacks is written as another one (a default
  // character or a look-alike): the bytes read back differ from the text.
  const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  // A differing length already proves a loss, and ruling it out first keeps the wmemcmp within
  // both buffers.
  if (n != text.GetLength()) return 0;
  std::wstring back((size_t)n, L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), (int)bytes.size(), &back[0], n);
  return wmemcmp(back.data(), (LPCWSTR)text, (size_t)n) == 0;
}

int NxdRewriteOpenFile(Qz_File& file, const std::string& bytes) {
  return NxdRewriteHeldFile(file, bytes.data(), (int)bytes.size());
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CScriptDoc, CDocument)
CScriptDoc::CScriptDoc() = default;
CScriptDoc::~CScriptDoc() = default;

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CScriptFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CScriptFrame, CMDIChildWnd)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CScriptFrame::CScriptFrame() = default;
CScriptFrame::~CScriptFrame() = default;

// NxdOpenScriptWindow hands the view to the frame only once a script is open. Until then the view
// is found as the frame's first pane.
CScriptView* CScriptFrame::GetScriptView() const {
  if (m_pView) return m_pView;
  CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
  return pane ? DYNAMIC_DOWNCAST(CScriptView, pane) : nullptr;
}

INxdDocView* CScriptFrame::GetView() { return m_pView; }

// Returns 1 when the window may close and 0 when it must stay; a frame that was given no view has
// nothing to save.
int CScriptFrame::QueryClose() { return m_pView ? m_pView->QuerySave() : 1; }

void CScriptFrame::Activate() {
  if (CMDIFrameWnd* main = GetMDIFrame()) main->MDIActivate(this);
  else ActivateFrame();
}

BOOL CScriptFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CMDIChildWnd::PreCreateWindow(cs)) return FALSE;
  // The base class sets these styles itself, so they can be taken off only after its call.
  cs.dwExStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
  // Without this style MFC leaves the child's caption alone, so the text that UpdateCaption sets,
  // with its " *" for changes, is not overwritten by the document title.
  cs.style &= ~FWS_ADDTOTITLE;
  return TRUE;
}

BOOL CScriptFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  if (INxdFormWindowHost* host = NxdGetFormWindowHost())
    if (NxdDocumentWindows* windows = host->GetDocumentWindows()) {
      windows->AddChildFrame(this);
      // Remembered so that OnDestroy removes the frame only if it was really added.
      m_bAddedToList = TRUE;
    }
  return CMDIChildWnd::OnCreateClient(cs, context);
}

// Handles a close by the user: a 0 from QuerySave leaves the window open with its lock and its
// targets untouched. A view that is already closing is not asked again.
void CScriptFrame::OnClose() {
  if (m_pView) {
    if (!m_pView->IsClosing() && !m_pView->QuerySave()) return;
    m_pView->UnlockFile();
    INxdFormWindowHost* host = NxdGetFormWindowHost();
    if (NxdEditTargets* targets = host ? host->GetEditTargets() : nullptr)
      if (targets->m_scriptFrame == this) targets->SetActiveScriptFrame(nullptr, nullptr);
  }
  CMDIChildWnd::OnClose();
}

// Runs for each destruction, also for a DestroyWindow that never went through OnClose, so the lock
// is released here too. The item's tree entry loses its bold face, provided the tree window still
// exists.
void CScriptFrame::OnDestroy() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (host && m_bAddedToList) {
    if (NxdDocumentWindows* windows = host->GetDocumentWindows()) windows->RemoveChildFrame(this);
    m_bAddedToList = FALSE;
  }
  if (m_pView) {
    if (ProjectScriptItem* item = m_pView->GetItem()) {
      CNxdTreeView* tree = host ? host->GetAppTree() : nullptr;
      if (tree && tree->m_hWnd && item->m_hTreeItem) tree->SetItemBold((HTREEITEM)item->m_hTreeItem, FALSE);
    }
    m_pView->UnlockFile();
  }
  CMDIChildWnd::OnDestroy();
}

// The base call deletes the frame object, so it has to come last, and the edit targets must have
// dropped their pointer to this frame before it.
void CScriptFrame::PostNcDestroy() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (NxdEditTargets* targets = host ? host->GetEditTargets() : nullptr)
    if (targets->m_scriptFrame == this) targets->SetActiveScriptFrame(nullptr, nullptr);
  CMDIChildWnd::PostNcDestroy();
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CScriptView, CNxdFormView)

BEGIN_MESSAGE_MAP(CScriptView, CNxdFormView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_COMMAND(kCmdBlockComment, &CScriptView::OnCommandBlockComment)
  ON_COMMAND(kCmdRefreshFileStatus, &CScriptView::OnCommandRefreshStatus)
  ON_COMMAND(kCmdFunctionDescription, &CScriptView::OnCommandFunctionDescription)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CScriptView::CScriptView() = default;
CScriptView::~CScriptView() = default;

BOOL CScriptView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return CNxdFormView::PreCreateWindow(cs);
}

// The pane has to exist before OpenScript or LoadScript, which both return FALSE without it.
// NxdOpenScriptWindow therefore runs the initial update ahead of the load.
void CScriptView::OnInitialUpdate() {
  CNxdFormView::OnInitialUpdate();
  m_nViewKind = 7;
  CreateScriptEditor();
  CRect client;
  GetClientRect(&client);
  if (m_scriptPane.m_hWnd) m_scriptPane.MoveWindow(client);
}

// Can be called again without harm: an existing pane is kept. The 10 by 10 size is only a start,
// as OnInitialUpdate and OnSize fit the pane to the client area.
BOOL CScriptView::CreateScriptEditor() {
  if (m_scriptPane.m_hWnd) return TRUE;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  if (!m_scriptPane.Create(L"script", style, CRect(0, 0, 10, 10), this, NXD_IDC_SCRIPT_EDITOR)) return FALSE;
  m_scriptPane.Init(0);
  m_scriptPane.SetCodePage((int)::GetACP());
  return TRUE;
}

void CScriptView::SetupScriptEditor() {
  if (!m_scriptPane.m_hWnd) return;
  m_scriptPane.SetKeyWords((LONG_PTR)NxdScriptPaneKeywords());
  m_scriptPane.SetLexer(kLexerScript);
  m_scriptPane.GotoPosition(0);
  ApplyScriptEditorStyle(m_scriptPane);
}

namespace {

bool IsAsciiWithoutZeros(const std::string& bytes) {
  // Eight bytes at a time: no high bit, and no byte that is zero.
  const unsigned long long kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    unsigned long long w;
    memcpy(&w, bytes.data() + i, 8);
    // The second test finds a zero byte: 0x00 minus 1 borrows and sets the high bit, while ~0x00
    // has it set too. For 0x01 the subtraction gives 0x00 and the test stays clear.
    if ((w & kHigh) || ((w - kOnes) & ~w & kHigh)) return false;
  }
  // The last bytes, fewer than eight, are tested one at a time.
  for (; i < bytes.size(); ++i)
    if (bytes[i] == 0 || (unsigned char)bytes[i] >= 0x80) return false;
  return true;
}

// Code pages that read each ASCII byte as that character wherever it
// stands (not UTF-7, the ISO-2022 and EBCDIC pages).
bool ReadsAsciiAsItself(UINT cp) {
  switch (cp) {
    case CP_UTF8: case 874: case 932: case 936: case 949: case 950: case 20127: case 20936: case 51949:
      return true;
    default:
      return (cp >= 1250 && cp <= 1258) || (cp >= 28591 && cp <= 28605);
  }
}

// Unlike IsAsciiWithoutZeros, this lets zero bytes pass; it only tells whether the bytes can show
// which code page they are in.
bool IsAscii(const std::string& bytes) {
  for (char c : bytes)
    if ((unsigned char)c >= 0x80) return false;
  return true;
}

// Whether every byte belongs to a whole, valid UTF-8 sequence.
bool IsWholeUtf8(const std::string& bytes) {
  return bytes.empty() ||
         ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), (int)bytes.size(), nullptr, 0) > 0;
}

// Only the ANSI case needs the second argument; the Unicode encodings each have a fixed code page.
UINT CodePageOfEncoding(int encoding, UINT ansiCodePage) {
  switch (encoding) {
    case Qz_StdioFile::encodingUtf8: return 65001;
    case Qz_StdioFile::encodingUtf16LittleEndian: return 1200;
    case Qz_StdioFile::encodingUtf16BigEndian: return 1201;
    default: return ansiCodePage;
  }
}

}  // namespace

// Reads the file into either loaded.ascii or loaded.text, and isAscii tells which. The argument
// marked says that the file begins with a byte order mark, and a nonzero ansiCodePage is one that
// the file declares. On failure it returns FALSE with the reason as the thread's last error, which
// ReportUnreadable picks up.
BOOL CScriptView::ReadLoadedText(LPCWSTR path, LoadedText& loaded, bool marked, UINT ansiCodePage) {
  loaded = LoadedText();
  Qz_StdioFile file;
  file.SetAnsiCodePage(ansiCodePage);
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  // A file that does not read whole is not opened short.
  std::string bytes;
  // A FALSE from the read counts as a failure only if ReadFailed confirms it.
  BOOL whole = file.ReadRestBytes(bytes) || !file.ReadFailed();
  if (whole) {
    const int encoding = file.GetEncoding();
    const UINT ansi = file.GetAnsiCodePage();
    const bool plain = encoding == Qz_StdioFile::encodingUtf8 ||
                       (encoding == Qz_StdioFile::encodingAnsi && ReadsAsciiAsItself(ansi));
    const bool utf16 = encoding != Qz_StdioFile::encodingUtf8 && encoding != Qz_StdioFile::encodingAnsi;
    // Plain ASCII has the same bytes in UTF-8, so it can go to the pane without being widened and
    // encoded again. Text with zero bytes takes the slower way through a wide string.
    loaded.isAscii = plain && IsAsciiWithoutZeros(bytes);
    if (loaded.isAscii) {
      loaded.ascii.swap(bytes);
    } else if (encoding == Qz_StdioFile::encodingUtf8 && !marked && (ansiCodePage || !IsWholeUtf8(bytes))) {
      // Only the file's start looked like UTF-8, or the file declares its
      // code page (whose bytes can read as UTF-8 too): it is in that code page.
      loaded.text = Qz_StdioFile::DecodeIn(ansi, bytes);
      loaded.codePage = ansi;
    } else {
      loaded.text = file.Decode(bytes);
      // Unmarked pure ASCII looks alike in many code pages and proves none, so codePage then keeps
      // its initial value and the save picks one by its other rules.
      if (marked || utf16 || !IsAscii(bytes)) loaded.codePage = CodePageOfEncoding(encoding, ansi);
    }
  }
  file.Close();
  // Set after Close, so that closing the file cannot replace the read error.
  if (!whole) ::SetLastError(file.GetReadError());
  return whole;
}

// Must be called before anything else can change the thread's last error, which is why both
// loaders report first and unlock afterwards.
void CScriptView::ReportUnreadable(LPCWSTR path) {
  CString reason(QzSysErrorStr(::GetLastError()).GetString());
  reason.TrimRight(L" .\r\n");  // the system's text ends its own sentence
  CString text;
  text.Format(L"The file %s cannot be read - %s. It is not opened.", path, (LPCWSTR)reason);
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (!host) return;
  host->PrintMessage(text);
  host->AskUser(text, nullptr, MB_OK | MB_ICONWARNING);
}

// Replaces the whole text and makes it the unmodified state, with an empty undo history and the
// caret at the start.
void CScriptView::SetLoadedText(const LoadedText& loaded) {
  // The loaded text starts the history: no copy of it is kept for an undo.
  m_scriptPane.Send(kSciSetUndoCollection, 0);
  // ASCII is its own UTF-8; its length is known, so it is not counted again.
  if (loaded.isAscii) m_scriptPane.SetUtf8Text(loaded.ascii.data(), (long)loaded.ascii.size());
  else m_scriptPane.SetWholeText(loaded.text, loaded.text.GetLength());
  m_scriptPane.Send(kSciSetUndoCollection, 1);
  m_scriptPane.ClearUndoBuffer();
  m_scriptPane.SetSavePoint();
  m_scriptPane.GotoPosition(0);
}

// Puts the text aside for ParsedScript instead of parsing it while the window opens. ASCII bytes
// are swapped out of loaded, so this must come after SetLoadedText, which still needs them.
void CScriptView::SetTextToParse(LoadedText& loaded) {
  m_textToParse.Empty();
  m_asciiToParse.clear();
  if (loaded.isAscii) m_asciiToParse.swap(loaded.ascii);
  else m_textToParse = loaded.text;
  m_bParsePending = TRUE;
}

// Parses at the first request after a load and returns the stored result from then on. Edits made
// since do not show here until SaveScript parses the text again.
const Qz_Script& CScriptView::ParsedScript() {
  if (m_bParsePending) {
    if (!m_asciiToParse.empty()) {
      const int length = (int)m_asciiToParse.size();
      wchar_t* wide = m_textToParse.GetBuffer(length);
      // Each ASCII byte is its own UTF-16 unit, so widening needs no code page. The cast to
      // unsigned char keeps the conversion free of sign extension.
      for (int i = 0; i < length; ++i) wide[i] = (wchar_t)(unsigned char)m_asciiToParse[i];
      m_textToParse.ReleaseBuffer(length);
      // Swapping with an empty string gives the memory back, which clear() need not do.
      std::string().swap(m_asciiToParse);
    }
    m_parsedScript.Parse(m_textToParse, m_strFilePath);
    m_textToParse.Empty();
    m_bParsePending = FALSE;
  }
  return m_parsedScript;
}

// Sets m_bFileMark as a side effect and returns the declared code page. A file that cannot be
// opened gives an empty head, and the failure is left to the steps that follow.
UINT CScriptView::ReadFileHead(LPCWSTR path) {
  // The mark and the XML declaration stand in the file's first bytes.
  std::string head(kFileHeadBytes, '\0');
  FILE* file = _wfopen(path, L"rb");
  head.resize(file ? fread(&head[0], 1, head.size(), file) : 0);
  if (file) fclose(file);
  m_bFileMark = NxdByteOrderMark(head.data(), head.size()) != 0;
  return NxdDeclaredCodePage(head);
}

// Opens a script that belongs to the project. FALSE means that nothing was loaded and that a lock
// taken here has been released again.
BOOL CScriptView::OpenScript(ProjectScriptItem* item) {
  if (!item || !m_scriptPane.m_hWnd) return FALSE;
  // A file with a mark is saved in the encoding its mark names.
  UINT declared = ReadFileHead(item->m_strPath);
  // For a project item only a byte order mark overrides the item's own code page. An XML
  // declaration is ignored, and 0 makes EncodeForSave ask the item.
  m_nFileCodePage = m_bFileMark ? declared : 0;
  if (!LockFile(item->m_strPath)) return FALSE;
  LoadedText loaded;
  if (!ReadLoadedText(item->m_strPath, loaded, m_bFileMark != FALSE)) {
    ReportUnreadable(item->m_strPath);
    UnlockFile();
    return FALSE;
  }
  SetupScriptEditor();
  m_pItem = item;
  m_scriptPane.SetCodePage((int)item->GetCodePage());
  SetLoadedText(loaded);
  m_strFilePath = item->m_strPath;
  SetTextToParse(loaded);
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  RestoreMarkers(host ? host->GetCurrentProject() : nullptr);
  SetReadOnlyState(FALSE);
  UpdateCaption();
  return TRUE;
}

// Opens a file by path, without a project item. Here an XML declaration counts as well as a mark,
// and the code page that was really used for reading is kept for the save.
BOOL CScriptView::LoadScript(LPCWSTR path) {
  if (!path || !*path || !m_scriptPane.m_hWnd) return FALSE;
  m_pItem = nullptr;
  m_nFileCodePage = ReadFileHead(path);
  if (!LockFile(path)) return FALSE;
  LoadedText loaded;
  // A UTF-16 file is read by its mark, and shown as UTF-8; bytes that are
  // not UTF-8 in a file that declares it are read in the ANSI code page.
  const bool wide = m_nFileCodePage == 1200 || m_nFileCodePage == 1201;
  const bool unicode = wide || m_nFileCodePage == 65001;
  // A declared Unicode encoding is passed on as 0, since it cannot serve as the ANSI code page for
  // bytes that turn out not to be UTF-8.
  if (!ReadLoadedText(path, loaded, m_bFileMark != FALSE, unicode ? 0 : m_nFileCodePage)) {
    ReportUnreadable(path);
    UnlockFile();
    return FALSE;
  }
  // This can differ from the declared page: a file that declares UTF-8 but holds other bytes
  // records the ANSI code page it was read in.
  m_nTextCodePage = loaded.codePage;
  if (m_nFileCodePage) m_scriptPane.SetCodePage((int)(wide ? 65001 : m_nFileCodePage));
  CString name = path;
  if (name.Right(3).CompareNoCase(L"xml") == 0) {
    m_scriptPane.SetLexer(kLexerXml);
    ApplyXmlEditorStyle(m_scriptPane);
  } else {
    SetupScriptEditor();
  }
  SetLoadedText(loaded);
  m_strFilePath = path;
  SetTextToParse(loaded);
  UpdateCaption();
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  RestoreMarkers(host ? host->GetCurrentProject() : nullptr);
  return TRUE;
}

// Chooses the code page and encodes; FALSE means that nothing may be written. For a project item
// the file's mark goes before the item's setting. codePage returns the page actually used, which
// can differ from the first choice.
BOOL CScriptView::EncodeForSave(const CString& text, UINT& codePage, std::string& bytes) {
  if (m_pItem) {
    codePage = m_nFileCodePage ? m_nFileCodePage : m_pItem->GetCodePage();
    bytes = NxdEncodeScriptText(text, codePage);
    return TRUE;
  }
  // The page the text was read in goes first, then the declared one, then UTF-8 for a file that
  // showed neither.
  codePage = m_nTextCodePage ? m_nTextCodePage : m_nFileCodePage ? m_nFileCodePage : 65001;
  if (NxdEncodeScriptTextHeld(text, codePage, bytes)) return TRUE;
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  CString message;
  // Decides between refusing and switching. A file that declares 1251 and gets a character outside
  // that page is not saved, because its declaration would become false. A file read as 949 without
  // declaring it is switched to UTF-8.
  const bool declared = m_nFileCodePage && m_nFileCodePage != 65001;
  if (declared) {
    // UTF-8 bytes would be read in the declared code page: not written.
    message.Format(L"%s is not saved: it holds characters that code page %u, which the file declares, cannot hold.",
                   (LPCWSTR)m_strFilePath, codePage);
    if (host) {
      host->PrintMessage(message);
      host->AskUser(message, nullptr, MB_OK | MB_ICONWARNING);
    }
    return FALSE;
  }
  message.Format(L"%s holds characters that its code page %u cannot hold: it is saved in UTF-8.",
                 (LPCWSTR)m_strFilePath, codePage);
  if (host) host->PrintMessage(message);
  codePage = 65001;
  bytes = NxdEncodeScriptText(text, codePage);
  return TRUE;
}

// Writes the pane's text to the locked file and brings the parsed script, the item and the caption
// up to date. FALSE leaves the text marked as changed, and QuerySave then keeps the window open.
BOOL CScriptView::SaveScript() {
  if (GetReadOnlyState() || !m_scriptPane.m_hWnd) return FALSE;
  CString text;
  m_scriptPane.GetText(text);
  UINT codePage = 0;
  std::string bytes;
  if (!EncodeForSave(text, codePage, bytes)) return FALSE;
  // The encoder always puts the three mark bytes before UTF-8. They are dropped if the file had no
  // mark, so that saving does not add one.
  if (codePage == 65001 && !m_bFileMark) bytes.erase(0, 3);
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (!NxdRewriteOpenFile(m_lockFile, bytes)) {
    CString message;
    message.Format(L"File save error : %s, %s", (LPCWSTR)m_strFilePath, (LPCWSTR)SystemErrorText(::GetLastError()));
    if (host) host->PrintMessage(message);
    return FALSE;
  }
  // Reached only after a successful write, so a failed save still counts as modified.
  m_scriptPane.SetSavePoint();
  // A file that was switched to UTF-8 starts from UTF-8 at its next save.
  m_nTextCodePage = codePage;  // what the file now holds
  m_parsedScript.Parse(text, m_strFilePath);
  // The saved text has just been parsed. Text still waiting from the load is older and would
  // replace that result at the next ParsedScript.
  m_textToParse.Empty();
  std::string().swap(m_asciiToParse);
  m_bParsePending = FALSE;
  if (m_pItem) {
    // Taken after the write, so that the item holds the time of its own save.
    m_pItem->m_strFileTime = NxdFileTimeText(m_pItem->m_strPath);
    if (host) host->RefreshScriptFunctions(m_pItem);
  }
  UpdateCaption();
  if (m_pItem && m_pItem->m_nCodePage != 65001 && m_scriptPane.GetCompositUse() && host) host->PrintMessage(kUnicodeLost);
  SaveMarkers(host ? host->GetCurrentProject() : nullptr);
  return TRUE;
}

CString CScriptView::DisplayName() const {
  if (!m_pItem) return m_strFilePath;
  CString path = m_pItem->m_strPath;
  return path.Mid(path.ReverseFind(L'\\') + 1);
}

// Returns 1 if the window may close: nothing was changed, the save worked, or the user declined
// it. Cancel and a failed save return 0.
int CScriptView::QuerySave() {
  if (!IsModified()) return 1;
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (HWND main = host ? host->GetMainWindow() : nullptr)
    ::SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CString text;
  text.Format(L"Save changed contents of the form [%s] ?", (LPCWSTR)DisplayName());
  int answer = host ? host->AskUser(text, DisplayName(), MB_YESNOCANCEL | MB_ICONQUESTION)
                    : ::MessageBoxW(m_hWnd, text, DisplayName(), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return 0;
  // A save that failed keeps the window, so that the changes are not lost.
  if (answer == IDYES) return SaveScript() ? 1 : 0;
  return 1;
}

// Makes the present text the unmodified state without writing the file.
void CScriptView::ClearUndoHistory() {
  m_scriptPane.ClearUndoBuffer();
  m_scriptPane.SetSavePoint();
  UpdateCaption();
}

CString CScriptView::BuildCaption() {
  CString caption = DisplayName();
  if (IsModified()) caption += L" *";
  return caption;
}

void CScriptView::UpdateCaption() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !frame->m_hWnd) return;
  CString caption = BuildCaption();
  CString current;
  frame->GetWindowText(current);
  // UpdateCaption runs at each change notice from the pane, so an unchanged caption returns before
  // the titles are set again.
  if (current.CompareNoCase(caption) == 0 && current == caption) return;
  frame->SetWindowText(caption);
  if (CDocument* doc = GetDocument()) doc->m_strTitle = caption;
  if (CMDIFrameWnd* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())) main->OnUpdateFrameTitle(TRUE);
}

// Moves the caret into the body of the named function and returns TRUE; an empty name or no match
// gives FALSE.
BOOL CScriptView::GotoFunction(LPCWSTR name) {
  if (!name || !*name || !m_scriptPane.m_hWnd) return FALSE;
  long caret = m_scriptPane.GetCurrentPosition();
  CString pattern;
  pattern.Format(L"function %s", name);
  // The pane's positions count the bytes of its UTF-8 text.
  std::string all = NxdPaneBytes(m_scriptPane, 0, m_scriptPane.GetLength());
  long hit = m_scriptPane.FindTextW(pattern);
  long patternBytes = NxdByteLength(std::wstring((LPCWSTR)pattern, (size_t)pattern.GetLength()));
  const char* bytes = all.c_str();
  long length = (long)all.size();
  while (hit >= 0) {
    long after = hit + patternBytes;
    unsigned char next = after < length ? (unsigned char)bytes[after] : 0;
    // Skips names that merely begin with the wanted one. For "Save", a hit at 100 on "function
    // SaveAll" has "A" at 113, so the search goes on from 101. The end of the text reads as 0 and
    // ends the name.
    if (!(isalnum(next) || next == '_')) break;
    hit = m_scriptPane.FindNext(pattern, hit + 1, FALSE);
  }
  if (hit < 0) {
    // The search may have moved the caret, so its old place is restored.
    m_scriptPane.GotoPosition(caret);
    return FALSE;
  }
  long line = (long)m_scriptPane.Send(2166 /*line from position*/, hit) + 1;
  long top = m_scriptPane.GetTop() + 1;
  // Scrolls only if the line is out of view. Both numbers count from 1 here, while SetTop counts
  // from 0.
  if (line < top || line > top + m_scriptPane.GetVisibleLineCount()) m_scriptPane.SetTop(line - 1);
  std::string rest(bytes + hit, bytes + length);
  size_t open = rest.find('{');
  long target = hit;
  if (open != std::string::npos) {
    // The first word of the body, else the end of the blanks before "}".
    size_t p = open + 1;
    while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t' || rest[p] == '\r' || rest[p] == '\n')) ++p;
    // With "function f() {", a line break of two bytes, two blanks and a word, the brace is at 13
    // and the word at 18, so a hit at 100 puts the caret at 118. Without any brace it stays at the
    // hit.
    target = hit + (long)p;
  }
  m_scriptPane.GotoPosition(target);
  return TRUE;
}

// Keeps at most one line marked: the old mark goes before the new one is set. A line of 0 or less
// only clears.
void CScriptView::MarkDebugLine(int line) {
  if (!m_scriptPane.m_hWnd) return;
  if (m_nDebugLine > 0) m_scriptPane.MarkAsDebugLine(m_nDebugLine, false);
  m_nDebugLine = line;
  if (line > 0) m_scriptPane.MarkAsDebugLine(line, true);
}

// A nonzero result from RelockFile makes the view read-only, and 0 makes it writable again.
int CScriptView::RefreshFileStatus() {
  int result = RelockFile();
  SetReadOnlyState(result != 0);
  return result;
}

void CScriptView::ShowReadOnlyStatus() {
  if (INxdFormWindowHost* host = NxdGetFormWindowHost()) host->SetStatusText(GetReadOnlyState() ? L"Read only" : L"");
}

void CScriptView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CNxdFormView::OnActivateView(activate, activateView, deactiveView);
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  // Skipped while closing, so that a view on its way out does not become the active edit target
  // again.
  if (activate && activateView == this && !m_bClosing && host) {
    host->SetDesignActive(FALSE);
    // The property bar shows no form's objects while a script is edited.
    if (CBarProperty* bar = host->GetPropertyBar())
      if (bar->m_hWnd) bar->AttachFormView(nullptr, 0);
    if (NxdEditTargets* targets = host->GetEditTargets())
      targets->SetActiveScriptFrame(dynamic_cast<CScriptFrame*>(GetParentFrame()), this);
  }
  ShowReadOnlyStatus();
}

BOOL CScriptView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->hwndFrom == m_scriptPane.m_hWnd) {
    if (m_scriptPane.NotifyProc((UINT)wParam, lParam, result)) {
      // The pane handles its own notice first; the caption then follows, so that " *" comes and
      // goes with the modified state.
      if (header->code == (UINT)kNotifyModified) UpdateCaption();
      return TRUE;
    }
  }
  return CNxdFormView::OnNotify(wParam, lParam, result);
}

void CScriptView::OnSize(UINT type, int cx, int cy) {
  CNxdFormView::OnSize(type, cx, cy);
  if (m_scriptPane.m_hWnd) m_scriptPane.MoveWindow(0, 0, cx, cy);
}

void CScriptView::OnSetFocus(CWnd* old) {
  CNxdFormView::OnSetFocus(old);
  // Passes the focus on, so that typing reaches the editor after the view is activated.
  if (m_scriptPane.m_hWnd) m_scriptPane.SetFocus();
}

void CScriptView::OnCommandBlockComment() { ToggleLineComment(); }

void CScriptView::OnCommandRefreshStatus() { RefreshFileStatus(); }

void CScriptView::OnCommandFunctionDescription() { InputFunctionDescription(); }

BOOL CScriptView::PreTranslateMessage(MSG* msg) {
  // A click on a declaration line shows its description.
  if (msg->message == WM_LBUTTONUP && m_scriptPane.m_hWnd && msg->hwnd == m_scriptPane.m_hWnd &&
      m_scriptPane.IsWindowVisible())
    ShowFunctionDescriptionTip();
  if (CNxdFormView::PreTranslateMessage(msg)) return TRUE;
  return PreTranslateCompletionTriggers(msg);
}

// The pointers are borrowed, not owned. The platform's script is added only along with the host's
// global script, and the view's own comes last, parsed now if it was still waiting.
void CScriptView::GetCompletionScripts(std::vector<const Qz_Script*>& scripts) {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  Qz_PlatformGlobal* global = GetCompletionGlobal();
  Qz_Script* globalItem = host ? host->GetGlobalScript() : nullptr;
  if (globalItem) {
    if (global) scripts.push_back(global->GetScript());
    scripts.push_back(globalItem);
  }
  scripts.push_back(&ParsedScript());
}

UINT CScriptView::GetIncludeCodePage() { return m_pItem ? m_pItem->GetCodePage() : 65001; }

void CScriptView::OnContextMenu(CWnd*, CPoint point) {
  // A menu opened from the keyboard arrives with -1, -1 and is placed at the mouse pointer
  // instead.
  if (point.x < 0 || point.y < 0) ::GetCursorPos(&point);
  // Only a line that begins with "function" offers its description.
  HMENU menu = NxdMakeEditorPopup(NxdCaretOnFunctionLine(m_scriptPane));
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  HWND owner = host && host->GetMainWindow() ? host->GetMainWindow() : m_hWnd;
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, owner, nullptr);
  ::DestroyMenu(menu);
}

// ---------------------------------------------------------------------------

CDocTemplate* NxdRegisterScriptTemplate(CWinApp* app, UINT resId) {
  // Registers once: later calls return the first template and ignore their arguments. The
  // application owns it after AddDocTemplate.
  if (g_scriptTemplate) return g_scriptTemplate;
  g_scriptTemplate = new CMultiDocTemplate(resId, RUNTIME_CLASS(CScriptDoc), RUNTIME_CLASS(CScriptFrame),
                                           RUNTIME_CLASS(CScriptView));
  app->AddDocTemplate(g_scriptTemplate);
  return g_scriptTemplate;
}

// Opens a window for the item, or for the path if there is no item. Returns null when neither is
// given, no template is registered or the script does not load.
CScriptFrame* NxdOpenScriptWindow(ProjectScriptItem* item, LPCWSTR path) {
  CDocTemplate* tmpl = g_scriptTemplate;
  if (!tmpl || (!item && (!path || !*path))) return nullptr;
  CDocument* doc = tmpl->CreateNewDocument();
  if (!doc) return nullptr;
  auto* frame = static_cast<CScriptFrame*>(tmpl->CreateNewFrame(doc, nullptr));
  if (!frame) {
    // No frame or view is attached yet to delete the document, so it is done here. Later,
    // destroying the frame takes view and document with it.
    delete doc;
    return nullptr;
  }
  doc->OnNewDocument();
  // FALSE keeps the window hidden while the script loads; ActivateFrame shows it once that has
  // worked.
  tmpl->InitialUpdateFrame(frame, doc, FALSE);
  CScriptView* view = frame->GetScriptView();
  BOOL opened = view && (item ? view->OpenScript(item) : view->LoadScript(path));
  if (!opened) {
    frame->DestroyWindow();
    return nullptr;
  }
  // Done only after a successful load, so the frame of a failed one is destroyed without its
  // OnDestroy working on a view that holds no script.
  frame->SetScriptView(view);
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  if (NxdDocumentWindows* windows = host ? host->GetDocumentWindows() : nullptr) windows->ApplyDebugReadOnly(view);
  frame->ActivateFrame(SW_SHOW);
  view->UpdateCaption();
  return frame;
}
