// The command lines of the CVS adaptor (CvsCommandLine) and the running of
// cvs.exe. Every argument goes through the one quoting routine; the
// repository address goes on the command line without its password, which
// stays with cvs's own login (its password file); comments go to cvs in a
// file (-F). Names come after "--", so that a name that begins with "-" is
// never read as an option.
#pragma once
#include <mfclayer/cstring.h>
#include <mfclayer/collections.h>

// cvs.exe and the repository address of a command.
class CvsTool {
 public:
  CvsTool(LPCWSTR exe, LPCWSTR root) : m_exe(exe ? exe : L""), m_root(root ? root : L"") {}
  // The program, quoted.
  CString Exe() const;
  // The address as it goes on the command line: without its password. An
  // address with a password is logged in first (once per process) when its
  // protocol keeps passwords in cvs's login.
  CString Root() const;
  const CString& FullRoot() const { return m_root; }
  const CString& Program() const { return m_exe; }

 private:
  CString m_exe;
  CString m_root;
};

namespace cvscmd {
CString Status(const CvsTool& cvs, LPCWSTR relativePath);
CString RevisionQuery(const CvsTool& cvs, LPCWSTR relativePath);
CString Update(const CvsTool& cvs, LPCWSTR relativePath);
CString CheckOutFile(const CvsTool& cvs, LPCWSTR relativePath);
CString CheckOutModule(const CvsTool& cvs, LPCWSTR module);
// commentFile: a file that holds the log message (see WriteCvsCommentFile).
CString Commit(const CvsTool& cvs, LPCWSTR commentFile, LPCWSTR relativePath);
CString Add(const CvsTool& cvs, LPCWSTR name);
CString Remove(const CvsTool& cvs, LPCWSTR relativePath);
CString Import(const CvsTool& cvs, LPCWSTR module, BOOL withReleaseTag);
CString ModuleExists(const CvsTool& cvs, LPCWSTR module);
CString History(const CvsTool& cvs, LPCWSTR relativePath);
CString Edit(const CvsTool& cvs, LPCWSTR name, BOOL edit);
CString Editors(const CvsTool& cvs, const CStringArray& names);
CString OldRevision(const CvsTool& cvs, LPCWSTR revision, LPCWSTR relativePath);
CString ListPath(const CvsTool& cvs, LPCWSTR repositoryPath);
CString ListModules(const CvsTool& cvs);
CString ListProjects(const CvsTool& cvs);
CString BrowserCheckOut(const CvsTool& cvs, LPCWSTR repositoryPath);
// The login: the address without its password; the password goes to cvs's input.
CString Login(LPCWSTR exe, LPCWSTR rootWithoutPassword);
}  // namespace cvscmd

// Runs a cvs command line hidden in folder with the default report file (or
// report). Answers 1 only when cvs ended with exit code 0 (cvs ends with
// another code when the server refused what was asked); ran (may be null)
// tells whether cvs was started and ended at all. The output is read as
// UTF-8 when it is UTF-8 (the client's names and comments), else in the ANSI
// code page.
int RunCvs(const CString& commandLine, LPCWSTR folder, CString* output, LPCWSTR report = nullptr,
           BOOL* ran = nullptr);
// cvs's login for the address (run in "c:\", the password given on its
// input): 1 when it ran and did not fail; output holds what cvs printed.
int CvsLogin(LPCWSTR exe, LPCWSTR root, CString* output);
// Writes the log message to "comment.txt" in the temporary-files folder, in
// UTF-8 with line feeds only, as cvs stores it; answers the file's path,
// empty on failure.
CString WriteCvsCommentFile(LPCWSTR comment);
// Whether the comment can be written to the comment file whole; when not,
// the user is told (a message box) and message gets why.
BOOL CvsCommentCanBeWritten(LPCWSTR comment, CString* message);
