// Helpers shared by the file, path and folder sources (not exported).
#pragma once

#include "qz/QzClassLib.h"

// The length of the drive at the front of path: "C:", "\\server\share",
// "\\?\C:", "\\?\UNC\server\share" (either slash); 0 when there is none.
int QzPathDriveLength(const wchar_t* path);

// The form of path to hand to the system: "/" becomes "\", and a path too
// long for the plain form becomes a full "\\?\" path ("." and ".." resolved
// first). Answers 1, or 0 for a null or empty path.
int QzSystemPath(const wchar_t* path, Qz_WString& out);

// Whether name matches the wildcard pattern (n characters of it), case
// ignored; a final ".*" also matches a name without a dot.
int QzMatchWildcard(const wchar_t* name, const wchar_t* pattern, int n);
