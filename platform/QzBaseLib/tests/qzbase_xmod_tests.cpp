// Values cross between the test program and a DLL both ways: one made on
// one side is changed and freed on the other, many times over, and every
// pooled block comes back.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <string>

extern "C" {
__declspec(dllimport) Qz_WString* xmod_new_text(const wchar_t* text);
__declspec(dllimport) void xmod_free_text(Qz_WString* s);
__declspec(dllimport) Qz_WStrList* xmod_new_list(int n);
__declspec(dllimport) void xmod_free_list(Qz_WStrList* list);
__declspec(dllimport) void xmod_fill(Qz_WString& text, Qz_AString& narrow, Qz_Buffer& bytes, Qz_WStrList& list);
__declspec(dllimport) int xmod_change(Qz_WString& text, Qz_WStrList& list);
}

namespace {

int BlocksInUse() {
  int total = 0;
  for (int i = 0; i < QZ_BLOCK_CLASSES; ++i) {
    int inUse = 0;
    QzBlockPoolInfo(i, nullptr, &inUse);
    total += inUse;
  }
  return total;
}

TEST(QzAcrossModules, ValuesMadeOnOneSideAreChangedAndFreedOnTheOther) {
  int before = BlocksInUse();
  int itemsBefore = Qz_WStringHandler::Get()->GetInUse();
  for (int round = 0; round < 500; ++round) {
    // Made in the DLL, changed and freed here.
    Qz_WString* t = xmod_new_text(L"text");
    ASSERT_STREQ(t->GetString(), L"text (dll)");
    t->Append(L" + exe");
    Qz_WString kept = *t;
    delete t;
    EXPECT_STREQ(kept.GetString(), L"text (dll) + exe");

    Qz_WStrList* list = xmod_new_list(20);
    ASSERT_EQ(list->Count(), 20);
    EXPECT_STREQ(list->GetItemNN(0).GetString(), L"item 000 \xD55C");  // sorted on the DLL side
    EXPECT_EQ(list->Add(L"ITEM 005 \xD55C"), 5);                          // one of each without case
    Qz_WStrList copy = *list;
    list->Delete(0, 10);
    delete list;
    EXPECT_EQ(copy.Count(), 20);

    // Made here, filled and changed in the DLL, freed here.
    Qz_WString text;
    Qz_AString narrow;
    Qz_Buffer bytes;
    Qz_WStrList mine;
    xmod_fill(text, narrow, bytes, mine);
    EXPECT_STREQ(text.GetString(), L"made in the dll-7");
    EXPECT_EQ(narrow.GetLength(), text.GetLength());
    EXPECT_EQ(bytes.GetLength(), 3);
    ASSERT_EQ(mine.Count(), 2);
    Qz_WString mineText(L"made in the exe");
    EXPECT_EQ(xmod_change(mineText, mine), 2);
    EXPECT_STREQ(mineText.GetString(), L"MADE IN THE DLL");
    EXPECT_STREQ(mine.GetItemNN(1).GetString(), L"MADE IN THE DLL");

    // Made here, freed in the DLL.
    xmod_free_text(new Qz_WString(kept));
    xmod_free_list(new Qz_WStrList(copy));
  }
  EXPECT_EQ(BlocksInUse(), before);
  EXPECT_EQ(Qz_WStringHandler::Get()->GetInUse(), itemsBefore);
}

}  // namespace
