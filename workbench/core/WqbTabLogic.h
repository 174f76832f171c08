// The logic of a service window's tabs without windows: the parameter tips
// and member lists of the source tab (from the source's own functions and
// the service's variables), and the working rows of a dataset page with the
// cell edits a page refuses.
#pragma once
#include <vector>

#include "ServiceModel.h"

// The comment styles of the C-like lexer: no tips inside them.
int IsCommentStyle(int style);
// The first variable of the service whose name is word (case-sensitive):
// 1 with its type name, else 0.
int LookupVariableType(const ServiceModel* model, const wchar_t* word, Qz_WString& type);
// "name(a,b)" of every function of the source, in parse order.
std::vector<Qz_WString> UserFunctionPrototypes(const wchar_t* sourceText);
// The tip for "(" typed after qualifier and name: the prototype of the
// source's function of that name (any case); empty with no qualifier or
// no such function.
Qz_WString ParameterTipText(const ServiceModel* model, const wchar_t* sourceText, const wchar_t* qualifier,
                            const wchar_t* name);
// The list for "." typed after name: for a variable of type "qzapi" the
// source's function names, each followed by a blank; else empty.
Qz_WString MemberListText(const ServiceModel* model, const wchar_t* sourceText, const wchar_t* name);

// The text with every blank removed.
Qz_WString WithoutBlanks(const wchar_t* text);

struct ConstantRow {
  Qz_WString name, value, comment;
};
struct ColumnRow {
  Qz_WString name, type, size, comment;
};
void LoadDatasetRows(const ServiceDataset& ds, std::vector<ConstantRow>& constants, std::vector<ColumnRow>& columns);
// Writes the rows back: names without blanks, rows without a name dropped.
void SaveDatasetRows(ServiceDataset& ds, const std::vector<ConstantRow>& constants,
                     const std::vector<ColumnRow>& columns);
// The grid columns of a page (the row-header column is 0).
enum DatasetCellColumn { kCellName = 1, kCellType = 2, kCellLength = 3 };
// 1 when the edit of a cell is refused: a name empty without blanks or held
// by another row in any case (otherNames: the other rows' names), an empty
// type, a length that is empty or not a number.
int RefuseDatasetCell(int column, const wchar_t* text, const std::vector<Qz_WString>& otherNames);
// The names of rows to paste that no row holds yet (any case), each once.
std::vector<Qz_WString> NamesToPaste(const std::vector<Qz_WString>& present, const std::vector<Qz_WString>& pasted);
