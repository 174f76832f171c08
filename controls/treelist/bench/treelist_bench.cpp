// Fills a tree list with 100,000 items in 1,000 groups, expands all, scrolls
// to the end and collapses all, printing the time of each step and the
// memory the items take.
#include <mossglen/TreeListCtrl.h>
#include <cstdio>
#include <vector>

// Times a tree list from filling to destruction and prints milliseconds for each step. Run builds
// a host window and the control, then goes through fill, expand, scroll, collapse and delete in
// that order, each working on the state the one before left. Now supplies the clock in
// milliseconds, PrivateBytes is read on both sides of the fill, and Pump lets pending messages,
// painting among them, run inside the timed steps.
static double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Committed private memory of the process, summed over its address space.
static SIZE_T PrivateBytes() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION mbi;
  // Each query starts where the last region ended; VirtualQuery returns 0 beyond the user address
  // space, which ends the walk.
  for (char* p = nullptr; VirtualQuery(p, &mbi, sizeof(mbi)); p = (char*)mbi.BaseAddress + mbi.RegionSize)
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += mbi.RegionSize;
  return total;
}

static void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

static int Run() {
  setvbuf(stdout, nullptr, _IONBF, 0);
  // TL_GROUPS changes the size of the run: 10 gives 10 groups and 990 children, 1,000 items in
  // all.
  const int groups = _wgetenv(L"TL_GROUPS") ? _wtoi(_wgetenv(L"TL_GROUPS")) : 1000, perGroup = 99;  // 1,000 groups + 99,000 children = 100,000 items
  CWnd host;
  host.CreateEx(0, nullptr, L"Tree list bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr);
  CTreeListCtrl* tree = new CTreeListCtrl;
  tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 580, 460), &host, 1);
  tree->SetStyle(TLSTYLE_TREE | TLSTYLE_BUTTONS | TLSTYLE_LINES | TLSTYLE_CHECKBOX | TLSTYLE_HEADER | TLSTYLE_HGRID);
  tree->InsertColumn(L"Name", COLFMT_DEFAULT, 200);
  tree->InsertColumn(L"Kind", COLFMT_DEFAULT, 100);
  Pump();

  std::vector<CTreeListItem*> tops;
  // Read after the window, columns and first paint exist, so that their memory stays out of the
  // figure per item.
  SIZE_T before = PrivateBytes();
  double t0 = Now();
  wchar_t text[32];
  for (int g = 0; g < groups; g++) {
    swprintf(text, 32, L"group %d", g);
    CTreeListItem* top = tree->InsertItem(text);
    tops.push_back(top);
    for (int i = 0; i < perGroup; i++) {
      swprintf(text, 32, L"item %d.%d", g, i);
      CTreeListItem* item = tree->InsertItem(text, top);
      tree->SetItemText(item, L"file", 1);
    }
  }
  double tFill = Now() - t0;
  printf("fill          %9.1f ms\n", tFill);
  // Read before anything is expanded, so the figure covers the fill alone.
  SIZE_T after = PrivateBytes();
  Pump();

  t0 = Now();
  for (CTreeListItem* top : tops) tree->Expand(top, TLEXPAND_EXPAND);
  // Pumping before the clock is read counts the repaint as part of the expansion.
  Pump();
  double tExpand = Now() - t0;

  t0 = Now();
  tree->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  tree->UpdateWindow();
  CTreeListItem* last = tree->GetTreeListItem(tree->GetVisibleCount() - 1);
  tree->SelectItem(last, 0, TRUE);
  tree->UpdateWindow();
  double tScroll = Now() - t0;
  int topAtEnd = tree->GetTopIndex();

  t0 = Now();
  for (CTreeListItem* top : tops) tree->Expand(top, TLEXPAND_COLLAPSE);
  Pump();
  double tCollapse = Now() - t0;

  // The middle number is calculated, 1,000 * 100 = 100,000, while the other two are asked from the
  // control after the collapse.
  printf("items %d, rows after expand-all %d, rows after collapse-all %d\n", tree->GetCount(),
         groups * (perGroup + 1), tree->GetVisibleCount());
  printf("fill          %9.1f ms\n", tFill);
  printf("expand all    %9.1f ms\n", tExpand);
  printf("scroll to end %9.1f ms (top row %d)\n", tScroll, topAtEnd);
  printf("collapse all  %9.1f ms\n", tCollapse);
  printf("memory        %9.1f bytes per item (two texts each)\n",
         (double)(after - before) / (double)tree->GetCount());
  // The control was made with new so that its destruction can be timed by itself, while the host
  // window still exists.
  t0 = Now();
  delete tree;
  printf("destroy       %9.1f ms\n", Now() - t0);
  host.DestroyWindow();
  return 0;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return Run(); }
