// The split component's contents without a window: reading the sides,
// writing the document, the change rule, the component choices and the
// focus after deleting rows.
#include "SplitContents.h"
#include "split_test_list.h"

#include <gtest/gtest.h>
#include <string>

using namespace splitctse;

namespace {

// Converts to std::wstring so that the expectations compare characters and can print both values.
std::wstring W(const Qz_WString& s) { return std::wstring((const wchar_t*)s); }

// A document loaded from text (kept by the test so element pointers stay valid).
struct Doc {
  explicit Doc(const wchar_t* xml) { dom.LoadXML(xml); }
  Qz_XmlDOM dom;
};

TEST(SplitContents, ReadingTakesAnyRootSideNamesInAnyCaseAndRowsWithACompId)
{
  // Two rows should come out of this. Item counts because its tag is not checked; the Bind without
  // a CompID, the one with an empty CompID and the loose text are skipped, and the second
  // LeftOrTop is never reached.
  Doc d(
      L"<?xml version=\"1.0\"?><Whatever a=\"1\">"
      L"<leftortop><Bind CompID=\"Button0\" Offset=\"10\"/><Item CompID=\"Edit0\" BindType=\"Move\"/>"
      L"<Bind Offset=\"5\"/><Bind CompID=\"\"/>text</leftortop>"
      L"<LeftOrTop><Bind CompID=\"Second\"/></LeftOrTop></Whatever>");
  Qz_XmlDOM& doc = d.dom;
  std::vector<BindRow> left = ReadSide(doc, kSideLeft);
  ASSERT_EQ(2u, left.size());
  EXPECT_EQ(L"Button0", W(left[0].text[kColCompId]));
  EXPECT_EQ(L"10", W(left[0].text[kColOffset]));
  EXPECT_EQ(L"", W(left[0].text[kColBindType]));
  EXPECT_EQ(L"Edit0", W(left[1].text[kColCompId]));
  EXPECT_EQ(L"Move", W(left[1].text[kColBindType]));
  ASSERT_NE(nullptr, left[1].element);
  EXPECT_EQ(L"Item", W(left[1].element->GetTag()));
  // A missing side, and a document without an element, give no rows.
  EXPECT_TRUE(ReadSide(doc, kSideRight).empty());
  // The temporary document lives until the end of the statement, which is long enough because only
  // emptiness is checked.
  EXPECT_TRUE(ReadSide(Doc(L"not xml").dom, kSideLeft).empty());
  EXPECT_TRUE(ReadSide(Qz_XmlDOM(), kSideLeft).empty());
}

TEST(SplitContents, WritingReplacesTheDocumentAndRepointsTheRows)
{
  Doc d(L"<Contents Extra=\"1\"><Other/><LeftOrTop><Bind CompID=\"Old\"/></LeftOrTop></Contents>");
  Qz_XmlDOM& doc = d.dom;
  std::vector<BindRow> left(2), right;
  left[0].text[kColCompId] = L"Button0";
  left[0].text[kColBindType] = L"Resize";
  // Points into the old tree on purpose: WriteContents has to replace this pointer, which is
  // checked further down.
  left[0].element = ReadSide(doc, kSideLeft)[0].element;
  WriteContents(doc, left, right);
  // The second row had no text at all: an empty Bind.
  std::vector<BindRow> back = ReadSide(doc, kSideLeft);
  // Two Bind elements were written, but the second has no CompID, so reading gives one row.
  ASSERT_EQ(1u, back.size());
  EXPECT_EQ(L"Button0", W(back[0].text[kColCompId]));
  // The same address shows that the row now stands for the element in the new tree.
  EXPECT_EQ(back[0].element, left[0].element);
  ASSERT_NE(nullptr, left[1].element);
  EXPECT_EQ(0, left[1].element->GetAttrCount());
  // An empty text must leave the attribute out altogether, not write it with an empty value.
  EXPECT_FALSE(left[0].element->GetAttrItem(L"Offset"));
  Qz_DOMElement* root = RootElement(doc);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(L"Contents", W(root->GetTag()));
  // The old root's Extra attribute and its Other child must be gone, which leaves no attributes
  // and exactly the two sides.
  EXPECT_EQ(0, root->GetAttrCount());
  ASSERT_EQ(2, root->GetChildElementCount());
  EXPECT_EQ(L"LeftOrTop", W(root->GetChildElement(0)->GetTag()));
  EXPECT_EQ(L"RightOrBottom", W(root->GetChildElement(1)->GetTag()));
  // The right side had no rows, yet its element is there, without children.
  EXPECT_EQ(0, root->GetChildElement(1)->GetChildElementCount());
  EXPECT_EQ(2, root->GetChildElement(0)->GetChildElementCount());
}

TEST(SplitContents, ChangeRule)
{
  Doc d(L"<Contents><LeftOrTop><Bind CompID=\"Button0\" Offset=\"abc\"/></LeftOrTop></Contents>");
  // The vector is a temporary, but the element belongs to d.dom, so the reference holds for the
  // whole test.
  const Qz_DOMElement& e = *ReadSide(d.dom, kSideLeft)[0].element;
  struct Case { int col; const wchar_t* text; bool change; };
  // The element has no BindType, so an empty text there is no change while "Resize" is one. Column
  // 7 lies outside the table and must be answered with false.
  const Case cases[] = {
      {kColOffset, L"abc", false}, {kColOffset, L"ABC", false}, {kColOffset, L"abd", true},
      {kColOffset, L"", true},     {kColBindType, L"", false},  {kColBindType, L"Resize", true},
      {kColCompId, L"button0", false}, {kColCompId, L"Edit0", true}, {7, L"x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.change, IsChange(e, c.col, c.text)) << c.col << " " << c.text;
}

TEST(SplitContents, ChoicesAreTheComponentsOfTheSameContainer)
{
  Qz_NxdCompList list;
  auto add = [&](const wchar_t* name, int kind, Qz_NxdCompItem* parent) {
    return splittest::AddEntry(list, name, kind, parent);
  };
  // Form0 and Dataset0 have the same null parent as Button0, so only their kind can keep them out
  // of the choices.
  add(L"Form0", QZNXD_KIND_FORM, nullptr);
  add(L"Dataset0", QZNXD_KIND_DATASET, nullptr);
  add(L"Button0", QZNXD_KIND_COMPONENT, nullptr);
  Qz_NxdCompItem* div = add(L"Div0", QZNXD_KIND_COMPONENT, nullptr);
  Qz_NxdCompItem* split = add(L"Split0", QZNXD_KIND_COMPONENT, nullptr);
  Qz_NxdCompItem* inner = add(L"Inner0", QZNXD_KIND_COMPONENT, div);
  Qz_NxdCompItem* innerSplit = add(L"Split1", QZNXD_KIND_COMPONENT, div);

  auto names = [](const std::vector<Qz_WString>& ids) {
    std::wstring s;
    for (const Qz_WString& id : ids) s += W(id) + L" ";
    return s;
  };
  // Split0 is offered although it is the edited component. Inner0 and Split1 are missing because
  // their parent is Div0.
  EXPECT_EQ(L"Button0 Div0 Split0 ", names(ComponentChoices(&list, split)));
  EXPECT_EQ(L"Inner0 Split1 ", names(ComponentChoices(&list, innerSplit)));
  // Without an edited component the result is the same as for one at the top level.
  EXPECT_EQ(L"Button0 Div0 Split0 ", names(ComponentChoices(&list, nullptr)));
  EXPECT_TRUE(ComponentChoices(nullptr, split).empty());
  (void)inner;
  // Comes last because the lookups above still read the entries.
  splittest::FreeEntries(list);
}

TEST(SplitContents, FocusAfterDeletingRows)
{
  // The counts include one header row, as firstRow is passed as 1 below: a rowCount of 4 means
  // data rows 1 to 3, and 1 means none.
  struct Case { QzCellPos before; int rowCount; QzCellPos after; };
  const Case cases[] = {
      {{3, 2}, 1, {-1, -1}},  // no rows left
      {{3, 2}, 2, {1, 0}},    // one row left: its first cell
      {{2, 1}, 4, {2, 1}},    // the former row still exists
      {{5, 2}, 4, {3, 2}},    // gone: the last row, the former column
      {{-1, -1}, 4, {3, 0}},  // there was no focus
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.after, FocusAfterDelete(c.before, 1, c.rowCount)) << c.before.row << "," << c.rowCount;
}

}  // namespace
