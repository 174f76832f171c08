/*
 * Builds the text of a service function (declaration, head, whole body) in the form its
 * programming type asks for, and answers questions about column types from one table.
 * GetFunctionBody starts from GetFunctionHead and adds the default code, the return line and the
 * end. Type names are compared with case, and one that is not recognised gets the C++ form.
 */
#include <winsock2.h>
#include <windows.h>

#include "WqbSnippets.h"

#include "ServiceModel.h"

namespace {

struct ColumnType {
  const wchar_t* name;
  int size;
  int code;
};

// The code is not the position: LONG is entry 6 but has code 11. Callers that go by index must not
// pass it as a code.
const ColumnType kColumnTypes[] = {{L"STRING", 255, 1}, {L"INT", 10, 2},    {L"DECIMAL", 10, 4},
                                   {L"DATE", 8, 8},     {L"BLOB", 0, 9},    {L"URL", 255, 10},
                                   {L"LONG", 0, 11},    {L"CHAR", 255, 12}};

bool Is(const wchar_t* a, const wchar_t* b) { return lstrcmpW(a ? a : L"", b) == 0; }

}  // namespace

void GetMemberDeclaration(const wchar_t* prgmType, const ServiceFunction& f, Qz_WString& out)
{
  out.Empty();
  if (Is(prgmType, L"ASP") || Is(prgmType, L"JSP"))
    out.Format(L"%s", f.id.GetString());
  else if (f.IsReserved())
    out.Format(L"\tvirtual %s %s;\n", f.returntype.GetString(), f.id.GetString());
  else
    out.Format(L"\t%s %s;\n", f.returntype.GetString(), f.id.GetString());
  // Takes out the "(null)" that formatting can leave for a null text.
  out.Replace(L"(null)", L"");
}

void GetFunctionHead(const wchar_t* prgmType, const wchar_t* className, const ServiceFunction& f, Qz_WString& out,
                     int typed, int newline)
{
  out.Empty();
  const wchar_t* nl = newline ? L"\n" : L"";
  // typed 0 goes before the type, so even a JSP function gets the script form then.
  if (!typed || Is(prgmType, L"Script"))
    out.Format(L"function %s%s", f.id.GetString(), nl);
  else if (Is(prgmType, L"ASP"))
    out.Format(L"sub %s%s", f.id.GetString(), nl);
  else if (Is(prgmType, L"JSP"))
    out.Format(L"void %s%s", f.id.GetString(), nl);
  else
    out.Format(L"%s %s::%s%s", f.returntype.GetString(), className ? className : L"", f.id.GetString(), nl);
  out.Replace(L"(null)", L"");
}

void GetFunctionBody(const wchar_t* prgmType, const ServiceFunction& f, const wchar_t* className, Qz_WString& out,
                     int typed)
{
  bool asp = Is(prgmType, L"ASP");
  GetFunctionHead(prgmType, className, f, out, typed, 1);
  if (!asp) out += L"{\n\n";
  if (!f.defaultcode.IsEmpty()) {
    out += f.defaultcode;
    const wchar_t todo[] = L"\t// TODO: Add your source code here\n\n";
    if (!f.codestartpos.IsEmpty()) {
      out.Replace(f.codestartpos, todo);
    } else {
      out += L"\n";
      out += todo;
    }
  }
  if (!f.defaultreturncode.IsEmpty()) {
    Qz_WString ret;
    ret.Format(L"\treturn(%s);\n", f.defaultreturncode.GetString());
    out += ret;
  }
  out += asp ? L"end sub\n\n" : L"}\n\n";
}

void GetColumnTypeCode(const wchar_t* typeName, int& code)
{
  code = 1;
  for (const ColumnType& t : kColumnTypes) {
    if (lstrcmpiW(t.name, typeName ? typeName : L"") == 0) {
      code = t.code;
      return;
    }
  }
}

int ColumnTypeCount() { return int(sizeof(kColumnTypes) / sizeof(kColumnTypes[0])); }
const wchar_t* ColumnTypeName(int i) { return i >= 0 && i < ColumnTypeCount() ? kColumnTypes[i].name : L""; }
int ColumnTypeDefaultSize(int i) { return i >= 0 && i < ColumnTypeCount() ? kColumnTypes[i].size : 0; }

unsigned GetColumnTextFormat(int typeCode)
{
  const unsigned base = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  // 2 is INT and 4 is DECIMAL in kColumnTypes.
  return (typeCode == 2 || typeCode == 4) ? (base | DT_RIGHT) : (base | DT_LEFT);
}

void ResetColumnInfoLayout(Qz_Dataset& ds)
{
  ds.ClearAll();
  ds.AddColumn(L"name", 1, 255);
  ds.AddColumn(L"type", 1, 255);
  ds.AddColumn(L"size", 1, 255);
  ds.AddColumn(L"comment", 1, 1024);
}
