// Undo records and lists: the counter rules, the limits, the element
// vocabulary and the copies.
#include "Qz_MultiLineTab.h"

#include "NxdUndo.h"

#include <gtest/gtest.h>

namespace {

// A record with one creation element naming step n.
void Step(nxdUndoItem& r, int n)
{
  r.Clear();
  Qz_WString id;
  id.Format(L"Button%d", n);
  r.AddAction(NXD_AREA_DESIGN, NXD_UNDO_CREATED, id);
}

Qz_WString FirstId(nxdUndoList& list, int i)
{
  nxdUndoItem* r = list.GetRecord(i);
  Qz_DOMElement* e = r ? r->GetSafeElement(0) : nullptr;
  return e ? Qz_WString(e->GetAttrItemNN(L"id")) : Qz_WString(L"<none>");
}

TEST(UndoList, LimitsAndTheChangeCounter)
{
  struct Case {
    int limit, adds;
    int records, counter;
    const wchar_t* oldest;
  } cases[] = {
      {3, 5, 3, 5, L"Button2"},
      {0, 2, 0, 2, L"<none>"},
      {-1, 5, 5, 5, L"Button0"},
      {1024, 4, 4, 4, L"Button0"},
  };
  for (const Case& c : cases) {
    nxdUndoList list(c.limit);
    nxdUndoItem r;
    for (int n = 0; n < c.adds; ++n) {
      Step(r, n);
      EXPECT_LE(0, list.Add(r)) << c.limit;
    }
    EXPECT_EQ(c.records, list.Count()) << c.limit;
    EXPECT_EQ(c.counter, list.GetChangeCount()) << c.limit;
    EXPECT_STREQ(c.oldest, FirstId(list, 0).GetString()) << c.limit;
  }
}

TEST(UndoList, UndoingAndLoweringTheLimitCountDown)
{
  nxdUndoList list(10);
  nxdUndoItem r;
  for (int n = 0; n < 6; ++n) {
    Step(r, n);
    list.Add(r);
  }
  const int saved = list.GetChangeCount();
  // Undo of the newest step: the document no longer matches its save.
  EXPECT_EQ(0, list.Delete(list.Count() - 1, 1));
  EXPECT_EQ(5, list.Count());
  EXPECT_EQ(5, list.GetChangeCount());
  EXPECT_NE(saved, list.GetChangeCount());
  Step(r, 6);
  list.Add(r);
  EXPECT_EQ(saved, list.GetChangeCount());
  // Lowering the limit drops the oldest and counts them down; raising it
  // drops nothing.
  list.SetLimit(2);
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(2, list.GetChangeCount());
  EXPECT_STREQ(L"Button4", FirstId(list, 0).GetString());
  list.SetLimit(50);
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(50, list.GetLimit());
  // A deletion beyond the list removes nothing and counts nothing.
  EXPECT_EQ(-1, list.Delete(7, 1));
  list.Delete(1, 9);
  EXPECT_EQ(1, list.Count());
  EXPECT_EQ(1, list.GetChangeCount());
  EXPECT_EQ(nullptr, list.GetRecord(1));
  EXPECT_EQ(nullptr, list.GetRecord(-1));
}

TEST(UndoItem, ElementsAndCopies)
{
  nxdUndoItem r;
  EXPECT_EQ(0, r.GetCount());
  EXPECT_EQ(0, r.AddAction(NXD_AREA_DESIGN, NXD_UNDO_CREATED, L"Div0::Button0"));
  Qz_Variable var;
  var.name.Set(L"Text");
  var.value.SetStr(L"old text");
  EXPECT_EQ(1, r.AddPropertyChange(NXD_AREA_DATASET, NXD_UNDO_PROPERTY, L"ds0", var));
  Qz_DOMElement* e = r.GetElement(1);
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ(L"undo", e->GetTag().GetString());
  EXPECT_STREQ(L"1", e->GetAttrItemNN(L"area"));
  EXPECT_STREQ(L"3", e->GetAttrItemNN(L"action"));
  EXPECT_STREQ(L"ds0", e->GetAttrItemNN(L"id"));
  EXPECT_STREQ(L"Text", e->GetAttrItemNN(L"attr"));
  EXPECT_STREQ(L"old text", e->GetAttrItemNN(L"val"));
  EXPECT_EQ(nullptr, r.GetSafeElement(2));
  r.SetCodePage(949);
  nxdUndoItem copy;
  copy.AddAction(0, 1, L"dropped by the copy");
  copy.CopyFrom(r);
  EXPECT_EQ(2, copy.GetCount());
  EXPECT_EQ(949u, copy.GetCodePage());
  EXPECT_STREQ(L"Div0::Button0", copy.GetElement(0)->GetAttrItemNN(L"id"));
  // The list stores copies: changing the record afterwards leaves them.
  nxdUndoList list(-1);
  ASSERT_EQ(0, list.Add(r));
  r.Clear();
  EXPECT_EQ(2, list.GetRecord(0)->GetCount());
  EXPECT_EQ(949u, list.GetRecord(0)->GetCodePage());
}

}  // namespace
