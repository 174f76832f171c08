/*
 * Moves variables between three forms: the Start XML's elements, the editor's rows and the
 * runtime's two lists. ReadRows merges elements that share an Id into one row; WriteSection and
 * ApplyToRuntime each rebuild their target from the rows and pass over rows without an id. Neither
 * checks for repeated ids, so FindDuplicate is the means to detect them beforehand.
 */
#include "NxdGlobalVarEdit.h"

#include <qz/QzProject.h>
#include <qz/QzVariant.h>
#include <qz/QzXml.h>

namespace {

Qz_DOMElement* ConnectGroupOf(const Qz_XmlDOM* doc) { return doc ? doc->FindTagRecurs(L"ConnectGroup") : nullptr; }

CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return CString(e->GetAttrStr(name).GetString()); }

}  // namespace

std::vector<NxdGlobalVarRow> NxdGlobalVarEdit::ReadRows(const Qz_XmlDOM* startXml) {
  std::vector<NxdGlobalVarRow> rows;
  Qz_DOMElement* connect = ConnectGroupOf(startXml);
  Qz_DOMElement* variables = connect ? connect->GetChildElement(L"Variables") : nullptr;
  if (!variables) return rows;
  // Id -> Type, a repeated Id keeping its place and taking the later type
  Qz_VariableList types;
  for (int i = 0; i < variables->GetChildElementCount(); ++i) {
    const Qz_DOMElement* var = variables->GetChildElement(i);
    types.AddStr(var->GetAttrStr(L"Id").GetString(), var->GetAttrStr(L"Type").GetString());
  }
  // Elements A/Global/1, B/Global/5 and A/Share/2 (Id/Type/Value) give two rows: A with type Share
  // and value 1, then B. The type comes from the merged list, the value and comment from the first
  // element found here.
  for (int i = 0; i < types.GetCount(); ++i) {
    CString id = types.Id(i).GetString();
    for (int k = 0; k < variables->GetChildElementCount(); ++k) {
      const Qz_DOMElement* var = variables->GetChildElement(k);
      if (Attr(var, L"Id") != id) continue;
      NxdGlobalVarRow row;
      row.id = id;
      row.type = types.GetSafeItem(i).ToString().GetString();
      row.value = Attr(var, L"Value");
      row.comment = Attr(var, L"Comment");
      rows.push_back(row);
      break;
    }
  }
  return rows;
}

CString NxdGlobalVarEdit::DefaultName(const std::vector<CString>& ids, LPCWSTR stem) {
  // With the stem "Var" and the ids "Var0" and "VAR1", 0 and 1 are taken and "Var2" is returned.
  // The loop ends because the ids are finite in number.
  for (int n = 0;; ++n) {
    CString name;
    name.Format(L"%s%d", stem, n);
    BOOL used = FALSE;
    for (const CString& id : ids) used = used || id.CompareNoCase(name) == 0;
    if (!used) return name;
  }
}

BOOL NxdGlobalVarEdit::FindDuplicate(const std::vector<CString>& ids, int* row, int* other) {
  for (size_t i = 0; i < ids.size(); ++i) {
    // Rows without an id are never written, so several empty ones do not clash.
    if (ids[i].IsEmpty()) continue;
    // The ids "a", "", "b", "A" give row 0 and other 3. Since i is the first row with a partner,
    // the partner found lies after it.
    for (size_t k = 0; k < ids.size(); ++k) {
      if (k == i || ids[k].CompareNoCase(ids[i]) != 0) continue;
      if (row) *row = (int)i;
      if (other) *other = (int)k;
      return TRUE;
    }
  }
  return FALSE;
}

int NxdGlobalVarEdit::WriteSection(Qz_DOMElement* connectGroup, const std::vector<NxdGlobalVarRow>& rows) {
  if (!connectGroup) return 0;
  Qz_DOMElement* variables = connectGroup->GetChildElement(L"Variables");
  if (variables)
    variables->ClearChildList();
  else
    variables = connectGroup->AddChildElement(QZ_NODE_ELEMENT, L"Variables");
  if (!variables) return 0;
  variables->SetType(QZ_NODE_ELEMENT);
  for (const NxdGlobalVarRow& row : rows) {
    if (row.id.IsEmpty()) continue;
    Qz_DOMElement* var = variables->AddChildElement(QZ_NODE_EMPTY, L"Var");
    // The former children are already gone here, so after this 0 the section holds just the rows
    // added so far.
    if (!var) return 0;
    var->AddAttrStr(L"Id", row.id);
    var->AddAttrStr(L"Type", row.type);
    var->AddAttrStr(L"Value", row.value);
    var->AddAttrStr(L"Comment", row.comment);
  }
  return 1;
}

void NxdGlobalVarEdit::ApplyToRuntime(Qz_PlatformGlobal* global, const std::vector<NxdGlobalVarRow>& rows) {
  if (!global) return;
  // Both lists are emptied before filling, so that a variable whose type changed does not stay
  // behind in its former list.
  global->GetGlobalVarList()->Delete(0, global->GetGlobalVarList()->GetCount());
  global->GetShareVarList()->Delete(0, global->GetShareVarList()->GetCount());
  // The last argument is 0 for shared and 1 for global; a type other than "Share", an empty one
  // included, makes a global variable.
  for (const NxdGlobalVarRow& row : rows)
    if (!row.id.IsEmpty()) global->AddVariable(row.id, row.value, row.type.CompareNoCase(L"Share") == 0 ? 0 : 1);
}
