// Fills a property grid with 10,000 items and presses End, printing the time
// of each step next to the same steps on a plain list box (10,000 strings,
// then the last one selected and shown) and on the grid with its rows rebuilt
// after every added item, measured in the same run.
//   tkgrid_bench [count]
#include <tk/toolkit.h>
#include <cstdio>
#include <cwchar>

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Key(HWND w, UINT vk) {
  ::SendMessageW(w, WM_KEYDOWN, vk, 1);
  ::UpdateWindow(w);
}

// Whether the selected row lies wholly inside the view.
bool SelectionShown(CXTPPropertyGrid& grid) {
  CRect client, row = grid.GetGridView().GetItemRect(grid.GetSelectedItem());
  grid.GetGridView().GetClientRect(&client);
  return !row.IsRectEmpty() && row.top >= 0 && row.bottom <= client.bottom;
}

struct Times {
  double fill, end;
  bool shown;
};

// redrawOff: the list box is filled with its drawing switched off, as
// programs fill a list; otherwise every insert updates its scroll bar.
Times ListBox(CWnd& host, int count, bool redrawOff) {
  HWND list = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY,
                                0, 0, 380, 460, host.GetSafeHwnd(), nullptr, nullptr, nullptr);
  Pump();
  wchar_t text[32];
  double t0 = Now();
  if (redrawOff) ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < count; ++i) {
    swprintf(text, 32, L"Property %05d", i);
    ::SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)text);
  }
  if (redrawOff) {
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
  }
  ::UpdateWindow(list);
  Times t{Now() - t0, 0, false};
  // End: the last entry selected and scrolled into the view.
  t0 = Now();
  ::SendMessageW(list, LB_SETCURSEL, count - 1, 0);
  ::UpdateWindow(list);
  t.end = Now() - t0;
  int last = (int)::SendMessageW(list, LB_GETCURSEL, 0, 0);
  CRect row, client;
  ::SendMessageW(list, LB_GETITEMRECT, last, (LPARAM)&row);
  ::GetClientRect(list, &client);
  t.shown = last == count - 1 && row.top >= 0 && row.bottom <= client.bottom;
  ::DestroyWindow(list);
  return t;
}

// rebuildEach: the rows are rebuilt after every added item, as a grid
// without batching does.
Times Grid(CWnd& host, int count, int sort, bool rebuildEach) {
  CXTPPropertyGrid grid;
  grid.Create(CRect(0, 0, 380, 460), &host, 1);
  grid.ShowHelp(FALSE);
  grid.SetPropertySort(sort);
  Pump();
  wchar_t text[32];
  double t0 = Now();
  CXTPPropertyGridItem* cat = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 1000 == 0) {
      swprintf(text, 32, L"Category %02d", i / 1000);
      cat = grid.AddCategory(text);
    }
    // Captions out of order, so the alphabetical mode has to sort.
    swprintf(text, 32, L"Property %05d", (i * 7919) % count);
    cat->AddChildItem(new CXTPPropertyGridItem(CString(text), L"value"));
    if (rebuildEach) {
      grid.GetGridView().Refresh();
      grid.GetGridView().GetRowCount();
    }
  }
  grid.GetGridView().UpdateWindow();
  Times t{Now() - t0, 0, false};
  grid.GetGridView().SetFocus();
  t0 = Now();
  Key(grid.GetGridView().GetSafeHwnd(), VK_END);
  t.end = Now() - t0;
  int rows = grid.GetGridView().GetRowCount();
  t.shown = rows > 0 && grid.GetSelectedItem() == grid.GetGridView().GetRow(rows - 1) && SelectionShown(grid);
  grid.DestroyWindow();
  return t;
}

void Print(const char* what, const Times& t) {
  printf("%-34s fill %9.1f ms   End %8.1f ms   last row shown: %s\n", what, t.fill, t.end, t.shown ? "yes" : "NO");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  int count = argc > 1 ? _wtoi(argv[1]) : 10000;
  if (count < 1) count = 10000;
  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0), L"Grid bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 520, nullptr,
                nullptr);
  Pump();
  printf("%d items\n", count);
  Print("list box (baseline)", ListBox(host, count, false));
  Print("list box, drawing off while filled", ListBox(host, count, true));
  Print("grid, categorized", Grid(host, count, TK_SORT_CATEGORIZED, false));
  Print("grid, alphabetical", Grid(host, count, TK_SORT_ALPHABETICAL, false));
  Print("grid, categorized, rebuilt per add", Grid(host, count, TK_SORT_CATEGORIZED, true));
  host.DestroyWindow();
  return 0;
}
