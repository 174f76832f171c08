// The record set on datasets without windows: the cursor and its two answer
// conventions, values by order and by name with their COM forms, the column
// lookups, a dataset gone while the record set lives, references and the
// dispatch part without the type library.
#include <gtest/gtest.h>

#include "QzUbiRecordSet.h"

#include <memory>
#include <string>

namespace {

// A record set on a dataset object, held by one reference.
struct Held {
  explicit Held(Qz_ExprDataset* ds)
  {
      Qz_UbiRecordSet* made = Qz_UbiRecordSet::CreateInstance();
      made->AttachDataset(ds);
      made->QueryInterface(IID_IQz_UbiRecordSet, (void**)&rs);
      raw = made;
  }
  ~Held()
  {
      if (rs) rs->Release();
  }
  IQz_UbiRecordSet* operator->() const { return rs; }
  IQz_UbiRecordSet* rs = nullptr;
  Qz_UbiRecordSet* raw = nullptr;
};

// Three rows of ID (INT), ITEM (STRING), DATA (BLOB), and the constant KIND.
void FillThreeRows(Qz_Dataset& d)
{
    d.AddColumn(L"ID", 2, 10);
    d.AddColumn(L"ITEM", 1, 40);
    d.AddColumn(L"DATA", 9, 100);
    d.AddConstColumn(L"KIND", Qz_Variant(L"stock"));
    const wchar_t* items[] = {L"Pen", L"Ink", L""};
    for (int r = 0; r < 3; ++r) {
        d.AppendRow();
        d.SetColumn(r, 0, Qz_Variant(r + 1));
        d.SetColumn(r, 1, Qz_Variant(items[r]));
    }
    Qz_Variant bytes;
    bytes.SetBinary(Qz_Buffer("A\0B", 3));
    d.SetColumn(0, 2, bytes);
    Qz_Variant none;
    none.SetBinary(Qz_Buffer());
    d.SetColumn(1, 2, none);
}

std::wstring Text(const VARIANT& v)
{
    if (v.vt == VT_EMPTY) return L"<empty>";
    if (v.vt == VT_BSTR) return v.bstrVal ? v.bstrVal : L"";
    if (v.vt == (VT_ARRAY | VT_UI1)) {
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(v.parray, 1, &lo);
        SafeArrayGetUBound(v.parray, 1, &hi);
        std::wstring out = L"bytes" + std::to_wstring(hi - lo + 1) + L"@" + std::to_wstring(lo) + L":";
        unsigned char* p = nullptr;
        SafeArrayAccessData(v.parray, (void**)&p);
        for (LONG i = 0; i <= hi - lo; ++i) out += std::to_wstring(p[i]) + L" ";
        SafeArrayUnaccessData(v.parray);
        return out;
    }
    return L"<vt " + std::to_wstring(v.vt) + L">";
}

std::wstring ByOrder(const Held& h, long order, HRESULT expect = S_OK)
{
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(h->GetValueByOrder(order, &v), expect) << order;
    std::wstring t = Text(v);
    VariantClear(&v);
    return t;
}

class RecordSet : public ::testing::Test {
 protected:
  void SetUp() override { FillThreeRows(*ds.GetDataset()); }
  Qz_ExprDataset ds;
};

TEST_F(RecordSet, WalksForwardsAndBackwardsWithTheMovesAnswers)
{
    Held h(&ds);
    EXPECT_EQ(h.raw->GetCursor(), -1);
    ByOrder(h, 0, S_FALSE);  // before the first row
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(h->MoveNext(), S_FALSE) << row;
        EXPECT_EQ(h.raw->GetCursor(), row);
    }
    EXPECT_EQ(h->MoveNext(), S_OK);
    EXPECT_EQ(h.raw->GetCursor(), 2);
    EXPECT_EQ(h->MoveAfterLast(), S_FALSE);
    EXPECT_EQ(h.raw->GetCursor(), 3);
    ByOrder(h, 0, S_FALSE);
    EXPECT_EQ(h->MovePrevious(), S_FALSE);
    EXPECT_EQ(h.raw->GetCursor(), 2);
    EXPECT_EQ(h->MovePrevious(), S_FALSE);
    EXPECT_EQ(h->MovePrevious(), S_FALSE);
    EXPECT_EQ(h->MovePrevious(), S_OK);  // none leaves row 0
    EXPECT_EQ(h.raw->GetCursor(), 0);
    EXPECT_EQ(h->MoveBeforeFirst(), S_FALSE);
    EXPECT_EQ(h->MovePrevious(), S_OK);
    EXPECT_EQ(h.raw->GetCursor(), -1);
}

TEST_F(RecordSet, ValuesByOrderOfTheCursorsRowInTheirComForms)
{
    Held h(&ds);
    ASSERT_EQ(h->MoveNext(), S_FALSE);
    EXPECT_EQ(ByOrder(h, 0), L"1");
    EXPECT_EQ(ByOrder(h, 1), L"Pen");
    EXPECT_EQ(ByOrder(h, 2), L"bytes3@0:65 0 66 ");
    EXPECT_EQ(ByOrder(h, 3), L"stock");
    EXPECT_EQ(ByOrder(h, -1), L"<empty>");
    // An order past the columns is not read: an empty value.
    EXPECT_EQ(ByOrder(h, 4), L"<empty>");
    EXPECT_EQ(ByOrder(h, 1000000), L"<empty>");
    ASSERT_EQ(h->MoveNext(), S_FALSE);
    EXPECT_EQ(ByOrder(h, 2), L"bytes0@0:");  // an empty buffer
    ASSERT_EQ(h->MoveNext(), S_FALSE);
    EXPECT_EQ(ByOrder(h, 1), L"");         // an empty text
    EXPECT_EQ(ByOrder(h, 2), L"<empty>");  // a cell never set
}

TEST_F(RecordSet, ValuesByNameReadTheGivenRowAndLeaveTheCursor)
{
    Held h(&ds);
    struct Case {
      long row;
      const wchar_t* column;
      HRESULT answer;
      const wchar_t* value;
    } const cases[] = {
        {0, L"ITEM", S_OK, L"Pen"}, {1, L"ID", S_OK, L"2"},     {2, L"KIND", S_OK, L"stock"},
        {0, L"item", S_OK, L"Pen"}, {-1, L"ID", S_FALSE, nullptr}, {3, L"ID", S_FALSE, nullptr},
    };
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        BSTR name = SysAllocString(c.column);
        EXPECT_EQ(h->GetValueByName(c.row, name, &v), c.answer) << c.row;
        if (c.value) EXPECT_EQ(Text(v), c.value) << c.row;
        else EXPECT_EQ(v.vt, VT_EMPTY);
        SysFreeString(name);
        VariantClear(&v);
    }
    EXPECT_EQ(h.raw->GetCursor(), -1);
}

TEST_F(RecordSet, ColumnsByNameAndByOrder)
{
    Held h(&ds);
    long count = 0;
    EXPECT_EQ(h->GetColumnCount(&count), S_FALSE);
    EXPECT_EQ(count, 4);
    const wchar_t* names[] = {L"ID", L"ITEM", L"DATA", L"KIND"};
    for (long k = 0; k < 4; ++k) {
        BSTR name = nullptr;
        ASSERT_EQ(h->GetColumnName(k, &name), S_OK);
        EXPECT_STREQ(name, names[k]);
        long index = -5;
        EXPECT_EQ(h->GetColumnIndex(name, &index), S_OK);
        EXPECT_EQ(index, k);
        SysFreeString(name);
    }
    BSTR none = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(h->GetColumnName(4, &none), S_FALSE);
    EXPECT_EQ(h->GetColumnName(-1, &none), S_FALSE);
    EXPECT_EQ(none, reinterpret_cast<BSTR>(1));
    BSTR missing = SysAllocString(L"PRICE");
    long index = 7;
    EXPECT_EQ(h->GetColumnIndex(missing, &index), S_FALSE);
    EXPECT_EQ(index, -1);
    SysFreeString(missing);
}

TEST(RecordSetEmpty, AnEmptyDatasetHasNoRowToRead)
{
    Qz_ExprDataset ds;
    ds.GetDataset()->AddColumn(L"ID", 1, 10);
    Held h(&ds);
    EXPECT_EQ(h->MoveBeforeFirst(), S_FALSE);
    EXPECT_EQ(h->MoveNext(), S_OK);
    EXPECT_EQ(h->MoveAfterLast(), S_FALSE);
    EXPECT_EQ(h.raw->GetCursor(), 0);
    ByOrder(h, 0, S_FALSE);
    EXPECT_EQ(h->MovePrevious(), S_OK);
}

// Without a dataset (never attached, or gone since): every method answers its
// "no dataset" case and leaves the out values as they were.
void ExpectNoDataset(IQz_UbiRecordSet* rs)
{
    EXPECT_EQ(rs->MoveBeforeFirst(), S_OK);
    EXPECT_EQ(rs->MoveAfterLast(), S_OK);
    EXPECT_EQ(rs->MoveNext(), S_OK);
    EXPECT_EQ(rs->MovePrevious(), S_OK);
    long n = 42;
    EXPECT_EQ(rs->GetColumnCount(&n), S_OK);
    EXPECT_EQ(rs->GetColumnIndex(nullptr, &n), S_FALSE);
    EXPECT_EQ(n, 42);
    BSTR name = nullptr;
    EXPECT_EQ(rs->GetColumnName(0, &name), S_FALSE);
    EXPECT_EQ(name, nullptr);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    EXPECT_EQ(rs->GetValueByOrder(0, &v), S_FALSE);
    EXPECT_EQ(rs->GetValueByName(0, nullptr, &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_I4);
}

TEST(RecordSetWithout, ADatasetAnswersNoDataset)
{
    Held never(nullptr);
    ExpectNoDataset(never.rs);
}

// The viewer may keep a record set after the form freed its dataset: the
// record set then has no dataset, it does not read the freed one.
TEST(RecordSetWithout, ADatasetGoneMeanwhileAnswersNoDataset)
{
    auto ds = std::make_unique<Qz_ExprDataset>();
    FillThreeRows(*ds->GetDataset());
    Held h(ds.get());
    ASSERT_EQ(h->MoveNext(), S_FALSE);
    EXPECT_EQ(ByOrder(h, 1), L"Pen");
    ds.reset();
    ExpectNoDataset(h.rs);
    // A dataset made afterwards is not taken for the gone one.
    Qz_ExprDataset later;
    FillThreeRows(*later.GetDataset());
    EXPECT_EQ(h->MoveNext(), S_OK);
}

TEST(RecordSetLife, LivesWhileReferencedAndHoldsTheModule)
{
    const int before = Qz_UbiRecordSet::GetLiveCount();
    Qz_ExprDataset ds;
    {
        Held h(&ds);
        EXPECT_EQ(Qz_UbiRecordSet::GetLiveCount(), before + 1);
        IDispatch* d = nullptr;
        ASSERT_EQ(h->QueryInterface(IID_IDispatch, (void**)&d), S_OK);
        IUnknown* u = nullptr;
        ASSERT_EQ(d->QueryInterface(IID_IUnknown, (void**)&u), S_OK);
        EXPECT_EQ(static_cast<void*>(u), static_cast<void*>(h.rs));
        IUnknown* other = nullptr;
        EXPECT_EQ(h->QueryInterface(IID_IPersist, (void**)&other), E_NOINTERFACE);
        EXPECT_EQ(u->Release(), 2u);
        EXPECT_EQ(d->Release(), 1u);
    }
    EXPECT_EQ(Qz_UbiRecordSet::GetLiveCount(), before);
}

// Calls by name need the registered type library, which is not here; the
// slots work without it.
TEST(RecordSetDispatch, NamesAreKnownCallsNeedTheTypeLibrary)
{
    Qz_ExprDataset ds;
    Held h(&ds);
    UINT count = 0;
    EXPECT_EQ(h->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    struct Case {
      const wchar_t* name;
      DISPID id;
    } const known[] = {{L"GetValueByName", 1}, {L"MoveNext", 5}, {L"GetColumnName", 9}};
    for (const Case& c : known) {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = 0;
        EXPECT_EQ(h->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    LPOLESTR lower[1] = {const_cast<LPOLESTR>(L"movenext")};
    DISPID id = 0;
    EXPECT_TRUE(FAILED(h->GetIDsOfNames(IID_NULL, lower, 1, 0, &id)));
    EXPECT_EQ(id, DISPID_UNKNOWN);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_TRUE(FAILED(h->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr)));
    EXPECT_EQ(h.raw->GetCursor(), -1);
}

}  // namespace
