// The script editor control: set-up, text exchange, lines, margins, markers
// and the lexer with the settings the owner gave it.
#include "mossglen/SciTE.h"
#include "mossglen/SciDialogs.h"
#include "SciTEText.h"

#include <Scintilla.h>
#include "Scintilla320.h"
#include "SciFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The set-lexer message of older releases of the component; our editor
// still answers it.
constexpr UINT kOldSetLexer = 4001;
// Margin numbers of the component: 0 holds the line numbers, 1 the markers, 2 the fold signs.
constexpr int kFoldMargin = 2;
constexpr int kMarkerMargin = 1;
constexpr int kMarginWidth = 16;

// True only when RegisterClasses did the registering itself, so classes that were there before are
// never released from here.
bool g_classesRegistered = false;

// The longest line of the editor's text, read from the component's own
// buffer where a line ends as the component's line index ends it (CR, LF or
// CR LF), so a long document costs no window message a line. Answers 0 when
// the component counts other line ends too.
bool LongestLineOfWindow(HWND editor, long& line, long& length) {
  // With further line ends active, a byte scan for CR and LF would number lines differently from
  // the component. The caller then asks for the lengths line by line.
  if (::SendMessageW(editor, SCI_GETLINEENDTYPESACTIVE, 0, 0) != SC_LINE_END_TYPE_DEFAULT) return false;
  const long size = (long)::SendMessageW(editor, SCI_GETLENGTH, 0, 0);
  // The pointer goes straight into the component's buffer and holds only until the document
  // changes, so it is used at once and not kept. An empty document is not asked for one.
  const char* text = size > 0 ? (const char*)::SendMessageW(editor, SCI_GETCHARACTERPOINTER, 0, 0) : nullptr;
  if (size > 0 && !text) return false;
  const scite::LineSpan span = scite::LongestLine(text, size);
  line = span.line;
  length = span.length;
  return true;
}

}  // namespace

namespace scite {

// UTF-16 to UTF-8 as the system's conversion does it (a surrogate pair gives
// four bytes, a lone surrogate U+FFFD), through the base library's encoder.
Qz_AString ToUtf8(LPCWSTR text) {
  Qz_AString out;
  // Null and empty text both give an empty string, which the searches take as nothing to find.
  if (!text || !*text) return out;
  const size_t units = wcslen(text);
  const size_t bytes = QzUtf8Encode(text, units, nullptr, nullptr);
  // Lengths are int and one byte is needed for the closing zero. Longer text gives an empty
  // result, not a cut one.
  if (bytes > (size_t)INT_MAX - 1) return out;
  char* room = out.GetBuffer((int)bytes);
  if (!room) return out;
  QzUtf8Encode(text, units, (unsigned char*)room, nullptr);
  // The count is passed explicitly, so the string is not measured again up to its first zero.
  out.ReleaseBuffer((int)bytes);
  return out;
}

// This form measures up to the first zero; callers whose text may contain zeros use the form with
// a count.
Utf8Text::Utf8Text(LPCWSTR text) : Utf8Text(text, text ? wcslen(text) : 0) {}

Utf8Text::Utf8Text(LPCWSTR text, size_t units) {
  // Null text, a count of 0, too many bytes or a failed allocation all leave the object without a
  // buffer, so users of GetString must cope with empty text.
  if (!text || !units) return;
  // Two tight passes (count, write) into a plain buffer: a loaded script
  // passes here whole, and the buffer is neither cleared first nor after.
  const size_t bytes = QzUtf8Encode(text, units, nullptr, nullptr);
  if (bytes > (size_t)INT_MAX - 1) return;
  bytes_.reset(new (std::nothrow) char[bytes + 1]);
  if (!bytes_) return;
  QzUtf8Encode(text, units, (unsigned char*)bytes_.get(), nullptr);
  // The closing zero is outside length_. SCI_SETTEXT needs it, as it reads up to a zero.
  bytes_[bytes] = 0;
  length_ = (int)bytes;
}

namespace {

// Whether one of the eight bytes of w is a CR or an LF.
inline bool HasLineEndByte(unsigned long long w) {
  // The XOR turns each wanted byte into 0, and only a zero byte makes (x - 1) & ~x set its high
  // bit. For LF, 0x0A ^ 0x0A = 0, less 1 is 0xFF, giving 0x80; for 'A', 0x41 ^ 0x0A = 0x4B, less 1
  // is 0x4A, giving 0. A borrow can mark a byte wrongly only above a real hit, so the yes or no
  // for the whole word is exact, but not the position.
  const unsigned long long kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const unsigned long long lf = w ^ (kOnes * '\n'), cr = w ^ (kOnes * '\r');
  return (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
}

// The position after the next line end at or after from (after the LF,
// after a CR not followed by LF), or size when none follows. One pass over
// the bytes, eight at a time where there is no CR or LF among them.
long NextLineEnd(const char* text, long from, long size) {
  long i = from;
  for (;;) {
    while (i + 8 <= size) {
      unsigned long long w;
      // memcpy reads the word from an address that need not be aligned to eight.
      memcpy(&w, text + i, 8);
      if (HasLineEndByte(w)) break;
      i += 8;
    }
    // The next bytes, at most eight, either hold the line end or are the tail too short for a
    // word. In "abcdefghij\r\nk" (13 bytes) the first word is skipped, the bytes from 8 on are
    // tested one by one, the CR is found at 10 and the answer is 12.
    const long stop = i + 8 < size ? i + 8 : size;
    for (; i < stop; ++i) {
      if (text[i] == '\n') return i + 1;
      // The byte after a CR is read directly, so a CR LF split between two words still counts as
      // one line end. The size test comes first, as a CR may be the last byte.
      if (text[i] == '\r') return i + 1 < size && text[i + 1] == '\n' ? i + 2 : i + 1;
    }
    if (i >= size) return size;
  }
}

}  // namespace

LineSpan LongestLine(const char* text, long size) {
  LineSpan longest;
  long line = 0;
  for (long start = 0; start < size; ++line) {
    const long end = NextLineEnd(text, start, size);
    // Strictly greater, so the first of several equally long lines is kept.
    if (end - start > longest.length) {
      longest.length = end - start;
      longest.line = line;
    }
    start = end;
  }
  return longest;
}

CString FromUtf8(const char* bytes, int n) {
  if (!bytes || n <= 0) return CString();
  Qz_WString w(bytes, n, CP_UTF8);
  // The length is carried over explicitly, so a zero character inside the text does not end it.
  return CString(w.GetString(), w.GetLength());
}

}  // namespace scite

// Called at detach: the classes go with the library when it registered them.
void MossglenReleaseEditorClasses() {
  // Clearing the flag makes a second call harmless.
  if (g_classesRegistered) Scintilla_ReleaseResources();
  g_classesRegistered = false;
}

IMPLEMENT_DYNCREATE(CSciTE, CWnd)

BEGIN_MESSAGE_MAP(CSciTE, CWnd)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_GETDLGCODE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSciTE::CSciTE()
    : m_pFindDlg(nullptr),
      m_pReplaceDlg(nullptr),
      m_nCodePage(0),
      m_pSearchText(nullptr),
      m_pFindList(nullptr),
      m_pReplaceList(nullptr),
      m_bLinenumbers(0),
      m_bSelection(1),
      m_bFolding(0),
      m_nSearchflags(0),
      m_nSelStart(0),
      m_nSelEnd(0),
      m_nCaret(0),
      m_nMatchStart(-1),
      m_nMatchEnd(-1) {}

CSciTE::~CSciTE() {
  // The window must go while the object is still a CSciTE; once the base destructor runs,
  // OnDestroy of this class is no longer reached and the dialogs would stay.
  if (m_hWnd) DestroyWindow();
}

BOOL CSciTE::RegisterClasses() {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  // The class must be registered before Create is called. One that is already there counts as
  // success, but the flag stays false because its release is not ours.
  if (::GetClassInfoExW(MossglenInstance(), VQ_SCINTILLA_CLASS, &info)) return TRUE;
  if (Scintilla_RegisterClasses(MossglenInstance())) {
    g_classesRegistered = true;
    return TRUE;
  }
  // The class may have been registered since the check above; that failure is success too.
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LRESULT CSciTE::Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
  // Without a window every message answers 0, so setters do nothing and getters return 0 before
  // Create and after destruction. With one, the message passes through WindowProc below, which is
  // how settings made here get remembered.
  return m_hWnd ? ::SendMessageW(m_hWnd, msg, wParam, lParam) : 0;
}

LRESULT CSciTE::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SCI_SETPROPERTY:
      // Properties are remembered on their way to the component, whoever sends them. A key is kept
      // once with its latest value: "fold" set to "1" and then "0" leaves one entry, "0".
      if (wParam && lParam) {
        const std::string key = (const char*)wParam, value = (const char*)lParam;
        bool found = false;
        for (auto& kv : m_properties)
          if (kv.first == key) {
            kv.second = value;
            found = true;
          }
        if (!found) m_properties.emplace_back(key, value);
      }
      break;
    case SCI_SETKEYWORDS:
      // There are nine keyword sets, 0 to 8. A null list is stored as empty, which
      // ApplyLexerSettings skips.
      if (wParam < 9) m_keywords[wParam] = lParam ? (const char*)lParam : "";
      break;
    case kOldSetLexer:
      // SetLexer sends SCI_SETILEXER, which comes back to this procedure and takes the case below.
      // The old message itself is not passed on.
      SetLexer((int)wParam);
      return 0;
    case SCI_SETILEXER: {
      // The component has to take the new lexer first, since properties and keywords go to the
      // lexer that is current.
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      ApplyLexerSettings();
      return r;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CSciTE::ApplyLexerSettings() {
  // Sent straight to the component's own procedure, past the caches above.
  const auto props = m_properties;
  for (const auto& kv : props) CWnd::WindowProc(SCI_SETPROPERTY, (WPARAM)kv.first.c_str(), (LPARAM)kv.second.c_str());
  for (int i = 0; i < 9; ++i) {
    // An unset list is not sent, so it does not replace what the lexer starts with.
    if (m_keywords[i].empty()) continue;
    const std::string words = m_keywords[i];
    CWnd::WindowProc(SCI_SETKEYWORDS, i, (LPARAM)words.c_str());
  }
  // From 0 to -1 is the whole document; properties and keywords both change how existing text is
  // styled.
  CWnd::WindowProc(SCI_COLOURISE, 0, -1);
}

// ---- window -------------------------------------------------------------

BOOL CSciTE::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A top-level editor (no parent) gets no child id.
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  // Windows reads this parameter as a control id for a child window and as a menu handle
  // otherwise, so the style decides what may be passed.
  HMENU idOrMenu = (style & WS_CHILD) ? (HMENU)(UINT_PTR)id : nullptr;
  // The rectangle holds corners but the call wants a size: 10, 20, 110, 220 becomes 100 wide and
  // 200 high.
  return CreateEx(WS_EX_CLIENTEDGE, VQ_SCINTILLA_CLASS, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, owner, idOrMenu)
             ? 1
             : 0;
}

void CSciTE::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
}

void CSciTE::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  // Selection and caret are noted as the focus leaves. SetSel writes the first two members as
  // well.
  m_nSelStart = (long)Send(SCI_GETSELECTIONSTART);
  m_nSelEnd = (long)Send(SCI_GETSELECTIONEND);
  m_nCaret = (long)Send(SCI_GETCURRENTPOS);
}

UINT CSciTE::OnGetDlgCode() {
  // Inside a dialog the Tab key would otherwise move the focus to the next control instead of
  // reaching the editor.
  return CWnd::OnGetDlgCode() | DLGC_WANTTAB;
}

void CSciTE::OnDestroy() {
  // The dialogs go first, while the editor's window is still there to take back the focus.
  // Clearing the pointers keeps them from being closed twice.
  SciCloseDialog(m_pFindDlg);
  m_pFindDlg = nullptr;
  SciCloseDialog(m_pReplaceDlg);
  m_pReplaceDlg = nullptr;
  CWnd::OnDestroy();
}

BOOL CSciTE::NotifyProc(UINT, LPARAM notification, LRESULT*) {
  const SCNotification* n = (const SCNotification*)notification;
  // The component notifies its parent window, so the owner has to forward the message here. 0
  // means it came from another window; 1 means it was this editor's, even if its code needs no
  // action.
  if (!n || !m_hWnd || n->nmhdr.hwndFrom != m_hWnd) return 0;
  if (n->nmhdr.code == SCN_UPDATEUI)
    UpdateUI();
  else if (n->nmhdr.code == SCN_MARGINCLICK)
    DoDefaultFolding(n->margin, (long)n->position);
  return 1;
}

// ---- text ---------------------------------------------------------------

char* CSciTE::GetText() {
  // The caller owns the buffer and frees it with delete[]. An empty document gives an empty
  // string, not null.
  const LRESULT length = Send(SCI_GETLENGTH);
  // One more byte is needed for the closing zero, and 0x7FFFFFFE + 1 is the largest signed 32-bit
  // value.
  if (length < 0 || length > 0x7FFFFFFE) return nullptr;
  char* buffer = new char[length + 1];
  buffer[0] = 0;
  Send(SCI_GETTEXT, (WPARAM)length + 1, (LPARAM)buffer);
  buffer[length] = 0;
  return buffer;
}

void CSciTE::GetText(CString& text) {
  text.Empty();
  // The document's own length: a zero byte in it is text like any other.
  const long length = GetLength();
  char* bytes = GetText();
  // On failure the caller's string stays empty, as it was cleared above.
  if (!bytes) return;
  text = scite::FromUtf8(bytes, (int)length);
  delete[] bytes;
}

void CSciTE::SetText(LPCWSTR text) {
  // The text ends at its first zero; SetWholeText takes a count and keeps zeros.
  const scite::Utf8Text utf8(text);
  SetUtf8Text(utf8.GetString());
}

void CSciTE::SetWholeText(LPCWSTR text, int length) {
  // A length of zero or less empties the document.
  const scite::Utf8Text utf8(text, length > 0 ? (size_t)length : 0);
  SetUtf8Text(utf8.GetString(), utf8.GetLength());
}

void CSciTE::SetUtf8Text(const char* text) { SetUtf8Text(text, -1); }

void CSciTE::SetUtf8Text(const char* text, long length) {
  // A read-only document ignores changes to its text, so the state is lifted for the change and
  // put back afterwards.
  const BOOL readOnly = GetReadOnly();
  SetReadOnly(FALSE);
  // A negative length means the text ends at its first zero, 0 means empty, and a positive one is
  // a byte count. A null pointer is accepted with the first two.
  if (length < 0) {
    Send(SCI_SETTEXT, 0, (LPARAM)(text ? text : ""));
  } else {
    // Emptied, then the bytes by their count: a zero among them stays.
    Send(SCI_SETTEXT, 0, (LPARAM)"");
    if (length > 0) Send(SCI_APPENDTEXT, (WPARAM)length, (LPARAM)text);
  }
  Send(SCI_UPDATELINENUMBERWIDTH);
  SetReadOnly(readOnly);
  GotoPosition(0);
  // The longest line may be a different one now, so the scroll width is worked out again.
  RefreshHScrollInfo();
}

int CSciTE::AppendText(int, LPCWSTR text) {
  const BOOL readOnly = GetReadOnly();
  // Read-only is lifted as in SetUtf8Text, but the caret is left where it is. The first parameter
  // is not used, and the answer is the new line count.
  SetReadOnly(FALSE);
  const scite::Utf8Text utf8(text);
  Send(SCI_APPENDTEXT, utf8.GetLength(), (LPARAM)utf8.GetString());
  SetReadOnly(readOnly);
  const int lines = (int)GetLineCount();
  if (lines > 0) RefreshHScrollInfo();
  return lines;
}

void CSciTE::RefreshHScrollInfo() {
  // These values also mean "nothing found": LongestLineOfWindow writes to them only when it
  // succeeds, so the loop below can start from them.
  long longest = -1, most = 0;
  if (!LongestLineOfWindow(m_hWnd, longest, most)) {
    const long lines = GetLineCount();
    for (long i = 0; i < lines; ++i) {
      const long n = (long)Send(SCI_LINELENGTH, i);
      if (n > most) {
        most = n;
        longest = i;
      }
    }
  }
  // An empty document has no line to measure, and the scroll width stays as it is.
  if (longest < 0 || most == 0) return;
  // Up to where the line's text ends, whatever line end (or none) follows it.
  const long x = (long)Send(SCI_POINTXFROMPOSITION, 0, Send(SCI_GETLINEENDPOSITION, longest));
  // The width never goes below 2000 pixels: a line ending at 800 gives 2000, one ending at 3500
  // gives 3500.
  if (x != (long)Send(SCI_GETSCROLLWIDTH)) Send(SCI_SETSCROLLWIDTH, x > 2000 ? x : 2000);
}

void CSciTE::SetTop(long line) {
  SetFocus();
  // Moving the caret may scroll the view, so the first visible line is set after it. Lines count
  // from 0 here, unlike in GotoLine.
  Send(SCI_GOTOLINE, line);
  Send(SCI_SETFIRSTVISIBLELINE, line);
}

long CSciTE::GetLength() { return (long)Send(SCI_GETLENGTH); }
long CSciTE::GetLineCount() { return (long)Send(SCI_GETLINECOUNT); }
long CSciTE::GetTextLength() { return (long)Send(SCI_GETTEXTLENGTH); }

long CSciTE::GetLineLength(long line) {
  // A line outside the document has length 0. Otherwise the count is in bytes and includes the
  // line end.
  if (line < 0 || line >= GetLineCount()) return 0;
  return (long)Send(SCI_LINELENGTH, line);
}

CString CSciTE::GetLine(long line) {
  const long n = GetLineLength(line);
  if (n <= 0) return CString();
  // SCI_GETLINE writes no closing zero, so the buffer has one byte more and starts out zeroed.
  std::string buffer(n + 1, '\0');
  Send(SCI_GETLINE, line, (LPARAM)&buffer[0]);
  // The last byte (the line end's last byte) is dropped.
  return scite::FromUtf8(buffer.data(), n - 1);
}

CString CSciTE::GetSelectedText() {
  const long start = GetSelectionStart(), end = GetSelectionEnd();
  if (end - start <= 0) return CString();
  // Copying a rectangular selection adds a line end for each line, so there is room for more than
  // the distance between start and end.
  std::string buffer(end - start + GetLineCount() + 2, '\0');
  const long n = (long)Send(SCI_GETSELTEXT, 0, (LPARAM)&buffer[0]);
  // The text ends at the first zero byte, which makes it unimportant whether the returned count
  // includes the closing zero.
  return scite::FromUtf8(buffer.data(), (int)strnlen(buffer.data(), n > 0 ? n : buffer.size()));
}

CString CSciTE::TextRange(long start, long end) {
  if (end - start <= 0) return CString();
  // Positions are bytes. The extra byte is for the zero the component writes, which n does not
  // count.
  std::string buffer(end - start + 1, '\0');
  Sci_TextRange range{{start, end}, &buffer[0]};
  const long n = (long)Send(SCI_GETTEXTRANGE, 0, (LPARAM)&range);
  return scite::FromUtf8(buffer.data(), n);
}

int CSciTE::GetCompositUse() { return (int)Send(SCI_GETCOMPOSITUSE, (WPARAM)m_nCodePage); }

int CSciTE::GetFormatFromExtension(LPCWSTR ext) { return SciFormatFromExtension(ext); }

void CSciTE::SetCodePage(int codePage) {
  m_nCodePage = codePage;
  // The component stays in UTF-8 whatever page is given, because all text exchange here converts
  // to and from UTF-8. The requested page is only remembered.
  Send(SCI_SETCODEPAGE, SC_CP_UTF8);
}

UINT CSciTE::Activecodepage(UINT cp) {
  struct Row {
    UINT result;
    std::initializer_list<UINT> pages;
  };
  static const Row rows[] = {
      {1256, {708, 720, 862, 1256, 28596}}, {852, {852}}, {866, {866}}, {874, {874}},
      {932, {932, 50220, 50221, 50222, 50932, 51932}}, {936, {936, 52936}}, {949, {949, 50225, 50949, 51949}},
      {950, {950}}, {65001, {1200, 1201, 65000, 65001}}, {1250, {1250, 28592}},
      {1251, {1251, 20866, 21866, 28595}}, {1253, {1253, 28597}}, {1254, {1254, 28593}},
      {1255, {1255, 28598, 38598}}, {1257, {1257, 28594}}, {1258, {1258}},
  };
  // The first row that lists the page decides: 28592 gives 1250 and 20866 gives 1251. A page in no
  // row gives 1252.
  for (const Row& row : rows)
    for (UINT p : row.pages)
      if (p == cp) return row.result;
  return 1252;
}

Qz_WString CSciTE::AnsiToUnicode(LPCWSTR text, int) {
  if (!text || !*text) return Qz_WString();
  // The text goes through the component's UTF-8 form and is read back as
  // UTF-8, so it comes back as it was.
  const Qz_AString utf8 = scite::ToUtf8(text);
  return Qz_WString(utf8.GetString(), utf8.GetLength(), CP_UTF8);
}

// ---- set-up and lexer ---------------------------------------------------

void CSciTE::Init(int eolMode) {
  Send(SCI_CLEARDOCUMENTSTYLE);
  // The component keeps 8 style bits per byte; there is no style-bit setting.
  Send(SCI_SETINDENTATIONGUIDES, SC_IV_REAL);
  Send(SCI_SETUSETABS, 1);
  Send(SCI_SETTABWIDTH, 4);
  // An indent of 0 makes the component use the tab width, so one level is 4 columns.
  Send(SCI_SETINDENT, 0);
  Send(SCI_SETCARETPERIOD, 400);
  Send(SCI_SETCARETWIDTH, 2);
  static const char* const foldProps[] = {"fold", "fold.html", "fold.html.preprocessor", "fold.comment",
                                          "fold.at.else", "fold.flags", "fold.preprocessor",
                                          "styling.within.preprocessor", "asp.default.language"};
  // These pass through WindowProc and are remembered, so each lexer set later gets them again; no
  // lexer has to be there yet.
  for (const char* p : foldProps) Send(SCI_SETPROPERTY, (WPARAM)p, (LPARAM) "1");
  Send(SCI_SETFOLDFLAGS, 16);
  Send(SCI_SETMARGINMASKN, kFoldMargin, SC_MASK_FOLDERS);
  // Limits the change notifications to inserted and deleted text.
  Send(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
  // Without this the component reports no clicks in the fold margin, and DoDefaultFolding would
  // not be called.
  Send(SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
  Send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDEROPEN, SC_MARK_MINUS);
  Send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDER, SC_MARK_PLUS);
  for (int m : {SC_MARKNUM_FOLDERSUB, SC_MARKNUM_FOLDERTAIL, SC_MARKNUM_FOLDEREND, SC_MARKNUM_FOLDEROPENMID,
                SC_MARKNUM_FOLDERMIDTAIL})
    Send(SCI_MARKERDEFINE, m, SC_MARK_EMPTY);
  static const std::pair<int, COLORREF> fores[] = {{0, RGB(0, 0, 0)},     {2, RGB(0, 64, 0)},  {5, RGB(0, 0, 255)},
                                                   {6, RGB(200, 20, 0)},  {9, RGB(0, 0, 255)}, {10, RGB(255, 0, 64)},
                                                   {11, RGB(0, 0, 0)}};
  for (const auto& f : fores) Send(SCI_STYLESETFORE, f.first, f.second);
  // The first message converts line ends already in the text, the second sets those typed from now
  // on; one without the other would mix them.
  Send(SCI_CONVERTEOLS, eolMode);
  Send(SCI_SETEOLMODE, eolMode);
  static const struct {
    int symbol;
    COLORREF back;
  } markers[] = {{SC_MARK_ROUNDRECT, RGB(128, 255, 255)},
                 {SC_MARK_CIRCLE, RGB(255, 0, 0)},
                 {SC_MARK_ARROW, RGB(255, 255, 128)},
                 {SC_MARK_MINUS, RGB(0, 255, 0)}};
  // The position in the table is the marker number, so the rows must stay in step with the numbers
  // passed to SCI_MARKERADD.
  for (int i = 0; i < 4; ++i) {
    Send(SCI_MARKERDEFINE, i, markers[i].symbol);
    Send(SCI_MARKERSETBACK, i, markers[i].back);
  }
  SetDisplayLinenumbers(1);
  SetDisplayFolding(1);
  SetDisplaySelection(1);
  Send(SCI_INITLINENUMBERWIDTH);
}

void CSciTE::SetLexer(int lexer) {
  // The new lexer gets the owner's properties and keyword lists again when
  // the component takes it (see WindowProc).
  Send(SCI_SETILEXER, 0, (LPARAM)SciCreateLexerOfFormat(lexer));
}

// The value is the address of a zero-terminated list for set 0. WindowProc keeps a copy, so the
// list survives a change of lexer.
void CSciTE::SetKeyWords(LONG_PTR keywords) { Send(SCI_SETKEYWORDS, 0, keywords); }

// This copies the default style to all the others, so set the default first and single styles
// afterwards.
void CSciTE::StyleClearAll() { Send(SCI_STYLECLEARALL); }
void CSciTE::Refresh() { Send(SCI_COLOURISE, 0, -1); }

void CSciTE::SetFontname(int style, LPCWSTR name) {
  const Qz_AString utf8 = scite::ToUtf8(name);
  Send(SCI_STYLESETFONT, style, (LPARAM)utf8.GetString());
}
void CSciTE::SetFontheight(int style, int points) { Send(SCI_STYLESETSIZE, style, points); }
void CSciTE::SetForeground(int style, COLORREF c) { Send(SCI_STYLESETFORE, style, c); }
void CSciTE::SetBackground(int style, COLORREF c) { Send(SCI_STYLESETBACK, style, c); }
void CSciTE::SetBold(int style, BOOL on) { Send(SCI_STYLESETBOLD, style, on ? 1 : 0); }
void CSciTE::SetItalic(int style, BOOL on) { Send(SCI_STYLESETITALIC, style, on ? 1 : 0); }
void CSciTE::SetStrikeOut(int style, BOOL on) { Send(SCI_STYLESETSTRIKEOUT, style, on ? 1 : 0); }
void CSciTE::SetUnderline(int style, BOOL on) { Send(SCI_STYLESETUNDERLINE, style, on ? 1 : 0); }

// ---- margins ------------------------------------------------------------

int CSciTE::GetLinenumberChars() {
  int digits = 1;
  // One digit is added per division by ten: 120 goes to 12 and then 1, which makes 3 digits and an
  // answer of 4.
  for (long n = GetLineCount(); n >= 10; n /= 10) ++digits;
  return digits + 1;
}

int CSciTE::GetLinenumberWidth() {
  // The same width the component gives margin 0 when the line count changes.
  const int nine = (int)Send(SCI_TEXTWIDTH, STYLE_LINENUMBER, (LPARAM) "9");
  // The extra character is taken off again, so 120 lines give three times the width of a nine in
  // the line number style.
  return (GetLinenumberChars() - 1) * nine;
}

void CSciTE::SetDisplayLinenumbers(BOOL show) {
  // Both sides are negated so that any nonzero BOOL counts as on. An unchanged state leaves the
  // margin alone.
  if (!show == !m_bLinenumbers) return;
  // With 120 lines and a nine 7 pixels wide this is 21 + 4 = 25; a width of 0 hides the margin.
  Send(SCI_SETMARGINWIDTHN, 0, show ? GetLinenumberWidth() + 4 : 0);
  m_bLinenumbers = show;
}

void CSciTE::SetDisplaySelection(BOOL show) {
  m_bSelection = show;
  Send(SCI_SETMARGINWIDTHN, kMarkerMargin, show ? kMarginWidth : 0);
}

void CSciTE::SetDisplayFolding(BOOL show) {
  m_bFolding = show;
  Send(SCI_SETMARGINWIDTHN, kFoldMargin, show ? kMarginWidth : 0);
}

int CSciTE::GetVisibleLineCount() {
  // Whole lines of the editor's own line height.
  return (int)Send(SCI_LINESONSCREEN);
}

BOOL CSciTE::GetLineVisible(long line) {
  const long top = GetTop();
  // The lower end is included, so a line shown only partly below the last whole one counts: with
  // top 10 and 20 whole lines, 10 to 30 are visible.
  return line >= top && line <= top + GetVisibleLineCount() ? 1 : 0;
}

// ---- editing ------------------------------------------------------------

void CSciTE::Cut() { Send(SCI_CUT); }
void CSciTE::Copy() { Send(SCI_COPY); }
void CSciTE::Paste() {
  Send(SCI_PASTE);
  // Pasted text can add lines and so digits to the line numbers.
  Send(SCI_UPDATELINENUMBERWIDTH);
}
void CSciTE::Delete() { Send(SCI_CLEAR); }
void CSciTE::Undo() { Send(SCI_UNDO); }
void CSciTE::Redo() { Send(SCI_REDO); }
BOOL CSciTE::CanUndo() { return Send(SCI_CANUNDO) ? 1 : 0; }
BOOL CSciTE::CanRedo() { return Send(SCI_CANREDO) ? 1 : 0; }
BOOL CSciTE::CanPaste() { return Send(SCI_CANPASTE) ? 1 : 0; }
BOOL CSciTE::CanCopy() { return GetSelectionEnd() - GetSelectionStart() > 0 ? 1 : 0; }
void CSciTE::SelectAll() { Send(SCI_SELECTALL); }
BOOL CSciTE::GetOverstrike() { return (BOOL)Send(SCI_GETOVERTYPE); }
void CSciTE::SetOverstrike(BOOL on) { Send(SCI_SETOVERTYPE, on ? 1 : 0); }
BOOL CSciTE::IsModified() { return (BOOL)Send(SCI_GETMODIFY); }
void CSciTE::SetReadOnly(BOOL on) { Send(SCI_SETREADONLY, on ? 1 : 0); }
BOOL CSciTE::GetReadOnly() { return (BOOL)Send(SCI_GETREADONLY); }
void CSciTE::ClearUndoBuffer() { Send(SCI_EMPTYUNDOBUFFER); }
// IsModified answers relative to this point, so it is 0 right after the call.
void CSciTE::SetSavePoint() { Send(SCI_SETSAVEPOINT); }
void CSciTE::SetTabSize(long width) { Send(SCI_SETTABWIDTH, width); }
void CSciTE::SetIndentSize(long width) { Send(SCI_SETINDENT, width); }
void CSciTE::SetUseTab(BOOL on) { Send(SCI_SETUSETABS, on ? 1 : 0); }
void CSciTE::SetAutoIndent(bool on) { Send(SCI_SETAUTOINDENT, on ? 1 : 0); }

// ---- caret and selection ------------------------------------------------

long CSciTE::GetCurrentPosition() { return (long)Send(SCI_GETCURRENTPOS); }
long CSciTE::GetCurrentLine() { return (long)Send(SCI_LINEFROMPOSITION, GetCurrentPosition()) + 1; }
// Columns count from 1 and tabs are expanded: with tab width 4, the caret after one leading tab is
// in column 5.
long CSciTE::GetCurrentColumn() { return (long)Send(SCI_GETCOLUMN, GetCurrentPosition()) + 1; }
int CSciTE::GetCurrentStyle() { return (int)Send(SCI_GETSTYLEAT, GetCurrentPosition()); }
int CSciTE::GetCurrentFoldinglevel() {
  const long line = GetCurrentLine() - 1;
  // The mask removes the flag bits, then the base makes the outermost level 0: 0x2402 becomes
  // 0x402, less 0x400 is 2.
  return (int)(Send(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELNUMBERMASK) - SC_FOLDLEVELBASE;
}
long CSciTE::GetSelectionStart() { return (long)Send(SCI_GETSELECTIONSTART); }
long CSciTE::GetSelectionEnd() { return (long)Send(SCI_GETSELECTIONEND); }
void CSciTE::SetSel(long anchor, long caret) {
  m_nSelStart = anchor;
  m_nSelEnd = caret;
  Send(SCI_SETSEL, anchor, caret);
}
// Takes lines counted from 1, while the component counts from 0.
void CSciTE::GotoLine(long line) { Send(SCI_GOTOLINE, line - 1); }
void CSciTE::GotoPosition(long pos) { SetSel(pos, pos); }
long CSciTE::GetTop() { return (long)Send(SCI_GETFIRSTVISIBLELINE); }
void CSciTE::EnsureCaretVisible() { Send(SCI_SCROLLCARET); }

void CSciTE::GotoLineSeleted(long line) {
  const long start = (long)Send(SCI_GETLINESTART, line - 1);
  Send(SCI_GOTOPOS, start + 1);
  // In line mode the component extends the selection to whole lines around the caret, so the caret
  // is placed first.
  Send(SCI_SETSELECTIONMODE, SC_SEL_LINES);
}

void CSciTE::UpdateUI() {
  const long p = GetCurrentPosition();
  // The character before the caret is tested. In "(a)" with the caret at 3, that is the bracket at
  // 2, its partner is at 0, and both are highlighted.
  const long m = (long)Send(SCI_BRACEMATCH, p - 1, 0);
  if (m >= 0)
    Send(SCI_BRACEHIGHLIGHT, p - 1, m);
  else
    Send(SCI_BRACEHIGHLIGHT, (WPARAM)-1, -1);
}

void CSciTE::DoDefaultFolding(int margin, long position) {
  // Clicks in other margins are ignored; the position is turned into the line whose fold is
  // switched.
  if (margin == kFoldMargin) Send(SCI_TOGGLEFOLD, Send(SCI_LINEFROMPOSITION, position));
}

// ---- markers ------------------------------------------------------------

void CSciTE::AddBookmark(long line) { Send(SCI_MARKERADD, line - 1, MARKER_BOOKMARK); }

void CSciTE::DeleteBookmark(long line) {
  if (HasBookmark(line, MARKER_BOOKMARK)) Send(SCI_MARKERDELETE, line - 1, MARKER_BOOKMARK);
}

int CSciTE::HasBookmark(long line, _marker_ kind) {
  // Keeps the shift below within the known markers.
  if (kind < MARKER_BOOKMARK || kind > MARKER_CALLSTACK) return 0;
  const int bit = 1 << kind;
  // The answer is the marker's bit, not 1: kind 2 gives 4 when set. Test it for nonzero only.
  return (int)(Send(SCI_MARKERGET, line - 1) & bit);
}

void CSciTE::FindNextBookmark() {
  const long line = GetCurrentLine() - 1;
  // The search starts below the caret's line, so repeated calls move on. It takes a mask of
  // markers, not a marker number.
  long found = (long)Send(SCI_MARKERNEXT, line + 1, MASK_BOOKMARK);
  // Wraps to the top, which can bring back the bookmark on the caret's own line if it is the only
  // one.
  if (found < 0) found = (long)Send(SCI_MARKERNEXT, 0, MASK_BOOKMARK);
  if (found >= 0) Send(SCI_GOTOLINE, found);
}

void CSciTE::FindPrevBookmark() {
  const long line = GetCurrentLine() - 1;
  // On the first line the start is -1, nothing is found, and the search goes on from the end of
  // the document.
  long found = (long)Send(SCI_MARKERPREVIOUS, line - 1, MASK_BOOKMARK);
  if (found < 0) found = (long)Send(SCI_MARKERPREVIOUS, GetLineCount(), MASK_BOOKMARK);
  if (found >= 0) Send(SCI_GOTOLINE, found);
}

void CSciTE::ClearBookmark() { Send(SCI_MARKERDELETEALL, MARKER_BOOKMARK); }
void CSciTE::ClearBreakpoint() { Send(SCI_MARKERDELETEALL, MARKER_BREAKPOINT); }

bool CSciTE::MarkAsDebugLine(long line, bool set) {
  // The answer is the line's new state. Setting a line does not clear the mark from another, so
  // the caller clears the old line with set false.
  if (set) {
    Send(SCI_MARKERADD, line - 1, MARKER_DEBUGLINE);
    return true;
  }
  if (HasBookmark(line, MARKER_DEBUGLINE)) Send(SCI_MARKERDELETE, line - 1, MARKER_DEBUGLINE);
  return false;
}

bool CSciTE::ToggleLineMarker(long line, _marker_ kind, _marker_mask mask) {
  // The kind and the mask must name the same marker, because one is tested and the other changed.
  // The answer tells whether the line has the marker afterwards; a failed add gives a negative
  // handle and so false.
  if (Send(SCI_MARKERGET, line - 1) & mask) {
    Send(SCI_MARKERDELETE, line - 1, kind);
    return false;
  }
  return Send(SCI_MARKERADD, line - 1, kind) >= 0;
}

bool CSciTE::ToggleBookmark() { return ToggleLineMarker(GetCurrentLine(), MARKER_BOOKMARK, MASK_BOOKMARK); }
bool CSciTE::ToggleBreakpoint(long line) { return ToggleLineMarker(line, MARKER_BREAKPOINT, MASK_BREAKPOINT); }
bool CSciTE::ToggleCallStack(long line) { return ToggleLineMarker(line, MARKER_CALLSTACK, MASK_CALLSTACK); }

// ---- lists --------------------------------------------------------------

BOOL CSciTE::SetFindList(CStringArray* list) {
  // The editor does not own the list, so it must outlive its use here. Null is refused and the
  // earlier list stays.
  if (!list) return 0;
  m_pFindList = list;
  return 1;
}

BOOL CSciTE::SetReplaceList(CStringArray* list) {
  if (!list) return 0;
  m_pReplaceList = list;
  return 1;
}

void CSciTE::AddToList(CStringArray* list, LPCWSTR text) {
  if (!list || !text) return;
  for (INT_PTR i = 0; i < list->GetSize(); ++i)
    if (list->GetAt(i).CompareNoCase(text) == 0) return;
  // New entries go to the end, the order FillCombo relies on when it reads the list backwards.
  list->Add(CString(text));
}
