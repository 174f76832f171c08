// Fills the grid with 100,000 rows of 10 columns, in normal mode (the grid
// holds the texts) and in virtual mode (the owner supplies them), scrolls to
// the end and back and walks pages, and prints the times and the memory per
// row. The baseline, measured in the same run on the same texts, is the
// system's list view in report mode (items with sub-items, and owner data).
//
//   grid_bench.exe [rows] [pages]     defaults: 100000 rows, 300 pages each way
#include <qz/QzGridWnd.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const int kColumns = 10;

double Now()
{
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  // Milliseconds from an arbitrary starting point, so only the difference of two calls means
  // anything.
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Committed private memory of the process, summed over its address space.
SIZE_T PrivateBytes()
{
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION mbi;
  // Each step starts where the previous region ends. VirtualQuery returns 0 once the address lies
  // past the process's range, which ends the walk.
  for (char* p = nullptr; VirtualQuery(p, &mbi, sizeof(mbi)); p = (char*)mbi.BaseAddress + mbi.RegionSize)
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += mbi.RegionSize;
  return total;
}

void Pump()
{
  MSG msg;
  // PeekMessageW returns at once when the queue is empty, so this drains what is pending and never
  // waits for more.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void CellText(wchar_t* out, int size, int row, int col) { swprintf(out, size, L"R%d C%d", row, col); }

// Answers both controls' requests for texts in their owner-data modes.
class Host : public CWnd {
 public:
  wchar_t text[64];

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
  {
    NMHDR* hdr = (NMHDR*)lParam;
    if ((int)hdr->code == QZGN_GETDISPINFO) {
      NM_GRIDDISPINFO* di = (NM_GRIDDISPINFO*)hdr;
      // The text goes straight into the control's own buffer, bounded by the size it passed.
      CellText(di->pszText, di->cchTextMax, di->gv.iRow, di->gv.iColumn);
      *result = 0;
      return TRUE;
    }
    if (hdr->code == LVN_GETDISPINFOW) {
      NMLVDISPINFOW* di = (NMLVDISPINFOW*)hdr;
      // List items count from 0 and leave out the header, while grid row 0 is the header. Item 0
      // therefore answers as row 1, and sub-item 3 of it reads "R1 C3" in both controls.
      if (di->item.mask & LVIF_TEXT) CellText(di->item.pszText, di->item.cchTextMax, di->item.iItem + 1, di->item.iSubItem);
      *result = 0;
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }
};

// Times are in milliseconds; pageDown and pageUp are averages for one page, the others cover the
// whole step.
struct Figures {
  double fill = 0, toEnd = 0, toStart = 0, pageDown = 0, pageUp = 0;
  double bytesPerRow = 0;
  int pages = 0;
};

// The grid's scroll operations and the list view's, behind one face.
struct Subject {
  virtual ~Subject() {}
  // The window that gets the scroll messages and is repainted: for the grid its inner cell window,
  // for the list view the control itself.
  virtual HWND ScrollWnd() = 0;
  virtual void EnsureVisible(int row) = 0;
  virtual int Top() = 0;
};

struct GridSubject : Subject {
  // Keeps only a reference, so the grid has to outlive the subject.
  explicit GridSubject(CGridCtrl& g) : grid(g) {}
  CGridCtrl& grid;
  HWND ScrollWnd() override { return grid.GetCellWnd()->m_hWnd; }
  void EnsureVisible(int row) override { grid.EnsureVisible(row, 0); }
  int Top() override { return grid.GetTopRow(); }
};

struct ListSubject : Subject {
  explicit ListSubject(HWND l) : list(l) {}
  HWND list;
  HWND ScrollWnd() override { return list; }
  // Callers pass grid row numbers, so row 1 becomes item 0. FALSE asks for the whole item to be
  // visible, not just a part.
  void EnsureVisible(int row) override { ListView_EnsureVisible(list, row - 1, FALSE); }
  int Top() override { return ListView_GetTopIndex(list) + 1; }
};

// Runs the same steps on either control. The order matters: the jump back to the start leaves the
// view where the page-down walk begins.
void Scroll(Subject& s, int rows, int pages, Figures& f)
{
  HWND w = s.ScrollWnd();
  double t = Now();
  // The row count includes the header, so the last row is rows - 1: row 100000 of 100001.
  s.EnsureVisible(rows - 1);
  // Paints now, inside the timed span. Without it the WM_PAINT would wait for a message loop and
  // the drawing would go unmeasured.
  UpdateWindow(w);
  f.toEnd = Now() - t;
  t = Now();
  s.EnsureVisible(1);
  UpdateWindow(w);
  f.toStart = Now() - t;
  t = Now();
  for (int i = 0; i < pages; ++i) {
    SendMessageW(w, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(w);
  }
  // Averages over every page sent, including those sent after the end is reached. The division
  // needs at least one page, which wmain ensures.
  f.pageDown = (Now() - t) / pages;
  // Untimed move to the end, so that the page-up walk has rows above it.
  s.EnsureVisible(rows - 1);
  UpdateWindow(w);
  t = Now();
  for (int i = 0; i < pages; ++i) {
    SendMessageW(w, WM_VSCROLL, SB_PAGEUP, 0);
    UpdateWindow(w);
  }
  f.pageUp = (Now() - t) / pages;
  f.pages = pages;
}

Figures RunGrid(Host& host, int rows, int pages, bool virtualMode)
{
  Figures f;
  // Taken before the control exists, so its fixed cost is spread over the rows too.
  SIZE_T before = PrivateBytes();
  CGridCtrl* grid = new CGridCtrl;
  grid->Create(CRect(0, 0, 780, 560), &host, 100);
  wchar_t title[16], text[32];
  for (int c = 0; c < kColumns; ++c) {
    swprintf(title, 16, L"Col %d", c);
    grid->InsertColumn(title, 70);
  }
  grid->SetFixedRowCount(1);
  // Handles the messages left over from creation before the clock starts, so they don't count as
  // filling.
  Pump();
  double t = Now();
  if (virtualMode) {
    // In this mode only the row count is set; the texts come from Host::OnNotify when the grid
    // asks for them.
    grid->SetVirtualMode(TRUE);
    grid->SetRowCount(rows);
  } else {
    grid->Redraw(FALSE);
    // Row 0 is the header, so rows - 1 rows are added, each text following the number InsertRow
    // returns.
    for (int r = 1; r < rows; ++r) {
      int row = grid->InsertRow();
      for (int c = 0; c < kColumns; ++c) {
        CellText(text, 32, row, c);
        grid->SetCellText(row, c, text);
      }
    }
    grid->Redraw(TRUE);
  }
  // The first paint belongs to the fill time in both modes.
  grid->UpdateWindow();
  f.fill = Now() - t;
  f.bytesPerRow = (double)(PrivateBytes() - before) / rows;
  GridSubject s(*grid);
  Scroll(s, rows, pages, f);
  if (s.Top() < 1) f.pages = -1;
  // The window goes first, while the object is still whole to handle its destroy messages.
  grid->DestroyWindow();
  delete grid;
  return f;
}

Figures RunList(Host& host, int rows, int pages, bool ownerData)
{
  Figures f;
  SIZE_T before = PrivateBytes();
  // A child of the host, so its requests for texts arrive in Host::OnNotify. Its size matches the
  // grid's.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | (ownerData ? LVS_OWNERDATA : 0),
                              0, 0, 780, 560, host.m_hWnd, (HMENU)101, nullptr, nullptr);
  wchar_t title[16], text[32];
  for (int c = 0; c < kColumns; ++c) {
    swprintf(title, 16, L"Col %d", c);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 70;
    col.pszText = title;
    ListView_InsertColumn(list, c, &col);
  }
  Pump();
  double t = Now();
  if (ownerData) {
    // The header is not an item here, hence one less than the grid's row count.
    ListView_SetItemCountEx(list, rows - 1, 0);
  } else {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int r = 1; r < rows; ++r) {
      // Item r - 1 gets the text of grid row r, so both controls hold the same strings.
      CellText(text, 32, r, 0);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = r - 1;
      item.pszText = text;
      int at = ListView_InsertItem(list, &item);
      // Column 0 is the item's own text, already set by the insert; sub-items start at 1.
      for (int c = 1; c < kColumns; ++c) {
        CellText(text, 32, r, c);
        ListView_SetItemText(list, at, c, text);
      }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  }
  UpdateWindow(list);
  f.fill = Now() - t;
  f.bytesPerRow = (double)(PrivateBytes() - before) / rows;
  ListSubject s(list);
  Scroll(s, rows, pages, f);
  DestroyWindow(list);
  return f;
}

void Print(const char* name, const Figures& grid, const Figures& list)
{
  // Gives 0 instead of dividing when the list view's figure is zero or negative, as a memory
  // difference can be.
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  printf("\n%s\n", name);
  printf("  %-24s %12s %12s %8s\n", "", "grid", "list view", "grid/lv");
  printf("  %-24s %12.1f %12.1f %8.2f\n", "fill (ms)", grid.fill, list.fill, ratio(grid.fill, list.fill));
  printf("  %-24s %12.1f %12.1f %8.2f\n", "memory (bytes/row)", grid.bytesPerRow, list.bytesPerRow,
         ratio(grid.bytesPerRow, list.bytesPerRow));
  printf("  %-24s %12.2f %12.2f %8.2f\n", "to the end (ms)", grid.toEnd, list.toEnd, ratio(grid.toEnd, list.toEnd));
  printf("  %-24s %12.2f %12.2f %8.2f\n", "back to the start (ms)", grid.toStart, list.toStart,
         ratio(grid.toStart, list.toStart));
  printf("  %-24s %12.3f %12.3f %8.2f\n", "page down (ms/page)", grid.pageDown, list.pageDown,
         ratio(grid.pageDown, list.pageDown));
  printf("  %-24s %12.3f %12.3f %8.2f\n", "page up (ms/page)", grid.pageUp, list.pageUp, ratio(grid.pageUp, list.pageUp));
}

int Run(int rows, int pages)
{
  // Unbuffered, so each result shows as soon as it is printed, before the next long run.
  setvbuf(stdout, nullptr, _IONBF, 0);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
  // Registers the list view's window class, which RunList needs to create its control.
  InitCommonControlsEx(&icc);
  Host host;
  host.CreateEx(0, AfxRegisterWndClass(0), L"Grid bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                nullptr);
  Pump();
  printf("%d rows (one header row) x %d columns, %d pages each way; times in ms\n", rows, kColumns, pages);

  // The raw texts alone, for scale: what holding them costs without a control.
  SIZE_T before = PrivateBytes();
  double t = Now();
  {
    // The cast makes the product size_t; as int it would overflow from 214,748,365 rows on. The
    // header row's strings stay empty.
    std::wstring* texts = new std::wstring[(size_t)rows * kColumns];
    wchar_t text[32];
    for (int r = 1; r < rows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        CellText(text, 32, r, c);
        texts[(size_t)r * kColumns + c] = text;
      }
    // Memory has to be read while the array still exists, so the delete comes after.
    printf("texts in std::wstring: %.1f ms, %.1f bytes/row\n", Now() - t, (double)(PrivateBytes() - before) / rows);
    delete[] texts;
  }

  // Runs follow one another, each destroying its control before the next takes its own memory
  // baseline.
  Figures gridNormal = RunGrid(host, rows, pages, false);
  Figures listNormal = RunList(host, rows, pages, false);
  Print("normal mode (the control holds the texts)", gridNormal, listNormal);
  Figures gridVirtual = RunGrid(host, rows, pages, true);
  Figures listVirtual = RunList(host, rows, pages, true);
  Print("virtual mode (the owner supplies the texts)", gridVirtual, listVirtual);
  host.DestroyWindow();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  int rows = argc > 1 ? _wtoi(argv[1]) : 100000;
  int pages = argc > 2 ? _wtoi(argv[2]) : 300;
  // The header row is added to the requested number, so 100000 becomes 100001; anything under 100,
  // including text that _wtoi reads as 0, becomes 100 in total. At least one page keeps the
  // averages in Scroll defined.
  return Run(rows < 100 ? 100 : rows + 1, pages < 1 ? 1 : pages);
}
