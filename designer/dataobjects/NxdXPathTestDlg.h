// "XPath Tester": an XPath tried on sample XML (pasted or imported) before
// it becomes a dataset's XPath; the selected nodes are shown as formatted
// XML and as a tree of categories (the elements, their texts and
// attributes). Apply hands the XPath back.
#pragma once

#include <mfclayer.h>

#include <functional>
#include <string>
#include <vector>

#include <qz/QzXml.h>

enum NxdXPathTestControl : UINT {
  kXtTabs = 1413,
  kXtTest = 1003,
  kXtImport = 1000,
  kXtXPath = 1002,
  kXtApply = 1414,
  kXtSource = 1418,
  kXtResult = 1419,
  kXtProperties = 1420,
};

// One line of the property view: depth, caption, value.
struct NxdXPathPropertyLine {
  int depth = 0;
  std::wstring caption, value;
  bool category = false;
};

// The categories of a result document: each element a category, under it
// "#Text" with its text, an item per attribute, then its child elements.
std::vector<NxdXPathPropertyLine> NxdXPathProperties(const Qz_XmlDOM& doc);

class CDlgEditXPathTest : public CDialog {
 public:
  explicit CDlgEditXPathTest(CWnd* parent = nullptr) : CDialog() { m_pParentWnd = parent; }
  void SetXPath(const wchar_t* xpath) { m_xpath = xpath ? xpath : L""; }
  bool GetXPath(std::wstring& xpath) const {
    xpath = m_xpath;
    return !m_xpath.empty();
  }
  INT_PTR DoModal() override;
  // The file Import reads; a test stands in for the open-file dialog.
  void SetFileChooser(std::function<std::wstring()> choose) { m_choose = std::move(choose); }
  // The source text and the test's results as shown.
  void SetSource(const wchar_t* xml);
  std::wstring GetResultText() const;
  const std::vector<NxdXPathPropertyLine>& GetProperties() const { return m_properties; }
  void RunTest();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;  // Test (Enter tests and keeps the window open)
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void ShowPage(int page);
  void Import();
  std::wstring Text(UINT id) const;

  std::wstring m_xpath;
  std::vector<NxdXPathPropertyLine> m_properties;
  std::function<std::wstring()> m_choose;
  CWnd m_tabs;
  CTreeCtrl m_tree;
  std::vector<WORD> m_template;
};
