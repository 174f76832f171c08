// The XPath map editor without its windows: the tree of an XML structure
// (a web-service method's output from the WSDL entries of the designer's
// web-service list, or a data object's contents), the root item that the
// dataset's XPath selects, and the columns mapped on tree items with their
// ids and map values ("<this>.Name", "<this>@id", "<parent>.Other.X").
#pragma once

#include <qz/QzDataset.h>
#include <qz/QzXml.h>

#include <string>
#include <vector>

enum NxdSchemaImage { kSchemaComplex = 45, kSchemaEnum = 46, kSchemaLeaf = 40, kSchemaAttribute = 41 };

struct NxdSchemaItem {
  std::wstring text;
  int image = kSchemaLeaf;
  int parent = -1;
  std::vector<int> children;
};

struct NxdMapRow {
  std::wstring id, mapValue;
  int link = -1;     // the tree item the column is mapped on
  int unknown = 0;   // its map value reaches no item (shown red)
};

class NxdXPathMap {
 public:
  // The tree. Item numbers stay valid until the tree is rebuilt.
  const std::vector<NxdSchemaItem>& Items() const { return m_items; }
  const std::vector<int>& TopItems() const { return m_top; }
  // The text with "[]" removed, cut before the first run of four blanks.
  std::wstring NameOf(int item) const;
  int FindItem(const std::wstring& dottedNames) const;  // by names from the top, -1

  // webService: the "WebService" element of the web-service list. The
  // method's outputs of a complex type, with their parameters; 0 when the
  // service or method is not listed.
  int BuildServiceTree(const Qz_DOMElement* webService, const std::wstring& service, const std::wstring& method);
  // A data object's contents: the children of its first element.
  int BuildDataObjectTree(const wchar_t* contentsXml);

  int GetRoot() const { return m_root; }
  const std::wstring& GetXPath() const { return m_xpath; }
  // The root item that an XPath selects (-1 none); every link is dropped without one.
  int FindRootFromXPath(const std::wstring& xpath);
  // The item becomes the root: its XPath, and every map value rebased.
  void SetRootItem(int item);
  std::wstring RootXPathOf(int item) const;

  // The columns.
  const std::vector<NxdMapRow>& Rows() const { return m_rows; }
  std::wstring MapValueOf(int item) const;
  std::wstring ColumnIdOf(int item) const;
  // Adds the item (with allChildren its children instead, when it has any)
  // at position (advanced per row added); 0 without a root item.
  int AddItemAsColumn(int item, int& position, int allChildren);
  // The item a map value reaches from start (-2 the top level), -1 none.
  int ResolveMapValue(int start, const std::wstring& value) const;
  // One row per normal column of the dataset; answers the rows whose map
  // value reaches no item.
  int LoadColumns(const Qz_Dataset& dataset);
  void DeleteRows(std::vector<int> rows);
  // A row typed in the grid: its id and value, the item it reaches (-1: the
  // row keeps its link and shows as unknown).
  void EditRow(int row, const std::wstring& id, const std::wstring& mapValue, int reached);
  // The mapped columns: every row with an id, its map value; a column of
  // that id in the dataset given keeps its type and size, a new one is a
  // STRING of 256.
  Qz_Dataset BuildDataset(const Qz_Dataset& previous) const;
  // "xmlns:p='uri'" entries, most recent first, joined by ";".
  std::wstring NameSpaceInfo() const;

 private:
  int Add(int parent, const std::wstring& text, int image);
  void InsertComplexType(const Qz_DOMElement* wsdl, const Qz_DOMElement* complexes, const std::wstring& text,
                         const Qz_DOMElement* complex, int parent, bool array, int depth);
  void RegisterPrefix(const Qz_DOMElement* wsdl, const std::wstring& prefix);
  void BuildDataObjectItems(const Qz_DOMElement* element, int parent);
  std::vector<std::wstring> NamesFromTop(int item) const;
  std::wstring RelativePathOf(int parent) const;
  bool IsIdTaken(const std::wstring& id) const;
  void Clear();

  std::vector<NxdSchemaItem> m_items;
  std::vector<int> m_top;
  int m_root = -1;
  std::wstring m_xpath;
  std::vector<NxdMapRow> m_rows;
  std::vector<std::pair<std::wstring, std::wstring>> m_namespaces;  // most recent first
  std::vector<std::wstring> m_seenPaths;
};
