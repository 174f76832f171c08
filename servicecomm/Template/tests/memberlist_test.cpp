// Member lists: sorted insertion, lookups, tips and the member-list file.
#include <mfclayer.h>
#include <gtest/gtest.h>
#include <qz/QzFile.h>
#include <qzwqinfo/MemberList.h>
#include <qzwqinfo/WQFile.h>
#include <string>

namespace {

// The item comes from new and nothing here deletes it. The tests pass the pointer to a list and
// finish by calling ClearObject on that list.
CObjectItem* Object(const wchar_t* name, const wchar_t* type = L"T")
{
  auto* o = new CObjectItem;
  o->m_strName = name;
  o->m_strType = type;
  return o;
}

// Puts a comma after every name, the last one included, so expected strings end in a comma and an
// empty list gives an empty string.
std::wstring Names(const CObjectList& list)
{
  std::wstring s;
  for (int i = 0; i < list.Count(); ++i) s += std::wstring(list.Items(i)->m_strName.GetString()) + L",";
  return s;
}

TEST(MemberListTest, SortedInsertKeepsNameOrderAndEqualNamesAfter) {
  struct Case { int sorted; const wchar_t* names[4]; const wchar_t* order; };
  // The second case inserts b, a, B. B counts as equal to b because case is ignored, and it lands
  // after it. A case-sensitive order would give B,a,b instead. The third case keeps the order of
  // insertion.
  const Case cases[] = {
      {1, {L"b", L"a", L"c", nullptr}, L"a,b,c,"},
      {1, {L"b", L"a", L"B", nullptr}, L"a,b,B,"},
      {0, {L"b", L"a", L"c", nullptr}, L"b,a,c,"},
  };
  for (const Case& c : cases) {
    CObjectList list;
    // Set before the first Add, so that every insertion of the case runs under the same mode.
    list.m_nSorted = c.sorted;
    for (const wchar_t* n : c.names)
      if (n) list.Add(Object(n));
    EXPECT_EQ(c.order, Names(list));
    list.ClearObject();
    EXPECT_EQ(0, list.Count());
  }

  CVariableList vars;
  vars.m_nSorted = 1;
  const wchar_t* names[] = {L"zeta", L"Alpha", L"mu"};
  for (const wchar_t* n : names) {
    auto* v = new CVariable;
    v->m_strName = n;
    vars.Add(v);
  }
  EXPECT_STREQ(L"Alpha", vars.Items(0)->m_strName.GetString());
  EXPECT_STREQ(L"zeta", vars.Items(2)->m_strName.GetString());
  // With a sorted list the result is an insertion position, not the index of the match. Alpha sits
  // at 0, yet ALPHA gives 1, the place after its equal. zz is greater than zeta and gives 3, the
  // count.
  EXPECT_EQ(1, vars.GetVarIndex(L"ALPHA"));
  EXPECT_EQ(3, vars.GetVarIndex(L"zz"));
  EXPECT_EQ(vars.Items(1), vars.FindVar(L"MU"));
  EXPECT_EQ(nullptr, vars.FindVar(L"nu"));
  vars.ClearVariable();
}

class TipTest : public testing::Test {
 protected:
  // Builds two name clashes that differ only in case: a variable Clear beside a method clear in
  // one object, and a second object DS_LIST of another type. The tests use them to see which entry
  // wins.
  void SetUp() override {
    CObjectItem* ds = Object(L"ds_list", L"Dataset");
    auto* count = new CVariable;
    count->m_strName = L"rowcount";
    count->m_strType = L"int";
    ds->m_varList.Add(count);
    auto* both = new CVariable;
    both->m_strName = L"Clear";
    both->m_strType = L"bool";
    both->m_strComment = L"flag";
    ds->m_varList.Add(both);
    auto* method = new CMethod;
    method->m_strName = L"clear";
    method->m_strPrototype = L"void Clear()";
    method->m_strComment = L"Removes every row";
    ds->m_methodList.Add(method);
    list.Add(ds);
    list.Add(Object(L"DS_LIST", L"Other"));
  }
  void TearDown() override { list.ClearObject(); }
  CObjectList list;
};

TEST_F(TipTest, TipTexts) {
  // A tip is a variable's type or a method's prototype, followed by a line feed and the comment
  // when there is one. A nonzero methodsOnly passes over the variables, so clear then gives the
  // method's text and rowcount gives nothing.
  struct Case { const wchar_t* object; const wchar_t* member; int methodsOnly; const wchar_t* tip; };
  const Case cases[] = {
      {L"ds_list", L"rowcount", 0, L"int"},                       // empty comment: no line feed
      {L"DS_List", L"clear", 0, L"bool\nflag"},                   // a variable first
      {L"ds_list", L"clear", 1, L"void Clear()\nRemoves every row"},
      {L"ds_list", L"rowcount", 1, L""},
      {L"ds_list", L"missing", 0, L""},
      {L"nothing", L"clear", 0, L""},
      {L"", L"clear", 0, L""},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that the cases expecting an empty tip fail if the call leaves its
    // output untouched.
    CString tip = L"stale";
    list.GetParameterStr(c.object, c.member, tip, c.methodsOnly);
    EXPECT_STREQ(c.tip, tip.GetString()) << c.object << L"." << c.member;
  }
}

TEST_F(TipTest, MemberListsAndLookupsByName) {
  CObjectList found;
  // Both objects match whatever their case, and found receives the same pointers that list holds,
  // not copies.
  EXPECT_EQ(2, list.GetMemberList(found, L"Ds_List"));
  EXPECT_EQ(list.Items(0), found.Items(0));
  found.Clear();  // the records stay the searched list's
  EXPECT_EQ(0, list.GetMemberList(found, L""));
  EXPECT_EQ(0, list.GetMemberList(found, nullptr));
  EXPECT_EQ(nullptr, list.FindObject(L""));
  EXPECT_EQ(-1, list.GetObjIndex(L""));
  // Of the two matching objects, the first in the list is returned.
  EXPECT_EQ(list.Items(0), list.FindObject(L"DS_LIST"));
}

TEST(MemberListFileTest, ReadsObjectsAndSkipsIncompleteOnes) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring path = std::wstring(tmp) + L"wqinfo_members.xml";
  // Expected to survive are the count variable, the Add method and the two entries that have both
  // a name and a type. The thing element is taken as an object despite its tag, while the object
  // without a type is dropped.
  ASSERT_EQ(0, qz_PutTextFileSource(path.c_str(),
      L"<objectlist>\n"
      L" <object name=\"ds\" type=\"Dataset\" comment=\"rows\">\n"
      L"  <var name=\"count\" type=\"int\" comment=\"rows in it\"/>\n"
      L"  <VAR name=\"\" type=\"int\"/>\n"
      L"  <method name=\"Add\" prototype=\"int Add()\"/>\n"
      L"  <method name=\"Bad\"/>\n"
      L"  <other name=\"x\" type=\"y\"/>\n"
      L" </object>\n"
      L" <object name=\"untyped\"/>\n"
      L" <thing name=\"app\" type=\"Application\"/>\n"
      L"</objectlist>\n"));
  CObjectList list;
  list.m_nSorted = 1;
  // An entry present before the read shows that reading adds to the list instead of replacing it.
  list.Add(Object(L"kept"));
  // Skipped entries do not make the read fail. app comes last in the file but first in the list,
  // because the sorted mode applies here too.
  EXPECT_EQ(1, list.ReadMemberList(path.c_str()));
  EXPECT_EQ(L"app,ds,kept,", Names(list));
  CObjectItem* ds = list.FindObject(L"ds");
  ASSERT_NE(nullptr, ds);
  EXPECT_STREQ(L"rows", ds->m_strComment.GetString());
  EXPECT_EQ(1, ds->m_varList.Count());
  EXPECT_EQ(1, ds->m_methodList.Count());
  CString tip;
  list.GetParameterStr(L"ds", L"count", tip, 0);
  EXPECT_STREQ(L"int\nrows in it", tip.GetString());

  struct Bad { const char* what; const wchar_t* file; };
  // The object's start tag is complete here and only the end tags are missing. Adding objects
  // while still parsing would therefore raise the count from 3 to 4.
  const std::wstring truncated = std::wstring(tmp) + L"wqinfo_members_cut.xml";
  qz_PutTextFileSource(truncated.c_str(), L"<objectlist><object name=\"a\" type=\"b\">");
  const std::wstring noList = std::wstring(tmp) + L"wqinfo_members_none.xml";
  qz_PutTextFileSource(noList.c_str(), L"<members/>");
  const std::wstring missing = std::wstring(tmp) + L"wqinfo_members_missing.xml";
  const Bad bad[] = {{"missing file", missing.c_str()}, {"truncated", truncated.c_str()}, {"no objectlist", noList.c_str()}};
  for (const Bad& b : bad) {
    EXPECT_EQ(0, list.ReadMemberList(b.file)) << b.what;
    EXPECT_EQ(3, list.Count()) << b.what;  // the list as it was
  }
  list.ClearObject();
  DeleteFileW(path.c_str());
  DeleteFileW(truncated.c_str());
  DeleteFileW(noList.c_str());
}

} // namespace
