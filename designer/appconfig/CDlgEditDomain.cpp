#include "CDlgEditDomain.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CDlgEditDomain, CDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_DOMAIN_TREE, OnTreeDblClk)
END_MESSAGE_MAP()

CDlgEditDomain::CDlgEditDomain(CWnd* parent, LPCWSTR startXml, UINT codePage)
    : CDialog(IDD, parent), m_strStartXml(startXml ? startXml : L""), m_nCodePage(codePage) {}

BOOL CDlgEditDomain::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND tree = ::GetDlgItem(m_hWnd, IDC_DOMAIN_TREE);
  TVINSERTSTRUCTW in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  wchar_t rootText[] = L"Domain";
  in.item.pszText = rootText;
  HTREEITEM root = (HTREEITEM)::SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
  // A domain file that is not XML leaves the tree empty below the root.
  if (m_domain.Load(m_strStartXml, m_nCodePage) >= 0) {
    m_elements[root] = m_domain.GetRoot();
    FillItems(m_domain.GetRoot(), root, 0);
  }
  TreeView_Expand(tree, root, TVE_EXPAND);
  TreeView_SelectItem(tree, root);
  return TRUE;
}

void CDlgEditDomain::FillItems(const Qz_DOMElement* element, HTREEITEM parent, int depth) {
  HWND tree = ::GetDlgItem(m_hWnd, IDC_DOMAIN_TREE);
  for (const Qz_DOMElement* item : NxdDomainFile::Items(element)) {
    CString id = NxdDomainFile::IdOf(item);
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = id.GetBuffer();
    HTREEITEM added = (HTREEITEM)::SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&in);
    id.ReleaseBuffer();
    m_elements[added] = item;
    FillItems(item, added, depth + 1);
    if (depth == 0) TreeView_Expand(tree, added, TVE_EXPAND);
  }
}

BOOL CDlgEditDomain::TakeSelectedPath() {
  HTREEITEM selected = TreeView_GetSelection(::GetDlgItem(m_hWnd, IDC_DOMAIN_TREE));
  auto found = m_elements.find(selected);
  CString path = found == m_elements.end() ? CString() : NxdDomainFile::PathOf(found->second);
  if (path.IsEmpty()) return FALSE;
  m_strPicked = path;
  return TRUE;
}

void CDlgEditDomain::OnTreeDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  if (m_bPicker && TakeSelectedPath()) EndDialog(IDOK);
}

void CDlgEditDomain::OnOK() {
  m_strPicked.Empty();
  if (m_bPicker) TakeSelectedPath();
  EndDialog(IDOK);
}
