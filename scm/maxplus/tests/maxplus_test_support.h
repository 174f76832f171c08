// What the MaxPlus tests share: a server that never answers, and the
// content store that they start from:
//   users alice ("alice-pw", Alice Kim, sites 3 and 5) and bob ("bob-pw", Bob Lee, site 3);
//   sites 3 Main, 5 Archive, 9 Other;
//   site 3: 12 Forms (345 main.xml v3, 346 list.xml v1 locked by bob)
//             14 Sub (347 sub.xml v1)
//               16 Deep (348 deep.xml v2)
//             15 Other (no contents)
//           13 Reports (349 r1.rpt v1)
//   site 5: 20 Old (350 old.xml v1)
#pragma once
#include <winsock2.h>

#include "MaxPlusPeer.h"
#include <VqTestSilentServer.h>

#include <string>

namespace maxplustest {

inline const std::string kMainXml = "<Form id=\"main\">\r\n  <Button/>\r\n</Form>\r\n";

struct StoreFolders {
  std::wstring forms, sub, deep, other, reports, old;
};

inline StoreFolders LayOutStore(maxpluspeer::Store& store) {
  store.User("alice", "alice-pw", "Alice Kim", 7, "3,5");
  store.User("bob", "bob-pw", "Bob Lee", 8, "3");
  store.Site(3, "Main");
  store.Site(5, "Archive");
  store.Site(9, "Other");
  StoreFolders f;
  f.forms = store.Category(3, L"", 12, L"Forms");
  f.sub = store.Category(3, f.forms, 14, L"Sub");
  f.deep = store.Category(3, f.sub, 16, L"Deep");
  f.other = store.Category(3, f.forms, 15, L"Other");
  f.reports = store.Category(3, L"", 13, L"Reports");
  f.old = store.Category(5, L"", 20, L"Old");
  store.Content(f.forms, 345, "main.xml", 3, "", kMainXml);
  store.Content(f.forms, 346, "list.xml", 1, "bob", "<List/>\r\n");
  store.Content(f.sub, 347, "sub.xml", 1, "", "<Sub/>\r\n");
  store.Content(f.deep, 348, "deep.xml", 2, "", "<Deep/>\r\n");
  store.Content(f.reports, 349, "r1.rpt", 1, "", "report\r\n");
  store.Content(f.old, 350, "old.xml", 1, "", "<Old/>\r\n");
  return f;
}

using SilentServer = vqtest::SilentServer;

}  // namespace maxplustest
