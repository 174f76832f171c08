// "Edit XPathMap": a dataset's columns mapped on the tree of an XML
// structure (a web-service method's output or a data object's contents).
// The dialog shows the model (NxdXPathMap) and hands it the user's choices;
// the caller writes the answer into the dataset.
#pragma once

#include <mfclayer.h>
#include <qz/QzGridWnd.h>

#include <string>
#include <vector>

#include "NxdXPathMap.h"

enum NxdXPathMapControl : UINT {
  kXmServices = 1395,
  kXmMethods = 1397,
  kXmXPath = 1001,
  kXmDataObjects = 1401,
  kXmUseDataObject = 1334,
  kXmDataset = 1402,
  kXmNewDataset = 1391,
  kXmTree = 1280,
  kXmGrid = 1417,
  kXmTest = 1393,
  kXmRoot = 1312,
  kXmAdd = 1105,
  kXmAddAll = 1310,
  kXmInsert = 1106,
  kXmInsertAll = 1109,
  kXmDelete = 1107,
  kXmDeleteAll = 1311,
};

struct NxdXPathDataObject {
  std::wstring name, contents;
};

class CDlgEditXPath : public CDialog {
 public:
  explicit CDlgEditXPath(CWnd* parent = nullptr) : CDialog() { m_pParentWnd = parent; }
  // The "WebService" element of the web-service list and the data objects.
  void SetSources(const Qz_DOMElement* webService, const std::vector<NxdXPathDataObject>& dataObjects) {
    m_webService = webService;
    m_dataObjects = dataObjects;
  }
  // The dataset and where its structure came from (SchemaInfo split).
  void SetDataset(const wchar_t* name, const Qz_Dataset& dataset) {
    m_name = name;
    m_dataset = dataset;
  }
  void SetSchema(const wchar_t* service, const wchar_t* method, const wchar_t* dataObject, const wchar_t* xpath) {
    m_service = service;
    m_method = method;
    m_dataObject = dataObject;
    m_xpath = xpath;
  }
  INT_PTR DoModal() override;

  NxdXPathMap& GetMap() { return m_map; }
  QzGridWnd& GetGrid() { return m_grid; }
  CTreeCtrl& GetTree() { return m_tree; }
  // The answer after IDOK.
  const std::wstring& GetDatasetName() const { return m_name; }
  int IsNewDataset() const { return m_newDataset; }
  const Qz_Dataset& GetDataset() const { return m_dataset; }
  const std::wstring& GetSchemaInfo() const { return m_schemaInfo; }
  const std::wstring& GetNameSpaceInfo() const { return m_nameSpaceInfo; }
  const std::wstring& GetXPath() const { return m_xpath; }
  // The tree item of a model item (null when not shown).
  HTREEITEM TreeItemOf(int item) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Cancel (or the close box) asks before a changed map is dropped.
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg LRESULT OnWarnUnknown(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ChooseService();
  void ChooseMethod();
  void ChooseDataObject();
  void SwitchSource();
  void AfterTreeBuilt();
  void ShowTree();
  void ShowRows();
  void AddSelected(bool insert, bool allChildren);
  int SelectedItem() const;
  // A control's text and a combo entry, whole whatever their length.
  std::wstring ComboText(UINT id) const;
  std::wstring ComboEntry(UINT id, int index) const;

  NxdXPathMap m_map;
  const Qz_DOMElement* m_webService = nullptr;
  std::vector<NxdXPathDataObject> m_dataObjects;
  std::wstring m_name, m_service, m_method, m_dataObject, m_xpath, m_schemaInfo, m_nameSpaceInfo;
  Qz_Dataset m_dataset;
  int m_newDataset = 0;
  std::wstring m_openedState;  // StateText() when the dialog opened
  std::wstring StateText() const;
  CTreeCtrl m_tree;
  QzGridWnd m_grid;
  std::vector<HTREEITEM> m_treeItems;
  std::vector<WORD> m_template;
};
