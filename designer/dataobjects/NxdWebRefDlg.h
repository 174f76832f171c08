// "Insert Web Reference" (CDlgInsertWebRef): Find on a WSDL address or on
// the local web server, the result tree, the suggested name and Insert,
// which registers the service through the host and stays open.
#pragma once
#include <mfclayer.h>
#include <tk/resize.h>

#include <string>
#include <vector>

#include "NxdUddi.h"
#include "NxdWebRef.h"

// What the dialog needs of the designer.
class INxdWebRefHost {
 public:
  virtual ~INxdWebRefHost() {}
  // Whether a web service of the name is registered (without regard to case).
  virtual BOOL IsWebServiceRegistered(LPCWSTR name) = 0;
  // Registers the service (the WSDL is loaded; a failure is said on the
  // Message pane) and shows it in the explorer's Web Service tree: TRUE
  // when it was registered.
  virtual BOOL RegisterWebService(LPCWSTR name, LPCWSTR url) = 0;
  // The address of the local machine's web server that stands for its root
  // folder ("http://localhost" unless set).
  virtual std::wstring LocalWebServerAddress() = 0;
  // The inquiry address of the public UDDI business registry (kind 1) or of
  // its test registry (kind 2); empty when not set.
  virtual std::wstring UddiInquiryAddress(int kind) = 0;
  // The designer's tree images, or null.
  virtual CImageList* TreeImages() = 0;
};

class CDlgInsertWebRef : public CXTResizeDialog {
 public:
  enum : UINT {
    kIdGroup = 1366, kIdUrlLabel = 1172, kIdUrl = 1359, kIdFind = 1000, kIdServiceLabel = 1362,
    kIdService = 1001, kIdSearchService = 1004, kIdProviderLabel = 1363, kIdProvider = 1003,
    kIdSearchProvider = 1005, kIdTree = 1368, kIdNameLabel = 1356, kIdName = 1002, kIdInsert = 1357
  };
  CDlgInsertWebRef(INxdWebRefHost& host, CWnd* parent,
                   const std::wstring& historyKey = L"Software\\Orvantek\\Nxd320U\\WSDLs");
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  int m_nUrlKind = 3;
  int m_nSearchKind = 0;
  std::wstring m_strServiceName, m_strProviderName;
  std::wstring m_strUrl, m_strSuggestedName, m_strRefName, m_strRefUrl, m_strIisRoot;

 protected:
  afx_msg void OnFind();
  afx_msg void OnInsert();
  afx_msg void OnSearchService();
  afx_msg void OnSearchProvider();
  afx_msg void OnSelChangedTree(NMHDR* header, LRESULT* result);
  afx_msg void OnChangeName();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ClearResults();
  void AddUrlToHistory(const std::wstring& url);
  void FindByWsdlUrl();
  void FindOnLocalWebServer();
  HTREEITEM AddItem(const std::wstring& text, int image, HTREEITEM parent);
  BOOL PrepareUddiSearch(LPCWSTR caption);
  void ShowUddiResult(const std::vector<NxdWebRefNode>& tree, const std::vector<NxdUddiMessage>& messages);
  HTREEITEM AddNode(const NxdWebRefNode& node, HTREEITEM parent);
  HTREEITEM FindServiceItem(HTREEITEM item);
  HTREEITEM FindWsdlItem(HTREEITEM item);
  void UpdateSuggestedName();
  std::wstring Text(UINT id);
  void Say(LPCWSTR text, LPCWSTR caption, UINT type);

  INxdWebRefHost& m_host;
  NxdWebRefAddresses m_addresses;
  CTreeCtrl m_tree;
  HTREEITEM m_hSelItem = nullptr;
  std::vector<WORD> m_template;
};
