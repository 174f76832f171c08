// "Domain": the project's domain as a tree (root "Domain", one item per
// domain item, labelled by its id). In picker mode, which the property bar
// uses for properties of the domain kind, a double click on an item or OK
// ends the dialog with the item's dotted path (empty for the root).
#pragma once
#include <mfclayer.h>

#include <map>

#include "NxdAppConfigRes.h"
#include "NxdDomainFile.h"

class CDlgEditDomain : public CDialog {
 public:
  enum { IDD = IDD_EDIT_DOMAIN };
  // The domain of the project whose Start XML is startXml, in its code page.
  CDlgEditDomain(CWnd* parent, LPCWSTR startXml, UINT codePage);

  BOOL m_bPicker = FALSE;  // set before the dialog runs
  CString m_strPicked;     // the picked path after IDOK in picker mode

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTreeDblClk(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void FillItems(const Qz_DOMElement* element, HTREEITEM parent, int depth);
  // The path of the selected item into m_strPicked; FALSE for the root.
  BOOL TakeSelectedPath();

  CString m_strStartXml;
  UINT m_nCodePage;
  NxdDomainFile m_domain;
  std::map<HTREEITEM, const Qz_DOMElement*> m_elements;
};
