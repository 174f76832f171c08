// The split component's contents: reading, writing, the change rule.
#include "SplitContents.h"

namespace splitctse {

// The order must follow the kCol constants, because reading, writing and IsChange all index this
// table by column: kColOffset is 1, and entry 1 is "Offset".
const wchar_t* const kAttrNames[kColumnCount] = {L"CompID", L"Offset", L"BindType"};
const wchar_t kSideLeft[] = L"LeftOrTop";
const wchar_t kSideRight[] = L"RightOrBottom";
const wchar_t kBindMove[] = L"Move";
const wchar_t kBindResize[] = L"Resize";

namespace {

// Null and node types other than these four, such as plain text between tags, do not count as
// elements, so callers can pass list items on unchecked.
bool IsElement(const Qz_DOMElement* e)
{
  if (!e) return false;
  int t = e->GetType();
  return t == QZ_NODE_ELEMENT || t == QZ_NODE_EMPTY || t == QZ_NODE_TEXTONLY || t == QZ_NODE_CDATAONLY;
}

Qz_DOMElement* FirstElement(const Qz_DOMElemList* list)
{
  if (!list) return nullptr;
  for (int i = 0; i < list->Count(); ++i)
    if (IsElement(list->GetItem(i))) return list->GetItem(i);
  return nullptr;
}

void WriteSide(Qz_DOMElement* root, const wchar_t* name, std::vector<BindRow>& rows)
{
  // The side element is added even when there are no rows, so a written document has both sides.
  Qz_DOMElement* side = root->AddChildElement(QZ_NODE_ELEMENT, name);
  for (BindRow& row : rows) {
    Qz_DOMElement* bind = side->AddChildElement(QZ_NODE_ELEMENT, L"Bind");
    // An empty text leaves its attribute out. A row with no CompID still gets a Bind, but ReadSide
    // will skip it when the document is read again.
    for (int c = 0; c < kColumnCount; ++c)
      if (!row.text[c].IsEmpty()) bind->AddAttrStr(kAttrNames[c], row.text[c]);
    row.element = bind;
  }
}

}  // namespace

Qz_DOMElement* RootElement(const Qz_XmlDOM& doc) { return FirstElement(&doc.GetRootList()); }

Qz_DOMElement* FindSide(const Qz_XmlDOM& doc, const wchar_t* side)
{
  Qz_DOMElement* root = RootElement(doc);
  const Qz_DOMElemList* children = root ? root->GetChildList() : nullptr;
  if (!children) return nullptr;
  // The first match wins; a second child with the same side name is ignored.
  for (int i = 0; i < children->Count(); ++i) {
    Qz_DOMElement* e = children->GetItem(i);
    if (IsElement(e) && ::lstrcmpiW(e->GetTag(), side) == 0) return e;
  }
  return nullptr;
}

std::vector<BindRow> ReadSide(const Qz_XmlDOM& doc, const wchar_t* side)
{
  std::vector<BindRow> rows;
  Qz_DOMElement* element = FindSide(doc, side);
  const Qz_DOMElemList* children = element ? element->GetChildList() : nullptr;
  for (int i = 0; children && i < children->Count(); ++i) {
    Qz_DOMElement* bind = children->GetItem(i);
    // The tag is not looked at, so an Item with a CompID is a row as well, while a Bind without
    // one is not.
    if (!IsElement(bind) || bind->GetAttrStr(kAttrNames[kColCompId]).IsEmpty()) continue;
    BindRow row;
    for (int c = 0; c < kColumnCount; ++c) row.text[c] = bind->GetAttrStr(kAttrNames[c]);
    row.element = bind;
    rows.push_back(row);
  }
  return rows;
}

void WriteContents(Qz_XmlDOM& doc, std::vector<BindRow>& left, std::vector<BindRow>& right)
{
  // Element pointers taken from the old tree must not be used from here on. WriteSide reads only
  // the rows' texts and then overwrites their element pointers.
  doc.Clear();
  Qz_DOMElement* root = doc.GetRootList().AddElement(QZ_NODE_ELEMENT, L"Contents");
  WriteSide(root, kSideLeft, left);
  WriteSide(root, kSideRight, right);
}

bool IsChange(const Qz_DOMElement& element, int col, const wchar_t* text)
{
  // Guards the index into kAttrNames; an unknown column counts as unchanged.
  if (col < 0 || col >= kColumnCount) return false;
  Qz_WString stored = element.GetAttrStr(kAttrNames[col]);
  // Null and "" both count as empty. With "abc" stored, "ABC" is no change, while "abd" and "" are
  // changes.
  bool storedEmpty = stored.IsEmpty(), textEmpty = !text || !*text;
  if (storedEmpty != textEmpty) return true;
  return !storedEmpty && ::lstrcmpiW(stored, text) != 0;
}

std::vector<Qz_WString> ComponentChoices(const Qz_NxdCompList* list, const Qz_NxdCompItem* edited)
{
  std::vector<Qz_WString> ids;
  // A null edited component gives a null container, which selects the top-level entries.
  const Qz_NxdCompItem* container = edited ? edited->Parent : nullptr;
  for (int i = 0; list && i < list->Count(); ++i) {
    const Qz_NxdCompItem* entry = list->GetEntry(i);
    if (!entry || entry->Kind == QZNXD_KIND_FORM || entry->Kind == QZNXD_KIND_DATASET) continue;
    // Only direct members of the container pass; entries nested deeper have another parent. The
    // edited component itself is in the list too.
    if (entry->Parent != container) continue;
    ids.push_back(entry->Name);
  }
  return ids;
}

QzCellPos FocusAfterDelete(QzCellPos before, int firstRow, int rowCount)
{
  int rows = rowCount - firstRow;
  if (rows <= 0) return {-1, -1};
  if (rows == 1) return {firstRow, 0};
  // With firstRow 1 and rowCount 4 the data rows are 1 to 3: a former row 2 stays 2, while 5 or -1
  // becomes 3.
  int row = before.row >= firstRow && before.row < rowCount ? before.row : rowCount - 1;
  return {row, before.col >= 0 ? before.col : 0};
}

}  // namespace splitctse
