// The text a server answers to LIST, turned into one record per entry. Each
// line is read by itself, so one reply may mix layouts: the UNIX style (with
// or without a "total" line, with or without link count, owner and group,
// owners with a domain, numeric, ISO, day-first and localised dates) with its
// folder variant, the MS-DOS style ("<DIR>", two- and four-digit years, ISO
// dates, 12- and 24-hour times, sizes with thousands separators) and the
// "+" facts. VMS listings and a bracketed layout are recognised and refused.
// A line whose fields cannot all be found exactly is given out as unreadable,
// never as a record with a guessed name or size.
#pragma once
#include <mfclayer.h>
#include <oleauto.h>

#include <vector>

// One entry of a listing.
struct Qz_FtpListRecord {
  CString name;
  CString linkTarget;       // the text after " -> " of a symbolic link
  LONGLONG size = 0;        // bytes; 0 when not given
  CString fullPath;         // listed folder + "/" + name
  int directory = 0;
  int link = 0;
  DATE modified = 0;        // 0 (1899-12-30) when the line gave none
};

enum FtpListResult : unsigned long {
  ListRecordFilled = 0,
  ListLineSkipped = 0x40000001,
  ListRestart = 0x40000000,
  ListLineUnreadable = 0x80000004,
  ListNoParser = 0x80000002,
  ListBadField = 0x80000003,
};

enum FtpListFormat {
  FtpListUnknown = 0,
  FtpListUnix = 3,
  FtpListBracketed = 4,
  FtpListFolder = 5,
  FtpListVms = 6,
  FtpListDos = 7,
  FtpListFacts = 8,
};

// The layout of one line (FtpListUnknown for none).
int ClassifyListLine(const CString& line);
// One line into record: ListRecordFilled, ListLineSkipped (a header such as
// "total 24"), ListLineUnreadable (the fields are not all there or do not
// read), ListNoParser (a layout that is refused) or ListBadField (no layout).
unsigned long ParseListLine(const CString& line, Qz_FtpListRecord& record);
DATE ParseListDate(const CString& text);

// Parses a whole reply of the folder listedFolder, its bytes in codePage,
// into records:
// - 0 when every line was read (or was a header);
// - ListLineUnreadable when some lines could not be read: they are left out
//   of records and, when unreadable is given, handed out there as they came;
// - ListNoParser when a line of a refused layout came (the records read
//   before it stay), ListBadField when no line had a known layout.
// Records without a name, ".", ".." or a name holding "/" or "\" are never
// given out.
unsigned long ParseListing(const char* bytes, size_t length, const CString& listedFolder,
                           std::vector<Qz_FtpListRecord>& records, UINT codePage = CP_ACP,
                           std::vector<CString>* unreadable = nullptr);
