// "Edit XPathMap" driven by messages on the WSDL entry of a web-service list
// ("nxd_web_svc.xml" as the designer keeps it): the method's output tree
// with the root item of //*/Items/Item, a column whose map value reaches
// nothing shown red with the warning, items added by the buttons with their
// ids and map values, and OK's answer. Screenshot: nxd_xpath_map_editor.png
// in the program folder.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <filesystem>
#include <string>

#include "NxdXPathMapDlg.h"

namespace {

namespace fs = std::filesystem;

// The output type unfolds as GetItemsResult, then Items, which holds Other and Item side by side,
// then Item with Name, Price and Detail. Two spots matter to the tests: Name occurs in both Item
// and Detail, so a second column id has to differ, and Other lies outside Item, so its path must
// climb from the root item.
const wchar_t kWebSvc[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><WebService><WSDL Name=\"ItemService\" "
    L"URL=\"http://127.0.0.1/items.asmx?WSDL\"><namespaces><namespace Name=\"tns\" Value=\"urn:items\"/></namespaces>"
    L"<service Name=\"ItemService\"><method Name=\"GetItems\"><output Name=\"GetItemsResult\" Type=\"ItemList\"/>"
    L"</method></service><complexes>"
    L"<complex Name=\"ItemList\"><param Name=\"Items\" Type=\"Items\" complex=\"1\"/></complex>"
    L"<complex Name=\"Items\"><param Name=\"Other\" Type=\"Other\" complex=\"1\"/>"
    L"<param Name=\"Item\" Type=\"Item\" complex=\"1\"/></complex>"
    L"<complex Name=\"Item\"><param Name=\"Name\" Type=\"s:string\"/><param Name=\"Price\" Type=\"s:decimal\"/>"
    L"<param Name=\"Detail\" Type=\"Detail\" complex=\"1\"/></complex>"
    L"<complex Name=\"Detail\"><param Name=\"Name\" Type=\"s:string\"/></complex>"
    L"<complex Name=\"Other\"><param Name=\"X\" Type=\"s:string\"/></complex></complexes></WSDL></WebService>";

// Copies the cell into a std::wstring, so that EXPECT_EQ compares the text and not two pointers.
std::wstring Cell(QzGridWnd& g, int row, int col) { return (LPCWSTR)g.GetCellText(row, col); }

}  // namespace

// DoModal blocks, so the test has three stages: sources, dataset and schema are set first, the
// driver callbacks work on the open dialog from inside its modal loop, and the values handed back
// are checked after DoModal returns.
TEST(XPathMapDialog, MapsColumnsOnTheOutputTree) {
  Qz_XmlDOM doc(65001);
  ASSERT_EQ(1, doc.LoadXML(kWebSvc));
  const Qz_DOMElement* webService = nullptr;
  // The root is looked up by its tag, ignoring case, so nothing here depends on its index; if
  // several matched, the last would win.
  for (int i = 0; i < doc.GetRootList().Count(); ++i)
    if (doc.GetRootList().GetItem(i)->GetTag().CompareNoCase(L"WebService") == 0) webService = doc.GetRootList().GetItem(i);
  ASSERT_NE(nullptr, webService);
  Qz_Dataset items;
  items.SetId(L"dsItems");
  // The size of 40 is a marker: it is checked after OK to show that an existing column keeps its
  // own size.
  Qz_ColInfo name(L"Name", QZ_COL_STRING, 40);
  name.SetMapValue(L"<this>.Name");
  Qz_ColInfo lost(L"Lost", QZ_COL_STRING, 10);
  // Item has no child called Missing, so this column gives the red row and the warning.
  lost.SetMapValue(L"<this>.Missing");
  items.AddColumn(name);
  items.AddColumn(lost);

  CDlgEditXPath dialog;
  dialog.SetSources(webService, {});
  dialog.SetDataset(L"dsItems", items);
  dialog.SetSchema(L"ItemService", L"GetItems", L"", L"//*/Items/Item");
  std::wstring warning;
  // The warning is a modal box of its own, so it needs a second driver, which has to exist before
  // DoModal. 0xFFFF is the control id of a message box's text.
  vqtest::DialogDriver box(vqtest::WindowQuery{L"#32770", L"Warning"}, [&](HWND b) {
    wchar_t text[256] = L"";
    ::GetDlgItemTextW(b, 0xFFFF, text, 256);
    warning = text;
    ::PostMessageW(b, WM_COMMAND, IDOK, 0);
  });
  // An ASSERT inside the callback leaves only the callback, not the test. This flag is set near
  // the callback's end, so an early exit shows up after DoModal.
  bool checked = false;
  vqtest::DialogDriver driver(
      vqtest::WindowQuery{L"#32770", L"Edit XPathMap"},
      [&](HWND hwnd) {
        // The grid is looked at only once the warning has been answered, with three seconds at
        // most to wait for it.
        vqtest::PumpUntil([&] { return box.Driven(); }, 3000);
        NxdXPathMap& map = dialog.GetMap();
        QzGridWnd& grid = dialog.GetGrid();
        EXPECT_EQ(map.FindItem(L"GetItemsResult.Items.Item"), map.GetRoot());
        // Row 0 is the heading, so the two columns stand in rows 1 and 2, and the count is 1 + 2 =
        // 3.
        ASSERT_EQ(3, grid.GetRowCount());
        EXPECT_EQ(CLR_DEFAULT, grid.GetCellTextColor(1, 1));
        EXPECT_EQ(RGB(255, 0, 0), grid.GetCellTextColor(2, 1)) << "an unknown path";
        // Detail's Name and Other's X added by the Add button.
        for (const wchar_t* path : {L"GetItemsResult.Items.Item.Detail.Name", L"GetItemsResult.Items.Other.X"}) {
          // The Add button works on the tree's selection, so the item is selected before each
          // click.
          dialog.GetTree().SelectItem(dialog.TreeItemOf(map.FindItem(path)));
          ::SendMessageW(::GetDlgItem(hwnd, kXmAdd), BM_CLICK, 0, 0);
        }
        vqtest::PumpFor(100);
        // Heading, the two loaded columns and the two added ones: 1 + 2 + 2 = 5. It is an ASSERT
        // because the cells of rows 3 and 4 are read next.
        ASSERT_EQ(5, grid.GetRowCount());
        // The id Name is already taken by the first column, so the parent's name is put in front:
        // Detail and Name give Detail_Name.
        EXPECT_EQ(L"Detail_Name", Cell(grid, 3, 0));
        EXPECT_EQ(L"<this>.Detail.Name", Cell(grid, 3, 1));
        EXPECT_EQ(L"X", Cell(grid, 4, 0));
        // From the root Item, <parent> climbs to Items, and Other.X goes down from there. X is not
        // taken yet, so its id needs no prefix.
        EXPECT_EQ(L"<parent>.Other.X", Cell(grid, 4, 1));
        vqtest::PumpFor(150);
        EXPECT_TRUE(vqtest::CaptureWindowPng(hwnd, (fs::current_path() / L"nxd_xpath_map_editor.png").wstring()));
        // Enter in the XPath edit closes nothing (handed on as the modal
        // loop does: the windows' pre-translation, then the dialog keys).
        MSG enter{::GetDlgItem(hwnd, kXmXPath), WM_KEYDOWN, VK_RETURN, 0};
        // IsDialogMessage would turn Enter into a press of the default button, so it may see the
        // key only when pre-translation has not consumed it. This is the order that keeps Enter in
        // the edit from running OK.
        if (!CWnd::WalkPreTranslateTree(hwnd, &enter)) ::IsDialogMessageW(hwnd, &enter);
        vqtest::PumpFor(100);
        // The schema info stays empty until OK has succeeded, which makes it a witness that Enter
        // did not get through.
        EXPECT_TRUE(dialog.GetSchemaInfo().empty()) << "OK ran";
        // OK keeps the dialog open without a dataset name.
        ::SetDlgItemTextW(hwnd, kXmDataset, L"");
        ::SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
        // The name was emptied before OK was sent, and SendMessage returns only after OK was
        // handled, so a window still visible here means that OK refused.
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        ::SetDlgItemTextW(hwnd, kXmDataset, L"dsItems");
        // Set before the last OK, since that one closes the dialog.
        checked = true;
        ::SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
      },
      20000);
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(checked);
  EXPECT_EQ(L"Some MapValue(or XPath) has unknown path.\nPlease modify the red colored MapValue.", warning);
  const Qz_Dataset& out = dialog.GetDataset();
  // Two loaded columns and two added ones. The column with the unknown path is not dropped by OK.
  ASSERT_EQ(4, out.GetNormalColCount());
  EXPECT_EQ(40, out.GetColInfo(L"Name")->GetSize()) << "kept";
  // An unknown map value is handed back as it was written, neither cleared nor corrected.
  EXPECT_EQ(Qz_WString(L"<this>.Missing"), out.GetColInfo(L"Lost")->GetMapValue());
  EXPECT_EQ(Qz_WString(L"<parent>.Other.X"), out.GetColInfo(L"X")->GetMapValue());
  EXPECT_EQ(L"ItemService::GetItems", dialog.GetSchemaInfo());
  EXPECT_EQ(L"//*/Items/Item", dialog.GetXPath());
  EXPECT_EQ(L"dsItems", dialog.GetDatasetName());
}

// Cancel closes an untouched map at once, and asks before it drops a changed
// one: No keeps the dialog and its rows, Yes closes it with nothing handed back.
TEST(XPathMapDialog, CancelAsksBeforeDroppingChanges) {
  Qz_XmlDOM doc(65001);
  ASSERT_EQ(1, doc.LoadXML(kWebSvc));
  const Qz_DOMElement* webService = nullptr;
  for (int i = 0; i < doc.GetRootList().Count(); ++i)
    if (doc.GetRootList().GetItem(i)->GetTag().CompareNoCase(L"WebService") == 0) webService = doc.GetRootList().GetItem(i);
  ASSERT_NE(nullptr, webService);
  Qz_Dataset items;
  items.SetId(L"dsItems");
  Qz_ColInfo name(L"Name", QZ_COL_STRING, 40);
  name.SetMapValue(L"<this>.Name");
  items.AddColumn(name);
  {
    // The block ends the first dialog's driver and answerer before the second dialog opens; both
    // dialogs have the same title, so two live drivers would look for the same window.
    CDlgEditXPath untouched;
    untouched.SetSources(webService, {});
    untouched.SetDataset(L"dsItems", items);
    untouched.SetSchema(L"ItemService", L"GetItems", L"", L"//*/Items/Item");
    // Were a question to come up wrongly, it would be answered and counted instead of hanging the
    // test.
    vqtest::MessageBoxAnswerer boxes(IDNO);
    vqtest::DialogDriver driver(vqtest::WindowQuery{L"#32770", L"Edit XPathMap"}, [&](HWND hwnd) {
      vqtest::PumpFor(100);
      ::SendMessageW(::GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(IDCANCEL, untouched.DoModal());
    EXPECT_EQ(0, boxes.Count()) << "nothing changed: no question";
  }
  CDlgEditXPath dialog;
  dialog.SetSources(webService, {});
  dialog.SetDataset(L"dsItems", items);
  dialog.SetSchema(L"ItemService", L"GetItems", L"", L"//*/Items/Item");
  // Starts with No, for the Cancel button; the callback switches to Yes before it sends WM_CLOSE.
  vqtest::MessageBoxAnswerer boxes(IDNO);
  bool keptOpen = false;
  vqtest::DialogDriver driver(
      vqtest::WindowQuery{L"#32770", L"Edit XPathMap"},
      [&](HWND hwnd) {
        vqtest::PumpFor(100);
        NxdXPathMap& map = dialog.GetMap();
        // Price is not mapped yet, so adding it is a real change: the grid goes from heading and
        // Name to three rows.
        dialog.GetTree().SelectItem(dialog.TreeItemOf(map.FindItem(L"GetItemsResult.Items.Item.Price")));
        ::SendMessageW(::GetDlgItem(hwnd, kXmAdd), BM_CLICK, 0, 0);
        vqtest::PumpFor(100);
        ASSERT_EQ(3, dialog.GetGrid().GetRowCount());
        ::SendMessageW(::GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
        vqtest::PumpFor(100);
        // Recorded here because the window no longer exists once DoModal has returned.
        keptOpen = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd) && dialog.GetGrid().GetRowCount() == 3;
        // The answer must be changed before WM_CLOSE is sent, because the question is put and
        // answered while that call is still running.
        boxes.SetButton(IDYES);
        ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
      },
      20000);
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(keptOpen) << "No kept the dialog with its added row";
  // One question from the Cancel button and one from WM_CLOSE, so both ways out ask. The ASSERT
  // also guards the indexing below.
  ASSERT_EQ(2, boxes.Count());
  EXPECT_EQ(L"Close", boxes.Answered()[0].caption);
  EXPECT_EQ(L"Are you sure to Close without save?", boxes.Answered()[0].text);
  EXPECT_TRUE(dialog.GetSchemaInfo().empty()) << "nothing handed back";
}

// Names from a web-service file and a form have no length limit: a
// 300-character service and method name, a 300-character dataset name and
// a 1,500-character XPath are chosen, shown and handed back by OK (clicked
// as a user does) whole.
TEST(XPathMapDialog, LongNamesFromFilesAreTakenWhole) {
  // Each name is filled up to 300 characters: 3 + 297 for the service and the method, 2 + 298 for
  // the dataset.
  const std::wstring service = L"Svc" + std::wstring(297, L's'), method = L"Get" + std::wstring(297, L'm'),
                     dataset = L"ds" + std::wstring(298, L'd');
  // Each round adds six characters to the single slash, so the loop stops after 250 rounds at 1 +
  // 250 * 6 = 1501 characters.
  std::wstring xpath = L"/";
  while (xpath.size() < 1500) xpath += L"/Items";
  // The method Other stands before the long one, so a dialog that merely showed the first entry
  // would fail the check of methodShown.
  const std::wstring text = L"<WebService><WSDL Name=\"" + service + L"\" URL=\"http://127.0.0.1/x?WSDL\"><service Name=\"" +
                            service + L"\"><method Name=\"Other\"/><method Name=\"" + method +
                            L"\"><output Name=\"R\" Type=\"s:string\"/></method></service></WSDL></WebService>";
  Qz_XmlDOM doc(65001);
  ASSERT_EQ(1, doc.LoadXML(text.c_str()));
  const Qz_DOMElement* webService = doc.GetRootList().GetSafeItem(L"WebService");
  ASSERT_NE(nullptr, webService);
  Qz_Dataset columns;
  columns.SetId(dataset.c_str());
  CDlgEditXPath dialog;
  dialog.SetSources(webService, {});
  dialog.SetDataset(dataset.c_str(), columns);
  dialog.SetSchema(service.c_str(), method.c_str(), L"", xpath.c_str());
  // Any message box that comes up is answered with OK, so that it cannot block the run.
  vqtest::MessageBoxAnswerer boxes(IDOK);
  std::wstring methodShown;
  vqtest::DialogDriver driver(
      vqtest::WindowQuery{L"#32770", L"Edit XPathMap"},
      [&](HWND hwnd) {
        vqtest::PumpFor(100);
        // Read while the dialog is open, since the control is gone after DoModal.
        methodShown = vqtest::WindowText(::GetDlgItem(hwnd, kXmMethods));
        HWND ok = ::GetDlgItem(hwnd, IDOK);
        RECT r;
        ::GetWindowRect(ok, &r);
        // GetWindowRect gives screen coordinates; the click goes to the middle of the button.
        vqtest::SendClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        // Messages have to be pumped for the click to be handled, and the callback stays until OK
        // has hidden the window or five seconds have passed.
        vqtest::PumpUntil([&] { return !::IsWindowVisible(hwnd); }, 5000);
      },
      20000);
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(method, methodShown) << "the entry that begins with the method's name is chosen";
  EXPECT_EQ(service + L"::" + method, dialog.GetSchemaInfo());
  // The method's only output is R, so this XPath names no item of the tree, and it is still handed
  // back unchanged.
  EXPECT_EQ(xpath, dialog.GetXPath());
  EXPECT_EQ(dataset, dialog.GetDatasetName());
}
