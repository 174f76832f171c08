// The documentation tables (see NxdExportTables.h).
#include "NxdExportTables.h"

#include <mossglen/Helpers.h>
#include <qz/QzFile.h>
#include <wchar.h>

namespace {

// A null element gives "", so lookups can be chained without tests. An empty result does not tell
// an absent attribute from an empty one; HasAttr does.
CString Attr(const Qz_DOMElement* e, LPCWSTR name) { return e ? CString(e->GetAttrStr(name).GetString()) : CString(); }

int HasAttr(const Qz_DOMElement* e, LPCWSTR name) {
  return e && const_cast<Qz_DOMElement*>(e)->GetAttrItem(name) != nullptr;
}

// Without a backslash ReverseFind gives -1, the start becomes 0 and the whole text is returned. A
// forward slash does not count as a separator.
CString FileNameOf(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// An empty value leaves the cell as it is instead of storing an empty string.
void Set(Qz_Dataset& ds, int row, const CString& column, const CString& value) {
  if (!value.IsEmpty()) ds.SetColumn(row, (LPCWSTR)column, (LPCWSTR)value);
}

// "%Y-%m-%d %p %I:%M" of a file time in local time; "" when it cannot be converted.
CString FormatTime(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st)) return CString();
  // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. Weekday
  // and day of the year stay 0, which is harmless because the format does not use them. 15:07 on
  // the 5th prints as "2024-03-05 PM 03:07", with the AM/PM text taken from the C locale.
  struct tm t = {};
  t.tm_year = st.wYear - 1900;
  t.tm_mon = st.wMonth - 1;
  t.tm_mday = st.wDay;
  t.tm_hour = st.wHour;
  t.tm_min = st.wMinute;
  t.tm_sec = st.wSecond;
  wchar_t buffer[128];
  if (!wcsftime(buffer, 128, L"%Y-%m-%d %p %I:%M", &t)) return CString();
  return buffer;
}

// The builders use this as a test that the tree has at least one entry of the group kind; they
// then walk all entries of p.groups themselves.
const NxdExportGroup* FirstGroup(const NxdExportProject& p) {
  for (const NxdExportGroup& g : p.groups)
    if (g.kind == kExportKindGroup) return &g;
  return nullptr;
}

bool IsForm(const NxdExportEntry& e) { return e.kind == kExportKindForm || e.kind == kExportKindForm2; }

// A folder setting of a group's Script element made absolute against the
// project folder, with backslashes and a closing one; "" when unset.
CString ScriptFolder(const NxdExportProject& p, const NxdExportGroup& g, LPCWSTR attribute) {
  CString url = Attr(g.element.GetChildElement(L"Script"), attribute);
  if (url.IsEmpty()) return url;
  Qz_WString path((LPCWSTR)url);
  GetAbsPath(path, Qz_WString((LPCWSTR)p.Folder()));
  CString folder = path.GetString();
  // Slashes are turned before the closing one is looked for, so a folder ending in "scripts/"
  // becomes "scripts\" and does not get a second backslash. Callers rely on the closing one when
  // they append a file name.
  folder.Replace(L'/', L'\\');
  if (folder.Right(1) != L"\\") folder += L"\\";
  return folder;
}

}  // namespace

// Empty parts are kept except at the end: "a::b" gives "a", "" and "b", while "a:" gives only "a".
// Empty text gives 0 parts, which the link resolvers treat as no link.
int SplitText(const CString& text, wchar_t sep, std::vector<CString>& parts) {
  parts.clear();
  int start = 0;
  for (int at = text.Find(sep); at >= 0; at = text.Find(sep, start)) {
    parts.push_back(text.Mid(start, at - start));
    start = at + 1;
  }
  if (start < text.GetLength()) parts.push_back(text.Mid(start));
  return (int)parts.size();
}

// Follows a link such as "ConnectGroup:Script": the first tag is looked up among the root nodes,
// ignoring case, and each further tag as a child of the element found so far. A missing step gives
// null. The result points into doc, so it must not be used after doc is gone.
const Qz_DOMElement* ResolveElementPath(const Qz_XmlDOM* doc, const CString& link) {
  std::vector<CString> tags;
  if (!doc || !SplitText(link, L':', tags)) return nullptr;
  const Qz_DOMElement* found = nullptr;
  const Qz_DOMElemList& root = doc->GetRootList();
  for (int i = 0; i < root.GetCount() && !found; ++i) {
    const Qz_DOMElement* e = root.GetItem(i);
    // The XML declaration can stand among the root nodes too, so processing instructions are
    // passed over.
    if (e && e->GetType() != QZ_NODE_PI && e->GetTag().CompareNoCase(tags[0]) == 0) found = e;
  }
  for (size_t i = 1; found && i < tags.size(); ++i) found = found->GetChildElement(tags[i]);
  return found;
}

// The last part of the link names an attribute and the parts before it name nested children.
// "Contents:Url" reads Url of the Contents child, and plain "ID" reads ID of the element itself.
// An attribute that is present but empty returns 1; when anything is missing the result is 0 and
// value is left alone.
int ResolveAttributeLink(const Qz_DOMElement* element, const CString& link, CString& value) {
  std::vector<CString> parts;
  if (!element || !SplitText(link, L':', parts)) return 0;
  for (size_t i = 0; i + 1 < parts.size() && element; ++i) element = element->GetChildElement(parts[i]);
  if (!HasAttr(element, parts.back())) return 0;
  value = Attr(element, parts.back());
  return 1;
}

// A cell that cannot be read gives "", the same as an empty cell.
CString NxdCellText(const Qz_Dataset& ds, int row, int col) {
  Qz_Variant v;
  if (ds.GetColumn(row, col, v) != 0) return CString();
  return CString(v.ToString().GetString());
}

// --- ExportTable -----------------------------------------------------------

ExportTable::ExportTable(CExportOptionTree* tree, const NxdExportProject* project, LPCWSTR categoryName)
    : m_tree(tree), m_project(project) {
  FindCategory(categoryName);
}

// Searches only the second level of the option tree, so the name of a top category is not found.
// m_category points into the tree's own vectors: loading the tree again makes it stale, and the
// lookup has to be repeated.
int ExportTable::FindCategory(LPCWSTR name) {
  m_category = nullptr;
  for (int i = 0; m_tree && i < m_tree->GetCategoryCount(); ++i) {
    ExportCategory* top = m_tree->GetCategory(i);
    for (ExportCategory& sub : top->subCategories)
      if (sub.name.CompareNoCase(name) == 0) {
        m_category = &sub;
        return 1;
      }
  }
  return 0;
}

int ExportTable::HasSelectedSubCategory() const {
  if (!m_category) return 0;
  for (const ExportCategory& sub : m_category->subCategories)
    if (HasSelectedOption(&sub)) return 1;
  return 0;
}

// Looks at the category's own items only and ignores skip. A category whose one selected item is
// marked skip therefore counts as selected although that item makes no column.
int ExportTable::HasSelectedOption(const ExportCategory* category) {
  if (!category) return 0;
  for (const ExportItem& item : category->items)
    if (item.value) return 1;
  return 0;
}

// With noBlanks, "File Name" becomes "FileName" and "App. Group" becomes "App.Group"; only spaces
// go. A cell must be written under the id its column was made with, so one noBlanks value has to
// be used for a whole table.
CString ExportTable::ColumnId(const CString& name, int noBlanks) {
  CString id = name;
  if (noBlanks) id.Remove(L' ');
  return id;
}

// Columns follow the order of the items. On failure the columns added so far stay in ds.
int ExportTable::AddSelectedColumns(const ExportCategory* category, Qz_Dataset* ds, int noBlanks) {
  if (!category || !ds) return 0;
  for (const ExportItem& item : category->items)
    if (item.value && !item.skip && ds->AddColumn(ColumnId(item.name, noBlanks), 1, 0, 1) < 0) return 0;
  return 1;
}

namespace {
// Names each new column after its index, so a dataset with 2 columns widened to 4 gains "2" and
// "3". It never removes columns, which lets blocks of different widths share one target.
void Widen(Qz_Dataset* target, int count) {
  CString id;
  while (target->GetColCount() < count) {
    id.Format(L"%d", target->GetColCount());
    target->AddColumn(id, 1, 0, 1);
  }
}
}  // namespace

// Writes a title row with the source's id, a heading row with its column ids, then the data rows.
// With rowKinds, column 0 marks them T, H and D and the rest moves right by one: a source of 3
// columns and 2 rows takes 4 columns and 4 rows in an empty target. A source without rows adds
// nothing and still returns 1.
int ExportTable::AppendBlock(Qz_Dataset* target, const Qz_Dataset* source, int rowKinds) {
  if (!target || !source) return 0;
  if (!source->GetRowCount()) return 1;
  int shift = rowKinds ? 1 : 0;
  Widen(target, shift + source->GetColCount());
  // An empty row parts this block from whatever is already there; the first block gets none.
  if (target->GetRowCount()) target->AppendRow();
  int row = target->AppendRow();
  if (rowKinds) target->SetColumn(row, 0, L"T");
  target->SetColumn(row, shift, source->GetId().GetString());
  row = target->AppendRow();
  if (rowKinds) target->SetColumn(row, 0, L"H");
  for (int c = 0; c < source->GetColCount(); ++c) target->SetColumn(row, shift + c, source->GetColID(c).GetString());
  for (int r = 0; r < source->GetRowCount(); ++r) {
    row = target->AppendRow();
    if (rowKinds) target->SetColumn(row, 0, L"D");
    for (int c = 0; c < source->GetColCount(); ++c) {
      CString text = NxdCellText(*source, r, c);
      if (!text.IsEmpty()) target->SetColumn(row, shift + c, (LPCWSTR)text);
    }
  }
  return 1;
}

// Copies cells by position without a heading row. It suits a source that already holds finished
// blocks, such as the layout blocks in BuildDatasets, whose kind marks and titles must arrive
// unshifted.
int ExportTable::AppendRows(Qz_Dataset* target, const Qz_Dataset* source, int title) {
  if (!target || !source) return 0;
  if (!source->GetRowCount()) return 1;
  Widen(target, source->GetColCount());
  if (target->GetRowCount()) target->AppendRow();
  if (title) {
    int row = target->AppendRow();
    target->SetColumn(row, 0, L"T");
    target->SetColumn(row, 1, source->GetId().GetString());
  }
  for (int r = 0; r < source->GetRowCount(); ++r) {
    int row = target->AppendRow();
    for (int c = 0; c < source->GetColCount(); ++c) {
      CString text = NxdCellText(*source, r, c);
      if (!text.IsEmpty()) target->SetColumn(row, c, (LPCWSTR)text);
    }
  }
  return 1;
}

// An empty table writes nothing and counts as success, so unselected tables leave no element
// behind.
int ExportTable::SaveTable(const Qz_Dataset& ds, Qz_DOMElement* element) {
  if (!element) return 0;
  if (!ds.GetRowCount()) return 1;
  return ds.SaveDataXml(element, 0, 1) >= 0;
}

ExportCategory* ExportTable::SubCategory(LPCWSTR name) const {
  if (!m_category) return nullptr;
  for (ExportCategory& sub : m_category->subCategories)
    if (sub.name.CompareNoCase(name) == 0) return &sub;
  return nullptr;
}

// A link resolves to the first element of its tag, and this widens it to all siblings with that
// tag, in document order and including found. A root element has no parent and gives an empty
// list; callers that must treat this as a failure test the parent first.
std::vector<const Qz_DOMElement*> ExportTable::LinkedRows(const Qz_DOMElement* found) {
  std::vector<const Qz_DOMElement*> rows;
  const Qz_DOMElement* parent = found ? found->GetParentElement() : nullptr;
  for (int i = 0; parent && i < parent->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = parent->GetChildElement(i);
    if (e && e->GetTag().CompareNoCase(found->GetTag()) == 0) rows.push_back(e);
  }
  return rows;
}

// Fills just the items that have a link. An item without one, such as Description, is left to the
// caller, and an attribute that is missing leaves its cell empty.
void ExportTable::FillLinked(const ExportCategory* category, Qz_Dataset& ds, int row, const Qz_DOMElement* element,
                             int noBlanks) {
  for (const ExportItem& item : category->items) {
    CString value;
    if (item.value && !item.skip && !item.link.IsEmpty() && ResolveAttributeLink(element, item.link, value))
      Set(ds, row, ColumnId(item.name, noBlanks), value);
  }
}

// --- General File Information ----------------------------------------------

int GeneralFileTable::Build(int mode) {
  // Makes a row for each form, script, images entry and plain file of the tree. What was recorded
  // in the project is the starting value, and facts read from disk replace it where the file can
  // be found.
  m_data.ClearAll();
  m_data.SetId(L"");
  if (!m_project || !m_project->hasApplicationsTree) return 0;
  // Plain files alone do not start the table: without a form, script or images entry it stays
  // empty, with no id and no columns, and the call still succeeds. Once the table is made, plain
  // files get rows as well.
  bool any = false;
  for (const NxdExportGroup& g : m_project->groups)
    for (const NxdExportEntry& e : g.items)
      if (e.kind == kExportKindForm || e.kind == kExportKindForm2 || e.kind == kExportKindScript ||
          e.kind == kExportKindImages)
        any = true;
  if (!any) return 1;
  m_data.SetId(m_category->sheet);
  int noBlanks = mode == kExportXmlMode;
  if (!AddSelectedColumns(m_category, &m_data, noBlanks)) return 0;
  Qz_WString base(m_project->startXmlPath);
  for (const NxdExportGroup& g : m_project->groups) {
    int rows = 0;
    for (const NxdExportEntry& e : g.items) {
      CString type, full = e.path, title, lastUpdate = e.recordedTime;
      switch (e.kind) {
        case kExportKindForm:
        case kExportKindForm2:
          type = L"Form";
          if (m_project->showFormTitles) title = e.title;
          break;
        case kExportKindScript: type = L"Script"; break;
        case kExportKindImages:
          type = L"Images";
          // An images entry has no file of its own, so the group's base folder stands in for it.
          // The recorded time is dropped, and the date shown is the folder's, if its attributes
          // can be read.
          full = g.baseUrl;
          lastUpdate.Empty();
          break;
        case kExportKindFile: type = L"File"; break;
        default: continue;
      }
      // These values hold for an entry without a path: the tree text as its name and a size of 0.
      // With a path, the size is empty until the attributes have been read.
      CString fileName = e.text, size = L"0", created, accessed, relative;
      if (!full.IsEmpty()) {
        fileName = FileNameOf(full);
        size.Empty();
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (::GetFileAttributesExW(full, GetFileExInfoStandard, &a)) {
          // The size comes in two 32-bit halves, and the high one must be widened before the
          // shift. High 1 and low 5 give 4294967301.
          size.Format(L"%I64u", ((ULONGLONG)a.nFileSizeHigh << 32) | a.nFileSizeLow);
          created = FormatTime(a.ftCreationTime);
          lastUpdate = FormatTime(a.ftLastWriteTime);
          accessed = FormatTime(a.ftLastAccessTime);
        }
        Qz_WString path(full), rel;
        if (GetRelPath(base, path, rel) == 0) relative = rel.GetString();
      }
      int row = m_data.AppendRow();
      ++rows;
      for (const ExportItem& item : m_category->items) {
        if (!item.value || item.skip) continue;
        CString v, n = item.name;
        // Columns are recognised by the item's name, ignoring case. A name that is not in this
        // chain keeps its column but leaves the cell empty.
        if (n.CompareNoCase(L"App. Group") == 0) v = g.name;
        else if (n.CompareNoCase(L"File Name") == 0) v = fileName;
        else if (n.CompareNoCase(L"Title") == 0) v = title;
        else if (n.CompareNoCase(L"Type") == 0) v = type;
        else if (n.CompareNoCase(L"Size") == 0) v = size;
        else if (n.CompareNoCase(L"Create Date") == 0) v = created;
        else if (n.CompareNoCase(L"Last Update") == 0) v = lastUpdate;
        else if (n.CompareNoCase(L"Last Access") == 0) v = accessed;
        else if (n.CompareNoCase(L"Full Path") == 0) v = full;
        else if (n.CompareNoCase(L"Relative Path") == 0) v = relative;
        Set(m_data, row, ColumnId(n, noBlanks), v);
      }
    }
    // On a sheet an empty row closes each group that had rows, the last one too.
    if (mode == kExportSheetMode && rows) m_data.AppendRow();
  }
  return 1;
}

// --- App. Group --------------------------------------------------------------

int AppGroupTable::Build(int mode) {
  m_data.ClearAll();
  if (!m_category || !m_project) return 0;
  int noBlanks = mode == kExportXmlMode;
  m_data.SetId(m_category->sheet);
  if (!AddSelectedColumns(m_category, &m_data, noBlanks)) return 0;
  // Unlike some Start XML tables, this one fails when its link finds nothing or finds a root
  // element. Its id and columns have been set by then.
  const Qz_DOMElement* found = ResolveElementPath(&m_project->startXml, m_category->link);
  if (!found || !found->GetParentElement()) return 0;
  CString prefixColumn = ColumnId(L"Prefix", noBlanks);
  for (const Qz_DOMElement* e : LinkedRows(found)) {
    int row = m_data.AppendRow();
    FillLinked(m_category, m_data, row, e, noBlanks);
    for (const ExportItem& item : m_category->items)
      if (item.value && !item.skip && item.link.IsEmpty() && item.name.CompareNoCase(L"Description") == 0) {
        // The description is looked up by the Prefix cell written by FillLinked just above, so
        // that call must come first. If the Prefix column is not selected, the key is an empty
        // text. The temporary string lasts until Describe returns.
        int col = m_data.GetColIndex(prefixColumn);
        Set(m_data, row, ColumnId(item.name, noBlanks),
            m_project->Describe(kDescAppGroup, col >= 0 ? (LPCWSTR)NxdCellText(m_data, row, col) : L""));
      }
  }
  return 1;
}

// --- Start XML ---------------------------------------------------------------

int StartXmlTables::BuildGroup(int mode) {
  // Clears every table and both dataset elements first, so nothing from an earlier build remains.
  // It then builds the sub-categories in option order and stops at the first failure or unknown
  // name, leaving the tables made before that filled.
  m_datasetList.Clear();
  m_datasetList.SetTag(L"DatasetList");
  m_datasetLayout.Clear();
  m_datasetLayout.SetTag(L"DatasetLayout");
  for (Qz_Dataset& ds : m_tables) ds.ClearAll();
  if (!m_category || !m_project) return 0;
  for (ExportCategory& sub : m_category->subCategories) {
    const CString& n = sub.name;
    int ok;
    if (n.CompareNoCase(L"Base") == 0) ok = BuildBase(&sub, mode);
    else if (n.CompareNoCase(L"Protocol") == 0)
      ok = BuildLinkedRows(&sub, m_tables[kSxProtocol], mode, 1, kDescProtocol, L"ID");
    else if (n.CompareNoCase(L"Data Group") == 0) {
      ok = BuildLinkedRows(&sub, m_tables[kSxDataGroup], mode, 0, kDescDataGroup, L"Prefix");
      // The usage table takes its prefixes from the data group table, so it can only be built
      // after that one has succeeded and has rows. The item Used Function must also exist and be
      // selected.
      int used = 0;
      if (ok && m_tables[kSxDataGroup].GetRowCount() && CExportOptionTree::GetItemFlag(&sub, L"Used Function", used) &&
          used)
        ok = BuildUsedDataGroups(mode);
    } else if (n.CompareNoCase(L"Resource") == 0) ok = BuildResources(&sub, mode);
    else if (n.CompareNoCase(L"Component") == 0)
      ok = BuildLinkedRows(&sub, m_tables[kSxComponent], mode, 1, -1, nullptr);
    else if (n.CompareNoCase(L"Global Variable") == 0)
      ok = BuildLinkedRows(&sub, m_tables[kSxGlobalVariable], mode, 0, -1, nullptr);
    else if (n.CompareNoCase(L"DataSet") == 0) ok = BuildDatasets(&sub, mode);
    else if (n.CompareNoCase(L"Menu") == 0) ok = BuildMenu(&sub, mode);
    else if (n.CompareNoCase(L"Frame") == 0)
      ok = BuildLinkedRows(&sub, m_tables[kSxFrame], mode, 0, -1, nullptr);
    else ok = 0;
    if (!ok) return 0;
  }
  return 1;
}

// Makes a single row from the linked element. An unselected sub-category is a success with an
// empty table, but a link that finds nothing is a failure here.
int StartXmlTables::BuildBase(ExportCategory* sub, int mode) {
  if (!HasSelectedOption(sub)) return 1;
  Qz_Dataset& ds = m_tables[kSxBase];
  ds.SetId(sub->sheet);
  if (!AddSelectedColumns(sub, &ds, mode == kExportXmlMode)) return 0;
  const Qz_DOMElement* found = ResolveElementPath(&m_project->startXml, sub->link);
  if (!found) return 0;
  FillLinked(sub, ds, ds.AppendRow(), found, mode == kExportXmlMode);
  return 1;
}

// Makes one row per sibling of the linked element. failUnresolved decides what a missing element
// means: Protocol passes 1 and fails, Frame passes 0 and succeeds with columns but no rows.
// descKind names the description to look up, or -1 for none.
int StartXmlTables::BuildLinkedRows(ExportCategory* sub, Qz_Dataset& ds, int mode, int failUnresolved, int descKind,
                                    LPCWSTR descKey) {
  if (!HasSelectedOption(sub)) return 1;
  int noBlanks = mode == kExportXmlMode;
  ds.SetId(sub->sheet);
  if (!AddSelectedColumns(sub, &ds, noBlanks)) return 0;
  const Qz_DOMElement* found = ResolveElementPath(&m_project->startXml, sub->link);
  if (!found) return failUnresolved ? 0 : 1;
  if (!found->GetParentElement()) return 0;
  for (const Qz_DOMElement* e : LinkedRows(found)) {
    int row = ds.AppendRow();
    FillLinked(sub, ds, row, e, noBlanks);
    if (descKind < 0) continue;
    for (const ExportItem& item : sub->items)
      if (item.value && !item.skip && item.link.IsEmpty() && item.name.CompareNoCase(L"Description") == 0) {
        // descKey names the column whose cell, filled by FillLinked above, is the key of the
        // description. It may be null only together with a negative descKind, because the loop has
        // then moved on already.
        int col = ds.GetColIndex(ColumnId(descKey, noBlanks));
        Set(ds, row, ColumnId(item.name, noBlanks),
            m_project->Describe(descKind, col >= 0 ? (LPCWSTR)NxdCellText(ds, row, col) : L""));
      }
  }
  return 1;
}

// Lists which script functions mention each data group's prefix, and how often. It goes through
// the forms once per data group, so rows are ordered by prefix first and by form second.
int StartXmlTables::BuildUsedDataGroups(int mode) {
  Qz_Dataset& ds = m_tables[kSxUsedDataGroup];
  int noBlanks = mode == kExportXmlMode;
  ds.SetId(L"Data Group Used Funciont");
  static const LPCWSTR kColumns[] = {L"Data Group", L"App. Group Of Used Form", L"File Name Of Used Form",
                                     L"Used Function", L"Used Count"};
  for (LPCWSTR c : kColumns)
    if (ds.AddColumn(ColumnId(c, noBlanks), 1, 0, 1) < 0) return 0;
  if (!m_project->hasApplicationsTree || !FirstGroup(*m_project)) return 0;
  // Reads the finished data group table, not the Start XML. "Prefix" has no blank, so the same
  // column id serves in every mode.
  const Qz_Dataset& groups = m_tables[kSxDataGroup];
  int prefixCol = groups.GetColIndex(L"Prefix");
  for (int r = 0; r < groups.GetRowCount(); ++r) {
    CString prefix = prefixCol >= 0 ? NxdCellText(groups, r, prefixCol) : CString();
    auto addRows = [&](const NxdExportGroup& g, const ScriptFunctionList& list, const CString& file) {
      for (const ScriptFunction& f : list.functions) {
        int count = NxdCountOccurrences(f.body, prefix);
        if (count < 1) continue;
        int row = ds.AppendRow();
        CString n;
        n.Format(L"%d", count);
        // The order must match kColumns, since the values are written by column position.
        CString values[] = {prefix, g.name, file, f.name, n};
        for (int c = 0; c < 5; ++c) Set(ds, row, ds.GetColID(c).GetString(), values[c]);
      }
    };
    for (const NxdExportGroup& g : m_project->groups) {
      for (const NxdExportEntry& e : g.items) {
        if (!IsForm(e)) continue;
        Qz_XmlDOM doc(m_project->codePage);
        // One unreadable form fails the whole table.
        if (!NxdLoadExportForm(*m_project, e.path, doc)) return 0;
        const Qz_DOMElement* window = doc.FindTagRecurs(L"Window");
        const Qz_DOMElement* script = window ? window->GetChildElement(L"Script") : nullptr;
        // A form without a script names no data group.
        if (!script) continue;
        ScriptFunctionList list;
        list.Scan(script->GetText().GetString());
        addRows(g, list, e.formName + L".xml");
        CString scriptUrl = ScriptFolder(*m_project, g, L"ScriptUrl");
        if (scriptUrl.IsEmpty()) continue;
        // A form may keep functions in a separate script named after it in the group's ScriptUrl
        // folder. A missing file is normal and is passed over, but one that exists and cannot be
        // read is a failure.
        CString js = scriptUrl + e.formName + L".js";
        if (::GetFileAttributesW(js) == INVALID_FILE_ATTRIBUTES) continue;
        CString text;
        if (!NxdReadExportScript(*m_project, js, text)) return 0;
        ScriptFunctionList separate;
        separate.Scan(text);
        addRows(g, separate, e.formName + L".js");
      }
    }
  }
  return 1;
}

// No linked element is a success without columns, and no resource address is a success with
// columns only. A missing Applications tree is a failure.
int StartXmlTables::BuildResources(ExportCategory* sub, int mode) {
  if (!HasSelectedOption(sub)) return 1;
  const Qz_DOMElement* found = ResolveElementPath(&m_project->startXml, sub->link);
  if (!found) return 1;
  Qz_Dataset& ds = m_tables[kSxResource];
  ds.SetId(sub->sheet);
  if (!AddSelectedColumns(sub, &ds, mode == kExportXmlMode)) return 0;
  if (!m_project->hasApplicationsTree) return 0;
  if (m_project->resourceUrl.IsEmpty()) return 1;
  for (const NxdExportGroup& g : m_project->groups)
    for (const NxdExportEntry& e : g.items) {
      if (e.kind != kExportKindImages) continue;
      for (const NxdExportImage& image : g.images) {
        int row = ds.AppendRow();
        for (const ExportItem& item : sub->items) {
          if (!item.value || item.skip) continue;
          // The ids are written as they stand because none of the three names holds a blank, so
          // they are the same in XML mode. An image of 16 by 24 gives "16 x 24".
          if (item.name.CompareNoCase(L"URL") == 0) Set(ds, row, L"URL", m_project->resourceUrl);
          else if (item.name.CompareNoCase(L"IMAGE") == 0) Set(ds, row, L"IMAGE", image.id);
          else if (item.name.CompareNoCase(L"SIZE") == 0) {
            CString size;
            size.Format(L"%d x %d", image.width, image.height);
            Set(ds, row, L"SIZE", size);
          }
        }
      }
      return 1;  // the first images item of the tree
    }
  return 1;
}

namespace {
// The "colinfo" children of a dataset's Contents, as rows of "id", "size",
// "summ" and "type".
void AddLayoutRows(const Qz_DOMElement* contents, const CString& id, Qz_Dataset& layout) {
  // Without a Contents element the layout keeps no rows, and the caller then writes no layout
  // block for that dataset.
  if (!contents) return;
  layout.SetId(id + L" Layout");
  for (int i = 0; i < contents->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = contents->GetChildElement(i);
    if (!c || c->GetTag().CompareNoCase(L"colinfo") != 0) continue;
    int row = layout.AppendRow();
    for (LPCWSTR a : {L"id", L"size", L"summ", L"type"})
      if (HasAttr(c, a)) Set(layout, row, a, Attr(c, a));
  }
}
}  // namespace

// Builds two different results. In XML mode the list and the layouts go into m_datasetList and
// m_datasetLayout, and the table itself holds just columns. In the other modes the table ends up
// as one sheet: the list block first, then a layout block per dataset.
int StartXmlTables::BuildDatasets(ExportCategory* sub, int mode) {
  if (!HasSelectedOption(sub)) return 1;
  const Qz_DOMElement* found = ResolveElementPath(&m_project->startXml, sub->link);
  if (!found) return 1;
  Qz_Dataset& table = m_tables[kSxDataset];
  table.SetId(sub->sheet);
  if (!AddSelectedColumns(sub, &table, 0)) return 0;
  if (!found->GetParentElement()) return 0;
  int xml = mode == kExportXmlMode;
  // one holds the dataset in hand and list gathers them all. layout holds the column rows of the
  // dataset in hand, and blocks collects the finished layouts for the sheet.
  Qz_Dataset one, list, layout, blocks;
  if (!AddSelectedColumns(sub, &one, 0) || !AddSelectedColumns(sub, &list, 0)) return 0;
  list.SetId(sub->sheet);
  for (LPCWSTR c : {L"id", L"size", L"summ", L"type"}) layout.AddColumn(c, 1, 0, 1);
  for (const Qz_DOMElement* e : LinkedRows(found)) {
    // one and layout are reused for each dataset and must be emptied, or rows of the previous one
    // would be carried over.
    one.DeleteAllRows();
    layout.DeleteAllRows();
    int row = one.AppendRow();
    // The XML list keeps a row for a dataset without an id; the sheet does not.
    int target = xml ? list.AppendRow() : -1;
    if (!HasAttr(e, L"Id")) continue;
    CString id = Attr(e, L"Id");
    one.SetId(id);
    for (const ExportItem& item : sub->items) {
      // Only linked items are tested for skip further down. A Layout item marked skip therefore
      // makes no column and still switches the layout rows on.
      if (!item.value) continue;
      CString value;
      if (!item.link.IsEmpty()) {
        if (!item.skip && ResolveAttributeLink(e, item.link, value)) Set(one, row, item.name, value);
      } else if (item.name.CompareNoCase(L"Description") == 0) {
        // Reads the ID cell written by an earlier turn of this same loop, so the ID item has to
        // stand before Description among the options. Otherwise the key is empty.
        int col = one.GetColIndex(L"ID");
        Set(one, row, item.name,
            m_project->Describe(kDescDataset, L"", L"", col >= 0 ? (LPCWSTR)NxdCellText(one, row, col) : L""));
      } else if (item.name.CompareNoCase(L"Layout") == 0) {
        AddLayoutRows(e->GetChildElement(L"Contents"), id, layout);
      }
    }
    if (target < 0) target = list.AppendRow();
    // Copying by position works because one and list got their columns from the same items.
    for (int c = 0; c < one.GetColCount(); ++c) {
      CString v = NxdCellText(one, row, c);
      if (!v.IsEmpty()) list.SetColumn(target, c, (LPCWSTR)v);
    }
    // The layout has to be saved or copied now, before the next dataset empties it. The kind marks
    // are added for the sheet mode only.
    if (xml) {
      if (layout.GetRowCount() && layout.SaveDataXml(&m_datasetLayout, 0, 0) < 0) return 0;
    } else if (layout.GetRowCount()) {
      AppendBlock(&blocks, &layout, mode == kExportSheetMode);
    }
  }
  if (xml) return !list.GetRowCount() || list.SaveDataXml(&m_datasetList, 0, 0) >= 0;
  Qz_Dataset sheet;
  if (list.GetRowCount()) AppendBlock(&sheet, &list, mode == kExportSheetMode);
  // blocks already carries its titles and any kind marks, so it is copied without a title of its
  // own. AppendRows puts an empty row between it and the list.
  if (blocks.GetRowCount()) AppendRows(&sheet, &blocks, 0);
  // The table keeps the item columns first; the sheet form replaces them.
  table.ClearAll();
  table.Assign(sheet);
  // Gives the table its sheet name again after it has taken over the contents of the unnamed
  // sheet.
  table.SetId(sub->sheet);
  return 1;
}

// Writes one row per menu entry, with the text in the column of its depth, and puts the children
// right after their parent. Open below File gives File in "Menu" and, one row down, Open in "Sub
// Menu1", or "SubMenu1" in XML mode.
int StartXmlTables::AddMenuRows(const Qz_DOMElement* e, Qz_Dataset& ds, int depth, int mode) {
  if (!e) return 0;
  for (int i = 0; i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* child = e->GetChildElement(i);
    if (!child) continue;
    // The text is used only when Separator says false; any other value is shown as a dashed line.
    CString text = Attr(child, L"Separator").CompareNoCase(L"false") == 0 ? Attr(child, L"Text") : CString(L"-----");
    int row = ds.AppendRow();
    // Columns are added when a depth is first reached. One is enough, since the recursion goes
    // down a single level at a time.
    if (ds.GetColCount() < depth + 1) {
      CString id = L"Menu";
      if (depth) id.Format(L"Sub Menu%d", depth);
      ds.AddColumn(ColumnId(id, mode == kExportXmlMode), 1, 0, 1);
    }
    if (!text.IsEmpty()) ds.SetColumn(row, depth, (LPCWSTR)text);
    if (child->GetChildElementCount() && !AddMenuRows(child, ds, depth + 1, mode)) return 0;
  }
  return 1;
}

// The options only decide whether the menu is built. Its columns come from the depth of the menu
// itself, so AddSelectedColumns is not used.
int StartXmlTables::BuildMenu(ExportCategory* sub, int mode) {
  if (!HasSelectedOption(sub)) return 1;
  Qz_Dataset& ds = m_tables[kSxMenu];
  ds.SetId(sub->sheet);
  const Qz_DOMElement* found = ResolveElementPath(&m_project->startXml, sub->link);
  if (!found) return 1;
  return AddMenuRows(found, ds, 0, mode);
}

// The datasets are saved from the two elements filled by BuildDatasets, not from their table, and
// both must be added for success.
int StartXmlTables::SaveXml(int which, Qz_DOMElement* element) {
  if (!element) return 0;
  if (which != kSxDataset) return SaveTable(m_tables[which], element);
  return element->AddChildElement(m_datasetList) && element->AddChildElement(m_datasetLayout);
}

// --- Form & Script -----------------------------------------------------------

int FormScriptTables::Build(int mode) {
  // The flags must be reset together with the tables, because Start adds columns only while a flag
  // is 0.
  for (int i = 0; i < kFormCount; ++i) {
    m_tables[i].ClearAll();
    m_columnsMade[i] = 0;
  }
  if (!m_project || !m_project->hasApplicationsTree || !FirstGroup(*m_project)) return 0;
  for (const NxdExportGroup& g : m_project->groups)
    for (const NxdExportEntry& e : g.items) {
      if (!IsForm(e)) continue;
      // The document lives for one form only. BuildForm must copy what it needs into the tables,
      // since its element pointers end with doc.
      Qz_XmlDOM doc(m_project->codePage);
      if (!NxdLoadExportForm(*m_project, e.path, doc)) return 0;
      BuildForm(g, e, doc, mode);
    }
  return 1;
}

// Returns 0 both for an unselected table and for a column failure, and BuildForm passes over the
// table in either case. The target gets its columns once, with the first form, whereas scratch is
// new for each form and gets them each time.
int FormScriptTables::Start(ExportCategory* sub, int which, int mode, Qz_Dataset& scratch) {
  if (!sub || !HasSelectedOption(sub)) return 0;
  int noBlanks = mode == kExportXmlMode;
  if (!m_columnsMade[which]) {
    m_tables[which].SetId(sub->sheet);
    if (!AddSelectedColumns(sub, &m_tables[which], noBlanks)) return 0;
    m_columnsMade[which] = 1;
  }
  return AddSelectedColumns(sub, &scratch, noBlanks);
}

int FormScriptTables::BuildForm(const NxdExportGroup& g, const NxdExportEntry& form, const Qz_XmlDOM& doc, int mode) {
  int noBlanks = mode == kExportXmlMode;
  CString file = FileNameOf(form.path);
  auto byName = [&](const ExportItem& item, Qz_Dataset& ds, int row, const CString& value) {
    Set(ds, row, ColumnId(item.name, noBlanks), value);
  };
  // The position in this list is also the table index, so the order must match kFormBase,
  // kFormComponent and kFormComponentEvent.
  static const LPCWSTR kSubs[] = {L"Base", L"Component", L"Component Event"};
  for (int which = 0; which < kFormCount; ++which) {
    ExportCategory* sub = SubCategory(kSubs[which]);
    Qz_Dataset scratch;
    if (!Start(sub, which, mode, scratch)) continue;
    const Qz_DOMElement* formElement = ResolveElementPath(&doc, sub->link);
    if (!formElement) continue;
    // Only direct children whose tag is a registered component type count, so other elements of
    // the form are left out. The Base table needs none.
    std::vector<const Qz_DOMElement*> components;
    if (which != kFormBase)
      for (int i = 0; i < formElement->GetChildElementCount(); ++i) {
        const Qz_DOMElement* c = formElement->GetChildElement(i);
        if (c && m_project->findComponent && m_project->findComponent(c->GetTag().GetString())) components.push_back(c);
      }
    // Fills one scratch row. The order of the tests matters: names with a fixed meaning come
    // first, then the link of a Tab, then ordinary links, and Description only for an item without
    // a link.
    auto fillCommon = [&](int row, const Qz_DOMElement* from, const CString& event, const CString& handler) {
      for (const ExportItem& item : sub->items) {
        if (!item.value || item.skip) continue;
        const CString& n = item.name;
        if (n.CompareNoCase(L"App. Group") == 0) byName(item, scratch, row, g.name);
        else if (n.CompareNoCase(L"File Name") == 0) byName(item, scratch, row, file);
        else if (which == kFormComponent && n.CompareNoCase(L"Type") == 0) byName(item, scratch, row, CString(from->GetTag().GetString()));
        else if (which == kFormComponentEvent && n.CompareNoCase(L"Event") == 0) byName(item, scratch, row, event);
        else if (which == kFormComponentEvent && n.CompareNoCase(L"Event Function") == 0) byName(item, scratch, row, handler);
        else if (which == kFormComponent && n.CompareNoCase(L"Link Url") == 0 && CString(from->GetTag().GetString()) == L"Tab") {
          // A Tab has one link per page, so the values are joined with line breaks. Here item.link
          // is read as a plain attribute name of each TabPage. A page without a value keeps its
          // line: "a", nothing and "c" give "a", an empty line and "c".
          CString joined;
          int pages = 0;
          const Qz_DOMElement* contents = from->GetChildElement(L"Contents");
          for (int i = 0; contents && i < contents->GetChildElementCount(); ++i) {
            const Qz_DOMElement* page = contents->GetChildElement(i);
            if (!page || page->GetTag().CompareNoCase(L"TabPage") != 0) continue;
            if (pages++) joined += L"\n";
            joined += Attr(page, item.link);
          }
          byName(item, scratch, row, joined);
        } else if (!item.link.IsEmpty()) {
          CString value;
          if (ResolveAttributeLink(from, item.link, value)) byName(item, scratch, row, value);
        } else if (n.CompareNoCase(L"Description") == 0) {
          // Reads back the ID cell of this row, so the ID item has to come before Description in
          // the options. Event rows use the handler's name as the key instead.
          int col = scratch.GetColIndex(L"ID");
          CString id = col >= 0 ? NxdCellText(scratch, row, col) : CString();
          if (which == kFormComponent)
            byName(item, scratch, row, m_project->Describe(kDescComponent, g.name, form.formName, id));
          else if (which == kFormComponentEvent)
            byName(item, scratch, row, m_project->Describe(kDescFunction, form.path, handler));
        }
      }
    };
    if (which == kFormBase) {
      fillCommon(scratch.AppendRow(), formElement, CString(), CString());
    } else if (which == kFormComponent) {
      for (const Qz_DOMElement* c : components) fillCommon(scratch.AppendRow(), c, CString(), CString());
    } else {
      for (const Qz_DOMElement* c : components) {
        CString tag = c->GetTag().GetString();
        if (tag == L"Sign" || tag == L"ColorDialog" || !m_project->componentEvents) continue;
        // An event name is also the name of the attribute that holds its handler. Events without a
        // handler get no row.
        for (const CString& event : m_project->componentEvents(tag)) {
          CString handler = Attr(c, event);
          if (!handler.IsEmpty()) fillCommon(scratch.AppendRow(), c, event, handler);
        }
      }
    }
    // Copies by column id, and cells that are empty stay unset in the table.
    for (int r = 0; r < scratch.GetRowCount(); ++r) {
      int row = m_tables[which].AppendRow();
      for (int c = 0; c < scratch.GetColCount(); ++c) {
        CString v = NxdCellText(scratch, r, c);
        if (!v.IsEmpty()) m_tables[which].SetColumn(row, scratch.GetColID(c).GetString(), (LPCWSTR)v);
      }
    }
  }
  return 1;
}

// --- Event List --------------------------------------------------------------

void EventListTable::AddRow(LPCWSTR group, LPCWSTR file, LPCWSTR path, const CString& event, const CString& handler,
                            int mode) {
  // path serves only as the key of the handler's description; the table shows file.
  int row = m_data.AppendRow();
  for (const ExportItem& item : m_category->items) {
    if (!item.value || item.skip) continue;
    CString v;
    if (item.name.CompareNoCase(L"App. Group") == 0) v = group;
    else if (item.name.CompareNoCase(L"File Name") == 0) v = file;
    else if (item.name.CompareNoCase(L"Event") == 0) v = event;
    else if (item.name.CompareNoCase(L"Function Name") == 0) v = handler;
    else if (item.name.CompareNoCase(L"Description") == 0) v = m_project->Describe(kDescFunction, path, handler);
    Set(m_data, row, ColumnId(item.name, mode == kExportXmlMode), v);
  }
}

// Lists the application's handlers first and then those of each form in tree order. The
// application rows are already in the table if a missing tree or an unreadable form makes it fail
// later.
int EventListTable::Build(int mode) {
  m_data.ClearAll();
  if (!m_category || !m_project) return 0;
  m_data.SetId(m_category->sheet);
  if (!AddSelectedColumns(m_category, &m_data, mode == kExportXmlMode)) return 0;
  const Qz_DOMElement* connect = ResolveElementPath(&m_project->startXml, L"ConnectGroup");
  if (!connect) return 0;
  // The handlers of application events are attributes of the ConnectGroup element, and "Start XML"
  // stands in the group column for them.
  for (const CString& event : m_project->applicationEvents) {
    CString handler = Attr(connect, event);
    if (!handler.IsEmpty())
      AddRow(L"Start XML", m_project->StartXmlFileName(), m_project->startXmlPath, event, handler, mode);
  }
  if (!m_project->hasApplicationsTree || !FirstGroup(*m_project)) return 0;
  for (const NxdExportGroup& g : m_project->groups)
    for (const NxdExportEntry& e : g.items) {
      if (!IsForm(e)) continue;
      Qz_XmlDOM doc(m_project->codePage);
      if (!NxdLoadExportForm(*m_project, e.path, doc)) return 0;
      // A form of another layout (a bare "Form" root) binds no form events here.
      const Qz_DOMElement* form = ResolveElementPath(&doc, L"Window:Form");
      if (!form) continue;
      // A form event is listed as soon as its attribute exists, even if it is empty; an
      // application event above needs a handler name.
      for (const CString& event : m_project->formEvents)
        if (HasAttr(form, event)) AddRow(g.name, FileNameOf(e.path), e.path, event, Attr(form, event), mode);
    }
  return 1;
}

// --- Function List -----------------------------------------------------------

void FunctionListTables::AddFunctions(const Script& s, const std::vector<const Script*>& callers, int globalSearch,
                                      int mode) {
  // Adds a row for each function of s and, when uses are wanted, searches the bodies of all
  // callers for it. The result goes to two tables, m_data and m_uses.
  int noBlanks = mode == kExportXmlMode;
  for (const ScriptFunction& f : s.list.functions) {
    int row = m_data.AppendRow();
    for (const ExportItem& item : m_category->items) {
      if (!item.value || item.skip) continue;
      CString v;
      if (item.name.CompareNoCase(L"App. Group") == 0) v = s.group;
      else if (item.name.CompareNoCase(L"File Name") == 0) v = s.file;
      else if (item.name.CompareNoCase(L"Function Name") == 0) v = f.name;
      else if (item.name.CompareNoCase(L"Parameter") == 0) v = f.parameters;
      else if (item.name.CompareNoCase(L"Description") == 0) {
        v = m_project->Describe(kDescFunctionExact, s.path, f.name + L"(" + f.parameters + L")");
        v.Replace(L"\r\n", L"\n");
      }
      Set(m_data, row, ColumnId(item.name, noBlanks), v);
    }
    if (!m_withUses) continue;
    // A body counts as a use when it contains this text. For a function Load the callers are
    // searched for "Load(", but for a function of the global script they are searched for "Load"
    // alone.
    CString call = globalSearch ? f.name : f.name + L"(";
    for (const Script* caller : callers)
      for (const ScriptFunction& c : caller->list.functions) {
        if (c.body.Find(call) < 0) continue;
        // One row per calling function, however often it makes the call. The six values must
        // follow the column order set up in Build.
        int use = m_uses.AppendRow();
        CString values[] = {s.group, s.file, f.name, caller->group, caller->file, c.name + L"(" + c.parameters + L")"};
        for (int k = 0; k < 6; ++k) Set(m_uses, use, m_uses.GetColID(k).GetString(), values[k]);
      }
  }
}

// Lists the functions of the global script first, then those of each group. The form scripts are
// gathered beforehand because they are the callers of the global script.
int FunctionListTables::Build(int mode) {
  m_data.ClearAll();
  m_uses.ClearAll();
  if (!m_category || !m_project) return 0;
  m_mode = mode;
  int noBlanks = mode == kExportXmlMode;
  m_data.SetId(m_category->sheet);
  if (!AddSelectedColumns(m_category, &m_data, noBlanks)) return 0;
  int used = 0;
  // The uses table gets its columns when the option item exists, selected or not. Rows need the
  // item to be selected as well.
  int hasUsed = CExportOptionTree::GetItemFlag(m_category, L"Used Function", used);
  if (hasUsed) {
    m_uses.SetId(L"Used Funciont List");
    for (LPCWSTR c : {L"App. Group", L"File Name", L"Function Name", L"App. Group Of Used Form",
                      L"File Name Of Used Form", L"Used Function"})
      if (m_uses.AddColumn(ColumnId(c, noBlanks), 1, 0, 1) < 0) return 0;
  }
  m_withUses = hasUsed && used;
  if (!m_project->hasApplicationsTree || !FirstGroup(*m_project)) return 0;

  // The global script; its callers are the Script elements of every form.
  const Qz_DOMElement* global = ResolveElementPath(&m_project->startXml, L"ConnectGroup:Script");
  std::vector<Script> formScripts;
  for (const NxdExportGroup& g : m_project->groups)
    for (const NxdExportEntry& e : g.items) {
      if (!IsForm(e)) continue;
      Qz_XmlDOM doc(m_project->codePage);
      int loaded = NxdLoadExportForm(*m_project, e.path, doc);
      // An unreadable form is a failure only if the uses of the global script depend on it.
      // Otherwise it is passed over here and in the loop below.
      if (global && m_withUses && !loaded) return 0;
      const Qz_DOMElement* window = loaded ? doc.FindTagRecurs(L"Window") : nullptr;
      const Qz_DOMElement* script = window ? window->GetChildElement(L"Script") : nullptr;
      if (!script) continue;
      formScripts.emplace_back();
      formScripts.back().group = g.name;
      formScripts.back().file = e.formName + L".xml";
      formScripts.back().path = e.path;
      formScripts.back().list.Scan(script->GetText().GetString());
    }
  if (global) {
    Script s;
    s.group = L"Start XML";
    s.file = m_project->StartXmlFileName();
    s.path = m_project->startXmlPath;
    s.list.Scan(global->GetText().GetString());
    // The pointers are taken after formScripts is complete, since adding to the vector could move
    // its elements.
    std::vector<const Script*> callers;
    for (const Script& f : formScripts) callers.push_back(&f);
    AddFunctions(s, callers, 1, mode);
  }

  // The application's scripts, group by group in tree order.
  for (const NxdExportGroup& g : m_project->groups) {
    CString scriptUrl = ScriptFolder(*m_project, g, L"ScriptUrl"), baseUrl = ScriptFolder(*m_project, g, L"Baseurl");
    // A group's scripts are read from its folder as a whole, at the place of its first script
    // entry. Further script entries are ignored so that no file is listed twice.
    bool scriptsListed = false;
    for (const NxdExportEntry& e : g.items) {
      if (IsForm(e)) {
        Qz_XmlDOM doc(m_project->codePage);
        if (!NxdLoadExportForm(*m_project, e.path, doc)) continue;
        // A form whose script is all in its separate file still lists that file's functions.
        const Qz_DOMElement* script = ResolveElementPath(&doc, L"Window:Script");
        Script form, separate;
        form.group = separate.group = g.name;
        form.file = FileNameOf(e.path);
        form.path = e.path;
        if (script) form.list.Scan(script->GetText().GetString());
        const CString& url = scriptUrl;
        bool hasSeparate = false;
        if (!url.IsEmpty()) {
          // Cuts the extension: "main.xml" becomes "main", and a name without a dot stays whole.
          CString title = form.file.Left(form.file.ReverseFind(L'.') < 0 ? form.file.GetLength() : form.file.ReverseFind(L'.'));
          separate.path = url + title + L".js";
          separate.file = e.formName + L".js";
          CString text;
          if (::GetFileAttributesW(separate.path) != INVALID_FILE_ATTRIBUTES &&
              NxdReadExportScript(*m_project, separate.path, text) && !text.IsEmpty()) {
            separate.list.Scan(text);
            hasSeparate = true;
          }
        }
        // The form's script and its separate file are searched for calls to each other as well as
        // to themselves. The pointers are to locals and serve only within this turn of the loop.
        std::vector<const Script*> callers{&form};
        if (hasSeparate) callers.push_back(&separate);
        AddFunctions(form, callers, 0, mode);
        if (hasSeparate) AddFunctions(separate, callers, 0, mode);
      } else if (e.kind == kExportKindScript && !scriptsListed) {
        scriptsListed = true;
        Qz_WStrList files;
        const CString& dir = baseUrl;
        if (dir.IsEmpty()) continue;
        GetFileList(files, dir, L"*.js");
        for (int i = 0; i < files.GetCount(); ++i) {
          Script s;
          s.group = g.name;
          // Reduces the listed entry to its file name and puts the folder in front again. This
          // works because ScriptFolder ends in a backslash.
          s.file = FileNameOf(files.GetItemNN(i).GetString());
          s.path = dir + s.file;
          CString text;
          // An unreadable or empty script is passed over without failing the table. Each remaining
          // one is searched only for uses within itself.
          if (!NxdReadExportScript(*m_project, s.path, text) || text.IsEmpty()) continue;
          s.list.Scan(text);
          AddFunctions(s, {&s}, 0, mode);
        }
      }
    }
  }
  return 1;
}

// --- Files ---------------------------------------------------------------------

int NxdLoadExportForm(const NxdExportProject& project, LPCWSTR path, Qz_XmlDOM& doc) {
  Qz_Buffer bytes;
  // An empty file counts as a failure here, unlike in NxdReadExportScript, because it cannot hold
  // a form.
  if (Qz_File::ReadFile(path, bytes) <= 0) return 0;
  doc.Clear();
  // The code page has to be set before LoadXML, which turns the bytes into text.
  doc.SetCodePage(project.codePage);
  return doc.LoadXML(bytes) == 1;
}

// An empty file succeeds with empty text, so callers that care test for it. On failure text keeps
// its old value. A project code page of 0 means the system's ANSI code page.
int NxdReadExportScript(const NxdExportProject& project, LPCWSTR path, CString& text) {
  Qz_Buffer bytes;
  int n = Qz_File::ReadFile(path, bytes);
  if (n < 0) return 0;
  text = Qz_WString(bytes.GetData(), bytes.GetLength(), project.codePage ? project.codePage : CP_ACP).GetString();
  return 1;
}
