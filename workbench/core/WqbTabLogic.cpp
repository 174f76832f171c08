/*
 * Works out editor hints from parsed source text and moves a dataset page between its model and
 * plain row vectors. Hints start at UserFunctions, which parses the source into names and
 * prototypes; the tip, the member list and the prototype list each pick from its result. For a
 * page, LoadDatasetRows fills the rows, RefuseDatasetCell and NamesToPaste judge edits by the
 * names already held, and SaveDatasetRows rebuilds the dataset. Nothing is kept between calls, so
 * the caller holds the rows.
 */
#include "WqbTabLogic.h"

#include <qz/QzScriptLib.h>

#include "WqbSnippets.h"

int IsCommentStyle(int style) { return style == 1 || style == 2 || style == 3 || style == 15; }

int LookupVariableType(const ServiceModel* model, const wchar_t* word, Qz_WString& type) {
  if (!model || !word) return 0;
  for (const auto& v : model->variables)
    if (v->id == word) {
      type = v->type;
      return 1;
    }
  return 0;
}

namespace {

struct UserFunction {
  Qz_WString name, prototype;
};

// Parses the whole text anew on each call. The script is local, so names and prototypes go out as
// strings of their own, not as pointers into its function list.
std::vector<UserFunction> UserFunctions(const wchar_t* sourceText) {
  std::vector<UserFunction> out;
  if (!sourceText || !*sourceText) return out;
  Qz_Script script;
  script.Parse(sourceText);
  const Qz_ScriptFuncList& list = script.GetFuncList();
  for (int i = 0; i < list.Count(); ++i) {
    const Qz_ScriptFunc* f = list.GetItem(i);
    if (!f) continue;
    Qz_WString params;
    for (int p = 0; p < f->params.Count(); ++p) {
      // The comma goes before every parameter but the first: a and b give "f(a,b)", no parameters
      // give "f()".
      if (p) params += L",";
      params += f->params.GetItemNN(p);
    }
    Qz_WString prototype;
    prototype.Format(L"%s(%s)", f->name.GetString(), params.GetString());
    out.push_back({f->name, prototype});
  }
  return out;
}

}  // namespace

std::vector<Qz_WString> UserFunctionPrototypes(const wchar_t* sourceText) {
  std::vector<Qz_WString> out;
  for (const UserFunction& f : UserFunctions(sourceText)) out.push_back(f.prototype);
  return out;
}

Qz_WString ParameterTipText(const ServiceModel* /*model*/, const wchar_t* sourceText, const wchar_t* qualifier,
                            const wchar_t* name) {
  if (!qualifier || !*qualifier || !name || !*name) return Qz_WString();
  // The member object list holds no objects: a typed qualifier finds no
  // method there, so the source's own functions answer.
  for (const UserFunction& f : UserFunctions(sourceText))
    if (f.name.CompareNoCase(name) == 0) return f.prototype;
  return Qz_WString();
}

Qz_WString MemberListText(const ServiceModel* model, const wchar_t* sourceText, const wchar_t* name) {
  Qz_WString type, list;
  // The variable's name must match exactly, its type in any case.
  if (!LookupVariableType(model, name, type) || type.CompareNoCase(L"qzapi") != 0) return list;
  for (const UserFunction& f : UserFunctions(sourceText)) list += f.name + L" ";
  return list;
}

Qz_WString WithoutBlanks(const wchar_t* text) {
  Qz_WString out;
  for (const wchar_t* p = text ? text : L""; *p; ++p)
    if (*p != L' ') out += *p;
  return out;
}

namespace {

Qz_WString CellText(const Qz_Dataset& ds, int row, int col) {
  Qz_Variant v;
  if (ds.GetColumn(row, col, v) != 0) return Qz_WString();
  return v.ToString();
}

}  // namespace

void LoadDatasetRows(const ServiceDataset& ds, std::vector<ConstantRow>& constants, std::vector<ColumnRow>& columns) {
  constants.clear();
  columns.clear();
  for (int i = 0; i < ds.constants.Count(); ++i) {
    // Comments pair with constants by index; where the comment list is shorter, the constant gets
    // an empty one.
    Qz_WString comment = (size_t)i < ds.constantComments.size() ? ds.constantComments[i] : Qz_WString();
    constants.push_back({ds.constants.Id(i), ds.constants.GetSafeItem(i).ToString(), comment});
  }
  for (int r = 0; r < ds.table.GetRowCount(); ++r)
    columns.push_back({CellText(ds.table, r, kColInfoName), CellText(ds.table, r, kColInfoType),
                       CellText(ds.table, r, kColInfoSize), CellText(ds.table, r, kColInfoComment)});
}

void SaveDatasetRows(ServiceDataset& ds, const std::vector<ConstantRow>& constants,
                     const std::vector<ColumnRow>& columns) {
  ds.constants.RemoveAll();
  ds.constantComments.clear();
  for (const ConstantRow& c : constants) {
    Qz_WString name = WithoutBlanks(c.name);
    // Skipping before both additions keeps constants and constantComments at the same index, which
    // LoadDatasetRows relies on.
    if (name.IsEmpty()) continue;
    ds.constants.AddStr(name, c.value);
    ds.constantComments.push_back(c.comment);
  }
  ResetColumnInfoLayout(ds.table);
  ds.table.SetId(ds.id);
  for (const ColumnRow& c : columns) {
    Qz_WString name = WithoutBlanks(c.name);
    if (name.IsEmpty()) continue;
    int r = ds.table.AppendRow();
    ds.table.SetColumn(r, kColInfoName, name);
    ds.table.SetColumn(r, kColInfoType, c.type);
    ds.table.SetColumn(r, kColInfoSize, c.size);
    ds.table.SetColumn(r, kColInfoComment, c.comment);
  }
}

int RefuseDatasetCell(int column, const wchar_t* text, const std::vector<Qz_WString>& otherNames) {
  Qz_WString bare = WithoutBlanks(text);
  switch (column) {
    case kCellName:
      if (bare.IsEmpty()) return 1;
      // The name is compared as typed and without blanks, because saving strips them: with "ab" in
      // another row, "a b" is refused too.
      for (const Qz_WString& n : otherNames)
        if (n.CompareNoCase(text ? text : L"") == 0 || n.CompareNoCase(bare) == 0) return 1;
      return 0;
    case kCellType: return bare.IsEmpty() ? 1 : 0;
    // The test for empty comes first, so a null text is refused before the number test, which sees
    // the text as typed.
    case kCellLength: return bare.IsEmpty() || !Qz_WString(text).IsNumber() ? 1 : 0;
  }
  return 0;
}

std::vector<Qz_WString> NamesToPaste(const std::vector<Qz_WString>& present, const std::vector<Qz_WString>& pasted) {
  std::vector<Qz_WString> out;
  auto held = [](const std::vector<Qz_WString>& list, const Qz_WString& name) {
    for (const Qz_WString& n : list)
      if (n.CompareNoCase(name) == 0) return true;
    return false;
  };
  // Checking out as well drops repeats within the pasted names: "A", "a", "B" pasted where "b" is
  // present gives just "A".
  for (const Qz_WString& name : pasted)
    if (!name.IsEmpty() && !held(present, name) && !held(out, name)) out.push_back(name);
  return out;
}
