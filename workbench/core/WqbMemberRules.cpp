/*
 * Decides whether what was typed for a function, variable or dataset may enter the service model,
 * and converts variable types and dataset io texts between their stored and shown forms. Each
 * refusal check tests the syntax first and looks the name up in the model last, so the first
 * problem found decides the number. The model is only read; arg is written just before a number
 * whose message quotes a name and is otherwise left as the caller passed it.
 */
#include "WqbMemberRules.h"

#include <qzwqinfo/WQFile.h>

#include "WqbHelpers.h"

namespace {

int IsName(const wchar_t* text, int extended) {
  return qz_ValidationSpecialChar(Qz_WString(text ? text : L""), L"", 0, 0, extended);
}

}  // namespace

int FunctionHasReturnType(const SERVER_INFO* entry) { return entry && entry->remote && entry->PrgmType != L"Script"; }

int RefuseFunctionInput(const ServiceModel& model, const SERVER_INFO* entry, int mode, const wchar_t* declaration,
                        const wchar_t* returnType, int originalIndex, Qz_WString& arg) {
  Qz_WString decl(declaration ? declaration : L""), ret(returnType ? returnType : L"");
  if (!IsName(decl, 1) || decl.IsEmpty()) return 519;
  // Show mode still needs a valid declaration, but skips the return type and the duplicate search.
  if (mode == 2) return 0;
  if (entry && entry->remote && entry->PrgmType == L"C++") {
    if (ret.IsEmpty()) return 537;
    if (!IsName(ret, 1)) {
      arg = ret;
      return 538;
    }
  }
  int found = FindModelFunctionIndex(model, decl);
  // An edited function finds itself, so in mode 1 a hit at originalIndex is no duplicate: with
  // originalIndex 3, finding 3 passes and finding 1 gives 516. Variables and datasets follow the
  // same rule.
  if ((mode == 0 && found >= 0) || (mode == 1 && found >= 0 && found != originalIndex)) {
    arg = decl;
    return 516;
  }
  return 0;
}

Qz_WString StoredVariableType(const wchar_t* typed) {
  Qz_WString t(typed ? typed : L"");
  return t.CompareNoCase(L"SQL") == 0 ? Qz_WString(L"Sql") : t;
}

Qz_WString ShownVariableType(const wchar_t* stored) {
  Qz_WString t(stored ? stored : L"");
  return t == L"Sql" ? Qz_WString(L"SQL") : t;
}

std::vector<const wchar_t*> OfferedVariableTypes(int script, int sap) {
  if (!script) return {L"Qz_String", L"SQL", L"int", L"long", L"double", L"float", L"short", L"bool", L"char"};
  return {sap ? L"Query" : L"SQL", L"String", L"INT", L"DECIMAL", L"CHAR", L"URL"};
}

int RefuseVariableInput(const ServiceModel& model, int mode, const wchar_t* type, const wchar_t* name,
                        int originalIndex, Qz_WString& arg) {
  if (mode == 2) return 0;
  Qz_WString id(name ? name : L"");
  if (StoredVariableType(type).IsEmpty()) return 536;
  if (id.IsEmpty() || !IsName(id, 0)) return 514;
  int found = FindModelVariableIndex(model, id);
  if ((mode == 0 && found >= 0) || (mode == 1 && found >= 0 && found != originalIndex)) {
    arg = id;
    return 518;
  }
  return 0;
}

int RefuseDatasetInput(const ServiceModel& model, int mode, const wchar_t* name, int originalIndex, Qz_WString& arg) {
  if (mode == 2) return 0;
  Qz_WString id(name ? name : L"");
  if (id.IsEmpty() || !IsName(id, 0)) return 515;
  int found = FindModelDatasetIndex(model, id);
  if ((mode == 0 && found >= 0) || (mode == 1 && found >= 0 && found != originalIndex)) {
    arg = id;
    return 517;
  }
  return 0;
}

// Null, empty and unknown texts fall to 2, together with NORMAL and TABLE.
int DatasetIoRadio(const wchar_t* io) {
  Qz_WString t(io ? io : L"");
  if (t.CompareNoCase(L"OUTPUT") == 0 || t.CompareNoCase(L"LIST") == 0) return 1;
  if (t.CompareNoCase(L"INPUT") == 0) return 0;
  return 2;
}

const wchar_t* DatasetIoText(int radio, int sap) {
  if (radio == 1) return sap ? L"LIST" : L"OUTPUT";
  if (radio == 0) return L"INPUT";
  return sap ? L"TABLE" : L"NORMAL";
}

int IsSapEntry(const SERVER_INFO* entry) {
  return entry && (entry->DbType.CompareNoCase(L"SAP-BW") == 0 || entry->DbType.CompareNoCase(L"SAP-R3") == 0);
}
