// The command lines of the CVS adaptor.
#include "CvsCommand.h"
#include "CvsOutput.h"
#include "CvsRoot.h"
#include "ScmCommandLine.h"
#include "ScmPaths.h"
#include "ScmPipeRunner.h"

#include <mfclayer/wnd.h>

#include <string>

namespace {

// Addresses that this process has logged in with (cvs keeps their passwords).
CStringArray& LoggedIn() {
  // The list is created on first use and lasts as long as the process. CvsLogin adds to it after a
  // successful login, and IsLoggedIn searches it.
  static CStringArray roots;
  return roots;
}

// The whole address is compared, password and letter case included. The same repository with a
// changed password therefore counts as not logged in, and CvsTool::Root logs in again.
BOOL IsLoggedIn(const CString& root) {
  for (INT_PTR i = 0; i < LoggedIn().GetSize(); ++i)
    if (LoggedIn()[i] == root) return TRUE;
  return FALSE;
}

CString Arg(LPCWSTR text) { return ScmQuoteArg(text); }

// Fills up to six %s places. The trailing parameters default to empty strings, which a shorter
// format leaves unused. Names must come in as arguments and not as part of the format, or a
// percent sign in a file name would be read as a format specifier.
CString Line(LPCWSTR format, const CString& a, const CString& b = CString(), const CString& c = CString(),
             const CString& d = CString(), const CString& e = CString(), const CString& f = CString()) {
  CString line;
  line.Format(format, (LPCWSTR)a, (LPCWSTR)b, (LPCWSTR)c, (LPCWSTR)d, (LPCWSTR)e, (LPCWSTR)f);
  return line;
}

}  // namespace

CString CvsTool::Exe() const { return Arg(m_exe); }

// Building a command line can itself run cvs: the login happens here, before the command that
// needs it. A failed login is not recorded, so the next call tries again. CvsLogin builds its line
// from the bare address without a CvsTool, which keeps this from calling itself.
CString CvsTool::Root() const {
  CString password;
  CString bare = CvsRootWithoutPassword(m_root, &password);
  CvsRootParts parts;
  ParseCvsRoot(m_root, parts);
  if (!password.IsEmpty() && CvsProtocolLogsIn(parts.protocol) && !IsLoggedIn(m_root)) {
    CString output;
    CvsLogin(m_exe, m_root, &output);
  }
  return ScmQuoteArgIfNeeded(bare);
}

namespace cvscmd {

CString Status(const CvsTool& cvs, LPCWSTR rel) { return Line(L"%s -q -d %s status -- %s ", cvs.Exe(), cvs.Root(), Arg(rel)); }
CString RevisionQuery(const CvsTool& cvs, LPCWSTR rel) { return Line(L"%s -d %s status -- %s", cvs.Exe(), cvs.Root(), Arg(rel)); }
CString Update(const CvsTool& cvs, LPCWSTR rel) { return Line(L"%s -q -d %s update -- %s ", cvs.Exe(), cvs.Root(), Arg(rel)); }
CString CheckOutFile(const CvsTool& cvs, LPCWSTR rel) {
  return Line(L"%s -q -d %s checkout -- %s ", cvs.Exe(), cvs.Root(), Arg(rel));
}
CString CheckOutModule(const CvsTool& cvs, LPCWSTR module) {
  return Line(L"%s -q -d %s checkout -- %s ", cvs.Exe(), cvs.Root(), Arg(module));
}
CString Commit(const CvsTool& cvs, LPCWSTR commentFile, LPCWSTR rel) {
  return Line(L"%s -q -d %s commit -F %s -- %s ", cvs.Exe(), cvs.Root(), Arg(commentFile), Arg(rel));
}
CString Add(const CvsTool& cvs, LPCWSTR name) { return Line(L"%s -q -d %s add -- %s ", cvs.Exe(), cvs.Root(), Arg(name)); }
CString Remove(const CvsTool& cvs, LPCWSTR rel) { return Line(L"%s -q -d %s remove -- %s ", cvs.Exe(), cvs.Root(), Arg(rel)); }
// For module Demo with the release tag the line ends, quoting aside, in "-- Demo Demo Demo_R":
// repository directory, vendor tag, release tag. Without it the line ends after the second Demo.
CString Import(const CvsTool& cvs, LPCWSTR module, BOOL withReleaseTag) {
  CString message = Arg(CString(L"Create Project - ") + module);
  CString m = ScmQuoteArgIfNeeded(module);
  // The module and its tags come after "--": a name that begins with "-" is never an option.
  if (withReleaseTag)
    return Line(L"%s -q -d %s import -m %s -- %s %s %s ", cvs.Exe(), cvs.Root(), message, m, m,
                ScmQuoteArgIfNeeded(CString(module) + L"_R"));
  return Line(L"%s -q -d %s import -m %s -- %s %s ", cvs.Exe(), cvs.Root(), message, m, m);
}
CString ModuleExists(const CvsTool& cvs, LPCWSTR module) {
  return Line(L"%s -q -d %s ls -- %s", cvs.Exe(), cvs.Root(), Arg(module));
}
CString History(const CvsTool& cvs, LPCWSTR rel) { return Line(L"%s -q -d %s log -- %s", cvs.Exe(), cvs.Root(), Arg(rel)); }
CString Edit(const CvsTool& cvs, LPCWSTR name, BOOL edit) {
  return Line(edit ? L"%s -q -d %s edit -- %s " : L"%s -q -d %s unedit -- %s ", cvs.Exe(), cvs.Root(), Arg(name));
}
// Each name is quoted on its own and the joined list goes in as it is; quoting the list as a whole
// would turn several names into one argument.
CString Editors(const CvsTool& cvs, const CStringArray& names) {
  CString list;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    if (i) list += L" ";
    list += Arg(names[i]);
  }
  return Line(L"%s -q -d %s editors -- %s ", cvs.Exe(), cvs.Root(), list);
}
// With -p cvs prints the revision to its standard output instead of changing the working file, so
// the content has to be taken from the output.
CString OldRevision(const CvsTool& cvs, LPCWSTR revision, LPCWSTR rel) {
  return Line(L"%s -d %s -q update -p -r %s -- %s ", cvs.Exe(), cvs.Root(), ScmQuoteArgIfNeeded(revision), Arg(rel));
}
CString ListPath(const CvsTool& cvs, LPCWSTR path) {
  // A null or empty path drops the "--" as well, which leaves a plain "ls -e" for the top of the
  // repository.
  CString where = path && *path ? L"-- " + ScmQuoteArgIfNeeded(path) : CString();
  return Line(L"%s -d %s ls -e %s ", cvs.Exe(), cvs.Root(), where);
}
CString ListModules(const CvsTool& cvs) { return Line(L"%s -d %s co -c", cvs.Exe(), cvs.Root()); }
CString ListProjects(const CvsTool& cvs) { return Line(L"%s -d %s ls -e ", cvs.Exe(), cvs.Root()); }
CString BrowserCheckOut(const CvsTool& cvs, LPCWSTR path) {
  return Line(L"%s -d %s checkout -- %s ", cvs.Exe(), cvs.Root(), Arg(path));
}
CString Login(LPCWSTR exe, LPCWSTR rootWithoutPassword) {
  return Line(L"%s -d %s login", Arg(exe), ScmQuoteArgIfNeeded(rootWithoutPassword));
}

}  // namespace cvscmd

int RunCvs(const CString& commandLine, LPCWSTR folder, CString* output, LPCWSTR report, BOOL* ran) {
  ScmRunOptions options;
  options.outputEncoding = SCM_TEXT_UTF8_OR_ANSI;
  return ScmRunTool(commandLine, folder, output, report, options, ran);
}

int CvsLogin(LPCWSTR exe, LPCWSTR root, CString* output) {
  CString password;
  CString bare = CvsRootWithoutPassword(root, &password);
  // The first call only measures. The explicit length keeps the terminating null out of the count.
  // An empty password gives n = 0, the second call is skipped, and cvs receives just the line
  // feed.
  int n = WideCharToMultiByte(CP_ACP, 0, password, password.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string input(n, '\0');
  if (n) WideCharToMultiByte(CP_ACP, 0, password, password.GetLength(), &input[0], n, nullptr, nullptr);
  input += "\n";
  ScmRunOptions options;
  // The options point into input's buffer, so input must not be changed until ScmRunTool has
  // returned.
  options.input = input.data();
  options.inputLength = (int)input.size();
  options.outputEncoding = SCM_TEXT_UTF8_OR_ANSI;
  CString text;
  int ran = ScmRunTool(cvscmd::Login(exe, bare), L"c:\\", &text, nullptr, options, nullptr);
  SecureZeroMemory(&input[0], input.size());
  text = ScmMaskSecret(text, password);
  if (output) *output = text;
  // Two signs of failure count: the result of the run, and output that CvsListingFailed takes for
  // an error. The caller's output is already filled, with the password masked, in both cases.
  if (!ran || CvsListingFailed(text)) return 0;
  // CDlgConnect::OnOK logs in without asking IsLoggedIn first, so the address may be in the list
  // already.
  if (!IsLoggedIn(root)) LoggedIn().Add(root);
  return 1;
}

CString WriteCvsCommentFile(LPCWSTR comment) {
  CString text = comment ? comment : L"";
  // "a\r\nb" is written as the three bytes "a\nb". A null comment becomes an empty message, and
  // text that cannot be turned into UTF-8 ends in an empty path before a file is written.
  text.Replace(L"\r\n", L"\n");
  std::string bytes;
  if (!ScmUtf8OfText(text, bytes)) return CString();
  CString path = GetTempFilesFolder(1) + L"comment.txt";
  return ScmWriteFileBytes(path, bytes.data(), bytes.size()) ? path : CString();
}

BOOL CvsCommentCanBeWritten(LPCWSTR comment, CString* message) {
  return ScmCommentCanBeWritten(
      comment, L"The comment holds a character that cannot be written for cvs. Nothing was committed.", message,
      [](LPCWSTR text) { AfxMessageBox(text, MB_OK | MB_ICONERROR); });
}
