// The editor style table applied to a script editor control: the SQL
// editor and the service source editor (C++ lexer, or the Visual Basic
// lexer for ASP source).
#pragma once
#include <winsock2.h>
#include <windows.h>

class WqbSettings;

// The operations of an editor control that styling uses.
class EditorStyleTarget {
 public:
  virtual ~EditorStyleTarget() {}
  virtual void ClearAllStyles() = 0;
  virtual void SendEditorMessage(UINT message, WPARAM w, LPARAM l) = 0;
  virtual void SetFontname(int style, const wchar_t* name) = 0;
  virtual void SetFontheight(int style, int points) = 0;
  virtual void SetBold(int style, int weight) = 0;
  virtual void SetItalic(int style, int on) = 0;
  virtual void SetUnderline(int style, int on) = 0;
  virtual void SetStrikeOut(int style, int on) = 0;
  virtual void SetForeground(int style, COLORREF colour) = 0;
  virtual void SetBackground(int style, COLORREF colour) = 0;
};

enum EditorKind { kEditorSql = 0, kEditorSource = 1, kEditorAspSource = 2 };

// Each of red, green and blue replaced by 255 minus its value.
COLORREF InvertColour(COLORREF c);
void ApplyStyleToSciStyle(EditorStyleTarget& editor, int style, const LOGFONTW& font, COLORREF fore, COLORREF back);
void ApplySqlEditorStyles(const WqbSettings& settings, EditorStyleTarget& editor);
// dialect 1 for ASP source, 0 otherwise.
void ApplySourceEditorStyles(const WqbSettings& settings, EditorStyleTarget& editor, int dialect);
