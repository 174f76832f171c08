/*
 * Runs a modal tester whose window template is built in memory and whose tab control and tree are
 * created once the dialog exists. Button clicks, Enter and Import all lead to RunTest, which reads
 * both edits, runs the selection, reparses the joined nodes and fills both result views from that
 * one document. m_properties holds the flat lines the tree is built from. Only the Apply button
 * copies the typed XPath into m_xpath, so leaving by Cancel keeps the earlier one.
 */
#include "NxdXPathTestDlg.h"

#include "NxdDialogTemplate.h"

#include <commctrl.h>
#include <commdlg.h>
#include <qz/QzFile.h>

#include "NxdXPathSelect.h"

namespace {

enum : WORD { kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082 };

// The template items of the dialogs built in memory.
using nxddlg::AddItem;

std::vector<WORD> BuildTemplate() {
  std::vector<WORD> t;
  // The last argument is the item count and must match the nine AddItem calls below; change both
  // together.
  nxddlg::Begin(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 318, 224, L"XPath Tester", 9);
  const DWORD multi = WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
  AddItem(t, SS_LEFT, 7, 9, 26, 10, 0xFFFF, kStaticClass, L"XPath : ");
  AddItem(t, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 34, 7, 220, 13, kXtXPath, kEditClass, L"");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 258, 7, 53, 13, kXtTest, kButtonClass, L"Test XPath");
  AddItem(t, multi, 7, 25, 304, 84, kXtSource, kEditClass, L"");
  AddItem(t, WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 11, 129, 296, 66,
          kXtResult, kEditClass, L"");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 7, 203, 50, 14, kXtImport, kButtonClass, L"Import");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 205, 203, 50, 14, kXtApply, kButtonClass, L"Apply");
  AddItem(t, WS_TABSTOP | BS_PUSHBUTTON, 261, 203, 50, 14, IDCANCEL, kButtonClass, L"Cancel");
  // A zero-sized default button gives Enter an IDOK command, which reaches OnOK and runs the test.
  // The visible Apply has its own id, so Enter does not close the window.
  AddItem(t, BS_DEFPUSHBUTTON, 0, 0, 0, 0, IDOK, kButtonClass, L"Apply");
  return t;
}

CRect DialogUnits(CWnd& dialog, int x, int y, int cx, int cy) {
  CRect r(x, y, x + cx, y + cy);
  ::MapDialogRect(dialog.m_hWnd, &r);
  return r;
}

// Appends in document order, parent before children, and RunTest's tree building relies on that
// order. A skipped node takes its whole subtree with it. The "#Text" line is added even when the
// text is empty.
void AddElement(const Qz_DOMElement* e, int depth, std::vector<NxdXPathPropertyLine>& lines) {
  if (!e || e->GetType() == QZ_NODE_PI || e->GetType() == QZ_NODE_COMMENT || e->GetTag().IsEmpty()) return;
  lines.push_back({depth, e->GetTag().GetString(), L"", true});
  lines.push_back({depth + 1, L"#Text", e->GetText().GetString(), false});
  for (int a = 0; a < e->GetAttrCount(); ++a) {
    const Qz_NamedStr& attr = e->GetAttrList()->GetSafeItem(a);
    lines.push_back({depth + 1, attr.name.GetString(), attr.value.GetString(), false});
  }
  for (int c = 0; c < e->GetChildElementCount(); ++c) AddElement(e->GetChildElement(c), depth + 1, lines);
}

}  // namespace

std::vector<NxdXPathPropertyLine> NxdXPathProperties(const Qz_XmlDOM& doc) {
  std::vector<NxdXPathPropertyLine> lines;
  for (int i = 0; i < doc.GetRootList().Count(); ++i) AddElement(doc.GetRootList().GetItem(i), 0, lines);
  return lines;
}

INT_PTR CDlgEditXPathTest::DoModal() {
  // Kept in a member because the dialog is created from this memory later, inside
  // CDialog::DoModal.
  m_template = BuildTemplate();
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CDlgEditXPathTest::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tabs.CreateEx(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, DialogUnits(*this, 7, 111, 304, 88),
                  this, kXtTabs);
  m_tabs.SetFont(GetFont());
  TCITEMW tab{TCIF_TEXT};
  tab.pszText = const_cast<LPWSTR>(L"Property View");
  m_tabs.SendMessage(TCM_INSERTITEMW, 0, (LPARAM)&tab);
  tab.pszText = const_cast<LPWSTR>(L"XML Source View");
  m_tabs.SendMessage(TCM_INSERTITEMW, 1, (LPARAM)&tab);
  m_tree.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS,
                  DialogUnits(*this, 11, 129, 296, 66), this, kXtProperties);
  m_tree.SetFont(GetFont());
  // The tab control's area covers this edit, so it is raised above its sibling without being moved
  // or resized. The tree takes the same rectangle, and ShowPage shows one of the two.
  GetDlgItem(kXtResult)->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowPage(0);
  // An XPath set before DoModal reaches the edit here; a later SetXPath changes only the member.
  SetDlgItemText(kXtXPath, m_xpath.c_str());
  return TRUE;
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so calling this from OnNotify does not loop.
void CDlgEditXPathTest::ShowPage(int page) {
  m_tabs.SendMessage(TCM_SETCURSEL, page, 0);
  m_tree.ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
  GetDlgItem(kXtResult)->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
}

std::wstring CDlgEditXPathTest::Text(UINT id) const {
  CWnd* w = GetDlgItem(id);
  if (!w) return L"";
  const int n = w->GetWindowTextLength();
  // One extra character leaves room for the terminating zero that GetWindowTextW writes; the
  // resize below drops it again.
  std::wstring text(n + 1, L'\0');
  ::GetWindowTextW(w->m_hWnd, &text[0], n + 1);
  text.resize(n);
  return text;
}

void CDlgEditXPathTest::SetSource(const wchar_t* xml) { SetDlgItemText(kXtSource, xml); }

std::wstring CDlgEditXPathTest::GetResultText() const { return Text(kXtResult); }

// The XPath on the source: the selected nodes formatted, and their categories.
void CDlgEditXPathTest::RunTest() {
  const std::wstring xpath = Text(kXtXPath);
  // An empty XPath leaves the previous results standing, while an empty source or a failed
  // selection leaves both views cleared.
  if (xpath.empty()) return;
  m_tree.DeleteAllItems();
  m_properties.clear();
  SetDlgItemText(kXtResult, L"");
  const std::wstring source = Text(kXtSource);
  if (source.empty()) return;
  const NxdXPathResult result = NxdSelectXPath(source, xpath);
  if (!result.ok) {
    if (!result.error.empty()) MessageBox(result.error.c_str(), L"Nxd320", MB_OK | MB_ICONWARNING);
    return;
  }
  Qz_XmlDOM doc(65001);
  doc.LoadXML(NxdJoinNodes(result).c_str());
  Qz_WString formatted;
  doc.SaveXML(formatted, 1);
  SetDlgItemText(kXtResult, formatted.GetString());
  m_properties = NxdXPathProperties(doc);
  std::vector<HTREEITEM> parents;
  for (const NxdXPathPropertyLine& line : m_properties) {
    // parents[d] is the latest category at depth d, so cutting to line.depth leaves the line's
    // parent last. For <a x="1"><b/></a>, b has depth 1: the cut keeps only a, b goes under it and
    // is pushed, and b's "#Text" at depth 2 lands under b.
    parents.resize(line.depth);
    HTREEITEM parent = parents.empty() ? TVI_ROOT : parents.back();
    const std::wstring text = line.category ? line.caption : line.caption + L" : " + line.value;
    HTREEITEM item = m_tree.InsertItem(text.c_str(), parent);
    if (line.category) parents.push_back(item);
  }
  // Expands the top-level items only; deeper categories start collapsed.
  for (HTREEITEM h = TreeView_GetRoot(m_tree.m_hWnd); h; h = m_tree.GetNextItem(h, TVGN_NEXT)) m_tree.Expand(h, TVE_EXPAND);
}

void CDlgEditXPathTest::OnOK() { RunTest(); }

void CDlgEditXPathTest::Import() {
  std::wstring path;
  if (m_choose) {
    path = m_choose();
  } else {
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW ofn{sizeof(ofn)};
    ofn.hwndOwner = m_hWnd;
    // Pairs of label and pattern separated by zeros; the literal's own terminator supplies the
    // second zero that ends the list.
    ofn.lpstrFilter = L"XML Files (*.xml)\0*.xml\0All Files(*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // Cancelling leaves path empty, and the import then ends without touching the source or the
    // results.
    if (::GetOpenFileNameW(&ofn)) path = file;
  }
  if (path.empty()) return;
  Qz_Buffer bytes;
  Qz_XmlDOM doc(65001);
  Qz_WString text;
  if (Qz_File::ReadFile(path.c_str(), bytes) < 0) {
    MessageBox(L"Fail To Read a File", L"Nxd320", MB_OK);
    return;
  }
  // The text as the file's encoding gives it (its declaration or byte-order mark).
  text = Qz_WString(bytes.GetData(), bytes.GetLength(), 65001);
  // If the bytes parse, the document's own text replaces the UTF-8 reading above; otherwise that
  // reading stays, so the user still sees the content. The edit must be filled before RunTest,
  // which reads its source from there.
  if (doc.LoadXML(bytes)) doc.SaveXML(text, 0);
  SetDlgItemText(kXtSource, text.GetString());
  RunTest();
}

BOOL CDlgEditXPathTest::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kXtTest: RunTest(); return TRUE;
      case kXtImport: Import(); return TRUE;
      case kXtApply:
        m_xpath = Text(kXtXPath);
        // Ends the dialog directly, since OnOK is overridden to run a test. With an empty XPath it
        // still returns IDOK, but GetXPath then answers false.
        EndDialog(IDOK);
        return TRUE;
      default: break;
    }
  }
  // IDOK and IDCANCEL are not handled above and go to the base class, which calls OnOK or closes
  // the window.
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgEditXPathTest::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr->idFrom == kXtTabs && hdr->code == TCN_SELCHANGE) {
    ShowPage((int)m_tabs.SendMessage(TCM_GETCURSEL, 0, 0));
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}
