// The XPath tester's selection: the sample XML read by the system's XML
// parser (MSXML through COM) with XPath as the selection language, and the
// XML of every node the XPath selects. The sample comes from outside (a
// pasted answer, an imported file), so the parser resolves no externals,
// validates nothing and takes no DTD: a document cannot make the designer
// read other files or fetch addresses.
#pragma once

#include <string>
#include <vector>

struct NxdXPathResult {
  int ok = 0;                       // the selection ran
  std::vector<std::wstring> nodes;  // each selected node's XML
  std::wstring error;               // why it did not run
};

NxdXPathResult NxdSelectXPath(const std::wstring& xml, const std::wstring& xpath);
// The nodes' XML, each followed by "\n".
std::wstring NxdJoinNodes(const NxdXPathResult& result);
