// Which lexer of the editing component colours a file: the table from file
// extensions to the component's lexer numbers (SCLEX_...), and the Lexilla
// lexer behind each number. The script editor control answers its callers'
// GetFormatFromExtension and SetLexer with these.
#pragma once

namespace Scintilla {
class ILexer5;
}

// The lexer number for a file extension (without the dot, any case); 1 (the
// plain-text lexer) when no row of the table holds it.
int SciFormatFromExtension(const wchar_t* extension);

// The Lexilla name of a lexer number; "null" (plain text) for a number that
// has no lexer.
const char* SciLexerNameOfFormat(int format);

// A new lexer instance for a lexer number (the plain-text lexer for a number
// that has no lexer); the caller hands it to the component with SCI_SETILEXER.
Scintilla::ILexer5* SciCreateLexerOfFormat(int format);
