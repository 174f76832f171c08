// The remote folders of the uploaders.
#include "QzRemoteFolder.h"

#include <gtest/gtest.h>

#include <string>

// Every remote folder lies below the profile's folder: ordinary folders as
// they always were, and any folder that would lead out of it (a part going
// up, a drive, a server name, a line break) refused, whatever the dot rule
// makes of it.
TEST(RemoteFolders, LieBelowTheProfilesFolder) {
  struct Case {
    const wchar_t* base;
    const wchar_t* folder;
    const wchar_t* expected;  // nullptr: refused
  } cases[] = {
      {L"/site", L"pages/sub", L"/site/pages/sub/"},
      {L"/site/", L"/site/pages/sub/", L"/site/pages/sub/"},
      {L"/SITE", L"/site/pages", L"/site/pages/"},
      {L"/site", L"/other/x", L"/site/other/x/"},
      {L"/site", L"/abs/", L"/site/abs/"},
      {L"/", L"/abs/", L"/abs/"},
      {L"/site", L"", L"/site/"},
      {L"", L"forms", L"/forms/"},
      {L"/site", L"pages/start.xml", L"/site/pages/"},
      {L"/site", L"start.xml", L"/site/"},
      {L"/site", L"pages/v1.2/", L"/site/pages/"},
      {L"/site", L"v1.2/", L"/site/"},
      {L"/site", L"a/b/c/d/", L"/site/a/b/c/d/"},
      {L"/site", L".hidden/x/", L"/site/.hidden/x/"},
      {L"/site", L"a..b/c/", L"/site/a..b/"},
      {L"/site", L"../x/", nullptr},
      {L"/site", L"..", nullptr},
      {L"/site", L"../", nullptr},
      {L"/site", L"a/../../b/", nullptr},
      {L"/site", L"pages/..", nullptr},
      {L"/site", L"/site/../x/", nullptr},
      {L"/site", L"..\\x\\", nullptr},
      {L"/site", L"x/.../y/", nullptr},
      {L"/site", L" .. /x/", nullptr},
      {L"/site", L"C:\\x\\", nullptr},
      {L"/site", L"C:/x/", nullptr},
      {L"/site", L"\\\\host\\x", nullptr},
      {L"/site", L"//host/x/", nullptr},
      {L"/site", L"pages\r\nDELE x/", nullptr},
      {L"/site", L"pages\n/", nullptr},
      {L"/site", L" pages/ \r\n", L"/site/pages/"},
  };
  for (const Case& c : cases) {
    CString remote = L"stale";
    BOOL inside = QzRemoteFolder(c.base, c.folder, remote);
    const std::string what = std::string(CStringA(c.base).GetString()) + " + " + CStringA(c.folder).GetString();
    if (!c.expected) {
      EXPECT_FALSE(inside) << what << " gave " << CStringA(remote).GetString();
      EXPECT_STREQ(L"", remote) << what;
      continue;
    }
    EXPECT_TRUE(inside) << what;
    EXPECT_STREQ(c.expected, remote) << what;
  }
}
