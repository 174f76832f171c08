// Shared pieces of the CVS adaptor's tests.
#include "cvs_test_support.h"

#include <cstdio>

#include "ScmCommandLine.h"
#include "ScmPaths.h"


// The plug-in's temporary-files folder, which the tests look into.
const wchar_t* ScmTempFilesFolderName() { return L"CVSTempFiles"; }

namespace cvstest {

CString AliceRoot(bool withPassword) {
  return scmpeers::CvsRoot(scmpeers::kAlice, withPassword ? scmpeers::kAlicePassword : L"").c_str();
}

CString CvsExePath() { return ProgramFolder() + L"cvs.exe"; }

std::string RepositoryHistory(const CString& relative) {
  return ReadText(WineFolder(scmpeers::RepositoryPath().c_str()) + L"\\" + relative.GetString() + L",v");
}

CString RunHostCvs(const CString& arguments, LPCWSTR folder, const CString& root) {
  CString output;
  CString line = ScmQuoteArg(CvsExePath()) + L" -d " + ScmQuoteArgIfNeeded(root) + L" " + arguments;
  ScmRunOptions options;
  options.outputEncoding = SCM_TEXT_UTF8_OR_ANSI;  // the host's cvs speaks UTF-8
  ScmRunResult result;
  ScmRunCommand(line, folder, &output, nullptr, 0, options, &result);
  // What a run that did not end well, or answered nothing, came back with:
  // the check that reads its answer then fails with this beside it.
  if (!result.ended || result.exitCode != 0 || output.IsEmpty())
    printf("host cvs %s: started %d, ended %d, timed out %d, cancelled %d, exit code %lu, %llu bytes: %s\n",
           (LPCSTR)CStringA(arguments), result.started, result.ended, result.timedOut, result.cancelled,
           (unsigned long)result.exitCode, result.bytes, (LPCSTR)CStringA(output));
  return output;
}

void LoginAlice() {
  static bool done = false;
  if (done) return;
  std::string input = std::string(CStringA(scmpeers::kAlicePassword)) + "\n";
  ScmRunOptions options;
  options.input = input.data();
  options.inputLength = (int)input.size();
  CString output;
  ScmRunCommand(ScmQuoteArg(CvsExePath()) + L" -d " + AliceRoot(false) + L" login", L"C:\\", &output, nullptr, 0,
                options, nullptr);
  done = true;
}

CString CheckOutModule(LPCWSTR module, const CString& folder) {
  LoginAlice();
  CreateDirectoryW(folder, nullptr);
  RunHostCvs(CString(L"-q checkout ") + module, folder);
  return ScmJoinPath(folder, module);
}

}  // namespace cvstest
