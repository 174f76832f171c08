// The source view of the editor dialog: the XML text of the contents in the
// control library's script editor control, styled from the designer's
// options file; the style table, the rules of the switch back to the layout
// and of the find commands, without a window, and the view's operations.
#pragma once

#include <mfclayer.h>
#include <qz/QzBaseLib.h>

#include <vector>

class CSciTE;
class QzGridCtseContents;

// One font and its colours as the options file gives them.
struct SourceStyleFont {
  Qz_WString face;
  int size = 0;  // points, or pixels when converted
  int charset = 0;
  int weight = 0;
  int italic = 0, underline = 0, strikeout = 0;
  DWORD fore = 0, back = 0;
};

// What one step of the styling sets on one style of the editing component.
struct SourceStyleStep {
  int style;
  SourceStyleFont font;
  int setsFont, setsFore, setsBack;
};

// The rows "General", "Xml", "XmlTag", "XmlComment", "XmlAttribute" and
// "XmlValue" with their font texts, and the indentation settings.
class SourceStyleTable {
 public:
  SourceStyleTable();

  // Reads the "font_info" of the options text's "options" element. 0 when
  // the text does not load (nothing is styled then); without "options" or
  // "font_info" the rows are empty.
  int ReadOptions(const wchar_t* text);
  // The same from a file, read whole as UTF-8; 0 when it cannot be read.
  int ReadOptionsFile(const wchar_t* path);
  // The row's font and colours; 0 for an unknown or empty id. Converting
  // turns points into pixels of the screen's vertical resolution.
  int GetSourceStyle(const wchar_t* id, SourceStyleFont& font, int convert) const;
  // The row's text of a column ("name", "size", ... "backcolor").
  Qz_WString GetText(const wchar_t* id, const wchar_t* column) const;

  // The styling, step by step, after the editing component's styles are
  // reset; and the caret colour (the inverse of the "Xml" background).
  std::vector<SourceStyleStep> StyleSteps() const;
  DWORD CaretColor() const;

  int tabSize = 4, indentSize = 0, useTab = 1;

 private:
  struct Row {
    Qz_WString id;
    Qz_WString values[9];
  };
  const Row* FindRow(const wchar_t* id) const;
  std::vector<Row> m_rows;
};

// The steps of the switch from the source view back to the layout.
enum SourceBackStep {
  SBS_STAY = 0,          // Cancel: the source view stays as it is
  SBS_SAVE_AND_RELOAD,   // Yes: save the text, then load the formats from it
  SBS_REBUILD_SOURCE,    // No: the text is written anew from the formats
  SBS_RELOAD,            // no question, saved once: load the formats again
  SBS_SHOW_LAYOUT        // no question: the layout is shown as it is
};
// Whether "Apply changes ?" is asked (text modified and something to undo),
// and what follows from the answer (IDYES, IDNO, IDCANCEL; 0 when nothing
// was asked).
int SourceBackAsks(int modified, int canUndo);
int SourceBackStepFor(int asked, int answer, int savedOnce);
// The find text that Find, Find Next and Find word take: the selection, or
// the word at the caret when nothing is selected, trimmed; empty keeps the
// former find text.
Qz_WString SourceFindSeed(const wchar_t* selected, const wchar_t* wordAtCaret);

// 1 when the text reads as contents with every format element of it.
int SourceTextLoadsWhole(const wchar_t* text);

// The view's operations on the script editor control.
// To the source: the text is written anew from the formats and the view is
// shown with the focus. 0 when the formats cannot be written (the view then
// keeps the text it had).
int SwitchToSource(CSciTE& view, const QzGridCtseContents& contents);
// Back to the layout (the SourceBackStep taken): a text modified with
// something to undo asks "Apply changes ?" (Yes, No, Cancel). Yes hands the
// text to save (the dialog's Save) and loads the formats from it, No writes
// the text anew from the formats, Cancel leaves text, caret and undo
// history. Without a question the formats are loaded again from the text
// when the dialog has saved once. A text that does not load whole (it does
// not parse, holds no "contents", or a format of it would be dropped) is
// refused with a message: nothing is saved, the formats stay and the view
// keeps the text (SBS_STAY). On every step but SBS_STAY the view is hidden.
// The save answers 1 when the text was saved; a save that fails (or none
// given) leaves the formats, the text and the view as they are (SBS_STAY).
int SwitchToLayout(CSciTE& view, QzGridCtseContents& contents, int savedOnce, int (*save)(void*, const Qz_WString&),
                   void* saveContext);
// Creates it (hidden, window name "source", id 1006) over the rectangle,
// with lines ending CR LF, the code page and the XML lexer.
int CreateSourceView(CSciTE& view, CWnd* parent, const RECT& rect, int codePage);
void ApplySourceStyles(CSciTE& view, const SourceStyleTable& styles);
// The formats as contents XML replace the text; its undo history is cleared
// and it is marked saved; the caret stays. 0 when they cannot be written.
int ShowModelAsSource(CSciTE& view, const QzGridCtseContents& contents);

// The source view's commands (its context menu 186 and accelerators 1006),
// which the editor dialog hands over while the source view is shown. The
// find text is shared by Find, Find Next, Find Previous, Find word and
// Replace.
class QzGridSourceCommands {
 public:
  explicit QzGridSourceCommands(CSciTE& view) : m_view(view) {}
  const CString& GetFindText() const { return m_strFind; }
  // 1 when the command is one of the source view's and was carried out.
  int OnCommand(UINT id);
  // Whether the command's menu item is enabled.
  int IsEnabled(UINT id);
  void OnSourceFind();
  void OnSourceFindNext();
  void OnSourceFindPrev();
  void OnSourceFindWord();
  // Whether any line carries a bookmark.
  int HasBookmark();

 private:
  CString SelectionOrWord();

  CSciTE& m_view;
  CString m_strFind;
};

// The source view's context menu (the popup of menu 186, loaded from the
// module given, which is the framework's resource module meanwhile) at a
// screen point, (-1, -1) for the cursor's; its items enabled by the
// commands' update rules. The chosen command is carried out; the answer is
// that command, 0 when none was chosen.
UINT TrackSourceContextMenu(QzGridSourceCommands& commands, CWnd* owner, CPoint point, HINSTANCE module);
