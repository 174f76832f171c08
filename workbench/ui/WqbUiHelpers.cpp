/*
 * Moves data between datasets or strings and the Windows user interface. Grid filling and reading
 * work cell by cell as text, so column types do not survive a round trip. Clipboard reads share
 * ClipboardText, while copies and pastes share the retry loop in OpenClipboardWaiting; each
 * successful open is paired with a close before the result is returned. The file dialogs differ
 * only in the system call made, and the folder browser passes its start folder to its callback
 * through the process's current directory, which it restores afterwards.
 */
#include "WqbUiHelpers.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "WqbHelpers.h"

namespace {

const COLORREF kConstantBack = RGB(255, 255, 224);

// Binary values go through BufferToText instead of the variant's own conversion.
Qz_WString CellText(const Qz_Dataset& ds, int row, int col)
{
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  if (v.GetType() != QZ_VT_BINARY) return v.ToString();
  Qz_WString text;
  BufferToText(v.ToBuffer(), text);
  return text;
}

}  // namespace

void FillGridFromDataset(QzGridWnd& grid, const Qz_Dataset& ds)
{
  grid.Redraw(FALSE);
  int normal = ds.GetNormalColCount(), consts = ds.GetConstCount();
  std::vector<int> order;
  // Maps a grid column to its dataset column index. Headers and cells both use it, so they stay
  // aligned when the display order differs from the stored order.
  for (int k = 0; k < normal; ++k) order.push_back(ds.GetColIdxByOrder(k));
  std::vector<grid_header_info_> columns;
  for (int col : order) columns.push_back({ds.GetColID(col).GetString(), QZGC_TEXT, QZGS_PLAIN, 100});
  // Constant columns are numbered after the normal ones: with two normal columns, the first
  // constant has index 2 in the dataset and in the grid.
  for (int i = 0; i < consts; ++i) columns.push_back({ds.GetColID(normal + i).GetString(), QZGC_TEXT, QZGS_PLAIN, 100});
  grid.InitHeader(columns.data(), (int)columns.size());
  for (int r = 0; r < ds.GetRowCount(); ++r) {
    int row = grid.RowAdd();
    for (size_t c = 0; c < order.size(); ++c) grid.SetCellText(row, (int)c, CellText(ds, r, order[c]));
    for (int i = 0; i < consts; ++i) {
      const Qz_Variant* v = ds.GetConstValue(i);
      // A constant without a value gives an empty cell that is still coloured.
      grid.SetCellText(row, normal + i, v ? v->ToString().GetString() : L"");
      grid.SetCellBkColor(row, normal + i, kConstantBack);
    }
  }
  // Done after the rows are in, so that the widths can follow the contents; the 100 set above is
  // only a start.
  grid.AutoSizeColumns();
  grid.Redraw(TRUE);
}

void ReadGridToDataset(const QzGridWnd& grid, Qz_Dataset& ds)
{
  ds.ClearAll();
  int cols = grid.GetColumnCount();
  for (int c = 0; c < cols; ++c) ds.AddColumn(grid.GetHeaderText(c), 1, 255);
  // Starting after the fixed rows leaves out the header: a grid of three rows with one fixed row
  // gives two dataset rows.
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
    int r = ds.AppendRow();
    for (int c = 0; c < cols; ++c) ds.SetColumn(r, c, grid.GetCellText(row, c));
  }
}

HWND GetFocusedScrollItem(HWND mainWindow)
{
  if (!mainWindow) return nullptr;
  // Sees only focus that belongs to the calling thread's message queue; otherwise it is null.
  HWND focus = GetFocus();
  wchar_t cls[64] = {0};
  if (!focus || !GetClassNameW(focus, cls, 64)) return nullptr;
  return lstrcmpiW(cls, QZGRID_CELLWNDCLASS) == 0 ? focus : nullptr;
}

namespace {

// Opens the clipboard for the window, trying again while another program
// holds it open, for up to kWqbClipboardWaitMs. The last try comes after
// the wait is over, so that a holder that let go while this thread was
// kept from running is not taken for one that still holds it.
bool OpenClipboardWaiting(HWND window)
{
  const DWORD start = GetTickCount();
  for (;;) {
    // Decided before the try, so a refusal at 995 ms is followed by one more try after the sleep.
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    const bool last = GetTickCount() - start >= kWqbClipboardWaitMs;
    if (OpenClipboard(window)) return true;
    if (last) return false;
    Sleep(10);
  }
}

// The clipboard's Unicode text; false when there is none or the clipboard
// is held open (waited for when wait is set), which *busy then tells.
bool ClipboardText(HWND window, Qz_WString& text, bool wait, bool* busy = nullptr)
{
  if (!(wait ? OpenClipboardWaiting(window) : OpenClipboard(window))) {
    // Only ever set to true, so the caller must start it at false.
    if (busy) *busy = true;
    return false;
  }
  bool ok = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = (const wchar_t*)GlobalLock(h)) {
      // The search for the end stops at the block's size, as the text may lack a terminator. A
      // 14-byte block holding "before" gives max 7 and n 6.
      size_t max = GlobalSize(h) / sizeof(wchar_t);
      size_t n = 0;
      while (n < max && p[n]) ++n;
      text.Set(p, (int)n);
      GlobalUnlock(h);
      ok = true;
    }
  }
  // The handle belongs to the clipboard, so the text is copied before this and the block is not
  // freed.
  CloseClipboard();
  return ok;
}

}  // namespace

bool ClipboardHasText(HWND window)
{
  Qz_WString text;
  // Tries once without waiting, so a clipboard held elsewhere gives false at once, just as one
  // without text does.
  return ClipboardText(window, text, false);
}

namespace {

// The text as a block for the clipboard; null when there is no memory for it.
HGLOBAL TextBlock(const Qz_WString& text)
{
  // Room for the terminator is included: "copied" takes (6 + 1) * 2 = 14 bytes.
  const size_t bytes = (text.GetLength() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  memcpy(p, text.GetString() ? text.GetString() : L"", bytes);
  GlobalUnlock(block);
  return block;
}

}  // namespace

WqbClipboardCopy PutTextOnClipboard(HWND window, const Qz_WString& text)
{
  // The block is made first: a copy without memory for it leaves what the
  // clipboard holds as it is.
  HGLOBAL block = TextBlock(text);
  if (!block) return WQB_COPY_NOT_TAKEN;
  if (!OpenClipboardWaiting(window)) {
    // The clipboard never received the block, so it is still ours to free.
    GlobalFree(block);
    return WQB_COPY_CLIPBOARD_BUSY;
  }
  EmptyClipboard();
  const bool taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  // After a successful SetClipboardData the system owns the block and it must not be freed; after
  // a refusal it is still ours.
  if (!taken) GlobalFree(block);
  return taken ? WQB_COPY_DONE : WQB_COPY_NOT_TAKEN;
}

int PasteDatasetFromClipboard(HWND window, Qz_Dataset& ds)
{
  Qz_WString text;
  bool busy = false;
  // On either failure the dataset is left untouched.
  if (!ClipboardText(window, text, true, &busy)) return busy ? kWqbClipboardBusy : -1;
  return ds.LoadDataXml(text.GetString());
}

namespace {

int FileDialog(bool save, HWND owner, Qz_WString& path, const wchar_t* description, const wchar_t* extension,
               int allFiles)
{
  Qz_WString filter = FileDialogFilter(description, extension, allFiles);
  // The dialog wants zero-separated strings, so each bar becomes a zero; the + 1 takes the
  // string's own terminator along.
  std::vector<wchar_t> filterChars(filter.GetString(), filter.GetString() + filter.GetLength() + 1);
  for (wchar_t& c : filterChars)
    if (c == L'|') c = 0;
  // Zero-filled, and the copy below stops one short of the end, so a name of 1040 characters or
  // more is cut but stays terminated.
  std::vector<wchar_t> file(MAX_PATH * 4, 0);
  wcsncpy(file.data(), path.GetString(), file.size() - 1);  // the name offered first
  // Emptied only after the name was copied, so a cancelled or failed dialog leaves it empty.
  path.Empty();
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filterChars.data();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = (DWORD)file.size();
  ofn.lpstrDefExt = extension;
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_EXPLORER;
  BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (ok) path = file.data();
  return ok ? 1 : 0;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM)
{
  if (message == BFFM_INITIALIZED) {
    wchar_t cwd[MAX_PATH] = {0};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    // TRUE says that the selection is given as a path string, not as an item list.
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, (LPARAM)cwd);
  } else if (message == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {0};
    if (SHGetPathFromIDListW((PCIDLIST_ABSOLUTE)lParam, path))
      SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, (LPARAM)path);
  }
  return 0;
}

}  // namespace

int OpenFileDialog(HWND owner, Qz_WString& path, const wchar_t* description, const wchar_t* extension, int allFiles)
{
  return FileDialog(false, owner, path, description, extension, allFiles);
}

int SaveFileDialog(HWND owner, Qz_WString& path, const wchar_t* description, const wchar_t* extension, int allFiles)
{
  return FileDialog(true, owner, path, description, extension, allFiles);
}

void BrowseForFolder(HWND owner, Qz_WString& folder)
{
  wchar_t saved[MAX_PATH] = {0};
  GetCurrentDirectoryW(MAX_PATH, saved);
  if (!folder.IsEmpty()) SetCurrentDirectoryW(folder);
  BROWSEINFOW bi = {};
  bi.hwndOwner = owner;
  bi.lpszTitle = L"Select Foler";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_STATUSTEXT;
  bi.lpfn = BrowseCallback;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
  // Restored before the early return below, so that a cancel keeps the current directory too.
  SetCurrentDirectoryW(saved);
  folder.Empty();
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {0};
  // An item without a file system path leaves folder empty, as a cancel does.
  if (SHGetPathFromIDListW(chosen, path)) folder = path;
  // The shell allocated the item list and leaves freeing it to the caller.
  CoTaskMemFree(chosen);
}
