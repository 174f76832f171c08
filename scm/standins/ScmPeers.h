// The test programs' side of the source-control peers that the fixture
// started (scmpeers.cmake): their ports, the fixture repository and the
// folders that the stand-ins write to.
#pragma once

#include <windows.h>

#include <string>

#include "ScmTestFiles.h"

namespace scmpeers {

// The state folder in Windows form.
inline std::wstring StateDir() { return scmtest::WineFolder(QZ_SCMPEERS_DIR); }

inline std::string ReadText(const std::wstring& file) { return scmtest::ReadText(file); }

inline int ReadPort(const wchar_t* name) { return atoi(ReadText(StateDir() + L"\\" + name).c_str()); }
inline int RelayPort() { return ReadPort(L"relay.port"); }
inline int PserverPort() { return ReadPort(L"pserver.port"); }
inline int SvnservePort() { return ReadPort(L"svnserve.port"); }

// The repository's path on the host ("/.../repo").
inline std::wstring RepositoryPath() {
  std::string text = ReadText(StateDir() + L"\\repo.path");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return std::wstring(text.begin(), text.end());
}

// The folder where the stand-ins log their calls (QZ_STANDIN_DIR).
inline std::wstring StandinDir() { return StateDir() + L"\\standin"; }

// Makes this process and the programs it starts use the fixture's relay
// daemon and stand-in folder.
inline void Use() {
  SetEnvironmentVariableW(L"QZ_RELAY_PORT", std::to_wstring(RelayPort()).c_str());
  CreateDirectoryW(StandinDir().c_str(), nullptr);
  SetEnvironmentVariableW(L"QZ_STANDIN_DIR", StandinDir().c_str());
}

// The repository's address for the password server, with the password when given.
inline std::wstring CvsRoot(const std::wstring& user, const std::wstring& password = L"") {
  std::wstring root = L":pserver:" + user;
  if (!password.empty()) root += L":" + password;
  return root + L"@127.0.0.1:" + std::to_wstring(PserverPort()) + RepositoryPath();
}

// The Subversion repositories' root URLs (svnserve, fixtures started with
// SVN): the fixture repository, and an empty one.
inline std::wstring SvnRoot(const wchar_t* name = L"repo") {
  return L"svn://127.0.0.1:" + std::to_wstring(SvnservePort()) + L"/" + name;
}

// The users of the fixture repositories.
inline const wchar_t* kAlice = L"alice";
inline const wchar_t* kAlicePassword = L"alice-pw";
inline const wchar_t* kBob = L"bob";
inline const wchar_t* kBobPassword = L"bob-pw";

}  // namespace scmpeers
