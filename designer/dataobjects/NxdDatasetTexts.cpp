// The texts of the dataset editor's grids.
#include "NxdDatasetTexts.h"

#include <qz/QzDataset.h>
#include <qz/QzVariant.h>

#include <algorithm>
#include <cwchar>

namespace {

const wchar_t* const kColumnHeaders[kColCellCount] = {L"ID",  L"BindCol",  L"Type",    L"Size",
                                                      L"Sum", L"Sum-Text", L"MapValue"};
const wchar_t* const kConstHeaders[kConstCellCount] = {L"ID", L"Type", L"Value"};

struct TypeChoice {
  const wchar_t* name;
  int number;
};
// The position in this table is the choice index that the count, name and number functions below
// share, so a name and its number must stay in one entry.
const TypeChoice kColumnTypes[] = {{L"STRING", QZ_COL_STRING}, {L"INT", QZ_COL_INT},
                                   {L"DECIMAL", QZ_COL_DECIMAL}, {L"DATE", QZ_COL_DATE},
                                   {L"BLOB", QZ_COL_BLOB},       {L"URL", QZ_COL_URL},
                                   {L"LONGTEXT", QZ_COL_LONG},   {L"CHAR", QZ_COL_CHAR},
                                   {L"CURRENCY", QZ_COL_CURRENCY}};
const TypeChoice kConstTypes[] = {{L"STRING", QZ_VT_STRING},
                                  {L"INTEGER", QZ_VT_INT},
                                  {L"DECIMAL", QZ_VT_DOUBLE},
                                  {L"DATE", QZ_VT_DATE},
                                  {L"BLOB", QZ_VT_BINARY}};

struct SumChoice {
  const wchar_t* name;
  int code;
};
// Plain codes occupy the high four bits only, which the mask in NxdSumText relies on. The empty
// last name is the choice for no summary.
const SumChoice kPlainSums[] = {{L"Count", 0x10}, {L"Sum", 0x20}, {L"Max", 0x30}, {L"Min", 0x40},
                                {L"Avg", 0x50},   {L"Text", 0x60}, {L"", 0}};
const SumChoice kGroupSums[] = {{L"Default", 0}, {L"Count", 0x10}, {L"CountNN", 0x80}, {L"Sum", 0x20},
                                {L"Max", 0x30},  {L"Min", 0x40},   {L"Avg", 0x50},     {L"Text", 0x60}};

template <class T, int N>
int Count(const T (&)[N]) {
  return N;
}

}  // namespace

const wchar_t* NxdColumnHeader(int cell) { return cell >= 0 && cell < kColCellCount ? kColumnHeaders[cell] : L""; }
const wchar_t* NxdConstHeader(int cell) { return cell >= 0 && cell < kConstCellCount ? kConstHeaders[cell] : L""; }

int NxdColumnTypeCount() { return Count(kColumnTypes); }
const wchar_t* NxdColumnTypeName(int i) { return i >= 0 && i < Count(kColumnTypes) ? kColumnTypes[i].name : L""; }
int NxdColumnTypeNumber(int i) { return i >= 0 && i < Count(kColumnTypes) ? kColumnTypes[i].number : 0; }

// GetTypeStr may answer LONG, which is not among the choices in kColumnTypes; it is turned into
// LONGTEXT so that the cell text matches one.
Qz_WString NxdColumnTypeText(int number) {
  Qz_WString name(Qz_ColList::GetTypeStr(number));
  if (name.CompareNoCase(L"LONG") == 0) return Qz_WString(L"LONGTEXT");
  return name;
}

int NxdColumnTypeFromText(const wchar_t* text) { return Qz_ColList::GetTypeNo(text ? text : L""); }

int NxdSumChoiceCount(int group) { return group ? Count(kGroupSums) : Count(kPlainSums); }
const wchar_t* NxdSumChoice(int group, int i) {
  if (i < 0 || i >= NxdSumChoiceCount(group)) return L"";
  return group ? kGroupSums[i].name : kPlainSums[i].name;
}

// Turns a summary cell's text into its code, ignoring case and outer blanks. Empty or unknown text
// gives 0, and so does CountNN for a plain dataset, whose list lacks it.
int NxdSumCode(const wchar_t* text, int group) {
  Qz_WString t(text ? text : L"");
  t.Trim();
  if (t.IsEmpty()) return 0;
  // Only the first four characters count, so Text followed by anything else still gives 0x60.
  if (t.GetLength() >= 4 && t.Left(4).CompareNoCase(L"Text") == 0) return 0x60;
  const SumChoice* list = group ? kGroupSums : kPlainSums;
  const int n = NxdSumChoiceCount(group);
  for (int i = 0; i < n; ++i)
    if (*list[i].name && t.CompareNoCase(list[i].name) == 0) return list[i].code;
  return 0;
}

Qz_WString NxdSumText(int code, int group) {
  const SumChoice* list = group ? kGroupSums : kPlainSums;
  // A plain code may carry low bits that are not part of the choice: 0x23 becomes 0x20 and shows
  // Sum. A group code must match whole, so 0x23 gives an empty text, while 0 gives Default.
  const int wanted = group ? code : (code & 0xF0);
  if (!group && wanted == 0) return Qz_WString();
  for (int i = 0; i < NxdSumChoiceCount(group); ++i)
    if (list[i].code == wanted) return Qz_WString(list[i].name);
  return Qz_WString();
}

int NxdConstTypeCount() { return Count(kConstTypes); }
const wchar_t* NxdConstTypeName(int i) { return i >= 0 && i < Count(kConstTypes) ? kConstTypes[i].name : L""; }
int NxdConstTypeValueType(int i) { return i >= 0 && i < Count(kConstTypes) ? kConstTypes[i].number : 0; }

Qz_WString NxdDecimalText(const wchar_t* text, LCID lcid) {
  Qz_WString t(text ? text : L"");
  if (!QzChkLCID(lcid) || t.Find(L',') < 0) return t;
  // The points must go before the comma is replaced, or the new decimal point would be removed as
  // well: 1.234,56 becomes 1234.56. Text without a comma returned above, so 1.234 keeps its point.
  t.Remove(L'.');
  t.Replace(L',', L'.');
  return t;
}

namespace {

// Moves the caller's pointer past the digits it counts, so the number check reads on from there.
int CountDigits(const wchar_t*& p) {
  int n = 0;
  while (*p >= L'0' && *p <= L'9') ++p, ++n;
  return n;
}

}  // namespace

// Accepts an optional sign, digits with or without grouping, and an optional decimal part; empty
// text passes. With a comma as decimal sign, 1.234,56 counts 1, then 3, then 2 digits and reaches
// the end, so it gives 1.
int NxdIsLocaleNumber(const wchar_t* text, LCID lcid) {
  Qz_WString t(text ? text : L"");
  t.Trim();
  if (t.IsEmpty()) return 1;
  const wchar_t point = QzChkLCID(lcid) ? L',' : L'.';
  const wchar_t group = point == L',' ? L'.' : L',';
  const wchar_t* p = t.GetString();
  if (*p == L'-' || *p == L'+') ++p;
  int digits = CountDigits(p);
  if (*p == group) {
    // Once a group sign is used, one to three digits must precede it: 1234.567 is refused where
    // the point groups.
    if (digits < 1 || digits > 3) return 0;
    while (*p == group) {
      ++p;
      if (CountDigits(p) != 3) return 0;
      digits += 3;
    }
  }
  if (*p == point) {
    ++p;
    digits += CountDigits(p);
  }
  // Requiring a digit refuses a lone sign or decimal sign, though ,5 and 5, both pass in a comma
  // locale. Leftover characters, as in 12a, refuse the text.
  return digits > 0 && *p == 0;
}

Qz_WString NxdRetypedDecimalText(const wchar_t* text, LCID lcid) {
  Qz_WString t(text ? text : L"");
  const int commas = (int)std::count(t.GetString(), t.GetString() + t.GetLength(), L',');
  // Only an unambiguous decimal comma is changed: 3,5 becomes 3.5, while 1.234,5 and 1,2,3 stay as
  // typed.
  if (QzChkLCID(lcid) && commas == 1 && t.Find(L'.') < 0) t.Replace(L',', L'.');
  return t;
}

Qz_WString NxdBlockText(const wchar_t* block, size_t bytes) {
  if (!block) return Qz_WString();
  // The block need not end in a null: reading stops at the first null or at the block's size, and
  // an odd last byte is ignored.
  return Qz_WString(block, (int)wcsnlen(block, bytes / sizeof(wchar_t)));
}
