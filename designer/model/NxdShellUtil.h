// Utilities the designer's parts share: buffer compression, the image item
// block, the code page that can hold a character, the check of names typed
// by the user, the settings read from a cabinet's ".inf" file, the update
// information download and moving a child window.
#pragma once
#include <mfclayer.h>
#include <qz/QzBaseLib.h>
#include <qz/QzConfig.h>

#include <string>
#include <vector>

class Qz_File;
class Qz_ImageItemList;
class Qz_VariableList;
class Qz_DatasetList;
class Qz_Component;

// Whether a file (not a folder) is there, even when another program holds it.
BOOL NxdFileExists(LPCWSTR path);

// The caption of the designer's message boxes: the application's name, else
// "Nxd320".
LPCWSTR NxdAppTitle();

// The byte-order mark the bytes start with: 0 none, 1 UTF-8, 2 UTF-16 LE,
// 3 UTF-16 BE; and the code page of a mark (65001, 1200, 1201; 0 for none).
enum { kBomNone = 0, kBomUtf8 = 1, kBomUtf16Le = 2, kBomUtf16Be = 3 };
int NxdByteOrderMark(const void* data, size_t length);
UINT NxdByteOrderMarkCodePage(int mark);

// The text of file bytes: a byte-order mark (UTF-8, UTF-16 LE or BE)
// decides and is skipped, else the bytes are in code page cp.
Qz_WString DecodeTextBytes(const Qz_Buffer& bytes, UINT cp);

// Rewrites a file held open for reading and writing with new bytes. A write
// or cut that fails puts the old bytes back; a file whose old bytes cannot
// be read whole is not touched. 1 written, 0 not (the system's error kept).
int NxdRewriteHeldFile(Qz_File& file, const void* data, int len);
// Replaces a file held open for reading and writing with new bytes, never
// leaving it half-written: the bytes go to a temporary file of the same
// folder, flushed to the disk, which then takes the file's place; the hold
// is given back for that moment and taken again (mode receives what
// Qz_File::Open answered for it: 0 held for writing again, 1 read only
// because another designer took it meanwhile, -1 not open). A failure
// leaves the old bytes and the temporary file removed. 1 written, 0 not
// (the system's error kept).
int NxdReplaceHeldFile(Qz_File& file, const void* data, int len, int* mode = nullptr);

// A dialog's place on the screen kept under a name in the designer's
// settings (HKCU "...\Nxd320U\Settings\<name>", value "Placement").
// Restoring moves the window there (its size stays) when the place is on
// a monitor; FALSE when nothing was kept.
void NxdSaveWindowPlacement(HWND window, LPCWSTR name);
BOOL NxdRestoreWindowPlacement(HWND window, LPCWSTR name);

// dest = src compressed at the level (1 or 2), or a copy of src when that fails.
void CompressBuffer(const Qz_Buffer& src, Qz_Buffer& dest, int level);
// The image block of the list (compressed at level 2 when asked); 0 without a list.
int SaveImageItems(const Qz_ImageItemList* images, Qz_Buffer& dest, int compress);
// A code page that can represent the character, preferring the ANSI code
// page; -1 when the system's code-page service is missing or fails.
int GetCharCodePage(wchar_t ch);

// Name check switches.
enum {
  kNameNoDigitFirst = 0x1,
  kNameNoSpecial = 0x2,
  kNameNoDoubleByte = 0x4,
  kNameMessageBox = 0x8,  // else the messages go to the output pane
  kNameQuiet = 0x10,      // no message at all
};
// 1 when the text passes; codePage 0 takes the current project's (the
// designer's default without one).
int ValidateNameText(LPCWSTR text, UINT codePage, LPCWSTR label, UINT checks);

// The check of a stored column id that the saves and the explorer make: one
// that begins with a digit "0" to "9" cannot be a column name.
BOOL NxdIsInvalidColumnId(LPCWSTR id);
// The one message about such a column; name is the column as the caller
// names it (its dataset and id).
CString NxdInvalidColumnText(LPCWSTR name);

// The sections of the cabinet's ".inf" file; empty when anything fails.
// The entry is extracted into a private temporary folder under its bare
// file name (folder parts stripped; "..", drives and empty names refused),
// read and removed with the folder.
Qz_Config ReadCabInfFile(LPCWSTR cabinetPath);

// Fetches the update information file at url and reads it as the
// platform's XML stream of variables and datasets; TRUE when both worked.
// A server that has not answered within timeoutMs counts as a failure.
constexpr DWORD kUpdateInfoTimeoutMs = 30000;
BOOL DownloadUpdateInfo(LPCWSTR url, Qz_VariableList* vars, Qz_DatasetList* datasets,
                        DWORD timeoutMs = kUpdateInfoTimeoutMs);

// Whether the clipboard holds data of the format (opened for owner).
BOOL NxdClipboardHolds(HWND owner, UINT format);

// The text of a window; empty for none.
CString NxdWindowText(HWND window);

// Moves the child's left and top edges by (dx, dy) in the parent's client
// coordinates; without edgesOnly the right and bottom edges move too.
void OffsetChildWindow(HWND parent, HWND child, int dx, int dy, BOOL edgesOnly);

// The deploy profile is usable: "Nxd_Deploy.xml" of the program folder can
// be read, parses and holds a "UrlList" element with at least one child. The
// answer is kept until the file's time or size changes, so the idle updates
// read the file only when it changed.
class NxdDeployProfileCheck {
 public:
  BOOL HasProfiles(LPCWSTR path);

 private:
  CString m_path;
  FILETIME m_time = {};
  LONGLONG m_size = -1;
  BOOL m_known = FALSE, m_answer = FALSE;
};

// A component and, inside containers, everything it holds take their fonts
// again (after the project's styles or fonts changed).
void NxdChangeFonts(Qz_Component* component);
