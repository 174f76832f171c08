/*
 * Turns a file extension into a lexer number, the number into a Lexilla lexer name, and the name
 * into a new lexer instance. The two steps are separate: a caller looks up the number first and
 * passes it on, and the name table is indexed by the same numbers that the extension rows hold.
 * Whatever is not found on the way ends at the plain-text lexer, so callers need no error path.
 */
#include "SciFormat.h"

#include <cstring>
#include <string>

#include "Lexilla.h"
#include "mossglen/Tokenizer.h"

namespace {

// The extensions of one row are separated by | and written without a dot.
struct ExtensionRow {
    const wchar_t* extensions;
    int format;
};

// Searched in order; the first row holding the extension wins.
const ExtensionRow kExtensionRows[] = {
    {L"py", 2},
    {L"c|cc|cpp|cxx|cs|h|hh|hpp|hxx|sma|dlg|rc|rc2|idl|odl|mak|js|java", 3},
    {L"htm|html|shtml|htt|cfm|tpl|hta", 4},
    {L"xml|gcl|xsl|svg|xul|xsd|dtd|xslt|axl", 5},
    {L"pl|pm|cgi|pod", 6},
    {L"sql|spec|body|sps|spb|sf|sp", 7},
    {L"vb|bas|frm|cls|ctl|pag|dsr|dob", 8},
    {L"properties", 9},
    {L"err", 10},
    {L"iface|mak", 11},
    {L"bat|cmd|nt", 12},
    {L"xcode", 13},
    {L"tex|sty", 14},
    {L"lua", 15},
    {L"diff", 16},
    {L"conf", 17},
    {L"pas|inc|pp", 18},
    {L"ave", 19},
    {L"ada|ads|adb", 20},
    {L"lsp|lisp|scm|smd|ss", 21},
    {L"rb", 22},
    {L"e", 23},
    {L"e", 24},
    {L"tcl", 25},
    {L"tab|spf", 26},
    {L"ant", 27},
    {L"vbs|dsm", 28},
    {L"asp|aspx", 29},
    {L"php|php3|php4", 30},
    {L"bc|cln", 31},
    {L"m", 32},
    {L"sol", 33},
    {L"asm", 34},
    {L"cpp", 35},
    {L"f|for|f90|f95", 36},
    {L"f77", 37},
    {L"css", 38},
    {L"pov", 39},
    {L"lt|lot", 40},
    {L"src|em", 41},
};

// Lexer numbers and their Lexilla names; 13 (xcode), 29 (asp) and 30 (php)
// have no lexer of their own in Lexilla.
const char* const kLexerNames[] = {
    nullptr,     "null",      "python",    "cpp",       "hypertext", "xml",
    "perl",      "sql",       "vb",        "props",     "errorlist", "makefile",
    "batch",     nullptr,     "latex",     "lua",       "diff",      "conf",
    "pascal",    "ave",       "ada",       "lisp",      "ruby",      "eiffel",
    "eiffelkw",  "tcl",       "nncrontab", "bullant",   "vbscript",  nullptr,
    nullptr,     "baan",      "matlab",    "scriptol",  "asm",       "cppnocase",
    "fortran",   "f77",       "css",       "pov",       "lout",      "escript",
};
constexpr int kLexerNameCount = sizeof(kLexerNames) / sizeof(kLexerNames[0]);

} // namespace

int SciFormatFromExtension(const wchar_t* extension) {
    // A null extension is treated as an empty one; no row holds an empty entry, so both end at 1.
    const wchar_t* wanted = extension ? extension : L"";
    for (const ExtensionRow& row : kExtensionRows) {
        // Some extensions stand in two rows, and the order decides: cpp gives 3 and not 35, mak
        // gives 3 and not 11, e gives 23 and not 24.
        CTokenizer tokens(row.extensions, L"|");
        while (tokens.HasMoreTokens()) {
            if (_wcsicmp(tokens.NextToken(), wanted) == 0)
                return row.format;
        }
    }
    return 1;
}

const char* SciLexerNameOfFormat(int format) {
    const char* name = nullptr;
    // Negative numbers fail this test too, so the table is never read outside its bounds.
    if (format >= 0 && format < kLexerNameCount) {
        name = kLexerNames[format];
    } else {
        // Numbers past the table: Lexilla still knows most of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        name = LexerNameFromID(format);
#pragma GCC diagnostic pop
    }
    // Catches the empty places inside the table, such as 0 and 13, as well as numbers that Lexilla
    // has no name for.
    return name ? name : "null";
}

Scintilla::ILexer5* SciCreateLexerOfFormat(int format) {
    return CreateLexer(SciLexerNameOfFormat(format));
}
