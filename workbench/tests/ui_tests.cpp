// Datasets into and out of the platform grid, the focused grid, the
// clipboard and the file and folder dialogs.
#include <gtest/gtest.h>

#include "WqbUiHelpers.h"
#include "WqbTestUtil.h"
#include "VqTestSupport.h"

using namespace wqbtest;

// The import slot through which this program calls OpenClipboard.
extern "C" BOOL(WINAPI* __imp_OpenClipboard)(HWND);

// The dataset has two normal columns and one constant column, and the grid counts its header as
// row 0, so dataset row r is checked at grid row r + 1.
TEST(WqbUi, FillFromDatasetAndReadBack)
{
  Qz_Dataset ds;
  ds.AddColumn(L"name", 1, 20);
  ds.AddColumn(L"data", 9, 0);
  ds.AddConstColumn(L"origin", Qz_Variant(L"web"));
  for (int r = 0; r < 2; ++r) {
    ds.AppendRow();
    ds.SetColumn(r, 0, r ? L"second" : L"first");
    Qz_Variant v;
    // The length is given because the value has a zero byte inside; the cell check below expects
    // that byte as a question mark.
    v.SetBinary(Qz_Buffer("A\0B", 3));
    ds.SetColumn(r, 1, v);
  }
  QzGridWnd grid;
  FillGridFromDataset(grid, ds);
  ASSERT_EQ(3, grid.GetColumnCount());
  EXPECT_EQ(CString(L"name"), grid.GetHeaderText(0));
  EXPECT_EQ(CString(L"origin"), grid.GetHeaderText(2));
  ASSERT_EQ(3, grid.GetRowCount()) << "the header row and two rows";
  EXPECT_EQ(CString(L"second"), grid.GetCellText(2, 0));
  EXPECT_EQ(CString(L"A?B"), grid.GetCellText(1, 1));
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(CString(L"web"), grid.GetCellText(row, 2));
    EXPECT_EQ(RGB(255, 255, 224), grid.GetCellBkColor(row, 2));
    EXPECT_NE(RGB(255, 255, 224), grid.GetCellBkColor(row, 0));
  }
  Qz_Dataset back;
  // A column left over from earlier use must vanish: without the clearing in ReadGridToDataset the
  // count below would be 4, not 3.
  back.AddColumn(L"stale", 2, 4);
  ReadGridToDataset(grid, back);
  ASSERT_EQ(3, back.GetColCount());
  EXPECT_EQ(L"origin", W(back.GetColID(2)));
  // Reading back keeps text only, so the column added as type 9 with size 0 returns as type 1 with
  // size 255, and the constant column returns as an ordinary one.
  EXPECT_EQ(255, back.GetColInfo(1)->GetSize());
  EXPECT_EQ(1, back.GetColInfo(1)->GetType());
  ASSERT_EQ(2, back.GetRowCount());
  Qz_Variant v;
  back.GetColumn(1, 0, v);
  EXPECT_EQ(L"second", W(v.ToString()));
}

TEST(WqbUi, FocusedScrollItem)
{
  HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, main);
  CWnd* parent = CWnd::FromHandle(main);
  QzGridWnd grid;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 200, 100), parent, 100));
  HWND cell = grid.GetCellWnd()->GetSafeHwnd();
  SetActiveWindow(main);
  SetFocus(cell);
  EXPECT_EQ(cell, GetFocusedScrollItem(main));
  // The cell window still has the focus here, so the null can only come from the check of the main
  // window.
  EXPECT_EQ(nullptr, GetFocusedScrollItem(nullptr)) << "no main window, no focused grid";
  SetFocus(main);
  EXPECT_EQ(nullptr, GetFocusedScrollItem(main));
  grid.DestroyWindow();
  DestroyWindow(main);
}

namespace {

// Replaces the clipboard's contents with the text, or just empties it when text is null. False
// means that the clipboard could not be opened or did not take the block.
bool PutText(const wchar_t* text)
{
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  bool ok = true;
  if (text) {
    size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(h), text, bytes);
    GlobalUnlock(h);
    // Once this succeeds the system owns the block, which is why it is not freed here.
    ok = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
  }
  CloseClipboard();
  return ok;
}

}  // namespace

TEST(WqbUi, DatasetFromTheClipboard)
{
  Qz_Dataset src;
  src.SetId(L"clipboard");
  src.AddColumn(L"Name", 1, 30);
  src.AddColumn(L"Len", 2, 10);
  src.AppendRow();
  src.SetColumn(0, 0, L"col_a");
  src.SetColumn(0, 1, Qz_Variant(12));
  Qz_WString xml;
  src.SaveDataXml(xml, 0, 1, 1, 0);
  ASSERT_TRUE(PutText(xml));
  EXPECT_TRUE(ClipboardHasText(nullptr));
  Qz_Dataset back;
  EXPECT_LE(0, PasteDatasetFromClipboard(nullptr, back));
  ASSERT_EQ(1, back.GetRowCount());
  Qz_Variant v;
  back.GetColumn(0, L"Name", v);
  EXPECT_EQ(L"col_a", W(v.ToString()));
  // The clipboard can be opened but has no Unicode text, so the paste answers -1 and not
  // kWqbClipboardBusy.
  ASSERT_TRUE(PutText(nullptr));
  EXPECT_FALSE(ClipboardHasText(nullptr));
  EXPECT_EQ(-1, PasteDatasetFromClipboard(nullptr, back));
}

namespace {

// The clipboard held open by a thread of its own, as another program holds
// it: opened when made, closed by Release or at the end.
class ClipboardHolder {
 public:
  ClipboardHolder()
  {
    // Both events are manual-reset: a signal set before the other thread waits is not lost, and
    // Release may be called again.
    m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &ClipboardHolder::Hold, this, 0, nullptr);
    // If the open fails, the event and the ended thread may both be signalled; the lower index is
    // reported, and m_opened then decides whether the clipboard is held.
    HANDLE started[] = {m_held, m_thread};
    m_holds = WaitForMultipleObjects(2, started, FALSE, 10000) == WAIT_OBJECT_0 && m_opened;
  }
  ~ClipboardHolder()
  {
    // The thread uses the events and this object, so it is told to finish before the handles are
    // closed.
    Release();
    CloseHandle(m_thread);
    CloseHandle(m_held);
    CloseHandle(m_release);
  }
  bool Holds() const { return m_holds; }
  // Closes the clipboard; true once the holder's thread has let it go.
  bool Release()
  {
    SetEvent(m_release);
    return WaitForSingleObject(m_thread, 10000) == WAIT_OBJECT_0;
  }

 private:
  static DWORD WINAPI Hold(void* self)
  {
    auto* h = (ClipboardHolder*)self;
    // The window belongs to this thread and gives the open clipboard a window of its own, so that
    // opens for other windows are refused.
    HWND w = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Written before m_held is signalled, because the constructor reads it as soon as its wait
    // ends.
    h->m_opened = w && OpenClipboard(w);
    SetEvent(h->m_held);
    if (h->m_opened) {
      // The time limit frees the clipboard even if Release is never called. Closing happens on
      // this thread because it is the one that opened the clipboard.
      WaitForSingleObject(h->m_release, 60000);
      CloseClipboard();
    }
    if (w) DestroyWindow(w);
    return 0;
  }
  HANDLE m_release, m_held, m_thread;
  bool m_opened = false;
  bool m_holds = false;
};

// Every OpenClipboard of this program goes through OpenSeen while a test
// watches: a refused open is counted and, when the test asks, makes the
// holder let go before it is answered, so that the copy's next try finds
// the clipboard free however slowly the machine runs.
BOOL(WINAPI* g_openClipboard)(HWND) = nullptr;
// When null, a refusal is only counted and the holder keeps the clipboard.
ClipboardHolder* g_letGoOnRefusal = nullptr;
int g_refusedOpens = 0;

BOOL WINAPI OpenSeen(HWND window)
{
  // Calls through the saved pointer; calling OpenClipboard by name would go through the replaced
  // slot and come back here without end.
  const BOOL opened = g_openClipboard(window);
  if (!opened) {
    ++g_refusedOpens;
    // The refusal is already recorded in opened, so the caller still sees a failed try and has to
    // make another one.
    if (g_letGoOnRefusal) g_letGoOnRefusal->Release();
  }
  return opened;
}

void SetOpenClipboard(BOOL(WINAPI* open)(HWND))
{
  DWORD was = 0;
  // The page with the import slot may be read-only, so it is made writable for this one store and
  // then given its former protection back.
  VirtualProtect(&__imp_OpenClipboard, sizeof(void*), PAGE_READWRITE, &was);
  __imp_OpenClipboard = open;
  VirtualProtect(&__imp_OpenClipboard, sizeof(void*), was, &was);
}

std::wstring ClipboardNow()
{
  std::wstring text;
  // The marker keeps a clipboard that could not be opened apart from one without text, which gives
  // an empty string.
  if (!OpenClipboard(nullptr)) return L"<open>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = (const wchar_t*)GlobalLock(h)) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

}  // namespace

// A copy or a paste while another program holds the clipboard open: it
// tries again and is done once the holder lets go; held on, nothing is
// copied (the clipboard keeps what it had) or pasted, and the answer says
// that the clipboard was held.
TEST(WqbUi, ACopyOrPasteWaitsForAClipboardAnotherProgramHoldsOpen)
{
  Qz_Dataset sample;
  sample.SetId(L"clipboard");
  sample.AddColumn(L"Name", 1, 30);
  sample.AppendRow();
  sample.SetColumn(0, 0, L"col_a");
  Qz_WString rows;
  sample.SaveDataXml(rows, 0, 1, 1, 0);
  struct Case {
    bool paste, letGo;
    std::string expected;
  } cases[] = {
      {false, true, "copy done, the clipboard holds copied"},
      {false, false, "copy busy, the clipboard holds before"},
      {true, true, "pasted 1 rows"},
      {true, false, "paste busy"},
  };
  // Saved before the first replacement, so that it holds the real function both for OpenSeen to
  // call and for putting the slot back.
  g_openClipboard = __imp_OpenClipboard;
  for (const Case& c : cases) {
    // A paste needs dataset XML with one row to load; a copy starts from a known text, which shows
    // whether a failed copy left the clipboard alone.
    ASSERT_TRUE(PutText(c.paste ? rows.GetString() : L"before"));
    // Made after PutText, which needs a free clipboard, and before the slot is replaced, so that
    // the holder's own open is not counted.
    ClipboardHolder holder;
    ASSERT_TRUE(holder.Holds()) << "the test could not hold the clipboard";
    g_refusedOpens = 0;
    // With letGo, the first try is refused, the holder closes the clipboard, and the next try
    // about 10 ms later succeeds. Without it, tries go on until kWqbClipboardWaitMs has passed.
    g_letGoOnRefusal = c.letGo ? &holder : nullptr;
    SetOpenClipboard(&OpenSeen);
    std::string result;
    if (c.paste) {
      Qz_Dataset ds(65001);
      const int loaded = PasteDatasetFromClipboard(nullptr, ds);
      result = loaded == kWqbClipboardBusy ? "paste busy"
               : loaded >= 0              ? "pasted " + std::to_string(ds.GetRowCount()) + " rows"
                                          : "nothing pasted";
    } else {
      const WqbClipboardCopy copy = PutTextOnClipboard(nullptr, Qz_WString(L"copied"));
      result = copy == WQB_COPY_DONE ? "copy done" : copy == WQB_COPY_CLIPBOARD_BUSY ? "copy busy" : "copy not taken";
    }
    // Put back before the assertions that can leave the test early and before ClipboardNow opens
    // the clipboard.
    SetOpenClipboard(g_openClipboard);
    // The holder ends with this pass of the loop, so the pointer to it must not outlive it.
    g_letGoOnRefusal = nullptr;
    // Needed before ClipboardNow, which would otherwise answer with its marker. If OpenSeen
    // already released the holder, this returns at once.
    ASSERT_TRUE(holder.Release());
    if (!c.paste) result += ", the clipboard holds " + Narrow(ClipboardNow());
    EXPECT_LE(1, g_refusedOpens) << result << ": the clipboard was not held when it began";
    EXPECT_EQ(c.expected, result);
  }
}

TEST(WqbUi, FileDialogs)
{
  ScratchFolder dir(L"wqb_dialogs");
  dir.Write(L"pick.sql", "select 1");
  std::wstring wanted = dir.File(L"pick.sql");
  {
    // The driver is set up first because the dialog call does not return until the dialog is
    // closed.
    vqtest::WindowQuery q;
    q.className = L"#32770";
    vqtest::DialogDriver drive(q, [&](HWND dlg) {
      SetDlgItemTextW(dlg, 1148, wanted.c_str());  // the file name box
      // Posted, not sent, so that the callback does not wait for the dialog to handle the button.
      PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    Qz_WString path;
    EXPECT_EQ(1, OpenFileDialog(nullptr, path, L"SQL File", L"sql", 1));
    EXPECT_TRUE(drive.Driven());
    EXPECT_FALSE(drive.TimedOut());
    EXPECT_EQ(wanted, W(path));
  }
  {
    vqtest::WindowQuery q;
    q.className = L"#32770";
    vqtest::DialogDriver drive(q, [&](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
    // The old name must be gone after a cancel, since the caller tells a choice from none by the
    // path too.
    Qz_WString path(L"old");
    EXPECT_EQ(0, SaveFileDialog(nullptr, path, L"SQL File", L"sql", 0));
    EXPECT_TRUE(drive.Driven());
    EXPECT_TRUE(path.IsEmpty());
  }
}

TEST(WqbUi, FolderBrowserKeepsTheCurrentDirectory)
{
  ScratchFolder dir(L"wqb_browse");
  wchar_t before[MAX_PATH] = {0};
  GetCurrentDirectoryW(MAX_PATH, before);
  vqtest::WindowQuery q;
  q.className = L"#32770";
  vqtest::DialogDriver drive(q, [&](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
  // A start folder makes BrowseForFolder change the current directory for the dialog, which gives
  // the comparison at the end something to catch.
  Qz_WString folder = dir.Path().c_str();
  BrowseForFolder(nullptr, folder);
  EXPECT_TRUE(drive.Driven());
  EXPECT_TRUE(folder.IsEmpty()) << "cancelled";
  wchar_t after[MAX_PATH] = {0};
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(before, after);
}
