// The text a server answers to LIST, turned into one record per entry. The
// layout is recognised from the lines themselves: the UNIX style (with or
// without a "total" line) and its folder variant, the MS-DOS style with
// "<DIR>" and the "+" facts; VMS listings and a bracketed layout are
// recognised and refused.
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

struct FtpListParserState;
typedef unsigned long (*FtpLineParser)(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record);

struct FtpListParserState {
  FtpLineParser parser = nullptr;
  int format = FtpListUnknown;
  int restarts = 0;
  // Column positions measured on one line and kept for the next lines of
  // the same reply (-1: not measured yet).
  int nameColumn = -1;
  int sizeColumn = -1;
  int sizeWidth = -1;
  int folderColumn = -1;
  int dateColumn = -1;
  int dateWidth = -1;
  void Select(int newFormat);
};

int ClassifyListLine(const CString& line);
unsigned long SelectListParser(FtpListParserState& state, const CString& line);
unsigned long ParseListLine(FtpListParserState& state, const CString& line, Qz_FtpListRecord& record);
DATE ParseListDate(const CString& text);

// Parses a whole reply (bytes in the system's ANSI code page) of the folder
// listedFolder into records: 0 on success, else the failing code (records
// read before a failure stay in the list). Records without a name, ".",
// and ".." are never given out.
unsigned long ParseListing(const char* bytes, size_t length, const CString& listedFolder,
                           std::vector<Qz_FtpListRecord>& records);
