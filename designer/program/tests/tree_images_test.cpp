// The application's tree images in the real main frame: the list made at
// start-up (the item kinds' images, the component images, their marked
// forms), handed to the project explorer's trees, and the images the items
// of the fixture project carry once it is open.
#include <gtest/gtest.h>

#include <VqTestSupport.h>

#include <commctrl.h>

#include <filesystem>
#include <vector>

#include "MainFrm.h"
#include "NxdApp.h"
#include "NxdComponentImages.h"
#include "NxdProject.h"
#include "NxdTreeView.h"
#include "model_test_util.h"
#include "shell_test_util.h"

namespace {

const int kKindImages = 64;  // images 0 to 63 of the item kinds

// The 16 x 16 pixels of one image drawn on white.
std::vector<COLORREF> Pixels(HIMAGELIST list, int image) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ImageList_Draw(list, image, dc, 0, 0, ILD_TRANSPARENT);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels.push_back(::GetPixel(dc, x, y));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

int ItemImage(CNxdTreeView* tree, HTREEITEM item) {
  TVITEMW data{};
  data.mask = TVIF_IMAGE | TVIF_HANDLE;
  data.hItem = item;
  if (!TreeView_GetItem(tree->GetTreeCtrl().m_hWnd, &data)) return -1;
  return data.iImage;
}

// The item reached from the root by item texts, or null.
HTREEITEM ItemByPath(CNxdTreeView* tree, std::vector<const wchar_t*> path) {
  HTREEITEM item = nullptr;
  for (const wchar_t* text : path) {
    HTREEITEM child = item ? tree->GetChildItem(item) : tree->GetRootItem();
    while (child && tree->GetItemText(child) != text) child = tree->GetSiblingItem(child, FALSE);
    if (!child) return nullptr;
    item = child;
  }
  return item;
}

class TreeImagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!g_pMainFrame) {
      ASSERT_TRUE(theApp.InitInstance());
    }
    ASSERT_NE(g_pMainFrame, nullptr);
  }
};

// The list: the kinds' images from the two bitmaps, then the standard and
// user component images under the registry's numbers, then each of them
// again with the bound-dataset mark at the lower right.
TEST_F(TreeImagesTest, TheListHoldsTheKindsThenTheComponentImages) {
  HIMAGELIST list = theApp.m_treeImages.GetSafeHandle();
  ASSERT_NE(list, nullptr);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(16, cx);
  EXPECT_EQ(16, cy);
  NxdComponentImages& components = GetComponentImages();
  int n = components.GetStandardCount() + components.GetUserCount();
  ASSERT_GT(components.GetStandardCount(), 23);
  EXPECT_EQ(kKindImages, theApp.m_treeComponentBase);
  EXPECT_EQ(n, theApp.m_treeComponentCount);
  EXPECT_EQ(kKindImages + 2 * n, ImageList_GetImageCount(list));

  int trailing = -1;
  EXPECT_EQ(&theApp.m_treeImages, g_pMainFrame->GetEditing().TreeImageList(&trailing));
  EXPECT_EQ(2 * n, trailing) << "the component images begin where the trees expect them";

  // The kinds' images tell themselves apart: a form is no folder, a
  // checked-out form no form.
  EXPECT_NE(Pixels(list, 0), Pixels(list, 1));
  EXPECT_NE(Pixels(list, 1), Pixels(list, 57));
  EXPECT_NE(Pixels(list, 53), Pixels(list, 54));
  for (int i = 0; i < kKindImages; ++i) EXPECT_NE(Pixels(list, i), std::vector<COLORREF>(256, RGB(255, 255, 255))) << i;

  // Component image 2 (the button) in its place, and its marked form: the
  // same picture outside the mark, the mark's frame at the lower right.
  HIMAGELIST standard = components.GetStandardList();
  EXPECT_EQ(Pixels(standard, 2), Pixels(list, kKindImages + 2));
  std::vector<COLORREF> plain = Pixels(list, kKindImages + 2), marked = Pixels(list, kKindImages + n + 2);
  EXPECT_NE(plain, marked);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(plain[y * 16 + x], marked[y * 16 + x]) << x << "," << y;
  EXPECT_EQ(RGB(0, 0, 128), marked[15 * 16 + 15]);
}

// The fixture project opened in the frame's explorer: each tree shows the
// list, its items the images of their kinds, component items the images of
// their registered components (with the mark when bound to a dataset).
TEST_F(TreeImagesTest, TheFixtureProjectsItemsCarryTheirImages) {
  shelltest::TempFolder folder(L"nxd_tree_images");
  modeltest::CopyFixture(folder.path() / L"project");
  // The Shape component registered with an image the designer does not have.
  std::filesystem::path startXml = folder.path() / L"project" / L"start.xml";
  std::string text = shelltest::ReadBytes(startXml);
  size_t shape = text.find("Image=\"28\"");
  ASSERT_NE(shape, std::string::npos);
  shelltest::WriteBytes(startXml, text.replace(shape, 10, "Image=\"9999\""));
  auto* record = new ProjectRecord;
  record->m_strName = L"ImageFixture";
  record->m_strStartXml = startXml.wstring().c_str();
  record->m_strDevice = L"PC";
  QzProjectList* projects = g_pMainFrame->GetBarHost().GetProjectList();
  int index = projects->Add(record);
  ASSERT_GE(index, 0);
  if (!g_pMainFrame->GetProjectBar().m_hWnd) g_pMainFrame->SendMessage(WM_COMMAND, ID_PANE_PROJECT);
  CBarProject& bar = g_pMainFrame->GetProjectBar();
  // The forms are read as the trees are built, so their components are
  // listed; the fixture's orders.xml (no Window) is refused in a box.
  int showFormInfo = theApp.m_options.showforminfo;
  theApp.m_options.showforminfo = 1;
  vqtest::MessageBoxAnswerer boxes(IDOK);
  int opened = bar.OpenProject(index);
  bool open = opened == 1 && vqtest::PumpUntil(
                                 [&] { return bar.GetCurrentProject() == record && bar.GetLoadingProject() == -1; },
                                 30000);
  theApp.m_options.showforminfo = showFormInfo;
  ASSERT_TRUE(open);
  EXPECT_EQ(1, boxes.Count());
  EXPECT_NE(std::wstring::npos, boxes.LastText().find(L"orders.xml holds no form")) << boxes.LastText();

  for (int t = 0; t < 4; ++t) {
    CNxdTreeView* tree = bar.GetTree(t);
    ASSERT_NE(tree, nullptr) << t;
    EXPECT_EQ(theApp.m_treeImages.GetSafeHandle(), TreeView_GetImageList(tree->GetTreeCtrl().m_hWnd, TVSIL_NORMAL))
        << t;
    EXPECT_EQ(kKindImages, tree->GetComponentImageBase()) << t;
  }

  struct Row {
    int tree;
    std::vector<const wchar_t*> path;
    int image;
  };
  const Row rows[] = {
      {0, {L"Main"}, 53},                        // a "Form" group
      {0, {L"Web"}, 55},                         // a "file" group
      {0, {L"Main", L"Images"}, 11},
      {0, {L"Main", L"Images", L"Arrow"}, 12},
      {1, {L"Protocols"}, 13},
      {1, {L"Protocols", L"http"}, 14},          // an adaptor of its own name
      {1, {L"DataGroups"}, 17},
      {1, {L"DataGroups", L"Svc"}, 18},
      {2, {L"ImageFixture"}, 51},                // the project
      {2, {L"ImageFixture", L"Global Variables"}, 8},
      {2, {L"ImageFixture", L"Global Variables", L"gUser"}, 9},
      {2, {L"ImageFixture", L"Global Datasets", L"gdsCodes"}, 4},
      {2, {L"ImageFixture", L"script"}, 7},
  };
  for (const Row& row : rows) {
    CNxdTreeView* tree = bar.GetTree(row.tree);
    HTREEITEM item = ItemByPath(tree, row.path);
    ASSERT_NE(item, nullptr) << row.path.back();
    EXPECT_EQ(row.image, ItemImage(tree, item)) << row.path.back();
  }

  // Components of the form "main": Button (image 2) and Edit (3, bound to
  // "dsOrders") are registered, Calendar is not; Shape's image 9999 is
  // none of the component images and gives the image without icon (23).
  CNxdTreeView* apps = bar.GetApplicationsTree();
  HTREEITEM group = ItemByPath(apps, {L"Main"});
  HTREEITEM form = apps->FindItem(group, 1, L"main", FALSE);
  if (!form) form = apps->FindItem(group, 2, L"main", FALSE);
  ASSERT_NE(form, nullptr);
  int n = theApp.m_treeComponentCount;
  EXPECT_EQ(kKindImages + 2, ItemImage(apps, apps->FindItem(form, 6, L"Button0", FALSE)));
  EXPECT_EQ(kKindImages + n + 3, ItemImage(apps, apps->FindItem(form, 6, L"Edit0", FALSE)));
  EXPECT_EQ(6, ItemImage(apps, apps->FindItem(form, 6, L"Calendar0", FALSE)));
  EXPECT_EQ(kKindImages + 23, ItemImage(apps, apps->FindItem(form, 6, L"Shape0", FALSE)));

  // A picture of the explorer with the form's components open.
  apps->ExpandItem(group, TRUE);
  apps->ExpandItem(form, TRUE);
  if (HTREEITEM components = apps->FindItem(form, 5, nullptr, FALSE)) apps->ExpandItem(components, TRUE);
  vqtest::PumpFor(300);
  vqtest::CaptureWindowPng(g_pMainFrame->m_hWnd, (std::filesystem::current_path() / L"tests" / L"nxd_tree_images.png")
                                                      .wstring());
  bar.CloseProject();
  vqtest::PumpFor(200);
}

}  // namespace
