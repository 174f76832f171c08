// Shared pieces of the CVS adaptor's tests: the window-test helpers of all
// adaptors (ScmDialogTests.h), and working copies made with the host's cvs
// through the relay.
#pragma once
#include "ScmDialogTests.h"
#include "ScmPeers.h"
#include "ScmPipeRunner.h"

#include <string>

namespace cvstest {

using namespace scmtest;

// The repository's address for alice, with or without her password.
CString AliceRoot(bool withPassword = true);
// Runs the host's cvs (through the relay) in folder: "cvs -d <root> " + arguments;
// its output read as UTF-8.
// With a password in the root, the login comes first.
CString RunHostCvs(const CString& arguments, LPCWSTR folder, const CString& root = AliceRoot(false));
// cvs's login for alice (once per process).
void LoginAlice();
// A fresh checkout of module under folder (created); answers folder\module.
CString CheckOutModule(LPCWSTR module, const CString& folder);

CString CvsExePath();  // cvs.exe of the program folder

// The bytes of a file's history (its ",v" file) in the fixture repository,
// read where the server keeps it; relative names the file below the
// repository ("proj\\forms\\main.xml"). Empty when there is none.
std::string RepositoryHistory(const CString& relative);

}  // namespace cvstest
