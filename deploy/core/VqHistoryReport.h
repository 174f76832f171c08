// The upload history as the history dialog lists it and as its report
// writes it into a spreadsheet workbook: one sheet "Deploy History List"
// (a row per file of every listed upload) and one "FTP Server List" (the
// profiles without their logins and passwords).
#pragma once
#include <mfclayer.h>
#include <qz/QzDataset.h>

#include <vector>

#include "NxdWorkbookExport.h"
#include "VqUploadHistory.h"

struct VqHistoryRow {
  CString project, server, date, comment;
  Qz_DOMElement* upload = nullptr;
};

// The uploads of every project, projects in file order, each project's
// uploads newest first; itemTotal counts every child of every project.
void VqListHistory(UploadHistoryStore& store, std::vector<VqHistoryRow>& rows, int& itemTotal);

// "Profile", "Host", "Port", "Set Direcroty" of every profile of the file.
void VqBuildServerDataset(LPCWSTR profileFile, Qz_Dataset& servers);
// "Project", "FTP", "Update Date", "File", "Original Path", "Relative Path",
// "Comment": one row per file; the comment (CR LF as LF) on the upload's
// first file only.
void VqBuildHistoryDataset(const std::vector<VqHistoryRow>& rows, Qz_Dataset& history);

// One dataset into one worksheet: a bold header row of its column names,
// then its rows; empty values skipped; every column as wide as its longest
// text and at least 10 characters. 1 done, 0 at the first failing call.
int VqWriteDataset(const Qz_Dataset& data, INxdWorkbook& book, BOOL newSheet);
// The report: the program started with a new workbook, the history sheet
// and the server sheet (each only with rows), shown when all went well,
// let go in any case. 1 done, 0 not.
int VqWriteHistoryReport(INxdWorkbook& book, Qz_Dataset& history, Qz_Dataset& servers);
