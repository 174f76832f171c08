// The project's domain read from the file its Start XML names, and the
// "Domain" dialog in its pick mode, run modally on the fixture project's
// domain and driven from inside its loop.
#include <gtest/gtest.h>

#include <VqTestSupport.h>
#include <commctrl.h>
#include <qz/QzXml.h>

#include <filesystem>
#include <functional>

#include "CDlgEditDomain.h"
#include "NxdDomainFile.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace {

namespace fs = std::filesystem;

std::wstring FixtureStartXml() { return (modeltest::FixtureFolder() / L"start.xml").wstring(); }

// The item of the domain by its dotted path.
Qz_DOMElement* ItemAt(Qz_DOMElement* element, const CString& path) {
  int dot = path.Find(L'.');
  CString first = dot < 0 ? path : path.Left(dot);
  for (Qz_DOMElement* item : NxdDomainFile::Items(element))
    if (NxdDomainFile::IdOf(item) == first) return dot < 0 ? item : ItemAt(item, path.Mid(dot + 1));
  return nullptr;
}

TEST(DomainFile, ReadsTheFileTheStartXmlNames) {
  NxdDomainFile domain;
  ASSERT_EQ(1, domain.Load(FixtureStartXml().c_str(), 65001));
  EXPECT_EQ(0, domain.GetPath().CompareNoCase((modeltest::FixtureFolder() / L"domain.xml").wstring().c_str()));
  std::vector<Qz_DOMElement*> top = NxdDomainFile::Items(domain.GetRoot());
  ASSERT_EQ(3u, top.size());
  const wchar_t* const paths[] = {L"Amount", L"Code", L"Code.ShortCode", L"Code.ShortCode.Letter", L"Flag"};
  for (const wchar_t* path : paths) {
    Qz_DOMElement* item = ItemAt(domain.GetRoot(), path);
    ASSERT_NE(nullptr, item) << CStringA(path).GetString();
    EXPECT_EQ(CString(path), NxdDomainFile::PathOf(item));
  }
  EXPECT_EQ(CString(), NxdDomainFile::PathOf(domain.GetRoot()));
}

TEST(DomainFile, ProjectsWithoutAReadableDomain) {
  shelltest::TempFolder folder(L"nxd_domain_file");
  struct Case {
    const char* startXml;
    const char* domainXml;  // null: no file
    int result;
    bool root;
  } const cases[] = {
      {"<ConnectGroup/>", nullptr, 0, true},
      {"<ConnectGroup><Domaininfo Url=\"d.xml\"/></ConnectGroup>", nullptr, 0, true},
      {"<ConnectGroup><Domaininfo Url=\"d.xml\"/></ConnectGroup>", "<domain><item id=\"A\"></domain>", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startXml);
    fs::remove(folder.path() / L"d.xml");
    shelltest::WriteBytes(folder.path() / L"start.xml", c.startXml);
    if (c.domainXml) shelltest::WriteBytes(folder.path() / L"d.xml", c.domainXml);
    NxdDomainFile domain;
    EXPECT_EQ(c.result, domain.Load((folder.path() / L"start.xml").wstring().c_str(), 65001));
    EXPECT_EQ(c.root, domain.GetRoot() != nullptr);
    EXPECT_TRUE(NxdDomainFile::Items(domain.GetRoot()).empty());
  }
}

vqtest::WindowQuery DomainDialog() {
  vqtest::WindowQuery q;
  q.caption = L"Domain";
  return q;
}

HTREEITEM FindItem(HWND tree, HTREEITEM from, const wchar_t* text) {
  for (HTREEITEM i = from; i; i = TreeView_GetNextSibling(tree, i)) {
    wchar_t buffer[64] = {0};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = i;
    item.pszText = buffer;
    item.cchTextMax = 64;
    ::SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&item);
    if (!wcscmp(buffer, text)) return i;
    if (HTREEITEM below = FindItem(tree, TreeView_GetChild(tree, i), text)) return below;
  }
  return nullptr;
}

void DoubleClick(HWND dialog, HWND tree, HTREEITEM item) {
  TreeView_SelectItem(tree, item);
  NMHDR nm{tree, (UINT_PTR)::GetDlgCtrlID(tree), (UINT)NM_DBLCLK};
  ::SendMessageW(dialog, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

// In pick mode a double click on an item ends the dialog with its dotted
// path; one on the root does nothing; OK with the root chosen ends it with
// an empty path; Cancel picks nothing.
TEST(DomainDialog, PickModeEndsWithTheChosenPath) {
  struct Case {
    const wchar_t* item;  // the tree item chosen
    bool doubleClick;
    UINT button;          // sent after the choice when the dialog is still open
    INT_PTR result;
    const wchar_t* picked;
  } const cases[] = {
      {L"Letter", true, IDCANCEL, IDOK, L"Code.ShortCode.Letter"},
      {L"Amount", true, IDCANCEL, IDOK, L"Amount"},
      {L"Domain", true, IDCANCEL, IDCANCEL, L""},
      {L"ShortCode", false, IDOK, IDOK, L"Code.ShortCode"},
      {L"Domain", false, IDOK, IDOK, L""},
      {L"Flag", false, IDCANCEL, IDCANCEL, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.item).GetString());
    CDlgEditDomain dialog(nullptr, FixtureStartXml().c_str(), 65001);
    dialog.m_bPicker = TRUE;
    bool found = false;
    vqtest::DialogDriver driver(DomainDialog(), [&](HWND w) {
      HWND tree = ::GetDlgItem(w, IDC_DOMAIN_TREE);
      HTREEITEM item = FindItem(tree, TreeView_GetRoot(tree), c.item);
      found = item != nullptr;
      if (c.doubleClick) DoubleClick(w, tree, item);
      else TreeView_SelectItem(tree, item);
      if (::IsWindow(w) && ::IsWindowVisible(w)) ::PostMessageW(w, WM_COMMAND, c.button, 0);
    });
    EXPECT_EQ(c.result, dialog.DoModal());
    EXPECT_TRUE(found);
    EXPECT_FALSE(driver.TimedOut());
    if (c.result == IDOK) EXPECT_EQ(CString(c.picked), dialog.m_strPicked);
  }
}

}  // namespace
