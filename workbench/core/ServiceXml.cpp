/*
 * Turns a ServiceModel into the "class2" XML and back, and also reads the older "class" layout.
 * WriteServiceXml rejects repeated column names, then builds the DOM member by member and saves it
 * as text. ReadServiceXml parses a text, looks for the "class2" root and, without one, hands the
 * same text to ReadOldServiceXml. Both readers append to the model's lists and never clear them,
 * so a model that is read into twice must be emptied in between. Quote tokens and escaped comment
 * delimiters are turned back while reading.
 */
#include "ServiceXml.h"

#include <qz/QzXml.h>
#include <qzwqinfo/WQConfig.h>

#include "WqbMessages.h"
#include "WqbSnippets.h"

namespace {

// Stands for a double quote in stored texts. Only the readers handle it; the writer here puts
// quotes into the DOM as they are.
const wchar_t kQuoteToken[] = L"~~__D_Q__~~";

Qz_WString Unquote(const Qz_WString& text)
{
  Qz_WString t = text;
  t.Replace(kQuoteToken, L"\"");
  return t;
}

// Leaves the attribute out for an empty value, so reading back gives the reader's default instead:
// an empty reserved of a dataset returns as "NO", that of a function as "YES".
void SetAttrIfAny(Qz_DOMElement* e, const wchar_t* name, const Qz_WString& value)
{
  if (!value.IsEmpty()) e->AddAttrStr(name, value);
}

// A missing attribute leaves the field as it was, which keeps the default set by the member's
// initializer; an attribute that is present but empty overwrites it.
void TakeAttr(const Qz_DOMElement* e, const wchar_t* name, Qz_WString& field)
{
  Qz_NamedStr* a = const_cast<Qz_DOMElement*>(e)->GetAttrItem(name);
  if (a) field = a->value;
}

// The default stands in only for a missing attribute; one that is present and empty answers the
// empty text.
Qz_WString AttrOr(const Qz_DOMElement* e, const wchar_t* name, const wchar_t* def)
{
  Qz_NamedStr* a = const_cast<Qz_DOMElement*>(e)->GetAttrItem(name);
  return a ? a->value : Qz_WString(def);
}

Qz_WString CellText(const Qz_Dataset& ds, int row, int col)
{
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  return v.ToString();
}

Qz_WString Charset(int codePage)
{
  Qz_WString name = qz_findcharset((UINT)codePage);
  // The XML declaration gets the registered spelling of this charset, with an underscore.
  if (name.CompareNoCase(L"shift-jis") == 0) name = L"Shift_JIS";
  return name;
}

// A column name of the table that another row repeats.
bool DuplicateColumn(const Qz_Dataset& table, Qz_WString& name)
{
  // Compares each row with the rows below it and stops at the first repeat. Two rows with empty
  // names count as a repeat too, and name is then empty.
  for (int r = 0; r < table.GetRowCount(); ++r)
    for (int o = r + 1; o < table.GetRowCount(); ++o)
      if (CellText(table, r, kColInfoName) == CellText(table, o, kColInfoName)) {
        name = CellText(table, r, kColInfoName);
        return true;
      }
  return false;
}

void WriteDataset(Qz_DOMElement* root, const ServiceDataset& ds)
{
  Qz_DOMElement* e = root->AddChildElement(QZ_NODE_ELEMENT, L"dataset");
  e->AddAttrStr(L"id", ds.id);
  SetAttrIfAny(e, L"io", ds.io);
  SetAttrIfAny(e, L"reserved", ds.reserved);
  SetAttrIfAny(e, L"comment", ds.comment);
  for (int i = 0; i < ds.constants.Count(); ++i) {
    Qz_DOMElement* c = e->AddChildElement(QZ_NODE_ELEMENT, L"column");
    c->AddAttrStr(L"id", ds.constants.Id(i));
    c->AddAttrStr(L"type", L"STRING");
    // The comments are matched to the constants by position and the list may be shorter, so the
    // index is checked first.
    if (i < (int)ds.constantComments.size()) SetAttrIfAny(c, L"comment", ds.constantComments[i]);
    c->SetText(ds.constants.GetSafeItem(i).ToString());
  }
  // In a normal dataset a table row describes one column, so rows become colinfo elements and no
  // data records are written.
  for (int r = 0; r < ds.table.GetRowCount(); ++r) {
    Qz_DOMElement* c = e->AddChildElement(QZ_NODE_ELEMENT, L"colinfo");
    c->AddAttrStr(L"id", CellText(ds.table, r, kColInfoName));
    c->AddAttrStr(L"type", CellText(ds.table, r, kColInfoType));
    c->AddAttrStr(L"size", CellText(ds.table, r, kColInfoSize));
    SetAttrIfAny(c, L"comment", CellText(ds.table, r, kColInfoComment));
  }
}

void WriteQueryDataset(Qz_DOMElement* root, const ServiceDataset& ds)
{
  // A query dataset without rows or without an id is left out whole, so its column layout is not
  // stored either.
  if (ds.table.GetRowCount() == 0 || ds.id.IsEmpty()) return;
  Qz_DOMElement* e = root->AddChildElement(QZ_NODE_ELEMENT, L"dataset");
  e->AddAttrStr(L"id", ds.id);
  SetAttrIfAny(e, L"io", ds.io);
  SetAttrIfAny(e, L"reserved", ds.reserved);
  const Qz_Dataset& t = ds.table;
  for (int c = 0; c < t.GetNormalColCount(); ++c) {
    Qz_DOMElement* ci = e->AddChildElement(QZ_NODE_ELEMENT, L"colinfo");
    ci->AddAttrStr(L"id", t.GetColID(c));
    // Type and size are fixed texts, whatever the table's column says; ReadDataset takes only the
    // id from them.
    ci->AddAttrStr(L"type", L"STRING");
    ci->AddAttrStr(L"size", L"255");
  }
  for (int r = 0; r < t.GetRowCount(); ++r) {
    Qz_DOMElement* rec = e->AddChildElement(QZ_NODE_ELEMENT, L"record");
    // A cell is written for every column, empty ones included, so that a cell's position in the
    // record equals its column index. CellColumn relies on this when the tag differs from the
    // column's name.
    for (int c = 0; c < t.GetNormalColCount(); ++c)
      rec->AddChildElement(QZ_NODE_ELEMENT, t.GetColID(c))->SetText(CellText(t, r, c));
  }
}

void WriteFunction(Qz_DOMElement* parent, const ServiceFunction& f)
{
  Qz_DOMElement* e = parent->AddChildElement(QZ_NODE_ELEMENT, L"function");
  e->AddAttrStr(L"id", f.id);
  // Default code is a child element and not an attribute because an XML parser turns raw line
  // breaks inside attribute values into blanks.
  if (!f.defaultcode.IsEmpty()) e->AddChildElement(QZ_NODE_ELEMENT, L"defaultcode")->SetText(f.defaultcode);
  SetAttrIfAny(e, L"needs", f.needs);
  SetAttrIfAny(e, L"visible", f.visible);
  SetAttrIfAny(e, L"returntype", f.returntype);
  SetAttrIfAny(e, L"defaultreturncode", f.defaultreturncode);
  SetAttrIfAny(e, L"codestartpos", f.codestartpos);
  SetAttrIfAny(e, L"reserved", f.reserved);
  SetAttrIfAny(e, L"system", f.system);
  SetAttrIfAny(e, L"state", f.state);
}

// The tag the writer makes of a column name: the name itself, or the name
// with each character a tag cannot hold turned into "_".
bool TagOfColumn(const Qz_WString& tag, const Qz_WString& name)
{
  // Tag "A_B" fits the name "A B", and also "A_B" or "AXB", since "_" may stand for any character.
  // A fit is therefore only a possible match, which CellColumn weighs together with the position.
  if (tag.GetLength() != name.GetLength()) return false;
  for (int i = 0; i < tag.GetLength(); ++i)
    if (tag.GetAt(i) != name.GetAt(i) && tag.GetAt(i) != L'_') return false;
  return true;
}

// The column of the cell at position k of a record, -1 for none. Cells are
// written in column order under the column's name, which the writer may
// have changed into a tag: a tag that could be column k's name is that
// column, another column's name is that one, and a tag that names no column
// takes the column of its position.
int CellColumn(const Qz_Dataset& table, const Qz_WString& tag, int k)
{
  int count = table.GetNormalColCount();
  // The position is tried before the name. With columns "A B" and "A_B" both cells carry the tag
  // "A_B"; a lookup by name alone would put both into the second column, while here k = 0 gives 0
  // and k = 1 gives 1.
  if (k < count && TagOfColumn(tag, table.GetColID(k))) return k;
  int named = table.GetColIndex(tag);
  if (named >= 0) return named;
  // A cell beyond the last column that also names none gets -1, and the caller drops it.
  return k < count ? k : -1;
}

// The text of an element ("" for none).
Qz_WString TextOf(const Qz_DOMElement* e) { return e ? e->GetText() : Qz_WString(); }

void ReadDataset(ServiceModel& model, const Qz_DOMElement* e)
{
  std::unique_ptr<ServiceDataset> ds(new ServiceDataset);
  TakeAttr(e, L"id", ds->id);
  TakeAttr(e, L"io", ds->io);
  ds->reserved = AttrOr(e, L"reserved", L"NO");
  TakeAttr(e, L"comment", ds->comment);
  // Must follow the reading of io, because it decides what colinfo means below: a row of the
  // column-info table in a normal dataset, a real column of the table in a query dataset.
  bool query = ds->IsQuery();
  if (!query) ResetColumnInfoLayout(ds->table);
  ds->table.SetId(ds->id);
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildElement(i);
    const Qz_WString& tag = c->GetTag();
    if (!query && tag.CompareNoCase(L"column") == 0) {
      ds->constants.AddStr(AttrOr(c, L"id", L""), c->GetText());
      ds->constantComments.push_back(AttrOr(c, L"comment", L""));
    } else if (!query && tag.CompareNoCase(L"colinfo") == 0) {
      int r = ds->table.AppendRow();
      // The order is that of ColumnInfoColumn, since k serves as the column index. Changing one
      // without the other would put values into the wrong column.
      const wchar_t* names[] = {L"id", L"type", L"size", L"comment"};
      for (int k = 0; k < 4; ++k)
        if (Qz_NamedStr* a = const_cast<Qz_DOMElement*>(c)->GetAttrItem(names[k])) ds->table.SetColumn(r, k, a->value);
    } else if (query && tag.CompareNoCase(L"colinfo") == 0) {
      // Columns have to exist before the records that fill them: CellColumn only sees those added
      // so far, so colinfo elements must precede the record elements.
      ds->table.AddColumn(AttrOr(c, L"id", L""), 1, 255);
    } else if (query && tag.CompareNoCase(L"record") == 0) {
      int r = ds->table.AppendRow();
      for (int k = 0; k < c->GetChildElementCount(); ++k) {
        const Qz_DOMElement* cell = c->GetChildElement(k);
        int col = CellColumn(ds->table, cell->GetTag(), k);
        if (col >= 0) ds->table.SetColumn(r, col, cell->GetText());
      }
    }
  }
  (query ? model.queryDatasets : model.datasets).push_back(std::move(ds));
}

void ReadVariables(ServiceModel& model, const Qz_DOMElement* e)
{
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildElement(i);
    if (c->GetTag().CompareNoCase(L"var") != 0) continue;
    std::unique_ptr<ServiceVariable> v(new ServiceVariable);
    TakeAttr(c, L"id", v->id);
    TakeAttr(c, L"type", v->type);
    v->reserved = AttrOr(c, L"reserved", L"NO");
    // Both spellings become "Sql", the one that the writer and the source generator compare with.
    if (v->type == L"Sql" || v->type == L"Qz_SqlStmt") {
      v->type = L"Sql";
      // Unescaping runs whether or not the writer escaped this value; a value without escaped
      // delimiters passes unchanged. That also covers a stored C++ text, whose XML
      // SplitServiceSource has already unescaped as a whole.
      v->value = UnescapeCommentDelimiters(Unquote(c->GetText()));
    } else if (v->type.CompareNoCase(L"query") == 0) {
      // The type is brought to one spelling, and the value stays empty whatever text the element
      // holds.
      v->type = L"Query";
    } else {
      v->value = c->GetText();
    }
    model.variables.push_back(std::move(v));
  }
}

void ReadFunctions(ServiceModel& model, const Qz_DOMElement* e)
{
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildElement(i);
    if (c->GetTag().CompareNoCase(L"function") != 0) continue;
    std::unique_ptr<ServiceFunction> f(new ServiceFunction);
    TakeAttr(c, L"id", f->id);
    TakeAttr(c, L"needs", f->needs);
    TakeAttr(c, L"visible", f->visible);
    TakeAttr(c, L"returntype", f->returntype);
    TakeAttr(c, L"defaultreturncode", f->defaultreturncode);
    TakeAttr(c, L"codestartpos", f->codestartpos);
    TakeAttr(c, L"system", f->system);
    // A function without this attribute counts as reserved, unlike datasets and variables, whose
    // default is "NO".
    f->reserved = AttrOr(c, L"reserved", L"YES");
    f->state = AttrOr(c, L"state", L"RES_NOT_FUNC");
    if (const Qz_DOMElement* code = c->GetChildElement(L"defaultcode")) f->defaultcode = Unquote(code->GetText());
    // The stored state is overruled because the source generator writes this function itself;
    // RescanSource applies the same rule.
    if (f->id.CompareNoCase(L"InitIOData()") == 0) f->state = L"RES_IMP_FUNC";
    model.functions.push_back(std::move(f));
  }
}

Qz_DOMElement* FindRoot(Qz_XmlDOM& dom, const wchar_t* tag)
{
  const Qz_DOMElemList& root = dom.GetRootList();
  for (int i = 0; i < root.Count(); ++i) {
    Qz_DOMElement* e = root.GetItem(i);
    // Processing instructions are passed over, and the first root element with the tag is taken;
    // null tells the caller that the layout is a different one.
    if (e && e->GetType() != QZ_NODE_PI && e->GetTag() == tag) return e;
  }
  return nullptr;
}

Qz_WString ChildText(const Qz_DOMElement* e, const wchar_t* tag) { return TextOf(e->GetChildElement(tag)); }

// In the old layout the properties are child elements instead of attributes, and constants and
// column descriptions are told apart by the tags column and columninfo.
void ReadOldDataset(ServiceModel& model, const Qz_DOMElement* e)
{
  std::unique_ptr<ServiceDataset> ds(new ServiceDataset);
  // Clears the "NO" of the initializer, so a dataset without a reserved element keeps an empty
  // value.
  ds->reserved.Empty();
  ResetColumnInfoLayout(ds->table);
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildElement(i);
    const Qz_WString& tag = c->GetTag();
    if (tag == L"name") ds->id = c->GetText();
    else if (tag == L"io") ds->io = c->GetText();
    else if (tag == L"reserved") ds->reserved = c->GetText();
    else if (tag == L"comment") ds->comment = c->GetText();
    else if (tag == L"column") {
      ds->constants.AddStr(AttrOr(c, L"id", L""), c->GetText());
      // This layout gives constants no comment; the empty entry keeps constantComments in step
      // with constants, which are paired by position.
      ds->constantComments.push_back(Qz_WString());
    } else if (tag == L"columninfo") {
      int r = ds->table.AppendRow();
      ds->table.SetColumn(r, kColInfoName, ChildText(c, L"colname"));
      ds->table.SetColumn(r, kColInfoType, ChildText(c, L"coltype"));
      ds->table.SetColumn(r, kColInfoSize, ChildText(c, L"colsize"));
      ds->table.SetColumn(r, kColInfoComment, Unquote(ChildText(c, L"colcomment")));
    }
  }
  model.datasets.push_back(std::move(ds));
}

void ReadOldVariable(ServiceModel& model, const Qz_DOMElement* e)
{
  std::unique_ptr<ServiceVariable> v(new ServiceVariable);
  v->reserved.Empty();
  v->id = ChildText(e, L"name");
  v->type = ChildText(e, L"type");
  if (v->type == L"Qz_SqlStmt") v->type = L"Sql";
  v->value = Unquote(ChildText(e, L"value"));
  v->reserved = ChildText(e, L"reserved");
  model.variables.push_back(std::move(v));
}

void ReadOldFunction(ServiceModel& model, const Qz_DOMElement* e)
{
  std::unique_ptr<ServiceFunction> f(new ServiceFunction);
  // Clears the defaults "YES" and "RES_NOT_FUNC". A function without a reserved element is thus
  // not reserved for IsReserved().
  f->reserved.Empty();
  f->state.Empty();
  Qz_WString name, params;
  struct Field { const wchar_t* tag; Qz_WString* field; };
  // Maps a tag to the member it fills. The pointers lead into the function object, so the table
  // may be used only while f owns it, which holds until the push_back.
  const Field fields[] = {{L"needs", &f->needs}, {L"visible", &f->visible}, {L"returntype", &f->returntype},
                          {L"defaultreturncode", &f->defaultreturncode}, {L"codestartpos", &f->codestartpos},
                          {L"system", &f->system}, {L"reserved", &f->reserved}, {L"state", &f->state}};
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildElement(i);
    const Qz_WString& tag = c->GetTag();
    if (tag == L"name") name = c->GetText();
    else if (tag == L"defaultcode") f->defaultcode = Unquote(c->GetText());
    else if (tag == L"args") {
      for (int k = 0; k < c->GetChildElementCount(); ++k) {
        const Qz_DOMElement* arg = c->GetChildElement(k);
        // The list grows in a separate string so that params is not source and target of the same
        // Format. Arguments int a and int b give "int a", then "int a, int b".
        Qz_WString one;
        if (params.IsEmpty())
          one.Format(L"%s %s", ChildText(arg, L"type").GetString(), ChildText(arg, L"name").GetString());
        else
          one.Format(L"%s, %s %s", params.GetString(), ChildText(arg, L"type").GetString(),
                     ChildText(arg, L"name").GetString());
        params = one;
      }
    } else {
      for (const Field& fd : fields)
        if (tag == fd.tag) *fd.field = c->GetText();
    }
  }
  // Put together after the loop because name and args may come in either order. Run with the two
  // arguments above becomes "Run(int a, int b)"; without arguments it is "Run()", the form the
  // next comparison needs.
  f->id.Format(L"%s(%s)", name.GetString(), params.GetString());
  if (f->id == L"InitIOData()") f->state = L"RES_IMP_FUNC";
  model.functions.push_back(std::move(f));
}

}  // namespace

Qz_WString EscapeCommentDelimiters(const Qz_WString& text)
{
  Qz_WString t = text;
  t.Replace(L"/*", L"/~zolvtern~");
  t.Replace(L"*/", L"~zolvtern~/");
  return t;
}

Qz_WString UnescapeCommentDelimiters(const Qz_WString& text)
{
  Qz_WString t = text;
  t.Replace(L"/~zolvtern~", L"/*");
  t.Replace(L"~zolvtern~/", L"*/");
  return t;
}

// Without an entry or for a local one the XML is the whole stored text, so it must hold the user
// code. For a remote "C++" entry BuildStoredText puts that code behind the XML instead.
int XmlCarriesSource(const SERVER_INFO* entry)
{
  if (!entry || entry->remote == 0) return 1;
  return entry->PrgmType == L"Script" || entry->PrgmType == L"ASP" || entry->PrgmType == L"JSP";
}

int WriteServiceXml(const ServiceModel& model, const Qz_WString& sourceText, const SERVER_INFO* entry, int codePage,
                    Qz_WString& out)
{
  // Checked before anything is built, so a failure leaves out untouched. Query datasets are not
  // checked here.
  for (const auto& ds : model.datasets) {
    Qz_WString dup;
    if (DuplicateColumn(ds->table, dup)) {
      ShowMessageBox(517, dup);
      return -1;
    }
  }
  // For remote entries other than "Script", SQL text may not bring comment delimiters into the
  // XML. Other texts are left alone here; BuildStoredText escapes the XML as a whole where it goes
  // into a comment.
  int escapeSql = entry && entry->remote != 0 && entry->PrgmType != L"Script";
  Qz_XmlDOM dom((UINT)codePage);
  dom.AddDeclaration(L"1.0", Charset(codePage));
  Qz_DOMElement* root = dom.GetRootList().AddElement(QZ_NODE_ELEMENT, L"class2");
  root->AddAttrStr(L"template", model.templateName);
  root->AddAttrStr(L"classname", model.className);
  root->AddAttrStr(L"update", model.update);
  if (!model.description.IsEmpty()) root->AddChildElement(QZ_NODE_ELEMENT, L"svcdesc")->SetText(model.description);
  root->AddChildElement(QZ_NODE_ELEMENT, L"header")->SetText(model.header);
  for (const auto& ds : model.datasets) WriteDataset(root, *ds);
  for (const auto& ds : model.queryDatasets) WriteQueryDataset(root, *ds);
  if (!model.variables.empty()) {
    Qz_DOMElement* vars = root->AddChildElement(QZ_NODE_ELEMENT, L"member_var");
    for (const auto& v : model.variables) {
      Qz_DOMElement* e = vars->AddChildElement(QZ_NODE_ELEMENT, L"var");
      e->AddAttrStr(L"id", v->id);
      e->AddAttrStr(L"type", v->type);
      e->AddAttrStr(L"reserved", v->reserved);
      e->SetText(v->type == L"Sql" && escapeSql ? EscapeCommentDelimiters(v->value) : v->value);
    }
  }
  if (!model.functions.empty()) {
    Qz_DOMElement* funcs = root->AddChildElement(QZ_NODE_ELEMENT, L"member_func");
    for (const auto& f : model.functions) WriteFunction(funcs, *f);
  }
  if (XmlCarriesSource(entry)) root->AddChildElement(QZ_NODE_ELEMENT, L"source")->SetText(sourceText);
  dom.SaveXML(out, 1);
  return 0;
}

// Returns -1 only when the text is empty or does not parse, and the model is still unchanged then.
// hasSource tells an empty source element from a missing one; when it stays 0, sourceText keeps
// what the caller had in it.
int ReadServiceXml(ServiceModel& model, const Qz_WString& text, int codePage, Qz_WString& sourceText, int& hasSource)
{
  hasSource = 0;
  Qz_XmlDOM dom((UINT)codePage);
  if (text.IsEmpty() || !dom.LoadXML(text.GetString(), text.GetLength())) {
    ShowMessageBox(534, nullptr);
    return -1;
  }
  Qz_DOMElement* root = FindRoot(dom, L"class2");
  // The old reader parses the text again with a DOM of its own. It delivers no user code, so
  // hasSource stays 0 on this path.
  if (!root) return ReadOldServiceXml(model, text, codePage);
  TakeAttr(root, L"template", model.templateName);
  TakeAttr(root, L"classname", model.className);
  model.update = AttrOr(root, L"update", L"NO");
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = root->GetChildElement(i);
    const Qz_WString& tag = c->GetTag();
    if (tag.CompareNoCase(L"source") == 0) {
      sourceText = c->GetText();
      hasSource = 1;
    } else if (tag.CompareNoCase(L"svcdesc") == 0) {
      model.description = Unquote(c->GetText());
    } else if (tag.CompareNoCase(L"header") == 0) {
      model.header = c->GetText();
    } else if (tag.CompareNoCase(L"dataset") == 0) {
      ReadDataset(model, c);
    } else if (tag.CompareNoCase(L"member_var") == 0) {
      ReadVariables(model, c);
    } else if (tag.CompareNoCase(L"member_func") == 0) {
      ReadFunctions(model, c);
    }
  }
  return 0;
}

int ReadOldServiceXml(ServiceModel& model, const Qz_WString& text, int codePage)
{
  Qz_XmlDOM dom((UINT)codePage);
  if (!dom.LoadXML(text.GetString(), text.GetLength())) {
    ShowMessageBox(534, nullptr);
    return -1;
  }
  Qz_DOMElement* root = FindRoot(dom, L"class");
  // A text that parses but has neither root is no error: the answer is 0 and the model stays as it
  // was.
  if (!root) return 0;
  for (int i = 0; i < root->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = root->GetChildElement(i);
    const Qz_WString& tag = c->GetTag();
    // Header elements add up, one line each: "a" and "b" append "a\nb\n" to the header. Unlike in
    // "class2", a member_var or member_func element here is a single member and not a list of
    // them.
    if (tag == L"classname") model.className = c->GetText();
    else if (tag == L"template") model.templateName = c->GetText();
    else if (tag == L"svcdesc") model.description = Unquote(c->GetText());
    else if (tag == L"header") model.header += c->GetText() + L"\n";
    else if (tag == L"datasetinfo") ReadOldDataset(model, c);
    else if (tag == L"member_var") ReadOldVariable(model, c);
    else if (tag == L"member_func") ReadOldFunction(model, c);
  }
  return 0;
}
