// The helpers on windows: datasets in and out of the platform grid, the
// focused grid, the clipboard, and the file and folder dialogs.
#pragma once
#include <qz/QzGridWnd.h>
#include <qz/QzDataset.h>

// One column of width 100 per normal column (in the dataset's display
// order), then one per constant column on a light yellow background; one
// row per dataset row; binary cells as ANSI text.
void FillGridFromDataset(QzGridWnd& grid, const Qz_Dataset& ds);
// Empties the dataset, then one text column (255) per grid column named by
// its header and one row per grid row.
void ReadGridToDataset(const QzGridWnd& grid, Qz_Dataset& ds);
// The focused window when a main window exists and it is a grid's cell
// window; else null.
HWND GetFocusedScrollItem(HWND mainWindow);

// The clipboard holds Unicode text that can be locked.
bool ClipboardHasText(HWND window);
// What became of a copy to the clipboard.
enum WqbClipboardCopy { WQB_COPY_DONE, WQB_COPY_CLIPBOARD_BUSY, WQB_COPY_NOT_TAKEN };
// Empties the clipboard for the window and puts the text on it as Unicode
// text. A clipboard that another program holds open is tried again for up to
// kWqbClipboardWaitMs, as a copy waits for a clipboard viewer reading what was
// just copied; still held after that (a last try comes once the wait is
// over), nothing is copied and the clipboard keeps what it held.
const DWORD kWqbClipboardWaitMs = 1000;
WqbClipboardCopy PutTextOnClipboard(HWND window, const Qz_WString& text);
// Loads the clipboard's Unicode text into the dataset as dataset XML; the
// result of the load, -1 when the clipboard holds no text, or
// kWqbClipboardBusy when another program still holds it open after the
// copy's wait.
const int kWqbClipboardBusy = -2;
int PasteDatasetFromClipboard(HWND window, Qz_Dataset& ds);

// The open and save dialogs: path is offered first (its folder and name),
// then the chosen path, or empty; the dialog's result (1 for OK). The filter
// is FileDialogFilter's.
int OpenFileDialog(HWND owner, Qz_WString& path, const wchar_t* description, const wchar_t* extension, int allFiles);
int SaveFileDialog(HWND owner, Qz_WString& path, const wchar_t* description, const wchar_t* extension, int allFiles);
// The folder browser, starting at folder (or the current directory); the
// chosen folder, or empty when cancelled. The current directory is kept.
void BrowseForFolder(HWND owner, Qz_WString& folder);
