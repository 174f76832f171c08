// The component toolbar filled from a registry in a host window, with the
// standard images of the program and user images.
#include <gtest/gtest.h>
#include <qz/QzXml.h>
#include <tk/commandbars.h>

#include <VqTestSupport.h>
#include <cstring>

#include "NxdComponentBar.h"
#include "NxdComponentImages.h"
#include "QzRegCompList.h"
#include "model_test_util.h"

namespace {

// The four image numbers cover a standard image (3), a user image that is not loaded (10005), the
// first user image (10000) and a negative number.
const char kProject[] =
    "<ConnectGroup><Container>"
    "<Component Id=\"Edit\" Name=\"qzEdit\" Title=\"Edit\" Image=\"3\"/>"
    "<Component Id=\"Gone\" Name=\"qzGone\" Title=\"Gone\" Image=\"10005\"/>"
    "<Component Id=\"Mine\" Name=\"qzMine\" Title=\"Mine\" Image=\"10000\"/>"
    "<Component Id=\"Neg\" Name=\"qzNeg\" Title=\"Neg\" Image=\"-4\"/>"
    "</Container></ConnectGroup>";

struct Host {
  Host() {
    window.CreateEx(0, AfxRegisterWndClass(0), L"component bar host", WS_POPUP | WS_VISIBLE, CRect(20, 20, 520, 80),
                    nullptr, 0);
    bar.CreateToolBar(WS_VISIBLE, &window);
    bar.MoveWindow(0, 0, 500, 40);
  }
  // Runs before the members are destroyed, so the toolbar's window is destroyed with its parent
  // while both objects still exist.
  ~Host() { window.DestroyWindow(); }
  CWnd window;
  CTkToolBar bar;
};

TEST(ComponentBar, SelectThenOneButtonPerEntryWithItsIcon) {
  modeltest::RecordingServices services(L"C:\\");
  NxdComponentImages images;
  ASSERT_TRUE(images.LoadStandard(AfxGetInstanceHandle(), 173, RGB(0, 255, 0)));
  const int n = images.GetStandardCount();
  // Standard image 23 is the fallback icon, so at least 24 images are needed.
  ASSERT_GT(n, 23);
  HICON userIcon = images.GetStandardIcon(5);
  ASSERT_EQ(images.AddUserIcon(userIcon), 0);

  Qz_XmlDOM doc;
  ASSERT_TRUE(doc.LoadXML(kProject, (int)strlen(kProject)));
  Qz_RegCompList list;
  list.SetStandardImageCount(n);
  ASSERT_EQ(list.LoadFromStartXml(doc, L"start.xml"), 4);

  Host host;
  FillComponentBar(&host.bar, list, images);
  CTkControls* controls = host.bar.GetControls();
  const wchar_t* titles[] = {L"Select", L"Edit", L"Gone", L"Mine", L"Neg"};
  ASSERT_EQ(controls->GetCount(), 5);
  for (int i = 0; i < 5; ++i) {
    CTkControl* c = controls->GetAt(i);
    // "Select" has ID 55000 and the entries follow in list order, so the entry at index 0 has
    // 55001.
    EXPECT_EQ(c->GetID(), 55000u + i);
    EXPECT_STREQ(c->GetCaption(), titles[i]);
    EXPECT_STREQ(c->GetTooltip(), titles[i]);
    EXPECT_TRUE(host.bar.GetImageManager()->HasIcon(55000 + i)) << i;
  }
  EXPECT_EQ(host.bar.SendMessage(TB_BUTTONCOUNT), 5);
  // only the missing user image is reported; the shared fallback stays usable
  ASSERT_EQ(services.printed.size(), 1u);
  EXPECT_STREQ(services.printed[0], L"Can't find user image for the component \"Gone\" (qzGone).");
  // GetIconInfo fails for an icon that was destroyed, so its success shows that filling the bar
  // did not destroy the shared one. The two bitmaps it creates belong to the caller and must be
  // deleted.
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(images.GetStandardIcon(23), &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  // a refill starts again from "Select"
  FillComponentBar(&host.bar, list, images);
  EXPECT_EQ(controls->GetCount(), 5);
  ClearComponentBar(&host.bar);
  EXPECT_EQ(controls->GetCount(), 0);
}

TEST(ComponentBar, IconChoiceByImageNumber) {
  modeltest::RecordingServices services(L"C:\\");
  NxdComponentImages images;
  ASSERT_TRUE(images.LoadStandard(AfxGetInstanceHandle(), 173, RGB(0, 255, 0)));
  images.AddUserIcon(images.GetStandardIcon(7));
  const int n = images.GetStandardCount();
  // With one user icon loaded, numbers below n are standard images, n is that user icon and n + 1
  // is past the end. The last of these and -1 both give standard icon 23.
  struct Case {
    int image;
    bool owned;
    int sharedIndex;  // the standard icon expected, -1 a new icon
  } cases[] = {{0, false, 0}, {14, false, 14}, {-1, false, 23}, {n, true, -1}, {n + 1, false, 23}};
  for (const Case& c : cases) {
    Qz_RegComp entry;
    entry.id = L"X";
    entry.image = c.image;
    BOOL owned = FALSE;
    HICON icon = PickComponentIcon(entry, images, &owned);
    ASSERT_NE(icon, nullptr) << c.image;
    EXPECT_EQ(owned != FALSE, c.owned) << c.image;
    if (c.sharedIndex >= 0) {
      EXPECT_EQ(icon, images.GetStandardIcon(c.sharedIndex)) << c.image;
    }
    // Only a new icon may be destroyed here. The shared ones still belong to the image set and are
    // used by the later cases.
    if (owned) DestroyIcon(icon);
  }
}

}  // namespace
