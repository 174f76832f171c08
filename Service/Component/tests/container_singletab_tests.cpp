// The designer's operations on a single-line tab, over a real tab control.
#include "container_test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "Qz_Tab.h"

using ctest::HostForm;

namespace {
// A single-line tab as the operations see it: a component and a tab
// control whose selection is the window's.
class FakeTab : public QzSingleLineTab {
 public:
  class Comp : public Qz_Component {
   public:
    void SetDesign(int d) { m_nDesign = d; }
  };
  Comp comp;
  HWND control = nullptr;
  int stored = 0;
  Qz_Component* GetTabComponent() override { return &comp; }
  HWND GetTabWindow() override { return control; }
  int GetStoredIndex() override { return stored; }
  void SetStoredIndex(int i) override { stored = i; }
  int GetTabCount() override { return control ? (int)SendMessageW(control, TCM_GETITEMCOUNT, 0, 0) : 0; }
  int GetCurrentIndex() override
  {
    Qz_Variant v;
    Qz_Tab::get_TabIndex(*this, v);
    return v.ToInteger();
  }
  int Select(int i)
  {
    if (i >= GetTabCount()) return 0;
    SendMessageW(control, TCM_SETCURSEL, i, 0);
    return 1;
  }
  int WindowSelectPage(int i) override { return Select(i); }
  int WindowSelectDesignPage(int i) override { return comp.IsDesignMode() ? Select(i) : 0; }
  int WindowCurrentIndex() override { return (int)SendMessageW(control, TCM_GETCURSEL, 0, 0); }
};

HWND MakeControl(HWND parent, int n, DWORD style, int width)
{
  HWND h = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, 80, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  for (int i = 0; i < n; ++i) {
    wchar_t text[16];
    swprintf(text, 16, L"Page %d", i);
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    SendMessageW(h, TCM_INSERTITEMW, i, (LPARAM)&item);
  }
  return h;
}
}  // namespace

TEST(SingleLineTab, IndexWritesBeforeAndAfterCreation)
{
  HostForm form(400, 200);
  FakeTab tab;
  tab.comp.InitObject(&form, L"qzTab");
  tab.comp.SetID(L"Tab1");
  EXPECT_EQ(Qz_Tab::set_TabIndex(tab, Qz_Variant(2)), 0);
  Qz_Variant v;
  Qz_Tab::get_TabIndex(tab, v);
  EXPECT_EQ(v.ToInteger(), 2) << "stored while the tab is not created";
  tab.control = MakeControl(form.GetHandle(), 3, 0, 380);
  tab.comp.Redraw(1);
  form.reports.clear();
  EXPECT_EQ(Qz_Tab::set_TabIndex(tab, Qz_Variant(3)), (int)QZ_ERR_INDEX);
  ASSERT_EQ(form.reports.size(), 1u);
  EXPECT_EQ(form.reports[0][0], (UINT)QZ_ERR_INDEX);
  EXPECT_EQ(Qz_Tab::set_TabIndex(tab, Qz_Variant(1)), 0);
  EXPECT_EQ(SendMessageW(tab.control, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Qz_Tab::set_DesignIndex(tab, Qz_Variant(0)), (int)QZ_ERR_INDEX) << "not designing";
  DestroyWindow(tab.control);
}

TEST(SingleLineTab, ShiftPageKeysWrapWhileDesigning)
{
  HostForm form(400, 200);
  FakeTab tab;
  tab.comp.InitObject(&form, L"qzTab");
  tab.comp.SetDesign(1);
  tab.control = MakeControl(form.GetHandle(), 3, 0, 380);
  tab.comp.Redraw(1);
  Qz_Tab::set_DesignIndex(tab, Qz_Variant(2));
  EXPECT_EQ(Qz_Tab::SelectNextPage(tab), 0);
  EXPECT_EQ(SendMessageW(tab.control, TCM_GETCURSEL, 0, 0), 0) << "the last page goes to the first";
  EXPECT_EQ(Qz_Tab::SelectPrevPage(tab), 0);
  EXPECT_EQ(SendMessageW(tab.control, TCM_GETCURSEL, 0, 0), 2) << "the first page goes to the last";
  EXPECT_EQ(tab.stored, 2);
  DestroyWindow(tab.control);
}

TEST(SingleLineTab, FirstVisibleButtonOfAScrolledRow)
{
  HostForm form(400, 200);
  HWND h = MakeControl(form.GetHandle(), 12, 0, 160);
  EXPECT_EQ(QzFindFirstVisibleItem(h), 0);
  SendMessageW(h, TCM_SETCURSEL, 11, 0);
  int first = QzFindFirstVisibleItem(h);
  RECT r, before;
  SendMessageW(h, TCM_GETITEMRECT, first, (LPARAM)&r);
  EXPECT_GT(r.left, 0);
  if (first > 0) {
    SendMessageW(h, TCM_GETITEMRECT, first - 1, (LPARAM)&before);
    EXPECT_LE(before.left, 0) << "the one before is scrolled away";
  }
  DestroyWindow(h);
}
