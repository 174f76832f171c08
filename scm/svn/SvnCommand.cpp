// The command lines of the Subversion adaptor.
#include "SvnCommand.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

#include <string>

namespace {

// Line fills %s with a user name that is already quoted where needed, so the format adds no
// quotes. TakesPassword finds the last option by its text with a space on each side, so a change
// here must be matched there, or RunSvn sends no password. As svn runs hidden, --non-interactive
// makes it fail rather than wait at a prompt.
const wchar_t kCredentials[] = L"--no-auth-cache --non-interactive --username %s --password-from-stdin";

CString Arg(LPCWSTR text) { return ScmQuoteArg(text); }

// "svn.exe" command credentials rest
CString Line(const SvnTool& svn, const CString& command, const CString& rest) {
  // Only the credentials go through Format; the command and the rest are appended, so a "%20" in a
  // URL is not taken for a format specifier.
  CString credentials;
  credentials.Format(kCredentials, (LPCWSTR)ScmQuoteArgIfNeeded(svn.user));
  return Arg(svn.exe) + L" " + command + L" " + credentials + L" " + rest;
}

// A comment file is written in UTF-8 (WriteMessageFile), and svn is told so.
CString CommentOption(LPCWSTR commentFile) {
  // The empty -m matters for a commit: with neither -F nor -m, svn looks for an editor to ask for
  // the message.
  return commentFile && *commentFile ? L"-F " + Arg(commentFile) + L" --encoding UTF-8" : CString(L"-m \"\"");
}

// Names and URLs come after "--": a name that begins with "-" is never an option.
CString Names(LPCWSTR first, LPCWSTR second = nullptr) {
  CString names = L"-- " + Arg(first);
  if (second) names += L" " + Arg(second);
  return names;
}

}  // namespace

namespace svncmd {

CString List(const SvnTool& svn, LPCWSTR url) { return Line(svn, L"list", Names(url)); }
// Info and Status bypass Line, so they carry no credentials and RunSvn gives them no input.
CString Info(const SvnTool& svn, LPCWSTR path) { return Arg(svn.exe) + L" info " + Names(path); }
CString Status(const SvnTool& svn, LPCWSTR path) { return Arg(svn.exe) + L" status -v " + Names(path); }
CString Update(const SvnTool& svn, LPCWSTR path, LPCWSTR revision) {
  if (revision && *revision) return Line(svn, L"update --revision " + ScmQuoteArgIfNeeded(revision), Names(path));
  return Line(svn, L"update", Names(path));
}
// With the single revision HEAD, svn compares the working file with the newest repository version,
// not with the base it was checked out from.
CString DiffWithHead(const SvnTool& svn, LPCWSTR path) { return Line(svn, L"diff --revision HEAD", Names(path)); }
CString Lock(const SvnTool& svn, LPCWSTR path, LPCWSTR commentFile) {
  return Line(svn, L"lock", CommentOption(commentFile) + L" " + Names(path));
}
CString Unlock(const SvnTool& svn, LPCWSTR path) { return Line(svn, L"unlock", Names(path)); }
CString Commit(const SvnTool& svn, LPCWSTR path, LPCWSTR commentFile) {
  return Line(svn, L"commit", CommentOption(commentFile) + L" " + Names(path));
}
CString Add(const SvnTool& svn, LPCWSTR path) { return Line(svn, L"add", Names(path)); }
// The depth keeps svn from adding the folder's contents along with it.
CString AddFolder(const SvnTool& svn, LPCWSTR folder) { return Line(svn, L"add", L"--depth=empty " + Names(folder)); }
CString Remove(const SvnTool& svn, LPCWSTR path, BOOL force) {
  return Line(svn, L"delete --keep-local", (force ? L"--force " : L"") + Names(path));
}
CString Log(const SvnTool& svn, LPCWSTR pathOrUrl) { return Line(svn, L"log", L"-v " + Names(pathOrUrl)); }
CString CopyAtRevision(const SvnTool& svn, LPCWSTR revision, LPCWSTR source, LPCWSTR target) {
  return Line(svn, L"copy", L"--revision " + ScmQuoteArgIfNeeded(revision) + L" " + Names(source, target));
}
CString CheckOutInto(const SvnTool& svn, LPCWSTR url, LPCWSTR folder, BOOL force) {
  return Line(svn, force ? L"checkout --force" : L"checkout", Names(url, folder));
}
CString MakeFolder(const SvnTool& svn, LPCWSTR url, LPCWSTR commentFile) {
  return Line(svn, L"mkdir", CommentOption(commentFile) + L" " + Names(url));
}
// Deleting a URL commits at once, without a working copy, hence the log message.
CString DeleteFolder(const SvnTool& svn, LPCWSTR url) { return Line(svn, L"delete", L"-m \"\" " + Names(url)); }

BOOL TakesPassword(const CString& commandLine) { return commandLine.Find(L" --password-from-stdin ") >= 0; }

}  // namespace svncmd

// svn is read by the Korean client's words (SvnOutput), and that client
// writes and reads its console text in code page 949, whatever the ANSI code
// page of the program that starts it.
namespace {
const UINT kSvnCodePage = 949;
}  // namespace

const wchar_t kSvnPasswordNotSent[] =
    L"The password holds a character that svn cannot be given in its code page (949). Nothing was sent to svn.";

BOOL SvnPasswordBytes(const CString& password, std::string& bytes) {
  bytes.clear();
  const int length = password.GetLength();
  if (!length) return TRUE;
  BOOL usedDefault = FALSE;
  // This call only measures. The explicit length leaves the terminating null out of n: "1a" and
  // one Hangul syllable give 1 + 1 + 2 = 4 bytes. The flag stops lookalike substitution, and
  // usedDefault reports characters that have no mapping. Windows rejects both for UTF-8, so
  // another code page may need a different check.
  int n = WideCharToMultiByte(kSvnCodePage, WC_NO_BEST_FIT_CHARS, password, length, nullptr, 0, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return FALSE;
  bytes.assign(n, '\0');
  if (WideCharToMultiByte(kSvnCodePage, WC_NO_BEST_FIT_CHARS, password, length, &bytes[0], n, nullptr, &usedDefault) !=
          n ||
      usedDefault) {
    // clear() does not erase the memory, so the partly converted password is overwritten first.
    SecureZeroMemory(&bytes[0], bytes.size());
    bytes.clear();
    return FALSE;
  }
  return TRUE;
}

int RunSvn(const SvnTool& svn, const CString& commandLine, CString* output, BOOL* ran) {
  if (ran) *ran = FALSE;
  ScmRunOptions options;
  options.outputEncoding = SCM_TEXT_CP949;
  std::string input;
  if (svncmd::TakesPassword(commandLine)) {
    if (!SvnPasswordBytes(svn.password, input)) {
      if (output) *output = kSvnPasswordNotSent;
      return 0;
    }
    // The newline ends the line svn reads, and it makes an empty password still arrive as an empty
    // line.
    input += "\n";
    // options points into input's own buffer, so input must stay unchanged until ScmRunTool
    // returns.
    options.input = input.data();
    options.inputLength = (int)input.size();
  }
  int done = ScmRunTool(commandLine, nullptr, output, nullptr, options, ran);
  if (!input.empty()) SecureZeroMemory(&input[0], input.size());
  return done;
}
