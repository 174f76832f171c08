// The rows of the remote list: their texts and their order. A row is an
// entry of the listed folder, or the ".." row of a sub-folder.
#pragma once
#include <mfclayer.h>

#include "VqFtpListParser.h"

// The size in KB as the list shows it: rounded up, at least 1, with ","
// between groups of three digits ("1,206 KB").
CString VqFormatSizeKB(LONGLONG bytes);
// "%0.2d-%0.2d-%0.2d %d:%0.2d%s": month, day, two-digit year, hour on a
// 12-hour clock (0 as 12), minute, "am"/"pm"; empty for no time.
CString VqFormatListDate(DATE time);
// "Folder", or the extension in capitals + " File", or "File".
CString VqRemoteTypeName(const Qz_FtpListRecord& r);

// The information line of a selected remote entry: "Time modified : %s,
// File size : %sKB (%ldbytes)", the size in KB 0 for an empty file, else
// rounded up; the time empty when there is none.
CString VqRemoteInfoLine(LONGLONG bytes, DATE modified);

// The order of two rows by a column (0 name, 1 size, 2 type, 3 date):
// negative when a goes first. ".." always first and, by name and type,
// folders before files whatever the direction; by size folders first when
// ascending and last when descending; the rest in the direction asked.
int VqCompareRemoteEntries(const Qz_FtpListRecord& a, const Qz_FtpListRecord& b, int column, BOOL ascending);
