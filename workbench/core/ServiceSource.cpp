#include "ServiceSource.h"

#include <qz/QzScriptLib.h>
#include <qzwqinfo/WQConfig.h>
#include <qzwqinfo/WQFile.h>

#include <vector>

#include "ServiceXml.h"
#include "WqbMessages.h"
#include "WqbSnippets.h"

namespace {

const wchar_t kRule[] = L"//=---------------------------------------------------------------------------=\n";

const wchar_t* TypeOf(const SERVER_INFO* entry) { return entry ? entry->PrgmType.GetString() : L""; }
int RemoteOf(const SERVER_INFO* entry) { return entry ? entry->remote : 0; }

Qz_WString NoBlanks(const Qz_WString& text)
{
  Qz_WString t = text;
  t.Remove(L' ');
  t.Remove(L'\r');
  t.Remove(L'\n');
  return t;
}

Qz_WString NoSpaces(const Qz_WString& text)
{
  Qz_WString t = text;
  t.Remove(L' ');
  return t;
}

// The lines of a text, without their line feeds.
std::vector<Qz_WString> Lines(const Qz_WString& text)
{
  std::vector<Qz_WString> lines;
  int start = 0;
  for (int at; (at = text.Find(L'\n', start)) >= 0; start = at + 1) lines.push_back(text.Mid(start, at - start));
  lines.push_back(text.Mid(start));
  return lines;
}

Qz_WString Cell(const Qz_Dataset& ds, int row, int col)
{
  Qz_Variant v;
  ds.GetColumn(row, col, v);
  return v.ToString();
}

void Append(Qz_WString& out, const wchar_t* fmt, const wchar_t* a = L"", const wchar_t* b = L"",
            const wchar_t* c = L"", const wchar_t* d = L"")
{
  Qz_WString piece;
  piece.Format(fmt, a, b, c, d);
  out += piece;
}

bool IsImplemented(const ServiceFunction& f)
{
  return f.state.CompareNoCase(L"RES_IMP_FUNC") == 0 || f.state.CompareNoCase(L"NOR_IMP_FUNC") == 0;
}

void MarkImplemented(ServiceFunction& f) { f.state = f.IsReserved() ? L"RES_IMP_FUNC" : L"NOR_IMP_FUNC"; }

void AppendSqlStatements(const ServiceModel& model, Qz_WString& out)
{
  for (const auto& v : model.variables) {
    if (v->type != L"Sql") continue;
    std::vector<Qz_WString> lines = Lines(v->value);
    if (lines.size() < 2) {
      Append(out, L"\t%s = \"%s\";\n", v->id, CppStringText(v->value));
      continue;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      Qz_WString line = lines[i];
      if (line.GetLength() > 0 && line.GetAt(line.GetLength() - 1) == L'\r') line = line.Left(line.GetLength() - 1);
      Append(out, i == 0 ? L"\t%s = \"%s\\n\";\n" : L"\t%s += \"%s\\n\";\n", v->id, CppStringText(line));
    }
  }
}

void AppendDatasetLists(const ServiceModel& model, Qz_WString& out)
{
  Qz_WString inputs, outputs;
  for (const auto& ds : model.datasets) {
    Qz_WString id = CppStringText(ds->id);
    if (ds->io.CompareNoCase(L"OUTPUT") == 0) outputs += (outputs.IsEmpty() ? L"" : L",") + id;
    if (ds->io.CompareNoCase(L"INPUT") == 0) {
      inputs += (inputs.IsEmpty() ? L"" : L",") + id;
      Append(out, L"\tInitInDataList(\"%s\");\n", inputs);
    }
    if (ds->reserved.CompareNoCase(L"NO") == 0)
      Append(out, L"\tif (AddDataset(\"%s\") == QZ_FAIL)\n\t\treturn (QZ_FAIL);\n", id);
  }
  out += L"\n";
  if (!outputs.IsEmpty()) Append(out, L"\tInitOutDataList(\"%s\");\n", outputs);
  out += L"\n";
}

// A type macro keeps to identifier characters: the type text is code.
Qz_WString TypeMacro(const Qz_WString& type)
{
  Qz_WString macro = L"QZ_COLTYPE_";
  for (int i = 0; i < type.GetLength(); ++i) {
    wchar_t c = type.GetAt(i);
    bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
    macro += ok ? c : L'_';
  }
  return macro.MakeUpper();
}

// A size is a number, else 0.
Qz_WString SizeText(const Qz_WString& size)
{
  Qz_WString t = size;
  t.Trim();
  for (int i = 0; i < t.GetLength(); ++i)
    if (t.GetAt(i) < L'0' || t.GetAt(i) > L'9') return L"0";
  return t.IsEmpty() ? Qz_WString(L"0") : t;
}

void AppendColumns(const ServiceModel& model, Qz_WString& out)
{
  for (const auto& ds : model.datasets) {
    Qz_WString id = CppStringText(ds->id);
    for (int r = 0; r < ds->table.GetRowCount(); ++r)
      Append(out, L"\tAddColumn(\"%s\", \"%s\", %s, %s, QZ_COLPROP_NORMAL_COL);\n", id,
             CppStringText(Cell(ds->table, r, kColInfoName)), TypeMacro(Cell(ds->table, r, kColInfoType)),
             SizeText(Cell(ds->table, r, kColInfoSize)));
    for (int i = 0; i < ds->constants.Count(); ++i)
      Append(out, L"\tvar = \"%s\";\n\tAddConstColumn(\"%s\", \"%s\", &var);\n",
             CppStringText(ds->constants.GetSafeItem(i).ToString()), id, CppStringText(ds->constants.Id(i)));
  }
}

bool HasCode(const Qz_WString& text)
{
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t c = text.GetAt(i);
    if (c != L' ' && c != L'\r' && c != L'\n') return true;
  }
  return false;
}

int LineCount(const Qz_WString& text) { return (int)Lines(text).size(); }

// Replaces, once per editor line that holds the old head (blanks aside),
// the first occurrence of the old head in the text by the new head.
int ReplaceHeads(const Qz_WString& oldHead, const Qz_WString& newHead, Qz_WString& text)
{
  if (oldHead.IsEmpty()) return 0;
  Qz_WString key = NoSpaces(oldHead);
  int count = 0;
  std::vector<Qz_WString> lines = Lines(text);
  for (const Qz_WString& line : lines) {
    if (NoSpaces(line).Find(key) < 0) continue;
    int at = text.Find(oldHead);
    if (at < 0) continue;
    text = text.Left(at) + newHead + text.Mid(at + oldHead.GetLength());
    ++count;
  }
  return count;
}

}  // namespace

Qz_WString CppStringText(const Qz_WString& text)
{
  Qz_WString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t c = text.GetAt(i);
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'"': out += L"\\\""; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      // No two question marks in a row: "??/" would read as a backslash
      // where trigraphs are on.
      case L'?': out += L"\\?"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          Qz_WString oct;
          oct.Format(L"\\%03o", (unsigned)c);
          out += oct;
        } else {
          out += c;
        }
    }
  }
  return out;
}

Qz_WString FunctionHeadLine(const SERVER_INFO* entry, const wchar_t* serviceName, const ServiceFunction& f)
{
  Qz_WString head;
  GetFunctionHead(TypeOf(entry), serviceName, f, head, RemoteOf(entry), 0);
  return head;
}

void GenerateInitIOData(const ServiceModel& model, const SERVER_INFO* entry, Qz_WString& out)
{
  int index = FindFunctionIndex(model, L"InitIOData()");
  if (index < 0) return;
  const ServiceFunction& f = *model.functions[index];
  out += FunctionHeadLine(entry, model.serviceName, f);
  out += L"\n{\n";
  if (!f.defaultcode.IsEmpty()) Append(out, L"\t%s\n", f.defaultcode);
  AppendSqlStatements(model, out);
  out += L"\n\tQz_Variant var;\n";
  AppendDatasetLists(model, out);
  AppendColumns(model, out);
  out += L"\n";
  if (!f.defaultreturncode.IsEmpty()) Append(out, L"\n\treturn (%s);\n", f.defaultreturncode);
  out += L"}\n";
}

void GenerateSource(const ServiceModel& model, const Qz_WString& editorText, const SERVER_INFO* entry, Qz_WString& out)
{
  out.Empty();
  out += kRule;
  out += L"//              H  E  A  D  E  R        F  I  L  E\n";
  out += kRule;
  out += model.header;
  out += L"\n";
  out += kRule;
  out += L"//              C L A S S   D E C L A R A T I O N\n";
  out += kRule;
  Append(out, L"class %s : public %s\n", model.serviceName, model.className);
  out += L"{\npublic:\n// User variables\npublic:\n";
  for (const auto& v : model.variables)
    if (v->reserved.CompareNoCase(L"NO") == 0)
      Append(out, L"\t%s %s;\n", v->type == L"Sql" ? L"Qz_SqlStmt" : v->type.GetString(), v->id);
  out += L"// User functions\npublic:\n";
  for (const auto& f : model.functions) {
    if (!IsImplemented(*f)) continue;
    Qz_WString decl;
    GetMemberDeclaration(L"C++", *f, decl);
    out += decl;
  }
  out += L"};\n";
  out += kRule;
  out += L"//              M A C R O     D E F I N E\n";
  out += kRule;
  Append(out, L"DECLARE_SERVICE_DLL_ENTRY(\"Tarnhold\", %s, 1000)\n\n", model.serviceName);
  GenerateInitIOData(model, entry, out);
  if (HasCode(editorText)) out += L"#line 0\n";
  out += WQB_SOURCE_BEGIN L"\n";
  out += editorText;
  out += L"\n" WQB_SOURCE_END L"\n";
}

void GenerateNewServiceSource(ServiceModel& model, const SERVER_INFO* entry, Qz_WString& out)
{
  out.Empty();
  for (auto& f : model.functions) {
    if (f->visible.CompareNoCase(L"YES") != 0 || f->needs.CompareNoCase(L"YES") != 0) continue;
    if (f->id == L"InitIOData()") continue;
    MarkImplemented(*f);
    Qz_WString body;
    GetFunctionBody(TypeOf(entry), *f, model.serviceName, body, RemoteOf(entry));
    out += body;
  }
  out.Replace(L"(null)", L"");
}

int InsertFunctionSkeleton(ServiceModel& model, ServiceFunction& f, const SERVER_INFO* entry, Qz_WString& editorText)
{
  bool asp = lstrcmpW(TypeOf(entry), L"ASP") == 0;
  Qz_WString head;
  GetFunctionHead(TypeOf(entry), model.serviceName, f, head, RemoteOf(entry), 1);
  editorText += L"\n";
  editorText += head;
  if (!asp) editorText += L"{\n";
  if (!f.defaultcode.IsEmpty()) Append(editorText, L"%s\n", f.defaultcode);
  editorText += asp ? L"\t' TODO: Add your source code here\n\n" : L"\t// TODO: Add your source code here\n\n";
  if (!f.defaultreturncode.IsEmpty()) Append(editorText, L"\n\treturn (%s);\n", f.defaultreturncode);
  editorText += asp ? L"end sub\n" : L"}\n";
  model.modified = 1;
  MarkImplemented(f);
  return LineCount(editorText);
}

namespace {

int CountOf(const Qz_WString& text, const wchar_t* piece)
{
  int n = 0, len = lstrlenW(piece);
  for (int at = text.Find(piece); at >= 0; at = text.Find(piece, at + len)) ++n;
  return n;
}

}  // namespace

// No text of the model brings a marker of its own into the XML or into the
// generated lines around the user code (the header and default code are
// copied there as they are), where the split would take it for the block's.
bool ModelTextsKeepTheMarkers(const ServiceModel& model, const Qz_WString& xml, const SERVER_INFO* entry)
{
  // The comment escapes take the XML markers out of the XML; the source
  // markers would stay.
  if (xml.Find(WQB_SOURCE_BEGIN) >= 0 || xml.Find(WQB_SOURCE_END) >= 0) return false;
  Qz_WString bare;
  GenerateSource(model, L"", entry, bare);
  return CountOf(bare, WQB_SOURCE_BEGIN) == 1 && CountOf(bare, WQB_SOURCE_END) == 1 && !CountOf(bare, WQB_XML_BEGIN) &&
         !CountOf(bare, WQB_XML_END);
}

namespace {

// A type as it may stand before a name: identifier characters, scope,
// template brackets and their commas, pointers, references and blanks.
bool IsTypeText(const Qz_WString& type)
{
  for (int i = 0; i < type.GetLength(); ++i) {
    wchar_t c = type.GetAt(i);
    bool name = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
    if (!name && (c == 0 || !wcschr(L"*&:<>, \t", c))) return false;
  }
  return true;
}

// A function's signature ends no statement or block and opens no comment,
// literal or directive.
bool IsSignatureText(const Qz_WString& id)
{
  for (int i = 0; i < id.GetLength(); ++i) {
    wchar_t c = id.GetAt(i);
    if (c < 0x20 || wcschr(L";{}#\"'\\/", c)) return false;
  }
  return true;
}

bool IsName(const Qz_WString& name) { return qz_ValidationSpecialChar(name, L"", 0, 0, 0) != 0; }

}  // namespace

int FindNameThatIsNotCode(const ServiceModel& model, Qz_WString& bad)
{
  bad.Empty();
  if (!IsName(model.serviceName)) bad = model.serviceName;
  else if (!IsName(model.className)) bad = model.className;
  for (const auto& v : model.variables) {
    if (!bad.IsEmpty()) break;
    if (v->reserved.CompareNoCase(L"NO") != 0) continue;
    if (!IsName(v->id)) bad = v->id;
    else if (!IsTypeText(v->type)) bad = v->type;
  }
  for (const auto& f : model.functions) {
    if (!bad.IsEmpty()) break;
    if (!IsImplemented(*f) && f->id != L"InitIOData()") continue;
    if (!IsTypeText(f->returntype)) bad = f->returntype;
    else if (!IsSignatureText(f->id)) bad = f->id;
  }
  return bad.IsEmpty() ? 0 : 1;
}

int HoldsBlockMarker(const Qz_WString& code)
{
  const wchar_t* markers[] = {WQB_XML_BEGIN, WQB_XML_END, WQB_SOURCE_BEGIN, WQB_SOURCE_END};
  for (const wchar_t* m : markers)
    if (code.Find(m) >= 0) return 1;
  return 0;
}

int BuildStoredText(ServiceModel& model, const Qz_WString& editorText, const SERVER_INFO* entry, int codePage,
                    Qz_WString& out)
{
  out.Empty();
  RescanSource(model, editorText, entry);
  if (entry && entry->PrgmType == L"Script") SyncScriptFunctions(model, editorText);
  bool block = entry && entry->remote != 0 && entry->PrgmType == L"C++";
  Qz_WString bad;
  if (block && FindNameThatIsNotCode(model, bad)) {
    ShowMessageBox(541, bad);
    return -1;
  }
  if (block && HoldsBlockMarker(editorText)) {
    ShowMessageBox(540, model.serviceName);
    return -1;
  }
  Qz_WString xml;
  if (WriteServiceXml(model, editorText, entry, codePage, xml) < 0) return -1;
  if (block && !ModelTextsKeepTheMarkers(model, xml, entry)) {
    ShowMessageBox(540, model.serviceName);
    return -1;
  }
  if (!block) {
    out = xml;
  } else {
    // Every comment delimiter of the XML is escaped, so no text of the model
    // can end the comment that holds it; nor can two lines be spliced into
    // one (a "*" ending one line and a "/" starting the next): backslashes
    // and the "??/" trigraph stand as character references there.
    Qz_WString source;
    GenerateSource(model, editorText, entry, source);
    Qz_WString unspliced = xml;
    unspliced.Replace(L"\\", L"&#92;");
    unspliced.Replace(L"??/", L"??&#47;");
    out = WQB_XML_BEGIN L"\n";
    out += EscapeCommentDelimiters(unspliced);
    out += L"\n" WQB_XML_END L"\n";
    out += source;
  }
  if (entry && entry->remote != 0) out.Replace(L"\r\n", L"\n");
  return 0;
}

void SplitServiceSource(const Qz_WString& text, Qz_WString& xml, Qz_WString& code)
{
  xml.Empty();
  code.Empty();
  bool inXml = false, inSource = false;
  int start = 0;
  while (start < text.GetLength()) {
    int next = text.Find(L'\n', start + 1);
    if (next < 0) next = text.GetLength();
    Qz_WString line = text.Mid(start, next - start);  // begins with its line feed after the first
    start = next;
    if (line.Find(WQB_XML_BEGIN) >= 0) {
      inXml = true;
      line.Replace(WQB_XML_BEGIN, L"");
      xml += line;
    } else if (line.Find(WQB_XML_END) >= 0) {
      line.Replace(WQB_XML_END, L"");
      xml += line;
      inXml = false;
    } else if (line.Find(WQB_SOURCE_BEGIN) >= 0) {
      inSource = true;
    } else if (line.Find(WQB_SOURCE_END) >= 0) {
      inSource = false;
    } else if (inXml) {
      xml += line;
    } else if (inSource) {
      code += line;
    }
  }
  if (!code.IsEmpty()) code = code.Mid(1);
  // The XML stands between its two markers, without the line feeds that
  // end the begin line and start the end line.
  if (xml.GetLength() > 0 && xml.GetAt(0) == L'\n') xml = xml.Mid(1);
  if (xml.GetLength() > 0 && xml.GetAt(xml.GetLength() - 1) == L'\n') xml = xml.Left(xml.GetLength() - 1);
  xml = UnescapeCommentDelimiters(xml);
}

void RescanSource(ServiceModel& model, const Qz_WString& editorText, const SERVER_INFO* entry)
{
  std::vector<Qz_WString> lines = Lines(editorText);
  for (Qz_WString& l : lines) l = NoBlanks(l);
  for (auto& f : model.functions) {
    if (f->id.CompareNoCase(L"InitIOData()") == 0) {
      f->state = L"RES_IMP_FUNC";
      continue;
    }
    if (f->visible.CompareNoCase(L"YES") != 0) continue;
    Qz_WString head = NoBlanks(FunctionHeadLine(entry, model.serviceName, *f));
    f->state = f->IsReserved() ? L"RES_NOT_FUNC" : L"NOR_NOT_FUNC";
    for (const Qz_WString& l : lines) {
      if (l == head) {
        MarkImplemented(*f);
        break;
      }
    }
  }
}

int FindFunctionIndex(const ServiceModel& model, const wchar_t* signature)
{
  for (size_t i = 0; i < model.functions.size(); ++i)
    if (model.functions[i]->id == signature) return (int)i;
  return -1;
}

int SyncScriptFunctions(ServiceModel& model, const Qz_WString& sourceText)
{
  Qz_Script script;
  if (!sourceText.IsEmpty()) script.Parse(sourceText);
  const Qz_ScriptFuncList& parsed = script.GetFuncList();
  std::vector<Qz_WString> signatures;
  for (int i = 0; i < parsed.Count(); ++i) {
    const Qz_ScriptFunc* pf = parsed.GetItem(i);
    Qz_WString params;
    for (int k = 0; k < pf->params.Count(); ++k) {
      if (k) params += L",";
      params += pf->params.GetItemNN(k);
    }
    Qz_WString sig;
    sig.Format(L"%s(%s)", pf->name.GetString(), params.GetString());
    signatures.push_back(sig);
  }
  int changes = 0;
  for (const Qz_WString& sig : signatures) {
    if (FindFunctionIndex(model, sig) >= 0) continue;
    std::unique_ptr<ServiceFunction> f(new ServiceFunction);
    f->id = sig;
    f->reserved = L"NO";
    f->needs = L"YES";
    f->state = L"NOR_IMP_FUNC";
    f->system = L"NO";
    f->visible = L"YES";
    model.functions.push_back(std::move(f));
    model.modified = 1;
    ++changes;
  }
  for (size_t i = model.functions.size(); i-- > 0;) {
    const ServiceFunction& f = *model.functions[i];
    if (f.state != L"NOR_IMP_FUNC" && f.state != L"NOR_NOT_FUNC") continue;
    bool kept = false;
    for (const Qz_WString& sig : signatures) kept = kept || sig == f.id;
    if (kept) continue;
    model.functions.erase(model.functions.begin() + (long)i);
    ++changes;
  }
  return changes;
}

int GotoFunction(const ServiceModel& model, const ServiceFunction& f, const SERVER_INFO* entry,
                 const Qz_WString& editorText)
{
  Qz_WString head = NoSpaces(FunctionHeadLine(entry, model.serviceName, f));
  std::vector<Qz_WString> lines = Lines(editorText);
  for (size_t i = 0; i < lines.size(); ++i)
    if (NoSpaces(lines[i]).Find(head) >= 0) return (int)i + 2;
  return -1;
}

int ReplaceFunctionHead(const ServiceModel& model, const ServiceFunction& edited, const ServiceFunction& before,
                        const SERVER_INFO* entry, Qz_WString& editorText)
{
  return ReplaceHeads(FunctionHeadLine(entry, model.serviceName, before),
                      FunctionHeadLine(entry, model.serviceName, edited), editorText);
}

int RenameFunctionHeads(const ServiceModel& model, const wchar_t* oldServiceName, const SERVER_INFO* entry,
                        Qz_WString& editorText)
{
  int count = 0;
  for (const auto& f : model.functions)
    count += ReplaceHeads(FunctionHeadLine(entry, oldServiceName, *f), FunctionHeadLine(entry, model.serviceName, *f),
                          editorText);
  return count;
}
