/*
 * Turns the designer's options XML into a table of font texts, then into an ordered list of
 * styling steps that ApplySourceStyles plays onto the script editor control. Text moves both ways
 * between that control and the grid contents: ShowModelAsSource writes the formats out as XML, and
 * SwitchToLayout reads the edited text back after a trial load. The undo history and save point
 * set when the text is written decide later whether the user is asked about changes. The command
 * class works on the same control and keeps one find text between calls. The control must be
 * created before any of these functions use it, and the options read before the styles are
 * applied.
 */
#include "QzGridCtseSource.h"

#include "QzGridCtseContents.h"
#include "QzGridCtseDlgRes.h"

#include <mossglen/SciTE.h>
#include <qz/QzValue.h>

#include <fstream>
#include <iterator>

namespace {
// Each id serves twice: as the key FindRow looks up and as the name of the child element read from
// "font_info".
const wchar_t* const kRowIds[] = {L"General", L"Xml", L"XmlTag", L"XmlComment", L"XmlAttribute", L"XmlValue"};
// The position here is the index into Row::values. GetSourceStyle reads the values by fixed number
// (0 the face, 8 the background), so a change of order or count must be made there, in the loops
// to 9 and in the size of the array too.
const wchar_t* const kColumns[] = {L"name", L"size", L"Script", L"bold", L"italic", L"underline", L"strikeout",
                                   L"forecolor", L"backcolor"};
const int kXmlLexer = 5;
const int kSourceViewId = 1006;
const UINT kSetCaretFore = 2069;  // the editing component's caret colour

// Ignores case; -1 for a column not in the list, which GetText turns into an empty text.
int ColumnIndex(const wchar_t* column)
{
    for (int i = 0; i < 9; ++i)
        if (qz_stricmp2W(kColumns[i], column) == 0) return i;
    return -1;
}

// Only an empty text takes the fallback; "0" is a real value and replaces the setting.
int IntOf(const Qz_WString& text, int fallback) { return text.IsEmpty() ? fallback : text.ToInteger(); }

SourceStyleStep Step(int style, const SourceStyleFont& f, int font = 1, int fore = 1, int back = 1)
{
    return SourceStyleStep{style, f, font, fore, back};
}
}  // namespace

// All rows exist from the start with empty values, so a lookup by a known id succeeds even before
// any options are read.
SourceStyleTable::SourceStyleTable()
{
    for (const wchar_t* id : kRowIds) {
        Row r;
        r.id = id;
        m_rows.push_back(r);
    }
}

const SourceStyleTable::Row* SourceStyleTable::FindRow(const wchar_t* id) const
{
    for (const Row& r : m_rows)
        if (r.id.CompareNoCase(id) == 0) return &r;
    return nullptr;
}

// A text that does not load, or has no "options", returns before the rows are touched. Once
// "options" is found every row is written again, so nothing of an earlier read remains in them.
int SourceStyleTable::ReadOptions(const wchar_t* text)
{
    Qz_XmlDOM doc(65001);
    if (!text || doc.LoadXML(text) <= 0) return 0;
    const Qz_DOMElement* options = doc.FindTagRecurs(L"options");
    if (!options) return 1;
    const Qz_DOMElement* info = options->GetChildElement(L"font_info");
    for (Row& r : m_rows) {
        const Qz_DOMElement* e = info ? info->GetChildElement(r.id) : nullptr;
        // A row without its element is emptied here rather than skipped.
        for (int c = 0; c < 9; ++c) r.values[c] = e ? e->GetAttrStr(kColumns[c]) : Qz_WString();
        // The indentation settings sit on the "xml" element alone. Each falls back to its present
        // value, so with an empty "tabsize" a fresh table keeps 4.
        if (e && e->GetTag().CompareNoCase(L"xml") == 0) {
            tabSize = IntOf(e->GetAttrStr(L"tabsize"), tabSize);
            indentSize = IntOf(e->GetAttrStr(L"indentsize"), indentSize);
            useTab = IntOf(e->GetAttrStr(L"usetab"), useTab);
        }
    }
    return 1;
}

int SourceStyleTable::ReadOptionsFile(const wchar_t* path)
{
    // Binary mode keeps the runtime from translating line ends or stopping at a Ctrl+Z byte, so
    // the decoder gets the file's exact bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadOptions(Qz_WString(bytes.data(), (int)bytes.size(), 65001));
}

Qz_WString SourceStyleTable::GetText(const wchar_t* id, const wchar_t* column) const
{
    const Row* r = FindRow(id);
    const int c = ColumnIndex(column);
    return r && c >= 0 ? r->values[c] : Qz_WString();
}

// On 0 the caller's font is left as it was; on success it is reset first, so no field of a former
// row survives.
int SourceStyleTable::GetSourceStyle(const wchar_t* id, SourceStyleFont& font, int convert) const
{
    if (!id || !*id) return 0;
    const Row* r = FindRow(id);
    if (!r) return 0;
    font = SourceStyleFont();
    font.face = r->values[0];
    font.size = r->values[1].ToInteger();
    if (convert) {
        HDC screen = GetDC(nullptr);
        // Points are 1/72 inch: size 10 on a 96 dpi screen gives MulDiv(10, 96, 72) = 13 pixels.
        font.size = MulDiv(font.size, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
    }
    font.charset = r->values[2].ToInteger();
    // The "bold" column is taken as a numeric weight, not a flag: ApplySourceStyles compares it
    // with FW_SEMIBOLD (600), so 700 shows bold and 1 does not.
    font.weight = r->values[3].ToInteger();
    font.italic = r->values[4].ToInteger() != 0;
    font.underline = r->values[5].ToInteger() != 0;
    font.strikeout = r->values[6].ToInteger() != 0;
    font.fore = GetColorValue(r->values[7], 1);
    font.back = GetColorValue(r->values[8], 1);
    return 1;
}

// Each channel is subtracted from 255, so a white background gives a black caret and RGB(0, 0,
// 128) gives RGB(255, 255, 127).
DWORD SourceStyleTable::CaretColor() const
{
    SourceStyleFont xml;
    GetSourceStyle(L"Xml", xml, 0);
    return RGB(255 - GetRValue(xml.back), 255 - GetGValue(xml.back), 255 - GetBValue(xml.back));
}

// The order counts, because a later step overwrites what an earlier one set on the same style.
// Styles 11 and 17 first get the "Xml" look and end with that of "XmlTag". Sizes stay in points,
// as the rows are read without conversion.
std::vector<SourceStyleStep> SourceStyleTable::StyleSteps() const
{
    SourceStyleFont xml;
    GetSourceStyle(L"Xml", xml, 0);
    std::vector<SourceStyleStep> steps;
    for (int style : {32, 0, 10, 11, 8}) steps.push_back(Step(style, xml));
    SourceStyleFont brace = xml;
    brace.weight = FW_BOLD;
    steps.push_back(Step(34, brace));
    // Style 35 is built from the same copy as 34, so it keeps the bold weight and differs only in
    // its red foreground.
    brace.fore = RGB(255, 0, 0);
    steps.push_back(Step(35, brace));
    steps.push_back(Step(32, xml, 0, 0, 1));
    steps.push_back(Step(17, xml));
    SourceStyleFont guides = xml;
    // The guides take the caret's colour, the inverse of the background they are drawn on; their
    // font is not set.
    guides.fore = CaretColor();
    steps.push_back(Step(37, guides, 0, 1, 1));
    const struct {
      const wchar_t* id;
      std::vector<int> styles;
    } rows[] = {{L"XmlTag", {1, 2, 12, 11, 13, 17}}, {L"XmlComment", {9}}, {L"XmlAttribute", {3}}, {L"XmlValue", {6, 7, 19}}};
    for (const auto& row : rows) {
        SourceStyleFont f;
        GetSourceStyle(row.id, f, 0);
        // Face and size come from "Xml" for every row, so the whole text keeps one font; weight,
        // italic, underline, strikeout and colours remain the row's own.
        f.face = xml.face;
        f.size = xml.size;
        for (int style : row.styles) steps.push_back(Step(style, f));
    }
    return steps;
}

// Text just written by ShowModelAsSource has an empty undo history and a fresh save point, so
// switching straight back asks nothing.
int SourceBackAsks(int modified, int canUndo) { return modified && canUndo; }

// The answer counts only when the question was asked, and savedOnce only when it was not. Any
// answer other than Yes or No, a 0 from a failed message box included, stays in the source view.
int SourceBackStepFor(int asked, int answer, int savedOnce)
{
    if (asked) {
        if (answer == IDYES) return SBS_SAVE_AND_RELOAD;
        if (answer == IDNO) return SBS_REBUILD_SOURCE;
        return SBS_STAY;
    }
    return savedOnce ? SBS_RELOAD : SBS_SHOW_LAYOUT;
}

// The choice is made before trimming: a selection of "  id " gives "id", but one of blanks alone
// gives an empty text and does not fall back to the word.
Qz_WString SourceFindSeed(const wchar_t* selected, const wchar_t* wordAtCaret)
{
    Qz_WString text(selected && *selected ? selected : wordAtCaret);
    text.Trim();
    return text;
}

int CreateSourceView(CSciTE& view, CWnd* parent, const RECT& rect, int codePage)
{
    if (!view.Create(L"source", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, kSourceViewId)) return 0;
    view.Init(0);
    view.SetCodePage(codePage);
    view.SetLexer(kXmlLexer);
    view.GotoPosition(0);
    // The window is created with WS_VISIBLE, so it has to be hidden explicitly; SwitchToSource
    // shows it later.
    view.ShowWindow(SW_HIDE);
    return 1;
}

void ApplySourceStyles(CSciTE& view, const SourceStyleTable& styles)
{
    // The reset must come first, since it would wipe out the styles set by the steps below.
    view.StyleClearAll();
    view.SendMessage(kSetCaretFore, styles.CaretColor(), 0);
    int indentation = 0;
    for (const SourceStyleStep& s : styles.StyleSteps()) {
        if (s.setsFont) {
            view.SetFontname(s.style, s.font.face);
            view.SetFontheight(s.style, s.font.size);
            view.SetBold(s.style, s.font.weight >= FW_SEMIBOLD);
            view.SetItalic(s.style, s.font.italic);
            view.SetUnderline(s.style, s.font.underline);
            view.SetStrikeOut(s.style, s.font.strikeout);
        }
        if (s.setsFore) view.SetForeground(s.style, s.font.fore);
        if (s.setsBack) view.SetBackground(s.style, s.font.back);
        // Two steps name style 32; the counter lets only the first of them set the tab and
        // indentation values, which belong to the view and not to a style.
        if (s.style == 32 && !indentation++) {
            view.SetTabSize(styles.tabSize);
            view.SetIndentSize(styles.indentSize);
            view.SetUseTab(styles.useTab);
        }
    }
}

// The XML is fetched before the view is touched, so a failure leaves text, caret and undo history
// alone. The caret is read before SetText replaces the text and put back last.
int ShowModelAsSource(CSciTE& view, const QzGridCtseContents& contents)
{
    Qz_WString text;
    if (!contents.GetContentsXml(text)) return 0;
    const long caret = view.GetCurrentPosition();
    view.SetText(text);
    // Without this, Undo could bring back the text from before the switch, and CanUndo would count
    // the replacement as a user's change.
    view.ClearUndoBuffer();
    view.SetSavePoint();
    view.GotoPosition(caret);
    return 1;
}

// The view is shown and focused even when nothing could be written; the caller learns of that only
// from the answer.
int SwitchToSource(CSciTE& view, const QzGridCtseContents& contents)
{
    const int written = ShowModelAsSource(view, contents);
    view.ShowWindow(SW_SHOW);
    view.SetFocus();
    return written;
}

// Loads the text into a throwaway contents object and compares counts, so the real formats are
// never at risk. Three "format" children of which two load give 0. With no "format" child at all,
// the trial must end up with exactly one format.
int SourceTextLoadsWhole(const wchar_t* text)
{
    Qz_XmlDOM doc;
    if (!text || doc.LoadXML(text) <= 0) return 0;
    const Qz_DOMElement* root = doc.FindTagRecurs(L"contents");
    if (!root) return 0;
    int formats = 0;
    for (int i = 0; i < root->GetChildElementCount(); ++i)
        if (root->GetChildElement(i)->GetTag().CompareNoCase(L"format") == 0) ++formats;
    QzGridCtseContents trial;
    return trial.ReadContents(*root) && trial.GetFormatCount() == (formats ? formats : 1);
}

namespace {
// Callers run SourceTextLoadsWhole on the text first; should the load still fail, an empty format
// named "Default" is added.
void ReloadFormats(CSciTE& view, QzGridCtseContents& contents)
{
    CString text;
    view.GetText(text);
    if (!contents.LoadContentsXml(text)) contents.AddFormat(L"Default", Qz_DOMElement());
}
}  // namespace

// Works in a fixed order: ask, check the text, save, reload, hide. Every refusal returns before
// the formats are changed, and the view is hidden only once the step has been carried out.
int SwitchToLayout(CSciTE& view, QzGridCtseContents& contents, int savedOnce, int (*save)(void*, const Qz_WString&),
                   void* saveContext)
{
    const int asked = SourceBackAsks(view.IsModified(), view.CanUndo());
    int answer = 0;
    if (asked) answer = view.MessageBox(L"Apply changes ?", L"Apply Change", MB_YESNOCANCEL | MB_ICONINFORMATION);
    const int step = SourceBackStepFor(asked, answer, savedOnce);
    if (step == SBS_STAY) return step;
    if (step == SBS_SAVE_AND_RELOAD || step == SBS_RELOAD) {
        // A text that would not come back whole as formats is neither saved
        // nor taken: the view keeps it for the user to mend.
        CString text;
        view.GetText(text);
        if (!SourceTextLoadsWhole(text)) {
            view.MessageBox(L"The source does not load as grid contents; it stays as it is in the source view.",
                            L"Apply Change", MB_OK | MB_ICONWARNING);
            return SBS_STAY;
        }
    }
    if (step == SBS_SAVE_AND_RELOAD) {
        CString text;
        view.GetText(text);
        // Saving comes before reloading, so a failed save leaves the formats matching what they
        // were before the edit.
        if (!save || !save(saveContext, Qz_WString((const wchar_t*)text))) return SBS_STAY;
        ReloadFormats(view, contents);
    } else if (step == SBS_REBUILD_SOURCE) {
        // Only the text is rewritten here; the formats never took up the user's edits, so they
        // need no undoing.
        ShowModelAsSource(view, contents);
    } else if (step == SBS_RELOAD) {
        ReloadFormats(view, contents);
    }
    // SBS_SHOW_LAYOUT arrives here with neither text nor formats touched.
    view.ShowWindow(SW_HIDE);
    return step;
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

CString QzGridSourceCommands::SelectionOrWord()
{
    CString text = m_view.GetSelectedText();
    if (text.IsEmpty()) m_view.GetWord(text, m_view.GetCurrentPosition());
    return text;
}

void QzGridSourceCommands::OnSourceFind()
{
    // SelectionOrWord has already fallen back to the word at the caret, so the second argument is
    // empty and the call only trims.
    const Qz_WString seed = SourceFindSeed(SelectionOrWord(), L"");
    if (!seed.IsEmpty()) m_strFind = (const wchar_t*)seed;
    m_view.SetEditFind(m_strFind);
}

// With no find text yet there is nothing to repeat, so the command acts as Find, which takes a
// seed and hands it to the control.
void QzGridSourceCommands::OnSourceFindNext()
{
    if (m_strFind.IsEmpty()) OnSourceFind();
    else m_view.FindNext(m_strFind, TRUE);
}

void QzGridSourceCommands::OnSourceFindPrev()
{
    if (m_strFind.IsEmpty()) OnSourceFind();
    else m_view.FindPrev(m_strFind, TRUE);
}

// The word replaces the shared find text, so Find Next and Find Previous go on with it. Without a
// word the former text stays and no search is made.
void QzGridSourceCommands::OnSourceFindWord()
{
    const Qz_WString word = SourceFindSeed(SelectionOrWord(), L"");
    if (word.IsEmpty()) return;
    m_strFind = (const wchar_t*)word;
    m_view.FindNext(m_strFind, TRUE);
}

// Asks for the first line from 0 on whose marker mask has the bookmark bit. The answer is a line
// number, so 0 is a hit and only a negative value means none.
int QzGridSourceCommands::HasBookmark()
{
    const UINT kMarkerNext = 2047;
    return (int)m_view.SendMessage(kMarkerNext, 0, 1 << MARKER_BOOKMARK) >= 0;
}

// An id not listed gives 0, so the caller can pass it on. IsEnabled is not asked here, and 1 means
// the command was handed to the view, not that it changed anything.
int QzGridSourceCommands::OnCommand(UINT id)
{
    switch (id) {
    case ID_QZGRID_SRC_UNDO: m_view.Undo(); break;
    case ID_QZGRID_SRC_REDO: m_view.Redo(); break;
    case ID_QZGRID_SRC_CUT: m_view.Cut(); break;
    case ID_QZGRID_SRC_COPY: m_view.Copy(); break;
    case ID_QZGRID_SRC_PASTE: m_view.Paste(); break;
    case ID_QZGRID_SRC_SELECTALL: m_view.SelectAll(); break;
    case ID_QZGRID_SRC_FIND: OnSourceFind(); break;
    case ID_QZGRID_SRC_FINDNEXT: OnSourceFindNext(); break;
    case ID_QZGRID_SRC_FINDPREV: OnSourceFindPrev(); break;
    case ID_QZGRID_SRC_FINDWORD: OnSourceFindWord(); break;
    // Replace takes the find text as it stands; unlike Find, it does not seed it from the
    // selection.
    case ID_QZGRID_SRC_REPLACE: m_view.SetEditReplace(m_strFind); break;
    case ID_QZGRID_SRC_GOTOLINE: m_view.SetGotoLine(m_view.GetCurrentLine()); break;
    case ID_QZGRID_SRC_TOGGLEBOOKMARK: m_view.ToggleBookmark(); break;
    case ID_QZGRID_SRC_NEXTBOOKMARK: m_view.FindNextBookmark(); break;
    case ID_QZGRID_SRC_PREVBOOKMARK: m_view.FindPrevBookmark(); break;
    case ID_QZGRID_SRC_CLEARBOOKMARKS: m_view.ClearBookmark(); break;
    default: return 0;
    }
    return 1;
}

// Cut shares Copy's test. Ids without a case, among them Select All, Go to Line and Toggle
// Bookmark, count as enabled.
int QzGridSourceCommands::IsEnabled(UINT id)
{
    switch (id) {
    case ID_QZGRID_SRC_UNDO: return m_view.CanUndo();
    case ID_QZGRID_SRC_REDO: return m_view.CanRedo();
    case ID_QZGRID_SRC_CUT:
    case ID_QZGRID_SRC_COPY: return m_view.CanCopy();
    case ID_QZGRID_SRC_PASTE: return m_view.CanPaste();
    case ID_QZGRID_SRC_FIND:
    case ID_QZGRID_SRC_FINDNEXT:
    case ID_QZGRID_SRC_FINDPREV:
    case ID_QZGRID_SRC_FINDWORD:
    case ID_QZGRID_SRC_REPLACE: return m_view.IsWindowVisible();
    case ID_QZGRID_SRC_NEXTBOOKMARK:
    case ID_QZGRID_SRC_PREVBOOKMARK:
    case ID_QZGRID_SRC_CLEARBOOKMARKS: return HasBookmark();
    default: return 1;
    }
}

UINT TrackSourceContextMenu(QzGridSourceCommands& commands, CWnd* owner, CPoint point, HINSTANCE module)
{
    CMenu menu;
    const HINSTANCE former = AfxGetResourceHandle();
    // LoadMenu searches the framework's current resource module, so that is switched for this one
    // call and put back before the result is looked at, whether or not the load worked.
    AfxSetResourceHandle(module);
    const BOOL loaded = menu.LoadMenu(IDR_QZGRID_SOURCE_MENU);
    AfxSetResourceHandle(former);
    CMenu* popup = loaded ? menu.GetSubMenu(0) : nullptr;
    if (!popup) return 0;
    for (int i = 0; i < (int)popup->GetMenuItemCount(); ++i) {
        const UINT id = popup->GetMenuItemID(i);
        // Separators report id 0 and submenus -1; neither can be enabled by command id.
        if (id && id != (UINT)-1)
            popup->EnableMenuItem(id, MF_BYCOMMAND | (commands.IsEnabled(id) ? MF_ENABLED : MF_GRAYED));
    }
    // Windows sends (-1, -1) when the menu is opened from the keyboard, which gives no mouse
    // position.
    if (point.x == -1 && point.y == -1) GetCursorPos(&point);
    // The system's tracking keeps the states set here (the command bars'
    // would ask the owner's update handlers instead).
    const UINT chosen = (UINT)::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                                               point.x, point.y, 0, owner ? owner->GetSafeHwnd() : nullptr, nullptr);
    // TPM_RETURNCMD makes the tracking return the id instead of sending WM_COMMAND to the owner,
    // so the command has to be run here.
    if (chosen) commands.OnCommand(chosen);
    return chosen;
}
