/*
 * Lets the user pick an XML structure, shows it as a tree, and maps tree items to dataset columns
 * in a grid. Choices flow one way: a combo choice rebuilds the model's tree, the root is found
 * again from m_xpath, and tree and grid are then redrawn from the model. Buttons and cell edits
 * also change m_map first and the windows afterwards, so the model's row and item numbers are what
 * the handlers work with. DoModal needs the sources, dataset and schema set beforehand, and OnOK
 * turns the rows into the answer that the getters return.
 */
#include "NxdXPathMapDlg.h"

#include "NxdDialogTemplate.h"

#include <commctrl.h>

#include "NxdXPathTestDlg.h"

namespace {

enum : WORD { kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082, kComboClass = 0x0085 };
const UINT kWarnUnknownMessage = WM_APP + 0x62;

// The template items of the dialogs built in memory.
using nxddlg::AddItem;

// The tree and the grid are not among these items: OnInitDialog creates them in the space left on
// both sides of the middle button column, so moving items here means checking those two rectangles
// as well.
std::vector<WORD> BuildTemplate() {
  struct Item {
    DWORD style;
    short x, y, cx, cy;
    WORD id, cls;
    const wchar_t* text;
  };
  const DWORD combo = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, button = WS_TABSTOP | BS_PUSHBUTTON;
  const Item items[] = {
      {BS_GROUPBOX, 7, 4, 406, 44, 1399, kButtonClass, L"Source"},
      {SS_LEFT, 14, 17, 50, 10, 1394, kStaticClass, L"Web Service:  "},
      {combo, 66, 15, 134, 120, kXmServices, kComboClass, L""},
      {SS_LEFT, 210, 17, 36, 10, 1396, kStaticClass, L"Method:  "},
      {combo, 252, 15, 154, 120, kXmMethods, kComboClass, L""},
      {WS_TABSTOP | BS_AUTOCHECKBOX, 14, 32, 150, 10, kXmUseDataObject, kButtonClass, L"Use Data Object's Contents as Schema"},
      {SS_LEFT, 210, 33, 46, 10, 1400, kStaticClass, L"Data Object: "},
      {combo, 258, 31, 148, 120, kXmDataObjects, kComboClass, L""},
      {SS_LEFT, 7, 56, 36, 10, 1392, kStaticClass, L"Dataset:  "},
      {WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 44, 54, 120, 13, kXmDataset, kEditClass, L""},
      {button | BS_AUTOCHECKBOX | BS_PUSHLIKE, 168, 54, 40, 13, kXmNewDataset, kButtonClass, L"New"},
      {SS_LEFT, 216, 56, 30, 10, 1398, kStaticClass, L"XPath: "},
      {WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 246, 54, 130, 13, kXmXPath, kEditClass, L""},
      {button, 380, 54, 33, 13, kXmTest, kButtonClass, L"Test"},
      {button, 192, 72, 42, 14, kXmRoot, kButtonClass, L"Root"},
      {button, 192, 90, 42, 14, kXmAdd, kButtonClass, L"Add"},
      {button, 192, 108, 42, 14, kXmAddAll, kButtonClass, L"Add All"},
      {button, 192, 126, 42, 14, kXmInsert, kButtonClass, L"Insert"},
      {button, 192, 144, 42, 14, kXmInsertAll, kButtonClass, L"Insert All"},
      {button, 192, 168, 42, 14, kXmDelete, kButtonClass, L"Delete"},
      {button, 192, 186, 42, 14, kXmDeleteAll, kButtonClass, L"Delete All"},
      {WS_TABSTOP | BS_DEFPUSHBUTTON, 307, 279, 50, 14, IDOK, kButtonClass, L"OK"},
      {button, 363, 279, 50, 14, IDCANCEL, kButtonClass, L"Cancel"},
  };
  std::vector<WORD> t;
  nxddlg::Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 420, 300, L"Edit XPathMap",
                (WORD)(sizeof(items) / sizeof(items[0])));
  // The header already holds the item count taken from the same array, so exactly one AddItem call
  // per entry must follow. Their order is also the tab order.
  for (const Item& i : items) AddItem(t, i.style, i.x, i.y, i.cx, i.cy, i.id, i.cls, i.text);
  return t;
}

// Takes a position and a size in the template's units and answers pixels, so windows created by
// hand line up with the template's controls under any dialog font. With x 7 and cx 180 the right
// edge is 187 units before the mapping.
CRect DialogUnits(CWnd& dialog, int x, int y, int cx, int cy) {
  CRect r(x, y, x + cx, y + cy);
  ::MapDialogRect(dialog.m_hWnd, &r);
  return r;
}

// An empty start matches nothing, so a caller with no remembered name keeps its default entry.
// "order" matches "OrderService", but "OrderService" does not match "Order".
bool StartsNoCase(const std::wstring& text, const std::wstring& start) {
  return !start.empty() && text.size() >= start.size() && _wcsnicmp(text.c_str(), start.c_str(), start.size()) == 0;
}

// Characters a column id may not hold.
bool IsForbiddenIdChar(wchar_t c) { return wcschr(L"\t\n\r \"`~!#$%&'()*+,./:;<=>?@[\\]^{|}", c) != nullptr && c; }

// The column order is relied on elsewhere: ShowRows and OnNotify address the id as column 0 and
// the map value as column 1.
const grid_header_info_ kHeader[] = {{L"ID", QZGC_TEXT, QZGS_PLAIN, 100}, {L"Map Value", QZGC_TEXT, QZGS_PLAIN, 200}};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEditXPath, CDialog)
ON_MESSAGE(kWarnUnknownMessage, &CDlgEditXPath::OnWarnUnknown)
END_MESSAGE_MAP()

INT_PTR CDlgEditXPath::DoModal() {
  // The template is kept in a member because InitModalIndirect gets a pointer into it, and the
  // dialog is created from that memory only in the DoModal call below.
  m_template = BuildTemplate();
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), m_pParentWnd);
  return CDialog::DoModal();
}

// Also used for the edit boxes, since it reads plain window text. A missing control and an empty
// one both give an empty string.
std::wstring CDlgEditXPath::ComboText(UINT id) const {
  HWND control = ::GetDlgItem(m_hWnd, id);
  const int length = control ? ::GetWindowTextLengthW(control) : 0;
  if (length <= 0) return std::wstring();
  std::wstring text(length + 1, L'\0');
  // The buffer had one extra place for the terminator; resizing to the copied count drops it, so
  // comparisons and joined strings see no trailing null.
  text.resize(::GetWindowTextW(control, &text[0], length + 1));
  return text;
}

// A combo's entry whatever its length (the names come from files).
std::wstring CDlgEditXPath::ComboEntry(UINT id, int index) const {
  const LRESULT length = SendDlgItemMessage(id, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR || length <= 0) return std::wstring();
  std::wstring text((size_t)length + 1, L'\0');
  const LRESULT copied = SendDlgItemMessage(id, CB_GETLBTEXT, index, (LPARAM)&text[0]);
  text.resize(copied == CB_ERR ? 0 : (size_t)copied);
  return text;
}

BOOL CDlgEditXPath::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                  DialogUnits(*this, 7, 72, 180, 200), this, kXmTree);
  // A window created by hand does not take over the dialog's font by itself.
  m_tree.SetFont(GetFont());
  m_grid.Create(DialogUnits(*this, 238, 72, 175, 200), this, kXmGrid);
  m_grid.InitHeader(kHeader, 2);
  for (int i = 0; m_webService && i < m_webService->GetChildElementCount(); ++i) {
    const Qz_DOMElement* e = m_webService->GetChildElement(i);
    if (e && e->GetTag().CompareNoCase(L"WSDL") == 0)
      SendDlgItemMessage(kXmServices, CB_ADDSTRING, 0, (LPARAM)e->GetAttrStr(L"Name").GetString());
  }
  for (const NxdXPathDataObject& o : m_dataObjects)
    SendDlgItemMessage(kXmDataObjects, CB_ADDSTRING, 0, (LPARAM)o.name.c_str());
  SetDlgItemText(kXmDataset, m_name.c_str());
  SetDlgItemText(kXmXPath, m_xpath.c_str());
  m_map.FindRootFromXPath(m_xpath);
  if (!m_dataObject.empty()) CheckDlgButton(kXmUseDataObject, BST_CHECKED);
  SwitchSource();
  // Map values are resolved against the tree, so the columns load only after SwitchSource has
  // built it. The warning is posted rather than shown here, so that it comes up once
  // initialisation has returned.
  if (m_map.LoadColumns(m_dataset) > 0) PostMessage(kWarnUnknownMessage);
  ShowRows();
  // Taken last, so the entries that SwitchSource picks by default do not count as changes by the
  // user.
  m_openedState = StateText();
  return TRUE;
}

// What OK would hand back: the names, the source, the root and the rows.
std::wstring CDlgEditXPath::StateText() const {
  // The separators keep neighbouring fields apart: id "ab" with value "c" must not read the same
  // as id "a" with value "bc". An edit that is undone by hand gives the same text again, and
  // closing then asks nothing.
  std::wstring state = ComboText(kXmDataset) + L"\n" + ComboText(kXmXPath) + L"\n" + ComboText(kXmServices) + L"\n" +
                       ComboText(kXmMethods) + L"\n" + ComboText(kXmDataObjects) + L"\n" +
                       (IsDlgButtonChecked(kXmUseDataObject) == BST_CHECKED ? L"1" : L"0") + L"\n" +
                       std::to_wstring(m_map.GetRoot()) + L"\n" + std::to_wstring(m_newDataset) + L"\n";
  for (const NxdMapRow& row : m_map.Rows()) state += row.id + L"\t" + row.mapValue + L"\n";
  return state;
}

void CDlgEditXPath::OnCancel() {
  if (StateText() != m_openedState &&
      MessageBox(L"Are you sure to Close without save?", L"Close", MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  EndDialog(IDCANCEL);
}

LRESULT CDlgEditXPath::OnWarnUnknown(WPARAM, LPARAM) {
  MessageBox(L"Some MapValue(or XPath) has unknown path.\nPlease modify the red colored MapValue.", L"Warning",
             MB_OK | MB_ICONWARNING);
  return 0;
}

// The combo entry that begins with the name (or the first), its tree built.
void CDlgEditXPath::SwitchSource() {
  const bool useDataObject = IsDlgButtonChecked(kXmUseDataObject) == BST_CHECKED;
  GetDlgItem(kXmServices)->EnableWindow(!useDataObject);
  GetDlgItem(kXmMethods)->EnableWindow(!useDataObject);
  GetDlgItem(kXmDataObjects)->EnableWindow(useDataObject);
  const UINT combo = useDataObject ? kXmDataObjects : kXmServices;
  const std::wstring& wanted = useDataObject ? m_dataObject : m_service;
  const int count = (int)SendDlgItemMessage(combo, CB_GETCOUNT, 0, 0);
  // Without entries the index stays -1, which clears the combo's selection, and the Choose method
  // that follows then reads an empty name.
  int chosen = count > 0 ? 0 : -1;
  for (int i = 0; i < count; ++i) {
    if (StartsNoCase(ComboEntry(combo, i), wanted)) {
      chosen = i;
      break;
    }
  }
  // Setting the selection by message sends no CBN_SELCHANGE, so the tree has to be built by the
  // direct call below.
  SendDlgItemMessage(combo, CB_SETCURSEL, chosen, 0);
  if (useDataObject)
    ChooseDataObject();
  else
    ChooseService();
}

// Refills the method list for the chosen service and goes on to ChooseMethod. m_method still holds
// the previous choice here, so a method whose name begins with it is selected again when the new
// service has one.
void CDlgEditXPath::ChooseService() {
  m_service = ComboText(kXmServices);
  SendDlgItemMessage(kXmMethods, CB_RESETCONTENT, 0, 0);
  const Qz_DOMElement* wsdl = nullptr;
  for (int i = 0; m_webService && i < m_webService->GetChildElementCount() && !wsdl; ++i) {
    const Qz_DOMElement* e = m_webService->GetChildElement(i);
    // The tag is compared without regard to case, the service name exactly; the loop ends at the
    // first match.
    if (e && e->GetTag().CompareNoCase(L"WSDL") == 0 && m_service == e->GetAttrStr(L"Name").GetString()) wsdl = e;
  }
  const Qz_DOMElement* service = wsdl ? wsdl->GetChildElement(L"service") : nullptr;
  for (int i = 0; service && i < service->GetChildElementCount(); ++i) {
    const Qz_DOMElement* m = service->GetChildElement(i);
    if (m && m->GetTag().CompareNoCase(L"method") == 0)
      SendDlgItemMessage(kXmMethods, CB_ADDSTRING, 0, (LPARAM)m->GetAttrStr(L"Name").GetString());
  }
  const int count = (int)SendDlgItemMessage(kXmMethods, CB_GETCOUNT, 0, 0);
  int chosen = count > 0 ? 0 : -1;
  for (int i = 0; i < count; ++i) {
    if (StartsNoCase(ComboEntry(kXmMethods, i), m_method)) {
      chosen = i;
      break;
    }
  }
  SendDlgItemMessage(kXmMethods, CB_SETCURSEL, chosen, 0);
  // Narrows what SwitchSource enabled: a service without methods leaves nothing to choose.
  GetDlgItem(kXmMethods)->EnableWindow(count > 0 && IsDlgButtonChecked(kXmUseDataObject) != BST_CHECKED);
  ChooseMethod();
}

// Runs for an empty method too, so the tree and the rows are refreshed instead of still showing
// the previous method.
void CDlgEditXPath::ChooseMethod() {
  m_method = ComboText(kXmMethods);
  m_map.BuildServiceTree(m_webService, m_service, m_method);
  AfterTreeBuilt();
}

// An object name that is not in the list leaves the contents empty, and the tree is rebuilt from
// that. If a name occurs twice, the later entry's contents are used.
void CDlgEditXPath::ChooseDataObject() {
  m_dataObject = ComboText(kXmDataObjects);
  std::wstring contents;
  for (const NxdXPathDataObject& o : m_dataObjects)
    if (o.name == m_dataObject) contents = o.contents;
  m_map.BuildDataObjectTree(contents.c_str());
  AfterTreeBuilt();
}

// Item numbers do not survive a rebuild, so the root is looked up again by path before anything is
// drawn. ShowRows follows because losing the root also drops the links of the rows.
void CDlgEditXPath::AfterTreeBuilt() {
  m_map.FindRootFromXPath(m_xpath);
  ShowTree();
  ShowRows();
}

HTREEITEM CDlgEditXPath::TreeItemOf(int item) const {
  return item >= 0 && item < (int)m_treeItems.size() ? m_treeItems[item] : nullptr;
}

// Fills m_treeItems so that a model item number leads to its tree handle. The single pass needs
// each parent listed ahead of its children, as the parent's handle is looked up while the child is
// inserted.
void CDlgEditXPath::ShowTree() {
  m_tree.DeleteAllItems();
  m_treeItems.assign(m_map.Items().size(), nullptr);
  for (size_t i = 0; i < m_map.Items().size(); ++i) {
    const NxdSchemaItem& item = m_map.Items()[i];
    HTREEITEM parent = item.parent >= 0 ? m_treeItems[item.parent] : TVI_ROOT;
    std::wstring text = item.text;
    // The "@" is for display only; the model's text stays without it and the kind is told by the
    // image.
    if (item.image == kSchemaAttribute) text = L"@" + text;
    m_treeItems[i] = m_tree.InsertItem(text.c_str(), parent);
    // The way back from handle to model number, read by SelectedItem.
    m_tree.SetItemData(m_treeItems[i], i);
  }
  // Expanding waits until all items are in, because an item without children cannot be expanded.
  for (HTREEITEM h : m_treeItems) m_tree.Expand(h, TVE_EXPAND);
  HTREEITEM root = TreeItemOf(m_map.GetRoot());
  if (root) {
    m_tree.SetItemState(root, TVIS_BOLD, TVIS_BOLD);
    m_tree.SelectItem(root);
  } else if (!m_map.TopItems().empty()) {
    m_tree.SelectItem(TreeItemOf(m_map.TopItems()[0]));
  }
  const BOOL any = !m_map.Items().empty();
  for (UINT id : {kXmRoot, kXmAdd, kXmAddAll, kXmInsert, kXmInsertAll}) GetDlgItem(id)->EnableWindow(any);
}

void CDlgEditXPath::ShowRows() {
  m_grid.Redraw(FALSE);
  m_grid.DeleteAllRows();
  for (const NxdMapRow& row : m_map.Rows()) {
    const int r = m_grid.RowAdd();
    m_grid.SetCellText(r, 0, row.id.c_str());
    m_grid.SetCellText(r, 1, row.mapValue.c_str());
    // Rows are rebuilt from scratch on each call, so the colour must be set again from the model's
    // unknown mark.
    m_grid.SetCellTextColor(r, 1, row.unknown ? RGB(255, 0, 0) : CLR_DEFAULT);
  }
  m_grid.Redraw(TRUE);
  GetDlgItem(kXmDeleteAll)->EnableWindow(!m_map.Rows().empty());
}

int CDlgEditXPath::SelectedItem() const {
  HTREEITEM h = m_tree.GetSelectedItem();
  return h ? (int)m_tree.GetItemData(h) : -1;
}

// Backs Add, Add All, Insert and Insert All. The model adds nothing without a root, so a missing
// one is settled first, and declining that question leaves everything unchanged.
void CDlgEditXPath::AddSelected(bool insert, bool allChildren) {
  const int item = SelectedItem();
  if (item < 0) return;
  if (m_map.GetRoot() < 0) {
    if (MessageBox(L"Root item has not been specified yet.\nWould you want to set the selected item as the root item?",
                   L"Edit XPathMap", MB_YESNO | MB_ICONWARNING) != IDYES)
      return;
    m_map.SetRootItem(item);
    m_xpath = m_map.GetXPath();
    SetDlgItemText(kXmXPath, m_xpath.c_str());
    ShowTree();
  }
  const QzCellPos focus = m_grid.GetFocusCell();
  // Grid row 0 is the header, so grid row 3 is model row 2. Add, or an Insert with the focus
  // outside the data rows, passes -1.
  int position = insert && focus.row >= 1 ? focus.row - 1 : -1;
  m_map.AddItemAsColumn(item, position, allChildren ? 1 : 0);
  ShowRows();
}

BOOL CDlgEditXPath::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == CBN_SELCHANGE) {
    if (id == kXmServices) ChooseService();
    else if (id == kXmMethods) ChooseMethod();
    else if (id == kXmDataObjects) ChooseDataObject();
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kXmUseDataObject: SwitchSource(); return TRUE;
    // An accepted XPath goes only into the edit box: the root and the map values stay as they are,
    // and OnOK later reads the box.
    case kXmTest: {
      CDlgEditXPathTest tester(this);
      tester.SetXPath(ComboText(kXmXPath).c_str());
      std::wstring xpath;
      if (tester.DoModal() == IDOK) {
        tester.GetXPath(xpath);
        SetDlgItemText(kXmXPath, xpath.c_str());
      }
      return TRUE;
    }
    case kXmRoot:
      if (SelectedItem() >= 0) {
        // Choosing a root rebases the map values, which is why the grid is redrawn along with the
        // tree.
        m_map.SetRootItem(SelectedItem());
        m_xpath = m_map.GetXPath();
        SetDlgItemText(kXmXPath, m_xpath.c_str());
        ShowTree();
        ShowRows();
      }
      return TRUE;
    case kXmAdd: AddSelected(false, false); return TRUE;
    case kXmAddAll: AddSelected(false, true); return TRUE;
    case kXmInsert: AddSelected(true, false); return TRUE;
    case kXmInsertAll: AddSelected(true, true); return TRUE;
    case kXmDelete: {
      std::vector<int> rows;
      // Either cell marks its row, and a row with both selected is still listed once. With nothing
      // selected, the row under the focus is taken instead.
      for (int r = 1; r < m_grid.GetRowCount(); ++r)
        if (m_grid.IsCellSelected(r, 0) || m_grid.IsCellSelected(r, 1)) rows.push_back(r - 1);
      if (rows.empty() && m_grid.GetFocusCell().row >= 1) rows.push_back(m_grid.GetFocusCell().row - 1);
      m_map.DeleteRows(rows);
      ShowRows();
      return TRUE;
    }
    case kXmDeleteAll: {
      std::vector<int> rows;
      for (size_t r = 0; r < m_map.Rows().size(); ++r) rows.push_back((int)r);
      m_map.DeleteRows(rows);
      ShowRows();
      return TRUE;
    }
    case kXmNewDataset:
      m_newDataset = IsDlgButtonChecked(kXmNewDataset) == BST_CHECKED;
      // Turning the button on empties the column list; turning it off again does not bring the
      // rows back.
      if (m_newDataset) {
        std::vector<int> rows;
        for (size_t r = 0; r < m_map.Rows().size(); ++r) rows.push_back((int)r);
        m_map.DeleteRows(rows);
        ShowRows();
      }
      return TRUE;
    // OK and Cancel arrive here as well and reach OnOK and OnCancel through the base class.
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// A typed id with a character no column id may hold is emptied; a typed map
// value is read from the selected tree item.
BOOL CDlgEditXPath::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NM_GRIDVIEW* gv = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
  // Only the common header may be read until this test has passed, since other controls send
  // different structures.
  if (gv->hdr.idFrom != kXmGrid || gv->hdr.code != (UINT)QZGN_ENDEDIT) return CDialog::OnNotify(wParam, lParam, result);
  const NM_GRIDDISPINFO* info = reinterpret_cast<const NM_GRIDDISPINFO*>(lParam);
  const std::wstring text = info->pszText ? info->pszText : L"";
  const int row = gv->iRow - 1;
  *result = 0;
  if (row < 0 || row >= (int)m_map.Rows().size()) return TRUE;
  if (gv->iColumn == 0) {
    for (wchar_t c : text)
      if (IsForbiddenIdChar(c)) {
        ::MessageBeep(MB_ICONWARNING);
        // With its id emptied the row stays in the grid but yields no column, because BuildDataset
        // takes only rows with an id. "Item.No" ends up here on account of the dot.
        m_map.EditRow(row, L"", m_map.Rows()[row].mapValue, -1);
        m_grid.SetCellText(gv->iRow, 0, L"");
        return TRUE;
      }
    m_map.EditRow(row, text, m_map.Rows()[row].mapValue, m_map.ResolveMapValue(SelectedItem(), m_map.Rows()[row].mapValue));
  } else {
    m_map.EditRow(row, m_map.Rows()[row].id, text, m_map.ResolveMapValue(SelectedItem(), text));
    m_grid.SetCellTextColor(gv->iRow, 1, m_map.Rows()[row].unknown ? RGB(255, 0, 0) : CLR_DEFAULT);
  }
  return TRUE;
}

// Enter and Escape close nothing but from a button: Enter on the column grid
// edits its focused cell, keys in a cell editor go their way.
BOOL CDlgEditXPath::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    wchar_t cls[32] = L"";
    ::GetClassNameW(msg->hwnd, cls, 32);
    // Check boxes and the push-like New button have this window class too, so Enter and Escape
    // keep their usual effect there.
    const bool onButton = _wcsicmp(cls, L"Button") == 0;
    CWnd* editor = m_grid.GetEditWnd();
    const bool inEditor = editor && (msg->hwnd == editor->m_hWnd || ::IsChild(editor->m_hWnd, msg->hwnd));
    if (!onButton && !inEditor) {
      const bool onGrid = m_grid.m_hWnd && (msg->hwnd == m_grid.m_hWnd || ::IsChild(m_grid.m_hWnd, msg->hwnd));
      const QzCellPos focus = m_grid.GetFocusCell();
      if (onGrid && msg->wParam == VK_RETURN && focus.IsValid()) m_grid.EditCell(focus.row, focus.col);
      // Swallowing the key keeps the dialog manager from turning it into OK or Cancel, for
      // instance when Escape is pressed in the tree or in an edit box.
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CDlgEditXPath::OnOK() {
  const std::wstring name = ComboText(kXmDataset);
  // Without a dataset name the dialog stays open and nothing has been changed yet.
  if (name.empty()) return;
  m_name = name;
  // The old dataset goes in so that columns keeping their id also keep their type and size; only
  // then is it replaced.
  m_dataset = m_map.BuildDataset(m_dataset);
  const bool useDataObject = IsDlgButtonChecked(kXmUseDataObject) == BST_CHECKED;
  m_schemaInfo.clear();
  m_nameSpaceInfo.clear();
  // The source is packed into one string: data object "Orders" gives "DataObject:Orders", service
  // "Shop" with method "GetOrder" gives "Shop::GetOrder". Namespace entries are handed back only
  // for a service.
  if (useDataObject) {
    const std::wstring object = m_dataObject.empty() ? ComboText(kXmDataObjects) : m_dataObject;
    if (!object.empty()) m_schemaInfo = L"DataObject:" + object;
  } else {
    const std::wstring service = m_service.empty() ? ComboText(kXmServices) : m_service;
    const std::wstring method = m_method.empty() ? ComboText(kXmMethods) : m_method;
    if (!service.empty() && !method.empty()) m_schemaInfo = service + L"::" + method;
    m_nameSpaceInfo = m_map.NameSpaceInfo();
  }
  m_xpath = ComboText(kXmXPath);
  EndDialog(IDOK);
}
