// "Insert Web Reference" in its window, against the tests' local web
// server on 127.0.0.1: Find on a WSDL address lists the services with their
// methods, Insert registers the chosen name with the WSDL's schema in a
// web-service list file and refuses a registered name in any case, a WSDL
// that does not load is said; the local web server's ".asmx" files come
// from the registry's root folder and register through "?WSDL"; the
// addresses used join the history.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "NxdWebRefDlg.h"
#include "NxdWebServiceList.h"

namespace {

namespace fs = std::filesystem;

// A key of the tests' own, handed to the dialog so that the history of the real program is not
// read or changed. The fixture deletes it around each test, so each one starts with an empty
// history.
const wchar_t kHistoryKey[] = L"Software\\VelquinTests\\WebRefDialog";
// The registry key in which the dialog looks for the root folder of the local web server, as its
// value "/". It lies under HKEY_LOCAL_MACHINE, so the test that writes it needs the rights for
// that.
const wchar_t kRootsKey[] = L"SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
const wchar_t kCaption[] = L"Insert Web Reference";

std::wstring WindowsPath(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string and no failure, so a wrong path shows up only in the check that uses the text.
std::string ReadAll(const std::wstring& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The port is read from the server's state folder at each call. Its bytes are widened one by one,
// which is right for ASCII digits; any other byte in the file, such as a line end, would become
// part of the address.
std::wstring ServerAddress() {
  std::string port = ReadAll(std::wstring(VQ_LOCALWEB_STATE) + L"/http.port");
  return L"http://127.0.0.1:" + std::wstring(port.begin(), port.end());
}

// The designer's side: a web-service list file of the test's own.
class ListHost : public INxdWebRefHost {
 public:
  // Reset makes the list start empty in memory. The file named by path is written only when a
  // service is registered.
  explicit ListHost(const std::wstring& file) : list(65001), path(file) { list.Reset(); }
  BOOL IsWebServiceRegistered(LPCWSTR name) override { return list.FindName(name) >= 0; }
  // The call is counted before anything is loaded, so failed attempts count too, and a count that
  // stays the same proves the dialog never asked. Success needs both the new entry and a saved
  // file; an entry without a file is reported as a failure.
  BOOL RegisterWebService(LPCWSTR name, LPCWSTR url) override {
    ++registerCalls;
    std::wstring error;
    BOOL saved = FALSE;
    Qz_DOMElement* entry = list.LoadAndAddService(name, url, path, error, &saved);
    lastError = error;
    return entry && saved;
  }
  std::wstring LocalWebServerAddress() override { return localAddress; }
  // Only kind 1 has an address, and only if a test sets businessRegistry. Other kinds give an
  // empty text, which is how the message about an address that is not set is reached.
  std::wstring UddiInquiryAddress(int kind) override { return kind == 1 ? businessRegistry : L""; }
  CImageList* TreeImages() override { return nullptr; }

  NxdWebServiceList list;
  std::wstring path, localAddress, lastError, businessRegistry;
  int registerCalls = 0;
};

struct TreeLine {
  int depth;
  std::wstring text;
};

// Gives the tree in display order, one text per item: two spaces for each level, the item's text,
// and its image index in brackets. A method below a service becomes "  Add () [39]". Level, text
// and image are thus checked in one comparison.
std::vector<std::wstring> TreeLines(HWND tree) {
  std::vector<std::wstring> lines;
  // A std::function, because the lambda has to call itself for the children. Siblings are taken by
  // the loop, so the recursion is only as deep as the tree.
  std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
      wchar_t text[512] = L"";
      TVITEMW tv = {};
      tv.mask = TVIF_TEXT | TVIF_IMAGE;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = 512;
      TreeView_GetItem(tree, &tv);
      lines.push_back(std::wstring(depth * 2, L' ') + text + L" [" + std::to_wstring(tv.iImage) + L"]");
      walk(TreeView_GetChild(tree, item), depth + 1);
    }
  };
  walk(TreeView_GetRoot(tree), 0);
  return lines;
}

// Searches depth first in display order and returns the first item whose whole text is equal.
// Where a text occurs twice, as "Add ()" does under both shop services, the upper one is found. A
// null start item gives null.
HTREEITEM FindItem(HWND tree, HTREEITEM item, const std::wstring& wanted) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[512] = L"";
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 512;
    TreeView_GetItem(tree, &tv);
    if (wanted == text) return item;
    if (HTREEITEM inner = FindItem(tree, TreeView_GetChild(tree, item), wanted)) return inner;
  }
  return nullptr;
}

// Fills the server's address into expected texts, since its port is known only at run time. The 6
// is the length of "{base}". The search restarts from the beginning after each replacement, so
// base must not contain the marker itself or the loop would not end.
std::wstring Replaced(std::wstring text, const std::wstring& base) {
  for (size_t at; (at = text.find(L"{base}")) != std::wstring::npos;) text.replace(at, 6, base);
  return text;
}

std::wstring Item(HWND dialog, UINT id) {
  wchar_t text[512] = L"";
  ::GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

std::wstring HistoryValue(const wchar_t* name) {
  wchar_t text[1024] = {};
  // The size is in bytes, and one character of the zeroed buffer is held back, so the text is
  // terminated in any case.
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (::RegGetValueW(HKEY_CURRENT_USER, kHistoryKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return L"<none>";
  return text;
}

// Sending, not posting, means that the search or registration behind the button is finished on
// return, including any message box it showed. The tests read the tree directly after it for that
// reason.
void Click(HWND dialog, UINT id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Selects by text, so that the dialog gets the same selection change as from a user and fills in
// the name. The ASSERT returns from this helper only; the caller's steps go on after a miss.
void Select(HWND dialog, const std::wstring& text) {
  HWND tree = ::GetDlgItem(dialog, CDlgInsertWebRef::kIdTree);
  HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), text);
  ASSERT_TRUE(item) << "no item " << std::string(text.begin(), text.end());
  TreeView_SelectItem(tree, item);
}

// Returns the server's log, one request per line. The tests do not clear it, so it can hold
// requests of earlier tests too: finding a line is weaker proof than not finding one.
std::vector<std::wstring> Requests() {
  std::string log = ReadAll(std::wstring(VQ_LOCALWEB_STATE) + L"/requests.txt");
  std::vector<std::wstring> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.emplace_back(line.begin(), line.end());
  return lines;
}

std::string Dump(const std::vector<vqtest::AnsweredBox>& boxes) {
  std::wstring all;
  for (const vqtest::AnsweredBox& b : boxes) all += b.caption + L": " + b.text + L"\n";
  return std::string(all.begin(), all.end());
}

// The whole line must be equal, including case. A download is logged as its path alone, such as
// "/shop.wsdl", and a registry inquiry as "POST", the path and, where there is one, the search.
bool Requested(const std::wstring& path) {
  for (const std::wstring& r : Requests())
    if (r == path) return true;
  return false;
}

// Gives each test an empty history, no root folder in the registry and no list file, and removes
// them again afterwards. The tests share one script: a ListHost takes the registrations, a
// MessageBoxAnswerer closes message boxes, and a DialogDriver works the dialog while DoModal runs.
// Results go into locals and are mostly compared once the dialog is closed.
class WebRefDialog : public ::testing::Test {
 protected:
  // The same cleaning as in TearDown, because a run that was broken off never got there. The
  // results of the registry calls are ignored, since there is usually nothing to delete.
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kHistoryKey);
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRootsKey, L"/");
    listFile = (fs::temp_directory_path() / L"nxd_webref_list.xml").wstring();
    fs::remove(listFile);
  }
  void TearDown() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kHistoryKey);
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRootsKey, L"/");
    fs::remove(listFile);
  }
  std::wstring listFile;
};

}  // namespace

TEST_F(WebRefDialog, FindOnAWsdlAddressAndInsert) {
  const std::wstring shop = ServerAddress() + L"/shop.wsdl";
  const std::wstring missing = ServerAddress() + L"/missing.wsdl";
  ListHost host(listFile);
  CDlgInsertWebRef dialog(host, nullptr, kHistoryKey);
  // Must exist before the dialog runs: a message box would otherwise stay open inside the sent
  // click and the script would hang there until the time-out.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::vector<std::wstring> lines;
  std::wstring firstName, secondName;
  // Both start with the value that would fail below, so a script that never reaches the
  // assignments cannot pass by chance.
  BOOL insertAfterFind = FALSE, insertEmptyName = TRUE;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", kCaption}, [&](HWND hwnd) {
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdInsert)));
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, shop.c_str());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    lines = TreeLines(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdTree));
    // Nothing was selected by the script yet, so the name comes from the search itself, which
    // suggests its first service.
    firstName = Item(hwnd, CDlgInsertWebRef::kIdName);
    insertAfterFind = ::IsWindowEnabled(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdInsert));
    // The service's own name cannot be used as it is: "-" and "." each become "_" in the
    // suggestion, giving my_svc_x.
    Select(hwnd, L"my-svc.x");
    secondName = Item(hwnd, CDlgInsertWebRef::kIdName);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, L"");
    insertEmptyName = ::IsWindowEnabled(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdInsert));
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(hwnd, (fs::current_path() / L"nxd_insert_web_reference.png").wstring()));

    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, L"Calc");
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    // The same name in another case is refused, nothing is loaded.
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, L"CALC");
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    // After the refusal the focus is back in the name field, where another name has to be typed.
    EXPECT_EQ(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdName), ::GetFocus());

    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, missing.c_str());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    // A search that fails leaves an empty tree and not the services of the search before it, which
    // could otherwise still be inserted under the wrong address.
    EXPECT_EQ(0u, TreeView_GetCount(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdTree)));
    // The shop's address again, in another case: searched, but no new history entry.
    std::wstring upper = shop;
    for (wchar_t& c : upper) c = towupper(c);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, upper.c_str());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  ASSERT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());

  EXPECT_EQ((std::vector<std::wstring>{L"Calc [52]", L"  Add () [39]", L"  Split () [39]", L"my-svc.x [52]",
                                       L"  Add () [39]", L"  Split () [39]"}),
            lines);
  EXPECT_EQ(L"Calc", firstName);
  EXPECT_TRUE(insertAfterFind);
  EXPECT_EQ(L"my_svc_x", secondName);
  EXPECT_FALSE(insertEmptyName);

  // Insert was clicked twice. One call shows that "CALC" was refused by IsWebServiceRegistered
  // before RegisterWebService was reached.
  EXPECT_EQ(1, host.registerCalls) << "the refused name loads nothing";
  ASSERT_EQ(1, host.list.m_names.Count());
  EXPECT_EQ(shop, std::wstring(host.list.m_urls.GetItemNN(0).GetString()));
  const std::string saved = ReadAll(listFile);
  EXPECT_NE(std::string::npos, saved.find("<WSDL Name=\"Calc\" Url=\"" + std::string(shop.begin(), shop.end()) + "\">"))
      << saved;
  // The chosen name "Calc" belongs to the WSDL entry; the services inside keep the names from the
  // document, so "my-svc.x" is saved unchanged. Inserting one service thus saves the whole schema.
  EXPECT_NE(std::string::npos, saved.find("<service Name=\"my-svc.x\">")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<method Name=\"Split\">")) << saved;

  std::vector<vqtest::AnsweredBox> answered = boxes.Answered();
  // The last Find asked the server for the upper-case path, which it does not have.
  ASSERT_EQ(4u, answered.size()) << Dump(answered);
  EXPECT_EQ(L"\"Calc\" Web service item is inserted.", answered[0].text);
  EXPECT_EQ(L"\"CALC\" Web service item is already exist.", answered[1].text);
  EXPECT_EQ(kCaption, answered[1].caption);
  EXPECT_EQ(L"Search Web service", answered[2].caption);
  EXPECT_NE(std::wstring::npos, answered[2].text.find(missing));
  EXPECT_EQ(L"Search Web service", answered[3].caption);

  // Entries are numbered in order of use, and an address whose search failed is kept too. The
  // upper-case address equals "01" apart from case, so there is no "03".
  EXPECT_EQ(shop, HistoryValue(L"01"));
  EXPECT_EQ(missing, HistoryValue(L"02"));
  EXPECT_EQ(L"<none>", HistoryValue(L"03"));
  EXPECT_TRUE(Requested(L"/shop.wsdl"));
}

// A WSDL whose document type declares entities from outside: Find and
// Insert read its services, and nothing it names is fetched.
TEST_F(WebRefDialog, AWsdlsExternalEntitiesAreNotFetched) {
  const std::wstring address = ServerAddress() + L"/entity.wsdl";
  ListHost host(listFile);
  CDlgInsertWebRef dialog(host, nullptr, kHistoryKey);
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::vector<std::wstring> lines;
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", kCaption}, [&](HWND hwnd) {
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, address.c_str());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    lines = TreeLines(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdTree));
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  dialog.DoModal();
  ASSERT_TRUE(driver.Driven());
  EXPECT_EQ((std::vector<std::wstring>{L"Guarded [52]", L"  Look () [39]"}), lines);
  // FindName gives -1 for a missing name, so adding 1 turns that into 0 and the first entry into
  // 1. The message boxes are printed on failure because they hold the reason for a refused insert.
  EXPECT_EQ(1, host.list.FindName(L"Guarded") + 1) << Dump(boxes.Answered());
  EXPECT_TRUE(Requested(L"/entity.wsdl"));
  // Looks for the names anywhere in each logged line, so a fetch is noticed whatever path or
  // method it came with.
  for (const std::wstring& request : Requests()) {
    EXPECT_EQ(std::wstring::npos, request.find(L"remote.dtd")) << "the external subset was fetched";
    EXPECT_EQ(std::wstring::npos, request.find(L"leaked.txt")) << "an external entity was fetched";
  }
}

// Searches three times with the local machine chosen: with no root folder set, with an empty one,
// and with the fixture's folder. The files are found on disk below that folder, but they are
// registered by their web address, so localAddress and the folder have to describe the same tree.
TEST_F(WebRefDialog, TheLocalWebServersServices) {
  ListHost host(listFile);
  host.localAddress = ServerAddress() + L"/root/";
  const std::wstring root = WindowsPath(std::wstring(VQ_WEBREF_FIXTURE) + L"/root");
  vqtest::MessageBoxAnswerer boxes(IDOK);

  // Without a root folder in the registry, then with one that holds no service.
  const fs::path empty = fs::temp_directory_path() / L"nxd_webref_empty";
  fs::create_directories(empty);
  std::vector<std::wstring> lines;
  std::wstring suggested;
  int stepsRun = 0;
  // Writes the root folder the way the dialog reads it. The value has more after the folder,
  // separated by commas, so a reader that took the whole value as a path would find nothing.
  auto setRoot = [](const std::wstring& folder) {
    const std::wstring value = folder + L",,201";
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRootsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                               &key, nullptr));
    ::RegSetValueExW(key, L"/", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     (DWORD)((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  };
  CDlgInsertWebRef dialog(host, nullptr, kHistoryKey);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", kCaption}, [&](HWND hwnd) {
    HWND urls = ::GetDlgItem(hwnd, CDlgInsertWebRef::kIdUrl);
    // With an empty history the list holds just its four fixed items. Index 0 is the local
    // machine; the same count after the searches shows that none was added.
    EXPECT_EQ(4, (int)::SendMessageW(urls, CB_GETCOUNT, 0, 0));
    ::SendMessageW(urls, CB_SETCURSEL, 0, 0);
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    setRoot(empty.wstring());
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    setRoot(root);
    // The local machine's label typed in counts as the local choice too.
    ::SendMessageW(urls, CB_SETCURSEL, (WPARAM)-1, 0);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, L"Localhost");
    Click(hwnd, CDlgInsertWebRef::kIdFind);
    lines = TreeLines(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdTree));
    // The item's text is the full address of the file; the suggested name is that of the service
    // above it, "Stock", without folder or extension.
    Select(hwnd, host.localAddress + L"sub/Stock.ASMX?WSDL");
    suggested = Item(hwnd, CDlgInsertWebRef::kIdName);
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    EXPECT_EQ(4, (int)::SendMessageW(urls, CB_GETCOUNT, 0, 0)) << "the local choice is no history entry";
    ++stepsRun;
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  dialog.DoModal();
  fs::remove_all(empty);
  ASSERT_TRUE(driver.Driven());
  ASSERT_EQ(1, stepsRun);

  // The order in which the files are found on disk is not fixed, so both sides are sorted. The
  // indentation in each line still checks its level, but no longer which service an address
  // belongs to.
  std::sort(lines.begin(), lines.end());
  const std::wstring base = host.localAddress;
  std::vector<std::wstring> expected{L"Stock [52]", L"orders [52]", L"  " + base + L"orders.asmx?WSDL [36]",
                                     L"  " + base + L"sub/Stock.ASMX?WSDL [36]"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, lines);
  EXPECT_EQ(L"Stock", suggested);

  std::vector<vqtest::AnsweredBox> answered = boxes.Answered();
  ASSERT_EQ(3u, answered.size()) << Dump(answered);
  // A position of 0 means that the text starts with this line. What stands between it and the
  // closing sentence is not compared.
  EXPECT_EQ(0u, answered[0].text.find(L"Fail to get IIS root path:\n")) << std::string(answered[0].text.begin(), answered[0].text.end());
  EXPECT_NE(std::wstring::npos, answered[0].text.find(L"\nMaybe, IIS is not installed at your host machine."));
  EXPECT_EQ(L"Not Found WSDL Files", answered[1].text);
  EXPECT_EQ(L"Find WSDL", answered[1].caption);
  EXPECT_EQ(L"\"Stock\" Web service item is inserted.", answered[2].text);

  ASSERT_EQ(1, host.list.m_names.Count());
  EXPECT_EQ(base + L"sub/Stock.ASMX?WSDL", std::wstring(host.list.m_urls.GetItemNN(0).GetString()));
  EXPECT_TRUE(Requested(L"/root/sub/Stock.ASMX?WSDL"));
  EXPECT_NE(std::string::npos, ReadAll(listFile).find("<method Name=\"Quote\">"));
  EXPECT_EQ(L"<none>", HistoryValue(L"01"));
}

// The searches in the UDDI registry of the tests' server: by service name
// and by provider, with the answers that find nothing, find no tModel, find
// no WSDL tModel ("WSDLSPEC" in another case is none), are truncated, or are
// a SOAP fault; the tree of providers, services, bindings and overview
// addresses; a service chosen there inserted with its overview address
// without the fragment; a provider item gives no name and no address.
TEST_F(WebRefDialog, RegistrySearchesByServiceAndByProvider) {
  const std::wstring base = ServerAddress();
  const std::wstring inquiry = base + L"/uddi/inquire";
  ListHost host(listFile);
  host.businessRegistry = inquiry;
  vqtest::MessageBoxAnswerer boxes(IDOK);
  // The whole answer for "Stock" as TreeLines gives it: provider, service, then description and
  // binding, and the binding's addresses below that. "{base}" is filled in before comparing. The
  // binding lines end in two spaces because these bindings have no text after the colon.
  const std::vector<std::wstring> stockTree{L"Provider : Acme Corp [0]", L"  service : Stock Quote [52]",
                                            L"    Quotes of the day [41]", L"    Binding :  [41]",
                                            L"      AccessPoint : {base}/Calc [40]",
                                            L"      Description : SOAP binding [40]",
                                            L"      Overview URL : {base}/shop.wsdl#CalcBinding [36]",
                                            L"Provider : Beta Ltd [0]", L"  service : Stock Alert [52]",
                                            L"    Binding :  [41]", L"      AccessPoint : {base}/root/orders [40]",
                                            L"      Overview URL : {base}/root/orders.asmx?WSDL [36]"};
  // The first seven lines are the complete branch of Acme Corp; the eighth begins Beta Ltd. A line
  // added to that branch above means changing the 7 as well.
  const std::vector<std::wstring> acmeOnly(stockTree.begin(), stockTree.begin() + 7);
  const std::wstring truncatedServices =
      L"Truncated Results: The list of services matching the specified name was truncated by the server. "
      L"Consider using a more specific name.";
  const std::wstring truncatedProviders =
      L"Truncated Results: The list of providers matching the specified name was truncated by the server. "
      L"Consider specifying a more restrictive name.";
  // A row is one search: the button, which also decides the edit field, the name typed, the tree
  // expected and the message boxes expected. An empty list in "said" means that no box may appear.
  // The rows with an empty name expect the full tree and a message, since a truncated answer is
  // still shown.
  struct Case {
    UINT button;
    const wchar_t* name;
    std::vector<std::wstring> tree;
    std::vector<std::wstring> said;  // caption: text
  } cases[] = {
      {CDlgInsertWebRef::kIdSearchService, L"Stock", stockTree, {}},
      {CDlgInsertWebRef::kIdSearchService, L"Acme Mail", {},
       {L"No tModels found: Services matching the specified name were found, however none are WSDL described."}},
      {CDlgInsertWebRef::kIdSearchService, L"Gamma", {},
       {L"No tModels found: Services matching the specified name were found, however none implement tModels."}},
      {CDlgInsertWebRef::kIdSearchService, L"zzz", {},
       {L"No services found: No services matching the specified name were found."}},
      {CDlgInsertWebRef::kIdSearchService, L"", stockTree, {truncatedServices}},
      {CDlgInsertWebRef::kIdSearchService, L"!fault", {}, {L"Error: E_invalidValue: the name is not allowed"}},
      {CDlgInsertWebRef::kIdSearchProvider, L"acme", acmeOnly, {}},
      {CDlgInsertWebRef::kIdSearchProvider, L"Gamma", {},
       {L"No tModels found: Businesses matching the specified name were found, but none implement a tModel."}},
      {CDlgInsertWebRef::kIdSearchProvider, L"zzz", {},
       {L"No providers found: No providers matching the specified name were found."}},
      {CDlgInsertWebRef::kIdSearchProvider, L"", stockTree, {truncatedProviders}},
  };
  std::vector<std::vector<std::wstring>> trees, said;
  std::wstring abName, stockName, providerName;
  BOOL providerInsert = TRUE, typedInsert = FALSE;
  // Starts at -1, so the 0 expected below can only come from the script having read the counter.
  int registerAfterProvider = -1;
  CDlgInsertWebRef dialog(host, nullptr, kHistoryKey);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", kCaption}, [&](HWND hwnd) {
    HWND tree = ::GetDlgItem(hwnd, CDlgInsertWebRef::kIdTree);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdUrl, inquiry.c_str());
    for (const Case& c : cases) {
      // Boxes collect over the whole test. Remembering the count before the click lets the loop
      // below take only those that belong to this search.
      const int before = boxes.Count();
      const UINT edit = c.button == CDlgInsertWebRef::kIdSearchService ? CDlgInsertWebRef::kIdService
                                                                        : CDlgInsertWebRef::kIdProvider;
      ::SetDlgItemTextW(hwnd, edit, c.name);
      Click(hwnd, c.button);
      trees.push_back(TreeLines(tree));
      std::vector<std::wstring> texts;
      std::vector<vqtest::AnsweredBox> all = boxes.Answered();
      for (size_t i = before; i < all.size(); ++i) texts.push_back(all[i].caption + L": " + all[i].text);
      said.push_back(texts);
      ::SetDlgItemTextW(hwnd, edit, L"");
    }
    // "A  B" suggests A_B.
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdProvider, L"Delta");
    Click(hwnd, CDlgInsertWebRef::kIdSearchProvider);
    Select(hwnd, L"service : A  B");
    // The two spaces in the name become a single underscore, so a run of characters that cannot
    // stay is replaced once and not one by one.
    abName = Item(hwnd, CDlgInsertWebRef::kIdName);
    // A provider item: no name, Insert off; a typed name enables it but
    // finds no address, so nothing is registered.
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdService, L"Stock");
    Click(hwnd, CDlgInsertWebRef::kIdSearchService);
    // A service is selected first so that the name field is filled. Only then does the empty name
    // after choosing the provider show that the selection cleared it.
    Select(hwnd, L"service : Stock Quote");
    Select(hwnd, L"Provider : Beta Ltd");
    providerName = Item(hwnd, CDlgInsertWebRef::kIdName);
    providerInsert = ::IsWindowEnabled(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdInsert));
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdName, L"Typed");
    typedInsert = ::IsWindowEnabled(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdInsert));
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    // The counter is read here, before the valid insert further down raises it.
    registerAfterProvider = host.registerCalls;
    // An item below a service gives that service's overview address.
    Select(hwnd, Replaced(L"AccessPoint : {base}/Calc", base));
    stockName = Item(hwnd, CDlgInsertWebRef::kIdName);
    // Opens the services below each provider only for the screenshot; the comparisons read closed
    // branches just as well.
    for (HTREEITEM p = TreeView_GetRoot(tree); p; p = TreeView_GetNextSibling(tree, p))
      for (HTREEITEM c = TreeView_GetChild(tree, p); c; c = TreeView_GetNextSibling(tree, c))
        TreeView_Expand(tree, c, TVE_EXPAND);
    ::SetFocus(tree);
    vqtest::PumpFor(100);
    EXPECT_TRUE(vqtest::CaptureWindowPng(hwnd, (fs::current_path() / L"nxd_insert_web_reference_uddi.png").wstring()));
    Click(hwnd, CDlgInsertWebRef::kIdInsert);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 60000);
  dialog.DoModal();
  ASSERT_TRUE(driver.Driven());
  EXPECT_FALSE(driver.TimedOut());
  // The sizes have to match before the loop uses the same index in cases, trees and said.
  ASSERT_EQ(std::size(cases), trees.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::wstring> expected;
    for (const std::wstring& line : cases[i].tree) expected.push_back(Replaced(line, base));
    EXPECT_EQ(expected, trees[i]) << "case " << i;
    EXPECT_EQ(cases[i].said, said[i]) << "case " << i;
  }
  EXPECT_EQ(L"A_B", abName);
  EXPECT_EQ(L"", providerName);
  EXPECT_FALSE(providerInsert);
  EXPECT_TRUE(typedInsert);
  EXPECT_EQ(0, registerAfterProvider);
  EXPECT_EQ(L"Stock_Quote", stockName);
  ASSERT_EQ(1, host.list.m_names.Count());
  EXPECT_EQ(L"Stock_Quote", std::wstring(host.list.m_names.GetItemNN(0).GetString()));
  // The overview address in the tree ends in "#CalcBinding"; the registered one stops before the
  // "#".
  EXPECT_EQ(base + L"/shop.wsdl", std::wstring(host.list.m_urls.GetItemNN(0).GetString())) << "the fragment is cut";
  EXPECT_EQ(L"\"Stock_Quote\" Web service item is inserted.", boxes.LastText());
  // All searches went to the same address, so the history has it once and "02" stays empty.
  EXPECT_EQ(inquiry, HistoryValue(L"01"));
  EXPECT_EQ(L"<none>", HistoryValue(L"02"));
  EXPECT_TRUE(Requested(L"POST /uddi/inquire find_service Stock"));
  EXPECT_TRUE(Requested(L"POST /uddi/inquire find_service %")) << "an empty name searches for %";
}

// The fixed item of the public business registry searches at the address
// the designer's setting gives.
// A registry that does not answer in time: the inquiry ends with the
// reason after the client's time-out, not when the server is done.
TEST_F(WebRefDialog, ARegistryThatDoesNotAnswerInTimeIsLeft) {
  // The client is called directly, without the dialog. The second argument is its time-out, and
  // the path is one where the server holds its answer back.
  NxdUddiClient client(ServerAddress() + L"/uddi/silent", 2);
  std::vector<NxdUddiServiceInfo> infos;
  bool truncated = false;
  const ULONGLONG start = ::GetTickCount64();
  EXPECT_EQ(0, client.FindService(L"%", infos, truncated));
  const ULONGLONG spent = ::GetTickCount64() - start;
  // The limit leaves room above the client's time-out for a slow machine. It has to stay below the
  // server's own delay, or waiting for the late answer would pass as well.
  EXPECT_LT(spent, 7000u) << "the client waited for the late answer";
  EXPECT_NE(std::wstring::npos, client.Error().find(L"did not answer")) << std::string(client.Error().begin(), client.Error().end());
  EXPECT_TRUE(infos.empty());
  // The inquiry did arrive at the server, so it was the answer that was missing and not the
  // connection.
  EXPECT_TRUE(Requested(L"POST /uddi/silent"));
}

// Chooses fixed items of the address list by position and types no address: item 2 asks the host
// for its setting and searches there, and item 3 gets an empty address. Moving an item in the list
// breaks this test.
TEST_F(WebRefDialog, ThePublicRegistryItemUsesItsSetting) {
  ListHost host(listFile);
  host.businessRegistry = ServerAddress() + L"/uddi/inquire";
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::vector<std::wstring> lines;
  CDlgInsertWebRef dialog(host, nullptr, kHistoryKey);
  vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", kCaption}, [&](HWND hwnd) {
    ::SendMessageW(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdUrl), CB_SETCURSEL, 2, 0);
    ::SetDlgItemTextW(hwnd, CDlgInsertWebRef::kIdProvider, L"Beta");
    Click(hwnd, CDlgInsertWebRef::kIdSearchProvider);
    // Read before the second search, so the lines belong to the first one whatever the second does
    // to the tree.
    lines = TreeLines(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdTree));
    // The test registry has no address set: said, nothing asked.
    ::SendMessageW(::GetDlgItem(hwnd, CDlgInsertWebRef::kIdUrl), CB_SETCURSEL, 3, 0);
    Click(hwnd, CDlgInsertWebRef::kIdSearchProvider);
    ::SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  }, 30000);
  dialog.DoModal();
  ASSERT_TRUE(driver.Driven());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(L"Provider : Beta Ltd [0]", lines.front());
  // Exactly one box for two searches: the first succeeded without a word, and the only message is
  // the one about the address that is not set.
  ASSERT_EQ(1, boxes.Count()) << Dump(boxes.Answered());
  EXPECT_EQ(L"The address of the UDDI registry is not set.", boxes.LastText());
  EXPECT_EQ(L"<none>", HistoryValue(L"01")) << "a fixed item joins no history";
}
