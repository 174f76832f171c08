// The designer's operations on single-line tab components.
#include "Qz_Tab.h"

#include <commctrl.h>

namespace {
int IsCreated(QzSingleLineTab& tab) { return !tab.GetTabComponent()->IsInit() && tab.GetTabWindow(); }
int IsRedrawing(QzSingleLineTab& tab) { return tab.GetTabComponent()->GetRedraw() == 1; }

int Refused(QzSingleLineTab& tab, const wchar_t* what, int index, int line)
{
    Qz_Component* c = tab.GetTabComponent();
    Qz_Container* parent = c->GetContainer();
    if (parent && parent->IsSystemLogMode()) {
        Qz_WString n;
        n.Format(L"%d", index);
        Qz_Result r;
        r.AddMsg(QZ_ERR_INDEX, QZ_TAB_SOURCE, line, c->GetID(), what, n);
        parent->OnSystemError(r);
    }
    return (int)QZ_ERR_INDEX;
}

int WriteIndex(QzSingleLineTab& tab, int index)
{
    Qz_Variant v(index);
    return tab.GetTabComponent()->IsDesignMode() ? Qz_Tab::set_DesignIndex(tab, v) : Qz_Tab::set_TabIndex(tab, v);
}
}  // namespace

int Qz_Tab::set_TabIndex(QzSingleLineTab& tab, const Qz_Variant& v)
{
    int index = v.ToInteger();
    if (!IsCreated(tab) || !IsRedrawing(tab)) {
        tab.SetStoredIndex(index);
        return 0;
    }
    if (tab.WindowSelectPage(index) == 1) {
        tab.SetStoredIndex(index);
        return 0;
    }
    return Refused(tab, L"Index", index, __LINE__);
}

int Qz_Tab::get_TabIndex(QzSingleLineTab& tab, Qz_Variant& out)
{
    int stored = tab.GetStoredIndex();
    out.SetInt(!IsCreated(tab) || stored < 0 ? stored : tab.WindowCurrentIndex());
    return 0;
}

int Qz_Tab::set_DesignIndex(QzSingleLineTab& tab, const Qz_Variant& v)
{
    int index = v.ToInteger();
    if (!IsCreated(tab) || !IsRedrawing(tab) || tab.WindowSelectDesignPage(index) == 1) {
        tab.SetStoredIndex(index);
        return 0;
    }
    return Refused(tab, L"DesignIndex", index, __LINE__);
}

int Qz_Tab::SelectNextPage(QzSingleLineTab& tab)
{
    int index = tab.GetCurrentIndex() + 1;
    if (index == tab.GetTabCount()) index = 0;
    int rc = WriteIndex(tab, index);
    if (rc != 0) rc = WriteIndex(tab, 0);
    if (rc == 0) tab.GetTabComponent()->OnRedraw(1);
    return rc;
}

int Qz_Tab::SelectPrevPage(QzSingleLineTab& tab)
{
    int index = tab.GetCurrentIndex() - 1;
    if (index < 0) index = tab.GetTabCount() - 1;
    int rc = WriteIndex(tab, index);
    if (rc == 0) tab.GetTabComponent()->OnRedraw(1);
    return rc;
}

int QzFindFirstVisibleItem(HWND tabControl)
{
    int best = 0, bestLeft = 100000, bestBottom = 0;
    int n = (int)SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (!SendMessageW(tabControl, TCM_GETITEMRECT, i, (LPARAM)&r)) continue;
        if (r.left > 0 && r.left <= bestLeft && r.bottom > bestBottom) {
            bestLeft = r.left;
            bestBottom = r.bottom;
            best = i;
        }
    }
    return best;
}
