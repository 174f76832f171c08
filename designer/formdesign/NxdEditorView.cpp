/*
 * Runs the editor panes of the designer views: marker storage, comment toggling, styling, the file
 * lock, function descriptions and code completion. Marker and styling work is done by plain
 * functions on a pane, which the view calls with its own panes and file paths. For completion, a
 * request fills the candidates in m_completion, ShowCompletionList turns them into rows and takes
 * the focus, and PreTranslateMessage then steers keys between list and pane while m_typedFilter
 * follows the typing. Markers live in the panes, so they must be stored before the panes are
 * destroyed.
 */
#include "NxdEditorView.h"

#include <Scintilla.h>
#include <Scintilla320.h>
#include <qz/QzScriptLib.h>

#include <string>

#include "NxdDlgInputFuncDesc.h"
#include "NxdFormWindowHost.h"
#include "NxdOptions.h"
#include "NxdProject.h"

namespace {

// Borrowed, not owned: the options must outlive every later styling call. They are read each time
// styles are applied, so a changed setting shows only after the next call.
const NxdOptions* g_editorOptions = nullptr;

// Counted in bytes from line start to line end; a line of 1000 or more is left as it is.
const int kMaxCommentLine = 1000;

LRESULT Sci(CSciTE& pane, UINT msg, WPARAM w = 0, LPARAM l = 0) { return pane.Send(msg, w, l); }

}  // namespace

int NxdGetMarkerLines(CSciTE& pane, CString& lines, _marker_ marker) {
  lines.Empty();
  if (!pane.m_hWnd) return 0;
  if (marker < MARKER_BOOKMARK || marker > MARKER_CALLSTACK) return 0;
  // The editor jumps from one marked line to the next (0-based lines).
  const int mask = 1 << marker;
  int count = 0;
  // The search includes its start line, so it must go on from line + 1 or it would find the same
  // mark for ever. A negative answer ends it.
  for (long line = (long)pane.Send(SCI_MARKERNEXT, 0, mask); line >= 0;
       line = (long)pane.Send(SCI_MARKERNEXT, line + 1, mask)) {
    CString number;
    number.Format(L"%ld", line + 1);
    if (count++) lines += L",";
    lines += number;
  }
  return count;
}

void NxdStoreMarkers(CSciTE& pane, NxdScriptLineList& list, LPCWSTR key, _marker_ marker) {
  // Walks backwards because RemoveAt shifts the later entries down; going forwards would skip the
  // one after each removal.
  for (int i = list.GetCount() - 1; i >= 0; --i)
    if (list.GetAt(i).script.CompareNoCase(key) == 0) list.RemoveAt(i);
  CString lines;
  // The old entries are gone by now, so a pane with no marks, or with no window, ends up with no
  // entry under this key.
  if (NxdGetMarkerLines(pane, lines, marker) > 0) list.Add(key, lines);
}

int NxdRestoreMarkers(CSciTE& pane, const NxdScriptLineList& list, LPCWSTR key, _marker_ marker) {
  if (!pane.m_hWnd) return 0;
  // Any marker other than MARKER_BREAKPOINT gets the bookmark mask.
  _marker_mask mask = marker == MARKER_BREAKPOINT ? MASK_BREAKPOINT : MASK_BOOKMARK;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.GetAt(i).script.CompareNoCase(key) != 0) continue;
    int set = 0;
    CString text = list.GetAt(i).line;
    int pos = 0;
    CString token = text.Tokenize(L",", pos);
    while (!token.IsEmpty()) {
      long line = _wtol(token);
      if (line > 0 && line <= pane.GetLineCount() && !pane.HasBookmark(line, marker)) {
        pane.ToggleLineMarker(line, marker, mask);
        ++set;
      }
      token = text.Tokenize(L",", pos);
    }
    return set;
  }
  return 0;
}

// Each line is decided on its own, so a mixed selection has its commented lines uncommented and
// the others commented. Positions are byte offsets into the pane's text, and selStart and selEnd
// are corrected by hand as the text grows or shrinks.
int NxdToggleLineComment(CSciTE& pane) {
  if (!pane.m_hWnd) return 1;
  long selStart = pane.GetSelectionStart();
  long selEnd = pane.GetSelectionEnd();
  long caret = (long)Sci(pane, SCI_GETCURRENTPOS);
  // Remembers which end of the selection the caret was on, so that it can be put back there.
  // Without a selection caret equals selEnd and this is false.
  bool caretAtFront = caret < selEnd;
  long firstLine = (long)Sci(pane, SCI_LINEFROMPOSITION, selStart);
  long lastLine = (long)Sci(pane, SCI_LINEFROMPOSITION, selEnd);
  // A selection that ends at the start of a line leaves that line alone.
  if (lastLine > firstLine && (long)Sci(pane, SCI_POSITIONFROMLINE, lastLine) == selEnd) --lastLine;
  // Taken before any edit; the edits come at or after this position, so it stays valid as the
  // lower limit for selStart.
  long firstLineStart = (long)Sci(pane, SCI_POSITIONFROMLINE, firstLine);
  // Groups the edits of all lines, so that one undo takes back the whole command. Each path from
  // here must reach SCI_ENDUNDOACTION.
  Sci(pane, SCI_BEGINUNDOACTION);
  for (long line = firstLine; line <= lastLine; ++line) {
    long lineStart = (long)Sci(pane, SCI_POSITIONFROMLINE, line);
    long lineEnd = (long)Sci(pane, SCI_GETLINEENDPOSITION, line);
    if (lineEnd - lineStart >= kMaxCommentLine) continue;
    long indent = (long)Sci(pane, SCI_GETLINEINDENTPOSITION, line);
    // Starts behind the indentation, so the comment mark goes next to the code and blank lines
    // come out empty and are skipped.
    std::string text = NxdPaneBytes(pane, indent, lineEnd);
    if (text.empty()) continue;
    if (text.compare(0, 2, "//") == 0) {
      // Takes the blank along when there is one: "// x" loses 3 bytes and "//x" loses 2.
      long removed = text.compare(0, 3, "// ") == 0 ? 3 : 2;
      Sci(pane, SCI_DELETERANGE, indent, removed);
      selEnd -= removed;
      // Edits on later lines lie behind selStart, so only the first line moves it, while selEnd
      // moves with each edited line.
      if (line == firstLine) selStart -= removed;
    } else {
      Sci(pane, SCI_INSERTTEXT, indent, (LPARAM) "// ");
      selEnd += 3;
      if (line == firstLine) selStart += 3;
    }
  }
  // Removing the mark can push selStart before its line. With "// ab" at 100 and 101 to 105
  // selected, the ends become 98 and 102, and selStart is raised to 100. With just a caret at 101
  // both become 98, so selEnd is raised to 100 as well.
  if (selStart < firstLineStart) {
    if (selStart >= selEnd - 2) selEnd = firstLineStart;
    selStart = firstLineStart;
  }
  if (caretAtFront) {
    Sci(pane, SCI_GOTOPOS, selEnd);
    // SCI_SETSEL takes the anchor first and the caret second; the swapped order leaves the caret
    // at the front.
    Sci(pane, SCI_SETSEL, selEnd, selStart);
  } else {
    Sci(pane, SCI_SETSEL, selStart, selEnd);
  }
  Sci(pane, SCI_ENDUNDOACTION);
  return 1;
}

// "function " is 9 characters long, so the signature starts at index 9. In "function Add(a, b) {"
// the ")" is at 17, and the 9 characters from there give "Add(a, b)".
BOOL NxdDeclarationSignature(const CString& line, CString& signature) {
  signature.Empty();
  if (line.Left(9) != L"function ") return FALSE;
  int close = line.Find(L')');
  if (close >= 9) signature = line.Mid(9, close - 9 + 1);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Styling

void NxdSetEditorOptions(const NxdOptions* options) { g_editorOptions = options; }

void ApplyStyleFont(CSciTE& pane, int style, const LOGFONTW& font, COLORREF fore, COLORREF back) {
  pane.SetFontname(style, font.lfFaceName);
  // A LOGFONT height may be negative; the pane is given its absolute value.
  pane.SetFontheight(style, font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
  // Tests bits, not size: 400 & 700 is 144, so a normal weight is not bold.
  pane.SetBold(style, (font.lfWeight & 700) == 700);
  pane.SetItalic(style, font.lfItalic != 0);
  pane.SetUnderline(style, font.lfUnderline != 0);
  pane.SetStrikeOut(style, font.lfStrikeOut != 0);
  pane.SetForeground(style, fore);
  pane.SetBackground(style, back);
}

namespace {

// One options row and the pane styles it colours. Only the first count numbers are valid; the rest
// of the array is zero, and applying those would overwrite style 0.
struct StyleRowMap {
  const wchar_t* row;
  int styles[7];
  int count;
};

const StyleRowMap kXmlRows[] = {
    {L"XmlTag", {1, 2, 12, 11, 13, 17}, 6},
    {L"XmlComment", {9}, 1},
    {L"XmlAttribute", {3}, 1},
    {L"XmlValue", {6, 7, 19}, 3},
};
const StyleRowMap kScriptRows[] = {
    {L"Keyword", {5, 16, 9}, 3},
    {L"Comment", {1, 3, 2, 15, 17, 18}, 6},
    {L"Number", {4}, 1},
    {L"String", {6, 7, 12}, 3},
};
const int kXmlBase[] = {0, 10, 11, 8};
const int kScriptBase[] = {0, 10, 11, 8, 13, 14, 19};

// Works from general to specific: reset, base look, then the rows. The order matters because
// StyleClearAll overwrites all individual styles, and because style 11 is in both kXmlBase and the
// XmlTag row, where the row has to win.
void ApplyEditorStyle(CSciTE& pane, const wchar_t* baseRow, const int* baseStyles, int baseCount,
                      const StyleRowMap* rows, int rowCount) {
  if (!pane.m_hWnd) return;
  pane.StyleClearAll();
  // Holds the built-in look, which stands when no options are set.
  NxdEditorSettings base{};
  base.tabSize = 4;
  base.useTabs = 1;
  base.autoIndent = 1;
  base.indentGuides = 0;
  base.foreColor = RGB(0, 0, 0);
  base.backColor = RGB(255, 255, 255);
  wcscpy(base.font.lfFaceName, L"Courier New");
  base.font.lfHeight = 10;
  base.font.lfWeight = 400;
  if (g_editorOptions) GetEditorSettings(*g_editorOptions, baseRow, base, false);
  // The caret and selected text use the opposite of the background, so a white background (255,
  // 255, 255) gives black.
  COLORREF inverse = RGB(255 - GetRValue(base.backColor), 255 - GetGValue(base.backColor),
                         255 - GetBValue(base.backColor));
  Sci(pane, SCI_SETCARETFORE, inverse);
  Sci(pane, SCI_SETSELFORE, inverse, RGB(0, 0, 0));
  Sci(pane, SCI_STYLERESETDEFAULT);
  pane.StyleClearAll();
  ApplyStyleFont(pane, 32, base.font, base.foreColor, base.backColor);
  pane.SetTabSize(base.tabSize);
  pane.SetIndentSize(0);
  pane.SetUseTab(base.useTabs);
  for (int i = 0; i < baseCount; ++i) ApplyStyleFont(pane, baseStyles[i], base.font, base.foreColor, base.backColor);
  int size = base.font.lfHeight < 0 ? -base.font.lfHeight : base.font.lfHeight;
  pane.SetFontname(33, base.font.lfFaceName);
  pane.SetFontheight(33, size);
  pane.SetFontname(34, base.font.lfFaceName);
  pane.SetBold(34, TRUE);
  pane.SetFontheight(34, size);
  pane.SetForeground(34, base.foreColor);
  pane.SetBackground(34, base.backColor);
  pane.SetFontname(35, base.font.lfFaceName);
  pane.SetBold(35, TRUE);
  pane.SetFontheight(35, size);
  pane.SetForeground(35, RGB(255, 0, 0));
  pane.SetBackground(35, base.backColor);
  Sci(pane, SCI_SETINDENTATIONGUIDES, base.indentGuides ? 1 : 0);
  pane.SetAutoIndent(base.autoIndent != 0);
  pane.SetForeground(37, inverse);
  pane.SetBackground(37, base.backColor);
  for (int r = 0; r < rowCount; ++r) {
    // Each row starts as a copy of the base settings, so without options it looks just like the
    // base.
    NxdEditorSettings row = base;
    if (g_editorOptions) GetEditorSettings(*g_editorOptions, rows[r].row, row, false);
    // Puts the base typeface back after the row was read: a row can vary height, weight and
    // colours, but the pane keeps one typeface.
    wcscpy(row.font.lfFaceName, base.font.lfFaceName);
    for (int i = 0; i < rows[r].count; ++i)
      ApplyStyleFont(pane, rows[r].styles[i], row.font, row.foreColor, row.backColor);
  }
  pane.Refresh();
}

}  // namespace

// Built on the first call and kept in a static, so the returned pointer stays valid afterwards and
// a later change to the function map is not picked up.
const char* NxdScriptPaneKeywords() {
  static const std::string list = [] {
    std::string words =
        "and and_eq asm auto bitand bitor bool break case catch char class compl const const_cast continue default "
        "delete do double dynamic_cast else enum explicit export extern false float for friend function goto if "
        "inline int long mutable namespace new not not_eq operator or or_eq private protected public register "
        "reinterpret_cast return short signed sizeof static static_cast struct switch template this throw true try "
        "typedef typeid typename union unsigned using var virtual void volatile wchar_t while xor xor_eq";
    int count = 0;
    const _EXPR_FUNC_INFO* rows = Qz_ExprObject::GetIntFuncMap(&count);
    for (int i = 0; rows && i < count; ++i) {
      if (!rows[i].name || !*rows[i].name) continue;
      words += ' ';
      // The list is a narrow string, so each character from 0x80 up becomes '_'.
      for (const wchar_t* c = rows[i].name; *c; ++c) words += (char)(*c < 0x80 ? *c : '_');
    }
    return words;
  }();
  return list.c_str();
}

void ApplyXmlEditorStyle(CSciTE& pane) {
  // The counts are written by hand and must match the lengths of the arrays, here and in
  // ApplyScriptEditorStyle.
  ApplyEditorStyle(pane, L"Xml", kXmlBase, 4, kXmlRows, 4);
}

void ApplyScriptEditorStyle(CSciTE& pane) {
  ApplyEditorStyle(pane, L"Script", kScriptBase, 7, kScriptRows, 4);
}

namespace {

BOOL CALLBACK StyleEditorView(HWND window, LPARAM count) {
  // FromHandlePermanent finds only windows that already have an MFC object and makes no temporary
  // ones; for other windows the cast gets null and they are skipped.
  if (auto* view = dynamic_cast<CNxdFormView*>(CWnd::FromHandlePermanent(window))) {
    view->ApplyEditorStyles();
    ++*(int*)count;
  }
  return TRUE;
}

}  // namespace

int NxdApplyEditorStylesBelow(HWND parent) {
  int count = 0;
  // EnumChildWindows also visits nested windows, so views inside child frames are reached.
  if (parent) ::EnumChildWindows(parent, StyleEditorView, (LPARAM)&count);
  return count;
}

// ---------------------------------------------------------------------------
// The view

IMPLEMENT_DYNAMIC(CNxdFormView, CView)

BEGIN_MESSAGE_MAP(CNxdFormView, CView)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CNxdFormView::CNxdFormView() = default;

CNxdFormView::~CNxdFormView() { m_lockFile.Close(); }

void CNxdFormView::ApplyEditorStyles() {
  const LRESULT kXmlLexer = 5;
  for (CSciTE* pane : {&m_xmlPane, &m_scriptPane}) {
    if (!pane->m_hWnd) continue;
    // The lexer set in the pane decides, not which of the two members it is.
    if (pane->Send(4002 /*the lexer*/) == kXmlLexer) ApplyXmlEditorStyle(*pane);
    else ApplyScriptEditorStyle(*pane);
  }
}

void CNxdFormView::SetReadOnlyState(BOOL readOnly) {
  // The flag is stored before ShowReadOnlyStatus runs, so an override can read it. A pane without
  // a window is skipped and has to get the state when it is created.
  m_nReadOnly = readOnly ? 1 : 0;
  if (m_xmlPane.m_hWnd) m_xmlPane.SetReadOnly(readOnly);
  if (m_scriptPane.m_hWnd) m_scriptPane.SetReadOnly(readOnly);
  ShowReadOnlyStatus();
}

int CNxdFormView::LockFile(LPCWSTR path) {
  // Releases the old lock first, as the view's own exclusive handle would otherwise block opening
  // the same path again. If the new open fails, no lock is held.
  m_lockFile.Close();
  return m_lockFile.Open(path, Qz_File::modeRead | Qz_File::modeWrite | Qz_File::modeBinary, 0) == 0;
}

int CNxdFormView::RelockFile() {
  int result = LockFile(m_strFilePath) ? 0 : -1;
  // Sets the flag only; passing the state on to the panes is the work of SetReadOnlyState.
  m_nReadOnly = result != 0;
  return result;
}

// Does nothing without a script pane window, so the stored markers survive a call made after the
// panes are gone.
void CNxdFormView::SaveMarkers(ProjectRecord* project) {
  if (!project || !m_scriptPane.m_hWnd) return;
  // For view kind 2 with a script file, breakpoints belong to that file, while bookmarks stay
  // under m_strFilePath. RestoreMarkers must build the same key.
  CString breakKey = m_nViewKind == 2 && !m_strScriptFilePath.IsEmpty() ? m_strScriptFilePath : m_strFilePath;
  NxdStoreMarkers(m_scriptPane, project->m_breakpoints, breakKey, MARKER_BREAKPOINT);
  NxdStoreMarkers(m_scriptPane, project->m_bookmarks, m_strFilePath, MARKER_BOOKMARK);
  if (m_xmlPane.m_hWnd) NxdStoreMarkers(m_xmlPane, project->m_xmlBookmarks, m_strFilePath, MARKER_BOOKMARK);
  project->SaveSessionInfo();
}

void CNxdFormView::RestoreMarkers(ProjectRecord* project) {
  if (!project) return;
  // Breakpoints are found under the key they were saved with.
  CString breakKey = m_nViewKind == 2 && !m_strScriptFilePath.IsEmpty() ? m_strScriptFilePath : m_strFilePath;
  NxdRestoreMarkers(m_scriptPane, project->m_breakpoints, breakKey, MARKER_BREAKPOINT);
  NxdRestoreMarkers(m_scriptPane, project->m_bookmarks, m_strFilePath, MARKER_BOOKMARK);
  NxdRestoreMarkers(m_xmlPane, project->m_xmlBookmarks, m_strFilePath, MARKER_BOOKMARK);
}

void CNxdFormView::ClearBreakpoints() {
  if (m_scriptPane.m_hWnd) m_scriptPane.ClearBreakpoint();
}

int CNxdFormView::ToggleLineComment() { return NxdToggleLineComment(m_scriptPane); }

int CNxdFormView::ShowFunctionDescriptionTip() {
  if (!m_scriptPane.m_hWnd) return 0;
  CString signature, text;
  if (!NxdDeclarationSignature(m_scriptPane.GetLine(m_scriptPane.GetCurrentLine() - 1), signature)) return 0;
  if (!NxdFunctionDescriptions::Session().Get(m_strFilePath, signature, text)) return 0;
  text.Replace(L"\r\n", L"\n");
  // A single pass, so two blanks become one and four become two.
  text.Replace(L"  ", L" ");
  m_scriptPane.ShowToolTipParam(text);
  return 1;
}

int CNxdFormView::InputFunctionDescription() {
  if (!m_scriptPane.m_hWnd) return 0;
  CString signature;
  if (!NxdDeclarationSignature(m_scriptPane.GetLine(m_scriptPane.GetCurrentLine() - 1), signature)) return 0;
  CDlgInputFuncDesc dialog(this);
  dialog.m_strSignature = signature;
  // When nothing is stored, the dialog's description stays empty and the user starts with a blank
  // text.
  NxdFunctionDescriptions::Session().Get(m_strFilePath, signature, dialog.m_strDescription);
  if (dialog.DoModal() != IDOK) return 0;
  NxdFunctionDescriptions::Session().Set(m_strFilePath, signature, dialog.m_strDescription);
  return 1;
}

// ---------------------------------------------------------------------------
// Completion and parameter tips

namespace {

// The list's rows from the top: texts that hold line feeds give a row per line.
void SplitLines(const std::wstring& text, std::vector<std::wstring>& lines) {
  lines.clear();
  size_t from = 0;
  // The piece behind the last line feed is added as well: "a\r\nb" gives "a" and "b", and an empty
  // text gives one empty row.
  for (;;) {
    size_t lf = text.find(L'\n', from);
    std::wstring piece = text.substr(from, lf == std::wstring::npos ? std::wstring::npos : lf - from);
    if (!piece.empty() && piece.back() == L'\r') piece.pop_back();
    lines.push_back(piece);
    if (lf == std::wstring::npos) break;
    from = lf + 1;
  }
}

// Below this number of rows the list is shrunk to fit; from 13 on it keeps the height it was
// given.
const int kListRowsMax = 13;
const int kListWidth = 200;

bool IsKeypadOrDelete(WPARAM key) { return (key >= VK_NUMPAD0 && key <= VK_DIVIDE) || key == VK_DELETE; }

}  // namespace

Qz_PlatformGlobal* CNxdFormView::GetCompletionGlobal() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  ProjectRecord* project = host ? host->GetCurrentProject() : nullptr;
  return project ? project->m_pGlobal : nullptr;
}

void CNxdFormView::PrintCompletionMessage(const wchar_t* text) {
  if (INxdFormWindowHost* host = NxdGetFormWindowHost()) host->PrintMessage(text);
}

int CNxdFormView::ShowMemberList() {
  if (!m_scriptPane.m_hWnd) return 0;
  std::wstring word;
  long caret = 0;
  if (!m_completion.CollectMembers(m_scriptPane, word, caret)) return 0;
  return ShowCandidates(caret, word);
}

// Closes an open list before looking for a tip. The answer is 1 whether or not a tip was found.
int CNxdFormView::ShowParameterInfo() {
  HideCompletionList();
  if (!m_scriptPane.m_hWnd) return 1;
  std::wstring tip;
  if (m_completion.FindParameterInfo(m_scriptPane, tip)) {
    CString text(tip.c_str());
    m_scriptPane.ShowToolTipParam(text);
    m_nTipShown = 1;
  }
  return 1;
}

int CNxdFormView::ShowCandidates(long caret, const std::wstring& word) {
  if (m_completion.Candidates().Count() == 0 || !m_scriptPane.m_hWnd) return 0;
  const int x = (int)m_scriptPane.Send(SCI_POINTXFROMPOSITION, 0, caret);
  const int y = (int)m_scriptPane.Send(SCI_POINTYFROMPOSITION, 0, caret);
  // The list opens 13 pixels below the top of the caret's line; the anchor is the position just
  // before the caret.
  return ShowCompletionList(CRect(x, y + 13, x + kListWidth, y + 13 + kListWidth), word, caret - 1);
}

int CNxdFormView::ShowCompletionList(CRect rect, const std::wstring& context, long anchor) {
  NxdMakeCompletionImages(m_completionImages);
  // The list window is created once, as a child of the script pane, and refilled on later
  // requests.
  if (!m_completionList.m_hWnd && !m_completionList.CreateList(&m_scriptPane, rect, &m_completionImages)) return 0;
  CListIntelligent& list = m_completionList;
  // Filled without drawing (each row would repaint the list otherwise).
  list.SetRedraw(FALSE);
  list.DeleteRows();
  const NxdCandidateList& candidates = m_completion.Candidates();
  size_t longest = 0;
  int row = 0;
  std::vector<std::wstring> lines;
  for (int i = 0; i < candidates.Count(); ++i) {
    SplitLines(candidates.At(i).text, lines);
    for (const std::wstring& line : lines) {
      // Each row also carries the candidate's whole text, so the lines of a split candidate still
      // lead to the same entry.
      int at = list.InsertEntry(row, line, candidates.At(i).kind, candidates.At(i).text);
      // A refused row does not advance the index, so the rows stay without gaps.
      if (at < 0) continue;
      ++row;
      size_t shown = line.size() < (size_t)NXD_COMPLETION_TEXT_LIMIT ? line.size() : NXD_COMPLETION_TEXT_LIMIT - 1;
      if (shown > longest) longest = shown;
    }
  }
  list.SetRedraw(TRUE);
  m_typedFilter.clear();
  // Row height and widest character of the list's font.
  int rowHeight = list.GetRowHeight(), widest = 8;
  if (HDC dc = ::GetDC(list.m_hWnd)) {
    HGDIOBJ old = ::SelectObject(dc, (HFONT)list.SendMessage(WM_GETFONT));
    TEXTMETRICW tm{};
    if (::GetTextMetricsW(dc, &tm) && tm.tmMaxCharWidth > 0) widest = tm.tmMaxCharWidth;
    ::SelectObject(dc, old);
    ::ReleaseDC(list.m_hWnd, dc);
  }
  // The rows' height as the list lays them out (its own margins included),
  // inside the border.
  const int border = 2 * ::GetSystemMetrics(SM_CYBORDER);
  // The list's own estimate is used only if it is less than one row above the plain product. With
  // 5 rows of 16 the product is 80, and estimates from 80 to 95 are taken.
  int rowsHeight = row * rowHeight;
  DWORD needed = ListView_ApproximateViewRect(list.m_hWnd, -1, -1, row);
  if ((int)HIWORD(needed) >= rowsHeight && (int)HIWORD(needed) < rowsHeight + rowHeight) rowsHeight = HIWORD(needed);
  if (row < kListRowsMax) rect.bottom = rect.top + rowsHeight + border;
  // With a longest row of 10 and a widest character of 16 the width is 180; in a rect of 200 the
  // list shrinks to 180 and its column to 176. If the text needs 200 or more, the width stays and
  // a short list grows by one row height.
  const int width = widest * (int)longest + 20;
  int columnWidth = -1;
  if (width < rect.Width()) {
    rect.right = rect.left + width;
    // Inside the borders, so that no scroll bar takes a row's place.
    columnWidth = width - 4;
  } else if (row < kListRowsMax) {
    rect.bottom += rowHeight;
  }
  // Kept inside the pane: above the caret line, left of the caret.
  CRect pane;
  m_scriptPane.GetClientRect(&pane);
  // Flips the list above the caret's line. For a line at y 300 the rect starts at 313; with a text
  // height of 13 the new bottom is 300, so the line stays readable.
  if (rect.bottom > pane.bottom) {
    const int height = rect.Height();
    const long line = (long)m_scriptPane.Send(SCI_LINEFROMPOSITION, anchor + 1);
    const int textHeight = (int)m_scriptPane.Send(SCI_TEXTHEIGHT, line);
    rect.bottom = rect.top - textHeight;
    rect.top = rect.bottom - height;
  }
  // Mirrors the list so that its right edge lies where its left edge was.
  if (rect.right > pane.right) {
    const int w = rect.Width();
    rect.right = rect.left;
    rect.left = rect.right - w;
  }
  list.Prepare(&m_scriptPane, anchor, context);
  m_nTipShown = 0;
  // The column is sized once the list has its new size (the scroll bars
  // follow the column).
  list.SetColumnWidth(0, 1);
  ::SetWindowPos(list.m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (columnWidth > 0) {
    list.SetColumnWidth(0, columnWidth);
  } else {
    list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    list.SetColumnWidth(0, list.GetColumnWidth(0) + 16);
  }
  ::SetWindowPos(list.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (row > 0) {
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(0, FALSE);
  }
  // From here keys arrive at the list window, and PreTranslateMessage has to send the typed ones
  // on to the script pane.
  list.SetFocus();
  // A word already begun becomes the filter, so further typing extends it and Backspace shortens
  // it. After a "." the filter starts empty.
  if (!context.empty() && context[0] != L'.') m_typedFilter = context;
  return 1;
}

int CNxdFormView::SelectTypedEntry() {
  if (m_typedFilter.empty()) return 1;
  if (!m_completionList.m_hWnd) return 0;
  for (int row = 0; row < m_completionList.GetItemCount(); ++row) {
    CString text = m_completionList.GetItemText(row, 0);
    // The first matching row wins, so the order of the candidates decides which one is offered.
    if (!NxdPrefixMatch(std::wstring((LPCWSTR)text, (size_t)text.GetLength()), m_typedFilter)) continue;
    m_completionList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_completionList.EnsureVisible(row, FALSE);
    return 1;
  }
  return 0;
}

BOOL CNxdFormView::IsCompletionListVisible() const {
  return m_completionList.m_hWnd && ::IsWindowVisible(m_completionList.m_hWnd);
}

void CNxdFormView::HideCompletionList() {
  // Also a list inside a pane that is out of sight (a page left) is closed.
  if (!m_completionList.m_hWnd || !(m_completionList.GetStyle() & WS_VISIBLE)) return;
  // Must be read before hiding, since hiding a window can move the focus. The pane gets the focus
  // only if the list had it.
  const bool hadFocus = ::GetFocus() == m_completionList.m_hWnd;
  m_completionList.ShowWindow(SW_HIDE);
  if (hadFocus && m_scriptPane.m_hWnd) m_scriptPane.SetFocus();
}

// Changing msg->hwnd redirects a key: the message goes on through the loop and is dispatched to
// the new window. Returning TRUE swallows it.
BOOL CNxdFormView::PreTranslateMessage(MSG* msg) {
  const BOOL visible = IsCompletionListVisible();
  const BOOL forList = m_completionList.m_hWnd && msg->hwnd == m_completionList.m_hWnd;
  switch (msg->message) {
    case WM_KEYDOWN:
      if (visible) {
        switch (msg->wParam) {
          // While the list is visible, Enter is swallowed wherever the focus is, so no line break
          // gets into the text; the entry is inserted only when the key was meant for the list.
          case VK_RETURN:
            if (forList) {
              m_completionList.m_strTyped = m_typedFilter;
              m_completionList.InsertSelection();
            }
            HideCompletionList();
            return TRUE;
          case VK_LEFT:
          case VK_RIGHT: HideCompletionList(); break;
          // These keys stay with the list and move its selection; other keys go to the pane.
          case VK_UP:
          case VK_DOWN:
          case VK_PRIOR:
          case VK_NEXT:
          case VK_HOME:
          case VK_END: break;
          default:
            if (forList && m_scriptPane.m_hWnd) msg->hwnd = m_scriptPane.m_hWnd;
            break;
        }
      } else if (forList && IsKeypadOrDelete(msg->wParam) && m_scriptPane.m_hWnd) {
        msg->hwnd = m_scriptPane.m_hWnd;
      }
      break;
    case WM_CHAR:
      if (forList && m_scriptPane.m_hWnd) msg->hwnd = m_scriptPane.m_hWnd;
      // Keeps the filter in step with the text. With "ab" typed, Backspace leaves "a"; once the
      // filter is empty, the next Backspace closes the list, as does a character that leaves no
      // row matching.
      if (visible) {
        if (msg->wParam == VK_BACK) {
          if (m_typedFilter.empty()) HideCompletionList();
          else m_typedFilter.pop_back();
        } else {
          m_typedFilter += (wchar_t)msg->wParam;
          if (!SelectTypedEntry()) HideCompletionList();
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (visible) {
        CRect listRect;
        m_completionList.GetWindowRect(&listRect);
        // Both the rectangle and msg->pt are in screen coordinates, so no conversion is needed.
        if (!listRect.PtInRect(msg->pt)) HideCompletionList();
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (visible) {
        if (forList) {
          m_completionList.m_strTyped = m_typedFilter;
          m_completionList.InsertSelection();
        }
        HideCompletionList();
        // Swallowed, because the list is already hidden and its entry inserted.
        return TRUE;
      }
      break;
    default: break;
  }
  if (visible && forList && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return CView::PreTranslateMessage(msg);
}

BOOL CNxdFormView::PreTranslateCompletionTriggers(MSG* msg) {
  if (!m_scriptPane.m_hWnd || msg->hwnd != m_scriptPane.m_hWnd) return FALSE;
  const BOOL tipShown = m_nTipShown || m_completionList.m_nTipShown;
  if (msg->message == WM_CHAR) {
    if (msg->wParam == L'.') {
      // The "." goes into the text first, so that the members of the object
      // before it are listed.
      ::DispatchMessageW(msg);
      ShowMemberList();
      // The character was dispatched above; passing it on would insert the "." twice.
      return TRUE;
    }
    if (msg->wParam == L'(') {
      ShowParameterInfo();
      // The "(" has not been inserted yet, so it must go on to the pane.
      return FALSE;
    }
    if (msg->wParam == L')' && tipShown) {
      m_scriptPane.Send(SCI_CALLTIPCANCEL);
      m_nTipShown = 0;
    }
    return FALSE;
  }
  if (msg->message == WM_KEYDOWN && tipShown && (msg->wParam == VK_RIGHT || msg->wParam == VK_LEFT)) {
    const long caret = m_scriptPane.GetCurrentPosition();
    std::wstring word = NxdPaneWord(m_scriptPane, msg->wParam == VK_RIGHT ? caret - 1 : caret);
    const wchar_t paren = msg->wParam == VK_RIGHT ? L')' : L'(';
    if (!word.empty() && word[0] == paren) {
      m_scriptPane.Send(SCI_CALLTIPCANCEL);
      m_nTipShown = 0;
    }
  }
  return FALSE;
}

// The order is fixed: SaveMarkers reads the marks out of the panes and stops without a script
// window, so it has to run before they are destroyed. With no host or project, nothing is stored.
void CNxdFormView::OnDestroy() {
  INxdFormWindowHost* host = NxdGetFormWindowHost();
  SaveMarkers(host ? host->GetCurrentProject() : nullptr);
  if (m_xmlPane.m_hWnd) m_xmlPane.DestroyWindow();
  if (m_scriptPane.m_hWnd) m_scriptPane.DestroyWindow();
  CView::OnDestroy();
}
