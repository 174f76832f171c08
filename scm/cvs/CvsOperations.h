// The routines that the CVS adaptor's operations and dialogs share. root is
// a repository address, workingFolder the local folder of the repository's
// root, relativePath a path below it.
#pragma once
#include <mfclayer/cstring.h>
#include <mfclayer/collections.h>

// CvsFileStatus of the file (CvsOutput.h); -1 when the command did not run.
int FileStatus(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath);
// Status 1, 2, 3, 6 or 7.
int IsModified(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath);
// The file's name stands between slashes in its folder's CVS\Entries (read
// whole); for a folder, its own CVS\Entries exists.
int IsInEntries(LPCWSTR path);
// The module is listed by the repository.
int ModuleExists(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR module);
// The repository's (repository set) or the working copy's revision; empty when none is found.
CString GetRevision(LPCWSTR relativePath, BOOL repository, LPCWSTR cvsExe, CString root, LPCWSTR workingFolder);
// Fetches the repository revision and shows it against the working file in
// the comparison program; the fetched copy is deleted afterwards.
int ShowFileDifferences(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath, CString* message);
// Fetches a revision (or symbolic name) of the file into path; 1 when cvs ran
// and printed no failure.
int FetchRevision(LPCWSTR cvsExe, LPCWSTR root, LPCWSTR workingFolder, LPCWSTR revision, LPCWSTR relativePath,
                  LPCWSTR path, CString* output);
// cvs edit (edit set) or unedit of the file, run in its folder.
int EditFile(LPCWSTR root, BOOL edit, LPCWSTR workingFolder, LPCWSTR relativePath, CString* refusal = nullptr);
// The other users' edits of the files (names in folder); the user's own edits go to result.
int ShowEditors(LPCWSTR root, LPCWSTR folder, const CStringArray& names, CString* message, CStringArray* result);
// Adds the file or folder (its parent folder first when that is not under CVS) and commits the addition.
int AddPath(LPCWSTR root, LPCWSTR workingFolder, LPCWSTR relativePath, CString* message, LPCWSTR comment);

// The name under which RemoveFromSourceControl keeps a file aside while cvs
// removes it (in the temporary-files folder).
CString CvsAsidePath(LPCWSTR path);
