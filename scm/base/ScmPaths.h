// Path helpers of the adaptors: folder tests, prefixes compared on separator
// boundaries, and the host program's folder with its work folders.
#pragma once
#include <mfclayer/cstring.h>

#include <cstddef>
#include <string>

BOOL ScmFileExists(LPCWSTR path);    // an existing file, not a folder
BOOL ScmFolderExists(LPCWSTR path);  // an existing folder

// The text with one backslash at its end (an empty text stays empty).
CString ScmWithBackslash(LPCWSTR text);
// The text without one trailing backslash.
CString ScmWithoutBackslash(LPCWSTR text);

// Whether path is folder itself or lies below it: the folder's text is a
// prefix of the path (case ignored) that ends at a separator or at the end.
BOOL ScmIsUnderFolder(LPCWSTR path, LPCWSTR folder);
// The part of path below folder without its leading backslash; a path that
// does not lie below folder comes back as it is, less one leading backslash.
CString ScmRelativePath(LPCWSTR path, LPCWSTR folder);
// folder, a backslash unless it ends in one, and the relative path.
CString ScmJoinPath(LPCWSTR folder, LPCWSTR relative);
// The text before the last backslash or slash (empty when there is none), and the text after it.
CString ScmFolderPart(LPCWSTR path);
CString ScmNamePart(LPCWSTR path);

// The whole file as text of the ANSI code page; empty when it cannot be
// read (error gets the system's error code then, else 0).
CString ScmReadAnsiFile(LPCWSTR path, DWORD* error = nullptr);
// The same for a file that its writer may have written in UTF-8: each line
// UTF-8 when its bytes are, else the ANSI code page (see ScmTextOfBytes).
CString ScmReadUtf8OrAnsiFile(LPCWSTR path, DWORD* error = nullptr);

// How bytes of a tool or a file become text.
enum ScmTextEncoding {
  SCM_TEXT_ANSI = 0,          // the ANSI code page
  SCM_TEXT_UTF8_OR_ANSI = 1,  // line by line: UTF-8 when valid UTF-8, else the ANSI code page
  SCM_TEXT_CP949 = 2,         // code page 949 (Korean), whatever the ANSI code page is
};
CString ScmTextOfBytes(const char* bytes, size_t length, int encoding);
// The text in UTF-8: FALSE (bytes emptied) when it holds a character that
// UTF-8 cannot carry (a lone half of a surrogate pair).
BOOL ScmUtf8OfText(LPCWSTR text, std::string& bytes);
// Whether a comment can be written in UTF-8 whole. When it cannot, message
// gets refusal (the tool's own words) and show tells the user with a box.
BOOL ScmCommentCanBeWritten(LPCWSTR comment, LPCWSTR refusal, CString* message, void (*show)(LPCWSTR text));
// Replaces the file with the bytes: TRUE when all of them were written.
BOOL ScmWriteFileBytes(LPCWSTR path, const char* bytes, size_t length);

// The folder of the running program (the designer's program folder for a
// plug-in), with a trailing backslash.
CString ScmHostProgramFolder();
// The host program's folder + name + "\"; created when create is set and it
// does not exist.
CString ScmWorkFolder(LPCWSTR name, BOOL create);
