// Pieces of service source by programming type (member declarations,
// function heads and default bodies) and the dataset column types.
#pragma once
#include <qz/QzDataset.h>

class ServiceFunction;

void GetMemberDeclaration(const wchar_t* prgmType, const ServiceFunction& f, Qz_WString& out);
// typed 0 gives the script form "function id".
void GetFunctionHead(const wchar_t* prgmType, const wchar_t* className, const ServiceFunction& f, Qz_WString& out,
                     int typed, int newline);
void GetFunctionBody(const wchar_t* prgmType, const ServiceFunction& f, const wchar_t* className, Qz_WString& out,
                     int typed);

// The type code of a column type name (1 STRING for an unknown name).
void GetColumnTypeCode(const wchar_t* typeName, int& code);
int ColumnTypeCount();
const wchar_t* ColumnTypeName(int i);
int ColumnTypeDefaultSize(int i);
// Grid cell text format of a column type code: numbers right-aligned.
unsigned GetColumnTextFormat(int typeCode);
// Empties the dataset and gives it the column-information layout.
void ResetColumnInfoLayout(Qz_Dataset& ds);
