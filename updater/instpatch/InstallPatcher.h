// The install patcher: puts the install folder in place of "%INSTALLDIR%" in
// installed text files.
#pragma once

// args: the command line after the program name (ANSI): the install folder,
// then the files, separated by single blanks ("..." or '...' group a value).
// A file that cannot be opened, is empty of a path or holds a zero byte
// (UTF-16 text) is left as it is. Each patched file is written through a
// temporary file that replaces it, so a failed write leaves it whole.
// Answers the exit code: 0, or 1 when an opened file could not be written back.
int PatchInstallFolder(const char* args);

// The command line of the process after its program name.
const char* ArgumentsAfterProgram(const char* commandLine);
