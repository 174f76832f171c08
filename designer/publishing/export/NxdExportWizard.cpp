// The export-item wizard (see NxdExportWizard.h).
#include "NxdExportWizard.h"
#include "NxdDialogTemplate.h"

#include <commctrl.h>
#include <mossglen/Helpers.h>

#include "NxdExportRun.h"

namespace {

// Shows a two-page wizard for choosing the output kinds, the contents, the folder and the items,
// then runs the export inside a modal progress dialog. Page one edits its own copy of the choices
// and hands it on at Next. Page two changes the flags of the option tree directly, so its category
// tree and item list are two views of the same data and are kept in step. Finish copies the
// choices into that tree and opens the progress dialog, whose timer starts the run on the same
// thread. A null tree leaves page two empty and ends the run as a failure.
BOOL Checked(HWND page, int id) { return ::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND page, int id, BOOL on) { ::SendDlgItemMessageW(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

using nxddlg::ItemText;

// Ties a check box id to the choice it sets, through a pointer to member. Reading, writing and
// click handling on page one loop over this table, so a new box needs a row here to take part in
// them.
const struct {
  int id;
  BOOL NxdExportChoices::*flag;
} kBoxes[] = {{kExportExcel, &NxdExportChoices::excel},         {kExportXml, &NxdExportChoices::xml},
              {kExportCsv, &NxdExportChoices::csv},             {kExportStartXml, &NxdExportChoices::startXml},
              {kExportForm, &NxdExportChoices::form},           {kExportFunctions, &NxdExportChoices::functions},
              {kExportAllInOne, &NxdExportChoices::allInOne}};

// Runs the export from its own message handler: OnInitDialog only starts a timer, and the first
// WM_TIMER calls RunExport. OK stays disabled until the run succeeds; a failed run closes the
// dialog by itself.
class CDlgExpProgress : public CDialog {
 public:
  CDlgExpProgress(const NxdExportChoices& choices, CExportOptionTree* tree, INxdExportHost& host)
      : CDialog(155), m_choices(choices), m_tree(tree), m_host(host) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::SetDlgItemTextW(m_hWnd, 1075, L"");
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    ::SendDlgItemMessageW(m_hWnd, 1074, PBM_SETRANGE32, 0, 100);
    // The export starts once the dialog is on screen.
    ::SetTimer(m_hWnd, 1, 1, nullptr);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // SetTimer repeats, so the timer is stopped before the long run; a further WM_TIMER could
    // otherwise start a second export.
    if (message == WM_TIMER && wParam == 1) {
      ::KillTimer(m_hWnd, 1);
      // The window is shown on the loop's first idle turn, which may come
      // after this timer: the run's steps would then go to a hidden window.
      ShowWindow(SW_SHOWNORMAL);
      // Paints the dialog now, because RunExport keeps this thread busy and a queued WM_PAINT
      // would have to wait.
      UpdateWindow();
      m_running = TRUE;
      RunExport();
      m_running = FALSE;
      // Tick count and message time run on the same clock, so a queued close can be compared with
      // the end of the run. With an end at 5000, a close stamped 4800 gives -200 and is answered
      // with a beep, while one stamped 5200 gives 200 and goes through. The signed difference
      // still works when the counter wraps. A message sent from another thread has no queue time,
      // so InSendMessage keeps it out of the comparison.
      m_ranUntil = ::GetTickCount();
      return 0;
    }
    // The export cannot be stopped: a close asked for while it ran (handled
    // then, or waiting in the queue until it ended: input and posted
    // requests carry their time) would only hide how it ended, so the window
    // stays until OK.
    if ((message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) ||
         (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) &&
        (m_running ||
         (m_ranUntil && !::InSendMessage() && (LONG)((DWORD)::GetMessageTime() - m_ranUntil) <= 0))) {
      ::MessageBeep(MB_OK);
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  void RunExport() {
    NxdDesignerExporter exporter(m_tree, &m_host, ::GetDlgItem(m_hWnd, 1075), ::GetDlgItem(m_hWnd, 1074));
    CString debug;
    // A null tree fails without starting the run. The general text is used only when the run left
    // no message of its own, so the Debug pane gets a line either way.
    if (!m_tree || !NxdRunItemExport(m_choices, exporter, debug)) {
      if (debug.IsEmpty()) debug = L"Fail to Export Item\r\n";
      m_host.PrintDebug(debug);
      EndDialog(IDCANCEL);
      return;
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
  }
  // Held by value, unlike the reference in page two, so the run keeps the choices as they stood at
  // Finish.
  NxdExportChoices m_choices;
  CExportOptionTree* m_tree;
  INxdExportHost& m_host;
  BOOL m_running = FALSE;
  DWORD m_ranUntil = 0;  // when the export ended
};

// Clicks and folder edits go to m_page, the working copy made by NxdExportStep1Open. Despite its
// name, m_tree is the caller's choices; it is handed to NxdExportStep1Next together with m_page
// when Next is pressed.
class CPageWizExpItem1 : public CPropertyPage {
 public:
  CPageWizExpItem1(NxdExportChoices& tree, LPCWSTR projectFolder)
      : CPropertyPage(32032), m_tree(tree), m_strProjectFolder(projectFolder) {}
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    m_page = NxdExportStep1Open(m_tree, m_strProjectFolder);
    for (const auto& b : kBoxes) Check(m_hWnd, b.id, m_page.*b.flag);
    ::SetDlgItemTextW(m_hWnd, kExportFolder, m_page.folder);
    ShowFolderState();
    return TRUE;
  }
  BOOL OnSetActive() override {
    if (Sheet()) Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
      if (id == 1055) {
        CString folder = ItemText(m_hWnd, kExportFolder);
        // The edit field is changed only when GetFolder reports a choice. The path is given a
        // closing backslash if it lacks one: "C:\out" becomes "C:\out\", and "C:\" stays as it is.
        if (GetFolder(m_hWnd, L"Select folder\nProject working folder", folder)) {
          if (folder.Right(1) != L"\\") folder += L"\\";
          ::SetDlgItemTextW(m_hWnd, kExportFolder, folder);
        }
        return TRUE;
      }
      for (const auto& b : kBoxes)
        if (b.id == id) {
          // The controls are read first so that a folder typed since the last click is not lost.
          // The click rule may change other boxes and the folder state, so all of them are written
          // back afterwards.
          ReadPage();
          NxdExportBoxClicked(m_page, id);
          for (const auto& o : kBoxes) Check(m_hWnd, o.id, m_page.*o.flag);
          ShowFolderState();
          return TRUE;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
  }
  LRESULT OnWizardNext() override {
    ReadPage();
    int focus = 0;
    // On refusal, focus holds the id of the control to correct, and returning -1 keeps the wizard
    // on this page.
    if (!NxdExportStep1Next(m_page, m_tree, &focus)) {
      ::SetFocus(::GetDlgItem(m_hWnd, focus));
      return -1;
    }
    return CPropertyPage::OnWizardNext();
  }

 private:
  // Copies the controls into m_page. folderEnabled is not read from a control; it keeps the value
  // it had.
  void ReadPage() {
    BOOL enabled = m_page.folderEnabled;
    for (const auto& b : kBoxes) m_page.*b.flag = Checked(m_hWnd, b.id);
    m_page.folder = ItemText(m_hWnd, kExportFolder);
    m_page.folderEnabled = enabled;
  }
  void ShowFolderState() {
    ::EnableWindow(::GetDlgItem(m_hWnd, kExportFolder), m_page.folderEnabled);
    ::EnableWindow(::GetDlgItem(m_hWnd, 1055), m_page.folderEnabled);
  }
  NxdExportChoices& m_tree;
  NxdExportChoices m_page;
  CString m_strProjectFolder;
};

// Step 2: the categories as a tree with check boxes (a check: the category
// or one below it has a selected item; clicking it sets every item below),
// and the items of the selected category as a check list (a fixed item's
// check does not change).
class CPageWizExpItem2 : public CPropertyPage {
 public:
  CPageWizExpItem2(NxdExportChoices& choices, CExportOptionTree* tree, INxdExportHost& host)
      : CPropertyPage(150), m_choices(choices), m_tree(tree), m_host(host) {}
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, kItemList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column = {LVCF_WIDTH, 0, 160};
    ListView_InsertColumn(list, 0, &column);
    // The form titles are not shown in the tree: the table has none either.
    if (!m_host.ShowsFormTitles() && m_tree)
      for (int i = 0; i < m_tree->GetCategoryCount(); ++i)
        for (ExportCategory& c : m_tree->GetCategory(i)->subCategories)
          if (c.name.CompareNoCase(L"General File Information") == 0) CExportOptionTree::SetItemFlag(&c, L"Title", 0);
    // Check boxes of a tree made from a template get their images only when
    // the style is set on the made window.
    HWND tree = ::GetDlgItem(m_hWnd, kCategoryTree);
    LONG_PTR style = ::GetWindowLongPtrW(tree, GWL_STYLE);
    ::SetWindowLongPtrW(tree, GWL_STYLE, style & ~TVS_CHECKBOXES);
    ::SetWindowLongPtrW(tree, GWL_STYLE, style | TVS_CHECKBOXES);
    for (int i = 0; m_tree && i < m_tree->GetCategoryCount(); ++i) AddCategory(m_tree->GetCategory(i), TVI_ROOT);
    // The first category below the first top-level one is shown at first.
    HTREEITEM first = TreeView_GetChild(tree, TreeView_GetRoot(tree));
    // Selecting sends TVN_SELCHANGED, and OnNotify then fills the item list. This has to follow
    // AddCategory, which creates the items.
    if (first) TreeView_SelectItem(tree, first);
    return TRUE;
  }
  BOOL OnSetActive() override {
    if (Sheet()) Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnWizardFinish() override {
    // The exporter is built with the tree and not with the choices, so the choices are copied into
    // the tree before the progress dialog opens.
    if (m_tree) {
      m_tree->exportOutputExcel = m_choices.excel;
      m_tree->exportOutputXml = m_choices.xml;
      m_tree->exportOutputCsv = m_choices.csv;
      m_tree->includeStartXml = m_choices.startXml;
      m_tree->includeForms = m_choices.form;
      m_tree->includeFunctions = m_choices.functions;
      m_tree->allInOnePage = m_choices.allInOne;
      m_tree->outputFolder = m_choices.folder;
    }
    CDlgExpProgress progress(m_choices, m_tree, m_host);
    // Returns only when the progress dialog has closed. Its result is not looked at: the wizard
    // finishes after a failed run too.
    progress.DoModal();
    return CPropertyPage::OnWizardFinish();
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->idFrom == kCategoryTree) {
      if (hdr->code == TVN_SELCHANGEDW) ShowItems(reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.hItem);
      if (hdr->code == NM_CLICK) {
        TVHITTESTINFO hit = {};
        ::GetCursorPos(&hit.pt);
        ::ScreenToClient(hdr->hwndFrom, &hit.pt);
        // The check changes after the click; it is read once it has.
        if (TreeView_HitTest(hdr->hwndFrom, &hit) && (hit.flags & TVHT_ONITEMSTATEICON))
          ::PostMessageW(m_hWnd, kCategoryChecked, 0, (LPARAM)hit.hItem);
      }
    } else if (hdr->idFrom == kItemList && hdr->code == LVN_ITEMCHANGED && !m_filling) {
      ItemChanged(reinterpret_cast<NMLISTVIEW*>(lParam));
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kCategoryChecked) {
      CategoryChecked((HTREEITEM)lParam);
      return 0;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
  }

  enum { kCategoryTree = 1061, kItemList = 1062, kCategoryChecked = WM_APP + 61 };

 private:
  // Stores the category's address in the tree item, so the categories must stay where they are
  // while the page is open. The children go in before TreeView_Expand, which has no effect on an
  // item without children.
  void AddCategory(ExportCategory* c, HTREEITEM parent) {
    HWND tree = ::GetDlgItem(m_hWnd, kCategoryTree);
    TVINSERTSTRUCTW ins = {};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>((LPCWSTR)c->name);
    ins.item.lParam = (LPARAM)c;
    HTREEITEM item = TreeView_InsertItem(tree, &ins);
    for (ExportCategory& sub : c->subCategories) AddCategory(&sub, item);
    TreeView_SetCheckState(tree, item, CExportOptionTree::HasSelectedItem(c));
    TreeView_Expand(tree, item, TVE_EXPAND);
  }
  // Gives null for a null item or a failed lookup; ShowItems turns that into an empty list.
  ExportCategory* CategoryOf(HTREEITEM item) {
    TVITEMW tv = {TVIF_PARAM};
    tv.hItem = item;
    return item && TreeView_GetItem(::GetDlgItem(m_hWnd, kCategoryTree), &tv) ? (ExportCategory*)tv.lParam : nullptr;
  }
  // Walks item, its later siblings and everything below them, so passing the root refreshes the
  // whole tree. Each box is worked out again from the flags: clearing the last selected item of a
  // category also clears the boxes above it, unless another branch still has one.
  void RefreshChecks(HTREEITEM item) {
    HWND tree = ::GetDlgItem(m_hWnd, kCategoryTree);
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
      TreeView_SetCheckState(tree, item, CExportOptionTree::HasSelectedItem(CategoryOf(item)));
      RefreshChecks(TreeView_GetChild(tree, item));
    }
  }
  // A click on a category's box selects it and gives every item of it and
  // of the categories below it the box's new state.
  void CategoryChecked(HTREEITEM item) {
    HWND tree = ::GetDlgItem(m_hWnd, kCategoryTree);
    TreeView_SelectItem(tree, item);
    // The box is read before RefreshChecks rewrites it. The macro gives 1 for checked, 0 for
    // unchecked and -1 for no box, so the last two both clear the flags.
    CExportOptionTree::SetAllFlags(CategoryOf(item), TreeView_GetCheckState(tree, item) == 1);
    RefreshChecks(TreeView_GetRoot(tree));
    // Needed although the category was just selected: selecting the current one again sends no
    // notification, and an earlier fill showed the flags before they changed.
    ShowItems(TreeView_GetSelection(tree));
  }
  void ShowItems(HTREEITEM item) {
    HWND list = ::GetDlgItem(m_hWnd, kItemList);
    // Inserting rows and setting their checks raises LVN_ITEMCHANGED; while m_filling is set,
    // OnNotify does not take these for clicks by the user.
    m_filling = TRUE;
    ListView_DeleteAllItems(list);
    m_shown = CategoryOf(item);
    for (size_t i = 0; m_shown && i < m_shown->items.size(); ++i) {
      const ExportItem& it = m_shown->items[i];
      if (!m_host.ShowsFormTitles() && it.name.CompareNoCase(L"Title") == 0 &&
          m_shown->name.CompareNoCase(L"General File Information") == 0)
        continue;
      LVITEMW lv = {LVIF_TEXT | LVIF_PARAM};
      lv.iItem = ListView_GetItemCount(list);
      lv.pszText = const_cast<LPWSTR>((LPCWSTR)it.name);
      // Keeps the index into items, since a skipped title shifts the rows: with the title at index
      // 0, row 0 stands for items[1].
      lv.lParam = (LPARAM)i;
      int at = ListView_InsertItem(list, &lv);
      ListView_SetCheckState(list, at, it.value != 0);
    }
    m_filling = FALSE;
  }
  void ItemChanged(NMLISTVIEW* change) {
    // Only a change of the check image counts. Going from unchecked 0x1000 to checked 0x2000
    // leaves 0x3000 under the mask, while merely selecting a checked row, 0x2000 to 0x2003, leaves
    // 0 and is ignored.
    if (!m_shown || !(change->uChanged & LVIF_STATE) || !((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
      return;
    HWND list = ::GetDlgItem(m_hWnd, kItemList);
    LVITEMW lv = {LVIF_PARAM};
    lv.iItem = change->iItem;
    if (!ListView_GetItem(list, &lv) || lv.lParam < 0 || lv.lParam >= (LPARAM)m_shown->items.size()) return;
    ExportItem& it = m_shown->items[lv.lParam];
    BOOL checked = ListView_GetCheckState(list, change->iItem);
    if (it.fixed) {
      // A fixed item keeps its loaded value.
      if (checked != (it.value != 0)) {
        // Putting the check back raises the same notification again, so it is masked here as well.
        m_filling = TRUE;
        ListView_SetCheckState(list, change->iItem, it.value != 0);
        m_filling = FALSE;
      }
      return;
    }
    CExportOptionTree::SetItemFlag(m_shown, it.name, checked ? 1 : 0);
    // One item can change the state of its category and of those above it, so the whole tree is
    // refreshed.
    RefreshChecks(TreeView_GetRoot(::GetDlgItem(m_hWnd, kCategoryTree)));
  }
  NxdExportChoices& m_choices;
  CExportOptionTree* m_tree;
  INxdExportHost& m_host;
  // The category whose items are listed; null when there is none. The row indexes are valid for
  // this category only.
  ExportCategory* m_shown = nullptr;
  BOOL m_filling = FALSE;
};

}  // namespace

void NxdRunExportWizard(NxdExportChoices& choices, LPCWSTR projectFolder, INxdExportHost& host, CWnd* parent) {
  CExportOptionTree* tree = NxdExportOptionTree(host.GetProgramFolder());
  CPropertySheet sheet(L"Export Option", parent);
  // The sheet works with the addresses of the pages, so both must live until DoModal returns.
  CPageWizExpItem1 one(choices, projectFolder);
  CPageWizExpItem2 two(choices, tree, host);
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  sheet.SetWizardMode();
  sheet.DoModal();
}
