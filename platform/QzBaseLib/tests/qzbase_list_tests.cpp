// Object lists, string lists with their parse, and pointer lists.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <string>
#include <vector>

namespace {

// Exercises the object, string and pointer lists through their own calls and compares the results
// with literal values. Items flattens a wide string list into a vector, so that one comparison
// checks count, order and text together. InUse adds up pool elements and data blocks; two tests
// read it before and after an inner scope whose lists have been destroyed, so an equal sum means
// everything was given back. Other tests fix the index rules, the sorted order and the parse
// flags.
std::vector<std::wstring> Items(const Qz_WStrList& l) {
  std::vector<std::wstring> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l.GetItemNN(i).GetString());
  return v;
}

// Pool elements and data blocks in use, to find what a workload leaks.
int InUse() {
  // The handler pools count only the objects, so the loop below adds the data blocks. The sum
  // covers the whole process, and only the difference between two readings means something.
  int total = Qz_WStringHandler::Get()->GetInUse() + Qz_AStringHandler::Get()->GetInUse() +
              Qz_BufferHandler::Get()->GetInUse();
  for (int i = 0; i < QZ_BLOCK_CLASSES; ++i) {
    int used = 0;
    QzBlockPoolInfo(i, nullptr, &used);
    total += used;
  }
  return total;
}

TEST(QzObjList, CopiesAreIndependent) {
  int before = InUse();
  {
    Qz_WStrList a;
    a.Add(L"one");
    a.Add(L"two");
    Qz_WStrList b = a;
    // A copy must separate on two levels: Append changes an item in place, while Add changes the
    // array, and neither may show in a.
    b.GetItem(0)->Append(L"!");
    b.Add(L"three");
    EXPECT_EQ(Items(a), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_EQ(Items(b), (std::vector<std::wstring>{L"one!", L"two", L"three"}));
    Qz_WStrList c = b;
    c.Delete(0, 1);
    c.GetItem(0)->Set(L"TWO");
    EXPECT_EQ(Items(b), (std::vector<std::wstring>{L"one!", L"two", L"three"}));
    EXPECT_EQ(Items(c), (std::vector<std::wstring>{L"TWO", L"three"}));
    Qz_WStrList d;
    d.AssignList(c);
    d.RemoveAll();
    EXPECT_EQ(c.Count(), 2);
    Qz_ObjList e(Qz_WStringHandler::Get());
    // Assignment through the base class gives untyped items, hence the cast below; the item must
    // still be e's own before it is written.
    e = a;
    ((Qz_WString*)e.GetItem(1))->Set(L"changed");
    EXPECT_EQ(Items(a)[1], L"two");
  }
  EXPECT_EQ(InUse(), before);  // every item and block went back
}

TEST(QzObjList, ReserveKeepsItemsCountAndSharing) {
  int before = InUse();
  {
    Qz_WStrList a;
    a.Add(L"one");
    a.Add(L"two");
    Qz_WStrList b = a;  // shares a's array
    struct Case {
      int room;
    } cases[] = {{0}, {2}, {3}, {40}, {1000}};
    for (const Case& c : cases) {
      // The cases run on the same list in rising order. Room for 0 or 2 asks for no more than the
      // two items held and still returns 1.
      ASSERT_EQ(b.Reserve(c.room), 1) << c.room;
      EXPECT_EQ(Items(b), (std::vector<std::wstring>{L"one", L"two"})) << c.room;
    }
    b.GetItem(0)->Append(L"!");
    // Two items plus 40 make 42, so index 41 holds "39". Reserved room is not an item: index 42
    // peeks as null.
    for (int i = 0; i < 40; ++i) b.Add(std::to_wstring(i).c_str());
    EXPECT_EQ(b.Count(), 42);
    EXPECT_EQ(std::wstring(b.GetItemNN(0).GetString()), L"one!");
    EXPECT_EQ(std::wstring(b.GetItemNN(41).GetString()), L"39");
    EXPECT_EQ(b.PeekItem(42), nullptr);
    EXPECT_EQ(Items(a), (std::vector<std::wstring>{L"one", L"two"}));  // the copy stayed apart
    Qz_WStrList empty;
    ASSERT_EQ(empty.Reserve(8), 1);
    EXPECT_EQ(empty.Count(), 0);
  }
  EXPECT_EQ(InUse(), before);  // every item and block went back
}

TEST(QzObjList, ReserveBeyondTheLargestArrayFails) {
  // Room for more items than an array can hold is refused, and the list
  // stays as it was.
  const int slot = (int)sizeof(void*);
  // The first size is one slot too many. With 8-byte pointers the others overflow a 32-bit byte
  // count: 0x10000000 * 8 is 0x80000000, and 0x7FFFFFFF * 8 wraps to -8, so a check after the
  // multiplication could pass.
  const int sizes[] = {QZ_BLOCK_MAX / slot + 1, 0x10000000, 0x7FFFFFFF};
  Qz_WStrList l;
  l.Add(L"one");
  l.Add(L"two");
  for (int n : sizes) {
    EXPECT_EQ(l.Reserve(n), 0) << n;
    EXPECT_EQ(Items(l), (std::vector<std::wstring>{L"one", L"two"})) << n;
  }
}

TEST(QzObjList, IndexRules) {
  Qz_WStrList l;
  EXPECT_EQ(l.Delete(0), -1);
  EXPECT_EQ(l.GetItem(0), nullptr);
  // The base class call is named in full because its second argument, 1, asks for a missing item
  // to be made. A negative index gives null even then.
  EXPECT_EQ(l.Qz_ObjList::GetItem(-1, 1), nullptr);
  ASSERT_NE(l.Qz_ObjList::GetItem(2, 1), nullptr);  // grows to three items
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.PeekItem(0), nullptr);  // slots before it stay empty
  EXPECT_NE(l.GetItem(0), nullptr);   // an empty slot gets an empty item
  EXPECT_TRUE(l.GetItemNN(0).IsEmpty());
  // An index past the end gives an empty string instead of null and does not grow the list, as the
  // next check at index 3 shows.
  EXPECT_TRUE(l.GetItemNN(99).IsEmpty());
  EXPECT_EQ(l.GetSafeItem(3), nullptr);
  Qz_WString x(L"x"), y(L"y");
  EXPECT_EQ(l.Insert(-1, &x), -1);
  EXPECT_EQ(l.Insert(99, &x), 3);  // beyond the end appends
  // The count goes from 3 to 4 with x at the end, to 5 with y in front and to 6 with the null
  // item, which takes a slot too.
  EXPECT_EQ(l.Insert(0, &y), 0);
  EXPECT_EQ(l.Insert(1, nullptr), 1);
  EXPECT_EQ(l.Count(), 6);
  EXPECT_EQ(l.InsertOrAdd(0, &x), 0);
  EXPECT_EQ(l.Qz_ObjList::Find(&x), 0);
  EXPECT_EQ(l.Find(L"X"), 0);
  EXPECT_EQ(l.Delete(1, 100), 0);  // the count is cut to the end
  EXPECT_EQ(Items(l), (std::vector<std::wstring>{L"x"}));
  EXPECT_EQ(l.Delete(1), -1);
  EXPECT_EQ(l.Find(nullptr), -1);
  EXPECT_EQ(l.GetCount(), 1);
}

TEST(QzObjList, SortedAddReplacesEqualItems) {
  // The 1 makes the list sorted. The second "c" equals an item already there, so five adds leave
  // four items.
  Qz_ObjList l(Qz_BufferHandler::Get(), 1);
  const char* keys[] = {"m", "c", "x", "a", "c"};
  for (const char* k : keys) {
    Qz_Buffer b(k, 1);
    l.Add(&b);
  }
  ASSERT_EQ(l.Count(), 4);
  std::string order;
  for (int i = 0; i < l.Count(); ++i) order += ((const Qz_Buffer*)l.PeekItem(i))->GetData();
  EXPECT_EQ(order, "acmx");
  Qz_Buffer m("m", 1), q("q", 1);
  EXPECT_EQ(l.Find(&m), 2);
  EXPECT_EQ(l.Find(&q), -1);
  EXPECT_EQ(l.Add(nullptr), -1);
  // "q" belongs before "x" but lands after it, so Append gives up the sorted order that Add keeps.
  EXPECT_EQ(l.Append(&q), 4);  // at the end, also in a sorted list
}

TEST(QzWStrList, SortedListKeepsOneOfEachTextWithoutCase) {
  Qz_WStrList l(1);
  EXPECT_EQ(l.Add(L"beta"), 0);
  EXPECT_EQ(l.Add(L"Alpha"), 0);
  EXPECT_EQ(l.Add(L"gamma"), 2);
  EXPECT_EQ(l.Add(L"ALPHA"), 0);  // the old index, the old text
  EXPECT_EQ(l.Add(L"_under"), 0);  // order after lowering: "_" before letters
  EXPECT_EQ(Items(l), (std::vector<std::wstring>{L"_under", L"Alpha", L"beta", L"gamma"}));
  EXPECT_EQ(l.Find(L"BETA"), 2);
  // With 0 the case must match: "BETA" is not the stored "beta", even though the caseless search
  // finds it at 2.
  EXPECT_EQ(l.Find(L"BETA", 0), -1);
  EXPECT_EQ(l.Find(L"beta", 0), 2);
  Qz_WStrList u;
  u.Add(L"b");
  u.Add(L"B");
  u.Add(L"b");
  EXPECT_EQ(u.Count(), 3);  // unsorted lists keep every text
  EXPECT_EQ(u.Find(L"B"), 0);
  EXPECT_EQ(u.Find(L"B", 0), 1);
}

TEST(QzWStrList, Parse) {
  const struct {
    const wchar_t* text;
    // Every character here is a delimiter by itself, as the row with space, tab and line ends
    // shows.
    const wchar_t* delims;
    // Even with no escape set, the quoted x\"y runs on past its inner quote, while C:\dir\"
    // followed by a space ends there. With a backslash set, \t becomes a tab only where the quotes
    // are dropped too.
    wchar_t escape;
    int merge, quotes, dropQuotes, dropDelim, brackets;
    // A delimiter at the end adds no empty item, but one at the start does: ",a," gives "" and
    // "a".
    std::vector<std::wstring> want;
  } cases[] = {
      {L"a  b", L" ", 0, 0, 0, 0, 1, 0, {L"a", L"", L"b"}},
      {L"a  b", L" ", 0, 1, 0, 0, 0, 0, {L"a", L"b"}},
      {L"a,b", L",", 0, 0, 0, 0, 0, 0, {L"a", L",b"}},  // the delimiter starts the next item
      {L"a=\"x y\" b='z'", L" ", 0, 1, 1, 0, 1, 0, {L"a=\"x y\"", L"b='z'"}},
      {L"\"x\\\"y\" word", L" ", 0, 1, 1, 1, 1, 0, {L"x\\\"y", L"word"}},
      {L"\"C:\\dir\\\" next", L" ", 0, 1, 1, 1, 1, 0, {L"C:\\dir\\", L"next"}},
      {L"f(a, b) word", L" ", 0, 1, 0, 0, 1, 1, {L"f(a, b)", L"word"}},
      {L"f(a, b) word", L" ", 0, 1, 0, 0, 1, 0, {L"f(a,", L"b)", L"word"}},
      {L"one;two\\;three", L";", L'\\', 0, 0, 0, 1, 0, {L"one", L"two", L"three"}},
      {L"'a\\tb';c", L";", L'\\', 0, 1, 1, 1, 0, {L"a\tb", L"c"}},
      {L"'a\\tb';c", L";", L'\\', 0, 1, 0, 1, 0, {L"'a\\tb'", L"c"}},
      {L"x,\"a,b\",y", L",", 0, 1, 1, 1, 1, 0, {L"x", L"a,b", L"y"}},
      {L"l1\r\nl2\r\n", L"\n", 0, 0, 0, 0, 1, 0, {L"l1", L"l2"}},
      {L"l1\r\nl2", L"\n", 0, 1, 0, 0, 1, 0, {L"l1\r", L"l2"}},
      {L",a,", L",", 0, 0, 0, 0, 1, 0, {L"", L"a"}},
      {L"\"\"", L",", 0, 0, 1, 1, 1, 0, {}},
      {L"", L",", 0, 0, 0, 0, 0, 0, {}},
      {L"name = 'v 1'  k=v2 flag", L" \t\r\n", 0, 1, 1, 0, 1, 0, {L"name", L"=", L"'v 1'", L"k=v2", L"flag"}},
  };
  for (const auto& c : cases) {
    Qz_WStrList l;
    // Parse must replace what the list held, so this item may not appear in the result.
    l.Add(L"stale");
    int n = l.Parse(c.text, c.delims, c.escape, c.merge, c.quotes, c.dropQuotes, c.dropDelim, c.brackets);
    EXPECT_EQ(n, (int)c.want.size()) << c.text;
    EXPECT_EQ(Items(l), c.want) << c.text;
  }
}

TEST(QzAStrList, NarrowParse) {
  const struct {
    const char* text;
    int dropQuotes;
    std::vector<std::string> want;
  } cases[] = {
      {"a,\"b,c\",d", 1, {"a", "b,c", "d"}},
      {"a,\"\"", 1, {"a", ""}},  // an empty last item that collected nothing
      {"a,", 1, {"a"}},
      {"x\\\"y,z", 0, {"x\\\"y,z"}},  // a backslash is an ordinary character
  };
  for (const auto& c : cases) {
    Qz_AStrList l;
    // Quotes count in every row. In the last one the quote after the backslash therefore opens a
    // quoted run that is never closed, and the comma inside it does not split.
    l.Parse(c.text, ",", 0, 0, 1, c.dropQuotes, 1, 0);
    std::vector<std::string> got;
    for (int i = 0; i < l.Count(); ++i) got.push_back(l.GetItemNN(i).GetString());
    EXPECT_EQ(got, c.want) << c.text;
  }
  Qz_AStrList l;
  EXPECT_EQ(l.Add("x"), 0);
  EXPECT_STREQ(l.GetItemNN(5).GetString(), "");
  EXPECT_STREQ(l.GetItem(0)->GetString(), "x");
}

TEST(QzPtrList, OwnsNothingAndCopiesOnWrite) {
  // The list holds addresses of locals, so it may never free what it points to.
  int a = 1, b = 2, c = 3;
  Qz_PtrList l;
  EXPECT_EQ(l.Add(&a), 0);
  EXPECT_EQ(l.Add(&b), 1);
  EXPECT_EQ(l.Insert(0, &c), 0);
  // The order is now c, a, b, a, which the index checks below rely on.
  EXPECT_EQ(l.Insert(9, &a), 3);
  EXPECT_EQ(l.Insert(-1, &a), -1);
  EXPECT_EQ(l.Count(), 4);
  Qz_PtrList copy = l;
  EXPECT_EQ(copy.SetAt(1, &c), 1);
  // SetAt does not grow the list and reports failure as 0, where Insert and Delete use -1.
  EXPECT_EQ(copy.SetAt(4, &c), 0);
  EXPECT_EQ(l.GetItem(1), &a);
  EXPECT_EQ(copy.GetItem(1), &c);
  EXPECT_EQ(l.Find(&b), 2);
  EXPECT_EQ(l.Find(nullptr), -1);
  EXPECT_EQ(l.Delete(1, 10), 0);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.GetItem(1), nullptr);
  EXPECT_EQ(l.GetItem(-1), nullptr);
  EXPECT_EQ(l.Delete(5), -1);
  EXPECT_EQ(copy.Count(), 4);
  // Pointers above 4 GiB survive whole.
  void* high = (void*)0x123456789ABCULL;
  // The address is only stored and compared, never read. Kept in 32 bits it would lose its upper
  // part, 0x1234.
  copy.Add(high);
  EXPECT_EQ(copy.GetItem(4), high);
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
}

}  // namespace
