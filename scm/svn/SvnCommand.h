// The command lines of the Subversion adaptor (SvnCommandLine) and the
// running of svn.exe. Every argument goes through the one quoting routine.
// A command that carries credentials names the user on the command line and
// hands the password to svn on its standard input (--password-from-stdin),
// never on the command line. Names and URLs come after "--", so that a name
// that begins with "-" is never read as an option; a comment file goes with
// "--encoding UTF-8", the encoding it is written in.
#pragma once
#include <mfclayer/cstring.h>

#include <string>

// svn.exe and the credentials of a command.
struct SvnTool {
  CString exe;
  CString user;
  CString password;
};

namespace svncmd {
CString List(const SvnTool& svn, LPCWSTR url);
CString Info(const SvnTool& svn, LPCWSTR path);
CString Status(const SvnTool& svn, LPCWSTR path);
// revision empty: the latest
CString Update(const SvnTool& svn, LPCWSTR path, LPCWSTR revision = nullptr);
CString DiffWithHead(const SvnTool& svn, LPCWSTR path);
// commentFile empty: an empty comment
CString Lock(const SvnTool& svn, LPCWSTR path, LPCWSTR commentFile);
CString Unlock(const SvnTool& svn, LPCWSTR path);
CString Commit(const SvnTool& svn, LPCWSTR path, LPCWSTR commentFile);
CString Add(const SvnTool& svn, LPCWSTR path);
CString AddFolder(const SvnTool& svn, LPCWSTR folder);
CString Remove(const SvnTool& svn, LPCWSTR path, BOOL force);
CString Log(const SvnTool& svn, LPCWSTR pathOrUrl);
CString CopyAtRevision(const SvnTool& svn, LPCWSTR revision, LPCWSTR source, LPCWSTR target);
CString CheckOutInto(const SvnTool& svn, LPCWSTR url, LPCWSTR folder, BOOL force);
CString MakeFolder(const SvnTool& svn, LPCWSTR url, LPCWSTR commentFile);
CString DeleteFolder(const SvnTool& svn, LPCWSTR url);
// Whether the command line carries credentials (its password goes to svn's input).
BOOL TakesPassword(const CString& commandLine);
}  // namespace svncmd

// The password as svn reads it on its input, in code page 949 (see RunSvn);
// FALSE (bytes empty) when a character of it has no exact form there, so
// that svn would be handed another password.
BOOL SvnPasswordBytes(const CString& password, std::string& bytes);
// What the user is told instead of running svn with such a password.
extern const wchar_t kSvnPasswordNotSent[];

// Runs an svn command line hidden, with the tool's password on its input
// when the command takes one; output gets what svn printed (report.txt of
// the temporary-files folder too). 1 only when svn was started and ended
// with exit code 0 (svn ends with another code when it did not do all that
// it was asked); ran (may be null) tells whether svn was started and ended.
// A command that takes a password svn cannot be given (SvnPasswordBytes) is
// not run: 0, with kSvnPasswordNotSent in output.
int RunSvn(const SvnTool& svn, const CString& commandLine, CString* output, BOOL* ran = nullptr);
