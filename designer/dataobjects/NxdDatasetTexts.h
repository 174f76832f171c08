// The texts of the dataset editor's grids: the column type and summary
// choices with their codes, the constant value types, the clipboard format
// names, and the decimal text of pasted values.
#pragma once

#include <qz/QzBaseLib.h>

// The clipboard formats, in the order a paste looks for them.
#define NXD_CLIP_DATASET L"_Nxd_Copy_Clip_Dataset_"
#define NXD_CLIP_CONST L"_Nxd_Copy_Clip_Const_"
#define NXD_CLIP_COLUMN L"_Nxd_Copy_Clip_Column_"
#define NXD_CLIP_ROW L"_Nxd_Copy_Clip_Row_"

// The column grid's columns.
enum NxdColumnCell {
  kColCellId = 0,
  kColCellBindCol,
  kColCellType,
  kColCellSize,
  kColCellSum,
  kColCellSumText,
  kColCellMapValue,
  kColCellCount
};
// The constant grid's columns.
enum NxdConstCell { kConstCellId = 0, kConstCellType, kConstCellValue, kConstCellCount };

// "ID", "BindCol", "Type", "Size", "Sum", "Sum-Text", "MapValue".
const wchar_t* NxdColumnHeader(int cell);
// "ID", "Type", "Value".
const wchar_t* NxdConstHeader(int cell);

// The "Type" choices of the column grid (STRING ... CURRENCY) and their
// column type numbers.
int NxdColumnTypeCount();
const wchar_t* NxdColumnTypeName(int i);
int NxdColumnTypeNumber(int i);
// The name a column of that type number shows ("LONG" shows "LONGTEXT";
// numbers outside the list show the platform's name).
Qz_WString NxdColumnTypeText(int number);
// The number of a shown type name (the platform's reading of names).
int NxdColumnTypeFromText(const wchar_t* text);

// The "Sum" choices: of an ordinary dataset (group 0) Count, Sum, Max, Min,
// Avg, Text and the empty choice; of a group dataset Default, Count,
// CountNN, Sum, Max, Min, Avg, Text.
int NxdSumChoiceCount(int group);
const wchar_t* NxdSumChoice(int group, int i);
// The summary code of a "Sum" text (0 for empty or unknown; a text that
// begins with "Text" is 0x60; "CountNN" only for a group dataset).
int NxdSumCode(const wchar_t* text, int group);
// The first choice with that code (the code masked with 0xF0 for an
// ordinary dataset); empty when none.
Qz_WString NxdSumText(int code, int group);

// The "Type" choices of the constant grid: STRING, INTEGER, DECIMAL, DATE,
// BLOB (value types 8, 3, 5, 7 and 13).
int NxdConstTypeCount();
const wchar_t* NxdConstTypeName(int i);
int NxdConstTypeValueType(int i);

// The text a pasted or typed value of a DECIMAL or CURRENCY column is
// stored with: under a locale that writes "," as its decimal separator
// (QzChkLCID) the "." grouping marks go and "," becomes "."; under any
// other locale the text stays as it is.
Qz_WString NxdDecimalText(const wchar_t* text, LCID lcid);

// 1 when the text is a number as the locale writes it (sign, digits with
// the locale's grouping mark every three digits, the locale's decimal
// separator) or empty; 0 otherwise.
int NxdIsLocaleNumber(const wchar_t* text, LCID lcid);

// The text a cell keeps when its column is retyped to DECIMAL or CURRENCY:
// under a comma locale a lone "," decimal separator becomes "."; the digits
// are never changed.
Qz_WString NxdRetypedDecimalText(const wchar_t* text, LCID lcid);

// The wide text of a memory block of the given size in bytes (a clipboard
// block): up to its first zero character, or the whole block when it holds
// none; nothing past the block is read.
Qz_WString NxdBlockText(const wchar_t* block, size_t bytes);
