/*
 * Runs the dialog that finds web services and registers a chosen one with the host. Find reads a
 * WSDL address or scans the local web server; the two Search buttons query a UDDI registry. All of
 * them clear the old results and then fill the same tree, where the item images, not the texts,
 * tell services and WSDL addresses apart. A selection in the tree suggests a name, and Insert
 * combines the name with an address. m_nSearchKind and m_nUrlKind remember how the tree was
 * filled, because that decides where Insert takes the address from.
 */
#include "NxdWebRefDlg.h"

#include "NxdDialogTemplate.h"

namespace {

std::vector<WORD> BuildTemplate() {
  using namespace nxddlg;
  std::vector<WORD> t;
  // A dialog template states its item count up front, and 15 is the number of AddItem calls below;
  // a new control has to change both.
  Begin(t, kResizableStyle, 330, 250, L"Insert Web Reference", 15);
  AddItem(t, BS_GROUPBOX, 7, 3, 316, 62, CDlgInsertWebRef::kIdGroup, kButton, L"");
  AddItem(t, SS_LEFT, 14, 16, 40, 10, CDlgInsertWebRef::kIdUrlLabel, kStatic, L"URL :");
  // CBS_SORT is left out on purpose of the index tests: OnFind and PrepareUddiSearch rely on the
  // fixed items staying at places 0 to 3.
  AddItem(t, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 58, 14, 200, 120, CDlgInsertWebRef::kIdUrl,
          kCombo, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 264, 13, 52, 14, CDlgInsertWebRef::kIdFind, kButton, L"Find");
  AddItem(t, SS_LEFT, 14, 32, 40, 10, CDlgInsertWebRef::kIdServiceLabel, kStatic, L"Service:");
  AddItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 58, 30, 200, 12, CDlgInsertWebRef::kIdService, kEdit, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 264, 29, 52, 14, CDlgInsertWebRef::kIdSearchService, kButton, L"Search");
  AddItem(t, SS_LEFT, 14, 48, 40, 10, CDlgInsertWebRef::kIdProviderLabel, kStatic, L"Provider:");
  AddItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 58, 46, 200, 12, CDlgInsertWebRef::kIdProvider, kEdit, L"");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 264, 45, 52, 14, CDlgInsertWebRef::kIdSearchProvider, kButton, L"Search");
  AddItem(t, SS_LEFT | WS_BORDER, 7, 70, 316, 150, CDlgInsertWebRef::kIdTree, kStatic, L"");
  AddItem(t, SS_LEFT, 7, 229, 80, 10, CDlgInsertWebRef::kIdNameLabel, kStatic, L"Web Reference Name:");
  AddItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 88, 227, 118, 12, CDlgInsertWebRef::kIdName, kEdit, L"");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 212, 226, 52, 14, CDlgInsertWebRef::kIdInsert, kButton, L"&Insert");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 271, 226, 52, 14, IDCANCEL, kButton, L"&Close");
  return t;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgInsertWebRef, CXTResizeDialog)
ON_BN_CLICKED(CDlgInsertWebRef::kIdInsert, &CDlgInsertWebRef::OnInsert)
ON_BN_CLICKED(CDlgInsertWebRef::kIdSearchService, &CDlgInsertWebRef::OnSearchService)
ON_BN_CLICKED(CDlgInsertWebRef::kIdSearchProvider, &CDlgInsertWebRef::OnSearchProvider)
ON_NOTIFY(TVN_SELCHANGEDW, CDlgInsertWebRef::kIdTree, &CDlgInsertWebRef::OnSelChangedTree)
ON_EN_CHANGE(CDlgInsertWebRef::kIdName, &CDlgInsertWebRef::OnChangeName)
ON_BN_CLICKED(CDlgInsertWebRef::kIdFind, &CDlgInsertWebRef::OnFind)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgInsertWebRef::CDlgInsertWebRef(INxdWebRefHost& host, CWnd* parent, const std::wstring& historyKey)
    : CXTResizeDialog(), m_host(host), m_addresses(historyKey) {
  m_pParentWnd = parent;
}

INT_PTR CDlgInsertWebRef::DoModal() {
  // Kept in a member so that the template lives as long as the modal dialog that is run from it.
  m_template = BuildTemplate();
  return nxddlg::RunModal(*this, m_template, m_pParentWnd);
}

BOOL CDlgInsertWebRef::OnInitDialog() {
  CXTResizeDialog::OnInitDialog();
  // The template holds a static control where the tree belongs. Its area is read before it is
  // destroyed, and it is destroyed before the tree takes over kIdTree, so that the id, and the
  // notifications mapped to it, mean one window.
  CRect area = nxddlg::PlaceholderArea(*this, kIdTree);
  GetDlgItem(kIdTree)->DestroyWindow();
  m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                    TVS_SHOWSELALWAYS,
                area, this, kIdTree);
  if (CImageList* images = m_host.TreeImages()) {
    m_tree.SetImageList(images, TVSIL_NORMAL);
  }
  SetResize(kIdGroup, TkAnchor(0, 0), TkAnchor(1, 0));
  for (UINT id : {kIdUrlLabel, kIdServiceLabel, kIdProviderLabel}) SetResize(id, TkAnchor(0, 0), TkAnchor(0, 0));
  for (UINT id : {kIdUrl, kIdService, kIdProvider}) SetResize(id, TkAnchor(0, 0), TkAnchor(1, 0));
  for (UINT id : {kIdFind, kIdSearchService, kIdSearchProvider}) SetResize(id, TkAnchor(1, 0), TkAnchor(1, 0));
  SetResize(kIdTree, TkAnchor(0, 0), TkAnchor(1, 1));
  SetResize(kIdNameLabel, TkAnchor(0, 1), TkAnchor(0, 1));
  SetResize(kIdName, TkAnchor(0, 1), TkAnchor(1, 1));
  SetResize(kIdInsert, TkAnchor(1, 1), TkAnchor(1, 1));
  SetResize(IDCANCEL, TkAnchor(1, 1), TkAnchor(1, 1));
  m_addresses.Load();
  CComboBox* urls = (CComboBox*)GetDlgItem(kIdUrl);
  for (const std::wstring& item : m_addresses.Items()) urls->AddString(item.c_str());
  GetDlgItem(kIdInsert)->EnableWindow(FALSE);
  AutoPlacement(L"DlgInsertWebRef");
  return TRUE;
}

void CDlgInsertWebRef::OnDestroy() { CXTResizeDialog::OnDestroy(); }

std::wstring CDlgInsertWebRef::Text(UINT id) {
  CString text;
  GetDlgItemText(id, text);
  return (LPCWSTR)text;
}

void CDlgInsertWebRef::Say(LPCWSTR text, LPCWSTR caption, UINT type) { MessageBox(text, caption, type); }

void CDlgInsertWebRef::ClearResults() {
  m_tree.DeleteAllItems();
  // A new tree item may get the handle value of a deleted one. Without this reset OnSelChangedTree
  // could take it for the item already selected and suggest no name.
  m_hSelItem = nullptr;
  SetDlgItemText(kIdName, L"");
  GetDlgItem(kIdInsert)->EnableWindow(FALSE);
}

// The list keeps every address added while the dialog is open; the registry
// keeps sixteen.
void CDlgInsertWebRef::AddUrlToHistory(const std::wstring& url) {
  // Only 0, a known address, stops here. After -1 the address is in m_addresses though not in the
  // registry, so the combo box still gets it and both lists stay in step.
  if (m_addresses.Add(url) == 0) return;
  ((CComboBox*)GetDlgItem(kIdUrl))->AddString(url.c_str());
}

HTREEITEM CDlgInsertWebRef::AddItem(const std::wstring& text, int image, HTREEITEM parent) {
  return m_tree.InsertItem(text.c_str(), image, image, parent ? parent : TVI_ROOT, TVI_LAST);
}

// Sets the kinds that OnInsert reads later: 0 and 3 for a WSDL address, 0 and 0 for the local
// server. The results are cleared even when the address is empty. The local label counts when
// chosen from the list or typed exactly.
void CDlgInsertWebRef::OnFind() {
  m_nSearchKind = 0;
  ClearResults();
  const std::wstring text = Text(kIdUrl);
  if (text.empty()) return;
  CWaitCursor wait;
  CComboBox* urls = (CComboBox*)GetDlgItem(kIdUrl);
  const int selected = urls->GetCurSel();
  const bool local = selected == 0 || text == kWrLocalLabel;
  m_strUrl = text;
  if (!local) {
    m_nUrlKind = 3;
    FindByWsdlUrl();
  } else {
    m_nUrlKind = 0;
    FindOnLocalWebServer();
  }
}

void CDlgInsertWebRef::FindByWsdlUrl() {
  // Joins the history before it is read, so an address that fails is remembered too.
  AddUrlToHistory(m_strUrl);
  std::vector<NxdWebRefService> services;
  std::wstring error;
  if (!NxdFindWsdlServices(m_strUrl, services, error)) {
    Say(error.c_str(), L"Search Web service", MB_OK | MB_ICONERROR);
    return;
  }
  HTREEITEM first = nullptr;
  for (const NxdWebRefService& service : services) {
    HTREEITEM item = AddItem(service.name, kWrService, nullptr);
    if (!first) first = item;
    for (const std::wstring& method : service.methods) AddItem(method + L" ()", kWrMethod, item);
  }
  if (first) {
    // Selecting sends TVN_SELCHANGED at once, and its handler writes the cleaned-up name. The next
    // line then replaces that with the service name as the WSDL has it, so the two must stay in
    // this order.
    m_tree.SelectItem(first);
    SetDlgItemText(kIdName, services.front().name.c_str());
  }
}

void CDlgInsertWebRef::FindOnLocalWebServer() {
  std::wstring root;
  DWORD error = 0;
  if (!NxdLocalWebRoot(root, error)) {
    CString reason;
    LPWSTR system = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, (LPWSTR)&system, 0, nullptr);
    reason.Format(L"Fail to get IIS root path:\n%s\nMaybe, IIS is not installed at your host machine.",
                  system ? system : L"");
    // FormatMessageW allocated this buffer, and LocalFree is its matching release.
    if (system) ::LocalFree(system);
    Say(reason, AfxGetAppName() ? AfxGetAppName() : L"Insert Web Reference", MB_OK);
    return;
  }
  m_strIisRoot = root;
  const std::vector<NxdAsmxFile> files = NxdFindAsmxFiles(root, m_host.LocalWebServerAddress());
  if (files.empty()) {
    Say(L"Not Found WSDL Files", L"Find WSDL", MB_OK | MB_ICONWARNING);
    return;
  }
  // The inner call runs first, since its handle is the parent of the address item. This gives the
  // shape OnInsert expects: a kWrService item with a kWrWsdl item below it.
  for (const NxdAsmxFile& file : files) AddItem(file.url, kWrWsdl, AddItem(file.name, kWrService, nullptr));
}

// The inquiry address: a public registry's for its fixed item, else the
// text, which joins the history.
BOOL CDlgInsertWebRef::PrepareUddiSearch(LPCWSTR caption) {
  const std::wstring text = Text(kIdUrl);
  if (text.empty()) return FALSE;
  const int selected = ((CComboBox*)GetDlgItem(kIdUrl))->GetCurSel();
  // Index and leading text must both agree before the host's address is used. Index 2 with "UDDI
  // Directory..." asks the host for address 1; any other text is taken as an address itself.
  if (selected == 2 && text.compare(0, 5, L"UDDI ") == 0) {
    m_nUrlKind = 1;
    m_strUrl = m_host.UddiInquiryAddress(1);
  } else if (selected == 3 && text.compare(0, 5, L"Test ") == 0) {
    m_nUrlKind = 2;
    m_strUrl = m_host.UddiInquiryAddress(2);
  } else {
    m_nUrlKind = 3;
    m_strUrl = text;
    AddUrlToHistory(m_strUrl);
  }
  // Only the host's answer can be empty here, as an empty text has already returned.
  if (m_strUrl.empty()) {
    Say(L"The address of the UDDI registry is not set.", caption, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  return TRUE;
}

HTREEITEM CDlgInsertWebRef::AddNode(const NxdWebRefNode& node, HTREEITEM parent) {
  HTREEITEM item = AddItem(node.text, node.image, parent);
  for (const NxdWebRefNode& child : node.children) AddNode(child, item);
  // Expanding comes after the children are added, because a tree item without children has nothing
  // to expand.
  if (node.expanded) m_tree.Expand(item, TVE_EXPAND);
  return item;
}

void CDlgInsertWebRef::ShowUddiResult(const std::vector<NxdWebRefNode>& tree,
                                      const std::vector<NxdUddiMessage>& messages) {
  HTREEITEM first = nullptr;
  for (const NxdWebRefNode& node : tree) {
    HTREEITEM item = AddNode(node, nullptr);
    if (!first) first = item;
  }
  // The items are already in the tree when the messages appear; the selection follows once they
  // are closed. The first item is a provider with no service above it, so Insert stays disabled
  // until the user selects something at or below a service.
  for (const NxdUddiMessage& m : messages) Say(m.text.c_str(), m.caption.c_str(), MB_OK | m.type);
  if (first) {
    m_tree.SelectItem(first);
    m_tree.EnsureVisible(first);
  }
}

// Kind 1 makes OnInsert take the address from the tree instead of m_strUrl, which holds the
// registry's address here. The search's return value is not needed, since messages already say
// what went wrong.
void CDlgInsertWebRef::OnSearchService() {
  m_nSearchKind = 1;
  ClearResults();
  if (!PrepareUddiSearch(L"Search For WebService")) return;
  CWaitCursor wait;
  m_strServiceName = Text(kIdService);
  if (m_strServiceName.empty()) m_strServiceName = L"%";
  NxdUddiClient client(m_strUrl);
  std::vector<NxdWebRefNode> tree;
  std::vector<NxdUddiMessage> messages;
  NxdUddiSearchServices(client, m_strServiceName, tree, messages);
  ShowUddiResult(tree, messages);
}

void CDlgInsertWebRef::OnSearchProvider() {
  m_nSearchKind = 2;
  ClearResults();
  if (!PrepareUddiSearch(L"Search For BusinessService")) return;
  CWaitCursor wait;
  m_strProviderName = Text(kIdProvider);
  if (m_strProviderName.empty()) m_strProviderName = L"%";
  NxdUddiClient client(m_strUrl);
  std::vector<NxdWebRefNode> tree;
  std::vector<NxdUddiMessage> messages;
  NxdUddiSearchProviders(client, m_strProviderName, tree, messages);
  ShowUddiResult(tree, messages);
}

// Climbs from the item to the nearest service, itself included, so a selected method, binding or
// address counts for its service. A provider has none above it and gives null.
HTREEITEM CDlgInsertWebRef::FindServiceItem(HTREEITEM item) {
  for (; item; item = m_tree.GetParentItem(item)) {
    int image = 0, selected = 0;
    m_tree.GetItemImage(item, image, selected);
    if (image == kWrService) return item;
    if (image == kWrStop) return nullptr;
  }
  return nullptr;
}

// Depth first, the item itself first.
HTREEITEM CDlgInsertWebRef::FindWsdlItem(HTREEITEM item) {
  if (!item) return nullptr;
  int image = 0, selected = 0;
  m_tree.GetItemImage(item, image, selected);
  if (image == kWrWsdl) return item;
  // With several bindings the first WSDL address in tree order is the one taken.
  for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
    if (HTREEITEM found = FindWsdlItem(child)) return found;
  return nullptr;
}

void CDlgInsertWebRef::OnSelChangedTree(NMHDR*, LRESULT* result) {
  *result = 0;
  HTREEITEM item = m_tree.GetSelectedItem();
  // A repeated notice for the same item must not overwrite a name the user has typed. Moving to
  // another item does, even within the same service.
  if (item == m_hSelItem) return;
  m_hSelItem = item;
  UpdateSuggestedName();
}

void CDlgInsertWebRef::UpdateSuggestedName() {
  HTREEITEM service = FindServiceItem(m_hSelItem);
  m_strSuggestedName = service ? NxdSuggestedWebRefName((LPCWSTR)m_tree.GetItemText(service)) : L"";
  SetDlgItemText(kIdName, m_strSuggestedName.c_str());
  GetDlgItem(kIdInsert)->EnableWindow(!m_strSuggestedName.empty());
}

void CDlgInsertWebRef::OnChangeName() {
  // An edit control can send EN_CHANGE while the dialog is still being created, before
  // OnInitDialog has made the tree.
  if (!m_tree.m_hWnd) return;
  GetDlgItem(kIdInsert)->EnableWindow(m_tree.GetCount() > 0 && !Text(kIdName).empty());
}

void CDlgInsertWebRef::OnInsert() {
  const std::wstring name = Text(kIdName);
  CString text;
  // A name registered in another case would take over that entry: refused too.
  if (name.empty()) return;
  // Checked before anything is stored, so after a refusal the user can correct the name and try
  // again.
  if (m_host.IsWebServiceRegistered(name.c_str())) {
    text.Format(L"\"%s\" Web service item is already exist.", name.c_str());
    Say(text, L"Insert Web Reference", MB_OK | MB_ICONWARNING);
    GetDlgItem(kIdName)->SetFocus();
    return;
  }
  m_strRefName = name;
  // After Find with a WSDL address the reference uses the address remembered by OnFind, not what
  // the combo box shows now, and the tree holds no address item. In the other cases the address is
  // read from the tree.
  if (m_nSearchKind == 0 && m_nUrlKind == 3) {
    m_strRefUrl = m_strUrl;
  } else {
    // Both helpers accept null, so no selection or no service above it ends in the quiet return
    // below.
    HTREEITEM wsdl = FindWsdlItem(FindServiceItem(m_tree.GetSelectedItem()));
    if (!wsdl) return;
    m_strRefUrl = NxdWebRefAddressOf((LPCWSTR)m_tree.GetItemText(wsdl));
  }
  // Nothing closes the dialog after a success, so further references can be inserted from the same
  // results.
  if (!m_host.RegisterWebService(m_strRefName.c_str(), m_strRefUrl.c_str())) return;
  text.Format(L"\"%s\" Web service item is inserted.", name.c_str());
  Say(text, L"Insert Web Reference", MB_OK);
}
