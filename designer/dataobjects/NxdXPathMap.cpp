/*
 * Ties the columns of a dataset to places in a schema tree. The tree comes from the description of
 * a web service method or from sample XML and is kept as a flat list whose items refer to each
 * other by index. One item is the root, found from an XPath or picked directly, and each row holds
 * a text path relative to it, such as "<this>.Name", plus the index it leads to. Build the tree
 * and settle the root before LoadColumns, because the paths are resolved from the root;
 * BuildDataset finally turns the rows back into columns.
 */
#include "NxdXPathMap.h"

#include <algorithm>
#include <cwctype>

namespace {

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = (wchar_t)towlower(c);
  return s;
}
bool Same(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

std::wstring Attr(const Qz_DOMElement* e, const wchar_t* name) {
  // A null element reads as an empty text, so callers can pass on a failed lookup without a check.
  return e ? std::wstring(e->GetAttrStr(name).GetString()) : std::wstring();
}

// A null tag takes every child. A null element gives an empty list, which lets lookups be nested,
// as in Children(Child(wsdl, ...), ...).
std::vector<const Qz_DOMElement*> Children(const Qz_DOMElement* e, const wchar_t* tag) {
  std::vector<const Qz_DOMElement*> out;
  for (int i = 0; e && i < e->GetChildElementCount(); ++i) {
    const Qz_DOMElement* c = e->GetChildElement(i);
    if (c && (!tag || Same(c->GetTag().GetString(), tag))) out.push_back(c);
  }
  return out;
}

const Qz_DOMElement* Child(const Qz_DOMElement* e, const wchar_t* tag) {
  std::vector<const Qz_DOMElement*> c = Children(e, tag);
  return c.empty() ? nullptr : c[0];
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  // The "<=" keeps empty parts, the last one too: "a." gives "a" and "", and an empty text gives
  // one empty part. The result is therefore never empty.
  while (start <= text.size()) {
    size_t at = text.find(separator, start);
    if (at == std::wstring::npos) at = text.size();
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return parts;
}

std::wstring WithoutBrackets(std::wstring s) {
  for (size_t at; (at = s.find(L"[]")) != std::wstring::npos;) s.erase(at, 2);
  return s;
}

// An id from an item text: after a prefix, blanks, ":" and "-" as "_", no "__".
std::wstring IdText(std::wstring s) {
  const size_t colon = s.find(L':');
  if (colon != std::wstring::npos && colon > 0) s = s.substr(colon + 1);
  for (wchar_t& c : s)
    if (c == L':' || c == L' ' || c == L'-') c = L'_';
  // Removes one underscore at a time until no pair is left: "ns:Order - No" becomes "Order - No",
  // then "Order___No", then "Order_No".
  for (size_t at; (at = s.find(L"__")) != std::wstring::npos;) s.erase(at, 1);
  return s;
}

std::wstring WithoutSlashes(const std::wstring& xpath) {
  return xpath.size() >= 3 && xpath.compare(0, 2, L"//") == 0 ? xpath.substr(2) : xpath;
}

// The place above the top-level items, reached by "<parent>" from one of them. It must differ from
// -1, which means that no item was found.
const int kTopLevel = -2;

}  // namespace

void NxdXPathMap::Clear() {
  m_items.clear();
  m_top.clear();
  m_root = -1;
  m_namespaces.clear();
  m_seenPaths.clear();
  // The rows survive a new tree, but their links are indexes into the old list and would point at
  // wrong items. m_xpath is kept as well, so that the builders can look for the root again.
  for (NxdMapRow& row : m_rows) row.link = -1;
}

// Returns an index, not a reference, because a later push_back may move the items. A negative
// parent makes a top-level item.
int NxdXPathMap::Add(int parent, const std::wstring& text, int image) {
  NxdSchemaItem item;
  item.text = text;
  item.image = image;
  item.parent = parent;
  m_items.push_back(item);
  const int index = (int)m_items.size() - 1;
  (parent >= 0 ? m_items[parent].children : m_top).push_back(index);
  return index;
}

std::wstring NxdXPathMap::NameOf(int item) const {
  if (item < 0 || item >= (int)m_items.size()) return L"";
  std::wstring name = WithoutBrackets(m_items[item].text);
  // Four blanks part the name from the type in the top-level texts of BuildServiceTree: "Result
  // Order" is named "Result". Brackets go too, so marking an item as repeating does not change its
  // name.
  const size_t blanks = name.find(L"    ");
  return blanks == std::wstring::npos ? name : name.substr(0, blanks);
}

std::vector<std::wstring> NxdXPathMap::NamesFromTop(int item) const {
  std::vector<std::wstring> names;
  for (int i = item; i >= 0; i = m_items[i].parent) names.insert(names.begin(), NameOf(i));
  return names;
}

int NxdXPathMap::FindItem(const std::wstring& dottedNames) const {
  int current = kTopLevel;
  // Takes the first child of the name at each step, without regard to case, and does not go back
  // to try a later one of the same name.
  for (const std::wstring& name : Split(dottedNames, L'.')) {
    const std::vector<int>& children = current == kTopLevel ? m_top : m_items[current].children;
    auto found = std::find_if(children.begin(), children.end(), [&](int c) { return Same(NameOf(c), name); });
    if (found == children.end()) return -1;
    current = *found;
  }
  return current == kTopLevel ? -1 : current;
}

// ---------------------------------------------------------------- trees

void NxdXPathMap::RegisterPrefix(const Qz_DOMElement* wsdl, const std::wstring& prefix) {
  // The front entry is the current prefix, which InsertComplexType puts before the names it adds.
  // A prefix already listed is moved to the front instead of being entered twice, and one the WSDL
  // does not list changes nothing.
  if (!m_namespaces.empty() && m_namespaces[0].first == prefix) return;
  auto listed = std::find_if(m_namespaces.begin(), m_namespaces.end(), [&](const auto& p) { return p.first == prefix; });
  if (listed != m_namespaces.end()) {
    // Copied before the erase, which makes the iterator invalid.
    auto entry = *listed;
    m_namespaces.erase(listed);
    m_namespaces.insert(m_namespaces.begin(), entry);
    return;
  }
  for (const Qz_DOMElement* ns : Children(Child(wsdl, L"namespaces"), nullptr))
    if (Same(Attr(ns, L"Name"), prefix)) {
      m_namespaces.insert(m_namespaces.begin(), {prefix, Attr(ns, L"Value")});
      return;
    }
}

void NxdXPathMap::InsertComplexType(const Qz_DOMElement* wsdl, const Qz_DOMElement* complexes, const std::wstring& text,
                                    const Qz_DOMElement* complex, int parent, bool array, int depth) {
  // An array element is named after its type, as "Line[]", and gets no prefix; anything else keeps
  // the given text behind the current prefix.
  std::wstring itemText = array ? Attr(complex, L"Name") + L"[]" : text;
  if (!array && !m_namespaces.empty()) itemText = m_namespaces[0].first + L":" + itemText;
  const int item = Add(parent, itemText, kSchemaComplex);
  // An enumeration is shown as a single item, without its parameters.
  if (Attr(complex, L"enum") == L"1") {
    m_items[item].image = kSchemaEnum;
    return;
  }
  // The item itself is already added, so the branch ends in an item without children at depth 33.
  if (depth > 32) return;  // a type that holds itself
  for (const Qz_DOMElement* param : Children(complex, L"param")) {
    const std::wstring name = Attr(param, L"Name");
    std::wstring type = Attr(param, L"Type");
    // A parameter "Array" of type "ns:Line[]" stands for repeated elements: the type is cut to
    // "ns:Line" and looked up as "Line".
    const bool isArray = Same(name, L"Array") && type.size() >= 3 && type.compare(type.size() - 2, 2, L"[]") == 0;
    if (isArray) type = type.substr(0, type.size() - 2);
    if (Attr(param, L"complex") == L"1" || isArray) {
      const size_t colon = type.find(L':');
      const std::wstring local = colon == std::wstring::npos ? type : type.substr(colon + 1);
      const Qz_DOMElement* found = nullptr;
      for (const Qz_DOMElement* c : Children(complexes, L"complex"))
        if (!found && Same(Attr(c, L"Name"), local)) found = c;
      if (found) {
        // Has to come before the recursion, so that the names below already carry the prefix of
        // this type.
        if (Same(Attr(found, L"elementFormDefault"), L"qualified") && colon != std::wstring::npos && colon > 0)
          RegisterPrefix(wsdl, type.substr(0, colon));
        InsertComplexType(wsdl, complexes, name, found, item, isArray, depth + 1);
        continue;
      }
      // The element type is not among the complex types: the owner is marked as repeating, "Codes"
      // to "Codes[]", and gets no child.
      if (isArray) {
        m_items[item].text += L"[]";
        continue;
      }
    }
    // Simple parameters end here, and so do complex ones whose type is not found.
    Add(item, m_namespaces.empty() ? name : m_namespaces[0].first + L":" + name, kSchemaLeaf);
  }
}

int NxdXPathMap::BuildServiceTree(const Qz_DOMElement* webService, const std::wstring& service,
                                  const std::wstring& method) {
  // Done before the lookups, so an unknown service or method returns 0 with an empty tree.
  Clear();
  const Qz_DOMElement* wsdl = nullptr;
  for (const Qz_DOMElement* e : Children(webService, L"WSDL"))
    if (!wsdl && Same(Attr(e, L"Name"), service)) wsdl = e;
  const Qz_DOMElement* found = nullptr;
  for (const Qz_DOMElement* m : Children(Child(wsdl, L"service"), L"method"))
    if (!found && Same(Attr(m, L"Name"), method)) found = m;
  if (!found) return 0;
  const Qz_DOMElement* complexes = Child(wsdl, L"complexes");
  for (const Qz_DOMElement* output : Children(found, L"output")) {
    const std::wstring type = Attr(output, L"Type");
    const Qz_DOMElement* complex = nullptr;
    for (const Qz_DOMElement* c : Children(complexes, L"complex"))
      if (!complex && Same(Attr(c, L"Name"), type)) complex = c;
    if (!complex) continue;
    const size_t colon = type.find(L':');
    if (Same(Attr(complex, L"elementFormDefault"), L"qualified") && colon != std::wstring::npos && colon > 0)
      RegisterPrefix(wsdl, type.substr(0, colon));
    InsertComplexType(wsdl, complexes, Attr(output, L"Name") + L"    " + type, complex, -1, false, 0);
  }
  // The XPath outlives the old tree; the same root is looked for in the new one and the links are
  // cut if it is gone.
  if (!m_xpath.empty()) FindRootFromXPath(m_xpath);
  return 1;
}

void NxdXPathMap::BuildDataObjectItems(const Qz_DOMElement* element, int parent) {
  for (const Qz_DOMElement* child : Children(element, nullptr)) {
    if (child->GetType() == QZ_NODE_PI || child->GetType() == QZ_NODE_COMMENT) continue;
    std::wstring path;
    // The path is spelled from names without brackets, so a third "Line" still matches the first
    // after the second made it "Line[]".
    for (const std::wstring& n : parent >= 0 ? NamesFromTop(parent) : std::vector<std::wstring>{}) path += n + L".";
    path += child->GetTag().GetString();
    const bool hasChildren = child->GetChildElementCount() > 0;
    if (std::find(m_seenPaths.begin(), m_seenPaths.end(), path) != m_seenPaths.end()) {
      // A repeated leaf is marked as repeating; a repeated element with children adds nothing.
      if (!hasChildren) {
        const int item = FindItem(path);
        // Only a text still equal to the plain tag is marked, which keeps further repeats from
        // adding more brackets.
        if (item >= 0 && m_items[item].text == child->GetTag().GetString()) m_items[item].text += L"[]";
      }
      continue;
    }
    m_seenPaths.push_back(path);
    const int item = Add(parent, child->GetTag().GetString(), hasChildren ? kSchemaComplex : kSchemaLeaf);
    // Attributes become children like elements; only the image tells them apart, and MapValueOf
    // chooses "@" or "." by it.
    for (int a = 0; a < child->GetAttrCount(); ++a)
      Add(item, child->GetAttrList()->GetSafeItem(a).name.GetString(), kSchemaAttribute);
    if (hasChildren) BuildDataObjectItems(child, item);
  }
}

int NxdXPathMap::BuildDataObjectTree(const wchar_t* contentsXml) {
  Clear();
  Qz_XmlDOM doc(65001);
  if (!contentsXml || !*contentsXml || !doc.LoadXML(contentsXml)) return 0;
  const Qz_DOMElement* first = nullptr;
  for (int i = 0; i < doc.GetRootList().Count() && !first; ++i) {
    const Qz_DOMElement* e = doc.GetRootList().GetItem(i);
    if (e && e->GetType() != QZ_NODE_PI && e->GetType() != QZ_NODE_COMMENT) first = e;
  }
  if (!first) return 0;
  // The outermost element gets no item of its own: its children are the top-level items.
  BuildDataObjectItems(first, -1);
  if (!m_xpath.empty()) FindRootFromXPath(m_xpath);
  return 1;
}

// ---------------------------------------------------------------- the root

int NxdXPathMap::FindRootFromXPath(const std::wstring& xpath) {
  m_xpath = xpath;
  m_root = -1;
  const std::vector<std::wstring> steps = Split(WithoutSlashes(xpath), L'/');
  // A lone "*" means the first top-level item.
  if (steps.size() == 1 && steps[0] == L"*") {
    m_root = m_top.empty() ? -1 : m_top[0];
  } else {
    // Each round starts one top-level item later. If two are named "Out" and only the second holds
    // "Row", "//Out/Row" fails in the first round and is found in the second.
    for (size_t t = 0; t < m_top.size() && m_root < 0; ++t) {
      // The siblings from this top-level item on, then down step by step.
      std::vector<int> level(m_top.begin() + t, m_top.end());
      int last = -1;
      bool whole = true;
      for (const std::wstring& step : steps) {
        int found = -1;
        if (step == L"*")
          found = level.empty() ? -1 : level[0];
        else
          for (int i : level)
            if (found < 0 && Same(NameOf(i), step)) found = i;
        if (found < 0) {
          whole = false;
          break;
        }
        last = found;
        level = m_items[found].children;
      }
      // The root is set only when every step was found; a partial match counts for nothing.
      if (whole && last >= 0) m_root = last;
    }
  }
  // Map values are relative to the root, so without one no link can hold.
  if (m_root < 0)
    for (NxdMapRow& row : m_rows) row.link = -1;
  return m_root;
}

std::wstring NxdXPathMap::RootXPathOf(int item) const {
  std::vector<std::wstring> names = NamesFromTop(item);
  if (!names.empty() && m_top.size() == 1) names[0] = L"*";
  std::wstring xpath = L"/";
  for (const std::wstring& n : names) xpath += L"/" + n;
  return names.empty() ? std::wstring() : xpath;
}

void NxdXPathMap::SetRootItem(int item) {
  if (item < 0 || item >= (int)m_items.size()) return;
  const int oldRoot = m_root;
  std::vector<int> targets;
  // The targets must be collected before m_root changes, because the texts are still relative to
  // the old root. Afterwards each text is rewritten to reach the same item from the new one.
  for (const NxdMapRow& row : m_rows)
    targets.push_back(row.link >= 0 ? row.link : ResolveMapValue(oldRoot, row.mapValue));
  m_root = item;
  m_xpath = RootXPathOf(item);
  for (size_t r = 0; r < m_rows.size(); ++r) {
    // A row that led nowhere keeps its text and its unknown mark.
    if (targets[r] < 0) continue;
    m_rows[r].link = targets[r];
    m_rows[r].mapValue = MapValueOf(targets[r]);
    m_rows[r].unknown = 0;
  }
}

// ---------------------------------------------------------------- columns

std::wstring NxdXPathMap::RelativePathOf(int parent) const {
  if (parent == m_root) return L"<this>";
  const std::vector<std::wstring> steps = Split(WithoutSlashes(m_xpath), L'/');
  const std::vector<std::wstring> path = NamesFromTop(parent);
  size_t matched = 0;
  while (matched < steps.size() && matched < path.size() &&
         (steps[matched] == L"*" || Same(steps[matched], path[matched])))
    ++matched;
  std::wstring text;
  if (matched == steps.size())
    text = L"<this>";
  else
    for (size_t i = matched; i < steps.size(); ++i) text += i == matched ? L"<parent>" : L".<parent>";
  for (size_t i = matched; i < path.size(); ++i) text += L"." + path[i];
  return text;
}

std::wstring NxdXPathMap::MapValueOf(int item) const {
  if (item == m_root) return L"<this>";
  const NxdSchemaItem& it = m_items[item];
  const std::wstring start = it.parent >= 0 ? RelativePathOf(it.parent) : std::wstring(L"<parent>");
  return start + (it.image == kSchemaAttribute ? L"@" : L".") + WithoutBrackets(it.text);
}

bool NxdXPathMap::IsIdTaken(const std::wstring& id) const {
  return std::any_of(m_rows.begin(), m_rows.end(), [&](const NxdMapRow& r) { return Same(r.id, id); });
}

std::wstring NxdXPathMap::ColumnIdOf(int item) const {
  std::wstring id = IdText(WithoutBrackets(m_items[item].text));
  if (!IsIdTaken(id)) return id;
  id = IdText(m_items[item].text);
  // Puts ancestor names in front until the id is free: "Name", then "Customer_Name", then
  // "Order_Customer_Name". Before that the text with its brackets is tried, so a repeating "Line"
  // can become "Line[]".
  for (int a = m_items[item].parent; a >= 0 && IsIdTaken(id); a = m_items[a].parent) id = IdText(NameOf(a)) + L"_" + id;
  return id;
}

int NxdXPathMap::AddItemAsColumn(int item, int& position, int allChildren) {
  if (m_root < 0 || item < 0 || item >= (int)m_items.size()) return 0;
  // With allChildren a branch stands for the columns of its descendants; the item itself is added
  // only when they gave none.
  if (allChildren && !m_items[item].children.empty()) {
    int added = 0;
    for (int child : m_items[item].children) added += AddItemAsColumn(child, position, 1);
    if (added > 0) return added;
  }
  NxdMapRow row;
  row.id = ColumnIdOf(item);
  if (row.id.empty()) return 0;
  row.mapValue = MapValueOf(item);
  row.link = item;
  // A position outside the rows means appending. It is moved past the new row each time, so
  // several columns added in one go keep the order of the tree.
  if (position < 0 || position >= (int)m_rows.size()) {
    m_rows.push_back(row);
    position = (int)m_rows.size();
  } else {
    m_rows.insert(m_rows.begin() + position, row);
    ++position;
  }
  return 1;
}

// The reverse of MapValueOf: walks from start along the parts and returns the item reached, or -1.
int NxdXPathMap::ResolveMapValue(int start, const std::wstring& value) const {
  if (start < 0) return -1;
  std::wstring text = value;
  // Attributes are ordinary children in the tree, so "@" can part names just like ".": "<this>@id"
  // is read as "<this>", "id".
  std::replace(text.begin(), text.end(), L'@', L'.');
  const std::vector<std::wstring> parts = Split(text, L'.');
  int current = start;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::wstring& part = parts[i];
    const bool last = i + 1 == parts.size();
    // One "<parent>" may lead above the top-level items, to choose among them by name; a second
    // one fails, and so does a value that ends in "<parent>".
    if (Same(part, L"<parent>")) {
      if (current == kTopLevel) return -1;
      current = m_items[current].parent >= 0 ? m_items[current].parent : kTopLevel;
      if (last) return -1;
      continue;
    }
    if (Same(part, L"<this>")) continue;
    // A last part equal to the current item's own text stays on that item, so "<this>.Row" from a
    // root Row is the root itself.
    if (last && current != kTopLevel && Same(m_items[current].text, part)) return current;
    const std::vector<int>& children = current == kTopLevel ? m_top : m_items[current].children;
    auto found = std::find_if(children.begin(), children.end(), [&](int c) { return Same(NameOf(c), part); });
    if (found == children.end()) return -1;
    current = *found;
  }
  return current == kTopLevel ? -1 : current;
}

int NxdXPathMap::LoadColumns(const Qz_Dataset& dataset) {
  m_rows.clear();
  int unknown = 0;
  std::vector<const Qz_ColInfo*> columns;
  for (int c = 0; c < dataset.GetNormalColCount(); ++c) columns.push_back(dataset.GetColInfo(c));
  // Rows follow the columns' original index; the stable sort leaves equal indexes in dataset
  // order.
  std::stable_sort(columns.begin(), columns.end(),
                   [](const Qz_ColInfo* a, const Qz_ColInfo* b) { return a->GetOrgIdx() < b->GetOrgIdx(); });
  for (const Qz_ColInfo* info : columns) {
    NxdMapRow row;
    row.id = info->GetId().GetString();
    row.mapValue = info->GetMapValue().GetString();
    row.link = ResolveMapValue(m_root, row.mapValue);
    // An unresolved column is kept with its text, marked and counted in the return value. Without
    // a root this happens to every column.
    row.unknown = row.link < 0;
    unknown += row.unknown;
    m_rows.push_back(row);
  }
  return unknown;
}

void NxdXPathMap::DeleteRows(std::vector<int> rows) {
  // Sorted from the highest down, so that erasing one row does not shift those still to be erased.
  std::sort(rows.rbegin(), rows.rend());
  for (int r : rows)
    if (r >= 0 && r < (int)m_rows.size()) m_rows.erase(m_rows.begin() + r);
}

void NxdXPathMap::EditRow(int row, const std::wstring& id, const std::wstring& mapValue, int reached) {
  if (row < 0 || row >= (int)m_rows.size()) return;
  m_rows[row].id = id;
  m_rows[row].mapValue = mapValue;
  // Link and unknown mark change together, and only when the new text reached an item.
  if (reached >= 0) {
    m_rows[row].link = reached;
    m_rows[row].unknown = 0;
  }
}

Qz_Dataset NxdXPathMap::BuildDataset(const Qz_Dataset& previous) const {
  Qz_Dataset out;
  out.SetId(previous.GetId());
  for (const NxdMapRow& row : m_rows) {
    if (row.id.empty()) continue;
    // Type and size are taken over by id; a new or renamed column becomes a string of 256. Only
    // columns are built, no data rows.
    const Qz_ColInfo* old = previous.GetColInfo(row.id.c_str());
    Qz_ColInfo info(row.id.c_str(), old ? old->GetType() : QZ_COL_STRING, old ? old->GetSize() : 256);
    info.SetMapValue(row.mapValue.c_str());
    out.AddColumn(info);
  }
  return out;
}

std::wstring NxdXPathMap::NameSpaceInfo() const {
  std::wstring text;
  // Two prefixes give xmlns:b='u2';xmlns:a='u1', with the one last made current in front.
  for (const auto& ns : m_namespaces) text += (text.empty() ? L"" : L";") + std::wstring(L"xmlns:") + ns.first + L"='" + ns.second + L"'";
  return text;
}
