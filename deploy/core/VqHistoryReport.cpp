// The upload history's list and report.
#include "VqHistoryReport.h"

#include <qz/QzFile.h>
#include <qz/QzXml.h>

namespace {

bool IsTag(const Qz_DOMElement* e, LPCWSTR tag) { return e && _wcsicmp(e->GetTag().GetString(), tag) == 0; }

CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return e ? CString(e->GetAttrStr(name).GetString()) : CString(); }

// Every column is text of size 255, and each id doubles as the heading cell VqWriteDataset puts in
// row 0, so changing an id changes the sheet.
void AddTextColumns(Qz_Dataset& data, std::initializer_list<LPCWSTR> ids) {
  for (LPCWSTR id : ids) data.AddColumn(id, QZ_COL_STRING, 255);
}

NxdCellFont ReportFont(int bold) {
  NxdCellFont f;
  f.face = L"\uad74\ub9bc\uccb4";  // 굴림체
  f.size = 9;
  f.bold = bold;
  return f;
}

// The && chain stops at the first negative result. The cell is selected first because the font,
// width and value calls name no cell themselves. Widths below 10 are raised to 10.
int WriteCell(INxdWorkbook& book, int row, int column, const CString& text, const NxdCellFont& font, int width) {
  return book.SelectCell(row, column) >= 0 && book.SetFont(0, font) >= 0 &&
         book.SetColumnWidth(width > 10 ? width : 10) >= 0 && book.SetValue(text) >= 0;
}

}  // namespace

// Each row keeps a bare pointer to its Upload element in the store's tree, so the rows must not be
// used once those elements are gone.
void VqListHistory(UploadHistoryStore& store, std::vector<VqHistoryRow>& rows, int& itemTotal) {
  rows.clear();
  itemTotal = 0;
  Qz_DOMElement* root = store.FindRoot();
  for (int p = 0; root && p < root->GetChildElementCount(); ++p) {
    Qz_DOMElement* project = root->GetChildElement(p);
    if (!IsTag(project, L"Project")) continue;
    const size_t at = rows.size();
    // Counts all child elements of the project, whatever their tag, so the total can exceed the
    // number of rows.
    itemTotal += project->GetChildElementCount();
    for (int u = 0; u < project->GetChildElementCount(); ++u) {
      Qz_DOMElement* upload = project->GetChildElement(u);
      if (!IsTag(upload, L"Upload")) continue;
      VqHistoryRow row;
      row.project = Attr(project, L"name");
      row.server = Attr(upload, L"serverId");
      row.date = Attr(upload, L"date");
      row.comment = Attr(upload, L"comment");
      row.upload = upload;
      // Inserting at the project's fixed start reverses its uploads while the projects keep their
      // order: with at = 2, uploads A, B, C end up as C, B, A in rows 2 to 4.
      rows.insert(rows.begin() + at, row);  // newest first
    }
  }
}

// The id and columns are set before the file is read, so a null, unreadable or malformed profile
// file still leaves a dataset with columns and no added rows.
void VqBuildServerDataset(LPCWSTR profileFile, Qz_Dataset& servers) {
  servers.SetId(L"FTP Server List");
  AddTextColumns(servers, {L"Profile", L"Host", L"Port", L"Set Direcroty"});
  Qz_Buffer bytes;
  Qz_XmlDOM doc;
  if (!profileFile || Qz_File::ReadFile(profileFile, bytes) < 0 || !doc.LoadXML(bytes)) return;
  const Qz_DOMElement* list = doc.FindTagRecurs(L"UrlList");
  for (int i = 0; list && i < list->GetChildElementCount(); ++i) {
    const Qz_DOMElement* item = list->GetChildElement(i);
    if (!IsTag(item, L"item")) continue;
    const int row = servers.AppendRow();
    servers.SetColumn(row, 0, Attr(item, L"Profile"));
    servers.SetColumn(row, 1, Attr(item, L"Host"));
    servers.SetColumn(row, 2, Attr(item, L"Port"));
    servers.SetColumn(row, 3, Attr(item, L"Set_Dir"));
  }
}

// Gives one row per File element; an upload without any adds nothing, so its comment does not
// appear either. The comment stands on the upload's first file row only.
void VqBuildHistoryDataset(const std::vector<VqHistoryRow>& rows, Qz_Dataset& history) {
  history.SetId(L"Deploy History List");
  AddTextColumns(history, {L"Project", L"FTP", L"Update Date", L"File", L"Original Path", L"Relative Path", L"Comment"});
  for (const VqHistoryRow& r : rows) {
    CString comment = r.comment;
    comment.Replace(L"\r\n", L"\n");
    bool first = true;
    for (int i = 0; r.upload && i < r.upload->GetChildElementCount(); ++i) {
      const Qz_DOMElement* file = r.upload->GetChildElement(i);
      if (!IsTag(file, L"File")) continue;
      const int row = history.AppendRow();
      const CString cells[] = {r.project, r.server, r.date, Attr(file, L"name"), Attr(file, L"originalpath"),
                               Attr(file, L"relativepath"), first ? comment : CString()};
      // The 7 must match both the cells array and the column list above, in the same order.
      for (int c = 0; c < 7; ++c) history.SetColumn(row, c, cells[c]);
      first = false;
    }
  }
}

int VqWriteDataset(const Qz_Dataset& data, INxdWorkbook& book, BOOL newSheet) {
  const NxdCellFont header = ReportFont(1), cell = ReportFont(0);
  if ((newSheet ? book.AddSheet(data) : book.SetSheetName(data)) < 0) return 0;
  std::vector<int> widths;
  for (int c = 0; c < data.GetColCount(); ++c) {
    const CString id = data.GetColInfo(c)->GetId().GetString();
    widths.push_back(id.GetLength());
    if (!WriteCell(book, 0, c, id, header, widths[c])) return 0;
  }
  for (int r = 0; r < data.GetRowCount(); ++r)
    for (int c = 0; c < data.GetColCount(); ++c) {
      Qz_Variant value;
      data.GetColumn(r, c, value);
      const CString text = value.ToString().GetString();
      if (text.IsEmpty()) continue;
      // The width only grows, because WriteCell sets it again with each cell: after a text of 25
      // characters, one of 12 still passes 25.
      if (text.GetLength() > widths[c]) widths[c] = text.GetLength();
      if (!WriteCell(book, r + 1, c, text, cell, widths[c])) return 0;
    }
  return 1;
}

int VqWriteHistoryReport(INxdWorkbook& book, Qz_Dataset& history, Qz_Dataset& servers) {
  if (book.Start(1) < 0) return 0;
  int done = 1;
  const bool hasHistory = history.GetRowCount() > 0;
  if (hasHistory) done = VqWriteDataset(history, book, FALSE);
  // Servers get a sheet of their own only after a history sheet; without history they take over
  // the first one.
  if (done && servers.GetRowCount() > 0) done = VqWriteDataset(servers, book, hasHistory);
  if (done) done = book.Show(1) >= 0;
  // Reached after a failed write too, but not when Start fails.
  book.Detach();
  return done;
}
