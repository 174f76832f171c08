// Arrays, lists and maps.
#include "test_dlls.h"

namespace {

// Exercises the array, list and map classes through edits, growth, lookups and iteration. Array
// contents are flattened into one comma-separated string, so a single comparison checks order,
// count and blanks together; an empty element shows up as two adjacent commas. Lists are walked by
// position in both directions, and maps are checked pair by pair because their iteration order is
// not fixed.
CString Join(const CStringArray& a) {
  CString out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) out += (i ? L"," : L"") + a[i];
  return out;
}

TEST(Arrays, EditsKeepOrderAndIndexes) {
  CStringArray a;
  EXPECT_EQ(a.Add(L"a"), 0);
  EXPECT_EQ(a.Add(L"b"), 1);
  a.InsertAt(1, L"x", 2);
  EXPECT_EQ(Join(a), L"a,x,x,b");
  a.RemoveAt(0, 2);
  EXPECT_EQ(Join(a), L"x,b");
  // Index 4 lies past the two elements present, so the size becomes 5 and slots 2 and 3 are filled
  // with empty strings.
  a.SetAtGrow(4, L"e");
  EXPECT_EQ(Join(a), L"x,b,,,e");
  a.SetSize(2);
  CStringArray more;
  more.Add(L"m1");
  more.Add(L"m2");
  // Append returns the index of the first element it added, here the old size, 2.
  EXPECT_EQ(a.Append(more), 2);
  EXPECT_EQ(Join(a), L"x,b,m1,m2");
  a.InsertAt(1, &more);
  EXPECT_EQ(Join(a), L"x,m1,m2,b,m1,m2");
  a.RemoveAt(100);  // out of range: nothing happens
  EXPECT_EQ(a.GetUpperBound(), 5);
  more.Copy(a);
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(Join(more), L"x,m1,m2,b,m1,m2");
}

TEST(Arrays, AddingAnOwnElementWhileGrowing) {
  CStringArray a;
  a.Add(L"seed");
  // The argument refers to an element inside the array's own buffer, so growth must not release
  // the old storage before the value has been copied.
  for (int i = 0; i < 200; ++i) a.Add(a[0]);
  EXPECT_EQ(a.GetSize(), 201);
  EXPECT_EQ(a[200], L"seed");
  CDWordArray d;
  d.SetSize(0, 1);  // grow by one: every Add reallocates
  d.Add(7);
  for (int i = 0; i < 50; ++i) d.Add(d[d.GetSize() - 1] + 1);
  EXPECT_EQ(d[50], 57u);
  EXPECT_EQ(d.GetData()[10], 17u);
  // Here the source element itself shifts up by one during the insertion.
  a.InsertAt(0, a[100]);
  EXPECT_EQ(a[0], L"seed");
}

TEST(Arrays, PointerArraysNeverFreeTheirObjects) {
  struct Counted : CObject {
    explicit Counted(int* n) : count(n) {}
    ~Counted() override { ++*count; }
    int* count;
  };
  int destroyed = 0;
  Counted one(&destroyed), two(&destroyed);
  {
    // The inner scope destroys the containers while both objects are still alive, so any deletion
    // by a container would show in the count.
    CObArray a;
    a.Add(&one);
    a.Add(&two);
    CPtrList l;
    l.AddTail(&one);
    CMapPtrToPtr m;
    m[&one] = &two;
  }
  EXPECT_EQ(destroyed, 0);
}

TEST(Lists, PositionsWalkBothWays) {
  CStringList l;
  l.AddTail(L"b");
  l.AddHead(L"a");
  POSITION c = l.AddTail(L"c");
  l.InsertBefore(c, L"b2");
  l.InsertAfter(c, L"d");
  CString forward, backward;
  // GetNext returns the current element and then advances p, which becomes null after the tail.
  for (POSITION p = l.GetHeadPosition(); p;) forward += l.GetNext(p);
  for (POSITION p = l.GetTailPosition(); p;) backward += l.GetPrev(p);
  EXPECT_EQ(forward, L"abb2cd");
  EXPECT_EQ(backward, L"dcb2ba");
  POSITION b2 = l.Find(L"b2");
  ASSERT_NE(b2, nullptr);
  l.RemoveAt(b2);
  EXPECT_EQ(l.Find(L"b2"), nullptr);
  EXPECT_EQ(l.GetAt(l.FindIndex(2)), L"c");
  EXPECT_EQ(l.RemoveHead(), L"a");
  EXPECT_EQ(l.RemoveTail(), L"d");
  EXPECT_EQ(l.GetCount(), 2);
  CList<int, int> numbers;
  numbers.AddTail(3);
  numbers.AddTail(4);
  numbers.AddTail(3);
  // The second argument is excluded from the search: starting after the first 3 finds the one at
  // the tail.
  EXPECT_EQ(numbers.Find(3, numbers.Find(3)), numbers.GetTailPosition());
}

TEST(Maps, LookupSetRemoveAndIterate) {
  CMapStringToString m(5);
  EXPECT_EQ(m.GetBlockSize(), 5);
  m.SetAt(L"one", L"1");
  m[L"two"] = L"2";
  m[L"two"] = L"II";
  CString v;
  EXPECT_TRUE(m.Lookup(L"two", v));
  EXPECT_EQ(v, L"II");
  EXPECT_FALSE(m.Lookup(L"TWO", v));
  EXPECT_EQ(m.GetCount(), 2);
  EXPECT_TRUE(m.RemoveKey(L"one"));
  EXPECT_FALSE(m.RemoveKey(L"one"));

  CMapPtrToPtr ptrs(10);
  int cells[100];
  for (int i = 0; i < 100; ++i) ptrs.SetAt(&cells[i], &cells[99 - i]);
  int seen = 0;
  for (POSITION p = ptrs.GetStartPosition(); p;) {
    void* key;
    void* value;
    ptrs.GetNextAssoc(p, key, value);
    // Each key's index and its value's index add up to 99, so key 5 must give 94 whatever the
    // order.
    EXPECT_EQ(static_cast<int*>(value), &cells[99 - (static_cast<int*>(key) - cells)]);
    ++seen;
  }
  EXPECT_EQ(seen, 100);
  void* found = nullptr;
  EXPECT_TRUE(ptrs.Lookup(&cells[5], found));
  EXPECT_EQ(found, &cells[94]);

  CMap<int, int, CString, LPCWSTR> byNumber;
  // The table size must be set while the map is empty; 50 keys in 7 buckets then force collisions.
  byNumber.InitHashTable(7);
  EXPECT_EQ(byNumber.GetHashTableSize(), 7u);
  for (int i = 0; i < 50; ++i) byNumber[i].Format(L"n%d", i);
  EXPECT_TRUE(byNumber.Lookup(42, v));
  EXPECT_EQ(v, L"n42");
}

}  // namespace

namespace {
// Elements are CString but the search argument is a plain pointer, so a match has to depend on the
// text.
TEST(Lists, FindWithAnArgumentTypeOtherThanTheElement) {
  CList<CString, LPCWSTR> names;
  names.AddTail(L"alpha");
  names.AddTail(L"beta");
  EXPECT_EQ(names.Find(L"beta"), names.GetTailPosition());
  EXPECT_EQ(names.Find(L"gamma"), nullptr);
}
}  // namespace
