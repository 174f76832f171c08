// The remote list's texts and order.
#include "VqRemoteList.h"

// Makes the texts of the remote list and compares its rows. The texts depend only on the values
// passed in, and the type column is sorted by the same text that it shows. Here 1234567 bytes
// round up to 1206 KB, and a comma goes in where the digits left are a multiple of three: "1,206
// KB".
CString VqFormatSizeKB(LONGLONG bytes) {
  const LONGLONG kb = bytes <= 1024 ? 1 : (bytes + 1023) / 1024;
  CString digits;
  digits.Format(L"%I64d", kb);
  CString grouped;
  for (int i = 0; i < digits.GetLength(); ++i) {
    if (i && (digits.GetLength() - i) % 3 == 0) grouped += L',';
    grouped += digits[i];
  }
  return grouped + L" KB";
}

CString VqFormatListDate(DATE time) {
  SYSTEMTIME t = {};
  if (time == 0 || !::VariantTimeToSystemTime(time, &t)) return CString();
  CString s;
  // Hours 0 and 12 both leave 0 and are shown as 12; 13 becomes 1. The am or pm comes from the
  // full hour.
  const int hour = t.wHour % 12;
  s.Format(L"%0.2d-%0.2d-%0.2d %d:%0.2d%s", t.wMonth, t.wDay, t.wYear % 100, hour ? hour : 12, t.wMinute,
           t.wHour < 12 ? L"am" : L"pm");
  return s;
}

CString VqRemoteTypeName(const Qz_FtpListRecord& r) {
  if (r.directory) return L"Folder";
  const int dot = r.name.ReverseFind(L'.');
  if (dot < 0) return L"File";
  CString ext = r.name.Mid(dot + 1);
  ext.MakeUpper();
  return ext + L" File";
}

int VqCompareRemoteEntries(const Qz_FtpListRecord& a, const Qz_FtpListRecord& b, int column, BOOL ascending) {
  const int sign = ascending ? 1 : -1;
  if (a.name == L"..") return -1;
  if (b.name == L"..") return 1;
  const bool folderA = a.directory != 0, folderB = b.directory != 0;
  switch (column) {
    case 0:
      if (folderA != folderB) return folderA ? -1 : 1;
      return sign * a.name.CompareNoCase(b.name);
    case 1:
      // Unlike the name and type columns, the folder rule is multiplied by sign here, so folders
      // move to the end when descending.
      if (folderA != folderB) return (folderA ? -1 : 1) * sign;
      return sign * (a.size < b.size ? -1 : a.size > b.size ? 1 : 0);
    case 2:
      if (folderA != folderB) return folderA ? -1 : 1;
      return sign * VqRemoteTypeName(a).CompareNoCase(VqRemoteTypeName(b));
    default:
      return sign * (a.modified < b.modified ? -1 : a.modified > b.modified ? 1 : 0);
  }
}

CString VqRemoteInfoLine(LONGLONG bytes, DATE modified) {
  // Unlike VqFormatSizeKB, an empty file counts as 0 KB here; 1 byte still gives 1.
  const LONGLONG kb = bytes <= 0 ? 0 : (bytes + 1023) / 1024;
  CString text;
  text.Format(L"Time modified : %s, File size : %I64dKB (%I64dbytes)", (LPCWSTR)VqFormatListDate(modified), kb, bytes);
  text.Remove(L'\n');
  return text;
}
